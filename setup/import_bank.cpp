// The sound banks made from the collection's wave sounds, and the check of every source the
// conversions read (see import_internal.h).
#include "setup/import_internal.h"

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <zlib.h>

#include "base/log.h"

namespace {

// Rebuilds each sound bank by inflating its base image and overwriting the slots its source
// records point at, and checks waves and music files against the recipe's digests. For a long
// record, import_make_bank gets the wave through a cache that lasts for one call, and fill_slot
// resamples, shifts, equalises and levels it before storing. Checking and making build entry names
// through the same function, so they look up the same archive entries. Everything reads the
// recipe, sound archive and music folder from import_state, which must be filled first. The first
// failure ends the work and leaves the bank unwritten.
const uint32_t WAVE_CACHE = 256; // distinct waves kept for one bank

// A slot with null samples is a remembered miss, so a wave that cannot be had is looked up once
// per bank. The samples belong to the cache and are freed at the end of import_make_bank.
struct CachedWave {
    char name[RECIPE_WAVE_NAME + 1];
    float* samples; // null: none (missing, unreadable or refused)
    uint32_t count;
    uint32_t rate;
};

// The bank's folder in the sound archive: its output name cut at the first '.', in lower case.
void bank_folder(const char* bank_name, char out[RECIPE_NAME_SIZE + 1]) {
    size_t i = 0;
    // The bound also ends a name without a dot, and leaves the last byte of out for the
    // terminator.
    for (; i < RECIPE_NAME_SIZE && bank_name[i] && bank_name[i] != '.'; i++) {
        const char c = bank_name[i];
        out[i] = c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
    }
    out[i] = 0;
}

// Inflates the base image to exactly size bytes; null otherwise.
uint8_t* inflate_image(const uint8_t* packed, uint32_t packed_length, uint32_t size) {
    // malloc(0) may return null, which would look like running out of memory, hence at least one
    // byte.
    uint8_t* image = static_cast<uint8_t*>(malloc(size ? size : 1));
    if (!image) return nullptr;
    z_stream z = {};
    bool ok = inflateInit(&z) == Z_OK;
    if (ok) {
        z.next_in = const_cast<uint8_t*>(packed);
        z.avail_in = packed_length;
        z.next_out = image;
        z.avail_out = size;
        // Z_STREAM_END refuses a stream that needs more than size bytes, and the total_out test
        // refuses one that ends early.
        ok = inflate(&z, Z_FINISH) == Z_STREAM_END && z.total_out == size;
        inflateEnd(&z);
    }
    if (!ok) {
        free(image);
        return nullptr;
    }
    return image;
}

// The wave's samples from the bank's cache, read from the sound archive at first use.
const CachedWave* find_wave(CachedWave* cache, uint32_t* cached, const char* bank_name, const char* wave) {
    for (uint32_t i = 0; i < *cached; i++)
        if (strcmp(cache[i].name, wave) == 0) return &cache[i];
    if (*cached >= WAVE_CACHE) return nullptr;
    // The slot is counted before the lookup, so the early returns below leave a valid entry
    // without samples.
    CachedWave& slot = cache[(*cached)++];
    memset(&slot, 0, sizeof slot);
    // Copies the whole field, so wave must point at a buffer of RECIPE_WAVE_NAME + 1 bytes, as
    // RecipeSource.wave is, and not at a shorter string.
    memcpy(slot.name, wave, sizeof slot.name);
    char entry_name[200];
    import_wave_entry_name(bank_name, wave, entry_name, sizeof entry_name);
    const ArcEntry* entry = import_find_entry(&import_state.sound, entry_name);
    if (!entry) return &slot;
    size_t size = 0;
    uint8_t* bytes = import_read_entry(&import_state.sound, entry, &size);
    if (!bytes) return &slot;
    slot.count = import_read_wave(bytes, size, &slot.samples, &slot.rate);
    free(bytes);
    return &slot;
}

// Fills one long slot from its wave: 1 done, 0 memory ran out, -1 its settings cannot be used.
int fill_slot(const RecipeSource& s, const CachedWave* wave, uint8_t* slot, uint64_t samples) {
    // A wave that cannot be had is no failure: the slot is stored with no samples and the bank
    // goes on. The order matters, since the subtraction below relies on first being less than
    // count.
    if (!wave || !wave->samples || s.first >= wave->count || s.resampled == 0)
        return import_store_samples(nullptr, 0, s.format, slot, s.length);
    // These limits come before the allocations that are sized from the recipe's numbers. isfinite
    // also refuses a NaN rate.
    if (s.resampled > IMPORT_SAMPLES_MAX || samples > IMPORT_SAMPLES_MAX || !isfinite(s.rate) ||
        !(s.rate > 0.0f))
        return -1;
    uint32_t taken = s.taken;
    // Comparing with what is left avoids first + taken, which could wrap. With count 1000, first
    // 900 and taken 300, only 100 samples are used.
    if (taken > wave->count - s.first) taken = wave->count - s.first;
    float* resampled = static_cast<float*>(malloc(sizeof(float) * s.resampled));
    // Zeroed, because positions the shifted wave does not reach are never written and must stay
    // silent.
    float* out = static_cast<float*>(calloc(size_t(samples), sizeof(float)));
    bool ok = resampled && out;
    if (ok) {
        import_resample(wave->samples + s.first, taken, resampled, s.resampled);
        for (uint64_t i = 0; i < samples; i++) {
            // A shift of 100 puts resampled[0] at out[100]; a shift of -100 starts out[0] with
            // resampled[100]. Signed 64-bit arithmetic lets from go below zero without wrapping.
            const int64_t from = int64_t(i) - s.shift;
            if (from >= 0 && from < int64_t(s.resampled)) out[i] = resampled[from];
        }
        ok = import_equalise(out, uint32_t(samples), double(s.rate), s.gains);
    }
    if (ok) {
        // The level is measured after equalising and over the whole slot, silent parts included,
        // so a change to either step changes the factor.
        double squares = 0.0;
        for (uint64_t i = 0; i < samples; i++)
            squares += double(out[i]) * double(out[i]);
        // An all-zero slot has no level to scale and would divide by zero.
        if (squares > 0.0) {
            // Four samples whose squares add up to 1.0 have an RMS of 0.5; a target of 0.25 then
            // gives a factor of 0.5.
            const double factor = double(s.target_rms) / sqrt(squares / double(samples));
            for (uint64_t i = 0; i < samples; i++)
                out[i] = float(double(out[i]) * factor);
        }
        ok = import_store_samples(out, size_t(samples), s.format, slot, s.length);
    }
    free(resampled);
    free(out);
    return ok ? 1 : 0;
}

} // namespace

void import_wave_entry_name(const char* bank_name, const char* wave, char* out, size_t capacity) {
    char folder[RECIPE_NAME_SIZE + 1];
    bank_folder(bank_name, folder);
    snprintf(out, capacity, "sound\\se\\vexa\\%s\\wav\\%s", folder, wave);
}

void import_make_bank(const RecipeItem* item) {
    const Recipe& recipe = import_state.recipe;
    RecipeBank bank;
    import_recipe_bank(&recipe, item, &bank);
    // The size comes from the recipe, so it is bounded before a buffer is allocated from it.
    if (item->output_size > IMPORT_FILE_MAX) {
        import_fail(item->name, "its settings");
        return;
    }
    uint8_t* image = inflate_image(bank.image, bank.image_length, item->output_size);
    if (!image) {
        import_fail(item->name, "its settings");
        return;
    }
    CachedWave* cache = static_cast<CachedWave*>(calloc(WAVE_CACHE, sizeof(CachedWave)));
    if (!cache) {
        free(image);
        import_fail(item->name, "memory");
        return;
    }
    uint32_t cached = 0;
    uint64_t at = bank.sources;
    // import_failed is asked on each turn, so a failure recorded by another worker also ends this
    // bank early.
    for (uint32_t i = 0; i < bank.source_count && !import_failed(); i++) {
        RecipeSource s;
        // Must advance before any continue below: short and long records differ in length, and
        // only this call knows which one was read.
        at += import_recipe_source(&recipe, at, &s);
        // Format 0 takes two bytes a sample, format 1 one byte, and the others hold two samples in
        // a byte: 10 bytes are 5, 10 or 20 samples. A single byte in format 0 gives 0, and that
        // slot keeps its base image bytes.
        const uint64_t samples = s.format == 0   ? uint64_t(s.length) / 2
                                 : s.format == 1 ? uint64_t(s.length)
                                                 : uint64_t(s.length) * 2;
        // Added in 64 bits: a slot whose place wraps 32 bits lies outside the bank.
        if (uint64_t(s.offset) + s.length > item->output_size || samples == 0) continue;
        uint8_t* slot = image + s.offset;
        // A short record names no wave, so its slot is stored with no samples.
        if (!s.is_long) {
            if (!import_store_samples(nullptr, 0, s.format, slot, s.length)) {
                import_fail(item->name, "memory");
                break;
            }
            continue;
        }
        const int filled = fill_slot(s, find_wave(cache, &cached, item->name, s.wave), slot, samples);
        if (filled <= 0) {
            import_fail(item->name, filled < 0 ? "its settings" : "memory");
            break;
        }
    }
    for (uint32_t i = 0; i < cached; i++)
        free(cache[i].samples);
    free(cache);
    // After a failure the image may be only partly filled, so it is dropped instead of written.
    if (!import_failed() && !import_write_output(item->name, image, item->output_size))
        import_fail(item->name, "writing it");
    free(image);
}

namespace {

// qsort passes pointers to the array's elements, which are themselves pointers, hence the extra
// dereference.
int compare_names(const void* a, const void* b) {
    return strcmp(*static_cast<char* const*>(a), *static_cast<char* const*>(b));
}

bool digest_matches(const uint8_t made[32], const Recipe& recipe, uint64_t at) {
    return memcmp(made, recipe.bytes + at, 32) == 0;
}

// Every wave that a long source record names, in byte order, repeats skipped, hashed as one.
int check_waves(ImportProgress callback, uint64_t done, uint64_t total) {
    const Recipe& recipe = import_state.recipe;
    // Counts short records as well, so it is an upper bound for the n names gathered below.
    uint64_t count = 0;
    for (uint32_t i = 0; i < recipe.count; i++) {
        if (recipe.items[i].kind != RECIPE_BANK) continue;
        RecipeBank bank;
        import_recipe_bank(&recipe, &recipe.items[i], &bank);
        count += bank.source_count;
    }
    // At least 12 recipe bytes stand behind each name, so the count is bounded by the file.
    char** names = static_cast<char**>(calloc(count ? count : 1, sizeof(char*)));
    if (!names) return 0;
    uint64_t n = 0;
    bool ok = true;
    for (uint32_t i = 0; i < recipe.count && ok; i++) {
        if (recipe.items[i].kind != RECIPE_BANK) continue;
        RecipeBank bank;
        import_recipe_bank(&recipe, &recipe.items[i], &bank);
        uint64_t at = bank.sources;
        for (uint32_t k = 0; k < bank.source_count && ok; k++) {
            RecipeSource s;
            at += import_recipe_source(&recipe, at, &s);
            if (!s.is_long) continue;
            char name[200];
            import_wave_entry_name(recipe.items[i].name, s.wave, name, sizeof name);
            // The full entry name is kept, so equal wave names in different bank folders stay
            // separate.
            names[n] = strdup(name);
            // n grows even when strdup fails; the null it leaves is harmless to the final free
            // loop.
            ok = names[n++] != nullptr;
        }
    }
    ImportHash* hash = ok ? import_hash_begin() : nullptr;
    ok = ok && hash;
    // The digest depends on this order, and sorting puts repeats side by side, so comparing with
    // the previous name is enough to skip them.
    if (ok) qsort(names, size_t(n), sizeof(char*), compare_names);
    for (uint64_t i = 0; ok && i < n; i++) {
        if (i > 0 && strcmp(names[i], names[i - 1]) == 0) continue;
        const ArcEntry* entry = import_find_entry(&import_state.sound, names[i]);
        size_t size = 0;
        // An entry of another type under the same name counts as missing.
        uint8_t* bytes = entry && entry->type == ARC_WAVE_TYPE
                             ? import_read_entry(&import_state.sound, entry, &size)
                             : nullptr;
        if (!bytes) {
            log_line("the collection: %s is missing", names[i]);
            ok = false;
            break;
        }
        ok = import_hash_add(hash, bytes, size);
        free(bytes);
        if (callback && i % 64 == 63) callback(done, total);
    }
    uint8_t digest[32];
    // Called on every path that gets here because it also frees the hash; a null hash gives 0, and
    // digest is then not read.
    const bool hashed = import_hash_end(hash, digest);
    if (ok && (!hashed || !digest_matches(digest, recipe, recipe.effects_digest))) {
        log_line("the collection: its sound effects are not its own (modified)");
        ok = false;
    }
    for (uint64_t i = 0; i < n; i++)
        free(names[i]);
    free(names);
    return ok;
}

} // namespace

int import_find_track_file(const char* source, wchar_t out[IMPORT_PATH_MAX]) {
    wchar_t pattern[IMPORT_PATH_MAX + 40];
    const int n = _snwprintf(pattern, sizeof pattern / sizeof pattern[0], L"%ls\\??_snd_%hs.sngw",
                             import_state.music_folder, source);
    // _snwprintf returns a negative number when the text does not fit, and adds no terminator when
    // it fits exactly, so both are refused.
    if (n < 0 || size_t(n) >= sizeof pattern / sizeof pattern[0]) return 0;
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW(pattern, &found);
    if (search == INVALID_HANDLE_VALUE) return 0;
    int ok = 0;
    do {
        // Only directories are passed over. The first file found settles the result, even when its
        // full path is too long.
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
        const int m =
            _snwprintf(out, IMPORT_PATH_MAX, L"%ls\\%ls", import_state.music_folder, found.cFileName);
        ok = m > 0 && m < int(IMPORT_PATH_MAX);
        break;
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return ok;
}

int import_check_sources(ImportProgress callback, uint64_t done, uint64_t total) {
    // The waves come first; no track is read once they fail.
    if (!check_waves(callback, done, total)) return 0;
    const Recipe& recipe = import_state.recipe;
    for (uint32_t i = 0; i < recipe.count; i++) {
        const RecipeItem& item = recipe.items[i];
        if (item.kind != RECIPE_TRACK) continue;
        RecipeTrack track;
        import_recipe_track(&recipe, &item, &track);
        wchar_t path[IMPORT_PATH_MAX];
        if (!import_find_track_file(track.source, path)) {
            log_line("the collection: the track for %s is missing", item.name);
            return 0;
        }
        size_t size = 0;
        uint8_t* bytes = import_load_file(path, &size);
        uint8_t digest[32];
        // The order of the tests keeps digest from being read unless the file was loaded and
        // hashed.
        const bool same =
            bytes && import_sha256(bytes, size, digest) && digest_matches(digest, recipe, item.digest);
        free(bytes);
        if (!same) {
            log_line("the collection: the track for %s is not its own (modified)", item.name);
            return 0;
        }
        if (callback) callback(done, total);
    }
    return 1;
}
