// Fighter 27's module on builder fighters: the row and its kinds, the dive kick's height and
// landing, the normals by distance and held direction, the check order and move 2's follow-up,
// the kick flurry's count, the grabs' holds (hits, meter, sounds), the held shots' lives, pauses
// and counts, the computer's answers, the intros and win poses, the effects placed by the
// owner's frames, the background figure against fighter 16 (places by stage and side, a full
// list, flashes, its reactions and draws), the random draws and the tables' bounds; a fight with
// its moves gives the same bytes twice and through a save.
#include "game/effects/matchobj.h"
#include "game/effects/stage_parts.h"
#include "game/fighters/command.h"
#include "game/fighters/engine.h"
#include "game/fighters/fighter.h"
#include "game/fighters/fighter_views.h"
#include "game/fighters/hit.h"
#include "game/fighters/modules/fighter27.h"
#include "game/fighters/modules/module_list.h"
#include "game/fighters/modules/module_steps.h"
#include "game/fighters/modules/tests/module_log_watch.h"
#include "game/fighters/tests/sound_cues.h"
#include "game/testkit/kit_cpu.h"
#include "game/testkit/kit_fight.h"
#include "game/testkit/kit_module_test.h"
#include "runtime/anim.h"
#include "runtime/game_tables.h"
#include "runtime/gmem.h"
#include "runtime/objects.h"
#include <algorithm>
#include <string.h>
#include <vector>

namespace {

enum : uint8_t { HELD_CUE = 0xFF };

// Fighter 27 with 80 special animations (three frames of 2 that end, a cue of 1 on the middle
// one, model 200 + n), bank 0 up to 91, its own normals 30-32, 60 object and 12 boxed
// animations of two frames, and hit rows up to 90 (copies of row 1: a throw reaches 30 ahead).
KitFighter fighter27(void) {
    KitFighter k = kit_fighter_standard(27);
    k.banks[2] = kit_animations(80, 3, 2, 200, 1);
    while (k.banks[0].size() < 91)
        k.banks[0].push_back(kit_animations(1, 4, 2)[0]);
    while (k.banks[3].size() < 33)
        k.banks[3].push_back(k.banks[3][0]);
    k.object_animations = kit_animations(60, 2, 2, 300);
    k.boxed_animations = kit_animations(12, 2, 2, 300);
    k.hits.resize(90, k.hits[1]);
    return k;
}

// An animation of one frame of 1 that loops, carrying the cue given.
KitAnimation looping(uint8_t cue) {
    KitAnimation a = kit_animations(1, 1, 1)[0];
    a.frames[0].cue = cue;
    a.frames[0].flags = 0;
    a.loop_to = 0;
    return a;
}

class Fighter27 : public KitModuleTest {
  protected:
    void SetUp() override {
        KitModuleTest::SetUp();
        load(fighter27());
        set_random(0x2727);
        kit_module_screen(-400, 400);
        v()->groove = 0;
    }
    static Fighter* f27() { return record(0); }
    static void step() { fighter27_special_steps(f27()); }
    static void run_objects(uint32_t first = 198, uint32_t last = 205) {
        std::vector<Object*> all;
        for (uint32_t kind = first; kind <= last; ++kind)
            for (Object* o : objects_of_kind(kind))
                all.push_back(o);
        for (Object* o : all)
            kit_module_run_kind(o);
    }
    // The opponent standing within the grabs' reach (30 ahead) or out of it.
    static void opponent_at(int32_t x) {
        fighter(1)->x_fixed = v()->x_fixed + x * 0x10000;
        fighter(1)->faces_right = 0;
    }
    static void feed_check(const std::vector<uint16_t>& words) {
        uint16_t before = 0;
        for (uint16_t w : words) {
            kit_module_buttons(w, before, uint16_t(before & ~w));
            v()->held_for_moves = w;
            before = w;
            fighter27_command_check(f27());
        }
    }
};

TEST_F(Fighter27, TheModuleIsRegisteredForItsRowAndItsElevenKinds) {
    EXPECT_EQ(fighter_descriptors[27]->setup, fighter27_setup);
    EXPECT_EQ(fighter_descriptors[27]->intro_pose, fighter27_intro_pose);
    EXPECT_EQ(fighter_descriptors[27]->jump_attack_start, fighter27_jump_attack_start);
    EXPECT_EQ(fighter_descriptors[27]->cpu_special_steps, nullptr) << "a computer runs slot 7";
    EXPECT_EQ(fighter_descriptors[27]->lose_pose, nullptr);
    EXPECT_EQ(fighter27_module.kind_count, 11u);
    for (uint32_t kind = 198; kind <= 208; ++kind)
        EXPECT_NE(ObjectKindTable[kind], nullptr) << kind;
}

// A heavy jump kick with down held more than 80 above the floor is the dive kick, 32 forward.
TEST_F(Fighter27, TheDiveKickNeedsAHeavyKickWithDownMoreThan80AboveTheFloor) {
    struct Case {
        const char* name;
        int16_t height;
        uint8_t kick, strength;
        uint16_t held;
        int dive;
    };
    const Case cases[] = {
        {"at 80", 80, 1, 2, DOWN, 0},
        {"at 81", 81, 1, 2, DOWN, 1},
        {"at 81, down-forward", 81, 1, 2, DOWN_FORWARD, 1},
        {"no down", 120, 1, 2, FORWARD, 0},
        {"a medium kick", 120, 1, 1, DOWN, 0},
        {"a heavy punch", 120, 0, 2, DOWN, 0},
    };
    for (int facing = 0; facing < 2; ++facing)
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.name << (facing ? ", facing right" : ", facing left"));
            fighter_set_levels(f27(), 1, 0, 3, 1);
            v()->faces_right = uint8_t(facing);
            v()->direction = 0;
            v()->floor_y = 0;
            v()->x_fixed = 0;
            v()->y_fixed = c.height * 0x10000;
            v()->attack_posture = 0;
            set_attack(0, c.kick, c.strength);
            v()->held_for_moves = c.held;
            fighter27_jump_attack_start(f27());
            if (c.dive) {
                EXPECT_EQ(v()->attack_posture, 2);
                EXPECT_EQ(v()->state[2], 5);
                EXPECT_EQ(v()->state[3], 0);
                EXPECT_EQ(v()->animation_number, 30u);
                EXPECT_EQ(v()->x_fixed, (facing ? 32 : -32) * 0x10000);
            } else {
                EXPECT_EQ(v()->state[2], 3);
                EXPECT_EQ(v()->state[3], 3);
                EXPECT_EQ(v()->animation_number, uint32_t((c.kick ? 21 : 18) + c.strength));
                EXPECT_EQ(v()->x_fixed, 0);
            }
        }
}

// The dive's landing: 7 frames of wait after a super jump's kick (jump kind 255), none else;
// the jump kind is 0 after both.
TEST_F(Fighter27, ADiveKickLandingAfterASuperJumpWaitsSevenFrames) {
    for (uint8_t kind : {uint8_t(255), uint8_t(0), uint8_t(1)}) {
        SCOPED_TRACE(int(kind));
        fighter_set_levels(f27(), 1, 0, 5, 0);
        set_attack(2, 1, 2);
        v()->jump_kind = kind;
        v()->airborne = 1;
        v()->floor_y = 0;
        v()->y_fixed = 100 * 0x10000;
        fighter_start_attack(f27(), 30);
        for (int i = 0; i < 80 && v()->state[3] < 2; ++i)
            fighter27_ground_attack(f27());
        ASSERT_EQ(v()->state[3], 2);
        EXPECT_EQ(v()->animation_number, 31u);
        EXPECT_EQ(v()->airborne, 0);
        EXPECT_EQ(v()->jump_kind, 0);
        EXPECT_EQ(v()->wait_timer, kind == 255 ? 7 : 0);
        const uint8_t timer = v()->frame_timer;
        int still = 0;
        while (v()->frame_timer == timer && still < 20) {
            fighter27_ground_attack(f27());
            if (v()->frame_timer == timer) ++still;
        }
        EXPECT_EQ(still, kind == 255 ? 7 : 0) << "frames before the landing animation steps";
    }
}

TEST_F(Fighter27, TheNormalsChooseByDistanceStrengthAndHeldDirection) {
    struct Case {
        const char* name;
        uint8_t posture, kick, strength;
        uint16_t distance, held;
        uint8_t r3;
        int attack;
        int32_t speed_x; // facing right
    };
    const Case cases[] = {
        {"light punch at 31", 0, 0, 0, 31, 0, 1, 0, 0},
        {"light punch at 32", 0, 0, 0, 32, 0, 1, 1, 0},
        {"heavy punch at 57", 0, 0, 2, 57, 0, 1, 4, 0},
        {"heavy punch at 58", 0, 0, 2, 58, 0, 1, 5, 0},
        {"light kick at 48", 0, 1, 0, 48, 0, 1, 7, 0},
        {"medium kick at 49", 0, 1, 1, 49, 0, 1, 8, 0},
        {"medium kick at 50", 0, 1, 1, 50, 0, 1, 9, 0},
        {"medium kick, forward, close", 0, 1, 1, 0, FORWARD, 3, 32, 0x30000},
        {"medium kick, forward, far", 0, 1, 1, 300, FORWARD, 3, 32, 0x30000},
        {"heavy kick at 51", 0, 1, 2, 51, FORWARD, 1, 10, 0},
        {"heavy far kick, forward", 0, 1, 2, 52, FORWARD, 2, 11, 0x30000},
        {"heavy far kick, back", 0, 1, 2, 52, BACK, 2, 11, -0x30000},
        {"heavy far kick, nothing", 0, 1, 2, 52, 0, 2, 11, 0},
        {"crouching medium punch", 1, 0, 1, 0, 0, 1, 13, 0},
        {"crouching heavy kick", 1, 1, 2, 0, 0, 1, 17, 0},
    };
    for (int facing = 0; facing < 2; ++facing)
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.name << (facing ? ", facing right" : ", facing left"));
            fighter_set_levels(f27(), 1, 0, 5, 0);
            v()->faces_right = uint8_t(facing);
            v()->speed_x = v()->accel_x = 0;
            set_attack(c.posture, c.kick, c.strength);
            v()->distance = c.distance;
            v()->held_for_moves = c.held;
            fighter27_ground_attack(f27());
            EXPECT_EQ(v()->state[3], c.r3);
            EXPECT_EQ(v()->animation_number, uint32_t(c.attack));
            EXPECT_EQ(v()->speed_x, facing ? c.speed_x : -c.speed_x);
            if (c.r3 < 2) continue;
            // Steps 2 and 3 move on their frames (the builder's normals carry no cue: the far
            // kick moves, the forward kick stands still).
            const int32_t x = v()->x_fixed;
            fighter27_ground_attack(f27());
            EXPECT_EQ(v()->x_fixed - x, c.r3 == 2 ? (facing ? c.speed_x : -c.speed_x) : 0);
        }
}

// Super 3's command holds move 1's: with the gauge for it the super starts, else move 1.
TEST_F(Fighter27, TheCheckOrderPutsSuper3OverMove1AndMove9OverMove6) {
    struct Case {
        const char* name;
        std::vector<uint16_t> words;
        int16_t meter;
        uint16_t move;
        uint8_t r2;
    };
    const Case cases[] = {
        {"d df f d df+P, a gauge",
         {DOWN, DOWN_FORWARD, FORWARD, DOWN, DOWN_FORWARD | LIGHT_PUNCH},
         100,
         3,
         8},
        {"d df f d df+P, none", {DOWN, DOWN_FORWARD, FORWARD, DOWN, DOWN_FORWARD | LIGHT_PUNCH}, 0, 1, 7},
        {"f df d db b f+P", {FORWARD, DOWN_FORWARD, DOWN, DOWN_BACK, BACK, FORWARD | LIGHT_PUNCH}, 0, 9, 7},
        {"f df d db b+K", {FORWARD, DOWN_FORWARD, DOWN, DOWN_BACK, BACK | LIGHT_KICK}, 0, 6, 7},
        {"d df f+K", {DOWN, DOWN_FORWARD, FORWARD | LIGHT_KICK}, 0, 2, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reset_records();
        load(fighter27());
        v()->groove = 0;
        v()->meter = c.meter;
        v()->move_number = 0xFF;
        feed_check(c.words);
        EXPECT_EQ(v()->move_number, c.move);
        EXPECT_EQ(v()->state[2], c.r2);
    }
}

// Move 2's follow-up counts only after a connection; it keeps the kick's strength and records
// its own, and the check goes on (the taunt is tested after it).
TEST_F(Fighter27, MoveTwosFollowUpNeedsAConnectionAndKeepsTheKicksStrength) {
    for (uint8_t connected : {uint8_t(0), uint8_t(1)}) {
        SCOPED_TRACE(int(connected));
        reset_records();
        load(fighter27());
        start_move(7, 2, 0, 1);
        v()->fighter27_follow_up = 0;
        v()->connected = connected;
        feed_check({DOWN, DOWN, UP | HEAVY_KICK, 0});
        EXPECT_EQ(v()->fighter27_follow_up, connected);
        EXPECT_EQ(v()->attack_strength, 0) << "the first kick's strength stays";
        EXPECT_EQ(v()->move_number, 2);
        if (!connected) continue;
        EXPECT_EQ(v()->fighter27_follow_up_strength, 2);
        anim_set_fighter(f27(), 2, 8);
        step();
        EXPECT_EQ(v()->state[3], 2);
        EXPECT_EQ(v()->animation_number, 62u) << "the dash by the follow-up's strength";
        EXPECT_EQ(v()->speed_x, 0x38000);
        while (v()->state[3] == 2)
            step();
        EXPECT_EQ(v()->animation_number, 65u);
        EXPECT_EQ(v()->speed_y, 0x68000) << "the jump of the follow-up's strength";
    }
}

// Move 6: 2, 4 or 6 kicks, one a cue; two kicks pressed again make the next cue the last.
TEST_F(Fighter27, TheKickFlurryGivesTwoFourOrSixKicksAndTwoKicksAgainEndIt) {
    KitFighter k = fighter27();
    for (int n : {21, 22, 23})
        k.banks[2][size_t(n)] = looping(1);
    load(k);
    for (uint8_t s = 0; s < 3; ++s) {
        SCOPED_TRACE(int(s));
        start_move(7, 6, s);
        step();
        int kicks = 0;
        for (int i = 0; i < 40 && v()->state[3] == 1; ++i) {
            step();
            ++kicks;
        }
        EXPECT_EQ(kicks, 2 * s + 2);
        EXPECT_EQ(v()->animation_number, 24u + s);
    }
    start_move(7, 6, 2);
    step();
    step(); // one kick
    kit_module_buttons(LIGHT_KICK | MEDIUM_KICK, 0, 0);
    step();
    EXPECT_EQ(v()->state[3], 2) << "the second kick was the last";
}

// Move 10 at each level: a hit every 3 frames from the hold's first, the first with the victim's
// meter (throw_hit), later ones without; sound 44 at the grab and after 15, 30 and 45 frames.
TEST_F(Fighter27, TheLongGrabHitsEveryThreeFramesAndVoicesFourTimes) {
    SoundCues cues;
    cues.install();
    cues.install_own();
    const int holds[] = {60, 90, 102};
    for (uint8_t level = 0; level < 3; ++level) {
        SCOPED_TRACE(int(level));
        reset_records();
        load(fighter27());
        opponent_at(30);
        start_move(8, 10, level, 2);
        anim_set_fighter(f27(), 2, 45 + level);
        cues.mark();
        for (int i = 0; i < 6 && v()->state[3] == 2; ++i)
            step();
        ASSERT_EQ(v()->state[3], 3) << "the grab took hold";
        EXPECT_EQ(cues.count_own(44), 1);
        EXPECT_EQ(v()->fighter27_hit_counted, 0);
        EXPECT_EQ(fighter(1)->state[1], 3) << "the victim held";
        fighter(1)->meter = 0;
        fighter(1)->groove = 0;
        fighter(1)->health = 30000;
        std::vector<int> hit_frames, meter_frames;
        std::vector<int> voices;
        int frames = 0;
        while (v()->state[3] == 3 && frames < 200) {
            fighter(1)->hit = nullptr;
            const int16_t meter = fighter(1)->meter;
            cues.mark();
            step();
            ++frames;
            if (fighter(1)->hit) {
                hit_frames.push_back(frames);
                EXPECT_EQ(fighter(1)->hit, hit_data_row(f27(), 66u + level));
            }
            if (fighter(1)->meter != meter) meter_frames.push_back(frames);
            if (cues.count_own(44)) voices.push_back(frames);
            EXPECT_EQ(fighter(1)->stun_effect_shown, 3);
        }
        EXPECT_EQ(frames, holds[level]);
        ASSERT_FALSE(hit_frames.empty());
        EXPECT_EQ(hit_frames.front(), 1);
        EXPECT_EQ(hit_frames.size(), size_t((holds[level] + 2) / 3));
        for (size_t i = 1; i < hit_frames.size(); ++i)
            EXPECT_EQ(hit_frames[i] - hit_frames[i - 1], 3);
        EXPECT_EQ(meter_frames, std::vector<int>{1}) << "only the first hit gives the victim meter";
        EXPECT_EQ(v()->fighter27_hit_counted, 1);
        EXPECT_EQ(voices, (std::vector<int>{15, 30, 45}));
        EXPECT_EQ(v()->animation_number, 48u + level);
    }
}

// Move 9 holds 60 frames, hits at each cue of its hold and plays sound 42 once; a refused grab
// plays its miss with sound 14.
TEST_F(Fighter27, TheCommandGrabHoldsSixtyFramesWithOneVoiceAndMissesOutOfReach) {
    SoundCues cues;
    cues.install();
    cues.install_own();
    KitFighter k = fighter27();
    k.banks[2][36].frames[1].mark = 1;
    load(k);
    for (int reach = 0; reach < 2; ++reach) {
        SCOPED_TRACE(reach ? "within reach" : "out of reach");
        start_move(7, 9, 0);
        opponent_at(reach ? 30 : 120);
        cues.mark();
        for (int i = 0; i < 8 && v()->state[3] <= 1; ++i)
            step();
        if (!reach) {
            EXPECT_EQ(v()->state[3], 4);
            EXPECT_EQ(v()->animation_number, 42u);
            EXPECT_EQ(cues.count_own(14), 1);
            continue;
        }
        ASSERT_EQ(v()->state[3], 2);
        int frames = 0, hits = 0;
        while (v()->state[3] == 2 && frames < 100) {
            fighter(1)->hit = nullptr;
            step();
            ++frames;
            hits += fighter(1)->hit == hit_data_row(f27(), 81);
        }
        EXPECT_EQ(frames, 60);
        EXPECT_GT(hits, 0) << "a hit at the hold's cues";
        EXPECT_EQ(cues.count_own(42), 1);
        EXPECT_EQ(v()->animation_number, 39u);
        EXPECT_EQ(fighter(1)->stun_effect_shown, 0);
    }
}

// The held shots: each lives while its owner holds it out (the state and every cue bit), gives
// the count and newest_shot back at its end step, and the move waits for that.
TEST_F(Fighter27, TheHeldShotsLiveWhileTheirOwnersStateHoldsThemOut) {
    struct Case {
        const char* name;
        uint8_t index, owner_r2;
        uint16_t move;
        uint8_t cue;
        int lives; // frames of main before the end step
    };
    const Case cases[] = {
        {"206 at r2 7, cue 255", 0, 7, 0, HELD_CUE, 10},
        {"206 at r2 8 (a computer's move 0)", 0, 8, 0, HELD_CUE, 1},
        {"207 at r2 8 (a computer's move 1)", 1, 8, 1, HELD_CUE, 1},
        {"206 at r2 7, cue 1", 0, 7, 0, 1, 1},
        {"207 at r2 7", 1, 7, 1, HELD_CUE, 10},
        {"208 at r2 8, move 3", 2, 8, 3, HELD_CUE, 60},
        {"208 at r2 8, move 4", 2, 8, 4, HELD_CUE, 60},
        {"208 at r2 8, move 5", 2, 8, 5, HELD_CUE, 1},
        {"208 at r2 7", 2, 7, 3, HELD_CUE, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        obj_shot_pool_init();
        start_move(c.owner_r2, c.move, 0, 2);
        v()->projectiles = 0;
        v()->newest_shot = nullptr;
        Fighter* shot = fighter27_spawn_shot(f27(), c.index);
        ASSERT_NE(shot, nullptr);
        EXPECT_EQ(v()->projectiles, 1);
        EXPECT_EQ(v()->newest_shot, shot);
        EXPECT_EQ(v()->projectile, shot);
        run_shot(shot); // init
        int frames = 0;
        while (view(shot)->state[0] == 1 && frames < 100) {
            v()->frame_cue = c.cue;
            run_shot(shot);
            ++frames;
        }
        EXPECT_EQ(frames, c.lives);
        run_shot(shot); // the end step
        EXPECT_EQ(v()->projectiles, 0);
        EXPECT_EQ(v()->newest_shot, nullptr);
        EXPECT_EQ(v()->projectile, nullptr);
    }
    // Move 0's wait: on at once when the shot is gone, held while it is named.
    start_move(7, 0, 1, 2);
    Fighter* other = reinterpret_cast<Fighter*>(obj_alloc_shot(nullptr, SHOT_LIST_BYTE, LINK_FRONT));
    v()->newest_shot = other;
    step();
    EXPECT_EQ(v()->state[3], 2);
    v()->newest_shot = nullptr;
    step();
    EXPECT_EQ(v()->state[3], 3);
    EXPECT_EQ(v()->animation_number, 67u);
}

// After a connection kinds 206 and 207 finish their pause even when the owner is hit; 208 ends
// at once. With the pool full nothing is made or counted and newest_shot keeps none.
TEST_F(Fighter27, AHitOwnerEndsTheDischargeAtOnceButThePalmsPauseRunsOut) {
    for (uint8_t index = 0; index < 3; ++index) {
        SCOPED_TRACE(int(index));
        obj_shot_pool_init();
        start_move(index == 2 ? 8 : 7, index == 2 ? 3 : 0, 0, 2);
        v()->special_move_flag = 0;
        Fighter* shot = fighter27_spawn_shot(f27(), index);
        run_shot(shot);
        view(shot)->state[1] = 1; // the hit handling's mark of a connection
        view(shot)->collides = 2;
        v()->frame_cue = HELD_CUE;
        v()->special_move_flag = 1;
        int frames = 0;
        while (view(shot)->state[0] == 1 && frames < 20) {
            run_shot(shot);
            ++frames;
        }
        const int pause = index == 0 ? 4 : 2;
        // The pause: its first frame, its count down and the re-arm; then the hit owner's end.
        EXPECT_EQ(frames, index == 2 ? 1 : pause + 2);
        EXPECT_EQ(view(shot)->collides, 2);
        EXPECT_EQ(view(shot)->active, 0);
    }
    obj_shot_pool_init();
    kit_fill_shot_pool();
    v()->projectiles = 0;
    v()->newest_shot = nullptr;
    EXPECT_EQ(fighter27_spawn_shot(f27(), 0), nullptr);
    EXPECT_EQ(v()->projectiles, 0);
    EXPECT_EQ(v()->newest_shot, nullptr);
    EXPECT_EQ(v()->projectile, nullptr);
}

// A shot of 206 with health s takes s + 1 hits; the pause re-arms it (collides 1, the box row).
TEST_F(Fighter27, ThePalmShotReArmsAfterItsPause) {
    obj_shot_pool_init();
    start_move(7, 0, 2, 2);
    Fighter* shot = fighter27_spawn_shot(f27(), 0);
    run_shot(shot);
    EXPECT_EQ(view(shot)->health, 2);
    EXPECT_EQ(view(shot)->action_timer, 14);
    view(shot)->state[1] = 1;
    view(shot)->collides = 2;
    v()->frame_cue = HELD_CUE;
    for (int i = 0; i < 5; ++i)
        run_shot(shot);
    EXPECT_EQ(view(shot)->collides, 1);
    EXPECT_EQ(view(shot)->state[1], 0);
    EXPECT_EQ(view(shot)->state[0], 1);
}

TEST_F(Fighter27, TheComputersAnswersByMove) {
    struct Ready {
        uint16_t move;
        int16_t meter;
        uint8_t attacking_after;
        int answer;
        uint16_t runs;
    };
    const Ready rows[] = {{0, 0, 1, 1, 0},   {1, 0, 1, 1, 1},     {2, 0, 1, 1, 2},     {3, 0, 1, 0, 3},
                          {3, 100, 1, 1, 3}, {4, 100, 1, 1, 3},   {4, 0, 1, 0, 4},     {5, 0, 0, 1, 5},
                          {6, 0, 1, 1, 6},   {7, 100, 1, 1, 7},   {8, 0, 1, 1, 8},     {9, 0, 0, 1, 9},
                          {10, 0, 0, 0, 10}, {10, 100, 0, 1, 10}, {11, 100, 1, 0, 11}, {40, 100, 1, 0, 40}};
    for (const Ready& r : rows) {
        SCOPED_TRACE(testing::Message() << "move " << r.move << " meter " << r.meter);
        v()->move_number = r.move;
        v()->meter = r.meter;
        v()->attacking = 1;
        v()->attack_strength = 0;
        v()->projectiles = 1;
        EXPECT_EQ(fighter27_cpu_move_ready(f27()), r.answer);
        EXPECT_EQ(v()->move_number, r.runs);
        EXPECT_EQ(v()->attacking, r.attacking_after);
    }
}

TEST_F(Fighter27, TheIntrosByOpponentAndTheWinPoseByDraw) {
    struct Intro {
        uint8_t opponent, mark;
        int winner;
        uint32_t animation; // 0: stands at once
    };
    const Intro intros[] = {{16, 0, 0, 80}, {37, 1, 1, 80}, {5, 1, 1, 81}, {5, 0, 0, 36}, {5, 0, 1, 0}};
    for (const Intro& c : intros) {
        SCOPED_TRACE(testing::Message() << "intro against " << int(c.opponent));
        fighter_set_levels(f27(), 1, 4, 0, 0);
        fighter(1)->character = c.opponent;
        fighter(1)->character_mark = c.mark;
        game()->winner_side = c.winner ? int8_t(v()->side) : int8_t(-1);
        fighter27_intro_pose(f27());
        EXPECT_EQ(v()->animation_number, c.animation);
        EXPECT_EQ(v()->state[3], c.animation ? 1 : 0);
    }
    // Against 37 the animation holds for 62 frames before it steps.
    fighter_set_levels(f27(), 1, 4, 0, 0);
    fighter(1)->character = 37;
    game()->winner_side = -1;
    fighter27_intro_pose(f27());
    const uint8_t timer = v()->frame_timer;
    for (int i = 0; i < 62; ++i)
        fighter27_intro_pose(f27());
    EXPECT_EQ(v()->frame_timer, timer);
    fighter27_intro_pose(f27());
    EXPECT_NE(v()->frame_timer, timer);

    SoundCues cues;
    cues.install();
    cues.install_own();
    // Its pair table: row 6 plays own 60, the other rows nothing.
    uint16_t pair_rows[8][2];
    for (auto& row : pair_rows) {
        row[0] = 0xFFFF;
        row[1] = 0;
    }
    pair_rows[6][0] = 60;
    ASSERT_EQ(game_data_test_fill_table(game_table_burst_sounds(), pair_rows, sizeof pair_rows), 1);
    std::vector<const uint8_t*> pair_tables(48, nullptr);
    pair_tables[27] = game_table_burst_sounds();
    ASSERT_EQ(game_data_test_fill_table(game_table_character_voices(), pair_tables.data(),
                                        pair_tables.size() * sizeof(void*)),
              1);
    struct Win {
        uint8_t opponent, mark, draw;
        uint32_t animation;
        int sound19;
        int effect;
    };
    const Win wins[] = {{5, 1, 0, 47, 0, 0},  {5, 1, 7, 47, 0, 0},  {5, 0, 3, 44, 0, 0},
                        {5, 0, 9, 47, 0, 0},  {5, 0, 15, 47, 0, 0}, {5, 0, 1, 45, 1, 0},
                        {5, 0, 10, 48, 1, 0}, {5, 0, 2, 46, 0, 1},  {5, 0, 11, 49, 0, 1},
                        {37, 0, 4, 45, 0, 0}, {37, 1, 0, 45, 0, 0}, {5, 0, 200, 47, 0, 0}};
    for (const Win& c : wins) {
        SCOPED_TRACE(testing::Message() << "win against " << int(c.opponent) << " draw " << int(c.draw));
        obj_pool_init();
        fighter_set_levels(f27(), 1, 4, 0, 2);
        fighter(1)->character = c.opponent;
        fighter(1)->character_mark = c.mark;
        v()->win_pose_draw = c.draw;
        cues.mark();
        fighter27_win_pose(f27());
        EXPECT_EQ(v()->animation_number, c.animation);
        EXPECT_EQ(v()->state[3], 3);
        EXPECT_EQ(cues.count_own(19), c.sound19);
        EXPECT_EQ(cues.count_own(60), c.opponent == 37 ? 1 : 0) << "row 6 of its pair table against 37";
        EXPECT_EQ(objects_of_kind(201).size(), size_t(c.effect));
    }
}

// Kind 203 takes its place and visibility from byte 12 of the owner's frame: 0 hides it for the
// frame, 255 ends it; a place past the table reads its last entry.
TEST_F(Fighter27, TheFrameEffectIsHiddenOnByteZeroAndEndsOn255) {
    KitFighter k = fighter27();
    KitAnimation a = kit_animations(1, 5, 1)[0];
    const uint8_t bytes[] = {1, 0, 3, 200, 255};
    for (size_t i = 0; i < 5; ++i)
        a.frames[i].tail[0] = bytes[i];
    k.banks[2][5] = a;
    load(k);
    obj_pool_init();
    start_move(7, 1, 0, 1);
    v()->faces_right = 1;
    v()->x_fixed = 0;
    v()->y_fixed = 0;
    anim_set_fighter(f27(), 2, 5);
    fighter27_spawn_effect(f27(), 10);
    std::vector<Object*> made = objects_of_kind(203);
    ASSERT_EQ(made.size(), 1u);
    Object* effect = made[0];
    run_objects(203, 203); // init: byte 1 + item 3: (-71, 115)
    EXPECT_EQ(view(effect)->active, 1);
    EXPECT_EQ(view(effect)->whole_x, 71);
    EXPECT_EQ(view(effect)->whole_y, 115);
    const int expect_active[] = {0, 1, 1};
    const int16_t expect_x[] = {71, -46, -11}; // byte 3 + 3: (46, 87); 200 + 3: the last, (11, 83)
    for (int i = 0; i < 3; ++i) {
        anim_step_fighter(f27());
        run_objects(203, 203);
        EXPECT_EQ(view(effect)->active, expect_active[i]) << i;
        EXPECT_EQ(view(effect)->whole_x, expect_x[i]) << i;
    }
    anim_step_fighter(f27());
    run_objects(203, 203); // 255: to its end step
    run_objects(203, 203);
    EXPECT_TRUE(objects_of_kind(203).empty());
}

// The figure pair is made only against fighter 16 on stages 1 and 2; with one object free only
// the shadow comes, and it stays still on its first picture.
TEST_F(Fighter27, TheFigureWatchesOnlyFighter16OnStagesOneAndTwo) {
    struct Case {
        uint8_t opponent, stage;
        int made;
    };
    const Case cases[] = {{16, 1, 1}, {16, 2, 1}, {16, 0, 0}, {16, 3, 0}, {12, 1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "against " << int(c.opponent) << " on stage " << int(c.stage));
        obj_pool_init();
        fighter(1)->character = c.opponent;
        gmem_stage_number()[0] = c.stage;
        fighter27_setup(f27());
        EXPECT_EQ(kit_live_objects(0, 0, 196), 1);
        const std::vector<Object*> figures = objects_of_kind(204), shadows = objects_of_kind(205);
        EXPECT_EQ(figures.size(), size_t(c.made));
        EXPECT_EQ(shadows.size(), size_t(c.made));
        if (!c.made) continue;
        EXPECT_EQ(view(figures[0])->namer, shadows[0]);
        EXPECT_EQ(view(shadows[0])->namer, figures[0]);
        EXPECT_EQ(view(figures[0])->layer, 1);
    }
    // One object free: the shadow alone, its picture never changes.
    obj_pool_init();
    fighter(1)->character = 16;
    gmem_stage_number()[0] = 1;
    kit_fill_object_pool(0);
    obj_free(objects_of_kind(0).empty() ? nullptr : objects_of_kind(0)[0]);
    fighter27_spawn_effect(f27(), 7);
    ASSERT_EQ(objects_of_kind(205).size(), 1u);
    EXPECT_TRUE(objects_of_kind(204).empty());
    Object* shadow = objects_of_kind(205)[0];
    run_objects(205, 205);
    const void* frame = view(shadow)->frame;
    for (int i = 0; i < 10; ++i)
        run_objects(205, 205);
    EXPECT_EQ(view(shadow)->frame, frame);
    EXPECT_EQ(view(shadow)->figure_picture, 22);
}

// Its place: on stage 2 one place whichever side 27 started on, on stage 1 27's side; the
// parallax follows the scroll.
TEST_F(Fighter27, TheFiguresPlaceByStageAndSideAndItsParallax) {
    struct Case {
        uint8_t stage;
        int side;
        int16_t scroll;
        int16_t x;
    };
    // Stage 1: base 128 (side 1) or -128, + (scroll - edge) / 3.65; stage 2: -71 + (scroll -
    // left) / 5.81; the sum in floats, truncated toward zero (-18.4 is -18).
    const Case cases[] = {{1, 0, 0, -18}, {1, 1, 0, 18}, {2, 0, 0, -2}, {2, 1, 0, -2}, {2, 0, 100, 15}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "stage " << int(c.stage) << " side " << c.side);
        obj_pool_init();
        v()->side = uint8_t(c.side);
        fighter(1)->character = 16;
        gmem_stage_number()[0] = c.stage;
        stage_screen_view()->scroll = c.scroll;
        fighter27_spawn_effect(f27(), 7);
        run_objects(204, 205);
        for (Object* o : {objects_of_kind(204)[0], objects_of_kind(205)[0]})
            EXPECT_EQ(view(o)->whole_x, c.x);
    }
}

// The figure and its shadow stop during either fighter's flash; kinds 198-203 stop during the
// opponent's alone, and kind 199 also while its owner is in hit stop. Each effect is made where
// its main step would move it on (27 in move 1 on a bank 2 animation, holding a throw).
TEST_F(Fighter27, FlashesHoldTheFigureOnEitherSideAndTheEffectsOnTheOpponents) {
    fighter(1)->character = 16;
    gmem_stage_number()[0] = 2;
    enum : int { OWN_FLASH = 1, OPPONENT_FLASH = 2, OWN_STOP = 4 };
    struct Kind {
        uint32_t kind;
        int held_by;
    };
    const Kind kinds[] = {{198, OPPONENT_FLASH},
                          {199, OPPONENT_FLASH | OWN_STOP},
                          {200, OPPONENT_FLASH},
                          {201, OPPONENT_FLASH},
                          {202, OPPONENT_FLASH},
                          {203, OPPONENT_FLASH},
                          {204, OWN_FLASH | OPPONENT_FLASH},
                          {205, OWN_FLASH | OPPONENT_FLASH}};
    for (int hold : {OWN_FLASH, OPPONENT_FLASH, OWN_STOP}) {
        SCOPED_TRACE(hold == OWN_FLASH        ? "27 flashes"
                     : hold == OPPONENT_FLASH ? "the opponent flashes"
                                              : "27 in hit stop");
        obj_pool_init();
        start_move(7, 1, 0, 1);
        anim_set_fighter(f27(), 2, 5);
        v()->throw_role = 1;
        for (uint32_t c : {1u, 4u, 6u, 7u, 8u, 10u, 13u})
            fighter27_spawn_effect(f27(), c);
        run_objects(); // their init
        struct Before {
            const void* frame;
            uint8_t frame_timer;
            uint32_t x, y;
        };
        std::vector<Object*> effects;
        std::vector<Before> before;
        for (const Kind& k : kinds) {
            const std::vector<Object*> made = objects_of_kind(k.kind);
            ASSERT_EQ(made.size(), 1u) << k.kind;
            effects.push_back(made[0]);
            const ObjectView* o = view(made[0]);
            before.push_back(Before{o->frame, o->frame_timer, o->place_x, o->place_y});
        }
        v()->super_flash = uint8_t(hold == OWN_FLASH);
        fighter(1)->super_flash = uint8_t(hold == OPPONENT_FLASH);
        v()->hold_freeze = uint8_t(hold == OWN_STOP);
        run_objects();
        for (size_t i = 0; i < effects.size(); ++i) {
            const ObjectView* o = view(effects[i]);
            const int moved = o->frame != before[i].frame || o->frame_timer != before[i].frame_timer ||
                              o->place_x != before[i].x || o->place_y != before[i].y;
            EXPECT_EQ(moved, (kinds[i].held_by & hold) == 0) << "kind " << kinds[i].kind;
            EXPECT_EQ(o->substate, 1) << "kind " << kinds[i].kind << " still in its main step";
        }
        v()->super_flash = fighter(1)->super_flash = v()->hold_freeze = 0;
    }
}

// The figure's reactions (hit, a special while the other is hit, a jump) and its idle: on the
// idle's end two draws, the odd second turning it to the opponent.
TEST_F(Fighter27, TheFigureReactsToTheWatchedFighterAndItsIdleDrawsTwice) {
    fighter(1)->character = 16;
    gmem_stage_number()[0] = 1;
    obj_pool_init();
    fighter27_spawn_effect(f27(), 7);
    run_objects(204, 205);
    Object* figure = objects_of_kind(204)[0];
    Object* shadow = objects_of_kind(205)[0];
    ObjectView* o = view(figure);
    EXPECT_EQ(o->stage, 1);
    EXPECT_EQ(o->timer, 180);
    // A jump of 27: reaction 3 (picture 36), and the shadow follows its picture.
    fighter_set_levels(f27(), 1, 0, 3, 1);
    run_objects(204, 205);
    EXPECT_EQ(o->stage, 2);
    EXPECT_EQ(o->number, 3);
    EXPECT_EQ(o->figure_picture, 36);
    EXPECT_EQ(o->figure_remembered, 3);
    run_objects(204, 205);
    EXPECT_EQ(view(shadow)->figure_picture, 36);
    for (int i = 0; i < 10 && o->stage == 2; ++i)
        run_objects(204, 205);
    EXPECT_EQ(o->stage, 1);
    EXPECT_EQ(o->figure_picture, 22);
    // 27 hit: reaction 2 (42).
    fighter_set_levels(f27(), 1, 1, 0, 0);
    run_objects(204, 204);
    EXPECT_EQ(o->figure_picture, 42);
    for (int i = 0; i < 10 && o->stage == 2; ++i)
        run_objects(204, 204);
    // Standing again: the idle counts down; its end draws twice.
    fighter_set_levels(f27(), 1, 0, 0, 0);
    run_objects(204, 204);
    EXPECT_EQ(o->figure_remembered, 0);
    o->timer = 1;
    const uint16_t kept = random_pair();
    run_objects(204, 204);
    EXPECT_EQ(draws_since(kept), 2);
    EXPECT_TRUE(o->timer == 60 || o->timer == 180 || o->timer == 300 || o->timer == 420) << o->timer;
    // The same idle end from a pair whose second draw is odd turns it (reaction 4, stage 3).
    for (uint16_t pair = 1; pair < 400; ++pair) {
        set_random(pair);
        matchobj_random();
        if (!(matchobj_random() & 1)) continue;
        set_random(pair);
        o->stage = 1;
        o->timer = 1;
        run_objects(204, 204);
        EXPECT_EQ(o->stage, 3);
        EXPECT_EQ(o->figure_picture, 33);
        break;
    }
    // A figure whose opponent is no longer 16 frees itself and its shadow.
    fighter(1)->character = 12;
    run_objects(204, 205);
    EXPECT_TRUE(objects_of_kind(204).empty());
    EXPECT_TRUE(objects_of_kind(205).empty());
}

// Move 7's rush draws once a frame; a draw with its low three bits 0 makes a rush effect (one
// more draw for its picture).
TEST_F(Fighter27, TheRushDrawsOnceAFrameAndMakesAnEffectOneFrameInEight) {
    obj_pool_init();
    start_move(8, 7, 0, 3);
    v()->wait_timer = 28;
    v()->connected = 0;
    int frames = 0, effects_expected = 0;
    while (v()->state[3] == 3 && frames < 60) {
        const uint16_t kept = random_pair();
        set_random(kept);
        const int effect = (matchobj_random() & 7) == 0;
        set_random(kept);
        step();
        ++frames;
        if (v()->state[3] != 3) {
            EXPECT_EQ(draws_since(kept), 0) << "the time-out frame draws nothing";
            break;
        }
        EXPECT_EQ(draws_since(kept), 1 + effect);
        effects_expected += effect;
        EXPECT_EQ(v()->pass_through, 1);
    }
    EXPECT_EQ(frames, 28);
    EXPECT_EQ(v()->state[3], 5);
    EXPECT_EQ(v()->animation_number, 29u);
    EXPECT_EQ(int(objects_of_kind(199).size()), effects_expected);
}

// The carry: holding, the fighter fades 0.05 a frame, gives level + 2 hits 3 frames apart and
// ends in step 5 with the throw entry.
TEST_F(Fighter27, TheCarryFadesAndGivesLevelPlusTwoHits) {
    for (uint8_t level = 0; level < 3; ++level) {
        SCOPED_TRACE(int(level));
        reset_records();
        load(fighter27());
        opponent_at(30);
        fighter(1)->health = 30000;
        start_move(8, 7, level, 3);
        v()->wait_timer = 28;
        v()->connected = 1;
        step();
        ASSERT_EQ(v()->state[3], 4);
        EXPECT_EQ(v()->draw_mode, 0x20u);
        v()->action_timer_2 = int16_t(level + 2);
        int hits = 0, frames = 0;
        while (v()->state[3] == 4 && frames < 40) {
            fighter(1)->hit = nullptr;
            step();
            ++frames;
            hits += fighter(1)->hit == hit_data_row(f27(), 75u + level);
        }
        EXPECT_EQ(hits, level + 2);
        EXPECT_EQ(frames, 20) << "1.0 less 0.05 a frame (in floats) goes below 0 on the 20th";
        EXPECT_EQ(v()->draw_mode, 0u);
        EXPECT_EQ(v()->animation_number, 30u);
    }
}

TEST_F(Fighter27, AnOwnerSwitchedOutFreesItsObjectsAndShots) {
    fighter(1)->character = 16;
    gmem_stage_number()[0] = 1;
    start_move(7, 1, 0, 1);
    for (uint32_t c : {1u, 3u, 4u, 6u, 7u, 8u, 10u, 13u})
        fighter27_spawn_effect(f27(), c);
    ASSERT_NE(fighter27_spawn_shot(f27(), 0), nullptr);
    v()->character = 5;
    run_objects();
    for (Fighter* s : shots(206))
        run_shot(s);
    for (uint32_t kind = 198; kind <= 208; ++kind) {
        EXPECT_TRUE(objects_of_kind(kind).empty()) << kind;
        EXPECT_TRUE(shots(kind).empty()) << kind;
    }
}

TEST_F(Fighter27, BytesPastTheTablesRunNothingOrReadTheLastEntry) {
    const LogWatch watch("fighter 27 bounds");
    for (int twice = 0; twice < 2; ++twice)
        for (uint16_t move : {4, 12, 200}) {
            start_move(7, move, 0);
            anim_set_fighter(f27(), 0, 7);
            step();
            EXPECT_EQ(v()->state[3], 0) << move;
            EXPECT_EQ(v()->animation_number, 7u) << move;
        }
    for (int twice = 0; twice < 2; ++twice) {
        start_move(7, 0, 0, 9);
        anim_set_fighter(f27(), 0, 7);
        step();
        EXPECT_EQ(v()->animation_number, 7u);
    }
    EXPECT_EQ(watch.count("fighter 27's moves has no entry 12"), 1);
    EXPECT_EQ(watch.count("fighter 27's moves has no entry"), 1) << "one line for both moves";
    EXPECT_EQ(watch.count("fighter 27's move 4 has no entry 0"), 1) << "the move without steps";
    EXPECT_EQ(watch.count("fighter 27's move 0 has no entry 9"), 1);
    // Shot indexes past the three kinds make nothing; effect cases without a row make nothing.
    obj_shot_pool_init();
    obj_pool_init();
    EXPECT_EQ(fighter27_spawn_shot(f27(), 3), nullptr);
    EXPECT_EQ(fighter27_spawn_shot(f27(), 9), nullptr);
    EXPECT_EQ(watch.count("fighter 27's shot kinds has no entry 3"), 1);
    EXPECT_EQ(watch.count("fighter 27's shot kinds"), 1);
    for (uint32_t c : {0u, 5u, 9u, 12u, 14u, 255u})
        fighter27_spawn_effect(f27(), c);
    for (uint32_t kind = 198; kind <= 208; ++kind) {
        EXPECT_TRUE(objects_of_kind(kind).empty()) << kind;
        EXPECT_TRUE(shots(kind).empty()) << kind;
    }
    // A figure stage past its table runs nothing; an effect offset row past the table reads the
    // last, (0, 0).
    fighter(1)->character = 16;
    gmem_stage_number()[0] = 2;
    fighter27_spawn_effect(f27(), 7);
    run_objects(204, 205);
    Object* figure = objects_of_kind(204)[0];
    view(figure)->stage = 9;
    const void* frame = view(figure)->frame;
    run_objects(204, 204);
    run_objects(204, 204);
    EXPECT_EQ(view(figure)->frame, frame);
    EXPECT_EQ(view(figure)->stage, 9);
    EXPECT_EQ(watch.count("fighter 27's figure stages has no entry 9"), 1);
    fighter27_spawn_effect(f27(), 6);
    Object* stay = objects_of_kind(199)[0];
    view(stay)->item = 40;
    v()->x_fixed = 0;
    v()->y_fixed = 0;
    start_move(7, 2, 0, 1);
    run_objects(199, 199);
    EXPECT_EQ(view(stay)->whole_x, 0);
    EXPECT_EQ(view(stay)->whole_y, 0);
    view(stay)->item = 41;
    run_objects(199, 199);
    EXPECT_EQ(view(stay)->whole_x, 0);
    EXPECT_EQ(watch.count("fighter 27's effect offsets has no entry 40"), 1);
    EXPECT_EQ(watch.count("fighter 27's effect offsets"), 1);
    // A throw step past the table and the air kick throw: nothing runs; the air kick stands.
    for (int twice = 0; twice < 2; ++twice) {
        fighter_set_levels(f27(), 1, 2, 3, 9);
        v()->attack_posture = 0;
        fighter27_throw_steps(f27());
        EXPECT_EQ(v()->state[1], 2);
        v()->attack_posture = 1;
        v()->throw_kind = 1;
        fighter_set_levels(f27(), 1, 2, 3, 0);
        fighter27_throw_steps(f27());
        EXPECT_EQ(v()->state[1], 0);
    }
    EXPECT_EQ(watch.count("fighter 27's throw steps has no entry 9"), 1);
    EXPECT_EQ(watch.count("fighter 27's air kick throw"), 1);
}

// The engine starts a computer's special in state 7 (its supers in 8): a computer's moves 0 and 1
// run at r2 7, where their shots live while the move holds them out, as a human's do (the shots'
// rule at r2 8 is shown above). Move 1 counts as crouching and makes the frame effect.
const char* const PALM_SCRIPT = R"(
    base 0
      plan 1
      special 0x0800   ; move 0, light
      action 0 60
      command 1
)";
const char* const LOW_SCRIPT = R"(
    base 0
      plan 1
      special 0x0810   ; move 1, light
      action 0 60
      command 1
)";

TEST(Fighter27Computer, AComputersMoves0And1RunInState7AndTheirShotsLiveWhileHeldOut) {
    struct Case {
        uint16_t move;
        const char* script;
        size_t animation; // the move's animation in bank 2
        uint32_t kind, closing;
    };
    const Case cases[] = {{0, PALM_SCRIPT, 0, 206, 66}, {1, LOW_SCRIPT, 5, 207, 69}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "move " << c.move);
        kit_reset();
        KitFighter k = fighter27();
        KitAnimation held = kit_animations(1, 8, 2)[0];
        held.frames[1].mark = 1;
        for (size_t i = 1; i < 7; ++i)
            held.frames[i].cue = HELD_CUE;
        k.banks[2][c.animation] = held;
        const KitCpu cpu = kit_cpu_assemble(c.script);
        ASSERT_EQ(cpu.error, "");
        k.computer = cpu.tables;
        KitFightOptions options = kit_module_fight_options();
        options.computer[0] = 1;
        KitFight fight(k, kit_fighter_standard(12), options);
        ASSERT_EQ(fight.ready(), 1);
        int r2 = -1, shot_frames = 0, shots_seen = 0, crouching = 0, frame_effects = 0, closed = 0;
        for (int frame = 0; frame < 300; ++frame) {
            fight.run(1);
            const FighterView* f = fight.fighter(0);
            const int in_move =
                f->state[1] == 0 && (f->state[2] == 7 || f->state[2] == 8) && f->move_number == c.move;
            if (r2 < 0 && in_move) r2 = f->state[2];
            if (in_move && f->state[3] >= 2) crouching += f->counts_as_crouching;
            if (in_move && f->animation_number == c.closing) closed = 1;
            for (Fighter* s : kit_module_shots(c.kind, -1)) {
                shot_frames += view(s)->state[0] == 1;
                EXPECT_TRUE(view(s)->state[0] != 1 || view(fighter_shot_owner(s))->state[2] == 7);
            }
            shots_seen = std::max(shots_seen, int(kit_module_shots(c.kind, -1).size()));
            frame_effects += kit_live_objects(0, 0, 203);
        }
        EXPECT_EQ(r2, 7);
        EXPECT_EQ(shots_seen, 1);
        EXPECT_GT(shot_frames, 4) << "the shot lived through the held frames";
        EXPECT_EQ(closed, 1) << "the closing animation once the shot was gone";
        EXPECT_TRUE(kit_module_shots(c.kind, -1).empty());
        EXPECT_EQ(crouching > 0, c.move == 1);
        EXPECT_EQ(frame_effects > 0, c.move == 1);
    }
    kit_reset();
}

TEST(Fighter27Fight, AFightWithItsMovesGivesTheSameBytesTwiceAndThroughASave) {
    KitFighter k = fighter27();
    for (int n : {0, 1, 2, 5, 6, 7})
        k.banks[2][size_t(n)].frames[1].mark = 1;
    KitFightScript script = kit_module_fight_script(k, 168);
    kit_script_append(script, 0,
                      {kit_motion("n", 1, 4), kit_motion("qcf+P", 1), kit_motion("n", 1, 40),
                       kit_motion("d df f d df+K", 1), kit_motion("n", 1, 80), kit_motion("f d df+K", 1),
                       kit_motion("n", 1, 40), kit_motion("d df f d df+P", 1)});
    const KitChecks checks = kit_fight_checks(script, 360, 120, 220);
    EXPECT_EQ(checks.twice.equal, 1) << checks.twice.report;
    EXPECT_EQ(checks.through_save.equal, 1) << checks.through_save.report;
    kit_reset();
}

} // namespace
