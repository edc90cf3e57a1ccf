// A set that follows another in the same room keeps the last winner's team: the set's entry makes
// the game's versus start, applies the kept team through the real online set and the real game
// flow, and the game then runs its first frames into the selection on the test kit's image.
#include <gtest/gtest.h>
#include <stdio.h>
#include <string.h>

#include <vector>

#include "game/flow/flow.h"
#include "game/flow/flow_views.h"
#include "game/flow/screens.h"
#include "game/flow/select.h"
#include "game/testkit/kit.h"
#include "game/training/training.h"
#include "online/netset.h"
#include "online/netset_internal.h"
#include "online/online_words.h"
#include "runtime/game.h"
#include "runtime/gmem.h"
#include "runtime/records.h"

namespace {

// Side 2's team: fighters 10, 11 and 12 with their ratios, colours and groove 4.
const char KEPT_TEAM[] = "10,10,0,1,2,11,1,0,3,12,2,0,4,-1,-1,-1,-1,3,4";

FighterView* fighter(int side) {
    return view(reinterpret_cast<Fighter*>(gmem_fighter(side)));
}

struct Arrangement {
    std::vector<int> bytes;
    explicit Arrangement(const FighterView* f) {
        for (int s = 0; s < 4; ++s)
            bytes.insert(bytes.end(), {f->team[s], f->team_order[s], f->ratio_extra[s], f->colour[s]});
        bytes.insert(bytes.end(), {f->team_size, f->team_groove, f->tavrik_style_meter});
    }
};

// The set's entry as the frame loop's glue makes it (both players' programs alike): the player's
// settings set aside for the set's, the versus start from the set's shared count, then the kept
// team; the session's start marks the online match.
void enter_set(int arcade_select) {
    flow_reset_settings();
    training_settings_init();
    static VersusStart start;
    flow_versus_start_new(&start, 2, arcade_select, 52631);
    flow_versus_start_apply(&start);
    memset(&netset, 0, sizeof netset);
    netset.kept_applied_side = -1;
    netset.kept_side = 2;
    snprintf(netset.kept_team, sizeof netset.kept_team, "%s", KEPT_TEAM);
    ASSERT_EQ(netset_apply_kept_team(), 1);
    online_match = 1;
    online_kept_side = 1;
}

TEST(NetSetKeptTeam, TheSetsFirstFramesKeepTheKeptSidesArrangementOnEitherSelection) {
    for (int arcade_select : {1, 0}) {
        SCOPED_TRACE(arcade_select ? "the full selection" : "the quick selection");
        kit_reset();
        KitDisc disc;
        disc.put_start_up_files();
        kit_run_frames(10);
        ASSERT_EQ(game_state()->mode[0], 1) << "the attract";
        enter_set(arcade_select);
        const Arrangement kept(fighter(1));
        ASSERT_EQ(kept.bytes[0], 10);
        // The first frames: into the selection and, on the full one, through its opening onto
        // the groove page (its step 2).
        kit_run_frames(40);
        for (int n = 0; n < 400 && arcade_select && select_full_work()->page_step < 2; ++n)
            kit_run_frames(1);
        kit_run_frames(2);
        const GameStateView* g = view(game_state());
        ASSERT_EQ(g->mode[0], 2);
        ASSERT_EQ(g->mode[2], 1) << "in the selection";
        EXPECT_EQ(g->quick_select_setting, arcade_select ? 0 : 1);
        EXPECT_EQ(Arrangement(fighter(1)).bytes, kept.bytes) << "the kept side's arrangement as it was";
        if (arcade_select) {
            EXPECT_EQ(g->players_in, 2) << "the kept side is in";
            EXPECT_EQ(g->players_joining, 1) << "the other joins";
            EXPECT_GE(select_full_work()->side_steps[3], 2) << "the kept side chooses no groove";
            EXPECT_EQ(select_full_work()->side_steps[2], 1) << "the joining side chooses its groove";
        }
        online_match = 0;
        online_kept_side = -1;
        online_arcade_select = 0;
    }
}

} // namespace
