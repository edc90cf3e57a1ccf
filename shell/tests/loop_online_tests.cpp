// The frame loop's online glue against a scripted stand-in of the online set: entering a set
// the players met for, the game's settings kept across it, a reset asked for during it, the
// return fade, a set lost to the waiting dialog and the session's start.
#include <gtest/gtest.h>

#include <string.h>
#include <algorithm>
#include <string>
#include <vector>

#include "draw/text.h"
#include "game/effects/matchobj.h"
#include "game/flow/screens.h"
#include "game/flow/menu_words.h"
#include "game/flow/scene.h"
#include "hud/hud.h"
#include "menus/report_card.h"
#include "shell/tests/menu_test_support.h"
#include "online/netset.h"
#include "online/online_menu.h"
#include "online/tests/netset_double.h"
#include "replays/replay.h"
#include "runtime/game.h"
#include "runtime/gmem.h"
#include "runtime/records.h"
#include "shell/loop.h"
#include "shell/loop_internal.h"
#include "shell/online_glue.h"
#include "base/run_words.h"
#include "shell/tests/window_test_support.h"

namespace {

std::vector<std::string> g_calls;
void note(const char* call) {
    g_calls.push_back(call);
}
int count(const char* call) {
    return (int)std::count(g_calls.begin(), g_calls.end(), call);
}

class OnlineGlueTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(gmem_reserve(), 1);
        app_online_glue = OnlineGlue{};
        app_loop = LoopState{};
        replay_watch = ReplayWatch{};
        netset_double = NetsetDouble{};
        netset_double.winner_side = -1;
        netset_double.trace = note;
        menu_words_reset(); // menu_entered: the port's hook brought the game to its menu
        report_card_reset_for_tests();
        test_menu_reset();
        online_menu.page_open = 0;
        g_calls.clear();
        mark = test_log_mark();
    }
    void TearDown() override {
        netset_double.trace = nullptr;
        test_menu_reset();
    }
    // The players meet: netset_update answers 1 once.
    void meet(void) {
        netset_double.state = NETSET_MET;
        netset_double.update = 1;
        app_online_step();
    }
    // The set ends: netset_update answers 2 once.
    void end(void) {
        netset_double.state = NETSET_ENDED;
        netset_double.update = 2;
        app_online_step();
    }
    std::string log() const { return test_log_since(mark); }
    size_t mark = 0;
};

TEST_F(OnlineGlueTest, SetMetUnderTheMenuIsEnteredAfterThreeHundredPasses) {
    test_menu_open();
    netset_double.team_kind = 1;
    meet();
    for (int pass = 2; pass <= 300; pass++)
        app_online_step();
    EXPECT_EQ(count("netset_apply_kept_team"), 0);
    EXPECT_EQ(count("netset_start_session"), 0); // not while entry waits
    app_online_step();
    EXPECT_EQ(count("netset_apply_kept_team"), 1);
    EXPECT_EQ(game_state()->team_mode, 2) << "three on three: the versus start's team mode 2";
    EXPECT_EQ(game_state()->play_mode, 2);
    EXPECT_EQ(game_state()->versus_game, 1);
    EXPECT_EQ(test_count(log(), "online: the set entered (3 on 3, quick select)"), 1);
    EXPECT_EQ(count("netset_start_session"), 1); // met and entered: the session starts
}

TEST_F(OnlineGlueTest, SetIsEnteredAtOnceWithTheMenuClosedOrThePageReady) {
    struct Case {
        int menu_open, page_ready, team_kind, arcade;
        int passes; // until it is entered
        const char* line;
    } cases[] = {
        {0, 0, 2, 1, 1, "online: the set entered (single, arcade select)"},
        {1, 1, 0, 0, 2, "online: the set entered (ratio, quick select)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        SetUp();
        if (c.menu_open) test_menu_open();
        online_menu.page_open = c.page_ready;
        lobby_white_fade.overlay = c.page_ready ? 255 : 0; // the page white: ready for the set
        netset_double.team_kind = c.team_kind;
        netset_double.arcade_select = c.arcade;
        meet();
        for (int pass = 1; pass < c.passes; pass++) {
            EXPECT_EQ(count("netset_apply_kept_team"), 0);
            app_online_step();
        }
        EXPECT_EQ(count("netset_apply_kept_team"), 1);
        EXPECT_EQ(test_count(log(), c.line), 1);
    }
}

// Two players' programs leave the title's blinking prompt at different points of its count, the
// glyph cache on either bank with other slots taken and the score digits written by the
// attract's rankings on one side only, however long each showed the title: the set's entry makes
// all the same on both sides, so that their game memory (and the set's checksums) agree from the
// first frame.
TEST_F(OnlineGlueTest, WhatTheTitleLeftIsTheSameOnBothSidesOnceTheSetIsEntered) {
    struct Entered {
        uint8_t prompt[4];
        GlyphCache glyphs;
        uint8_t digits[8];
    } entered[2] = {};
    const uint8_t left[2][4] = {{0, 14, 0, 0}, {1, 3, 0, 0}};
    for (int side = 0; side < 2; side++) {
        SetUp();
        text_glyph_cache_init();
        GlyphCache* cache = text_glyph_cache();
        ASSERT_NE(cache, nullptr);
        text_glyph_cache_reset(0);
        memcpy(gmem_title_flag(), left[side], 4);
        cache->bank = side;
        cache->next_slot[side] = 5 + side;
        cache->codes[side][side] = 0x8260;
        cache->flags[side][side] = 3;
        if (side == 0) ranking_digits(70500, 7); // the rankings shown on this side only
        meet();
        ASSERT_EQ(count("netset_apply_kept_team"), 1);
        memcpy(entered[side].prompt, gmem_title_flag(), 4);
        memcpy(&entered[side].glyphs, cache, sizeof *cache);
        memcpy(entered[side].digits, gmem_announcer_state(), 8);
    }
    EXPECT_EQ(memcmp(entered[0].prompt, entered[1].prompt, 4), 0);
    EXPECT_EQ(entered[0].prompt[0], 1) << "shown";
    EXPECT_EQ(entered[0].prompt[1], 20) << "a whole half to go";
    EXPECT_EQ(memcmp(&entered[0].glyphs, &entered[1].glyphs, sizeof(GlyphCache)), 0);
    EXPECT_EQ(entered[0].glyphs.bank, 0);
    EXPECT_EQ(entered[0].glyphs.slot_count, 320) << "the title's slots kept";
    const uint8_t unwritten[8] = {};
    for (const Entered& e : entered)
        EXPECT_EQ(memcmp(e.digits, unwritten, 8), 0) << "the score digits as before anything wrote them";
}

// Every selection frame counts in the game state's match frames, and as a set closes each side
// has run a few frames past those both confirmed: the next set's entry starts the count again on
// both sides, as the fight's start does, so that the sets' game memory agrees from the first frame.
TEST_F(OnlineGlueTest, TheFramesTheLastSetCountedAreTheSameOnBothSidesOnceTheNextIsEntered) {
    uint32_t entered[2] = {};
    for (int side = 0; side < 2; side++) {
        SetUp();
        game_state()->match_frames = side ? 0x3AC : 0x3AF;
        meet();
        ASSERT_EQ(count("netset_apply_kept_team"), 1);
        entered[side] = game_state()->match_frames;
    }
    EXPECT_EQ(entered[0], entered[1]);
    EXPECT_EQ(entered[0], 0u);
}

// A set left during a fight: each side ran its last frames on its own guesses of the other's
// buttons, past those both confirmed, and the game between the sets left what those frames made
// in the fighters' colour effects (their frame count and kinds) and in the pads' attack button
// bits. The next set's entry starts both as a round's set-up and a frame's pads do, so that the
// sets' game memory agrees from the first frame.
TEST_F(OnlineGlueTest, WhatTheLastSetsOwnFramesLeftIsTheSameOnBothSidesOnceTheNextIsEntered) {
    struct Entered {
        uint8_t colours[12];
        uint8_t buttons[2][16];
    } entered[2] = {};
    for (int side = 0; side < 2; side++) {
        SetUp();
        const uint8_t colours[12] = {uint8_t(side ? 0xC9 : 0xCD), 0x01, 0, 0, 0, 5, 5, 2, 5, 0, 0, 0};
        memcpy(gmem_colour_ramp_state(), colours, sizeof colours);
        for (int pad = 0; pad < 2; pad++) {
            memset(gmem_pad_button_bits(pad), 0, 16);
            gmem_pad_button_bits(pad)[side ? 8 : 1 + 5 * pad] = uint8_t(side ? 0x20 : 0x10);
        }
        meet();
        ASSERT_EQ(count("netset_apply_kept_team"), 1);
        memcpy(entered[side].colours, gmem_colour_ramp_state(), 12);
        for (int pad = 0; pad < 2; pad++)
            memcpy(entered[side].buttons[pad], gmem_pad_button_bits(pad), 16);
    }
    const Entered unwritten = {};
    for (const Entered& e : entered) {
        EXPECT_EQ(memcmp(e.colours, unwritten.colours, 12), 0) << "the colour effects as a round starts them";
        EXPECT_EQ(memcmp(e.buttons, unwritten.buttons, sizeof e.buttons), 0) << "no attack button held";
    }
}

// The entry gives both sides the same random pair, but a side whose session synchronises later
// (a slow program's held passes) may draw between the entry and the session's first frame: the
// pair is put back as the first frame is kept, so that both sides' first frame agrees.
TEST_F(OnlineGlueTest, RandomPairIsTheEntrysOnBothSidesWhenTheFirstFrameIsKept) {
    uint8_t kept[2][2] = {};
    for (int side = 0; side < 2; side++) {
        SetUp();
        netset_double.random_start = 52631;
        meet();
        ASSERT_EQ(count("netset_apply_kept_team"), 1);
        for (int draw = 0; draw < side * 3; draw++)
            matchobj_random(); // drawn between the entry and the first frame on one side only
        app_online_first_frame();
        memcpy(kept[side], gmem_random_state(), 2);
    }
    EXPECT_EQ(memcmp(kept[0], kept[1], 2), 0) << int(kept[0][0]) << " " << int(kept[0][1]) << " against "
                                              << int(kept[1][0]) << " " << int(kept[1][1]);
    VersusStart start = {};
    flow_versus_start_new(&start, 2, 0, 52631);
    EXPECT_EQ(memcmp(kept[0], start.random, 2), 0) << "the set's shared count's pair";
}

// Nothing heard from the other player: the set holds its frames, and the waiting dialog's count
// is drawn on those held passes (no frame runs, so none of the frame's panels).
TEST_F(OnlineGlueTest, TheWaitingDialogShowsOnThePassesTheSetHolds) {
    netset_double.state = NETSET_RUNNING;
    hud_panels[11].shown = 0;
    for (int count = 5; count >= 1; count--) {
        netset_double.waiting_countdown_plus_1 = count + 1;
        LoopPass held = {};
        held.set_holds = 1;
        app_step_hud_after(held);
        EXPECT_EQ(hud_panels[11].shown, 1) << count;
    }
    netset_double.waiting_countdown_plus_1 = 0;
    LoopPass held = {};
    held.set_holds = 1;
    app_step_hud_after(held);
    EXPECT_EQ(hud_panels[11].shown, 0) << "gone once the other is heard again";
}

TEST_F(OnlineGlueTest, GamesSettingsAreTheSameAfterTheSet) {
    uint8_t* settings = gmem_settings();
    for (int i = 0; i < 132; i++)
        settings[i] = uint8_t(i * 3 + 1);
    uint8_t before[132];
    memcpy(before, settings, sizeof before);
    meet();
    ASSERT_EQ(settings[0], 7) << "the game's defaults for the set: difficulty 7";
    memset(settings, 0x77, 132); // the set's own options while it runs
    netset_double.was_left = 1;
    end();
    EXPECT_EQ(memcmp(settings, before, sizeof before), 0);
    EXPECT_EQ(menu_entered, 1);
    EXPECT_EQ(online_menu.page_open, 1) << "the online page opened";
    EXPECT_EQ(lobby_white_fade.overlay, 255) << "the page fades in from white";
    EXPECT_EQ(lobby_white_fade.target, 0);
}

TEST_F(OnlineGlueTest, ResetAskedForDuringASetIsCarriedOutAfterIt) {
    meet();
    netset_double.state = NETSET_RUNNING;
    app_online_request_reset();
    app_online_step();
    EXPECT_EQ(app_loop.soft_reset_request, 0);
    netset_double.left_by_request = 1;
    end();
    EXPECT_EQ(app_loop.soft_reset_request, 0); // the set is over, but it still exists
    netset_double.state = NETSET_NONE;
    app_online_step();
    EXPECT_EQ(app_loop.soft_reset_request, 1);
    EXPECT_EQ(online_menu.page_open, 0); // left at the player's request: no lobby page
}

TEST_F(OnlineGlueTest, SetEndedByTheOtherSideFadesBackFirst) {
    meet();
    netset_double.state = NETSET_RUNNING;
    end();
    EXPECT_EQ(count("netset_fade_start"), 1);
    EXPECT_EQ(menu_entered, 0);
    netset_double.return_fade_done = 1;
    app_online_step();
    EXPECT_EQ(menu_entered, 1);
}

TEST_F(OnlineGlueTest, SetLostToTheWaitingDialogClosesThePanelsFirst) {
    meet();
    netset_double.lost_to_wait = 1;
    netset_double.show_room_backdrop = 1;
    const uint64_t frames = app_loop_frames();
    end();
    EXPECT_EQ(scene_fade()->kind, 6);
    EXPECT_EQ(test_count(log(), "online: the set lost to the waiting dialog's count: the panels closing"), 1);
    for (int frame = 0; frame < 43; frame++) {
        app_online_step();
        EXPECT_EQ(menu_entered, 0);
        __atomic_store_n(&app_counters.loop_frames, app_counters.loop_frames + 1, __ATOMIC_RELAXED);
    }
    ASSERT_EQ(app_loop_frames(), frames + 43);
    app_online_step();
    EXPECT_EQ(menu_entered, 0) << "the panels are still closing";
    scene_fade()->step = 2; // the game's frames have closed them meanwhile
    app_online_step();
    EXPECT_EQ(count("netset_panels_capture"), 1);
    EXPECT_EQ(test_count(log(), "online: the panels closed: back to the room"), 1);
    EXPECT_EQ(menu_entered, 1);
    EXPECT_EQ(count("netset_clear_count_ran_out"), 1);
    EXPECT_EQ(lobby_white_fade.overlay, 0); // the room's backdrop shows the kept picture
}

TEST_F(OnlineGlueTest, RunningSessionStartsTheSetsRecording) {
    netset_double.start_session_runs = 1;
    meet();
    EXPECT_EQ(count("netset_start_session"), 1);
    EXPECT_EQ(replay_set_recording(), 1);
    EXPECT_EQ(test_count(log(), "replays: an online set's recording begins (quick select)"), 1);
    app_online_step(); // running now: no second start
    EXPECT_EQ(count("netset_start_session"), 1);
    netset_double.was_left = 1;
    end();
    EXPECT_EQ(replay_set_recording(), 0);
    EXPECT_EQ(test_count(log(), "replays: the online set's recording ended"), 1);
}

} // namespace
