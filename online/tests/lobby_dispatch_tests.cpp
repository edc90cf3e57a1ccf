// The dispatcher, fed texts directly: what each message leaves in the lobby state, what it
// sends and hands to the online set, and what hostile texts do.
#include <gtest/gtest.h>

#include <stdio.h>
#include <string.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "online/lobby.h"
#include "online/lobby_internal.h"
#include "online/lobby_parse.h"
#include "online/lobby_state.h"
#include "online/lobby_test.h"
#include "online/tests/netset_double.h"
#include "online/tests/online_test_support.h"

namespace {

// The texts the client handed to its sender, oldest first. A text is noted even when the send
// itself returns 0 for want of a connection, so these tests need no lobby.
std::vector<std::string> sent;

void note_sent(const char* text, size_t length) {
    sent.emplace_back(text, length);
}

// Feeds texts straight to the dispatcher and reads the results from a snapshot, from the noted
// sends and from the double of the online set. SetUp resets the lobby state, the account, the list
// of sends and the double, since they outlive a single test.
struct Dispatch : testing::Test {
    online_test::Place place;
    std::unique_ptr<LobbyState> state = std::make_unique<LobbyState>();
    void SetUp() override {
        lobby_state_clear(LOBBY_CONNECTING);
        lobby_lock();
        memset(&lobby_account, 0, sizeof lobby_account);
        lobby_unlock();
        sent.clear();
        lobby_test_hooks.sent = note_sent;
        netset_double_reset_calls();
        netset_double.state = 0;
        netset_double.is_watching = 0;
    }
    // The hook is global; left in place it would go on filling the list during later tests.
    void TearDown() override { lobby_test_hooks.sent = nullptr; }
    static void in(const std::string& text) {
        // The dispatcher takes a writable, NUL-terminated buffer, so it gets a copy and the
        // caller's text stays whole. A NUL inside the text is copied as well.
        std::vector<char> bytes(text.begin(), text.end());
        bytes.push_back(0);
        lobby_dispatch(bytes.data());
    }
    // Each call takes a new snapshot into the same object. A reference kept from an earlier call
    // therefore shows the newer values after the next one.
    const LobbyState& s() {
        lobby_snapshot(state.get());
        return *state;
    }
    // Puts a tab before each field, so an empty list gives just the kind.
    static std::string join(const std::string& kind, const std::vector<std::string>& fields) {
        std::string text = kind;
        for (const std::string& f : fields)
            text += "\t" + f;
        return text;
    }
    static std::vector<std::string> rows(int n, std::string (*row)(int)) {
        std::vector<std::string> out;
        for (int i = 0; i < n; i++)
            out.push_back(row(i));
        return out;
    }
    static NetsetCalls calls() {
        NetsetCalls c;
        netset_double_calls(&c);
        return c;
    }
};

// Person i has latency 10 + i, so row 3 has 13. The last four numbers are the optional statistics,
// ending with rank 7.
std::string person(int i) {
    char row[64];
    snprintf(row, sizeof row, "p%03d:free:%d:1:0:0:4:3:1:7", i, 10 + i);
    return row;
}
// A friend in a room, without the optional statistics; such a row reads back with matches -1.
std::string friend_row(int i) {
    char row[64];
    snprintf(row, sizeof row, "f%03d:room:%d:0:2:1", i, i);
    return row;
}
// Room numbers start at 1, because id 0 stands for no room.
std::string room_row(int i) {
    char row[64];
    snprintf(row, sizeof row, "%d:h%02d:1:3:4:2:0:0:0:100:C%d", i + 1, i, i);
    return row;
}
// i % 48 + 1 keeps the rank between 1 and 48, so a row is dropped here for the list's limit and
// not for its rank.
std::string found_row(int i) {
    return "n" + std::to_string(i) + ":" + std::to_string(i % 48 + 1);
}
std::string ranking_row(int i) {
    return "r" + std::to_string(i) + ":" + std::to_string(i % 48 + 1) + ":" + std::to_string(i);
}

// First each list is sent longer than its limit, then short lists with bad rows. A new list
// replaces the old one, so the counts fall from hundreds to 1.
TEST_F(Dispatch, ListsKeepTheirLimitsAndSkipBadRows) {
    in(join("people", rows(600, person)));
    // 600 rows are sent and the first 512 kept; the last one is p511, so the surplus falls off the
    // end.
    EXPECT_EQ(s().people_count, 512);
    EXPECT_STREQ(s().people[511].name, "p511");
    EXPECT_EQ(s().people[3].latency, 13);
    EXPECT_EQ(s().people[3].wifi, 1);
    EXPECT_EQ(s().people[3].matches, 4);
    EXPECT_EQ(s().people[3].rank, 7);
    in(join("rooms", rows(70, room_row)));
    EXPECT_EQ(s().room_count, 64);
    EXPECT_STREQ(s().rooms[63].name, "h63");
    EXPECT_STREQ(s().rooms[63].code, "C63");
    EXPECT_EQ(s().rooms[63].latency_allowed, 100);
    in(join("friends", rows(130, friend_row)));
    EXPECT_EQ(s().friend_count, 128);
    EXPECT_EQ(s().friends[0].status, LOBBY_FRIEND_ROOM);
    EXPECT_EQ(s().friends[0].matches, -1);
    EXPECT_EQ(s().friends[0].cgnat, 1);
    // Two fields come before the rows of "found"; the twelve rows after them are cut to ten.
    std::vector<std::string> found = {"n", "-"};
    for (int i = 0; i < 12; i++)
        found.push_back(found_row(i));
    in(join("found", found));
    EXPECT_EQ(s().found.count, 10);
    // The total of 500 and the own place 3 come from the first two fields and not from the rows,
    // of which 100 of 105 are kept.
    std::vector<std::string> ranking = {"500", "3"};
    for (int i = 0; i < 105; i++)
        ranking.push_back(ranking_row(i));
    in(join("ranking", ranking));
    EXPECT_EQ(s().ranking.count, 100);
    EXPECT_EQ(s().ranking.total, 500);
    EXPECT_EQ(s().ranking.own_place, 3);

    // "away" is not a known status, so that row is skipped and the next one moves up into its
    // place.
    in("friends\tgone:away:1:0:0:0\tkept:dnd:1:0:0:0");
    EXPECT_EQ(s().friend_count, 1);
    EXPECT_STREQ(s().friends[0].name, "kept");
    // A person needs at least six fields: "five" has one too few. "six" is complete but has no
    // statistics, which gives matches -1.
    in("people\tfive:free:1:0:0\tsix:free:1:0:0:0");
    EXPECT_EQ(s().people_count, 1);
    EXPECT_STREQ(s().people[0].name, "six");
    EXPECT_EQ(s().people[0].matches, -1);
    // Rank 0 and a negative number each lose their row, so only "fine" is left.
    in("ranking\t1\t9\tnobody:0:5\tfine:3:2\tbad:2:-1");
    EXPECT_EQ(s().ranking.count, 1);
    EXPECT_EQ(s().ranking.total, 1);
    EXPECT_EQ(s().ranking.own_place, 0); // above the total
}

TEST_F(Dispatch, OwnPeopleRowGivesDoNotDisturbAndStatistics) {
    // The welcome comes first because it sets the own name, by which the people row of "Me" is
    // recognised.
    in("welcome\tMe\t0");
    in("people\tMe:dnd:5:0:0:0:12:10:2\tother:free:5:0:0:0");
    EXPECT_EQ(s().own_dnd, 1);
    EXPECT_EQ(s().own_stats_known, 1);
    EXPECT_EQ(s().own_stats[0], 12);
    EXPECT_EQ(s().own_stats[2], 2);
    EXPECT_EQ(lobby_person_latency("other"), 5);
    EXPECT_EQ(lobby_person_latency("absent"), -1);
    int32_t m = 0, c = 0, d = 0;
    // The name is found whatever its case. "other" has a row but no statistics, so its lookup
    // gives 0.
    EXPECT_EQ(lobby_find_stats(&s(), "ME", &m, &c, &d), 1);
    EXPECT_EQ(m, 12);
    EXPECT_EQ(lobby_find_stats(&s(), "other", &m, &c, &d), 0);
}

TEST_F(Dispatch, SetOfTenFieldsAndItsFullForm) {
    // The shortest form: kind and nine fields. The members for the later fields have to come out
    // as 0 or empty, not as leftovers.
    in("set\t7\t3\tRival\t10.1.2.3\t5000\t3\t" + std::string(64, 'a') + "\t1\t0");
    NetsetCalls c = calls();
    ASSERT_EQ(c.begins, 1);
    // The double counts the calls that reach it while the lobby's lock is held; the set has to be
    // started after it is released.
    EXPECT_EQ(c.under_lobby_lock, 0);
    EXPECT_EQ(c.last_start.side, 1); // "3" plays side 1
    EXPECT_STREQ(c.last_start.peer_name, "Rival");
    EXPECT_STREQ(c.last_start.peer_address, "10.1.2.3");
    EXPECT_EQ(c.last_start.peer_port, 5000);
    EXPECT_EQ(c.last_start.first_to, 3);
    EXPECT_EQ(c.last_start.quick_select, 0);
    EXPECT_STREQ(c.last_start.second_address, "");
    EXPECT_EQ(c.last_start.random_start, 0);
    EXPECT_EQ(c.last_start.shown_first_to, 0);
    EXPECT_EQ(c.last_start.shown_wins[0], 0);
    EXPECT_EQ(c.last_start.kept_side, 0);
    EXPECT_STREQ(c.last_start.kept_team, "");
    EXPECT_EQ(s().set_messages, 1u);

    // The full form. First-to 12 is above the limit of 10 and becomes 1, while 65535, the largest
    // 16-bit value, is kept as the random start.
    in("set\t8\t2\tRival\t10.1.2.3\t5000\t12\tkey\t2\t1\ttext\t192.168.1.2\t5001\t65535\t5\t2\t1\t1\t2\t"
       "3,1,2,3,0,-1,-1,-1,-1,0,0,0,0,0,0,0,0,2,1\t40");
    c = calls();
    EXPECT_EQ(c.last_start.side, 2);
    EXPECT_EQ(c.last_start.first_to, 1); // above 10
    EXPECT_STREQ(c.last_start.second_address, "192.168.1.2");
    EXPECT_EQ(c.last_start.second_port, 5001);
    EXPECT_EQ(c.last_start.random_start, 65535);
    EXPECT_EQ(c.last_start.shown_first_to, 5);
    EXPECT_EQ(c.last_start.shown_wins[1], 1);
    EXPECT_EQ(c.last_start.ranked, 1);
    EXPECT_EQ(c.last_start.kept_side, 2);
    EXPECT_STREQ(c.last_start.kept_team, "3,1,2,3,0,-1,-1,-1,-1,0,0,0,0,0,0,0,0,2,1");
    EXPECT_EQ(c.last_start.series_first_match, 40);

    // For a watched set the left player also fills the place of the opponent's name.
    in("watch\t1\tLeft\tRight\t-\t0\t2\t-\t1\t1\t77\t3\t1\t0\t1\t9");
    c = calls();
    EXPECT_EQ(c.watches, 1);
    EXPECT_STREQ(c.last_start.names[0], "Left");
    EXPECT_STREQ(c.last_start.names[1], "Right");
    EXPECT_STREQ(c.last_start.peer_name, "Left");
    EXPECT_EQ(c.last_start.random_start, 77);
    EXPECT_EQ(c.last_start.ranked, 1);
    EXPECT_EQ(c.under_lobby_lock, 0);
    // Two sets and one watch: both kinds move this counter.
    EXPECT_EQ(s().set_messages, 3u);
}

TEST_F(Dispatch, RoomAloneClearsTheRoom) {
    // The two literals join into one text, so Guest's delay is -1 and the room code follows it.
    in("room\t5\tHost\t1\t3\t4\t1\t0\t100\t1\tHost,Guest\tWatcher\tHost\t1\tHost:2,Guest:-"
       "1\tABC1234\t1\t0\t1");
    // The reference points into the shared snapshot, which the s() calls after the second "room"
    // text overwrite.
    const LobbyRoom& r = s().room;
    EXPECT_EQ(r.id, 5);
    EXPECT_EQ(r.settings.room_size, 4);
    EXPECT_EQ(r.member_count, 2);
    EXPECT_STREQ(r.members[1], "Guest");
    EXPECT_EQ(r.watcher_count, 1);
    EXPECT_EQ(r.ready_count, 1);
    EXPECT_EQ(r.set_running, 1);
    EXPECT_EQ(r.delay_count, 2);
    EXPECT_EQ(lobby_room_delay(&r, "Host"), 2);
    // -1 is the value listed for Guest, while -2 means that the name has no entry; callers have to
    // tell the two apart.
    EXPECT_EQ(lobby_room_delay(&r, "Guest"), -1);
    EXPECT_EQ(lobby_room_delay(&r, "Nobody"), -2);
    EXPECT_STREQ(r.code, "ABC1234");
    EXPECT_EQ(r.home_flag, 1);
    EXPECT_EQ(r.no_ready, 1);
    // The kind without any field means being in no room, and id 0 marks that.
    in("room");
    EXPECT_EQ(s().room.id, 0);
    EXPECT_EQ(s().room.member_count, 0);
}

TEST_F(Dispatch, IgnoredMessagesChangeNothingButTheCounter) {
    // A text that has to be ignored, with the log line that names the reason.
    struct Case {
        const char* text;
        const char* line; // the log line it leaves, or null
    };
    // The first three miss one rule each: an id of 15 digits instead of 16, a number above 65,535,
    // and a last field of 0. "WELCOME" shows that kinds are compared with their case.
    const Case cases[] = {
        {"replay_ask\t0123456789abcde\t5\t1", "(its fields out of range): \"replay_ask\""},
        {"replay_ask\t0123456789abcdef\t65536\t1", "(its fields out of range): \"replay_ask\""},
        {"replay_ask\t0123456789abcdef\t5\t0", "(its fields out of range): \"replay_ask\""},
        {"restart\tsoon", "(its fields out of range): \"restart\""},
        {"nonsense\t1", "(unknown kind): \"nonsense\""},
        {"WELCOME\tX\t0", "(unknown kind): \"WELCOME\""},
        {"match\t1\t2", "(below its minimum): \"match\""},
        {"", "(unknown kind): \"\""},
    };
    for (const Case& c : cases) {
        const uint32_t before = lobby_changes();
        const int lines = place.count(c.line);
        in(c.text);
        // Exactly one step: an ignored message still moves the counter, but only once.
        EXPECT_EQ(lobby_changes(), before + 1) << c.text;
        EXPECT_EQ(place.count(c.line), lines + 1) << c.text;
    }
    EXPECT_EQ(lobby_restart_seconds(), 0);
    EXPECT_EQ(s().connection, uint32_t(LOBBY_CONNECTING));
    EXPECT_EQ(s().offer.state, 0);
    // No upload was asked for: the asks ring stays empty, so a written replay starts none.
    lobby_replay_written(5, 1, (place.folder / "none.vxr").c_str());
    // Gives an upload started by mistake time to log its failure before the count.
    Sleep(200);
    EXPECT_EQ(place.count("replay not sent"), 0);
}

TEST_F(Dispatch, ReplaysListOnlyForTheNameAsked) {
    const std::string replay =
        "replay\t0123456789abcdef\t1700000000\t1\t3\t4\tAnn\tBob\t2000\tround one|round two";
    // Comes before any "replays" header, so there is no list it could belong to and it is dropped.
    in(replay);
    LobbyReplayEntry entries[4];
    int complete = 0;
    EXPECT_EQ(lobby_replay_list("ann", entries, 4, &complete), 0); // before any "replays"
    // Notes the name asked for; the headers that follow are compared with it.
    lobby_ask_replays("Ann");
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.back(), "replays\tAnn");
    const uint32_t serial = lobby_replay_list_serial();
    // Bob was not asked for, so the header is ignored and the serial stays; "ANN" below matches
    // "Ann" because case does not count.
    in("replays\tBob\t2");
    EXPECT_EQ(lobby_replay_list_serial(), serial);
    in("replays\tANN\t2");
    in(replay);
    in("replay\t0123456789ABCDEF\t1\t1\t3\t4\tAnn\tBob\t2000\tupper-case id"); // refused: expected 1
    EXPECT_EQ(lobby_replay_list("Ann", entries, 4, &complete), 1);
    // The header promised two replays. The refused one lowers the number expected to one, so the
    // list counts as complete and does not wait for a row that never comes.
    EXPECT_EQ(complete, 1);
    // The bar in the message becomes a line break in the summary.
    EXPECT_STREQ(entries[0].summary, "round one\nround two");
    EXPECT_EQ(entries[0].match_number, 4);
    EXPECT_EQ(lobby_replay_list("Bob", entries, 4, &complete), 0);
}

TEST_F(Dispatch, OfferAnswersAndTheLateRefusal) {
    in("match\t41\tRival\t30\t1\t0\t6\t7\t8\t20");
    EXPECT_EQ(s().offer.state, LOBBY_OFFER_OFFERED);
    EXPECT_STREQ(s().offer.opponent, "Rival");
    EXPECT_EQ(lobby_answer_offer(1), 0); // the queue never started: not sent, yet answered
    EXPECT_EQ(sent.back(), "match_answer\t41\t1");
    EXPECT_EQ(s().offer.state, LOBBY_OFFER_ANSWERED_YES);
    // Number 40 is not the offer at hand, so the state stays; an answer to an older offer can't
    // confirm the newer one.
    in("match_accepted\t40");
    EXPECT_EQ(s().offer.state, LOBBY_OFFER_ANSWERED_YES);
    in("match_accepted\t41");
    EXPECT_EQ(s().offer.state, LOBBY_OFFER_ACCEPTED);
    // A refusal after the acceptance is still sent, but it gets a state of its own, from which no
    // further answer goes out.
    lobby_answer_offer(0);
    EXPECT_EQ(s().offer.state, LOBBY_OFFER_REFUSED_LATE);
    EXPECT_EQ(sent.back(), "match_answer\t41\t0");
    const size_t count = sent.size();
    lobby_answer_offer(1); // nothing to answer in state 4
    EXPECT_EQ(sent.size(), count);
    in("rematch\t42\tRival\t30\t0\t0\t0\t0\t0\t20\t1\t2\t3\t60");
    EXPECT_EQ(s().offer.rematch, 1);
    EXPECT_EQ(s().offer.opponent_rank, 1); // 60 is no rank
    // The offer is cleared, while its reason stays readable in a separate field.
    in("match_off\t42\ttimeout");
    EXPECT_EQ(s().offer.state, 0);
    EXPECT_STREQ(s().offer_end_reason, "timeout");
    // A set that starts ends whatever offer was open.
    in("set\t1\t1\tR\t1.2.3.4\t1\t1\tk\t1\t1");
    EXPECT_EQ(s().offer.id, 0);
}

TEST_F(Dispatch, RestartSecondsRoundUp) {
    online_test::TestClock clock;
    in("restart\tsoon\t10");
    // 10 s less 8.5 s leaves 1.5 s, shown as 2. After 1.6 s more the time has passed, and the
    // result is 0, not a negative number.
    online_test::TestClock::advance(8500);
    EXPECT_EQ(lobby_restart_seconds(), 2);
    online_test::TestClock::advance(1600);
    EXPECT_EQ(lobby_restart_seconds(), 0);
    EXPECT_EQ(place.count("restarts for a new version in 10 seconds"), 1);
    in("restart\tlast");
    // With no set there is nothing to end, so the online set is not called; the same message
    // during a set asks it to stop after the match.
    EXPECT_EQ(calls().ends_after_match, 0); // no set exists
    netset_double.state = 3;
    in("restart\tlast");
    EXPECT_EQ(calls().ends_after_match, 1);
    netset_double.is_watching = 1;
    in("restart\tnow");
    EXPECT_EQ(calls().watch_restarts, 1);
    EXPECT_STREQ(s().end_reason, "restart");
    EXPECT_STREQ(lobby_last_error, "restart");
}

TEST_F(Dispatch, WelcomeWithThreeFiveAndSixFields) {
    online_test::TestClock clock;
    // The short form has neither token nor login, so the login stays empty and no time limit on
    // renaming is set.
    in("welcome\tShown\t0");
    EXPECT_EQ(s().connection, uint32_t(LOBBY_IN));
    EXPECT_STREQ(s().own_name, "Shown");
    EXPECT_STREQ(s().login, "");
    EXPECT_EQ(s().rename_allowed_at, 0u);
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.back(), "delay\t-1");
    in("welcome\tShown\t0\t" + std::string(64, 't') + "\tlogin1");
    EXPECT_STREQ(s().login, "login1");
    char token[65];
    lobby_session_token(token, sizeof token);
    EXPECT_EQ(std::string(token), std::string(64, 't'));
    EXPECT_EQ(place.count("(login login1), a new session for this run only"), 1);
    // "-" in the token's place leaves the former token as it was, which the next check reads back.
    in("welcome\tShown\t0\t-\tlogin1\t30");
    lobby_session_token(token, sizeof token);
    EXPECT_EQ(std::string(token), std::string(64, 't'));
    // The sixth field is the wait in seconds: 30 s from now, checked with one second to spare.
    EXPECT_GE(s().rename_allowed_at, online_test::TestClock::now() + 29000);
}

TEST_F(Dispatch, ErrorIsANoticeInTheLobbyAndEndsTheAttemptBefore) {
    // Before the welcome an error ends the attempt and its text becomes the end reason; once in
    // the lobby the same kind of message is just a notice.
    in("error\twrong\t3");
    EXPECT_EQ(s().connection, uint32_t(LOBBY_ENDED));
    EXPECT_STREQ(s().end_reason, "wrong");
    EXPECT_EQ(s().error_number, 3);
    in("welcome\tMe\t0");
    in("error\tslow_down");
    EXPECT_EQ(s().connection, uint32_t(LOBBY_IN));
    EXPECT_STREQ(s().notice_kind, "slow_down");
    // No number came with this error, and -1 says so; it also shows that the 3 of the first error
    // is gone.
    EXPECT_EQ(s().error_number, -1);
    EXPECT_EQ(s().notice_count, 1u);
    in("error\tbuild");
    EXPECT_EQ(place.count("online: turned away, a different version from the lobby's"), 1);
    EXPECT_EQ(calls().ends_after_match, 0);
    // The same "build" error asks the set to end after its match only when there is one.
    netset_double.state = 1;
    in("error\tbuild");
    EXPECT_EQ(calls().ends_after_match, 1);
}

TEST_F(Dispatch, TheOnlineSetIsCalledOnlyOutsideTheLock) {
    // State 3 counts as a running set, so messages that act on one are passed on.
    netset_double.state = 3;
    const char* texts[] = {"watchers\t3",
                           "feed_from\t1\t900",
                           "feed\t2\t10\t20\t33\t1:2:3:4:5\t-",
                           "watch_end",
                           "feed_entry\t1\t50\t1\t0\t2\tset-up",
                           "error\tbuild",
                           "set\t1\t1\tR\t1.2.3.4\t1\t1\tk\t1\t1",
                           "watch\t1\tA\tB\t-\t0\t1\t-\t1\t1"};
    for (const char* t : texts)
        in(t);
    const NetsetCalls c = calls();
    // If one of these calls were made under the lock and the online set asked the lobby for
    // something in turn, the thread could wait for itself.
    EXPECT_EQ(c.under_lobby_lock, 0);
    EXPECT_EQ(c.watchers, 1);
    EXPECT_EQ(c.feed_froms, 1);
    EXPECT_EQ(c.feeds, 1);
    EXPECT_EQ(c.feed_entries, 1);
    EXPECT_EQ(c.watch_ends, 1);
    EXPECT_EQ(c.ends_after_match, 1);
    EXPECT_EQ(c.begins, 1);
    EXPECT_EQ(c.watches, 1);
    EXPECT_EQ(c.last_count, 3);
    EXPECT_EQ(c.last_frames[0], 50u);
    EXPECT_STREQ(c.last_text[1], "set-up");
}

TEST_F(Dispatch, EveryKindMovesTheCounterAndFillsItsFields) {
    online_test::TestClock clock;
    struct Case {
        const char* text;
    };
    const char* texts[] = {
        "welcome\tMe\t0",
        "recovery\tCODE1234",
        "renamed\tNewName",
        "seeking\t1\t30",
        "stats\tMe\t9\t8\t1\t12",
        "rank\t60\t3\t1\t1\t100\t7",
        "rank_change\t5\t6\t1\t0\t2\t0\t0",
        "match_again\t1\t2\t3\t1\tWinner\t8",
        "friend_asked\tPal",
        "invited\t9\tHostName\t1\t2",
        "notice\tkicked\t%n%s%s",
        "signed_out",
        "no_such_kind",
    };
    // The counter may move more than once for a message, so the check asks for at least one step.
    for (const char* t : texts) {
        const uint32_t before = lobby_changes();
        in(t);
        EXPECT_GE(lobby_changes(), before + 1) << t;
    }
    const LobbyState& r = s();
    EXPECT_STREQ(r.recovery_code, "CODE1234");
    EXPECT_EQ(r.recovery_count, 1u);
    EXPECT_STREQ(r.own_name, "NewName");
    // A rename blocks the next one for about a day; 23 hours leaves an hour to spare.
    EXPECT_GE(r.rename_allowed_at, online_test::TestClock::now() + 23 * 3600 * 1000ull);
    EXPECT_EQ(r.seeking, 1);
    // The search was reported as 30 s old, so its start is set back by that much; 29 s allows for
    // rounding.
    EXPECT_LE(r.seeking_since, online_test::TestClock::now() - 29000);
    EXPECT_EQ(r.stats.rank, 12);
    EXPECT_EQ(r.stats_cache[0].matches, 9);
    // 60 is not a rank and becomes 1, while the 7 at the end is kept.
    EXPECT_EQ(r.rank.rank, 1);
    EXPECT_EQ(r.rank.second_rank, 7);
    EXPECT_EQ(r.rank_change.valid, 1);
    EXPECT_EQ(r.rank_change.new_rank, 6);
    EXPECT_EQ(r.set_result.known, 1);
    EXPECT_STREQ(r.set_result.winner, "Winner");
    EXPECT_EQ(r.result_seen, 1);
    EXPECT_STREQ(r.friend_asker, "Pal");
    EXPECT_EQ(r.invitation.room_id, 9);
    EXPECT_STREQ(r.invitation.inviter, "HostName");
    EXPECT_STREQ(r.notice_kind, "kicked");
    // The text is kept letter for letter; used as a format it would have been changed or worse.
    EXPECT_STREQ(r.notice_text, "%n%s%s");
    EXPECT_EQ(r.signed_out, 1);
    // Taken from 5, 6, 1, 0, 2, 0, 0: rank 5 to 6, blue 1 to 0, red 2 to 0, and a last 0 for not
    // counted.
    EXPECT_EQ(place.count("online: ranked: rank 5 (1 blue, 2 red) to 6 (0, 0), not counted"), 1);
    EXPECT_EQ(place.count("CODE1234"), 0); // the recovery code is never logged
    // What the player has seen is cleared by separate calls; the s() calls below read the state
    // again after them.
    lobby_clear_recovery_code();
    lobby_clear_friend_asker();
    lobby_clear_invitation();
    lobby_clear_result_seen();
    lobby_clear_set_result();
    EXPECT_STREQ(s().recovery_code, "");
    EXPECT_STREQ(s().friend_asker, "");
    EXPECT_EQ(s().invitation.room_id, 0);
    EXPECT_EQ(s().result_seen, 0);
    EXPECT_EQ(s().set_result.known, 0);
}

TEST_F(Dispatch, HostileTextsGiveTheStatedStateAndNoCrash) {
    // Fed directly, the text skips the connection's size limit, so the dispatcher itself has to
    // cut the field to 15 characters.
    std::string big = "notice\tbig\t" + std::string(70000, 'x');
    in(big);
    EXPECT_STREQ(s().notice_kind, "big");
    EXPECT_EQ(strlen(s().notice_text), 15u);

    // The 36 bytes are 21 before the NUL, the NUL and 14 after it; person B stands behind the end
    // and is not read.
    in(std::string("people\tA:free:1:0:0:0\0B:free:1:0:0:0", 36));
    EXPECT_EQ(s().people_count, 1); // the text ends at its NUL

    std::string many = "friends";
    for (int i = 0; i < 1000; i++)
        many += "\tf" + std::to_string(i) + ":free:1:0:0:0";
    in(many);
    EXPECT_EQ(s().friend_count, 128);
    char text[] = "k\ta\tb\tc\td";
    char* fields[3];
    // With room for three fields the last one takes the rest, tabs included, and nothing is
    // written past the array.
    EXPECT_EQ(lobby_split_fields(text, fields, 3), 3);
    EXPECT_STREQ(fields[2], "b\tc\td");

    // Digits are read up to the first other character, so "12abc" gives 12 and "-" gives 0.
    // 1099511627776 is 2 to the 40th, whose low 32 bits are zero: a plain cut would give 0, and
    // the limit INT32_MAX shows that it is clamped.
    in("stats\tNumbers\t12abc\t-\t1099511627776\t9999999999999999999999");
    EXPECT_EQ(s().stats.matches, 12);
    EXPECT_EQ(s().stats.counted, 0);
    EXPECT_EQ(s().stats.disconnects, INT32_MAX);
    EXPECT_EQ(lobby_number("-1099511627776"), INT32_MIN);
    EXPECT_EQ(lobby_unsigned("99999999999"), UINT32_MAX);
    EXPECT_EQ(lobby_unsigned("-5"), 0u);

    // The row with the 200-letter name is skipped whole and the one after it still read. A
    // 60-letter name below is merely cut to 15.
    in("rooms\t1:" + std::string(200, 'h') + ":1:3:4:2:0:0:0:100:CODE\t" + room_row(1));
    EXPECT_EQ(s().room_count, 1);
    LobbyRoomRow row;
    EXPECT_EQ(lobby_read_room_row(("3:" + std::string(60, 'n') + ":1:2:3:4:5:6:7:8").c_str(), &row), 1);
    EXPECT_EQ(strlen(row.name), 15u);
    EXPECT_STREQ(row.code, "");

    std::string watchers, delays;
    for (int i = 0; i < 20; i++)
        watchers += (i ? "," : "") + std::string("w") + std::to_string(i);
    for (int i = 0; i < 17; i++)
        delays += (i ? "," : "") + std::string("d") + std::to_string(i) + ":" + std::to_string(i % 4);
    // 20 watchers are cut to 8 and 17 delays to 16, and the empty field between them gives no
    // ready names at all.
    in("room\t1\tH\t0\t1\t8\t0\t0\t0\t0\tH\t" + watchers + "\t\t0\t" + delays + "\tC");
    EXPECT_EQ(s().room.watcher_count, 8);
    EXPECT_EQ(s().room.delay_count, 16);
    EXPECT_EQ(s().room.ready_count, 0);
    char names[4][16];
    int32_t numbers[4];
    // Reading stops at the first pair without a colon: "a" counts, "b" ends it, and "c:3" is not
    // reached.
    EXPECT_EQ(lobby_read_delay_pairs("a:1,b,c:3", names, numbers, 4), 1);
    EXPECT_EQ(lobby_read_delay_pairs("a,b:1", names, numbers, 4), 0);

    in("notice\t%n%s%s\t%n%s%s%s%s");
    EXPECT_STREQ(s().notice_kind, "%n%s%s");
    // Escape and carriage return become question marks, so a name can't steer a terminal that
    // shows the log or start a new line in it.
    in("welcome\tA\x1b[2Jb\rc\t0");
    EXPECT_STREQ(s().own_name, "A?[2Jb?c");
    in("friend_asked\tx\ty");
    EXPECT_STREQ(s().friend_asker, "x");
    in("friend_asked\t\x01\x02\x7f");
    EXPECT_STREQ(s().friend_asker, "???");
    EXPECT_EQ(place.log().find('\x1b'), std::string::npos);
}

TEST_F(Dispatch, RefusalsAreCappedAndCounted) {
    // The count runs on from earlier texts, so it starts anew here; otherwise fewer than 20 lines
    // might be left.
    lobby_refusals_reset();
    for (int i = 0; i < 25; i++)
        in("odd\x01kind\tx");
    EXPECT_EQ(place.count("(unknown kind): \"odd?kind\""), 20);
    // 25 refusals with 20 logged leave 5 for the closing line.
    lobby_refusals_report();
    EXPECT_EQ(place.count("online: 5 more messages from the lobby not taken on that connection"), 1);
}

TEST_F(Dispatch, SendersRefuseTabsAndControlCharacters) {
    // A tab would add a field to the message. The names and passwords refused here are never
    // handed to the sender, as the empty list shows.
    EXPECT_EQ(lobby_find("a\tb", 0), 0);
    EXPECT_EQ(lobby_rename("a:b"), 0);
    EXPECT_EQ(lobby_delete_account("pass\nword"), 0);
    EXPECT_TRUE(sent.empty());
    lobby_find("ann", 1);
    lobby_rename("Ann");
    // The colon is allowed in this password but not in the new name above: names stand in
    // colon-separated rows, which this text does not.
    lobby_show_recovery("pa:ss");
    // 7 is sent as 1, so the lobby gets just 0 or 1.
    lobby_seek(7);
    lobby_ask_ranking();
    const std::vector<std::string> expected = {"find\tann\t1", "rename\tAnn", "show_recovery\tpa:ss",
                                               "seek\t1", "ranking"};
    EXPECT_EQ(sent, expected);
}

TEST(DispatchRandom, SplitterAndRowReadersTakeAnyBytes) {
    online_test::Place place;
    // The fixed seed gives the same texts on each run, so a failure can be repeated.
    std::mt19937 random(12345);
    const char* kinds[] = {"people", "rooms", "room",  "friends", "found", "ranking", "replays", "replay",
                           "set",    "watch", "stats", "welcome", "error", "rank",    "match",   "notice"};
    // Mostly separators and digits, so that many texts get past the first checks, with control
    // characters and bytes that are not valid UTF-8 among them.
    const char alphabet[] = "0123456789:,\t-abcXYZ|%\x01\x1b\xff\xc3";
    std::string text;
    for (int round = 0; round < 4000; round++) {
        text = kinds[random() % 16];
        const int length = int(random() % 600);
        // The literal's terminator is left out of the choice, so no NUL cuts a text short.
        for (int i = 0; i < length; i++)
            text += alphabet[random() % (sizeof alphabet - 1)];
        std::vector<char> bytes(text.begin(), text.end());
        bytes.push_back(0);
        lobby_dispatch(bytes.data());
        LobbyPerson p;
        LobbyFriend f;
        LobbyRoomRow r;
        std::vector<char> row(text.begin(), text.end());
        row.push_back(0);
        lobby_read_person(row.data(), &p);
        lobby_read_room_row(text.c_str(), &r);
        // The readers of persons and friends take writable rows, so the second one gets a fresh
        // copy and not what the first may have changed.
        row.assign(text.begin(), text.end());
        row.push_back(0);
        lobby_read_friend(row.data(), &f);
    }
    std::unique_ptr<LobbyState> s = std::make_unique<LobbyState>();
    lobby_snapshot(s.get());
    // Whatever the 4,000 texts held, the counts have to stay inside their arrays.
    EXPECT_LE(s->people_count, LOBBY_PEOPLE_MAX);
    EXPECT_LE(s->room_count, LOBBY_ROOMS_MAX);
    EXPECT_LE(s->friend_count, LOBBY_FRIENDS_MAX);
    EXPECT_LE(s->room.member_count, LOBBY_ROOM_MEMBERS_MAX);
}

TEST(LobbyText, CopyCutsWholeCharactersAndReplacesControls) {
    // Six bytes hold five and the terminator. "abc" and the two-byte letter fit exactly; after
    // "abcd" only one byte of that letter would fit, so it is left out whole.
    char out[6];
    lobby_copy_text(out, sizeof out, "abc\xc3\xa9z");
    EXPECT_STREQ(out, "abc\xc3\xa9");
    lobby_copy_text(out, sizeof out, "abcd\xc3\xa9");
    EXPECT_STREQ(out, "abcd");
    lobby_copy_text(out, sizeof out, "\t\r\n");
    EXPECT_STREQ(out, "???");
    // The id needs exactly 16 hexadecimal digits: a "g" in it or a 17th digit refuses it.
    EXPECT_EQ(lobby_is_hex_id("0123456789abcdef", 16), 1);
    EXPECT_EQ(lobby_is_hex_id("0123456789abcdeg", 16), 0);
    EXPECT_EQ(lobby_is_hex_id("0123456789abcdef0", 16), 0);
    // The std::string makes this a comparison of the texts and not of two pointers.
    EXPECT_EQ(lobby_version_text(), std::string("2026.12.07.2"));
    EXPECT_STREQ(lobby_build_text(), lobby_version_text());
}

} // namespace
