// Fighter 36's module on builder fighters: the command check's order, the sacrifice burst's cost,
// the punch chain's links and its grab, the runs (the computer's stop, the run out, the switch
// between them), the kick hold throw, the air grab's aimed flight to the wall ahead, the wall
// moves, the supers' rush, miss and run, the wall bounce's passes, fall and release, the crash
// effect's place and the aura, the computer's answers (move 11 never), the poses with the win
// pose's draw, and the bounds of its tables; a fight with its moves gives the same bytes twice and
// through a save.
#include "game/effects/matchobj.h"
#include "game/effects/stage.h"
#include "game/fighters/command.h"
#include "game/fighters/engine.h"
#include "game/fighters/fighter.h"
#include "game/fighters/fighter_throws.h"
#include "game/fighters/hit.h"
#include "game/fighters/modules/fighter36.h"
#include "game/fighters/modules/module_steps.h"
#include "game/fighters/modules/tests/module_log_watch.h"
#include "game/fighters/tests/sound_cues.h"
#include "game/testkit/kit_fight.h"
#include "game/testkit/kit_module_test.h"
#include "runtime/anim.h"
#include "runtime/gmem.h"
#include "runtime/objects.h"
#include <string.h>
#include <vector>

namespace {

enum : uint32_t { EFFECT_KIND = 249 };

// Fighter 36 with 70 special animations and 34 of bank 3 of four frames of 3 that end, each
// frame's model naming its animation (200 + n, 300 + n), 32 object animations and 84 hit rows.
KitFighter fighter36(void) {
    KitFighter k = kit_fighter_standard(36);
    k.banks[2] = kit_animations(70, 4, 3, 200);
    k.banks.resize(4);
    k.banks[3] = kit_animations(34, 4, 3, 300);
    k.object_animations = kit_animations(32, 2);
    k.boxed_animations = k.object_animations;
    k.hits.resize(84, k.hits[1]);
    return k;
}
// Special animation n as frames of one tick with the cues and marks given.
void cue_frames(KitFighter& k, int n, const std::vector<uint8_t>& cues,
                const std::vector<uint8_t>& marks = {}) {
    KitAnimation& a = k.banks[2][size_t(n)];
    a.frames.assign(cues.size(), KitFrame{});
    for (size_t i = 0; i < cues.size(); ++i) {
        a.frames[i].duration = 1;
        a.frames[i].model = uint16_t(200 + n);
        a.frames[i].cue = cues[i];
        a.frames[i].mark = i < marks.size() ? marks[i] : 0;
    }
}

class Fighter36 : public KitModuleTest {
  protected:
    void SetUp() override {
        KitModuleTest::SetUp();
        setup(fighter36());
    }
    void setup(const KitFighter& k, int opponent = 12) {
        load(k, opponent);
        set_random(0x1234);
        kit_module_screen(-400, 400);
        obj_pool_init();
        v()->x_fixed = 0;
        v()->y_fixed = 0;
        v()->floor_y = 0;
        fighter(1)->x_fixed = 0x800000;
    }
    static Fighter* f36() { return record(0); }
    static void step() { fighter36_special_steps(f36()); }
    static void start_move(uint8_t r2, uint16_t move, uint8_t strength, uint8_t r3 = 0) {
        KitModuleTest::start_move(r2, move, strength, r3);
        v()->connected = 0;
    }
    // Side 0's button words for one frame: held and pressed (by facing).
    static void buttons(uint16_t held, uint16_t pressed) {
        uint16_t words[6] = {held, 0, pressed, 0, 0, 0};
        memcpy(v()->buttons, words, sizeof words);
    }
};

TEST_F(Fighter36, TheSacrificeBurstCostsHealthUnlessTheSidesLifeSettingIs3) {
    struct Case {
        int16_t health;
        uint8_t life_setting;
        int16_t left;
    };
    const Case cases[] = {{1000, 0, 400}, {601, 0, 1}, {600, 0, 0}, {200, 1, 0}, {1000, 3, 1000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.health << " at setting " << int(c.life_setting));
        game()->life_setting[0] = c.life_setting;
        game()->life_setting[1] = 3; // the other side's byte does not count
        v()->health = c.health;
        start_move(7, 4, 0);
        step();
        EXPECT_EQ(v()->health, c.left);
        EXPECT_EQ(v()->item, 1) << "the aura is due";
        EXPECT_EQ(v()->frame_model, 208u);
    }
    // The computer starts it only with health above 0.
    for (int16_t health : {0, 1}) {
        v()->health = health;
        v()->move_number = 4;
        EXPECT_EQ(fighter36_cpu_move_ready(f36()), health > 0 ? 1 : 0) << health;
    }
}

// Each link of the punch chain needs a connected hit of a human and its exact punch alone with
// no direction held.
TEST_F(Fighter36, ThePunchChainLinksOnlyOnAConnectedHitAndTheExactPunchAlone) {
    struct Case {
        const char* name;
        uint8_t r3, connected, computer;
        uint16_t held, pressed;
        uint8_t r3_after;
        uint32_t model; // the frame's model after the frame (bank 3 animations are 300 + n)
    };
    const Case cases[] = {
        {"light to medium", 2, 1, 0, 0, MEDIUM_PUNCH, 3, 331},
        {"medium and heavy together", 2, 1, 0, 0, MEDIUM_PUNCH | HEAVY_PUNCH, 2, 0},
        {"not connected", 2, 0, 0, 0, MEDIUM_PUNCH, 2, 0},
        {"a direction held", 2, 1, 0, FORWARD, MEDIUM_PUNCH, 2, 0},
        {"a computer", 2, 1, 1, 0, MEDIUM_PUNCH, 2, 0},
        {"medium to heavy", 3, 1, 0, 0, HEAVY_PUNCH, 4, 332},
        {"medium with a light punch too", 3, 1, 0, 0, HEAVY_PUNCH | LIGHT_PUNCH, 3, 0},
        {"heavy to the kick", 4, 1, 0, 0, HEAVY_KICK, 2, 333},
        {"the grab out of reach", 4, 1, 0, DOWN, HEAVY_PUNCH, 6, 0},
        {"the grab without down", 4, 1, 0, 0, HEAVY_PUNCH, 4, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fighter_set_levels(f36(), 1, 0, 5, c.r3);
        set_attack(0, 0, 0);
        anim_set_fighter(f36(), 0, 3);
        const uint32_t model = v()->frame_model;
        v()->connected = c.connected;
        v()->computer = c.computer;
        buttons(c.held, c.pressed);
        fighter36_ground_attack(f36());
        EXPECT_EQ(v()->state[3], c.r3_after);
        if (c.model) {
            EXPECT_EQ(v()->frame_model, c.model);
            EXPECT_EQ(v()->connected, 0);
        } else if (c.r3_after == 6) {
            EXPECT_EQ(v()->animation_bank, 0u);
            EXPECT_EQ(v()->animation_number, 56u) << "the missed grab";
            EXPECT_EQ(v()->connected, 0);
        } else {
            EXPECT_NE(v()->frame_model, 331u);
            (void)model;
        }
    }
    // The heavy kick link goes on in the standing kick table.
    EXPECT_EQ(v()->computer, 0);
}

// The command check in its order, by motion and by where the fighter is: the two-turn super 6
// (on the ground turning to the opponent, in the air keeping its facing), supers 5 and 7, the
// run 1, the step 0 (not with a shot out), the wall moves' punch form at a wall in the air, the
// air grab 2, record 3 (the wall moves' kick form at a wall in the air, else the backward run
// 10 on the ground), the sacrifice 4 (two kicks, only with health above 0).
TEST_F(Fighter36, TheCommandCheckTriesItsCommandsInItsOrder) {
    const std::vector<uint16_t> two_turns = {BACK, DOWN, FORWARD, UP, BACK, DOWN, FORWARD, UP}; // the ring
    const std::vector<uint16_t> twice = {DOWN, DOWN_FORWARD, FORWARD, DOWN, DOWN_FORWARD};
    struct Case {
        const char* name;
        std::vector<uint16_t> directions;
        uint16_t button;
        uint16_t meter;
        uint8_t airborne, at_wall, shots;
        int16_t health;
        uint8_t r2;
        uint16_t move; // 0xFFFF: nothing starts
        uint8_t kick;  // attack_is_kick after the start (move 3)
    };
    const Case cases[] = {
        {"super 6 on the ground", two_turns, LIGHT_PUNCH, 56, 0, 0, 0, 100, 8, 6, 0},
        {"super 6 in the air", two_turns, LIGHT_PUNCH, 56, 1, 0, 0, 100, 8, 6, 0},
        {"super 6's turns without a gauge", two_turns, LIGHT_PUNCH, 0, 0, 0, 0, 100, 0, 0xFFFF, 0},
        {"super 5", twice, LIGHT_PUNCH, 56, 0, 0, 0, 100, 8, 5, 0},
        {"super 7", twice, LIGHT_KICK, 56, 0, 0, 0, 100, 8, 7, 0},
        {"the run", {DOWN, DOWN_FORWARD, FORWARD}, LIGHT_KICK, 0, 0, 0, 0, 100, 7, 1, 0},
        {"the step", {DOWN, DOWN_FORWARD, FORWARD}, LIGHT_PUNCH, 0, 0, 0, 0, 100, 7, 0, 0},
        {"the step with a shot out",
         {DOWN, DOWN_FORWARD, FORWARD},
         LIGHT_PUNCH,
         0,
         0,
         0,
         1,
         100,
         0,
         0xFFFF,
         0},
        {"the wall punch", {DOWN, DOWN_BACK, BACK}, LIGHT_PUNCH, 0, 1, 1, 0, 100, 7, 3, 0},
        {"the wall punch off the wall", {DOWN, DOWN_BACK, BACK}, LIGHT_PUNCH, 0, 1, 0, 0, 100, 3, 0xFFFF, 0},
        {"the air grab", {BACK, DOWN_BACK, DOWN, DOWN_FORWARD}, LIGHT_PUNCH, 0, 1, 0, 0, 100, 7, 2, 0},
        {"the wall kick", {DOWN, DOWN_BACK, BACK}, LIGHT_KICK, 0, 1, 2, 0, 100, 7, 3, 1},
        {"the backward run", {DOWN, DOWN_BACK, BACK}, LIGHT_KICK, 0, 0, 0, 0, 100, 7, 10, 0},
        {"the sacrifice", {}, LIGHT_KICK | MEDIUM_KICK, 0, 0, 0, 0, 100, 7, 4, 0},
        {"the sacrifice at no health", {}, LIGHT_KICK | MEDIUM_KICK, 0, 0, 0, 0, 0, 0, 0xFFFF, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fighter_set_levels(f36(), 1, 0, c.airborne ? 3 : 0, c.airborne ? 1 : 0);
        cmd_reset_inputs(f36());
        v()->airborne = c.airborne;
        v()->y_fixed = c.airborne ? 100 << 16 : 0;
        v()->reversal_window = c.airborne; // the engine's air permission
        v()->at_wall = c.at_wall;
        v()->faces_right = 0; // the opponent is on the right: a ground start turns
        v()->opponent_on_right = 1;
        v()->attacking = 0;
        v()->groove = 0;
        v()->meter = c.meter;
        v()->projectiles = c.shots;
        v()->health = c.health;
        v()->move_number = 0xFFFF;
        if (c.directions.empty()) {
            feed_held({0, c.button}, fighter36_command_check);
        } else {
            feed_command(c.directions, c.button, fighter36_command_check);
        }
        EXPECT_EQ(v()->move_number, c.move);
        if (c.move == 0xFFFF) continue;
        EXPECT_EQ(v()->state[2], c.r2);
        EXPECT_EQ(v()->faces_right, c.airborne ? 0 : 1) << "ground starts face the opponent";
        if (c.move == 3) {
            EXPECT_EQ(v()->attack_is_kick, c.kick);
        }
        if (c.move == 10) {
            EXPECT_EQ(v()->attacking, 0);
            EXPECT_EQ(v()->direction, 0);
        }
    }
}

TEST_F(Fighter36, ARunStopsByItselfAndTheOtherRunsCommandTurnsIntoIt) {
    // A computer's run past the opponent (both facing one way) 128 or more away stops.
    struct Case {
        uint8_t other_faces_right;
        uint16_t distance;
        uint8_t stopped;
    };
    const Case cases[] = {{1, 128, 1}, {1, 127, 0}, {0, 200, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "distance " << c.distance);
        start_move(7, 1, 0);
        v()->computer = 1;
        v()->computer_script_value = 7; // no follow-up of its own
        step();
        ASSERT_EQ(v()->state[3], 1);
        fighter(1)->faces_right = c.other_faces_right;
        v()->distance = c.distance;
        step();
        EXPECT_EQ(v()->state[3], c.stopped ? 2 : 1);
    }
    // Without its follow-up a run ends when its 60 frames run out.
    start_move(7, 1, 0);
    v()->computer = 0;
    step();
    EXPECT_EQ(v()->action_timer, 60);
    buttons(0, 0);
    int frames = 0;
    while (v()->state[3] == 1 && frames < 100) {
        step();
        ++frames;
    }
    EXPECT_EQ(frames, 60);
    EXPECT_EQ(v()->state[3], 2);
    EXPECT_EQ(v()->frame_model, 212u) << "the stop";
    // The backward run's command in the forward run's step 1 starts move 10 from its turn.
    start_move(7, 1, 0);
    step();
    uint16_t before = 0;
    for (uint16_t held : std::vector<uint16_t>{DOWN, DOWN_BACK, BACK, BACK | LIGHT_KICK}) {
        kit_module_buttons(held, before, 0);
        v()->held_for_moves = held;
        fighter36_command_check(f36());
        before = held;
    }
    EXPECT_EQ(v()->move_number, 10);
    EXPECT_EQ(v()->direction, 1);
    EXPECT_EQ(v()->state[3], 0);
    step();
    EXPECT_EQ(v()->state[3], 6) << "the turn";
    EXPECT_EQ(v()->frame_model, 261u);
}

// The kick hold throw hits at its cues; a hit that leaves the opponent at 0 health ends it, and
// the hold's time is first asked after the first hit.
TEST_F(Fighter36, TheKickHoldThrowEndsAtAKnockOutAndAsksItsTimeOnlyAfterTheFirstHit) {
    KitFighter k = fighter36();
    cue_frames(k, 53, {0, 0, 0, 0, 1, 0, 0, 1, 0, 0});
    k.hits[69].damage = k.hits[70].damage = 0;
    setup(k);
    for (int16_t health : {100, 0}) {
        SCOPED_TRACE(health);
        fighter(1)->health = 100;
        v()->throw_kind = 1;
        fighter_set_levels(f36(), 1, 2, 3, 0);
        throw_hold_start(f36(), record(1));
        fighter36_throw_steps(f36());
        EXPECT_EQ(v()->state[3], 1);
        for (int i = 0; i < 2; ++i)
            fighter36_throw_steps(f36());
        EXPECT_EQ(v()->wait_timer, 180) << "no hit yet: the hold's time is not asked";
        fighter(1)->health = health; // the first hit's damage, as the data would give it
        fighter36_throw_steps(f36());
        EXPECT_EQ(v()->action_timer, 1) << "the first hit landed";
        if (health <= 0) {
            EXPECT_GE(v()->state[3], 2) << "the hold ends at once";
            continue;
        }
        EXPECT_EQ(v()->state[3], 1);
        fighter36_throw_steps(f36());
        EXPECT_LT(v()->wait_timer, 180) << "asked from the next frame";
    }
}

TEST_F(Fighter36, TheAirGrabsFlightAimsWithNoLimitAndEndsOnlyAtTheWallAhead) {
    struct Case {
        int32_t x;
        uint8_t faces_right;
        int32_t speed_x;
    };
    // 12/256 of the distance to 832.0 (facing right) or 448.0 (facing left) a frame.
    const Case cases[] = {
        {0, 1, 0x90000}, {0, 0, -0x90000}, {-300 * 0x10000, 1, 0x171000}, {600 * 0x10000, 1, -0x132000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x / 0x10000 << " facing " << int(c.faces_right));
        v()->x_fixed = c.x;
        v()->faces_right = c.faces_right;
        fighter36_aim_speed(f36(), c.faces_right ? 0x3400000 : 0x1C00000);
        EXPECT_EQ(v()->speed_x, c.speed_x);
        EXPECT_EQ(v()->speed_y, 0x30000);
        EXPECT_EQ(v()->accel_y, -0x2000);
    }
    // The flight (step 3): on until either fighter touches the wall the fighter faces.
    struct Wall {
        uint8_t own, other, faces_right, ended;
    };
    const Wall walls[] = {{0, 0, 1, 0}, {1, 0, 1, 0}, {0, 1, 1, 0}, {2, 0, 1, 1},
                          {0, 2, 1, 1}, {1, 0, 0, 1}, {0, 1, 0, 1}, {0, 2, 0, 0}};
    for (const Wall& w : walls) {
        SCOPED_TRACE(testing::Message()
                     << "walls " << int(w.own) << " " << int(w.other) << " facing " << int(w.faces_right));
        start_move(7, 2, 0, 3);
        v()->faces_right = w.faces_right;
        v()->y_fixed = 100 * 0x10000;
        v()->speed_y = 0;
        v()->accel_y = 0;
        v()->at_wall = w.own;
        fighter(1)->at_wall = w.other;
        step();
        EXPECT_EQ(v()->state[3], w.ended ? 4 : 3);
    }
}

TEST_F(Fighter36, TheWallMovesJumpFallAndCatchIntoTheLeapsCarry) {
    KitFighter k = fighter36();
    cue_frames(k, 29, {1, 1, 0, 0}, {0, 1, 0, 0}); // the mark comes before the cue ends
    cue_frames(k, 30, {0, 0, 0, 0});
    setup(k);
    // The light punch form: the wall jump at the mark.
    start_move(7, 3, 0);
    v()->at_wall = 1;
    v()->airborne = 1;
    v()->attack_is_kick = 0;
    step();
    EXPECT_EQ(v()->faces_right, 1) << "turned away from the wall";
    step();
    EXPECT_EQ(v()->state[2], 3) << "the engine's jump state";
    EXPECT_EQ(v()->state[3], 1);
    // The light kick form never jumps: it falls and lands with (2, 30).
    start_move(7, 3, 0);
    v()->at_wall = 2;
    v()->airborne = 1;
    v()->attack_is_kick = 1;
    v()->y_fixed = 20 * 0x10000;
    int frames = 0;
    while (v()->state[2] == 7 && v()->state[3] < 3 && frames++ < 60)
        step();
    EXPECT_EQ(v()->state[3], 3);
    EXPECT_EQ(v()->frame_model, 230u);
    EXPECT_EQ(v()->airborne, 0);
    EXPECT_EQ(v()->faces_right, 0);
    // The light punch whose mark comes only after its cue has ended falls as the kick does.
    k = fighter36();
    cue_frames(k, 29, {1, 0, 0, 0}, {0, 0, 1, 0});
    setup(k);
    start_move(7, 3, 0);
    v()->at_wall = 1;
    v()->airborne = 1;
    v()->y_fixed = 20 * 0x10000;
    for (int i = 0; i < 4; ++i)
        step();
    EXPECT_EQ(v()->state[2], 7);
    EXPECT_GE(v()->state[3], 2);
}

// The chain's grab takes an open opponent within entry 40's reach while the hit is still
// connected; the punch dive's catch (entry 47) goes on as move 1's leap carry.
TEST_F(Fighter36, TheChainsGrabAndTheDivesCatchTakeWhatTheirEntriesReach) {
    KitFighter k = fighter36();
    KitHit reach{}; // 30 forward, 10 wide and 20 high at height 40
    reach.dx = -30;
    reach.dy = 40;
    reach.half_width = 10;
    reach.half_height = 20;
    k.hits[40] = k.hits[47] = reach;
    cue_frames(k, 27, {0, 0, 0, 0, 0, 0}, {1, 1, 1, 1, 1, 1});
    setup(k);
    struct Case {
        const char* name;
        uint8_t attacking;
        uint8_t r3_after;
    };
    const Case cases[] = {{"open and in reach", 0, 5}, {"attacking: not open", 1, 6}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reset_records();
        setup(k);
        fighter_set_levels(record(1), 1, 0, 3, 0);
        fighter(1)->x_fixed = 40 * 0x10000;
        fighter(1)->y_fixed = 30 * 0x10000;
        fighter(1)->airborne = 1;
        fighter(1)->attacking = c.attacking;
        fighter_set_levels(f36(), 1, 0, 5, 4);
        set_attack(0, 0, 2);
        v()->connected = 1;
        buttons(DOWN, HEAVY_PUNCH);
        fighter36_ground_attack(f36());
        EXPECT_EQ(v()->state[3], c.r3_after);
        EXPECT_EQ(v()->throw_role, c.r3_after == 5 ? 1 : 0);
        if (c.r3_after == 5) {
            EXPECT_EQ(v()->frame_model, 201u) << "the grab's animation (2, 1)";
        }
    }
    // The medium punch dive at a marked frame, the opponent standing in reach.
    reset_records();
    setup(k);
    fighter(1)->x_fixed = 40 * 0x10000;
    start_move(7, 3, 1, 7);
    anim_set_fighter(f36(), 2, 27);
    v()->airborne = 1;
    v()->speed_x = v()->speed_y = v()->accel_x = v()->accel_y = 0;
    step();
    EXPECT_EQ(v()->move_number, 1);
    EXPECT_EQ(v()->state[3], 9);
    EXPECT_EQ(v()->frame_model, 216u);
    EXPECT_EQ(v()->throw_role, 1);
}

// Move 5 moves only on frames with cue 1, 16 pixels each; cue 2 rises by level.
TEST_F(Fighter36, TheRushMovesOnlyOnCue1Frames) {
    KitFighter k = fighter36();
    cue_frames(k, 49, {0, 1, 0, 1, 0, 2, 0});
    setup(k);
    start_move(8, 5, 1, 3);
    anim_set_fighter(f36(), 2, 49);
    v()->speed_x = 0x100000;
    v()->accel_x = 0;
    std::vector<int32_t> xs;
    for (int i = 0; i < 5; ++i) {
        step();
        xs.push_back(v()->x_fixed / 0x10000);
    }
    EXPECT_EQ(xs, (std::vector<int32_t>{16, 16, 32, 32, 32})) << "the step comes first";
    EXPECT_EQ(v()->state[3], 4);
    EXPECT_EQ(v()->speed_y, 0x60000) << "level 1's rise";
    EXPECT_EQ(v()->airborne, 1);
}

TEST_F(Fighter36, TheWallBounceMissesOnTheGroundAndInTheAirAndItsCrashSitsAboveTheFloor) {
    KitFighter k = fighter36();
    cue_frames(k, 3, {0, 0, 0});
    cue_frames(k, 38, {1, 1, 1, 1, 1, 1, 1, 1});
    setup(k);
    // On the ground: stands at the animation's end.
    start_move(8, 6, 0, 3);
    anim_set_fighter(f36(), 2, 3);
    v()->skyfall_in_air = 0;
    int frames = 0;
    while (v()->state[2] == 8 && frames++ < 10)
        step();
    EXPECT_EQ(v()->state[2], 0) << "stood up";
    EXPECT_EQ(frames, 2) << "at the three frames' end";
    // In the air: ends on landing, however long the animation.
    start_move(8, 6, 0, 3);
    anim_set_fighter(f36(), 2, 38);
    v()->airborne = 1;
    v()->y_fixed = 6 * 0x10000;
    v()->speed_y = -0x20000;
    v()->accel_y = 0;
    frames = 0;
    while (v()->state[2] == 8 && frames++ < 10)
        step();
    EXPECT_EQ(v()->state[2], 0);
    EXPECT_EQ(v()->airborne, 0);
    EXPECT_EQ(frames, 4);
    // Its start notes where it began (the union byte).
    for (uint8_t air : {0, 1}) {
        start_move(8, 6, 0);
        v()->airborne = air;
        step();
        EXPECT_EQ(v()->skyfall_in_air, air);
        EXPECT_EQ(v()->frame_model, air ? 238u : 203u);
    }
    // The crash effect: floor_y + 88 at the fighter's x, whatever its own height.
    for (int16_t y : {0, 150}) {
        obj_pool_init();
        v()->floor_y = 20;
        v()->x_fixed = 0x123456;
        v()->y_fixed = y * 0x10000;
        fighter36_spawn_effect(f36(), 0);
        Object* crash = reinterpret_cast<const LayerObjects*>(gmem_layer_objects())->first[0];
        ASSERT_NE(crash, nullptr);
        kit_module_run_kind(crash);
        EXPECT_EQ(view(crash)->whole_y, 108) << "y " << y;
        EXPECT_EQ(view(crash)->whole_x, 0x12);
        EXPECT_EQ(view(crash)->substate, 1);
    }
}

// Move 6 after its grab caught: the flight to the wall ahead and back (a hit of 80 + level on
// each), at level 2 one more pass there and back, the rise of 24 frames, the fall (the crash at
// levels 1 and 2), the landing and the release's grab (48 + level from the air, 74 + level from
// the ground). A rise count a loaded state carries as 0 starts the fall at once.
TEST_F(Fighter36, TheWallBounceAfterItsGrabPassesFallsAndReleasesByLevel) {
    KitFighter k = fighter36();
    cue_frames(k, 34, {0, 1, 0}, {1, 1, 0}); // the landing: the release's cue, then its mark's end
    setup(k);
    SoundCues cues;
    cues.install();
    cues.install_own();
    struct Case {
        uint8_t level, faces_right, in_air, zero_rise;
        std::vector<uint8_t> steps; // the steps visited from step 4
        uint32_t after_behind;      // the animation of the last hit on the wall behind
        int aimed_sound, back_sound, fall_sound, crashes;
    };
    const std::vector<uint8_t> once = {4, 5, 6, 7, 8, 9, 10, 11, 12};
    const std::vector<uint8_t> twice = {4, 5, 6, 7, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    const Case cases[] = {
        {0, 1, 0, 0, once, 33, 0, 1, 37, 0},  {0, 0, 1, 0, once, 33, 0, 1, 37, 0},
        {1, 1, 1, 0, once, 36, 0, 1, 37, 1},  {2, 1, 0, 0, twice, 36, 1, 1, 39, 1},
        {2, 0, 1, 0, twice, 36, 1, 1, 39, 1}, {1, 0, 0, 1, once, 36, 0, 1, 37, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "level " << int(c.level) << " facing right " << int(c.faces_right) << " in the air "
                     << int(c.in_air) << " zero rise " << int(c.zero_rise));
        obj_pool_init();
        start_move(8, 6, c.level, 4);
        anim_set_fighter(f36(), 2, c.in_air ? 39 : 31);
        fighter_set_levels(record(1), 1, 3, 0, 0);
        v()->faces_right = c.faces_right;
        v()->action_timer_2 = 1;
        v()->item = 0;
        v()->skyfall_in_air = c.in_air;
        v()->y_fixed = 0;
        v()->at_wall = fighter(1)->at_wall = 0;
        cues.mark();
        std::vector<uint8_t> visited;
        std::vector<const void*> hits; // the wall hits, in order
        const void* released = nullptr;
        int in_step = 0, frames = 0, rise_frames = 0, fell_at = -1;
        while (v()->state[2] == 8 && frames++ < 400) {
            const uint8_t s = v()->state[3];
            if (in_step == 0) visited.push_back(s);
            if ((s == 5 || s == 7) && in_step == 2) fighter(1)->at_wall = v()->direction; // a wall reached
            if (s == 9 && in_step == 0 && c.zero_rise) v()->action_timer = 0;
            if (s == 9) ++rise_frames;
            fighter(1)->hit = nullptr;
            const int32_t speed_y = v()->speed_y;
            step();
            const uint8_t now = v()->state[3];
            if (fighter(1)->hit) {
                if (s == 10)
                    released = fighter(1)->hit;
                else
                    hits.push_back(fighter(1)->hit);
            }
            if (s == 4 && now == 5) {
                EXPECT_EQ(v()->direction, c.faces_right ? 2 : 1) << "the wall ahead";
                EXPECT_EQ(v()->effect_mark, 1);
            }
            if (s == 6 && now == 7) {
                EXPECT_EQ(v()->direction, c.faces_right ? 1 : 2) << "the wall behind";
                EXPECT_EQ(v()->speed_x, c.faces_right ? -0xC0000 : 0xC0000) << "12.0 backward";
            }
            if (s == 7 && now != 7) {
                EXPECT_EQ(v()->frame_model, 200u + (now == 4 ? 37u : c.after_behind));
            }
            if (s == 9 && fell_at < 0 && speed_y >= 0 && v()->speed_y == -0x10000) {
                fell_at = rise_frames;
                EXPECT_EQ(v()->accel_y, -0x8000);
                EXPECT_EQ(v()->effect_mark, 0);
            }
            if (now != s) {
                in_step = 0;
                fighter(1)->at_wall = 0;
            } else {
                ++in_step;
            }
        }
        EXPECT_EQ(visited, c.steps);
        EXPECT_EQ(hits.size(), size_t(c.level == 2 ? 4 : 2)) << "a hit at each wall";
        for (size_t i = 0; i < hits.size(); ++i)
            EXPECT_EQ(hits[i], hit_data_row(f36(), 80 + c.level)) << i;
        EXPECT_EQ(released, hit_data_row(f36(), (c.in_air ? 48 : 74) + c.level));
        EXPECT_EQ(fell_at, c.zero_rise ? 1 : 24);
        EXPECT_EQ(cues.count_own(35), c.aimed_sound) << "the extra pass's flight";
        EXPECT_EQ(cues.count_own(36), c.level == 2 ? 1 : 0) << "the extra pass's way back";
        EXPECT_EQ(cues.count_own(34), c.level == 2 ? 1 : c.back_sound);
        EXPECT_EQ(cues.count_own(c.fall_sound), 1);
        EXPECT_EQ(int(objects_of_kind(EFFECT_KIND).size()), c.crashes) << "the crash effect";
        EXPECT_EQ(memcmp(v()->state, "\x01\x00\x00\x00", 4), 0) << "stands at the end";
    }
}

// Move 7's combination starts only while its 60-frame run lasts.
TEST_F(Fighter36, TheRunningCombinationStartsOnlyInItsRun) {
    struct Case {
        int16_t timer;
        uint8_t r3_after;
        uint32_t model;
    };
    const Case cases[] = {{60, 5, 244}, {2, 5, 244}, {1, 6, 265}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.timer);
        start_move(8, 7, 1, 4);
        v()->action_timer = c.timer;
        buttons(MEDIUM_KICK, MEDIUM_KICK);
        step();
        EXPECT_EQ(v()->state[3], c.r3_after);
        EXPECT_EQ(v()->frame_model, c.model);
    }
    // After the run, a kick changes nothing.
    const uint32_t model = v()->frame_model;
    step();
    EXPECT_EQ(v()->state[3], 6);
    EXPECT_NE(v()->frame_model, 244u);
    (void)model;
}

// The aura (number 1) follows its owner while the owner's special runs and its frame picture is
// 21 to 26, then plays its close; leaving the special ends it at once.
TEST_F(Fighter36, TheAuraFollowsTheSpecialAndEndsWithIt) {
    start_move(7, 4, 0);
    fighter36_spawn_effect(f36(), 1);
    Object* aura = reinterpret_cast<const LayerObjects*>(gmem_layer_objects())->first[0];
    ASSERT_NE(aura, nullptr);
    kit_module_run_kind(aura);
    EXPECT_EQ(view(aura)->substate, 1);
    static_cast<uint8_t*>(v()->frame)[18] = 22;
    v()->x_fixed = 0x300000;
    kit_module_run_kind(aura);
    EXPECT_EQ(view(aura)->whole_x, 0x30);
    EXPECT_EQ(view(aura)->stage, 0);
    static_cast<uint8_t*>(v()->frame)[18] = 0;
    kit_module_run_kind(aura);
    EXPECT_EQ(view(aura)->stage, 1) << "its close";
    fighter_set_levels(f36(), 1, 0, 0, 0);
    kit_module_run_kind(aura);
    EXPECT_EQ(view(aura)->substate, 2) << "ended with the special";
    // In the super's state (1, 0, 8) it ends at once.
    obj_pool_init();
    start_move(8, 4, 0);
    fighter36_spawn_effect(f36(), 1);
    aura = reinterpret_cast<const LayerObjects*>(gmem_layer_objects())->first[0];
    kit_module_run_kind(aura);
    kit_module_run_kind(aura);
    EXPECT_EQ(view(aura)->substate, 2) << "not the special's state";
    // It holds still during a super flash.
    obj_pool_init();
    start_move(7, 4, 0);
    fighter36_spawn_effect(f36(), 1);
    aura = reinterpret_cast<const LayerObjects*>(gmem_layer_objects())->first[0];
    fighter(1)->super_flash = 1;
    kit_module_run_kind(aura);
    EXPECT_EQ(view(aura)->substate, 0);
    fighter(1)->super_flash = 0;
}

// The computer's answers by move; move 11 never (its entry has no steps of its own), even in the
// air at the screen edge.
TEST_F(Fighter36, TheComputersAnswersByMove) {
    struct Case {
        uint16_t move;
        uint8_t airborne, at_wall;
        int ready;
        int8_t kick; // attack_is_kick after, -1 untouched
    };
    const Case cases[] = {
        {0, 0, 0, 1, -1}, {1, 0, 0, 1, -1},  {2, 0, 0, 0, -1},  {2, 1, 0, 1, -1},  {3, 1, 0, 0, -1},
        {3, 1, 2, 1, 1},  {3, 0, 2, 0, -1},  {6, 0, 0, 0, -1},  {7, 0, 0, 0, -1},  {8, 0, 0, 1, -1},
        {9, 0, 0, 0, -1}, {10, 0, 0, 0, -1}, {11, 1, 2, 0, -1}, {11, 0, 0, 0, -1}, {12, 1, 2, 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "move " << c.move << " air " << int(c.airborne) << " wall " << int(c.at_wall));
        v()->move_number = c.move;
        v()->airborne = c.airborne;
        v()->at_wall = c.at_wall;
        v()->attack_is_kick = 7;
        v()->attacking = 1;
        v()->direction = 5;
        EXPECT_EQ(fighter36_cpu_move_ready(f36()), c.ready);
        EXPECT_EQ(v()->attack_is_kick, c.kick < 0 ? 7 : c.kick);
        if (c.move == 1) {
            EXPECT_EQ(v()->direction, 0);
            EXPECT_EQ(v()->attacking, 0);
        }
        if (c.move == 8) {
            EXPECT_EQ(v()->attacking, 0);
        }
    }
}

TEST_F(Fighter36, TheIntroByOpponentAndTheWinPosesVoiceByOneDraw) {
    struct Intro {
        int opponent;
        uint32_t animation;
    };
    for (const Intro& c : {Intro{40, 80}, Intro{23, 82}, Intro{12, 36}}) {
        SCOPED_TRACE(c.opponent);
        setup(fighter36(), c.opponent);
        game()->winner_side = -1;
        fighter_set_levels(f36(), 1, 7, 1, 0);
        fighter36_intro_pose(f36());
        EXPECT_EQ(v()->animation_bank, 0u);
        EXPECT_EQ(v()->animation_number, c.animation);
    }
    // Against fighter 40 it waits for that fighter's intro (its r3 past 1 and its timer out).
    setup(fighter36(), 40);
    fighter_set_levels(f36(), 1, 7, 1, 0);
    fighter36_intro_pose(f36());
    fighter(1)->in_intro = 1;
    fighter_set_levels(record(1), 1, 7, 1, 1);
    fighter36_intro_pose(f36());
    EXPECT_EQ(v()->state[3], 1) << "waits";
    fighter(1)->state[3] = 2;
    fighter(1)->action_timer = 0;
    fighter36_intro_pose(f36());
    EXPECT_EQ(v()->state[3], 2);
    // The winner side's plain intro stands at once.
    setup(fighter36());
    game()->winner_side = 0;
    fighter_set_levels(f36(), 1, 7, 1, 0);
    fighter36_intro_pose(f36());
    EXPECT_EQ(v()->state[1], 0);
    // The win pose: one draw for poses 0-5, none after; the wait by the row said.
    for (uint8_t draw = 0; draw < 8; ++draw) {
        SCOPED_TRACE(int(draw));
        fighter_set_levels(f36(), 1, 4, 0, 3);
        v()->win_pose_draw = draw;
        v()->action_timer = 5;
        const uint16_t kept = random_pair();
        set_random(kept);
        const uint32_t bit = matchobj_random() & 1;
        set_random(kept);
        fighter36_win_pose(f36());
        EXPECT_EQ(draws_since(kept), draw <= 5 ? 1 : 0);
        const int16_t wait = draw > 5 ? 5 : ((draw & 1) && bit) ? 60 : 78;
        EXPECT_EQ(v()->action_timer, wait);
        EXPECT_EQ(v()->state[3], 4);
    }
}

TEST_F(Fighter36, ItsTablesAreBoundedAndLoggedOnce) {
    LogWatch log("fighter 36");
    for (int i = 0; i < 2; ++i) {
        start_move(7, 12, 0);
        const uint32_t model = v()->frame_model;
        step();
        EXPECT_EQ(v()->frame_model, model);
        EXPECT_EQ(v()->state[3], 0);
        v()->move_number = 12;
        EXPECT_EQ(fighter36_cpu_move_ready(f36()), 0);
        obj_pool_init();
        fighter36_spawn_effect(f36(), 2);
        Object* effect = reinterpret_cast<const LayerObjects*>(gmem_layer_objects())->first[0];
        ASSERT_NE(effect, nullptr);
        kit_module_run_kind(effect);
        EXPECT_EQ(view(effect)->substate, 0);
    }
    EXPECT_EQ(log.count("fighter 36's moves has no entry 12"), 1);
    EXPECT_EQ(log.count("fighter 36's computer moves has no entry 12"), 1);
    EXPECT_EQ(log.count("fighter 36's effects has no entry 2"), 1);
    // With the object pool full the moves go on without their effects.
    kit_fill_object_pool(0);
    start_move(7, 4, 0);
    v()->health = 1000;
    for (int i = 0; i < 6; ++i)
        step();
    EXPECT_EQ(v()->state[2], 7);
}

TEST(Fighter36Fight, AFightWithItsMovesGivesTheSameBytesTwiceAndThroughASave) {
    KitFightScript script = kit_module_fight_script(fighter36(), 168);
    kit_script_append(script, 0,
                      {kit_motion("n", 1, 4), kit_motion("d df f+P", 1), kit_motion("n", 1, 40),
                       kit_motion("d df f+K", 1), kit_motion("n", 1, 60), kit_motion("d df f d df+P", 1)});
    const KitChecks checks = kit_fight_checks(script, 240, 60, 150);
    EXPECT_EQ(checks.twice.equal, 1) << checks.twice.report;
    EXPECT_EQ(checks.through_save.equal, 1) << checks.through_save.report;
    kit_reset();
}

} // namespace
