// Fighter 33's module on builder fighters: the commands ended by the taunt input (both taunt
// rules), the normals and the jump's normals past heavy, the rising leap's drawn invulnerability,
// the taunt super's poses, points and gauges and its stop when the fight is over, the shots' lives,
// speeds, fades and re-arm, the air kick from a backward jump, the taunts' crouching, the win pose,
// the intros' draws, the computer's answers and the tables' bounds; a fight with its moves gives
// the same bytes twice and through a save.
#include "base/run_words.h"
#include "game/effects/matchobj.h"
#include "game/fighters/command.h"
#include "game/fighters/engine.h"
#include "game/fighters/fighter.h"
#include "game/fighters/fighters_hooks.h"
#include "game/fighters/hit.h"
#include "game/fighters/modules/fighter33.h"
#include "game/fighters/modules/module_list.h"
#include "game/fighters/modules/module_steps.h"
#include "game/fighters/modules/tests/module_log_watch.h"
#include "game/fighters/modules/tests/special_frames.h"
#include "game/fighters/tests/sound_cues.h"
#include "game/testkit/kit_fight.h"
#include "game/testkit/kit_module_test.h"
#include "runtime/anim.h"
#include "runtime/objects.h"
#include <string.h>
#include <vector>

namespace {

enum : uint32_t { SHOT_KIND = 99 };
constexpr uint16_t TAUNT_BIT = 0x4000, START_BIT = 0x8000;

// Fighter 33 with 52 special animations of four frames of 2 that end (model 200 + n): the taunt
// super's start (3) and its jump (31) cued on their second frame; bank 0 up to pose 81 (the intro
// and win poses end), and 12 object and boxed animations.
KitFighter fighter33(void) {
    KitFighter k = kit_fighter_standard(33);
    k.banks[2] = kit_animations(52, 4, 2, 200);
    for (int n : {3, 31})
        k.banks[2][size_t(n)].frames[1].cue = 1;
    while (k.banks[0].size() < 82)
        k.banks[0].push_back(k.banks[0][0]);
    for (int n : {36, 44, 45, 46, 47, 48, 49, 80})
        k.banks[0][size_t(n)] = kit_animations(1, 4, 2)[0];
    k.object_animations = kit_animations(12, 3, 2, 300);
    k.boxed_animations = k.object_animations;
    return k;
}

// The groove points the module gives, in order (the flow's award replaced while a test runs).
std::vector<int32_t> g_points;
void record_points(Fighter*, int32_t points, int32_t kind) {
    g_points.push_back(points);
    EXPECT_EQ(kind, -1);
}

class Fighter33 : public KitModuleTest {
  protected:
    void SetUp() override {
        KitModuleTest::SetUp();
        load(fighter33());
        set_random(0x1234);
        kit_module_screen(-400, 400);
        v()->groove = 0;
        kept_award_ = fighters_hooks.flow_add_groove_points;
        kept_rules_ = port_rules;
        fighters_hooks.flow_add_groove_points = record_points;
        g_points.clear();
    }
    void TearDown() override {
        fighters_hooks.flow_add_groove_points = kept_award_;
        port_rules = kept_rules_;
        KitModuleTest::TearDown();
    }
    static Fighter* f33() { return record(0); }
    static void step() { fighter33_special_steps(f33()); }
    static std::vector<Fighter*> shots() { return KitModuleTest::shots(SHOT_KIND); }
    // The shot's init and its frames until its end step (at most most); the frames in flight.
    static int fly(Fighter* shot, int most) {
        run_shot(shot);
        int frames = 0;
        while (view(shot)->state[0] == 1 && frames < most) {
            run_shot(shot);
            ++frames;
        }
        return frames;
    }

    // The flow's own award, kept while the tests' recorder stands in for it.
    void (*kept_award_)(Fighter*, int32_t, int32_t) = nullptr;

  private:
    uint32_t kept_rules_ = 0;
};

TEST_F(Fighter33, TheModuleIsRegisteredForItsRowAndItsKind) {
    const FighterDescriptor* row = fighter_descriptors[33];
    EXPECT_EQ(row->setup, fighter_slot_empty);
    EXPECT_EQ(row->intro_pose, fighter33_intro_pose);
    EXPECT_EQ(row->jump_attack_start, fighter33_jump_attack_start);
    EXPECT_EQ(row->cpu_special_steps, nullptr) << "slot 7 serves the computer";
    EXPECT_EQ(row->reset_inputs, nullptr);
    EXPECT_EQ(row->lose_pose, nullptr);
    EXPECT_NE(ObjectKindTable[SHOT_KIND], nullptr);
}

// The taunt input (the taunt bit under the taunt-button rule, else Start with light kick held)
// ends three commands: alone it is the taunt (move 6, or 3 in the air); after down, down-forward,
// forward the forward dash (8); after down, down-back, back the back dash (9); after the doubled
// motion, with a super's gauge, the taunt super (11).
TEST_F(Fighter33, TheTauntInputEndsItsCommandsUnderEitherTauntRule) {
    struct Case {
        const char* name;
        std::vector<uint16_t> directions;
        uint8_t airborne;
        uint16_t meter;
        uint16_t move; // 0xFFFF: none
    };
    const Case cases[] = {
        {"the taunt alone", {0}, 0, 0, 6},
        {"the taunt in the air", {0}, 1, 0, 3},
        {"forward dash", {DOWN, DOWN_FORWARD, FORWARD}, 0, 0, 8},
        {"back dash", {DOWN, DOWN_BACK, BACK}, 0, 0, 9},
        {"the doubled motion", {DOWN, DOWN_FORWARD, FORWARD, DOWN, DOWN_FORWARD, FORWARD}, 0, 168, 11},
        {"the doubled motion without the gauge",
         {DOWN, DOWN_FORWARD, FORWARD, DOWN, DOWN_FORWARD, FORWARD},
         0,
         0,
         8},
    };
    for (int rule = 0; rule < 2; ++rule)
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message()
                         << c.name << (rule ? ", the taunt bit" : ", Start with light kick"));
            port_rules = rule ? (uint32_t(RULES_ORDINARY) | RULE_TAUNT_BUTTON)
                              : (uint32_t(RULES_ORDINARY) & ~uint32_t(RULE_TAUNT_BUTTON));
            load(fighter33());
            if (c.airborne) {
                fighter_set_levels(f33(), 1, 0, 3, 1);
                anim_set_fighter(f33(), 0, 16);
                v()->airborne = 1;
                v()->y_fixed = 60 << 16;
                v()->y = 60;
            }
            v()->meter = c.meter;
            v()->move_number = 0xFFFF;
            // Under the Start rule light kick is held from the first frame (its press completes no
            // kick command there).
            std::vector<uint16_t> held;
            for (uint16_t d : c.directions)
                held.insert(held.end(), 2, uint16_t(d | (rule ? 0 : LIGHT_KICK)));
            held.back() = uint16_t(held.back() | (rule ? TAUNT_BIT : START_BIT));
            feed_held(held, fighter33_command_check);
            EXPECT_EQ(v()->move_number, c.move);
            EXPECT_EQ(v()->attacking, c.move == 6 || c.move == 3 ? 0 : 1);
        }
    // The other rule's input starts nothing; the taunt-ended commands clear no records.
    port_rules = uint32_t(RULES_ORDINARY) | RULE_TAUNT_BUTTON;
    load(fighter33());
    v()->move_number = 0xFFFF;
    feed_held({0, uint16_t(START_BIT | LIGHT_KICK)}, fighter33_command_check);
    EXPECT_EQ(v()->move_number, 0xFFFF) << "Start with light kick under the taunt-button rule";
    feed_held({DOWN, DOWN, DOWN_FORWARD, DOWN_FORWARD, FORWARD, uint16_t(FORWARD | TAUNT_BIT)},
              fighter33_command_check);
    ASSERT_EQ(v()->move_number, 8);
    EXPECT_NE(side0_move_record(8)->hold, 0) << "its record is kept";
}

// Outside a custom combo the taunt-ended commands read the changed word: a taunt let go at the
// motion's end completes the dash too. Inside one they read the pressed word: only a press ends
// them, a release completes nothing.
TEST_F(Fighter33, ATauntLetGoAtTheMotionsEndCompletesTheDashOutsideACustomComboOnly) {
    struct Case {
        const char* name;
        uint8_t custom, let_go;
        std::vector<uint16_t> motion;
        uint16_t meter;
        uint16_t move; // 0xFFFF: none
    };
    const std::vector<uint16_t> forward = {DOWN, DOWN_FORWARD, FORWARD}, back = {DOWN, DOWN_BACK, BACK},
                                doubled = {DOWN, DOWN_FORWARD, FORWARD, DOWN, DOWN_FORWARD, FORWARD};
    const Case cases[] = {
        {"let go: the forward dash", 0, 1, forward, 0, 8},
        {"let go: the back dash", 0, 1, back, 0, 9},
        {"let go after the doubled motion: the taunt super", 0, 1, doubled, 168, 11},
        {"custom combo, let go: no forward dash", 1, 1, forward, 0, 0xFFFF},
        {"custom combo, let go: no back dash", 1, 1, back, 0, 0xFFFF},
        {"custom combo, let go after the doubled motion: no taunt super", 1, 1, doubled, 168, 0xFFFF},
        {"custom combo, pressed: the forward dash", 1, 0, forward, 0, 8},
        {"custom combo, pressed: the back dash", 1, 0, back, 0, 9},
        {"custom combo, pressed after the doubled motion: the taunt super", 1, 0, doubled, 168, 11},
    };
    port_rules = uint32_t(RULES_ORDINARY) | RULE_TAUNT_BUTTON;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        load(fighter33());
        v()->move_number = 0xFFFF;
        v()->meter = c.meter;
        // A taunt let go was pressed during a normal attack (no taunt starts there) and held
        // through the motion, one frame a direction; a taunt pressed comes with the last one.
        // The custom combo runs from the motion's first frame.
        fighter_set_levels(f33(), 1, 0, 5, 1);
        const uint16_t taunt = c.let_go ? TAUNT_BIT : 0;
        std::vector<uint16_t> words(3, taunt);
        for (uint16_t d : c.motion)
            words.push_back(uint16_t(d | taunt));
        words.back() = uint16_t(c.let_go ? c.motion.back() : (c.motion.back() | TAUNT_BIT));
        uint16_t before = 0;
        for (size_t i = 0; i < words.size() && v()->state[2] != 7 && v()->state[2] != 8; ++i) {
            if (i == 3) {
                fighter_set_levels(f33(), 1, 0, 0, 0);
                v()->custom_combo_time = c.custom ? 0x7FFF : 0;
            }
            kit_module_buttons(words[i], before, 0);
            v()->held_for_moves = words[i];
            before = words[i];
            fighter33_command_check(f33());
            if (i < 3) {
                EXPECT_EQ(v()->state[2], 5) << "no taunt in the attack";
            }
        }
        EXPECT_EQ(v()->move_number, c.move);
        if (c.move == 0xFFFF) {
            EXPECT_EQ(v()->state[2], 0) << "nothing started";
        }
    }
}

// The command check in its order after the taunt-ended commands (below): the supers 4, 5 and 7,
// then the rising leap, the shot and the hop kick. Each super's motion ends in a special's, which
// starts without the gauge.
TEST(Fighter33Commands, TheSupersAndTheSpecialsStartInTheirOrder) {
    struct Case {
        const char* name;
        const char* motion;
        uint16_t meter;
        uint8_t r2;
        uint16_t move;
    };
    const Case cases[] = {
        {"the volley over the rising leap and the shot", "d df f d df+P", 56, 8, 4},
        {"the volley's motion without the gauge: the rising leap over the shot", "d df f d df+P", 0, 7, 0},
        {"the slide", "d df f d df+K", 56, 8, 5},
        {"the long leap over the hop kick", "d db b d db+K", 56, 8, 7},
        {"the long leap's motion without the gauge: the hop kick", "d db b d db+K", 0, 7, 2},
        {"the rising leap", "dp+P", 0, 7, 0},
        {"the shot", "qcf+P", 0, 7, 1},
        {"the hop kick", "qcb+K", 0, 7, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const KitStartedMove started = kit_module_motion_starts(fighter33(), c.motion, c.meter, 120);
        ASSERT_EQ(started.ready, 1);
        EXPECT_EQ(started.r2, c.r2);
        EXPECT_EQ(started.move, c.move);
    }
    kit_reset();
}

// The taunt-ended commands come first: with a punch or a kick pressed on the taunt's frame the
// taunt super wins over the forward dash, the dashes over the shot and the hop kick, and the
// taunt alone over nothing else. A shot out holds back the volley and the shot, not the rising
// leap or the slide.
TEST_F(Fighter33, TheTauntEndedCommandsComeFirstAndAShotOutHoldsBackTheShots) {
    struct Case {
        const char* name;
        std::vector<uint16_t> directions;
        uint16_t button;
        uint8_t shots_out;
        uint16_t meter;
        uint16_t move; // 0xFFFF: none
    };
    const uint16_t punch_and_taunt = uint16_t(LIGHT_PUNCH | TAUNT_BIT);
    const Case cases[] = {
        {"qcf with a punch and the taunt: the forward dash over the shot",
         {DOWN, DOWN_FORWARD, FORWARD},
         punch_and_taunt,
         0,
         0,
         8},
        {"qcb with a kick and the taunt: the back dash over the hop kick",
         {DOWN, DOWN_BACK, BACK},
         uint16_t(LIGHT_KICK | TAUNT_BIT),
         0,
         0,
         9},
        {"the doubled motion with a punch and the taunt: the taunt super over the forward dash",
         {DOWN, DOWN_FORWARD, FORWARD, DOWN, DOWN_FORWARD, FORWARD},
         punch_and_taunt,
         0,
         168,
         11},
        {"a punch with the taunt alone: the taunt", {0}, punch_and_taunt, 0, 0, 6},
        {"the volley's motion with a shot out: the rising leap",
         {DOWN, DOWN_FORWARD, FORWARD, DOWN, DOWN_FORWARD},
         LIGHT_PUNCH,
         1,
         56,
         0},
        {"the shot's motion with a shot out: nothing",
         {DOWN, DOWN_FORWARD, FORWARD},
         LIGHT_PUNCH,
         1,
         0,
         0xFFFF},
        {"the slide with a shot out",
         {DOWN, DOWN_FORWARD, FORWARD, DOWN, DOWN_FORWARD},
         LIGHT_KICK,
         1,
         56,
         5},
    };
    port_rules = uint32_t(RULES_ORDINARY) | RULE_TAUNT_BUTTON;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        load(fighter33());
        v()->meter = c.meter;
        v()->projectiles = c.shots_out;
        v()->move_number = 0xFFFF;
        std::vector<uint16_t> held;
        for (uint16_t d : c.directions)
            held.insert(held.end(), 2, d);
        held.back() = uint16_t(held.back() | c.button);
        feed_held(held, fighter33_command_check);
        EXPECT_EQ(v()->move_number, c.move);
    }
}

TEST_F(Fighter33, TheNormalsAndTheJumpsNormalsTakeAStrengthPastMediumAsHeavy) {
    struct Case {
        const char* name;
        uint8_t posture, kick, strength;
        uint16_t distance;
        uint32_t attack;
    };
    const Case cases[] = {
        {"light punch at 31", 0, 0, 0, 31, 0},     {"light punch at 32", 0, 0, 0, 32, 1},
        {"heavy punch at 58", 0, 0, 2, 58, 5},     {"a punch past heavy at 58", 0, 0, 7, 58, 5},
        {"medium kick at 47", 0, 1, 1, 47, 8},     {"medium kick at 48", 0, 1, 1, 48, 9},
        {"heavy kick at 51", 0, 1, 2, 51, 10},     {"crouching punch past heavy", 1, 0, 3, 0, 14},
        {"crouching medium kick", 1, 1, 1, 0, 16}, {"another posture crouches", 5, 1, 0, 0, 15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fighter_set_levels(f33(), 1, 0, 5, 0);
        set_attack(c.posture, c.kick, c.strength);
        v()->distance = c.distance;
        fighter33_ground_attack(f33());
        EXPECT_EQ(v()->state[3], 1);
        EXPECT_EQ(v()->animation_number, c.attack);
        EXPECT_EQ(v()->crouching, c.posture ? 1 : 0);
    }
    struct Jump {
        uint8_t kick, strength, direction;
        uint32_t attack;
    };
    const Jump jumps[] = {{0, 0, 0, 18}, {0, 2, 0, 20},      {0, 3, 0, 20}, {1, 9, 0, 23},
                          {0, 1, 1, 25}, {1, 200, 0xFF, 29}, {1, 0, 1, 27}};
    for (const Jump& j : jumps) {
        SCOPED_TRACE(testing::Message() << "jump kick " << int(j.kick) << " strength " << int(j.strength));
        fighter_set_levels(f33(), 1, 0, 3, 1);
        v()->attack_is_kick = j.kick;
        v()->attack_strength = j.strength;
        v()->direction = j.direction;
        fighter33_jump_attack_start(f33());
        EXPECT_EQ(v()->state[3], 3);
        EXPECT_EQ(v()->animation_number, j.attack);
    }
}

// Move 0 draws once a start; on a draw whose low three bits are 3 it is invulnerable (and shows
// it) until its take-off.
TEST_F(Fighter33, TheRisingLeapIsInvulnerableUntilItsTakeOffOnOneStartInEight) {
    int invulnerable = 0, plain = 0;
    for (int start = 0; start < 200 && (invulnerable < 2 || plain < 2); ++start) {
        SCOPED_TRACE(start); // each start takes the generator's next draw
        load(fighter33());
        const int drawn = (matchobj_random_peek() & 7) == 3;
        const uint16_t kept = random_pair();
        start_move(7, 0, 1);
        step();
        EXPECT_EQ(draws_since(kept), 1);
        EXPECT_EQ(v()->invulnerable, drawn);
        EXPECT_EQ(v()->throw_invulnerable_time, 16);
        EXPECT_EQ(v()->speed_x, 0x50000);
        EXPECT_EQ(v()->stun_effect_shown, drawn ? 6 : 0);
        (drawn ? invulnerable : plain) += 1;
        int frames = 0;
        while (v()->state[3] == 1 && frames++ < 10) {
            EXPECT_EQ(v()->invulnerable, drawn);
            step();
        }
        EXPECT_EQ(v()->state[3], 2) << "taken off";
        EXPECT_EQ(v()->invulnerable, 0);
        EXPECT_EQ(v()->throw_invulnerable_time, 0);
        EXPECT_EQ(v()->airborne, 1);
    }
    EXPECT_GE(invulnerable, 2);
    EXPECT_GE(plain, 2);
}

// The taunt super: the gauge spent, five dashes to poses with their sounds, waits and points,
// the jump's and the landing's points, the landing filling the own gauge by its groove and
// giving the opponent its groove's amount.
TEST_F(Fighter33, TheTauntSuperPosesForRisingPointsAndItsLandingFillsBothGauges) {
    const int16_t own[] = {168, 144, 192, 100, 216, 72};
    const int16_t gift[] = {64, 55, 73, 37, 82, 28};
    for (int groove = 0; groove < 6; ++groove) {
        SCOPED_TRACE(testing::Message() << "groove " << groove);
        load(fighter33());
        SoundCues cues;
        cues.install();
        cues.install_own();
        g_points.clear();
        v()->groove = int8_t(groove);
        fighter(1)->groove = int8_t(5 - groove);
        v()->meter = own[groove];
        start_move(8, 11, 0);
        std::vector<int16_t> waits;
        int frames = 0;
        uint8_t last_r3 = 0;
        while (v()->state[2] == 8 && frames++ < 2000) {
            if (v()->state[3] == 16) fighter(1)->meter = 0; // the poses' taunt gifts left out
            step();
            if (v()->state[3] != last_r3 && v()->state[3] >= 5 && v()->state[3] % 2 == 1 &&
                v()->state[3] <= 13)
                waits.push_back(v()->action_timer_2);
            if (v()->state[3] == 17 && last_r3 == 16) {
                // A full gauge (groove 5's full gauge empties at once into its max mode).
                EXPECT_EQ(v()->meter, groove == 5 ? 0 : own[groove]);
                EXPECT_EQ(fighter(1)->meter, gift[5 - groove]);
            }
            if (v()->state[3] == 1) {
                EXPECT_EQ(v()->meter, 0) << "the whole gauge spent";
            }
            last_r3 = v()->state[3];
        }
        EXPECT_EQ(v()->state[2], 0) << "it ended standing";
        EXPECT_EQ(g_points, (std::vector<int32_t>{1, 10, 100, 1000, 10000, 100000, 100000}));
        EXPECT_EQ(waits, (std::vector<int16_t>{48, 48, 48, 66, 60}));
        for (int n : {17, 7, 18, 19, 22, 21})
            EXPECT_EQ(cues.count_own(n), 1) << "own sound " << n;
    }
}

// The taunt super's points go through the flow's award, which scores a human side only: a
// computer's taunt super adds nothing to its groove points, its landing still fills both gauges.
TEST_F(Fighter33, TheTauntSupersPointsGoToAHumanSideOnly) {
    for (uint8_t computer = 0; computer < 2; ++computer) {
        SCOPED_TRACE(computer ? "a computer" : "a human");
        load(fighter33());
        fighters_hooks.flow_add_groove_points = kept_award_;
        v()->computer = computer;
        v()->groove_points = 0;
        v()->meter = 168;
        start_move(8, 11, 0);
        int frames = 0;
        uint8_t last_r3 = 0;
        while (v()->state[2] == 8 && frames++ < 2000) {
            if (v()->state[3] == 16) fighter(1)->meter = 0; // the poses' taunt gifts left out
            step();
            if (v()->state[3] == 17 && last_r3 == 16) {
                EXPECT_EQ(v()->meter, 168);
                EXPECT_EQ(fighter(1)->meter, 64);
            }
            last_r3 = v()->state[3];
        }
        EXPECT_EQ(v()->state[2], 0) << "it ended standing";
        EXPECT_EQ(v()->groove_points, computer ? 0 : 1 + 10 + 100 + 1000 + 10000 + 100000 + 100000);
    }
}

// A fight that ends during the taunt super (a knock-out sets only GameState.not_fighting; the
// time's end freezes the controls) stops it at the next pose's end, crouching, or at its landing,
// standing, without the landing's points and gauge.
TEST_F(Fighter33, AFightOverDuringTheTauntSuperStopsItAtThePoseOrTheLandingWithoutTheirAwards) {
    struct Case {
        const char* name;
        uint8_t not_fighting, controls_frozen, logic_paused;
        uint8_t at; // the step at which the fight is over
        uint8_t crouching;
        size_t points;
    };
    const Case cases[] = {
        {"a knock-out before a pose", 1, 0, 0, 4, 1, 0},
        {"the time's end before the third pose", 0, 1, 0, 8, 1, 2},
        {"paused logic before the landing", 0, 0, 1, 16, 0, 6},
        {"a knock-out before the landing", 1, 0, 0, 16, 0, 6},
        {"all three before the landing", 1, 1, 1, 16, 0, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        load(fighter33());
        g_points.clear();
        v()->meter = 168;
        fighter(1)->meter = 0;
        start_move(8, 11, 0);
        int frames = 0;
        while (v()->state[2] == 8 && v()->state[3] < c.at && frames++ < 2000)
            step();
        ASSERT_EQ(v()->state[3], c.at);
        game()->not_fighting = c.not_fighting;
        game()->controls_frozen = c.controls_frozen;
        game()->logic_paused = c.logic_paused;
        fighter(1)->meter = 0; // the poses' taunt gifts left out
        while (v()->state[2] == 8 && frames++ < 2000)
            step();
        EXPECT_EQ(v()->state[2], 0);
        EXPECT_EQ(v()->crouching, c.crouching);
        EXPECT_EQ(g_points.size(), c.points);
        EXPECT_EQ(v()->meter, 0) << "no gauge from the landing";
        EXPECT_EQ(fighter(1)->meter, 0);
        game()->not_fighting = game()->controls_frozen = game()->logic_paused = 0;
    }
}

// Move 1's shot by strength and the volley's by level: speed, life, health; a shot that runs out
// fades at half its speed, slowing to a stop.
TEST_F(Fighter33, TheShotsLiveAndFlyByStrengthAndFadeAtHalfSpeedToAStop) {
    struct Case {
        uint8_t number, strength, right;
        int32_t speed_x;
        int life;
        int16_t health;
    };
    const Case cases[] = {{0, 0, 1, 0x30000, 6, 0},  {0, 2, 1, 0x50000, 12, 0}, {0, 1, 0, -0x40000, 9, 0},
                          {1, 0, 1, 0x50000, 14, 2}, {3, 2, 1, 0x50000, 18, 4}, {3, 2, 0, -0x50000, 18, 4},
                          {2, 9, 1, 0x50000, 18, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "number " << int(c.number) << " strength " << int(c.strength));
        obj_shot_pool_init();
        v()->projectiles = 0;
        v()->faces_right = c.right;
        v()->attack_strength = c.strength;
        Fighter* shot = fighter33_spawn_shot(f33(), c.number);
        ASSERT_NE(shot, nullptr);
        EXPECT_EQ(v()->projectiles, 1);
        run_shot(shot);
        EXPECT_EQ(view(shot)->speed_x, c.speed_x);
        EXPECT_EQ(view(shot)->action_timer, c.life);
        EXPECT_EQ(view(shot)->health, c.health);
        EXPECT_EQ(view(shot)->x_fixed - v()->x_fixed, c.right ? 90 << 16 : -(90 << 16));
        EXPECT_EQ(view(shot)->y_fixed - v()->y_fixed, 68 << 16);
        int frames = 0;
        while (view(shot)->state[0] == 1 && frames++ < 40)
            run_shot(shot);
        EXPECT_EQ(frames, c.life + 1) << "its life, then the frame it ran out";
        EXPECT_EQ(view(shot)->collides, 2);
        run_shot(shot); // the end's first frame
        EXPECT_EQ(v()->projectiles, 0);
        EXPECT_EQ(v()->projectile, nullptr);
        EXPECT_EQ(view(shot)->state[1], 2) << "the fade";
        EXPECT_EQ(view(shot)->accel_x, -c.speed_x / 24);
        int32_t last = view(shot)->speed_x;
        EXPECT_LT(last > 0 ? last : -last, (c.speed_x > 0 ? c.speed_x : -c.speed_x) / 2 + 1);
        for (int i = 0; i < 40 && view(shot)->state[0] == 2; ++i) {
            const int32_t before = view(shot)->x_fixed;
            run_shot(shot);
            const int32_t s = view(shot)->speed_x;
            EXPECT_LE(s > 0 ? s : -s, last > 0 ? last : -last);
            EXPECT_TRUE(s == 0 || (s > 0) == (c.speed_x > 0)) << "never backward";
            if (view(shot)->state[0] == 2) {
                EXPECT_TRUE((view(shot)->x_fixed - before) * int64_t(c.speed_x) >= 0);
            }
            last = s;
        }
    }
}

// The owner's box block given five box sets of five rows each, every row naming hit data of its
// own, so that a record's hit data tells which set and row it took.
void give_box_rows(Fighter* owner) {
    uint8_t* const* graphics = static_cast<uint8_t* const*>(view(owner)->graphics);
    uint8_t* block = graphics[HIT_BOX_GRAPHICS];
    int32_t table_at = 0, first_row = 0;
    memcpy(&table_at, block + HIT_SET_TABLE_AT, 4);
    memcpy(&first_row, block + table_at, 4);
    uint8_t row[HIT_BOX_SET_BYTES];
    memcpy(row, block + first_row, sizeof row);
    // Their tables go into the free bytes well past the builder's box file, which ends sooner.
    const int32_t sets_at = 0xA000, rows_at = 0xA100;
    ASSERT_GT(sets_at, table_at);
    ASSERT_GT(sets_at, first_row);
    for (int32_t at = sets_at; at < rows_at + 25 * int32_t(sizeof row); ++at)
        ASSERT_EQ(block[at], 0) << "a free byte at " << at;
    for (int set = 0; set < 5; ++set) {
        const int32_t array = rows_at + set * 5 * int32_t(sizeof row);
        memcpy(block + sets_at + 4 * set, &array, 4);
        for (int r = 0; r < 5; ++r) {
            const int32_t hits = 0x9000 + 0x100 * set + 4 * r;
            memcpy(row + 8, &hits, 4);
            memcpy(block + array + r * int32_t(sizeof row), row, sizeof row);
        }
    }
    memcpy(block + HIT_SET_TABLE_AT, &sets_at, 4);
}

// The hit data the row selector gives a record of the owner's graphics with this health word
// and this box set.
const void* selected_hits(Fighter* owner, int16_t health, int32_t set) {
    Fighter* probe = fighter33_spawn_shot(owner, 0);
    EXPECT_NE(probe, nullptr);
    if (!probe) return nullptr;
    view(probe)->graphics = view(owner)->graphics;
    view(probe)->health = health;
    hit_select_box_set_row(probe, set);
    const void* hits = view(probe)->hit_data;
    obj_free_shot(reinterpret_cast<Shot*>(probe));
    return hits;
}

// A shot's init sets its health, then selects its boxes by its number with that health: the
// level-2 volley shot box set 3 with health 4, the level-0 one set 1 with health 2, move 1's shot
// set 0 with health 0. A box block whose rows all differ shows the choice.
TEST_F(Fighter33, TheShotsSelectTheBoxSetOfTheirNumberWithTheirHealthSetFirst) {
    struct Case {
        uint8_t number, strength;
        int16_t health;
    };
    const Case cases[] = {{3, 2, 4}, {2, 1, 3}, {1, 0, 2}, {0, 2, 0}};
    give_box_rows(f33());
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "number " << int(c.number) << " strength " << int(c.strength));
        obj_shot_pool_init();
        v()->attack_strength = c.strength;
        Fighter* shot = fighter33_spawn_shot(f33(), c.number);
        ASSERT_NE(shot, nullptr);
        run_shot(shot);
        EXPECT_EQ(view(shot)->health, c.health);
        EXPECT_EQ(view(shot)->hit_data, selected_hits(f33(), c.health, c.number));
        if (c.health != 0) {
            EXPECT_NE(view(shot)->hit_data, selected_hits(f33(), 0, c.number)) << "the health comes first";
        }
        if (c.number != c.strength) {
            EXPECT_NE(view(shot)->hit_data, selected_hits(f33(), c.health, c.strength)) << "the number's set";
        }
    }
}

// A shot the hit resolution ended stops dead; one a hit left with hits pauses two frames, then
// is armed again; one out of view ends at once.
TEST_F(Fighter33, AShotEndedByAHitStopsDeadAndOneLeftWithHitsPausesTwoFramesAndReArms) {
    v()->attack_strength = 2;
    Fighter* shot = fighter33_spawn_shot(f33(), 3);
    run_shot(shot);
    view(shot)->state[1] = 1; // a hit that left hits
    view(shot)->collides = 2;
    const int32_t x = view(shot)->x_fixed;
    run_shot(shot);
    EXPECT_EQ(view(shot)->projectile_wait, 2);
    run_shot(shot);
    EXPECT_EQ(view(shot)->collides, 2) << "still pausing";
    run_shot(shot);
    EXPECT_EQ(view(shot)->collides, 1) << "armed again";
    EXPECT_EQ(memcmp(view(shot)->state, "\x01\x00\x00\x00", 4), 0);
    EXPECT_EQ(view(shot)->x_fixed, x) << "no move while it pauses";
    fighter_set_levels(shot, 2, 0, 0, 0); // the hit resolution's end
    view(shot)->action_timer_2 = 0;
    run_shot(shot);
    EXPECT_EQ(view(shot)->state[1], 3);
    EXPECT_EQ(view(shot)->speed_x, 0);
    EXPECT_EQ(view(shot)->accel_x, 0);
    for (int i = 0; i < 20 && view(shot)->state[0] == 2; ++i)
        run_shot(shot);
    EXPECT_EQ(view(shot)->state[0], 3) << "its vanish played out";
    // Out of view.
    obj_shot_pool_init();
    v()->projectiles = 0;
    Fighter* away = fighter33_spawn_shot(f33(), 0);
    run_shot(away);
    view(away)->x_fixed = 2000 << 16;
    run_shot(away);
    EXPECT_EQ(view(away)->state[0], 2);
    EXPECT_EQ(view(away)->active, 0);
    EXPECT_EQ(view(away)->action_timer_2, 1) << "it fades";
    kit_fill_shot_pool();
    v()->projectiles = 0;
    EXPECT_EQ(fighter33_spawn_shot(f33(), 0), nullptr);
    EXPECT_EQ(v()->projectiles, 0);
    EXPECT_EQ(v()->projectile, nullptr);
}

// The volley fires one shot on each cued frame of its animation, each counted.
TEST_F(Fighter33, TheVolleyFiresAShotOnEveryCuedFrame) {
    KitFighter k = fighter33();
    set_special_frames(k, 17, {0, 0, 0, 0, 1, 0, 1, 0, 1, 0}, {0, 1, 0, 0, 0, 0, 0, 0, 0, 0});
    load(k);
    start_move(8, 4, 1);
    v()->meter = 168;
    int frames = 0;
    while (v()->state[2] == 8 && frames++ < 40)
        step();
    ASSERT_EQ(shots().size(), 3u);
    EXPECT_EQ(v()->projectiles, 3);
    for (Fighter* s : shots())
        EXPECT_EQ(view(s)->number, 2) << "level 1's shots";
}

// The air kick (move 10) keeps the jump's speed and adds its row's toward the facing; from a
// backward jump it keeps half and adds toward the back. Its accel_x is the row's either way.
TEST_F(Fighter33, TheAirKickFromABackwardJumpKeepsHalfItsSpeedAndAddsTowardTheBack) {
    struct Case {
        uint8_t direction, right, strength;
        int32_t before, after;
    };
    const Case cases[] = {{1, 1, 0, 0x20000, 0x30000},      {0xFF, 1, 0, -0x20000, -0x20000},
                          {0xFF, 1, 2, -0x18000, -0x3C000}, {1, 0, 1, -0x20000, -0x40000},
                          {0xFF, 0, 0, 0x20000, 0x20000},   {0, 1, 2, 0, 0x30000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "direction " << int(c.direction) << " right " << int(c.right));
        start_move(7, 10, c.strength);
        v()->direction = c.direction;
        v()->faces_right = c.right;
        v()->speed_x = c.before;
        step();
        EXPECT_EQ(v()->speed_x, c.after);
        EXPECT_EQ(v()->accel_x, -0x600);
        EXPECT_EQ(v()->speed_y, 0x38000);
    }
}

// A human's taunt follows down held; a computer's keeps its crouching.
TEST_F(Fighter33, TheTauntsCrouchingFollowsAHumansDownAndAComputersOwn) {
    struct Case {
        uint8_t computer, crouching;
        uint16_t held;
        uint8_t after;
    };
    const Case cases[] = {{0, 0, DOWN, 1}, {0, 1, 0, 0}, {1, 1, 0, 1}, {1, 0, DOWN, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "computer " << int(c.computer) << " crouching " << int(c.crouching));
        start_move(7, 6, 0);
        v()->computer = c.computer;
        v()->crouching = c.crouching;
        v()->held_for_moves = c.held;
        step();
        EXPECT_EQ(v()->crouching, c.after);
        EXPECT_EQ(v()->wait_timer, c.after ? 80 : 64);
        EXPECT_EQ(v()->animation_number, c.after ? 28u : 27u);
        int frames = 0;
        while (v()->state[2] == 7 && frames++ < 100)
            step();
        EXPECT_EQ(frames, c.after ? 81 : 65) << "the wait, then the pose's end";
        EXPECT_EQ(v()->state[3], c.after ? 2 : 0) << "crouching or standing";
    }
}

TEST_F(Fighter33, TheWinPoseAgainstFighter9IsAlwaysOffset3ElseOnlyFromDraws9And15) {
    struct Case {
        int opponent;
        uint8_t draw;
        uint32_t animation;
        int16_t wait;
    };
    const Case cases[] = {{9, 0, 47, 174},   {9, 5, 47, 174},  {12, 3, 44, 42},   {12, 9, 47, 174},
                          {12, 15, 47, 174}, {12, 1, 45, 108}, {12, 16, 47, 174}, {12, 200, 47, 174}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "against " << c.opponent << " draw " << int(c.draw));
        load(fighter33(), c.opponent);
        fighter_set_levels(f33(), 1, 4, 2, 2);
        v()->win_pose_draw = c.draw;
        fighter33_win_pose(f33());
        EXPECT_EQ(v()->animation_number, c.animation);
        EXPECT_EQ(v()->wait_timer, c.wait);
        int frames = 0;
        while (!game()->poses_ended && frames++ < 300)
            fighter33_win_pose(f33());
        EXPECT_GE(frames, c.wait) << "the pose's end after its wait";
        game()->poses_ended = 0;
    }
}

// The intros by opponent; each voice is one draw, odd or even.
TEST_F(Fighter33, TheIntrosByOpponentAndTheirOneDrawVoices) {
    struct Case {
        int opponent;
        int winner;
        uint32_t first; // the first pose; 99: stands at once
        int16_t odd_wait, even_wait;
    };
    const Case cases[] = {{12, 0, 36, 102, 72}, {12, 1, 99, 0, 0}, {9, 0, 80, 96, 90},
                          {9, 1, 80, 96, 90},   {28, 0, 0, 0, 0},  {34, 0, 0, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "against " << c.opponent << (c.winner ? ", winner side" : ""));
        load(fighter33(), c.opponent);
        fighter_set_levels(f33(), 1, 7, 1, 0);
        game()->winner_side = c.winner ? int8_t(v()->side) : int8_t(-1);
        fighter33_intro_pose(f33());
        if (c.first == 99) {
            EXPECT_EQ(memcmp(v()->state, "\x01\x00\x00\x00", 4), 0);
            continue;
        }
        EXPECT_EQ(v()->animation_number, c.first);
        if (!c.odd_wait) continue;
        game()->intros_held = 1;
        fighter33_intro_pose(f33());
        EXPECT_EQ(v()->state[3], 1) << "held";
        game()->intros_held = 0;
        const int odd = matchobj_random_peek() & 1;
        const uint16_t kept = random_pair();
        fighter33_intro_pose(f33());
        EXPECT_EQ(draws_since(kept), 1);
        EXPECT_EQ(v()->action_timer, odd ? c.odd_wait : c.even_wait);
        int frames = 0;
        while (v()->state[2] == 1 && frames++ < 200)
            fighter33_intro_pose(f33());
        EXPECT_EQ(frames, odd ? c.odd_wait : c.even_wait);
        EXPECT_EQ(v()->in_intro, 0);
    }
    // Against 28: 140 frames standing, (0, 36) for 96, (0, 46) for 90; against 34: 224, then 72.
    struct Timed {
        int opponent;
        std::vector<int> poses; // the frames each pose showed
    };
    for (const Timed& t : {Timed{28, {140, 96, 90}}, Timed{34, {224, 72}}}) {
        SCOPED_TRACE(t.opponent);
        load(fighter33(), t.opponent);
        fighter_set_levels(f33(), 1, 7, 1, 0);
        game()->winner_side = -1;
        const uint16_t kept = random_pair();
        std::vector<int> shown;
        uint32_t pose = 0xFFFF;
        for (int i = 0; i < 600 && v()->state[2] == 1; ++i) {
            fighter33_intro_pose(f33());
            if (v()->state[2] != 1) break;
            if (v()->animation_number != pose) {
                pose = v()->animation_number;
                shown.push_back(0);
            }
            ++shown.back();
        }
        EXPECT_EQ(shown, t.poses);
        EXPECT_EQ(draws_since(kept), 0);
    }
}

TEST_F(Fighter33, TheComputersAnswersByMove) {
    struct Case {
        uint16_t move;
        uint8_t airborne, projectiles;
        uint16_t meter;
        int answer, stops;
    };
    const Case cases[] = {{0, 0, 1, 0, 1, 0},    {1, 0, 0, 0, 1, 0},   {1, 0, 1, 0, 0, 0},
                          {2, 0, 1, 0, 1, 0},    {3, 0, 0, 0, 0, 0},   {3, 1, 0, 0, 1, 0},
                          {4, 0, 0, 168, 1, 0},  {4, 0, 1, 168, 0, 0}, {5, 0, 1, 0, 0, 0},
                          {5, 0, 1, 168, 1, 0},  {6, 0, 0, 0, 1, 1},   {7, 0, 0, 168, 1, 0},
                          {8, 0, 0, 168, 0, 0},  {9, 0, 0, 168, 0, 0}, {10, 1, 0, 0, 0, 0},
                          {11, 0, 0, 168, 1, 0}, {12, 0, 0, 0, 0, 0},  {13, 0, 0, 168, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "move " << c.move);
        v()->move_number = c.move;
        v()->airborne = c.airborne;
        v()->projectiles = c.projectiles;
        v()->meter = c.meter;
        v()->attack_strength = 0;
        v()->attacking = 1;
        EXPECT_EQ(fighter33_cpu_move_ready(f33()), c.answer);
        EXPECT_EQ(v()->attacking, c.stops ? 0 : 1);
    }
}

TEST_F(Fighter33, BytesPastTheTablesRunNothingOrReadTheLastEntryLoggedOnce) {
    LogWatch watch("fighter 33 bounds");
    for (uint16_t move : {13, 200}) {
        start_move(7, move, 0);
        anim_set_fighter(f33(), 0, 7);
        step();
        EXPECT_EQ(v()->state[3], 0) << move;
        EXPECT_EQ(v()->animation_number, 7u) << move;
    }
    EXPECT_EQ(watch.count("fighter 33's moves has no entry"), 1);
    for (int i = 0; i < 2; ++i) {
        fighter_set_levels(f33(), 1, 4, 2, 2);
        v()->win_pose_draw = 16;
        fighter33_win_pose(f33());
        EXPECT_EQ(v()->animation_number, 47u);
    }
    EXPECT_EQ(watch.count("fighter 33's win poses has no entry"), 1);
    // A pose counter past the five poses reads the last pose's row.
    start_move(8, 11, 0, 4);
    v()->wait_timer = 9;
    anim_set_fighter(f33(), 2, 33);
    for (int i = 0; i < 10 && v()->state[3] == 4; ++i)
        step();
    EXPECT_EQ(v()->action_timer_2, 60);
    EXPECT_EQ(g_points, std::vector<int32_t>{10000});
    // A shot end stage past its table runs nothing.
    Fighter* shot = fighter33_spawn_shot(f33(), 0);
    run_shot(shot);
    fighter_set_levels(shot, 2, 7, 0, 0);
    run_shot(shot);
    EXPECT_EQ(view(shot)->state[0], 2);
    EXPECT_EQ(watch.count("fighter 33's shot ends has no entry"), 1);
}

// The throw turns the fighter about, grabs at its cue (that frame without a step) with the punch
// or the kick entry, turns back at its end and waits 32 frames in a taunt pose, crouching after
// the kick throw.
TEST_F(Fighter33, TheThrowGrabsAtItsCueAndEndsInATauntPoseByItsKind) {
    KitFighter k = fighter33();
    k.hits.resize(100, k.hits[1]);
    set_special_frames(k, 0, {0, 0, 1, 0, 0});
    for (uint8_t kind = 0; kind < 2; ++kind) {
        SCOPED_TRACE(kind ? "the kick throw" : "the punch throw");
        load(k);
        fighter_set_levels(f33(), 1, 2, 3, 0);
        v()->throw_kind = kind;
        fighter33_throw_steps(f33());
        EXPECT_EQ(v()->faces_right, 0) << "turned about";
        int frames = 0;
        while (v()->state[3] == 1 && frames++ < 10)
            fighter33_throw_steps(f33());
        EXPECT_EQ(frames, 3) << "two steps to the cued frame, then the grab";
        EXPECT_EQ(fighter(1)->state[1], 1) << "the opponent held by the grab";
        while (v()->state[3] == 2 && frames++ < 20)
            fighter33_throw_steps(f33());
        EXPECT_EQ(v()->faces_right, 1) << "turned back";
        EXPECT_EQ(v()->crouching, kind);
        EXPECT_EQ(v()->animation_number, 27u + kind);
        frames = 0;
        while (v()->state[1] == 2 && frames++ < 60)
            fighter33_throw_steps(f33());
        EXPECT_EQ(frames, 33) << "the pose's wait of 32";
        EXPECT_EQ(v()->state[3], kind ? 2 : 0) << "crouching or standing";
    }
}

TEST(Fighter33Fight, AFightWithItsMovesGivesTheSameBytesTwiceAndThroughASave) {
    KitFightScript script = kit_module_fight_script(fighter33(), 168);
    kit_script_append(script, 0,
                      {kit_motion("n", 1, 4), kit_motion("qcf+P", 1), kit_motion("n", 1, 40),
                       kit_motion("d df f d df+P", 1), kit_motion("n", 1, 60), kit_motion("f d df+P", 1),
                       kit_motion("n", 1, 60), kit_motion("qcf+S", 1), kit_motion("n", 1, 40)});
    const KitChecks checks = kit_fight_checks(script, 360, 120, 240);
    EXPECT_EQ(checks.twice.equal, 1) << checks.twice.report;
    EXPECT_EQ(checks.through_save.equal, 1) << checks.through_save.report;
    kit_reset();
}

} // namespace
