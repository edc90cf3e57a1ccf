// The fighters' sprites: a frame's sprite model is a list of pieces, each a tile of 8 x 8 cells
// of 4-bit pixels packed in the fighter's data; tiles are unpacked into the staging buffer and
// written into a cache of 768 entries over the side's 48 textures, and each piece is drawn as
// textured quads through the current matrix, layered by a growing depth bias.
#include "game/fighters/fighter_sprite.h"
#include "draw/draw2d.h"
#include "draw/matrix.h"
#include "draw/tex_slot_manager.h"
#include "runtime/game_tables.h"
#include "runtime/gmem.h"
#include "runtime/gmem_ref.h"
#include "base/log.h"
#include "base/run_words.h"
#include <math.h>
#include <string.h>

// Turns a model number into textured quads, unpacking a tile only when the cache does not hold it.
// fighter_sprite_setup has to come first, as it claims the textures, and fighter_sprite_bind then
// supplies the tile and model tables. Each draw refreshes the cache entries it uses, and each tick
// ages them and restarts the depth biases. The staging buffer and the depth table are shared by
// all records, so a tile has to reach its texture before the next one is unpacked. Bad data is
// skipped, with one log line for each kind.
uint32_t fighter_sprite_flash;

namespace {

enum : uint32_t {
    TEXTURE_BYTES = 8192,
    STAGING_BYTES = 8192,
    // Ticks an entry lives after its last draw: 23 ticks count it down to 1 and the 24th frees it.
    ENTRY_LIFE = 24,
    STYLE_PLAIN = 5,
    STYLE_FLASH = 7,
    TEXTURE_SIZE_WORD = 0x800080, // 128 x 128
    TEXTURE_KIND = 1282,          // 4-bit paletted
    POINT_WORDS = 7,
};

// A pool of the cache: its entries, where its slots lie and how large they are.
struct Pool {
    // Each range starts one past its base, so slot 0 of a pool is never handed out. Pieces that
    // get no entry are drawn from that slot.
    uint32_t first, last; // entry numbers
    uint32_t base;        // entry number of slot 0
    uint32_t texture;     // the pool's first texture (from first_texture)
    uint32_t per_texture; // slots a texture
    uint32_t slot_bytes;  // bytes a slot
    uint32_t place_scale; // the slot's texture place: scale x P[s mod per]
};
// In each pool slots times bytes fill one texture: 64 x 128, 16 x 512 and 4 x 2048 are all 8192.
// The pools take 4, 12 and 32 textures, which makes the 48.
const Pool POOLS[3] = {
    {1, 255, 0, 0, 64, 128, 0},
    {257, 447, 256, 4, 16, 512, 32},
    {449, 575, 448, 16, 4, 2048, 64},
};

// One counter for each kind of fault, so that the first of one kind does not silence the others.
int g_bad_tile, g_bad_model, g_big_tile, g_empty_tile, g_short_tile;
FighterSpriteWatch g_watch;

void once(int* logged, const char* text, int value) {
    if (!(*logged)++) log_line("fighter sprites: %s (%d); left out", text, value);
}

FighterSprites* sprites_of(uint8_t* record) {
    return reinterpret_cast<FighterSprites*>(record);
}

float* depth_table(void) {
    return reinterpret_cast<float*>(gmem_throw_slots());
}

uint32_t u32_at(const uint8_t* at) {
    uint32_t v;
    memcpy(&v, at, 4);
    return v;
}

// Entry n of a relocated table (its first entry the GameRef of item 0, so that the table's
// length is that item's distance from the table), or null.
const uint8_t* table_item(const uint8_t* table, uint32_t n, int* logged, const char* what) {
    if (!table || !gmem_holds_data(table, 4)) return nullptr;
    const uint8_t* first = deref(u32_at(table));
    // The first item must lie beyond the table itself, or the length worked out below would be
    // zero or wrap.
    if (!first || first <= table) return nullptr;
    // A first item 40 bytes past the table means 10 entries of 4 bytes, so n may be 0 to 9.
    const uint64_t count = uint64_t(first - table) / 4;
    if (n >= count || !gmem_holds_data(table + 4 * n, 4)) {
        once(logged, what, int(n));
        return nullptr;
    }
    return deref(u32_at(table + 4 * n));
}

// The place (u, v) of tile_positions entry i (in steps of 1/128).
void position(uint32_t i, float* u, float* v) {
    const uint8_t* p = game_table_tile_positions() + 8 * (i & 15);
    memcpy(u, p, 4);
    memcpy(v, p + 4, 4);
}

void slot_place(uint32_t pool, uint32_t s, float* u, float* v) {
    float pu, pv;
    if (pool == 0) {
        float qu, qv;
        // A block of the texture, then a quarter of that block. Slot 77 is slot 13 of its texture,
        // giving block 3 and quarter 1; the mask drops the texture's number.
        position((s >> 2) & 15, &pu, &pv);
        position(s & 3, &qu, &qv);
        *u = 32 * pu + 16 * qu;
        *v = 32 * pv + 16 * qv;
        return;
    }
    position(s % POOLS[pool].per_texture, &pu, &pv);
    *u = float(POOLS[pool].place_scale) * pu;
    *v = float(POOLS[pool].place_scale) * pv;
}

uint16_t* cache_entry(FighterSprites* s, uint32_t entry) {
    // An entry is two 16-bit words: the tile number plus 1, with 0 for a free entry, and the ticks
    // left to live.
    return reinterpret_cast<uint16_t*>(s->cache + 4 * entry);
}

int cache_ok(const FighterSprites* s) {
    return s->cache && gmem_holds(s->cache, SPRITE_CACHE_BYTES);
}

// Writes the staging buffer's first t bytes into texture item at offset.
void write_texture(int32_t item, uint32_t offset, uint32_t t) {
    const TextureItem* it = draw_texture_item(item);
    // An item that is not in use is passed over quietly; the cache entry has been filled in by
    // then.
    if (!it || it->use_count <= 0) return;
    TextureRecord* record = draw_texture_record(it->record);
    if (!record) return;
    draw_texture_write_part(record, offset, gmem_throw_table(), t);
}

uint8_t scale_byte(uint32_t colour, int shift, uint32_t keep) {
    // Scales one colour byte by keep/255, rounding down: 200 with keep 127 gives 99, and keep 255
    // returns the byte unchanged.
    return uint8_t(((colour >> shift) & 0xFF) * keep / 255);
}

// One quad of u pixels at (x, y) of model space, texture (tu, tv) spanning s both ways.
void draw_quad(float x, float y, float u, float tu, float tv, float span, int mirror_x, int mirror_y,
               float bias, uint32_t colour, uint32_t added, int32_t item, int style) {
    const float corners[4][2] = {{x, y}, {x + u, y}, {x, y + u}, {x + u, y + u}};
    float out[4][3];
    for (int i = 0; i < 4; ++i) {
        const float v[3] = {corners[i][0], corners[i][1], 0.0f};
        draw_matrix_transform_point(v, out[i]);
    }
    const float side = u; // an axis-aligned square of side u stays one
    // True when the matrix only moved the quad, without scaling or turning it, within 0.001.
    const int square =
        fabsf((out[1][0] - out[0][0]) - side) <= 0.001f && fabsf(out[1][1] - out[0][1]) <= 0.001f &&
        fabsf((out[2][1] - out[0][1]) - side) <= 0.001f && fabsf(out[2][0] - out[0][0]) <= 0.001f;
    for (int i = 0; i < 4; ++i) {
        // Snapping rounds each corner by itself, 10.3 becoming 10.48. On a scaled or turned quad
        // the corners would shift by different amounts, so with the switch set such quads are only
        // pulled back by 0.02.
        if ((port_switches & SWITCH_SPRITE_QUAD_PULL) && !square) {
            out[i][0] -= 0.02f;
            out[i][1] -= 0.02f;
        } else {
            out[i][0] = floorf(out[i][0]) + 0.48f;
            out[i][1] = floorf(out[i][1]) + 0.48f;
        }
        out[i][2] += bias;
    }
    // Mirroring swaps the texture's ends and leaves the corners in place, so the strip keeps its
    // winding.
    const float u0 = mirror_x ? tu + span : tu, u1 = mirror_x ? tu : tu + span;
    const float v0 = mirror_y ? tv + span : tv, v1 = mirror_y ? tv : tv + span;
    const float uv[4][2] = {{u0, v0}, {u1, v0}, {u0, v1}, {u1, v1}};
    float points[4 * POINT_WORDS];
    for (int i = 0; i < 4; ++i) {
        float* p = points + POINT_WORDS * i;
        p[0] = out[i][0];
        p[1] = out[i][1];
        p[2] = out[i][2];
        p[3] = uv[i][0];
        p[4] = uv[i][1];
        memcpy(&p[5], &colour, 4);
        memcpy(&p[6], &added, 4);
    }
    draw_sprite_strip(style, 4, points, item - draw_texture_slot_base());
}

} // namespace

uint32_t fighter_sprite_unpack_bounded(const uint8_t* packed, const uint8_t* packed_end, uint8_t* out,
                                       uint8_t* end) {
    uint8_t* at = out;
    while (at < end && packed < packed_end) {
        // One flag byte governs up to eight items, highest bit first. A 0 bit is a plain byte; a 1
        // bit is a copy whose high four bits give the distance less 1 and low four the length less
        // 2. So 0x23 copies 5 bytes from 3 back.
        const uint8_t flags = *packed++;
        for (int bit = 7; bit >= 0 && at < end && packed < packed_end; --bit) {
            if (!(flags & (1 << bit))) {
                *at++ = *packed++;
                continue;
            }
            const uint8_t c = *packed++;
            const uint32_t back = (c >> 4) + 1u;
            uint32_t n = 2u + (c & 15);
            if (uint32_t(at - out) < back) return uint32_t(at - out); // a copy from before the tile
            // Copied byte by byte because source and target may overlap: a distance of 1 repeats
            // the last byte. memcpy would not keep that.
            while (n-- && at < end) {
                *at = *(at - back);
                ++at;
            }
        }
    }
    return uint32_t(at - out);
}

void fighter_sprite_unpack(const uint8_t* packed, uint8_t* out, uint8_t* end) {
    // The bound is generous, since even plain bytes alone need only 9 packed bytes for 8 written.
    // It says nothing about where the data really ends, so the caller must pass a complete tile.
    fighter_sprite_unpack_bounded(packed, packed + (end - out) * 2 + 16, out, end);
}

void fighter_sprite_setup(uint8_t* record) {
    FighterSprites* s = sprites_of(record);
    int32_t base;
    // The word holds the next free texture slot. Setup takes 48 from there and writes the advanced
    // value back, so a second record gets its own textures.
    memcpy(&base, gmem_text_slot_base(), 4);
    const TextureDescriptor descriptor = {int16_t(TEXTURE_SIZE_WORD & 0xFFFF),
                                          int16_t(TEXTURE_SIZE_WORD >> 16), int32_t(TEXTURE_KIND),
                                          gmem_ref_of_plain(gmem_throw_table()), 0};
    for (int32_t i = 0; i < int32_t(SPRITE_TEXTURES); ++i)
        draw_texture_slot_use(base + i, &descriptor);
    if (cache_ok(s)) memset(s->cache, 0, SPRITE_CACHE_BYTES);
    s->first_texture = base;
    base += int32_t(SPRITE_TEXTURES);
    memcpy(gmem_text_slot_base(), &base, 4);
    memset(depth_table(), 0, 4 * SPRITE_DEPTH_SLOTS);
}

void fighter_sprite_bind(uint8_t* record, uint8_t* tiles, uint8_t* models) {
    FighterSprites* s = sprites_of(record);
    s->tiles = tiles;
    s->models = models;
    // Entries are known only by tile number, so after a change of table an old entry would match a
    // new tile and show the old pixels.
    if (cache_ok(s)) memset(s->cache, 0, SPRITE_CACHE_BYTES);
    memset(depth_table(), 0, 4 * SPRITE_DEPTH_SLOTS);
}

void fighter_sprite_set_watch(const FighterSpriteWatch* watch) {
    // The struct is copied, so the caller's need not outlive the call; null removes both
    // callbacks.
    g_watch = watch ? *watch : FighterSpriteWatch{};
}

void fighter_sprite_tick(uint8_t* record) {
    if (g_watch.tick) g_watch.tick(record);
    FighterSprites* s = sprites_of(record);
    if (cache_ok(s)) {
        for (uint32_t e = 0; e < SPRITE_CACHE_ENTRIES; ++e) {
            uint16_t* entry = cache_entry(s, e);
            if (!entry[0]) continue;
            if (entry[1] <= 1) {
                entry[0] = entry[1] = 0;
            } else {
                --entry[1];
            }
        }
    }
    // Without this restart the biases would go on growing from tick to tick.
    memset(depth_table(), 0, 4 * SPRITE_DEPTH_SLOTS);
}

void fighter_sprite_draw(uint8_t* record, int32_t model, int32_t palette_bank, uint32_t colour) {
    // Called ahead of all checks, so the watch also sees draws that are refused below.
    if (g_watch.draw) g_watch.draw(record, model, palette_bank, colour);
    FighterSprites* s = sprites_of(record);
    if (!s || !gmem_holds(s, sizeof *s) || model < 0) return;
    const uint8_t* m = table_item(s->models, uint32_t(model), &g_bad_model, "a model past the model table");
    if (!m || !gmem_holds_data(m, 2)) return;
    int16_t pieces;
    memcpy(&pieces, m, 2);
    if (pieces < 1 || !gmem_holds_data(m, 2 + 8 * uint64_t(pieces))) {
        once(&g_bad_model, "a model whose pieces lie outside the data", model);
        return;
    }
    // The origin's whole depth picks the depth slot.
    const float origin[3] = {0.0f, 0.0f, 0.0f};
    float o[3];
    draw_matrix_transform_point(origin, o);
    float* depths = depth_table();
    int slot = -1;
    float e = 0.0f;
    // Only whole depths from 1 to 256 have a slot, 5.0 using slot 4. Such a draw carries on from
    // the bias the last one at that depth reached, so sprites sharing a depth stay layered; other
    // depths start from 0.
    if (o[2] == floorf(o[2]) && o[2] >= 1.0f && o[2] <= 256.0f) {
        slot = int(o[2]) - 1;
        e = depths[slot];
    }
    // The flash: the colour scaled down and the flash colour added by its strength.
    const uint32_t flash = fighter_sprite_flash, f = flash >> 24;
    uint32_t base_colour = colour, added = 0;
    // The top byte is the flash's strength. At 255 the sprite's own colour scales to black and the
    // flash colour is added in full; the sprite's top byte is kept throughout.
    if (f) {
        const uint32_t keep = 255 - f;
        base_colour = (colour & 0xFF000000u) | uint32_t(scale_byte(colour, 16, keep)) << 16 |
                      uint32_t(scale_byte(colour, 8, keep)) << 8 | scale_byte(colour, 0, keep);
        added = uint32_t(scale_byte(flash, 16, f)) << 16 | uint32_t(scale_byte(flash, 8, f)) << 8 |
                scale_byte(flash, 0, f);
    }
    const int style = f ? STYLE_FLASH : STYLE_PLAIN;
    float X = 0.0f, Y = 0.0f;
    for (int16_t p = 0; p < pieces; ++p) {
        int16_t words[4];
        memcpy(words, m + 2 + 8 * p, 8);
        // Offsets are relative to the piece before, so they must be summed before any continue: a
        // skipped tile still moves the pieces after it.
        X -= float(words[0]);
        Y -= float(words[1]);
        e += 1.0f / 4096.0f;
        const uint16_t flags = uint16_t(words[2]);
        const uint8_t* tile =
            table_item(s->tiles, uint16_t(words[3]), &g_bad_tile, "a tile past the tile table");
        if (!tile || !gmem_holds_data(tile, 4)) continue;
        const uint32_t l = tile[2], h = tile[3];
        if (!l || !h) {
            once(&g_empty_tile, "a tile of no size", words[3]);
            continue;
        }
        // A cell of 8 x 8 four-bit pixels takes 32 bytes. A tile of 2 x 4 cells takes 256 and goes
        // to the second pool.
        const uint32_t t = l * h * 32;
        const uint32_t pool = t <= 128 ? 0 : t <= 512 ? 1 : 2;
        if (t > POOLS[pool].slot_bytes || t > STAGING_BYTES) {
            once(&g_big_tile, "a tile larger than its cache slot", int(t));
            continue;
        }
        // The tile's cache entry: found, or the first free one written.
        const Pool& pl = POOLS[pool];
        uint32_t entry = 0;
        if (cache_ok(s)) {
            // The added 1 keeps tile 0 apart from the 0 that marks a free entry.
            const uint16_t wanted = uint16_t(uint16_t(words[3]) + 1);
            for (uint32_t n = pl.first; n <= pl.last && !entry; ++n)
                if (cache_entry(s, n)[0] == wanted) entry = n;
            if (entry) {
                cache_entry(s, entry)[1] = ENTRY_LIFE;
            } else {
                // When the pool is full entry stays 0: nothing is unpacked, no live entry is
                // thrown out, and the piece is drawn from slot 0.
                for (uint32_t n = pl.first; n <= pl.last && !entry; ++n)
                    if (!cache_entry(s, n)[0]) entry = n;
                if (entry) {
                    cache_entry(s, entry)[0] = wanted;
                    cache_entry(s, entry)[1] = ENTRY_LIFE;
                    uint8_t* staging = gmem_throw_table();
                    const uint8_t* packed = tile + 4;
                    // The packed data ends where the data's place ends.
                    const uint8_t* packed_end = packed;
                    while (packed_end < packed + 2 * t + 16 && gmem_holds_data(packed_end, 1))
                        ++packed_end;
                    const uint32_t got =
                        fighter_sprite_unpack_bounded(packed, packed_end, staging, staging + t);
                    if (got < t) once(&g_short_tile, "a tile whose packed data ends early", words[3]);
                    const uint32_t slot_number = entry - pl.base;
                    // Entry 300 is slot 44 of the second pool: 44 / 16 picks texture 4 + 2, and
                    // the remainder 12 gives offset 6144.
                    write_texture(s->first_texture + int32_t(pl.texture + slot_number / pl.per_texture),
                                  (slot_number % pl.per_texture) * pl.slot_bytes, t);
                }
            }
        }
        const uint32_t slot_number = entry ? entry - pl.base : 0;
        const int32_t item =
            s->first_texture + int32_t(pl.texture + (entry ? slot_number / pl.per_texture : 0));
        float tu, tv;
        slot_place(pool, slot_number, &tu, &tv);
        // The quads: squares of u along the longer direction.
        const float u = float(8 * (l < h ? l : h));
        // A tile of 4 x 2 cells becomes two squares of 16 pixels, side by side.
        const uint32_t count = (l > h ? l : h) / (l < h ? l : h);
        const int mirror_x = (flags & 0x8000) != 0, mirror_y = (flags & 0x4000) != 0;
        // A mirrored piece starts at its far edge less one square, and the loop below then steps
        // backwards.
        const float x0 = mirror_x ? float(tile[0]) * 8 + X - u : X;
        const float y0 = mirror_y ? float(tile[1]) * 8 + Y - u : Y;
        // The mask keeps the bank within 64 and also drops the mirror bits, which the shift leaves
        // at bits 10 and 11.
        draw_set_strip_palette((palette_bank + (flags >> 4)) & 0x3F);
        for (uint32_t i = 0; i < count; ++i) {
            float pu, pv;
            // The squares of a tile follow the same position table as the slots, scaled by the
            // square's side.
            position(i, &pu, &pv);
            const float along = float(i) * u;
            const float qx = l >= h ? (mirror_x ? x0 - along : x0 + along) : x0;
            const float qy = l >= h ? y0 : (mirror_y ? y0 - along : y0 + along);
            draw_quad(qx, qy, u, tu + u * pu, tv + u * pv, u / 128.0f, mirror_x, mirror_y, e, base_colour,
                      added, item, style);
        }
    }
    if (slot >= 0) depths[slot] = e;
}

int fighter_sprite_extent(const uint8_t* record, int32_t model, int32_t* left, int32_t* right) {
    static int bad_model, bad_tile;
    const FighterSprites* s = reinterpret_cast<const FighterSprites*>(record);
    if (!s || !gmem_holds(s, sizeof *s) || model < 0) return 0;
    const uint8_t* m = table_item(s->models, uint32_t(model), &bad_model, "a model past the model table");
    if (!m || !gmem_holds_data(m, 2)) return 0;
    int16_t pieces;
    memcpy(&pieces, m, 2);
    if (pieces < 1 || !gmem_holds_data(m, 2 + 8 * uint64_t(pieces))) return 0;
    // Sized for the largest cache slot. Being static, it allows one measurement at a time.
    static uint8_t pixels[2048];
    int found = 0;
    int32_t lo = 0, hi = 0, X = 0;
    for (int16_t p = 0; p < pieces; ++p) {
        int16_t words[4];
        memcpy(words, m + 2 + 8 * p, 8);
        X -= words[0];
        const uint8_t* tile =
            table_item(s->tiles, uint16_t(words[3]), &bad_tile, "a tile past the tile table");
        if (!tile || !gmem_holds_data(tile, 4)) continue;
        const uint32_t l = tile[2], h = tile[3], t = l * h * 32;
        if (!l || !h || t > sizeof pixels) continue;
        const uint8_t* packed = tile + 4;
        const uint8_t* packed_end = packed;
        while (packed_end < packed + 2 * t + 16 && gmem_holds_data(packed_end, 1))
            ++packed_end;
        // Measures from its own unpacked copy, leaving the cache and the textures alone; a tile
        // that does not fill completely is not counted.
        if (fighter_sprite_unpack_bounded(packed, packed_end, pixels, pixels + t) < t) continue;
        const uint32_t w = 8 * l, ht = 8 * h, d = w < ht ? w : ht;
        const int mirror = (uint16_t(words[2]) & 0x8000) != 0;
        int first = -1, last = -1;
        for (uint32_t x = 0; x < w; ++x)
            for (uint32_t y = 0; y < ht; ++y) {
                const uint32_t xm = x % d, ym = y % d;
                uint32_t spread_x = 0, spread_y = 0;
                for (int b = 0; b < 11; ++b) {
                    spread_x |= ((xm >> b) & 1u) << (2 * b);
                    spread_y |= ((ym >> b) & 1u) << (2 * b);
                }
                // Pixels lie in squares of side d, the bits of x and y interleaved with y lowest.
                // In a 16 x 8 tile, pixel (9, 2) lies in the second square at (1, 2): 2 + 4 + 64 =
                // 70.
                const uint32_t pos = 2 * spread_x + spread_y + d * (x - xm) + d * (y - ym);
                const uint8_t byte = pixels[pos / 2];
                // Two pixels share a byte, the even one in the low half. Value 0 counts as empty.
                if ((pos & 1 ? byte >> 4 : byte & 15) == 0) continue;
                if (first < 0) first = int(x);
                last = int(x);
                break;
            }
        if (first < 0) continue;
        // A mirrored piece runs leftwards from its right edge (the tile's width in cells).
        const int32_t a = mirror ? int32_t(tile[0]) * 8 + X - 1 - last : X + first;
        // Mirroring swaps the ends. With a width of 2 cells, X at 0 and filled columns 3 to 10,
        // the piece covers 5 to 12.
        const int32_t b = mirror ? int32_t(tile[0]) * 8 + X - 1 - first : X + last;
        if (!found || a < lo) lo = a;
        if (!found || b > hi) hi = b;
        found = 1;
    }
    // With nothing visible the outputs stay unwritten, so the caller must test the answer before
    // using them.
    if (!found) return 0;
    *left = lo;
    *right = hi;
    return 1;
}
