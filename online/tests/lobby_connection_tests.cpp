// The lobby connection against the stand-in lobby under Wine: the hello and what follows the
// welcome, reconnection and its waits, the cases that never reconnect, the addresses, the send
// queue, the keep-alive and the disconnect of a lobby that stopped answering.
#include <gtest/gtest.h>

#include <windows.h>

#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include "online/lobby.h"
#include "online/lobby_internal.h"
#include "online/lobby_state.h"
#include "online/lobby_test.h"
#include "online/lobby_udp.h"
#include "online/tests/netset_double.h"
#include "online/tests/online_test_support.h"
#include "base/cfg.h"

namespace {

using online_test::Lobby;
using online_test::Place;
using online_test::TestClock;
using online_test::wait_until;

struct Connection : testing::Test {
    Place place;
    Lobby lobby;
    void SetUp() override {
        netset_double.state = 0;
        netset_double_reset_calls();
        // The account is shared with the lobby's threads, so it is cleared under the lock; a token
        // left from an earlier test would otherwise still be there.
        lobby_lock();
        memset(&lobby_account, 0, sizeof lobby_account);
        lobby_unlock();
        ASSERT_TRUE(lobby.start_lobby(place.folder));
        ASSERT_TRUE(lobby.account("ann", "secret-pw", "Ann"));
    }
    void TearDown() override {
        // The hooks go before the disconnect: a test that failed while hold_queue was set would
        // otherwise hold back the queue during it.
        lobby_test_hooks = LobbyTestHooks{};
        lobby_disconnect();
    }
    static int state() { return lobby_connection_state(); }
    static std::string end_reason() {
        // Static keeps this large structure, with its lists of hundreds of rows, off the stack;
        // the reason is returned as a copy, so the next snapshot does not change it.
        static LobbyState s;
        lobby_snapshot(&s);
        return s.end_reason;
    }
    std::string unsealed_account() const {
        return online_test::unseal_file(place.folder / "online_account.bin");
    }
    // The session token the stand-in lobby gave (from its welcome, as the client kept it).
    static std::string token() {
        // 64 characters of token and the terminator.
        char t[65];
        lobby_session_token(t, sizeof t);
        return t;
    }
};

TEST_F(Connection, SignInThenTheReportsEachOnce) {
    ASSERT_TRUE(online_test::sign_in(lobby, "ann", "secret-pw", 1));
    const std::vector<std::string> first = lobby.messages();
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(first[0], "signin\tann\tsecret-pw\t2026.12.07.2\t0");
    static LobbyState s;
    lobby_snapshot(&s);
    EXPECT_STREQ(s.own_name, "Ann");
    EXPECT_STREQ(s.login, "ann");
    const std::string t = token();
    EXPECT_EQ(t.size(), 64u);
    const int port = lobby_udp_port();
    ASSERT_GT(port, 0);
    const std::string address =
        "address\t127.0.0.1\t" + std::to_string(port) + "\t127.0.0.1\t" + std::to_string(port);
    ASSERT_TRUE(lobby.wait_message("delay\t-1", 5000));
    ASSERT_TRUE(lobby.wait_message(address, 5000));
    ASSERT_TRUE(lobby.wait_message("edge\t1", 5000));
    // Five more passes of the UDP thread give a repeated report time to arrive; counted straight
    // after the waits, a second copy could be missed.
    ASSERT_TRUE(online_test::udp_passes(5));
    EXPECT_EQ(lobby.count_messages("delay\t-1"), 1);
    EXPECT_EQ(lobby.count_messages(address), 1);
    EXPECT_EQ(lobby.count_messages("edge\t1"), 1);
    EXPECT_EQ(lobby.count_prefix("nat\t"), 0); // no adapter: the NAT state stays unknown
    // The sealed file holds three lines: login, shown name and session token. The token is there
    // because the last argument of sign_in was 1, and the password is not stored.
    EXPECT_EQ(unsealed_account(), "ann\nAnn\n" + t);
    EXPECT_EQ(unsealed_account().find("secret-pw"), std::string::npos);
    EXPECT_EQ(place.count("online: connecting to ws://127.0.0.1:"), 1);
    EXPECT_EQ(
        place.count("online: signed in as Ann (login ann), a new session kept for signing in automatically"),
        1);
}

// The messages the stand-in lobby received after the first one equal to first.
std::vector<std::string> messages_after(const Lobby& lobby, const std::string& first) {
    std::vector<std::string> out;
    bool seen = false;
    for (const std::string& m : lobby.messages()) {
        // Pushed before the comparison, so the first match itself is left out. With messages a, b,
        // a and first = a the result is b, a: a later repeat is kept.
        if (seen) out.push_back(m);
        if (m == first) seen = true;
    }
    return out;
}

// Gives the client something of each sort to repeat (set messages, a search, do-not-disturb),
// breaks the connection, and then compares what the lobby receives after the session hello, in
// order.
TEST_F(Connection, ReconnectsWithTheSessionAndSendsTheSetsMessagesAgain) {
    TestClock clock;
    ASSERT_TRUE(online_test::sign_in(lobby, "ann", "secret-pw", 1));
    ASSERT_TRUE(lobby.wait_message("edge\t1", 5000));
    // The search and do-not-disturb are set by messages from the lobby, so the client has sent
    // neither "seek" nor "dnd" itself when the connection breaks; both have to be rebuilt from its
    // state.
    ASSERT_TRUE(lobby.control("/send", "seeking\t1\t0"));
    ASSERT_TRUE(lobby.control("/send", "people\tAnn:dnd:1:0:0:0"));
    // The drop must not come before these two messages are taken in, or the client would have
    // nothing to repeat for them.
    ASSERT_TRUE(wait_until(
        [] {
            static LobbyState s;
            lobby_snapshot(&s);
            return s.seeking && s.own_dnd;
        },
        5000));
    // "result", "Ann" and their two tabs make 11 characters, and 239 digits bring the text to 250.
    // A text of that length is sent once but not kept for a reconnection, which is why the log
    // below speaks of 4 messages and not 5.
    const std::string long_result = "result\tAnn\t" + std::string(239, '1');
    ASSERT_EQ(long_result.size(), 250u);
    const std::vector<std::string> kept = {"result\tAnn\t3,0,1,-1,0,0,1,-1,0,0,2,-1,0,0,-1,-1,-1,3,1",
                                           "match_done\t1", "decided\t1\t2", "abandon\tleft"};
    for (const std::string& m : kept)
        ASSERT_EQ(lobby_send("%s", m.c_str()), 1);
    ASSERT_EQ(lobby_send("%s", long_result.c_str()), 1);
    ASSERT_TRUE(lobby.wait_message(long_result, 5000));
    const std::string t = token();
    // Set up before the drop, so the first two tries are already refused and the third gets in;
    // the log's "try 3" and the two "refused" events below follow from this.
    ASSERT_TRUE(lobby.control("/refuse?n=2"));
    ASSERT_TRUE(lobby.control("/drop"));
    // The hello of a reconnection carries the session token in place of login and password.
    const std::string hello = "session\t" + t + "\t2026.12.07.2\t0";
    ASSERT_TRUE(lobby.wait_message(hello, 20000));
    ASSERT_TRUE(place.wait_for("online: 4 of the set's messages sent again", 5000));
    // The first "delay" came from the first welcome, so the second one shows that the new welcome
    // was handled.
    ASSERT_TRUE(lobby.wait_message("delay\t-1", 5000, 2));
    EXPECT_EQ(lobby.count_events("refused"), 2);
    // The kept messages oldest first, then the search and do-not-disturb, all sent by the welcome;
    // its "delay" and the UDP thread's "address" follow in either order.
    std::vector<std::string> after = messages_after(lobby, hello);
    // Four kept messages, the search, do-not-disturb and the delay make seven; the iterator
    // arithmetic below needs at least the first six.
    ASSERT_GE(after.size(), 7u);
    const std::vector<std::string> first(after.begin(), after.begin() + 6);
    const std::vector<std::string> expected = {kept[0], kept[1], kept[2], kept[3], "seek\t1", "dnd\t1"};
    EXPECT_EQ(first, expected);
    EXPECT_EQ(std::count(after.begin() + 6, after.end(), "delay\t-1"), 1);
    // Still one copy, the one from before the drop: the long result was not repeated.
    EXPECT_EQ(lobby.count_messages(long_result), 1);
    EXPECT_EQ(place.count("online: the connection to the lobby made again (try 3)"), 1);
    EXPECT_EQ(place.count("online: back in the lobby "), 1);
    EXPECT_EQ(state(), 2);
}

// A set message is repeated only while it is fresh. This one is 61 s old on the test clock when
// the connection breaks, so the reconnection succeeds but sends none of it again.
TEST_F(Connection, MessagesOlderThanAMinuteAreNotSentAgain) {
    TestClock clock;
    ASSERT_TRUE(online_test::sign_in(lobby, "ann", "secret-pw", 0));
    ASSERT_EQ(lobby_send("match_done\t2"), 1);
    ASSERT_TRUE(lobby.wait_message("match_done\t2", 5000));
    // The clock moves before the drop, so the message's age is already past a minute when the
    // welcome decides what to repeat.
    TestClock::advance(61000);
    ASSERT_TRUE(lobby.control("/drop"));
    ASSERT_TRUE(place.wait_for("online: 0 of the set's messages sent again", 20000));
    EXPECT_EQ(lobby.count_messages("match_done\t2"), 1);
    // Signed in without keeping the session: the reconnection still used this run's token. The
    // account file is written again after the welcome, on the receive thread.
    EXPECT_TRUE(wait_until([&] { return unsealed_account() == "ann\nAnn\n"; }, 5000));
}

TEST_F(Connection, GivesUpTwoMinutesAfterTheBreak) {
    // The wait before each try, indexed from 0: it grows up to 8 s and then stays at 15 s from
    // index 5 on.
    const int waits[] = {200, 1000, 2000, 4000, 8000, 15000, 15000, 15000};
    for (unsigned i = 0; i < 8; i++)
        EXPECT_EQ(lobby_reconnect_wait_ms(i), waits[i]);
    TestClock clock;
    ASSERT_TRUE(online_test::sign_in(lobby, "ann", "secret-pw", 1));
    ASSERT_TRUE(lobby.control("/refuse?n=1000"));
    // Read before the drop, so the measured time can't come out shorter than the client's own
    // count from the break.
    const uint64_t broke = TestClock::now();
    ASSERT_TRUE(lobby.control("/drop"));
    ASSERT_TRUE(place.wait_for("online: the lobby not reached again in 120 s: given up", 60000));
    const uint64_t elapsed = TestClock::now() - broke;
    EXPECT_EQ(state(), 3);
    EXPECT_EQ(end_reason(), "lost");
    // Tries after 200, 1,200, 3,200, 7,200, 15,200, then every 15 s up to 105,200 ms; the
    // next would end past 120 s.
    EXPECT_EQ(lobby.count_events("refused"), 11);
    EXPECT_GE(elapsed, 105200u);
    // The client gives up as soon as the next wait would not fit, without sitting it out, so the
    // time stays under the full 120 s.
    EXPECT_LT(elapsed, 120000u);
}

TEST_F(Connection, NoReconnectionAfterTheseEndings) {
    TestClock clock;
    // One way for a connection to end for good, with the connection state and end reason it has to
    // leave.
    struct Case {
        const char* before;  // sent by the lobby first, or null
        const char* control; // then this control request
        int state;
        const char* reason;
    };
    // A close by the lobby ends as "lost" whatever its reason text. Of the errors, "restart" and
    // "restarting" keep their own name as the reason, while "signed_out" and "deleted" go back to
    // state 0 with no reason at all.
    const Case cases[] = {
        {nullptr, "/close?code=1000&reason=elsewhere", 3, "lost"},
        {nullptr, "/close?code=1000&reason=signed%20out", 3, "lost"},
        {nullptr, "/close?code=1000&reason=deleted", 3, "lost"},
        {nullptr, "/close?code=1008&reason=flood", 3, "lost"},
        {nullptr, "/close?code=1012&reason=restart", 3, "lost"},
        {"error\telsewhere", "/drop", 3, "lost"},
        {"error\tbuild", "/drop", 3, "lost"},
        {"error\trestart", "/drop", 3, "restart"},
        {"error\trestarting", "/drop", 3, "restarting"},
        {"error\tsession", "/drop", 3, "lost"},
        {"signed_out", "/drop", 0, ""},
        {"deleted", "/drop", 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.control + std::string(" after ") + (c.before ? c.before : "nothing"));
        ASSERT_TRUE(lobby.account("ann", "secret-pw", "Ann"));
        ASSERT_TRUE(online_test::sign_in(lobby, "ann", "secret-pw", 1));
        // Counted once signed in, so a further upgrade can only come from a reconnection.
        const int upgrades = lobby.count_events("upgrade");
        if (c.before) {
            // The counter moves when the client has taken the message. Without this wait the drop
            // could break the connection first, and an ordinary reconnection would follow.
            const int notices = int(lobby_changes());
            ASSERT_TRUE(lobby.control("/send", c.before));
            ASSERT_TRUE(wait_until([&] { return int(lobby_changes()) > notices; }, 5000));
        }
        ASSERT_TRUE(lobby.control(c.control));
        ASSERT_TRUE(wait_until([&] { return state() != 2; }, 5000));
        // 20 s is more than the longest reconnection wait of 15 s, so a try that was wrongly
        // planned is due by now; the real 300 ms let a thread carry it out.
        TestClock::advance(20000);
        Sleep(300);
        EXPECT_EQ(lobby.count_events("upgrade"), upgrades);
        EXPECT_EQ(state(), c.state);
        EXPECT_EQ(end_reason(), c.reason);
        // Ends this round's connection and its state, so the next row starts from a fresh sign-in.
        lobby_disconnect();
    }
    EXPECT_FALSE(test_files::exists(place.folder / "online_account.bin")); // "deleted" removed it
    EXPECT_EQ(place.count("online: the lobby closed the connection (1008, flood)"), 1);
    // Seven rows end in a drop, but the count is five, the number of rows that begin with an error
    // message.
    EXPECT_EQ(place.count("online: the connection to the lobby broke (Windows' error "), 5);
}

TEST_F(Connection, AddressesThatAreRefusedContactNothing) {
    const std::string port = std::to_string(lobby["lobby"]);
    // One row for each rule: port 0, port 65536, then a space, a quote, a user part, a percent
    // sign and a control character in the host. Except for the two bad ports, the rows carry the
    // lobby's real port, so a client that cleaned the text up would reach the lobby and be
    // noticed.
    const std::string refused[] = {
        "ws://127.0.0.1:0",           "ws://127.0.0.1:65536",       "ws://127.0.0.1 :" + port,
        "ws://127.0.0.1\":" + port,   "ws://ann@127.0.0.1:" + port, "ws://127.0.0.1%20:" + port,
        "ws://127.0.0.1\x01:" + port,
    };
    for (const std::string& address : refused) {
        snprintf(port_settings.lobby_address, sizeof port_settings.lobby_address, "%s", address.c_str());
        const int lines = place.count("is refused");
        // The hello returns 1 even though the address is refused; the refusal shows in the state
        // and the end reason. Both are read without waiting, so it has to happen inside the call,
        // before a thread starts.
        ASSERT_EQ(lobby_hello_signin("ann", "secret-pw", 0), 1);
        EXPECT_EQ(state(), 3) << address;
        EXPECT_EQ(end_reason(), "no_server") << address;
        EXPECT_EQ(lobby_threads_running(), 0) << address;
        EXPECT_EQ(place.count("is refused"), lines + 1) << address;
        lobby_disconnect();
    }
    // This address is well formed but plain, and its host is not this machine. It passes the
    // reading of the address and is turned down later, so the state has to be waited for.
    snprintf(port_settings.lobby_address, sizeof port_settings.lobby_address,
             "ws://lobby.example-one.test:%s", port.c_str());
    ASSERT_EQ(lobby_hello_signin("ann", "secret-pw", 0), 1);
    ASSERT_TRUE(wait_until([] { return state() == 3; }, 5000));
    EXPECT_EQ(end_reason(), "no_server");
    EXPECT_EQ(place.count("online: ws://lobby.example-one.test:" + port +
                          " is not a secure address (wss://): not connected"),
              1);
    lobby_disconnect();
    EXPECT_EQ(lobby.count_events("upgrade"), 0);
    // Tabs separate the fields of a message, so a tab in a login would shift the fields after it.
    // Such texts give 0 and nothing is sent; a newline in the password and a colon in the shown
    // name are refused as well.
    EXPECT_EQ(lobby_hello_signin("an\tn", "pw", 0), 0);
    EXPECT_EQ(lobby_hello_signin("ann", "p\nw", 0), 0);
    EXPECT_EQ(lobby_hello_register("ann", "pw", "A:nn", 0), 0);
    EXPECT_EQ(lobby.count_events("upgrade"), 0);

    // The counterpart to the refusals: a plain address is accepted when its host is localhost,
    // here with a lobby on the fixed port that the address names.
    Lobby fixed;
    ASSERT_TRUE(fixed.start_lobby(place.folder, false, 7341));
    ASSERT_TRUE(fixed.account("ann", "secret-pw", "Ann"));
    snprintf(port_settings.lobby_address, sizeof port_settings.lobby_address, "ws://localhost:7341");
    ASSERT_EQ(lobby_hello_signin("ann", "secret-pw", 0), 1);
    ASSERT_TRUE(wait_until([] { return state() == 2; }, 10000));
    EXPECT_EQ(fixed.count_messages("signin\tann\tsecret-pw\t2026.12.07.2\t0"), 1);
}

// A redirect answer to the upgrade is a failed connection, whatever its status: the place it
// names (plain, on another host) is never asked.
TEST_F(Connection, ARedirectOfTheUpgradeIsAFailedConnection) {
    // The redirect's target is a working lobby that knows the same account, on another loopback
    // address. A client that followed the redirect would sign in there, and its events would show
    // it.
    Lobby other;
    ASSERT_TRUE(other.start_lobby(place.folder, false, 0, "127.0.0.2"));
    ASSERT_TRUE(other.account("ann", "secret-pw", "Ann"));
    const std::string to = "http://127.0.0.2:" + std::to_string(other["lobby"]) + "/lobby";
    for (const int status : {301, 302, 303, 307, 308}) {
        const std::string code = std::to_string(status);
        SCOPED_TRACE(code);
        ASSERT_TRUE(lobby.control("/redirect?path=/lobby&status=" + code + "&to=" + to));
        const std::string line = "online: no WebSocket from " + lobby.address() + " (its answer: " + code +
                                 ", a redirect, which is not followed)";
        // The log is shared by the five rounds and the line names the status, so the count is
        // taken just before the hello and must grow by one.
        const int lines = place.count(line);
        snprintf(port_settings.lobby_address, sizeof port_settings.lobby_address, "%s",
                 lobby.address().c_str());
        ASSERT_EQ(lobby_hello_signin("ann", "secret-pw", 0), 1);
        ASSERT_TRUE(wait_until([] { return state() == 3; }, 10000)) << state();
        EXPECT_EQ(end_reason(), "no_server");
        EXPECT_EQ(place.count(line), lines + 1);
        lobby_disconnect();
    }
    // One "GET /lobby" is expected for each of the five statuses: a failed upgrade is neither
    // repeated nor skipped.
    int asked = 0;
    for (const online_test::Event& e : lobby.events())
        asked += e.kind == "http" && e.text == "GET /lobby";
    EXPECT_EQ(asked, 5) << "the lobby's host was asked each time";
    EXPECT_TRUE(other.events().empty()) << "nothing reached 127.0.0.2";
    // The place answers and records what it is asked; without the redirect the lobby connects.
    EXPECT_EQ(online_test::http("127.0.0.2", other["lobby"], "GET", "/update/latest", ""), 200);
    EXPECT_EQ(other.events().size(), 1u);
    // Status 0 takes the redirect away again, so the same address now leads to a normal sign-in.
    ASSERT_TRUE(lobby.control("/redirect?path=/lobby&status=0"));
    ASSERT_TRUE(online_test::sign_in(lobby, "ann", "secret-pw", 0));
}

// Stands in for the hook that is told of each wiped buffer. The members are static because the
// hook is a plain function without an object; they count the wipes, the buffers still holding data
// and the wiped queue nodes.
struct WipeWatch {
    static int wipes, dirty, nodes;
    static void note(const void* bytes, size_t length, const char* what) {
        wipes++;
        for (size_t i = 0; i < length; i++)
            if (static_cast<const uint8_t*>(bytes)[i]) {
                // The break makes this a count of buffers, not bytes: one left with three bytes
                // set adds 1.
                dirty++;
                break;
            }
        if (strcmp(what, "queue node") == 0) nodes++;
    }
};
int WipeWatch::wipes, WipeWatch::dirty, WipeWatch::nodes;

TEST_F(Connection, SendQueueLimitsAndWipes) {
    // Set before signing in, so the wipes of the hello with the password are counted too.
    lobby_test_hooks.wiped = WipeWatch::note;
    ASSERT_TRUE(online_test::sign_in(lobby, "ann", "secret-pw", 1));
    // The hello holds the password until it is sent; once signed in, its buffer has to read as
    // zeros.
    const char* hello = lobby_pending_hello_for_tests();
    for (int i = 0; i < 400; i++)
        ASSERT_EQ(hello[i], 0);
    // The longest text is 16,447 characters, which with its terminator fills 16,448 bytes. One
    // more character gives -1, which means too long, while 0 is the answer of a full queue.
    std::string text(16448, 'x');
    EXPECT_EQ(lobby_send("%s", text.c_str()), -1);
    text.resize(16447);
    EXPECT_EQ(lobby_send("%s", text.c_str()), 1);
    const char* buffer = lobby_send_buffer_for_tests();
    for (int i = 0; i < 16448; i++)
        ASSERT_EQ(buffer[i], 0);
    // The long message has to leave the queue before it is held, or its 16 KB would lower the
    // number of messages that fit below.
    ASSERT_TRUE(lobby.wait_prefix("xxxx", 5000));

    // Another thread reads this flag, so it is stored atomically.
    __atomic_store_n(&lobby_test_hooks.hold_queue, 1, __ATOMIC_RELEASE);
    // "fill" and its tab take 5 bytes, so each message is 1,024 bytes and 1,024 of them make one
    // mebibyte.
    const std::string kilobyte(1024 - 5, 'k');
    int queued = 0, result = 1;
    // The limit of 2,000 ends the loop even if the queue never reports that it is full.
    while (result == 1 && queued < 2000) {
        result = lobby_send("fill\t%s", kilobyte.c_str());
        queued += result == 1;
    }
    EXPECT_EQ(result, 0);
    EXPECT_GE(queued, 1023);
    EXPECT_LE(queued, 1024);
    // A second refusal in a row adds no log line: the count below stays at 1 after two dropped
    // messages.
    EXPECT_EQ(lobby_send("fill\t%s", kilobyte.c_str()), 0);
    EXPECT_EQ(place.count("online: a message to the lobby dropped ("), 1);
    EXPECT_EQ(place.count(" bytes already waiting to be sent)"), 1);
    __atomic_store_n(&lobby_test_hooks.hold_queue, 0, __ATOMIC_RELEASE);
    // The result is not checked, because the queue may still be full at this moment.
    lobby_send("release"); // wakes the send thread
    // What was accepted before the queue filled up still arrives in full; only the refused
    // messages are lost.
    ASSERT_TRUE(lobby.wait_prefix("fill\t", 20000, queued));
    EXPECT_EQ(lobby_send("after"), 1);
    ASSERT_TRUE(lobby.wait_message("after", 5000));
    EXPECT_EQ(place.count("online: a message to the lobby dropped"), 1);
    // Held again so that three messages are still waiting at the disconnect, which gives them
    // 1,000 ms and then drops them. Dropped nodes have to be wiped like sent ones.
    __atomic_store_n(&lobby_test_hooks.hold_queue, 1, __ATOMIC_RELEASE);
    for (int i = 0; i < 3; i++)
        lobby_send("left %d", i);
    lobby_disconnect();
    __atomic_store_n(&lobby_test_hooks.hold_queue, 0, __ATOMIC_RELEASE);
    EXPECT_EQ(place.count("online: 3 messages to the lobby not sent in 1000 ms: dropped with the connection"),
              1);
    // At least 1,023 fill messages and the three left over, plus others such as the long text and
    // "after", bring the wiped nodes past 1,027.
    EXPECT_GE(WipeWatch::nodes, 1024 + 3);
    EXPECT_EQ(WipeWatch::dirty, 0);

    // Signing in again with the saved session reads the sealed file.
    lobby_lock();
    // With the copy in memory gone, the session can only come from the file.
    memset(&lobby_account, 0, sizeof lobby_account);
    lobby_unlock();
    const int wipes = WipeWatch::wipes;
    ASSERT_EQ(lobby_hello_session(), 1);
    ASSERT_TRUE(wait_until([] { return state() == 2; }, 10000));
    EXPECT_GT(WipeWatch::wipes, wipes);
    EXPECT_EQ(WipeWatch::dirty, 0);
}

TEST_F(Connection, PingEveryThirtySecondsAndEveryFiveDuringASet) {
    // On the test clock the 30 s and 5 s steps can be approached from below and then crossed,
    // without real waiting.
    TestClock clock;
    // The lobby answers each ping: without a word from it for the 30 s before the set, the set
    // would meet 15 s of its silence and make the connection again.
    ASSERT_TRUE(lobby.control("/pong?on=1"));
    ASSERT_TRUE(online_test::sign_in(lobby, "ann", "secret-pw", 1));
    ASSERT_TRUE(lobby.wait_message("edge\t1", 5000));
    ASSERT_TRUE(online_test::udp_passes(2));
    EXPECT_EQ(lobby.count_messages("ping"), 0);
    // 29 s is too early for a ping and 30.1 s, after the next step, is late enough.
    TestClock::advance(29000);
    ASSERT_TRUE(online_test::udp_passes(3));
    EXPECT_EQ(lobby.count_messages("ping"), 0);
    TestClock::advance(1100);
    ASSERT_TRUE(lobby.wait_message("ping", 5000));
    // The client has no use for "pong" and logs it as an unknown kind, which gives the test a sign
    // that the answer arrived before the set begins.
    ASSERT_TRUE(place.wait_for("(unknown kind): \"pong\"", 5000)); // its answer came
    // From here the online set counts as running, and the interval is measured from the last ping:
    // nothing at 4 s, the second ping by 5.1 s.
    netset_double.state = 3;
    TestClock::advance(4000);
    ASSERT_TRUE(online_test::udp_passes(3));
    EXPECT_EQ(lobby.count_messages("ping"), 1);
    TestClock::advance(1100);
    ASSERT_TRUE(lobby.wait_message("ping", 5000, 2));
    EXPECT_EQ(place.count("online: nothing from the lobby in 15 s"), 0);
    netset_double.state = 0;
}

TEST_F(Connection, ALobbyThatStopsMidSetIsConnectedAgain) {
    TestClock clock;
    ASSERT_TRUE(online_test::sign_in(lobby, "ann", "secret-pw", 1));
    ASSERT_TRUE(lobby.wait_message("edge\t1", 5000));
    netset_double.state = 3;
    // A stopped process keeps its sockets open, so the client sees no break, only silence. That is
    // the case the 15 s limit is for.
    ASSERT_TRUE(lobby.signal("STOP"));
    TestClock::advance(15100);
    ASSERT_TRUE(place.wait_for(
        "online: nothing from the lobby in 15 s during a set: its connection made again", 5000));
    ASSERT_TRUE(wait_until([] { return state() == 1; }, 5000));
    // Leaves the client trying against a lobby that still does not answer, before the lobby runs
    // again.
    Sleep(500);
    ASSERT_TRUE(lobby.signal("CONT"));
    ASSERT_TRUE(place.wait_for("online: the connection to the lobby made again", 30000));
    ASSERT_TRUE(wait_until([] { return state() == 2; }, 10000));
    EXPECT_EQ(place.count("online: back in the lobby "), 1);
    netset_double.state = 0;
}

TEST_F(Connection, DisconnectFromAStoppedLobbyEndsEveryThread) {
    ASSERT_TRUE(online_test::sign_in(lobby, "ann", "secret-pw", 1));
    ASSERT_TRUE(lobby.wait_message("edge\t1", 5000));
    ASSERT_TRUE(lobby.signal("STOP"));
    lobby_disconnect();
    EXPECT_EQ(lobby_threads_running(), 0);
    EXPECT_EQ(state(), 0);
    const std::string log = place.log();
    const size_t at = log.find("online: disconnected in ");
    ASSERT_NE(at, std::string::npos);
    // atoi reads the milliseconds that follow the text and stops at the first other character. The
    // limit keeps a lobby that never answers from holding up the disconnect.
    EXPECT_LT(atoi(log.c_str() + at + strlen("online: disconnected in ")), 4000);
    EXPECT_EQ(place.count("still runs"), 0);
    // The links may go a little after the disconnect has returned, so their count is waited for,
    // unlike the thread count above.
    ASSERT_TRUE(wait_until([] { return lobby_links_alive() == 0; }, 5000));
    ASSERT_TRUE(lobby.signal("CONT"));
    ASSERT_TRUE(online_test::sign_in(lobby, "ann", "secret-pw", 1));
}

TEST_F(Connection, HostileFramesAreRefusedWhole) {
    ASSERT_TRUE(online_test::sign_in(lobby, "ann", "secret-pw", 1));
    // The notice kind is the visible trace of a message that was taken, so each part below ends
    // with a notice whose name can be waited for.
    auto notice = [] {
        static LobbyState s;
        lobby_snapshot(&s);
        return std::string(s.notice_kind);
    };
    // 70,000 letters are more than the 65,535 bytes the client collects. The message has to be
    // dropped whole, with its remainder read and thrown away, so that the next one starts at its
    // own first byte.
    ASSERT_TRUE(lobby.control("/send", "notice\tbig\t" + std::string(70000, 'a')));
    ASSERT_TRUE(lobby.control("/send", "notice\tafter"));
    ASSERT_TRUE(wait_until([&] { return notice() == "after"; }, 5000));
    EXPECT_EQ(place.count("(65,535 bytes collected): \"notice\""), 1);
    EXPECT_EQ(place.count("(unknown kind)"), 0); // the long message's tail was not taken for another
    // Three frames make up one message: "noti", "ce", a tab and "frag", then "ments". They have to
    // be joined before they are read as "notice" with the field "fragments".
    ASSERT_TRUE(lobby.control("/frames", "text 0 " + online_test::hex("noti") + "\ncont 0 " +
                                             online_test::hex("ce\tfrag") + "\ncont 1 " +
                                             online_test::hex("ments")));
    ASSERT_TRUE(wait_until([&] { return notice() == "fragments"; }, 5000));
    ASSERT_TRUE(lobby.control("/frames", "binary 1 " + online_test::hex("notice\tbinary")));
    // The length of 17 keeps the NUL and "hidden" in the string; without it the text would end at
    // "nul". The client reads up to the NUL, so "hidden" never becomes part of the notice.
    ASSERT_TRUE(lobby.control("/send", std::string("notice\tnul\0hidden", 17)));
    ASSERT_TRUE(wait_until([&] { return notice() == "nul"; }, 5000));
    EXPECT_EQ(place.count("(a binary message): \"notice\""), 1);
    // None of these messages costs the connection.
    EXPECT_EQ(state(), 2);
}

TEST_F(Connection, ADisconnectDuringTheHandshakeLeavesNothingRunning) {
    // Stopped before the hello, so the connection can open but the upgrade gets no answer and the
    // receive thread is caught in the middle of the handshake.
    ASSERT_TRUE(lobby.signal("STOP"));
    snprintf(port_settings.lobby_address, sizeof port_settings.lobby_address, "%s", lobby.address().c_str());
    ASSERT_EQ(lobby_hello_signin("ann", "secret-pw", 1), 1);
    Sleep(300); // the receive thread waits for the upgrade's answer that does not come
    EXPECT_EQ(state(), 1);
    lobby_disconnect();
    EXPECT_EQ(lobby_threads_running(), 0);
    EXPECT_EQ(state(), 0);
    ASSERT_TRUE(lobby.signal("CONT"));
    ASSERT_TRUE(online_test::sign_in(lobby, "ann", "secret-pw", 1));
    ASSERT_TRUE(lobby.wait_message("delay\t-1", 5000));
    ASSERT_TRUE(online_test::udp_passes(3));
    // Just the second attempt's hello is there: the abandoned one sent nothing once the lobby ran
    // again.
    EXPECT_EQ(lobby.count_messages("signin\tann\tsecret-pw\t2026.12.07.2\t0"), 1);
    EXPECT_EQ(lobby.count_messages("delay\t-1"), 1);
    EXPECT_EQ(state(), 2);
}

} // namespace
