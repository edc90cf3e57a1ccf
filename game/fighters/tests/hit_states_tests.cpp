// The hit and guard reaction states on the hit tests' builder fighters: the guard crush of a
// broken guard meter, the safe fall, the dizzy's length and its mashing, the hold's health
// floor and the reversal of the recovery; random draws counted.
#include "game/fighters/tests/hit_fixture.h"
#include "runtime/game_tables.h"

namespace {

// Bits of the button words. PUNCH_PAIR is 0x100 and 0x200 together, the light and the medium
// punch; the cases below that press a single punch use 0x100 alone.
enum : uint16_t {
    FORWARD = 4,
    KICK = 0x10,
    PUNCH_PAIR = 0x300,
};

// Player 1 is the victim throughout. A test sets its fields and the last two state levels, runs
// the hit state a frame at a time and compares the levels and the animation it ends in.
class HitStates : public HitBoxes {
  protected:
    void SetUp() override {
        HitBoxes::SetUp();
        // A fixed starting point makes the draws repeatable, and the tests compare the generator
        // before and after to count how many were made.
        set_random(0x1234);
        place(0, 100, 0, 1);
        place(1, 160, 0, 0);
    }
    // Word i of the victim's button record by facing.
    static void word(int i, uint16_t value) {
        // The index is turned into a byte offset of 2 x i. The tests put held buttons in word 0
        // and changed ones in word 5.
        memcpy(reinterpret_cast<uint8_t*>(fighter(1)->buttons) + 2 * i, &value, 2);
    }
    // The first two levels stay 1, 1, which is the hit reaction; only the step inside it is
    // chosen.
    static void levels(uint8_t r2, uint8_t r3) { fighter_set_levels(record(1), 1, 1, r2, r3); }
    // Runs the reaction state alone, once. Tests that need the whole per-frame update call
    // fighter_update_one instead.
    static void run() { fighter_state_hit(record(1)); }
    static std::vector<int> state() {
        const FighterView* f = fighter(1);
        return {f->state[0], f->state[1], f->state[2], f->state[3]};
    }
    static std::vector<int> animation() {
        return {int(record(1)->animation_bank), int(record(1)->animation_number)};
    }
};

// Compares a broken guard meter with a whole one, standing and crouching. Both begin with the same
// guard pose and hit-stop, and they part only when the hit-stop is over.
TEST_F(HitStates, ABrokenGuardMeterOnTheGroundGoesStraightToTheGuardCrush) {
    struct Case {
        int8_t meter;
        uint8_t crouching;
        int crush_time;
        std::vector<int> state, animation;
    } cases[] = {
        // The crush shows the guard pose (12 or 15) at its start, then its own (43 or 44).
        {-1, 0, 60, {1, 1, 1, 3}, {1, 43}},
        {-1, 1, 60, {1, 1, 1, 3}, {1, 44}},
        // A whole meter guards: the push (none left in the builder data) ends into the recovery.
        {5, 0, 0, {1, 1, 2, 0}, {1, 12}},
        {5, 1, 0, {1, 1, 2, 0}, {1, 15}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.meter) * 10 + c.crouching);
        // Rebuilds the fighters for each case, since the runs of the last one left levels, timers
        // and animation changed.
        SetUp();
        FighterView* v = fighter(1);
        v->hit_reaction = 0xFF;
        // The meter is stored as a byte but tested by its sign: -1 goes in as 0xFF and counts as
        // broken.
        v->guard_meter = uint8_t(c.meter);
        v->crouching = c.crouching;
        // Two frames of hit-stop stand between the first run and the outcome, which is why three
        // more runs follow before the final state is compared.
        v->hit_freeze = 2;
        levels(0, 0);
        const uint16_t kept = random_pair();
        run();
        EXPECT_EQ(v->reaction_type, 1);
        EXPECT_EQ(v->guard_crush_time, c.crush_time);
        EXPECT_EQ(animation(), (std::vector<int>{1, c.crouching ? 15 : 12})) << "the guard's pose first";
        EXPECT_EQ(state(), (std::vector<int>{1, 1, 0, 2})) << "the guard's hit-stop";
        run();
        run();
        run();
        EXPECT_EQ(state(), c.state);
        EXPECT_EQ(animation(), c.animation);
        EXPECT_EQ(draws_since(kept), 0);
    }
}

// Counts updates from the guarded hit to the start of the recovery. The limit of 100 ends the loop
// if that state is never reached, and the checks after it then fail.
TEST_F(HitStates, TheGuardCrushLastsItsSixtyFramesOnTheGround) {
    FighterView* v = fighter(1);
    v->hit_reaction = 0xFF;
    v->guard_meter = 0xFF;
    levels(0, 0);
    int frames = 0;
    for (; frames < 100 && !(v->state[1] == 1 && v->state[2] == 2); ++frames)
        fighter_update_one(record(1));
    EXPECT_EQ(v->state[1], 1);
    EXPECT_EQ(v->state[2], 2);
    EXPECT_EQ(v->stun_frames, 10) << "the crush ends with the guard's push frames set";
    EXPECT_EQ(frames, 62) << "the guard's first frame, the crush's 60 and the frame that ends it";
}

// The safe fall needs all of these at once: both punches newly pressed, a height of at most 15,
// the ability itself and no dizzy. Each failing case breaks just one of them.
TEST_F(HitStates, TwoPunchesNearTheFloorSafeFallUnlessDizzied) {
    struct Case {
        const char* name;
        uint8_t dizzied;
        int16_t height;
        uint16_t changed;
        uint8_t has_safe_fall;
        int safe;
    } cases[] = {
        {"two punches at 10", 0, 10, PUNCH_PAIR, 1, 1},
        {"two punches at 15", 0, 15, PUNCH_PAIR, 1, 1},
        {"at 16 too high", 0, 16, PUNCH_PAIR, 1, 0},
        {"dizzied", 1, 10, PUNCH_PAIR, 1, 0},
        {"one punch", 0, 10, 0x100, 1, 0},
        {"no safe fall", 0, 10, PUNCH_PAIR, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        FighterView* v = fighter(1);
        v->reaction_type = 4;
        v->health = 100;
        v->has_safe_fall = c.has_safe_fall;
        v->dizzied = c.dizzied;
        // When the safe fall is refused the same run carries on with the wait, so 6 drops to 5.
        v->action_timer = 6;
        v->floor_y = 0;
        // The position is 16.16 fixed point, so a height of 10 is stored as 10 x 65536. The floor
        // is at 0, which makes the height and the position the same number.
        v->y_fixed = int32_t(uint32_t(uint16_t(c.height)) << 16);
        word(5, c.changed);
        levels(1, 2);
        const uint16_t kept = random_pair();
        run();
        if (c.safe) {
            EXPECT_EQ(state(), (std::vector<int>{1, 0, 12, 0}));
            EXPECT_EQ(v->safe_fall_mark, 1);
            EXPECT_EQ(v->invulnerable, 1);
        } else {
            EXPECT_EQ(state(), (std::vector<int>{1, 1, 1, 2}));
            EXPECT_EQ(v->action_timer, 5) << "the bounce's wait runs on";
            EXPECT_EQ(v->safe_fall_mark, 0);
        }
        EXPECT_EQ(draws_since(kept), 0) << "a human's choice draws nothing";
    }
}

// Measures the dizzy by running it to its end. Mashing shortens the wait, and frozen controls make
// the same input count for nothing.
TEST_F(HitStates, TheDizzyLastsItsTimesLessTwoAChangeOfDirectionAndOneAnAttack) {
    std::vector<uint8_t> times(32), extra(96);
    // All sixteen two-byte entries hold 40, so the random draw is still made and counted but
    // cannot change the time.
    for (int i = 0; i < 16; ++i)
        times[2 * i] = 40;
    // Two bytes for each character, so fighter 12's entry starts at byte 24.
    extra[2 * 12] = 7; // the victim's fighter 12
    ASSERT_TRUE(kit_fill_table("dizzy_times", times.data(), times.size()));
    ASSERT_TRUE(kit_fill_table("dizzy_time_by_character", extra.data(), extra.size()));
    struct Case {
        const char* name;
        uint16_t changed;
        uint8_t frozen;
        int frames;
    } cases[] = {
        {"no input", 0, 0, 48},
        {"a direction", FORWARD, 0, 46},
        {"an attack", KICK, 0, 47},
        {"both", FORWARD | KICK, 0, 45},
        {"frozen controls", FORWARD | KICK, 1, 48},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FighterView* v = fighter(1);
        fighter_calls().clear();
        v->reaction_type = 4;
        v->dizzied = 1;
        v->health = 50;
        v->animation_flags = 0x80; // the getting-up animation has ended
        levels(1, 5);
        const uint16_t kept = random_pair();
        run();
        EXPECT_EQ(draws_since(kept), 1) << "one draw picks the dizzy time";
        ASSERT_EQ(v->reaction_type, 6);
        EXPECT_EQ(v->wait_timer, 47) << "40 and the fighter's 7";
        EXPECT_EQ(animation(), (std::vector<int>{1, 26}));
        EXPECT_EQ(v->dizzied, 0);
        game()->controls_frozen = c.frozen;
        int frames = 0;
        for (; frames < 100 && v->state[2] == 1; ++frames) {
            // The input is new on the first frame only. Left in place it would count again on
            // every frame and shorten the dizzy much further.
            word(5, frames == 0 ? c.changed : 0);
            run();
        }
        game()->controls_frozen = 0;
        EXPECT_EQ(frames, c.frames);
        EXPECT_EQ(state(), (std::vector<int>{1, 1, 2, 0})) << "the recovery is next";
        EXPECT_EQ(v->reversal_window, 1);
        EXPECT_EQ(v->wait_timer, 0);
    }
}

// Runs the frame on which the hold's next hit falls due. The result depends on whether health is
// below zero after that hit and whether knock-outs are allowed.
TEST_F(HitStates, AHoldNeverTakesHealthBelowZeroWithoutKnockOuts) {
    struct Case {
        uint8_t no_knockouts;
        int16_t health_after_hit;
        int health;
        std::vector<int> state;
    } cases[] = {
        {1, -30, 0, {1, 1, 1, 3}},  // held on at 0
        {0, -30, -1, {1, 1, 1, 1}}, // knocked out of the hold at once
        {0, 20, 20, {1, 1, 1, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.no_knockouts * 100 + c.health_after_hit);
        SetUp();
        FighterView* v = fighter(1);
        v->reaction_type = 9;
        // At 1 the timer runs out in this very call; it is then loaded with 60 for the following
        // hit.
        v->action_timer = 1; // the next hit is due
        v->action_timer_2 = 100;
        v->health = c.health_after_hit; // as the holder's hit leaves it
        game()->no_knockouts = c.no_knockouts;
        levels(1, 3);
        run();
        EXPECT_EQ(count("training_note_hit_taken"), 1) << "the holder's throw hit";
        EXPECT_EQ(v->health, c.health);
        EXPECT_EQ(state(), c.state);
        EXPECT_EQ(v->action_timer, 60);
        // Only the knocked-out case reaches level 1 here, so the release into the knock-down is
        // checked for that one alone.
        if (c.state[3] == 1) {
            EXPECT_EQ(v->hit_reaction, 24);
            EXPECT_EQ(v->reaction_type, 4) << "released into the knock-down";
        }
    }
}

// Separates two ways to roll with the same buttons. During the recovery's open window the roll
// also counts as a reversal; with the window closed the roll still comes, but unmarked. A computer
// fighter does not react to the buttons.
TEST_F(HitStates, ARollOnTheRecoveryFrameIsAReversal) {
    struct Case {
        const char* name;
        uint8_t window;
        uint8_t computer;
        int rolls, reversal;
    } cases[] = {
        {"in the window", 1, 0, 1, 1},
        {"window closed: the stand's own roll", 0, 0, 1, 0},
        {"a computer", 1, 1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        FighterView* v = fighter(1);
        v->roll_type = 1;
        v->computer = c.computer;
        v->reversal_window = c.window;
        word(2, 0x110); // light punch and light kick
        // Level 2 is the recovery, the step that the guard, the dizzy and the knock-down all end
        // in.
        levels(2, 0);
        run();
        EXPECT_EQ(v->state[2] == 10, c.rolls) << "the roll's state";
        EXPECT_EQ(v->reversal, c.reversal);
        EXPECT_EQ(v->reversal_window, 0) << "closed after its one frame";
        if (c.rolls) {
            EXPECT_EQ(v->throw_invulnerable_time, 0) << "the roll clears the recovery's 6";
            EXPECT_EQ(v->strike_invulnerable_time, 27);
        }
        if (!c.rolls) {
            EXPECT_EQ(v->state[1], 0) << "back to the normal situation";
        }
    }
}

} // namespace

namespace {

// Push curve 0 for both kinds of push at stun class 0: values (s16) written where the curve
// table's pointer points, inside the curve table itself; at_end puts them at the table's very
// end.
void put_push_curve(const std::vector<int16_t>& values, int at_end) {
    // With every number set to 0, all pushes choose curve 0, whatever their kind or class.
    std::vector<uint8_t> numbers = kit_table_bytes("push_curve_numbers");
    std::fill(numbers.begin(), numbers.end(), 0);
    ASSERT_TRUE(kit_fill_table("push_curve_numbers", numbers.data(), numbers.size()));
    std::vector<uint8_t> curves = kit_table_bytes("push_curves");
    // Offset 8 is just past the first pointer. At the end, the offset leaves room for exactly the
    // values: two of them start 4 bytes before the table stops.
    const size_t at = at_end ? curves.size() - 2 * values.size() : 8;
    // The address must lie in the game's own table, because the local copy is gone once this
    // function returns. Filling the table below puts the values at that address.
    const uint8_t* pointer = game_table_push_curves() + at;
    memcpy(curves.data(), &pointer, 8);
    memcpy(curves.data() + at, values.data(), 2 * values.size());
    ASSERT_TRUE(kit_fill_table("push_curves", curves.data(), curves.size()));
}

// The curve gives the distance moved in each frame, and a negative value ends it. Direction comes
// from the hit's facing, and a knocked-out victim moves twice as far.
TEST_F(HitStates, TheGuardPushFollowsItsCurveAwayFromTheAttackerThenRecovers) {
    struct Case {
        const char* name;
        uint8_t hit_facing;
        int16_t health;
        std::vector<int16_t> curve;
        int at_end;
        std::vector<int> xs, state;
    } cases[] = {
        {"pushed right", 1, 100, {4, 4, 0, -1}, 0, {4, 8, 8, 8}, {1, 1, 2, 0}},
        {"pushed left", 0, 100, {4, 4, 0, -1}, 0, {-4, -8, -8, -8}, {1, 1, 2, 0}},
        {"knocked out: twice as far", 1, -1, {4, 4, 0, -1}, 0, {8, 16, 16, 16}, {1, 6, 0, 0}},
        // Two values, then the table ends: the push ends a frame sooner and the recovery runs.
        {"no end value: stops at the table's end", 1, 100, {3, 3}, 1, {3, 6, 6, 6}, {1, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        put_push_curve(c.curve, c.at_end);
        place(0, -60, 0, 1);
        place(1, 0);
        FighterView* v = fighter(1);
        v->reaction_type = 1;
        v->hit_facing = c.hit_facing;
        v->health = c.health;
        // Starts facing the way it will be pushed, so the check at the end proves that the push
        // turned it round.
        v->faces_right = c.hit_facing;
        levels(1, 0);
        std::vector<int> xs;
        // With 4, 4, 0, -1 the fourth run reads the end value and enters the recovery. With 3, 3
        // at the table's end the third run ends the push, so the fourth already runs the recovery
        // and leaves it.
        for (int i = 0; i < 4; ++i) {
            run();
            xs.push_back(v->x);
        }
        EXPECT_EQ(xs, c.xs);
        EXPECT_EQ(state(), c.state);
        EXPECT_EQ(v->faces_right, !c.hit_facing) << "faces where the push came from";
    }
}

} // namespace

namespace {

// Records the whole knock-down as a list of changes, which checks the order of its steps and the
// frame each one begins on.
TEST_F(HitStates, AKnockDownFliesBouncesLiesAndGetsUpIntoTheRecovery) {
    // The heights after each move are 2, 3.5, 4.5, 5, 5, 4.5, 3.5, 2, 0 and -2.5. Reaching exactly
    // 0 on the ninth is not yet a landing.
    put_launch_row();
    place(0, -60, 0, 1);
    place(1, 0);
    FighterView* v = fighter(1);
    v->hit_reaction = 14;
    v->health = 100;
    v->hit_facing = 1;
    v->down_time = 10;
    levels(0, 0);
    const uint16_t kept = random_pair();
    // Each change of (type, r2, r3, bank-1 animation), and the frame it came on.
    std::vector<std::vector<int>> seen;
    for (int frame = 0; frame < 400 && v->state[1] == 1; ++frame) {
        run();
        std::vector<int> now = {v->reaction_type, v->state[2], v->state[3], int(record(1)->animation_number)};
        // The stored entry carries its frame number at the back, so that is left out of the
        // comparison; otherwise every frame would count as a change.
        if (seen.empty() || std::vector<int>(seen.back().begin(), seen.back().end() - 1) != now) {
            now.push_back(frame);
            seen.push_back(now);
        }
    }
    // Up 2.0 falling 0.5 a frame: below the floor again on the 10th move.
    const std::vector<std::vector<int>> want = {
        {4, 0, 1, 0, 0},   // the start: the reaction's animation, the wait next
        {4, 1, 1, 0, 1},   // no hit-stop: launched and in the air at once
        {4, 1, 2, 20, 10}, // landed: the fall
        {4, 1, 3, 21, 16}, // six frames down, the bounce
        {4, 1, 4, 22, 26}, // landed again: lying for down_time 10 + 8
        {4, 1, 5, 25, 44}, // getting up
    };
    // Stops the test if the list is too short, since the lines below index into it. The first six
    // entries are compared exactly and at least one more must follow for the recovery.
    ASSERT_GE(seen.size(), want.size() + 1);
    EXPECT_EQ(std::vector<std::vector<int>>(seen.begin(), seen.begin() + 6), want);
    EXPECT_EQ(seen[seen.size() - 2][1], 2) << "the getting up ends into the recovery";
    EXPECT_EQ(v->state[1], 0) << "and the recovery into the normal situation";
    EXPECT_EQ(v->fall_mark, 0);
    EXPECT_EQ(v->airborne, 0);
    EXPECT_EQ(draws_since(kept), 1)
        << "the fall's voice picks one of two; a human without input draws no more";
}

// The choice depends on the number of punches held: any two or all three take it, while kicks do
// not help. 0x130 has two kicks but only one punch, so it stays at 18.
TEST_F(HitStates, TwoPunchesHeldAsTheBounceLandsTakeTheTacticalRecoveryTwoKicksDoNot) {
    // The knock-down of the case above, with the tactical recovery and no safe fall: the lying
    // time is down_time 10 + 8, and 15 more when it is taken.
    struct Case {
        const char* name;
        uint16_t held;
        int lying;
    } cases[] = {
        {"nothing held", 0, 18},
        {"light and medium punch", 0x300, 33},
        {"light and heavy punch", 0x500, 33},
        {"all three punches", 0x700, 33},
        {"one punch", 0x100, 18},
        {"light and medium kick", 0x30, 18},
        {"two kicks and a punch", 0x130, 18},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        put_launch_row();
        place(0, -60, 0, 1);
        place(1, 0);
        FighterView* v = fighter(1);
        v->hit_reaction = 14;
        v->health = 100;
        v->hit_facing = 1;
        v->down_time = 10;
        // Without this, two punches near the floor could lead to the safe fall and the victim
        // would never lie down.
        v->has_safe_fall = 0;
        v->has_tactical_recovery = 1;
        word(0, c.held);
        levels(0, 0);
        const uint16_t kept = random_pair();
        // -1 means that the victim has not lain down yet. It also stops the loop at the first
        // lying frame, before the count starts to fall.
        int lying = -1;
        for (int frame = 0; frame < 400 && v->state[1] == 1 && lying < 0; ++frame) {
            run();
            // Level 4 is the lying step, and its time is read as it begins: 10 + 8 = 18, or 18 +
            // 15 = 33 with the tactical recovery.
            if (v->state[3] == 4) lying = v->down_time;
        }
        EXPECT_EQ(lying, c.lying);
        EXPECT_EQ(draws_since(kept), 1) << "the fall's voice alone: a human's choice draws nothing";
    }
}

} // namespace
