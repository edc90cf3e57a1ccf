// The list pages: layout, drawing, rows, values, key hints, footers, the highlight's glide,
// title-casing and the tab strip.
#include "menus/menu_list.h"

#include <math.h>
#include <stdio.h>
#include <string.h>

#include "menus/menu_draw.h"
#include "menus/menu_pages.h"
#include "menus/menu_replays.h"
#include "menus/menu_state.h"
#include "menus/menu_translate.h"
#include "base/cfg.h"
#include "game/training/training.h"
#include "menus/menu_shell.h"
#include "ui/ui_list.h"
#include "ui/ui_prompts.h"
#include "ui/ui_shapes.h"

namespace {

const double PI = 3.14159265;

// Translated and title-cased.
const char* shown(const char* english, char* buffer, int size) {
    // Translation comes first because the casing must work on the text that is displayed. The
    // result is the caller's own buffer and lives as long as that does.
    menu_title_case(menu_translate(english), buffer, size);
    return buffer;
}

// A rating of zero holds hollow stars alone, so both characters are looked for.
int has_stars(const char* value) {
    return strstr(value, "★") || strstr(value, "☆");
}

// The highlight's key of the current list page: its page and sub-state.
int list_key(void) {
    const MenuState& m = menu_state;
    int sub = 0;
    switch (m.page) {
    case MENU_PAGE_ANALOG_DEADZONES:
        sub = m.deadzone_player;
        break;
    case MENU_PAGE_STATE_SLOTS:
        sub = m.save_mode;
        break;
    case MENU_PAGE_COUNTER_SKILL:
        sub = m.counter_side;
        break;
    case MENU_PAGE_REVERSALS:
        sub = m.reversal_tab;
        break;
    case MENU_PAGE_CHOOSE_A_MOVE:
        sub = m.move_category;
        break;
    default:
        break;
    }
    // A change of page or tab gives a new key, which makes menu_highlight_y jump instead of glide.
    // Keys stay distinct while sub is below 64: page 3 with sub 2 gives 194.
    return m.page * 64 + sub;
}

uint32_t row_colour(const MenuItem* item, int selected) {
    return selected ? MENU_ROW_WHITE : item->locked ? MENU_ROW_DISABLED : MENU_ROW_TEXT;
}

// The logic speed's second hint on TRAINING OPTIONS.
int second_hint(const MenuItem* item, KeyHint* out) {
    // These are the same conditions under which menu_row_key_hint offers "Edit", so the second
    // hint appears beside a first one and not alone.
    if (menu_state.page != MENU_PAGE_TRAINING_OPTIONS || item->kind != MENU_ITEM_LOGIC_SPEED ||
        menu_state.logic_edit)
        return 0;
    *out = KeyHint{PAD_X, menu_prompt_key(5), "FPS / %", 0, 0};
    return 1;
}

// A key hint's label width at size on the canvas.
double hint_label_width(const UiCanvas* c, const KeyHint* hint, double size) {
    char label[MENU_TITLE_SIZE];
    return ui_text_width(c, size, UI_STYLE_REGULAR, shown(hint->label, label, sizeof label), 0);
}

} // namespace

int menu_japanese(void) {
    return port_settings.japanese ? 1 : 0;
}

// ---- Title-casing.

static int small_word(const char* word, int n) {
    // The word is a slice of a longer string with no terminator at n, so the lengths are compared
    // first and then n letters, ignoring ASCII case. The one-letter "a" is absent because
    // menu_title_case passes over single characters before asking.
    static const char* const words[] = {"an", "and", "at", "by",  "for", "in",
                                        "of", "on",  "or", "the", "to",  "vs"};
    for (const char* w : words) {
        if ((int)strlen(w) != n) continue;
        int same = 1;
        for (int i = 0; i < n && same; i++) {
            char c = word[i];
            if (c >= 'A' && c <= 'Z') c = (char)(c - 'A' + 'a');
            same = c == w[i];
        }
        if (same) return 1;
    }
    return 0;
}

// Copies the text and then changes letters in place, so the length stays the same. "sound and
// music" becomes "Sound and Music". It raises first letters and lowers small words, but leaves the
// rest of each word alone, so abbreviations survive. Japanese text is copied unchanged.
void menu_title_case(const char* text, char* out, int size) {
    if (!out || size <= 0) return;
    menu_copy_text(out, size - 1, text);
    if (port_settings.japanese) return;
    int first = 1;
    for (int i = 0; out[i];) {
        while (out[i] == ' ' || out[i] == '(' || out[i] == '/')
            i++;
        if (!out[i]) break;
        const int start = i;
        while (out[i] && out[i] != ' ' && out[i] != '(' && out[i] != '/')
            i++;
        const int n = i - start;
        char* w = out + start;
        // Single characters and words that begin with a non-ASCII byte are left alone and don't
        // count as the first word. After a leading "a", the next word is therefore still
        // capitalised, even a small one.
        if (n == 1 || ((unsigned char)w[0] & 0x80)) continue;
        if (first) {
            if (w[0] >= 'a' && w[0] <= 'z') w[0] = (char)(w[0] - 'a' + 'A');
            first = 0;
        } else if (small_word(w, n)) {
            // A small word is lowered just when its second letter is lower case: "The" becomes
            // "the", while "VS" or "ON" in full capitals is kept.
            if (w[0] >= 'A' && w[0] <= 'Z' && w[1] >= 'a' && w[1] <= 'z') w[0] = (char)(w[0] - 'A' + 'a');
        } else if (w[0] >= 'a' && w[0] <= 'z') {
            w[0] = (char)(w[0] - 'a' + 'A');
        }
    }
}

// ---- Rows.

int menu_row_kind(const MenuItem* item) {
    // Sorts a row by what stands at its right end: 0 for nothing, 1 for a chevron, 2 for a value
    // between arrows, 3 for the right-aligned value of a state slot. The kinds listed here give 1
    // before the value is looked at, so a value on such a row is not drawn.
    if (!item) return 0;
    switch (item->kind) {
    case MENU_ITEM_DUMMY_SETTINGS:
    case MENU_ITEM_PLAYER_SETTINGS:
    case MENU_ITEM_TRAINING_OPTIONS:
    case MENU_ITEM_OPTIONS:
    case MENU_ITEM_INPUT:
    case MENU_ITEM_DISPLAY:
    case MENU_ITEM_COMMAND_LIST:
    case MENU_ITEM_SAVE_STATES:
    case MENU_ITEM_SAVE:
    case MENU_ITEM_LOAD:
    case MENU_ITEM_SOUND:
    case MENU_ITEM_GAME_OPTIONS:
    case MENU_ITEM_REPLAY_OVERLAYS:
    case MENU_ITEM_REVERSALS:
    case MENU_ITEM_ANALOG_DEADZONES:
        return 1;
    default:
        break;
    }
    if (!item->value[0]) return 0;
    return menu_state.page == MENU_PAGE_STATE_SLOTS ? 3 : 2;
}

// The first matching case wins, and out is filled in just when 1 is returned. The answer doesn't
// depend on the selection: menu_list_layout asks for each row to reserve room, and
// menu_draw_list_row then draws the selected row's hint.
int menu_row_key_hint(const MenuItem* item, KeyHint* out) {
    const MenuState& m = menu_state;
    if (!item) return 0;
    const int side_page = m.page == MENU_PAGE_DUMMY_SETTINGS || m.page == MENU_PAGE_PLAYER_SETTINGS;
    const int side = m.page == MENU_PAGE_PLAYER_SETTINGS ? 1 : 0;
    const char* r = menu_prompt_key(5);
    if (side_page && item->kind == MENU_ITEM_TRAINING_ROW && menu_row_is_life(item)) {
        const int8_t* skills = menu_training_side_skills(side);
        // The label names the change, not the present state. The search uses the translated word
        // because the value holds text in the display language.
        const int unlock = strstr(item->value, menu_translate("Locked")) != nullptr || skills[7];
        *out = KeyHint{PAD_X, r, unlock ? "Unlock" : "Lock", 0, 0};
        return 1;
    }
    if (m.page == MENU_PAGE_DUMMY_SETTINGS && item->kind == MENU_ITEM_TRAINING_ROW &&
        menu_dummy_state_is_cpu(item)) {
        *out = KeyHint{PAD_X, r, "Difficulty", 0, 0};
        return 1;
    }
    // Of the skill rows, those whose index has its low four bits clear, such as 0, 16 or 32, carry
    // this hint, and just while they are not locked.
    if (side_page && item->kind == MENU_ITEM_SKILL && (item->index & 15) == 0 && !item->locked) {
        *out = KeyHint{PAD_X, r, "Delay / Count", 0, 0};
        return 1;
    }
    if (side_page && item->kind == MENU_ITEM_TRAINING_ROW && menu_row_is_guard(item) &&
        menu_training_side_skills(side)[0]) {
        *out = KeyHint{PAD_LB, menu_prompt_keys(12, 7), "Count", PAD_RB, 0};
        return 1;
    }
    if (m.page == MENU_PAGE_OPTIONS && item->kind == MENU_ITEM_ARCADE_RANKING) {
        *out = KeyHint{PAD_X, r, "Data Clear", 0, 0};
        return 1;
    }
    if (m.page == MENU_PAGE_TRAINING_OPTIONS && item->kind == MENU_ITEM_LOGIC_SPEED && !m.logic_edit) {
        *out = KeyHint{PAD_A, menu_prompt_key(8), "Edit", 0, 0};
        return 1;
    }
    if (m.page == MENU_PAGE_DISPLAY && item->kind == MENU_ITEM_CRT_FILTERS && menu_in_game_context()) {
        *out = KeyHint{PAD_X, r, "Preview", 0, 0};
        return 1;
    }
    if (m.page == MENU_PAGE_DISPLAY && item->kind == MENU_ITEM_WALLPAPER && port_settings.wallpaper[0]) {
        *out = KeyHint{PAD_X, r, port_settings.wallpaper_shadow ? "Remove shadow" : "Add shadow", 0, 0};
        return 1;
    }
    return 0;
}

// Fills the footer for the current page and selection and returns the count, which is at most
// three, on TRAINING OPTIONS while the speed is being edited. Both the list layout and the INPUT
// page call it. A new hint must still fit in MENU_FOOTER_KEYS.
int menu_page_footer_keys(KeyHint out[MENU_FOOTER_KEYS]) {
    const MenuState& m = menu_state;
    int n = 0;
    // Null when nothing valid is selected, so each use below tests it first.
    const MenuItem* item = m.selection >= 0 && m.selection < m.item_count ? &m.items[m.selection] : nullptr;
    switch (m.page) {
    case MENU_PAGE_SETTINGS:
        if (menu_in_game_context())
            out[n++] = KeyHint{input_prompt_pad_button(4), menu_prompt_key(4), "Window off", 0, 0};
        if (m.ctx_training_fight || m.ctx_replay) out[n++] = KeyHint{PAD_X, menu_prompt_key(5), "Help", 0, 0};
        break;
    case MENU_PAGE_INPUT:
        // During a capture the ordinary hints disappear, and just the chat key's capture offers a
        // cancel key.
        if (!m.capturing) {
            if (item && (item->kind == MENU_ITEM_BINDING || item->kind == MENU_ITEM_ONLINE_CHAT))
                out[n++] = KeyHint{PAD_X, menu_prompt_key(5), "Unbind", 0, 0};
            out[n++] = KeyHint{PAD_Y, menu_prompt_key(6), "Restore defaults", 0, 0};
        } else if (item && item->kind == MENU_ITEM_ONLINE_CHAT) {
            out[n++] = KeyHint{PAD_B, "Esc", "Cancel", 0, 0};
        }
        break;
    case MENU_PAGE_TRAINING_OPTIONS:
        if (m.logic_edit) {
            out[n++] = KeyHint{PAD_UP | PAD_DOWN, menu_prompt_keys(0, 1), "Change", 0, 0};
            out[n++] = KeyHint{PAD_LEFT | PAD_RIGHT, menu_prompt_keys(2, 3), "Move", 0, 0};
            out[n++] = KeyHint{PAD_B, menu_prompt_key(9), "Exit Field", 0, 0};
        } else if (item && item->kind == MENU_ITEM_LOGIC_SPEED &&
                   cfg_read_int(&port_settings.clock_rate_mhz) != 60000) {
            out[n++] = KeyHint{PAD_Y, menu_prompt_key(6), "BlindTest", 0, 0};
        }
        break;
    case MENU_PAGE_GAME_OPTIONS:
        out[n++] = KeyHint{PAD_Y, menu_prompt_key(6), "Default settings", 0, 0};
        break;
    case MENU_PAGE_REVERSALS:
        out[n++] = KeyHint{PAD_X, menu_prompt_key(5), "On / Off", 0, 0};
        break;
    case MENU_PAGE_CHOOSE_A_MOVE: {
        if (m.move_category == 2 && training_action_takes_move(menu_reversal_groove()))
            out[n++] = KeyHint{PAD_X, menu_prompt_key(5), "Roll cancel", 0, 0};
        break;
    }
    default:
        break;
    }
    return n;
}

// ---- The highlight and the pulse.

double menu_highlight_y(int key, double target) {
    // Returns where the highlight stands at this moment and starts a new 90 ms glide when the
    // target has moved. A new key places it on the target at once. The state is shared through
    // menu_draw_state, so the page being drawn should call this once per frame.
    MenuDrawState& d = menu_draw_state;
    if (key != d.highlight_key) {
        d.highlight_key = key;
        d.highlight_from = d.highlight_to = target;
        // With from and to equal, the next call gives the target whatever progress the zero moment
        // yields.
        d.highlight_moment = 0;
        return target;
    }
    const double p = ui_ease_out(menu_progress(d.highlight_moment, 90));
    const double y = d.highlight_from + (d.highlight_to - d.highlight_from) * p;
    if (target == d.highlight_to) return y;
    // The new glide starts from the position just worked out from the old one. If the highlight is
    // at 230 on its way from 200 to 244 and the selection moves again, it goes on from 230 without
    // a jump.
    d.highlight_from = y;
    d.highlight_to = target;
    d.highlight_moment = menu_now_ms();
    menu_draw_state.animating = 1;
    return y;
}

// A cosine with a period of 1200 ms, scaled to run between 30% and 100% of full alpha: 255 at t =
// 0, 166 at 300 and about 77 at 600. It marks the menu as animating because the value changes with
// time alone.
int menu_pulse_alpha(void) {
    const double t = (double)(menu_now_ms() % 1200);
    menu_draw_state.animating = 1;
    return (int)floor(((cos(2 * PI * t / 1200) * 0.5 + 0.5) * 0.7 + 0.3) * 255 + 0.5);
}

// ---- Layout.

static void page_defaults(int page, double* width, double* value) {
    // Both numbers are lower bounds. menu_list_layout widens them when the labels, values, hints,
    // footer or title need more.
    switch (page) {
    case MENU_PAGE_DISPLAY:
        *width = 560, *value = 210;
        break;
    case MENU_PAGE_OPTIONS:
        *width = 540, *value = 170;
        break;
    case MENU_PAGE_DUMMY_SETTINGS:
    case MENU_PAGE_PLAYER_SETTINGS:
        *width = 600, *value = 190;
        break;
    case MENU_PAGE_SAVE_STATES:
        *width = 440, *value = 170;
        break;
    case MENU_PAGE_STATE_SLOTS:
        *width = 480, *value = 170;
        break;
    case MENU_PAGE_SOUND:
    case MENU_PAGE_ANALOG_DEADZONES:
        *width = 480, *value = 130;
        break;
    case MENU_PAGE_GAME_OPTIONS:
        *width = 580, *value = 200;
        break;
    case MENU_PAGE_DELAY_SETTINGS:
    case MENU_PAGE_COUNTER_SKILL:
        *width = 440, *value = 130;
        break;
    default:
        *width = 520, *value = 170;
        break;
    }
}

// Measures all rows on a canvas zoomed by 1.25, sizes and centres the panel in design units, then
// begins the canvas again with the zoom that fits. Drawing must use the canvas left in L. The row,
// hint and footer spacings added up here are repeated by the drawing functions, so they have to
// change together.
void menu_list_layout(MenuListLayout* L, double x, double y, double w, double h) {
    MenuState& m = menu_state;
    menu_draw_state.layouts++;
    // Fields set just on some pages, such as top_extra, rely on starting at zero.
    memset(L, 0, sizeof *L);
    UiCanvas& c = L->canvas;
    ui_canvas_begin(&c, &menu_draw_state.list, x, y, w, h, 1.25, menu_japanese());
    double width = 0, value_width = 170;
    page_defaults(m.page, &width, &value_width);
    // Help is wrapped at this width because the final one isn't known yet. The panel can end up
    // wider but not narrower, so the height is reserved for the tighter case.
    const double default_width = width;
    L->value_width = value_width;
    shown(menu_page_title(), L->title, sizeof L->title);

    // Value widths are measured in pixels in the canvas lettering of size 19, keeping case.
    const MenuPixelText saved = menu_pixel_text;
    // menu_pixel_text is shared state that the pixel measuring below goes by, so the saved copy
    // has to be put back once the rows are measured.
    menu_pixel_text.font = ui_canvas_font(&c, 19, UI_STYLE_REGULAR);
    menu_pixel_text.no_capitals = 1;
    const double arrows = menu_text_width("<    >");
    double widest_label = 0, rows = 0, hint_width = 0, help = 0;
    int any_value = 0;
    for (int i = 0; i < m.item_count; i++) {
        const MenuItem* item = &m.items[i];
        char text[MENU_VALUE_SIZE];
        menu_title_case(item->label, text, sizeof text);
        const double lw = ui_text_width(&c, 19, UI_STYLE_REGULAR, text, 0);
        if (lw > widest_label) widest_label = lw;
        const int kind = menu_row_kind(item);
        if (kind == 2) {
            any_value = 1;
            // The width of the text arrows is taken off and the rest turned from pixels into
            // design units. Then 50 units are added for the drawn chevrons and their margins. At
            // scale 1.25, 240 pixels with arrows of 40 give 160 + 50 = 210.
            const double candidate = (menu_item_value_width(item) - arrows) / c.scale + 14 + 24 + 12;
            if (candidate > L->value_width) L->value_width = candidate;
        } else if (kind == 3) {
            any_value = 1;
            menu_title_case(item->value, text, sizeof text);
            const double candidate = ui_text_width(&c, 19, UI_STYLE_REGULAR, text, 0) + 36;
            if (candidate > L->value_width) L->value_width = candidate;
        }
        KeyHint hint, second;
        // Hints are measured for each row although just the selected row shows one, so this column
        // keeps its width as the selection moves.
        if (menu_row_key_hint(item, &hint)) {
            double candidate = hint_label_width(&c, &hint, 16) + menu_key_hint_width(&c, &hint, 26) + 6 + 8;
            if (second_hint(item, &second))
                candidate +=
                    hint_label_width(&c, &second, 16) + menu_key_hint_width(&c, &second, 26) + 6 + 8 + 20;
            if (candidate > hint_width) hint_width = candidate;
        }
        // A row takes 44 units, or 54 with a gap before it, the same steps that
        // menu_draw_list_page takes.
        rows += item->gap_before ? 54 : 44;
        if (item->kind == MENU_ITEM_BUTTON_PROMPTS && help < 44) help = 44;
        if (m.page != MENU_PAGE_SETTINGS && item->help) {
            // The tallest help text on the page sets the height for all rows, with a minimum of
            // 44, so the panel doesn't change height because a longer text comes up. SETTINGS
            // reserves nothing here.
            double wrapped =
                menu_draw_wrapped_text(&c, 16, menu_translate(item->help), 0, 0, default_width - 60, 0, 0) +
                22;
            if (wrapped < 44) wrapped = 44;
            if (wrapped > help) help = wrapped;
        }
    }
    // On these two pages the hints come and go with the rows' values, as "Lock" turns into
    // "Unlock". Each hint they can show is measured, so that changing a value doesn't widen the
    // panel.
    if (m.page == MENU_PAGE_DUMMY_SETTINGS || m.page == MENU_PAGE_PLAYER_SETTINGS) {
        const KeyHint hints[5] = {{PAD_X, menu_prompt_key(5), "Unlock", 0, 0},
                                  {PAD_X, menu_prompt_key(5), "Lock", 0, 0},
                                  {PAD_X, menu_prompt_key(5), "Difficulty", 0, 0},
                                  {PAD_X, menu_prompt_key(5), "Delay / Count", 0, 0},
                                  {PAD_LB, menu_prompt_keys(12, 7), "Count", PAD_RB, 0}};
        for (const KeyHint& hint : hints) {
            const double candidate =
                hint_label_width(&c, &hint, 16) + menu_key_hint_width(&c, &hint, 26) + 6 + 8;
            if (candidate > hint_width) hint_width = candidate;
        }
    }
    menu_pixel_text = saved;
    if (hint_width > 0 && hint_width < 150) hint_width = 150;
    L->hint_width = hint_width;
    L->help_height = help;

    L->footer_count = menu_page_footer_keys(L->footer);
    double footer = 0;
    for (int i = 0; i < L->footer_count; i++)
        footer += menu_key_hint_width(&c, &L->footer[i], 28) + 8 + hint_label_width(&c, &L->footer[i], 18) +
                  (i > 0 ? 26 : 0);

    // Adds up the label with its margins, the hint column and the value column, or 30 for a
    // chevron. A label of 180, hints of 150 and values of 190 need 180 + 77 + 170 + 190 = 617,
    // which is more than the 600 of DUMMY SETTINGS. The footer and the title can each raise this
    // further.
    double needed = widest_label + 53 + 24 + (hint_width > 0 ? hint_width + 20 : 0) +
                    (any_value || hint_width > 0 ? L->value_width : 30);
    if (footer + 64 > needed) needed = footer + 64;
    const double title =
        ui_text_width(&c, 32, c.japanese ? UI_STYLE_REGULAR : UI_STYLE_ITALIC, L->title, 0.05) + 140;
    if (title > needed) needed = title;
    needed = ceil(needed);
    if (needed > width) width = needed;
    L->width = width;

    // The title takes 62 units. Six plain rows, 44 of help and a footer give 264 + 62 + 49 + 57 =
    // 432, so the panel starts at 324.
    double height = rows + 62;
    if (help > 0) height += help + 5;
    if (L->footer_count > 0)
        height += help > 0 ? 57 : 61;
    else
        height += help > 0 ? 5 : 12;
    if (m.page == MENU_PAGE_ANALOG_DEADZONES) L->top_extra = 44;
    height += L->top_extra;
    L->height = height;
    L->panel_x = 720 - width / 2;
    L->panel_y = floor((1080 - height) / 2);
    L->first_row_y = L->panel_y + 62 + L->top_extra;
    L->rows_end = L->first_row_y + rows;
    // Panels up to 832 units high keep the zoom of 1.25; taller ones are reduced so that they fill
    // 1040, and a height of 1300 gives 0.8. The positions above remain valid because they are in
    // design units.
    const double zoom = 1040 / height < 1.25 ? 1040 / height : 1.25;
    ui_canvas_begin(&c, &menu_draw_state.list, x, y, w, h, zoom, menu_japanese());
}

// ---- Values.

static double draw_text(const UiCanvas* c, const char* text, double x, double y, uint32_t colour,
                        uint32_t alpha, int align, int shadow) {
    return ui_text(c, 19, UI_STYLE_REGULAR, text, x, y, colour, alpha, align, shadow, 0);
}

// Draws a value centred on x and returns its width in design units. The special forms are tried in
// order and the first that fits returns, so stars come before a locked value and ordinary text is
// the last resort.
double menu_draw_row_value(const UiCanvas* c, const MenuItem* item, double x, double y, uint32_t colour,
                           uint32_t alpha, int shadow) {
    const MenuState& m = menu_state;
    const char* value = item->value;
    if (has_stars(value)) {
        int filled = 0, empty = 0;
        for (const char* p = value; *p; p++) {
            // Each star is three bytes in UTF-8, so the walk goes byte by byte and compares three.
            // The bytes inside a star can't match the start of another.
            if (!strncmp(p, "★", 3)) filled++;
            if (!strncmp(p, "☆", 3)) empty++;
        }
        const int n = filled + empty;
        // Five stars take 85 + 12 = 97 units, with centres from x - 40 to x + 40 in steps of 20.
        // The filled ones are drawn first, whatever their order in the text.
        const double width = 17.0 * n + 3.0 * (n - 1);
        for (int i = 0; i < n; i++)
            ui_star(c, x - width / 2 + 8.5 + 20 * i, y, 17, i < filled);
        return width;
    }
    const int side_page = m.page == MENU_PAGE_DUMMY_SETTINGS || m.page == MENU_PAGE_PLAYER_SETTINGS;
    // The lock icon and its gap take 20 units, which are counted in the width so that icon and
    // text are centred as a pair.
    if (side_page && item->value2[0]) {
        const double text = ui_text_width(c, 19, UI_STYLE_REGULAR, item->value2, 0);
        const double left = x - (text + 20) / 2;
        ui_lock_icon(c, left + 6.5, y - 1, 13, colour);
        draw_text(c, item->value2, left + 20, y, colour, alpha, UI_ALIGN_LEFT, shadow);
        return text + 20;
    }
    if (item->kind == MENU_ITEM_LOGIC_SPEED && m.logic_edit) {
        const int percent = port_settings.logic_speed_percent;
        const int v = m.logic_edit_value < 0 ? 0 : m.logic_edit_value;
        char text[32];
        // The value is in thousandths and padded to a fixed number of digits, so that a digit's
        // number leads to its character: 59940 gives "59.940 FPS" and 99500 gives "099.500%".
        snprintf(text, sizeof text, percent ? "%03d.%03d%%" : "%02d.%03d FPS", v / 1000, v % 1000);
        const double width = ui_text_width(c, 19, UI_STYLE_REGULAR, text, 0);
        const double left = x - width / 2;
        draw_text(c, text, left, y, colour, alpha, UI_ALIGN_LEFT, shadow);
        const int whole = percent ? 3 : 2;
        const int digit = m.logic_edit_digit;
        // In "59.940 FPS" digit 2 lies beyond the two whole digits and becomes character 3, the 9
        // after the point.
        const int at = digit < whole ? digit : digit + 1; // the point is skipped
        if (at >= 0 && at < (int)strlen(text)) {
            char before[32];
            snprintf(before, sizeof before, "%.*s", at, text);
            const char one[2] = {text[at], 0};
            // Characters differ in width, so the underline is placed by measuring the text before
            // the digit.
            const double cx = left + (at ? ui_text_width(c, 19, UI_STYLE_REGULAR, before, 0) : 0);
            const double cw = ui_text_width(c, 19, UI_STYLE_REGULAR, one, 0);
            ui_fill_rect(c->list, c->origin_x + c->scale * (cx - 1), c->origin_y + c->scale * (y + 11),
                         c->origin_x + c->scale * (cx + cw + 1), c->origin_y + c->scale * (y + 13),
                         ui_rgba(MENU_ACCENT, alpha));
        }
        return width;
    }
    if (item->kind == MENU_ITEM_MONITOR) {
        int number = 0, mw = 0, mh = 0;
        // "2 (1920 x 1080)" is split into "2" and a quieter "1920 × 1080". A value that doesn't
        // give all three numbers falls through to the ordinary text below.
        if (sscanf(value, "%d (%d x %d)", &number, &mw, &mh) == 3) {
            char a[16], b[48];
            snprintf(a, sizeof a, "%d", number);
            snprintf(b, sizeof b, "%d × %d", mw, mh);
            const double wa = ui_text_width(c, 19, UI_STYLE_REGULAR, a, 0);
            const double wb = ui_text_width(c, 19, UI_STYLE_REGULAR, b, 0);
            const double left = x - (wa + 14 + wb) / 2;
            draw_text(c, a, left, y, colour, alpha, UI_ALIGN_LEFT, shadow);
            const int white = colour == MENU_ROW_WHITE;
            draw_text(c, b, left + wa + 14, y, white ? colour : MENU_SECONDARY, white ? 184 : alpha,
                      UI_ALIGN_LEFT, shadow);
            return wa + 14 + wb;
        }
    }
    // A wallpaper's value is drawn with its own spelling, without title-casing or the
    // multiplication sign.
    if (item->kind == MENU_ITEM_WALLPAPER)
        return draw_text(c, value, x, y, colour, alpha, UI_ALIGN_CENTRE, shadow);
    char out[MENU_VALUE_SIZE * 2];
    menu_row_value_text(value, out, sizeof out);
    return draw_text(c, out, x, y, colour, alpha, UI_ALIGN_CENTRE, shadow);
}

void menu_row_value_text(const char* value, char* out, int size) {
    char text[MENU_VALUE_SIZE * 2];
    // Title-casing first is harmless to the search below, because menu_title_case leaves the
    // single letter x in lower case.
    menu_title_case(value, text, sizeof text);
    // " x " before a digit is the multiplication sign.
    int o = 0;
    // The replacement is four bytes long, so stopping at size - 5 leaves room for it and the
    // terminator.
    for (int i = 0; text[i] && o < size - 5; i++) {
        if (text[i] == ' ' && text[i + 1] == 'x' && text[i + 2] == ' ' && text[i + 3] >= '0' &&
            text[i + 3] <= '9') {
            memcpy(out + o, " × ", 4);
            o += 4;
            // Together with the loop's own step this passes the three characters " x ", and the
            // digit after them is copied next.
            i += 2;
            continue;
        }
        out[o++] = text[i];
    }
    out[o] = 0;
}

// Shortens a name from the end, one character at a time, until it fits in room with an ellipsis. A
// name that fits is copied as it is. If not even one character fits, the ellipsis stands alone,
// whether or not it fits.
void menu_fit_row_text(const UiCanvas* c, const char* name, double room, char* out, int size) {
    const int n = (int)strlen(name);
    if (ui_text_width(c, 19, UI_STYLE_REGULAR, name, 0) <= room) {
        menu_copy_text(out, size - 1, name);
        return;
    }
    for (int keep = n; keep > 0; keep--) {
        // A cut just before a UTF-8 continuation byte would split a character, so such lengths are
        // skipped.
        if (((unsigned char)name[keep] & 0xC0) == 0x80) continue;
        snprintf(out, (size_t)size, "%.*s…", keep, name);
        if (ui_text_width(c, 19, UI_STYLE_REGULAR, out, 0) <= room) return;
    }
    snprintf(out, (size_t)size, "…");
}

// ---- Rows, footer, page.

static void draw_hints_at(const UiCanvas* c, const KeyHint* first, const KeyHint* second, double centre,
                          double y, double first_width, double second_width) {
    // One or two hints are centred as a group. The 20 units between them are the same that
    // menu_list_layout adds when it measures a pair.
    const double total = first_width + (second ? 20 + second_width : 0);
    double x = centre - total / 2;
    menu_draw_key_and_label(c, first, x, y, 26, 16, 6, MENU_ROW_WHITE, UI_SHADOW_WARM);
    if (second)
        menu_draw_key_and_label(c, second, x + first_width + 20, y, 26, 16, 6, MENU_ROW_WHITE,
                                UI_SHADOW_WARM);
}

// Draws the contents of row i with its top at y, and nothing for an index outside the list. The
// row box and highlight are painted beforehand by menu_draw_list_page, so the text ends up above
// them.
void menu_draw_list_row(MenuListLayout* L, int i, double y) {
    const MenuState& m = menu_state;
    if (i < 0 || i >= m.item_count) return;
    const MenuItem* item = &m.items[i];
    const UiCanvas* c = &L->canvas;
    const double line = y + 18, x0 = L->panel_x + 16, xr = L->panel_x + L->width - 17;
    const int selected = i == m.selection;
    const uint32_t colour = row_colour(item, selected);
    char text[MENU_VALUE_SIZE];
    menu_title_case(item->label, text, sizeof text);
    ui_text(c, 19, UI_STYLE_REGULAR, text, x0 + 19, line, colour, 255, UI_ALIGN_LEFT,
            selected ? UI_SHADOW_WARM : UI_SHADOW_DARK, 0);
    const int stars = has_stars(item->value);
    // After a change the new value fades and slides in over 120 ms. Stars are left out because
    // they are drawn without an alpha.
    const double mix = selected && m.slide_row == i && !stars ? menu_progress(m.slide_time, 120) : 1;
    // Half a sine wave over 180 ms: the arrow on the side of the change moves out by up to 3 units
    // and comes back.
    const double bounce = m.slide_row == i ? sin(menu_progress(m.slide_time, 180) * PI) * 3 : 0;
    const int kind = menu_row_kind(item);
    if (kind == 1) ui_chevron(c, xr - 17.5, line, 12, 2, 0, selected ? MENU_ROW_WHITE : MENU_SECONDARY, 255);
    if (kind == 2) {
        const double left = xr - L->value_width;
        // The slide starts 14 units off in the direction of the change and ends at 0. It is
        // rounded in pixels and then turned back into units, so the text moves by whole pixels.
        const double shift_px = floor(m.slide_direction * (1 - ui_ease_out(mix)) * 14 * c->scale + 0.5);
        const double centre = (left + xr - 12) / 2 + shift_px / c->scale;
        const uint32_t alpha = (uint32_t)floor(mix * 255 + 0.5);
        if (item->kind == MENU_ITEM_WALLPAPER) {
            char fitted[MENU_VALUE_SIZE];
            // The 50 units are the chevron room that menu_list_layout adds to a measured value.
            menu_fit_row_text(c, item->value, L->value_width - 50, fitted, sizeof fitted);
            ui_text(c, 19, UI_STYLE_REGULAR, fitted, centre, line, colour, alpha, UI_ALIGN_CENTRE,
                    selected ? UI_SHADOW_WARM : UI_SHADOW_DARK, 0);
        } else {
            menu_draw_row_value(c, item, centre, line, colour, alpha,
                                selected ? UI_SHADOW_WARM : UI_SHADOW_DARK);
        }
        // A value that can't be changed keeps its place and merely loses the arrows.
        if (menu_item_changeable(item)) {
            const uint32_t arrow = selected ? MENU_ROW_WHITE : MENU_ACCENT;
            ui_chevron(c, left + 3.5 - (m.slide_direction == -1 ? bounce : 0), line, 12, 2, 1, arrow, 255);
            ui_chevron(c, xr - 15.5 + (m.slide_direction == 1 ? bounce : 0), line, 12, 2, 0, arrow, 255);
        }
    }
    if (kind == 3) {
        menu_title_case(item->value, text, sizeof text);
        ui_text(c, 19, UI_STYLE_REGULAR, text, xr - 18, line, selected ? MENU_ROW_WHITE : MENU_SECONDARY,
                selected ? 184 : 255, UI_ALIGN_RIGHT, selected ? UI_SHADOW_WARM : UI_SHADOW_DARK, 0);
    }
    if (item->kind == MENU_ITEM_STOP_SEARCHING) {
        const char* finding = menu_translate("Finding an Opponent");
        // The drawn text is right-aligned, so its returned width is needed to place the dot 14
        // units to its left.
        const double width =
            ui_text(c, 16, UI_STYLE_REGULAR, finding, xr - 16, line + 2,
                    selected ? MENU_ROW_WHITE : MENU_HIGHLIGHT, 255, UI_ALIGN_RIGHT, UI_SHADOW_DARK, 0);
        const double ink = ui_text_ink_middle(c, 16, UI_STYLE_REGULAR, finding, line + 2);
        ui_glow_dot(c, xr - 16 - width - 14, ink, menu_pulse_alpha());
    }
    KeyHint hint, second;
    if (selected && !m.capturing && menu_row_key_hint(item, &hint)) {
        // The hint column ends 20 units left of the value column, or of the 30 units kept for a
        // chevron. The hint is centred in the column's full width, which was sized for the widest
        // hint on the page.
        const double right = xr - (kind == 2 ? L->value_width : 30) - 20;
        const int two = second_hint(item, &second);
        const double first_width = menu_key_and_label_width(c, &hint, 26, 16, 6);
        const double second_width = two ? menu_key_and_label_width(c, &second, 26, 16, 6) : 0;
        draw_hints_at(c, &hint, two ? &second : nullptr, right - L->hint_width / 2, line, first_width,
                      second_width);
    }
}

// Measures all hints first, since the centred row's starting x depends on their sum, then draws
// them 26 units apart. y is the separator line and the keys are centred 27 units below it. The
// INPUT page calls this with a partly filled layout.
void menu_draw_footer(MenuListLayout* L, double y) {
    const UiCanvas* c = &L->canvas;
    ui_separator(c, L->panel_x + 16, L->panel_x + L->width - 16, y);
    double total = 0;
    double widths[MENU_FOOTER_KEYS];
    for (int i = 0; i < L->footer_count; i++) {
        widths[i] = menu_key_and_label_width(c, &L->footer[i], 28, 18, 8);
        total += widths[i] + (i > 0 ? 26 : 0);
    }
    double x = L->panel_x + L->width / 2 - total / 2;
    for (int i = 0; i < L->footer_count; i++) {
        menu_draw_key_and_label(c, &L->footer[i], x, y + 27, 28, 18, 8, MENU_ROW_TEXT, UI_SHADOW_NONE);
        x += widths[i] + 26;
    }
}

// Two lines of text below the panel, over a dark elliptical gradient. The gradient reaches 60
// units past the longer line on each side, so it follows the language shown.
static void draw_options_note(const MenuListLayout* L) {
    const UiCanvas* c = &L->canvas;
    const char* one = menu_japanese()
                          ? "ポーズボタンでいつでもオプションを開けます（対戦／オンラインでは1秒長押し）。"
                          : "You may press the Pause button to access options at any time (hold for 1 "
                            "sec in Versus/Online).";
    const char* two = menu_japanese() ? "モードによっては使えないオプションがあります。"
                                      : "Some options are unavailable depending on mode.";
    const double t = L->panel_y + L->height + 18;
    const double w1 = ui_text_width(c, 18, UI_STYLE_REGULAR, one, 0),
                 w2 = ui_text_width(c, 16, UI_STYLE_REGULAR, two, 0);
    const double d = ((w1 > w2 ? w1 : w2) + 120) / 2;
    ui_radial_gradient(c->list, c->origin_x + c->scale * (720 - d), c->origin_y + c->scale * t,
                       c->origin_x + c->scale * (720 + d), c->origin_y + c->scale * (t + 73.6),
                       c->origin_x + c->scale * 720, c->origin_y + c->scale * (t + 36.8), c->scale * d,
                       c->scale * 36.8, 1, ui_rgba(0, 115));
    ui_text(c, 18, UI_STYLE_REGULAR, one, 720, t + 24.8, 0xF4ECDD, 255, UI_ALIGN_CENTRE, UI_SHADOW_NONE, 0);
    ui_text(c, 16, UI_STYLE_REGULAR, two, 720, t + 51.6, MENU_SECONDARY, 255, UI_ALIGN_CENTRE, UI_SHADOW_NONE,
            0);
}

// Lays the page out, then paints the panel, title, tabs, row boxes, highlight, row contents, help
// and footer in that order. The later steps use the canvas and positions in L, so the layout must
// run first.
void menu_draw_list_page(double x, double y, double w, double h) {
    MenuState& m = menu_state;
    MenuListLayout L;
    menu_list_layout(&L, x, y, w, h);
    const UiCanvas* c = &L.canvas;
    ui_panel(c, L.panel_x, L.panel_y, L.width, L.height, menu_draw_state.card_panel);
    ui_page_title(c, L.panel_x, L.panel_y, L.width, L.title, 1);
    if (m.page == MENU_PAGE_ANALOG_DEADZONES) menu_draw_deadzone_tabs(&L, L.panel_y + 62);
    // Holds each row's top for the passes below; item_count must not exceed MENU_ITEM_LIMIT.
    double row_y[MENU_ITEM_LIMIT];
    double ry = L.first_row_y;
    for (int i = 0; i < m.item_count; i++) {
        if (m.items[i].gap_before) ry += 10;
        row_y[i] = ry;
        // All boxes are painted before the highlight, which may lie between two rows while it
        // glides. Drawing the row contents in a second loop keeps the text above both.
        ui_row_box(c, L.panel_x + 16, ry, L.width - 32, 36, 0);
        ry += 44;
    }
    if (m.selection >= 0 && m.selection < m.item_count) {
        const double hy = menu_highlight_y(list_key(), row_y[m.selection]);
        ui_row_box(c, L.panel_x + 16, hy, L.width - 32, 36, 1);
        ui_gem(c, L.panel_x + 15, hy + 19, 18);
    }
    for (int i = 0; i < m.item_count; i++)
        menu_draw_list_row(&L, i, row_y[i]);
    double end = L.rows_end;
    if (L.help_height > 0) {
        ui_separator(c, L.panel_x + 16, L.panel_x + L.width - 16, L.rows_end + 4);
        const MenuItem* item =
            m.selection >= 0 && m.selection < m.item_count ? &m.items[m.selection] : nullptr;
        if (!m.capturing && item && item->kind == MENU_ITEM_BUTTON_PROMPTS) {
            static const int32_t buttons[6] = {PAD_A, PAD_B, PAD_X, PAD_Y, PAD_BACK, PAD_START};
            const double size = floor(28 * c->scale + 0.5);
            const double middle = L.rows_end + 5 + L.help_height / 2;
            // A shared switch for icon drawing, put back after the six pictures so that other
            // icons keep their setting.
            const int saved = menu_icon_shadow;
            menu_icon_shadow = 1;
            for (int i = 0; i < 6; i++) {
                // Six pictures of 28 units at steps of 36 span 208, so starting 104 left of the
                // middle centres them.
                const double left = c->origin_x + c->scale * (720 - 104 + 36 * i);
                ui_icon_draw(ui_pad_button_picture(buttons[i]), left,
                             c->origin_y + c->scale * middle - size / 2, size, size, 0);
            }
            menu_icon_shadow = saved;
        } else if (!m.capturing && item && item->help && item->help[0]) {
            const char* help = menu_translate(item->help);
            // The first call just measures the wrapped text, so that the second can centre it in
            // the reserved height, which is often larger.
            const double block = menu_draw_wrapped_text(c, 16, help, 0, 0, L.width - 60, 0, 0);
            menu_draw_wrapped_text(c, 16, help, L.panel_x + L.width / 2,
                                   L.rows_end + 5 + (L.help_height - block) / 2, L.width - 60, MENU_SECONDARY,
                                   1);
        }
        end = L.rows_end + L.help_height + 5;
    }
    // With the 57 or 61 units that the layout adds for a footer, either offset leaves the
    // separator 53 units above the panel's bottom edge.
    if (L.footer_count > 0) menu_draw_footer(&L, end + (L.help_height > 0 ? 4 : 8));
    if (m.ctx_options_screen && m.page == MENU_PAGE_OPTIONS) draw_options_note(&L);
}

// ---- Tabs.

double menu_draw_tabs(const UiCanvas* c, double x, double width, double y, const char* const labels[],
                      int count, int selected) {
    // The local arrays hold eight tabs, so further labels are dropped. If selected matches no tab,
    // none is highlighted. The returned width covers the key caps at both ends, not just the tabs.
    if (count > 8) count = 8;
    if (count < 0) count = 0;
    char texts[8][MENU_TITLE_SIZE];
    double widths[8];
    double tabs = 0;
    for (int i = 0; i < count; i++) {
        shown(labels[i], texts[i], MENU_TITLE_SIZE);
        // The 32 units are 16 on each side of the text; the underline of the selected tab spans
        // the whole width.
        widths[i] = ui_text_width(c, 19, UI_STYLE_REGULAR, texts[i], 0.06) + 32;
        tabs += widths[i] + (i > 0 ? 4 : 0);
    }
    const char* q = menu_prompt_key(12);
    const char* e = menu_prompt_key(7);
    const double cap_q = menu_canvas_key_width(c, PAD_LB, q, 28),
                 cap_e = menu_canvas_key_width(c, PAD_RB, e, 28);
    const double total = cap_q + 10 + tabs + 10 + cap_e;
    double pen = x + width / 2 - total / 2;
    const double line = y + 20;
    menu_draw_canvas_key(c, PAD_LB, q, pen, line, 28);
    pen += cap_q + 10;
    for (int i = 0; i < count; i++) {
        const int on = i == selected;
        ui_text(c, 19, UI_STYLE_REGULAR, texts[i], pen + 16, line, on ? MENU_ROW_WHITE : MENU_SECONDARY, 255,
                UI_ALIGN_LEFT, UI_SHADOW_DARK, 0.06);
        if (on)
            ui_fill_rect(c->list, c->origin_x + c->scale * pen, c->origin_y + c->scale * (y + 38),
                         c->origin_x + c->scale * (pen + widths[i]), c->origin_y + c->scale * (y + 40),
                         ui_rgba(MENU_HIGHLIGHT, 255));
        pen += widths[i] + 4;
    }
    // The loop has already added 4 after the last tab, so 6 more makes the 10 units counted in
    // total.
    pen += 10 - 4;
    menu_draw_canvas_key(c, PAD_RB, e, pen, line, 28);
    return total;
}
