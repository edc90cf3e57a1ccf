// Image fixtures: the game's static tables by name, the file table, the initial image.
#include "game/testkit/kit.h"
#include "runtime/game_data.h"
#include "runtime/game_tables.h"
#include "runtime/gmem.h"
#include <string.h>

namespace {

// The program's own image, kept at the first fixture so that kit_image_reset can put it back.
struct Pristine {
    int kept;
    std::vector<uint8_t> image;
    // One copy per gmem_init_rows entry in the same order, so that index i pairs them again on a
    // reset.
    std::vector<std::vector<uint8_t>> rows;
};
Pristine g_pristine;

// Only the first call copies. It has to come before a fixture's first write, or the copy would
// hold that fixture's bytes.
void keep_pristine(void) {
    if (g_pristine.kept) return;
    g_pristine.kept = 1;
    game_data_place_pointers(); // the program's image holds them before any fixture
    g_pristine.image.assign(game_data_image.bytes, game_data_image.bytes + sizeof game_data_image.bytes);
    for (const GmemInitRow& row : gmem_init_rows)
        g_pristine.rows.emplace_back(row.bytes, row.bytes + row.length);
}

// A null name finds nothing, and tables without a name are passed over.
const GameTableName* table_named(const char* name) {
    for (const GameTableName& row : game_table_names)
        if (name && row.name[0] && strcmp(row.name, name) == 0) return &row;
    return nullptr;
}

} // namespace

// Refuses a size other than the table's own, so a fixture replaces a whole table and never part of
// one.
int kit_fill_table(const char* name, const void* bytes, size_t n) {
    const GameTableName* row = table_named(name);
    if (!row || n != row->size) return 0;
    keep_pristine();
    return game_data_test_fill_table(row->address, bytes, n);
}

std::vector<uint8_t> kit_table_bytes(const char* name) {
    const GameTableName* row = table_named(name);
    if (!row) return {};
    return std::vector<uint8_t>(row->address, row->address + row->size);
}

// The table becomes 8-byte pointers, one a list, then the lists, each starting on a multiple of 4
// from the table's start: lists of 5 and 3 bytes lie at 16 and 24. Bytes not written over keep
// their values; lists that do not fit return 0 with the table untouched.
int kit_put_row_lists(const char* name, const std::vector<std::vector<uint8_t>>& lists) {
    const GameTableName* row = table_named(name);
    if (!row) return 0;
    std::vector<uint8_t> bytes(row->address, row->address + row->size);
    size_t at = 8 * lists.size();
    for (size_t i = 0; i < lists.size(); ++i) {
        if (at + lists[i].size() > bytes.size()) return 0;
        // The address in the image where the list will lie, not the one in the temporary copy.
        const uint8_t* p = row->address + at;
        memcpy(bytes.data() + 8 * i, &p, 8);
        if (!lists[i].empty()) memcpy(bytes.data() + at, lists[i].data(), lists[i].size());
        at += (lists[i].size() + 3) & ~size_t(3);
    }
    return kit_fill_table(name, bytes.data(), bytes.size());
}

int kit_set_file_row(int row, const char* name, uint32_t size) {
    // At most 15 characters, which leaves a zero after the name in its 16 bytes.
    if (row < 0 || row >= int(GAME_FILE_TABLE_ROWS) || !name || strlen(name) >= 16) return 0;
    std::vector<uint8_t> table = kit_table_bytes("file_table");
    if (table.size() != GAME_FILE_TABLE_ROWS * GAME_FILE_TABLE_ROW_SIZE) return 0;
    uint8_t* at = table.data() + GAME_FILE_TABLE_ROW_SIZE * row;
    memcpy(at, &size, 4);
    memset(at + 4, 0, 16);
    memcpy(at + 4, name, strlen(name));
    return kit_fill_table("file_table", table.data(), table.size());
}

int kit_fill_initial(uint32_t offset, const void* bytes, size_t n) {
    keep_pristine();
    return game_data_test_fill_initial(offset, bytes, n);
}

// The kept copy stays, so later fixtures can be undone too.
void kit_image_reset(void) {
    if (!g_pristine.kept) return;
    memcpy(game_data_image.bytes, g_pristine.image.data(), g_pristine.image.size());
    for (size_t i = 0; i < g_pristine.rows.size(); ++i)
        game_data_test_fill_initial(uint32_t(gmem_init_rows[i].offset), g_pristine.rows[i].data(),
                                    g_pristine.rows[i].size());
}
