// Fighter 29's module on builder fighters: the normals and the slide, the command check's order,
// the landings of the hop kick and the leap grab's launch (early and late, the animation stepped
// twice), the leap's wall, grab and row of animations, the dive's signed rebound, the guard
// counter at the top of its rise, the two projectiles' counts, the throws (and an air kick throw
// without steps), the intro and the win's waits, the effects, the computer's answers and the
// tables' bounds; a fight with its moves gives the same bytes twice and through a save.
#include "game/fighters/command.h"
#include "game/fighters/engine.h"
#include "game/fighters/fighter.h"
#include "game/fighters/fighter_views.h"
#include "game/fighters/modules/fighter29.h"
#include "game/fighters/modules/module_list.h"
#include "game/fighters/modules/module_steps.h"
#include "game/testkit/kit_fight.h"
#include "game/testkit/kit_module_test.h"
#include "runtime/anim.h"
#include "runtime/objects.h"
#include <string.h>

namespace {

// Fighter 29 with 82 special animations of four frames of 2 that end (model 200 + n), a cue of
// 1 on the second frame of each, bank 0 up to pose 89 (the win poses and intros ending, a mark
// on their third frame), and 12 object and boxed animations of three frames of 2.
KitFighter fighter29(void) {
    KitFighter k = kit_fighter_standard(29);
    k.banks[2] = kit_animations(82, 4, 2, 200, 1);
    // Copies of animation 0 fill the bank to 90 entries, so the numbered writes below, up to 80,
    // stay in range. Poses 0 to 89 all exist before any of them is replaced.
    while (k.banks[0].size() < 90)
        k.banks[0].push_back(k.banks[0][0]);
    // 36 and 80 are the intro poses and 44, 45, 47, 48 and 49 the win poses that the tests below
    // expect. Frame index 2 carries the mark, and a pose routine waiting for it moves on before
    // the animation ends.
    for (int n : {36, 44, 45, 46, 47, 48, 49, 80}) {
        k.banks[0][size_t(n)] = kit_animations(1, 4, 2, -1, 1)[0];
        k.banks[0][size_t(n)].frames[2].mark = 1;
    }
    k.object_animations = kit_animations(12, 3, 2, 300);
    k.boxed_animations = k.object_animations;
    return k;
}

// Each test starts from a freshly loaded fighter 29 in record 0, with a fixed random value and a
// screen from -400 to 400. Tests that go through a table of cases often load again inside the
// loop, so that no state byte, timer or connection from one case reaches the next.
class Fighter29 : public KitModuleTest {
  protected:
    void SetUp() override {
        KitModuleTest::SetUp();
        load(fighter29());
        set_random(0x1234);
        kit_module_screen(-400, 400);
        v()->groove = 0;
    }
    static Fighter* f29() { return record(0); }
    static void step() { fighter29_special_steps(f29()); }
    // Gathers the live shots by kind, 217 first, not by the order they were fired. The list is
    // built anew on each call, so a caller can run the shots while walking it.
    static std::vector<Fighter*> all_shots() {
        std::vector<Fighter*> all;
        for (uint32_t kind : {217u, 218u, 219u})
            for (Fighter* s : shots(kind))
                all.push_back(s);
        return all;
    }
    // The fighter steps first and the shots are listed afterwards, so a shot fired in this step
    // also gets its first run in the same frame.
    static void frame() {
        step();
        for (Fighter* s : all_shots())
            run_shot(s);
    }
    // Steps while r3 stays, at most frames; the frames run.
    static int while_step(uint8_t r3, int frames) {
        int n = 0;
        while (v()->state[3] == r3 && (v()->state[2] == 7 || v()->state[2] == 8) && n++ < frames)
            step();
        return n;
    }
    static void ready_for_command(void) {
        obj_shot_pool_init();
        fighter_set_levels(f29(), 1, 0, 0, 0);
        cmd_reset_inputs(f29());
        v()->airborne = 0;
        v()->attacking = 0;
        v()->meter = 168;
        v()->move_number = 0xFFFF;
    }
    // Feeds the directions and then judges them with this fighter's own command check. Callers
    // clear the inputs and put 0xFFFF in move_number beforehand; 0 would not do as the empty
    // value, because move 0 is the projectile.
    static void command(const std::vector<uint16_t>& directions, uint16_t button) {
        feed_command(directions, button, fighter29_command_check);
    }
};

TEST_F(Fighter29, TheModuleIsRegisteredForItsRowAndItsSixKindsAndItsSetupMakesTwoParts) {
    EXPECT_EQ(fighter_descriptors[29]->setup, fighter29_setup);
    EXPECT_EQ(fighter_descriptors[29]->command_check, fighter29_command_check);
    EXPECT_EQ(fighter_descriptors[29]->jump_attack_start, fighter_start_normal_attack);
    EXPECT_EQ(fighter_descriptors[29]->cpu_special_steps, nullptr);
    for (uint32_t kind = 214; kind <= 219; ++kind)
        EXPECT_NE(ObjectKindTable[kind], nullptr) << kind;
    // Emptying the pool first makes the counts of one below the work of the setup call alone.
    obj_pool_init();
    fighter_call_setup(f29());
    EXPECT_EQ(objects_of_kind(196).size(), 1u);
    EXPECT_EQ(objects_of_kind(197).size(), 1u);
}

// Runs the first call of a ground attack and reads which step and animation it chose. Distances
// sit on the limits where that matters: a medium kick gives 8 at 51 and 9 at 52.
TEST_F(Fighter29, TheNormalsChooseByDistanceAndStrength) {
    struct Case {
        const char* name;
        uint8_t posture, kick, strength;
        uint16_t distance, held;
        uint8_t r3;
        int attack; // -1: nothing starts
    };
    // Forward changes only the crouching heavy kick among these cases: it becomes the slide,
    // animation 30 with step 2, while the crouching medium kick keeps 16 with step 1. A strength
    // of 5 still moves to step 1 but must leave the animation alone.
    const Case cases[] = {
        {"light punch at 31", 0, 0, 0, 31, 0, 1, 0},
        {"heavy punch at 58", 0, 0, 2, 58, 0, 1, 5},
        {"medium kick at 51", 0, 1, 1, 51, 0, 1, 8},
        {"medium kick at 52", 0, 1, 1, 52, 0, 1, 9},
        {"heavy kick at 48", 0, 1, 2, 48, 0, 1, 11},
        {"crouching medium punch", 1, 0, 1, 0, 0, 1, 13},
        {"crouching heavy kick", 1, 1, 2, 0, 0, 1, 17},
        {"crouching heavy kick forward", 1, 1, 2, 0, 4, 2, 30},
        {"crouching medium kick forward", 1, 1, 1, 0, 4, 1, 16},
        {"a strength past heavy", 0, 1, 5, 99, 0, 1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fighter_set_levels(f29(), 1, 0, 5, 0);
        // Animation 7 is a marker that no case expects from an attack, so finding it afterwards
        // proves that nothing was started.
        anim_set_fighter(f29(), 0, 7);
        set_attack(c.posture, c.kick, c.strength);
        v()->distance = c.distance;
        v()->held_for_moves = c.held;
        fighter29_ground_attack(f29());
        EXPECT_EQ(v()->state[3], c.r3);
        EXPECT_EQ(v()->animation_number, c.attack < 0 ? 7u : uint32_t(c.attack));
        EXPECT_EQ(v()->crouching, c.posture ? 1 : 0);
    }
}

TEST_F(Fighter29, TheSlideMovesTwelveFramesFromTwelveThenWaitsOutItsAnimation) {
    KitFighter k = fighter29();
    k.banks[3].resize(31, k.banks[3][0]);
    // Twenty frames of 2 last 40 game frames, well beyond the twelve of movement. With a shorter
    // animation the slide could stop and end together, and the wait in step 5 would not be seen.
    k.banks[3][30] = kit_animations(1, 20, 2, -1, 1)[0]; // its cue on the second frame
    for (int faces_right = 0; faces_right < 2; ++faces_right) {
        SCOPED_TRACE(faces_right ? "facing right" : "facing left");
        load(k);
        fighter_set_levels(f29(), 1, 0, 5, 0);
        v()->faces_right = uint8_t(faces_right);
        set_attack(1, 1, 2);
        v()->held_for_moves = FORWARD;
        fighter29_ground_attack(f29());
        ASSERT_EQ(v()->state[3], 2);
        // The first call only chose the slide; this second one sets it moving. Speeds are 16.16
        // fixed point, so 0xC0000 is 12 pixels a frame and the acceleration takes one pixel off
        // each frame, against the direction faced.
        fighter29_ground_attack(f29());
        EXPECT_EQ(v()->speed_x, faces_right ? 0xC0000 : -0xC0000);
        EXPECT_EQ(v()->accel_x, faces_right ? -0x10000 : 0x10000);
        int frames = 0;
        // Step 3 holds until the animation's cue. The limit of 10 keeps a slide that never gets
        // its cue from hanging the test; the assertion after the loop then fails.
        while (v()->state[3] == 3 && frames++ < 10)
            fighter29_ground_attack(f29());
        ASSERT_EQ(v()->state[3], 4);
        const int32_t x = v()->x_fixed;
        int moving = 0;
        // Counts only the frames in which x really changed, so a last frame at speed zero, which
        // just changes the step, does not add to the twelve.
        while (v()->state[3] == 4 && moving < 40) {
            const int32_t before = v()->x_fixed;
            fighter29_ground_attack(f29());
            moving += v()->x_fixed != before;
        }
        EXPECT_EQ(moving, 12) << "12, 11, ..., 1";
        // 12 + 11 + ... + 1 = 78 pixels, positive when facing right and negative when facing left.
        EXPECT_EQ(v()->x_fixed - x, (faces_right ? 1 : -1) * 78 * 0x10000);
        EXPECT_EQ(v()->state[3], 5);
        EXPECT_FALSE(fighter_animation_ended(f29())) << "then it waits out the animation";
        while (v()->state[2] == 5 && frames++ < 60)
            fighter29_ground_attack(f29());
        EXPECT_EQ(memcmp(v()->state, "\x01\x00\x00\x02", 4), 0) << "crouching";
    }
}

// Several motions contain a shorter one: "d db b d db" ends in the lunge's "b d db", and "d df f d
// df" ends in the arc's "f d df". The check has to try the longer motion first, or the shorter
// move would take its place.
TEST(Fighter29Commands, TheSupersWinOverTheSpecialsTheirMotionsEndIn) {
    struct Case {
        const char* name;
        const char* motion;
        uint16_t meter;
        uint8_t r2;
        uint16_t move;
    };
    // The two moves given 56 of meter start with r2 at 8, the others with 7. The double shot is
    // among the latter and needs no meter, yet it must still come before the arc.
    const Case cases[] = {
        {"the hop rise over the lunge", "d db b d db+K", 56, 8, 7},
        {"the leap grab", "d df f df d db+K", 56, 8, 8},
        {"the double shot over the arc", "d df f d df+K", 0, 7, 5},
        {"the hop kick", "f df d db b+K", 0, 7, 1},
        {"the arc", "f d df+K", 0, 7, 6},
        {"the lunge", "b d db+K", 0, 7, 4},
        {"the dash", "d db b+P", 0, 7, 3},
        {"the projectile", "qcf+K", 0, 7, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const KitStartedMove started = kit_module_motion_starts(fighter29(), c.motion, c.meter, 120);
        ASSERT_EQ(started.ready, 1);
        EXPECT_EQ(started.r2, c.r2);
        EXPECT_EQ(started.move, c.move);
    }
    // These cases run outside the fixture, so the test resets the kit itself.
    kit_reset();
}

TEST_F(Fighter29, BothShotsOfTheDoubleProjectileBarBothProjectilesUntilBothHaveEnded) {
    KitFighter k = fighter29();
    k.banks[2][21] = kit_animations(1, 8, 2, -1, 1)[0]; // a shot at the cues of frames 1 and 5
    k.banks[2][21].frames[3].mark = 1;
    k.banks[2][21].frames[5].cue = 1;
    load(k);
    kit_module_screen(-400, 400);
    start_move(7, 5, 0);
    // The animation lasts 16 frames, so 40 is only a guard. The shots run along with the fighter
    // and both must still be flying when the move ends.
    for (int i = 0; i < 40 && v()->state[2] == 7; ++i)
        frame();
    std::vector<Fighter*> out = all_shots();
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(v()->projectiles, 2);
    EXPECT_EQ(shots(218).size(), 1u);
    EXPECT_EQ(shots(219).size(), 1u);
    // The first motion is the single projectile's, the second the double's. Each is tried with
    // both shots out, and neither move may start.
    for (const std::vector<uint16_t>& motion : {std::vector<uint16_t>{DOWN, DOWN_FORWARD, FORWARD},
                                                {DOWN, DOWN_FORWARD, FORWARD, DOWN, DOWN_FORWARD}}) {
        fighter_set_levels(f29(), 1, 0, 0, 0);
        cmd_reset_inputs(f29());
        v()->move_number = 0xFFFF;
        command(motion, LIGHT_KICK);
        // Only the two projectile moves are ruled out here, rather than asking for 0xFFFF, since
        // the longer motion also ends in the arc's and may rightly start move 6.
        EXPECT_NE(v()->move_number, 0) << "refused with two shots out";
        EXPECT_NE(v()->move_number, 5) << "refused with two shots out (the arc's end may start it)";
    }
    // The first shot ends: its count given back and the projectile cleared while the second flies.
    Fighter* first = shots(218).front();
    // State 2 sends the shot to its end on its next run, which gives back its place in the owner's
    // count.
    view(first)->state[0] = 2;
    run_shot(first);
    EXPECT_EQ(v()->projectiles, 1);
    EXPECT_EQ(v()->projectile, nullptr);
    fighter_set_levels(f29(), 1, 0, 0, 0);
    cmd_reset_inputs(f29());
    v()->move_number = 0xFFFF;
    command({DOWN, DOWN_FORWARD, FORWARD}, LIGHT_KICK);
    // The pointer is already null while the count is still 1, so the refusal has to come from the
    // count. A check of the pointer alone would let a new projectile start beside the second shot.
    EXPECT_EQ(v()->move_number, 0xFFFF) << "still one out";
}

TEST_F(Fighter29, AShotFliesByStrengthFromAheadOfTheFighterAndLivesAtMost180Frames) {
    for (uint8_t s = 0; s < 3; ++s) {
        SCOPED_TRACE(int(s));
        // Each strength begins with an empty pool and a count of zero, so the shot of the pass
        // before cannot affect this one.
        obj_shot_pool_init();
        v()->projectiles = 0;
        v()->attack_strength = s;
        v()->faces_right = 0;
        Fighter* shot = fighter29_shoot(f29(), 0);
        ASSERT_NE(shot, nullptr);
        run_shot(shot);
        const FighterView* o = view(shot);
        // Strengths 0, 1 and 2 fly at 3, 4 and 5 pixels a frame. The sign is negative because the
        // fighter faces left, and for the same reason the shot starts at x - 72.
        EXPECT_EQ(o->speed_x, -(0x30000 + 0x10000 * s));
        EXPECT_EQ(o->x, v()->x - 72);
        EXPECT_EQ(o->y, v()->y + 64);
        // At 5 pixels a frame, 180 frames cover 900 pixels, far past the usual screen edge at 400.
        // The wide screen leaves the timer as what ends the shot.
        kit_module_screen(-30000, 30000);
        int frames = 0;
        while (o->state[0] == 1 && frames < 400) {
            run_shot(shot);
            ++frames;
        }
        // The run that set the speed came before the loop and is not counted: 180 runs of flight
        // and one more that ends it make 181.
        EXPECT_EQ(frames, 181) << "its 180 frames, then the end";
        EXPECT_EQ(o->active, 0);
        kit_module_screen(-400, 400);
    }
    EXPECT_EQ(fighter29_shoot(f29(), 3), nullptr);
}

TEST_F(Fighter29, TheHopKickLandsEarlyAndTheLaunchLateBothSteppingTwiceAFrame) {
    struct Case {
        const char* name;
        uint16_t move;
        uint8_t r3;
        int32_t feet; // whole pixels above the floor at which the landing is taken
    };
    // The hop kick lands with its feet less than 24 above the floor, the leap grab's launch
    // with them more than 24 below.
    const Case cases[] = {{"the hop kick at 23 above", 1, 3, 23},
                          {"the hop kick at 24 above", 1, 3, 24},
                          {"the launch at 25 below", 8, 7, -25},
                          {"the launch at 24 below", 8, 7, -24}};
    // Each pair stands on both sides of its limit. Heights count upward from the floor, so 23
    // lands and 24 does not, and -25 lands while -24, although already below the floor, does not
    // yet.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        load(fighter29());
        start_move(8, c.move, 0, c.r3);
        // Animation 60 is neither of the two landing animations, 9 and 50, so a change to one of
        // those shows that the landing was taken.
        anim_set_fighter(f29(), 2, 60);
        v()->airborne = 1;
        // With no speed or acceleration the feet stay at the height set below, so the result
        // depends on the landing limit alone.
        v()->speed_x = v()->speed_y = v()->accel_x = v()->accel_y = 0;
        v()->y_fixed = (v()->floor_y + c.feet) * 0x10000;
        const void* frame_before = v()->frame;
        step();
        const int lands = c.move == 1 ? c.feet < 24 : c.feet < -24;
        EXPECT_EQ(v()->state[3], c.r3 + (lands ? 1 : 0));
        if (lands) {
            EXPECT_EQ(v()->y_fixed, v()->floor_y * 0x10000) << "snapped to the floor";
            EXPECT_EQ(v()->airborne, 0);
            EXPECT_EQ(v()->animation_number, c.move == 1 ? 9u : 50u);
        } else {
            // The first frame lasts 2, so a single animation step would leave the frame pointer
            // where it was; only a second one in the same call moves it on.
            EXPECT_NE(v()->frame, frame_before) << "two steps a frame: past the first frame of 2";
        }
    }
}

TEST_F(Fighter29, TheLeapGrabEndsAtTheWallGrabsOnAConnectionAndWalksItsRowToTheLaunch) {
    struct Case {
        const char* name;
        uint8_t at_wall, faces_right, connected, landed;
        uint8_t r3;
        uint32_t animation;
    };
    // at_wall is 2 for the wall on the right and 1 for the one on the left; only the wall the
    // fighter faces ends the leap. In the last case the connection must win over the landing, or a
    // grab made just above the floor would be lost.
    const Case cases[] = {
        {"the wall ahead facing right", 2, 1, 0, 0, 8, 47},
        {"the wall ahead facing left", 1, 0, 0, 0, 8, 47},
        {"the wall behind", 1, 1, 0, 0, 4, 60},
        {"a landing", 0, 1, 0, 1, 8, 47},
        {"a connection", 0, 1, 1, 0, 5, 46},
        {"a connection on the landing frame", 0, 1, 1, 1, 5, 46},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        load(fighter29());
        start_move(8, 8, 0, 4);
        anim_set_fighter(f29(), 2, 60);
        v()->airborne = 1;
        v()->at_wall = c.at_wall;
        v()->faces_right = c.faces_right;
        v()->connected = c.connected;
        v()->frame_cue = 0;
        // Two pixels below the floor counts as a landing here, while 50 above keeps the fighter in
        // the air so that only the wall or the connection can decide.
        v()->y_fixed = (v()->floor_y + (c.landed ? -2 : 50)) * 0x10000;
        step();
        EXPECT_EQ(v()->state[3], c.r3);
        EXPECT_EQ(v()->animation_number, c.animation);
    }
    // The row of level 2 after the grab, then the launch.
    load(fighter29());
    start_move(8, 8, 2, 5);
    anim_set_fighter(f29(), 2, 46);
    // In step 5 action_timer is the index into the row of animations, not a time, so 0 starts at
    // the row's first entry.
    v()->action_timer = 0;
    std::vector<uint32_t> played;
    for (int i = 0; i < 200 && v()->state[3] == 5; ++i) {
        const uint32_t before = v()->animation_number;
        step();
        // Only changes are noted, so an animation held over many frames appears once in the list.
        if (v()->animation_number != before) played.push_back(v()->animation_number);
    }
    EXPECT_EQ(played, (std::vector<uint32_t>{63, 65, 67, 69, 71, 72, 59, 60, 74}));
    EXPECT_EQ(v()->state[3], 6);
    EXPECT_EQ(v()->action_timer, 9);
    EXPECT_EQ(v()->airborne, 1);
}

// The indices cover both ways out of the row: 5 and 9 reach its zeros, while 10 and 200 lie past
// its ten entries. All four must launch with animation 61 at level 0, without reading outside the
// table.
TEST_F(Fighter29, AGrabRowIndexPastItsTenOrAtItsZerosReadsAsTheLaunch) {
    for (int16_t index : {5, 9, 10, 200}) {
        SCOPED_TRACE(index);
        load(fighter29());
        start_move(8, 8, 0, 5);
        anim_set_fighter(f29(), 2, 46);
        v()->action_timer = index;
        for (int i = 0; i < 20 && v()->state[3] == 5; ++i)
            step();
        EXPECT_EQ(v()->state[3], 6) << "launched";
        EXPECT_EQ(v()->animation_number, 61u);
    }
}

TEST_F(Fighter29, TheDivesReboundReadsItsConnectionSigned) {
    struct Case {
        const char* name;
        uint8_t cue, connected;
        int starts;
        int32_t speed_x;
    };
    // Read as signed, 255 is -1, so a guarded connection counts as none and the rebound starts,
    // while 1 holds the fighter in step 5. A cue starts it even with a connection, and faster:
    // 0x32000 is 3.125 pixels a frame against 1.125 for 0x12000.
    const Case cases[] = {{"a cue", 1, 1, 1, -0x32000},
                          {"no connection", 0, 0, 1, -0x12000},
                          {"a guarded connection (255)", 0, 255, 1, -0x12000},
                          {"a connection", 0, 1, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        load(fighter29());
        start_move(7, 6, 0, 5);
        v()->frame_cue = c.cue;
        v()->connected = c.connected;
        v()->speed_x = 0;
        step();
        EXPECT_EQ(v()->state[3], c.starts ? 6 : 5);
        if (c.starts) {
            EXPECT_EQ(v()->speed_x, c.speed_x) << "backward, facing right";
            EXPECT_EQ(v()->animation_number, 33u);
        }
    }
    // Step 3 goes to the rebound for any non-zero connection.
    for (uint8_t connected : {1, 255}) {
        load(fighter29());
        start_move(7, 6, 0, 3);
        v()->connected = connected;
        step();
        EXPECT_EQ(v()->state[3], 5) << int(connected);
    }
}

TEST_F(Fighter29, TheGuardCounterConnectingAtTheTopOfItsRiseGoesToStep5ThenFalls) {
    start_move(7, 11, 0, 2);
    anim_set_fighter(f29(), 2, 79);
    // Plays the animation out beforehand, so that the step below meets an ended animation, a
    // connection and the top of the rise all in one frame.
    for (int i = 0; i < 20 && !fighter_animation_ended(f29()); ++i)
        anim_step_fighter(f29());
    v()->connected = 1;
    v()->speed_y = -0x100; // its rise tops out this frame
    v()->accel_y = 0;
    step();
    EXPECT_EQ(v()->state[3], 5);
    EXPECT_EQ(v()->animation_number, 80u);
    EXPECT_EQ(v()->connected, 0);
    step();
    EXPECT_EQ(v()->state[3], 3) << "the fall on the next frame";
    EXPECT_EQ(v()->speed_y, -0x10000);
    EXPECT_EQ(v()->animation_number, 81u);
}

TEST_F(Fighter29, AnAirKickThrowWithoutStepsStandsTheFighter) {
    fighter_set_levels(f29(), 1, 2, 0, 0);
    // For throws posture 1 means the air, and throw_kind 1 the kick. That pair has no steps, so
    // the fighter must go back to standing instead of staying in a throw that nothing would end.
    v()->attack_posture = 1;
    v()->throw_kind = 1;
    fighter29_throw_steps(f29());
    EXPECT_EQ(memcmp(v()->state, "\x01\x00\x00\x00", 4), 0);
    // The air punch throw has its steps: the grab at its cue.
    fighter_set_levels(f29(), 1, 2, 0, 0);
    v()->attack_posture = 1;
    v()->throw_kind = 0;
    // Setting the cue by hand brings the grab on the first call, without playing the throw's
    // animation up to it.
    v()->frame_cue = 1;
    fighter29_throw_steps(f29());
    EXPECT_EQ(v()->state[3], 1);
}

TEST_F(Fighter29, TheIntroAgainst9And34IsPlainEvenForTheWinnerSide) {
    struct Case {
        int opponent, winner;
        int animation; // -1: stands at once
        size_t effects;
    };
    // Against 9 and 34 the intro is animation 36 whichever side won. Against 12 the winner's side
    // skips it and stands at once, and otherwise animation 80 plays with one effect of kind 215.
    const Case cases[] = {{9, 1, 36, 0}, {34, 1, 36, 0}, {9, 0, 36, 0}, {12, 1, -1, 0}, {12, 0, 80, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "against " << c.opponent << (c.winner ? ", winner side" : ""));
        load(fighter29(), c.opponent);
        obj_pool_init();
        fighter_set_levels(f29(), 1, 7, 1, 0);
        // -1 matches neither side, so the fighter is not taken for the winner.
        game()->winner_side = c.winner ? int8_t(v()->side) : int8_t(-1);
        fighter29_intro_pose(f29());
        EXPECT_EQ(objects_of_kind(215).size(), c.effects);
        if (c.animation < 0) {
            EXPECT_EQ(memcmp(v()->state, "\x01\x00\x00\x00", 4), 0);
            continue;
        }
        EXPECT_EQ(v()->state[3], 1);
        EXPECT_EQ(v()->animation_number, uint32_t(c.animation));
    }
}

TEST_F(Fighter29, TheWinWaitsSeventyOrNinetySixFramesAndThreePosesDropTheirEffect) {
    struct Case {
        uint8_t draw;
        uint32_t animation;
        int wait;
        size_t effects;
    };
    // Draws 0, 1, 4 and 5 play 44 plus the draw, and the far too large 40 plays 47. The poses with
    // an effect, 45, 47 and 49, wait 70 frames; 44 and 48 have none and wait 96.
    const Case cases[] = {{0, 44, 96, 0}, {1, 45, 70, 1}, {4, 48, 96, 0}, {5, 49, 70, 1}, {40, 47, 70, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "draw " << int(c.draw));
        load(fighter29());
        obj_pool_init();
        game()->poses_ended = 0;
        fighter_set_levels(f29(), 1, 4, 2, 2);
        v()->win_pose_draw = c.draw;
        fighter29_win_pose(f29());
        EXPECT_EQ(v()->animation_number, c.animation);
        EXPECT_EQ(objects_of_kind(214).size(), c.effects);
        int frames = 0;
        // The pose holds in step 3 until its mark, then step 4 loads the wait. The animation is
        // only 8 frames long, so 20 calls are ample.
        while (v()->state[3] == 3 && frames++ < 20)
            fighter29_win_pose(f29());
        ASSERT_EQ(v()->state[3], 4);
        EXPECT_EQ(v()->wait_timer, c.wait);
        int waited = 0;
        // Counts the calls until the timer is empty, which proves it drops by one a call and not
        // only that it was loaded with the right number.
        while (v()->wait_timer && waited++ < 200)
            fighter29_win_pose(f29());
        EXPECT_EQ(waited, c.wait);
    }
}

TEST_F(Fighter29, TheWinEffectWaitsForTheOwnersMarkThenFallsAndSettlesOnTheFloor) {
    obj_pool_init();
    // A floor at 0 lets the settled height be checked directly as whole_y 0.
    v()->floor_y = 0;
    v()->frame_mark = 0;
    Object* o = fighter29_spawn_effect(f29(), 0);
    ASSERT_NE(o, nullptr);
    ObjectView* e = view(o);
    EXPECT_EQ(e->number, 5);
    EXPECT_EQ(e->item, 0);
    kit_module_run_kind(o);
    EXPECT_EQ(e->substate, 0) << "waits for the owner's mark";
    v()->frame_mark = 1;
    // At a scale of 1 the expected offsets are the plain 40 and 56 pixels.
    v()->scale[0] = v()->scale[1] = 1.0f;
    kit_module_run_kind(o);
    EXPECT_EQ(e->substate, 1);
    EXPECT_EQ(e->whole_x, v()->x + 40) << "40 in front, facing right";
    EXPECT_EQ(e->whole_y, v()->y + 56);
    EXPECT_EQ(e->draw_order, int8_t(255));
    // This mark is the effect's own, not the owner's: the owner's let it appear, and this one
    // starts its fall.
    e->frame_mark = 1;
    kit_module_run_kind(o);
    EXPECT_EQ(e->stage, 1);
    for (int i = 0; i < 2000 && e->stage == 1; ++i)
        kit_module_run_kind(o);
    EXPECT_EQ(e->stage, 2);
    EXPECT_EQ(e->whole_y, 0) << "on the floor";
    // The extra runs take it through stage 2 into stage 3 and then keep going, to show that it
    // neither moves on nor frees itself.
    for (int i = 0; i < 20; ++i)
        kit_module_run_kind(o);
    EXPECT_EQ(e->stage, 3);
    EXPECT_EQ(objects_of_kind(214).size(), 1u) << "it stays where it settled";
}

TEST_F(Fighter29, TheComputersAnswersByMove) {
    struct Case {
        uint16_t move;
        uint8_t projectiles;
        uint16_t meter;
        int answer;
    };
    // One projectile out refuses move 0 but not 1, 3, 4, 6 or 10, and two refuse move 5. Move 7 is
    // ready with 56 of meter and 8 is refused with none, while 12 is refused even with 168.
    const Case cases[] = {{0, 0, 0, 1}, {0, 1, 0, 0}, {5, 0, 0, 1},  {5, 2, 0, 0},  {1, 1, 0, 1},
                          {3, 1, 0, 1}, {4, 1, 0, 1}, {6, 1, 0, 1},  {2, 0, 0, 0},  {7, 0, 56, 1},
                          {8, 0, 0, 0}, {9, 0, 0, 0}, {10, 1, 0, 1}, {11, 0, 0, 0}, {12, 0, 168, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "move " << c.move);
        // Nothing is loaded between cases, so every field the cases vary is written again each
        // time, as is attacking, which the taunt clears.
        v()->move_number = c.move;
        v()->projectiles = c.projectiles;
        v()->meter = c.meter;
        v()->attack_strength = 0;
        v()->attacking = 1;
        EXPECT_EQ(fighter29_cpu_move_ready(f29()), c.answer);
        if (c.move == 10) {
            EXPECT_EQ(v()->attacking, 0) << "the taunt stops the attack";
        }
    }
}

TEST_F(Fighter29, BytesPastTheTablesRunOrMakeNothing) {
    // These moves have no special steps. The step must stay 0 and the marker animation 7 must
    // remain, even for 200, which is far past the table.
    for (uint16_t move : {2, 9, 12, 200}) {
        start_move(7, move, 0);
        anim_set_fighter(f29(), 0, 7);
        step();
        EXPECT_EQ(v()->state[3], 0) << move;
        EXPECT_EQ(v()->animation_number, 7u) << move;
    }
    EXPECT_EQ(fighter29_spawn_effect(f29(), 3), nullptr);
    EXPECT_EQ(fighter29_shoot(f29(), 3), nullptr);
    // With the pool full no shot can be made, and the count and pointer must stay untouched. A
    // count raised here would have no shot to give it back, and the projectile moves would stay
    // barred.
    kit_fill_shot_pool();
    v()->projectiles = 0;
    EXPECT_EQ(fighter29_shoot(f29(), 0), nullptr);
    EXPECT_EQ(v()->projectiles, 0);
    EXPECT_EQ(v()->projectile, nullptr);
}

TEST(Fighter29Fight, AFightWithItsMovesGivesTheSameBytesTwiceAndThroughASave) {
    KitFightScript script = kit_module_fight_script(fighter29(), 168);
    // Adds the double shot, the hop kick and the leap grab to the common script, with 40 neutral
    // frames after each of the first two so that their motions stay apart. A full meter of 168
    // covers the super.
    kit_script_append(script, 0,
                      {kit_motion("n", 1, 4), kit_motion("d df f d df+K", 1), kit_motion("n", 1, 40),
                       kit_motion("f df d db b+K", 1), kit_motion("n", 1, 40),
                       kit_motion("d df f df d db+K", 1)});
    const KitChecks checks = kit_fight_checks(script, 260, 80, 150);
    EXPECT_EQ(checks.twice.equal, 1) << checks.twice.report;
    EXPECT_EQ(checks.through_save.equal, 1) << checks.through_save.report;
    kit_reset();
}

} // namespace
