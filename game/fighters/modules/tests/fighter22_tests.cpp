// Fighter 22's module on builder fighters: the normals, the rave's presses and finisher for a
// human and a computer, the rush's stop short of the opponent, the second throw's hit against its
// grab, the storm's re-arming, the shots that count as its projectile (and the spawner that counts
// only shots made), the air shot's end on the floor, the catching stance, the intros by opponent
// and the computer's answers; a fight with its moves gives the same bytes twice and through a
// save.
#include "game/effects/matchobj.h"
#include "game/fighters/command.h"
#include "game/fighters/engine.h"
#include "game/fighters/fighter.h"
#include "game/fighters/hit.h"
#include "game/fighters/modules/fighter22.h"
#include "game/fighters/modules/module_list.h"
#include "game/fighters/modules/module_steps.h"
#include "game/fighters/tests/sound_cues.h"
#include "game/testkit/kit_fight.h"
#include "game/testkit/kit_module_test.h"
#include "runtime/anim.h"
#include "runtime/objects.h"
#include <string.h>

namespace {

// Fighter 22 with 50 special animations of four frames of 3 that end, each frame's model naming
// its animation (200 + n), and 16 object and boxed animations.
KitFighter fighter22(void) {
    KitFighter k = kit_fighter_standard(22);
    k.banks[2] = kit_animations(50, 4, 3, 200);
    k.object_animations = kit_animations(16, 2);
    k.boxed_animations = k.object_animations;
    return k;
}
// Every frame of animation n with the given cue and mark.
void mark_frames(KitFighter& k, int n, uint8_t cue, uint8_t mark) {
    for (KitFrame& f : k.banks[2][size_t(n)].frames) {
        f.cue = cue;
        f.mark = mark;
    }
}

class Fighter22 : public KitModuleTest {
  protected:
    void SetUp() override {
        KitModuleTest::SetUp();
        load(fighter22());
        set_random(0x1234);
        kit_module_screen(-400, 400);
    }
    static Fighter* f22() { return record(0); }
    static void step() { fighter22_special_steps(f22()); }
    static void start_move(uint8_t r2, uint16_t move, uint8_t strength, uint8_t r3 = 0) {
        KitModuleTest::start_move(r2, move, strength, r3);
        v()->connected = 0;
    }
    // The shot records of kind 180 of a variant, in list order.
    static std::vector<Fighter*> shots(uint8_t variant) { return KitModuleTest::shots(180, variant); }
};

TEST_F(Fighter22, TheNormalsChooseByDistanceAndForward) {
    struct Case {
        const char* name;
        uint8_t kick, strength;
        uint16_t distance, held;
        uint8_t r3;
        uint32_t attack;
        int32_t speed_x, accel_x;
    };
    const Case cases[] = {
        {"light punch at 31", 0, 0, 31, 0, 1, 0, 0, 0},
        {"light punch at 32", 0, 0, 32, 0, 1, 1, 0, 0},
        {"medium punch at 46", 0, 1, 46, 0, 1, 3, 0, 0},
        {"heavy punch close", 0, 2, 57, 0, 2, 4, 0, 0},
        {"heavy punch far", 0, 2, 58, 0, 1, 5, 0, 0},
        {"heavy punch with forward", 0, 2, 57, 4, 3, 30, 0, 0},
        {"light kick at 52", 1, 0, 52, 0, 1, 7, 0, 0},
        {"medium kick at 47", 1, 1, 47, 0, 1, 8, 0, 0},
        {"heavy kick close", 1, 2, 55, 0, 1, 10, 0, 0},
        {"heavy kick far", 1, 2, 56, 0, 2, 11, 0x60000, -0x2000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fighter_set_levels(f22(), 1, 0, 5, 0);
        set_attack(0, c.kick, c.strength);
        v()->distance = c.distance;
        v()->held_for_moves = c.held;
        v()->speed_x = v()->accel_x = 0;
        fighter22_ground_attack(f22());
        EXPECT_EQ(v()->state[3], c.r3);
        EXPECT_EQ(v()->animation_number, c.attack);
        EXPECT_EQ(v()->speed_x, c.speed_x);
        EXPECT_EQ(v()->accel_x, c.accel_x);
        EXPECT_EQ(v()->crouching, 0);
    }
}

TEST_F(Fighter22, TheRaveTakesExactPressesOnMarkedFramesThenTheFinishersCommand) {
    KitFighter k = fighter22();
    for (int n = 31; n <= 39; ++n)
        mark_frames(k, n, 0, 1);
    load(k);
    v()->computer = 0;
    start_move(8, 7, 2, 5);
    v()->fighter22_rave_step = 0;
    v()->fighter22_rave_pressed = 0;
    anim_set_fighter(f22(), 2, 31);
    const uint16_t presses[8] = {0x100, 0x100, 0x10, 0x10, 0x200, 0x20, 0x400, 0x40};
    uint16_t before = 0;
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        // The press with a direction newly pressed beside it is not taken.
        feed(uint16_t(presses[i] | 0x2), before);
        fighter22_command_check(f22());
        EXPECT_EQ(v()->fighter22_rave_pressed, 0);
        feed(0, 0);
        fighter22_command_check(f22());
        feed(presses[i], 0);
        fighter22_command_check(f22());
        EXPECT_EQ(v()->fighter22_rave_pressed, 1);
        step();
        EXPECT_EQ(v()->frame_model, 232 + i) << "the blow of the press";
        EXPECT_EQ(v()->fighter22_rave_step, i + 1);
        before = presses[i];
        feed(0, before);
        before = 0;
    }
    // All eight played: down, down-back, back and a heavy punch change start the finisher.
    const uint16_t finisher[] = {2, 2, 0xA, 0xA, 8, 8, 0x408};
    before = 0;
    for (uint16_t w : finisher) {
        feed(w, before);
        before = w;
        fighter22_command_check(f22());
        if (v()->move_number == 8) break;
    }
    EXPECT_EQ(v()->move_number, 8);
    EXPECT_EQ(memcmp(v()->state, "\x01\x00\x08\x00", 4), 0);
}

TEST_F(Fighter22, AComputerPlaysTheRaveOnMarksOfTwoAndGoesStraightToTheFinisher) {
    KitFighter k = fighter22();
    for (int n = 31; n <= 39; ++n) {
        mark_frames(k, n, 0, 1);
        k.banks[2][size_t(n)].frames[2].mark = 2;
    }
    load(k);
    v()->computer = 1;
    start_move(8, 7, 2, 5);
    v()->fighter22_rave_step = 0;
    v()->fighter22_rave_pressed = 0;
    anim_set_fighter(f22(), 2, 31);
    std::vector<uint32_t> blows;
    int frames = 0;
    while (v()->move_number == 7 && frames < 300) {
        const uint16_t model = v()->frame_model;
        step();
        if (v()->frame_model != model && v()->move_number == 7) blows.push_back(v()->frame_model);
        ++frames;
    }
    EXPECT_EQ(blows, (std::vector<uint32_t>{232, 233, 234, 235, 236, 237, 238, 239}));
    EXPECT_EQ(v()->move_number, 8);
    EXPECT_EQ(v()->state[3], 0);
    step();
    EXPECT_EQ(v()->frame_model, 240) << "the finisher's animation";
}

TEST_F(Fighter22, TheRushOfTheRaveThatNeverConnectsEndsAfterItsFortyFrames) {
    start_move(8, 7, 2, 4);
    v()->action_timer = 40;
    v()->speed_x = 0x70000;
    int frames = 0;
    while (v()->state[3] == 4 && frames < 100) {
        step();
        ++frames;
    }
    EXPECT_EQ(frames, 41) << "40 counted down, then found at 0";
    EXPECT_EQ(v()->state[3], 6);
    EXPECT_EQ(v()->frame_model, 230);
    // A connection turns it into the rave, the speed a quarter.
    start_move(8, 7, 2, 4);
    v()->action_timer = 40;
    v()->speed_x = 0x70000;
    v()->connected = 1;
    step();
    EXPECT_EQ(v()->state[3], 5);
    EXPECT_EQ(v()->frame_model, 231);
    EXPECT_EQ(v()->speed_x, 0x70000 / 4);
}

// Move 4 by strength and facing: the rush (7.0, 7.5, 8.0 toward the facing) for 20, 24 or 28
// frames and the frame that finds its count at 0, then animation 21 + strength when it never
// came within 56; within 56 it slows to half its speed with animation 18 + strength.
TEST_F(Fighter22, TheRushThatNeverComesWithin56StopsAfterItsFrames) {
    KitFighter k = fighter22();
    for (int n : {15, 16, 17})
        mark_frames(k, n, 1, 0);
    load(k);
    const int32_t speeds[] = {0x70000, 0x78000, 0x80000};
    const int rush_frames[] = {20, 24, 28};
    struct Case {
        uint8_t strength, faces_right;
        int near_at; // the rush's frame the opponent comes within 56; -1 never
    };
    const Case cases[] = {{0, 1, -1}, {1, 0, -1}, {2, 1, -1}, {2, 0, -1}, {1, 1, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "strength " << int(c.strength) << " facing right "
                                        << int(c.faces_right) << " near at " << c.near_at);
        start_move(7, 4, c.strength);
        v()->faces_right = c.faces_right;
        v()->distance = 100;
        step();
        EXPECT_EQ(v()->animation_number, 15u + c.strength);
        step(); // the cue: the rush
        ASSERT_EQ(v()->state[3], 2);
        const int32_t speed = c.faces_right ? speeds[c.strength] : -speeds[c.strength];
        EXPECT_EQ(v()->speed_x, speed);
        EXPECT_EQ(v()->action_timer, rush_frames[c.strength]);
        int frames = 0;
        while (v()->state[3] == 2 && frames < 100) {
            if (frames == c.near_at) v()->distance = 55;
            step();
            ++frames;
        }
        if (c.near_at < 0) {
            EXPECT_EQ(frames, rush_frames[c.strength] + 1);
            EXPECT_EQ(v()->state[3], 4);
            EXPECT_EQ(v()->animation_number, 21u + c.strength);
        } else {
            EXPECT_EQ(frames, c.near_at + 1);
            EXPECT_EQ(v()->state[3], 3);
            EXPECT_EQ(v()->speed_x, speed / 2);
            EXPECT_EQ(v()->animation_number, 18u + c.strength);
        }
    }
}

// Throw 1 takes its grab (22) at cue bit 0 and its hit (47) at cue bit 1 only up to the grab's
// frame: with the grab, or before it; a hit cue after the grab is not looked at.
TEST_F(Fighter22, TheSecondThrowsHitLandsOnlyOnOrBeforeTheGrabsFrame) {
    struct Case {
        const char* name;
        std::initializer_list<uint8_t> cues;
        int hit_frame; // the frame of the hit; -1 none
        int grab_frame;
    };
    const Case cases[] = {{"the hit with the grab", {0, 3, 0, 0}, 1, 1},
                          {"the hit before the grab", {0, 2, 1, 0}, 1, 2},
                          {"the hit after the grab", {0, 1, 2, 0}, -1, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KitFighter k = fighter22();
        k.hits.resize(48, k.hits[1]);
        KitAnimation& a = k.banks[2][42];
        a.frames.clear();
        for (uint8_t cue : c.cues) {
            KitFrame f;
            f.duration = 1;
            f.cue = cue;
            f.model = 242;
            a.frames.push_back(f);
        }
        load(k);
        fighter_set_levels(f22(), 1, 2, 3, 0);
        v()->throw_kind = 1;
        v()->faces_right = 1;
        v()->opponent_on_right = 1;
        fighter22_throw_steps(f22());
        EXPECT_EQ(v()->faces_right, 0) << "turned for the throw";
        int frame = 0, hit_frame = -1, grab_frame = -1;
        while (v()->state[1] == 2 && frame < 20) {
            ++frame;
            fighter(1)->hit = nullptr;
            const uint8_t stage = v()->fighter22_stage;
            fighter22_throw_steps(f22());
            if (fighter(1)->hit == hit_data_row(f22(), 47)) hit_frame = frame;
            if (!stage && v()->fighter22_stage) grab_frame = frame;
        }
        EXPECT_EQ(hit_frame, c.hit_frame);
        EXPECT_EQ(grab_frame, c.grab_frame);
        EXPECT_EQ(memcmp(v()->state, "\x01\x00\x00\x00", 4), 0) << "stands at the end";
        EXPECT_EQ(v()->faces_right, 1) << "turned back";
    }
}

TEST_F(Fighter22, TheStormReArmsUntilItsLevelsCuesHavePassed) {
    KitFighter k = fighter22();
    for (int n = 12; n <= 14; ++n) {
        k.banks[2][size_t(n)].frames.resize(12);
        mark_frames(k, n, 1, 0); // a cue on every frame
    }
    load(k);
    for (uint8_t level = 0; level < 3; ++level) {
        SCOPED_TRACE(int(level));
        obj_shot_pool_init();
        obj_pool_init();
        v()->projectiles = 0;
        start_move(8, 3, level, 3);
        v()->fighter22_storm_over = 0;
        anim_set_fighter(f22(), 2, 12 + level);
        for (int i = 0; i < 3 && v()->state[3] == 3; ++i)
            step(); // the storm starts at the next frame's cue
        ASSERT_EQ(v()->state[3], 4);
        EXPECT_EQ(v()->fighter22_storm_cues, 3 + level);
        ASSERT_EQ(shots(3).size(), 1u);
        Fighter* storm = shots(3)[0];
        EXPECT_EQ(v()->projectiles, 1) << "the storm counts as a shot";
        run_shot(storm);
        int cues = 0;
        while (v()->state[3] == 4 && cues < 40) {
            view(storm)->state[1] = 1; // struck: the engine marks it
            view(storm)->collides = 2;
            view(storm)->health = 4;
            run_shot(storm);
            EXPECT_EQ(view(storm)->collides, 1);
            EXPECT_EQ(view(storm)->health, 255);
            const uint8_t before = v()->fighter22_storm_cues;
            step();
            cues += v()->fighter22_storm_cues != before || v()->state[3] != 4;
        }
        EXPECT_EQ(v()->fighter22_storm_over, 1);
        EXPECT_EQ(cues, 3 + level);
        EXPECT_EQ(v()->frame_model, 244 + level);
        run_shot(storm); // storm over: the end
        run_shot(storm); // releases the count
        EXPECT_EQ(v()->projectiles, 0);
    }
}

TEST_F(Fighter22, TheGlowAndTheProjectileCountAsShotsAndBarTheMovesThatNeedNone) {
    KitFighter k = fighter22();
    mark_frames(k, 0, 0x3, 0); // the projectile and the glow at once
    load(k);
    start_move(7, 0, 0);
    step();
    step();
    EXPECT_EQ(v()->projectiles, 2);
    EXPECT_EQ(v()->fighter22_shot, 1);
    for (uint16_t move : {0, 2}) {
        v()->move_number = move;
        v()->airborne = move == 2;
        EXPECT_EQ(fighter22_cpu_move_ready(f22()), 0) << move;
    }
    // The glow ends once the projectile is out; the count falls with each end.
    for (int i = 0; i < 6; ++i) {
        for (Fighter* s : shots(2))
            run_shot(s);
    }
    EXPECT_EQ(v()->projectiles, 1);
    // A full pool makes nothing and counts nothing.
    obj_shot_pool_init();
    v()->projectiles = 0;
    kit_fill_shot_pool();
    EXPECT_EQ(fighter22_spawn_projectile(f22(), 1, 0), nullptr);
    EXPECT_EQ(v()->projectiles, 0);
    EXPECT_EQ(v()->projectile, nullptr);
}

TEST_F(Fighter22, TheAirShotEndsOnTheFloorLineWithItsSound) {
    SoundCues cues;
    cues.install();
    v()->y_fixed = 0x400000;
    v()->floor_y = 0;
    v()->attack_strength = 2;
    Fighter* shot = fighter22_spawn_projectile(f22(), 0, 0);
    ASSERT_NE(shot, nullptr);
    run_shot(shot);
    EXPECT_EQ(view(shot)->speed_y, -0x40000);
    EXPECT_EQ(view(shot)->speed_x, 0x38000) << "negated for an owner facing right";
    cues.mark();
    int frames = 0;
    while (view(shot)->state[0] == 1 && frames < 100) {
        run_shot(shot);
        ++frames;
    }
    EXPECT_EQ(view(shot)->collides, 2);
    EXPECT_EQ(cues.count(42), 1);
    EXPECT_LE(view(shot)->y_fixed >> 16, 0);
}

TEST_F(Fighter22, TheCatchingStanceByStrengthAndTheComputersScriptValue) {
    // A computer's strength comes from its script value when it is 0-2.
    struct Case {
        uint16_t value;
        uint8_t strength;
    };
    for (const Case& c : {Case{0x31, 1}, Case{0x02, 2}, Case{0x07, 0}}) {
        v()->computer = 1;
        v()->computer_script_value = c.value;
        start_move(8, 1, 0);
        step();
        EXPECT_EQ(v()->attack_strength, c.strength) << c.value;
    }
    v()->computer = 0;
    // The catch start's hold (step 6) goes on to the throw step once the cue is 0.
    start_move(7, 1, 1, 6);
    anim_set_fighter(f22(), 2, 7);
    step();
    EXPECT_EQ(v()->state[3], 4);
    // A light stance ends turned, a medium one does not.
    for (uint8_t s : {0, 1}) {
        start_move(7, 1, s, 5);
        v()->faces_right = 1;
        for (int i = 0; i < 20 && v()->state[2] == 7; ++i)
            step();
        EXPECT_EQ(v()->faces_right, s == 0 ? 0 : 1) << int(s);
    }
}

TEST_F(Fighter22, TheIntroByOpponentAndTheWinnerSide) {
    struct Case {
        int opponent;
        int computer;
        int winner;
        int variant; // -1: no intro
    };
    const Case cases[] = {{10, 0, 0, 1},  {18, 0, 0, 2}, {41, 0, 0, 4}, {12, 1, 0, 3}, {12, 0, 0, 0},
                          {12, 0, 1, -1}, {10, 0, 1, 1}, {18, 1, 1, 2}, {41, 0, 1, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "against " << c.opponent << (c.winner ? ", winner side" : ""));
        load(fighter22(), c.opponent);
        v()->computer = uint8_t(c.computer);
        fighter_set_levels(f22(), 1, 4, 0, 0);
        game()->winner_side = c.winner ? int8_t(v()->side) : int8_t(-1);
        fighter22_intro_pose(f22());
        if (c.variant < 0) {
            EXPECT_EQ(memcmp(v()->state, "\x01\x00\x00\x00", 4), 0);
            continue;
        }
        EXPECT_EQ(v()->number, c.variant);
        EXPECT_EQ(v()->state[3], 1);
    }
}

TEST_F(Fighter22, TheIntroShotAgainstFighter10StopsBeyondItsLimitAndSignals) {
    for (int owner_side = 0; owner_side < 2; ++owner_side) {
        SCOPED_TRACE(owner_side);
        obj_shot_pool_init();
        Fighter* owner = record(owner_side);
        kit_load_fighter(owner_side, fighter22());
        FighterView* o = view(owner);
        fighter_set_levels(owner, 1, 7, 1, 1);
        o->faces_right = uint8_t(owner_side == 0);
        o->x_fixed = owner_side == 0 ? -0x100000 : 0x100000;
        o->attack_strength = 2;
        o->action_timer_2 = 0;
        Fighter* shot = fighter22_spawn_projectile(owner, 1, 1);
        ASSERT_NE(shot, nullptr);
        StageScreenView* screen = view(reinterpret_cast<StageScreen*>(gmem_stage_screen()));
        screen->shake_kind = 0;
        run_shot(shot);
        int frames = 0;
        int32_t last_x = 0;
        while (view(shot)->state[0] == 1 && frames < 200) {
            last_x = view(shot)->x_fixed;
            run_shot(shot);
            ++frames;
        }
        EXPECT_EQ(o->action_timer_2, 1);
        EXPECT_EQ(screen->shake_kind, 3) << "the screen shakes";
        const int32_t x = view(shot)->x_fixed;
        if (owner_side == 0) {
            EXPECT_GT(x, 0x640000);
            EXPECT_LE(last_x, 0x640000);
        } else {
            EXPECT_LT(x, -0x640000);
            EXPECT_GE(last_x, -0x640000);
        }
    }
}

TEST_F(Fighter22, TheComputersAnswersByMove) {
    struct Case {
        uint16_t move;
        uint8_t airborne, projectiles;
        uint16_t meter;
        int answer;
    };
    const Case cases[] = {{0, 0, 0, 0, 1},  {0, 0, 1, 0, 0},   {1, 1, 1, 0, 1},   {6, 0, 0, 0, 1},
                          {2, 1, 0, 0, 1},  {2, 0, 0, 0, 0},   {2, 1, 1, 0, 0},   {3, 0, 0, 200, 1},
                          {4, 1, 1, 0, 1},  {7, 0, 0, 168, 1}, {8, 0, 0, 167, 0}, {5, 0, 0, 168, 0},
                          {9, 0, 0, 168, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "move " << c.move);
        v()->move_number = c.move;
        v()->airborne = c.airborne;
        v()->projectiles = c.projectiles;
        v()->meter = c.meter;
        v()->groove = 0;
        v()->attack_strength = 0;
        EXPECT_EQ(fighter22_cpu_move_ready(f22()), c.answer);
    }
}

TEST(Fighter22Fight, AFightWithItsMovesGivesTheSameBytesTwiceAndThroughASave) {
    KitFightScript script = kit_module_fight_script(fighter22(), 168);
    mark_frames(script.fighters[0], 0, 0x3, 0);
    kit_script_append(script, 0,
                      {kit_motion("n", 1, 4), kit_motion("qcf+P", 1), kit_motion("n", 1, 40),
                       kit_motion("f df d db b f+K", 1)});
    const KitChecks checks = kit_fight_checks(script, 200, 30, 120);
    EXPECT_EQ(checks.twice.equal, 1) << checks.twice.report;
    EXPECT_EQ(checks.through_save.equal, 1) << checks.through_save.report;
    kit_reset();
}

// A human's command check, fed a frame at a time: moves 0 and 2 and super 3 are refused while
// the hand glow or the storm is out (each counts as a shot), and start without them.
TEST_F(Fighter22, TheCommandCheckRefusesTheShotMovesWhileTheGlowOrTheStormIsOut) {
    auto feed = [](const std::vector<uint16_t>& directions, uint16_t button) {
        std::vector<uint16_t> held;
        for (uint16_t d : directions)
            held.insert(held.end(), 2, d);
        held.insert(held.end(), 2, uint16_t(directions.back() | button));
        feed_held(held, fighter22_command_check);
    };
    struct Command {
        const char* name;
        std::vector<uint16_t> directions;
        uint16_t move;
        uint8_t r2, airborne;
    };
    const Command commands[] = {
        {"move 0", {2, 6, 4}, 0, 7, 0},
        {"move 2 in the air", {2, 10, 8}, 2, 7, 1},
        {"super 3", {10, 4, 6, 2, 10, 8, 6}, 3, 8, 0},
    };
    for (const Command& c : commands) {
        for (int out = 0; out < 3; ++out) {
            SCOPED_TRACE(testing::Message() << c.name
                                            << (out == 1   ? ", the glow out"
                                                : out == 2 ? ", the storm out"
                                                           : ""));
            obj_shot_pool_init();
            fighter_set_levels(f22(), 1, 0, c.airborne ? 3 : 0, c.airborne ? 1 : 0);
            cmd_reset_inputs(f22());
            v()->projectiles = 0;
            v()->projectile = nullptr;
            v()->airborne = c.airborne;
            v()->attacking = 0;
            v()->groove = 0;
            v()->meter = 168;
            v()->move_number = 0xFFFF;
            v()->attack_strength = 0;
            if (out) {
                ASSERT_NE(fighter22_spawn_projectile(f22(), out == 1 ? 2 : 3, 0), nullptr);
            }
            EXPECT_EQ(v()->projectiles, out ? 1 : 0);
            feed(c.directions, 0x100);
            if (out) {
                EXPECT_NE(v()->move_number, c.move) << "refused";
            } else {
                EXPECT_EQ(v()->state[2], c.r2);
                EXPECT_EQ(v()->move_number, c.move);
            }
        }
    }
}

// The engine's counter throw from a catching frame (kinds 7 to 9) puts the stance at move 1
// step 6; the module holds while the animation's cues show, then throws at its cues: a hit by
// strength (50, 51, none), the grab 23 + strength, and a light stance ends turned.
TEST_F(Fighter22, TheEnginesCounterThrowRunsTheStancesHoldThenItsThrow) {
    KitFighter k = fighter22();
    k.hits.resize(60, k.hits[1]);
    for (int n = 6; n < 9; ++n) {
        KitAnimation& a = k.banks[2][size_t(n)];
        a.frames.resize(6);
        const uint8_t cues[6] = {1, 1, 0, 2, 1, 0};
        for (size_t i = 0; i < a.frames.size(); ++i) {
            a.frames[i].duration = 1;
            a.frames[i].cue = cues[i];
        }
    }
    struct Case {
        uint8_t kind, low, attacker_airborne;
    };
    const Case kinds[] = {{7, 0, 1}, {8, 0, 0}, {9, 1, 0}};
    for (const Case& c : kinds) {
        for (uint8_t strength = 0; strength < 3; ++strength) {
            SCOPED_TRACE(testing::Message() << "kind " << int(c.kind) << " strength " << int(strength));
            load(k);
            obj_pool_init();
            FighterView* other = fighter(1);
            fighter_set_levels(f22(), 1, 0, 7, 1);
            v()->move_number = 1;
            v()->attack_strength = strength;
            v()->faces_right = 1;
            v()->opponent_on_right = 1;
            other->faces_right = 0;
            other->opponent_on_right = 0;
            other->airborne = c.attacker_airborne;
            other->boxes_touched = 1;
            uint8_t* row = const_cast<uint8_t*>(hit_data_row(record(1), 1));
            row[HIT_GUARD_FLAGS] = c.low;
            row[HIT_CLASS] = 0;
            row[HIT_SOUND] = 255;
            static_cast<uint8_t*>(v()->frame)[HIT_FRAME_DEFENCE] = c.kind;
            ASSERT_EQ(hit_defensive_frame(record(1), f22(), row), 1);
            EXPECT_EQ(memcmp(v()->state, "\x01\x00\x07\x06", 4), 0);
            EXPECT_EQ(v()->move_number, 1);
            EXPECT_EQ(v()->animation_number, 6u + strength);
            std::vector<uint8_t> steps;
            std::vector<const void*> hits;
            for (int i = 0; i < 12 && v()->state[2] == 7; ++i) {
                other->hit = nullptr;
                step();
                steps.push_back(v()->state[2] == 7 ? v()->state[3] : 0xFF);
                if (other->hit) hits.push_back(other->hit);
            }
            EXPECT_EQ(steps, (std::vector<uint8_t>{6, 4, 4, 5, 0xFF})) << "held on the cues, then the throw";
            std::vector<const void*> expected;
            if (strength < 2) expected.push_back(hit_data_row(f22(), strength == 0 ? 50 : 51));
            expected.push_back(hit_data_row(f22(), 23u + strength));
            EXPECT_EQ(hits, expected);
            EXPECT_EQ(v()->faces_right, strength == 0 ? 0 : 1);
        }
    }
}

// Two commands completing on one frame through the two-fighter harness: super 3's motion ends
// with the catching stance's (move 1) and super 7's with the rush's (move 4); each super comes
// first when the gauge allows it.
TEST(Fighter22Commands, TheSupersAreCheckedBeforeTheSpecialsTheirMotionsContain) {
    struct Case {
        const char* name;
        const char* motion;
        uint16_t meter;
        uint8_t r2;
        uint16_t move;
    };
    const Case cases[] = {
        {"super 3 with a level's gauge", "db f df d db b df+P", 56, 8, 3},
        {"the stance without it", "db f df d db b df+P", 55, 7, 1},
        {"super 7 with the top gauge", "f df d db b f+K", 168, 8, 7},
        {"the rush without it", "f df d db b f+K", 167, 7, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const KitStartedMove started = kit_module_motion_starts(fighter22(), c.motion, c.meter, 40);
        ASSERT_EQ(started.ready, 1);
        EXPECT_EQ(started.r2, c.r2);
        EXPECT_EQ(started.move, c.move);
    }
    kit_reset();
}

} // namespace
