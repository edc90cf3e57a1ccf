// Fighter 40's module on builder fighters: the normals and their marked steps, the command
// check's order with and without a shot out, the groups of standing shots (places, counts, a
// nearly full pool, their end), the super's shots along the floor, the catching super's window
// and the engine's catch, the intro and win poses with their draws, the effects, the computer's
// answers and the tables' bounds; a fight with its moves gives the same bytes twice and through a
// save.
#include "game/fighters/command.h"
#include "game/fighters/engine.h"
#include "game/fighters/fighter.h"
#include "game/fighters/hit.h"
#include "game/fighters/modules/fighter40.h"
#include "game/fighters/modules/module_list.h"
#include "game/fighters/modules/module_steps.h"
#include "game/testkit/kit_fight.h"
#include "game/testkit/kit_module_test.h"
#include "runtime/anim.h"
#include "runtime/objects.h"
#include <string.h>

namespace {

// The kinds of the module's figures and of its shots. Setup makes neither: its two parts have
// kinds 234 and 235.
enum : uint32_t { EFFECT_KIND = 236, SHOT_KIND = 237 };

// Fighter 40 with 40 special animations of four frames of 2 that end (model 200 + n), a cue of 1
// on the second frame of each, bank 0 up to pose 89, and 20 object and boxed animations of
// three frames of 2. The standing heavy punch far (attack 5) carries marks 1 and 2 on its second
// and third frames, the crouching heavy punch (14) a mark on its second.
KitFighter fighter40(void) {
    KitFighter k = kit_fighter_standard(40);
    k.banks[2] = kit_animations(40, 4, 2, 200, 1);
    // Filled up with copies of pose 0 so that the higher poses asked for, such as 80 at the end of
    // the intro, have an animation to load.
    while (k.banks[0].size() < 90)
        k.banks[0].push_back(k.banks[0][0]);
    // The intro's pose needs a cue on its second frame, because its voice, and so its random draw,
    // waits for that cue.
    k.banks[0][36] = kit_animations(1, 4, 2, -1, 1)[0];
    // The six win poses, 44 to 49, get the same cue; without it the pose that has a voice would
    // never reach its draw.
    for (int n = 44; n < 50; ++n)
        k.banks[0][size_t(n)] = kit_animations(1, 4, 2, -1, 1)[0];
    k.object_animations = kit_animations(20, 3, 2, 300);
    k.boxed_animations = k.object_animations;
    k.banks[3][5].frames[1].mark = 1;
    k.banks[3][5].frames[2].mark = 2;
    k.banks[3][14].frames[1].mark = 1;
    return k;
}

// The helpers are static and work on record 0, reading and writing it through v(). Tests that go
// through several cases load the fighter again or reset the fields they use, since SetUp runs once
// for a whole test.
class Fighter40 : public KitModuleTest {
  protected:
    void SetUp() override {
        KitModuleTest::SetUp();
        load(fighter40());
        // A fixed seed makes the random draws the same in each run of a test.
        set_random(0x1234);
        kit_module_screen(-400, 400);
        v()->groove = 0;
    }
    static Fighter* f40() { return record(0); }
    static void step() { fighter40_special_steps(f40()); }
    // The base's name is spelled out because this function hides it. The list comes back by value,
    // newest shot first, so a caller may run or free shots while going through it.
    static std::vector<Fighter*> shots(int number = -1) { return KitModuleTest::shots(SHOT_KIND, number); }
    // One game frame of the move and then of every shot of the fighter.
    static void frame() {
        // The move goes first, so a shot it makes has its first run, which sets its place, in the
        // same frame.
        step();
        for (Fighter* s : shots())
            run_shot(s);
    }
    // Runs the move (and its shots) while it lasts, at most frames.
    static int run_move(int frames) {
        int n = 0;
        // State 7 is a special and 8 a super. When the move ends by itself the count is the frames
        // it ran; when the limit stops it the last test still adds one, so a limit of 200 gives
        // 201.
        while (v()->state[1] == 0 && (v()->state[2] == 7 || v()->state[2] == 8) && n++ < frames)
            frame();
        return n;
    }
    // The fighter on the ground or in a jump, ready for a command, no shot out, a super's gauge.
    static void ready_for_command(int airborne) {
        // Emptying the pool leaves the fighter's own count and pointer as they were, so both are
        // cleared below; a count left above 0 would bar the groups.
        obj_shot_pool_init();
        fighter_set_levels(f40(), 1, 0, airborne ? 3 : 0, airborne ? 1 : 0);
        // Directions left from the case before could otherwise complete a motion of this one.
        cmd_reset_inputs(f40());
        v()->projectiles = 0;
        v()->projectile = nullptr;
        v()->airborne = uint8_t(airborne);
        v()->attacking = 0;
        // Three times 56, the gauge with which the other tests start a super, so a refusal here
        // cannot come from the meter.
        v()->meter = 168;
        // No move has this number, so finding it unchanged after a command means that nothing
        // started.
        v()->move_number = 0xFFFF;
    }
    // Directions each held two frames, the last with a button.
    static void command(const std::vector<uint16_t>& directions, uint16_t button) {
        feed_command(directions, button, fighter40_command_check);
    }
};

TEST_F(Fighter40, TheModuleIsRegisteredForItsRowAndItsTwoKindsAndItsSetupMakesTwoParts) {
    EXPECT_EQ(fighter_descriptors[40]->command_check, fighter40_command_check);
    EXPECT_EQ(fighter_descriptors[40]->jump_attack_start, fighter_start_normal_attack);
    EXPECT_EQ(fighter_descriptors[40]->cpu_special_steps, nullptr);
    EXPECT_EQ(fighter_descriptors[40]->reset_inputs, nullptr);
    EXPECT_EQ(fighter_descriptors[40]->lose_pose, nullptr);
    EXPECT_NE(ObjectKindTable[EFFECT_KIND], nullptr);
    EXPECT_NE(ObjectKindTable[SHOT_KIND], nullptr);
    // An empty pool makes the counts below those of the setup alone.
    obj_pool_init();
    fighter40_setup(f40());
    EXPECT_EQ(objects_of_kind(234).size(), 1u);
    EXPECT_EQ(objects_of_kind(235).size(), 1u);
}

// Runs the first frame of an attack per case. state[3] tells the plain step (1) from the marked
// one (2), and it becomes 1 even when the strength matches no attack, so the animation has to show
// whether something started.
TEST_F(Fighter40, TheNormalsChooseByDistanceStrengthAndForward) {
    struct Case {
        const char* name;
        uint8_t posture, kick, strength;
        uint16_t distance, held;
        uint8_t r3;
        int attack; // -1: nothing starts
    };
    // Distances come in pairs around a limit: the light punch is attack 0 at 31 and attack 1 at
    // 32, the heavy punch 4 at 57 and 5 at 58. Forward must be held alone for attack 30;
    // down-forward leaves the medium kick at 8.
    const Case cases[] = {
        {"light punch at 31", 0, 0, 0, 31, 0, 1, 0},
        {"light punch at 32", 0, 0, 0, 32, 0, 1, 1},
        {"medium punch at 44", 0, 0, 1, 44, 0, 1, 3},
        {"heavy punch close", 0, 0, 2, 57, 0, 1, 4},
        {"heavy punch far: the marked step", 0, 0, 2, 58, 0, 2, 5},
        {"light kick at 48", 0, 1, 0, 48, 0, 1, 7},
        {"medium kick at 49", 0, 1, 1, 49, 0, 1, 8},
        {"medium kick with forward", 0, 1, 1, 0, FORWARD, 2, 30},
        {"medium kick with down-forward", 0, 1, 1, 0, DOWN_FORWARD, 1, 8},
        {"heavy kick far: the marked step", 0, 1, 2, 54, 0, 2, 11},
        {"crouching light punch", 1, 0, 0, 0, 0, 1, 12},
        {"crouching heavy punch: the marked step", 1, 0, 2, 0, 0, 2, 14},
        {"crouching medium kick", 1, 1, 1, 0, 0, 1, 16},
        {"a strength past heavy", 0, 0, 3, 99, 0, 1, -1},
        {"a kick past heavy", 0, 1, 7, 99, 0, 1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fighter_set_levels(f40(), 1, 0, 5, 0);
        // Put up beforehand so that a strength past heavy can be seen to leave the animation
        // alone.
        anim_set_fighter(f40(), 0, 7);
        set_attack(c.posture, c.kick, c.strength);
        v()->distance = c.distance;
        v()->held_for_moves = c.held;
        // A value other than 0, so that the clearing by the two far heavy attacks shows.
        v()->accel_x = 0x1234;
        v()->counts_as_crouching = 0;
        fighter40_ground_attack(f40());
        EXPECT_EQ(v()->state[3], c.r3);
        EXPECT_EQ(v()->animation_number, c.attack < 0 ? 7u : uint32_t(c.attack));
        EXPECT_EQ(v()->crouching, c.posture ? 1 : 0);
        // Attack 30 is done standing, with crouching at 0, yet counts as crouching.
        EXPECT_EQ(v()->counts_as_crouching, c.attack == 30 ? 1 : 0);
        if (c.attack == 5 || c.attack == 11) {
            EXPECT_EQ(v()->accel_x, 0) << "a far heavy attack stands its ground";
        }
    }
}

// Plays whole attacks and compares the total movement. A mark must act once: the far punch gives
// 32 + 16 = 48 pixels, and a mark that acted again on a later frame would make the sum larger.
TEST_F(Fighter40, TheMarkedStepsMoveByTheirRowsAtTheMarksTowardTheFacing) {
    struct Case {
        const char* name;
        uint8_t posture, faces_right;
        int32_t moved; // whole pixels
    };
    // The far heavy punch: 32 at mark 1 and 16 at mark 2; the crouching heavy punch 16 at its mark.
    const Case cases[] = {{"far heavy punch facing right", 0, 1, 48},
                          {"far heavy punch facing left", 0, 0, -48},
                          {"crouching heavy punch facing right", 1, 1, 16},
                          {"crouching heavy punch facing left", 1, 0, -16}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        load(fighter40());
        fighter_set_levels(f40(), 1, 0, 5, 0);
        set_attack(c.posture, 0, 2);
        v()->distance = 90;
        v()->faces_right = c.faces_right;
        const int32_t x = v()->x_fixed;
        // The first call chooses the attack and enters the marked step; the calls in the loop play
        // it until state[2] leaves 5.
        fighter40_ground_attack(f40());
        ASSERT_EQ(v()->state[3], 2);
        int frames = 0;
        while (v()->state[2] == 5 && frames++ < 60)
            fighter40_ground_attack(f40());
        EXPECT_EQ(v()->state[2], 0) << "the attack ended";
        EXPECT_EQ(v()->state[3], c.posture ? 2 : 0) << "crouching or standing";
        // Positions have 16 fraction bits, so 48 pixels are 48 * 0x10000.
        EXPECT_EQ(v()->x_fixed - x, c.moved * 0x10000);
        // The step clears a mark once it has used it.
        EXPECT_EQ(v()->frame_mark, 0);
    }
}

TEST(Fighter40Commands, TheSupersWinOverTheSpecialsTheirMotionsEndIn) {
    struct Case {
        const char* name;
        const char* motion;
        uint16_t meter;
        uint8_t r2;
        uint16_t move;
    };
    // The first two cases share one motion, which ends in the high group's f d df. With a gauge of
    // 56 the super must be found first (state 8, move 4); with 0 the check has to fall through to
    // the high group (state 7, move 1).
    const Case cases[] = {
        {"the floor super over the high group", "d df f d df+P", 56, 8, 4},
        {"the high group without a gauge", "d df f d df+P", 0, 7, 1},
        {"the catching super", "d df f df d db+P", 56, 8, 5},
        {"the high group", "f d df+P", 0, 7, 1},
        {"the ground group", "qcf+P", 0, 7, 0},
        {"the command grab", "f df d db b+P", 0, 7, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const KitStartedMove started = kit_module_motion_starts(fighter40(), c.motion, c.meter, 120);
        ASSERT_EQ(started.ready, 1);
        EXPECT_EQ(started.r2, c.r2);
        EXPECT_EQ(started.move, c.move);
    }
    // There is no fixture to tidy up after this test, so it resets the kit itself.
    kit_reset();
}

// Tries each command with no shot out and then with one. What starts must also turn a grounded
// fighter toward the opponent, while the air group leaves the facing as it was.
TEST_F(Fighter40, AShotOutBarsTheGroupsAndTheFloorSuperButNotTheCatchingSuperOrTheGrab) {
    struct Case {
        const char* name;
        std::vector<uint16_t> directions;
        uint16_t button;
        int airborne;
        uint16_t move;
        uint8_t attacking;
        int with_shot; // 1: it starts with a shot out too
    };
    // The catching super is the one move here that leaves attacking at 0. It and the grab make no
    // group of shots, and they are the two that start with a shot out.
    const Case cases[] = {
        {"the catching super",
         {DOWN, DOWN_FORWARD, FORWARD, DOWN_FORWARD, DOWN, DOWN_BACK},
         HEAVY_PUNCH,
         0,
         5,
         0,
         1},
        {"the floor super", {DOWN, DOWN_FORWARD, FORWARD, DOWN, DOWN_FORWARD}, HEAVY_PUNCH, 0, 4, 1, 0},
        {"the high group", {FORWARD, DOWN, DOWN_FORWARD}, LIGHT_PUNCH, 0, 1, 1, 0},
        {"the ground group", {DOWN, DOWN_FORWARD, FORWARD}, LIGHT_PUNCH, 0, 0, 1, 0},
        {"the air group", {DOWN, DOWN_FORWARD, FORWARD}, LIGHT_PUNCH, 1, 2, 1, 0},
        {"the grab", {FORWARD, DOWN_FORWARD, DOWN, DOWN_BACK, BACK}, LIGHT_PUNCH, 0, 3, 1, 1},
    };
    for (const Case& c : cases) {
        for (int out = 0; out < 2; ++out) {
            SCOPED_TRACE(testing::Message() << c.name << (out ? ", a shot out" : ""));
            ready_for_command(c.airborne);
            v()->faces_right = 0; // the opponent is on the right: a ground move turns
            v()->opponent_on_right = 1;
            // The count alone is raised and no shot is made: it is enough to make the check
            // refuse.
            if (out) v()->projectiles = 1;
            command(c.directions, c.button);
            if (out && !c.with_shot) {
                EXPECT_EQ(v()->move_number, 0xFFFF) << "refused";
                continue;
            }
            EXPECT_EQ(v()->move_number, c.move);
            EXPECT_EQ(v()->attacking, c.attacking);
            EXPECT_EQ(v()->faces_right, c.airborne ? 0 : 1) << "the air form keeps its facing";
        }
    }
}

TEST_F(Fighter40, TheComputersAnswersByMove) {
    struct Case {
        uint16_t move;
        uint8_t projectiles, airborne;
        uint16_t meter;
        int answer;
    };
    // Moves 0 and 1 need no shot out, and 2 must be in the air as well. Moves 3 and 4 are ready
    // even with 6 shots out, 4 given its gauge. Move 5 wants a gauge and no shot, stricter than
    // the player's command, which allows one. Moves 7 and 8 are never ready in these cases.
    const Case cases[] = {
        {0, 0, 0, 0, 1},  {0, 1, 0, 0, 0},   {1, 0, 0, 0, 1}, {1, 3, 0, 0, 0},  {2, 0, 0, 0, 0},
        {2, 0, 1, 0, 1},  {2, 1, 1, 0, 0},   {3, 6, 0, 0, 1}, {4, 6, 0, 56, 1}, {4, 0, 0, 0, 0},
        {5, 0, 0, 56, 1}, {5, 1, 0, 168, 0}, {6, 1, 0, 0, 1}, {7, 0, 0, 0, 0},  {8, 0, 0, 168, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "move " << c.move << " shots " << int(c.projectiles));
        v()->move_number = c.move;
        v()->projectiles = c.projectiles;
        v()->airborne = c.airborne;
        v()->meter = c.meter;
        v()->attack_strength = 0;
        // Set beforehand so that the taunt's clearing of it can be seen.
        v()->attacking = 1;
        EXPECT_EQ(fighter40_cpu_move_ready(f40()), c.answer);
        if (c.move == 6) {
            EXPECT_EQ(v()->attacking, 0) << "the taunt stops the attack";
        }
    }
}

TEST_F(Fighter40, TheGroupsStandWhereMadeThreeAtOnceAndGiveTheirCountsBackAtTheirEnd) {
    struct Case {
        const char* name;
        uint16_t move;
        uint8_t strength, faces_right;
        int32_t x[3], y[3]; // whole pixels from the fighter
        int8_t draw_order[3];
    };
    // Facing right, the heavy ground group would stand at 16 i + 40, that is 40, 56 and 72; facing
    // left turns the signs. The medium high group stands at 13 + 16 i across and 110 - 4 i up.
    const Case cases[] = {
        // 16 i - base[s]: base 8, -16, -40; y - 8 i.
        {"ground, light, facing right", 0, 0, 1, {-8, 8, 24}, {0, -8, -16}, {-3, -2, -1}},
        {"ground, heavy, facing left", 0, 2, 0, {-40, -56, -72}, {0, -8, -16}, {-3, -2, -1}},
        {"high, medium, facing right", 1, 1, 1, {13, 29, 45}, {110, 106, 102}, {-1, -1, -1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        load(fighter40());
        v()->faces_right = c.faces_right;
        v()->draw_group = 3;
        start_move(7, c.move, c.strength);
        // Stops at the first frame with a shot. All three have to be there already, and placed,
        // because frame() has run them once.
        for (int i = 0; i < 10 && shots().empty(); ++i)
            frame();
        const std::vector<Fighter*> made = shots();
        ASSERT_EQ(made.size(), 3u);
        EXPECT_EQ(v()->projectiles, 3);
        EXPECT_EQ(v()->projectile, made.front()) << "the last made";
        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE(i);
            const FighterView* s = view(made[size_t(2 - i)]); // the newest at the list's front
            EXPECT_EQ(s->item, i);
            EXPECT_EQ(s->draw_group, 3) << "the fighter's";
            EXPECT_EQ(s->x_fixed - v()->x_fixed, c.x[i] * 0x10000);
            EXPECT_EQ(s->y_fixed - v()->y_fixed, c.y[i] * 0x10000);
            EXPECT_EQ(s->draw_order, c.draw_order[i]);
        }
        const int32_t x0 = view(made[0])->x_fixed;
        frame();
        EXPECT_EQ(view(made[0])->x_fixed, x0) << "the shots do not move";
        // The move may end before its shots do, and run_move stops with the move, so the loop
        // after it runs the shots that are left.
        run_move(200);
        for (int i = 0; i < 20 && !shots().empty(); ++i)
            for (Fighter* s : shots())
                run_shot(s);
        EXPECT_TRUE(shots().empty());
        // Each shot takes itself off the owner's count as it ends. A count left above 0 would bar
        // the next group.
        EXPECT_EQ(v()->projectiles, 0);
        EXPECT_EQ(v()->projectile, nullptr);
    }
}

TEST_F(Fighter40, AFloorGroupWithFewerThanSixRecordsFreeMakesWhatFitsAndEndsOnTheFailure) {
    for (int free_records : {6, 4, 0}) {
        SCOPED_TRACE(testing::Message() << free_records << " free");
        obj_shot_pool_init();
        // A full pool from which a known number of records is then freed leaves exactly that much
        // room.
        kit_fill_shot_pool();
        for (int i = 0; i < free_records; ++i)
            obj_free_shot(obj_first_shot(SHOT_LIST_BYTE));
        v()->projectiles = 0;
        start_move(8, 4, 0, 3);
        anim_set_fighter(f40(), 2, 22);
        // The move alone is stepped, not frame(), so the shots stay unrun and none can end before
        // they are counted.
        for (int i = 0; i < 10 && v()->state[3] == 3; ++i)
            step();
        // The move goes on even when no shot could be made; with 0 records free it would otherwise
        // stay in this step.
        EXPECT_EQ(v()->state[3], 4);
        EXPECT_EQ(v()->projectiles, free_records);
        EXPECT_EQ(shots(3).size(), size_t(free_records));
        // The pointer takes the result of the latest attempt. With 4 records free the fifth
        // attempt gives null, so the pointer is null while four shots are out; use the count to
        // learn whether shots exist.
        if (free_records < 6) {
            EXPECT_EQ(v()->projectile, nullptr) << "the last attempt failed";
        } else {
            EXPECT_NE(v()->projectile, nullptr);
        }
    }
}

TEST_F(Fighter40, TheFloorShotsPlayOncePerLevelEachTimeFurtherOutOnTheOwnersFloor) {
    for (uint8_t level = 0; level < 3; ++level) {
        SCOPED_TRACE(testing::Message() << "level " << int(level));
        load(fighter40());
        obj_shot_pool_init();
        v()->attack_strength = level;
        v()->floor_y = 12;
        // The six are made directly, without the move, so that level and floor are the only things
        // that vary.
        for (uint8_t i = 0; i < 6; ++i)
            ASSERT_NE(fighter40_spawn_shot(f40(), 3, i), nullptr);
        std::vector<Fighter*> made = shots();
        for (Fighter* s : made)
            run_shot(s);
        const FighterView* last = view(made.front()); // place 5
        EXPECT_EQ(last->x_fixed - v()->x_fixed, 256 * 0x10000);
        EXPECT_EQ(last->goes_on, 1);
        EXPECT_EQ(last->draw_group, 2);
        // A frame of 2, then 6 for each place, then 1: place 5 waits 2 + 30 + 1 = 33.
        EXPECT_EQ(last->frame_timer, 2 + 6 * 5 + 1) << "each place starts later";
        const FighterView* first = view(made.back()); // place 0
        const int32_t x0 = first->x_fixed;
        int plays = 1, frames = 0;
        // From here the shot at place 0 is run alone. A jump in x marks the start of another play,
        // and the first play has no jump: level 2 gives two jumps, three plays and 384 pixels in
        // all.
        while (first->state[0] == 1 && frames++ < 200) {
            const int32_t before = first->x_fixed;
            run_shot(made.back());
            if (first->x_fixed != before) {
                ++plays;
                EXPECT_EQ(first->x_fixed - before, 192 * 0x10000);
                // Each new play has to be able to hit again.
                EXPECT_EQ(first->collides, 1);
            }
            EXPECT_EQ(first->y_fixed, 12 * 0x10000) << "on the owner's floor";
        }
        EXPECT_EQ(plays, level + 1);
        EXPECT_EQ(first->x_fixed - x0, 192 * 0x10000 * level);
    }
}

TEST_F(Fighter40, TheCatchingSuperOpensItsWindowByLevelAndTheEnginesCatchFramesTakeIt) {
    KitFighter k = fighter40();
    // Brings the hit table to 60 rows, the added ones being copies of row 1, so that the higher
    // hit numbers have data too.
    k.hits.resize(60, k.hits[1]);
    for (uint8_t level = 0; level < 3; ++level) {
        for (int caught = 0; caught < 2; ++caught) {
            SCOPED_TRACE(testing::Message() << "level " << int(level) << (caught ? ", caught" : ""));
            load(k);
            start_move(8, 5, level);
            v()->meter = 168;
            int frames = 0;
            while (v()->state[3] < 3 && frames++ < 20)
                step();
            ASSERT_EQ(v()->state[3], 3);
            // The window lasts 20, 30 or 40 frames by level, and the super's flash must be over
            // when it opens.
            EXPECT_EQ(v()->frame_timer, 20 + 10 * level);
            EXPECT_EQ(v()->super_flash, 0);
            if (!caught) {
                // With nobody caught, the super runs out by itself and the fighter returns to
                // standing.
                while (v()->state[2] == 8 && frames++ < 80)
                    step();
                EXPECT_EQ(memcmp(v()->state, "\x01\x00\x00\x00", 4), 0) << "stands at the animation's end";
                continue;
            }
            FighterView* other = fighter(1);
            v()->faces_right = 1;
            v()->opponent_on_right = 1;
            // Sets up a catch by hand: the opponent's boxes touch, its hit row has class 0, and
            // the fighter's current frame gets the defence byte 12. This has to follow the loop
            // above, since the byte goes into the frame showing while the window is open.
            other->boxes_touched = 1;
            uint8_t* row = const_cast<uint8_t*>(hit_data_row(record(1), 1));
            row[HIT_CLASS] = 0;
            static_cast<uint8_t*>(v()->frame)[HIT_FRAME_DEFENCE] = 12;
            ASSERT_EQ(hit_defensive_frame(record(1), f40(), row), 1);
            // The engine does no more than move the super to step 4. The module's own next step
            // takes hold of the opponent and goes to 5.
            EXPECT_EQ(v()->state[3], 4);
            step();
            EXPECT_EQ(v()->state[3], 5);
            EXPECT_EQ(memcmp(other->state, "\x01\x03\x00\x00", 4), 0) << "held (the hold clears its freeze)";
            // The level picks the animation twice: 25 to 27 for the hold, then 28 to 30 for the
            // part after it. Level 2 plays 27 and then 30.
            EXPECT_EQ(v()->animation_number, 25u + level);
            while (v()->state[3] < 7 && frames++ < 80)
                step();
            EXPECT_EQ(v()->state[3], 7);
            EXPECT_EQ(v()->animation_number, 28u + level);
            EXPECT_EQ(v()->hits_any_frame, 1);
        }
    }
}

TEST_F(Fighter40, TheIntroPlaysForTheWinnerSideOnlyAgainst36AndVoicesByOneDraw) {
    struct Case {
        int opponent;
        int winner;
        int plays;
        int draws; // at the voice's cue
    };
    // Against 36 the intro plays on either side and its cue draws nothing. Against 12 it plays
    // when the fighter's side is not the winner's, and then the voice takes one draw.
    const Case cases[] = {{36, 1, 1, 0}, {36, 0, 1, 0}, {12, 1, 0, 0}, {12, 0, 1, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "against " << c.opponent << (c.winner ? ", winner side" : ""));
        load(fighter40(), c.opponent);
        obj_pool_init();
        fighter_set_levels(f40(), 1, 7, 1, 0);
        game()->winner_side = c.winner ? int8_t(v()->side) : int8_t(-1);
        fighter40_intro_pose(f40());
        if (!c.plays) {
            // An intro that does not play goes straight to standing and makes no figure.
            EXPECT_EQ(memcmp(v()->state, "\x01\x00\x00\x00", 4), 0);
            EXPECT_TRUE(objects_of_kind(EFFECT_KIND).empty());
            continue;
        }
        EXPECT_EQ(v()->state[3], 1);
        EXPECT_EQ(v()->animation_number, 36u);
        EXPECT_EQ(objects_of_kind(EFFECT_KIND).size(), 1u);
        // While intros are held the pose must stay in step 1, however often it is called.
        game()->intros_held = 1;
        fighter40_intro_pose(f40());
        EXPECT_EQ(v()->state[3], 1) << "held";
        game()->intros_held = 0;
        // Noted after the start of the pose, so that draws_since counts the draws from here to the
        // cue alone.
        const uint16_t kept = random_pair();
        int frames = 0;
        while (v()->state[3] == 1 && frames++ < 20)
            fighter40_intro_pose(f40());
        EXPECT_EQ(v()->state[3], 2);
        EXPECT_EQ(draws_since(kept), c.draws);
        while (v()->state[3] == 2 && frames++ < 40)
            fighter40_intro_pose(f40());
        EXPECT_EQ(v()->state[3], 3);
        EXPECT_EQ(v()->animation_number, 80u);
    }
}

TEST_F(Fighter40, TheWinPosesSecondHasItsEffectAndVoiceAndADrawPastTheSixEnds) {
    struct Case {
        uint8_t draw;
        uint32_t animation;
        int effects, draws;
    };
    // The animation is 44 plus the draw, with draws above 5 taken as 5: 2 gives 46, while 9 and
    // 255 both give 49. Of the draws tried, 2 has the figure and the voice.
    const Case cases[] = {{0, 44, 0, 0}, {2, 46, 1, 1}, {5, 49, 0, 0}, {9, 49, 0, 0}, {255, 49, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "draw " << int(c.draw));
        load(fighter40());
        obj_pool_init();
        game()->poses_ended = 0;
        // Starts at step 2, so the first call picks the animation and moves on to step 3.
        fighter_set_levels(f40(), 1, 4, 2, 2);
        v()->win_pose_draw = c.draw;
        fighter40_win_pose(f40());
        EXPECT_EQ(v()->state[3], 3);
        EXPECT_EQ(v()->animation_number, c.animation);
        EXPECT_EQ(int(objects_of_kind(EFFECT_KIND).size()), c.effects);
        const uint16_t kept = random_pair();
        int frames = 0;
        while (v()->state[3] == 3 && frames++ < 20)
            fighter40_win_pose(f40());
        EXPECT_EQ(v()->state[3], 4);
        EXPECT_EQ(draws_since(kept), c.draws);
        while (!game()->poses_ended && frames++ < 60)
            fighter40_win_pose(f40());
        EXPECT_NE(game()->poses_ended, 0) << "the pose marked its end";
    }
}

TEST_F(Fighter40, TheIntrosFigureTakesTheOwnersMarksThenSlidesAway) {
    obj_pool_init();
    // The owner carries a mark while the figure is made. Once the mark is back at 0, the figure's
    // next run starts the slide and its timer of 32.
    v()->frame_mark = 3;
    v()->scale[0] = 1.0f;
    Object* o = fighter40_spawn_effect(f40(), 0);
    ASSERT_NE(o, nullptr);
    kit_module_run_kind(o); // its init
    ObjectView* e = view(o);
    EXPECT_EQ(e->substate, 1);
    EXPECT_EQ(e->draw_group, 2);
    EXPECT_EQ(e->draw_order, int8_t(v()->draw_order - 1));
    EXPECT_EQ(int32_t(e->place_x) - v()->x_fixed, -64 * 0x10000) << "64 behind, facing right";
    v()->frame_mark = 0;
    kit_module_run_kind(o);
    EXPECT_EQ(e->stage, 1);
    EXPECT_EQ(e->timer, 32);
    int frames = 0;
    while (e->substate == 1 && frames++ < 60)
        kit_module_run_kind(o);
    // The count is exact because the loop tests the substate first and stops without adding one
    // more.
    EXPECT_EQ(frames, 32) << "its 32 frames";
    // After the slide the object lives for two more runs, one to hide it and one to free it.
    kit_module_run_kind(o); // the end hides it
    EXPECT_EQ(e->active, 0);
    kit_module_run_kind(o); // and frees it
    EXPECT_TRUE(objects_of_kind(EFFECT_KIND).empty());
}

TEST_F(Fighter40, TheWinFigureComesInFromTheSideTheScreenHasRoomOn) {
    struct Case {
        int32_t owner_x;
        int32_t from; // whole pixels from the owner
        uint8_t faces_right;
    };
    // An owner right of the middle gets the figure from the left, and the other way round. From 40
    // it starts at 40 - 472 = -432, which is 32 pixels outside the screen's edge at -400.
    const Case cases[] = {{40, -472, 1}, {-40, 472, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.owner_x);
        obj_pool_init();
        // The half pixel is there to show that the figure starts on a whole one.
        v()->x_fixed = c.owner_x * 0x10000 + 0x8000;
        Object* o = fighter40_spawn_effect(f40(), 1);
        ASSERT_NE(o, nullptr);
        kit_module_run_kind(o);
        ObjectView* e = view(o);
        EXPECT_EQ(int32_t(e->place_x), (c.owner_x + c.from) * 0x10000) << "the fraction cleared";
        EXPECT_EQ(e->faces_right, c.faces_right);
        // At 4 pixels a frame, 96 frames cover 384: the figure goes from -432 to -48 and stops 88
        // pixels short of its owner at 40.
        for (int i = 0; i < 96; ++i)
            kit_module_run_kind(o);
        EXPECT_EQ(e->stage, 1);
        EXPECT_EQ(int32_t(e->place_x), (c.owner_x + c.from + (c.faces_right ? 4 : -4) * 96) * 0x10000);
    }
}

// The figures' timers end at 1 or below: a timer a loaded state carries as 0 ends the intro
// figure's slide and brings the win figure to its stop on the next frame.
TEST_F(Fighter40, AFiguresTimerLoadedAtZeroEndsItsStageOnTheNextFrame) {
    obj_pool_init();
    v()->frame_mark = 0;
    Object* intro = fighter40_spawn_effect(f40(), 0);
    ASSERT_NE(intro, nullptr);
    kit_module_run_kind(intro); // its init
    kit_module_run_kind(intro); // the slide begins (stage 1, timer 32)
    ASSERT_EQ(view(intro)->stage, 1);
    // An ordinary countdown ends on reaching 1. Zero lies below that, so an end test that looked
    // for exactly 1 would miss it.
    view(intro)->timer = 0;
    kit_module_run_kind(intro);
    EXPECT_EQ(view(intro)->substate, 2) << "the slide ended";
    Object* win = fighter40_spawn_effect(f40(), 1);
    ASSERT_NE(win, nullptr);
    kit_module_run_kind(win);
    // Set right after the init, so the figure stops after one run instead of 96.
    view(win)->timer = 0;
    kit_module_run_kind(win);
    EXPECT_EQ(view(win)->stage, 1) << "stopped";
}

TEST_F(Fighter40, BytesPastTheTablesRunOrMakeNothing) {
    // Move 8 is the first past the moves tried above and 200 lies far beyond. The step must leave
    // both the state and the animation alone.
    for (uint16_t move : {8, 200}) {
        start_move(7, move, 0);
        anim_set_fighter(f40(), 0, 7);
        step();
        EXPECT_EQ(v()->state[3], 0) << move;
        EXPECT_EQ(v()->animation_number, 7u) << move;
    }
    // A figure number past the table is refused when it is made. A shot number past it still takes
    // a record, which then does nothing when run.
    EXPECT_EQ(fighter40_spawn_effect(f40(), 2), nullptr);
    Fighter* shot = fighter40_spawn_shot(f40(), 4, 0);
    ASSERT_NE(shot, nullptr);
    run_shot(shot);
    EXPECT_EQ(view(shot)->state[0], 0) << "shot number 4 runs nothing";
    // A high shot's place past its three: the shot keeps its place.
    Fighter* far = fighter40_spawn_shot(f40(), 1, 7);
    ASSERT_NE(far, nullptr);
    run_shot(far);
    EXPECT_EQ(view(far)->state[0], 1);
    EXPECT_EQ(view(far)->x_fixed, 0);
}

TEST(Fighter40Fight, AFightWithItsMovesGivesTheSameBytesTwiceAndThroughASave) {
    KitFightScript script = kit_module_fight_script(fighter40(), 168);
    // Plays the ground group, the floor super and the grab in one fight. A shot still out would
    // bar the floor super, so shortening the neutral wait of 40 before it could leave the super
    // untested.
    kit_script_append(script, 0,
                      {kit_motion("n", 1, 4), kit_motion("qcf+P", 1), kit_motion("n", 1, 40),
                       kit_motion("d df f d df+P", 1), kit_motion("n", 1, 60),
                       kit_motion("f df d db b+P", 1)});
    const KitChecks checks = kit_fight_checks(script, 240, 70, 150);
    EXPECT_EQ(checks.twice.equal, 1) << checks.twice.report;
    EXPECT_EQ(checks.through_save.equal, 1) << checks.through_save.report;
    kit_reset();
}

} // namespace
