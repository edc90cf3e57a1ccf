// The rankings: the defaults, rankings.bin through the real save calls in a temporary save
// folder (taken, replaced, set aside, kept when it cannot be set aside), the text page and the
// option screen's hooks.
#include "flow_fixture.h"
#include "draw/layers.h"
#include "draw/text.h"
#include "runtime/game_tables.h"
#include "runtime/gmem_ref.h"
#include "shell/host.h"
#include "base/tests/test_files.h"

#include <cmath>
#include <fstream>

namespace {

using test_files::exists;
using test_files::TempFolder;

// Checks the ranking tables in memory, their file on disk, the page drawn from them, and the hooks
// that tell when the option screen may be left. The file tests plant bytes in a temporary save
// folder, call rankings_read or rankings_write, then compare the folder and the tables. The page
// tests edit records, draw one page and look up the queued texts by exact position. The option
// tests start from a waiting screen whose settings match their stored copy, then change one thing
// at a time.
const size_t FILE_BYTES = 1068;

// A file that cannot be opened gives an empty string, so a missing file and an empty one look the
// same to the caller.
std::string bytes_of(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
void put(const std::string& path, const std::string& bytes) {
    // The stream is a temporary, closed at the end of the statement, so the bytes are on disk
    // before the next call reads them. Old contents are replaced.
    std::ofstream(path, std::ios::binary) << bytes;
}
// A file of the right head (version v) and tables 0-2 of byte fill, size bytes long.
std::string rankings_file(uint32_t version, uint8_t fill, size_t size = FILE_BYTES) {
    std::string bytes = "VEXARANK";
    // The eight letters and the four version bytes make the 12-byte head that every table offset
    // in these tests starts from.
    bytes.append(reinterpret_cast<const char*>(&version), 4);
    // 1068 less the head is 1056 bytes: three tables of 11 records, 32 bytes a record.
    bytes.append(FILE_BYTES - 12, char(fill));
    // Lengthens with the fill byte or cuts from the end, so the head stays right for a size of 12
    // or more.
    bytes.resize(size, char(fill));
    return bytes;
}

class FlowRankings : public FlowTest {
  protected:
    // The base set-up goes first. The save folder is then pointed at the temporary one, so that
    // the real save calls write there, and the tables start from the defaults.
    void SetUp() override {
        FlowTest::SetUp();
        ASSERT_EQ(host_set_save_folder(saves.path.c_str()), 1);
        rankings_set_defaults();
    }
    void TearDown() override {
        // The folder is let go here because the temporary one is removed later, when the fixture's
        // members are destroyed.
        host_set_save_folder("");
        FlowTest::TearDown();
    }
    std::string file() const { return saves / "rankings.bin"; }
    TempFolder saves{"rankings"};
};

TEST_F(FlowRankings, TheDefaultsHoldThePlayedTablesPointsAndGrooves) {
    const uint8_t grooves[11] = {0, 3, 1, 4, 2, 5, 0, 1, 3, 4, 4};
    for (int t = 0; t < 3; ++t)
        for (int r = 0; r < 11; ++r) {
            const uint8_t* record = rankings_table(t) + 32 * r;
            int32_t points;
            // Points are a 32-bit number at byte 12 of the record, copied out because the record
            // is only a byte pointer.
            memcpy(&points, record + 12, 4);
            // Row 0 has 700000 and each row 50000 less, down to 250000 in row 9; the eleventh
            // record, below the ten, has none.
            EXPECT_EQ(points, r < 10 ? 700000 - 50000 * r : 0) << t << " " << r;
            EXPECT_EQ(record[5], grooves[r]);
        }
    // Tables 0 to 7 exist, eight of 352 bytes or 2816 in all, so 8 is the first number refused.
    EXPECT_EQ(rankings_table(8), nullptr);
    EXPECT_EQ(rankings_played_table(0), 0);
    EXPECT_EQ(rankings_played_table(1), 1);
    EXPECT_EQ(rankings_played_table(7), 2);
    // Of the play modes tried, 0 and 1 have tables of their own; 7 and even 200 fall to table 2,
    // so a large number never indexes past the block.
    EXPECT_EQ(rankings_played_table(200), 2);
}

TEST_F(FlowRankings, TheFileIsTakenReplacedOrSetAsideByWhatItHolds) {
    struct Case {
        const char* what;
        bool present;
        std::string bytes;
        int answer;
        bool set_aside;
    };
    // A wrong version or a short file is set aside before a fresh one is written. An empty file
    // holds nothing to keep and is treated like a missing one. A longer file with the right head
    // is taken, using only its first 1056 table bytes.
    const Case cases[] = {
        {"missing", false, "", 0, false},
        {"good", true, rankings_file(1, 0x5A), 1, false},
        {"version 2", true, rankings_file(2, 0x5A), 0, true},
        {"longer with the right head", true, rankings_file(1, 0x33, 2000), 1, false},
        {"empty", true, "", 0, false},
        {"short", true, std::string(500, 'q'), 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::remove(file().c_str());
        // An older copy is planted each time, so its survival shows that nothing was set aside,
        // and its replacement shows that a new copy takes its place.
        put(saves / "rankings.bin.old", "an earlier copy");
        if (c.present) put(file(), c.bytes);
        // Puts back the defaults, since the case before may have loaded a file's fill bytes into
        // the tables.
        rankings_set_defaults();
        EXPECT_EQ(rankings_read(), c.answer);
        const std::string now = bytes_of(file());
        if (c.answer) {
            EXPECT_EQ(now, c.bytes) << "left as it was";
            // Table bytes start after the head, so byte i of the tables is byte 12 + i of the
            // file.
            for (uint32_t i = 0; i < 1056; ++i)
                ASSERT_EQ(rankings_table(0)[i], uint8_t(c.bytes[12 + i])) << i;
        } else {
            ASSERT_EQ(now.size(), FILE_BYTES);
            EXPECT_EQ(now.substr(0, 12), rankings_file(1, 0).substr(0, 12)) << "a fresh file";
            EXPECT_EQ(0, memcmp(now.data() + 12, rankings_table(0), 1056)) << "of the defaults";
        }
        EXPECT_EQ(bytes_of(saves / "rankings.bin.old"),
                  c.set_aside ? c.bytes : std::string("an earlier copy"));
    }
}

TEST_F(FlowRankings, AForeignFileThatCannotBeSetAsideIsKept) {
    const std::string foreign = rankings_file(9, 0x11);
    put(file(), foreign);
    // A folder with that name cannot be replaced by a file, so moving the foreign file aside must
    // fail.
    ASSERT_TRUE(CreateDirectoryA((saves / "rankings.bin.old").c_str(), nullptr))
        << "the .old name held by a folder";
    EXPECT_EQ(rankings_read(), 0);
    EXPECT_EQ(bytes_of(file()), foreign) << "the player's file is not written over";
    // All eight tables are compared, so nothing from the refused file may have reached any of
    // them.
    EXPECT_EQ(0, memcmp(rankings_table(0), game_table_default_ranking_tables(), 2816))
        << "the defaults stand";
}

TEST_F(FlowRankings, WritingKeepsTheTablesAndAnswersTheSavesResult) {
    // Byte 40 of table 1 is byte 8 of its second record. In the file it sits at 12 + 352 + 40, or
    // 404, which also checks the order of the tables.
    rankings_table(1)[40] = 0x77;
    EXPECT_EQ(rankings_write(), 1);
    const std::string now = bytes_of(file());
    ASSERT_EQ(now.size(), FILE_BYTES);
    EXPECT_EQ(now.substr(0, 8), "VEXARANK");
    EXPECT_EQ(uint8_t(now[12 + 352 + 40]), 0x77);
    // A save folder under a file cannot be made.
    put(saves / "plain", "x");
    // Setting the folder still answers 1; the failure shows only when the write needs the folder.
    ASSERT_EQ(host_set_save_folder((saves / "plain\\inside").c_str()), 1);
    // The whole block is copied, as a failed write must change no table, including the five that
    // the file does not hold.
    std::vector<uint8_t> before(rankings_table(0), rankings_table(0) + 2816);
    EXPECT_EQ(rankings_write(), 0);
    EXPECT_EQ(std::vector<uint8_t>(rankings_table(0), rankings_table(0) + 2816), before);
    // No save folder: nothing read, nothing written.
    host_set_save_folder("");
    EXPECT_EQ(rankings_read(), 0);
    EXPECT_EQ(rankings_write(), 0);
}

// ---- The text page.

struct Text {
    int x, y, style;
    std::string text;
};
// Copies the texts out of the queue, because page() clears the queue before it draws again.
std::vector<Text> queued_texts(void) {
    std::vector<Text> out;
    const DrawLayerQueue* q = draw_layer_queue();
    for (int i = 0; i < q->scene_text_count; ++i)
        out.push_back(
            {q->scene_texts[i].x, q->scene_texts[i].y, q->scene_texts[i].style, q->scene_texts[i].text});
    return out;
}
const Text* text_at(const std::vector<Text>& texts, int x, int y) {
    // Only an exact position matches, and the first text there wins. The pointer goes into the
    // caller's vector and is good only while that vector lives unchanged.
    for (const Text& t : texts)
        if (t.x == x && t.y == y) return &t;
    return nullptr;
}

class FlowRankingPage : public FlowRankings {
  protected:
    static void page(int table, int first_row) {
        // The page reads its first row and then its table as two 16-bit words from byte 12 of the
        // screen block.
        const uint16_t words[2] = {uint16_t(first_row), uint16_t(table)};
        memcpy(game()->screen + 12, words, 4);
        // Cleared first, so that the queue holds this page's texts and none from an earlier one.
        draw_queue_clear_scene();
        rankings_draw_page();
    }
    static uint8_t* record(int table, int row) { return rankings_table(table) + 32 * row; }
    static void set_points(int table, int row, int32_t points) {
        memcpy(record(table, row) + 12, &points, 4);
    }
};

TEST_F(FlowRankingPage, PointsRanksGroovesAndMembersOfFiveRows) {
    set_points(2, 0, 700000);
    set_points(2, 1, 5);
    // 48 is one past the last fighter, 47, and marks an empty place, so this team has two members
    // and the one below has a single member.
    const uint8_t two[4] = {3, 7, 48, 48};
    memcpy(record(2, 1), two, 4);
    const uint8_t one[4] = {9, 48, 48, 48};
    memcpy(record(2, 0), one, 4);
    record(2, 2)[5] = 9; // a groove past the texts
    page(2, 0);
    const std::vector<Text> texts = queued_texts();
    // Row 0 at y 148: " 700.000" one character a text from x 200, 24 apart, colour 13.
    const char* points[2] = {" 700.000", "   0.005"};
    for (int k = 0; k < 2; ++k)
        for (int i = 0; i < 8; ++i) {
            // Rows are 65 apart, so row 1 stands at 213 and its points at 185. The leading spaces
            // are queued as texts too, which is why all eight positions must be found.
            const Text* t = text_at(texts, 200 + 24 * i, 148 + 65 * k - 28);
            ASSERT_NE(t, nullptr) << k << " " << i;
            EXPECT_EQ(t->text, std::string(1, points[k][i]));
            EXPECT_EQ(t->style, 13);
        }
    EXPECT_EQ(text_at(texts, 200 + 24 * 8, 148 - 28), nullptr) << "eight characters";
    const char* ranks[5] = {" 1st", " 2nd", " 3rd", " 4th", " 5th"};
    for (int k = 0; k < 5; ++k) {
        const Text* t = text_at(texts, 12, 148 + 65 * k - 16);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->text, ranks[k]);
        EXPECT_EQ(t->style, 8);
    }
    const Text* groove = text_at(texts, 248, 148);
    ASSERT_NE(groove, nullptr);
    EXPECT_EQ(groove->text, "  ") << "two spaces and groove 0's letter, 0 in the kit's image";
    // The style is 24 plus the groove, so the default groove 3 of row 1 gives 27 below.
    EXPECT_EQ(groove->style, 24);
    EXPECT_EQ(text_at(texts, 292, 148 + 65)->text, "-GROOVE");
    EXPECT_EQ(text_at(texts, 292, 148 + 65)->style, 27) << "groove 3's colour";
    EXPECT_EQ(text_at(texts, 248, 148 + 130), nullptr) << "groove 9 shows nothing";
    // One member at y - 15, two at y - 28 and y - 4; zero teams (fighter 0 four times) none.
    EXPECT_NE(text_at(texts, 492, 148 - 15), nullptr);
    EXPECT_NE(text_at(texts, 492, 213 - 28), nullptr);
    EXPECT_NE(text_at(texts, 492, 213 - 4), nullptr);
    // The single-member place must stay empty for a team of two, as the members' heights depend on
    // how many there are.
    EXPECT_EQ(text_at(texts, 492, 213 - 15), nullptr);
    for (int k = 2; k < 5; ++k)
        for (int dy = -40; dy <= 10; ++dy)
            EXPECT_EQ(text_at(texts, 492, 148 + 65 * k + dy), nullptr);
}

// The groove texts are the game's table: two spaces and the groove's letter for grooves 0-5,
// "EX1" and "EX2" for 6 and 7; a letter put into the table shows.
TEST_F(FlowRankingPage, TheGrooveTextsAreTheGamesTable) {
    std::vector<uint8_t> table = kit_table_bytes("ranking_groove_texts");
    ASSERT_GE(table.size(), 64u);
    GameRef third;
    // Entry 3 of the four-byte references at the table's start, which leads to the text for groove
    // 3.
    memcpy(&third, table.data() + 4 * 3, 4);
    // The low 24 bits are an offset into the constant image. Taking away the table's own place
    // there gives the text's position within the copied bytes.
    const uint32_t at =
        (third & 0xFFFFFFu) - uint32_t(game_table_ranking_groove_texts() - gmem_const_image());
    ASSERT_LT(at + 2, table.size());
    // Index 2 is the letter's place after the two spaces; the change has no effect until the table
    // is filled again below.
    table[at + 2] = 'B';
    ASSERT_EQ(kit_fill_table("ranking_groove_texts", table.data(), table.size()), 1);
    for (int g = 0; g < 8; ++g)
        record(1, g)[5] = uint8_t(g);
    const char* expected[8] = {"  ", "  ", "  ", "  B", "  ", "  ", "EX1", "EX2"};
    // Eight records take two pages. The first starts at record 0 and the second at record 4, and
    // four slots are checked on each.
    for (int first = 0; first < 8; first += 4) {
        page(1, first);
        const std::vector<Text> texts = queued_texts();
        for (int k = 0; k < 4; ++k) {
            const Text* t = text_at(texts, 248, 148 + 65 * k);
            ASSERT_NE(t, nullptr) << first + k;
            EXPECT_EQ(t->text, expected[first + k]) << first + k;
            EXPECT_NE(text_at(texts, 292, 148 + 65 * k), nullptr) << "-GROOVE";
        }
    }
}

TEST_F(FlowRankingPage, TheTenthRowTheLastRowsAndTablesPastTheBlock) {
    // Starting at row 8 puts records 8, 9 and 10 in the first three slots, so slot 1 is the tenth
    // place and slot 3 would be record 11, which does not exist.
    page(0, 8);
    std::vector<Text> texts = queued_texts();
    EXPECT_EQ(text_at(texts, 12, 148 + 65 - 16)->text, "10th");
    EXPECT_NE(text_at(texts, 12, 148 + 130 - 16), nullptr) << "the slot below the ten";
    EXPECT_EQ(text_at(texts, 12, 148 + 195 - 16), nullptr) << "no row past the table";
    // Table 8 is past the block, so the page has to draw nothing instead of reading beyond it.
    page(8, 0);
    EXPECT_TRUE(queued_texts().empty());
}

TEST_F(FlowRankingPage, NameLettersComeFromTheLetterTextsAndCodesPastThemShowNothing) {
    // The fixture: references to one-character strings kept after the 54 references.
    std::vector<uint8_t> table = kit_table_bytes("ranking_letter_texts");
    // 54 references of four bytes take 216 bytes, and 54 strings of a letter and its end byte take
    // 108 more.
    ASSERT_GE(table.size(), 216u + 108u);
    const uint32_t place = uint32_t(game_table_ranking_letter_texts() - gmem_const_image());
    for (int code = 0; code < 54; ++code) {
        const uint32_t at = 216 + 2 * code;
        table[at] = uint8_t('A' + code % 26);
        table[at + 1] = 0;
        // A reference is the constant-image tag joined with the offset in that image, not a
        // pointer, so the table's place must be added to the string's offset.
        const GameRef ref = GREF_CONST | (place + at);
        memcpy(table.data() + 4 * code, &ref, 4);
    }
    ASSERT_EQ(kit_fill_table("ranking_letter_texts", table.data(), table.size()), 1);
    // Code 2 gives C. Code 53 is the last valid one and gives B, since 53 less 52 is 1. Code 200
    // is past the table and must leave its place empty.
    const uint8_t name[3] = {2, 53, 200};
    memcpy(record(1, 0) + 8, name, 3);
    page(1, 0);
    const std::vector<Text> texts = queued_texts();
    ASSERT_NE(text_at(texts, 96, 148 - 25), nullptr);
    EXPECT_EQ(text_at(texts, 96, 148 - 25)->text, "C");
    EXPECT_EQ(text_at(texts, 96, 148 - 25)->style, 14);
    EXPECT_EQ(text_at(texts, 128, 148 - 25)->text, "B");
    EXPECT_EQ(text_at(texts, 160, 148 - 25), nullptr) << "code 200";
}

// ---- The option screen's hooks.

class FlowOptionHooks : public FlowTest {
  protected:
    // Sets up the one state that counts as waiting, with the stored copy of the settings equal to
    // the live ones so that nothing has changed yet. Tests call it again between cases to undo
    // what the last case spoiled.
    void SetUp() override {
        FlowTest::SetUp();
        const uint8_t mode[4] = {3, 7, 0, 1};
        memcpy(game()->mode, mode, 4);
        game()->phase[0] = 2;
        game()->play_mode = 8; // the option screen's play mode
        memcpy(gmem_records(), gmem_settings(), 132);
    }
    static uint16_t screen_word(int n) {
        uint16_t w;
        memcpy(&w, game()->screen + 2 * n, 2);
        return w;
    }
};

TEST_F(FlowOptionHooks, TheStateAnswersOnlyWhileTheOptionScreenWaits) {
    EXPECT_EQ(scene_options_state(), 1);
    game()->phase[0] = 3;
    EXPECT_EQ(scene_options_state(), 1);
    // The same waiting screen answers 2 instead of 1 once something has been asked.
    options_asked = 1;
    EXPECT_EQ(scene_options_state(), 2);
    struct Spoil {
        int at;
        uint8_t value;
    };
    // Each pair is a byte offset from the start of the game state and a value that breaks the
    // waiting state. Offset 4 is tried at 1 and at 4, just outside the accepted 2 and 3.
    const Spoil spoils[] = {{0, 2}, {1, 6}, {3, 2}, {4, 1}, {4, 4}};
    for (const Spoil& s : spoils) {
        SetUp();
        options_asked = 1;
        reinterpret_cast<uint8_t*>(game_state())[s.at] = s.value;
        EXPECT_EQ(scene_options_state(), 0) << s.at;
        // The call must be ignored here, so the asked screen stays at -1 instead of becoming 3.
        scene_leave_options(3);
        EXPECT_EQ(options_asked_screen, -1) << "nothing when not waiting";
    }
    SetUp();
    game()->play_mode = 6;
    EXPECT_EQ(scene_options_state(), 0);
}

TEST_F(FlowOptionHooks, LeavingAsksASubScreenOrLeavesAtOnceOrAsksFirst) {
    // A number of 0 or more, 2 here, asks for that sub-screen and moves the phase on; the cases
    // below pass -1 to leave the options themselves.
    scene_leave_options(2);
    EXPECT_EQ(options_asked_screen, 2);
    EXPECT_EQ(options_asked, 1);
    EXPECT_EQ(game()->phase[0], 4);
    EXPECT_EQ(game()->phase[1], 5);
    struct Case {
        const char* what;
        void (*change)(void);
        int asks;
    };
    const Case cases[] = {
        {"nothing changed", [] {}, 0},
        {"the screen's x",
         [] {
             const float x = 3.0f;
             memcpy(gmem_settings() + 16, &x, 4);
         },
         1},
        {"a NaN x",
         [] {
             const float nan = NAN;
             // The same NaN goes into both copies. Their bytes are equal, but a NaN never equals
             // itself, so a float comparison reports a change where a byte comparison would not.
             memcpy(gmem_settings() + 16, &nan, 4);
             memcpy(gmem_records() + 16, &nan, 4);
         },
         1},
        {"byte 12", [] { gmem_settings()[12] ^= 1; }, 1},
        {"byte 13 is not compared", [] { gmem_settings()[13] ^= 1; }, 0},
        {"a word of bytes 32-63", [] { gmem_settings()[50] ^= 1; }, 1},
        {"byte 77", [] { gmem_settings()[77] ^= 1; }, 1},
        {"byte 78 is not compared", [] { gmem_settings()[78] ^= 1; }, 0},
        {"the loaded flag", [] { *gmem_records_loaded() = 1; }, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        options_asked = 1;
        // 9 is a filler: asking first clears it to 0, while leaving at once does not touch it.
        game()->phase[2] = 9;
        c.change();
        scene_leave_options(-1);
        EXPECT_EQ(options_asked, 0);
        EXPECT_EQ(game()->phase[0], 3);
        // Mode byte 3 goes to 3 when the player has to be asked and to 4 when the screen is left
        // at once; the first screen word goes with it, 0 or 26.
        EXPECT_EQ(game()->mode[3], c.asks ? 3 : 4);
        EXPECT_EQ(screen_word(0), c.asks ? 0 : 26);
        EXPECT_EQ(game()->phase[2], c.asks ? 0 : 9);
    }
}

} // namespace
