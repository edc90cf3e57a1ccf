#pragma once
// The game's text printing, as the main loop uses it. Main thread (the game's fiber).
#include <stdint.h>

// A text entry (64 bytes): the draw-layer queue's scene texts and the single print entry.
struct TextEntry {
    int16_t x, y;
    int32_t style; // the row of the text style table
    char text[56]; // zero-terminated: at most 55 characters
};
static_assert(sizeof(TextEntry) == 64, "TextEntry");

// Renders the glyphs asked for since the last pass into their pictures; once a pass,
// before the draw layers, while the glyphs-changed byte is set.
void text_glyph_refresh(void);

// Prepares the glyph cache at start-up (the start-up files' last step): the font file loaded
// into load slot 6 and the cache's record put in place.
void text_glyph_cache_init(void);

// Draws an entry: style 0 through the cell printer (its result), others from the font sheet (0).
int text_draw_entry(const TextEntry* entry, float depth);
// Print colour -1, cell size 8 x 8.
void text_reset_print(void);

// A game name (8 codes, code c the character c + 32) as text: out gets 8 characters (code 0x3E
// as "^Y" in text_decode_name) and a terminator (out needs 17 bytes). The result is the count of
// codes up to the last non-zero one.
int32_t text_decode_name(const uint8_t* name, char* out);

// Draws a text as one lettering in font 3 at (x, y) (right-aligned at x when align_right); the
// size is in units of the height of "H" drawn at 20. 1 when drawn.
int text_draw_lettering(const char* text, float x, int align_right, float y, float size, float depth);

// Draw layer 23: the pending message record's message, when one is pending.
void text_show_pending_message(void);
