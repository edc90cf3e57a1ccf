#pragma once
// Rows of the scripted scenes' static tables, read only inside the table that holds them: a
// list reached through a reference or a host address of a table ends at that table's end.
#include <stdint.h>

struct SceneRows {
    const uint8_t* first; // null: no rows
    uint32_t count;       // rows that lie wholly inside the table
    uint32_t width;       // bytes a row
};

// The rows from `at` (an address inside a static table) to its table's end.
SceneRows scene_rows(const uint8_t* at, uint32_t width);
// The list that entry i of a table of 32-bit constant-image references names (none for an
// entry past the table or a reference outside the constant image).
SceneRows scene_rows_by_ref(const uint8_t* table, uint32_t i, uint32_t width);
// The list that entry i of a table of 8-byte host addresses names (none for an entry past the
// table or an address outside the static tables).
SceneRows scene_rows_by_address(const uint8_t* table, uint32_t i, uint32_t width);
// Row i, or null past the rows (or for a negative i).
const uint8_t* scene_row(const SceneRows& rows, int32_t i);
