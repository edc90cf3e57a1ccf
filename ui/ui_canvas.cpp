// The page kit: the design space's canvas, texts in runs of faces with their shadows,
// labels centred on their ink, the pages' shapes and the easing curves.
#include "ui/ui_canvas.h"
#include "ui/ui_draw_list.h"
#include "ui/ui_list.h"
#include "ui/ui_shapes.h"
#include <math.h>
#include <wchar.h>

namespace {

const int TEXT_UNITS = 255;
const int LABEL_UNITS = 63;
const double SQRT2 = 1.41421356237;

double g_shift_x, g_shift_y;

// A text ready to draw: UTF-16, cut, folded on a Japanese canvas.
struct Wide {
    wchar_t units[TEXT_UNITS + 1];
    int count;
};

void prepare(const UiCanvas* c, const char* text, int max, Wide* out) {
    out->count = ui_utf8_to_wide(text, out->units, max);
    if (c->japanese) ui_fold_halfwidth(out->units, out->count);
}

void prepare_wide(const UiCanvas* c, const wchar_t* text, int count, Wide* out) {
    out->count = 0;
    if (text)
        while ((count < 0 || out->count < count) && out->count < TEXT_UNITS && text[out->count]) {
            out->units[out->count] = text[out->count];
            out->count++;
        }
    out->units[out->count] = 0;
    if (c->japanese) ui_fold_halfwidth(out->units, out->count);
}

// An alpha 0-255 times factor, rounded and clamped to 0-255.
uint32_t alpha_times(double alpha, double factor) {
    const double a = floor(alpha * factor + 0.5);
    return a < 0 ? 0 : a > 255 ? 255 : uint32_t(a);
}

// A run drawn (list non-null) or measured with letter spacing in pixels: its width.
double spaced_run(UiDrawList* list, UiFont font, const wchar_t* text, int n, double x, double y,
                  uint32_t colour, double effect, uint32_t effect_colour, double spacing) {
    if (spacing == 0) {
        if (list) return ui_draw_text_wide(list, font, text, n, x, y, colour, effect, effect_colour);
        return ui_text_advance(font, text, n);
    }
    double pen = 0;
    for (int i = 0; i < n; ++i) {
        if (i > 0) pen += ui_text_kerning_px(font, text[i - 1], text[i]);
        if (list) ui_draw_text_wide(list, font, text + i, 1, x + pen, y, colour, effect, effect_colour);
        pen += ui_text_advance(font, text + i, 1) + spacing;
    }
    return pen;
}

bool latin(wchar_t unit) {
    return unit < 0x250;
}

// The text in runs of the canvas font and, on a Japanese canvas, the Latin font for units
// below U+0250, all on the canvas font's baseline: drawn when list is set, the width.
double runs(const UiCanvas* c, UiDrawList* list, double size, int style, const wchar_t* units, int count,
            double x, double y, uint32_t colour, double effect, uint32_t effect_colour, double spacing) {
    const UiFont font = ui_canvas_font(c, size, style);
    if (!c->japanese)
        return spaced_run(list, font, units, count, x, y, colour, effect, effect_colour, spacing);
    const UiFont latin_font = ui_canvas_latin_font(c, size, style);
    const int ascent = ui_font_ascent(font);
    double pen = 0;
    for (int i = 0; i < count;) {
        const bool is_latin = latin(units[i]);
        int end = i;
        while (end < count && latin(units[end]) == is_latin)
            ++end;
        const UiFont run_font = is_latin ? latin_font : font;
        const double run_y = y + ascent - ui_font_ascent(run_font);
        pen += spaced_run(list, run_font, units + i, end - i, x + pen, run_y, colour, effect, effect_colour,
                          spacing);
        i = end;
    }
    return pen;
}

struct Box {
    double x0, y0, x1, y1, u;
};

Box box_of(const UiCanvas* c, double x, double y, double w, double h) {
    return Box{c->origin_x + c->scale * x, c->origin_y + c->scale * y, c->origin_x + c->scale * (x + w),
               c->origin_y + c->scale * (y + h), c->scale};
}

double px_x(const UiCanvas* c, double x) {
    return c->origin_x + c->scale * x;
}

double px_y(const UiCanvas* c, double y) {
    return c->origin_y + c->scale * y;
}

// The box inset by one unit, as the clip of a box's inner gradients.
void clip_inside(const UiCanvas* c, const Box& b) {
    const UiRect r = {int32_t(floor(b.x0 + b.u)), int32_t(floor(b.y0 + b.u)), int32_t(ceil(b.x1 - b.u)),
                      int32_t(ceil(b.y1 - b.u))};
    ui_list_set_clip(c->list, &r);
}

} // namespace

double ui_label(const UiCanvas* c, double size, int style, const char* text, double x, double y,
                uint32_t colour, uint32_t alpha, double shift_width, double shift_height) {
    Wide t;
    prepare(c, text, LABEL_UNITS, &t);
    bool all_latin = true;
    for (int i = 0; i < t.count; ++i)
        all_latin = all_latin && latin(t.units[i]);
    const UiFont font =
        c->japanese && all_latin ? ui_canvas_latin_font(c, size, style) : ui_canvas_font(c, size, style);
    const double advance = ui_text_advance(font, t.units, t.count);
    UiRect ink;
    ui_text_ink_rect(font, t.units, t.count, 0, &ink);
    if (ink.right <= ink.left || ink.bottom <= ink.top)
        ink = UiRect{0, 0, int32_t(advance), ui_font_line_height(font)};
    const double ink_width = ink.right - ink.left, ink_height = ink.bottom - ink.top;
    const double at_x =
        px_x(c, x) - (ink.left + ink.right) / 2.0 + ink_width * shift_width - ink_height * shift_height;
    const double at_y = px_y(c, y) - (ink.top + ink.bottom) / 2.0;
    ui_draw_text_wide(c->list, font, t.units, t.count, at_x, at_y, ui_rgba(colour, alpha), 0, 0);
    return c->scale > 0 ? advance / c->scale : 0;
}

namespace {

// The cubic Bezier coordinate of control values a, b at s.
double bezier(double a, double b, double s) {
    const double r = 1 - s;
    return 3 * r * r * s * a + 3 * r * s * s * b + s * s * s;
}

double bezier_slope(double a, double b, double s) {
    const double r = 1 - s;
    return 3 * r * r * a + 6 * r * s * (b - a) + 3 * s * s * (1 - b);
}

} // namespace

// ---- The canvas.

void ui_canvas_begin(UiCanvas* canvas, UiDrawList* list, double x, double y, double width, double height,
                     double zoom, int japanese) {
    canvas->list = list;
    canvas->scale = height / 1080.0 * zoom;
    canvas->origin_x = floor(canvas->scale * g_shift_x + 0.5) + x + width / 2 - canvas->scale * 720;
    canvas->origin_y = floor(canvas->scale * g_shift_y + 0.5) + y + height / 2 - canvas->scale * 540;
    canvas->japanese = japanese ? 1 : 0;
}

void ui_set_canvas_shift(double x, double y) {
    g_shift_x = x;
    g_shift_y = y;
}

UiFont ui_canvas_font(const UiCanvas* canvas, double size, int style) {
    const double px = size * canvas->scale;
    if (canvas->japanese) return ui_font(3, -int(floor(px * 0.9 + 0.5)), px * 0.9 < 18);
    const int face = style == UI_STYLE_BOLD ? 7 : style == UI_STYLE_ITALIC ? 1 : 0;
    return ui_font(face, -int(floor(px + 0.5)), px < 18);
}

UiFont ui_canvas_latin_font(const UiCanvas* canvas, double size, int style) {
    const double px = size * canvas->scale;
    return ui_font(style == UI_STYLE_BOLD ? 7 : 0, -int(floor(px + 0.5)), px < 18);
}

// ---- Texts.

double ui_draw_text_spaced(UiDrawList* list, UiFont font, const wchar_t* text, int count, double x, double y,
                           uint32_t colour, double effect, uint32_t effect_colour, double spacing) {
    return spaced_run(list, font, text, count < 0 ? int(wcslen(text)) : count, x, y, colour, effect,
                      effect_colour, spacing);
}

double ui_text_width_spaced(UiFont font, const wchar_t* text, int count, double spacing) {
    return spaced_run(nullptr, font, text, count < 0 ? int(wcslen(text)) : count, 0, 0, 0, 0, 0, spacing);
}

double ui_canvas_draw_runs(const UiCanvas* canvas, double size, int style, const wchar_t* text, int count,
                           double x, double y, uint32_t colour, double effect, uint32_t effect_colour,
                           double spacing) {
    return runs(canvas, canvas->list, size, style, text, count < 0 ? int(wcslen(text)) : count, x, y, colour,
                effect, effect_colour, spacing);
}

double ui_canvas_runs_width(const UiCanvas* canvas, double size, int style, const wchar_t* text, int count,
                            double spacing) {
    return runs(canvas, nullptr, size, style, text, count < 0 ? int(wcslen(text)) : count, 0, 0, 0, 0, 0,
                spacing);
}

double ui_text(const UiCanvas* c, double size, int style, const char* text, double x, double y,
               uint32_t colour, uint32_t alpha, int align, int shadow, double spacing) {
    Wide t;
    prepare(c, text, TEXT_UNITS, &t);
    if (t.count == 0) return 0;
    const double spacing_px = size * spacing * c->scale;
    const UiFont font = ui_canvas_font(c, size, style);
    const double w = runs(c, nullptr, size, style, t.units, t.count, 0, 0, 0, 0, 0, spacing_px);
    double X = px_x(c, x);
    const double Y = px_y(c, y) - ui_font_line_height(font) / 2.0;
    if (align == UI_ALIGN_CENTRE) X -= w / 2;
    if (align == UI_ALIGN_RIGHT) X -= w;
    const double Y2 = style == UI_STYLE_ITALIC ? Y + c->scale * size * 0.045 : Y;
    const double s = c->scale;
    switch (shadow) {
    case UI_SHADOW_DARK:
        runs(c, c->list, size, style, t.units, t.count, X, Y2 + s, ui_rgba(0, alpha_times(alpha, 0.55)), s,
             ui_rgba(0, alpha_times(alpha, 0.3)), spacing_px);
        runs(c, c->list, size, style, t.units, t.count, X, Y2, ui_rgba(colour, alpha), 1.6 * s,
             ui_rgba(0, alpha_times(alpha, 0.16)), spacing_px);
        break;
    case UI_SHADOW_WARM:
        runs(c, c->list, size, style, t.units, t.count, X, Y2 + s, ui_rgba(0x2D0C00, alpha_times(alpha, 0.6)),
             s, ui_rgba(0x2D0C00, alpha_times(alpha, 0.32)), spacing_px);
        runs(c, c->list, size, style, t.units, t.count, X, Y2, ui_rgba(colour, alpha), 1.6 * s,
             ui_rgba(0x461200, alpha_times(alpha, 0.2)), spacing_px);
        break;
    case UI_SHADOW_SOFT:
        runs(c, c->list, size, style, t.units, t.count, X, Y2 + 2 * s, ui_rgba(0, alpha_times(alpha, 0.55)),
             0, 0, spacing_px);
        runs(c, c->list, size, style, t.units, t.count, X, Y2, ui_rgba(colour, alpha), 0, 0, spacing_px);
        break;
    default:
        runs(c, c->list, size, style, t.units, t.count, X, Y2, ui_rgba(colour, alpha), 0, 0, spacing_px);
        break;
    }
    return w / s;
}

double ui_text_width(const UiCanvas* c, double size, int style, const char* text, double spacing) {
    Wide t;
    prepare(c, text, TEXT_UNITS, &t);
    return runs(c, nullptr, size, style, t.units, t.count, 0, 0, 0, 0, 0, size * spacing * c->scale) /
           c->scale;
}

double ui_text_width_wide(const UiCanvas* c, double size, int style, const wchar_t* text, int count) {
    Wide t;
    prepare_wide(c, text, count, &t);
    return runs(c, nullptr, size, style, t.units, t.count, 0, 0, 0, 0, 0, 0) / c->scale;
}

double ui_label_centred(const UiCanvas* c, double size, int style, const char* text, double x, double y,
                        uint32_t colour, uint32_t alpha) {
    // An italic leans right: it moves left by a little of its height.
    return ui_label(c, size, style, text, x, y, colour, alpha, 0, style == UI_STYLE_ITALIC ? 0.03 : 0);
}

double ui_label_centred_shifted(const UiCanvas* c, double size, int style, const char* text, double x,
                                double y, uint32_t colour, uint32_t alpha) {
    return ui_label(c, size, style, text, x, y, colour, alpha, 0.05, 0);
}

double ui_text_ink_middle(const UiCanvas* c, double size, int style, const char* text, double y) {
    Wide t;
    prepare(c, text, TEXT_UNITS, &t);
    if (t.count == 0) return y;
    bool all_latin = true;
    for (int i = 0; i < t.count; ++i)
        all_latin = all_latin && latin(t.units[i]);
    UiFont font = ui_canvas_font(c, size, style);
    if (all_latin) {
        if (c->japanese) font = ui_canvas_latin_font(c, size, style);
        t.units[0] = L'H';
        t.count = 1;
    }
    UiRect ink;
    ui_text_ink_rect(font, t.units, t.count, 0, &ink);
    if (ink.right <= ink.left || ink.bottom <= ink.top) return y;
    return y + ((ink.top + ink.bottom) / 2.0 - ui_font_line_height(font) / 2.0) / c->scale;
}

// ---- Shapes.

void ui_panel(const UiCanvas* c, double x, double y, double w, double h, int opaque) {
    const Box b = box_of(c, x, y, w, h);
    const double u = b.u, r = 4 * u;
    if (opaque)
        ui_rounded_box(c->list, b.x0, b.y0, b.x1, b.y1, r, ui_rgba(0x221809, 250), ui_rgba(0x0E0A04, 252), 1);
    else
        ui_rounded_box(c->list, b.x0, b.y0, b.x1, b.y1, r, ui_rgba(0x1E1508, 224), ui_rgba(0x0C0904, 235), 1);
    ui_rounded_outline(c->list, b.x0, b.y0, b.x1, b.y1, r, u, ui_rgba(UI_ORANGE_GOLD, 87));
    // The accent bar along the top: three pieces between the colour stops, each a rounded box
    // reaching past its piece (rounded like the panel only at the panel's ends) and clipped
    // to the piece and the bar's height.
    const double at[4] = {0, 0.38, 0.62, 1.0};
    const uint32_t stops[4] = {ui_rgba(UI_GOLD, 255), ui_rgba(UI_ORANGE_GOLD, 255),
                               ui_rgba(UI_ORANGE_GOLD, 64), ui_rgba(UI_ORANGE, 255)};
    const double width = b.x1 - b.x0;
    for (int i = 0; i < 3; ++i) {
        const double left = b.x0 + width * at[i], right = b.x0 + width * at[i + 1];
        const UiRect clip = {int32_t(floor(left + 0.5)), int32_t(floor(b.y0)), int32_t(floor(right + 0.5)),
                             int32_t(floor(b.y0 + 2 * u + 0.5))};
        ui_list_set_clip(c->list, &clip);
        const double from = i == 0 ? left : left - r, to = i == 2 ? right : right + r;
        const double span = right - left;
        const uint32_t c1 = ui_colour_mix(stops[i], stops[i + 1], span > 0 ? (from - left) / span : 0);
        const uint32_t c2 = ui_colour_mix(stops[i], stops[i + 1], span > 0 ? (to - left) / span : 1);
        ui_rounded_box(c->list, from, b.y0, to, b.y0 + 2 * u + 8 * u, r, c1, c2, 0);
    }
    ui_list_set_clip(c->list, nullptr);
}

void ui_page_title(const UiCanvas* c, double x, double y, double width, const char* text, int rules) {
    const int style = c->japanese ? UI_STYLE_REGULAR : UI_STYLE_ITALIC;
    const double middle = x + width / 2;
    const double title =
        ui_text(c, 32, style, text, middle, y + 32, UI_GOLD, 255, UI_ALIGN_CENTRE, UI_SHADOW_SOFT, 0.05);
    if (!rules) return;
    const double half = title / 2;
    const double left0 = x + 24, left1 = middle - half - 17.6, right0 = middle + half + 17.6,
                 right1 = x + width - 24;
    if (!(left1 > left0)) return;
    const double top = px_y(c, y + 31.5), bottom = px_y(c, y + 32.5);
    ui_rounded_box(c->list, px_x(c, left0), top, px_x(c, left1), bottom, 0, ui_rgba(UI_ORANGE_GOLD, 0),
                   ui_rgba(UI_ORANGE_GOLD, 140), 0);
    ui_rounded_box(c->list, px_x(c, right0), top, px_x(c, right1), bottom, 0, ui_rgba(UI_ORANGE_GOLD, 140),
                   ui_rgba(UI_ORANGE_GOLD, 0), 0);
}

void ui_row_box(const UiCanvas* c, double x, double y, double w, double h, int selected) {
    const Box b = box_of(c, x, y, w, h);
    const double u = b.u, r = 3 * u;
    if (!selected) {
        ui_rounded_box(c->list, b.x0, b.y0, b.x1, b.y1, r, ui_rgba(0xFFC83C, 9), ui_rgba(0xFFC83C, 9), 0);
        ui_rounded_outline(c->list, b.x0, b.y0, b.x1, b.y1, r, u, ui_rgba(UI_ORANGE_GOLD, 87));
        return;
    }
    const double width = b.x1 - b.x0, height = b.y1 - b.y0;
    ui_rounded_glow(c->list, b.x0, b.y0, b.x1, b.y1, r, 18 * u, ui_rgba(0xFF6E14, 63), 0);
    ui_rounded_box(c->list, b.x0, b.y0, b.x1, b.y1, r, ui_rgba(0xB4470A, 255), ui_rgba(0x6A2206, 255), 0);
    clip_inside(c, b);
    ui_radial_gradient(c->list, b.x0, b.y0, b.x1, b.y1, b.x0, b.y1, 0.9 * width, 1.6 * height, 0.65,
                       ui_rgba(0xFFC43C, 115));
    ui_list_set_clip(c->list, nullptr);
    ui_rounded_box(c->list, b.x0 + u, b.y1 - 13 * u, b.x1 - u, b.y1 - u, r, ui_rgba(0xFFAA28, 0),
                   ui_rgba(0xFFAA28, 56), 1);
    ui_fill_rect(c->list, b.x0 + 2 * u, b.y0 + u, b.x1 - 2 * u, b.y0 + 2 * u, ui_rgba(0xFFDE96, 89));
    ui_rounded_outline(c->list, b.x0, b.y0, b.x1, b.y1, r, u, ui_rgba(0xFFBA50, 191));
}

void ui_button_box(const UiCanvas* c, double x, double y, double w, double h, double shine) {
    const Box b = box_of(c, x, y, w, h);
    const double u = b.u, r = 3 * u;
    const double width = b.x1 - b.x0, height = b.y1 - b.y0, middle = (b.y0 + b.y1) / 2;
    ui_rounded_glow(c->list, b.x0, b.y0, b.x1, b.y1, r, 18 * u, ui_rgba(0xFFC81E, 70), 0);
    ui_rounded_box(c->list, b.x0, b.y0, b.x1, b.y1, r, ui_rgba(0x6E4A06, 255), ui_rgba(0x382403, 255), 0);
    clip_inside(c, b);
    ui_radial_gradient(c->list, b.x0, b.y0, b.x1, b.y1, b.x0, middle, 0.8 * width, 1.6 * height, 0.7,
                       ui_rgba(0xFFC828, 77));
    if (shine > 0 && shine < 1) {
        const double d = 0.35 * width, cx = (width + 2 * d) * shine + b.x0 - d;
        ui_radial_gradient(c->list, cx - d, b.y0, cx + d, b.y1, cx, middle, d, 2 * height, 1.0,
                           ui_rgba(0xFFE6A0, 41));
    }
    ui_list_set_clip(c->list, nullptr);
    ui_rounded_glow(c->list, b.x0, b.y0, b.x1, b.y1, r, 12 * u, ui_rgba(0xFFC81E, 64), 1);
    ui_rounded_outline(c->list, b.x0, b.y0, b.x1, b.y1, r, 2 * u, ui_rgba(UI_GOLD, 255));
}

void ui_separator(const UiCanvas* c, double x0, double x1, double y) {
    const double top = px_y(c, y);
    ui_fill_rect(c->list, px_x(c, x0), top, px_x(c, x1), top + c->scale, ui_rgba(UI_ORANGE_GOLD, 56));
}

void ui_chevron(const UiCanvas* c, double x, double y, double size, double thickness, int direction,
                uint32_t colour, uint32_t alpha) {
    const double X = px_x(c, x), Y = px_y(c, y);
    const double m = size / 18 * c->scale, width = size * thickness / 18 * c->scale;
    const uint32_t col = ui_rgba(colour, alpha);
    double px, py, ax0, ay0, ax1, ay1;
    if (direction == 0) {
        px = X + 3 * m, py = Y, ax0 = ax1 = X - 3 * m, ay0 = Y - 7 * m, ay1 = Y + 7 * m;
    } else if (direction == 1) {
        px = X - 3 * m, py = Y, ax0 = ax1 = X + 3 * m, ay0 = Y - 7 * m, ay1 = Y + 7 * m;
    } else if (direction == 2) {
        px = X, py = Y - 3 * m, ax0 = X - 7 * m, ax1 = X + 7 * m, ay0 = ay1 = Y + 3 * m;
    } else {
        px = X, py = Y + 3 * m, ax0 = X - 7 * m, ax1 = X + 7 * m, ay0 = ay1 = Y - 3 * m;
    }
    ui_line(c->list, ax0, ay0, px, py, width, col);
    ui_line(c->list, ax1, ay1, px, py, width, col);
}

void ui_gem(const UiCanvas* c, double x, double y, double size) {
    const double X = px_x(c, x), Y = px_y(c, y), u = c->scale, g = size / 2 * u;
    const double cs = 0.70710678118654752, sn = cs; // a turn of 45 degrees
    const double turn[9] = {cs, -sn, X - cs * X + sn * Y, sn, cs, Y - sn * X - cs * Y, 0, 0, 1};
    ui_list_set_transform(c->list, turn);
    ui_rounded_glow(c->list, X - g, Y - g, X + g, Y + g, 0, 14 * u, ui_rgba(0xFFC828, 77), 0);
    ui_list_set_transform(c->list, nullptr);
    const uint32_t white = ui_rgba(0xFFFFFF, 255), dark = ui_rgba(UI_DARK_OUTLINE, 255);
    ui_soft_diamond(c->list, X, Y, (3.5 * u + g) * SQRT2, white, white, 0.5, white);
    ui_soft_diamond(c->list, X, Y, (2 * u + g) * SQRT2, dark, dark, 0.5, dark);
    ui_soft_diamond(c->list, X, Y, g * SQRT2, ui_rgba(0xFFF07A, 255), ui_rgba(UI_GOLD, 255), 0.45,
                    ui_rgba(UI_ORANGE_GOLD, 255));
}

void ui_glow_dot(const UiCanvas* c, double x, double y, double alpha) {
    const double X = px_x(c, x), Y = px_y(c, y), u = c->scale;
    const uint32_t a = alpha_times(alpha, 1);
    ui_radial_gradient(c->list, X - 13 * u, Y - 13 * u, X + 13 * u, Y + 13 * u, X, Y, 13 * u, 13 * u, 1.0,
                       ui_rgba(UI_GOLD, alpha_times(alpha, 0.45)));
    ui_rounded_box(c->list, X - 5 * u, Y - 5 * u, X + 5 * u, Y + 5 * u, 5 * u, ui_rgba(UI_GOLD, a),
                   ui_rgba(UI_GOLD, a), 0);
}

void ui_star(const UiCanvas* c, double x, double y, double size, int filled) {
    const double k = size / 100 * c->scale, X = px_x(c, x), Y = px_y(c, y) + 4 * k;
    if (filled)
        ui_star_shape(c->list, X, Y, 50 * k, 0.385, 6 * k, ui_rgba(UI_GOLD, 255),
                      ui_rgba(UI_DARK_OUTLINE, 255));
    else
        ui_star_shape(c->list, X, Y, 50 * k, 0.385, 7 * k, 0, ui_rgba(UI_ORANGE_GOLD, 140));
}

void ui_lock_icon(const UiCanvas* c, double x, double y, double size, uint32_t colour) {
    const double k = size / 16, f = 2 * k * c->scale;
    const uint32_t col = ui_rgba(colour, 255);
    ui_rounded_outline(c->list, px_x(c, x + 2 * k) - f / 2, px_y(c, y - k) - f / 2,
                       px_x(c, x + 14 * k) + f / 2, px_y(c, y + 8 * k) + f / 2, 1.5 * k * c->scale + f / 2, f,
                       col);
    ui_line(c->list, px_x(c, x + 5 * k), px_y(c, y - k), px_x(c, x + 5 * k), px_y(c, y - 4 * k), f, col);
    ui_line(c->list, px_x(c, x + 11 * k), px_y(c, y - k), px_x(c, x + 11 * k), px_y(c, y - 4 * k), f, col);
    ui_ring(c->list, px_x(c, x + 8 * k), px_y(c, y - 4 * k), 3 * k * c->scale, f, 1, col);
}

void ui_switch(const UiCanvas* c, double x, double y, int on) {
    const Box b = box_of(c, x, y - 11, 46, 22);
    const double u = b.u, r = 3 * u;
    const uint32_t body = on ? ui_rgba(0xC9780E, 255) : ui_rgba(0x000000, 89);
    ui_rounded_box(c->list, b.x0, b.y0, b.x1, b.y1, r, body, body, 0);
    ui_rounded_outline(c->list, b.x0, b.y0, b.x1, b.y1, r, u,
                       on ? ui_rgba(UI_ORANGE_GOLD, 255) : ui_rgba(0xB9AE98, 128));
    UiCanvas latin_canvas = *c;
    latin_canvas.japanese = 0;
    ui_text(&latin_canvas, 13, UI_STYLE_BOLD, on ? "ON" : "OFF", x + 23.52, y, on ? 0xFFFFFF : 0x7F7564, 255,
            UI_ALIGN_CENTRE, UI_SHADOW_NONE, 0.08);
}

// ---- Easing.

double ui_ease_cubic_bezier(double x1, double y1, double x2, double y2, double t) {
    if (t <= 0) return 0;
    if (t >= 1) return 1;
    // The parameter whose x is t: Newton steps, kept inside a bisection bracket.
    double lo = 0, hi = 1, s = t;
    for (int round = 0; round < 4; ++round) {
        for (int step = 0; step < 8; ++step) {
            const double x = bezier(x1, x2, s) - t;
            if (x > 0)
                hi = s;
            else
                lo = s;
            const double slope = bezier_slope(x1, x2, s);
            double next = fabs(slope) > 1e-12 ? s - x / slope : (lo + hi) / 2;
            if (!(next > lo && next < hi)) next = (lo + hi) / 2;
            s = next;
        }
    }
    return bezier(y1, y2, s);
}

double ui_ease_out(double t) {
    if (t <= 0) return 0;
    if (t >= 1) return 1;
    double s = t;
    for (int step = 0; step < 8; ++step) {
        const double slope = bezier_slope(0.2, 0.2, s);
        if (fabs(slope) < 1e-6) break;
        s -= (bezier(0.2, 0.2, s) - t) / slope;
    }
    return bezier(0.8, 1.0, s);
}

double ui_lerp(double a, double b, double t) {
    return a + (b - a) * t;
}

int ui_utf8_to_wide(const char* text, wchar_t* out, int max) {
    int n = 0;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text ? text : "");
    while (*p && n < max) {
        uint32_t code = 0xFFFD;
        int extra = 0;
        if (*p < 0x80)
            code = *p, extra = 0;
        else if ((*p & 0xE0) == 0xC0)
            code = *p & 0x1F, extra = 1;
        else if ((*p & 0xF0) == 0xE0)
            code = *p & 0x0F, extra = 2;
        else if ((*p & 0xF8) == 0xF0)
            code = *p & 0x07, extra = 3;
        else
            extra = -1;
        ++p;
        if (extra < 0) {
            code = 0xFFFD;
        } else {
            for (int i = 0; i < extra; ++i) {
                if ((*p & 0xC0) != 0x80) {
                    code = 0xFFFD;
                    extra = -1;
                    break;
                }
                code = code << 6 | (*p & 0x3F);
                ++p;
            }
        }
        if (code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) code = 0xFFFD;
        if (code >= 0x10000) {
            if (n + 2 > max) break;
            code -= 0x10000;
            out[n++] = wchar_t(0xD800 + (code >> 10));
            out[n++] = wchar_t(0xDC00 + (code & 0x3FF));
        } else {
            out[n++] = wchar_t(code);
        }
    }
    out[n] = 0;
    return n;
}
