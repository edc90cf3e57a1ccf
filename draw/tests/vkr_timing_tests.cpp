// The refresh filter over blank times given by the test, and the vertical-blank waiter's
// steps over a scripted source of blanks.
#include "draw/vkr_internal.h"
#include "shell/tests/host_fixtures.h"
#include <gtest/gtest.h>
#include <vector>

namespace {

// Time here is a number that the tests move by hand, so results do not depend on a display or on
// real waiting. The filter tests pass blank times to vkr_timing_note_blank and then ask
// vkr_timing_evaluate whether the refresh is known. The waiter tests call vkr_vblank_step with
// callbacks that read and change one Script. Those steps feed the global vkr_timing and
// vkr_monitor_changes, which the fixture clears first.
constexpr int64_t FREQUENCY = 10000000; // counts a second
constexpr double PERIOD_MS = 1000.0 / 60.0;
// 10000000 / 60 is 166666.67, rounded up, so the test's intervals are a third of a count longer
// than PERIOD_MS.
constexpr int64_t PERIOD = 166667; // counts

// Keeps a clock beside the timing state. blank moves the clock and reports a blank there; evaluate
// can look from a later time without moving it. The first blank only gives a starting point, so n
// samples need n + 1 blanks.
struct Filter {
    VkrRefreshTiming timing = {};
    int64_t now = 1000000;
    void blank(int64_t after) {
        now += after;
        vkr_timing_note_blank(&timing, now, FREQUENCY, PERIOD_MS);
    }
    int evaluate(int64_t later = 0) {
        int64_t moment = 0;
        double period = 0;
        return vkr_timing_evaluate(&timing, now + later, FREQUENCY, &moment, &period);
    }
};

TEST(VkrRefreshFilter, EvenRefreshesAreKnownFromThirtySamples) {
    Filter f;
    f.blank(0);
    for (int i = 0; i < 29; ++i)
        f.blank(PERIOD);
    EXPECT_EQ(f.evaluate(), 0) << "29 samples";
    f.blank(PERIOD);
    EXPECT_EQ(f.evaluate(), 1) << "30 samples";
    int64_t moment = 0;
    double period = 0;
    ASSERT_EQ(vkr_timing_evaluate(&f.timing, f.now, FREQUENCY, &moment, &period), 1);
    EXPECT_NEAR(period, double(PERIOD), 1e-6);
    EXPECT_NEAR(double(moment), double(f.now), 1.0) << "on the grid, the filter follows exactly";
    // 1500000 counts, about nine periods, pass with no blank, so the last moment is too old to
    // build on.
    EXPECT_EQ(f.evaluate(FREQUENCY * 15 / 100), 0) << "a refresh moment 150 ms old";
}

// An interval of three periods means blanks were lost, not that the display slowed down. Storing
// it would distort the measured period, so only the moment is taken anew.
TEST(VkrRefreshFilter, AMissedBlankStoresNoSampleAndRestartsTheMoment) {
    Filter f;
    f.blank(0);
    for (int i = 0; i < 10; ++i)
        f.blank(PERIOD);
    const uint32_t count = f.timing.count;
    f.blank(3 * PERIOD);
    EXPECT_EQ(f.timing.count, count);
    EXPECT_EQ(f.timing.smoothed, double(f.now));
}

TEST(VkrRefreshFilter, JitterIsFollowedByATenthAndUnevenIntervalsAreFlagged) {
    Filter f;
    f.blank(0);
    for (int i = 0; i < 40; ++i)
        f.blank(PERIOD);
    const double before = f.timing.smoothed;
    f.blank(PERIOD + 5000); // 0.5 ms late: inside 1 ms of the prediction
    // The moment moves by one period plus 500 of the 5000 counts. The tolerance of 300 still tells
    // that from ignoring the error or from taking all of it.
    EXPECT_NEAR(f.timing.smoothed - before, double(PERIOD) + 5000.0 / 10.0, 300.0) << "a tenth of the error";
    // The moment is still about 4500 counts behind the last blank, so the error here is about
    // 24500 counts, well over the 10000 that make 1 ms.
    f.blank(PERIOD + 20000); // 2 ms off: the moment restarts at the blank
    EXPECT_EQ(f.timing.smoothed, double(f.now));

    Filter uneven;
    uneven.blank(0);
    // The first 3 of each 25 intervals are 0.8 ms long of the period and the other 22 about 0.1 ms
    // short, so the mean stays close to PERIOD while 12 of 100 stand out.
    for (int i = 0; i < 100; ++i)
        uneven.blank(i % 25 < 3 ? PERIOD + 8000 : PERIOD - 960); // 12 of 100 more than 0.5 ms off
    // The flag is global: it is cleared first so that the 1 can come only from this evaluation,
    // and cleared again for later tests.
    __atomic_store_n(&vkr_refresh_uneven, 0, __ATOMIC_RELAXED);
    EXPECT_EQ(uneven.evaluate(), 0);
    EXPECT_EQ(vkr_refresh_uneven, 1);
    vkr_refresh_uneven = 0;
}

// A scripted display: the monitors the window is on, step by step, and the waits' answers.
struct Script {
    std::vector<uintptr_t> monitors; // per step; the last repeats
    size_t step = 0;
    int has_wait = 1;
    int open_ok = 1;
    int wait_answer = 0;
    int64_t now = 0;
    std::vector<uint32_t> opened, closed;
    // A new number for each opening lets the closed list show which opening was ended.
    uint32_t next_adapter = 1;
    int sleeps = 0;
};

// The list must hold at least one monitor, since the last entry is used for any step beyond the
// end.
uintptr_t script_monitor(void* c) {
    Script* s = static_cast<Script*>(c);
    return s->monitors[s->step < s->monitors.size() ? s->step : s->monitors.size() - 1];
}
int script_has_wait(void* c) {
    return static_cast<Script*>(c)->has_wait;
}
int script_open(void* c, uintptr_t, uint32_t* adapter, uint32_t* source) {
    Script* s = static_cast<Script*>(c);
    if (!s->open_ok) return 0;
    *adapter = s->next_adapter++;
    *source = 0;
    s->opened.push_back(*adapter);
    return 1;
}
void script_close(void* c, uint32_t adapter) {
    static_cast<Script*>(c)->closed.push_back(adapter);
}
// The clock moves one period even when the wait fails, so blanks on successive steps are exactly a
// period apart.
int script_wait(void* c, uint32_t, uint32_t) {
    Script* s = static_cast<Script*>(c);
    s->now += PERIOD;
    return s->wait_answer;
}
int64_t script_now(void* c) {
    return static_cast<Script*>(c)->now;
}
// Only counts, so the pauses cost the test no time.
void script_sleep(void* c, uint32_t) {
    ++static_cast<Script*>(c)->sleeps;
}

class VkrBlankWaiterTest : public ::testing::Test {
  protected:
    void SetUp() override {
        vkr_timing_lock_init();
        vkr_monitor_changes = 0;
        vkr_timing = VkrRefreshTiming{};
        // The callbacks are given by position and must keep the order of VkrBlankSource's fields;
        // the first is the pointer passed back to each of them.
        source = VkrBlankSource{&script,      script_monitor, script_has_wait, script_open,
                                script_close, script_wait,    script_now,      script_sleep};
    }
    // A step that returns 0 ends the run before script.step is raised, so script.step then tells
    // which step stopped.
    void run(int steps) {
        for (int i = 0; i < steps; ++i, ++script.step)
            if (!vkr_vblank_step(&waiter, &source, FREQUENCY)) break;
    }
    Script script;
    VkrBlankSource source = {};
    VkrBlankWaiter waiter = {};
    LogReader log;
};

// Three steps fall on monitor 20. Their three blanks enclose two intervals, hence two samples; a
// count of more would mean that samples of monitor 10 were kept. Adapter 2 is still in use at the
// end and so is not closed.
TEST_F(VkrBlankWaiterTest, BlanksFeedTheFilterAndAMoveClosesTheOldAdapter) {
    script.monitors = {10, 10, 10, 10, 20, 20, 20};
    run(7);
    EXPECT_EQ(vkr_monitor_changes, 2u) << "the first monitor and the move";
    EXPECT_EQ(script.opened, (std::vector<uint32_t>{1, 2}));
    EXPECT_EQ(script.closed, std::vector<uint32_t>{1})
        << "the first monitor's adapter closed before the next";
    EXPECT_EQ(vkr_timing.count, 2u) << "samples begin again on the new monitor";
}

// Each step opens an adapter, fails to wait and sleeps, and the next step closes that adapter
// before it opens another. The fifth is therefore still open at the end, which gives five openings
// and four closings.
TEST_F(VkrBlankWaiterTest, AFailedWaitIsNoMonitorChange) {
    script.monitors = {10};
    script.wait_answer = 1;
    run(5);
    EXPECT_EQ(vkr_monitor_changes, 1u) << "only the first sight of the monitor";
    EXPECT_EQ(script.sleeps, 5) << "100 ms between tries";
    EXPECT_EQ(script.opened.size(), 5u) << "the adapter opened again after each failure";
    EXPECT_EQ(script.closed.size(), 4u) << "each one closed before the next";
    EXPECT_EQ(
        log.count(
            "Vulkan: the monitor's blanks cannot be waited on: frames start at their moments on the clock"),
        1);
}

TEST_F(VkrBlankWaiterTest, WithoutTheDriversWaitTheWaiterStopsAfterOneLine) {
    script.monitors = {10};
    script.has_wait = 0;
    run(5);
    EXPECT_EQ(script.step, 0u) << "stopped at the first step";
    EXPECT_TRUE(script.opened.empty());
    EXPECT_EQ(log.count("blanks cannot be waited on"), 1);
    EXPECT_EQ(vkr_vblank_step(&waiter, &source, FREQUENCY), 0) << "and stays stopped";
}

} // namespace
