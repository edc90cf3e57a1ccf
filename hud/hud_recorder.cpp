// The dummy recorder panel ("tape"): while the training dummy records or plays back, an icon,
// the time in seconds and "Recording", "Recorded" or "Playing", under the attack data panel
// when that is shown.
#include <windows.h>

#include <math.h>
#include <stdio.h>
#include <string.h>

#include <vector>

#include "base/cfg.h"
#include "base/run_words.h"
#include "hud/hud.h"
#include "hud/hud_game.h"
#include "ui/ui_letters.h"
#include "ui/ui_list.h"
#include "ui/ui_picture.h"

namespace {

// Reads the training dummy's state from the game's memory and turns it into a small panel with an
// icon, a time and a label. hud_recorder_state yields a kind from 0 (nothing) to 3 together with a
// frame count; hud_recorder_panel makes a redraw key from them and lays out the list when it
// changes. The icons come from hud_recorder_icon, which keeps one picture for recording and one
// for playing between calls and remakes it when its size or pen changes.
enum {
    SLOT = 4,
    STATE_NOT_FIGHTING = 0x13E,
    TRAINING_ACTION = 2,
    TRAINING_PHASE = 24,
    TRAINING_POSITION = 28,
    TRAINING_RECORDED = 30,
    DISPLAY_WORDS = 640,
};

// Copies the bytes, since the address in game memory need not be aligned for a 16-bit read. The
// result is signed, so it can be negative.
int16_t read16(const uint8_t* p) {
    int16_t v;
    memcpy(&v, p, 2);
    return v;
}

double clamp01(double v) {
    return v < 0 ? 0 : v > 1 ? 1 : v;
}

// The two icons with the size and pen width they were made for.
struct RecorderIcon {
    UiPicture picture;
    int32_t size, pen;
};
RecorderIcon g_icons[2];

UiPicture record_icon(int size) {
    const int d = size + 1;
    const double half = d / 2.0, inner = size / 9.0 > 1.5 ? size / 9.0 : 1.5;
    std::vector<uint32_t> pixels(size_t(d) * size_t(d));
    for (int y = 0; y < d; y++)
        for (int x = 0; x < d; x++) {
            const double r = hypot(x + 0.5 - half, y + 0.5 - half);
            // c covers the whole disc and k the red part inside a black ring, each with an edge
            // one pixel soft. Size 36 gives an outer radius of 17.75, a ring of 4 and a red radius
            // of 13.75. As the ring is at least 1.5 wide, pixels with partial alpha are always
            // black.
            const double c = clamp01(half - 0.75 - r + 0.5), k = clamp01(half - 0.75 - inner - r + 0.5);
            const uint32_t a = uint32_t(lround(255 * c));
            pixels[size_t(y) * size_t(d) + size_t(x)] = a << 24 | uint32_t(lround(225 * k)) << 16 |
                                                        uint32_t(lround(30 * k)) << 8 |
                                                        uint32_t(lround(30 * k));
        }
    return ui_picture_add(d, d, pixels.data());
}

UiPicture play_icon(int size, int pen) {
    const int d = size + 1;
    HDC dc = CreateCompatibleDC(nullptr);
    if (!dc) return 0;
    void* bits = nullptr;
    HBITMAP dib = ui_dib_section(dc, d, d, &bits);
    UiPicture picture = 0;
    if (dib && bits) {
        HGDIOBJ old_bitmap = SelectObject(dc, dib);
        uint32_t* px = static_cast<uint32_t*>(bits);
        // GDI's drawing carries no usable alpha, so the background is filled with a marker colour
        // that neither pen nor brush uses. Afterwards marker pixels become transparent and all
        // others opaque.
        const uint32_t key = 0x010001; // RGB (1, 0, 1) as the DIB's blue-first word
        for (int i = 0; i < d * d; i++)
            px[i] = key;
        // Half the pen's width, rounded up, keeps the outline inside the bitmap: size 36 with pen
        // 2 gives corners (7, 1), (7, 35) and (32, 18).
        const int a = (pen + 1) / 2;
        POINT corners[3] = {{a + size / 6, a}, {a + size / 6, size - a}, {size - size / 12 - a, size / 2}};
        HPEN outline = CreatePen(PS_SOLID, pen, RGB(0, 0, 1));
        HBRUSH fill = CreateSolidBrush(RGB(0xF5, 0xF5, 0xF5));
        HGDIOBJ old_pen = SelectObject(dc, outline), old_brush = SelectObject(dc, fill);
        Polygon(dc, corners, 3);
        // GDI may batch its drawing, so it has to be flushed before the bitmap's memory is read
        // directly.
        GdiFlush();
        SelectObject(dc, old_pen);
        SelectObject(dc, old_brush);
        DeleteObject(outline);
        DeleteObject(fill);
        std::vector<uint32_t> pixels(size_t(d) * size_t(d));
        for (size_t i = 0; i < pixels.size(); i++)
            pixels[i] = (px[i] & 0xFFFFFF) == key ? 0 : 0xFF000000u | (px[i] & 0xFFFFFF);
        picture = ui_picture_add(d, d, pixels.data());
        SelectObject(dc, old_bitmap);
    }
    if (dib) DeleteObject(dib);
    DeleteDC(dc);
    return picture;
}

} // namespace

UiPicture hud_recorder_icon(int play, int size, int pen) {
    RecorderIcon& icon = g_icons[play ? 1 : 0];
    // Clamped before the comparison, so that an out-of-range size still matches the picture kept
    // for it. A picture that couldn't be made has no width and is tried again at the next call.
    if (size < 1) size = 1;
    if (size > 2048) size = 2048;
    int32_t w = 0, h = 0;
    ui_picture_size(icon.picture, &w, &h);
    if (w > 0 && icon.size == size && icon.pen == pen) return icon.picture;
    // The old picture is freed here, so a handle from an earlier call is good only until the same
    // icon is asked for in another size or pen.
    if (icon.picture) ui_picture_free(icon.picture);
    icon.picture = play ? play_icon(size, pen) : record_icon(size);
    icon.size = size;
    icon.pen = pen;
    return icon.picture;
}

int hud_recorder_state(int32_t* frames) {
    *frames = 0;
    const uint8_t* state = hud_game_hooks.memory && hud_game_hooks.memory() && hud_game_hooks.game_state
                               ? hud_game_hooks.game_state()
                               : nullptr;
    const uint8_t* training = state && hud_game_hooks.training ? hud_game_hooks.training() : nullptr;
    if (!training || !hud_game_hooks.training_mode_active || !hud_game_hooks.training_mode_active() ||
        !(port_rules & RULE_TAUNT_BUTTON) || state[STATE_NOT_FIGHTING] != 0)
        return 0;
    const int phase = training[TRAINING_PHASE];
    const int32_t recorded = read16(training + TRAINING_RECORDED);
    int kind = 0;
    // The kinds follow the order of LABELS in the panel: 1 while action 5 is in phase 0 or 1, 2 in
    // its other phases, and 3 for action 6.
    if (training[TRAINING_ACTION] == 5) kind = phase == 0 || phase == 1 ? 1 : 2;
    if (training[TRAINING_ACTION] == 6) kind = 3;
    if (!kind) return 0;
    // The recording's length: up to its end mark, 600 when none of the words has it.
    int32_t length = 600;
    const uint8_t* display = hud_game_hooks.training_display ? hud_game_hooks.training_display() : nullptr;
    // The end mark is the top bit of a 16-bit word, found in its second byte. The index of the
    // first marked word is the length in frames, so a mark in word 120 means 2.0 seconds.
    if (display)
        for (int i = 0; i < DISPLAY_WORDS; i++)
            if (display[2 * i + 1] & 0x80) {
                length = i;
                break;
            }
    int32_t t = 0;
    if (kind == 1) t = phase == 1 ? recorded : 0;
    if (kind == 2) t = length;
    if (kind == 3) t = (phase == 2 ? read16(training + TRAINING_POSITION) + 1 : length - recorded + 31) + 5;
    // The words may hold anything (a state sets them): never a negative time.
    *frames = t < 0 ? 0 : t;
    return kind;
}

void hud_recorder_panel(int height) {
    int32_t t = 0;
    const int state = hud_recorder_state(&t);
    // A height of 416 gives 16 by the division too, so the unit doesn't jump where the fixed
    // minimum ends.
    const int h = height > 415 ? height / 26 : 16, u = h / 3, v = (h / 2) / 2;
    // Under the attack data panel while that is shown. The place is part of the key, so that the
    // panel moves when the attack data panel comes or goes.
    int position = 194;
    if (hud_panels[2].shown) {
        int32_t px = 0, py = 0, pw = 0, ph = 0;
        if (hud_game_hooks.picture_rect) hud_game_hooks.picture_rect(&px, &py, &pw, &ph);
        if (ph > 0) position = 194 + int(int64_t(u + hud_attack_data_height) * 1000 / ph);
    }
    // The time enters as tenths of a second, so the panel is redrawn when the shown digit changes
    // and not at each frame: state 2 at 125 frames adds 2020. Unsigned arithmetic lets a large
    // position wrap.
    const int32_t key = int32_t(uint32_t(state * 1000 + t / 6) + uint32_t(position) * 1000000u);
    if (!hud_panel_needs_redraw(SLOT, state != 0, key, height)) return;
    static const char* const LABELS[3] = {"Recording", "Recorded", "Playing"};
    char time[24];
    // At 130 frames this gives 2 and 21 - 20 = 1, so "2.1".
    snprintf(time, sizeof time, "%d.%d", t / 60, t / 6 - (t / 60) * 10);
    const UiFont font = ui_font(0, 7 * h / 10, 7 * h / 10 < 28), label_font = hud_label_font(7 * h / 10);
    int widest = 0;
    // Measures all three labels, so the panel's width stays the same when the state changes.
    for (const char* label : LABELS) {
        const int w = hud_text_width(nullptr, label_font, hud_translate_label(label));
        if (w > widest) widest = w;
    }
    // The icon is centred and the time stands only to its right, so the time's width counts twice.
    const int inner = h + 2 * hud_text_width(nullptr, font, "10.0") + u;
    const int width = 2 * (h / 2) + (widest > inner ? widest : inner);
    const int list_height = h + 2 * v + h / 6 + 3 * h / 4;
    const int shadow = h < 48 ? 1 : (h / 24 > 1 ? h / 24 : 1);
    UiDrawList* list = &hud_panels[SLOT].list;
    ui_list_begin(list, width, list_height);
    const int pen = h < 28 ? 1 : h / 14;
    const UiPicture icon = hud_recorder_icon(state == 3, h, pen);
    const int ix = (width - h) / 2;
    // The icon picture is one pixel larger than its nominal size h, so the extra 1 draws it
    // unscaled.
    ui_draw_picture(list, icon, ix, v, ix + h + 1, v + h + 1, 0xFFFFFFFFu, 0);
    const UiFont before = hud_font;
    hud_font = font;
    const int box_top = v + (h + 1 - 3 * h / 4) / 2;
    const UiRect time_box{ix + h + 1 + u, box_top, width, box_top + 3 * h / 4};
    hud_draw_text(list, &time_box, time, hud_swap_rb(0xEBEBF0), 0, shadow);
    hud_font = label_font;
    const UiRect label_box{0, h + h / 6 + v, width, list_height - v};
    hud_draw_text(list, &label_box, hud_translate_label(LABELS[state - 1]), hud_swap_rb(0xEBEBF0), 1, shadow);
    hud_font = before;
    if (hud_game_hooks.set_placed_layer) hud_game_hooks.set_placed_layer(SLOT, list, 1, 1, position, 0);
}
