// The accessors of GameMemory's places, generated from the table in gmem_places.def.
#include "runtime/gmem.h"
#include "runtime/gmem_places.h"
#include "runtime/gmem_ref.h"
#include "base/log.h"
#include <string.h>

// Turns the game's named places into host addresses by expanding one accessor function for each
// row of gmem_places.def, with the PLACE_ macros deciding how a row's numbers are used. Some kinds
// add an offset to the block's base, some follow a pointer or GameRef kept in the block, and
// others go through load_spot because their numbers are load distances. The small helpers above
// the macros do the unaligned reads and the distance arithmetic. Nothing here tests gmem_base()
// for null, so the block must be reserved first.
static uint8_t* at(intptr_t offset) {
    return gmem_base() + offset;
}

// Reads a full host pointer of 8 bytes, so the field is wider than the 4-byte words that word_at
// reads. memcpy lets the offset have any alignment.
static uint8_t* stored_pointer(uint32_t offset) {
    uint8_t* pointer;
    memcpy(&pointer, gmem_base() + offset, sizeof pointer);
    return pointer;
}

// The place must not be null; file_refs tests its pointer before coming here.
static uint32_t word_at(const uint8_t* place) {
    uint32_t word;
    memcpy(&word, place, 4);
    return word;
}

// Adds in unsigned arithmetic, where wrapping is defined, so negative distances work: base
// -0x80000, stride 0x1000 and i = 2 give -0x7E000.
static int32_t spot_distance(int32_t base, int32_t stride, int i) {
    return int32_t(uint32_t(base) + uint32_t(stride) * uint32_t(i));
}

// A loaded file's table of references: no file loaded (a null pointer) gives none.
static uint8_t* file_refs(uint32_t offset) {
    const uint8_t* table = stored_pointer(offset);
    // The file's first word is a GameRef to the table, so the result is also null when that word
    // is 0 or a bad reference.
    return table ? deref(word_at(table)) : nullptr;
}

#define PLACE_FIXED(name, offset)                                                                             \
    uint8_t* gmem_##name(void) {                                                                             \
        return at(offset);                                                                                   \
    }
#define PLACE_UNNAMED PLACE_FIXED
// Widened before multiplying, so the product does not overflow 32 bits; i = -1 gives the place one
// stride below the base.
#define PLACE_INDEXED(name, base, stride)                                                                     \
    uint8_t* gmem_##name(int i) {                                                                            \
        return at(intptr_t(base) + intptr_t(stride) * i);                                                    \
    }
#define PLACE_INDEXED_UNNAMED PLACE_INDEXED
// Any nonzero side selects the second place, so side 2 gives the same address as side 1 and not a
// third record.
#define PLACE_SIDE(name, base, step)                                                                          \
    uint8_t* gmem_##name(int side) {                                                                         \
        return at(side ? (base) + (step) : (base));                                                          \
    }
// A grid of 4-byte words where row is the number of words in a row: with row = 10, i = 2 and j = 3
// give base + 92. j is not checked against row, so j = 10 in row 0 is the first word of row 1.
#define PLACE_GRID_UNNAMED(name, base, row)                                                                   \
    uint8_t* gmem_##name(int i, int j) {                                                                     \
        return at(intptr_t(base) + 4 * (intptr_t(row) * i + j));                                             \
    }
#define PLACE_BY_FLAG(name, set, clear)                                                                       \
    uint8_t* gmem_##name(int flag) {                                                                         \
        return at(flag ? (set) : (clear));                                                                   \
    }
#define PLACE_BY_FLAG_UNNAMED PLACE_BY_FLAG
// Gives the address held at the offset, not the address of the field. It is read again on each
// call, so a newly stored pointer takes effect at once.
#define PLACE_STORED_POINTER(name, offset)                                                                    \
    uint8_t* gmem_##name(void) {                                                                             \
        return stored_pointer(offset);                                                                       \
    }
// The number is a load distance, not a block offset; load_spot searches the table and gives null,
// with a log line, when no spot covers it.
#define PLACE_SPOT_AT(name, distance)                                                                         \
    uint8_t* gmem_##name(void) {                                                                             \
        return load_spot(distance);                                                                          \
    }
// The index must step the distance, not the host address, because places are spaced differently.
// From distance 0x718000, a stride of 0x1C000 reaches the spot at 0x734000, but their places lie
// 0x1D000 apart.
#define PLACE_SPOT_BY_INDEX(name, base, stride)                                                               \
    uint8_t* gmem_##name(int i) {                                                                            \
        return load_spot(spot_distance(base, stride, i));                                                    \
    }
// Gives the block form even though the byte lies in a spot: distance 0 has the place 0x267008 and
// becomes 0x7E267008.
#define PLACE_BLOCK_REF(name, distance)                                                                       \
    GameRef gmem_##name(void) {                                                                              \
        return gmem_ref_of_plain(load_spot(distance));                                                       \
    }
// Gives the spot form for the same kind of distance: distance 0 is the start of spot 10 and
// becomes 0x61400000. deref takes both forms to the same byte, but the two values do not compare
// equal.
#define PLACE_SPOT_REF(name, distance)                                                                        \
    GameRef gmem_##name(void) {                                                                              \
        return ref_of(load_spot(distance));                                                                  \
    }
// The word in the block is itself a GameRef; 0 gives null silently, a bad one null with a log
// line.
#define PLACE_DEREF_WORD(name, offset)                                                                        \
    uint8_t* gmem_##name(void) {                                                                             \
        return deref(word_at(at(offset)));                                                                   \
    }
// One step longer than PLACE_DEREF_WORD: the offset holds a host pointer to a file, and the
// reference is read from that file.
#define PLACE_FILE_REFS(name, offset)                                                                         \
    uint8_t* gmem_##name(void) {                                                                             \
        return file_refs(offset);                                                                            \
    }
#include "runtime/gmem_places.def"

void gmem_set_game_state_ref(void) {
    // The plain form is 0x7E000000 | 0xE0320 = 0x7E0E0320. The word at 0xE031C ends exactly where
    // the record begins, so no more than 4 bytes may be stored.
    uint32_t ref = gmem_ref_of_plain(at(GMEM_GAME_STATE_HOME));
    memcpy(at(GMEM_GAME_STATE_WORD), &ref, 4);
}

// The places of the start-up files (the title, challenger and bars spots) and of the glyphs.
static const int32_t load_slot_distances[GMEM_LOAD_SLOTS] = {-0x55E60, -0x21EE0, -0x210A0, -0x190A0,
                                                             -0xE820,  -0xC820,  0x820000};

uint8_t* gmem_load_slot(int i) {
    // Checked before the array is indexed; the cast keeps the comparison signed.
    if (i < 0 || i >= int(GMEM_LOAD_SLOTS)) {
        log_line("load_slot: no load slot %d", i);
        return nullptr;
    }
    // Each distance in the array is the start of a row in gmem_load_spots, so slots 0 to 6 are
    // always found. Slot 2, at -0x210A0, gives block offset 0x245008. A start changed in one table
    // must be changed in the other.
    return load_spot(load_slot_distances[i]);
}
