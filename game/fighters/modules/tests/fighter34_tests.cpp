// Fighter 34's module on builder fighters: its shared set-up, the command check's order, the
// kicks' second attacks and the crouching slide, the kick hold's early ends, the rising attacks,
// the burst, the stepping combination and the jumping attack step by step, the projectile's second
// shot, the low hop's hold, the punch series' presses, the barrage's length, the shots' hit counts
// and pauses, the trails that follow them (and never another shot), the intros, the computer's
// answers and the bounds of its tables.
#include "game/effects/matchobj.h"
#include "game/fighters/command.h"
#include "game/fighters/engine.h"
#include "game/fighters/fighter.h"
#include "game/fighters/fighter_views.h"
#include "game/fighters/hit.h"
#include "game/fighters/modules/fighter15.h"
#include "game/fighters/modules/fighter34.h"
#include "game/fighters/modules/module_list.h"
#include "game/fighters/modules/module_steps.h"
#include "game/fighters/modules/tests/special_frames.h"
#include "game/testkit/kit_fight.h"
#include "game/testkit/kit_module_test.h"
#include "runtime/anim.h"
#include "runtime/objects.h"
#include <algorithm>
#include <stdlib.h>
#include <string.h>

namespace {

// Fighter 34 with 54 special animations (three frames of 2 that end, a cue of 1 on the middle
// one, model 200 + n), bank 0 up to its intros' 82, and 16 object and boxed animations of
// three frames (model 300 + n).
KitFighter fighter34(void) {
    KitFighter k = kit_fighter_standard(34);
    k.banks[2] = kit_animations(54, 3, 2, 200, 1);
    while (k.banks[0].size() < 83)
        k.banks[0].push_back(kit_animations(1, 3, 2, int(k.banks[0].size()))[0]);
    k.object_animations = kit_animations(16, 3, 2, 300);
    k.boxed_animations = k.object_animations;
    return k;
}

// The rows of the moves told by strength and facing.
struct StrengthFacing {
    uint8_t strength, faces_right;
};
const StrengthFacing STRENGTHS_BY_FACING[] = {{0, 1}, {1, 0}, {2, 1}, {2, 0}};

KitAnimation cued(std::initializer_list<uint8_t> cues) {
    KitAnimation a;
    for (uint8_t q : cues) {
        KitFrame f;
        f.duration = 1;
        f.cue = q;
        a.frames.push_back(f);
    }
    return a;
}

class Fighter34 : public KitModuleTest {
  protected:
    void SetUp() override {
        KitModuleTest::SetUp();
        load(fighter34());
        set_random(0x3c3c);
        kit_module_screen(-192, 400);
    }
    static Fighter* f34() { return record(0); }
    static void step() { fighter34_special_steps(f34()); }
    static int while_step(uint8_t r3) {
        int n = 0;
        while (v()->state[3] == r3 && v()->state[2] >= 7 && n < 400) {
            step();
            ++n;
        }
        return n;
    }
    // The trails (kind 238) of a variant on list 0.
    static std::vector<Object*> trails(int variant) {
        std::vector<Object*> out;
        const LayerObjects* lists = reinterpret_cast<const LayerObjects*>(gmem_layer_objects());
        for (Object* o = lists->first[0]; o && out.size() < 64; o = view(o)->next)
            if (view(o)->routine == 238 && view(o)->number == variant) out.push_back(o);
        return out;
    }
};

TEST_F(Fighter34, TheRowTakesTheSharedSetUpAndItsTwoParts) {
    EXPECT_EQ(fighter_descriptors[34]->setup, fighter15_setup);
    EXPECT_EQ(fighter_descriptors[34]->jump_attack_start, fighter_start_normal_attack);
    for (uint32_t kind = 238; kind <= 243; ++kind)
        EXPECT_NE(ObjectKindTable[kind], nullptr) << kind;
    obj_pool_init();
    fighter_descriptors[34]->setup(f34());
    EXPECT_EQ(kit_live_objects(0, 0, 0), 2);
    EXPECT_EQ(kit_live_objects(0, 0, 269), 1);
    EXPECT_EQ(kit_live_objects(0, 0, 270), 1);
}

TEST_F(Fighter34, TheProjectileFiresAtEachCueAndASecondShotOfVariantSevenAtCueTwo) {
    KitFighter k = fighter34();
    k.banks[2][2] = cued({0, 1, 0, 2, 0});
    k.banks[2][3] = cued({0, 1, 0, 0});
    load(k);
    for (uint8_t strength : {0, 1}) {
        SCOPED_TRACE(int(strength));
        obj_shot_pool_init();
        v()->projectiles = 0;
        start_move(7, 1, strength);
        run_while_in_move(fighter34_special_steps, 20);
        std::vector<Fighter*> made = shots(240);
        ASSERT_EQ(made.size(), strength == 0 ? 2u : 1u);
        EXPECT_EQ(v()->projectiles, int(made.size()));
        std::vector<int> variants;
        for (Fighter* s : made)
            variants.push_back(view(s)->number);
        std::sort(variants.begin(), variants.end());
        EXPECT_EQ(variants, strength == 0 ? (std::vector<int>{0, 7}) : (std::vector<int>{0}));
    }
}

TEST_F(Fighter34, TheLowHopHoldsItsAnimationUntilWithin112OrLanded) {
    struct Case {
        const char* name;
        int16_t opponent_x;
        int lands; // the hop lands before coming close
    };
    for (const Case& c : {Case{"the opponent far", 600, 1}, Case{"the opponent at 111", 111, 0}}) {
        SCOPED_TRACE(c.name);
        start_move(7, 2, 0, 2);
        anim_set_fighter(f34(), 2, 8);
        v()->faces_right = 1;
        v()->x_fixed = 0;
        v()->y_fixed = 0x50000;
        v()->floor_y = 0;
        v()->speed_x = 0;
        v()->speed_y = 0x8000;
        v()->accel_y = -0x1000;
        v()->airborne = 1;
        fighter(1)->x_fixed = int32_t(c.opponent_x) << 16;
        const uint32_t model = v()->frame_model;
        const uint8_t timer = v()->frame_timer;
        step();
        if (c.lands) {
            EXPECT_EQ(v()->state[3], 2);
            EXPECT_EQ(v()->frame_model, model);
            EXPECT_EQ(v()->frame_timer, timer) << "the animation holds";
            while_step(2);
            EXPECT_EQ(v()->state[3], 4) << "landed in step 2";
            EXPECT_EQ(v()->animation_number, 15);
        } else {
            EXPECT_EQ(v()->state[3], 3);
            EXPECT_NE(v()->frame_timer, timer) << "close: the animation steps";
        }
    }
}

// The punch series takes at most six further blows; two punches at once keep the timer and
// choose no blow; a computer presses only heavy punch, one draw a frame.
TEST_F(Fighter34, ThePunchSeriesTakesAtMostSixFurtherPressesAndAComputerOnlyHeavyPunches) {
    // A human pressing light punch on every other frame.
    start_move(7, 6, 0, 2);
    anim_set_fighter(f34(), 2, 25);
    v()->computer = 0;
    v()->volley_button = 0x100;
    v()->volley_presses = 6;
    v()->volley_again = 0;
    v()->action_timer = 16;
    v()->speed_x = 0;
    int blows = 0, frames = 0;
    uint16_t before = 0;
    while (v()->state[3] == 2 && frames < 200) {
        const uint16_t held = (frames % 2) ? 0 : 0x100;
        kit_module_buttons(held, before, 0);
        before = held;
        const uint8_t left = v()->volley_presses;
        step();
        blows += v()->volley_presses != left;
        ++frames;
    }
    EXPECT_EQ(blows, 6) << "six further blows";
    EXPECT_EQ(v()->volley_presses, 0);
    EXPECT_EQ(v()->state[3], 3);
    EXPECT_EQ(v()->animation_number, 31);
    // Two punches at once: the timer kept, the series goes on, no blow animation chosen.
    start_move(7, 6, 0, 2);
    anim_set_fighter(f34(), 2, 25);
    v()->volley_button = 0x100;
    v()->volley_presses = 6;
    v()->volley_again = 0;
    v()->action_timer = 5;
    kit_module_buttons(0x300, 0, 0);
    step();
    EXPECT_EQ(v()->action_timer, 5);
    EXPECT_EQ(v()->volley_again, 1);
    EXPECT_EQ(v()->volley_button, 0x300);
    EXPECT_EQ(v()->volley_pressed, 0x300);
    while (!fighter_animation_ended(f34()))
        step();
    kit_module_buttons(0, 0x300, 0);
    step();
    EXPECT_EQ(v()->volley_presses, 5);
    EXPECT_EQ(v()->animation_number, 25) << "no new blow for a combined press";
    // A computer: heavy punch on a draw below its level, one draw a frame.
    for (uint8_t level : {0, 32}) {
        SCOPED_TRACE(int(level));
        start_move(8, 6, 0, 2);
        anim_set_fighter(f34(), 2, 25);
        v()->computer = 1;
        v()->level = level;
        v()->volley_presses = 6;
        v()->action_timer = 16;
        const uint16_t kept = random_pair();
        step();
        EXPECT_EQ(draws_since(kept), 1);
        EXPECT_EQ(v()->volley_pressed, level ? 0x400 : 0);
    }
    v()->computer = 0;
}

// The barrage lasts at least 88 frames after its shot and until the shot has ended, holding while
// the shot is in a hit freeze; with no shot (the pool full) only the 88 frames.
TEST_F(Fighter34, TheBarrageLastsAtLeast88FramesAndWaitsForItsShot) {
    KitFighter k = fighter34();
    k.banks[2][49] = cued({0, 1, 0, 0});
    k.banks[2][49].loop_to = 2;
    load(k);
    for (int full = 0; full < 2; ++full) {
        SCOPED_TRACE(full ? "the shot pool full" : "its shot made");
        obj_shot_pool_init();
        if (full) kit_fill_shot_pool();
        v()->projectiles = 0;
        start_move(8, 8, 2, 3);
        anim_set_fighter(f34(), 2, 49);
        step(); // cue 1: the shot
        ASSERT_EQ(v()->state[3], 4);
        EXPECT_EQ(v()->action_timer, 88);
        Fighter* shot = full ? nullptr : shots(243).empty() ? nullptr : shots(243)[0];
        EXPECT_EQ(shot != nullptr, !full);
        if (shot) run_shot(shot);
        int frames = 0;
        while (v()->state[3] == 4 && frames < 300) {
            if (shot && frames == 50) view(shot)->hold_freeze = 1;
            if (shot && frames == 60) view(shot)->hold_freeze = 0;
            if (shot && frames == 120) { // the shot ends
                view(shot)->state[0] = 2;
                run_shot(shot);
                for (int i = 0; i < 10 && !shots(243).empty(); ++i)
                    run_shot(shot);
            }
            step();
            ++frames;
        }
        EXPECT_EQ(frames, full ? 88 : 121) << "88 frames; with its shot, the held 10 and its end";
    }
}

TEST_F(Fighter34, TheManyHitShotAndTheBarragesHitCountsPausesAndEnd) {
    struct Case {
        uint8_t variant, strength;
        uint32_t kind;
        int16_t health;
        int pause;
    };
    for (const Case& c : {Case{4, 0, 242, 2, 3}, Case{6, 2, 242, 4, 3}, Case{11, 2, 243, 11, 4}}) {
        SCOPED_TRACE(int(c.variant));
        obj_shot_pool_init();
        obj_pool_init();
        v()->projectiles = 0;
        v()->attack_strength = c.strength;
        v()->special_move_flag = 0;
        Fighter* shot = fighter34_spawn_projectile(f34(), c.variant);
        ASSERT_NE(shot, nullptr);
        EXPECT_EQ(view(shot)->routine, c.kind);
        run_shot(shot);
        EXPECT_EQ(view(shot)->health, c.health) << "the engine's rule: health + 1 hits";
        view(shot)->state[1] = 1;
        view(shot)->collides = 0;
        int paused = 0;
        while (view(shot)->collides == 0 && paused < 10) {
            run_shot(shot);
            ++paused;
        }
        EXPECT_EQ(paused, c.pause + 1);
        if (c.kind == 243) {
            v()->special_move_flag = 1;
            run_shot(shot);
            EXPECT_EQ(view(shot)->state[0], 2) << "the fighter's special flag ends it";
            v()->special_move_flag = 0;
        }
    }
    EXPECT_EQ(fighter34_spawn_projectile(f34(), 12), nullptr) << "a variant past the twelve";
}

// The glow (variant 1) of the many-hit shot: after a miss it lingers at most 20 frames, after a
// hit the rest of its 60, then fades over 16; it and its timer hold during either flash.
TEST_F(Fighter34, TheGlowLingersByTheShotsHitThenFadesAndHoldsDuringAFlash) {
    struct Case {
        const char* name;
        uint8_t connected;
        int lived; // frames of the shot
        int linger;
    };
    for (const Case& c :
         {Case{"a miss", 0, 10, 20}, Case{"a hit", 1, 10, 60 - 11}, Case{"a hit late", 1, 50, 60 - 51}}) {
        SCOPED_TRACE(c.name);
        obj_shot_pool_init();
        obj_pool_init();
        v()->attack_strength = 0;
        Fighter* shot = fighter34_spawn_projectile(f34(), 4);
        ASSERT_NE(shot, nullptr);
        run_shot(shot); // the init makes the glow
        ASSERT_EQ(trails(1).size(), 1u);
        Object* glow = trails(1)[0];
        for (int i = 0; i < c.lived; ++i) {
            kit_module_run_kind(glow);
            run_shot(shot);
        }
        view(shot)->connected = c.connected;
        fighter(1)->super_flash = 1; // either flash holds the glow
        const int16_t held_timer = view(glow)->timer;
        kit_module_run_kind(glow);
        EXPECT_EQ(view(glow)->timer, held_timer);
        fighter(1)->super_flash = 0;
        view(shot)->x_fixed = 0x7000000; // off screen: the shot ends
        run_shot(shot);
        run_shot(shot); // the end's first stage tells its trails
        int lingering = 0, fading = 0;
        for (int i = 0; i < 120 && kit_live_objects(0, 0, 238) > 0; ++i) {
            kit_module_run_kind(glow);
            if (kit_live_objects(0, 0, 238) == 0) break;
            (view(glow)->second_timer == -1 ? lingering : fading) += 1;
        }
        EXPECT_LE(std::abs(lingering - c.linger), 1) << lingering;
        EXPECT_EQ(fading, 16) << "the turn to the fade and 15 fading frames; the next frees it";
    }
}

// A trail follows its shot's record only while that is the same live shot: once the shot ended
// and another shot took its record, the trail ends as at its own shot's end.
TEST_F(Fighter34, ATrailNeverFollowsAnotherShotInItsShotsRecord) {
    obj_shot_pool_init();
    obj_pool_init();
    v()->attack_strength = 0;
    v()->projectiles = 0;
    Fighter* first = fighter34_spawn_projectile(f34(), 0);
    ASSERT_NE(first, nullptr);
    run_shot(first);
    ASSERT_EQ(trails(0).size(), 1u);
    Object* trail = trails(0)[0];
    kit_module_run_kind(trail);  // the init: at the shot
    fighter(1)->super_flash = 1; // the trail holds while the shot ends and its record is reused
    view(first)->x_fixed = 0x7000000;
    run_shot(first);
    for (int i = 0; i < 10 && !shots(240).empty(); ++i)
        run_shot(first);
    ASSERT_TRUE(shots(240).empty());
    Fighter* second = nullptr;
    for (int i = 0; i < 64 && second != first; ++i)
        second = fighter34_spawn_projectile(f34(), 0);
    ASSERT_EQ(second, first) << "the same record again";
    run_shot(second);
    view(second)->x_fixed = 50 << 16;
    fighter(1)->super_flash = 0;
    const uint32_t place = view(trail)->place_x;
    kit_module_run_kind(trail);
    EXPECT_EQ(view(trail)->substate, 2) << "ended, as at its shot's end";
    EXPECT_EQ(view(trail)->place_x, place) << "it does not take the new shot's place";
}

// The command check in its order: the supers 3 (not with a shot out) and 4, the top super 8 at
// the top gauge (strength 2), then the specials 0, 1 (not with a shot out), 2 and 7, and the
// punch series 6 by five presses.
TEST_F(Fighter34, TheCommandCheckTriesItsCommandsInItsOrder) {
    std::vector<uint16_t> presses;
    for (int i = 0; i < 5; ++i) {
        presses.push_back(LIGHT_PUNCH);
        presses.insert(presses.end(), 3, 0);
    }
    const std::vector<uint16_t> e = {DOWN, DOWN_FORWARD, FORWARD, DOWN, DOWN_FORWARD};
    const std::vector<uint16_t> f = {DOWN, DOWN_FORWARD, FORWARD, DOWN_FORWARD, DOWN, DOWN_BACK};
    const std::vector<uint16_t> g = {DOWN, DOWN_BACK, BACK, DOWN, DOWN_BACK};
    const std::vector<uint16_t> b = {BACK, DOWN_BACK, DOWN, DOWN_FORWARD};
    struct Case {
        const char* name;
        std::vector<uint16_t> directions; // empty: the presses
        uint16_t button, meter;
        uint8_t shots, r2;
        uint16_t move; // 0xFFFF: nothing starts
    };
    const Case cases[] = {
        {"super 3", e, LIGHT_PUNCH, 56, 0, 8, 3},
        {"super 3 with a shot out", e, LIGHT_PUNCH, 56, 1, 0, 0xFFFF},
        {"super 4", f, MEDIUM_PUNCH, 56, 1, 8, 4},
        {"the top super", g, HEAVY_PUNCH, 168, 0, 8, 8},
        {"its motion below the top gauge", g, HEAVY_PUNCH, 167, 0, 0, 0xFFFF},
        {"move 0", {FORWARD, DOWN, DOWN_FORWARD}, LIGHT_KICK, 0, 0, 7, 0},
        {"move 1", b, LIGHT_PUNCH, 0, 0, 7, 1},
        {"move 1 with a shot out", b, LIGHT_PUNCH, 0, 1, 0, 0xFFFF},
        {"move 2", {DOWN_BACK, FORWARD}, MEDIUM_KICK, 0, 0, 7, 2},
        {"move 7", {DOWN, DOWN_BACK, BACK}, HEAVY_KICK, 0, 0, 7, 7},
        {"move 6", {}, 0, 0, 0, 7, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fighter_set_levels(f34(), 1, 0, 0, 0);
        cmd_reset_inputs(f34());
        v()->attacking = 0;
        v()->groove = 0;
        v()->meter = c.meter;
        v()->projectiles = c.shots;
        v()->move_number = 0xFFFF;
        v()->faces_right = 0; // the opponent on the right: a start turns
        v()->opponent_on_right = 1;
        if (c.directions.empty())
            feed_held(presses, fighter34_command_check);
        else
            feed_command(c.directions, c.button, fighter34_command_check);
        EXPECT_EQ(v()->move_number, c.move);
        if (c.move == 0xFFFF) continue;
        EXPECT_EQ(v()->state[2], c.r2);
        EXPECT_EQ(v()->faces_right, 1);
        if (c.move == 8) {
            EXPECT_EQ(v()->attack_strength, 2);
        }
    }
}

// The standing kicks by strength and distance (far at 48, 48, 56): the medium kick (close or far)
// and the far heavy kick go on at their cue into a second attack (31 and 30) when they have
// connected; the crouching heavy kick slides (8.0 with -0.375) on its cued frames while its
// speed lasts, by facing.
TEST_F(Fighter34, TheKicksSecondAttacksOnAConnectionAndTheCrouchingSlide) {
    KitFighter k = fighter34();
    while (k.banks[3].size() < 32)
        k.banks[3].push_back(k.banks[3][0]);
    for (int n : {8, 9, 11})
        k.banks[3][size_t(n)].frames[2].cue = 1;
    for (KitFrame& fr : k.banks[3][17].frames) {
        fr.duration = 1;
        fr.cue = 1;
    }
    k.banks[3][17].frames[2].cue = 0; // a frame without a cue: no slide
    load(k);
    struct Case {
        uint8_t strength;
        uint16_t distance;
        uint8_t connected;
        uint32_t attack;
        uint8_t r3;
        uint32_t second; // 0: none
    };
    const Case cases[] = {
        {0, 47, 1, 6, 1, 0}, {0, 48, 1, 7, 1, 0},  {1, 47, 1, 8, 3, 31},  {1, 48, 1, 9, 3, 31},
        {1, 48, 0, 9, 3, 0}, {2, 55, 1, 10, 1, 0}, {2, 56, 1, 11, 2, 30}, {2, 56, 0, 11, 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "strength " << int(c.strength) << " distance " << c.distance
                                        << " connected " << int(c.connected));
        fighter_set_levels(f34(), 1, 0, 5, 0);
        set_attack(0, 1, c.strength);
        v()->distance = c.distance;
        v()->connected = 0;
        fighter34_ground_attack(f34());
        EXPECT_EQ(v()->animation_number, c.attack);
        EXPECT_EQ(v()->state[3], c.r3);
        uint32_t seen = 0;
        int frames = 0;
        while (v()->state[2] == 5 && frames++ < 40) {
            v()->connected = c.connected;
            fighter34_ground_attack(f34());
            if (v()->animation_bank == 3 && (v()->animation_number == 30 || v()->animation_number == 31))
                seen = v()->animation_number;
        }
        EXPECT_EQ(seen, c.second);
    }
    // The slide.
    for (uint8_t faces_right : {uint8_t(1), uint8_t(0)}) {
        SCOPED_TRACE(int(faces_right));
        fighter_set_levels(f34(), 1, 0, 5, 0);
        set_attack(1, 1, 2);
        v()->faces_right = faces_right;
        v()->x_fixed = 0;
        fighter34_ground_attack(f34());
        EXPECT_EQ(v()->animation_number, 17u);
        EXPECT_EQ(v()->state[3], 2);
        EXPECT_EQ(v()->speed_x, 0x80000);
        EXPECT_EQ(v()->accel_x, -0x6000);
        int moves = 0, frames = 0;
        while (v()->state[2] == 5 && frames++ < 40) {
            const int32_t x = v()->x_fixed, speed = v()->speed_x;
            fighter34_ground_attack(f34());
            if (v()->state[2] != 5) break;
            const int slides = v()->frame_cue != 0 && speed > 0;
            EXPECT_EQ(v()->x_fixed - x, slides ? (faces_right ? speed : -speed) : 0) << frames;
            moves += slides;
        }
        EXPECT_GT(moves, 2) << "on its cued frames";
    }
}

// The kick hold throw: a hit on every cue (33 first, 34 after); its hold of 180 is asked after
// the first hit and shortened by the victim's mashing; once over, or at a knock-out, the next
// cue still hits and lets go (animation 18), whose cue throws (22) and whose end steps 32 ahead.
TEST_F(Fighter34, TheKickHoldEndsEarlyByMashingOrAKnockOut) {
    KitFighter k = fighter34();
    k.hits.resize(40, k.hits[1]);
    k.banks[2][1] = cued({1, 0, 0, 0});
    k.banks[2][1].loop_to = 0;
    k.banks[2][18] = cued({0, 1, 0});
    load(k);
    struct Run {
        int released;
        std::vector<const void*> hits;
        const void* last;
    };
    auto hold = [](int mash, int knock_out_at) {
        Run run{-1, {}, nullptr};
        fighter_set_levels(f34(), 1, 2, 3, 0);
        v()->throw_kind = 1;
        fighter(1)->health = 12000;
        fighter(1)->hit = nullptr;
        fighter34_throw_steps(f34()); // the start runs its first step at once: the first cue
        if (fighter(1)->hit) run.hits.push_back(fighter(1)->hit);
        for (int frame = 1; frame < 400 && run.released < 0; ++frame) {
            if (frame == knock_out_at) fighter(1)->health = 0;
            fighter(1)->hit = nullptr;
            side1_mash_frame(mash, frame);
            fighter34_throw_steps(f34());
            if (fighter(1)->hit) run.hits.push_back(fighter(1)->hit);
            if (v()->state[3] == 2) {
                run.released = frame;
                run.last = fighter(1)->hit;
            }
        }
        return run;
    };
    const Run plain = hold(0, -1);
    ASSERT_FALSE(plain.hits.empty());
    EXPECT_EQ(plain.hits[0], hit_data_row(f34(), 33));
    for (size_t i = 1; i < plain.hits.size(); ++i)
        EXPECT_EQ(plain.hits[i], hit_data_row(f34(), 34)) << i;
    EXPECT_EQ(plain.released % 4, 3) << "released on a cue (frames 3, 7 ...: the start steps past its first)";
    EXPECT_GE(plain.released, 180);
    EXPECT_EQ(plain.last, hit_data_row(f34(), 34));
    const Run mashed = hold(1, -1);
    EXPECT_LT(mashed.released, plain.released - 40) << "ended early by mashing";
    EXPECT_EQ(mashed.released % 4, 3);
    const Run knocked_out = hold(0, 30);
    EXPECT_EQ(knocked_out.released, 31) << "ended early by the knock-out, at the next cue";
    EXPECT_EQ(knocked_out.last, hit_data_row(f34(), 34));
    // The let-go: its cue throws; at its end 32 ahead and standing.
    v()->faces_right = 1;
    v()->x_fixed = 0;
    fighter(1)->hit = nullptr;
    const void* thrown = nullptr;
    int frames = 0;
    while (v()->state[1] == 2 && frames++ < 10) {
        fighter34_throw_steps(f34());
        if (fighter(1)->hit) thrown = fighter(1)->hit;
    }
    EXPECT_EQ(thrown, hit_data_row(f34(), 22));
    EXPECT_EQ(v()->x_fixed, 32 << 16);
    EXPECT_EQ(memcmp(v()->state, "\x01\x00\x00\x00", 4), 0);
}

// The rising attack (move 0) by strength and the guard counter (move 9), by facing: the launch
// (4/5, 6/7, 8/9; the counter 6/7) with -0.5 and -0.375, moved by the facing; airborne once the
// cue is 0; the top where speed_x reaches 0; the landing (attacking 0) and the stand.
TEST_F(Fighter34, TheRisingAttacksLaunchByStrengthAndLandAtTheirTop) {
    struct Case {
        uint16_t move;
        uint8_t strength, faces_right;
        int32_t speed_x, speed_y;
        uint32_t animation;
    };
    const Case cases[] = {{0, 0, 1, 0x40000, 0x50000, 5},  {0, 1, 0, 0x60000, 0x70000, 6},
                          {0, 2, 1, 0x80000, 0x90000, 7},  {0, 2, 0, 0x80000, 0x90000, 7},
                          {9, 0, 1, 0x60000, 0x70000, 51}, {9, 0, 0, 0x60000, 0x70000, 51}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "move " << c.move << " strength " << int(c.strength)
                                        << " facing right " << int(c.faces_right));
        start_move(7, c.move, c.strength);
        v()->faces_right = c.faces_right;
        v()->x_fixed = v()->y_fixed = 0;
        v()->floor_y = 0;
        v()->airborne = 0;
        v()->attacking = 1;
        step();
        EXPECT_EQ(v()->speed_x, c.speed_x);
        EXPECT_EQ(v()->speed_y, c.speed_y);
        EXPECT_EQ(v()->accel_x, -0x8000);
        EXPECT_EQ(v()->accel_y, -0x6000);
        if (c.move == 0) {
            EXPECT_EQ(v()->animation_number, c.animation);
        } else {
            EXPECT_EQ(v()->animation_number, 51u);
        }
        int frames = 0;
        std::vector<uint8_t> visited;
        while (v()->state[2] == 7 && frames++ < 200) {
            const uint8_t was = v()->state[3];
            if (visited.empty() || visited.back() != was) visited.push_back(was);
            step();
            if (was == 1 && v()->state[3] == 2) {
                EXPECT_EQ(v()->airborne, 1);
            }
            if (was == 2 && v()->state[3] == 3) {
                EXPECT_LE(v()->speed_x, 0) << "the top";
                EXPECT_EQ(v()->x_fixed > 0, c.faces_right == 1) << "moved by the facing";
            }
            if (was == 3 && v()->state[3] == 4) {
                EXPECT_EQ(v()->airborne, 0);
                EXPECT_EQ(v()->attacking, 0);
                EXPECT_EQ(v()->y_fixed, 0);
            }
        }
        EXPECT_EQ(visited, (std::vector<uint8_t>{1, 2, 3, 4}));
        EXPECT_EQ(v()->state[2], 0) << "stands";
    }
}

// The burst (super 3) by strength: the flash at its mark and its end once the mark is 0, then a
// shot at each cue (variant 1 + strength at cue 1, 4 + strength at another) until the end.
TEST_F(Fighter34, TheBurstFlashesAtItsMarkAndFiresByItsCues) {
    for (uint8_t strength = 0; strength < 3; ++strength) {
        SCOPED_TRACE(int(strength));
        KitFighter k = fighter34();
        KitAnimation a = cued({0, 0, 0, 0, 1, 2, 0});
        a.frames[1].mark = 1;
        k.banks[2][size_t(11 + strength)] = a;
        load(k);
        obj_shot_pool_init();
        v()->meter = 300;
        v()->projectiles = 0;
        start_move(8, 3, strength);
        step();
        EXPECT_EQ(v()->animation_number, 11u + strength);
        EXPECT_LT(v()->meter, 300) << "paid";
        std::vector<uint8_t> flash;
        int frames = 0;
        while (v()->state[2] == 8 && frames++ < 20) {
            step();
            flash.push_back(v()->super_flash);
        }
        EXPECT_EQ(flash, (std::vector<uint8_t>{0, 1, 0, 0, 0, 0})) << "on at the mark, off after it";
        std::vector<int> variants;
        for (uint32_t kind = 240; kind <= 243; ++kind)
            for (Fighter* s : shots(kind))
                variants.push_back(view(s)->number);
        std::sort(variants.begin(), variants.end());
        EXPECT_EQ(variants, (std::vector<int>{1 + strength, 4 + strength}));
        EXPECT_EQ(v()->state[2], 0);
    }
}

// The stepping combination (super 4) by strength and facing: the flash at cue 1, its end with
// strength + 1 steps at 2.5 toward the facing (one cue 1 each), the blows (animation 37 +
// strength; x by the mark; shots 8 and 9 at their cues), the leap (5/6, 6.5/7.5, 8/9 with
// -0.5, -0.375; animation 43 + strength), the fall from the top (46 + strength, the opponent's
// juggle count 0) and the landing (53).
TEST_F(Fighter34, TheSteppingCombinationStepsByStrengthThenLeaps) {
    const int32_t leap_x[3] = {0x50000, 0x68000, 0x80000}, leap_y[3] = {0x60000, 0x78000, 0x90000};
    for (const StrengthFacing& c : STRENGTHS_BY_FACING) {
        SCOPED_TRACE(testing::Message()
                     << "strength " << int(c.strength) << " facing right " << int(c.faces_right));
        KitFighter k = fighter34();
        k.banks[2][size_t(34 + c.strength)] = cued({0, 1, 0, 0, 1, 0, 1, 0, 1, 0});
        KitAnimation blows = cued({0, 1, 2, 0});
        blows.frames[1].mark = 3; // the frame first shown
        k.banks[2][size_t(37 + c.strength)] = blows;
        k.banks[2][size_t(43 + c.strength)] = cued({1, 0, 0, 0});
        k.banks[2][size_t(46 + c.strength)] = cued({0, 1, 0, 0});
        load(k);
        obj_shot_pool_init();
        obj_pool_init();
        const int32_t forward = c.faces_right ? 1 : -1;
        v()->meter = 300;
        start_move(8, 4, c.strength);
        v()->faces_right = c.faces_right;
        v()->x_fixed = v()->y_fixed = 0;
        v()->floor_y = 0;
        v()->airborne = 0;
        fighter(1)->juggle_count = 3;
        step();
        EXPECT_EQ(v()->animation_number, 34u + c.strength);
        std::vector<uint8_t> visited;
        int frames = 0, steps_made = 0;
        int32_t blows_from = 0;
        while (v()->state[2] == 8 && frames++ < 300) {
            const uint8_t was = v()->state[3];
            if (visited.empty() || visited.back() != was) visited.push_back(was);
            const int16_t timer = v()->action_timer;
            const int32_t x = v()->x_fixed;
            step();
            const uint8_t now = v()->state[3];
            if (was == 3 && v()->action_timer < timer) ++steps_made;
            if (was == 3 && now == 3 && v()->action_timer == timer) {
                EXPECT_EQ(v()->x_fixed - x, forward * 0x28000) << "2.5 toward the facing";
            }
            if (now == was) continue;
            if (was == 1) {
                EXPECT_EQ(v()->super_flash, 1);
            } else if (was == 2) {
                EXPECT_EQ(v()->super_flash, 0);
                EXPECT_EQ(v()->action_timer, c.strength + 1);
                EXPECT_EQ(v()->speed_x, forward * 0x28000);
            } else if (was == 3) {
                EXPECT_EQ(v()->animation_number, 37u + c.strength);
                blows_from = v()->x_fixed;
            } else if (was == 4) {
                EXPECT_EQ(v()->x_fixed - blows_from, forward * (3 << 16)) << "x by the mark";
                EXPECT_EQ(v()->animation_number, 43u + c.strength);
                EXPECT_EQ(v()->airborne, 1);
                EXPECT_EQ(v()->speed_x, leap_x[c.strength]);
                EXPECT_EQ(v()->speed_y, leap_y[c.strength]);
                EXPECT_EQ(v()->accel_x, -0x8000);
                EXPECT_EQ(v()->accel_y, -0x6000);
            } else if (was == 6) {
                EXPECT_EQ(v()->animation_number, 46u + c.strength);
                EXPECT_EQ(v()->speed_x, 0);
                EXPECT_EQ(fighter(1)->juggle_count, 0);
            } else if (was == 7) {
                EXPECT_EQ(v()->animation_number, 53u);
                EXPECT_EQ(v()->airborne, 0);
                EXPECT_EQ(v()->attacking, 0);
            }
        }
        EXPECT_EQ(visited, (std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 7, 8}));
        EXPECT_EQ(steps_made, c.strength + 1);
        std::vector<int> variants;
        for (uint32_t kind = 240; kind <= 243; ++kind)
            for (Fighter* s : shots(kind))
                variants.push_back(view(s)->number);
        std::sort(variants.begin(), variants.end());
        EXPECT_EQ(variants, (std::vector<int>{8, 9})) << "the blows' shots";
        EXPECT_EQ(v()->state[2], 0);
    }
}

// The jumping attack (move 7) by strength and facing: the jump at its cue (4.0/6.75/-0.4375,
// 5.0/7.0/-0.5, 6.0/7.5/-0.5; speed_x negated facing left), the flash effect at cue 2 in the air
// and the landing (animation 22 + strength).
TEST_F(Fighter34, TheJumpingAttackJumpsByStrengthAndLands) {
    const int32_t jump[3][3] = {
        {0x40000, 0x6C000, -0x7000}, {0x50000, 0x70000, -0x8000}, {0x60000, 0x78000, -0x8000}};
    for (const StrengthFacing& c : STRENGTHS_BY_FACING) {
        SCOPED_TRACE(testing::Message()
                     << "strength " << int(c.strength) << " facing right " << int(c.faces_right));
        KitFighter k = fighter34();
        k.banks[2][size_t(19 + c.strength)] = cued({0, 1, 0, 2, 0, 0, 0, 0});
        load(k);
        obj_pool_init();
        start_move(7, 7, c.strength);
        v()->faces_right = c.faces_right;
        v()->x_fixed = v()->y_fixed = 0;
        v()->floor_y = 0;
        v()->airborne = 0;
        step();
        EXPECT_EQ(v()->animation_number, 19u + c.strength);
        int frames = 0;
        while (v()->state[3] == 1 && frames++ < 20)
            step();
        ASSERT_EQ(v()->state[3], 2);
        EXPECT_EQ(v()->airborne, 1);
        EXPECT_EQ(v()->speed_x, c.faces_right ? jump[c.strength][0] : -jump[c.strength][0]);
        EXPECT_EQ(v()->speed_y, jump[c.strength][1]);
        EXPECT_EQ(v()->accel_y, jump[c.strength][2]);
        EXPECT_EQ(v()->accel_x, 0);
        while (v()->state[3] == 2 && frames++ < 200)
            step();
        EXPECT_EQ(v()->state[3], 3);
        EXPECT_EQ(v()->animation_number, 22u + c.strength);
        EXPECT_EQ(v()->airborne, 0);
        EXPECT_EQ(objects_of_kind(238).size(), 1u) << "the flash effect at cue 2";
    }
}

TEST_F(Fighter34, TheIntroByOpponentAndItsDraw) {
    struct Case {
        uint8_t opponent;
        int winner;
        int item; // -1: stands at once; 9: by the draw
        int draws;
    };
    const Case cases[] = {{33, 1, 0, 0}, {9, 1, 2, 0}, {29, 0, 2, 0}, {5, 1, -1, 0}, {5, 0, 9, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "against " << int(c.opponent) << (c.winner ? ", winner side" : ""));
        fighter_set_levels(f34(), 1, 4, 0, 0);
        fighter(1)->character = c.opponent;
        game()->winner_side = c.winner ? int8_t(v()->side) : int8_t(-1);
        const uint16_t kept = random_pair();
        fighter34_intro_pose(f34());
        EXPECT_EQ(draws_since(kept), c.draws);
        if (c.item < 0) {
            EXPECT_EQ(memcmp(v()->state, "\x01\x00\x00\x00", 4), 0);
            continue;
        }
        int item = c.item;
        if (item == 9) {
            set_random(kept);
            const uint8_t variants[] = {1, 2, 3, 1, 2, 3, 1, 2, 3, 1, 2, 3, 1, 3, 2, 3};
            item = variants[matchobj_random() & 15];
        }
        EXPECT_EQ(v()->item, item);
        EXPECT_EQ(v()->animation_number, item < 3 ? 81u : 36u);
    }
}

TEST_F(Fighter34, TheComputersAnswersByMove) {
    struct Case {
        uint16_t move;
        uint8_t projectiles;
        uint16_t meter;
        int answer;
    };
    const Case cases[] = {
        {0, 1, 0, 1},   {2, 1, 0, 1},   {1, 1, 0, 0},   {1, 0, 0, 1},    {3, 0, 56, 1},  {3, 1, 56, 0},
        {3, 0, 0, 0},   {4, 1, 56, 1},  {5, 0, 0, 1},   {6, 0, 168, 0},  {7, 0, 168, 0}, {8, 0, 168, 1},
        {8, 1, 168, 0}, {8, 0, 167, 0}, {9, 0, 168, 0}, {10, 0, 168, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "move " << c.move << " shots " << int(c.projectiles) << " meter " << c.meter);
        v()->move_number = c.move;
        v()->projectiles = c.projectiles;
        v()->meter = c.meter;
        v()->groove = 0;
        v()->attack_strength = 0;
        v()->attacking = 1;
        EXPECT_EQ(fighter34_cpu_move_ready(f34()), c.answer);
    }
}

TEST_F(Fighter34, AMoveNumberPastTheDirectoryRunsNothing) {
    start_move(7, 10, 0);
    const uint32_t model = v()->frame_model;
    step();
    EXPECT_EQ(memcmp(v()->state, "\x01\x00\x07\x00", 4), 0);
    EXPECT_EQ(v()->frame_model, model);
}

} // namespace
