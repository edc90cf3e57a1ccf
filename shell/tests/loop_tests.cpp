// The frame loop: the order of a pass's steps, the menu over a held game, save-state keys,
// the soft reset, the window's requests kept in vexa.ini, a watched replay's end, frames run
// unseen, the set-up's failures, the held-button masks and the training input delay.
#include "shell/tests/loop_fixture.h"
#include "replays/replay_page.h"
#include "game/training/training.h"
#include "game/flow/menu_words.h"
#include "runtime/game_tables.h"
#include "game/flow/flow.h"

#include <stdio.h>

#include "menus/menu_pages.h"
#include "shell/tests/loop_replay_files.h"

#include "draw/vkr.h"
#include "shell/app.h"
#include "base/cfg.h"
#include "shell/loop_internal.h"
#include "base/run_words.h"
#include "base/tests/test_files.h"
#include "textures/tests/set_fixture.h"
#include "textures/tex_hd.h"
#include "menus/report_card.h"

namespace {

// The stand-ins' calls that mark the steps of a pass (the game's frame by the game task's player
// sides, its first call of a stand-in).
const std::vector<std::string> STEP_MARKS = {
    "menu drawn ahead", // 2
    "hud_pass_step",    // 11
    "menu_update",
    "report_card_frame",
    "menu_draw_frame", // 12
    "netset_update",
    "netset_panels_step",  // 16
    "netset_panels_watch", // after the game's frame
    "hud_online_panels",
    "menu_main_frame",
    "menu_play_opening_sound", // 36
    "present",                 // 39
};

// A replay the recorder made, for the cases that watch one.
std::string g_replay;

TEST_F(LoopTest, PassStepsRunInTheirOrder) {
    LoopReplayDisc disc;
    start_game(2, 0, 1);
    g_replay = loop_record_replay(disc, 3, false);
    ASSERT_FALSE(g_replay.empty());
    ui_menu_ahead_reset_for_tests(); // the recording's passes drew the menu ahead: again from its start
    struct Case {
        const char* name;
        void (*arrange)(void);
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        {"an offline game's pass",
         [] {},
         {"menu drawn ahead", "hud_pass_step", "menu_draw_frame", "netset_update", "netset_panels_step",
          "netset_panels_watch", "hud_online_panels", "menu_main_frame", "present"}},
        {"a watched replay's pass",
         [] {
             replay_watch.watching = 1;
             replay_watch.playback = 1;
             ASSERT_EQ(replay_read_body(g_replay.c_str(), &replay_watch.head), 1);
         },
         {"menu drawn ahead", "hud_pass_step", "menu_draw_frame", "netset_update", "netset_panels_step",
          "netset_panels_watch", "hud_online_panels", "menu_main_frame", "present"}},
        {"a pass held under the menu",
         [] {
             test_menu_open();
             app_loop_pass(); // the menu's opening
         },
         {"hud_pass_step", "menu_update", "report_card_frame", "menu_draw_frame", "present"}},
    };
    start_game(2, 0, 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The game at its start (game mode 0); the set's watch after the game's frame marks the
        // frame among the pass's steps.
        const uint8_t start[4] = {2, 1, 0, 0};
        memcpy(game_state()->mode, start, 4);
        c.arrange();
        loop_calls().clear();
        app_loop_pass();
        EXPECT_EQ(calls_among(STEP_MARKS), c.calls);
    }
}

TEST_F(LoopTest, MenuOverAHeldGameStopsTheFramesButNotThePictures) {
    start_game(2, 0, 1);
    passes(3);
    const uint64_t frames = app_loop_frames();
    const int presents = RecordingRenderer::presents;
    loop_calls().clear();
    test_menu_open();
    passes(20);
    EXPECT_EQ(app_loop_frames(), frames);
    EXPECT_EQ(RecordingRenderer::presents, presents + 20);
    EXPECT_EQ(count("menu_draw_frame"), 20);
    EXPECT_EQ(count("menu_play_opening_sound"), 1);
    EXPECT_EQ(test_count(log(), "sound: the game's music and sounds wait (the menu over a game held still)"),
              1);
    test_menu_close();
    passes(5);
    EXPECT_EQ(app_loop_frames(), frames + 5);
    EXPECT_EQ(test_count(log(), "sound: the game's music and sounds go on"), 1);
}

// The menu closes itself without its leaving fade on a state load (and at the end of the wait
// for the game's option screen): the pass sees it closed at once, and the game's frame runs.
TEST_F(LoopTest, AMenuClosedWithoutItsFadeLetsThePassRunTheGame) {
    start_game(2, 0, 1);
    test_menu_open();
    menu_state.page = MENU_PAGE_STATE_SLOTS;
    menu_state.save_mode = 0;
    menu_state.selection = 1;
    const std::string states = std::string(port_settings.saves_folder) + "\\states";
    CreateDirectoryA(port_settings.saves_folder, nullptr);
    CreateDirectoryA(states.c_str(), nullptr);
    ASSERT_TRUE(test_files::write(states + "\\slot1.state", "state"));
    passes(2);
    const uint64_t frames = app_loop_frames();
    test_keys[VK_RETURN] = true;
    passes(1);
    test_keys[VK_RETURN] = false;
    EXPECT_EQ(menu_state.open, 0);
    EXPECT_STREQ(hud_corner.banner, "no state to load") << "the load was asked for";
    EXPECT_EQ(app_loop_frames(), frames + 1) << "the game ran in the pass the menu closed";
}

TEST_F(LoopTest, GameRunningBeneathTheMenuKeepsItsFrames) {
    start_game(2, 0, 1);
    test_menu_open(1);
    const uint64_t frames = app_loop_frames();
    passes(4);
    EXPECT_EQ(app_loop_frames(), frames + 4);
    EXPECT_EQ(test_count(log(), "sound: the game's music and sounds wait"), 0);
}

// The files of the states folder.
std::vector<std::string> state_files(const std::string& folder) {
    std::vector<std::string> names;
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((folder + "\\*.state").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return names;
    do
        names.push_back(found.cFileName);
    while (FindNextFileA(search, &found));
    FindClose(search);
    std::sort(names.begin(), names.end());
    return names;
}

void post_key(UINT message, WPARAM key) {
    PostMessageA(app_window.window, message, key, 1);
}

TEST_F(LoopTest, SaveStateKeysInArcadeButNotInVersus) {
    struct Case {
        uint8_t play_mode, players_in;
        bool allowed;
    } cases[] = {{0, 1, true}, {0, 3, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.players_in);
        const std::string states = std::string(port_settings.saves_folder) + "\\states";
        test_files::remove_tree(states);
        start_game(2, c.play_mode, c.players_in);
        hud_corner.banner[0] = 0;
        post_key(WM_KEYDOWN, VK_F5);
        passes(1);
        std::vector<std::string> files = state_files(states);
        if (!c.allowed) {
            EXPECT_TRUE(files.empty());
            EXPECT_STREQ(hud_corner.banner, "");
            post_key(WM_KEYDOWN, VK_F9);
            passes(1);
            EXPECT_STREQ(hud_corner.banner, "");
            continue;
        }
        ASSERT_EQ(files.size(), 2u); // the quick slot and its dated copy
        EXPECT_EQ(files.back(), "quick.state");
        EXPECT_EQ(files.front().size(), strlen("2026-12-07 10.11.12.state")) << files.front();
        EXPECT_STREQ(hud_corner.banner, "state saved");
        char text[96], description[160];
        ASSERT_EQ(menu_state_describe(0, text, sizeof text, description, sizeof description), 1)
            << "the quick slot's row is filled";
        EXPECT_TRUE(test_files::exists(states + "\\quick.txt")) << "its side file written";
        EXPECT_NE(std::string(text), "");
        replay_on_match_entry(1); // a recording, which the load drops
        post_key(WM_KEYDOWN, VK_F9);
        passes(1);
        EXPECT_STREQ(hud_corner.banner, "state loaded");
        EXPECT_EQ(test_count(log(), "replays: the match's recording ended (a state loaded): not kept"), 1);
        EXPECT_EQ(replay_recording(), 0);
    }
}

TEST_F(LoopTest, MenuSlotsSaveAndLoadByNumber) {
    start_game(2, 0, 2);
    test_menu_open(1);
    menu_state.state_slot = 3;
    test_menu_answer(MENU_RESULT_LOAD_STATE);
    passes(1);
    EXPECT_STREQ(hud_corner.banner, "no state to load");
    test_menu_answer(MENU_RESULT_SAVE_STATE);
    passes(1);
    EXPECT_STREQ(hud_corner.banner, "slot 3 saved");
    EXPECT_TRUE(test_files::exists(std::string(port_settings.saves_folder) + "\\states\\slot3.state"));
    test_menu_answer(MENU_RESULT_LOAD_STATE);
    passes(1);
    EXPECT_STREQ(hud_corner.banner, "slot 3 loaded");
    EXPECT_TRUE(test_files::exists(std::string(port_settings.saves_folder) + "\\states\\slot3.txt"));
    // A damaged slot file: the staged load refuses it and the game runs on unchanged.
    ASSERT_TRUE(
        test_files::write(std::string(port_settings.saves_folder) + "\\states\\slot3.state", "damaged"));
    test_menu_answer(MENU_RESULT_LOAD_STATE);
    passes(1);
    EXPECT_STREQ(hud_corner.banner, "no state to load");
}

TEST_F(LoopTest, SoftResetFromTheMenu) {
    start_game(2, 0, 1);
    test_menu_open(1);
    gmem_frame_words()[0] = 5;
    test_menu_answer(MENU_RESULT_TO_TITLE);
    replay_on_match_entry(1); // a recording, which the reset drops
    passes(1);
    EXPECT_EQ(game_state()->mode[0], 1) << "the soft reset: the attract task from its first step";
    EXPECT_EQ(game_state()->mode_flags, 64);
    FadeHold hold;
    scene_fade_hold_save(&hold);
    EXPECT_EQ(hold.hold_frames, 0) << "the white cover asked for holds only under run flag 0x100";
    EXPECT_EQ(test_count(log(), "replays: the match's recording ended (the game reset): not kept"), 1);
    EXPECT_STREQ(hud_corner.banner, "game reset");
    EXPECT_EQ(test_count(log(), "reset: the game's soft reset"), 1);
    EXPECT_EQ(app_loop.soft_reset_request, 0);
}

TEST_F(LoopTest, AltEnterKeepsTheDisplayModeInTheSettings) {
    start_game(2, 0, 1);
    const std::string ini = folder.file("vexa.ini");
    post_key(WM_SYSKEYDOWN, VK_RETURN);
    passes(1);
    EXPECT_EQ(port_settings.borderless, 1);
    EXPECT_NE(test_files::read(ini).find("mode = borderless"), std::string::npos);
    post_key(WM_SYSKEYDOWN, VK_RETURN);
    passes(1);
    EXPECT_EQ(port_settings.borderless, 0);
    EXPECT_NE(test_files::read(ini).find("mode = windowed"), std::string::npos);
}

// Resizes the window's inside to width x height as a drag by hand would.
void drag_to(int width, int height) {
    HWND window = app_window.window;
    SendMessageA(window, WM_ENTERSIZEMOVE, 0, 0);
    RECT client, outer;
    GetClientRect(window, &client);
    GetWindowRect(window, &outer);
    SetWindowPos(window, nullptr, 0, 0, (outer.right - outer.left) + width - client.right,
                 (outer.bottom - outer.top) + height - client.bottom,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    SendMessageA(window, WM_EXITSIZEMOVE, 0, 0);
}

TEST_F(LoopTest, SizeMoveEndKeptInTheSettingsWhenLargeEnough) {
    start_game(2, 0, 1);
    struct Case {
        int width, height;
        bool kept;
    } cases[] = {{800, 600, true}, {300, 200, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        const size_t before = test_log_mark();
        drag_to(c.width, c.height);
        passes(1);
        const std::string text = test_log_since(before);
        char line[80];
        snprintf(line, sizeof line, "window: made %d x %d by hand: kept in vexa.ini", c.width, c.height);
        EXPECT_EQ(test_count(text, line), c.kept ? 1 : 0);
        EXPECT_EQ(port_settings.window_width, 800);
        EXPECT_NE(test_files::read(folder.file("vexa.ini")).find("window_width = 800"), std::string::npos);
    }
    EXPECT_EQ(count("menu_rebuild"), 1);
}

// A file without the training's slot keys keeps none (its side skills always) until a change
// is seen; then the refresh after the frame keeps the change in vexa.ini and says so once.
TEST_F(LoopTest, ATrainingChangeReachesTheSettingsFileWithinTheRefresh) {
    start_game(2, 0, 1);
    const CfgHooks parts = cfg_hooks;
    const TrainingKept kept = training_kept;
    cfg_hooks.training_side_skills_write = training_side_skills_write; // as the program's start sets it
    const std::string ini = folder.file("vexa.ini");
    ASSERT_EQ(cfg_save(), 1);
    std::string text = test_files::read(ini);
    EXPECT_EQ(text.find("dummy_guard ="), std::string::npos) << "no slot keys before a change";
    EXPECT_NE(text.find("dummy_block_count ="), std::string::npos) << "the side skills always";
    const size_t before = test_log_mark();
    training_kept.slots[3] = 2; // what watching a changed dummy_guard keeps
    training_kept.present = 1;
    training_kept.changed = 1;
    passes(1);
    EXPECT_EQ(test_count(test_log_since(before), "training: the settings changed, kept in vexa.ini"), 1);
    text = test_files::read(ini);
    EXPECT_NE(text.find("dummy_guard = 2"), std::string::npos);
    EXPECT_NE(text.find("player_life ="), std::string::npos) << "every slot with a key, once one changed";
    passes(1);
    EXPECT_EQ(test_count(test_log_since(before), "training: the settings changed"), 1) << "said once";
    cfg_hooks = parts;
    training_kept = kept;
}

TEST_F(LoopTest, WatchedReplayHoldsAtItsEndAndSaysSoOnce) {
    LoopReplayDisc disc;
    start_game(2, 0, 1);
    const std::string path = loop_record_replay(disc, 4, true); // left after its first round: undecided
    ASSERT_FALSE(path.empty());
    ReplayHead& head = replay_watch.head;
    ASSERT_EQ(replay_read_body(path.c_str(), &head), 1);
    ASSERT_EQ(head.decided, 0);
    replay_watch.watching = 1;
    replay_watch.playback = 1;
    replay_watch.rules = 0x1234;
    mark = test_log_mark();
    const uint64_t frames = app_loop_frames();
    passes(int(head.frames) + 7);
    EXPECT_EQ(app_loop_frames(), frames + head.frames);
    EXPECT_TRUE(replay_watch.end_frame != 0 && replay_watch.paused) << "held at its end";
    EXPECT_EQ(replay_watch.end_frame, head.frames);
    EXPECT_EQ(test_count(log(), "replays: the replay watched reached its end at frame " +
                                    std::to_string(head.frames) + ": held there"),
              1);
    EXPECT_EQ(test_count(log(), "replays: the replay is over ("), 1);
    EXPECT_EQ(port_rules, 0x1234u); // a held pass keeps the replay's rules
}

// Backspace (B on a pad) closes the menu and is also the replay viewer's leave button: held
// through the close, it leaves nothing until it is released and pressed again.
TEST_F(LoopTest, BackHeldAsTheMenuClosesOverAWatchedReplayIsNoLeave) {
    LoopReplayDisc disc;
    start_game(2, 0, 1);
    const std::string path = loop_record_replay(disc, 4, false);
    ASSERT_FALSE(path.empty());
    ASSERT_EQ(replay_read_body(path.c_str(), &replay_watch.head), 1);
    replay_watch.watching = 1;
    replay_watch.playback = 1;
    passes(5);
    test_menu_open();
    passes(2);
    const uint32_t frame = replay_playback_frame();
    test_keys[VK_BACK] = true;
    passes(1);
    EXPECT_EQ(menu_state.open, 0) << "Back closed the menu";
    passes(10);
    EXPECT_EQ(replay_watch.leaving, 0) << "still held: no leave";
    EXPECT_EQ(replay_watch.watching, 1);
    EXPECT_GT(replay_playback_frame(), frame + 5) << "the replay goes on";
    test_keys[VK_BACK] = false;
    passes(2);
    EXPECT_EQ(replay_watch.leaving, 0);
    test_keys[VK_BACK] = true;
    passes(1);
    test_keys[VK_BACK] = false;
    EXPECT_EQ(replay_watch.leaving, 1) << "pressed again, it leaves";
}

TEST_F(LoopTest, FramesRunUnseenForTheSetKeepPaintSkipPaired) {
    start_game(2, 0, 1);
    ASSERT_EQ(paint_skip, 0);
    netset_double.runs_unseen = 1;
    const int presents = RecordingRenderer::presents;
    const uint64_t frames = app_loop_frames();
    passes(3);
    EXPECT_EQ(paint_skip, 1);
    EXPECT_EQ(replay_watch.running_unseen, 1);
    EXPECT_EQ(app_loop_frames(), frames + 3);
    EXPECT_EQ(RecordingRenderer::presents, presents);
    netset_double.runs_unseen = 0;
    passes(2);
    EXPECT_EQ(paint_skip, 0);
    EXPECT_EQ(replay_watch.running_unseen, 0);
    EXPECT_GT(RecordingRenderer::presents, presents);
}

TEST_F(LoopTest, MenuQuitEndsTheRunAfterThePassCompletes) {
    start_game(2, 0, 1);
    test_menu_answer(MENU_RESULT_QUIT);
    const int presents = RecordingRenderer::presents;
    passes(1);
    EXPECT_EQ(app_running, 0);
    EXPECT_EQ(RecordingRenderer::presents, presents + 1);
    app_loop_end();
    EXPECT_EQ(test_count(log(), "the session ended at frame "), 1);
}

static void end_lines_now(void) {
    app_loop_end();
}

// Each way a run is asked to end: the pass that takes it completes, the run ends with its
// reason in the log, and the end of the run's lines follow it once.
TEST_F(LoopTest, EveryCloseRequestEndsTheRunWithItsReasonThenItsEndLines) {
    struct Case {
        const char* name;
        void (*ask)(HWND window);
        const char* reason;
    } cases[] = {
        {"Alt+F4 (the system command)", [](HWND w) { PostMessageA(w, WM_SYSCOMMAND, SC_CLOSE, 0); },
         "window: asked to close: the run ends"},
        {"a close message", [](HWND w) { PostMessageA(w, WM_CLOSE, 0, 0); },
         "window: asked to close: the run ends"},
        {"the quit message", [](HWND) { PostQuitMessage(0); }, "window: the quit message came: the run ends"},
        {"the menu's Quit", [](HWND) { test_menu_answer(MENU_RESULT_QUIT); },
         "menu: Quit chosen: the run ends"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        start_game(2, 0, 1);
        // The game at its ending's last stage, which only hands over to game over: no screen's
        // set-up fills the log (this program has no start-up files, so each graphics reset
        // logs every texture of its empty list).
        const uint8_t ending[4] = {2, 1, 4, 3};
        memcpy(game_state()->mode, ending, 4);
        c.ask(app_window.window);
        passes(1);
        EXPECT_EQ(app_running, 0);
        app_loop_end();
        const std::string text = log();
        EXPECT_EQ(test_count(text, c.reason), 1) << text;
        EXPECT_EQ(test_count(text, "the session ended at frame "), 1) << text;
        EXPECT_LT(text.find(c.reason), text.find("the session ended at frame ")) << text;
        EXPECT_EQ(test_count(text, "the run ends"), 1) << "the first reason only: " << text;
        // The next case's run, in a window of its own.
        test_menu_reset();
        if (IsWindow(app_window.window)) DestroyWindow(app_window.window);
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageA(&message);
        app_running = 1;
        ASSERT_EQ(app_loop_setup(), 1);
        mark = test_log_mark();
    }
}

// Windows ends the process as soon as WM_ENDSESSION is answered: the end of the run is
// written inside it, and not again when the loop ends; a session end called off changes
// nothing.
TEST_F(LoopTest, TheSessionsEndWritesTheEndOfTheRunBeforeItsMessageIsAnswered) {
    start_game(2, 0, 1);
    app_session_end_hook = end_lines_now;
    SendMessageA(app_window.window, WM_QUERYENDSESSION, 0, 0);
    SendMessageA(app_window.window, WM_ENDSESSION, FALSE, 0);
    EXPECT_EQ(app_running, 1) << "another program called the session's end off";
    SendMessageA(app_window.window, WM_ENDSESSION, TRUE, 0);
    app_session_end_hook = nullptr;
    EXPECT_EQ(app_running, 0);
    const std::string inside = log();
    EXPECT_EQ(
        test_count(inside, "window: Windows ends the session (signing out or shutting down): the run ends"),
        1)
        << inside;
    EXPECT_EQ(test_count(inside, "the session ended at frame "), 1) << inside;
    passes(1);
    app_loop_end();
    EXPECT_EQ(test_count(log(), "the session ended at frame "), 1) << log();
}

TEST_F(LoopTest, LanguageSwitchedInTheMenuWhileTheGameRuns) {
    start_game(2, 0, 1);
    language_english = 1;
    memset(gmem_name_table() + 8 * 8, 'N', 8); // fighter 8's name, an overseas one
    port_settings.japanese = 1;                // the menu switched it
    test_menu_open(1);
    test_menu_answer(MENU_RESULT_LANGUAGE);
    // The new language's letters are made at once while the menu draws its list, then
    // deferred again.
    static int deferred_while_drawn;
    deferred_while_drawn = -1;
    menu_loop_trace = [](const char* call) {
        if (strcmp(call, "menu_draw_frame") == 0) deferred_while_drawn = ui_glyph_sheet.defer;
        loop_note(call);
    };
    passes(1);
    EXPECT_EQ(language_english, 0);
    EXPECT_EQ(port_settings.english, 0);
    EXPECT_EQ(memcmp(gmem_name_table() + 8 * 8, game_table_fighter_names_loaded() + 8 * 8, 8), 0)
        << "the loaded name is back";
    EXPECT_EQ(deferred_while_drawn, 0);
    EXPECT_EQ(ui_glyph_sheet.defer, 1);
    EXPECT_EQ(count("menu_main_prepare"), 1);
    EXPECT_EQ(test_count(log(), "language: Japanese, while the game runs"), 1);
    menu_loop_trace = loop_note;
}

TEST_F(LoopTest, EachPassBeginsWithTheLettersWorkBeforeTheMenuLooksAtTheSheet) {
    start_game(2, 0, 1);
    test_menu_open();
    menu_state.page = MENU_PAGE_ONLINE;
    lobby_white_fade.state = 1; // entering, the online page shows only its white cover: no letters
    passes(1);
    loop_calls().clear();
    // A restart asked for while letters were drawn is carried out at the next pass's start,
    // and the same pass's menu step sees the new generation and redraws the HUD and the main
    // menu; the menu is open, so nothing is drawn ahead.
    const uint32_t generation = ui_generation();
    ui_glyph_sheet.restart_requested = 1;
    passes(1);
    EXPECT_EQ(ui_generation(), generation + 1);
    EXPECT_EQ(ui_glyph_sheet.restart_requested, 0);
    EXPECT_EQ(count("menu_main_frame"), 1);
    EXPECT_EQ(count("hud_online_panels"), 1);
    EXPECT_EQ(count("menu drawn ahead"), 0);
    EXPECT_EQ(ui_glyph_sheet.budget_ms, 2.0);
}

TEST_F(LoopTest, ASlowMenuListLogsTheLettersItMade) {
    start_game(2, 0, 1);
    test_menu_open();
    menu_state.page = MENU_PAGE_ONLINE;
    // Entering, the online page shows only its white cover: the letter is the test's.
    lobby_white_fade.state = 1;
    passes(1);
    static UiDrawList list;
    // The menu's drawing makes one letter and takes 5 ms.
    menu_loop_trace = [](const char* call) {
        if (strcmp(call, "menu_draw_frame") == 0) {
            ui_list_begin(&list, 64, 64);
            ui_draw_text_wide(&list, ui_font(0, -12, 0), L"K", 1, 2, 2, 0xFFFFFFFF, 0, 0);
            FakeClock::advance_ms(5.0);
        }
        loop_note(call);
    };
    ui_letters_frame_begin(0);
    passes(1);
    const std::string text = log();
    const size_t made = text.find("menu: its list made in ");
    const size_t letters = text.find("letters: 1 made for the menu's list in ");
    ASSERT_NE(made, std::string::npos) << text;
    ASSERT_NE(letters, std::string::npos) << text;
    EXPECT_LT(made, letters);
    menu_loop_trace = loop_note;
}

// A visible window of this process in front of the game's.
struct WindowInFront {
    HWND window;
    WindowInFront() {
        window = CreateWindowExA(0, "STATIC", "in front", WS_POPUP | WS_VISIBLE, 0, 0, 200, 100, nullptr,
                                 nullptr, GetModuleHandleA(nullptr), nullptr);
        SetForegroundWindow(window);
    }
    ~WindowInFront() { DestroyWindow(window); }
};

TEST_F(LoopTest, BehindAnotherWindowOnlyAOnePlayerGameKeepsItsControllers) {
    start_game(2, 0, 1);
    WindowInFront other;
    ASSERT_EQ(GetForegroundWindow(), other.window);
    struct Case {
        int versus_game, set_state;
        const char* reason;
    } cases[] = {
        {0, 0, "the controllers still play (the keyboard not)"},
        {1, 0, "no controls read (VERSUS, or two players in)"},
        {0, 1, "no controls read (online)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        game_state()->versus_game = uint8_t(c.versus_game); // a one-player game unless set
        netset_double.state = c.set_state;
        const size_t before = test_log_mark();
        passes(3);
        EXPECT_EQ(test_count(test_log_since(before), std::string("the window behind another: ") + c.reason),
                  1);
    }
}

TEST_F(LoopTest, F1OpensTheReportCardWithThePictureAndThePlace) {
    start_game(2, 3, 1);
    post_key(WM_KEYDOWN, VK_F1);
    passes(1);
    EXPECT_TRUE(report_card_is_open());
    EXPECT_STREQ(report_card.where, "training");
    EXPECT_EQ(report_card.attach[0], 1) << "the 4 x 2 picture became the screenshot";
    EXPECT_EQ(test_count(log(), "report: the card opened (training)"), 1);
    EXPECT_EQ(test_count(log(), "report: the window read (4x2) in "), 1);
    EXPECT_EQ(test_count(log(), "report: the card opened in "), 1);
}

TEST_F(LoopTest, GamesRequestsForPagesOpenThemWhenNothingElseRuns) {
    start_game(2, 0, 1);
    // The game's option screen waits for the port's page, a sub-screen asked.
    GameState* state = game_state();
    const uint8_t waiting[4] = {3, 7, 0, 1};
    memcpy(state->mode, waiting, 4);
    state->phase[0] = 2;
    view(state)->play_mode = 8; // the option screen's play mode
    options_asked = 1;
    replays_page_requested = 1;
    passes(1);
    EXPECT_EQ(count("menu_open_options"), 1);
    EXPECT_TRUE(menu_state.open && menu_state.ctx_options_screen);
    EXPECT_EQ(menu_state.page, MENU_PAGE_OPTIONS);
    EXPECT_EQ(menu_state.selection, menu_item_on_page(MENU_PAGE_OPTIONS, MENU_ITEM_ARCADE_RANKING))
        << "back from the game's rankings: on Arcade Ranking";
    test_menu_reset();
    EXPECT_EQ(replay_page.open, 0);       // the options come first
    EXPECT_EQ(replays_page_requested, 0); // and the page's request is dropped
    view(state)->play_mode = 0;           // no option screen
    replays_page_requested = 1;
    test_menu_open(1); // not under a menu
    passes(1);
    EXPECT_EQ(replay_page.open, 0);
    EXPECT_EQ(replays_page_requested, 0);
    test_menu_close();
    replays_page_requested = 1;
    passes(1);
    EXPECT_EQ(replay_page.open, 1);
    EXPECT_EQ(menu_state.page, MENU_PAGE_REPLAYS);
    replay_page_close();
    options_asked = 0;
}

TEST_F(LoopTest, TheMenusOnlineRequestOpensTheLobbyPageOverIt) {
    start_game(2, 0, 1);
    menu_online_request = 1;
    passes(1);
    EXPECT_EQ(online_menu.page_open, 1) << "the lobby page opened";
    EXPECT_EQ(lobby_white_fade.state, 1) << "entered through the white fade";
    EXPECT_EQ(lobby_white_fade.target, 255);
    EXPECT_EQ(menu_online_request, 0) << "the request read and cleared";
    online_menu.page_open = 0;
    lobby_white_fade = LobbyWhiteFade{};
    menu_online_request = 1;
    test_menu_open(1); // not under a menu: dropped, as the replays page's request
    passes(1);
    EXPECT_EQ(online_menu.page_open, 0);
    EXPECT_EQ(menu_online_request, 0);
    test_menu_close();
}

TEST_F(LoopTest, ChosenReplayIsWatchedOnceThePanelsHaveClosed) {
    LoopReplayDisc disc;
    start_game(2, 0, 1);
    language_english = 0;
    const std::string path = loop_record_replay(disc, 5, false); // recorded in Japanese
    ASSERT_FALSE(path.empty());
    const std::string name = path.substr(path.rfind('\\') + 1);
    language_english = 1;
    memset(gmem_name_table() + 8 * 8, 'N', 8); // fighter 8's name, an overseas one
    mark = test_log_mark();
    static std::string chosen;
    chosen = path;
    snprintf(replay_page.chosen, sizeof replay_page.chosen, "%s", chosen.c_str());
    close_panels(); // the panels closing
    game_state()->mode[0] = 2;
    passes(2);
    EXPECT_EQ(replay_watch.panels, 1);
    EXPECT_EQ(replay_watch.watching, 0);
    EXPECT_EQ(test_count(log(), name + " chosen: the panels closing over the page"), 1);
    memset(scene_fade(), 0, sizeof(ScreenFade));
    passes(1);
    EXPECT_EQ(replay_watch.watching, 1);
    EXPECT_EQ(replay_watch.panels, 0);
    EXPECT_EQ(replay_page_active(), 0);
    EXPECT_EQ(test_count(log(), "replays: watching " + name), 1);

    // The game reaches its menu mode: the playback starts in the replay's language.
    game_state()->mode[0] = 3;
    passes(1);
    EXPECT_EQ(replay_watch.playback, 1);
    EXPECT_EQ(replay_watch.rules, uint32_t(RULES_ORDINARY));
    EXPECT_EQ(replay_watch.language_before, 1);
    EXPECT_EQ(language_english, 0); // the replay's own language
    EXPECT_EQ(memcmp(gmem_name_table() + 8 * 8, game_table_fighter_names_loaded() + 8 * 8, 8), 0)
        << "the loaded names are back";
    EXPECT_EQ(test_count(log(), "replays: " + name + " read: "), 1);
    EXPECT_EQ(replay_playback_frame(), 1u); // its first frame ran
    EXPECT_TRUE(test_files::exists(std::string(port_settings.saves_folder) + "\\replay_card"));
}

// ---- the set-up's failures, without the fixture's set-up ----

std::string g_fatal_text;
void* g_fatal_owner;
void record_fatal(void* owner, const char* text) {
    g_fatal_owner = owner;
    g_fatal_text = text;
}

// A renderer that closes the main window at its first texture upload (inside the splash's
// preload) and otherwise draws nothing.
int close_at_upload(ConvertedSlot* slot, const uint32_t*, uint32_t, uint32_t, uint32_t) {
    static uint8_t texture;
    if (app_window.window) PostMessageA(app_window.window, WM_CLOSE, 0, 0);
    slot->texture = &texture;
    return 1;
}
const RendererOps CLOSING_RENDERER = {"Vulkan",
                                      RecordingRenderer::init,
                                      RecordingRenderer::resize,
                                      close_at_upload,
                                      RecordingRenderer::destroy,
                                      RecordingRenderer::draw,
                                      RecordingRenderer::present,
                                      RecordingRenderer::timing,
                                      RecordingRenderer::busy,
                                      RecordingRenderer::shown,
                                      RecordingRenderer::none,
                                      RecordingRenderer::window,
                                      RecordingRenderer::none,
                                      RecordingRenderer::compressed,
                                      RecordingRenderer::no,
                                      nullptr};

// A replacement set of count PNG pictures named by their keys, loaded.
void load_picture_set(set_fixture::Set& set, int count) {
    for (int i = 0; i < count; ++i)
        set.png_file("tex_4x4_" + set_fixture::key_text(0x1000 + uint64_t(i)) + ".png",
                     set_fixture::picture(4, 4, uint32_t(i)), 4, 4);
    tex_load_replacements(set.base.c_str(), set.names.c_str());
}

TEST(LoopSetup, RendererFailureAndAWindowClosedDuringTheSplash) {
    DesktopTestLock desktop;
    TestFolder folder;
    cfg_load_for(folder.file("VEXA+.exe").c_str());
    port_settings.hd_pictures = 0;
    ASSERT_EQ(gmem_reserve(), 1);
    loop_reset_stand_ins();
    app_fatal_message = record_fatal;

    paint_backend = &paint_null_renderer;
    paint_null_renderer_fails = 1;
    app_running = 1;
    size_t before_setup = test_log_mark();
    EXPECT_EQ(app_loop_setup(), -1);
    EXPECT_EQ(app_running, 0);
    EXPECT_EQ(test_count(test_log_since(before_setup),
                         "renderer: it could not start (its message shown): the run ends"),
              1);
    EXPECT_EQ(g_fatal_owner, (void*)app_window.window);
    EXPECT_EQ(g_fatal_text,
              "The game could not start Vulkan, which it draws with.\n\nPlease install your graphics "
              "card's latest driver (NVIDIA, AMD or Intel) and start the game again.");
    DestroyWindow(app_window.window);
    null_renderer_choose();

    paint_null_renderer_fails = 0;
    paint_backend = &CLOSING_RENDERER;
    app_running = 1;
    g_fatal_text.clear();
    set_fixture::Set set;
    load_picture_set(set, 40);
    port_settings.hd_pictures = 1;
    port_settings.preload = 1; // "hdd": the splash preloads
    const size_t mark = test_log_mark();
    EXPECT_EQ(app_loop_setup(), 0);
    app_loop_end();
    const std::string text = test_log_since(mark);
    EXPECT_TRUE(g_fatal_text.empty());
    EXPECT_EQ(test_count(text, "pictures shown"), 0) << text; // the rest of the set-up skipped
    EXPECT_EQ(test_count(text, "the session ended at frame 0"), 1) << text;
    EXPECT_EQ(test_count(text, "frames; time between frames"), 0) << text;
    EXPECT_EQ(test_count(text, "the game started then"), 0) << "closed before all were up: " << text;
    null_renderer_choose();
    tex_reset_for_tests();
}

// "Preload on boot" through the frame loop's set-up with a real set of pictures: "hdd" puts
// every picture on the card behind the splash, "ssd" between the frames, "auto" preloads
// unless the drive answers that it is an SSD or NVMe drive (under Wine the question usually
// fails, and so "auto" preloads).
class PreloadOnBoot : public LoopTest, public ::testing::WithParamInterface<int32_t> {
  protected:
    set_fixture::Set set;
    void before_setup(void) override {
        load_picture_set(set, 12);
        port_settings.hd_pictures = 1;
        port_settings.preload = GetParam();
        setup_mark = test_log_mark();
    }
    size_t setup_mark = 0;
};

TEST_P(PreloadOnBoot, DecidesWhenThePicturesGoUp) {
    static const char* const texts[] = {"Auto", "HDD", "SSD / NVMe"};
    const int32_t setting = GetParam();
    const int preload =
        setting == 1   ? 1
        : setting == 2 ? 0
                       : !(tex_replacement_drive == TEX_DRIVE_SSD || tex_replacement_drive == TEX_DRIVE_NVME);
    EXPECT_EQ(tex_preload_chosen, preload);
    std::string text = test_log_since(setup_mark);
    EXPECT_EQ(test_count(text, std::string("(Preload on boot: ") + texts[setting] + ")"), 1) << text;
    EXPECT_EQ(test_count(text, "the game started then"), preload) << text;
    if (!preload) {
        // The loop's passes upload between the frames until all are up.
        for (int pass = 0; pass < 400 && test_count(text, "between the frames") == 0; ++pass) {
            app_loop_pass();
            if (pass % 10 == 9) Sleep(5);
            text = test_log_since(setup_mark);
        }
        EXPECT_EQ(test_count(text, "between the frames (12 uploads"), 1) << text;
    }
}

INSTANTIATE_TEST_SUITE_P(Settings, PreloadOnBoot, ::testing::Values(0, 1, 2));

// ---- the pure helpers ----

TEST(LoopHeldMask, HeldButtonReachesTheGameOnlyAfterARelease) {
    // Each row: the word read, the word the game gets, the mask after.
    struct Step {
        uint32_t word, given, mask;
    } steps[] = {
        {0x410, 0x000, 0x410}, // both held when the menu closed
        {0x410, 0x000, 0x410}, // still held: still out
        {0x400, 0x000, 0x400}, // up released: leaves the mask
        {0x410, 0x010, 0x400}, // up pressed again: through; punch still held from before
        {0x000, 0x000, 0x000}, // all released
        {0x400, 0x400, 0x000}, // punch pressed anew: through
    };
    uint32_t mask = ~0u;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.word);
        EXPECT_EQ(app_apply_held_mask(&mask, s.word), s.given);
        EXPECT_EQ(mask, s.mask);
    }
}

TEST(LoopInputDelay, HumanWordComesFromDelayPassesAgo) {
    struct Case {
        int delay, player;
        uint32_t expected[5][2];
    } cases[] = {
        {0, 0, {{1, 101}, {2, 102}, {3, 103}, {4, 104}, {5, 105}}},
        {2, 0, {{0, 101}, {0, 102}, {1, 103}, {2, 104}, {3, 105}}},
        {1, 1, {{1, 0}, {2, 101}, {3, 102}, {4, 103}, {5, 104}}},
        {16, 0, {{1, 101}, {2, 102}, {3, 103}, {4, 104}, {5, 105}}}, // beyond 15: no delay
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.delay);
        InputDelayRing ring = {};
        for (uint32_t pass = 0; pass < 5; pass++) {
            uint32_t words[2] = {pass + 1, pass + 101};
            app_input_delay_step(&ring, words, c.player, c.delay);
            EXPECT_EQ(words[0], c.expected[pass][0]);
            EXPECT_EQ(words[1], c.expected[pass][1]);
        }
    }
}

TEST(LoopShownStatistics, ALateFrameIsLoggedWithTheHandOversFourSpans) {
    FakeClock::install();
    FakeClock::now = 1000000000;
    FakeClock::step = 0;
    const size_t mark = test_log_mark();
    const uint64_t frames = app_counters.loop_frames;
    const LoopMemory memory = loop_memory;
    app_counters.loop_frames = 100;                   // past the first 60 frames
    loop_memory.last_shown = FakeClock::now - 250000; // 25 ms before: late
    loop_memory.shown_lines = 0;
    vkr_hand_over_times = VkrHandOverTimes{1.25, 2.5, 3.75, 5.0};
    LoopPass p = {};
    p.f = 10000000;
    p.presented = 1;
    p.clock.pass_start = FakeClock::now - 100000;
    p.clock.wake = p.clock.pass_start;
    app_step_shown_statistics(p);
    const std::string text = test_log_since(mark);
    EXPECT_NE(text.find("shown 25.00 ms after the one before"), std::string::npos) << text;
    EXPECT_NE(
        text.find("the hand-over: the commands' turn free 1.25, the window's picture 2.50, the commands "
                  "made 3.75, presented 5.00;"),
        std::string::npos)
        << text;
    EXPECT_EQ(loop_memory.last_shown, FakeClock::now);
    app_counters.loop_frames = frames;
    loop_memory = memory;
    vkr_hand_over_times = VkrHandOverTimes{};
    FakeClock::uninstall();
}

} // namespace
