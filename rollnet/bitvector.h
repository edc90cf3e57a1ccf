#pragma once
// Single bits and 8-bit numbers in a byte buffer, as the compressed input messages carry
// them: bit k of the vector is bit k % 8 of byte k / 8 (least significant first). Every call
// advances *offset by the bits it read or wrote. The caller keeps offsets inside the buffer.

#include <stdint.h>

enum { BITVECTOR_NIBBLE_SIZE = 8 };

void bitvector_set_bit(uint8_t* vector, int* offset);
void bitvector_clear_bit(uint8_t* vector, int* offset);
int bitvector_read_bit(const uint8_t* vector, int* offset);

// nibble must be below 1 << BITVECTOR_NIBBLE_SIZE; written bit 0 first.
void bitvector_write_nibblet(uint8_t* vector, int nibble, int* offset);
int bitvector_read_nibblet(const uint8_t* vector, int* offset);
