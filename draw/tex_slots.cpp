/*
 * Finds the slot whose renderer texture shows a given texture word and size bits, filling or
 * refreshing it when needed. tex_resolve tries a hashed index, then scans the slots; a match goes
 * to test_slot, which has the texture converted again if its palette or bytes changed, and a miss
 * gets a slot from tex_take_slot. Slots and index form one shared table. The paint picture number
 * is its clock, both for limiting change tests and for choosing the slot to reuse.
 */
#include "draw/tex_slots.h"
#include "draw/draw_hooks.h"
#include "draw/front_end.h"
#include "draw/paint_frame.h"
#include "draw/renderer.h"
#include "draw/texh.h"
#include "draw/tex_counters.h"
#include <string.h>

namespace {

// The index is only a hint. Entries are not cleared when a slot is reused, so one counts only
// after holds has confirmed the slot it names.
struct SlotTable {
    ConvertedSlot slots[TEX_SLOTS];
    uint32_t count;
    uint32_t index[TEX_SLOT_INDEX]; // slot + 1, 0 empty
};
SlotTable g_slots;

// Keeps the top 12 bits of the product, 0 to 4095, so the shift must change along with
// TEX_SLOT_INDEX. Two textures sharing an entry cost a scan, not a wrong match.
uint32_t index_of(uint32_t word, uint32_t size_bits) {
    return ((word ^ (size_bits * 0x9E3779B1u)) * 0x85EBCA6Bu) >> 20;
}

int holds(const ConvertedSlot& s, uint32_t word, uint32_t size_bits) {
    // A cleared slot has word 0 and size bits 0; without the texture test it would match a lookup
    // of exactly those values.
    return s.texture && s.texture_word == word && s.size_bits == size_bits;
}

void count_fill(uint32_t word, uint32_t size_bits) {
    int32_t row = draw_hooks.tex_count_reconversion(tex_identity(word, size_bits));
    TexReconversionRow* r = row >= 0 ? draw_hooks.tex_reconversion_row(row) : nullptr;
    // tex_take_slot sets the flag when a texture loses its slot, so a set flag here means the
    // texture came back. It is cleared below so that one loss counts once.
    if (r && r->flag)
        ++draw_hooks.tex_counters->seen_again;
    else
        ++draw_hooks.tex_counters->never_seen;
    if (r) {
        ++r->count;
        r->flag = 0;
    }
}

void count_reconversion(uint32_t word, uint32_t size_bits, int new_colours) {
    // When palette and bytes changed together, this counts as new colours alone.
    if (new_colours)
        ++draw_hooks.tex_counters->new_colours;
    else
        ++draw_hooks.tex_counters->new_pixels;
    int32_t row = draw_hooks.tex_count_reconversion(tex_identity(word, size_bits));
    if (row >= 0) ++draw_hooks.tex_reconversion_row(row)->count;
}

// The change test of a slot found for its texture: 1 when it may be used as it is or was
// converted again, 0 when converting it again failed.
int test_slot(int32_t n, uint32_t word, uint32_t size_bits) {
    ConvertedSlot& s = g_slots.slots[n];
    const uint64_t picture = paint_picture_number();
    // Set before the early return, so a slot looked up again in the same paint still counts as
    // recently used.
    s.last_used = picture;
    if (s.last_tested == picture && !tex_force_recheck) return 1;
    s.last_tested = picture;
    uint32_t palette_hash;
    const uint32_t stamp = draw_hooks.tex_palette_hash(word, size_bits, &palette_hash);
    if (stamp == s.stamp && palette_hash == s.palette_hash) return 1;
    const int new_colours = palette_hash != s.palette_hash;
    const uint32_t data_hash = draw_hooks.tex_data_hash(word, size_bits);
    // A write moves the stamp even if the bytes stay the same. Storing the new stamp spares the
    // next paint another hash of the data. A changed palette needs a conversion whatever the bytes
    // say.
    if (!new_colours) {
        s.stamp = stamp;
        if (data_hash == s.data_hash) return 1; // written again with the same bytes
    }
    s.data_hash = data_hash;
    count_reconversion(word, size_bits, new_colours);
    s.stamp = stamp;
    s.palette_hash = palette_hash;
    return draw_hooks.tex_convert_upload(&s, word, size_bits);
}

} // namespace

int32_t tex_force_recheck;

ConvertedSlot* tex_slot(int32_t n) {
    return n >= 0 && uint32_t(n) < TEX_SLOTS ? &g_slots.slots[n] : nullptr;
}

uint32_t tex_slot_count(void) {
    return g_slots.count;
}

int32_t tex_take_slot(int count_let_go) {
    int32_t chosen = -1;
    for (uint32_t i = 0; i < g_slots.count && chosen < 0; ++i)
        if (!g_slots.slots[i].texture) chosen = int32_t(i);
    if (chosen < 0 && g_slots.count < TEX_SLOTS) chosen = int32_t(g_slots.count++);
    if (chosen < 0) {
        for (uint32_t i = 0; i < g_slots.count; ++i) {
            const ConvertedSlot& s = g_slots.slots[i];
            // The strict comparison keeps the lowest number among equals: with last_used 9, 4, 4
            // in slots 0 to 2, slot 1 is chosen.
            if (!s.pinned && (chosen < 0 || s.last_used < g_slots.slots[chosen].last_used))
                chosen = int32_t(i);
        }
        if (chosen < 0) return -1;
        ConvertedSlot& victim = g_slots.slots[chosen];
        const RendererOps* ops = paint_renderer();
        if (victim.texture && !victim.borrowed && ops) ops->texture_destroy(&victim);
        if (count_let_go) {
            ++draw_hooks.tex_counters->let_go;
            int32_t row =
                draw_hooks.tex_count_reconversion(tex_identity(victim.texture_word, victim.size_bits));
            // Remembered for count_fill, should this texture be wanted again.
            if (row >= 0) draw_hooks.tex_reconversion_row(row)->flag = 1;
        }
    }
    // Wipes the old identity, so index entries still naming this slot fail in holds. The slot
    // counts as free until its texture is set.
    memset(&g_slots.slots[chosen], 0, sizeof(ConvertedSlot));
    return chosen;
}

int32_t tex_resolve(uint32_t word, uint32_t size_bits) {
    // The word itself carries the slot number, so neither the index nor the change test is
    // involved.
    if (tex_word_format(word) == TEXTURE_PORT_PICTURE) {
        const uint32_t n = word & TEXTURE_WORD_SLOT_MASK;
        if (n < g_slots.count && g_slots.slots[n].pinned && g_slots.slots[n].texture) return int32_t(n);
        return -1;
    }
    const uint32_t i = index_of(word, size_bits);
    int32_t found = -1;
    const uint32_t entry = g_slots.index[i];
    if (entry && entry - 1 < g_slots.count && holds(g_slots.slots[entry - 1], word, size_bits)) {
        found = int32_t(entry - 1);
    } else {
        // Reached when the index entry is empty, stale or taken by another texture. The entry is
        // then repointed, so the next lookup avoids the scan.
        for (uint32_t n = 0; n < g_slots.count && found < 0; ++n)
            if (holds(g_slots.slots[n], word, size_bits)) found = int32_t(n);
        if (found >= 0) g_slots.index[i] = uint32_t(found) + 1;
    }
    if (found >= 0) return test_slot(found, word, size_bits) ? found : -1;

    const int32_t n = tex_take_slot(1);
    if (n < 0) return -1;
    count_fill(word, size_bits);
    ConvertedSlot& s = g_slots.slots[n];
    if (!draw_hooks.tex_convert_upload(&s, word, size_bits)) return -1;
    // The identity is stored only after the upload succeeded. The stamp and hashes below are what
    // test_slot compares against in later paints.
    s.texture_word = word;
    s.size_bits = size_bits;
    s.stamp = draw_hooks.tex_palette_hash(word, size_bits, &s.palette_hash);
    s.data_hash = draw_hooks.tex_data_hash(word, size_bits);
    s.last_tested = s.last_used = paint_picture_number();
    return n;
}

const uint8_t* tex_source_bytes(uint32_t word, uint32_t, uint32_t* count) {
    const uint32_t handle = word & TEXTURE_WORD_HANDLE_MASK;
    *count = 0;
    if (handle == 0 || handle >= TEXTURE_WORD_NO_DATA) return nullptr;
    const uint8_t* bytes = texh_read(handle, count, nullptr);
    if (!bytes) *count = 0;
    return bytes;
}

uint32_t tex_source_stamp(uint32_t word, uint32_t) {
    const uint32_t handle = word & TEXTURE_WORD_HANDLE_MASK;
    uint32_t stamp = 0;
    // Stamps of live handles start at 1, which leaves 0 free to mean no data.
    if (handle == 0 || handle >= TEXTURE_WORD_NO_DATA || !texh_read(handle, nullptr, &stamp)) return 0;
    return stamp;
}

void tex_palette_range(uint32_t word, uint32_t size_bits, uint32_t* address, uint32_t* size,
                       uint32_t* first_entry, uint32_t* entry_count) {
    // Size bits 27 give 64 x 64 texels: 2048 bytes with 4-bit indices, or 1024 + 2048 = 3072 when
    // vector-quantised. Smaller levels add a third plus 16, so 2048 becomes 2746. A 4-bit texture
    // with palette number 5 starts at entry 80.
    const uint32_t w = tex_width_of(size_bits), h = tex_height_of(size_bits), format = tex_word_format(word);
    *address = (word & TEXTURE_WORD_HANDLE_MASK) * 8;
    uint32_t bytes;
    if (format == TEXTURE_PALETTE_4)
        bytes = w * h / 2;
    else if (format == TEXTURE_PALETTE_8)
        bytes = w * h;
    else if (word & TEXTURE_WORD_VQ)
        bytes = w * h / 4 + 2048;
    else
        bytes = w * h * 2;
    if (word & TEXTURE_WORD_MIPMAPPED) bytes += bytes / 3 + 16;
    *size = bytes;
    *first_entry = format == TEXTURE_PALETTE_4   ? ((word >> 21) & 0x3F) * 16
                   : format == TEXTURE_PALETTE_8 ? ((word >> 25) & 3) * 256
                                                 : 0;
    *entry_count = format == TEXTURE_PALETTE_4 ? 16 : format == TEXTURE_PALETTE_8 ? 256 : 0;
}

const uint32_t* tex_palette_words(void) {
    return draw_palette_words();
}

void tex_slots_reset_for_tests(void) {
    memset(&g_slots, 0, sizeof g_slots);
}
