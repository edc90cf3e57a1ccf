// The port buttons as word sequences pass by pass, the blind test's lines, the takeover's
// start and restart, and the loop's queries for the menus, the HUD and the report card.
#include <gtest/gtest.h>

#include <windows.h>
#include <stdlib.h>
#include <string.h>
#include <string>
#include <vector>

#include "menus/menu.h"
#include "menus/report_card.h"
#include "online/lobby_test.h"
#include "shell/tests/menu_test_support.h"
#include "online/tests/netset_double.h"
#include "online/roll.h"
#include "runtime/game.h"
#include "runtime/gmem.h"
#include "runtime/records.h"
#include "base/cfg.h"
#include "shell/loop.h"
#include "shell/port_buttons.h"
#include "base/run_words.h"
#include "shell/tests/window_test_support.h"
#include "hud/hud.h"
#include "game/training/tests/training_scene.h"
#include "game/testkit/kit_fight.h"
#include "game/fighters/fighter.h"

namespace {

class PortButtons : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(gmem_reserve(), 1);
        memset(game_state(), 0, sizeof(GameState));
        app_port_buttons_reset();
        app_blind_test = BlindTest{};
        replay_watch = ReplayWatch{};
        training_requests_forget();
        netset_double = NetsetDouble{};
        netset_double.winner_side = -1;
        report_card_reset_for_tests();
        test_menu_reset();
        menu_player = -1;
        mark = test_log_mark();
    }
    std::string log() const { return test_log_since(mark); }
    size_t mark = 0;
};

// One pass: the two words read, the words the game gets, the actions answered and the
// training requests posted in it.
struct Pass {
    uint32_t in[2];
    uint32_t out[2];
    int actions;
    uint32_t requests;
};

void run_passes(const std::vector<Pass>& passes) {
    for (size_t i = 0; i < passes.size(); i++) {
        SCOPED_TRACE(i);
        const Pass& p = passes[i];
        uint32_t words[2] = {p.in[0], p.in[1]};
        training_requests_forget();
        EXPECT_EQ(app_port_buttons(words), p.actions);
        EXPECT_EQ(words[0], p.out[0]);
        EXPECT_EQ(words[1], p.out[1]);
        EXPECT_EQ(training_requests_pending(nullptr), p.requests);
    }
}

TEST_F(PortButtons, PauseOpensAtOnceOutsideAVersusFight) {
    run_passes({
        {{0x810, 0}, {0x10, 0}, PORT_ACT_MENU, 0}, // a new press opens; pause never reaches the game
        {{0x810, 0}, {0x10, 0}, 0, 0},             // held: nothing more
        {{0, 0}, {0, 0}, 0, 0},
        {{0, 0x800}, {0, 0}, PORT_ACT_MENU, 0},
    });
    EXPECT_EQ(menu_player, 1);
}

TEST_F(PortButtons, VersusFightPauseMustBeHeldSixtyPasses) {
    training_scene(TRAINING_SCENE_VERSUS_FIGHT);
    std::vector<Pass> passes = {{{0x800, 0}, {0, 0}, 0, 0}, {{0, 0}, {0, 0}, 0, 0}}; // a tap does nothing
    for (int i = 1; i <= 61; i++)
        passes.push_back({{0x800, 0}, {0, 0}, i == 60 ? PORT_ACT_MENU : 0, 0});
    run_passes(passes);
    EXPECT_EQ(menu_player, 0);

    app_port_buttons_reset();
    replay_watch.watching = 1; // the replay's menu opens on a tap even in a versus fight
    run_passes({{{0, 0x800}, {0, 0}, PORT_ACT_MENU, 0}});
}

TEST_F(PortButtons, ShortcutWithLightKickPostsOnceAndKeepsTheKickOut) {
    training_scene(TRAINING_SCENE_FIGHT);
    app_blind_test.state = 1;
    run_passes({
        {{0x200000, 0}, {0, 0}, 0, 0},
        {{0x200004, 0}, {0, 0}, 0, 8},               // request 8, the kick kept out
        {{0x200004, 0}, {0, 0}, 0, 0},               // held: once only
        {{0x000004, 0}, {0, 0}, 0, 0},               // shortcut released: the kick still out
        {{0, 0}, {0, 0}, 0, 0},                      // all released
        {{0x000004, 0}, {0x4, 0}, 0, 0},             // pressed anew: through
        {{0x200400, 0}, {0, 0}, 0, 16},              // with light punch: request 16
        {{0x200002, 0}, {0, 0}, PORT_ACT_FREEZE, 0}, // with medium kick: freeze
    });
    EXPECT_EQ(app_blind_test.state, 1); // another button was pressed: the speed stays hidden
    EXPECT_EQ(log().find("BlindTest's speed shown"), std::string::npos);
}

TEST_F(PortButtons, ShortcutAloneShowsTheBlindTestsSpeed) {
    training_scene(TRAINING_SCENE_FIGHT);
    app_blind_test.state = 1;
    run_passes({{{0, 0x200000}, {0, 0}, 0, 0}, {{0, 0}, {0, 0}, 0, 0}});
    EXPECT_EQ(app_blind_test.state, 2);
    EXPECT_EQ(test_count(log(), "BlindTest's speed shown"), 1);
}

TEST_F(PortButtons, RestartPositionFromTheDirectionsHeld) {
    training_scene(TRAINING_SCENE_FIGHT);
    struct Case {
        uint32_t directions;
        int position;
    } cases[] = {{0, 0}, {0x40, 1}, {0x80, 2}, {0x60, 3}, {0xA0, 4}, {0x20, 5}, {0xC0, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.directions);
        app_port_buttons_reset();
        uint32_t words[2] = {0x100000 | c.directions, 0};
        training_requests_forget();
        app_port_buttons(words);
        int32_t position = -1;
        EXPECT_EQ(training_requests_pending(&position), 1u);
        EXPECT_EQ(position, c.position);
        EXPECT_EQ(words[0], c.directions); // the restart bit taken out
    }
}

TEST_F(PortButtons, DummyDirectionsDriveTheDummysWord) {
    // The right stick's directions become the dummy word's own up, down, left and right (the
    // game takes no other direction bits), with the mark that they drive it.
    training_scene(TRAINING_SCENE_FIGHT, 1); // the human on side 0, the dummy on side 1
    run_passes({
        {{0x800000 | 0x2000000, 0x90}, {0, 0x10 | 0x40 | 0x400000}, 0, 0}, // up-left of the stick
        {{0x1000000, 0x2}, {0, 0x2 | 0x20 | 0x400000}, 0, 0},              // down: the kick kept
        {{0, 0x4000004}, {0, 0x80 | 0x4 | 0x400000}, 0, 0},                // right, from either word
        {{0x10, 0x0}, {0x10, 0}, 0, 0},                                    // none held: words as read
    });
    training_scene(TRAINING_SCENE_NONE); // outside training the bits only leave the words
    run_passes({{{0x1000010, 0x20}, {0x10, 0x20}, 0, 0}});
}

// The right stick's word followed into a training fight: the human on side 0 holds it, and
// the dummy's fighter on side 1 walks the way it points.
uint32_t g_stick;
KitPads stick_pads(uint64_t) {
    KitPads pads = {{g_stick, 0}};
    app_port_buttons(pads.player);
    return pads;
}

TEST(PortButtonsFight, TheRightStickWalksTheDummysFighter) {
    kit_reset();
    KitFight fight(kit_fighter_standard(6), kit_fighter_standard(32));
    ASSERT_TRUE(fight.ready());
    GameStateView* g = view(game_state());
    g->play_mode = 3; // a training fight,
    g->chosen_by = 1; // the human on side 0
    ASSERT_TRUE(training_mode_active());
    ASSERT_EQ(training_dummy_side(), 1);
    app_port_buttons_reset();
    struct Case {
        const char* name;
        uint32_t stick;
        int way; // -1 left, 0 none, 1 right
    } cases[] = {
        {"nothing held", 0, 0}, {"the stick left", 0x2000000, -1}, {"the stick right", 0x4000000, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_stick = c.stick;
        const int x = fight.fighter(1)->x, human_x = fight.fighter(0)->x;
        kit_run_frames(20, stick_pads);
        const int moved = fight.fighter(1)->x - x;
        EXPECT_EQ(moved > 0 ? 1 : moved < 0 ? -1 : 0, c.way) << "moved " << moved;
        EXPECT_EQ(fight.fighter(0)->x, human_x) << "the human's fighter holds nothing";
    }
    g_stick = 0;
    kit_reset();
}

TEST_F(PortButtons, RestartDuringATakeoverAsksForItsFrameAgain) {
    replay_watch.takeover = 1;
    run_passes({{{0, 0x100000}, {0, 0}, PORT_ACT_TAKEOVER_AGAIN, 0}, {{0, 0x100000}, {0, 0}, 0, 0}});
}

TEST_F(PortButtons, BlindTestBeginsShownAndEnds) {
    // The rate is drawn from the high-resolution counter at the start: the counter is set.
    struct Case {
        int64_t counter;
        int32_t rate_mhz;
        const char* begun;
    } cases[] = {
        {1, 48500, "BlindTest begun (48.500 frames a second)"}, // the settings' rate
        {2, 60000, "BlindTest begun (60.000 frames a second)"}, // the normal rate
    };
    port_settings.clock_rate_mhz = 48500;
    FakeClock::install();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.counter);
        FakeClock::now = c.counter;
        mark = test_log_mark();
        app_blind_test = BlindTest{};
        app_blind_test.request = 1;
        app_blind_test_pass(1, 1); // the menu still open: it waits
        EXPECT_EQ(app_blind_test.state, 0);
        app_blind_test_pass(0, 1);
        EXPECT_EQ(app_blind_test.state, 1);
        EXPECT_EQ(app_blind_test.rate_mhz, c.rate_mhz);
        EXPECT_EQ(app_blind_test_rate(), c.rate_mhz);
        EXPECT_EQ(test_count(log(), c.begun), 1) << log();
        app_blind_test.state = 2;
        app_blind_test.shown_ms = GetTickCount64() - 3000;
        app_blind_test_pass(0, 1);
        EXPECT_EQ(app_blind_test.state, 3);
        app_blind_test_pass(0, 0); // the pass is no longer offline training
        EXPECT_EQ(app_blind_test.state, 0);
        EXPECT_EQ(app_blind_test_rate(), 0);
        EXPECT_EQ(test_count(log(), "BlindTest ended"), 1);
    }
    FakeClock::uninstall();
}

// A watched replay in a fight's phase 4, ready to be taken over.
void ready_for_takeover(void) {
    replay_watch.watching = 1;
    replay_watch.playback = 1;
    training_scene(TRAINING_SCENE_ARCADE_FIGHT); // a fight's modes
    ReplayPosition position = {};
    position.frame = 321; // the playback's frame
    replay_restore_position(reinterpret_cast<const uint8_t*>(&position));
    game_state()->phase[0] = 4;
}

// The takeover needs a game that has run its start-up frame: these tests run the game's
// first frame once.
class StartedGame : public PortButtons {
  protected:
    void SetUp() override {
        PortButtons::SetUp();
        if (!game_started()) game_run_frame();
        ASSERT_TRUE(game_started());
        memset(game_state(), 0, sizeof(GameState));
        ready_for_takeover();
    }
};

TEST_F(StartedGame, RefusedWhenTheGameCannotBeKept) {
    EXPECT_EQ(app_takeover_state(), 1);
    const MainLoopPlace place = game_main_loop_place();
    game_set_main_loop_place(MAIN_LOOP_INSIDE_ROUTINE); // no state can be kept there
    app_takeover_begin(1);
    game_set_main_loop_place(place);
    EXPECT_EQ(replay_watch.takeover, 0);
    EXPECT_EQ(test_count(log(), "replays: no takeover: the game could not be kept"), 1);
}

TEST_F(StartedGame, AskedForOutsideARunningFightDoesNothing) {
    training_scene(TRAINING_SCENE_NONE);
    EXPECT_EQ(app_takeover_state(), 0);
    app_takeover_begin(0);
    EXPECT_EQ(replay_watch.takeover, 0);
    EXPECT_EQ(log().find("takeover"), std::string::npos);
}

TEST_F(StartedGame, StartsAndStartsAgainFromItsFrame) {
    language_english = 1;
    app_takeover_begin(1);
    EXPECT_EQ(replay_watch.takeover, 2);
    EXPECT_EQ(replay_watch.takeover_started, 1);
    EXPECT_EQ(replay_watch.speed_step, 2);
    EXPECT_EQ(app_takeover_state(), 2);
    EXPECT_EQ(test_count(log(), "replays: takeover: player 2 played from the replay's frame 321"), 1);
    app_takeover_begin(0); // one runs already
    EXPECT_EQ(replay_watch.takeover, 2);

    replay_watch.takeover_started = 0;
    replay_watch.takeover_countdown = 50;
    language_english = 0;
    const uint32_t word = *reinterpret_cast<uint32_t*>(gmem_base() + 0x100000);
    *reinterpret_cast<uint32_t*>(gmem_base() + 0x100000) = word + 1;
    app_takeover_restart();
    EXPECT_EQ(*reinterpret_cast<uint32_t*>(gmem_base() + 0x100000), word); // the snapshot put back
    EXPECT_GE(training_frame_ring()->version, 1 << 20)
        << "the panels' snapshot put back (its versions raised)";
    EXPECT_EQ(language_english, 1); // the language the takeover began in
    EXPECT_EQ(replay_watch.takeover_started, 1);
    EXPECT_EQ(replay_watch.takeover_countdown, 0);
    free(replay_watch.training_saved);
    replay_watch.training_saved = nullptr;
    roll_free_snapshot(replay_watch.snapshot);
    replay_watch.snapshot = nullptr;
}

TEST_F(StartedGame, StatesAllowedOnlyInAnOfflineOneOrTwoPlayerGame) {
    struct Case {
        uint8_t mode0, play_mode, players_in;
        int set_state, page_open, connection;
        int allowed;
    } cases[] = {
        {2, 0, 1, 0, 0, 0, 1}, {2, 0, 2, 0, 0, 0, 1}, {2, 0, 3, 0, 0, 0, 0}, {2, 0, 0, 0, 0, 0, 0},
        {2, 3, 1, 0, 0, 0, 0}, {1, 0, 1, 0, 0, 0, 0}, {2, 0, 1, 1, 0, 0, 0}, {2, 0, 1, 0, 1, 0, 0},
        {2, 0, 1, 0, 0, 2, 0}, {2, 0, 1, 0, 0, 3, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << int(c.mode0) << " " << int(c.play_mode) << " " << int(c.players_in) << " set "
                     << c.set_state << " page " << c.page_open << " lobby " << c.connection);
        game_state()->mode[0] = c.mode0;
        game_state()->play_mode = c.play_mode;
        game_state()->players_in = c.players_in;
        netset_double.state = c.set_state;
        online_menu.page_open = c.page_open; // the lobby page open over the menu
        menu_state.open = c.page_open;
        lobby_set_connection_for_tests(uint32_t(c.connection));
        EXPECT_EQ(app_states_allowed(), c.allowed);
    }
    online_menu.page_open = 0;
    menu_state.open = 0;
}

TEST_F(StartedGame, ReplayPanelRecordFromTheHead) {
    ReplayHead& head = replay_watch.head;
    replay_head_clear(&head);
    strcpy(head.players[0], "a name of fifteen");
    strcpy(head.players[1], "B");
    head.set_wins[0] = 2;
    head.set_wins[1] = 1;
    head.delays[0] = {100, {5, 6}};
    head.delays[1] = {300, {7, 8}};
    head.delays[2] = {400, {9, 10}};
    head.delay_count = 3;
    netset_double.winner_side = 1;
    NetScoreInfo record;
    memset(&record, 0x55, sizeof record);
    ASSERT_EQ(app_replay_panel_info(&record), 1);
    EXPECT_STREQ(record.names[0], "a name of fifte");
    EXPECT_STREQ(record.names[1], "B");
    EXPECT_EQ(record.wins[0], 2);
    EXPECT_EQ(record.wins[1], 2);   // the match just decided counts
    EXPECT_EQ(record.delays[0], 7); // the last delays reached by frame 321
    EXPECT_EQ(record.delays[1], 8);
    EXPECT_EQ(record.first_to, -1);
    EXPECT_EQ(record.ping, -1);
    EXPECT_EQ(record.rollback_depth, -1);
    EXPECT_EQ(record.own_side, 0);

    head.set = 1; // an online set's first-to
    head.set_ft = 3;
    ASSERT_EQ(app_replay_panel_info(&record), 1);
    EXPECT_EQ(record.first_to, 3);

    replay_watch.takeover = 1; // not during a takeover
    memset(&record, 0x55, sizeof record);
    EXPECT_EQ(app_replay_panel_info(&record), 0);
    EXPECT_EQ(record.wins[0], 0x55555555);
    replay_watch.takeover = 0;
    head.players[0][0] = head.players[1][0] = 0; // a local match's head has no players
    EXPECT_EQ(app_replay_panel_info(&record), 0);
}

TEST_F(StartedGame, ReportPlaceNamesWhereTheProgramStands) {
    replay_watch.watching = 0;
    struct Case {
        uint8_t mode0, play_mode;
        int set_state, menu_open;
        const char* place;
    } cases[] = {
        {2, 0, 1, 0, "online set"}, {2, 0, 0, 1, "menu"},    {1, 0, 0, 0, "title"}, {3, 0, 0, 0, "main menu"},
        {2, 3, 0, 0, "training"},   {2, 8, 0, 0, "options"}, {2, 9, 0, 0, "game"},  {0, 0, 0, 0, "game"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.place);
        game_state()->mode[0] = c.mode0;
        game_state()->play_mode = c.play_mode;
        netset_double.state = c.set_state;
        menu_state.open = c.menu_open;
        EXPECT_STREQ(app_report_place(), c.place);
    }
}

} // namespace
