// Two sessions in one process over the simulated line: both sides agree frame by frame with
// an offline run of the confirmed inputs, under loss, delay, delay changes, a slow line, a
// fast clock and hostile packets.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>

#include <functional>
#include <vector>

#include "rollnet/bitvector.h"
#include "rollnet/input_queue.h"
#include "rollnet/network/udp_msg.h"
#include "rollnet/sync.h"
#include "rollnet/tests/support/sim_pair.h"
#include "rollnet/timesync.h"

namespace {

// Every frame up to both sides' last confirmed frame is the same on both sides and equal to
// an offline run of those inputs. Returns that last frame.
int expect_agreement(SimPair& pair) {
    int last = std::min(pair.peers[0].confirmed_frame(), pair.peers[1].confirmed_frame());
    last = std::min({last, pair.peers[0].state.frame - 1, pair.peers[1].state.frame - 1});
    for (int f = 0; f <= last; f++) {
        const FrameRecord& a = pair.peers[0].records[f];
        const FrameRecord& b = pair.peers[1].records[f];
        if (!a.valid || !b.valid || memcmp(a.inputs, b.inputs, sizeof a.inputs) != 0 ||
            a.checksum != b.checksum || a.flags != b.flags) {
            ADD_FAILURE() << "the sides differ at frame " << f;
            return last;
        }
    }
    EXPECT_EQ(test_game_first_mismatch(pair.peers[0].records, last), -1) << "the offline run differs";
    return last;
}

void expect_sound_run(SimPair& pair, int frames) {
    EXPECT_GE(expect_agreement(pair), frames - 1);
    EXPECT_GT(pair.peers[0].rollbacks + pair.peers[1].rollbacks, 0) << "predictions never failed: a weak run";
    for (const TestPeer& p : pair.peers) {
        EXPECT_LE(p.max_rollback_depth, SYNC_PREDICTION_FRAMES);
        EXPECT_EQ(p.count_events(ROLLNET_EVENT_RUNNING), 1);
        EXPECT_FALSE(p.has_event(ROLLNET_EVENT_DISCONNECTED));
        EXPECT_FALSE(p.has_event(ROLLNET_EVENT_STATE_LOST));
        EXPECT_EQ(p.live_buffers, SYNC_SAVED_FRAMES) << "only the ring's states are kept";
    }
}

// The seed of a randomised run: VEXA_TEST_SEED when it is set (a script tries many), else the
// test's own. Every run of one seed is the same, the sessions' random numbers included.
uint32_t run_seed(uint32_t own) {
    const char* text = getenv("VEXA_TEST_SEED");
    return text && *text ? static_cast<uint32_t>(strtoul(text, nullptr, 10)) : own;
}

// Both directions of the line get the same conditions, then the pair starts.
void start_pair(SimPair& pair, const LineConditions& line, const SimPairOptions& options = {}) {
    for (LineConditions& c : pair.net.line)
        c = line;
    ASSERT_EQ(pair.start(options), 0);
}

} // namespace

TEST(Pair, CleanLine) {
    SimPair pair(1);
    pair.net.line[0].delay_max_ms = pair.net.line[1].delay_max_ms = 1;
    ASSERT_EQ(pair.start(SimPairOptions{}), 0);
    ASSERT_TRUE(pair.run(3600, 80000));
    expect_sound_run(pair, 3600);
}

TEST(Pair, LossDelayReorderingAndDuplicatesWithInputDelay) {
    SimPair pair(2);
    SimPairOptions options;
    options.peer[0].frame_delay = options.peer[1].frame_delay = 3;
    start_pair(pair, LineConditions{10, 20, 40, 5, false}, options);
    ASSERT_TRUE(pair.run(3600, 90000));
    expect_sound_run(pair, 3600);
}

TEST(Pair, OneSideChangesItsDelayDuringTheRun) {
    SimPair pair(3);
    SimPairOptions options;
    options.peer[0].frame_delay = 1;
    options.peer[1].frame_delay = 2;
    start_pair(pair, LineConditions{5, 10, 20, 2, false}, options);
    int stage = 0;
    pair.on_step = [&stage](SimPair& p) {
        TestPeer& side = p.peers[0];
        if ((stage == 0 && side.state.frame >= 1200) || (stage == 1 && side.state.frame >= 2400)) {
            EXPECT_EQ(rollnet_set_frame_delay(side.session, side.local_handle, stage == 0 ? 3 : 1),
                      ROLLNET_OK);
            stage++;
        }
    };
    ASSERT_TRUE(pair.run(3600, 90000));
    EXPECT_EQ(stage, 2);
    expect_sound_run(pair, 3600);
}

TEST(Pair, A200msLineHoldsAtThePredictionBarrierAndRecovers) {
    SimPair pair(4);
    start_pair(pair, LineConditions{0, 4, 6, 0, false});
    uint32_t slow_from = pair.net.now + 10000, slow_until = pair.net.now + 20000;
    int frames_at[2] = {-1, -1};
    pair.on_step = [&](SimPair& p) {
        bool slow = p.net.now >= slow_from && p.net.now < slow_until;
        for (LineConditions& c : p.net.line)
            c.delay_min_ms = c.delay_max_ms = slow ? 200 : 5;
        if (p.net.now == slow_until + 2000) frames_at[0] = p.peers[0].state.frame;
        if (p.net.now == slow_until + 7000) frames_at[1] = p.peers[0].state.frame;
    };
    ASSERT_TRUE(pair.run(2400, 120000));
    for (const TestPeer& p : pair.peers)
        EXPECT_GT(p.refusals[ROLLNET_ERROR_PREDICTION_THRESHOLD], 0);
    ASSERT_GE(frames_at[1], 0);
    EXPECT_GE(frames_at[1] - frames_at[0], 5 * 50) << "full speed again once the line is fast";
    expect_sound_run(pair, 2400);
}

TEST(Pair, AFastClockGetsSpacedTimeSyncWaits) {
    SimPair pair(5);
    SimPairOptions options;
    options.pace[0] = 1.02;
    start_pair(pair, LineConditions{0, 10, 20, 0, false}, options);
    ASSERT_TRUE(pair.run(3600, 90000));
    expect_sound_run(pair, 3600);
    const TestPeer& fast = pair.peers[0];
    std::vector<int> frames;
    for (const PeerEvent& e : fast.events) {
        if (e.event.code != ROLLNET_EVENT_TIMESYNC) continue;
        EXPECT_GE(e.event.words[0], TIMESYNC_MIN_FRAME_ADVANTAGE);
        EXPECT_LE(e.event.words[0], TIMESYNC_MAX_FRAME_ADVANTAGE);
        frames.push_back(e.frame);
    }
    ASSERT_FALSE(frames.empty()) << "the side in front is told to wait";
    for (size_t i = 1; i < frames.size(); i++)
        EXPECT_GE(frames[i] - frames[i - 1], 240);
}

namespace {

// Copies of the peer's last real input message, each broken one way, with its sequence kept
// so that they cannot move the receiver's sequence on.
std::vector<std::vector<uint8_t>> broken_copies(const std::vector<uint8_t>& real) {
    std::vector<std::vector<uint8_t>> out;
    auto add = [&](std::function<void(std::vector<uint8_t>&)> edit) {
        std::vector<uint8_t> b = real;
        edit(b);
        out.push_back(b);
    };
    auto set16 = [](std::vector<uint8_t>& b, size_t at, int v) {
        b[at] = static_cast<uint8_t>(v);
        b[at + 1] = static_cast<uint8_t>(v >> 8);
    };
    auto set32 = [](std::vector<uint8_t>& b, size_t at, uint32_t v) {
        for (int i = 0; i < 4; i++)
            b[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
    };
    for (size_t n : {0, 1, 4, 5, 20, 31})
        add([n](std::vector<uint8_t>& b) { b.resize(n); });
    add([](std::vector<uint8_t>& b) { b.pop_back(); });
    for (int type : {0, 8, 9, 200, 255})
        add([type](std::vector<uint8_t>& b) { b[4] = static_cast<uint8_t>(type); });
    for (int bits : {4096, 4097, 65535})
        add([&, bits](std::vector<uint8_t>& b) {
            set16(b, 29, bits);
            b.resize(32 + 8192, 0);
        });
    add([&](std::vector<uint8_t>& b) { set16(b, 29, 4095); }); // claims more stream than it carries
    for (int size : {0, 3, 5, 8, 18, 255})
        add([size](std::vector<uint8_t>& b) { b[31] = static_cast<uint8_t>(size); });
    for (uint32_t start : {0xFFFFFFFFu, 0x80000000u, 100000u})
        add([&, start](std::vector<uint8_t>& b) { set32(b, 21, start); });
    add([&](std::vector<uint8_t>& b) {
        set16(b, 29, b[29] | (b[30] << 8) ? (b[29] | (b[30] << 8)) - 1 : 4095);
    });
    add([&](std::vector<uint8_t>& b) { // an entry whose index is out of range
        set16(b, 29, 11);
        b.resize(34);
        b[32] = 0x03 | (0xFC & 0xFC);
        b[33] = 0x03;
    });
    add([&](std::vector<uint8_t>& b) { set16(b, 0, (b[0] | (b[1] << 8)) ^ 0x5555); }); // a stranger's magic
    add([&](std::vector<uint8_t>& b) { set16(b, 2, (b[2] | (b[3] << 8)) - 30000); });  // far out of order
    add([&](std::vector<uint8_t>& b) {
        b.resize(4096, 0xA5);
        b[4] = 3;
        set16(b, 29, 65535);
    }); // junk
    return out;
}

} // namespace

TEST(Pair, MalformedPacketsChangeNothing) {
    SimPair pair(6);
    start_pair(pair, LineConditions{5, 5, 15, 0, false});
    size_t injected = 0;
    pair.on_step = [&](SimPair& p) {
        if (p.net.now % 20 != 0 || p.net.last_input[1].size() < 32) return;
        for (const std::vector<uint8_t>& b : broken_copies(p.net.last_input[1])) {
            p.net.inject(0, b.data(), static_cast<int>(b.size()), 0x7F000001u, p.net.port(1));
            injected++;
        }
    };
    ASSERT_TRUE(pair.run(3600, 90000));
    EXPECT_GT(injected, 1000u);
    expect_sound_run(pair, 3600);
}

TEST(Pair, RandomPacketsNeverBreakTheSession) {
    uint32_t seed = run_seed(7);
    SCOPED_TRACE(testing::Message() << "seed " << seed << " (VEXA_TEST_SEED runs it again)");
    SimPair pair(seed);
    start_pair(pair, LineConditions{5, 5, 15, 0, false});
    TestRandom rng(seed * 2654435761u + 99);
    auto next = [&rng] { return rng.next(); };
    int injected = 0;
    // Random bytes from the peer's own address, and now and then from elsewhere.
    pair.on_step = [&](SimPair& p) {
        for (int k = 0; k < 3; k++) {
            std::vector<uint8_t> b(next() % 600);
            for (uint8_t& x : b)
                x = static_cast<uint8_t>(next());
            if (b.size() > 4 && next() % 2) b[4] = static_cast<uint8_t>(1 + next() % 7);
            uint16_t port = next() % 10 ? p.net.port(1) : static_cast<uint16_t>(next());
            int side = next() % 2;
            // Bytes that happen to begin with the magic of the side's peer, from its address,
            // are the peer's as far as any receiver can tell (one in 65536: every other run
            // sends one): what those may do is the hostile test's. These stay strangers'.
            uint16_t peer_magic = p.net.sent_magic[1 - side];
            if (port == p.net.port(1 - side) && b.size() >= 2 && (b[0] | b[1] << 8) == peer_magic)
                b[0] = static_cast<uint8_t>(~b[0]);
            p.net.inject(side, b.data(), static_cast<int>(b.size()), 0x7F000001u, port);
            injected++;
        }
    };
    ASSERT_TRUE(pair.run(1800, 90000));
    EXPECT_GT(injected, 50000);
    expect_sound_run(pair, 1800);
}

TEST(Pair, HostilePacketsWithThePeersMagicNeverFailACheck) {
    // Packets that carry the peer's real magic and sequence but random bodies can disturb the
    // set (that is what the magic guards); they must never end the program.
    SimPair pair(8);
    ASSERT_EQ(pair.start(SimPairOptions{}), 0);
    TestRandom rng(1234);
    auto next = [&rng] { return rng.next(); };
    int injected = 0;
    pair.on_step = [&](SimPair& p) {
        const std::vector<uint8_t>& real = p.net.last_input[1];
        if (real.size() < 32) return;
        std::vector<uint8_t> b(5 + next() % 200);
        for (uint8_t& x : b)
            x = static_cast<uint8_t>(next());
        memcpy(b.data(), real.data(), 4);
        b[2] = static_cast<uint8_t>(b[2] + next() % 3);
        b[4] = static_cast<uint8_t>(1 + next() % 7);
        if (b[4] == 3 && b.size() >= 32) {
            b[29] = static_cast<uint8_t>(next() % 64);
            b[30] = 0;
            b[31] = 4;
        }
        p.net.inject(0, b.data(), static_cast<int>(b.size()), 0x7F000001u, p.net.port(1));
        injected++;
    };
    pair.run(1800, 60000, 0);
    EXPECT_GT(injected, 10000);
    EXPECT_GT(pair.peers[0].state.frame, 0);
}

TEST(Pair, AMessageOfThousandsOfFramesNeverOverflowsTheQueues) {
    // One message from the peer's address, with its magic and sequence, claiming 4000 frames
    // from frame 0 (always consistent): the session takes only what its rings hold, every time.
    SimPair pair(9);
    start_pair(pair, LineConditions{0, 5, 10, 0, false});
    int injected = 0;
    pair.on_step = [&](SimPair& p) {
        const std::vector<uint8_t>& real = p.net.last_input[1];
        if (real.size() < 32 || p.net.now % 5 != 0) return;
        UdpMsg flood(UdpMsg::Input);
        ASSERT_TRUE(UdpMsg::decode(real.data(), static_cast<int>(real.size()), &flood));
        flood.u.input.start_frame = 0;
        flood.u.input.input_size = 4;
        int offset = 0;
        bitvector_set_bit(flood.u.input.bits, &offset); // frame 0 sets bit 3, the rest repeat it
        bitvector_set_bit(flood.u.input.bits, &offset);
        bitvector_write_nibblet(flood.u.input.bits, 3, &offset);
        while (offset < 4000)
            bitvector_clear_bit(flood.u.input.bits, &offset);
        flood.u.input.num_bits = static_cast<uint16_t>(offset);
        uint8_t wire[UDP_MSG_MAX_WIRE_SIZE];
        int n = flood.encode(wire, sizeof wire);
        p.net.inject(0, wire, n, 0x7F000001u, p.net.port(1));
        injected++;
    };
    pair.run(900, 30000, 0);
    EXPECT_GT(injected, 1000);
    EXPECT_GT(pair.peers[0].state.frame, 0);
    // The made-up frames went in, as far ahead as the input queue holds and no further.
    SessionStats stats = {};
    ASSERT_EQ(rollnet_get_network_stats(pair.peers[0].session, 2, &stats), ROLLNET_OK);
    EXPECT_GT(stats.local_advantage, 60);
    EXPECT_LE(stats.local_advantage, INPUT_QUEUE_LENGTH);
}
