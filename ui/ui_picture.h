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
    UI_PICTURE_IN_SHEET_MAX = 320, // width and height both at most this: into the sheet
    UI_OWN_TEXTURES = 127,         // slots 1-127
};

// Registers width x height pixels (32-bit words in the sheet's memory order, 0xAARRGGBB, the
// colours premultiplied by alpha); the pixels are copied, so the caller frees its buffer.
// 0 when width or height is not positive, before the renderer installed its texture hooks,
// when all 1024 handles are used, or when no place in the sheet (after one restart) or no own
// texture could be had.
UiPicture ui_picture_add(int32_t width, int32_t height, const uint32_t* pixels);

// Frees a picture: its own texture, or its copy of the pixels (its place in the sheet stays
// taken until the next restart). Nothing for a handle outside 1-1024 or not in use.
void ui_picture_free(UiPicture handle);

// The picture's size; 0 x 0 for a handle not in use.
void ui_picture_size(UiPicture handle, int32_t* width, int32_t* height);

// Draws the picture onto four corners (top-left, top-right, bottom-right, bottom-left; canvas
// pixels in xs, ys) with the picture's coordinates 0..1 at each corner in us, vs, multiplied
// by colour (packed premultiplied; 0xFFFFFFFF white). Nothing for a handle not in use.
void ui_draw_picture_quad(UiDrawList* list, UiPicture handle, const double xs[4], const double ys[4],
                          const double us[4], const double vs[4], uint32_t colour);

// After a sheet restart: places and writes every sheet picture again, in handle order; one
// that finds no place keeps its former coordinates. Called by ui_sheet_restart.
void ui_sheet_refill_pictures(void);

// Frees every picture (for tests).
void ui_pictures_reset_for_tests(void);
