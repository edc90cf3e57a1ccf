// Notices over the game picture: "Freeze Frame", the matchmaking notice, the takeover's
// countdown and the reset key hint; the design-space helpers they and the online panels draw
// with; the two matchmaking queries.
#include <math.h>
#include <stdio.h>
#include <string.h>

#include "online/online_interim.h"
#include "shell/cfg.h"
#include "ui/hud.h"
#include "ui/hud_game.h"
#include "ui/ui_letters.h"
#include "ui/ui_list.h"
#include "ui/ui_shapes.h"

// Both flags must be set; without a record the answer is 0.
int hud_waiting_for_match(void) {
    const TrainingMatchState* m = hud_game.training_match;
    return m && m->waiting && m->searching;
}

// Answers 0 when there is no record, as when no offer is open.
int hud_match_offer_open(void) {
    const TrainingMatchState* m = hud_game.training_match;
    return m && m->offer_open;
}

// ---- The design space.

void hud_quad_640(UiDrawList* list, const HudScale640* scale, const double xs[4], const double ys[4],
                  uint32_t colour) {
    // Only x takes the offset: with scales of 2 and an offset of 100, the point (10, 10) lands on
    // (120, 20).
    double x[4], y[4];
    for (int i = 0; i < 4; i++) {
        x[i] = xs[i] * scale->x + scale->offset;
        y[i] = ys[i] * scale->y;
    }
    // The two triangles share the diagonal from corner 0 to corner 2, so the corners must be given
    // in order around the quad.
    ui_fill_triangle(list, x[0], y[0], x[1], y[1], x[2], y[2], colour);
    ui_fill_triangle(list, x[0], y[0], x[2], y[2], x[3], y[3], colour);
}

namespace {

// The letters' size follows the vertical scale alone, rounded to a whole pixel: 24 at a scale of
// 1.5 gives 36.
UiFont font_640(const HudScale640* scale, int face, double size) {
    return ui_font(face, int(lround(size * scale->y)), 1);
}

} // namespace

// Measures in pixels and divides by the horizontal scale to answer in design units. At most 63
// characters count, and a scale of 0 or less gives 0 instead of a division by it.
double hud_text_width_640(const HudScale640* scale, int face, double size, const char* text) {
    wchar_t wide[64];
    const int n = hud_text_wide(text, wide, 63);
    return scale->x > 0 ? ui_text_advance(font_640(scale, face, size), wide, n) / scale->x : 0;
}

// Gives the width drawn in design units, after any squeeze; 0 when there is nothing to draw.
double hud_text_640(UiDrawList* list, const HudScale640* scale, int face, double size, double x, double y,
                    const char* text, uint32_t bgr, int alignment, int shadow, double maximum_width) {
    wchar_t wide[64];
    const int n = hud_text_wide(text, wide, 63);
    if (n <= 0 || scale->x <= 0) return 0;
    const UiFont font = font_640(scale, face, size);
    double width = ui_text_advance(font, wide, n) / scale->x;
    double squeeze = 1;
    // A maximum of 0 or less sets no limit. A text 200 wide with a maximum of 150 gets a squeeze
    // of 0.75.
    if (maximum_width > 0 && maximum_width < width) {
        squeeze = maximum_width / width;
        width = maximum_width;
    }
    // x is the centre for alignment 1, the right edge for 2 and the left edge otherwise. The
    // squeezed width is used, so the edge stays where it was asked for.
    const double centre = alignment == 1 ? x : alignment == 2 ? x - width / 2 : x + width / 2;
    const double cx = centre * scale->x + scale->offset, cy = y * scale->y;
    // The shadow's shift in pixels, a 24th of the letters' height but at least 1: size 36 at a
    // scale of 2 gives 3.
    const double d = size * scale->y / 24 > 1 ? size * scale->y / 24 : 1;
    // Swaps the outer bytes: 0x112233 becomes 0x332211.
    const uint32_t rgb = (bgr & 0xFF) << 16 | (bgr & 0xFF00) | (bgr >> 16 & 0xFF);
    if (squeeze != 1) {
        // Squeezed horizontally: the letters drawn through a transform about the centre.
        const double m[9] = {squeeze, 0, cx * (1 - squeeze), 0, 1, 0, 0, 0, 1};
        // The third term keeps cx in place: with cx 400 and a squeeze of 0.75, x = 500 goes to 375
        // + 100 = 475.
        ui_list_set_transform(list, m);
    }
    if (shadow) ui_draw_text_centred_wide(list, font, wide, n, cx + d, cy + d, 1, ui_rgba(0, 255), 0, 0);
    ui_draw_text_centred_wide(list, font, wide, n, cx, cy, 1, ui_rgba(rgb, 255), 0, 0);
    // Without this, whatever is drawn next into the list would be squeezed too.
    if (squeeze != 1) ui_list_set_transform(list, nullptr);
    return width;
}
