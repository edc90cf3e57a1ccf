// The COMMAND LIST page: a tab for each fighter in play, one row per move of the built list
// with its marker, name, command and extras, paged through with a scroll bar. Main thread.
#include <math.h>
#include <stdio.h>
#include <string.h>

#include "draw/text.h"
#include "game/training/training.h"
#include "menus/menu_cmdlist.h"
#include "menus/menu_draw.h"
#include "menus/menu_game.h"
#include "menus/menu_list.h"
#include "menus/menu_pages.h"
#include "menus/menu_state.h"
#include "menus/menu_text.h"
#include "menus/menu_translate.h"
#include "records_views.h"
#include "base/cfg.h"
#include "ui/ui_canvas.h"
#include "ui/ui_list.h"
#include "ui/ui_shapes.h"

// Lays out and draws the command list of one fighter, and works out which row each page starts at.
// The drawing measures every row first without painting, then paints the rows that fit from
// menu_state.cmdlist_first_row, and last stores the page starts in menu_cmdlist_page. The paging
// functions only read those stored values, so their answers describe the last frame drawn. Sizes
// are in design units, turned into pixels through the canvas's origin and scale. The font and
// colour go through the shared menu_pixel_text, which the helpers save and put back.
MenuCmdlistPage menu_cmdlist_page = {0, 0, -1, 0, -1, -1};

namespace {

const double ROWS_TOP = 376, ROWS_BOTTOM = 828, TEXT_SIZE = 33;

// A side without a fighter, or a character number of 48 and up, gives 0, so that the number does
// not run past the end of the move tables.
int side_fighter(int side) {
    const uint8_t* f = menu_game_fighter(side);
    const int n = f ? reinterpret_cast<const FighterView*>(f)->character : 0;
    return n < CMDLIST_FIGHTERS ? n : 0;
}

// Names lie 8 bytes apart in the table, so fighter 3 begins at byte 24. Trailing spaces are cut
// because the tab's width is measured from this text. Without the table, out is an empty string.
void fighter_name(int fighter, char* out, int size) {
    out[0] = 0;
    const uint8_t* names = menu_game_place(gmem_name_table);
    char text[17] = "";
    if (names) text_decode_name(names + 8 * fighter, text);
    int n = int(strlen(text));
    while (n > 0 && text[n - 1] == ' ')
        text[--n] = 0;
    snprintf(out, size_t(size), "%s", text);
}

} // namespace

// Finds the columns for one list. The command column starts after the widest name plus 0.75 of the
// text size: at size 33, a widest name of 300 puts it at 251.4 + 300 + 24.75 = 576.15. A null list
// counts as having no names.
void menu_cmdlist_metrics(const UiCanvas* c, const CommandList* list, double size, MenuCmdlistMetrics* out) {
    memset(out, 0, sizeof *out);
    out->name_x = 251.4;
    out->right = 1224;
    out->line = 1.25 * size;
    out->note_line = 0.8 * size;
    out->name_font = ui_canvas_font(c, size, UI_STYLE_REGULAR);
    out->note_font = ui_canvas_font(c, size * 2 / 3, UI_STYLE_REGULAR);
    out->scale = c->scale;
    double widest = 0;
    const MenuPixelText saved = menu_pixel_text;
    menu_pixel_text.font = out->name_font;
    for (int i = 0; list && i < list->move_count && i < COMMAND_MOVES_MAX; i++) {
        // Laid out from pixel 0 with a right edge far out of reach, so that a name is measured
        // unwrapped and max_x is its full width.
        CommandSpanBox box = {0, 1e9, out->line * c->scale, 0, 0, 0};
        menu_cmdlist_span_layout(list, list->moves[i].name, &box, 0);
        const double w = box.max_x / c->scale;
        if (w > widest) widest = w;
    }
    menu_pixel_text = saved;
    // The command column goes no further than 55 % of the way to the right edge, at 251.4 + 0.55 *
    // 972.6 = 786.33, so one very long name cannot squeeze out the commands.
    const double furthest = out->name_x + 0.55 * (out->right - out->name_x);
    out->command_x = out->name_x + widest + 0.75 * size;
    if (out->command_x > furthest) out->command_x = furthest;
}

// One span laid out (drawn when draw) in left .. right from the pen at y (design units): the
// lines' height taken.
static double lay_span(const UiCanvas* c, const CommandList* list, CommandSpan span, UiFont font, double line,
                       double left, double right, double* pen_x, double y, int draw) {
    // An empty span takes no height and leaves the pen where it was, which lets callers add or
    // compare heights without a test of their own.
    if (span.count <= 0) return 0;
    const MenuPixelText saved = menu_pixel_text;
    menu_pixel_text.font = font;
    CommandSpanBox box = {c->origin_x + c->scale * left,   c->origin_x + c->scale * right, line * c->scale,
                          c->origin_x + c->scale * *pen_x, c->origin_y + c->scale * y,     0};
    menu_cmdlist_span_layout(list, span, &box, draw);
    menu_pixel_text = saved;
    *pen_x = (box.pen_x - c->origin_x) / c->scale;
    // The pen ends at the top of the last line, so one line is added: three lines of 41.25 move
    // the pen by 82.5 and give 123.75.
    return (box.pen_y - (c->origin_y + c->scale * y)) / c->scale + line;
}

// The small print under a row: the level label, bracket, note and alternative run on from one
// shared pen. Returns 0 when the move has none of them.
double menu_cmdlist_row_extras(const UiCanvas* c, const CommandList* list, int row,
                               const MenuCmdlistMetrics* m, double y, int draw) {
    const CommandMove& move = list->moves[row];
    // The test for 0 or more has to come first: a special's kind is -1, which has every bit set
    // and would pass the 0x20 test.
    const CommandSpan spans[4] = {(move.kind >= 0 && (move.kind & 0x20)) ? list->max_label
                                                                         : CommandSpan{0, 0},
                                  move.bracket, move.note, move.alternative};
    static const uint32_t COLOURS[4] = {0xE11E82, 0xFA9632, 0xA5A5B4, 0xA5A5B4};
    double pen = m->name_x, height = 0;
    const double small = TEXT_SIZE * 2 / 3;
    for (int k = 0; k < 4; k++) {
        if (spans[k].count <= 0) continue;
        // A gap is added only after something already placed: 13.2 units as a rule, but 22 * 0.3 =
        // 6.6 before the alternative.
        if (pen > m->name_x) pen += k == 3 ? small * 0.3 : 0.4 * TEXT_SIZE;
        menu_pixel_text.colour = 0xFF000000u | COLOURS[k];
        const double h =
            lay_span(c, list, spans[k], m->note_font, m->note_line, m->name_x, m->right, &pen, y, draw);
        if (h > height) height = h;
    }
    return height;
}

// Returns the height the row takes, the same with draw 0 as with draw 1, so that the measuring
// pass and the painting pass agree. A one-line row without extras takes 41.25 + 13.75 = 55, and
// eight of those (440) fit in the 452 available.
double menu_cmdlist_row_draw(const UiCanvas* c, const CommandList* list, int row, const MenuCmdlistMetrics* m,
                             double top, int draw) {
    const CommandMove& move = list->moves[row];
    // Saved because the spans below and the extras each set a colour of their own.
    const uint32_t colour_saved = menu_pixel_text.colour;
    if (draw) {
        const uint32_t marker = move.kind < 0 ? 0x4F6BF0 : (move.kind & 0x20) ? 0xE4247E : 0x2FC955;
        const uint32_t rgba = ui_rgba(marker, 255);
        ui_soft_diamond(c->list, c->origin_x + c->scale * (m->name_x - 26.9),
                        c->origin_y + c->scale * (top + m->line / 2), c->scale * 4.5 * sqrt(2.0), rgba, rgba,
                        0.5, rgba);
    }
    double pen = m->name_x;
    menu_pixel_text.colour = 0xFFF0F0F0;
    // The name wraps half a line short of the command column. This matters when that column was
    // capped and a name is wider than the space before it.
    const double name = lay_span(c, list, move.name, m->name_font, m->line, m->name_x,
                                 m->command_x - m->line / 2, &pen, top, draw);
    pen = m->command_x;
    menu_pixel_text.colour = 0xFFEBE1B9;
    const double command =
        lay_span(c, list, move.command, m->name_font, m->line, m->command_x, m->right, &pen, top, draw);
    double block = name > command ? name : command;
    // Empty spans measure 0, so a row is held to one line at least.
    if (block < m->line) block = m->line;
    const double extras = menu_cmdlist_row_extras(c, list, row, m, top + block, draw);
    menu_pixel_text.colour = colour_saved;
    return block + extras + m->line / 3;
}

// Counts the rows that fit from first on. The first is counted even when it is taller than the
// room, so a page is not left empty. Heights 200, 200, 100 in 452 give 2, as the third would reach
// 500.
int menu_cmdlist_rows_fitting(const double* heights, int count, int first, double room) {
    double used = 0;
    int n = 0;
    for (int r = first; r < count; r++) {
        if (n > 0 && used + heights[r] > room) break;
        used += heights[r];
        n++;
    }
    return n;
}

static bool all_fit(const double* heights, int from, int to, double room) {
    double used = 0;
    for (int r = from; r <= to; r++)
        used += heights[r];
    return used <= room;
}

// The earliest row from which everything to the end fits. For heights 200, 200, 100 in 452, row 0
// needs 500 and row 1 needs 300, so the answer is 1.
int menu_cmdlist_last_page_start(const double* heights, int count, double room) {
    if (count <= 0) return 0;
    for (int r = 0; r < count - 1; r++)
        if (all_fit(heights, r, count - 1, room)) return r;
    // Reached when even the last row alone is taller than the room; it then gets a page to itself.
    return count - 1;
}

// Moves on just far enough to bring in the first hidden row, not by a whole screen. With six rows
// of 200 in 452, rows 0 and 1 show, row 2 is missing, and rows 1 to 2 fit, so the next start is 1.
// The result does not pass the last page's start.
int menu_cmdlist_next_page_start(const double* heights, int count, int first, double room) {
    const int last = menu_cmdlist_last_page_start(heights, count, room);
    const int shown = menu_cmdlist_rows_fitting(heights, count, first, room);
    const int missing = first + shown; // the first row that did not fit
    if (missing >= count) return last;
    for (int r = first + 1; r <= last; r++)
        if (all_fit(heights, r, missing, room)) return r;
    return last;
}

// Undoes the step above by searching for the earliest start whose next page reaches first. With
// the same six rows and first 2, row 0 leads only to 1 and row 1 leads to 2, so the answer is 1.
// At the top it is -1.
int menu_cmdlist_prev_page_start_of(const double* heights, int count, int first, double room) {
    if (first <= 0) return -1;
    for (int r = 0; r < first; r++)
        if (menu_cmdlist_next_page_start(heights, count, r, room) >= first) return r;
    return first - 1;
}

// Any negative number is stored as -1, which leaves the choice to the tabs. The redraw flag is
// needed because an unchanged frame is otherwise handed back as it stands.
void menu_cmdlist_set_fighter(int fighter) {
    menu_cmdlist_page.fighter = fighter < 0 ? -1 : fighter;
    menu_state.redraw = 1;
}

int menu_cmdlist_next_page(void) {
    return menu_cmdlist_page.more_below ? menu_cmdlist_page.next_first : -1;
}

// The argument is ignored: the answer was worked out for the first row of the last drawing, and is
// -1 at the top.
int menu_cmdlist_prev_page_start(int) {
    return menu_cmdlist_page.previous_first;
}

int menu_cmdlist_has_more(void) {
    const int fighter = menu_cmdlist_page.fighter >= 0 ? menu_cmdlist_page.fighter : 0;
    return menu_state.cmdlist_first_row < menu_cmdlist_build(fighter)->move_count;
}

// Fills in one or two fighters and returns how many, so the array needs room for two. With two,
// the side that is not the dummy comes first; without a game state, side 1 counts as the dummy.
int menu_cmdlist_tabs(int* fighters) {
    const uint8_t* g = menu_game_state();
    const GameStateView* game = g ? reinterpret_cast<const GameStateView*>(g) : nullptr;
    const int dummy = game ? game->chosen_by & 1 : 1;
    const bool one = game && ((game->play_mode == 0 && !game->versus_game) || game->versus_game);
    if (one) {
        const int side = training_player_side() & 1;
        // The remainder keeps a set fighter within the tables: 50 becomes 2.
        fighters[0] = menu_cmdlist_page.fighter >= 0 ? menu_cmdlist_page.fighter % CMDLIST_FIGHTERS
                                                     : side_fighter(side);
        return 1;
    }
    fighters[0] = side_fighter(1 - dummy);
    fighters[1] = side_fighter(dummy);
    return 2;
}

void menu_cmdlist_page_draw(double x, double y, double w, double h) {
    MenuState& ms = menu_state;
    UiCanvas canvas;
    ui_canvas_begin(&canvas, &menu_draw_state.list, x, y, w, h, 1.25, menu_japanese());
    const UiCanvas* c = &canvas;
    ui_panel(c, 160, 212, 1120, 656, menu_draw_state.card_panel);
    ui_page_title(c, 160, 212, 1120, menu_translate("COMMAND LIST"), 1);
    ui_separator(c, 176, 1264, 318);
    // The tabs.
    int fighters[2] = {0, 0};
    const int tabs = menu_cmdlist_tabs(fighters);
    // A second tab remembered from earlier is ignored while there is only one.
    const int tab = tabs > 1 ? (ms.cmdlist_tab ? 1 : 0) : 0;
    char names[2][32];
    double widths[2], total = 0;
    for (int i = 0; i < tabs; i++) {
        fighter_name(fighters[i], names[i], sizeof names[i]);
        // The 44 is padding, 22 on either side of the name. Tabs stand 4 apart, so widths of 100
        // and 120 total 224.
        widths[i] = ui_text_width(c, 22, UI_STYLE_REGULAR, names[i], 0.08) + 44;
        total += widths[i] + (i ? 4 : 0);
    }
    const char* left_key = menu_prompt_key(12);
    const char* right_key = menu_prompt_key(7);
    if (!left_key[0]) left_key = "Q";
    if (!right_key[0]) right_key = "E";
    double caps_left = 0, caps_right = 0;
    if (tabs > 1) {
        caps_left = menu_canvas_key_width(c, input_prompt_pad_button(12), left_key, 28);
        caps_right = menu_canvas_key_width(c, input_prompt_pad_button(7), right_key, 28);
    }
    const double row_width = total + (tabs > 1 ? caps_left + 12 + 8 + caps_right : 0);
    // Centred on 720, the middle of a panel that starts at 160 and is 1120 wide.
    double pen = 720 - row_width / 2;
    if (tabs > 1) {
        menu_draw_canvas_key(c, input_prompt_pad_button(12), left_key, pen, 290, 28);
        pen += caps_left + 12;
    }
    for (int i = 0; i < tabs; i++) {
        ui_text(c, 22, UI_STYLE_REGULAR, names[i], pen + widths[i] / 2, 290,
                i == tab ? MENU_ROW_WHITE : MENU_ROW_DISABLED, 255, UI_ALIGN_CENTRE, UI_SHADOW_DARK, 0.08);
        if (i == tab)
            ui_fill_rect(c->list, c->origin_x + c->scale * pen, c->origin_y + c->scale * 310,
                         c->origin_x + c->scale * (pen + widths[i]), c->origin_y + c->scale * 312,
                         ui_rgba(MENU_HIGHLIGHT, 255));
        pen += widths[i] + 4;
    }
    // The loop left the pen 4 past the last tab; taking that back and adding 8 gives the gap
    // counted in row_width.
    if (tabs > 1) menu_draw_canvas_key(c, input_prompt_pad_button(7), right_key, pen - 4 + 8, 290, 28);
    // The rows.
    const int fighter = menu_cmdlist_page.fighter >= 0 ? menu_cmdlist_page.fighter : fighters[tab];
    const CommandList* list = menu_cmdlist_build(fighter);
    const int count = list->move_count < COMMAND_MOVES_MAX ? list->move_count : COMMAND_MOVES_MAX;
    MenuCmdlistMetrics m;
    menu_cmdlist_metrics(c, list, TEXT_SIZE, &m);
    const int saved_case = menu_pixel_text.no_capitals;
    // Set before the heights are measured and kept until the rows are painted, since a change in
    // between could alter the widths and so the wrapping.
    menu_pixel_text.no_capitals = 1;
    double heights[COMMAND_MOVES_MAX];
    for (int r = 0; r < count; r++)
        heights[r] = menu_cmdlist_row_draw(c, list, r, &m, 0, 0);
    const double room = ROWS_BOTTOM - ROWS_TOP;
    MenuCmdlistPage& p = menu_cmdlist_page;
    p.last_first = menu_cmdlist_last_page_start(heights, count, room);
    // The clamped row is written back to the menu's state, so paging goes on from what is shown.
    // The list may have become shorter since the last frame, after a change of fighter for
    // example.
    if (ms.cmdlist_first_row > p.last_first) ms.cmdlist_first_row = p.last_first;
    if (ms.cmdlist_first_row < 0) ms.cmdlist_first_row = 0;
    const int first = ms.cmdlist_first_row;
    const int shown = menu_cmdlist_rows_fitting(heights, count, first, room);
    double top = ROWS_TOP;
    for (int r = first; r < first + shown; r++)
        top += menu_cmdlist_row_draw(c, list, r, &m, top, 1);
    menu_pixel_text.no_capitals = saved_case;
    ms.cmdlist_more_below = first < p.last_first;
    p.more_below = ms.cmdlist_more_below;
    // Worked out now because the heights exist only during this drawing.
    p.next_first = menu_cmdlist_next_page_start(heights, count, first, room);
    p.previous_first = menu_cmdlist_prev_page_start_of(heights, count, first, room);
    p.shown = shown;
    if (p.last_first > 0) {
        ui_fill_rect(c->list, c->origin_x + c->scale * 1266, c->origin_y + c->scale * 334,
                     c->origin_x + c->scale * 1269, c->origin_y + c->scale * 852, ui_rgba(MENU_ACCENT, 41));
        // The track runs from 334 to 852 and the thumb is 310.8 long, which leaves 207.2 of
        // travel. On the last page the thumb starts at 541.2 and ends exactly at 852. The test
        // above also keeps the division from dividing by zero.
        const double thumb = 334 + first * 207.2 / p.last_first;
        ui_fill_rect(c->list, c->origin_x + c->scale * 1266, c->origin_y + c->scale * thumb,
                     c->origin_x + c->scale * 1269, c->origin_y + c->scale * (thumb + 310.8),
                     ui_rgba(MENU_ACCENT, 255));
        if (first > 0) ui_chevron(c, 720, 334, 16, 2.6, 2, MENU_ACCENT, 255);
        if (p.more_below) ui_chevron(c, 720, 850, 16, 2.6, 3, MENU_ACCENT, 255);
    }
}
