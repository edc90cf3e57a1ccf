#pragma once
// The letters' and pictures' sheet: one 4096 x 4096 texture (UI texture slot 0) that letters
// and small pictures share, packed in shelves, with the glyph table of the letters drawn into
// it, the ring of letters deferred to later loop passes and the frame's drawing budget. When
// it is full (no room, or 12000 letters) it is started again: its generation grows, every
// draw list goes out of date and the pictures kept in it are put back.
//
// The record is the lettering code's (ui_letters.cpp) and the pictures' (ui_picture.cpp);
// others read ui_generation and the counters through ui_letters.h. Main thread only.
#include <stdint.h>

enum : int32_t {
    UI_SHEET_SIZE = 4096,
    UI_SHEET_SHELVES = 512,
    UI_GLYPH_SLOTS = 16384, // the glyph table, open addressing
    UI_GLYPHS_MAX = 12000,  // letters in the sheet at most; the deferred ring's size
};

struct UiSheetShelf {
    int32_t y, height, used_width;
};

enum : int32_t {
    UI_GLYPH_EMPTY = 0,
    UI_GLYPH_DRAWN = 1,
    UI_GLYPH_WAITING = 2, // asked for, to be drawn by a later ui_letters_work
};

// A slot of the glyph table: one letter of one lettering, effect and sub-pixel phase.
struct UiGlyph {
    int32_t state;
    int32_t font;       // the UiFont handle
    int32_t effect_key; // trunc(effect x 64 + 0.5)
    int32_t phase;      // 0 .. the lettering's x phases - 1
    uint16_t code;      // a UTF-16 unit
    double effect;      // 0 none, > 0 a hard outline of that width, < 0 a soft glow of that radius
    int32_t advance;    // in the lettering's advance unit
    int32_t sheet_x, sheet_y, width, height;          // the box in the sheet; width 0: no pixels
    int32_t x_offset, y_offset;                       // the box from the pen's whole pixel and the line's top
    int32_t ink_left, ink_top, ink_right, ink_bottom; // letter coverage above 32, like the offsets
};

struct GlyphSheet {
    int32_t texture_made; // slot 0's texture exists
    UiSheetShelf shelves[UI_SHEET_SHELVES];
    int32_t shelf_count;
    int32_t total_height; // of all shelves
    UiGlyph glyphs[UI_GLYPH_SLOTS];
    int32_t glyph_count;         // letters in the sheet (drawn or waiting)
    int32_t ring[UI_GLYPHS_MAX]; // glyph slot numbers waiting, oldest first from ring_start
    int32_t ring_start, ring_count;
    double budget_ms;           // left for drawing letters this pass
    int32_t defer;              // new letters past the budget wait for later passes
    int32_t restart_requested;  // carried out by the next ui_letters_work
    int32_t grace;              // passes after a restart in which nothing is deferred
    uint32_t letters_requested; // glyph entries ever made
    uint32_t letters_drawn;     // ever: the letters stamp of the draw lists
    uint32_t report_drawn;      // since the last ui_log_letters
    double report_ms;
    uint32_t generation; // grows by one at every restart
};
extern GlyphSheet ui_glyph_sheet;

// Room for a w x h box (with a one-pixel gutter round it): 1 with its place in *x, *y, else 0
// (too large, no texture, or the sheet is full). Makes the sheet's texture when missing.
int ui_sheet_place(int32_t w, int32_t h, int32_t* x, int32_t* y);

// Makes the sheet's texture when it is missing: 1 when it exists.
int ui_sheet_texture(void);

// Starts the sheet again: generation + 1, shelves, glyph table and deferred ring emptied,
// two grace passes, texture let go, the sheet's pictures placed and written again; logs
// "overlays: the letters' sheet was full and is started again".
void ui_sheet_restart(void);

// The sheet as at start, without touching textures (for tests).
void ui_sheet_reset_for_tests(void);
