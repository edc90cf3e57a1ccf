// Time sync: the recommended wait from both sides' frame-advantage windows, alone and as an
// endpoint fills the windows from its own measurements on a clock the test drives.
#include <gtest/gtest.h>

#include <vector>

#include "rollnet/tests/endpoint_rig.h"
#include "rollnet/timesync.h"

namespace {

GameInput input_of_frame(int frame) {
    GameInput in;
    const uint32_t word = 0;
    in.init(frame, reinterpret_cast<const uint8_t*>(&word), 4);
    return in;
}

// The window as the endpoint would fill it: frames 0 .. count - 1, each slot's two values
// from the callers.
template <typename LocalOf, typename RemoteOf>
int recommend_after(int count, LocalOf local_of, RemoteOf remote_of) {
    TimeSync sync;
    for (int f = 0; f < count; f++)
        sync.advance_frame(input_of_frame(f), local_of(f), remote_of(f));
    return sync.recommend_frame_wait_duration();
}

TEST(TimeSync, RecommendationIsHalfTheGapCutDownBetweenThreeAndNine) {
    struct Case {
        const char* what;
        int local, remote;
        int expected;
    } cases[] = {
        {"all zero", 0, 0, 0},
        {"-6 here, +6 there: 6.5 cut to 6", -6, 6, 6},
        {"0 here, 5 there: 3", 0, 5, 3},
        {"0 here, 4 there: 2 is not worth a wait", 0, 4, 0},
        {"this side behind", 6, -6, 0},
        {"both sides say the other is ahead", 5, 5, 0},
        {"a gap of 17: exactly 9", -8, 9, 9},
        {"a gap of 19: 10 capped to 9", -9, 10, 9},
        {"remote 40: capped to 9", 0, 40, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(
            recommend_after(
                TIMESYNC_FRAME_WINDOW_SIZE, [&](int) { return c.local; }, [&](int) { return c.remote; }),
            c.expected);
    }
}

TEST(TimeSync, AveragesOverTheWholeWindowAndCutsTowardsZero) {
    struct Case {
        const char* what;
        int count;               // frames 0 .. count - 1 written
        int local, local_last;   // the local value of every slot, and of the last one written
        int remote, remote_last; // the same for the remote values
        int expected;
    } cases[] = {
        // 39 x 5 + 4 = 199: 4.975 / 2 + 0.5 = 2.9875, cut to 2 (a rounding would give 3).
        {"one slot short of a gap of 5", 40, 0, 0, 5, 4, 0},
        // 39 x 5 + 6 = 201: 3.0125 gives 3.
        {"one slot over a gap of 5", 40, 0, 0, 5, 6, 3},
        // 4.975 - (-0.025) = 5: the fractions of both averages count (whole averages give 0).
        {"fractions on both sides make a gap of 5", 40, 0, -1, 5, 4, 3},
        // Slots not written yet stay zero: 20 x 12 / 40 = 6 gives 3, not the 6 of a full window.
        {"half a window of 12", 20, 0, 0, 12, 12, 3},
        {"a full window of 12", 40, 0, 0, 12, 12, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(recommend_after(
                      c.count, [&](int f) { return f == c.count - 1 ? c.local_last : c.local; },
                      [&](int f) { return f == c.count - 1 ? c.remote_last : c.remote; }),
                  c.expected);
    }
}

TEST(TimeSync, FramesFortyApartShareASlotAndTheLaterOneWins) {
    TimeSync sync;
    sync.advance_frame(input_of_frame(3), 0, 120); // alone: 3 frames ahead, s = 2
    EXPECT_EQ(sync.recommend_frame_wait_duration(), 0);
    sync.advance_frame(input_of_frame(43), 0, 200); // replaces it: 5 ahead, s = 3 (a sum would give 4)
    EXPECT_EQ(sync.recommend_frame_wait_duration(), 3);
    sync.advance_frame(input_of_frame(83), 0, 0);
    EXPECT_EQ(sync.recommend_frame_wait_duration(), 0);
}

// The endpoint measures its own advantage from the peer's last frame and the round trip on
// its clock, takes the peer's from its quality reports, and stores both for every input it
// sends while running.
TEST(TimeSync, AnEndpointRecommendsFromItsRoundTripAndThePeersReports) {
    EndpointRig rig;
    rig.handshake();
    rig.deliver(rig.peer_inputs(0, {1, 2, 3}, 0)); // the peer's last frame here: 2
    rig.advance(1);
    const UdpMsg* sent = rig.line.last(UdpMsg::QualityReport);
    ASSERT_NE(sent, nullptr);
    const uint32_t ping = sent->u.quality_report.ping;
    rig.line.now += 100; // 100 ms round trip: 6 frames
    UdpMsg reply(UdpMsg::QualityReply);
    reply.u.quality_reply.pong = ping;
    rig.deliver(reply);
    UdpMsg report(UdpMsg::QualityReport);
    report.u.quality_report.frame_advantage = 6;
    report.u.quality_report.ping = rig.line.now;
    rig.deliver(report);

    // This side at frame 14: 2 + 6 - 14 = -6 against the peer's +6.
    rig.ep.set_local_frame_number(14);
    SessionStats stats = {};
    rig.ep.get_network_stats(&stats);
    ASSERT_EQ(stats.local_advantage, -6);
    ASSERT_EQ(stats.remote_advantage, 6);
    EXPECT_EQ(rig.ep.recommend_frame_delay(), 0) << "nothing sent yet: the windows are zero";
    for (int f = 0; f < TIMESYNC_FRAME_WINDOW_SIZE / 2; f++)
        rig.ep.send_input(rig.local_input(f, 0));
    EXPECT_EQ(rig.ep.recommend_frame_delay(), 3) << "half the window: a gap of 6 gives 3";
    for (int f = TIMESYNC_FRAME_WINDOW_SIZE / 2; f < TIMESYNC_FRAME_WINDOW_SIZE; f++)
        rig.ep.send_input(rig.local_input(f, 0));
    EXPECT_EQ(rig.ep.recommend_frame_delay(), 6);
}

} // namespace
