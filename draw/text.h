#pragma once
// The game's text printing. Three printers live here:
//  - the glyph drawer: Shift-JIS strings drawn glyph by glyph from the game's 2-bit font through
//    a cache of small glyph pictures, rendered and uploaded when first needed (text_glyphs.cpp);
//  - the game's messages, laid out line by line and drawn as letterings with fighters' names
//    filled in (text_message.cpp);
//  - the 8 x 8 cell printer of the print context (text_print.cpp);
// and the text entries of the draw-layer queue, drawn from the 16 x 16-cell font sheet with
// embedded Shift-JIS runs (text_entries.cpp).
//
// All records live in GameMemory (they travel with states). Main thread (the game's fiber) only.

#include <stddef.h>
#include <stdint.h>
#include "draw/draw_records.h"
#include "draw/tex_slot_manager.h"

enum : uint32_t {
    GLYPH_BANKS = 2,
    GLYPH_SLOTS = 320,
    GLYPH_SLOTS_SMALL = 64,
    GLYPH_SIDE = 32,                // a glyph picture is 32 x 32 ARGB1555
    GLYPH_PICTURE_FIRST = 2352,     // slot s of bank k is sprite picture 2352 + 320 k + s
    GLYPH_USED = 1,                 // asked for this frame
    GLYPH_PENDING = 2,              // to be rendered by the next refresh
    GLYPH_READY = 4,                // rendered into its picture
    GLYPH_STYLES = 36,              // the style palettes
    GLYPH_FONT_FILE = 4,            // the font file's number in the file table
    GLYPH_FONT_SLOT = 6,            // the load slot it lies in
    GLYPH_FONT_HEAD = 16,           // bytes before the first glyph
    GLYPH_FONT_ROWS = 20,           // the font's rows a glyph
    GLYPH_FONT_ROW_BYTES = 5,       // 4 pixels a byte, 2 bits a pixel, the high bits first
    GLYPH_FONT_GLYPH_BYTES = 116,   // glyphs in JIS X 0208 order
    GLYPH_TEXTURE_AREA_BYTES = 2048 // the blank glyph's area (the pictures' data)
};

// The glyph cache (5336 bytes, in the font work spot; reached through the GameRef at
// gmem_text_font_place, that is gmem_text_drawer()).
struct GlyphCache {
    uint16_t image[GLYPH_SIDE * GLYPH_SIDE];  // the glyph being rendered, ARGB1555, row-major
    uint16_t codes[GLYPH_BANKS][GLYPH_SLOTS]; // 0 empty
    uint8_t flags[GLYPH_BANKS][GLYPH_SLOTS];  // GLYPH_USED | GLYPH_PENDING | GLYPH_READY
    uint8_t fonts[GLYPH_BANKS][GLYPH_SLOTS];  // the strings use font 1
    uint8_t styles[GLYPH_BANKS][GLYPH_SLOTS];
    uint8_t reserved_1480[8];
    int32_t rows[2]; // fonts 0 and 1 (the same font)
    int32_t row_bytes[2];
    int32_t glyph_bytes[2];
    uint8_t* font_data[2]; // the font file in load slot 6 (host pointers, tagged in states)
    int32_t next_slot[GLYPH_BANKS];
    int32_t bank; // the bank strings look up and take slots in; flips at each refresh
    uint32_t reserved_14bc;
    float scale_x, scale_y;
    float alpha;
    int32_t style;
    int32_t slot_count; // 320 or 64
    float mode_scale;   // the base size text_set_scale multiplies
};
static_assert(sizeof(GlyphCache) == 5336, "GlyphCache");
static_assert(offsetof(GlyphCache, codes) == 0x800 && offsetof(GlyphCache, flags) == 0xD00 &&
                  offsetof(GlyphCache, fonts) == 0xF80 && offsetof(GlyphCache, styles) == 0x1200 &&
                  offsetof(GlyphCache, rows) == 0x1488 && offsetof(GlyphCache, font_data) == 0x14A0 &&
                  offsetof(GlyphCache, next_slot) == 0x14B0 && offsetof(GlyphCache, bank) == 0x14B8 &&
                  offsetof(GlyphCache, scale_x) == 0x14C0 && offsetof(GlyphCache, style) == 0x14CC &&
                  offsetof(GlyphCache, mode_scale) == 0x14D4,
              "GlyphCache offsets");

// The cache the game's code draws with (null before text_glyph_cache_init).
GlyphCache* text_glyph_cache(void);

// Prepares the glyph cache at start-up (the start-up files' last step): the record cleared,
// font 0 = 20 rows of 5 bytes, 116 bytes a glyph, the font file loaded into load slot 6; font 1
// a copy of it; the record's GameRef stored; glyphs changed = 0.
void text_glyph_cache_init(void);

// Each screen's set-up: mode 0 320 slots at scale 1.0; 1 64 slots at 1.0; 2 320 slots at 1.2
// (glyphs changed = 2); 3 no slots made (count and scale kept). Clears the cache's image, codes,
// flags and the pictures' texture area, makes the glyph pictures of every slot (but for mode 3),
// and sets the scales, the banks' positions, bank 0 and text alpha 1.0.
void text_glyph_cache_reset(int32_t mode);

// Draws a Shift-JIS string at (x, y) with the cache's style, scales and alpha. A glyph asked for
// the first time shows from the second frame on; with every slot of the bank used this frame the
// rest of the string is not drawn.
void text_draw_string(GlyphCache* cache, const char* text, float x, float y, float depth);

// Renders the glyphs asked for since the last pass into their pictures, clears every used bit and
// flips the bank; once a pass, before the draw layers, while the glyphs-changed byte is set.
void text_glyph_refresh(void);

// The code of the glyph slot (either bank) whose picture's texture word equals the given one in
// its low 21 bits; 0 when none.
uint16_t text_glyph_code_of_texture(uint32_t texture_word);

// The style's colour 3 as 0xRRGGBB (each 5-bit channel x 255 / 31); styles from 36 on give style 0's.
uint32_t text_style_colour(int32_t style);

// The style palettes (36 styles of 4 ARGB1555 colours).
const uint16_t* text_style_palette(int32_t style);

// Shift-JIS: the JIS X 0208 index of a two-byte code ((row - 1) x 94 + (cell - 1) of its kuten
// position); negative for codes that name no position.
int32_t text_jis_index(uint16_t code);
// The glyph code a one-byte character is drawn with (a full-width code): "A" is 0x8560.
uint16_t text_half_width_code(uint8_t byte);

// ---------------------------------------------------------------- letterings and messages

// A colour range of a message line: from byte first on, the colour 0xRRGGBB.
struct TextColourRange {
    int32_t first;
    uint32_t colour;
};

// The height of the lettering of "H" (font 1) or of the Japanese kanji (font 2) at the size
// glyph rows x scale y x (1.25 font 1, 1.0 font 2); that size x 0.75 when no lettering is made.
float text_lettering_height(int32_t font);

// Draws a text as one lettering in font 3 at (x, y) (right-aligned at x when align_right); the
// size is in units of the height of "H" drawn at 20. 1 when drawn.
int text_draw_lettering(const char* text, float x, int align_right, float y, float size, float depth);

// Draws one message line as a lettering centred at x, its top at y; shown_up_to is the byte index
// up to which the line shows (-1 all), width_limit squeezes a wider line (0 none).
void text_draw_message_line(const char* text, const TextColourRange* ranges, int32_t range_count,
                            int32_t shown_up_to, float x, float y, float depth, float width_limit,
                            int32_t font);

// The y of n lines of height line_height between low and high, gaps at most gap_limit - height.
void text_spread_lines(int32_t n, float low, float high, float line_height, float gap_limit, float* out);

struct TextPlace {
    float x, y, depth;
};
// Shows message m of the message file in a style at a place; at most 8 lines.
void text_show_message(int32_t message, int32_t style, const TextPlace* place);
void text_show_message_in_box(int32_t message, int32_t box, int32_t style);
void text_show_message_tall(int32_t message, int32_t box, int32_t style);
// The pending message record (gmem_message_state): {message, box, style, pending}.
void text_show_pending_message(void);

// ---------------------------------------------------------------- the 8 x 8 print context

// The font texture of the print context (32 bytes): an 8 x 1024 strip of 128 cells of 8 x 8.
struct PrintFontTexture {
    TextureDescriptor descriptor;
    int32_t record; // the texture record it was made on, -1 none
    uint8_t reserved[12];
};
static_assert(sizeof(PrintFontTexture) == 32, "PrintFontTexture");

// The print context (gmem_print_context, 664 bytes).
struct PrintContext {
    uint32_t flags; // PRINT_WRAP_TO_MARGIN
    int32_t x, y;
    int32_t cell_width, line_height;
    int32_t margin_x;
    uint8_t reserved_18[60];
    float one;           // 1.0
    float cell_step;     // 1/128: the v of one cell of the font strip
    uint32_t words[4];   // the chip's header words: PCW, ISP/TSP, TSP, texture control
    uint32_t colour;     // ARGB, -1 white
    int32_t list_switch; // 0 translucent list, else opaque
    PrintFontTexture font;
    uint16_t cells[257]; // entry i: the upper half of the float i / 128
    uint16_t reserved_296;
};
static_assert(sizeof(PrintContext) == 664, "PrintContext");
static_assert(offsetof(PrintContext, one) == 84 && offsetof(PrintContext, words) == 92 &&
                  offsetof(PrintContext, colour) == 108 && offsetof(PrintContext, font) == 116 &&
                  offsetof(PrintContext, cells) == 148,
              "PrintContext offsets");

enum : uint32_t {
    PRINT_WRAP_TO_MARGIN = 1,
    PRINT_PCW = 0xA2000009,
    PRINT_ISP = 0x80000000,
    PRINT_TSP = 0x949004C7,
    PRINT_FONT_WIDTH = 8,
    PRINT_FONT_HEIGHT = 1024,
    PRINT_FONT_KIND = 0x0902, // row by row, ARGB4444
};

PrintContext* text_print_context(void);
// Boot: the context's defaults, the cell table, the font texture and the header words.
void text_print_init(void);
void text_print_wrap_on(void);
void text_print_at_cell(int32_t column, int32_t row);
// Prints the text from the context's position, one 8 x 8 cell a byte; returns the bytes drawn.
int text_print(const char* text);

// ---------------------------------------------------------------- text entries

// A text entry (64 bytes): the draw-layer queue's scene texts and the single print entry.
struct TextEntry {
    int16_t x, y;
    int32_t style; // the row of the text style table
    char text[56]; // zero-terminated: at most 55 characters
};
static_assert(sizeof(TextEntry) == 64, "TextEntry");

// A row of the text style table.
struct TextStyle {
    int8_t corners[4]; // colour indexes: top-left, top-right, bottom-left, bottom-right
    float size;
    float advance;
    int32_t kind; // 1 shifts the sheet rows by 7/16
};

enum : uint32_t {
    TEXT_STYLES = 31,
    TEXT_COLOURS = 19,
    TEXT_QUEUE_MAX = 128,
    TEXT_ENTRY_CHARACTERS = 55,
};

const TextStyle* text_style(int32_t style); // null past the table
uint32_t text_colour(int32_t index);        // ARGB; 0 past the table

// Queues a scene text for the frame's scene pass (nothing with 128 queued); the formatted text is
// cut to 55 characters.
void text_queue(int32_t x, int32_t y, int32_t style, const char* format, ...)
    __attribute__((format(printf, 4, 5)));
// Formats into the print entry and draws it at once at depth 0.9.
void text_print_now(int32_t x, int32_t y, int32_t style, const char* format, ...)
    __attribute__((format(printf, 4, 5)));
// The print entry (gmem_text_now_line).
TextEntry* text_print_entry(void);
// Draws an entry: style 0 through the cell printer (its result), others from the font sheet (0).
int text_draw_entry(const TextEntry* entry, float depth);
// Print colour -1, cell size 8 x 8.
void text_reset_print(void);

// A game name (8 codes, code c the character c + 32) as text: out gets 8 characters (code 0x3E
// as "^Y" in text_decode_name) and a terminator (out needs 17 bytes). The result is the count of
// codes up to the last non-zero one.
int32_t text_decode_name(const uint8_t* name, char* out);
int32_t text_decode_name_plain(const uint8_t* name, char* out);

// A name letter's record: the name (its name-table index) and, from text_name_letter_uv, the
// past-the-end mark and the font cell of the letter asked for.
struct NameLetter {
    int32_t name;
    int32_t past_end; // 1 while the letter asked for lies inside the name
    float u, v;
};
enum : uint32_t { NAME_TABLE_NAMES = 48 };

// Letter n of the record's name (escapes counting as one): past the name's end the mark is 0 and
// the name's length returned; otherwise the mark is 1, the letter's font cell (u, v) is stored and
// its column returned.
int32_t text_name_letter_uv(uint8_t* record, int32_t n);

// The glyph drawer's setters.
void text_set_alpha(float a);
void text_set_scale(float x);
void text_set_colour(int32_t key);
void text_draw_at(const char* text, float x, float y, float depth);
