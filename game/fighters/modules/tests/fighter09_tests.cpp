// Fighter 9's module on builder fighters: the part that shows the frames' part animations, the
// volleys of moves 7 and 8, the leaping super's second stage by level, the held kick throw's
// entries and its way out, the intros by opponent, the computer's answers and the bounds of its
// tables.
#include "game/effects/matchobj.h"
#include "game/fighters/command.h"
#include "game/fighters/engine.h"
#include "game/fighters/fighter.h"
#include "game/fighters/hit.h"
#include "game/fighters/modules/fighter09.h"
#include "game/fighters/modules/module_list.h"
#include "game/fighters/modules/module_steps.h"
#include "game/testkit/kit_fight.h"
#include "game/testkit/kit_module_test.h"
#include "runtime/anim.h"
#include "runtime/objects.h"
#include <string.h>

namespace {

// Fighter 9 with 45 special animations (three frames of 2 that end, a cue of 1 on the middle
// one, model 200 + n), bank 0 up to its intros' 81, and 20 object and boxed animations (model
// 300 + n).
KitFighter fighter9(void) {
    KitFighter k = kit_fighter_standard(9);
    k.banks[2] = kit_animations(45, 3, 2, 200, 1);
    while (k.banks[0].size() < 82)
        k.banks[0].push_back(kit_animations(1, 3, 2, int(k.banks[0].size()))[0]);
    k.object_animations = kit_animations(20, 3, 2, 300);
    k.boxed_animations = k.object_animations;
    return k;
}

// An animation of frames of one frame each with the cues given.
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

class Fighter09 : public KitModuleTest {
  protected:
    void SetUp() override {
        KitModuleTest::SetUp();
        load(fighter9());
        set_random(0x0f0f);
        kit_module_screen(-192, 400);
    }
    static Fighter* f9() { return record(0); }
    static void step() { fighter09_special_steps(f9()); }
    static Object* part(void) {
        const LayerObjects* lists = reinterpret_cast<const LayerObjects*>(gmem_layer_objects());
        for (Object* o = lists->first[0]; o; o = view(o)->next)
            if (view(o)->routine == 65) return o;
        return nullptr;
    }
};

TEST_F(Fighter09, TheRowAndTheSetUpsPart) {
    EXPECT_EQ(fighter_descriptors[9]->setup, fighter09_setup);
    EXPECT_EQ(fighter_descriptors[9]->jump_attack_start, fighter_start_normal_attack);
    EXPECT_EQ(fighter_descriptors[9]->lose_pose, nullptr);
    obj_pool_init();
    fighter09_setup(f9());
    EXPECT_EQ(kit_live_objects(0, 0, 65), 1);
    obj_pool_init();
    kit_fill_object_pool(0);
    fighter09_setup(f9());
    EXPECT_EQ(kit_live_objects(0, 0, 65), 0) << "no part with the pool full";
}

// The part shows the animation byte 18 names, hides on 0, freezes on the owner's hit freeze,
// holds during either fighter's flash, and draws animation 17 with blend destination 5.
TEST_F(Fighter09, ThePartFollowsByte18AndFreezesAndHolds) {
    KitFighter k = fighter9();
    KitAnimation& stand = k.banks[0][0];
    stand.frames.resize(4, stand.frames[0]);
    const uint8_t names[] = {3, 3, 0, 17};
    for (int i = 0; i < 4; ++i) {
        stand.frames[size_t(i)].duration = 1;
        stand.frames[size_t(i)].tail[6] = names[i];
    }
    load(k);
    obj_pool_init();
    fighter09_setup(f9());
    Object* p = part();
    ASSERT_NE(p, nullptr);
    anim_set_fighter(f9(), 0, 0);
    kit_module_run_kind(p); // the init on frame 0 (part 3)
    EXPECT_EQ(view(p)->active, 1);
    EXPECT_EQ(view(p)->frame_model, 303);
    EXPECT_EQ(view(p)->blend_destination, 5) << "the init's own";
    const uint8_t timer = view(p)->frame_timer;
    anim_step_fighter(f9()); // frame 1: the same part steps
    kit_module_run_kind(p);
    EXPECT_NE(view(p)->frame_timer, timer);
    EXPECT_EQ(view(p)->blend_destination, 1);
    // Held by a hit freeze: the same part does not step.
    const uint8_t held_timer = view(p)->frame_timer;
    v()->hold_freeze = 1;
    kit_module_run_kind(p);
    EXPECT_EQ(view(p)->frame_timer, held_timer);
    v()->hold_freeze = 0;
    // Either fighter's flash holds everything.
    fighter(1)->super_flash = 1;
    anim_step_fighter(f9()); // frame 2: part 0
    kit_module_run_kind(p);
    EXPECT_EQ(view(p)->active, 1) << "held: not yet hidden";
    fighter(1)->super_flash = 0;
    kit_module_run_kind(p);
    EXPECT_EQ(view(p)->active, 0) << "byte 18 is 0: hidden";
    anim_step_fighter(f9()); // frame 3: part 17
    kit_module_run_kind(p);
    EXPECT_EQ(view(p)->active, 1);
    EXPECT_EQ(view(p)->frame_model, 317);
    EXPECT_EQ(view(p)->blend_destination, 5);
    v()->character = 4; // a team change frees it
    kit_module_run_kind(p);
    EXPECT_EQ(kit_live_objects(0, 0, 65), 0);
}

// Moves 7 and 8 fire a shot at every frame whose cue is 2, each counted once and given back at its
// own end; neither starts while a shot is out.
TEST_F(Fighter09, TheVolleysFireAShotPerCueTwoFrameAndWaitForNoShotOut) {
    KitFighter k = fighter9();
    k.banks[2][38] = cued({0, 2, 0, 2, 1, 2, 0, 0});
    k.banks[2][39] = k.banks[2][38];
    load(k);
    struct Case {
        uint16_t move;
        uint8_t level, first_number;
    };
    for (const Case& c : {Case{7, 0, 2}, Case{7, 2, 4}, Case{8, 1, 6}}) {
        SCOPED_TRACE(testing::Message() << "move " << c.move << " level " << int(c.level));
        obj_shot_pool_init();
        v()->projectiles = 0;
        start_move(8, c.move, c.level, 3);
        anim_set_fighter(f9(), 2, c.move == 7 ? 38 : 39);
        int frames = 0;
        while (v()->state[2] == 8 && frames < 30) {
            step();
            ++frames;
        }
        const std::vector<Fighter*> made = shots(66);
        ASSERT_EQ(made.size(), 3u);
        EXPECT_EQ(v()->projectiles, 3) << "each counted once";
        for (Fighter* s : made) {
            EXPECT_EQ(view(s)->number, c.first_number);
            run_shot(s);
            EXPECT_EQ(view(s)->health, c.level + 3);
        }
        for (Fighter* s : made) {
            view(s)->x_fixed = 0x7000000; // off screen: it ends
            run_shot(s);
            run_shot(s);
        }
        EXPECT_EQ(v()->projectiles, 0) << "each gave its count back";
    }
    // Refused while a shot is out: the command check starts neither.
    for (int out = 0; out < 2; ++out) {
        for (const char* motion : {"d df f d df+P", "d db b d db+P"}) {
            SCOPED_TRACE(testing::Message() << motion << (out ? " with a shot out" : ""));
            kit_reset();
            KitFight fight(fighter9(), kit_fighter_standard(12), kit_module_fight_options());
            ASSERT_EQ(fight.ready(), 1);
            FighterView* f = fight.fighter(0);
            f->meter = 168;
            f->move_number = 0xFFFF;
            fight.press(0, kit_motion(motion, fight.faces_right(0)));
            int started = 0;
            for (int i = 0; i < 30 && !started; ++i) {
                f->projectiles = uint8_t(out);
                fight.run(1);
                started = f->state[2] == 8;
            }
            EXPECT_EQ(started, !out);
        }
    }
    kit_reset();
}

// The leaping super's second stage: a leap at cue 6 by the row of attack_strength; level 2 lands,
// leaps again with row 3 (strength 3 as the marker) and lands into animation 31 at strength 2.
TEST_F(Fighter09, TheLeapingSupersSecondStageLeapsTwiceAtLevelTwoAndOnceBelow) {
    KitFighter k = fighter9();
    for (int n = 25; n <= 28; ++n)
        k.banks[2][size_t(n)] = cued({0, 6, 0, 0});
    load(k);
    struct Case {
        uint8_t level;
        int leaps;
        uint32_t last;
    };
    for (const Case& c : {Case{0, 1, 29}, Case{1, 1, 30}, Case{2, 2, 31}}) {
        SCOPED_TRACE(int(c.level));
        start_move(8, 5, c.level, 6);
        anim_set_fighter(f9(), 2, 25 + c.level);
        v()->faces_right = 1;
        v()->y_fixed = 0;
        v()->floor_y = 0;
        v()->airborne = 0;
        int leaps = 0, frames = 0;
        std::vector<int32_t> speeds;
        while (v()->state[3] != 9 && v()->state[2] == 8 && frames < 400) {
            const uint8_t r3 = v()->state[3];
            step();
            if (r3 == 6 && v()->state[3] == 7) {
                ++leaps;
                speeds.push_back(v()->speed_x);
                if (leaps == 2) {
                    EXPECT_EQ(v()->attack_strength, 3);
                }
            }
            ++frames;
        }
        EXPECT_EQ(leaps, c.leaps);
        EXPECT_EQ(v()->state[3], 9);
        EXPECT_EQ(v()->attack_strength, c.level) << "3 back to 2 at the final landing";
        EXPECT_EQ(v()->animation_number, c.last);
        const int32_t first[] = {0x70000, 0xC0000, 0x50000};
        ASSERT_FALSE(speeds.empty());
        EXPECT_EQ(speeds[0], first[c.level]);
        if (c.leaps == 2) {
            EXPECT_EQ(speeds[1], 0xC0000) << "row 3";
        }
    }
    // A strength byte past the four rows reads row 3.
    start_move(8, 5, 7, 6);
    anim_set_fighter(f9(), 2, 25);
    v()->faces_right = 1;
    step();
    step();
    EXPECT_EQ(v()->state[3], 7);
    EXPECT_EQ(v()->speed_x, 0xC0000);
    EXPECT_EQ(v()->speed_y, 0x90000);
}

// The held kick throw: entry 132 hits on the hold's first frame, 133 after; it leaves the hold at
// the next cue 3 once the hold ran out or the victim's health is 0 or less.
TEST_F(Fighter09, TheKickThrowsEntriesAndItsWayOutOfTheHold) {
    KitFighter k = fighter9();
    k.hits.resize(134, k.hits[1]);
    k.banks[2][41] = cued({0, 2, 2, 3, 2, 2, 3, 2, 3});
    k.banks[2][41].loop_to = 1;
    load(k);
    struct Case {
        const char* name;
        int16_t health;
        uint8_t hold_over;
        int leaves_at_first_cue3;
    };
    const Case cases[] = {
        {"the hold runs", 1000, 0, 0},
        {"the victim out of health", 0, 0, 1},
        {"the hold ran out", 1000, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fighter_set_levels(f9(), 1, 2, 0, 0);
        v()->throw_kind = 1;
        fighter(1)->health = c.health;
        fighter09_throw_steps(f9()); // step 0
        EXPECT_EQ(v()->wait_timer, 100);
        EXPECT_EQ(v()->fighter09_first_hit_done, 0);
        fighter09_throw_steps(f9()); // the catch at cue 2, and the hold's first frame: entry 132
        ASSERT_EQ(v()->state[3], 2);
        EXPECT_EQ(v()->fighter09_first_hit_done, 1);
        EXPECT_EQ(fighter(1)->hit, hit_data_row(f9(), 132)) << "entry 132 on the hold's first frame";
        v()->fighter09_hold_over = c.hold_over;
        fighter09_throw_steps(f9()); // the first cue 3
        if (c.leaves_at_first_cue3) {
            EXPECT_EQ(v()->state[3], 3);
            EXPECT_EQ(v()->animation_number, 42);
            continue;
        }
        EXPECT_EQ(v()->state[3], 2) << "holds on past its cue 3";
        fighter09_throw_steps(f9()); // cue 2: entry 133
        EXPECT_EQ(fighter(1)->hit, hit_data_row(f9(), 133));
    }
}

TEST_F(Fighter09, TheIntroByOpponentAndTheWinPoseTable) {
    struct Case {
        uint8_t opponent;
        uint32_t animation; // 0: stands at once
    };
    for (int winner = 0; winner < 2; ++winner) {
        const Case cases[] = {{0, 81}, {29, 80}, {34, 80}, {5, winner ? 0u : 36u}};
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message()
                         << "against " << int(c.opponent) << (winner ? ", winner side" : ""));
            fighter_set_levels(f9(), 1, 4, 0, 0);
            fighter(1)->character = c.opponent;
            game()->winner_side = winner ? int8_t(v()->side) : int8_t(-1);
            fighter09_intro_pose(f9());
            if (c.animation == 0) {
                EXPECT_EQ(memcmp(v()->state, "\x01\x00\x00\x00", 4), 0);
                continue;
            }
            EXPECT_EQ(v()->state[3], 1);
            EXPECT_EQ(v()->animation_number, c.animation);
        }
    }
    struct Win {
        uint8_t draw;
        uint32_t animation;
    };
    for (const Win& c : {Win{0, 44}, Win{11, 49}, Win{15, 47}, Win{16, 47}, Win{200, 47}}) {
        SCOPED_TRACE(int(c.draw));
        fighter_set_levels(f9(), 1, 4, 2, 2);
        v()->win_pose_draw = c.draw;
        fighter09_win_pose(f9());
        EXPECT_EQ(v()->animation_number, c.animation);
    }
}

TEST_F(Fighter09, TheComputersAnswersByMove) {
    struct Case {
        uint16_t move;
        uint8_t airborne, projectiles;
        uint16_t meter;
        int answer;
    };
    const Case cases[] = {
        {0, 0, 1, 0, 1},   {0, 1, 0, 0, 0},    {3, 0, 0, 0, 1},  {1, 0, 1, 0, 0},   {2, 0, 0, 0, 1},
        {2, 1, 0, 0, 0},   {4, 0, 0, 0, 1},    {4, 1, 0, 0, 0},  {5, 0, 1, 56, 1},  {5, 0, 0, 0, 0},
        {6, 1, 0, 56, 0},  {7, 0, 0, 56, 1},   {7, 0, 1, 56, 0}, {8, 0, 1, 168, 0}, {8, 0, 0, 56, 1},
        {9, 0, 0, 168, 0}, {10, 0, 0, 168, 0},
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
        EXPECT_EQ(fighter09_cpu_move_ready(f9()), c.answer);
    }
}

TEST_F(Fighter09, AMoveNumberPastTheDirectoryAndAShotNumberPastEightRunNothing) {
    start_move(7, 10, 0);
    const uint32_t model = v()->frame_model;
    step();
    EXPECT_EQ(memcmp(v()->state, "\x01\x00\x07\x00", 4), 0);
    EXPECT_EQ(v()->frame_model, model);
    obj_shot_pool_init();
    Fighter* odd = fighter09_spawn_projectile(f9(), 8);
    ASSERT_NE(odd, nullptr);
    run_shot(odd);
    EXPECT_EQ(view(odd)->state[0], 0);
}

} // namespace
