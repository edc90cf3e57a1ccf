// Fighter 23's module on builder fighters: the normals, the command check's order and its
// follow-up request, the held punch, the catch through the engine's catching frames, the grab's
// dust draws, the press phases and the computer's draw, the finishing rows, the slide's last
// frames by facing, the stance's wait, the intros and their wait, the win poses that hold, the
// effect objects and the shot, the computer's answers and the tables' bounds; a fight with its
// moves gives the same bytes twice and through a save, and a computer plays move 10 in one.
#include "game/effects/matchobj.h"
#include "game/fighters/command.h"
#include "game/fighters/engine.h"
#include "game/fighters/fighter.h"
#include "game/fighters/hit.h"
#include "game/fighters/modules/fighter23.h"
#include "game/fighters/modules/module_list.h"
#include "game/fighters/modules/module_steps.h"
#include "game/fighters/modules/tests/special_frames.h"
#include "game/fighters/tests/sound_cues.h"
#include "game/testkit/kit_cpu.h"
#include "game/testkit/kit_fight.h"
#include "game/testkit/kit_module_test.h"
#include "runtime/anim.h"
#include "runtime/objects.h"
#include <string.h>
#include <vector>

namespace {

enum : uint32_t { SHOT_KIND = 188 };

// Fighter 23 with 112 special animations of four frames of 2 that end (model 200 + n), bank 0
// up to pose 90 (the intro and win poses end), 60 object and boxed animations, and throw rows up
// to 150.
KitFighter fighter23(void) {
    KitFighter k = kit_fighter_standard(23);
    k.banks[2] = kit_animations(112, 4, 2, 200);
    while (k.banks[0].size() < 91)
        k.banks[0].push_back(k.banks[0][0]);
    for (int n : {0, 4, 36, 44, 45, 46, 47, 48, 49, 81, 82, 83})
        k.banks[0][size_t(n)] = kit_animations(1, 4, 2)[0];
    k.object_animations = kit_animations(60, 2, 2, 300);
    k.boxed_animations = k.object_animations;
    k.hits.resize(150, k.hits[1]);
    return k;
}

class Fighter23 : public KitModuleTest {
  protected:
    void SetUp() override {
        KitModuleTest::SetUp();
        load(fighter23());
        set_random(0x1234);
        kit_module_screen(-400, 400);
        v()->groove = 0;
    }
    static Fighter* f23() { return record(0); }
    static void step() { fighter23_special_steps(f23()); }
    static void cpu_step() { fighter23_cpu_special_steps(f23()); }
    static void start_move(uint8_t r2, uint16_t move, uint8_t strength, uint8_t r3 = 0) {
        KitModuleTest::start_move(r2, move, strength, r3);
        v()->connected = 0;
    }
    // Steps slot while r3 stays; the frames it ran (at most most).
    static int frames_at(void (*slot)(Fighter*), uint8_t r3, int most) {
        return frames_at_step(slot, r3, most);
    }
    // The animation at its end: the current one run out.
    static void run_out(void) {
        for (int i = 0; i < 40 && !(v()->animation_flags & 0x80); ++i)
            anim_step_fighter(f23());
    }
    // The command check fed a frame at a time with the held words, whatever state it starts.
    static void feed_all(const std::vector<uint16_t>& held) {
        uint16_t before = 0, pressed_before = 0;
        for (uint16_t w : held) {
            kit_module_buttons(w, before, pressed_before);
            v()->held_for_moves = w;
            pressed_before = uint16_t(w & ~before);
            before = w;
            fighter23_command_check(f23());
        }
    }
    static void defence(uint8_t kind) { static_cast<uint8_t*>(v()->frame)[HIT_FRAME_DEFENCE] = kind; }
};

const uint8_t PLAIN_ROW[32] = {}; // a hit data row of a plain attack

TEST_F(Fighter23, TheModuleIsRegisteredForItsRowAndItsSixKinds) {
    EXPECT_EQ(fighter_descriptors[23]->command_check, fighter23_command_check);
    EXPECT_EQ(fighter_descriptors[23]->special_steps, fighter23_special_steps);
    EXPECT_EQ(fighter_descriptors[23]->cpu_special_steps, fighter23_cpu_special_steps);
    EXPECT_EQ(fighter_descriptors[23]->jump_attack_start, fighter_start_normal_attack);
    EXPECT_EQ(fighter_descriptors[23]->reset_inputs, nullptr);
    EXPECT_EQ(fighter_descriptors[23]->lose_pose, nullptr);
    for (uint32_t kind = 183; kind <= 188; ++kind)
        EXPECT_NE(ObjectKindTable[kind], nullptr) << kind;
    fighter23_setup(f23());
    EXPECT_EQ(v()->armed, 1);
    EXPECT_EQ(objects_of_kind(181).size(), 1u);
    EXPECT_EQ(objects_of_kind(182).size(), 1u);
}

TEST_F(Fighter23, TheNormalsChooseByDistanceStrengthAndForward) {
    struct Case {
        uint8_t posture, kick, strength;
        uint16_t distance, held;
        int attack; // -1: nothing starts
    };
    const Case cases[] = {
        {0, 0, 0, 31, 0, 0},       {0, 0, 0, 32, 0, 1}, {0, 0, 1, 48, 0, 3}, {0, 0, 1, 0, FORWARD, 30},
        {0, 0, 2, 57, FORWARD, 4}, {0, 0, 2, 58, 0, 5}, {0, 1, 0, 47, 0, 6}, {0, 1, 1, 48, 0, 9},
        {0, 1, 2, 52, 0, 11},      {1, 0, 2, 0, 0, 14}, {1, 1, 1, 0, 0, 16}, {0, 0, 3, 99, 0, -1},
        {1, 1, 7, 0, 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "posture " << int(c.posture) << " kick " << int(c.kick) << " strength "
                     << int(c.strength) << " at " << c.distance << " held " << c.held);
        fighter_set_levels(f23(), 1, 0, 5, 0);
        anim_set_fighter(f23(), 0, 7);
        set_attack(c.posture, c.kick, c.strength);
        v()->distance = c.distance;
        v()->held_for_moves = c.held;
        fighter23_ground_attack(f23());
        EXPECT_EQ(v()->state[3], 1);
        EXPECT_EQ(v()->animation_number, c.attack < 0 ? 7u : uint32_t(c.attack));
        EXPECT_EQ(v()->crouching, c.posture);
    }
}

TEST(Fighter23Commands, TheSupersAndTheSpecialsStartInTheirOrder) {
    struct Case {
        const char* name;
        const char* motion;
        uint16_t meter;
        uint8_t r2;
        uint16_t move;
    };
    const Case cases[] = {
        {"the grab of presses with a level's gauge", "f df d db b df d db b+P", 56, 8, 10},
        {"its motion without the gauge is the dash's, checked before the held punch's",
         "f df d db b df d db b+P", 0, 7, 3},
        {"the leaping grab with a level's gauge", "d df f d df+P", 56, 8, 9},
        {"its motion without the gauge ends in the dash's", "d df f d df+P", 0, 7, 3},
        {"the command grab", "f df d db b f+P", 0, 7, 5},
        {"the kick", "f d df+K", 0, 7, 7},
        {"the dash", "f d df+P", 0, 7, 3},
        {"the stance", "b db d df f+K", 0, 7, 2},
        {"the swipe", "d db b+K", 0, 7, 4},
        {"the catch", "qcf+P", 0, 7, 6},
        {"the held punch", "d db b+P", 0, 7, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const KitStartedMove started = kit_module_motion_starts(fighter23(), c.motion, c.meter, 120);
        ASSERT_EQ(started.ready, 1);
        EXPECT_EQ(started.r2, c.r2);
        EXPECT_EQ(started.move, c.move);
    }
    kit_reset();
}

TEST_F(Fighter23, TheCatchWaitsForNoShotOut) {
    for (int out = 0; out < 2; ++out) {
        SCOPED_TRACE(out ? "a shot out" : "no shot");
        fighter_set_levels(f23(), 1, 0, 0, 0);
        cmd_reset_inputs(f23());
        v()->projectiles = uint8_t(out);
        v()->move_number = 0xFFFF;
        feed_held({DOWN, DOWN, DOWN_FORWARD, DOWN_FORWARD, FORWARD, FORWARD | LIGHT_PUNCH},
                  fighter23_command_check);
        EXPECT_EQ(v()->move_number, out ? 0xFFFF : 6);
    }
}

// The held punch's command during the swipe (move 4) asks for the follow-up with its punch's
// strength, the swipe's own strength kept; the swipe turns into the held punch at a mark while
// it has connected.
TEST_F(Fighter23, TheHeldPunchCommandDuringTheSwipeTurnsItIntoTheHeldPunchAtAConnectedMark) {
    KitFighter k = fighter23();
    set_special_frames(k, 23, {0, 1, 0, 0, 0, 0}, {0, 0, 0, 5, 0, 0}); // the medium swipe
    load(k);
    for (int connects = 0; connects < 2; ++connects) {
        SCOPED_TRACE(connects ? "connected" : "missed");
        start_move(7, 4, 1);
        step();
        EXPECT_EQ(v()->fighter23_serpent_asked, 0);
        cmd_reset_inputs(f23());
        feed_all({DOWN, DOWN, DOWN_BACK, DOWN_BACK, BACK, BACK | HEAVY_PUNCH});
        ASSERT_EQ(v()->move_number, 4) << "the swipe goes on";
        EXPECT_EQ(v()->fighter23_serpent_asked, 1);
        EXPECT_EQ(v()->fighter23_serpent_strength, 2);
        EXPECT_EQ(v()->attack_strength, 1) << "the swipe's strength kept";
        v()->connected = uint8_t(connects);
        int frames = 0;
        while (v()->move_number == 4 && v()->state[2] == 7 && frames++ < 20)
            step();
        if (!connects) {
            EXPECT_EQ(v()->state[2], 0) << "the swipe ended standing";
            continue;
        }
        EXPECT_EQ(frames, 3) << "at the frame its mark shows";
        EXPECT_EQ(v()->move_number, 0);
        EXPECT_EQ(v()->state[3], 0) << "from its first step";
        EXPECT_EQ(v()->attack_strength, 2);
        step();
        EXPECT_EQ(v()->animation_number, 0u) << "the held punch's animation";
        EXPECT_EQ(v()->action_timer, 480);
    }
}

TEST_F(Fighter23, TheHeldPunchIsCancelledByAHumansKickReleasedByItsButtonAndHeld480FramesAtMost) {
    struct Case {
        const char* name;
        uint8_t computer;
        uint16_t held, pressed;
        uint8_t r3;    // after the hold
        int frames;    // the hold's frames
        uint32_t next; // the animation then
    };
    const Case cases[] = {
        {"a human's kick cancels", 0, MEDIUM_PUNCH | LIGHT_KICK, LIGHT_KICK, 3, 1, 5},
        {"a computer's kick never", 1, MEDIUM_PUNCH | LIGHT_KICK, LIGHT_KICK, 2, 480, 2},
        {"the punch let go", 0, LIGHT_PUNCH, 0, 2, 1, 2},
        {"held to the end", 0, MEDIUM_PUNCH, 0, 2, 480, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        start_move(7, 0, 1);
        v()->computer = c.computer;
        step();
        ASSERT_EQ(v()->state[3], 1);
        int frames = 0;
        while (v()->state[3] == 1 && frames < 600) {
            feed(c.held, c.held & ~c.pressed);
            v()->held_for_moves = c.held;
            step();
            ++frames;
        }
        EXPECT_EQ(v()->state[3], c.r3);
        EXPECT_EQ(frames, c.frames);
        if (c.r3 == 2) step();
        EXPECT_EQ(v()->animation_number, c.next) << "(2, s + 4) or the release (2, s + 1)";
    }
}

// The engine's catching frames (kind 10 an attack, kind 6 a shot) set character_flag; at the
// catch's cue 1 a light catch turns into gauge by the groove and recovers, a medium or heavy one
// throws a shot of its strength at the next cue.
TEST_F(Fighter23, TheCatchTakesTheEnginesMarkIntoGaugeByGrooveOrAShotOfItsStrength) {
    KitFighter k = fighter23();
    for (int s = 0; s < 3; ++s)
        set_special_frames(k, 31 + s, {0, 1, 0, 0, 0, 0});
    set_special_frames(k, 35, {0, 0, 1, 0});
    set_special_frames(k, 36, {0, 0, 1, 0});
    struct Case {
        uint8_t strength;
        int8_t groove;
        uint8_t defence; // 10 an attack stopped, 6 a shot
        int gauge;       // -1: no gauge, a shot instead
    };
    const Case cases[] = {{0, 0, 10, 11}, {0, 1, 10, 10}, {0, 2, 6, 13},  {0, 3, 10, 7}, {0, 4, 10, 14},
                          {0, 5, 10, 5},  {0, 6, 10, 0},  {1, 0, 10, -1}, {2, 0, 6, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "strength " << int(c.strength) << " groove " << int(c.groove)
                                        << " kind " << int(c.defence));
        load(k);
        obj_shot_pool_init();
        v()->groove = c.groove;
        v()->character_flag = 1;
        start_move(7, 6, c.strength);
        step();
        EXPECT_EQ(v()->character_flag, 0) << "cleared at the start";
        v()->meter = 0;
        defence(c.defence);
        Fighter* attacker = record(1);
        if (c.defence == 6) {
            attacker = reinterpret_cast<Fighter*>(obj_alloc_shot(nullptr, SHOT_LIST_BYTE, LINK_FRONT));
            FighterView* s = view(attacker);
            s->owner_side = 1;
            s->state[0] = 1;
            s->faces_right = 0;
            s->boxes_touched = 1;
            memset(s->projectile_marks, 1, sizeof s->projectile_marks);
        } else {
            fighter(1)->boxes_touched = 0xFF;
        }
        ASSERT_EQ(hit_defensive_frame(attacker, f23(), PLAIN_ROW), 1);
        EXPECT_EQ(v()->character_flag, 1);
        step(); // the frame of cue 1
        if (c.gauge >= 0) {
            EXPECT_EQ(v()->state[3], 3);
            EXPECT_EQ(v()->meter, c.gauge);
            continue;
        }
        EXPECT_EQ(v()->state[3], 2);
        EXPECT_EQ(v()->animation_number, 34u + c.strength);
        EXPECT_EQ(v()->attacking, 1);
        int frames = 0;
        while (v()->state[3] == 2 && frames++ < 10)
            step();
        EXPECT_EQ(frames, 3) << "the throw's first cue, unstepped";
        const std::vector<Fighter*> made = shots(SHOT_KIND);
        ASSERT_EQ(made.size(), 1u);
        EXPECT_EQ(view(made[0])->number, c.strength);
        EXPECT_EQ(v()->projectiles, 1);
    }
}

// Each frame three draws of its own scatter the clouds, which draw once more themselves.
TEST_F(Fighter23, TheGrabsDustIsFiveFramesOfThreeDrawsAndItsClouds) {
    start_move(7, 5, 0, 3);
    v()->action_timer = 5;
    v()->action_timer_2 = 1;
    const uint16_t kept = random_pair();
    const int frames = frames_at(fighter23_special_steps, 3, 20);
    EXPECT_EQ(frames, 5);
    EXPECT_EQ(draws_since(kept), 5 * (3 + 1));
    EXPECT_EQ(v()->state[3], 4);
}

// The press phases: a punch's or kick's press or release counts, over all three phases and
// within their one timer of 100 frames, to 10, 20 and 35 for results 1 to 3.
TEST_F(Fighter23, AHumansResultCountsPressesOverThePhasesWithinOneHundredFrames) {
    struct Case {
        int presses;
        uint8_t number;
        int frames; // to the finish's wait (step 8)
    };
    const Case cases[] = {{9, 0, 100}, {10, 1, 100}, {19, 1, 100}, {20, 2, 100}, {34, 2, 100}, {35, 3, 35}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.presses << " presses");
        start_move(8, 10, 0, 4);
        anim_set_fighter(f23(), 2, 54);
        run_out();
        step();
        ASSERT_EQ(v()->state[3], 5);
        EXPECT_EQ(v()->animation_number, 56u);
        int frames = 0;
        uint16_t held = 0;
        while (v()->state[3] >= 5 && v()->state[3] <= 7 && frames < 200) {
            const uint16_t before = held;
            held = frames < c.presses ? uint16_t(held ^ LIGHT_PUNCH) : held;
            feed(held, before);
            step();
            ++frames;
        }
        EXPECT_EQ(v()->state[3], 8);
        EXPECT_EQ(v()->number, c.number);
        EXPECT_EQ(frames, c.frames);
    }
}

// The computer's result is one draw (its low two bits); its phases then run on its timers.
TEST_F(Fighter23, AComputersResultIsOneDrawAndItsPhasesRunOnTheirTimers) {
    std::vector<int> seen(4, 0);
    for (uint16_t i = 0; i < 40; ++i) {
        const uint16_t seed = uint16_t(0x1234 + 0x0107 * i);
        set_random(seed);
        const int draw = matchobj_random() & 3;
        set_random(seed);
        start_move(8, 10, 0, 4);
        anim_set_fighter(f23(), 2, 54);
        run_out();
        const uint16_t kept = random_pair();
        cpu_step();
        EXPECT_EQ(draws_since(kept), 1);
        EXPECT_EQ(v()->number, draw);
        const int to_finish[] = {0, 50, 66, 75};
        const int timers[] = {100, 50, 33, 25};
        int frames = 0;
        while (v()->state[3] >= 5 && v()->state[3] <= 7 && frames < 300) {
            cpu_step();
            ++frames;
        }
        EXPECT_EQ(v()->state[3], 8);
        EXPECT_EQ(frames, to_finish[draw]);
        EXPECT_EQ(v()->action_timer_2, timers[draw]) << "the finish's wait";
        ++seen[size_t(draw)];
    }
    for (int r = 0; r < 4; ++r)
        EXPECT_GT(seen[size_t(r)], 0) << "result " << r << " drawn";
}

// The finish plays its row's animations at each end, then rises and stands; a place past the
// 13-byte row ends it as the row's 0 does, and a level or result past the rows reads the last.
TEST_F(Fighter23, TheFinishPlaysItsRowToItsEndAndAPlacePastTheRowEndsIt) {
    struct Case {
        const char* name;
        uint8_t level, number;
        int16_t at;
        std::vector<uint32_t> played;
    };
    const Case cases[] = {
        {"level 0, result 1", 0, 1, 0, {63, 64, 65, 66}},
        {"level 1, result 0", 1, 0, 0, {74, 75, 76}},
        {"level 2, result 3 (a full row)", 2, 3, 0, {108, 109, 110, 108, 109, 110, 97, 98, 99, 97, 98, 100}},
        {"the row's last place", 2, 3, 11, {100}},
        {"a place past the row", 0, 1, 13, {}},
        {"a place far past the row", 0, 1, 300, {}},
        {"a result past the rows", 0, 9, 0, {70, 71, 72, 70, 71, 73}},
        {"a level past the rows", 7, 1, 0, {90, 91, 91, 91, 91, 91, 91, 92}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        start_move(8, 10, c.level, 9);
        anim_set_fighter(f23(), 2, 57);
        run_out();
        v()->number = c.number;
        v()->action_timer = c.at;
        v()->item = 0;
        std::vector<uint32_t> played;
        int frames = 0;
        while (v()->state[3] == 9 && frames++ < 400) {
            const int16_t at = v()->action_timer;
            step();
            if (v()->action_timer != at) played.push_back(v()->animation_number);
        }
        EXPECT_EQ(played, c.played);
        EXPECT_EQ(v()->state[3], 11) << "the row ended: the rise's step at once, its animation ended";
        EXPECT_EQ(v()->animation_number, 101u + (c.level > 2 ? 2u : c.level));
    }
}

// The finish's wait ends with voice 18 where the flag of (level, result) is set; a level or a
// result past the rows reads the last flag of it.
TEST_F(Fighter23, TheFinishsVoiceFollowsItsFlagByLevelAndResult) {
    SoundCues cues;
    cues.install();
    cues.install_own();
    struct Case {
        uint8_t level, number;
        int voiced;
    };
    const Case cases[] = {{0, 0, 1}, {0, 1, 0}, {0, 2, 1},   {0, 3, 0}, {1, 0, 0},
                          {1, 1, 1}, {1, 2, 0}, {1, 3, 0},   {2, 0, 1}, {2, 1, 1},
                          {2, 2, 1}, {2, 3, 0}, {0, 200, 0}, {9, 1, 1}, {9, 200, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "level " << int(c.level) << " result " << int(c.number));
        start_move(8, 10, c.level, 8);
        v()->number = c.number;
        v()->action_timer_2 = 1;
        cues.mark();
        step();
        EXPECT_EQ(v()->state[3], 9);
        EXPECT_EQ(v()->hits_any_frame, 1);
        EXPECT_EQ(cues.count_own(18), c.voiced);
    }
}

// Level 2's slide ends with five frames that accelerate by a fifth of the speed, negated only
// facing right: facing right it stops, facing left it speeds up.
TEST_F(Fighter23, TheTopSlidesLastFramesStopItFacingRightAndSpeedItUpFacingLeft) {
    for (int right = 0; right < 2; ++right) {
        SCOPED_TRACE(right ? "facing right" : "facing left");
        start_move(8, 9, 2, 7);
        v()->faces_right = uint8_t(right);
        v()->speed_x = right ? 0x34000 : -0x34000;
        v()->accel_x = 0;
        v()->action_timer = 1;
        step();
        ASSERT_EQ(v()->state[3], 8);
        EXPECT_EQ(v()->accel_x, -0xA666) << "a fifth of the speed, negated facing right only";
        const int frames = frames_at(fighter23_special_steps, 8, 10);
        EXPECT_EQ(frames, 5);
        EXPECT_EQ(v()->speed_x, (right ? 0x34000 : -0x34000) - 5 * 0xA666) << (right ? "stopped" : "faster");
        EXPECT_EQ(v()->hits_any_frame, 1);
        EXPECT_EQ(v()->animation_number, 50u) << "(2, s + 48)";
    }
}

// The stance waits s + 3 frames after its animation's end; a wait of 0 a loaded state carries
// ends it at once, as a wait of 1 does.
TEST_F(Fighter23, TheStancesWaitEndsAtOneOrBelow) {
    struct Case {
        uint8_t strength, set;
        int16_t wait;
        int more; // frames past a wait of 1
    };
    const Case cases[] = {{0, 1, 1, 0}, {0, 0, 0, 2}, {2, 0, 0, 4}, {0, 1, 0, 0}, {0, 1, -5, 0}};
    int base = -1;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "strength " << int(c.strength) << " wait "
                                        << (c.set ? c.wait : int16_t(c.strength + 3)));
        start_move(7, 2, c.strength);
        step();
        if (c.set) v()->wait_timer = c.wait;
        const int frames = frames_at(fighter23_special_steps, 1, 400);
        if (base < 0) base = frames;
        EXPECT_EQ(frames, base + c.more);
        EXPECT_EQ(v()->state[3], 2);
        EXPECT_EQ(v()->animation_number, 13u + c.strength);
    }
}

TEST_F(Fighter23, TheIntroByOpponentPlaysEvenForTheWinnerSideAgainstItsThree) {
    struct Case {
        int opponent, winner;
        int bank, animation; // -1: stands at once
    };
    const Case cases[] = {{2, 0, 0, 0}, {18, 0, 0, 81}, {36, 0, 0, 4}, {12, 0, 0, 36},
                          {2, 1, 0, 0}, {18, 1, 0, 81}, {36, 1, 0, 4}, {12, 1, 0, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "against " << c.opponent << (c.winner ? ", winner side" : ""));
        load(fighter23(), c.opponent);
        fighter_set_levels(f23(), 1, 7, 1, 0);
        game()->winner_side = c.winner ? int8_t(v()->side) : int8_t(-1);
        fighter23_intro_pose(f23());
        if (c.animation < 0) {
            EXPECT_EQ(memcmp(v()->state, "\x01\x00\x00\x00", 4), 0);
            continue;
        }
        EXPECT_EQ(v()->state[3], 1);
        EXPECT_EQ(v()->animation_bank, uint32_t(c.bank));
        EXPECT_EQ(v()->animation_number, uint32_t(c.animation));
    }
}

// Against fighter 2 the pose waits for 2's signal (its action_timer_2), or for 2 to have left its
// intro, never while intros are held; then 44 frames to its last animation.
TEST_F(Fighter23, TheIntroAgainst2WaitsForItsSignalOrForItToLeaveItsIntro) {
    struct Case {
        const char* name;
        int16_t signal;
        uint8_t in_intro, held;
        uint8_t r3;
    };
    const Case cases[] = {{"waiting", 0, 1, 0, 1},
                          {"the signal", 1, 1, 0, 2},
                          {"the opponent stands", 0, 0, 0, 2},
                          {"the signal while intros are held", 1, 1, 1, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        load(fighter23(), 2);
        fighter_set_levels(f23(), 1, 7, 1, 0);
        fighter23_intro_pose(f23());
        fighter(1)->action_timer_2 = c.signal;
        fighter(1)->in_intro = c.in_intro;
        game()->intros_held = c.held;
        for (int i = 0; i < 3; ++i)
            fighter23_intro_pose(f23());
        EXPECT_EQ(v()->state[3], c.r3);
        if (c.r3 != 2) continue;
        EXPECT_EQ(v()->animation_bank, 2u);
        int frames = 0;
        while (v()->state[3] == 2 && frames++ < 100)
            fighter23_intro_pose(f23());
        EXPECT_EQ(frames, 44 - 2) << "its 43 counted down to below 0, two frames of it above";
        EXPECT_EQ(v()->animation_number, 3u);
    }
    game()->intros_held = 0;
}

TEST_F(Fighter23, WinPoses2And5GrabTheLoserAndAgainst28Pose48Plays) {
    struct Case {
        const char* name;
        int opponent;
        uint8_t draw, frozen, reaction;
        uint32_t animation;
        uint8_t r3;
    };
    const Case cases[] = {
        {"pose 1", 12, 1, 0, 0, 45, 3},
        {"pose 2 grabs", 12, 2, 0, 0, 46, 6},
        {"pose 5 grabs", 12, 5, 0, 0, 49, 6},
        {"pose 2 frozen", 12, 2, 1, 0, 44, 3},
        {"against 28", 28, 1, 0, 0, 48, 3},
        {"against 28 frozen", 28, 1, 1, 0, 45, 3},
        {"against a fallen 28", 28, 2, 0, 34, 46, 6},
        {"a draw past the row", 12, 40, 0, 0, 47, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        load(fighter23(), c.opponent);
        fighter_set_levels(f23(), 1, 4, 2, 2);
        v()->win_pose_draw = c.draw;
        game()->controls_frozen = c.frozen;
        fighter(1)->hit_reaction = c.reaction;
        fighter23_win_pose(f23());
        EXPECT_EQ(v()->animation_number, c.animation);
        EXPECT_EQ(v()->state[3], c.r3);
    }
    game()->controls_frozen = 0;
    // The grab's steps: the mark takes hold, the cue's wait, then the pose's end, the victim held.
    KitFighter k = fighter23();
    k.banks[0][46] = kit_animations(1, 6, 1)[0];
    k.banks[0][46].frames[1].mark = 1;
    k.banks[0][46].frames[2].cue = 1;
    load(k);
    fighter_set_levels(f23(), 1, 4, 2, 2);
    v()->win_pose_draw = 2;
    fighter23_win_pose(f23());
    ASSERT_EQ(v()->state[3], 6);
    for (int i = 0; i < 40 && v()->state[3] < 9; ++i)
        fighter23_win_pose(f23());
    EXPECT_EQ(v()->state[3], 9);
    EXPECT_EQ(fighter(1)->state[1], 3) << "the loser held";
}

TEST_F(Fighter23, EachEffectTypeMakesItsObjectsAndTypeZeroWithOneFreeOnlyTheFirst) {
    struct Made {
        uint32_t kind;
        uint8_t number, item;
    };
    struct Case {
        uint32_t type;
        std::vector<Made> made;
    };
    const Case cases[] = {{0, {{187, 17, 0}, {185, 18, 1}}},
                          {1, {{183, 18, 1}}},
                          {2, {{187, 19, 0}}},
                          {3, {{184, 28, 1}}},
                          {4, {{183, 51, 0}}},
                          {5, {{186, 48, 0}}},
                          {6, {}},
                          {255, {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type);
        obj_pool_init();
        v()->attack_strength = 1;
        v()->item = 7;
        fighter23_spawn_effect(f23(), c.type);
        size_t count = 0;
        for (uint32_t kind = 183; kind <= 187; ++kind)
            count += objects_of_kind(kind).size();
        ASSERT_EQ(count, c.made.size());
        for (const Made& m : c.made) {
            const std::vector<Object*> of = objects_of_kind(m.kind);
            ASSERT_FALSE(of.empty()) << m.kind;
            EXPECT_EQ(view(of.back())->number, m.number);
            EXPECT_EQ(view(of.back())->item, m.item);
        }
        EXPECT_EQ(v()->item, c.type == 4 ? 0 : 7) << "type 4 clears the finish's sub-step";
    }
    obj_pool_init();
    kit_fill_object_pool(0);
    obj_free(reinterpret_cast<const LayerObjects*>(gmem_layer_objects())->first[0]);
    fighter23_spawn_effect(f23(), 0);
    EXPECT_EQ(objects_of_kind(187).size(), 1u);
    EXPECT_EQ(objects_of_kind(185).size(), 0u);
}

// The effect objects follow the owner's drawing (in front or behind by their item, 10 for the
// travelling one), fade, hold during the opponent's flash and vanish when the owner is replaced.
TEST_F(Fighter23, TheEffectObjectsFollowTheOwnerHoldDuringTheFlashAndVanishWithTheOwner) {
    v()->draw_order = 20;
    struct Case {
        uint32_t type;
        uint32_t kind;
        int8_t order;
        float colour, scale_y;
    };
    const Case cases[] = {{1, 183, 21, 1.0f, 1.0f},
                          {2, 187, 19, 0.7f, 1.5f},
                          {3, 184, 21, 1.0f, 1.0f},
                          {5, 186, 10, 1.0f, 1.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        obj_pool_init();
        fighter_set_levels(f23(), 1, 0, 7, 1);
        fighter23_spawn_effect(f23(), c.type);
        Object* o = objects_of_kind(c.kind).front();
        fighter(1)->super_flash = 1;
        kit_module_run_kind(o);
        EXPECT_EQ(view(o)->substate, 0) << "held during the opponent's flash";
        EXPECT_EQ(view(o)->draw_order, c.order);
        EXPECT_FLOAT_EQ(view(o)->scale[1], c.scale_y * v()->scale[1]);
        fighter(1)->super_flash = 0;
        kit_module_run_kind(o);
        EXPECT_EQ(view(o)->substate, 1);
        EXPECT_EQ(view(o)->active, 1);
        EXPECT_FLOAT_EQ(view(o)->colour[0], c.colour);
        if (c.kind != 186) {
            // Out of the special the follower hides and ends.
            fighter_set_levels(f23(), 1, 0, 0, 0);
            kit_module_run_kind(o);
            EXPECT_EQ(view(o)->active, 0);
            EXPECT_EQ(view(o)->substate, 2);
        }
        v()->character = 24;
        kit_module_run_kind(o);
        EXPECT_EQ(objects_of_kind(c.kind).size(), 0u) << "freed with its owner replaced";
        v()->character = 23;
    }
}

TEST_F(Fighter23, TheShotFliesByNumberAndFacingAndLivesSixtyOneFrames) {
    struct Case {
        uint8_t number, right;
        int32_t speed;
    };
    const Case cases[] = {{0, 1, 0x70000}, {1, 1, 0x80000}, {2, 0, -0x90000}, {9, 1, 0x90000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "number " << int(c.number));
        obj_shot_pool_init();
        v()->projectiles = 0;
        v()->faces_right = c.right;
        Fighter* shot = fighter23_spawn_shot(f23(), c.number);
        ASSERT_NE(shot, nullptr);
        EXPECT_EQ(v()->projectiles, 1);
        EXPECT_EQ(v()->projectile, shot);
        run_shot(shot);
        EXPECT_EQ(view(shot)->speed_x, c.speed);
        EXPECT_EQ((view(shot)->x_fixed - v()->x_fixed) >> 16, c.right ? 68 : -68);
        EXPECT_EQ((view(shot)->y_fixed - v()->y_fixed) >> 16, 60);
    }
    obj_shot_pool_init();
    v()->projectiles = 0;
    v()->faces_right = 1;
    Fighter* shot = fighter23_spawn_shot(f23(), 0);
    run_shot(shot);
    int frames = 0;
    while (view(shot)->state[0] == 1 && frames < 100) {
        view(shot)->x_fixed = v()->x_fixed; // kept in view
        run_shot(shot);
        ++frames;
    }
    EXPECT_EQ(frames, 61);
    for (int i = 0; i < 20 && v()->projectiles; ++i)
        run_shot(shot);
    EXPECT_EQ(v()->projectiles, 0) << "given back at its end";
}

TEST_F(Fighter23, AShotTakenOverIsUncountedOnTheOpponentAndAFullPoolMakesNone) {
    for (int taken = 0; taken < 2; ++taken) {
        SCOPED_TRACE(taken ? "taken over" : "its own");
        obj_shot_pool_init();
        v()->projectiles = 0;
        fighter(1)->projectiles = 0;
        Fighter* shot = fighter23_spawn_shot(f23(), 1);
        ASSERT_NE(shot, nullptr);
        run_shot(shot);
        if (taken) {
            view(shot)->projectile_taken = 1;
            fighter(1)->projectiles = 1;
            fighter(1)->projectile = shot;
        }
        view(shot)->state[0] = 2;
        run_shot(shot);
        EXPECT_EQ(v()->projectiles, taken ? 1 : 0);
        EXPECT_EQ(fighter(1)->projectiles, 0);
        EXPECT_EQ(fighter(1)->projectile, nullptr);
        EXPECT_EQ(view(shot)->state[1], 1) << "on to its last animation";
    }
    obj_shot_pool_init();
    kit_fill_shot_pool();
    v()->projectiles = 0;
    EXPECT_EQ(fighter23_spawn_shot(f23(), 0), nullptr);
    EXPECT_EQ(v()->projectiles, 0);
    EXPECT_EQ(v()->projectile, nullptr);
}

TEST_F(Fighter23, TheComputersAnswersByMove) {
    struct Case {
        uint16_t move;
        uint16_t meter;
        int answer, stops;
    };
    const Case cases[] = {{0, 0, 1, 0},  {1, 0, 1, 1},    {2, 0, 1, 1},    {3, 0, 1, 0},
                          {6, 0, 1, 0},  {8, 0, 1, 0},    {9, 0, 0, 0},    {9, 168, 1, 0},
                          {10, 0, 0, 1}, {10, 168, 1, 1}, {11, 168, 0, 0}, {12, 168, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "move " << c.move << " meter " << c.meter);
        v()->move_number = c.move;
        v()->meter = c.meter;
        v()->attack_strength = 0;
        v()->attacking = 1;
        v()->airborne = 0;
        EXPECT_EQ(fighter23_cpu_move_ready(f23()), c.answer);
        EXPECT_EQ(v()->attacking, c.stops ? 0 : 1);
    }
}

TEST_F(Fighter23, BytesPastTheTablesRunOrMakeNothing) {
    for (void (*slot)(Fighter*) : {fighter23_special_steps, fighter23_cpu_special_steps})
        for (uint16_t move : {12, 200}) {
            start_move(7, move, 0);
            anim_set_fighter(f23(), 0, 7);
            slot(f23());
            EXPECT_EQ(v()->state[3], 0) << move;
            EXPECT_EQ(v()->animation_number, 7u) << move;
        }
    start_move(8, 10, 0, 9);
    v()->item = 3;
    anim_set_fighter(f23(), 2, 60);
    step();
    EXPECT_EQ(v()->state[3], 9) << "a finishing sub-step past the table runs nothing";
    EXPECT_EQ(v()->action_timer, 0);
    start_move(8, 10, 0, 9);
    v()->item = 2; // level 0 has no item 2
    step();
    EXPECT_EQ(v()->state[3], 9);
    // The finish's voice flag by a result past its row: the last (0).
    start_move(8, 10, 0, 8);
    v()->number = 200;
    v()->action_timer_2 = 1;
    step();
    EXPECT_EQ(v()->state[3], 9);
}

TEST(Fighter23Fight, AFightWithItsMovesGivesTheSameBytesTwiceAndThroughASave) {
    KitFightScript script = kit_module_fight_script(fighter23(), 168);
    kit_script_append(script, 0,
                      {kit_motion("n", 1, 4), kit_motion("d db b+K", 1), kit_motion("n", 1, 40),
                       kit_motion("f df d db b f+P", 1), kit_motion("n", 1, 60),
                       kit_motion("d df f d df+P", 1), kit_motion("n", 1, 60),
                       kit_motion("f df d db b df d db b+P", 1), kit_motion("n+LP", 1, 1),
                       kit_motion("n", 1, 1), kit_motion("n+LP", 1, 1)});
    const KitChecks checks = kit_fight_checks(script, 360, 150, 210);
    EXPECT_EQ(checks.twice.equal, 1) << checks.twice.report;
    EXPECT_EQ(checks.through_save.equal, 1) << checks.through_save.report;
    kit_reset();
}

// The computer's script: super 10 at level 0, then waits.
const char* const GRABBER = R"(
    base 0
      plan 1
      super 0 0x08A0
      action 0 40
      command 1
)";

// The draws of side 0's own frame (from its frame rules to side 1's), counted each frame.
uint16_t g_pair_at_side0 = 0;
int g_side0_draws = -1;
void count_side0_draws(Fighter* fighter) {
    if (fighter == reinterpret_cast<Fighter*>(gmem_fighter(0)))
        g_pair_at_side0 = kit_random_pair();
    else
        g_side0_draws = kit_draws_since(g_pair_at_side0, 64);
}

// A computer fighter 23 plays move 10 in a harness fight: its grab takes hold, its result is
// drawn once at the lift's end (its frame's one draw; the grab's and the lift's frames make none),
// and the finish plays out to standing; the fight repeats through a save in the phases.
TEST(Fighter23Fight, AComputerPlaysTheGrabOfPressesThroughItsDrawnResultToTheFinish) {
    KitFighter k = fighter23();
    set_special_frames(k, 54, {0, 1, 0, 1, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 1, 0, 0});
    const KitCpu cpu = kit_cpu_assemble(GRABBER);
    ASSERT_EQ(cpu.error, "");
    k.computer = cpu.tables;
    KitFightScript script;
    script.fighters[0] = k;
    script.fighters[1] = kit_fighter_standard(12);
    script.options = kit_module_fight_options();
    script.options.computer[0] = 1;
    script.before_frame = [](int) {
        FighterView* f = view(reinterpret_cast<Fighter*>(gmem_fighter(0)));
        f->meter = 168;
        if (f->state[2] != 8)
            view(reinterpret_cast<Fighter*>(gmem_fighter(1)))->x_fixed = f->x_fixed + (30 << 16);
    };
    kit_reset();
    KitFight fight(script.fighters[0], script.fighters[1], script.options);
    ASSERT_EQ(fight.ready(), 1);
    FighterView* f = fight.fighter(0);
    kit_fighter_frame_rule(count_side0_draws);
    std::vector<int> steps(13, 0);
    int lift_frame = -1, result = -1, draws_before_lift = 0, lift_draws = -1;
    for (int frame = 0; frame < 600; ++frame) {
        script.before_frame(frame);
        const uint8_t was = f->state[3];
        const int in_move = f->state[1] == 0 && f->state[2] == 8 && f->move_number == 10;
        fight.run(1);
        if (!(f->state[1] == 0 && f->state[2] == 8 && f->move_number == 10)) continue;
        if (f->state[3] < 13) ++steps[f->state[3]];
        if (in_move && was == 4 && f->state[3] != 4 && lift_frame < 0) {
            lift_frame = frame;
            result = f->number;
            lift_draws = g_side0_draws;
        } else if (in_move && lift_frame < 0 && (was == 12 || was == 3 || was == 4)) {
            draws_before_lift += g_side0_draws; // the grab and the lift (the flash's effects draw)
        }
    }
    ASSERT_GE(lift_frame, 0) << "the grab took hold and its lift ended";
    EXPECT_LE(result, 3);
    EXPECT_EQ(lift_draws, 1) << "the result's one draw";
    EXPECT_EQ(draws_before_lift, 0);
    kit_fighter_frame_rule(nullptr);
    EXPECT_GT(steps[9], 0) << "the finish ran";
    EXPECT_GT(steps[11], 0) << "to its last step";
    const KitChecks checks = kit_fight_checks(script, 500, lift_frame + 10, 200);
    EXPECT_EQ(checks.twice.equal, 1) << checks.twice.report;
    EXPECT_EQ(checks.through_save.equal, 1) << checks.through_save.report;
    kit_reset();
}

} // namespace
