// The INPUT page (a two-player table of the bindable actions), the player tabs of ANALOG
// DEADZONES and the CRT preview bar drawn in place of DISPLAY over the running game. Design
// units of the 1440 x 1080 canvas; everything goes into the menu's list. Main thread.
#include <math.h>
#include <stdio.h>
#include <string.h>

#include "menus/menu_draw.h"
#include "menus/menu_list.h"
#include "menus/menu_pages.h"
#include "menus/menu_shell.h"
#include "menus/menu_state.h"
#include "menus/menu_text.h"
#include "menus/menu_translate.h"
#include "base/cfg.h"
#include "ui/ui_canvas.h"
#include "ui/ui_list.h"
#include "ui/ui_shapes.h"

namespace {

// Drawn in a key or pad cell whose binding is 0.
const char* const DASH = "\xE2\x80\x94"; // "—"

// The shapes that are handed c->list take pixels, while the calls that are handed the canvas take
// design units, so corners for the former pass through these two helpers. A plain length, such as
// a corner radius, is multiplied by c->scale alone because the origin must not be added to it.
double to_px_x(const UiCanvas* c, double x) {
    return c->origin_x + c->scale * x;
}
double to_px_y(const UiCanvas* c, double y) {
    return c->origin_y + c->scale * y;
}

} // namespace

// Measures the title-cased labels, derives the panel and the four column centres from the widest
// one, then picks the window of visible rows. It also writes the scroll position back to
// menu_state.first_row, so a call can move the list.
void menu_input_layout(const UiCanvas* c, MenuInputLayout* L) {
    MenuState& m = menu_state;
    double widest = 0;
    char label[MENU_LABEL_SIZE];
    for (int i = 0; i < m.item_count; i++) {
        menu_title_case(m.items[i].label, label, sizeof label);
        const double w = ui_text_width(c, 19, UI_STYLE_REGULAR, label, 0);
        if (w > widest) widest = w;
    }
    L->label_width = widest;
    L->width = ceil(widest + 456);
    L->x = 720 - L->width / 2;
    L->top = 274;
    // These are column centres, since the cells are drawn centred on them. With a widest label of
    // 200 the panel is 656 wide and starts at 392, which puts the centres at 699, 783, 893 and 977
    // and the right edge at 1048.
    L->keys[0] = L->x + widest + 107;
    L->pads[0] = L->keys[0] + 84;
    L->keys[1] = L->pads[0] + 110;
    L->pads[1] = L->keys[1] + 84;
    // At most 8 rows, one row of context kept above and below the selection.
    const int count = m.item_count;
    const int shown = count < 8 ? count : 8;
    int f = m.first_row;
    // With 12 rows, 8 of them shown and first_row 0, selecting row 7 passes 0 + 8 - 2 and moves
    // the window to 1, so row 8 stays visible below. Row 11 asks for 5 and is held at 4 by the
    // clamp; row 0 asks for -1 and is held at 0. A negative selection leaves the window where it
    // was, apart from the clamps.
    if (m.selection >= 0) {
        if (m.selection < f + 1) f = m.selection - 1;
        if (m.selection > f + shown - 2) f = m.selection - shown + 2;
    }
    if (f > count - shown) f = count - shown;
    if (f < 0) f = 0;
    // Kept for the next layout, which starts from this window and scrolls no further than the
    // selection forces it to.
    m.first_row = f;
    L->first = f;
    L->shown = shown;
    double y = L->top + 108;
    for (int k = 0; k < shown; k++) {
        // The gap is skipped for the topmost visible row, so the first row starts at the same
        // height wherever the list is scrolled.
        if (k > 0 && m.items[f + k].gap_before) y += 10;
        L->row_y[k] = y;
        y += 44;
    }
    L->scrolls = shown < count;
    L->track_top = L->top + 108;
    // Eight rows without gaps give 308 + 36 - 8 = 336 units of track and a thumb of 235.2. The
    // shown > 0 test keeps an empty list from reading row_y[-1].
    L->track_length = shown > 0 ? L->row_y[shown - 1] + 36 - L->track_top - 8 : 0;
    L->thumb_length = L->track_length * 0.7;
    // The thumb has 30% of the track to travel and touches its end when f reaches count - shown.
    // That divisor is 0 when all rows fit, which is why L->scrolls is tested first.
    L->thumb_top =
        L->track_top + (L->scrolls ? (L->track_length - L->thumb_length) * f / (count - shown) : 0);
}

// Writes a cell's words and returns its state. A running capture is tested before the stored key,
// so the prompt replaces the old binding. The chat key is one binding shared by both players, so
// its row ignores the player argument. menu_draw_input_page uses just the returned state and draws
// the key itself.
int menu_input_cell(const MenuItem* item, int row, int player, char* out, int size) {
    const MenuState& m = menu_state;
    if (size > 0) out[0] = 0;
    const int captured = m.capturing && m.selection == row &&
                         (item->kind == MENU_ITEM_ONLINE_CHAT || m.input_player == player);
    if (captured) {
        snprintf(out, (size_t)size, "%s", menu_translate("Press to bind"));
        return MENU_CELL_BINDING;
    }
    const int action = item->index;
    // An action or player outside the settings table gives 0 here and so ends as a dash, without
    // the table being read.
    const int32_t vk = item->kind == MENU_ITEM_ONLINE_CHAT ? shell_chat_key()
                       : action >= 0 && action < CFG_ACTIONS && player >= 0 && player < CFG_PLAYERS
                           ? port_settings.keys[player][action]
                           : 0;
    if (!vk) {
        snprintf(out, (size_t)size, "%s", DASH);
        return MENU_CELL_NONE;
    }
    snprintf(out, (size_t)size, "%s", input_key_name(vk));
    if (out[0] >= 'a' && out[0] <= 'z') out[0] = (char)(out[0] - 'a' + 'A');
    return MENU_CELL_KEY;
}

// Draws one key as a small cap centred on x, or a dash for key 0. The cap grows with its text but
// is at least 30 wide: a name 9 wide gives 23 and is raised to 30, a name 40 wide gives 54.
void menu_draw_key_name(UiCanvas* c, int virtual_key, double x, double y, uint32_t colour) {
    if (!virtual_key) {
        ui_text(c, 19, UI_STYLE_REGULAR, DASH, x, y, MENU_ROW_DISABLED, 255, UI_ALIGN_CENTRE, UI_SHADOW_NONE,
                0);
        return;
    }
    char name[64];
    snprintf(name, sizeof name, "%s", input_key_name(virtual_key));
    if (name[0] >= 'a' && name[0] <= 'z') name[0] = (char)(name[0] - 'a' + 'A');
    // The caller's canvas is changed for both the measuring and the drawing, so that the width
    // fits the lettering used. It must be put back before returning, because the same canvas goes
    // on to draw translated text.
    const int japanese = c->japanese;
    c->japanese = 0; // key names are Latin
    const double w = ui_text_width(c, 14, UI_STYLE_REGULAR, name, 0.04);
    const double hw = (w + 14 > 30 ? w + 14 : 30) / 2;
    const uint32_t frame = ui_rgba(0xE9E0C8, 115);
    ui_rounded_outline(c->list, to_px_x(c, x - hw), to_px_y(c, y - 12), to_px_x(c, x + hw),
                       to_px_y(c, y + 12), 4 * c->scale, c->scale, frame);
    // This outline shares its top and sides with the first and ends one unit lower, which gives
    // the cap a thicker bottom edge.
    ui_rounded_outline(c->list, to_px_x(c, x - hw), to_px_y(c, y - 12), to_px_x(c, x + hw),
                       to_px_y(c, y + 13), 4 * c->scale, c->scale, frame);
    ui_text(c, 14, UI_STYLE_REGULAR, name, x, y, colour, 255, UI_ALIGN_CENTRE, UI_SHADOW_NONE, 0.04);
    c->japanese = japanese;
}

void menu_draw_press_to_bind(UiCanvas* c, double x, double y) {
    const char* text = menu_translate("Press to bind");
    // The 42 units are 30 before the text, where the dot sits at 17, and 12 after it. A text 88
    // wide gives a box of 130 that starts 65 left of x.
    const double box = ui_text_width(c, 15, UI_STYLE_REGULAR, text, 0) + 42;
    const double a = x - box / 2;
    ui_button_box(c, a, y - 13, box, 26, 0);
    ui_glow_dot(c, a + 17, y - 0.5, menu_pulse_alpha());
    ui_text(c, 15, UI_STYLE_REGULAR, text, a + 30, y, MENU_ROW_WHITE, 255, UI_ALIGN_LEFT, UI_SHADOW_NONE, 0);
}

// Paints from back to front: panel, headings, rows, scroll bar, footer. The layout has to come
// first, since it sets both the positions and the first visible row that the loop below reads.
void menu_draw_input_page(double x, double y, double w, double h) {
    MenuState& m = menu_state;
    UiCanvas canvas;
    UiCanvas* c = &canvas;
    ui_canvas_begin(c, &menu_draw_state.list, x, y, w, h, 1.25, menu_japanese());
    MenuInputLayout L;
    menu_input_layout(c, &L);
    const double X = L.x, T = L.top, W = L.width;
    // The height is fixed however few rows there are. Eight rows end 108 + 7 * 44 + 36 = 452 units
    // below the top, which leaves room for two 10-unit gaps before the footer line at 477.
    ui_panel(c, X, T, W, 531, 0);
    ui_page_title(c, X, T, W, menu_translate("INPUT"), 1);
    for (int p = 0; p < 2; p++) {
        ui_text(c, 15, UI_STYLE_BOLD, menu_translate(p ? "PLAYER 2" : "PLAYER 1"),
                (L.keys[p] + L.pads[p]) / 2, T + 73.5, MENU_ACCENT, 255, UI_ALIGN_CENTRE, UI_SHADOW_DARK,
                0.14);
        ui_text(c, 12, UI_STYLE_BOLD, menu_translate("KEYS"), L.keys[p], T + 95, MENU_ROW_DISABLED, 255,
                UI_ALIGN_CENTRE, UI_SHADOW_NONE, 0.14);
        ui_text(c, 12, UI_STYLE_BOLD, menu_translate("PAD"), L.pads[p], T + 95, MENU_ROW_DISABLED, 255,
                UI_ALIGN_CENTRE, UI_SHADOW_NONE, 0.14);
    }
    char label[MENU_LABEL_SIZE], cell[96];
    for (int k = 0; k < L.shown; k++) {
        const int row = L.first + k;
        const MenuItem* item = &m.items[row];
        const double ry = L.row_y[k];
        const int selected = row == m.selection;
        ui_row_box(c, X + 16, ry, W - 32, 36, selected);
        if (selected) ui_gem(c, X + 15, ry + 19, 18);
        menu_title_case(item->label, label, sizeof label);
        ui_text(c, 19, UI_STYLE_REGULAR, label, X + 35, ry + 18, selected ? MENU_ROW_WHITE : MENU_ROW_TEXT,
                255, UI_ALIGN_LEFT, selected ? UI_SHADOW_WARM : UI_SHADOW_DARK, 0);
        if (item->kind == MENU_ITEM_BINDING) {
            // On the selected row a faint box spans the key and pad cells of the player being
            // edited. It is drawn before the cells so that they lie on top.
            if (selected) {
                const int p = m.input_player & 1;
                const uint32_t faint = ui_rgba(0xFFFFFF, 24);
                ui_rounded_box(c->list, to_px_x(c, L.keys[p] - 42), to_px_y(c, ry + 4),
                               to_px_x(c, L.pads[p] + 42), to_px_y(c, ry + 32), 3 * c->scale, faint, faint,
                               0);
            }
            for (int p = 0; p < 2; p++) {
                // A capture takes over both of this player's cells, so the prompt is centred
                // between them and neither binding is drawn. The other player's half stays as it
                // was.
                if (menu_input_cell(item, row, p, cell, sizeof cell) == MENU_CELL_BINDING) {
                    menu_draw_press_to_bind(c, (L.keys[p] + L.pads[p]) / 2, ry + 18);
                    continue;
                }
                const int action = item->index;
                const int ok = action >= 0 && action < CFG_ACTIONS;
                menu_draw_key_name(c, ok ? port_settings.keys[p][action] : 0, L.keys[p], ry + 18,
                                   MENU_ROW_TEXT);
                const int32_t pad = ok ? port_settings.pads[p][action] : 0;
                if (pad) {
                    // The key text passed is empty, so this cell relies on the pad picture. The
                    // flag is held at 1 for measuring as well as drawing, to keep the picture
                    // centred, and then restored so that the footer follows the menu's own
                    // setting.
                    const int kept = m.pad_prompts;
                    m.pad_prompts = 1;
                    const double cw = menu_canvas_key_width(c, pad, "", 26);
                    menu_draw_canvas_key(c, pad, "", L.pads[p] - cw / 2, ry + 18, 26);
                    m.pad_prompts = kept;
                } else {
                    ui_text(c, 19, UI_STYLE_REGULAR, DASH, L.pads[p], ry + 18, MENU_ROW_DISABLED, 255,
                            UI_ALIGN_CENTRE, UI_SHADOW_NONE, 0);
                }
            }
        } else if (item->kind == MENU_ITEM_ONLINE_CHAT) {
            // The single chat key is centred across both players' columns.
            const double centre = (L.keys[0] + L.pads[1]) / 2;
            if (menu_input_cell(item, row, 0, cell, sizeof cell) == MENU_CELL_BINDING)
                menu_draw_press_to_bind(c, centre, ry + 18);
            else
                menu_draw_key_name(c, shell_chat_key(), centre, ry + 18, MENU_ROW_TEXT);
        } else if (item->kind == MENU_ITEM_ANALOG_DEADZONES) {
            ui_chevron(c, X + W - 34.5, ry + 18, 12, 2, 0, selected ? MENU_ROW_WHITE : MENU_SECONDARY, 255);
        }
    }
    if (L.scrolls) {
        const uint32_t track = ui_rgba(MENU_ACCENT, 41), thumb = ui_rgba(MENU_ACCENT, 255);
        ui_rounded_box(c->list, to_px_x(c, X + W - 9), to_px_y(c, L.track_top), to_px_x(c, X + W - 6),
                       to_px_y(c, L.track_top + L.track_length), 0, track, track, 0);
        ui_rounded_box(c->list, to_px_x(c, X + W - 9), to_px_y(c, L.thumb_top), to_px_x(c, X + W - 6),
                       to_px_y(c, L.thumb_top + L.thumb_length), 0, thumb, thumb, 0);
    }
    // menu_draw_footer reads just the canvas, the panel's x and width and the footer keys, so a
    // zeroed list layout with these filled in is enough. While an action is being captured there
    // are no footer keys, and the line alone is drawn at the same height.
    MenuListLayout footer = {};
    footer.canvas = canvas;
    footer.panel_x = X;
    footer.panel_y = T;
    footer.width = W;
    footer.height = 531;
    footer.footer_count = menu_page_footer_keys(footer.footer);
    if (footer.footer_count > 0)
        menu_draw_footer(&footer, T + 477);
    else
        ui_separator(c, X + 16, X + W - 16, T + 477);
}

// Draws the two player names between their switching keys, centred in the panel, in the 44 units
// that menu_list_layout reserves as top_extra on this page. The strip is measured first because
// its starting x depends on the total width.
void menu_draw_deadzone_tabs(MenuListLayout* layout, double y) {
    const UiCanvas* c = &layout->canvas;
    const double d = y + 10;
    const char* labels[2] = {menu_translate("Player 1"), menu_translate("Player 2")};
    double tab[2];
    for (int i = 0; i < 2; i++)
        tab[i] = ui_text_width(c, 18, UI_STYLE_REGULAR, labels[i], 0.06) + 12;
    const double cap_left = menu_canvas_key_width(c, 256, menu_prompt_key(12), 28);
    const double cap_right = menu_canvas_key_width(c, 512, menu_prompt_key(7), 28);
    const double strip = cap_left + 20 + tab[0] + 18 + tab[1] + 20 + cap_right;
    double x = layout->panel_x + layout->width / 2 - strip / 2;
    menu_draw_canvas_key(c, 256, menu_prompt_key(12), x, d, 28);
    x += cap_left + 20;
    for (int i = 0; i < 2; i++) {
        const int chosen = menu_state.deadzone_player == i;
        ui_text(c, 18, UI_STYLE_REGULAR, labels[i], x + 6, d - 4, chosen ? MENU_ROW_WHITE : MENU_SECONDARY,
                255, UI_ALIGN_LEFT, UI_SHADOW_NONE, 0.06);
        if (chosen) {
            const uint32_t bar = ui_rgba(MENU_HIGHLIGHT, 255);
            ui_rounded_box(c->list, to_px_x(c, x), to_px_y(c, d + 11), to_px_x(c, x + tab[i]),
                           to_px_y(c, d + 13), 0, bar, bar, 0);
        }
        // These gaps must match the ones summed in strip, or the right key would end off centre.
        x += tab[i] + (i == 0 ? 18 : 20);
    }
    menu_draw_canvas_key(c, 512, menu_prompt_key(7), x, d, 28);
}

// The value column is sized for the widest of all four names, not the current one, so the bar
// keeps its width while the filter is being changed. Of the 61 extra units, 25 remain as the space
// between label and value.
void menu_crt_preview_layout(const UiCanvas* c, MenuCrtLayout* L) {
    static const char* const names[4] = {"Off", "Scanlines Light", "Scanlines Dark", "Slot Mask"};
    char text[MENU_LABEL_SIZE];
    double v = 110;
    for (const char* name : names) {
        menu_title_case(menu_translate(name), text, sizeof text);
        const double w = ui_text_width(c, 19, UI_STYLE_REGULAR, text, 0) + 50;
        if (w > v) v = w;
    }
    menu_title_case(menu_translate("CRT Filters"), text, sizeof text);
    const double b = ceil(ui_text_width(c, 19, UI_STYLE_REGULAR, text, 0) + 61 + v);
    L->value_width = v;
    L->width = b > 300 ? b : 300;
    L->x = 720 - L->width / 2;
    // Brings any stored number into 0 to 3 before it indexes names. A plain remainder can be
    // negative: -1 % 4 is -1, which becomes 3 here, while 5 becomes 1.
    const int filter = ((port_settings.crt_filter % 4) + 4) % 4;
    menu_title_case(menu_translate(names[filter]), L->value, sizeof L->value);
}

// Draws one list row, shown as selected, over the game's rectangle, on a canvas begun with 1 where
// the INPUT page uses 1.25. The value and chevron offsets repeat those of menu_draw_list_row, so a
// change there is needed here too.
void menu_draw_crt_preview(void) {
    double x, y, w, h;
    menu_game_rect(&x, &y, &w, &h);
    UiCanvas canvas;
    UiCanvas* c = &canvas;
    ui_canvas_begin(c, &menu_draw_state.list, x, y, w, h, 1, menu_japanese());
    MenuCrtLayout L;
    menu_crt_preview_layout(c, &L);
    ui_panel(c, L.x, 720, L.width, 52, 0);
    const double row_x = L.x + 8, row_w = L.width - 16;
    ui_row_box(c, row_x, 728, row_w, 36, 1);
    ui_gem(c, row_x - 1, 747, 18);
    char label[MENU_LABEL_SIZE];
    menu_title_case(menu_translate("CRT Filters"), label, sizeof label);
    ui_text(c, 19, UI_STYLE_REGULAR, label, row_x + 19, 746, MENU_ROW_WHITE, 255, UI_ALIGN_LEFT,
            UI_SHADOW_WARM, 0);
    const double r = row_x + row_w - 1;
    ui_text(c, 19, UI_STYLE_REGULAR, L.value, (r - L.value_width + r - 12) / 2, 746, MENU_ROW_WHITE, 255,
            UI_ALIGN_CENTRE, UI_SHADOW_WARM, 0);
    ui_chevron(c, r - L.value_width + 3.5, 746, 12, 2, 1, MENU_ROW_WHITE, 255);
    ui_chevron(c, r - 15.5, 746, 12, 2, 0, MENU_ROW_WHITE, 255);
}
