// State by name and the state hash (see statename.h).
#include "replays/statename.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "replays/replay_text.h"
#include "runtime/game.h"
#include "runtime/game_data.h"
#include "runtime/gmem.h"
#include "runtime/gmem_ref.h"
#include "base/run_words.h"
#include "base/file.h"
#include "base/log.h"
#include "sound/snd_glue.h"

namespace {

// The offsets are worked out by hand from the records' layouts and must follow them. For list 7
// they come to 72 for the first pointer, 152 for the last and 190 for the two-byte count.
enum : uint32_t {
    TEXT_SLACK = 65538,         // the whole text's growth beyond twice what it needs
    OBJECT_ROUTINE = 24,        // Object.routine
    AWARDS_ROUTINE = 4,         // the routine word of an object in the awards layout
    PLAY_MODE_OFFSET = 70,      // GameState.play_mode
    LIST_7_FIRST = 16 + 7 * 8,  // LayerObjects.first[7]
    LIST_7_LAST = 96 + 7 * 8,   // LayerObjects.last[7]
    LIST_7_COUNT = 176 + 7 * 2, // LayerObjects.count[7]
    NAME_MAX = 63,
    LINE_NOTE_ROOM = STATE_NOTES_MAX + 1,
};

// Filled once by build in the order of REGION_ROWS. The text, the hash and the state copy all walk
// this order.
StateRegion g_regions[STATE_REGION_COUNT];
int g_built;

// Fields of the tables looked up by name: an index of each table sorted by name.
struct NameIndex {
    // The order array stays allocated for the whole run. When its allocation failed the table
    // stays null here, so field_index matches nothing.
    const RecordFieldTable* table;
    uint16_t* order; // field indexes, by name
};
NameIndex g_name_index[RECORD_COUNT];

// Regions by name.
uint16_t g_region_order[STATE_REGION_COUNT];

// The fields the hash leaves out, by table and field index.
int g_game_unlocks[2] = {-1, -1}; // GameState.unlock_flags_kept, GameState.new_unlocks
// These hold -1 until build finds the fields. As no field has index -1, a name missing from the
// tables leaves nothing out of the hash.
int g_setup_routes = -1, g_setup_training = -1;
int g_stage_effects = -1;

// The address forms' names: the areas by name, the static tables by place (only those whose
// name is known and names no other table) and by name.
uint16_t g_area_order[MEMORY_AREA_COUNT];
uint16_t g_table_named[GAME_TABLE_COUNT]; // tables with a name of their own, by place
int g_table_named_count;
uint16_t g_table_order[GAME_TABLE_COUNT]; // the same, by name

// MatchSetup and Audio gathered for a use.
uint8_t g_match_setup[STATE_MATCH_SETUP_SIZE];
uint8_t g_audio[STATE_AUDIO_SIZE];

// A table's place is its distance in bytes from the start of the constant image, the same number a
// constant reference carries in its low bits.
uint32_t table_place(int i) {
    return uint32_t(game_table_names[i].address - gmem_const_image());
}

// ---- sorting helpers (insertion sorts over small tables, built once)

template <typename Less> void sort_indexes(uint16_t* order, int n, Less less) {
    // Moves an entry only past ones it is strictly less than, so equal entries keep their order.
    // The cost grows with the square of the count, which is why the sorted orders are kept.
    for (int i = 1; i < n; ++i) {
        uint16_t v = order[i];
        int j = i - 1;
        while (j >= 0 && less(v, order[j])) {
            order[j + 1] = order[j];
            --j;
        }
        order[j + 1] = v;
    }
}

// The index whose name equals name (length n), or -1.
template <typename NameOf>
int find_by_name(const uint16_t* order, int count, const char* name, size_t n, NameOf name_of) {
    // The order must be sorted by strcmp on the same names, or the search can pass over a name
    // that is there.
    int lo = 0, hi = count - 1;
    while (lo <= hi) {
        const int mid = (lo + hi) / 2;
        const char* candidate = name_of(order[mid]);
        // The name is a slice with no terminator, so n characters are compared and then the
        // candidate must end there. Looking for "P" against "P1", the first character agrees but a
        // 1 follows, so the candidate counts as greater and the search goes left.
        int c = strncmp(candidate, name, n);
        if (c == 0 && candidate[n] != 0) c = 1;
        if (c == 0) return order[mid];
        if (c < 0)
            lo = mid + 1;
        else
            hi = mid - 1;
    }
    return -1;
}

// The table is recognised by its address, so it must be one of records_field_tables itself; a copy
// with the same contents gives -1.
int field_index(const RecordFieldTable* table, const char* name, size_t n) {
    for (int t = 0; t < int(RECORD_COUNT); ++t) {
        if (g_name_index[t].table != table) continue;
        const RecordField* fields = table->fields;
        return find_by_name(g_name_index[t].order, int(table->count), name, n,
                            [fields](uint16_t i) { return fields[i].name; });
    }
    return -1;
}

// Writes at *at and advances it. The caller keeps the total within STATE_REGION_COUNT.
void add_region(int* at, const char* name, RecordId record, int32_t kind, int32_t index) {
    StateRegion& r = g_regions[(*at)++];
    snprintf(r.name, sizeof r.name, "%s", name);
    r.table = &records_field_tables[record];
    r.size = records_field_tables[record].size;
    r.kind = kind;
    r.index = index;
}

// The region list: a letter (and the record's index when it repeats), its record and kind.
struct RegionRow {
    const char* letter;
    int count; // 1: the letter alone
    RecordId record;
    int32_t kind;
};
// The counts must add up to STATE_REGION_COUNT: 2 + 32 + 300 + 6 + 4 and ten single regions make
// 354. Reordering the rows changes the hash and the layout of the state copy, and moves MatchSetup
// away from its fixed offset.
const RegionRow REGION_ROWS[] = {
    {"P", 2, RECORD_FIGHTER, STATE_FIGHTER},
    {"S", 32, RECORD_SHOT, STATE_SHOT},
    {"O", 300, RECORD_OBJECT, STATE_OBJECT},
    {"G", 1, RECORD_GAME_STATE, STATE_GAME_STATE},
    {"B", 1, RECORD_BATTLE, STATE_BATTLE},
    {"C", 1, RECORD_STAGE_SCREEN, STATE_STAGE_SCREEN},
    {"R", 1, RECORD_RANDOM_STATE, STATE_RANDOM_STATE},
    {"T", 1, RECORD_SETTINGS, STATE_SETTINGS},
    {"K", 6, RECORD_PAD, STATE_PAD},
    {"Q", 4, RECORD_PAD_PORT, STATE_PAD_PORT},
    {"L", 1, RECORD_LAYER_OBJECTS, STATE_LAYER_OBJECTS},
    {"F", 1, RECORD_FILE_QUEUE, STATE_FILE_QUEUE},
    {"M", 1, RECORD_SOUND_STATE, STATE_SOUND_STATE},
    {"W", 1, RECORD_MATCH_SETUP, STATE_MATCH_SETUP},
    {"A", 1, RECORD_AUDIO, STATE_AUDIO},
};

// The steps depend on each other: regions are listed before they are sorted, and the field indexes
// exist before the excluded fields are looked up through them.
void build(void) {
    int at = 0;
    char name[8];
    for (const RegionRow& row : REGION_ROWS)
        for (int i = 0; i < row.count; ++i) {
            // The players are P1 and P2; every other repeated record counts from 0.
            if (row.count == 1)
                snprintf(name, sizeof name, "%s", row.letter);
            else
                snprintf(name, sizeof name, "%s%d", row.letter, row.kind == STATE_FIGHTER ? i + 1 : i);
            add_region(&at, name, row.record, row.kind, i);
        }
    for (int i = 0; i < int(STATE_REGION_COUNT); ++i)
        g_region_order[i] = uint16_t(i);
    sort_indexes(g_region_order, STATE_REGION_COUNT,
                 [](uint16_t a, uint16_t b) { return strcmp(g_regions[a].name, g_regions[b].name) < 0; });

    for (int t = 0; t < int(RECORD_COUNT); ++t) {
        const RecordFieldTable* table = &records_field_tables[t];
        // Room for at least one entry is asked for, since malloc of zero bytes may return null and
        // would look like a failure.
        uint16_t* order =
            static_cast<uint16_t*>(malloc(sizeof(uint16_t) * (table->count ? table->count : 1)));
        if (!order) continue; // a table without its index finds no field by name
        for (uint32_t i = 0; i < table->count; ++i)
            order[i] = uint16_t(i);
        const RecordField* fields = table->fields;
        sort_indexes(order, int(table->count),
                     [fields](uint16_t a, uint16_t b) { return strcmp(fields[a].name, fields[b].name) < 0; });
        g_name_index[t] = NameIndex{table, order};
    }
    // Looked up once here, so that the hash compares numbers rather than names. The last argument
    // is the name's length and must change with the name.
    g_game_unlocks[0] = field_index(&records_field_tables[RECORD_GAME_STATE], "unlock_flags_kept", 17);
    g_game_unlocks[1] = field_index(&records_field_tables[RECORD_GAME_STATE], "new_unlocks", 11);
    g_setup_routes = field_index(&records_field_tables[RECORD_MATCH_SETUP], "routes", 6);
    g_setup_training = field_index(&records_field_tables[RECORD_MATCH_SETUP], "training", 8);
    g_stage_effects = field_index(&records_field_tables[RECORD_STAGE_SCREEN], "effects", 7);

    for (int i = 0; i < int(MEMORY_AREA_COUNT); ++i)
        g_area_order[i] = uint16_t(i);
    sort_indexes(g_area_order, MEMORY_AREA_COUNT, [](uint16_t a, uint16_t b) {
        return strcmp(records_memory_areas.rows[a].name, records_memory_areas.rows[b].name) < 0;
    });

    // A table name stands for its table only when it is known and no other table has it: any
    // other constant reference is written as hexadecimal, so that it always reads back as itself.
    uint16_t by_name[GAME_TABLE_COUNT];
    int named = 0;
    for (int i = 0; i < int(GAME_TABLE_COUNT); ++i)
        if (game_table_names[i].name && game_table_names[i].name[0]) by_name[named++] = uint16_t(i);
    sort_indexes(by_name, named, [](uint16_t a, uint16_t b) {
        return strcmp(game_table_names[a].name, game_table_names[b].name) < 0;
    });
    g_table_named_count = 0;
    for (int k = 0; k < named; ++k) {
        const char* n = game_table_names[by_name[k]].name;
        const bool same_before = k > 0 && strcmp(game_table_names[by_name[k - 1]].name, n) == 0;
        const bool same_after = k + 1 < named && strcmp(game_table_names[by_name[k + 1]].name, n) == 0;
        // Equal names are neighbours after the sort, so looking at both sides is enough: of A, B,
        // B, C only A and C are kept.
        if (!same_before && !same_after) g_table_order[g_table_named_count++] = by_name[k];
    }
    // The same tables are sorted again by place for the search from address to name. Ties go to
    // the lower index, so the result is definite.
    memcpy(g_table_named, g_table_order, sizeof(uint16_t) * size_t(g_table_named_count));
    sort_indexes(g_table_named, g_table_named_count, [](uint16_t a, uint16_t b) {
        return table_place(a) < table_place(b) || (table_place(a) == table_place(b) && a < b);
    });
}

// ---- the regions' bytes

void gather_match_setup(uint8_t* out) {
    // The packed layout is 2 bytes of stage number, 40 for each side's routes and 27 of training,
    // 109 in all. The RECORD_MATCH_SETUP fields and put_back_match_setup must use the same places.
    memcpy(out, gmem_stage_number(), 2);
    memcpy(out + 2, gmem_side_routes(0), 40);
    memcpy(out + 42, gmem_side_routes(1), 40);
    memcpy(out + 82, gmem_training(), 27);
}

// The exact reverse of gather_match_setup. Without it a change to the gathered bytes never reaches
// the game.
void put_back_match_setup(const uint8_t* in) {
    memcpy(gmem_stage_number(), in, 2);
    memcpy(gmem_side_routes(0), in + 2, 40);
    memcpy(gmem_side_routes(1), in + 42, 40);
    memcpy(gmem_training(), in + 82, 27);
}

// The layout is the 8-byte sound check value, the 32-byte music name and four 4-byte words, 56
// bytes in all; put_back_audio reads the same places from 8 on.
void gather_audio(uint8_t* out) {
    const uint64_t sounds = snd_message_check_value();
    memcpy(out, &sounds, 8);
    const MusicRequestState* music = snd_music_state();
    memcpy(out + 8, music->music_name, 32);
    memcpy(out + 40, &music->music_playing, 4);
    memcpy(out + 44, &music->music_volume, 4);
    memcpy(out + 48, &music->music_paused, 4);
    memcpy(out + 52, &music->music_loop, 4);
}

// The music requests go back to the game's copy; the check value of the sounds sent is the
// sound glue's own count and is not set from outside.
void put_back_audio(const uint8_t* in) {
    MusicRequestState* music = snd_music_state();
    memcpy(music->music_name, in + 8, 32);
    memcpy(&music->music_playing, in + 40, 4);
    memcpy(&music->music_volume, in + 44, 4);
    memcpy(&music->music_paused, in + 48, 4);
    memcpy(&music->music_loop, in + 52, 4);
}

// The live bytes of a region; MatchSetup and Audio are gathered into this module's buffers.
uint8_t* live_bytes(const StateRegion& r) {
    switch (r.kind) {
    case STATE_FIGHTER:
        return gmem_fighter(r.index);
    case STATE_SHOT:
        return gmem_shot(r.index);
    case STATE_OBJECT:
        return gmem_object(r.index);
    case STATE_GAME_STATE:
        return reinterpret_cast<uint8_t*>(game_state());
    case STATE_BATTLE:
        return gmem_battle();
    case STATE_STAGE_SCREEN:
        return gmem_stage_screen();
    case STATE_RANDOM_STATE:
        return gmem_random_state();
    case STATE_SETTINGS:
        return gmem_settings();
    case STATE_PAD:
        return gmem_pad(r.index);
    case STATE_PAD_PORT:
        // The ports lie together, 4 bytes each, so port 3 begins at byte 12.
        return gmem_pad_ports() + 4 * r.index;
    case STATE_LAYER_OBJECTS:
        return gmem_layer_objects();
    case STATE_FILE_QUEUE:
        return gmem_file_queue();
    case STATE_SOUND_STATE:
        return gmem_sound_state();
    // The pointer returned is to a buffer that the next gather overwrites, and writing through it
    // does not change the game until put_back_match_setup runs.
    case STATE_MATCH_SETUP:
        gather_match_setup(g_match_setup);
        return g_match_setup;
    default:
        gather_audio(g_audio);
        return g_audio;
    }
}

// ---- addresses

uint64_t read_u64(const uint8_t* p) {
    // Copied rather than read through a cast pointer, since a field's bytes need not be aligned
    // for the wider type.
    uint64_t v;
    memcpy(&v, p, 8);
    return v;
}
uint32_t read_u32(const uint8_t* p) {
    uint32_t v;
    memcpy(&v, p, 4);
    return v;
}

// A host address inside the block's reserved range or the constant image.
bool game_address(uint64_t v) {
    // Each lower bound is tested before its subtraction, so the unsigned difference cannot wrap.
    // The block is accepted over its whole reserved range, not just the committed part.
    const uint64_t base = uint64_t(reinterpret_cast<uintptr_t>(gmem_base()));
    const uint64_t image = uint64_t(reinterpret_cast<uintptr_t>(gmem_const_image()));
    return (base && v >= base && v - base < GMEM_RESERVED) ||
           (v >= image && v - image < GREF_CONST_IMAGE_SIZE);
}

// The reference of a host address that game_address accepted.
uint32_t reference_of(uint64_t v) {
    const uint64_t base = uint64_t(reinterpret_cast<uintptr_t>(gmem_base()));
    // Turns the host address into a tag and an offset, which do not depend on where the block or
    // image was loaded.
    if (base && v >= base && v - base < GMEM_RESERVED) return GREF_BLOCK | uint32_t(v - base);
    return GREF_CONST | uint32_t(v - uint64_t(reinterpret_cast<uintptr_t>(gmem_const_image())));
}

// The text of a pointer word: "0", "#" and hexadecimal for small numbers (and for a value that
// is no address of the game's, so that it reads back as itself), else the address form.
void pointer_word_text(uint64_t v, char text[STATE_ADDRESS_TEXT]) {
    if (v == 0) {
        memcpy(text, "0", 2);
    } else if (v <= 0xFFFF) {
        // The "#" marks a plain number: 31 becomes "#1F", while "1F" without it would be read back
        // as a reference.
        snprintf(text, STATE_ADDRESS_TEXT, "#%X", unsigned(v));
    } else if (game_address(v)) {
        statename_address_text(reference_of(v), text);
    } else {
        snprintf(text, STATE_ADDRESS_TEXT, "#%llX", (unsigned long long)v);
    }
}

// Reverses pointer_word_text. Text that is neither "0" nor "#" is parsed as a reference and turned
// into a host address of this run.
uint64_t pointer_from_text(const char* text) {
    if (strcmp(text, "0") == 0) return 0;
    if (text[0] == '#') return strtoull(text + 1, nullptr, 16);
    return uint64_t(reinterpret_cast<uintptr_t>(deref(statename_address_parse(text))));
}

// ---- the hash

inline uint64_t fold_byte(uint64_t c, uint8_t b) {
    // Exclusive-or and then multiply, the step of FNV-1a, so the order of the bytes matters. The
    // product wraps at 64 bits.
    return (c ^ b) * STATE_HASH_PRIME;
}
// The terminator is folded too, so that "ab" then "c" differs from "a" then "bc".
uint64_t fold_text(uint64_t c, const char* text) {
    for (const char* p = text;; ++p) {
        c = fold_byte(c, uint8_t(*p));
        if (!*p) return c;
    }
}

// A pointer field too small to hold one word is handled as ordinary bytes.
bool pointer_array(const RecordField& f) {
    return f.kind == RECORD_FIELD_POINTERS && f.size >= 8;
}

// Addresses are folded as their text, not as their host value. Two runs with the block at
// different places therefore agree when their pointers lead to the same spots.
uint64_t fold_field(uint64_t c, const RecordField& f, const uint8_t* region) {
    const uint8_t* bytes = region + f.offset;
    char text[STATE_ADDRESS_TEXT];
    if (f.kind == RECORD_FIELD_BYTES) {
        for (uint32_t i = 0; i < f.size; ++i)
            c = fold_byte(c, bytes[i]);
    } else if (pointer_array(f)) {
        for (uint32_t i = 0; i + 8 <= f.size; i += 8) {
            pointer_word_text(read_u64(bytes + i), text);
            c = fold_text(c, text);
        }
    } else {
        for (uint32_t i = 0; i < f.size;) {
            // Mixed fields are searched for addresses as they are folded. A recognised word
            // advances by its full width, and other bytes go in singly.
            const int kind = statename_word_kind(&f, bytes, i);
            if (kind == 8) {
                statename_address_text(reference_of(read_u64(bytes + i)), text);
                c = fold_text(c, text);
                i += 8;
            } else if (kind == 4) {
                statename_address_text(read_u32(bytes + i), text);
                c = fold_text(c, text);
                i += 4;
            } else {
                c = fold_byte(c, bytes[i]);
                i += 1;
            }
        }
    }
    return c;
}

// Names what two matching states may differ in. Routes count only in play mode 0 and training only
// in mode 3; under the side pool rule the stage effects and the objects from STATE_SIDE_POOL_FIRST
// on are left out.
bool statename_field_excluded(const StateRegion& r, int field, int play_mode, bool side_pool) {
    switch (r.kind) {
    case STATE_GAME_STATE:
        return field == g_game_unlocks[0] || field == g_game_unlocks[1];
    case STATE_MATCH_SETUP:
        return (field == g_setup_routes && play_mode != 0) || (field == g_setup_training && play_mode != 3);
    case STATE_STAGE_SCREEN:
        return side_pool && field == g_stage_effects;
    case STATE_OBJECT:
        return side_pool && r.index >= int(STATE_SIDE_POOL_FIRST);
    default:
        return false;
    }
}

// The hash over the regions' bytes, as bytes_of gives them (every region but Audio).
template <typename BytesOf> uint64_t hash_regions(BytesOf bytes_of, int play_mode) {
    const bool side_pool = (port_rules & RULE_SIDE_POOL) != 0;
    uint64_t h = STATE_HASH_SEED;
    uint8_t layer[sizeof(LayerObjects)];
    for (int k = 0; k < int(STATE_REGION_COUNT); ++k) {
        const StateRegion& r = g_regions[k];
        if (r.kind == STATE_AUDIO) continue;
        const uint8_t* bytes = bytes_of(k);
        if (r.kind == STATE_LAYER_OBJECTS && side_pool) {
            // List 7's ends and count are blanked in a copy, because the bytes may be the live
            // ones and hashing must not alter the game.
            memcpy(layer, bytes, sizeof layer);
            memset(layer + LIST_7_FIRST, 0, 8);
            memset(layer + LIST_7_LAST, 0, 8);
            memset(layer + LIST_7_COUNT, 0, 2);
            bytes = layer;
        }
        const RecordFieldTable* table = statename_table_of(&r, bytes);
        uint64_t c = STATE_HASH_SEED;
        for (uint32_t f = 0; f < table->count; ++f)
            if (!statename_field_excluded(r, int(f), play_mode, side_pool))
                c = fold_field(c, table->fields[f], bytes);
        // Each region is hashed from the seed on its own and then folded into the total, so
        // swapping the contents of two regions changes the result.
        h = (h ^ c) * STATE_HASH_PRIME;
    }
    return h;
}

// ---- applying

const StateRegion* region_named(const char* name, size_t n) {
    const int i = find_by_name(g_region_order, STATE_REGION_COUNT, name, n,
                               [](uint16_t k) { return static_cast<const char*>(g_regions[k].name); });
    return i < 0 ? nullptr : &g_regions[i];
}

bool hex_digit(char c, int* v) {
    if (c >= '0' && c <= '9')
        *v = c - '0';
    else if (c >= 'A' && c <= 'F')
        *v = c - 'A' + 10;
    else if (c >= 'a' && c <= 'f')
        *v = c - 'a' + 10;
    else
        return false;
    return true;
}

// Logs just the first STATE_MISSES_LOGGED misses but counts them all. A null counter turns off
// both.
void note_miss(int* missing, const char* region, size_t region_n, const char* field, size_t field_n) {
    if (!missing) return;
    if (*missing < int(STATE_MISSES_LOGGED))
        log_line("state by name: no field %.*s.%.*s here", int(region_n), region, int(field_n), field);
    ++*missing;
}

// Applies value (up to end) to field f of the region's bytes.
void apply_value(const RecordField& f, uint8_t* region, const char* value, const char* end) {
    uint8_t* bytes = region + f.offset;
    char text[STATE_ADDRESS_TEXT];
    if (pointer_array(f)) {
        // Reads words such as "*0,#1F,M.name+4" into successive 8-byte places. A shorter list
        // leaves the remaining words as they were, and words beyond the field are ignored.
        const char* p = value;
        if (p < end && *p == '*') ++p;
        for (uint32_t at = 0; p < end && at + 8 <= f.size; at += 8) {
            const char* comma = static_cast<const char*>(memchr(p, ',', size_t(end - p)));
            const char* stop = comma ? comma : end;
            size_t n = size_t(stop - p);
            if (n >= sizeof text) n = sizeof text - 1;
            memcpy(text, p, n);
            text[n] = 0;
            const uint64_t word = pointer_from_text(text);
            memcpy(bytes + at, &word, 8);
            if (!comma) break;
            p = comma + 1;
        }
        return;
    }
    const char* p = value;
    // Two digits make a byte, so "0A1F" gives 10 and 31. The first character that is no digit,
    // such as the "@" of a note, ends the loop, and bytes not reached keep their value.
    for (uint32_t i = 0; i < f.size && p + 1 < end; ++i, p += 2) {
        int high, low;
        if (!hex_digit(p[0], &high) || !hex_digit(p[1], &low)) break;
        bytes[i] = uint8_t(high << 4 | low);
    }
    // The notes come after the digits because the digits hold zeros where an address stood;
    // applied earlier, they would be overwritten.
    for (const char* at = static_cast<const char*>(memchr(value, '@', size_t(end - value))); at;
         at = static_cast<const char*>(memchr(at + 1, '@', size_t(end - at - 1)))) {
        // A note is read up to the next note or the line's end.
        const char* next = static_cast<const char*>(memchr(at + 1, '@', size_t(end - at - 1)));
        const char* stop = next ? next : end;
        char note[128];
        size_t n = size_t(stop - at - 1);
        if (n >= sizeof note) n = sizeof note - 1;
        memcpy(note, at + 1, n);
        note[n] = 0;
        unsigned place = 0;
        // The form with "*" is tried first, for 8-byte host addresses; a note like "12=M.name+4"
        // stops at the missing "*" and falls to the 4-byte form. The width of 79 must stay below
        // STATE_ADDRESS_TEXT, which sizes the buffer.
        if (sscanf(note, "%u*=%79[^@\n]", &place, text) == 2) {
            // The sum is made in 64 bits, so a very large place cannot wrap round and pass the
            // test.
            if (uint64_t(place) + 8 <= f.size) {
                const uint64_t word = pointer_from_text(text);
                memcpy(bytes + place, &word, 8);
            }
        } else if (sscanf(note, "%u=%79[^@\n]", &place, text) == 2) {
            if (uint64_t(place) + 4 <= f.size) {
                const uint32_t word = statename_address_parse(text);
                memcpy(bytes + place, &word, 4);
            }
        }
        if (!next) break;
    }
}

} // namespace

// ---- the table rules

int statename_field_order(const StateField* a, const StateField* b) {
    // At the same offset the larger field comes first, so in statename_make_table it claims the
    // bytes before the smaller ones inside it.
    if (a->offset != b->offset) return a->offset < b->offset ? -1 : 1;
    if (a->size != b->size) return a->size > b->size ? -1 : 1;
    return 0;
}

// A stable sort: fields that begin together with the same size keep their listed order.
static void sort_fields(StateField* fields, int n) {
    for (int i = 1; i < n; ++i) {
        StateField v = fields[i];
        int j = i - 1;
        while (j >= 0 && statename_field_order(&v, &fields[j]) < 0) {
            fields[j + 1] = fields[j];
            --j;
        }
        fields[j + 1] = v;
    }
}

static bool removed_field(const char* record, const char* name) {
    return (strcmp(record, "GameState") == 0 &&
            (strcmp(name, "replay") == 0 || strcmp(name, "countdown_entries") == 0)) ||
           (strcmp(record, "Fighter") == 0 && strcmp(name, "ranking_place_b") == 0);
}

// Turns a list of possibly overlapping fields into rows that do not overlap, with gaps filled in.
// In a 16-byte record with a at 0 (4 bytes), b at 0 (2) and c at 8 (4), b is dropped and the
// result is a, gap_after_a, c, gap_after_c. Returns the row count, or -1 when memory or capacity
// runs out.
int statename_make_table(const char* record, uint32_t record_size, const StateField* listed, int count,
                         StateField* out, int capacity) {
    StateField* taken = static_cast<StateField*>(malloc(sizeof(StateField) * size_t(count > 0 ? count : 1)));
    uint8_t* claimed = static_cast<uint8_t*>(calloc(record_size ? record_size : 1, 1));
    uint8_t* removed_byte = static_cast<uint8_t*>(calloc(record_size ? record_size : 1, 1));
    if (!taken || !claimed || !removed_byte) {
        free(taken);
        free(claimed);
        free(removed_byte);
        return -1;
    }
    int n = 0;
    for (int i = 0; i < count; ++i) {
        if (listed[i].offset >= record_size || listed[i].size == 0) continue;
        taken[n] = listed[i];
        // A field running past the record is cut to fit: 8 bytes at offset 12 of a 16-byte record
        // become 4.
        if (taken[n].size > record_size - taken[n].offset) taken[n].size = record_size - taken[n].offset;
        ++n;
    }
    sort_fields(taken, n);
    // Claiming: a field any byte of which is already claimed is dropped.
    int kept = 0;
    for (int i = 0; i < n; ++i) {
        bool free_bytes = true;
        for (uint32_t b = taken[i].offset; b < taken[i].offset + taken[i].size; ++b)
            if (claimed[b]) free_bytes = false;
        if (!free_bytes) continue;
        for (uint32_t b = taken[i].offset; b < taken[i].offset + taken[i].size; ++b)
            claimed[b] = 1;
        // Packs the kept fields to the front in place, which works because kept never runs ahead
        // of i.
        taken[kept++] = taken[i];
    }
    int made = 0;
    bool fits = true;
    auto put = [&](const StateField& f) {
        if (made < capacity)
            out[made++] = f;
        else
            fits = false;
    };
    for (int i = 0; i < kept; ++i) {
        // A removed field gets no row, yet its bytes stay claimed, so they do not come back inside
        // a gap either.
        if (removed_field(record, taken[i].name)) {
            for (uint32_t b = taken[i].offset; b < taken[i].offset + taken[i].size; ++b)
                removed_byte[b] = 1;
            continue;
        }
        put(taken[i]);
    }
    // The gaps: each run of bytes no field claimed.
    for (uint32_t b = 0; b < record_size;) {
        if (claimed[b]) {
            ++b;
            continue;
        }
        uint32_t end = b;
        while (end < record_size && !claimed[end])
            ++end;
        StateField gap = {};
        const char* before = nullptr;
        // A gap past byte 0 starts right where a kept field ends, so it takes that field's name,
        // even if the field was removed above. Only a gap at the record's start is gap_first.
        for (int i = 0; i < kept && b > 0; ++i)
            if (taken[i].offset + taken[i].size == b) before = taken[i].name;
        if (before)
            snprintf(gap.name, sizeof gap.name, "gap_after_%s", before);
        else
            snprintf(gap.name, sizeof gap.name, "gap_first");
        gap.offset = b;
        gap.size = end - b;
        gap.kind = RECORD_FIELD_MIXED;
        put(gap);
        b = end;
    }
    free(taken);
    free(claimed);
    free(removed_byte);
    if (!fits) return -1;
    sort_fields(out, made);
    return made;
}

// Replaces one row with three named members for each 24-byte element: 12 rows for Battle, 96 for
// FileQueue; other records pass unchanged. For example files[2].to lies at 48 + 8 = 56 bytes past
// the array's start. On -1 the table has already been partly rewritten.
int statename_expand_arrays(const char* record, StateField* table, int count, int capacity) {
    struct Member {
        const char* name;
        uint32_t at, size;
        int8_t kind;
    };
    static const Member ELEMENT[] = {{"presses", 0, 8, RECORD_FIELD_MIXED},
                                     {"timer", 8, 8, RECORD_FIELD_POINTERS},
                                     {"count", 16, 8, RECORD_FIELD_POINTERS}};
    static const Member FILE_ENTRY[] = {{"file", 0, 4, RECORD_FIELD_MIXED},
                                        {"to", 8, 8, RECORD_FIELD_POINTERS},
                                        {"gap", 16, 8, RECORD_FIELD_MIXED}};
    const char* replaced;
    const Member* members;
    int elements;
    uint32_t first = 0;
    bool fixed_places;
    if (strcmp(record, "Battle") == 0) {
        replaced = "gap_after_back_held_time";
        members = ELEMENT;
        elements = 4;
        fixed_places = true;
    } else if (strcmp(record, "FileQueue") == 0) {
        replaced = "files";
        members = FILE_ENTRY;
        elements = 32;
        fixed_places = false;
    } else {
        return count;
    }
    int at = -1;
    for (int i = 0; i < count; ++i)
        if (strcmp(table[i].name, replaced) == 0) at = i;
    if (at < 0) return count;
    // Battle's elements begin at byte 104 whatever the gap's own offset, and four of them reach to
    // byte 200.
    first = fixed_places ? 104 : table[at].offset;
    const char* array = strncmp(replaced, "gap_", 4) == 0 ? "element" : replaced;
    // The replaced row is closed up first, so its slot counts towards the room for the new ones.
    for (int i = at; i + 1 < count; ++i)
        table[i] = table[i + 1];
    --count;
    for (int e = 0; e < elements; ++e) {
        for (int m = 0; m < 3; ++m) {
            if (count >= capacity) return -1;
            StateField& f = table[count++];
            f = StateField{};
            snprintf(f.name, sizeof f.name, "%s[%d].%s", array, e, members[m].name);
            f.offset = first + 24 * uint32_t(e) + members[m].at;
            f.size = members[m].size;
            f.kind = members[m].kind;
        }
    }
    // The members were appended at the end, so the table is sorted back into offset order.
    sort_fields(table, count);
    return count;
}

// Gives 8 for a host address, 4 for a block reference and 0 for a plain byte. The writer and the
// hash both rely on it, so they agree on what is an address.
int statename_word_kind(const RecordField* field, const uint8_t* bytes, uint32_t i) {
    if (field->kind == RECORD_FIELD_BYTES) return 0;
    // Alignment is measured from the record's start, not the field's: in a field at offset 4, the
    // first place an 8-byte address can stand is i = 4.
    const uint32_t at = field->offset + i;
    if (at % 8 == 0 && uint64_t(i) + 8 <= field->size && game_address(read_u64(bytes + i))) return 8;
    if (at % 4 == 0 && uint64_t(i) + 4 <= field->size) {
        const uint32_t v = read_u32(bytes + i);
        // The top 7 bits must be the block's tag and the low 25 an offset in committed memory.
        // Constant references of 4 bytes are not looked for here and stay as digits.
        if ((v & 0xFE000000u) == GREF_BLOCK && (v & 0x1FFFFFFu) < GMEM_COMMITTED) return 4;
    }
    return 0;
}

// ---- the public operations

void statename_build_tables(void) {
    // Every entry point that needs the tables calls this, so the first use builds them and later
    // calls return at once. The helpers used inside build must not call it, since g_built is set
    // only afterwards.
    if (g_built) return;
    build();
    g_built = 1;
}

const StateRegion* statename_regions(void) {
    statename_build_tables();
    return g_regions;
}

const RecordFieldTable* statename_table_of(const StateRegion* region, const uint8_t* bytes) {
    // An object's bytes are laid out in one of two ways, and its routine word tells which. The
    // bytes passed must therefore be the whole region, not a field.
    if (region->kind == STATE_OBJECT && read_u32(bytes + OBJECT_ROUTINE) == AWARDS_ROUTINE)
        return &records_field_tables[RECORD_OBJECT_AWARDS];
    return region->table;
}

// Writes M for a memory area, T for a constant table and F for a load spot, each with a decimal
// offset. A value that fits none of them becomes bare hexadecimal, which statename_address_parse
// also accepts.
void statename_address_text(uint32_t v, char text[STATE_ADDRESS_TEXT]) {
    statename_build_tables();
    if ((v & 0xFE000000u) == GREF_BLOCK) {
        const uint32_t o = v & 0x1FFFFFFu;
        // Finds the last area starting at or before the offset, so the rows must be in offset
        // order. With areas at 0, 100 and 300, offset 120 ends on the second and is written as
        // +20.
        int lo = 0, hi = int(MEMORY_AREA_COUNT) - 1, found = -1;
        while (lo <= hi) {
            const int mid = (lo + hi) / 2;
            if (records_memory_areas.rows[mid].offset <= o) {
                found = mid;
                lo = mid + 1;
            } else {
                hi = mid - 1;
            }
        }
        if (found >= 0) {
            const MemoryArea& row = records_memory_areas.rows[found];
            // The equal sign lets an address just past the area's end keep its name. When another
            // area begins at that very place, the search has already chosen that one with +0.
            if (o <= row.offset + row.size) {
                snprintf(text, STATE_ADDRESS_TEXT, "M.%s+%u", row.name, o - row.offset);
                return;
            }
        }
    } else if ((v & 0xFF000000u) == GREF_CONST) {
        const uint32_t o = v & 0xFFFFFFu;
        int lo = 0, hi = g_table_named_count - 1, found = -1;
        while (lo <= hi) {
            const int mid = (lo + hi) / 2;
            if (table_place(g_table_named[mid]) <= o) {
                found = mid;
                lo = mid + 1;
            } else {
                hi = mid - 1;
            }
        }
        if (found >= 0) {
            const int t = g_table_named[found];
            const uint32_t place = table_place(t);
            // As with the areas, the address one past the table's end still belongs to it.
            if (uint64_t(o) <= uint64_t(place) + game_table_names[t].size) {
                snprintf(text, STATE_ADDRESS_TEXT, "T.%s+%u", game_table_names[t].name, o - place);
                return;
            }
        }
    } else if ((v & 0xF0000000u) == GREF_SPOT && ((v >> 21) & 0x7F) < GREF_SPOTS) {
        // Bits 21 to 27 hold the spot's number and the low 21 bits the offset within it.
        snprintf(text, STATE_ADDRESS_TEXT, "F.%s+%u", gmem_load_spots[(v >> 21) & 0x7F].name, v & 0x1FFFFFu);
        return;
    }
    snprintf(text, STATE_ADDRESS_TEXT, "%X", v);
}

// Reverses statename_address_text. A well-formed name that is unknown or whose offset is out of
// range is logged and gives 0.
uint32_t statename_address_parse(const char* text) {
    statename_build_tables();
    const char letter = text[0];
    const char* plus =
        (letter == 'M' || letter == 'T' || letter == 'F') && text[1] == '.' ? strchr(text + 2, '+') : nullptr;
    const size_t n = plus ? size_t(plus - (text + 2)) : 0;
    bool digits = plus && plus[1] != 0;
    for (const char* p = plus ? plus + 1 : text; plus && *p; ++p)
        if (*p < '0' || *p > '9') digits = false;
    // Text without the full shape of letter, dot, name, plus and decimal digits is read as
    // hexadecimal. So "F00" is a number although it begins with a load spot's letter.
    if (!plus || n == 0 || n > NAME_MAX || !digits) return uint32_t(strtoul(text, nullptr, 16));
    const char* name = text + 2;
    const unsigned long long offset = strtoull(plus + 1, nullptr, 10);
    if (letter == 'M') {
        const int i = find_by_name(g_area_order, MEMORY_AREA_COUNT, name, n,
                                   [](uint16_t k) { return records_memory_areas.rows[k].name; });
        if (i >= 0 && records_memory_areas.rows[i].offset + offset < GMEM_RESERVED)
            return GREF_BLOCK | uint32_t(records_memory_areas.rows[i].offset + offset);
    } else if (letter == 'T') {
        const int i = find_by_name(g_table_order, g_table_named_count, name, n,
                                   [](uint16_t k) { return game_table_names[k].name; });
        if (i >= 0 && table_place(i) + offset <= GREF_CONST_IMAGE_SIZE)
            return GREF_CONST | uint32_t(table_place(i) + offset);
    } else {
        for (uint32_t s = 0; s < GREF_SPOTS; ++s)
            if (strncmp(gmem_load_spots[s].name, name, n) == 0 && gmem_load_spots[s].name[n] == 0 &&
                offset <= 0x1FFFFF)
                return GREF_SPOT | s << 21 | uint32_t(offset);
    }
    log_line("state by name: %.79s names nothing in this build", text);
    return 0;
}

void statename_write_line(ReplayText* text, const char* region, const RecordField* field,
                          const uint8_t* region_bytes) {
    const uint8_t* bytes = region_bytes + field->offset;
    char word[STATE_ADDRESS_TEXT];
    const size_t region_n = strlen(region), field_n = strlen(field->name);
    // Reserves for the longest ordinary line: the names, two digits a byte, the notes, and 8 more
    // that cover the dot, the equals sign, the newline and the terminator.
    if (!replay_text_reserve(text, region_n + field_n + 2 * size_t(field->size) + LINE_NOTE_ROOM + 8,
                             TEXT_SLACK))
        return;
    // The line is put together in the buffer's room and kept only when whole.
    char* line = text->data + text->length;
    size_t at = 0;
    memcpy(line + at, region, region_n);
    at += region_n;
    line[at++] = '.';
    memcpy(line + at, field->name, field_n);
    at += field_n;
    line[at++] = '=';
    static const char HEX[] = "0123456789ABCDEF";
    if (pointer_array(*field)) {
        // Pointer words can be longer as text than the first reserve allowed for, so one pass
        // measures them and a second writes them.
        size_t words_room = 0;
        for (uint32_t i = 0; i + 8 <= field->size; i += 8) {
            pointer_word_text(read_u64(bytes + i), word);
            const size_t n = strlen(word);
            words_room += n + 1;
        }
        if (!replay_text_reserve(text, at + words_room + 2, TEXT_SLACK)) return;
        // Taken again because the reserve may have moved the buffer. The names already written
        // past text->length are expected to move with it.
        line = text->data + text->length;
        for (uint32_t i = 0; i + 8 <= field->size; i += 8) {
            pointer_word_text(read_u64(bytes + i), word);
            // The star before the first word marks a pointer list, and apply_value skips it.
            line[at++] = i == 0 ? '*' : ',';
            const size_t n = strlen(word);
            memcpy(line + at, word, n);
            at += n;
        }
    } else {
        char notes[LINE_NOTE_ROOM];
        size_t notes_n = 0;
        bool cut = false;
        for (uint32_t i = 0; i < field->size;) {
            const int kind = statename_word_kind(field, bytes, i);
            if (kind == 0) {
                line[at++] = HEX[bytes[i] >> 4];
                line[at++] = HEX[bytes[i] & 15];
                ++i;
                continue;
            }
            char note[24 + STATE_ADDRESS_TEXT];
            if (kind == 8)
                statename_address_text(reference_of(read_u64(bytes + i)), word);
            else
                statename_address_text(read_u32(bytes + i), word);
            const int n = snprintf(note, sizeof note, "@%u%s=%s", i, kind == 8 ? "*" : "", word);
            // After the first note that does not fit, no later one is kept, even a shorter one,
            // and the log is written once for the line. The digits for those places remain zeros.
            if (!cut && n > 0 && notes_n + size_t(n) <= STATE_NOTES_MAX) {
                memcpy(notes + notes_n, note, size_t(n));
                notes_n += size_t(n);
            } else if (!cut) {
                cut = true;
                log_line("state by name: %s.%s names more places than a line holds", region, field->name);
            }
            // Zeros of the same width keep the later digits at their own places. An 8-byte address
            // at place 8 gives sixteen zeros here and a note such as "@8*=M.name+4".
            for (int z = 0; z < kind; ++z) {
                line[at++] = '0';
                line[at++] = '0';
            }
            i += uint32_t(kind);
        }
        memcpy(line + at, notes, notes_n);
        at += notes_n;
    }
    line[at++] = '\n';
    line[at] = 0;
    // The length leaves out the terminator, so the next line begins over it. Until this step the
    // text's recorded length does not include the new line.
    text->length += at;
}

// Writes every region, Audio included. The caller owns the returned text and releases it with
// free; null means the first reserve failed. The length may be null when it is not wanted.
char* statename_text(size_t* length) {
    statename_build_tables();
    ReplayText text = {};
    if (!replay_text_reserve(&text, 2 * STATE_COPY_SIZE + 64 * 1024, TEXT_SLACK)) return nullptr;
    for (int k = 0; k < int(STATE_REGION_COUNT); ++k) {
        const StateRegion& r = g_regions[k];
        const uint8_t* bytes = live_bytes(r);
        const RecordFieldTable* table = statename_table_of(&r, bytes);
        for (uint32_t f = 0; f < table->count; ++f)
            statename_write_line(&text, r.name, &table->fields[f], bytes);
    }
    if (length) *length = text.length;
    return replay_text_take(&text);
}

// Applies one "region.field=value" line to the live game and returns 1, or 0 when the line has no
// such shape or names nothing here. The line may end in a newline, a carriage return and newline,
// or the terminator.
int statename_apply_line(const char* line, int* missing) {
    statename_build_tables();
    const char* end = line;
    while (*end && *end != '\n')
        ++end;
    if (end > line && end[-1] == '\r') --end;
    const char* dot = static_cast<const char*>(memchr(line, '.', size_t(end - line)));
    if (!dot) return 0;
    // Splitting at the first dot and then the first equals sign leaves later dots to the field's
    // name, as in "F.files[2].to=".
    const char* eq = static_cast<const char*>(memchr(dot + 1, '=', size_t(end - dot - 1)));
    if (!eq) return 0;
    const size_t region_n = size_t(dot - line), field_n = size_t(eq - dot - 1);
    const StateRegion* region = region_n < sizeof region->name ? region_named(line, region_n) : nullptr;
    if (!region) {
        note_miss(missing, line, region_n, dot + 1, field_n);
        return 0;
    }
    uint8_t* bytes = live_bytes(*region);
    const RecordFieldTable* table = statename_table_of(region, bytes);
    int f = field_n <= NAME_MAX ? field_index(table, dot + 1, field_n) : -1;
    // The live object may still have the layout it had before this text began to change it, so a
    // field not found there is sought in the other of the two layouts before it counts as missing.
    if (f < 0 && region->kind == STATE_OBJECT) {
        table = table == region->table ? &records_field_tables[RECORD_OBJECT_AWARDS] : region->table;
        f = field_index(table, dot + 1, field_n);
    }
    if (f < 0) {
        note_miss(missing, line, region_n, dot + 1, field_n);
        return 0;
    }
    apply_value(table->fields[f], bytes, eq + 1, end);
    // These two regions were edited in gathered buffers, so they are copied back after each line;
    // the other kinds were written in place.
    if (region->kind == STATE_MATCH_SETUP) put_back_match_setup(bytes);
    if (region->kind == STATE_AUDIO) put_back_audio(bytes);
    return 1;
}

// Returns how many lines were applied and sets missing to this call's own total, replacing what
// was there. Empty lines and lines of STATE_LINE_MAX characters or more are passed over without
// being counted as misses.
int statename_apply_text(const char* text, int* missing) {
    statename_build_tables();
    int misses = 0, applied = 0;
    gather_audio(g_audio);
    for (const char* line = text; *line;) {
        const char* end = strchr(line, '\n');
        const size_t n = end ? size_t(end - line) : strlen(line);
        if (n > 0 && n < STATE_LINE_MAX) applied += statename_apply_line(line, &misses);
        if (!end) break;
        line = end + 1;
    }
    if (missing) *missing = misses;
    return applied;
}

// The play mode is read before hashing because it decides which MatchSetup fields take part.
uint64_t statename_hash_live(void) {
    statename_build_tables();
    const int play_mode = game_state()->play_mode;
    return hash_regions([](int k) { return static_cast<const uint8_t*>(live_bytes(g_regions[k])); },
                        play_mode);
}

// The copy must have the layout statename_copy writes, with its regions back to back and no Audio.
// The same state then hashes the same here as in statename_hash_live, provided the rules and the
// block's place are unchanged.
uint64_t statename_hash_state(const uint8_t* copy) {
    statename_build_tables();
    uint32_t offsets[STATE_REGION_COUNT];
    uint32_t at = 0;
    int game = -1;
    for (int k = 0; k < int(STATE_REGION_COUNT); ++k) {
        offsets[k] = at;
        if (g_regions[k].kind == STATE_GAME_STATE) game = k;
        // Audio takes no room in the copy; the offset recorded for it is never read, since
        // hash_regions skips that region.
        if (g_regions[k].kind != STATE_AUDIO) at += g_regions[k].size;
    }
    // The play mode comes from the copy's own GameState, not the live one, which may be in another
    // mode.
    const int play_mode = copy[offsets[game] + PLAY_MODE_OFFSET];
    return hash_regions([&](int k) { return copy + offsets[k]; }, play_mode);
}

uint32_t statename_copy_size(void) {
    return STATE_COPY_SIZE;
}

// The buffer must hold statename_copy_size() bytes. Host pointers are copied as they stand, so the
// copy has meaning only while the block stays at the same address.
void statename_copy(uint8_t* buffer) {
    statename_build_tables();
    uint32_t at = 0;
    for (int k = 0; k < int(STATE_REGION_COUNT); ++k) {
        const StateRegion& r = g_regions[k];
        if (r.kind == STATE_AUDIO) continue;
        memcpy(buffer + at, live_bytes(r), r.size);
        at += r.size;
    }
}

// Gives up to n live addresses with their sizes and returns how many. MatchSetup's address is that
// of the gathered buffer, so its bytes are those of this moment and go stale as the game runs.
int statename_region_list(uint8_t** addresses, uint32_t* sizes, int n) {
    statename_build_tables();
    int given = 0;
    for (int k = 0; k < int(STATE_REGION_COUNT) && given < n; ++k) {
        const StateRegion& r = g_regions[k];
        if (r.kind == STATE_AUDIO) continue;
        addresses[given] = live_bytes(r);
        sizes[given] = r.size;
        ++given;
    }
    return given;
}

// The place of MatchSetup within the buffer statename_copy fills. It has to equal the sizes of the
// regions before it in REGION_ROWS.
uint32_t statename_match_setup_offset(void) {
    return STATE_MATCH_SETUP_OFFSET;
}

uint32_t statename_match_setup_size(void) {
    return STATE_MATCH_SETUP_SIZE;
}

void statename_copy_match_setup(uint8_t* buffer) {
    gather_match_setup(buffer);
}

// Does nothing unless the environment variable names a folder. Kind "end" at frame 120 is written
// there as end_120.txt, and a file of the same name is meant to be replaced as a whole.
void replay_dump_state(const char* kind, uint32_t frame) {
    const char* folder = getenv("VEXA_REPLAY_DUMP");
    if (!folder || !folder[0]) return;
    char path[FILE_PATH_MAX + 1];
    const int n = snprintf(path, sizeof path, "%s\\%s_%u.txt", folder, kind, frame);
    // snprintf returns the length it wanted, so a value of the buffer's size or more means the
    // path was cut short; it is then not used.
    if (n < 0 || size_t(n) >= sizeof path) {
        log_line("replays: the state's dump for frame %u could not be named (its folder's path is too long)",
                 frame);
        return;
    }
    size_t length = 0;
    char* text = statename_text(&length);
    if (!text) return;
    file_write_whole(path, text, length);
    free(text);
}
