// The frame clock and the pacing, over a counter the tests drive and the recording renderer
// opened through paint, whose answers the tests set and whose calls they read.
#include <gtest/gtest.h>

#include <math.h>
#include <vector>

#include "draw/renderer.h"
#include "draw/tests/null_renderer.h"
#include "draw/tests/recording_renderer.h"
#include "draw/vkr.h"
#include "online/tests/netset_double.h"
#include "base/cfg.h"
#include "shell/clock.h"
#include "shell/pacing.h"
#include "shell/tests/window_test_support.h"
#include "hud/hud.h"

namespace {

const int64_t F = 10000000; // 10 MHz

struct Clock : ::testing::Test {
    void SetUp() override {
        FakeClock::install(F);
        FakeClock::step = 10; // each reading moves 1 us, so spins end
        app_clock_reset();
        null_renderer_choose();
        recorder_reset(); // every answer 1: pictures shown, presents handed over
        ASSERT_EQ(recorder_open(), 1);
        recorder.answers[SLOT_REFRESH_TIMING] = 0; // the refreshes not known
        vkr_refresh_uneven = 0;
        vkr_monitor_changes = 0;
        vkr_frame_gpu_ms = -1.0;
        port_settings.clock_rate_mhz = 60000;
    }
    void TearDown() override {
        FakeClock::uninstall();
        null_renderer_choose();
        recorder_reset();
    }

    static ClockStepResult step(int vsync_on = 0, int windowed_or_composed = 0) {
        ClockPass pass = {vsync_on, windowed_or_composed, 0, 0, {2, 1, 2, 2}};
        ClockStepResult r;
        app_clock_step(&pass, &r);
        return r;
    }
    // The renderer's answer: the last blank at or before now on a grid of period P from v0.
    static void blanks(int64_t v0, double period) {
        recorder.answers[SLOT_REFRESH_TIMING] = 1;
        recorder.refresh_period = period;
        recorder.refresh_moment = v0 + (int64_t)(period * floor((double)(FakeClock::now - v0) / period));
    }
    // The renderer's refresh period in ms as paint measures it: its timing in counts of the
    // system's performance counter.
    static void refresh_period_ms(double ms) {
        LARGE_INTEGER frequency;
        QueryPerformanceFrequency(&frequency);
        recorder.answers[SLOT_REFRESH_TIMING] = 1;
        recorder.refresh_period = ms * (double)frequency.QuadPart / 1000.0;
    }
};

TEST_F(Clock, FrameMomentsAreExactOverAHundredMillionFrames) {
    const int64_t frequencies[] = {F, 3579545, 24000000};
    for (int64_t f : frequencies) {
        frame_clock.start = 123456789;
        int64_t stride = f == F ? 1 : 997;
        int64_t wrong = 0;
        for (int64_t n = 0; n <= 100000000; n += stride)
            if (app_clock_moment(n, f) != frame_clock.start + n * f / 60) wrong++;
        EXPECT_EQ(wrong, 0) << "frequency " << f;
    }
    // 48.5 frames a second: every 97 frames are exactly 2 s.
    app_clock_set_rate(48500);
    frame_clock.start = 5;
    for (int64_t k = 0; k < 1000000; k += 7919)
        EXPECT_EQ(app_clock_moment(97 * k, F), 5 + 2 * F * k);
}

TEST_F(Clock, RateChoiceLogsItsThreeDecimalsAndRestarts) {
    size_t mark = test_log_mark();
    frame_clock.start = 42;
    app_clock_choose_rate(0, 0, 1, 48500);
    EXPECT_EQ(frame_clock.rate_mhz, 48500);
    EXPECT_EQ(frame_clock.start, 0);
    EXPECT_EQ(test_count(test_log_since(mark), "the clock at 48.500 frames a second"), 1);

    struct Case {
        int replay, offline_fight;
        int32_t blind, setting, want;
    } cases[] = {
        {0, 0, 0, 50000, 60000},     // no training fight: 60 a second
        {0, 1, 0, 50000, 50000},     // the training's rate
        {0, 1, 64000, 50000, 64000}, // a blind test's rate
        {1, 0, 0, 50000, 64000},     // a watched replay keeps what its steps set
    };
    for (const Case& c : cases) {
        port_settings.clock_rate_mhz = c.setting;
        app_clock_choose_rate(c.replay, 0, c.offline_fight, c.blind);
        EXPECT_EQ(frame_clock.rate_mhz, c.want);
    }
    // A new training session puts the training's rate back to 60 frames a second.
    port_settings.clock_rate_mhz = 50000;
    app_clock_choose_rate(0, 1, 1, 0);
    EXPECT_EQ(port_settings.clock_rate_mhz, 60000);
    EXPECT_EQ(frame_clock.rate_mhz, 60000);
}

TEST_F(Clock, LateFramesRunUnseenAndALongStopRestarts) {
    ClockStepResult first = step();
    EXPECT_TRUE(first.restarted);
    EXPECT_FALSE(first.unseen);
    EXPECT_EQ(netset_frame_moments.frame_moment, first.due);

    // Frame 1 found 1.5 frames late: run at once, not drawn, logged.
    size_t mark = test_log_mark();
    FakeClock::now = first.due + F / 60 + F / 40;
    ClockStepResult late = step();
    EXPECT_TRUE(late.unseen);
    EXPECT_EQ(late.chosen_refresh, 0);
    EXPECT_EQ(late.due, first.due + F / 60);
    EXPECT_EQ(frame_clock.caught_up, 1u);
    std::string log = test_log_since(mark);
    EXPECT_EQ(test_count(log, "caught up, unseen (its moment 25.0 ms ago; the menu closed, an online set not "
                              "playing, game mode 2.1.2.2)"),
              1)
        << log;

    // 6 s late: the stop is logged and the clock starts again at frame 0.
    mark = test_log_mark();
    FakeClock::advance_ms(6000);
    ClockStepResult stopped = step();
    EXPECT_TRUE(stopped.restarted);
    EXPECT_FALSE(stopped.unseen);
    EXPECT_EQ(frame_clock.stops, 1u);
    EXPECT_EQ(frame_clock.next_index, 1);
    EXPECT_EQ(stopped.due, frame_clock.start);
    EXPECT_EQ(test_count(test_log_since(mark), "clock: a stop of 6"), 1);
}

TEST_F(Clock, WakeLeadRingGivesTheControlsTheirMomentAndOutlivesRestarts) {
    // On the clock the frame wakes at its moment: the controls read at it.
    ClockStepResult on_clock = step(1, 0);
    EXPECT_EQ(on_clock.read_moment, on_clock.due);

    // With refreshes known a frame wakes half a refresh before its refresh: here 2000 counts
    // before its moment. The largest lead counts.
    const int64_t v0 = app_clock_moment(frame_clock.next_index, F) + F / 120 - 2000;
    int64_t largest = 0;
    for (int i = 0; i < 5; i++) {
        blanks(v0, F / 60.0);
        ClockStepResult r = step(1, 0);
        largest = std::max(largest, r.due - r.wake);
        EXPECT_EQ(r.read_moment, r.due - largest);
    }
    EXPECT_GT(largest, 0);

    // After a restart, frames on the clock again: the ring still holds the leads.
    recorder.answers[SLOT_REFRESH_TIMING] = 0;
    app_clock_restart();
    ClockStepResult after = step(1, 0);
    EXPECT_TRUE(after.restarted);
    EXPECT_EQ(after.read_moment, after.due - largest);
}

TEST_F(Clock, OnlineStepBackRepeatsAFrameAndSlowDownKeepsItsCarry) {
    step();
    ClockStepResult second = step();
    app_clock_step_back();
    int sleeps = FakeClock::sleeps;
    ClockStepResult again = step();
    EXPECT_EQ(FakeClock::sleeps, sleeps + 1);
    EXPECT_EQ(FakeClock::last_sleep_ms, 1u);
    EXPECT_EQ(again.due, second.due);
    EXPECT_TRUE(again.repeated);
    EXPECT_EQ(frame_clock.repeat, 0); // it waited for its moment

    // Half a frame a time at an odd frequency: 29829.54... counts each; the fractions add up.
    FakeClock::install(3579545);
    FakeClock::step = 10;
    frame_clock.start = 1000;
    frame_clock.slow_carry = 0;
    for (int i = 0; i < 1000; i++)
        app_clock_slow_down(0.5);
    EXPECT_EQ(frame_clock.start, 1000 + 29829541);
    // Nothing while the clock is stopped or for no frames.
    app_clock_slow_down(-1);
    app_clock_slow_down(0);
    EXPECT_EQ(frame_clock.start, 1000 + 29829541);
    frame_clock.start = 0;
    app_clock_slow_down(1);
    EXPECT_EQ(frame_clock.start, 0);
}

// The refreshes chosen for consecutive frames, in refresh periods between them.
static std::vector<long> refresh_moves(double hz, int frames) {
    const double period = F / hz;
    const int64_t v0 = FakeClock::now - 777;
    std::vector<long> moves;
    int64_t last = 0;
    for (int i = 0; i < frames; i++) {
        Clock::blanks(v0, period);
        ClockStepResult r = Clock::step(1, 0);
        EXPECT_NE(r.chosen_refresh, 0);
        if (last) moves.push_back(lround((double)(r.chosen_refresh - last) / period));
        last = r.chosen_refresh;
        // The frame wakes half a refresh before its refresh.
        EXPECT_NEAR((double)r.wake, (double)r.chosen_refresh - period / 2, 2.0);
    }
    return moves;
}

TEST_F(Clock, RefreshesAt60HzAreConsecutiveAndAt144HzMoveByTwoOrThree) {
    size_t mark = test_log_mark();
    for (long move : refresh_moves(60.0, 300))
        EXPECT_EQ(move, 1);
    std::string log = test_log_since(mark);
    EXPECT_EQ(test_count(log, "the monitor's refreshes known again: frames start by them"), 1);
    EXPECT_EQ(test_count(log, "its refresh chosen afresh"), 1);

    app_clock_reset();
    int twos = 0, threes = 0;
    for (long move : refresh_moves(144.0, 300)) {
        EXPECT_TRUE(move == 2 || move == 3) << move;
        twos += move == 2;
        threes += move == 3;
    }
    EXPECT_GT(twos, 0);
    EXPECT_GT(threes, 0);
}

TEST_F(Clock, UnevenRefreshesInFrontFallBackToTheClockOncePerMonitor) {
    size_t mark = test_log_mark();
    const int64_t v0 = FakeClock::now;
    vkr_refresh_uneven = 1;
    for (int i = 0; i < 5; i++) {
        blanks(v0, F / 60.0);
        ClockStepResult r = step(1, 0);
        EXPECT_EQ(r.chosen_refresh, 0);
        EXPECT_EQ(r.wake, r.due);
    }
    EXPECT_FALSE(app_refreshes_usable());
    // Behind another window (composed by the desktop) the refreshes are used again.
    blanks(v0, F / 60.0);
    EXPECT_NE(step(1, 1).chosen_refresh, 0);
    EXPECT_EQ(test_count(test_log_since(mark), "the monitor follows the pictures"), 1);

    // Another monitor: found again, logged again.
    vkr_monitor_changes++;
    blanks(v0, F / 60.0);
    EXPECT_EQ(step(1, 0).chosen_refresh, 0);
    EXPECT_EQ(test_count(test_log_since(mark),
                         "the monitor follows the pictures (G-SYNC or FreeSync): in front, "
                         "frames on the clock"),
              2);
}

TEST_F(Clock, ARefreshPeriodThatIsNoPositiveCountLeavesFramesOnTheClock) {
    const double periods[] = {0.0, -5.0, NAN};
    for (double p : periods) {
        recorder.answers[SLOT_REFRESH_TIMING] = 1;
        recorder.refresh_moment = FakeClock::now;
        recorder.refresh_period = p;
        ClockStepResult r = step(1, 0);
        EXPECT_EQ(r.chosen_refresh, 0);
        EXPECT_EQ(r.wake, r.due);
    }
}

TEST_F(Clock, PresentRulesHalfARefreshAndNotYetShown) {
    const double p = F / 60.0;
    refresh_observer.period = p;
    refresh_period_ms(1000.0 / 60.0);
    const int64_t r1 = FakeClock::now + 10 * (int64_t)p;
    PresentPass pass = {0, r1, FakeClock::now, 1};
    EXPECT_EQ(app_present_step(&pass, F), 1);
    EXPECT_EQ(recorder.calls[SLOT_PRESENT], 1);
    EXPECT_EQ(recorder.last_vsync, 1u);

    // Within half a refresh of the last presented one: not presented.
    pass.chosen_refresh = r1 + (int64_t)(p / 3);
    EXPECT_EQ(app_present_step(&pass, F), 0);
    EXPECT_EQ(recorder.calls[SLOT_PRESENT], 1);

    // The display has not shown the last one: at 60 Hz (a frame below 1.5 refreshes) held
    // back and counted; at 120 Hz (a frame of two refreshes) presented anyway.
    recorder.answers[SLOT_SHOWN_YET] = 0;
    pass.chosen_refresh = r1 + (int64_t)p;
    EXPECT_EQ(app_present_step(&pass, F), 0);
    EXPECT_EQ(pacing_stats.not_handed_over, 1u);
    EXPECT_EQ(pacing_stats.expected_display, 0);
    refresh_period_ms(1000.0 / 120.0);
    EXPECT_EQ(app_present_step(&pass, F), 1);

    // Two presented refreshes a refresh apart, handed over in time: on screen for 1 of 1 (the
    // one frame counted, in bin 1, as long as expected, so neither long nor logged).
    recorder.answers[SLOT_SHOWN_YET] = 1;
    pass.chosen_refresh = r1 + 2 * (int64_t)p;
    EXPECT_EQ(app_present_step(&pass, F), 1);
    const PresentStatistics& shown = paint_present_statistics;
    uint32_t counted = 0;
    for (uint32_t frames : shown.refresh_bins)
        counted += frames;
    EXPECT_EQ(counted, 1u);
    EXPECT_EQ(shown.refresh_bins[1], 1u);
    EXPECT_EQ(shown.long_frames, 0u);
    EXPECT_EQ(shown.frame_lines, 0u);
    EXPECT_GT(shown.latency_count, 0u);

    // An unseen pass presents nothing and forgets the last refresh.
    refresh_observer.last_refresh = 99;
    PresentPass unseen = {1, 0, 0, 1};
    EXPECT_EQ(app_present_step(&unseen, F), 0);
    EXPECT_EQ(refresh_observer.last_refresh, 0);
}

TEST_F(Clock, HandOverAtThreeMillisecondsAndItsLine) {
    // Without a chosen refresh the present waits for 3.0 ms after the pass's start.
    int64_t start = FakeClock::now;
    PresentPass pass = {0, 0, start, 0};
    EXPECT_EQ(app_present_step(&pass, F), 1);
    EXPECT_GE(FakeClock::now - start, 3 * F / 1000);
    EXPECT_LT(FakeClock::now - start, 4 * F / 1000);
    EXPECT_EQ(recorder.calls[SLOT_PRESENT], 1);
    EXPECT_EQ(recorder.last_vsync, 0u);

    // Work past the moment: counted up to 5 ms (longer work, loading, left out).
    start = FakeClock::now;
    FakeClock::advance_ms(4);
    app_hand_over_moment(start, F);
    start = FakeClock::now;
    FakeClock::advance_ms(7);
    app_hand_over_moment(start, F);
    EXPECT_EQ(pacing_stats.ran_past, 1u);

    size_t mark = test_log_mark();
    app_clock_log_totals();
    std::string log = test_log_since(mark);
    EXPECT_EQ(
        test_count(log,
                   "hand-over at a fixed moment: on average 3.00 ms after a frame's start; 1 frames' work "
                   "ran past it (loading left out)"),
        1)
        << log;
    EXPECT_EQ(test_count(log, "(it missed its refresh): 0"), 1);
}

TEST_F(Clock, FpsCounterHearsOfPresentsWithoutAChosenRefresh) {
    port_settings.fps_counter = 1;
    hud_reset_for_tests();
    PresentPass pass = {0, 0, 0, 0};
    app_present_step(&pass, F);
    EXPECT_EQ(hud_fps.noted, 0); // no picture before it
    FakeClock::advance_ms(16);
    app_present_step(&pass, F);
    EXPECT_EQ(hud_fps.noted, 1);
    EXPECT_EQ(hud_fps.graph_count, 0); // the first time starts the count
    FakeClock::advance_ms(16);
    app_present_step(&pass, F);
    ASSERT_EQ(hud_fps.graph_count, 1);
    EXPECT_NEAR(hud_fps.graph[0], 16.0, 0.1);
    EXPECT_EQ(hud_fps.fps, 2);
    port_settings.fps_counter = 0;
}

TEST_F(Clock, SleepUsesTheTimerThenSpinsAndNeverHangsOnIt) {
    struct Case {
        double ms;
        int timer; // what the timer answers
        int waits, sleeps;
        uint32_t sleep_ms, limit;
    } cases[] = {
        {10.0, 1, 1, 0, 0, 14},  // the timer to 1.5 ms before, then the spin
        {10.0, 0, 1, 0, 0, 14},  // a timer that never fires: given up after the time left + 4 ms
        {10.5, -1, 1, 1, 8, 15}, // no timer: a plain sleep of floor(ms - 2)
        {1.5, 1, 0, 0, 0, 0},    // 2 ms or less: spin only
    };
    for (const Case& c : cases) {
        FakeClock::install(F);
        FakeClock::step = 10;
        FakeClock::timer_answer = c.timer;
        const int64_t target = FakeClock::now + (int64_t)(c.ms * F / 1000);
        app_sleep_until(target, F);
        EXPECT_GE(FakeClock::now, target);
        EXPECT_EQ(FakeClock::timer_waits, c.waits);
        EXPECT_EQ(FakeClock::sleeps, c.sleeps);
        if (c.waits) {
            EXPECT_NEAR(FakeClock::last_timer_ms, c.ms - 1.5, 0.01);
            EXPECT_EQ(FakeClock::last_timer_limit, c.limit);
        }
        if (c.sleeps) {
            EXPECT_EQ(FakeClock::last_sleep_ms, c.sleep_ms);
        }
    }
}

TEST_F(Clock, GameClockMeasureLine) {
    pacing_stats.measure_restart = 1;
    for (int i = 0; i < 60; i++) {
        app_clock_count_pass(1, 0, i % 2);
        FakeClock::advance_ms(1000.0 / 60.0);
    }
    app_clock_count_pass(1, 1, 1); // frames running unseen are not counted
    size_t mark = test_log_mark();
    app_clock_log_measure();
    EXPECT_EQ(test_count(test_log_since(mark), "the game's clock: 60 frames in 0.98"), 1);
}

TEST_F(Clock, SwapIntervalFromTheMonitorRate) {
    struct Case {
        int32_t hz;
        int vsync, borderless;
        int32_t want;
    } cases[] = {{60, 1, 1, 1},  {59, 1, 1, 1}, {120, 1, 1, 2}, {121, 1, 1, 2}, {239, 1, 1, 4},
                 {144, 1, 1, 1}, {75, 1, 1, 1}, {60, 0, 1, 0},  {120, 1, 0, 0}, {122, 1, 1, 1}};
    for (const Case& c : cases)
        EXPECT_EQ(app_swap_interval_for(c.hz, c.vsync, c.borderless), c.want) << c.hz;
}

TEST_F(Clock, ForegroundTestFlipsAfterThirtyPassesBehind) {
    foreground_state = ForegroundState{};
    HWND own = (HWND)(uintptr_t)0x1234, other = (HWND)(uintptr_t)0x5678;
    size_t mark = test_log_mark();
    for (int i = 0; i < 29; i++)
        app_foreground_pass(own, other);
    app_foreground_pass(own, own);
    EXPECT_FALSE(app_composed_by_desktop());
    std::string log = test_log_since(mark);
    EXPECT_EQ(
        test_count(log, "a window in front for 29 frames, another program's: the pacing left as it was"), 1)
        << log;

    mark = test_log_mark();
    for (int i = 0; i < 30; i++)
        app_foreground_pass(own, nullptr);
    EXPECT_TRUE(app_composed_by_desktop());
    app_foreground_pass(own, own);
    EXPECT_FALSE(app_composed_by_desktop());
    log = test_log_since(mark);
    EXPECT_EQ(
        test_count(log, "the window behind another: its pictures composed by the desktop, as a window's (the "
                        "window in front: no window)"),
        1)
        << log;
    EXPECT_EQ(test_count(log, "the window in front again: its pictures straight to the display"), 1);
    EXPECT_EQ(test_count(log, "the pacing left as it was"), 0);
}

} // namespace
