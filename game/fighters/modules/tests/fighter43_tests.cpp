// Fighter 43's module on builder fighters: its row, kinds and set-up, the normals (the custom
// combo's heavy punch, the marked steps by their nudge tables, the heavy crouching kick's slide),
// the command check's order and its shot rule, the computer's answers, the shared leap (the creep
// on cued frames, the row-2 piece, the take-off), super 4's flash on the mark, its advance and its
// leap's 16 frames, super 5's rush, the hop's ground pieces, the projectile (its look, its one
// hit, its end), the throws, the intros and win poses, and the tables' bounds; a fight with its
// moves gives the same bytes twice and through a save.
#include "game/effects/matchobj.h"
#include "game/fighters/command.h"
#include "game/fighters/engine.h"
#include "game/fighters/fighter.h"
#include "game/fighters/fighter_views.h"
#include "game/fighters/modules/fighter43.h"
#include "game/fighters/modules/module_list.h"
#include "game/fighters/modules/module_steps.h"
#include "game/fighters/modules/tests/module_log_watch.h"
#include "game/testkit/kit_fight.h"
#include "game/testkit/kit_module_test.h"
#include "runtime/anim.h"
#include "runtime/objects.h"
#include <string.h>

namespace {

// Object kinds that the tests count and look up: EFFECT_KIND is what fighter43_spawn_effect makes,
// SHOT_KIND is the projectile, and FLASH_KIND is the pieces that super 4's flash leaves.
enum : uint32_t { EFFECT_KIND = 223, SHOT_KIND = 224, FLASH_KIND = 64 };

// Fighter 43 with 40 special animations of four frames of 2 that end (model 200 + n), a cue of
// 1 on the second frame of each, bank 0 up to pose 89 (the intros' and win poses' end after
// four frames of 2 with a cue on the second), 90 object and boxed animations of three frames of
// 2 (a cue on the second).
KitFighter fighter43(void) {
    KitFighter k = kit_fighter_standard(43);
    k.banks[2] = kit_animations(40, 4, 2, 200, 1);
    std::vector<KitAnimation> poses = kit_animations(90, 4, 2, 100, 1);
    // Appends from the standard bank's own size on, so the standard poses below it keep their
    // frames and their numbers.
    for (size_t n = k.banks[0].size(); n < poses.size(); ++n)
        k.banks[0].push_back(poses[n]);
    // These numbers may lie inside the standard bank, where the loop above leaves them alone, so
    // they are replaced by hand. 36 and 80 to 82 are the intros; 44 to 49 are win poses 0 to 5,
    // numbered 44 plus the draw.
    for (int n : {36, 44, 45, 46, 47, 48, 49, 80, 81, 82})
        k.banks[0][size_t(n)] = poses[size_t(n)];
    k.object_animations = kit_animations(90, 3, 2, 300, 1);
    k.boxed_animations = k.object_animations;
    return k;
}
// Animation (bank, n) made of frames of duration 1 with the given cues and marks.
void set_frames(KitFighter& k, int bank, int n, std::vector<uint8_t> cues, std::vector<uint8_t> marks = {}) {
    // Replaces the frames and leaves the rest of the animation as built. With a duration of 1, one
    // step of the fighter shows the next entry, so a test can count steps by index. A mark list
    // shorter than the cues is filled with 0, and marks past the last cue are ignored. The tests
    // call it before load().
    KitAnimation& a = k.banks[size_t(bank)][size_t(n)];
    a.frames.clear();
    for (size_t i = 0; i < cues.size(); ++i) {
        KitFrame f;
        f.duration = 1;
        f.cue = cues[i];
        f.mark = i < marks.size() ? marks[i] : 0;
        f.model = uint16_t(200 + n);
        a.frames.push_back(f);
    }
}

// Fixture with fighter 43 on record 0 against fighter 7. Tests either set the state bytes directly
// and call one module function a frame, or let start_move() place them and step() run the special.
// state[2] is 5 in a normal, 7 in a special move and 8 in a super, and state[3] is the step inside
// it.
class Fighter43 : public KitModuleTest {
  protected:
    void SetUp() override {
        KitModuleTest::SetUp();
        load(fighter43(), 7);
        // A fixed random pair makes each test's draws repeat; the intro test sets its own.
        set_random(0x1234);
        kit_module_screen(-400, 400);
        v()->groove = 0;
    }
    static Fighter* f43() { return record(0); }
    static void step() { fighter43_special_steps(f43()); }
    static std::vector<Fighter*> shots() { return KitModuleTest::shots(SHOT_KIND); }
    // Puts the fighter in a neutral stand with empty inputs, no projectile and a full enough meter
    // for both supers. Call it first and then change fields, since it overwrites the meter and the
    // projectile count. 0xFFFF as the move number means that no special was chosen.
    static void ready_for_command(void) {
        obj_shot_pool_init();
        fighter_set_levels(f43(), 1, 0, 0, 0);
        cmd_reset_inputs(f43());
        v()->projectiles = 0;
        v()->projectile = nullptr;
        v()->airborne = 0;
        v()->attacking = 0;
        v()->meter = 168;
        v()->move_number = 0xFFFF;
    }
    static void command(const std::vector<uint16_t>& directions, uint16_t button) {
        feed_command(directions, button, fighter43_command_check);
    }
};

TEST_F(Fighter43, TheRowItsKindsAndItsSetupArmedWithItsTwoParts) {
    const FighterDescriptor* d = fighter_descriptors[43];
    EXPECT_EQ(d->setup, fighter43_setup);
    EXPECT_EQ(d->jump_attack_start, fighter_start_normal_attack);
    EXPECT_EQ(d->special_steps, fighter43_special_steps);
    EXPECT_EQ(d->cpu_special_steps, nullptr);
    EXPECT_EQ(d->reset_inputs, nullptr);
    EXPECT_EQ(d->lose_pose, nullptr);
    EXPECT_NE(ObjectKindTable[EFFECT_KIND], nullptr);
    EXPECT_NE(ObjectKindTable[SHOT_KIND], nullptr);
    obj_pool_init();
    // Cleared first, so that the 1 checked below can only come from the set-up.
    v()->armed = 0;
    fighter43_setup(f43());
    EXPECT_EQ(v()->armed, 1);
    // Kinds 269 and 270 are the two parts; one of each shows that the set-up makes neither twice.
    EXPECT_EQ(objects_of_kind(269).size(), 1u);
    EXPECT_EQ(objects_of_kind(270).size(), 1u);
}

// Each case runs the start step once and checks which animation was picked. The distances sit on
// the limits: the light punch changes at 32, the heavy punch at 72 and the medium kick at 54. In a
// custom combo the heavy punch still changes at 72, but picks 31 close and 30 far.
TEST_F(Fighter43, TheNormalsChooseByDistanceStrengthAndTheCustomCombo) {
    struct Case {
        const char* name;
        uint8_t posture, kick, strength;
        uint16_t distance, custom;
        // Expected state[3] after the start: 1 is the plain step, 2 and 3 are the steps that read
        // marks or cues. The two far kicks share a nudge table, and the step tells them apart: 3
        // reads it from entry 6, 2 from entry 0.
        uint8_t r3;
        int attack; // -1: nothing starts
    };
    const Case cases[] = {
        {"light punch at 31", 0, 0, 0, 31, 0, 1, 0},
        {"light punch at 32", 0, 0, 0, 32, 0, 1, 1},
        {"medium punch at 68", 0, 0, 1, 68, 0, 1, 3},
        {"heavy punch close", 0, 0, 2, 71, 0, 1, 4},
        {"heavy punch far: marked", 0, 0, 2, 72, 0, 2, 5},
        {"heavy punch close in a custom combo", 0, 0, 2, 71, 60, 1, 31},
        {"heavy punch far in a custom combo: marked", 0, 0, 2, 72, 60, 2, 30},
        {"medium punch in a custom combo", 0, 0, 1, 0, 60, 1, 2},
        {"light kick far", 0, 1, 0, 48, 0, 1, 7},
        {"medium kick close", 0, 1, 1, 53, 0, 1, 8},
        {"medium kick far: marked from entry 6", 0, 1, 1, 54, 0, 3, 9},
        {"heavy kick far: marked from entry 0", 0, 1, 2, 52, 0, 2, 11},
        {"crouching medium punch", 1, 0, 1, 0, 0, 1, 13},
        {"crouching medium kick", 1, 1, 1, 0, 0, 1, 16},
        {"crouching heavy kick: the slide", 1, 1, 2, 0, 0, 2, 17},
        {"a strength past heavy", 0, 0, 3, 99, 0, 1, -1},
        {"a kick past heavy", 0, 1, 5, 99, 0, 1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fighter_set_levels(f43(), 1, 0, 5, 0);
        // Pose 7 is the value to compare with when nothing starts: a strength past heavy still
        // moves state[3] on to 1, but the animation number stays at 7.
        anim_set_fighter(f43(), 0, 7);
        set_attack(c.posture, c.kick, c.strength);
        v()->distance = c.distance;
        v()->custom_combo_time = c.custom;
        // A leftover acceleration. The marked steps must clear it, or it would change the speed
        // that their nudge table sets; the slide puts its own value in its place.
        v()->accel_x = 0x1234;
        v()->speed_x = 0;
        fighter43_ground_attack(f43());
        EXPECT_EQ(v()->state[3], c.r3);
        EXPECT_EQ(v()->crouching, c.posture);
        EXPECT_EQ(v()->animation_number, c.attack < 0 ? 7u : uint32_t(c.attack));
        if (c.r3 > 1 && c.attack != 17) {
            EXPECT_EQ(v()->accel_x, 0);
        }
        if (c.attack == 17) {
            // Speeds are 16.16 fixed point: 0x80000 is 8.0 pixels a move and -0x6000 takes 0.375
            // off after each.
            EXPECT_EQ(v()->speed_x, 0x80000);
            EXPECT_EQ(v()->accel_x, -0x6000);
        }
    }
}

// A mark is a 1-based index into a nudge table, and the medium kick adds 6 to it. Table A's last
// entry is 8 (-30, so 30 facing left). Table B's last is 13: mark 7 plus 6 reaches it, and mark 8
// plus 6 is past it, which takes the last entry again.
TEST_F(Fighter43, TheMarkedStepsTakeTheirNudgeTablesSpeedAtTheMarkMoveOnceAndClearIt) {
    struct Case {
        const char* name;
        uint8_t posture, kick, strength;
        uint16_t move; // 0xFFFF: a normal; else the special
        int8_t mark;
        uint8_t faces_right;
        int32_t speed; // speed_x in whole pixels (the table's, negated facing left)
    };
    const Case cases[] = {
        {"far heavy punch, mark 1 (table A)", 0, 0, 2, 0xFFFF, 1, 1, 26},
        {"far heavy punch, mark 8, facing left", 0, 0, 2, 0xFFFF, 8, 0, 30},
        {"far heavy kick, mark 5 (table B from 0)", 0, 1, 2, 0xFFFF, 5, 1, 16},
        {"far medium kick, mark 2 (table B from 6)", 0, 1, 1, 0xFFFF, 2, 1, 18},
        {"far medium kick, mark 7: B's last entry", 0, 1, 1, 0xFFFF, 7, 1, -1},
        {"far medium kick, mark 8: past B, its last", 0, 1, 1, 0xFFFF, 8, 1, -1},
        {"far heavy punch, mark 9: past A, its last", 0, 0, 2, 0xFFFF, 9, 1, -30},
        {"move 1, mark 1 (table C)", 0, 0, 0, 1, 1, 1, 19},
        {"move 1, mark 7, facing left", 0, 0, 0, 1, 7, 0, 26},
        {"super 5's rush, mark 3 (table A)", 0, 0, 0, 5, 3, 1, 15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        load(fighter43(), 7);
        // Wide limits keep the screen's edges away from a nudge of up to 30 pixels, so the whole
        // distance can be measured.
        kit_module_screen(-4000, 4000);
        v()->faces_right = c.faces_right;
        // 99 is past the distance limits of the normals, so the far, marked forms are chosen.
        v()->distance = 99;
        if (c.move == 0xFFFF) {
            fighter_set_levels(f43(), 1, 0, 5, 0);
            set_attack(c.posture, c.kick, c.strength);
            // This first call only starts the normal and brings it to its marked step; the call
            // after the mark is set is the one measured.
            fighter43_ground_attack(f43());
            ASSERT_GE(v()->state[3], 2);
        } else {
            // Places the move directly in the step that reads the marks: step 4 of super 5 at
            // level 8, step 1 of move 1 at level 7. The start step is skipped, so the animation
            // has to be set by hand on the next line.
            start_move(c.move == 5 ? 8 : 7, c.move, c.strength, c.move == 5 ? 4 : 1);
            anim_set_fighter(f43(), 2, c.move == 5 ? 30 : 3);
        }
        // Without a timer left, the step would go on to the next frame and replace the mark set
        // here with that frame's own.
        v()->frame_timer = 5; // the mark's frame stays
        v()->frame_mark = c.mark;
        v()->frame_cue = 0;
        v()->accel_x = 0;
        const int32_t x = v()->x_fixed;
        if (c.move == 0xFFFF)
            fighter43_ground_attack(f43());
        else
            step();
        EXPECT_EQ(v()->speed_x, c.speed * 0x10000);
        // The acceleration is 0 and one step was run, so the distance equals the speed. Twice the
        // value would mean that the nudge was applied again.
        EXPECT_EQ(v()->x_fixed - x, c.speed * 0x10000) << "moved once by it";
        // The frame is still showing, so a mark left in place would nudge the fighter again on the
        // next step.
        EXPECT_EQ(v()->frame_mark, 0) << "cleared";
    }
}

// Marks past a table must not fill the log: one line a table, however many marks or moves run past
// it. The marks 9, 10 and 11 here all go past table C and leave a single line.
TEST_F(Fighter43, AMarkPastANudgeTableIsLoggedOnceATable) {
    const LogWatch watch("fighter 43 nudges");
    for (int i = 0; i < 3; ++i) {
        load(fighter43(), 7);
        start_move(7, 1, 0, 1);
        anim_set_fighter(f43(), 2, 3);
        v()->frame_timer = 5;
        v()->frame_mark = int8_t(9 + i);
        step();
    }
    EXPECT_EQ(watch.count("fighter 43's nudge table C"), 1);
    EXPECT_EQ(watch.count("fighter 43's nudge table A"), 0);
    EXPECT_EQ(watch.count("fighter 43's nudge table B"), 0);
    // The normals' marked steps: the far heavy punch past table A twice, the medium kick (from
    // entry 6) and the heavy kick (from entry 0) past table B, a line for each table.
    struct Case {
        uint8_t kick, strength;
        int8_t mark;
        int32_t speed; // the table's last entry
    };
    // The log names the mark after the table's offset is added. The first kick past table B is the
    // medium one with mark 8, so 8 + 6 gives entry 14; the two later ones, 14 + 0 and 20 + 6, add
    // no line. For table A the first is mark 9 with no offset.
    const Case cases[] = {{0, 2, 9, -30}, {0, 2, 12, -30}, {1, 1, 8, -1}, {1, 2, 14, -1}, {1, 1, 20, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.kick ? "kick" : "punch") << " strength " << int(c.strength)
                                        << " mark " << int(c.mark));
        load(fighter43(), 7);
        kit_module_screen(-4000, 4000);
        v()->distance = 99;
        fighter_set_levels(f43(), 1, 0, 5, 0);
        set_attack(0, c.kick, c.strength);
        fighter43_ground_attack(f43());
        ASSERT_GE(v()->state[3], 2);
        v()->frame_timer = 5;
        v()->frame_mark = c.mark;
        fighter43_ground_attack(f43());
        EXPECT_EQ(v()->speed_x, c.speed * 0x10000);
    }
    EXPECT_EQ(watch.count("fighter 43's nudge table A has no entry 9"), 1);
    EXPECT_EQ(watch.count("fighter 43's nudge table A"), 1);
    EXPECT_EQ(watch.count("fighter 43's nudge table B has no entry 14"), 1);
    EXPECT_EQ(watch.count("fighter 43's nudge table B"), 1);
    // Still the one line from the loop at the top: the normals never read table C.
    EXPECT_EQ(watch.count("fighter 43's nudge table C"), 1);
}

TEST_F(Fighter43, TheHeavyCrouchingKickSlidesOnlyOnCuedFramesWhileItsSpeedLasts) {
    KitFighter k = fighter43();
    // Sixty frames of duration 1 with a cue on the odd ones. The 58 steps below meet 29 cued
    // frames, more than the 22 moves expected, so it is the speed that runs out and not the
    // animation.
    k.banks[3][17] = KitAnimation{};
    for (int i = 0; i < 60; ++i) {
        KitFrame f;
        f.duration = 1;
        f.cue = uint8_t(i % 2);
        f.model = 17;
        k.banks[3][17].frames.push_back(f);
    }
    load(k, 7);
    fighter_set_levels(f43(), 1, 0, 5, 0);
    set_attack(1, 1, 2);
    fighter43_ground_attack(f43());
    ASSERT_EQ(v()->state[3], 2);
    const int32_t x = v()->x_fixed;
    int moves = 0;
    for (int i = 0; i < 58 && v()->state[2] == 5; ++i) {
        const int32_t before = v()->x_fixed;
        fighter43_ground_attack(f43());
        // The step may move the fighter or not; a change of position is what counts as a move, and
        // it has to fall on a cued frame.
        if (v()->x_fixed != before) {
            ++moves;
            EXPECT_NE(v()->frame_cue, 0) << "only on a cued frame";
        }
    }
    // 8.0 falling by 0.375 a move: 22 moves while it is above 0.
    EXPECT_EQ(moves, 22);
    // After 22 moves the speed is 8.0 - 22 * 0.375 = -0.25. The slide stops there, or the fighter
    // would begin to slide backwards.
    EXPECT_LE(v()->speed_x, 0);
    int32_t sum = 0;
    // A move uses the speed from before its own slowing, so the first covers the full 8.0 and the
    // last 8.0 - 21 * 0.375 = 0.125, in total 89.375 pixels.
    for (int n = 0; n < 22; ++n)
        sum += 0x80000 - n * 0x6000;
    EXPECT_EQ(v()->x_fixed - x, sum);
}

// Longer motions contain shorter ones, so the order of the checks decides: supers come first, and
// without the meter for them the same input falls through to a shorter move. Super 5's motion
// holds down to back, which is move 2, and super 4's holds forward, down, down-forward, which is
// move 0. A projectile out blocks moves 1 and 3, but not move 2.
TEST_F(Fighter43, TheCommandCheckOrderAndItsShotRule) {
    struct Case {
        const char* name;
        std::vector<uint16_t> directions;
        uint16_t button;
        uint16_t meter;
        int shot_out;
        uint8_t r2;
        uint16_t move;
    };
    const Case cases[] = {
        {"super 5 with the top gauge",
         {FORWARD, DOWN_FORWARD, DOWN, DOWN_BACK, BACK, FORWARD},
         LIGHT_PUNCH,
         168,
         0,
         8,
         5},
        {"super 5's motion without the top gauge: move 2 in its tail",
         {FORWARD, DOWN_FORWARD, DOWN, DOWN_BACK, BACK, FORWARD},
         LIGHT_PUNCH,
         56,
         0,
         7,
         2},
        {"super 4", {DOWN, DOWN_FORWARD, FORWARD, DOWN, DOWN_FORWARD}, LIGHT_PUNCH, 56, 0, 8, 4},
        {"super 4's motion without a gauge: move 0",
         {DOWN, DOWN_FORWARD, FORWARD, DOWN, DOWN_FORWARD},
         LIGHT_PUNCH,
         0,
         0,
         7,
         0},
        {"move 1", {DOWN, DOWN_FORWARD, FORWARD}, LIGHT_PUNCH, 0, 0, 7, 1},
        {"move 1 with a shot out", {DOWN, DOWN_FORWARD, FORWARD}, LIGHT_PUNCH, 0, 1, 0, 0xFFFF},
        {"move 2", {DOWN, DOWN_BACK, BACK}, LIGHT_PUNCH, 0, 0, 7, 2},
        {"move 2 with a shot out", {DOWN, DOWN_BACK, BACK}, LIGHT_PUNCH, 0, 1, 7, 2},
        {"move 3", {DOWN, DOWN_FORWARD, FORWARD}, LIGHT_KICK, 0, 0, 7, 3},
        {"move 3 with a shot out", {DOWN, DOWN_FORWARD, FORWARD}, LIGHT_KICK, 0, 1, 0, 0xFFFF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ready_for_command();
        v()->meter = c.meter;
        // Set after ready_for_command(), which clears the count. The check goes by the count, so
        // no real projectile is needed here.
        v()->projectiles = uint8_t(c.shot_out);
        v()->faces_right = 0;
        // The fighter faces left with the opponent on its right, so a move that starts has to turn
        // it.
        v()->opponent_on_right = 1;
        command(c.directions, c.button);
        EXPECT_EQ(v()->move_number, c.move);
        EXPECT_EQ(v()->state[2], c.r2);
        if (c.move != 0xFFFF) {
            EXPECT_EQ(v()->faces_right, 1) << "faces the opponent";
        }
        if (c.move == 5) {
            // Super 5 takes the heavy strength even though the light punch gave the command.
            EXPECT_EQ(v()->attack_strength, 2);
            EXPECT_EQ(v()->attacking, 1);
        }
    }
}

// For a move number the answer is 1 when the computer may start it. Move 1 needs no projectile
// out, super 4 takes a meter of 56 and super 5 one of 168. Move 3 is ready with a projectile out,
// unlike in the command check. Moves 7 and above are refused whatever the meter.
TEST_F(Fighter43, TheComputersAnswersByMove) {
    struct Case {
        uint16_t move;
        uint8_t projectiles;
        uint16_t meter;
        int answer;
    };
    const Case cases[] = {{0, 1, 0, 1},   {1, 0, 0, 1},   {1, 1, 0, 0},   {2, 1, 0, 1},  {3, 1, 0, 1},
                          {4, 0, 56, 1},  {4, 0, 0, 0},   {5, 0, 168, 1}, {5, 0, 56, 0}, {6, 0, 0, 1},
                          {7, 0, 168, 0}, {8, 0, 168, 0}, {200, 0, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "move " << c.move);
        v()->move_number = c.move;
        v()->projectiles = c.projectiles;
        v()->meter = c.meter;
        v()->attack_strength = 0;
        v()->attacking = 1;
        EXPECT_EQ(fighter43_cpu_move_ready(f43()), c.answer);
        // attacking starts at 1 above so that a clear can be seen: the answers for moves 3 and 6
        // set it to 0, the others leave it.
        EXPECT_EQ(v()->attacking, c.move == 3 || c.move == 6 ? 0 : 1);
    }
}

// Move 0 and the counter, move 7, share one leap and differ in their numbers. Move 0 takes
// animation 6 plus the strength and lands in 9 plus the strength, so heavy uses 8 and 11. The
// creep is in 16.16 too: 0x4000 is a quarter of a pixel a cued frame.
TEST_F(Fighter43, TheLeapsCreepOnCuedFramesLeaveARow2PieceAtCue2AndLeapOnTheFirstWithout) {
    struct Case {
        const char* name;
        uint16_t move;
        uint8_t strength;
        uint32_t animation, landing;
        int32_t creep, speed_x, speed_y;
    };
    const Case cases[] = {
        {"move 0 light", 0, 0, 6, 9, 0x4000, 0x40000, 0x70000},
        {"move 0 heavy", 0, 2, 8, 11, 0x10000, 0x80000, 0xB0000},
        {"the counter", 7, 1, 31, 32, 0x8000, 0x60000, 0x90000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KitFighter k = fighter43();
        // The start step shows frame 0, whose missing cue is not acted on. The next three steps
        // meet cues 1, 2 and 1 and creep; the fifth frame has none, and there the leap begins.
        set_frames(k, 2, int(c.animation), {0, 1, 2, 1, 0, 0, 0, 0, 0, 0});
        load(k, 7);
        // Empties the pool for each case, so the one piece counted below belongs to this leap.
        obj_pool_init();
        start_move(7, c.move, c.strength);
        step();
        EXPECT_EQ(v()->animation_number, c.animation);
        EXPECT_EQ(v()->speed_x, c.creep);
        int creeps = 0;
        while (v()->state[3] == 1 && creeps < 10) {
            const int32_t x = v()->x_fixed;
            step();
            // On the last pass the step has already changed to the leap and its speeds, so the
            // creep is checked only while state[3] is still 1.
            if (v()->state[3] == 1) {
                EXPECT_EQ(v()->x_fixed - x, c.creep) << "a creep on a cued frame";
                ++creeps;
            }
        }
        EXPECT_EQ(creeps, 3) << "frames 1, 2 and 3 carry cues";
        EXPECT_EQ(objects_of_kind(EFFECT_KIND).size(), 1u) << "one row-2 piece at the cue of 2";
        EXPECT_EQ(view(objects_of_kind(EFFECT_KIND)[0])->number, 2);
        ASSERT_EQ(v()->state[3], 2);
        EXPECT_EQ(v()->airborne, 1);
        EXPECT_EQ(v()->speed_x, c.speed_x);
        EXPECT_EQ(v()->speed_y, c.speed_y);
        EXPECT_EQ(v()->accel_x, -0x8000);
        EXPECT_EQ(v()->accel_y, -0x6000);
        int frames = 0;
        // Runs the flight until the landing step. The limit of 200 turns a leap that never lands
        // into a failed check instead of an endless loop.
        while (v()->state[3] < 4 && frames++ < 200)
            step();
        EXPECT_EQ(v()->state[3], 4);
        EXPECT_EQ(v()->airborne, 0);
        EXPECT_EQ(v()->attacking, 0);
        EXPECT_EQ(v()->animation_number, c.landing);
    }
}

// Steps of super 4 by state[3]: 2 is the flash while the mark lasts, 3 the advance, 4 the wait
// before the leap and 5 the flight. The three levels and both facings run through the same path,
// with animations 21 and 24 plus the level.
TEST_F(Fighter43, Super4FlashesOnTheMarkAdvancesItsCueFramesByLevelAndItsLeapsSpeedRunsOutIn16Frames) {
    for (uint8_t level = 0; level < 3; ++level) {
        for (int faces_right = 0; faces_right < 2; ++faces_right) {
            SCOPED_TRACE(testing::Message()
                         << "level " << int(level) << (faces_right ? " facing right" : " facing left"));
            KitFighter k = fighter43();
            // The flash's mark on a frame without a cue, then the advance's cued frames.
            set_frames(k, 2, 21 + level, {0, 0, 0, 0, 1, 0, 1, 0, 1, 0, 1, 0, 0, 0}, {0, 5, 5, 0});
            // The start of this animation shows its first cued frame, one step shows the second
            // and the next finds no cue, which is the sign to leap.
            set_frames(k, 2, 24 + level, {1, 1, 0, 0, 0, 0, 0, 0, 0, 0});
            load(k, 7);
            obj_pool_init();
            kit_module_screen(-4000, 4000);
            v()->faces_right = uint8_t(faces_right);
            v()->meter = 168;
            start_move(8, 4, level);
            step(); // the start
            EXPECT_EQ(v()->animation_number, 21u + level);
            step(); // the frame with the mark: the flash
            EXPECT_EQ(v()->state[3], 2);
            EXPECT_EQ(v()->super_flash, 1);
            // Its pieces at (48, 68) from the fighter, mirrored by its facing.
            const std::vector<Object*> pieces = objects_of_kind(FLASH_KIND);
            EXPECT_FALSE(pieces.empty());
            for (Object* piece : pieces) {
                EXPECT_EQ(view(piece)->whole_x, v()->x + (faces_right ? -48 : 48));
                EXPECT_EQ(view(piece)->whole_y, v()->y + 68);
            }
            EXPECT_EQ(v()->frame_cue, 0) << "a mark without a cue";
            step(); // the mark goes on
            EXPECT_EQ(v()->state[3], 2);
            step(); // the mark is 0 again
            ASSERT_EQ(v()->state[3], 3);
            EXPECT_EQ(v()->super_flash, 0);
            const int32_t advance = (0x10000 + 0x8000 * level) * (faces_right ? 1 : -1);
            EXPECT_EQ(v()->speed_x, advance);
            // The timer counts cued frames, not steps: level 0 ends at its first cue and level 2
            // at its third.
            EXPECT_EQ(v()->action_timer, level + 1);
            int frames = 0;
            while (v()->state[3] == 3 && frames++ < 40) {
                const int32_t x = v()->x_fixed;
                step();
                // The fighter moves on each step of the advance, cued or not; a cue only takes one
                // off the timer.
                EXPECT_EQ(v()->x_fixed - x, advance);
            }
            ASSERT_EQ(v()->state[3], 4);
            EXPECT_EQ(v()->animation_number, 24u + level);
            // The cues lie on frames 4, 6, 8 and 10 and the advance begins from frame 3. Level 2
            // has to reach its third cue, on frame 8, which is 5 steps.
            EXPECT_EQ(frames, 2 * int(level) + 1) << "the advance lasts to the level's last cue frame";
            step(); // a cued frame
            EXPECT_EQ(v()->state[3], 4);
            step(); // the first without: the leap
            ASSERT_EQ(v()->state[3], 5);
            EXPECT_EQ(v()->airborne, 1);
            EXPECT_EQ(v()->speed_x, faces_right ? 0x80000 : -0x80000);
            EXPECT_EQ(v()->accel_x, faces_right ? -0x8000 : 0x8000);
            // Rises at 9, 11 or 13 pixels a frame by level; the forward speed is 8 for all three.
            EXPECT_EQ(v()->speed_y, 0x90000 + 0x20000 * level);
            int flight = 0;
            while (v()->state[3] == 5 && flight++ < 40)
                step();
            // 8.0 less 0.5 a frame reaches 0 after 16. The state is tested before the counter goes
            // up, so the count is exact when the flight ends and 41 if it never does.
            EXPECT_EQ(flight, 16) << "the speed of 8 runs out after exactly 16 frames";
            EXPECT_EQ(v()->speed_x, 0);
            frames = 0;
            while (v()->state[2] == 8 && frames++ < 200)
                step();
            // State bytes 1, 0, 0, 0 are the neutral stand, the end the other tests look for too.
            EXPECT_EQ(memcmp(v()->state, "\x01\x00\x00\x00", 4), 0);
        }
    }
}

TEST_F(Fighter43, Super5RushesByTableAAndVoicesEachConnection) {
    KitFighter k = fighter43();
    // The cue on frame 1 comes before the marks on frames 4 to 6, so the rush step has been
    // reached when the first mark shows, and the distance below holds all three nudges.
    set_frames(k, 2, 30, {0, 1, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 1, 2, 3, 0});
    load(k, 7);
    kit_module_screen(-4000, 4000);
    v()->meter = 168;
    start_move(8, 5, 0);
    step();
    EXPECT_EQ(v()->attack_strength, 2);
    int frames = 0;
    while (v()->state[3] < 4 && frames++ < 10)
        step();
    EXPECT_EQ(v()->super_flash, 0);
    EXPECT_EQ(v()->state[3], 4);
    const int32_t x = v()->x_fixed;
    int connections = 0;
    while (v()->state[2] == 8 && frames++ < 40) {
        // Set before each step as if a hit had just landed; the rush answers a connection and puts
        // the field back to 0, ready for the next.
        v()->connected = 1;
        step();
        connections += v()->connected == 0;
    }
    EXPECT_EQ(memcmp(v()->state, "\x01\x00\x00\x00", 4), 0);
    EXPECT_GT(connections, 0) << "each connection cleared";
    // Marks 1, 2 and 3 take table A's first three entries: 26 + 24 + 15 = 65 pixels, each applied
    // once.
    EXPECT_EQ(v()->x_fixed - x, (26 + 24 + 15) * 0x10000);
}

TEST_F(Fighter43, Move2sGroundPieceMakesARow1PieceAtEachCueAndEndsWhenTheFighterLeavesItsPlayLevels) {
    obj_pool_init();
    start_move(7, 2, 1);
    step();
    EXPECT_EQ(v()->speed_x, 0x48000);
    EXPECT_EQ(v()->speed_y, 0x50000);
    int frames = 0;
    while (v()->state[3] < 3 && frames++ < 100)
        step();
    ASSERT_EQ(v()->state[3], 3);
    EXPECT_EQ(v()->animation_number, 16u);
    std::vector<Object*> pieces = objects_of_kind(EFFECT_KIND);
    ASSERT_EQ(pieces.size(), 1u);
    Object* ground = pieces[0];
    EXPECT_EQ(view(ground)->number, 0);
    // The piece is placed 64 ahead, measured from the fighter's own position at the landing.
    EXPECT_EQ(view(ground)->whole_x - v()->x, 64) << "64 ahead in the owner's scale";
    // Row 0's animation (three frames of 2, a cue on the second) makes one row-1 piece at its cue.
    for (int i = 0; i < 3; ++i)
        run_shot(reinterpret_cast<Fighter*>(ground));
    // The list holds the row-0 piece too, so the new one is told apart by its row number.
    size_t rows1 = 0;
    for (Object* o : objects_of_kind(EFFECT_KIND))
        rows1 += view(o)->number == 1;
    EXPECT_EQ(rows1, 1u);
    // The fighter leaves its play levels: the piece ends.
    const uint8_t was = view(ground)->substate;
    v()->state[0] = 2;
    v()->state[1] = 0;
    run_shot(reinterpret_cast<Fighter*>(ground));
    EXPECT_EQ(view(ground)->substate, was + 1);
}

TEST_F(Fighter43, TheProjectileIsDrawnAtScaleOneAndEndsAfterItsFirstHit) {
    obj_shot_pool_init();
    // The owner is drawn at twice the size so that two rules can be told apart: the projectile
    // keeps its own scale of 1.0, but its distance ahead follows the owner's, 72 * 2 = 144.
    v()->scale[0] = v()->scale[1] = v()->scale[2] = 2.0f;
    v()->attack_strength = 1;
    v()->faces_right = 0;
    Fighter* shot = fighter43_spawn_shot(f43(), 0);
    ASSERT_NE(shot, nullptr);
    EXPECT_EQ(v()->projectiles, 1) << "the spawn counts it";
    EXPECT_EQ(v()->projectile, shot);
    // The first run only sets the projectile up: look, speed, health and life. The values checked
    // below exist from here on.
    run_shot(shot);
    const FighterView* s = view(shot);
    EXPECT_FLOAT_EQ(s->scale[0], 1.0f);
    EXPECT_FLOAT_EQ(s->scale[1], 1.0f);
    EXPECT_FLOAT_EQ(s->scale[2], 1.0f);
    EXPECT_EQ(s->speed_x, -0x40000);
    EXPECT_EQ(s->x_fixed - v()->x_fixed, -144 * 0x10000) << "72 ahead in the owner's scale";
    EXPECT_EQ(s->health, 0);
    EXPECT_EQ(s->action_timer, 180);
    // Its first hit ends it: with health 0 the hit resolution takes it below 0, to its end step.
    view(shot)->connected = 1;
    // Does by hand what a hit does to the record: health 0 less 1 is -1, and below 0 the state
    // goes to 2, the end step. s looks at the same record, so it sees these changes.
    view(shot)->health = int16_t(s->health - 1);
    view(shot)->state[0] = s->health < 0 ? 2 : 1;
    view(shot)->state[1] = 0;
    EXPECT_EQ(s->state[0], 2) << "at its end step";
    run_shot(shot);
    // The end step takes the projectile off its owner's count and clears the pointer, which lets
    // moves 1 and 3 be used again while the burst is still playing.
    EXPECT_EQ(v()->projectiles, 0);
    EXPECT_EQ(v()->projectile, nullptr);
    EXPECT_FLOAT_EQ(s->scale[1], 1.2f) << "the burst";
    for (int i = 0; i < 20 && !shots().empty(); ++i)
        run_shot(shot);
    EXPECT_TRUE(shots().empty());
}

// Through the frame's hit resolution: the projectile's attack frame meets the opponent's hurt
// box, the opponent takes the hit, and the projectile, with no hits left, goes to its end (the
// burst where it hit): the next frame's resolution finds nothing to hit.
TEST_F(Fighter43, TheProjectilesFirstRealHitEndsIt) {
    KitFighter k = fighter43();
    for (KitFrame& frame : k.boxed_animations[1].frames)
        frame.attack = 1; // the builder's hit row: 30 ahead, 50 up
    load(k, 7);
    // The opponent hittable on every frame: its frames take hurt set 1 (the builder's body box),
    // with the reactions' animations of bank 1.
    KitFighter target = kit_fighter_standard(7);
    target.hurt_sets.push_back(target.hurt_sets[0]);
    for (auto& bank : target.banks)
        for (KitAnimation& a : bank)
            for (KitFrame& frame : a.frames)
                frame.hurt_set = 1;
    // Fills bank 1 up to 50 entries with copies of its first animation, so a reaction number below
    // 50 finds frames.
    target.banks[1].resize(50, target.banks[1][0]);
    obj_fighter_reset(1);
    kit_load_fighter(1, target);
    fighter_set_levels(record(1), 1, 0, 0, 0);
    fighter(1)->collides = 1;
    kit_module_screen(-4000, 4000);
    obj_shot_pool_init();
    v()->attack_strength = 1;
    Fighter* shot = fighter43_spawn_shot(f43(), 0);
    ASSERT_NE(shot, nullptr);
    run_shot(shot);
    run_shot(shot); // its first flying frame, on its attack frame
    ASSERT_EQ(view(shot)->state[0], 1);
    ASSERT_EQ(view(shot)->collides, 1);
    // Puts the opponent on the projectile's column and at the fighter's height, where the hit row
    // set above meets its body box.
    fighter(1)->x_fixed = view(shot)->x_fixed;
    fighter(1)->y_fixed = v()->y_fixed;
    // Far more health than one hit takes, so the opponent stays in the fight for the later rounds
    // and a second hit would show.
    fighter(1)->health = 10000;
    hit_resolve_frame();
    const int16_t after_hit = fighter(1)->health;
    EXPECT_LT(after_hit, 10000) << "the opponent took the hit";
    EXPECT_EQ(view(shot)->state[0], 2) << "no hits left: at its end step";
    EXPECT_EQ(view(shot)->connected, 1);
    run_shot(shot);
    EXPECT_EQ(v()->projectiles, 0);
    EXPECT_EQ(v()->projectile, nullptr);
    EXPECT_FLOAT_EQ(view(shot)->scale[1], 1.2f) << "the burst where it hit";
    // The burst is still at the opponent's position, so these rounds would lower its health again
    // if the ending projectile could hit.
    for (int i = 0; i < 3; ++i) {
        hit_resolve_frame();
        run_shot(shot);
    }
    EXPECT_EQ(fighter(1)->health, after_hit) << "one hit only";
}

TEST_F(Fighter43, TheProjectileFliesItsLifeAndEndsUnseenOutOfView) {
    obj_shot_pool_init();
    Fighter* shot = fighter43_spawn_shot(f43(), 0);
    ASSERT_NE(shot, nullptr);
    // Limits this wide keep the projectile in view for its whole life, so only the life can end it
    // here.
    kit_module_screen(-30000, 30000);
    run_shot(shot);
    int frames = 0;
    while (view(shot)->state[0] == 1 && frames++ < 300)
        run_shot(shot);
    // The life starts at 180 and is tested before it is lowered: 181 frames take it from 180 to
    // -1, and the 182nd finds it below 0.
    EXPECT_EQ(frames, 182) << "it ends on the frame its life was already below 0";
    EXPECT_EQ(view(shot)->active, 1) << "not hidden";
    // Out of view: hidden at once, the flag set, no voice.
    load(fighter43(), 7);
    obj_shot_pool_init();
    kit_module_screen(-400, 400);
    shot = fighter43_spawn_shot(f43(), 0);
    ASSERT_NE(shot, nullptr);
    run_shot(shot);
    // Column 5000 is far beyond the screen's edge at 400, so the next run ends the projectile with
    // its life barely used.
    view(shot)->x_fixed = 5000 << 16;
    run_shot(shot);
    EXPECT_EQ(view(shot)->state[0], 2);
    EXPECT_EQ(view(shot)->active, 0);
    EXPECT_EQ(view(shot)->direction, 1);
}

// A full pool is a normal case: the move plays to its end without a projectile. The count has to
// stay 0 then, since a projectile counted but never made would never take itself off, and moves 1
// and 3 would stay blocked.
TEST_F(Fighter43, Move1MakesItsShotAtTheCueAndAFullPoolMakesNoneAndCountsNone) {
    for (int full = 0; full < 2; ++full) {
        SCOPED_TRACE(full ? "the shot pool full" : "a record free");
        load(fighter43(), 7);
        obj_shot_pool_init();
        if (full) kit_fill_shot_pool();
        start_move(7, 1, 0);
        int frames = 0;
        while (v()->state[2] == 7 && frames++ < 20)
            step();
        EXPECT_EQ(memcmp(v()->state, "\x01\x00\x00\x00", 4), 0);
        EXPECT_EQ(v()->projectiles, full ? 0 : 1);
        EXPECT_EQ(shots().size(), full ? 0u : 1u);
        EXPECT_EQ(v()->projectile == nullptr, full == 1);
    }
}

// Kind 0, the punch throw, turns the fighter round on its first step and back at the end; the kick
// throw keeps its facing throughout. Both wait in step 1 for the cue that makes the grab.
TEST_F(Fighter43, TheThrowsTurnForThePunchThrowAndGrabAtTheirCue) {
    for (uint8_t kind = 0; kind < 2; ++kind) {
        SCOPED_TRACE(kind ? "the kick throw" : "the punch throw");
        load(fighter43(), 7);
        fighter_set_levels(f43(), 1, 2, 3, 0);
        v()->throw_kind = kind;
        v()->faces_right = 1;
        fighter43_throw_steps(f43());
        EXPECT_EQ(v()->animation_number, kind ? 2u : 1u);
        EXPECT_EQ(v()->faces_right, kind ? 1 : 0);
        int frames = 0;
        while (v()->state[3] == 1 && frames++ < 20)
            fighter43_throw_steps(f43());
        EXPECT_EQ(v()->state[3], 2) << "the grab at the cue";
        // The count goes on from the loop above, so 40 is the limit for the whole throw.
        while (v()->state[1] == 2 && frames++ < 40)
            fighter43_throw_steps(f43());
        EXPECT_EQ(memcmp(v()->state, "\x01\x00\x00\x00", 4), 0);
        EXPECT_EQ(v()->faces_right, 1) << "turned back";
    }
}

// Opponents 13, 30, 42 and 45 get the short pose 80, even if the fighter won the last round.
// Against the others a winner stands at once, and the rest draw the long intro: an odd draw gives
// pose 36, an even one 81.
TEST_F(Fighter43, TheLongIntroByADrawEndsWhenItsAnimationHasEndedAndItsWaitIsOutTheShortAgainstFour) {
    struct Case {
        const char* name;
        int opponent, winner;
        uint32_t first; // -1 as all ones: stands at once
    };
    const Case cases[] = {{"against 7", 7, 0, 0},    {"against 7, the winner", 7, 1, 0xFFFFFFFF},
                          {"against 13", 13, 0, 80}, {"against 30, the winner", 30, 1, 80},
                          {"against 42", 42, 0, 80}, {"against 45", 45, 0, 80}};
    for (const Case& c : cases) {
        for (uint16_t pair : {uint16_t(0x1234), uint16_t(0x4321), uint16_t(0x0101), uint16_t(0xBEEF)}) {
            SCOPED_TRACE(testing::Message() << c.name << " pair " << pair);
            load(fighter43(), c.opponent);
            set_random(pair);
            fighter_set_levels(f43(), 1, 4, 1, 0);
            v()->in_intro = 1;
            v()->wait_timer = 0;
            game()->winner_side = c.winner ? int8_t(v()->side) : int8_t(-1);
            // Takes the draw ahead of the pose to learn which form to expect, then puts the pair
            // back so that the pose makes the same draw itself.
            const int draw_odd = (matchobj_random() & 1);
            set_random(pair);
            const uint16_t kept = random_pair();
            fighter43_intro_pose(f43());
            if (c.first == 0xFFFFFFFF) {
                EXPECT_EQ(memcmp(v()->state, "\x01\x00\x00\x00", 4), 0);
                EXPECT_EQ(draws_since(kept), 0);
                continue;
            }
            const int short_form = c.first == 80;
            // The random pair is shared, so the number of draws matters as much as their result:
            // one for the long intro, none for the short one or for standing at once.
            EXPECT_EQ(draws_since(kept), short_form ? 0 : 1);
            const uint32_t expected = short_form ? 80u : (draw_odd ? 36u : 81u);
            EXPECT_EQ(v()->animation_number, expected);
            int frames = 0;
            while (v()->state[1] == 4 && frames++ < 400)
                fighter43_intro_pose(f43());
            EXPECT_EQ(memcmp(v()->state, "\x01\x00\x00\x00", 4), 0);
            EXPECT_EQ(v()->in_intro, 0);
            if (expected == 36) {
                EXPECT_GT(frames, 120) << "the voice's 120 frames, then pose 82";
            }
            EXPECT_EQ(v()->wait_timer, 0);
        }
    }
}

// Even draws turn the fighter away from the centre and wait for a voice; odd ones keep the facing
// and do not wait. Column 0 counts as the right side, so the fighter faces right there.
TEST_F(Fighter43, TheWinPosesFaceAwayFromTheCentreVoiceAndHold) {
    struct Case {
        uint8_t draw;
        int16_t x;
        uint8_t faces_right; // after the choice
        int voiced;
    };
    const Case cases[] = {{0, 10, 1, 1}, {0, -10, 0, 1}, {2, 0, 1, 1},  {4, -1, 0, 1},
                          {1, 10, 0, 0}, {3, -10, 0, 0}, {5, 10, 0, 0}, {9, 10, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "pose " << int(c.draw) << " at " << c.x);
        load(fighter43(), 7);
        fighter_set_levels(f43(), 1, 4, 0, 2);
        v()->win_pose_draw = c.draw;
        v()->x_fixed = c.x << 16;
        v()->faces_right = 0;
        game()->poses_ended = 0;
        fighter43_win_pose(f43());
        // The pose is 44 plus the draw, with no limit at the six poses: a draw of 9 gives pose 53.
        EXPECT_EQ(v()->animation_number, 44u + c.draw);
        EXPECT_EQ(v()->faces_right, c.faces_right);
        int frames = 0;
        while (v()->state[3] == 3 && frames++ < 20)
            fighter43_win_pose(f43());
        ASSERT_EQ(v()->state[3], 4);
        // The hold starts with 66 frames for the voiced poses and with 0 for the silent ones.
        EXPECT_EQ(v()->action_timer, c.voiced ? 66 : 0);
        const int after_voice = frames;
        while (!game()->poses_ended && frames++ < 200)
            fighter43_win_pose(f43());
        EXPECT_NE(game()->poses_ended, 0) << "the pose ends";
        if (c.voiced) {
            EXPECT_GE(frames - after_voice, 66);
        }
    }
}

// The move table holds entries 0 to 7 and the effect table rows 0 to 2. A number past either must
// leave the fighter or piece as it was and write one line for the table, not one for each bad
// number.
TEST_F(Fighter43, BytesPastTheTablesRunNothing) {
    const LogWatch watch("fighter 43 bounds");
    for (uint16_t move : {8, 255}) {
        start_move(7, move, 0);
        anim_set_fighter(f43(), 0, 7);
        step();
        EXPECT_EQ(v()->state[3], 0) << move;
        EXPECT_EQ(v()->animation_number, 7u) << move;
    }
    EXPECT_EQ(watch.count("fighter 43's moves has no entry 8"), 1);
    EXPECT_EQ(watch.count("fighter 43's moves has no entry"), 1) << "one line for both moves";
    obj_pool_init();
    EXPECT_EQ(fighter43_spawn_effect(f43(), 3), nullptr);
    Object* o = fighter43_spawn_effect(f43(), 2);
    ASSERT_NE(o, nullptr);
    // A row number spoiled after the spawn, as against the refused row 3 above: the piece keeps
    // its step, and the two cases together leave one line in the log.
    view(o)->number = 7;
    const uint8_t level = view(o)->substate;
    run_shot(reinterpret_cast<Fighter*>(o));
    EXPECT_EQ(view(o)->substate, level);
    EXPECT_EQ(watch.count("fighter 43's effect rows"), 1);
    fighter_set_levels(f43(), 1, 0, 5, 0);
    // Standing is 0 and crouching 1, so 3 is one past the air's posture.
    v()->attack_posture = 3;
    anim_set_fighter(f43(), 0, 7);
    fighter43_ground_attack(f43());
    EXPECT_EQ(v()->animation_number, 7u) << "a posture past the air's runs nothing";
}

// Counts a loaded state may carry below 0 end their wait at once: the intro's last step, the
// win pose's hold and super 4's advance.
TEST_F(Fighter43, CountsBelowZeroFromALoadedStateEndAtOnce) {
    fighter_set_levels(f43(), 1, 4, 1, 4);
    v()->in_intro = 1;
    anim_set_fighter(f43(), 0, 81);
    // The intro's last step waits for two things, the end of the animation and the wait timer. The
    // animation is brought to its end first, so the timer alone decides.
    for (int i = 0; i < 10 && !fighter_animation_ended(f43()); ++i)
        anim_step_fighter(f43());
    ASSERT_TRUE(fighter_animation_ended(f43()));
    // A count below 0 has to be taken as run out; a test for exactly 0 would keep the intro
    // waiting.
    v()->wait_timer = -3;
    fighter43_intro_pose(f43());
    EXPECT_EQ(memcmp(v()->state, "\x01\x00\x00\x00", 4), 0) << "the intro ended";
    fighter_set_levels(f43(), 1, 4, 0, 4);
    v()->action_timer = -5;
    game()->poses_ended = 0;
    anim_set_fighter(f43(), 0, 44);
    for (int i = 0; i < 10 && !game()->poses_ended; ++i)
        fighter43_win_pose(f43());
    EXPECT_NE(game()->poses_ended, 0) << "the hold ended";
    start_move(8, 4, 0, 3);
    anim_set_fighter(f43(), 2, 21);
    v()->frame_cue = 1;
    v()->frame_timer = 5;
    // The advance normally starts with at least 1. From 0 the next cue brings the count to -1, and
    // that has to end it as well.
    v()->action_timer = 0;
    step();
    EXPECT_EQ(v()->state[3], 4) << "the advance ended at its next cue";
}

TEST(Fighter43Fight, AFightWithItsMovesGivesTheSameBytesTwiceAndThroughASave) {
    KitFightScript script = kit_module_fight_script(fighter43(), 168);
    // Adds moves 0, 1 and 2 and super 4's motion to the common script, with neutral time between
    // them so that one can play before the next is entered. The meter of 168 given above is enough
    // for the super.
    kit_script_append(script, 0,
                      {kit_motion("n", 1, 4), kit_motion("f d df+P", 1), kit_motion("n", 1, 40),
                       kit_motion("qcf+P", 1), kit_motion("n", 1, 40), kit_motion("d db b+P", 1),
                       kit_motion("n", 1, 50), kit_motion("d df f d df+P", 1)});
    // Plays the script twice and once through a save, and compares the bytes. State that the
    // module kept outside what is saved could make the two runs differ.
    const KitChecks checks = kit_fight_checks(script, 320, 150, 150);
    EXPECT_EQ(checks.twice.equal, 1) << checks.twice.report;
    EXPECT_EQ(checks.through_save.equal, 1) << checks.through_save.report;
    // This test does not use the fixture, so it puts the kit back by itself.
    kit_reset();
}

} // namespace
