// The CHOOSE A MOVE and REVERSALS pages drawn on the canvas from the page's items: the move
// choices with their commands and variants, and a slot's five reversal rows with their
// switch, move, count and delay. Main thread.
#include <math.h>
#include <stdio.h>
#include <string.h>

#include "menus/menu_draw.h"
#include "menus/menu_list.h"
#include "menus/menu_pages.h"
#include "menus/menu_state.h"
#include "menus/menu_text.h"
#include "menus/menu_translate.h"
#include "game/training/training.h"
#include "base/cfg.h"
#include "ui/ui_canvas.h"
#include "ui/ui_command.h"

namespace {

// Text size in design units for the rows' labels, values and commands. The widths that place the
// columns are measured at this size too, so measuring and drawing have to keep using the same
// constant.
const double ROW_SIZE = 19;

uint32_t shadow_of(int selected) {
    return selected ? UI_SHADOW_WARM : UI_SHADOW_DARK;
}

// The page's footer keys at y in the panel (none: nothing drawn).
void draw_footer(const UiCanvas* c, double x, double width, double y, const KeyHint* keys, int count) {
    // With no keys this returns before the layout is set up, matching the callers, which then
    // report the panel's bottom as their end.
    if (count <= 0) return;
    MenuListLayout L;
    // Only the canvas, the panel's position and width and the footer are filled in below. Clearing
    // the rest keeps menu_draw_footer from reading stack garbage in the list fields this page
    // doesn't use.
    memset(&L, 0, sizeof L);
    L.canvas = *c;
    L.panel_x = x;
    L.width = width;
    L.footer_count = count;
    // The count isn't checked against the size of L.footer, so callers must pass no more than the
    // MENU_FOOTER_KEYS array they filled.
    for (int i = 0; i < count; i++)
        L.footer[i] = keys[i];
    menu_draw_footer(&L, y);
}

// The selection's row box, gem and highlight.
void draw_rows(const UiCanvas* c, double first_y, int count) {
    const MenuState& m = menu_state;
    // Rows are 36 high at a pitch of 44, which leaves 8 between them. With first_y 100, row 2
    // starts at 188. The callers put text at first_y + 44 * i + 18, the middle of the box, so
    // these numbers must change together.
    for (int i = 0; i < count; i++)
        ui_row_box(c, 356, first_y + 44 * i, 728, 36, 0);
    // The selection is -1 on a page without items and may lie past a capped count; in both cases
    // no highlight or gem is drawn.
    if (m.selection >= 0 && m.selection < count) {
        const double y = first_y + 44 * m.selection;
        ui_row_box(c, 356, y, 728, 36, 1);
        ui_gem(c, 355, y + 19, 18);
    }
}

// A command span of the list drawn at size 19 with lines 26 high in left .. right, centred
// on the row's middle line (design units).
void draw_command(const UiCanvas* c, const CommandList* list, CommandSpan span, double left, double right,
                  double line) {
    // A label wide enough to push left up to or past right leaves no room, so the command is
    // dropped.
    if (!list || span.count <= 0 || right <= left) return;
    // The span layout takes its lettering and colour from this shared record, so it is saved here
    // and put back at the end for whatever draws next.
    const MenuPixelText saved = menu_pixel_text;
    menu_pixel_text.font = ui_canvas_font(c, ROW_SIZE, UI_STYLE_REGULAR);
    menu_pixel_text.colour = 0xFFF4ECDD;
    // The box is in window pixels while left, right and line are design units, hence origin plus
    // scale times the value. At scale 1.5 a left of 600 becomes origin_x + 900.
    CommandSpanBox box = {
        c->origin_x + c->scale * left, c->origin_x + c->scale * right, 26 * c->scale, 0, 0, 0};
    box.pen_x = box.left;
    // First pass, with drawing off, only moves the pen. pen_y then holds the offset of the last
    // line, so adding one line height gives the block's height: two lines at scale 1 give 26 + 26
    // = 52, and drawing starts 26 above the row's middle.
    menu_cmdlist_span_layout(list, span, &box, 0);
    const double height = box.pen_y + box.line_height;
    // The measuring pass has moved the pen and widened max_x, so all three are set again before
    // the drawing pass; otherwise the text would start where the measuring ended.
    box.pen_x = box.left;
    box.pen_y = c->origin_y + c->scale * line - height / 2;
    box.max_x = 0;
    menu_cmdlist_span_layout(list, span, &box, 1);
    menu_pixel_text = saved;
}

} // namespace

// Sizes the panel from the item count, draws the rows, and returns the y in design units where the
// content ends: the top of the footer keys, or the panel's bottom when there are none.
double menu_choose_move_draw(double x, double y, double w, double h) {
    MenuState& m = menu_state;
    // Static, so the array is shared between calls and refilled on each draw; this relies on the
    // menu staying on one thread.
    static MoveChoice choices[MENU_MOVE_CHOICES];
    const int choice_count = menu_move_choices(m.move_category, choices);
    KeyHint footer[MENU_FOOTER_KEYS];
    const int footer_count = menu_page_footer_keys(footer);
    const int count = m.item_count;
    // 175 covers the title, tabs, margins and footer; without footer keys 49 of it goes. Eight
    // rows with a footer give 352 + 175 = 527.
    const double height = count * 44 + 175 - (footer_count > 0 ? 0 : 49);
    const double top = floor((1080 - height) / 2);
    // Zoom is 1.25 until the panel would outgrow 1040 units. Fourteen rows with a footer (791)
    // still get 1.25, while fifteen (835) get about 1.245.
    const double zoom = 1040 / height < 1.25 ? 1040 / height : 1.25;
    UiCanvas canvas;
    ui_canvas_begin(&canvas, &menu_draw_state.list, x, y, w, h, zoom, menu_japanese());
    const UiCanvas* c = &canvas;
    ui_panel(c, 340, top, 760, height, menu_draw_state.card_panel);
    ui_page_title(c, 340, top, 760, menu_page_title(), 1);
    static const char* const TABS[4] = {"Normals", "Specials", "Supers", "Basic actions"};
    const char* tabs[4];
    for (int i = 0; i < 4; i++)
        tabs[i] = menu_translate(TABS[i]);
    // Categories count from 1 and tabs from 0, so category 3 lights tab 2, Supers. An out-of-range
    // category shows as the first tab.
    const int category = m.move_category >= 1 && m.move_category <= 4 ? m.move_category : 1;
    menu_draw_tabs(c, 340, 760, top + 60, tabs, 4, category - 1);
    ui_separator(c, 356, 1084, top + 96);
    const double first_y = top + 108;
    draw_rows(c, first_y, count);
    double widest = 0;
    for (int i = 0; i < count; i++) {
        const double width = ui_text_width(c, ROW_SIZE, UI_STYLE_REGULAR, m.items[i].label, 0);
        if (width > widest) widest = width;
    }
    // The widest label sets one command column for all rows, 8 units right of the label room. A
    // widest label of 200 keeps the minimums, 242 and a column at 625; one of 300 gives 316 and
    // 699.
    const double label_room = widest + 16 > 242 ? widest + 16 : 242;
    const double command_left = 375 + (widest + 24 > 250 ? widest + 24 : 250);
    // Only Specials and Supers show commands; for the other tabs the null list skips that step.
    const CommandList* list =
        category == 2 || category == 3 ? menu_cmdlist_build(menu_reversal_fighter()) : nullptr;
    for (int i = 0; i < count; i++) {
        const MenuItem* item = &m.items[i];
        const int selected = i == m.selection;
        const double line = first_y + 44 * i + 18;
        char text[MENU_VALUE_SIZE * 2];
        menu_fit_row_text(c, item->label, label_room, text, sizeof text);
        ui_text(c, ROW_SIZE, UI_STYLE_REGULAR, text, 375, line, selected ? MENU_ROW_WHITE : MENU_ROW_TEXT,
                255, UI_ALIGN_LEFT, shadow_of(selected), 0);
        // The item's index, not its row number, picks the choice. Both it and the move index are
        // range-checked before use, so a row without a matching move simply shows no command.
        const int at = item->index;
        if (list && at >= 0 && at < choice_count) {
            const int move = choices[at].move_index;
            if (move >= 0 && move < list->move_count && move < COMMAND_MOVES_MAX)
                draw_command(c, list, list->moves[move].command, command_left, 925, line);
        }
        // The value is centred on 1002, midway between the chevrons at 936.5 and 1067.5; commands
        // end at 925 to stay clear of them.
        if (item->value[0]) {
            menu_title_case(item->value, text, sizeof text);
            ui_text(c, ROW_SIZE, UI_STYLE_REGULAR, text, 1002, line,
                    selected ? MENU_ROW_WHITE : MENU_SECONDARY, 255, UI_ALIGN_CENTRE, shadow_of(selected), 0);
        }
        if (selected && menu_item_changeable(item)) {
            ui_chevron(c, 936.5, line, 12, 2, 1, MENU_ROW_WHITE, 255);
            ui_chevron(c, 1067.5, line, 12, 2, 0, MENU_ROW_WHITE, 255);
        }
    }
    const double bottom = top + height;
    if (footer_count <= 0) return bottom;
    const double footer_y = bottom - 57;
    draw_footer(c, 340, 760, footer_y, footer, footer_count);
    return footer_y;
}

// Splits at the first " (": "Slash (L) +1" gives "Slash" and "L +1", since text after the bracket
// joins the variant. Without " (" the variant is empty, and without a closing bracket it takes the
// rest.
void menu_reversal_text_parts(const char* value, char* main, int main_size, char* variant, int variant_size) {
    const char* open = strstr(value, " (");
    if (!open) {
        snprintf(main, size_t(main_size), "%s", value);
        variant[0] = 0;
        return;
    }
    snprintf(main, size_t(main_size), "%.*s", int(open - value), value);
    const char* inside = open + 2;
    const char* close = strchr(inside, ')');
    if (!close)
        snprintf(variant, size_t(variant_size), "%s", inside);
    else
        snprintf(variant, size_t(variant_size), "%.*s%s", int(close - inside), inside, close + 1);
}

double menu_reversals_draw(double x, double y, double w, double h) {
    MenuState& m = menu_state;
    UiCanvas canvas;
    ui_canvas_begin(&canvas, &menu_draw_state.list, x, y, w, h, 1.25, menu_japanese());
    const UiCanvas* c = &canvas;
    // Fixed for five rows: 5 * 44 + 175 = 395, and (1080 - 395) / 2 = 342.5. Unlike the move page,
    // the panel keeps this height without footer keys.
    const double top = 342.5, height = 395;
    ui_panel(c, 340, top, 760, height, menu_draw_state.card_panel);
    ui_page_title(c, 340, top, 760, menu_page_title(), 1);
    static const char* const TABS[3] = {"Wake-up", "Block", "After damage"};
    const char* tabs[3];
    for (int i = 0; i < 3; i++)
        tabs[i] = menu_translate(TABS[i]);
    const int slot = m.reversal_tab >= 0 && m.reversal_tab <= 2 ? m.reversal_tab : 0;
    menu_draw_tabs(c, 340, 760, top + 60, tabs, 3, slot);
    ui_separator(c, 356, 1084, top + 96);
    const double first_y = top + 108;
    // Capped because the panel's height doesn't grow with the items.
    const int count = m.item_count < TRAINING_REVERSAL_ROWS ? m.item_count : TRAINING_REVERSAL_ROWS;
    draw_rows(c, first_y, count);
    const char* count_label = menu_translate("Count");
    const char* delay_label = menu_translate("Delay");
    // Left edge of the first label right of the move name, which limits the name's room. Only slot
    // 1, Block, has the Count column; a label 50 wide there gives 787, while on the other tabs a
    // Delay label of 50 gives 931.
    const double columns = slot == 1 ? 837 - ui_text_width(c, ROW_SIZE, UI_STYLE_REGULAR, count_label, 0)
                                     : 981 - ui_text_width(c, ROW_SIZE, UI_STYLE_REGULAR, delay_label, 0);
    for (int i = 0; i < count; i++) {
        const MenuItem* item = &m.items[i];
        const int selected = i == m.selection;
        const double line = first_y + 44 * i + 18;
        // The row can be null; it then draws as switched off, with count 1 and delay 0.
        const ReversalRow* row = menu_reversal_row(item->index);
        const int on = row && row->on;
        const uint32_t shadow = shadow_of(selected);
        char text[MENU_VALUE_SIZE * 2];
        snprintf(text, sizeof text, "%d", item->index + 1);
        ui_text(c, ROW_SIZE, UI_STYLE_REGULAR, text, 391, line, selected ? MENU_ROW_WHITE : MENU_SECONDARY,
                255, UI_ALIGN_RIGHT, shadow, 0);
        ui_switch(c, 405, line, on);
        char main[MENU_VALUE_SIZE], variant[MENU_VALUE_SIZE], shown[MENU_VALUE_SIZE * 2];
        menu_reversal_text_parts(item->value, main, sizeof main, variant, sizeof variant);
        char tail[MENU_VALUE_SIZE + 8] = "";
        if (variant[0]) snprintf(tail, sizeof tail, "· %s", variant);
        const double tail_width = tail[0] ? ui_text_width(c, ROW_SIZE, UI_STYLE_REGULAR, tail, 0) : 0;
        // The variant is measured first and keeps its full width, so the move name gives way. With
        // columns at 787 and a tail of 60, the name gets 787 - 16 - 465 - 66 = 240.
        menu_fit_row_text(c, main, columns - 16 - 465 - (tail[0] ? tail_width + 6 : 0), shown, sizeof shown);
        const uint32_t main_colour = selected ? MENU_ROW_WHITE : on ? MENU_ROW_TEXT : MENU_ROW_DISABLED;
        const double drawn = ui_text(c, ROW_SIZE, UI_STYLE_REGULAR, shown, 465, line, main_colour, 255,
                                     UI_ALIGN_LEFT, shadow, 0);
        if (tail[0])
            ui_text(c, ROW_SIZE, UI_STYLE_REGULAR, tail, 465 + drawn + 6, line,
                    selected ? MENU_ROW_WHITE : MENU_ROW_DISABLED, 255, UI_ALIGN_LEFT, shadow, 0);
        if (slot == 1) {
            ui_text(c, ROW_SIZE, UI_STYLE_REGULAR, count_label, 837, line, MENU_SECONDARY, 255,
                    UI_ALIGN_RIGHT, shadow, 0);
            // Stored counts of 1 or below all show as 1.
            snprintf(text, sizeof text, "%d", row && row->count > 1 ? int(row->count) : 1);
            ui_text(c, ROW_SIZE, UI_STYLE_REGULAR, text, 880, line, selected ? MENU_ROW_WHITE : MENU_ROW_TEXT,
                    255, UI_ALIGN_CENTRE, shadow, 0);
            if (selected) {
                const char* down = menu_prompt_key(13);
                const char* up = menu_prompt_key(10);
                // An empty key name falls back to End or PgDn, so the cap still has a caption when
                // keys are shown.
                menu_draw_canvas_key(c, input_prompt_pad_button(13), down[0] ? down : "End", 845, line, 22);
                menu_draw_canvas_key(c, input_prompt_pad_button(10), up[0] ? up : "PgDn", 893, line, 22);
            }
        }
        ui_text(c, ROW_SIZE, UI_STYLE_REGULAR, delay_label, 981, line, MENU_SECONDARY, 255, UI_ALIGN_RIGHT,
                shadow, 0);
        snprintf(text, sizeof text, "%df", row ? int(row->delay) : 0);
        ui_text(c, ROW_SIZE, UI_STYLE_REGULAR, text, 1029, line, selected ? MENU_ROW_WHITE : MENU_ROW_TEXT,
                255, UI_ALIGN_CENTRE, shadow, 0);
        if (selected) {
            ui_chevron(c, 999, line, 13, 2.2, 1, MENU_ROW_WHITE, 255);
            ui_chevron(c, 1059, line, 13, 2.2, 0, MENU_ROW_WHITE, 255);
        }
    }
    // The footer uses the same offset as the move page, and the returned y follows the same rule:
    // footer top, or panel bottom without keys.
    KeyHint footer[MENU_FOOTER_KEYS];
    const int footer_count = menu_page_footer_keys(footer);
    const double bottom = top + height;
    if (footer_count <= 0) return bottom;
    const double footer_y = bottom - 57;
    draw_footer(c, 340, 760, footer_y, footer, footer_count);
    return footer_y;
}
