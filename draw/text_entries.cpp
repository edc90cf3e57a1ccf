// Text entries: the game's short texts (scores, names, menus) as a position, a style and up to 55
// characters of the game's own character set, drawn cell by cell from the 16 x 16-cell font
// sheet, with icons and embedded Shift-JIS runs for the glyph drawer. Entries are queued for the
// scene pass or drawn at once. Main thread (the game's fiber).
#include "draw/text.h"
#include "draw/draw2d.h"
#include "draw/layers.h"
#include "draw/draw_hooks.h"
#include "runtime/gmem.h"
#include "runtime/gmem_places.h"
#include <stdarg.h>
#include <stdio.h>
#include <string.h>

// The text style table.
static const TextStyle TEXT_STYLE_TABLE[TEXT_STYLES] = {
    {{0, 0, 0, 0}, 12, 9, 0},      {{0, 0, 0, 0}, 16, 12, 0},     {{1, 1, 1, 1}, 16, 12, 0},
    {{2, 2, 2, 2}, 16, 12, 0},     {{3, 3, 3, 3}, 16, 12, 0},     {{4, 4, 4, 4}, 16, 12, 0},
    {{5, 5, 5, 5}, 16, 12, 0},     {{6, 6, 6, 6}, 16, 12, 0},     {{0, 0, 0, 0}, 16, 14, 0},
    {{4, 4, 4, 4}, 16, 14, 0},     {{8, 9, 8, 9}, 16, 14, 0},     {{8, 9, 8, 9}, 16, 14, 0},
    {{8, 9, 8, 9}, 16, 14, 0},     {{0, 0, 0, 0}, 24, 14, 0},     {{0, 0, 0, 0}, 32, 14, 0},
    {{0, 0, 0, 0}, 32, 14, 0},     {{0, 0, 0, 0}, 16, 14, 1},     {{4, 4, 4, 4}, 16, 14, 1},
    {{8, 9, 8, 9}, 16, 14, 1},     {{10, 10, 10, 10}, 16, 14, 1}, {{18, 18, 18, 18}, 16, 14, 1},
    {{8, 9, 8, 9}, 16, 14, 1},     {{8, 9, 8, 9}, 16, 14, 1},     {{8, 9, 8, 9}, 16, 14, 1},
    {{12, 12, 12, 12}, 16, 14, 0}, {{13, 13, 13, 13}, 16, 14, 0}, {{14, 14, 14, 14}, 16, 14, 0},
    {{15, 15, 15, 15}, 16, 14, 0}, {{16, 16, 16, 16}, 16, 14, 0}, {{17, 17, 17, 17}, 16, 14, 0},
    {{11, 11, 11, 11}, 16, 14, 0},
};

// Indexed by the corner numbers of the style table, of which 18 is the highest. Corners 8, 9, 8, 9
// give a cell's left edge colour 8 and its right edge colour 9.
static const uint32_t TEXT_COLOUR_TABLE[TEXT_COLOURS] = {
    0xFFFFFFFF, 0xFFFF0000, 0xFF00FF00, 0xFFFF9900, 0xFFFFFF00, 0xFF0000FF, 0xFFFF00FF,
    0xFFFFA000, 0xFFB000FF, 0xFF00FFFF, 0xFFA0A0A0, 0xFFB2B2B2, 0xFF26FF00, 0xFF00D2FF,
    0xFF00FFBF, 0xFFC36DFF, 0xFFFAFF19, 0xFFFF0C0C, 0xFF808080,
};

enum : uint32_t {
    ENTRY_STYLE_SLOT = 5,
    ENTRY_POINT_FLOATS = 7, // x, y, z, u, v, colour, offset colour
    // Codes below 144 are cells of the font sheet, 144 to 253 are icons, and 254 and 255 each
    // begin a Shift-JIS run.
    FIRST_ICON = 144,
    FIRST_RUN = 254,
    RUN_BYTES = 64,
};

// A style outside the table gives null, on which text_draw_entry draws nothing.
const TextStyle* text_style(int32_t style) {
    if (style < 0 || style >= int32_t(TEXT_STYLES)) return nullptr;
    return &TEXT_STYLE_TABLE[style];
}

// An index outside the table gives 0, unlike the table's own colours, which all have 0xFF in their
// top byte.
uint32_t text_colour(int32_t index) {
    if (index < 0 || index >= int32_t(TEXT_COLOURS)) return 0;
    return TEXT_COLOUR_TABLE[index];
}

// There is one such entry, in game memory, so each text_print_now overwrites the text of the one
// before.
TextEntry* text_print_entry(void) {
    return reinterpret_cast<TextEntry*>(gmem_text_now_line());
}

// ---------------------------------------------------------------- queueing

static void format_into(TextEntry* entry, int32_t x, int32_t y, int32_t style, const char* format,
                        va_list args) {
    // Positions are kept as 16 bits, so x and y must fit in -32768 to 32767.
    entry->x = int16_t(x);
    entry->y = int16_t(y);
    entry->style = style;
    // A longer text is cut to 55 characters and still terminated. A '^' left last by the cut
    // simply ends the drawing in text_draw_entry.
    vsnprintf(entry->text, sizeof entry->text, format, args);
}

void text_queue(int32_t x, int32_t y, int32_t style, const char* format, ...) {
    DrawLayerQueue* queue = draw_layer_queue();
    // A full queue drops the text without a word. The check against negative counts keeps the
    // index below inside scene_texts.
    if (queue->scene_text_count < 0 || queue->scene_text_count >= int32_t(TEXT_QUEUE_MAX)) return;
    va_list args;
    va_start(args, format);
    format_into(&queue->scene_texts[queue->scene_text_count], x, y, style, format, args);
    va_end(args);
    ++queue->scene_text_count;
}

// Formats into the shared print entry and draws it before returning, so nothing is queued and the
// entry may be reused at once.
void text_print_now(int32_t x, int32_t y, int32_t style, const char* format, ...) {
    TextEntry* entry = text_print_entry();
    va_list args;
    va_start(args, format);
    format_into(entry, x, y, style, format, args);
    va_end(args);
    text_draw_entry(entry, 0.9f);
}

// text_draw_entry calls this before each style 0 print, so a colour or cell size set by earlier
// printing does not carry over.
void text_reset_print(void) {
    PrintContext* c = text_print_context();
    c->colour = 0xFFFFFFFFu;
    c->cell_width = 8;
    c->line_height = 8;
}

// ---------------------------------------------------------------- drawing

// The quad of an entry's current cell: four points in strip order (top-left, top-right,
// bottom-left, bottom-right).
struct EntryQuad {
    // x moves right after each cell, icon or run, while y stays on the entry's line.
    float x, y; // the top-left corner (screen shift included)
    float depth;
    uint32_t colours[4];
};

static void put_point(float* p, float x, float y, float z, float u, float v, uint32_t colour) {
    p[0] = x;
    p[1] = y;
    p[2] = z;
    p[3] = u;
    p[4] = v;
    // The point carries the colour as raw bits in a float's place. Assigning it would convert the
    // number and change those bits.
    memcpy(&p[5], &colour, 4);
    const uint32_t none = 0;
    memcpy(&p[6], &none, 4);
}

static void draw_cell(const EntryQuad& q, float w, float h, float u0, float u1, float v0, float v1,
                      const uint32_t colours[4]) {
    // The size is passed apart from the quad because icons are 32 x 32 whatever the style's cell
    // size. v0 belongs to the top edge and is normally the larger of the two, since v falls going
    // down the sheet.
    float points[4 * ENTRY_POINT_FLOATS];
    put_point(points + 0 * ENTRY_POINT_FLOATS, q.x, q.y, q.depth, u0, v0, colours[0]);
    put_point(points + 1 * ENTRY_POINT_FLOATS, q.x + w, q.y, q.depth, u1, v0, colours[1]);
    put_point(points + 2 * ENTRY_POINT_FLOATS, q.x, q.y + h, q.depth, u0, v1, colours[2]);
    put_point(points + 3 * ENTRY_POINT_FLOATS, q.x + w, q.y + h, q.depth, u1, v1, colours[3]);
    draw_sprite_strip(int32_t(ENTRY_STYLE_SLOT), 4, points, 0);
}

// A Shift-JIS run of an entry through the glyph drawer at the quad's place (less the screen
// shift, which the drawer adds); returns how far the quad moves on.
static float draw_run(const EntryQuad& q, uint8_t kind, const char* run, int32_t length) {
    GlyphCache* cache = text_glyph_cache();
    const float* shift = reinterpret_cast<const float*>(gmem_screen_shift());
    // The quad already includes the screen shift and text_draw_string adds it again, so it is
    // taken off here. A run of kind 255 sits 4 right and 3 up, one of kind 254 sits 1 right and 1
    // down.
    const float x = q.x - shift[0] + (kind == 255 ? 4.0f : 1.0f);
    const float y = q.y - shift[1] + (kind == 255 ? -3.0f : 1.0f);
    if (cache) {
        if (kind == 254) {
            // The scales live in the shared cache record, so they are put back after the smaller
            // run. Otherwise later strings would shrink too.
            const float sx = cache->scale_x, sy = cache->scale_y;
            text_set_scale(0.8f);
            text_draw_string(cache, run, x, y, 0.9f);
            cache->scale_x = sx;
            cache->scale_y = sy;
        } else {
            text_draw_string(cache, run, x, y, 0.9f);
        }
    }
    // length counts bytes, not characters, and a full-width character has two. Two such characters
    // move the quad on by 44 for kind 255 and by 24 for kind 254, even when there is no cache to
    // draw with.
    return kind == 255 ? 10.0f * float(length) + 4.0f : 5.0f * float(length) + 4.0f;
}

int text_draw_entry(const TextEntry* entry, float depth) {
    if (!entry) return 0;
    // One byte longer than the entry's text and zeroed first, so the loop below finds an end even
    // if all 56 bytes of the entry are in use.
    char text[sizeof entry->text + 1] = {};
    memcpy(text, entry->text, sizeof entry->text);
    if (entry->style == 0) {
        text_reset_print();
        // The cell printer counts in 8 x 8 cells: x 100 becomes column 12, and the remainder is
        // lost.
        text_print_at_cell(entry->x / 8, entry->y / 8);
        return text_print(text);
    }
    const TextStyle* style = text_style(entry->style);
    if (!style) return 0;
    draw_set_transform_points(0);
    const float* shift = reinterpret_cast<const float*>(gmem_screen_shift());
    EntryQuad q = {float(entry->x) + shift[0], float(entry->y) + shift[1], depth, {}};
    for (int i = 0; i < 4; ++i)
        q.colours[i] = text_colour(style->corners[i]);
    const float s = style->size;
    const uint8_t* p = reinterpret_cast<const uint8_t*>(text);
    while (*p) {
        uint32_t c = *p++;
        if (c == '^') {
            // A '^' with nothing after it ends the text, so p never steps over the terminator.
            if (!*p) break;
            const uint8_t b = *p++;
            // The escape reaches codes that plain text cannot hold: "^Z" is a backslash, "^Y" is
            // '^' itself, and other letters stand for their code plus 60. "^T" is 84 + 60 = 144,
            // the first icon.
            c = b == 'Z' ? uint32_t('\\') : b == 'Y' ? uint32_t('^') : uint32_t(b + 60) & 0xFF;
        }
        if (c < FIRST_ICON) {
            // The sheet begins at the space character, so two rows of 16 are taken off: 'A' (65)
            // is row 2, column 1, with top 0.875 and left 0.0625. Codes below 32 wrap round to
            // rows 14 and 15.
            float top = 1.0f - float((c / 16 - 2) & 15) / 16.0f;
            // Kind 1 takes its characters seven rows further down the same sheet: 'A' moves from
            // row 2 to row 9, top 0.4375.
            if (style->kind == 1) top -= 7.0f / 16.0f;
            const float left = float(c % 16) / 16.0f;
            draw_cell(q, s, s, left, left + 1.0f / 16.0f, top, top - 1.0f / 16.0f, q.colours);
            q.x += style->advance;
        } else if (c < FIRST_RUN) {
            // The low four bits pick a 24 x 24 icon, six to a row, from 208 down the 256-high
            // sheet. Code 153 has cell 9, so column 3 and row 1: u from 0.28125 and v from 0.09375
            // to 0.
            const uint32_t cell = c % 16, column = cell % 6, row = cell / 6;
            float u0 = float(column * 24) / 256.0f, u1 = u0 + 24.0f / 256.0f;
            float v0 = 1.0f - float(row * 24 + 208) / 256.0f, v1 = v0 - 24.0f / 256.0f;
            // Bit 0x40 turns the icon upside down and bit 0x20 mirrors it, so one picture serves
            // four codes: 0x99 plain, 0xB9 mirrored, 0xD9 upside down and 0xF9 both.
            if (c & 0x40) {
                const float t = v0;
                v0 = v1;
                v1 = t;
            }
            if (c & 0x20) {
                const float t = u0;
                u0 = u1;
                u1 = t;
            }
            // Codes 153 and 154 are tinted with the colour four places further on in the table: a
            // style with corner 10 draws them in colour 14.
            uint32_t colours[4];
            for (int i = 0; i < 4; ++i)
                colours[i] = c == 153 || c == 154 ? text_colour(style->corners[i] + 4) : q.colours[i];
            // A copy is raised, so q keeps the line's y for the next cell. Raised by 8, the
            // 32-high icon is centred on a 16-high cell.
            EntryQuad icon = q;
            icon.y -= 8.0f;
            draw_hooks.draw_set_text_blend(1);
            draw_cell(icon, 32.0f, 32.0f, u0, u1, v0, v1, colours);
            draw_hooks.draw_set_text_blend(0);
            q.x += 32.0f;
        } else {
            char run[RUN_BYTES] = {};
            int32_t length = 0;
            // A run goes on to the next 254 or 255 byte or the end of the text, so ordinary
            // characters after it belong to it and '^' is not an escape inside it. Stopping at 63
            // bytes leaves the zero that ends it.
            while (*p && *p < FIRST_RUN && length < int32_t(RUN_BYTES) - 1)
                run[length++] = char(*p++);
            q.x += draw_run(q, uint8_t(c), run, length);
        }
    }
    return 0;
}

// ---------------------------------------------------------------- names

static int32_t decode_name(const uint8_t* name, char* out, int escape) {
    // Always writes all eight characters, zero codes as spaces. Codes 0x21, 0x29 and six zeros
    // give "AI" with six spaces, and the result is 2.
    int32_t length = 0;
    char* o = out;
    for (int32_t i = 0; i < 8; ++i) {
        const uint8_t code = name[i];
        // Zeros before a later non-zero code are counted, so spaces inside a name are part of its
        // length.
        if (code) length = i + 1;
        if (escape && code == 0x3E) {
            *o++ = '^';
            *o++ = 'Y';
        } else {
            *o++ = char(code + 32);
        }
    }
    *o = 0;
    return length;
}

// Escapes '^' because text_draw_entry would otherwise take it and the next letter as one code.
int32_t text_decode_name(const uint8_t* name, char* out) {
    return decode_name(name, out, 1);
}

// For text that is not read with escapes: always 8 characters and the terminator, so out needs 9
// bytes.
int32_t text_decode_name_plain(const uint8_t* name, char* out) {
    return decode_name(name, out, 0);
}

// Puts the font sheet place of letter n of the record's name into the record and returns its
// column. With no such letter it sets past_end to 0 and returns the name's length (0 for a bad
// name number), so past_end must be read to tell the two results apart.
int32_t text_name_letter_uv(uint8_t* record, int32_t n) {
    NameLetter* letter = reinterpret_cast<NameLetter*>(record);
    if (letter->name < 0 || letter->name >= int32_t(NAME_TABLE_NAMES)) {
        letter->past_end = 0;
        return 0;
    }
    char text[17];
    const int32_t length = text_decode_name(gmem_name_table() + 8 * letter->name, text);
    if (n < 0 || n >= length) {
        letter->past_end = 0;
        return length;
    }
    letter->past_end = 1;
    const char* p = text;
    // n counts letters, and an escaped '^' takes two characters, so the text is walked rather than
    // indexed.
    for (int32_t k = 0; k < n; ++k)
        p += *p == '^' ? 2 : 1;
    const uint32_t c = *p == '^' ? uint32_t('^') : uint8_t(*p);
    letter->u = float(c % 16) / 16.0f;
    // The same row sum as in text_draw_entry, but rows 8 to 15 become -8 to -1, so v runs from
    // -0.5 to 0.4375. 'A' gives row 2 and v 0.125.
    int32_t row = int32_t(c / 16 - 2) & 15;
    if (row >= 8) row -= 16; // a signed 4-bit value
    letter->v = float(row) / 16.0f;
    return int32_t(c % 16);
}
