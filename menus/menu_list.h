#pragma once
// The list pages: most menu pages are vertical lists of rows in a gold-trimmed panel centred on
// the game picture. Their layout from the items, their drawing on the 1440 x 1080 canvas, the
// rows' values, key hints and footers, the moving highlight, and the tab strip of the
// REVERSALS and COUNTER SKILL pages. Sizes are design units unless pixels are said. Main thread.
#include <stdint.h>

#include "menus/menu_text.h"
#include "ui/ui_canvas.h"

struct MenuItem;

enum { MENU_FOOTER_KEYS = 3, MENU_TITLE_SIZE = 96 };

// One page's layout, made on the stack for each drawing.
struct MenuListLayout {
    UiCanvas canvas;
    double panel_x, panel_y, width, height;
    double value_width;
    double first_row_y, rows_end;
    double hint_width;
    double help_height;
    double top_extra;
    int32_t footer_count;
    KeyHint footer[MENU_FOOTER_KEYS];
    char title[MENU_TITLE_SIZE];
};

// Row colours.
enum : uint32_t {
    MENU_ROW_WHITE = 0xFFFFFF,
    MENU_ROW_TEXT = 0xF4ECDD,
    MENU_ROW_DISABLED = 0x7F7564,
    MENU_SECONDARY = 0xB9AE98,
    MENU_ACCENT = 0xF2B11C,
    MENU_HIGHLIGHT = 0xFFD200,
};

// Lays the current page out for the game picture's rectangle (pixels) and begins its canvas.
void menu_list_layout(MenuListLayout* out, double x, double y, double w, double h);
// Draws the current page as a list page.
void menu_draw_list_page(double x, double y, double w, double h);
void menu_draw_list_row(MenuListLayout* layout, int item, double y);
// 0 label only, 1 opens a page, 2 a value between arrows, 3 a plain value.
int menu_row_kind(const MenuItem* item);
// 1 with the row's key hint in out.
int menu_row_key_hint(const MenuItem* item, KeyHint* out);
// A row's plain value as it is shown: title-cased, " x " before a digit made " × ".
void menu_row_value_text(const char* value, char* out, int size);
// A row's text (size 19) cut from its end, whole characters at a time, with "…" until it fits
// room design units (the wallpaper's name, the training pages' moves).
void menu_fit_row_text(const UiCanvas* canvas, const char* text, double room, char* out, int size);
// Draws a row's value centred on x: the width drawn.
double menu_draw_row_value(const UiCanvas* canvas, const MenuItem* item, double x, double y, uint32_t colour,
                           uint32_t alpha, int shadow);
int menu_page_footer_keys(KeyHint out[MENU_FOOTER_KEYS]);
void menu_draw_footer(MenuListLayout* layout, double y);
// The highlight's y for a target: it glides there in 90 ms; a new key makes it jump.
double menu_highlight_y(int key, double target_y);
// The pulsing alpha 0-255 of the waiting dots.
int menu_pulse_alpha(void);
// The tab strip centred in x .. x + width at y; the selected tab underlined. Its width.
double menu_draw_tabs(const UiCanvas* canvas, double x, double width, double y, const char* const labels[],
                      int count, int selected);
// The canvas of the list's pages is Japanese with the language.
int menu_japanese(void);
