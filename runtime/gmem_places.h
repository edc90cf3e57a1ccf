#pragma once
// The accessors of GameMemory's places: the memory map in executable form, generated from
// runtime/gmem_places.def (the one table of places; read it for each accessor's place). Every
// accessor returns a host byte address (or a GameRef where its name ends in _ref); the game's
// code finds its globals through nothing else. They are a base and a constant, cheap enough
// for every use. Main thread only; gmem_reserve must have run.
//
// Records by index keep the console's arithmetic: an index past the last record gives the
// place where the console's access landed; the caller checks indexes it reads from outside.

#include <stdint.h>
#include "runtime/gmem_ref.h"

#define PLACE_FIXED(name, offset) uint8_t* gmem_##name(void);
#define PLACE_UNNAMED(name, offset) uint8_t* gmem_##name(void);
#define PLACE_INDEXED(name, base, stride) uint8_t* gmem_##name(int i);
#define PLACE_INDEXED_UNNAMED(name, base, stride) uint8_t* gmem_##name(int i);
#define PLACE_SIDE(name, base, step) uint8_t* gmem_##name(int side);
#define PLACE_GRID_UNNAMED(name, base, row) uint8_t* gmem_##name(int i, int j);
#define PLACE_BY_FLAG(name, set, clear) uint8_t* gmem_##name(int flag);
#define PLACE_BY_FLAG_UNNAMED(name, set, clear) uint8_t* gmem_##name(int flag);
#define PLACE_STORED_POINTER(name, offset) uint8_t* gmem_##name(void);
#define PLACE_SPOT_AT(name, distance) uint8_t* gmem_##name(void);
#define PLACE_SPOT_BY_INDEX(name, base, stride) uint8_t* gmem_##name(int i);
#define PLACE_BLOCK_REF(name, distance) GameRef gmem_##name(void);
#define PLACE_SPOT_REF(name, distance) GameRef gmem_##name(void);
#define PLACE_DEREF_WORD(name, offset) uint8_t* gmem_##name(void);
#define PLACE_FILE_REFS(name, offset) uint8_t* gmem_##name(void);
#include "runtime/gmem_places.def"

enum : uint32_t {
    GMEM_GAME_STATE_WORD = 0xE031C, // the GameRef of the GameState record
    GMEM_GAME_STATE_HOME = 0xE0320, // where the GameState record normally lies
    GMEM_LOAD_SLOTS = 7,
};

// Stores the block-form GameRef of the GameState record's home into its reference word (the
// start-up frame does this before gmem_game_state is used).
void gmem_set_game_state_ref(void);

// The place of load slot i (0 to 6): slots 0 to 5 hold the start-up files, slot 6 the glyphs.
// Null (logged) for another i.
uint8_t* gmem_load_slot(int i);
