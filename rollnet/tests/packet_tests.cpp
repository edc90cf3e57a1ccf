// The wire form of the rollback packets and the rules that drop malformed ones.
#include <gtest/gtest.h>

#include <string.h>

#include <vector>

#include "rollnet/tests/endpoint_rig.h"

namespace {

std::vector<uint8_t> wire_of(const UdpMsg& m) {
    std::vector<uint8_t> out(UDP_MSG_MAX_WIRE_SIZE);
    out.resize(static_cast<size_t>(m.encode(out.data(), static_cast<int>(out.size()))));
    return out;
}

uint32_t le32(const std::vector<uint8_t>& w, size_t at) {
    return static_cast<uint32_t>(w[at]) | (static_cast<uint32_t>(w[at + 1]) << 8) |
           (static_cast<uint32_t>(w[at + 2]) << 16) | (static_cast<uint32_t>(w[at + 3]) << 24);
}

// An input message whose stream is given bit by bit.
UdpMsg input_with_bits(const std::vector<int>& bits, int input_size = 4, int start = 0) {
    UdpMsg m(UdpMsg::Input);
    int offset = 0;
    for (int b : bits) {
        if (b)
            bitvector_set_bit(m.u.input.bits, &offset);
        else
            bitvector_clear_bit(m.u.input.bits, &offset);
    }
    m.u.input.num_bits = static_cast<uint16_t>(bits.size());
    m.u.input.input_size = static_cast<uint8_t>(input_size);
    m.u.input.start_frame = start;
    return m;
}

// 1, 1, then index (8 bits): the entry that sets bit index.
std::vector<int> set_entry(int index) {
    std::vector<int> bits = {1, 1};
    for (int i = 0; i < 8; i++)
        bits.push_back((index >> i) & 1);
    return bits;
}

std::vector<int> operator+(std::vector<int> a, const std::vector<int>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

} // namespace

TEST(Packets, EveryTypeHasItsLengthAndRoundTrips) {
    UdpMsg request(UdpMsg::SyncRequest), reply(UdpMsg::SyncReply), report(UdpMsg::QualityReport),
        quality_reply(UdpMsg::QualityReply), alive(UdpMsg::KeepAlive), ack(UdpMsg::InputAck);
    request.u.sync_request.random_request = 0xBEEF;
    reply.u.sync_reply.random_reply = 0x1234;
    report.u.quality_report.frame_advantage = -3;
    report.u.quality_report.ping = 0xA1B2C3D4;
    quality_reply.u.quality_reply.pong = 77;
    ack.u.input_ack.ack_frame = -1;
    UdpMsg input = input_with_bits(set_entry(0) + std::vector<int>{0}, 4, 9);
    input.u.input.ack_frame = -1;
    input.u.input.peer_connect_status[1] = ConnectStatus::connected_at(41);
    input.u.input.peer_connect_status[1].set_disconnected(true);

    struct Case {
        UdpMsg* msg;
        int size;
    } cases[] = {{&request, 12},      {&reply, 9}, {&input, 32 + 2}, {&report, 10},
                 {&quality_reply, 9}, {&alive, 5}, {&ack, 9}};
    for (const Case& c : cases) {
        c.msg->hdr.magic = 0x5EED;
        c.msg->hdr.sequence_number = 65535;
        std::vector<uint8_t> w = wire_of(*c.msg);
        ASSERT_EQ(static_cast<int>(w.size()), c.size) << int(c.msg->hdr.type);
        EXPECT_EQ(c.msg->packet_size(), c.size);
        EXPECT_EQ(w[0], 0xED);
        EXPECT_EQ(w[1], 0x5E);
        EXPECT_EQ(w[4], c.msg->hdr.type);
        UdpMsg back;
        ASSERT_TRUE(UdpMsg::decode(w.data(), static_cast<int>(w.size()), &back));
        EXPECT_EQ(wire_of(back), w);
    }
    std::vector<uint8_t> w = wire_of(report);
    EXPECT_EQ(w[5], 0xFD) << "-3 travels as one signed byte";
    w = wire_of(input);
    EXPECT_EQ(le32(w, 9), (41u << 1) | 1u) << "connect status 1: frame 41, disconnected";
    EXPECT_EQ(le32(w, 21), 9u);
    EXPECT_EQ(le32(w, 25), 0xFFFFFFFEu) << "nothing received, not disconnected";
    EXPECT_EQ(w[29] | (w[30] << 8), 11);
    EXPECT_EQ(w[31], 4);
    UdpMsg back;
    ASSERT_TRUE(UdpMsg::decode(wire_of(ack).data(), 9, &back));
    EXPECT_EQ(back.u.input_ack.ack_frame, -1);
}

TEST(Packets, ShortOrUnknownPacketsAreDropped) {
    UdpMsg input = input_with_bits(set_entry(3) + std::vector<int>{0});
    std::vector<uint8_t> in = wire_of(input);
    std::vector<uint8_t> big_count = in;
    big_count[29] = 0x00;
    big_count[30] = 0x10; // 4096 bits
    big_count.resize(32 + 512, 0);
    std::vector<uint8_t> keep_alive = wire_of(UdpMsg(UdpMsg::KeepAlive));
    std::vector<uint8_t> bad_type = keep_alive, zero_type = keep_alive;
    bad_type[4] = 8;
    zero_type[4] = 0;
    std::vector<uint8_t> longer = in;
    longer.push_back(0xFF);

    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        bool accepted;
    } cases[] = {
        {"4 bytes", std::vector<uint8_t>(keep_alive.begin(), keep_alive.begin() + 4), false},
        {"keep alive", keep_alive, true},
        {"type 0", zero_type, false},
        {"type 8", bad_type, false},
        {"sync request of 11", std::vector<uint8_t>(11, 0x01), false},
        {"input of 31", std::vector<uint8_t>(in.begin(), in.begin() + 31), false},
        {"input cut in its stream", std::vector<uint8_t>(in.begin(), in.end() - 1), false},
        {"input of 4096 bits", big_count, false},
        {"input with bytes after it", longer, true},
    };
    cases[4].bytes[4] = UdpMsg::SyncRequest;
    for (const Case& c : cases) {
        UdpMsg out;
        EXPECT_EQ(UdpMsg::decode(c.bytes.data(), static_cast<int>(c.bytes.size()), &out), c.accepted)
            << c.name;
    }
}

TEST(Packets, AnInputMessageMustHoldTogether) {
    std::vector<int> one_frame = set_entry(0) + std::vector<int>{0};
    struct Case {
        const char* name;
        UdpMsg msg;
        int expected_size, last_received;
        bool accepted;
    } cases[] = {
        {"one frame setting bit 0", input_with_bits(one_frame), 4, -1, true},
        {"then an unchanged frame", input_with_bits(one_frame + std::vector<int>{0}), 4, -1, true},
        {"then an entry without its value and index", input_with_bits(one_frame + std::vector<int>{1}), 4, -1,
         false},
        {"index 32 with 4 bytes", input_with_bits(set_entry(32) + std::vector<int>{0}), 4, -1, false},
        {"index 31 with 4 bytes", input_with_bits(set_entry(31) + std::vector<int>{0}), 4, -1, true},
        {"size 8 where 4 is expected", input_with_bits(set_entry(0) + std::vector<int>{0}, 8), 4, -1, false},
        {"no closing bit", input_with_bits(set_entry(0)), 4, -1, false},
        {"start 40 as the first message", input_with_bits(one_frame, 4, 40), 4, -1, false},
        {"start 32 as the first message", input_with_bits(one_frame, 4, 32), 4, -1, true},
        {"start just after the last received", input_with_bits(one_frame, 4, 11), 4, 10, true},
        {"start beyond it", input_with_bits(one_frame, 4, 12), 4, 10, false},
        {"negative start", input_with_bits(one_frame, 4, -1), 4, -1, false},
        {"no bits at all", input_with_bits({}, 0, 99999), 4, -1, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.msg.input_holds_together(c.expected_size, c.last_received), c.accepted) << c.name;
}

TEST(Packets, ADroppedInputMessageIsNotHandled) {
    EndpointRig rig;
    rig.ep.set_disconnect_timeout(10000);
    rig.ep.set_disconnect_notify_start(1000);
    rig.handshake();
    rig.pump();
    rig.ep.send_input(rig.local_input(0, 5));
    // Inconsistent messages keep coming, with an acknowledgement: none of them counts.
    for (int i = 0; i < 12; i++) {
        UdpMsg bad = input_with_bits(set_entry(40) + std::vector<int>{0});
        bad.u.input.ack_frame = 1;
        for (ConnectStatus& s : bad.u.input.peer_connect_status)
            s = ConnectStatus::connected_at(-1);
        rig.deliver(bad);
        rig.advance(100);
    }
    auto events = rig.events();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].type, UdpProtocol::Event::NetworkInterrupted)
        << "a peer sending only those is silent";
    SessionStats stats = {};
    rig.ep.get_network_stats(&stats);
    EXPECT_EQ(stats.pending_inputs, 1) << "its ack word was not used";
}
