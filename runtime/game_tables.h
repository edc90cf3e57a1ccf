#pragma once
// The accessors of the game's static tables: game_table_<name>() returns the host address of
// that table in the constant data image (runtime/game_data.h), one for each table that the
// game's code reaches by accessor (the GAME_TABLE lines of runtime/gmem_places.def). The
// addresses are fixed for the life of the process. Any thread may call them.

#include <stddef.h>
#include <stdint.h>
#include "runtime/game_data.h"

#define GAME_TABLE(name) uint8_t* game_table_##name(void);
#include "runtime/gmem_places.def"

// The size of the static table that begins at table (an address an accessor returned), 0 when no
// table begins there. Rows read by an index from the game's data are bounded by it.
uint64_t game_table_size(const uint8_t* table);

// The bytes from at to the end of the static table that holds it, 0 when no table does. Data
// the game reaches through host addresses (key lists, tracks) is read only inside its table.
uint64_t game_table_room(const void* at);

// Writes the image's host pointers (game_data_pointers, runtime/game_data.h) into the image; a
// row that would not lie inside the image is skipped and logged. The program calls it before the
// game runs (gmem_reserve does); a later call writes the same values again. Main thread.
void game_data_place_pointers(void);

// For tests: writes length bytes at the start of the table that begins at table (an address an
// accessor returned). Returns 0, writing nothing, when no table begins there or the bytes
// would run past its end.
int game_data_test_fill_table(const uint8_t* table, const void* bytes, size_t length);

// For tests: writes length bytes into the initial image's copy rows at block offset offset.
// Returns 0, writing nothing, unless the bytes lie wholly inside one row.
int game_data_test_fill_initial(uint32_t offset, const void* bytes, size_t length);
