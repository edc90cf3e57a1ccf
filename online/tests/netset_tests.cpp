// The online set on its own, on a test clock: the "set" message's reading, meeting the other
// player (a scripted peer signing its packets with the set key), the control packets' reader,
// silence and leaving, and what the lobby is told. The set's datagrams and lobby messages are
// captured before they would go out.
#include <winsock2.h>
#include <windows.h>

#include <gtest/gtest.h>
#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "online/lobby_test.h"
#include "online/netset.h"
#include "online/netset_internal.h"
#include "online/tests/netset_test_clock.h"
#include "online/tests/online_test_support.h"
#include "base/cfg.h"
#include "hud/hud.h"

namespace {

// Drives the online set's state machine by hand, with no thread, network or real time behind it. A
// test begins a set with start(), feeds signed datagrams through in() and moves g_now itself. It
// then calls netset_update(), which returns 0 for nothing new, 1 once when the other is met and 2
// once when a met set ends. What the set would send lands in g_out and g_lobby through the test
// hooks, and netset, the banner and the log show the rest. meet() must come before a running set,
// and running() builds on it by writing the session fields directly.
uint64_t& g_now = netset_test::now;
std::vector<std::string>& g_lobby = netset_test::lobby;
using netset_test::lobby_sent;
using netset_test::now_ms;
using netset_test::sleep_ms;

// One datagram the set tried to send, with its bytes copied so that a test can read them after the
// sending call has returned.
struct Datagram {
    std::vector<uint8_t> bytes;
    sockaddr_in to;
};
std::vector<Datagram> g_out;
// Stands in for the socket while netset_test_hooks.sent points here. Tests read the newest
// datagram with g_out.back(), so the order of sending is kept.
void datagram_sent(const uint8_t* bytes, int length, const sockaddr_in* address) {
    g_out.push_back({std::vector<uint8_t>(bytes, bytes + length), *address});
}

// The same key as KEY in text form. Its second half is in capitals, so packets signed with KEY are
// taken only if both cases of the digits are read alike.
const char KEY_TEXT[] = "00112233445566778899aabbccddeeff00112233445566778899AABBCCDDEEFF";
const uint8_t KEY[32] = {0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99, 0xaa,
                         0xbb, 0xcc, 0xdd, 0xee, 0xff, 0x00, 0x11, 0x22, 0x33, 0x44, 0x55,
                         0x66, 0x77, 0x88, 0x99, 0xaa, 0xbb, 0xcc, 0xdd, 0xee, 0xff};

sockaddr_in address(const char* dotted, int port) {
    sockaddr_in a = {};
    a.sin_family = AF_INET;
    a.sin_port = htons(uint16_t(port));
    a.sin_addr.s_addr = inet_addr(dotted);
    return a;
}

// Writes the low byte first, the order of the clocks and chat numbers in the packets: 900 is 0x384
// and becomes 84 03 00 00.
void put32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        p[i] = uint8_t(v >> (8 * i));
}
// The inverse of put32. Each byte is widened to uint32_t before the shift, so a high byte of 0x80
// or more does not shift into the sign of an int.
uint32_t get32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

class NetSetTest : public ::testing::Test {
  protected:
    // Built before SetUp and destroyed after TearDown. Its constructor sets online_delay to -1,
    // which SetUp then replaces with 2, and its destructor disconnects the lobby once the hooks
    // and the test clock are gone.
    online_test::Place place;
    sockaddr_in peer = address("127.0.0.1", 40001);

    void SetUp() override {
        // Static because lobby_set_clock is handed its address, which must outlive this function.
        static const LobbyClock clock = {now_ms, sleep_ms};
        lobby_set_clock(&clock);
        lobby_test_hooks.sent = lobby_sent;
        netset_test_hooks.sent = datagram_sent;
        // The captures, the set and the banner are globals shared by all the tests, so each test
        // starts by clearing them. g_now is not put back: it runs on from one test to the next,
        // and tests must count time from its present value.
        g_lobby.clear();
        g_out.clear();
        memset(&netset, 0, sizeof netset);
        memset(&hud_corner.banner, 0, sizeof hud_corner.banner);
        port_settings.online_delay = 2;
    }
    void TearDown() override {
        // The hooks come off and the set is wiped before the clock is given back, so nothing of
        // this test is left for the next one to run on.
        lobby_test_hooks.sent = nullptr;
        netset_test_hooks.sent = nullptr;
        memset(&netset, 0, sizeof netset);
        lobby_set_clock(nullptr);
    }

    // The start message of a set in which we are side 1 and Orrin is the other. The port is an int
    // so that a test can pass one too large for a port, such as 65536, and the key is text so that
    // it can be malformed.
    static NetSetStart start(const char* dotted = "127.0.0.1", int port = 40001, const char* key = KEY_TEXT) {
        NetSetStart s = {};
        s.side = 1;
        s.first_to = 2;
        s.game_type = 1;
        s.quick_select = 1;
        snprintf(s.peer_name, sizeof s.peer_name, "Orrin");
        snprintf(s.peer_address, sizeof s.peer_address, "%s", dotted);
        s.peer_port = port;
        snprintf(s.set_key, sizeof s.set_key, "%s", key);
        s.random_start = 77;
        return s;
    }

    // A packet of the other player (side 2), signed with a key.
    static std::vector<uint8_t> packet(int kind, const std::vector<uint8_t>& body, const uint8_t* key = KEY) {
        // The buffer is larger than any packet made here, the longest body being 26 bytes. It is
        // cut to the length netset_make_packet returns, because the reader checks lengths exactly.
        std::vector<uint8_t> out(200);
        const int n =
            netset_make_packet(key, kind, body.data(), int(body.size()), out.data(), int(out.size()));
        out.resize(size_t(n));
        return out;
    }
    // Body layout: the sender's side at 0, the sender's clock at 2 and the clock it last heard
    // from us at 6. An echo of 0 says it has not heard us yet.
    static std::vector<uint8_t> hello(uint32_t their_clock, uint32_t echoed, const uint8_t* key = KEY) {
        std::vector<uint8_t> body(14, 0);
        body[0] = 2;
        put32(&body[2], their_clock);
        put32(&body[6], echoed);
        return packet(SET_HELLO, body, key);
    }
    // The clock is low byte first but the sequence at 16 is high byte first: sequence 300 is
    // stored as 01 2C. The clock has to rise from packet to packet, or the report looks like a
    // replay.
    static std::vector<uint8_t> quality(uint32_t their_clock, uint16_t sequence) {
        std::vector<uint8_t> body(25, 0);
        put32(&body[0], their_clock);
        body[16] = uint8_t(sequence >> 8);
        body[17] = uint8_t(sequence);
        body[20] = 1;
        put32(&body[21], uint32_t(-1));
        return packet(SET_QUALITY, body);
    }
    // Hands over a datagram as if it had just arrived from that address. The shorter form uses the
    // peer's.
    void in(const std::vector<uint8_t>& bytes, const sockaddr_in& from) {
        netset_packet_in(bytes.data(), int(bytes.size()), &from);
    }
    void in(const std::vector<uint8_t>& bytes) { in(bytes, peer); }
    // Counts whole messages only, so "abandon" does not match "abandon\tleft".
    int said(const std::string& message) const {
        int n = 0;
        for (const std::string& m : g_lobby)
            n += m == message;
        return n;
    }
    // Meets the peer: our hellos go out, the peer's hello reports hearing ours.
    void meet() {
        const NetSetStart s = start();
        netset_begin(&s);
        ASSERT_EQ(netset_state(), NETSET_MEETING);
        ASSERT_EQ(netset_update(), 0);
        ASSERT_FALSE(g_out.empty());
        // Three bytes stand before the body and the clock is at 2 in it, so our clock is at byte 5
        // of the packet. The peer must echo this very value to show that it heard us.
        const uint32_t ours = get32(&g_out.back().bytes[5]);
        g_now += 20;
        in(hello(900, ours));
        ASSERT_EQ(netset_update(), 1);
        ASSERT_EQ(netset_state(), NETSET_MET);
    }
    // The set as running frames (the session itself is not opened here).
    void running() {
        // The state is set by hand after a real meeting, so the peer's address and the key are
        // those the set itself took in. last_heard and session_started_at must be set to now: left
        // at older values they would bring on the silence or start limit. Both are 32 bits, hence
        // the casts.
        meet();
        netset.state = NETSET_RUNNING;
        netset.session_running = 1;
        netset.last_heard = uint32_t(g_now);
        netset.session_started_at = uint32_t(g_now);
    }
};

TEST_F(NetSetTest, TheSetMessageIsReadAsTheLobbyGivesIt) {
    // A setting of -1 gives a dynamic delay that starts at 0. A fixed setting is used as it is up
    // to 3, so 5 becomes 3 and 1 stays 1. The rows with NETSET_NONE are refused at netset_begin.
    struct Case {
        const char* address;
        int port;
        const char* key;
        int setting;
        int state, delay, dynamic;
        const char* line;
    } cases[] = {
        {"127.0.0.1", 40001, KEY_TEXT, -1, NETSET_MEETING, 0, 1, "own delay 0"},
        {"127.0.0.1", 40001, KEY_TEXT, 5, NETSET_MEETING, 3, 0, "own delay 3"},
        {"127.0.0.1", 40001, KEY_TEXT, 1, NETSET_MEETING, 1, 0, "own delay 1"},
        {"not an address", 40001, KEY_TEXT, 1, NETSET_NONE, 0, 0, "the set's other player has no address"},
        {"0.0.0.0", 40001, KEY_TEXT, 1, NETSET_NONE, 0, 0, "has no address"},
        {"255.255.255.255", 40001, KEY_TEXT, 1, NETSET_NONE, 0, 0, "has no address"},
        {"224.0.0.5", 40001, KEY_TEXT, 1, NETSET_NONE, 0, 0, "has no address"},
        {"127.0.0.1", 0, KEY_TEXT, 1, NETSET_NONE, 0, 0, "has no address"},
        {"127.0.0.1", 65536, KEY_TEXT, 1, NETSET_NONE, 0, 0, "has no address"},
        {"127.0.0.256", 40001, KEY_TEXT, 1, NETSET_NONE, 0, 0, "has no address"},
        {"127.0.0.1", 40001, "00112233", 1, NETSET_NONE, 0, 0, "is not 64 hexadecimal digits"},
        {"127.0.0.1", 40001, "zz112233445566778899aabbccddeeff00112233445566778899aabbccddeeff", 1,
         NETSET_NONE, 0, 0, "is not 64 hexadecimal digits"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.address) + " " + c.key);
        // The rows share one fixture, so the set, the lobby messages and the banner of the row
        // before are cleared by hand.
        memset(&netset, 0, sizeof netset);
        g_lobby.clear();
        hud_corner.banner[0] = 0;
        port_settings.online_delay = c.setting;
        NetSetStart s = start(c.address, c.port, c.key);
        netset_begin(&s);
        EXPECT_EQ(netset_state(), c.state);
        EXPECT_NE(place.log().find(c.line), std::string::npos);
        if (c.state == NETSET_NONE) {
            // A refused set still has to tell the lobby, or the other player would be left waiting
            // for a meeting that never starts.
            EXPECT_EQ(said("abandon\tunreached"), 1) << "at once, without meeting";
            EXPECT_STREQ(hud_corner.banner, "The other player cannot be reached.");
            uint8_t zero[32] = {};
            EXPECT_EQ(memcmp(netset.set_key, zero, 32), 0) << "no key is kept";
        } else {
            EXPECT_EQ(netset.counters[C_OWN_DELAY], uint32_t(c.delay));
            EXPECT_EQ(netset.counters[C_DYNAMIC], uint32_t(c.dynamic));
            EXPECT_TRUE(g_lobby.empty());
        }
    }
}

TEST_F(NetSetTest, AFurtherSetWhileOneRunsIsRefusedAndKeepsTheFirst) {
    meet();
    // Another name and address, so that any field overwritten by the refused set would show. The
    // first set must keep both its state and its peer's name.
    NetSetStart other = start("127.0.0.9", 40009);
    snprintf(other.peer_name, sizeof other.peer_name, "Talwyn");
    netset_begin(&other);
    EXPECT_EQ(netset_state(), NETSET_MET);
    EXPECT_STREQ(netset.peer_name, "Orrin");
    EXPECT_EQ(place.count("online: a set with Talwyn was refused: a set is already under way"), 1);
}

TEST_F(NetSetTest, TheOtherIsMetWhenItsHelloReportsHearingOurs) {
    NetSetStart s = start();
    snprintf(s.second_address, sizeof s.second_address, "127.0.0.7");
    s.second_port = 40007;
    netset_begin(&s);
    // The first pass sends at once, without waiting 100 ms.
    EXPECT_EQ(netset_update(), 0);
    // A hello every 100 ms to the peer and, until the other's hello came, the second address.
    ASSERT_EQ(g_out.size(), 2u);
    EXPECT_EQ(g_out[0].to.sin_port, htons(40001));
    EXPECT_EQ(g_out[1].to.sin_port, htons(40007));
    EXPECT_EQ(g_out[0].bytes.size(), size_t(SET_HELLO_BYTES));
    // Times from the start: 0 ms sends two hellos, 50 ms none, 110 ms one more. The peer's hello
    // at 50 ms stops the sending to the second address but does not meet it, since its echo is 0.
    g_now += 50;
    netset_update();
    EXPECT_EQ(g_out.size(), 2u) << "not yet 100 ms";
    in(hello(900, 0)); // heard, but it does not hear us yet
    EXPECT_EQ(netset_update(), 0);
    g_now += 60;
    netset_update();
    EXPECT_EQ(g_out.size(), 3u) << "only to the peer once its hello came";
    const uint32_t ours = get32(&g_out.back().bytes[5]);
    // The echo is at 6 in the body, so at byte 9 of the packet.
    EXPECT_EQ(get32(&g_out.back().bytes[9]), 900u) << "our hello echoes its clock";
    // The peer echoes the hello sent at 110 ms and its answer comes in at 140 ms, which gives the
    // 30 ms in the log line.
    g_now += 30;
    in(hello(950, ours));
    EXPECT_EQ(netset_update(), 1);
    // The meeting is reported by one pass only, while the state stays NETSET_MET.
    EXPECT_EQ(netset_update(), 0);
    EXPECT_EQ(netset_state(), NETSET_MET);
    EXPECT_EQ(place.count("online: met Orrin, 30 ms there and back"), 1);
}

// Three ways of not being met must end alike: nothing arrives, hellos fail the key check although
// they carry an echo, or good hellos keep coming with an echo of 0. The last shows that being
// heard from does not extend the six seconds.
TEST_F(NetSetTest, AnUnmetSetGivesUpAfterSixSecondsAsUnreached) {
    struct Case {
        const char* what;
        int kind; // 0 nothing, 1 a hello under another key, 2 a hello that never hears ours
    } cases[] = {{"silence", 0}, {"another key", 1}, {"never hears us", 2}};
    uint8_t other_key[32];
    memset(other_key, 0x5A, sizeof other_key);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        memset(&netset, 0, sizeof netset);
        g_lobby.clear();
        NetSetStart s = start();
        netset_begin(&s);
        // Sixty passes run at 0 to 5,900 ms and all must still be meeting. The clock then stands
        // at 6,000, and one more millisecond takes it past the limit.
        for (int t = 0; t < 60; ++t) {
            if (c.kind == 1) in(hello(900 + t, 1, other_key));
            if (c.kind == 2) in(hello(900 + t, 0));
            EXPECT_EQ(netset_update(), 0);
            EXPECT_EQ(netset_state(), NETSET_MEETING);
            g_now += 100;
        }
        g_now += 1;
        // A set that was never met returns 0 here, not 2. The caller learns of it from
        // netset_unreached_name, which gives the name once and then 0.
        EXPECT_EQ(netset_update(), 0) << "no end is reported";
        EXPECT_EQ(netset_state(), NETSET_NONE);
        EXPECT_EQ(said("abandon\tunreached"), 1);
        char name[16] = "";
        EXPECT_EQ(netset_unreached_name(name), 1);
        EXPECT_STREQ(name, "Orrin");
        EXPECT_EQ(netset_unreached_name(name), 0) << "answered once";
    }
    // One line for each of the three cases, as they share one log.
    EXPECT_EQ(place.count("online: Orrin could not be reached"), 3);
}

TEST_F(NetSetTest, ControlPacketsOfTheWrongLengthOrTagAreDropped) {
    meet();
    const uint32_t heard = netset.last_heard;
    // Moves the clock off the time of meeting, so that a packet that is taken must change
    // last_heard.
    g_now += 500;
    // A packet counts as taken if it moves last_heard. The table tries lengths on, just under and
    // just over the right one, and a kind that is none of the control kinds. A leaving notice of
    // the right length, an empty body, is not listed because it would end the set.
    struct Case {
        int kind;
        int body; // body bytes
        bool taken;
    } cases[] = {
        {SET_HELLO, 14, true},    {SET_HELLO, 13, false},   {SET_HELLO, 15, false},  {SET_LEAVING, 1, false},
        {SET_CHAT_ACK, 4, true},  {SET_CHAT_ACK, 5, false}, {SET_QUALITY, 25, true}, {SET_QUALITY, 24, false},
        {SET_QUALITY, 26, false}, {SET_CHAT, 5, true},      {SET_CHAT, 4, false},    {2, 14, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind * 100 + c.body);
        netset.last_heard = heard;
        std::vector<uint8_t> body(size_t(c.body), 0);
        if (c.kind == SET_HELLO) body[0] = 2;
        // Hellos and quality reports carry a clock that must be newer than those before. The
        // current time serves, since it grows by 1,100 ms with each row, so a refusal here is due
        // to the length and not to age.
        if (c.kind == SET_QUALITY || c.kind == SET_HELLO)
            put32(&body[c.kind == SET_HELLO ? 2 : 0], uint32_t(g_now));
        in(packet(c.kind, body));
        EXPECT_EQ(netset.last_heard != heard, c.taken);
        g_now += 1100;
    }
    // A wrong tag, a cut packet, a changed byte.
    netset.last_heard = heard;
    std::vector<uint8_t> p = hello(uint32_t(g_now), 1);
    p[0] = 'W';
    in(p);
    p = hello(uint32_t(g_now), 1);
    // Byte 6 lies inside the hello's clock. The length and kind stay right, so the tag is the only
    // thing that gives the change away.
    p[6] ^= 1;
    in(p);
    p.resize(10);
    in(p);
    EXPECT_EQ(netset.last_heard, heard);
    EXPECT_EQ(place.count("online: a datagram of the set with a wrong tag was dropped (more are counted)"),
              1);
}

TEST_F(NetSetTest, OurOwnPacketComingBackNeverEndsTheSet) {
    running();
    netset_send_leaving();
    ASSERT_FALSE(g_out.empty());
    // Copied out, because g_out may grow and move its elements while the packet is being handled.
    const std::vector<uint8_t> ours = g_out.back().bytes;
    ASSERT_EQ(ours.size(), size_t(SET_LEAVING_BYTES));
    // It comes from the peer's address, so the address alone cannot tell it from a real notice.
    // Had it been taken for the other's, peer_gone would be set and the next pass would end the
    // set.
    in(ours); // reflected back from the peer's address
    EXPECT_EQ(netset.peer_gone, 0);
    EXPECT_EQ(netset_update(), 0);
    EXPECT_EQ(netset_state(), NETSET_RUNNING);
}

TEST_F(NetSetTest, TheOthersLeavingNoticeEndsTheSet) {
    running();
    // The packet only marks the peer as gone. The next netset_update() ends the set, tells the
    // lobby and sets the banner.
    in(packet(SET_LEAVING, {}));
    EXPECT_EQ(netset_update(), 2);
    EXPECT_EQ(netset_update(), 0) << "the end is reported once";
    EXPECT_EQ(netset_state(), NETSET_NONE);
    EXPECT_EQ(said("abandon\tgone"), 1);
    EXPECT_STREQ(hud_corner.banner, "The other player left the set.");
    EXPECT_EQ(place.count("online: the set ended early (the other player left)"), 1);
}

TEST_F(NetSetTest, RollbackPacketsComeOnlyFromThePeerAndCapturesDoNotMoveIt) {
    running();
    // A first byte of 'G' marks a rollback packet. It carries no tag of the set, so its sender's
    // address is what it is judged by: the stranger's is not counted, the peer's is.
    const uint8_t g[] = {'G', 1, 2, 7, 0, 9, 9};
    const sockaddr_in stranger = address("127.0.0.66", 40066);
    netset_packet_in(g, sizeof g, &stranger);
    EXPECT_EQ(netset.line.windows[netset.line.window].rollback_received, 0u);
    netset_packet_in(g, sizeof g, &peer);
    EXPECT_EQ(netset.line.windows[netset.line.window].rollback_received, 1u);

    // A captured hello replayed from elsewhere: its clock is not newer than one seen.
    const std::vector<uint8_t> captured = hello(900, 1);
    // Two seconds on, the limit of one move a second cannot be what holds the peer's address. The
    // hello is refused as a source because its clock, 900, equals the one meet() already used.
    g_now += 2000;
    in(captured, stranger);
    EXPECT_EQ(netset.peer_address.sin_addr.s_addr, peer.sin_addr.s_addr);
    // A newer packet from a new address moves the peer (its line logged), at most once a second.
    in(quality(5000, 1), stranger);
    EXPECT_EQ(netset.peer_address.sin_addr.s_addr, stranger.sin_addr.s_addr);
    EXPECT_EQ(place.count("online: the other's packets come from 127.0.0.66:40066 (taken)"), 1);
    // This report is newer than the last, but the clock has not moved since the peer's address
    // changed, so the address stays where it is.
    in(quality(5001, 2), peer);
    EXPECT_EQ(netset.peer_address.sin_addr.s_addr, stranger.sin_addr.s_addr) << "not within a second";
}

TEST_F(NetSetTest, QualityReportsCountIntoTheWindowsBySequence) {
    running();
    // Traced: 10 opens the count with 1 of 1, and 11 makes 2 of 2. 14 skips 12 and 13, so three
    // more are expected and one received: 3 of 5. The second 14 adds nothing. 30015 is too far
    // ahead and is ignored, and 15 then counts as the next after 14, giving 4 of 6, which shows
    // that the jump did not move the last sequence.
    struct Step {
        uint16_t sequence;
        uint32_t expected, received;
    } steps[] = {{10, 1, 1}, {11, 2, 2}, {14, 5, 3}, {14, 5, 3}, {uint16_t(14 + 30001), 5, 3}, {15, 6, 4}};
    uint32_t clock = 7000;
    for (const Step& s : steps) {
        // The clock rises even for the repeated sequence, so it is the sequence that decides and
        // not the age of the packet.
        in(quality(++clock, s.sequence));
        const NetWindow& w = netset.line.windows[netset.line.window];
        EXPECT_EQ(w.quality_expected, s.expected) << s.sequence;
        EXPECT_EQ(w.quality_received, s.received) << s.sequence;
    }
}

TEST_F(NetSetTest, ChatTextsAreKeptInOrderAndAcknowledged) {
    running();
    // A chat body is the text's number in four bytes, its length, then its characters. This is
    // text 0 with five characters, one of them the control character 7.
    std::vector<uint8_t> body = {0, 0, 0, 0, 5, 'h', 'i', 0x07, '!', '?'};
    in(packet(SET_CHAT, body));
    char text[101];
    ASSERT_EQ(netset_chat_take(text), 1);
    EXPECT_STREQ(text, "hi!?") << "the control character is stripped";
    EXPECT_EQ(netset_chat_take(text), 0);
    ASSERT_FALSE(g_out.empty());
    EXPECT_EQ(g_out.back().bytes.size(), size_t(SET_ACK_BYTES));
    EXPECT_EQ(get32(&g_out.back().bytes[3]), 1u) << "it acknowledges the next number expected";

    // Eight texts wait; a ninth is refused; an acknowledgement not ahead drops nothing.
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(netset_chat_send("text"), 1);
    EXPECT_EQ(netset_chat_send("ninth"), 0);
    EXPECT_EQ(netset_chat_send(""), 0);
    in(packet(SET_CHAT_ACK, {0, 0, 0, 0}));
    EXPECT_EQ(netset.chat.out_count, 8);
    // An acknowledgement names the next number expected: 3 drops texts 0, 1 and 2 and leaves 3 to
    // 7. One of 9 is ignored, as the highest that could be true is 8.
    in(packet(SET_CHAT_ACK, {3, 0, 0, 0}));
    EXPECT_EQ(netset.chat.out_count, 5);
    EXPECT_EQ(netset.chat.out_first, 3u);
    in(packet(SET_CHAT_ACK, {9, 0, 0, 0}));
    EXPECT_EQ(netset.chat.out_count, 5) << "beyond the texts waiting";
    // Unacknowledged texts go again after 200 ms.
    g_out.clear();
    g_now += 250;
    netset_update();
    int chats = 0;
    for (const Datagram& d : g_out)
        chats += d.bytes[2] == SET_CHAT;
    EXPECT_EQ(chats, 5);
}

TEST_F(NetSetTest, TheWaitingCountRunsDownAfterTheLastPacketAndEndsTheSetAtSixSeconds) {
    running();
    std::vector<int> shown;
    int reported = 0;
    // The loop goes to 6,100 ms to pass the six second limit, one second without a count and five
    // with one. The countdown is read after the update, so it shows what a frame would show, and
    // it goes on answering 0 after the set has ended.
    for (int t = 0; t <= 6100; t += 100) {
        const int r = netset_update();
        reported += r == 2;
        shown.push_back(netset_waiting_countdown());
        g_now += 100;
    }
    // 0 to 1,000 ms: none; then 5 down to 1 a second each; 0 once the count ran out.
    std::vector<int> changes;
    // Keeps a value only where it differs from the one before, so the order is checked without
    // fixing the frame on which each number appears.
    for (int v : shown)
        if (changes.empty() || changes.back() != v) changes.push_back(v);
    EXPECT_EQ(changes, (std::vector<int>{-1, 5, 4, 3, 2, 1, 0}));
    EXPECT_EQ(reported, 1);
    EXPECT_EQ(netset_count_ran_out(), 1);
    EXPECT_EQ(said("abandon\tlost"), 1);
    EXPECT_EQ(place.count(
                  "online: the set ended early (nothing heard for 6 seconds: the waiting dialog's count ran "
                  "out)"),
              1);
    EXPECT_EQ(place.count("online: the waiting dialog at 5"), 1);
    EXPECT_EQ(place.count("online: the waiting dialog at 0"), 1);
}

TEST_F(NetSetTest, LeavingSendsItsNoticeThreeTimesAndTellsTheLobby) {
    running();
    // Drops the hellos of the meeting, so that the count below covers the leaving alone.
    g_out.clear();
    netset_leave(1);
    int leaving = 0;
    for (const Datagram& d : g_out)
        leaving += d.bytes.size() == size_t(SET_LEAVING_BYTES) && d.bytes[2] == SET_LEAVING;
    EXPECT_EQ(leaving, 3);
    EXPECT_EQ(said("abandon\tleft"), 1);
    EXPECT_EQ(said("skip"), 1);
    // The notices and lobby messages go out within netset_leave, while the end itself is reported
    // by the next pass, once.
    EXPECT_EQ(netset_update(), 2);
    EXPECT_EQ(netset_update(), 0);
    EXPECT_EQ(place.count("online: the set left for the room (the turn passed on)"), 1);
}

TEST_F(NetSetTest, AStateTheLibraryCouldNotKeepEndsTheSetAsLostOnTheNextPass) {
    running();
    // Set by hand, as no library session is open here to fail. The flag is acted on in
    // netset_update(), not where it is raised.
    netset.state_lost = 1;
    EXPECT_EQ(netset_update(), 2);
    EXPECT_EQ(said("abandon\tlost"), 1);
    EXPECT_STREQ(hud_corner.banner, "The connection to the other player was lost.");
    EXPECT_EQ(netset_state(), NETSET_NONE);
}

TEST_F(NetSetTest, ASessionThatNeverRunsEndsTenSecondsAfterItStarted) {
    running();
    netset.session_running = 0;
    int reported = 0;
    // 105 passes of 100 ms reach 10,400 ms, past the ten seconds counted from session_started_at.
    // The hellos keep the six second silence limit from ending the set first, and their clocks
    // rise so that none is a replay.
    for (int t = 0; t < 105; ++t) {
        in(hello(2000 + t, 1)); // the other's packets keep coming
        reported += netset_update() == 2;
        g_now += 100;
    }
    EXPECT_EQ(reported, 1);
    EXPECT_EQ(place.count("online: Rollnet could not reach Orrin in 10 seconds"), 1);
    EXPECT_EQ(said("abandon\tunreached"), 1);
}

TEST_F(NetSetTest, ABoundedRunOfRandomDatagramsHarmsNothing) {
    running();
    uint32_t x = 12345;
    // The comma steps the generator and then returns its upper 16 bits. The fixed seed gives the
    // same datagrams on every run, so a failure can be repeated.
    auto next = [&] { return x = x * 1103515245u + 12345u, x >> 16; };
    std::vector<uint8_t> bytes(1600);
    for (int i = 0; i < 20000; ++i) {
        const int length = int(next() % 1600);
        for (int k = 0; k < length; ++k)
            bytes[size_t(k)] = uint8_t(next());
        // A third of the datagrams start with 'G' and a third with 'V', 'Q', so that they get past
        // the first look at the opening bytes. The rest stay random. The length checks keep empty
        // and one byte datagrams as they are.
        if (length > 0 && i % 3 == 0) bytes[0] = 'G';
        if (length > 1 && i % 3 == 1) bytes[0] = 'V', bytes[1] = 'Q';
        netset_packet_in(bytes.data(), length, &peer);
    }
    EXPECT_EQ(netset_state(), NETSET_RUNNING);
    EXPECT_EQ(netset.peer_gone, 0);
}

} // namespace

namespace {

// A packet the UDP thread stamps just after a pass read the clock is no silence of 49 days.
TEST_F(NetSetTest, APacketStampedAfterThePassReadTheClockIsNoSilence) {
    running();
    // One millisecond ahead of the clock. In 32 bits, now minus last_heard would wrap to
    // 4,294,967,295 ms, far beyond six seconds, and end a healthy set.
    netset.last_heard = uint32_t(g_now) + 1;
    EXPECT_EQ(netset_update(), 0);
    EXPECT_EQ(netset_state(), NETSET_RUNNING);
    EXPECT_EQ(netset_waiting_countdown(), -1);
}

} // namespace
