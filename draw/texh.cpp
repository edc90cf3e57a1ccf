/*
 * Keeps texture bytes behind numbered handles and tells users of a change through a stamp that
 * moves on with each write. Buffers are reference counted, so a snapshot shares them with the
 * table instead of copying, and texh_unshare gives a record its own copy before its bytes are
 * changed in place. The same table is saved and loaded through a state stream, checked beforehand
 * by texh_state_check, and searched when the language is switched. After a change, textures with
 * known words may be resolved again at once through draw_hooks.
 */
#include "draw/texh.h"
#include "draw/draw_hooks.h"
#include "draw/tex_slots.h"
#include "runtime/state.h"
#include "base/log.h"
#include <stdlib.h>
#include <string.h>

namespace {

// A shared buffer: a u32 reference count, then the bytes (records point at the bytes).
enum : uint32_t { REFS_BYTES = 8 }; // keeps the bytes 8-aligned

// Valid only for pointers that came from buffer_new, since the count sits in front of the bytes.
uint32_t& refs_of(uint8_t* bytes) {
    return *reinterpret_cast<uint32_t*>(bytes - REFS_BYTES);
}

uint8_t* buffer_new(uint32_t size) {
    // Zeroed, so a new texture reads as zeros until written. Size 0 still gets one byte, because a
    // non-null buffer is what marks a handle as live.
    uint8_t* block = static_cast<uint8_t*>(calloc(1, REFS_BYTES + (size ? size : 1)));
    if (!block) return nullptr;
    uint8_t* bytes = block + REFS_BYTES;
    refs_of(bytes) = 1;
    return bytes;
}

void buffer_release(uint8_t* bytes) {
    if (bytes && --refs_of(bytes) == 0) free(bytes - REFS_BYTES);
}

void buffer_retain(uint8_t* bytes) {
    ++refs_of(bytes);
}

// live must equal the number of records with a buffer. high_water bounds the scans and does not
// fall when handles are freed, so numbers held by a snapshot stay below it.
struct Table {
    TextureHandleRecord records[TEXH_HANDLES + 1]; // [0] never used
    uint32_t live;
    uint32_t stamps;
    uint32_t high_water; // one past the highest number ever made
    uint32_t full_lines;
};
Table g_table = {{}, 0, 0, 1, 0};

enum : uint32_t { FULL_LINES = 10 };

TextureHandleRecord* live_record(TextureHandle h) {
    if (h == 0 || h > TEXH_HANDLES || !g_table.records[h].buffer) return nullptr;
    return &g_table.records[h];
}

uint32_t next_stamp(void) {
    return ++g_table.stamps;
}

// Whether a change of the handle's bytes should have its converted slot tested again now.
int resolves_again(const TextureHandleRecord& r) {
    // Word 0 means no words have been set yet. Palette textures are left to the change test at
    // their next lookup.
    return r.texture_word != 0 && !tex_is_palette_format(r.texture_word);
}

// The record's buffer is about to be replaced: the old one loses a reference, or the handle
// becomes live.
void drop_old_buffer(TextureHandleRecord& r) {
    // The record still points at the old buffer afterwards, so the caller must store the new one
    // at once.
    if (r.buffer)
        buffer_release(r.buffer);
    else
        ++g_table.live;
}

// Call only for a live handle, or the live count would go wrong.
void clear_record(TextureHandle h) {
    buffer_release(g_table.records[h].buffer);
    g_table.records[h] = TextureHandleRecord{};
    --g_table.live;
}

} // namespace

// One allocation with the entries running on past the declared array. They are in ascending handle
// order, which texh_snapshot_restore relies on.
struct TextureHandleSnapshot {
    uint32_t count;
    uint32_t room; // entries allocated
    struct Entry {
        TextureHandle number;
        TextureHandleRecord record;
    } entries[1]; // count of them (at least one allocated)
};

TextureHandle texh_new(uint32_t size) {
    // The lowest free number is taken, so a freed number soon names another texture.
    TextureHandle h = 1;
    while (h <= TEXH_HANDLES && g_table.records[h].buffer)
        ++h;
    if (h > TEXH_HANDLES) {
        if (g_table.full_lines < FULL_LINES) {
            ++g_table.full_lines;
            log_line("textures: no handle left (%d made)%s", int(g_table.live),
                     g_table.full_lines == FULL_LINES ? "; further such lines left out" : "");
        }
        return 0;
    }
    uint8_t* bytes = buffer_new(size);
    if (!bytes) return 0;
    TextureHandleRecord& r = g_table.records[h];
    r.buffer = bytes;
    r.size = size;
    // The stamp is fresh even for a reused number, so a converted slot made from the number's
    // former texture sees a change.
    r.stamp = next_stamp();
    r.texture_word = 0;
    r.size_bits = 0;
    if (h + 1 > g_table.high_water) g_table.high_water = h + 1;
    ++g_table.live;
    return h;
}

// Copy on write: with a reference count above 1, a snapshot also holds the buffer and must keep
// its bytes. The record must be live. On failure it is left as it was and the caller drops its
// change.
int texh_unshare(TextureHandleRecord* record) {
    if (refs_of(record->buffer) == 1) return 1;
    uint8_t* copy = buffer_new(record->size);
    if (!copy) return 0;
    memcpy(copy, record->buffer, record->size);
    buffer_release(record->buffer);
    record->buffer = copy;
    return 1;
}

void texh_write(TextureHandle h, uint32_t offset, const void* bytes, uint32_t length) {
    TextureHandleRecord* r = live_record(h);
    if (!r || offset >= r->size || length == 0) return;
    if (!texh_unshare(r)) return;
    // Cuts the write at the texture's end: size 100, offset 90 and length 20 write 10 bytes. The
    // offset test above keeps the subtraction from wrapping.
    if (length > r->size - offset) length = r->size - offset;
    const uint8_t* english = draw_hooks.lang_translate_texture(static_cast<const uint8_t*>(bytes), length);
    memcpy(r->buffer + offset, english ? english : bytes, length);
    r->stamp = next_stamp();
    // Resolves only when the write ends within 64 bytes of the texture's end, so a texture written
    // in parts is not converted after each part. With size 2048, a write ending at 1984 qualifies
    // and one ending at 1983 does not.
    if (uint64_t(offset) + length + 64 >= r->size && resolves_again(*r))
        draw_hooks.tex_resolve_for_language(r->texture_word, r->size_bits);
}

const uint8_t* texh_read(TextureHandle h, uint32_t* size, uint32_t* stamp) {
    const TextureHandleRecord* r = live_record(h);
    if (!r) return nullptr;
    if (size) *size = r->size;
    if (stamp) *stamp = r->stamp;
    // This is the table's own buffer, not a copy; a later write, free or restore may release it.
    return r->buffer;
}

void texh_set_words(TextureHandle h, uint32_t texture_word, uint32_t size_bits) {
    TextureHandleRecord* r = live_record(h);
    if (!r) return;
    r->texture_word = texture_word;
    r->size_bits = size_bits;
}

void texh_free(TextureHandle h) {
    if (live_record(h)) clear_record(h);
}

uint32_t texh_live_count(void) {
    return g_table.live;
}

const TextureHandleRecord* texh_record(TextureHandle h) {
    return live_record(h);
}

TextureHandleSnapshot* texh_snapshot_all(void) {
    return texh_snapshot_into(nullptr);
}

// Takes over s, which may be null: it is refilled, or freed when too small. Callers must use the
// returned pointer from then on, and on null the old snapshot is gone too.
TextureHandleSnapshot* texh_snapshot_into(TextureHandleSnapshot* s) {
    // Dropping the old references first frees buffers that only this snapshot still held.
    texh_snapshot_empty(s);
    const uint32_t room = g_table.live ? g_table.live : 1;
    if (!s || s->room < room) {
        free(s);
        s = static_cast<TextureHandleSnapshot*>(
            malloc(offsetof(TextureHandleSnapshot, entries) + sizeof(TextureHandleSnapshot::Entry) * room));
        if (!s) return nullptr;
        s->room = room;
    }
    s->count = 0;
    for (TextureHandle h = 1; h < g_table.high_water && s->count < g_table.live; ++h) {
        const TextureHandleRecord& r = g_table.records[h];
        if (!r.buffer) continue;
        s->entries[s->count++] = {h, r};
        buffer_retain(r.buffer);
    }
    return s;
}

void texh_snapshot_empty(TextureHandleSnapshot* s) {
    if (!s) return;
    for (uint32_t i = 0; i < s->count; ++i)
        buffer_release(s->entries[i].record.buffer);
    s->count = 0;
}

// Walks handles and entries together, both in ascending order. With handles 1, 2, 4 live and a
// snapshot of 1 and 4, handle 2 is cleared. The snapshot keeps its own references and can be
// restored again.
void texh_snapshot_restore(const TextureHandleSnapshot* s) {
    uint32_t next = 0;
    for (TextureHandle h = 1; h < g_table.high_water; ++h) {
        TextureHandleRecord& r = g_table.records[h];
        if (next < s->count && s->entries[next].number == h) {
            const TextureHandleRecord& kept = s->entries[next++].record;
            // For a shared buffer the counts already fit. Otherwise the old reference is dropped
            // and one is added for the table.
            if (r.buffer != kept.buffer) {
                drop_old_buffer(r);
                buffer_retain(kept.buffer);
            }
            // This brings the old stamp back too, so a slot converted from later bytes no longer
            // matches and is tested. The stamp counter is not wound back, so later writes get
            // numbers not used before.
            r = kept;
        } else if (r.buffer) {
            clear_record(h);
        }
    }
}

void texh_snapshot_free(TextureHandleSnapshot* s) {
    texh_snapshot_empty(s);
    free(s);
}

// One routine serves both directions: the values set before each stream call are written when
// saving and overwritten when loading. Anything changed in this layout must be changed in
// texh_state_check as well.
void texh_state_io(StateStream* stream) {
    const int writing = state_stream_writing(stream);
    if (writing && stream->ok) {
        uint64_t total = 0;
        // Totals the sizes before the first byte goes out, so an oversized state is refused whole.
        for (TextureHandle h = 1; h <= TEXH_HANDLES; ++h)
            if (g_table.records[h].buffer) total += g_table.records[h].size;
        if (total > TEXH_STATE_MAX_BYTES) {
            log_line(
                "state: the textures hold %llu bytes, more than a state can (%u): the state is not saved",
                (unsigned long long)total, unsigned(TEXH_STATE_MAX_BYTES));
            stream->ok = 0;
            return;
        }
    }
    for (TextureHandle h = 1; h <= TEXH_HANDLES && stream->ok; ++h) {
        TextureHandleRecord& r = g_table.records[h];
        uint32_t present = r.buffer ? 1 : 0;
        state_stream_bytes(stream, &present, 4);
        if (!stream->ok) break;
        if (!present) {
            if (!writing && r.buffer) clear_record(h);
            continue;
        }
        uint32_t head[3] = {r.size, r.texture_word, r.size_bits};
        state_stream_bytes(stream, head, sizeof head);
        if (!stream->ok) break;
        if (!writing) {
            // The size comes from the stream, so it is checked before it is used to allocate.
            if (head[0] > TEXH_MAX_SIZE) {
                log_line(
                    "state: texture %u holds %u bytes, more than a texture can (%u): the state is refused", h,
                    head[0], unsigned(TEXH_MAX_SIZE));
                stream->ok = 0;
                break;
            }
            // Loads into a new buffer rather than the old one, which a snapshot may share.
            uint8_t* bytes = buffer_new(head[0]);
            if (!bytes) {
                log_line("state: no memory for texture %u (%u bytes)", h, head[0]);
                stream->ok = 0;
                break;
            }
            drop_old_buffer(r);
            r.buffer = bytes;
            r.size = head[0];
            r.texture_word = head[1];
            r.size_bits = head[2];
            // Stamps are not part of the state; a fresh one makes converted slots notice the
            // loaded bytes.
            r.stamp = next_stamp();
            if (h + 1 > g_table.high_water) g_table.high_water = h + 1;
        }
        state_stream_pages(stream, r.buffer, r.size);
        if (!writing && stream->ok && resolves_again(r))
            draw_hooks.tex_resolve_for_language(r.texture_word, r.size_bits);
    }
}

// Reads through the same layout as texh_state_io without touching a handle, so a state can be
// refused before anything is replaced.
void texh_state_check(StateStream* stream) {
    static uint8_t page[STATE_PAGE];
    uint64_t total = 0;
    for (TextureHandle h = 1; h <= TEXH_HANDLES && stream->ok; ++h) {
        uint32_t present = 0;
        state_stream_bytes(stream, &present, 4);
        if (!stream->ok || !present) continue;
        uint32_t head[3] = {}; // size, texture word, size bits
        state_stream_bytes(stream, head, sizeof head);
        if (stream->ok && head[0] > TEXH_MAX_SIZE) stream->ok = 0;
        total += head[0];
        if (stream->ok && total > TEXH_STATE_MAX_BYTES) {
            log_line(
                "state: the textures up to texture %u hold more than a state can (%u bytes): the state is "
                "refused",
                h, unsigned(TEXH_STATE_MAX_BYTES));
            stream->ok = 0;
        }
        // Each page has a flag byte, followed by its bytes only if the flag is set. A texture of
        // two and a half pages has three flags, and the last page is read at half length.
        for (uint32_t at = 0; at < head[0] && stream->ok; at += STATE_PAGE) {
            uint8_t flag = 0;
            state_stream_bytes(stream, &flag, 1);
            if (flag) state_stream_bytes(stream, page, head[0] - at < STATE_PAGE ? head[0] - at : STATE_PAGE);
        }
    }
}

void texh_exchange_language(int english) {
    int exchanged = 0;
    const uint8_t *japanese_bytes, *english_bytes;
    uint32_t length;
    for (int32_t pair = 0; draw_hooks.lang_texture_pair(pair, &japanese_bytes, &english_bytes, &length);
         ++pair) {
        const uint8_t* from = english ? japanese_bytes : english_bytes;
        const uint8_t* to = english ? english_bytes : japanese_bytes;
        if (!from || !to || length == 0) continue;
        for (TextureHandle h = 1; h < g_table.high_water; ++h) {
            TextureHandleRecord& r = g_table.records[h];
            // Only the first length bytes must match, so a larger texture beginning with the
            // picture qualifies. The size test comes first to keep memcmp inside the buffer.
            if (!r.buffer || r.size < length || memcmp(r.buffer, from, length) != 0) continue;
            // Snapshots keep the bytes of the language they were taken in. If the copy cannot be
            // made, this texture stays unchanged.
            if (!texh_unshare(&r)) continue;
            memcpy(r.buffer, to, length);
            r.stamp = next_stamp();
            ++exchanged;
            if (resolves_again(r)) draw_hooks.tex_resolve_for_language(r.texture_word, r.size_bits);
        }
    }
    if (exchanged) log_line("language: %d of the picked textures exchanged", exchanged);
}

void texh_reset_for_tests(void) {
    for (TextureHandle h = 1; h <= TEXH_HANDLES; ++h)
        if (g_table.records[h].buffer) clear_record(h);
    // The clearing above already brought live back to 0. Buffers held by a snapshot survive until
    // it is freed.
    g_table.stamps = 0;
    g_table.high_water = 1;
    g_table.full_lines = 0;
}
