// The game flow's team and match-state helpers.
#include <gtest/gtest.h>

#include <string.h>

#include "game/flow/flow.h"
#include "game/flow/screens.h"
#include "runtime/game.h"
#include "runtime/gmem.h"
#include "runtime/records.h"

namespace {

Fighter* fighter(int side) {
    return reinterpret_cast<Fighter*>(gmem_fighter(side));
}

// Each value encodes its owner and slot: side 0's order byte 2 gives character 10 + 2 = 12, colour
// 42 and ratio extra 82, and side 1's byte 0 gives 20, 40 and 80. The second order byte is 3 on
// both sides, so reading the wrong byte would show as 13 or 23.
TEST(FlowTeam, MembersPickedByTheFirstTeamOrderByte) {
    ASSERT_EQ(gmem_reserve(), 1);
    for (int side = 0; side < 2; side++) {
        Fighter* f = fighter(side);
        for (int k = 0; k < 4; k++) {
            f->team[k] = uint8_t(10 * (side + 1) + k);
            f->colour[k] = uint8_t(40 + k);
            f->ratio_extra[k] = uint8_t(80 + k);
        }
        f->team_order[0] = uint8_t(side == 0 ? 2 : 0);
        f->team_order[1] = 3;
    }
    scene_versus_first_members();
    EXPECT_EQ(fighter(0)->next_character, 12);
    EXPECT_EQ(fighter(0)->next_colour, 42);
    EXPECT_EQ(fighter(0)->next_ratio_extra, 82);
    EXPECT_EQ(fighter(1)->next_character, 20);
    EXPECT_EQ(fighter(1)->next_colour, 40);
    EXPECT_EQ(fighter(1)->next_ratio_extra, 80);
    EXPECT_EQ(gmem_fighter(0)[0x645], 82); // the byte the game reads there
}

TEST(FlowTeam, MemberIndexPastTheTeamReadsTheBytesBeyondAsTheGameDid) {
    ASSERT_EQ(gmem_reserve(), 1);
    Fighter* f = fighter(0);
    // The four members are zeroed so that a result of 33 points to colour[0], which sits directly
    // behind team[3].
    memset(f->team, 0, sizeof f->team);
    f->team_order[0] = 4; // one past the team: the first colour byte follows it
    f->colour[0] = 33;
    scene_versus_first_members();
    EXPECT_EQ(f->next_character, 33);
}

TEST(FlowTeam, TavrikMeterForTeamGroovesThreeToFive) {
    for (int groove = 0; groove < 8; groove++)
        EXPECT_EQ(flow_groove_has_tavrik_meter(uint8_t(groove)), groove >= 3 && groove <= 5 ? 1 : 0)
            << groove;
}

// The state is filled with 0xAB first, so a byte left alone differs from a cleared one. Of the 512
// bytes compared, 0 to 255 must keep 0xAB and 256 to 511 must be 0.
TEST(FlowTeam, ClearingTheMatchStateKeepsTheFirstHalf) {
    ASSERT_EQ(gmem_reserve(), 1);
    uint8_t* state = reinterpret_cast<uint8_t*>(game_state());
    memset(state, 0xAB, sizeof(GameState));
    flow_clear_match_state();
    for (int i = 0; i < 512; i++)
        ASSERT_EQ(state[i], i < 256 ? 0xAB : 0) << i;
}

} // namespace
