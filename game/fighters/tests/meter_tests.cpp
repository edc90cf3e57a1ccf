// The power gauge with builder fighters: each groove's fill and cues, max mode's start and
// run-out, the super's price, the taunt's gift, the gains of a touch and the meter settings.
#include "game/fighters/fighter_meter.h"
#include "game/fighters/tests/hit_fixture.h"
#include "game/fighters/tests/sound_cues.h"
#include "base/run_words.h"

namespace {

// Runs the gauge functions on two fighters held in game memory and compares the gauge, the max
// mode, the timers and the sound cues with tables of worked results. A test loads the fields a
// rule depends on, makes one call on a record and reads the same fields back through the views.
// The rows of a table share one fixture, so what one row leaves behind is still there for the next
// unless the loop sets it again. Cues are counted from the last mark, which therefore has to come
// before the call being measured.
class Meter : public HitBoxes {
  protected:
    void SetUp() override {
        HitBoxes::SetUp();
        cues.install();
        // Health equal to max_health at 1000 keeps both sides standing, and it puts the half and
        // quarter steps of the victim's gain at 500 and 250.
        for (int side = 0; side < 2; ++side) {
            fighter(side)->meter = 0;
            fighter(side)->max_mode = 0;
            fighter(side)->custom_combo_time = 0;
            fighter(side)->health = fighter(side)->max_health = 1000;
        }
    }
    // Writes the fields directly, so no cue sounds and no max mode starts even when the gauge is
    // loaded full or past its maximum. max_mode, custom_combo_time and meter_refill_time stay as
    // they were; a test that depends on them must set them itself.
    static void groove(int side, int g, int meter = 0) {
        fighter(side)->groove = int8_t(g);
        fighter(side)->meter = int16_t(meter);
    }
    // Level cues of side 0: 112 in grooves 0-2, 114 in 3-5; the second cue 116.
    int level_cues() const { return cues.count(112) + cues.count(114); }
    SoundCues cues;
};

TEST_F(Meter, EachGrooveFillsToItsMaximumWithItsCues) {
    struct Case {
        const char* name;
        int groove, meter, amount, gain_only, combo, max_mode;
        int meter_after, cues, second_cues, max_mode_after;
    };
    // gain_only picks the entry point: 1 calls fighter_meter_gain, 0 calls fighter_meter_add. The
    // difference shows in groove 3, where a gain of 50 is ignored but an add of 100 fills the
    // gauge and sets max_mode to 1. A cue belongs to each level crossed, not to each call: in
    // groove 0 the levels are 56 apart, so 50 + 70 = 120 passes 56 and 112 and gives two cues.
    const Case cases[] = {
        {"0: two levels in one gain", 0, 50, 70, 1, 0, 0, 120, 2, 0, 0},
        {"0: stops at 168 with one cue", 0, 160, 20, 1, 0, 0, 168, 1, 0, 0},
        {"0: a full gauge takes nothing", 0, 168, 5, 1, 0, 0, 168, 0, 0, 0},
        {"0: empty to full, three cues", 0, 0, 168, 0, 0, 0, 168, 3, 0, 0},
        {"1: the level at 72", 1, 60, 20, 1, 0, 0, 80, 1, 0, 0},
        {"1: nothing during custom combo", 1, 60, 20, 1, 30, 0, 60, 0, 0, 0},
        {"1: stops at 144", 1, 140, 10, 1, 0, 0, 144, 1, 0, 0},
        {"2: one cue at the top", 2, 100, 100, 1, 0, 0, 192, 1, 0, 0},
        {"2: no cue below it", 2, 100, 50, 1, 0, 0, 150, 0, 0, 0},
        {"3: a positive gain does nothing", 3, 0, 50, 1, 0, 0, 0, 0, 0, 0},
        {"3: an add of 100 starts max mode", 3, 0, 100, 0, 0, 0, 100, 2, 0, 1},
        {"4: the second cue at 72 and 144", 4, 60, 100, 1, 0, 0, 160, 0, 2, 0},
        {"4: both cues at the top", 4, 200, 20, 1, 0, 0, 216, 1, 1, 0},
        {"4: nothing in max mode", 4, 100, 10, 1, 0, 300, 100, 0, 0, 300},
        {"5: a positive gain does nothing", 5, 0, 72, 1, 0, 0, 0, 0, 0, 0},
        {"5: full empties into max mode", 5, 40, 40, 0, 0, 0, 0, 2, 0, 1080},
        {"5: adds below 72 during max mode", 5, 10, 20, 0, 0, 500, 30, 0, 0, 500},
        {"a groove past the rules takes nothing", 6, 10, 20, 0, 0, 0, 10, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        groove(0, c.groove, c.meter);
        fighter(0)->custom_combo_time = uint16_t(c.combo);
        fighter(0)->max_mode = int16_t(c.max_mode);
        // Restarts the count, so the cues of the row before are not added to this one.
        cues.mark();
        // Remembers the random state before the call; draws_since must then find 0 draws, because
        // a gauge change that used up random numbers would shift the later results of a fight.
        const uint16_t kept = random_pair();
        if (c.gain_only)
            fighter_meter_gain(record(0), c.amount);
        else
            fighter_meter_add(record(0), c.amount);
        EXPECT_EQ(fighter(0)->meter, c.meter_after);
        EXPECT_EQ(level_cues(), c.cues);
        EXPECT_EQ(cues.count(116), c.second_cues);
        EXPECT_EQ(fighter(0)->max_mode, c.max_mode_after);
        EXPECT_EQ(draws_since(kept), 0);
    }
}

// 30 - 50 would be -20, and the gauge must stop at 0 instead. The loop runs to groove 6, one past
// the real ones, to show that the floor at 0 does not depend on the groove's own rules. Only the
// add under setting 2 loads the 120-frame wait; under setting 0 it stays 0.
TEST_F(Meter, ANegativeAddStopsAtZeroInEveryGrooveAndStartsTheRefillWait) {
    for (int g = 0; g < 7; ++g)
        for (int setting : {0, 2}) {
            SCOPED_TRACE(testing::Message() << "groove " << g << " setting " << setting);
            groove(0, g, 30);
            game()->meter_setting[0] = uint8_t(setting);
            // Cleared before the add, so a wait of 120 can only come from this call and not from
            // the pass before.
            fighter(0)->meter_refill_time = 0;
            fighter_meter_add(record(0), -50);
            EXPECT_EQ(fighter(0)->meter, 0);
            EXPECT_EQ(fighter(0)->meter_refill_time, setting ? 120 : 0);
            // A negative amount through the gain entry must also leave an empty gauge at 0.
            fighter_meter_gain(record(0), -5);
            EXPECT_EQ(fighter(0)->meter, 0);
        }
}

// An open gate turns 10 into 10 + 20 = 30, and a closed one leaves 10. Frozen controls close it
// under the old rules but not under the current ones. The last row sets all the flags together
// under the current rules and shows that the gate can still close there.
TEST_F(Meter, TheGateOfTheAddFollowsTheCurrentMeterRule) {
    struct Case {
        const char* name;
        int current_rule;
        // A plain function pointer accepts only lambdas without captures, so each setter has to
        // fetch the state and the records itself.
        void (*set)(void);
        int meter_after;
    };
    const Case cases[] = {
        {"frozen controls, old rules", 0, [] { view(game_state())->controls_frozen = 1; }, 10},
        {"frozen controls, current rules", 1, [] { view(game_state())->controls_frozen = 1; }, 30},
        {"the opponent knocked out, old rules", 0, [] { view(record(1))->knockout_stage = 1; }, 10},
        {"a round result, old rules", 0, [] { view(record(0))->round_result = 1; }, 10},
        {"everything at once, current rules", 1,
         [] {
             GameStateView* g = view(game_state());
             g->not_fighting = g->controls_frozen = g->logic_paused = 1;
             view(record(0))->round_result = view(record(0))->knockout_stage = 1;
             view(record(1))->knockout_stage = 1;
             view(record(0))->custom_combo_time = 5;
         },
         10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameStateView* g = game();
        // The setters only raise flags, so all of them go back to 0 here before c.set() runs;
        // otherwise a row would also be blocked by the flags of earlier rows.
        g->not_fighting = g->controls_frozen = g->logic_paused = 0;
        fighter(0)->round_result = fighter(0)->knockout_stage = fighter(1)->knockout_stage = 0;
        fighter(0)->custom_combo_time = 0;
        // Changes just the RULE_CURRENT_METER bit and keeps the other rules as they are.
        // port_rules is a global, so the choice lasts until it is written again.
        port_rules =
            c.current_rule ? (port_rules | RULE_CURRENT_METER) : (port_rules & ~uint32_t(RULE_CURRENT_METER));
        groove(0, 0, 10);
        c.set();
        fighter_meter_add(record(0), 20);
        EXPECT_EQ(fighter(0)->meter, c.meter_after);
    }
}

TEST_F(Meter, MaxModeRunsOutByGroove) {
    // Groove 3 drains 1 every 10 frames from full: 1000 frames.
    groove(0, 3);
    fighter_meter_add(record(0), 100);
    int frames = 0;
    // The limit of 5000 ends the loop if max mode never runs out, so the test fails on the frame
    // count instead of hanging.
    while (fighter(0)->max_mode && frames < 5000) {
        fighter_meter_tick(record(0));
        ++frames;
    }
    EXPECT_EQ(frames, 1000);
    EXPECT_EQ(fighter(0)->meter, 0);
    // Groove 5 counts 1080 frames, whatever it gained meanwhile, and leaves 0.
    groove(0, 5);
    fighter_meter_add(record(0), 72);
    ASSERT_EQ(fighter(0)->max_mode, 1080);
    frames = 0;
    while (fighter(0)->max_mode && frames < 5000) {
        // 30 is below the 72 that fills groove 5, so it lands in the gauge without restarting the
        // count of 1080. The gauge is therefore not empty during the run, and the 0 checked
        // afterwards shows that the end of max mode clears it.
        if (frames == 100) fighter_meter_add(record(0), 30);
        fighter_meter_tick(record(0));
        ++frames;
    }
    EXPECT_EQ(frames, 1080);
    EXPECT_EQ(fighter(0)->meter, 0);
    // The tick waits while time is up or either fighter flashes, and a count loaded below 0 ends.
    struct Case {
        const char* name;
        int groove, max_mode, time_up, flash_other, setting;
        int max_mode_after;
    };
    // Only the third row lets a frame count, 50 to 49. The row with -7 must end at 0 and not count
    // on downwards, and groove 0 has no max mode to run, so its 9 stays untouched.
    const Case cases[] = {
        {"time up", 4, 50, 1, 0, 0, 50},          {"the opponent's flash", 4, 50, 0, 1, 0, 50},
        {"a counting frame", 4, 50, 0, 0, 0, 49}, {"meter setting 3 holds it", 4, 50, 0, 0, 3, 50},
        {"a count below 0", 5, -7, 0, 0, 0, 0},   {"groove 0 keeps a stray byte", 0, 9, 0, 0, 0, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        groove(0, c.groove, 20);
        fighter(0)->max_mode = int16_t(c.max_mode);
        game()->time_up = uint8_t(c.time_up);
        fighter(1)->super_flash = uint8_t(c.flash_other);
        game()->meter_setting[0] = uint8_t(c.setting);
        fighter_meter_tick(record(0));
        EXPECT_EQ(fighter(0)->max_mode, c.max_mode_after);
    }
}

// The gauge is loaded full by hand, so fighter_meter_check_full has to be called directly; no add
// has run to notice the 72. With mode_flags 64 the max mode of 1080 still starts, but without a
// cue.
TEST_F(Meter, GrooveFiveFullInDemoPlayOrKnockedOutMakesNoCueOrNoMaxMode) {
    groove(0, 5, 72);
    game()->mode_flags = 64;
    fighter_meter_check_full(record(0));
    EXPECT_EQ(fighter(0)->max_mode, 1080);
    EXPECT_EQ(level_cues(), 0);
    game()->mode_flags = 0;
    groove(0, 5, 72);
    // The first half left 1080 here and groove() does not clear it, so without this line the last
    // check could not tell an old max mode from a new one.
    fighter(0)->max_mode = 0;
    fighter(0)->health = -1;
    fighter_meter_check_full(record(0));
    EXPECT_EQ(fighter(0)->meter, 0) << "emptied";
    EXPECT_EQ(fighter(0)->max_mode, 0) << "but no max mode for a fallen fighter";
}

// Groove 0 pays 56 for each level: strength 0 leaves 168 - 56 = 112, and strength 2 takes 3 * 56 =
// 168 and leaves 0. The result is held within the gauge even when nothing is paid, as with groove
// 3 out of max mode, where 250 comes back to 100. A super inside a custom combo empties the gauge
// and cuts the combo's time to 1.
TEST_F(Meter, TheSuperPaysByGrooveWithinTheGauge) {
    struct Case {
        const char* name;
        int groove, meter, strength, combo, max_mode, setting;
        int meter_after, combo_after, max_mode_after;
    };
    const Case cases[] = {
        {"0, level 0", 0, 168, 0, 0, 0, 0, 112, 0, 0},
        {"0, level 2", 0, 168, 2, 0, 0, 0, 0, 0, 0},
        {"1, out of custom combo", 1, 144, 0, 0, 0, 0, 72, 0, 0},
        {"1, in custom combo", 1, 90, 0, 90, 0, 0, 0, 1, 0},
        {"2", 2, 192, 0, 0, 0, 0, 0, 0, 0},
        {"3 in max mode", 3, 60, 0, 0, 1, 0, 0, 0, 0},
        {"3 out of max mode", 3, 60, 0, 0, 0, 0, 60, 0, 0},
        {"4 ends max mode", 4, 216, 0, 0, 400, 0, 144, 0, 0},
        {"5 in max mode", 5, 30, 0, 0, 700, 0, 0, 0, 0},
        {"setting 3 costs nothing", 0, 168, 2, 0, 0, 3, 168, 0, 0},
        {"a loaded meter past the maximum", 0, 400, 0, 0, 0, 0, 168, 0, 0},
        {"a loaded meter below 0", 2, -30, 0, 0, 0, 0, 0, 0, 0},
        {"groove 3 out of max mode past its maximum", 3, 250, 0, 0, 0, 0, 100, 0, 0},
        {"a groove past the rules", 9, 50, 0, 0, 0, 0, 50, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        groove(0, c.groove, c.meter);
        fighter(0)->attack_strength = uint8_t(c.strength);
        fighter(0)->custom_combo_time = uint16_t(c.combo);
        fighter(0)->max_mode = int16_t(c.max_mode);
        // Set to 0 for each row so that the 2 checked below is written by this call. It is
        // expected even where the super costs nothing, such as setting 3 or a groove past the
        // rules.
        fighter(0)->invulnerable_time = 0;
        game()->meter_setting[0] = uint8_t(c.setting);
        fighter_meter_pay_super(record(0));
        EXPECT_EQ(fighter(0)->meter, c.meter_after);
        EXPECT_EQ(fighter(0)->custom_combo_time, c.combo_after);
        EXPECT_EQ(fighter(0)->max_mode, c.max_mode_after);
        EXPECT_EQ(fighter(0)->invulnerable_time, 2);
    }
}

// The call takes the taunter, side 0, and the gift goes to the opponent's gauge by the opponent's
// groove. The gift is capped like other adds: 95 + 12 = 107 stops at 100 in groove 3 and starts
// max mode, and 160 + 21 = 181 stops at 168 in groove 0. A computer taunter or the rank switch
// stops only the count of taunts, not the gift.
TEST_F(Meter, TheTauntGivesTheOpponentItsGroovesGift) {
    struct Case {
        const char* name;
        int groove, meter, combo, max_mode, computer, rank_switch;
        int meter_after, taunts_after, max_mode_after;
    };
    const Case cases[] = {
        {"0", 0, 0, 0, 0, 0, 0, 21, 1, 0},
        {"1", 1, 0, 0, 0, 0, 0, 18, 1, 0},
        {"1 in custom combo", 1, 40, 40, 0, 0, 0, 40, 1, 0},
        {"2", 2, 0, 0, 0, 0, 0, 24, 1, 0},
        {"3", 3, 0, 0, 0, 0, 0, 12, 1, 0},
        {"3 fills to max mode", 3, 95, 0, 0, 0, 0, 100, 1, 1},
        {"4 in max mode", 4, 50, 0, 200, 0, 0, 50, 1, 200},
        {"4", 4, 0, 0, 0, 0, 0, 27, 1, 0},
        {"5", 5, 0, 0, 0, 0, 0, 9, 1, 0},
        {"a computer taunter is not counted", 0, 0, 0, 0, 1, 0, 21, 0, 0},
        {"nor under the rank switch", 0, 0, 0, 0, 0, 1, 21, 0, 0},
        {"a full gauge stays at its maximum", 0, 160, 0, 0, 0, 0, 168, 1, 0},
        {"a loaded meter past it comes back", 2, 500, 0, 0, 0, 0, 192, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        groove(1, c.groove, c.meter);
        fighter(1)->custom_combo_time = uint16_t(c.combo);
        fighter(1)->max_mode = int16_t(c.max_mode);
        fighter(0)->computer = uint8_t(c.computer);
        fighter(0)->taunts = 0;
        fighter(0)->action_unread_mark_2 = 0;
        game()->rank_switch = uint8_t(c.rank_switch);
        fighter_taunt_meter_gift(record(0));
        EXPECT_EQ(fighter(1)->meter, c.meter_after);
        EXPECT_EQ(fighter(0)->taunts, c.taunts_after);
        EXPECT_EQ(fighter(1)->max_mode, c.max_mode_after);
        EXPECT_EQ(fighter(0)->action_unread_mark_2, 1);
    }
    // The last row left computer and rank_switch at 0, so this taunt would be counted; it is the
    // limit that keeps 99.
    fighter(0)->taunts = 99;
    fighter_taunt_meter_gift(record(0));
    EXPECT_EQ(fighter(0)->taunts, 99) << "counted up to 99";
}

// The call takes the victim's record and works out both sides' gains without adding them. A meter
// byte other than 0 decides alone: 7 gives the attacker 14, and -1 gives 0. With a byte of 0 the
// class, the guard, the combo count and the strength decide, so a first hit of class 0 gives 4, 8
// or 12 from light to heavy.
TEST_F(Meter, TheGainsOfATouchByRowClassGuardAndCombo) {
    struct Case {
        const char* name;
        int meter_byte, attack_class, guarded, combo_hits, strength;
        int attacker;
    };
    const Case cases[] = {
        {"the row's own base", 7, 0, 0, 3, 0, 14},
        {"-1 gives nothing", -1, 0, 0, 3, 0, 0},
        {"class 0 guarded", 0, 0, 1, 0, 0, 2},
        {"class 0 in a combo", 0, 0, 0, 3, 2, 4},
        {"class 0 first hit, light", 0, 0, 0, 1, 0, 4},
        {"class 0 first hit, medium", 0, 0, 0, 1, 1, 8},
        {"class 0 first hit, heavy", 0, 0, 0, 1, 2, 12},
        {"class 0 first hit, a strength past heavy", 0, 0, 0, 1, 3, 0},
        {"class 1 guarded", 0, 1, 1, 1, 0, 2},
        {"class 1 first hit", 0, 1, 0, 1, 0, 8},
        {"class 1 later", 0, 1, 0, 2, 0, 4},
        {"class 2", 0, 2, 0, 1, 0, 0},
    };
    // The row is edited in place, and the victim's hit points at the same bytes, so the changes in
    // each pass are seen without setting hit again.
    uint8_t* row = const_cast<uint8_t*>(hit_data_row(record(0), 1));
    fighter(1)->hit = row;
    groove(0, 0);
    groove(1, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Going through int8_t stores -1 as the byte 0xFF, which the gain has to read back as
        // signed.
        row[HIT_METER] = uint8_t(int8_t(c.meter_byte));
        row[HIT_CLASS] = uint8_t(c.attack_class);
        row[HIT_DAMAGE] = 10;
        // 0xFF is the reaction that counts as guarded; 3 is an ordinary hit.
        fighter(1)->hit_reaction = c.guarded ? 0xFF : 3;
        fighter(1)->combo_hits = uint8_t(c.combo_hits);
        fighter(0)->attack_strength = uint8_t(c.strength);
        FighterMeterGains gains;
        fighter_meter_hit_gains(record(1), &gains);
        EXPECT_EQ(gains.empty, 0);
        EXPECT_EQ(gains.attacker, c.attacker);
        // The same for all rows, because the victim stays in groove 0 with a damage row of 10.
        EXPECT_EQ(gains.victim, 2);
    }
    fighter(0)->health = -1;
    FighterMeterGains gains;
    fighter_meter_hit_gains(record(1), &gains);
    EXPECT_EQ(gains.empty, 1) << "nothing once a fighter is down";
}

// The result may be -1, which means no gain at all and is skipped by the checked add. In groove 5
// the gain starts from the damage row plus 2 and grows as health falls: a row of 10 gives 12 at
// 600 health, 13 at 300 and 15 at 200.
TEST_F(Meter, TheVictimsGainByGrooveStateAndHealth) {
    struct Case {
        const char* name;
        int groove, r2, guarded, damage_row, health, max_mode, current_rule;
        int gain;
    };
    // The current rules keep the groove 5 gain to 7 bits. Row 126 becomes 128, which leaves 0,
    // while the old rules give 126. Row 120 at low health is 122 * 125 / 100 = 152, and 152 - 128
    // leaves 24.
    const Case cases[] = {
        {"outside groove 5", 0, 0, 0, 10, 1000, 0, 1, 2},
        {"a damage row of 0", 0, 0, 0, 0, 1000, 0, 1, 0},
        {"in max mode", 4, 0, 0, 10, 1000, 5, 1, 0},
        {"groove 5 guarding", 5, 0, 1, 10, 1000, 0, 1, -1},
        {"just defending", 0, 18, 0, 10, 1000, 0, 1, -1},
        {"parrying, old rules", 0, 13, 0, 10, 1000, 0, 0, -1},
        {"parrying, current rules", 0, 13, 0, 10, 1000, 0, 1, 2},
        {"groove 5 above half health", 5, 0, 0, 10, 600, 0, 1, 12},
        {"groove 5 above a quarter", 5, 0, 0, 10, 300, 0, 1, 13},
        {"groove 5 low", 5, 0, 0, 10, 200, 0, 1, 15},
        {"groove 5 row 126, current rules", 5, 0, 0, 126, 600, 0, 1, 0},
        {"groove 5 row 126, old rules", 5, 0, 0, 126, 600, 0, 0, 126},
        {"groove 5 row 120 low, kept to 7 bits", 5, 0, 0, 120, 200, 0, 1, (122 * 125 / 100) & 0x7F},
    };
    uint8_t* row = const_cast<uint8_t*>(hit_data_row(record(0), 1));
    fighter(1)->hit = row;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        groove(1, c.groove);
        // The third level carries the state under test, 18 for just defending and 13 for parrying,
        // and is written for each row so that no defence is left over.
        fighter_set_levels(record(1), 1, 0, uint8_t(c.r2), 0);
        fighter(1)->hit_reaction = c.guarded ? 0xFF : 3;
        row[HIT_DAMAGE] = uint8_t(c.damage_row);
        fighter(1)->health = int16_t(c.health);
        fighter(1)->max_mode = int16_t(c.max_mode);
        port_rules =
            c.current_rule ? (port_rules | RULE_CURRENT_METER) : (port_rules & ~uint32_t(RULE_CURRENT_METER));
        EXPECT_EQ(fighter_meter_victim_gain(record(1)), c.gain);
    }
}

TEST_F(Meter, AppliedGainsSkipAPositiveGainOfGroovesThreeAndFive) {
    struct Case {
        const char* name;
        int attacker_groove, victim_groove, a, v;
        int attacker_after, victim_after, victim_max_mode;
    };
    // The skip applies to the attacker's gain in groove 3. A victim in groove 5 does take its
    // gain, since 72 fills the gauge, empties it and starts 1080 frames of max mode.
    const Case cases[] = {
        {"both take", 0, 0, 8, 2, 8, 2, 0},
        {"groove 3 attacker takes no gain", 3, 0, 8, 2, 0, 2, 0},
        {"groove 5 victim fills to max mode", 0, 5, 4, 72, 4, 0, 1080},
        {"-1 gives the victim nothing", 0, 0, 4, -1, 4, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        groove(0, c.attacker_groove);
        groove(1, c.victim_groove);
        fighter(1)->max_mode = 0;
        const FighterMeterGains gains{c.a, c.v, 0};
        fighter_meter_apply_gains(record(1), &gains);
        EXPECT_EQ(fighter(0)->meter, c.attacker_after);
        EXPECT_EQ(fighter(1)->meter, c.victim_after);
        EXPECT_EQ(fighter(1)->max_mode, c.victim_max_mode);
    }
    // The throws' checked adds: -1 nothing, else the add and the full check.
    groove(1, 5, 70);
    fighter(1)->max_mode = 0;
    fighter_meter_add_checked(record(1), -1);
    EXPECT_EQ(fighter(1)->meter, 70);
    // 70 + 2 reaches exactly 72, which is enough to start max mode.
    fighter_meter_add_checked(record(1), 2);
    EXPECT_EQ(fighter(1)->max_mode, 1080);
}

TEST_F(Meter, TheMeterSettingsRefillOrHoldTheGaugeFull) {
    // Setting 3: a super costs nothing and any spend is full again the next frame.
    struct Case {
        const char* name;
        int groove, spend;
        int meter_after;
    };
    const Case cases[] = {
        {"0", 0, 56, 168},
        {"1", 1, 72, 144},
        {"2", 2, 192, 192},
        {"4", 4, 72, 216},
    };
    game()->meter_setting[0] = 3;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        groove(0, c.groove, fighter_meter_maximum(c.groove));
        fighter_meter_pay_super(record(0));
        EXPECT_EQ(fighter(0)->meter, fighter_meter_maximum(c.groove));
        // The super was free under setting 3, so a direct add has to take the meter away. In
        // groove 4 that is 216 - 72 = 144, and one call of fighter_meter_apply_setting brings it
        // back to 216 with no wait.
        fighter_meter_add(record(0), -c.spend);
        fighter_meter_apply_setting();
        EXPECT_EQ(fighter(0)->meter, c.meter_after);
        EXPECT_EQ(fighter(0)->meter_refill_time, 0);
    }
    // Setting 3 in a custom combo keeps its time from running down.
    groove(0, 1, 100);
    fighter(0)->custom_combo_time = 100;
    fighter(0)->custom_combo_wait = 1;
    fighter_meter_apply_setting();
    EXPECT_EQ(fighter(0)->custom_combo_time, 100);
    EXPECT_EQ(fighter(0)->custom_combo_wait, 3);
    // Ends the custom combo so that it plays no part in the refill checks that follow.
    fighter(0)->custom_combo_time = 0;
    // Setting 2: the spend starts a 120-frame wait, then +1 a frame; not while the clock holds.
    game()->meter_setting[0] = 2;
    groove(0, 0, 100);
    fighter_meter_add(record(0), -50);
    ASSERT_EQ(fighter(0)->meter_refill_time, 120);
    // After 119 calls the wait still has one frame to go and the gauge is at 50. The 120th call
    // ends the wait and already adds 1, and the 121st adds another, which gives 52.
    for (int i = 0; i < 119; ++i)
        fighter_meter_apply_setting();
    EXPECT_EQ(fighter(0)->meter, 50);
    fighter_meter_apply_setting();
    fighter_meter_apply_setting();
    EXPECT_EQ(fighter(0)->meter, 52);
    game()->clock_hold = 1;
    fighter_meter_apply_setting();
    EXPECT_EQ(fighter(0)->meter, 52);
    // Any other setting clears the wait.
    game()->clock_hold = 0;
    // 7 stands for a setting that neither refills nor holds: the 40 frames of wait are dropped and
    // the gauge stays at 52.
    game()->meter_setting[0] = 7;
    fighter(0)->meter_refill_time = 40;
    fighter_meter_apply_setting();
    EXPECT_EQ(fighter(0)->meter_refill_time, 0);
    EXPECT_EQ(fighter(0)->meter, 52);
}

TEST_F(Meter, TheHeldGaugeOfGroovesThreeToFiveAndTheRefillDuringAFlash) {
    struct Case {
        const char* name;
        int groove, meter, max_mode, health;
        int meter_after, max_mode_after;
    };
    // Grooves 3 and 5 are not just topped up, since filling them starts max mode. Once groove 5 is
    // in max mode, its gauge is filled to 72 but the count stays at 500 and does not go back to
    // 1080. A fighter with health below 0 is left alone.
    const Case cases[] = {
        {"3 below full: filled into max mode", 3, 40, 0, 1000, 100, 1},
        {"3 knocked out: left alone", 3, 40, 0, -1, 40, 0},
        {"4 in max mode: the meter back to 216", 4, 100, 300, 1000, 216, 300},
        {"5 below full: emptied into max mode", 5, 10, 0, 1000, 0, 1080},
        {"5 in max mode at 0: filled, its max mode runs on", 5, 0, 500, 1000, 72, 500},
    };
    game()->meter_setting[0] = 3;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fighter_calls().clear();
        groove(0, c.groove, c.meter);
        fighter(0)->max_mode = int16_t(c.max_mode);
        fighter(0)->health = int16_t(c.health);
        cues.mark();
        fighter_meter_apply_setting();
        EXPECT_EQ(fighter(0)->meter, c.meter_after);
        EXPECT_EQ(fighter(0)->max_mode, c.max_mode_after);
    }
    // Setting 2 waits while a super flash runs: its wait is set to 0 and nothing is added.
    game()->meter_setting[0] = 2;
    groove(0, 0, 10);
    // The flash throws away all 50 frames of this wait instead of pausing it, which is why the
    // first call after the flash already adds 1.
    fighter(0)->meter_refill_time = 50;
    fighter(1)->super_flash = 1;
    fighter_meter_apply_setting();
    EXPECT_EQ(fighter(0)->meter, 10);
    EXPECT_EQ(fighter(0)->meter_refill_time, 0);
    fighter(1)->super_flash = 0;
    fighter_meter_apply_setting();
    EXPECT_EQ(fighter(0)->meter, 11) << "the refill goes on once the flash is over";
}

} // namespace
