// The recipe's checks and its item table (see import_recipe.h).
#include "setup/import_recipe.h"

#include <stdlib.h>
#include <string.h>

#include "base/bytes.h"
#include "base/file.h"

namespace {

// Checks a recipe's layout once, from front to back, and builds a table of items that point back
// into its bytes. import_recipe_parse bounds each record before noting its offset; the bank,
// source and track readers then follow those offsets without checks of their own, so they may only
// be given a recipe that parsed. The bytes are not copied and must outlive the Recipe and the
// image, head and tail pointers taken from it, while import_recipe_free releases just the item
// table.
const uint8_t MAGIC[8] = {'K', 'S', 'T', 'R', 'S', 'N', 'D', 0};
const uint32_t BANK_FIXED = RECIPE_NAME_SIZE + 8;       // name, output size, L
// The last four of these bytes are the stored head's length, which is why the parser reads it at
// TRACK_FIXED - 4.
const uint32_t TRACK_FIXED = 2 * RECIPE_NAME_SIZE + 36; // up to and with L1
// Two digests and the count of the track digests that follow them.
const uint32_t TAIL_FIXED = 2 * RECIPE_DIGEST_SIZE + 4;

// The field may fill its whole width without a terminator, so out needs size + 1 bytes.
void copy_name(char* out, const uint8_t* field, size_t size) {
    memcpy(out, field, size);
    out[size] = 0;
}

float read_float(const uint8_t* p) {
    uint32_t bits = bytes_le32(p);
    float value;
    // Copying the bits avoids reading a float through a pointer that may be unaligned.
    memcpy(&value, &bits, sizeof value);
    return value;
}

} // namespace

void import_recipe_free(Recipe* recipe) {
    free(recipe->items);
    *recipe = Recipe{};
}

int import_recipe_parse(const uint8_t* bytes, size_t size, Recipe* out, uint64_t* total) {
    *out = Recipe{};
    if (total) *total = 0;
    // At least 16 bytes are needed, because the bank count is read at offset 12. A refused recipe
    // leaves *out empty and *total 0.
    if (!bytes || size <= 15 || memcmp(bytes, MAGIC, sizeof MAGIC) != 0 ||
        bytes_le32(bytes + 8) != RECIPE_VERSION)
        return 0;
    const uint64_t n = size;
    const uint32_t banks = bytes_le32(bytes + 12);
    // Every bank record takes at least its fixed part and its source count: a count the file
    // cannot hold is refused before the table is sized from it.
    if (uint64_t(banks) * (BANK_FIXED + 4) > n) return 0;
    Recipe r = {};
    r.bytes = bytes;
    r.size = n;
    // The number of tracks is not known yet, so room for the largest number allowed is taken along
    // with the banks.
    r.items = static_cast<RecipeItem*>(calloc(uint64_t(banks) + RECIPE_TRACKS_MAX, sizeof(RecipeItem)));
    if (!r.items) return 0;
    uint64_t sum = 0;
    uint64_t at = RECIPE_HEAD_SIZE;
    bool ok = true;
    for (uint32_t b = 0; b < banks && ok; b++) {
        if (at + BANK_FIXED + 4 > n) {
            ok = false;
            break;
        }
        const uint32_t image = bytes_le32(bytes + at + RECIPE_NAME_SIZE + 4);
        // Offsets are 64-bit and the lengths added to them 32-bit, so a huge length fails the
        // bounds test instead of wrapping past it.
        uint64_t p = at + BANK_FIXED + uint64_t(image);
        if (p + 4 > n) {
            ok = false;
            break;
        }
        const uint32_t sources = bytes_le32(bytes + p);
        p += 4;
        for (uint32_t s = 0; s < sources; s++) {
            // Ten bytes reach the flag at offset 9, which decides the record's length. A false
            // source count ends here, at the first record beyond the file.
            if (p + 10 > n) {
                ok = false;
                break;
            }
            const uint64_t length = bytes[p + 9] ? RECIPE_LONG_SOURCE : RECIPE_SHORT_SOURCE;
            if (p + length > n) {
                ok = false;
                break;
            }
            p += length;
        }
        if (!ok) break;
        // The item is added only after its whole record has passed.
        RecipeItem& item = r.items[r.count++];
        item.kind = RECIPE_BANK;
        item.record = at;
        copy_name(item.name, bytes + at, RECIPE_NAME_SIZE);
        item.output_size = bytes_le32(bytes + at + RECIPE_NAME_SIZE);
        sum += item.output_size;
        at = p;
    }
    r.banks = r.count;
    uint32_t tracks = 0;
    if (ok && at + 4 <= n) {
        tracks = bytes_le32(bytes + at);
        at += 4;
        ok = tracks <= RECIPE_TRACKS_MAX;
    } else {
        ok = false;
    }
    // Digest offsets depend on where the last track ends, so the records are noted first and the
    // items made afterwards.
    uint64_t track_records[RECIPE_TRACKS_MAX];
    for (uint32_t t = 0; t < tracks && ok; t++) {
        if (at + TRACK_FIXED > n) {
            ok = false;
            break;
        }
        const uint32_t head = bytes_le32(bytes + at + TRACK_FIXED - 4);
        uint64_t p = at + TRACK_FIXED + uint64_t(head);
        if (p + 4 > n) {
            ok = false;
            break;
        }
        const uint32_t tail = bytes_le32(bytes + p);
        // The tail's length field, the tail, and the 8 bytes of offset and gain that
        // import_recipe_track reads behind it.
        p += 4 + uint64_t(tail) + 8;
        if (p > n) {
            ok = false;
            break;
        }
        track_records[t] = at;
        at = p;
    }
    if (ok) {
        const uint64_t tail_size = TAIL_FIXED + uint64_t(tracks) * RECIPE_DIGEST_SIZE;
        // The digest list must name as many tracks as were read, or digests and tracks would not
        // pair up.
        ok = at + tail_size <= n && bytes_le32(bytes + at + 2 * RECIPE_DIGEST_SIZE) == tracks;
    }
    if (!ok) {
        free(r.items);
        return 0;
    }
    r.archive_digest = at;
    r.effects_digest = at + RECIPE_DIGEST_SIZE;
    for (uint32_t t = 0; t < tracks; t++) {
        RecipeItem& item = r.items[r.count++];
        item.kind = RECIPE_TRACK;
        item.record = track_records[t];
        copy_name(item.name, bytes + item.record, RECIPE_NAME_SIZE);
        item.output_size = bytes_le32(bytes + item.record + 2 * RECIPE_NAME_SIZE);
        // Tied to the track's place in the recipe, so it has to be stored before the reordering
        // below.
        item.digest = at + TAIL_FIXED + uint64_t(t) * RECIPE_DIGEST_SIZE;
        sum += item.output_size;
    }
    r.tracks = tracks;
    // Tracks ahead of banks, so that the workers start the long conversions first.
    if (r.count > 1) {
        // Swaps the front bank with the rearmost track until they meet: banks A, B and tracks T, U
        // go from A B T U to U T B A. Order within a kind is not kept, so an item's position says
        // nothing about its place in the recipe.
        uint32_t front = 0, back = r.count - 1;
        while (front < back) {
            if (r.items[front].kind == RECIPE_TRACK) {
                front++;
            } else if (r.items[back].kind == RECIPE_TRACK) {
                RecipeItem swap = r.items[front];
                r.items[front] = r.items[back];
                r.items[back] = swap;
            } else {
                back--;
            }
        }
    }
    *out = r;
    if (total) *total = sum;
    return 1;
}

int import_recipe_bad_name(const Recipe* recipe, char out[RECIPE_NAME_SIZE + 1]) {
    for (uint32_t i = 0; i < recipe->count; i++) {
        const RecipeItem& item = recipe->items[i];
        // This name becomes an output file and a track's source goes into a file search pattern,
        // so both must be plain. The first bad one is returned in out.
        if (!file_name_is_plain(item.name)) {
            memcpy(out, item.name, RECIPE_NAME_SIZE + 1);
            return 1;
        }
        if (item.kind == RECIPE_TRACK) {
            char source[RECIPE_NAME_SIZE + 1];
            copy_name(source, recipe->bytes + item.record + RECIPE_NAME_SIZE, RECIPE_NAME_SIZE);
            if (!file_name_is_plain(source)) {
                memcpy(out, source, sizeof source);
                return 1;
            }
        }
    }
    return 0;
}

void import_recipe_bank(const Recipe* recipe, const RecipeItem* item, RecipeBank* out) {
    const uint8_t* p = recipe->bytes + item->record;
    out->image_length = bytes_le32(p + RECIPE_NAME_SIZE + 4);
    out->image = p + BANK_FIXED;
    // The record runs fixed part, image, 4-byte source count, sources; the count therefore stands
    // just before the first source.
    out->sources = item->record + BANK_FIXED + out->image_length + 4;
    out->source_count = bytes_le32(recipe->bytes + out->sources - 4);
}

uint32_t import_recipe_source(const Recipe* recipe, uint64_t at, RecipeSource* out) {
    const uint8_t* p = recipe->bytes + at;
    *out = RecipeSource{};
    out->offset = bytes_le32(p);
    out->length = bytes_le32(p + 4);
    out->format = p[8];
    out->is_long = p[9] != 0;
    // The fields below stay zero for a short record. The returned length is what the caller adds
    // to reach the next record.
    if (!out->is_long) return RECIPE_SHORT_SOURCE;
    copy_name(out->wave, p + 12, RECIPE_WAVE_NAME);
    out->first = bytes_le32(p + 44);
    out->taken = bytes_le32(p + 48);
    out->resampled = bytes_le32(p + 52);
    // Stored as two's complement: 0xFFFFFF9C is a shift of -100.
    out->shift = int32_t(bytes_le32(p + 56));
    out->rate = read_float(p + 60);
    out->target_rms = read_float(p + 64);
    for (uint32_t i = 0; i < IMPORT_GAIN_POINTS; i++)
        out->gains[i] = read_float(p + 68 + 4 * i);
    return RECIPE_LONG_SOURCE;
}

void import_recipe_track(const Recipe* recipe, const RecipeItem* item, RecipeTrack* out) {
    const uint8_t* p = recipe->bytes + item->record;
    *out = RecipeTrack{};
    copy_name(out->source, p + RECIPE_NAME_SIZE, RECIPE_NAME_SIZE);
    const uint8_t* f = p + 2 * RECIPE_NAME_SIZE;
    out->output_size = bytes_le32(f);
    out->head_length = bytes_le32(f + 4);
    out->frame_bytes = bytes_le32(f + 8);
    out->samples_per_channel = bytes_le32(f + 12);
    out->channels = bytes_le32(f + 16);
    out->rate = bytes_le32(f + 20);
    out->k1 = int32_t(bytes_le32(f + 24));
    out->k2 = int32_t(bytes_le32(f + 28));
    out->stored_head = bytes_le32(f + 32);
    out->head = f + 36;
    // The tail is found through stored_head, the number of bytes held in the recipe, not through
    // head_length.
    out->tail_length = bytes_le32(out->head + out->stored_head);
    out->tail = out->head + out->stored_head + 4;
    const uint8_t* rest = out->tail + out->tail_length;
    out->offset = int32_t(bytes_le32(rest));
    out->gain = read_float(rest + 4);
}
