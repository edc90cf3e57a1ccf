// The session's interface: results, address checks, the delay's filled frames, confirmation,
// disconnection and states the host could not keep.
#include <gtest/gtest.h>

#include <string.h>
#include <winsock2.h>

#include <functional>
#include <vector>

#include "rollnet/network/udp_msg.h"
#include "rollnet/backends/p2p.h"
#include "rollnet/rollnet.h"
#include "rollnet/session.h"
#include "rollnet/tests/endpoint_rig.h"
#include "rollnet/tests/support/sim_pair.h"

namespace {

// A pair that has run until both sides are running frames.
struct RunningPair {
    // Steps 1 ms at a time for at most 3000 simulated ms. A constructor cannot use the ASSERT_
    // macros, which return a value-less failure, so a failed start is only recorded and the test
    // body still runs.
    explicit RunningPair(SimPairOptions options = {}, uint32_t seed = 7) : pair(seed) {
        EXPECT_EQ(pair.start(options), 0);
        for (int i = 0; i < 3000 && !(pair.peers[0].has_event(ROLLNET_EVENT_RUNNING) &&
                                      pair.peers[1].has_event(ROLLNET_EVENT_RUNNING));
             i++)
            pair.step(1);
        EXPECT_TRUE(pair.peers[0].has_event(ROLLNET_EVENT_RUNNING));
    }
    SimPair pair;
};

// Collects the packets that decode as input messages, in sending order. The returned pointers
// point into store, so store must outlive them and must not be resized afterwards.
std::vector<const UdpMsg*> inputs_of(const std::vector<std::vector<uint8_t>>& packets,
                                     std::vector<UdpMsg>& store) {
    // Sized once before the first pointer is taken; growing it inside the loop could move the
    // messages already pointed at.
    store.resize(packets.size());
    std::vector<const UdpMsg*> out;
    for (size_t i = 0; i < packets.size(); i++)
        if (UdpMsg::decode(packets[i].data(), static_cast<int>(packets[i].size()), &store[i]) &&
            store[i].hdr.type == UdpMsg::Input)
            out.push_back(&store[i]);
    return out;
}

// The changes of each frame of a stream: (bit index, new value) pairs.
std::vector<std::vector<std::pair<int, int>>> frame_changes(const UdpMsg& m) {
    // In the stream a set bit announces a change, followed by its new value and the bit index as
    // one nibblet; a clear bit closes the frame. The bits 1, 1, index 3, 0, 0 therefore give two
    // frames: the first holds (3, 1), the second is empty.
    std::vector<std::vector<std::pair<int, int>>> frames;
    int offset = 0;
    while (offset < m.u.input.num_bits) {
        frames.emplace_back();
        // The read itself moves offset past the flag, so the closing zero is consumed here too and
        // the outer loop starts on the next frame.
        while (bitvector_read_bit(m.u.input.bits, &offset)) {
            int value = bitvector_read_bit(m.u.input.bits, &offset);
            int index = bitvector_read_nibblet(m.u.input.bits, &offset);
            frames.back().emplace_back(index, value);
        }
    }
    return frames;
}

// Walks the same layout as frame_changes but skips the contents of the changes. With start_frame 3
// and one closing bit the answer is 3 + 1 - 1 = 3; an empty stream gives start_frame - 1.
int last_frame_of(const UdpMsg& m) {
    // Frames in the stream: one closing bit each.
    int frames = 0, offset = 0;
    while (offset < m.u.input.num_bits) {
        // After a set flag come one value bit and one nibblet, which are stepped over unread.
        while (bitvector_read_bit(m.u.input.bits, &offset))
            offset += 1 + BITVECTOR_NIBBLE_SIZE;
        frames++;
    }
    return m.u.input.start_frame + frames - 1;
}

} // namespace

TEST(Session, EveryFunctionRefusesANullSession) {
    uint8_t bytes[8] = {};
    int32_t frame = 5;
    SessionStats stats = {};
    SessionPlayer player = {};
    PlayerHandle handle = 0;
    // Wrapping the calls in one common signature lets a single loop check them, and the index
    // printed on failure tells which one answered wrongly.
    std::vector<std::function<SessionResult()>> calls = {
        [&] { return rollnet_add_player(nullptr, &player, &handle); },
        [&] { return rollnet_add_local_input(nullptr, 1, bytes, 4); },
        [&] { return rollnet_synchronize_input(nullptr, bytes, 8, nullptr); },
        [&] { return rollnet_advance_frame(nullptr); },
        [&] { return rollnet_idle(nullptr, 0); },
        [&] { return rollnet_get_confirmed_frame(nullptr, &frame); },
        [&] { return rollnet_get_network_stats(nullptr, 1, &stats); },
        [&] { return rollnet_set_frame_delay(nullptr, 1, 2); },
        [&] { return rollnet_set_disconnect_timeout(nullptr, 1000); },
        [&] { return rollnet_set_disconnect_notify_start(nullptr, 1000); },
        [&] { return rollnet_close_session(nullptr); },
    };
    for (size_t i = 0; i < calls.size(); i++)
        EXPECT_EQ(calls[i](), ROLLNET_ERROR_NO_SESSION) << i;
    // The refused query must leave its output alone, so the preset 5 has to survive.
    EXPECT_EQ(frame, 5);
}

TEST(Session, StartRefusesMissingHooksCallbacksAndCounts) {
    SimNet net(1);
    RollnetTransport transport = net.transport(0);
    SessionCallbacks cb = test_peer_callbacks(0);
    // Starts as a non-null dummy that is never dereferenced, so the null check after the first
    // refusal proves that the failed start cleared the pointer.
    RollnetSession* session = reinterpret_cast<RollnetSession*>(1);

    rollnet_set_transport(nullptr);
    EXPECT_EQ(rollnet_start_session(&session, &cb, "vexa", 2, 4, 0), ROLLNET_ERROR_INVALID_REQUEST);
    EXPECT_EQ(session, nullptr);
    rollnet_set_transport(&transport);
    SessionCallbacks missing = cb;
    missing.advance = nullptr;
    struct Case {
        const SessionCallbacks* cb;
        int players, size;
    } cases[] = {{&missing, 2, 4}, {nullptr, 2, 4}, {&cb, 0, 4}, {&cb, 5, 4}, {&cb, 2, 0}, {&cb, 2, 19}};
    // Each case spoils one argument and keeps the others as in the successful start below, so a
    // refusal can be traced to that argument.
    for (const Case& c : cases) {
        EXPECT_EQ(rollnet_start_session(&session, c.cb, "vexa", c.players, c.size, 0),
                  ROLLNET_ERROR_INVALID_REQUEST)
            << c.players << " " << c.size;
        EXPECT_EQ(session, nullptr);
    }
    EXPECT_EQ(rollnet_start_session(&session, &cb, "vexa", 2, 4, 0), ROLLNET_OK);
    // The transport is a local of this test, so the global setting is dropped before it goes out
    // of scope; closing the session is expected to work without it.
    rollnet_set_transport(nullptr);
    EXPECT_EQ(rollnet_close_session(session), ROLLNET_OK);
}

TEST(Session, ARemoteAddressMustBeUnicastDottedIPv4) {
    SimNet net(1);
    RollnetSession* session = nullptr;
    ASSERT_EQ(test_start_bare_session(&session, net.transport(0), 0), ROLLNET_OK);

    const char* refused[] = {"0.0.0.0",  "255.255.255.255", "224.0.0.1", "239.255.255.250",
                             "1.2.3",    "1.2.3.4.5",       "256.1.1.1", "a.b.c.d",
                             "",         "1.2.3.4 ",        "01.2.3.4x", "1..2.3",
                             "-1.2.3.4", "1.2.3.0004"};
    // Type, player number and port match the accepted player at the end of the test, which leaves
    // the text as the reason for a refusal.
    for (const char* text : refused) {
        SessionPlayer p = {};
        p.size = sizeof p;
        p.type = SESSION_PLAYER_REMOTE;
        p.player_num = 2;
        snprintf(p.address, sizeof p.address, "%s", text);
        p.port = 7002;
        PlayerHandle h = 0;
        EXPECT_EQ(rollnet_add_player(session, &p, &h), ROLLNET_ERROR_INVALID_REQUEST) << "'" << text << "'";
    }
    SessionPlayer unterminated = {};
    unterminated.type = SESSION_PLAYER_REMOTE;
    unterminated.player_num = 2;
    // Fills the whole array with '1', leaving no terminator: a reader of the address has to stop
    // at the array's size.
    memset(unterminated.address, '1', sizeof unterminated.address);
    PlayerHandle h = 0;
    EXPECT_EQ(rollnet_add_player(session, &unterminated, &h), ROLLNET_ERROR_INVALID_REQUEST);

    SessionPlayer out_of_range = {};
    out_of_range.type = SESSION_PLAYER_LOCAL;
    // In this session player 3 does not exist, and that gets a result code of its own rather than
    // the one for a bad address.
    out_of_range.player_num = 3;
    EXPECT_EQ(rollnet_add_player(session, &out_of_range, &h), ROLLNET_ERROR_PLAYER_OUT_OF_RANGE);

    // The counterpart to the refusals: player 2 can still be added after them, so none of the
    // failed attempts took the slot, and the handle equals the player number.
    SessionPlayer good = {};
    good.type = SESSION_PLAYER_REMOTE;
    good.player_num = 2;
    snprintf(good.address, sizeof good.address, "%s", "10.0.0.7");
    good.port = 7002;
    EXPECT_EQ(rollnet_add_player(session, &good, &h), ROLLNET_OK);
    EXPECT_EQ(h, 2);
    rollnet_close_session(session);
}

TEST(Session, NothingRunsBeforeEverySideIsSynchronized) {
    // The pair is started but the clock is never stepped, so the handshake has no simulated time
    // in which to finish.
    SimPair pair(3);
    ASSERT_EQ(pair.start(SimPairOptions{}), 0);
    RollnetSession* s = pair.peers[0].session;
    uint8_t out[8];
    // A recognizable fill shows whether a refused call wrote to the buffer; flags gets its 77 for
    // the same purpose.
    memset(out, 0xAB, sizeof out);
    int32_t flags = 77;
    EXPECT_EQ(rollnet_synchronize_input(s, out, sizeof out, &flags), ROLLNET_ERROR_NOT_SYNCHRONIZED);
    for (uint8_t b : out)
        EXPECT_EQ(b, 0xAB);
    EXPECT_EQ(flags, 77);
    uint32_t word = 1;
    EXPECT_EQ(rollnet_add_local_input(s, 1, &word, 4), ROLLNET_ERROR_NOT_SYNCHRONIZED);
    int32_t frame = 5;
    EXPECT_EQ(rollnet_get_confirmed_frame(s, &frame), ROLLNET_OK);
    // With no frame run yet the query succeeds and gives -1, the value just before frame 0.
    EXPECT_EQ(frame, -1);
}

TEST(Session, NetworkStatsForAValidHandleOnly) {
    RunningPair rp;
    // Two simulated seconds of traffic (200 steps of 10 ms), so that the rate below has something
    // to measure.
    for (int i = 0; i < 200; i++)
        rp.pair.step(10);
    RollnetSession* s = rp.pair.peers[0].session;
    SessionStats stats;
    // The pattern is copied to untouched, and the memcmp after each refusal then shows that no
    // byte of the output was written.
    memset(&stats, 0x5A, sizeof stats);
    SessionStats untouched = stats;
    // 0 and 3 lie directly on either side of the two valid handles, 1 and 2.
    for (PlayerHandle bad : {0, 3}) {
        EXPECT_EQ(rollnet_get_network_stats(s, bad, &stats), ROLLNET_ERROR_INVALID_PLAYER_HANDLE);
        EXPECT_EQ(memcmp(&stats, &untouched, sizeof stats), 0);
    }
    EXPECT_EQ(rollnet_get_network_stats(s, 2, &stats), ROLLNET_OK);
    EXPECT_EQ(stats.receive_queue, 0);
    EXPECT_GE(stats.pending_inputs, 0);
    EXPECT_LT(stats.pending_inputs, 20);
    EXPECT_GT(stats.kbytes_per_s, 0);
    EXPECT_EQ(rollnet_get_network_stats(s, 1, &stats), ROLLNET_OK); // the local player: all zero
    // The struct still held the remote player's positive rate from the call before, so a zero here
    // proves that the local query wrote its own result.
    EXPECT_EQ(stats.kbytes_per_s, 0);
}

TEST(Session, EventsOfTheHandshakeComeInOrderAndRunningOnce) {
    RunningPair rp;
    // One more second after both sides run, in which a repeated RUNNING event would show up in the
    // count.
    for (int i = 0; i < 100; i++)
        rp.pair.step(10);
    for (const TestPeer& peer : rp.pair.peers) {
        std::vector<int> codes;
        for (const PeerEvent& e : peer.events)
            codes.push_back(e.event.code);
        // Must stop the test when it fails: the comparison below takes begin() + 7, which is out
        // of range for a shorter list.
        ASSERT_GE(codes.size(), 7u);
        EXPECT_EQ(std::vector<int>(codes.begin(), codes.begin() + 7),
                  (std::vector<int>{ROLLNET_EVENT_CONNECTED, ROLLNET_EVENT_SYNCHRONIZING,
                                    ROLLNET_EVENT_SYNCHRONIZING, ROLLNET_EVENT_SYNCHRONIZING,
                                    ROLLNET_EVENT_SYNCHRONIZING, ROLLNET_EVENT_SYNCHRONIZED,
                                    ROLLNET_EVENT_RUNNING}));
        EXPECT_EQ(peer.count_events(ROLLNET_EVENT_RUNNING), 1);
        // The first event carries in words[0] the handle of the remote player it is about.
        EXPECT_EQ(peer.events[0].event.words[0], peer.remote_handle);
    }
}

TEST(Session, RaisingTheDelaySendsTheFilledFramesInOrder) {
    SimPairOptions options;
    options.peer[0].frame_delay = 1;
    RunningPair rp(options);
    TestPeer& p = rp.pair.peers[0];
    // The word changes every third frame: frames 0 to 2 give 0, frames 3 to 5 give 2654435761.
    // Neighbouring frames are thus often equal and sometimes different.
    p.input = [](int frame) { return static_cast<uint32_t>(frame / 3) * 2654435761u; };
    for (int i = 0; i < 40; i++)
        rp.pair.step(17);
    int next_frame = p.state.frame;
    ASSERT_EQ(rollnet_set_frame_delay(p.session, p.local_handle, 3), ROLLNET_OK);
    // Polls once before recording starts, so that packets sent by this poll do not end up among
    // the kept ones.
    rollnet_idle(p.session, 0);
    // From here side 0's packets are stored for inspection and no longer reach side 1.
    rp.pair.net.keep_sent(0, true);
    uint32_t word = 0xBEEF;
    ASSERT_EQ(rollnet_add_local_input(p.session, p.local_handle, &word, 4), ROLLNET_OK);
    std::vector<UdpMsg> store;
    auto sent = inputs_of(rp.pair.net.take_sent(0), store);
    // If next_frame is 30, the last input sent was user frame 29, stored at 30. With delay 3 the
    // new input belongs at 33, so 31 and 32 have to be filled, giving three messages that end at
    // 31, 32 and 33.
    int l = next_frame; // the last frame sent: user frame next_frame - 1 with delay 1
    ASSERT_EQ(sent.size(), 3u);
    for (int i = 0; i < 3; i++) {
        EXPECT_EQ(last_frame_of(*sent[i]), l + 1 + i) << "frames L+1, L+2, then the input at L+3";
        // The connect status inside a message must move together with its inputs, naming the same
        // last frame and not already the final one.
        EXPECT_EQ(sent[i]->u.input.peer_connect_status[0].last_frame(), l + 1 + i);
    }
    // The filled frames repeat the previous input (no change); the new one follows.
    auto changes = frame_changes(*sent[2]);
    // The stream may begin before frame L+1, so the three frames of interest are counted from its
    // end.
    ASSERT_GE(changes.size(), 3u);
    EXPECT_TRUE(changes[changes.size() - 3].empty());
    EXPECT_TRUE(changes[changes.size() - 2].empty());
    // Changes are relative to the frame before. Starting from the last real input and setting or
    // clearing the listed bits must therefore arrive at the new word.
    uint32_t w = p.input(next_frame - 1);
    for (auto [index, value] : changes.back())
        w = value ? (w | (1u << index)) : (w & ~(1u << index));
    EXPECT_EQ(w, 0xBEEFu);
    rp.pair.net.keep_sent(0, false);
}

TEST(Session, LoweringTheDelayDropsInputsSilentlyThenFramesGoOn) {
    SimPairOptions options;
    options.peer[0].frame_delay = 3;
    RunningPair rp(options);
    for (int i = 0; i < 40; i++)
        rp.pair.step(17);
    TestPeer& p = rp.pair.peers[0];
    // If frame is 40, frames up to 42 are stored. With delay 1 the next inputs aim at 41 and 42,
    // which are taken, and are dropped; the third aims at 43 and is sent.
    int frame = p.state.frame; // frames up to frame + 2 are already stored
    ASSERT_EQ(rollnet_set_frame_delay(p.session, p.local_handle, 1), ROLLNET_OK);
    rp.pair.net.keep_sent(0, true);
    std::vector<int> last_frames;
    for (int i = 0; i < 3; i++) {
        uint32_t word = 0x100u + static_cast<uint32_t>(i);
        // Empties the kept list first, so that what is taken after the call was sent by this input
        // and not by the previous turn.
        rp.pair.net.take_sent(0);
        ASSERT_EQ(rollnet_add_local_input(p.session, p.local_handle, &word, 4), ROLLNET_OK);
        std::vector<UdpMsg> store;
        auto sent = inputs_of(rp.pair.net.take_sent(0), store);
        if (i < 2) {
            EXPECT_TRUE(sent.empty()) << "dropped input " << i;
        } else {
            ASSERT_EQ(sent.size(), 1u);
            last_frames.push_back(last_frame_of(*sent[0]));
        }
        // The session has to finish a frame in each turn; otherwise the next input would belong to
        // the same frame and the target would not move on.
        uint32_t inputs[2];
        ASSERT_EQ(rollnet_synchronize_input(p.session, inputs, sizeof inputs, nullptr), ROLLNET_OK);
        ASSERT_EQ(rollnet_advance_frame(p.session), ROLLNET_OK);
    }
    // Both dropped inputs left no gap: the first frame sent is the one right after the last stored
    // frame.
    EXPECT_EQ(last_frames, (std::vector<int>{frame + 3})) << "contiguous with the frames before";
    rp.pair.net.keep_sent(0, false);
    // Both sides still agree afterwards.
    EXPECT_TRUE(rp.pair.run(rp.pair.peers[0].state.frame + 120, 20000));
}

TEST(Session, TheFirstInputSendsNoFilledFrames) {
    SimPairOptions options;
    options.peer[0].frame_delay = 3;
    SimPair pair(5);
    ASSERT_EQ(pair.start(options), 0);
    // Moves the clock by hand and only idles the peers. A normal step would refresh them, and a
    // refresh could add an input before the one under test.
    for (int i = 0; i < 3000 && !pair.peers[0].has_event(ROLLNET_EVENT_RUNNING); i++) {
        pair.net.now++;
        pair.peers[0].idle();
        pair.peers[1].idle();
    }
    pair.net.keep_sent(0, true);
    uint32_t word = 9;
    ASSERT_EQ(rollnet_add_local_input(pair.peers[0].session, 1, &word, 4), ROLLNET_OK);
    std::vector<UdpMsg> store;
    auto sent = inputs_of(pair.net.take_sent(0), store);
    ASSERT_EQ(sent.size(), 1u);
    // With delay 3 the first input is stored at frame 3, and the message starts there as well as
    // ending there; frames 0 to 2 are not sent.
    EXPECT_EQ(sent[0]->u.input.start_frame, 3);
    EXPECT_EQ(last_frame_of(*sent[0]), 3);
}

TEST(Session, TheAdvantageUsesTheLocalFramePlusTheDelay) {
    SimPairOptions options;
    options.peer[0].frame_delay = 2;
    RunningPair rp(options);
    for (int i = 0; i < 60; i++)
        rp.pair.step(17);
    // Side 1 falls silent: side 0's view of it stops moving.
    rp.pair.net.line[1].cut = true;
    // 170 ms of silence, well below the 1000 ms after which the disconnection test sees an
    // interruption.
    for (int i = 0; i < 10; i++)
        rp.pair.step(17);
    TestPeer& p = rp.pair.peers[0];
    SessionStats stats = {};
    ASSERT_EQ(rollnet_get_network_stats(p.session, 2, &stats), ROLLNET_OK);
    // The silent side's last frame bounds the confirmed frame (the local one is ahead).
    int remote_last = p.confirmed_frame();
    // The remote frame is carried forward by the round trip in frames, and the local frame counts
    // with its delay of 2. With remote_last 100, a round trip of 50 ms and local frame 105 this
    // gives 100 + 3 - 107 = -4.
    EXPECT_EQ(stats.local_advantage, remote_last + stats.round_trip_ms * 60 / 1000 - (p.state.frame + 2));
}

TEST(Session, ADisconnectionIsReportedOnceAndRunsOnWithZeroInput) {
    RunningPair rp;
    for (int i = 0; i < 60; i++)
        rp.pair.step(17);
    rp.pair.net.line[1].cut = true; // side 1 goes silent
    uint32_t silent_from = rp.pair.net.now;
    // 705 steps of 17 ms make 11985 ms, enough for the 10000 ms timeout and almost two seconds of
    // play after it.
    for (int i = 0; i < 12000 / 17; i++)
        rp.pair.step(17);
    TestPeer& p = rp.pair.peers[0];

    const PeerEvent* interrupted = p.first_event(ROLLNET_EVENT_INTERRUPTED);
    const PeerEvent* lost = p.first_event(ROLLNET_EVENT_DISCONNECTED);
    ASSERT_NE(interrupted, nullptr);
    ASSERT_NE(lost, nullptr);
    // The timers count from the last packet side 0 received, not from the cut: a packet already
    // queued when the line is cut still arrives.
    uint32_t last_heard = rp.pair.net.last_delivery[0];
    EXPECT_LE(last_heard, silent_from + 100);
    // A peer is refreshed about every 16.7 ms and can notice a deadline only then, hence the
    // tolerance of 40 ms, a little over two refreshes.
    EXPECT_NEAR(static_cast<double>(interrupted->time - last_heard), 1000.0, 40.0);
    // The time left until the disconnection: 10000 - 1000 ms.
    EXPECT_EQ(interrupted->event.words[1], 9000);
    EXPECT_NEAR(static_cast<double>(lost->time - last_heard), 10000.0, 40.0);
    EXPECT_EQ(p.count_events(ROLLNET_EVENT_DISCONNECTED), 1);

    // Frames went on after the disconnection, the silent player's input zero and flagged.
    int disconnected_at = lost->frame;
    ASSERT_GT(p.state.frame, disconnected_at + 60);
    // Starts at the very frame during which the loss was reported, so the switch to zero input
    // must take effect without a frame in between.
    for (int f = disconnected_at; f < p.state.frame; f++) {
        EXPECT_EQ(p.records[f].flags, 2) << f;
        EXPECT_EQ(p.records[f].inputs[1], 0u) << f;
    }
    // Disconnecting the player again is an error and must not raise a second event; an unknown
    // handle gets a different code.
    EXPECT_EQ(p.session->disconnect_player(p.remote_handle), ROLLNET_ERROR_PLAYER_DISCONNECTED);
    EXPECT_EQ(p.count_events(ROLLNET_EVENT_DISCONNECTED), 1);
    EXPECT_EQ(p.session->disconnect_player(9), ROLLNET_ERROR_INVALID_PLAYER_HANDLE);
}

TEST(Session, ALostStateIsReportedAndTheSessionStopsCleanly) {
    SimPairOptions options;
    RunningPair rp(options, 11);
    TestPeer& p = rp.pair.peers[0];
    // Makes saving fail for far more frames than the test can reach.
    for (int f = 0; f < 100000; f++)
        p.fail_save_frames.insert(f);
    // Packets 30 to 60 ms late arrive roughly two to four frames behind, so side 0 has to run
    // ahead on guesses and later needs an earlier state, which it could not save.
    rp.pair.net.line[1].delay_min_ms = 30;
    rp.pair.net.line[1].delay_max_ms = 60;
    for (int i = 0; i < 600 && !p.has_event(ROLLNET_EVENT_STATE_LOST); i++)
        rp.pair.step(17);
    ASSERT_TRUE(p.has_event(ROLLNET_EVENT_STATE_LOST));
    EXPECT_EQ(p.count_events(ROLLNET_EVENT_STATE_LOST), 1);
    uint32_t word = 0;
    EXPECT_EQ(rollnet_add_local_input(p.session, p.local_handle, &word, 4), ROLLNET_ERROR_STATE_LOST);
    uint8_t out[8];
    EXPECT_EQ(rollnet_synchronize_input(p.session, out, sizeof out, nullptr), ROLLNET_ERROR_STATE_LOST);
    for (int i = 0; i < 100; i++)
        rp.pair.step(17); // polling goes on without trouble
    // The loss is final but is told once: another 1.7 s of polling must not repeat the event.
    EXPECT_EQ(p.count_events(ROLLNET_EVENT_STATE_LOST), 1);
    EXPECT_EQ(p.loads, 0) << "no null buffer ever reached load";
}

namespace {

// Two fake peers behind one transport: each answers the session's sync requests to its port
// with its own magic, then stays silent.
struct HandshakeOnlyPeers {
    uint32_t now = 20000;
    std::vector<std::pair<uint16_t, std::vector<uint8_t>>> inbox; // (source port, payload)
    std::vector<SessionEvent> events;

    RollnetTransport transport() {
        RollnetTransport t = {};
        // The hooks capture nothing and find their object through context, so this object must
        // stay in place while a session uses the transport. The random32 hook stays null, and the
        // start is still expected to succeed.
        t.context = this;
        t.send = [](void* c, const uint8_t* bytes, int32_t length, const sockaddr_in* to) {
            auto* self = static_cast<HandshakeOnlyPeers*>(c);
            UdpMsg m;
            // Anything but a sync request is swallowed, which makes the peers fall silent as soon
            // as the handshake is over.
            if (!UdpMsg::decode(bytes, length, &m) || m.hdr.type != UdpMsg::SyncRequest) return;
            UdpMsg reply(UdpMsg::SyncReply);
            // The destination port tells which of the two peers is addressed; it also serves as
            // the peer's magic, which keeps the two distinct.
            uint16_t port = ntohs(to->sin_port);
            reply.hdr.magic = port;
            // Echoes the request's number, by which a reply can be matched to its request.
            reply.u.sync_reply.random_reply = m.u.sync_request.random_request;
            uint8_t wire[16];
            int n = reply.encode(wire, sizeof wire);
            self->inbox.emplace_back(port, std::vector<uint8_t>(wire, wire + n));
        };
        t.receive = [](void* c, uint8_t* buffer, int32_t, sockaddr_in* from) -> int32_t {
            auto* self = static_cast<HandshakeOnlyPeers*>(c);
            // 0 means that nothing is waiting; otherwise one packet is handed out per call, oldest
            // first.
            if (self->inbox.empty()) return 0;
            auto packet = self->inbox.front();
            self->inbox.erase(self->inbox.begin());
            memcpy(buffer, packet.second.data(), packet.second.size());
            from->sin_family = AF_INET;
            from->sin_port = htons(packet.first);
            from->sin_addr.s_addr = htonl(0x7F000001u);
            return static_cast<int32_t>(packet.second.size());
        };
        t.clock_ms = [](void* c) { return static_cast<HandshakeOnlyPeers*>(c)->now; };
        return t;
    }
};

// The event callback receives no context, so it reaches the recorder through this pointer, which
// must be set before a session can raise events.
HandshakeOnlyPeers* handshake_peers = nullptr;

SessionCallbacks recording_callbacks() {
    SessionCallbacks cb = {};
    cb.begin = [](const char*) { return true; };
    cb.save = [](uint8_t** b, int32_t* l, int32_t* c, int32_t) {
        // Static, so the pointer handed out stays valid after the call. It is also why the free
        // callback has nothing to do.
        static uint8_t state = 0;
        *b = &state;
        *l = 1;
        *c = 0;
        return true;
    };
    cb.load = [](uint8_t*, int32_t) { return true; };
    cb.free = [](void*) {};
    cb.advance = [](int32_t) { return true; };
    cb.on_event = [](SessionEvent* e) {
        // Stores a copy, so the record does not depend on the event object after the callback
        // returns.
        handshake_peers->events.push_back(*e);
        return true;
    };
    return cb;
}

} // namespace

TEST(Session, WithEveryPlayerDisconnectedNothingBoundsTheConfirmedFrame) {
    HandshakeOnlyPeers peers;
    handshake_peers = &peers;
    RollnetTransport transport = peers.transport();
    rollnet_set_transport(&transport);
    SessionCallbacks cb = recording_callbacks();
    RollnetSession* s = nullptr;
    ASSERT_EQ(rollnet_start_session(&s, &cb, "vexa", 2, 4, 0), ROLLNET_OK);
    rollnet_set_transport(nullptr);
    // Shorter limits than the 10000 ms seen above: the 5000 ms simulated below then cover the
    // handshake and the 3000 ms of silence.
    rollnet_set_disconnect_timeout(s, 3000);
    rollnet_set_disconnect_notify_start(s, 1000);
    for (int player = 1; player <= 2; player++) {
        SessionPlayer p = {};
        p.type = SESSION_PLAYER_REMOTE;
        p.player_num = player;
        snprintf(p.address, sizeof p.address, "127.0.0.1");
        p.port = static_cast<uint16_t>(7100 + player);
        PlayerHandle h;
        ASSERT_EQ(rollnet_add_player(s, &p, &h), ROLLNET_OK);
    }
    int running = 0, disconnected = 0;
    for (int i = 0; i < 500; i++) {
        peers.now += 10;
        rollnet_idle(s, 0);
    }
    for (const SessionEvent& e : peers.events) {
        running += e.code == ROLLNET_EVENT_RUNNING;
        disconnected += e.code == ROLLNET_EVENT_DISCONNECTED;
    }
    // RUNNING is told once for the whole session, DISCONNECTED once for each of the two players.
    EXPECT_EQ(running, 1);
    EXPECT_EQ(disconnected, 2);
    int32_t confirmed = 0;
    EXPECT_EQ(rollnet_get_confirmed_frame(s, &confirmed), ROLLNET_OK);
    // No connected player is left whose last frame could limit the answer, so the call succeeds
    // and gives the constant for "no bound" instead of a frame.
    EXPECT_EQ(confirmed, P2P_CONFIRM_BOUND_NONE);
    rollnet_close_session(s);
    // Cleared after the close, so an event raised while closing would still find its recorder.
    handshake_peers = nullptr;
}
