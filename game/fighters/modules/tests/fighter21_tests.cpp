// Fighter 21's module on builder fighters: the normals and the heavy kick's way into the stance,
// the stance's buttons and release, the computer's own stance (slot 8) and its one draw, the
// running super asked during the double-tap kick, the air moves' height, the rising kick's
// follow-up, the moves' speeds by strength and facing, the riding hit box (kind 178), the
// launcher's juggle count, the command check's order, the computer's answers, the poses and the
// tables' bounds; a fight with its moves gives the same bytes twice and through a save.
#include "game/effects/matchobj.h"
#include "game/fighters/command.h"
#include "game/fighters/engine.h"
#include "game/fighters/fighter.h"
#include "game/fighters/fighter_specials.h"
#include "game/fighters/modules/fighter21.h"
#include "game/fighters/modules/module_list.h"
#include "game/fighters/modules/module_steps.h"
#include "game/fighters/modules/tests/module_log_watch.h"
#include "game/fighters/modules/tests/special_frames.h"
#include "game/testkit/kit_fight.h"
#include "game/testkit/kit_module_test.h"
#include "runtime/anim.h"
#include "runtime/objects.h"
#include <string.h>
#include <vector>

namespace {

enum : uint32_t { HIT_BOX_KIND = 178 };

// Fighter 21 with 82 special animations of four frames of 2 that end (model 200 + n), bank 0 up
// to pose 83 (the intro and win poses end), the heavy standing kicks (10, 11 and 30) cued on
// their second frame, and 16 object and boxed animations.
KitFighter fighter21(void) {
    KitFighter k = kit_fighter_standard(21);
    k.banks[2] = kit_animations(82, 4, 2, 200);
    while (k.banks[0].size() < 84)
        k.banks[0].push_back(k.banks[0][0]);
    for (int n : {36, 44, 45, 46, 47, 48, 49, 80, 81, 82})
        k.banks[0][size_t(n)] = kit_animations(1, 4, 2)[0];
    k.banks[3].push_back(k.banks[3][11]);
    for (int n : {10, 11, 30})
        k.banks[3][size_t(n)].frames[1].cue = 1;
    k.object_animations = kit_animations(16, 2, 2, 300);
    k.boxed_animations = k.object_animations;
    return k;
}

class Fighter21 : public KitModuleTest {
  protected:
    void SetUp() override {
        KitModuleTest::SetUp();
        load(fighter21());
        set_random(0x1234);
        kit_module_screen(-400, 400);
        v()->groove = 0;
    }
    static Fighter* f21() { return record(0); }
    static void step() { fighter21_special_steps(f21()); }
    static void cpu_step() { fighter21_cpu_special_steps(f21()); }
    // Side 0's words for one frame (held and the frame before), held_for_moves the held word.
    static void buttons(uint16_t held, uint16_t before) {
        kit_module_buttons(held, before, 0);
        v()->held_for_moves = held;
    }
    // The command check fed a frame at a time with the held words, whatever state it starts.
    static void feed_all(const std::vector<uint16_t>& held) {
        uint16_t before = 0;
        for (uint16_t w : held) {
            buttons(w, before);
            before = w;
            fighter21_command_check(f21());
        }
    }
    // Steps slot while r3 stays; the frames it ran (at most most).
    static int frames_at(void (*slot)(Fighter*), uint8_t r3, int most) {
        return frames_at_step(slot, r3, most);
    }
    // The heavy standing kick, heavy kick held or not: its choice, then its step 2 until the
    // stance begins or the kick ends.
    static void heavy_kick(uint16_t held) {
        fighter_set_levels(f21(), 1, 0, 5, 0);
        set_attack(0, 1, 2);
        v()->distance = 40;
        buttons(held, held);
        fighter21_ground_attack(f21());
        for (int i = 0; i < 30 && v()->state[2] == 5 && v()->state[3] == 2; ++i)
            fighter21_ground_attack(f21());
    }
    // Into the human's stance from the heavy standing kick, at its step 1 (the stance's
    // animation (2, 0)), heavy kick held.
    static void into_stance(void) {
        heavy_kick(HEAVY_KICK);
        ASSERT_EQ(v()->state[2], 7);
        frames_at(fighter21_special_steps, 0, 30);
        ASSERT_EQ(v()->state[3], 1);
    }
};

TEST_F(Fighter21, TheModuleIsRegisteredForItsRowSlot8AndItsKind) {
    const FighterDescriptor* row = fighter_descriptors[21];
    EXPECT_EQ(row->setup, fighter_slot_empty);
    EXPECT_EQ(row->intro_pose, fighter21_intro_pose);
    EXPECT_EQ(row->jump_attack_start, fighter_start_normal_attack);
    EXPECT_EQ(row->special_steps, fighter21_special_steps);
    EXPECT_EQ(row->cpu_special_steps, fighter21_cpu_special_steps);
    EXPECT_EQ(row->reset_inputs, nullptr);
    EXPECT_EQ(row->lose_pose, nullptr);
    EXPECT_NE(ObjectKindTable[HIT_BOX_KIND], nullptr);
}

TEST_F(Fighter21, TheNormalsChooseByDistanceStrengthAndForward) {
    struct Case {
        const char* name;
        uint8_t posture, kick, strength;
        uint16_t distance, held;
        uint8_t r3;
        int attack; // -1: nothing starts
        uint8_t kick_animation;
    };
    const Case cases[] = {
        {"light punch at 31", 0, 0, 0, 31, 0, 1, 0, 0},
        {"light punch at 32", 0, 0, 0, 32, 0, 1, 1, 0},
        {"heavy punch at 57", 0, 0, 2, 57, 0, 1, 4, 0},
        {"heavy punch at 58", 0, 0, 2, 58, 0, 1, 5, 0},
        {"light kick at 41", 0, 1, 0, 41, 0, 1, 6, 0},
        {"light kick at 42", 0, 1, 0, 42, 0, 1, 7, 0},
        {"medium kick at 48", 0, 1, 1, 48, 0, 1, 9, 0},
        {"heavy kick at 51", 0, 1, 2, 51, 0, 2, 10, 9},
        {"heavy kick at 52", 0, 1, 2, 52, 0, 2, 11, 9},
        {"heavy kick with forward", 0, 1, 2, 80, FORWARD, 2, 30, 8},
        {"crouching medium punch", 1, 0, 1, 0, 0, 1, 13, 0},
        {"crouching heavy kick", 1, 1, 2, 0, 0, 1, 17, 0},
        {"a kick past heavy", 0, 1, 3, 0, 0, 1, -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fighter_set_levels(f21(), 1, 0, 5, 0);
        anim_set_fighter(f21(), 0, 7);
        set_attack(c.posture, c.kick, c.strength);
        v()->distance = c.distance;
        v()->held_for_moves = c.held;
        v()->fighter21_kick_animation = 0;
        v()->fighter21_kick_button = 0;
        fighter21_ground_attack(f21());
        EXPECT_EQ(v()->state[3], c.r3);
        EXPECT_EQ(v()->animation_number, c.attack < 0 ? 7u : uint32_t(c.attack));
        EXPECT_EQ(v()->crouching, c.posture);
        EXPECT_EQ(v()->fighter21_kick_animation, c.kick_animation);
        EXPECT_EQ(v()->fighter21_kick_button, c.kick_animation ? HEAVY_KICK : 0);
    }
}

// The heavy standing kick leads into the stance at its cue while heavy kick stays held, as the
// heavy double-tap kick does at its cue 1; let go, or a lighter tap, they end standing.
TEST_F(Fighter21, TheStanceComesFromTheHeavyKicksWhileHeavyKickIsHeld) {
    for (uint16_t held : {uint16_t(HEAVY_KICK), uint16_t(0)}) {
        SCOPED_TRACE(held ? "heavy kick held" : "let go");
        heavy_kick(held);
        if (held) {
            EXPECT_EQ(memcmp(v()->state, "\x01\x00\x07\x00", 4), 0);
            EXPECT_EQ(v()->move_number, 0);
            EXPECT_EQ(v()->animation_bank, 2u);
            EXPECT_EQ(v()->animation_number, 9u);
            EXPECT_EQ(v()->attacking, 0);
        } else {
            EXPECT_EQ(v()->state[2], 0) << "the kick ended standing";
        }
    }
    KitFighter k = fighter21();
    for (int n : {26, 27, 28})
        set_special_frames(k, n, {0, 0, 1, 0, 0});
    load(k);
    struct Case {
        uint8_t strength;
        uint16_t held;
        int stance;
    };
    const Case cases[] = {{2, HEAVY_KICK, 1}, {2, 0, 0}, {1, HEAVY_KICK, 0}, {0, HEAVY_KICK, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "double tap of strength " << int(c.strength) << " held " << c.held);
        start_move(7, 3, c.strength);
        buttons(c.held, c.held);
        int frames = 0;
        while (v()->state[2] == 7 && v()->move_number == 3 && frames++ < 30)
            step();
        if (c.stance) {
            EXPECT_EQ(v()->move_number, 0);
            EXPECT_EQ(v()->state[3], 0);
            EXPECT_EQ(v()->animation_number, 29u);
            EXPECT_EQ(frames, 3) << "at its cue 1";
        } else {
            EXPECT_EQ(v()->state[2], 0) << "the kick ended standing";
        }
    }
}

// In the stance the buttons pressed this frame start its follow-ups in the order medium punch,
// light punch, medium kick, heavy punch, light kick; heavy kick let go ends it with (2, 1), a
// button pressed in the same frame doing nothing.
TEST_F(Fighter21, TheStancesButtonsWinInTheirOrderAndALetGoHeavyKickEndsIt) {
    struct Case {
        const char* name;
        uint16_t pressed;
        int held;
        uint8_t r2, r3;
        uint32_t animation;
    };
    const Case cases[] = {
        {"medium punch over light punch", MEDIUM_PUNCH | LIGHT_PUNCH, 1, 7, 2, 2},
        {"light punch over medium kick", LIGHT_PUNCH | MEDIUM_KICK, 1, 5, 1, 3},
        {"medium kick over heavy punch", MEDIUM_KICK | HEAVY_PUNCH, 1, 7, 2, 4},
        {"heavy punch over light kick", HEAVY_PUNCH | LIGHT_KICK, 1, 7, 2, 5},
        {"light kick", LIGHT_KICK, 1, 7, 2, 6},
        {"no press: the stance goes on", 0, 1, 7, 1, 0},
        {"let go with medium punch pressed", MEDIUM_PUNCH, 0, 7, 2, 1},
        {"let go", 0, 0, 7, 2, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        into_stance();
        buttons(uint16_t((c.held ? HEAVY_KICK : 0) | c.pressed), HEAVY_KICK);
        step();
        EXPECT_EQ(v()->state[2], c.r2);
        EXPECT_EQ(v()->state[3], c.r3);
        EXPECT_EQ(v()->animation_bank, 2u);
        EXPECT_EQ(v()->animation_number, c.animation);
        if (c.r2 == 5) {
            EXPECT_EQ(v()->attack_window_a, 10) << "11, one frame of the ground attack run";
        }
    }
}

TEST_F(Fighter21, TheStanceTurnsToTheOpponentAndItsSlideGoesByTheHeldDirection) {
    into_stance();
    v()->opponent_on_right = 0;
    buttons(HEAVY_KICK, HEAVY_KICK);
    step();
    EXPECT_EQ(v()->faces_right, 0);
    EXPECT_EQ(v()->animation_number, 7u) << "the turn";
    struct Case {
        uint16_t direction;
        int32_t speed_x, accel_x;
    };
    const Case cases[] = {{FORWARD, 0x30000, -0x1800}, {BACK, -0x28000, 0x1800}, {0, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.direction);
        v()->speed_y = 0x1234;
        v()->held_for_moves = c.direction;
        fighter21_stance_slide(f21());
        EXPECT_EQ(v()->speed_x, c.speed_x);
        EXPECT_EQ(v()->accel_x, c.accel_x);
        EXPECT_EQ(v()->speed_y, 0);
        EXPECT_EQ(v()->animation_number, 2u);
    }
}

// A computer fighter runs slot 8: its own stance, which kicks at once (far from 48, where a
// human's heavy kick is far from 52), holds the stance two frames and then follows its script's
// value; any other value draws one random bit.
TEST_F(Fighter21, AComputersStanceRunsSlot8AndFollowsItsScriptsValue) {
    struct Distance {
        uint16_t distance;
        uint32_t attack;
    };
    for (const Distance& d : {Distance{47, 10}, Distance{48, 11}, Distance{51, 11}}) {
        SCOPED_TRACE(d.distance);
        start_move(7, 0, 2);
        v()->computer = 1;
        v()->distance = d.distance;
        v()->held_for_moves = 0;
        fighter_state_special(f21()); // the engine's special state: slot 8 for a computer
        EXPECT_EQ(v()->state[3], 1);
        EXPECT_EQ(v()->animation_bank, 3u);
        EXPECT_EQ(v()->animation_number, d.attack);
        EXPECT_EQ(v()->fighter21_kick_animation, 9);
    }
    struct Case {
        uint16_t value;
        uint8_t r2, r3;
        uint32_t animation;
        int draws;
    };
    const Case cases[] = {{0x21, 5, 1, 3, 0}, {0x02, 7, 4, 2, 0},  {0x03, 7, 4, 5, 0}, {0x04, 7, 4, 6, 0},
                          {0x05, 7, 4, 4, 0}, {0x00, 7, 4, 99, 1}, {0x0E, 7, 4, 99, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "script value " << c.value);
        start_move(7, 0, 2);
        v()->computer = 1;
        v()->computer_script_value = c.value;
        cpu_step();
        frames_at(fighter21_cpu_special_steps, 1, 30);
        ASSERT_EQ(v()->animation_number, 9u) << "the lead-in at the kick's cue";
        frames_at(fighter21_cpu_special_steps, 2, 30);
        ASSERT_EQ(v()->state[3], 3);
        EXPECT_EQ(v()->animation_number, 0u);
        cpu_step();
        EXPECT_EQ(v()->state[3], 3) << "the stance's first frame";
        const int odd = matchobj_random_peek() & 1;
        const uint16_t kept = random_pair();
        cpu_step();
        EXPECT_EQ(draws_since(kept), c.draws);
        EXPECT_EQ(v()->state[2], c.r2);
        EXPECT_EQ(v()->state[3], c.r3);
        EXPECT_EQ(v()->attacking, c.draws && !odd ? 0 : 1);
        const uint32_t drawn = odd ? 0u : 1u; // an odd bit keeps the stance's animation
        EXPECT_EQ(v()->animation_number, c.animation == 99 ? drawn : c.animation);
    }
}

// The running super's command during a light or medium double-tap kick asks for it at the
// command's level (the kick's strength kept); at the kick's cue 3 it fires when the kick
// connected and the gauge allows a super.
TEST_F(Fighter21, TheRunningSuperAskedDuringTheDoubleTapFiresAtCue3WhenTheKickConnected) {
    KitFighter k = fighter21();
    for (int n : {26, 27})
        set_special_frames(k, n, {0, 0, 0, 3, 0, 0});
    load(k);
    struct Case {
        const char* name;
        uint8_t strength;
        uint16_t button;
        uint8_t connected;
        uint16_t meter;
        int fires;
        uint8_t level;
    };
    const Case cases[] = {
        {"light tap, heavy kick", 0, HEAVY_KICK, 1, 168, 1, 2},
        {"medium tap, light kick", 1, LIGHT_KICK, 1, 168, 1, 0},
        {"medium tap, medium kick", 1, MEDIUM_KICK, 1, 168, 1, 1},
        {"not connected", 0, HEAVY_KICK, 0, 168, 0, 2},
        {"the gauge spent meanwhile", 0, HEAVY_KICK, 1, 0, 0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        start_move(7, 3, c.strength);
        v()->meter = 168;
        v()->connected = 0;
        step();
        EXPECT_EQ(v()->fighter21_crest_asked, 0);
        cmd_reset_inputs(f21());
        feed_all({DOWN, DOWN, BACK, BACK, DOWN_BACK, DOWN_BACK, FORWARD, uint16_t(FORWARD | c.button)});
        ASSERT_EQ(v()->move_number, 3) << "the kick goes on";
        EXPECT_EQ(v()->fighter21_crest_asked, 1);
        EXPECT_EQ(v()->fighter21_crest_strength, c.level);
        EXPECT_EQ(v()->attack_strength, c.strength) << "the kick's strength kept";
        v()->connected = c.connected;
        v()->meter = c.meter;
        int frames = 0;
        while (v()->move_number == 3 && v()->state[2] == 7 && frames++ < 20)
            step();
        if (!c.fires) {
            EXPECT_EQ(v()->state[2], 0) << "the kick ended standing";
            continue;
        }
        EXPECT_EQ(frames, 3) << "at cue 3";
        EXPECT_EQ(memcmp(v()->state, "\x01\x00\x08\x00", 4), 0);
        EXPECT_EQ(v()->move_number, 7);
        EXPECT_EQ(v()->attack_strength, c.level);
    }
}

// The air dive (4) and the air super (8) start only with the feet 24 or more above the floor.
TEST_F(Fighter21, TheAirMovesNeedTheFeet24AboveTheFloor) {
    struct Case {
        uint16_t move;
        std::vector<uint16_t> words;
        int16_t y;
        int starts;
    };
    const uint16_t lk = LIGHT_KICK;
    const std::vector<uint16_t> dive = {DOWN, DOWN, DOWN_FORWARD, DOWN_FORWARD, uint16_t(FORWARD | lk)};
    const std::vector<uint16_t> air_super = {DOWN,
                                             DOWN,
                                             DOWN_FORWARD,
                                             FORWARD,
                                             FORWARD,
                                             DOWN_FORWARD,
                                             DOWN_FORWARD,
                                             DOWN,
                                             DOWN,
                                             DOWN_BACK,
                                             uint16_t(DOWN_BACK | lk)};
    const Case cases[] = {{4, dive, 23, 0}, {4, dive, 24, 1}, {8, air_super, 23, 0}, {8, air_super, 24, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "move " << c.move << " at " << c.y);
        fighter_set_levels(f21(), 1, 0, 3, 1);
        anim_set_fighter(f21(), 0, 16);
        cmd_reset_inputs(f21());
        v()->airborne = 1;
        v()->jump_kind = 0;
        v()->meter = 168;
        v()->y_fixed = c.y << 16;
        v()->y = c.y;
        v()->move_number = 0xFFFF;
        feed_held(c.words, fighter21_command_check);
        EXPECT_EQ(v()->move_number, c.starts ? c.move : 0xFFFF);
        if (c.starts) {
            EXPECT_EQ(v()->state[2], c.move == 8 ? 8 : 7);
        }
    }
}

// The heavy rising kick's follow-up, asked while its frames carry a mark (a human's down with
// heavy kick pressed, a computer's level above 24), goes on once the kick connects.
TEST_F(Fighter21, TheHeavyRisingKicksFollowUpIsAskedByDownAndHeavyKickOrTheComputersLevel) {
    KitFighter k = fighter21();
    for (int n : {17, 18})
        set_special_frames(k, n, {1, 0, 0, 0, 0, 0, 0}, {0, 0, 2, 2, 2, 0, 0});
    load(k);
    struct Case {
        const char* name;
        uint8_t strength, computer, level;
        uint16_t held, before;
        int asked;
    };
    const Case cases[] = {
        {"down and heavy kick pressed", 2, 0, 0, DOWN | HEAVY_KICK, 0, 1},
        {"heavy kick held, not pressed", 2, 0, 0, DOWN | HEAVY_KICK, HEAVY_KICK, 0},
        {"heavy kick without down", 2, 0, 0, HEAVY_KICK, 0, 0},
        {"a medium kick", 1, 0, 0, DOWN | HEAVY_KICK, 0, 0},
        {"a computer of level 25", 2, 1, 25, 0, 0, 1},
        {"a computer of level 24", 2, 1, 24, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        start_move(7, 2, c.strength);
        v()->computer = c.computer;
        v()->level = c.level;
        v()->y_fixed = 0;
        for (int i = 0; i < 3; ++i)
            step(); // the start, the cued frame, the take-off
        ASSERT_EQ(v()->state[3], 2) << "taken off";
        EXPECT_EQ(v()->airborne, 1);
        buttons(c.held, c.before);
        v()->connected = 0;
        step(); // a marked frame
        EXPECT_EQ(v()->fighter21_follow_up, c.asked);
        v()->connected = 1;
        buttons(0, 0);
        step();
        EXPECT_EQ(v()->state[3], c.asked ? 3 : 2);
        EXPECT_EQ(v()->connected, c.asked ? 0 : 1);
    }
}

// The moves' speeds, written for facing right: the hop kick's and the running super's mirrored
// by facing, the sliding leap's by facing (moved toward it), by strength.
TEST_F(Fighter21, TheMovesSpeedsGoByStrengthAndFacing) {
    KitFighter k = fighter21();
    for (int n : {43, 44, 45, 67, 68, 69})
        set_special_frames(k, n, {0, 1, 0, 0, 1, 0});
    load(k);
    struct Case {
        uint16_t move;
        uint8_t strength, right;
        uint8_t r3; // the step whose speeds are checked
        int32_t speed_x, speed_y;
    };
    const Case cases[] = {
        {1, 0, 1, 1, 0x36000, 0x30000}, {1, 2, 1, 1, 0x6C000, 0x40000}, {1, 1, 0, 1, -0x51000, 0x38000},
        {12, 0, 1, 2, 0x30000, 0},      {12, 2, 0, 2, 0x60000, 0},      {7, 0, 1, 4, 0x80000, 0},
        {7, 2, 0, 4, -0xB8000, 0},      {7, 1, 1, 4, 0x9C000, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "move " << c.move << " strength " << int(c.strength) << " right " << int(c.right));
        start_move(c.move == 7 ? 8 : 7, c.move, c.strength);
        v()->faces_right = c.right;
        v()->meter = 168;
        fighter_stop(f21());
        for (int i = 0; i < 40 && v()->state[3] < c.r3; ++i)
            step();
        ASSERT_EQ(v()->state[3], c.r3);
        EXPECT_EQ(v()->speed_x, c.speed_x);
        EXPECT_EQ(v()->speed_y, c.speed_y);
        const int16_t run_times[] = {26, 48, 60};
        if (c.move == 7) {
            EXPECT_EQ(v()->action_timer, run_times[c.strength]);
        }
        if (c.move != 12) continue;
        const int32_t x = v()->x_fixed;
        step();
        EXPECT_EQ(v()->x_fixed - x, c.right ? c.speed_x : -c.speed_x) << "moved toward the facing";
    }
}

// The hit box rides with the double-tap kick four frames, never counted; it ends at once when
// the owner leaves its special, arms again after each hit, and its end gives back
// Fighter.projectile when it names it.
TEST_F(Fighter21, TheHitBoxRidesFourFramesOnlyInTheSpecialReArmsAndIsNeverCounted) {
    for (int leaves = 0; leaves < 2; ++leaves) {
        SCOPED_TRACE(leaves ? "the owner leaves its special" : "four frames");
        obj_shot_pool_init();
        fighter_set_levels(f21(), 1, 0, 7, 1);
        v()->projectiles = 0;
        Fighter* box = fighter21_hit_box(f21());
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(v()->projectiles, 0) << "never counted";
        EXPECT_EQ(v()->projectile, box);
        if (leaves) fighter_set_levels(f21(), 1, 0, 8, 0);
        v()->x_fixed = 0x50000;
        int frames = 0;
        while (view(box)->state[0] <= 1 && frames++ < 10) {
            run_shot(box);
            EXPECT_EQ(view(box)->x_fixed, 0x50000) << "at the owner's place";
        }
        EXPECT_EQ(frames, leaves ? 1 : 4);
        EXPECT_EQ(view(box)->collides, 2);
        EXPECT_EQ(view(box)->active, 0);
        run_shot(box); // its end
        EXPECT_EQ(v()->projectile, nullptr) << "no longer naming the record";
        run_shot(box); // its free
        EXPECT_TRUE(shots(HIT_BOX_KIND).empty());
    }
    obj_shot_pool_init();
    fighter_set_levels(f21(), 1, 0, 7, 1);
    Fighter* box = fighter21_hit_box(f21());
    run_shot(box);
    for (uint8_t hit : {1, 3}) {
        view(box)->state[1] = hit;
        view(box)->collides = 2;
        view(box)->health = 0;
        run_shot(box);
        EXPECT_EQ(view(box)->collides, 1);
        EXPECT_EQ(view(box)->health, 255);
        EXPECT_EQ(view(box)->state[1], 0);
    }
    EXPECT_EQ(view(box)->action_timer, 3) << "the re-arming frames do not count its life";
    kit_fill_shot_pool();
    EXPECT_EQ(fighter21_hit_box(f21()), nullptr);
    EXPECT_EQ(v()->projectile, nullptr);
}

// The launcher's clean hit takes 1 (level 1) or 2 (level 2) off the opponent's juggle count,
// never below 0 (a count of 0 at level 1 once wrapped to 255).
TEST_F(Fighter21, TheLaunchersHitLowersTheJuggleCountByLevelNeverBelowZero) {
    struct Case {
        uint8_t level, before, after;
    };
    const Case cases[] = {{0, 3, 3}, {1, 3, 2}, {1, 1, 0}, {1, 0, 0}, {2, 5, 3}, {2, 1, 0}, {2, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "level " << int(c.level) << " from " << int(c.before));
        start_move(8, 10, c.level, 3);
        anim_set_fighter(f21(), 2, 62);
        v()->connected = 1;
        fighter(1)->juggle_count = c.before;
        step();
        EXPECT_EQ(v()->state[3], 4);
        EXPECT_EQ(fighter(1)->juggle_count, c.after);
    }
}

TEST(Fighter21Commands, TheSupersTheChargesAndTheSpecialsStartInTheirOrder) {
    struct Case {
        const char* name;
        const char* motion;
        uint16_t meter;
        uint8_t r2;
        uint16_t move;
    };
    const Case cases[] = {
        {"the running super", "d b db f+K", 56, 8, 7},
        {"the launcher", "d df f d df+K", 56, 8, 10},
        {"the hop kick", "d db b+K", 0, 7, 1},
        {"the sliding leap", "charge b f+K", 0, 7, 12},
        {"the rising kick", "charge d u+K", 0, 7, 2},
        {"the arc kick", "charge d u+P", 0, 7, 6},
        {"the taunt (Start in a fight)", "n+S", 0, 7, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const KitStartedMove started = kit_module_motion_starts(fighter21(), c.motion, c.meter, 120);
        ASSERT_EQ(started.ready, 1);
        EXPECT_EQ(started.r2, c.r2);
        EXPECT_EQ(started.move, c.move);
    }
    kit_reset();
}

// The double tap: neutral, down, neutral, down with a kick; down held through is no tap.
TEST_F(Fighter21, TheDoubleTapOfDownWithAKickStartsMove3) {
    struct Case {
        const char* name;
        std::vector<uint16_t> held;
        int starts;
    };
    const uint16_t lk = LIGHT_KICK;
    const Case cases[] = {
        {"tapped", {0, 0, DOWN, DOWN, 0, 0, uint16_t(DOWN | lk)}, 1},
        {"down-back and down-forward count as no tap", {0, DOWN_BACK, 0, uint16_t(DOWN_FORWARD | lk)}, 0},
        {"down held through", {0, DOWN, DOWN, DOWN, uint16_t(DOWN | lk)}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fighter_set_levels(f21(), 1, 0, 0, 0);
        cmd_reset_inputs(f21());
        v()->move_number = 0xFFFF;
        feed_held(c.held, fighter21_command_check);
        EXPECT_EQ(v()->move_number, c.starts ? 3 : 0xFFFF);
    }
}

TEST_F(Fighter21, TheComputersAnswersByMove) {
    struct Case {
        uint16_t move;
        uint8_t airborne;
        uint16_t meter;
        int answer, stops;
    };
    const Case cases[] = {{0, 0, 0, 1, 0},   {3, 0, 0, 1, 0},    {4, 0, 0, 0, 0},   {4, 1, 0, 1, 0},
                          {5, 0, 0, 1, 1},   {6, 0, 168, 0, 0},  {7, 0, 0, 0, 0},   {7, 0, 168, 1, 0},
                          {8, 0, 168, 0, 0}, {8, 1, 168, 1, 0},  {9, 0, 168, 0, 0}, {10, 0, 168, 1, 0},
                          {11, 0, 0, 0, 0},  {12, 0, 168, 0, 0}, {13, 0, 168, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "move " << c.move << " airborne " << int(c.airborne));
        v()->move_number = c.move;
        v()->airborne = c.airborne;
        v()->meter = c.meter;
        v()->attack_strength = 0;
        v()->attacking = 1;
        EXPECT_EQ(fighter21_cpu_move_ready(f21()), c.answer);
        EXPECT_EQ(v()->attacking, c.stops ? 0 : 1);
    }
}

TEST_F(Fighter21, TheIntroByOpponentAndItsVoicesAtTheirCues) {
    struct Case {
        int opponent;
        int winner;
        int animation; // -1: stands at once
    };
    const Case cases[] = {{8, 0, 80},  {25, 1, 80}, {47, 0, 80}, {21, 0, 81}, {21, 1, 81},
                          {39, 0, 82}, {12, 0, 36}, {12, 1, -1}, {20, 0, 36}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "against " << c.opponent << (c.winner ? ", winner side" : ""));
        load(fighter21(), c.opponent);
        fighter_set_levels(f21(), 1, 7, 1, 0);
        game()->winner_side = c.winner ? int8_t(v()->side) : int8_t(-1);
        fighter21_intro_pose(f21());
        if (c.animation < 0) {
            EXPECT_EQ(memcmp(v()->state, "\x01\x00\x00\x00", 4), 0);
            continue;
        }
        EXPECT_EQ(v()->state[3], 1);
        EXPECT_EQ(v()->animation_number, uint32_t(c.animation));
    }
    // Against 21 the pose's cue 1 is taken (its voice); against 39 its cue 2; else they stay.
    struct Cue {
        int opponent;
        int pose;
        uint8_t cue;
        uint8_t left;
    };
    const Cue cues[] = {{21, 81, 1, 0}, {39, 82, 2, 0}, {39, 82, 1, 1}, {12, 36, 1, 1}};
    for (const Cue& c : cues) {
        SCOPED_TRACE(testing::Message() << "against " << c.opponent << " cue " << int(c.cue));
        KitFighter k = fighter21();
        k.banks[0][size_t(c.pose)].frames[1].cue = c.cue;
        load(k, c.opponent);
        game()->winner_side = -1;
        fighter_set_levels(f21(), 1, 7, 1, 0);
        fighter21_intro_pose(f21());
        for (int i = 0; i < 3 && v()->frame_cue == 0; ++i)
            fighter21_intro_pose(f21());
        EXPECT_EQ(v()->frame_cue, c.left);
    }
}

TEST_F(Fighter21, TheWinPoseByDrawAndBytesPastTheTablesRunNothingOrReadTheLastEntry) {
    LogWatch watch("fighter 21 bounds");
    for (uint8_t draw : {0, 5, 6, 9, 15, 16, 200}) {
        SCOPED_TRACE(int(draw));
        fighter_set_levels(f21(), 1, 4, 2, 2);
        v()->win_pose_draw = draw;
        fighter21_win_pose(f21());
        EXPECT_EQ(v()->state[3], 3);
        EXPECT_EQ(v()->animation_number, 44u + (draw >= 15 ? 3u : draw % 6u));
    }
    EXPECT_EQ(watch.count("fighter 21's win poses has no entry"), 1) << "logged once";
    for (void (*slot)(Fighter*) : {fighter21_special_steps, fighter21_cpu_special_steps})
        for (uint16_t move : {13, 200}) {
            start_move(7, move, 0);
            anim_set_fighter(f21(), 0, 7);
            slot(f21());
            EXPECT_EQ(v()->state[3], 0) << move;
            EXPECT_EQ(v()->animation_number, 7u) << move;
        }
    EXPECT_EQ(watch.count("fighter 21's moves has no entry"), 1);
    EXPECT_EQ(watch.count("fighter 21's computer's moves has no entry"), 1);
    start_move(7, 0, 0, 3); // the human's stance has three steps
    anim_set_fighter(f21(), 0, 7);
    step();
    EXPECT_EQ(v()->animation_number, 7u);
    fighter_set_levels(f21(), 1, 7, 1, 2);
    fighter21_intro_pose(f21());
    EXPECT_EQ(v()->state[3], 2) << "an intro step past its table";
}

// The punch throw turns both facings about, grabs at its cue and turns back at its end; the kick
// throw hits at its mark and, at its cue, steps 16 forward and grabs.
TEST_F(Fighter21, TheThrowsTurnAboutOrStepInAndGrabAtTheirCues) {
    KitFighter k = fighter21();
    k.hits.resize(160, k.hits[1]);
    set_special_frames(k, 24, {0, 0, 1, 0, 0});
    set_special_frames(k, 25, {0, 0, 1, 0, 0}, {0, 2, 0, 0, 0});
    for (uint8_t kind = 0; kind < 2; ++kind) {
        SCOPED_TRACE(kind ? "the kick throw" : "the punch throw");
        load(k);
        fighter_set_levels(f21(), 1, 2, 3, 0);
        v()->throw_kind = kind;
        const int32_t x = v()->x_fixed;
        fighter21_throw_steps(f21());
        EXPECT_EQ(v()->state[3], 1);
        EXPECT_EQ(v()->faces_right, kind ? 1 : 0);
        EXPECT_EQ(v()->opponent_on_right, kind ? 1 : 0);
        EXPECT_EQ(v()->animation_number, kind ? 25u : 24u);
        int frames = 0;
        while (v()->state[3] == 1 && frames++ < 10)
            fighter21_throw_steps(f21());
        EXPECT_EQ(frames, 2) << "at its cue";
        EXPECT_EQ(fighter(1)->state[1], 1) << "the opponent held by the grab";
        EXPECT_EQ(v()->x_fixed - x, kind ? 16 << 16 : 0);
        while (v()->state[1] == 2 && frames++ < 30)
            fighter21_throw_steps(f21());
        EXPECT_EQ(memcmp(v()->state, "\x01\x00\x00\x00", 4), 0);
        EXPECT_EQ(v()->faces_right, 1) << "turned back";
    }
}

TEST(Fighter21Fight, AFightWithItsMovesGivesTheSameBytesTwiceAndThroughASave) {
    KitFightScript script = kit_module_fight_script(fighter21(), 168);
    kit_script_append(script, 0,
                      {kit_motion("n", 1, 4), kit_motion("n d n d+K", 1), kit_motion("n", 1, 40),
                       kit_motion("d b db f+K", 1), kit_motion("n", 1, 90), kit_motion("d db b+K", 1),
                       kit_motion("n", 1, 40), kit_motion("d df f d df+HK", 1), kit_motion("n", 1, 40),
                       kit_motion("n+HK", 1, 30)});
    const KitChecks checks = kit_fight_checks(script, 360, 150, 210);
    EXPECT_EQ(checks.twice.equal, 1) << checks.twice.report;
    EXPECT_EQ(checks.through_save.equal, 1) << checks.through_save.report;
    kit_reset();
}

} // namespace
