// Bounded rows of the scripted scenes' tables.
#include "game/flow/story_rows.h"
#include "runtime/game_tables.h"
#include "runtime/gmem_ref.h"
#include <string.h>

// The count is the room left in the table divided by the width, rounded down, so a part row at the
// end is left out: 30 bytes at width 8 give 3 rows.
SceneRows scene_rows(const uint8_t* at, uint32_t width) {
    if (!at || width == 0) return SceneRows{nullptr, 0, width};
    return SceneRows{at, uint32_t(game_table_room(at) / width), width};
}

SceneRows scene_rows_by_ref(const uint8_t* table, uint32_t i, uint32_t width) {
    // Entry i needs 4 * (i + 1) bytes; the 64-bit sum keeps a huge i from wrapping round to a
    // small size that would pass.
    if (!table || game_table_size(table) < 4 * (uint64_t(i) + 1)) return SceneRows{nullptr, 0, width};
    GameRef ref;
    memcpy(&ref, table + 4 * uint64_t(i), 4);
    if ((ref & 0xFF000000u) != GREF_CONST || (ref & 0x00FFFFFFu) >= GREF_CONST_IMAGE_SIZE)
        return SceneRows{nullptr, 0, width};
    return scene_rows(gmem_const_image() + (ref & 0x00FFFFFFu), width);
}

SceneRows scene_rows_by_address(const uint8_t* table, uint32_t i, uint32_t width) {
    if (!table || game_table_size(table) < 8 * (uint64_t(i) + 1)) return SceneRows{nullptr, 0, width};
    const uint8_t* at;
    // Copied bytewise, so the entry may lie at any alignment.
    memcpy(&at, table + 8 * uint64_t(i), sizeof at);
    return scene_rows(at, width);
}

const uint8_t* scene_row(const SceneRows& rows, int32_t i) {
    if (!rows.first || i < 0 || uint32_t(i) >= rows.count) return nullptr;
    return rows.first + uint64_t(i) * rows.width;
}
