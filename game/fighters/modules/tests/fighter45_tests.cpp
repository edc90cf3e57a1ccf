// Fighter 45's module on builder fighters: its set-up and level under the computer, the command
// check's new starts, the top super's dash and its 32-hit finish with its tables and knock-out
// ending, the drop onto the opponent, the air projectile's two shots, the dive kick's height, the
// close punch's chain, landings into a crouch, the teleport's stop, the shots by group with
// fighter 13's rows, the effect objects, the intro and the win, the computer's answers and the
// bounds of its tables.
#include "game/effects/matchobj.h"
#include "game/fighters/command.h"
#include "game/fighters/engine.h"
#include "game/fighters/fighter.h"
#include "game/fighters/hit.h"
#include "game/fighters/modules/fighter13.h"
#include "game/fighters/modules/fighter45.h"
#include "game/fighters/modules/module_list.h"
#include "game/fighters/modules/module_steps.h"
#include "game/fighters/tests/sound_cues.h"
#include "game/testkit/kit_fight.h"
#include "game/testkit/kit_module_test.h"
#include "runtime/anim.h"
#include "runtime/objects.h"
#include <string.h>

namespace {

// Fighter 45 with 84 bank-0 animations, 60 special animations (three frames of 2 that end, a cue
// of 1 on the middle one, model 200 + n), bank 3 up to the chain's follow-up (32), hit entries
// 89 and 90 told apart by their reaction, and 20 object and boxed animations (model 300 + n).
KitFighter fighter45(void) {
    KitFighter k = kit_fighter_standard(45);
    while (k.banks[0].size() < 84) {
        KitAnimation a = k.banks[0][0];
        a.loop_to = -1;
        for (KitFrame& f : a.frames)
            f.model = uint16_t(k.banks[0].size());
        k.banks[0].push_back(a);
    }
    k.banks[2] = kit_animations(60, 3, 2, 200, 1);
    while (k.banks[3].size() < 33)
        k.banks[3].push_back(k.banks[3][0]);
    k.hits.resize(91, k.hits[1]);
    k.hits[89].reaction = 11;
    k.hits[90].reaction = 12;
    k.hits[89].damage = k.hits[90].damage = 0;
    k.object_animations = kit_animations(20, 2, 2, 300);
    k.boxed_animations = k.object_animations;
    return k;
}

class Fighter45 : public KitModuleTest {
  protected:
    void SetUp() override {
        KitModuleTest::SetUp();
        load(fighter45());
        set_random(0x4545);
        kit_module_screen(-192, 400);
    }
    static Fighter* f45() { return record(0); }
    static void step() { fighter45_special_steps(f45()); }
    // Steps while r3 stays at r3 (at most 400 frames); the frames run.
    static int while_step(uint8_t r3) {
        int n = 0;
        while (v()->state[3] == r3 && v()->state[2] >= 7 && n < 400) {
            step();
            ++n;
        }
        return n;
    }
    static Object* first_object(int list, uint32_t kind) {
        const LayerObjects* lists = reinterpret_cast<const LayerObjects*>(gmem_layer_objects());
        for (Object* o = lists->first[list]; o; o = view(o)->next)
            if (view(o)->routine == kind) return o;
        return nullptr;
    }
};

TEST_F(Fighter45, TheModuleIsRegisteredForItsRowAndItsKinds) {
    EXPECT_EQ(fighter_descriptors[45]->setup, fighter45_setup);
    EXPECT_EQ(fighter_descriptors[45]->command_check, fighter45_command_check);
    EXPECT_EQ(fighter_descriptors[45]->intro_pose, fighter45_intro_pose);
    EXPECT_EQ(fighter_descriptors[45]->jump_attack_start, fighter45_jump_attack_start);
    EXPECT_EQ(fighter_descriptors[45]->cpu_special_steps, nullptr);
    EXPECT_EQ(fighter_descriptors[45]->reset_inputs, nullptr);
    EXPECT_EQ(fighter_descriptors[45]->lose_pose, nullptr) << "the common lose steps";
    std::vector<uint32_t> kinds;
    for (uint32_t i = 0; i < fighter45_module.kind_count; ++i)
        kinds.push_back(fighter45_module.kinds[i].kind);
    EXPECT_EQ(kinds, (std::vector<uint32_t>{86, 87, 88, 89, 90, 91, 93, 94, 95, 96, 97, 98}))
        << "92 is not 45's";
    for (uint32_t kind : kinds)
        EXPECT_NE(ObjectKindTable[kind], nullptr) << kind;
}

// A computer's fighter 45 plays at level 31; its two parts (kinds 91 and 98) live through the
// round and end with a team change.
TEST_F(Fighter45, TheSetUpGivesAComputerLevel31AndTwoPartsForTheRound) {
    for (int computer = 0; computer < 2; ++computer) {
        SCOPED_TRACE(computer ? "a computer" : "a human");
        obj_pool_init();
        v()->computer = uint8_t(computer);
        v()->level = 5;
        v()->character_flag = 1;
        fighter45_setup(f45());
        EXPECT_EQ(v()->level, computer ? 31 : 5);
        EXPECT_EQ(v()->character_flag, 0);
        ASSERT_EQ(kit_live_objects(0, 0, 91), 1);
        ASSERT_EQ(kit_live_objects(0, 0, 98), 1);
        Object* rear = first_object(0, 91);
        Object* front = first_object(0, 98);
        EXPECT_EQ(view(front)->number, 2);
        for (int frame = 0; frame < 300; ++frame) {
            kit_module_run_kind(rear);
            kit_module_run_kind(front);
            anim_step_fighter(f45());
        }
        EXPECT_EQ(kit_live_objects(0, 0, 91), 1);
        EXPECT_EQ(kit_live_objects(0, 0, 98), 1);
        v()->character = 9;
        kit_module_run_kind(rear);
        kit_module_run_kind(rear);
        kit_module_run_kind(front);
        EXPECT_EQ(kit_live_objects(0, 0, 91), 0);
        EXPECT_EQ(kit_live_objects(0, 0, 98), 0);
        v()->character = 45;
    }
}

// Moves 13 and 14 (neutral, down, neutral, down + two punches or two kicks) start, face the
// opponent and take no strength; the taunt is move 18.
TEST_F(Fighter45, TheTwoButtonStartsAndTheTaunt) {
    struct Case {
        const char* name;
        std::vector<uint16_t> held;
        uint16_t move;
    };
    const Case cases[] = {
        {"two punches", {0, 0, DOWN, DOWN, 0, 0, DOWN, DOWN | LIGHT_PUNCH | MEDIUM_PUNCH}, 13},
        {"two kicks", {0, 0, DOWN, DOWN, 0, 0, DOWN, DOWN | LIGHT_KICK | HEAVY_KICK}, 14},
        {"one punch", {0, 0, DOWN, DOWN, 0, 0, DOWN, DOWN | LIGHT_PUNCH}, 0xFFFF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fighter_set_levels(f45(), 1, 0, 0, 0);
        cmd_reset_inputs(f45());
        v()->move_number = 0xFFFF;
        v()->attack_strength = 7;
        v()->faces_right = 0;
        feed_held(c.held, fighter45_command_check);
        EXPECT_EQ(v()->move_number, c.move);
        if (c.move == 0xFFFF) continue;
        EXPECT_EQ(v()->state[2], 7);
        EXPECT_EQ(v()->attacking, 1);
        EXPECT_EQ(v()->faces_right, v()->opponent_on_right);
        EXPECT_EQ(v()->attack_strength, 7) << "no strength is taken";
        step();
        EXPECT_EQ(v()->animation_number, c.move == 13 ? 52u : 53u);
        EXPECT_EQ(v()->attacking, 0);
    }
    // The taunt's press (start or the taunt button, light kick held).
    fighter_set_levels(f45(), 1, 0, 0, 0);
    cmd_reset_inputs(f45());
    v()->move_number = 0xFFFF;
    feed_held({LIGHT_KICK, 0xC000 | LIGHT_KICK}, fighter45_command_check);
    EXPECT_EQ(v()->state[2], 7);
    EXPECT_EQ(v()->move_number, 18);
}

// Move 12's long motion with a kick starts on the top gauge where a super may start; move 11's
// five presses need only the ground cancel.
TEST_F(Fighter45, TheDropStartsFromItsMotionOnTheTopGauge) {
    for (uint16_t meter : {168, 167}) {
        SCOPED_TRACE(meter);
        KitStartedMove drop = kit_module_motion_starts(fighter45(), "f df d db b df d db b+K", meter, 40);
        ASSERT_EQ(drop.ready, 1);
        if (meter == 168) {
            EXPECT_EQ(drop.r2, 8);
            EXPECT_EQ(drop.move, 12);
        } else {
            EXPECT_NE(drop.move, 12);
        }
    }
}

TEST_F(Fighter45, TheTopSupersDashRunsAt8) {
    for (int facing = 0; facing < 2; ++facing) {
        fighter(1)->x_fixed = 0x3000000;
        start_move(8, 11, 2);
        v()->faces_right = uint8_t(facing);
        v()->meter = 168;
        step();
        EXPECT_EQ(v()->animation_number, 41) << "fighter 13's start";
        while_step(1);
        EXPECT_EQ(v()->super_flash, 1);
        EXPECT_EQ(v()->speed_x, facing ? 0x80000 : -0x80000);
        while_step(2);
        EXPECT_EQ(v()->action_timer_2, 48) << "fighter 13's dash";
    }
}

// The finish: the hold's end hides both fighters and starts 32 hits 12 frames later; after each
// the wait of the hits left before it (2 for 1-16, 4 for 17-24, then 8, 8, 16, 8, 8, 8, 16, 4
// for 25-32), two draws for its spark, entry 89 + the entry of the hits left after it.
TEST_F(Fighter45, TheFinishDeals32HitsByItsWaitsAndEntriesWithTwoDrawsEach) {
    const int waits[33] = {0, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2,  2, 2, 2, 2,  2, 2,
                           4, 4, 4, 4, 4, 4, 4, 4, 8, 8, 16, 8, 8, 8, 16, 4};
    const int entries[32] = {0, 1, 0, 0, 1, 0, 1, 0, 0, 1, 0, 0, 1, 0, 1, 0,
                             0, 1, 0, 1, 0, 0, 1, 0, 1, 0, 1, 0, 1, 0, 0, 1};
    for (int knocked_out = 0; knocked_out < 2; ++knocked_out) {
        SCOPED_TRACE(knocked_out ? "a knock-out" : "the opponent stands");
        obj_pool_init();
        start_move(8, 11, 2, 4);
        v()->action_timer_2 = 3;
        v()->opponent_on_right = 1;
        v()->character_flag = 0;
        fighter(1)->health = knocked_out ? -1 : 100;
        EXPECT_EQ(while_step(4), 3);
        EXPECT_EQ(v()->action_timer, 12);
        EXPECT_EQ(v()->action_timer_2, 32);
        std::vector<int> hit_frames, hit_entries, hit_draws;
        int frame = 0, other_draws = 0;
        while (v()->state[3] == 5 && frame < 400) {
            const uint16_t kept = random_pair();
            const int8_t before = fighter(1)->hit_reaction;
            fighter(1)->hit_reaction = 0;
            const int16_t left = v()->action_timer_2;
            step();
            ++frame;
            const int draws = draws_since(kept);
            if (v()->action_timer_2 != left) {
                hit_frames.push_back(frame);
                hit_entries.push_back(fighter(1)->hit_reaction - 11);
                hit_draws.push_back(draws);
            } else if (v()->state[3] == 5) {
                other_draws += draws;
                fighter(1)->hit_reaction = before;
            }
        }
        ASSERT_EQ(hit_frames.size(), 32u);
        int expected = 12;
        for (int k = 0; k < 32; ++k) {
            const int a = 32 - k; // hits left before the hit
            EXPECT_EQ(hit_frames[size_t(k)], expected) << "hit " << k;
            EXPECT_EQ(hit_entries[size_t(k)], entries[a - 1]) << "hit " << k;
            EXPECT_EQ(hit_draws[size_t(k)], 2) << "hit " << k;
            expected += waits[a];
        }
        EXPECT_EQ(other_draws, 0);
        EXPECT_EQ(frame, expected - waits[1] + 2) << "the end a wait of 2 after the last hit";
        EXPECT_EQ(fighter(1)->reaction_extra, 1);
        if (!knocked_out) {
            EXPECT_EQ(memcmp(v()->state, "\x01\x00\x08\x06", 4), 0);
            EXPECT_EQ(kit_live_objects(0, 0, 96), 1);
            EXPECT_EQ(kit_live_objects(0, 2, 97), 0);
            EXPECT_EQ(v()->character_flag, 0);
            continue;
        }
        EXPECT_EQ(memcmp(v()->state, "\x01\x04\x02\x04", 4), 0) << "the win pose's wait";
        EXPECT_EQ(v()->wait_timer, 60);
        EXPECT_EQ(v()->faces_right, 0);
        EXPECT_EQ(v()->animation_bank, 2);
        EXPECT_EQ(v()->animation_number, 51) << "50 + opponent_on_right";
        EXPECT_EQ(v()->character_flag, 1);
        EXPECT_EQ(kit_live_objects(0, 2, 97), 1) << "the knock-out screen on list 2";
        EXPECT_EQ(kit_live_objects(0, 0, 96), 0);
        // The screen at 1.4 times its owner's size, 113 above the floor.
        Object* screen = first_object(2, 97);
        ASSERT_NE(screen, nullptr);
        v()->scale[0] = v()->scale[1] = 1.0f;
        v()->floor_y = 10;
        kit_module_run_kind(screen);
        EXPECT_EQ(view(screen)->draw_group, 7);
        EXPECT_FLOAT_EQ(view(screen)->scale[0], 1.4f);
        EXPECT_EQ(int32_t(view(screen)->place_y) >> 16,
                  view(reinterpret_cast<StageScreen*>(gmem_stage_screen()))->shake_y / 2 + 113 + 10);
        EXPECT_EQ(view(screen)->timer, 9);
    }
}

// A state may carry hits left outside 1-32 and waits of 0: the tables clamp, the countdowns end
// at 1 or below.
TEST_F(Fighter45, TheFinishsCountdownsAndTablesHoldOnAnyState) {
    struct Case {
        const char* name;
        int16_t left, timer;
        int16_t left_after, timer_after; // -1: the finish ended
    };
    const Case cases[] = {
        {"32 left: element 31 of the waits", 32, 1, 31, 4},
        {"1 left: element 0", 1, 1, 0, 2},
        {"40 left reads the last", 40, 1, 39, 4},
        {"a wait of 0 has run out", 5, 0, 4, 2},
        {"a wait below 0 has run out", 5, -7, 4, 2},
        {"none left and a wait of 0 ends", 0, 0, -1, -1},
        {"below 0 left ends", -3, 1, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        start_move(8, 11, 2, 5);
        fighter(1)->health = 100;
        v()->action_timer_2 = c.left;
        v()->action_timer = c.timer;
        step();
        if (c.left_after < 0) {
            EXPECT_EQ(v()->state[3], 6);
            continue;
        }
        EXPECT_EQ(v()->state[3], 5);
        EXPECT_EQ(v()->action_timer_2, c.left_after);
        EXPECT_EQ(v()->action_timer, c.timer_after);
    }
    // The hold before the finish (step 4) and the win pose's wait end at once on 0.
    start_move(8, 11, 2, 4);
    v()->action_timer_2 = 0;
    step();
    EXPECT_EQ(v()->state[3], 5);
    fighter_set_levels(f45(), 1, 4, 2, 4);
    v()->wait_timer = 0;
    fighter45_win_pose(f45());
    EXPECT_EQ(v()->state[3], 5);
}

// Move 12: the flash, then a hover 192 above the floor over the opponent (16 behind it), the
// drop, the landing's shake and its object by hit or miss; a miss plays (2, 59) at the next cue.
TEST_F(Fighter45, TheDropHoversOverTheOpponentFallsAndAMissPlaysItsOwnEnd) {
    for (int facing = 0; facing < 2; ++facing) {
        for (int hit = 0; hit < 2; ++hit) {
            SCOPED_TRACE(testing::Message() << (facing ? "opponent on the right" : "on the left")
                                            << (hit ? ", a hit" : ", a miss"));
            obj_pool_init();
            start_move(8, 12, 0);
            v()->meter = 168;
            v()->invulnerable = 1;
            v()->floor_y = 0;
            v()->opponent_on_right = uint8_t(facing);
            fighter(1)->x_fixed = 40 * 0x10000 + 0x8000;
            fighter(1)->y_fixed = 0;
            step();
            EXPECT_EQ(v()->invulnerable, 0);
            EXPECT_EQ(v()->attack_strength, 2);
            EXPECT_LT(v()->meter, 168);
            EXPECT_EQ(v()->animation_number, 58);
            while_step(1);
            EXPECT_EQ(v()->super_flash, 1);
            EXPECT_EQ(v()->action_timer, 50);
            EXPECT_EQ(while_step(2), 50);
            EXPECT_EQ(v()->super_flash, 0);
            EXPECT_EQ(kit_live_objects(0, 0, 95), 2) << "the two images";
            EXPECT_EQ(v()->y, 192);
            EXPECT_EQ(v()->x, facing ? 24 : 56);
            EXPECT_EQ(v()->faces_right, facing);
            EXPECT_EQ(v()->speed_y, -0xE4000);
            EXPECT_EQ(v()->accel_y, -0x5000);
            EXPECT_EQ(v()->animation_number, 56);
            fighter(1)->x_fixed = 30 * 0x10000; // the opponent moves: the hover follows
            EXPECT_EQ(while_step(3), 8);
            EXPECT_EQ(v()->x, facing ? 14 : 46);
            EXPECT_EQ(v()->y, 192);
            while_step(4);
            EXPECT_EQ(v()->airborne, 0);
            EXPECT_EQ(v()->animation_number, 57);
            v()->connected = uint8_t(hit);
            step(); // the landing's one frame
            EXPECT_EQ(v()->state[3], 6);
            ASSERT_EQ(kit_live_objects(0, 0, 94), 1);
            EXPECT_EQ(view(first_object(0, 94))->item, hit ? 0 : 1);
            int frames = 0;
            while (v()->state[2] == 8 && v()->animation_number == 57 && frames < 20) {
                step();
                ++frames;
            }
            if (hit) {
                EXPECT_EQ(v()->state[2], 0) << "stands at the animation's end";
            } else {
                EXPECT_EQ(v()->animation_number, 59);
                EXPECT_EQ(frames, 1) << "at the first cue";
            }
        }
    }
}

// The air projectile fires at cue 2 (own sounds 8 and 40) and again at cue 1: two shots, both
// counted; with the pool full it plays on without them.
TEST_F(Fighter45, TheAirProjectileFiresTwiceAndLandsIntoACrouch) {
    KitFighter k = fighter45();
    for (int s = 0; s < 3; ++s) {
        KitAnimation& a = k.banks[2][size_t(18 + s)];
        a.frames.resize(4, a.frames[0]);
        a.frames[1].cue = 2;
        a.frames[2].cue = 0;
        a.frames[3].cue = 1;
    }
    for (int full = 0; full < 2; ++full) {
        SCOPED_TRACE(full ? "the pool full" : "two shots");
        load(k);
        obj_shot_pool_init();
        if (full) kit_fill_shot_pool();
        start_move(7, 4, 1);
        v()->airborne = 1;
        v()->floor_y = 0;
        v()->y_fixed = 200 * 0x10000;
        v()->speed_y = 0;
        v()->accel_y = 0;
        step();
        EXPECT_EQ(v()->animation_number, 19);
        while_step(1);
        EXPECT_EQ(v()->projectiles, full ? 0 : 2);
        EXPECT_EQ(shots(87).size(), full ? 0u : 2u);
        v()->accel_y = -0x40000;
        int frames = 0;
        while (v()->state[2] == 7 && frames < 100) {
            step();
            ++frames;
        }
        EXPECT_EQ(v()->state[2], 0);
        EXPECT_EQ(v()->crouching, 1) << "straight to crouching";
        EXPECT_EQ(v()->attacking, 0);
    }
}

TEST_F(Fighter45, TheDiveKickNeedsMoreThan64Up) {
    for (int16_t height : {64, 65}) {
        SCOPED_TRACE(height);
        fighter_set_levels(f45(), 1, 0, 3, 1);
        set_attack(0, 1, 1);
        v()->direction = 1;
        v()->held_for_moves = DOWN;
        v()->floor_y = 0;
        v()->y_fixed = height * 0x10000;
        fighter45_jump_attack_start(f45());
        if (height == 64) {
            EXPECT_NE(v()->attack_posture, 2);
            continue;
        }
        EXPECT_EQ(memcmp(v()->state, "\x01\x00\x05\x00", 4), 0);
        EXPECT_EQ(v()->animation_number, 31);
        fighter45_ground_attack(f45());
        EXPECT_EQ(v()->speed_y, -0x4C000) << "fighter 13's dive";
    }
}

// The close medium punch chains into (3, 32) for a human; the far one cannot; forward makes the
// slide (attack 30, fighter 13's step).
TEST_F(Fighter45, TheCloseMediumPunchChainsTheFarOneCannot) {
    struct Case {
        int16_t distance;
        uint16_t held_for_moves;
        uint8_t r3;
        uint32_t attack;
    };
    for (const Case& c : {Case{47, 0, 3, 2}, Case{48, 0, 1, 3}, Case{10, FORWARD, 2, 30}}) {
        SCOPED_TRACE(c.distance);
        fighter_set_levels(f45(), 1, 0, 5, 0);
        set_attack(0, 0, 1);
        v()->distance = c.distance;
        v()->held_for_moves = c.held_for_moves;
        fighter45_ground_attack(f45());
        ASSERT_EQ(v()->state[3], c.r3);
        EXPECT_EQ(v()->animation_number, c.attack);
        v()->computer = 0;
        v()->connected = 1;
        v()->pressed_saved = HEAVY_PUNCH;
        fighter45_ground_attack(f45());
        if (c.r3 == 3) {
            EXPECT_EQ(v()->state[3], 1);
            EXPECT_EQ(v()->animation_bank, 3);
            EXPECT_EQ(v()->animation_number, 32);
        } else {
            EXPECT_NE(v()->animation_number, 32u);
        }
    }
    fighter_set_levels(f45(), 1, 0, 5, 0);
    set_attack(0, 0, 3);
    const uint32_t model = v()->frame_model;
    fighter45_ground_attack(f45());
    EXPECT_EQ(v()->frame_model, model) << "a strength past heavy starts nothing";
}

// The teleport's travel ends standing at once (no 10-frame stand), with the landing sound.
TEST_F(Fighter45, TheTeleportEndsWithoutStandingStill) {
    SoundCues cues;
    cues.install();
    for (uint16_t move : {8, 15, 16, 17}) {
        SCOPED_TRACE(move);
        start_move(7, move, 0);
        v()->attack_is_kick = 1;
        v()->direction = 1;
        v()->at_wall = 0;
        step();
        EXPECT_EQ(v()->speed_x, 0x80000);
        while_step(1);
        cues.mark();
        const int frames = 1 + while_step(2);
        EXPECT_EQ(frames, 31) << "fighter 13's travel";
        EXPECT_EQ(memcmp(v()->state, "\x01\x00\x00\x00", 4), 0);
        EXPECT_EQ(cues.count(64) + cues.count(65), 1);
    }
}

// Kinds 86-90 by variant run fighter 13's rows 0-4; the init adds the offset in float pixels
// (truncated once); the end scales the owner's size by the group's vanish scale.
TEST_F(Fighter45, TheShotsRunFighter13sRowsByGroup) {
    struct Case {
        uint8_t variant;
        uint32_t kind;
        float vanish;
    };
    const Case cases[] = {{0, 86, 2.0f}, {1, 87, 1.6f}, {3, 88, 2.0f}, {6, 89, 2.0f}, {9, 90, 1.6f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.variant));
        obj_shot_pool_init();
        v()->projectiles = 0;
        v()->faces_right = 1;
        v()->attack_strength = 1;
        v()->x_fixed = 0x8000;
        v()->y_fixed = 0;
        v()->floor_y = -100;
        v()->scale[0] = v()->scale[1] = 0.9f;
        Fighter* shot = fighter45_spawn_projectile(f45(), c.variant);
        ASSERT_NE(shot, nullptr);
        EXPECT_EQ(view(shot)->routine, c.kind);
        EXPECT_EQ(v()->projectiles, 1) << "counted once";
        run_shot(shot);
        const Fighter13ShotRow* row = fighter13_shot_row(c.kind - 86);
        FighterView* s = view(shot);
        EXPECT_EQ(s->speed_x, row->speeds[1][0]);
        EXPECT_EQ(s->speed_y, row->speeds[1][1]);
        EXPECT_EQ(s->x_fixed, int32_t((0.5f + 0.9f * row->ahead) * 65536.0f));
        v()->scale[0] = v()->scale[1] = 1.25f;
        fighter_shot_finish(shot);
        run_shot(shot);
        EXPECT_EQ(v()->projectiles, 0);
        EXPECT_FLOAT_EQ(s->scale[0], 1.25f * c.vanish);
        EXPECT_FLOAT_EQ(s->scale[1], 1.25f * c.vanish);
        EXPECT_EQ(s->frame_model, 300u + 15u + (c.kind - 86));
    }
    EXPECT_EQ(fighter45_spawn_projectile(f45(), 11), nullptr);
}

// A human fighter 45's intro has no glow; a computer's has kind 93, which grows for 90 frames,
// holds 45 and fades for 90 while the intros are not held.
TEST_F(Fighter45, OnlyAComputersIntroHasTheGlow) {
    struct Case {
        uint8_t computer, side;
        uint32_t animation;
        uint8_t turned;
    };
    for (const Case& c : {Case{0, 0, 80, 1}, Case{0, 1, 81, 0}, Case{1, 0, 82, 1}, Case{1, 1, 83, 0}}) {
        SCOPED_TRACE(testing::Message() << "computer " << int(c.computer) << " side " << int(c.side));
        obj_pool_init();
        fighter_set_levels(f45(), 1, 7, 1, 0);
        game()->winner_side = -1;
        v()->computer = c.computer;
        v()->side = c.side;
        v()->faces_right = 1;
        fighter45_intro_pose(f45());
        EXPECT_EQ(v()->animation_number, c.animation);
        EXPECT_EQ(v()->faces_right, c.turned ? 0 : 1);
        EXPECT_EQ(kit_live_objects(c.side, 0, 93), c.computer);
    }
    Object* glow = first_object(0, 93);
    ASSERT_NE(glow, nullptr);
    game()->intros_held = 1;
    kit_module_run_kind(glow); // the init
    EXPECT_FLOAT_EQ(view(glow)->scale[0], 0.0f);
    for (int i = 0; i < 10; ++i)
        kit_module_run_kind(glow);
    EXPECT_FLOAT_EQ(view(glow)->scale[0], 0.0f) << "held with the intros";
    game()->intros_held = 0;
    int frames = 0;
    while (view(glow)->substate == 1 && frames < 400) {
        kit_module_run_kind(glow);
        ++frames;
    }
    EXPECT_EQ(frames, 90 + 45 + 90);
}

TEST_F(Fighter45, TheWinPoseDrawsOnceForItsVoiceAndWaits60) {
    SoundCues cues;
    cues.install();
    cues.install_own();
    fighter_set_levels(f45(), 1, 4, 2, 2);
    v()->faces_right = 1;
    fighter45_win_pose(f45());
    EXPECT_EQ(v()->animation_number, 45);
    EXPECT_EQ(v()->faces_right, 0);
    anim_set_fighter(f45(), 2, 0); // a cue on its second frame
    int draws = 0, frames = 0;
    while (v()->state[3] == 3 && frames < 20) {
        const uint16_t kept = random_pair();
        fighter45_win_pose(f45());
        draws += draws_since(kept);
        ++frames;
    }
    EXPECT_EQ(draws, 1);
    EXPECT_EQ(cues.count_own(18) + cues.count_own(19), 1);
    EXPECT_EQ(v()->wait_timer, 60);
    frames = 0;
    while (v()->state[3] == 4 && frames < 100) {
        fighter45_win_pose(f45());
        ++frames;
    }
    EXPECT_EQ(frames, 60);
}

TEST_F(Fighter45, TheComputersAnswersByMoveAndTheTeleportsDirection) {
    struct Case {
        uint16_t move;
        uint8_t airborne, projectiles;
        uint16_t meter;
        int answer;
        uint8_t attacking_after;
    };
    const Case cases[] = {
        {0, 0, 1, 0, 1, 1},    {1, 0, 1, 0, 0, 1},    {1, 0, 0, 0, 1, 1},    {2, 1, 1, 0, 1, 1},
        {3, 0, 0, 0, 0, 1},    {3, 1, 0, 0, 1, 1},    {4, 1, 0, 0, 1, 1},    {4, 1, 1, 0, 0, 1},
        {5, 0, 0, 56, 1, 1},   {5, 0, 1, 56, 0, 1},   {6, 0, 0, 168, 0, 1},  {7, 0, 1, 56, 1, 1},
        {9, 1, 0, 56, 1, 1},   {9, 0, 0, 56, 0, 1},   {10, 0, 1, 0, 0, 1},   {11, 0, 0, 168, 1, 0},
        {11, 0, 0, 167, 0, 0}, {12, 0, 0, 168, 1, 1}, {12, 0, 0, 0, 0, 1},   {13, 0, 0, 0, 1, 0},
        {14, 0, 0, 0, 1, 0},   {18, 0, 0, 0, 1, 0},   {19, 0, 0, 168, 0, 1}, {300, 0, 0, 168, 0, 1},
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
        EXPECT_EQ(fighter45_cpu_move_ready(f45()), c.answer);
        EXPECT_EQ(v()->attacking, c.attacking_after);
    }
    for (uint16_t move : {8, 15, 16, 17}) {
        for (int walk = 0; walk < 2; ++walk) {
            SCOPED_TRACE(testing::Message() << "move " << move << " walk " << walk);
            v()->move_number = move;
            v()->computer_walk_direction = uint8_t(walk);
            v()->faces_right = 1;
            v()->attack_strength = 0;
            v()->attack_is_kick = 0;
            v()->attacking = 1;
            EXPECT_EQ(fighter45_cpu_move_ready(f45()), 1);
            EXPECT_EQ(v()->direction, walk ^ 1);
            EXPECT_EQ(v()->attack_is_kick, 1) << "the kick form at strength 0";
            EXPECT_EQ(v()->attacking, 0);
        }
    }
}

TEST_F(Fighter45, MovesEffectTypesAndStepsPastTheirTablesRunNothing) {
    start_move(7, 19, 0);
    const uint32_t model = v()->frame_model;
    step();
    EXPECT_EQ(memcmp(v()->state, "\x01\x00\x07\x00", 4), 0);
    EXPECT_EQ(v()->frame_model, model);
    start_move(7, 8, 0, 3); // a step past the teleport's three
    step();
    EXPECT_EQ(v()->state[3], 3);
    EXPECT_EQ(v()->frame_model, model);
    obj_pool_init();
    for (uint32_t type : {1u, 2u, 9u, 255u})
        fighter45_spawn_effect(f45(), type);
    for (uint32_t kind = 91; kind <= 98; ++kind)
        EXPECT_EQ(kit_live_objects(0, 0, kind) + kit_live_objects(0, 2, kind), 0) << kind;
    kit_fill_object_pool(0);
    fighter45_spawn_effect(f45(), 6); // nothing with the pool full
    fighter45_setup(f45());
    EXPECT_EQ(kit_live_objects(0, 0, 95) + kit_live_objects(0, 0, 91) + kit_live_objects(0, 0, 98), 0);
}

} // namespace

namespace {

// The engine's rule on a knock-out by the finish: the fighter knocked out by a fighter 45 whose
// character_flag is set plays no knock-out voice; any other knock-out plays it once.
class Fighter45Voice : public KitModuleTest {
  protected:
    void SetUp() override {
        KitModuleTest::SetUp();
        load(fighter45(), 45); // side 1 of the same number: its own sounds are heard
    }
};

TEST_F(Fighter45Voice, AKnockOutByTheFinishPlaysNoKnockOutVoice) {
    SoundCues cues;
    cues.install();
    cues.install_own();
    for (int flag = 0; flag < 2; ++flag) {
        SCOPED_TRACE(flag ? "knocked out by the finish" : "knocked out otherwise");
        v()->character_flag = uint8_t(flag);
        FighterView* o = fighter(1);
        o->knockout_stage = 3;
        o->knockout_timer = 1;
        o->hit_reaction = 0;
        cues.mark();
        fighter_control_and_step(record(1));
        EXPECT_EQ(o->knockout_stage, 4);
        EXPECT_EQ(cues.count_own(0, 1), flag ? 0 : 1);
    }
}

} // namespace

namespace {

class Fighter45Objects : public KitModuleTest {
  protected:
    void SetUp() override {
        KitModuleTest::SetUp();
        load(fighter45());
    }
    static Object* only(uint32_t kind, uint8_t item) {
        const LayerObjects* lists = reinterpret_cast<const LayerObjects*>(gmem_layer_objects());
        for (Object* o = lists->first[0]; o; o = view(o)->next)
            if (view(o)->routine == kind && view(o)->item == item) return o;
        return nullptr;
    }
};

// The drop's two images slide apart (item 1 the other way), fade and end after 32 frames; they
// hold still while the owner's opponent flashes.
TEST_F(Fighter45Objects, TheDropsImagesSlideApartAndEndAfter32Frames) {
    obj_pool_init();
    v()->x_fixed = 0;
    fighter45_spawn_effect(record(0), 6);
    Object* images[2] = {only(95, 0), only(95, 1)};
    ASSERT_TRUE(images[0] && images[1]);
    for (Object* o : images)
        kit_module_run_kind(o); // the init
    EXPECT_EQ(view(images[0])->effect_speed_x, 0x30000);
    EXPECT_EQ(view(images[1])->effect_speed_x, -0x30000);
    EXPECT_EQ(view(images[0])->effect_accel_x, -0x3000);
    EXPECT_EQ(view(images[1])->effect_accel_x, 0x3000);
    fighter(1)->super_flash = 1;
    kit_module_run_kind(images[0]);
    EXPECT_EQ(view(images[0])->place_x, 0u) << "held during the flash";
    fighter(1)->super_flash = 0;
    int frames = 0;
    while (view(images[0])->substate == 1 && frames < 100) {
        kit_module_run_kind(images[0]);
        kit_module_run_kind(images[1]);
        if (frames == 16) {
            EXPECT_GT(int32_t(view(images[0])->place_x), 0) << "apart";
            EXPECT_LT(int32_t(view(images[1])->place_x), 0);
        }
        ++frames;
    }
    EXPECT_EQ(frames, 33) << "the frame its timer was 0";
    EXPECT_EQ(view(images[0])->active, 0);
    EXPECT_EQ(view(images[0])->effect_speed_x, 0x30000 - 33 * 0x3000) << "slowed past 0 and back";
    EXPECT_FLOAT_EQ(view(images[0])->colour[0], 1.0f - 33 * 0.03125f);
}

// The finish's fade-out (kind 96) keeps to its owner's place, 4 x its scale further right when
// it faces right, until its animation ends.
TEST_F(Fighter45Objects, TheFinishsFadeFollowsItsOwner) {
    for (int facing = 0; facing < 2; ++facing) {
        obj_pool_init();
        v()->faces_right = uint8_t(facing);
        v()->scale[0] = 1.5f;
        v()->x_fixed = 10 * 0x10000;
        fighter45_spawn_effect(record(0), 8);
        Object* fade = only(96, 8);
        ASSERT_NE(fade, nullptr);
        kit_module_run_kind(fade);
        v()->x_fixed = 20 * 0x10000;
        kit_module_run_kind(fade);
        EXPECT_EQ(int32_t(view(fade)->place_x), 20 * 0x10000 + (facing ? 6 * 0x10000 : 0));
        int frames = 0;
        while (view(fade)->substate == 1 && frames < 20) {
            kit_module_run_kind(fade);
            ++frames;
        }
        EXPECT_EQ(view(fade)->substate, 2);
        EXPECT_EQ(view(fade)->active, 0);
    }
}

// The throw turns round into (2, 46) for a kick throw, (2, 45) for a punch throw, then runs
// fighter 13's grab (entries 63 and 62) and its end.
TEST_F(Fighter45Objects, TheThrowsStartByKind) {
    for (uint8_t kind : {uint8_t(0), uint8_t(1)}) {
        fighter_set_levels(record(0), 1, 0, 9, 0);
        v()->throw_kind = kind;
        v()->faces_right = 1;
        fighter45_throw_steps(record(0));
        EXPECT_EQ(v()->state[3], 1);
        EXPECT_EQ(v()->faces_right, 0);
        EXPECT_EQ(v()->animation_bank, 2);
        EXPECT_EQ(v()->animation_number, kind ? 46u : 45u);
    }
}

} // namespace
