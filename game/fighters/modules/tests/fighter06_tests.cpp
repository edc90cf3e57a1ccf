// Fighter 6's module on builder fighters: the normals, the rush, the flurry, super 4's rides by
// level with its riding hit box, super 6's voice draw, the kick throw's hold, the computer's
// answers, and the circle commands through the two-fighter harness.
#include "game/effects/matchobj.h"
#include "game/fighters/command.h"
#include "game/fighters/engine.h"
#include "game/fighters/fighter.h"
#include "game/fighters/hit.h"
#include "game/fighters/modules/fighter06.h"
#include "game/fighters/modules/module_list.h"
#include "game/fighters/modules/module_steps.h"
#include "game/fighters/modules/tests/special_frames.h"
#include "game/fighters/tests/sound_cues.h"
#include "game/testkit/kit_fight.h"
#include "game/testkit/kit_module_test.h"
#include "runtime/anim.h"
#include "runtime/objects.h"
#include <string.h>

namespace {

// Fighter 6 with 47 special animations of frames of 1 (cues given by a test), each frame's
// model naming its animation (200 + n), and one object and one boxed animation.
KitFighter fighter6(void) {
    KitFighter k = kit_fighter_standard(6);
    k.banks[2] = kit_animations(47, 4, 1, 200, 1);
    k.object_animations = kit_animations(1, 2);
    k.boxed_animations = k.object_animations;
    return k;
}
// Animation n's cues, frame by frame (frames of 1).
void set_cues(KitFighter& k, int n, std::initializer_list<uint8_t> cues) {
    KitAnimation& a = k.banks[2][size_t(n)];
    a.frames.clear();
    for (uint8_t c : cues) {
        KitFrame f;
        f.duration = 1;
        f.cue = c;
        f.model = uint16_t(200 + n);
        a.frames.push_back(f);
    }
}

class Fighter06 : public KitModuleTest {
  protected:
    void SetUp() override {
        KitModuleTest::SetUp();
        load(fighter6());
        set_random(0x1234);
    }
    static Fighter* f6() { return record(0); }
    static void start_move(uint8_t r2, uint16_t move, uint8_t strength, uint8_t r3 = 0) {
        KitModuleTest::start_move(r2, move, strength, r3);
        v()->connected = 0;
        v()->pushing = 0;
        v()->at_wall = 0;
    }
    static void step() { fighter06_special_steps(f6()); }
    // Steps while r3 is step (at most n frames); the frames run.
    static int while_step(uint8_t s, int n = 200) {
        int frames = 0;
        while (v()->state[3] == s && v()->state[2] >= 7 && frames < n) {
            step();
            ++frames;
        }
        return frames;
    }
};

TEST_F(Fighter06, TheNormalsAndTheForwardHeavyKickThatCountsAsCrouching) {
    struct Case {
        const char* name;
        uint8_t kick, strength;
        uint16_t distance, held;
        uint32_t attack;
        uint8_t crouching_mark;
    };
    const Case cases[] = {
        {"heavy punch close at 57", 0, 2, 57, 0, 4, 9},  {"heavy punch far at 58", 0, 2, 58, 0, 5, 9},
        {"light kick close at 47", 1, 0, 47, 0, 6, 0},   {"medium kick far at 48", 1, 1, 48, 0, 9, 0},
        {"heavy kick close at 51", 1, 2, 51, 0, 10, 0},  {"heavy kick with forward", 1, 2, 10, 4, 30, 1},
        {"medium kick with forward", 1, 1, 10, 4, 8, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fighter_set_levels(f6(), 1, 0, 5, 0);
        set_attack(0, c.kick, c.strength);
        v()->distance = c.distance;
        v()->held_for_moves = c.held;
        v()->counts_as_crouching = 9;
        fighter06_ground_attack(f6());
        EXPECT_EQ(v()->state[3], 1);
        EXPECT_EQ(v()->animation_number, c.attack);
        if (c.kick) {
            EXPECT_EQ(v()->counts_as_crouching, c.crouching_mark);
        }
    }
    // A strength above 2 starts nothing and clears the mark.
    fighter_set_levels(f6(), 1, 0, 5, 0);
    v()->attack_is_kick = 1;
    v()->attack_strength = 3;
    v()->counts_as_crouching = 1;
    const uint32_t before = v()->animation_number;
    fighter06_ground_attack(f6());
    EXPECT_EQ(v()->animation_number, before);
    EXPECT_EQ(v()->counts_as_crouching, 0);
}

TEST_F(Fighter06, TheRushFliesByStrengthAndEndsAtTheEdgePushingOrOnAConnection) {
    const int32_t speeds[] = {0x60000, 0x80000, 0xA0000};
    const int frames[] = {9, 12, 40};
    for (uint8_t s = 0; s < 3; ++s) {
        for (int facing = 0; facing < 2; ++facing) {
            SCOPED_TRACE(testing::Message()
                         << "strength " << int(s) << (facing ? " facing right" : " facing left"));
            v()->faces_right = uint8_t(facing);
            v()->x_fixed = 0;
            start_move(7, 0, s);
            step(); // the start
            EXPECT_EQ(v()->speed_x, facing ? speeds[s] : -speeds[s]);
            while_step(1);
            EXPECT_EQ(v()->state[3], 2) << "took off at the cue";
            EXPECT_EQ(v()->airborne, 1);
            step(); // on into the flight
            EXPECT_EQ(v()->state[3], 3);
            EXPECT_EQ(v()->action_timer, frames[s]);
            const int32_t x = v()->x_fixed;
            const int flying = while_step(3);
            EXPECT_EQ(flying, frames[s] + 1) << "the flight's frames and the one it was already 0";
            EXPECT_EQ(v()->x_fixed - x, flying * (facing ? speeds[s] : -speeds[s]));
            EXPECT_EQ(v()->state[3], 5);
            EXPECT_EQ(v()->speed_x, 0);
        }
    }
    struct End {
        const char* name;
        uint8_t at_wall, pushing, connected;
        uint8_t step;
        int32_t speed_x, accel_x;
    };
    const End ends[] = {
        {"the right edge ahead", 2, 0, 0, 5, 0, 0},
        {"the left edge behind goes on", 1, 0, 0, 3, 0x80000, 0},
        {"pushing", 0, 1, 0, 6, 0x80000, 0},
        {"a connection rebounds", 0, 0, 1, 5, -0x40000, 0x2000},
    };
    for (const End& e : ends) {
        SCOPED_TRACE(e.name);
        v()->faces_right = 1;
        start_move(7, 0, 1);
        step();
        while_step(1);
        step();
        ASSERT_EQ(v()->state[3], 3);
        v()->at_wall = e.at_wall;
        v()->pushing = e.pushing;
        v()->connected = e.connected;
        step();
        if (v()->state[3] == 4) step(); // the rebound's own step
        EXPECT_EQ(v()->state[3], e.step);
        EXPECT_EQ(v()->speed_x, e.speed_x);
        EXPECT_EQ(v()->accel_x, e.accel_x);
    }
}

TEST_F(Fighter06, TheFlurryTakesTheHeavierOfTwoPunchesStopsOnAKnockoutAndSlapsOnceForTheComputer) {
    auto press = [](uint16_t punches) {
        const uint16_t words[6] = {0, 0, punches, 0, 0, 0};
        memcpy(v()->buttons_by_position, words, sizeof words);
    };
    // Two punches together: the heavier one's timer and button.
    v()->computer = 0;
    start_move(7, 3, 0);
    step();
    while_step(1);
    ASSERT_EQ(v()->state[3], 2);
    EXPECT_EQ(v()->slap_button, 0x100);
    press(0x500);
    step();
    EXPECT_EQ(v()->action_timer, 12);
    EXPECT_EQ(v()->slap_button, 0x400);
    EXPECT_EQ(v()->slap_again, 1);
    // With the opponent knocked out a press counts for nothing: the timer runs out.
    fighter(1)->health = -1;
    int frames = 0;
    while (v()->state[3] == 2 && frames < 40) {
        press(0x100);
        step();
        ++frames;
    }
    EXPECT_EQ(v()->state[3], 3);
    EXPECT_LE(frames, 12);
    EXPECT_EQ(v()->frame_model, 224) << "the heavy closing slap";
    fighter(1)->health = 100;
    // A computer slaps once.
    v()->computer = 1;
    start_move(8, 3, 1);
    step();
    while_step(1);
    frames = 0;
    while (v()->state[3] == 2 && frames < 40) {
        press(0x400);
        step();
        ++frames;
    }
    EXPECT_EQ(v()->state[3], 3);
    EXPECT_EQ(v()->frame_model, 223) << "closed by its own medium slap";
    while_step(3);
    EXPECT_EQ(memcmp(v()->state, "\x01\x00\x00\x02", 4), 0) << "ends crouching";
}

TEST_F(Fighter06, TheChargedSuperRidesTwiceThriceOrSlidesByLevelAndItsHitBoxIsNeverCounted) {
    KitFighter k = fighter6();
    for (int n : {33, 34, 35}) // the flash's cue, its end, then the hit box's cue
        set_cues(k, n, {0, 1, 0, 0, 3, 0, 0});
    for (int n : {36, 37, 38, 39, 40})
        set_cues(k, n, {0, 4, 4, 0, 0});
    load(k);
    struct Case {
        uint8_t level;
        std::vector<uint8_t> steps; // the steps visited after the start
    };
    const Case cases[] = {
        {0, {1, 2, 3, 4, 5, 6, 7, 8}},
        {1, {1, 2, 3, 4, 5, 6, 7, 8, 10, 11, 12}},
        {2, {1, 2, 3, 4, 5, 6, 7, 8, 9}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.level));
        obj_shot_pool_init();
        v()->meter = 300;
        v()->projectiles = 0;
        start_move(8, 4, c.level);
        step();
        std::vector<uint8_t> visited;
        int frames = 0, boxes_seen = 0;
        while (v()->state[2] == 8 && frames < 300) {
            if (visited.empty() || visited.back() != v()->state[3]) visited.push_back(v()->state[3]);
            if (v()->state[3] == 9 && visited.size() && visited.back() == 9 && v()->speed_x == 0xA0000) {
                EXPECT_EQ(v()->accel_x, -0x8000) << "the slide slows by 0.5";
            }
            step();
            ++frames;
            for (Shot* s = obj_first_shot(SHOT_LIST_BYTE); s; s = s->next) {
                Fighter* box = reinterpret_cast<Fighter*>(s);
                if (view(box)->routine != 109) continue;
                ++boxes_seen;
                ObjectKindTable[109](reinterpret_cast<Object*>(box), 109);
            }
            EXPECT_EQ(v()->projectiles, 0) << "the hit boxes are never counted";
        }
        EXPECT_EQ(visited, c.steps);
        EXPECT_GT(boxes_seen, 0);
        EXPECT_EQ(memcmp(v()->state, "\x01\x00\x00\x02", 4), 0) << "ends crouching";
    }
    // A hit box struck (routine level 1 set by the hit handling) re-arms at health 255.
    fighter_set_levels(f6(), 1, 0, 8, 4);
    v()->frame_cue = 3; // the owner's frame still carries the box
    Fighter* box = fighter06_spawn_hitbox(f6());
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(v()->projectile, box);
    ObjectKindTable[109](reinterpret_cast<Object*>(box), 109);
    view(box)->state[1] = 2;
    view(box)->health = 3;
    view(box)->collides = 0;
    ObjectKindTable[109](reinterpret_cast<Object*>(box), 109);
    EXPECT_EQ(view(box)->health, 255);
    EXPECT_EQ(view(box)->collides, 1);
    EXPECT_EQ(view(box)->state[1], 0);
}

// Each ride lasts its counter's frames and ends at 1 or below: a loaded 0 ends it on its first
// frame instead of riding on past the byte's wrap.
TEST_F(Fighter06, ARideEndsWhenItsCounterIsOneOrBelow) {
    struct Case {
        uint8_t step, count, level;
        int frames;
        uint8_t next;
    };
    const Case cases[] = {{4, 3, 0, 3, 5}, {4, 1, 0, 1, 5},   {4, 0, 0, 1, 5},  {7, 2, 0, 2, 8},
                          {7, 0, 0, 1, 8}, {11, 3, 1, 3, 12}, {11, 0, 1, 1, 12}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "step " << int(c.step) << " counter " << int(c.count));
        start_move(8, 4, c.level, c.step);
        v()->speed_x = 0x10000;
        v()->accel_x = 0;
        v()->x_fixed = 0;
        fighter(1)->x_fixed = 300 << 16;
        v()->character_count = c.count;
        EXPECT_EQ(while_step(c.step, 300), c.frames);
        EXPECT_EQ(v()->state[3], c.next);
    }
}

// A riding box that ends gives Fighter.projectile back when it still names that box (else the
// computer's "no shot out" would see a freed record until the next shot); a later box it names
// stays named.
TEST_F(Fighter06, ARidingBoxsEndClearsTheProjectileThatNamesIt) {
    const struct {
        const char* name;
        int later_box; // a second box made after the first, which Fighter.projectile then names
        int cleared;
    } cases[] = {{"the box named", 0, 1}, {"a later box named", 1, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        obj_shot_pool_init();
        fighter_set_levels(f6(), 1, 0, 0, 0); // outside the super: the box ends on its first frame
        Fighter* box = fighter06_spawn_hitbox(f6());
        ASSERT_NE(box, nullptr);
        Fighter* later = c.later_box ? fighter06_spawn_hitbox(f6()) : nullptr;
        run_shot(box); // init, then main at once: the owner is not in the super, on to the end
        EXPECT_EQ(view(box)->state[0], 2);
        run_shot(box); // the end: hidden
        EXPECT_EQ(view(box)->active, 0);
        EXPECT_EQ(v()->projectile, c.cleared ? nullptr : later);
        EXPECT_EQ(v()->projectiles, 0) << "never counted";
    }
}

TEST_F(Fighter06, TheCircleSuperDrawsOneNumberForItsVoices) {
    for (uint16_t pair : {uint16_t(0x1234), uint16_t(0x4321), uint16_t(0x0F0F)}) {
        set_random(pair);
        const uint16_t kept = random_pair();
        v()->meter = 300;
        start_move(8, 6, 0);
        step();
        EXPECT_EQ(draws_since(kept), 1);
        set_random(kept);
        EXPECT_EQ(v()->action_timer_2, matchobj_random() & 3);
        EXPECT_EQ(v()->attack_strength, 2);
    }
}

TEST_F(Fighter06, TheKickThrowHoldsUntilItsTimeOrTheFinishingMark) {
    fighter_set_levels(f6(), 1, 2, 3, 0);
    v()->throw_kind = 1;
    fighter06_throw_steps(f6());
    EXPECT_EQ(v()->number, 1);
    EXPECT_EQ(v()->wait_timer, 180);
    EXPECT_EQ(v()->character_flag, 0);
    EXPECT_EQ(v()->frame_model, 201);
    v()->action_timer_2 = 1; // the finishing hit is due
    fighter06_throw_steps(f6());
    EXPECT_EQ(v()->character_flag, 1);
    EXPECT_EQ(v()->frame_model, 202);
    int frames = 0;
    while (v()->state[1] == 2 && frames < 20) {
        fighter06_throw_steps(f6());
        ++frames;
    }
    EXPECT_EQ(memcmp(v()->state, "\x01\x00\x00\x00", 4), 0);
    // The punch throw turns round and back on its cues.
    KitFighter k = fighter6();
    set_cues(k, 0, {0, 1, 0, 2, 0});
    load(k);
    fighter_set_levels(f6(), 1, 2, 3, 0);
    v()->throw_kind = 0;
    fighter06_throw_steps(f6());
    EXPECT_EQ(v()->faces_right, 0);
    for (int i = 0; i < 4; ++i)
        fighter06_throw_steps(f6());
    EXPECT_EQ(v()->faces_right, 1);
    EXPECT_EQ(v()->character_flag, 1);
}

TEST_F(Fighter06, TheComputersAnswersByMove) {
    struct Case {
        uint16_t move;
        uint8_t airborne;
        uint16_t meter;
        int answer;
        int clears_attack;
    };
    const Case cases[] = {
        {0, 0, 0, 1, 0},   {1, 1, 0, 0, 0}, {3, 0, 0, 1, 0},   {2, 0, 0, 1, 1},   {5, 0, 0, 1, 1},
        {4, 0, 300, 1, 0}, {4, 0, 0, 0, 0}, {6, 0, 168, 1, 1}, {6, 0, 167, 0, 1}, {7, 0, 300, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "move " << c.move << " meter " << c.meter);
        v()->move_number = c.move;
        v()->airborne = c.airborne;
        v()->meter = c.meter;
        v()->groove = 0;
        v()->attack_strength = 0;
        v()->attacking = 1;
        EXPECT_EQ(fighter06_cpu_move_ready(f6()), c.answer);
        EXPECT_EQ(v()->attacking, c.clears_attack ? 0 : 1);
    }
}

TEST_F(Fighter06, TheIntroMakesAPictureAtItsCueAndTheWinnerSideSkipsIt) {
    KitFighter k = fighter6();
    load(k);
    fighter_set_levels(f6(), 1, 4, 0, 0);
    game()->winner_side = int8_t(v()->side);
    fighter06_intro_pose(f6());
    EXPECT_EQ(memcmp(v()->state, "\x01\x00\x00\x00", 4), 0);
    fighter_set_levels(f6(), 1, 4, 0, 0);
    game()->winner_side = -1;
    game()->intros_held = 0;
    fighter06_intro_pose(f6());
    EXPECT_EQ(v()->animation_number, 36u);
    for (int i = 0; i < 3; ++i) {
        v()->frame_cue = 1;
        fighter06_intro_pose(f6());
    }
    EXPECT_GE(kit_live_objects(v()->side, 0, 108), 1);
}

// The circle commands, fed a held word a frame straight into the command check (a standing
// fighter facing right, so raw, by-facing and by-position words agree).
TEST_F(Fighter06, TheHalfCircleGrabNeedsFourRingDirectionsAndTheSuperEightWithTheTopMeter) {
    const uint16_t ring[4] = {8, 2, 4, 1}; // right, down, left, up
    struct Case {
        const char* name;
        int directions;
        uint16_t meter;
        uint8_t r2;
        uint16_t move;
    };
    const Case cases[] = {
        {"three directions: nothing", 3, 0, 0, 0xFFFF},
        {"four: the grab", 4, 0, 7, 5},
        {"eight with the top meter: the super", 8, 168, 8, 6},
        {"eight without it: the grab", 8, 100, 7, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        load(fighter6());
        v()->groove = 0;
        v()->meter = c.meter;
        v()->move_number = 0xFFFF;
        v()->attacking = 0;
        cmd_reset_inputs(f6());
        std::vector<uint16_t> held;
        for (int i = 0; i < c.directions; ++i)
            held.insert(held.end(), 2, ring[i % 4]);
        held.insert(held.end(), 2, uint16_t(ring[(c.directions - 1) % 4] | 0x100));
        feed_held(held, fighter06_command_check);
        if (c.move == 0xFFFF) {
            EXPECT_EQ(v()->state[2], 0);
            continue;
        }
        EXPECT_EQ(v()->state[2], c.r2);
        EXPECT_EQ(v()->move_number, c.move);
    }
}

TEST_F(Fighter06, ThePausedFightAndFrozenControlsEndTheFlurryAsAKnockoutDoes) {
    const uint16_t words[6] = {0, 0, 0x100, 0, 0, 0};
    struct Case {
        const char* name;
        uint8_t frozen, not_fighting, paused;
    };
    const Case cases[] = {{"frozen controls", 1, 0, 0}, {"not fighting", 0, 1, 0}, {"logic paused", 0, 0, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        v()->computer = 0;
        start_move(7, 3, 0);
        step();
        while_step(1);
        ASSERT_EQ(v()->state[3], 2);
        game()->controls_frozen = c.frozen;
        game()->not_fighting = c.not_fighting;
        game()->logic_paused = c.paused;
        int frames = 0;
        while (v()->state[3] == 2 && frames < 40) {
            memcpy(v()->buttons_by_position, words, sizeof words); // a light punch every frame
            step();
            ++frames;
        }
        EXPECT_EQ(v()->state[3], 3) << "the presses count for nothing";
        EXPECT_EQ(frames, 16) << "the light slap's timer runs out";
        EXPECT_EQ(v()->slap_again, 0);
        game()->controls_frozen = game()->not_fighting = game()->logic_paused = 0;
    }
}

// The circle super's voices by the variant its draw kept: at the first hit's cue, at the hop's
// landing and at the fall's landing.
TEST_F(Fighter06, TheCircleSupersVoicesFollowTheVariant) {
    SoundCues cues;
    cues.install();
    cues.install_own();
    KitFighter k = fighter6();
    set_cues(k, 30, {0, 1, 0, 0, 0, 0});
    load(k);
    struct Case {
        uint8_t step;
        int8_t voices[4]; // by variant 0-3; -1 none
    };
    const Case cases[] = {{5, {30, 31, 33, 33}}, {6, {25, -1, 34, 34}}, {8, {26, 32, -1, -1}}};
    for (const Case& c : cases) {
        for (uint8_t variant = 0; variant < 4; ++variant) {
            SCOPED_TRACE(testing::Message() << "step " << int(c.step) << " variant " << int(variant));
            start_move(8, 6, 2, c.step);
            v()->action_timer_2 = variant;
            anim_set_fighter(f6(), 2, 30);
            v()->floor_y = 0;
            v()->y_fixed = 0;
            v()->speed_y = -0x10000; // a landing on the first frame
            v()->accel_y = 0;
            cues.mark();
            step();
            int heard = 0;
            for (int n : {25, 26, 30, 31, 32, 33, 34}) {
                const int count = cues.count_own(n);
                EXPECT_EQ(count, n == c.voices[variant] ? 1 : 0) << "own " << n;
                heard += count;
            }
            EXPECT_EQ(heard, c.voices[variant] >= 0 ? 1 : 0);
        }
    }
}

// The kick throw's hold: the first cued hit uses entry 89, the later ones 94; the victim's
// mashing shortens the 180 frames until the finishing part.
TEST_F(Fighter06, TheKickThrowsHitsUseEntries89Then94AndMashingShortensTheHold) {
    KitFighter k = fighter6();
    k.hits.resize(140, k.hits[1]);
    set_cues(k, 1, {1, 0, 1, 0});
    k.banks[2][1].loop_to = 0;
    load(k);
    for (int mash = 0; mash < 2; ++mash) {
        SCOPED_TRACE(mash ? "the victim mashes" : "no mashing");
        fighter_set_levels(f6(), 1, 2, 3, 0);
        v()->throw_kind = 1;
        fighter(1)->health = 12000;
        fighter06_throw_steps(f6()); // the choice: the hold of 180
        std::vector<const void*> hits;
        int frames = 0;
        while (v()->character_flag == 0 && frames < 400) {
            fighter(1)->hit = nullptr;
            side1_mash_frame(mash, frames);
            fighter06_throw_steps(f6());
            if (fighter(1)->hit) hits.push_back(fighter(1)->hit);
            ++frames;
        }
        ASSERT_GE(hits.size(), 2u);
        EXPECT_EQ(hits[0], hit_data_row(f6(), 89));
        for (size_t i = 1; i < hits.size(); ++i)
            EXPECT_EQ(hits[i], hit_data_row(f6(), 94)) << i;
        if (mash)
            EXPECT_LT(frames, 140) << "each changed button takes a frame more off the hold";
        else
            EXPECT_EQ(frames, 182) << "the hold's 180 frames, the frame past them and the finish";
        EXPECT_EQ(v()->frame_model, 202) << "the finishing animation";
    }
}

// The neutral-jump heavy punch the posture-2 start hands to slot 3: on frames with a mark and a
// direction held the fighter drifts 0x18000 that way; without either it stays.
TEST_F(Fighter06, TheNeutralJumpHeavyPunchDriftsOnMarkedFramesWithADirectionHeld) {
    KitFighter k = fighter6();
    KitAnimation& punch = k.banks[3][20];
    for (size_t i = 0; i < punch.frames.size(); ++i) {
        punch.frames[i].duration = 1;
        punch.frames[i].mark = i % 2 ? 1 : 0;
    }
    load(k);
    struct Case {
        const char* name;
        uint8_t faces_right;
        uint16_t held;
        int32_t drift; // on a marked frame
    };
    const Case cases[] = {{"forward, facing right", 1, 4, 0x18000},
                          {"back, facing right", 1, 8, -0x18000},
                          {"forward, facing left", 0, 4, -0x18000},
                          {"nothing held", 1, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fighter_set_levels(f6(), 1, 0, 3, 1);
        v()->faces_right = c.faces_right;
        v()->direction = 0;
        v()->jump_kind = 0;
        v()->attack_is_kick = 0;
        v()->attack_strength = 2;
        v()->x_fixed = 0;
        v()->y_fixed = 0x600000;
        v()->speed_y = 0;
        v()->accel_y = 0;
        fighter_descriptors[6]->jump_attack_start(f6());
        EXPECT_EQ(v()->attack_posture, 2);
        EXPECT_EQ(memcmp(v()->state, "\x01\x00\x05\x00", 4), 0);
        EXPECT_EQ(v()->animation_number, 20u);
        int marked = 0, unmarked = 0;
        for (int i = 0; i < 4; ++i) {
            v()->held_for_moves = c.held;
            const int32_t x = v()->x_fixed;
            fighter06_ground_attack(f6());
            const int32_t moved = v()->x_fixed - x;
            if (v()->frame_mark) {
                EXPECT_EQ(moved, c.drift) << "frame " << i;
                ++marked;
            } else {
                EXPECT_EQ(moved, 0) << "frame " << i;
                ++unmarked;
            }
        }
        EXPECT_GT(marked, 0);
        EXPECT_GT(unmarked, 0);
    }
}

// Two commands completing on one frame through the two-fighter harness: the charged super's
// last forward + punch also completes the rush's charge; the super comes first when the gauge
// allows it.
TEST(Fighter06Commands, TheChargedSuperIsCheckedBeforeTheRushItContains) {
    struct Case {
        const char* name;
        uint16_t meter;
        uint8_t r2;
        uint16_t move;
    };
    const Case cases[] = {{"a level's gauge: super 4", 56, 8, 4}, {"one below it: the rush", 55, 7, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const KitStartedMove started = kit_module_motion_starts(fighter6(), "charge b f b f+P", c.meter, 80);
        ASSERT_EQ(started.ready, 1);
        EXPECT_EQ(started.r2, c.r2);
        EXPECT_EQ(started.move, c.move);
    }
    kit_reset();
}

} // namespace
