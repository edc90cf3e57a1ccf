// Throws with builder fighters: the attempt's one range test, who can be thrown and by which
// throw, the escape window, hold throws with mashing and the hold-throw log, the order of the
// throw's damage and meter, and the victim's placement from the throw-position table.
#include "game/fighters/fighter_meter.h"
#include "game/fighters/fighter_throws.h"
#include "game/fighters/tests/throw_fixture.h"
#include "base/run_words.h"

namespace {

// Checks the throw code on two builder fighters, fighter 0 as the thrower and fighter 1 as its
// victim. The fixture loads both, gives them plain known stats and stands the victim in reach. The
// tests then write record fields directly and call one throw function or state handler at a time,
// reading back the state bytes, positions, meters and the number of random draws. hold() skips the
// attempt and starts from a throw already taken. Table tests that need fresh fighters call SetUp()
// again for each case; the others rewrite the fields they vary, so a new column there must be
// written for each case.
class Throws : public HitBoxes {
  protected:
    // The records are reset and the fighters loaded before any field is written, and tests that
    // call SetUp() again must set their own values after it, since it puts level, health, groove
    // and meter back.
    void SetUp() override {
        HitBoxes::SetUp();
        reset_records();
        kit_load_fighter(0, throw_thrower(3));
        kit_load_fighter(1, boxer(12));
        for (int side = 0; side < 2; ++side) {
            FighterView* f = fighter(side);
            f->collides = 1;
            f->level = 16;
            f->current_ratio_extra = 1;
            // The round 10000 makes damage easy to read: with the level and ratio set here, the
            // throw entry's damage row 10 takes 1000, so later tests expect 9000.
            f->max_health = f->health = 10000;
            f->groove = 0;
            f->meter = 0;
            f->computer = 0;
            anim_set_fighter(record(side), 0, 0);
            fighter_set_levels(record(side), 1, 0, 0, 0);
        }
        game()->damage_level_setting = 1;
        game()->play_mode = 1;
        // Punch and kick throws share one entry, so differences between the two kinds come from
        // throw_kind and not from reach or damage.
        fighter(0)->throw_punch = fighter(0)->throw_kick = THROW_ENTRY;
        // The throw box is centred 30 ahead with a half width of 10, spanning 20 to 40 for a
        // thrower at 0 facing right. The victim's 40 counts as in reach; the tests use 80 or 200
        // for out of reach.
        place(0, 0, 0, 1);
        place(1, 40);
        set_random(0x1234);
    }
    // Fills the six button words of a record. The escape tests use the held and pressed words,
    // while mashing in a hold is driven by the last one, changed. Words not named are zeroed, so
    // nothing carries over from an earlier frame.
    static void buttons(int side, uint16_t held, uint16_t pressed, uint16_t changed = 0) {
        uint16_t words[6] = {held, 0, pressed, 0, 0, changed};
        memcpy(fighter(side)->buttons, words, sizeof words);
    }
    // Fighter 0 holds fighter 1: the grab of the throw start, both in their throw levels.
    static void hold(uint8_t throw_kind) {
        // The kind is in place before the hold starts because the length of the escape window
        // depends on it: 0 is a punch throw, 1 a kick throw.
        fighter(0)->throw_kind = throw_kind;
        fighter_set_levels(record(0), 1, 2, 3, 0);
        throw_hold_start(record(0), record(1));
    }
};

TEST_F(Throws, TheAttemptTestsItsRangeOnceWhenItsTimerRunsOut) {
    struct Case {
        const char* name;
        // kick is written to throw_kind. test_frame is the call, counted from 1, on which the
        // range is tested: the 3rd for a punch throw and the 5th for a kick throw.
        uint8_t kick;
        int16_t x_first, x_at_test;
        int test_frame, grabbed;
    };
    const Case cases[] = {
        {"a punch throw in range", 0, 40, 40, 3, 1},
        {"a kick throw in range", 1, 40, 40, 5, 1},
        {"in range only before the test", 0, 40, 80, 3, 0},
        {"in range only at the test", 1, 80, 40, 5, 1},
        {"out of range", 0, 80, 80, 3, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        fighter(0)->throw_kind = c.kick;
        fighter(0)->attack_posture = 0;
        place(1, c.x_first);
        fighter_set_levels(record(0), 1, 2, 0, 0);
        // Remembers the random state so that draws_since can count the draws made after this
        // point. Draw counts are part of the behaviour under test, since an extra draw would shift
        // later random results.
        const uint16_t kept = random_pair();
        int frame = 1;
        // Runs the calls before the test frame: two for a punch throw, four for a kick throw. The
        // attempt must stay in state[2] 1 throughout.
        for (; frame < c.test_frame; ++frame) {
            fighter_state_throwing(record(0));
            EXPECT_EQ(fighter(0)->state[2], 1) << "frame " << frame;
        }
        EXPECT_EQ(count("training_note_attack_box"), 0) << "no range test before the timer ends";
        // The victim moves between the waiting frames and the test, so only the place at the test
        // counts: 40 then 80 misses, 80 then 40 is grabbed.
        place(1, c.x_at_test);
        fighter_state_throwing(record(0));
        EXPECT_EQ(count("training_note_attack_box"), 1);
        // A grab goes on to state[2] 3, the thrower's own throw steps; a miss goes to 2, where the
        // miss animation plays.
        EXPECT_EQ(fighter(0)->state[2], c.grabbed ? 3 : 2);
        EXPECT_EQ(fighter(0)->throw_role, c.grabbed ? 1 : 0);
        EXPECT_EQ(fighter(1)->throw_role, c.grabbed ? -1 : 0);
        if (c.grabbed) {
            EXPECT_EQ(memcmp(fighter(1)->state, "\x01\x03\x00\x00", 4), 0);
        } else {
            EXPECT_EQ(fighter(0)->animation_number, c.kick ? 57u : 56u) << "the miss";
        }
        EXPECT_EQ(draws_since(kept), 0);
    }
}

TEST_F(Throws, WhoCanBeThrownByTheOrdinaryThrows) {
    struct Case {
        const char* name;
        // r1 is the victim's state[1]: 0 free, 1 in a hit reaction, 2 throwing, 3 being thrown.
        // The other columns are written to the fields of like name.
        uint8_t r1, reaction_type, hit_reaction, crush, throw_invulnerable, invulnerable, not_fighting;
        uint16_t thrower_combo;
        int ok;
    };
    // A hit reaction normally refuses the throw. Type 6 and a running guard crush are let through,
    // and so is a thrower whose custom combo time is running, but that last one does not open a
    // victim whose hit_reaction is 0xFF, the guarded row.
    const Case cases[] = {
        {"standing free", 0, 0, 0, 0, 0, 0, 0, 0, 1},
        {"throwing", 2, 0, 0, 0, 0, 0, 0, 0, 1},
        {"a hit reaction of type 6", 1, 6, 3, 0, 0, 0, 0, 0, 1},
        {"a hit reaction of another type", 1, 3, 3, 0, 0, 0, 0, 0, 0},
        {"hit, by a thrower in custom combo", 1, 3, 3, 0, 0, 0, 0, 30, 1},
        {"guarded, by a thrower in custom combo", 1, 3, 0xFF, 0, 0, 0, 0, 30, 0},
        {"guard-crushed", 1, 1, 0xFF, 60, 0, 0, 0, 0, 1},
        {"being thrown", 3, 0, 0, 0, 0, 0, 0, 0, 0},
        {"throw invulnerable", 0, 0, 0, 0, 6, 0, 0, 0, 0},
        {"invulnerable", 0, 0, 0, 0, 0, 1, 0, 0, 0},
        {"not fighting", 0, 0, 0, 0, 0, 0, 1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FighterView* v = fighter(1);
        fighter_set_levels(record(1), 1, c.r1, 0, 0);
        v->reaction_type = c.reaction_type;
        v->hit_reaction = c.hit_reaction;
        v->guard_crush_time = c.crush;
        v->throw_invulnerable_time = c.throw_invulnerable;
        v->invulnerable = c.invulnerable;
        game()->not_fighting = c.not_fighting;
        fighter(0)->custom_combo_time = c.thrower_combo;
        // The victim stands in reach throughout, so the eligibility test alone and the full ground
        // check must give the same answer.
        EXPECT_EQ(throw_target_ok(record(0), record(1)), c.ok);
        EXPECT_EQ(throw_check_ground(record(0), THROW_ENTRY), c.ok);
    }
}

TEST_F(Throws, EachRangeTestByHeightAndTheCommandGrabsOwnRules) {
    struct Case {
        const char* name;
        uint8_t airborne, crouching, dizzied, defence, r1, hit_reaction, reaction_type;
        int16_t y;
        // One expected answer for each of the seven range checks, in the order in which they are
        // called below.
        int ground, air, any, standing, grounded_both, special_ground, special_any;
    };
    // The checks differ in more than height. The standing check refuses a crouching victim yet
    // takes one airborne at 30, while the grounded check takes the croucher and refuses the
    // airborne one. The two special checks ignore the hit reaction that stops the ordinary throws,
    // but refuse a dizzied victim or a guarding frame.
    const Case cases[] = {
        {"standing in reach", 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 1, 1, 1, 1},
        {"crouching", 0, 1, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0, 1, 1, 1},
        {"airborne in reach", 1, 0, 0, 0, 0, 0, 0, 30, 0, 1, 1, 1, 0, 0, 1},
        {"airborne too high", 1, 0, 0, 0, 0, 0, 0, 200, 0, 0, 0, 0, 0, 0, 0},
        {"dizzied: ordinary throws only", 0, 0, 1, 0, 1, 3, 6, 0, 1, 0, 1, 1, 1, 0, 0},
        {"a guarding frame refuses the grabs", 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 1, 1, 0, 0},
        {"in a hit reaction: grabs take it", 0, 0, 0, 0, 1, 3, 3, 0, 0, 0, 0, 0, 0, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FighterView* v = fighter(1);
        fighter_set_levels(record(1), 1, c.r1, 0, 0);
        place(1, 40, c.y);
        v->airborne = c.airborne;
        v->crouching = c.crouching;
        v->dizzied = c.dizzied;
        v->hit_reaction = c.hit_reaction;
        v->reaction_type = c.reaction_type;
        // The defence byte belongs to the frame data the fighter points at, not to its record, so
        // setting the record's levels again would not clear it. It is put back to 0 at the end of
        // the case.
        static_cast<uint8_t*>(v->frame)[HIT_FRAME_DEFENCE] = c.defence;
        EXPECT_EQ(throw_check_ground(record(0), THROW_ENTRY), c.ground);
        EXPECT_EQ(throw_check_air(record(0), THROW_ENTRY), c.air);
        EXPECT_EQ(throw_check_any(record(0), THROW_ENTRY), c.any);
        EXPECT_EQ(throw_check_standing(record(0), THROW_ENTRY), c.standing);
        EXPECT_EQ(throw_check_grounded_air_range(record(0), THROW_ENTRY), c.grounded_both);
        EXPECT_EQ(throw_check_special_ground(record(0), THROW_ENTRY), c.special_ground);
        EXPECT_EQ(throw_check_special_any(record(0), THROW_ENTRY), c.special_any);
        static_cast<uint8_t*>(v->frame)[HIT_FRAME_DEFENCE] = 0;
    }
    // An entry past the thrower's hit data reaches nothing.
    EXPECT_EQ(throw_check_ground(record(0), 250), 0);
}

TEST_F(Throws, TheOpenAirThrowRefusesAnOpponentTheAirThrowTakes) {
    struct Case {
        const char* name;
        uint8_t r1, r2, attacking, invulnerable_time, activation, throw_role, reaction_type;
        int air, open;
    };
    // The first five rows pass the plain air throw and only the first passes the open one as well.
    // The last three are refused by both, so the open check is the narrower of the two.
    const Case cases[] = {
        {"open", 0, 3, 0, 0, 0, 0, 0, 1, 1},
        {"guarding", 0, 6, 0, 0, 0, 0, 0, 1, 0},
        {"attacking", 0, 3, 1, 0, 0, 0, 0, 1, 0},
        {"throwing", 2, 0, 0, 0, 0, 0, 0, 1, 0},
        {"in a hit reaction the air throw takes", 1, 0, 0, 0, 0, 0, 6, 1, 0},
        {"invulnerable for a time", 0, 3, 0, 9, 0, 0, 0, 0, 0},
        {"invulnerable by an activation", 0, 3, 0, 0, 9, 0, 0, 0, 0},
        {"holding a throw role", 0, 3, 0, 0, 0, 1, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FighterView* v = fighter(1);
        fighter_set_levels(record(1), 1, c.r1, c.r2, 0);
        // A height of 30 keeps the victim within the throw entry's reach, so a refusal comes from
        // the victim's state and not from its distance.
        place(1, 40, 30);
        v->airborne = 1;
        v->attacking = c.attacking;
        v->invulnerable_time = c.invulnerable_time;
        v->activation_invulnerable_time = c.activation;
        v->throw_role = int8_t(c.throw_role);
        v->reaction_type = c.reaction_type;
        EXPECT_EQ(throw_check_air(record(0), THROW_ENTRY), c.air);
        EXPECT_EQ(throw_check_air_open(record(0), THROW_ENTRY), c.open);
    }
}

TEST_F(Throws, TheEscapeWindowLastsSevenFramesAgainstAPunchThrowAndThreeAgainstAKick) {
    struct Case {
        uint8_t kick;
        int press_frame, escapes;
    };
    // Both sides of each limit are tried: frame 7 escapes a punch throw and 8 is too late; frame 3
    // escapes a kick throw and 4 is too late.
    const Case cases[] = {{0, 1, 1}, {0, 7, 1}, {0, 8, 0}, {1, 3, 1}, {1, 4, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kick " << int(c.kick) << " frame " << c.press_frame);
        SetUp();
        hold(c.kick);
        const uint16_t kept = random_pair();
        for (int frame = 1; frame <= 10; ++frame) {
            // The press is present on one frame only. The words are rewritten before each call, so
            // the victim never appears to go on pressing.
            buttons(1, frame == c.press_frame ? 0x8 : 0, frame == c.press_frame ? 0x400 : 0);
            fighter_state_thrown(record(1));
        }
        EXPECT_EQ(fighter(1)->state[3] == 2, c.escapes == 1);
        EXPECT_EQ(draws_since(kept), 0) << "a human escape draws nothing";
        if (c.escapes) {
            EXPECT_EQ(fighter(0)->state[3], 2);
            // Only the victim's handler is run in this loop, so the thrower's timer still shows
            // the full 32 that the escape gave it.
            EXPECT_EQ(fighter(0)->action_timer_2, 32) << "both recoil";
        }
    }
}

TEST_F(Throws, AComputerOrTheTrainingDecidesTheEscape) {
    struct Case {
        const char* name;
        uint8_t computer, level;
        int training_given, training;
        int escapes, draws;
    };
    // A given training answer overrides the computer: in the last row level 64 does not escape and
    // no draw is made. Without one the computer draws once, even at level 0 where it cannot
    // succeed.
    const Case cases[] = {
        {"a strong computer, on the window's last-but-one frame", 1, 64, 0, 0, 1, 1},
        {"a computer of level 0 never", 1, 0, 0, 0, 0, 1},
        {"the training always escapes", 0, 0, 1, 1, 1, 0},
        {"the training's drawn bit 0", 1, 64, 1, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        training_answers() = {c.training_given, 0, c.training_given ? c.training : -1};
        fighter(1)->computer = c.computer;
        fighter(1)->level = c.level;
        hold(0);
        // Taken after the hold has started, so the draw counted belongs to the thrown frames and
        // not to the start.
        const uint16_t kept = random_pair();
        for (int frame = 1; frame <= 10; ++frame)
            fighter_state_thrown(record(1));
        EXPECT_EQ(fighter(1)->state[3] == 2, c.escapes == 1);
        EXPECT_EQ(draws_since(kept), c.draws);
        // The training is asked once per throw, whoever controls the victim, and not once per
        // frame.
        EXPECT_EQ(count("training_draw_tech_bit"), 1);
    }
}

TEST_F(Throws, TheEscapeSetsBothApartFromTheStartsPlaces) {
    hold(0);
    // These stored values differ from the fighters' present places (0 and 40), which shows that
    // the escape works from what the start recorded.
    battle()->throw_facing = 1;
    battle()->thrower_x = 10;
    battle()->thrown_x = 50;
    throw_escape(record(1));
    EXPECT_EQ(fighter(0)->faces_right, 1);
    EXPECT_EQ(fighter(1)->faces_right, 0);
    // The distance of 32 is applied to the recorded places: 50 - 32 = 18 for the victim and 10 +
    // 32 = 42 for the thrower.
    EXPECT_EQ(fighter(1)->x, 50 - 32);
    EXPECT_EQ(fighter(0)->x, 10 + 32);
    // Speeds count 0x10000 to a unit, so this is 2 units a frame. The sign runs against x: the
    // victim's negative speed carries it to the right in the recoil below.
    EXPECT_EQ(fighter(1)->speed_x, -0x20000);
    EXPECT_EQ(fighter(0)->speed_x, 0x20000);
    EXPECT_EQ(fighter(1)->action_timer_2, 32);
    // The recoil: sliding back on every frame but the 30th (its timer reaching 0), recovering on
    // the 32nd.
    for (int i = 0; i < 31; ++i)
        thrown_escape_recoil(record(1));
    EXPECT_EQ(fighter(1)->state[1], 3);
    // Of the 31 calls one does not slide, which leaves 30 steps of 2: 18 + 60 = 78.
    EXPECT_EQ(fighter(1)->x, 18 + 30 * 2);
    thrown_escape_recoil(record(1));
    // The 32nd call leaves the thrown state for 1, 1, 2, 0 and grants a reversal window of 1 and 6
    // frames of throw invulnerability.
    EXPECT_EQ(memcmp(fighter(1)->state, "\x01\x01\x02\x00", 4), 0);
    EXPECT_EQ(fighter(1)->reversal_window, 1);
    EXPECT_EQ(fighter(1)->throw_invulnerable_time, 6);
}

TEST_F(Throws, AHoldThrowEndsWhenTheWaitFallsBelowZeroAndMashingShortensIt) {
    struct Case {
        const char* name;
        uint8_t computer, level;
        uint16_t changed;
        uint8_t frozen;
        int16_t victim_health;
        int ticks, draws_per_tick;
    };
    // From a wait of 10 the hold ends on the tick that takes it below zero, not at zero. One a
    // frame needs 11 ticks. A direction adds 3 to that: 10, 6, 2, -2 is 3 ticks. A button adds 1:
    // 10, 8, 6, 4, 2, 0, -2 is 6 ticks. Both together take 5: 10, 5, 0, -5, again 3 ticks.
    const Case cases[] = {
        {"no mashing: 1 a frame", 0, 0, 0, 0, 100, 11, 0},
        {"a direction: 4 a frame", 0, 0, 0x4, 0, 100, 3, 0},
        {"a direction and a button: 5 a frame", 0, 0, 0x14, 0, 100, 3, 0},
        {"a button: 2 a frame", 0, 0, 0x100, 0, 100, 6, 0},
        {"a computer of level 0 rolls once a frame", 1, 0, 0, 0, 100, 11, 1},
        {"a computer of level 127 mashes all three rolls", 1, 127, 0, 0, 100, 3, 3},
        {"frozen controls end it at once", 0, 0, 0, 1, 100, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FighterView* v = fighter(1);
        v->computer = c.computer;
        v->level = c.level;
        v->health = c.victim_health;
        buttons(1, 0, 0, c.changed);
        game()->controls_frozen = c.frozen;
        fighter(0)->wait_timer = 10;
        fighter_set_levels(record(0), 1, 2, 3, 0);
        int ticks = 0, result = 0;
        const uint16_t kept = random_pair();
        // The limit of 50 keeps a hold that never ends from hanging the test; it would then fail
        // on the tick count.
        while (!result && ticks < 50) {
            result = throw_hold_tick(record(0), record(1));
            ++ticks;
        }
        EXPECT_EQ(ticks, c.ticks);
        // The ending tick leaves the timer at 0 rather than at the negative value it reached.
        EXPECT_EQ(fighter(0)->wait_timer, 0);
        // A computer stops rolling at its first failure: level 0 draws once a tick, while level
        // 127 wins and so makes all three draws.
        EXPECT_EQ(draws_since(kept), c.draws_per_tick * ticks);
    }
    // A victim knocked out holds the throw on.
    game()->controls_frozen = 0;
    fighter(1)->health = -1;
    // With a standing victim this tick would take the wait from 0 to -1 and end the hold, so the 0
    // returned comes from the knock-out. The freeze left by the last case had to be cleared first,
    // since it ends a hold at once.
    fighter(0)->wait_timer = 0;
    EXPECT_EQ(throw_hold_tick(record(0), record(1)), 0);
}

TEST_F(Throws, TheHoldLogKeepsThirtyTwoPairsAndAnswersByThem) {
    throw_hold_log_reset();
    FighterView* t = fighter(0);
    fighter(1)->health = -1; // the ticks only log
    // Fighter 5's kick hold: logged at step 4, then its smaller step 2 kept.
    t->character = 5;
    t->throw_kind = 1;
    // An entry is keyed by character and throw kind and keeps the smallest step seen: 4 is logged,
    // 2 replaces it, and 6 changes nothing.
    for (uint8_t step : {4, 2, 6}) {
        fighter_set_levels(record(0), 1, 2, 3, step);
        throw_hold_tick(record(0), record(1));
    }
    ASSERT_EQ(throw_hold_log()->count, 1u);
    EXPECT_EQ(throw_hold_log()->entries[0].step, 2);
    // 31 more pairs fill the log; the 33rd is not recorded.
    for (uint8_t c = 10; c < 42; ++c) {
        // The thrower is still at step 6 from the loop above, so these pairs are logged with 6.
        // Characters 10 to 40 take the 31 free entries and 41 finds the log full.
        t->character = c;
        t->throw_kind = 0;
        throw_hold_tick(record(0), record(1));
    }
    EXPECT_EQ(throw_hold_log()->count, 32u);
    struct Case {
        const char* name;
        uint8_t character, kind, r1, r2, r3;
        int answer;
    };
    // The answer is yes from the logged step onwards: character 5 was logged at 2, so steps 2 and
    // 9 pass and 1 does not. Character 40 passes at 6, the step it was logged with.
    const Case cases[] = {
        {"at the logged step", 5, 1, 2, 3, 2, 1},
        {"past it", 5, 1, 2, 3, 9, 1},
        {"before it", 5, 1, 2, 3, 1, 0},
        {"another throw kind", 5, 0, 2, 3, 9, 0},
        {"the pair past the full log", 41, 0, 2, 3, 9, 0},
        {"the last pair logged", 40, 0, 2, 3, 6, 1},
        {"not in its own throw steps", 5, 1, 2, 1, 9, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        t->character = c.character;
        t->throw_kind = c.kind;
        // The query takes no arguments and reads the fighters themselves, so both records are set
        // up for each case.
        fighter_set_levels(record(0), 1, c.r1, c.r2, c.r3);
        fighter_set_levels(record(1), 1, 3, 0, 1);
        EXPECT_EQ(throw_hold_in_logged_step(), c.answer);
    }
}

TEST_F(Throws, TheGrabsDamageAndMeterFollowTheThrowOrderRule) {
    // A groove 5 victim at 70 whose gain fills its gauge: before the damage it still stands and
    // takes max mode; after a knock-out's damage it only empties.
    struct Case {
        uint32_t rule;
        int max_mode;
    };
    // With the rule set the damage comes first, so the knocked-out victim gets no max mode.
    // Without it the gain comes first and starts max mode at 1080. The gauge ends empty either
    // way.
    const Case cases[] = {{RULE_THROW_DAMAGE_ORDER, 0}, {0, 1080}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        SetUp();
        // Replaces this one rule bit and leaves the other rules as they were.
        port_rules = (port_rules & ~uint32_t(RULE_THROW_DAMAGE_ORDER)) | c.rule;
        FighterView* v = fighter(1);
        v->groove = 5;
        v->meter = 70;
        v->max_mode = 0;
        // Less than the 1000 the grab takes, so it knocks the victim out. Health is then stored as
        // -1, not as the -500 the subtraction would give.
        v->health = 500;
        hold(0);
        const uint16_t kept = random_pair();
        throw_grab(record(0), THROW_ENTRY);
        EXPECT_EQ(v->health, -1) << "knocked out";
        EXPECT_EQ(v->max_mode, c.max_mode);
        EXPECT_EQ(v->meter, 0);
        EXPECT_EQ(fighter(0)->throw_role, 0);
        EXPECT_EQ(v->throw_role, 0);
        EXPECT_EQ(draws_since(kept), 0) << "no voice draw for a knocked-out victim";
    }
    // A standing victim's voice draws one bit; class 0 leaves it invulnerable.
    SetUp();
    hold(0);
    const uint16_t kept = random_pair();
    throw_grab(record(0), THROW_ENTRY);
    EXPECT_EQ(draws_since(kept), 1);
    EXPECT_EQ(fighter(1)->health, 10000 - 1000);
    // The grab passes the victim from the thrown state (state[1] 3) to a hit reaction (state[1]
    // 1).
    EXPECT_EQ(memcmp(fighter(1)->state, "\x01\x01\x00\x00", 4), 0);
    EXPECT_EQ(fighter(1)->invulnerable, 1);
    EXPECT_EQ(fighter(1)->keep_invulnerable, 1);
    EXPECT_EQ(fighter(1)->hit_by, record(0));
    EXPECT_EQ(fighter(0)->draw_priority_hint, 1);
}

TEST_F(Throws, ThrowHitsByVariant) {
    struct Case {
        const char* name;
        int (*hit)(Fighter*, int32_t);
        int combo_hits;
        int victim_meter;
    };
    // The three variants deal the same damage. The first two count a combo hit, and only the first
    // gives the victim meter.
    const Case cases[] = {
        {"with meter", throw_hit, 1, 2},
        {"without the victim's meter", throw_hit_no_meter, 1, 0},
        {"plain", throw_hit_plain, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        hold(0);
        fighter(1)->combo_hits = 0;
        // A return of 0 means the hit landed and the victim still stands. The checks after the
        // loop show 1 for both a paused fight and a knock-out, so 1 alone does not tell them
        // apart.
        EXPECT_EQ(c.hit(record(0), THROW_ENTRY), 0);
        EXPECT_EQ(fighter(1)->health, 9000);
        EXPECT_EQ(fighter(1)->combo_hits, c.combo_hits);
        EXPECT_EQ(fighter(1)->meter, c.victim_meter);
        EXPECT_EQ(fighter(1)->special_move_flag, 0);
    }
    // From here the last case's hold is reused without another SetUp, so the victim is still held
    // at 9000 health until the lines below change it.
    game()->logic_paused = 1;
    EXPECT_EQ(throw_hit(record(0), THROW_ENTRY), 1) << "a frozen fight";
    game()->logic_paused = 0;
    fighter(1)->health = 500;
    EXPECT_EQ(throw_hit_plain(record(0), THROW_ENTRY), 1) << "knocked out";
    EXPECT_EQ(fighter(1)->health, -1);
}

TEST_F(Throws, TheVictimIsPlacedByTheThrowersRowForItsNumberAndFrame) {
    hold(0);
    anim_set_fighter(record(0), 0, ANIM_ATTACKS); // frame byte 16 = 1
    struct Case {
        const char* name;
        uint8_t faces_right;
        int16_t x;
        uint8_t victim_faces;
    };
    // The row's dx of -30 (bytes E2 FF, low byte first) means 30 ahead, so with the thrower at 0
    // the victim lands at 30 when it faces right and at -30 when it faces left.
    const Case cases[] = {{"facing left", 0, -30, 0}, {"facing right", 1, 30, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fighter(0)->faces_right = c.faces_right;
        throw_place_victim(record(0));
        EXPECT_EQ(fighter(1)->x, c.x) << "dx -30, mirrored by the thrower's facing";
        EXPECT_EQ(fighter(1)->y, 5);
        // The column repeats the thrower's facing; the XOR with 1 is the row's own facing byte, so
        // the victim ends up facing the other way.
        EXPECT_EQ(fighter(1)->faces_right, c.victim_faces ^ 1);
        EXPECT_EQ(fighter(1)->thrown_in_front, 1);
        // The row's last byte, 0x80, becomes the high byte of the 16-bit turn.
        EXPECT_EQ(fighter(1)->thrown_turn, 0x8000u);
        EXPECT_EQ(fighter(1)->effect_turn, 0x8000u);
    }
    // A victim number without rows, or a frame past them, places nothing.
    fighter(1)->character = 13;
    // The fixture has rows for victim numbers 0 to 12, so 13 is the first number past the table.
    EXPECT_EQ(throw_position_row(record(0), record(1)), nullptr);
    fighter(1)->character = 200;
    EXPECT_EQ(throw_position_row(record(0), record(1)), nullptr);
    fighter(1)->character = 12;
    const uint8_t* row = throw_position_row(record(0), record(1));
    ASSERT_NE(row, nullptr);
    // A row offset leading out of the thrower's place (into the other side's data) is not read.
    const uint8_t* block = static_cast<uint8_t* const*>(fighter(0)->graphics)[HIT_BOX_GRAPHICS];
    const uint8_t* other_block = static_cast<uint8_t* const*>(fighter(1)->graphics)[HIT_BOX_GRAPHICS];
    int32_t table_at;
    memcpy(&table_at, block + 0x10, 4);
    // The block holds the table's offset at 0x10, and the table holds one 4-byte offset per victim
    // number, so the entry for victim 12 lies 48 bytes in. memcpy is used because these values
    // need not be aligned.
    uint8_t* entry = const_cast<uint8_t*>(block) + table_at + 4 * 12;
    int32_t kept;
    memcpy(&kept, entry, 4);
    // An offset counted from the thrower's block that lands inside the other fighter's block:
    // readable memory, but outside the thrower's own data.
    const int32_t away = int32_t(other_block + 0x20 - block);
    memcpy(entry, &away, 4);
    EXPECT_EQ(throw_position_row(record(0), record(1)), nullptr);
    // The entry is restored before the last check. Getting the same row back shows that the
    // changed offset alone caused the refusal.
    memcpy(entry, &kept, 4);
    EXPECT_EQ(throw_position_row(record(0), record(1)), row);
    fighter(0)->throw_role = 0;
    fighter(1)->x_fixed = 0;
    throw_place_victim(record(0));
    EXPECT_EQ(fighter(1)->x, 0) << "nothing once the throw role is gone";
}

} // namespace

namespace {

TEST_F(Throws, TheStartTurnsTheThrowerAndKeepsTheVictimsRecord) {
    struct Case {
        const char* name;
        uint8_t computer;
        int16_t scroll;
        uint16_t pad_held;
        uint8_t victim_r1;
        uint8_t faces_after;
    };
    // The thrower begins facing right. A computer turns by the stage scroll, a human by the
    // direction held, and with nothing held the facing stays as it was.
    const Case cases[] = {
        {"a computer with the scroll at 0", 1, 0, 0, 0, 1},
        {"a computer with the scroll right", 1, 5, 0, 0, 0},
        {"a human holding left", 0, 0, 4, 0, 0},
        {"a human holding right", 0, 0, 8, 0, 1},
        {"a human holding nothing", 0, 0, 0, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        fighter(0)->computer = c.computer;
        view(reinterpret_cast<StageScreen*>(gmem_stage_screen()))->scroll = c.scroll;
        const uint16_t pad[6] = {c.pad_held, 0, 0, 0, 0, 0};
        // The turn is driven through pad_buttons, a separate field from the buttons words that the
        // escape and mashing tests fill.
        memcpy(fighter(0)->pad_buttons, pad, sizeof pad);
        fighter_set_levels(record(1), 1, c.victim_r1, 4, 1);
        fighter(1)->attack_strength = 2;
        // The victim's side's attack record (bytes 0-3, then 4-5 after both sides' first four).
        uint8_t* record_bytes = reinterpret_cast<uint8_t*>(battle()->attack_record);
        memcpy(record_bytes + 4, "\x11\x12\x13\x14", 4);
        memcpy(record_bytes + 10, "\x15\x16", 2);
        fighter(1)->combo_hits = 0;
        battle()->combo_damage[1] = 900;
        throw_start(record(0));
        EXPECT_EQ(fighter(0)->faces_right, c.faces_after);
        EXPECT_EQ(battle()->throw_facing, 1) << "the facing before the turn";
        EXPECT_EQ(battle()->thrower_x, 0);
        EXPECT_EQ(battle()->thrown_x, 40);
        // What is kept depends on the victim's state before the throw. One in a hit reaction keeps
        // its six attack record bytes; otherwise the bytes are state[1] to state[3] (here 0, 4,
        // 1), the attack strength 2 and two zeros.
        const uint8_t* kept = reinterpret_cast<const uint8_t*>(battle()->thrown_record);
        if (c.victim_r1 == 1)
            EXPECT_EQ(memcmp(kept, "\x11\x12\x13\x14\x15\x16", 6), 0) << "a hit victim's attack record";
        else
            EXPECT_EQ(memcmp(kept, "\x00\x04\x01\x02\x00\x00", 6), 0) << "the victim's levels and strength";
        // The start clears the 900 set above, so damage from an earlier combo is not carried into
        // the throw.
        EXPECT_EQ(battle()->combo_damage[1], 0);
        EXPECT_EQ(memcmp(fighter(1)->state, "\x01\x03\x00\x00", 4), 0);
        EXPECT_EQ(count("training_note_throw_hold"), 1);
    }
}

TEST_F(Throws, TheHoldGrabHoldsTheVictimAndThePlacementWorksBothWays) {
    hold(0);
    throw_grab_hold(record(0), THROW_ENTRY);
    FighterView* v = fighter(1);
    // Unlike throw_grab, which leaves the victim at 1, 1, 0, 0, the hold grab puts it in a
    // reaction of type 7 with a timer of 40, though it deals the same 1000 damage.
    EXPECT_EQ(memcmp(v->state, "\x01\x01\x01\x01", 4), 0);
    EXPECT_EQ(v->reaction_type, 7);
    EXPECT_EQ(v->hit_reaction, 32);
    EXPECT_EQ(v->action_timer, 40);
    EXPECT_EQ(v->hit_facing, fighter(0)->faces_right);
    EXPECT_EQ(v->animation_bank, 1);
    EXPECT_EQ(v->animation_number, 27u);
    EXPECT_EQ(v->health, 9000);
    // The thrower placed from its victim: the row read in reverse.
    hold(0);
    // The attack animation's frames choose position row 1. Row 0 is all zeros and would put no
    // distance between the two.
    anim_set_fighter(record(0), 0, ANIM_ATTACKS);
    fighter(0)->faces_right = 1;
    place(1, 100, 20);
    throw_place_thrower(record(0));
    // The victim stands 30 ahead and 5 up from a thrower facing right, so working back from (100,
    // 20) gives (70, 15).
    EXPECT_EQ(fighter(0)->x, 100 - 30);
    EXPECT_EQ(fighter(0)->y, 20 - 5);
    EXPECT_EQ(fighter(1)->thrown_in_front, 1);
}

TEST_F(Throws, AMissedThrowStandsWhenItsAnimationEndsAndAnAirThrowGoesStraightToItsSteps) {
    place(1, 200);
    fighter_set_levels(record(0), 1, 2, 0, 0);
    // Three calls reach the punch throw's range test, which misses because the victim is at 200.
    for (int i = 0; i < 3; ++i)
        fighter_state_throwing(record(0));
    ASSERT_EQ(fighter(0)->state[2], 2) << "missed";
    int frames = 0;
    // Runs until the thrower leaves the throwing state. The limit of 100 stops the test from
    // hanging if the miss animation does not end.
    while (fighter(0)->state[1] == 2 && frames < 100) {
        fighter_state_throwing(record(0));
        ++frames;
    }
    EXPECT_EQ(memcmp(fighter(0)->state, "\x01\x00\x00\x00", 4), 0) << "after " << frames << " frames";
    // The air throw's posture: straight to the fighter's own throw steps, no escape.
    fighter_set_levels(record(0), 1, 2, 0, 0);
    fighter(0)->attack_posture = 1;
    // One call is enough here, and the victim is still at 200: this posture goes to the throw
    // steps without the wait or the range test of the ground attempt.
    fighter_state_throwing(record(0));
    EXPECT_EQ(fighter(0)->state[2], 3);
    EXPECT_EQ(fighter(0)->no_throw_escape, 1);
}

} // namespace
