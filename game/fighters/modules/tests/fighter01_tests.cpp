// Fighter 1's module on builder fighters: its shared set-up, the command check's order, the
// forward kicks, the heavy rising attack's two effects, the sinking super's hurried frames, hit
// count and sink depths, the kick's follow-up, the intros by opponent, a full pool, the computer's
// answers and the bounds of its tables.
#include "game/effects/matchobj.h"
#include "game/fighters/command.h"
#include "game/fighters/engine.h"
#include "game/fighters/fighter.h"
#include "game/fighters/modules/fighter01.h"
#include "game/fighters/modules/fighter15.h"
#include "game/fighters/modules/module_list.h"
#include "game/fighters/modules/module_steps.h"
#include "game/testkit/kit_fight.h"
#include "game/testkit/kit_module_test.h"
#include "runtime/anim.h"
#include "runtime/objects.h"
#include <string.h>

namespace {

// Fighter 1 with 66 special animations (three frames of 2 that end, a cue of 1 on the middle
// one, model 200 + n), bank 0 up to its intros' 81, bank 3 up to attack 31, and 8 object and
// boxed animations (model 300 + n).
KitFighter fighter1(void) {
    KitFighter k = kit_fighter_standard(1);
    k.banks[2] = kit_animations(66, 3, 2, 200, 1);
    while (k.banks[0].size() < 82)
        k.banks[0].push_back(kit_animations(1, 3, 2, int(k.banks[0].size()))[0]);
    while (k.banks[3].size() < 32)
        k.banks[3].push_back(k.banks[3][0]);
    k.object_animations = kit_animations(8, 2, 2, 300);
    k.boxed_animations = k.object_animations;
    return k;
}

class Fighter01 : public KitModuleTest {
  protected:
    void SetUp() override {
        KitModuleTest::SetUp();
        load(fighter1());
        set_random(0x5a5a);
        kit_module_screen(-192, 400);
    }
    static Fighter* f1() { return record(0); }
    static void step() { fighter01_special_steps(f1()); }
    static int while_step(uint8_t r3) {
        int n = 0;
        while (v()->state[3] == r3 && v()->state[2] >= 7 && n < 400) {
            step();
            ++n;
        }
        return n;
    }
    static Object* object_of_kind(uint32_t kind, int list = 0) {
        const LayerObjects* lists = reinterpret_cast<const LayerObjects*>(gmem_layer_objects());
        for (Object* o = lists->first[list]; o; o = view(o)->next)
            if (view(o)->routine == kind) return o;
        return nullptr;
    }
};

TEST_F(Fighter01, TheRowTakesTheSharedSetUpAndJumpAttacks) {
    EXPECT_EQ(fighter_descriptors[1]->setup, fighter15_setup);
    EXPECT_EQ(fighter_descriptors[1]->jump_attack_start, fighter_start_normal_attack);
    EXPECT_EQ(fighter_descriptors[1]->lose_pose, nullptr);
    EXPECT_NE(ObjectKindTable[70], nullptr);
    EXPECT_NE(ObjectKindTable[71], nullptr);
    obj_pool_init();
    fighter_descriptors[1]->setup(f1());
    EXPECT_EQ(kit_live_objects(0, 0, 269), 1);
    EXPECT_EQ(kit_live_objects(0, 0, 270), 1);
}

// The command check's order, each row a motion that also holds a later command: the top super
// (9) before the kick special its end spells (10) and without the top gauge that special; the
// supers (4, 5) before the rising punch their end spells (0) and without a gauge that punch;
// then 11, 6, 1 (not with a shot out), and the kick list: 2 on the ground, 3 in the air.
TEST_F(Fighter01, TheCommandCheckTriesItsCommandsInItsOrder) {
    struct Case {
        const char* name;
        std::vector<uint16_t> directions;
        uint16_t button;
        uint16_t meter;
        uint8_t shots, airborne;
        uint8_t r2;
        uint16_t move; // 0xFFFF: nothing starts
    };
    const std::vector<uint16_t> top = {DOWN, DOWN_BACK, BACK, DOWN, DOWN_BACK};
    const std::vector<uint16_t> twice = {DOWN, DOWN_FORWARD, FORWARD, DOWN, DOWN_FORWARD};
    const Case cases[] = {
        {"the top super", top, LIGHT_KICK, 168, 0, 0, 8, 9},
        {"its motion below the top gauge: move 10", top, LIGHT_KICK, 167, 0, 0, 7, 10},
        {"super 4", twice, MEDIUM_KICK, 56, 0, 0, 8, 4},
        {"super 5", twice, LIGHT_PUNCH, 56, 0, 0, 8, 5},
        {"super 5's motion without a gauge: move 0", twice, LIGHT_PUNCH, 0, 0, 0, 7, 0},
        {"move 11", {BACK, DOWN_BACK, DOWN, DOWN_FORWARD, FORWARD}, LIGHT_KICK, 0, 0, 0, 7, 11},
        {"move 6", {DOWN, DOWN_BACK, BACK}, LIGHT_PUNCH, 0, 0, 0, 7, 6},
        {"move 1", {DOWN, DOWN_FORWARD, FORWARD}, LIGHT_PUNCH, 0, 0, 0, 7, 1},
        {"move 1 with a shot out", {DOWN, DOWN_FORWARD, FORWARD}, LIGHT_PUNCH, 0, 1, 0, 0, 0xFFFF},
        {"move 2", {DOWN, DOWN_BACK, BACK}, LIGHT_KICK, 0, 0, 0, 7, 2},
        {"move 3 in the air", {DOWN, DOWN_BACK, BACK}, LIGHT_KICK, 0, 0, 1, 7, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fighter_set_levels(f1(), 1, 0, c.airborne ? 3 : 0, c.airborne ? 1 : 0);
        cmd_reset_inputs(f1());
        v()->airborne = c.airborne;
        v()->y_fixed = c.airborne ? 100 << 16 : 0;
        v()->reversal_window = c.airborne; // the engine's air permission
        v()->attacking = 0;
        v()->groove = 0;
        v()->meter = c.meter;
        v()->projectiles = c.shots;
        v()->move_number = 0xFFFF;
        feed_command(c.directions, c.button, fighter01_command_check);
        EXPECT_EQ(v()->move_number, c.move);
        if (c.move != 0xFFFF) {
            EXPECT_EQ(v()->state[2], c.r2);
        }
    }
}

TEST_F(Fighter01, TheForwardKicksStartTheirAttacksAtAnyDistanceAndForwardPunchesStayCloseOrFar) {
    struct Case {
        const char* name;
        uint8_t kick, strength;
        uint16_t distance, held;
        uint32_t attack;
    };
    const Case cases[] = {
        {"forward medium kick, close", 1, 1, 10, 4, 30}, {"forward medium kick, far", 1, 1, 200, 4, 30},
        {"forward heavy kick, close", 1, 2, 10, 4, 31},  {"forward heavy kick, far", 1, 2, 200, 4, 31},
        {"forward light kick: close", 1, 0, 10, 4, 6},   {"medium kick at 47", 1, 1, 47, 0, 8},
        {"medium kick at 48", 1, 1, 48, 0, 9},           {"heavy kick at 55", 1, 2, 55, 0, 10},
        {"heavy kick at 56", 1, 2, 56, 0, 11},           {"forward medium punch at 45", 0, 1, 45, 4, 2},
        {"forward medium punch at 46", 0, 1, 46, 4, 3},  {"forward heavy punch at 57", 0, 2, 57, 4, 4},
        {"forward heavy punch at 58", 0, 2, 58, 4, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fighter_set_levels(f1(), 1, 0, 5, 0);
        set_attack(0, c.kick, c.strength);
        v()->distance = c.distance;
        v()->held_for_moves = c.held;
        fighter01_ground_attack(f1());
        EXPECT_EQ(v()->state[3], 1);
        EXPECT_EQ(v()->animation_number, c.attack);
    }
}

// The heavy rising attack leaves kind 71 variant 0 at its start and variant 2 once its climb is
// spent; a computer's move runs in the super state, where the effects end on their first main
// frame.
TEST_F(Fighter01, TheHeavyRisingAttacksTwoEffectsAndTheirEndOutsideTheSpecialState) {
    for (uint8_t r2 : {7, 8}) {
        SCOPED_TRACE(r2 == 7 ? "a human's special state" : "a computer's super state");
        obj_pool_init();
        start_move(r2, 0, 2);
        v()->faces_right = 1;
        step();
        Object* first = object_of_kind(71);
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(view(first)->number, 0);
        EXPECT_EQ(v()->speed_x, 0xB0000);
        EXPECT_EQ(v()->speed_y, 0xA0000);
        kit_module_run_kind(first); // the init
        kit_module_run_kind(first); // the first main frame
        EXPECT_EQ(view(first)->active, r2 == 7 ? 1 : 0);
        EXPECT_EQ(view(first)->substate, r2 == 7 ? 1 : 2);
        while_step(1);
        while_step(2);
        EXPECT_EQ(kit_live_objects(0, 0, 71), 2) << "variant 2 once the climb is spent";
    }
    // Lighter rising attacks make none; with the object pool full the heavy one plays without.
    obj_pool_init();
    start_move(7, 0, 1);
    step();
    EXPECT_EQ(kit_live_objects(0, 0, 71), 0);
    kit_fill_object_pool(0);
    start_move(7, 0, 2);
    EXPECT_GT(run_while_in_move(fighter01_special_steps, 200), 5);
    EXPECT_EQ(memcmp(v()->state, "\x01\x00\x00\x00", 4), 0);
}

TEST_F(Fighter01, TheShotMovePlaysWithoutAShotWhenThePoolIsFull) {
    v()->projectiles = 0;
    start_move(7, 1, 0);
    run_while_in_move(fighter01_special_steps, 20);
    ASSERT_EQ(shots(70).size(), 1u);
    EXPECT_EQ(v()->projectiles, 1);
    run_shot(shots(70)[0]);
    EXPECT_EQ(view(shots(70)[0])->speed_x, 0x30000);
    obj_shot_pool_init();
    v()->projectiles = 0;
    kit_fill_shot_pool();
    start_move(7, 1, 0);
    EXPECT_EQ(run_while_in_move(fighter01_special_steps, 20), 5);
    EXPECT_EQ(v()->projectiles, 0);
    EXPECT_EQ(v()->projectile, nullptr);
}

// Move 4's rise (step 4): a human's changed buttons, or a computer's draw below its level, end
// the frame at once; one draw a rising frame for the computer only.
TEST_F(Fighter01, TheSinkingSupersRiseIsHurriedByChangedButtonsOrTheComputersDraw) {
    struct Case {
        const char* name;
        uint8_t computer, level;
        uint16_t held, before;
        int hurried; // -1: by the draw
        int draws;
    };
    const Case cases[] = {
        {"a human pressing", 0, 0, 0x100, 0, 1, 0},    {"a human releasing", 0, 0, 0, 0x100, 1, 0},
        {"a human holding", 0, 0, 0x100, 0x100, 0, 0}, {"a computer of level 0", 1, 0, 0, 0, 0, 1},
        {"a computer of level 32", 1, 32, 0, 0, 1, 1}, {"a computer of level 16", 1, 16, 0, 0, -1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        start_move(8, 4, 0, 4);
        anim_set_fighter(f1(), 2, 19);
        v()->computer = c.computer;
        v()->level = c.level;
        v()->speed_y = 0x70000;
        v()->accel_y = -0x6000;
        v()->frame_timer = 2;
        kit_module_buttons(c.held, c.before, 0);
        const uint16_t kept = random_pair();
        step();
        EXPECT_EQ(draws_since(kept), c.draws);
        int hurried = c.hurried;
        if (hurried < 0) {
            set_random(kept);
            hurried = (matchobj_random() & 31) < c.level;
        }
        // The animation stepped after the rule: a hurried frame went on to the next one.
        EXPECT_EQ(v()->frame_timer, hurried ? 2 : 1);
    }
}

TEST_F(Fighter01, AtLevelZeroInACustomComboTheSinkingSuperStopsHittingAfterNineConnectedFrames) {
    for (int custom = 0; custom < 2; ++custom) {
        for (uint8_t strength : {0, 1}) {
            SCOPED_TRACE(testing::Message()
                         << (custom ? "custom combo" : "plain") << " strength " << int(strength));
            start_move(8, 4, strength, 4);
            anim_set_fighter(f1(), 2, 19);
            v()->custom_combo_time = uint16_t(custom ? 100 : 0);
            v()->action_timer = 9;
            v()->attack_spent = 0;
            v()->computer = 0;
            int spent_at = -1;
            for (int frame = 0; frame < 12 && v()->state[3] == 4; ++frame) {
                v()->connected = 1;
                v()->speed_y = 0x70000;
                step();
                if (v()->attack_spent && spent_at < 0) spent_at = frame + 1;
            }
            EXPECT_EQ(spent_at, custom && strength == 0 ? 9 : -1);
        }
    }
}

TEST_F(Fighter01, TheSinkDepthsAreReadByTheCueAndACueBeyondThreeReadsTheLast) {
    struct Case {
        uint8_t cue;
        int16_t depth;
    };
    for (const Case& c : {Case{0, 0}, Case{1, 0}, Case{2, 16}, Case{3, 36}, Case{4, 36}, Case{200, 36}}) {
        SCOPED_TRACE(int(c.cue));
        v()->floor_y = 10;
        start_move(8, 4, 0, 2);
        anim_set_fighter(f1(), 2, 18);
        v()->frame_cue = c.cue;
        v()->frame_timer = 5; // the step keeps the frame and its cue
        step();
        EXPECT_EQ(int32_t(v()->y_fixed) >> 16, 10 - c.depth);
    }
}

TEST_F(Fighter01, TheKicksFollowUpNeedsAKickHeldAtTheCue) {
    struct Case {
        uint16_t held;
        int follows;
    };
    for (const Case& c : {Case{0x10, 1}, Case{0x40, 1}, Case{0x100, 0}, Case{0, 0}}) {
        SCOPED_TRACE(c.held);
        start_move(7, 11, 1);
        v()->faces_right = 1;
        v()->x_fixed = 0;
        step();
        EXPECT_EQ(v()->animation_number, 50);
        EXPECT_EQ(v()->x_fixed, 8 * 0x10000);
        v()->held_for_moves = c.held;
        while_step(1);
        if (c.follows) {
            EXPECT_EQ(v()->animation_number, 56);
            while_step(2);
            while_step(3);
        }
        EXPECT_EQ(memcmp(v()->state, "\x01\x00\x00\x00", 4), 0);
    }
}

TEST_F(Fighter01, TheIntroByOpponent) {
    for (int winner = 0; winner < 2; ++winner) {
        // Against 18 one animation, the winner side too; others stand for the winner side.
        fighter_set_levels(f1(), 1, 4, 0, 0);
        fighter(1)->character = 18;
        game()->winner_side = winner ? int8_t(v()->side) : int8_t(-1);
        fighter01_intro_pose(f1());
        EXPECT_EQ(v()->state[3], 1);
        EXPECT_EQ(v()->animation_number, 81);
        fighter_set_levels(f1(), 1, 4, 0, 0);
        fighter(1)->character = 5;
        game()->intros_held = 0;
        const uint16_t kept = random_pair();
        fighter01_intro_pose(f1());
        if (winner) {
            EXPECT_EQ(memcmp(v()->state, "\x01\x00\x00\x00", 4), 0);
            continue;
        }
        EXPECT_EQ(v()->animation_number, 36);
        fighter01_intro_pose(f1());
        EXPECT_EQ(v()->state[3], 2);
        EXPECT_EQ(draws_since(kept), 1);
    }
    // Against 0: out at 30 from the middle, a vault and a landing at exactly 100 by side.
    for (int side = 0; side < 2; ++side) {
        SCOPED_TRACE(side);
        reset_records();
        kit_load_fighter(side, fighter1());
        kit_load_fighter(1 - side, kit_fighter_standard(0));
        Fighter* f = record(side);
        FighterView* w = view(f);
        fighter_set_levels(f, 1, 4, 0, 0);
        w->faces_right = uint8_t(side == 0);
        game()->winner_side = int8_t(side);
        game()->intros_held = 0;
        fighter01_intro_pose(f);
        EXPECT_EQ(w->x_fixed, (side ? 30 : -30) * 0x10000);
        EXPECT_EQ(w->effect_mark, 1);
        int frames = 0;
        while (w->state[1] == 4 && w->state[3] < 4 && frames < 400) {
            fighter01_intro_pose(f);
            ++frames;
        }
        ASSERT_EQ(w->state[3], 4);
        EXPECT_EQ(w->x_fixed, (side ? 100 : -100) * 0x10000);
        EXPECT_EQ(w->effect_mark, 0);
        while (w->state[1] == 4 && frames < 500) {
            fighter01_intro_pose(f);
            ++frames;
        }
        EXPECT_EQ(memcmp(w->state, "\x01\x00\x00\x00", 4), 0);
    }
}

TEST_F(Fighter01, TheComputersAnswersByMove) {
    struct Case {
        uint16_t move;
        uint8_t airborne, projectiles;
        uint16_t meter;
        int answer;
        uint8_t strength_after;
    };
    const Case cases[] = {
        {0, 0, 1, 0, 1, 0},   {0, 1, 0, 0, 0, 0},  {1, 0, 1, 0, 0, 0},    {1, 0, 0, 0, 1, 0},
        {3, 1, 0, 0, 1, 0},   {3, 0, 0, 0, 0, 0},  {4, 0, 0, 56, 1, 0},   {5, 0, 0, 0, 0, 0},
        {6, 0, 0, 0, 1, 0},   {7, 1, 0, 0, 0, 0},  {8, 0, 0, 168, 0, 0},  {9, 0, 0, 168, 1, 0},
        {9, 0, 0, 167, 0, 0}, {10, 0, 0, 0, 1, 0}, {11, 0, 0, 0, 1, 2},   {12, 0, 0, 0, 1, 1},
        {13, 0, 0, 0, 1, 0},  {13, 1, 0, 0, 0, 0}, {14, 0, 0, 168, 0, 0}, {15, 0, 0, 168, 0, 0},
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
        v()->attacking = 1;
        EXPECT_EQ(fighter01_cpu_move_ready(f1()), c.answer);
        if (c.answer) {
            EXPECT_EQ(v()->attack_strength, c.strength_after);
        }
    }
}

TEST_F(Fighter01, MovesPastTheDirectoryOrWithoutStepsRunNothing) {
    for (uint16_t move : {8, 15, 300}) {
        SCOPED_TRACE(move);
        start_move(7, move, 0);
        const uint32_t model = v()->frame_model;
        step();
        EXPECT_EQ(memcmp(v()->state, "\x01\x00\x07\x00", 4), 0);
        EXPECT_EQ(v()->frame_model, model);
    }
}

} // namespace
