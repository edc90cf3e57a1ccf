// The match-entry hook start-up sets: the texture count logged, and the match's recording
// started only for an offline versus match outside a replay.
#include <gtest/gtest.h>

#include "online/online_interim.h"
#include "replays/replays_interim.h"
#include "runtime/match.h"
#include "shell/app.h"
#include "shell/loop.h"
#include "shell/tests/window_test_support.h"

namespace {

TEST(AppMatchEntry, RecordsOnlyAnOfflineVersusMatchOutsideAReplay) {
    struct Case {
        int versus_active, set_state, watching, playback;
        int versus;
    } cases[] = {
        {1, 0, 0, 0, 1}, {0, 0, 0, 0, 0}, {1, 3, 0, 0, 0}, {1, 0, 1, 0, 0}, {1, 0, 0, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.versus_active << c.set_state << c.watching << c.playback);
        replays_interim = ReplaysInterim{};
        replays_interim.match_entry_versus = -1;
        replays_interim.versus_mode_active = c.versus_active;
        netset_interim = NetsetInterim{};
        netset_interim.state = c.set_state;
        replay_watch = ReplayWatch{};
        replay_watch.watching = c.watching;
        replay_watch.playback = c.playback;
        const size_t mark = test_log_mark();
        MatchEntryRecord entry = {};
        app_on_match_entry(&entry);
        EXPECT_EQ(replays_interim.match_entry_versus, c.versus);
        EXPECT_EQ(test_count(test_log_since(mark), "textures: 0 in the store as a match begins"), 1);
    }
}

} // namespace
