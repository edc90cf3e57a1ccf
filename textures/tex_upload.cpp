// Conversion and upload of the game's textures, the port's picture textures and the switch of
// the replacement pictures.
#include "textures/tex.h"
#include "textures/tex_hd.h"
#include "draw/front_end.h"
#include "draw/paint_frame.h"
#include "draw/renderer.h"
#include "draw/tex_slots.h"
#include "draw/vkr_stats.h"
#include "base/log.h"
#include <stdlib.h>
#include <string.h>

// Turns game textures into renderer textures held in converted slots. tex_convert_upload decodes a
// slot's source, lets a replacement picture take its place when one is found, and otherwise sends
// the decoded picture through tex_upload. The port's own pictures reach tex_upload by way of a
// pinned slot, which the replacement switch leaves alone. The hashes sum up a texture's bytes and
// palette, and the switch stores them again after it converts a slot. Without a renderer nothing
// is uploaded.
TexCounters tex_counters;

namespace {

TexReconversionRow g_rows[TEX_RECONVERSION_ROWS];
int g_replacements_on = 1;
uint32_t g_slow_lines;

enum : uint32_t { SLOW_LINES = 300 };

uint32_t fnv1a(uint32_t h, const uint8_t* p, size_t n) {
    for (size_t i = 0; i < n; ++i)
        h = (h ^ p[i]) * 16777619u;
    return h;
}

} // namespace

// Finds the row of identity, or claims the first free one on its probe path, in an open-addressed
// table. Only the row's key is written here. Returns -1 once every row belongs to another
// identity.
int32_t tex_count_reconversion(uint64_t identity) {
    // Stored plus one, so that identity 0 is not taken for a free row, whose key is 0.
    const uint64_t key = identity + 1;
    // The shift leaves the top 13 bits, 0 to 8191, and the first probe uses them unreduced, so the
    // table must have at least 8192 rows.
    uint32_t at = uint32_t((identity * 0x9E3779B97F4A7C15ull) >> 51);
    for (uint32_t probe = 0; probe < TEX_RECONVERSION_ROWS; ++probe, at = (at + 1) % TEX_RECONVERSION_ROWS) {
        TexReconversionRow& row = g_rows[at];
        if (row.identity_plus_1 == key) return int32_t(at);
        if (row.identity_plus_1 == 0) {
            row.identity_plus_1 = key;
            return int32_t(at);
        }
    }
    return -1;
}

TexReconversionRow* tex_reconversion_row(int32_t i) {
    return i >= 0 && uint32_t(i) < TEX_RECONVERSION_ROWS ? &g_rows[i] : nullptr;
}

// Hashes the source in whole 8-byte words: of 20 bytes, the first 16 count. 0 when the source has
// no bytes.
uint32_t tex_data_hash(uint32_t word, uint32_t size_bits) {
    uint32_t count;
    const uint8_t* bytes = tex_source_bytes(word, size_bits, &count);
    if (!bytes) return 0;
    uint64_t h = 0x9E3779B97F4A7C15ull;
    for (uint32_t at = 0; at + 8 <= count; at += 8) {
        uint64_t w;
        // Copied rather than read through a cast pointer, so the source needs no 8-byte alignment.
        memcpy(&w, bytes + at, 8);
        h ^= w;
        h *= 0xFF51AFD7ED558CCDull;
        h ^= h >> 29;
    }
    return uint32_t(h >> 32) ^ uint32_t(h);
}

// Writes the palette's hash to *hash and returns the source's stamp. A format without a palette
// gets the bare starting value, so its hash never changes.
uint32_t tex_palette_hash(uint32_t word, uint32_t size_bits, uint32_t* hash) {
    const uint32_t format = tex_word_format(word);
    uint32_t first = 0, entries = 0;
    if (format == TEXTURE_PALETTE_4) {
        // Word bits 21 to 26 choose one of 64 banks of 16 entries: bank 3 starts at entry 48. For
        // 8-bit textures only bits 25 and 26 count, giving 0, 256, 512 or 768.
        first = (word >> 17) & 0x3F0;
        entries = 16;
    } else if (format == TEXTURE_PALETTE_8) {
        first = (word >> 17) & 0x300;
        entries = 256;
    }
    *hash = 0x811C9DC5u;
    if (entries) {
        const uint8_t* palette = reinterpret_cast<const uint8_t*>(tex_palette_words() + first);
        *hash = fnv1a(*hash, palette, 4 * entries) ^ draw_palette_mode();
    }
    return tex_source_stamp(word, size_bits);
}

// With levels set, picture must hold the whole level chain, not just the first picture. The slot's
// size changes only after a successful upload; slot->levels is a flag, not the count.
int tex_upload(ConvertedSlot* slot, const uint32_t* picture, uint32_t width, uint32_t height, int levels) {
    const RendererOps* ops = paint_renderer();
    if (!ops) return 0;
    const uint32_t level_count = levels ? tex_level_count(width, height) : 1;
    if (!ops->texture_upload(slot, picture, width, height, level_count)) return 0;
    slot->width = width;
    slot->height = height;
    slot->levels = levels ? 1 : 0;
    return 1;
}

int tex_convert_upload(ConvertedSlot* slot, uint32_t word, uint32_t size_bits) {
    const double start = paint_clock_ms();
    slot->replacement = 0;
    // A borrowed texture belongs to someone else, so the slot lets go of the pointer before
    // anything is uploaded into it.
    if (slot->borrowed) {
        slot->texture = nullptr;
        slot->borrowed = 0;
    }
    TexDecoded picture;
    const int decoded = tex_decode(&picture, word, size_bits);
    const double decode_ms = paint_clock_ms() - start;
    if (!decoded) return 0;

    double looking_ms = 0.0;
    if (!tex_is_palette_format(word) && tex_replacement_count() > 0) {
        const double looking = paint_clock_ms();
        // The key comes from the decoded pixels, so decoding must come first even when a
        // replacement is then used.
        const TextureKey key = tex_key(picture.pixels, picture.width, picture.height);
        if (g_replacements_on) {
            const int put = tex_put_replacement(slot, key, picture.width, picture.height, start, decode_ms);
            // 0 or more is the replacement's own result and ends the conversion; below 0 the
            // decoded picture is uploaded instead.
            if (put >= 0) {
                free(picture.pixels);
                return put;
            }
        }
        looking_ms = paint_clock_ms() - looking;
    }

    // The converted picture itself, with one level.
    const uint32_t allocations_before = vkr_counters.memory_allocations;
    const double allocation_ms_before = vkr_counters.memory_ms;
    const double upload_start = paint_clock_ms();
    slot->transparency = 0;
    const int uploaded = tex_upload(slot, picture.pixels, picture.width, picture.height, 0);
    const double end = paint_clock_ms();
    free(picture.pixels);
    ++tex_counters.converted;
    tex_counters.convert_ms += end - start;
    // Only conversions over half a millisecond are logged, and at most SLOW_LINES of them, to keep
    // the log short.
    if (end - start > 0.5 && g_slow_lines < SLOW_LINES) {
        ++g_slow_lines;
        log_line("textures: %ux%u converted in %.2f ms: decoding %.2f, looking for its HD picture %.2f, the "
                 "upload "
                 "%.2f (of which %d memory allocations %.2f)",
                 picture.width, picture.height, end - start, decode_ms, looking_ms, end - upload_start,
                 int(vkr_counters.memory_allocations - allocations_before),
                 vkr_counters.memory_ms - allocation_ms_before);
    }
    return uploaded;
}

// Returns the texture word of a new pinned slot, or 0 on failure. The caller keeps picture and
// gives the word back through tex_free_port_texture.
uint32_t tex_make_port_texture(const uint32_t* picture, int32_t width, int32_t height, int levels) {
    if (!paint_renderer() || width <= 0 || height <= 0 || !picture) return 0;
    uint32_t* chain = nullptr;
    if (levels) {
        // Built before a slot is taken, so running out of memory here leaves no slot to undo.
        chain = tex_build_chain(picture, uint32_t(width), uint32_t(height));
        if (!chain) return 0;
    }
    const int32_t n = tex_take_slot(0);
    if (n < 0) {
        free(chain);
        return 0;
    }
    ConvertedSlot* slot = tex_slot(n);
    slot->transparency = 1;
    const int uploaded = tex_upload(slot, chain ? chain : picture, uint32_t(width), uint32_t(height), levels);
    free(chain);
    if (!uploaded) {
        memset(slot, 0, sizeof *slot);
        return 0;
    }
    slot->last_tested = slot->last_used = paint_picture_number();
    slot->pinned = 1;
    // The slot number sits in the word's low bits, where tex_free_port_texture reads it back.
    slot->texture_word = uint32_t(n) | TEX_PORT_PICTURE_KIND;
    return slot->texture_word;
}

uint32_t tex_make_port_texture_flat(const uint32_t* picture, int32_t width, int32_t height) {
    return tex_make_port_texture(picture, width, height, 0);
}

void tex_free_port_texture(uint32_t word) {
    if (tex_word_format(word) != TEXTURE_PORT_PICTURE) return;
    const uint32_t n = word & TEXTURE_WORD_SLOT_MASK;
    if (n >= tex_slot_count()) return;
    ConvertedSlot* slot = tex_slot(int32_t(n));
    // A freed slot is all zero, so freeing the same word twice stops here.
    if (!slot->pinned || !slot->texture) return;
    const RendererOps* ops = paint_renderer();
    // Must come before the memset, which wipes the texture the renderer has to destroy.
    if (ops && !slot->borrowed) ops->texture_destroy(slot);
    memset(slot, 0, sizeof *slot);
}

int tex_replacements_on(void) {
    return g_replacements_on;
}

void tex_switch_replacements(int on) {
    on = on ? 1 : 0;
    if (!paint_renderer() || on == g_replacements_on) return;
    // Set before the loop, because tex_convert_upload reads it to decide whether to look for a
    // replacement.
    g_replacements_on = on;
    tex_force_recheck = 1;
    for (uint32_t n = 0; n < tex_slot_count(); ++n) {
        ConvertedSlot* slot = tex_slot(int32_t(n));
        if (!slot->texture || slot->pinned) continue;
        tex_convert_upload(slot, slot->texture_word, slot->size_bits);
        // The stamp and both hashes are taken again so that they describe the source just
        // converted.
        slot->stamp = tex_palette_hash(slot->texture_word, slot->size_bits, &slot->palette_hash);
        slot->data_hash = tex_data_hash(slot->texture_word, slot->size_bits);
    }
    tex_force_recheck = 0;
    log_line("textures: replacements switched %s", on ? "on" : "off");
}

int32_t tex_resolve_for_language(uint32_t word, uint32_t size_bits) {
    if (!paint_renderer()) return 0;
    // Put back afterwards rather than cleared, so a recheck already being forced stays forced.
    const int32_t was = tex_force_recheck;
    tex_force_recheck = 1;
    const int32_t slot = tex_resolve(word, size_bits);
    tex_force_recheck = was;
    return slot;
}

void tex_reset_for_tests(void) {
    tex_hd_reset_for_tests();
    tex_replacements_reset_for_tests();
    tex_slots_reset_for_tests();
    memset(g_rows, 0, sizeof g_rows);
    tex_counters = TexCounters{};
    g_replacements_on = 1;
    g_slow_lines = 0;
    tex_force_recheck = 0;
}
