/*
 * Moves bits and 8-bit values through one running offset: the nibblet calls loop over the
 * single-bit calls, so reading in the order of writing finds the same values.
 */
#include "rollnet/bitvector.h"

#include "rollnet/network/log.h"

void bitvector_set_bit(uint8_t* vector, int* offset) {
    // Offset 11 touches byte 1 with mask 1 << 3; the neighbouring bits stay.
    vector[*offset / 8] |= static_cast<uint8_t>(1u << (*offset % 8));
    *offset += 1;
}

void bitvector_clear_bit(uint8_t* vector, int* offset) {
    vector[*offset / 8] &= static_cast<uint8_t>(~(1u << (*offset % 8)));
    *offset += 1;
}

int bitvector_read_bit(const uint8_t* vector, int* offset) {
    int on = (vector[*offset / 8] >> (*offset % 8)) & 1;
    *offset += 1;
    return on;
}

void bitvector_write_nibblet(uint8_t* vector, int nibble, int* offset) {
    ROLLNET_CHECK_IN("", "rollnet\\bitvector", nibble < (1 << BITVECTOR_NIBBLE_SIZE));
    // Zero bits are cleared explicitly, so old buffer content does not leak into the value.
    for (int i = 0; i < BITVECTOR_NIBBLE_SIZE; i++) {
        if (nibble & (1 << i))
            bitvector_set_bit(vector, offset);
        else
            bitvector_clear_bit(vector, offset);
    }
}

int bitvector_read_nibblet(const uint8_t* vector, int* offset) {
    int nibble = 0;
    for (int i = 0; i < BITVECTOR_NIBBLE_SIZE; i++)
        nibble |= bitvector_read_bit(vector, offset) << i;
    return nibble;
}
