// The speed text of the training's blind test: the prompt to reveal the speed while the test
// runs, the speed once revealed, and the note that the screen may give the speed away when no
// variable refresh rate was found; and the text runs of the game picture's design space.
#include <math.h>
#include <stdio.h>
#include <string.h>

#include "base/cfg.h"
#include "hud/hud.h"
#include "hud/hud_game.h"
#include "menus/menu_state.h"
#include "ui/ui_letters.h"
#include "ui/ui_list.h"

namespace {

// Turns the state of the blind test into up to two short texts and draws them centred over the
// game picture. hud_speed_text_panel asks hud_speed_texts for the strings, folds them into a
// redraw key and, only when the panel is due, passes them to hud_text_runs_640, which measures all
// font runs before drawing the first. Positions and sizes are given on a 640 x 480 grid that
// hud_scale_640 maps to pixels. Each game hook is tested for null before its call.
enum { SHORTCUT_ACTION = 13, STATE_CHOSEN_BY = 0x2D };

// The key or pad button of a player's shortcut binding named as the prompt mode asks.
void shortcut_name(char* out, int size) {
    // A null state leaves the player at index 0, so the prompt can still name a binding before the
    // game's memory is there.
    const uint8_t* state = hud_game_hooks.memory && hud_game_hooks.memory() && hud_game_hooks.game_state
                               ? hud_game_hooks.game_state()
                               : nullptr;
    // In training the chosen side's bit is the dummy's: the player is the other side.
    const int player = state && !(state[STATE_CHOSEN_BY] & 1) ? 1 : 0;
    const int32_t key = port_settings.keys[player][SHORTCUT_ACTION];
    const int32_t pad = port_settings.pads[player][SHORTCUT_ACTION];
    const int pad_prompts = menu_state.pad_prompts;
    // The prompt mode wins unless only the other device is bound: with pad prompts, pad 0 and key
    // 65 the key is named. With neither bound the mode decides.
    const int use_pad = pad_prompts ? !(pad == 0 && key != 0) : (key == 0 && pad != 0);
    if (use_pad && hud_game_hooks.pad_button_caption)
        hud_game_hooks.pad_button_caption(pad, out, size);
    else
        snprintf(out, size_t(size), "%s", input_key_name(use_pad ? 0 : key));
}

} // namespace

// Returns 0 with both texts emptied when no blind test runs. Otherwise it returns 1, and second
// stays empty unless the hook reported no_vrr. The sizes include the closing zero.
int hud_speed_texts(char* first, int first_size, char* second, int second_size) {
    if (first_size > 0) first[0] = 0;
    if (second_size > 0) second[0] = 0;
    int32_t rate = 0, no_vrr = 0;
    const int state = hud_game_hooks.blind_test ? hud_game_hooks.blind_test(&rate, &no_vrr) : 0;
    if (state != 1 && state != 2) return 0;
    const int japanese = port_settings.japanese != 0;
    if (state == 1) {
        char name[24];
        shortcut_name(name, sizeof name);
        snprintf(first, size_t(first_size),
                 japanese ? "ブラインドテストモード。%sで表示" : "BlindTest Mode. Press %s to reveal.", name);
    } else {
        int64_t r = rate;
        const int percent = port_settings.logic_speed_percent != 0;
        // The rate is in thousandths, and 60 FPS is 100%: 60000 gives 300001 / 3 = 100000, printed
        // "100%". The added 1 rounds to the nearest thousandth, and 64 bits keep the product from
        // overflowing.
        if (percent) r = (r * 5 + 1) / 3;
        const long long whole = r / 1000, part = r % 1000;
        if (part == 0)
            snprintf(first, size_t(first_size), percent ? "%lld%%" : "%lld FPS", whole);
        else
            snprintf(first, size_t(first_size), percent ? "%lld.%03lld%%" : "%lld.%03lld FPS", whole,
                     part < 0 ? -part : part);
    }
    if (no_vrr)
        snprintf(second, size_t(second_size), "%s",
                 japanese ? "G-SYNC/FreeSyncが検出されていません。画面で速度が分かることがあります"
                          : "No G-SYNC/FreeSync detected: the screen may give the speed away.");
    return 1;
}

HudScale640 hud_scale_640(int32_t width, int32_t height) {
    return {width / 640.0, height / 480.0, 0};
}

// x is the middle of the whole text and y the middle of its line, both in design units.
void hud_text_runs_640(UiDrawList* list, const HudScale640* scale, int japanese, double size, double x,
                       double y, const char* text, uint32_t rgb) {
    wchar_t wide[160];
    const int n = hud_text_wide(text, wide, 159);
    if (n <= 0) return;
    // Letter sizes follow the height alone, so a picture stretched in width moves the text without
    // widening its letters.
    const int latin_size = int(lround(size * scale->y));
    const int other_size = japanese ? int(lround(size * 0.9 * scale->y)) : latin_size;
    const UiFont latin = ui_font(0, latin_size, 1), other = ui_font(japanese ? 3 : 0, other_size, 1);
    // The runs: stretches of one font.
    struct Run {
        int start, count;
        UiFont font;
        double width;
    } runs[160];
    // A run takes at least one character and at most 159 are asked for, so runs cannot overflow.
    // "ブラインドテストモード。F1で表示" makes three.
    int run_count = 0;
    double total = 0;
    for (int i = 0; i < n;) {
        const bool is_latin = wide[i] < 0x250;
        int j = i;
        while (j < n && (wide[j] < 0x250) == is_latin)
            j++;
        const UiFont font = is_latin ? latin : other;
        const double w = ui_text_advance(font, wide + i, j - i);
        runs[run_count++] = {i, j - i, font, w};
        total += w;
        i = j;
    }
    const double left = x * scale->x + scale->offset - total / 2;
    const double top = y * scale->y - ui_font_line_height(other) / 2.0;
    const double shadow_px = size * scale->y / 14 > 1 ? size * scale->y / 14 : 1;
    // All shadows go down before any letter, so the shadow of one run cannot darken its neighbour.
    for (int pass = 0; pass < 2; pass++) {
        const double d = pass == 0 ? shadow_px : 0;
        const uint32_t colour = pass == 0 ? ui_rgba(0, 170) : ui_rgba(rgb, 255);
        double at = left;
        for (int k = 0; k < run_count; k++) {
            const Run& r = runs[k];
            // Lowers the run by the difference in ascent, so both fonts stand on one baseline.
            const double down = ui_font_ascent(other) - ui_font_ascent(r.font);
            ui_draw_text_wide(list, r.font, wide + r.start, r.count, at + d, top + down + d, colour, 0, 0);
            at += r.width;
        }
    }
}

void hud_speed_text_panel(int height) {
    char first[96], second[192];
    const int any = hud_speed_texts(first, sizeof first, second, sizeof second);
    // The matchmaking notice takes the place of the second text.
    const int hidden = hud_waiting_for_match() && !hud_match_offer_open();
    // Language and hidden are in the key because they change the fonts and the second text even
    // when both strings stay the same.
    uint32_t key = uint32_t(port_settings.japanese != 0) + 2u * uint32_t(hidden);
    for (const char* p = first; *p; p++)
        key = key * 31u + uint8_t(*p);
    for (const char* p = second; *p; p++)
        key = key * 31u + uint8_t(*p);
    if (!hud_panel_needs_redraw(HUD_SLOT_SPEED, any, int32_t(key), height)) return;
    int32_t px = 0, py = 0, w = 0, h = 0;
    if (hud_game_hooks.picture_rect) hud_game_hooks.picture_rect(&px, &py, &w, &h);
    UiDrawList* list = &hud_panels[HUD_SLOT_SPEED].list;
    // Without a picture size the list is still at least 1 x 1.
    ui_list_begin(list, w > 0 ? w : 1, h > 0 ? h : 1);
    const HudScale640 scale = hud_scale_640(w, h);
    const int japanese = port_settings.japanese != 0;
    hud_text_runs_640(list, &scale, japanese, 12, 320, 8.5, first, 0xFF3434);
    if (!hidden && second[0]) hud_text_runs_640(list, &scale, japanese, 8, 320, 473.5, second, 0xEBEBF0);
    if (hud_game_hooks.set_placed_layer) hud_game_hooks.set_placed_layer(HUD_SLOT_SPEED, list, 1, 3, 0, 0);
}
