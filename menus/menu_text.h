#pragma once
// The menus' text pieces drawn in window pixels and on the canvas pages: the pixel text
// helpers, key caps and the key-hint bar, title-casing and line breaking. Everything draws
// into the menu's draw list (menu_draw_state.list) and runs on the main thread.
#include <wchar.h>
#include <stdint.h>

#include "ui/ui_letters.h"
#include "ui/ui_prompts.h"

struct UiCanvas;
struct UiDrawList;

// ---- Pixel text: the current lettering, colour (packed), effect size (pixels; the letters'
// outline in black) and no-capitals switch. Routines that change the lettering or the switch
// put the previous value back before they return.
struct MenuPixelText {
    UiFont font;
    uint32_t colour;
    double effect;
    int32_t no_capitals;
};
extern MenuPixelText menu_pixel_text;
// The icon-shadow switch of the button prompts: icons get a drop shadow while it is on.
extern int32_t menu_icon_shadow;

// Draws text with its left edge at x and its ink box vertically centred on centre_y: the
// width in pixels. Latin text in the menu's Latin faces (0-2) is drawn in capitals unless the
// no-capitals switch is on; Japanese text (face 3) is folded to half-width forms.
int menu_draw_text_at(const char* utf8, int x, int centre_y);
// The width that text has when drawn so.
int menu_text_width(const char* utf8);
// The top of the line menu_draw_text_at draws the text at for centre_y: its ink box centred,
// or, while none of its letters is in the sheet yet, the lettering's line height.
double menu_text_top(const char* utf8, int centre_y);
// Fills a pixel rectangle with a 0xBBGGRR code made opaque; 0x1A1212 gives the panel colour
// 0x12121A at alpha 236.
void menu_fill_code(int x0, int y0, int x1, int y1, uint32_t code);

// ---- Key caps.

// The caption of a pad button ("↑", "L3", "LS↑", else its name in capitals).
void menu_pad_button_caption(int32_t buttons, char* out, int size);
// A cap's width and its drawing (top-left at x, y, height h) in the menu's prompt mode (pad
// buttons or keys, MenuState.pad_prompts): the width in pixels.
int menu_key_cap_width(int height, int32_t buttons, const char* key_text);
int menu_draw_key_cap(int x, int y, int height, int32_t buttons, const char* key_text);
int menu_draw_drawn_cap(int x, int y, int height, const char* caption, uint32_t fill, uint32_t caption_colour,
                        int disc);
// The picture of a drawn cap's shape, made once and kept (at most 64 shapes; past them the
// oldest is freed and its slot reused).
enum { MENU_CAP_SHAPES = 64 };
int32_t menu_cap_shape_picture(int width, int height, uint32_t fill, uint32_t pen, int pen_width, int disc);
// The REPLAYS and online pages' fixed action keys: with a list it draws (left edge at x,
// centred on y), without it measures. The width in pixels.
double menu_draw_action_key(UiDrawList* list, int action, double x, double y, double height);
// Canvas forms of the caps (design units).
double menu_draw_canvas_key(const UiCanvas* canvas, int32_t buttons, const char* key_text, double x,
                            double centre_y, double height);
double menu_canvas_key_width(const UiCanvas* canvas, int32_t buttons, const char* key_text, double height);
double menu_key_hint_width(const UiCanvas* canvas, const KeyHint* hint, double height);
double menu_draw_key_and_label(const UiCanvas* canvas, const KeyHint* hint, double x, double centre_y,
                               double cap_height, double label_size, double gap, uint32_t colour, int shadow);
double menu_key_and_label_width(const UiCanvas* canvas, const KeyHint* hint, double cap_height,
                                double label_size, double gap);
// Forgets the cached cap shapes (for tests, whose pictures do not live for the run).
void menu_caps_reset_for_tests(void);

// ---- The key-hint bar (pixels).

// The bar of the current page (PATCH NOTES, the online pages): the count filled.
enum { MENU_HINTS = 16 };
int menu_key_hints(KeyHint* hints);
void menu_draw_hints(const KeyHint* hints, int count, int x, int y, int size);
int menu_hints_width(const KeyHint* hints, int count, int size);
// A prompt kind's key name, and two kinds' names joined by a tab.
const char* menu_prompt_key(int kind);
const char* menu_prompt_keys(int kind, int second_kind);

// ---- Title-casing and line breaking.

// Copies text into out (size bytes); English texts get their words' first letters raised,
// small words after the first lowered; Japanese texts are copied as they are.
void menu_title_case(const char* text, char* out, int size);
// The break position at or before pos for a line starting at start.
int menu_break_back(const wchar_t* text, int end, int start, int pos);
// Wraps utf8 to width at size on the canvas, draws each line centred on centre_x when draw is
// 1, and returns the block's height (0 for a text over 1022 units).
double menu_draw_wrapped_text(const UiCanvas* canvas, double size, const char* utf8, double centre_x,
                              double top, double width, uint32_t colour, int draw);
