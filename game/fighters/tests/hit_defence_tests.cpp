// Parry, just defend and the defensive frames with builder fighters: the input windows read
// from the pad, the checks at the touch by window, height and air, the computer's and the
// training dummy's choices, what a parry and a just defend do, and each defensive frame kind.
#include "game/fighters/tests/hit_fixture.h"
#include "game/testkit/kit_fight.h"
#include "runtime/game_tables.h"
#include "base/run_words.h"

namespace {

// Checks the defensive answers to a touch at three depths. The first tests feed raw pad words and
// timer ticks to the input readers; the middle ones edit a hit row in place and call the checks,
// the success step, the defensive-frame code or the outcome step on it; the last two run a whole
// fight from prepared pad words. Side 0 attacks throughout, by itself or through a shot, and side
// 1 defends. The cases of a test share the same fighters and global game state, so a case has to
// reset whatever the one before it could have left behind.
enum : uint8_t { LOW = 1, OVERHEAD = 2, NO_AIR_PARRY = 4 };
// These are absolute pad bits. Which of left and right counts as forward depends on the side the
// opponent stands on: for player 1 here, left is forward and right is back.
enum : uint16_t { RAW_LEFT = 4, RAW_RIGHT = 8, RAW_DOWN = 2, RAW_UP = 1, LIGHT_PUNCH = 0x100 };

// Sets up two idle fighters close together, with player 1 as the defender. The helpers replace
// parts of a real frame, such as the pad, the timers, the hit data and the state at the touch, so
// that a test can set one of them without running the rest.
class HitDefence : public HitBoxes {
  protected:
    void SetUp() override {
        HitBoxes::SetUp();
        // Player 1 with the counter throws' and auto counters' animations of bank 2.
        KitFighter k = boxer(12);
        // The counters checked below play animation strength + 6 or strength + 41 of this bank,
        // and the highest one used is 2 + 41 = 43, so 50 entries cover them. The filler copies
        // entry 0, so the bank must start with at least one entry.
        while (k.banks[2].size() < 50)
            k.banks[2].push_back(k.banks[2][0]);
        kit_load_fighter(1, k);
        fighter(1)->collides = 1;
        anim_set_fighter(record(1), 0, 0);
        // Player 0 attacks from the left; player 1 faces it (left), its opponent on its left.
        place(0, 0, 0, 1);
        place(1, 40);
        // Both sides start alike: idle, in a plain groove, with an empty meter and full health, so
        // that a later change in health or meter comes from the call under test.
        for (int side = 0; side < 2; ++side) {
            FighterView* f = fighter(side);
            fighter_set_levels(record(side), 1, 0, 0, 0);
            f->groove = 0;
            f->meter = 0;
            f->computer = 0;
            f->max_health = 10000;
            f->health = 10000;
            f->level = 16;
            f->current_ratio_extra = 1;
            // Side 1 gets pad 5, the pad that frame_with writes. The two numbers have to stay in
            // step.
            f->pad = reinterpret_cast<Pad*>(gmem_pad(4 + side));
        }
        fighter(0)->opponent_on_right = 1;
        fighter(1)->opponent_on_right = 0;
        // Both techniques are switched on directly while the groove stays 0, so these tests do not
        // depend on which groove grants which. The groove's own effect is tested by the fights at
        // the end.
        fighter(1)->has_parry = 1;
        fighter(1)->has_just_defend = 1;
        game()->damage_level_setting = 1;
        game()->play_mode = 1;
        // A fixed seed makes the draws repeatable. Tests that count draws keep random_pair()
        // before the call and ask draws_since() after it.
        set_random(0x1234);
    }
    // Returns the loaded hit data itself, not a copy: the const is cast away so that a case can
    // rewrite single bytes. The edits stay until overwritten, so a case must set each byte its
    // result depends on.
    static uint8_t* row() { return const_cast<uint8_t*>(hit_data_row(record(0), 1)); }
    // Writes into whichever frame player 1 is showing at that moment. A successful defence changes
    // the animation and so the frame, which is why the loops call this again for each case.
    static void defence(uint8_t kind) { static_cast<uint8_t*>(fighter(1)->frame)[HIT_FRAME_DEFENCE] = kind; }
    // Player 1's pad held so for one frame: read, then the parry and just-defend inputs.
    static void frame_with(uint16_t raw) {
        // Sets just the held word. A direction counts as a tap when it was not held on the frame
        // before, so a test that wants a tap first passes a frame with nothing held.
        reinterpret_cast<Pad*>(gmem_pad(5))->held = raw;
        fighter_read_pad(record(1));
        parry_read_input(record(1));
        just_defend_read_input(record(1));
    }
    // The windows and locks count down here and not in frame_with, so a test can read a value
    // before it drops.
    static void tick() { fighter_tick_timers(record(1)); }
    // The touch's levels of player 1 (r1, r2, r3) as the outcome keeps them.
    static void at_touch(uint8_t r1, uint8_t r2, uint8_t r3) {
        // The checks judge the state the victim was in at the touch, which can differ from the
        // live levels, so it is set apart from fighter_set_levels.
        fighter(1)->state_when_hit[0] = r1;
        fighter(1)->state_when_hit[1] = r2;
        fighter(1)->state_when_hit[2] = r3;
    }
    // Index 0 is the standing window, 1 the low or crouching one and 2 the air one. The locks must
    // go too, since a lock left by an earlier case would keep the next tap from opening anything.
    static void clear_windows() {
        for (int i = 0; i < 3; ++i) {
            fighter(1)->parry_time[i] = fighter(1)->parry_lock_time[i] = 0;
            fighter(1)->just_defend_time[i] = fighter(1)->just_defend_lock_time[i] = 0;
        }
        fighter(1)->parry_auto_time = fighter(1)->just_defend_auto_time = 0;
    }
};

TEST_F(HitDefence, TheStandingParryWindowOpensOnATapAndASecondTapInTheLockClosesIt) {
    // Player 1 faces left with its opponent on the left: the raw left is forward by position.
    struct Step {
        uint16_t raw;
        uint8_t time, lock; // the standing window and its lock after the inputs
    };
    // Values are read before the tick, so a lock shows one less on each step: 24, 23, 22 and so
    // on. The window opens at 6, ticks to 5, and the release adds 5 to make 10. The second tap
    // then finds the lock at 21 and sets the window to 0 instead of renewing it.
    const Step steps[] = {
        {0, 0, 0},   {RAW_LEFT, 6, 24}, // a tap of exactly forward opens it
        {0, 10, 23},                    // its release with nothing held adds 5
        {0, 9, 22},  {RAW_LEFT, 0, 21}, // a second tap in the lock closes it
        {0, 0, 20},  {RAW_LEFT, 0, 19}, // and does not reopen it while the lock runs
    };
    frame_with(0);
    int n = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(n++);
        frame_with(s.raw);
        EXPECT_EQ(fighter(1)->parry_time[0], s.time);
        EXPECT_EQ(fighter(1)->parry_lock_time[0], s.lock);
        tick();
    }
    // The lock is 18 after the last step, so 30 frames outlast it. They are neutral frames, which
    // also makes the next left a fresh tap.
    for (int i = 0; i < 30; ++i) {
        frame_with(0);
        tick();
    }
    frame_with(RAW_LEFT);
    EXPECT_EQ(fighter(1)->parry_time[0], 6) << "once the lock has run out a tap opens it again";
}

TEST_F(HitDefence, ParryWindowsCloseOnButtonsOtherDirectionsAndWithoutTheTechnique) {
    struct Case {
        const char* name;
        uint8_t has_parry;
        uint16_t tap, then;
        // No tick runs between the frames of a case, so a window that stays open still reads its
        // opening value of 6.
        uint8_t standing, low, air; // after the second frame
    };
    // Forward opens the standing and air windows together, while down opens the low one alone. The
    // match is exact: forward with down opens neither. The second frame tells holding the tap,
    // which keeps the window, from adding a button or another direction, which closes it.
    const Case cases[] = {
        {"forward: standing and air", 1, RAW_LEFT, RAW_LEFT, 6, 0, 6},
        {"down: the low window", 1, RAW_DOWN, RAW_DOWN, 0, 6, 0},
        {"an attack button closes all", 1, RAW_LEFT, RAW_LEFT | LIGHT_PUNCH, 0, 0, 0},
        {"back held closes the standing one", 1, RAW_LEFT, RAW_RIGHT, 0, 0, 0},
        {"up held closes the standing one", 1, RAW_LEFT, RAW_LEFT | RAW_UP, 0, 0, 0},
        {"forward with down is no tap", 1, RAW_LEFT | RAW_DOWN, RAW_LEFT | RAW_DOWN, 0, 0, 0},
        {"no parry in the groove", 0, RAW_LEFT, RAW_LEFT, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clear_windows();
        fighter(1)->has_parry = c.has_parry;
        // The case before may have ended with a direction held. This neutral frame makes c.tap a
        // new press again.
        frame_with(0);
        frame_with(c.tap);
        frame_with(c.then);
        EXPECT_EQ(fighter(1)->parry_time[0], c.standing);
        EXPECT_EQ(fighter(1)->parry_time[1], c.low);
        EXPECT_EQ(fighter(1)->parry_time[2], c.air);
    }
}

TEST_F(HitDefence, JustDefendWindowsFollowBackAndDownBackAndCloseOnTheRelease) {
    struct Step {
        uint16_t raw;
        uint8_t standing, crouching, air, lock;
    };
    // Back opens two windows at 8. After a tick, down-back carries the remaining 7 over to
    // crouching instead of starting a new 8, and back then carries 6 to standing, so changing
    // height gains no time. The lock starts at the release and not at the opening, unlike the
    // parry's, so back can be held without a lock running.
    const Step steps[] = {
        {0, 0, 0, 0, 0},
        {RAW_RIGHT, 8, 0, 8, 0},            // a tap of exactly back: standing and air
        {RAW_RIGHT | RAW_DOWN, 0, 7, 7, 0}, // down-back moves it to crouching
        {RAW_RIGHT, 6, 0, 6, 0},            // back moves it back to standing
        {0, 0, 0, 0, 8},                    // back released: all closed, the locks at 8
        {RAW_RIGHT, 0, 0, 0, 7},            // no opening while the locks run
    };
    int n = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(n++);
        frame_with(s.raw);
        EXPECT_EQ(fighter(1)->just_defend_time[0], s.standing);
        EXPECT_EQ(fighter(1)->just_defend_time[1], s.crouching);
        EXPECT_EQ(fighter(1)->just_defend_time[2], s.air);
        EXPECT_EQ(fighter(1)->just_defend_lock_time[0], s.lock);
        EXPECT_EQ(fighter(1)->just_defend_lock_time[2], s.lock);
        // The tick comes after the comparison, so the table holds the values as the inputs left
        // them; the lock of 8 set by the release reads 7 on the next step.
        tick();
    }
}

TEST_F(HitDefence, AHumansChecksAtTheTouchByWindowHeightAndAir) {
    struct Case {
        const char* name;
        int parry;
        uint8_t standing, low, air; // the windows open
        uint8_t flags, airborne, r2;
        // The answer names the height: 0 for no defence, 1 standing, 2 low or crouching, 3 in the
        // air.
        int result;
    };
    // On the ground a low hit rules out the standing answer and an overhead rules out the low one.
    // A hit with both flags therefore leaves no answer, even with both windows open. In the air
    // the low and standing windows play no part, and the parry is refused by the hit's own flag.
    const Case cases[] = {
        {"parry standing, a mid hit", 1, 6, 0, 0, 0, 0, 0, 1},
        {"parry standing, a low hit", 1, 6, 0, 0, LOW, 0, 0, 0},
        {"parry low, a low hit", 1, 0, 6, 0, LOW, 0, 0, 2},
        {"parry low, an overhead", 1, 0, 6, 0, OVERHEAD, 0, 0, 0},
        {"parry both, low and overhead: never on the ground", 1, 6, 6, 0, LOW | OVERHEAD, 0, 0, 0},
        {"parry standing, an overhead", 1, 6, 0, 0, OVERHEAD, 0, 0, 1},
        {"just defend standing, a low hit", 0, 8, 0, 0, LOW, 0, 0, 0},
        {"just defend crouching, an overhead", 0, 0, 8, 0, OVERHEAD, 0, 0, 0},
        {"just defend crouching, a low hit", 0, 0, 8, 0, LOW, 0, 0, 2},
        {"just defend both, low and overhead", 0, 8, 8, 0, LOW | OVERHEAD, 0, 0, 0},
        {"parry in the air in a jump", 1, 0, 0, 6, 0, 255, 3, 3},
        {"parry in the air, the hit's no-air-parry flag", 1, 0, 0, 6, NO_AIR_PARRY, 255, 3, 0},
        {"just defend in the air in a jump", 0, 0, 0, 8, 0, 255, 3, 3},
        {"just defend in the air, its own state, the window closed", 0, 0, 0, 0, 0, 255, 18, 3},
        {"the air window does nothing on the ground", 1, 0, 0, 6, 0, 0, 0, 0},
        {"no window", 1, 0, 0, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clear_windows();
        // Both techniques keep their three windows in the same order, so one pointer serves either
        // check.
        uint8_t* w = c.parry ? fighter(1)->parry_time : fighter(1)->just_defend_time;
        w[0] = c.standing;
        w[1] = c.low;
        w[2] = c.air;
        row()[HIT_GUARD_FLAGS] = c.flags;
        row()[HIT_CLASS] = 0;
        fighter(1)->airborne = c.airborne;
        fighter(1)->jump_kind = 0;
        // State 3 is the jump and gets 1 as its third level. State 18 is the just-defend state
        // itself: a fighter still in it in the air defends again although its window is closed.
        at_touch(0, c.r2, c.r2 == 3 ? 1 : 0);
        const uint16_t kept = random_pair();
        EXPECT_EQ(c.parry ? parry_check(record(1), row()) : just_defend_check(record(1), row()), c.result);
        // A human's answer comes from the windows alone. A draw taken here would shift the random
        // sequence for everything that draws later.
        EXPECT_EQ(draws_since(kept), 0);
    }
}

// The first row is the plain success, and each row with result 0 changes one condition from it, so
// a failure points at that condition. State 13 still succeeds, which lets a fighter parry again
// out of a parry.
TEST_F(HitDefence, TheStateAndTheFightGateTheChecks) {
    struct Case {
        const char* name;
        uint8_t r2, has_parry;
        uint16_t custom_combo;
        uint8_t frozen, opponent_knocked_out, round_result;
        int result;
    };
    const Case cases[] = {
        {"standing idle", 0, 1, 0, 0, 0, 0, 1},
        {"in a ground attack", 5, 1, 0, 0, 0, 0, 0},
        {"in the parry state", 13, 1, 0, 0, 0, 0, 1},
        {"in the victim's custom combo", 0, 1, 30, 0, 0, 0, 0},
        {"with the controls frozen", 0, 1, 0, 1, 0, 0, 0},
        {"once the opponent is knocked out", 0, 1, 0, 0, 1, 0, 0},
        {"once the round's result is set", 0, 1, 0, 0, 0, 1, 0},
        {"without parry", 0, 0, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clear_windows();
        fighter(1)->parry_time[0] = 6;
        // The live levels and the levels kept at the touch are given the same state, so the two
        // cannot contradict each other in a case.
        fighter_set_levels(record(1), 1, 0, c.r2, 0);
        at_touch(0, c.r2, 0);
        // These conditions are written for each case, blocked or not, so that one case's block
        // does not carry over into the next.
        fighter(1)->has_parry = c.has_parry;
        fighter(1)->custom_combo_time = c.custom_combo;
        game()->controls_frozen = c.frozen;
        // The knockout is read from the attacker, while the round result below is the defender's
        // own.
        fighter(0)->knockout_stage = c.opponent_knocked_out;
        fighter(1)->round_result = c.round_result;
        row()[HIT_GUARD_FLAGS] = 0;
        EXPECT_EQ(parry_check(record(1), row()), c.result);
    }
}

TEST_F(HitDefence, TheComputerAndTheTrainingDummyChooseWithTheirDraws) {
    struct Case {
        const char* name;
        int parry;
        uint8_t computer, level, mode, attack_class, flags;
        // A result of -1 means the outcome follows the next random number: odd defends and even
        // does not.
        int result; // -1: by the draw's odd bit
        // The number of draws is part of the behaviour. A super is refused before a draw is taken,
        // while a computer of level 0 spends its draw and still fails. The dummy's fixed modes
        // need none, and its random mode takes one.
        int draws;
    };
    const Case cases[] = {
        {"a computer of level 128 always parries", 1, 1, 128, 0, 0, 0, 1, 1},
        {"the computer never parries a super", 1, 1, 128, 0, 2, 0, 0, 0},
        {"nor just-defends one", 0, 1, 128, 0, 2, 0, 0, 0},
        {"a computer of level 0 never does", 1, 1, 0, 0, 0, 0, 0, 1},
        {"the computer's low answer", 0, 1, 128, 0, 0, LOW, 2, 1},
        {"training mode 4: always parry", 1, 0, 0, 4, 0, 0, 1, 0},
        {"training mode 6: always just defend, crouching", 0, 0, 0, 6, 0, LOW, 2, 0},
        {"training mode 5: parry at random", 1, 0, 0, 5, 0, 0, -1, 1},
        {"training mode 4 asks nothing of just defend", 0, 0, 0, 4, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // With the windows closed, a success here can only come from the computer's or the dummy's
        // choice and not from the pad.
        clear_windows();
        fighter(1)->computer = c.computer;
        fighter(1)->level = c.level;
        game()->guard_mode[1] = c.mode;
        row()[HIT_CLASS] = c.attack_class;
        row()[HIT_GUARD_FLAGS] = c.flags;
        fighter(1)->airborne = 0;
        at_touch(0, 0, 0);
        const uint16_t kept = random_pair();
        // This must be read before the check, which uses the number up. Peeking does not count as
        // a draw: the rows that expect 0 draws would fail if it did.
        const int odd = matchobj_random_peek() & 1;
        const int result = c.parry ? parry_check(record(1), row()) : just_defend_check(record(1), row());
        EXPECT_EQ(result, c.result < 0 ? odd : c.result);
        EXPECT_EQ(draws_since(kept), c.draws);
    }
}

TEST_F(HitDefence, AParryTakesTheTouchWithItsGainByTheMeterRule) {
    // The parry's own meter, then the touch's gain to the victim: under the current rules the
    // parry state takes it (2 in a plain gauge, none for a damage byte of 0); under the older
    // rules the parry state takes none.
    struct Case {
        const char* name;
        uint32_t rules;
        uint8_t damage;
        int32_t added;
    };
    // The two rule sets differ in this one bit; the other rules stay as the program has them.
    const uint32_t current = port_rules | RULE_CURRENT_METER;
    const uint32_t older = port_rules & ~uint32_t(RULE_CURRENT_METER);
    const Case cases[] = {
        {"the current rules: a gain of 3 and the touch's 2", current, 10, 5},
        {"the current rules: a gain of 3, no touch's gain without damage", current, 0, 3},
        {"the older rules: an add of 5, no touch's gain in the parry state", older, 10, 5},
        {"the older rules: an add of 5 without damage too", older, 0, 5},
    };
    // port_rules is global and outlives the test, so it is put back after the loop for whatever
    // runs next.
    const uint32_t kept_rules = port_rules;
    obj_pool_init();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        port_rules = c.rules;
        fighter(1)->groove = 0; // a plain gauge: the meter grows by what is added
        fighter(1)->meter = 0;
        fighter_calls().clear();
        clear_windows();
        // The case before left player 1 in the parry state, the attacker frozen and the hit marked
        // as taken. These are undone and the attack animation is started again, so that the same
        // attack can touch anew.
        fighter_set_levels(record(1), 1, 0, 0, 0);
        fighter(1)->health = 10000;
        fighter(1)->parry_time[0] = 6;
        fighter(1)->hit_id_taken = 0;
        fighter(0)->hold_freeze = 0;
        anim_set_fighter(record(0), 0, ANIM_ATTACKS);
        row()[HIT_DAMAGE] = c.damage;
        row()[HIT_GUARD_FLAGS] = 0;
        // Runs the whole path from the overlapping boxes to the outcome, so the test does not set
        // boxes_touched or call the parry check itself.
        hit_resolve_frame();
        EXPECT_EQ(fighter(1)->health, 10000) << "a parried touch does no damage";
        EXPECT_EQ(fighter(1)->state[1], 0);
        EXPECT_EQ(fighter(1)->state[2], 13) << "the parry state";
        EXPECT_EQ(fighter(1)->wait_timer, 18);
        EXPECT_EQ(fighter(1)->parry_award, 1);
        // The parry closes the tapped windows but leaves this separate timer running at 6.
        EXPECT_EQ(fighter(1)->parry_auto_time, 6);
        EXPECT_EQ(fighter(1)->parry_time[0], 0) << "the windows cleared";
        EXPECT_EQ(fighter(0)->hold_freeze, 17);
        EXPECT_EQ(fighter(0)->connected, 0xFE);
        EXPECT_EQ(fighter(1)->animation_number, 64u) << "kind 1: animation 64";
        // Under the current rules a damage byte of 10 gives 3 + 2 = 5 and one of 0 gives 3. Under
        // the older rules both give 5, from the parry's own add alone.
        EXPECT_EQ(fighter(1)->meter, c.added);
    }
    port_rules = kept_rules;
}

TEST_F(HitDefence, AJustDefendHealsUpToTheMaximumNeverPastIt) {
    struct Case {
        const char* name;
        int16_t health, max, versus_top;
        uint8_t play_mode, damage, attacker_knocked_out;
        int16_t after;
    };
    // The first three rows fit 100 times one more than the damage byte's upper four bits: 0x10
    // gives 2 x 100, 0x0F gives 1 x 100 and 0x7A gives 8 x 100. The result is then capped: 9950 +
    // 200 stops at 10000, and in versus 8000 + 200 stops at 8100 although the maximum is 10000.
    const Case cases[] = {
        {"200 back for a damage byte of 0x10", 9000, 10000, 0, 1, 0x10, 0, 9200},
        {"100 back for 0x0F", 9000, 10000, 0, 1, 0x0F, 0, 9100},
        {"800 back for 0x7A", 9000, 10000, 0, 1, 0x7A, 0, 9800},
        {"up to the maximum", 9950, 10000, 0, 1, 0x10, 0, 10000},
        {"at the maximum it stays", 10000, 10000, 0, 1, 0x10, 0, 10000},
        {"in versus the versus top", 8000, 10000, 8100, 2, 0x10, 0, 8100},
        {"nothing against a knocked-out attacker", 9000, 10000, 0, 1, 0x10, 1, 9000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fighter(1)->health = c.health;
        fighter(1)->max_health = c.max;
        fighter(1)->refill_most_versus = c.versus_top;
        game()->play_mode = c.play_mode;
        fighter(0)->knockout_stage = c.attacker_knocked_out;
        row()[HIT_DAMAGE] = c.damage;
        row()[HIT_FREEZE_ROW] = 9;
        fighter(1)->airborne = 0;
        // The meter is emptied for each case because a just defend adds 6 to it, and the check
        // below expects exactly that amount.
        fighter(1)->groove = 0;
        fighter(1)->meter = 0;
        just_defend_succeed(record(1), record(0), 1, row());
        EXPECT_EQ(fighter(1)->health, c.after);
        // From here on the checks hold for the knocked-out attacker too: in that case only the
        // healing is withheld, while the state, meter and freezes are the same.
        EXPECT_EQ(fighter(1)->state[2], 18) << "the just-defend state";
        EXPECT_EQ(fighter(1)->parry_award, -1);
        EXPECT_EQ(fighter(1)->push_held, 127);
        EXPECT_EQ(fighter(1)->animation_number, 22u) << "kind 1: animation 22";
        EXPECT_EQ(fighter(1)->meter, 6);
        // A row of the freeze table is four bytes, so row 9, chosen through HIT_FREEZE_ROW above,
        // starts at byte 36. Byte 2 with 3 added freezes the attacker and byte 3 freezes the
        // defender.
        const uint8_t* freeze = game_table_hit_freeze_table() + 9 * 4;
        EXPECT_EQ(fighter(0)->hold_freeze, freeze[2] + 3);
        EXPECT_EQ(fighter(1)->hold_freeze, freeze[3]);
    }
}

TEST_F(HitDefence, EachDefensiveFrameKindTakesItsTouches) {
    // Lies far above the freezes expected in the table, the largest being 32, so it cannot be
    // mistaken for one.
    enum : uint8_t { NONE = 0xEE };
    struct Case {
        const char* name;
        uint8_t kind, touched, flags, attack_class, attacker_airborne, victim_faces_right, strength;
        int taken;
        // The third level tells the kinds of answer apart: 6 is a counter throw and 3 a counter
        // attack, while the deflects of kinds 4 and 10 leave it at 0.
        uint8_t r3, hold, opponent_hold, counter_mark; // NONE: not checked
    };
    // Most kinds come as a touch they take and near misses that change one property. Class 2 is
    // the super, which 4, 5, 10, 13 and 14 refuse. For kind 10 the touched box has to match the
    // strength: with strength 1 a touched value of 2 is taken and 1 is refused.
    const Case cases[] = {
        {"4: a deflect", 4, 1, 0, 0, 0, 0, 0, 1, 0, NONE, 16, 0},
        {"4: not a super", 4, 1, 0, 2, 0, 0, 0, 0, 0, NONE, NONE, 0},
        {"4: only the first box", 4, 2, 0, 0, 0, 0, 0, 0, 0, NONE, NONE, 0},
        {"4: not facing away", 4, 1, 0, 0, 0, 1, 0, 0, 0, NONE, NONE, 0},
        {"5: a special's counter", 5, 1, 0, 0, 0, 0, 0, 1, 3, 16, 32, 1},
        {"5: not a super", 5, 1, 0, 2, 0, 0, 0, 0, 0, NONE, NONE, 0},
        {"7: an airborne attacker is thrown", 7, 1, 0, 0, 255, 0, 1, 1, 6, 0, 0, 1},
        {"7: not a grounded class 0", 7, 1, 0, 0, 0, 0, 1, 0, 0, NONE, NONE, 0},
        {"8: a grounded mid hit is thrown", 8, 1, 0, 0, 0, 0, 0, 1, 6, 0, 0, 1},
        {"8: not a low hit", 8, 1, LOW, 0, 0, 0, 0, 0, 0, NONE, NONE, 0},
        {"9: only a low hit", 9, 1, LOW, 0, 0, 0, 0, 1, 6, 0, 0, 1},
        {"10: the strength's box", 10, 2, 0, 0, 0, 0, 1, 1, 0, NONE, 22, 0},
        {"10: not another box", 10, 1, 0, 0, 0, 0, 1, 0, 0, NONE, NONE, 0},
        {"10: not a super", 10, 2, 0, 2, 0, 0, 1, 0, 0, NONE, NONE, 0},
        {"12: class 0-3", 12, 1, 0, 3, 0, 0, 0, 1, 1, 8, 16, 1},
        {"12: not class 4", 12, 1, 0, 4, 0, 0, 0, 0, 0, NONE, NONE, 0},
        {"13: a mid hit", 13, 1, 0, 0, 0, 0, 0, 1, 1, 0, 16, 1},
        {"13: not a low hit", 13, 1, LOW, 0, 0, 0, 0, 0, 0, NONE, NONE, 0},
        {"13: not a super", 13, 1, 0, 2, 0, 0, 0, 0, 0, NONE, NONE, 0},
        {"14: an airborne attacker, the auto counter", 14, 1, 0, 0, 255, 0, 2, 1, 3, 8, 32, 1},
        {"14: not a super", 14, 1, 0, 2, 255, 0, 2, 0, 0, NONE, NONE, 0},
        {"15: a grounded mid hit", 15, 1, 0, 0, 0, 0, 0, 1, 3, 8, 32, 1},
        {"15: not a low hit", 15, 1, LOW, 0, 0, 0, 0, 0, 0, NONE, NONE, 0},
        {"16: a grounded low hit", 16, 1, LOW, 0, 0, 0, 0, 1, 3, 8, 32, 1},
        {"17: not a low hit", 17, 1, 0, 0, 0, 0, 0, 1, 1, NONE, NONE, 1},
        {"18: a low hit", 18, 1, LOW, 0, 0, 0, 0, 1, 1, NONE, NONE, 1},
        {"18: not a mid hit", 18, 1, 0, 0, 0, 0, 0, 0, 0, NONE, NONE, 0},
        {"3: a guard, no defensive frame", 3, 1, 0, 0, 0, 0, 0, 0, 0, NONE, NONE, 0},
    };
    obj_pool_init();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fighter_calls().clear();
        // A counter throw in an earlier case leaves the attacker in its thrown states and both
        // sides with a throw role. Both fighters must be idle and free again before the next
        // touch.
        fighter_set_levels(record(0), 1, 0, 0, 0);
        fighter_set_levels(record(1), 1, 0, 0, 0);
        fighter(0)->throw_role = fighter(1)->throw_role = 0;
        defence(c.kind);
        row()[HIT_GUARD_FLAGS] = c.flags;
        row()[HIT_CLASS] = c.attack_class;
        row()[HIT_SOUND] = 255;
        fighter(0)->boxes_touched = c.touched;
        fighter(0)->airborne = c.attacker_airborne;
        fighter(1)->faces_right = c.victim_faces_right;
        fighter(1)->attack_strength = c.strength;
        // The outputs are cleared first, so what is read after the call was written by it.
        fighter(0)->hold_freeze = fighter(1)->hold_freeze = 0;
        fighter(1)->counter_mark = fighter(1)->no_hit_effects = fighter(1)->invulnerable = 0;
        battle()->hit_guarded = 0;
        const uint16_t kept = random_pair();
        EXPECT_EQ(hit_defensive_frame(record(0), record(1), row()), c.taken);
        EXPECT_EQ(battle()->hit_guarded, c.taken);
        EXPECT_EQ(draws_since(kept), 0);
        // A refused touch must leave the victim as it was, so the checks of the answer below do
        // not apply.
        if (!c.taken) {
            EXPECT_EQ(fighter(1)->state[2], 0) << "nothing changed";
            continue;
        }
        EXPECT_EQ(fighter(1)->state[3], c.r3);
        if (c.hold != NONE) {
            EXPECT_EQ(fighter(1)->hold_freeze, c.hold);
        }
        if (c.opponent_hold != NONE) {
            EXPECT_EQ(fighter(0)->hold_freeze, c.opponent_hold);
        }
        EXPECT_EQ(fighter(1)->counter_mark, c.counter_mark);
        // Both marks are set together: a counter sets the two to 1, and a plain deflect leaves
        // them at 0.
        EXPECT_EQ(fighter(1)->no_hit_effects, c.counter_mark);
        if (c.r3 == 6) {
            // A counter throw holds the attacker at once: the hold's start clears both
            // freezes and both attacking marks and puts the attacker into its thrown states.
            EXPECT_EQ(fighter(1)->throw_role, 1) << "a counter throw";
            EXPECT_EQ(fighter(0)->throw_role, -1);
            EXPECT_EQ(fighter(0)->state[1], 3);
            EXPECT_EQ(fighter(0)->state[2], 0);
            EXPECT_EQ(fighter(1)->attacking, 0);
            EXPECT_EQ(fighter(1)->animation_bank, 2);
            // Bank 2 holds one throw animation per strength from 6 on: strength 1 plays 7.
            EXPECT_EQ(fighter(1)->animation_number, uint32_t(c.strength) + 6);
            EXPECT_EQ(fighter(1)->move_number, 1);
        }
        // Kind 5 also ends with a third level of 3 but is the special's counter, so the auto
        // counter's animation is not expected of it. For the others strength 2 plays 2 + 41 = 43.
        if (c.r3 == 3 && c.kind != 5) {
            EXPECT_EQ(fighter(1)->animation_bank, 2) << "the auto counter";
            EXPECT_EQ(fighter(1)->animation_number, uint32_t(c.strength) + 41);
            EXPECT_EQ(fighter(1)->move_number, 5);
        }
    }
}

TEST_F(HitDefence, CatchingFramesTakeShotsAndKindElevenMakesTheReflectedShot) {
    struct Case {
        const char* name;
        uint8_t kind, marks_1, marks_2, shot_faces_right, pool_full;
        int taken, made;
    };
    // Kind 11 looks for the shot's second mark and kind 6 for its first. Kind 6 also wants the
    // shot to face the other way from the victim, who faces left. With a full pool kind 11 still
    // catches the shot but has no room to make its own.
    const Case cases[] = {
        {"11: the reflected shot", 11, 0, 1, 1, 0, 1, 1},
        {"11: a full pool makes none", 11, 0, 1, 1, 1, 1, 0},
        {"11: without its mark", 11, 1, 0, 1, 0, 0, 0},
        {"6: a shot facing the other way", 6, 1, 0, 1, 0, 1, 0},
        {"6: not one facing the same way", 6, 1, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The pool is emptied for each case, as the full-pool case would otherwise leave no shot
        // for the ones after it.
        obj_shot_pool_init();
        // Shots and fighters are handled through the same record type here, so the shot can be
        // passed as the attacker. It has to be allocated before the pool is filled below.
        Fighter* s = reinterpret_cast<Fighter*>(obj_alloc_shot(nullptr, SHOT_LIST_BYTE, 0));
        ASSERT_NE(s, nullptr);
        FighterView* shot = view(s);
        shot->owner_side = 0;
        shot->fighter_mark = 0;
        shot->state[0] = 1;
        shot->health = 1;
        shot->faces_right = c.shot_faces_right;
        shot->boxes_touched = 1;
        shot->projectile_marks[1] = c.marks_1;
        shot->projectile_marks[2] = c.marks_2;
        shot->projectile_live_a = 1;
        if (c.pool_full)
            while (obj_alloc_shot(nullptr, SHOT_LIST_BYTE, 0)) {
            }
        fighter(1)->projectile = nullptr;
        fighter(1)->projectiles = 0;
        fighter(1)->character_flag = 0;
        fighter(1)->character_count = 0;
        defence(c.kind);
        // Counted after the filling, so the difference is just what the call adds. The caught shot
        // stays in the count: it is marked as ended but not yet given back to the pool, which is
        // why kind 6 expects a difference of 0.
        const int shots_before = reinterpret_cast<ShotPool*>(gmem_shot_buckets())->count;
        EXPECT_EQ(hit_defensive_frame(s, record(1), row()), c.taken);
        const int shots_after = reinterpret_cast<ShotPool*>(gmem_shot_buckets())->count;
        EXPECT_EQ(shots_after - shots_before, c.made);
        EXPECT_EQ(fighter(1)->projectiles, c.made) << "the count is raised only for a shot made";
        EXPECT_EQ(fighter(1)->projectile != nullptr, c.made != 0);
        if (!c.taken) continue;
        EXPECT_EQ(fighter(1)->counter_mark, 0xFF);
        EXPECT_EQ(shot->state[0], 2) << "the caught shot ends";
        EXPECT_EQ(shot->health, -1);
        EXPECT_EQ(shot->projectile_live_a, 0);
        // This holds with a full pool as well: the catch is counted and the fighter marked as
        // attacking even when no shot could be made.
        if (c.kind == 11) {
            EXPECT_EQ(fighter(1)->character_count, 1);
            EXPECT_EQ(fighter(1)->attacking, 1);
        } else {
            EXPECT_EQ(fighter(1)->character_flag, 1);
        }
    }
}

TEST_F(HitDefence, TheOutcomeOrderParryBeforeJustDefendBeforeTheDefensiveFrameBeforeTheGuard) {
    struct Case {
        const char* name;
        uint8_t parry, just_defend, kind;
        uint8_t r2;      // the victim's state after
        uint8_t guarded; // Fighter.guarded
        uint8_t hit_guarded;
    };
    // Each row takes away the answer that won the row before. With both windows open the parry
    // wins, giving state 13; with the parry closed the just defend wins, giving 18; with both
    // closed the frame kind decides. In the third row the state stays 0, so it is hit_guarded at 1
    // that shows the deflect. A guard sets the fighter's own guarded mark instead.
    const Case cases[] = {
        {"a parry first", 6, 8, 4, 13, 0, 1},
        {"then just defend", 0, 8, 4, 18, 0, 1},
        {"then the defensive frame", 0, 0, 4, 0, 0, 1},
        {"then the guard", 0, 0, 1, 0, 1, 0},
    };
    obj_pool_init();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clear_windows();
        fighter_set_levels(record(1), 1, 0, 0, 0);
        fighter(1)->parry_time[0] = c.parry;
        fighter(1)->just_defend_time[0] = c.just_defend;
        defence(c.kind);
        row()[HIT_GUARD_FLAGS] = 0;
        row()[HIT_CLASS] = 0;
        fighter(0)->boxes_touched = 1;
        fighter(1)->guard_meter = 60;
        fighter(1)->faces_right = 0;
        battle()->hit_guarded = 0;
        // hit_decide_outcome is not handed a row as the direct checks are, so the victim's hit
        // pointer has to be set first.
        fighter(1)->hit = row();
        hit_decide_outcome(record(0), record(1));
        EXPECT_EQ(fighter(1)->state[2], c.r2);
        EXPECT_EQ(fighter(1)->guarded, c.guarded);
        EXPECT_EQ(battle()->hit_guarded, c.hit_guarded);
    }
}

} // namespace

namespace {

// Through the harness: side 0 walks in and punches once; side 1 (groove 2 parries, groove 5
// just-defends, groove 0 does neither) taps a direction at the given frames before the touch.
struct ParryRun {
    // Stays -1 when nothing touched side 1 or the fight could not be set up.
    int touch_frame; // the fight frame of the first touch
    int16_t health;  // the damage side 1 took
    int defended;    // the state side 1 was seen in: 13 the parry, 18 just defend, else 0
};
// Runs one fresh fight and reports how side 1 came out of it. The taps are counted back from
// touch_frame, which the caller gets from an earlier run without taps; with -1 the pad words of
// side 1 stay empty.
ParryRun punch_and_tap(uint8_t groove, std::vector<int> taps_before, int touch_frame, uint16_t tap = 0x4) {
    kit_reset();
    KitFightOptions options;
    options.common_attacks = 1;
    options.groove[1] = groove;
    KitFighter attacker = boxer(3);
    attacker.hits[1].damage = 2;
    KitFight fight(attacker, boxer(12), options);
    ParryRun r{-1, 0, 0};
    if (!fight.ready()) return r;
    // The walk takes 72 frames before the punch is pressed, so a touch can only come later than
    // that.
    std::vector<uint16_t> words = kit_motion("f", 1, 72);
    const std::vector<uint16_t> punch = kit_motion("n+HP", 1, 2);
    words.insert(words.end(), punch.begin(), punch.end());
    fight.press(0, words);
    std::vector<uint16_t> side1(size_t(touch_frame > 0 ? touch_frame + 4 : 0), 0);
    // With a touch at frame 80 and a tap 2 frames before, forward is written to frame 78 alone,
    // while back is written from 78 to 83, the end of the list. A tap that would fall before frame
    // 0 is left out.
    for (int before : taps_before)
        for (int i = touch_frame - before;
             i >= 0 && i < touch_frame + 4 && (i == touch_frame - before || tap == 0x8); ++i)
            side1[size_t(i)] = tap; // back (raw right) is held on, as a release of back closes the windows
    fight.press(1, side1);
    const int16_t start = fight.fighter(1)->health;
    for (int frame = 0; frame < 140; ++frame) {
        fight.run(1);
        const uint8_t r2 = fight.fighter(1)->state[2];
        // The second level means a parry or a just defend only while the first level is 0, so both
        // are tested.
        if (fight.fighter(1)->state[1] == 0 && (r2 == 13 || r2 == 18)) r.defended = r2;
        // The first touch is kept and later ones do not move it. A defended touch costs no health,
        // so r.defended counts as well, and it has to be updated before this line to be seen on
        // the same frame.
        if (r.touch_frame < 0 && (fight.fighter(1)->health != start || r.defended)) r.touch_frame = frame;
    }
    // Read before kit_reset, which clears the fight away.
    r.health = int16_t(start - fight.fighter(1)->health);
    kit_reset();
    return r;
}

TEST(HitDefenceFight, ATapJustBeforeThePunchParriesOrJustDefendsItAndASecondTapInTheLockDoesNot) {
    // The touch frame is measured rather than written down, so the taps below stay aimed at the
    // punch if walking or attack timing changes. The asserts stop the test when there is no touch
    // to count back from.
    const ParryRun plain = punch_and_tap(0, {}, -1);
    ASSERT_GT(plain.touch_frame, 72) << "the punch lands after the walk";
    ASSERT_GT(plain.health, 0);
    struct Case {
        const char* name;
        uint8_t groove;
        std::vector<int> taps_before;
        uint16_t tap;
        int defended;
    };
    // By the window test's numbers a tap reads 6, its release 10 on the next frame, and the window
    // reaches 0 eleven frames after the tap. A tap 5 frames before is therefore still open and one
    // 12 before is not. With taps at 12 and 2 the second comes ten frames into the lock of 24, so
    // it opens nothing.
    const Case cases[] = {
        {"groove 2, forward 2 frames before: a parry", 2, {2}, 0x4, 13},
        {"groove 2, forward 5 frames before: a parry", 2, {5}, 0x4, 13},
        {"groove 2, 12 frames before: the window has closed", 2, {12}, 0x4, 0},
        {"groove 2, a second tap in the lock closes the window", 2, {12, 2}, 0x4, 0},
        {"groove 0 has no parry", 0, {2}, 0x4, 0},
        {"groove 5, back held from 2 frames before: a just defend", 5, {2}, 0x8, 18},
        {"groove 5, forward: none", 5, {2}, 0x4, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ParryRun r = punch_and_tap(c.groove, c.taps_before, plain.touch_frame, c.tap);
        EXPECT_EQ(r.defended, c.defended);
        if (c.defended) {
            EXPECT_EQ(r.health, 0) << "a parried or just-defended punch does no damage";
        } else {
            EXPECT_GT(r.health, 0) << "the punch hits";
        }
    }
}

TEST(HitDefenceFight, AParriedPunchIsDeterministicRunTwiceAndFromASaveInTheParry) {
    const ParryRun plain = punch_and_tap(0, {}, -1);
    ASSERT_GT(plain.touch_frame, 72);
    // Confirms that these inputs really end in a parry; otherwise the comparisons below would pass
    // on an ordinary hit.
    ASSERT_EQ(punch_and_tap(2, {2}, plain.touch_frame).defended, 13) << "the scenario's parry";
    // Rebuilds by hand the fight of punch_and_tap(2, {2}, ...), so the fighters, damage and pad
    // words here must follow any change made there.
    KitFightScript script;
    script.options.common_attacks = 1;
    script.options.groove[1] = 2;
    script.fighters[0] = boxer(3);
    script.fighters[0].hits[1].damage = 2;
    script.fighters[1] = boxer(12);
    script.words[0] = kit_motion("f", 1, 72);
    const std::vector<uint16_t> punch = kit_motion("n+HP", 1, 2);
    script.words[0].insert(script.words[0].end(), punch.begin(), punch.end());
    script.words[1].assign(size_t(plain.touch_frame) + 4, 0);
    script.words[1][size_t(plain.touch_frame - 2)] = 0x4;
    KitCheck check = kit_fight_check_twice(script, plain.touch_frame + 40);
    EXPECT_EQ(check.equal, 1) << check.report;
    // Saves 3 frames after the touch, well inside the parry state's wait of 18, and runs 37 more,
    // ending at touch + 40 like the check above. A parry field left out of the save would show up
    // as a difference.
    check = kit_fight_check_save_load(script, plain.touch_frame + 3, 37);
    EXPECT_EQ(check.equal, 1) << check.report;
    kit_reset();
}

} // namespace
