// GameInput, the bit vector and the input queue.
#include <gtest/gtest.h>

#include <string.h>

#include <string>

#include "rollnet/bitvector.h"
#include "rollnet/game_input.h"
#include "rollnet/input_queue.h"

namespace {

GameInput make_input(int frame, uint32_t word) {
    GameInput input;
    input.init(frame, reinterpret_cast<const uint8_t*>(&word), 4);
    return input;
}

uint32_t word_of(const GameInput& input) {
    uint32_t w;
    memcpy(&w, input.bits, 4);
    return w;
}

// Adds user frames from..to with word(frame) and returns the stored frames.
std::vector<int> add_frames(InputQueue& q, int from, int to, uint32_t (*word)(int)) {
    std::vector<int> stored;
    for (int f = from; f <= to; f++) {
        GameInput in = make_input(f, word(f));
        q.add_input(in);
        stored.push_back(in.frame);
    }
    return stored;
}

uint32_t word_100_plus(int f) {
    return 100u + static_cast<uint32_t>(f);
}

} // namespace

TEST(GameInput, DescListsSetBitsWithOrWithoutTheFrame) {
    GameInput in = make_input(5, (1u << 0) | (1u << 9));
    char text[128];
    in.desc(text, sizeof text, true);
    EXPECT_STREQ(text, "(frame:5 size:4  0  9 )");
    in.desc(text, sizeof text, false);
    EXPECT_STREQ(text, "(size:4  0  9 )");
    in.desc(text, 8, true); // cut, still terminated
    EXPECT_EQ(strlen(text), 7u);
}

TEST(GameInput, EqualComparesSizeBytesAndOptionallyTheFrame) {
    GameInput a = make_input(3, 0xABCD), b = make_input(4, 0xABCD), c = make_input(3, 0xABCE);
    EXPECT_TRUE(a.equal(b, true));
    EXPECT_FALSE(a.equal(b, false));
    EXPECT_FALSE(a.equal(c, true));
    GameInput d;
    d.init(3, a.bits, 2);
    EXPECT_FALSE(a.equal(d, true));
    a.clear(0);
    a.set(1);
    EXPECT_EQ(word_of(a), 0xABCEu);
}

TEST(BitVector, NibbletRoundTripsAtAnOddOffset) {
    uint8_t buffer[4] = {};
    int offset = 3;
    bitvector_write_nibblet(buffer, 5, &offset);
    EXPECT_EQ(offset, 11);
    EXPECT_EQ(buffer[0], (1 << 3) | (1 << 5));
    EXPECT_EQ(buffer[1], 0);
    offset = 3;
    EXPECT_EQ(bitvector_read_nibblet(buffer, &offset), 5);
    EXPECT_EQ(offset, 11);

    int o = 0;
    bitvector_set_bit(buffer + 2, &o);
    bitvector_clear_bit(buffer + 2, &o);
    bitvector_set_bit(buffer + 2, &o);
    o = 0;
    EXPECT_EQ(bitvector_read_bit(buffer + 2, &o), 1);
    EXPECT_EQ(bitvector_read_bit(buffer + 2, &o), 0);
    EXPECT_EQ(bitvector_read_bit(buffer + 2, &o), 1);
}

TEST(InputQueue, DelaySetBeforeTheFirstInputPadsWithZeros) {
    InputQueue q;
    q.init(0, 4);
    q.set_frame_delay(2);
    EXPECT_EQ(add_frames(q, 0, 2, word_100_plus), (std::vector<int>{2, 3, 4}));
    GameInput out;
    for (int f = 0; f <= 4; f++) {
        ASSERT_TRUE(q.get_input(f, &out)) << f;
        EXPECT_EQ(word_of(out), f < 2 ? 0u : 100u + static_cast<uint32_t>(f - 2)) << f;
    }
}

TEST(InputQueue, RaisingTheDelayRepeatsTheNewestInput) {
    InputQueue q;
    q.init(0, 4);
    q.set_frame_delay(1);
    add_frames(q, 0, 10, word_100_plus); // user 10 stored as 11
    q.set_frame_delay(3);
    EXPECT_EQ(add_frames(q, 11, 11, word_100_plus), (std::vector<int>{14}));
    GameInput out;
    for (int f = 12; f <= 13; f++) {
        ASSERT_TRUE(q.get_input(f, &out));
        EXPECT_EQ(word_of(out), 110u) << "padding copies user frame 10";
    }
    ASSERT_TRUE(q.get_input(14, &out));
    EXPECT_EQ(word_of(out), 111u);
}

TEST(InputQueue, LoweringTheDelayDropsInputsUntilFramesMeet) {
    InputQueue q;
    q.init(0, 4);
    q.set_frame_delay(3);
    add_frames(q, 0, 10, word_100_plus); // user 10 stored as 13
    q.set_frame_delay(1);
    EXPECT_EQ(add_frames(q, 11, 13, word_100_plus), (std::vector<int>{-1, -1, 14}));
}

TEST(InputQueue, PredictsTheNewestInputAndNoticesTheFirstWrongOne) {
    InputQueue q;
    q.init(1, 4);
    add_frames(q, 0, 4, word_100_plus);
    GameInput out;
    ASSERT_TRUE(q.get_input(4, &out));
    EXPECT_EQ(word_of(out), 104u);
    EXPECT_FALSE(q.get_input(5, &out));
    EXPECT_EQ(out.frame, 5);
    EXPECT_EQ(word_of(out), 104u);
    EXPECT_FALSE(q.get_input(6, &out));

    GameInput same = make_input(5, 104);
    q.add_input(same);
    EXPECT_EQ(q.get_first_incorrect_frame(), -1);
    GameInput different = make_input(6, 999);
    q.add_input(different);
    EXPECT_EQ(q.get_first_incorrect_frame(), 6);

    q.reset_prediction(6);
    EXPECT_EQ(q.get_first_incorrect_frame(), -1);
    ASSERT_TRUE(q.get_input(6, &out));
    EXPECT_EQ(word_of(out), 999u);
}

TEST(InputQueue, PredictionBeforeAnyInputIsZeroAndAMatchEndsPredicting) {
    InputQueue q;
    q.init(0, 4);
    GameInput out;
    EXPECT_FALSE(q.get_input(0, &out));
    EXPECT_EQ(word_of(out), 0u);
    GameInput zero = make_input(0, 0);
    q.add_input(zero);
    EXPECT_EQ(q.get_first_incorrect_frame(), -1);
    // The prediction was right for the last frame asked: the queue reads confirmed again.
    GameInput next = make_input(1, 7);
    q.add_input(next);
    EXPECT_TRUE(q.get_input(1, &out));
    EXPECT_EQ(word_of(out), 7u);
}

TEST(InputQueue, DiscardIsBoundByTheLastRequestedFrameAndFreesRoom) {
    InputQueue q;
    q.init(0, 4);
    EXPECT_EQ(q.last_frame_it_can_take(), INPUT_QUEUE_LENGTH - 1);
    add_frames(q, 0, 19, word_100_plus);
    GameInput out;
    ASSERT_TRUE(q.get_input(12, &out));
    q.discard_confirmed_frames(18); // only up to frame 12, the last one asked for
    EXPECT_EQ(q.get_length(), 7);
    ASSERT_TRUE(q.get_input(13, &out));
    EXPECT_EQ(word_of(out), 113u);
    EXPECT_EQ(q.last_frame_it_can_take(), 19 + INPUT_QUEUE_LENGTH - 7);
    q.discard_confirmed_frames(40);
    EXPECT_EQ(q.get_length(), 6);

    InputQueue fresh;
    fresh.init(0, 4);
    add_frames(fresh, 0, 4, word_100_plus);
    fresh.discard_confirmed_frames(10); // beyond the newest: empty
    EXPECT_EQ(fresh.get_length(), 0);
    EXPECT_FALSE(fresh.get_input(5, &out));
    EXPECT_EQ(word_of(out), 104u);
}

TEST(InputQueue, AFullRingTakesExactlyItsLength) {
    InputQueue q;
    q.init(0, 4);
    add_frames(q, 0, q.last_frame_it_can_take(), word_100_plus);
    EXPECT_EQ(q.get_length(), INPUT_QUEUE_LENGTH);
    EXPECT_EQ(q.last_frame_it_can_take(), INPUT_QUEUE_LENGTH - 1);
}

void add_one_frame_twice() {
    InputQueue q;
    q.init(0, 4);
    GameInput a = make_input(0, 1);
    GameInput b = make_input(0, 2);
    q.add_input(a);
    q.add_input(b);
}

TEST(InputQueueDeathTest, ASecondInputForOneFrameFailsTheCheck) {
    EXPECT_EXIT(add_one_frame_twice(), testing::ExitedWithCode(70),
                "Assertion: .* @ rollnet.input_queue:\\d+ .pid:\\d+.");
}
