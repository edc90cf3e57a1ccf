// Fighter 2's module on builder fighters: its registration, the command check's order through
// the two-fighter harness, the normals' choices, the moves' steps on frames with known cues and
// marks, the shots, the intros and the win, the computer's answers, the bounds of its tables,
// and a fight with its moves that gives the same bytes twice and through a save.
#include "game/effects/matchobj.h"
#include "game/fighters/command.h"
#include "game/fighters/engine.h"
#include "game/fighters/fighter.h"
#include "game/fighters/fighter_specials.h"
#include "game/fighters/fighter_views.h"
#include "game/fighters/modules/fighter02.h"
#include "game/fighters/modules/module_list.h"
#include "game/fighters/modules/module_steps.h"
#include "game/fighters/modules/tests/special_frames.h"
#include "game/fighters/tests/sound_cues.h"
#include "game/testkit/kit_fight.h"
#include "game/testkit/kit_module_test.h"
#include "runtime/anim.h"
#include "runtime/objects.h"
#include <string.h>

namespace {

// Fighter 2 with a bank of 38 special animations (three frames of 2 that end, a cue of 1 on
// the middle one), each frame's model naming its animation (bank 2's n: 200 + n), and six object
// and six boxed animations (two frames of 2 that end, model 300 + n).
KitFighter fighter2(void) {
    KitFighter k = kit_fighter_standard(2);
    k.banks[2] = kit_animations(38, 3, 2, 200, 1);
    // The object animations carry no cue, so a shot's frame_model alone shows which animation it
    // plays: 305 means animation 5.
    k.object_animations = kit_animations(6, 2, 2, 300);
    k.boxed_animations = k.object_animations;
    return k;
}

class Fighter02 : public KitModuleTest {
  protected:
    void SetUp() override {
        KitModuleTest::SetUp();
        load(fighter2());
        // A fixed seed makes the random draws repeat from run to run; the intro test depends on
        // this when it replays a draw.
        set_random(0x1234);
        kit_module_screen(-192, 400); // the shots' in-view test
    }
    static Fighter* f2() { return record(0); }
    // The move's steps a frame at a time (slot 7) until the levels leave (1, 0, r2) or n frames
    // have run; the frames run.
    static int run_move(int frames) { return run_while_in_move(fighter02_special_steps, frames); }
    // The shot records of kind 111, in list order.
    static std::vector<Fighter*> shots(void) { return KitModuleTest::shots(111); }
};

// Checks the descriptor's function pointers, then installs a copy of the module list with its
// first row added again at the end. The install returns how many rows it refused, so the doubled
// list gives 1 and the ordinary install that follows gives 0.
TEST_F(Fighter02, TheModuleIsRegisteredForItsRowAndItsTwoKinds) {
    EXPECT_EQ(fighter_descriptors[2]->command_check, fighter02_command_check);
    EXPECT_EQ(fighter_descriptors[2]->special_steps, fighter02_special_steps);
    EXPECT_EQ(fighter_descriptors[2]->cpu_special_steps, nullptr) << "a computer runs slot 7";
    EXPECT_EQ(fighter_descriptors[2]->lose_pose, nullptr) << "the common lose steps";
    // Rows 6 and 22 share fighter 2's setup function, so a change to that setup reaches those two
    // rows as well.
    for (int c : {6, 22})
        EXPECT_EQ(fighter_descriptors[c]->setup, fighter02_setup) << c;
    EXPECT_NE(ObjectKindTable[110], nullptr);
    EXPECT_NE(ObjectKindTable[111], nullptr);
    uint32_t count = 0;
    const FighterModuleLine* lines = fighter_module_list(&count);
    // The rows are copied by value, so the doubled list is the test's own and the module list
    // itself is not changed.
    std::vector<FighterModule> twice;
    for (uint32_t i = 0; i < count; ++i)
        twice.push_back(*lines[i].module);
    twice.push_back(*lines[0].module);
    EXPECT_EQ(fighter_modules_install_list(twice.data(), uint32_t(twice.size())), 1)
        << "the second row is refused, and its kinds with it";
    EXPECT_EQ(fighter_install_modules(), 0);
}

// Calls the ground attack once from its start level, state (1, 0, 5, 0), and reads the choice back
// from state[3], the animation number and the speed. Nothing is stepped further, so this covers
// the choice and not the attack that follows.
TEST_F(Fighter02, TheNormalsChooseByDistanceStrengthAndHeldDirection) {
    struct Case {
        const char* name;
        uint8_t posture, kick, strength;
        uint16_t distance, held;
        // The value that state[3] holds after the choice. It is 1 for a plain attack, while the
        // values 2, 4 and 5 send an attack to a step of its own.
        uint8_t r3;
        uint32_t attack;
        int32_t speed_x; // for facing right
    };
    // The distances sit on both sides of a limit where the choice changes: the light punch is
    // close at 31 and far at 32, the light kick changes between 47 and 48, and the medium and
    // heavy kicks between 51 and 52. Forward (4) is tested before distance for the medium kick,
    // which gives 30 even at 10, but the heavy kick's 38 is shown just from 52 on.
    const Case cases[] = {
        {"light punch close", 0, 0, 0, 31, 0, 1, 0, 0},
        {"light punch far", 0, 0, 0, 32, 0, 1, 1, 0},
        {"medium punch far at 44", 0, 0, 1, 44, 0, 1, 3, 0},
        {"heavy punch close at 63", 0, 0, 2, 63, 0, 1, 4, 0},
        {"light kick at 47", 0, 1, 0, 47, 0, 1, 6, 0},
        {"light kick at 48: the far one's string", 0, 1, 0, 48, 0, 2, 7, 0},
        {"medium kick with forward", 0, 1, 1, 10, 4, 1, 30, 0},
        {"medium kick close", 0, 1, 1, 51, 0, 1, 8, 0},
        {"medium kick far", 0, 1, 1, 52, 0, 1, 9, 0},
        {"heavy kick at 51", 0, 1, 2, 51, 0, 5, 10, 0},
        {"heavy kick at 52 with forward", 0, 1, 2, 52, 4, 4, 38, 0x60000},
        {"heavy kick at 52", 0, 1, 2, 52, 0, 1, 11, 0},
        {"crouching punch", 1, 0, 1, 0, 0, 1, 13, 0},
        {"crouching heavy kick", 1, 1, 2, 0, 0, 1, 17, 0},
        {"crouching heavy kick with forward", 1, 1, 2, 0, 4, 2, 31, 0x20000},
    };
    // The held word 4 means forward in both facings, so the same rows serve twice and only the
    // sign of the speed differs. The heavy kick with forward moves at 6.0 pixels a frame
    // (0x60000), which becomes -0x60000 facing left.
    for (int facing = 0; facing < 2; ++facing) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (facing ? ", facing right" : ", facing left"));
            fighter_set_levels(f2(), 1, 0, 5, 0);
            v()->faces_right = uint8_t(facing);
            set_attack(c.posture, c.kick, c.strength);
            v()->distance = c.distance;
            v()->held_for_moves = c.held;
            // Cleared for each row because most attacks leave the speed alone. Without this, the
            // 0x60000 from the heavy kick with forward would still be there in the next row, which
            // expects 0.
            v()->speed_x = 0;
            fighter02_ground_attack(f2());
            EXPECT_EQ(v()->state[3], c.r3);
            EXPECT_EQ(v()->animation_number, c.attack);
            EXPECT_EQ(v()->crouching, c.attack == 31 ? 0 : c.posture) << "the rising kick leaves the crouch";
            EXPECT_EQ(v()->speed_x, facing ? c.speed_x : -c.speed_x);
        }
    }
}

// An air normal normally stays in the jump state and moves state[3] from 1 to 3. The stomp and the
// heavy punch with a direction instead leave for state[2] 5 with attack posture 2, so the ground
// attack function runs the rest of them.
TEST_F(Fighter02, TheAirNormalsStartTheStompAndThePunchWithItsFollowUp) {
    struct Case {
        const char* name;
        uint8_t kick, strength, direction;
        uint16_t held;
        uint8_t r2, r3, posture;
        uint32_t attack;
    };
    // The held word is compared whole for the stomp: 2 (down) starts it, but 6 (down and forward)
    // has the down bit too and still gives the default kick. The heavy punch looks at the jump's
    // direction instead, so a straight jump with 0 keeps the default.
    const Case cases[] = {
        {"medium kick, down held: the stomp", 1, 1, 0, 2, 5, 0, 2, 32},
        {"medium kick, down-forward held: the default", 1, 1, 0, 6, 3, 3, 0, 22},
        {"heavy punch with a direction", 0, 2, 1, 0, 5, 1, 2, 26},
        {"heavy punch straight up: the default", 0, 2, 0, 0, 3, 3, 0, 20},
        {"light kick with a direction", 1, 0, 1, 0, 3, 3, 0, 27},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fighter_set_levels(f2(), 1, 0, 3, 1);
        set_attack(0, c.kick, c.strength);
        v()->direction = c.direction;
        v()->held_for_moves = c.held;
        fighter02_jump_attack_start(f2());
        EXPECT_EQ(v()->state[2], c.r2);
        EXPECT_EQ(v()->state[3], c.r3);
        EXPECT_EQ(v()->attack_posture, c.posture);
        EXPECT_EQ(v()->animation_number, c.attack);
    }
    // Strength 3 is one past the levels 0 to 2. The state still advances to 3, so the jump goes
    // on, but no animation is looked up for it.
    fighter_set_levels(f2(), 1, 0, 3, 1);
    v()->attack_strength = 3;
    const uint32_t before = v()->animation_number;
    fighter02_jump_attack_start(f2());
    EXPECT_EQ(v()->state[3], 3);
    EXPECT_EQ(v()->animation_number, before) << "a strength above 2 starts nothing";
}

// Steps the stomp through its two ways out. A connected hit bounces the fighter back into the jump
// state, and reaching the floor without one goes to the landing.
TEST_F(Fighter02, TheStompBouncesTowardTheMiddleAtAWallAndLandsWithItsSoundAndStar) {
    SoundCues cues;
    cues.install();
    struct Case {
        const char* name;
        uint8_t faces_right, own_wall, other_wall;
        int32_t x;
        int32_t speed_x;
        uint8_t direction;
    };
    // With nobody at a wall the bounce follows the facing at 4.0 pixels a frame. When either
    // fighter is at a wall, the sign of x decides instead: x of 0x900000 (144 pixels) gives
    // -0x40000 and x of -0x900000 gives 0x40000. The direction is relative to the facing, 1 for
    // forward and 255 for back, so the last row moves the same way as the one before it but counts
    // as forward.
    const Case cases[] = {
        {"facing right, no wall", 1, 0, 0, 0x100000, 0x40000, 1},
        {"facing left, no wall", 0, 0, 0, 0x100000, -0x40000, 1},
        {"facing right at a wall on the right", 1, 2, 0, 0x900000, -0x40000, 255},
        {"facing left, the opponent at a wall, x below 0", 0, 0, 1, -0x900000, 0x40000, 255},
        {"facing right, the opponent at a wall, x below 0", 1, 0, 1, -0x900000, 0x40000, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fighter_set_levels(f2(), 1, 0, 5, 0);
        v()->attack_posture = 2;
        fighter_start_attack(f2(), 32);
        v()->faces_right = c.faces_right;
        v()->at_wall = c.own_wall;
        fighter(1)->at_wall = c.other_wall;
        v()->x_fixed = c.x;
        // The fighter is 80 pixels up (0x50 in the upper 16 bits), so the step meets the hit and
        // not the floor.
        v()->y_fixed = 0x500000;
        v()->speed_y = 0;
        v()->accel_y = 0;
        v()->connected = 1;
        fighter02_ground_attack(f2());
        EXPECT_EQ(v()->speed_x, c.speed_x);
        // The bounce rises at 6.0 and loses 0.375 a frame, so the rise is used up after 16 frames
        // (0x60000 / 0x6000).
        EXPECT_EQ(v()->speed_y, 0x60000);
        EXPECT_EQ(v()->accel_y, -0x6000);
        EXPECT_EQ(v()->direction, c.direction);
        EXPECT_EQ(memcmp(v()->state, "\x01\x00\x03\x01", 4), 0) << "falls on in the jump state";
    }
    // Landing in the stomp: the landing state, the landing sound and one small star.
    fighter_set_levels(f2(), 1, 0, 5, 0);
    v()->attack_posture = 2;
    // The connection has to be cleared here, since the bounce cases above set it and a connected
    // stomp would bounce. A y of 16 pixels below the floor with a falling speed then leads to the
    // landing.
    v()->connected = 0;
    v()->y_fixed = -0x100000;
    v()->speed_y = -0x10000;
    // Counted before the step and compared as a difference, because the bounces above may have
    // left stars of their own.
    const int stars = effects_of_kind(46);
    cues.mark();
    fighter02_ground_attack(f2());
    EXPECT_EQ(memcmp(v()->state, "\x01\x00\x03\x02", 4), 0);
    // The landing plays one of the two cues 64 and 65, and either is accepted; the sum of 1 also
    // rules out both being played.
    EXPECT_EQ(cues.count(64) + cues.count(65), 1);
    EXPECT_EQ(effects_of_kind(46), stars + 1);
}

// Follows a shot from the fighter's cue through its flight and its end until its record is free,
// for the weakest and the strongest punch. The fighter's steps and the shot's routine are called
// separately, so the test decides how many frames each one gets.
TEST_F(Fighter02, TheShotLivesByItsStrengthAndGivesItsCountBackAtItsEnd) {
    struct Case {
        uint8_t strength;
        int32_t speed;
        int life;
    };
    // A stronger shot is faster but lives for less time. It moves on life + 1 frames, so strength
    // 0 covers 57 x 3 = 171 pixels and strength 2 covers 9 x 5 = 45.
    for (const Case& c : {Case{0, 0x30000, 56}, Case{2, 0x50000, 8}}) {
        SCOPED_TRACE(int(c.strength));
        obj_shot_pool_init();
        // Emptying the shot pool does not touch the owner's count, so it is cleared by hand.
        v()->projectiles = 0;
        // With the fighter at the origin, the shot's position after its init is the spawn offset
        // itself: 88 across and 56 up, times the fighter's scale.
        v()->x_fixed = 0;
        v()->y_fixed = 0;
        start_move(7, 2, c.strength);
        const int32_t meter = v()->meter;
        fighter02_special_steps(f2()); // the start: animation (2, 13 + s)
        EXPECT_EQ(v()->frame_model, 213 + c.strength);
        EXPECT_EQ(v()->meter, meter + 4);
        fighter02_special_steps(f2()); // the frame before the cue
        EXPECT_TRUE(shots().empty());
        fighter02_special_steps(f2());
        ASSERT_EQ(shots().size(), 1u) << "made at the cue";
        EXPECT_EQ(v()->projectiles, 1);
        Fighter* shot = shots()[0];
        EXPECT_EQ(v()->projectile, shot);
        // The fighter's step makes the record and sets the pointer and the count. The position,
        // the speed and the model are read only after the shot's own first run has set them.
        run_shot(shot); // the init
        const FighterView* s = view(shot);
        EXPECT_EQ(s->x_fixed, int32_t(88.0f * v()->scale[0] * 65536.0f));
        EXPECT_EQ(s->y_fixed, int32_t(56.0f * v()->scale[1] * 65536.0f));
        EXPECT_EQ(s->speed_x, c.speed);
        EXPECT_EQ(s->frame_model, 300 + c.strength);
        EXPECT_EQ(memcmp(s->projectile_marks, "\x01\x01\x01", 3), 0);
        int moving = 0;
        while (s->state[0] == 1 && moving < 200) {
            const int32_t x = s->x_fixed;
            run_shot(shot);
            // Adds 1 for a frame that moved by exactly the expected speed, so a frame at another
            // speed would make the count fall short.
            moving += s->x_fixed - x == c.speed;
        }
        EXPECT_EQ(moving, c.life + 1) << "the life's frames and the frame it was already 0";
        EXPECT_EQ(s->collides, 2);
        run_shot(shot); // the end's first stage
        // The count and the owner's pointer are given back in the first stage of the end, while
        // the record still plays its end animation. Code that needs the record itself must not
        // take a count of 0 to mean it is free.
        EXPECT_EQ(v()->projectiles, 0);
        EXPECT_EQ(v()->projectile, nullptr);
        EXPECT_EQ(s->frame_model, 305) << "the life ran out";
        for (int i = 0; i < 10 && s->state[0] == 2; ++i)
            run_shot(shot);
        run_shot(shot); // the free slot
        EXPECT_TRUE(shots().empty());
    }
    // Off screen the shot ends in animation 3.
    obj_shot_pool_init();
    v()->projectiles = 0;
    start_move(7, 2, 0);
    for (int i = 0; i < 3; ++i)
        fighter02_special_steps(f2());
    ASSERT_EQ(shots().size(), 1u);
    Fighter* shot = shots()[0];
    run_shot(shot);
    // 0x7000000 is 1792 pixels, far outside the screen set in SetUp, so the next run ends the shot
    // although its life has barely begun.
    view(shot)->x_fixed = 0x7000000;
    run_shot(shot);
    EXPECT_EQ(view(shot)->state[0], 2);
    run_shot(shot);
    // The end by leaving the screen uses animation 3, where a life that ran out uses animation 5,
    // so the model tells the two reasons apart.
    EXPECT_EQ(view(shot)->frame_model, 303);
    EXPECT_EQ(v()->projectiles, 0);
}

// With no free record the move must keep its timing and leave the count at 0 and the pointer null.
// A count raised here would have no shot to give it back, and the shot commands that need a count
// of 0 would then stay closed.
TEST_F(Fighter02, WithTheShotPoolFullTheShotMovePlaysWithoutAShot) {
    kit_fill_shot_pool();
    start_move(7, 2, 1);
    EXPECT_EQ(run_move(20), 5) << "the start, two frames to the cue, two to the end frame";
    EXPECT_EQ(v()->projectiles, 0);
    EXPECT_EQ(v()->projectile, nullptr);
}

// Drives the dashing super one step per call, from the payment through flash, stop, launch and run
// to the last hit, once with a free run and once pushing against the opponent.
TEST_F(Fighter02, TheDashingSuperFlashesRunsAndEndsInAJumpWhenItsLastHitConnected) {
    KitFighter k = fighter2();
    KitAnimation& a = k.banks[2][35]; // the medium level's animation
    // With a duration of 1 a frame, the first four calls meet the first four entries: the start,
    // the flash on 1, the stop once the cue is 0 again and the launch on 2. The 1 further on is
    // the last hit's cue.
    const uint8_t cues[] = {0, 1, 0, 2, 0, 0, 1, 0, 0};
    a.frames.clear();
    for (uint8_t q : cues) {
        KitFrame f;
        f.duration = 1;
        f.cue = q;
        a.frames.push_back(f);
    }
    reset_records();
    kit_load_fighter(0, k);
    // Just fighter 0 is loaded again after the reset, so the opponent's levels are set by hand to
    // a standing state.
    fighter_set_levels(record(1), 1, 0, 0, 0);
    for (int pushing = 0; pushing < 2; ++pushing) {
        SCOPED_TRACE(pushing ? "pushing at once" : "free run");
        v()->faces_right = 0;
        v()->x_fixed = 0;
        v()->meter = 200;
        v()->groove = 0;
        start_move(8, 3, 1);
        v()->pushing = 0;
        fighter02_special_steps(f2()); // start: (2, 35), the super paid
        // Here it is enough that something was paid; the exact prices are checked in the meter
        // test near the end.
        EXPECT_LT(v()->meter, 200);
        fighter02_special_steps(f2()); // to the cue-1 frame: the flash
        EXPECT_EQ(v()->super_flash, 1);
        EXPECT_EQ(v()->state[3], 2);
        fighter02_special_steps(f2()); // the cue clears: the stop
        EXPECT_EQ(v()->super_flash, 0);
        EXPECT_EQ(v()->state[3], 3);
        EXPECT_EQ(view(record(1))->hit_freeze, 4) << "the long stop at strength 1: the opponent's freeze";
        EXPECT_EQ(v()->invulnerable_time, 10) << "and the fighter's invulnerable frames";
        fighter02_special_steps(f2()); // cue 2: the launch
        EXPECT_EQ(v()->state[3], 4);
        EXPECT_EQ(v()->speed_x, -0xC0000) << "mirrored for facing left";
        EXPECT_EQ(v()->action_timer, 5) << "strength + 4";
        v()->pushing = uint8_t(pushing);
        int run = 0;
        while (v()->state[3] == 4 && run < 20) {
            fighter02_special_steps(f2());
            ++run;
        }
        // The run ends when its timer of 5 is used up or as soon as the fighter is pushing. The
        // frame that ends it still moves, so at 12 pixels a frame the free run covers 60 pixels
        // and the pushing one 12.
        EXPECT_EQ(run, pushing ? 1 : 5);
        EXPECT_EQ(v()->x_fixed, -0xC0000 * run);
        // The last hit's cue clears the connection and the super-jump record; a jump entered
        // after it and a connected hit end the move in a jump.
        while (v()->state[3] == 5)
            fighter02_special_steps(f2());
        // Hits made during the run are forgotten at the last hit's cue, so only a connection made
        // after it can turn the end into a jump. That is why the test sets connected and jump_kind
        // after this point and not before.
        EXPECT_EQ(v()->connected, 0);
        v()->connected = 1;
        v()->jump_kind = 1;
        // Starts at 3 so that the reset to 0 can be seen: the jump out of the super gives the
        // opponent a fresh juggle count.
        fighter(1)->juggle_count = 3;
        fighter02_special_steps(f2());
        EXPECT_EQ(fighter(1)->juggle_count, 0);
        EXPECT_EQ(v()->state[2], 3) << "the jump state";
    }
}

// Checks what keeps the repeated kick going: a human's new presses restart it with the strength of
// the kick pressed, while a computer gets one animation and then the closing one.
TEST_F(Fighter02, TheRepeatedKickRepeatsForAHumanWhileKicksComeAndNeverForTheComputer) {
    for (int computer = 0; computer < 2; ++computer) {
        SCOPED_TRACE(computer ? "computer" : "human");
        v()->computer = uint8_t(computer);
        start_move(computer ? 8 : 7, 4, 0);
        fighter02_special_steps(f2()); // start (2, 17)
        fighter02_special_steps(f2());
        fighter02_special_steps(f2()); // the cue: light, 16 frames
        EXPECT_EQ(v()->state[3], 2);
        // The time allowed without a new kick depends on the strength: 16 frames for light here
        // and 8 for heavy in the last part.
        EXPECT_EQ(v()->action_timer, 16);
        EXPECT_EQ(v()->kick_shown, 0x10);
        int restarts = 0, frames = 0;
        while (v()->state[3] == 2 && frames < 40) {
            // A medium kick pressed on every other frame.
            const uint16_t words[6] = {0, 0, uint16_t(frames % 2 ? 0x20 : 0), 0, 0, 0};
            // The press goes in the third of the six words and is 0 on even frames, so it comes as
            // separate presses. The computer's run is given the same words and still makes no
            // restart.
            memcpy(v()->buttons_by_position, words, sizeof words);
            fighter02_special_steps(f2());
            restarts += v()->frame_model == 221 && v()->frame_timer == 2; // the first frame just set
            ++frames;
        }
        if (computer) {
            EXPECT_EQ(restarts, 0);
            EXPECT_EQ(v()->frame_model, 223) << "closed at the animation's end by the light kick";
        } else {
            EXPECT_GT(restarts, 3) << "the medium kick restarted";
            EXPECT_EQ(frames, 40) << "still kicking";
            EXPECT_EQ(v()->in_special, 1);
        }
    }
    // A human with no kick closes once the timer has run out.
    v()->computer = 0;
    start_move(7, 4, 2);
    for (int i = 0; i < 3; ++i)
        fighter02_special_steps(f2());
    EXPECT_EQ(v()->action_timer, 8);
    // The loops above may have left 0x20 in these words, which would count as a kick and keep the
    // move going.
    memset(v()->buttons_by_position, 0, sizeof v()->buttons_by_position);
    int frames = 0;
    while (v()->state[3] == 2 && frames < 40) {
        fighter02_special_steps(f2());
        ++frames;
    }
    // With no press the heavy kick's 8 frames run out one by one and the closing animation
    // follows. It is 23 + strength, so light shows 223 and heavy 225.
    EXPECT_EQ(frames, 8);
    EXPECT_EQ(v()->frame_model, 225);
}

// The super's hit objects are shot records of kind 111 and use the same projectiles count, so they
// have to give it back when the fighter leaves the super as well as when they end by themselves.
TEST_F(Fighter02, TheBurstMakesHitObjectsThatRideWithTheFighterAndCountAsShots) {
    start_move(8, 5, 0);
    v()->meter = 200;
    v()->projectiles = 0;
    fighter02_special_steps(f2());
    EXPECT_EQ(v()->plain_hit, 1);
    EXPECT_EQ(v()->edge_push_mark, 1);
    int frames = 0, most = 0;
    while (v()->state[2] == 8 && frames < 60) {
        fighter02_special_steps(f2());
        // shots() returns a vector of its own, so a record that is freed while it runs does not
        // disturb this loop.
        for (Fighter* s : shots())
            run_shot(s);
        most = std::max(most, int(v()->projectiles));
        ++frames;
    }
    EXPECT_GE(most, 1);
    // Further runs without a step of the fighter let the remaining objects notice that the super
    // is over and play out their end.
    for (int i = 0; i < 8; ++i)
        for (Fighter* s : shots())
            run_shot(s);
    EXPECT_EQ(v()->projectiles, 0) << "every hit object gave its count back once the super ended";
    // One made while the fighter is no longer in the super ends at once.
    fighter_set_levels(f2(), 1, 0, 0, 0);
    // Made by hand while the fighter stands in state (1, 0, 0, 0). Its first run already goes to
    // the end state, and the run after that gives the count back.
    Fighter* late = fighter02_spawn_projectile(f2(), 1);
    ASSERT_NE(late, nullptr);
    run_shot(late);
    EXPECT_EQ(view(late)->state[0], 2);
    EXPECT_EQ(view(late)->collides, 2);
    run_shot(late);
    EXPECT_EQ(v()->projectiles, 0);
}

TEST_F(Fighter02, TheComputersAnswersByMove) {
    struct Case {
        uint16_t move;
        uint8_t airborne, projectiles;
        uint16_t meter;
        int answer;
    };
    // Move 0 needs the ground, move 2 the ground and no shot out, move 3 the meter, and move 5 the
    // meter and no shot out. Move 4 is ready even with a shot out and move 1 asks for nothing
    // here. The numbers 6, 7 and 300 answer 0 even with a meter of 200.
    const Case cases[] = {
        {0, 0, 0, 0, 1},   {0, 1, 0, 0, 0},   {4, 0, 1, 0, 1},   {1, 0, 0, 0, 1},     {2, 0, 0, 0, 1},
        {2, 0, 1, 0, 0},   {2, 1, 0, 0, 0},   {3, 0, 0, 200, 1}, {3, 0, 0, 0, 0},     {5, 0, 0, 200, 1},
        {5, 0, 1, 200, 0}, {6, 0, 0, 200, 0}, {7, 0, 0, 200, 0}, {300, 0, 0, 200, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "move " << c.move << " airborne " << int(c.airborne) << " shots "
                                        << int(c.projectiles) << " meter " << c.meter);
        v()->move_number = c.move;
        v()->airborne = c.airborne;
        v()->projectiles = c.projectiles;
        v()->meter = c.meter;
        v()->groove = 0;
        v()->attack_strength = 0;
        // Set again for each row so that the clearing by move 1 can be seen.
        v()->attacking = 1;
        EXPECT_EQ(fighter02_cpu_move_ready(f2()), c.answer);
        if (c.move == 1) {
            EXPECT_EQ(v()->attacking, 0) << "the taunt clears the attack";
        }
    }
}

// The levels and the model stay as they were, so a number past the directory is ignored and not
// used to index it. The fighter also stays in state[2] 7, as nothing runs that would end the move.
TEST_F(Fighter02, AMoveNumberPastTheDirectoryRunsNothing) {
    start_move(7, 7, 0);
    const uint32_t model = v()->frame_model;
    fighter02_special_steps(f2());
    EXPECT_EQ(memcmp(v()->state, "\x01\x00\x07\x00", 4), 0);
    EXPECT_EQ(v()->frame_model, model);
}

// The opponent's character selects the variant. Only variant 0, the one for opponents without an
// intro of their own, changes on the winner's side: there the fighter stands at once without a
// draw, while the other variants still play.
TEST_F(Fighter02, TheIntroVariantByOpponentAndTheWinnerSidesSkip) {
    struct Case {
        uint8_t opponent;
        uint8_t variant;
        uint32_t first; // bank 0's animation
    };
    const Case cases[] = {{8, 4, 88}, {47, 4, 88}, {20, 1, 80}, {23, 2, 83}, {44, 3, 85}, {5, 0, 0}};
    for (int winner = 0; winner < 2; ++winner) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message()
                         << "against " << int(c.opponent) << (winner ? ", winner side" : ""));
            fighter_set_levels(f2(), 1, 4, 0, 0);
            fighter(1)->character = c.opponent;
            game()->winner_side = winner ? int8_t(v()->side) : int8_t(-1);
            const uint16_t kept = random_pair();
            fighter02_intro_pose(f2());
            EXPECT_EQ(v()->number, c.variant);
            if (c.variant == 0 && winner) {
                EXPECT_EQ(memcmp(v()->state, "\x01\x00\x00\x00", 4), 0) << "stands at once";
                EXPECT_EQ(draws_since(kept), 0);
                continue;
            }
            EXPECT_EQ(v()->state[3], 1);
            if (c.variant == 0) {
                EXPECT_EQ(draws_since(kept), 1);
                // Putting the kept seed back makes matchobj_random return the value the pose has
                // just drawn. An odd draw gives animation 90 and an even one 36.
                set_random(kept);
                const uint32_t expected = (matchobj_random() & 1) ? 90 : 36;
                EXPECT_EQ(v()->animation_number, expected);
            } else {
                EXPECT_EQ(draws_since(kept), 0);
                EXPECT_EQ(v()->animation_number, c.first);
            }
        }
    }
}

// Follows the parts of variant 2 from the fighter's side. The fighter makes the object and then
// steers it through two of its own fields: action_timer_2 is the first signal and character_flag
// the second.
TEST_F(Fighter02, TheIntroAgainstFighter23MakesItsObjectAndSignalsIt) {
    fighter_set_levels(f2(), 1, 4, 0, 0);
    fighter(1)->character = 23;
    game()->winner_side = -1;
    game()->intros_held = 0;
    fighter02_intro_pose(f2()); // part 0 -> 1, a wait of 1
    EXPECT_EQ(v()->fighter02_part, 1);
    fighter02_intro_pose(f2());
    // A wait of 1 takes two calls, since this one brings it to 0 and the next one finds it there.
    // The object must therefore not exist yet.
    EXPECT_EQ(kit_live_objects(v()->side, 0, 110), 0);
    fighter02_intro_pose(f2()); // it was already 0: the object
    EXPECT_EQ(v()->fighter02_part, 2);
    EXPECT_EQ(kit_live_objects(v()->side, 0, 110), 1);
    int frames = 0, signal_frame = -1;
    while (v()->fighter02_part < 4 && frames < 400) {
        fighter02_intro_pose(f2());
        ++frames;
        if (v()->action_timer_2 && signal_frame < 0) signal_frame = frames;
    }
    // That is frame 155, 65 frames into the second wait and 55 before its end, so the object gets
    // its first signal well before the second one.
    EXPECT_EQ(signal_frame, 90 + 120 - 55) << "the second wait's count at 55";
    EXPECT_EQ(frames, 90 + 120) << "two waits of 89 and 119, each ending the frame after 0";
    EXPECT_EQ(v()->action_timer_2, 1);
    EXPECT_EQ(v()->character_flag, 1);
}

TEST_F(Fighter02, TheWinPoseByItsDrawAndTheFinishingOne) {
    struct Case {
        uint8_t draw, finish;
        uint32_t animation;
        uint8_t draw_after;
    };
    // Draws 5 and 9 both give animation 48 and stay as they were. A finish effect takes over from
    // the draw: it plays 49 and replaces the 2 with 5.
    for (const Case& c : {Case{0, 0, 44, 0}, Case{5, 0, 48, 5}, Case{9, 0, 48, 9}, Case{2, 1, 49, 5}}) {
        SCOPED_TRACE(testing::Message() << "draw " << int(c.draw) << " finish " << int(c.finish));
        fighter_set_levels(f2(), 1, 4, 2, 2);
        v()->win_pose_draw = c.draw;
        game()->finish_effect = c.finish;
        fighter02_win_pose(f2());
        EXPECT_EQ(v()->state[3], 3);
        EXPECT_EQ(v()->animation_number, c.animation);
        EXPECT_EQ(v()->win_pose_draw, c.draw_after);
    }
}

// Covers the choice of the throw variant, the punch throw's mark and cue, the end of the kick
// throw and a variant number outside the table.
TEST_F(Fighter02, TheThrowsByPostureAndKind) {
    KitFighter k = fighter2();
    // The punch throw's frames: a mark of 3 on the second, the cue on the third of four.
    KitAnimation& punch = k.banks[2][0];
    // The last frame is copied while it still has no cue, and the cue moves to the third frame
    // afterwards. In the other order the added fourth frame would carry a cue too.
    punch.frames.push_back(punch.frames[2]);
    punch.frames[1].cue = 0;
    punch.frames[1].mark = 3;
    punch.frames[2].cue = 1;
    reset_records();
    kit_load_fighter(0, k);
    kit_load_fighter(1, kit_fighter_standard(12));
    struct Case {
        const char* name;
        uint8_t posture, kind;
        uint16_t held;
        uint8_t number;
        uint32_t model;
        uint8_t faces_right_after;
    };
    // On the ground the kind picks variant 0 or 2, with animations 0 and 3. In the air both kinds
    // give variant 1, and there back (8) turns the fighter round, while the ground rows hold back
    // too and keep their facing.
    const Case cases[] = {
        {"the punch throw", 0, 0, 8, 0, 200, 1},
        {"the kick throw", 0, 1, 8, 2, 203, 1},
        {"the air throw", 1, 0, 0, 1, 201, 1},
        {"the air throw with back held turns round", 1, 1, 8, 1, 201, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fighter_set_levels(f2(), 1, 2, 3, 0);
        v()->faces_right = 1;
        v()->attack_posture = c.posture;
        v()->throw_kind = c.kind;
        v()->held_for_moves = c.held;
        // A leftover value from another use of the field, so the check below shows that the
        // throw's start clears it.
        v()->fighter02_part = 7;
        fighter02_throw_steps(f2());
        EXPECT_EQ(v()->state[3], 1);
        EXPECT_EQ(v()->fighter02_part, 0);
        EXPECT_EQ(v()->number, c.number);
        EXPECT_EQ(v()->frame_model, c.model);
        EXPECT_EQ(v()->faces_right, c.faces_right_after);
    }
    // The punch throw: the mark moves the thrower back, the cue grabs in front.
    fighter_set_levels(f2(), 1, 2, 3, 0);
    v()->attack_posture = 0;
    v()->throw_kind = 0;
    v()->faces_right = 1;
    v()->x_fixed = 0;
    v()->draw_order_override = 0;
    fighter02_throw_steps(f2());
    int32_t moved = 0;
    // Frames last 2 steps, so four calls pass the marked second frame and reach the cue on the
    // third. The marked frame is there for two of them, yet the sum is 3 pixels and not 6: the
    // mark moves the thrower once.
    for (int i = 0; i < 4; ++i) {
        const int32_t x = v()->x_fixed;
        fighter02_throw_steps(f2());
        moved += v()->x_fixed - x;
    }
    EXPECT_EQ(moved, -3 * 0x10000) << "three pixels toward the back";
    EXPECT_EQ(v()->draw_order_override, 1);
    // The kick throw ends with the opponent invulnerable.
    fighter_set_levels(f2(), 1, 2, 3, 0);
    v()->throw_kind = 1;
    fighter(1)->invulnerable = 0;
    // Stops when state[1] leaves 2, the throw, or after 12 steps, so a throw that did not end
    // would fail the check below instead of looping.
    for (int i = 0; i < 12 && v()->state[1] == 2; ++i)
        fighter02_throw_steps(f2());
    EXPECT_EQ(memcmp(v()->state, "\x01\x00\x00\x00", 4), 0);
    EXPECT_EQ(fighter(1)->invulnerable, 1);
    // A throw variant past the three runs nothing.
    fighter_set_levels(f2(), 1, 2, 3, 1);
    // State[3] is already 1, past the step that chooses the variant, so the 9 is still there when
    // the steps look it up.
    v()->number = 9;
    const uint32_t model = v()->frame_model;
    fighter02_throw_steps(f2());
    EXPECT_EQ(v()->frame_model, model);
}

// Runs the intro object from the other side of the signals: it falls in, waits for action_timer_2,
// moves on, and is knocked away when character_flag is set.
TEST_F(Fighter02, TheIntroObjectFallsInFromBehindWaitsAndIsKnockedAway) {
    reset_records();
    kit_load_fighter(0, fighter2());
    kit_load_fighter(1, kit_fighter_standard(23));
    fighter_set_levels(f2(), 1, 4, 0, 0);
    v()->faces_right = 1;
    v()->x_fixed = 0;
    v()->y_fixed = 0;
    v()->floor_y = 0;
    fighter02_intro_pose(f2()); // chooses variant 2 (part 0 -> 1)
    // Skips the fighter's wait, so the next call makes the object straight away.
    v()->action_timer = 0;
    fighter02_intro_pose(f2()); // the object
    ASSERT_EQ(kit_live_objects(v()->side, 0, 110), 1);
    const LayerObjects* lists = reinterpret_cast<const LayerObjects*>(gmem_layer_objects());
    Object* o = nullptr;
    for (Object* p = lists->first[0]; p; p = view(p)->next)
        if (view(p)->routine == 110) o = p;
    ASSERT_NE(o, nullptr);
    ObjectView* ov = view(o);
    // At a scale of 1 the start position can be read directly as 128 pixels behind the fighter and
    // 64 up.
    ov->scale[0] = ov->scale[1] = 1.0f;
    // Calls the kind's routine directly, so the object advances without the fighter's steps and
    // the signals change only where the test sets them.
    auto run = [&] { ObjectKindTable[110](o, 110); };
    run(); // init
    EXPECT_EQ(ov->whole_x, -128) << "behind a fighter facing right";
    EXPECT_EQ(ov->whole_y, 64);
    EXPECT_EQ(ov->frame_model, 300);
    int frames = 0;
    while (ov->stage == 0 && frames < 200) {
        run();
        ++frames;
    }
    EXPECT_EQ(ov->stage, 1) << "landed";
    EXPECT_EQ(ov->frame_model, 301);
    run();
    EXPECT_EQ(ov->stage, 1) << "waits for the signal";
    v()->action_timer_2 = 1;
    run();
    EXPECT_EQ(ov->stage, 2);
    EXPECT_EQ(ov->frame_model, 303);
    v()->character_flag = 1;
    run();
    EXPECT_EQ(ov->stage, 3);
    EXPECT_EQ(ov->frame_model, 302);
    // The owner faces right, so away from the facing is -4.0. The record is read through the
    // fighter's view because that is where speed_x is found.
    EXPECT_EQ(view(reinterpret_cast<Fighter*>(o))->speed_x, -0x40000) << "away from the facing";
    // A team change (the owner's character no longer the object's) frees it at once.
    v()->character = 9;
    // The object compares its owner's character before its stage work, so it goes although it is
    // still flying in stage 3.
    run();
    EXPECT_EQ(kit_live_objects(v()->side, 0, 110), 0);
}

// ---------------------------------------------------------------- through the harness

struct Fight02 {
    KitFight fight;
    Fight02() : fight(fighter2(), kit_fighter_standard(12), kit_module_fight_options()) {}
    FighterView* f() { return fight.fighter(0); }
    // Brings fighter 0 back to standing with no attack and no shot, so a move started by one case
    // cannot block the next. The four frames let the fight settle before new input is given.
    void stand() {
        fighter_set_levels(fight.record(0), 1, 0, 0, 0);
        f()->attacking = 0;
        f()->projectiles = 0;
        fight.run(4);
    }
};

// One input contains the motions of both super 5 and special 2, so what starts depends on the
// order of the checks and on their conditions.
TEST(Fighter02Commands, TheChecksRunInTheModulesOrder) {
    struct Case {
        const char* name;
        uint16_t meter;
        uint8_t projectiles;
        uint8_t r2;
        uint16_t move;
    };
    // One level of super costs 56 in groove 0. With 56 the super is tried first and taken, with 55
    // it falls through to the special, and a shot out closes both although the meter is enough.
    const Case cases[] = {
        {"the super's meter: super 5 wins over special 2", 56, 0, 8, 5},
        {"one below it: special 2", 55, 0, 7, 2},
        {"a shot out: neither", 56, 1, 0, 0xFFFF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        kit_reset();
        Fight02 s;
        ASSERT_EQ(s.fight.ready(), 1);
        s.f()->groove = 0;
        s.f()->meter = c.meter;
        s.f()->projectiles = c.projectiles;
        // 0xFFFF is no move's number, so a value left from before cannot pass for a started move,
        // above all not for move 0.
        s.f()->move_number = 0xFFFF;
        s.fight.press(0, kit_motion("b db d df f d df+P", s.fight.faces_right(0)));
        int started = 0;
        for (int i = 0; i < 20 && !started; ++i) {
            s.fight.run(1);
            started = s.f()->state[2] == 7 || s.f()->state[2] == 8;
        }
        if (c.move == 0xFFFF) {
            EXPECT_EQ(started, 0);
            continue;
        }
        EXPECT_EQ(s.f()->state[2], c.r2);
        EXPECT_EQ(s.f()->move_number, c.move);
    }
    kit_reset();
}

// Gives the inputs through the whole fight loop: down held for 59 and 60 frames before up with a
// kick, where just 60 starts move 0, and then five separate light kicks for move 4.
TEST(Fighter02Commands, TheChargedKickAndTheMashedKick) {
    kit_reset();
    Fight02 s;
    ASSERT_EQ(s.fight.ready(), 1);
    for (int held : {59, 60}) {
        SCOPED_TRACE(held);
        s.stand();
        s.f()->move_number = 0xFFFF;
        s.fight.hold(0, 2, held); // down
        s.fight.press(0, kit_motion("u+K", s.fight.faces_right(0)));
        s.fight.run(held + 2);
        if (held == 60) {
            EXPECT_EQ(s.f()->state[2], 7);
            EXPECT_EQ(s.f()->move_number, 0);
        } else {
            EXPECT_NE(s.f()->move_number, 0);
        }
    }
    s.stand();
    s.f()->move_number = 0xFFFF;
    // The kick is held for one frame and released for ten, so that it counts as five presses and
    // not as one long hold.
    for (int i = 0; i < 5; ++i) {
        s.fight.hold(0, 0x10, 1);
        s.fight.hold(0, 0, 10);
    }
    int started = 0;
    for (int i = 0; i < 60 && !started; ++i) {
        s.fight.run(1);
        started = s.f()->state[2] == 7 && s.f()->move_number == 4;
    }
    EXPECT_EQ(started, 1) << "five kicks, each 11 frames after the last";
    kit_reset();
}

TEST(Fighter02Commands, AFightWithItsMovesGivesTheSameBytesTwiceAndThroughASave) {
    KitFightScript script = kit_module_fight_script(fighter2(), 120);
    // The 60 words of 2 hold down for exactly the charge that the following up and kick needs. The
    // neutral stretches leave time for a move to play before the next input comes.
    kit_script_append(script, 0,
                      {kit_motion("n", 1, 4), kit_motion("b db d df+P", 1), kit_motion("n", 1, 30),
                       kit_motion("d d f d df+K", 1), kit_motion("n", 1, 40), std::vector<uint16_t>(60, 2),
                       kit_motion("u+K", 1)});
    const KitChecks checks = kit_fight_checks(script, 240, 50, 150);
    EXPECT_EQ(checks.twice.equal, 1) << checks.twice.report;
    EXPECT_EQ(checks.through_save.equal, 1) << checks.through_save.report;
    kit_reset();
}

// The charged and mashed kicks fed straight into the command check a frame at a time (facing
// right with the opponent on the right, so raw, by-facing and by-position words agree): the
// charge's 60 frames become 1 in a custom combo, and both run with a shot out.
TEST_F(Fighter02, TheChargeTakesOneFrameInACustomComboAndTheChargeAndMashRunWithAShotOut) {
    // Builds down for the given number of frames, followed by two frames of up with the light kick
    // (1 | 0x10).
    auto charge = [](int frames) {
        std::vector<uint16_t> held(size_t(frames), 2);
        held.insert(held.end(), 2, uint16_t(1 | 0x10));
        return held;
    };
    std::vector<uint16_t> mash;
    for (int i = 0; i < 5; ++i) {
        mash.push_back(0x10);
        mash.insert(mash.end(), 10, 0);
    }
    struct Case {
        const char* name;
        std::vector<uint16_t> held;
        uint16_t custom_combo_time;
        uint8_t projectiles;
        uint16_t move; // 0xFFFF: none
    };
    const Case cases[] = {
        {"down 59 frames", charge(59), 0, 0, 0xFFFF},
        {"down 60 frames", charge(60), 0, 0, 0},
        {"down 1 frame", charge(1), 0, 0, 0xFFFF},
        {"down 1 frame in a custom combo", charge(1), 100, 0, 0},
        {"down 60 frames with a shot out", charge(60), 0, 1, 0},
        {"five kicks with a shot out", mash, 0, 1, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fighter_set_levels(f2(), 1, 0, 0, 0);
        // The inputs remembered from one row must not reach the next. Without the reset, the 60
        // frames of down in the second row could serve as the charge for the third, which expects
        // no move.
        cmd_reset_inputs(f2());
        v()->groove = 0;
        v()->meter = 0;
        v()->attacking = 0;
        v()->move_number = 0xFFFF;
        v()->custom_combo_time = c.custom_combo_time;
        v()->projectiles = c.projectiles;
        feed_held(c.held, fighter02_command_check);
        if (c.move == 0xFFFF) {
            EXPECT_EQ(v()->state[2], 0);
            continue;
        }
        EXPECT_EQ(v()->state[2], 7);
        EXPECT_EQ(v()->move_number, c.move);
    }
}

// The charge kick: the wind-up, then the carry at 3.5 that lasts strength + 1 frames past its
// animation's end, then the landing at 2.0 with animation 10 + strength, whichever way it faces.
// The carry's count ends at 1 or below, so a loaded 0 or less lands at once.
TEST_F(Fighter02, TheChargeKickCarriesStrengthPlusOneFramesPastItsAnimation) {
    struct Case {
        uint8_t strength, faces_right;
        uint8_t zero_loaded; // the count is 0 in the carry (as a state may load)
        int frames_ended;
    };
    const Case cases[] = {{0, 1, 0, 1}, {1, 0, 0, 2}, {2, 1, 0, 3}, {2, 0, 0, 3}, {1, 1, 1, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "strength " << int(c.strength) << " facing right "
                                        << int(c.faces_right) << " zero loaded " << int(c.zero_loaded));
        start_move(7, 0, c.strength);
        v()->faces_right = c.faces_right;
        v()->x_fixed = 0;
        fighter02_special_steps(f2());
        EXPECT_EQ(v()->animation_number, 4u + c.strength);
        EXPECT_EQ(v()->counts_as_crouching, 1);
        frames_at_step(fighter02_special_steps, 1, 20);
        ASSERT_EQ(v()->state[3], 2);
        EXPECT_EQ(v()->airborne, 1);
        // The speed is kept positive in both facings here and the sign is applied when the fighter
        // moves, as the check on x below shows. The dashing super differs: it stores a speed that
        // is already mirrored.
        EXPECT_EQ(v()->speed_x, 0x38000);
        EXPECT_EQ(v()->action_timer, c.strength + 1);
        EXPECT_EQ(v()->animation_number, 7u + c.strength);
        if (c.zero_loaded) v()->action_timer = 0;
        const int32_t x_before = v()->x_fixed;
        int ended = 0, frames = 0;
        // The state is tested first, so frames is not raised by the check that finds the step
        // over. It therefore equals the number of calls, which the distance below relies on.
        while (v()->state[3] == 2 && frames++ < 300) {
            fighter02_special_steps(f2());
            // The call that leaves the step is counted by the state, because the landing has set a
            // new animation by then and fighter_animation_ended would no longer speak of the
            // carry.
            if (v()->state[3] != 2 || fighter_animation_ended(f2())) ++ended; // frames past the end
        }
        EXPECT_EQ(ended, c.frames_ended);
        // The call that lands still moves by 3.5 before the speed drops to 2.0, so the distance
        // includes it.
        EXPECT_EQ(v()->x_fixed - x_before, (c.faces_right ? 1 : -1) * frames * 0x38000) << "3.5 a frame";
        EXPECT_EQ(v()->state[3], 3);
        EXPECT_EQ(v()->airborne, 0);
        EXPECT_EQ(v()->speed_x, 0x20000);
        EXPECT_EQ(v()->animation_number, 10u + c.strength);
    }
}

// The dashing super's flash pieces lie 41 pixels in front of the fighter (-41 toward its back)
// and 14 up, whichever way it faces.
TEST_F(Fighter02, TheDashingSupersFlashPiecesLieAtMinus41And14) {
    for (uint8_t facing : {1, 0}) {
        SCOPED_TRACE(facing ? "facing right" : "facing left");
        // Empties the pool so that pieces from the other facing, which lie on the other side, are
        // not found in the list.
        obj_pool_init();
        v()->faces_right = facing;
        v()->x_fixed = 100 * 0x10000;
        v()->y_fixed = 0;
        v()->meter = 200;
        start_move(8, 3, 0);
        fighter02_special_steps(f2()); // the start
        fighter02_special_steps(f2());
        fighter02_special_steps(f2()); // the cue: the flash
        ASSERT_EQ(v()->super_flash, 1);
        int pieces = 0;
        const LayerObjects* lists = reinterpret_cast<const LayerObjects*>(gmem_layer_objects());
        for (const Object* o = lists->first[3]; o && pieces < 100; o = view(o)->next) {
            if (view(o)->routine != 64) continue;
            ++pieces;
            // With the fighter at x 100, 41 in front is 141 facing right and 59 facing left.
            EXPECT_EQ(view(o)->whole_x, facing ? 141 : 59);
            EXPECT_EQ(view(o)->whole_y, 14);
        }
        // Without this the test would also pass if the flash made no pieces, since the checks in
        // the loop would not run.
        EXPECT_GT(pieces, 0);
    }
}

// The meter: a special's start gains 4 but in grooves 3 and 5; in groove 0 a super pays 56 for
// each level.
TEST_F(Fighter02, TheMeterGainedBySpecialsAndPaidBySupersByGroove) {
    struct Case {
        uint8_t r2;
        uint16_t move;
        uint8_t strength, groove;
        int change;
    };
    // Slot 7 rows are specials and slot 8 rows supers. The strength of a super is its level less
    // one, so strengths 0, 1 and 2 pay 56, 112 and 168, the same for moves 3 and 5.
    const Case cases[] = {{7, 2, 0, 0, 4},   {7, 2, 0, 1, 4},    {7, 2, 0, 2, 4},    {7, 2, 0, 3, 0},
                          {7, 2, 0, 4, 4},   {7, 2, 0, 5, 0},    {7, 0, 1, 3, 0},    {7, 4, 2, 0, 4},
                          {8, 3, 0, 0, -56}, {8, 3, 1, 0, -112}, {8, 3, 2, 0, -168}, {8, 5, 0, 0, -56},
                          {8, 5, 2, 0, -168}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "move " << c.move << " strength " << int(c.strength) << " groove " << int(c.groove));
        // 168 is 3 x 56, so the strongest super can just be paid and leaves 0. A special starts at
        // 100, where a gain of 4 cannot be cut off by the top of the gauge.
        const int16_t meter = c.r2 == 8 ? 168 : 100; // a full groove-0 gauge; a special below every top
        v()->groove = c.groove;
        v()->meter = meter;
        v()->max_mode = 0;
        v()->custom_combo_time = 0;
        start_move(c.r2, c.move, c.strength);
        fighter02_special_steps(f2());
        EXPECT_EQ(v()->meter - meter, c.change);
    }
}

} // namespace
