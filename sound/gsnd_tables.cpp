// Bounded reads of the game's static tables and checks of the game memory, for the game's
// sound interface.
#include "sound/gsnd_internal.h"
#include "runtime/game_data.h"
#include "runtime/gmem.h"
#include <string.h>

// Keeps table reads inside the static table they start in, and checks and converts raw game
// values. The readers compare their index with the bytes left after the given address, and answer
// 0 or null when it does not fit. The binary search behind this needs game_table_names sorted by
// rising address.
uint64_t gsnd_table_bytes_from(const uint8_t* address) {
    uintptr_t at = uintptr_t(address);
    // The last table that begins at or before the address.
    uint32_t low = 0, high = GAME_TABLE_COUNT;
    while (low < high) {
        uint32_t middle = (low + high) / 2;
        if (uintptr_t(game_table_names[middle].address) <= at)
            low = middle + 1;
        else
            high = middle;
    }
    if (low == 0) return 0;
    const GameTableName& table = game_table_names[low - 1];
    uint64_t into = at - uintptr_t(table.address);
    return into < table.size ? table.size - into : 0;
}

const uint8_t* gsnd_table_pointer(const uint8_t* table, uint64_t i) {
    // Dividing the bytes left, instead of multiplying i, keeps a huge index from wrapping. With 20
    // bytes left, only entries 0 and 1 pass.
    if (i >= gsnd_table_bytes_from(table) / 8) return nullptr;
    const uint8_t* pointer;
    memcpy(&pointer, table + 8 * i, 8);
    return pointer && gsnd_table_bytes_from(pointer) ? pointer : nullptr;
}

int gsnd_table_u8(const uint8_t* table, uint64_t i) {
    return i < gsnd_table_bytes_from(table) ? table[i] : 0;
}

int gsnd_table_s8(const uint8_t* table, uint64_t i) {
    return i < gsnd_table_bytes_from(table) ? int8_t(table[i]) : 0;
}

int gsnd_table_s16(const uint8_t* table, uint64_t i) {
    if (i >= gsnd_table_bytes_from(table) / 2) return 0;
    int16_t value;
    memcpy(&value, table + 2 * i, 2);
    return value;
}

int gsnd_in_game_memory(const void* address, uint64_t bytes) {
    uintptr_t at = uintptr_t(address), base = uintptr_t(gmem_base());
    // bytes is tested against the committed size first, so that the last subtraction cannot wrap.
    return base && at >= base && bytes <= GMEM_COMMITTED && at - base <= GMEM_COMMITTED - bytes;
}

int32_t gsnd_truncate(float value) {
    // The negated test also catches NaN. The lower bound is the next float below -2147483648,
    // which itself still converts.
    if (!(value > -2147483904.0f && value < 2147483648.0f)) return INT32_MIN;
    return int32_t(value);
}

float gsnd_float_at(const void* place) {
    float value;
    memcpy(&value, place, 4);
    return value;
}

void gsnd_set_float_at(void* place, float value) {
    memcpy(place, &value, 4);
}
