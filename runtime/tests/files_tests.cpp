// File loading by index and the file queue, over a game folder and a file table built in code:
// file n is "F%03d.BIN", whose first word is n, so a place shows which file reached it.
#include "runtime/files.h"
#include "runtime/game.h"
#include "runtime/game_tables.h"
#include "runtime/gmem.h"
#include "runtime/gmem_ref.h"
#include "runtime/records.h"
#include "draw/text.h"
#include "base/cfg.h"
#include "shell/disc.h"
#include "base/run_words.h"
#include "shell/tests/host_fixtures.h"
#include "textures/lang.h"
#include <gtest/gtest.h>
#include <string.h>
#include <utility>
#include <vector>

namespace {

using Loads = std::vector<std::pair<int, int32_t>>; // file, load distance

// One folder serves the whole suite, since writing every file for each test would be slow. A file
// that a test rewrites stays that way for the tests after it unless it is written back.
TempFolder* g_folder;

// The buffer holds the 16 bytes a table row has for a name, and a terminator. File 7 becomes
// F007.BIN.
std::string file_name(int n) {
    char name[17];
    snprintf(name, sizeof name, "F%03d.BIN", n);
    return name;
}

// The size must be at least 4, as the number is written over the first word. The default of 16
// matches the size that SetUp gives every row.
std::vector<uint8_t> numbered(int n, size_t size = 16) {
    std::vector<uint8_t> bytes = patterned(size, uint8_t(n));
    memcpy(bytes.data(), &n, 4);
    return bytes;
}

// A file table row {u32 size, 16-byte name}.
void set_row(std::vector<uint8_t>& table, int n, uint32_t size, const std::string& name) {
    uint8_t* row = table.data() + 20 * n;
    memset(row, 0, 20);
    memcpy(row, &size, 4);
    // A name of 16 characters fills the field and has no terminator; a shorter one is padded by
    // the memset above.
    memcpy(row + 4, name.data(), std::min<size_t>(name.size(), 16));
}

// Screen group rows: row g's files are 100 + 2g and 101 + 2g, to the places of spots 2g and
// 2g + 1 (modulo the table); row 8 keeps the distances the load-now form uses.
int32_t spot_distance(int spot) {
    return gmem_load_spots[spot % GREF_SPOTS].distance;
}
// Row 10 gives files 120 and 121. No two rows share a file, so a wrong row shows in the word that
// is loaded.
int row_file(int g, int which) {
    return 100 + 2 * g + which;
}
int32_t row_distance(int g, int which) {
    if (g == 8) return which ? 0x360000 : 0x3DA000;
    return spot_distance(2 * g + which);
}

// Copies the word out, so the place need not be aligned.
uint32_t word_at(const uint8_t* place) {
    uint32_t v;
    memcpy(&v, place, 4);
    return v;
}

class Files : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        g_folder = new TempFolder;
        for (int n = 0; n < int(GAME_FILES); ++n)
            write_file(*g_folder / file_name(n), numbered(n));
    }
    static void TearDownTestSuite() {
        delete g_folder;
        g_folder = nullptr;
    }
    void SetUp() override {
        ASSERT_EQ(gmem_reserve(), 1);
        memset(gmem_base(), 0, GMEM_COMMITTED);
        gmem_set_game_state_ref();
        ASSERT_EQ(host_set_game_folder(g_folder->c_str()), 1);
        // The shipped tables are copied before fill overwrites them, because TearDown puts them
        // back from these copies. The 12460 bytes are 623 rows of 20, which makes 623 the first
        // index without a row.
        keep(game_table_file_table(), 12460);
        keep(game_table_screen_file_numbers(), 4 * FILE_GROUPS);
        keep(game_table_screen_file_places(), 8 * FILE_GROUPS);
        keep(game_table_stage_file_numbers(), 4 * STAGE_FILE_ROWS);
        std::vector<uint8_t> table(20 * GAME_FILES);
        for (int n = 0; n < int(GAME_FILES); ++n)
            set_row(table, n, 16, file_name(n));
        // The row is valid but no such file is in the folder. The tests use 600 wherever a load
        // has to fail.
        set_row(table, 600, 16, "NOPE.BIN");
        fill(game_table_file_table(), table);
        std::vector<uint8_t> numbers(4 * FILE_GROUPS), places(8 * FILE_GROUPS);
        for (int g = 0; g < int(FILE_GROUPS); ++g)
            for (int which = 0; which < 2; ++which) {
                // A group has two 16-bit file numbers, 4 bytes in one table, and two 32-bit
                // distances, 8 bytes in the other. Hence the different strides below.
                int16_t file = int16_t(row_file(g, which));
                int32_t distance = row_distance(g, which);
                memcpy(numbers.data() + 4 * g + 2 * which, &file, 2);
                memcpy(places.data() + 8 * g + 4 * which, &distance, 4);
            }
        fill(game_table_screen_file_numbers(), numbers);
        fill(game_table_screen_file_places(), places);
        std::vector<uint8_t> stages(4 * STAGE_FILE_ROWS);
        for (int s = 0; s < int(STAGE_FILE_ROWS); ++s) {
            // Stage s has files 300 + 2s and 301 + 2s, so stage 2 gives 304 and 305, which the
            // case for group 0 expects.
            int16_t files[2] = {int16_t(300 + 2 * s), int16_t(301 + 2 * s)};
            memcpy(stages.data() + 4 * s, files, 4);
        }
        fill(game_table_stage_file_numbers(), stages);
        // The language is a global, so its value is kept for TearDown. The tests start with 0 and
        // the one that needs English sets it itself.
        english_before = language_english;
        language_english = 0;
    }
    void TearDown() override {
        for (auto& [table, bytes] : kept)
            game_data_test_fill_table(table, bytes.data(), bytes.size());
        language_english = english_before;
    }
    void keep(const uint8_t* table, size_t size) {
        kept.push_back({table, std::vector<uint8_t>(table, table + size)});
    }
    // The fatal check leaves only this function: the caller runs on, with the failure recorded.
    static void fill(const uint8_t* table, const std::vector<uint8_t>& bytes) {
        ASSERT_EQ(game_data_test_fill_table(table, bytes.data(), bytes.size()), 1);
    }
    FileQueue* queue() { return reinterpret_cast<FileQueue*>(gmem_file_queue()); }
    int32_t loader() { return *reinterpret_cast<int32_t*>(gmem_loader_handle()); }
    // The waiting entries, as file numbers and load distances.
    Loads queued() {
        Loads entries;
        // next is the entry to be read and end the first free one, both modulo 32. Equal indexes
        // mean an empty queue, so the walk also works after a wrap: from 30 to 2 it visits 30, 31,
        // 0 and 1.
        for (int k = queue()->next; k != queue()->end; k = (k + 1) % 32)
            entries.push_back({int(queue()->files[k].file), load_distance(queue()->files[k].to)});
        return entries;
    }
    // Checks that each file reached the place of its distance, and that no other file opened.
    void expect_loaded(const Loads& loads, uint32_t opened_before) {
        // Only the first word at each place is compared. The count of opened files below then
        // catches a load that went to a place not listed here.
        for (auto [file, distance] : loads)
            EXPECT_EQ(word_at(load_spot(distance)), uint32_t(file)) << "file " << file << " at " << distance;
        EXPECT_EQ(host_file_stats().files_opened - opened_before, loads.size());
    }
    void clear_spots() {
        // Clears the load places alone, so a word left by an earlier case cannot pass for a fresh
        // load while the game state and the queue stay as they are.
        memset(gmem_base() + GREF_FIRST_SPOT_PLACE, 0, GREF_SPOTS_END - GREF_FIRST_SPOT_PLACE);
    }
    std::vector<std::pair<const uint8_t*, std::vector<uint8_t>>> kept;
    int32_t english_before = 0;
};

TEST_F(Files, ALoadNowReadsTheWholeFileAndGivesTheTablesSize) {
    LogReader log;
    // The file has 5000 bytes while its row says 16. That keeps the two sizes apart: the result
    // comes from the row, the bytes read from the file.
    std::vector<uint8_t> big = numbered(77, 5000);
    write_file(*g_folder / file_name(77), big);
    uint8_t* place = load_spot(0x200000);
    EXPECT_EQ(game_load_file(77, place), 16u) << "the table's size, not the file's";
    EXPECT_EQ(memcmp(place, big.data(), big.size()), 0);
    EXPECT_EQ(place[5000], 0) << "the last sector is padded";
    EXPECT_EQ(*reinterpret_cast<int32_t*>(gmem_disc_reading()), 0);
    // The folder is shared with the other tests, so file 77 gets its usual contents back.
    write_file(*g_folder / file_name(77), numbered(77));

    // A missing file still gives the size in its row, so the result does not tell a failed load.
    // The loader handle of -1 and the reading word left at 1 do.
    EXPECT_EQ(game_load_file(600, place), 16u);
    EXPECT_EQ(loader(), -1);
    EXPECT_EQ(*reinterpret_cast<int32_t*>(gmem_disc_reading()), 1) << "a failed load leaves the word set";
    EXPECT_TRUE(log.has("the game stopped: NOPE.BIN"));

    // Numbers outside the table, above or below it, give 0, which sets them apart from a row whose
    // file is missing.
    EXPECT_EQ(game_load_file(623, place), 0u);
    EXPECT_EQ(game_load_file(-1, place), 0u);
    EXPECT_TRUE(log.has("files: no file 623 in the game's file table"));
}

TEST_F(Files, AQueuedFileTakesTwoFramesToReadAndToFinish) {
    uint8_t* place = load_spot(spot_distance(30));
    game_queue_file(12, place);
    EXPECT_EQ(game_files_pending(), 1);
    EXPECT_EQ(game_file_queued(12), 1);
    // The first step opens the file and reads it but keeps the handle and the entry, so the file
    // still counts as pending although its bytes are in place. The second step closes it, sets the
    // status and moves next on.
    game_file_queue_step();
    EXPECT_EQ(word_at(place), 12u) << "read in the first step";
    EXPECT_EQ(queue()->substate, 1);
    EXPECT_EQ(game_files_pending(), 1);
    EXPECT_NE(loader(), -1);
    game_file_queue_step();
    EXPECT_EQ(queue()->substate, 0);
    EXPECT_EQ(queue()->status, HOST_FILE_STATUS_READ);
    EXPECT_EQ(game_files_pending(), 0) << "it was the last";
    EXPECT_EQ(loader(), -1);
    EXPECT_EQ(game_file_queued(12), 0);
    game_file_queue_step(); // nothing left: nothing happens
    EXPECT_EQ(queue()->next, 1);
}

TEST_F(Files, AMissingQueuedFileIsLoggedOnceAndTheQueueMovesOn) {
    LogReader log;
    game_queue_file(600, load_spot(0));
    game_queue_file(13, load_spot(spot_distance(31)));
    // A failing entry takes two steps as well. The message comes once for both, the status ends as
    // bad, and file 13 still waits behind it.
    game_file_queue_step();
    game_file_queue_step();
    EXPECT_EQ(log.count("the game stopped: NOPE.BIN"), 1);
    EXPECT_EQ(queue()->status, HOST_FILE_STATUS_BAD);
    EXPECT_EQ(game_files_pending(), 1);
    game_file_queue_step();
    game_file_queue_step();
    EXPECT_EQ(word_at(load_spot(spot_distance(31))), 13u);
    EXPECT_EQ(game_files_pending(), 0);
    EXPECT_EQ(log.count("the game stopped:"), 1);
}

TEST_F(Files, QueuedFilesAreFoundAfterTheIndexesWrapPastThirtyOne) {
    // Starting both indexes at 30 keeps the queue empty and puts the four files into entries 30,
    // 31, 0 and 1, which leaves end at 2.
    queue()->next = 30;
    queue()->end = 30;
    for (int file : {40, 41, 42, 43})
        game_queue_file(file, load_spot(0));
    EXPECT_EQ(queue()->end, 2);
    for (int file : {40, 41, 42, 43})
        EXPECT_EQ(game_file_queued(file), 1) << file;
    game_file_queue_step();
    game_file_queue_step();
    EXPECT_EQ(game_file_queued(40), 0) << "finished";
    EXPECT_EQ(game_file_queued(43), 1);
    EXPECT_EQ(game_file_queued(44), 0);
}

TEST_F(Files, AThirtySecondWaitingFileIsRefusedAndTheOthersStay) {
    LogReader log;
    // Of the 32 entries only 31 can be in use: one more would make end equal to next, which reads
    // as an empty queue.
    for (int i = 0; i < 31; ++i)
        game_queue_file(100 + i, load_spot(0));
    EXPECT_EQ(queued().size(), 31u);
    game_queue_file(200, load_spot(0));
    EXPECT_EQ(queued().size(), 31u) << "the 31 waiting are kept";
    EXPECT_EQ(game_file_queued(100), 1);
    EXPECT_EQ(game_file_queued(200), 0);
    EXPECT_TRUE(log.has("files: the file queue already holds 31 files: file 200 not queued"));
}

TEST_F(Files, GroupsLoadTheirRowsOrTheirOwnRules) {
    auto pair = [](int g) {
        return Loads{{row_file(g, 0), row_distance(g, 0)}, {row_file(g, 1), row_distance(g, 1)}};
    };
    // Both ends are included, so 12 to 17 gives six rows and twelve files.
    auto pairs = [&](int from, int to) {
        Loads all;
        for (int g = from; g <= to; ++g)
            for (auto load : pair(g))
                all.push_back(load);
        return all;
    };
    auto with = [](Loads a, const Loads& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    struct Case {
        const char* name;
        int group;
        int queue; // 1: game_queue_group, else game_load_group
        // A plain function pointer, so a case's lambda may capture nothing and has to work through
        // the state it is given.
        void (*prepare)(GameState*);
        Loads loads;
    };
    auto none = [](GameState*) {};
    // Several groups come twice because loading and queueing differ. Group 8 queued goes 0x300000
    // lower than when loaded now (0xDA000 against 0x3DA000), group 34 leaves out row 17 when
    // queued, and group 22 loaded now uses its queued places only while parts are kept.
    const Case cases[] = {
        {"a plain row", 10, 0, none, pair(10)},
        {"a plain row queued", 10, 1, none, pair(10)},
        {"group 8 now", 8, 0, none, pair(8)},
        {"group 8 queued", 8, 1, none, {{row_file(8, 0), 0xDA000}, {row_file(8, 1), 0x60000}}},
        {"group 34 now", 34, 0, none, pairs(12, 17)},
        {"group 34 queued", 34, 1, none, pairs(12, 16)},
        {"group 3", 3, 0, none, with(pair(3), {{13, 0x230000}})},
        {"group 4", 4, 1, none, with(pair(4), {{14, 0x316000}})},
        {"group 1", 1, 0, none, pair(1)},
        {"group 1 with the panels lowered",
         1,
         0,
         [](GameState* s) { s->point_panels_lowered = 1; },
         {{407, row_distance(1, 0)}, {409, row_distance(1, 1)}}},
        {"group 7", 7, 0, none, {}},
        {"group 53", 53, 1, none, {}},
        {"group 35", 35, 0, none, {{row_file(35, 0), row_distance(35, 0)}}},
        {"group 63", 63, 1, none, {{row_file(63, 0), row_distance(63, 0)}}},
        {"group 0", 0, 0, [](GameState*) { gmem_stage_number()[0] = 2; }, {{304, 0x500000}, {305, 0x5E0000}}},
        {"group 22 queued", 22, 1, none, {{row_file(22, 0), 0x110000}, {row_file(22, 1), 0x100000}}},
        {"group 22 now", 22, 0, none, pair(22)},
        {"group 22 now with parts kept",
         22,
         0,
         [](GameState* s) { s->parts_kept = 1; },
         {{row_file(22, 0), 0x110000}, {row_file(22, 1), 0x100000}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A case may have changed the state or the stage number, so both are reset along with the
        // queue before prepare runs. Without this the lowered panels of one case would reach the
        // next.
        memset(gmem_base() + GAME_STATE_HOME, 0, sizeof(GameState));
        memset(gmem_file_queue(), 0, sizeof(FileQueue));
        gmem_stage_number()[0] = 0;
        clear_spots();
        c.prepare(game_state());
        uint32_t opened = host_file_stats().files_opened;
        if (c.queue) {
            game_queue_group(c.group);
            // The order counts here, as the lists are compared entry by entry. For a load made
            // now, only the places and the number of files are checked.
            EXPECT_EQ(queued(), c.loads);
            EXPECT_EQ(host_file_stats().files_opened, opened);
        } else {
            game_load_group(c.group);
            EXPECT_TRUE(queued().empty());
            expect_loaded(c.loads, opened);
        }
    }
}

TEST_F(Files, Group45LoadsNowEvenWhenQueued) {
    // The choice of 4 brings in the third file, 127, beside the row's own two. A queue left empty
    // and three files opened show that the call did not wait.
    game_state()->screen_file_choice = 4;
    uint32_t opened = host_file_stats().files_opened;
    game_queue_group(45);
    EXPECT_TRUE(queued().empty());
    expect_loaded(
        {{row_file(45, 0), row_distance(45, 0)}, {row_file(45, 1), row_distance(45, 1)}, {127, 0x560000}},
        opened);
}

// Both players' teams of four fighter numbers.
void set_teams(const uint8_t (&one)[4], const uint8_t (&two)[4]) {
    // The parameters are references to arrays of exactly four bytes, so a shorter or longer list
    // does not compile.
    memcpy(reinterpret_cast<Fighter*>(gmem_fighter(0))->team, one, 4);
    memcpy(reinterpret_cast<Fighter*>(gmem_fighter(1))->team, two, 4);
}

TEST_F(Files, TeamFacesAreQueuedSmallestFileFirstAtTheirMembersPlaces) {
    Fighter* one = reinterpret_cast<Fighter*>(gmem_fighter(0));
    Fighter* two = reinterpret_cast<Fighter*>(gmem_fighter(1));
    set_teams({20, 3, 8, 0xFF}, {8, 47, 2, 0xFF});
    one->team_size = 3;
    two->team_size = 3;
    two->tavrik_style_meter = 2;
    // Three places a side, 0x1C000 bytes apart: the second side's member 2 is place 5, at 0x718000
    // + 5 * 0x1C000 = 0x7A4000.
    auto face = [](int side, int member) { return int32_t(0x718000 + (3 * side + member) * 0x1C000); };
    game_queue_team_faces(3);
    // Fighter 8 on the second side with the style byte 2 is face 98; fighter 47 there face 108;
    // fighter 2 with the byte above 0 face 50.
    EXPECT_EQ(queued(), (Loads{{15 + 3, face(0, 1)},
                               {15 + 8, face(0, 2)},
                               {15 + 20, face(0, 0)},
                               {15 + 50, face(1, 2)},
                               {15 + 98, face(1, 0)},
                               {15 + 108, face(1, 1)}}));
    memset(gmem_file_queue(), 0, sizeof(FileQueue));
    // The argument works as one bit for each side: 3 queued both teams above, and 2 queues the
    // second alone.
    game_queue_team_faces(2);
    EXPECT_EQ(queued().size(), 3u) << "the second side alone";

    struct Case {
        int side;
        uint8_t fighter;
        int8_t style;
        int member;
        int face;
    };
    // The style is signed, and -1 is stored as the byte 0xFF. Fighter 8 on the first side has face
    // 8 with -1 and face 56 with 2. Fighter 9 on the second side has face 49 with -1 and face 98
    // with 0.
    const Case cases[] = {
        {0, 8, 2, 0, 8 + 48}, {0, 8, -1, 1, 8}, {1, 9, -1, 2, 49},
        {1, 9, 0, 0, 98},     {1, 5, 0, 1, 5},  {1, 35, 3, 1, 104 + 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.side << " " << int(c.fighter) << " " << int(c.style));
        memset(gmem_file_queue(), 0, sizeof(FileQueue));
        Fighter* f = reinterpret_cast<Fighter*>(gmem_fighter(c.side));
        // The cleared record would say side 0 for both fighters, so the side is set by hand before
        // the face is queued.
        f->side = uint8_t(c.side);
        f->team[c.member] = c.fighter;
        f->tavrik_style_meter = uint8_t(c.style);
        game_queue_face(f, c.member);
        EXPECT_EQ(queued(), (Loads{{15 + c.face, face(c.side, c.member)}}));
    }
}

// A loaded start-up file's words from byte 8, every 16 bytes.
std::vector<uint8_t> picture_file(uint32_t size, std::initializer_list<int32_t> offsets) {
    std::vector<uint8_t> bytes(size, 0);
    // The offsets land at bytes 8, 24, 40 and 56, so four of them need a size of at least 60.
    uint32_t at = 8;
    for (int32_t offset : offsets) {
        memcpy(bytes.data() + at, &offset, 4);
        at += 16;
    }
    return bytes;
}

TEST_F(Files, TheStartUpFilesAreLoadedAndTurnedIntoReferences) {
    std::vector<uint8_t> table(20 * GAME_FILES);
    // Starts from the table SetUp filled, so the rows not changed below keep their usual files.
    memcpy(table.data(), game_table_file_table(), table.size());
    // File 4, the glyphs' font, goes to load slot 6.
    write_file(*g_folder / file_name(4), {1, 2, 3, 4, 5, 6, 7, 8});
    set_row(table, 4, 8, file_name(4));
    // File 3: two offsets, then a 0 that ends them. File 1: offsets all the way, cut at the
    // table's size of 40 bytes.
    write_file(*g_folder / file_name(3), picture_file(64, {0x100, 0x220, 0, 0x300}));
    set_row(table, 3, 64, file_name(3));
    write_file(*g_folder / file_name(1), picture_file(64, {0x10, 0x20, 0x30, 0x40}));
    // The file has 64 bytes but the row says 40. The words at 8 and 24 lie inside that and become
    // references, while the one at 40 stays as it was.
    set_row(table, 1, 40, file_name(1));

    // File 438 (slot 3), built at the reference B, pairs up with file 439 (slot 2) built at C.
    const uint32_t B = 0x60001000, C = 0x60A00000;
    std::vector<uint8_t> pairs(96, 0);
    auto put = [&](uint32_t at, uint32_t value) { memcpy(pairs.data() + at, &value, 4); };
    // The head gives the pointer table (16 bytes in), its count of 2 and the start of the entries
    // at 40. Those entries are 16 bytes long, each with a kind in its first byte and a partner's
    // address 8 bytes on, so the addresses lie at 48, 64 and 80.
    put(0, B + 16);
    put(4, 2);
    put(8, B + 40);
    put(16, B + 100);
    put(20, B + 200);
    pairs[40] = 1;
    put(48, C);
    pairs[56] = 2;
    put(64, C + 64);
    // the entry at 72 begins with a 0: the end
    put(80, C + 128);
    write_file(*g_folder / file_name(438), pairs);
    set_row(table, 438, 96, file_name(438));
    fill(game_table_file_table(), table);

    game_load_startup_files();
    const GlyphCache* cache = text_glyph_cache();
    ASSERT_NE(cache, nullptr) << "the glyph cache is made last";
    EXPECT_EQ(word_at(gmem_text_font_place()), gmem_font_work_ref());
    EXPECT_EQ(cache->font_data[0], gmem_load_slot(6));
    EXPECT_EQ(cache->font_data[1], gmem_load_slot(6));
    EXPECT_EQ(memcmp(gmem_load_slot(6), "\x01\x02\x03\x04\x05\x06\x07\x08", 8), 0);

    uint8_t* debug = gmem_debug_pictures();
    GameRef debug_ref = ref_of(debug);
    EXPECT_EQ(word_at(debug + 8), debug_ref + 0x100);
    EXPECT_EQ(word_at(debug + 24), debug_ref + 0x220);
    EXPECT_EQ(word_at(debug + 56), 0x300u) << "after the 0, nothing";
    uint8_t* font = gmem_font();
    EXPECT_EQ(word_at(font + 24), ref_of(font) + 0x20);
    EXPECT_EQ(word_at(font + 40), 0x30u) << "past the file's size, nothing";

    uint8_t* file = gmem_load_slot(3);
    GameRef own = ref_of(file), partner = ref_of(gmem_load_slot(2));
    EXPECT_EQ(word_at(file), own + 16) << "the pointer table follows the head";
    EXPECT_EQ(word_at(file + 8), own + 40);
    EXPECT_EQ(word_at(file + 16), own + 100);
    EXPECT_EQ(word_at(file + 20), own + 200);
    EXPECT_EQ(word_at(file + 48), partner) << "the first pair points at the partner";
    EXPECT_EQ(word_at(file + 64), partner + 64);
    EXPECT_EQ(word_at(file + 80), C + 128) << "after the ending entry, nothing";
    EXPECT_EQ(word_at(gmem_load_slot(0)), 411u);
    EXPECT_EQ(word_at(gmem_load_slot(1)), 410u);
    EXPECT_EQ(word_at(gmem_load_slot(4)), 417u);
}

TEST_F(Files, AFilesWordsNeverRelocatePastItsSpot) {
    LogReader log;
    // A pointer table's count from the file that would run far past its spot.
    uint8_t* file = gmem_load_slot(5);
    uint8_t* end =
        gmem_base() + gmem_load_spots[gmem_spot_of(file)].place + gmem_load_spots[gmem_spot_of(file)].size;
    GameRef own = ref_of(file);
    // The first word claims a table at own + 0x110 where own + 16 is the real place, so the file
    // seems to have been built 0x100 higher. The count and the entries' start both lead far
    // outside the spot.
    const uint32_t head[4] = {own + 16 + 0x100, 0xFFFFFFFF, own + 0x7FFFFFF, 0}; // every word moves by 0x100
    memcpy(file, head, sizeof head);
    // Any relocated word here would show: taking 0x100 from 0x11111111 changes one of its bytes to
    // 0x10.
    memset(end, 0x11, 64); // the next spot's first bytes
    game_relocate_file(file, gmem_load_slot(4));
    EXPECT_TRUE(log.has("files: a pair file's pointer table of 4294967295 entries runs past the file: cut"));
    for (int i = 0; i < 64; ++i)
        ASSERT_EQ(end[i], 0x11) << "the next spot's byte " << i;
}

TEST_F(Files, TheWinQuotesTellTheLanguageAssetsBothTeamsInEnglish) {
    // The note of the fighters outlives a test, so it is reset here and again at the end.
    lang_reset_for_tests();
    set_teams({1, 2, 3, 0xFF}, {40, 41, 0xFF, 0xFF});
    game_load_win_quotes();
    EXPECT_EQ(lang_win_quote_fighter_set(), 0u) << "Japanese: no note";
    EXPECT_EQ(word_at(game_win_quotes_area()), 5u);
    language_english = 1;
    game_load_win_quotes();
    // Fighter n sets bit n, for both teams in one word. The members of 0xFF add no bit.
    const uint64_t both =
        uint64_t(1) << 1 | uint64_t(1) << 2 | uint64_t(1) << 3 | uint64_t(1) << 40 | uint64_t(1) << 41;
    EXPECT_EQ(lang_win_quote_fighter_set(), both);
    lang_reset_for_tests();
}

TEST_F(Files, DemoMessagesAreLoadedAgainOnlyOnceLoaded) {
    uint32_t opened = host_file_stats().files_opened;
    // Before a first load the reload must open nothing. After it, the wiped first word has to come
    // back as 6, the number of the file read.
    game_reload_demo_messages();
    EXPECT_EQ(host_file_stats().files_opened, opened);
    game_load_demo_messages();
    memset(gmem_demo_messages(), 0, 4);
    game_reload_demo_messages();
    EXPECT_EQ(word_at(gmem_demo_messages()), 6u);
}

TEST(HostGameFiles, CountsPlainFilesWithShortNames) {
    TempFolder folder;
    for (const char* name : {"1ST_READ.BIN", "A.BIN", "B.BIN"})
        write_file(folder / name, {1});
    // A name of 61 characters is too long to be counted, and the folder SUB made below is no file,
    // so three remain. A folder that does not exist counts as 0.
    write_file(folder / std::string(61, 'x'), {1});
    CreateDirectoryA((folder / "SUB").c_str(), nullptr);
    EXPECT_EQ(host_count_game_files(folder.c_str()), 3);
    EXPECT_EQ(host_count_game_files((folder / "none").c_str()), 0);
}

} // namespace
