// The online set against a scripted game: the bookkeeping after each frame as the game's
// GameState moves through matches, the winner's kept team, the dynamic delay's target, the
// players' feed to the lobby and a watcher's run from it, the set-end panels and the trace.
#include <winsock2.h>
#include <windows.h>

#include <gtest/gtest.h>
#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "online/lobby_test.h"
#include "online/netset.h"
#include "online/netset_internal.h"
#include "online/netset_test_settings.h"
#include "online/roll.h"
#include "online/tests/netset_test_clock.h"
#include "online/tests/online_test_support.h"
#include "runtime/game.h"
#include "runtime/gmem.h"
#include "runtime/records.h"
#include "base/cfg.h"

// Declared by hand, so the parameter types must stay in step with the definitions; a difference in
// them shows at link time rather than when this compiles.
int netset_delay_target(double average);
void netset_feed_add(uint32_t frame, uint32_t word);
void netset_feed_restart(uint32_t from_frame);
void netset_after_reset(void);
int netset_panels_counter(void);

namespace {

// Both are references to the test clock's own variables, not copies: adding to g_now moves the
// time the online code reads, and clearing g_lobby drops the messages recorded so far.
uint64_t& g_now = netset_test::now;
std::vector<std::string>& g_lobby = netset_test::lobby;
using netset_test::lobby_sent;
using netset_test::now_ms;
using netset_test::sleep_ms;

// Starts a test from a set already running, the player on side 1, first to 2. Tests with a table
// of cases call SetUp again by hand for each case, which renews the set and the recorded messages
// but not place: its log runs on through all the cases of one test.
class NetSetGameTest : public ::testing::Test {
  protected:
    online_test::Place place;

    void SetUp() override {
        ASSERT_EQ(gmem_reserve(), 1);
        // Static because its address is handed over and has to stay good after SetUp returns.
        static const LobbyClock clock = {now_ms, sleep_ms};
        lobby_set_clock(&clock);
        lobby_test_hooks.sent = lobby_sent;
        g_lobby.clear();
        memset(&netset, 0, sizeof netset);
        memset(game(), 0, 512);
        for (int i = 0; i < 2; ++i)
            memset(gmem_fighter(i), 0, sizeof(Fighter));
        netset_after_reset();
        netset.state = NETSET_RUNNING;
        netset.side = 1;
        netset.first_to = 2;
        // This field counts sides from 0, so the 0 left by the memset would mean that side 1's
        // kept team had been applied; -1 is none.
        netset.kept_applied_side = -1;
        snprintf(netset.names[0], 16, "Maren");
        snprintf(netset.names[1], 16, "Orrin");
    }
    void TearDown() override {
        lobby_test_hooks.sent = nullptr;
        memset(&netset, 0, sizeof netset);
        lobby_set_clock(nullptr);
    }
    static GameState* game() { return game_state(); }
    // One frame after the game's: the mode bytes 2 and 3 and the winner as given.
    static void frame(int mode2, int mode3, int winner = 255) {
        GameState* g = game();
        g->mode[0] = 2;
        g->mode[2] = uint8_t(mode2);
        g->mode[3] = uint8_t(mode3);
        g->winner_side = uint8_t(winner);
        netset.set_frame++;
        netset_after_frame();
    }
    // A match from its start to its winner's quote screen and out of it.
    static void match(int winner) {
        frame(2, 0);
        frame(2, 2);
        frame(2, 3, winner);
        frame(2, 3, winner);
        frame(0, 0, winner);
    }
    // Counts messages equal to the whole text, so a message with one more field is not counted;
    // said_starting is for those whose tail varies.
    int said(const std::string& message) const {
        int n = 0;
        for (const std::string& m : g_lobby)
            n += m == message;
        return n;
    }
    int said_starting(const std::string& start) const {
        int n = 0;
        for (const std::string& m : g_lobby)
            n += m.compare(0, start.size(), start) == 0;
        return n;
    }
};

TEST_F(NetSetGameTest, AWonSetSendsEachMatchsEndAndOneResult) {
    // Index 1 is side 2, the side that wins below; its team is what the result message must carry.
    Fighter* f = reinterpret_cast<Fighter*>(gmem_fighter(1));
    f->character = 12;
    f->team_size = 3;
    f->team_groove = 4;
    for (int s = 0; s < 4; ++s) {
        // The fourth place is unused and holds 0xFF in all four arrays; the result message writes
        // such a byte as -1.
        f->team[s] = uint8_t(s < 3 ? 10 + s : 0xFF);
        f->team_order[s] = uint8_t(s < 3 ? s : 0xFF);
        f->ratio_extra[s] = uint8_t(s < 3 ? 1 : 0xFF);
        f->colour[s] = uint8_t(s < 3 ? s + 2 : 0xFF);
    }
    match(1);
    EXPECT_EQ(said("match_done\t1"), 1);
    EXPECT_EQ(netset.counters[C_WINS_2], 1u);
    EXPECT_EQ(netset_is_over(), 0);
    match(1);
    EXPECT_EQ(said("match_done\t2"), 1);
    // The team's 19 numbers are the character (12), then team, order, ratio and colour for each of
    // four places (10,0,1,2 then 11,1,1,3 then 12,2,1,4 then four times -1), then the size 3 and
    // the groove 4.
    EXPECT_EQ(said("result\tOrrin\t12,10,0,1,2,11,1,1,3,12,2,1,4,-1,-1,-1,-1,3,4"), 1);
    EXPECT_EQ(netset_is_over(), 1);
    EXPECT_EQ(place.count("online: the set is over, Orrin won"), 1);
    EXPECT_EQ(place.count("online: a match ended (winner side 2) at set frame"), 2);
    EXPECT_EQ(netset_state(), NETSET_ENDED) << "the set ends as the deciding match's quote screen is left";
}

TEST_F(NetSetGameTest, EndlessSetsDrawsAndWatchersSendOnlyWhatTheyMust) {
    struct Case {
        const char* what;
        uint32_t first_to;
        int watching;
        int winner; // 255: a draw
        int match_done, results;
        uint32_t wins_2;
    } cases[] = {
        {"endless", 0, 0, 1, 3, 0, 3},
        {"a draw", 2, 0, 255, 3, 0, 0},
        {"a watcher", 2, 1, 1, 0, 0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears the wins and messages of the case before, which would otherwise add to this one's
        // counts.
        SetUp();
        netset.first_to = c.first_to;
        netset.counters[C_WATCHING] = uint32_t(c.watching);
        GameState* g = game();
        g->time_up = 1;
        // The last round's side is 1 or 2 for a winner and 3 for a draw, unlike winner_side, which
        // counts from 0 and has 255 for nobody.
        g->last_round_side = c.winner == 255 ? 3 : 2;
        // Three matches at most, fewer when the set is decided: the watcher's set, first to 2,
        // stops after its second win, hence 2 wins in the table, while first to 0 never ends and
        // reaches 3.
        for (int m = 0; m < 3 && !netset_is_over(); ++m) {
            if (c.winner == 255) {
                // A drawn match goes straight from play to mode 0 without a winner's screen, and
                // must still send its match_done.
                frame(2, 0);
                frame(0, 0, 255);
            } else {
                match(c.winner);
            }
            netset_check_ending();
            netset_check_decided();
        }
        EXPECT_EQ(said_starting("match_done"), c.match_done);
        EXPECT_EQ(said_starting("result"), c.results);
        EXPECT_EQ(said("ending"), 0);
        EXPECT_EQ(netset.counters[C_WINS_2], c.wins_2);
        EXPECT_EQ(netset.counters[C_WINS_1], 0u);
        if (c.watching) {
            EXPECT_TRUE(g_lobby.empty());
        }
        if (c.winner == 255) {
            EXPECT_EQ(said_starting("decided"), 3) << "each draw decides its match for nobody";
        }
    }
}

TEST_F(NetSetGameTest, TheDecidingRoundTellsTheLobbyOncePerMatch) {
    GameState* g = game();
    frame(2, 0);
    // Asked while the match is still being played: without a finished round there is nothing to
    // tell.
    netset_check_decided();
    EXPECT_TRUE(g_lobby.empty()) << "no round over yet";
    g->time_up = 1;
    g->last_round_side = 2;
    // With 1 win already counted and first to 2, this round's win for side 2 ends the set as well
    // as the match, so both "ending" and "decided" are due.
    netset.counters[C_WINS_2] = 1; // one more win reaches first to 2
    netset_check_ending();
    netset_check_decided();
    // Asked a second time on purpose: the same decided match must not be told again.
    netset_check_decided();
    EXPECT_EQ(said("decided\t1\t2"), 1);
    EXPECT_EQ(said("ending"), 1);
    EXPECT_EQ(place.count("online: set frame 1 decides the match (side 2's): the lobby told"), 1);
}

TEST_F(NetSetGameTest, AKeptTeamIsAppliedOnlyWhenItIsATeam) {
    // The text has the result message's layout of 19 numbers. The cases fail in two stages: a
    // wrong count, a number too large or a tail is refused as unreadable, while 19 readable
    // numbers with an impossible character, groove or colour are refused as no team.
    struct Case {
        const char* team;
        int applied;
        const char* line;
    } cases[] = {
        {"5,1,0,0,0,2,1,0,1,3,2,0,2,-1,-1,-1,-1,3", 0, "could not be read"},     // 18 numbers
        {"5,1,0,0,0,2,1,0,1,3,2,0,2,-1,-1,-1,-1,3,128", 0, "could not be read"}, // 128
        {"5,1,0,0,0,2,1,0,1,3,2,0,2,-1,-1,-1,-1,3,2,", 0, "could not be read"},  // a tail
        {"48,1,0,0,0,2,1,0,1,3,2,0,2,-1,-1,-1,-1,3,2", 0, "is not a team"},      // character 48
        {"5,1,0,0,0,2,1,0,1,3,2,0,2,-1,-1,-1,-1,3,6", 0, "is not a team"},       // groove 6
        {"5,1,0,0,0,2,1,0,1,3,2,0,9,-1,-1,-1,-1,3,2", 0, "is not a team"},       // colour 9
        {"5,1,2,0,0,2,1,0,1,3,0,0,2,-1,-1,-1,-1,3,4", 1, "the winner's team kept from the set's last match"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.team);
        SetUp();
        netset.kept_side = 2;
        snprintf(netset.kept_team, sizeof netset.kept_team, "%s", c.team);
        EXPECT_EQ(netset_apply_kept_team(), c.applied);
        EXPECT_NE(place.log().find(c.line), std::string::npos);
        const Fighter* f = reinterpret_cast<const Fighter*>(gmem_fighter(1));
        if (c.applied) {
            // The accepted text gives the order as 2, 1, 0. The fighters stay in their places (1,
            // 2, 3), but the order is written anew as 0, 1, 2 instead of being taken from the
            // text.
            EXPECT_EQ(f->character, 5);
            EXPECT_EQ(f->team[0], 1);
            EXPECT_EQ(f->team[1], 2);
            EXPECT_EQ(f->team[2], 3);
            EXPECT_EQ(f->team_order[0], 0) << "the team order is 0, 1, 2";
            EXPECT_EQ(f->team_order[1], 1);
            EXPECT_EQ(f->team_order[2], 2);
            EXPECT_EQ(f->team_size, 3);
            EXPECT_EQ(f->team_groove, 4);
            // No number of the text gives this value; applying the team sets it.
            EXPECT_EQ(f->tavrik_style_meter, 1);
            // kept_side was 2, counted from 1; the applied side is the same side counted from 0.
            EXPECT_EQ(netset.kept_applied_side, 1);
            EXPECT_EQ(game()->players_in, 2) << "the kept side is in";
            EXPECT_EQ(game()->players_joining, 1) << "the other joins";
        } else {
            // A refused text must leave the fighter untouched, so the character is still the 0
            // from SetUp.
            EXPECT_EQ(f->character, 0);
            EXPECT_EQ(netset.kept_applied_side, -1);
        }
    }
    SetUp();
    netset.kept_side = 0;
    EXPECT_EQ(netset_apply_kept_team(), 0) << "no kept side: nothing";
}

TEST_F(NetSetGameTest, TheDynamicTargetRoundsTheAverageHalfUp) {
    // The pairs sit on both sides of the steps at 2.5, 4.5 and 6.5, so a change of rounding shows
    // at once; 12 shows that the target goes no higher than 3.
    const struct {
        double average;
        int target;
    } cases[] = {{0, 0}, {2.49, 0}, {2.5, 1}, {4.4, 1}, {4.5, 2}, {6.4, 2}, {6.5, 3}, {12, 3}};
    for (const auto& c : cases)
        EXPECT_EQ(netset_delay_target(c.average), c.target) << c.average;
}

// ---- The feed to the lobby.

TEST_F(NetSetGameTest, NoWatchersMeansNoFeed) {
    netset_feed_restart(0);
    // The lock is held around the netset_feed_add calls and let go before the calls that count
    // watchers and send; keep that order when adding to a test.
    netset_lock();
    netset_feed_add(0, 0x10);
    netset_feed_add(1, 0x20);
    netset_unlock();
    netset_watchers(0);
    // The argument 1 makes the other feed tests' message go out at once; with no watchers even
    // that sends nothing.
    netset_feed_send(1);
    EXPECT_EQ(said_starting("feed"), 0);
}

TEST_F(NetSetGameTest, TheFeedTellsEachChangeOfTheOwnWordWithItsStep) {
    netset_feed_restart(2); // own delay 2: the list starts at frame 2
    netset_lock();
    // These are the words of frames 2 to 8, so the feed's end, the first frame not yet known, is
    // 9.
    const uint32_t words[] = {0, 0x10, 0x10, 0x30, 0x30, 0x30, 0};
    for (uint32_t i = 0; i < 7; ++i)
        netset_feed_add(2 + i, words[i]);
    netset_unlock();
    EXPECT_EQ(netset_watchers(2), 0);
    EXPECT_EQ(place.count("online: 2 watching the set: the player's presses to the lobby from now on"), 1);
    netset_feed_send(1);
    ASSERT_EQ(said_starting("feed\t"), 1);
    // From frame 0 (the words before the delay are 0), so that a new watcher asks for nothing.
    EXPECT_EQ(said_starting("feed\t1\t0\t9\t0\t"), 1) << g_lobby.back();
    const std::string& m = g_lobby.back();
    // Each entry is the frames since the change before it, or since the message's first frame, and
    // the new word in hex: 0+3 is frame 3 with 10, 3+2 is frame 5 with 30, 5+3 is frame 8 with 0.
    EXPECT_EQ(m.substr(m.rfind('\t') + 1), "3:10,2:30,3:0");
    netset_feed_send(0);
    EXPECT_EQ(said_starting("feed\t"), 1) << "nothing new, and not yet 2 s";
    // The lobby has the presses to frame 4 only: sent again from there.
    netset_feed_from(1, 4);
    EXPECT_EQ(said_starting("feed\t1\t4\t9\t"), 1);
    // Counted from frame 4 now: 4+1 is frame 5 with 30, then 5+3 is frame 8. The 10 held at frame
    // 4 is not repeated, as its change lies before the message's start.
    EXPECT_EQ(g_lobby.back().substr(g_lobby.back().rfind('\t') + 1), "1:30,3:0");
    // The answer is the count before the call, so this reads the 2 set above; the first call gave
    // 0.
    EXPECT_EQ(netset_watchers(-3), 2);
}

TEST_F(NetSetGameTest, OneWordHeldLongEndsMessagesAtTheirSpan) {
    netset_feed_restart(0);
    netset_lock();
    // The word never changes for 100000 frames, so it is the span of 36000 frames that splits the
    // messages: 0 to 36000, 36000 to 72000 and 72000 to 100001.
    for (uint32_t f = 0; f < 100000; ++f)
        netset_feed_add(f, 0x40);
    netset_feed_add(100000, 0x41);
    netset_unlock();
    netset_watchers(1);
    netset_feed_send(1);
    std::vector<std::string> feeds;
    for (const std::string& m : g_lobby)
        if (m.compare(0, 5, "feed\t") == 0) feeds.push_back(m);
    ASSERT_EQ(feeds.size(), 3u);
    // rfind with position 0 matches at the very start or not at all, so this asks whether the
    // message begins with the text.
    EXPECT_EQ(feeds[0].rfind("feed\t1\t0\t36000\t", 0), 0u) << feeds[0];
    EXPECT_EQ(feeds[0].substr(feeds[0].rfind('\t') + 1), "0:40");
    EXPECT_EQ(feeds[1].substr(feeds[1].rfind('\t') + 1), "-") << "the word held: no presses";
    EXPECT_EQ(feeds[2].rfind("feed\t1\t72000\t100001\t", 0), 0u) << feeds[2];
    // 72000 + 28000 is frame 100000, where the word became 41.
    EXPECT_EQ(feeds[2].substr(feeds[2].rfind('\t') + 1), "28000:41");
}

// ---- Watching.

class WatchTest : public NetSetGameTest {
  protected:
    void SetUp() override {
        NetSetGameTest::SetUp();
        // The base leaves a set running; netset_watch has to begin from an empty one. The base's
        // clock and message hook stay in place.
        memset(&netset, 0, sizeof netset);
        NetSetStart s = {};
        s.first_to = 3;
        s.random_start = 5;
        snprintf(s.names[0], 16, "Maren");
        snprintf(s.names[1], 16, "Orrin");
        netset_watch(&s);
        ASSERT_EQ(netset_state(), NETSET_MEETING);
        // The meeting must report itself ready (1) before the session is started.
        ASSERT_EQ(netset_update(), 1);
        netset_start_session();
        ASSERT_EQ(netset_state(), NETSET_RUNNING);
        ASSERT_TRUE(netset_is_watching());
    }
    void TearDown() override {
        // The set is left through its own calls first, because the base's TearDown zeroes netset
        // and takes the test clock away.
        netset_leave(1);
        netset_update();
        NetSetGameTest::TearDown();
    }
    // The end is the first frame not covered, so the next feed of the same side starts at that
    // number.
    static void feed(int side, uint32_t first, uint32_t end, const char* presses) {
        netset_feed_in(side, first, end, 40, "1:0:0:0:0", presses);
    }
    // Refreshes until one runs a frame or n refreshes held.
    static int run(uint32_t words[2], int n = 1) {
        for (int i = 0; i < n; ++i)
            if (netset_refresh(words, 1)) return 1;
        return 0;
    }
};

TEST_F(WatchTest, AWatcherRunsAfterA150FrameBufferWithBothFeedsWords) {
    // Filled with 7 so that side 2's expected 0 proves the word was written.
    uint32_t words[2] = {7, 7};
    feed(1, 0, 100, "0:10,5:20");
    feed(2, 0, 149, "3:30");
    EXPECT_EQ(run(words), 0) << "the buffer is not full";
    // Both sides now reach frame 160; before this side 1 had 100 frames and side 2 had 149, one
    // short of the buffer. "-" means that the last word is held.
    feed(2, 149, 160, "-");
    feed(1, 100, 160, "-");
    ASSERT_EQ(run(words), 1);
    EXPECT_EQ(words[0], 0x10u);
    EXPECT_EQ(words[1], 0u);
    for (int f = 1; f <= 5; ++f)
        ASSERT_EQ(run(words), 1);
    EXPECT_EQ(words[0], 0x20u) << "frame 5's word";
    EXPECT_EQ(words[1], 0x30u);
    EXPECT_TRUE(g_lobby.empty()) << "a watcher tells the lobby nothing";
}

TEST_F(WatchTest, RepeatsAreIgnoredAndAGapAsksAgainAtMostEveryTwoSeconds) {
    feed(1, 0, 100, "0:10");
    feed(1, 0, 100, "0:99");   // a repeat
    // Side 1's presses are known up to frame 100, so a feed starting at 200 leaves 100 to 199
    // missing and the lobby is asked from 100. The next feed comes at the same moment and must not
    // ask again.
    feed(1, 200, 300, "0:11"); // a gap
    feed(1, 300, 400, "0:12");
    EXPECT_EQ(said("feed_again\t1\t100"), 1);
    // Just over the two seconds, so the next feed past the gap may ask once more, still from frame
    // 100.
    g_now += 2001;
    feed(1, 400, 500, "0:13");
    EXPECT_EQ(said("feed_again\t1\t100"), 2);
    feed(1, 100, 200, "-"); // the gap filled
    feed(2, 0, 200, "-");
    uint32_t words[2] = {};
    ASSERT_EQ(run(words), 1);
    EXPECT_EQ(words[0], 0x10u) << "the repeat's presses were not taken";
}

TEST_F(WatchTest, AnEntryWhoseSetUpThisBuildCannotReadRunsTheSetFromItsStart) {
    netset_feed_entry_in(1, 3000, 1, 1, 2, "no set-up at all");
    EXPECT_EQ(place.count("online: watching: the set's match entered at set frame 3000"), 1);
    netset_feed_entry_in(1, 2000, 1, 1, 2, "an older one"); // not later: ignored
    // The feeds start at frame 0 although the entry is at 3000, which is what lets the set be run
    // from its beginning when the set-up cannot be read.
    feed(1, 0, 3200, "0:10");
    feed(2, 0, 3200, "0:20");
    uint32_t words[2] = {};
    ASSERT_EQ(run(words), 1);
    EXPECT_EQ(place.count("has a set-up this build does not read: the set from its first frame"), 1);
    // One frame has run from the start; entering at the match would have given a number above
    // 3000.
    EXPECT_EQ(netset_set_frame(), 1u) << "frame 0 ran";
    EXPECT_EQ(words[0], 0x10u);
    EXPECT_EQ(words[1], 0x20u);
}

TEST_F(WatchTest, FarBehindTurnsOnPast360FramesAndOffWithin150) {
    feed(1, 0, 1000, "-");
    feed(2, 0, 1000, "-");
    uint32_t words[2] = {};
    ASSERT_EQ(run(words), 1);
    // One frame run of 1000 leaves 999 waiting, well past 360.
    EXPECT_EQ(netset_watch_far_behind(), 1);
    int ran = 1;
    while (netset_watch_far_behind() && ran < 2000)
        ran += run(words);
    // Catching up goes on below 360 and stops when 150 frames are left, so the two limits keep it
    // from switching on and off around one value.
    EXPECT_EQ(int(netset_set_frame()), 1000 - 150) << "off once within 150 frames";
    EXPECT_EQ(place.count("online: watching: caught up at set frame 850"), 1);
}

TEST_F(WatchTest, AFeedThatStopsEndsTheWatchedSet) {
    feed(1, 0, 400, "-");
    feed(2, 0, 400, "-");
    uint32_t words[2] = {};
    ASSERT_EQ(run(words), 1);
    g_now += 3000;
    feed(1, 400, 800, "-");
    // Side 1 was last heard 3.5 s ago. The watcher has run one frame and still has presses to
    // frame 400, so it is the silence that ends the set, not a lack of frames to run.
    g_now += 3500; // side 2 silent for 6.5 s while side 1's presses reach further
    EXPECT_EQ(netset_update(), 2);
    EXPECT_EQ(place.count("online: the watched set ended early (side 2's presses stopped at set frame 400"),
              1);
    EXPECT_EQ(netset_state(), NETSET_NONE);
}

// ---- Panels and the trace.

TEST_F(NetSetGameTest, PanelsOpenOnlyOverACapturedPicture) {
    EXPECT_EQ(netset_panels_capture(), 0) << "no picture could be read back";
    EXPECT_EQ(netset_panels_open(), 0);
    EXPECT_EQ(netset_panels_counter(), -1);
    // A step on panels that never opened must not start their counter.
    netset_panels_step();
    EXPECT_EQ(netset_panels_counter(), -1);
}

// (The G line of a frame run again is written only with state checks off: the set test hosts'
// tests show it.)
TEST_F(NetSetGameTest, EachFrameAfterTheGamesTracesTheFightersWithStateChecksOnOrOff) {
    // The settings are global, so they are copied here and put back at the end, or later tests
    // would run with this one's.
    const NetsetTestSettings kept = netset_test_settings;
    for (int checks : {0, 1}) {
        SCOPED_TRACE(checks);
        netset_test_settings.checks = checks;
        // Set again on each pass, since the three frames move it on to 43.
        netset.set_frame = 40;
        netset_trace_open(1);
        for (int i = 0; i < 3; ++i)
            frame(2, 2);
        netset_trace_close();
        std::ifstream in(cfg_logs_path("online_inputs.txt"));
        std::vector<unsigned> frames;
        for (std::string line; std::getline(in, line);) {
            double ms = 0;
            unsigned f = 0, held = 0;
            int again = -1;
            if (sscanf(line.c_str(), "G %lf %u %X %d", &ms, &f, &held, &again) == 4) {
                frames.push_back(f);
                EXPECT_EQ(again, 0) << line;
            }
        }
        // The second pass expects just its own three frames, so opening the trace has to begin the
        // file anew.
        EXPECT_EQ(frames, (std::vector<unsigned>{40, 41, 42}));
    }
    netset_test_settings = kept;
}

// ---- The test players.

TEST_F(NetSetGameTest, TestPlayersPressOnlyTheirSidesButtonsOnMostFramesAndChangeOften) {
    const NetsetTestSettings kept = netset_test_settings;
    for (int players : {1, 2}) {
        for (int side : {1, 2}) {
            SCOPED_TRACE(std::to_string(players) + " side " + std::to_string(side));
            netset_test_settings.players = players;
            const uint32_t mask = netset_test_side_mask(side);
            // The two masks have no bit in common (0x790 & 0x67 is 0), so a button that lands on
            // the wrong side can be told from the word alone.
            EXPECT_EQ(mask, side == 1 ? 0x790u : 0x67u);
            int pressed = 0, changed = 0;
            std::vector<uint32_t> words;
            for (uint32_t f = 0; f < 600; ++f) {
                const uint32_t w = netset_test_player_word(side, f);
                EXPECT_EQ(w & ~mask, 0u) << "set frame " << f;
                EXPECT_EQ(w, netset_test_player_word(side, f)) << "the same word for the same frame";
                pressed += w != 0;
                // The word is added after this line, so back() is still the frame before; f > 0
                // guards the empty list.
                changed += f > 0 && w != words.back();
                words.push_back(w);
            }
            // std::unique drops equal neighbours only, so the words are sorted first; their frame
            // order is no longer needed.
            std::sort(words.begin(), words.end());
            const size_t different = size_t(std::unique(words.begin(), words.end()) - words.begin());
            EXPECT_GT(pressed, 540) << "pressing on nine frames in ten";
            EXPECT_GT(changed, 100) << "the other's guess of the word often wrong";
            EXPECT_GE(different, 8u);
        }
    }
    // The random presses are of the hash of the set frame + 1.
    netset_test_settings.players = 1;
    // The product wraps at 32 bits and its top 11 bits are kept: for frame 9 that is 0x171, which
    // gives 0x110 under side 1's mask and 0x61 under side 2's.
    EXPECT_EQ(netset_test_player_word(1, 9), ((10 * 0x9E3779B1u) >> 21) & 0x790);
    EXPECT_EQ(netset_test_player_word(2, 9), ((10 * 0x9E3779B1u) >> 21) & 0x67);
    netset_test_settings = kept;
}

TEST_F(NetSetGameTest, AnOwnWordWithTheOtherSidesButtonsFailsTheTestOnceAndTheSummarySaysSo) {
    const NetsetTestSettings kept = netset_test_settings;
    struct Word {
        uint32_t frame, word;
    };
    // Side 1's 0x791 and 0x795 hold bits outside 0x790, and frame 21 given twice counts once,
    // hence 2 failures. The start button, 0x08, is in neither mask and still fails for side 2.
    // Without test players nothing is checked.
    struct Case {
        const char* what;
        int players, side;
        std::vector<Word> words;
        uint32_t failures;
        const char* ending;
    } cases[] = {
        {"side 1 given side 2's buttons",
         1,
         1,
         {{19, 0x790}, {20, 0x791}, {21, 0x795}, {21, 0x795}, {22, 0x10}},
         2,
         "; TEST: the other side's buttons among the player's"},
        {"side 2 given the start button",
         2,
         2,
         {{5, 0x67}, {6, 0x08}},
         1,
         "; TEST: the other side's buttons among the player's"},
        {"side 2 kept apart", 2, 2, {{5, 0x67}, {6, 0x21}, {7, 0}}, 0, "; test buttons kept apart"},
        {"no test players", 0, 1, {{3, 0x791}}, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        netset_test_reset();
        netset_test_settings.players = c.players;
        netset.side = c.side;
        // The log still holds the earlier cases' lines, so the counts before this case are kept
        // and the differences compared.
        const int before = place.count("online: TEST FAILED: set frame "),
                  summaries = place.count("online: a match ended");
        for (const Word& w : c.words)
            netset_test_players_check(w.frame, w.word);
        EXPECT_EQ(netset.counters[C_TEST_FAILURES], c.failures);
        // The counter takes both of side 1's bad frames, but the log gets a line for the first
        // alone, frame 20.
        EXPECT_EQ(place.count("online: TEST FAILED: set frame "), before + (c.failures ? 1 : 0));
        if (c.failures) {
            EXPECT_EQ(place.count(c.side == 1
                                      ? "online: TEST FAILED: set frame 20's own buttons 791 have the "
                                        "other side's in them"
                                      : "online: TEST FAILED: set frame 6's own buttons 008 have the "
                                        "other side's in them"),
                      1);
        }
        match(1);
        ASSERT_EQ(place.count("online: a match ended"), summaries + 1);
        const std::string log = place.log();
        // Searched from the end of the log to find this case's summary rather than an earlier one.
        const size_t at = log.rfind("online: a match ended (winner side 2)");
        const std::string summary = log.substr(at, log.find('\n', at) - at);
        const std::string kept_part = "states that could not be kept";
        ASSERT_NE(summary.find(kept_part), std::string::npos) << summary;
        // Everything after the count of states must match exactly, so an empty ending means that
        // the summary says nothing about test buttons.
        EXPECT_EQ(summary.substr(summary.find(kept_part) + kept_part.size()), c.ending);
        const std::string failed = "online: TEST FAILED: " + std::to_string(c.failures) +
                                   " frames' own buttons had the other side's in them";
        // The search starts at this case's summary, so a failure line from an earlier case cannot
        // be taken for this one's.
        EXPECT_EQ(log.find(failed, at) != std::string::npos, c.failures > 0) << log.substr(at);
    }
    netset_test_settings = kept;
}

// ---- The match summary's count of states not kept.

TEST_F(NetSetGameTest, TheMatchSummaryCountsTheStatesThatCouldNotBeKept) {
    roll_reset_for_tests();
    // Read instead of assumed 0, as earlier tests in the same program may have raised the count.
    const int32_t before = netset_states_not_kept();
    uint8_t* buffer = nullptr;
    int32_t length = 0, checksum = 0;
    // Each save under a new frame number takes one slot, so after ROLL_SLOTS of them the next has
    // nowhere to go: it fails, gives length 0 and raises the count by one.
    for (int32_t f = 1; f <= ROLL_SLOTS; ++f)
        ASSERT_TRUE(netset_save_state(&buffer, &length, &checksum, f)) << f;
    EXPECT_FALSE(netset_save_state(&buffer, &length, &checksum, ROLL_SLOTS + 1)) << "every kept state in use";
    EXPECT_EQ(length, 0);
    EXPECT_EQ(netset_states_not_kept(), before + 1);
    match(1);
    // The summary gives the running count, including what was there before this test, not the
    // failures of this match alone.
    EXPECT_EQ(place.count("; " + std::to_string(before + 1) + " states that could not be kept"), 1)
        << place.log();
    // Frees the slots filled above, which would make later saves fail.
    roll_reset_for_tests();
}

TEST_F(NetSetGameTest, TheTraceBeginsWithItsKeyLineAndStampsEachLine) {
    netset_trace_open(2);
    netset_trace("S %u %X 0", 12u, 0x410u);
    netset_trace("F %u 1 %d", 10u, 1);
    netset_trace_close();
    std::ifstream in(cfg_logs_path("online_inputs.txt"));
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    // The key line and the two lines written, nothing else.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0],
              "# side 2 (Rollnet); S given to Rollnet (the controller as each frame read it), F frame "
              "run, H held, B rolled back, G the fighters after a frame, U the controls not read (1) or "
              "read again (0)");
    double ms = -1;
    unsigned frame = 0, word = 0;
    // The line was written as "S 12 410 0"; the trace puts the milliseconds after its first
    // letter, so reading it back takes one more number.
    ASSERT_EQ(sscanf(lines[1].c_str(), "S %lf %u %X 0", &ms, &frame, &word), 3) << lines[1];
    EXPECT_GE(ms, 0.0);
    EXPECT_EQ(frame, 12u);
    EXPECT_EQ(word, 0x410u);
    EXPECT_EQ(lines[2].compare(0, 2, "F "), 0);
    EXPECT_NE(lines[2].find(" 10 1 1"), std::string::npos);
}

} // namespace
