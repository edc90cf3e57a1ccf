// Fighter 5's module on builder fighters: the normals by back held, the slide and the dives by
// height, the command check's order and the teleports' two buttons, once a jump in the air, the
// teleports' travel, fade and facing, the air taunt's fall and steering, the shots' and riders'
// lives, counts and re-arm, the moves that wait on the newest shot, the throws, the intro (one
// draw) and its object, the win poses, the computer's answers and the tables' bounds; a fight
// with its teleport gives the same bytes twice and through a save.
#include "game/effects/matchobj.h"
#include "game/fighters/command.h"
#include "game/fighters/engine.h"
#include "game/fighters/fighter.h"
#include "game/fighters/fighter_throws.h"
#include "game/fighters/hit.h"
#include "game/fighters/modules/fighter05.h"
#include "game/fighters/modules/module_list.h"
#include "game/fighters/modules/module_steps.h"
#include "game/fighters/modules/tests/module_log_watch.h"
#include "game/testkit/kit_cpu.h"
#include "game/testkit/kit_fight.h"
#include "game/testkit/kit_module_test.h"
#include "runtime/anim.h"
#include "runtime/game_tables.h"
#include "runtime/gmath.h"
#include "runtime/objects.h"
#include <string.h>
#include <vector>

namespace {

// Fighter 5 with 50 special animations of four frames of 2 that end, a cue on the second
// (model 200 + n); the teleport's vanish (7) and reappearance (8) twelve frames of 2; bank 0 up
// to 90 with the intros' and win poses' animations ending, cue 1 on their second frame; 30
// object and boxed animations of two frames.
KitFighter fighter5(void) {
    KitFighter k = kit_fighter_standard(5);
    k.banks[2] = kit_animations(50, 4, 2, 200, 1);
    // The range of four-frame animations goes in first so that the two teleport entries can be
    // overwritten by index afterwards; the other way round they would be lost.
    k.banks[2][7] = kit_animations(1, 12, 2)[0];
    k.banks[2][8] = kit_animations(1, 12, 2)[0];
    std::vector<KitAnimation> poses = kit_animations(90, 4, 2, 100, 1);
    // Appending starts at the standard fighter's own size, so pose n lands at index n and the
    // entries already there are kept. The loop after it then overwrites the few existing ones
    // whose cue and ending the intro and win pose tests count on.
    for (size_t n = k.banks[0].size(); n < poses.size(); ++n)
        k.banks[0].push_back(poses[n]);
    for (int n : {36, 44, 45, 46, 47, 48, 49, 80})
        k.banks[0][size_t(n)] = poses[size_t(n)];
    k.object_animations = kit_animations(30, 2, 2, 300);
    k.boxed_animations = k.object_animations;
    // Slots added by the resize are copies of entry 0, so an attack number up to 55 always finds
    // an animation. The tests tell attacks apart by animation number, not by content.
    k.banks[3].resize(56, k.banks[3][0]); // its own attacks 30-38 and the dives 51-54
    k.hits.resize(6, k.hits[1]);
    return k;
}

// Copies the field's bytes into a float instead of converting its value: the rate is kept as the
// bit pattern of a float, so a plain cast would give a meaningless number.
float rate_of(const FighterView* f) {
    float r;
    memcpy(&r, &f->animation_rate, sizeof r);
    return r;
}

// Loads fighter 5 into slot 0 before each test with a fixed random seed, so draws repeat. The
// screen reaches 4000 either way because shots end once out of view: the fastest one here flies 5
// pixels a frame for 501 frames from 89, to 2594, and must still be in view.
class Fighter05 : public KitModuleTest {
  protected:
    void SetUp() override {
        KitModuleTest::SetUp();
        load(fighter5());
        set_random(0x1234);
        kit_module_screen(-4000, 4000);
        v()->groove = 0;
    }
    static Fighter* f5() { return record(0); }
    static void step() { fighter05_special_steps(f5()); }
    static std::vector<Fighter*> shots() { return KitModuleTest::shots(117); }
    static void frame() {
        step();
        for (Fighter* s : shots())
            run_shot(s);
    }
    // Puts the fighter in the standing state with an empty input history and 0xFFFF as its move, a
    // number no command gives, so a test can tell that nothing started.
    static void stand() {
        fighter_set_levels(f5(), 1, 0, 0, 0);
        cmd_reset_inputs(f5());
        v()->move_number = 0xFFFF;
        v()->airborne = 0;
    }
    // Re-enters the jump state at height 120 and clears the inputs and the move, but leaves
    // air_move_used alone. The test of one air teleport a jump depends on that: a second call
    // stands for the same jump going on.
    static void jump() {
        fighter_set_levels(f5(), 1, 0, 3, 1);
        cmd_reset_inputs(f5());
        v()->move_number = 0xFFFF;
        v()->airborne = 1;
        v()->y_fixed = 120 << 16;
    }
    // The taunt press: the taunt button, or Start with light kick held (the port's rule picks).
    static void taunt() { feed_held({LIGHT_KICK, uint16_t(0xC000 | LIGHT_KICK)}, fighter05_command_check); }
};

TEST_F(Fighter05, TheModuleIsRegisteredForItsRowAndItsTwoKinds) {
    EXPECT_EQ(fighter_descriptors[5]->setup, fighter_slot_empty);
    EXPECT_EQ(fighter_descriptors[5]->jump_attack_start, fighter05_jump_attack_start);
    EXPECT_EQ(fighter_descriptors[5]->intro_pose, fighter05_intro_pose);
    EXPECT_EQ(fighter_descriptors[5]->cpu_special_steps, nullptr) << "a computer runs slot 7";
    // Kind 116 is the object the intro drops and kind 117 the shots; the tests below look their
    // records up by these numbers.
    EXPECT_NE(ObjectKindTable[116], nullptr);
    EXPECT_NE(ObjectKindTable[117], nullptr);
}

// Back held gives the close standing attack, the ordinary crouching ones; anything else the far
// one whatever the distance, its own crouching punches and the slide.
TEST_F(Fighter05, TheNormalsChooseByBackHeldNotByDistance) {
    // One press: the posture, button and stick direction that go in, and the step, attack
    // animation and speed that must come out of fighter05_ground_attack.
    struct Case {
        const char* name;
        uint8_t posture, kick, strength;
        uint16_t held, distance;
        uint8_t r3;
        int attack; // -1: nothing starts
        int32_t speed_x;
    };
    const Case cases[] = {
        {"light punch, back", 0, 0, 0, BACK, 200, 1, 0, 0},
        {"light punch, neutral and close", 0, 0, 0, 0, 0, 1, 1, 0},
        {"heavy punch, forward", 0, 0, 2, FORWARD, 0, 1, 5, 0},
        {"medium kick, back", 0, 1, 1, BACK, 0, 1, 8, 0},
        {"medium kick, neutral", 0, 1, 1, 0, 0, 1, 9, 0},
        {"crouching heavy punch, back", 1, 0, 2, DOWN_BACK, 0, 1, 14, 0},
        {"crouching light punch", 1, 0, 0, DOWN, 0, 1, 30, 0},
        {"crouching medium kick, back", 1, 1, 1, DOWN_BACK, 0, 1, 16, 0},
        {"the light slide", 1, 1, 0, DOWN, 0, 2, 33, 0x80000},
        {"the medium slide", 1, 1, 1, DOWN, 0, 2, 34, 0x98000},
        {"the heavy slide", 1, 1, 2, DOWN_FORWARD, 0, 2, 35, 0xB0000},
        {"a strength past heavy", 0, 0, 3, 0, 0, 1, -1, 0},
        {"a slide past heavy", 1, 1, 7, DOWN, 0, 1, -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fighter_set_levels(f5(), 1, 0, 5, 0);
        // Animation 7 marks the state before the press. No row expects attack 7, so finding it
        // afterwards means that the strength had no attack and nothing was started, though the
        // step still moves on to 1.
        anim_set_fighter(f5(), 0, 7);
        v()->speed_x = v()->accel_x = 0;
        set_attack(c.posture, c.kick, c.strength);
        v()->held_for_moves = c.held;
        v()->distance = c.distance;
        fighter05_ground_attack(f5());
        EXPECT_EQ(v()->state[3], c.r3);
        EXPECT_EQ(v()->animation_number, c.attack < 0 ? 7u : uint32_t(c.attack));
        EXPECT_EQ(v()->crouching, c.posture);
        EXPECT_EQ(v()->speed_x, c.speed_x);
        // Slides start at 8, 9.5 or 11 pixels a frame by strength and lose one pixel a frame; the
        // other attacks must leave both fields at the zero set above.
        EXPECT_EQ(v()->accel_x, c.speed_x ? -0x10000 : 0);
    }
}

TEST_F(Fighter05, TheSlideMovesOnCuedFramesAndRecoversOnceItsSpeedIsSpent) {
    KitFighter k = fighter5();
    // Thirty frames of 1 outlast the twelve-frame slide, so what ends it here is the spent speed
    // and not the end of its animation.
    for (int n : {33, 34, 35})
        k.banks[3][size_t(n)] = kit_animations(1, 30, 1, -1, -1)[0];
    // The slide moves on cued frames alone, so the heavy one gets a cue on each frame to make the
    // distance a plain sum of its speeds.
    for (KitFrame& fr : k.banks[3][35].frames)
        fr.cue = 1; // every frame moves
    load(k);
    fighter_set_levels(f5(), 1, 0, 5, 0);
    set_attack(1, 1, 2);
    v()->held_for_moves = DOWN;
    v()->x_fixed = 0;
    fighter05_ground_attack(f5());
    int frames = 0;
    // Step 2 is the slide and step 1 the recovery, so the loop counts slide frames after the
    // starting call. The limit of 40 turns a slide that does not end into a failed count and not a
    // hang.
    while (v()->state[3] == 2 && frames++ < 40)
        fighter05_ground_attack(f5());
    EXPECT_EQ(v()->state[3], 1);
    EXPECT_EQ(v()->animation_number, 38u) << "the recovery (3, 36 + s)";
    EXPECT_EQ(v()->speed_x, 0) << "stopped";
    // 11 + 10 + ... + 1 + 0 pixels on twelve cued frames, the speed then below 0.
    EXPECT_EQ(v()->x_fixed, 66 << 16);
    EXPECT_EQ(frames, 12);
}

TEST_F(Fighter05, AJumpsDownAttackDivesOnlyAboveFortyEight) {
    // One air attack: button, stick, height and jump direction in; state, attack and speeds out.
    // Speeds are written for facing right and mirrored in the check.
    struct Case {
        const char* name;
        uint8_t kick, strength;
        uint16_t held;
        int16_t y;
        uint8_t direction;
        uint8_t r2, r3;
        uint32_t attack;
        int32_t speed_x, speed_y;
    };
    // The jump attacks in these rows follow one sum: 18 for a punch or 21 for a kick, plus the
    // strength, plus 6 in a direction jump, plus 21 unless back is held. A heavy kick in a
    // direction jump with forward gives 21 + 2 + 6 + 21 = 50; a heavy punch with back gives 18 + 2
    // + 6 = 26.
    const Case cases[] = {
        {"light kick dive at 49", 1, 0, DOWN, 49, 0, 5, 0, 52, 0x54000, -0x1F000},
        {"heavy kick dive", 1, 2, DOWN_BACK, 90, 1, 5, 0, 54, 0x14000, -0x3D000},
        {"kick at 48: a jump attack", 1, 0, DOWN, 48, 0, 3, 3, 21 + 21, 0, 0},
        {"heavy punch dive", 0, 2, DOWN, 49, 0, 5, 0, 51, 0x54000, -0x1F000},
        {"medium punch with down: a jump attack", 0, 1, DOWN, 90, 0, 3, 3, 19 + 21, 0, 0},
        {"back held, neutral jump kick", 1, 1, BACK, 90, 0, 3, 3, 22, 0, 0},
        {"back held, direction jump punch", 0, 2, BACK, 90, 1, 3, 3, 26, 0, 0},
        {"forward, direction jump kick", 1, 2, FORWARD, 90, 1, 3, 3, 29 + 21, 0, 0},
    };
    for (int right = 0; right < 2; ++right)
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.name << (right ? ", facing right" : ", facing left"));
            fighter_set_levels(f5(), 1, 0, 3, 1);
            v()->faces_right = uint8_t(right);
            // Cleared before each row, because a dive sets the posture to 2 and a jump attack must
            // leave it as it was; a dive's 2 from the row before would hide that.
            v()->attack_posture = 0;
            v()->speed_x = v()->speed_y = 0;
            set_attack(0, c.kick, c.strength);
            v()->held_for_moves = c.held;
            v()->direction = c.direction;
            // The rows at 48 and 49 fix the limit: at 48 pixels a kick with down is still a jump
            // attack, one pixel higher it is a dive.
            v()->y_fixed = c.y << 16;
            fighter05_jump_attack_start(f5());
            EXPECT_EQ(v()->state[2], c.r2);
            EXPECT_EQ(v()->state[3], c.r3);
            EXPECT_EQ(v()->animation_number, c.attack);
            EXPECT_EQ(v()->attack_posture, c.r2 == 5 ? 2 : 0);
            // A dive's forward speed follows the facing while its fall does not. The plain dive
            // goes 5.25 forward and 1.9375 down a frame, the one with down and back 1.25 forward
            // and 3.8125 down.
            EXPECT_EQ(v()->speed_x, right ? c.speed_x : -c.speed_x);
            EXPECT_EQ(v()->speed_y, c.speed_y);
        }
}

TEST_F(Fighter05, ADiveLandsIntoTheLandingWithFiveMoreFramesOfWait) {
    fighter_set_levels(f5(), 1, 0, 3, 1);
    v()->y_fixed = 60 << 16;
    set_attack(0, 1, 2);
    v()->held_for_moves = DOWN;
    fighter05_jump_attack_start(f5());
    int frames = 0;
    // A dive runs in state (1, 0, 5), the one the ground attacks use, so fighter05_ground_attack
    // steps it until it touches the floor and leaves that state.
    while (v()->state[2] == 5 && frames++ < 100)
        fighter05_ground_attack(f5());
    EXPECT_EQ(memcmp(v()->state, "\x01\x00\x03\x02", 4), 0) << "the landing";
    EXPECT_EQ(v()->wait_timer, 5);
    EXPECT_EQ(v()->airborne, 0);
}

TEST(Fighter05Commands, TheSupersTheTeleportsAndTheSpecialsStartInTheirOrder) {
    struct Case {
        const char* name;
        const char* motion;
        uint16_t meter;
        uint8_t r2;
        uint16_t move;
    };
    // The order of the checks matters because a long motion contains a shorter one: super 9's
    // motion ends in move 1's. With 168 of meter the super takes it; with 56 the super is refused
    // and the same input falls through to move 1. Super 8 and super 10 need just 56.
    const Case cases[] = {
        {"super 9 with the full gauge", "f df d db b df d db b+P", 168, 8, 9},
        {"super 9's motion with a level: move 1 of its end", "f df d db b df d db b+P", 56, 7, 1},
        {"super 8", "d df f d df+P", 56, 8, 8},
        {"super 10", "d df f d df+K", 56, 8, 10},
        {"the forward teleport, punches", "f d df+PP", 0, 7, 3},
        {"the forward teleport, kicks", "f d df+KK", 0, 7, 3},
        {"the back teleport, punches", "b d db+PP", 0, 7, 7},
        {"the back teleport, kicks", "b d db+KK", 0, 7, 7},
        {"move 1", "f df d db b+P", 0, 7, 1},
        {"move 2", "f df d db b+K", 0, 7, 2},
        {"move 0", "qcf+P", 0, 7, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const KitStartedMove started = kit_module_motion_starts(fighter5(), c.motion, c.meter, 120);
        ASSERT_EQ(started.ready, 1);
        EXPECT_EQ(started.r2, c.r2);
        EXPECT_EQ(started.move, c.move);
    }
    // This test runs without the fixture, so it resets the kit itself.
    kit_reset();
}

// The same motion is fed with one and with two buttons: one must start nothing, two of a kind
// start move 3 forward or move 7 back. The strength comes out 0 even when a heavy button is among
// them, and the kick flag records which pair was pressed.
TEST_F(Fighter05, ATeleportNeedsTwoButtonsTogetherAndTakesStrengthZero) {
    struct Case {
        const char* name;
        std::vector<uint16_t> motion;
        uint16_t buttons;
        uint16_t move; // 0xFFFF: none
        uint8_t kick;
    };
    const Case cases[] = {
        {"one punch", {FORWARD, DOWN, DOWN_FORWARD}, HEAVY_PUNCH, 0xFFFF, 0},
        {"two punches", {FORWARD, DOWN, DOWN_FORWARD}, MEDIUM_PUNCH | HEAVY_PUNCH, 3, 0},
        {"two kicks", {FORWARD, DOWN, DOWN_FORWARD}, LIGHT_KICK | HEAVY_KICK, 3, 1},
        {"two punches back", {BACK, DOWN, DOWN_BACK}, LIGHT_PUNCH | HEAVY_PUNCH, 7, 0},
        {"one kick back", {BACK, DOWN, DOWN_BACK}, HEAVY_KICK, 0xFFFF, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        stand();
        // Starts facing away from the opponent, so that the facing of 1 checked below can only
        // come from the teleport's own turn on the ground.
        v()->faces_right = 0;
        v()->attack_is_kick = 0;
        feed_command(c.motion, c.buttons, fighter05_command_check);
        EXPECT_EQ(v()->move_number, c.move);
        if (c.move == 0xFFFF) continue;
        EXPECT_EQ(v()->state[2], 7);
        EXPECT_EQ(v()->attack_strength, 0);
        EXPECT_EQ(v()->attack_is_kick, c.kick);
        EXPECT_EQ(v()->attacking, 0);
        EXPECT_EQ(v()->faces_right, 1) << "on the ground it faces the opponent";
        EXPECT_EQ(v()->air_move_used, 0);
    }
}

// After an air teleport neither a second nor the air taunt starts until the engine resets the
// action fields, as at the landing.
TEST_F(Fighter05, OneAirTeleportAJumpBarsTheNextAndTheAirTauntUntilTheReset) {
    jump();
    v()->faces_right = 0; // kept in the air
    feed_command({FORWARD, DOWN, DOWN_FORWARD}, LIGHT_PUNCH | MEDIUM_PUNCH, fighter05_command_check);
    ASSERT_EQ(v()->move_number, 3);
    EXPECT_EQ(v()->state[2], 7);
    EXPECT_EQ(v()->air_move_used, 1);
    EXPECT_EQ(v()->faces_right, 0);
    jump();
    feed_command({BACK, DOWN, DOWN_BACK}, LIGHT_KICK | MEDIUM_KICK, fighter05_command_check);
    EXPECT_EQ(v()->move_number, 0xFFFF) << "no second air teleport";
    jump();
    taunt();
    EXPECT_EQ(v()->move_number, 0xFFFF) << "no air taunt";
    // The reset clears the flag, and the taunt that was refused two presses ago now starts.
    fighter_reset_action_state(f5());
    EXPECT_EQ(v()->air_move_used, 0);
    jump();
    taunt();
    EXPECT_EQ(v()->move_number, 5) << "the air taunt";
    // The same press gives move 4 on the ground and move 5 in the air, so the airborne flag alone
    // picks the taunt.
    stand();
    taunt();
    EXPECT_EQ(v()->move_number, 4) << "the ground taunt";
}

// Move 3 moves 34 times by its speed (4 or 8 forward), move 7 25 times (112 or 240 toward its
// back); the fade runs 10 down to 0, then 0 up to 20; y never changes; it ends facing the
// opponent.
TEST_F(Fighter05, TheTeleportsTravelFadeAndTurnToTheOpponent) {
    // One teleport form: the move, whether kicks asked for it, how many frames move it and by how
    // many pixels each. A negative speed goes toward the fighter's back.
    struct Case {
        uint16_t move;
        uint8_t kick;
        int moves;
        int32_t speed;
    };
    const Case cases[] = {{3, 0, 34, 4},  {3, 1, 34, 8},    {11, 0, 34, 4},
                          {12, 1, 34, 8}, {7, 0, 25, -112}, {7, 1, 25, -240}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "move " << c.move << (c.kick ? " kick" : " punch"));
        // A fresh load for each row, since the teleport before it left its position, facing and
        // fade behind.
        load(fighter5());
        start_move(7, c.move, 0);
        v()->attack_is_kick = c.kick;
        v()->x_fixed = 0;
        v()->y_fixed = 30 << 16;
        v()->airborne = 0;
        fighter(1)->x_fixed = 100 << 16;
        int moved = 0, frames = 0, pass = 1;
        std::vector<uint32_t> fades;
        while (v()->state[2] == 7 && frames++ < 400) {
            const int32_t x = v()->x_fixed;
            step();
            // The step that ends the move already leaves state 7, and by then the flag may be
            // down, so that last frame is let through; one frame without it inside the move turns
            // pass to 0 for good.
            pass &= v()->state[2] != 7 || v()->pass_through == 1;
            // A frame that travels by the form's speed adds 1 and a still frame adds 0, so the sum
            // is the number of moving frames.
            moved += (v()->x_fixed - x) / (c.speed << 16);
            // Keeps the fade's values without repeats, whatever number of frames each one lasts.
            if (fades.empty() || fades.back() != v()->teleport_fade) fades.push_back(v()->teleport_fade);
            if (v()->state[2] == 7) {
                EXPECT_EQ(v()->y_fixed, 30 << 16);
            }
        }
        EXPECT_EQ(moved, c.moves);
        EXPECT_EQ(pass, 1) << "passes through the opponent every frame of the move";
        // The opponent's x in pixels as set above; the fighter itself started at 0.
        EXPECT_EQ(v()->teleport_from, 100);
        // 10 down to 0 is eleven values and 1 up to 20 is twenty more, 31 in all. The 0 at the
        // turn is stored once, at index 10, because a repeated value is not added.
        ASSERT_EQ(fades.size(), 31u);
        EXPECT_EQ(fades.front(), 10u);
        EXPECT_EQ(fades[10], 0u);
        EXPECT_EQ(fades.back(), 20u);
        EXPECT_EQ(v()->draw_mode, 0u);
        EXPECT_EQ(rate_of(v()), 1.0f);
        // The forward forms pass the opponent at 100: 34 x 4 is 136 and 34 x 8 is 272, so the
        // fighter must turn to face left. The back forms go away from it and stay on its left, so
        // the facing stays right.
        EXPECT_EQ(v()->faces_right, c.speed > 0 && c.moves * c.speed > 100 ? 0 : 1);
    }
}

TEST_F(Fighter05, AnAirTeleportHangsAtItsHeightThenFallsInTheJumpState) {
    start_move(7, 7, 0);
    v()->airborne = 1;
    v()->y_fixed = 80 << 16;
    v()->attack_is_kick = 0;
    int frames = 0;
    while (v()->state[2] == 7 && frames++ < 400) {
        step();
        if (v()->state[2] == 7) {
            EXPECT_EQ(v()->y_fixed, 80 << 16);
        }
    }
    // The teleport leaves for the jump state with downward acceleration of 0.3125 and no forward
    // speed, so it drops straight from where it reappeared. On the ground the same move ends with
    // draw mode 0.
    EXPECT_EQ(memcmp(v()->state, "\x01\x00\x03\x01", 4), 0);
    EXPECT_EQ(v()->accel_y, -0x5000);
    EXPECT_EQ(v()->speed_x, 0);
    EXPECT_EQ(v()->cancel_blocked, 0);
    EXPECT_EQ(v()->draw_mode, 32u) << "the fade's draw stays for the engine's air state";
}

// The air taunt falls at most about 2 a frame, a human steers it a quarter pixel a frame by the
// pad, and the jump state takes it over after 240 frames.
TEST_F(Fighter05, TheAirTauntFloatsDownSteeredForUpTo240Frames) {
    for (uint16_t pad : {0x0, 0x4, 0x8}) {
        SCOPED_TRACE(pad);
        start_move(7, 5, 0);
        v()->airborne = 1;
        // High enough that the floor cannot end the taunt first: about 2 pixels a frame over 240
        // frames is less than 490.
        v()->y_fixed = 2000 << 16;
        v()->x_fixed = 0;
        const uint16_t words[6] = {pad, pad, 0, 0, 0, 0};
        memcpy(v()->pad_buttons, words, sizeof words);
        // The first step sets the timer and a small rise of half a pixel a frame. It does not
        // steer yet, so the 240 frames counted below are all steered ones.
        step();
        EXPECT_EQ(v()->wait_timer, 240);
        EXPECT_EQ(v()->speed_y, 0x8000);
        int frames = 0;
        int32_t slowest = 0;
        while (v()->state[2] == 7 && frames++ < 400) {
            step();
            // Falling speeds are negative, so the smallest value seen is the fastest fall.
            slowest = v()->speed_y < slowest ? v()->speed_y : slowest;
        }
        EXPECT_EQ(frames, 240);
        EXPECT_GE(slowest, -0x20000 - 0x800) << "the fall stays near 2 a frame";
        EXPECT_EQ(memcmp(v()->state, "\x01\x00\x03\x03", 4), 0);
        const int32_t way = pad == 0x4 ? -1 : pad == 0x8 ? 1 : 0;
        // 240 frames at a quarter of a pixel make 60 pixels, toward minus x for pad word 0x4 and
        // plus x for 0x8, and none with the stick at rest.
        EXPECT_EQ(v()->x_fixed, way * 240 * 0x4000);
    }
    // Landing ends it at once.
    start_move(7, 5, 0, 1);
    // On the floor and moving down, with 100 frames still on the timer, so the landing is what
    // ends the taunt here and not its time.
    v()->y_fixed = 0;
    v()->speed_y = -0x10000;
    v()->wait_timer = 100;
    step();
    EXPECT_EQ(v()->state[2], 3);
}

TEST_F(Fighter05, TheProjectileFliesByStrengthAndFacingWithNoLifeLimit) {
    for (int right = 0; right < 2; ++right)
        for (uint8_t s = 0; s < 3; ++s) {
            SCOPED_TRACE(testing::Message() << int(s) << (right ? " right" : " left"));
            // The shot of the pass before is left in its ending state. Emptying the pool drops it
            // without running its end step, the step that lowers the owner's count, so the count
            // has to be cleared by hand as well.
            obj_shot_pool_init();
            v()->projectiles = 0;
            v()->faces_right = uint8_t(right);
            v()->attack_strength = s;
            v()->x_fixed = 0;
            Fighter* shot = fighter05_spawn_shot(f5(), 0);
            ASSERT_NE(shot, nullptr);
            EXPECT_EQ(v()->projectiles, 1);
            EXPECT_EQ(v()->newest_shot, shot);
            run_shot(shot);
            const int32_t speed = (3 + s) << 16;
            // The first run places the shot and sets its speed but does not move it; the second
            // run makes the first move. Speeds are 3, 4 and 5 pixels a frame by strength.
            EXPECT_EQ(view(shot)->speed_x, right ? speed : -speed);
            EXPECT_EQ(view(shot)->x_fixed, (right ? 89 : -89) * 0x10000) << "89 in front";
            run_shot(shot);
            EXPECT_EQ(view(shot)->x_fixed, (right ? 89 : -89) * 0x10000 + (right ? speed : -speed));
            EXPECT_EQ(view(shot)->scale[1], v()->scale[1] * 0.6f);
            for (int i = 0; i < 500 && view(shot)->state[0] == 1; ++i)
                run_shot(shot);
            EXPECT_EQ(view(shot)->state[0], 1) << "still flying after 500 frames in view";
            // After 501 moves even the slowest shot is at 89 + 3 x 501 = 1592, so a screen of 100
            // either way puts all of them out of view at once.
            kit_module_screen(-100, 100);
            run_shot(shot);
            EXPECT_EQ(view(shot)->state[0], 2) << "out of view it ends";
            // A value of 2 means that the shot no longer hits; a live armed one has 1.
            EXPECT_EQ(view(shot)->collides, 2);
            // The wide screen goes back before the next pass, whose shot would otherwise end
            // early.
            kit_module_screen(-4000, 4000);
        }
}

// The riders of moves 1 and 2 live by strength while the fighter stays in (1, 0, 7); in the
// super state (a special asked by a super word) they end on their first frame.
TEST_F(Fighter05, TheRidersLiveByStrengthWhileTheFighterStaysInItsSpecial) {
    struct Case {
        uint8_t number, strength, r2;
        int frames;      // frames until its end step
        int16_t ran_out; // action_timer_2 at the end
    };
    // Number 1 lives 30, 45 or 60 frames by strength and number 2 lives 16, 24 or 32; the count
    // adds the run on which the end is noticed, so 31 stands for a life of 30. In the super state
    // both end on the first run, but number 1 reports that its time ran out and number 2 does not.
    const Case cases[] = {{1, 0, 7, 31, 1}, {1, 1, 7, 46, 1}, {1, 2, 7, 61, 1}, {2, 0, 7, 17, 1},
                          {2, 1, 7, 25, 1}, {2, 2, 7, 33, 1}, {1, 2, 8, 1, 1},  {2, 2, 8, 1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "number " << int(c.number) << " strength " << int(c.strength) << " r2 " << int(c.r2));
        obj_shot_pool_init();
        start_move(c.r2, c.number, c.strength, 2);
        v()->projectiles = 0;
        Fighter* shot = fighter05_spawn_shot(f5(), c.number);
        ASSERT_NE(shot, nullptr);
        int frames = 0;
        // A new shot has not reached state 1 before its first run, so the count of 0 lets the loop
        // in once.
        while (view(shot)->state[0] == 1 || frames == 0) {
            run_shot(shot);
            if (++frames > 100) break;
        }
        EXPECT_EQ(frames, c.frames);
        EXPECT_EQ(view(shot)->action_timer_2, c.ran_out);
        // A rider whose life ran out stays shown for its end animation; one cut off by the super
        // state is hidden.
        EXPECT_EQ(view(shot)->active, c.r2 == 7 ? 1 : 0);
    }
}

// The supers' objects: life 30, 60, 90 and health 2, 3, 4 by level; after a hit that leaves
// hits an 8-frame pause, then armed again; out of the super state they end at once.
TEST_F(Fighter05, TheSupersObjectsLiveByLevelReArmAfterEightFramesAndEndOutsideTheSuper) {
    // Each super's object is left to live its full time at each level. With the first run counted,
    // the end falls on frame 31, 61 or 91.
    for (uint8_t number : {3, 4, 5})
        for (uint8_t level = 0; level < 3; ++level) {
            SCOPED_TRACE(testing::Message() << "number " << int(number) << " level " << int(level));
            obj_shot_pool_init();
            start_move(8, 8, level, 4);
            v()->projectiles = 0;
            Fighter* shot = fighter05_spawn_shot(f5(), number);
            ASSERT_NE(shot, nullptr);
            run_shot(shot);
            EXPECT_EQ(view(shot)->health, 2 + level);
            int frames = 1;
            while (view(shot)->state[0] == 1 && frames < 200) {
                run_shot(shot);
                ++frames;
            }
            EXPECT_EQ(frames, 31 + 30 * level);
            EXPECT_EQ(view(shot)->action_timer_2, 1);
        }
    // The re-arm, for each super's object.
    for (uint8_t number : {3, 4, 5}) {
        SCOPED_TRACE(testing::Message() << "the re-arm of number " << int(number));
        obj_shot_pool_init();
        // Level 2 gives 90 frames of life, so the ten runs below cannot reach its end and show
        // nothing but the pause.
        start_move(8, 8, 2, 4);
        Fighter* shot = fighter05_spawn_shot(f5(), number);
        run_shot(shot);
        // These two writes leave the shot as a hit with hits to spare does: disarmed, and with its
        // second state byte asking for the re-arm.
        view(shot)->collides = 2;
        view(shot)->state[1] = 1; // a hit that left hits
        std::vector<int> collides;
        for (int i = 0; i < 10; ++i) {
            run_shot(shot);
            collides.push_back(view(shot)->collides);
        }
        EXPECT_EQ(collides, (std::vector<int>{2, 2, 2, 2, 2, 2, 2, 2, 1, 1})) << "armed on the ninth frame";
        EXPECT_EQ(view(shot)->state[1], 0);
        // Out of the super state: ended at once, hidden.
        fighter_set_levels(f5(), 1, 0, 0, 0);
        // Leaving the super is noticed on the shot's next run, even with most of its life still
        // ahead.
        run_shot(shot);
        EXPECT_EQ(view(shot)->state[0], 2);
        EXPECT_EQ(view(shot)->active, 0);
    }
    // During a re-arm numbers 3 and 4 go on counting their life and end at once when the
    // fighter leaves its super; number 5 runs only the re-arm: its life waits, and it ends on the
    // first frame after the re-arm.
    struct Rearm {
        // One object hit right after its first run: when the fighter leaves the super, and the
        // frame, visibility and timer with which the object ends.
        uint8_t number;
        int leave; // the frame after the hit on which the fighter leaves its super (0: never)
        int ends;  // the frame after the hit on which it ends
        uint8_t active;
        int16_t ran_out;
    };
    // Numbers 3 and 4 spend their 30 frames during the pause too and end on frame 30. Number 5
    // stands still for the nine frames of the re-arm, so it ends on 30 + 9 = 39. Leaving on frame
    // 3 ends the first two there, while number 5 sees it on frame 10.
    const Rearm rearms[] = {{3, 0, 30, 1, 1}, {4, 0, 30, 1, 1}, {5, 0, 39, 1, 1},
                            {3, 3, 3, 0, 0},  {4, 3, 3, 0, 0},  {5, 3, 10, 0, 0}};
    for (const Rearm& r : rearms) {
        SCOPED_TRACE(testing::Message() << "number " << int(r.number) << " leaving at " << r.leave);
        obj_shot_pool_init();
        start_move(8, 8, 0, 4);
        Fighter* shot = fighter05_spawn_shot(f5(), r.number);
        run_shot(shot); // its init and first frame: 30 frames of life left
        view(shot)->collides = 2;
        view(shot)->state[1] = 1;
        int frame = 0;
        while (view(shot)->state[0] == 1 && frame < 100) {
            // The count is raised before the comparison, so it starts at 1 and a leave of 0
            // matches no frame.
            if (++frame == r.leave) fighter_set_levels(f5(), 1, 0, 0, 0);
            run_shot(shot);
        }
        EXPECT_EQ(frame, r.ends);
        EXPECT_EQ(view(shot)->active, r.active);
        EXPECT_EQ(view(shot)->action_timer_2, r.ran_out);
        // In these runs the object ends disarmed whichever way it went, also when the re-arm had
        // set it to 1 before.
        EXPECT_EQ(view(shot)->collides, 2);
    }
}

// Every record counts; the newest stays the fighter's newest shot until its end animation ends,
// and the end animation comes from the table by number and how it ended.
TEST_F(Fighter05, EveryRecordCountsAndTheNewestStaysUntilItsEndAnimationEnds) {
    start_move(7, 1, 0, 2);
    Fighter* first = fighter05_spawn_shot(f5(), 1);
    Fighter* second = fighter05_spawn_shot(f5(), 1);
    run_shot(first); // their inits
    run_shot(second);
    EXPECT_EQ(v()->projectiles, 2);
    EXPECT_EQ(v()->newest_shot, second);
    // Sets the ending state by hand, in place of a hit or a spent life, to see what the end alone
    // does to the owner's fields.
    view(first)->state[0] = 2;
    run_shot(first);
    // The count drops on the first run of the end, well before the end animation is over. The
    // newest-shot pointer is let go later, so the two answer different questions: how many shots
    // are out, and whether the last one has finished.
    EXPECT_EQ(v()->projectiles, 1);
    for (int i = 0; i < 10; ++i)
        run_shot(first);
    EXPECT_EQ(v()->newest_shot, second) << "an older one's end leaves it";
    view(second)->state[0] = 2;
    run_shot(second);
    EXPECT_EQ(v()->projectiles, 0);
    // The fixture's object animation n shows model 300 + n, so 307 is animation 7.
    EXPECT_EQ(view(second)->frame_model, 307) << "number 1's end";
    EXPECT_EQ(v()->newest_shot, second) << "until its end animation has played";
    int frames = 0;
    while (v()->newest_shot && frames++ < 20)
        run_shot(second);
    EXPECT_GE(frames, 2) << "its end animation plays first";
    EXPECT_EQ(view(second)->active, 0);
    EXPECT_EQ(view(second)->state[0], 3) << "on to its free slot";
    struct Case {
        uint8_t number;
        int16_t ran_out;
        uint32_t animation;
    };
    const LogWatch watch("fighter 5's end animations");
    // The end animation depends on the shot's number and on whether its time ran out: number 0
    // gives 24 when cut off and 3 when spent. The last two rows have a flag outside 0 and 1, and
    // both take the table's last entry, 23.
    const Case cases[] = {{0, 0, 24}, {0, 1, 3},  {2, 0, 11}, {3, 1, 15},
                          {4, 0, 19}, {5, 1, 23}, {4, 9, 23}, {0, -1, 23}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.number) << " " << c.ran_out);
        obj_shot_pool_init();
        Fighter* shot = fighter05_spawn_shot(f5(), c.number);
        run_shot(shot); // its init
        view(shot)->state[0] = 2;
        // Puts the end back at its first step, where the animation is chosen from the timer
        // written next.
        view(shot)->state[3] = 0;
        view(shot)->action_timer_2 = c.ran_out;
        run_shot(shot);
        EXPECT_EQ(view(shot)->frame_model, 300 + c.animation);
    }
    // Two rows leave the table but one line is logged.
    EXPECT_EQ(watch.count("fighter 5's shot end animations has"), 1) << "logged once";
}

TEST_F(Fighter05, MovesOneTwoAndTheSupersWaitForTheirObject) {
    struct Case {
        uint16_t move;
        uint8_t r2, wait_step;
        uint32_t last;
    };
    // The step each move waits in and the animation it goes on with. The kind of object does not
    // matter to the wait, so a plain shot number 0 serves for all five.
    const Case cases[] = {{1, 7, 2, 17}, {2, 7, 2, 21}, {8, 8, 4, 38}, {9, 8, 4, 36}, {10, 8, 4, 43}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.move);
        obj_shot_pool_init();
        start_move(c.r2, c.move, 0, c.wait_step);
        Fighter* shot = fighter05_spawn_shot(f5(), 0);
        for (int i = 0; i < 5; ++i)
            step();
        EXPECT_EQ(v()->state[3], c.wait_step) << "waits while its object is out";
        // Clears the pointer as the end of the shot's end animation does. The shot itself is not
        // run, so the owner's count is still up: the moves wait on the pointer and not on the
        // count.
        v()->newest_shot = nullptr;
        step();
        EXPECT_EQ(v()->state[3], c.wait_step + 1);
        EXPECT_EQ(v()->animation_number, c.last);
        (void)shot;
    }
}

TEST_F(Fighter05, AFullShotPoolMakesNoObjectAndTheWaitGoesStraightOn) {
    kit_fill_shot_pool();
    start_move(7, 1, 0, 1);
    // Animation 14 has a cue on its second frame, on which the move tries to make its rider and
    // gets none from the full pool.
    anim_set_fighter(f5(), 2, 14);
    v()->projectiles = 0;
    v()->newest_shot = nullptr;
    int frames = 0;
    while (v()->state[2] == 7 && frames++ < 40)
        step();
    // The special animations last eight game frames, so fewer than 20 leaves room for the rest of
    // the move but not for a wait. A move stuck on a rider that was not made would run to the
    // limit of 40.
    EXPECT_LT(frames, 20);
    EXPECT_EQ(v()->projectiles, 0);
    EXPECT_EQ(v()->projectile, nullptr);
}

TEST_F(Fighter05, TheKickThrowKeepsTheFacingAndThePunchThrowLastsByTheMashing) {
    KitFighter k = fighter5();
    k.banks[2][4] = kit_animations(1, 4, 2, -1, 1)[0];
    // The loop keeps the hold's animation from ending, so the end of the hold has to come from its
    // timer.
    k.banks[2][4].loop_to = 0; // a hit every eight frames
    load(k);
    for (int right = 0; right < 2; ++right) {
        fighter_set_levels(f5(), 1, 2, 3, 0);
        v()->throw_kind = 1;
        v()->faces_right = uint8_t(right);
        v()->opponent_on_right = uint8_t(right);
        for (int i = 0; i < 40 && v()->state[1] == 2; ++i)
            fighter05_throw_steps(f5());
        EXPECT_EQ(v()->state[1], 0);
        EXPECT_EQ(v()->faces_right, right) << "the kick throw keeps the facing";
    }
    // Runs one punch throw from its start and returns the frames until the hold is over. The
    // victim must be a human one for its pad to count, and its health is filled again so that both
    // holds begin alike.
    auto hold = [](int mash) {
        fighter_set_levels(f5(), 1, 2, 3, 0);
        v()->throw_kind = 0;
        fighter(1)->health = 12000;
        fighter(1)->computer = 0;
        int frames = 0;
        // The step is still 0 before the first call, so the frame count lets the loop in once.
        while (v()->state[3] == 1 || frames == 0) {
            // Pressed on odd frames and released on even ones, so that each press is a new one; a
            // button held down would not be mashing.
            const uint16_t changed = mash && frames % 2 ? 0x100 : 0;
            const uint16_t words[6] = {0, 0, changed, 0, 0, changed};
            memcpy(fighter(1)->buttons, words, sizeof words);
            memcpy(fighter(1)->buttons_by_position, words, sizeof words);
            fighter05_throw_steps(f5());
            if (++frames > 400) break;
        }
        return frames;
    };
    const int plain = hold(0);
    EXPECT_GT(plain, 170) << "the hold of 180";
    EXPECT_EQ(v()->state[3], 2);
    EXPECT_EQ(v()->animation_number, 5u);
    EXPECT_LT(hold(1), plain - 40) << "mashing shortens it";
}

TEST_F(Fighter05, TheIntroDrawsOnceForItsAnimationAndTheWinnerSideStands) {
    for (int winner = 0; winner < 2; ++winner) {
        for (uint16_t pair : {0x1234, 0x4321, 0x0101, 0x7777}) {
            SCOPED_TRACE(testing::Message() << pair << (winner ? " winner" : ""));
            set_random(pair);
            const uint16_t kept = random_pair();
            // Draws the number the intro is about to get and then puts the seed back, so the
            // expected animation is known beforehand: 36 for an odd draw, 80 for an even one.
            const int odd = (matchobj_random() & 1) != 0;
            set_random(pair);
            fighter_set_levels(f5(), 1, 7, 1, 0);
            game()->winner_side = winner ? int8_t(v()->side) : int8_t(-1);
            fighter05_intro_pose(f5());
            if (winner) {
                EXPECT_EQ(memcmp(v()->state, "\x01\x00\x00\x00", 4), 0);
                // The winner's side returns to standing before it draws, so the random sequence
                // stays where it was.
                EXPECT_EQ(draws_since(kept), 0);
                continue;
            }
            EXPECT_EQ(draws_since(kept), 1);
            EXPECT_EQ(v()->animation_number, odd ? 36u : 80u);
        }
    }
}

TEST_F(Fighter05, TheIntrosCueDropsTheObjectThatSinksFadesAndHoldsDuringAFlash) {
    game()->winner_side = -1;
    fighter_set_levels(f5(), 1, 7, 1, 1);
    anim_set_fighter(f5(), 0, 36);
    // Four frames carry an intro animation past its cue at two game frames each, so the hold is
    // what keeps the object from appearing.
    game()->intros_held = 1;
    for (int i = 0; i < 4; ++i)
        fighter05_intro_pose(f5());
    EXPECT_EQ(objects_of_kind(116).size(), 0u) << "nothing while intros are held";
    game()->intros_held = 0;
    for (int i = 0; i < 3 && objects_of_kind(116).empty(); ++i)
        fighter05_intro_pose(f5());
    ASSERT_EQ(objects_of_kind(116).size(), 1u);
    Object* o = objects_of_kind(116)[0];
    ObjectView* ov = view(o);
    // The first run also sets up the record. The copy compared below has to be taken after it, or
    // the setup itself would look like a change.
    kit_module_run_kind(o); // init, then its animation
    EXPECT_EQ(ov->substate, 1);
    // The flash belongs to the opponent, in slot 1, and the whole record must come out of a run
    // unchanged, its animation time included.
    fighter(1)->super_flash = 1;
    const ObjectView before = *ov;
    kit_module_run_kind(o);
    EXPECT_EQ(memcmp(&before, ov, sizeof before), 0) << "holds during the opponent's flash";
    fighter(1)->super_flash = 0;
    for (int i = 0; i < 10 && ov->stage == 0; ++i)
        kit_module_run_kind(o);
    ASSERT_EQ(ov->stage, 1);
    const int32_t y = view(fighter_as_shot(o))->y_fixed;
    int frames = 0;
    while (ov->substate == 1 && frames++ < 60)
        kit_module_run_kind(o);
    // The colour loses a thirtieth a frame from 1, so it is about 0 after 30 frames and about
    // -0.033 on the 31st, where the object ends. Its sinking comes to 31 x 0x2000, or 3.875
    // pixels.
    EXPECT_EQ(frames, 31);
    EXPECT_EQ(view(fighter_as_shot(o))->y_fixed, y - 31 * 0x2000) << "an eighth of a pixel a frame";
    EXPECT_NEAR(ov->colour[0], 1.0f - 31.0f / 30.0f, 1e-5f);
    EXPECT_EQ(ov->active, 0);
    EXPECT_EQ(ov->draw_flags, 32u);
}

// The win pose by its draw; 1 and 3 stand still, the others bob on cued frames; a draw past 5
// takes 5's (its last entry, logged once).
TEST_F(Fighter05, TheWinPosesByTheirDrawBobOrStandStill) {
    int32_t ramp[256]; // a quick sine table of the fixture: entry i is i / 256
    // In 16.16 numbers i / 256 is i << 8. A ramp gives each entry its own value, so the exact
    // height checked at the end shows which entry was read.
    for (int i = 0; i < 256; ++i)
        ramp[i] = i << 8;
    ASSERT_EQ(game_data_test_fill_table(game_table_quick_sines(), ramp, sizeof ramp), 1);
    const LogWatch watch("fighter 5's win poses");
    struct Case {
        uint8_t draw;
        uint32_t animation;
        int bobs;
    };
    const Case cases[] = {{0, 44, 1}, {1, 45, 0}, {2, 46, 1}, {3, 47, 0},
                          {4, 48, 1}, {5, 49, 1}, {6, 49, 1}, {255, 49, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.draw));
        fighter_set_levels(f5(), 1, 4, 2, 1);
        game()->slow_frames = 0;
        v()->win_pose_draw = c.draw;
        v()->y_fixed = 0;
        // Set to 1 so that the 0 checked after the first call is known to come from the pose's own
        // start.
        v()->pose_stage = 1;
        game()->poses_ended = 0;
        fighter05_win_pose(f5());
        EXPECT_EQ(v()->state[3], 2);
        EXPECT_EQ(v()->pose_stage, 0);
        // The first call only moves the step on to 2; the second picks the animation from the
        // draw.
        fighter05_win_pose(f5());
        EXPECT_EQ(v()->animation_number, c.animation);
        EXPECT_EQ(v()->pose_stage, 1);
        int ys = 0, frames = 0;
        while (!(game()->poses_ended & 1) && frames++ < 200) {
            fighter05_win_pose(f5());
            // Counts frames off the floor: none for a pose that stands still, some for one that
            // bobs.
            ys += v()->y_fixed != 0;
        }
        EXPECT_EQ(frames, 121);
        EXPECT_EQ(ys > 0, c.bobs == 1);
    }
    EXPECT_EQ(watch.count("fighter 5's win poses has"), 1) << "the draws past the table logged once";
    // The bob: the angle moves on a quarter of the table a cue, y at 10 x its cosine.
    fighter_set_levels(f5(), 1, 4, 2, 2);
    v()->number = 0;
    v()->pose_stage = 1;
    v()->speed_y = 0;
    v()->frame_cue = 0;
    anim_set_fighter(f5(), 0, 44);
    // Stops at the first cued frame, the one that moves the angle away from 0.
    for (int i = 0; i < 4 && v()->speed_y == 0; ++i)
        fighter05_win_pose(f5()); // to the second frame, cued
    EXPECT_EQ(v()->speed_y, 0x400);
    EXPECT_EQ(v()->y_fixed, 10 * gmath_quick_cosine(0x400));
    fighter05_win_pose(f5()); // its second game frame: still cued
    EXPECT_EQ(v()->speed_y, 0x800);
    // Each fixture frame lasts two game frames and its cue counts on both, so the angle moves
    // again to 0x800. The ramp's entry 72 is 72 << 8, which makes y 720 << 8, about 2.8 pixels.
    EXPECT_EQ(v()->y_fixed, 10 * (68 + 4) << 8);
}

TEST_F(Fighter05, TheComputersAnswersByMove) {
    struct Case {
        uint16_t move;
        uint8_t airborne, projectiles;
        uint16_t meter;
        int answer;
    };
    // Moves 1, 8 and the like are refused while a projectile is out, and teleports 3, 7, 11 and 12
    // are not held back by one. Taunt 4 needs the ground and taunt 5 the air. Supers 8 and 10 need
    // the ground; 8 is ready from 56 of meter, 9 at 168 but not at 56. Move 6 and numbers past 12
    // get 0 even with a full gauge.
    const Case cases[] = {{0, 0, 0, 0, 1},   {0, 1, 0, 0, 0},   {1, 0, 1, 0, 0},    {2, 0, 0, 0, 1},
                          {3, 1, 1, 0, 1},   {7, 0, 1, 0, 1},   {11, 1, 0, 0, 1},   {12, 0, 0, 0, 1},
                          {4, 0, 1, 0, 1},   {4, 1, 0, 0, 0},   {5, 1, 0, 0, 1},    {5, 0, 0, 0, 0},
                          {6, 0, 0, 168, 0}, {8, 0, 0, 56, 1},  {8, 0, 1, 168, 0},  {10, 1, 0, 168, 0},
                          {9, 0, 0, 56, 0},  {9, 0, 0, 168, 1}, {13, 0, 0, 168, 0}, {14, 0, 0, 168, 0},
                          {200, 0, 0, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "move " << c.move);
        v()->move_number = c.move;
        v()->airborne = c.airborne;
        v()->projectiles = c.projectiles;
        v()->meter = c.meter;
        v()->attack_strength = 0;
        v()->attacking = 1;
        EXPECT_EQ(fighter05_cpu_move_ready(f5()), c.answer);
        // A taunt that is granted also clears the attack flag, so the press is not carried out as
        // an attack too.
        if ((c.move == 4 || c.move == 5) && c.answer) {
            EXPECT_EQ(v()->attacking, 0);
        }
    }
    // The teleports: the direction from the walk, the kick form for a strength above 0.
    for (uint8_t s = 0; s < 3; ++s) {
        v()->move_number = 11;
        v()->attack_strength = s;
        v()->computer_walk_direction = 1;
        v()->faces_right = 1;
        v()->attacking = 1;
        EXPECT_EQ(fighter05_cpu_move_ready(f5()), 1);
        EXPECT_EQ(v()->direction, 0);
        EXPECT_EQ(v()->attacking, 0);
        // A computer has no pair of buttons to tell the two forms apart, so its strength does: 0
        // gives the punch form, 1 and 2 the kick form.
        EXPECT_EQ(v()->attack_is_kick, s ? 1 : 0);
    }
}

TEST_F(Fighter05, BytesPastTheTablesRunNothingOrReadTheLastEntry) {
    const LogWatch watch("fighter 5 bounds");
    for (uint16_t move : {14, 200}) {
        start_move(7, move, 0);
        anim_set_fighter(f5(), 0, 7);
        step();
        EXPECT_EQ(v()->state[3], 0) << move;
        EXPECT_EQ(v()->animation_number, 7u) << move;
    }
    EXPECT_EQ(watch.count("fighter 5's moves has no entry 14"), 1);
    // The first count finds the line for 14, the second any such line; both being 1 means that 200
    // added none. A bad byte met on each frame therefore cannot flood the log.
    EXPECT_EQ(watch.count("fighter 5's moves has no entry"), 1) << "one line for both moves";
    // A shot number past 5 runs nothing, however often it runs.
    Fighter* shot = fighter05_spawn_shot(f5(), 6);
    ASSERT_NE(shot, nullptr);
    for (int i = 0; i < 2; ++i) {
        run_shot(shot);
        // The shot stays in its first state, so a number without an entry is not even set up and
        // cannot hit or fly.
        EXPECT_EQ(view(shot)->state[0], 0);
    }
    EXPECT_EQ(watch.count("fighter 5's shot numbers has no entry 6"), 1);
    // A throw kind past 1 runs nothing.
    for (int i = 0; i < 2; ++i) {
        fighter_set_levels(f5(), 1, 2, 3, 0);
        v()->throw_kind = 2;
        anim_set_fighter(f5(), 0, 7);
        fighter05_throw_steps(f5());
        EXPECT_EQ(v()->state[3], 0);
        EXPECT_EQ(v()->animation_number, 7u);
    }
    EXPECT_EQ(watch.count("fighter 5's throws has no entry 2"), 1);
    // A teleport form byte past the kick: the kick's speed.
    start_move(7, 3, 0, 1);
    // Past the two forms the table's last entry is used: 8 pixels a frame, the kick's speed, where
    // the punch's would be 4.
    v()->attack_is_kick = 9;
    anim_set_fighter(f5(), 2, 0);
    for (int i = 0; i < 10 && v()->state[3] == 1; ++i)
        step();
    EXPECT_EQ(v()->speed_x, 0x80000);
    EXPECT_EQ(watch.count("fighter 5's teleport speeds has no entry 9"), 1);
}

// Move 6 has steps though nothing starts it: run directly it flashes, holds its 50 frames and
// stands.
TEST_F(Fighter05, MoveSixNobodyStartsRunsItsStepsToTheEnd) {
    start_move(8, 6, 1);
    v()->meter = 168;
    std::vector<uint8_t> visited;
    int frames = 0;
    while (v()->state[2] == 8 && frames++ < 200) {
        // The step is noted before each run, so the list holds the steps that were actually
        // executed and ends with 5, the one that returns the fighter to standing.
        if (visited.empty() || visited.back() != v()->state[3]) visited.push_back(v()->state[3]);
        step();
        if (v()->state[3] == 3 && v()->direction != 16) ADD_FAILURE() << "direction 16 after the hold";
    }
    EXPECT_EQ(visited, (std::vector<uint8_t>{0, 1, 2, 3, 4, 5}));
    EXPECT_GT(frames, 50);
    EXPECT_EQ(v()->edge_push_mark, 0);
}

TEST(Fighter05Fight, AFightWithItsTeleportsGivesTheSameBytesTwiceAndThroughASave) {
    KitFightScript script = kit_module_fight_script(fighter5(), 168);
    // Pauses of 60 frames give the teleport and move 1 time to finish, so the next motion is read
    // from standing.
    kit_script_append(script, 0,
                      {kit_motion("n", 1, 4), kit_motion("f d df+PP", 1), kit_motion("n", 1, 60),
                       kit_motion("f df d db b+P", 1), kit_motion("n", 1, 60),
                       kit_motion("d df f d df+K", 1)});
    const KitChecks checks = kit_fight_checks(script, 240, 12, 150);
    EXPECT_EQ(checks.twice.equal, 1) << checks.twice.report;
    EXPECT_EQ(checks.through_save.equal, 1) << checks.through_save.report;
    kit_reset();
}

} // namespace

namespace {

// A computer's move 1 asked by a special word runs in (1, 0, 7) like a human's, so its rider
// lives; asked by a super word it runs in (1, 0, 8) and the rider ends on its first frame.
const char* const RIDER_AS_SPECIAL = R"(
    base 0
      plan 1
      special 0x0810
      action 0 60
      command 1
)";
// The same plan and motion word as above, asked through a super line; the state the move runs in
// is the difference under test.
const char* const RIDER_AS_SUPER = R"(
    base 0
      plan 1
      super 0 0x0810
      action 0 60
      command 1
)";

// Plays a real fight with slot 0 driven by the listing and follows move 1 from outside: the state
// it first shows up in, and how long its rider stays in its main step.
TEST(Fighter05Computer, ItsRiderLivesForASpecialWordAndEndsAtOnceForASuperWord) {
    struct Case {
        const char* listing;
        uint8_t r2;
        int rider_frames; // frames its rider rode (in its main step) after the frame it was made
    };
    const Case cases[] = {{RIDER_AS_SPECIAL, 7, 29}, {RIDER_AS_SUPER, 8, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.r2));
        kit_reset();
        KitFighter k = fighter5();
        const KitCpu cpu = kit_cpu_assemble(c.listing);
        ASSERT_EQ(cpu.error, "");
        k.computer = cpu.tables;
        KitFightOptions options = kit_module_fight_options();
        options.computer[0] = 1;
        KitFight fight(k, kit_fighter_standard(12), options);
        ASSERT_EQ(fight.ready(), 1);
        FighterView* f = fight.fighter(0);
        // The state is -1 until move 1 is seen for the first time, so a fight in which it does not
        // start fails the check on r2.
        int r2 = -1, rider_frames = 0, made = 0;
        for (int frame = 0; frame < 300; ++frame) {
            fight.run(1);
            const int in = f->state[1] == 0 && (f->state[2] == 7 || f->state[2] == 8) && f->move_number == 1;
            if (in && r2 < 0) r2 = f->state[2];
            // Stops when move 1 is left, so a second use of it by the same plan does not add to
            // the count.
            if (r2 >= 0 && !in) break;
            if (!f->newest_shot) continue;
            // Adds before setting made, so the frame on which the rider first appears counts 0. A
            // light rider with 30 frames of life therefore gives 29, and one that ended in its
            // first run gives 0.
            rider_frames += made && view(f->newest_shot)->state[0] == 1;
            made = 1;
        }
        EXPECT_EQ(r2, c.r2);
        EXPECT_EQ(rider_frames, c.rider_frames) << "its light life: 30 frames with the one it was made in";
    }
    kit_reset();
}

} // namespace
