// Fetching a replay the lobby keeps, against the stand-in lobby on 127.0.0.1: its name, a
// replay kept among the saved, the answers that leave nothing behind, the refused identifiers,
// one fetch at a time, and two replays whose names agree.
#include <gtest/gtest.h>

#include <windows.h>
#include <string.h>

#include <string>

#include "online/tests/online_test_support.h"
#include "replays/replay.h"
#include "replays/page/replay_page.h"
#include "replays/replay_setup.h"
#include "runtime/match.h"
#include "replays/tests/replay_test_support.h"
#include "replays/tests/scripted_match.h"
#include "base/cfg.h"

namespace {

using namespace replay_test;

const char ID[] = "Ab3_-xYz0123456Q";
const int64_t WHEN = 1765000000; // a time of late 2025

// The frame count goes into the head and into the one pads line, so two calls with different
// counts give different bytes. The same-name test needs that difference.
std::string a_replay(uint32_t frames) {
    MatchSetupRecord setup;
    scripted_setup(&setup, 3);
    ReplayHead h = local_head(frames);
    Container c;
    c.head = head_text(h);
    c.body = body_text(setup, std::to_string(frames) + " 0 0\n");
    return container_bytes(c);
}

// Each test gets its own folder and its own lobby. The lobby is declared after the folder, so it
// is destroyed first, while the folder it was started in is still there.
struct ReplayFetch : testing::Test {
    online_test::Place place;
    online_test::Lobby lobby;
    void SetUp() override {
        ASSERT_TRUE(lobby.start_lobby(place.folder));
        snprintf(port_settings.lobby_address, sizeof port_settings.lobby_address, "%s",
                 lobby.address().c_str());
    }
    void TearDown() override {
        // A fetch that a failed test left running would make the next test's start answer 0. Up to
        // 400 polls, 10 ms apart, give it about four seconds to end.
        for (int i = 0; i < 400 && replay_fetch_poll() == REPLAY_FETCH_RUNNING; ++i)
            Sleep(10);
        replay_fetch_poll();
    }
    bool store(const std::string& id, const std::string& bytes) const {
        return lobby.control("/replay_store?id=" + id, bytes);
    }
    // Polls until the fetch ends: its result.
    static int finish(void) {
        // The poll that reports the end hands the result over once, so it is kept in r. The
        // results seen here are 0 for newly kept, 1 for there already and 2 for failed. After 20
        // seconds without an end r is still REPLAY_FETCH_RUNNING, which fails the caller's
        // comparison.
        int r = REPLAY_FETCH_RUNNING;
        online_test::wait_until(
            [&] {
                r = replay_fetch_poll();
                return r != REPLAY_FETCH_RUNNING;
            },
            20000);
        return r;
    }
    std::string name(const char* id = ID, int64_t when = WHEN) const {
        char out[MAX_PATH];
        EXPECT_EQ(replay_fetch_name(id, when, out, sizeof out), 1);
        return out;
    }
    std::string saved(void) const { return place.folder.path + "\\replays\\saved"; }
    // Storing a replay through the control call adds nothing to this count: after one store and
    // one fetch it is 1.
    int requests(void) const { return lobby.count_events("http"); }
};

TEST_F(ReplayFetch, TheNameIsTheLocalTimeAndTheIdentifiersHashRemainder) {
    uint32_t h = 0;
    // The hash is computed here a second time: times 31 plus the character, wrapping at 32 bits.
    // The remainder by 1000 is padded to three digits, so 7 gives "-007".
    for (const char* c = ID; *c; ++c)
        h = h * 31u + uint8_t(*c);
    char remainder[8];
    snprintf(remainder, sizeof remainder, "-%03u", h % 1000u);
    const std::string n = name();
    EXPECT_EQ(n.substr(0, saved().size() + 1), saved() + "\\");
    EXPECT_NE(n.find(remainder + std::string(".vexareplay")), std::string::npos) << n;
    // Only the length is compared, because the digits depend on the host's time zone: WHEN is
    // 05:46:40 on 6 December 2025 in UTC, and another hour elsewhere.
    EXPECT_EQ(n.size() - saved().size() - 1, strlen("20251206-054640-000.vexareplay"));
    // 0 and below, and a time local time cannot convert, count as 0.
    const std::string zero = name(ID, 0);
    EXPECT_EQ(name(ID, -5), zero);
    EXPECT_EQ(name(ID, INT64_MAX), zero);
    // Eight bytes cannot hold the path, and the call reports that with 0 instead of giving a cut
    // name.
    char tiny[8];
    EXPECT_EQ(replay_fetch_name(ID, WHEN, tiny, sizeof tiny), 0);
}

TEST_F(ReplayFetch, AReplayArrivesAmongTheSaved) {
    const std::string bytes = a_replay(10);
    ASSERT_TRUE(store(ID, bytes));
    ASSERT_EQ(replay_fetch_start(ID, WHEN), 1);
    EXPECT_EQ(finish(), 0);
    EXPECT_EQ(test_files::read(name()), bytes);
    EXPECT_FALSE(test_files::exists(name() + ".part"));
    EXPECT_EQ(place.count(std::string("replays: the lobby's replay ") + ID +
                          ": fetched, read and kept among the saved"),
              1);
    EXPECT_EQ(lobby.count_events("http"), 1);
    // The result was taken by finish, so the next poll finds no fetch at all.
    EXPECT_EQ(replay_fetch_poll(), REPLAY_FETCH_IDLE);
    // It shows on the REPLAYS page's Saved tab.
    ASSERT_EQ(replay_list_load(1), 1);
    EXPECT_EQ(std::string(replay_page.entries[0].path), name());
    int32_t count = replay_page.count;
    EXPECT_EQ(replay_list_read_heads(1, replay_page.entries, &count, 0, 1), 0);
    EXPECT_EQ(replay_page.entries[0].saved, 1);
    replay_page_free_list();
    // Fetched again: the same bytes are there already, nothing more is written.
    ASSERT_EQ(replay_fetch_start(ID, WHEN), 1);
    EXPECT_EQ(finish(), 1);
    EXPECT_EQ(place.count(std::string("replays: the lobby's replay ") + ID + ": among the saved already"), 1);
    // The second fetch neither replaced the file nor put a "-2" copy beside it.
    EXPECT_EQ(names_in(saved()), std::vector<std::string>{name().substr(saved().size() + 1)});
}

TEST_F(ReplayFetch, AnswersThatAreNoReplayLeaveNothing) {
    const std::string good = a_replay(10);
    // A container has 24 bytes besides its head and packed body: 8 of magic and four 32-bit
    // numbers. An answer of 23 bytes is therefore turned down as a download, while 24 bytes get as
    // far as being read.
    const struct {
        const char* name;
        const char* answer; // the stand-in's mode
        std::string bytes;  // stored ("" none: a 404)
        const char* text;
    } cases[] = {
        {"a 404", "plain", "", "not fetched"},
        {"23 bytes", "plain", good.substr(0, 23), "not fetched"},
        {"exactly 24 bytes: written, then refused", "plain", good.substr(0, 24),
         "fetched, but not a replay this build reads"},
        {"a cut body", "cut", good, nullptr},
        {"a late answer of 23 bytes", "late", good.substr(0, 23), "not fetched"},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        char id[REPLAY_FETCH_ID + 1];
        // "case" and twelve digits make the sixteen characters an identifier needs. A new one for
        // each case keeps the bytes stored for an earlier case from answering.
        snprintf(id, sizeof id, "case%012d", n++);
        if (!c.bytes.empty()) {
            ASSERT_TRUE(store(id, c.bytes));
        }
        ASSERT_TRUE(lobby.control(std::string("/replay_answer?mode=") + c.answer + "&ms=300"));
        ASSERT_EQ(replay_fetch_start(id, WHEN), 1);
        // The first fetch may have ended by now, but it holds its place until a poll has taken its
        // result.
        EXPECT_EQ(replay_fetch_start(ID, WHEN), 0) << "one fetch at a time, until polled out";
        EXPECT_EQ(finish(), 2);
        EXPECT_FALSE(test_files::exists(name(id)));
        EXPECT_FALSE(test_files::exists(name(id) + ".part"));
        EXPECT_FALSE(test_files::exists(name(id) + ".part.new"));
        if (c.text) {
            EXPECT_EQ(place.count(std::string("replays: the lobby's replay ") + id + ": " + c.text), 1);
        }
    }
    EXPECT_TRUE(names_in(saved()).empty());
}

TEST_F(ReplayFetch, IdentifiersThatAreNotSixteenPlainCharactersStartNothing) {
    // The first two have 15 and 17 characters. The next three have the right length but hold "/",
    // "." or "%".
    const char* refused[] = {"Ab3_-xYz0123456",  "Ab3_-xYz0123456QR", "Ab3_-xYz01234/6Q",
                             "Ab3_-xYz0123.56Q", "Ab3_-xYz0123%56Q",  ""};
    for (const char* id : refused) {
        EXPECT_EQ(replay_fetch_start(id, WHEN), 0) << id;
        EXPECT_EQ(replay_fetch_poll(), REPLAY_FETCH_IDLE);
    }
    EXPECT_EQ(replay_fetch_start(nullptr, WHEN), 0);
    // A request sent by mistake would come from the background, so it gets time to reach the lobby
    // before the count is read.
    Sleep(100);
    EXPECT_EQ(requests(), 0);
}

// Two identifiers whose time and hash remainder agree name the same file: the second replay is
// another one, kept with "-2" before the extension; the first stays as it was.
TEST_F(ReplayFetch, AnotherReplayUnderTheSameNameIsKeptBesideIt) {
    std::string other = ID;
    // Another identifier of the same hash: two characters changed so that the sum stays.
    other[14] = char(other[14] + 1);
    // The last character weighs 1 in the hash and the one before it 31, so +1 there and -31 here
    // cancel out. The identifier's end "6Q" becomes "72", still plain characters.
    other[15] = char(other[15] - 31);
    ASSERT_EQ(name(other.c_str()), name());
    const std::string first = a_replay(10), second = a_replay(12);
    ASSERT_TRUE(store(ID, first));
    ASSERT_TRUE(store(other, second));
    ASSERT_EQ(replay_fetch_start(ID, WHEN), 1);
    ASSERT_EQ(finish(), 0);
    ASSERT_EQ(replay_fetch_start(other.c_str(), WHEN), 1);
    // The result is 0 and not 1: a file of the same name counts as there already only when its
    // bytes agree.
    EXPECT_EQ(finish(), 0);
    EXPECT_EQ(test_files::read(name()), first);
    const std::string beside = name().substr(0, name().size() - strlen(".vexareplay")) + "-2.vexareplay";
    EXPECT_EQ(test_files::read(beside), second);
    EXPECT_EQ(place.count("fetched, read and kept among the saved"), 2);
}

} // namespace
