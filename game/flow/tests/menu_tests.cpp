// The game's menu task: the port's entries, the play-mode grid, the team-mode choice, the
// starts of a game, of training and of versus, the way back to attract, the port tests of the
// pads, the random draws of every choosing frame, and the determinism check through the menu.
#include "game/flow/tests/flow_fixture.h"
#include "game/effects/matchobj.h"
#include "game/flow/flow_views.h"
#include "game/flow/menu_words.h"
#include "game/flow/screens.h"
#include "replays/replay.h"

namespace {

class FlowMenu : public FlowTest {
  protected:
    void SetUp() override {
        FlowTest::SetUp();
        kit_run_frames(7);
        ASSERT_EQ(game()->mode[0], 1);
        connect(0, 1);
        connect(1, 1);
    }
    static int16_t word(int n) {
        int16_t w;
        memcpy(&w, game()->screen + 2 * n, 2);
        return w;
    }
    static Pad* pad(int i) { return reinterpret_cast<Pad*>(gmem_pad(i)); }
    static PadPort* port(int i) { return reinterpret_cast<PadPort*>(gmem_pad_ports() + sizeof(PadPort) * i); }
    static void connect(int i, int on) { port(i)->connected = uint8_t(on); }
    // One menu frame off the loop with pad i pressing (and repeating) bits.
    static void menu_frame(int i = 0, uint16_t pressed = 0, uint16_t repeat = 0) {
        *pad(0) = Pad{};
        *pad(1) = Pad{};
        pad(i)->pressed = pressed;
        pad(i)->repeat = repeat;
        flow_menu_task();
    }
    // The menu at its grid (step 3) on a play mode, the pads free.
    static void at_grid(uint8_t play_mode) {
        GameStateView* g = game();
        const uint8_t menu[4] = {3, 3, 0, 0};
        memcpy(g->mode, menu, 4);
        memset(g->screen, 0, sizeof g->screen);
        g->play_mode = play_mode;
    }
};

TEST_F(FlowMenu, EntriesGiveThePlayModeAndTheFade) {
    struct Case {
        const char* what;
        void (*enter)(void);
        uint8_t play_mode;
        int16_t wait;
        int32_t fade_kind;
    } cases[] = {
        {"options", flow_menu_from_options, 8, 25, FADE_IN},
        {"back from a replay, its panels opening", [] { flow_return_to_main_menu(1); }, 7, 1,
         FADE_PANELS_OPEN},
        {"back from a replay, out of white", [] { flow_return_to_main_menu(0); }, 7, 40, FADE_IN},
        {"versus", flow_menu_from_versus, 2, 40, FADE_IN},
        {"the port", flow_enter_menu, 5, 40, FADE_IN},
        {"none",
         [] {
             const uint8_t menu[8] = {3, 0, 0, 0, 0, 0, 0, 0};
             memcpy(view(game_state())->mode, menu, 8);
         },
         0, 40, FADE_IN},
    };
    for (const Case& c : cases) {
        game()->play_mode = 9;
        game()->screen[14] = 0;
        c.enter();
        if (game()->mode[1] == 0) {
            kit_run_frames(1);
            EXPECT_EQ(game()->screen[14], 1) << "from step 0 the menu's music starts";
        } else {
            EXPECT_EQ(game()->mode_flags, MODE_FLAGS_MENU);
            EXPECT_EQ(game()->screen[14], 0) << "the hooks keep the music";
        }
        EXPECT_EQ(game()->mode[1], 1) << c.what;
        kit_run_frames(1);
        EXPECT_EQ(game()->mode[1], 2) << c.what;
        EXPECT_EQ(game()->play_mode, c.play_mode) << c.what;
        EXPECT_EQ(word(0), c.wait) << c.what;
        EXPECT_EQ(scene_fade()->kind, c.fade_kind) << c.what;
        if (c.fade_kind == FADE_IN) {
            EXPECT_EQ(scene_fade()->frames_total, c.wait) << c.what;
        }
        EXPECT_EQ(menu_options_return | menu_replays_return | menu_versus_return | menu_entered, 0)
            << c.what << ": step 1 clears the four words";
        EXPECT_EQ(game()->screen[14], c.play_mode == 7 || std::string(c.what) == "none" ? 1 : 0) << c.what;
    }
    // Step 2 counts its wait down, then the grid.
    for (int i = 0; i < 39; ++i)
        kit_run_frames(1);
    EXPECT_EQ(game()->mode[1], 2);
    kit_run_frames(1);
    EXPECT_EQ(game()->mode[1], 3);
}

TEST_F(FlowMenu, TheGridMovesOncePerWaitAndWraps) {
    struct Case {
        uint8_t from;
        uint16_t directions;
        uint8_t to;
    } cases[] = {
        {0, 0x1, 3}, {3, 0x2, 0}, {0, 0x3, 0}, // up and down flip the row; both cancel
        {0, 0x4, 8}, {8, 0x8, 0}, {2, 0x4, 0}, // left and right wrap the column
        {5, 0x1, 2}, {7, 0x8, 3}, {4, 0x8, 2}, // a mode in no row counts as arcade's place
        {0, 0xC, 0},                           // left, then right
    };
    kit_name_sound_requests();
    flow_settings()->sound_effects = 1;
    for (const Case& c : cases) {
        at_grid(c.from);
        const size_t before = kit_sound_requests().size();
        menu_frame(1, 0, c.directions); // the key repeat, on pad 1
        EXPECT_EQ(game()->play_mode, c.to) << int(c.from) << " " << c.directions;
        EXPECT_EQ(word(3), 8);
        EXPECT_EQ(kit_sound_requests(before), std::vector<std::string>{"common 144"})
            << "any direction's sound, even when they cancel";
    }
    // After a move the pads are ignored for 8 frames.
    at_grid(0);
    menu_frame(0, 0x8);
    for (int i = 0; i < 8; ++i)
        menu_frame(0, 0x8);
    EXPECT_EQ(game()->play_mode, 2);
    menu_frame(0, 0x8);
    EXPECT_EQ(game()->play_mode, 8);
}

TEST_F(FlowMenu, EveryChoosingFrameDrawsOneRandomNumber) {
    at_grid(0);
    const RandomState start = *random_state();
    for (int i = 0; i < 5; ++i)
        menu_frame(0, i == 0 ? 0x8 : 0); // a move, then the wait
    game()->mode[1] = 4;
    memset(game()->screen + 6, 0, 2); // no repeat wait
    for (int i = 0; i < 3; ++i)
        menu_frame();
    const RandomState after = *random_state();
    *random_state() = start;
    for (int i = 0; i < 8; ++i)
        matchobj_random();
    EXPECT_EQ(after.high, random_state()->high);
    EXPECT_EQ(after.low, random_state()->low);
}

TEST_F(FlowMenu, ConfirmByPadAndPlayMode) {
    struct Case {
        const char* what;
        uint8_t play_mode;
        int pad;
        uint16_t pressed;
        int six;
        uint8_t step;  // mode[1] after
        int chosen_by; // 0: not set
    } cases[] = {
        {"light kick on pad 0", 3, 0, 0x10, 0, 6, 1},
        {"Start on pad 1", 8, 1, 0x8000, 0, 6, 2},
        {"0x40 on a three-button port", 3, 0, 0x40, 0, 3, 0},
        {"0x40 on a six-button port", 3, 1, 0x40, 1, 6, 2},
        {"arcade: the team choice", 0, 0, 0x10, 0, 4, 0},
        {"versus: the team choice", 2, 1, 0x10, 0, 4, 0},
    };
    kit_name_sound_requests();
    flow_settings()->sound_effects = 1;
    for (const Case& c : cases) {
        at_grid(c.play_mode);
        game()->chosen_by = 0;
        port(c.pad)->six_buttons = uint8_t(c.six);
        const size_t before = kit_sound_requests().size();
        menu_frame(c.pad, c.pressed);
        port(c.pad)->six_buttons = 0;
        EXPECT_EQ(game()->mode[1], c.step) << c.what;
        EXPECT_EQ(kit_sound_requests(before),
                  c.step == 3 ? std::vector<std::string>{} : std::vector<std::string>{"common 146"})
            << c.what << ": a confirm's sound";
        if (c.chosen_by) {
            EXPECT_EQ(game()->chosen_by, c.chosen_by) << c.what;
        }
        if (c.step == 6) {
            EXPECT_EQ(word(0), c.play_mode == 8 ? 26 : 60) << c.what;
        }
        if (c.step == 4) {
            EXPECT_EQ(word(1), 1) << c.what;
            EXPECT_EQ(word(3), 30) << c.what;
            EXPECT_EQ(game()->team_mode, 0);
        }
    }
    // Pad 0 first.
    at_grid(3);
    *pad(0) = Pad{};
    *pad(1) = Pad{};
    pad(0)->pressed = 0x10;
    pad(1)->pressed = 0x10;
    flow_menu_task();
    EXPECT_EQ(game()->chosen_by, 1);
    // Online and replays ask the port for their pages; the menu stays at its grid.
    at_grid(5);
    menu_frame(0, 0x10);
    EXPECT_EQ(menu_online_request, 1);
    at_grid(7);
    menu_frame(0, 0x10);
    EXPECT_EQ(replays_page_requested, 1);
    EXPECT_EQ(game()->mode[1], 3);
    replays_page_requested = 0;
}

TEST_F(FlowMenu, MissingPadsMoveTheCursor) {
    // Versus with one pad: to arcade; from the team choice, back to the grid.
    at_grid(2);
    connect(1, 0);
    menu_frame();
    EXPECT_EQ(game()->play_mode, 0);
    at_grid(2);
    connect(1, 1);
    menu_frame(0, 0x10);
    ASSERT_EQ(game()->mode[1], 4);
    connect(1, 0);
    menu_frame();
    EXPECT_EQ(game()->mode[1], 3);
    EXPECT_EQ(game()->play_mode, 0);
    EXPECT_EQ(word(1), 0);
    EXPECT_EQ(word(3), 30);
    // Online without pad 0: the option screen.
    at_grid(5);
    connect(0, 0);
    menu_frame();
    EXPECT_EQ(game()->play_mode, 8);
}

TEST_F(FlowMenu, TeamModeChoiceAndTheStartsOfAGame) {
    // The team cursor: up 1, down from 1 to 2, left and right round 0-2.
    struct Move {
        uint8_t from;
        uint16_t directions;
        uint8_t to;
    } moves[] = {{0, 0x1, 1}, {1, 0x2, 2}, {0, 0x2, 0}, {0, 0x4, 2}, {2, 0x8, 0}, {0, 0x3, 2}};
    for (const Move& m : moves) {
        at_grid(0);
        game()->mode[1] = 4;
        game()->team_mode = m.from;
        menu_frame(0, 0, m.directions);
        EXPECT_EQ(game()->team_mode, m.to) << int(m.from) << " " << m.directions;
        EXPECT_EQ(word(3), m.to == m.from ? 0 : 8);
    }
    // Back from the team choice: the grid, the pads ignored 30 frames.
    at_grid(0);
    game()->mode[1] = 4;
    menu_frame(1, 0x20);
    EXPECT_EQ(game()->mode[1], 3);
    EXPECT_EQ(word(3), 30);

    // A game started from the team choice: cursor 1 plays team mode 2, 2 plays 1, 0 stays.
    for (const uint8_t cursor : {0, 1, 2}) {
        at_grid(0);
        game()->mode[1] = 4;
        game()->team_mode = cursor;
        menu_frame(1, 0x10);
        ASSERT_EQ(game()->mode[1], 6);
        EXPECT_EQ(game()->chosen_by, 2);
        for (int i = 0; i < 60; ++i)
            menu_frame();
        const uint8_t started[4] = {2, 0, 0, 0};
        EXPECT_EQ(memcmp(game()->mode, started, 4), 0);
        EXPECT_EQ(game()->team_mode, cursor == 1 ? 2 : cursor == 2 ? 1 : 0);
        EXPECT_EQ(game()->mode_flags, 96);
        EXPECT_EQ(game()->players_entered, 2);
        EXPECT_EQ(fighter(1)->entry_state, 1);
        EXPECT_EQ(fighter(0)->entry_state, 0);
        EXPECT_EQ(fighter(0)->player_bit, 1);
        EXPECT_EQ(fighter(1)->player_bit, 2);
    }
}

TEST_F(FlowMenu, TrainingVersusOptionsAndAttract) {
    // Training: no time limit, no continues, joining blocked, team mode 0.
    at_grid(3);
    game()->team_mode = 2;
    game()->continues_allowed = 1;
    menu_frame(0, 0x10);
    flow_calls().clear();
    for (int i = 0; i < 60; ++i)
        menu_frame();
    EXPECT_EQ(game()->mode[0], 2);
    EXPECT_EQ(game()->time_limit, 3);
    EXPECT_EQ(game()->continues_allowed, 0);
    EXPECT_EQ(game()->join_blocked, 1);
    EXPECT_EQ(game()->team_mode, 0);
    EXPECT_EQ(training_kept.starts, 1u) << "one training start";

    // Versus: the versus start record, both sides in.
    at_grid(2);
    menu_frame(0, 0x10);
    for (int i = 0; i < 30; ++i)
        menu_frame();
    game()->team_mode = 1;
    menu_frame(0, 0x10);
    ASSERT_EQ(game()->mode[1], 6);
    for (int i = 0; i < 60; ++i)
        menu_frame();
    EXPECT_EQ(game()->mode[0], 2);
    EXPECT_EQ(game()->versus_game, 1);
    EXPECT_EQ(game()->team_mode, 2);
    EXPECT_EQ(game()->players_joining, 3);
    EXPECT_EQ(scene_fade()->kind, FADE_OUT) << "covered by the record's finished fade";

    // The option screen: a 25-frame fade, then step 7 runs it every frame.
    at_grid(8);
    menu_frame(0, 0x10);
    menu_frame();
    EXPECT_EQ(scene_fade()->frames_total, 25);
    for (int i = 0; i < 25; ++i)
        menu_frame();
    EXPECT_EQ(game()->mode[1], 7);
    EXPECT_EQ(flow_menu_play_mode(), 8);
    menu_frame();
    EXPECT_EQ(game()->mode[3], 1) << "the option screen set itself up";

    // Back: a 30-frame fade from word 0 = 31, then attract.
    at_grid(0);
    menu_frame(0, 0x20);
    EXPECT_EQ(game()->mode[1], 5);
    EXPECT_EQ(word(0), 90);
    for (int i = 0; i < 59; ++i)
        menu_frame();
    EXPECT_EQ(word(0), 31);
    menu_frame();
    EXPECT_EQ(scene_fade()->frames_total, 30);
    EXPECT_EQ(scene_fade()->kind, FADE_OUT);
    for (int i = 0; i < 30; ++i)
        menu_frame();
    EXPECT_EQ(game()->mode[0], 1);
    EXPECT_EQ(game()->mode[1], 0);
    EXPECT_EQ(game()->mode_flags, 64);
    EXPECT_EQ(game()->attract_next, 5);
}

TEST_F(FlowMenu, ThePortsQuestions) {
    struct Case {
        uint8_t mode0, mode1;
        int choosing;
        int32_t play_mode;
    } cases[] = {{3, 1, 0, -1}, {3, 2, 1, -1}, {3, 4, 1, -1}, {3, 6, 1, -1},
                 {3, 7, 0, 5},  {2, 3, 0, -1}, {3, 9, 0, -1}};
    for (const Case& c : cases) {
        game()->mode[0] = c.mode0;
        game()->mode[1] = c.mode1;
        game()->play_mode = 5;
        EXPECT_EQ(flow_menu_is_choosing(), c.choosing) << int(c.mode0) << "." << int(c.mode1);
        EXPECT_EQ(flow_menu_play_mode(), c.play_mode) << int(c.mode0) << "." << int(c.mode1);
    }
    // A menu step past the table does nothing.
    game()->mode[0] = 3;
    game()->mode[1] = 9;
    menu_frame();
    EXPECT_EQ(game()->mode[1], 9);
    // The close before a watched replay.
    flow_menu_close_panels();
    EXPECT_EQ(scene_fade()->kind, FADE_PANELS_CLOSE);
    EXPECT_EQ(scene_fade()->frames_total, 32);
}

// Loop frames through the menu: the port's entry at 7 (play mode 5), right and left again, up to
// versus, confirm, the team cursor right to 1, confirm; then the versus game starts.
KitPads menu_pads(uint64_t frame) {
    if (frame == 7) flow_enter_menu();
    KitPads pads = {{0, 0}};
    if (frame == 60) pads.player[0] = 0x80;  // right: play mode 5 to 7
    if (frame == 80) pads.player[1] = 0x40;  // left: back to 5
    if (frame == 90) pads.player[0] = 0x10;  // up: to versus
    if (frame == 120) pads.player[1] = 0x4;  // light kick: the team choice
    if (frame == 170) pads.player[0] = 0x80; // right: team cursor 1
    if (frame == 200) pads.player[0] = 0x4;  // confirm
    return pads;
}

TEST_F(FlowMenu, TheDeterminismCheckThroughTheMenu) {
    const KitScenario scenario = {
        "the menu to a versus game",
        [] {
            for (int i = 0; i < 2; ++i)
                reinterpret_cast<PadPort*>(gmem_pad_ports() + sizeof(PadPort) * i)->connected = 1;
        },
        menu_pads};
    kit_reset();
    trace_calls();
    scenario.setup();
    kit_run_frames(280, menu_pads);
    EXPECT_EQ(game()->mode[0], 2) << "the versus game started";
    EXPECT_EQ(game()->play_mode, 2);
    EXPECT_EQ(game()->team_mode, 2);
    const KitCheck twice = kit_check_twice(scenario, 280);
    EXPECT_EQ(twice.equal, 1) << twice.report;
    for (int save : {30, 100, 180}) {
        const KitCheck check = kit_check_save_load(scenario, save, 60);
        EXPECT_EQ(check.equal, 1) << save << ": " << check.report;
    }
}

} // namespace
