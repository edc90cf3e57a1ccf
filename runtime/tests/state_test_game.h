#pragma once
// A synthetic game for the tests that run frames: from power-on (no fiber, place 0, a cleared
// game memory), with the later subsystems' stand-ins telling their calls to one list. The
// attract task is a stand-in: a test gives it what a frame of its task does.
#include "runtime/game.h"
#include "runtime/gmem.h"
#include "runtime/records.h"
#include "runtime/runtime_hooks.h"
#include "online/roll.h"
#include "base/run_words.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <string.h>
#include <string>
#include <vector>

inline std::vector<std::string>& test_game_calls(void) {
    static std::vector<std::string> calls;
    return calls;
}
inline void test_game_note(const char* call) {
    test_game_calls().push_back(call);
}
// The trace the test game's stand-ins tell their calls to (null: none), and the screen layer
// the game last asked for.
inline void (*test_game_trace)(const char* call) = nullptr;
inline int32_t test_game_last_layer = 0;
// The attract task's stand-in: tells "flow_attract" to the trace, then does what the test gives
// it (nothing when null).
inline void (*test_game_attract)(void) = nullptr;
inline void test_game_attract_task(void) {
    if (test_game_trace) test_game_trace("flow_attract");
    if (test_game_attract) test_game_attract();
}

class TestGame : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(gmem_reserve(), 1);
        game_delete_fiber();
        game_set_main_loop_place(MAIN_LOOP_NOT_STARTED);
        memset(gmem_base(), 0, GMEM_COMMITTED);
        port_rules = RULES_ORDINARY;
        roll_resimulating = 0;
        reset_stand_ins();
        test_game_trace = test_game_note;
        test_game_calls().clear();
    }
    void TearDown() override {
        game_delete_fiber();
        reset_stand_ins();
        port_rules = RULES_ORDINARY;
    }
    static void reset_stand_ins() {
        test_game_trace = nullptr;
        test_game_last_layer = 0;
        test_game_attract = nullptr;
        runtime_hooks.flow_attract = test_game_attract_task;
    }
    // Runs one frame and returns its calls.
    std::vector<std::string> frame() {
        test_game_calls().clear();
        game_run_frame();
        return test_game_calls();
    }
    int count(const std::vector<std::string>& calls, const char* call) {
        return int(std::count(calls.begin(), calls.end(), call));
    }
    // The main loop's top, seen through its key repeat of pad 0: with no input (its held word
    // unchanged) the repeat count grows by one a pass. restart_pad_repeat sets the count to 0.
    static void restart_pad_repeat() { reinterpret_cast<Pad*>(gmem_pad(0))->repeat_timer = 0; }
    static int loop_tops() { return reinterpret_cast<Pad*>(gmem_pad(0))->repeat_timer; }
    // Past the start-up frame and the power-on frame, with the attract task next (its stand-in
    // runs what a test gives test_game_attract) and the power-on's logic hold let go.
    void start_game() {
        frame();
        frame();
        game_state()->mode[0] = 1;
        memset(gmem_frame_words(), 0, 4);
    }
};
