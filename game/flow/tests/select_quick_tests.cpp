// The quick selection: the grid and its cursors, the random roll, the colours and the colour-edit
// window, the pick rows and a whole arcade selection, on the program's own image (its grid,
// ratios and colours are the screen's tables).
#include "flow_fixture.h"
#include "game/effects/matchobj.h"
#include "game/flow/flow_views.h"
#include "game/flow/select.h"
#include "online/online_words.h"
#include "runtime/files.h"
#include "base/run_words.h"

namespace {

// The tests call the selection's functions directly, one call a frame, on the fighter records, the
// pads and the select work that these helpers fill. A cursor is put on a cell, the pad is held for
// a number of frames, and the cell, choice and character left behind are checked.
// SelectQuickScreen builds on this and runs the whole screen with its fade, moving each side
// through its steps by button presses. Random draws are counted by replaying the generator, so the
// tests can also hold the selection to an exact number of draws.
class SelectQuick : public FlowTest {
  protected:
    void SetUp() override {
        FlowTest::SetUp();
        // The rule flags are a global that several tests switch on or off, so the value found here
        // is put back in TearDown.
        kept_rules = port_rules;
        // The rolls start from the same random state in each test, so what they show can be
        // repeated.
        matchobj_random_reset();
        obj_reset_all();
        for (int side = 0; side < 2; ++side) {
            fighter(side)->side = uint8_t(side);
            // Cursor moves read the held buttons through this pointer; each side gets the pad of
            // its own number.
            fighter(side)->console_pad = pad(side);
        }
    }
    void TearDown() override {
        port_rules = kept_rules;
        online_match = 0;
        // -1 means that no side is kept.
        online_kept_side = -1;
        FlowTest::TearDown();
    }
    static Pad* pad(int n) { return reinterpret_cast<Pad*>(gmem_pad(n)); }
    static Fighter* record(int side) { return reinterpret_cast<Fighter*>(gmem_fighter(side)); }
    static SelectWork* work() { return select_work(); }
    // The side's cursor on (row, column) at the cell's centre, its choice and character the cell's.
    static void put_cursor(int side, int row, int column) {
        // The work stores the column first and the row second, the reverse of the arguments here.
        work()->cursor[side][0] = uint8_t(column);
        work()->cursor[side][1] = uint8_t(row);
        work()->choice[side] = uint8_t(select_grid_cell(row, column));
        // A cell runs from 0 to 48 on both axes, so 24 is its middle and an edge is six frames of
        // 4 away.
        select_cursor_position(side)[0] = select_cursor_position(side)[1] = 24;
        // The finish cell, the random cells and no cell, 48 and up, leave the character as it was.
        if (work()->choice[side] < 48) fighter(side)->character = work()->choice[side];
    }
    static int cell_of(int side) {
        // The cell is looked up from the cursor itself, so it can be compared with the stored
        // choice, which may lag behind it.
        return select_grid_cell(work()->cursor[side][1], work()->cursor[side][0]);
    }
    static void hold(int side, uint16_t held, int frames) {
        pad(side)->held = held;
        for (int i = 0; i < frames; ++i)
            select_move_cursor(record(side));
        // Let go at the end, so that the next call starts without buttons.
        pad(side)->held = 0;
    }
    static uint16_t random_pair() {
        // The first two bytes of the random state, high byte first, are taken as the generator's
        // position.
        const uint8_t* p = reinterpret_cast<uint8_t*>(random_state());
        return uint16_t(p[0] << 8 | p[1]);
    }
    // matchobj_random draws from the pair `from` to now.
    static int draws_since(uint16_t from) {
        const uint16_t now = random_pair();
        // The generator is set back to the old pair and drawn forward until the new pair comes up
        // again, which counts the draws and leaves the state where it was. A full cycle would
        // count as none, and the limit ends the search if the pair is not met.
        uint8_t* p = reinterpret_cast<uint8_t*>(random_state());
        p[0] = uint8_t(from >> 8);
        p[1] = uint8_t(from);
        int n = 0;
        while (random_pair() != now && n < 50000) {
            matchobj_random();
            ++n;
        }
        return n;
    }
    uint32_t kept_rules = 0;
};

TEST_F(SelectQuick, TheGridHoldsTheFightersAndAnythingOutsideIsNoCell) {
    // 52 is the answer for no cell, both for empty corners inside the 12 by 12 grid and for
    // indexes of -1 or 12 outside it.
    const struct {
        int row, column, value;
    } cases[] = {{1, 4, 0},  {1, 5, 49},   {6, 5, 48}, {6, 10, 50}, {7, 10, 16}, {10, 7, 46},
                 {0, 0, 52}, {11, 11, 52}, {1, 3, 52}, {-1, 4, 52}, {4, 12, 52}, {12, 4, 52}};
    for (const auto& c : cases)
        EXPECT_EQ(select_grid_cell(c.row, c.column), c.value) << c.row << "," << c.column;
    // Every fighter, the finish cell and both random cells lie on the grid once.
    for (int v = 0; v <= 50; ++v) {
        // 0 to 47 are the fighters, 48 is the finish cell, and 49 and 50 are the random cells. A
        // value that was missing or there twice would make n differ from 1.
        int n = 0;
        for (int r = 0; r < 12; ++r)
            for (int c = 0; c < 12; ++c)
                n += select_grid_cell(r, c) == v;
        EXPECT_EQ(n, 1) << v;
    }
}

TEST_F(SelectQuick, EachSideStartsOnItsCellOrTheFighterItWasGiven) {
    // The word holds one fighter for each side, side 0 in the low byte and side 1 in the high
    // byte, with 0xFF for none.
    game()->quick_characters = 0xFFFF;
    select_cursor_start(0);
    select_cursor_start(1);
    EXPECT_EQ(work()->cursor[0][1], 1);
    EXPECT_EQ(work()->cursor[0][0], 4);
    EXPECT_EQ(work()->choice[0], 0);
    EXPECT_EQ(work()->cursor[1][1], 7);
    EXPECT_EQ(work()->cursor[1][0], 10);
    EXPECT_EQ(work()->choice[1], 16);
    game()->quick_characters = uint16_t(0xFF00 | 35); // side 0 given fighter 35, side 1 none
    select_cursor_start(0);
    select_cursor_start(1);
    EXPECT_EQ(work()->choice[0], 35);
    EXPECT_EQ(work()->choice[1], 16);
}

TEST_F(SelectQuick, HeldUpGoesStraightUpOnScreenACellIn12Frames) {
    put_cursor(0, 4, 4); // fighter 4
    // The grid is drawn turned, so up on screen is one row less and one column more. At 4 units a
    // frame on both axes, 12 frames cover the 48 of a cell and end on a centre again.
    hold(0, 0x1, 12);
    EXPECT_EQ(work()->cursor[0][1], 3);
    EXPECT_EQ(work()->cursor[0][0], 5);
    EXPECT_EQ(cell_of(0), 35);
    EXPECT_EQ(select_cursor_position(0)[0], 24);
    EXPECT_EQ(select_cursor_position(0)[1], 24);
    EXPECT_EQ(fighter(0)->character, 35);
}

TEST_F(SelectQuick, NoCellStopsTheCursorAtItsEdgeAndABlockedOneAxisMoveTurnsTheCorner) {
    put_cursor(0, 4, 1); // fighter 45: cells (3, 0), (3, 1) and (4, 0) are no cells
    // Left is less on both axes. Both reach 0 after six frames, and the other 14 cannot pass the
    // edge.
    hold(0, 0x4, 20);    // left
    EXPECT_EQ(cell_of(0), 45);
    EXPECT_EQ(select_cursor_position(0)[0], 0);
    EXPECT_EQ(select_cursor_position(0)[1], 0);
    put_cursor(0, 4, 1);
    // Six frames take the row position from 24 to 0, where it is blocked. The last five slide the
    // column position from 24 to 44.
    hold(0, 0x5, 11); // up and left: blocked on the row axis, it slides along the column
    EXPECT_EQ(cell_of(0), 45);
    EXPECT_EQ(select_cursor_position(0)[0], 44);
    EXPECT_EQ(select_cursor_position(0)[1], 0);
    hold(0, 0x5, 1); // at the corner it turns into (row - 1, column + 1)
    EXPECT_EQ(cell_of(0), 10);
    // The cursor enters the new cell from its corner: the column starts at 0 and the row at 44,
    // the last step inside the cell.
    EXPECT_EQ(select_cursor_position(0)[0], 0);
    EXPECT_EQ(select_cursor_position(0)[1], 44);
}

TEST_F(SelectQuick, AFighterThatCannotBePickedLeavesTheLastPickableShown) {
    put_cursor(0, 4, 4); // fighter 4; fighter 44 lies right of it on the column axis
    fighter(0)->team[0] = 44;
    fighter(0)->team_size = 1;
    // In six frames the column position reaches 48 and crosses into the next cell, while the row
    // position has only come to 0 and has not crossed. That lands on 44 and not on 35.
    hold(0, 0x1, 6);
    EXPECT_EQ(cell_of(0), 44);
    // The choice follows the cell under the cursor, and only the character keeps the last fighter
    // that may be picked.
    EXPECT_EQ(work()->choice[0], 44);
    EXPECT_EQ(fighter(0)->character, 4);
    // Online the withheld fighters are not pickable either.
    online_match = 1;
    // The team is emptied so that being withheld online is the only reason left to refuse fighter
    // 45.
    fighter(0)->team_size = 0;
    put_cursor(0, 4, 2);   // fighter 13; fighter 45 is left of it
    // Six frames bring the column position from 24 to 0, and the seventh crosses into the cell.
    hold(0, 0x4 | 0x2, 7); // down and left: -column
    EXPECT_EQ(cell_of(0), 45);
    EXPECT_EQ(fighter(0)->character, 13);
}

TEST_F(SelectQuick, TheFinishCellCountsOnlyAfterTheFirstPickOfARatioTeam) {
    // 0 members means that the player ends the team, which is what the finish cell is for.
    game()->team_members = 0;
    put_cursor(0, 5, 5); // fighter 9, the finish cell below it on the row axis
    fighter(0)->team_size = 0;
    // Two directions together move on one axis only, again a whole cell in 12 frames.
    hold(0, 0x2 | 0x8, 12); // down and right: +row
    EXPECT_EQ(cell_of(0), 48);
    EXPECT_EQ(fighter(0)->character, 9);
    // Putting the cursor back also sets the character to 9 again, so the 48 below must come from
    // this move.
    put_cursor(0, 5, 5);
    fighter(0)->team[0] = 3;
    fighter(0)->team_size = 1;
    hold(0, 0x2 | 0x8, 12);
    EXPECT_EQ(fighter(0)->character, 48);
    game()->team_members = 3; // fixed sizes never offer it
    put_cursor(0, 5, 5);
    hold(0, 0x2 | 0x8, 12);
    EXPECT_EQ(fighter(0)->character, 9);
}

TEST_F(SelectQuick, ARandomCellShowsANewFighterEvery4FramesOneDrawARoll) {
    put_cursor(0, 1, 5); // random cell 49
    // A timer of 1 makes the first call roll at once, so 400 frames at one roll every 4 give
    // exactly 100.
    work()->roll_timer[0] = 1;
    work()->roll[0] = 0;
    fighter(0)->team[0] = 7;
    fighter(0)->team_size = 1;
    std::vector<int> shown;
    const uint16_t before = random_pair();
    for (int frame = 0; frame < 400; ++frame) {
        const uint8_t was = work()->roll[0];
        select_random_roll(record(0));
        // The first frame is taken without a change, because the first roll may be the 0 that was
        // already there.
        if (work()->roll[0] != was || frame == 0) shown.push_back(work()->roll[0]);
    }
    // One draw a roll, even though a picked member and the last fighter shown are left out: an
    // unwanted result is not drawn again. Another number of draws would shift every later random
    // event of the game.
    EXPECT_EQ(draws_since(before), 100);
    ASSERT_EQ(shown.size(), 100u);
    for (size_t i = 0; i < shown.size(); ++i) {
        EXPECT_NE(shown[i], 7) << "a picked member rolled";
        if (i) {
            // Two equal rolls in a row would also have been missed by the change test above, so
            // the count of 100 depends on this too.
            EXPECT_NE(shown[i], shown[i - 1]);
        }
        EXPECT_LT(shown[i], 48);
    }
    // Off the random cells nothing is drawn.
    put_cursor(0, 1, 4);
    const uint16_t off = random_pair();
    for (int frame = 0; frame < 20; ++frame)
        select_random_roll(record(0));
    EXPECT_EQ(draws_since(off), 0);
}

TEST_F(SelectQuick, AfterAPickTheCursorTakesTheDiagonalTowardTheMiddle) {
    const struct {
        int side, row, column, picked, next;
    } cases[] = {{0, 1, 4, 0, 11}, {1, 7, 10, 16, 28}, {0, 10, 7, 46, 31}};
    for (const auto& c : cases) {
        put_cursor(c.side, c.row, c.column);
        // The team is filled in as a pick leaves it, since the next cursor position is looked for
        // after the member is stored.
        fighter(c.side)->team[0] = uint8_t(c.picked);
        fighter(c.side)->team_size = 1;
        select_cursor_next(record(c.side));
        EXPECT_EQ(work()->choice[c.side], c.next) << c.picked;
        EXPECT_EQ(fighter(c.side)->character, c.next) << c.picked;
    }
}

TEST_F(SelectQuick, ButtonsGiveTheirColoursAndTheColourEditWindowOnlyActsUnderItsFlag) {
    // 0x100, 0x200 and 0x400 are the punches and 0x10, 0x20 and 0x40 the kicks, light to heavy.
    // All three of one group give 6 or 7; two of a group, a mix of both, start or nothing fall
    // back to 0.
    const struct {
        uint32_t buttons;
        int colour;
    } cases[] = {{0x100, 0}, {0x200, 1}, {0x400, 2},  {0x10, 3},  {0x20, 4},  {0x40, 5},
                 {0x700, 6}, {0x70, 7},  {0x8000, 0}, {0x300, 0}, {0x110, 0}, {0, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(select_full_button_colour(c.buttons), c.colour) << std::hex << c.buttons;

    // Without the rule the filter passes the buttons on and the window neither opens nor answers.
    port_rules &= ~RULE_COLOUR_EDIT;
    EXPECT_EQ(select_buttons_filter(0x300), 0x300u);
    EXPECT_EQ(select_colour_edit_open(0, 0, 0x100), 0u);
    EXPECT_EQ(select_colour_edit_step(0, 0x200), 0u);
    EXPECT_EQ(select_colour_edit(0)->frames, 0);

    port_rules |= RULE_COLOUR_EDIT;
    // Two of one group are completed to all three, so 0x300 becomes 0x700 and stands for colour 6.
    // One punch with one kick is left alone.
    EXPECT_EQ(select_buttons_filter(0x300), 0x700u);
    EXPECT_EQ(select_buttons_filter(0x30), 0x70u);
    EXPECT_EQ(select_buttons_filter(0x110), 0x110u);
    EXPECT_EQ(select_buttons_filter(0x100), 0x100u);
    EXPECT_EQ(select_colour_edit_open(1, 2, 0x300), 0x300u); // several buttons: no window
    EXPECT_EQ(select_colour_edit(1)->frames, 0);
    // A single button opens the window, and the answer is the whole group that a second button of
    // it would complete.
    EXPECT_EQ(select_colour_edit_open(1, 2, 0x100), 0x700u);
    EXPECT_EQ(select_colour_edit_step(1, 0x10), 0u); // a kick is not of the group
    // The window is still open after the wrong button. A second punch completes the group and
    // closes it at once.
    EXPECT_EQ(select_colour_edit_step(1, 0x400), 0x700u);
    EXPECT_EQ(select_colour_edit(1)->frames, 0);
    // Unanswered, the window closes after its three frames.
    select_colour_edit_open(0, 0, 0x20);
    // Three idle steps use up the window's frames.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(select_colour_edit_step(0, 0), 0u);
    EXPECT_EQ(select_colour_edit(0)->frames, 0);
    // 0x10 is in the group of the 0x20 that opened the window, so only the lateness of the press
    // makes this 0.
    EXPECT_EQ(select_colour_edit_step(0, 0x10), 0u);
}

TEST_F(SelectQuick, TheColourEditWindowLeavesTheSidePoolAlone) {
    port_rules |= RULE_COLOUR_EDIT | RULE_SIDE_POOL;
    // A copy of the side pool's bytes is taken before the window is used, to be compared byte for
    // byte at the end.
    std::vector<uint8_t> pool(gmem_match_entry_word(), gmem_match_entry_word() + sizeof(SidePool));
    // Both sides go through every way a window can go: opened, left waiting, answered, opened
    // again and cleared.
    for (int side = 0; side < 2; ++side) {
        select_colour_edit_open(side, 1, 0x100);
        select_colour_edit_step(side, 0);
        select_colour_edit_step(side, 0x200);
        select_colour_edit_open(side, 2, 0x10);
        select_colour_edit_clear(side);
    }
    EXPECT_EQ(0, memcmp(pool.data(), gmem_match_entry_word(), pool.size()));
}

TEST_F(SelectQuick, AMirrorMatchOfTwoHumansGivesTheSecondSideTheLowestFreeColour) {
    // 3 has the bits of both sides, so both are players.
    game()->players_in = 3;
    fighter(0)->team[0] = 12;
    fighter(0)->colour[0] = 4;
    fighter(0)->team_size = 1;
    fighter(1)->team[0] = 12;
    // Colour 4 is worn by the same fighter on the other side, so the search starts from 0 and not
    // from the colour after 4.
    EXPECT_EQ(select_free_colour(record(1), 0, 4), 0);
    EXPECT_EQ(select_free_colour(record(1), 0, 2), 2);
    fighter(0)->colour[0] = 0;
    // With 0 taken as well as wanted, the lowest free one is 1.
    EXPECT_EQ(select_free_colour(record(1), 0, 0), 1);
    // Against the computer (one side in) the colour is the one asked.
    game()->players_in = 1;
    work()->sides = 0;
    EXPECT_EQ(select_free_colour(record(1), 0, 0), 0);
    // The full screen's rule goes upward from the wanted colour and wraps after 7.
    fighter(0)->team[1] = 12;
    fighter(0)->colour[0] = 7;
    fighter(0)->colour[1] = 0;
    // 7 is taken, the search wraps to 0, which is taken too, and ends at 1.
    EXPECT_EQ(select_full_free_colour(1, 0, 7), 1);
    EXPECT_EQ(select_full_free_colour(1, 0, 4), 4);
    fighter(1)->team[0] = 0xFF;
    // An empty team slot, 0xFF, gives colour 0 whatever was asked.
    EXPECT_EQ(select_full_free_colour(1, 0, 4), 0);
}

// A whole screen, one frame a call, with the fade run as the frame loop does.
class SelectQuickScreen : public SelectQuick {
  protected:
    void SetUp() override {
        SelectQuick::SetUp();
        GameStateView* g = game();
        // The third byte is 1 for the selection; the screen moves it on to 2 when it ends, as the
        // arcade test checks.
        const uint8_t mode[4] = {2, 1, 1, 0};
        memcpy(g->mode, mode, 4);
        g->quick_select_setting = 1;
        g->quick_characters = 0xFFFF;
        // A plan of pieces that ends at once (the game's own plan is its data).
        std::vector<uint8_t> plans = kit_table_bytes("quick_object_plans");
        // The first row is already the end, so no pieces are made and these tests see only the
        // selection's own logic.
        plans[0] = 0x80;
        kit_fill_table("quick_object_plans", plans.data(), plans.size());
    }
    int frame(uint16_t pressed0 = 0, uint16_t held0 = 0) {
        pad(0)->pressed = pressed0;
        pad(0)->held = held0;
        // The screen runs before the transition, so a fade it starts is already stepped in the
        // same frame.
        const int ended = flow_select_screen();
        scene_run_transition();
        // No disc here: the queued files count as read by the next frame.
        if (game_files_pending()) scene_cancel_file_load();
        // The buttons are cleared after the frame, so a press lasts one frame and a call without
        // arguments has none.
        pad(0)->pressed = 0;
        pad(0)->held = 0;
        return ended;
    }
    // Frames without buttons until the side's row reaches its step (at most n frames).
    void until_step(int side, int step, int n = 200) {
        // The limit keeps a stuck step from looping for ever; the check after the loop then fails
        // with the step it stopped at.
        for (int i = 0; i < n && work()->side_step[side] != step; ++i)
            frame();
        ASSERT_EQ(work()->side_step[side], step);
    }
    void until_stage(int side, int stage, int n = 200) {
        // The same wait for the stage inside a step, which is kept in state[0].
        for (int i = 0; i < n && fighter(side)->state[0] != stage; ++i)
            frame();
        ASSERT_EQ(fighter(side)->state[0], stage);
    }
};

TEST_F(SelectQuickScreen, PlayModesGiveTheirKindsAndRows) {
    const struct {
        int play_mode, kind, first_cursor;
    } cases[] = {{0, 0, CURSOR_GROOVE}, {1, 2, CURSOR_GROOVE}, {2, 1, CURSOR_STAGE}, {3, 3, CURSOR_STAGE}};
    for (const auto& c : cases) {
        // Each case starts from a clean program, because the kind and the joined sides of the last
        // case would otherwise carry over.
        kit_reset();
        SetUp();
        game()->play_mode = uint8_t(c.play_mode);
        game()->players_joining = 1;
        game()->chosen_by = 1;
        // Five frames cover the start, the set-up and the opening, and let the first step set its
        // cursor kind.
        for (int i = 0; i < 5; ++i)
            frame();
        EXPECT_EQ(work()->kind, c.kind) << c.play_mode;
        EXPECT_EQ(select_cursor_kind(record(0)), c.first_cursor) << c.play_mode;
        if (c.kind == 1) {
            // Only side 0 was joining, so the second bit comes from the mode itself.
            EXPECT_EQ(work()->sides, 3) << "versus joins both sides";
        }
        if (c.kind == 3) {
            EXPECT_EQ(work()->members_to_pick, 1);
        }
        // Training starts on stage 10 and versus on 11, the random one; the other two start on 0.
        EXPECT_EQ(gmem_stage_number()[0], c.kind == 3 ? 10 : c.kind == 1 ? 11 : 0) << c.play_mode;
    }
}

TEST_F(SelectQuickScreen, AnArcadeSelectionPicksGrooveTeamColoursAndRatio) {
    game()->play_mode = PLAY_ARCADE;
    game()->players_joining = 1;
    game()->team_members = 0;
    // A known start value for the frame counter, so that the last check can tell it has moved.
    game()->match_frames = 6;
    frame(); // the start
    frame(); // the set-up
    // The position is taken after the set-up, so only draws made by the picks are counted.
    const uint16_t after_setup = random_pair();
    frame(); // the opening
    ASSERT_EQ(work()->step, 2);
    until_stage(0, 1);
    // The groove list moves one entry a press, so two presses of down go from 0 to 2.
    frame(0x2);
    frame(0x2);
    EXPECT_EQ(fighter(0)->team_groove, 2);
    frame(0x100);
    // The step changes only after the confirm wait, so the test waits for the step first and then
    // for its stage 1, where buttons count.
    until_step(0, 1);
    until_stage(0, 1);
    EXPECT_EQ(fighter(0)->character, 0);
    frame(0x20); // medium kick on fighter 0: colour 4, the cursor on to 11
    EXPECT_EQ(fighter(0)->team[0], 0);
    EXPECT_EQ(fighter(0)->colour[0], 4);
    EXPECT_EQ(work()->choice[0], 11);
    until_stage(0, 1);
    frame(0x100); // light punch on 11: colour 0
    EXPECT_EQ(fighter(0)->team[1], 11);
    EXPECT_EQ(fighter(0)->colour[1], 0);
    until_stage(0, 1);
    // On one axis a cell takes 12 frames, so this is one cell and the 36 frames below are three.
    for (int i = 0; i < 12; ++i)
        frame(0, 0x2 | 0x4); // down and left: one cell back on the column axis
    for (int i = 0; i < 36; ++i)
        frame(0, 0x2 | 0x8); // down and right: three cells on the row axis
    ASSERT_EQ(work()->choice[0], 48);
    EXPECT_EQ(fighter(0)->character, 48);
    // The finish cell is not stored as a member: the size stays at the two fighters picked.
    frame(0x100); // the finish cell ends a team of two
    EXPECT_EQ(fighter(0)->team_size, 2);
    until_step(0, 2);
    until_stage(0, 1);
    frame(0x8); // ratio choice 1
    frame(0x100);
    until_step(0, 3);
    int ended = 0;
    // After the last step the screen still has to fade out, and its return value turns to 1 only
    // when that is over.
    for (int i = 0; i < 200 && !ended; ++i)
        ended = frame();
    ASSERT_EQ(ended, 1) << "step " << int(work()->step) << " side step " << int(work()->side_step[0])
                        << " stage " << int(fighter(0)->state[0]) << "/" << int(fighter(0)->state[3])
                        << " timer " << fighter(0)->action_timer << " mode3 " << int(game()->mode[3])
                        << " fade " << scene_fade()->active << "/" << scene_fade()->frames_left << " sides "
                        << int(work()->sides);
    EXPECT_EQ(draws_since(after_setup), 0) << "nothing of these picks draws";
    // Unused slots stay 255. The extra of 2 for the first member and 0 for the second comes from
    // ratio choice 1 of a team of two; the order lists three places even so.
    const uint8_t team[4] = {0, 11, 255, 255}, colour[3] = {4, 0, 255}, extra[3] = {2, 0, 255},
                  order[4] = {0, 1, 2, 255};
    EXPECT_EQ(0, memcmp(fighter(0)->team, team, 4));
    EXPECT_EQ(0, memcmp(fighter(0)->colour, colour, 3));
    EXPECT_EQ(0, memcmp(fighter(0)->ratio_extra, extra, 3));
    EXPECT_EQ(0, memcmp(fighter(0)->team_order, order, 4));
    // The first fighter to play is copied from member 0: fighter 0 in colour 4.
    EXPECT_EQ(fighter(0)->next_character, 0);
    EXPECT_EQ(fighter(0)->next_colour, 4);
    EXPECT_EQ(game()->mode[2], 2);
    EXPECT_EQ(game()->mode[3], 0);
    // The joining side is moved over: its bit is now in players_in and gone from players_joining.
    EXPECT_EQ(game()->players_in, 1);
    EXPECT_EQ(game()->players_joining, 0);
    EXPECT_GT(game()->match_frames, 6u);
}

TEST_F(SelectQuickScreen, GrooveSpinsWithStartAndTheConfirmWaitFollowsTheKind) {
    game()->play_mode = PLAY_ARCADE;
    game()->players_joining = 1;
    for (int i = 0; i < 3; ++i)
        frame();
    until_stage(0, 1);
    // Start begins the spin, and with the seven frames after it there are two steps of 4 frames:
    // up from 0 wraps to 5, then 4.
    frame(0x8000); // the spin: a step up every 4 frames
    for (int i = 0; i < 7; ++i)
        frame();
    EXPECT_EQ(work()->groove_cursor[0], 4); // 0 -> 5 -> 4
    // A second press of start stops the spin. The value is read after it, and eight more frames,
    // enough for two steps, must not change it.
    frame(0x8000);
    const uint8_t g = work()->groove_cursor[0];
    for (int i = 0; i < 8; ++i)
        frame();
    EXPECT_EQ(work()->groove_cursor[0], g);
    frame(0x40);
    EXPECT_EQ(fighter(0)->state[0], 2);
    // 32 is the confirm wait of kind 0, the same length as the long flash of the confirmed frame.
    EXPECT_EQ(fighter(0)->action_timer, 32);
    work()->kind = 1;
    // The wait is looked up from the kind at the moment of the call. The 9 frames of versus leave
    // room for its flash of 8.
    EXPECT_EQ(select_confirm_wait(), 9);
    work()->kind = 3;
    EXPECT_EQ(select_confirm_wait(), 9);
    work()->kind = 2;
    EXPECT_EQ(select_confirm_wait(), 32);
}

TEST_F(SelectQuickScreen, StepsAndKindsFromAStateOutsideTheirTablesRunNothing) {
    game()->play_mode = PLAY_ARCADE;
    game()->players_joining = 1;
    for (int i = 0; i < 3; ++i)
        frame();
    // There is no row of steps for this kind, so the call has to return without running anything.
    work()->kind = 9;
    select_side_step(record(0));
    work()->kind = 0;
    // The arcade row has no step 4, although versus and training do, so the limit depends on the
    // kind.
    work()->side_step[0] = 4;
    select_side_step(record(0));
    work()->side_step[0] = 0;
    work()->cursor[0][0] = 200; // a cursor outside the grid reads as no cell
    pad(0)->held = 0x1;
    select_move_cursor(record(0));
    // Column 200 reads as 52, no cell, so even with up held the move does not look outside the
    // grid.
    EXPECT_EQ(work()->choice[0], 52);
    work()->step = 7;
    EXPECT_EQ(flow_select_screen(), 0);
}

TEST_F(SelectQuickScreen, VersusStageAndHandicapTheFirstToConfirmLeads) {
    game()->play_mode = PLAY_VERSUS;
    for (int i = 0; i < 5; ++i)
        frame();
    ASSERT_EQ(select_cursor_kind(record(0)), CURSOR_STAGE);
    EXPECT_EQ(gmem_stage_number()[0], 11);
    // The stage step takes buttons in its stage 3, not in stage 1 as the picks do.
    until_stage(0, 3);
    frame(0x1); // up: 11 -> 10, wrapping in 12
    EXPECT_EQ(gmem_stage_number()[0], 10);
    frame(0x2);
    frame(0x2); // 11 -> 0
    EXPECT_EQ(gmem_stage_number()[0], 0);
    frame(0x1); // back to 11 (random)
    const uint16_t before = random_pair();
    // Position 11 is random, and the confirm replaces it with a real stage, so the number is below
    // 11 from then on.
    frame(0x100); // side 0 confirms the random stage: one draw, a stage 0-10
    EXPECT_EQ(draws_since(before), 1);
    EXPECT_LT(gmem_stage_number()[0], 11);
    // The other side notices the confirm on its own next turn, which this frame gives it.
    frame();
    EXPECT_EQ(fighter(1)->state[0], 4) << "the other side only advances";
    EXPECT_EQ(work()->confirmed[1], 1);
    // The handicap: 8 by default, kept within 0-8, the arrow word 3 between the ends.
    work()->side_step[0] = work()->side_step[1] = 4;
    // Stage 0 makes the step start over, which sets the default of 8 for both sides.
    fighter(0)->state[0] = fighter(1)->state[0] = 0;
    frame();
    EXPECT_EQ(work()->choice[0], 8);
    // At the top of the range only lowering is possible: right for side 0 and left for side 1, as
    // the two sides mirror each other.
    EXPECT_EQ(select_arrow_word(record(0)), 2);
    EXPECT_EQ(select_arrow_word(record(1)), 1);
    frame(0x4); // side 0's inner direction is left: already at 8
    EXPECT_EQ(work()->choice[0], 8);
    frame(0x8);
    EXPECT_EQ(work()->choice[0], 7);
    EXPECT_EQ(select_arrow_word(record(0)), 3);
    // Seven presses go from 7 down to 0, and the other three must not pass the end.
    for (int i = 0; i < 10; ++i)
        frame(0x8);
    EXPECT_EQ(work()->choice[0], 0);
    EXPECT_EQ(select_arrow_word(record(0)), 1);
    frame(0x100);
    // Only side 0 confirmed, yet both values are stored: its own 0 and the 8 that side 1 stood at.
    EXPECT_EQ(game()->versus_life[0], 0);
    EXPECT_EQ(game()->versus_life[1], 8);
}

TEST_F(SelectQuickScreen, TrainingSwitchesTheSamePlayerToTheDummysSide) {
    game()->play_mode = PLAY_TRAINING;
    game()->chosen_by = 1;
    for (int i = 0; i < 3; ++i)
        frame();
    EXPECT_EQ(work()->sides, 1);
    EXPECT_EQ(work()->members_to_pick, 1);
    work()->side_step[0] = 4; // pick_switch_side
    // One frame does the whole switch: side 0 is done at step 5, side 1's bit joins the mask, 1 |
    // 2 = 3, and side 1 starts at step 1.
    frame();
    EXPECT_EQ(work()->side_step[0], 5);
    EXPECT_EQ(work()->sides, 3);
    EXPECT_EQ(work()->side_step[1], 1);
    EXPECT_EQ(gmem_select_toggle()[0], 1);
}

TEST_F(SelectQuickScreen, TheKeptSideOnlineSkipsItsPicksAndKeepsItsTeam) {
    game()->play_mode = PLAY_VERSUS;
    online_match = 1;
    online_kept_side = 1;
    const uint8_t team[4] = {20, 21, 22, 255}, colour[4] = {1, 2, 3, 255};
    // The team is written before the first frame, because the start and the set-up are what could
    // wipe it.
    memcpy(fighter(1)->team, team, 4);
    memcpy(fighter(1)->colour, colour, 4);
    fighter(1)->team_size = 3;
    fighter(1)->team_groove = 4;
    frame();
    frame();
    EXPECT_EQ(0, memcmp(fighter(1)->team, team, 4));
    EXPECT_EQ(fighter(1)->team_groove, 4);
    // Its stage step runs; the groove, fighter and ratio picks are skipped, the handicap is 8.
    work()->side_step[0] = work()->side_step[1] = 1;
    for (int i = 0; i < 5; ++i)
        frame();
    // Side 1 goes from step 1 to 5 within these frames without a button being pressed, so each
    // skipped pick must give way by itself.
    EXPECT_EQ(work()->side_step[1], 5);
    EXPECT_EQ(select_cursor_kind(record(1)), CURSOR_DONE);
    EXPECT_EQ(game()->versus_life[1], 8);
    EXPECT_EQ(0, memcmp(fighter(1)->team, team, 4));
}

TEST_F(SelectQuickScreen, VersusAgainstTheComputerHandsTheHumansPadToEachSideInTurn) {
    game()->play_mode = PLAY_VERSUS;
    game()->chosen_by = 2; // the human plays on pad 1
    flow_settings()->versus_computer = 1;
    port_rules |= RULE_VERSUS_PAD_TURNS;
    for (int i = 0; i < 4; ++i)
        frame();
    // While side 0 is choosing it has the human's pad, and side 1 gets pad 2, one that neither
    // side normally uses.
    EXPECT_EQ(fighter(0)->console_pad, pad(1));
    EXPECT_EQ(fighter(1)->console_pad, pad(2));
    // Step 5 is the end of the versus row, and that is what hands the pad over on the next frame.
    work()->side_step[0] = 5; // side 0 done
    frame();
    EXPECT_EQ(fighter(0)->console_pad, pad(2));
    EXPECT_EQ(fighter(1)->console_pad, pad(1));
    port_rules &= ~RULE_VERSUS_PAD_TURNS; // without the rule the pads stay
    // The pads are set to their plain values first, so that any change made by the frame would
    // show.
    fighter(0)->console_pad = pad(0);
    fighter(1)->console_pad = pad(1);
    frame();
    EXPECT_EQ(fighter(0)->console_pad, pad(0));
}

TEST_F(SelectQuickScreen, MusicAlternatesWithTheSelectionFrames) {
    game()->play_mode = PLAY_ARCADE;
    game()->players_joining = 1;
    const uint32_t frames = game()->match_frames;
    for (int i = 0; i < 13; ++i)
        frame();
    // 13 frames are run and 10 are counted: the start, the set-up and the opening do not count.
    EXPECT_EQ(game()->match_frames, frames + 10) << "every selection frame counts";
}

TEST_F(SelectQuickScreen, TwoPunchesGiveColourZeroWithoutTheFlagAndSixThroughTheWindowWithIt) {
    // Two punches in one frame are completed to three by the filter, while 0x100 then 0x400 need
    // the window. A kick after a punch does not answer it, so the colour stays 0; without the flag
    // the first press alone decides.
    const struct {
        bool flag;
        uint16_t first, second;
        int colour;
    } cases[] = {{false, 0x300, 0, 0},    {false, 0x700, 0, 6},  {true, 0x300, 0, 6},
                 {true, 0x100, 0x400, 6}, {true, 0x10, 0x40, 7}, {true, 0x100, 0x10, 0},
                 {false, 0x100, 0x200, 0}};
    for (const auto& c : cases) {
        kit_reset();
        SetUp();
        port_rules = c.flag ? (port_rules | RULE_COLOUR_EDIT) : (port_rules & ~RULE_COLOUR_EDIT);
        game()->play_mode = PLAY_ARCADE;
        game()->players_joining = 1;
        for (int i = 0; i < 3; ++i)
            frame();
        // The groove step is passed over, and stage 0 below makes the fighter pick begin with its
        // own set-up, which takes the next frame.
        work()->side_step[0] = 1; // the fighter pick
        fighter(0)->state[0] = 0;
        frame();
        frame(c.first);
        frame(c.second);
        // The side did not move, so the pick is fighter 0, the one on side 0's starting cell.
        EXPECT_EQ(fighter(0)->team[0], 0) << c.first;
        EXPECT_EQ(fighter(0)->colour[0], c.colour) << c.flag << " " << std::hex << c.first << " " << c.second;
    }
}

} // namespace

namespace {

// Through the kit's frames: an arcade game for side 0 with the quick selection, the pads pressing
// and holding on a pattern (the pick, the cursor and the random cells all run).
KitPads quick_pads(uint64_t frame) {
    // The settings and the play mode are in place before the game is started, since the start
    // reads them to choose its screen. Doing it from the pad function makes it part of the
    // scenario, repeated in each replay.
    if (frame == 7) {
        GameStateView* g = view(game_state());
        g->quick_select_setting = 1;
        flow_settings()->quick_select = 1;
        g->play_mode = PLAY_ARCADE;
        flow_start_game(1);
    }

    static const uint32_t WORDS[8] = {0x20, 0x80, 0x80 | 0x10, 0x1, 0x40, 0x100, 0x8, 0x200};
    // The pads change word every 5 and every 7 frames, so over 8 words the pair repeats only after
    // 280 frames. They depend on the frame number alone, so each replay gets the same input.
    return KitPads{{WORDS[(frame / 5) % 8], WORDS[(frame / 7) % 8]}};
}

TEST_F(FlowTest, TheQuickSelectionIsDeterministicThroughTheKitsFrames) {
    // The set-up is empty because the pad function starts the game itself on frame 7.
    const KitScenario scenario = {"the quick selection", [] {}, quick_pads};
    kit_reset();
    trace_calls();
    kit_run_frames(60, quick_pads);
    // These three checks make sure that the scenario really reaches the running selection;
    // otherwise the comparisons below could pass on some other screen.
    EXPECT_EQ(view(game_state())->mode[2], 1) << "the game is in its selection";
    EXPECT_EQ(view(game_state())->mode[3], 1);
    EXPECT_EQ(select_work()->step, 2);
    kit_run_frames(300, quick_pads);
    // Either a finished step or a picked member is enough, so the check does not depend on the
    // exact timing of the pattern.
    EXPECT_GT(select_work()->side_step[0] + view(reinterpret_cast<Fighter*>(gmem_fighter(0)))->team_size, 0)
        << "the pads moved the side on";
    // The same 400 frames are run twice and must come out equal, which they would not if anything
    // outside the program state took part.
    const KitCheck twice = kit_check_twice(scenario, 400);
    EXPECT_EQ(twice.equal, 1) << twice.report;
    // The three points lie early, in the middle and late in the scenario, so a field missing from
    // the saved state has several chances to show as a difference.
    for (int save : {30, 120, 250}) {
        const KitCheck check = kit_check_save_load(scenario, save, 60);
        EXPECT_EQ(check.equal, 1) << save << ": " << check.report;
    }
}

} // namespace
