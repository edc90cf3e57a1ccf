#pragma once
// The shape writers: each writes one quad into a draw list (through ui_emit_quad, so the
// list's clip, transform, fade and edge fade apply) whose vertices carry the shape kind, its
// parameters and colours; the renderer's UI shader draws the antialiased shape from them.
// Nothing is written when a writer's skip rule holds (said at each).
//
// Coordinates and sizes are canvas pixels of the list (x right, y down); colours are packed
// premultiplied words (ui_rgba, ui_list.h). Main thread only, like the lists.
#include <stdint.h>

struct UiDrawList;

// The rectangle x0..x1 x y0..y1 with its edges antialiased (kind 0). Skipped when the
// colour's alpha is 0 or the rectangle is empty (x0 >= x1 or y0 >= y1).
void ui_fill_rect(UiDrawList* list, double x0, double y0, double x1, double y1, uint32_t colour);

// A filled triangle (kind 0 with an unbounded rectangle), never clipped; never skipped.
void ui_fill_triangle(UiDrawList* list, double x0, double y0, double x1, double y1, double x2, double y2,
                      uint32_t colour);

// A diamond (a square on its corner, |dx| + |dy| = radius on its edge) with a border of
// border_width in border and a white glow of glow_width outside it at glow_strength 0..1
// (kind 4); never skipped.
void ui_diamond(UiDrawList* list, double cx, double cy, double radius, uint32_t fill, double border_width,
                uint32_t border, double glow_width, double glow_strength);

// A disc of radius (the circle the diamond of the same radius stands in) with a border of
// border_width in border and a white glow of glow_width outside it at glow_strength 0..1: the
// diamond's layers on a circle (kind 15); never skipped.
void ui_disc(UiDrawList* list, double cx, double cy, double radius, uint32_t fill, double border_width,
             uint32_t border, double glow_width, double glow_strength);

// A ring of radius and line width; half 0 the whole ring, 1 its upper half, 2 its upper
// quarter wedge (kind 5); never skipped.
void ui_ring(UiDrawList* list, double cx, double cy, double radius, double width, int half, uint32_t colour);

// A box with rounded corners, colour1 to colour2 from the left to the right, or from the top
// to the bottom when vertical (kind 6). Skipped when both alphas are 0 or the box is empty.
void ui_rounded_box(UiDrawList* list, double x0, double y0, double x1, double y1, double radius,
                    uint32_t colour1, uint32_t colour2, int vertical);

// The outline of a rounded box, width pixels wide inside its edge (kind 7). Skipped when the
// alpha is 0, the box is empty or width <= 0.
void ui_rounded_outline(UiDrawList* list, double x0, double y0, double x1, double y1, double radius,
                        double width, uint32_t colour);

// The same outline blending colour1 to colour2 from the left to the right (kind 14). Skipped
// when both alphas are 0, the box is empty or width <= 0.
void ui_rounded_outline_two(UiDrawList* list, double x0, double y0, double x1, double y1, double radius,
                            double width, uint32_t colour1, uint32_t colour2);

// A glow of spread pixels outside the rounded box (kind 8), or inside it when inner (kind
// 9); the other side is left untouched. Skipped when the alpha is 0, the box is empty or
// spread <= 0.
void ui_rounded_glow(UiDrawList* list, double x0, double y0, double x1, double y1, double radius,
                     double spread, uint32_t colour, int inner);

// An elliptic glow over the box x0..x1 x y0..y1, centred on (cx, cy) with radii rx, ry,
// fading to nothing at reach times the radii (kind 10). Skipped when the alpha is 0, the box
// is empty or a radius is not above 0.
void ui_radial_gradient(UiDrawList* list, double x0, double y0, double x1, double y1, double cx, double cy,
                        double rx, double ry, double reach, uint32_t colour);

// A segment with round ends, width pixels wide (kind 11); a segment of length 0 is a dot.
// Skipped when the alpha is 0 or width <= 0.
void ui_line(UiDrawList* list, double x0, double y0, double x1, double y1, double width, uint32_t colour);

// A five-pointed star, one point up, of outer radius and inner radius radius x inner_ratio,
// filled with fill and outlined outline_width wide in outline when outline_width > 0
// (kind 12); never skipped (a fill of alpha 0 with an outline draws it hollow).
void ui_star_shape(UiDrawList* list, double cx, double cy, double radius, double inner_ratio,
                   double outline_width, uint32_t fill, uint32_t outline);

// A diamond of radius in three colours from the top: top, then middle at stop (0..1 of the
// height), then bottom (kind 13); never skipped.
void ui_soft_diamond(UiDrawList* list, double cx, double cy, double radius, uint32_t top, uint32_t middle,
                     double stop, uint32_t bottom);

// A disc of radius in three colours from the top, as ui_soft_diamond (kind 16); never skipped.
void ui_soft_disc(UiDrawList* list, double cx, double cy, double radius, uint32_t top, uint32_t middle,
                  double stop, uint32_t bottom);

// The common quad of the centred shapes: the box x0..x1 x y0..y1 grown by margin on every
// side, u, v the offset from its centre, picture slot 0. For writers of new centred kinds.
void ui_box_shape(UiDrawList* list, double x0, double y0, double x1, double y1, double margin,
                  const uint32_t params[4], uint32_t colour1, uint32_t colour2, uint32_t kind);

// A float's bits as a shape parameter word.
uint32_t ui_param(double value);
