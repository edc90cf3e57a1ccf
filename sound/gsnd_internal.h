#pragma once
// Shared by the game sound interface's files: reads of the game's static tables that stay
// inside the table they start in, and checks of what the game memory holds. The tables'
// lengths come from the constant image's table of names, so a number or a pointer from the
// game's data or memory never reads past its table. Main thread only.
#include <stdint.h>

struct Fighter;

// The bytes from address to the end of the static table that holds it; 0 when it lies in
// no table of the constant image.
uint64_t gsnd_table_bytes_from(const uint8_t* address);

// Element i of a static table of 8-byte host pointers to other static tables: null when i
// lies past the table or the pointer names no static table.
const uint8_t* gsnd_table_pointer(const uint8_t* table, uint64_t i);

// Element i of a static table of bytes, signed bytes or signed 16-bit words; 0 past the
// table's end.
int gsnd_table_u8(const uint8_t* table, uint64_t i);
int gsnd_table_s8(const uint8_t* table, uint64_t i);
int gsnd_table_s16(const uint8_t* table, uint64_t i);

// 1 when [address, address + bytes) lies inside the committed game memory.
int gsnd_in_game_memory(const void* address, uint64_t bytes);

// The float truncated toward zero to 32 bits, as the processor converts it: NaN and values
// outside the 32-bit range give INT32_MIN.
int32_t gsnd_truncate(float value);

// The 32-bit floats of the game's sound records, which lie at offsets the records' structs
// type as plain words.
float gsnd_float_at(const void* place);
void gsnd_set_float_at(void* place, float value);

// The pan index of a fighter: from its whole x (Fighter.x).
int gsnd_fighter_pan(const Fighter* fighter);
