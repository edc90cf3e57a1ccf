// The training settings' lines of vexa.ini: side skills and reversal rows.
#include <gtest/gtest.h>

#include <stdio.h>
#include <string.h>
#include <string>

#include "game/training/training.h"

namespace {

// Runs a writer on a temporary file and reads the bytes back, so a test can compare the exact
// text, line breaks included. If no temporary file can be made, the marker text comes back instead
// and the comparison fails.
std::string written(void (*write)(FILE*)) {
    FILE* f = tmpfile();
    if (!f) return "<no temporary file>";
    write(f);
    // The writer leaves the position at the end of its text. C also requires a repositioning call
    // between writing to a stream and reading from it.
    rewind(f);
    std::string text;
    // An int, so that EOF stays distinct from the character values fgetc returns.
    int c;
    while ((c = fgetc(f)) != EOF)
        text += static_cast<char>(c);
    fclose(f);
    return text;
}

// The settings and the code table are globals shared by the whole test program, so each test
// starts from default skills, zeroed rows and empty fighter codes, and leaves them that way. A
// test that needs a fighter by code must set the code itself.
class Training : public ::testing::Test {
  protected:
    void SetUp() override { clear(); }
    void TearDown() override { clear(); }
    static void clear() {
        training_side_skills_reset(0);
        training_side_skills_reset(1);
        for (int f = 0; f < TRAINING_FIGHTERS; f++) {
            // A zero first character makes the code's length 0, which both the reader and the
            // writer of the rows take as no code.
            fighter_code_table[f][0] = 0;
            for (int s = 0; s < TRAINING_SITUATIONS; s++)
                for (int r = 0; r < TRAINING_REVERSAL_ROWS; r++)
                    *training_reversal_entry(f, s, r) = ReversalRow{};
        }
    }
};

// Each case starts from the defaults 0, 3, 0, 1, 0, 0, 0, 1 and checks one byte. Rejected keys
// expect that byte's default, while "abc" expects 0 where the default is 1, which shows that a
// value without a number is still stored for a known key.
TEST_F(Training, SideSkillsAreReadAndClamped) {
    struct Case {
        const char* key;
        const char* value;
        int taken;
        int side, byte, expected;
    };
    const Case cases[] = {
        {"dummy_block_count", "0", 1, 0, 1, 1},
        {"dummy_block_count", "300", 1, 0, 1, 30},
        {"player_counter", "7", 1, 1, 2, 3},
        {"dummy_tech", "-4", 1, 0, 6, 0},
        {"player_recovery", "2", 1, 1, 5, 2},
        {"DUMMY_Counter_Delay", "9", 1, 0, 4, 5},
        {"player_counter_count", "12", 1, 1, 3, 12},
        {"dummy_block_times", "-3", 1, 0, 0, 1},
        {"player_life_locked", "0", 1, 1, 7, 0},
        {"dummy_life_locked", "abc", 1, 0, 7, 0},
        {"dummy_life", "3", 0, 0, 7, 1}, // a training table slot, not a skill
        {"dummy_", "3", 0, 0, 1, 3},
        {"side_block_count", "9", 0, 0, 1, 3},
        {"playerblock_count", "9", 0, 1, 1, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " = " + c.value);
        clear();
        EXPECT_EQ(training_side_skills_read_key(c.key, c.value), c.taken);
        EXPECT_EQ(training_side_skills(c.side)[c.byte], c.expected);
        // The other side is untouched.
        EXPECT_EQ(training_side_skills(1 - c.side)[1], 3);
    }
}

// Menus write through the pointer without any clamping, so reading a line for one skill also
// brings the side's other bytes into range: here 0 becomes 1 and 9 becomes 3 although the line
// names only tech.
TEST_F(Training, ReadingOneSkillClampsTheWholeSide) {
    int8_t* dummy = training_side_skills(0);
    dummy[1] = 0; // out of range, as a menu could leave it
    dummy[2] = 9;
    ASSERT_EQ(training_side_skills_read_key("dummy_tech", "1"), 1);
    EXPECT_EQ(dummy[1], 1);
    EXPECT_EQ(dummy[2], 3);
    EXPECT_EQ(dummy[6], 1);
}

TEST_F(Training, SideSkillsAreWrittenDummyFirst) {
    // One value differs from the defaults on the player's side, so the expected text would show
    // the two sides being swapped.
    training_side_skills(1)[2] = 2;
    EXPECT_EQ(written(training_side_skills_write), "dummy_block_times = 0\n"
                                                   "dummy_block_count = 3\n"
                                                   "dummy_counter = 0\n"
                                                   "dummy_counter_count = 1\n"
                                                   "dummy_counter_delay = 0\n"
                                                   "dummy_recovery = 0\n"
                                                   "dummy_tech = 0\n"
                                                   "dummy_life_locked = 1\n"
                                                   "player_block_times = 0\n"
                                                   "player_block_count = 3\n"
                                                   "player_counter = 2\n"
                                                   "player_counter_count = 1\n"
                                                   "player_counter_delay = 0\n"
                                                   "player_recovery = 0\n"
                                                   "player_tech = 0\n"
                                                   "player_life_locked = 1\n");
    training_side_skills_reset(1);
    EXPECT_EQ(training_side_skills(1)[2], 0);
}

// An item is stored completely or not at all. The rejected items start with on = 0 while the row
// beforehand is all ones, so even a partly stored item would show in the comparison.
TEST_F(Training, ReversalItemsAreReadWhenWhole) {
    const ReversalRow before = {1, 1, 1, 1, 1, 1, 1};
    struct Case {
        const char* item;
        ReversalRow row; // what (5, 1, 2) holds afterwards
    };
    const Case cases[] = {
        {"1.2:1,2,3,1,1,4,5", {1, 2, 3, 1, 1, 4, 5}},
        {"1.2:7,4,200,9,-1,31,99", {1, 4, 127, 2, 1, 30, 30}},
        {"1.2:0,0,-5,-1,0,-2,-3", {0, 0, 0, 0, 0, 0, 0}},
        {"1.2:1,2,3,1,1,4,5trailing", {1, 2, 3, 1, 1, 4, 5}},
        {"1.2:0,5,3,1,1,4,5", before}, // kind out of range
        {"1.2:0,-1,3,1,1,4,5", before},
        {"1.2:0,2,3,1,1,4", before}, // eight numbers
        {"1.2:0,2,3,1,1,4,", before},
        {"1.2;0,2,3,1,1,4,5", before},
        {"1.2: 0,2,3,1,1,4,5", before},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        // Three characters and the terminator fill the four-byte entry exactly; the lower-case key
        // below has to match it regardless of case.
        strcpy(fighter_code_table[5], "QAV");
        *training_reversal_entry(5, 1, 2) = before;
        training_reversals_read("qav", c.item);
        // Comparing raw bytes is sound here because the row is seven one-byte fields without
        // padding.
        EXPECT_EQ(memcmp(training_reversal_entry(5, 1, 2), &c.row, sizeof c.row), 0);
    }
}

// Situation 3, row 5, situation -1 and the word junk are each dropped without ending the line, and
// the tab counts as a blank. The valid items around them land on fighter 1, not on fighter 0.
TEST_F(Training, BadItemsAreSkippedWhileTheOthersAreRead) {
    strcpy(fighter_code_table[0], "ABC");
    strcpy(fighter_code_table[1], "DEF");
    training_reversals_read("Def",
                            "0.0:1,1,1,1,1,1,1 3.0:1,1,1,1,1,1,1  \t2.4:1,3,9,0,0,2,0 0.5:1,1,1,1,1,1,1 "
                            "-1.0:1,1,1,1,1,1,1 junk 1.1:1,4,6,1,0,0,0");
    EXPECT_EQ(training_reversal_entry(1, 0, 0)->kind, 1);
    EXPECT_EQ(training_reversal_entry(1, 2, 4)->kind, 3);
    EXPECT_EQ(training_reversal_entry(1, 2, 4)->move, 9);
    EXPECT_EQ(training_reversal_entry(1, 1, 1)->kind, 4);
    EXPECT_EQ(training_reversal_entry(0, 0, 0)->kind, 0);
    // Rows come out by situation and then row, so 1.1 precedes 2.4 although the line gave them the
    // other way round.
    EXPECT_EQ(written(training_reversals_write),
              "[reversals]\nDEF = 0.0:1,1,1,1,1,1,1 1.1:1,4,6,1,0,0,0 2.4:1,3,9,0,0,2,0\n\n");
}

// A key must have the code's full length: the prefix "AB", the longer "ABCD" and " ABC" with its
// leading blank all miss fighter 3.
TEST_F(Training, OnlyKnownCodesNameAFighter) {
    strcpy(fighter_code_table[3], "ABC");
    const char* keys[] = {"XYZ", "AB", "ABCD", "", " ABC"};
    for (const char* key : keys)
        training_reversals_read(key, "0.0:1,1,1,1,1,1,1");
    // A fighter without a code is never matched, not even by an empty key.
    for (int f = 0; f < TRAINING_FIGHTERS; f++)
        EXPECT_EQ(training_reversal_entry(f, 0, 0)->on, 0) << f;
    EXPECT_EQ(written(training_reversals_write), "[reversals]\n\n");
}

// Fighter 47 is the last index, which checks the end of the writer's loop. Fighter 2 has a code
// but no row worth writing, so not even its key appears.
TEST_F(Training, RowsAreWrittenForFightersInCodeOrder) {
    strcpy(fighter_code_table[0], "AAA");
    strcpy(fighter_code_table[2], "CCC");
    strcpy(fighter_code_table[47], "ZZZ");
    *training_reversal_entry(47, 0, 0) = {0, 4, 1, 0, 0, 0, 0}; // a kind without on still counts
    *training_reversal_entry(0, 2, 4) = {1, 0, 0, 0, 0, 7, 0};
    *training_reversal_entry(0, 0, 3) = {1, 1, 5, 1, 0, 0, 2};
    *training_reversal_entry(2, 1, 1) = {0, 0, 9, 9, 9, 9, 9}; // neither on nor a kind: not written
    *training_reversal_entry(9, 0, 0) = {1, 1, 1, 1, 1, 1, 1}; // no code: not written
    EXPECT_EQ(written(training_reversals_write),
              "[reversals]\nAAA = 0.3:1,1,5,1,0,0,2 2.4:1,0,0,0,0,7,0\nZZZ = 0.0:0,4,1,0,0,0,0\n\n");
}

// Situation and row wrap by modulo, so (4, 7) is (1, 2) and (-1, -1) is (2, 4), but an outside
// fighter falls back to 0: 48 and -1 both give fighter 0. The offset check gives (30 + 5 + 3) * 7
// = 266 bytes for (2, 1, 3).
TEST_F(Training, ReversalEntriesWrapTheirIndexes) {
    EXPECT_EQ(training_reversal_entry(48, 0, 0), training_reversal_entry(0, 0, 0));
    EXPECT_EQ(training_reversal_entry(-1, 1, 1), training_reversal_entry(0, 1, 1));
    EXPECT_EQ(training_reversal_entry(3, 4, 7), training_reversal_entry(3, 1, 2));
    EXPECT_EQ(training_reversal_entry(3, -1, -1), training_reversal_entry(3, 2, 4));
    // Fighter-major rows of seven bytes.
    const char* base = reinterpret_cast<const char*>(training_reversal_entry(0, 0, 0));
    EXPECT_EQ(reinterpret_cast<const char*>(training_reversal_entry(2, 1, 3)) - base,
              (2 * 15 + 1 * 5 + 3) * 7);
    EXPECT_EQ(training_side_skills(2), training_side_skills(0));
}

} // namespace
