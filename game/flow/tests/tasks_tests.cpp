// The mode tables: bounded dispatch by the routine bytes, the game task's restarts and the
// panel transition as the port sees it.
#include "game/flow/tests/flow_fixture.h"
#include "game/flow/pause.h"
#include "game/flow/select.h"
#include "online/online_words.h"
#include "shell/tests/host_fixtures.h"

namespace {

// Checks the mode tables from the outside: a test writes the four mode bytes and the first phase
// byte, then runs whole frames or calls one flow function, and reads back the shared game state.
// The fixture first idles in attract and runs seven frames, so every test starts from a booted
// program with mode[0] at 1. The mode bytes pick a routine level by level, so a test has to write
// them before the frame that dispatches on them.
class FlowTasks : public FlowTest {
  protected:
    void SetUp() override {
        FlowTest::SetUp();
        idle_attract();
        kit_run_frames(7);
        ASSERT_EQ(game()->mode[0], 1);
    }
    // Clears all four phase bytes before setting the first, so no phase left by an earlier case
    // reaches the routine under test.
    void set_mode(uint8_t a, uint8_t b, uint8_t c, uint8_t d, uint8_t phase0 = 0) {
        const uint8_t mode[4] = {a, b, c, d};
        memcpy(game()->mode, mode, 4);
        memset(game()->phase, 0, 4);
        game()->phase[0] = phase0;
    }
};

TEST_F(FlowTasks, ARoutineBytePastItsTableRunsNothingLoggedOnceATable) {
    LogReader log;
    struct Case {
        uint8_t mode[4];
        uint8_t phase0;
        const char* line;
    };
    const Case cases[] = {
        {{0, 2, 0, 0}, 0, "game flow: no boot step 2"},
        {{2, 2, 0, 0}, 0, "game flow: no game task step 2"},
        {{2, 1, 7, 0}, 0, "game flow: no game mode step 7"},
        {{2, 1, 2, 8}, 0, "game flow: no battle mode step 8"},
        {{2, 1, 2, 2}, 8, "game flow: no fight stage step 8"},
    };
    game()->mode_flags = MODE_FLAGS_GAME;
    // Each case keeps the earlier bytes valid and puts only its last one past a table, so the
    // message names the level that refused it. {2, 1, 2, 8} gets through three levels and stops at
    // the battle step.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        set_mode(c.mode[0], c.mode[1], c.mode[2], c.mode[3], c.phase0);
        frame();
        // The second frame meets the same bad byte again, which is what shows that the line is not
        // repeated.
        frame();
        EXPECT_EQ((std::vector<uint8_t>(game()->mode, game()->mode + 4)),
                  (std::vector<uint8_t>(c.mode, c.mode + 4)));
        EXPECT_EQ(log.count(c.line), 1) << "one line however many frames";
    }
    // Battle step 6 is an empty entry of its table: nothing runs and nothing is logged.
    set_mode(2, 1, 2, 6);
    frame();
    EXPECT_EQ(game()->mode[3], 6);
    EXPECT_EQ(log.count("battle mode step 6"), 0);
}

TEST_F(FlowTasks, TheRestartsBringBothSidesInAtGameStart) {
    game()->quick_select_setting = 0;
    // Starts from non-zero step and phase bytes so that the zeros below can only come from the
    // restart.
    set_mode(2, 1, 2, 3, 4);
    flow_restart_versus();
    EXPECT_EQ(game()->mode[2], 0);
    EXPECT_EQ(game()->mode[3], 0);
    EXPECT_EQ(game()->phase[0], 0);
    EXPECT_EQ(game()->players_entered, 3);
    EXPECT_EQ(game()->players_in, 0);
    EXPECT_EQ(game()->players_joining, 3);

    // The kept side's ratio choice from its members' extras: a team of two with (2, 0) is choice 1.
    fighter(1)->team_size = 2;
    fighter(1)->ratio_extra[0] = 2;
    fighter(1)->ratio_extra[1] = 0;
    select_work()->ratio_choice[1] = 0;
    flow_restart_for_side(1);
    EXPECT_EQ(online_kept_side, 1);
    // Sides are bits: side 1 kept is 1 << 1 = 2 in players_in, and the other side is bit 0, so 1
    // is left joining.
    EXPECT_EQ(game()->players_in, 2);
    EXPECT_EQ(game()->players_joining, 1);
    EXPECT_EQ(select_work()->ratio_choice[1], 1);
    // 7 is neither side, so no side is kept (-1) and both join again, as in the versus restart.
    flow_restart_for_side(7);
    EXPECT_EQ(online_kept_side, -1);
    EXPECT_EQ(game()->players_joining, 3);
}

TEST_F(FlowTasks, TheGameTaskBindsThePadsOnlyWithoutAMatchHold) {
    game()->mode_flags = MODE_FLAGS_GAME;
    // Battle step 6 has an empty entry, so what changes in this frame comes from the task around
    // it and not from a battle routine.
    set_mode(2, 1, 2, 6);
    fighter(1)->pad = nullptr;
    game()->players_counting_down = 3;
    std::vector<std::string> calls = frame();
    EXPECT_EQ(game()->players_counting_down, 0) << "the side flow ran";
    EXPECT_EQ(fighter(1)->pad, reinterpret_cast<Pad*>(gmem_pad(5))) << "bound";
    gmem_match_hold()[0] = 1;
    fighter(1)->pad = nullptr;
    set_mode(2, 1, 2, 6);
    calls = frame();
    EXPECT_EQ(fighter(1)->pad, nullptr) << "not bound while the match is held";
}

TEST_F(FlowTasks, TheGameStartResetsThePauseRecordForTheSidesIn) {
    game()->mode_flags = MODE_FLAGS_GAME;
    game()->play_mode = 0;
    // Bit 1 alone means only side 1 is in, and the pause record's sides must come out as the same
    // mask.
    game()->players_in = 2;
    PauseMenu* pause = pause_menu();
    // The fields are dirtied first, so the values expected below prove a reset and not a record
    // that was already at rest.
    pause->state = 1;
    pause->item = 4;
    pause->idle_timer = 7;
    set_mode(2, 1, 0, 0);
    flow_game_start();
    EXPECT_EQ(pause->state, 0);
    EXPECT_EQ(pause->item, 0);
    EXPECT_EQ(pause->idle_timer, PAUSE_IDLE_FRAMES);
    EXPECT_EQ(pause->sides, 2) << "the side in may pause";
}

TEST_F(FlowTasks, ThePortSeesAPanelTransitionByItsKindAndStep) {
    int kind = -1, steps = -1;
    EXPECT_EQ(flow_panel_transition(&kind, &steps), 0);
    EXPECT_EQ(kind, 0);
    scene_start_fade(FADE_WHITE, 16, FADE_OUT);
    EXPECT_EQ(flow_panel_transition(&kind, &steps), 0) << "a fade is no panel transition";
    scene_start_fade(0, PANEL_FRAMES, FADE_PANELS_CLOSE);
    EXPECT_EQ(flow_panel_transition(&kind, &steps), 1);
    EXPECT_EQ(kind, FADE_PANELS_CLOSE);
    EXPECT_EQ(steps, 0);
    // Enough frames for the panels to finish closing: the step goes from 0 to 2 and the transition
    // is still reported.
    for (int f = 0; f < 50; ++f)
        frame();
    EXPECT_EQ(flow_panel_transition(&kind, &steps), 1) << "closed panels stay";
    EXPECT_EQ(steps, 2);
    scene_start_fade(0, 4, 9);
    EXPECT_EQ(flow_panel_transition(&kind, &steps), 1) << "any kind above 3";
    EXPECT_EQ(kind, 9);
}

} // namespace
