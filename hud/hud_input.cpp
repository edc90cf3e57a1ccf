// The input display panel: each side's last 20 inputs from the training hooks' input log,
// newest at the top, with how long each was held, its stick direction and its buttons'
// icons; player 1's at the picture's left edge, player 2's mirrored at the right. The icon
// helpers also serve the online status lines.
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "base/cfg.h"
#include "hud/hud.h"
#include "hud/hud_game.h"
#include "ui/ui_icon_names.h"
#include "ui/ui_letters.h"
#include "ui/ui_list.h"
#include "ui/ui_picture.h"
#include "ui/ui_prompts.h"

// Draws each side's logged inputs as rows and makes the icons those rows use. The icon set is
// shared: the first panel that finds it made for other sizes rebuilds it, and both sides draw from
// it. An icon exists twice, as straight-alpha pixels it owns and as a registered premultiplied
// picture that the drawing calls need. When a redraw is due, a panel derives its layout from the
// height, then paints the fading band, the dark red runs, the rows and, for player 1 in training,
// the delay line, and hands the list to the layer hook.
HudIcon hud_input_icons[HUD_INPUT_ICONS];

namespace {

// Icon indexes: 0 to 5 are buttons, 6 to 13 directions, 14 start and 15 neutral. The first 15 come
// from named pictures, while neutral is drawn by code.
enum { ENTRIES = TRAINING_INPUT_ENTRIES, NEUTRAL = 15, START = 14 };

// The background's fade by the distance from the picture's edge (fractions of 200).
const double BAND[19] = {1.0,   0.967, 0.913, 0.859, 0.804, 0.717, 0.63,  0.533, 0.446, 0.359,
                         0.283, 0.217, 0.152, 0.109, 0.065, 0.043, 0.022, 0.011, 0.0};

// The sizes the icons were made for (0: not made).
struct IconSizes {
    int size, radius, rim;
};
IconSizes g_made;

// The dark red rows' picture of each side, with the width and alphas' key it was made for.
struct StaggerBand {
    UiPicture picture;
    int32_t width, key;
};
StaggerBand g_stagger[2];

void free_icon(HudIcon* icon) {
    free(icon->pixels);
    if (icon->picture) ui_picture_free(icon->picture);
    *icon = HudIcon{};
}

void make_icons(int h, int radius, int rim) {
    for (HudIcon& icon : hud_input_icons)
        free_icon(&icon);
    for (int i = 0; i < 15; i++) {
        int32_t w = 0, hh = 0;
        const uint32_t* pixels = ui_button_picture_pixels(ui_icon_names::INPUTS[i], &w, &hh);
        if (!pixels) continue;
        // Start is made an eighth larger than the rest: 59 for an h of 53. An icon whose source is
        // absent stays empty, and drawing passes over it.
        hud_icon_scale(&hud_input_icons[i], pixels, w, hh, i == START ? h + h / 8 : h);
    }
    hud_make_neutral_icon(&hud_input_icons[NEUTRAL], h, radius, rim);
    for (HudIcon& icon : hud_input_icons)
        hud_icon_register(&icon);
    g_made = {h, radius, rim};
}

// The direction icon of a pad word.
int direction_icon(int32_t b) {
    // Diagonals are tested first, or up with right would match plain up. For opposite bits, up
    // beats down and right beats left: 0xC gives icon 6.
    const bool up = b & 1, down = b & 2, left = b & 4, right = b & 8;
    if (up && right) return 13;
    if (up && left) return 11;
    if (down && right) return 7;
    if (down && left) return 9;
    if (up) return 12;
    if (down) return 8;
    if (right) return 6;
    if (left) return 10;
    return NEUTRAL;
}

// The buttons in drawing order: the bits and their icons (start: either bit).
const int32_t BUTTON_BITS[7] = {0x100, 0x200, 0x400, 0x10, 0x20, 0x40, 0xC000};
// Paired by index with BUTTON_BITS, so both arrays must change together.
const int BUTTON_ICONS[7] = {0, 1, 2, 3, 4, 5, START};

void draw_icon_centred_in_row(UiDrawList* list, int x, int row_top, int row_height, const HudIcon* icon,
                              uint32_t colour) {
    if (!icon->picture) return;
    const int y = row_top + (row_height - icon->height) / 2;
    ui_draw_picture(list, icon->picture, x, y, x + icon->width, y + icon->height, colour, 0);
}

} // namespace

// ---- Icons.

void hud_icon_scale(HudIcon* out, const uint32_t* pixels, int width, int height, int size) {
    // Each output pixel averages the block of source pixels it covers, and the result is square
    // whatever the source's shape. The old picture is freed here, so hud_icon_register must follow
    // before the icon can be drawn.
    free_icon(out);
    if (!pixels || width <= 0 || height <= 0 || size <= 0 || size > 4096) return;
    out->pixels = static_cast<uint32_t*>(malloc(size_t(size) * size_t(size) * 4));
    if (!out->pixels) return;
    out->width = out->height = size;
    for (int y = 0; y < size; y++) {
        const int y0 = int(int64_t(height) * y / size);
        int y1 = int(int64_t(height) * (y + 1) / size);
        // When enlarging, a block can be empty: source height 10 to size 20 gives 0 to 0 for the
        // first row, so it is widened to one pixel.
        if (y1 < y0 + 1) y1 = y0 + 1;
        for (int x = 0; x < size; x++) {
            const int x0 = int(int64_t(width) * x / size);
            int x1 = int(int64_t(width) * (x + 1) / size);
            if (x1 < x0 + 1) x1 = x0 + 1;
            uint64_t a = 0, r = 0, g = 0, b = 0, n = 0;
            for (int sy = y0; sy < y1 && sy < height; sy++)
                for (int sx = x0; sx < x1 && sx < width; sx++) {
                    const uint32_t p = pixels[size_t(sy) * size_t(width) + size_t(sx)];
                    const uint32_t pa = p >> 24;
                    a += pa;
                    // Colours are weighted by alpha so that the hidden colours of transparent
                    // pixels don't darken the edges. One opaque white and one transparent black
                    // pixel average to alpha 127 and still full white.
                    r += uint64_t(p >> 16 & 0xFF) * pa;
                    g += uint64_t(p >> 8 & 0xFF) * pa;
                    b += uint64_t(p & 0xFF) * pa;
                    n++;
                }
            uint32_t word = 0;
            if (n > 0 && a > 0) // no weight (a fully transparent area): transparent black
                word = uint32_t(a / n) << 24 | uint32_t(r / a) << 16 | uint32_t(g / a) << 8 | uint32_t(b / a);
            out->pixels[size_t(y) * size_t(size) + size_t(x)] = word;
        }
    }
}

void hud_make_neutral_icon(HudIcon* out, int size, double radius, double rim) {
    free_icon(out);
    if (size <= 0 || size > 4096) return;
    out->pixels = static_cast<uint32_t*>(malloc(size_t(size) * size_t(size) * 4));
    if (!out->pixels) return;
    out->width = out->height = size;
    const double c = (size - 1) / 2.0;
    for (int y = 0; y < size; y++)
        for (int x = 0; x < size; x++) {
            const double r = hypot(x - c, y - c);
            // Both edges fade over one pixel. With radius 7 and rim 2, a distance of 7 gives half
            // grey, 8 opaque black and 9 black at half alpha.
            double alpha = radius + rim + 0.5 - r;
            alpha = alpha > 1 ? 1 : alpha;
            double white = radius + 0.5 - r;
            white = white < 0 ? 0 : white > 1 ? 1 : white;
            uint32_t word = 0;
            if (alpha > 0) {
                // Kept straight: the grey's premultiplied level is white, its straight level
                // white / alpha.
                const uint32_t a = uint32_t(lround(alpha * 255));
                const double level = white > alpha ? 1 : white / alpha;
                const uint32_t v = uint32_t(lround(level * 255));
                word = a << 24 | v << 16 | v << 8 | v;
            }
            out->pixels[size_t(y) * size_t(size) + size_t(x)] = word;
        }
}

// Registers a premultiplied copy and leaves the icon's straight pixels as they are. The handle is
// zeroed before the checks so that an empty icon doesn't keep one already freed.
void hud_icon_register(HudIcon* icon) {
    if (icon->picture) ui_picture_free(icon->picture);
    icon->picture = 0;
    if (!icon->pixels || icon->width <= 0 || icon->height <= 0) return;
    std::vector<uint32_t> pre(size_t(icon->width) * size_t(icon->height));
    for (size_t i = 0; i < pre.size(); i++) {
        const uint32_t p = icon->pixels[i], a = p >> 24;
        // Adding 127 rounds to nearest: red 201 at alpha 128 becomes 101, not 100.
        pre[i] = a << 24 | ((p >> 16 & 0xFF) * a + 127) / 255 << 16 | ((p >> 8 & 0xFF) * a + 127) / 255 << 8 |
                 ((p & 0xFF) * a + 127) / 255;
    }
    icon->picture = ui_picture_add(icon->width, icon->height, pre.data());
}

void hud_icon_draw(UiDrawList* list, int x, int y, const HudIcon* icon, uint32_t bgr) {
    if (!icon || !icon->picture) return;
    ui_draw_picture(list, icon->picture, x, y, x + icon->width, y + icon->height, ui_colour_from_bgr(bgr), 0);
}

UiFont hud_input_font(int face, int size) {
    // Face 3 is cut to nine tenths before the size test, so a size of 30 becomes 27 and counts as
    // below 28. Negative sizes are compared by magnitude.
    if (face == 3) size = int(lround(size * 0.9));
    const int magnitude = size < 0 ? -size : size;
    return ui_font(face, size, magnitude < 28);
}

// ---- The panel.

void hud_input_panels(int height) {
    hud_input_panel(height, 0);
    hud_input_panel(height, 1);
}

void hud_input_panel(int height, int side) {
    side = side ? 1 : 0;
    const int slot = side ? 17 : 3;
    const TrainingInputLog* log =
        hud_game_hooks.training_input_log ? hud_game_hooks.training_input_log(side) : nullptr;
    // Being shown requires a log, and the code after the redraw test depends on that: it reads log
    // directly.
    const int shown = log && hud_training_panel_shown(2);
    const int training = hud_game_hooks.training_mode_active && hud_game_hooks.training_mode_active();
    const int delay = side == 0 && training ? port_settings.input_delay : 0;
    // Player 2's key leaves out the delay because that panel doesn't draw it. Unsigned arithmetic
    // lets the version wrap.
    const int32_t key =
        log ? int32_t(uint32_t(log->version) * 11u + uint32_t(side == 0 ? port_settings.input_delay : 0)) : 0;
    if (!hud_panel_needs_redraw(slot, shown, key, height)) return;

    const double x = height / 2123.0;
    const int t = hud_px(61 * x), n = hud_px(8 * x), h = t - n, f = hud_px(14 * x), g = hud_px(4 * x);
    const int V = h + hud_px(6 * x), U = hud_px(3 * x) > 1 ? hud_px(3 * x) : 1;
    const UiFont number_font = ui_font(0, -hud_px(40 * x), hud_px(40 * x) < 28);
    const int radius = hud_px(7 * x), rim = hud_px(2 * x) > 1 ? hud_px(2 * x) : 1;
    int32_t made_w = 0, made_h = 0;
    ui_picture_size(hud_input_icons[NEUTRAL].picture, &made_w, &made_h);
    // The neutral picture stands for the whole set: if it has no width, the icons are made again
    // even at the same sizes.
    if (h != g_made.size || radius != g_made.radius || rim != g_made.rim || made_w == 0)
        make_icons(h, radius, rim);

    const int digits = hud_text_width(nullptr, number_font, "0000");
    const int m = n + digits, b0 = m + 2 * f + h;
    // Since t is n + h, this equals b0 + 6 * V + h: room for all seven button icons, the last
    // ending at the edge.
    const int w = h + 6 * V + digits + 2 * f + t;
    // Room for 20 rows with a margin g at each end; ENTRIES must not exceed 20, or rows would run
    // into the delay line.
    const int R = 20 * t + 2 * g;
    const int list_height = R + (delay ? t : 0);
    HudPanel& panel = hud_panels[slot];
    UiDrawList* list = &panel.list;
    ui_list_begin(list, w > 0 ? w : 1, list_height > 0 ? list_height : 1);

    // The band, fading from the picture's edge.
    std::vector<uint8_t> alphas(size_t(w > 0 ? w : 1));
    for (int i = 0; i < w; i++) {
        const int c = side == 0 ? i : w - 1 - i;
        // Position along BAND in table steps: the full 200 up to 33x, then 18 steps over 233x. At
        // x = 1 and c = 150, d is 9.04, just past the entry 0.359, giving alpha 71.
        const double d = x > 0 ? (c - 33 * x) / (233 * x) * 18 : 0;
        double a = 200;
        if (d > 0) {
            const int k = int(d);
            // From step 18 on the alpha is 0, which also keeps k + 1 inside the 19 values.
            a = k >= 18 ? 0 : 200 * (BAND[k] + (BAND[k + 1] - BAND[k]) * (d - k));
        }
        alphas[size_t(i)] = uint8_t(lround(a));
    }
    hud_draw_band(&panel, alphas.data(), 0x48160A, 0, R);

    int count = log->count;
    if (count < 0) count = 0;
    if (count > ENTRIES) count = ENTRIES;

    // Dark red behind the rows of entries whose pair came on different frames.
    StaggerBand& band = g_stagger[side];
    int32_t band_key = 0x781212;
    for (uint8_t a : alphas)
        band_key = int32_t(uint32_t(band_key) * 31u + a);
    for (int i = 0; i < count;) {
        if (!log->entries[i].two_button_mark) {
            i++;
            continue;
        }
        // Neighbouring marked rows become one rectangle: rows 2 to 4 are drawn from g + 2t to g +
        // 5t. The picture is one pixel high and stretched.
        int j = i;
        while (j < count && log->entries[j].two_button_mark)
            j++;
        int32_t kept_w = 0, kept_h = 0;
        ui_picture_size(band.picture, &kept_w, &kept_h);
        if (kept_w == 0 || band.width != w || band.key != band_key) {
            if (band.picture) ui_picture_free(band.picture);
            std::vector<uint32_t> pixels(alphas.size());
            for (size_t k = 0; k < alphas.size(); k++)
                pixels[k] = ui_rgba(0x781212, alphas[k]);
            band.picture = ui_picture_add(w, 1, pixels.data());
            band.width = w;
            band.key = band_key;
        }
        if (band.picture) hud_draw_row_picture(list, band.picture, 0, g + i * t, w, g + j * t);
        i = j;
    }

    const UiFont before = hud_font;
    hud_font = number_font;
    for (int i = 0; i < count; i++) {
        const TrainingInputEntry& e = log->entries[i];
        const int y = g + i * t;
        int32_t held = e.held < 0 ? 0 : e.held > 9999 ? 9999 : e.held;
        char text[16];
        snprintf(text, sizeof text, "%d", held);
        const UiRect box = side == 0 ? UiRect{0, y, m, y + t} : UiRect{w - m, y, w, y + t};
        hud_draw_text(list, &box, text, i == 0 ? 0xFFFFFF : hud_swap_rb(0xA0A0AC), side == 0 ? 2 : 0, U);

        const int dir = direction_icon(e.buttons);
        const HudIcon& d = hud_input_icons[dir];
        const int dx = (side == 0 ? m + f : w - m - f - h) + (h - d.width) / 2;
        draw_icon_centred_in_row(list, dx, y, t, &d,
                                 dir == NEUTRAL ? ui_colour_from_bgr(hud_swap_rb(0xA0A0AC)) : 0xFFFFFFFFu);

        // Entries run from newest to oldest, so i + 1 is the input before. Buttons it already had
        // are drawn at half alpha, new presses at full; the last row has nothing to compare with,
        // so its buttons are all full.
        const int32_t older = i + 1 < count ? log->entries[i + 1].buttons : 0;
        int k = 0;
        for (int32_t bit : BUTTON_BITS)
            k += (e.buttons & bit) != 0;
        // Player 2's icons keep their left-to-right order but end at w - b0, so the start depends
        // on how many there are: three begin 2V left of the last. Start counts once even with both
        // its bits set.
        int at = side == 0 ? b0 : w - b0 - h - V * (k - 1);
        for (int b = 0; b < 7; b++) {
            if (!(e.buttons & BUTTON_BITS[b])) continue;
            const HudIcon& icon = hud_input_icons[BUTTON_ICONS[b]];
            const uint32_t colour = (older & BUTTON_BITS[b]) ? ui_rgba(0xFFFFFF, 128) : 0xFFFFFFFFu;
            // Icons align by their right edges: a start icon of 59 in a cell of 53 reaches 6
            // pixels to the left.
            draw_icon_centred_in_row(list, at + h - icon.width, y, t, &icon, colour);
            at += V;
        }
    }

    // The extra row was added to list_height under the same condition; the two tests must agree.
    if (delay) {
        const int size = 3 * t / 4;
        const UiFont latin = ui_font(2, size, size < 28);
        const int shadow = t / 32 > 1 ? t / 32 : 1;
        const UiRect line{n, R, w, R + t};
        char text[32];
        if (!port_settings.japanese) {
            hud_font = latin;
            snprintf(text, sizeof text, "%dF OF DELAY", delay);
            hud_draw_text(list, &line, text, hud_swap_rb(0xEBEBF0), 0, shadow);
        } else {
            // The label in the Japanese face, the figure in the Latin one on the label's ink
            // middle.
            const UiFont japanese = hud_input_font(3, size);
            hud_font = japanese;
            hud_draw_text(list, &line, "入力遅延", hud_swap_rb(0xEBEBF0), 0, shadow);
            const int at = n + hud_text_width(list, japanese, "入力遅延") + hud_text_width(list, latin, " ");
            snprintf(text, sizeof text, "%dF", delay);
            const UiRect rest{at, R, w, R + t};
            hud_font = latin;
            hud_draw_text_baseline(list, &rest, japanese, text, hud_swap_rb(0xEBEBF0), 0, shadow);
        }
    }
    hud_font = before;
    if (hud_game_hooks.set_placed_layer) hud_game_hooks.set_placed_layer(slot, list, 1, side ? 5 : 4, 190, 0);
}
