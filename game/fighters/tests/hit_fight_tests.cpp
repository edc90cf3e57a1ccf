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
    for (int side = 0; side < 2; ++side)
        script.fighters[side] = knockout_boxer(side ? 12 : 3);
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

// Side 0 punches side 1 out; then, in the round's end, side 1 (knocked out, a human) presses
// an attack every other frame or not, with the clock held or not. What the round's end saw, and the
// frames from the knock-out until battle mode has left the round.
struct RoundEnd {
    int knocked_out, frames, poses_ended_seen, knocked_out_pose, winner_pose, decided;
};
RoundEnd knock_out_then(int knocked_out_presses, int clock_held) {
    kit_reset();
    put_launch_row(); // the knocked-out fighter falls and lies
    const KitFightScript script = knockout_script();
    KitFight fight(script.fighters[0], script.fighters[1], script.options);
    RoundEnd r{0, 0, 0, 0, 0, 0};
    if (!fight.ready()) return r;
    fight.press(0, script.words[0]);
    for (int frames = 0; frames < 1500 && fight.fighter(1)->health >= 0; ++frames)
        fight.run(1);
    r.knocked_out = fight.fighter(1)->health < 0;
    GameStateView* g = view(game_state());
    for (; r.frames < 3000 && g->phase[0] >= 4; ++r.frames) {
        if (clock_held) g->clock_hold = 1000;
        if (knocked_out_presses) fight.hold(1, r.frames % 2 ? 0 : 0x400, 1); // a new press each other frame
        fight.run(1);
        r.poses_ended_seen |= g->poses_ended;
        r.knocked_out_pose |= fight.fighter(1)->state[1] == 6;
        r.winner_pose |= fight.fighter(0)->state[1] == 4;
        r.decided |= g->last_round_side != 0;
    }
    kit_reset();
    return r;
}

TEST(HitFight, TheKnockedOutFightersPoseEndsTheRoundUnlessTheClockIsHeld) {
    const RoundEnd waits = knock_out_then(0, 0);
    const RoundEnd pressed = knock_out_then(1, 0);
    const RoundEnd held = knock_out_then(1, 1);
    for (const RoundEnd* r : {&waits, &pressed, &held}) {
        EXPECT_EQ(r->knocked_out, 1);
        EXPECT_EQ(r->knocked_out_pose, 1) << "the loser lies knocked out (1, 6)";
        EXPECT_EQ(r->winner_pose, 1) << "the winner takes its win pose (1, 4)";
        EXPECT_EQ(r->decided, 1) << "the match's last round is decided";
        EXPECT_LT(r->frames, 3000) << "battle mode leaves the round";
    }
    EXPECT_EQ(waits.poses_ended_seen, 2) << "the knocked-out side marks its own pose's end";
    EXPECT_EQ(pressed.poses_ended_seen, 3) << "its press marks the winner's side too";
    EXPECT_EQ(held.poses_ended_seen, 0) << "nothing while the clock is held";
    EXPECT_GT(held.frames, pressed.frames) << "with the poses ended battle mode need not wait";
}

TEST(HitFight, ATeamOfTwoGoesOnToTheNextRoundAndTheMatchEndsAtTheLast) {
    kit_reset();
    put_launch_row();
    const KitFightScript script = knockout_script();
    KitFight fight(script.fighters[0], script.fighters[1], script.options);
    ASSERT_EQ(fight.ready(), 1);
    GameStateView* g = view(game_state());
    // Side 1's team has a second member (the same builder fighter) who comes in for round 1.
    FighterView* loser = fight.fighter(1);
    loser->team_size = 2;
    loser->team[1] = loser->team[0];
    loser->colour[1] = loser->colour[0];
    loser->ratio_extra[1] = loser->ratio_extra[0];
    loser->team_order[1] = 1;
    // Its files wait in the common load area, as the flow preloads a team's next member.
    const std::vector<std::vector<uint8_t>> files = kit_fighter_files(script.fighters[1]);
    for (int part = 0; part < int(FIGHTER_FILES); ++part)
        ASSERT_TRUE(kit_put_loaded(int32_t(fighter_file_offsets[part]), files[size_t(part)]));
    // Each round: the walk in and ten punches (the words left at the knock-out run out in the
    // round's end).
    const std::vector<uint16_t> round_words(script.words[0].begin(), script.words[0].begin() + 72 + 10 * 26);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        int frames = 0;
        for (; frames < 3000 && !(g->round == round && g->phase[0] == 4 && fight.fighter(0)->state[1] == 0 &&
                                  fight.fighter(1)->state[1] == 0);
             ++frames)
            fight.run(1);
        ASSERT_LT(frames, 3000) << "the round's fight runs";
        EXPECT_EQ(fight.fighter(1)->team_current, round) << "the team's member of the round";
        fight.press(0, round_words);
        for (frames = 0; frames < 1500 && fight.fighter(1)->health >= 0; ++frames) {
            fight.run(1);
        }
        ASSERT_LT(fight.fighter(1)->health, 0) << "knocked out";
        for (frames = 0; frames < 3000 && g->phase[0] >= 4; ++frames)
            fight.run(1);
        ASSERT_LT(frames, 3000) << "battle mode leaves the round";
        EXPECT_EQ(g->last_round_side != 0, round == 1) << "only the last member's round decides the match";
    }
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
