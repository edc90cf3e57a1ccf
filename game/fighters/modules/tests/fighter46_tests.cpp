// Fighter 46's module on builder fighters: the normals, the command check's order, the five-press
// super and its reset, the charge by held frames, the dash's forms and ends, the rush and the
// carry to the screen edge, super 7's rebound, the slide's jump forward, the shots (the charged
// one's hits and pauses, the reflector's growth, end and sound, a taken shot's count, the aura's
// one hit), the slide's piece that stays behind, the knock-out picture, the one-shot rule and the
// reflector's wait, the computer's answers, random draws and the tables' bounds.
#include "game/fighters/command.h"
#include "game/fighters/engine.h"
#include "game/fighters/fighter.h"
#include "game/fighters/hit.h"
#include "game/fighters/modules/fighter46.h"
#include "game/fighters/modules/module_list.h"
#include "game/fighters/modules/module_steps.h"
#include "game/fighters/modules/tests/module_log_watch.h"
#include "game/fighters/tests/sound_cues.h"
#include "game/testkit/kit_fight.h"
#include "game/testkit/kit_module_test.h"
#include "runtime/anim.h"
#include "runtime/objects.h"
#include <string.h>

namespace {

// Fighter 46 with 80 special animations of three frames of 2 that end (a cue of 1 on the middle
// one, 2 for the shots' and the reflector's animations 0-2 and 8-10; model 200 + n), bank 0 up to
// pose 90, and 50 object and boxed animations (model 300 + n).
KitFighter fighter46(int character = 46) {
    KitFighter k = kit_fighter_standard(character);
    k.banks[2] = kit_animations(80, 3, 2, 200, 1);
    for (int n : {0, 1, 2, 8, 9, 10})
        k.banks[2][size_t(n)].frames[1].cue = 2;
    while (k.banks[0].size() < 91)
        k.banks[0].push_back(k.banks[0][0]);
    k.object_animations = kit_animations(50, 2, 2, 300);
    k.boxed_animations = k.object_animations;
    return k;
}

class Fighter46 : public KitModuleTest {
  protected:
    void SetUp() override {
        KitModuleTest::SetUp();
        load(fighter46());
        set_random(0x1357);
        kit_module_screen(-400, 400);
        v()->groove = 0;
    }
    static Fighter* f46() { return record(0); }
    static void step() { fighter46_special_steps(f46()); }
    // Steps while r3 stays at r3 (at most limit frames); the frames run.
    static int while_step(uint8_t r3, int limit = 400) {
        int n = 0;
        while (v()->state[3] == r3 && v()->state[2] >= 7 && n < limit) {
            step();
            ++n;
        }
        return n;
    }
    static std::vector<Fighter*> shots() { return KitModuleTest::shots(230); }
    // The engine's answer to a hit of the shot: collides 2, one health less, levels (1, 1).
    static void hit(Fighter* shot) {
        FighterView* s = view(shot);
        s->collides = 2;
        --s->health;
        s->state[0] = 1;
        s->state[1] = 1;
    }
};

TEST_F(Fighter46, TheModuleIsRegisteredForItsRowAndItsThreeKinds) {
    EXPECT_EQ(fighter_descriptors[46]->setup, fighter46_setup);
    EXPECT_EQ(fighter_descriptors[46]->command_check, fighter46_command_check);
    EXPECT_EQ(fighter_descriptors[46]->intro_pose, fighter46_intro_pose);
    EXPECT_EQ(fighter_descriptors[46]->cpu_special_steps, nullptr) << "a computer runs slot 7";
    for (uint32_t kind = 228; kind <= 230; ++kind)
        EXPECT_NE(ObjectKindTable[kind], nullptr) << kind;
}

TEST_F(Fighter46, TheNormalsChooseByDistanceAndStrength) {
    struct Case {
        uint8_t posture, kick, strength;
        uint16_t distance;
        int attack; // -1: nothing starts
    };
    const Case cases[] = {
        {0, 0, 0, 31, 0},  {0, 0, 0, 32, 1}, {0, 0, 1, 44, 3},  {0, 0, 2, 57, 4},  {0, 0, 2, 58, 5},
        {0, 1, 0, 47, 6},  {0, 1, 1, 48, 9}, {0, 1, 2, 45, 10}, {0, 1, 2, 46, 11}, {1, 0, 1, 0, 13},
        {1, 1, 2, 99, 17}, {0, 0, 3, 0, -1}, {1, 1, 3, 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << int(c.posture) << int(c.kick) << int(c.strength) << " at " << c.distance);
        fighter_set_levels(f46(), 1, 0, 5, 0);
        anim_set_fighter(f46(), 0, 7);
        set_attack(c.posture, c.kick, c.strength);
        v()->distance = c.distance;
        fighter46_ground_attack(f46());
        EXPECT_EQ(v()->state[3], 1);
        EXPECT_EQ(v()->animation_number, c.attack < 0 ? 7u : uint32_t(c.attack));
    }
}

TEST(Fighter46Commands, TheSupersSpecialsAndDashStartInTheirOrder) {
    struct Case {
        const char* motion;
        uint16_t meter;
        uint8_t r2;
        uint16_t move;
    };
    const Case cases[] = {
        {"f b db d df f+P", 0, 7, 1}, {"d df f df d db+P", 56, 8, 7},
        {"d df f d df+K", 56, 8, 9},  {"f d df+PP", 0, 7, 14},
        {"f d df+K", 0, 7, 3},        {"b db d df f+K", 0, 7, 2},
        {"f df d db b+P", 0, 7, 4},   {"qcf+P", 0, 7, 0},
        {"f df d db b+K", 0, 7, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.motion);
        const KitStartedMove started = kit_module_motion_starts(fighter46(), c.motion, c.meter, 120);
        ASSERT_EQ(started.ready, 1);
        EXPECT_EQ(started.r2, c.r2);
        EXPECT_EQ(started.move, c.move);
    }
    kit_reset();
}

// The dash's four forms on their records (14 forward punch, 16 forward kick, 15 back punch, 17
// back kick), each with its two buttons and the kick or punch form, strength 0.
TEST(Fighter46Commands, TheDashsFourFormsTakeTheirDirectionAndForm) {
    struct Case {
        const char* motion;
        uint8_t kick, forward;
    };
    const Case cases[] = {{"f d df+PP", 0, 1}, {"f d df+KK", 1, 1}, {"b d db+PP", 0, 0}, {"b d db+KK", 1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.motion);
        kit_reset();
        KitFight fight(fighter46(), kit_fighter_standard(12), kit_module_fight_options());
        ASSERT_EQ(fight.ready(), 1);
        FighterView* f = fight.fighter(0);
        f->move_number = 0xFFFF;
        fight.press(0, kit_motion(c.motion, fight.faces_right(0)));
        for (int i = 0; i < 30 && f->state[2] != 7; ++i)
            fight.run(1);
        ASSERT_EQ(f->state[2], 7);
        EXPECT_EQ(f->move_number, 14);
        EXPECT_EQ(f->attack_is_kick, c.kick);
        EXPECT_EQ(f->attack_strength, 0);
        EXPECT_EQ(f->direction, c.forward ? f->faces_right : !f->faces_right);
    }
    kit_reset();
}

TEST_F(Fighter46, TheFivePressSuperStartsWhereTheSupersPermissionRefusesAndResetsTheInputs) {
    const std::vector<uint16_t> presses = {0x100, 0, 0x100, 0, 4, 0, 0x10, 0, 0x400, 0};
    // In a normal attack outside its cancel window: the super's permission refuses, the ground
    // cancel allows.
    fighter_set_levels(f46(), 1, 0, 5, 1);
    fighter_start_attack(f46(), 3);
    cmd_reset_inputs(f46());
    v()->meter = 168;
    v()->attacking = 1;
    v()->connected = 0;
    v()->attack_window_b = 0;
    v()->custom_combo_time = 0;
    ASSERT_EQ(fighter_may_start_super(f46()), 0);
    v()->move_number = 0xFFFF;
    feed_held(presses, fighter46_command_check);
    EXPECT_EQ(v()->state[2], 8);
    EXPECT_EQ(v()->move_number, 12);
    EXPECT_EQ(v()->attack_strength, 2);
    const CommandInput zero{};
    EXPECT_EQ(memcmp(fighter_move_record(f46(), 12), &zero, sizeof zero), 0) << "the inputs reset";
    // Super 13 from its list leaves its record as the match left it.
    fighter_set_levels(f46(), 1, 0, 0, 0);
    cmd_reset_inputs(f46());
    v()->meter = 168;
    v()->move_number = 0xFFFF;
    feed_held({FORWARD, DOWN_FORWARD, DOWN, DOWN_BACK, BACK, DOWN_FORWARD, DOWN, DOWN_BACK, BACK,
               BACK | LIGHT_PUNCH},
              fighter46_command_check);
    EXPECT_EQ(v()->move_number, 13);
    EXPECT_NE(memcmp(fighter_move_record(f46(), 13), &zero, sizeof zero), 0) << "no reset";
}

// Super 12's forward press is read by position (toward the opponent), not by the fighter's own
// facing: with the fighter facing away from its opponent, the press toward the opponent starts
// the super (which then faces the opponent) and the press the fighter faces does not.
TEST_F(Fighter46, TheFivePressSupersForwardIsTowardTheOpponentWhicheverWayTheFighterFaces) {
    // A pad word's six button words as the engine makes them, mirrored (4 and 8 swapped when one
    // of them is held) for a record read toward the right.
    auto words_of = [](uint16_t held, uint16_t before, uint16_t pressed_before, int mirror, uint32_t* out) {
        auto m = [mirror](uint16_t w) {
            const uint16_t h = w & 0xC;
            return mirror && (h == 4 || h == 8) ? uint16_t(w ^ 0xC) : w;
        };
        const uint16_t words[6] = {m(held),
                                   m(before),
                                   m(uint16_t(held & ~before)),
                                   m(pressed_before),
                                   m(uint16_t(before & ~held)),
                                   uint16_t(m(held) ^ m(before))};
        memcpy(out, words, sizeof words);
    };
    enum : uint16_t { PAD_LEFT = 4, PAD_RIGHT = 8 };
    struct Case {
        const char* name;
        uint8_t faces_right, opponent_on_right;
        uint16_t press;
        int starts;
    };
    const Case cases[] = {
        {"facing left, the opponent right: right", 0, 1, PAD_RIGHT, 1},
        {"facing left, the opponent right: left", 0, 1, PAD_LEFT, 0},
        {"facing right, the opponent left: left", 1, 0, PAD_LEFT, 1},
        {"facing right, the opponent left: right", 1, 0, PAD_RIGHT, 0},
        {"facing the opponent on the right: right", 1, 1, PAD_RIGHT, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        load(fighter46());
        v()->groove = 0;
        v()->meter = 168;
        v()->move_number = 0xFFFF;
        v()->faces_right = c.faces_right;
        v()->opponent_on_right = c.opponent_on_right;
        const std::vector<uint16_t> pad = {LIGHT_PUNCH, 0,          LIGHT_PUNCH, 0,           c.press,
                                           0,           LIGHT_KICK, 0,           HEAVY_PUNCH, 0};
        uint16_t before = 0, pressed_before = 0;
        for (uint16_t w : pad) {
            words_of(w, before, pressed_before, 0, v()->pad_buttons);
            words_of(w, before, pressed_before, c.faces_right, v()->buttons);
            words_of(w, before, pressed_before, c.opponent_on_right, v()->buttons_by_position);
            v()->held_for_moves = uint16_t(v()->buttons[0]);
            pressed_before = uint16_t(w & ~before);
            before = w;
            fighter46_command_check(f46());
            if (v()->state[2] == 8) break;
        }
        EXPECT_EQ(v()->state[2], c.starts ? 8 : 0);
        EXPECT_EQ(v()->move_number, c.starts ? 12 : 0xFFFF);
        if (c.starts) {
            EXPECT_EQ(v()->faces_right, c.opponent_on_right) << "turned to the opponent";
        }
    }
}

// Move 1's charge by the frames the punch is held in its step 2: a level every 25 frames of the
// count (the release frame counts too), the third refused as a forced release.
TEST_F(Fighter46, TheChargeRisesEvery25FramesAndReleasesItselfAt75) {
    struct Case {
        uint8_t strength, computer;
        int held;          // frames of step 2 with the punch held
        int frames;        // frames of step 2 run
        uint8_t level;     // the shot's strength
        uint16_t released; // the button held (another strength's is ignored)
    };
    const Case cases[] = {
        {0, 0, 0, 1, 0, LIGHT_PUNCH},   {0, 0, 23, 24, 0, LIGHT_PUNCH},  {1, 0, 24, 25, 1, MEDIUM_PUNCH},
        {2, 0, 49, 50, 2, HEAVY_PUNCH}, {2, 0, 500, 75, 2, HEAVY_PUNCH}, {1, 0, 500, 1, 0, LIGHT_PUNCH},
        {2, 1, 500, 1, 0, HEAVY_PUNCH},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "strength " << int(c.strength) << " held " << c.held
                                        << (c.computer ? " computer" : ""));
        v()->computer = c.computer;
        start_move(7, 1, c.strength);
        step();
        EXPECT_EQ(v()->fighter25_count, 0);
        EXPECT_EQ(v()->animation_number, 3u);
        while_step(1);
        ASSERT_EQ(v()->state[3], 2);
        int frames = 0;
        while (v()->state[3] == 2 && frames < 400) {
            v()->buttons_by_position[0] = frames < c.held ? c.released : 0;
            step();
            ++frames;
        }
        EXPECT_EQ(frames, c.frames);
        EXPECT_EQ(v()->attack_strength, c.level);
        EXPECT_EQ(v()->attacking, 1);
        EXPECT_EQ(v()->animation_number, 7u);
    }
    v()->computer = 0;
}

// The strength-2 charged shot (health 2) hits three times, pausing 2 frames after each hit that
// left hits; it flies 104 ahead and 72 up at the fighter's own scale.
TEST_F(Fighter46, TheStrengthTwoChargedShotHitsThreeTimesWithTwoFramePauses) {
    v()->attack_strength = 2;
    v()->x_fixed = 0;
    v()->y_fixed = 0;
    Fighter* shot = fighter46_spawn_shot(f46(), 1);
    ASSERT_NE(shot, nullptr);
    EXPECT_EQ(v()->newest_shot, shot);
    EXPECT_EQ(v()->projectiles, 1);
    run_shot(shot);
    FighterView* s = view(shot);
    EXPECT_EQ(s->health, 2);
    EXPECT_EQ(s->speed_x, 0x70000);
    EXPECT_EQ(s->x, 104);
    EXPECT_EQ(s->y, 72);
    EXPECT_FLOAT_EQ(s->scale[0], v()->scale[0]);
    int hits = 0;
    while (s->state[0] == 1 && hits < 5) {
        hit(shot);
        ++hits;
        if (s->health < 0) break; // the engine ends it
        int paused = 0;
        while (s->collides != 1 && paused < 10) {
            run_shot(shot);
            ++paused;
        }
        EXPECT_EQ(paused, 3) << "the pause's first frame, two of waiting";
    }
    EXPECT_EQ(hits, 3);
}

TEST_F(Fighter46, TheDashEndsAtTheEdgeItRunsIntoOrAtItsSpeedLimit) {
    struct Case {
        uint8_t direction, at_wall, kick;
        int frames; // dash motion frames to the end
        uint8_t pass_through;
    };
    const Case cases[] = {
        {1, 2, 0, 1, 1}, {0, 1, 1, 1, 1}, {1, 1, 0, 46, 0}, {0, 2, 1, 31, 0}, {1, 0, 1, 31, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "direction " << int(c.direction) << " wall " << int(c.at_wall));
        start_move(7, 14, 0, 2);
        v()->direction = c.direction;
        v()->attack_is_kick = c.kick;
        v()->speed_x = c.kick ? 0x80000 : 0xB8000;
        v()->accel_x = -0x3000;
        v()->pass_through = 0;
        v()->at_wall = c.at_wall;
        EXPECT_EQ(while_step(2), c.frames);
        EXPECT_EQ(v()->state[2], 0) << "standing";
        EXPECT_EQ(v()->pass_through, c.pass_through);
    }
}

// The computer dashes toward its walk direction, in the kick form at strength 0.
TEST_F(Fighter46, TheComputersAnswersAndItsDashForm) {
    struct Case {
        uint16_t move;
        uint8_t airborne, projectiles, strength, walk;
        int ready;
        uint8_t direction, kick;
    };
    const Case cases[] = {
        {0, 0, 1, 0, 0, 0, 0, 0},  {2, 0, 0, 0, 0, 1, 0, 0},  {6, 0, 0, 0, 0, 0, 0, 0},
        {6, 1, 0, 0, 0, 1, 0, 0},  {5, 0, 0, 0, 0, 0, 0, 0},  {11, 0, 0, 0, 0, 0, 0, 0},
        {18, 0, 0, 0, 0, 0, 0, 0}, {14, 0, 0, 0, 0, 1, 1, 1}, {15, 0, 1, 1, 1, 1, 0, 0},
        {17, 0, 0, 2, 1, 1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "move " << c.move);
        v()->move_number = c.move;
        v()->airborne = c.airborne;
        v()->projectiles = c.projectiles;
        v()->attack_strength = c.strength;
        v()->computer_walk_direction = c.walk;
        v()->faces_right = 1;
        v()->direction = 9;
        v()->attack_is_kick = 9;
        EXPECT_EQ(fighter46_cpu_move_ready(f46()), c.ready);
        if (c.move < 14 || c.move > 17) continue;
        EXPECT_EQ(v()->direction, c.direction);
        EXPECT_EQ(v()->attack_is_kick, c.kick);
    }
}

// Move 4's rush (step 2): the connection wins; else the edge, pushing or the count's end plays
// (2, 25); a guarded grab (255) plays (2, 27).
TEST_F(Fighter46, TheRushConnectsIntoTheCarryOrMissesAtTheEdgeOrPushing) {
    struct Case {
        uint8_t at_wall, pushing, connected, count;
        uint8_t r3;
        uint32_t animation;
    };
    const Case cases[] = {
        {0, 0, 0, 30, 2, 24}, {1, 0, 0, 30, 3, 25}, {0, 1, 0, 30, 3, 25},   {0, 0, 0, 1, 3, 25},
        {0, 0, 0, 0, 3, 25},  {2, 0, 1, 30, 5, 26}, {0, 0, 255, 30, 6, 27},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << int(c.at_wall) << int(c.pushing) << int(c.connected) << " count " << int(c.count));
        start_move(7, 4, 1, 2);
        anim_set_fighter(f46(), 2, 24);
        v()->at_wall = c.at_wall;
        v()->pushing = c.pushing;
        v()->connected = c.connected;
        v()->fighter25_count = c.count;
        step();
        EXPECT_EQ(v()->state[3], c.r3);
        EXPECT_EQ(v()->animation_number, c.animation);
        if (c.r3 != 5) continue;
        EXPECT_EQ(v()->speed_x, 0xA0000);
        EXPECT_EQ(v()->speed_y, 0x18000);
        EXPECT_EQ(v()->fighter25_count, 120);
    }
}

// The carry (move 4 step 5) ends at the screen edge (x 272 facing right, -272 facing left) or
// after 120 frames; a count of 0 from a loaded state ends at once.
TEST_F(Fighter46, TheCarryEndsAtTheScreenEdgeOrAfter120Frames) {
    struct Case {
        uint8_t faces_right;
        int16_t x;
        uint8_t count;
        int frames;
    };
    const Case cases[] = {
        {1, 272, 120, 1},    {1, 271, 120, 120},  {0, -272, 120, 1},
        {0, -271, 120, 120}, {1, -300, 120, 120}, {1, 0, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "x " << c.x << (c.faces_right ? " facing right" : " facing left"));
        start_move(7, 4, 0, 5);
        v()->faces_right = c.faces_right;
        v()->x_fixed = int32_t(c.x) * 0x10000;
        v()->y_fixed = int32_t(v()->floor_y) * 0x10000;
        fighter_set_motion(f46(), {0, 0, 0, 0});
        v()->airborne = 0;
        v()->frame_cue = 0;
        v()->fighter25_count = c.count;
        EXPECT_EQ(while_step(5), c.frames);
        EXPECT_EQ(v()->state[3], 6);
        EXPECT_EQ(v()->animation_number, 28u);
    }
}

// Super 7's rush at level 0 drags back at once; at levels 1 and 2 it carries to the edge, where
// it rebounds at 10.0 away from it, turns and drags the opponent back.
TEST_F(Fighter46, TheWallRushCarriesBouncesAndDragsBack) {
    for (uint8_t level : {0, 1, 2}) {
        SCOPED_TRACE(testing::Message() << "level " << int(level));
        start_move(8, 7, level, 4);
        v()->connected = 1;
        v()->fighter25_count = 45;
        step();
        EXPECT_EQ(v()->state[3], level ? 7 : 10);
        EXPECT_EQ(v()->animation_number, level ? 38u : 37u);
        EXPECT_EQ(v()->fighter25_bounce, 4);
    }
    for (uint8_t facing : {0, 1}) {
        SCOPED_TRACE(facing ? "facing right" : "facing left");
        start_move(8, 7, 1, 7);
        v()->faces_right = facing;
        v()->opponent_on_right = facing;
        v()->x_fixed = (facing ? 300 : -300) * 0x10000;
        v()->frame_cue = 0;
        step();
        EXPECT_EQ(v()->state[3], 8);
        EXPECT_EQ(v()->speed_x, facing ? -0xA0000 : 0xA0000) << "away from the edge";
        EXPECT_EQ(v()->fighter25_count, 120);
        EXPECT_EQ(v()->animation_number, 41u);
        while_step(8);
        ASSERT_EQ(v()->state[3], 9);
        while_step(9);
        ASSERT_EQ(v()->state[3], 10);
        EXPECT_EQ(v()->faces_right, facing ? 0 : 1) << "turned toward the opponent";
        v()->x_fixed = 0;
        v()->fighter25_count = 1;
        step();
        EXPECT_EQ(v()->state[3], 11) << "the drag's count ran out";
        EXPECT_EQ(v()->animation_number, 44u);
    }
}

// The slide (move 8) first jumps 63 forward against an airborne opponent or from 64 away.
TEST_F(Fighter46, TheSlideJumpsForwardAgainstAnAirborneOrFarOpponent) {
    struct Case {
        uint8_t faces_right, airborne;
        uint16_t distance;
        int moved;
    };
    const Case cases[] = {{1, 1, 10, 63}, {1, 0, 64, 63}, {1, 0, 63, 0}, {0, 0, 100, -63}, {0, 1, 0, -63}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "airborne " << int(c.airborne) << " at " << c.distance);
        start_move(7, 8, 0);
        v()->faces_right = c.faces_right;
        v()->x_fixed = 0;
        fighter(1)->airborne = c.airborne;
        v()->distance = c.distance;
        const size_t pieces = objects_of_kind(229).size();
        step();
        while_step(1);
        ASSERT_EQ(v()->state[3], 2);
        EXPECT_EQ(v()->x, c.moved);
        EXPECT_EQ(v()->fighter25_count, 10);
        EXPECT_EQ(objects_of_kind(229).size(), pieces + 1) << "the slide's start piece";
    }
}

// The reflector grows from 0.2 to exactly twice the fighter's scale in 10 frames; the owner hit
// or connecting ends it during the growth; its end plays sound 43 only when it connected.
TEST_F(Fighter46, TheReflectorGrowsEndsWhenItsOwnerIsHitOrConnectsAndSoundsOnlyWhenConnected) {
    struct Case {
        const char* name;
        int hit_at, connect_at; // growth frame of the owner's hit / connection, -1 none
        uint8_t shot_connected;
        int grown, sounds;
    };
    const Case cases[] = {{"grown", -1, -1, 0, 1, 0},
                          {"grown, connected", -1, -1, 1, 1, 1},
                          {"its owner hit", 3, -1, 0, 0, 0},
                          {"its owner connected", -1, 5, 1, 0, 1}};
    SoundCues cues;
    cues.install();
    cues.install_own();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        obj_shot_pool_init();
        v()->projectiles = 0;
        v()->special_move_flag = 0;
        v()->connected = 0;
        start_move(7, 2, 1, 2);
        Fighter* shot = fighter46_spawn_shot(f46(), 2);
        ASSERT_NE(shot, nullptr);
        FighterView* s = view(shot);
        run_shot(shot);
        EXPECT_FLOAT_EQ(s->scale[0], v()->scale[0] * 0.2f);
        EXPECT_EQ(s->action_timer, 60);
        EXPECT_EQ(s->projectile_marks[0], 255);
        int frame = 0;
        while (s->state[0] == 1 && s->state[1] == 0 && frame < 20) {
            if (frame == c.hit_at) v()->special_move_flag = 1;
            if (frame == c.connect_at) v()->connected = 1;
            run_shot(shot);
            ++frame;
        }
        EXPECT_EQ(s->state[1] == 1, c.grown == 1);
        if (c.grown) {
            EXPECT_EQ(frame, 10);
            EXPECT_FLOAT_EQ(s->scale[0], v()->scale[0] * 2.0f);
            v()->special_move_flag = 1; // the hold ends
            run_shot(shot);
        }
        EXPECT_EQ(s->state[0], 2);
        s->connected = c.shot_connected;
        cues.mark();
        run_shot(shot); // the end's first part
        EXPECT_EQ(cues.count_own(43), c.sounds);
        EXPECT_EQ(v()->newest_shot, nullptr);
        EXPECT_EQ(v()->projectiles, 1) << "counted until it has shrunk";
        for (int i = 0; i < 25 && s->state[0] == 2; ++i)
            run_shot(shot);
        EXPECT_EQ(v()->projectiles, 0);
        EXPECT_EQ(s->active, 0);
    }
}

// The engine's reflection moves a taken shot's count to the reflector's owner; the taken shot's
// end gives it back there.
TEST_F(Fighter46, ATakenShotsCountMovesToTheReflectorsOwnerAndBackAtItsEnd) {
    v()->attack_strength = 0;
    Fighter* reflector = fighter46_spawn_shot(f46(), 2);
    Fighter* taken = fighter46_spawn_shot(record(1), 0);
    ASSERT_NE(reflector, nullptr);
    ASSERT_NE(taken, nullptr);
    ASSERT_EQ(v()->projectiles, 1);
    ASSERT_EQ(fighter(1)->projectiles, 1);
    hit_shot_reflect(reflector, taken);
    EXPECT_EQ(v()->projectiles, 2);
    EXPECT_EQ(fighter(1)->projectiles, 0);
    EXPECT_EQ(v()->projectile, taken);
    fighter46_shot_vanish(taken, 14);
    EXPECT_EQ(v()->projectiles, 1);
    EXPECT_EQ(v()->projectile, nullptr);
    EXPECT_EQ(fighter(1)->projectiles, 0);
}

// The blasts (variants 5 and 6) stretch for 88 frames and give the count back at their end, but
// leave Fighter.projectile as it is; the newest-shot link is let go only while it names them.
TEST_F(Fighter46, TheBlastsGiveTheCountBackButLeaveTheProjectileLink) {
    for (uint8_t variant : {5, 6}) {
        SCOPED_TRACE(testing::Message() << "variant " << int(variant));
        obj_shot_pool_init();
        v()->projectiles = 0;
        v()->attack_strength = 1;
        v()->action_timer = 1;
        Fighter* blast = fighter46_spawn_shot(f46(), variant);
        ASSERT_NE(blast, nullptr);
        run_shot(blast);
        EXPECT_EQ(view(blast)->frame_model, 300 + (variant == 5 ? 12 : 13));
        EXPECT_FLOAT_EQ(view(blast)->scale[0], v()->scale[0] * 1.5f);
        int frames = 0;
        while (view(blast)->state[0] == 1 && frames < 100) {
            run_shot(blast);
            ++frames;
        }
        EXPECT_EQ(frames, 88);
        run_shot(blast); // the end
        EXPECT_EQ(v()->projectiles, 0);
        EXPECT_EQ(v()->projectile, blast) << "left alone";
        EXPECT_EQ(v()->newest_shot, nullptr);
    }
}

// The dive's aura hits once, then only follows the fighter; it lets go once the dive has ended.
TEST_F(Fighter46, TheDivesAuraHitsOnceThenFollows) {
    start_move(7, 6, 0);
    step();
    ASSERT_EQ(shots().size(), 1u);
    Fighter* aura = shots()[0];
    FighterView* s = view(aura);
    run_shot(aura);
    EXPECT_EQ(s->health, 1);
    EXPECT_FLOAT_EQ(s->scale[0], v()->scale[0] * 2.0f);
    hit(aura);
    for (int i = 0; i < 3; ++i)
        run_shot(aura);
    EXPECT_EQ(s->collides, 2) << "it does not hit again";
    EXPECT_EQ(s->state[1], 0);
    v()->x_fixed = 40 * 0x10000;
    run_shot(aura);
    EXPECT_EQ(s->x, 40) << "it follows";
    fighter_set_levels(f46(), 1, 0, 0, 0); // the dive is over
    run_shot(aura);
    EXPECT_EQ(v()->projectiles, 0);
    EXPECT_EQ(v()->newest_shot, nullptr);
    EXPECT_EQ(s->state[0], 3) << "straight to its free slot";
}

// The slide's start piece (kind 229 variant 5) stays where it was in frames whose cue is 2.
TEST_F(Fighter46, TheSlidesStartPieceStaysPutOnCueTwoFrames) {
    KitFighter k = fighter46();
    k.object_animations[45] = kit_animations(1, 4, 1, 345)[0];
    k.object_animations[45].frames[2].cue = 2;
    load(k);
    kit_module_screen(-400, 400);
    fighter_set_levels(f46(), 1, 0, 7, 2);
    Object* piece = fighter46_spawn_effect(f46(), 5);
    ASSERT_NE(piece, nullptr);
    ObjectView* o = view(piece);
    EXPECT_EQ(o->draw_group, 6);
    int stayed = 0;
    for (int i = 1; i <= 3; ++i) {
        v()->x_fixed = i * 10 * 0x10000;
        kit_module_run_kind(piece);
        stayed += o->whole_x != i * 10;
        EXPECT_FLOAT_EQ(o->colour[0], o->frame_cue == 1 ? 0.5f : 0.75f);
    }
    EXPECT_EQ(stayed, 1) << "the cue-2 frame";
    EXPECT_EQ(fighter46_spawn_effect(f46(), 7), nullptr);
}

// Moves 0, 1 and 2 and the dive refuse while a shot is out; move 2 waits while its reflector is
// the newest shot, and goes straight on when none was made (the pool full).
TEST_F(Fighter46, TheShotMovesRefuseWhileAShotIsOutAndTheReflectorsWaitFollowsItsLink) {
    struct Case {
        std::vector<uint16_t> held;
        uint8_t airborne;
        uint16_t move;
    };
    const Case cases[] = {
        {{DOWN, DOWN_FORWARD, FORWARD, FORWARD | LIGHT_PUNCH}, 0, 0},
        {{FORWARD, BACK, DOWN_BACK, DOWN, DOWN_FORWARD, FORWARD, FORWARD | LIGHT_PUNCH}, 0, 1},
        {{BACK, DOWN_BACK, DOWN, DOWN_FORWARD, FORWARD, FORWARD | LIGHT_KICK}, 0, 2},
        {{DOWN, DOWN_FORWARD, FORWARD, FORWARD | LIGHT_PUNCH}, 1, 6},
    };
    for (const Case& c : cases) {
        for (uint8_t out : {0, 1}) {
            SCOPED_TRACE(testing::Message() << "move " << c.move << (out ? ", a shot out" : ""));
            fighter_set_levels(f46(), 1, 0, c.airborne ? 3 : 0, 0);
            cmd_reset_inputs(f46());
            v()->airborne = c.airborne;
            v()->y_fixed = c.airborne ? 100 * 0x10000 : 0;
            v()->projectiles = out;
            v()->move_number = 0xFFFF;
            feed_held(c.held, fighter46_command_check);
            EXPECT_EQ(v()->move_number, out ? 0xFFFF : c.move);
        }
    }
    v()->airborne = 0;
    v()->y_fixed = 0;
    for (int full = 0; full < 2; ++full) {
        SCOPED_TRACE(full ? "the pool full" : "a reflector made");
        obj_shot_pool_init();
        v()->projectiles = 0;
        v()->newest_shot = nullptr;
        if (full) kit_fill_shot_pool();
        start_move(7, 2, 0);
        step();
        while_step(1);
        ASSERT_EQ(v()->state[3], 2);
        EXPECT_EQ(v()->projectiles, full ? 0 : 1);
        step();
        EXPECT_EQ(v()->state[3], full ? 3 : 2);
        if (full) continue;
        view(v()->newest_shot)->state[0] = 2; // the reflector ends
        run_shot(v()->newest_shot);
        step();
        EXPECT_EQ(v()->state[3], 3);
        EXPECT_EQ(v()->animation_number, 11u);
    }
}

// The five-press super's beating: a spark (two draws) and a hit (one draw) every fourth frame;
// a knock-out leaves the picture (kind 228) at the screen's centre.
TEST_F(Fighter46, TheBeatingDrawsThreeTimesAHitAndAKnockOutLeavesThePictureAtTheCentre) {
    start_move(8, 12, 2, 5);
    v()->action_timer_2 = 9;
    v()->wait_timer = 0;
    fighter(1)->health = 100;
    const uint16_t before = random_pair();
    for (int i = 0; i < 8; ++i)
        step();
    EXPECT_EQ(draws_since(before), 6) << "two hits in eight frames";
    fighter(1)->health = -1;
    view(reinterpret_cast<StageScreen*>(gmem_stage_screen()))->scroll = 120;
    while_step(5);
    EXPECT_EQ(memcmp(v()->state, "\x01\x04\x02\x03", 4), 0) << "the win pose's step 3";
    const std::vector<Object*> pictures = objects_of_kind(228);
    ASSERT_EQ(pictures.size(), 1u);
    kit_module_run_kind(pictures[0]);
    EXPECT_EQ(view(pictures[0])->whole_x, 120);
    EXPECT_EQ(view(pictures[0])->timer, 10);
}

// The intro: none for the winner side; a human's pose 36 waits while intros are held; a
// computer's pose 80 holds 30 frames once they are free, then plays 81.
TEST_F(Fighter46, TheIntroIsAHumansOrAComputersAndNoneForTheWinnerSide) {
    struct Case {
        int8_t winner;
        uint8_t computer;
        uint8_t r3;
        uint32_t animation;
    };
    for (const Case& c : {Case{0, 0, 0, 0}, Case{-1, 0, 1, 36}, Case{-1, 1, 3, 80}}) {
        SCOPED_TRACE(testing::Message() << "winner " << int(c.winner) << " computer " << int(c.computer));
        fighter_set_levels(f46(), 1, 7, 1, 0);
        v()->in_intro = 1;
        v()->computer = c.computer;
        game()->winner_side = c.winner;
        game()->intros_held = 1;
        fighter46_intro_pose(f46());
        if (c.winner == 0) {
            EXPECT_EQ(v()->state[1], 0) << "standing";
            continue;
        }
        EXPECT_EQ(v()->state[3], c.r3);
        EXPECT_EQ(v()->animation_number, c.animation);
        fighter46_intro_pose(f46());
        EXPECT_EQ(v()->state[3], c.r3) << "held";
        game()->intros_held = 0;
        int frames = 0;
        while (v()->state[3] != 2 && frames < 100) {
            fighter46_intro_pose(f46());
            ++frames;
        }
        EXPECT_EQ(frames, c.computer ? 31 : 1);
        EXPECT_EQ(v()->animation_number, c.computer ? 81u : 36u);
    }
    v()->computer = 0;
}

// The win: the last-win pose 44 in the final round, with single rounds won out, or in a team
// match while the opponent's first member still fights; else the timed pose 47 (108 frames).
TEST_F(Fighter46, TheWinPoseIsTheLastWinOrTheTimedOne) {
    struct Case {
        uint8_t final_round, team_mode, rounds_won, single_rounds, member_now, member_then;
        uint32_t animation;
        int16_t timer;
    };
    const Case cases[] = {
        {1, 0, 0, 2, 1, 0, 44, 0}, {0, 1, 2, 2, 1, 0, 44, 0},   {0, 1, 1, 2, 0, 0, 47, 108},
        {0, 2, 0, 2, 3, 3, 44, 0}, {0, 2, 0, 2, 4, 3, 47, 108},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "final " << int(c.final_round) << " mode " << int(c.team_mode));
        fighter(1)->team_current = c.member_then;
        fighter46_setup(f46());
        EXPECT_EQ(v()->fighter46_opponent_member, c.member_then);
        EXPECT_EQ(v()->armed, 1);
        fighter(1)->team_current = c.member_now;
        game()->final_round = c.final_round;
        game()->team_mode = c.team_mode;
        game()->single_rounds = c.single_rounds;
        v()->rounds_won = c.rounds_won;
        fighter_set_levels(f46(), 1, 4, 2, 2);
        fighter46_win_pose(f46());
        EXPECT_EQ(v()->state[3], 3);
        EXPECT_EQ(v()->animation_number, c.animation);
        EXPECT_EQ(v()->action_timer, c.timer);
    }
}

TEST_F(Fighter46, MoveNumbersShotVariantsAndPieceNumbersPastTheirTablesRunNothing) {
    LogWatch watch("fighter 46 bounds");
    for (uint16_t move : {uint16_t(5), uint16_t(18), uint16_t(200)}) {
        start_move(7, move, 0);
        anim_set_fighter(f46(), 2, 3);
        step();
        EXPECT_EQ(v()->state[3], 0) << move;
    }
    v()->attack_strength = 0;
    Fighter* shot = fighter46_spawn_shot(f46(), 9);
    ASSERT_NE(shot, nullptr);
    run_shot(shot);
    run_shot(shot);
    EXPECT_EQ(view(shot)->state[0], 0);
    Object* piece = fighter46_spawn_effect(f46(), 2);
    ASSERT_NE(piece, nullptr);
    kit_module_run_kind(piece);
    EXPECT_EQ(view(piece)->substate, 0);
    EXPECT_EQ(watch.count("fighter 46's shot variants"), 1);
    EXPECT_EQ(watch.count("fighter 46's piece numbers"), 1);
    EXPECT_EQ(watch.count("fighter 46's moves"), 1);
}

} // namespace
