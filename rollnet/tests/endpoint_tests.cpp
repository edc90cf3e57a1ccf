// The peer endpoint: handshake, inputs and their acknowledgement, quality reports, timers.
#include <gtest/gtest.h>

#include <windows.h>

#include <memory>

#include "rollnet/tests/endpoint_rig.h"

namespace {

using Type = UdpProtocol::Event::Type;

std::vector<Type> types_of(const std::vector<UdpProtocol::Event>& events) {
    std::vector<Type> t;
    for (const auto& e : events)
        t.push_back(e.type);
    return t;
}

// Leaves out events of other types, so a test can compare received frames without caring what else
// was queued.
std::vector<int> input_frames(const std::vector<UdpProtocol::Event>& events) {
    std::vector<int> frames;
    for (const auto& e : events)
        if (e.type == Type::Input) frames.push_back(e.u.input.input.frame);
    return frames;
}

// Reads the first four input bytes back as the word local_input and the stream helpers put in,
// which matches the input size of 4 the rig sets.
uint32_t word_of(const GameInput& in) {
    uint32_t w;
    memcpy(&w, in.bits, 4);
    return w;
}

} // namespace

TEST(Endpoint, UnansweredHandshakeRetriesAfter500msThen2000ms) {
    EndpointRig rig;
    rig.ep.synchronize();
    EXPECT_EQ(rig.line.count(UdpMsg::SyncRequest), 1);
    // The interval must be exceeded, not just reached: at 500 ms there is still one request, at
    // 501 ms there are two.
    rig.advance(500);
    EXPECT_EQ(rig.line.count(UdpMsg::SyncRequest), 1);
    rig.advance(1);
    EXPECT_EQ(rig.line.count(UdpMsg::SyncRequest), 2);

    rig.reply_to_sync(); // one round trip done: the next request goes at once
    EXPECT_EQ(rig.line.count(UdpMsg::SyncRequest), 3);
    // The longer interval counts from the request the reply set off, so 2000 ms later nothing has
    // been resent and one more millisecond brings the fourth request.
    rig.advance(2000);
    EXPECT_EQ(rig.line.count(UdpMsg::SyncRequest), 3);
    rig.advance(1);
    EXPECT_EQ(rig.line.count(UdpMsg::SyncRequest), 4);
    // Every request's nonce fits 16 bits.
    for (const UdpMsg* m : rig.line.sent) {
        if (m->hdr.type == UdpMsg::SyncRequest) {
            EXPECT_LT(m->u.sync_request.random_request, 65536u);
        }
    }
}

TEST(Endpoint, FiveGoodRepliesGiveTheEventsInOrder) {
    EndpointRig rig;
    rig.ep.synchronize();
    UdpMsg stale(UdpMsg::SyncReply);
    // One more than the real nonce, masked to 16 bits so that 65535 becomes 0: a value in the
    // valid range that is sure to differ.
    stale.u.sync_reply.random_reply =
        (rig.line.last(UdpMsg::SyncRequest)->u.sync_request.random_request + 1) & 0xFFFF;
    rig.deliver(stale);
    EXPECT_TRUE(rig.events().empty()) << "a stale nonce is not an answer";
    EXPECT_EQ(rig.line.count(UdpMsg::SyncRequest), 1);

    std::vector<UdpProtocol::Event> events;
    // Five replies make six events, because Connected comes in addition to the progress events.
    // The fifth round trip shows up as Synchronized, not as a Synchronizing with count 5.
    for (int i = 0; i < 5; i++) {
        rig.reply_to_sync();
        for (auto& e : rig.events())
            events.push_back(e);
    }
    EXPECT_EQ(types_of(events),
              (std::vector<Type>{Type::Connected, Type::Synchronizing, Type::Synchronizing,
                                 Type::Synchronizing, Type::Synchronizing, Type::Synchronized}));
    // Connected sits at index 0, so the index of a Synchronizing event equals its count.
    for (int i = 1; i <= 4; i++) {
        EXPECT_EQ(events[i].u.synchronizing.count, i);
        EXPECT_EQ(events[i].u.synchronizing.total, 5);
    }
    EXPECT_TRUE(rig.ep.is_running());
}

TEST(Endpoint, OnlyThePeersMagicIsAcceptedOnceTheHandshakeEnds) {
    EndpointRig rig;
    // Before the handshake nothing but sync messages gets in, whatever its magic.
    UdpMsg early = rig.peer_inputs(0, {1}, 0);
    rig.deliver(early);
    EXPECT_TRUE(rig.events().empty());

    rig.handshake();
    rig.line.clear();
    UdpMsg foreign = rig.peer_inputs(0, {1}, 0);
    foreign.hdr.magic = 0x1111;
    // Takes the peer's next sequence number, so that the magic alone can be the reason for
    // dropping the message.
    foreign.hdr.sequence_number = rig.peer_seq++;
    rig.deliver(foreign, true);
    EXPECT_TRUE(rig.events().empty());

    UdpMsg request(UdpMsg::SyncRequest);
    request.hdr.magic = 0x1111;
    rig.deliver(request, true);
    EXPECT_EQ(rig.line.count(UdpMsg::SyncReply), 0) << "a stranger's sync request gets no reply";
    // The peer itself still gets its sync requests answered after the handshake; deliver fills in
    // the known magic here.
    rig.deliver(UdpMsg(UdpMsg::SyncRequest));
    EXPECT_EQ(rig.line.count(UdpMsg::SyncReply), 1);

    // The same input that was ignored twice above now arrives as frame 0, which shows that the
    // dropped messages did not count as received.
    rig.deliver(rig.peer_inputs(0, {1}, 0));
    EXPECT_EQ(input_frames(rig.events()), (std::vector<int>{0}));
}

TEST(Endpoint, RepliesToOthersNeverPutOffTheHandshakesRetry) {
    // Until the handshake ends anyone at the peer's address gets a reply to a sync request;
    // the lost first request is sent again 500 ms after it all the same.
    EndpointRig rig;
    rig.ep.synchronize();
    // Fifty rounds of 10 ms use up exactly 500 ms, with the last reply sent at 490. A retry timer
    // restarted by each reply would have counted just 11 ms at the final check and sent no second
    // request.
    for (int t = 10; t <= 500; t += 10) {
        UdpMsg request(UdpMsg::SyncRequest);
        request.hdr.magic = 0x1111;
        rig.deliver(request, true);
        rig.advance(10);
    }
    EXPECT_GT(rig.line.count(UdpMsg::SyncReply), 40);
    rig.advance(1);
    EXPECT_EQ(rig.line.count(UdpMsg::SyncRequest), 2);
}

TEST(Endpoint, AStrangersSyncMessageLeavesTheSequenceWindowAlone) {
    for (UdpMsg::MsgType type : {UdpMsg::SyncRequest, UdpMsg::SyncReply}) {
        EndpointRig rig;
        rig.handshake();
        // Far enough ahead that the peer's next packets would look old.
        UdpMsg stranger(type);
        stranger.hdr.magic = 0x1111;
        // After the handshake the peer's next number is 5, so the stranger uses 1005. Had that
        // been taken as the latest, 5 would lie 64536 ahead modulo 65536 and be refused as old.
        stranger.hdr.sequence_number = static_cast<uint16_t>(rig.peer_seq + 1000);
        rig.deliver(stranger, true);
        rig.line.clear();
        // A quality report serves as the probe because accepting it has a visible effect, a reply
        // on the line.
        rig.deliver(UdpMsg(UdpMsg::QualityReport));
        EXPECT_EQ(rig.line.count(UdpMsg::QualityReply), 1) << "type " << int(type);
    }
}

TEST(Endpoint, SequenceNumbersComparedModulo65536) {
    // The distance is next - last modulo 65536, and up to 32768 is accepted. From 65530 to 10 it
    // is 16, from 10 to 65530 it is 65520 and refused; a repeated number has distance 0 and
    // passes.
    struct Case {
        uint16_t last, next;
        bool accepted;
    } cases[] = {
        {65530, 10, true}, {10, 65530, false}, {100, 100, true}, {0, 32768, true}, {0, 32769, false}};
    for (const Case& c : cases) {
        EndpointRig rig;
        // Starts far enough back for the handshake's replies to end just before c.last. For 0 the
        // start wraps to 65531 and the replies use 65531 to 65535.
        rig.peer_seq = static_cast<uint16_t>(c.last - UDP_PROTO_NUM_SYNC_PACKETS);
        rig.handshake(); // the replies leave the last accepted sequence at c.last - 1
        UdpMsg first(UdpMsg::KeepAlive);
        first.hdr.magic = EndpointRig::PEER_MAGIC;
        first.hdr.sequence_number = c.last;
        // Makes c.last the latest accepted number, so that the report after it is judged against
        // exactly that value.
        rig.deliver(first, true);
        UdpMsg report(UdpMsg::QualityReport);
        report.hdr.magic = EndpointRig::PEER_MAGIC;
        report.hdr.sequence_number = c.next;
        rig.line.clear();
        rig.deliver(report, true);
        EXPECT_EQ(rig.line.count(UdpMsg::QualityReply), c.accepted ? 1 : 0) << c.last << " then " << c.next;
    }
}

TEST(Endpoint, PendingInputsTravelAgainUntilAcknowledged) {
    EndpointRig rig;
    rig.handshake();
    rig.pump(); // the running timers start
    const uint32_t words[] = {0x10, 0x10, 0x11, 0x31, 0x30};
    for (int f = 10; f <= 14; f++)
        rig.ep.send_input(rig.local_input(f, words[f - 10]));
    const UdpMsg* all = rig.line.last(UdpMsg::Input);
    EXPECT_EQ(all->u.input.start_frame, 10);
    EXPECT_EQ(read_input_stream(*all, 0), (std::vector<uint32_t>(words, words + 5)));

    // Silence from the peer's inputs for 200 ms resends everything, with no new input.
    int inputs_before = rig.line.count(UdpMsg::Input);
    // Reaching the retry interval is not enough; the resend comes one millisecond after it, like
    // the handshake's retry.
    rig.advance(UDP_PROTO_RUNNING_RETRY_INTERVAL);
    EXPECT_EQ(rig.line.count(UdpMsg::Input), inputs_before);
    rig.advance(1);
    ASSERT_EQ(rig.line.count(UdpMsg::Input), inputs_before + 1);
    EXPECT_EQ(rig.line.last(UdpMsg::Input)->u.input.start_frame, 10);

    // The peer has frames up to 12: the rest starts at 13, coded against frame 12's input.
    rig.deliver(rig.peer_inputs(0, {}, 0, 13));
    SessionStats stats = {};
    rig.ep.get_network_stats(&stats);
    // An ack_frame of 13 removes frames 10, 11 and 12 from the pending inputs and leaves 13 and
    // 14.
    EXPECT_EQ(stats.pending_inputs, 2);
    rig.ep.send_input(rig.local_input(15, 0x30));
    const UdpMsg* rest = rig.line.last(UdpMsg::Input);
    EXPECT_EQ(rest->u.input.start_frame, 13);
    EXPECT_EQ(read_input_stream(*rest, words[2]), (std::vector<uint32_t>{0x31, 0x30, 0x30}));
    // Only the changed bits and the closing bits travel.
    EXPECT_EQ(rest->u.input.num_bits, (10 + 1) + (10 + 1) + 1);
}

TEST(Endpoint, AStreamThatSetsBitZeroIsElevenBits) {
    EndpointRig rig;
    rig.handshake();
    rig.ep.send_input(rig.local_input(0, 1));
    const UdpMsg* m = rig.line.last(UdpMsg::Input);
    EXPECT_EQ(m->u.input.num_bits, 11);
    // Bits fill a byte from the lowest upward, so the marker and the value make 0x03, and the
    // index's last two bits and the closing bit fall into the next byte.
    EXPECT_EQ(m->u.input.bits[0], 0x03); // 1, 1, then index 0 and the closing 0
    EXPECT_EQ(m->u.input.bits[1], 0x00);
    EXPECT_EQ(m->u.input.input_size, 4);
    // Nothing has been received from the peer yet, so the acknowledgement is -1.
    EXPECT_EQ(m->u.input.ack_frame, -1);
}

TEST(Endpoint, FramesAlreadyReceivedAreSkipped) {
    EndpointRig rig;
    rig.handshake();
    std::vector<uint32_t> first;
    for (uint32_t f = 0; f < 10; f++)
        first.push_back(f * 3);
    rig.deliver(rig.peer_inputs(0, first, 0));
    EXPECT_EQ(input_frames(rig.events()).size(), 10u);

    // The base 21 is frame 7's word (7 * 3), and 24 and 27 repeat frames 8 and 9. What is left is
    // 100 and 101, for frames 10 and 11.
    rig.deliver(rig.peer_inputs(8, {24, 27, 100, 101}, 21));
    auto events = rig.events();
    EXPECT_EQ(input_frames(events), (std::vector<int>{10, 11}));
    EXPECT_EQ(word_of(events[0].u.input.input), 100u);
    EXPECT_EQ(word_of(events[1].u.input.input), 101u);
}

TEST(Endpoint, AMessageOfManyFramesIsDeliveredInParts) {
    EndpointRig rig;
    rig.handshake();
    std::vector<uint32_t> many(300, 7u);
    rig.deliver(rig.peer_inputs(0, many, 0));
    auto first = input_frames(rig.events());
    ASSERT_FALSE(first.empty());
    EXPECT_LT(first.size(), static_cast<size_t>(UDP_PROTO_RING)) << "never more than the events ring holds";
    // The delivered part starts at frame 0 without gaps, so its last frame is its size less one.
    EXPECT_EQ(first.back(), static_cast<int>(first.size()) - 1);

    // The session's queue limit holds back the frames beyond it the same way.
    rig.ep.set_input_limit(first.back() + 5);
    rig.deliver(rig.peer_inputs(0, many, 0));
    auto second = input_frames(rig.events());
    ASSERT_EQ(second.size(), 5u);
    EXPECT_EQ(second.front(), first.back() + 1);

    // The acknowledgement tells the peer where to go on from.
    rig.ep.send_input(rig.local_input(0, 0));
    EXPECT_EQ(rig.line.last(UdpMsg::Input)->u.input.ack_frame, second.back());
}

TEST(Endpoint, QualityReportCarriesTheClampedAdvantage) {
    struct Case {
        // With nothing received the advantage is -1 less the local frame: 2 gives -3, -301 gives
        // 300, clamped to 127, 400 gives -401, clamped to -128, and -1 gives 0.
        int local_frame;
        int8_t expected;
    } cases[] = {{3 - 1, -3}, {-1 - 300, 127}, {400, -128}, {-1, 0}};
    for (const Case& c : cases) {
        EndpointRig rig;
        rig.handshake();
        rig.ep.set_local_frame_number(c.local_frame + 0); // nothing received: frame -1
        rig.line.clear();
        // The first pump after the handshake already sends a report, so one millisecond is enough.
        rig.advance(1);
        const UdpMsg* report = rig.line.last(UdpMsg::QualityReport);
        ASSERT_NE(report, nullptr);
        uint8_t wire[16];
        ASSERT_EQ(report->encode(wire, sizeof wire), 10);
        // Reads the encoded byte rather than the message field, so the check covers the signed
        // value that travels.
        EXPECT_EQ(static_cast<int8_t>(wire[5]), c.expected) << c.local_frame;
    }
}

TEST(Endpoint, TheReceiverReadsTheReportsAdvantageAndEchoesItsPing) {
    EndpointRig rig;
    rig.handshake();
    UdpMsg report(UdpMsg::QualityReport);
    report.u.quality_report.frame_advantage = -3;
    report.u.quality_report.ping = 123456;
    rig.line.clear();
    rig.deliver(report);
    ASSERT_EQ(rig.line.count(UdpMsg::QualityReply), 1);
    EXPECT_EQ(rig.line.last(UdpMsg::QualityReply)->u.quality_reply.pong, 123456u);
    SessionStats stats = {};
    rig.ep.get_network_stats(&stats);
    EXPECT_EQ(stats.remote_advantage, -3);
}

TEST(Endpoint, RoundTripOnlyFromRepliesToReportsSent) {
    EndpointRig rig;
    rig.handshake();
    rig.advance(1);
    uint32_t ping = rig.line.last(UdpMsg::QualityReport)->u.quality_report.ping;
    // Delivers a reply with the given echo and returns the round trip the endpoint then reports.
    auto reply = [&](uint32_t pong) {
        UdpMsg m(UdpMsg::QualityReply);
        m.u.quality_reply.pong = pong;
        rig.deliver(m);
        SessionStats s = {};
        rig.ep.get_network_stats(&s);
        return s.round_trip_ms;
    };
    EXPECT_EQ(reply(ping + 1000000u), 0) << "an echo of a ping never sent";
    // Moves the clock without pumping, so no timer runs and no newer report takes the place of the
    // one being answered.
    rig.line.now += 40;
    EXPECT_EQ(reply(ping), 40);
    rig.line.now += 40;
    // Had the repeated reply been measured, the result would be 80, since another 40 ms have gone
    // by.
    EXPECT_EQ(reply(ping), 40) << "a duplicate measures nothing";

    // A reply that took ages is capped.
    rig.advance(UDP_PROTO_QUALITY_REPORT_INTERVAL + 1);
    uint32_t old_ping = rig.line.last(UdpMsg::QualityReport)->u.quality_report.ping;
    rig.line.now += 9000;
    EXPECT_EQ(reply(old_ping), UDP_PROTO_MAX_ROUND_TRIP);
}

TEST(Endpoint, FrameAdvantageUsesTheRoundTripIn64Bits) {
    EndpointRig rig;
    rig.handshake();
    rig.deliver(rig.peer_inputs(0, {1, 2, 3}, 0)); // last received frame 2
    rig.advance(1);
    uint32_t ping = rig.line.last(UdpMsg::QualityReport)->u.quality_report.ping;
    rig.line.now += 100;
    UdpMsg m(UdpMsg::QualityReply);
    m.u.quality_reply.pong = ping;
    rig.deliver(m);
    rig.ep.set_local_frame_number(4);
    SessionStats s = {};
    rig.ep.get_network_stats(&s);
    EXPECT_EQ(s.round_trip_ms, 100);
    // 100 ms at 60 frames a second are 6 frames, so the peer is taken to be at 2 + 6 = 8, which is
    // 4 ahead of local frame 4.
    EXPECT_EQ(s.local_advantage, 2 + 100 * 60 / 1000 - 4);
}

TEST(Endpoint, SilenceGivesInterruptedThenDisconnectedAcrossAClockWrap) {
    // The second start lies 256 ms before the 32-bit clock wraps, so the first wait of 1000 ms
    // already crosses zero; the outcome must be the same for both.
    for (uint32_t start : {50000u, 0xFFFFFF00u}) {
        EndpointRig rig;
        rig.line.now = start;
        rig.ep.set_disconnect_timeout(10000);
        rig.ep.set_disconnect_notify_start(1000);
        rig.handshake();
        rig.advance(1000);
        EXPECT_TRUE(rig.events().empty());
        rig.advance(1);
        auto events = rig.events();
        ASSERT_EQ(types_of(events), (std::vector<Type>{Type::NetworkInterrupted})) << start;
        // The notice tells how much time is left: 10000 ms until disconnection less the 1000 ms of
        // silence before the notice.
        EXPECT_EQ(events[0].u.network_interrupted.disconnect_timeout, 9000);
        rig.advance(500);
        EXPECT_TRUE(rig.events().empty()) << "one notice only";

        rig.deliver(UdpMsg(UdpMsg::KeepAlive));
        EXPECT_EQ(types_of(rig.events()), (std::vector<Type>{Type::NetworkResumed}));

        // Steps of 100 ms let the notice come out on the way. After exactly 10000 ms of silence
        // since the keep-alive the peer still counts as connected; one more millisecond ends it.
        for (int i = 0; i < 100; i++)
            rig.advance(100);
        EXPECT_EQ(types_of(rig.events()), (std::vector<Type>{Type::NetworkInterrupted}));
        rig.advance(1);
        EXPECT_EQ(types_of(rig.events()), (std::vector<Type>{Type::Disconnected})) << start;
        rig.advance(20000);
        EXPECT_TRUE(rig.events().empty()) << "one disconnection only";
    }
}

TEST(Endpoint, APeerThatDisconnectedItselfIsDisconnectedOnce) {
    EndpointRig rig;
    rig.handshake();
    UdpMsg bye = rig.peer_inputs(0, {}, 0);
    bye.u.input.disconnect_requested = true;
    rig.deliver(bye);
    // deliver gives the copy a new sequence number, so it is not a repeated packet but a second
    // request, and it must not raise a second event.
    rig.deliver(bye);
    EXPECT_EQ(types_of(rig.events()), (std::vector<Type>{Type::Disconnected}));

    // Once this side disconnects, its messages ask the peer to do the same, and 5 s later
    // the endpoint shuts down.
    rig.ep.disconnect();
    rig.ep.send_input(rig.local_input(0, 0));
    EXPECT_TRUE(rig.line.last(UdpMsg::Input)->u.input.disconnect_requested);
    rig.advance(UDP_PROTO_SHUTDOWN_TIMER + 1);
    EXPECT_FALSE(rig.ep.is_initialized());
    // This is the peer address the rig was set up with; after the shutdown the endpoint no longer
    // claims messages from it.
    EXPECT_FALSE(rig.ep.handles_msg(RollnetAddress{0x7F000001u, 7002}));
}

TEST(Endpoint, BandwidthIsMeasuredOnlyOnceASecondHasPassed) {
    EndpointRig rig;
    rig.handshake();
    rig.advance(1); // the first statistics pass: nothing to divide by yet
    SessionStats s = {};
    rig.ep.get_network_stats(&s);
    EXPECT_EQ(s.kbytes_per_s, 0);
    // 300 rounds of 4 ms cover 1200 ms, enough for a statistics pass with more than a second
    // behind it.
    for (int i = 0; i < 300; i++) {
        rig.ep.send_input(rig.local_input(i, static_cast<uint32_t>(i)));
        rig.deliver(rig.peer_inputs(0, {}, 0, i)); // keeps the pending ring short
        rig.advance(4);
    }
    rig.ep.get_network_stats(&s);
    EXPECT_GT(s.kbytes_per_s, 0);
}

TEST(Endpoint, TheTestSendDelayHoldsPacketsAndAFullQueueDropsThem) {
    // Must be set before the rig is built for its endpoint to hold packets, and is removed right
    // after, so that endpoints built by later tests send without delay.
    SetEnvironmentVariableA("rollnet.network.delay", "3000");
    auto rig = std::make_unique<EndpointRig>();
    SetEnvironmentVariableA("rollnet.network.delay", nullptr);
    rig->ep.synchronize();
    EXPECT_EQ(rig->line.sent.size(), 0u) << "held for the delay";
    // Far more packets than the send queue holds: the surplus is dropped, nothing fails.
    for (int i = 0; i < 200; i++)
        rig->ep.send_input(rig->local_input(i, 0));
    // One millisecond past the delay, the packets still queued go out; their number stays below
    // the ring size because the surplus was dropped.
    rig->advance(3001);
    EXPECT_GT(rig->line.sent.size(), 0u);
    EXPECT_LT(rig->line.sent.size(), static_cast<size_t>(UDP_PROTO_RING));
}
