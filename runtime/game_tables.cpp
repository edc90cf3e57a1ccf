// The static tables' accessors and the image's lookups.
#include "runtime/game_tables.h"
#include "runtime/gmem.h"
#include "runtime/gmem_ref.h"
#include "base/log.h"
#include <string.h>

// The ids come from the GAME_TABLE lines of gmem_places.def, and the same lines are expanded again
// below into the accessors, so each accessor indexes game_table_places by its line's position.
// GAME_TABLE_IDS, coming last, is their count.
enum GameTableId : uint32_t {
#define GAME_TABLE(name) GAME_TABLE_ID_##name,
#include "runtime/gmem_places.def"
    GAME_TABLE_IDS
};
// Only the counts are compared: game_table_places must also keep the order of the GAME_TABLE
// lines.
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
    // Binary search for the first row whose address is not below the one sought; it relies on
    // game_table_names being sorted by rising address.
    uint32_t low = 0, high = GAME_TABLE_COUNT;
    while (low < high) {
        uint32_t middle = (low + high) / 2;
        if (game_table_names[middle].address < address)
            low = middle + 1;
        else
            high = middle;
    }
    // low equals GAME_TABLE_COUNT when every table begins below address, so the bound is tested
    // before the row is read.
    return low < GAME_TABLE_COUNT && game_table_names[low].address == address ? &game_table_names[low]
                                                                              : nullptr;
}

uint64_t game_table_room(const void* at) {
    const uint8_t* p = static_cast<const uint8_t*>(at);
    uint32_t low = 0, high = GAME_TABLE_COUNT;
    while (low < high) { // the last table that begins at or before p
        uint32_t middle = (low + high) / 2;
        // With <= the search ends one row past the table wanted, hence low - 1 below.
        if (game_table_names[middle].address <= p)
            low = middle + 1;
        else
            high = middle;
    }
    // p lies before the first table; low - 1 would wrap.
    if (low == 0) return 0;
    const GameTableName& row = game_table_names[low - 1];
    const uint64_t into = uint64_t(p - row.address);
    // In a 16-byte table, 6 bytes in leaves 10; 20 bytes in is the gap after it and gives 0.
    return into < row.size ? row.size - into : 0;
}

uint64_t game_table_size(const uint8_t* table) {
    const GameTableName* row = table_at(table);
    return row ? row->size : 0;
}

void game_data_place_pointers(void) {
    static int logged;
    for (uint32_t i = 0; i < game_data_pointer_count; ++i) {
        const GameDataPointer& row = game_data_pointers[i];
        // A pointer takes 8 bytes at row.at, while row.to may equal the image's size, naming its
        // end.
        if (row.at > GREF_CONST_IMAGE_SIZE - 8 || row.to > GREF_CONST_IMAGE_SIZE) {
            if (!logged++)
                log_line("memory: a pointer row of the game's data lies outside its image; skipped");
            continue;
        }
        const uint8_t* to = game_data_image.bytes + row.to;
        // memcpy lets row.at have any alignment.
        memcpy(game_data_image.bytes + row.at, &to, sizeof to);
    }
}

int game_data_test_fill_table(const uint8_t* table, const void* bytes, size_t length) {
    const GameTableName* row = table_at(table);
    if (!row || length > row->size) return 0;
    memcpy(game_data_image.bytes + (row->address - game_data_image.bytes), bytes, length);
    return 1;
}

int game_data_test_fill_initial(uint32_t offset, const void* bytes, size_t length) {
    for (const GmemInitRow& row : gmem_init_rows) {
        // The sum is widened to 64 bits so that it cannot wrap. For a row at 0x100 of 0x20 bytes,
        // offset 0x110 accepts up to 0x10 bytes.
        if (offset < row.offset || offset + uint64_t(length) > row.offset + row.length) continue;
        // The rows' bytes are the data module's writable arrays; the table only lends them as const.
        memcpy(const_cast<uint8_t*>(row.bytes) + (offset - row.offset), bytes, length);
        return 1;
    }
    return 0;
}
