// Fighter 14's module on builder fighters: its followers' patterns by frame byte 12 and their
// tables, the air shots' hang and recoil, the binding dash of the top super, the dash across the
// screen, the shots' ends, the pieces' scaled offsets, the companions, the illusion's fades and
// new hits, the echo's source, the computer's answers, the intro's draws and the bounds of its
// tables.
#include "game/effects/matchobj.h"
#include "game/fighters/command.h"
#include "game/fighters/engine.h"
#include "game/fighters/fighter.h"
#include "game/fighters/hit.h"
#include "game/fighters/modules/fighter14.h"
#include "game/fighters/modules/module_list.h"
#include "game/fighters/modules/module_steps.h"
#include "game/fighters/modules/tests/special_frames.h"
#include "game/fighters/modules/tests/module_log_watch.h"
#include "game/testkit/kit_fight.h"
#include "game/testkit/kit_module_test.h"
#include "runtime/anim.h"
#include "runtime/game_tables.h"
#include "runtime/objects.h"
#include <algorithm>
#include <string.h>

namespace {

enum : uint32_t {
    FOLLOWER = 135,
    ECHO = 136,
    PIECE = 137,
    COMPANION = 138,
    GROUND_SHOT = 139,
    AIR_SHOT = 141
};

// Fighter 14 with 60 bank-0 animations, 60 special animations (three frames of 2 that end, a cue
// of 1 on the middle one, model 200 + n), bank 3 up to its dive (30), throw entries up to 104 and
// 24 object and boxed animations (model 300 + n).
KitFighter fighter14(void) {
    KitFighter k = kit_fighter_standard(14);
    while (k.banks[0].size() < 60) {
        KitAnimation a = k.banks[0][0];
        a.loop_to = -1;
        for (KitFrame& f : a.frames)
            f.model = uint16_t(k.banks[0].size());
        k.banks[0].push_back(a);
    }
    k.banks[2] = kit_animations(60, 3, 2, 200, 1);
    while (k.banks[3].size() < 31)
        k.banks[3].push_back(k.banks[3][0]);
    k.hits.resize(105, k.hits[1]);
    k.object_animations = kit_animations(24, 2, 2, 300);
    k.boxed_animations = k.object_animations;
    return k;
}
// The same with bank 0's animation 50 a long loop whose frames carry the pattern byte 12 and the
// place byte 18 given.
KitFighter fighter14_with_pattern(uint8_t pattern, uint8_t place = 0) {
    KitFighter k = fighter14();
    KitAnimation a = k.banks[0][0];
    a.frames.assign(4, KitFrame{});
    for (KitFrame& f : a.frames) {
        f.duration = 50;
        f.tail[0] = pattern;
        f.tail[6] = place;
    }
    a.loop_to = 0;
    k.banks[0][50] = a;
    return k;
}

class Fighter14 : public KitModuleTest {
  protected:
    void SetUp() override {
        KitModuleTest::SetUp();
        load(fighter14());
        set_random(0x1414);
        kit_module_screen(-192, 400);
    }
    static Fighter* f14() { return record(0); }
    // A fresh program, pools empty, the fighter loaded again.
    static void fresh() {
        kit_reset();
        kit_module_begin();
        load(fighter14());
        kit_module_screen(-192, 400);
    }
    static void step() { fighter14_special_steps(f14()); }
    static int while_step(uint8_t r3, int cap = 400) {
        int n = 0;
        while (v()->state[3] == r3 && v()->state[2] >= 7 && n < cap) {
            step();
            ++n;
        }
        return n;
    }
    static ObjectView* ov(Object* o) { return view(o); }
    static void run_object(Object* o) { kit_module_run_kind(o); }
    // A follower of number n whose fighter shows a frame of the pattern given (animation 50).
    static Object* follower_on(uint8_t pattern, uint8_t number, uint8_t place = 0) {
        load(fighter14_with_pattern(pattern, place));
        anim_set_fighter(f14(), 0, 50);
        return fighter14_attach_follower(f14(), number);
    }
    static int32_t whole(int32_t fixed) { return fixed >> 16; }
    static bool alive(Object* o, uint32_t kind) {
        const std::vector<Object*> all = objects_of_kind(kind);
        return std::find(all.begin(), all.end(), o) != all.end();
    }
};

TEST_F(Fighter14, TheModuleIsRegisteredForItsRowAndItsKinds) {
    EXPECT_EQ(fighter_descriptors[14]->setup, fighter14_setup);
    EXPECT_EQ(fighter_descriptors[14]->intro_pose, fighter14_intro_pose);
    EXPECT_EQ(fighter_descriptors[14]->jump_attack_start, fighter14_jump_attack_start);
    EXPECT_EQ(fighter_descriptors[14]->cpu_special_steps, nullptr);
    EXPECT_EQ(fighter_descriptors[14]->lose_pose, nullptr);
    std::vector<uint32_t> kinds;
    for (uint32_t i = 0; i < fighter14_module.kind_count; ++i)
        kinds.push_back(fighter14_module.kinds[i].kind);
    EXPECT_EQ(kinds, (std::vector<uint32_t>{135, 136, 137, 138, 139, 140, 141, 142, 143}));
}

// The standing normals are close or far by the strength's distance (punches 36, 44, 56; kicks
// 48, 48, 54), far at or beyond it; a strength byte past 2 starts nothing.
TEST_F(Fighter14, TheStandingNormalsAreCloseOrFarByTheirDistances) {
    const struct {
        uint8_t kick, strength;
        uint16_t distance;
        int attack;
    } cases[] = {{0, 0, 35, 0}, {0, 0, 36, 1}, {0, 1, 43, 2}, {0, 1, 44, 3},  {0, 2, 55, 4},  {0, 2, 56, 5},
                 {1, 0, 47, 6}, {1, 0, 48, 7}, {1, 1, 48, 9}, {1, 2, 53, 10}, {1, 2, 54, 11}, {0, 3, 99, -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "kick " << int(c.kick) << " strength " << int(c.strength) << " at " << c.distance);
        fighter_set_levels(f14(), 1, 0, 5, 0);
        anim_set_fighter(f14(), 0, 0);
        set_attack(0, c.kick, c.strength);
        v()->distance = c.distance;
        fighter14_ground_attack(f14());
        EXPECT_EQ(v()->state[3], 1);
        if (c.attack < 0) {
            EXPECT_EQ(v()->animation_bank, 0) << "nothing started";
        } else {
            EXPECT_EQ(v()->animation_bank, 3);
            EXPECT_EQ(v()->animation_number, c.attack);
        }
    }
}

// The jump's attacks: the dive is a heavy kick with down held more than 32 above the floor; a
// computer whose script value asks for 32 with bit 0x800 starts the air shot (move 2) at once.
TEST_F(Fighter14, TheJumpsAttacksTheDiveAndTheComputersAirShot) {
    const struct {
        const char* name;
        uint8_t kick, strength, direction, computer;
        uint16_t held, script;
        int y;
        uint8_t r2;
        int bank, animation;
    } cases[] = {
        {"the dive", 1, 2, 0, 0, DOWN, 0, 33, 5, 3, 30},
        {"too low for the dive", 1, 2, 0, 0, DOWN, 0, 32, 3, 3, 23},
        {"no down", 1, 2, 1, 0, 0, 0, 60, 3, 3, 29},
        {"a punch", 0, 1, 0, 0, DOWN, 0, 60, 3, 3, 19},
        {"the computer's air shot", 0, 0, 0, 1, 0, 0x820, 60, 7, 2, 6},
        {"another script value", 0, 0, 0, 1, 0, 0x821, 60, 3, 3, 18},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fighter_set_levels(f14(), 1, 0, 3, 1);
        set_attack(0, c.kick, c.strength);
        v()->direction = c.direction;
        v()->computer = c.computer;
        v()->held_for_moves = c.held;
        v()->computer_script_value = c.script;
        v()->y_fixed = c.y << 16;
        fighter14_jump_attack_start(f14());
        EXPECT_EQ(v()->state[2], c.r2);
        EXPECT_EQ(v()->animation_bank, c.bank);
        EXPECT_EQ(v()->animation_number, c.animation);
        if (c.r2 == 5) {
            EXPECT_EQ(v()->attack_posture, 2);
        }
        if (c.r2 == 7) {
            EXPECT_EQ(v()->move_number, 2);
        }
    }
}

// The set-up arms the fighter and makes followers 0 to 3; frame byte 12 picks the pattern (a
// value above 13 counts as 0), and a new pattern's init runs on the very frame the byte changes.
TEST_F(Fighter14, FollowersTakeThePatternOfTheFramesByte12OnTheFrameItChanges) {
    fighter14_setup(f14());
    EXPECT_EQ(v()->armed, 1);
    EXPECT_EQ(objects_of_kind(FOLLOWER).size(), 4u);
    const struct {
        uint8_t byte12, pattern;
    } cases[] = {{4, 4}, {7, 7}, {10, 10}, {13, 13}, {14, 0}, {200, 0}, {0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.byte12));
        Object* o = follower_on(c.byte12, 0);
        ASSERT_NE(o, nullptr);
        ov(o)->aura_pattern = 99; // a pattern of before
        run_object(o);
        EXPECT_EQ(ov(o)->aura_pattern, c.pattern);
        EXPECT_EQ(ov(o)->substate, 1) << "the init ran this frame";
        EXPECT_EQ(ov(o)->active, c.pattern == 0 ? 0 : 1);
        // Back to the pattern's init whenever the byte names another one.
        ov(o)->aura_pattern = uint8_t(c.pattern ^ 1);
        ov(o)->substate = 1;
        run_object(o);
        EXPECT_EQ(ov(o)->substate, 1);
        EXPECT_EQ(ov(o)->aura_pattern, c.pattern);
    }
}

// Followers 4 to 7 are never shown in patterns 1, 2, 3, 5, 6 and 9: they are hidden on the first
// frame of such a pattern and freed on the next. In the other patterns they stay.
TEST_F(Fighter14, FollowersFourToSevenNeverShowInTheFirstFourPatterns) {
    for (uint8_t pattern = 0; pattern < 14; ++pattern) {
        SCOPED_TRACE(int(pattern));
        const int hidden =
            pattern == 1 || pattern == 2 || pattern == 3 || pattern == 5 || pattern == 6 || pattern == 9;
        Object* o = follower_on(pattern, 5);
        ASSERT_NE(o, nullptr);
        run_object(o);
        if (hidden) {
            EXPECT_EQ(ov(o)->active, 0);
        }
        run_object(o);
        EXPECT_EQ(alive(o, FOLLOWER), !hidden);
    }
}

// Pattern 4 places followers 0 to 3 by the row (frame byte 18) x 4 + number of its table; a row
// past the table reads the last row, logged once.
TEST_F(Fighter14, PatternFourRowsPastTheTableReadTheLastRow) {
    std::vector<uint8_t> rows = kit_table_bytes("fighter14_pattern4_rows");
    ASSERT_GE(rows.size(), 32u);
    const size_t last = rows.size() / 4 - 1;
    const uint8_t row6[] = {10, 20, 1, 4}, final_row[] = {uint8_t(-7), 3, 0, 8};
    memcpy(&rows[6 * 4], row6, 4);
    memcpy(&rows[last * 4], final_row, 4);
    ASSERT_EQ(kit_fill_table("fighter14_pattern4_rows", rows.data(), rows.size()), 1);
    const struct {
        uint8_t place;
        int dx, dy, flipped, layer;
    } cases[] = {{1, 10, 20, 1, 4}, {255, -7, 3, 0, 8}, {254, -7, 3, 0, 8}};
    ASSERT_GE(254u * 4u, rows.size() / 4) << "two places past the table";
    LogWatch log("fighter 14 pattern 4");
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.place));
        Object* o = follower_on(4, 2, c.place);
        run_object(o); // the init
        run_object(o); // placed
        EXPECT_EQ(whole(int32_t(ov(o)->place_x)) - whole(v()->x_fixed), c.dx) << "facing right";
        EXPECT_EQ(whole(int32_t(ov(o)->place_y)) - whole(v()->y_fixed), c.dy);
        EXPECT_EQ(ov(o)->faces_right, uint8_t(1 ^ c.flipped));
        EXPECT_EQ(ov(o)->aura_in_front, c.layer);
        EXPECT_EQ(ov(o)->draw_order, int8_t(v()->draw_order + (c.layer == 4 ? -1 : 1))) << "the layer rule";
    }
    EXPECT_EQ(log.count("pattern 4 rows has no entry"), 1) << "two reads past the table, one line";
}

// The circle patterns start from the follower's entry of fighter14_aura_circles; a null circle
// keeps the follower at its middle point, and a circle moves it point by point.
TEST_F(Fighter14, CircleFollowersGoRoundTheirPointsOrHoldTheMiddleWithoutACircle) {
    const uint8_t* points = game_table_fighter14_aura_circle_points();
    std::vector<uint8_t> circle(size_t(game_table_size(points)), 0);
    const int16_t path[4][2] = {{4, 0}, {0, 4}, {-4, 0}, {0, -4}};
    for (int i = 0; i < 4; ++i) {
        memcpy(&circle[size_t(i) * 6], path[i], 4);
        circle[size_t(i) * 6 + 4] = i < 2 ? 8 : 4;
    }
    ASSERT_EQ(kit_fill_table("fighter14_aura_circle_points", circle.data(), circle.size()), 1);
    for (int with_circle = 0; with_circle < 2; ++with_circle) {
        SCOPED_TRACE(with_circle ? "a circle" : "no circle");
        std::vector<uint8_t> entries(128, 0);
        const int32_t x = 20 << 16, y = 60 << 16;
        const uint16_t mask = 0xC;
        const uint8_t* at = with_circle ? points : nullptr;
        memcpy(&entries[0], &x, 4);
        memcpy(&entries[4], &y, 4);
        memcpy(&entries[16], &at, 8);
        memcpy(&entries[26], &mask, 2);
        ASSERT_EQ(kit_fill_table("fighter14_aura_circles", entries.data(), entries.size()), 1);
        Object* o = follower_on(2, 0);
        v()->faces_right = 0; // facing left keeps the middle's x as it stands
        std::vector<int> xs, ys;
        for (int frame = 0; frame < 5; ++frame) {
            run_object(o);
            xs.push_back(whole(int32_t(ov(o)->place_x)) - whole(v()->x_fixed));
            ys.push_back(whole(int32_t(ov(o)->place_y)) - whole(v()->y_fixed));
        }
        EXPECT_EQ(ov(o)->aura_middle_x, 20);
        EXPECT_EQ(ov(o)->aura_middle_y, 60);
        if (with_circle) {
            EXPECT_EQ(xs, (std::vector<int>{24, 20, 16, 20, 24}));
            EXPECT_EQ(ys, (std::vector<int>{60, 64, 60, 56, 60}));
        } else {
            EXPECT_EQ(ov(o)->aura_circle, nullptr);
            EXPECT_EQ(xs, (std::vector<int>(5, 20)));
            EXPECT_EQ(ys, (std::vector<int>(5, 60)));
        }
    }
}

// A scatter (patterns 1 and 9) draws four numbers: the rise, the layer, the life and the start.
TEST_F(Fighter14, AScatterDrawsFourRandomNumbers) {
    Object* o = follower_on(1, 0);
    const uint16_t kept = random_pair();
    run_object(o);
    EXPECT_EQ(draws_since(kept), 4);
    EXPECT_EQ(ov(o)->active, 1);
    EXPECT_GE(ov(o)->timer, 79);
    EXPECT_LE(ov(o)->timer, 111);
}

// The air shots divide every speed by 8 (gmath_div, toward zero) before the shot; after it the
// fighter recoils backward; Fighter.projectiles rises only for a shot made (once).
TEST_F(Fighter14, TheAirShotHangsThenRecoilsAndCountsOnlyAShotMade) {
    for (int full = 0; full < 2; ++full) {
        for (uint8_t facing = 0; facing < 2; ++facing) {
            SCOPED_TRACE(testing::Message() << "pool full " << full << " facing right " << int(facing));
            fresh();
            v()->faces_right = facing;
            v()->airborne = 1;
            v()->y_fixed = 100 << 16;
            v()->speed_x = -0x10007;
            v()->accel_x = 0x9;
            v()->speed_y = 0x40003;
            v()->accel_y = -0x6001;
            start_move(7, 2, 0);
            step();
            EXPECT_EQ(v()->speed_x, -0x2000) << "toward zero";
            EXPECT_EQ(v()->accel_x, 1);
            EXPECT_EQ(v()->speed_y, 0x8000);
            EXPECT_EQ(v()->accel_y, -0xC00);
            if (full) kit_fill_shot_pool();
            while_step(1, 20);
            EXPECT_EQ(v()->state[3], 2);
            EXPECT_EQ(v()->speed_x, facing ? -0x10000 : 0x10000) << "backward";
            EXPECT_EQ(v()->accel_x, facing ? 0x400 : -0x400);
            EXPECT_EQ(v()->speed_y, 0x38000);
            EXPECT_EQ(v()->accel_y, -0x3000);
            EXPECT_EQ(v()->projectiles, full ? 0 : 1);
            EXPECT_EQ(shots(AIR_SHOT).size(), full ? 0u : 1u);
            if (!full) {
                EXPECT_EQ(objects_of_kind(COMPANION).size(), 1u);
                EXPECT_EQ(v()->projectile, shots(AIR_SHOT)[0]);
            }
        }
    }
}

// The command check's order in a fight: the shot super (0), the rising super (13), the dash
// across (7), the grab (4), the rising attack (3) and the shot (1). Each motion below also
// completes a command checked later, which it overtakes; without the gauge the next command in
// the order starts. (The top super's presses come first: TheCommandCheckByGaugeAirAndAShotOut.)
TEST(Fighter14Commands, TheSupersSpecialsAndShotsStartInTheirOrder) {
    struct Case {
        const char* motion;
        uint16_t meter;
        uint8_t r2;
        uint16_t move;
    };
    const Case cases[] = {
        {"d df f d df+P", 56, 8, 0}, // also the rising attack's and the shot's motions
        {"d df f d df+P", 0, 7, 3},  // also the shot's motion
        {"d df f d df+K", 56, 8, 13}, {"d df f d df f df d db b+K", 56, 8, 13}, // also the dash's motion
        {"hcb+K", 56, 8, 7},          {"hcb f d df+P", 0, 7, 4}, // also the rising attack's motion
        {"hcb+P", 56, 7, 4},          {"dp+P", 0, 7, 3},
        {"qcf+P", 0, 7, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.motion << " gauge " << c.meter);
        const KitStartedMove started = kit_module_motion_starts(fighter14(), c.motion, c.meter, 120);
        ASSERT_EQ(started.ready, 1);
        EXPECT_EQ(started.r2, c.r2);
        EXPECT_EQ(started.move, c.move);
    }
    kit_reset();
}

// The same check fed by itself (no normals between): the top super's five presses, which here
// also end the shot super's motion, start the top super with the top gauge and the shot super
// with less; in the air the shot super is move 9 and the shot move 2, the dash keeps its number;
// with a shot of the fighter's out the shot super and the shot refuse while the rising attack
// and the rising super still start.
TEST_F(Fighter14, TheCommandCheckByGaugeAirAndAShotOut) {
    struct Case {
        const char* name;
        const char* motion;
        uint8_t airborne, shot_out;
        uint16_t meter;
        uint8_t r2;
        uint16_t move;
    };
    const Case cases[] = {
        {"the top super first", "n+P n n+P d df f+K d df df+HP", 0, 0, 168, 8, 6},
        {"without the top gauge the shot super", "n+P n n+P d df f+K d df df+HP", 0, 0, 56, 8, 0},
        {"the air shot super", "d df f d df+P", 1, 0, 56, 8, 9},
        {"the air shot", "d df f d df+P", 1, 0, 0, 7, 2},
        {"the dash from the air", "hcb+K", 1, 0, 56, 8, 7},
        {"a shot out: the rising attack", "d df f d df+P", 0, 1, 56, 7, 3},
        {"a shot out: the rising super", "d df f d df+K", 0, 1, 56, 8, 13},
        {"a shot out in the air: nothing", "d df f d df+P", 1, 1, 56, 3, 0xFFFF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fresh();
        fighter_set_levels(f14(), 1, 0, c.airborne ? 3 : 0, 0);
        v()->airborne = c.airborne;
        v()->y_fixed = c.airborne ? 80 << 16 : 0;
        v()->projectiles = c.shot_out;
        v()->meter = c.meter;
        v()->move_number = 0xFFFF;
        // The engine's words: forward is 4, as a fighter facing left reads the pad.
        feed_held(kit_motion(c.motion, 0), fighter14_command_check);
        EXPECT_EQ(v()->state[2], c.r2);
        EXPECT_EQ(v()->move_number, c.move);
    }
}

// Moves 3 (and 8 and 11) launch by strength and move 13 by level from their tables, x mirrored by
// the facing; a strength byte past the table reads the heavy row.
TEST_F(Fighter14, TheRisingAttacksLaunchByStrengthAndFacing) {
    struct Case {
        uint8_t r2;
        uint16_t move;
        uint8_t strength;
        int32_t speed_x, accel_x, speed_y, accel_y;
        uint32_t animation;
    };
    const Case cases[] = {
        {7, 3, 0, 0x38000, -0x3000, 0x48000, -0x6800, 9},
        {7, 3, 1, 0x50000, -0x5800, 0x7C000, -0x6C00, 10},
        {7, 3, 2, 0x78000, -0x6400, 0xB0000, -0x7000, 11},
        {7, 8, 1, 0x50000, -0x5800, 0x7C000, -0x6C00, 10},
        {7, 11, 2, 0x78000, -0x6400, 0xB0000, -0x7000, 11},
        {8, 13, 0, 0x70000, -0x5000, 0xA0000, -0x7000, 44},
        {8, 13, 1, 0x90000, -0x6000, 0xA0000, -0x7000, 45},
        {8, 13, 2, 0xB0000, -0x7000, 0xA0000, -0x7000, 46},
        {7, 3, 5, 0x78000, -0x6400, 0xB0000, -0x7000, 11},
        {8, 13, 5, 0xB0000, -0x7000, 0xA0000, -0x7000, 46},
    };
    for (const Case& c : cases) {
        for (uint8_t facing = 0; facing < 2; ++facing) {
            SCOPED_TRACE(testing::Message() << "move " << c.move << " strength " << int(c.strength)
                                            << " facing right " << int(facing));
            fresh();
            v()->faces_right = facing;
            v()->meter = 168;
            start_move(c.r2, c.move, c.strength);
            step();
            EXPECT_EQ(v()->state[3], 1);
            EXPECT_EQ(v()->speed_x, facing ? c.speed_x : -c.speed_x);
            EXPECT_EQ(v()->accel_x, facing ? c.accel_x : -c.accel_x);
            EXPECT_EQ(v()->speed_y, c.speed_y);
            EXPECT_EQ(v()->accel_y, c.accel_y);
            EXPECT_EQ(v()->animation_bank, 2);
            EXPECT_EQ(v()->animation_number, c.animation);
        }
    }
}

// The shots' rows by strength: the life, speed_x by the facing (the air shots also speed_y) and
// the hits (health) of the super shots; the other two have none.
TEST_F(Fighter14, TheShotsTakeTheirLifeSpeedsAndHitsByStrength) {
    struct Case {
        uint32_t kind;
        uint8_t strength;
        int16_t life, hits;
        int32_t speed_x, speed_y;
    };
    const Case cases[] = {
        {139, 0, 56, 0, 0x40000, 0},        {139, 1, 72, 0, 0x50000, 0},
        {139, 2, 88, 0, 0x60000, 0},        {140, 0, 72, 2, 0x60000, 0},
        {140, 1, 88, 3, 0x60000, 0},        {140, 2, 104, 4, 0x60000, 0},
        {141, 0, 56, 0, 0x30000, -0x20000}, {141, 1, 72, 0, 0x3C000, -0x28000},
        {141, 2, 88, 0, 0x48000, -0x30000}, {142, 0, 72, 1, 0x48000, -0x30000},
        {142, 1, 88, 2, 0x48000, -0x30000}, {142, 2, 104, 3, 0x48000, -0x30000},
    };
    for (const Case& c : cases) {
        for (uint8_t facing = 0; facing < 2; ++facing) {
            SCOPED_TRACE(testing::Message()
                         << c.kind << " strength " << int(c.strength) << " facing right " << int(facing));
            fresh();
            v()->faces_right = facing;
            v()->attack_strength = c.strength;
            Fighter* shot = fighter14_spawn_shot(f14(), c.kind);
            ASSERT_NE(shot, nullptr);
            run_shot(shot); // the init
            const FighterView* s = view(shot);
            EXPECT_EQ(s->action_timer, c.life);
            EXPECT_EQ(s->health, c.hits);
            EXPECT_EQ(s->health_shown, c.hits);
            EXPECT_EQ(s->speed_x, facing ? c.speed_x : -c.speed_x);
            EXPECT_EQ(s->speed_y, c.speed_y);
            EXPECT_EQ(s->faces_right, facing);
        }
    }
}

// A shot that really hits the opponent (the frame's shot resolution) ends with its hit animation;
// a super shot first hits its health + 1 times, pausing between the hits.
TEST_F(Fighter14, AShotThatHitsTheOpponentEndsWithItsHitAnimation) {
    struct Case {
        uint32_t kind;
        uint8_t strength;
        int hits, hit_animation;
    };
    const Case cases[] = {{139, 0, 1, 9}, {140, 0, 3, 14}, {141, 1, 1, 10}, {142, 0, 2, 10}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.kind << " strength " << int(c.strength));
        KitFighter k = fighter14();
        kit_shots_attack(k); // the shots' sets 0 to 8
        kit_reset();
        kit_module_begin();
        load(k);
        kit_module_screen(-192, 400);
        side1_hittable();
        v()->attack_strength = c.strength;
        Fighter* shot = fighter14_spawn_shot(f14(), c.kind);
        ASSERT_NE(shot, nullptr);
        run_shot(shot); // the init
        view(shot)->speed_x = 0;
        view(shot)->speed_y = 0;
        int hits = 0, frames = 0;
        while (view(shot)->state[0] == 1 && frames < 200) {
            // The opponent stands under the shot's attack box, ready to be hit again.
            side1_under_shot(shot);
            hit_resolve_shots();
            hits += fighter(1)->health < 10000;
            run_shot(shot);
            ++frames;
        }
        EXPECT_EQ(hits, c.hits);
        EXPECT_EQ(view(shot)->action_timer_2, 0) << "not expired";
        run_shot(shot);
        EXPECT_EQ(view(shot)->frame_model, 300 + c.hit_animation);
    }
}

// Move 6 starts from its five presses in order with the top gauge; the dash that is guarded falls
// back with its own animation; one that meets nothing ends when its count of 48 runs out; a count
// a state carried as 0 ends at once.
TEST_F(Fighter14, TheBindingDashStartsFromItsPressesAndEndsGuardedOrRunOut) {
    v()->meter = 168;
    feed_held({0, LIGHT_PUNCH, 0, LIGHT_PUNCH, 0, FORWARD, 0, LIGHT_KICK, 0, HEAVY_PUNCH, 0},
              fighter14_command_check);
    EXPECT_EQ(v()->state[2], 8);
    EXPECT_EQ(v()->move_number, 6);
    EXPECT_EQ(v()->attack_strength, 2);
    struct Case {
        const char* name;
        uint8_t connected, count;
        uint8_t r3;
        int frames;
    };
    const Case cases[] = {
        {"guarded", 255, 48, 6, 1}, {"nothing met", 0, 48, 6, 48}, {"a count of 0", 0, 0, 6, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        load(fighter14());
        v()->y_fixed = 40 << 16; // in the air
        start_move(8, 6, 2, 3);
        v()->fighter14_illusion = 29;
        v()->fighter14_count = c.count;
        v()->connected = c.connected;
        const int frames = while_step(3, 100);
        EXPECT_EQ(frames, c.frames);
        EXPECT_EQ(v()->state[3], c.r3);
        EXPECT_EQ(v()->frame_model, c.connected == 255 ? 232 : 233) << "29 + 3 guarded, + 4 run out";
    }
}

// The bind of move 6 (step 4) holds the opponent beside the fighter until fighter14_count runs
// out; a count a state carried as 0, or one of 1, lets go on the first frame.
TEST_F(Fighter14, TheBindEndsAtACountOfOneOrBelow) {
    for (uint8_t count : {10, 1, 0}) {
        SCOPED_TRACE(int(count));
        load(fighter14());
        start_move(8, 6, 2, 4);
        anim_set_fighter(f14(), 2, 30);
        v()->fighter14_illusion = 29;
        v()->fighter14_beside = 64 << 16;
        v()->fighter14_count = count;
        v()->airborne = 1;
        v()->y_fixed = 30 << 16;
        const int frames = while_step(4, 100);
        EXPECT_EQ(frames, count > 1 ? count : 1);
        EXPECT_EQ(v()->state[3], 5);
        EXPECT_EQ(v()->airborne, 0);
        EXPECT_EQ(v()->animation_number, 31u) << "the base + 2";
        EXPECT_EQ(v()->x_fixed, fighter(1)->x_fixed - (64 << 16)) << "beside the opponent";
        EXPECT_EQ(fighter(1)->y_fixed, v()->y_fixed) << "the opponent held at the fighter's height";
    }
}

// In the air the top super turns to the opponent only while routine level 2 is 16 (a pending
// reversal window lets the air cancel test answer).
TEST_F(Fighter14, TheTopSuperInTheAirTurnsOnlyInLevel16) {
    for (uint8_t r2 : {3, 16}) {
        SCOPED_TRACE(int(r2));
        fresh();
        v()->meter = 168;
        v()->airborne = 1;
        v()->y_fixed = 60 << 16;
        v()->faces_right = 0;
        v()->opponent_on_right = 1;
        fighter_set_levels(f14(), 1, 0, r2, 1);
        v()->reversal_window = 1;
        feed_held({0, LIGHT_PUNCH, 0, LIGHT_PUNCH, 0, FORWARD, 0, LIGHT_KICK, 0, HEAVY_PUNCH, 0},
                  fighter14_command_check);
        EXPECT_EQ(v()->move_number, 6);
        EXPECT_EQ(v()->state[2], 8);
        EXPECT_EQ(v()->faces_right, r2 == 16 ? 1 : 0);
    }
}

// The dash across the screen turns once it is more than 384 pixels from the scroll point; a
// human holding up makes the turn rise 128, holding down 33, neither 80.
TEST_F(Fighter14, TheCrossingDashTurnsPast384AndRisesByTheHeldDirection) {
    const struct {
        const char* name;
        uint16_t held;
        int rise;
    } cases[] = {{"up", UP, 128}, {"down", DOWN, 33}, {"neither", 0, 80}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        load(fighter14());
        start_move(8, 7, 0, 6);
        v()->x_fixed = 300 << 16;
        v()->speed_x = 0x100000;
        int frames = while_step(6, 40);
        EXPECT_EQ(v()->state[3], 7);
        EXPECT_GT(whole(v()->x_fixed), 384);
        EXPECT_LE(whole(v()->x_fixed) - 16, 384) << "the first frame past it";
        EXPECT_EQ(v()->direction, 0);
        EXPECT_GT(frames, 0);
        v()->held_for_moves = c.held;
        const uint8_t facing = v()->faces_right;
        while_step(7, 10);
        EXPECT_EQ(v()->state[3], 8);
        EXPECT_EQ(v()->faces_right, uint8_t(facing ^ 1)) << "turned about";
        EXPECT_EQ(whole(v()->y_fixed), c.rise) << "from the floor";
    }
}

// An expired shot (its life out) ends with its expired animation, one that hits with the other;
// the end is drawn at the fighter's scale, x 0.8 for kinds 139, 141 and 142 (142 ends as 141).
TEST_F(Fighter14, ExpiredShotsEndWithTheirExpiredAnimationAndHitsWithTheOther) {
    const struct {
        uint32_t kind;
        int expired, hit;
        float end_scale;
    } cases[] = {{139, 19, 9, 0.8f}, {140, 20, 14, 1.0f}, {141, 21, 10, 0.8f}, {142, 21, 10, 0.8f}};
    for (const auto& c : cases) {
        for (int expired = 0; expired < 2; ++expired) {
            SCOPED_TRACE(testing::Message() << c.kind << (expired ? " expired" : " hit"));
            fresh();
            v()->scale[0] = 1.5f;
            v()->scale[1] = 1.25f;
            v()->attack_strength = 0;
            Fighter* shot = fighter14_spawn_shot(f14(), c.kind);
            ASSERT_NE(shot, nullptr);
            run_shot(shot);
            EXPECT_EQ(v()->projectiles, 1);
            if (expired) {
                view(shot)->action_timer = 0;
            } else {
                view(shot)->state[0] = 2; // the hit resolution ended it
                view(shot)->state[1] = 0;
            }
            for (int i = 0; i < 3 && view(shot)->state[0] < 2; ++i)
                run_shot(shot);
            run_shot(shot);
            EXPECT_EQ(view(shot)->frame_model, 300 + (expired ? c.expired : c.hit));
            EXPECT_FLOAT_EQ(view(shot)->scale[0], 1.5f * c.end_scale);
            EXPECT_FLOAT_EQ(view(shot)->scale[1], 1.25f * c.end_scale);
            EXPECT_EQ(v()->projectiles, 0) << "the count given back";
        }
    }
}

// A companion follows its shot and holds during every flash; it frees itself once its record is
// no longer a live shot of its kinds, and never follows another shot made in the same record.
TEST_F(Fighter14, ACompanionFreesItselfWithItsShotAndNeverFollowsAnother) {
    Fighter* shot = fighter14_spawn_shot(f14(), GROUND_SHOT);
    ASSERT_NE(shot, nullptr);
    Object* companion = objects_of_kind(COMPANION).at(0);
    run_shot(shot);
    run_object(companion);
    EXPECT_EQ(int32_t(ov(companion)->place_x), view(shot)->x_fixed);
    // During a flash it holds, and its shot's end is still seen.
    fighter(1)->super_flash = 1;
    view(shot)->x_fixed += 5 << 16;
    run_object(companion);
    EXPECT_NE(int32_t(ov(companion)->place_x), view(shot)->x_fixed) << "held";
    // The shot ends and its record is freed and taken by a new shot of the same kind (every other
    // record in use) before the companion runs again.
    fighter(1)->super_flash = 0;
    kit_fill_shot_pool();
    obj_free_shot(reinterpret_cast<Shot*>(shot));
    Fighter* other = fighter14_spawn_shot(f14(), GROUND_SHOT);
    ASSERT_EQ(other, shot) << "the same record";
    run_object(companion);
    EXPECT_FALSE(alive(companion, COMPANION)) << "the old companion let the new shot be";
    ASSERT_EQ(objects_of_kind(COMPANION).size(), 1u) << "only the new shot's companion is left";
    // A companion whose shot became a shot of another kind frees itself as well.
    Object* second = objects_of_kind(COMPANION).at(0);
    view(other)->routine = 143;
    run_object(second);
    EXPECT_TRUE(objects_of_kind(COMPANION).empty());
}

// The illusion fades in over 40 frames and out over 20, and can hit again at every new attack of
// the fighter's frame.
TEST_F(Fighter14, TheIllusionFadesInAndOutAndHitsAgainAtEachNewAttack) {
    KitFighter k = fighter14();
    for (KitFrame& f : k.banks[2][30].frames) {
        f.duration = 100;
        f.attack = 0;
    }
    load(k);
    start_move(8, 6, 2, 4);
    anim_set_fighter(f14(), 2, 30);
    v()->fighter14_illusion = 29;
    v()->fighter14_striking = 1;
    Fighter* illusion = fighter14_spawn_bind_shot(f14());
    ASSERT_NE(illusion, nullptr);
    EXPECT_EQ(v()->projectiles, 0) << "no projectile";
    run_shot(illusion); // init
    EXPECT_EQ(view(illusion)->x_fixed, 2 * fighter(1)->x_fixed - v()->x_fixed);
    EXPECT_EQ(view(illusion)->faces_right, uint8_t(!v()->faces_right));
    run_shot(illusion); // shown
    int frames = 0;
    while (view(illusion)->state[2] == 1 && frames < 100) {
        run_shot(illusion);
        ++frames;
    }
    EXPECT_EQ(frames, 40);
    EXPECT_FLOAT_EQ(view(illusion)->animation_rate, 1.0f);
    // A new attack byte in the fighter's frame arms it again.
    view(illusion)->collides = 2;
    static_cast<uint8_t*>(const_cast<void*>(static_cast<const void*>(v()->frame)))[9] = 7;
    run_shot(illusion);
    EXPECT_EQ(view(illusion)->collides, 1);
    view(illusion)->collides = 2;
    run_shot(illusion);
    EXPECT_EQ(view(illusion)->collides, 2) << "the same attack hits once";
    v()->frame_mark = 1;
    run_shot(illusion);
    EXPECT_EQ(view(illusion)->state[2], 3);
    EXPECT_EQ(objects_of_kind(ECHO).size(), 1u);
    v()->fighter14_striking = 0;
    run_shot(illusion);
    frames = 0;
    while (view(illusion)->state[0] == 1 && frames < 100) {
        run_shot(illusion);
        ++frames;
    }
    EXPECT_EQ(frames, 20);
    // It lives only while move 6 runs.
    view(illusion)->state[0] = 1;
    v()->move_number = 7;
    run_shot(illusion);
    EXPECT_TRUE(shots(143).empty());
}

// The echo stands on its source (variant 1 128 above it) only while that is its fighter or a
// live illusion of its fighter's; a source that is anything else (a freed illusion, a record
// taken by another kind, the opponent or its illusion, none) leaves it where it was made. Either
// way it shows, plays its animation and frees itself at the animation's end.
TEST_F(Fighter14, TheEchoFollowsOnlyItsFighterOrItsLiveIllusion) {
    enum Source { OWN, OWN_ILLUSION, FREED_ILLUSION, OTHER_KIND, OPPONENT, OPPONENTS_ILLUSION, NONE };
    struct Case {
        const char* name;
        Source source;
        uint8_t variant;
        int follows;
    };
    const Case cases[] = {
        {"its fighter", OWN, 0, 1},
        {"its fighter, turned", OWN, 1, 1},
        {"its live illusion", OWN_ILLUSION, 0, 1},
        {"its live illusion, turned", OWN_ILLUSION, 1, 1},
        {"its illusion freed", FREED_ILLUSION, 0, 0},
        {"its illusion's record now a ground shot", OTHER_KIND, 0, 0},
        {"the opponent", OPPONENT, 0, 0},
        {"an illusion of the opponent's", OPPONENTS_ILLUSION, 0, 0},
        {"none", NONE, 0, 0},
    };
    int lives = -1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fresh();
        start_move(8, 6, 2, 4);
        v()->x_fixed = fighter_whole_pixels(10);
        v()->y_fixed = 0;
        fighter(1)->x_fixed = fighter_whole_pixels(80);
        fighter(1)->y_fixed = 0;
        Fighter* illusion = nullptr;
        if (c.source != OWN && c.source != OPPONENT && c.source != NONE) {
            illusion = fighter14_spawn_bind_shot(f14());
            ASSERT_NE(illusion, nullptr);
            view(illusion)->x_fixed = fighter_whole_pixels(150);
            view(illusion)->y_fixed = fighter_whole_pixels(20);
        }
        Fighter* source = c.source == OPPONENT ? record(1) : illusion ? illusion : f14();
        Object* echo = fighter14_spawn_echo(source, f14(), c.variant);
        ASSERT_NE(echo, nullptr);
        const uint32_t made_x = ov(echo)->place_x, made_y = ov(echo)->place_y;
        EXPECT_EQ(int32_t(made_x), view(source)->x_fixed);
        if (c.source == FREED_ILLUSION) obj_free_shot(reinterpret_cast<Shot*>(illusion));
        if (c.source == OTHER_KIND) view(illusion)->routine = GROUND_SHOT;
        if (c.source == OPPONENTS_ILLUSION) view(illusion)->parent = record(1);
        if (c.source == NONE) ov(echo)->namer = nullptr;
        // Every record it might stand on moves before it runs.
        v()->x_fixed += fighter_whole_pixels(5);
        fighter(1)->x_fixed += fighter_whole_pixels(6);
        if (illusion) view(illusion)->x_fixed += fighter_whole_pixels(7);
        run_object(echo);
        EXPECT_EQ(ov(echo)->active, 1) << "shown";
        if (c.follows) {
            EXPECT_EQ(int32_t(ov(echo)->place_x), view(source)->x_fixed);
            const int32_t up = c.variant ? fighter_scaled_pixels(128.0f, v()->scale[1]) : 0;
            EXPECT_EQ(int32_t(ov(echo)->place_y), fighter_fixed_add(view(source)->y_fixed, up));
        } else {
            EXPECT_EQ(ov(echo)->place_x, made_x) << "where it was made";
            EXPECT_EQ(ov(echo)->place_y, made_y);
        }
        int frames = 1;
        while (alive(echo, ECHO) && frames < 20) {
            run_object(echo);
            ++frames;
        }
        EXPECT_FALSE(alive(echo, ECHO)) << "freed at its animation's end";
        if (lives < 0) lives = frames;
        EXPECT_EQ(frames, lives) << "the same life whatever its source";
    }
}

// The computer's answers by move number; move 7 becomes its own dash, 12.
TEST_F(Fighter14, TheComputersAnswers) {
    const struct {
        uint16_t move;
        int airborne, shot_out;
        uint16_t meter;
        int ready;
    } cases[] = {{1, 0, 0, 0, 1},   {1, 0, 1, 0, 0},    {3, 0, 0, 0, 1},   {5, 0, 0, 0, 0},
                 {5, 1, 0, 0, 1},   {6, 0, 0, 100, 0},  {6, 0, 0, 168, 1}, {7, 0, 0, 0, 0},
                 {7, 0, 0, 120, 1}, {10, 0, 0, 0, 1},   {0, 0, 0, 168, 0}, {2, 1, 0, 0, 0},
                 {9, 1, 0, 168, 0}, {13, 0, 0, 168, 0}, {14, 0, 0, 0, 0},  {40, 0, 0, 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "move " << c.move << " airborne " << c.airborne);
        v()->move_number = c.move;
        v()->airborne = uint8_t(c.airborne);
        v()->y_fixed = c.airborne ? 60 << 16 : 0;
        v()->projectiles = uint8_t(c.shot_out);
        v()->meter = c.meter;
        v()->attacking = 1;
        EXPECT_EQ(fighter14_cpu_move_ready(f14()), c.ready);
        if (c.move == 7 && c.ready) {
            EXPECT_EQ(v()->move_number, 12);
        }
        if (c.move == 10) {
            EXPECT_EQ(v()->attacking, 0);
        }
    }
}

// Move numbers past the directory, and piece kinds without steps, run nothing.
// The pieces' offsets are pixels times the fighter's scale: the dash image 16 (toward the front
// when facing right) and 5 up, the dive's image 32 toward the back, the kick throw's 106 ahead
// and 69 up, then 34 ahead of the opponent.
TEST_F(Fighter14, ThePiecesOffsetsTakeTheFightersScale) {
    struct Case {
        uint8_t sub_kind, faces_right;
        float scale_x, scale_y;
        float dx, dy; // pixels from the fighter at the piece's first main step
    };
    const Case cases[] = {{0, 1, 2.0f, 1.5f, 32.0f, 7.5f},    {0, 0, 2.0f, 1.5f, -32.0f, 7.5f},
                          {6, 1, 2.0f, 1.5f, -64.0f, 0.0f},   {6, 0, 0.5f, 1.0f, 16.0f, 0.0f},
                          {8, 1, 2.0f, 1.5f, 212.0f, 103.5f}, {8, 0, 1.0f, 2.0f, -106.0f, 138.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "sub-kind " << int(c.sub_kind) << " facing right "
                                        << int(c.faces_right) << " scale " << c.scale_x << ", " << c.scale_y);
        fresh();
        fighter_set_levels(f14(), 1, 0, 8, 0);
        v()->move_number = 7;
        v()->faces_right = c.faces_right;
        v()->scale[0] = c.scale_x;
        v()->scale[1] = c.scale_y;
        v()->x_fixed = 100 << 16;
        v()->y_fixed = 10 << 16;
        v()->throw_role = 1;
        fighter(1)->x_fixed = 150 << 16;
        Object* piece = fighter14_spawn_piece(f14(), c.sub_kind, 0);
        ASSERT_NE(piece, nullptr);
        run_object(piece); // init
        run_object(piece); // its first main step places it
        EXPECT_EQ(int32_t(ov(piece)->place_x) - v()->x_fixed, int32_t(c.dx * 65536.0f));
        EXPECT_EQ(int32_t(ov(piece)->place_y) - v()->y_fixed, int32_t(c.dy * 65536.0f));
        if (c.sub_kind != 8) continue;
        v()->state[3] = 2; // the throw's later steps: 34 ahead of the opponent
        run_object(piece);
        const float ahead = (c.faces_right ? 34.0f : -34.0f) * c.scale_x;
        EXPECT_EQ(int32_t(ov(piece)->place_x) - fighter(1)->x_fixed, int32_t(ahead * 65536.0f));
        EXPECT_EQ(int32_t(ov(piece)->place_y) - v()->y_fixed, int32_t(c.dy * 65536.0f));
    }
}

TEST_F(Fighter14, MovesAndPiecesPastTheirTablesRunNothing) {
    LogWatch log("fighter 14 bounds");
    for (uint16_t move : {15, 200}) {
        start_move(7, move, 0);
        const int32_t x = v()->x_fixed;
        step();
        EXPECT_EQ(v()->state[3], 0);
        EXPECT_EQ(v()->x_fixed, x);
    }
    EXPECT_EQ(log.count("fighter 14's moves has no entry"), 1) << "two moves past the directory, one line";
    for (uint8_t kind : {5, 9}) {
        SCOPED_TRACE(int(kind));
        Object* piece = fighter14_spawn_piece(f14(), kind, 0);
        ASSERT_NE(piece, nullptr);
        run_object(piece);
        run_object(piece);
        EXPECT_EQ(ov(piece)->substate, 1) << "past its init, no main";
    }
    EXPECT_EQ(log.count("fighter 14's piece kinds has no entry"), 1) << "two pieces without steps, one line";
}

// The grab's dive rebounds when its count runs out; a count a state carried as 0 rebounds at once.
TEST_F(Fighter14, TheDiveReboundEndsAtACountOfOneOrBelow) {
    for (uint8_t count : {14, 1, 0}) {
        SCOPED_TRACE(int(count));
        load(fighter14());
        start_move(7, 4, 0, 9);
        v()->fighter14_count = count;
        const int frames = while_step(9, 100);
        EXPECT_EQ(frames, count > 1 ? count : 1);
        EXPECT_EQ(v()->state[3], 10);
    }
}

// The intro adds followers 4 to 7 and draws one random number at each cue of its animation.
TEST_F(Fighter14, TheIntroAddsFourFollowersAndDrawsAtEachCue) {
    KitFighter k = fighter14();
    k.banks[0][36] = kit_animations(1, 5, 2)[0];
    k.banks[0][36].frames[1].cue = 1;
    k.banks[0][36].frames[3].cue = 2;
    load(k);
    game()->winner_side = -1;
    fighter_set_levels(f14(), 1, 4, 0, 0);
    anim_set_fighter(f14(), 0, 0);
    const size_t before = objects_of_kind(FOLLOWER).size();
    fighter14_intro_pose(f14());
    EXPECT_EQ(objects_of_kind(FOLLOWER).size(), before + 4);
    int draws = 0;
    for (int frame = 0; frame < 60 && v()->state[1] == 4; ++frame) {
        const uint16_t kept = random_pair();
        fighter14_intro_pose(f14());
        EXPECT_LE(draws_since(kept), 1);
        draws += draws_since(kept);
    }
    EXPECT_EQ(v()->state[1], 0) << "the intro ended";
    EXPECT_EQ(draws, 2) << "one a cue";
}

// Move 9, the air shot super: the speeds cut to an eighth, the gauge paid, the flash at the frame
// mark; at the cue the shot (kind 142, counted once) and the recoil backward; the landing plays
// (2, 58).
TEST_F(Fighter14, TheAirSuperShotHangsFlashesThenRecoilsAndLands) {
    for (uint8_t strength = 0; strength < 3; ++strength) {
        for (uint8_t facing = 0; facing < 2; ++facing) {
            SCOPED_TRACE(testing::Message() << "level " << int(strength) << " facing right " << int(facing));
            KitFighter k = fighter14();
            for (int n = 54; n <= 56; ++n) {
                k.banks[2][size_t(n)] = kit_animations(1, 6, 2, 200 + n)[0];
                k.banks[2][size_t(n)].frames[1].mark = 1;
                k.banks[2][size_t(n)].frames[3].cue = 1;
            }
            kit_reset();
            kit_module_begin();
            load(k);
            kit_module_screen(-192, 400);
            v()->meter = 168;
            v()->faces_right = facing;
            v()->airborne = 1;
            v()->y_fixed = 100 << 16;
            v()->speed_x = 0x28000;
            v()->accel_x = -0x800;
            v()->speed_y = -0x10009;
            v()->accel_y = -0x4000;
            start_move(8, 9, strength);
            step();
            EXPECT_EQ(v()->speed_x, 0x5000);
            EXPECT_EQ(v()->accel_x, -0x100);
            EXPECT_EQ(v()->speed_y, -0x2001) << "toward zero";
            EXPECT_EQ(v()->accel_y, -0x800);
            EXPECT_EQ(v()->meter, 168 - 56 * (strength + 1));
            EXPECT_EQ(v()->animation_number, 54u + strength);
            int flashed = 0, frames = 0;
            while (v()->state[3] < 4 && frames < 40) {
                step();
                flashed |= v()->super_flash;
                ++frames;
            }
            EXPECT_EQ(flashed, 1);
            EXPECT_EQ(v()->super_flash, 0) << "the flash ended before the shot";
            ASSERT_EQ(v()->state[3], 4);
            EXPECT_EQ(v()->speed_x, facing ? -0x10000 : 0x10000) << "backward";
            EXPECT_EQ(v()->accel_x, facing ? 0x400 : -0x400);
            EXPECT_EQ(v()->speed_y, 0x38000);
            EXPECT_EQ(v()->accel_y, -0x3000);
            EXPECT_EQ(shots(142).size(), 1u);
            EXPECT_EQ(v()->projectiles, 1);
            while_step(4, 200);
            EXPECT_EQ(v()->state[3], 5);
            EXPECT_EQ(v()->animation_number, 58u);
            EXPECT_EQ(v()->airborne, 0);
        }
    }
}

// The win pose plays animation 44 + win_pose_draw mod 6 and adds followers 4 to 7; draw 3 floats
// up once its animation has ended (48 frames at 1.25 slowing by 0.0234375) and then hangs where it
// got to. A byte of 9 plays draw 3's picture but, not being draw 3, does not float.
TEST_F(Fighter14, TheWinPoseByItsDrawAndDrawThreesFloat) {
    struct Case {
        uint8_t draw;
        uint32_t animation;
        int floats;
    };
    const Case cases[] = {{0, 44, 0}, {1, 45, 0}, {2, 46, 0}, {3, 47, 1}, {4, 48, 0}, {5, 49, 0}, {9, 47, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.draw));
        KitFighter k = fighter14();
        for (int n = 44; n < 50; ++n)
            k.banks[0][size_t(n)].loop_to = -1; // the win animations end
        load(k);
        fighter14_setup(f14());
        fighter_set_levels(f14(), 1, 4, 0, 2);
        v()->win_pose_draw = c.draw;
        v()->speed_x = 0x10000;
        v()->speed_y = 0x10000;
        const size_t before = objects_of_kind(FOLLOWER).size();
        fighter14_win_pose(f14());
        EXPECT_EQ(v()->state[3], 3);
        EXPECT_EQ(v()->animation_bank, 0);
        EXPECT_EQ(v()->animation_number, c.animation);
        EXPECT_EQ(v()->speed_x, 0);
        EXPECT_EQ(v()->speed_y, 0);
        EXPECT_EQ(v()->fighter14_stage, 0);
        EXPECT_EQ(objects_of_kind(FOLLOWER).size(), before + 4) << "followers 4 to 7";
        int before_float = 0;
        while (!v()->animation_flags && before_float < 50) {
            fighter14_win_pose(f14());
            ++before_float;
        }
        ASSERT_LT(before_float, 50) << "the animation ended";
        EXPECT_EQ(v()->y_fixed, 0) << "on the floor until then";
        int floating = 0;
        while (v()->fighter14_stage < 2 && floating < 100) {
            fighter14_win_pose(f14());
            ++floating;
            if (!c.floats) break;
        }
        if (!c.floats) {
            EXPECT_EQ(v()->fighter14_stage, 0);
            EXPECT_EQ(v()->y_fixed, 0);
            EXPECT_EQ(v()->speed_y, 0);
            continue;
        }
        EXPECT_EQ(floating, 49) << "the frame it starts, then 48";
        EXPECT_GT(v()->y_fixed, 0);
        const int32_t top = v()->y_fixed;
        for (int i = 0; i < 20; ++i)
            fighter14_win_pose(f14());
        EXPECT_EQ(v()->y_fixed, top) << "it hangs";
        EXPECT_EQ(v()->fighter14_stage, 2);
    }
}

// A follower whose circle pointer lies outside the game's constant tables holds the middle point
// (the pointer is not kept), and so does one whose first point lies past its circle table (logged
// once for both followers).
TEST_F(Fighter14, CircleFollowersHoldTheMiddleForACircleOutsideTheTablesOrAPointPastIt) {
    const uint8_t* points = game_table_fighter14_aura_circle_points();
    const uint16_t past = uint16_t((game_table_size(points) / 6 + 2) * 4);
    static uint8_t outside[64];
    memset(outside, 4, sizeof outside);
    struct Case {
        const char* name;
        const uint8_t* circle;
        uint16_t point;
        int kept;
    };
    const Case cases[] = {{"a circle outside the tables", outside, 0, 0},
                          {"a point past the circle", points, past, 1},
                          {"another point past the circle", points, uint16_t(past + 40), 1}};
    LogWatch log("fighter 14 circles");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> entries(128, 0);
        const int32_t x = 20 << 16, y = 60 << 16;
        const uint16_t mask = 0xFFFF;
        memcpy(&entries[0], &x, 4);
        memcpy(&entries[4], &y, 4);
        memcpy(&entries[8], &c.point, 2);
        memcpy(&entries[16], &c.circle, 8);
        memcpy(&entries[26], &mask, 2);
        ASSERT_EQ(kit_fill_table("fighter14_aura_circles", entries.data(), entries.size()), 1);
        Object* o = follower_on(2, 0);
        v()->faces_right = 0;
        for (int frame = 0; frame < 3; ++frame) {
            run_object(o);
            EXPECT_EQ(whole(int32_t(ov(o)->place_x)) - whole(v()->x_fixed), 20);
            EXPECT_EQ(whole(int32_t(ov(o)->place_y)) - whole(v()->y_fixed), 60);
        }
        EXPECT_EQ(ov(o)->aura_circle != nullptr, c.kept != 0);
        EXPECT_EQ(ov(o)->aura_point, c.point) << "no point read, none passed";
    }
    EXPECT_EQ(log.count("fighter 14's follower circles has no entry"), 1);
}

} // namespace
