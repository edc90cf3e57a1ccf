// Notices over the game picture: "Freeze Frame", the matchmaking notice, the takeover's
// countdown and the reset key hint; the design-space helpers they and the online panels draw
// with; the two matchmaking queries.
#include <math.h>
#include <stdio.h>
#include <string.h>

#include "lobby_pages/lobby_ui.h"
#include "base/cfg.h"
#include "hud/hud.h"
#include "hud/hud_game.h"
#include "menus/menu_state.h"
#include "online/online_menu.h"
#include "ui/ui_letters.h"
#include "ui/ui_list.h"
#include "ui/ui_shapes.h"

// Answers two questions about matchmaking and draws small notices over the game. A panel works out
// whether it is shown and a key for its content, leaves if no redraw is due, and otherwise
// rebuilds its list and hands it to a layer hook. The matchmaking notice keeps its own list and
// remembers the language and size it was drawn for, instead of using a slot in hud_panels. Its
// helpers take design-space positions and turn them into pixels through a HudScale640. hud_font is
// shared state, so the panels that set it put the former font back.
int hud_waiting_for_match(void) {
    return training_match_state.waiting && lobby_ui_snapshot.seeking;
}

int hud_match_offer_open(void) {
    return training_match_state.card_over_game;
}

// ---- The design space.

void hud_quad_640(UiDrawList* list, const HudScale640* scale, const double xs[4], const double ys[4],
                  uint32_t colour) {
    double x[4], y[4];
    for (int i = 0; i < 4; i++) {
        x[i] = xs[i] * scale->x + scale->offset;
        y[i] = ys[i] * scale->y;
    }
    // The split runs from corner 0 to corner 2, so corners must be given in order around a convex
    // shape.
    ui_fill_triangle(list, x[0], y[0], x[1], y[1], x[2], y[2], colour);
    ui_fill_triangle(list, x[0], y[0], x[2], y[2], x[3], y[3], colour);
}

namespace {

UiFont font_640(const HudScale640* scale, int face, double size) {
    return ui_font(face, int(lround(size * scale->y)), 1);
}

} // namespace

double hud_text_width_640(const HudScale640* scale, int face, double size, const char* text) {
    wchar_t wide[64];
    const int n = hud_text_wide(text, wide, 63);
    return scale->x > 0 ? ui_text_advance(font_640(scale, face, size), wide, n) / scale->x : 0;
}

double hud_text_640(UiDrawList* list, const HudScale640* scale, int face, double size, double x, double y,
                    const char* text, uint32_t bgr, int alignment, int shadow, double maximum_width) {
    wchar_t wide[64];
    const int n = hud_text_wide(text, wide, 63);
    if (n <= 0 || scale->x <= 0) return 0;
    const UiFont font = font_640(scale, face, size);
    double width = ui_text_advance(font, wide, n) / scale->x;
    double squeeze = 1;
    // Text wider than the limit is narrowed: 120 units against 90 give a squeeze of 0.75, and 90
    // is what the caller gets back.
    if (maximum_width > 0 && maximum_width < width) {
        squeeze = maximum_width / width;
        width = maximum_width;
    }
    // Drawing works from the centre, so x is converted: alignment 1 means x is the centre, 2 the
    // right end, other values the left end.
    const double centre = alignment == 1 ? x : alignment == 2 ? x - width / 2 : x + width / 2;
    const double cx = centre * scale->x + scale->offset, cy = y * scale->y;
    const double d = size * scale->y / 24 > 1 ? size * scale->y / 24 : 1;
    const uint32_t rgb = hud_swap_rb(bgr);
    if (squeeze != 1) {
        // Squeezed horizontally: the letters drawn through a transform about the centre.
        const double m[9] = {squeeze, 0, cx * (1 - squeeze), 0, 1, 0, 0, 0, 1};
        // The third term keeps cx in place: at 0.75 and cx 400, 400 maps to 300 + 100, and a point
        // 40 to the right lands 30 to the right. The transform must be cleared afterwards, or
        // later drawing would be squeezed too.
        ui_list_set_transform(list, m);
    }
    if (shadow) ui_draw_text_centred_wide(list, font, wide, n, cx + d, cy + d, 1, ui_rgba(0, 255), 0, 0);
    ui_draw_text_centred_wide(list, font, wide, n, cx, cy, 1, ui_rgba(rgb, 255), 0, 0);
    if (squeeze != 1) ui_list_set_transform(list, nullptr);
    return width;
}

// ---- The notices.

namespace {

enum {
    SLOT_FREEZE = 19,
    SLOT_TAKEOVER = 20,
    SLOT_RESET = 21,
    RESTART_ACTION = 12,
    STATE_PLAY_MODE = 0x46,
};

// The small notices' unit, font and shadow for a window height.
struct NoticeSizes {
    int a, s;
    UiFont font;
};
NoticeSizes notice_sizes(int height) {
    NoticeSizes n;
    // The fixed values meet the formulas at the threshold: height 416 gives a unit of 16 and a
    // font of 11.
    n.a = height > 415 ? height / 26 : 16;
    n.font = height > 415 ? hud_label_font(7 * n.a / 10) : hud_label_font(11);
    n.s = n.a > 23 ? n.a / 24 : 1;
    return n;
}

// The matchmaking notice's list and what it was drawn for (language + 1, 0 not shown).
UiDrawList g_finding;
int32_t g_finding_language, g_finding_width, g_finding_height;

// The restart action's bindings: player 1's, or player 2's when player 1 has neither.
void restart_bindings(int32_t* key, int32_t* pad) {
    // Both values come from the same player; a key of player 1 isn't combined with a pad button of
    // player 2.
    int player = 0;
    if (port_settings.keys[0][RESTART_ACTION] == 0 && port_settings.pads[0][RESTART_ACTION] == 0) player = 1;
    *key = port_settings.keys[player][RESTART_ACTION];
    *pad = port_settings.pads[player][RESTART_ACTION];
}

} // namespace

void hud_freeze_frame_panel(int height, int frozen) {
    if (height < 64) return;
    const int japanese = port_settings.japanese != 0;
    if (!hud_panel_needs_redraw(SLOT_FREEZE, frozen != 0, japanese, height)) return;
    const NoticeSizes n = notice_sizes(height);
    const char* text = japanese ? "フレーム停止" : "Freeze Frame";
    const int margin = height > 415 ? height / 52 : 8;
    const int width = hud_text_width(nullptr, n.font, text) + 2 * margin, list_height = 3 * n.a / 4;
    UiDrawList* list = &hud_panels[SLOT_FREEZE].list;
    ui_list_begin(list, width, list_height);
    const UiFont before = hud_font;
    hud_font = n.font;
    const UiRect box{margin, 0, width, list_height};
    hud_draw_text(list, &box, text, hud_swap_rb(0xFF3C32), 0, n.s);
    hud_font = before;
    if (hud_game_hooks.set_placed_layer) hud_game_hooks.set_placed_layer(SLOT_FREEZE, list, 1, 2, 985, 1);
}

void hud_finding_opponent_panel(void) {
    int32_t px = 0, py = 0, w = 0, h = 0;
    if (hud_game_hooks.picture_rect) hud_game_hooks.picture_rect(&px, &py, &w, &h);
    const uint8_t* state = hud_game_hooks.memory && hud_game_hooks.memory() && hud_game_hooks.game_state
                               ? hud_game_hooks.game_state()
                               : nullptr;
    const int shown = hud_waiting_for_match() && !hud_match_offer_open() && state && state[0] == 2 &&
                      state[STATE_PLAY_MODE] == 3 && hud_game_hooks.netset_state &&
                      hud_game_hooks.netset_state() == 0 && w > 0 && h > 0;
    if (!shown) {
        // The layer is taken down once: clearing the language below makes later hidden calls skip
        // this.
        if (g_finding_language && hud_game_hooks.set_over_layer) hud_game_hooks.set_over_layer(nullptr, 0);
        g_finding_language = 0;
        return;
    }
    const int japanese = port_settings.japanese != 0;
    if (g_finding_language == japanese + 1 && g_finding_width == w && g_finding_height == h &&
        !ui_list_is_stale(&g_finding))
        return;
    g_finding_language = japanese + 1, g_finding_width = w, g_finding_height = h;
    ui_list_begin(&g_finding, w, h);
    const HudScale640 scale = hud_scale_640(w, h);
    const int face = japanese ? 3 : 0;
    const double size = japanese ? 9 : 10;
    const char* text = japanese ? "対戦相手を探しています" : "FINDING AN OPPONENT";
    // Half the text width plus 7. For a width of 100, k is 57: the top edge runs from 263 to 377
    // and the bottom from 250 to 390, a plate with slanted ends centred on y 473.5.
    const double k = hud_text_width_640(&scale, face, size, text) / 2 + 7;
    const double xs[4] = {320 - k, 320 + k, 333 + k, 307 - k}, ys[4] = {467, 467, 480, 480};
    hud_quad_640(&g_finding, &scale, xs, ys, ui_rgba(0x0A1648, 225));
    hud_text_640(&g_finding, &scale, face, size, 320, 473.5, text, hud_swap_rb(0xEBEBF0), 1, 1, 0);
    if (hud_game_hooks.set_over_layer) hud_game_hooks.set_over_layer(&g_finding, 1);
}

void hud_takeover_panel(int height, int left, int total) {
    if (height < 64) return;
    const int japanese = port_settings.japanese != 0;
    const int shown = left >= 1 && total >= 1;
    // Packs language, total and left; the values stay distinct while total is under 1000.
    const int32_t key = int32_t(uint32_t(japanese) + 2000u * uint32_t(left) + 2u * uint32_t(total));
    if (!hud_panel_needs_redraw(SLOT_TAKEOVER, shown, key, height)) return;
    const NoticeSizes n = notice_sizes(height);
    // Rounds up to tenths of a second at 60 counts a second: 90 left gives q 959, shown as 1.5,
    // and 1 left gives 69, shown as 0.1, so a running countdown doesn't read 0.0.
    const int q = left * 10 + 59;
    char text[64];
    snprintf(text, sizeof text, "%s %d.%d", japanese ? "操作開始まで…" : "Taking over in...", q / 600,
             q / 60 - (q / 600) * 10);
    const double g = 0.9 * n.a, M = n.a / 12.0 > 1.5 ? n.a / 12.0 : 1.5;
    const int text_width = hud_text_width(nullptr, n.font, text);
    const double dial = 2 * g + 4 * M;
    const int width = int((text_width > dial ? text_width : dial) + 4 * n.s);
    const int list_height = int(3 * n.a / 4 + n.a / 4 + 2 * g + 4 * M);
    UiDrawList* list = &hud_panels[SLOT_TAKEOVER].list;
    ui_list_begin(list, width, list_height);
    const UiFont before = hud_font;
    hud_font = n.font;
    const UiRect box{0, 0, width, 3 * n.a / 4};
    hud_draw_text(list, &box, text, 0xFFFFFF, 1, n.s);
    hud_font = before;
    const double cx = width / 2.0, cy = 3 * n.a / 4 + n.a / 4 + 2 * M + g;
    // Painted back to front: the dark backing, the remaining sector, the hand and the rim.
    ui_ring(list, cx, cy, g / 2, g + M, 0, ui_rgba(0, 150));
    const double pi = 3.14159265358979323846;
    // The hand's angle, starting straight up at -pi / 2 and moving clockwise as y grows downwards.
    // With 90 of 180 left it is pi / 2, straight down, and 48 of the 96 slices remain.
    const double r = double(total - left) * 2 * pi / total - pi / 2;
    for (int i = 0; i < 96; i++) {
        const double s0 = -pi / 2 + i * 2 * pi / 96, s1 = s0 + 2 * pi / 96;
        if (s1 <= r) continue;
        // The slice under the hand is cut at it, so the sector shrinks smoothly rather than in 96
        // jumps.
        const double from = r > s0 ? r : s0, to = s1 < 3 * pi / 2 ? s1 : 3 * pi / 2;
        if (to - from < 1e-9) continue; // the hand on the sector's end: nothing left of it
        ui_fill_triangle(list, cx, cy, cx + g * cos(from), cy + g * sin(from), cx + g * cos(to),
                         cy + g * sin(to), ui_rgba(0xFFD200, 255));
    }
    ui_line(list, cx, cy, cx + g * cos(r), cy + g * sin(r), M, ui_rgba(0xFFFFFF, 255));
    ui_ring(list, cx, cy, g + M / 2, M, 0, ui_rgba(0xFFFFFF, 255));
    if (hud_game_hooks.set_placed_layer) hud_game_hooks.set_placed_layer(SLOT_TAKEOVER, list, 1, 1, 450, 1);
}

int32_t hud_reset_hint_key(void) {
    int32_t key = 0, pad = 0;
    restart_bindings(&key, &pad);
    const int32_t prompts = menu_state.pad_prompts ? 1 : 0;
    // Covers the bindings and the prompt setting, so that rebinding the action or changing device
    // redraws the hint.
    return int32_t(uint32_t(prompts) + 2000u * uint32_t(pad) + 2u * uint32_t(key));
}

int hud_reset_hint_draw(UiDrawList* list, int x, int y, int unit) {
    int32_t key = 0, pad = 0;
    restart_bindings(&key, &pad);
    if (key == 0 && pad == 0) return 0;
    if (!hud_game_hooks.reset_hint) return 0;
    // The prompt device of this hint, set for the call and put back after.
    const int32_t kept = menu_state.pad_prompts;
    // The device with a binding wins: pad prompts turn off when just a key is bound and on when
    // just a pad button is; with both bound the current setting stays.
    menu_state.pad_prompts = kept ? !(pad == 0 && key != 0) : (key == 0 && pad != 0);
    const int width = hud_game_hooks.reset_hint(list, pad, key ? input_key_name(key) : "", "Reset", x, y,
                                                unit, port_settings.japanese != 0);
    menu_state.pad_prompts = kept;
    return width;
}

void hud_reset_hint_panel(int height, int takeover_running) {
    if (height < 64) return;
    const int d = height >= 416 ? height / 26 : 16;
    // A first call with a null list measures the hint; its width decides whether the panel shows
    // and how wide the list is.
    const int w = takeover_running ? hud_reset_hint_draw(nullptr, 0, 0, d) : 0;
    const int frame_data = hud_training_panel_shown(0);
    // Frame data is in the key because it moves the panel, from 891 to 770 below. With 1 for it,
    // Japanese on and a hint key of 10, the key is 83.
    const int32_t key = int32_t(uint32_t(frame_data) + 8u * uint32_t(hud_reset_hint_key()) +
                                2u * uint32_t(port_settings.japanese != 0));
    if (!hud_panel_needs_redraw(SLOT_RESET, w > 0, key, height)) return;
    UiDrawList* list = &hud_panels[SLOT_RESET].list;
    // The hint is drawn at d / 2 and d / 8, so the list leaves half a unit free on each side of
    // it.
    ui_list_begin(list, d + w, d + d / 4);
    hud_reset_hint_draw(list, d / 2, d / 8, d);
    if (hud_game_hooks.set_placed_layer)
        hud_game_hooks.set_placed_layer(SLOT_RESET, list, 1, 1, frame_data ? 770 : 891, 1);
}

int hud_save_panels_picture(void) {
    return hud_game_hooks.save_raw_layer && hud_game_hooks.save_raw_layer(0, "training_panels.raw");
}

// Forgets what was drawn, so the next shown call rebuilds the notice; the layer hook isn't called.
void hud_notices_reset_for_tests(void) {
    g_finding_language = g_finding_width = g_finding_height = 0;
}
