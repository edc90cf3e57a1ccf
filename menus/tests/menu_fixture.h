#pragma once
// The menus' tests: the menu closed and forgotten, the settings at their defaults in a folder
// of the test's own, a clock and the held keys and pads the test moves, the game's common
// sounds as plain single-entry chains with the sound glue's words recorded (so a menu sound is
// seen as "common 144"), the UI toolkit's sheet empty with texture hooks that take every
// upload, the test faces placed, and the stand-ins of the other pages at rest.
#include <gtest/gtest.h>

#include <string.h>
#include <string>
#include <vector>

#include "game/flow/scene.h"
#include "menus/menu.h"
#include "menus/menu_draw.h"
#include "menus/report_card.h"
#include "menus/menu_list.h"
#include "menus/menu_lobby.h"
#include "menus/menu_pages.h"
#include "menus/menu_shell.h"
#include "menus/menu_state.h"
#include "menus/menu_text.h"
#include "menus/menu_translate.h"
#include "online/tests/netset_double.h"
#include "online/netset.h"
#include "lobby_pages/lobby_ui.h"
#include "online/online_menu.h"
#include "replays/page/replay_page.h"
#include "game/training/training.h"
#include "runtime/gmem_places.h"
#include "shell/app_connect.h"
#include "base/cfg.h"
#include "base/run_words.h"
#include "shell/tests/host_fixtures.h"
#include "base/tests/test_files.h"
#include "sound/tests/gsnd_fixture.h"
#include "ui/tests/ui_fixture.h"
#include "game/training/tests/training_scene.h"

// The test's clock of the menus (milliseconds) and its held keyboard and pad masks (raw menu
// bits, as the controls give them).
struct MenuTestInput {
    static inline uint64_t now = 100000;
    static inline uint32_t keys = 0;
    static inline uint32_t pads = 0;
    static uint64_t clock(void) { return now; }
    static uint32_t held_keys(void) { return keys; }
    static uint32_t held_pads(void) { return pads; }
};

// The raw masks' bits (the controls' menu masks).
enum : uint32_t {
    RAW_UP = 0x1,
    RAW_DOWN = 0x2,
    RAW_LEFT = 0x4,
    RAW_RIGHT = 0x8,
    RAW_ENTER = 0x10,
    RAW_BACKSPACE = 0x20,
    RAW_ESC = 0x40,
    RAW_F = 0x180,
    RAW_SPACE = 0x200,
    RAW_R = 0x400,
    RAW_E = 0x800,
    RAW_D = 0x1000,
    RAW_Q = 0x2000,
    RAW_A = 0x4000,
};

// The lobby's update check and disconnection as the menus' tests answer them (no network).
struct MenuLobbyCalls {
    int check_result;    // lobby_update_check_result's answer
    char check_text[32]; // its version text
    int check_starts;
    int disconnects;
};
inline MenuLobbyCalls menu_lobby_calls;

class MenuTest : public UiTest {
  protected:
    void SetUp() override {
        UiTest::SetUp();
        ui_fonts_reset_for_tests();
        ui_font_files::place_test_faces();
        log.mark();
        cfg_load_for((folder / "VEXA+.exe").c_str());
        ASSERT_EQ(gmem_reserve(), 1);
        memset(gmem_base(), 0, GMEM_COMMITTED);
        gmem_set_game_state_ref();
        settings()->sound_effects = 1;
        settings()->music = 1;
        fill_entries(game_table_system_sound_table(), plain_table(COMMON_GROUP, GSND_COMMON_ENTRIES));
        module_calls = ModuleCalls{};
        snd_glue_set_targets(&RECORDED_TARGETS);
        app_counters.loop_frames = 1; // the game has run a frame
        MenuTestInput::now = 100000;
        MenuTestInput::keys = MenuTestInput::pads = 0;
        menu_set_clock_for_tests(MenuTestInput::clock);
        menu_set_raw_input_for_tests(MenuTestInput::held_keys, MenuTestInput::held_pads);
        menu_shell_hooks = MenuShellHooks{};
        app_connect_menu_game();
        menu_state = MenuState{};
        menu_state.selection = -1;
        menu_draw_reset_for_tests();
        menu_caps_reset_for_tests();
        menu_pixel_text = MenuPixelText{UI_FONT_DEFAULT, 0xFFFFFFFF, 0, 0};
        report_card_reset_for_tests();
        online_menu = OnlineMenuState{};
        training_match_state = TrainingMatchState{};
        lobby_ui_snapshot.seeking = 0;
        // The pages' step keeps the snapshot the tests write until the lobby itself moves.
        lobby_update_reset();
        lobby_update.started = 1;
        lobby_update.changes_seen = lobby_changes();
        netset_leave_call = NetsetLeaveCall{};
        menu_lobby_calls = MenuLobbyCalls{};
        menu_lobby_hooks.disconnect = [] { menu_lobby_calls.disconnects++; };
        menu_lobby_hooks.update_check_start = [] { menu_lobby_calls.check_starts++; };
        menu_lobby_hooks.update_check_result = [](char* newest, size_t size) {
            if (newest && size > 0) snprintf(newest, size, "%s", menu_lobby_calls.check_text);
            return menu_lobby_calls.check_result;
        };
        netset_leave_call.left_set = -1;
        replay_page = ReplayPageState{};
        training_scene(TRAINING_SCENE_NONE);
        training_requests_forget();
        netset_double = NetsetDouble{};
        port_rules = RULES_ORDINARY;
        scene_fade_hold_restore(nullptr);
    }
    void TearDown() override {
        snd_queue_flush();
        snd_glue_set_targets(nullptr);
        menu_set_clock_for_tests(nullptr);
        menu_set_raw_input_for_tests(nullptr, nullptr);
        menu_state = MenuState{};
        ui_free_list(&menu_draw_state.list);
        for (MenuGhostSlot& g : menu_draw_state.ghosts)
            ui_free_list(&g.list);
        menu_draw_reset_for_tests();
        menu_caps_reset_for_tests();
        port_settings.japanese = 0;
        app_counters.loop_frames = 0;
        ui_fonts_reset_for_tests();
        UiTest::TearDown();
    }

    // One frame of the menu with these raw bits held (keyboard, pads): its result.
    uint32_t frame(uint32_t keys = 0, uint32_t pads = 0) {
        MenuTestInput::keys = keys;
        MenuTestInput::pads = pads;
        MenuTestInput::now += 16;
        return menu_update();
    }
    // A press: held for one frame, then let go for one (the second frame's result is ORed in).
    uint32_t press(uint32_t keys, uint32_t pads = 0) {
        uint32_t result = frame(keys, pads);
        if (menu_state.open) result |= frame(0, 0);
        return result;
    }
    void advance_ms(uint64_t ms) { MenuTestInput::now += ms; }

    // The menu sounds played since the last look ("common 144" ...), then forgotten.
    std::vector<std::string> sounds() {
        snd_queue_flush();
        std::vector<std::string> out = starts(module_calls.words);
        module_calls.words.clear();
        return out;
    }

    // The labels of the current page's items.
    std::vector<std::string> labels() const {
        std::vector<std::string> out;
        for (int i = 0; i < menu_state.item_count; i++)
            out.push_back(menu_state.items[i].label);
        return out;
    }
    int index_of_kind(int kind) const {
        for (int i = 0; i < menu_state.item_count; i++)
            if (menu_state.items[i].kind == kind) return i;
        return -1;
    }
    // Opens the menu on page with the context flags set afterwards by the test.
    void open_on(int page) {
        menu_open(page);
        menu_build_items();
    }

    test_files::TempFolder folder{"menus"};
    LogReader log;
};

// The pieces drawn into the menu's list directly: letters made at once, the list begun on a
// 640 x 480 window.
class MenuCanvasTest : public MenuTest {
  protected:
    static const int W = 640, H = 480;
    void SetUp() override {
        MenuTest::SetUp();
        ui_letters_frame_begin(0);
        ui_list_begin(&menu_draw_state.list, W, H);
    }
    void TearDown() override {
        ui_letters_frame_begin(1);
        MenuTest::TearDown();
    }
};
