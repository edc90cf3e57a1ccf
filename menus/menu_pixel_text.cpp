// The pixel text helpers: text drawn at a point with its ink centred, its width, and filled
// rectangles by colour code, in window pixels of the menu's draw list.
#include "menus/menu_text.h"

#include <windows.h>
#include <math.h>

#include "menus/menu_draw.h"
#include "ui/ui_canvas.h"
#include "ui/ui_list.h"
#include "ui/ui_shapes.h"

MenuPixelText menu_pixel_text = {UI_FONT_DEFAULT, 0xFFFFFFFF, 0, 0};
int32_t menu_icon_shadow;

namespace {

enum { DRAW_UNITS = 511, MEASURE_UNITS = 255 };

// The text as it is drawn in the current lettering: UTF-16, folded for the Japanese face, in
// capitals for the Latin faces unless the switch keeps the case.
int prepare(const char* utf8, wchar_t* out, int max) {
    const int n = ui_utf8_to_wide(utf8 ? utf8 : "", out, max);
    const int face = ui_font_face(menu_pixel_text.font);
    if (face == 3)
        ui_fold_halfwidth(out, n);
    else if (face <= 2 && !menu_pixel_text.no_capitals && n > 0)
        CharUpperBuffW(out, (DWORD)n);
    return n;
}

} // namespace

int menu_text_width(const char* utf8) {
    wchar_t text[MEASURE_UNITS + 1];
    const int n = prepare(utf8, text, MEASURE_UNITS);
    return (int)ceil(ui_text_advance(menu_pixel_text.font, text, n));
}

static double top_of(const wchar_t* text, int n, int centre_y) {
    UiRect ink;
    ui_text_ink_rect(menu_pixel_text.font, text, n, 0, &ink);
    if (ink.right <= ink.left || ink.bottom <= ink.top) {
        ink.top = 0;
        ink.bottom = ui_font_line_height(menu_pixel_text.font);
    }
    return centre_y - (ink.top + ink.bottom) / 2.0;
}

double menu_text_top(const char* utf8, int centre_y) {
    wchar_t text[DRAW_UNITS + 1];
    const int n = prepare(utf8, text, DRAW_UNITS);
    return top_of(text, n, centre_y);
}

int menu_draw_text_at(const char* utf8, int x, int centre_y) {
    wchar_t text[DRAW_UNITS + 1];
    const int n = prepare(utf8, text, DRAW_UNITS);
    if (n <= 0) return 0;
    const double effect = menu_pixel_text.effect;
    const double width =
        ui_draw_text_wide(&menu_draw_state.list, menu_pixel_text.font, text, n, x, top_of(text, n, centre_y),
                          menu_pixel_text.colour, effect, effect > 0 ? ui_rgba(0, 255) : 0);
    return (int)ceil(width);
}

void menu_fill_code(int x0, int y0, int x1, int y1, uint32_t code) {
    const uint32_t colour = code == 0x1A1212 ? ui_rgba(0x12121A, 236) : ui_colour_from_bgr(code);
    ui_fill_rect(&menu_draw_state.list, x0, y0, x1, y1, colour);
}
