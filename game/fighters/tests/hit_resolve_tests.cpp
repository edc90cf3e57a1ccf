// The frame's hit resolution with builder fighters: the damage and its scalings, knock-outs and
// the no-knock-out rules, demo play, hit-stop, the trade's order and the groove points.
#include "game/fighters/tests/hit_fixture.h"
#include "base/run_words.h"

namespace {

// Each test starts from a neutral match in which no scaling applies: row 10 reads 1000 from the
// damage table and 1000 is taken. A case then changes one or two inputs, so the wanted number can
// be worked out from those alone.
class HitResolve : public HitBoxes {
  protected:
    void SetUp() override {
        HitBoxes::SetUp();
        for (int side = 0; side < 2; ++side) {
            FighterView* f = fighter(side);
            f->level = 16; // the damage table's column that equals the row
            f->current_ratio_extra = 1;
            f->groove = 0;
            f->meter = 0;
            f->max_health = 10000;
            f->health = 10000;
            f->computer = 0;
        }
        // Setting 1 leaves damage whole, while the setting cases further down give 80 % for 0 and
        // 140 % for 3. Changing this line would shift the wanted numbers throughout the tests that
        // rely on it.
        game()->damage_level_setting = 1;
        game()->play_mode = 1;
    }
    // Player 1 touched by player 0's row 1, its bytes set by the test.
    static uint8_t* row(int side = 0) { return const_cast<uint8_t*>(hit_data_row(record(side), 1)); }
    // Points the victim at the attacker's row by hand, so damage can be applied without any boxes
    // overlapping. The row is written in place, so a byte set by one case stays set for the next
    // until it is overwritten.
    static void touch_player_1() { fighter(1)->hit = row(); }
    // Holds the latest damage whichever side took it, which is how the trade test tells which hit
    // was processed last.
    static int16_t damage() { return int16_t(battle()->damage); }
};

// Calls the damage step alone and follows one victim through its scalings. The steps at 15 % and
// 30 % of health are tested on both sides of the limit, because the limit itself belongs to the
// lower band.
TEST_F(HitResolve, DamageAndItsScalings) {
    struct Case {
        const char* name;
        uint8_t damage, attack_class, chip, guarded, combo_hits, counter;
        uint16_t custom_combo;
        int16_t health;
        int16_t want;
    };
    // Results are cut to whole numbers. Combo hit n past the fifth keeps (29 - n) / 24: hit 6
    // gives 1000 x 23 / 24 = 958, hit 20 gives 375. In a custom combo, hit 3 gives 1000 x 7 / 10 =
    // 700, then 80 % makes 560. The floor of 100 lifts row 2's chip, 200 / 8 = 25, and its
    // twentieth hit, 200 x 9 / 24 = 75.
    const Case cases[] = {
        {"plain: row 10 is 1000", 10, 0, 0, 0, 1, 0, 0, 10000, 1000},
        {"row 0 does nothing", 0, 0, 0, 0, 1, 0, 0, 10000, 0},
        {"row 0 skips every scaling, even a counter", 0, 0, 0, 0, 1, 1, 0, 1000, 0},
        {"guarded with chip 0 does nothing", 10, 0, 0, 1, 1, 0, 0, 10000, 0},
        {"guarded with chip takes an eighth", 10, 0, 1, 1, 1, 0, 0, 10000, 125},
        {"an eighth of a small hit is at least 100", 2, 0, 1, 1, 1, 0, 0, 10000, 100},
        {"the fifth combo hit is whole", 10, 0, 0, 0, 5, 0, 0, 10000, 1000},
        {"the sixth combo hit: 23/24", 10, 0, 0, 0, 6, 0, 0, 10000, 958},
        {"the twentieth combo hit: 9/24", 10, 0, 0, 0, 20, 0, 0, 10000, 375},
        {"never below 100", 2, 0, 0, 0, 20, 0, 0, 10000, 100},
        {"a super is not scaled by the combo", 10, 2, 0, 0, 20, 0, 0, 10000, 1000},
        {"custom combo: (10 - n) / 10, then 80 %", 10, 0, 0, 0, 3, 0, 30, 10000, 560},
        {"counter hit: 120 %", 10, 0, 0, 0, 1, 1, 0, 10000, 1200},
        {"exactly 15 % of the health: 75 %", 10, 0, 0, 0, 1, 0, 0, 1500, 750},
        {"one above 15 %: 90 %", 10, 0, 0, 0, 1, 0, 0, 1501, 900},
        {"exactly 30 %: 90 %", 10, 0, 0, 0, 1, 0, 0, 3000, 900},
        {"one above 30 %: whole", 10, 0, 0, 0, 1, 0, 0, 3001, 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        row()[HIT_DAMAGE] = c.damage;
        row()[HIT_CLASS] = c.attack_class;
        row()[HIT_CHIP] = c.chip;
        // A reaction of 0xFF means the hit was guarded, and that sends the damage down the chip
        // path. With 0 the chip byte plays no part.
        fighter(1)->hit_reaction = c.guarded ? 0xFF : 0;
        fighter(1)->combo_hits = c.combo_hits;
        fighter(1)->counter_hit = c.counter;
        // This is health before the hit, and the low-health scaling reads it against the maximum
        // of 10000: 1500 is exactly 15 %, so 1000 becomes 750.
        fighter(1)->health = c.health;
        fighter(0)->custom_combo_time = c.custom_combo;
        // The running total for the victim's side is cleared so that each case stands for a fresh
        // combo.
        battle()->combo_damage[1] = 0;
        touch_player_1();
        hit_apply_damage(record(0), record(1));
        EXPECT_EQ(damage(), c.want);
        EXPECT_EQ(int16_t(battle()->last_damage[1]), c.want);
        EXPECT_EQ(fighter(1)->health, c.health - c.want);
        EXPECT_EQ(battle()->damage_mark, 1);
    }
}

// Covers the factors that come from the attacker or from the game, with the victim kept at full
// health so that its own low-health scaling stays out of the result.
TEST_F(HitResolve, TheAttackersRatioGrooveAndHealthAndTheSetting) {
    struct Case {
        const char* name;
        uint8_t ratio, groove, setting;
        int16_t meter, max_mode, attacker_health;
        int16_t want;
    };
    // Every row starts from 1000, so the wanted value is the percentage times ten. Ratio 1 is the
    // neutral value here, which is why the rows that test something else carry it.
    const Case cases[] = {
        {"ratio 0: 82 %", 0, 0, 1, 0, 0, 10000, 820},
        {"ratio 2: 117 %", 2, 0, 1, 0, 0, 10000, 1170},
        {"groove 0, meter 56: 101 %", 1, 0, 1, 56, 0, 10000, 1010},
        {"groove 0, meter 168: 105 %", 1, 0, 1, 168, 0, 10000, 1050},
        {"groove 4 in max mode: 120 %", 1, 4, 1, 0, 5, 10000, 1200},
        {"groove 4 out of max mode", 1, 4, 1, 0, 0, 10000, 1000},
        {"attacker at 15 %: 110 %", 1, 0, 1, 0, 0, 1500, 1100},
        {"attacker at 30 %: 105 %", 1, 0, 1, 0, 0, 3000, 1050},
        {"setting 0: 80 %", 1, 0, 0, 0, 0, 10000, 800},
        {"setting 3: 140 %", 1, 0, 3, 0, 0, 10000, 1400},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        row()[HIT_DAMAGE] = 10;
        fighter(0)->current_ratio_extra = c.ratio;
        fighter(0)->groove = int8_t(c.groove);
        fighter(0)->meter = c.meter;
        fighter(0)->max_mode = c.max_mode;
        fighter(0)->health = c.attacker_health;
        game()->damage_level_setting = c.setting;
        // Refilled for each case: left alone, the hits would add up and bring the victim down to
        // the 30 % band, where its own scaling would change the damage.
        fighter(1)->health = 10000;
        touch_player_1();
        hit_apply_damage(record(0), record(1));
        EXPECT_EQ(damage(), c.want);
    }
}

// Every case deals 750 to a victim with 500 left, so each would be a knock-out unless a rule stops
// it. A rule either holds health at 0 or leaves the 500 untouched, and only the real knock-out
// ends at -1.
TEST_F(HitResolve, KnockOutsAndTheRulesThatStopHealthAtZero) {
    struct Case {
        const char* name;
        uint8_t damage, attack_class, no_knockouts, life, demo;
        int16_t health_after;
        int knocked_out;
    };
    const Case cases[] = {
        {"a knock-out", 10, 0, 0, 0, 0, -1, 1},
        {"no knock-outs", 10, 0, 1, 0, 0, 0, 0},
        {"life setting 1", 10, 0, 0, 1, 0, 0, 0},
        {"life setting 2", 10, 0, 0, 2, 0, 0, 0},
        {"life setting 3: the damage is not taken", 10, 0, 0, 3, 0, 500, 0},
        {"a class 3 attack", 10, 3, 0, 0, 0, 0, 0},
        {"damage bit 7", 0x8A, 0, 0, 0, 0, 0, 0},
        {"demo play: recorded, not taken", 10, 0, 0, 0, 1, 500, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fighter_calls().clear();
        // In 0x8A, bit 7 is the no-knock-out flag and the low seven bits are still row 10, so that
        // case deals the same 750 as the others.
        row()[HIT_DAMAGE] = c.damage;
        row()[HIT_CLASS] = c.attack_class;
        game()->no_knockouts = c.no_knockouts;
        // Index 1 is the victim's side. Settings 1 and 2 stop health at 0, while 3 leaves it as it
        // was.
        game()->life_setting[1] = c.life;
        game()->mode_flags = c.demo ? 64 : 96; // the attract task's fight, or a game
        fighter(1)->health = 500;
        fighter(1)->health_shown = 500;
        fighter(1)->hit_reaction = 0;
        fighter(1)->reaction_extra = 0;
        // Starts set so that the knock-out can be seen clearing it; the levels below start at 1,
        // 0, 0, 0 for the same reason, to show the move into the hit reaction.
        fighter(1)->guard_crushed = 1;
        fighter_set_levels(record(1), 1, 0, 0, 0);
        touch_player_1();
        hit_apply_damage(record(0), record(1));
        // Checked in all cases, including those where health does not move: the damage is worked
        // out and recorded before the rules decide whether it is taken.
        EXPECT_EQ(int16_t(battle()->last_damage[1]), 750) << "75 % at 5 % of the health";
        EXPECT_EQ(fighter(1)->health, c.health_after);
        EXPECT_EQ(fighter(1)->reaction_extra, c.knocked_out) << "the knock-out reaction";
        if (c.knocked_out) {
            EXPECT_EQ(fighter(1)->health_shown, -1);
            EXPECT_EQ(fighter(1)->guard_crushed, 0);
            EXPECT_EQ(fighter(1)->state[1], 1);
        }
    }
    // A victim already knocked out takes nothing more; neither does a frozen game.
    fighter(1)->health = -1;
    // Cleared first so that a call which got as far as marking damage would show. With the
    // victim's health at -1 the mark has to stay 0.
    battle()->damage_mark = 0;
    hit_apply_damage(record(0), record(1));
    EXPECT_EQ(battle()->damage_mark, 0);
    fighter(1)->health = 500;
    game()->controls_frozen = 1;
    hit_apply_damage(record(0), record(1));
    EXPECT_EQ(fighter(1)->health, 500);
}

// Uses one very large hit for two limits: the combo total's ceiling and the exact health at which
// a hit counts as a knock-out.
TEST_F(HitResolve, ComboDamageSaturatesAndWouldKnockOutAsksWithoutHurting) {
    row()[HIT_DAMAGE] = 100; // 100 x 100 a hit
    // 0x7F00 is 32512, and 10000 more makes 42512. That does not fit a signed 16-bit value and
    // would read as negative, so the total stops at 0x7FFF.
    battle()->combo_damage[1] = 0x7F00;
    fighter(1)->combo_hits = 1;
    touch_player_1();
    hit_apply_damage(record(0), record(1));
    EXPECT_EQ(int16_t(battle()->combo_damage[1]), 0x7FFF);
    // A hit that leaves exactly 0 is not a knock-out: 10000 - 10000 = 0 survives, while 9999 -
    // 10000 = -1 does not.
    fighter(1)->health = 10000;
    EXPECT_EQ(hit_would_knock_out(record(0), 1), 0);
    fighter(1)->health = 9999;
    EXPECT_EQ(hit_would_knock_out(record(0), 1), 1);
    EXPECT_EQ(damage(), 10000);
    EXPECT_EQ(fighter(1)->health, 9999) << "only asked";
    game()->life_setting[0] = 2;
    EXPECT_EQ(hit_would_knock_out(record(0), 1), 0) << "the attacker's own life setting refuses";
}

// Both fighters stand in reach of each other with attack frames showing, so one call has to find
// both hits before it applies either. If the first hit cancelled the second attack, player 0 would
// lose no health.
TEST_F(HitResolve, ATradeHitsBothInOneFramePlayerZerosHitFirst) {
    place(0, 0, 0, 1);
    place(1, 40, 0, 0);
    anim_set_fighter(record(0), 0, ANIM_ATTACKS);
    anim_set_fighter(record(1), 0, ANIM_ATTACKS);
    // The two rows differ in damage and in freeze row, so each result below can be traced to the
    // hit that caused it.
    row(0)[HIT_DAMAGE] = 10;
    row(1)[HIT_DAMAGE] = 20;
    row(0)[HIT_FREEZE_ROW] = 5;
    row(1)[HIT_FREEZE_ROW] = 7;
    hit_resolve_frame();
    EXPECT_EQ(fighter(1)->health, 9000);
    EXPECT_EQ(fighter(0)->health, 8000);
    EXPECT_EQ(damage(), 2000) << "player 1's hit on player 0 is processed second";
    EXPECT_EQ(fighter(0)->hit_id_taken, 5) << "each took the other's hit id";
    EXPECT_EQ(fighter(1)->hit_id_taken, 5);
    EXPECT_EQ(fighter(0)->combo_hits, 1);
    EXPECT_EQ(fighter(1)->combo_hits, 1);
    // Each hit sets the freeze of both fighters. Row 5 from the first hit is therefore overwritten
    // by row 7 from the second, for both sides.
    EXPECT_EQ(fighter(0)->hit_freeze, 7) << "player 1's hit was the last to set player 0's freeze";
    EXPECT_EQ(fighter(1)->hit_freeze, 7);
    EXPECT_EQ(fighter(0)->impacts, 1);
    EXPECT_EQ(fighter(1)->impacts, 1);
    EXPECT_EQ(fighter(1)->state[1], 1) << "both in the hit reaction's levels";
    EXPECT_EQ(fighter(0)->state[1], 1);
}

// Runs the whole frame, not just the damage step, because the freeze is set when a hit is
// processed. Attacker and victim are checked separately even though these rows give them equal
// values.
TEST_F(HitResolve, HitStopFollowsTheFreezeRows) {
    struct Case {
        const char* name;
        int8_t freeze_row;
        uint16_t custom_combo;
        uint8_t crushed;
        uint8_t attacker, victim;
    };
    // Halving drops the remainder, so 9 becomes 4 in a custom combo. A crushed guard raises the 9
    // to 16. Row 127 and the missing row both end at no freeze.
    const Case cases[] = {
        {"row 9: its own number", 9, 0, 0, 9, 9},
        {"row 32: 2 and 2 on a hit", 32, 0, 0, 2, 2},
        {"no row", -1, 0, 0, 0, 0},
        {"halved in custom combo", 9, 30, 0, 4, 4},
        {"a crushed guard: at least 16", 9, 0, 1, 16, 16},
        {"row 127: zero in the table", 127, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        place(0, 0, 0, 1);
        place(1, 40);
        anim_set_fighter(record(0), 0, ANIM_ATTACKS);
        anim_set_fighter(record(1), 0, 0);
        // The last case's hit left the victim in its reaction levels, so it is put back to the
        // normal ones before the next hit.
        fighter_set_levels(record(1), 1, 0, 0, 0);
        row()[HIT_DAMAGE] = 1;
        // The row is stored as a byte, so -1 goes in as 0xFF and means that no freeze row is set.
        row()[HIT_FREEZE_ROW] = uint8_t(c.freeze_row);
        fighter(0)->custom_combo_time = c.custom_combo;
        fighter(1)->guard_crushed = c.crushed;
        // A fighter remembers the id of the hit it last took and is not hit by that id again.
        // Without this reset only the first case would connect.
        fighter(1)->hit_id_taken = 0;
        fighter(1)->health = 10000;
        hit_resolve_frame();
        EXPECT_EQ(fighter(0)->hit_freeze, c.attacker);
        EXPECT_EQ(fighter(1)->hit_freeze, c.victim);
    }
}

// Follows the hit from the box test to its visible results: the contact point kept on the victim
// and the sparks made from the row's bytes.
TEST_F(HitResolve, TheContactPointIsMidwayToTheNearestTouchedBox) {
    obj_pool_init(); // room for the sparks
    place(0, 0, 0, 1);
    place(1, 40);
    anim_set_fighter(record(0), 0, ANIM_ATTACKS);
    row()[HIT_SHAKE] = 2;
    row()[HIT_SPARK] = 1;
    row()[HIT_SOUND] = 3;
    hit_resolve_frame();
    // Attack centre (30, 50), body centre (40, 40).
    EXPECT_EQ(int16_t(fighter(1)->contact_point_x), 35);
    // Halfway between 50 and 40. The x of 35 above comes the same way, from 30 and 40.
    EXPECT_EQ(int16_t(fighter(1)->contact_point_y), 45);
    EXPECT_GT(effects_of_kind(47), 0) << "the hit's spark pieces";
    EXPECT_EQ(fighter(1)->hit_id_taken, 5) << "the decision took the row's hit id";
}

// Checks what a single hit gives the attacker and takes from the victim. Both totals start at 0 in
// every case, so the wanted values are the changes themselves.
TEST_F(HitResolve, GroovePointsOfAHitFollowTheirTables) {
    struct Case {
        const char* name;
        uint8_t strength, attack_class, victim_attacking;
        int32_t attacker_points, victim_points;
    };
    // In these rows the victim's loss goes with the attack class: 500 for class 0, 300 for class 1
    // and 200 for class 2. Strength changes nothing there, as the first two rows show.
    const Case cases[] = {
        {"a light hit on a standing victim", 0, 0, 0, 500, -500},
        {"a heavy hit on an attacking victim", 2, 0, 1, 1001, -500},
        {"a special", 0, 1, 0, 500, -300},
        {"a medium super", 1, 2, 0, 500, -200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fighter(0)->groove_points = 0;
        fighter(1)->groove_points = 0;
        fighter(0)->attack_strength = c.strength;
        row()[HIT_CLASS] = c.attack_class;
        row()[HIT_DAMAGE] = 1;
        fighter(1)->health = 10000;
        // Makes the hit the first of its combo in every case, so earlier cases do not count
        // towards it.
        fighter(1)->combo_hits = 0;
        fighter(1)->hit_id_taken = 0; // the last case's hit id would not hit again
        fighter_set_levels(record(1), 1, 0, 0, 0);
        fighter_set_levels(record(0), 1, 0, 0, 0);
        place(0, 0, 0, 1);
        place(1, 40);
        anim_set_fighter(record(0), 0, ANIM_ATTACKS);
        anim_set_fighter(record(1), 0, c.victim_attacking ? uint32_t(ANIM_ATTACKS) : 0u);
        fighter(1)->faces_right = 1; // facing away: its attack reaches the other way
        hit_resolve_frame();
        EXPECT_EQ(fighter(0)->groove_points, c.attacker_points);
        EXPECT_EQ(fighter(1)->groove_points, c.victim_points);
        EXPECT_EQ(gmem_score_values()[0], 1);
    }
}

// Checks a countdown that runs only while nobody has been hit. At 0 it is loaded with 300, and
// each later frame takes one off.
TEST_F(HitResolve, AfterThreeHundredFramesWithoutAHitTheCrowdCalls) {
    game()->match_frames_capped = 300;
    game()->first_hit = 0;
    game()->crowd_timer = 0;
    // The fighters stand 200 apart, out of reach, so that no frame in the loop can land the first
    // hit.
    place(0, -100, 0, 1);
    place(1, 100);
    hit_resolve_frame();
    EXPECT_EQ(game()->crowd_timer, 300);
    for (int i = 0; i < 300; ++i)
        hit_resolve_frame();
    EXPECT_EQ(game()->crowd_timer, 0);
    hit_resolve_frame();
    EXPECT_EQ(game()->crowd_timer, 300) << "every 301 frames until the first hit";
    // Once the first hit is recorded, a timer at 0 stays at 0 and is not loaded again.
    game()->first_hit = 1;
    game()->crowd_timer = 0;
    hit_resolve_frame();
    EXPECT_EQ(game()->crowd_timer, 0);
}

} // namespace

namespace {

TEST_F(HitResolve, MeterGainsFollowTheCurrentMeterRule) {
    // A groove 5 victim gains by its health: worked out before the damage under the current
    // rule (1500 of 1800: above half, 10 + 2), after it without (500: a quarter to half, 12 x
    // 110%).
    struct Case {
        uint32_t rules;
        int victim_meter;
    };
    // Without the rule, 12 x 110 % = 13.2 is cut to 13. With it, 10 + 2 = 12. That difference of
    // one shows on which side of the damage the gain was worked out.
    const Case cases[] = {
        {port_rules | RULE_CURRENT_METER, 12},
        {port_rules & ~uint32_t(RULE_CURRENT_METER), 13},
    };
    // The rules are global, so they are kept here and put back at the end; otherwise later tests
    // would run under the last case's rules.
    const uint32_t kept = port_rules;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.rules);
        port_rules = c.rules;
        row()[HIT_DAMAGE] = 10;
        touch_player_1();
        // Processing is called directly, without the step that decides who was hit, so the test
        // fills in the attacker itself.
        fighter(1)->hit_by = record(0);
        fighter(1)->groove = 5;
        fighter(1)->meter = 0;
        fighter(1)->max_mode = 0;
        fighter(1)->max_health = 1800;
        // 1500 of 1800 is above the 30 % band, so the hit is a whole 1000 and leaves 500, about 28
        // % of the maximum.
        fighter(1)->health = 1500;
        hit_process(record(0), record(1));
        EXPECT_EQ(int16_t(battle()->last_damage[1]), 1000) << "the damage between them";
        EXPECT_EQ(fighter(1)->health, 500);
        EXPECT_EQ(fighter(1)->meter, c.victim_meter);
    }
    port_rules = kept;
}

// A shot uses the fighter layout and is resolved by its own call. The victim loses health as from
// any hit, while the contact is credited to the shot's owner.
TEST_F(HitResolve, AShotHitsTheOtherSidesFighterAndLosesAHit) {
    obj_shot_pool_init();
    struct Case {
        const char* name;
        uint8_t goes_on;
        int16_t hits;
        uint8_t level0, level1, connected, spent;
    };
    // Health serves as the shot's hit counter. From 1 it loses a hit and stays alive at level 1;
    // from 0 the same hit ends it, at level 2. A shot that goes on stays alive too, but is marked
    // spent.
    const Case cases[] = {
        {"a shot with hits left", 0, 1, 1, 1, 1, 0},
        {"its last hit ends it", 0, 0, 2, 0, 1, 0},
        {"a shot that goes on is spent", 1, 1, 1, 0, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fighter* s = reinterpret_cast<Fighter*>(obj_alloc_shot(nullptr, SHOT_LIST_BYTE, 0));
        ASSERT_NE(s, nullptr);
        FighterView* v = view(s);
        v->active = 1;
        v->collides = 1;
        v->state[0] = 1;
        v->owner_side = 0;
        v->faces_right = 1;
        v->goes_on = c.goes_on;
        v->health = c.hits;
        v->x_fixed = 0;
        v->frame = fighter(0)->frame;
        // The shot borrows its owner's hit data, so the bytes written through row() apply to the
        // shot's hit as well.
        v->hit_data = fighter(0)->hit_data;
        v->fighter_mark = 0;
        // The owner is put into the attack only to borrow its frame for the shot, then returned to
        // animation 0 so that it is not attacking itself.
        anim_set_fighter(record(0), 0, ANIM_ATTACKS);
        v->frame = fighter(0)->frame; // an attacking frame: hit row 1
        anim_set_fighter(record(0), 0, 0);
        // The owner stands at -200, far from the victim at 40, which leaves the shot at 0 as the
        // only thing that can hit.
        place(0, -200, 0, 1);
        place(1, 40);
        fighter(1)->health = 10000;
        row()[HIT_DAMAGE] = 10;
        hit_resolve_shots();
        EXPECT_EQ(fighter(1)->health, 9000);
        EXPECT_EQ(fighter(1)->contact_mark, 1);
        EXPECT_EQ(fighter(0)->contact, 1) << "the owner's contact";
        EXPECT_EQ(v->collides, 2);
        EXPECT_EQ(v->state[0], c.level0);
        EXPECT_EQ(v->state[1], c.level1);
        EXPECT_EQ(v->connected, c.connected);
        EXPECT_EQ(v->attack_spent, c.spent);
        // Given back after every case, so each one starts with a newly allocated shot.
        obj_free_shot(reinterpret_cast<Shot*>(s));
    }
}

// Fighter 8 without its mask takes a quarter more and deals 5 % more (before its own 95 %); the
// marks its worn pieces read are cleared by a reset.
TEST_F(HitResolve, Fighter8WithoutItsMaskTakesAndDealsMore) {
    struct Case {
        const char* name;
        uint8_t attacker, victim, mask_worn;
        int16_t want;
    };
    // The two attacker factors are applied in turn: 1000 x 105 % = 1050, then 95 % gives 997.5,
    // cut to 997. With the mask only the 95 % applies.
    const Case cases[] = {
        {"a masked fighter 8 hit", 3, 8, 1, 1000},
        {"a maskless fighter 8 hit: 125 %", 3, 8, 0, 1250},
        {"a masked fighter 8 hitting: 95 %", 8, 12, 1, 950},
        {"a maskless fighter 8 hitting: 105 %, then 95 %", 8, 12, 0, 997},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fighter(0)->character = c.attacker;
        fighter(1)->character = c.victim;
        fighter(0)->mask_worn = fighter(1)->mask_worn = c.mask_worn;
        row()[HIT_DAMAGE] = 10;
        fighter(1)->health = 10000;
        touch_player_1();
        hit_apply_damage(record(0), record(1));
        EXPECT_EQ(damage(), c.want);
    }
    fighter(1)->character = 8;
    // 257 is 0x0101, one bit in each of two bytes, so the reset has to clear both to reach 0.
    fighter(1)->reaction_marks = 257;
    fighter_reset_action_state(record(1));
    EXPECT_EQ(fighter(1)->reaction_marks, 0);
}

} // namespace
