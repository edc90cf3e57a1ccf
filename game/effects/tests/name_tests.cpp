// The name entry of a ranking place: letters by the pad, back and end, Start and the timers, the
// filter and the default names on fixtures, the row written at the end, the entry line.
#include "draw/layers.h"
#include "effects_fixture.h"
#include "game/effects/matchobj.h"
#include "game/flow/flow.h"
#include "runtime/game_tables.h"

#include <string>

namespace {

// These are bits of the game's own pad word. ATTACK is a single attack button, which is enough to
// confirm a code.
enum : uint16_t { START = 0x8000, ATTACK = 0x10, UP = 1, DOWN = 2 };

// Each test starts with side 0 on the first slot of place 9 with nothing typed. Several tests call
// SetUp() again in their body to begin a second case from that same state.
class MatchobjName : public EffectsTest {
  protected:
    void SetUp() override {
        EffectsTest::SetUp();
        const uint8_t defaults[6] = {3, 4, 5, 23, 24, 25}; // "DEF" and "XYZ"
        ASSERT_EQ(kit_fill_table("name_entry_defaults", defaults, 6), 1);
        matchobj_random_reset();
        rankings_set_defaults();
        FighterView* f = fighter(0);
        f->side = 0;
        f->player_bit = 1;
        f->entry_state = 3;
        f->entry_step = 1;
        f->name_cursor = 0;
        // Both counts are long enough that no test reaches their end by accident; the timer test
        // lowers entry_timer itself.
        f->entry_count = 3600;
        f->entry_timer = 2400;
        f->name_timer = 0;
        f->name_blink_timer = 40;
        f->name_blink = 1;
        f->name_letter = 0;
        // Code 43 is a slot not yet filled and is drawn as "_"; code 42 is a blank. The fourth
        // slot is not a letter: it later shows the choice between back (48) and end (49).
        const uint8_t slots[4] = {43, 43, 43, 42};
        memcpy(f->name_letters, slots, 4);
        f->ranking_place_a = 9;
        f->ranking_place = 9;
        game()->players_naming = 1;
        game()->team_mode = 0;
    }
    // One frame with these pad bits pressed (none held after).
    static void frame(uint16_t pressed = 0) {
        Pad* p = pad(0);
        p->pressed = pressed;
        p->repeat = 0;
        // The scene queue is emptied before the step, so afterwards it holds the texts of this one
        // frame and the entry line test can compare the whole list.
        draw_queue_clear_scene();
        matchobj_name_frame(fighter_record(0));
    }
    static std::string name() {
        const uint8_t* s = fighter(0)->name_letters;
        // Built from a list of four chars, not from a C string, because the letter A is code 0 and
        // would end the string early.
        return {char(s[0]), char(s[1]), char(s[2]), char(s[3])};
    }
    static std::string codes(std::initializer_list<int> c) {
        std::string out;
        for (int v : c)
            out += char(v);
        return out;
    }
    // name_words: word 5 "BAD" (codes 1, 0, 3), word 18 "CAB", the rest code 30; staff_names row
    // 1 = codes 10, 11, 12.
    static void filter_fixtures() {
        std::vector<uint8_t> words = kit_table_bytes("name_words");
        std::vector<uint8_t> staff = kit_table_bytes("staff_names");
        if (words.size() < 63 || staff.size() < 12) {
            ADD_FAILURE() << "name_words or staff_names too small";
            return;
        }
        // 63 bytes are 21 words of three codes. Filling them with 30 keeps the table's own words
        // from matching a typed name, so only the two words placed below can.
        memset(words.data(), 30, 63);
        const uint8_t cab[3] = {2, 0, 1}, bad[3] = {1, 0, 3};
        memcpy(words.data() + 3 * 5, bad, 3);
        memcpy(words.data() + 3 * 18, cab, 3);
        EXPECT_EQ(kit_fill_table("name_words", words.data(), words.size()), 1);
        const uint8_t staff_row[3] = {10, 11, 12};
        memcpy(staff.data() + 3, staff_row, 3);
        EXPECT_EQ(kit_fill_table("staff_names", staff.data(), staff.size()), 1);
    }
    // A row has 32 bytes. The tests read byte 4, which is 0 before the write and 1 after it, and
    // the name codes from byte 8.
    static const uint8_t* row(int table, int r) { return rankings_table(table) + 32 * r; }
    // name_timer holds the code under the cursor, and each press moves it by one without going
    // round the end here: from 2 to 0 takes two UP frames. The code must be from 0 to 49 and the
    // entry must still take input, or the loop does not finish.
    void type(int code) {
        // From the code under the cursor to code by down presses (or up when shorter).
        while (fighter(0)->name_timer != code)
            frame(fighter(0)->name_timer < code ? DOWN : UP);
        frame(); // a new press needs a frame without it before
        frame(ATTACK);
    }
};

TEST_F(MatchobjName, ThreeLettersThenEndWriteTheRowOfThePlayedTable) {
    type(2); // C
    type(0); // A
    type(1); // B
    EXPECT_EQ(fighter(0)->name_cursor, 3) << "the end/back choice";
    EXPECT_EQ(name(), codes({2, 0, 1, 49}));
    frame(ATTACK); // end
    EXPECT_EQ(fighter(0)->name_cursor, 5);
    EXPECT_EQ(game()->players_naming, 0);
    EXPECT_EQ(name(), codes({2, 0, 1, 42}));
    // The row is written 120 frames after the ending: 119 pass here and the next one writes it.
    for (int i = 0; i < 119; ++i)
        frame();
    EXPECT_EQ(row(0, 9)[4], 0) << "not yet";
    frame();
    EXPECT_EQ(fighter(0)->entry_state, 4);
    EXPECT_EQ(fighter(0)->entry_count, 60);
    // The length is given as 3 because the A in the middle is code 0.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(row(0, 9)) + 8, 3), codes({2, 0, 1}));
    EXPECT_EQ(row(0, 9)[4], 1);
    EXPECT_EQ(row(0, 8)[4], 0);
}

TEST_F(MatchobjName, TeamModesPastTwoNameTheThirdTableAndPlacesFromTenNone) {
    game()->team_mode = 5;
    // Cursor 4 is the finishing step, so the first frame ends the entry and the 120 frames after
    // it reach the write.
    fighter(0)->name_cursor = 4; // finish now: the default name
    frame();
    for (int i = 0; i < 120; ++i)
        frame();
    EXPECT_EQ(row(2, 9)[4], 1);
    EXPECT_EQ(row(5, 9)[4], 0) << "the table the team mode would name";
    SetUp();
    // ranking_place stays at 9, so it is ranking_place_a alone that keeps the row from being
    // written.
    fighter(0)->ranking_place_a = 10;
    const std::vector<uint8_t> before(rankings_table(0), rankings_table(0) + 2816);
    fighter(0)->name_cursor = 4;
    // 125 frames are more than the 121 the first case needed, so unchanged bytes mean that the
    // write was skipped and is not merely still to come.
    for (int i = 0; i < 125; ++i)
        frame();
    EXPECT_EQ(fighter(0)->entry_state, 4);
    EXPECT_EQ(std::vector<uint8_t>(rankings_table(0), rankings_table(0) + 2816), before);
}

TEST_F(MatchobjName, DownRaisesUpLowersModuloFiftyAndALetterGivesThreeHundredFrames) {
    frame(UP);
    EXPECT_EQ(fighter(0)->name_timer, 49);
    EXPECT_EQ(name()[0], char(49));
    frame(DOWN);
    EXPECT_EQ(fighter(0)->name_timer, 0);
    frame(DOWN | UP);
    EXPECT_EQ(fighter(0)->name_timer, 0) << "both: no move";
    const int16_t timer = fighter(0)->entry_timer;
    frame(ATTACK);
    // The frame takes its usual 1 from the timer and the letter adds 300, so 2397 would become
    // 2696.
    EXPECT_EQ(fighter(0)->entry_timer, timer - 1 + 300);
    EXPECT_EQ(fighter(0)->name_cursor, 1);
    EXPECT_EQ(fighter(0)->name_letter, 1);
}

TEST_F(MatchobjName, BackAtSlotZeroStaysThereAndBackFromTheChoiceReturnsToSlotTwo) {
    // Code 48 is back. With no slot before this one, the cursor stays and the slot starts again at
    // code 0.
    fighter(0)->name_timer = 48;
    frame(ATTACK);
    EXPECT_EQ(fighter(0)->name_cursor, 0);
    EXPECT_EQ(fighter(0)->name_letters[0], 0);
    type(7);
    type(8);
    type(9);
    EXPECT_EQ(fighter(0)->name_cursor, 3);
    // The choice opens on end (49), so one step off it gives back (48).
    frame(DOWN); // back
    EXPECT_EQ(name()[3], char(48));
    frame(ATTACK);
    EXPECT_EQ(fighter(0)->name_cursor, 2);
    EXPECT_EQ(name()[3], char(42));
    // Going back picks up the code already typed in slot 2, the 9, and does not restart at A.
    EXPECT_EQ(fighter(0)->name_timer, 9);
}

TEST_F(MatchobjName, StartEndsAtOnceWithUntouchedSlotsBlankAndAnEmptyNameADefault) {
    type(2);
    frame(START);
    EXPECT_EQ(fighter(0)->name_cursor, 5);
    // Only the confirmed C is kept. The slot under the cursor counts as untouched too and becomes
    // blank.
    EXPECT_EQ(name(), codes({2, 42, 42, 42}));
    SetUp();
    const uint16_t mark = random_mark();
    frame(START);
    EXPECT_EQ(draws_since(mark), 1) << "one draw for the default";
    const std::string def = name().substr(0, 3);
    // The table filled in SetUp holds two names, and the test accepts either, so it does not
    // depend on which one the draw picks.
    EXPECT_TRUE(def == codes({3, 4, 5}) || def == codes({23, 24, 25})) << def;
    EXPECT_EQ(fighter(0)->name_letter, 7);
}

TEST_F(MatchobjName, WithoutInputTheEntryEndsWithItsTimer) {
    // With 3 on the timer, two frames leave the entry open and the third brings it to 0 and ends
    // it.
    fighter(0)->entry_timer = 3;
    frame();
    frame();
    EXPECT_EQ(fighter(0)->name_cursor, 0);
    frame();
    EXPECT_EQ(fighter(0)->name_cursor, 5);
}

TEST_F(MatchobjName, TheFilterGivesADefaultOrAStaffNameOnFixtures) {
    filter_fixtures();
    type(2);
    type(0);
    type(1);
    frame(ATTACK);
    EXPECT_EQ(name().substr(0, 3), codes({10, 11, 12})) << "word 18: staff row 1";
    SetUp();
    filter_fixtures();
    type(1);
    type(0);
    type(3);
    // The mark is taken after the typing, so the counted draw belongs to the frame that ends the
    // entry.
    const uint16_t mark = random_mark();
    frame(ATTACK);
    EXPECT_EQ(draws_since(mark), 1);
    const std::string def = name().substr(0, 3);
    EXPECT_TRUE(def == codes({3, 4, 5}) || def == codes({23, 24, 25})) << "word 5: a default";
    SetUp();
    filter_fixtures();
    type(4);
    type(4);
    type(4);
    frame(ATTACK);
    EXPECT_EQ(name().substr(0, 3), codes({4, 4, 4})) << "no word: kept";
}

TEST_F(MatchobjName, TheEntryLineShowsThePlaceItsEndingAndTheSlots) {
    frame(); // the blink is on: slot 0 shows its code
    const DrawLayerQueue* q = draw_layer_queue();
    std::vector<std::pair<int, std::string>> texts;
    for (int i = 0; i < q->scene_text_count; ++i)
        texts.push_back({q->scene_texts[i].x, q->scene_texts[i].text});
    // Place 9 is shown as 10, one more than its stored number. After the ending come the four
    // slots, 16 apart: the A under the cursor, two unfilled ones and the blank.
    const std::vector<std::pair<int, std::string>> expected = {
        {71, "1"}, {87, "0"}, {103, "^I"}, {135, "A"}, {151, "_"}, {167, "_"}, {183, " "}};
    EXPECT_EQ(texts, expected);
    // Only ranking_place changes and ranking_place_a keeps its 9, so the "1" shows which of the
    // two the line is drawn from.
    fighter(0)->ranking_place = 0;
    fighter(0)->side = 1;
    // The blink is set off with 5 frames left, so it does not switch on again during the one frame
    // drawn here.
    fighter(0)->name_blink = 0;
    fighter(0)->name_blink_timer = 5;
    frame();
    texts.clear();
    for (int i = 0; i < q->scene_text_count; ++i)
        texts.push_back({q->scene_texts[i].x, q->scene_texts[i].text});
    ASSERT_GE(texts.size(), 3u);
    EXPECT_EQ(texts[0], std::make_pair(445, std::string("1"))) << "no tens digit";
    EXPECT_EQ(texts[1], std::make_pair(461, std::string("^F")));
    EXPECT_EQ(texts[2], std::make_pair(493, std::string("_"))) << "the cursor while the blink is off";
}

TEST_F(MatchobjName, AStepPastTheTableDoesNothing) {
    fighter(0)->name_cursor = 9;
    const std::string before = name();
    frame(ATTACK);
    EXPECT_EQ(name(), before);
    EXPECT_EQ(fighter(0)->entry_count, 3600);
    // The cursor is put back on a valid slot, where this press would normally move it to 1, so
    // only the hold can explain that it stays.
    game()->name_entry_held = 1;
    fighter(0)->name_cursor = 0;
    frame(ATTACK);
    EXPECT_EQ(fighter(0)->name_cursor, 0) << "held";
}

} // namespace
