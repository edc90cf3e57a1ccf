// The shape writers: each shape's quad, shape coordinates and parameters as the UI shader
// reads them.
#include "ui/ui_shapes.h"
#include "ui/ui_draw_list.h"
#include "ui/ui_list.h"
#include <math.h>
#include <string.h>

namespace {

// Each writer turns one shape into a single quad for ui_emit_quad. Sizes travel as float bits in
// four parameter words, and the corners' u, v give the shader the coordinates it measures the
// shape in: offsets from the centre through ui_box_shape, canvas positions for rectangles and
// triangles, scaled or turned axes for radial gradients and lines. Where edges, borders or glows
// need room the quad is larger than the shape, while the parameters keep the exact sizes. No state
// is kept here between calls.
const double SQRT2 = 1.41421356237;

// Alpha is the top byte, so the comparison is true from alpha 1 up: 0x01000000 passes, 0x00FFFFFF
// does not.
bool visible(uint32_t colour) {
    return colour >= 0x1000000u;
}

// The comparisons are negated so that a NaN coordinate, which compares false with everything,
// counts as empty too.
bool box_empty(double x0, double y0, double x1, double y1) {
    return !(x0 < x1) || !(y0 < y1);
}

// A quad centred on (cx, cy) reaching s to every side, u, v its offsets from the centre.
void centred_square(UiDrawList* list, double cx, double cy, double s, const uint32_t params[4], uint32_t c1,
                    uint32_t c2, uint32_t kind) {
    ui_box_shape(list, cx - s, cy - s, cx + s, cy + s, 0, params, c1, c2, kind);
}

// The rounded kinds' parameters: half width, half height, radius, and the last one.
void rounded(UiDrawList* list, double x0, double y0, double x1, double y1, double margin, double radius,
             double last, uint32_t c1, uint32_t c2, uint32_t kind) {
    const uint32_t params[4] = {ui_param((x1 - x0) / 2), ui_param((y1 - y0) / 2), ui_param(radius),
                                ui_param(last)};
    ui_box_shape(list, x0, y0, x1, y1, margin, params, c1, c2, kind);
}

// Shared by the soft diamond and disc, which differ only in kind. The quad reaches 2 pixels past
// the radius, room for the soft edge.
void three_colours(UiDrawList* list, double cx, double cy, double radius, uint32_t top, uint32_t middle,
                   double stop, uint32_t bottom, uint32_t kind) {
    // The list is needed here already, for the fade below, before any quad is emitted.
    if (!list) return;
    // The middle colour rides in a parameter word, so the list's fade is applied to it here
    // as ui_emit_quad applies it to the two colours.
    const uint32_t params[4] = {ui_param(radius), ui_list_faded(list, middle), ui_param(stop), 0};
    ui_box_shape(list, cx - radius, cy - radius, cx + radius, cy + radius, 2, params, top, bottom, kind);
}

} // namespace

// Narrows to float first, then copies the bits unchanged, so 1.0 becomes 0x3F800000 and not the
// integer 1. memcpy does this without breaking the aliasing rules.
uint32_t ui_param(double value) {
    const float f = float(value);
    uint32_t bits;
    memcpy(&bits, &f, sizeof bits);
    return bits;
}

void ui_box_shape(UiDrawList* list, double x0, double y0, double x1, double y1, double margin,
                  const uint32_t params[4], uint32_t colour1, uint32_t colour2, uint32_t kind) {
    const double cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
    // The margin enlarges position and u, v alike, so one unit of u stays one pixel. A box from 10
    // to 30 with margin 2 has centre 20 and hx 12: the quad runs from 8 to 32 and u from -12 to
    // 12.
    const double hx = (x1 - x0) / 2 + margin, hy = (y1 - y0) / 2 + margin;
    const UiCorner corners[4] = {{cx - hx, cy - hy, -hx, -hy},
                                 {cx + hx, cy - hy, hx, -hy},
                                 {cx + hx, cy + hy, hx, hy},
                                 {cx - hx, cy + hy, -hx, hy}};
    ui_emit_quad(list, 0, corners, params, colour1, colour2, kind);
}

void ui_fill_rect(UiDrawList* list, double x0, double y0, double x1, double y1, uint32_t colour) {
    if (!visible(colour) || box_empty(x0, y0, x1, y1)) return;
    // Rounded outwards to whole pixels and one more, so partly covered edge pixels lie inside the
    // quad: x 2.3 to 5.6 gives 1 to 7. The exact edges go in the parameters, in the same canvas
    // coordinates as u, v.
    const double left = floor(x0) - 1, top = floor(y0) - 1, right = ceil(x1) + 1, bottom = ceil(y1) + 1;
    const UiCorner corners[4] = {{left, top, left, top},
                                 {right, top, right, top},
                                 {right, bottom, right, bottom},
                                 {left, bottom, left, bottom}};
    const uint32_t params[4] = {ui_param(x0), ui_param(y0), ui_param(x1), ui_param(y1)};
    ui_emit_quad(list, 0, corners, params, colour, 0, UI_SHAPE_RECTANGLE);
}

void ui_fill_triangle(UiDrawList* list, double x0, double y0, double x1, double y1, double x2, double y2,
                      uint32_t colour) {
    if (!list) return;
    // The third corner is given twice, which folds the quad's second half to nothing and leaves a
    // triangle.
    const UiCorner corners[4] = {{x0, y0, x0, y0}, {x1, y1, x1, y1}, {x2, y2, x2, y2}, {x2, y2, x2, y2}};
    // Bounds this far out keep the rectangle's own edges away from the triangle, so its outline
    // comes from the geometry alone.
    const uint32_t params[4] = {ui_param(-1e9), ui_param(-1e9), ui_param(1e9), ui_param(1e9)};
    // A triangle is never clipped as a rectangle (its corners may happen to line up as one).
    const int32_t clip_on = list->clip_on;
    // Switched off only for this one emit; the saved value must go back afterwards or later shapes
    // in the list would lose their clip.
    list->clip_on = 0;
    ui_emit_quad(list, 0, corners, params, colour, 0, UI_SHAPE_RECTANGLE);
    list->clip_on = clip_on;
}

void ui_diamond(UiDrawList* list, double cx, double cy, double radius, uint32_t fill, double border_width,
                uint32_t border, double glow_width, double glow_strength) {
    // The diamond is measured by |dx| + |dy|, where a step of d square to an edge adds d x SQRT2,
    // so border and glow are scaled by it. Radius 10, border 2 and glow 4 give (1 + 4) x 1.414 +
    // 10 + 2, about 19.07.
    const double s = (border_width / 2 + glow_width) * SQRT2 + radius + 2;
    const uint32_t params[4] = {ui_param(radius), ui_param(border_width), ui_param(glow_width),
                                ui_param(glow_strength)};
    centred_square(list, cx, cy, s, params, fill, border, UI_SHAPE_DIAMOND);
}

void ui_disc(UiDrawList* list, double cx, double cy, double radius, uint32_t fill, double border_width,
             uint32_t border, double glow_width, double glow_strength) {
    // On a circle the border and glow widths add directly to the radius, without the diamond's
    // SQRT2: radius 10, border 2 and glow 4 give 17.
    const double s = border_width / 2 + glow_width + radius + 2;
    const uint32_t params[4] = {ui_param(radius), ui_param(border_width), ui_param(glow_width),
                                ui_param(glow_strength)};
    centred_square(list, cx, cy, s, params, fill, border, UI_SHAPE_DISC);
}

// half is passed on as a float for the shader to choose the part; the quad stays the full square
// whichever part is drawn.
void ui_ring(UiDrawList* list, double cx, double cy, double radius, double width, int half, uint32_t colour) {
    const uint32_t params[4] = {ui_param(radius), ui_param(width), ui_param(double(half)), 0};
    centred_square(list, cx, cy, radius + width + 1, params, colour, 0, UI_SHAPE_RING);
}

void ui_rounded_box(UiDrawList* list, double x0, double y0, double x1, double y1, double radius,
                    uint32_t colour1, uint32_t colour2, int vertical) {
    // One visible colour is enough to draw, since the blend may run from or to full transparency.
    if ((!visible(colour1) && !visible(colour2)) || box_empty(x0, y0, x1, y1)) return;
    // The last parameter word means something different for each rounded kind: the blend direction
    // here, a line width for the outlines, the spread for the glows.
    rounded(list, x0, y0, x1, y1, 2, radius, vertical ? 1.0 : 0.0, colour1, colour2, UI_SHAPE_ROUNDED_BOX);
}

void ui_rounded_outline(UiDrawList* list, double x0, double y0, double x1, double y1, double radius,
                        double width, uint32_t colour) {
    // Written as !(width > 0) so that a NaN width is skipped along with zero and negative ones.
    if (!visible(colour) || box_empty(x0, y0, x1, y1) || !(width > 0)) return;
    rounded(list, x0, y0, x1, y1, 2, radius, width, colour, 0, UI_SHAPE_ROUNDED_OUTLINE);
}

void ui_rounded_outline_two(UiDrawList* list, double x0, double y0, double x1, double y1, double radius,
                            double width, uint32_t colour1, uint32_t colour2) {
    if ((!visible(colour1) && !visible(colour2)) || box_empty(x0, y0, x1, y1) || !(width > 0)) return;
    rounded(list, x0, y0, x1, y1, 2, radius, width, colour1, colour2, UI_SHAPE_ROUNDED_OUTLINE_2);
}

// Only the outer glow needs a larger quad: spread 8 gives a margin of 10, while the inner one
// stays within the box and keeps the usual 2. The half sizes passed are the box's own in both
// cases.
void ui_rounded_glow(UiDrawList* list, double x0, double y0, double x1, double y1, double radius,
                     double spread, uint32_t colour, int inner) {
    if (!visible(colour) || box_empty(x0, y0, x1, y1) || !(spread > 0)) return;
    if (inner)
        rounded(list, x0, y0, x1, y1, 2, radius, spread, colour, 0, UI_SHAPE_INNER_GLOW);
    else
        rounded(list, x0, y0, x1, y1, spread + 2, radius, spread, colour, 0, UI_SHAPE_OUTER_GLOW);
}

void ui_radial_gradient(UiDrawList* list, double x0, double y0, double x1, double y1, double cx, double cy,
                        double rx, double ry, double reach, uint32_t colour) {
    if (!visible(colour) || box_empty(x0, y0, x1, y1) || !(rx > 0) || !(ry > 0)) return;
    // u, v are distances in radii, which turns the ellipse into a unit circle: with cx 50 and rx
    // 20, x 90 gives u 2. This division is why radii not above 0 are refused first.
    auto corner = [&](double x, double y) { return UiCorner{x, y, (x - cx) / rx, (y - cy) / ry}; };
    // The quad is the box itself with no margin, so the glow ends at the box's edges even where
    // reach goes further.
    const UiCorner corners[4] = {corner(x0, y0), corner(x1, y0), corner(x1, y1), corner(x0, y1)};
    const uint32_t params[4] = {ui_param(reach), 0, 0, 0};
    ui_emit_quad(list, 0, corners, params, colour, 0, UI_SHAPE_RADIAL_GRADIENT);
}

void ui_line(UiDrawList* list, double x0, double y0, double x1, double y1, double width, uint32_t colour) {
    if (!visible(colour) || !(width > 0)) return;
    const double ddx = x1 - x0, ddy = y1 - y0;
    const double length = sqrt(ddx * ddx + ddy * ddy);
    // A segment without length has no direction; (1, 0) stands in, which avoids dividing by zero
    // and leaves a dot.
    const double dx = length > 0 ? ddx / length : 1, dy = length > 0 ? ddy / length : 0;
    // o is the reach across the line and r the reach along it, both with room for the round ends
    // and 1.5 pixels of soft edge. Length 10 and width 4 give o 3.5 and r 8.5.
    const double o = width / 2 + 1.5, r = o + length / 2;
    const double mx = (x0 + x1) / 2, my = (y0 + y1) / 2;
    // a runs along the segment and b across it. The position is turned into the line's direction
    // while u, v stay unturned, so the shader sees a level segment centred on 0.
    auto corner = [&](double a, double b) {
        return UiCorner{mx + a * dx - b * dy, my + a * dy + b * dx, a, b};
    };
    const UiCorner corners[4] = {corner(-r, -o), corner(r, -o), corner(r, o), corner(-r, o)};
    const uint32_t params[4] = {ui_param(length / 2), ui_param(width / 2), 0, 0};
    ui_emit_quad(list, 0, corners, params, colour, 0, UI_SHAPE_LINE);
}

void ui_star_shape(UiDrawList* list, double cx, double cy, double radius, double inner_ratio,
                   double outline_width, uint32_t fill, uint32_t outline) {
    const uint32_t params[4] = {ui_param(radius), ui_param(inner_ratio), ui_param(outline_width), 0};
    // Half the outline's width lies in the margin, as the outline may reach outside the star's
    // edge.
    ui_box_shape(list, cx - radius, cy - radius, cx + radius, cy + radius, outline_width / 2 + 2, params,
                 fill, outline, UI_SHAPE_STAR);
}

void ui_soft_diamond(UiDrawList* list, double cx, double cy, double radius, uint32_t top, uint32_t middle,
                     double stop, uint32_t bottom) {
    three_colours(list, cx, cy, radius, top, middle, stop, bottom, UI_SHAPE_DIAMOND_GRADIENT);
}

void ui_soft_disc(UiDrawList* list, double cx, double cy, double radius, uint32_t top, uint32_t middle,
                  double stop, uint32_t bottom) {
    three_colours(list, cx, cy, radius, top, middle, stop, bottom, UI_SHAPE_DISC_GRADIENT);
}
