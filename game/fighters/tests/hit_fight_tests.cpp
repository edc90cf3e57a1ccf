// A fight between two builder fighters decided by hits: side 0 walks in and punches until
// side 1 is knocked out; battle mode takes the round's result. The determinism check runs the
// same fight twice and through a save taken mid-combo during hit-stop.
#include "game/fighters/tests/hit_fixture.h"
#include "game/testkit/kit_fight.h"

namespace {

// Both fighters hittable on every frame; the common attacks hit with row 1 on every touching
// frame, with a short hit-stop and no stun.
KitFightScript knockout_script(void) {
    KitFightScript script;
    for (int side = 0; side < 2; ++side) {
        KitFighter k = boxer(side ? 12 : 3);
        k.hits[1].damage = 2;        // 100 to 300 by the attacker's level
        k.hits[1].freeze_row = 3;    // three frames of hit-stop either side
        k.hits[1].hit_id = 0x81;     // never held: each touching frame hits
        k.hits[1].stun_points = 255; // no dizzy: a dizzied fighter cannot be hit
        script.fighters[side] = k;
    }
    script.options.common_attacks = 1;
    const std::vector<uint16_t> walk = kit_motion("f", 1, 72);
    script.words[0] = walk;
    for (int i = 0; i < 60; ++i) {
        const std::vector<uint16_t> punch = kit_motion("n+HP", 1, 2);
        script.words[0].insert(script.words[0].end(), punch.begin(), punch.end());
        const std::vector<uint16_t> rest = kit_motion("n", 1, 24);
        script.words[0].insert(script.words[0].end(), rest.begin(), rest.end());
    }
    return script;
}

TEST(HitFight, PunchesKnockOutAndBattleModeTakesTheRound) {
    kit_reset();
    const KitFightScript script = knockout_script();
    KitFight fight(script.fighters[0], script.fighters[1], script.options);
    ASSERT_EQ(fight.ready(), 1);
    fight.press(0, script.words[0]);
    int frames = 0, hit_stop_seen = 0;
    for (; frames < 1500 && fight.fighter(1)->health >= 0; ++frames) {
        fight.run(1);
        if (fight.fighter(1)->hit_freeze) hit_stop_seen = 1;
    }
    ASSERT_LT(fight.fighter(1)->health, 0) << "knocked out within 1500 frames";
    EXPECT_EQ(fight.fighter(1)->health, -1);
    EXPECT_GT(fight.fighter(1)->combo_hits, 1);
    EXPECT_EQ(hit_stop_seen, 1);
    EXPECT_GE(fight.fighter(0)->health, 0) << "the winner stands";
    fight.run(2);
    GameStateView* g = view(game_state());
    EXPECT_EQ(g->time_up, 1);
    EXPECT_EQ(g->not_fighting, 1);
    EXPECT_GE(g->phase[0], 5) << "the round's result";
    kit_reset();
}

TEST(HitFight, AFightEndedByHitsIsDeterministicBothWays) {
    const KitFightScript script = knockout_script();
    KitCheck check = kit_fight_check_twice(script, 700);
    EXPECT_EQ(check.equal, 1) << check.report;
    // Find a frame of hit-stop mid-combo for the save.
    int save_frame = -1;
    {
        kit_reset();
        KitFight fight(script.fighters[0], script.fighters[1], script.options);
        ASSERT_EQ(fight.ready(), 1);
        fight.press(0, script.words[0]);
        for (int frame = 1; frame < 700 && save_frame < 0; ++frame) {
            fight.run(1);
            if (fight.fighter(1)->hit_freeze && fight.fighter(1)->combo_hits >= 2) save_frame = frame;
        }
        kit_reset();
    }
    ASSERT_GT(save_frame, 0) << "a combo with hit-stop";
    check = kit_fight_check_save_load(script, save_frame, 200);
    EXPECT_EQ(check.equal, 1) << check.report;
    kit_reset();
}

} // namespace
