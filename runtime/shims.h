#pragma once
// Console-layout shims: a few of the game's routines read or write a field that, for a shot or
// an object, lay past the end of the record on the console, so that the access landed in the
// next record of the pool (after the last shot: player 1's Fighter; after the last object:
// shot 0). GameMemory keeps the console's order of records but not their sizes, so these
// functions find the bytes the console's access reached. A Fighter (neither shot nor object)
// has the field itself. Cases never seen in play are reported through port_check_failed and
// given the table's result. Main thread (the game's fiber) only.

#include <stdint.h>

enum : uint8_t { CONTACT_DEFENDED = 0xFF };

// The shot index (0 to 31) of an address among the shot records, else -1.
int gmem_shot_index(const void* address);

// Stores a contact value: Fighter.contact, or for a shot the next shot's leader word.
void gmem_set_contact(void* record, uint8_t value);

// Fighter.knockout_stage and Fighter.no_stun, or the bytes a shot's access reached.
uint8_t gmem_knockout_stage(const void* record);
uint8_t gmem_no_stun(const void* record);
// Fighter.chained, or for shot i what the console's read of it reached: 1 when the eight-byte
// word at +64 of shot i + 1 is non-zero, and for the last shot when player 0's Fighter.next is.
uint8_t gmem_chained(const void* record);

// Fighter.box_test (16-bit words), or the place a shot's or an object's access reached.
uint16_t* gmem_contact_point(void* record);

// Fighter.floor_y, or the 16 bits a shot's or an object's access reached (low byte first).
uint16_t gmem_floor_height(const void* record);

// The side of a dust cloud's owner: 1 with *out set, or 0 for a case never seen.
int dust_cloud(const void* record, uint8_t* out);

// Bytes of shot 31 read by the game's end of a match without a winner.
uint8_t gmem_last_shot_no_winner_computer(void);
uint8_t gmem_last_shot_no_winner_flags(void);

// The ratio of row (0 and 1: the players; 5 to 10: rows of the throw table); 0 with *out 0 for
// rows 2 to 4 and (reported) any other row.
int object_ratio(int row, uint32_t* out);

// Logs "past a slot, a case never seen: %s (frame %llu)"; the caller goes on.
void port_check_failed(const char* text);
