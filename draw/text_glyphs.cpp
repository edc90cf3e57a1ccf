// The glyph drawer: Shift-JIS strings drawn glyph by glyph through a cache of 32 x 32 glyph
// pictures. Drawing a string only takes slots (marked pending); the refresh once a pass renders
// the pending glyphs of the current bank from the game's 2-bit font into their pictures and then
// flips the bank, so a new glyph shows correctly from the second frame after the one that first
// asks for it. Main thread (the game's fiber).
#include "draw/text.h"
#include "draw/draw2d.h"
#include "draw/layers.h"
#include "runtime/files.h"
#include "runtime/game_data.h"
#include "runtime/game_tables.h"
#include "runtime/gmem.h"
#include "runtime/gmem_places.h"
#include "base/log.h"
#include <string.h>

// text_style_palette checks a style against GLYPH_STYLES but indexes game_style_palettes, so
// unequal counts would let it read past the table.
static_assert(uint32_t(GLYPH_STYLES) == uint32_t(GAME_STYLE_PALETTES), "a palette for each style");

const uint16_t* text_style_palette(int32_t style) {
    // A style outside the table falls back to palette 0, so callers always get a palette.
    if (style < 0 || style >= int32_t(GLYPH_STYLES)) style = 0;
    return game_style_palettes[style];
}

// Takes entry 3 of the style's palette, drops its top bit and widens each 5-bit part to 8 bits: 31
// becomes 255 and 16 becomes 131.
uint32_t text_style_colour(int32_t style) {
    const uint16_t c = text_style_palette(style)[3];
    const uint32_t r = ((c >> 10) & 31) * 255 / 31, g = ((c >> 5) & 31) * 255 / 31, b = (c & 31) * 255 / 31;
    return r << 16 | g << 8 | b;
}

GlyphCache* text_glyph_cache(void) {
    // The record is reached through a reference word of game memory, which states fill: a
    // record that would not lie wholly inside the block is none.
    uint8_t* p = gmem_text_drawer();
    return p && gmem_holds(p, sizeof(GlyphCache)) ? reinterpret_cast<GlyphCache*>(p) : nullptr;
}

// ---------------------------------------------------------------- codes

int32_t text_jis_index(uint16_t code) {
    const int32_t lead = code >> 8, trail = code & 0xFF;
    // Each lead byte covers two JIS rows. The lead bytes come in two ranges, and the two offsets
    // join them: 0x9F gives 46 and 0xE0 gives 47.
    int32_t row = 2 * (lead - (lead < 0xA0 ? 113 : 177)) + 1;
    int32_t cell;
    // Trail bytes from 0x9F up are in the second row of the pair. Code 0x82A0 gives row 36 and
    // cell 34, so ku 4, ten 2 and index 3 * 94 + 1 = 283.
    if (trail >= 0x9F) {
        row += 1;
        cell = trail - 0x7E;
    } else {
        // 0x7F is not used as a trail byte, so one more is taken off from 0x80 on and the cells
        // stay without a gap: 0x7E gives 0x5F and 0x80 gives 0x60.
        cell = trail - (trail >= 0x80 ? 0x20 : 0x1F);
    }
    // JIS bytes (0x21 based) to the kuten position.
    const int32_t ku = row - 0x20, ten = cell - 0x20;
    // Outside the 94 x 94 table there is no glyph, and render_glyph leaves the picture blank for
    // -1.
    if (ku < 1 || ku > 94 || ten < 1 || ten > 94) return -1;
    return (ku - 1) * 94 + (ten - 1);
}

uint16_t text_half_width_code(uint8_t byte) {
    // Maps single bytes into the 0x85 row of the font: '!' becomes 0x8540. A space becomes 0x853F,
    // which text_jis_index refuses, so it is drawn as a blank glyph. The next range adds one more
    // to step over trail byte 0x7F.
    if (byte < 0x60) return uint16_t(byte + 0x851F);
    if (byte < 0x80) return uint16_t(byte + 0x8520);
    if (byte == 0xA5) return 0x85A3;
    return uint16_t(byte + 0x84FE);
}

static int is_lead_byte(uint8_t b) {
    // Bytes 0xA0 to 0xDF are single characters in Shift-JIS, so they must not swallow the byte
    // after them.
    return (b >= 0x80 && b <= 0x9F) || b >= 0xE0;
}

// ---------------------------------------------------------------- set-up

void text_glyph_cache_init(void) {
    GlyphCache* cache = reinterpret_cast<GlyphCache*>(deref(gmem_font_work_ref()));
    if (!cache) return;
    // This leaves slot_count at 0, so strings draw nothing until text_glyph_cache_reset is called
    // with a mode from 0 to 2.
    memset(cache, 0, sizeof *cache);
    cache->rows[0] = GLYPH_FONT_ROWS;
    cache->row_bytes[0] = GLYPH_FONT_ROW_BYTES;
    cache->glyph_bytes[0] = GLYPH_FONT_GLYPH_BYTES;
    cache->font_data[0] = gmem_load_slot(GLYPH_FONT_SLOT);
    game_load_file(int(GLYPH_FONT_FILE), cache->font_data[0]);
    // Both font entries describe the same file. Entry 1 must be filled, since glyph_slot hands out
    // font 1 and text_draw_string measures with rows[1].
    cache->rows[1] = cache->rows[0];
    cache->row_bytes[1] = cache->row_bytes[0];
    cache->glyph_bytes[1] = cache->glyph_bytes[0];
    cache->font_data[1] = cache->font_data[0];
    // The reference to the record is put in its place only after the record is filled.
    const GameRef ref = gmem_font_work_ref();
    memcpy(gmem_text_font_place(), &ref, sizeof ref);
    *gmem_glyphs_changed() = 0;
}

// Modes 0 to 2 set the slot count and scale and make the pictures again. Any other mode only
// empties the cache, keeping the count and the mode's scale as they were.
void text_glyph_cache_reset(int32_t mode) {
    GlyphCache* cache = text_glyph_cache();
    if (!cache) {
        log_line("text: no glyph cache to reset (mode %d)", mode);
        return;
    }
    const int make = mode >= 0 && mode <= 2;
    if (make) {
        cache->slot_count = mode == 1 ? int32_t(GLYPH_SLOTS_SMALL) : int32_t(GLYPH_SLOTS);
        cache->mode_scale = mode == 2 ? 1.2f : 1.0f;
    }
    *gmem_glyphs_changed() = mode == 2 ? 2 : 1;
    memset(cache->image, 0, sizeof cache->image);
    // A code of 0 marks a slot as free, so this empties both banks at once.
    memset(cache->codes, 0, sizeof cache->codes);
    memset(cache->flags, 0, sizeof cache->flags);
    memset(gmem_blank_glyph(), 0, GLYPH_TEXTURE_AREA_BYTES);
    if (make) {
        const TextureDescriptor* info =
            reinterpret_cast<const TextureDescriptor*>(game_table_glyph_texture_info());
        const GameRef area = ref_of(gmem_blank_glyph());
        draw_select_texture_slot(0);
        int failures = 0;
        // Each slot has a picture in each bank. The second bank begins GLYPH_SLOTS further on even
        // with the smaller slot count, because the drawing and the refresh number the pictures
        // that way.
        for (int32_t s = 0; s < cache->slot_count; ++s) {
            failures |= draw_picture_set_one(info, area, int32_t(GLYPH_PICTURE_FIRST) + s);
            failures |= draw_picture_set_one(info, area, int32_t(GLYPH_PICTURE_FIRST + GLYPH_SLOTS) + s);
        }
        if (failures) log_line("text: the glyph pictures were not all made (failure bits %d)", failures);
    }
    cache->scale_x = cache->scale_y = cache->mode_scale;
    cache->next_slot[0] = cache->next_slot[1] = 0;
    cache->bank = 0;
    cache->alpha = 1.0f;
}

// The slot count and bank as the record holds them, kept inside the arrays.
static int32_t slot_count(const GlyphCache* cache) {
    // The record is game memory that a state can fill, so the count is limited before it is used
    // as a bound for the slot arrays.
    const int32_t n = cache->slot_count;
    return n < 0 ? 0 : n > int32_t(GLYPH_SLOTS) ? int32_t(GLYPH_SLOTS) : n;
}
static int32_t bank_of(const GlyphCache* cache) {
    return cache->bank & 1;
}

// ---------------------------------------------------------------- strings

// The slot of the current bank for a character: found, or taken (pending); -1 when none is free.
static int32_t glyph_slot(GlyphCache* cache, uint16_t code) {
    const int32_t k = bank_of(cache), count = slot_count(cache);
    // The style is part of a slot's key because its palette is drawn into the picture: the same
    // character in two styles takes two slots.
    const uint8_t style = uint8_t(cache->style);
    for (int32_t s = 0; s < count; ++s)
        if (cache->codes[k][s] == code && cache->fonts[k][s] == 1 && cache->styles[k][s] == style) return s;
    if (count == 0) return -1;
    // Brings any stored value into 0 to count - 1, negative ones too: with 10 slots, -1 starts at
    // slot 9.
    const int32_t r = ((cache->next_slot[k] % count) + count) % count;
    cache->next_slot[k] = (r + 1) % count;
    for (int32_t j = 0; j < count; ++j) {
        const int32_t s = (r + j) % count;
        const uint8_t f = cache->flags[k][s];
        // A slot can be taken when it is empty, or when it is rendered and no string has drawn it
        // since the bank's last refresh. A pending slot is left alone, since its glyph has still
        // to be rendered.
        if (cache->codes[k][s] == 0 || (!(f & GLYPH_USED) && (f & GLYPH_READY))) {
            cache->codes[k][s] = code;
            cache->fonts[k][s] = 1;
            cache->styles[k][s] = style;
            // READY goes off with the new code, because the picture still holds what was there
            // before until the refresh fills it.
            cache->flags[k][s] = uint8_t((f | GLYPH_PENDING) & ~GLYPH_READY);
            return s;
        }
    }
    return -1;
}

void text_draw_string(GlyphCache* cache, const char* text, float x, float y, float depth) {
    if (!cache || !text) return;
    draw_set_blend_mode(4, 5);
    const float* shift = reinterpret_cast<const float*>(gmem_screen_shift());
    // The screen shift is added here, so callers pass places without it.
    x += shift[0];
    y += shift[1];
    const float g = float(cache->rows[1]);
    const int scaled = cache->scale_x != 1.0f || cache->scale_y != 1.0f;
    const uint8_t* p = reinterpret_cast<const uint8_t*>(text);
    while (*p) {
        uint16_t code;
        int half;
        // A lead byte with nothing after it is treated as a single character, which keeps p from
        // passing the terminator.
        if (is_lead_byte(p[0]) && p[1]) {
            code = uint16_t(p[0] << 8 | p[1]);
            half = 0;
            p += 2;
        } else {
            code = text_half_width_code(p[0]);
            half = 1;
            p += 1;
        }
        const int32_t s = glyph_slot(cache, code);
        // The rest of the string is dropped, as no slot can come free before the next refresh.
        if (s < 0) return; // every slot of the bank is in use this frame
        const int32_t k = bank_of(cache);
        // Keeps the slot from being taken for another character later in the same pass. The
        // refresh clears it.
        cache->flags[k][s] |= GLYPH_USED;
        float advance = g * cache->scale_x;
        if (half) advance *= 0.5f;
        SpriteRequest request = {};
        request.picture = int32_t(GLYPH_PICTURE_FIRST + GLYPH_SLOTS * uint32_t(k)) + s;
        request.x = x;
        request.y = y;
        request.depth = depth;
        // The scale is relative to the 32-wide picture. For a 24-row font at scale 1 a full
        // character advances 24, scale 0.75, and u1 is 0.75. A half-width one advances 12, and its
        // u1 of 0.375 shows only the left half of the glyph.
        request.scale_x = advance / float(GLYPH_SIDE);
        request.scale_y = g * cache->scale_y / float(GLYPH_SIDE);
        request.u0 = 0.0f;
        request.v0 = 0.0f;
        request.u1 = half ? g / float(GLYPH_SIDE) * 0.5f : g / float(GLYPH_SIDE);
        request.v1 = g / float(GLYPH_SIDE);
        request.turn = 0;
        request.alpha = cache->alpha;
        request.list_type = -1;
        request.flags = scaled ? 0x1025u : 0x25u;
        request.colour = 0xFFFFFF;
        draw_sprite(&request);
        x += advance;
    }
}

// ---------------------------------------------------------------- the refresh

// The bytes of the font data that may be read: the font file's size, within its load spot.
static uint32_t font_room(const uint8_t* font) {
    const int spot = gmem_spot_of(font);
    // Font data outside the load spots has no readable bytes, so every glyph stays blank.
    if (spot < 0) return 0;
    const LoadSpot& row = gmem_load_spots[spot];
    const uint32_t room = uint32_t(gmem_base() + row.place + row.size - font);
    uint32_t size;
    // The file's size is the first word of its row in the file table. The smaller of that and the
    // space left in the spot is the limit.
    memcpy(&size, game_table_file_table() + uint32_t(GAME_FILE_TABLE_ROW_SIZE) * uint32_t(GLYPH_FONT_FILE),
           sizeof size);
    return size < room ? size : room;
}

// Renders slot s's glyph into the cache's image: colour 0 everywhere, then the font's rows from
// the top-left. A code whose glyph lies outside the font file stays blank.
static void render_glyph(GlyphCache* cache, int32_t k, int32_t s) {
    const uint16_t* palette = text_style_palette(cache->styles[k][s]);
    // The image is shared by all slots, so this also removes the previous glyph, including when
    // the code below returns early.
    for (uint16_t& pixel : cache->image)
        pixel = palette[0];
    const int32_t font = cache->fonts[k][s] & 1;
    const uint8_t* data = cache->font_data[font];
    const int32_t index = text_jis_index(cache->codes[k][s]);
    const int32_t rows = cache->rows[font], row_bytes = cache->row_bytes[font];
    const int32_t glyph_bytes = cache->glyph_bytes[font];
    // These sizes come from the record in game memory. More than 32 rows or 8 bytes a row would
    // write past the image, and glyphs shorter than their rows would run into each other.
    if (!data || index < 0 || rows <= 0 || rows > int32_t(GLYPH_SIDE) || row_bytes <= 0 ||
        row_bytes > int32_t(GLYPH_SIDE / 4) || glyph_bytes < rows * row_bytes)
        return;
    // Worked out in 64 bits, so a large index cannot wrap round and pass the check against the
    // font's size.
    const uint64_t start = GLYPH_FONT_HEAD + uint64_t(index) * uint64_t(glyph_bytes);
    if (start + uint64_t(rows) * uint64_t(row_bytes) > font_room(data)) return;
    const uint8_t* glyph = data + start;
    for (int32_t j = 0; j < rows; ++j) {
        for (int32_t b = 0; b < row_bytes; ++b) {
            // A byte holds four pixels, the leftmost in the top two bits: 0x1B gives palette
            // entries 0, 1, 2 and 3.
            const uint8_t byte = glyph[j * row_bytes + b];
            for (int32_t q = 0; q < 4; ++q)
                cache->image[j * GLYPH_SIDE + b * 4 + q] = palette[(byte >> (6 - 2 * q)) & 3];
        }
    }
}

void text_glyph_refresh(void) {
    GlyphCache* cache = text_glyph_cache();
    if (!cache) return;
    draw_select_texture_slot(0);
    // The current bank is the one strings have drawn from since the last refresh, so its pending
    // slots are the glyphs they asked for.
    const int32_t k = bank_of(cache), count = slot_count(cache);
    for (int32_t s = 0; s < count; ++s) {
        if (!(cache->flags[k][s] & GLYPH_PENDING)) continue;
        render_glyph(cache, k, s);
        draw_texture_slot_fill(int32_t(GLYPH_PICTURE_FIRST + GLYPH_SLOTS * uint32_t(k)) + s,
                               reinterpret_cast<const uint8_t*>(cache->image));
        cache->flags[k][s] = uint8_t((cache->flags[k][s] & ~GLYPH_PENDING) | GLYPH_READY);
    }
    // Goes over all slots, not just the count in use, so no USED mark outlives a change of the
    // count. The rendered slots of this bank can be taken again once it is current.
    for (uint32_t s = 0; s < GLYPH_SLOTS; ++s)
        cache->flags[k][s] &= uint8_t(~GLYPH_USED);
    // Strings now use the other bank, and this one's new pictures are shown when the next refresh
    // flips back.
    cache->bank = k ^ 1;
}

// Finds which character a texture belongs to by comparing the low 21 bits of its word with those
// of every glyph picture. 0 means it is not a glyph, or its slot is empty.
uint16_t text_glyph_code_of_texture(uint32_t texture_word) {
    const GlyphCache* cache = text_glyph_cache();
    const SpritePictureTable* table = draw_picture_table();
    if (!cache || !table->index || !table->records) return 0;
    for (uint32_t k = 0; k < GLYPH_BANKS; ++k) {
        for (uint32_t s = 0; s < GLYPH_SLOTS; ++s) {
            const int32_t picture = int32_t(GLYPH_PICTURE_FIRST + GLYPH_SLOTS * k + s);
            // Picture numbers only rise in this search, so the first one past the table ends it.
            if (picture >= table->picture_count) return 0;
            const SpritePicture* record = draw_sprite_picture(picture);
            if (!record) continue;
            if (((record->words[3] ^ texture_word) & 0x1FFFFF) == 0 && cache->codes[k][s])
                return cache->codes[k][s];
        }
    }
    return 0;
}

// ---------------------------------------------------------------- the drawer's setters

void text_set_alpha(float a) {
    // Applies to strings drawn from now on, until changed or reset. Without a cache the setters do
    // nothing.
    if (GlyphCache* cache = text_glyph_cache()) cache->alpha = a;
}

void text_set_scale(float x) {
    // The given scale is on top of the mode's: in mode 2, 0.8 becomes 0.96.
    if (GlyphCache* cache = text_glyph_cache()) cache->scale_x = cache->scale_y = x * cache->mode_scale;
}

void text_set_colour(int32_t key) {
    // Characters already cached in another style are not recoloured. They take new slots, which
    // are rendered at the next refresh.
    if (GlyphCache* cache = text_glyph_cache()) cache->style = key;
}

void text_draw_at(const char* text, float x, float y, float depth) {
    text_draw_string(text_glyph_cache(), text, x, y, depth);
}
