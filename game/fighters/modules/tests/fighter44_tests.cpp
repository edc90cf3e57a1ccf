// Fighter 44's module on builder fighters: its row (slot 8 the same routine as slot 7), the
// command check's order and its shot rules, the punch chains (a human's only), the light air
// punch's chain, the dive kick's start, the shot super waiting for its shot, the air super's hold
// going on when its shot has ended, the intros (the jump-in's places, the wait on fighter 2's
// signal), the win poses, the after-image layer, the shots' start and sound bytes, the computer's
// answers and the bounds; a fight with its moves gives the same bytes twice and through a save.
#include "game/effects/matchobj.h"
#include "game/fighters/command.h"
#include "game/fighters/engine.h"
#include "game/fighters/fighter.h"
#include "game/fighters/fighter_views.h"
#include "game/fighters/modules/fighter44.h"
#include "game/fighters/modules/module_list.h"
#include "game/fighters/modules/module_steps.h"
#include "game/testkit/kit_fight.h"
#include "game/testkit/kit_module_test.h"
#include "runtime/anim.h"
#include "runtime/objects.h"
#include <string.h>

namespace {

// Object kinds as objects_of_kind counts them. EFFECT_KIND is shared by the after-image layers and
// win pose 2's figure, so a test that counts it first empties the pool.
enum : uint32_t { EFFECT_KIND = 225, SHOT_KIND = 226 };

// Fighter 44 with 82 special animations of four frames of 2 that end (model 200 + n), a cue of
// 1 on the second frame of each, bank 0 up to pose 89 and 90 object and boxed animations of
// three frames of 2.
KitFighter fighter44(void) {
    KitFighter k = kit_fighter_standard(44);
    k.banks[2] = kit_animations(82, 4, 2, 200, 1);
    // Copies of animation 0 fill the bank up to index 89, so the poses the tests reach by number,
    // such as 81 and 84 for the intros, exist. The copies have the same frames, so tests tell them
    // apart by animation_number only.
    while (k.banks[0].size() < 90)
        k.banks[0].push_back(k.banks[0][0]);
    k.object_animations = kit_animations(90, 3, 2, 300);
    k.boxed_animations = k.object_animations;
    return k;
}

// Each test starts from a freshly loaded fighter 44 on side 0. Loops that need clean state call
// load again for each case, because the steps leave levels, timers and shot links behind.
class Fighter44 : public KitModuleTest {
  protected:
    void SetUp() override {
        KitModuleTest::SetUp();
        load(fighter44());
        // A fixed random state makes the draws repeatable from run to run. A test that needs a
        // certain draw sets its own.
        set_random(0x1234);
        kit_module_screen(-400, 400);
        v()->groove = 0;
    }
    static Fighter* f44() { return record(0); }
    static void step() { fighter44_special_steps(f44()); }
    // Puts the fighter where a command may start: levels (1, 0, 0, 0) on the ground or (1, 0, 3,
    // 1) in a jump, inputs emptied, and the 168 gauge the top super is tested with. move_number
    // 0xFFFF is no move, so any start shows as a change.
    static void ready_for_command(int airborne) {
        fighter_set_levels(f44(), 1, 0, airborne ? 3 : 0, airborne ? 1 : 0);
        cmd_reset_inputs(f44());
        v()->airborne = uint8_t(airborne);
        v()->attacking = 0;
        v()->meter = 168;
        v()->move_number = 0xFFFF;
    }
    // Runs the input through fighter 44's command check alone, so the result in move_number
    // doesn't depend on the rest of a fight frame.
    static void command(const std::vector<uint16_t>& directions, uint16_t button) {
        feed_command(directions, button, fighter44_command_check);
    }
    // One frame of the button words (held, pressed) for side 0, facing right.
    static void buttons(uint16_t held, uint16_t before) { kit_module_buttons(held, before, 0); }
};

TEST_F(Fighter44, TheRowRunsItsOwnSlotsWithSlot8TheSameAsSlot7) {
    const FighterDescriptor* d = fighter_descriptors[44];
    EXPECT_EQ(d->special_steps, fighter44_special_steps);
    EXPECT_EQ(d->cpu_special_steps, fighter44_special_steps);
    EXPECT_EQ(d->jump_attack_start, fighter44_jump_attack_start);
    EXPECT_EQ(d->reset_inputs, nullptr);
    EXPECT_EQ(d->lose_pose, nullptr);
    EXPECT_NE(ObjectKindTable[EFFECT_KIND], nullptr);
    EXPECT_NE(ObjectKindTable[SHOT_KIND], nullptr);
    // The pool is emptied first, so the counts below are of the set-up's own objects.
    obj_pool_init();
    fighter44_setup(f44());
    EXPECT_EQ(objects_of_kind(269).size(), 1u);
    ASSERT_EQ(objects_of_kind(EFFECT_KIND).size(), 1u) << "the after-image layer";
    // 4 is also the type the after-image test passes to fighter44_spawn_effect for this layer.
    EXPECT_EQ(view(objects_of_kind(EFFECT_KIND)[0])->number, 4);
}

// Each case performs one motion with a given gauge and reads back the level r2 (7 for a special, 8
// for a super) and the move. The overlap is real: super 8's motion ends in the leaping kick's, and
// the top super's in the shot punch's, so the check has to try supers first.
TEST(Fighter44Commands, TheSupersWinOverTheSpecialsTheirMotionsEndIn) {
    struct Case {
        const char* name;
        const char* motion;
        uint16_t meter;
        uint8_t r2;
        uint16_t move;
    };
    // The first two cases share one motion and differ only in gauge: with 56 it gives (8, 5), with
    // 0 it falls through to the special (7, 0).
    const Case cases[] = {
        {"super 5 over the rushing punch", "d df f d df+P", 56, 8, 5},
        {"the rushing punch without a gauge", "d df f d df+P", 0, 7, 0},
        {"super 8", "d df f d df+K", 56, 8, 8},
        {"the top super", "d db b d db+P", 168, 8, 6},
        {"the grab", "f df d db b+K", 0, 7, 4},
        {"the rising punch", "qcf+P", 0, 7, 1},
        {"the leaping kick", "qcf+K", 0, 7, 2},
        {"the shot punch", "d db b+P", 0, 7, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const KitStartedMove started = kit_module_motion_starts(fighter44(), c.motion, c.meter, 120);
        ASSERT_EQ(started.ready, 1);
        EXPECT_EQ(started.r2, c.r2);
        EXPECT_EQ(started.move, c.move);
    }
    // A plain TEST has no fixture behind it, so it resets the kit itself.
    kit_reset();
}

TEST_F(Fighter44, AShotOutBarsSuper8AndTheAirSuper) {
    struct Case {
        const char* name;
        std::vector<uint16_t> directions;
        uint16_t button, move;
        int airborne;
    };
    const Case cases[] = {
        {"super 8", {DOWN, DOWN_FORWARD, FORWARD, DOWN, DOWN_FORWARD}, HEAVY_KICK, 8, 0},
        {"the air super", {DOWN, DOWN_BACK, BACK, DOWN, DOWN_BACK}, MEDIUM_KICK, 9, 1},
    };
    for (const Case& c : cases) {
        // The run without a shot proves that the input starts the move; only then does the refusal
        // in the second run say something about the shot.
        for (int out = 0; out < 2; ++out) {
            SCOPED_TRACE(testing::Message() << c.name << (out ? ", a shot out" : ""));
            ready_for_command(c.airborne);
            // Only the count is set and no shot object is made, so the refusal has to come from
            // projectiles.
            v()->projectiles = uint8_t(out);
            command(c.directions, c.button);
            if (out) {
                // Only this move is ruled out. The same input may still start another one, since
                // super 8's motion also contains the leaping kick's.
                EXPECT_NE(v()->move_number, c.move) << "refused";
                continue;
            }
            EXPECT_EQ(v()->move_number, c.move);
            // For move 9 direction holds the button's strength, not a way to move: the medium kick
            // gives 1.
            if (c.move == 9) {
                EXPECT_EQ(v()->direction, 1) << "the medium kick's strength";
            }
        }
    }
}

TEST_F(Fighter44, TheStandingPunchChainsRunOnlyForAHuman) {
    for (int computer = 0; computer < 2; ++computer) {
        SCOPED_TRACE(computer ? "a computer" : "a human");
        load(fighter44());
        fighter_set_levels(f44(), 1, 0, 5, 0);
        // Posture 0, punch, strength 1: the standing medium punch. With distance 0 the first call
        // takes the close form, animation 2, and moves to step 2, where the chain can be taken.
        set_attack(0, 0, 1);
        v()->distance = 0;
        v()->computer = uint8_t(computer);
        fighter44_ground_attack(f44());
        ASSERT_EQ(v()->state[3], 2) << "the medium punch's chain step";
        // The second call has what the chain asks for, a hit and a saved heavy punch, with no
        // direction held. A human goes on to step 3 and animation 33; a computer with the same
        // state stays in step 2.
        v()->connected = 1;
        v()->pressed_saved = HEAVY_PUNCH;
        buttons(0, 0);
        fighter44_ground_attack(f44());
        EXPECT_EQ(v()->state[3], computer ? 2 : 3);
        EXPECT_EQ(v()->animation_number, computer ? 2u : 33u) << "the close medium punch, or the chain";
    }
}

TEST_F(Fighter44, TheLightAirPunchChainsIntoAttack36OnlyWithForwardAloneOnAMarkedFrame) {
    struct Case {
        const char* name;
        uint16_t held;
        int8_t mark;
        uint8_t connected;
        int chains;
    };
    // Each later case changes one thing from the first, so every refusal has a single cause.
    // Up-forward contains forward but is still refused: the direction must be forward alone.
    const Case cases[] = {{"forward on a mark", FORWARD, 1, 1, 1},
                          {"up-forward", UP_FORWARD, 1, 1, 0},
                          {"no mark", FORWARD, 0, 1, 0},
                          {"not connected", FORWARD, 1, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        load(fighter44());
        fighter_set_levels(f44(), 1, 0, 5, 0);
        set_attack(2, 0, 0);
        v()->airborne = 1;
        v()->y_fixed = 100 << 16;
        v()->connected = c.connected;
        v()->frame_mark = c.mark;
        buttons(c.held, c.held);
        v()->pressed_saved = HEAVY_PUNCH;
        fighter44_ground_attack(f44());
        EXPECT_EQ(v()->animation_number == 36u, c.chains == 1);
        // The chain also raises the strength from light (0) to heavy (2); a refused press leaves
        // it at 0.
        EXPECT_EQ(v()->attack_strength, c.chains ? 2 : 0);
    }
}

TEST_F(Fighter44, TheShotSuperEndsOnlyWhenItsShotHasEnded) {
    // Level 8, move 8, strength 0, entered directly at step 3, where the super waits for its shot.
    start_move(8, 8, 0, 3);
    Fighter* shot = fighter44_spawn_shot(f44(), 0);
    ASSERT_NE(shot, nullptr);
    run_shot(shot);
    // Ten steps in a row show that the wait depends on the shot and doesn't run out on a short
    // timer.
    for (int i = 0; i < 10; ++i)
        step();
    EXPECT_EQ(v()->state[3], 3) << "waits while its shot lives";
    view(shot)->state[0] = 2; // its end
    step();
    EXPECT_EQ(v()->state[3], 4);
}

TEST_F(Fighter44, TheAirSupersHoldWaitsForItsShotOrGoesOnWhenTheShotHasEnded) {
    struct Case {
        const char* name;
        int made, ended, down;
        uint8_t r3;
    };
    // Step 6 holds only while a live shot is still in the air. The ended shot is left in the air
    // on purpose: without a check for its end the hold would wait for a landing that can't come.
    const Case cases[] = {{"the shot in the air", 1, 0, 0, 6},
                          {"the shot down", 1, 0, 1, 7},
                          {"the shot ended", 1, 1, 0, 7},
                          {"no shot made", 0, 0, 0, 7}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        load(fighter44());
        start_move(8, 9, 2, 6);
        // Cleared so that the case without a shot meets a null link, which the step must accept.
        v()->projectile = nullptr;
        if (c.made) {
            Fighter* shot = fighter44_spawn_shot(f44(), 1);
            ASSERT_NE(shot, nullptr);
            run_shot(shot);
            // Positions are 16.16 fixed point, so the whole-pixel floor is multiplied by 0x10000.
            if (c.down) view(shot)->y_fixed = v()->floor_y * 0x10000;
            if (c.ended) view(shot)->state[0] = 2;
        }
        step();
        EXPECT_EQ(v()->state[3], c.r3);
    }
}

TEST_F(Fighter44, TheShotAfterImageEndsWithItsShotOrWithoutOne) {
    for (int made = 0; made < 2; ++made) {
        SCOPED_TRACE(made ? "its shot ended" : "no shot");
        load(fighter44());
        obj_pool_init();
        // The layer and the shot live in separate pools, and both are emptied for each case.
        obj_shot_pool_init();
        v()->projectile = nullptr;
        if (made) {
            Fighter* shot = fighter44_spawn_shot(f44(), 1);
            ASSERT_NE(shot, nullptr);
            view(shot)->state[0] = 2;
        }
        Object* layer = fighter44_spawn_effect(f44(), 5, 0);
        ASSERT_NE(layer, nullptr);
        kit_module_run_kind(layer); // its init
        // The second run finds no live shot and sets substate 2; the third, below, frees the
        // layer. The end therefore takes one run more than its cause.
        kit_module_run_kind(layer);
        EXPECT_EQ(view(layer)->substate, 2) << "on to its end";
        kit_module_run_kind(layer);
        EXPECT_TRUE(objects_of_kind(EFFECT_KIND).empty());
    }
}

TEST_F(Fighter44, TheJumpInIntroLandsAt76AndEndsAt100BySide) {
    // A draw that picks the jump-in (choice 1) for this random state.
    for (int side = 0; side < 2; ++side) {
        SCOPED_TRACE(side);
        uint16_t pair = 0;
        // Looks for a random state whose first draw leaves remainder 1 when divided by 3. The cast
        // to unsigned keeps a negative draw from giving a negative remainder. If none is found,
        // the check of number below fails.
        for (; pair < 2000; ++pair) {
            set_random(pair);
            if (uint32_t(matchobj_random()) % 3 == 1) break;
        }
        load(fighter44());
        obj_pool_init();
        v()->side = uint8_t(side);
        // -1 matches neither side. With the fighter's own side here the intro would be skipped, as
        // the next test shows.
        game()->winner_side = -1;
        // Set again because the search's own draw has already moved the random state on.
        set_random(pair);
        fighter_set_levels(f44(), 1, 7, 1, 0);
        fighter44_intro_pose(f44());
        ASSERT_EQ(v()->number, 1);
        EXPECT_EQ(v()->animation_number, 81u);
        int frames = 0, landed_x = 0;
        // The limit of 400 frames makes an intro that never ends fail the checks instead of
        // hanging the test.
        while (v()->state[2] == 1 && frames++ < 400) {
            const int16_t before = v()->action_timer_2;
            fighter44_intro_pose(f44());
            // action_timer_2 leaving 0 marks the landing, so x is taken on that frame. Side 0
            // lands at -76 and then moves out to -100; side 1 mirrors this at 76 and 100.
            if (!before && v()->action_timer_2) landed_x = v()->x;
        }
        EXPECT_EQ(landed_x, side ? 76 : -76);
        EXPECT_EQ(v()->x, side ? 100 : -100);
        EXPECT_EQ(memcmp(v()->state, "\x01\x00\x00\x00", 4), 0);
    }
}

TEST_F(Fighter44, TheWinnerSideSkipsTheIntroAndAgainst2ItWaitsForItsSignal) {
    // The second argument is the opponent's number. Here it is 12, so the waiting intro used
    // against 2 plays no part.
    load(fighter44(), 12);
    fighter_set_levels(f44(), 1, 7, 1, 0);
    game()->winner_side = int8_t(v()->side);
    fighter44_intro_pose(f44());
    EXPECT_EQ(memcmp(v()->state, "\x01\x00\x00\x00", 4), 0) << "the winner side stands";
    struct Case {
        const char* name;
        int16_t signal;
        uint8_t in_intro;
        int moves;
    };
    // Either a signal or the opponent no longer being in its intro releases the fighter. The last
    // case has signal 0 and still moves, so the wait can't last for ever when 2 leaves its intro
    // without signalling.
    const Case cases[] = {{"no signal yet", 0, 1, 0}, {"the signal", 1, 1, 1}, {"2 left its intro", 0, 0, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        load(fighter44(), 2);
        fighter_set_levels(f44(), 1, 7, 1, 0);
        game()->winner_side = -1;
        fighter44_intro_pose(f44());
        ASSERT_EQ(v()->animation_number, 84u);
        fighter(1)->action_timer_2 = c.signal;
        fighter(1)->in_intro = c.in_intro;
        // Movement is judged by height alone: y must stay the same while waiting and change on the
        // first call after release.
        const int32_t y = v()->y_fixed;
        fighter44_intro_pose(f44());
        EXPECT_EQ(v()->y_fixed != y, c.moves == 1);
    }
}

TEST_F(Fighter44, TheWinPosesByTheirRowWithPose2sFigure) {
    struct Case {
        uint8_t draw;
        uint8_t r3;
        int figure;
        uint32_t animation;
    };
    const Case cases[] = {{0, 3, 0, 44}, {2, 4, 1, 0}, {5, 3, 0, 49}, {16, 3, 0, 47}, {250, 3, 0, 47}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "draw " << int(c.draw));
        load(fighter44());
        obj_pool_init();
        fighter_set_levels(f44(), 1, 4, 2, 2);
        // Starting from animation 0, which none of the checked poses uses, shows that the pose
        // call set the number.
        anim_set_fighter(f44(), 0, 0);
        v()->win_pose_draw = c.draw;
        fighter44_win_pose(f44());
        EXPECT_EQ(v()->state[3], c.r3);
        EXPECT_EQ(int(objects_of_kind(EFFECT_KIND).size()), c.figure);
        // Draw 2 goes to step 4 with a figure and a timer of 35, so the timer is checked in place
        // of an animation; the other draws go to step 3.
        if (!c.figure) {
            EXPECT_EQ(v()->animation_number, c.animation);
        } else {
            EXPECT_EQ(v()->action_timer, 35);
        }
    }
}

TEST_F(Fighter44, TheAfterImageByTheFramesByteTakesTheLastEntryPastItsTable) {
    KitFighter k = fighter44();
    k.banks[0][7].frames[0].tail[0] = 17; // byte 12 of the frame: the last entry
    k.banks[0][8].frames[0].tail[0] = 40; // past the table: the last entry too
    k.banks[0][9].frames[0].tail[0] = 1;
    struct Case {
        uint32_t animation;
        int32_t dx;
        int shown;
    };
    // Byte 1 gives an offset of 48, bytes 17 and 40 both give 36, and animation 0, whose byte
    // isn't set here, shows no layer.
    const Case cases[] = {{9, 48, 1}, {7, 36, 1}, {8, 36, 1}, {0, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.animation);
        load(k);
        obj_pool_init();
        Object* layer = fighter44_spawn_effect(f44(), 4, 0);
        ASSERT_NE(layer, nullptr);
        kit_module_run_kind(layer);
        // The animation changes after the layer's init, so the next run has to read the byte from
        // the fighter's current frame.
        anim_set_fighter(f44(), 0, c.animation);
        kit_module_run_kind(layer);
        EXPECT_EQ(view(layer)->active, c.shown);
        if (c.shown) {
            // place_x is unsigned, so it is cast before the subtraction. For byte 1 the difference
            // is 48 * 0x10000, or 48 pixels to the right.
            EXPECT_EQ(int32_t(view(layer)->place_x) - v()->x_fixed, c.dx * 0x10000)
                << "facing right: minus dx";
        }
    }
}

TEST_F(Fighter44, TheBouncingShotStartsByStrengthAndNoneAboveHeavy) {
    struct Case {
        uint8_t strength;
        int32_t behind;
    };
    // The start moves 32 pixels closer with each strength: 160, 128, 96. Strength 3 is past heavy
    // and still gets a shot, but with no offset, so it starts at the fighter's own x.
    const Case cases[] = {{0, 160}, {1, 128}, {2, 96}, {3, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.strength));
        obj_shot_pool_init();
        v()->attack_strength = c.strength;
        v()->scale[0] = v()->scale[1] = 1.0f;
        Fighter* shot = fighter44_spawn_shot(f44(), 0);
        ASSERT_NE(shot, nullptr);
        run_shot(shot);
        EXPECT_EQ(v()->x_fixed - view(shot)->x_fixed, c.behind * 0x10000);
        // The speed is 8.0 pixels a frame in 16.16 and doesn't vary with strength, even for
        // strength 3.
        EXPECT_EQ(view(shot)->speed_x, 0x80000);
    }
}

TEST_F(Fighter44, TheComputersAnswersByMove) {
    struct Case {
        uint16_t move;
        uint16_t meter;
        int answer;
    };
    // Move 5 is tried on both sides of its cost: refused at 0, accepted at 56. Moves 8, 9 and 10
    // are refused even at 168, so their answer isn't a matter of gauge.
    const Case cases[] = {{0, 0, 1},  {3, 0, 1}, {4, 0, 1},   {5, 0, 0},   {5, 56, 1},
                          {6, 56, 0}, {7, 0, 1}, {8, 168, 0}, {9, 168, 0}, {10, 168, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.move);
        v()->move_number = c.move;
        v()->meter = c.meter;
        v()->attack_strength = 0;
        v()->attacking = 1;
        // The timer and direction start with values the answers must overwrite, so the zeros
        // checked below can't be left over.
        v()->action_timer = 1;
        v()->direction = 2;
        EXPECT_EQ(fighter44_cpu_move_ready(f44()), c.answer);
        if (c.move == 3) {
            EXPECT_EQ(v()->action_timer, 0) << "never the two-punch form";
        }
        // Direction is cleared to 0, the light strength, although the answer for move 9 is no: a
        // refusal can still change the fighter.
        if (c.move == 9) {
            EXPECT_EQ(v()->direction, 0);
        }
    }
}

TEST_F(Fighter44, BytesPastTheTablesRunOrMakeNothing) {
    for (uint16_t move : {11, 200}) {
        start_move(7, move, 0);
        // Animation 7 serves as a marker: if a move number past the table ran any step, the
        // animation or state[3] would change.
        anim_set_fighter(f44(), 0, 7);
        step();
        EXPECT_EQ(v()->state[3], 0) << move;
        EXPECT_EQ(v()->animation_number, 7u) << move;
    }
    // A type past its table gives null and no object, so a caller has to be ready for null.
    EXPECT_EQ(fighter44_spawn_effect(f44(), 6, 0), nullptr);
    EXPECT_EQ(fighter44_spawn_shot(f44(), 3), nullptr);
    fighter_set_levels(f44(), 1, 0, 5, 0);
    v()->attack_posture = 3;
    anim_set_fighter(f44(), 0, 7);
    fighter44_ground_attack(f44());
    EXPECT_EQ(v()->animation_number, 7u) << "a posture past the air's runs nothing";
}

// The same script is run twice and once through a save, and the resulting bytes are compared.
// Module state kept outside what the save holds would show up as a difference.
TEST(Fighter44Fight, AFightWithItsMovesGivesTheSameBytesTwiceAndThroughASave) {
    KitFightScript script = kit_module_fight_script(fighter44(), 168);
    // The neutral stretches of 40 and 60 give the earlier move time to play before the next
    // motion. Super 8 comes before the shot punch because a shot that is out would bar it.
    kit_script_append(script, 0,
                      {kit_motion("n", 1, 4), kit_motion("f d df+P", 1), kit_motion("n", 1, 40),
                       kit_motion("d df f d df+K", 1), kit_motion("n", 1, 60), kit_motion("d db b+P", 1)});
    const KitChecks checks = kit_fight_checks(script, 260, 80, 150);
    EXPECT_EQ(checks.twice.equal, 1) << checks.twice.report;
    EXPECT_EQ(checks.through_save.equal, 1) << checks.through_save.report;
    kit_reset();
}

} // namespace

namespace {

// The dive kick: a kick with down-forward held more than 64 above the floor, not in a backward
// jump: posture 2, levels (1, 0, 5, 0), speed_y -2.0 and accel_y -0.25, speed_x 2.0, 4.0, 6.0 by
// strength mirrored by facing, attack 31. A strength above 2 takes no speed_x of its own (the
// speed it had is mirrored) but still dives.
TEST_F(Fighter44, TheDiveKickStartsBySpeedStrengthAndFacing) {
    struct Case {
        uint8_t strength, faces_right, kick, direction;
        uint16_t held;
        int16_t height;
        int32_t speed_x; // after the start; the speed before it is 0x8000
        int dives;
    };
    // Heights 65 and 64 stand on the two sides of the limit. Direction 255 is the backward jump
    // and is refused, while 0 and 1 may dive. The last two refusals change only the held direction
    // or the button. Strength 3 facing left turns the earlier 0x8000 into -0x8000.
    const Case cases[] = {
        {0, 1, 1, 1, DOWN_FORWARD, 65, 0x20000, 1},  {1, 0, 1, 0, DOWN_FORWARD, 100, -0x40000, 1},
        {2, 1, 1, 1, DOWN_FORWARD, 100, 0x60000, 1}, {2, 0, 1, 1, DOWN_FORWARD, 100, -0x60000, 1},
        {3, 1, 1, 1, DOWN_FORWARD, 100, 0x8000, 1},  {3, 0, 1, 1, DOWN_FORWARD, 100, -0x8000, 1},
        {1, 1, 1, 1, DOWN_FORWARD, 64, 0x8000, 0},   {1, 1, 1, 255, DOWN_FORWARD, 100, 0x8000, 0},
        {1, 1, 1, 1, DOWN, 100, 0x8000, 0},          {1, 1, 0, 1, DOWN_FORWARD, 100, 0x8000, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "strength " << int(c.strength) << " facing right " << int(c.faces_right) << " held "
                     << c.held << " height " << c.height);
        fighter_set_levels(f44(), 1, 0, 3, 1);
        v()->attack_posture = 0;
        set_attack(0, c.kick, c.strength);
        v()->faces_right = c.faces_right;
        v()->direction = c.direction;
        v()->held_for_moves = c.held;
        v()->floor_y = 0;
        v()->y_fixed = int32_t(c.height) << 16;
        // Half a pixel a frame matches none of the dive's own speeds, so a refused dive and a
        // strength without a speed can both be recognised.
        v()->speed_x = 0x8000;
        v()->speed_y = v()->accel_x = v()->accel_y = 0;
        v()->animation_number = 0xFFFF;
        fighter44_jump_attack_start(f44());
        EXPECT_EQ(v()->speed_x, c.speed_x);
        if (!c.dives) {
            EXPECT_EQ(v()->attack_posture, 0);
            EXPECT_EQ(v()->speed_y, 0);
            continue;
        }
        EXPECT_EQ(v()->attack_posture, 2);
        EXPECT_EQ(memcmp(v()->state, "\x01\x00\x05\x00", 4), 0);
        EXPECT_EQ(v()->speed_y, -0x20000);
        EXPECT_EQ(v()->accel_y, -0x4000);
        EXPECT_EQ(v()->animation_number, 31u) << "attack 31";
    }
}

// The dive kick's landing after a small jump (jump kind 255) keeps the landing's 7-frame wait,
// as the engine's landing does: the kind is read before the action state's reset clears it.
TEST_F(Fighter44, TheDiveKicksLandingAfterASmallJumpKeepsTheSevenFrameWait) {
    for (uint8_t kind : {uint8_t(255), uint8_t(0), uint8_t(1)}) {
        SCOPED_TRACE(int(kind));
        load(fighter44());
        fighter_set_levels(f44(), 1, 0, 5, 0);
        set_attack(2, 1, 0);
        // Attack 31 is started directly, so the test begins inside the dive without going through
        // the jump start.
        fighter_start_attack(f44(), 31);
        v()->airborne = 1;
        v()->floor_y = 0;
        v()->y_fixed = -0x10000; // below the floor: it lands on this frame
        // With no speed or acceleration, only the height set above decides the landing.
        v()->speed_y = v()->accel_y = 0;
        v()->jump_kind = kind;
        fighter44_ground_attack(f44());
        EXPECT_EQ(v()->state[3], 1) << "landed";
        EXPECT_EQ(v()->wait_timer, kind == 255 ? 7 : 0);
        // The kind is 0 afterwards in every case, even where it gave the 7-frame wait, so nothing
        // after the landing can still read it.
        EXPECT_EQ(v()->jump_kind, 0);
    }
}

} // namespace
