// The match-entry hook start-up sets: the texture count logged, and the match's recording
// started only for an offline versus match outside a replay.
#include <gtest/gtest.h>

#include <string.h>

#include "online/tests/netset_double.h"
#include "replays/replay.h"
#include "runtime/game.h"
#include "runtime/gmem.h"
#include "runtime/records.h"
#include "runtime/match.h"
#include "shell/app.h"
#include "shell/loop.h"
#include "shell/tests/window_test_support.h"

namespace {

TEST(AppMatchEntry, RecordsOnlyAnOfflineVersusMatchOutsideAReplay) {
    ASSERT_EQ(gmem_reserve(), 1);
    // The first case is the only one recorded, and each later case changes a single input from it,
    // so a failure points at one condition: the third, for example, differs only in set_state 3.
    struct Case {
        int versus_active, set_state, watching, playback;
        int recorded;
    } cases[] = {
        {1, 0, 0, 0, 1}, {0, 0, 0, 0, 0}, {1, 3, 0, 0, 0}, {1, 0, 1, 0, 0}, {1, 0, 0, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.versus_active << c.set_state << c.watching << c.playback);
        // Drops what the case before recorded; otherwise the first case's recording would still
        // show in the second.
        replay_recording_clear();
        GameState* state = game_state();
        memset(state, 0, sizeof *state);
        // The same in all cases, so play_mode alone, 2 or 0, decides whether the match counts as
        // versus.
        state->mode[0] = 2;
        state->play_mode = c.versus_active ? 2 : 0;
        netset_double = NetsetDouble{};
        netset_double.state = c.set_state;
        replay_watch = ReplayWatch{};
        replay_watch.watching = c.watching;
        replay_watch.playback = c.playback;
        // Taken just before the call, so lines logged by earlier cases aren't counted.
        const size_t mark = test_log_mark();
        MatchEntryRecord entry = {};
        app_on_match_entry(&entry);
        EXPECT_EQ(replay_recording(), c.recorded);
        EXPECT_EQ(test_count(test_log_since(mark), "textures: 0 in the store as a match begins"), 1);
        // The expected flag doubles as the line count: 1 or 0.
        EXPECT_EQ(test_count(test_log_since(mark), "replays: a local match recorded from its entry"),
                  c.recorded);
    }
    replay_recording_clear();
}

} // namespace
