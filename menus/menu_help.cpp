// The HELP page (the legend of the training overlays: the frame-data panel's colours and marks
// drawn with its own cells, and the training controls with their keys) and the confirmation
// card. Design units of the 1440 x 1080 canvas, drawn into the menu's list. Main thread.
#include <math.h>
#include <stdio.h>
#include <string.h>

#include <initializer_list>

#include "draw/renderer.h"
#include "menus/menu_draw.h"
#include "menus/menu_game.h"
#include "menus/menu_list.h"
#include "menus/menu_pages.h"
#include "menus/menu_state.h"
#include "menus/menu_text.h"
#include "menus/menu_translate.h"
#include "menus/menus_hooks.h"
#include "records_views.h"
#include "ui/ui_canvas.h"
#include "ui/ui_prompts.h"

namespace {

// One row of a cell section: the labels, the sample's columns and rows and its cells (colour
// code, mark bits, character), in reading order.
struct HelpRow {
    const char* label;
    // A second, smaller line under the label, or null when the row has one line.
    const char* second;
    int32_t columns, rows;
    // Three bytes a cell, so columns times rows may not exceed five.
    uint8_t cells[16];
};

// The count 11 is also passed by hand in menu_help_layout and menu_draw_help_page, so a new row
// means changing it there too.
const HelpRow COLORS[11] = {
    {"Neutral", nullptr, 1, 1, {1, 0, 0}},     {"Startup", nullptr, 1, 1, {2, 0, 0}},
    {"Active", nullptr, 1, 1, {3, 0, 0}},      {"Recovery", nullptr, 1, 1, {4, 0, 0}},
    {"Block Stun", nullptr, 1, 1, {5, 0, 0}},  {"Hit Stun, Knocked Down, Thrown", nullptr, 1, 1, {6, 0, 0}},
    {"Jump", nullptr, 1, 1, {7, 0, 0}},        {"Dash, Run", nullptr, 1, 1, {8, 0, 0}},
    {"Roll, Dodge", nullptr, 1, 1, {9, 0, 0}}, {"Parry, Just Defense", nullptr, 1, 1, {10, 0, 0}},
    {"Frozen", nullptr, 1, 1, {11, 0, 0}},
};
// The count 9 is likewise repeated in the layout and the drawing. Most samples show one mark bit
// on a coloured cell; Super Flash shows a colour alone over two rows, and Frame Numbers shows
// characters in two columns.
const HelpRow MARKS[9] = {
    {"Contact", nullptr, 1, 1, {3, 0x01, 0}},
    {"Counter-Hit", nullptr, 1, 1, {3, 0x02, 0}},
    {"Invincibility", "Strike invulnerable", 1, 1, {2, 0x04, 0}},
    {"RC Invincibility", nullptr, 1, 1, {2, 0x08, 0}},
    {"Grounded", "Landing frames", 1, 1, {4, 0x10, 0}},
    {"Cancel", "Includes Karas", 1, 1, {2, 0x20, 0}},
    {"Super Flash", nullptr, 1, 2, {12, 0, 0, 12, 0, 0}},
    {"Frame Skip affection", "Startup affected by Frame Skip", 1, 2, {2, 0x40, 0, 2, 0, 0}},
    {"Frame Numbers", nullptr, 2, 1, {3, 0, '1', 3, 0, '2'}},
};
// The position in this list is the action number handed to ui_action_prompt, so reordering the
// labels alone would put them beside the wrong keys.
const char* const CONTROLS[5] = {"Reset", "Start/Stop Recording", "Playback/Stop", "Freeze Frame",
                                 "Dummy Movement"};

// The page's own translations, searched in order.
const char* const HELP_PAIRS[32][2] = {
    {"COLORS", "カラー"},
    {"MARKS", "マーク"},
    {"CONTROLS", "操作"},
    {"Neutral", "ニュートラル"},
    {"Startup", "発生"},
    {"Active", "持続"},
    {"Recovery", "硬直"},
    {"Block Stun", "ガード硬直"},
    {"Hit Stun, Knocked Down, Thrown", "ヒット硬直、ダウン、投げられ"},
    {"Jump", "ジャンプ"},
    {"Dash, Run", "ダッシュ、ラン"},
    {"Roll, Dodge", "ローリング、避け"},
    {"Parry, Just Defense", "ブロッキング、ジャストディフェンス"},
    {"Frozen", "停止"},
    {"Contact", "接触"},
    {"Counter-Hit", "カウンターヒット"},
    {"Invincibility", "無敵"},
    {"Strike invulnerable", "打撃無敵"},
    {"RC Invincibility", "RC無敵"},
    {"Grounded", "着地"},
    {"Landing frames", "着地フレーム"},
    {"Cancel", "キャンセル"},
    {"Includes Karas", "空キャンセルを含む"},
    {"Super Flash", "暗転"},
    {"Frame Skip affection", "フレームスキップの影響"},
    {"Startup affected by Frame Skip", "フレームスキップで発生が変わる"},
    {"Frame Numbers", "フレーム数"},
    {"Reset", "リセット"},
    {"Start/Stop Recording", "記録の開始／停止"},
    {"Playback/Stop", "再生／停止"},
    {"Freeze Frame", "フレーム停止"},
    {"Dummy Movement", "ダミー移動"},
};

// A row's height in thousandths of 220/7 units.
int row_thousandths(const HelpRow& r) {
    // Tested before the second line, so Frame Skip affection, which has both two cell rows and a
    // second line, gets 2000 and not 1750.
    if (r.rows >= 2) return 2000;
    return r.second ? 1750 : 1250;
}
double units(int thousandths) {
    // 1250 becomes about 39.29 units, 1750 becomes 55 and 2000 about 62.86.
    return thousandths * (220.0 / 7.0) / 1000.0;
}
double section_height(const HelpRow* rows, int count) {
    int sum = 0;
    for (int i = 0; i < count; i++)
        sum += row_thousandths(rows[i]);
    return units(sum);
}

HudFrameIcons g_help_icons;

// Draws rows downward from top, advancing by the same heights section_height adds up, so the
// panel's size and its content agree. Samples are placed in whole pixels, while texts are given in
// design units.
void draw_cell_section(const UiCanvas* c, const HelpRow* rows, int count, double sx, double top) {
    const int cell = (int)lround(22 * c->scale);
    int g = 0, gh = 0;
    // The width of a single cell sample sets the column that all rows of the section share.
    menus_hooks.hud_frame_strip_sample_size(cell, 1, 1, &g, &gh);
    double y = top;
    for (int i = 0; i < count; i++) {
        const HelpRow& r = rows[i];
        const double R = units(row_thousandths(r));
        // The row's centre line, raised by half of 55/7 units. A one-line row of 39.29 units has
        // it about 15.7 below its top.
        const double line = y + (R - 55.0 / 7.0) / 2;
        int w = 0, h = 0;
        menus_hooks.hud_frame_strip_sample_size(cell, r.columns, r.rows, &w, &h);
        // Samples end at a common right edge, so the two-column Frame Numbers sample grows to the
        // left and the labels stay aligned.
        const double right = c->origin_x + c->scale * sx + g;
        menus_hooks.hud_frame_strip_sample(c->list, (int)lround(right - w),
                                           (int)lround(c->origin_y + c->scale * line - h / 2.0), cell,
                                           r.cells, r.columns, r.rows);
        // The cell width g is in pixels and is divided by the scale to return to design units.
        const double tx = sx + g / c->scale + 16;
        if (r.second) {
            ui_text(c, 20, UI_STYLE_REGULAR, menu_help_translate(r.label), tx, line - 66.0 / 7.0,
                    MENU_ROW_TEXT, 255, UI_ALIGN_LEFT, UI_SHADOW_DARK, 0);
            ui_text(c, 15, UI_STYLE_REGULAR, menu_help_translate(r.second), tx, line + 88.0 / 7.0,
                    MENU_SECONDARY, 255, UI_ALIGN_LEFT, UI_SHADOW_DARK, 0);
        } else {
            ui_text(c, 20, UI_STYLE_REGULAR, menu_help_translate(r.label), tx, line, MENU_ROW_TEXT, 255,
                    UI_ALIGN_LEFT, UI_SHADOW_DARK, 0);
        }
        y += R;
    }
}

} // namespace

// Looks the text up by exact match, so a changed label needs its pair changed too. Text without a
// pair comes back as the same pointer, and null stays null.
const char* menu_help_translate(const char* english) {
    if (!english || !menu_japanese()) return english;
    for (const auto& pair : HELP_PAIRS)
        if (!strcmp(pair[0], english)) return pair[1];
    return english;
}

void menu_help_layout(MenuHelpLayout* L) {
    const int controls = !menu_state.ctx_replay;
    L->sections = controls ? 3 : 2;
    L->width = controls ? 1140 : 805.25;
    L->x = 720 - L->width / 2;
    const double colors = section_height(COLORS, 11), marks = section_height(MARKS, 9);
    double content = colors > marks ? colors : marks;
    // Five control rows of 46 units need 230.
    if (controls && content < 230) content = 230;
    // The 151 units are 117 above the rows, where drawing starts them, and 34 below. With the
    // marks as the taller section the height is about 598.9 and y is 240.
    L->height = content + 151;
    L->y = floor((1080 - L->height) / 2);
    L->section_x[0] = L->x + 56;
    L->section_x[1] = L->x + 450.5;
    // Set during a replay as well, though only the first two sections are drawn then.
    L->section_x[2] = L->x + 785.25;
}

void menu_draw_help_page(double x, double y, double w, double h) {
    UiCanvas canvas;
    UiCanvas* c = &canvas;
    ui_canvas_begin(c, &menu_draw_state.list, x, y, w, h, 1, menu_japanese());
    MenuHelpLayout L;
    menu_help_layout(&L);
    ui_panel(c, L.x, L.y, L.width, L.height, 0);
    ui_page_title(c, L.x, L.y, L.width, menu_translate("HELP"), 1);
    static const char* const titles[3] = {"COLORS", "MARKS", "CONTROLS"};
    for (int s = 0; s < L.sections; s++)
        ui_text(c, 15, UI_STYLE_BOLD, menu_help_translate(titles[s]), L.section_x[s], L.y + 91.5, MENU_ACCENT,
                255, UI_ALIGN_LEFT, UI_SHADOW_DARK, 0.16);
    const int cell = (int)lround(22 * c->scale);
    // The icons are prepared for the current cell size before either section draws its samples,
    // since the scale follows the window.
    menus_hooks.hud_frame_icons_prepare(&g_help_icons, cell, cell, c->scale);
    draw_cell_section(c, COLORS, 11, L.section_x[0], L.y + 117);
    draw_cell_section(c, MARKS, 9, L.section_x[1], L.y + 117);
    if (L.sections < 3) return;
    const uint8_t* game = menu_game_state();
    // Without game memory chosen_by counts as 0, which makes player 1 below.
    const int chosen = game ? reinterpret_cast<const GameStateView*>(game)->chosen_by : 0;
    const int player = (chosen & 1) == 0; // the side given: bit 0 of chosen_by clear
    const int size = (int)lround(28 * c->scale);
    for (int k = 0; k < 5; k++) {
        // The first line lies at 117 plus half a 46-unit row.
        const double line = L.y + 140 + 46 * k;
        // The prompt takes pixels, so the design position is converted by hand and raised by half
        // the prompt's size to centre it on the line.
        ui_action_prompt(player, k, (int)lround(c->origin_x + c->scale * L.section_x[2]),
                         (int)lround(c->origin_y + c->scale * line - size / 2.0), size, 1);
        ui_text(c, 20, UI_STYLE_REGULAR, menu_help_translate(CONTROLS[k]), L.section_x[2] + 100, line,
                MENU_ROW_TEXT, 255, UI_ALIGN_LEFT, UI_SHADOW_DARK, 0);
    }
}

// ---- The confirmation card.

void menu_confirmation_layout(MenuCardLayout* L) {
    // The page title supplies the question. Text after its first line break becomes the smaller
    // second line; it is cut out of the heading buffer, so both lines together are limited by that
    // buffer's size.
    const MenuState& m = menu_state;
    const char* question = menu_translate(menu_page_title());
    snprintf(L->heading, sizeof L->heading, "%s", question ? question : "");
    L->second[0] = 0;
    if (char* cut = strchr(L->heading, '\n')) {
        snprintf(L->second, sizeof L->second, "%s", cut + 1);
        *cut = 0;
    }
    // A page without items still gets one button, which the drawing labels OK.
    L->buttons = m.item_count > 0 ? m.item_count : 1;
    // Buttons are 150 wide with gaps of 34, so two span 334 units.
    L->span = 150.0 * L->buttons + 34.0 * (L->buttons - 1);
    UiCanvas measure;
    int32_t px, py, pw, ph;
    paint_game_picture_rect(&px, &py, &pw, &ph);
    // A canvas without a list, used just to measure text. It takes the game picture's size, or
    // 1440 x 1080 when that is empty, and the 1.25 zoom that the card gets below.
    ui_canvas_begin(&measure, nullptr, 0, 0, pw > 0 ? pw : 1440, ph > 0 ? ph : 1080, 1.25, menu_japanese());
    L->style = menu_japanese() ? UI_STYLE_REGULAR : UI_STYLE_ITALIC;
    const double heading = ui_text_width(&measure, 28, L->style, L->heading, 0.05);
    const double second = L->second[0] ? ui_text_width(&measure, 17, UI_STYLE_REGULAR, L->second, 0) : 0;
    double wc = 400;
    // The widest need wins, but never less than 400. Two buttons need 334 + 66 = 400, three need
    // 518 + 66 = 584.
    for (double candidate : {ceil(heading + 80), ceil(second + 60), ceil(L->span + 66)})
        if (candidate > wc) wc = candidate;
    L->width = wc;
    L->height = L->second[0] ? 184 : 152;
    L->y = floor((1080 - L->height) / 2);
    // The zoom would shrink only for a card taller than 832 units; heights of 152 and 184 both
    // give 1.25.
    L->zoom = 1040 / L->height < 1.25 ? 1040 / L->height : 1.25;
    // Both offsets leave 22 units under the 44-unit buttons: 152 - 86 - 44 and 184 - 118 - 44.
    L->buttons_top = L->y + (L->second[0] ? 118 : 86);
}

// Recomputes the layout at each drawing, so a changed title or item count shows at once. The order
// is panel, texts, plain boxes, highlight, then labels, which keeps the labels above the
// highlight.
void menu_draw_confirmation(double x, double y, double w, double h) {
    const MenuState& m = menu_state;
    MenuCardLayout L;
    menu_confirmation_layout(&L);
    UiCanvas canvas;
    UiCanvas* c = &canvas;
    ui_canvas_begin(c, &menu_draw_state.list, x, y, w, h, L.zoom, menu_japanese());
    ui_panel(c, 720 - L.width / 2, L.y, L.width, L.height, 1);
    ui_text(c, 28, L.style, L.heading, 720, L.y + 41, MENU_HIGHLIGHT, 255, UI_ALIGN_CENTRE, UI_SHADOW_SOFT,
            0.05);
    if (L.second[0])
        ui_text(c, 17, UI_STYLE_REGULAR, L.second, 720, L.y + 78, MENU_SECONDARY, 255, UI_ALIGN_CENTRE,
                UI_SHADOW_NONE, 0);
    // The step of 184 used below is a button plus its gap and must match the span. Two buttons
    // start at 553 and 737.
    const double left = 720 - L.span / 2, top = L.buttons_top;
    for (int i = 0; i < L.buttons; i++)
        ui_row_box(c, left + 184 * i, top, 150, 44, 0);
    // A selection outside the items falls back to the first button, so the highlight stays on the
    // card.
    const int chosen = m.item_count > 0 && m.selection >= 0 && m.selection < m.item_count ? m.selection : 0;
    // The glide helper is given an x here instead of a y, because the buttons stand side by side
    // and the highlight moves sideways.
    const double hx = menu_highlight_y(m.confirm_state + 4544, left + 184 * chosen);
    ui_row_box(c, hx, top, 150, 44, 1);
    ui_gem(c, hx - 1, top + 23, 18);
    char label[MENU_LABEL_SIZE];
    for (int i = 0; i < L.buttons; i++) {
        menu_title_case(m.item_count > 0 ? m.items[i].label : menu_translate("OK"), label, sizeof label);
        // The label's colour follows the selection itself, not the gliding box's position.
        const int selected = i == chosen;
        ui_text(c, 21, UI_STYLE_REGULAR, label, left + 184 * i + 75, top + 22,
                selected ? MENU_ROW_WHITE : MENU_ROW_TEXT, 255, UI_ALIGN_CENTRE,
                selected ? UI_SHADOW_WARM : UI_SHADOW_NONE, 0);
    }
}
