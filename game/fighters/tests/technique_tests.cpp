// The groove techniques on builder fighters: hop dashes and the run through the two-fighter
// harness, and the roll, the dodge, the charge, the safe fall, the parry's and just defend's
// recoveries, the activations and the counter movement step by step; random draws counted, a
// step past each state's table, and the determinism check on a fight full of techniques.
#include "game/fighters/fighter_techniques.h"
#include "game/fighters/tests/fighter_fixture.h"
#include "game/testkit/kit_fight.h"

namespace {

// BACK and RIGHT share bit 8, so what a word means depends on where it goes. The harness tests
// hold RIGHT on a pad, by position, while the step tests write FORWARD and BACK into the fighter's
// button words. Heavy punch with heavy kick makes 0x440 and the two light buttons make 0x110, the
// numbers technique_script writes out.
enum : uint16_t {
    UP = 1,
    DOWN = 2,
    RIGHT = 8,
    FORWARD = 4, // by facing
    BACK = 8,
    LK = 0x10,
    HK = 0x40,
    LP = 0x100,
    HP = 0x400,
};

// A fighter whose technique animations end (two frames of 4), the activations' with a cue on
// their second frame.
KitFighter techniquer(int character) {
    // Works on a copy of the standard fighter, so the edits below touch only the fighter being
    // built. Tests that expect exact frame counts, such as the roll's three calls, depend on these
    // animations ending.
    KitFighter k = kit_fighter_standard(character);
    for (int a : {30, 32, 33, 35, 38, 40, 61, 62, 67, 68, 70, 71, 72})
        k.banks[0][a].loop_to = -1;
    // The custom combo activation waits in its step 1 for this cue. Index 1 is the second frame,
    // and the first lasts 4, so the cue arrives on the fourth step, which the activation test
    // counts. 67 is the ground animation and 68 the one in the air.
    k.banks[0][67].frames[1].cue = 1;
    k.banks[0][68].frames[1].cue = 1;
    return k;
}

// The last two state levels, compared as a pair. state[0] and state[1] are left out, so a test
// that cares about them, such as the safe fall's change of state[1] to 1, has to check them
// separately.
struct Levels {
    int r2, r3;
    bool operator==(const Levels& o) const { return r2 == o.r2 && r3 == o.r3; }
};
// Lets a failed EXPECT_EQ print the pair in readable form. The test library finds it by argument
// lookup, so it must stay in the same namespace as Levels.
std::ostream& operator<<(std::ostream& out, const Levels& l) {
    return out << "(" << l.r2 << ", " << l.r3 << ")";
}
Levels levels_of(const FighterView* f) {
    return {f->state[2], f->state[3]};
}

// Each change of (r2, r3) with the animation then shown, as "r2.r3:animation" strings.
struct Trail {
    std::vector<std::string> seen;
    // Adds a string only when it differs from the last one. Repeated frames collapse into one
    // entry, so a trail shows order but not duration, while a state that is left and entered again
    // appears twice. The string starts with state[1], so a dash in flight reads "0.9.1:32".
    void note(const FighterView* f, const Fighter* record) {
        const std::string now = std::to_string(f->state[1]) + "." + std::to_string(f->state[2]) + "." +
                                std::to_string(f->state[3]) + ":" + std::to_string(record->animation_number);
        if (seen.empty() || seen.back() != now) seen.push_back(now);
    }
};

// ---------------------------------------------------------------- through the harness

TEST(TechniqueFight, AHopDashLandsIntoStandingIdleWithItsLandingPlaying) {
    // The trails differ at the landing. The forward dash goes from step 2 straight to idle with
    // animation 34 showing, while the back dash passes through its own step 3 and carries
    // animation 35 on into idle.
    struct Case {
        const char* motion;
        int forward;
        std::vector<std::string> trail;
    } cases[] = {
        // Forward: two frames on the ground, the flight, and standing idle at once with 34.
        {"dash f", 1, {"0.9.0:32", "0.9.1:32", "0.9.2:32", "0.0.1:34"}},
        // Back: three frames, the flight, the landing's three frames, then idle with 35 on.
        {"dash b", 0, {"0.9.0:33", "0.9.1:33", "0.9.2:33", "0.9.3:35", "0.0.1:35"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.motion);
        kit_reset();
        KitFight fight(techniquer(3), techniquer(12));
        ASSERT_EQ(fight.ready(), 1);
        const FighterView* f = fight.fighter(0);
        const int16_t x0 = f->x;
        fight.press(0, kit_motion(c.motion, fight.faces_right(0), 2));
        Trail trail;
        int airborne = 0, frames = 0;
        for (; frames < 80; ++frames) {
            fight.run(1);
            // Recording starts at the first frame in state 9, so the standing frames while the
            // motion is being entered are left out. From then on it runs without a gap, which is
            // how the idle state after the landing gets into the trail.
            if (f->state[2] == 9 || !trail.seen.empty()) trail.note(f, fight.record(0));
            // Gathered over the whole dash, because the flag is 0 again by the time the loop ends
            // and a check there would not show that the fighter ever left the ground.
            airborne |= f->airborne;
            // State 0 is also where the fighter stands before the dash begins. Without the check
            // for a started trail, the loop would stop on its first frame.
            if (!trail.seen.empty() && f->state[2] == 0) break;
        }
        EXPECT_EQ(trail.seen, c.trail);
        EXPECT_EQ(airborne, 1);
        EXPECT_EQ(f->airborne, 0);
        EXPECT_EQ(f->y, f->floor_y) << "snapped to the floor";
        if (c.forward) {
            EXPECT_GT(f->x, x0) << "toward the opponent on the right";
        } else {
            EXPECT_LT(f->x, x0);
        }
        fight.run(10);
        EXPECT_EQ(f->state[2], 0) << "and stays idle";
    }
    // The loop resets before a case and not after it, so the last case's fight needs this closing
    // reset.
    kit_reset();
}

TEST(TechniqueFight, TheRunLastsWhileForwardIsHeldAndUpJumpsHigh) {
    // run_frames counts the frame on which the run is left. Forward held for 10 frames gives 11,
    // since the release is noticed on the next one. A timer of 6 with nothing held gives 6, and a
    // timer of 0 with nothing held still gives 1. Jumping after 3 held frames gives 4.
    struct Case {
        const char* name;
        int16_t timer; // action_timer given on the first running frame
        int hold;      // frames forward stays held once running
        uint16_t then; // what is held after
        int run_frames;
        Levels last;
    } cases[] = {
        {"let go at once", 0, 0, 0, 1, {16, 2}},
        {"held for 10", 0, 10, 0, 11, {16, 2}},
        {"a timer of 6 keeps it running after the release", 6, 0, 0, 6, {16, 2}},
        {"up while running", 0, 3, RIGHT | UP, 4, {3, 9}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        kit_reset();
        KitFightOptions options;
        // The groove decides what the dash input does. The same motion that made a hop dash, state
        // 9, in the test above leads to the run, state 16, here.
        options.groove[0] = 3;
        KitFight fight(techniquer(3), techniquer(12), options);
        ASSERT_EQ(fight.ready(), 1);
        const FighterView* f = fight.fighter(0);
        fight.press(0, kit_motion("dash f", 1, 2));
        // Stops on the first running frame, because the timer and the held words below count from
        // there. Running further would use up frames the table counts on.
        for (int i = 0; i < 10 && !(f->state[2] == 16 && f->state[3] == 1); ++i)
            fight.run(1);
        ASSERT_EQ(levels_of(f), (Levels{16, 1})) << "running from the dash input";
        EXPECT_EQ(fight.record(0)->animation_number, 37u);
        EXPECT_EQ(f->speed_x, 0x40000) << "the run speed toward the opponent";
        // Overwrites whatever the start of the run left in the timer, so a case's length depends
        // only on its own timer and held words. It goes through fight.fighter(0) because f is a
        // pointer to const.
        fight.fighter(0)->action_timer = c.timer;
        fight.hold(0, RIGHT, c.hold);
        fight.hold(0, c.then, 4);
        int frames = 0;
        int16_t x = f->x;
        for (; frames < 40 && levels_of(f) == (Levels{16, 1}); ++frames) {
            fight.run(1);
            // The frame that leaves the run is counted by the loop but not measured, since the
            // stop or the jump then decides the movement. The speed 0x40000 is 4.0 in 16.16 fixed
            // point, hence four pixels for a frame still running.
            if (levels_of(f) == (Levels{16, 1})) {
                EXPECT_EQ(f->x - x, 4) << "four pixels a frame";
                x = f->x;
            }
        }
        EXPECT_EQ(frames, c.run_frames);
        EXPECT_EQ(levels_of(f), c.last);
        if (c.last.r2 == 16) {
            // The integer division gives -21845. Twelve such steps take 262144 down to 4 and the
            // thirteenth takes it below zero, so the 14 frames run below leave the stop enough
            // time to finish.
            EXPECT_EQ(f->accel_x, -0x40000 / 12) << "the stop slows by a twelfth of the speed";
            EXPECT_EQ(fight.record(0)->animation_number, 38u);
            fight.run(14);
            EXPECT_EQ(f->state[2], 0) << "stopped and standing";
        } else {
            EXPECT_EQ(f->jump_kind, 1) << "a super jump";
        }
    }
    kit_reset();
}

TEST(TechniqueFight, HeavyPunchAndKickActivateTheGroovesGaugeWhenItAllows) {
    // Pins the gauge limits from both sides: groove 1 activates at 144 but not at 143, and groove
    // 4 at 72 but not at 71. Groove 4 is also refused while max mode runs, and groove 0 is refused
    // even at 168. A refusal is not a lost input, because the same two buttons then give a heavy
    // attack, state 5.
    struct Case {
        const char* name;
        uint8_t groove;
        int16_t meter, max_mode;
        int r2; // the state a frame after the press (5: a heavy attack instead)
    } cases[] = {
        {"groove 1, full", 1, 144, 0, 15},        {"groove 1, not full", 1, 143, 0, 5},
        {"groove 4, a level", 4, 72, 0, 17},      {"groove 4, below a level", 4, 71, 0, 5},
        {"groove 4 in max mode", 4, 144, 300, 5}, {"groove 0", 0, 168, 0, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        kit_reset();
        KitFightOptions options;
        options.groove[0] = c.groove;
        KitFight fight(techniquer(3), techniquer(12), options);
        ASSERT_EQ(fight.ready(), 1);
        FighterView* f = fight.fighter(0);
        f->meter = c.meter;
        f->max_mode = c.max_mode;
        fight.hold(0, HP | HK, 1);
        fight.run(1);
        EXPECT_EQ(f->state[2], c.r2);
        if (c.r2 == 17) {
            EXPECT_EQ(fight.record(0)->animation_number, 69u);
        }
    }
    kit_reset();
}

// ---------------------------------------------------------------- step by step

class Techniques : public FighterTest {
  protected:
    // The table tests call this again at the top of a case, so it has to rebuild everything a case
    // may have changed. The placing comes after the fighters are loaded so that the positions,
    // facing and levels set here are the ones that stand.
    void SetUp() override {
        FighterTest::SetUp();
        set_random(0x1234);
        obj_pool_init(); // room for the effects
        reset_records();
        kit_load_fighter(0, techniquer(3));
        kit_load_fighter(1, techniquer(12));
        for (int side = 0; side < 2; ++side) {
            FighterView* f = fighter(side);
            // Shifting a negative number left is undefined in older C++, so -60 goes through
            // unsigned types first: it becomes 0xFFC4, then 0xFFC40000, which read as signed is
            // -60 in 16.16 fixed point.
            f->x_fixed = int32_t(uint32_t(uint16_t(side ? 60 : -60)) << 16);
            f->y_fixed = 0;
            f->floor_y = 0;
            // side ^ 1 gives 1 for side 0 and 0 for side 1. Side 0 at -60 therefore faces right
            // with its opponent on the right, and side 1 at 60 faces left.
            f->faces_right = f->opponent_on_right = uint8_t(side ^ 1);
            fighter_set_levels(record(side), 1, 0, 0, 0);
            anim_set_fighter(record(side), 0, 0);
        }
    }
    // The held and pressed words of side 0 (facing right: by facing and by position alike).
    static void buttons(uint16_t held, uint16_t pressed) {
        // Held goes into the first two bytes of the first 32-bit word and pressed into the first
        // two bytes of the second, at byte 4. The other bytes keep their contents. A test that
        // wants a press on a single frame writes the words again before each step.
        for (uint32_t* words : {fighter(0)->buttons, fighter(0)->buttons_by_position}) {
            memcpy(reinterpret_cast<uint8_t*>(words), &held, 2);
            memcpy(reinterpret_cast<uint8_t*>(words) + 4, &pressed, 2);
        }
    }
    static void levels(uint8_t r2, uint8_t r3) { fighter_set_levels(record(0), 1, 0, r2, r3); }
    // Steps side 0's state alone, without the fighters' frame around it. No pad is read on this
    // path, so tests write the button words themselves and set the opponent's fields by hand.
    static void run() { fighter_run_state_step(record(0)); }
    static uint32_t animation() { return record(0)->animation_number; }
};

TEST_F(Techniques, AComputerRunsForItsTimerWhateverIsHeld) {
    // The step that ends the run still moves the fighter and is counted. A timer of 3 gives three
    // steps and ends at -60 + 12 = -48, while 1, 0 and -5 each give a single step and end at -56.
    struct Case {
        int16_t timer;
        int frames;
    } cases[] = {{3, 3}, {1, 1}, {0, 1}, {-5, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.timer);
        SetUp();
        FighterView* f = fighter(0);
        f->computer = 1;
        levels(16, 1);
        f->speed_x = 0x40000;
        f->action_timer = c.timer;
        // Forward held would keep a human's run going. Here it must change nothing, which shows
        // that a computer's run is limited by the timer alone.
        buttons(FORWARD, 0);
        int frames = 0;
        for (; frames < 10 && f->state[3] == 1; ++frames)
            run();
        EXPECT_EQ(frames, c.frames);
        EXPECT_EQ(levels_of(f), (Levels{16, 2}));
        EXPECT_EQ(f->x, -60 + 4 * c.frames);
    }
}

TEST_F(Techniques, TheRollGoesForwardThroughTheOpponentAndStands) {
    FighterView* f = fighter(0);
    // The roll type picks the move behind fighter_enter_roll: 1 gives the roll, state 10, and 255
    // gives the dodge, state 14, as the dodge test uses it.
    f->roll_type = 1;
    f->reversal_window = 1;
    // Values other than 0 are planted so that the entry can be seen replacing them. The general
    // and the throw protection are cleared while strikes get 27 frames of their own, so a rolling
    // fighter can still be thrown.
    f->invulnerable = f->invulnerable_time = f->throw_invulnerable_time = 9;
    fighter_enter_roll(record(0));
    EXPECT_EQ(levels_of(f), (Levels{10, 0}));
    EXPECT_EQ(f->reversal, 1) << "a reversal out of the window";
    EXPECT_EQ(f->reversal_window, 0);
    EXPECT_EQ(f->invulnerable, 0);
    EXPECT_EQ(f->throw_invulnerable_time, 0);
    EXPECT_EQ(f->strike_invulnerable_time, 27);
    EXPECT_EQ(f->attack_window_a, 3);
    EXPECT_EQ(animation(), 30u);
    std::vector<int> xs;
    while (f->state[2] == 10 && xs.size() < 20) {
        // Cleared before each step, so the flag found afterwards was set by that step and not left
        // over from an earlier one.
        fighter(1)->pass_through = 0;
        run();
        xs.push_back(f->x);
        EXPECT_EQ(fighter(1)->pass_through, 1) << "the opponent is passed through each frame";
        // The call that ends the roll has already moved the fighter to standing, so the flag is
        // checked only while state 10 lasts.
        if (f->state[2] == 10) {
            EXPECT_EQ(f->no_throw_escape, 1);
        }
    }
    // Two steps on the first frame, then one a frame: the second (last) frame comes with the
    // fourth step, on the third call, which stands.
    EXPECT_EQ(xs, (std::vector<int>{-57, -54, -54}));
    EXPECT_EQ(levels_of(f), (Levels{0, 0}));
    EXPECT_EQ(f->attack_window_a, 0);
}

TEST_F(Techniques, TheDodgeOpensAnAttackWindowAfterFifteenFrames) {
    // press_at counts from 0, so 14 is the fifteenth step, the first on which the window of 15 is
    // open. An animation of 0 means it is not checked, because a computer's button comes from a
    // random draw. A computer of level 0 spends one draw on deciding and, as it does not attack,
    // none on a button.
    struct Case {
        const char* name;
        uint8_t computer, level;
        int press_at; // frame of step 1 a human presses on (-1 never)
        uint16_t button;
        int attacks;
        uint32_t animation;
        int draws;
    } cases[] = {
        {"a human on the window's frame", 0, 0, 14, LP, 1, 71, 0},
        {"a human kicking later", 0, 0, 20, LK, 1, 72, 0},
        {"a human too early", 0, 0, 10, LP, 0, 0, 0},
        {"a computer of level 64", 1, 64, -1, 0, 1, 0, 2},
        {"a computer of level 0", 1, 0, -1, 0, 0, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        FighterView* f = fighter(0);
        f->roll_type = 255;
        f->computer = c.computer;
        f->level = c.level;
        fighter_enter_roll(record(0));
        EXPECT_EQ(levels_of(f), (Levels{14, 0}));
        EXPECT_EQ(animation(), 61u);
        for (int i = 0; i < 3; ++i)
            run();
        ASSERT_EQ(levels_of(f), (Levels{14, 1}));
        EXPECT_EQ(f->action_timer, 28);
        EXPECT_EQ(f->action_timer_2, 15);
        // Taken after the entry steps, so that only draws made during the dodge's waiting step are
        // counted.
        const uint16_t kept = random_pair();
        int frame = 0;
        for (; frame < 40 && f->state[3] == 1; ++frame) {
            // The button is down for one frame only. A press on frame 10 is gone when the window
            // opens, and the case expects no attack, so an early press is not kept for later.
            buttons(0, frame == c.press_at ? c.button : 0);
            run();
            // The protection reads 3 after each step that stays here, although the dodge lasts far
            // longer. It is renewed from step to step rather than granted once for the whole wait.
            if (f->state[3] == 1) {
                EXPECT_EQ(f->strike_invulnerable_time, 3);
            }
        }
        if (c.attacks) {
            EXPECT_EQ(levels_of(f), (Levels{14, 4}));
            if (c.animation) {
                EXPECT_EQ(animation(), c.animation);
                // The loop still counts the step that leaves the state, so a press on frame 14
                // ends with frame at 15 and one on frame 20 with 21.
                EXPECT_EQ(frame, c.press_at + 1);
            }
            EXPECT_EQ(f->attack_strength, 2);
            EXPECT_EQ(f->attacking, 1);
        } else {
            EXPECT_EQ(levels_of(f), (Levels{14, 3})) << "recovering after the 28 frames";
            EXPECT_EQ(frame, 28);
        }
        EXPECT_EQ(draws_since(kept), c.draws) << "a computer draws once for the attack, once for its button";
    }
}

TEST_F(Techniques, HoldingALightButtonProlongsTheDodgesThirdStep) {
    // With a light button held by a human, all six frames of the timer are used. Without one the
    // step is left on its first call, with the timer still running. A heavy button does not count,
    // and neither does a light button on a computer's fighter.
    struct Case {
        const char* name;
        uint8_t computer;
        uint16_t held;
        int frames;
    } cases[] = {
        {"light punch", 0, LP, 6}, {"light kick", 0, LK, 6}, {"both", 0, LP | LK, 6},
        {"heavy punch", 0, HP, 1}, {"nothing", 0, 0, 1},     {"a computer", 1, LP, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        FighterView* f = fighter(0);
        f->computer = c.computer;
        levels(14, 2);
        f->action_timer = 6;
        buttons(c.held, 0);
        int frames = 0;
        for (; frames < 20 && f->state[3] == 2; ++frames)
            run();
        EXPECT_EQ(frames, c.frames);
        EXPECT_EQ(levels_of(f), (Levels{14, 3})) << "the recovery";
        // The hand-over runs the recovery's first frame within the same call, so the timer already
        // reads 4 here. The next test depends on this when it needs just four more steps to finish
        // the recovery.
        EXPECT_EQ(f->action_timer, 4) << "its five frames, the first run at once";
        EXPECT_EQ(f->strike_invulnerable_time, 3);
    }
}

TEST_F(Techniques, TheDodgeRecoveryHandsOverByInputOrStands) {
    struct Case {
        const char* name;
        uint8_t computer;
        uint16_t held, pressed;
        Levels next;
    } cases[] = {
        {"nothing", 0, 0, 0, {0, 0}}, {"down held", 0, DOWN, 0, {0, 2}},  {"a punch", 0, 0, LP, {5, 0}},
        {"up", 0, UP, 0, {3, 0}},     {"forward", 0, FORWARD, 0, {2, 1}}, {"a computer", 1, UP, LP, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        FighterView* f = fighter(0);
        f->computer = c.computer;
        levels(14, 2);
        // Called directly, which uses the recovery's first frame before the buttons are written.
        // The four steps that follow use the rest, and the last one reads the input: down
        // crouches, up goes to the pre-jump and forward walks. A computer with up and a punch set
        // just stands.
        fighter_dodge_recover(record(0));
        buttons(c.held, c.pressed);
        for (int i = 0; i < 4; ++i)
            run();
        EXPECT_EQ(levels_of(f), c.next);
        EXPECT_EQ(f->strike_invulnerable_time, 0);
    }
}

TEST_F(Techniques, ChargingInDangerFillsTheGaugeMoreSlowly) {
    // A wait is the number of steps between two gains. It shortens by one after every three gains,
    // and being in danger adds two throughout: 12 gains take 30 steps at health 5000 and 54 at
    // 3000, where the danger line is 3600.
    struct Case {
        const char* name;
        int16_t health;
        std::vector<int> waits;
    } cases[] = {
        {"out of danger", 5000, {4, 4, 4, 3, 3, 3, 2, 2, 2, 1, 1, 1}},
        {"in danger", 3000, {6, 6, 6, 5, 5, 5, 4, 4, 4, 3, 3, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        FighterView* f = fighter(0);
        f->groove = 3;
        f->meter = 0;
        f->health = c.health;
        f->danger_health = 3600;
        f->reversal_window = 1;
        fighter_enter_charge(record(0));
        EXPECT_EQ(levels_of(f), (Levels{11, 0}));
        EXPECT_EQ(f->reversal, 1);
        EXPECT_EQ(animation(), 39u);
        EXPECT_EQ(effects_of_kind(61), 2) << "the two charge marks";
        buttons(HP | HK, 0);
        std::vector<int> waits;
        // Counts from the entry, so the first wait includes the very first charging step. It
        // starts again after each gain, which makes the recorded numbers gaps and not running
        // totals.
        int since = 0;
        for (int frame = 0; frame < 200 && waits.size() < c.waits.size(); ++frame) {
            const int16_t before = f->meter;
            run();
            ++since;
            if (f->meter != before) {
                EXPECT_EQ(f->meter, before + 1);
                waits.push_back(since);
                since = 0;
            }
        }
        EXPECT_EQ(waits, c.waits);
        // The stage rises by one with each gain, and it is what selects the next wait.
        EXPECT_EQ(f->charge_stage, 12);
        // Letting go: four frames more, then standing idle with the charge's end playing.
        buttons(HP, 0);
        // Heavy punch is still held at this point. The charge needs both heavy buttons, so
        // releasing one of them is enough to end it.
        run();
        EXPECT_EQ(levels_of(f), (Levels{11, 1}));
        for (int i = 0; i < 4; ++i)
            run();
        EXPECT_EQ(levels_of(f), (Levels{0, 1}));
        EXPECT_EQ(animation(), 40u);
    }
}

TEST_F(Techniques, TheChargeStepRunsTheGaugeOnlyInItsGrooves) {
    // answer is what the function returns and gains is what the gauge receives, and the two are
    // separate: in max mode the answer is 1 with no gain. When a wait runs out at stage 0, the
    // stage becomes 1 and its wait of 4 is loaded. A stage of 200 is pulled back to 15 in the same
    // step.
    struct Case {
        int8_t groove;
        int16_t max_mode;
        uint8_t stage, wait;
        int answer, gains;
        uint8_t stage_after, wait_after;
    } cases[] = {
        {3, 0, 0, 2, 0, 0, 0, 1},                              // counting down
        {3, 0, 0, 1, 0, 1, 1, 4},                              // a gain, the next stage's wait
        {3, 0, 15, 1, 0, 1, 15, 1},                            // the stage stays at 15
        {3, 0, 200, 1, 0, 1, 15, 1},                           // a stage past the table is taken as 15
        {3, 1, 3, 1, 1, 0, 3, 1},                              // in max mode: no gain
        {5, 0, 0, 1, 0, 0, 0, 1},                              // groove 5 only checks its gauge
        {0, 0, 0, 1, 0, 0, 0, 1},    {9, 0, 0, 1, 0, 0, 0, 1}, // a groove byte past the grooves
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.groove) << "/" << c.max_mode << "/" << int(c.stage));
        SetUp();
        FighterView* f = fighter(0);
        f->groove = uint8_t(c.groove);
        f->max_mode = c.max_mode;
        f->charge_stage = c.stage;
        f->charge_wait = c.wait;
        f->meter = 10;
        // Keeps the fighter above the danger line, so the expected waits are the plain ones. At or
        // below the health used for danger in the test before, two frames would be added to them.
        f->health = 5000;
        f->danger_health = 3600;
        EXPECT_EQ(fighter_meter_charge_step(record(0)), c.answer);
        EXPECT_EQ(f->meter, 10 + c.gains);
        EXPECT_EQ(f->charge_stage, c.stage_after);
        EXPECT_EQ(f->charge_wait, c.wait_after);
    }
}

TEST_F(Techniques, TheCustomComboActivationAddsToTheGaugeAndTimesTheComboFromIt) {
    struct Case {
        const char* name;
        uint8_t airborne;
        uint32_t animation;
        Levels after;
    } cases[] = {
        {"on the ground", 0, 67, {0, 0}},
        {"in the air", 1, 68, {3, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        FighterView* f = fighter(0);
        f->groove = 1;
        f->airborne = c.airborne;
        f->faces_right = 0; // turned away: the ground activation faces the opponent
        // What the gauge makes of 72 more on a full gauge, taken from the gauge's own add.
        f->meter = 144;
        // The plain sum would be 216. Taking the result of the add itself keeps the expected value
        // right if the add caps or scales what it is given.
        fighter_meter_add(record(0), 72);
        const int16_t full_after = f->meter;
        // The trial add changed the real gauge, so it is put back to full before the activation
        // makes its own add.
        f->meter = 144;
        levels(15, 0);
        run();
        EXPECT_EQ(animation(), c.animation);
        // On the ground the fighter is turned toward the opponent. In the air it keeps the facing
        // it had, though it is just as much turned away.
        EXPECT_EQ(f->faces_right, c.airborne ? 0 : 1);
        int frames = 0;
        for (; frames < 10 && f->state[3] == 1; ++frames)
            run();
        EXPECT_EQ(frames, 4) << "the cue of the second frame, after the first's four";
        EXPECT_EQ(f->super_flash, 1);
        EXPECT_EQ(f->action_timer, 28);
        // The timer was 28 when the flash began. Twenty-eight steps bring it to 0 and the
        // twenty-ninth below 0, which is when the state is left. A fighter in the air goes back to
        // its jump at (3, 1) and not to standing.
        for (frames = 0; frames < 40 && f->state[2] == 15; ++frames)
            run();
        EXPECT_EQ(frames, 29) << "until the timer goes below 0";
        EXPECT_EQ(levels_of(f), c.after);
        EXPECT_EQ(f->super_flash, 0);
        EXPECT_EQ(f->meter, full_after);
        EXPECT_GE(f->meter, 144) << "a full gauge stays full";
        EXPECT_EQ(int16_t(f->custom_combo_time), f->meter) << "the combo's time is the gauge";
        EXPECT_EQ(f->custom_combo_wait, 3);
        EXPECT_EQ(f->activation_invulnerable_time, 14);
        // The opponent is left frozen for six frames when the activation ends.
        EXPECT_EQ(fighter(1)->hold_freeze, 6);
    }
}

TEST_F(Techniques, TheMaxModeActivationPaysTheGaugeAndStartsNineHundredFrames) {
    FighterView* f = fighter(0);
    f->groove = 4;
    f->meter = 144;
    fighter_enter_max_mode_start(record(0));
    Trail trail;
    for (int frame = 0; frame < 40 && f->state[2] == 17; ++frame) {
        run();
        trail.note(f, record(0));
        // Max mode must not have started while the activation is still in step 1. The loop ends
        // with 144 - 72 = 72 on the gauge and 900 frames of max mode.
        if (f->state[2] == 17 && f->state[3] == 1) {
            EXPECT_EQ(f->max_mode, 0);
        }
    }
    EXPECT_EQ(trail.seen, (std::vector<std::string>{"0.17.1:69", "0.17.2:69", "0.0.1:70"}));
    EXPECT_EQ(f->max_mode, 900);
    EXPECT_EQ(f->meter, 72);
}

TEST_F(Techniques, ActivationsAreAllowedOnlyFromFreeStates) {
    // The last three columns are the two answers and whether an allowed start counts as a
    // reversal. The answers differ in three places: a jump allows only the custom combo, a running
    // custom combo blocks only itself, and max mode blocks only itself. A small jump, jump_kind
    // 255, allows neither.
    struct Case {
        const char* name;
        uint8_t r1, r2, r3;
        uint8_t airborne, jump_kind, window, dizzied, roll_cancel;
        int16_t combo_time, max_mode;
        uint8_t round_result;
        int custom_combo, max, reversal;
    } cases[] = {
        {"standing", 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 0},
        {"running", 0, 16, 1, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 0},
        {"rolling", 0, 10, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
        {"a counter movement", 0, 19, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
        {"a ground attack", 0, 5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
        {"a ground attack with its roll cancel", 0, 5, 0, 0, 0, 0, 0, 1, 0, 0, 0, 1, 1, 0},
        {"a special", 0, 7, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
        {"jumping", 0, 3, 1, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0},
        {"a jump attack", 0, 3, 3, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
        {"after a small jump", 0, 3, 1, 1, 255, 0, 0, 0, 0, 0, 0, 0, 0, 0},
        {"dizzied", 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0},
        {"hit", 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
        {"hit, in the reversal window", 1, 2, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 1, 1},
        {"a custom combo running", 0, 0, 1, 0, 0, 0, 0, 0, 2, 0, 0, 0, 1, 0},
        {"in max mode", 0, 0, 1, 0, 0, 0, 0, 0, 0, 300, 0, 1, 0, 0},
        {"the round decided", 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (int which = 0; which < 2; ++which) {
            // Asking is not free of effects, since an allowed start in the reversal window marks
            // the reversal. The fighter is therefore rebuilt before the second question.
            SetUp();
            FighterView* f = fighter(0);
            fighter_set_levels(record(0), 1, c.r1, c.r2, c.r3);
            f->airborne = c.airborne;
            f->jump_kind = c.jump_kind;
            f->reversal_window = c.window;
            f->dizzied = c.dizzied;
            f->roll_cancel = c.roll_cancel;
            f->custom_combo_time = uint16_t(c.combo_time);
            f->max_mode = c.max_mode;
            f->round_result = c.round_result;
            const int allowed = which ? fighter_max_mode_start_allowed(record(0))
                                      : fighter_custom_combo_start_allowed(record(0));
            EXPECT_EQ(allowed, which ? c.max : c.custom_combo) << (which ? "max mode" : "custom combo");
            // A refusal must leave the mark alone, so 0 is expected whenever the answer was no.
            EXPECT_EQ(f->reversal, allowed ? c.reversal : 0);
        }
    }
}

TEST_F(Techniques, TheCounterMovementPicksItsDirectionAndPaysTheGuard) {
    // direction is 1 for forward and 255 for back, and it is ignored in rows with a draw. A
    // training request outweighs the held direction, guard mode 10 forces forward over both, 11
    // forces back, and 12 draws at random as a computer does. The guard normally pays 10 and stops
    // at 0, so 5 becomes 0. Meter mode 1 empties it and 2 leaves it as it was.
    struct Case {
        const char* name;
        uint8_t computer, guard_mode, meter_mode;
        int asked;
        uint16_t held;
        int8_t guard_before, guard_after;
        uint8_t direction;
        int draws;
    } cases[] = {
        {"a human", 0, 0, 0, 0, 0, 30, 20, 1, 0},
        {"a human holding back", 0, 0, 0, 0, BACK, 30, 20, 255, 0},
        {"the training asks forward", 0, 0, 0, 1, BACK, 5, 0, 1, 0},
        {"the training asks back", 0, 0, 0, -1, 0, 5, 0, 255, 0},
        {"guard mode 10", 0, 10, 1, -1, BACK, 30, 0, 1, 0},
        {"guard mode 11", 0, 11, 2, 0, 0, 30, 30, 255, 0},
        {"guard mode 12", 0, 12, 0, 0, 0, 30, 20, 1, 1},
        {"a computer", 1, 0, 0, 0, 0, 30, 20, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        FighterView* f = fighter(0);
        f->computer = c.computer;
        f->guard_meter = uint8_t(c.guard_before);
        f->groove = 0; // a plain gauge: the guard cancel costs 56
        f->meter = 100;
        game()->guard_mode[0] = c.guard_mode;
        game()->guard_meter_mode[0] = c.meter_mode;
        training_answers() = {1, c.asked, -1};
        buttons(c.held, 0);
        const uint16_t kept = random_pair();
        // Looks at the next random value without using it up, so it has to come before the start,
        // which draws that same value. A low bit of 1 means forward and 0 means back.
        const uint8_t expected = c.draws ? ((matchobj_random_peek() & 1) ? 1 : 255) : c.direction;
        fighter_start_counter_move(record(0));
        EXPECT_EQ(draws_since(kept), c.draws);
        EXPECT_EQ(f->direction, expected);
        EXPECT_EQ(levels_of(f), (Levels{19, 0}));
        EXPECT_EQ(int8_t(f->guard_meter), c.guard_after);
        EXPECT_EQ(f->guard_counter_mark, 1);
        EXPECT_EQ(f->hold_freeze, 16);
        EXPECT_EQ(fighter(1)->hold_freeze, 16);
        EXPECT_EQ(f->strike_invulnerable_time, 27);
        EXPECT_EQ(f->pass_through, 1);
        EXPECT_EQ(f->meter, 44) << "the guard cancel paid";
        // Back: the back dash; forward: the roll.
        run();
        // Branches on the direction actually taken, because a drawn row can go either way. The
        // back movement passes into the ordinary back dash, state 9, while the forward one stays
        // in state 19 and plays the roll's animation 30 there.
        if (f->direction == 255) {
            EXPECT_EQ(levels_of(f), (Levels{9, 0}));
            EXPECT_EQ(animation(), 33u);
        } else {
            EXPECT_EQ(levels_of(f), (Levels{19, 1}));
            EXPECT_EQ(animation(), 30u);
            run();
            EXPECT_EQ(levels_of(f), (Levels{19, 2}));
            EXPECT_EQ(f->x, -57) << "rolling forward";
        }
    }
}

TEST_F(Techniques, TheSafeFallLandsBackwardThenOpensTheReversalWindow) {
    FighterView* f = fighter(0);
    levels(12, 0);
    f->airborne = 1;
    // Three pixels up and falling at two a frame, the fighter is at about 1 after the first step
    // and below 0 after the second, where it is put back on the floor. The small accelerations are
    // there so that the landing can be seen clearing them.
    f->y_fixed = 0x30000;
    f->speed_y = -0x20000;
    f->accel_x = f->accel_y = 0x1000;
    f->speed_x = 0x10000;
    int frames = 0;
    for (; frames < 10 && f->state[3] == 0; ++frames)
        run();
    EXPECT_EQ(frames, 2) << "3, 1, then below the floor";
    EXPECT_EQ(f->y, 0);
    EXPECT_EQ(f->airborne, 0);
    // The fall was drifting forward at one pixel a frame. The landing replaces that with four
    // pixels a frame backward and does not merely reverse it.
    EXPECT_EQ(f->speed_x, -0x40000) << "backward, facing right";
    EXPECT_EQ(f->speed_y, 0);
    EXPECT_EQ(f->accel_x, 0);
    EXPECT_EQ(f->invulnerable_time, 16);
    EXPECT_EQ(f->edge_push_mark, 1);
    EXPECT_EQ(animation(), 62u);
    const int16_t landed_x = f->x;
    for (frames = 0; frames < 20 && f->state[3] == 1; ++frames)
        run();
    EXPECT_EQ(levels_of(f), (Levels{12, 2}));
    EXPECT_LT(f->x, landed_x) << "sliding back";
    EXPECT_EQ(f->action_timer, 6);
    // Watches state[1], because the way out is from normal states to the hit ones. The fighter
    // ends in (2, 1) under state[1] = 1 with the reversal window open, a setting from which the
    // activations count as reversals.
    for (frames = 0; frames < 20 && f->state[1] == 0; ++frames)
        run();
    EXPECT_EQ(frames, 6);
    EXPECT_EQ(f->state[1], 1);
    EXPECT_EQ(levels_of(f), (Levels{2, 1}));
    EXPECT_EQ(f->reversal_window, 1);
}

TEST_F(Techniques, AParryWaitsThenTakesWhatWasPressedMeanwhile) {
    struct Case {
        const char* name;
        uint8_t airborne;
        uint16_t pressed; // pressed on the wait's fifth frame
        Levels next;
        uint8_t attacking;
    } cases[] = {
        {"on the ground, nothing", 0, 0, {0, 0}, 0},
        {"on the ground, a punch", 0, LP, {5, 0}, 1},
        {"in the air, nothing", 1, 0, {3, 1}, 0},
        {"in the air, a kick", 1, LK, {3, 3}, 1}, // the jump attack
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        FighterView* f = fighter(0);
        f->airborne = c.airborne;
        // 64 pixels above the floor, so that the fighter is still in the air when the wait of 18
        // frames is over.
        if (c.airborne) f->y_fixed = 0x400000;
        levels(13, 0);
        f->wait_timer = 18;
        f->parry_started = 1;
        int frames = 0;
        for (; frames < 30 && levels_of(f) == (Levels{13, 0}); ++frames) {
            // Pressed on a single step and released for the thirteen that follow. The attack at
            // the end can only come from a press that was remembered. The wait is 18 steps with or
            // without one, so pressing does not shorten it.
            buttons(0, frames == 4 ? c.pressed : 0);
            run();
            if (frames == 0) {
                EXPECT_EQ(f->parry_started, 0);
            }
        }
        EXPECT_EQ(frames, 18);
        EXPECT_EQ(levels_of(f), c.next);
        EXPECT_EQ(f->attacking, c.attacking);
    }
}

TEST_F(Techniques, TheBufferedThrowTakesItsDirectionAndButtonFromTheBuffer) {
    // Both the direction and the heavy button must be in the saved word. The third case has
    // forward held and heavy punch saved, and still nothing is tried. kind is 0 for the punch and
    // 1 for the kick.
    struct Case {
        const char* name;
        uint16_t buffer, held, pressed;
        uint8_t computer;
        int tried;
        uint8_t kind;
    } cases[] = {
        {"forward and heavy punch", FORWARD | HP, 0, 0, 0, 1, 0},
        {"back and heavy kick", BACK | HK, 0, 0, 0, 1, 1},
        {"no direction buffered, one held", HP, FORWARD, HP, 0, 0, 9},
        {"up and heavy punch", UP | HP, 0, 0, 0, 0, 9},
        {"no heavy button", FORWARD | LP, 0, 0, 0, 0, 9},
        {"a computer", FORWARD | HP, 0, 0, 1, 0, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        FighterView* f = fighter(0);
        f->computer = c.computer;
        f->throw_kind = 9; // left as it is when no throw is tried
        f->pressed_saved = c.buffer;
        buttons(c.held, c.pressed);
        // The answer is 0 even when a throw was tried, so it cannot tell the cases apart. The
        // change of throw_kind away from 9 is what shows that a throw was attempted.
        EXPECT_EQ(throw_check_buffered(record(0)), 0) << "the builder fighter has no throws";
        EXPECT_EQ(f->throw_kind, c.tried ? c.kind : 9);
    }
}

TEST_F(Techniques, AJustDefendOnTheGroundHandsBackToTheFighter) {
    // action_ends marks the one row where a computer's plan is finished and the plan becomes 9. A
    // computer with no plan keeps 0, yet its mode and choices are still cleared. A human's fields
    // must all come through unchanged.
    struct Case {
        const char* name;
        uint8_t computer, airborne;
        uint16_t pressed;
        uint16_t plan;
        Levels next;
        int action_ends;
    } cases[] = {
        {"a human", 0, 0, 0, 0, {0, 0}, 0},
        {"a human punching", 0, 0, LP, 0, {5, 0}, 0},
        {"a computer with a plan", 1, 0, 0, 5, {0, 0}, 1},
        {"a computer without", 1, 0, 0, 0, {0, 0}, 0},
        {"in the air", 0, 1, 0, 0, {3, 1}, 0},
        {"in the air, a kick", 0, 1, LK, 0, {3, 3}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        FighterView* f = fighter(0);
        f->computer = c.computer;
        f->airborne = c.airborne;
        if (c.airborne) f->y_fixed = 0x400000;
        f->computer_plan = c.plan;
        f->computer_next_plan = 9; // what the return to the base script makes the plan
        f->computer_mode = 3;
        f->computer_choice_extra = 1;
        memset(f->computer_choice, 1, sizeof f->computer_choice);
        f->invulnerable = 1;
        memset(f->just_defend_lock_time, 8, 3);
        levels(18, 0);
        buttons(0, c.pressed);
        run();
        EXPECT_EQ(levels_of(f), c.next);
        EXPECT_EQ(f->attacking, c.pressed ? 1 : 0);
        EXPECT_EQ(f->computer_plan, c.action_ends ? 9 : c.plan) << "the computer's action end";
        EXPECT_EQ(f->computer_mode, c.computer ? 0 : 3) << "a computer's choice cleared";
        EXPECT_EQ(f->computer_choice_extra, c.computer ? 0 : 1) << "the base script loaded afresh next";
        EXPECT_EQ(f->computer_choice[0], c.computer ? 0 : 1);
        // The three bytes were each filled with 8. Joined with OR they give 0 only if every one of
        // them was cleared.
        EXPECT_EQ(f->just_defend_lock_time[0] | f->just_defend_lock_time[1] | f->just_defend_lock_time[2], 0);
    }
}

TEST_F(Techniques, ACustomComboChainsTheNextHitOnlyWhenItsConditionsHold) {
    // The first row meets the conditions and most of the others spoil one of them. Contact without
    // a connected hit is enough. The combo needs more than its last frame left, as a combo_time of
    // 1 is refused. The flash and the throw role are set on the opponent, not on the attacker.
    struct Case {
        const char* name;
        uint8_t computer;
        int16_t combo_time;
        uint8_t connected, contact, cancel_blocked, flash, throw_role;
        float rate;
        int chains;
    } cases[] = {
        {"connected", 0, 50, 1, 0, 0, 0, 0, 1.0f, 1},
        {"guarded (contact)", 0, 50, 0, 1, 0, 0, 0, 1.0f, 1},
        {"no contact", 0, 50, 0, 0, 0, 0, 0, 1.0f, 0},
        {"the combo's last frame", 0, 1, 1, 0, 0, 0, 0, 1.0f, 0},
        {"cancel blocked", 0, 50, 1, 0, 1, 0, 0, 1.0f, 0},
        {"in a super flash", 0, 50, 1, 0, 0, 1, 0, 1.0f, 0},
        {"slowed", 0, 50, 1, 0, 0, 0, 0, 0.5f, 0},
        {"throwing", 0, 50, 1, 0, 0, 0, 1, 1.0f, 0},
        {"a computer", 1, 50, 1, 0, 0, 0, 0, 1.0f, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        FighterView* f = fighter(0);
        f->computer = c.computer;
        f->custom_combo_time = uint16_t(c.combo_time);
        f->connected = c.connected;
        f->contact = int8_t(c.contact);
        f->cancel_blocked = c.cancel_blocked;
        fighter(1)->super_flash = c.flash;
        fighter(1)->throw_role = int8_t(c.throw_role);
        // Copies the float's four bytes as they are, so the stored bits are exact whatever type
        // the field has.
        memcpy(&f->animation_rate, &c.rate, 4);
        // Asked before the attack state and the button are set, so the answer here rests on the
        // combo's conditions alone. The chain call below adds the press and acts on it.
        EXPECT_EQ(fighter_custom_combo_chain_ready(record(0)), c.chains);
        levels(5, 3);
        f->attacking = 1;
        buttons(0, LP);
        fighter_custom_combo_chain(record(0), 0);
        // The attack is placed at step 3 so that a new one, which begins at step 0, can be told
        // from one that simply went on.
        EXPECT_EQ(f->state[3], c.chains ? 0 : 3) << "a new ground attack";
        EXPECT_EQ(f->connected, c.chains ? 0 : c.connected);
    }
}

TEST_F(Techniques, TheCustomComboChainsOnTheGroundAndInTheAirByItsStep) {
    // air says which chain is called, and it must agree with the fighter being airborne or nothing
    // happens. The jump attack starts and ends at (3, 3), so there the levels prove nothing and
    // only the cleared contact shows a new attack.
    struct Case {
        const char* name;
        uint8_t r2, r3, airborne;
        int air, chains;
        Levels next;
    } cases[] = {
        {"a ground attack", 5, 3, 0, 0, 1, {5, 0}},
        {"a hop dash", 9, 2, 0, 0, 0, {9, 2}},
        {"a jump attack", 3, 3, 1, 1, 1, {3, 3}}, // the new jump attack's own step
        {"the ground's chain in the air", 3, 3, 1, 0, 0, {3, 3}},
        {"the air's chain on the ground", 5, 3, 0, 1, 0, {5, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        FighterView* f = fighter(0);
        f->custom_combo_time = 50;
        f->connected = 1;
        f->airborne = c.airborne;
        levels(c.r2, c.r3);
        buttons(0, LP);
        fighter_custom_combo_chain(record(0), c.air);
        EXPECT_EQ(levels_of(f), c.next);
        EXPECT_EQ(f->connected, c.chains ? 0 : 1) << "a new attack clears its contact";
    }
    // The ground attack's own step chains.
    SetUp();
    FighterView* f = fighter(0);
    f->custom_combo_time = 50;
    f->connected = 1;
    levels(5, 3);
    buttons(0, LP);
    // Goes through the state's own function instead of calling the chain directly, which shows
    // that the ground attack's step really does call it.
    fighter_state_ground_attack(record(0));
    EXPECT_EQ(f->connected, 0);
    EXPECT_EQ(f->attacking, 1);
}

TEST_F(Techniques, AStepPastAStatesTableRunsNothing) {
    // Each pair names a step its state does not have. The back dash, for example, uses steps 0 to
    // 3 of state 9, so the row takes 4. Such a step must be harmless: no movement, no timer and no
    // change of state.
    struct Case {
        uint8_t r2, r3;
    } cases[] = {{9, 4},  {10, 2}, {11, 3}, {12, 4}, {13, 5}, {14, 5},
                 {15, 3}, {16, 3}, {17, 3}, {18, 1}, {19, 9}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.r2);
        SetUp();
        FighterView* f = fighter(0);
        levels(c.r2, c.r3);
        // Planted so that a step which counted down either timer would show. Three steps are run,
        // so even one frame of movement or counting would be seen.
        f->action_timer = f->wait_timer = 5;
        const uint8_t timer = f->frame_timer;
        for (int i = 0; i < 3; ++i)
            run();
        EXPECT_EQ(levels_of(f), (Levels{c.r2, c.r3}));
        EXPECT_EQ(f->frame_timer, timer) << "the animation did not step";
        EXPECT_EQ(f->action_timer, 5);
        EXPECT_EQ(f->wait_timer, 5);
        EXPECT_EQ(f->x, -60);
    }
}

// ---------------------------------------------------------------- determinism

// Side 0 (groove 3) runs, stops, charges and dodges; side 1 (groove 1, its gauge full from the
// first frame) activates its custom combo and hop dashes.
void fill_side_1(int fight_frame) {
    // Acts only before the first frame. The fight driven by hand and the scripted ones both use
    // it, so they start from the same full gauge.
    if (fight_frame == 0) view(reinterpret_cast<Fighter*>(gmem_fighter(1)))->meter = 144;
}

// Builds the words of both sides, one for each frame. The actions are spaced by neutral words so
// that one can finish before the next: an activation takes a little over thirty frames, and side 1
// waits 60 after its own before the hop dash.
KitFightScript technique_script(void) {
    KitFightScript script;
    script.fighters[0] = techniquer(3);
    script.fighters[1] = techniquer(12);
    script.options.groove[0] = 3;
    script.options.groove[1] = 1;
    auto add = [&](int side, const char* motion, int hold) {
        // Side 0 starts on the left and faces right, so side == 0 serves as the facing that turns
        // forward and back into left and right.
        const std::vector<uint16_t> w = kit_motion(motion, side == 0, hold);
        script.words[side].insert(script.words[side].end(), w.begin(), w.end());
    };
    add(0, "dash f", 2);
    add(0, "f", 20);
    add(0, "n", 20);
    script.words[0].resize(script.words[0].size() + 40, 0x440); // heavy punch and kick held
    add(0, "n", 10);
    script.words[0].push_back(0x110); // light punch and kick: the dodge
    add(0, "n", 40);
    add(1, "n", 100);
    script.words[1].push_back(0x440);
    add(1, "n", 60);
    add(1, "dash b", 2);
    // Hands the gauge filling to the script, so that the checks which play the script repeat it.
    script.before_frame = fill_side_1;
    return script;
}

TEST(TechniqueFight, AFightOfTechniquesIsDeterministicBothWays) {
    const KitFightScript script = technique_script();
    // The techniques do happen.
    {
        // A fight in which nothing happened would also be deterministic, so this block first
        // proves that the five techniques occur. It plays the same words for the same 240 frames.
        kit_reset();
        KitFight fight(script.fighters[0], script.fighters[1], script.options);
        ASSERT_EQ(fight.ready(), 1);
        fight.press(0, script.words[0]);
        fight.press(1, script.words[1]);
        std::vector<int> seen[2];
        for (int frame = 0; frame < 240; ++frame) {
            // This loop drives the harness itself and not through the script, so the script's
            // before_frame call has to be made by hand.
            if (frame == 0) fill_side_1(0);
            fight.run(1);
            for (int side = 0; side < 2; ++side) {
                const int r2 = fight.fighter(side)->state[2];
                // Keeps changes of state only. That is enough for has, which asks whether a state
                // was ever entered and not when or in what order.
                if (seen[side].empty() || seen[side].back() != r2) seen[side].push_back(r2);
            }
        }
        auto has = [&](int side, int r2) {
            return std::find(seen[side].begin(), seen[side].end(), r2) != seen[side].end();
        };
        EXPECT_TRUE(has(0, 16)) << "the run";
        EXPECT_TRUE(has(0, 11)) << "the charge";
        EXPECT_TRUE(has(0, 14)) << "the dodge";
        EXPECT_TRUE(has(1, 15)) << "the custom combo";
        EXPECT_TRUE(has(1, 9)) << "the hop dash";
        kit_reset();
    }
    KitCheck check = kit_fight_check_twice(script, 240);
    EXPECT_EQ(check.equal, 1) << check.report;
    // Resuming in the middle of a technique is the harder case, as timers, stages and the flash
    // are then part way through and must come back from the save for the fights to match.
    for (int save : {20, 60, 120}) { // inside the run, the charge, the custom combo
        check = kit_fight_check_save_load(script, save, 60);
        EXPECT_EQ(check.equal, 1) << save << ": " << check.report;
    }
    kit_reset();
}

} // namespace
