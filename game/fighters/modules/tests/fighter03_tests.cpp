// Fighter 3's module on builder fighters: the charges (60 frames, one in a custom combo) and the
// check's order, the normals by distance and held direction (the hops, the step back, the
// lunge), the rising kick, the projectile's flight, life and re-arm standing still, the top
// super's hit object and its second hit with the super's wait, the leaping kicks by level, the
// throws, the intros (the firing one against fighter 25 but on stage 8) with their draws, the
// win pose, the computer's answers and the tables' bounds; a fight with its charges gives the
// same bytes twice and through a save.
#include "game/effects/matchobj.h"
#include "game/fighters/command.h"
#include "game/fighters/engine.h"
#include "game/fighters/fighter.h"
#include "game/fighters/fighter_throws.h"
#include "game/fighters/hit.h"
#include "game/fighters/modules/fighter03.h"
#include "game/fighters/modules/module_list.h"
#include "game/fighters/modules/module_steps.h"
#include "game/fighters/modules/tests/module_log_watch.h"
#include "game/testkit/kit_fight.h"
#include "game/testkit/kit_module_test.h"
#include "runtime/anim.h"
#include "runtime/gmem.h"
#include "runtime/objects.h"
#include <string.h>
#include <vector>

namespace {

// Fighter 3 with 50 special animations of four frames of 2 that end, a cue on the second (model
// 200 + n); its own attacks 30-34 in bank 3; bank 0 up to 90 with the intros' and win poses'
// animations ending, cue 1 on their second frame; 16 object and boxed animations of two frames
// (model 300 + n).
KitFighter fighter3(void) {
    // The kit's standard set stays underneath, and the lines below replace or extend just the
    // parts these tests read. Expected numbers further down, such as model 306 or animation 80,
    // depend on what is built here.
    KitFighter k = kit_fighter_standard(3);
    k.banks[2] = kit_animations(50, 4, 2, 200, 1);
    // Bank 3 grows to 40 entries by copying its animation 0, so the numbers 30 to 34 exist. A test
    // that needs other timing swaps in its own animation before loading, as the step back does
    // with 31.
    k.banks[3].resize(40, k.banks[3][0]);
    std::vector<KitAnimation> poses = kit_animations(90, 4, 2, 100, 1);
    // Only the numbers past the bank's present end are added, so the standard poses below that
    // keep their own animations and timing.
    for (size_t n = k.banks[0].size(); n < poses.size(); ++n)
        k.banks[0].push_back(poses[n]);
    // These five may already exist in the standard bank, so they are overwritten: 36 and 80 are
    // the two intros, 44 to 46 the win poses. The intro test needs them to end, because it waits
    // for the fighter to leave the intro state.
    for (int n : {36, 44, 45, 46, 80})
        k.banks[0][size_t(n)] = poses[size_t(n)];
    k.object_animations = kit_animations(16, 2, 2, 300);
    k.boxed_animations = k.object_animations;
    // The hit table is filled up to 90 entries with copies of hit 1, so a higher number picked by
    // an attack or a shot still finds an entry.
    k.hits.resize(90, k.hits[1]);
    return k;
}

// Fixture that puts a freshly built fighter 3 in record 0 and calls the module's routines
// directly, one call per frame. A test sets the state bytes, held direction and distance by hand,
// makes the call and reads the same record back through v().
class Fighter03 : public KitModuleTest {
  protected:
    // The base set-up runs first and the fighter is loaded before v() is touched. The fixed random
    // seed keeps draws repeatable, and the bounds of 4000 either way leave room for the fastest
    // shot, which covers about 5 x 180 + 64 = 964 before its life runs out.
    void SetUp() override {
        KitModuleTest::SetUp();
        load(fighter3());
        set_random(0x1234);
        kit_module_screen(-4000, 4000);
        v()->groove = 0;
    }
    static Fighter* f3() { return record(0); }
    static void step() { fighter03_special_steps(f3()); }
    static std::vector<Fighter*> shots(uint32_t kind) { return KitModuleTest::shots(kind); }
    // Back to neutral between cases: state bytes 1, 0, 0, 0 and cleared inputs, so no charge
    // carries over from the case before. The move number 0xFFFF marks that nothing has started,
    // which is what a refused command must leave behind.
    static void stand() {
        fighter_set_levels(f3(), 1, 0, 0, 0);
        cmd_reset_inputs(f3());
        v()->move_number = 0xFFFF;
    }
    // Charge direction held frames frames, then the rest of the command.
    static void charge(uint16_t held, int frames, const std::vector<uint16_t>& rest) {
        // One word stands for one frame, so a charge of 60 is 60 equal words followed by the rest
        // of the motion, with the command check run as they are fed in.
        std::vector<uint16_t> words(size_t(frames), held);
        words.insert(words.end(), rest.begin(), rest.end());
        feed_held(words, fighter03_command_check);
    }
};

// The descriptor row and the object kind table are filled from separate registrations, so both are
// checked. Kinds 103 and 104 are the shots the later tests spawn with numbers 0 and 1.
TEST_F(Fighter03, TheModuleIsRegisteredForItsRowAndItsTwoKinds) {
    EXPECT_EQ(fighter_descriptors[3]->setup, fighter03_setup);
    EXPECT_EQ(fighter_descriptors[3]->jump_attack_start, fighter_start_normal_attack);
    EXPECT_EQ(fighter_descriptors[3]->cpu_special_steps, nullptr) << "a computer runs slot 7";
    EXPECT_NE(ObjectKindTable[103], nullptr);
    EXPECT_NE(ObjectKindTable[104], nullptr);
    EXPECT_NE(ObjectKindTable[105], nullptr) << "the engine's part object";
}

TEST_F(Fighter03, ItsSetupAttachesTheEnginesPartObject) {
    // The object pool is emptied first, so the single object of kind 105 found afterwards must
    // come from this setup call.
    obj_pool_init();
    fighter03_setup(f3());
    EXPECT_EQ(objects_of_kind(105).size(), 1u);
}

TEST(Fighter03Commands, TheChargesStartTheirMovesInTheirOrder) {
    struct Case {
        const char* name;
        const char* motion;
        uint16_t meter;
        uint8_t r2;
        uint16_t move;
    };
    // Meter is counted in levels of 56, so 168 is three. The fifth row shows the fall-through: the
    // top super's motion contains the projectile's, so with 56 the super is refused and the same
    // inputs start move 1 in state 7 instead of move 5 in state 8.
    const Case cases[] = {
        {"the rising kick", "charge d u+K", 0, 7, 0},
        {"the projectile", "charge b f+P", 0, 7, 1},
        {"the sliding strike", "charge b f b f+K", 56, 8, 3},
        {"the top super", "charge b f b f+P", 168, 8, 5},
        {"the top super's command with one level: the projectile", "charge b f b f+P", 56, 7, 1},
        {"a quarter circle is no charge", "qcf+P", 0, 0, 0xFFFF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const KitStartedMove started = kit_module_motion_starts(fighter3(), c.motion, c.meter, 160);
        // Checked before the move is read, since the started values mean nothing if the kit never
        // got the fighter ready.
        ASSERT_EQ(started.ready, 1);
        EXPECT_EQ(started.r2, c.r2);
        EXPECT_EQ(started.move, c.move);
    }
    // This test has no fixture around it, so it puts the kit back itself.
    kit_reset();
}

// Each charge needs its direction held 60 frames (1 frame while a custom combo runs).
TEST_F(Fighter03, EveryChargeNeedsSixtyFramesOrOneInACustomCombo) {
    // The fields split the motion into the direction that charges and the words after it, so the
    // same row can be played with different charge lengths.
    struct Case {
        const char* name;
        uint16_t held;
        std::vector<uint16_t> rest;
        uint16_t meter;
        uint16_t move;
        uint8_t r2;
        uint16_t short_move; // what a charge a frame short starts (0xFFFF: nothing)
    };
    const Case cases[] = {
        {"move 0", DOWN_BACK, {UP | LIGHT_KICK}, 0, 0, 7, 0xFFFF},
        {"move 1", BACK, {FORWARD | HEAVY_PUNCH}, 0, 1, 7, 0xFFFF},
        // Super 2 a frame short: its down-forward and down-back go on charging any down, and
        // its up-back and kick end the rising kick's command.
        {"super 2", DOWN_BACK, {DOWN_FORWARD, DOWN_BACK, UP_BACK | MEDIUM_KICK}, 56, 2, 8, 0},
        {"super 3", DOWN_BACK, {FORWARD, BACK, FORWARD | LIGHT_KICK}, 56, 3, 8, 0xFFFF},
        // The top super a frame short: its punch is the projectile's, whose charge is short too.
        {"super 5", BACK, {FORWARD, BACK, FORWARD | HEAVY_PUNCH}, 168, 5, 8, 0xFFFF},
    };
    // Lengths of 59, 60 and 61 bracket the limit: 59 must fail, 60 is the first to pass and 61
    // shows that holding longer does no harm. In the custom combo passes the charge is 1 frame
    // whatever the loop's length.
    for (const Case& c : cases)
        for (int frames : {59, 60, 61})
            for (int custom = 0; custom < 2; ++custom) {
                SCOPED_TRACE(testing::Message()
                             << c.name << " held " << frames << (custom ? " in a custom combo" : ""));
                // Inputs and state are reset on each pass; otherwise the frames held in one pass
                // would count toward the next charge and a 59 could succeed.
                stand();
                v()->meter = c.meter;
                v()->projectiles = 0;
                v()->custom_combo_time = custom ? 100 : 0;
                charge(c.held, custom ? 1 : frames, c.rest);
                const int starts = custom || frames >= 60;
                // A short charge does not always mean no move: super 2 held for 59 frames falls
                // back to move 0, so the expected result comes from the row and not from a fixed
                // 0xFFFF.
                EXPECT_EQ(v()->move_number, starts ? c.move : c.short_move);
                if (starts) {
                    EXPECT_EQ(v()->state[2], c.r2);
                }
            }
    // The projectile and the top super wait for no shot out.
    stand();
    // The charge is 61 frames, one more than needed, so the shot already out is the one thing left
    // to refuse the move. In the second part the meter is full too, and the projectile's own
    // command inside the super's motion must also stay refused.
    v()->projectiles = 1;
    charge(BACK, 61, {FORWARD | HEAVY_PUNCH});
    EXPECT_EQ(v()->move_number, 0xFFFF);
    stand();
    v()->projectiles = 1;
    v()->meter = 168;
    charge(BACK, 61, {FORWARD, BACK, FORWARD | HEAVY_PUNCH});
    EXPECT_EQ(v()->move_number, 0xFFFF) << "the top super";
}

TEST_F(Fighter03, TheNormalsByDistanceAndHeldDirection) {
    struct Case {
        const char* name;
        uint8_t kick, strength;
        uint16_t held, distance;
        uint8_t in_special;
        uint8_t r3;
        uint32_t attack;
        uint8_t airborne;
    };
    // Pairs of rows sit on both sides of a limit: light punch gives attack 0 at 31 and 1 at 32,
    // heavy kick gives 10 at 53 and the hop 11 at 54. With back held the heavy kick is still the
    // lunge at 71. In a special the held direction is ignored, so light kick with forward gives
    // the plain attack 6.
    const Case cases[] = {
        {"light punch at 31", 0, 0, 0, 31, 0, 1, 0, 0},
        {"light punch at 32", 0, 0, 0, 32, 0, 1, 1, 0},
        {"heavy punch at 57", 0, 2, 0, 57, 0, 1, 4, 0},
        {"heavy punch with forward", 0, 2, FORWARD, 0, 0, 1, 30, 0},
        {"heavy punch with back", 0, 2, BACK, 90, 0, 1, 5, 0},
        {"light kick at 48", 1, 0, 0, 48, 0, 1, 7, 0},
        {"light kick with back: the hop", 1, 0, BACK, 0, 0, 5, 33, 0},
        {"light kick with forward in a special", 1, 0, FORWARD, 0, 1, 1, 6, 0},
        {"medium kick at 45", 1, 1, 0, 45, 0, 1, 8, 0},
        {"medium kick with forward: the step", 1, 1, FORWARD, 0, 0, 2, 31, 0},
        {"heavy kick at 53: close", 1, 2, 0, 53, 0, 1, 10, 0},
        {"heavy kick at 54: the hop", 1, 2, 0, 54, 0, 3, 11, 1},
        {"heavy kick with back at 71: the lunge", 1, 2, BACK, 71, 0, 1, 32, 0},
        {"heavy kick with forward at 72: the hop", 1, 2, FORWARD, 72, 0, 3, 11, 1},
        {"a strength past heavy", 1, 5, 0, 0, 0, 1, 7, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fighter_set_levels(f3(), 1, 0, 5, 0);
        // Attack 7 is already playing before the call, and it is also the number expected after
        // the row with a strength past heavy.
        anim_set_fighter(f3(), 3, 7);
        set_attack(0, c.kick, c.strength);
        // Cleared on each pass, because the hop rows set it and the grounded rows after them
        // expect 0.
        v()->airborne = 0;
        v()->held_for_moves = c.held;
        v()->distance = c.distance;
        v()->in_special = c.in_special;
        fighter03_ground_attack(f3());
        EXPECT_EQ(v()->state[3], c.r3);
        EXPECT_EQ(v()->animation_number, c.attack);
        EXPECT_EQ(v()->airborne, c.airborne);
        EXPECT_EQ(v()->crouching, 0);
    }
}

// The medium kick with back held steps backward at 3.0, slowing by 0.09375 a frame, on the
// frames without a cue; facing either way.
TEST_F(Fighter03, TheMediumKickWithBackStepsBackOnFramesWithoutACue) {
    // Attack 31 gets six frames of one tick, so each call is a new animation frame and the effect
    // of the single cue shows as one entry in the list of moves.
    KitFighter k = fighter3();
    k.banks[3][31] = kit_animations(1, 6, 1, -1, 2)[0]; // the third frame cued
    load(k);
    for (int right = 0; right < 2; ++right) {
        SCOPED_TRACE(right ? "facing right" : "facing left");
        fighter_set_levels(f3(), 1, 0, 5, 0);
        set_attack(0, 1, 1);
        v()->faces_right = uint8_t(right);
        v()->held_for_moves = BACK;
        v()->x_fixed = 0;
        fighter03_ground_attack(f3());
        // Multiplying by the facing turns both passes into the same numbers, with backward
        // negative, so one expected list serves both.
        const int way = right ? 1 : -1;
        // The position moves by the full 3.0 before the speed is cut, so the speed read after the
        // call is already 0x30000 - 0x1800 = 0x2E800, which is the first move in the list below.
        EXPECT_EQ(v()->speed_x, way * -0x30000 + way * 0x1800) << "one move at the start";
        EXPECT_EQ(v()->x_fixed, way * -0x30000);
        std::vector<int32_t> moves;
        while (v()->state[2] == 5 && moves.size() < 20) {
            const int32_t x = v()->x_fixed;
            fighter03_ground_attack(f3());
            moves.push_back((v()->x_fixed - x) * way);
        }
        // The cued frame pauses the slowing as well as the movement: after 0x2D000 and the 0 comes
        // 0x2B800, just one step of 0x1800 lower. The last 0 is the call on which the attack ends.
        EXPECT_EQ(moves, (std::vector<int32_t>{-0x2E800, -0x2D000, 0, -0x2B800, -0x2A000, 0}))
            << "then it stands";
    }
}

TEST_F(Fighter03, TheHeavyHopLandsIntoItsNextFrameAtOnce) {
    fighter_set_levels(f3(), 1, 0, 5, 0);
    set_attack(0, 1, 2);
    // 60 is past the close kick's limit of 53, so with no direction held the heavy kick becomes
    // the hop.
    v()->distance = 60;
    v()->held_for_moves = 0;
    fighter03_ground_attack(f3());
    ASSERT_EQ(v()->state[3], 3);
    int frames = 0;
    // The cap of 60 calls stops a hop that fails to land from hanging the test; step 4 below then
    // reports the failure.
    while (v()->state[3] == 3 && frames++ < 60)
        fighter03_ground_attack(f3());
    EXPECT_EQ(v()->state[3], 4);
    EXPECT_EQ(v()->airborne, 0);
    EXPECT_EQ(v()->y_fixed, 0);
    // Guards against a hop that lands as soon as it starts, which would satisfy the checks above
    // as well.
    EXPECT_GT(frames, 3);
}

TEST_F(Fighter03, TheProjectileFliesLivesAndReArmsStandingStillAfterTwoFrames) {
    for (int right = 0; right < 2; ++right)
        for (uint8_t s = 0; s < 3; ++s) {
            SCOPED_TRACE(testing::Message() << int(s) << (right ? " right" : " left"));
            // The pool and the owner's count are both cleared, so the count of 1 after the spawn
            // belongs to this shot alone.
            obj_shot_pool_init();
            v()->projectiles = 0;
            v()->faces_right = uint8_t(right);
            v()->attack_strength = s;
            v()->x_fixed = 0;
            Fighter* shot = fighter03_spawn_shot(f3(), 0);
            ASSERT_NE(shot, nullptr);
            EXPECT_EQ(v()->projectiles, 1);
            EXPECT_EQ(v()->projectile, shot);
            // The first run sets the shot up without flying it: x is 64 in front of the fighter
            // for all three strengths, although their speeds are 3.0, 4.0 and 5.0.
            run_shot(shot);
            const int32_t speed = (3 + s) << 16;
            EXPECT_EQ(view(shot)->speed_x, right ? speed : -speed);
            EXPECT_EQ(view(shot)->x_fixed, (right ? 64 : -64) << 16);
            int frames = 0;
            while (view(shot)->state[0] == 1 && frames++ < 300)
                run_shot(shot);
            // The run that leaves state 1 is counted too, so a life of 180 takes 181 runs. The
            // intro shot's 28 gives 29 and the super object's 60 gives 61 in the same way.
            EXPECT_EQ(frames, 181) << "its life of 180";
            run_shot(shot); // its end: the count back, the burst
            EXPECT_EQ(v()->projectiles, 0);
            EXPECT_EQ(v()->projectile, nullptr);
            // Object models are numbered 300 plus the animation, so 306 means that animation 6 is
            // showing.
            EXPECT_EQ(view(shot)->frame_model, 306);
        }
    // A hit that left hits: a pause, then armed again without its speed.
    obj_shot_pool_init();
    Fighter* shot = fighter03_spawn_shot(f3(), 0);
    run_shot(shot);
    // The state after a hit is written by hand, so no opponent is needed. A collides value of 2 is
    // the pause and 1 means armed, which gives the sequence 2, 2, 1, 1 below.
    view(shot)->state[1] = 1;
    view(shot)->collides = 2;
    const int32_t x = view(shot)->x_fixed;
    std::vector<int> collides;
    for (int i = 0; i < 4; ++i) {
        run_shot(shot);
        collides.push_back(view(shot)->collides);
    }
    EXPECT_EQ(collides, (std::vector<int>{2, 2, 1, 1})) << "armed on the third frame";
    EXPECT_EQ(view(shot)->speed_x, 0);
    EXPECT_EQ(view(shot)->x_fixed, x) << "standing still";
}

// The top super's hit object lasts at most 60 frames while the fighter stays in (1, 0, 8), then
// turns into its second hit (number 2) in place, counted again, which ends on its next frame
// (the life and draw the first left it); the super waits for both.
TEST_F(Fighter03, TheTopSupersObjectTurnsIntoItsSecondHitAndTheSuperWaitsForBoth) {
    struct Case {
        const char* name;
        int leave_at; // the fighter leaves the super state on that frame (-1: never)
        int frames;   // frames of the first hit
    };
    // In the second row the fighter leaves after runs 0 to 19, just before the run numbered 20.
    // That run notices and ends the first hit, making 21.
    const Case cases[] = {{"its whole life", -1, 61}, {"the fighter leaves", 20, 21}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        obj_shot_pool_init();
        // The super is placed directly in step 4, its wait, so the object finds its owner in the
        // state it watches for.
        start_move(8, 5, 2, 4);
        anim_set_fighter(f3(), 2, 22);
        v()->projectiles = 0;
        Fighter* shot = fighter03_spawn_shot(f3(), 1);
        ASSERT_NE(shot, nullptr);
        EXPECT_EQ(view(shot)->routine, 104u);
        run_shot(shot);
        EXPECT_EQ(view(shot)->health, 10);
        const int32_t x = view(shot)->x_fixed;
        int frames = 0;
        while (view(shot)->state[0] == 1 && frames < 100) {
            if (frames == c.leave_at) fighter_set_levels(f3(), 1, 0, 0, 0);
            run_shot(shot);
            ++frames;
        }
        EXPECT_EQ(frames, c.frames);
        run_shot(shot); // the end: the second hit
        EXPECT_EQ(view(shot)->number, 2);
        // The record is reused instead of freed: its state bytes go back to 1, 0, 0, 0 and the
        // owner's pointer and count still refer to it. Without that the super would see no shot
        // and move on between the two hits.
        EXPECT_EQ(memcmp(view(shot)->state, "\x01\x00\x00\x00", 4), 0);
        EXPECT_EQ(view(shot)->collides, 1);
        EXPECT_EQ(v()->projectiles, 1) << "counted again";
        EXPECT_EQ(v()->projectile, shot);
        EXPECT_EQ(view(shot)->x_fixed, x) << "in place";
        EXPECT_EQ(view(shot)->active, 0);
        // Checked only for the whole life, since in the other row the fighter has already left the
        // super and has no wait to test.
        if (c.leave_at < 0) {
            step();
            EXPECT_EQ(v()->state[3], 4) << "the super waits";
        }
        run_shot(shot);
        EXPECT_EQ(view(shot)->state[0], 2) << "ended on its next frame, unseen";
        run_shot(shot);
        EXPECT_EQ(v()->projectiles, 0);
        EXPECT_EQ(v()->projectile, nullptr);
    }
    // With no record free the super's wait goes straight on.
    kit_fill_shot_pool();
    // Starting in step 3, one before the wait, with the pool full and no projectile recorded, the
    // super must still reach step 5 and animation 40. A wait that relied on the object existing
    // would hold the fighter here for good.
    start_move(8, 5, 2, 3);
    anim_set_fighter(f3(), 2, 22);
    v()->projectile = nullptr;
    int frames = 0;
    while (v()->state[3] < 5 && frames++ < 20)
        step();
    EXPECT_EQ(v()->state[3], 5);
    EXPECT_EQ(v()->animation_number, 40u);
}

TEST_F(Fighter03, TheLeapingKicksLeapTwiceAtLevelTwoAndOnceBelow) {
    for (uint8_t level = 0; level < 3; ++level) {
        SCOPED_TRACE(int(level));
        // The fighter is rebuilt for each level, so the marks and the state left by the previous
        // leap do not carry over.
        KitFighter k = fighter3();
        for (int n : {23, 24, 25})
            k.banks[2][size_t(n)].frames[1].mark = 0x81; // the flash's mark, negative while it lasts
        load(k);
        start_move(8, 2, level);
        v()->meter = 168;
        std::vector<uint8_t> visited;
        int frames = 0;
        while (v()->state[2] == 8 && frames++ < 400) {
            // A step is noted when it differs from the last one noted, so the list holds the order
            // of the steps and not how long each lasts.
            if (visited.empty() || visited.back() != v()->state[3]) visited.push_back(v()->state[3]);
            step();
        }
        // Steps 4 and 5 are the second leap. Levels 0 and 1 go from 3 straight to 6 and share the
        // rest of the path down to the landing.
        const std::vector<uint8_t> expected = level == 2 ? std::vector<uint8_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}
                                                         : std::vector<uint8_t>{0, 1, 2, 3, 6, 7, 8, 9};
        EXPECT_EQ(visited, expected);
        EXPECT_EQ(memcmp(v()->state, "\x01\x00\x00\x02", 4), 0) << "the crouch end";
        EXPECT_EQ(v()->airborne, 0);
    }
}

TEST_F(Fighter03, TheIntroFiresShotsAgainstFighter25ButOnStage8) {
    struct Case {
        int opponent;
        uint8_t stage;
        uint32_t animation;
        int shots;
    };
    // Both conditions are needed for the firing intro: opponent 25 on stage 0 gets animation 80
    // and a shot, while the same opponent on stage 8, or opponent 12 on stage 0, gets the plain
    // 36.
    const Case cases[] = {{25, 0, 80, 1}, {25, 8, 36, 0}, {12, 0, 36, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "against " << c.opponent << " on stage " << int(c.stage));
        load(fighter3(), c.opponent);
        obj_shot_pool_init();
        gmem_stage_number()[0] = c.stage;
        // No side has won yet. A winner side skips the pose and stands at once, which would hide
        // the choice of intro.
        game()->winner_side = -1;
        fighter_set_levels(f3(), 1, 7, 1, 0);
        v()->projectiles = 0;
        fighter03_intro_pose(f3());
        EXPECT_EQ(v()->animation_number, c.animation);
        // The intro animations last 4 x 2 = 8 ticks, so 20 calls are ample for the pose to end and
        // hand back to standing.
        for (int i = 0; i < 20 && v()->state[1] == 7; ++i)
            fighter03_intro_pose(f3());
        EXPECT_EQ(memcmp(v()->state, "\x01\x00\x00\x00", 4), 0);
        EXPECT_EQ(v()->in_intro, 0);
        const std::vector<Fighter*> made = shots(103);
        ASSERT_EQ(int(made.size()), c.shots);
        if (c.shots) {
            EXPECT_EQ(view(made[0])->number, 2);
            EXPECT_EQ(view(made[0])->state[0], 1) << "its init ran at once";
            // An upper bound and not an exact value, because the shot's 28 frames may already have
            // started to count down when the intro ends.
            EXPECT_LE(view(made[0])->action_timer, 28);
        }
    }
    // The stage number is a global outside the fighter's record, so it is put back for the tests
    // that follow.
    gmem_stage_number()[0] = 0;
}

TEST_F(Fighter03, TheIntroShotLivesTwentyEightFrames) {
    obj_shot_pool_init();
    Fighter* shot = fighter03_spawn_shot(f3(), 2);
    ASSERT_NE(shot, nullptr);
    EXPECT_EQ(view(shot)->action_timer, 28);
    EXPECT_EQ(view(shot)->frame_model, 300) << "boxed animation 0";
    int frames = 0;
    while (view(shot)->state[0] == 1 && frames++ < 100)
        run_shot(shot);
    EXPECT_EQ(frames, 29);
}

TEST_F(Fighter03, ThePlainIntroAndTheTauntEachDrawOnceForTheirVoice) {
    // The intro: one draw for its sound table row; the winner side stands at once, no draw.
    for (int winner = 0; winner < 2; ++winner) {
        SCOPED_TRACE(winner ? "winner side" : "no winner");
        load(fighter3());
        // The field holds the number of the side that won, with -1 for none, so the second pass
        // makes fighter 3's own side the winner.
        game()->winner_side = winner ? int8_t(v()->side) : int8_t(-1);
        fighter_set_levels(f3(), 1, 7, 1, 0);
        const uint16_t kept = random_pair();
        fighter03_intro_pose(f3());
        fighter03_intro_pose(f3());
        // Two calls are made but a single draw is expected, so the draw belongs to the start of
        // the pose and is not repeated each frame. An extra draw would shift the random sequence
        // for everything after it.
        EXPECT_EQ(draws_since(kept), winner ? 0 : 1);
        if (!winner) {
            EXPECT_EQ(v()->state[3], 2);
        }
    }
    start_move(7, 4, 0);
    const uint16_t kept = random_pair();
    step();
    EXPECT_EQ(draws_since(kept), 1) << "own 16 or 17";
    EXPECT_EQ(v()->attacking, 0);
    EXPECT_EQ(v()->animation_number, 17u);
}

TEST_F(Fighter03, TheWinPoseByItsDraw) {
    // Draws 0, 1 and 2 select animations 44, 45 and 46, and the pose moves from step 2 to 3 in the
    // same call.
    for (uint8_t draw : {0, 1, 2}) {
        fighter_set_levels(f3(), 1, 4, 2, 2);
        v()->win_pose_draw = draw;
        fighter03_win_pose(f3());
        EXPECT_EQ(v()->animation_number, 44u + draw);
        EXPECT_EQ(v()->state[3], 3);
    }
}

TEST_F(Fighter03, TheKickThrowSlamsThenGrabsAndThePunchThrowTurnsAndBack) {
    KitFighter k = fighter3();
    k.banks[2][1].frames[3].cue = 0x80; // the kick throw's grab at a negative cue
    load(k);
    for (uint8_t kind = 0; kind < 2; ++kind) {
        SCOPED_TRACE(kind ? "kick" : "punch");
        fighter_set_levels(f3(), 1, 2, 3, 0);
        v()->throw_kind = kind;
        v()->attack_posture = 0;
        v()->faces_right = 1;
        std::vector<uint8_t> visited;
        for (int i = 0; i < 60 && v()->state[1] == 2; ++i) {
            // The step is noted before the call, so the list begins with step 0. From there the
            // punch throw goes on to 2 and 3 and the kick throw to 4, 5 and 6.
            if (visited.empty() || visited.back() != v()->state[3]) visited.push_back(v()->state[3]);
            fighter03_throw_steps(f3());
            // The turn is checked only while the throw is running, because the call that ends it
            // turns the fighter back to the right, as the check after the loop expects.
            if (kind == 0 && v()->state[1] == 2) {
                EXPECT_EQ(v()->faces_right, 0) << "turned round";
            }
        }
        EXPECT_EQ(visited, kind ? (std::vector<uint8_t>{0, 4, 5, 6}) : (std::vector<uint8_t>{0, 2, 3}));
        EXPECT_EQ(v()->faces_right, 1);
        EXPECT_EQ(v()->state[1], 0);
    }
}

TEST_F(Fighter03, TheAirThrowsTurnAComputerTowardTheScrollAndAHumanHoldingBack) {
    struct Case {
        const char* name;
        uint8_t computer, faces_right;
        int16_t x;
        uint16_t held;
        uint8_t turned_to;
    };
    // A computer goes by its position: at 50, right of the scroll, it ends facing left (0), and at
    // -50 it ends facing right (1) whichever way it faced before. A human turns only with back
    // held and otherwise keeps his facing.
    const Case cases[] = {{"computer right of the scroll", 1, 1, 50, 0, 0},
                          {"computer left of the scroll", 1, 0, -50, 0, 1},
                          {"computer facing the scroll", 1, 1, -50, 0, 1},
                          {"human holding back", 0, 1, 0, BACK, 0},
                          {"human", 0, 1, 0, 0, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fighter_set_levels(f3(), 1, 2, 3, 0);
        v()->attack_posture = 1;
        v()->throw_kind = 0;
        v()->computer = c.computer;
        v()->faces_right = c.faces_right;
        v()->x_fixed = c.x << 16;
        // Only the first of the six words carries the held direction; the others are cleared so
        // that no older input affects the turn.
        const uint16_t words[6] = {c.held, 0, 0, 0, 0, 0};
        memcpy(v()->buttons_by_position, words, sizeof words);
        fighter03_throw_steps(f3());
        EXPECT_EQ(v()->faces_right, c.turned_to);
        EXPECT_EQ(v()->animation_number, 2u);
    }
}

TEST_F(Fighter03, TheComputersAnswersByMove) {
    struct Case {
        uint16_t move;
        uint8_t airborne, projectiles;
        uint16_t meter;
        int answer;
    };
    // The rows vary one condition at a time: move 0 needs the ground but may have a shot out, move
    // 1 needs no shot out, and move 5 needs both 168 meter and no shot. Moves 6, 7 and 200 are
    // refused even where the meter is full.
    const Case cases[] = {{0, 0, 1, 0, 1},   {0, 1, 0, 0, 0},   {1, 0, 0, 0, 1},   {1, 0, 1, 0, 0},
                          {2, 0, 0, 56, 1},  {3, 0, 0, 0, 0},   {3, 1, 0, 168, 0}, {4, 0, 0, 0, 1},
                          {4, 1, 0, 0, 0},   {5, 0, 0, 168, 1}, {5, 0, 1, 168, 0}, {5, 0, 0, 56, 0},
                          {6, 0, 0, 168, 0}, {7, 0, 0, 168, 0}, {200, 0, 0, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "move " << c.move);
        v()->move_number = c.move;
        v()->airborne = c.airborne;
        v()->projectiles = c.projectiles;
        v()->meter = c.meter;
        v()->attack_strength = 0;
        // Set before each call so that the taunt clearing it can be seen. Both taunt rows expect
        // 0, including the airborne one whose answer is no.
        v()->attacking = 1;
        EXPECT_EQ(fighter03_cpu_move_ready(f3()), c.answer);
        if (c.move == 4) {
            EXPECT_EQ(v()->attacking, 0) << "the taunt stops the attack";
        }
    }
}

TEST_F(Fighter03, BytesPastTheTablesRunNothing) {
    const LogWatch watch("fighter 3's tables");
    for (uint16_t move : {7, 200}) {
        start_move(7, move, 0);
        // Animation 7 and step 0 act as markers: if a number past the table ran a routine, one of
        // them would be likely to change.
        anim_set_fighter(f3(), 0, 7);
        step();
        EXPECT_EQ(v()->state[3], 0) << move;
        EXPECT_EQ(v()->animation_number, 7u) << move;
    }
    fighter_set_levels(f3(), 1, 2, 3, 0);
    // The throw kinds are 0 for punch and 1 for kick, so 2 is the first value past the table.
    v()->throw_kind = 2;
    anim_set_fighter(f3(), 0, 7);
    fighter03_throw_steps(f3());
    EXPECT_EQ(v()->state[3], 0);
    EXPECT_EQ(v()->animation_number, 7u);
    EXPECT_EQ(watch.count("fighter 3's moves has"), 1) << "two move numbers past the directory, logged once";
    EXPECT_EQ(watch.count("fighter 3's throws has"), 1);
}

TEST(Fighter03Fight, AFightWithItsChargesGivesTheSameBytesTwiceAndThroughASave) {
    // The fight is built with 168, the meter the top super needs, so the last motion in the script
    // can start it.
    KitFightScript script = kit_module_fight_script(fighter3(), 168);
    // The neutral stretches of 40 and 60 frames keep the three charges apart, giving each move
    // time to play before the next motion begins. The script thus brings the projectile, the
    // rising kick and the top super into the compared bytes.
    kit_script_append(script, 0,
                      {kit_motion("n", 1, 4), kit_motion("charge b f+P", 1), kit_motion("n", 1, 40),
                       kit_motion("charge d u+K", 1), kit_motion("n", 1, 60),
                       kit_motion("charge b f b f+P", 1)});
    const KitChecks checks = kit_fight_checks(script, 360, 140, 200);
    // The report is printed with a failure, since a bare unequal flag would not tell where the two
    // runs part.
    EXPECT_EQ(checks.twice.equal, 1) << checks.twice.report;
    EXPECT_EQ(checks.through_save.equal, 1) << checks.through_save.report;
    kit_reset();
}

} // namespace
