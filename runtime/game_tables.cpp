// The static tables' accessors and the image's lookups.
#include "runtime/game_tables.h"
#include "runtime/gmem_ref.h"
#include <string.h>

enum GameTableId : uint32_t {
#define GAME_TABLE(name) GAME_TABLE_ID_##name,
#include "runtime/gmem_places.def"
    GAME_TABLE_IDS
};
static_assert(uint32_t(GAME_TABLE_IDS) == uint32_t(GAME_TABLES_ACCESSED),
              "gmem_places.def and the data module disagree");

#define GAME_TABLE(name)                                                                                     \
    uint8_t* game_table_##name(void) {                                                                       \
        return game_data_image.bytes + game_table_places[GAME_TABLE_ID_##name];                              \
    }
#include "runtime/gmem_places.def"

const uint8_t* gmem_const_image(void) {
    return game_data_image.bytes;
}

// The name-table row of the table that begins at address, or null.
static const GameTableName* table_at(const uint8_t* address) {
    uint32_t low = 0, high = GAME_TABLE_COUNT;
    while (low < high) {
        uint32_t middle = (low + high) / 2;
        if (game_table_names[middle].address < address)
            low = middle + 1;
        else
            high = middle;
    }
    return low < GAME_TABLE_COUNT && game_table_names[low].address == address ? &game_table_names[low]
                                                                              : nullptr;
}

int game_data_test_fill_table(const uint8_t* table, const void* bytes, size_t length) {
    const GameTableName* row = table_at(table);
    if (!row || length > row->size) return 0;
    memcpy(game_data_image.bytes + (row->address - game_data_image.bytes), bytes, length);
    return 1;
}
