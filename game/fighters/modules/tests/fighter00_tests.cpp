// Fighter 0's module on builder fighters: its empty set-up, the multi-hit super's shots on cued
// frames and its hits counted against an opponent, the changing shot's second look, the leaping
// kick's miss, the hanging super's effect, the intros by opponent, the computer's answers and the
// bounds of its tables.
#include "game/effects/matchobj.h"
#include "game/fighters/command.h"
#include "game/fighters/engine.h"
#include "game/fighters/fighter.h"
#include "game/fighters/fighter_specials.h"
#include "game/fighters/hit.h"
#include "game/fighters/modules/fighter00.h"
#include "game/fighters/modules/module_list.h"
#include "game/fighters/modules/module_steps.h"
#include "game/fighters/modules/tests/special_frames.h"
#include "game/testkit/kit_fight.h"
#include "game/testkit/kit_module_test.h"
#include "runtime/anim.h"
#include "runtime/objects.h"
#include <string.h>

namespace {

// Fighter 0 with 40 special animations (three frames of 2 that end, a cue of 1 on the middle
// one, model 200 + n), bank 0 up to its intros' 82, and 14 object and boxed animations (model
// 300 + n).
KitFighter fighter0(void) {
    KitFighter k = kit_fighter_standard(0);
    k.banks[2] = kit_animations(40, 3, 2, 200, 1);
    // Each added animation takes its own index as its model number, so an index the intros ask for
    // up to 82 exists and can be told apart from the others.
    while (k.banks[0].size() < 83)
        k.banks[0].push_back(kit_animations(1, 3, 2, int(k.banks[0].size()))[0]);
    // Indexes 0 to 13 give models 300 to 313. The changing shot needs the high end: its second
    // look at strength 2 is model 312.
    k.object_animations = kit_animations(14, 2, 2, 300);
    k.boxed_animations = k.object_animations;
    return k;
}

// Puts fighter 0 in record 0 and drives its step functions directly, one call a frame. Tests enter
// a move in the middle by setting its state levels by hand, then set whatever the skipped steps
// would have left: the animation, speeds and flags.
class Fighter00 : public KitModuleTest {
  protected:
    // The base set-up comes first because the load and the screen edges build on it. The fixed
    // random seed makes the draws the same on each run.
    void SetUp() override {
        KitModuleTest::SetUp();
        load(fighter0());
        set_random(0x4321);
        kit_module_screen(-192, 400);
    }
    static Fighter* f0() { return record(0); }
    static void step() { fighter00_special_steps(f0()); }
    static int while_step(uint8_t r3) {
        int n = 0;
        while (v()->state[3] == r3 && v()->state[2] >= 7 && n < 400) {
            step();
            ++n;
        }
        return n;
    }
};

// The slots are compared by address, so another function with the same behaviour would still fail
// here. Kinds 67 to 69 are the ones later tests look up by routine number: two shots and the
// hanging super's effect.
TEST_F(Fighter00, TheRowHasAnEmptySetUpAndTheSharedJumpAttacks) {
    EXPECT_EQ(fighter_descriptors[0]->setup, fighter_slot_empty);
    EXPECT_EQ(fighter_descriptors[0]->jump_attack_start, fighter_start_normal_attack);
    EXPECT_EQ(fighter_descriptors[0]->command_check, fighter00_command_check);
    EXPECT_EQ(fighter_descriptors[0]->lose_pose, nullptr);
    for (uint32_t kind : {67u, 68u, 69u})
        EXPECT_NE(ObjectKindTable[kind], nullptr) << kind;
}

// Move 4's step 3: a shot on each cued frame whose flag byte is 0, each of health strength + 2
// (its hits are counted below).
TEST_F(Fighter00, TheMultiHitSupersShotsComeOnCuedFramesWithFlagByteZero) {
    KitFighter k = fighter0();
    // A reference into the builder's copy: the edits below reach the fighter only through the load
    // after them.
    KitAnimation& a = k.banks[2][29];
    a.frames.clear();
    // Read the two rows as columns: the cue is set on frames 1, 2 and 4, and frame 2 also has flag
    // 0x10, which leaves frames 1 and 4 to make shots.
    const uint8_t cues[] = {0, 1, 1, 0, 1, 0, 0};
    const uint8_t flags[] = {0, 0, 0x10, 0, 0, 0, 0};
    for (int i = 0; i < 7; ++i) {
        KitFrame f;
        // One frame a step, so the seven frames pass well inside the loop's limit of 20.
        f.duration = 1;
        f.cue = cues[i];
        f.flags = flags[i];
        a.frames.push_back(f);
    }
    load(k);
    for (uint8_t strength = 0; strength < 3; ++strength) {
        SCOPED_TRACE(int(strength));
        // The pool and the fighter's count start empty for each strength, or the shots of the
        // round before would be counted again.
        obj_shot_pool_init();
        v()->projectiles = 0;
        start_move(8, 4, strength, 3);
        // Entering at step 3 skips the steps before it, so the animation is set by hand.
        anim_set_fighter(f0(), 2, 29);
        int frames = 0;
        while (v()->state[2] == 8 && frames < 20) {
            step();
            ++frames;
        }
        const std::vector<Fighter*> made = shots(67);
        EXPECT_EQ(made.size(), 2u) << "frames 1 and 4: the flagged frame 2 makes none";
        EXPECT_EQ(v()->projectiles, int(made.size()));
        for (Fighter* s : made) {
            // The variant carries the strength: strength 0 makes variant 2 with health 2, strength
            // 2 makes variant 4 with health 4. Health and speed are read only after one run, which
            // is the shot's init; the speed is 5.0 pixels a frame in 16.16 fixed point.
            EXPECT_EQ(view(s)->number, 2 + strength);
            run_shot(s);
            EXPECT_EQ(view(s)->health, strength + 2);
            EXPECT_EQ(view(s)->speed_x, 0x50000);
        }
    }
}

// The multi-hit shot against a real opponent (the frame's shot resolution): its health of
// strength + 2 gives strength + 3 hits by the engine's rule, a pause of two frames after each
// hit that left hits, then its end with animation 9.
TEST_F(Fighter00, TheMultiHitShotsHitsAreCountedAgainstAnOpponent) {
    for (uint8_t strength = 0; strength < 3; ++strength) {
        SCOPED_TRACE(int(strength));
        KitFighter k = fighter0();
        kit_shots_attack(k); // the sets by health (up to 4) and their rows by variant (2 to 4)
        // The changed builder needs a fresh start for each strength, so the load and the screen
        // edges from SetUp are repeated after the reset.
        kit_reset();
        kit_module_begin();
        load(k);
        kit_module_screen(-192, 400);
        side1_hittable();
        v()->attack_strength = strength;
        Fighter* shot = fighter00_spawn_projectile(f0(), uint8_t(2 + strength));
        ASSERT_NE(shot, nullptr);
        run_shot(shot); // the init
        EXPECT_EQ(view(shot)->health, strength + 2);
        // The shot stands still, so it cannot leave the screen before its hits are used up.
        view(shot)->speed_x = 0;
        std::vector<int> pauses; // frames between two hits
        int hits = 0, frames = 0, since = 0;
        while (view(shot)->state[0] == 1 && frames < 300) {
            // The count relies on side 1 having its full 10000 health again before each
            // resolution; otherwise each frame after the first hit would count as one more. The
            // shot runs after the resolution, so it answers a hit in the same frame.
            side1_under_shot(shot);
            hit_resolve_shots();
            if (fighter(1)->health < 10000) {
                // The wait before the first hit is not a pause and is dropped. Strength 0 gives 3
                // hits with the pauses 2, 2; strength 2 gives 5 hits with four pauses of 2.
                if (hits) pauses.push_back(since);
                ++hits;
                since = 0;
            } else {
                ++since;
            }
            run_shot(shot);
            ++frames;
        }
        EXPECT_EQ(hits, strength + 3);
        EXPECT_EQ(pauses, std::vector<int>(size_t(strength + 2), 2)) << "two frames between two hits";
        run_shot(shot); // the end
        EXPECT_EQ(view(shot)->frame_model, 309) << "its end, animation 9";
        EXPECT_EQ(v()->projectiles, 0) << "its count given back";
    }
}

TEST_F(Fighter00, TheChangingShotTakesItsSecondLookAfter19To21Frames) {
    for (uint8_t strength = 0; strength < 3; ++strength) {
        SCOPED_TRACE(int(strength));
        obj_shot_pool_init();
        // With the screen edges this far out, the shot cannot end by leaving the view while its
        // look is awaited.
        kit_module_screen(-30000, 30000);
        v()->projectiles = 0;
        v()->attack_strength = strength;
        Fighter* shot = fighter00_spawn_projectile(f0(), 1);
        ASSERT_NE(shot, nullptr);
        EXPECT_EQ(view(shot)->routine, 68);
        run_shot(shot);
        EXPECT_EQ(view(shot)->frame_model, 303 + strength);
        EXPECT_EQ(view(shot)->speed_x, 0x30000 + 0x10000 * strength);
        int frames = 0;
        // The init ran above and is not counted. Strength 1 starts as model 304 at 4.0 pixels a
        // frame and must show model 311 after 20 further runs; the limit of 40 turns a missing
        // change into a failure.
        while (view(shot)->frame_model != 310u + strength && frames < 40) {
            run_shot(shot);
            ++frames;
        }
        EXPECT_EQ(frames, 19 + strength);
    }
    // Variant 0 must give kind 67, not 68. A failed spawn yields 0 and fails the comparison
    // instead of reading an empty list.
    EXPECT_EQ(fighter00_spawn_projectile(f0(), 0) ? view(shots(67)[0])->routine : 0, 67u);
}

// Move 10: a miss at its cue (not connected) falls away through steps 6-8; a connected kick
// flies on through step 4.
TEST_F(Fighter00, TheLeapingKickThatMissesFallsAwayThroughStepsSixToEight) {
    for (int connected = 0; connected < 2; ++connected) {
        SCOPED_TRACE(connected ? "connected" : "missed");
        start_move(8, 10, 2, 3);
        anim_set_fighter(f0(), 2, 32);
        v()->connected = uint8_t(connected);
        v()->faces_right = 1;
        // Speeds are 16.16 fixed point: 8.0 forward slowing by 0.5 a frame, and 10.0 upward losing
        // 0.375 a frame.
        v()->speed_x = 0x80000;
        v()->accel_x = -0x8000;
        v()->speed_y = 0xA0000;
        v()->accel_y = -0x6000;
        v()->y_fixed = 0;
        v()->floor_y = 0;
        std::vector<int> steps;
        int frames = 0;
        while (v()->state[2] == 8 && frames < 200) {
            // The step number is noted before the step runs and only when it changes, so the list
            // holds the path through the move, including the last step before the fighter stands.
            if (steps.empty() || steps.back() != v()->state[3]) steps.push_back(v()->state[3]);
            step();
            ++frames;
        }
        if (connected) {
            // This half runs to the limit of 200 frames, as the kick stays in step 3.
            EXPECT_EQ(steps, (std::vector<int>{3}))
                << "no frame mark on the builder's frames: the kick waits";
        } else {
            EXPECT_EQ(steps, (std::vector<int>{3, 6, 7, 8}));
            EXPECT_EQ(v()->attacking, 0);
            // All four state levels are compared at once; 1, 0, 0, 0 is the plain stand.
            EXPECT_EQ(memcmp(v()->state, "\x01\x00\x00\x00", 4), 0);
        }
    }
}

TEST_F(Fighter00, TheHangingSupersEffectClosesOnceTheFighterLeavesItsEarlyStepsOrSetsTheFlag) {
    struct Case {
        const char* name;
        uint8_t r3_after;
        uint8_t flag;
        uint8_t substate; // the effect's level 0 after the change
        uint8_t active;
    };
    const Case cases[] = {
        {"still in step 4", 4, 0, 1, 1},
        {"step 5", 5, 0, 2, 1},
        {"the special flag", 4, 1, 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new pool for each case, so that exactly one effect is alive below.
        obj_pool_init();
        start_move(8, 5, 0, 3);
        v()->special_move_flag = 0;
        v()->airborne = 0;
        v()->frame_cue = 0;
        v()->speed_y = 0x40000;
        step(); // step 3 on the ground: the effect
        ASSERT_EQ(kit_live_objects(0, 0, 69), 1);
        const LayerObjects* lists = reinterpret_cast<const LayerObjects*>(gmem_layer_objects());
        Object* effect = lists->first[0];
        // The effect is found by walking the first layer list; the null check after the loop
        // catches an effect placed in another list.
        while (effect && view(effect)->routine != 69)
            effect = view(effect)->next;
        ASSERT_NE(effect, nullptr);
        EXPECT_EQ(view(effect)->draw_group, 2);
        kit_module_run_kind(effect); // the init
        kit_module_run_kind(effect);
        EXPECT_EQ(view(effect)->substate, 1) << "open in the early steps";
        // The fighter's state is changed by hand instead of stepping the move, so the effect sees
        // only the one change under test.
        v()->state[3] = c.r3_after;
        v()->special_move_flag = c.flag;
        kit_module_run_kind(effect);
        EXPECT_EQ(view(effect)->substate, c.substate);
        EXPECT_EQ(view(effect)->active, c.active);
        // Both closing cases reach substate 2, but the flag also clears active at once, so only
        // leaving the early steps shows the closing animation.
        if (c.substate == 2 && c.active) {
            EXPECT_EQ(view(effect)->frame_model, 301) << "its closing animation";
        }
    }
}

TEST_F(Fighter00, TheIntroByOpponent) {
    struct Case {
        uint8_t opponent;
        uint32_t animation; // 0: stands at once (the winner side of the plain intro)
        int draws;
    };
    for (int winner = 0; winner < 2; ++winner) {
        // Opponents 1, 9 and 16 have intros of their own, played on the winner side too. Opponent
        // 5 stands for the plain intro: animation 36 with one draw, or standing at once for the
        // winner.
        const Case cases[] = {{1, 81, 0}, {9, 82, 0}, {16, 80, 0}, {5, winner ? 0u : 36u, winner ? 0 : 1}};
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message()
                         << "against " << int(c.opponent) << (winner ? ", winner side" : ""));
            fighter_set_levels(f0(), 1, 4, 0, 0);
            fighter(1)->character = c.opponent;
            game()->winner_side = winner ? int8_t(v()->side) : int8_t(-1);
            game()->intros_held = 0;
            const uint16_t kept = random_pair();
            fighter00_intro_pose(f0());
            if (c.animation == 0) {
                EXPECT_EQ(memcmp(v()->state, "\x01\x00\x00\x00", 4), 0);
                continue;
            }
            EXPECT_EQ(v()->state[3], 1);
            EXPECT_EQ(v()->animation_number, c.animation);
            // The first call chooses the animation and the second goes on to the voice row, so the
            // draws are counted over both.
            fighter00_intro_pose(f0());
            EXPECT_EQ(draws_since(kept), c.draws) << "the plain intro's voice row: one draw";
        }
    }
}

TEST_F(Fighter00, AgainstFighter19TheIntroLandsExactlyAtItsSidesPlace) {
    for (int side = 0; side < 2; ++side) {
        SCOPED_TRACE(side);
        reset_records();
        kit_load_fighter(side, fighter0());
        kit_load_fighter(1 - side, kit_fighter_standard(19));
        Fighter* f = record(side);
        FighterView* fv0 = view(f);
        fighter_set_levels(f, 1, 4, 0, 0);
        fv0->faces_right = uint8_t(side == 0);
        fv0->floor_y = 0;
        fv0->y_fixed = 0;
        game()->intros_held = 0;
        fighter00_intro_pose(f);
        // Side 0 starts left of the middle and side 1 right of it, each 18 pixels out.
        EXPECT_EQ(fv0->x_fixed, (side ? 18 : -18) * 0x10000);
        EXPECT_EQ(fv0->effect_mark, 1);
        int frames = 0;
        while (fv0->state[3] < 4 && frames < 400) {
            fighter00_intro_pose(f);
            ++frames;
        }
        ASSERT_EQ(fv0->state[3], 4);
        // The whole fixed-point value is compared, so landing a fraction of a pixel off 100 fails.
        EXPECT_EQ(fv0->x_fixed, (side ? 100 : -100) * 0x10000);
        EXPECT_EQ(fv0->y_fixed, 0);
        EXPECT_EQ(fv0->effect_mark, 0);
        EXPECT_EQ(fv0->animation_number, 17);
        // The frame count goes on from the first loop, so the limit of 500 covers the whole intro.
        while (fv0->state[1] == 4 && frames < 500) {
            fighter00_intro_pose(f);
            ++frames;
        }
        EXPECT_EQ(memcmp(fv0->state, "\x01\x00\x00\x00", 4), 0);
        EXPECT_EQ(fv0->in_intro, 0);
    }
}

TEST_F(Fighter00, TheComputersAnswersByMove) {
    struct Case {
        uint16_t move;
        uint8_t airborne, projectiles;
        uint16_t meter;
        int answer;
    };
    // The rows come in pairs around each condition: move 1 needs no shot out, move 3 needs the
    // air, move 4 needs meter and no shot, move 5 accepts a shot but not an empty meter. Move 10
    // is ready at 168, three times 56, and not at 167, while moves 7, 8 and 11 are refused even at
    // 168.
    const Case cases[] = {
        {0, 0, 1, 0, 1},   {0, 1, 0, 0, 0},    {1, 0, 0, 0, 1},    {1, 0, 1, 0, 0},    {9, 1, 0, 0, 0},
        {2, 0, 0, 0, 1},   {3, 1, 0, 0, 1},    {3, 0, 0, 0, 0},    {4, 0, 0, 56, 1},   {4, 0, 1, 56, 0},
        {5, 0, 1, 56, 1},  {5, 0, 0, 0, 0},    {6, 0, 0, 0, 1},    {6, 1, 0, 0, 0},    {7, 0, 0, 168, 0},
        {8, 0, 0, 168, 0}, {10, 0, 0, 168, 1}, {10, 0, 0, 167, 0}, {11, 0, 0, 168, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "move " << c.move << " airborne " << int(c.airborne) << " shots "
                                        << int(c.projectiles) << " meter " << c.meter);
        v()->move_number = c.move;
        v()->airborne = c.airborne;
        v()->projectiles = c.projectiles;
        v()->meter = c.meter;
        // Groove, strength and the attacking flag are the same for each row, so the answer depends
        // only on the row's fields.
        v()->groove = 0;
        v()->attack_strength = 0;
        v()->attacking = 1;
        EXPECT_EQ(fighter00_cpu_move_ready(f0()), c.answer);
    }
}

TEST_F(Fighter00, MovesPastTheDirectoryOrWithoutStepsAndAVariantPastTheShotsRunNothing) {
    for (uint16_t move : {8, 11, 300}) {
        SCOPED_TRACE(move);
        start_move(7, move, 0);
        const uint32_t model = v()->frame_model;
        step();
        // The fighter is left as it was, still in special state 7 at step 0: such a move neither
        // advances nor returns it to the stand.
        EXPECT_EQ(memcmp(v()->state, "\x01\x00\x07\x00", 4), 0);
        EXPECT_EQ(v()->frame_model, model);
    }
    obj_shot_pool_init();
    // A shot is still made for variant 5, but its run leaves level 0 at 0, so its init did not
    // take place.
    Fighter* odd = fighter00_spawn_projectile(f0(), 5);
    ASSERT_NE(odd, nullptr);
    run_shot(odd);
    EXPECT_EQ(view(odd)->state[0], 0);
}

} // namespace
