/*
 * Puts the HUD into a known state before a test and records what it draws. SetUp resets fonts,
 * pages, panels and prompts, then points hud_game_hooks and hud_text_watch at lambdas that append
 * to hud_placed and hud_texts. A test scripts netset_double, draws, and reads the two records or
 * hud_panels. The records, the tick and the double are globals that outlive a test, so SetUp sets
 * them anew, and a test clears the records itself between steps.
 */
#pragma once
// The online panels' and the chat's tests: the start-up's parts with the online set's test
// double (its answers scripted in netset_double), the placed slots and the drawn texts
// recorded, a 1280 x 960 game picture and a tick the tests move.
#include "online/netset.h"
#include "online/tests/netset_double.h"
#include "shell/app_connect.h"
#include "base/cfg.h"
#include "shell/input.h"
#include "base/tests/test_files.h"
#include "hud/hud.h"
#include "hud/hud_game.h"
#include "ui/tests/ui_fixture.h"
#include "ui/ui_prompts.h"

#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

struct HudPlaced {
    int slot, shown, anchor, position, alignment;
};
inline std::vector<HudPlaced> hud_placed;
inline std::vector<std::string> hud_texts;
inline uint32_t hud_tick;

class HudOnlineTest : public UiTest {
  protected:
    void SetUp() override {
        UiTest::SetUp();
        ui_fonts_reset_for_tests();
        ui_font_files::place_test_faces();
        app_connect_pages();
        hud_reset_for_tests();
        hud_placed.clear(), hud_texts.clear();
        hud_tick = 100000;
        netset_double = NetsetDouble{};
        netset_double.winner_side = -1;
        hud_game_hooks.set_placed_layer = [](int32_t slot, UiDrawList*, int shown, int32_t anchor,
                                             int32_t position, int32_t alignment) {
            hud_placed.push_back({slot, shown, anchor, position, alignment});
        };
        hud_game_hooks.picture_rect = [](int32_t* x, int32_t* y, int32_t* w, int32_t* h) {
            *x = *y = 0, *w = 1280, *h = 960;
        };
        hud_game_hooks.now_ms = [] { return hud_tick; };
        hud_text_watch = [](const char* text, uint32_t, const UiRect*, UiFont) { hud_texts.push_back(text); };
        // Saved before the folder is overwritten below, so that TearDown can put it back.
        snprintf(saved_folder, sizeof saved_folder, "%s", port_settings.program_folder);
        std::string bin = VEXA_BIN_FROM_TESTS;
        // The relative path comes with forward slashes; the folder joined below is written with
        // backslashes throughout.
        for (char& c : bin)
            if (c == '/') c = '\\';
        snprintf(port_settings.program_folder, sizeof port_settings.program_folder, "%s\\%s",
                 test_files::program_folder().c_str(), bin.c_str());
        ui_prompts_reset_for_tests();
        saved_chat_key = port_settings.chat_key;
        port_settings.chat_key = 13;
        port_settings.japanese = 0;
        input_set_keyboard_hold_back(0);
        ui_letters_frame_begin(0);
    }
    void TearDown() override {
        ui_letters_frame_begin(1);
        // Later drawing, by this TearDown or by another fixture, then adds nothing to hud_texts.
        hud_text_watch = nullptr;
        input_set_keyboard_hold_back(0);
        port_settings.chat_key = saved_chat_key;
        snprintf(port_settings.program_folder, sizeof port_settings.program_folder, "%s", saved_folder);
        ui_prompts_reset_for_tests();
        hud_reset_for_tests();
        app_connect_pages();
        UiTest::TearDown();
    }
    // A running set seen from side 1 with both names.
    static void set_running(void) {
        netset_double.state = NETSET_RUNNING;
        netset_double.score_side = 1;
        // The size 16 counts the closing zero, so a name holds at most 15 bytes.
        snprintf(netset_double.names[0], 16, "Orvo");
        snprintf(netset_double.names[1], 16, "Pelk");
        netset_double.shown_first_to = 3;
        // -1 means there is no figure; a depth of -1 leaves the "R:" part off the ping's text.
        netset_double.ping = -1;
        netset_double.rollback_depth = -1;
    }
    // The placings of a slot since the record was last cleared.
    static int placings(int slot) {
        // Counts hiding calls as well as showing ones, since p.shown isn't looked at.
        int n = 0;
        for (const HudPlaced& p : hud_placed)
            n += p.slot == slot;
        return n;
    }
    static bool drew(const std::string& text) {
        // The whole text must match: after "FT5" was drawn, drew("FT") is still false.
        for (const std::string& t : hud_texts)
            if (t == text) return true;
        return false;
    }
    char saved_folder[260] = {};
    int32_t saved_chat_key = 13;
};
