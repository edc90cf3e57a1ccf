// The full selection's finish: the hand-over to battle mode, the computer side's colours and
// the members and ratio extras of fixed team sizes.
#include "flow_fixture.h"
#include "game/flow/flow_views.h"
#include "game/flow/select.h"

namespace {

class SelectFull : public FlowTest {
  protected:
    static void teams() {
        const uint8_t human[4] = {3, 7, 255, 255}, computer[4] = {3, 3, 9, 255};
        memcpy(fighter(0)->team, human, 4);
        memcpy(fighter(1)->team, computer, 4);
        const uint8_t colours[4] = {0, 5, 255, 255};
        memcpy(fighter(0)->colour, colours, 4);
        memset(fighter(1)->colour, 255, 4);
        memset(fighter(0)->ratio_extra, 0, 4);
        memset(fighter(1)->ratio_extra, 0, 4);
    }
    static std::vector<int> bytes(const uint8_t* p) { return {p[0], p[1], p[2], p[3]}; }
};

TEST_F(SelectFull, TheFinishHandsBothTeamsToBattleModeWithTheComputersColours) {
    teams();
    game()->players_joining = 1;
    game()->players_in = 0;
    game()->logic_paused = 1;
    const uint8_t mode[8] = {1, 1, 1, 2, 9, 9, 9, 9};
    memcpy(game()->mode, mode, 8);
    fighter(0)->team_current = 2;
    select_full_finish();
    EXPECT_EQ(bytes(game()->mode), (std::vector<int>{1, 1, 2, 0}));
    EXPECT_EQ(bytes(game()->phase), (std::vector<int>{0, 0, 0, 0}));
    EXPECT_EQ(game()->players_in, 1);
    EXPECT_EQ(game()->players_joining, 0);
    EXPECT_EQ(game()->logic_paused, 0);
    for (int side = 0; side < 2; ++side) {
        EXPECT_EQ(bytes(fighter(side)->team_order), (std::vector<int>{0, 1, 2, 255}));
        EXPECT_EQ(fighter(side)->team_current, 0);
    }
    // The human's colours stay; the computer's avoid the human's 3 in colour 0 and each other.
    EXPECT_EQ(bytes(fighter(0)->colour), (std::vector<int>{0, 5, 255, 255}));
    EXPECT_EQ(bytes(fighter(1)->colour), (std::vector<int>{1, 2, 0, 255}));
    // Two humans keep their colours.
    teams();
    game()->players_joining = 3;
    select_full_finish();
    EXPECT_EQ(bytes(fighter(1)->colour), (std::vector<int>{255, 255, 255, 255}));
}

TEST_F(SelectFull, FixedTeamSizesSetTheMembersAndRatioExtras) {
    const struct {
        int members, rounds;
        std::vector<int> team, colour, extra;
    } cases[] = {
        {0, 2, {3, 7, 255, 255}, {0, 5, 255, 255}, {0, 0, 0, 0}},
        {1, 0, {3, 7, 255, 255}, {0, 5, 255, 255}, {1, 0, 0, 0}},
        {1, 2, {3, 3, 255, 255}, {0, 0, 255, 255}, {1, 1, 0, 0}},
        {1, 3, {3, 3, 3, 255}, {0, 0, 0, 255}, {1, 1, 1, 0}},
        {1, 9, {3, 3, 3, 255}, {0, 0, 0, 255}, {1, 1, 1, 0}},
        {2, 0, {3, 7, 255, 255}, {0, 5, 255, 255}, {1, 1, 1, 0}},
        {3, 0, {3, 7, 255, 255}, {0, 5, 255, 255}, {1, 1, 1, 0}},
    };
    for (const auto& c : cases) {
        teams();
        game()->players_joining = 3;
        game()->parts_kept = 1;
        game()->team_members = uint8_t(c.members);
        game()->single_rounds = uint8_t(c.rounds);
        select_full_finish();
        EXPECT_EQ(bytes(fighter(0)->team), c.team) << c.members << " " << c.rounds;
        EXPECT_EQ(bytes(fighter(0)->colour), c.colour) << c.members << " " << c.rounds;
        EXPECT_EQ(bytes(fighter(0)->ratio_extra), c.extra) << c.members << " " << c.rounds;
    }
}

} // namespace
