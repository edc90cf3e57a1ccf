#pragma once
// The frame loop's tests run its passes one at a time in this process: a window under Xvfb,
// a renderer that records its presents, a clock the test drives, the settings in a folder of
// the test's own, and the later subsystems' stand-ins telling their calls to one list.
#include <gtest/gtest.h>

#include <windows.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <algorithm>
#include <string>
#include <vector>

#include "draw/paint.h"
#include "sound/snd_internal.h"
#include "draw/renderer.h"
#include "draw/tests/null_renderer.h"
#include "game/flow/scene.h"
#include "menus/report_card.h"
#include "shell/app_connect.h"
#include "shell/tests/menu_test_support.h"
#include "online/tests/netset_double.h"
#include "game/training/training.h"
#include "runtime/game.h"
#include "runtime/gmem.h"
#include "runtime/records.h"
#include "base/cfg.h"
#include "shell/clock.h"
#include "shell/loop.h"
#include "shell/online_glue.h"
#include "shell/port_buttons.h"
#include "shell/tests/window_test_support.h"
#include "shell/window.h"
#include "textures/tex.h"
#include "ui/ui_draw_list.h"
#include "hud/hud.h"
#include "ui/ui_letters.h"
#include "ui/ui_list.h"
#include "ui/ui_sheet.h"
#include "game/training/tests/training_scene.h"

// Every call the stand-ins and the recording renderer were told, in order.
inline std::vector<std::string>& loop_calls(void) {
    static std::vector<std::string> calls;
    return calls;
}
inline void loop_note(const char* call) {
    loop_calls().push_back(call);
}

// The menu drawn ahead by the letterings' walk: each step tells loop_note.
inline const UiMenuAheadHooks loop_menu_ahead = {
    menu_is_open,
    [](int, int) { return 1; },
    [](int, int, int, int, int, int) { loop_note("menu drawn ahead"); },
};

// The stand-ins as at the program's start, each telling loop_note.
inline void loop_reset_stand_ins(void) {
    app_connect_pages();
    ui_set_menu_ahead_hooks(&loop_menu_ahead);
    ui_menu_ahead_reset_for_tests();
    memset(scene_fade(), 0, sizeof(ScreenFade));
    scene_fade_hold_restore(nullptr);
    report_card_reset_for_tests();
    test_menu_reset();
    hud_trace = nullptr;
    hud_reset_for_tests();
    training_requests_forget();
    netset_double = NetsetDouble{};
    netset_double.winner_side = -1;
    netset_double.unseen_note = -1;
    netset_double.drawn_note = -1;
    menu_loop_trace = loop_note;
    hud_trace = loop_note;
    netset_double.trace = loop_note;
}

// A renderer that draws nothing and tells each present; the window picture it reads back is
// a 4 x 2 picture.
struct RecordingRenderer {
    static int presents;
    static int init(void*) { return 1; }
    static void resize(void) {}
    static int upload(ConvertedSlot*, const uint32_t*, uint32_t, uint32_t, uint32_t) { return 1; }
    static void destroy(ConvertedSlot*) {}
    static int draw(const DrawFrame*) { return 1; }
    static int present(uint32_t, int) {
        presents++;
        loop_note("present");
        return 1;
    }
    static int timing(int64_t*, double*) { return 0; }
    static int busy(void) { return 0; }
    static int shown(void) { return 1; }
    static uint32_t* none(int32_t*, int32_t*) { return nullptr; }
    static uint32_t* window(int32_t* w, int32_t* h) {
        *w = 4;
        *h = 2;
        return static_cast<uint32_t*>(calloc(8, sizeof(uint32_t)));
    }
    static int compressed(ConvertedSlot*, const void*, uint32_t, uint32_t, uint32_t) { return 0; }
    static int no(void) { return 0; }
    static const RendererOps ops;
};
inline int RecordingRenderer::presents;
inline const RendererOps RecordingRenderer::ops = {"Vulkan", init,       resize, upload, destroy, draw,
                                                   present,  timing,     busy,   shown,  none,    window,
                                                   none,     compressed, no,     nullptr};

class LoopTest : public ::testing::Test {
  protected:
    void SetUp() override {
        test_log_mark(); // the log opens in a folder of its own
        test_use_key_table(false);
        cfg_load_for(folder.file("VEXA+.exe").c_str());
        // The online pages start the lobby's update check: at an address refused at once it
        // contacts nothing.
        snprintf(port_settings.lobby_address, sizeof port_settings.lobby_address, "ws://127.0.0.1:0");
        port_settings.hd_pictures = 0;
        port_settings.borderless = 0; // a window of 640 x 480, so that sizes are known
        port_settings.window_width = 640;
        port_settings.window_height = 480;
        ASSERT_EQ(gmem_reserve(), 1);
        paint_swap_frame_lists();
        loop_reset_stand_ins();
        app_port_buttons_reset();
        app_loop = LoopState{};
        replay_watch = ReplayWatch{};
        app_online_glue = OnlineGlue{};
        app_blind_test = BlindTest{};
        training_kept = TrainingKept{};
        training_kept.keep = 1;
        FakeClock::install();
        FakeClock::step = 100; // 10 us a reading: every wait ends, no pass runs late
        RecordingRenderer::presents = 0;
        paint_backend = &RecordingRenderer::ops;
        app_running = 1;
        before_setup();
        ASSERT_EQ(app_loop_setup(), 1);
        SetForegroundWindow(app_window.window);
        ASSERT_EQ(GetForegroundWindow(), app_window.window) << "the tests need the game's window in front";
        mark = test_log_mark();
        loop_calls().clear();
    }
    void TearDown() override {
        if (app_window.window) DestroyWindow(app_window.window);
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageA(&message);
        null_renderer_choose();
        FakeClock::uninstall();
        app_clock_reset();
        app_running = 1;
        loop_reset_stand_ins();
        tex_reset_for_tests();
        // The set-up started the sound output thread; it is stopped as the program's start-up
        // stops it at the end of the run: a test program's exit under Wine must not find it
        // inside the audio drivers.
        snd_output_stop();
    }
    // Runs just before the frame loop's set-up (settings for it).
    virtual void before_setup(void) {}

    void passes(int n) {
        for (int i = 0; i < n; i++)
            app_loop_pass();
    }
    // Runs passes until the game has started, then puts the game's mode bytes in place.
    // The game's panels closing (a closing transition moving its panels, 40 frames to go).
    static void close_panels(void) {
        ScreenFade* fade = scene_fade();
        memset(fade, 0, sizeof *fade);
        fade->active = 1;
        fade->kind = FADE_PANELS_CLOSE;
        fade->step = 1;
        fade->frames_left = 40;
        fade->frames_total = 40;
    }
    // The game past its start-up and power-on frames, standing in the top-level task mode0 (for
    // the game task, at its game-mode step, with the game start next), the power-on's logic
    // hold let go.
    void start_game(uint8_t mode0, uint8_t play_mode, uint8_t players_in) {
        for (int i = 0; i < 10 && game_frame_count() < 2; i++)
            app_loop_pass();
        ASSERT_TRUE(game_started());
        ASSERT_GE(game_frame_count(), 2u);
        GameState* state = game_state();
        memset(state->mode, 0, 4);
        state->mode[0] = mode0;
        if (mode0 == 2) state->mode[1] = 1;
        state->play_mode = play_mode;
        state->players_in = players_in;
        memset(gmem_frame_words(), 0, 4);
        passes(1);
        loop_calls().clear();
        mark = test_log_mark();
    }
    std::string log(void) const { return test_log_since(mark); }
    // The calls recorded since the last clear that are among names, in order.
    static std::vector<std::string> calls_among(const std::vector<std::string>& names) {
        std::vector<std::string> out;
        for (const std::string& call : loop_calls())
            if (std::find(names.begin(), names.end(), call) != names.end()) out.push_back(call);
        return out;
    }
    static int count(const char* call) {
        return (int)std::count(loop_calls().begin(), loop_calls().end(), call);
    }

    DesktopTestLock desktop;
    TestFolder folder;
    size_t mark = 0;
};
