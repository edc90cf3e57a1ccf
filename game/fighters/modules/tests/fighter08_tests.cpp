// Fighter 8's module on builder fighters: the normals with and without the claw, every special
// and super on a charge and their order, the wall jumps' wall and their miss, the dives' grab
// and attack, the rush's hops, the worn pieces' marks (and those a real hit sets), falls, draws
// and pick-ups (and a fall with no object free), the claw-less refusal of the top super, the win
// pose's thrown piece, the computer's answers, the poses by opponent, the tables' bounds, and a
// fight twice and through a save.
#include "game/effects/matchobj.h"
#include "game/fighters/command.h"
#include "game/fighters/engine.h"
#include "game/fighters/fighter.h"
#include "game/fighters/hit.h"
#include "game/fighters/modules/fighter08.h"
#include "game/fighters/modules/module_list.h"
#include "game/fighters/modules/module_steps.h"
#include "game/fighters/modules/tests/module_log_watch.h"
#include "game/fighters/tests/hit_fixture.h"
#include "game/fighters/tests/sound_cues.h"
#include "game/testkit/kit_fight.h"
#include "game/testkit/kit_module_test.h"
#include "runtime/anim.h"
#include "runtime/game.h"
#include "runtime/objects.h"
#include "sound/snd_glue.h"
#include <string.h>
#include <vector>

namespace {

enum : uint32_t { WORN_MASK = 122, FALLING_MASK = 123, WORN_CLAW = 124, FALLING_CLAW = 125, EFFECT = 126 };
enum : uint32_t { IMPACT_KIND = 46 };

// Fighter 8 with 62 special animations of four frames of 1 that end (model 200 + n), bank 0 up
// to 90 with its poses ending, 16 object and boxed animations of three frames, hit rows up to
// 140 (row 46, the dive's grab, reaching 100 either way) and the claw-less box list (the same
// rows, a table of its own). Its standing pose shows the claw's picture 3 and the mask's 4; the
// thrown piece's animation (object 5) throws at the cue of its second frame.
KitFighter fighter8(void) {
    KitFighter k = kit_fighter_standard(8);
    k.banks[2] = kit_animations(62, 4, 1, 200);
    std::vector<KitAnimation> poses = kit_animations(90, 3, 1, 100);
    for (size_t n = k.banks[0].size(); n < poses.size(); ++n)
        k.banks[0].push_back(poses[n]);
    for (int n : {36, 44, 45, 46, 47, 48, 80, 81, 82})
        k.banks[0][size_t(n)] = poses[size_t(n)];
    for (KitFrame& f : k.banks[0][0].frames) {
        f.tail[6] = 3;
        f.tail[7] = 4;
    }
    k.object_animations = kit_animations(16, 3, 1, 0);
    k.boxed_animations = k.object_animations;
    k.object_animations[5].frames[1].cue = 1; // the thrown piece's throw
    k.hits.resize(140, KitHit{});
    k.hits[46].half_width = 100;
    k.hits[46].half_height = 100;
    k.second_hits = k.hits;
    return k;
}

class Fighter08 : public KitModuleTest {
  protected:
    void SetUp() override {
        KitModuleTest::SetUp();
        fresh();
        set_random(0x1234);
    }
    static void fresh(int opponent = 12) {
        obj_pool_init();
        obj_shot_pool_init();
        load(fighter8(), opponent);
        kit_module_screen(-400, 400);
        v()->groove = 0;
        fighter08_setup(f8());
        claw_hits = v()->hit_data;
    }
    static Fighter* f8() { return record(0); }
    static void run_kind(Object* object) { kit_module_run_kind(object); }
    static void step() { fighter08_special_steps(f8()); }
    static Object* only(uint32_t kind) {
        const std::vector<Object*> found = objects_of_kind(kind);
        return found.size() == 1 ? found[0] : nullptr;
    }
    // One frame of every object of the fighter's five kinds.
    static void objects_frame() {
        for (uint32_t kind = WORN_MASK; kind <= EFFECT; ++kind)
            for (Object* o : objects_of_kind(kind))
                run_kind(o);
    }
    // A random pair whose next draw & 3 is 0 (falls) or not.
    static uint16_t pair_drawing(int zero) {
        for (uint16_t pair = 0x1234;; ++pair) {
            set_random(pair);
            const int falls = (matchobj_random() & 3) == 0;
            const int moved = random_pair() != pair;
            set_random(pair);
            if (moved && falls == (zero != 0)) return pair;
        }
    }
    static void close_opponent(int16_t apart) {
        fighter(1)->x_fixed = fighter_whole_pixels(v()->x + apart);
        fighter(1)->y_fixed = v()->y_fixed;
        fighter_set_levels(record(1), 1, 0, 0, 0);
        fighter(1)->throw_invulnerable_time = 0;
        fighter(1)->throw_role = 0;
        v()->throw_role = 0;
    }
    static void* claw_hits;
};
void* Fighter08::claw_hits = nullptr;

TEST_F(Fighter08, TheModuleIsRegisteredForItsRowAndItsFiveKinds) {
    EXPECT_EQ(fighter_descriptors[8]->setup, fighter08_setup);
    EXPECT_EQ(fighter_descriptors[8]->intro_pose, fighter08_intro_pose) << "not the stand-in intro";
    EXPECT_EQ(fighter_descriptors[8]->jump_attack_start, fighter_start_normal_attack);
    EXPECT_EQ(fighter_descriptors[8]->cpu_special_steps, nullptr) << "a computer runs slot 7";
    EXPECT_EQ(fighter_descriptors[8]->lose_pose, nullptr);
    for (uint32_t kind = WORN_MASK; kind <= EFFECT; ++kind)
        EXPECT_NE(ObjectKindTable[kind], nullptr) << kind;
    // The set-up: both pieces on, armed, the mask's object made before the claw's.
    EXPECT_EQ(v()->claw_worn, 1);
    EXPECT_EQ(v()->mask_worn, 1);
    EXPECT_EQ(v()->armed, 1);
    EXPECT_NE(only(WORN_MASK), nullptr);
    EXPECT_NE(only(WORN_CLAW), nullptr);
}

TEST_F(Fighter08, TheNormalsByDistanceStrengthForwardAndTheClaw) {
    struct Case {
        const char* name;
        uint8_t posture, kick, strength, claw;
        uint16_t distance, held;
        uint8_t r3;
        int attack;
    };
    const Case cases[] = {
        {"light punch close", 0, 0, 0, 1, 31, 0, 1, 0},
        {"light punch far", 0, 0, 0, 1, 32, 0, 1, 1},
        {"light punch close, no claw", 0, 0, 0, 0, 31, 0, 1, 32},
        {"light punch far, no claw", 0, 0, 0, 0, 32, 0, 1, 33},
        {"medium punch far without the claw as with it", 0, 0, 1, 0, 44, 0, 1, 3},
        {"heavy punch at 57", 0, 0, 2, 1, 57, 0, 1, 4},
        {"heavy punch at 58", 0, 0, 2, 1, 58, 0, 1, 5},
        {"light kick far", 0, 1, 0, 1, 48, 0, 1, 7},
        {"medium kick", 0, 1, 1, 1, 0, 0, 1, 8},
        {"medium kick forward", 0, 1, 1, 1, 0, FORWARD, 2, 31},
        {"heavy kick at 51 hops", 0, 1, 2, 1, 51, 0, 2, 10},
        {"heavy kick at 52 hops", 0, 1, 2, 1, 52, 0, 2, 11},
        {"heavy kick forward", 0, 1, 2, 1, 0, FORWARD, 5, 30},
        {"crouching light punch", 1, 0, 0, 1, 0, 0, 1, 12},
        {"crouching light punch, no claw", 1, 0, 0, 0, 0, 0, 1, 34},
        {"crouching heavy punch, no claw", 1, 0, 2, 0, 0, 0, 1, 14},
        {"crouching medium kick", 1, 1, 1, 1, 0, 0, 1, 16},
        {"crouching heavy kick slides", 1, 1, 2, 1, 0, 0, 2, 17},
        {"a strength past heavy", 0, 0, 3, 1, 0, 0, 1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fighter_set_levels(f8(), 1, 0, 5, 0);
        anim_set_fighter(f8(), 0, 7);
        set_attack(c.posture, c.kick, c.strength);
        v()->claw_worn = c.claw;
        v()->distance = c.distance;
        v()->held_for_moves = c.held;
        fighter08_ground_attack(f8());
        EXPECT_EQ(v()->state[3], c.r3);
        EXPECT_EQ(v()->animation_number, c.attack < 0 ? 7u : uint32_t(c.attack));
        EXPECT_EQ(v()->crouching, c.posture);
    }
    // The crouching heavy kick's speed, then its slide on a frame with a cue.
    EXPECT_EQ(v()->attack_strength, 3);
    fighter_set_levels(f8(), 1, 0, 5, 0);
    set_attack(1, 1, 2);
    fighter08_ground_attack(f8());
    EXPECT_EQ(v()->speed_x, 0x80000);
    EXPECT_EQ(v()->accel_x, -0x2000);
}

TEST_F(Fighter08, StandingHeavyKicksHopAndTheForwardOneLunges24) {
    for (int case_number = 0; case_number < 4; ++case_number) {
        const int forward = case_number & 1, right = case_number >> 1;
        SCOPED_TRACE(forward ? "forward: attack 30" : "attack 10");
        SCOPED_TRACE(right ? "facing right" : "facing left");
        fresh();
        v()->faces_right = uint8_t(right);
        const int sign = right ? 1 : -1;
        fighter_set_levels(f8(), 1, 0, 5, 0);
        set_attack(0, 1, 2);
        v()->held_for_moves = forward ? FORWARD : 0;
        v()->x_fixed = 0;
        fighter08_ground_attack(f8());
        // The hop's cue comes on the attack's second frame.
        v()->frame_cue = 1;
        fighter08_ground_attack(f8());
        EXPECT_EQ(v()->airborne, 1);
        EXPECT_EQ(v()->state[3], forward ? 6 : 3);
        EXPECT_EQ(v()->speed_x, sign * (forward ? 0x50000 : 0x20000));
        EXPECT_EQ(v()->x, forward ? sign * 24 : 0) << "the lunge moves 24 toward the facing";
        int frames = 0;
        while (v()->state[2] == 5 && v()->airborne && frames++ < 120)
            fighter08_ground_attack(f8());
        EXPECT_EQ(v()->airborne, 0) << "it lands";
        EXPECT_EQ(v()->state[3], forward ? 7 : 4);
    }
}

// Every command is a charge: the motion after 60 frames of its charge starts the move; the same
// motion after a charge of 30 frames starts nothing. The supers come before the specials their
// lists end in: move 9 over move 1 while armed.
TEST(Fighter08Commands, EveryMoveIsAChargeAndTheSupersComeFirst) {
    struct Case {
        const char* name;
        const char* motion;
        const char* short_charge;
        uint16_t meter;
        uint8_t r2;
        uint16_t move;
    };
    const Case cases[] = {
        {"the top super grab over the rush", "charge b f b f+P", "b b f b f+P", 168, 8, 9},
        {"the rush with a level's gauge only", "charge b f b f+P", nullptr, 56, 7, 1},
        {"the super dive", "charge db df db u+K", "db db df db u+K", 56, 8, 6},
        {"the super rush", "charge b f b f+K", "b b f b f+K", 56, 8, 8},
        {"the dive", "charge d u+K", "d d u+K", 0, 7, 2},
        {"the claw dash", "charge d u+P", "d d u+P", 0, 7, 4},
        {"the rush", "charge b f+P", "b b f+P", 0, 7, 1},
        {"the somersault kick", "charge db f+K", "db db f+K", 0, 7, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const KitStartedMove started = kit_module_motion_starts(fighter8(), c.motion, c.meter, 150);
        ASSERT_EQ(started.ready, 1);
        EXPECT_EQ(started.r2, c.r2);
        EXPECT_EQ(started.move, c.move);
        if (!c.short_charge) continue;
        const KitStartedMove uncharged = kit_module_motion_starts(fighter8(), c.short_charge, c.meter, 40);
        ASSERT_EQ(uncharged.ready, 1);
        EXPECT_EQ(uncharged.move, 0xFFFF) << "no charge, no move";
    }
    kit_reset();
}

TEST_F(Fighter08, WithoutTheClawTheTopSuperIsRefusedByTheCheckAndTheComputer) {
    for (int armed = 0; armed < 2; ++armed) {
        SCOPED_TRACE(armed ? "armed" : "the claw off");
        fresh();
        v()->meter = 168;
        v()->armed = uint8_t(armed);
        v()->move_number = 0xFFFF;
        std::vector<uint16_t> held(61, BACK);
        for (uint16_t w : {uint16_t(FORWARD), uint16_t(FORWARD), uint16_t(BACK), uint16_t(BACK),
                           uint16_t(FORWARD | HEAVY_PUNCH)})
            held.push_back(w);
        feed_held(held, fighter08_command_check);
        EXPECT_EQ(v()->move_number, armed ? 9 : 1);
        fighter_set_levels(f8(), 1, 0, 0, 0);
        v()->move_number = 9;
        v()->computer = 1;
        EXPECT_EQ(fighter08_cpu_move_ready(f8()), armed);
        v()->computer = 0;
    }
}

TEST_F(Fighter08, TheComputersAnswersByMove) {
    struct Case {
        uint16_t move;
        uint8_t airborne;
        int16_t meter;
        int ready, attacking_after;
        uint16_t move_after;
    };
    const Case cases[] = {
        {0, 0, 0, 1, 0, 0},     {1, 1, 0, 1, 1, 1},     {2, 1, 0, 1, 0, 2},   {4, 0, 0, 1, 0, 4},
        {5, 1, 0, 1, 1, 5},     {6, 0, 0, 0, 0, 6},     {6, 0, 56, 1, 0, 6},  {6, 1, 56, 0, 0, 6},
        {8, 0, 56, 1, 1, 8},    {9, 0, 56, 0, 1, 9},    {9, 0, 168, 1, 1, 9}, {10, 0, 168, 0, 1, 10},
        {11, 1, 0, 1, 0, 11},   {12, 0, 0, 1, 0, 12},   {13, 0, 56, 1, 0, 7}, {13, 1, 56, 0, 0, 7},
        {14, 0, 168, 0, 1, 14}, {15, 0, 168, 0, 1, 15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.move);
        v()->move_number = c.move;
        v()->airborne = c.airborne;
        v()->meter = c.meter;
        v()->attacking = 1;
        v()->armed = 1;
        EXPECT_EQ(fighter08_cpu_move_ready(f8()), c.ready);
        EXPECT_EQ(v()->attacking, c.attacking_after);
        EXPECT_EQ(v()->move_number, c.move_after);
    }
}

// The wall jumps: toward the side a human holds, else (a computer too) toward the wall beyond the
// scroll's place from the fighter; a jump that falls back on the floor ends crouching, with the
// impact in moves 2 and 4, without it in move 6.
TEST_F(Fighter08, TheWallJumpsWallAndItsMiss) {
    struct Case {
        const char* name;
        uint8_t computer;
        uint16_t pad;
        int16_t scroll, x;
        int right;
    };
    const Case cases[] = {
        {"no side held, scroll left of it", 0, 0, -10, 0, 1},
        {"no side held, scroll right of it", 0, 0, 10, 0, 0},
        {"holding left", 0, 0x4, -10, 0, 0},
        {"holding right", 0, 0x8, 10, 0, 1},
        {"a computer ignores the pad", 1, 0x4, -10, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fresh();
        view(reinterpret_cast<StageScreen*>(gmem_stage_screen()))->scroll = c.scroll;
        v()->x_fixed = fighter_whole_pixels(c.x);
        v()->computer = c.computer;
        kit_module_buttons(c.pad, c.pad, 0);
        start_move(7, 2, 0, 1);
        v()->frame_cue = 0;
        step();
        ASSERT_EQ(v()->state[3], 2);
        EXPECT_EQ(v()->airborne, 1);
        const int32_t wall = (c.scroll + (c.right ? 192 : -192)) << 16;
        EXPECT_EQ(v()->speed_x, int32_t((int64_t(wall) - (c.x << 16)) / 256) * 12);
        EXPECT_EQ(v()->faces_right, c.right);
    }
    for (uint16_t move : {2, 4, 6}) {
        SCOPED_TRACE(move);
        fresh();
        start_move(move == 6 ? 8 : 7, move, 0, 2);
        v()->airborne = 1;
        v()->y_fixed = 0x10000;
        v()->speed_x = 0;
        v()->speed_y = -0x20000;
        v()->at_wall = 0;
        const int stars = effects_of_kind(IMPACT_KIND);
        step();
        EXPECT_EQ(v()->state[2], 0);
        EXPECT_EQ(v()->state[3], 2) << "crouching";
        EXPECT_EQ(effects_of_kind(IMPACT_KIND), stars + (move == 6 ? 0 : 1));
    }
    // At the edge ahead higher than 24: the cling, the camera held.
    fresh();
    start_move(7, 2, 0, 2);
    v()->y_fixed = 100 << 16;
    v()->speed_x = 0x10000;
    v()->speed_y = 0x10000;
    v()->at_wall = 2;
    step();
    EXPECT_EQ(v()->state[3], 3);
    EXPECT_EQ(v()->effect_mark, 1);
    EXPECT_EQ(v()->animation_number, 7u);
}

// The dives' step 5 once falling: a human grabs with a punch pressed and a direction but up
// held, dives with a punch otherwise, drifts on without one; the computer grabs whenever the
// grab's test allows, else dives within 40 of the floor.
TEST_F(Fighter08, TheDiveGrabsOrAttacks) {
    struct Case {
        const char* name;
        uint8_t computer;
        uint16_t held;
        int16_t apart, height;
        uint16_t move;
        uint8_t r3;
    };
    const Case cases[] = {
        {"punch with down: the grab", 0, DOWN | LIGHT_PUNCH, 20, 30, 3, 0},
        {"punch with up: the dive attack", 0, UP | LIGHT_PUNCH, 20, 30, 2, 6},
        {"punch, no direction: the dive attack", 0, LIGHT_PUNCH, 20, 30, 2, 6},
        {"punch out of reach: the dive attack", 0, DOWN | LIGHT_PUNCH, 300, 30, 2, 6},
        {"no punch: drifting on", 0, DOWN, 20, 100, 2, 5},
        {"the computer in reach: the grab", 1, 0, 20, 100, 3, 0},
        {"the computer out of reach, high: drifting", 1, 0, 300, 100, 2, 5},
        {"the computer out of reach, low: the dive attack", 1, 0, 300, 39, 2, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fresh();
        start_move(7, 2, 1, 5);
        v()->computer = c.computer;
        v()->airborne = 1;
        v()->x_fixed = 0;
        v()->y_fixed = fighter_whole_pixels(c.height);
        v()->speed_y = -0x10000;
        close_opponent(c.apart);
        fighter(1)->y_fixed = v()->y_fixed;
        kit_module_buttons(c.held, 0, 0);
        v()->held_for_moves = c.held;
        step();
        EXPECT_EQ(v()->move_number, c.move);
        EXPECT_EQ(v()->state[3], c.r3);
        if (c.r3 == 6) {
            EXPECT_EQ(v()->animation_number, 9u) << "(2, 8 + strength)";
        }
        if (c.move == 3) {
            EXPECT_NE(v()->throw_role, 0) << "the opponent held";
        }
    }
}

// Move 1: s + 1 hops; a frame with a cue counts as a landing without moving.
TEST_F(Fighter08, TheRushHopsOncePerStrengthAndACueCountsAsALanding) {
    for (uint8_t s = 0; s < 3; ++s) {
        SCOPED_TRACE(int(s));
        fresh();
        start_move(7, 1, s);
        int take_offs = 0, frames = 0;
        while (v()->state[2] == 7 && v()->state[3] < 3 && frames++ < 400) {
            const uint8_t r3 = v()->state[3];
            step();
            take_offs += r3 == 1 && v()->state[3] == 2;
        }
        EXPECT_EQ(take_offs, s + 1);
        EXPECT_EQ(v()->state[3], 3);
    }
    fresh();
    start_move(7, 1, 1, 2);
    v()->action_timer_2 = 1;
    v()->airborne = 1;
    v()->y_fixed = 50 << 16;
    v()->speed_x = 0x50000;
    v()->frame_cue = 1;
    const int16_t x = v()->x;
    step();
    EXPECT_EQ(v()->state[3], 1) << "the cued frame lands: the next hop";
    EXPECT_EQ(v()->action_timer_2, 0);
    EXPECT_EQ(v()->x, x) << "without moving";
    EXPECT_EQ(v()->y, 0) << "on the floor";
    EXPECT_EQ(v()->airborne, 0);
}

// The worn pieces: each mark of the hit's byte counts the piece's knocks down (8 for the claw,
// 16 for the mask), and each further mark draws once; a draw & 3 of 0 knocks it off.
TEST_F(Fighter08, EachMarkCountsTheKnocksDownThenDrawsAndTheClawFallsWithItsBoxes) {
    SoundCues sounds;
    sounds.install();
    sounds.install_own();
    objects_frame(); // the pieces' init
    Object* claw = only(WORN_CLAW);
    Object* mask = only(WORN_MASK);
    ASSERT_NE(claw, nullptr);
    ASSERT_NE(mask, nullptr);
    EXPECT_EQ(view(claw)->knocks_left, 8);
    EXPECT_EQ(view(mask)->knocks_left, 16);
    EXPECT_EQ(view(claw)->picture_shown, 3) << "the claw's picture from byte 18 of the frame";
    EXPECT_EQ(view(mask)->picture_shown, 4) << "the mask's from byte 19";
    for (int mark = 0; mark < 8; ++mark) {
        v()->reaction_marks = 257;
        const uint16_t kept = random_pair();
        objects_frame();
        EXPECT_EQ(draws_since(kept), 0) << mark;
        EXPECT_EQ(v()->reaction_marks, 0) << "both bytes taken";
    }
    EXPECT_EQ(view(claw)->knocks_left, 0);
    EXPECT_EQ(view(mask)->knocks_left, 8);
    // A draw that keeps it on.
    v()->reaction_marks = 0x0001;
    uint16_t kept = pair_drawing(0);
    objects_frame();
    EXPECT_EQ(draws_since(kept), 1);
    EXPECT_EQ(v()->armed, 1);
    EXPECT_TRUE(objects_of_kind(FALLING_CLAW).empty());
    // A draw that knocks it off: own 2 and 45, unarmed, the claw-less boxes, the falling claw.
    v()->reaction_marks = 0x0001;
    kept = pair_drawing(1);
    sounds.mark();
    objects_frame();
    EXPECT_EQ(draws_since(kept), 1);
    EXPECT_EQ(sounds.count_own(2), 1);
    EXPECT_EQ(sounds.count_own(45), 1);
    EXPECT_EQ(v()->armed, 0);
    EXPECT_NE(v()->hit_data, claw_hits) << "the claw-less set";
    EXPECT_EQ(view(claw)->knocks_left, 8);
    ASSERT_NE(only(FALLING_CLAW), nullptr);
    objects_frame(); // the falling claw's init
    EXPECT_EQ(v()->claw_worn, 0);
    EXPECT_EQ(view(claw)->active, 0) << "the worn claw hidden while off";
    // Further marks leave the fallen claw's worn piece alone.
    v()->reaction_marks = 0x0001;
    kept = random_pair();
    objects_frame();
    EXPECT_EQ(draws_since(kept), 0);
}

// A real hit on fighter 8 (the opponent's attack frame on its body, through the frame's hit
// resolution, then the fighter's frame that starts its hit state) sets both bytes of
// reaction_marks; the worn claw and mask then each take their byte and count one knock down.
// Each further hit marks again.
TEST_F(Fighter08, EachRealHitOnItMarksTheWornClawAndMaskOnce) {
    KitFighter k = fighter8();
    const KitFighter body = boxer(8); // its three hurt boxes, on every frame
    k.hurt_sets = body.hurt_sets;
    for (int row = 0; row < 3; ++row)
        k.hurt_boxes[row] = body.hurt_boxes[row];
    for (auto& bank : k.banks)
        for (KitAnimation& a : bank)
            for (KitFrame& frame : a.frames)
                frame.hurt_set = 1;
    while (k.banks[1].size() < 50) // the reactions' animations
        k.banks[1].push_back(k.banks[1][0]);
    obj_pool_init();
    obj_shot_pool_init();
    load(k);
    kit_module_screen(-400, 400);
    obj_fighter_reset(1);
    kit_load_fighter(1, knockout_boxer(12)); // its frames of ANIM_ATTACKS attack with row 1
    objects_frame();                         // the claw's and the mask's init
    Object* claw = only(WORN_CLAW);
    Object* mask = only(WORN_MASK);
    ASSERT_NE(claw, nullptr);
    ASSERT_NE(mask, nullptr);
    for (int hit = 1; hit <= 3; ++hit) {
        SCOPED_TRACE(testing::Message() << "hit " << hit);
        fighter_set_levels(f8(), 1, 0, 0, 0);
        fighter_set_levels(record(1), 1, 0, 0, 0);
        for (int side = 0; side < 2; ++side) {
            fighter(side)->collides = 1;
            fighter(side)->hit_freeze = 0;
            fighter(side)->hit_id_taken = 0;
            fighter(side)->max_health = fighter(side)->health = 10000;
        }
        v()->x_fixed = 0;
        v()->y_fixed = fighter(1)->y_fixed = 0;
        v()->faces_right = 1;
        fighter(1)->x_fixed = fighter_whole_pixels(40);
        fighter(1)->faces_right = 0;
        anim_set_fighter(record(1), 0, ANIM_ATTACKS);
        EXPECT_EQ(v()->reaction_marks, 0);
        hit_resolve_frame();
        EXPECT_LT(v()->health, 10000) << "fighter 8 took the hit";
        EXPECT_EQ(v()->state[1], 1) << "in the hit state";
        EXPECT_EQ(v()->reaction_marks, 0) << "not before the hit state's first step";
        fighter_update_one(f8()); // the hit's start
        snd_queue_flush();        // as the frame's update does after the fighters' steps
        EXPECT_EQ(v()->state[3], 1);
        EXPECT_EQ(v()->reaction_marks, 257);
        objects_frame();
        EXPECT_EQ(v()->reaction_marks, 0) << "both bytes taken";
        EXPECT_EQ(view(claw)->knocks_left, 8 - hit);
        EXPECT_EQ(view(mask)->knocks_left, 16 - hit);
    }
}

// The fall with no object free makes no piece and changes nothing: the piece stays worn (the
// claw usable), no sound, and the next mark draws again; the mask's fall as the claw's.
TEST_F(Fighter08, AFallWithNoObjectFreeChangesNothingAndTheNextMarkDrawsAgain) {
    struct Case {
        const char* name;
        uint32_t worn, falling;
        uint16_t mark;
    };
    const Case cases[] = {{"the claw", WORN_CLAW, FALLING_CLAW, 0x0001},
                          {"the mask", WORN_MASK, FALLING_MASK, 0x0100}};
    SoundCues sounds;
    sounds.install();
    sounds.install_own();
    objects_frame();
    Object* claw = only(WORN_CLAW);
    Object* mask = only(WORN_MASK);
    ASSERT_NE(claw, nullptr);
    ASSERT_NE(mask, nullptr);
    kit_fill_object_pool(0);
    // One case after the other: the claw's changes nothing the mask's case reads.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Object* piece = c.worn == WORN_CLAW ? claw : mask;
        view(piece)->knocks_left = 0;
        for (int attempt = 0; attempt < 2; ++attempt) {
            SCOPED_TRACE(attempt);
            v()->reaction_marks = c.mark;
            const uint16_t kept = pair_drawing(1);
            sounds.mark();
            objects_frame();
            EXPECT_EQ(draws_since(kept), 1) << "the draw still happens";
            EXPECT_EQ(sounds.count_own(2), 0);
            EXPECT_EQ(sounds.count_own(45), 0);
            EXPECT_EQ(v()->armed, 1);
            EXPECT_EQ(v()->claw_worn, 1);
            EXPECT_EQ(v()->mask_worn, 1);
            EXPECT_EQ(v()->hit_data, claw_hits) << "the claw's boxes kept";
            EXPECT_EQ(view(piece)->knocks_left, 0);
            EXPECT_EQ(view(piece)->active, v()->active) << "still worn and drawn";
            EXPECT_TRUE(objects_of_kind(c.falling).empty());
        }
    }
}

// A fallen piece lies until the fighter stands or walks over it (less than 24 across, not
// crouching, on the floor); the claw's pick-up arms it again with the claw's boxes.
TEST_F(Fighter08, AFallenPieceIsPickedUpWhenTheFighterStandsOrWalksOverIt) {
    struct Case {
        const char* name;
        uint8_t r2, r3, crouching, airborne;
        int16_t apart;
        int picked;
    };
    const Case cases[] = {
        {"standing over it", 0, 0, 0, 0, 0, 1},     {"walking 23 from it", 2, 0, 0, 0, 23, 1},
        {"standing 24 from it", 0, 0, 0, 0, 24, 0}, {"crouching over it", 0, 2, 1, 0, 0, 0},
        {"in the air over it", 0, 0, 0, 1, 0, 0},   {"in a special over it", 7, 0, 0, 0, 0, 0},
    };
    for (uint32_t kind : {FALLING_CLAW, FALLING_MASK}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            SCOPED_TRACE(kind);
            fresh();
            SoundCues sounds;
            sounds.install();
            sounds.install_own();
            v()->x_fixed = 0;
            if (kind == FALLING_CLAW) {
                v()->armed = 0;
                fighter_bind_box_tables(f8(), 8);
            }
            Object* piece = fighter_object_spawn(f8(), kind, 0);
            ASSERT_NE(piece, nullptr);
            run_kind(piece);
            EXPECT_EQ(kind == FALLING_CLAW ? v()->claw_worn : v()->mask_worn, 0);
            int frames = 0;
            while (view(piece)->stage == 0 && frames++ < 400)
                run_kind(piece);
            ASSERT_EQ(view(piece)->stage, 1) << "it lies on the floor";
            EXPECT_EQ(view(piece)->whole_y, v()->floor_y);
            v()->x_fixed = fighter_whole_pixels(view(piece)->whole_x - c.apart);
            fighter_set_levels(f8(), 1, 0, c.r2, c.r3);
            v()->crouching = c.crouching;
            v()->airborne = c.airborne;
            sounds.mark();
            run_kind(piece);
            EXPECT_EQ(objects_of_kind(kind).size(), c.picked ? 0u : 1u);
            if (kind == FALLING_CLAW) {
                EXPECT_EQ(v()->claw_worn, c.picked);
                EXPECT_EQ(v()->armed, c.picked);
                EXPECT_EQ(v()->hit_data == claw_hits, c.picked != 0);
                EXPECT_EQ(sounds.count_own(15), c.picked);
            } else {
                EXPECT_EQ(v()->mask_worn, c.picked);
                EXPECT_EQ(sounds.count(55), c.picked);
            }
        }
    }
}

// The mask: 16 knocks, then a fall on a draw & 3 of 0 (own 2 alone, the claw's state kept).
TEST_F(Fighter08, TheMaskFallsAfterSixteenKnocksAndLeavesTheClawAlone) {
    objects_frame();
    Object* mask = only(WORN_MASK);
    ASSERT_NE(mask, nullptr);
    for (int mark = 0; mark < 16; ++mark) {
        v()->reaction_marks = 0x0100;
        objects_frame();
    }
    EXPECT_EQ(view(mask)->knocks_left, 0);
    EXPECT_TRUE(objects_of_kind(FALLING_MASK).empty());
    v()->reaction_marks = 0x0100;
    const uint16_t kept = pair_drawing(1);
    objects_frame();
    EXPECT_EQ(draws_since(kept), 1);
    ASSERT_NE(only(FALLING_MASK), nullptr);
    EXPECT_EQ(view(mask)->knocks_left, 16);
    objects_frame();
    EXPECT_EQ(v()->mask_worn, 0);
    EXPECT_EQ(v()->armed, 1);
    EXPECT_EQ(v()->hit_data, claw_hits);
}

// The win pose by the opponent and the draw: against a marked opponent variant 4 (animation 48,
// no draw); else one draw picks 0 to 3, 2 becoming 1 without the mask.
TEST_F(Fighter08, TheWinPoseByItsDrawAndTheMask) {
    struct Case {
        const char* name;
        uint8_t mark, mask;
        int zero_draw;
        int draws;
        uint32_t animation;
    };
    const Case cases[] = {
        {"a marked opponent", 1, 1, 1, 0, 48},
        {"a draw of 0", 0, 1, 1, 1, 44},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fresh();
        fighter(1)->character_mark = c.mark;
        v()->mask_worn = c.mask;
        fighter_set_levels(f8(), 1, 4, 0, 1);
        game()->slow_frames = 0;
        const uint16_t kept = pair_drawing(c.zero_draw);
        fighter08_win_pose(f8());
        EXPECT_EQ(draws_since(kept), c.draws);
        fighter08_win_pose(f8());
        EXPECT_EQ(v()->animation_number, c.animation);
    }
    // Variant 2 without the mask plays variant 1 (animation 45).
    for (uint16_t pair = 0x1234; pair < 0x1400; ++pair) {
        set_random(pair);
        if ((matchobj_random() & 3) != 2) continue;
        fresh();
        v()->mask_worn = 0;
        fighter_set_levels(f8(), 1, 4, 0, 1);
        set_random(pair);
        fighter08_win_pose(f8());
        EXPECT_EQ(v()->number, 1);
        fighter08_win_pose(f8());
        EXPECT_EQ(v()->animation_number, 45u);
        break;
    }
}

// The win pose's thrown piece flies in proportion to the opponent's distance, lands, and fades
// out over 61 + 30 frames.
TEST_F(Fighter08, TheThrownPieceFliesByTheOpponentsDistanceAndFadesAfterLanding) {
    for (int16_t apart : {64, 160}) {
        SCOPED_TRACE(apart);
        fresh();
        v()->x_fixed = 0;
        fighter(1)->x_fixed = fighter_whole_pixels(apart);
        Object* piece = fighter08_spawn_effect(f8(), 0, 0);
        ASSERT_NE(piece, nullptr);
        for (int i = 0; i < 4 && view(piece)->stage == 0; ++i)
            run_kind(piece); // the init, then its animation to the throw's cue
        ASSERT_EQ(view(piece)->stage, 1);
        EXPECT_EQ(view(piece)->effect_speed_x, (apart / 32) * 0x6000);
        int frames = 0;
        while (view(piece)->stage == 1 && frames++ < 400)
            run_kind(piece);
        ASSERT_EQ(view(piece)->stage, 2) << "landed";
        int lying = 0, fading = 0;
        while (view(piece)->stage == 2 && lying < 200) {
            run_kind(piece);
            ++lying;
        }
        float opacity = 2.0f;
        while (view(piece)->substate == 1 && fading < 200) {
            run_kind(piece);
            ++fading;
            EXPECT_LT(view(piece)->colour[0], opacity);
            opacity = view(piece)->colour[0];
        }
        EXPECT_EQ(lying, 61);
        EXPECT_EQ(fading, 31) << "30 frames of fading, then the end";
        EXPECT_EQ(view(piece)->draw_flags & 0x20u, 0x20u);
    }
}

// The intros by the opponent: a marked one, those of variant 3 and 2, the others; the winner
// side stands at once only in the plain variant.
TEST_F(Fighter08, TheIntroByTheOpponent) {
    struct Case {
        const char* name;
        int opponent;
        uint8_t mark;
        int8_t winner;
        int variant; // -1: no intro
        uint32_t animation;
    };
    const Case cases[] = {
        {"a marked opponent", 12, 1, 0, 1, 80},
        {"fighter 6", 6, 0, 0, 3, 82},
        {"fighter 39", 39, 0, 0, 3, 82},
        {"fighter 27", 27, 0, 0, 2, 81},
        {"fighter 8", 8, 0, 0, 2, 81},
        {"fighter 12", 12, 0, -1, 0, 36},
        {"fighter 12, its side won", 12, 0, 0, -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fresh(c.opponent);
        fighter(1)->character_mark = c.mark;
        game()->winner_side = c.winner;
        game()->intros_held = 0;
        fighter_set_levels(f8(), 1, 4, 0, 0);
        fighter08_intro_pose(f8());
        if (c.variant < 0) {
            EXPECT_EQ(v()->state[1], 0) << "standing";
            continue;
        }
        EXPECT_EQ(v()->number, c.variant);
        EXPECT_EQ(v()->animation_number, c.animation) << "the variant's pose at once";
    }
    // The plain intro's effect once the intros go on, rising from 144 up.
    fresh();
    game()->winner_side = -1;
    game()->intros_held = 1;
    fighter_set_levels(f8(), 1, 4, 0, 0);
    for (int i = 0; i < 3; ++i)
        fighter08_intro_pose(f8());
    EXPECT_TRUE(objects_of_kind(EFFECT).empty()) << "held";
    game()->intros_held = 0;
    fighter08_intro_pose(f8());
    Object* effect = only(EFFECT);
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(view(effect)->number, 1);
    run_kind(effect);
    EXPECT_EQ(view(effect)->whole_y, 143) << "144 up, then a frame at -1.0";
}

TEST_F(Fighter08, BytesPastItsTablesRunNothingOrReadTheLastEntry) {
    const LogWatch watch("fighter 8 bounds");
    for (int twice = 0; twice < 2; ++twice)
        for (uint16_t move : {10, 13, 15, 200}) {
            start_move(7, move, 0);
            anim_set_fighter(f8(), 0, 7);
            step();
            EXPECT_EQ(v()->state[3], 0) << move;
            EXPECT_EQ(v()->animation_number, 7u) << move;
        }
    EXPECT_EQ(watch.count("fighter 8's moves has no entry 15"), 1);
    EXPECT_EQ(watch.count("fighter 8's moves has no entry"), 1) << "one line for both moves";
    EXPECT_EQ(watch.count("fighter 8's move 10 has no entry 0"), 1) << "the moves without steps";
    EXPECT_EQ(watch.count("fighter 8's move 13 has no entry 0"), 1);
    // A strength past heavy reads the last rows: the claw dash's heights and speeds.
    for (int twice = 0; twice < 2; ++twice) {
        start_move(7, 4, 9, 4);
        step();
        EXPECT_EQ(v()->claw_height, 8);
    }
    EXPECT_EQ(watch.count("fighter 8's motions has no entry 9"), 1) << "one line for both rows";
    // A throw variant, a win variant and an effect number past their tables run nothing.
    for (int twice = 0; twice < 2; ++twice) {
        fighter_set_levels(f8(), 1, 2, 3, 1);
        v()->number = 4;
        anim_set_fighter(f8(), 0, 7);
        fighter08_throw_steps(f8());
        EXPECT_EQ(v()->animation_number, 7u);
        fighter_set_levels(f8(), 1, 4, 0, 2);
        v()->number = 5;
        fighter08_win_pose(f8());
        EXPECT_EQ(v()->animation_number, 7u);
    }
    EXPECT_EQ(watch.count("fighter 8's throws has no entry 4"), 1);
    EXPECT_EQ(watch.count("fighter 8's win poses has no entry 5"), 1);
    Object* effect = fighter08_spawn_effect(f8(), 2, 0);
    ASSERT_NE(effect, nullptr);
    run_kind(effect);
    run_kind(effect);
    EXPECT_EQ(view(effect)->substate, 0);
    EXPECT_EQ(watch.count("fighter 8's effect numbers has no entry 2"), 1);
    // The super grab's hit row by a level past 2: its last row.
    start_move(8, 7, 7, 5);
    anim_set_fighter(f8(), 2, 27);
    for (int i = 0; i < 20 && v()->state[3] == 5; ++i)
        step();
    EXPECT_EQ(v()->state[3], 6) << "a level past 2 plays on as level 2: the second hit";
}

// The throws by posture and kind: the variant, its animation, and the ground punch's turn about.
TEST_F(Fighter08, TheThrowsVariantByPostureAndKind) {
    struct Case {
        uint8_t posture, kind, variant;
        uint32_t animation;
        uint8_t faces_right;
    };
    const Case cases[] = {{0, 0, 0, 48, 0}, {0, 1, 3, 49, 1}, {1, 0, 1, 50, 1}, {1, 1, 2, 51, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.variant));
        fresh();
        fighter_set_levels(f8(), 1, 2, 3, 0);
        v()->attack_posture = c.posture;
        v()->throw_kind = c.kind;
        v()->fighter08_stage = 7;
        fighter08_throw_steps(f8());
        EXPECT_EQ(v()->number, c.variant);
        EXPECT_EQ(v()->state[3], 1);
        EXPECT_EQ(v()->fighter08_stage, 0);
        EXPECT_EQ(v()->animation_number, c.animation);
        EXPECT_EQ(v()->faces_right, c.faces_right);
        EXPECT_EQ(v()->opponent_on_right, c.faces_right);
    }
}

// The engine loads fighter 8's second palette into the slot after its first (side 0 from slot 0),
// one block more than a builder fighter's (side 1 from slot 8).
TEST_F(Fighter08, TheEngineLoadsItsSecondPaletteIntoTheNextSlot) {
    auto pending_after_load = [](int side) {
        PaletteBlock* blocks = game_palette_blocks();
        for (uint32_t b = 0; b < PALETTE_BLOCKS; ++b)
            blocks[b].pending = 0;
        fighter_load_palette(record(side));
        std::vector<int> pending;
        for (uint32_t b = 0; b < PALETTE_BLOCKS; ++b)
            if (blocks[b].pending) pending.push_back(int(b) - fighter(side)->palette_slot);
        return pending;
    };
    const std::vector<int> eight = pending_after_load(0), plain = pending_after_load(1);
    ASSERT_FALSE(plain.empty());
    EXPECT_EQ(eight.size(), plain.size() + 1);
    EXPECT_EQ(eight.back(), plain.back() + 1) << "the next slot";
}

TEST(Fighter08Fight, AFightWithItsMovesGivesTheSameBytesTwiceAndThroughASave) {
    KitFightScript script = kit_module_fight_script(fighter8(), 168);
    kit_script_append(script, 0,
                      {kit_motion("n", 1, 4), kit_motion("charge b f+P", 1), kit_motion("n", 1, 40),
                       kit_motion("charge d u+K", 1), kit_motion("n", 1, 60),
                       kit_motion("charge b f b f+K", 1)});
    const KitChecks checks = kit_fight_checks(script, 400, 120, 250);
    EXPECT_EQ(checks.twice.equal, 1) << checks.twice.report;
    EXPECT_EQ(checks.through_save.equal, 1) << checks.through_save.report;
    kit_reset();
}

} // namespace
