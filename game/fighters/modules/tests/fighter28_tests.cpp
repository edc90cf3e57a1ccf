// Fighter 28's module on builder fighters: its setup (fighter 29's), the normals and the kick hop,
// the command check's order and its shot rules, the second rising punch asked during a heavy one,
// the dash's three ends, the rushing launcher by level, the super dash's hold by level, the shots
// (the growing one's pause, the falling one's burst with and without a free record, the held one
// ending with its move), the intros and the win, an air kick throw without steps, the computer's
// answers and the bounds; a fight with its moves gives the same bytes twice and through a save.
#include "game/fighters/command.h"
#include "game/fighters/engine.h"
#include "game/fighters/fighter.h"
#include "game/fighters/fighter_views.h"
#include "game/fighters/modules/fighter28.h"
#include "game/fighters/modules/fighter29.h"
#include "game/fighters/modules/module_list.h"
#include "game/fighters/modules/module_steps.h"
#include "game/fighters/tests/sound_cues.h"
#include "game/testkit/kit_fight.h"
#include "game/testkit/kit_module_test.h"
#include "runtime/anim.h"
#include "runtime/objects.h"
#include <string.h>

namespace {

// Fighter 28 with 97 special animations of four frames of 2 that end (model 200 + n), a cue of
// 1 on the second frame of each, bank 0 up to pose 89 and 20 object and boxed animations of
// three frames of 2.
KitFighter fighter28(void) {
    KitFighter k = kit_fighter_standard(28);
    k.banks[2] = kit_animations(97, 4, 2, 200, 1);
    // Special and ordinary animations sit in separate banks, and the moves, intros and throws take
    // poses from bank 0 well past the standard set. The poses added here are all copies of pose 0,
    // so tests tell them apart by animation number, not by the frames shown.
    while (k.banks[0].size() < 90)
        k.banks[0].push_back(k.banks[0][0]);
    k.object_animations = kit_animations(20, 3, 2, 300);
    k.boxed_animations = k.object_animations;
    return k;
}

// The tests call the module's functions directly on the fighter's record instead of running a
// whole fight, so anything the rest of a frame would supply, such as a hit, a wall or a cue, is
// written into the record by hand before the call.
class Fighter28 : public KitModuleTest {
  protected:
    void SetUp() override {
        KitModuleTest::SetUp();
        load(fighter28());
        // A fixed seed makes the choices that depend on a random draw the same on each run.
        set_random(0x1234);
        kit_module_screen(-400, 400);
        v()->groove = 0;
    }
    // The record is looked up at each call and not kept, because many tests load the fighter again
    // inside a loop.
    static Fighter* f28() { return record(0); }
    // Runs one frame of the special move's steps and nothing else, so the counts of step() in the
    // tests are frames of the move.
    static void step() { fighter28_special_steps(f28()); }
    static std::vector<Fighter*> all_shots() {
        std::vector<Fighter*> all;
        for (uint32_t kind = 209; kind <= 213; ++kind)
            for (Fighter* s : shots(kind))
                all.push_back(s);
        return all;
    }
    // Puts the fighter back to standing, on the ground and idle with a clean input history, so
    // that one command can't be helped or blocked by the one before it. The move number starts at
    // 0xFFFF because 0 is a real move, the jumping shot, and a refused command must not look like
    // it.
    static void ready_for_command(void) {
        fighter_set_levels(f28(), 1, 0, 0, 0);
        cmd_reset_inputs(f28());
        v()->airborne = 0;
        v()->attacking = 0;
        v()->meter = 168;
        v()->move_number = 0xFFFF;
    }
    static void command(const std::vector<uint16_t>& directions, uint16_t button) {
        feed_command(directions, button, fighter28_command_check);
    }
};

TEST_F(Fighter28, TheModuleIsRegisteredWithFighter29sSetupAndItsFiveShotKinds) {
    EXPECT_EQ(fighter_descriptors[28]->setup, fighter29_setup);
    EXPECT_EQ(fighter_descriptors[29]->setup, fighter29_setup);
    EXPECT_EQ(fighter_descriptors[28]->command_check, fighter28_command_check);
    EXPECT_EQ(fighter_descriptors[28]->cpu_special_steps, nullptr);
    for (uint32_t kind = 209; kind <= 213; ++kind)
        EXPECT_NE(ObjectKindTable[kind], nullptr) << kind;
    // The pool is emptied first, so the two counts below hold only what the setup call itself
    // makes.
    obj_pool_init();
    v()->armed = 0;
    fighter_call_setup(f28());
    EXPECT_EQ(objects_of_kind(196).size(), 1u);
    EXPECT_EQ(objects_of_kind(197).size(), 1u);
    EXPECT_EQ(v()->armed, 0) << "nothing else at spawn";
}

TEST_F(Fighter28, TheNormalsChooseByDistanceAndTheForwardMediumKickHops) {
    struct Case {
        const char* name;
        uint8_t posture, kick, strength;
        uint16_t distance, held;
        // The step the attack must end up in: 1 for the plain normals, 2 for the forward medium
        // kick, which starts its hop. The medium kick with nothing held gives attack 8 in step 1,
        // and with 4 held attack 30 in step 2.
        uint8_t r3;
        int attack; // -1: nothing starts
    };
    const Case cases[] = {
        {"light punch at 32", 0, 0, 0, 32, 0, 1, 1},    {"heavy punch at 57", 0, 0, 2, 57, 0, 1, 4},
        {"light kick at 44", 0, 1, 0, 44, 0, 1, 7},     {"medium kick at 47", 0, 1, 1, 47, 0, 1, 8},
        {"medium kick forward", 0, 1, 1, 0, 4, 2, 30},  {"heavy kick forward", 0, 1, 2, 52, 4, 1, 11},
        {"crouching light kick", 1, 1, 0, 0, 0, 1, 15}, {"a strength past heavy", 0, 1, 3, 99, 4, 1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fighter_set_levels(f28(), 1, 0, 5, 0);
        // Pose 7 is put on first so that a case that starts no attack can be seen to leave it
        // alone. With strength 3 the step still goes to 1, but the animation stays at 7.
        anim_set_fighter(f28(), 0, 7);
        set_attack(c.posture, c.kick, c.strength);
        v()->distance = c.distance;
        v()->held_for_moves = c.held;
        fighter28_ground_attack(f28());
        EXPECT_EQ(v()->state[3], c.r3);
        EXPECT_EQ(v()->animation_number, c.attack < 0 ? 7u : uint32_t(c.attack));
    }
}

TEST(Fighter28Commands, TheSupersWinOverTheSpecialsTheirMotionsEndIn) {
    struct Case {
        const char* name;
        const char* motion;
        uint16_t meter;
        uint8_t r2;
        uint16_t move;
    };
    // The motions overlap on purpose. The launcher's ends in f d df, which is the rising punch's,
    // so the same input must give move 8 with a meter of 56 and fall through to move 4 with a
    // meter of 0. The growing shot's ends in the low shot's quarter circle in the same way.
    // Checking the specials before the supers would make these supers unreachable.
    const Case cases[] = {
        {"the launcher over the rising punch", "d df f d df+P", 56, 8, 8},
        {"the rising punch without a gauge", "d df f d df+P", 0, 7, 4},
        {"the throwing dash", "d df f df d db+K", 56, 8, 9},
        {"the growing shot", "f b db d df f+P", 56, 8, 7},
        {"the dash", "f df d db b+K", 0, 7, 3},
        {"the held shot", "d db b+P", 0, 7, 2},
        {"the low shot", "qcf+P", 0, 7, 1},
        {"the jumping shot", "qcf+K", 0, 7, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const KitStartedMove started = kit_module_motion_starts(fighter28(), c.motion, c.meter, 120);
        ASSERT_EQ(started.ready, 1);
        EXPECT_EQ(started.r2, c.r2);
        EXPECT_EQ(started.move, c.move);
    }
    // These cases use a plain TEST without the fixture, so the kit has to be reset by hand for the
    // tests that follow.
    kit_reset();
}

TEST_F(Fighter28, AShotOutBarsMoves0And1AndTheGrowingShotButNotTheHeldShot) {
    struct Case {
        const char* name;
        std::vector<uint16_t> directions;
        uint16_t button, move;
        int with_shot;
    };
    const Case cases[] = {
        {"the jumping shot", {DOWN, DOWN_FORWARD, FORWARD}, LIGHT_KICK, 0, 0},
        {"the low shot", {DOWN, DOWN_FORWARD, FORWARD}, LIGHT_PUNCH, 1, 0},
        {"the growing shot", {FORWARD, BACK, DOWN_BACK, DOWN, DOWN_FORWARD, FORWARD}, LIGHT_PUNCH, 7, 0},
        {"the held shot", {DOWN, DOWN_BACK, BACK}, LIGHT_PUNCH, 2, 1},
    };
    for (const Case& c : cases) {
        // The pass without a shot shows that the motion itself is entered correctly; only then
        // does a refusal in the second pass prove that the shot count is the reason.
        for (int out = 0; out < 2; ++out) {
            SCOPED_TRACE(testing::Message() << c.name << (out ? ", a shot out" : ""));
            ready_for_command();
            v()->projectiles = uint8_t(out);
            command(c.directions, c.button);
            // The check is only that the barred move did not start. It does not ask for 0xFFFF,
            // since a longer motion may also contain another command.
            if (out && !c.with_shot)
                EXPECT_NE(v()->move_number, c.move) << "refused";
            else
                EXPECT_EQ(v()->move_number, c.move);
        }
    }
}

TEST_F(Fighter28, TheLowAndHeldShotsHoldTheirThirdStepUntilTheShotIsGone) {
    for (uint16_t move : {1, 2}) {
        SCOPED_TRACE(move);
        load(fighter28());
        kit_module_screen(-400, 400);
        start_move(7, move, 0);
        // The limit of 10 keeps a move that never reaches its third step from looping for ever;
        // the assertion after it then reports the failure.
        for (int i = 0; i < 10 && v()->state[3] < 2; ++i)
            step();
        ASSERT_EQ(v()->state[3], 2);
        ASSERT_NE(v()->projectile, nullptr);
        // The kit's special animations last 4 x 2 = 8 frames, so 20 steps outlast one and the hold
        // can't be explained by an animation still playing.
        for (int i = 0; i < 20; ++i)
            step();
        EXPECT_EQ(v()->state[3], 2) << "held while the shot lives";
        // Only the owner's pointer is cleared and the shot's own record is left as it is, which
        // shows that the step waits on the pointer.
        v()->projectile = nullptr;
        step();
        EXPECT_EQ(v()->state[3], 3);
    }
}

TEST_F(Fighter28, TheSecondRisingPunchIsAskedOnlyInAHeavyRiseFromItsFallAndRunsOnlyForAHuman) {
    struct Case {
        const char* name;
        uint8_t strength, r3, landed, computer;
        int asked, follows;
    };
    // Step 1 is the rise, 2 the fall and 3 the landing. The request counts in 2 while above the
    // floor and in 3, and only at strength 2. A computer's request is recorded too, but the
    // landing does not act on it, so asked is 1 and follows is 0 in the last row.
    const Case cases[] = {
        {"heavy, falling, a human", 2, 2, 0, 0, 1, 1}, {"heavy, landed", 2, 3, 1, 0, 1, 1},
        {"heavy, on the floor", 2, 2, 1, 0, 0, 0},     {"heavy, still rising", 2, 1, 0, 0, 0, 0},
        {"medium, falling", 1, 2, 0, 0, 0, 0},         {"heavy, falling, a computer", 2, 2, 0, 1, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        load(fighter28());
        start_move(7, 4, c.strength, c.r3);
        cmd_reset_inputs(f28());
        v()->fighter28_double_uppers = 0;
        v()->computer = c.computer;
        // Heights are 16.16 fixed point and grow upward. Only the row in step 2 marked as landed
        // is put one unit below the floor; the others are 40 above it, including the one in step
        // 3, where the height does not matter.
        v()->y_fixed = (v()->floor_y + (c.r3 == 2 && c.landed ? -1 : 40)) * 0x10000;
        // Forward, down, down-forward with the heavy punch pressed on the last.
        // (Fed a frame at a time: the kit's feeder stops once a move runs, and this one does.)
        uint16_t before = 0, pressed_before = 0;
        for (uint16_t w :
             std::vector<uint16_t>{FORWARD, FORWARD, DOWN, DOWN, DOWN_FORWARD, DOWN_FORWARD | HEAVY_PUNCH}) {
            kit_module_buttons(w, before, pressed_before);
            v()->held_for_moves = w;
            // Newly pressed bits are those held now and not the frame before, so this has to come
            // before the line that overwrites before. On the last entry down-forward is already
            // held, which leaves just the heavy punch as new.
            pressed_before = uint16_t(w & ~before);
            before = w;
            fighter28_command_check(f28());
        }
        EXPECT_EQ(v()->fighter28_double_uppers, c.asked);
        // At the landing step's end a human goes on into move 5.
        start_move(7, 4, c.strength, 3);
        // The request is written in from the row rather than carried over from the inputs, so the
        // follow-up is tested by itself even if the first half failed.
        v()->fighter28_double_uppers = uint8_t(c.asked);
        v()->computer = c.computer;
        step();
        EXPECT_EQ(v()->move_number, c.follows ? 5 : 4);
        if (c.follows) {
            // Move 5 begins as a special from its step 0, and it keeps the heavy strength of the
            // punch it follows.
            EXPECT_EQ(memcmp(v()->state, "\x01\x00\x07\x00", 4), 0);
            EXPECT_EQ(v()->attack_strength, 2);
        }
    }
}

TEST_F(Fighter28, TheDashStopsAtAWallOnAGuardOrWhenItsFramesRunOutThenSlides) {
    struct Case {
        const char* name;
        uint8_t at_wall, connected;
        int frames; // frames of dashing before the stop
        uint32_t animation;
    };
    // A wall or a guard ends the dash on the first frame it is seen. The wall leads to the same
    // slide as running out of frames, animation 30, while the guarded hit has its own ending, the
    // hop with animation 27.
    const Case cases[] = {{"its frames run out (light: 20)", 0, 0, 20, 30},
                          {"the wall ahead", 2, 0, 1, 30},
                          {"a guarded hit", 0, 255, 1, 27}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        load(fighter28());
        KitFighter k = fighter28();
        // 60 frames of 2 last 120, longer than the 20 frames of the dash and the loop's limit of
        // 80. The standard animation is over after 8, which would leave the dash's own count
        // untested.
        k.banks[2][18] = kit_animations(1, 60, 2)[0]; // the dash's animation: no cue, long
        load(k);
        start_move(7, 3, 0);
        // This step enters the dash and is not counted. The wall and the hit are set after it, so
        // they are first seen by a frame of dashing.
        step();
        v()->at_wall = c.at_wall;
        v()->connected = c.connected;
        int frames = 0;
        while (v()->state[3] == 1 && frames < 80) {
            step();
            ++frames;
        }
        EXPECT_EQ(frames, c.frames);
        EXPECT_EQ(v()->state[3], 2);
        EXPECT_EQ(v()->animation_number, c.animation);
        if (c.connected) {
            EXPECT_EQ(v()->airborne, 1) << "a backward hop";
            // Speeds are 16.16 too and are measured along the facing, so a negative one moves
            // backward: 0x22222 is about 2.13 a frame.
            EXPECT_EQ(v()->speed_x, -0x22222);
        } else {
            // 0x60000 is 6 a frame and a twentieth of it about 0.3, so the slide uses up the dash
            // speed in about 20 frames.
            EXPECT_EQ(v()->accel_x, -(0x60000 / 20)) << "a twentieth of the dash speed a frame";
        }
    }
}

TEST_F(Fighter28, TheSuperDashHoldsThreeFiveOrSevenCuedFramesAndLevel2LeapsItsOwnWay) {
    for (uint8_t level = 0; level < 3; ++level) {
        SCOPED_TRACE(testing::Message() << "level " << int(level));
        load(fighter28());
        // Starts straight in step 3 with a hit already made and no cue showing, which is what
        // takes the move into its hold.
        start_move(8, 9, level, 3);
        v()->frame_cue = 0;
        v()->connected = 1;
        step();
        ASSERT_EQ(v()->state[3], 4);
        // The hold counts 3, 5 or 7 for levels 0, 1 and 2.
        EXPECT_EQ(v()->action_timer, 3 + 2 * level);
        v()->connected = 0;
        int cued = 0;
        while (v()->state[3] == 4 && cued < 20) {
            // The cue is written again before each step, so each pass of the loop counts as a cued
            // frame whatever the animation shows.
            v()->frame_cue = 1;
            step();
            ++cued;
        }
        EXPECT_EQ(cued, 3 + 2 * level);
        // After the hold levels 0 and 1 go on to step 5 with animations 75 and 76, while level 2
        // branches off to step 8 with animation 74.
        EXPECT_EQ(v()->state[3], level == 2 ? 8 : 5);
        EXPECT_EQ(v()->animation_number, level == 2 ? 74u : 75u + level);
    }
}

// The rushing launcher by level and facing, on an animation whose frames show (by frame of the
// move) cue 0, cue 1 for three frames, 0, 2, 0, the launch cue 0x81 for two frames, then 0: the
// flash lasts while its cue shows and ends on cue 0 (the rush moving from that frame), cue 2
// sets the rush's speed again, the launch takes the level's speeds (8/8, 12/10, 12/10) and the
// rise, its dust and sounds (voice 34 at level 1) start with the first frame without a cue; then
// the top (animation 53 + level), the landing (56 + level) and the stand.
TEST_F(Fighter28, TheRushingLauncherFlashesWhileItsCueShowsAndRisesWithTheAnimation) {
    SoundCues cues;
    for (uint8_t level = 0; level < 3; ++level) {
        KitFighter k = fighter28();
        KitAnimation& a = k.banks[2][size_t(50 + level)];
        a.frames.assign(8, KitFrame{});
        // Laid end to end from frame 0, these put cue 1 on frames 1 to 3, cue 0 on 4, cue 2 on 5,
        // the launch cue on 7 and 8 and no cue from 9 on. The frame lists expected after the loop
        // come from this, so a changed duration shifts them as well.
        const uint8_t durations[8] = {1, 3, 1, 1, 1, 2, 1, 20};
        const uint8_t frame_cues[8] = {0, 1, 0, 2, 0, 0x81, 0, 0};
        for (size_t i = 0; i < 8; ++i) {
            a.frames[i].duration = durations[i];
            a.frames[i].cue = frame_cues[i];
            // Filling the list with blank frames wiped the models too. 250 + level is the 200 + n
            // this animation had before.
            a.frames[i].model = uint16_t(250 + level);
        }
        for (uint8_t faces_right : {uint8_t(1), uint8_t(0)}) {
            SCOPED_TRACE(testing::Message()
                         << "level " << int(level) << " facing right " << int(faces_right));
            load(k);
            kit_module_screen(-400, 400);
            cues.install();
            cues.install_own();
            v()->groove = 0;
            v()->meter = 300;
            start_move(8, 8, level);
            v()->faces_right = faces_right;
            // Starting from x 0 on a floor at 0 lets the sign of the final x alone tell which way
            // the move travelled.
            v()->x_fixed = v()->y_fixed = 0;
            v()->floor_y = 0;
            v()->airborne = 0;
            std::vector<int> flashed, launched, rose;
            int32_t rush_from = -1;
            int frames = 0;
            while (v()->state[2] == 8 && frames < 200) {
                // The step, position and airborne flag are kept from before the call, so that each
                // change can be pinned to the very frame that made it.
                const uint8_t was = v()->state[3];
                const int32_t x = v()->x_fixed;
                const uint8_t airborne = v()->airborne;
                step();
                if (v()->super_flash) flashed.push_back(frames);
                if (was == 2 && rush_from < 0 && v()->x_fixed != x) rush_from = frames;
                if (was == 2 && v()->state[3] == 3) {
                    launched.push_back(frames);
                    // The speeds are 8 along and 8 up at level 0, 12 and 10 above it, losing 0.5
                    // and 0.375 a frame. They have the same sign for both facings, because the
                    // facing is applied only when x moves.
                    EXPECT_EQ(v()->speed_x, level == 0 ? 0x80000 : 0xC0000);
                    EXPECT_EQ(v()->speed_y, level == 0 ? 0x80000 : 0xA0000);
                    EXPECT_EQ(v()->accel_x, -0x8000);
                    EXPECT_EQ(v()->accel_y, -0x6000);
                }
                if (!airborne && v()->airborne) rose.push_back(frames);
                if (was == 3 && v()->state[3] == 4) {
                    // Step 4 is entered once the forward speed has dropped below zero. At 0.5 a
                    // frame, 8 first goes negative after 17 frames and 12 after 25.
                    EXPECT_LT(v()->speed_x, 0);
                }
                if (was == 4 && v()->state[3] == 5) {
                    EXPECT_EQ(v()->animation_number, 53u + level);
                }
                if (was == 5 && v()->state[3] == 6) {
                    EXPECT_EQ(v()->animation_number, 56u + level);
                    EXPECT_EQ(v()->airborne, 0);
                    EXPECT_EQ(v()->attacking, 0);
                }
                ++frames;
            }
            EXPECT_EQ(flashed, (std::vector<int>{2, 3})) << "the flash while its cue's frame shows";
            EXPECT_EQ(rush_from, 4) << "the rush from the frame the cue is 0";
            EXPECT_EQ(launched, (std::vector<int>{7}));
            EXPECT_EQ(rose, (std::vector<int>{10})) << "the rise with the first frame without a cue";
            EXPECT_EQ(cues.count_own(34), level == 1 ? 1 : 0);
            EXPECT_EQ(cues.count(33), 1);
            EXPECT_EQ(cues.count(60), 1);
            EXPECT_EQ(faces_right ? v()->x_fixed > 0 : v()->x_fixed < 0, true) << "moved toward the facing";
            EXPECT_EQ(memcmp(v()->state, "\x01\x00\x00\x00", 4), 0) << "stands at the end";
        }
    }
}

TEST_F(Fighter28, TheGrowingShotPausesTwoFramesAfterAHitThenStartsOverAtItsScale) {
    v()->attack_strength = 1;
    Fighter* shot = fighter28_spawn_shot(f28(), 1);
    ASSERT_NE(shot, nullptr);
    run_shot(shot);
    FighterView* s = view(shot);
    EXPECT_EQ(s->health, 2);
    EXPECT_FLOAT_EQ(s->scale[0], 0.3f);
    run_shot(shot);
    const float scale = s->scale[0];
    // The scale goes from 0.3 to 0.5 between two runs. The value is kept because the restart after
    // the pause must go on from here and not return to 0.3.
    EXPECT_FLOAT_EQ(scale, 0.5f);
    // Stands in for a hit: the state leaves its normal level and the shot stops colliding. The
    // next two runs are the pause, and the third puts the state back, collides again and grows on.
    s->state[1] = 1; // the hit's resolution left it hits
    s->collides = 0;
    const int32_t x = s->x_fixed;
    run_shot(shot);
    EXPECT_EQ(s->state[2], 1);
    run_shot(shot);
    EXPECT_EQ(s->collides, 0) << "paused";
    run_shot(shot);
    EXPECT_EQ(memcmp(s->state, "\x01\x00\x00\x00", 4), 0) << "starts over";
    EXPECT_EQ(s->collides, 1);
    EXPECT_EQ(s->x_fixed, x) << "it did not move while paused";
    EXPECT_GT(s->scale[0], scale) << "at its scale, still growing";
}

TEST_F(Fighter28, TheFallingShotBurstsWhereItComesDownAndMakesNoneWithThePoolFull) {
    for (int full = 0; full < 2; ++full) {
        SCOPED_TRACE(full ? "the pool full" : "a record free");
        load(fighter28());
        kit_module_screen(-400, 400);
        // Emptying the pool keeps the first pass's shots, and the filling done in the second, out
        // of the counts below.
        obj_shot_pool_init();
        v()->projectiles = 0;
        v()->attack_strength = 2;
        Fighter* shot = fighter28_spawn_shot(f28(), 5);
        ASSERT_NE(shot, nullptr);
        run_shot(shot);
        EXPECT_EQ(view(shot)->speed_y, -0x31000);
        // The pool is filled only after the falling shot has its own record, so the burst is the
        // one that finds none.
        if (full) kit_fill_shot_pool();
        // One unit above the floor is less than one frame's fall of about 3.06, so the next run
        // carries the shot down through it.
        view(shot)->y_fixed = (v()->floor_y + 1) * 0x10000;
        v()->attack_strength = 0; // the burst's look is the owner's at its init
        run_shot(shot);
        run_shot(shot);
        EXPECT_EQ(view(shot)->state[0], 2) << "at its end";
        const std::vector<Fighter*> bursts = shots(213);
        EXPECT_EQ(bursts.size(), full ? 0u : 1u);
        EXPECT_EQ(v()->projectiles, full ? 1 : 2) << "the falling shot stays counted until its end";
        if (full) {
            // With no burst made the owner is left without a shot to point at, even though the
            // falling one is still counted until its end has run.
            EXPECT_EQ(v()->projectile, nullptr);
            continue;
        }
        // The owner's strength was set to 0 after the falling shot started, so the 2 in both
        // checks can only have come from the shot; the owner's would give 12 and 0.
        EXPECT_EQ(view(bursts[0])->number, 14) << "12 + the falling shot's strength";
        EXPECT_EQ(view(bursts[0])->attack_strength, 2);
        EXPECT_EQ(view(bursts[0])->x_fixed, view(shot)->x_fixed);
    }
}

TEST_F(Fighter28, TheHeldShotEndsWhenItsOwnerLeavesMove2) {
    for (int leaves = 0; leaves < 2; ++leaves) {
        SCOPED_TRACE(leaves ? "the owner leaves" : "the owner stays");
        load(fighter28());
        kit_module_screen(-400, 400);
        start_move(7, 2, 0, 2);
        Fighter* shot = fighter28_spawn_shot(f28(), 9);
        ASSERT_NE(shot, nullptr);
        run_shot(shot);
        if (leaves) fighter_set_levels(f28(), 1, 0, 0, 0);
        run_shot(shot);
        EXPECT_EQ(view(shot)->state[0], leaves ? 2 : 1);
        // The ending takes two runs: the one before moves the shot to state 2, and this one
        // carries out that state and gives the count back to the owner.
        run_shot(shot);
        EXPECT_EQ(v()->projectiles, leaves ? 0 : 1) << "its end gave the count back";
    }
}

TEST_F(Fighter28, TheIntroIsOneOfTwoByOneDrawOrTheOpponentsOwn) {
    struct Case {
        int opponent, winner;
        int animation; // -1: stands at once
        uint8_t r3;
        int draws;
    };
    // Opponents 11, 19 and 33 bring fixed intros and 12 none of its own. Against 12 the winner's
    // side stands at once without a draw, and otherwise one draw picks the pose. The -2 in the
    // last row means either of two animations, 36 or 82.
    const Case cases[] = {
        {11, 1, 80, 1, 0}, {19, 1, 81, 2, 0}, {33, 0, 47, 5, 0}, {12, 1, -1, 0, 0}, {12, 0, -2, 1, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "against " << c.opponent << (c.winner ? ", winner side" : ""));
        load(fighter28(), c.opponent);
        fighter_set_levels(f28(), 1, 7, 1, 0);
        game()->winner_side = c.winner ? int8_t(v()->side) : int8_t(-1);
        // The generator's state is kept just before the call, so that the draws counted are the
        // intro's alone. An extra draw would shift each random choice after it.
        const uint16_t kept = random_pair();
        fighter28_intro_pose(f28());
        EXPECT_EQ(draws_since(kept), c.draws);
        if (c.animation == -1) {
            EXPECT_EQ(memcmp(v()->state, "\x01\x00\x00\x00", 4), 0);
            continue;
        }
        EXPECT_EQ(v()->state[3], c.r3);
        if (c.animation >= 0)
            EXPECT_EQ(v()->animation_number, uint32_t(c.animation));
        else
            EXPECT_TRUE(v()->animation_number == 36 || v()->animation_number == 82) << v()->animation_number;
    }
}

TEST_F(Fighter28, TheWinPoseByItsRowAndAfterAFinishEffect) {
    struct Case {
        uint8_t draw, finish;
        uint32_t animation;
    };
    // Draw 3 appears twice to show that a finish effect overrides the draw, giving 46 in place of
    // 47. The large draws, 16 and 200, must still end in a valid pose.
    const Case cases[] = {{3, 0, 47}, {4, 0, 48}, {5, 0, 45}, {16, 0, 47}, {200, 0, 47}, {3, 1, 46}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "draw " << int(c.draw) << " finish " << int(c.finish));
        fighter_set_levels(f28(), 1, 4, 2, 2);
        v()->win_pose_draw = c.draw;
        game()->finish_effect = c.finish;
        fighter28_win_pose(f28());
        EXPECT_EQ(v()->animation_number, c.animation);
        EXPECT_EQ(v()->wait_timer, 1200);
    }
}

TEST_F(Fighter28, AnAirKickThrowWithoutStepsStandsTheFighter) {
    fighter_set_levels(f28(), 1, 2, 0, 0);
    v()->attack_posture = 1;
    v()->throw_kind = 1;
    fighter28_throw_steps(f28());
    EXPECT_EQ(memcmp(v()->state, "\x01\x00\x00\x00", 4), 0);
    // The first call left the fighter standing, so the throw's levels have to be set again before
    // the other kind is tried.
    fighter_set_levels(f28(), 1, 2, 0, 0);
    v()->throw_kind = 0;
    fighter28_throw_steps(f28());
    EXPECT_EQ(v()->state[3], 1) << "the air punch throw's steps";
    EXPECT_EQ(v()->animation_number, 87u);
}

TEST_F(Fighter28, TheComputersAnswersByMove) {
    struct Case {
        uint16_t move;
        uint8_t projectiles;
        uint16_t meter;
        int answer;
    };
    // The computer's rules are not the command check's: the held shot, move 2, is refused here
    // with a shot out, though a player may start it. For the growing shot, move 7, a shot out
    // counts even with the meter at 168, while the launcher, move 8, needs only its 56.
    const Case cases[] = {{0, 0, 0, 1},  {1, 1, 0, 0}, {2, 1, 0, 0},  {3, 1, 0, 1},
                          {5, 1, 0, 1},  {6, 1, 0, 1}, {7, 0, 56, 1}, {7, 1, 168, 0},
                          {8, 1, 56, 1}, {9, 0, 0, 0}, {10, 0, 0, 0}, {11, 0, 168, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "move " << c.move);
        v()->move_number = c.move;
        v()->projectiles = c.projectiles;
        v()->meter = c.meter;
        v()->attack_strength = 0;
        v()->attacking = 1;
        EXPECT_EQ(fighter28_cpu_move_ready(f28()), c.answer);
    }
}

TEST_F(Fighter28, BytesPastTheTablesRunOrMakeNothing) {
    for (uint16_t move : {11, 200}) {
        start_move(7, move, 0);
        // Pose 7 and step 0 are the marks to look for: a move number past the table must leave
        // both as they were.
        anim_set_fighter(f28(), 0, 7);
        step();
        EXPECT_EQ(v()->state[3], 0) << move;
        EXPECT_EQ(v()->animation_number, 7u) << move;
    }
    EXPECT_EQ(fighter28_spawn_shot(f28(), 15), nullptr);
    EXPECT_EQ(fighter28_spawn_shot(f28(), 255), nullptr);
    kit_fill_shot_pool();
    // Kind 0 is a valid one, so only the full pool can refuse it here. The count must stay at 0,
    // because a shot counted but never made would never give its count back and would go on
    // barring the moves that need no shot out.
    v()->projectiles = 0;
    EXPECT_EQ(fighter28_spawn_shot(f28(), 0), nullptr);
    EXPECT_EQ(v()->projectiles, 0);
}

TEST(Fighter28Fight, AFightWithItsMovesGivesTheSameBytesTwiceAndThroughASave) {
    // The meter of 168 is three times the 56 that starts a super in the command cases; the growing
    // shot and the throwing dash in the script both need a gauge.
    KitFightScript script = kit_module_fight_script(fighter28(), 168);
    kit_script_append(script, 0,
                      {kit_motion("n", 1, 4), kit_motion("qcf+P", 1), kit_motion("n", 1, 40),
                       kit_motion("f b db d df f+P", 1), kit_motion("n", 1, 60),
                       kit_motion("d df f df d db+K", 1)});
    // Anything the module keeps outside the saved state, or reads without setting it first, would
    // show up as a difference in one of these two comparisons. The report is printed with the
    // failure.
    const KitChecks checks = kit_fight_checks(script, 260, 80, 150);
    EXPECT_EQ(checks.twice.equal, 1) << checks.twice.report;
    EXPECT_EQ(checks.through_save.equal, 1) << checks.through_save.report;
    kit_reset();
}

} // namespace
