// The game's random numbers: RandomState's recurrence from its reset, its period, the peek, and
// the scenery's own pair under the side-pool rule.
#include "game/effects/matchobj.h"
#include "game/testkit/kit.h"
#include "runtime/gmem.h"
#include "runtime/records.h"
#include "base/run_words.h"
#include <gtest/gtest.h>
#include <string.h>

namespace {

class Random : public ::testing::Test {
  protected:
    void SetUp() override { kit_reset(); }
    // The rules are a global that the side-pool test changes, so they are put back for whatever
    // runs next.
    void TearDown() override { port_rules = RULES_ORDINARY; }
    static RandomState* state() { return reinterpret_cast<RandomState*>(gmem_random_state()); }
    static uint8_t* side_pair() { return reinterpret_cast<ObjectSidePool*>(gmem_match_entry_word())->random; }
};

TEST_F(Random, TheFirstTenFromTheResetAndTheResetsBytes) {
    matchobj_random_reset();
    EXPECT_EQ(state()->high, 1);
    EXPECT_EQ(state()->low, 195);
    uint16_t word;
    memcpy(&word, gmem_random_state(), 2);
    // The bytes in memory are 01 C3, which a little-endian load reads as 0xC301.
    EXPECT_EQ(word, 0xC301) << "high first in memory";
    // From (1, 195) the step is (768 + 585) >> 8 = 5, so the first draw is 195 + 5 = 200; from (5,
    // 200) it is 17, giving 217.
    const int expected[10] = {200, 217, 14, 173, 140, 42, 4, 146, 61, 62};
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(matchobj_random(), expected[i]) << "draw " << i;
}

TEST_F(Random, TheStatesRepeatAfter43534StepsWithNoLeadIn) {
    matchobj_random_reset();
    uint32_t steps = 0;
    do {
        matchobj_random();
        // Two bytes have 65536 states, so the limit is out of reach unless the reset state never
        // returns.
        ++steps;
    } while (!(state()->high == 1 && state()->low == 195) && steps <= 70000);
    EXPECT_EQ(steps, uint32_t(RANDOM_PERIOD));
}

TEST_F(Random, EachDrawFollowsTheRecurrenceAndThePeekGivesTheNextOneWithoutAStep) {
    state()->high = 0x12;
    state()->low = 0x34;
    uint8_t s0 = 0x12, s1 = 0x34;
    for (int i = 0; i < 200; ++i) {
        // From (0x12, 0x34), (13824 + 156) >> 8 = 54 becomes the high byte and 52 + 54 = 106 the
        // low byte and the draw. Both are cut to eight bits.
        const uint8_t b = uint8_t((s0 * 768 + s1 * 3) >> 8);
        s0 = b;
        s1 = uint8_t(s1 + b);
        const int peeked = matchobj_random_peek();
        EXPECT_EQ(matchobj_random_peek(), peeked) << "a peek changes nothing";
        // Stops at the first mismatch, since each state builds on the last and the later draws
        // would all differ too.
        ASSERT_EQ(matchobj_random(), s1) << "draw " << i;
        EXPECT_EQ(peeked, s1) << "the peek was the draw";
    }
    EXPECT_EQ(state()->high, s0);
    EXPECT_EQ(state()->low, s1);
    // (0, 0) is the recurrence's fixed point, which only a restored state can reach.
    state()->high = state()->low = 0;
    EXPECT_EQ(matchobj_random(), 0);
    EXPECT_EQ(matchobj_random(), 0);
}

TEST_F(Random, TheSceneryDrawsItsOwnPairOnlyUnderTheSidePoolRule) {
    matchobj_random_reset();
    port_rules = RULES_ORDINARY & ~RULE_SIDE_POOL;
    EXPECT_EQ(matchobj_random_side(), 200) << "the match's own numbers while the rule is clear";
    EXPECT_EQ(state()->low, 200);
    // The OR is 0 only if both bytes are.
    EXPECT_EQ(side_pair()[0] | side_pair()[1], 0) << "the scenery's pair untouched";

    port_rules = RULES_ORDINARY; // the rule set
    const RandomState before = *state();
    // The same numbers as the match's first three after a reset, since both pairs follow one
    // recurrence from one start.
    const int expected[3] = {200, 217, 14};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(matchobj_random_side(), expected[i]) << "a pair of (0, 0) starts from the reset value";
    EXPECT_EQ(state()->high, before.high);
    EXPECT_EQ(state()->low, before.low) << "RandomState does not move";
}

} // namespace
