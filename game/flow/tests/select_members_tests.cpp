// The full selection's member steps on a small board built here: the pick and its colour, the
// confirm and the cursor moving on, the random cell's roll, the end cells, the picks the page
// clock makes, the colour-edit window with and without its run flag, and steps out of range.
#include "flow_fixture.h"
#include "game/effects/matchobj.h"
#include "game/flow/flow_views.h"
#include "game/flow/select.h"
#include "base/run_words.h"

namespace {

class SelectMembers : public FlowTest {
  protected:
    void SetUp() override {
        FlowTest::SetUp();
        if (!kept) kept_rules = port_rules;
        kept = true;
        // Row 3 of the board: a random cell, fighters 5 to 8, an empty cell and an end cell.
        memset(pointers()->board, SELECT_EMPTY, sizeof pointers()->board);
        const uint8_t row[] = {48, 5, 6, 7, 8, 128, 49};
        memcpy(pointers()->board + 3 * 16, row, sizeof row);
        std::vector<uint8_t> places = kit_table_bytes("select_full_places");
        std::fill(places.begin(), places.end(), 255);
        for (int c = 0; c < 7; ++c)
            if (row[c] < 52) {
                places[2 * row[c]] = uint8_t(c);
                places[2 * row[c] + 1] = 3;
            }
        ASSERT_EQ(kit_fill_table("select_full_places", places.data(), places.size()), 1);
        memset(pointers()->kinds, 13, sizeof pointers()->kinds);
        memset(pointers()->values, SELECT_EMPTY, sizeof pointers()->values);
        game()->players_joining = 3;
        flow_set_screen_word(3, 1000);
        for (int side = 0; side < 2; ++side) {
            FighterView* f = fighter(side);
            f->side = uint8_t(side);
            f->console_pad = pad(side);
            f->player_bit = uint8_t(1 << side);
            memset(f->team, 255, 4);
            memset(f->colour, 255, 4);
            work()->cursor[side][0] = 1;
            work()->cursor[side][1] = 3;
            work()->roll_timer[side] = 4;
            // In the open half of map cell 0, whose value over() sets.
            pointers()->pointer[side][0] = 20;
            pointers()->pointer[side][1] = 5;
        }
    }
    void TearDown() override {
        port_rules = kept_rules;
        FlowTest::TearDown();
    }
    static SelectPointers* pointers() { return select_pointers(); }
    static SelectFullWork* work() { return select_full_work(); }
    static Pad* pad(int n) { return reinterpret_cast<Pad*>(gmem_pad(n)); }
    static Fighter* record(int side) { return reinterpret_cast<Fighter*>(gmem_fighter(side)); }
    // The pointer of either side stands over board value v.
    static void over(int v) { pointers()->values[0] = uint8_t(v); }
    static uint8_t& step(int side) { return work()->side_steps[2 + side]; }
    static void frames(int side, int n, uint16_t pressed = 0) {
        for (int i = 0; i < n; ++i) {
            pad(side)->pressed = i == 0 ? pressed : 0;
            select_full_member_step(record(side));
        }
        pad(side)->pressed = 0;
    }
    uint32_t kept_rules = 0;
    bool kept = false;
};

TEST_F(SelectMembers, EnteringTheCharacterPageSetsHowManyPicksASideHas) {
    const struct {
        int team_mode, members, joining, step;
    } cases[] = {{0, 0, 1, 1}, {0, 3, 1, 1}, {0, 2, 1, 4},  {0, 1, 1, 7},
                 {1, 0, 1, 7}, {1, 3, 1, 7}, {0, 0, 0, 10}, {0, 4, 1, 0}};
    for (const auto& c : cases) {
        game()->team_mode = uint8_t(c.team_mode);
        game()->team_members = uint8_t(c.members);
        game()->players_joining = uint8_t(c.joining ? 1 : 2);
        step(0) = 0;
        select_full_member_step(record(0));
        EXPECT_EQ(step(0), c.step) << c.team_mode << " " << c.members << " " << c.joining;
    }
}

TEST_F(SelectMembers, APickTakesItsButtonsColourConfirmsAndTheCursorMovesOn) {
    // Side 1 already wears colour 4 on fighter 5: side 0's medium kick gets the next upward.
    fighter(1)->team[0] = 5;
    fighter(1)->colour[0] = 4;
    step(0) = 1;
    over(5);
    frames(0, 1, 0x20);
    FighterView* f = fighter(0);
    EXPECT_EQ(f->team[0], 5);
    EXPECT_EQ(f->colour[0], 5);
    EXPECT_EQ(step(0), 2);
    EXPECT_EQ(work()->status[0], 1);
    EXPECT_EQ(f->action_timer, 32);
    EXPECT_EQ(*gmem_screen_request() & 1, 1);
    // The confirm: picks + 1 at 28, then the cursor along row 3 to fighter 6.
    frames(0, 4);
    EXPECT_EQ(work()->picks[0], 0);
    frames(0, 1);
    EXPECT_EQ(work()->picks[0], 1);
    EXPECT_EQ(work()->status[0], 3);
    frames(0, 28);
    EXPECT_EQ(step(0), 3);
    EXPECT_EQ(work()->status[0], 2);
    EXPECT_EQ(work()->cursor[0][0], 2);
    EXPECT_EQ(f->team[1], 6);
    frames(0, 4);
    EXPECT_EQ(step(0), 3);
    frames(0, 1);
    EXPECT_EQ(step(0), 4);
    EXPECT_EQ(work()->status[0], 0);
    // The pointer over a fighter already picked leaves the cursor where it is.
    over(5);
    frames(0, 1);
    EXPECT_EQ(work()->cursor[0][0], 2);
    EXPECT_EQ(f->team[1], 6);
}

TEST_F(SelectMembers, ARandomCellRollsEveryThreeFramesWithoutDrawsUntilAButton) {
    step(0) = 1;
    over(48);
    const std::vector<uint8_t> pair(reinterpret_cast<uint8_t*>(random_state()),
                                    reinterpret_cast<uint8_t*>(random_state()) + 2);
    std::vector<int> seen;
    for (int i = 0; i < 10; ++i) {
        frames(0, 1);
        seen.push_back(fighter(0)->character);
    }
    // The order begins 22, 34, 40, 41; the roll timer starts at 4.
    EXPECT_EQ(seen, (std::vector<int>{22, 22, 22, 34, 34, 34, 40, 40, 40, 41}));
    EXPECT_EQ(0, memcmp(pair.data(), random_state(), 2));
    frames(0, 4, 0x100);
    EXPECT_EQ(fighter(0)->team[0], 41);
    EXPECT_EQ(fighter(0)->colour[0], 0);
    EXPECT_EQ(step(0), 2);
}

TEST_F(SelectMembers, AnEndCellWorksOnlyAfterTheFirstPick) {
    step(0) = 1;
    over(49);
    frames(0, 1);
    EXPECT_EQ(work()->cursor[0][0], 1);
    EXPECT_EQ(fighter(0)->team[0], 5);
    // After one pick the end cell takes the cursor and a button ends the team.
    work()->picks[0] = 1;
    step(0) = 4;
    frames(0, 1, 0x100);
    EXPECT_EQ(work()->cursor[0][0], 6);
    EXPECT_EQ(step(0), 10);
    EXPECT_EQ(work()->last_pick_mask & 1, 1);
    frames(0, 1);
    EXPECT_EQ(step(0), 11);
    EXPECT_EQ(work()->done_mask & 1, 1);
    EXPECT_EQ(fighter(0)->team_size, 1);
}

TEST_F(SelectMembers, AtClockZeroFixedSizesFillTheTeamWithTheFightersUnderTheCursor) {
    game()->team_members = 3;
    work()->picks[0] = 1;
    fighter(0)->team[0] = 5;
    work()->cursor[0][0] = 2;
    fighter(0)->character = 6;
    step(0) = 10;
    flow_set_screen_word(3, 0);
    std::vector<std::pair<int, int>> statuses; // (action_timer_2, status) where the status changes
    int last = -1;
    for (int i = 0; i < 200 && step(0) != 11; ++i) {
        frames(0, 1);
        if (work()->status[0] != last) statuses.push_back({fighter(0)->action_timer_2, work()->status[0]});
        last = work()->status[0];
    }
    EXPECT_EQ(step(0), 11);
    EXPECT_EQ(work()->picks[0], 3);
    EXPECT_EQ(fighter(0)->team_size, 3);
    EXPECT_EQ(fighter(0)->team[1], 6);
    EXPECT_EQ(fighter(0)->team[2], 7);
    EXPECT_EQ((std::vector<std::pair<int, int>>{
                  {0, 0}, {32, 1}, {29, 3}, {9, 2}, {2, 0}, {32, 1}, {29, 3}, {2, 0}}),
              statuses);
}

TEST_F(SelectMembers, AtClockZeroAFreeSizeWithNoPickForcesOne) {
    work()->picks[0] = 0;
    fighter(0)->character = 8;
    step(0) = 10;
    flow_set_screen_word(3, 0);
    frames(0, 1);
    EXPECT_EQ(step(0), 12);
    EXPECT_EQ(fighter(0)->team[0], 8);
    EXPECT_EQ(fighter(0)->colour[0], 0);
    EXPECT_EQ(work()->status[0], 1);
    EXPECT_EQ(work()->last_pick_mask & 1, 1);
    frames(0, 32);
    EXPECT_EQ(step(0), 12);
    EXPECT_EQ(work()->picks[0], 1);
    frames(0, 1);
    EXPECT_EQ(step(0), 11);
    EXPECT_EQ(fighter(0)->team_size, 1);
    // With picks made, the clock at 0 just ends the team.
    step(1) = 10;
    work()->picks[1] = 2;
    frames(1, 1);
    EXPECT_EQ(step(1), 11);
    EXPECT_EQ(fighter(1)->team_size, 2);
}

TEST_F(SelectMembers, ASecondPunchInTheWindowRecoloursOnlyUnderTheRunFlag) {
    for (const bool flag : {true, false}) {
        SetUp();
        port_rules = flag ? (kept_rules | RULE_COLOUR_EDIT) : (kept_rules & ~uint32_t(RULE_COLOUR_EDIT));
        const std::vector<uint8_t> pool(gmem_match_entry_word(), gmem_match_entry_word() + sizeof(SidePool));
        step(0) = 1;
        over(7);
        frames(0, 1, 0x100);
        EXPECT_EQ(fighter(0)->colour[0], 0) << flag;
        EXPECT_EQ(select_colour_edit(0)->frames, flag ? 3 : 0) << flag;
        frames(0, 1, 0x200);
        EXPECT_EQ(fighter(0)->colour[0], flag ? 6 : 0) << flag;
        EXPECT_EQ(0, memcmp(pool.data(), gmem_match_entry_word(), pool.size())) << flag;
    }
    // A second punch after the window's 3 frames changes nothing.
    SetUp();
    port_rules = kept_rules | RULE_COLOUR_EDIT;
    step(0) = 1;
    over(7);
    frames(0, 1, 0x100);
    frames(0, 3);
    frames(0, 1, 0x200);
    EXPECT_EQ(fighter(0)->colour[0], 0);
}

TEST_F(SelectMembers, StepsAndValuesOutOfRangeDoNothingAndReadNothingOutside) {
    for (int s : {13, 200, 255}) {
        step(0) = uint8_t(s);
        const std::vector<uint8_t> before(gmem_select_state(), gmem_select_state() + 32);
        select_full_member_step(record(0));
        EXPECT_EQ(0, memcmp(before.data(), gmem_select_state(), before.size())) << s;
    }
    // A pointer value with no place, a cursor off the board, a random index past the order.
    step(0) = 1;
    over(200);
    work()->cursor[0][0] = 40;
    work()->random_index[0] = 90;
    frames(0, 1);
    EXPECT_EQ(work()->cursor[0][0], 40);
    EXPECT_EQ(fighter(0)->character, 255);
}

} // namespace
