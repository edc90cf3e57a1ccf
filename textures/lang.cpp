// The translated language assets: the texture pairs taken from the disc's Japanese texture
// files and their English twins, the texture writes they translate, and the English message
// files built in memory in the layout the game reads. Main thread.
#include "textures/lang.h"
#include "base/log.h"
#include "base/bytes.h"
#include "base/run_words.h"
#include "runtime/game_data.h"
#include "textures/tex_hooks.h"
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

namespace {

struct LangTextureRow {
    const char* model;
    const char* japanese;
    const char* english;
    int32_t texture; // the texture's position in the model file's texture list
};

// The textures with Japanese lettering and their English twins.
const LangTextureRow LANG_ROWS[LANG_TEXTURE_ROWS] = {
    {"DM00POL.BIN", "DM00TEX.BIN", "DM00ETEX.BIN", 0}, // the groove select's descriptions
    {"DM01POL.BIN", "DM01TEX.BIN", "DM01ETEX.BIN", 1}, // the character select's prompts
    {"DM01POL.BIN", "DM01TEX.BIN", "DM01ETEX.BIN", 2}, // the ratio adjustment's instruction
    {"DM03POL.BIN", "DM03TEX.BIN", "DM03ETEX.BIN", 0}, // the versus screen's order change
    {"DM02POL.BIN", "DM02TEX.BIN", "DM02ETEX.BIN", 0}, // the characters' names
    {"DM02POL.BIN", "DM02TEX.BIN", "DM02ETEX.BIN", 1}, // the characters' names
    {"DC12POL.BIN", "DC12TEX.BIN", "DC12ETEX.BIN", 4}, // the characters' names
    {"DC13POL.BIN", "DC13TEX.BIN", "DC13ETEX.BIN", 3}, // the characters' names
};

struct LangTexturePair {
    uint8_t* japanese;
    uint8_t* english;
    uint32_t length;
};

// A message file being built: its bytes (new bytes zero) and the table that finds texts and
// lists already stored, so that each distinct one is stored once.
struct LangBuilderSlot {
    uint32_t offset_plus_1; // 0: a free slot
    uint32_t hash;
    uint8_t list;  // 0 a text, 1 a list of offsets
    uint8_t count; // a list's texts
};

struct LangBuilder {
    uint8_t* bytes;
    uint32_t size, capacity;
    int failed; // out of memory: the file is not made
    LangBuilderSlot* slots;
};

struct LangBuiltFile {
    uint8_t* bytes;
    uint32_t size;
};

struct LangState {
    LangTexturePair pairs[LANG_TEXTURE_PAIRS];
    int32_t pair_count;
    uint64_t fighters;       // the win-quote fighter set
    uint64_t built_fighters; // the set the English win quotes were built for
    LangBuiltFile win, dm;
    uint8_t* disc_win; // the disc's own win quotes, read once
    uint32_t disc_win_size;
    int disc_win_tried;
};

LangState g_lang;

// ---------------------------------------------------------------- files and unpacking

// A whole file of at most LANG_FILE_MAX bytes into a new buffer, or null.
uint8_t* read_file(const char* folder, const char* name, uint32_t* out_size) {
    *out_size = 0;
    char path[1024];
    const int n = snprintf(path, sizeof path, "%s\\%s", folder, name);
    if (n < 0 || size_t(n) >= sizeof path) return nullptr;
    FILE* file = fopen(path, "rb");
    if (!file) return nullptr;
    uint8_t* bytes = nullptr;
    long length = -1;
    if (fseek(file, 0, SEEK_END) == 0) length = ftell(file);
    if (length > 0 && length <= long(LANG_FILE_MAX) && fseek(file, 0, SEEK_SET) == 0) {
        bytes = static_cast<uint8_t*>(malloc(size_t(length)));
        if (bytes && fread(bytes, 1, size_t(length), file) != size_t(length)) {
            free(bytes);
            bytes = nullptr;
        }
    }
    fclose(file);
    if (bytes) *out_size = uint32_t(length);
    return bytes;
}

// The place of a texture in its unpacked file, from its console address; 0 when the address
// lies below the texture area (no place at all).
int texture_place(uint32_t address, uint32_t* place) {
    const uint32_t physical = address & 0x1FFFFFFF;
    if (physical < LANG_TEXTURE_BASE) return 0;
    *place = physical - LANG_TEXTURE_BASE;
    return 1;
}

// Where the texture that starts at start ends in an unpacked file of length bytes: the
// smallest place of the list's textures above start and below length, else length.
uint32_t texture_end(const uint8_t* list, uint32_t entries, uint32_t start, uint32_t length) {
    uint32_t end = length;
    for (uint32_t k = 0; k < entries; ++k) {
        uint32_t place;
        if (!texture_place(bytes_le32(list + 16 * k + 8), &place)) continue;
        if (place > start && place < length && place < end) end = place;
    }
    return end;
}

// One row's pair from its model file and both unpacked texture files; 0 when the files do not
// describe a texture that both hold.
int take_pair(const uint8_t* model, uint32_t model_size, int32_t texture, const uint16_t* japanese,
              uint32_t japanese_length, const uint16_t* english, uint32_t english_length) {
    if (model_size <= 19 || texture < 0) return 0;
    const uint32_t base = bytes_le32(model) & ~0xFFu, list = bytes_le32(model + 8),
                   end = bytes_le32(model + 16);
    if (list < base || end < base || end - base > model_size) return 0;
    if (uint64_t(end) < uint64_t(list) + 16 * uint64_t(texture) + 16) return 0;
    const uint8_t* entries = model + (list - base);
    const uint32_t entry_count = (end - list) / 16;
    uint32_t start;
    if (!texture_place(bytes_le32(entries + 16 * uint32_t(texture) + 8), &start)) return 0;
    const uint32_t japanese_end = texture_end(entries, entry_count, start, japanese_length);
    if (!(start < japanese_end && japanese_end <= japanese_length)) return 0;
    const uint32_t english_end = texture_end(entries, entry_count, start, english_length);
    if (!(start < english_end && english_end <= english_length)) return 0;
    if (english_end - start < japanese_end - start) return 0;
    const uint32_t length = japanese_end - start;
    LangTexturePair pair = {static_cast<uint8_t*>(malloc(length)), static_cast<uint8_t*>(malloc(length)),
                            length};
    if (!pair.japanese || !pair.english || g_lang.pair_count >= int32_t(LANG_TEXTURE_PAIRS)) {
        free(pair.japanese);
        free(pair.english);
        return 0;
    }
    memcpy(pair.japanese, reinterpret_cast<const uint8_t*>(japanese) + start, length);
    memcpy(pair.english, reinterpret_cast<const uint8_t*>(english) + start, length);
    g_lang.pairs[g_lang.pair_count++] = pair;
    return 1;
}

void free_pairs(void) {
    for (int32_t i = 0; i < g_lang.pair_count; ++i) {
        free(g_lang.pairs[i].japanese);
        free(g_lang.pairs[i].english);
    }
    memset(g_lang.pairs, 0, sizeof g_lang.pairs);
    g_lang.pair_count = 0;
}

// ---------------------------------------------------------------- the message builder

uint32_t fnv1a(const void* bytes, size_t n, uint32_t hash = 0x811C9DC5u) {
    const uint8_t* p = static_cast<const uint8_t*>(bytes);
    for (size_t i = 0; i < n; ++i)
        hash = (hash ^ p[i]) * 0x01000193u;
    return hash;
}

int builder_reserve(LangBuilder* b, uint32_t more) {
    if (b->failed) return 0;
    const uint64_t needed = uint64_t(b->size) + more;
    if (needed > LANG_FILE_MAX) {
        b->failed = 1;
        return 0;
    }
    if (needed <= b->capacity) return 1;
    const uint32_t capacity = uint32_t(2 * needed);
    uint8_t* bytes = static_cast<uint8_t*>(realloc(b->bytes, capacity));
    if (!bytes) {
        b->failed = 1;
        return 0;
    }
    memset(bytes + b->capacity, 0, capacity - b->capacity);
    b->bytes = bytes;
    b->capacity = capacity;
    return 1;
}

// Moves the end to the next multiple of 4 (the skipped bytes stay zero).
void builder_align(LangBuilder* b) {
    const uint32_t pad = (4 - (b->size & 3)) & 3;
    if (builder_reserve(b, pad)) b->size += pad;
}

void builder_put_u32(LangBuilder* b, uint32_t at, uint32_t value) {
    if (b->failed || at + 4 > b->size) return;
    for (int i = 0; i < 4; ++i)
        b->bytes[at + i] = uint8_t(value >> (8 * i));
}

// The slot that holds an equal stored item, or the free slot to claim; -1 when the table is
// full (the item is then stored again).
int32_t builder_find(const LangBuilder* b, uint32_t hash, uint8_t list, const void* bytes, uint32_t n,
                     uint8_t count) {
    for (uint32_t probe = 0; probe < LANG_BUILDER_SLOTS; ++probe) {
        const uint32_t i = (hash + probe) & (LANG_BUILDER_SLOTS - 1);
        const LangBuilderSlot& s = b->slots[i];
        if (!s.offset_plus_1) return int32_t(i);
        if (s.hash != hash || s.list != list || s.count != count) continue;
        const uint32_t at = s.offset_plus_1 - 1;
        if (list ? memcmp(b->bytes + at, bytes, n) == 0
                 : at + n < b->size && memcmp(b->bytes + at, bytes, n) == 0 && b->bytes[at + n] == 0)
            return int32_t(i);
    }
    return -1;
}

// Stores a text (cut to LANG_TEXT_MAX characters, trailing spaces removed) with its zero at the
// end, unless an equal one is stored; its offset.
uint32_t builder_text(LangBuilder* b, const char* text) {
    size_t n = strnlen(text, LANG_TEXT_MAX);
    while (n > 0 && text[n - 1] == ' ')
        --n;
    const uint32_t hash = fnv1a(text, n);
    const int32_t slot = builder_find(b, hash, 0, text, uint32_t(n), 0);
    if (slot >= 0 && b->slots[slot].offset_plus_1) return b->slots[slot].offset_plus_1 - 1;
    if (!builder_reserve(b, uint32_t(n) + 1)) return 0;
    const uint32_t at = b->size;
    memcpy(b->bytes + at, text, n);
    b->bytes[at + n] = 0;
    b->size += uint32_t(n) + 1;
    if (slot >= 0) b->slots[slot] = LangBuilderSlot{at + 1, hash, 0, 0};
    return at;
}

// Stores a list of up to 3 texts (those before the first missing one; none at all stores one
// empty text) and then, at the next multiple of 4, its offsets unless an equal list is
// stored. Gives the list's offset and its text count.
uint32_t builder_list(LangBuilder* b, const char* const* texts, int n, uint8_t* out_count) {
    uint32_t offsets[LANG_DM_LINES];
    uint8_t count = 0;
    while (count < n && count < int(LANG_DM_LINES) && texts[count]) {
        offsets[count] = builder_text(b, texts[count]);
        ++count;
    }
    if (count == 0) offsets[count++] = builder_text(b, "");
    *out_count = count;
    uint8_t words[4 * LANG_DM_LINES];
    for (uint8_t i = 0; i < count; ++i)
        for (int k = 0; k < 4; ++k)
            words[4 * i + k] = uint8_t(offsets[i] >> (8 * k));
    const uint32_t hash = fnv1a(words, 4u * count, 0x9E3779B9u);
    const int32_t slot = builder_find(b, hash, 1, words, 4u * count, count);
    if (slot >= 0 && b->slots[slot].offset_plus_1) return b->slots[slot].offset_plus_1 - 1;
    builder_align(b);
    if (!builder_reserve(b, 4u * count)) return 0;
    const uint32_t at = b->size;
    memcpy(b->bytes + at, words, 4u * count);
    b->size += 4u * count;
    if (slot >= 0) b->slots[slot] = LangBuilderSlot{at + 1, hash, 1, count};
    return at;
}

// Reserves n bytes (zero) at the end; their offset.
uint32_t builder_block(LangBuilder* b, uint32_t n) {
    if (!builder_reserve(b, n)) return 0;
    const uint32_t at = b->size;
    b->size += n;
    return at;
}

int builder_start(LangBuilder* b) {
    *b = LangBuilder{};
    b->slots = static_cast<LangBuilderSlot*>(calloc(LANG_BUILDER_SLOTS, sizeof(LangBuilderSlot)));
    return b->slots != nullptr;
}

// The built file (the builder's bytes handed over), or nothing when building failed.
LangBuiltFile builder_finish(LangBuilder* b) {
    free(b->slots);
    LangBuiltFile file = {};
    if (b->failed) {
        free(b->bytes);
        log_line("English texts: a message file could not be built (out of memory)");
    } else {
        file.bytes = b->bytes;
        file.size = b->size;
    }
    *b = LangBuilder{};
    return file;
}

// The order in which the game reads the win-quote entries.
const uint8_t WIN_QUOTE_ORDER[LANG_WIN_ORDER] = {
    0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 17,  18,  19,  20,  21,
    22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38,  39,  40,  16,  41,
    42, 43, 44, 45, 46, 47, 48, 49, 50, 51, 52, 54, 55, 53, 56, 57, 58,  59,  60,  61,  62,
    63, 65, 66, 67, 68, 69, 70, 71, 72, 73, 74, 75, 76, 77, 78, 79, 80,  81,  82,  83,  84,
    85, 86, 87, 88, 64, 89, 90, 91, 92, 93, 94, 95, 96, 97, 98, 99, 100, 102, 103, 101,
};

LangBuiltFile lang_build_win_quotes(uint64_t fighters) {
    LangBuilder b;
    if (!builder_start(&b)) return LangBuiltFile{};
    builder_block(&b, 12);
    const uint32_t order = builder_block(&b, LANG_WIN_ORDER);
    if (!b.failed) memcpy(b.bytes + order, WIN_QUOTE_ORDER, LANG_WIN_ORDER);
    builder_put_u32(&b, 8, order);
    uint32_t tables[LANG_WIN_FIGHTERS], counts[LANG_WIN_FIGHTERS];
    for (uint32_t f = 0; f < LANG_WIN_FIGHTERS; ++f) {
        uint32_t lists[LANG_WIN_ENTRIES];
        uint8_t lines[LANG_WIN_ENTRIES];
        const bool in_set = (fighters >> f) & 1;
        for (uint32_t e = 0; e < LANG_WIN_ENTRIES; ++e) {
            static const char* const none[1] = {nullptr};
            lists[e] = in_set ? builder_list(&b, lang_win_quote_lines[f][e], LANG_WIN_LINES, &lines[e])
                              : builder_list(&b, none, 1, &lines[e]);
        }
        builder_align(&b);
        tables[f] = builder_block(&b, 4 * LANG_WIN_ENTRIES);
        for (uint32_t e = 0; e < LANG_WIN_ENTRIES; ++e)
            builder_put_u32(&b, tables[f] + 4 * e, lists[e]);
        builder_align(&b);
        counts[f] = builder_block(&b, LANG_WIN_ENTRIES);
        if (!b.failed) memcpy(b.bytes + counts[f], lines, LANG_WIN_ENTRIES);
    }
    builder_align(&b);
    const uint32_t table_of_tables = builder_block(&b, 4 * LANG_WIN_FIGHTERS);
    const uint32_t table_of_counts = builder_block(&b, 4 * LANG_WIN_FIGHTERS);
    for (uint32_t f = 0; f < LANG_WIN_FIGHTERS; ++f) {
        builder_put_u32(&b, table_of_tables + 4 * f, tables[f]);
        builder_put_u32(&b, table_of_counts + 4 * f, counts[f]);
    }
    builder_put_u32(&b, 0, table_of_tables);
    builder_put_u32(&b, 4, table_of_counts);
    return builder_finish(&b);
}

LangBuiltFile lang_build_dm_texts(void) {
    LangBuilder b;
    if (!builder_start(&b)) return LangBuiltFile{};
    builder_block(&b, 8);
    const uint32_t counts = builder_block(&b, LANG_DM_MESSAGES);
    builder_put_u32(&b, 4, counts);
    uint32_t lists[LANG_DM_MESSAGES];
    for (uint32_t m = 0; m < LANG_DM_MESSAGES; ++m) {
        uint8_t lines;
        lists[m] = builder_list(&b, lang_dm_lines[m], LANG_DM_LINES, &lines);
        if (!b.failed) b.bytes[counts + m] = lines;
    }
    builder_align(&b);
    const uint32_t table = builder_block(&b, 4 * LANG_DM_MESSAGES);
    for (uint32_t m = 0; m < LANG_DM_MESSAGES; ++m)
        builder_put_u32(&b, table + 4 * m, lists[m]);
    builder_put_u32(&b, 0, table);
    return builder_finish(&b);
}

void free_built(LangBuiltFile* file) {
    free(file->bytes);
    *file = LangBuiltFile{};
}

// A built file, unless it is larger than the game reads (logged; the disc's file serves).
const uint8_t* serve(const LangBuiltFile& file, const char* name, uint32_t limit, uint32_t* out_size) {
    if (!file.bytes) return nullptr;
    if (file.size > limit) {
        log_line("English texts: %s would be %u bytes, more than the %u the game reads: the Japanese file is "
                 "used",
                 name, file.size, limit);
        return nullptr;
    }
    *out_size = file.size;
    return file.bytes;
}

const uint8_t* english_win_quotes(uint32_t* out_size) {
    if (g_lang.win.bytes && g_lang.built_fighters != g_lang.fighters) free_built(&g_lang.win);
    if (!g_lang.win.bytes) {
        g_lang.win = lang_build_win_quotes(g_lang.fighters);
        g_lang.built_fighters = g_lang.fighters;
    }
    return serve(g_lang.win, "MESJ_WIN.BIN", LANG_WIN_FILE_LIMIT, out_size);
}

} // namespace

uint16_t* lang_unpack(const uint8_t* bytes, size_t size, uint32_t* out_bytes) {
    *out_bytes = 0;
    if (!bytes || size > LANG_FILE_MAX) return nullptr;
    const size_t words_in = size / 2, limit = 8 * size + 1024;
    size_t in = 0, out = 0, capacity = 0;
    uint16_t* words = nullptr;
    auto next = [&](uint16_t* w) {
        if (in >= words_in) return false;
        *w = uint16_t(bytes[2 * in] | bytes[2 * in + 1] << 8);
        ++in;
        return true;
    };
    auto room = [&](size_t n) {
        if (out + n > limit) return false;
        if (out + n <= capacity) return true;
        size_t grown = capacity ? capacity : 4096;
        while (grown < out + n)
            grown *= 2;
        if (grown > limit) grown = limit;
        uint16_t* more = static_cast<uint16_t*>(realloc(words, 2 * grown));
        if (!more) return false;
        words = more;
        capacity = grown;
        return true;
    };
    for (;;) {
        uint16_t flags;
        if (!next(&flags)) break;
        for (int bit = 15; bit >= 0; --bit) {
            uint16_t w;
            if (!next(&w)) goto invalid;
            if (!((flags >> bit) & 1)) {
                if (!room(1)) goto invalid;
                words[out++] = w;
                continue;
            }
            if (w == 0) {
                *out_bytes = uint32_t(2 * out);
                if (!words) words = static_cast<uint16_t*>(malloc(2));
                return words;
            }
            size_t count, back;
            if (w >= 2048) {
                count = w >> 11;
                back = w & 0x7FF;
                if (back == 0) goto invalid;
            } else {
                uint16_t n;
                if (!next(&n)) goto invalid;
                count = n;
                back = w;
            }
            if (back > out || !room(count)) goto invalid;
            for (size_t i = 0; i < count; ++i, ++out)
                words[out] = words[out - back];
        }
    }
invalid:
    free(words);
    return nullptr;
}

void lang_load_textures(const char* game_folder) {
    free_pairs();
    for (const LangTextureRow& row : LANG_ROWS) {
        uint32_t model_size, japanese_packed, english_packed, japanese_length = 0, english_length = 0;
        uint8_t* model = read_file(game_folder, row.model, &model_size);
        uint8_t* japanese_file = read_file(game_folder, row.japanese, &japanese_packed);
        uint8_t* english_file = read_file(game_folder, row.english, &english_packed);
        uint16_t* japanese =
            japanese_file ? lang_unpack(japanese_file, japanese_packed, &japanese_length) : nullptr;
        uint16_t* english =
            english_file ? lang_unpack(english_file, english_packed, &english_length) : nullptr;
        const int taken =
            model && japanese && english &&
            take_pair(model, model_size, row.texture, japanese, japanese_length, english, english_length);
        if (!taken) {
            // Standard error for a console beside the program; the log for everyone else.
            fprintf(stderr,
                    "language: %s texture %d could not be read (models %u, packed %u/%u, unpacked %u/%u)\n",
                    row.english, row.texture, model_size, japanese_packed, english_packed, japanese_length,
                    english_length);
            log_line("language: %s texture %d could not be read (models %u, packed %u/%u, unpacked %u/%u)",
                     row.english, row.texture, model_size, japanese_packed, english_packed, japanese_length,
                     english_length);
        }
        free(model);
        free(japanese_file);
        free(english_file);
        free(japanese);
        free(english);
    }
}

int lang_texture_pair(int32_t i, const uint8_t** japanese, const uint8_t** english, uint32_t* length) {
    if (i < 0 || i >= g_lang.pair_count) return 0;
    *japanese = g_lang.pairs[i].japanese;
    *english = g_lang.pairs[i].english;
    *length = g_lang.pairs[i].length;
    return 1;
}

const uint8_t* lang_translate_texture(const uint8_t* bytes, uint32_t length) {
    if (!language_english || !bytes) return nullptr;
    for (int32_t i = 0; i < g_lang.pair_count; ++i) {
        const LangTexturePair& pair = g_lang.pairs[i];
        if (pair.length >= length && memcmp(pair.japanese, bytes, length) == 0) return pair.english;
    }
    return nullptr;
}

void lang_note_win_quote_fighters(const uint8_t* bytes, int n) {
    uint64_t set = 0;
    for (int i = 0; bytes && i < n; ++i)
        if (bytes[i] < LANG_WIN_FIGHTERS) set |= uint64_t(1) << bytes[i];
    g_lang.fighters = set;
}

uint64_t lang_win_quote_fighter_set(void) {
    return g_lang.fighters;
}

const uint8_t* lang_english_message_file(const char* name, uint32_t* out_size) {
    if (!language_english || !name) return nullptr;
    if (strcasecmp(name, "MESJ_WIN.BIN") == 0) return english_win_quotes(out_size);
    if (strcasecmp(name, "MESJ_DM.BIN") == 0) {
        if (!g_lang.dm.bytes) g_lang.dm = lang_build_dm_texts();
        return serve(g_lang.dm, "MESJ_DM.BIN", LANG_DM_FILE_LIMIT, out_size);
    }
    return nullptr;
}

const uint8_t* lang_win_quote_file(int english, uint32_t* out_size) {
    if (english) return english_win_quotes(out_size);
    if (!g_lang.disc_win_tried) {
        g_lang.disc_win_tried = 1;
        tex_hooks.host_load_whole_file("MESJ_WIN.BIN", &g_lang.disc_win, &g_lang.disc_win_size);
    }
    if (!g_lang.disc_win) return nullptr;
    *out_size = g_lang.disc_win_size;
    return g_lang.disc_win;
}

void lang_reset_for_tests(void) {
    free_pairs();
    free_built(&g_lang.win);
    free_built(&g_lang.dm);
    free(g_lang.disc_win);
    g_lang = LangState{};
}
