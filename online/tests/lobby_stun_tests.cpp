// The UDP thread's STUN requests and line probes against a scripted responder, with the TLS
// stand-in lobby at wss://127.0.0.2 (STUN and probes run only for a lobby elsewhere). Each test
// has the responder on a 127.0.0.x of its own, since the STUN port is fixed.
#include <gtest/gtest.h>

#include <stdio.h>
#include <string.h>

#include <string>

#include "online/lobby.h"
#include "online/lobby_internal.h"
#include "online/lobby_test.h"
#include "online/lobby_udp.h"
#include "online/tests/netset_double.h"
#include "online/tests/online_test_support.h"
#include "base/cfg.h"

namespace {

using online_test::Lobby;
using online_test::Place;
using online_test::Server;
using online_test::TestClock;
using online_test::wait_until;

// Checks what the client's UDP thread sends to a STUN responder and what it then tells the lobby.
// A test calls start with its own responder address and options, which resets the shared state,
// runs both servers and signs in; a TestClock, where used, is made before that so that the
// intervals are under the test's control. The responder's log gives the number of requests and
// probes, the lobby's messages show the resulting address and edge lines, and udp_passes gives the
// thread time to act before a test expects that nothing happened. Setting netset_double.state to 3
// keeps the line probes running.
struct Stun : testing::Test {
    Place place;
    Lobby lobby;
    Server responder;
    std::string host;
    void start(const char* stun_host, const char* options, bool tls = true) {
        host = stun_host;
        netset_double.state = 0;
        netset_double_reset_calls();
        lobby_lock();
        memset(&lobby_account, 0, sizeof lobby_account);
        lobby_unlock();
        ASSERT_TRUE(lobby.start_lobby(place.folder, tls));
        ASSERT_TRUE(lobby.account("ann", "pw", "Ann"));
        ASSERT_TRUE(responder.start("/usr/bin/python3 -B '" + online_test::scripts_folder() +
                                        "/stun_responder.py' --host " + host + " " + options,
                                    place.folder, "responder"));
        // Set before the sign-in, so that the first request after it already goes to this test's
        // responder.
        online_test::set_env("VEXA_ONLINE_TEST_STUN_HOST", host.c_str());
        ASSERT_TRUE(online_test::sign_in(lobby, "ann", "pw", 1, tls));
    }
    void TearDown() override {
        // The lobby and the responder are members and are destroyed only after TearDown, so the
        // client lets go of its connection while both still run.
        lobby_disconnect();
        netset_double.state = 0;
    }
    int count(const char* what) const {
        std::string text;
        online_test::http("127.0.0.1", responder["control"], "GET", "/log", "", &text);
        int n = 0;
        for (const std::string& line : test_files::lines(text)) {
            char name[16];
            int value = 0;
            // The last line with the name wins, so the values are running totals: 1 followed by 2
            // gives 2. A name not yet logged, or no answer from the responder, gives 0.
            if (sscanf(line.c_str(), "%15s %d", name, &value) == 2 && strcmp(name, what) == 0) n = value;
        }
        return n;
    }
    bool wait_count(const char* what, int n, unsigned ms = 3000) const {
        // At least n, since the thread may send again between two polls; tests that need an exact
        // number compare count afterwards.
        return wait_until([&] { return count(what) >= n; }, ms);
    }
    bool mode(const std::string& query) const {
        return online_test::http("127.0.0.1", responder["control"], "POST", "/mode?" + query, "") == 200;
    }
    // The message the lobby should get: the address and port seen from outside, then the local
    // ones. A world_port of 0 stands for the UDP port itself, as nothing translates ports on the
    // loopback.
    static std::string address(const char* world, int world_port) {
        const int port = lobby_udp_port();
        return "address\t" + std::string(world) + "\t" + std::to_string(world_port ? world_port : port) +
               "\t127.0.0.1\t" + std::to_string(port);
    }
};

TEST_F(Stun, AMismatchedTransactionIsPassedOverAndAskedAgainTenTimesAtMost) {
    TestClock clock;
    start("127.0.0.11", "--address wrong-id");
    ASSERT_TRUE(wait_count("address", 1));
    // Half a second on, the thread has had its passes and still has not asked again; each full
    // second below brings one more request, up to the tenth.
    TestClock::advance(500);
    ASSERT_TRUE(online_test::udp_passes(3));
    EXPECT_EQ(count("address"), 1); // not yet a second after the first
    for (int n = 2; n <= 10; n++) {
        TestClock::advance(1000);
        ASSERT_TRUE(wait_count("address", n)) << n;
    }
    // Four more seconds would bring four more requests if there were no limit.
    for (int i = 0; i < 4; i++) {
        TestClock::advance(1000);
        ASSERT_TRUE(online_test::udp_passes(2));
    }
    EXPECT_EQ(count("address"), 10);
    EXPECT_EQ(lobby.count_prefix("address\t"), 0);
    EXPECT_EQ(place.count("online: a STUN answer not taken (another transaction's)"), 10);
}

TEST_F(Stun, AfterASuccessOnceInFiveMinutesAndAnUnchangedAddressSendsNothing) {
    TestClock clock;
    start("127.0.0.12", "--address good");
    ASSERT_TRUE(lobby.wait_message(address("127.0.0.1", 0), 5000));
    ASSERT_TRUE(wait_count("address", 1));
    // One millisecond short of the five minutes (300000 ms); the 2 ms added below take it just
    // past them.
    TestClock::advance(299999);
    ASSERT_TRUE(online_test::udp_passes(3));
    EXPECT_EQ(count("address"), 1);
    TestClock::advance(2);
    ASSERT_TRUE(wait_count("address", 2));
    ASSERT_TRUE(online_test::udp_passes(3));
    // The second answer held the same address, so neither the message nor the log line is
    // repeated.
    EXPECT_EQ(lobby.count_prefix("address\t"), 1);
    EXPECT_EQ(place.count("online: this game's address: "), 1);
}

TEST_F(Stun, TheFirstIPv4AddressIsTakenAndAWalkPastTheEndStops) {
    TestClock clock;
    // The answer lists an IPv6 address ahead of the IPv4 one, which has to be skipped and not end
    // the search.
    start("127.0.0.13", "--address v6-first --mapped 198.51.100.7:4000");
    ASSERT_TRUE(lobby.wait_message(address("198.51.100.7", 4000), 5000));
    ASSERT_TRUE(mode("address=past-end"));
    // Exactly five minutes after the success the next request goes out; its malformed answer is
    // logged and leaves the lobby with the one address it has.
    TestClock::advance(300000);
    ASSERT_TRUE(wait_count("address", 2));
    ASSERT_TRUE(place.wait_for("online: a STUN answer not taken (an attribute runs past its end)", 3000));
    EXPECT_EQ(lobby.count_prefix("address\t"), 1);
}

TEST_F(Stun, EdgeGoesAgainOnlyAfterAChangeOfMoreThanTwoMilliseconds) {
    TestClock clock;
    // The responder holds each answer back, which leaves time to move the clock between a probe
    // and its answer.
    start("127.0.0.14", "--probe answer --delay 600");
    // Each probe's round trip is what the clock moves while its answer is on its way.
    ASSERT_TRUE(wait_count("probe", 1));
    TestClock::advance(30);
    ASSERT_TRUE(lobby.wait_message("edge\t30", 5000));
    // Makes the next probe due. It measures 29 after the 30 already sent, a change of 1 ms, so no
    // message follows; the third measures 10 and is sent.
    TestClock::advance(400);
    ASSERT_TRUE(wait_count("probe", 2));
    TestClock::advance(29);
    // Real time, longer than the responder's delay of 600, so the answer is in before the count is
    // checked.
    Sleep(900);
    ASSERT_TRUE(online_test::udp_passes(2));
    EXPECT_EQ(lobby.count_prefix("edge\t"), 1);
    TestClock::advance(400);
    ASSERT_TRUE(wait_count("probe", 3));
    TestClock::advance(10);
    ASSERT_TRUE(lobby.wait_message("edge\t10", 5000));
    EXPECT_EQ(lobby.count_prefix("edge\t"), 2);
}

TEST_F(Stun, ProbeAnswersFromAnotherPortAreIgnored) {
    // The answers come from a port other than the one asked, so they are logged and measure
    // nothing, and no edge message is sent.
    start("127.0.0.15", "--probe other-port");
    ASSERT_TRUE(wait_count("probe", 3, 5000));
    ASSERT_TRUE(place.wait_for("online: a line probe's answer not taken (not from the STUN server)", 3000));
    ASSERT_TRUE(online_test::udp_passes(3));
    EXPECT_EQ(lobby.count_prefix("edge\t"), 0);
}

TEST_F(Stun, AllProbesLostSetNoFlagAndThirtyPercentTheLossFlag) {
    start("127.0.0.16", "--probe silent");
    // The set runs longer than the 15 s of lobby silence that make the connection again.
    ASSERT_TRUE(lobby.control("/pong?on=1"));
    netset_double.state = 3;
    // Sixteen probes without a single answer raise no flag; the partial loss set up below does.
    ASSERT_TRUE(wait_count("probe", 16, 10000));
    EXPECT_EQ(lobby_own_line_flags(), 0);
    EXPECT_EQ(place.count("own line has"), 0);
    ASSERT_TRUE(mode("probe=drop30"));
    netset_double.state = 0; // probing stops and starts again: the table is cleared
    // The thread has to see state 0 before it goes back to 3, or the table would keep the
    // unanswered probes and spoil the percentage.
    ASSERT_TRUE(online_test::udp_passes(2));
    netset_double.state = 3;
    ASSERT_TRUE(wait_until([] { return (lobby_own_line_flags() & LOBBY_LINE_LOSS) != 0; }, 15000));
    // Once twenty more probes count, the percentage is that of the line.
    ASSERT_TRUE(wait_count("probe", count("probe") + 24, 15000));
    EXPECT_NE(lobby_own_line_flags() & LOBBY_LINE_LOSS, 0);
    // Five points either way of the 30 percent dropped: with twenty probes counted, that is 5 to 7
    // lost.
    EXPECT_GE(lobby_own_loss(), 25);
    EXPECT_LE(lobby_own_loss(), 35);
    EXPECT_EQ(place.count("online: this player's own line has packet loss ("), 1);
    EXPECT_EQ(lobby.count_prefix("address\t"), 1);
}

TEST_F(Stun, ALocalLobbyAsksTheResponderNothing) {
    start("127.0.0.17", "--address good", false);
    // For a lobby on this machine an edge of 1 is sent without measuring, as the probe count of 0
    // below shows.
    ASSERT_TRUE(lobby.wait_message("edge\t1", 5000));
    ASSERT_TRUE(lobby.wait_message(address("127.0.0.1", 0), 5000));
    netset_double.state = 3;
    // The set's state is one in which probes would run, so this second and a half gives them the
    // chance to appear.
    Sleep(1500);
    EXPECT_EQ(count("address"), 0);
    EXPECT_EQ(count("probe"), 0);
}

TEST_F(Stun, TheUdpThreadSurvivesOddDatagrams) {
    start("127.0.0.18", "--address good", false);
    ASSERT_TRUE(lobby.wait_message("edge\t1", 5000));
    const int port = lobby_udp_port();
    online_test::UdpSocket peer;
    std::string big(2000, 'x');
    ASSERT_TRUE(peer.send_to("127.0.0.1", port, big.data(), int(big.size())));
    ASSERT_TRUE(peer.send_to("127.0.0.1", port, "", 0));
    sockaddr_in closed = {};
    closed.sin_family = AF_INET;
    closed.sin_port = htons(9); // nothing listens: the answer is a port-unreachable
    closed.sin_addr.s_addr = htonl(0x7F000001);
    // Sent from the thread's own socket: on Windows the port-unreachable reply can make a later
    // receive on that socket fail, and the thread has to carry on after it.
    lobby_udp_send("nobody", 6, &closed);
    ASSERT_TRUE(online_test::udp_passes(3));
    ASSERT_TRUE(peer.send_to("127.0.0.1", port, "Gset", 4));
    ASSERT_TRUE(peer.send_to("127.0.0.1", port, "VQuality", 8));
    ASSERT_TRUE(peer.send_to("127.0.0.1", port, "V", 1));
    ASSERT_TRUE(wait_until(
        [] {
            NetsetCalls c;
            netset_double_calls(&c);
            // Two datagrams are handed on to the set's filter, and the last has 8 bytes, which
            // only VQuality does.
            return c.filtered == 2;
        },
        5000));
    NetsetCalls c;
    netset_double_calls(&c);
    EXPECT_EQ(c.filtered_length, 8);
    // Counts the calls made into the set while the lobby lock was held; the UDP thread must make
    // none.
    EXPECT_EQ(c.under_lobby_lock, 0);
    ASSERT_TRUE(place.wait_for("online: a STUN answer not taken (shorter than a STUN header)", 3000));
    EXPECT_TRUE(online_test::udp_passes(3));
}

} // namespace
