#pragma once
// The page kit: pages laid out in a 1440 x 1080 design space that is scaled to the height of
// the rectangle the page occupies and centred in it, and the pages' recurring pieces drawn in
// design units (texts with their shadows, panels, titles, rows, buttons, separators,
// chevrons, the selection gem, dots, stars, the padlock, the ON/OFF switch) in one warm
// gold-on-dark scheme.
//
// How to use: begin the draw list (ui_list_begin), make a UiCanvas on the stack with
// ui_canvas_begin for the page's rectangle, then draw with the functions below; every
// position and size is in design units unless said otherwise. Texts are UTF-8 (at most 255
// UTF-16 units, labels 63); a Japanese canvas draws Latin runs in the Latin face and the rest
// in the Japanese face at 0.9 of the size, with half-width punctuation.
//
// Main thread only. A canvas is a value for one drawing; only the canvas shift is global.
#include "ui/ui_letters.h"
#include <stdint.h>

struct UiDrawList;

struct UiCanvas {
    UiDrawList* list;
    double scale;              // pixels per design unit: target height / 1080 x zoom
    double origin_x, origin_y; // the pixel of design point (0, 0)
    int32_t japanese;          // Japanese texts: the Japanese face and half-width folding
};

// The kit's colours (0xRRGGBB; alphas are given where they are used).
enum : uint32_t {
    UI_GOLD = 0xFFD200,        // titles, borders, gem centre, dots, filled stars
    UI_ORANGE_GOLD = 0xF2B11C, // outlines, rules, separators
    UI_ORANGE = 0xE8641C,      // the panel accent's end
    UI_DARK_OUTLINE = 0x1C1306,
};

// Text styles.
enum : int32_t {
    UI_STYLE_REGULAR = 0,
    UI_STYLE_BOLD = 1,
    UI_STYLE_ITALIC = 2,
};

// Text alignments and shadows of ui_text.
enum : int32_t {
    UI_ALIGN_LEFT = 0,
    UI_ALIGN_CENTRE = 1,
    UI_ALIGN_RIGHT = 2,
    UI_SHADOW_DARK = 0,
    UI_SHADOW_WARM = 1,
    UI_SHADOW_SOFT = 2,
    UI_SHADOW_NONE = 3, // any other value draws no shadow too
};

// ---- The canvas.

// Fits the design space into the target rectangle (pixels of the list): scale = target
// height / 1080 x zoom, centred, moved by the canvas shift (rounded to whole pixels).
void ui_canvas_begin(UiCanvas* canvas, UiDrawList* list, double x, double y, double width, double height,
                     double zoom, int japanese);

// The shift (design units) every canvas begun afterwards is moved by; pages slide with it
// during transitions. Stays until changed.
void ui_set_canvas_shift(double x, double y);

// The lettering of a text size (design units) and style on the canvas: on a Japanese canvas
// the Japanese face at 0.9 of the size, else the menu face (bold, italic or regular);
// supersampled below 18 pixels.
UiFont ui_canvas_font(const UiCanvas* canvas, double size, int style);
// The Latin lettering of Latin runs on a Japanese canvas (bold or regular).
UiFont ui_canvas_latin_font(const UiCanvas* canvas, double size, int style);

// ---- Texts (sizes in design units; y is the middle of the text line).

// Draws text at x (aligned left, centred or right), its shadow first: the width in design
// units. spacing (fractions of the size) follows every letter, the last too. alpha 0-255.
double ui_text(const UiCanvas* canvas, double size, int style, const char* text, double x, double y,
               uint32_t colour, uint32_t alpha, int align, int shadow, double spacing);

// The width ui_text would draw, in design units.
double ui_text_width(const UiCanvas* canvas, double size, int style, const char* text, double spacing);
double ui_text_width_wide(const UiCanvas* canvas, double size, int style, const wchar_t* text, int count);

// A short text (at most 63 units) centred on its ink at (x, y); the shifted form moves it right
// by 5% of its ink width. Both answer the text's advance in design units.
double ui_label_centred(const UiCanvas* canvas, double size, int style, const char* text, double x, double y,
                        uint32_t colour, uint32_t alpha);
double ui_label_centred_shifted(const UiCanvas* canvas, double size, int style, const char* text, double x,
                                double y, uint32_t colour, uint32_t alpha);

// The design y of the middle of the text's ink when its line's middle is at y (Latin texts
// are measured on "H", so all of them share one middle). Subtract the difference to centre
// a text's visible letters.
double ui_text_ink_middle(const UiCanvas* canvas, double size, int style, const char* text, double y);

// ---- The pieces the texts are made of (pixels of the canvas's list; texts already UTF-16 and
// folded; a count below 0 means up to the terminating 0).

// A text drawn (or measured) unit by unit with spacing pixels after every unit, kerning kept;
// with spacing 0 as one run. The width in pixels, the last spacing included.
double ui_draw_text_spaced(UiDrawList* list, UiFont font, const wchar_t* text, int count, double x, double y,
                           uint32_t colour, double effect, uint32_t effect_colour, double spacing);
double ui_text_width_spaced(UiFont font, const wchar_t* text, int count, double spacing);

// A text in the canvas font of size and style, on a Japanese canvas cut into runs of Latin
// units (below U+0250, in the Latin font) and the rest, all on the canvas font's baseline; y
// is the top of the canvas font's line. The width in pixels.
double ui_canvas_draw_runs(const UiCanvas* canvas, double size, int style, const wchar_t* text, int count,
                           double x, double y, uint32_t colour, double effect, uint32_t effect_colour,
                           double spacing);
double ui_canvas_runs_width(const UiCanvas* canvas, double size, int style, const wchar_t* text, int count,
                            double spacing);

// A short text (at most 63 units) centred on its ink at design (x, y), moved right by
// shift_width of its ink width and left by shift_height of its ink height: its advance in
// design units. The two label functions above are made of it.
double ui_label(const UiCanvas* canvas, double size, int style, const char* text, double x, double y,
                uint32_t colour, uint32_t alpha, double shift_width, double shift_height);

// ---- Shapes of the pages (design units).

void ui_panel(const UiCanvas* canvas, double x, double y, double w, double h, int opaque);
// A page title centred in x .. x + width, with rules either side when there is room.
void ui_page_title(const UiCanvas* canvas, double x, double y, double width, const char* text, int rules);
void ui_row_box(const UiCanvas* canvas, double x, double y, double w, double h, int selected);
// A highlighted button; shine 0..1 moves a shine across it (none at 0 or 1).
void ui_button_box(const UiCanvas* canvas, double x, double y, double w, double h, double shine);
void ui_separator(const UiCanvas* canvas, double x0, double x1, double y);
// An arrow head pointing right (0), left (1), up (2) or down (other), size 18 units at
// thickness 1 giving a stroke of 1 unit.
void ui_chevron(const UiCanvas* canvas, double x, double y, double size, double thickness, int direction,
                uint32_t colour, uint32_t alpha);
void ui_gem(const UiCanvas* canvas, double x, double y, double size);
void ui_glow_dot(const UiCanvas* canvas, double x, double y, double alpha);
void ui_star(const UiCanvas* canvas, double x, double y, double size, int filled);
void ui_lock_icon(const UiCanvas* canvas, double x, double y, double size, uint32_t colour);
// The ON/OFF switch at x (its left) centred on y; its text is always Latin.
void ui_switch(const UiCanvas* canvas, double x, double y, int on);

// ---- Easing.

// The cubic Bezier timing curve through (0, 0), (x1, y1), (x2, y2), (1, 1) at x = t: 0 for
// t <= 0, 1 for t >= 1.
double ui_ease_cubic_bezier(double x1, double y1, double x2, double y2, double t);
// The fixed ease-out curve (0.2, 0.8), (0.2, 1.0).
double ui_ease_out(double t);
// a + (b - a) x t.
double ui_lerp(double a, double b, double t);

// UTF-8 text as UTF-16 units into out (at most max units and a terminator; invalid bytes
// become U+FFFD): the units written.
int ui_utf8_to_wide(const char* text, wchar_t* out, int max);
