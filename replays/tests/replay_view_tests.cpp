// The replay viewer through the frame loop's passes, watching a recorded scripted match: its
// speeds, seeks through its snapshots against straight play, steps and their repeat, round
// jumps, the held end, the takeover's first frame and leaving back to the menu.
#include "replays/tests/replay_loop_fixture.h"

#include "online/roll.h"
#include "draw/renderer.h"
#include "replays/page/replay_bar.h"
#include "replays/page/replay_page.h"
#include "replays/replays_hooks.h"
#include "ui/ui_draw_list.h"
#include "replays/statename.h"
#include "shell/clock.h"
#include "shell/port_buttons.h"
#include "sound/snd_glue.h"

namespace {

uint32_t g_buttons; // the viewer buttons held, as the menus would give them

// The menus' buttons held as the test says, with the scripted viewer test's as the page gives them.
uint32_t held_buttons(int read_buttons) {
    return (read_buttons ? g_buttons : 0) | replay_window_test_buttons();
}

std::vector<int> g_returns; // flow_return_to_main_menu's panels arguments

void returning(int32_t panels) {
    g_returns.push_back(panels);
    flow_return_to_main_menu(panels);
}

// The whole committed game memory, hashed.
uint64_t memory_hash(void) {
    const uint64_t* words = reinterpret_cast<const uint64_t*>(gmem_base());
    uint64_t h = 1469598103934665603ull;
    for (size_t i = 0; i < GMEM_COMMITTED / 8; ++i)
        h = (h ^ words[i]) * 1099511628211ull;
    return h;
}

// What a frame leaves: the state hash, the memory, the music words and the fade hold.
struct FrameMark {
    uint64_t state, memory;
    MusicRequestState music;
    FadeHold hold;
    bool operator==(const FrameMark& o) const {
        return state == o.state && memory == o.memory && memcmp(&music, &o.music, sizeof music) == 0 &&
               hold.covered == o.hold.covered && hold.hold_frames == o.hold.hold_frames;
    }
};

FrameMark mark_now(void) {
    FrameMark m;
    m.state = statename_hash_live();
    m.memory = memory_hash();
    m.music = *snd_music_state();
    scene_fade_hold_save(&m.hold);
    return m;
}

class ReplayView : public ReplayLoop {
  protected:
    void SetUp() override {
        ReplayLoop::SetUp();
        g_buttons = 0;
        g_returns.clear();
        replays_hooks.replay_page_viewer_buttons = held_buttons;
        replays_hooks.flow_return_to_main_menu = returning;
    }
    void TearDown() override {
        g_buttons = 0;
        replays_hooks.replay_page_viewer_buttons = replay_page_viewer_buttons;
        replays_hooks.flow_return_to_main_menu = flow_return_to_main_menu;
        ReplayLoop::TearDown();
    }

    // A match of three-member teams, rounds of 150 fight frames, recorded with unchanging words
    // (decided by the stage's hurts): a replay long enough for several snapshots and rounds.
    std::string long_match(void) {
        scripted_plan.rounds_to_win = 3;
        const std::string path = record_match(57, 0, 12000);
        EXPECT_FALSE(path.empty()) << log();
        return path;
    }

    static uint32_t frame(void) { return replay_playback_frame(); }
    // Passes until the playback reaches the frame (at most max passes).
    static void run_to(uint32_t f, int max = 6000) {
        for (int i = 0; i < max && frame() < f; ++i)
            app_loop_pass();
    }
    // Passes until no seek runs (at most max).
    static void settle(int max = 3000) {
        for (int i = 0; i < max && (replay_watch.seek_target || replay_watch.round_seek); ++i)
            app_loop_pass();
    }
    // A press of buttons with others held: one pass down, one up.
    static void press(uint32_t buttons, uint32_t held = 0) {
        g_buttons = held | buttons;
        app_loop_pass();
        g_buttons = held;
        app_loop_pass();
        g_buttons = 0;
    }
    static void pause_now(void) {
        if (!replay_watch.paused) press(REPLAY_VIEW_PAUSE);
    }
};

TEST_F(ReplayView, SpeedsSetTheLoopsRateFromOnePointZeroAtTheStart) {
    ASSERT_TRUE(watch(record_match(31, 1)));
    EXPECT_EQ(replay_watch.speed_step, REPLAY_SPEED_PLAIN);
    EXPECT_EQ(frame_clock.rate_mhz, 60000);
    const int faster[] = {66000, 72000, 90000, 120000, 120000};
    for (int rate : faster) {
        press(REPLAY_VIEW_FASTER);
        EXPECT_EQ(frame_clock.rate_mhz, rate);
    }
    const int slower[] = {90000, 72000, 66000, 60000, 45000, 30000, 30000};
    for (int rate : slower) {
        press(REPLAY_VIEW_SLOWER);
        EXPECT_EQ(frame_clock.rate_mhz, rate);
    }
    EXPECT_STREQ(REPLAY_SPEEDS[replay_watch.speed_step].label, "0.5x");
}

// Straight play to frame 700 marks every frame; a jump of 300 back restores the snapshot of
// frame 241 and runs unseen to 400, and from there every frame equals straight play's.
TEST_F(ReplayView, AfterABackwardSeekEveryFrameEqualsStraightPlay) {
    const std::string path = long_match();
    ReplayHead head;
    body_of(path, &head);
    ASSERT_GT(head.frames, 760u);
    ASSERT_TRUE(watch(path));
    std::vector<FrameMark> straight(701);
    while (frame() < 700) {
        app_loop_pass();
        straight[frame()] = mark_now();
    }
    ASSERT_EQ(replay_watch.snapshot_count, 3);
    EXPECT_EQ(replay_watch.snapshots[0].frame, 1u);
    EXPECT_EQ(replay_watch.snapshots[1].frame, 241u);
    EXPECT_EQ(replay_watch.snapshots[2].frame, 481u);
    EXPECT_EQ(test_count(log(), "replays: snapshot 1 at frame 1 ("), 1);
    EXPECT_EQ(test_count(log(), "replays: snapshot 2 "), 0) << "the 1st and every 25th are logged";
    EXPECT_EQ(test_count(log(), "replays: its fight reached after 1 frames run unseen, in "), 1);
    pause_now();
    const uint32_t paused_at = frame();
    press(REPLAY_VIEW_SLOWER, REPLAY_VIEW_JUMP);
    EXPECT_EQ(replay_watch.seek_target, paused_at - 300);
    int unseen_passes = 0, compared = 0;
    for (int i = 0; i < 2000 && frame() < 700; ++i) {
        if (!replay_watch.paused) break;
        app_loop_pass();
        unseen_passes += replay_watch.running_unseen;
        const uint32_t f = frame();
        if (f <= 241 || f > 700) continue;
        EXPECT_TRUE(straight[f] == mark_now()) << "frame " << f;
        ++compared;
        if (!replay_watch.seek_target && f >= paused_at - 300) {
            // Landed, paused: play on to 700.
            press(REPLAY_VIEW_PAUSE);
            ASSERT_FALSE(replay_watch.paused);
            if (frame() <= 700) {
                EXPECT_TRUE(straight[frame()] == mark_now()) << "frame " << frame();
            }
            while (frame() < 700) {
                app_loop_pass();
                EXPECT_TRUE(straight[frame()] == mark_now()) << "frame " << frame();
                ++compared;
            }
            break;
        }
    }
    EXPECT_EQ(frame(), 700u);
    EXPECT_GT(unseen_passes, 100);
    EXPECT_GT(compared, 400);
    EXPECT_EQ(test_count(log(), "replays: at frame " + std::to_string(paused_at - 300) + " (from 241: "), 1);
}

// The seeks' edges: before the first snapshot, past the highest frame reached, a step back
// while playing, a jump forward of 300, and the step repeat on the viewer's clock.
TEST_F(ReplayView, SeeksAndStepsLandWhereTheirRulesSay) {
    const std::string path = long_match();
    ASSERT_TRUE(watch(path));
    run_to(560);
    ASSERT_EQ(replay_watch.highest_frame, 560u);
    struct Case {
        const char* name;
        void (*act)(void);
        uint32_t lands;
        int paused;
    };
    const Case cases[] = {
        {"to 0: the first snapshot's frame + 1", [] { replay_seek(0); }, 2, 0},
        {"a jump forward", [] { press(REPLAY_VIEW_FASTER, REPLAY_VIEW_JUMP); }, 302, 0},
        {"past the highest frame reached", [] { replay_seek(100000); }, 560, 0},
        {"a jump back from 560", [] { press(REPLAY_VIEW_SLOWER, REPLAY_VIEW_JUMP); }, 260, 0},
        {"a jump forward past the highest",
         [] {
             replay_seek(400);
             settle();
             press(REPLAY_VIEW_FASTER, REPLAY_VIEW_JUMP);
         },
         559, 0},
        {"a step back while playing", [] { press(REPLAY_VIEW_STEP_BACK); }, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        replay_watch.paused = c.paused ? 0 : 1; // seeks run paused; the step is pressed while playing
        const uint32_t before = frame();
        c.act();
        settle();
        if (c.paused) {
            // Pressed during a pass that had run its frame: one frame before that one.
            EXPECT_EQ(replay_watch.paused, 1);
            EXPECT_LT(frame(), before + 2);
            const uint32_t at = frame();
            app_loop_pass();
            EXPECT_EQ(frame(), at) << "paused there";
        } else {
            EXPECT_EQ(frame(), c.lands);
        }
    }
    // The step back lands one frame before the frame shown when it was pressed.
    replay_watch.paused = 0;
    app_loop_pass();
    const uint32_t shown = frame();
    g_buttons = REPLAY_VIEW_STEP_BACK;
    replay_view_controls(1);
    g_buttons = 0;
    replay_view_controls(1);
    EXPECT_EQ(replay_watch.paused, 1);
    EXPECT_EQ(replay_watch.seek_target, shown - 1);
    settle();
    EXPECT_EQ(frame(), shown - 1);
    // A single step forward while paused runs exactly one frame.
    press(REPLAY_VIEW_STEP_FORWARD);
    EXPECT_EQ(frame(), shown);
    app_loop_pass();
    EXPECT_EQ(frame(), shown);
}

// The step repeat with the jump modifier: the press steps once, the first repeat comes 25 ms
// later, then every 1000 / (20 + 100 t) ms (t the time held past 25 ms over 1500 ms), at most
// 600 steps a frame; releasing ends it.
TEST_F(ReplayView, TheStepRepeatFollowsItsClock) {
    const std::string path = long_match();
    ASSERT_TRUE(watch(path));
    run_to(560);
    replay_seek(400);
    settle();
    ASSERT_EQ(frame(), 400u);
    FakeClock::step = 0;
    // replay_view_controls alone (no frame runs): the seek target counts the steps.
    auto held = [](double ms) {
        FakeClock::advance_ms(ms);
        g_buttons = REPLAY_VIEW_JUMP | REPLAY_VIEW_STEP_FORWARD;
        replay_view_controls(1);
        return int(replay_watch.seek_target) - 400;
    };
    replay_watch.paused = 1;
    held(0);
    EXPECT_EQ(replay_watch.seek_target, 0u) << "the press: one step without a seek target runs one frame";
    EXPECT_EQ(replay_watch.step, 1);
    replay_watch.step = 0;
    replay_watch.seek_target = 400; // count from here
    const struct {
        double after_ms;
        int steps;
    } repeats[] = {{24, 0}, {1, 1}, {49, 1}, {1, 2}, {42, 2}, {1, 3}};
    for (const auto& r : repeats)
        EXPECT_EQ(held(r.after_ms), r.steps) << r.after_ms;
    // Held long: at most 600 a frame, then the ramp's fastest interval (8.3 ms).
    replay_watch.seek_target = 400;
    g_buttons = REPLAY_VIEW_JUMP | REPLAY_VIEW_STEP_BACK; // a new press: back
    replay_view_controls(1);
    EXPECT_EQ(replay_watch.seek_target, 399u);
    FakeClock::advance_ms(25);
    replay_view_controls(1);
    EXPECT_EQ(replay_watch.seek_target, 398u);
    FakeClock::advance_ms(100000);
    replay_view_controls(1);
    EXPECT_EQ(replay_watch.seek_target, 2u) << "600 steps, down to the first snapshot's frame + 1";
    replay_watch.seek_target = 300;
    FakeClock::advance_ms(26);
    replay_view_controls(1);
    EXPECT_EQ(replay_watch.seek_target, 297u) << "26 ms at 8.3 ms an interval, no backlog kept";
    g_buttons = REPLAY_VIEW_STEP_BACK; // the modifier let go: the repeat ends
    FakeClock::advance_ms(1000);
    replay_view_controls(1);
    EXPECT_EQ(replay_watch.seek_target, 297u);
    g_buttons = 0;
    FakeClock::step = 100;
}

// Round jumps: back from 30 frames into round 2 goes to round 1's start; forward to round 2's;
// forward past the known starts runs unseen until round 3 begins and lands on it.
TEST_F(ReplayView, RoundJumpsTakeTheKnownStartsOrRunUnseenToTheNext) {
    const std::string path = long_match();
    ReplayHead head;
    body_of(path, &head);
    ASSERT_GE(head.rounds, 3);
    ASSERT_TRUE(watch(path));
    uint32_t starts[REPLAY_ROUNDS];
    for (int i = 0; i < 8000 && replay_round_starts(starts) < 2; ++i)
        app_loop_pass();
    ASSERT_EQ(replay_round_starts(starts), 2);
    run_to(starts[1] + 30);
    pause_now();
    press(REPLAY_VIEW_PREVIOUS_ROUND);
    settle();
    EXPECT_EQ(frame(), starts[0]) << "within 60 frames of round 2's start: round 1's";
    press(REPLAY_VIEW_NEXT_ROUND);
    settle();
    EXPECT_EQ(frame(), starts[1]);
    press(REPLAY_VIEW_PREVIOUS_ROUND);
    settle();
    EXPECT_EQ(frame(), starts[0]) << "at round 2's start: the one before";
    press(REPLAY_VIEW_NEXT_ROUND);
    settle();
    press(REPLAY_VIEW_NEXT_ROUND);
    EXPECT_EQ(replay_watch.round_seek, 3);
    EXPECT_EQ(replay_watch.seek_target, 0u);
    int unseen = 0;
    for (int i = 0; i < 4000 && replay_watch.round_seek; ++i) {
        app_loop_pass();
        unseen += replay_watch.running_unseen;
    }
    settle();
    ASSERT_EQ(replay_round_starts(starts), 3);
    EXPECT_EQ(frame(), starts[2]);
    EXPECT_GT(unseen, 50);
    EXPECT_EQ(replay_watch.paused, 1);
}

// The end held paused at the match's end screens; a takeover whose round ends on its first
// frame gives the replay back at once, paused at its frame.
TEST_F(ReplayView, TheEndIsHeldAndATakeoverEndingAtOnceReturnsPaused) {
    const std::string path = record_match(33, 1);
    ASSERT_TRUE(watch(path));
    // Straight play marks the last frame of each fight before its round's end.
    std::vector<uint32_t> last_fight_frames;
    int was_fight = 0;
    uint32_t previous = frame();
    while (!(replay_watch.end_frame && replay_watch.paused) && frame() < 20000) {
        app_loop_pass();
        const int fight = game_state()->phase[0] == 4;
        if (was_fight && !fight) last_fight_frames.push_back(previous);
        was_fight = fight;
        previous = frame();
    }
    ASSERT_NE(replay_watch.end_frame, 0u);
    EXPECT_EQ(test_count(log(), "replays: the replay watched reached its end at frame " +
                                    std::to_string(replay_watch.end_frame) + ": held there"),
              1);
    const uint32_t end = frame();
    passes(5);
    EXPECT_EQ(frame(), end) << "held";
    press(REPLAY_VIEW_PAUSE);
    EXPECT_EQ(frame(), end) << "a held end pauses again";
    ASSERT_FALSE(last_fight_frames.empty());
    // To the last frame of a round's fight, then take it over: its first frame ends the round.
    const uint32_t before_end = last_fight_frames[0];
    replay_seek(before_end);
    settle();
    ASSERT_EQ(frame(), before_end);
    ASSERT_EQ(game_state()->phase[0], 4);
    replay_watch.paused = 0;
    app_takeover_begin(0);
    ASSERT_EQ(replay_watch.takeover, 1);
    app_loop_pass();
    EXPECT_EQ(replay_watch.takeover, 0);
    EXPECT_EQ(test_count(log(), "replays: the takeover's round ended on its first frame: back to the replay"),
              1);
    EXPECT_EQ(test_count(log(), "replays: back to the replay from the takeover, paused at its frame " +
                                    std::to_string(before_end)),
              1);
    settle();
    EXPECT_EQ(frame(), before_end);
    EXPECT_EQ(replay_watch.paused, 1);
}

// A takeover whose round ends later starts again from its snapshot: the takeover's frame, its
// first frame next, the countdown cleared.
TEST_F(ReplayView, ATakeoverWhoseRoundEndsLaterStartsAgainFromItsFrame) {
    ASSERT_TRUE(watch(record_match(36, 1)));
    run_to(300);
    ASSERT_EQ(game_state()->phase[0], 4) << "a fight runs";
    pause_now();
    replay_watch.paused = 0;
    app_takeover_begin(1);
    ASSERT_EQ(replay_watch.takeover, 2);
    const uint32_t from = replay_watch.takeover_frame;
    const size_t before = test_log_mark();
    app_loop_pass();
    EXPECT_EQ(replay_watch.takeover_countdown, 120) << "the fight still runs: held still";
    int passes_run = 0;
    while (passes_run < 3000 &&
           test_count(test_log_since(before), "replays: the takeover's round is over") == 0) {
        app_loop_pass();
        ++passes_run;
    }
    ASSERT_EQ(
        test_count(test_log_since(before), "replays: the takeover's round is over: from its frame again"), 1);
    EXPECT_GT(passes_run, 120);
    EXPECT_EQ(replay_watch.takeover, 2);
    EXPECT_EQ(replay_watch.takeover_started, 1);
    EXPECT_EQ(replay_watch.takeover_countdown, 0);
    EXPECT_EQ(frame(), from);
    EXPECT_EQ(game_state()->phase[0], 4) << "the fight again as it was";
    replay_takeover_back();
    settle();
    EXPECT_EQ(frame(), from);
    EXPECT_EQ(replay_watch.paused, 1);
}

// The scripted viewer test: each built-in script runs to its end through the passes, its steps'
// names logged, its pictures saved (the test renderer's 4 x 2 window picture).
TEST_F(ReplayView, TheScriptedViewerTestRunsEachScriptAndSavesItsPictures) {
    const std::string path = long_match();
    const struct {
        int script;
        std::vector<std::string> lines;
        std::vector<std::string> pictures;
    } cases[] = {
        {0,
         {"window test: watching", "window test: the pause pressed", "window test: the seek back done"},
         {"paused_after_seek"}},
        {1,
         {"window test: the bar shown", "window test: two steps forward", "window test: a step back",
          "window test: stepped_000: replay frame "},
         {"stepped_000", "stepped_001", "stepped_002", "stepped_back"}},
        {2, {"window test: left", "window test: the REPLAYS page open"}, {"back_at_the_page"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        replay_page_close();
        ASSERT_TRUE(watch(path));
        mark = test_log_mark();
        TestFolder pictures;
        replay_window_test_for_tests(pictures.path.c_str(), c.script);
        const uint32_t started = frame();
        int n = 0;
        for (; n < 6000 && !replay_window_test_done(); ++n)
            app_loop_pass();
        ASSERT_TRUE(replay_window_test_done()) << log();
        for (const std::string& line : c.lines)
            EXPECT_EQ(test_count(log(), line), 1) << line;
        EXPECT_EQ(test_count(log(), "waited a minute"), 0);
        for (const std::string& name : c.pictures) {
            const std::string bytes = test_files::read(pictures.file(name + ".raw"));
            ASSERT_EQ(bytes.size(), 8u + 4 * 2 * 4) << name;
            uint32_t size[2];
            memcpy(size, bytes.data(), 8);
            EXPECT_EQ(size[0], 4u);
            EXPECT_EQ(size[1], 2u);
        }
        if (c.script == 0) {
            EXPECT_EQ(replay_watch.paused, 1);
            EXPECT_LT(frame(), started + 200) << "300 frames back from about 480";
        }
        if (c.script == 2) {
            EXPECT_EQ(replay_page_active(), 1);
        }
        replay_window_test_for_tests(nullptr, 0);
    }
}

// Leaving: the panels close over 40 frames, then the main menu with its panels opening and the
// REPLAYS page over it; a leave while the game's own panels run starts as far in as they are.
TEST_F(ReplayView, LeavingClosesThePanelsAndReturnsToTheMenu) {
    const std::string path = record_match(34, 1);
    ASSERT_TRUE(watch(path));
    run_to(100);
    const uint64_t left_at = app_loop_frames();
    press(REPLAY_VIEW_LEAVE);
    EXPECT_EQ(replay_watch.panels, 2);
    EXPECT_EQ(test_count(log(), "replays: leaving the replay (its panels closing)"), 1);
    for (int i = 0; i < 200 && replay_watch.panels == 2; ++i)
        app_loop_pass();
    EXPECT_EQ(replay_watch.panels, 3);
    EXPECT_GT(app_loop_frames(), left_at + 42);
    EXPECT_LT(app_loop_frames(), left_at + 60);
    EXPECT_EQ(replay_watch.watching, 0);
    EXPECT_EQ(g_returns, std::vector<int>{1}) << "the game's main menu, its panels opening";
    EXPECT_EQ(replay_page_active(), 1) << "the REPLAYS page over it";
    EXPECT_EQ(replay_page.transition, 1) << "coming out of white";
    EXPECT_EQ(test_count(log(),
                         "replays: back to the main menu, the REPLAYS page over it (the panels opening "
                         "over it)"),
              1);

    // The game's own panels 10 frames in when the leave comes.
    replay_page_close();
    ASSERT_TRUE(watch(path));
    run_to(100);
    scene_start_fade(0, 40, FADE_PANELS_CLOSE);
    passes(10);
    int step = 0, kind = 0;
    ASSERT_TRUE(flow_panel_transition(&kind, &step));
    mark = test_log_mark();
    const uint64_t now = app_loop_frames();
    const int frames_in = 40 - scene_fade()->frames_left;
    replay_view_leave();
    EXPECT_EQ(test_count(log(), "replays: leaving the replay (the game's own panels closing already: " +
                                    std::to_string(frames_in) + " frames in)"),
              1);
    EXPECT_EQ(replay_watch.leave_frame, now - uint64_t(frames_in));
}

// The bar's list while paint shows placed entry 16 (else null), checked to lie over the whole
// game picture as the bar's anchor places it.
UiDrawList* bar_layer(void) {
    int32_t x = 0, y = 0, w = 0, h = 0;
    UiDrawList* list =
        paint_overlay_layer(int32_t(OVERLAY_PLACED_FIRST) + int32_t(REPLAY_BAR_LAYER), &x, &y, &w, &h);
    if (list) {
        int32_t px, py, pw, ph;
        paint_game_picture_rect(&px, &py, &pw, &ph);
        EXPECT_TRUE(x == px && y == py && w == pw && h == ph) << "the bar covers the game picture";
    }
    return list;
}

// The bar through the passes: placed entry 16 over the whole game picture, hidden (one hint)
// until the overlays are shown, cleared at once when turned off and while a takeover runs.
TEST_F(ReplayView, TheBarIsPlacedWhileWatchingAndClearedAtOnce) {
    replay_bar_draw(nullptr, 0);
    ASSERT_TRUE(watch(record_match(35, 1)));
    run_to(50);
    const UiDrawList* hidden = bar_layer();
    ASSERT_NE(hidden, nullptr);
    const int32_t hint_only = hidden->vertex_count; // its letters and caps alone
    press(REPLAY_VIEW_OVERLAYS);
    EXPECT_EQ(replay_watch.overlays, 1);
    ASSERT_NE(bar_layer(), nullptr);
    EXPECT_GT(bar_layer()->vertex_count, hint_only) << "the whole bar";
    replay_bar_draw(nullptr, 0);
    EXPECT_EQ(bar_layer(), nullptr);
    replay_view_bar();
    ASSERT_NE(bar_layer(), nullptr) << "drawn again by the viewer";
    replay_watch.takeover = 1; // a takeover's pass: no bar
    replay_view_bar();
    EXPECT_EQ(bar_layer(), nullptr);
    replay_watch.takeover = 0;
}

} // namespace
