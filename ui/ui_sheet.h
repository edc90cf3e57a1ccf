#pragma once
// The letters' and pictures' sheet: one 4096 x 4096 texture (UI texture slot 0) that letters
// and small pictures share, packed in shelves. When it is full it is started again: its
// generation grows, every draw list goes out of date and the pictures kept in it are put back.
// Main thread only.
#include <stdint.h>

enum : int32_t {
    UI_SHEET_SIZE = 4096,
    UI_SHEET_SHELVES = 512,
};

struct UiSheetShelf {
    int32_t y, height, used_width;
};

struct GlyphSheet {
    int32_t texture_made; // slot 0's texture exists
    UiSheetShelf shelves[UI_SHEET_SHELVES];
    int32_t shelf_count;
    int32_t total_height;   // of all shelves
    uint32_t letters_drawn; // ever: the letters stamp of the draw lists
    uint32_t generation;    // grows by one at every restart
};
extern GlyphSheet ui_glyph_sheet;

// Room for a w x h box (with a one-pixel gutter round it): 1 with its place in *x, *y, else 0
// (too large, no texture, or the sheet is full). Makes the sheet's texture when missing.
int ui_sheet_place(int32_t w, int32_t h, int32_t* x, int32_t* y);

// Starts the sheet again: generation + 1, shelves emptied, texture let go, the sheet's
// pictures placed and written again; logs "overlays: the letters' sheet was full and is
// started again".
void ui_sheet_restart(void);

// The sheet as at start, without touching textures (for tests).
void ui_sheet_reset_for_tests(void);
