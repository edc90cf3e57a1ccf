// Fighter 19's module on builder fighters: the command check's order, the shot on the ground and
// in the air (not while falling near the floor), both shot kinds (places, lives, the floor, the
// growth and health of the growing shot, the pool full), the vaulting super by level with its
// catches and its early end at the wall, the lunge's bounce, the cancel window, the throws'
// turns, the joint intro against fighter 0, the win pose, the computer's answers and the tables'
// bounds; a fight with its moves gives the same bytes twice and through a save.
#include "game/fighters/command.h"
#include "game/fighters/engine.h"
#include "game/fighters/fighter.h"
#include "game/fighters/hit.h"
#include "game/fighters/modules/fighter19.h"
#include "game/fighters/modules/module_steps.h"
#include "game/fighters/modules/tests/module_log_watch.h"
#include "game/fighters/modules/tests/special_frames.h"
#include "game/testkit/kit_fight.h"
#include "game/testkit/kit_module_test.h"
#include "runtime/anim.h"
#include "runtime/objects.h"
#include <string.h>

namespace {

// Variants 0 (ground) and 1 (air) are objects of kind 173. Variant 2, the growing shot, is of kind
// 174, and variant 3, past the end of the table, falls back to that kind too.
enum : uint32_t { SHOT_KIND = 173, BIG_SHOT_KIND = 174 };

// Fighter 19 with 97 special animations of four frames of 1 that end (model 200 + n), a cue of 1
// on the second frame of each, bank 0 up to pose 89 and 16 object and boxed animations of three
// frames of 2.
KitFighter fighter19(void) {
    KitFighter k = kit_fighter_standard(19);
    k.banks[2] = kit_animations(97, 4, 1, 200, 1);
    // Bank 0 has to reach index 89 before the next loop writes into it by number. With a shorter
    // bank, the write to index 80 would land past the end of the vector.
    while (k.banks[0].size() < 90)
        k.banks[0].push_back(k.banks[0][0]);
    // Poses that the tests meet by number, such as 17 after the joint intro's landing and 36 and
    // 80 in the other intros. Four frames of 1 give them a known length, which exact frame counts
    // below depend on.
    for (int n : {0, 16, 17, 20, 36, 80})
        k.banks[0][size_t(n)] = kit_animations(1, 4, 1, -1)[0];
    k.object_animations = kit_animations(16, 3, 2, 300);
    k.boxed_animations = k.object_animations;
    return k;
}

// Fixture that puts a freshly built fighter 19 in record 0 and drives its steps by hand. v() is
// the view of that fighter, so a test sets fields through v(), calls step() or frame(), and reads
// the result back from v(). A test that needs a clean fighter between its cases calls load()
// again.
class Fighter19 : public KitModuleTest {
  protected:
    void SetUp() override {
        KitModuleTest::SetUp();
        load(fighter19());
        // A fixed seed makes the random sequence the same in each run.
        set_random(0x1234);
        kit_module_screen(-400, 400);
        v()->groove = 0;
    }
    static Fighter* f19() { return record(0); }
    static void step() { fighter19_special_steps(f19()); }
    static std::vector<Fighter*> all_shots() {
        // The shots are gathered into a vector of their own before one is run, so a shot that ends
        // or is made during the loop in frame() does not disturb the walk.
        std::vector<Fighter*> found = shots(SHOT_KIND);
        for (Fighter* s : shots(BIG_SHOT_KIND))
            found.push_back(s);
        return found;
    }
    // One game frame of the move and then of every shot.
    static void frame() {
        // The move runs before the shots, so a shot made by this step gets its first run in the
        // same frame.
        step();
        for (Fighter* s : all_shots())
            run_shot(s);
    }
    // state[1] at 0 with state[2] at 7 is a special and at 8 a super. A move that ends goes back
    // to state[2] 0, which is what stops the loops built on this.
    static int in_move() { return v()->state[1] == 0 && (v()->state[2] == 7 || v()->state[2] == 8); }
    // Runs the move while it lasts, at most frames; the frames it ran.
    static int run_move(int frames) {
        int n = 0;
        while (in_move() && n++ < frames)
            frame();
        return n;
    }
    // On the ground or in a jump, ready for a command, no shot out, a super's gauge.
    static void ready_for_command(int airborne) {
        obj_shot_pool_init();
        // The four numbers go to state[0] to state[3]: (1, 0, 3, 1) is the jump, (1, 0, 0, 0)
        // standing on the ground.
        fighter_set_levels(f19(), 1, 0, airborne ? 3 : 0, airborne ? 1 : 0);
        cmd_reset_inputs(f19());
        v()->projectiles = 0;
        v()->projectile = nullptr;
        v()->airborne = uint8_t(airborne);
        v()->attacking = 0;
        v()->meter = 168;
        // 0xFFFF is the number of no move here, so a command that starts nothing cannot be
        // mistaken for one that started a move left over from the case before.
        v()->move_number = 0xFFFF;
    }
    static void command(const std::vector<uint16_t>& directions, uint16_t button) {
        feed_command(directions, button, fighter19_command_check);
    }
    // The fighter in the air at height pixels above its floor, moving up (speed_y > 0) or down.
    static void in_the_air(int height, int32_t speed_y) {
        // With the floor at 0, y_fixed is the height itself, in 16.16 fixed point: 33 pixels are
        // 33 * 0x10000. No acceleration means that the sign of speed_y alone decides between
        // rising and falling.
        v()->floor_y = 0;
        v()->y_fixed = height * 0x10000;
        v()->speed_y = speed_y;
        v()->accel_y = 0;
    }
};

// Checks the rows through which the engine reaches the module. The null entries are part of the
// contract: this fighter brings no computer steps, input reset or lose pose of its own.
TEST_F(Fighter19, TheModuleIsRegisteredForItsRowAndItsTwoKindsAndItsSetupMakesItsPart) {
    EXPECT_EQ(fighter_descriptors[19]->command_check, fighter19_command_check);
    EXPECT_EQ(fighter_descriptors[19]->intro_pose, fighter19_intro_pose);
    EXPECT_EQ(fighter_descriptors[19]->jump_attack_start, fighter_start_normal_attack);
    EXPECT_EQ(fighter_descriptors[19]->cpu_special_steps, nullptr);
    EXPECT_EQ(fighter_descriptors[19]->reset_inputs, nullptr);
    EXPECT_EQ(fighter_descriptors[19]->lose_pose, nullptr);
    EXPECT_NE(ObjectKindTable[SHOT_KIND], nullptr);
    EXPECT_NE(ObjectKindTable[BIG_SHOT_KIND], nullptr);
    // Emptying the pool first makes the count below that of the setup alone, whatever the
    // fixture's load has already put there.
    obj_pool_init();
    fighter19_setup(f19());
    EXPECT_EQ(objects_of_kind(172).size(), 1u);
}

// Feeds whole motions and looks at which move comes out. Several motions contain a shorter one, so
// the result depends on the order in which the command check asks for them; moving a special ahead
// of a super there would break the first rows.
TEST(Fighter19Commands, TheSupersWinOverTheSpecialsTheirMotionsEndIn) {
    struct Case {
        const char* name;
        const char* motion;
        uint16_t meter;
        uint8_t r2;
        uint16_t move;
    };
    // The growing shot's motion ends in d df f, which is also the shot's quarter circle. Without a
    // gauge it gives move 3 and not move 1, so the hop is asked for before the shot. r2 is the
    // expected state[2]: 8 for a super, 7 for a special.
    const Case cases[] = {
        {"the vault", "d df f df d db+P", 56, 8, 7},
        {"the top super", "d df f d df+P", 168, 8, 8},
        {"the growing shot", "f b db d df f+P", 56, 8, 0},
        {"the growing shot's motion without a gauge: the hop it holds", "f b db d df f+P", 0, 7, 3},
        {"the hop", "f d df+P", 0, 7, 3},
        {"the grab", "f b f+P", 0, 7, 2},
        {"the cancel hit", "f df d db b+P", 0, 7, 9},
        {"the lunge", "charge db f+K", 0, 7, 4},
        {"the leap", "b d db+P", 0, 7, 5},
        {"the shot", "qcf+P", 0, 7, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const KitStartedMove started = kit_module_motion_starts(fighter19(), c.motion, c.meter, 120);
        // If the fighter was not ready for a command, r2 and move would say nothing about the
        // order, so the test stops here.
        ASSERT_EQ(started.ready, 1);
        EXPECT_EQ(started.r2, c.r2);
        EXPECT_EQ(started.move, c.move);
    }
    // This test uses no fixture, so it puts the kit back itself.
    kit_reset();
}

TEST_F(Fighter19, TheShotInTheAirStartsRisingOrHighButNotFallingNearTheFloor) {
    struct Case {
        const char* name;
        int height;
        int32_t speed_y;
        int shots_out;
        int starts;
    };
    // The height counts only while falling, and the limit is strict: at -1.0 a frame, 33 pixels up
    // starts the shot and 32 does not. Rising, or at rest at the top, 4 pixels are enough. A shot
    // already out refuses even a rising start at 60.
    const Case cases[] = {
        {"rising low", 4, 0x10000, 0, 1},      {"at the top, low", 4, 0, 0, 1},
        {"falling 33 up", 33, -0x10000, 0, 1}, {"falling 32 up", 32, -0x10000, 0, 0},
        {"falling low", 5, -0x10000, 0, 0},    {"rising with a shot out", 60, 0x10000, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ready_for_command(1);
        in_the_air(c.height, c.speed_y);
        // Facing and the opponent's side disagree on purpose: a start that turned toward the
        // opponent would change faces_right to 1 and be caught below.
        v()->faces_right = 0; // facing away from the opponent on its right
        v()->opponent_on_right = 1;
        v()->projectiles = uint8_t(c.shots_out);
        command({DOWN, DOWN_FORWARD, FORWARD}, MEDIUM_PUNCH);
        EXPECT_EQ(v()->state[2] == 7 && v()->move_number == 1, c.starts == 1);
        if (!c.starts) continue;
        EXPECT_EQ(v()->faces_right, 0) << "the air form keeps its facing";
        EXPECT_EQ(v()->attack_strength, 1);
        // The first step sends the airborne form to step 4 rather than along the ground steps that
        // the next test follows from 0 to 2.
        step();
        EXPECT_EQ(v()->state[3], 4) << "the air steps";
        EXPECT_EQ(v()->animation_number, 8u);
    }
}

TEST_F(Fighter19, TheGroundShotFliesAndTheAirShotHangsThenFalls) {
    start_move(7, 1, 2);
    v()->airborne = 0;
    // At scale 1.0 the shot's offsets come out as whole table values, 96 across and 64 up.
    v()->scale[0] = v()->scale[1] = 1.0f;
    int frames = 0;
    // The shot is made on the way to step 2, at the animation's cue. The limit of 20 frames turns
    // a step that does not advance into a failed check instead of an endless loop.
    while (v()->state[3] < 2 && frames++ < 20)
        step();
    std::vector<Fighter*> out = shots(SHOT_KIND, 0);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(v()->projectiles, 1);
    EXPECT_EQ(v()->projectile, out[0]);
    run_shot(out[0]); // its init
    FighterView* s = view(out[0]);
    EXPECT_EQ(s->speed_x, 0x50000) << "heavy: 5.0";
    // Positions are compared as differences, so the test does not depend on where the fighter
    // happens to stand.
    EXPECT_EQ(s->x_fixed - v()->x_fixed, 96 * 0x10000);
    EXPECT_EQ(s->y_fixed - v()->y_fixed, 64 * 0x10000);
    EXPECT_EQ(s->action_timer, 100);

    // In the air: the shot at its cue, eight frames hanging, then the fall to a landing.
    load(fighter19());
    // The ground shot must be gone before the air form starts, or the shots found later would not
    // belong to the air form alone.
    obj_shot_pool_init();
    start_move(7, 1, 0);
    v()->airborne = 1;
    in_the_air(40, 0);
    // A pull of 1.0 a frame is set so that the hang means something: without it the height would
    // stay the same even if the step did nothing to hold it. The odd accel_x serves the same end,
    // as it must be seen to become 0.
    v()->accel_y = -0x10000;
    v()->accel_x = 0x1234;
    step();
    ASSERT_EQ(v()->state[3], 4);
    frames = 0;
    while (v()->state[3] == 4 && frames++ < 20)
        step();
    ASSERT_EQ(v()->state[3], 5);
    EXPECT_EQ(v()->accel_x, 0);
    ASSERT_EQ(shots(SHOT_KIND, 1).size(), 1u);
    const int32_t y = v()->y_fixed;
    // Eight steps with the height unchanged to the last bit; the loop after this one lets the fall
    // begin and run to the landing.
    for (int i = 0; i < 8; ++i)
        step();
    EXPECT_EQ(v()->y_fixed, y) << "hangs for the shot's eight frames";
    frames = 0;
    while (v()->state[3] == 5 && frames++ < 60)
        step();
    EXPECT_EQ(v()->state[3], 6);
    EXPECT_EQ(v()->airborne, 0);
    EXPECT_EQ(v()->animation_number, 10u);
}

TEST_F(Fighter19, TheSmallShotsPlacesLivesAndTheAirShotsFloor) {
    struct Case {
        const char* name;
        uint8_t variant, faces_right;
        int32_t dx, dy, speed_x, speed_y;
    };
    const Case cases[] = {{"ground, right", 0, 1, 96, 64, 0x40000, 0},
                          {"ground, left", 0, 0, -96, 64, -0x40000, 0},
                          {"air, right", 1, 1, 56, 42, 0x40000, -0x20000},
                          {"air, left", 1, 0, -56, 42, -0x40000, -0x20000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        obj_shot_pool_init();
        v()->faces_right = c.faces_right;
        v()->attack_strength = 1;
        // Half scale shows that the offsets follow the fighter's scale while the speeds do not: 96
        // across becomes 48 and 42 up becomes 21, but 4.0 a frame stays 4.0. The table's offsets
        // are even, so halving them as integers loses nothing.
        v()->scale[0] = v()->scale[1] = 0.5f;
        v()->x_fixed = 0;
        v()->y_fixed = 0;
        Fighter* shot = fighter19_spawn_shot(f19(), c.variant);
        ASSERT_NE(shot, nullptr);
        run_shot(shot);
        FighterView* s = view(shot);
        EXPECT_EQ(s->x_fixed, c.dx / 2 * 0x10000) << "in her scale";
        EXPECT_EQ(s->y_fixed, c.dy / 2 * 0x10000);
        EXPECT_EQ(s->speed_x, c.speed_x);
        EXPECT_EQ(s->speed_y, c.speed_y);
        EXPECT_EQ(s->faces_right, c.faces_right);
        EXPECT_EQ(s->active, 1);
    }
    // The air shot ends on the floor with its sound; the ground shot lives its 100 frames.
    obj_shot_pool_init();
    v()->projectiles = 0;
    v()->floor_y = 0;
    v()->faces_right = 1;
    // The scale is still 0.5 from the loop above, so this shot starts 21 pixels up. After 10
    // frames at 2.0 it is at 1, after 11 at -1, which is the first frame below the floor.
    Fighter* air = fighter19_spawn_shot(f19(), 1);
    run_shot(air);
    int frames = 0;
    // The counter goes up only when the shot is still in its main step, so it ends as the number
    // of runs, the one that ended the shot included.
    while (view(air)->state[0] == 1 && frames++ < 100)
        run_shot(air);
    EXPECT_EQ(frames, 11) << "21 pixels down at 2.0 a frame";
    EXPECT_LT(view(air)->y, 0);
    run_shot(air); // its end gives the count back
    EXPECT_EQ(v()->projectiles, 0);
    EXPECT_EQ(v()->projectile, nullptr);
    EXPECT_EQ(view(air)->frame_model, 313u) << "its vanish, boxed animation 13";
    EXPECT_FLOAT_EQ(view(air)->scale[0], 0.4f);
    Fighter* ground = fighter19_spawn_shot(f19(), 0);
    v()->x_fixed = -300 * 0x10000;
    view(ground)->speed_x = 0;
    run_shot(ground);
    // The speed is cleared again after the init so that the shot stands still. At 4.0 a frame its
    // 100 frames would carry it 400 pixels, and the edge of the screen could end it before its
    // time does.
    view(ground)->speed_x = 0;
    frames = 0;
    while (view(ground)->state[0] == 1 && frames++ < 200)
        run_shot(ground);
    // The timer starts at 100. A hundred runs use it up, and the next one finds it spent and ends
    // the shot, hence 101.
    EXPECT_EQ(frames, 101) << "100 frames of life, ending when already spent";
}

TEST_F(Fighter19, TheGrowingShotsHealthAndGrowthByStrength) {
    struct Case {
        uint8_t strength;
        int16_t health;
        float grown; // times her scale
        int32_t speed_x;
    };
    // Strength 0, 1 and 2 give 1, 2 and 4 health and speeds of 4.5, 5.5 and 6.5. With the
    // fighter's scale at 2.0, the full sizes are 2.0, 2.4 and 2.8.
    const Case cases[] = {{0, 1, 1.0f, 0x48000}, {1, 2, 1.2f, 0x58000}, {2, 4, 1.4f, 0x68000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.strength));
        obj_shot_pool_init();
        v()->projectiles = 0;
        v()->attack_strength = c.strength;
        v()->faces_right = 1;
        v()->scale[0] = v()->scale[1] = 2.0f;
        Fighter* shot = fighter19_spawn_shot(f19(), 2);
        ASSERT_NE(shot, nullptr);
        EXPECT_EQ(view(shot)->routine, BIG_SHOT_KIND);
        run_shot(shot);
        FighterView* s = view(shot);
        EXPECT_EQ(s->health, c.health);
        EXPECT_EQ(s->health_shown, c.health);
        EXPECT_EQ(s->speed_x, c.speed_x);
        EXPECT_FLOAT_EQ(s->scale[0], 0.6f);
        // Twenty runs are enough for the largest shot to grow from 0.6 to 2.8 and stop there. The
        // comparison allows a small difference because the sizes are floats.
        for (int i = 0; i < 20; ++i)
            run_shot(shot);
        EXPECT_NEAR(s->scale[0], 2.0f * c.grown, 1e-5f);
        EXPECT_NEAR(s->scale[1], 2.0f * c.grown, 1e-5f);
    }
}

TEST_F(Fighter19, AShotWithThePoolFullIsNeitherMadeNorCounted) {
    kit_fill_shot_pool();
    v()->projectiles = 0;
    // A pointer that is not null goes in first, so that the null found afterwards proves that the
    // failed spawn cleared it.
    v()->projectile = f19();
    EXPECT_EQ(fighter19_spawn_shot(f19(), 0), nullptr);
    EXPECT_EQ(v()->projectiles, 0);
    EXPECT_EQ(v()->projectile, nullptr);
    obj_shot_pool_init();
}

// The vault by level: level 0 lands after one jump; levels 1 and 2 jump again. Its end at the
// wall ahead, and the catches (1 holds, 254 plays the catch without holding).
TEST_F(Fighter19, TheVaultByLevelItsCatchesAndItsEndAtTheWall) {
    // With no connection the three levels run the same steps; the level matters only after a
    // catch, as the last part of this test shows.
    for (uint8_t level = 0; level < 3; ++level) {
        SCOPED_TRACE(int(level));
        load(fighter19());
        start_move(8, 7, level);
        v()->floor_y = 0;
        v()->connected = 0;
        std::vector<int> steps;
        int frames = 0;
        while (in_move() && frames++ < 400) {
            // Notes the step before running it, and only when it differs from the last one noted,
            // so the list is the path through state[3] from the starting step on, however long
            // each step lasts.
            if (steps.empty() || steps.back() != v()->state[3]) steps.push_back(v()->state[3]);
            step();
        }
        EXPECT_EQ(v()->state[2], 0) << "stood at the end";
        const std::vector<int> level0 = {0, 1, 2, 3, 4, 13};
        EXPECT_EQ(steps, level0) << "a miss: its time runs out";
    }
    struct Case {
        const char* name;
        uint8_t connected;
        int at_wall;
        int r3;
        uint32_t animation;
        int held;
    };
    // The fighter faces right, so at_wall 2 is the wall ahead and ends the vault in step 13, while
    // at_wall 1 is behind and leaves it in step 4. Both catches go to step 5 with the same
    // animation, but only connected 1 puts the opponent into the held state.
    const Case cases[] = {{"a catch", 1, 0, 5, 57, 1},
                          {"a catch without a hold", 254, 0, 5, 57, 0},
                          {"the wall ahead", 0, 2, 13, 92, 0},
                          {"the wall behind", 0, 1, 4, 58, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        load(fighter19());
        start_move(8, 7, 1, 4);
        v()->faces_right = 1;
        v()->airborne = 1;
        // Time left on the timer, so that running out of it cannot be the reason for leaving step
        // 4.
        v()->action_timer = 30;
        v()->connected = c.connected;
        v()->at_wall = uint8_t(c.at_wall);
        v()->floor_y = 0;
        v()->y_fixed = 0;
        v()->speed_y = -0x10000;
        step();
        EXPECT_EQ(v()->state[3], c.r3);
        EXPECT_EQ(v()->animation_number, c.animation);
        EXPECT_EQ(fighter(1)->state[1] == 3, c.held == 1) << "the opponent held";
        if (c.r3 != 4) {
            EXPECT_EQ(v()->airborne, 0);
        }
    }
    // After the catch: level 0 one jump, levels 1 and 2 a second.
    for (uint8_t level = 0; level < 3; ++level) {
        SCOPED_TRACE(testing::Message() << "caught at level " << int(level));
        load(fighter19());
        start_move(8, 7, level, 4);
        // 254 is the catch without a hold, which lets the steps after it run without the
        // opponent's part in them.
        v()->connected = 254;
        v()->floor_y = 0;
        std::vector<int> steps;
        int frames = 0;
        while (in_move() && frames++ < 600) {
            if (steps.empty() || steps.back() != v()->state[3]) steps.push_back(v()->state[3]);
            step();
        }
        const std::vector<int> once = {4, 5, 6, 7, 8, 9, 13};
        // Steps 10 to 12 are the second jump; level 0 goes from 9 straight to the end in 13.
        const std::vector<int> twice = {4, 5, 6, 7, 8, 9, 10, 11, 12, 13};
        EXPECT_EQ(steps, level ? twice : once);
    }
}

TEST_F(Fighter19, TheLungeBouncesOffAHitAtHalfItsSpeed) {
    struct Case {
        const char* name;
        uint8_t connected;
        uint32_t animation;
    };
    // 1 is a hit and 255 a guarded one. Both send the lunge to step 4 at half speed and differ
    // only in the animation. The start is 6.25 a frame (0x64000), so half is 3.125 (0x32000), with
    // the sign kept.
    const Case cases[] = {{"a hit", 1, 37}, {"a guard", 255, 34}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        load(fighter19());
        start_move(7, 4, 1);
        v()->faces_right = 0;
        step();
        EXPECT_EQ(v()->speed_x, -0x64000) << "turned toward the facing";
        int frames = 0;
        while (v()->state[3] < 2 && frames++ < 20)
            step();
        ASSERT_EQ(v()->state[3], 2);
        // The connection is set only once the lunge is in step 2, the step that looks for it.
        v()->connected = c.connected;
        step();
        EXPECT_EQ(v()->state[3], 4);
        EXPECT_EQ(v()->speed_x, -0x32000);
        EXPECT_EQ(v()->animation_number, c.animation);
    }
}

TEST_F(Fighter19, TheCancelWindowOpensAtTheMarkAndASuperJumpAfterItCancelsAtCue1) {
    struct Case {
        const char* name;
        uint8_t jump_before_mark, jump_after_mark, connected_after;
        int jumps;
    };
    const Case cases[] = {{"a super jump and a hit after the mark", 0, 1, 1, 1},
                          {"a guarded hit after the mark", 0, 1, 255, 1},
                          {"a super jump before the mark only", 1, 0, 1, 0},
                          {"no hit after the mark", 0, 1, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KitFighter k = fighter19();
        // Animation 81 is rebuilt with its mark on the second frame and cue 1 on the third, so
        // that the two steps below meet them one after the other. The change has to be made before
        // load(), which takes the fighter as built.
        set_special_frames(k, 81, {0, 0, 1, 0}, {0, 1, 0, 0});
        load(k);
        start_move(7, 9, 0, 6);
        anim_set_fighter(f19(), 2, 81);
        // A hit and, in one case, a super jump from before the mark. The mark's frame must wipe
        // both, since only what comes after it may open the cancel.
        v()->connected = 1;
        v()->jump_kind = c.jump_before_mark;
        step(); // the mark's frame
        EXPECT_EQ(v()->connected, 0);
        EXPECT_EQ(v()->jump_kind, 0);
        v()->jump_kind = c.jump_after_mark;
        v()->connected = c.connected_after;
        step(); // cue 1
        // state[2] at 3 or 4 means that the move gave way to a jump. It takes both a super jump
        // and a connection, hit or guarded, after the mark.
        EXPECT_EQ(v()->state[2] == 3 || v()->state[2] == 4, c.jumps == 1) << int(v()->state[2]);
    }
}

TEST_F(Fighter19, TheThrowsTheKickThrowTurnsHerRoundAndBack) {
    for (uint8_t kind = 0; kind < 2; ++kind) {
        SCOPED_TRACE(kind ? "kick throw" : "punch throw");
        load(fighter19());
        fighter_set_levels(f19(), 1, 0, 6, 0);
        v()->throw_kind = kind;
        v()->faces_right = 1;
        v()->opponent_on_right = 1;
        // The first call already turns the kick throw: the facing and the opponent's side flip
        // together, so the fighter still faces the opponent. The punch throw leaves both alone.
        fighter19_throw_steps(f19());
        EXPECT_EQ(v()->faces_right, kind ? 0 : 1);
        EXPECT_EQ(v()->opponent_on_right, kind ? 0 : 1);
        EXPECT_EQ(v()->animation_number, kind ? 91u : 90u);
        int frames = 0;
        while (v()->state[2] == 6 && frames++ < 40)
            fighter19_throw_steps(f19());
        EXPECT_EQ(v()->state[2], 0);
        EXPECT_EQ(v()->faces_right, 1) << "facing as before";
    }
}

TEST_F(Fighter19, TheJointIntroAgainstFighter0LeapsInFromBesideAndLandsOnItsSpot) {
    for (int side = 0; side < 2; ++side) {
        SCOPED_TRACE(side);
        // Loads fighter 0 as the opponent, which is what selects the joint intro.
        load(fighter19(), 0);
        fighter_set_levels(f19(), 1, 7, 1, 0);
        v()->side = uint8_t(side);
        // The two sides mirror each other: side 0 starts at -18 facing right and lands at -100,
        // side 1 starts at 18 facing left and lands at 100.
        v()->faces_right = uint8_t(side == 0);
        fighter19_intro_pose(f19());
        EXPECT_EQ(v()->x_fixed, (side ? 18 : -18) * 0x10000);
        EXPECT_EQ(v()->wait_timer, 10);
        // While intros_held is set, a call must leave the wait at 10; otherwise the two fighters'
        // parts of the joint intro would drift apart.
        game()->intros_held = 1;
        fighter19_intro_pose(f19());
        EXPECT_EQ(v()->wait_timer, 10) << "held";
        game()->intros_held = 0;
        int frames = 0;
        while (v()->state[3] < 3 && frames++ < 40)
            fighter19_intro_pose(f19());
        EXPECT_EQ(frames, 16) << "eleven waits, then the crouch's four frames";
        EXPECT_EQ(v()->speed_x, side ? 0x20000 : -0x20000) << "back from the opponent";
        EXPECT_EQ(v()->accel_x, side ? -0x500 : 0x500);
        EXPECT_EQ(v()->speed_y, 0x74000);
        EXPECT_EQ(v()->accel_y, -0x5000);
        // frames goes on from the loop before, so 200 here and 240 below are limits on the whole
        // intro and not on one part of it.
        while (v()->state[3] == 3 && frames++ < 200)
            fighter19_intro_pose(f19());
        EXPECT_EQ(v()->state[3], 4);
        EXPECT_EQ(v()->x_fixed, (side ? 100 : -100) * 0x10000);
        EXPECT_EQ(v()->y_fixed, 0);
        EXPECT_EQ(v()->animation_number, 17u);
        while (v()->in_intro && frames++ < 240)
            fighter19_intro_pose(f19());
        EXPECT_EQ(v()->in_intro, 0) << "the intro ended";
    }
}

TEST_F(Fighter19, TheOtherIntrosAndTheWinPoses) {
    struct IntroCase {
        int opponent;
        int winner;
        int r3;
        uint32_t animation;
    };
    // Against fighter 28 the pose plays even on the winner's side. Against 12 the winner's side
    // skips it, so step and animation stay at 0, and with no winner yet (-1) animation 36 plays.
    const IntroCase intros[] = {{28, 1, 1, 80}, {12, 1, 0, 0}, {12, 0, 1, 36}};
    for (const IntroCase& c : intros) {
        SCOPED_TRACE(testing::Message() << "against " << c.opponent << (c.winner ? ", winner side" : ""));
        load(fighter19(), c.opponent);
        fighter_set_levels(f19(), 1, 7, 1, 0);
        // Starts from animation 0, so that a pose that sets nothing can be told from one that
        // does.
        anim_set_fighter(f19(), 0, 0);
        game()->winner_side = c.winner ? int8_t(v()->side) : int8_t(-1);
        fighter19_intro_pose(f19());
        EXPECT_EQ(v()->state[3], c.r3);
        EXPECT_EQ(v()->animation_number, c.animation);
    }
    LogWatch log("fighter 19's poses");
    struct WinCase {
        uint8_t draw;
        uint32_t animation;
    };
    // Draw 15 is the last entry of the table; 16 and 255 lie past it and take the same animation,
    // 47. Two draws out of range but a count of 1 below show that the log reports the table once.
    const WinCase wins[] = {{0, 44}, {5, 49}, {6, 44}, {15, 47}, {16, 47}, {255, 47}};
    for (const WinCase& c : wins) {
        SCOPED_TRACE(int(c.draw));
        fighter_set_levels(f19(), 1, 4, 2, 2);
        v()->win_pose_draw = c.draw;
        fighter19_win_pose(f19());
        EXPECT_EQ(v()->state[3], 3);
        EXPECT_EQ(v()->animation_number, c.animation);
    }
    EXPECT_EQ(log.count("fighter 19's win row"), 1) << "logged once";
}

TEST_F(Fighter19, TheTauntVoicesByOneDrawAtItsCue) {
    start_move(7, 6, 0);
    v()->attacking = 1;
    step();
    EXPECT_EQ(v()->attacking, 0);
    EXPECT_EQ(v()->animation_number, 52u);
    // The sequence is read after the first step, so the one draw counted below belongs to the rest
    // of the taunt, where its cue falls, and not to its start.
    const uint16_t kept = random_pair();
    run_move(20);
    EXPECT_EQ(draws_since(kept), 1);
}

TEST_F(Fighter19, Move10StandsAtOnceAndTheComputersAnswers) {
    start_move(7, 10, 0, 5);
    step();
    EXPECT_EQ(v()->state[2], 0);
    struct Case {
        uint16_t move;
        uint8_t shots, meter;
        int answer;
    };
    // Columns are the move, shots out, meter and answer. Move 0 needs a meter and no shot out,
    // move 1 needs no shot out, and moves 2 and 9 may start with one out. Move 7 needs a meter, 56
    // is too little for move 8, and 10 and up are refused even at 168.
    const Case cases[] = {{0, 0, 56, 1}, {0, 1, 56, 0}, {0, 0, 0, 0},    {1, 0, 0, 1},  {1, 1, 0, 0},
                          {2, 1, 0, 1},  {6, 0, 0, 1},  {7, 0, 0, 0},    {7, 0, 56, 1}, {8, 0, 56, 0},
                          {9, 1, 0, 1},  {10, 0, 0, 0}, {11, 0, 168, 0}, {12, 0, 0, 0}, {200, 0, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "move " << c.move);
        v()->move_number = c.move;
        v()->projectiles = c.shots;
        v()->meter = c.meter;
        // Set again for each case, because move 6 clears it as a side effect of being asked.
        v()->attacking = 1;
        EXPECT_EQ(fighter19_cpu_move_ready(f19()), c.answer);
        if (c.move == 6) {
            EXPECT_EQ(v()->attacking, 0);
        }
    }
}

TEST_F(Fighter19, BytesPastTheTablesRunNothingOrTakeTheLastEntry) {
    LogWatch log("fighter 19's bounds");
    for (uint16_t move : {12, 200}) {
        start_move(7, move, 0);
        // Animation 7 of bank 0 stands for "untouched": a move number past the table must leave
        // both the step and this animation as they are.
        anim_set_fighter(f19(), 0, 7);
        step();
        EXPECT_EQ(v()->state[3], 0) << move;
        EXPECT_EQ(v()->animation_number, 7u) << move;
    }
    // Shot variant 3: the last entry of the kinds (the growing shot) and of its offsets.
    obj_shot_pool_init();
    v()->faces_right = 1;
    v()->scale[0] = v()->scale[1] = 1.0f;
    v()->x_fixed = v()->y_fixed = 0;
    Fighter* shot = fighter19_spawn_shot(f19(), 3);
    ASSERT_NE(shot, nullptr);
    EXPECT_EQ(view(shot)->routine, BIG_SHOT_KIND);
    run_shot(shot);
    EXPECT_EQ(view(shot)->x_fixed, 96 * 0x10000);
    EXPECT_EQ(view(shot)->y_fixed, 60 * 0x10000);
    // A second spawn with the same bad variant, so that the counts below prove one log line for
    // each table and not one for each use.
    fighter19_spawn_shot(f19(), 3);
    EXPECT_EQ(log.count("fighter 19's shot kinds"), 1);
    EXPECT_EQ(log.count("fighter 19's shot offsets"), 1);
    EXPECT_EQ(log.count("fighter 19's moves"), 1);
}

TEST(Fighter19Fight, AFightWithItsMovesGivesTheSameBytesTwiceAndThroughASave) {
    KitFightScript script = kit_module_fight_script(fighter19(), 168);
    // The pauses of 40, 90 and 40 neutral frames give a move time to run before the next motion is
    // fed. The full gauge of 168 pays for the supers among them.
    kit_script_append(script, 0,
                      {kit_motion("n", 1, 4), kit_motion("qcf+P", 1), kit_motion("n", 1, 40),
                       kit_motion("f b db d df f+P", 1), kit_motion("n", 1, 90), kit_motion("f d df+K", 1),
                       kit_motion("n", 1, 40), kit_motion("d df f df d db+P", 1)});
    const KitChecks checks = kit_fight_checks(script, 300, 100, 200);
    EXPECT_EQ(checks.twice.equal, 1) << checks.twice.report;
    // State that the module kept somewhere the save does not reach would make this comparison
    // differ even when two plain runs agree.
    EXPECT_EQ(checks.through_save.equal, 1) << checks.through_save.report;
    kit_reset();
}

} // namespace
