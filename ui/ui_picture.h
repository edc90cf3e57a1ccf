#pragma once
// Pictures of the program's own screens: registered once from their pixels, drawn into draw
// lists as shape kind 1. Pictures of at most 320 x 320 live in the letters' and pictures'
// sheet (so a page of text and icons stays one draw); larger ones get a texture of their own
// (slots 1-127). Main thread only (pictures decoded on other threads are registered here).
#include <stdint.h>

struct UiDrawList;

// A picture handle: 1-1024, 0 for none or failure.
typedef int32_t UiPicture;

enum : int32_t {
    UI_PICTURES = 1024,
    UI_PICTURE_MIRROR = 1,         // ui_draw_picture's flags: left and right exchanged,
    UI_PICTURE_FLIP = 2,           // top and bottom exchanged,
    UI_PICTURE_TURN = 4,           // the axes exchanged (with a mirror or a flip: a quarter turn)
    UI_PICTURE_IN_SHEET_MAX = 320, // width and height both at most this: into the sheet
    UI_OWN_TEXTURES = 127,         // slots 1-127
};

// Registers width x height pixels (32-bit words in the sheet's memory order, 0xAARRGGBB, the
// colours premultiplied by alpha); the pixels are copied, so the caller frees its buffer.
// 0 when width or height is not positive, before the renderer installed its texture hooks,
// when all 1024 handles are used, or when no place in the sheet (after one restart) or no own
// texture could be had.
UiPicture ui_picture_add(int32_t width, int32_t height, const uint32_t* pixels);
// In place: every pixel's first three bytes multiplied by its fourth / 255 (the first and third
// then swapped when asked), then the picture halved up to halvings times by 2 x 2 averaging
// ((sum + 2) / 4 a byte), stopping once a side is 1; *width and *height follow. For the game's
// face pictures the pages draw small.
void ui_picture_premultiply_halve(uint8_t* pixels, int32_t* width, int32_t* height, int halvings,
                                  int swap_first_third);

// Frees a picture: its own texture, or its copy of the pixels (its place in the sheet stays
// taken until the next restart). Nothing for a handle outside 1-1024 or not in use.
void ui_picture_free(UiPicture handle);

// The picture's size; 0 x 0 for a handle not in use.
void ui_picture_size(UiPicture handle, int32_t* width, int32_t* height);

// Draws the picture into the rectangle x0..x1 x y0..y1 (canvas pixels), multiplied by colour
// (packed premultiplied; no alpha test), as flags (UI_PICTURE_*) turn it. Nothing for a
// handle not in use.
void ui_draw_picture(UiDrawList* list, UiPicture handle, double x0, double y0, double x1, double y1,
                     uint32_t colour, uint32_t flags);

// Draws the picture onto four corners (top-left, top-right, bottom-right, bottom-left; canvas
// pixels in xs, ys) with the picture's coordinates 0..1 at each corner in us, vs, multiplied
// by colour (packed premultiplied; 0xFFFFFFFF white). Nothing for a handle not in use.
void ui_draw_picture_quad(UiDrawList* list, UiPicture handle, const double xs[4], const double ys[4],
                          const double us[4], const double vs[4], uint32_t colour);

// Draws the picture onto a triangle (corners in xs, ys, picture coordinates in us, vs) in
// white; never clipped.
void ui_draw_picture_triangle(UiDrawList* list, UiPicture handle, const double xs[3], const double ys[3],
                              const double us[3], const double vs[3]);

// After a sheet restart: places and writes every sheet picture again, in handle order. One
// that no longer finds room moves to a texture of its own when a slot is free, else it draws
// nothing until a later restart finds it room (logged once); its handle stays valid. Called
// by ui_sheet_restart.
void ui_sheet_refill_pictures(void);

// Frees every picture (for tests).
void ui_pictures_reset_for_tests(void);
