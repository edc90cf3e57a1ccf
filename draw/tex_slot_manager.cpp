/*
 * Hands out texture and sprite picture records from tables laid out in the game's memory, and
 * loads textures behind texh handles. An item leads to a record and the record to a handle. Items
 * and records keep use counts, and a record's first use makes the texture and writes its data.
 * Pictures then take over the record's texture word, with a palette bank added for palette
 * formats. A texture that cannot be made borrows the plain texture's words, so
 * draw_make_plain_texture has to run before loads. The init functions come first, since lookups
 * read the places and counts they set.
 */
#include "draw/tex_slot_manager.h"
#include "draw/draw2d.h"
#include "draw/tex_slots.h"
#include "draw/texh.h"
#include "runtime/game_tables.h"
#include "runtime/gmem.h"
#include "base/log.h"
#include <string.h>

namespace {

enum : uint32_t {
    PICTURE_RECORD_BYTES = 80,
    // The three high flags pass into the texture word unchanged. SIZE_FLAG_PALETTE_4 lies outside
    // the 0xFF800000 mask of draw_texture_words, so it stays in the record, where write_plan tests
    // it. Bits 0 to 5 of the same field hold the two side codes.
    SIZE_FLAG_ROWS = 0x4000000,
    SIZE_FLAG_VQ = 0x40000000,
    SIZE_FLAG_MIPMAPPED = 0x80000000,
    SIZE_FLAG_PALETTE_4 = 0x8000,
    // The second part of a two-part write starts here however short the first part is;
    // draw_texture_make adds the same 2048 bytes to the size of VQ textures.
    VQ_INDEX_OFFSET = 2048,
    PICTURE_SPRITE_PCW = 0xA0000009, // sprite, textured, 16-bit UV
    PICTURE_SPRITE_TSP = 0x4C0,
};

// The counts of the texture layout (gmem_texture_item_counts, 12 bytes).
struct TextureCounts {
    int32_t records;
    int32_t items;
    int32_t bitmap_words;
};

// The texture manager's counters (gmem_texture_counters, 16 bytes).
struct TextureCounters {
    int32_t loads;
    // Added to item numbers by the picture functions and draw_texture_slot_fill, so a caller can
    // number its textures from 0.
    int32_t base;
    int32_t busy;
    int32_t reserved;
};

// Set on the first attempt, even one that fails, so the plain texture is not tried again.
int g_plain_made;

TextureCounts* counts(void) {
    return reinterpret_cast<TextureCounts*>(gmem_texture_item_counts());
}

TextureCounters* counters(void) {
    return reinterpret_cast<TextureCounters*>(gmem_texture_counters());
}

TextureRecord** records_place(void) {
    return reinterpret_cast<TextureRecord**>(gmem_texture_records());
}

// Buffer space from buffer for bytes, or 0 (logged) when it would run past the block.
int fits(const uint8_t* buffer, uint64_t bytes, const char* what) {
    if (gmem_holds(buffer, bytes)) return 1;
    log_line("drawing: the %s would not lie inside the game's memory; it is not laid out", what);
    return 0;
}

uint32_t* record_bitmap(void) {
    return draw_display_list()->record_bitmap;
}

// The address field holds the handle times 8, so 0 still means no handle.
TextureHandle handle_of(const TextureRecord* record) {
    return record->address / 8;
}

// Entry c of a table of 32-bit sizes, copied out because a byte pointer promises no alignment.
uint32_t size_table(uint8_t* table, uint32_t c) {
    uint32_t v;
    memcpy(&v, table + 4 * c, 4);
    return v;
}

// How a texture's bytes are written from its data: up to two parts, each a count of bytes from
// a place in the data to an offset of the texture.
struct WritePlan {
    uint32_t parts;
    uint32_t from[2], offset[2], count[2];
};

// Bits 27 to 29 hold the pixel format; 5 and 6 are the 4-bit and 8-bit palette formats that
// draw_texture_make assigns.
int is_palette_format(uint32_t texture_word) {
    const uint32_t format = (texture_word >> 27) & 7;
    return format == 5 || format == 6;
}

// Chooses the parts by kind and flags. The tables are indexed by the code of the width alone, so
// the height does not enter into the table sizes.
WritePlan write_plan(const TextureRecord* record) {
    const uint32_t c = draw_size_code(record->width);
    const int mipmapped = (record->size_flags & SIZE_FLAG_MIPMAPPED) != 0;
    if (record->kind == 3) {
        const uint32_t first =
            size_table(mipmapped ? gmem_codebook_bytes_mipmapped() : gmem_codebook_bytes(), c);
        const uint32_t second =
            mipmapped ? size_table(gmem_index_bytes_mipmapped(), c) + 10 : size_table(gmem_index_bytes(), c);
        // The two parts lie end to end in the data but not in the texture: if first were 1024, the
        // second part would be read from 1024 and written to 2048.
        return WritePlan{2, {0, first}, {0, VQ_INDEX_OFFSET}, {first, second}};
    }
    // Rows, VQ and palette textures are left out here and fall through to the plain copy of
    // byte_size bytes.
    const int plain_mipmapped = mipmapped && !(record->size_flags & (SIZE_FLAG_ROWS | SIZE_FLAG_VQ)) &&
                                !(record->size_flags & SIZE_FLAG_PALETTE_4) &&
                                !is_palette_format(record->format_bits);
    // The data lands 4 bytes into the texture, and the count is the table's entry plus 4.
    if (plain_mipmapped) return WritePlan{1, {0, 0}, {4, 0}, {size_table(gmem_mipmap_bytes(), c) + 4, 0}};
    return WritePlan{1, {0, 0}, {0, 0}, {record->byte_size, 0}};
}

// The bytes a record's write reads from its data.
uint64_t read_bytes(const TextureRecord* record) {
    // Takes the furthest end of the parts, not their sum, in 64 bits so that a place plus a count
    // cannot wrap. The result is the length game_data checks before the data is read.
    const WritePlan plan = write_plan(record);
    uint64_t n = 0;
    for (uint32_t i = 0; i < plan.parts; ++i)
        if (uint64_t(plan.from[i]) + plan.count[i] > n) n = uint64_t(plan.from[i]) + plan.count[i];
    return n;
}

void write_bytes(TextureRecord* record, uint32_t offset, const uint8_t* data, uint32_t n) {
    if (data && n) texh_write(handle_of(record), offset, data, n);
}

// The game's data a reference names, when n bytes of it lie in the block or the image.
const uint8_t* game_data(GameRef ref, uint64_t n, const char* what) {
    const uint8_t* p = deref(ref);
    // A null reference is passed back without a log line; draw_texture_write then leaves the
    // texture unwritten.
    if (!p || gmem_holds_data(p, n)) return p;
    log_line("drawing: %s do not lie in the game's memory; they are not read", what);
    return nullptr;
}

void set_failure_flag(void) {
    const int32_t one = 1;
    memcpy(gmem_texture_failed(), &one, 4);
}

int32_t display_flag(void) {
    int32_t f;
    memcpy(&f, gmem_display_flag(), 4);
    return f;
}

// Counts a load and makes the record from the descriptor, writing the game's data it names.
// 1 when it failed.
int load_record(TextureRecord* record, const TextureDescriptor* descriptor) {
    // Failed loads are counted too, since the count rises before the texture is made.
    ++counters()->loads;
    if (draw_texture_make(record, descriptor->width, descriptor->height, descriptor->kind)) return 1;
    draw_texture_write(record, game_data(descriptor->data, read_bytes(record), "a texture's bytes"));
    return 0;
}

// The record of item i (plus nothing), taking a record and loading the descriptor's texture on
// first use; -1 when no record could be had.
int32_t item_record(int32_t i, const TextureDescriptor* descriptor, int* loaded) {
    *loaded = 0;
    TextureItem* item = draw_texture_item(i);
    if (!item) return -1;
    // The item keeps its record number from here on, so later uses share one record and one
    // texture.
    if (item->use_count == 0) {
        const int32_t r = draw_texture_slot_alloc();
        if (r < 0) return -1;
        item->record = r;
    }
    ++item->use_count;
    TextureRecord* record = draw_texture_record(item->record);
    if (!record) return -1;
    if (record->use_count == 0) {
        // The result is not needed here: a failure stays in record->failed, and draw_texture_words
        // then puts the plain texture's words in the record. The use count rises either way, so a
        // failed texture is not tried again on the next use.
        load_record(record, descriptor);
        draw_texture_words(item->record);
        record->own_number = item->record;
        *loaded = 1;
    }
    ++record->use_count;
    return item->record;
}

// The palette bank of a picture with palette number palette.
uint32_t picture_bank(int32_t palette) {
    // With the display flag set the palette number is itself the bank. Otherwise it names a
    // palette request, and the bank is the first block that request was given; a number outside
    // the requests gives bank 0.
    if (display_flag()) return uint32_t(palette);
    const void* target;
    memcpy(&target, gmem_print_target(), sizeof target);
    if (target && palette >= 0 && palette < draw_texture_list()->request_count)
        return uint32_t(draw_palette_block_use(palette));
    return 0;
}

// The bank fills bits 21 to 26, so bank 5 becomes 0xA00000. Bit 26 is also SIZE_FLAG_ROWS, which
// is why callers check for a palette format first.
void set_bank(uint32_t* texture_word, uint32_t bank) {
    *texture_word = (*texture_word & ~(0x3Fu << 21)) | (bank & 0x3F) << 21;
}

// Takes the lowest clear bit and sets it: record 37 is bit 5 of word 1. draw_picture_init clears
// the bits again.
int32_t picture_record_alloc(SpritePictureTable* table) {
    for (int32_t r = 0; r < table->record_count; ++r) {
        uint32_t& word = table->bitmap[r / 32];
        if (!(word & (1u << (r % 32)))) {
            word |= 1u << (r % 32);
            return r;
        }
    }
    return -1;
}

// One sprite picture: item (with the base) and picture number the same.
int make_picture(const TextureDescriptor* descriptor, int32_t item, int16_t palette) {
    // Bit 1 means the texture failed and bit 2 that the picture has no place or record, so callers
    // can OR the results of many pictures.
    int failures = 0;
    int loaded;
    const int32_t r = item_record(item, descriptor, &loaded);
    if (r < 0 || draw_texture_record(r)->failed == 1) failures |= 1;
    SpritePictureTable* table = draw_picture_table();
    // The texture has already been taken by now, so its use is counted even when the picture finds
    // no place.
    if (!table->index || item < 0 || item >= table->picture_count) return failures | 2;
    int16_t& entry = table->index[item];
    // A negative entry means the picture has no record yet. A picture made again keeps its record
    // and is rewritten in place.
    if (entry < 0) {
        const int32_t record = picture_record_alloc(table);
        if (record < 0) {
            table->state = 3;
            return failures | 2;
        }
        entry = int16_t(record);
    }
    SpritePicture* picture = &table->records[entry];
    // The words go in before the texture is chosen, because draw_picture_use_slot keeps the upper
    // bits of the third word and replaces its low six with the size code.
    picture->words[0] = PICTURE_SPRITE_PCW;
    picture->words[1] = 0;
    picture->words[2] = PICTURE_SPRITE_TSP;
    picture->words[3] = 0;
    if (r >= 0)
        draw_picture_use_slot(reinterpret_cast<uint8_t*>(picture), r);
    else
        draw_picture_use_plain(reinterpret_cast<uint8_t*>(picture));
    const uint32_t format = (picture->words[3] >> 27) & 7;
    picture->has_alpha = format == 0 || format == 2 || format == 5 || format == 6;
    // A failed record has the plain texture's size flags by now, so the width and height below are
    // those of the texture really drawn.
    const TextureRecord* record = r >= 0 ? draw_texture_record(r) : draw_plain_texture();
    const float* sides = reinterpret_cast<const float*>(game_table_texture_sides());
    picture->width = sides[(record->size_flags >> 3) & 7];
    picture->height = sides[record->size_flags & 7];
    // The bank is set last because draw_picture_use_slot replaces the whole texture word.
    if (is_palette_format(picture->words[3])) set_bank(&picture->words[3], picture_bank(palette));
    picture->palette = palette;
    return failures;
}

// Without a palette list each picture gets -1, which picture_bank turns into bank 0 unless the
// display flag is set.
int16_t palette_of(const int16_t* palettes, int32_t i) {
    if (!palettes) return -1;
    return palettes[i];
}

// Counts up to the descriptor of kind -1. The picture count is the upper limit, so a list without
// that end mark still stops.
int32_t descriptor_count(const TextureDescriptor* descriptors) {
    const int32_t limit = draw_picture_table()->picture_count;
    int32_t n = 0;
    while (descriptors && n < limit && descriptors[n].kind != -1)
        ++n;
    return n;
}

} // namespace

DrawTextureList* draw_texture_list(void) {
    return reinterpret_cast<DrawTextureList*>(gmem_texture_list());
}

SpritePictureTable* draw_picture_table(void) {
    return reinterpret_cast<SpritePictureTable*>(gmem_picture_table());
}

// ---------------------------------------------------------------- layout

int draw_texture_init(uint8_t* buffer, int32_t n, int32_t m) {
    // Lays out n + 1 records, a gap of 8 bytes, m + 1 items and the record bitmap, in that order.
    // Returns 0 before changing anything when a count is negative or the whole would not fit.
    if (n < 0 || m < 0) return 0;
    const uint64_t record_bytes = uint64_t(n + 1) * sizeof(TextureRecord);
    const uint64_t item_bytes = uint64_t(m + 1) * sizeof(TextureItem);
    // One bit for each of the m + 1 items, rounded up to whole words: m = 100 gives 132 / 32 = 4
    // words, or 128 bits. With n = 200 the records are then cut from 201 to 128.
    const uint32_t words = uint32_t(m + 32) / 32;
    if (!fits(buffer, record_bytes + 8 + item_bytes + uint64_t(words) * 4, "texture records")) return 0;
    TextureRecord* records = reinterpret_cast<TextureRecord*>(buffer);
    TextureItem* items = reinterpret_cast<TextureItem*>(buffer + record_bytes + 8);
    uint32_t* bitmap = reinterpret_cast<uint32_t*>(buffer + record_bytes + 8 + item_bytes);
    *records_place() = records;
    DrawDisplayList* list = draw_display_list();
    list->items = reinterpret_cast<uint8_t*>(items);
    list->record_bitmap = bitmap;
    // Record numbers are handed out from the bitmap, so no more than it holds.
    const int32_t record_count = n + 1 < int32_t(words * 32) ? n + 1 : int32_t(words * 32);
    *counts() = TextureCounts{record_count, m + 1, int32_t(words)};
    // Needs the places and counts stored above, since it reaches records and items through the
    // checked lookups.
    draw_texture_reset();
    const int32_t cleared = 0;
    memcpy(gmem_texture_failed(), &cleared, 4);
    return 1;
}

// Lays out m index entries of 2 bytes, a bitmap of p bits and p picture records. m is the number
// of pictures that can be named, p the number that can exist at once.
int draw_picture_init(uint8_t* buffer, int32_t p, int32_t m) {
    if (p < 0 || m < 0) return 0;
    const uint64_t index_bytes = uint64_t(m) * 2;
    // Rounds up to 4 so the bitmap words are aligned within the buffer: 5 pictures take 10 bytes
    // and the bitmap starts at 12. With p = 40 it has 2 words, and the records start at 20.
    const uint64_t bitmap_at = (index_bytes + 3) & ~uint64_t(3);
    const uint32_t words = uint32_t(p + 31) / 32;
    const uint64_t records_at = bitmap_at + uint64_t(words) * 4;
    if (!fits(buffer, records_at + uint64_t(p) * sizeof(SpritePicture), "sprite picture table")) return 0;
    SpritePictureTable* table = draw_picture_table();
    table->state = 0;
    table->picture_count = m;
    table->record_count = p;
    table->index = reinterpret_cast<int16_t*>(buffer);
    table->bitmap = reinterpret_cast<uint32_t*>(buffer + bitmap_at);
    table->records = reinterpret_cast<SpritePicture*>(buffer + records_at);
    // All bits set makes each 16-bit entry -1, which make_picture reads as having no record.
    memset(table->index, 0xFF, index_bytes);
    memset(table->bitmap, 0, uint64_t(words) * 4);
    memset(table->records, 0, uint64_t(p) * sizeof(SpritePicture));
    draw_set_screen_size(640.0f, 480.0f);
    return 1;
}

int draw_palette_list_init(uint8_t* buffer, int32_t count) {
    if (count < 0 || !fits(buffer, uint64_t(count) * sizeof(PaletteRequest), "palette requests")) return 0;
    DrawTextureList* list = draw_texture_list();
    list->requests = reinterpret_cast<PaletteRequest*>(buffer);
    list->request_count = count;
    draw_palette_list_reset();
    return 1;
}

// Stores the reciprocals ahead of the sizes; neither side may be 0.
void draw_set_screen_size(float w, float h) {
    float* size = reinterpret_cast<float*>(gmem_screen_size());
    size[0] = 1.0f / w;
    size[1] = 1.0f / h;
    size[2] = w;
    size[3] = h;
}

void draw_texture_busy_clear(void) {
    counters()->busy = 0;
}

// Leaves the busy counter alone, which draw_texture_busy_clear handles.
void draw_texture_counters_reset(void) {
    counters()->loads = 0;
    counters()->base = 0;
}

void draw_select_texture_slot(int32_t base) {
    counters()->base = base;
}

int32_t draw_texture_slot_base(void) {
    return counters()->base;
}

int32_t draw_texture_load_count(void) {
    return counters()->loads;
}

// Record r, or null when the table is not set up, the number is out of range or the record lies
// outside the game's memory. Callers rely on the null instead of checking numbers themselves.
TextureRecord* draw_texture_record(int32_t r) {
    TextureRecord* records = *records_place();
    if (!records || r < 0 || r >= counts()->records || !gmem_holds(records + r, sizeof *records))
        return nullptr;
    return records + r;
}

TextureItem* draw_texture_item(int32_t i) {
    TextureItem* items = reinterpret_cast<TextureItem*>(draw_display_list()->items);
    if (!items || i < 0 || i >= counts()->items || !gmem_holds(items + i, sizeof *items)) return nullptr;
    return items + i;
}

// ---------------------------------------------------------------- records

int32_t draw_texture_slot_alloc(void) {
    // First free record by the bitmap, marked as taken before it is returned; -1 when none is
    // free. draw_texture_reset gives all of them back at once.
    uint32_t* bitmap = record_bitmap();
    const int32_t n = counts()->records;
    if (!bitmap || !gmem_holds(bitmap, uint64_t(counts()->bitmap_words) * 4)) return -1;
    for (int32_t r = 0; r < n; ++r) {
        if (!(bitmap[r / 32] & (1u << (r % 32)))) {
            bitmap[r / 32] |= 1u << (r % 32);
            return r;
        }
    }
    return -1;
}

// Takes item i as it is, without adding the slot base. Returns 1 and sets the shared failure flag
// when there is no item, descriptor, record or texture.
int draw_texture_slot_use(int32_t i, const TextureDescriptor* descriptor) {
    TextureItem* item = draw_texture_item(i);
    if (!item || !descriptor) {
        set_failure_flag();
        return 1;
    }
    if (item->use_count == 0) {
        const int32_t r = draw_texture_slot_alloc();
        if (r < 0) {
            log_line("drawing: no texture record is free for item %d", i);
            set_failure_flag();
            return 1;
        }
        item->record = r;
    }
    ++item->use_count;
    TextureRecord* record = draw_texture_record(item->record);
    if (!record) {
        set_failure_flag();
        return 1;
    }
    if (record->use_count == 0) {
        ++counters()->loads;
        // A failure returns before the record's use count rises. The count stays 0, so the next
        // use of the same item tries to make the texture again.
        if (draw_texture_make(record, descriptor->width, descriptor->height, descriptor->kind)) {
            set_failure_flag();
            draw_texture_words(item->record); // it stands in with the plain texture
            return 1;
        }
        draw_texture_write(record, game_data(descriptor->data, read_bytes(record), "a texture's bytes"));
        draw_texture_words(item->record);
        record->own_number = item->record;
    }
    ++record->use_count;
    return 0;
}

// Writes new data into a texture already in use and returns 1, or returns 0 when the item or
// record is unused or the texture failed. Unlike draw_texture_slot_use it adds the slot base to i.
int draw_texture_slot_fill(int32_t i, const uint8_t* data) {
    TextureItem* item = draw_texture_item(i + draw_texture_slot_base());
    if (!item || item->use_count <= 0) return 0;
    TextureRecord* record = draw_texture_record(item->record);
    if (!record || record->use_count <= 0 || record->failed == 1) return 0;
    draw_texture_write(record, data);
    return 1;
}

static int no_handle_told; // set once the first texture without a handle is logged

// Bits 8 to 15 of kind select the layout and the low three bits the pixel format, which the
// palette layouts override. The record is filled in even when no handle is had; it then has
// address 0 and failed 1. The words that pictures use are left to draw_texture_words.
int draw_texture_make(TextureRecord* record, int32_t w, int32_t h, int32_t kind) {
    const int32_t t = (kind >> 8) & 0xFF;
    uint32_t format = uint32_t(kind) & 7;
    // Two bytes a texel unless a case below replaces it. For 256 x 256 that is 131072 bytes,
    // against 32768 for 4-bit palette, 65536 for 8-bit palette and 16384 + 2048 = 18432 for VQ.
    uint64_t size = uint64_t(w > 0 ? w : 0) * uint64_t(h > 0 ? h : 0) * 2;
    if (t == TEXTURE_KIND_PALETTE_4 || t == TEXTURE_KIND_PALETTE_4_MIPMAPPED) {
        size = uint64_t(w) * uint64_t(h) / 2;
        format = 5;
    } else if (t == TEXTURE_KIND_PALETTE_8 || t == TEXTURE_KIND_PALETTE_8_MIPMAPPED) {
        size = uint64_t(w) * uint64_t(h);
        format = 6;
    } else if (t == TEXTURE_KIND_VQ || t == TEXTURE_KIND_VQ_MIPMAPPED) {
        size = uint64_t(w) * uint64_t(h) / 4 + 2048;
    }
    const int mipmapped = t == TEXTURE_KIND_MIPMAPPED || t == TEXTURE_KIND_VQ_MIPMAPPED ||
                          t == TEXTURE_KIND_PALETTE_4_MIPMAPPED || t == TEXTURE_KIND_PALETTE_8_MIPMAPPED;
    // Smaller levels add about a third: a 64 x 64 texture with an 8-bit palette goes from 4096 to
    // 4096 + 1365 + 8 = 5469 bytes.
    if (mipmapped) size += size / 3 + 8;
    // Width code in bits 3 to 5, height code in bits 0 to 2: 256 x 128 gives 5 << 3 | 4 = 0x2C.
    uint32_t flags = draw_side_code(w) << 3 | draw_side_code(h);
    if (t == TEXTURE_KIND_ROWS || t == TEXTURE_KIND_ROWS_B) flags |= SIZE_FLAG_ROWS;
    if (t == TEXTURE_KIND_VQ || t == TEXTURE_KIND_VQ_MIPMAPPED) flags |= SIZE_FLAG_VQ;
    if (mipmapped) flags |= SIZE_FLAG_MIPMAPPED;
    if (t == TEXTURE_KIND_PALETTE_4 || t == TEXTURE_KIND_PALETTE_4_MIPMAPPED) flags |= SIZE_FLAG_PALETTE_4;

    // A side that is not positive or a texture beyond the largest the chip takes gets no handle.
    TextureHandle handle = 0;
    if (w > 0 && h > 0 && size <= TEXH_MAX_SIZE) handle = texh_new(uint32_t(size));
    if (handle)
        texh_set_words(handle, format << 27 | (flags & 0xC4000000u) | handle, flags & 0x3F);
    else if (!no_handle_told) {
        // Once a run: a scene whose textures all fail would write a line for each, every time
        // it loads, and push everything else out of the log.
        no_handle_told = 1;
        log_line("drawing: no texture handle for a %d x %d texture of kind %d (later ones are not logged)", w,
                 h, t);
    }
    record->kind = 2;
    record->format_bits = format << 27;
    record->width = w;
    record->height = h;
    record->byte_size = uint32_t(size);
    record->size_flags = flags;
    record->address = handle * 8;
    record->failed = handle == 0;
    return handle == 0;
}

void draw_texture_write(TextureRecord* record, const uint8_t* data) {
    // The failed test matters even when the address is not 0: after draw_texture_words a failed
    // record holds the plain texture's address, and a write would land in that shared texture.
    if (!record || !data || record->failed == 1 || handle_of(record) == 0) return;
    const WritePlan plan = write_plan(record);
    for (uint32_t i = 0; i < plan.parts; ++i)
        write_bytes(record, plan.offset[i], data + plan.from[i], plan.count[i]);
}

// Copies byte_size bytes straight to the start of the texture, without the offsets write_plan
// would apply.
void draw_texture_write_all(TextureRecord* record, const uint8_t* data) {
    if (record && record->failed != 1) write_bytes(record, 0, data, record->byte_size);
}

void draw_texture_write_part(TextureRecord* record, uint32_t offset, const uint8_t* data, uint32_t n) {
    if (record && record->failed != 1) write_bytes(record, offset, data, n);
}

// Makes a texture in record r from the caller's own data. It leaves the record's use count and
// texture words untouched.
int draw_texture_load(const TextureDescriptor* descriptor, int32_t r, const uint8_t* data) {
    ++counters()->loads;
    TextureRecord* record = draw_texture_record(r);
    if (!record || !descriptor) return 1;
    const int failed = draw_texture_make(record, descriptor->width, descriptor->height, descriptor->kind);
    if (!failed) draw_texture_write(record, data);
    return failed;
}

void draw_texture_words(int32_t r) {
    TextureRecord* record = draw_texture_record(r);
    if (!record) return;
    // The record takes on the plain texture's look but stays marked as failed, so later writes and
    // draw_texture_reset do not touch the shared handle.
    if (record->failed == 1) {
        const TextureRecord* plain = draw_plain_texture();
        record->format_bits = plain->format_bits;
        record->size_flags = plain->size_flags;
        record->address = plain->address;
        record->tsp_size_code = plain->tsp_size_code;
        record->texture_word = plain->texture_word;
        return;
    }
    record->tsp_size_code = draw_side_code(record->width) << 3 | draw_side_code(record->height);
    // The mask keeps the format and the high flags and drops the side codes and the 4-bit palette
    // flag, leaving the low bits to the handle.
    record->texture_word = ((record->size_flags | record->format_bits) & 0xFF800000u) | record->address / 8;
}

void draw_texture_reset(void) {
    const TextureCounts n = *counts();
    for (int32_t r = 0; r < n.records; ++r) {
        TextureRecord* record = draw_texture_record(r);
        if (!record) break;
        // Handles are given back before the counts are cleared, because the use count shows which
        // records own one. Failed records are passed over, since their address is the plain
        // texture's.
        if (record->use_count > 0 && record->failed != 1) texh_free(handle_of(record));
        // -1 means not made yet, as against 0 for made and 1 for failed.
        record->failed = -1;
        record->use_count = 0;
        record->own_number = -1;
    }
    counters()->base = 0;
    counters()->loads = 0;
    for (int32_t i = 0; i < n.items; ++i) {
        TextureItem* item = draw_texture_item(i);
        if (!item) break;
        *item = TextureItem{0, -1};
    }
    uint32_t* bitmap = record_bitmap();
    if (bitmap && gmem_holds(bitmap, uint64_t(n.bitmap_words) * 4))
        memset(bitmap, 0, uint64_t(n.bitmap_words) * 4);
}

// ---------------------------------------------------------------- pictures

void draw_picture_use_slot(uint8_t* picture, int32_t r) {
    const TextureRecord* record = draw_texture_record(r);
    // Any number without a record, such as the -1 from draw_picture_use_plain, ends up on the
    // plain texture.
    if (!record) record = draw_plain_texture();
    uint32_t words[4];
    memcpy(words, picture, sizeof words);
    // Changes the size code and the texture word and keeps the rest of the header. The copies in
    // and out avoid assuming that the picture bytes are aligned.
    words[2] = (words[2] & ~0x3Fu) | (record->tsp_size_code & 0x3F);
    words[3] = record->texture_word;
    memcpy(picture, words, sizeof words);
}

void draw_picture_use_plain(uint8_t* picture) {
    draw_picture_use_slot(picture, -1);
}

// The picture records are mesh-record headers (80 bytes, the strip list's byte length at +76,
// the texture number in the texture word's place, the palette number in the word at +32),
// walked until a zero first word. A zero word after a record that loaded a texture ends that
// block of the list only: the walk goes on with the next block.
void draw_prepare_picture_list(uint8_t* list, const TextureDescriptor* descriptors) {
    const uint32_t display_byte = draw_display_list()->display_word & 0xFF;
    uint8_t* p = list;
    int loaded_last = 0;
    // First checks just one word, because the zero that ends the list may be the last word of the
    // memory; a whole record is checked further down.
    while (gmem_holds(p, 4)) {
        uint32_t words[4];
        memcpy(words, p, 4);
        if (words[0] == 0) {
            if (!loaded_last) break;
            loaded_last = 0;
            p += 4;
            continue;
        }
        if (!gmem_holds(p, PICTURE_RECORD_BYTES)) break;
        memcpy(words, p, sizeof words);
        // The number is about to be overwritten by the texture word in the same place, so a list
        // can be prepared once; a second pass would take the texture word for a number.
        const int32_t number = int32_t(words[3]);
        int loaded = 0;
        if (number < 0) {
            words[0] |= 1;
            words[1] |= 1u << 22;
            memcpy(p, words, sizeof words);
            draw_picture_use_plain(p);
        } else {
            int32_t r = -1;
            // The number is the game's data: only a descriptor of the list answers it.
            if (number < descriptor_count(descriptors))
                r = item_record(number + draw_texture_slot_base(), descriptors + number, &loaded);
            draw_picture_use_slot(p, r);
        }
        // Read again because the call above changed the header in place.
        memcpy(words, p, sizeof words);
        // Replaces bits 16 to 23 with the display byte, with the bits of 0x8C always set: a
        // display byte of 0x02 gives 0x8E.
        words[0] = (words[0] & ~0x00FF0000u) | (display_byte | 0x8C) << 16;
        if (is_palette_format(words[3])) {
            int32_t palette;
            memcpy(&palette, p + 32, 4);
            set_bank(&words[3], picture_bank(palette));
        }
        memcpy(p, words, sizeof words);
        loaded_last = loaded;
        uint32_t length;
        memcpy(&length, p + 76, 4);
        // The length comes from the list, so the sum is taken in 64 bits and checked before the
        // step to the next record.
        if (!gmem_holds(p, uint64_t(PICTURE_RECORD_BYTES) + length)) break;
        p += PICTURE_RECORD_BYTES + length;
    }
}

int draw_picture_make(const TextureDescriptor* descriptors, const int16_t* palettes, int32_t n, int by_item) {
    int failures = 0;
    for (int32_t i = 0; i < n; ++i) {
        const TextureDescriptor* d = descriptors + i;
        // The item number comes from the descriptor or from the place in the list; either way the
        // slot base is added.
        const int32_t item = (by_item ? d->item : i) + draw_texture_slot_base();
        failures |= make_picture(d, item, palette_of(palettes, i));
    }
    return failures;
}

int draw_picture_list(const TextureDescriptor* descriptors, const int16_t* palettes) {
    return draw_picture_make(descriptors, palettes, descriptor_count(descriptors), 0);
}

int draw_picture_set(const TextureDescriptor* descriptors, GameRef palettes) {
    return draw_picture_list(descriptors, reinterpret_cast<const int16_t*>(deref(palettes)));
}

// As draw_picture_list, but with the same palette number for all the pictures.
int draw_picture_list_one(const TextureDescriptor* descriptors, int16_t palette) {
    int failures = 0;
    const int32_t n = descriptor_count(descriptors);
    for (int32_t i = 0; i < n; ++i)
        failures |= make_picture(descriptors + i, i + draw_texture_slot_base(), palette);
    return failures;
}

int draw_picture_set_one(const TextureDescriptor* descriptor, GameRef data, int32_t item) {
    if (!descriptor) return 1;
    // Works on a copy, so the caller's descriptor keeps its own data reference.
    TextureDescriptor d = *descriptor;
    d.data = data;
    return make_picture(&d, item + draw_texture_slot_base(), -1);
}

// ---------------------------------------------------------------- palette blocks

int32_t draw_palette_block_find(uint32_t kind, uint32_t count) {
    const uint16_t* map = draw_texture_list()->block_map;
    if (count == 0 || count > DRAW_PALETTE_BLOCKS) return -1;
    if (kind != DRAW_PALETTE_KIND_4) {
        if (count > DRAW_PALETTE_BLOCK_ENTRIES) return -1;
        // Other kinds start at the beginning of a bank and need its lowest count blocks free: 3
        // blocks test the mask 7. A bank with free blocks higher up is passed over.
        const uint32_t lowest = (1u << count) - 1;
        for (uint32_t bank = 0; bank < 4; ++bank)
            if (!(map[bank] & lowest)) return int32_t(bank * DRAW_PALETTE_BLOCK_ENTRIES);
        return -1;
    }
    // Once a run reaches the count the scan moves on to the next word, so a run may grow on
    // past a block that would do (the documented answer); the first run that reached the count
    // is kept for when the scan's own answer finds no room.
    uint32_t run = 0;
    int32_t start = -1, first_fit = -1;
    for (uint32_t w = 0; w < 4; ++w) {
        for (uint32_t b = 0; b < 16; ++b) {
            if (map[w] & (1u << b)) {
                run = 0;
                continue;
            }
            if (run == 0) start = int32_t(w * 16 + b);
            ++run;
            // The break leaves the inner loop alone, so run and start carry into the next word.
            // For count 2 with only block 16 taken, 0 is found first, block 16 ends that run, and
            // the answer is 17. Were the last word full as well, run would end at 0 and first_fit
            // would give 0.
            if (run >= count) {
                if (first_fit < 0) first_fit = start;
                break;
            }
        }
    }
    return run >= count ? start : first_fit;
}

void draw_palette_block_mark(int32_t first, uint32_t count) {
    uint16_t* map = draw_texture_list()->block_map;
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t block = uint32_t(first) + i;
        if (block < DRAW_PALETTE_BLOCKS) map[block / 16] = uint16_t(map[block / 16] | 1u << (block % 16));
    }
}

// Returns the first palette block of request n, loading its colours on first use and just counting
// later uses. Failures also return 0, the same value as the first block.
int32_t draw_palette_block_use(int32_t n) {
    DrawTextureList* list = draw_texture_list();
    if (!list->requests || n < 0 || n >= list->request_count || !gmem_holds(list->requests + n, 8)) return 0;
    PaletteRequest& request = list->requests[n];
    if (request.use_count > 0 && request.block >= 0) {
        ++request.use_count;
        return request.block;
    }
    const PaletteDescriptor* descriptors;
    memcpy(&descriptors, gmem_print_target(), sizeof descriptors);
    if (!descriptors || !gmem_holds_data(descriptors + n, sizeof *descriptors)) return 0;
    const PaletteDescriptor& d = descriptors[n];
    // A count outside the palette becomes 0, which makes 0 blocks; draw_palette_block_find refuses
    // that, so nothing is marked or written.
    const int32_t entries = d.entries > 0 && d.entries <= int32_t(DRAW_PALETTE_WORDS) ? d.entries : 0;
    request.kind = d.kind;
    // Rounded up to whole blocks of 16 colours: 20 entries take 2 blocks.
    request.blocks = uint8_t((entries + 15) / 16);
    const int32_t first = draw_palette_block_find(d.kind, request.blocks);
    if (first < 0) return 0;
    // Marked before the next request can search, so two palettes do not share blocks.
    draw_palette_block_mark(first, request.blocks);
    request.block = int16_t(first);
    request.use_count = 1;
    request.request = int16_t(n);
    const uint64_t entry_bytes = draw_palette_mode() == COLOUR_8888 ? 4 : 2;
    draw_palette_write(first * int32_t(DRAW_PALETTE_BLOCK_ENTRIES),
                       game_data(d.colours, uint64_t(entries) * entry_bytes, "a palette's colours"), entries);
    return first;
}

void draw_palette_list_reset(void) {
    DrawTextureList* list = draw_texture_list();
    // The block map is cleared even when there are no requests to reset.
    memset(list->block_map, 0, sizeof list->block_map);
    if (!list->requests ||
        !gmem_holds(list->requests, uint64_t(list->request_count) * sizeof(PaletteRequest)))
        return;
    for (int32_t i = 0; i < list->request_count; ++i)
        list->requests[i] = PaletteRequest{-1, 0, 0, 0, -1};
}

// ---------------------------------------------------------------- codes and the plain texture

uint32_t draw_side_code(int32_t n) {
    // The smallest code whose side, 8 << code, is at least n, up to 7 for 1024: 8 gives 0, 100
    // gives 4 (128), and anything above 1024 still gives 7.
    uint32_t u = 0;
    while (u < 7 && (8 << u) < n)
        ++u;
    return u;
}

TextureRecord* draw_plain_texture(void) {
    return &draw_display_list()->plain;
}

void draw_make_plain_texture(void) {
    if (g_plain_made) return;
    g_plain_made = 1;
    TextureDescriptor d;
    memcpy(&d, game_table_plain_texture_making(), sizeof d);
    TextureRecord* plain = draw_plain_texture();
    if (draw_texture_make(plain, d.width, d.height, d.kind)) return;
    draw_texture_write_all(plain, game_data(d.data, plain->byte_size, "the plain texture's bytes"));
    // Works out the words here because draw_texture_words takes a record number, and the plain
    // texture lives in the display list, outside the record table.
    plain->tsp_size_code = draw_side_code(plain->width) << 3 | draw_side_code(plain->height);
    plain->texture_word = ((plain->size_flags | plain->format_bits) & 0xFF800000u) | plain->address / 8;
    plain->own_number = -1;
}

// Clears just the two once-a-run marks; the plain texture's record and handle stay as they are.
void draw_slot_manager_reset_for_tests(void) {
    g_plain_made = 0;
    no_handle_told = 0;
}
