// Two set test hosts (online_set_host) under Wine on loopback with the stand-in lobby: the lobby
// pairs them with a "set" of every field, they meet, play a first-to-2 set over the rollback
// session through the test line, and tell the lobby each match's end and the result. With a
// third host in their room, the lobby relays the players' feeds to it and it watches their set.
#include <winsock2.h>
#include <windows.h>

#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "online/tests/online_test_support.h"
#include "online/tests/set_hosts.h"

namespace {

using online_test::Lobby;
using set_hosts::Host;
using set_hosts::set_message;

// The numbers (up to three) of each of a host's lines that a format reads whole.
std::vector<std::array<int, 3>> lines_read(const Host& h, const char* format, int fields = 3) {
    std::vector<std::array<int, 3>> out;
    std::istringstream in(h.log());
    for (std::string line; std::getline(in, line);) {
        std::array<int, 3> v{};
        if (sscanf(line.c_str(), format, &v[0], &v[1], &v[2]) == fields) out.push_back(v);
    }
    return out;
}

// The inputs trace's lines of a letter, each split at its blanks (the letter, the time, then its
// values).
std::vector<std::vector<std::string>> trace_of(const Host& h, char letter) {
    std::vector<std::vector<std::string>> out;
    std::ifstream in(h.folder.path + "\\online_inputs.txt");
    for (std::string line; std::getline(in, line);) {
        if (line.size() < 2 || line[0] != letter || line[1] != ' ') continue;
        std::istringstream words(line);
        std::vector<std::string> fields;
        for (std::string w; words >> w;)
            fields.push_back(w);
        out.push_back(fields);
    }
    return out;
}

// The G lines of frames run again ("G <ms> <frame> <held> 1 ...").
int rerun_fighter_lines(const Host& h) {
    int n = 0;
    for (const auto& g : trace_of(h, 'G'))
        n += g.size() > 4 && g[4] == "1";
    return n;
}

class SetHosts : public ::testing::Test {
  public:
    online_test::Place place;
    Lobby lobby;
    Host a, b;

    void SetUp() override {
        ASSERT_TRUE(lobby.start_lobby(place.folder));
        a.name = "Maren";
        b.name = "Orrin";
    }
    void TearDown() override {
        if (HasFailure()) {
            for (const Host* h : {&a, &b}) {
                std::string shown;
                std::istringstream in(h->log());
                for (std::string line; std::getline(in, line);)
                    if (line.find("checksum at set frame") == std::string::npos) shown += line + "\n";
                fprintf(stderr, "---- %s's log:\n%s", h->name.c_str(), shown.c_str());
            }
        }
        for (const char* v :
             {"VEXA_ONLINE_TEST_LOSS", "VEXA_ONLINE_TEST_DELAY", "VEXA_ONLINE_TEST_JITTER",
              "VEXA_ONLINE_TEST_SPIKES", "VEXA_ONLINE_TEST_STOP_FRAMES", "VEXA_ONLINE_TEST_STOP_MS",
              "VEXA_ONLINE_TEST_CHECKS", "VEXA_ONLINE_TEST_LOSS_ONCE_RUNNING", "VEXA_ONLINE_TEST_PLAYERS"})
            online_test::set_env(v, nullptr);
    }

    // Starts both hosts, waits for them in the lobby and sends each its "set".
    void play(const std::string& options_a, const std::string& options_b, int first_to = 2) {
        ASSERT_TRUE(set_hosts::play(lobby, a, b, options_a, options_b, first_to)) << a.log() << b.log();
    }

    int from(const Host& h, const std::string& text) const {
        int n = 0;
        for (const online_test::Event& e : lobby.events())
            n += e.kind == "message" && e.conn == h.conn && e.text == text;
        return n;
    }
    std::vector<std::string> from_prefix(const Host& h, const std::string& prefix) const {
        std::vector<std::string> out;
        for (const online_test::Event& e : lobby.events())
            if (e.kind == "message" && e.conn == h.conn && e.text.rfind(prefix, 0) == 0)
                out.push_back(e.text);
        return out;
    }

    // Both hosts' checksums (of the state kept as each set frame begins) or state hashes (after
    // each frame) agree on every set frame both played, each host having logged every one of
    // them. The last frames a host ran on a guess of the other's buttons, past the frame it had
    // confirmed as the set closed, can hold a guess's value: they are left out, and they are at
    // most the guesses' limit of 8. Prints and returns how many frames were compared.
    int compare_checksums(bool hashes = false) const {
        const char* kind = hashes ? "state hashes" : "checksums";
        const std::map<int, std::string> logged[2] = {hashes ? a.state_hashes() : a.checksums(),
                                                      hashes ? b.state_hashes() : b.checksums()};
        const int played = std::min(a.played(), b.played());
        const int confirmed = std::min(a.confirmed(), b.confirmed());
        EXPECT_GT(played, 0) << "both hosts ran frames";
        EXPECT_LE(played - (confirmed + 1), 8) << "frames past the confirmed ones";
        const int end = std::min(played, confirmed + 1);
        int compared = 0, missing = 0;
        std::string missed;
        for (int frame = 0; frame < end; ++frame) {
            const auto x = logged[0].find(frame), y = logged[1].find(frame);
            if (x == logged[0].end() || y == logged[1].end()) {
                if (++missing <= 10)
                    missed += " " + std::to_string(frame) + (x == logged[0].end() ? " (Maren)" : " (Orrin)");
                continue;
            }
            EXPECT_EQ(x->second, y->second) << "set frame " << frame;
            compared++;
        }
        EXPECT_EQ(missing, 0) << "set frames without their " << kind << ":" << missed;
        printf("%s: %d set frames compared of the %d both played (confirmed to %d as the set closed)\n", kind,
               compared, played, confirmed);
        return compared;
    }

    void expect_a_set_won_by_side_1() {
        for (const Host* h : {&a, &b}) {
            SCOPED_TRACE(h->name);
            EXPECT_EQ(from(*h, "decided\t1\t1"), 1);
            EXPECT_EQ(from(*h, "decided\t2\t1"), 1);
            EXPECT_EQ(from(*h, "match_done\t1"), 1);
            EXPECT_EQ(from(*h, "match_done\t2"), 1);
            const std::vector<std::string> results = from_prefix(*h, "result\t");
            ASSERT_EQ(results.size(), 1u);
            EXPECT_EQ(results[0].rfind("result\tMaren\t", 0), 0u) << results[0];
            int commas = 0;
            for (char c : results[0])
                commas += c == ',';
            EXPECT_EQ(commas, 18) << "19 numbers";
            EXPECT_EQ(h->count("online: a match ended (winner side 1)"), 2);
        }
        EXPECT_EQ(from_prefix(a, "result\t"), from_prefix(b, "result\t")) << "the same winner and team";
    }
};

TEST_F(SetHosts, ACleanLineSetAgreesEveryFrameAndIsNeverHeldAtTheGuessesLimit) {
    online_test::set_env("VEXA_ONLINE_TEST_CHECKS", "1");
    play("--delay 2", "--delay 2");
    EXPECT_GT(compare_checksums(), 300);
    EXPECT_GT(compare_checksums(true), 300) << "the state hashes too";
    expect_a_set_won_by_side_1();
    for (const Host* h : {&a, &b}) {
        int rollbacks = -1, deepest = -1, at_limit = -1;
        ASSERT_TRUE(h->summary(&rollbacks, &deepest, &at_limit)) << h->log();
        EXPECT_EQ(at_limit, 0) << h->name;
        EXPECT_EQ(h->count("online: met "), 1);
        EXPECT_EQ(h->count("online: the set's frames begin (Rollnet, own delay 2)"), 1);
        // With state checks on the trace has each frame's S, F and G lines (a frame run again has
        // no G line: the bad line's cases show it).
        EXPECT_GT(h->trace_lines('S'), 300) << h->name;
        EXPECT_GT(h->trace_lines('F'), 300) << h->name;
        EXPECT_GE(h->trace_lines('G'), h->trace_lines('F')) << h->name;
        EXPECT_TRUE(from_prefix(*h, "feed").empty()) << "nobody watches: no feed";
    }
}

// 10 % loss each way, 25 ms of delay with 0 to 30 of jitter, and spikes of up to 60 ms.
void bad_line(void) {
    online_test::set_env("VEXA_ONLINE_TEST_CHECKS", "1");
    online_test::set_env("VEXA_ONLINE_TEST_LOSS", "10");
    online_test::set_env("VEXA_ONLINE_TEST_DELAY", "25");
    online_test::set_env("VEXA_ONLINE_TEST_JITTER", "30");
    online_test::set_env("VEXA_ONLINE_TEST_SPIKES", "60");
}

// A set on the bad line with both hosts at a delay setting: it agrees at every confirmed frame,
// rolls back, never deeper than 8 frames, and begins at the own delay given.
void play_on_the_bad_line(SetHosts& t, const char* delay, int own_delay) {
    bad_line();
    t.play(std::string("--delay ") + delay, std::string("--delay ") + delay);
    EXPECT_GT(t.compare_checksums(), 300);
    EXPECT_GT(t.compare_checksums(true), 300) << "the state hashes too";
    t.expect_a_set_won_by_side_1();
    for (const Host* h : {&t.a, &t.b}) {
        int rollbacks = 0, deepest = 0, at_limit = 0;
        ASSERT_TRUE(h->summary(&rollbacks, &deepest, &at_limit)) << h->log();
        EXPECT_GT(rollbacks, 0) << h->name;
        EXPECT_LE(deepest, 8) << h->name;
        EXPECT_EQ(
            h->count("online: the set's frames begin (Rollnet, own delay " + std::to_string(own_delay) + ")"),
            1)
            << h->name;
        // State checks on: each frame's first run has its G line, no frame run again has one.
        EXPECT_GE(h->trace_lines('G'), h->trace_lines('F')) << h->name;
        EXPECT_EQ(rerun_fighter_lines(*h), 0) << h->name;
    }
}

TEST_F(SetHosts, ABadLineSetWithFixedDelayRollsBackAndStillAgrees) {
    play_on_the_bad_line(*this, "3", 3);
}

TEST_F(SetHosts, ADynamicDelaySetOnABadLineDecidesItsDelayAsTheFirstMatchBegins) {
    play_on_the_bad_line(*this, "-1", 0);
    for (const Host* h : {&a, &b})
        EXPECT_EQ(h->count("(the first match begins): "), 1) << h->name;
}

// Both hosts' test players press, at random, each side only its own buttons (side 1's hit side 2,
// side 2's hit nobody), on a line of 25 ms with no input delay: both sides' words vary from frame to
// frame, both roll back and every frame agrees. Maren's own words of set frames 200 to 202 are given
// one of Orrin's buttons: the test fails once in Maren's log, its match summaries say so and count
// the frames; Orrin's say its buttons were kept apart.
TEST_F(SetHosts, TestPlayersPressOnBothSidesAndAnOwnWordWithTheOthersButtonFailsTheTestOnce) {
    online_test::set_env("VEXA_ONLINE_TEST_PLAYERS", "1");
    online_test::set_env("VEXA_ONLINE_TEST_CHECKS", "1");
    online_test::set_env("VEXA_ONLINE_TEST_DELAY", "25");
    play("--delay 0 --other-buttons-at 200", "--delay 0");
    EXPECT_GT(compare_checksums(), 300);
    EXPECT_GT(compare_checksums(true), 300) << "the state hashes too";
    expect_a_set_won_by_side_1();
    for (const Host* h : {&a, &b}) {
        SCOPED_TRACE(h->name);
        const uint32_t mask = h == &a ? 0x790 : 0x67;
        std::set<uint32_t> words;
        int given = 0, pressed = 0, outside = 0;
        std::string first_words; // the first S lines' frames and words, as the trace has them
        for (const auto& line : trace_of(*h, 'S')) {
            ASSERT_EQ(line.size(), 5u);
            const int frame = atoi(line[2].c_str());
            const uint32_t word = uint32_t(strtoul(line[3].c_str(), nullptr, 16));
            if (given < 12) first_words += " " + line[2] + ":" + line[3];
            given++;
            pressed += word != 0;
            words.insert(word);
            if (word & ~mask) {
                outside++;
                EXPECT_TRUE(h == &a && frame >= 200 && frame <= 202) << "set frame " << frame;
            }
        }
        EXPECT_GT(given, 300);
        EXPECT_GT(pressed, given * 8 / 10) << "pressing on most frames";
        EXPECT_GE(words.size(), 8u) << "the words vary";
        EXPECT_EQ(outside, h == &a ? 3 : 0);
        int rollbacks = 0, deepest = 0, at_limit = 0;
        ASSERT_TRUE(h->summary(&rollbacks, &deepest, &at_limit)) << h->log();
        EXPECT_GT(rollbacks, 0);
        printf("figures: test players' set: %s gave %d words (%zu different, %d pressing), %d rollbacks, the "
               "deepest %d frames; its first S lines (frame:word):%s\n",
               h->name.c_str(), given, words.size(), pressed, rollbacks, deepest, first_words.c_str());
        EXPECT_EQ(rerun_fighter_lines(*h), 0) << "state checks on";
        const int summaries = h->count("online: a match ended (winner side");
        EXPECT_EQ(summaries, 2);
        if (h == &a) {
            EXPECT_EQ(h->count("online: TEST FAILED: set frame "), 1);
            EXPECT_EQ(h->count("online: TEST FAILED: set frame 200's own buttons "), 1);
            const std::string log = h->log();
            const size_t at = log.find("online: TEST FAILED: set frame ");
            if (at != std::string::npos)
                printf("figures: test players' set: %s logged \"%s\"\n", h->name.c_str(),
                       log.substr(at, log.find('\n', at) - at).c_str());
            EXPECT_EQ(h->count("states that could not be kept; TEST: the other side's buttons among the "
                               "player's\n"),
                      summaries);
            EXPECT_EQ(h->count("online: TEST FAILED: 3 frames' own buttons had the other side's in them\n"),
                      summaries);
        } else {
            EXPECT_EQ(h->count("TEST FAILED"), 0);
            EXPECT_EQ(h->count("states that could not be kept; test buttons kept apart\n"), summaries);
        }
    }
}

TEST_F(SetHosts, APacketStopMidMatchEndsTheSetAsLostOnBothSides) {
    online_test::set_env("VEXA_ONLINE_TEST_STOP_FRAMES", "60");
    play("--delay 2", "--delay 2");
    for (const Host* h : {&a, &b}) {
        SCOPED_TRACE(h->name);
        EXPECT_EQ(h->count("online test: the set's packets stop both ways 60 frames into the first round"),
                  1);
        EXPECT_EQ(
            h->count(
                "online: the set ended early (nothing heard for 6 seconds: the waiting dialog's count ran "
                "out)"),
            1);
        for (int n = 5; n >= 0; --n)
            EXPECT_EQ(h->count("online: the waiting dialog at " + std::to_string(n) + " "), 1) << n;
        EXPECT_EQ(from(*h, "abandon\tlost"), 1);
        EXPECT_EQ(h->count("host: done (the set ended"), 1) << "the end reported once, as 2";
        std::ifstream trace(h->folder.path + "\\online_inputs.txt");
        std::string first;
        std::getline(trace, first);
        EXPECT_EQ(first.rfind("# side ", 0), 0u);
        // Every test setting but the stop off: each frame run gives its G line too.
        EXPECT_GE(h->trace_lines('G'), h->trace_lines('F')) << h->name;
        EXPECT_GT(h->trace_lines('F'), 50) << h->name;
    }
}

// The loss held back until Rollnet runs the set's frames: the handshake is whole on a line that
// then loses everything, and the set ends on the silence (without it, it never begins).
TEST_F(SetHosts, ALossHeldBackUntilTheFramesRunLeavesTheHandshakeWhole) {
    online_test::set_env("VEXA_ONLINE_TEST_LOSS", "100");
    online_test::set_env("VEXA_ONLINE_TEST_LOSS_ONCE_RUNNING", "1");
    play("--delay 2", "--delay 2");
    for (const Host* h : {&a, &b}) {
        SCOPED_TRACE(h->name);
        EXPECT_EQ(h->count("online: Rollnet runs the set's frames"), 1) << h->log();
        EXPECT_EQ(h->count("could not reach"), 0);
        EXPECT_EQ(
            h->count(
                "online: the set ended early (nothing heard for 6 seconds: the waiting dialog's count ran "
                "out)"),
            1);
        EXPECT_EQ(from(*h, "abandon\tlost"), 1);
    }
}

// The line's 100 ms delay puts the first round's knock-out of side 2 (set frame 153) on a guess of
// side 2's buttons, and side 2's packets stop both ways from its 148th frame for 5.4 s: side 1
// holds the round's end 300 refreshes, goes on unsure, and the set (one match: the lobby says
// nothing for its whole length) is played out once the packets flow.
TEST_F(SetHosts, ARoundEndOnAGuessIsHeldAtMost300Refreshes) {
    online_test::set_env("VEXA_ONLINE_TEST_CHECKS", "1");
    online_test::set_env("VEXA_ONLINE_TEST_DELAY", "100");
    ASSERT_TRUE(a.start(lobby.address(), "--delay 2"));
    online_test::set_env("VEXA_ONLINE_TEST_STOP_FRAMES", "148");
    online_test::set_env("VEXA_ONLINE_TEST_STOP_MS", "5400");
    ASSERT_TRUE(b.start(lobby.address(), "--delay 2"));
    ASSERT_TRUE(set_hosts::pair(lobby, a, b, 1)) << a.log() << b.log();
    EXPECT_EQ(b.count("online test: the set's packets stop both ways 148 frames into the first round"), 1);
    EXPECT_EQ(b.count("online test: the set's packets flow again after 5400 ms"), 1);
    EXPECT_EQ(a.count("online: set frame 153 knocks a fighter out on a guess of the other's buttons"), 1)
        << a.log();
    EXPECT_EQ(a.count("online: set frame 153 NOT sure (held too long) after 300 refreshes held: the round's "
                      "end shown"),
              1);
    const auto holds =
        lines_read(a, "online: so far %d refreshes held for a KO on a guess, %d sounds cut", 2);
    ASSERT_FALSE(holds.empty());
    EXPECT_EQ(holds[0][0], 299) << "the first match's";
    for (const Host* h : {&a, &b}) {
        SCOPED_TRACE(h->name);
        EXPECT_EQ(h->count("online: the waiting dialog at 0 "), 0) << "the set goes on";
        EXPECT_EQ(h->count("after 301 refreshes held"), 0) << "never longer";
        EXPECT_EQ(from(*h, "decided\t1\t1"), 1);
        EXPECT_EQ(from(*h, "match_done\t1"), 1);
        EXPECT_EQ(from_prefix(*h, "result\tMaren\t").size(), 1u);
    }
    EXPECT_GT(compare_checksums(), 150);
}

TEST_F(SetHosts, AHostThatNeverStartsItsSessionLeavesTheOtherUnreachedAtTenSeconds) {
    play("--delay 2", "--delay 2 --no-session");
    EXPECT_EQ(a.count("online: Rollnet could not reach Orrin in 10 seconds"), 1) << a.log();
    EXPECT_EQ(from(a, "abandon\tunreached"), 1);
}

TEST_F(SetHosts, AKilledHostLeavesTheOtherToEndTheSetAsLost) {
    play("--delay 2", "--delay 2 --killed-at 100");
    EXPECT_EQ(b.count("host: done"), 0) << "it never ended of its own";
    EXPECT_EQ(
        a.count("online: the set ended early (nothing heard for 6 seconds: the waiting dialog's count ran "
                "out)"),
        1)
        << a.log();
    EXPECT_EQ(from(a, "abandon\tlost"), 1);
    EXPECT_EQ(a.count("host: done (the set ended"), 1);
    int dropped = 0;
    for (const online_test::Event& e : lobby.events())
        dropped += e.conn == b.conn && e.kind == "close" && e.text != "1000";
    EXPECT_EQ(dropped, 1) << "the lobby sees the killed host's connection drop, with no closing";
}

TEST_F(SetHosts, LeavingTellsTheOtherWhichEndsTheSetAsGone) {
    play("--delay 2", "--delay 2 --leave-at 100");
    EXPECT_EQ(b.count("online: the set left for the room (the turn passed on)"), 1);
    EXPECT_EQ(from(b, "abandon\tleft"), 1);
    EXPECT_EQ(from(b, "skip"), 1);
    EXPECT_EQ(a.count("online: the set ended early (the other player left)"), 1) << a.log();
    EXPECT_EQ(from(a, "abandon\tgone"), 1);
    EXPECT_EQ(a.count("host: done (the set ended"), 1);
}

TEST_F(SetHosts, AFasterFrameClockIsKeptLevelByTheStretch) {
    // An endless set of 3,600 refreshes; Maren's frame clock runs 0.5 % fast.
    play("--delay 2 --frames 3600 --fast 5", "--delay 2 --frames 3600", 0);
    const auto fast = a.stretches(), slow = b.stretches();
    ASSERT_GE(fast.size(), 10u) << a.log();
    ASSERT_GE(slow.size(), 10u);
    EXPECT_GT(fast.back().first, slow.back().first) << "the faster program lengthens its frames more";
    EXPECT_GT(fast.back().first, fast[fast.size() / 2].first) << "and keeps doing so";
    // Neither drifts into holds at the guesses' limit: none in the second half of the set.
    EXPECT_EQ(fast.back().second, fast[fast.size() / 2].second);
    EXPECT_EQ(slow.back().second, slow[slow.size() / 2].second);
    // The stretch stays within 0.02 of a frame, and 0.0002 in the fighting phase.
    const auto largest = [](const Host& h) {
        std::pair<double, double> fighting_other{-1, -1};
        std::istringstream in(h.log());
        for (std::string line; std::getline(in, line);)
            sscanf(line.c_str(),
                   "host: the largest stretch %lf of a frame in the fighting phase, %lf outside it",
                   &fighting_other.first, &fighting_other.second);
        return fighting_other;
    };
    for (const Host* h : {&a, &b}) {
        const auto [fighting, other] = largest(*h);
        EXPECT_GE(fighting, 0) << h->name;
        EXPECT_LE(fighting, 0.0002) << h->name;
        EXPECT_LE(other, 0.02) << h->name;
    }
    const auto [fighting, other] = largest(a);
    EXPECT_GT(fighting, 0) << "the faster program stretched its fights";
    EXPECT_GT(other, fighting) << "and more outside them";
}

// The lines of two hosts' state dumps after a set frame (--dump-entries) that differ.
std::string differing_lines(const Host& x, const Host& y, int frame) {
    const std::string name = "\\state_" + std::to_string(frame) + ".txt";
    std::map<std::string, std::string> lines[2];
    for (int k = 0; k < 2; ++k) {
        std::ifstream in((k ? y : x).folder.path + name);
        for (std::string line; std::getline(in, line);)
            lines[k][line.substr(0, line.find('='))] = line;
    }
    std::string out;
    for (const auto& [key, line] : lines[0]) {
        const auto other = lines[1].find(key);
        if (other == lines[1].end() || other->second != line)
            out += line + "\n    " + (other == lines[1].end() ? "(none)" : other->second) + "\n";
    }
    return out;
}

// A room's set, first to 3 (side 1 wins every match), with a third host in the room watching it.
class WatchedSet : public SetHosts {
  public:
    Host w;

    void SetUp() override {
        SetHosts::SetUp();
        w.name = "Tamsin";
        online_test::set_env("VEXA_ONLINE_TEST_CHECKS", "1");
    }
    void TearDown() override {
        if (HasFailure()) fprintf(stderr, "---- %s's log:\n%s", w.name.c_str(), w.log().c_str());
        SetHosts::TearDown();
        online_test::set_env("VEXA_ONLINE_TEST_FEED_DROP", nullptr);
    }
    // Maren makes the room, the watcher and Orrin join it, and the two players say ready (the
    // lobby then pairs them).
    void start(const std::string& watcher_options, const std::string& player_options = "") {
        ASSERT_TRUE(
            a.start(lobby.address(), "--delay 2 --room create --ready --dump-entries " + player_options));
        ASSERT_TRUE(lobby.wait_prefix("create\t", 20000));
        ASSERT_TRUE(w.start(lobby.address(), "--room join --watch-file --dump-entries " + watcher_options));
        ASSERT_TRUE(lobby.wait_prefix("join\t", 20000));
        ASSERT_TRUE(
            b.start(lobby.address(), "--delay 2 --room join --ready --dump-entries " + player_options));
        ASSERT_TRUE(set_hosts::find_conn(lobby, w, 20000));
    }
    // The watcher asks the lobby for the room's set.
    void watch_now() { std::ofstream(w.folder.path + "\\watch.txt") << "now\n"; }
    // Once both players' frames begin, the watcher asks for the set (it comes from its start).
    void watch_once_begun() {
        ASSERT_TRUE(online_test::wait_until(
            [&] {
                return a.count("online: the set's frames begin") +
                           b.count("online: the set's frames begin") ==
                       2;
            },
            30000));
        watch_now();
    }
    void wait_for_all() {
        ASSERT_TRUE(a.wait(60000)) << a.log();
        ASSERT_TRUE(b.wait(30000));
        ASSERT_TRUE(w.wait(60000));
        EXPECT_EQ(lobby.count_messages("match_done\t3"), 2);
    }
    // A message to the watcher as if the lobby relayed it.
    void to_watcher(const std::string& text) {
        ASSERT_TRUE(lobby.control("/send?conn=" + std::to_string(w.conn), text));
    }
    // The watcher's state hash after every frame it ran equals each player's where that player
    // confirmed the frame (its last hash for a frame past its confirmed ones may be a guess's);
    // returns how many frames both players confirmed.
    int compare_watched() const {
        const std::map<int, std::string> watched = w.state_hashes(),
                                         played[2] = {a.state_hashes(), b.state_hashes()};
        const int confirmed[2] = {a.confirmed(), b.confirmed()};
        int compared = 0;
        for (const auto& [frame, hash] : watched) {
            int both = 1;
            for (int k = 0; k < 2; ++k) {
                const auto p = played[k].find(frame);
                if (p == played[k].end() || frame > confirmed[k]) {
                    both = 0;
                    continue;
                }
                EXPECT_EQ(hash, p->second) << "set frame " << frame << ", player " << k + 1;
            }
            compared += both;
        }
        return compared;
    }
    // Every start of the watcher's frames (after the buffer filled): at least one, each with the
    // feeds 150 frames ahead.
    void expect_the_buffer_held() const {
        const auto starts = lines_read(
            w, "host: watching: frames run from set frame %d with the feeds complete to %d (%d before)");
        EXPECT_FALSE(starts.empty());
        for (const auto& s : starts)
            EXPECT_GE(s[1] - s[0], 150) << "from set frame " << s[0];
    }
    int missing(int side) const {
        return w.count("online: watching: side " + std::to_string(side) +
                       "'s presses missing from set frame");
    }
};

// The watcher asks for the set only as the third match is under way: it runs from that match's
// entry, never the frames before, and its state hashes equal the players' from there (on a
// failure, the state's lines that differ at the entry are shown).
TEST_F(WatchedSet, ALateWatcherRunsFromTheThirdMatchsEntryAndAgreesWithThePlayers) {
    start("");
    ASSERT_TRUE(lobby.wait_message("match_done\t2", 60000, 2)) << "both players";
    Sleep(1500); // into the third match, past its entry
    watch_now();
    wait_for_all();
    int entry = -1;
    {
        std::istringstream in(w.log());
        for (std::string line; std::getline(in, line);)
            sscanf(line.c_str(), "online: watching from the match entered at set frame %d", &entry);
    }
    ASSERT_GT(entry, 0) << w.log();
    const std::map<int, std::string> watched = w.state_hashes();
    ASSERT_FALSE(watched.empty());
    EXPECT_EQ(watched.begin()->first, entry) << "the frames before the entry never run";
    EXPECT_GT(compare_watched(), 100);
    expect_the_buffer_held();
    EXPECT_EQ(missing(1) + missing(2), 0) << "the feeds came whole";
    if (HasFailure())
        for (int frame : {entry, entry + 1})
            fprintf(stderr,
                    "---- the state's lines that differ after set frame %d (player, then watcher):\n%s",
                    frame, differing_lines(a, w, frame).c_str());
}

// A watcher that stands still once it has run 10 frames, until its feeds run 400 frames ahead: it
// turns far behind past 360 frames, runs its frames unpaced until within 150 and agrees with the
// players all along. Where its frames begin depends on when the feed reached it (a match entry
// told while its buffer fills moves its start there), so the stall counts from its first frame;
// it waits for the feeds, not for a time, as the players' frames come slower on a loaded machine.
TEST_F(WatchedSet, AWatcherLeftFarBehindCatchesUpAndAgrees) {
    start("--stall-after 10 30000");
    ASSERT_NO_FATAL_FAILURE(watch_once_begun());
    wait_for_all();
    expect_the_buffer_held();
    const auto starts = lines_read(
        w, "host: watching: frames run from set frame %d with the feeds complete to %d (%d before)");
    const auto stalls = lines_read(w, "host: standing still at set frame %d, %d frames after", 2);
    ASSERT_FALSE(starts.empty());
    ASSERT_EQ(stalls.size(), 1u) << w.log();
    EXPECT_EQ(stalls[0][0], starts[0][0] + 10) << "10 frames after the first run";
    const auto on = lines_read(
        w, "host: watching: far behind on after set frame %d with the feeds complete to %d (%d before)");
    const auto off = lines_read(
        w, "host: watching: far behind off after set frame %d with the feeds complete to %d (%d before)");
    ASSERT_EQ(on.size(), 1u);
    ASSERT_EQ(off.size(), 1u);
    EXPECT_GE(on[0][0], stalls[0][0]);
    EXPECT_GT(on[0][1] - on[0][0], 360) << "on past 360 frames behind";
    EXPECT_LE(off[0][2] - (off[0][0] + 1), 150) << "off once within 150";
    EXPECT_GT(off[0][0], on[0][0]);
    EXPECT_EQ(w.count("online: watching: caught up at set frame " + std::to_string(off[0][0] + 1) + ","), 1);
    const int compared = compare_watched();
    EXPECT_GT(compared, off[0][0] - starts[0][0]) << "every frame from the first run past the catching up";
    printf("figures: a watcher left far behind: its frames from set frame %d, still at %d, far behind "
           "from %d to %d, %d frames compared\n",
           starts[0][0], stalls[0][0], on[0][0], off[0][0], compared);
}

// The players' first controllers press the port's own buttons too (pause, restart, the training
// shortcut and the word's unused bits) and their second controllers a button: only the bits of
// 0xF84FF7FF travel. Each player gives the session its own word with both controllers' buttons and
// no others; each frame every program ran (the players' and the watcher's) had no others in either
// side's word; the feeds the players sent the lobby for the watcher carried no others.
TEST_F(WatchedSet, OnlyTheBitsOfTheMaskTravelInThePlayersWordsAndTheWatchersFeeds) {
    const uint32_t outside = ~0xF84FF7FFu;
    start("--port-buttons", "--port-buttons");
    for (Host* h : {&a, &b})
        ASSERT_TRUE(set_hosts::find_conn(lobby, *h, 20000)) << h->name;
    ASSERT_NO_FATAL_FAILURE(watch_once_begun());
    wait_for_all();
    for (const Host* h : {&a, &b}) {
        SCOPED_TRACE(h->name);
        // The words given to the session: "S <ms> <frame> <word> 0".
        std::ifstream trace(h->folder.path + "\\online_inputs.txt");
        int given = 0, second = 0, wrong = 0;
        for (std::string line; std::getline(trace, line);) {
            unsigned frame = 0, word = 0;
            if (sscanf(line.c_str(), "S %*f %u %X 0", &frame, &word) != 2) continue;
            given++;
            second += (word & 0x8) != 0;
            wrong += (word & outside) != 0;
        }
        EXPECT_GT(given, 300);
        EXPECT_GT(second, 30) << "the second controller's button in the own word";
        EXPECT_EQ(wrong, 0) << "words given with bits outside the mask";
        // The feeds' presses: "<step>:<word>" joined by commas.
        int pressed = 0;
        for (const std::string& m : from_prefix(*h, "feed\t")) {
            const std::string presses = m.substr(m.rfind('\t') + 1);
            for (size_t at = presses.find(':'); at != std::string::npos; at = presses.find(':', at + 1)) {
                const uint32_t word = uint32_t(strtoul(presses.c_str() + at + 1, nullptr, 16));
                pressed++;
                EXPECT_EQ(word & outside, 0u) << m;
            }
        }
        EXPECT_GT(pressed, 30) << "the feeds' presses";
    }
    for (const Host* h : {&a, &b, &w}) {
        SCOPED_TRACE(h->name);
        const auto words = lines_read(*h, "host: words at set frame %d: %X %X");
        EXPECT_GT(words.size(), 300u);
        int second[2] = {0, 0};
        for (const auto& v : words)
            for (int k = 0; k < 2; ++k) {
                EXPECT_EQ(uint32_t(v[1 + k]) & outside, 0u) << "set frame " << v[0] << ", side " << k + 1;
                second[k] += (v[1 + k] & 0x8) != 0;
            }
        EXPECT_GT(second[0], 30) << "side 1's second controller";
        EXPECT_GT(second[1], 30) << "side 2's second controller";
    }
    EXPECT_GT(compare_watched(), 300);
}

// Each player's second feed message never goes out: the watcher asks each side once for what is
// missing and the player sends it again. Messages the lobby repeats with other presses are
// ignored, and a burst of three gaps asks only once. The watcher agrees with the players.
TEST_F(WatchedSet, AWatcherAsksForAGapOnceIgnoresRepeatsAndAgrees) {
    online_test::set_env("VEXA_ONLINE_TEST_FEED_DROP", "2");
    start("");
    ASSERT_NO_FATAL_FAILURE(watch_once_begun());
    ASSERT_TRUE(online_test::wait_until([&] { return missing(1) == 1 && missing(2) == 1; }, 20000))
        << w.log();
    ASSERT_TRUE(
        online_test::wait_until([&] { return w.count("host: watching: frames run from") > 0; }, 20000));
    Sleep(2500); // past the asks' 2 s
    for (const Host* h : {&a, &b})
        EXPECT_EQ(h->count("online: the lobby has this player's presses to set frame"), 1) << h->name;
    // Frames the watcher has whole, again with other presses: ignored.
    to_watcher("feed\t1\t0\t100\t0\t0:0:0:0:0\t0:fff");
    to_watcher("feed\t2\t0\t100\t0\t0:0:0:0:0\t0:fff,7:0");
    // Three messages far past what it has, at once: one ask.
    for (int i = 0; i < 3; ++i)
        to_watcher("feed\t1\t900000\t900010\t0\t0:0:0:0:0\t-");
    ASSERT_TRUE(online_test::wait_until([&] { return missing(1) == 2; }, 5000));
    Sleep(500);
    EXPECT_EQ(missing(1), 2) << "asked once for the burst";
    wait_for_all();
    EXPECT_EQ(missing(2), 1);
    expect_the_buffer_held();
    EXPECT_GT(compare_watched(), 300);
}

} // namespace
