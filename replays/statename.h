#pragma once
// State by name: the game's state (the records of the game memory that decide a match) as
// text lines that name every field, and back; and the 64-bit state hash over the same tables,
// which never depends on where the host placed the game memory (host pointers count by the
// address texts they name, never by their values).
//
// A line is "<region>.<field>=<value>\n". Regions come in the fixed order of the region list
// (P1, P2, S0-S31, O0-O299, G, B, C, R, T, K0-K5, Q0-Q3, L, F, M, W, A), fields in their
// table's order (runtime/records.h's records_field_tables, the one copy of the tables; an
// object whose routine word is 4 uses the awards layout). Values:
//   - an array of pointers: "*" and the comma-separated texts of its 8-byte words ("0", "#"
//     and hexadecimal for small numbers, else an address form);
//   - any other field: its bytes as two hexadecimal digits each; a host pointer or a game
//     reference found at an aligned place is written as zero digits, and a note
//     "@<place>*=<address>" (pointer) or "@<place>=<address>" (reference) follows the digits.
// Address forms: "M.<area>+<offset>" (a named area of the game memory), "T.<table>+<offset>"
// (a static table of the constant image), "F.<spot>+<offset>" (a load spot), else hexadecimal.
//
// The W region (MatchSetup: the stage number, both sides' routes, the training record) and
// the A region (Audio: the sound check value and the game's music requests) live outside the
// game memory's records and are gathered on each use; applying a line writes them back.
//
// Main thread only (the game's fiber and the frame loop). The tables are built on the first
// call of any function here and live until the program ends.
#include <stddef.h>
#include <stdint.h>

#include "runtime/records.h"

struct ReplayText;

constexpr uint64_t STATE_HASH_SEED = 0x14650fb0739d0383ull;
constexpr uint64_t STATE_HASH_PRIME = 0x100000001b3ull;

enum : uint32_t {
    STATE_REGION_COUNT = 354,
    STATE_COPY_SIZE = 141571,          // every region but Audio, one after another
    STATE_MATCH_SETUP_OFFSET = 141462, // where MatchSetup lies in a copy
    STATE_MATCH_SETUP_SIZE = 109,
    STATE_AUDIO_SIZE = 56,
    STATE_LINE_MAX = 8192,       // a line of this many characters or more is never applied
    STATE_NOTES_MAX = 2047,      // characters of one line's notes
    STATE_ADDRESS_TEXT = 80,     // an address text and its terminator
    STATE_MISSES_LOGGED = 20,    // missing fields logged while the caller's count is below this
    STATE_SIDE_POOL_FIRST = 220, // objects of the side pool: 220 to 299
};

// The kinds of region, in the order of the region list.
enum StateRegionKind : int32_t {
    STATE_FIGHTER,
    STATE_SHOT,
    STATE_OBJECT,
    STATE_GAME_STATE,
    STATE_BATTLE,
    STATE_STAGE_SCREEN,
    STATE_RANDOM_STATE,
    STATE_SETTINGS,
    STATE_PAD,
    STATE_PAD_PORT,
    STATE_LAYER_OBJECTS,
    STATE_FILE_QUEUE,
    STATE_SOUND_STATE,
    STATE_MATCH_SETUP,
    STATE_AUDIO,
};

// One row of the region list.
struct StateRegion {
    char name[8];
    const RecordFieldTable*
        table; // an object's plain layout; the awards layout is chosen by its routine word
    uint32_t size;
    int32_t kind;  // StateRegionKind
    int32_t index; // of the record among its kind's
};

// Builds the tables and the region list on the first call; later calls return at once.
void statename_build_tables(void);

// The region list (STATE_REGION_COUNT rows).
const StateRegion* statename_regions(void);

// The field table an object region uses for its bytes: the awards layout when its routine word
// (the 32-bit word at offset 24) is 4, else its plain layout. Other regions: their table.
const RecordFieldTable* statename_table_of(const StateRegion* region, const uint8_t* bytes);

// All lines of all regions of the live state; the caller frees the text. *length (when given)
// is its length. Null only when no memory could be had.
char* statename_text(size_t* length);

// Applies one line (its end may be "\n", "\r\n" or the string's end). A line that names no
// region or no field counts one in *missing and is logged while *missing is below
// STATE_MISSES_LOGGED. 1 applied, 0 not.
int statename_apply_line(const char* line, int* missing);

// Applies every line of text shorter than STATE_LINE_MAX characters; returns how many were
// applied, the misses counted in *missing (when given).
int statename_apply_text(const char* text, int* missing);

// The hash of the live state, and of a state copy (STATE_COPY_SIZE bytes made by
// statename_copy in this process). Both read the run flags word (port_rules) for the side pool's
// exclusions, and the play mode of the state they hash.
uint64_t statename_hash_live(void);
uint64_t statename_hash_state(const uint8_t* copy);

uint32_t statename_copy_size(void);
// Copies every region but Audio, in list order, into buffer (statename_copy_size bytes).
void statename_copy(uint8_t* buffer);
// The live address and size of every region but Audio, in list order, at most n of them;
// returns how many were given. MatchSetup's address is a buffer of this module gathered at the
// call (valid until the next call here).
int statename_region_list(uint8_t** addresses, uint32_t* sizes, int n);
uint32_t statename_match_setup_offset(void);
uint32_t statename_match_setup_size(void);
// Gathers MatchSetup alone (statename_match_setup_size bytes).
void statename_copy_match_setup(uint8_t* buffer);

// The address form of a 32-bit value (a game reference), at most STATE_ADDRESS_TEXT - 1
// characters, and back. An address text whose name names nothing here gives 0 and the log line
// "state by name: %s names nothing in this build"; a text of no address form is read as
// hexadecimal.
void statename_address_text(uint32_t value, char text[STATE_ADDRESS_TEXT]);
uint32_t statename_address_parse(const char* text);

// With the environment variable VEXA_REPLAY_DUMP naming a folder, writes the live state by name
// to "<folder>\<kind>_<frame>.txt"; nothing otherwise.
void replay_dump_state(const char* kind, uint32_t frame);

// ---- The rules the field tables are made by (the tables of records.tsv are their result).

// One field of a record's field list or of a table being made.
struct StateField {
    char name[64];
    uint32_t offset;
    uint32_t size;
    int8_t kind; // RECORD_FIELD_BYTES, RECORD_FIELD_MIXED or RECORD_FIELD_POINTERS
};

// The table order: by offset, then the larger size first. <0, 0 or >0 as for qsort.
int statename_field_order(const StateField* a, const StateField* b);

// Makes a record's field table from its field list: fields inside the record (cut at its end),
// in table order, a field overlapping one before it dropped, every run of bytes no field holds
// named "gap_after_<the field ending there>" ("gap_first" at the start), and the three
// removed fields (GameState.replay, GameState.countdown_entries, Fighter.ranking_place_b) left
// out, their bytes in no field and no gap. Returns the count written into out (at most
// capacity), -1 when it does not fit.
int statename_make_table(const char* record, uint32_t record_size, const StateField* listed, int count,
                         StateField* out, int capacity);

// Replaces Battle's gap_after_back_held_time with its four 24-byte elements and FileQueue's
// files with its 32 elements, and sorts the table again. Returns the new count, -1 when it
// does not fit capacity.
int statename_expand_arrays(const char* record, StateField* table, int count, int capacity);

// What the aligned place i of a mixed field holds: 8 a host pointer into the game memory block
// or the constant image, 4 a game reference of the committed block, 0 a plain byte. Fields of
// plain bytes give 0 everywhere. bytes are the field's own.
int statename_word_kind(const RecordField* field, const uint8_t* bytes, uint32_t i);

// Appends the line of one field of a region (region_bytes: the region's first byte).
void statename_write_line(ReplayText* text, const char* region, const RecordField* field,
                          const uint8_t* region_bytes);
