// The attract cycle end to end through the headless driver on the image the program ships:
// power-on to the title, its timeout into the loop, a ranking display, the opening to its end
// step, a ranking display with the demo's choice, the demo, Start to the title and to the menu,
// the option screen with a ranking page asked through the port's hook, and back to the menu; the
// determinism check on the whole run. Then a fight paused and left through EXIT.
#include "flow_fixture.h"
#include "game/flow/opening.h"
#include "game/flow/pause.h"
#include "game/testkit/kit_fight.h"
#include "run_kit.h"

namespace {

// The option screen's port side: the ranking page of kind 2 asked once, then the screen left.
bool g_page_asked;

// The script reads the game's state only (so that a run loaded from a save goes on alike):
// Start on pad 1 once two ranking displays have run and the loop is back at its first display;
// Start on pad 0 in the title's wait after that; in the menu left to the option screen and
// confirm; on the ranking page back after a while; nothing once the menu was entered again.
KitPads cycle_pads(uint64_t frame) {
    KitPads pads = {{0, 0}};
    GameStateView* g = run_game();
    const bool even = frame % 2 == 0;
    if (options_menu_entered) return pads;
    if (g->mode[0] == 1 && g->mode_flags == MODE_FLAGS_ATTRACT && g->ranking_table >= 2 && even) {
        if (g->mode[1] == 1) pads.player[1] = HOST_START;
        if (g->mode[1] == 5 && g->mode[2] == 1) pads.player[0] = HOST_START;
    }
    if (g->mode[0] == 3 && g->mode[1] == 3 && even)
        pads.player[0] = g->play_mode == 8 ? HOST_CONFIRM : HOST_LEFT;
    if (g->mode[0] == 3 && g->mode[1] == 7 && g->play_mode == 8) {
        // Waiting for the port's page: the page asked once; after it (the asked flag still
        // up) the screen left.
        if (scene_options_state() != 0) {
            scene_leave_options(g_page_asked ? -1 : 2);
            g_page_asked = true;
        }
        if (g->mode[3] == 2 && g->phase[2] == 5 && even) pads.player[0] = 0x2; // back
    }
    return pads;
}

void cycle_setup(void) {
    g_page_asked = false;
}

// The first frame f after the opening's start whose clock (16,684 f) is past t.
int past(uint32_t t) {
    return int(t / 16684) + 1;
}

class AttractRun : public FlowTest {};

TEST_F(AttractRun, TheWholeCycleFromPowerOnToTheOptionScreenAndBackToTheMenu) {
    cycle_setup();
    auto at = [](uint8_t m0, uint8_t m1) { return run_game()->mode[0] == m0 && run_game()->mode[1] == m1; };
    ASSERT_GE(run_until([&] { return at(1, 5); }, 20, cycle_pads), 0) << "power-on asks for the title";
    EXPECT_EQ(run_game()->attract_next, 0);
    const int to_loop = run_until([&] { return at(1, 1); }, 2000, cycle_pads);
    EXPECT_GE(to_loop, 1801) << "1,800 frames of the title";
    EXPECT_LE(to_loop, 1803);
    EXPECT_EQ(run_game()->ranking_table, 0);
    // The first ranking display, then the opening: its hand-over on the computed frame.
    ASSERT_GT(run_until([&] { return at(1, 2); }, 3000, cycle_pads), 0);
    ASSERT_GT(run_until([&] { return at(1, 2) && run_game()->mode[2] == 3; }, 400, cycle_pads), 0);
    const int opening = run_until([&] { return !at(1, 2); }, 5000, cycle_pads);
    EXPECT_EQ(opening, past(49499999) + 591 + 10) << "the end step after the title scene";
    EXPECT_TRUE(at(1, 3)) << "attract step 3";
    EXPECT_EQ(run_game()->ranking_table, 1);
    // The second display prepares the demo (an odd display); the demo's 1,800 frames; step 0.
    ASSERT_GT(run_until([&] { return at(1, 4); }, 3000, cycle_pads), 0);
    EXPECT_LT(gmem_stage_number()[0], 6);
    const int demo = run_until([&] { return !at(1, 4); }, 4000, cycle_pads);
    EXPECT_GE(demo, 1800);
    EXPECT_LE(demo, 1900) << "its files, then 1,800 frames";
    EXPECT_EQ(run_game()->mode[1], 0);
    // Start on pad 1 to the title, Start again to the menu.
    ASSERT_GT(run_until([&] { return at(1, 5); }, 20, cycle_pads), 0);
    ASSERT_GT(run_until([&] { return run_game()->mode[0] == 3; }, 60, cycle_pads), 0);
    EXPECT_EQ((std::vector<uint8_t>(run_game()->mode, run_game()->mode + 4)),
              (std::vector<uint8_t>{3, 0, 0, 0}));
    EXPECT_EQ(run_game()->mode_flags, MODE_FLAGS_MENU);
    // The option screen, the ranking page of kind 2 asked through the hook and left.
    ASSERT_GT(run_until([&] { return at(3, 7) && run_game()->play_mode == 8; }, 400, cycle_pads), 0);
    ASSERT_GT(
        run_until([&] { return run_game()->mode[3] == 2 && run_game()->phase[2] == 5; }, 300, cycle_pads), 0);
    EXPECT_EQ(flow_screen_word(7), 2) << "kind 2 shown";
    ASSERT_GT(run_until([&] { return run_game()->mode[3] != 2; }, 400, cycle_pads), 0);
    EXPECT_TRUE(g_page_asked);
    ASSERT_GT(run_until([] { return options_menu_entered == 1; }, 600, cycle_pads), 0);
    EXPECT_EQ((std::vector<uint8_t>(run_game()->mode, run_game()->mode + 4)),
              (std::vector<uint8_t>{3, 1, 0, 0}));
    kit_run_frames(1, cycle_pads);
    EXPECT_EQ(run_game()->play_mode, 8) << "back to the menu on the option screen's play mode";
    EXPECT_EQ(scene_fade()->frames_total, 25);
    EXPECT_EQ(scene_fade()->kind, FADE_IN);
}

TEST_F(AttractRun, TheWholeCycleIsTheSameRunTwiceAndAcrossASaveInTheOpening) {
    const KitScenario scenario = {"attract cycle", cycle_setup, cycle_pads};
    const KitCheck twice = kit_check_twice(scenario, 12500);
    EXPECT_TRUE(twice.equal) << twice.report;
    EXPECT_EQ(options_menu_entered, 1) << "the run reached the menu again";
    const KitCheck saved = kit_check_save_load(scenario, 4000, 300);
    EXPECT_TRUE(saved.equal) << saved.report;
}

TEST_F(AttractRun, AFightPausedWithStartLeavesThroughExitAndYesToTheAttractLoop) {
    KitFight fight(kit_fighter_standard(6), kit_fighter_standard(32));
    fight.run(12);            // the pause check reads no input for 10 frames after the round's set-up
    fight.press(0, {0x4000}); // the port's word that is the pad's Start during a fight
    fight.run(2);
    ASSERT_EQ(pause_menu()->state, 1) << "side 0 paused";
    EXPECT_EQ(pause_menu()->item, 0) << "the opening Start does not continue";
    fight.run(12);
    // EXIT is the last of the five items: up from the first.
    fight.press(0, {0x1, 0});
    fight.run(2);
    EXPECT_EQ(pause_menu()->cursor, 4);
    fight.press(0, {0x10, 0});
    fight.run(3);
    EXPECT_EQ(pause_menu()->item, 2);
    EXPECT_EQ(pause_menu()->choice, 1) << "on NO";
    fight.press(0, {0x4, 0, 0x10, 0});
    fight.run(2);
    EXPECT_EQ(pause_menu()->choice, 0);
    fight.run(1);
    EXPECT_EQ(pause_menu()->item_step, 2) << "YES";
    EXPECT_EQ(run_game()->start_marker, 1);
    EXPECT_EQ(scene_fade()->frames_total, 60);
    int frames = 0;
    while (run_game()->mode_flags != MODE_FLAGS_ATTRACT && frames < 200) {
        fight.run(1);
        ++frames;
    }
    EXPECT_GE(frames, 89);
    EXPECT_LE(frames, 90) << "the soft reset 90 frames after YES";
    fight.run(1);
    EXPECT_EQ(run_game()->mode[0], 1);
    EXPECT_EQ(run_game()->mode[1], 0);
    EXPECT_EQ(run_game()->mode_flags, MODE_FLAGS_ATTRACT);
}

} // namespace
