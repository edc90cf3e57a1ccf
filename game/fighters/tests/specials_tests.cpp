// Special and super starts with builder fighters: the permission, reversal and cancel tests,
// the meter tests and super levels by groove, and moves started from their commands through
// the two-fighter harness.
#include "game/fighters/fighter_meter.h"
#include "game/fighters/fighter_specials.h"
#include "game/fighters/tests/descriptor_row.h"
#include "game/fighters/fighter_views.h"
#include "game/fighters/tests/hit_fixture.h"
#include "game/testkit/kit_fight.h"
#include "base/run_words.h"

namespace {

// Sets up fighters field by field and checks which special, super, cancel, taunt and counter
// attack starts the game allows and what each start leaves behind. Table tests write side 0's
// record, call one check and compare its answer and the fields it changed; because the record
// carries over between rows, each row must write what its check depends on. The harness tests
// instead press real commands over several frames and let the descriptor row's command check start
// the move. The four state levels tie both kinds together: the third is 5 in a ground attack, 7 in
// a special and 8 in a super.
class Specials : public HitBoxes {
  protected:
    void SetUp() override {
        HitBoxes::SetUp();
        fighter_set_levels(record(0), 1, 0, 0, 0);
        fighter_set_levels(record(1), 1, 0, 0, 0);
        set_random(0x1234);
    }
    // Keeps the first level at 1, as in the set-up, so tables vary only the other three. They line
    // up with state[1], state[2] and state[3]: levels(0, 7, 0) gives the bytes 1, 0, 7, 0 that a
    // started special is compared with below.
    static void levels(uint8_t r1, uint8_t r2, uint8_t r3) { fighter_set_levels(record(0), 1, r1, r2, r3); }
};

TEST_F(Specials, AReversalWindowAllowsAStartFromAnyStateAndMarksTheReversal) {
    struct Case {
        const char* name;
        uint8_t r1, r2, window, jump_kind, round_result, frozen;
        int allowed, reversal;
    };
    const Case cases[] = {
        {"the hit-stun recovery with the window", 1, 2, 1, 0, 0, 0, 1, 1},
        {"the same state without it", 1, 2, 0, 0, 0, 0, 0, 0},
        {"the window after a small jump", 1, 2, 1, 255, 0, 0, 0, 0},
        {"the window once the round's result is set", 1, 2, 1, 0, 1, 0, 0, 0},
        {"the window while the controls are frozen", 1, 2, 1, 0, 0, 1, 0, 0},
        {"standing, no window: allowed, no reversal", 0, 0, 0, 0, 0, 0, 1, 0},
    };
    // The open window replaces the state test only: state 1, 2 is refused without it and allowed
    // with it, but a small jump, a decided round or frozen controls still refuse.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        levels(c.r1, c.r2, 0);
        FighterView* f = fighter(0);
        f->reversal_window = c.window;
        f->reversal = 0;
        f->jump_kind = c.jump_kind;
        f->round_result = c.round_result;
        game()->controls_frozen = c.frozen;
        // The counters and flags start nonzero so that a clear can be seen. Each later sum is zero
        // only if both of its fields were cleared.
        f->juggle_count = f->combo_hits = 3;
        f->crouching = f->invulnerable = 1;
        // The check must draw no random numbers, allowed or refused. An extra draw would shift
        // every later draw from the same sequence.
        const uint16_t kept = random_pair();
        EXPECT_EQ(fighter_may_start_special(record(0)), c.allowed);
        EXPECT_EQ(f->reversal, c.reversal);
        if (c.allowed) {
            EXPECT_EQ(f->reversal_window, 0);
            EXPECT_EQ(f->crouching + f->invulnerable, 0);
        }
        // The juggle and combo counts are cleared even when the start is refused, as long as the
        // window was open: the small jump row answers 0 and still expects both at zero. With no
        // window and no permission nothing is asserted about them.
        if (c.window || c.allowed) {
            EXPECT_EQ(f->juggle_count + f->combo_hits, 0);
        }
        EXPECT_EQ(draws_since(kept), 0);
    }
}

// The answer tells which rule let the move through: 1 custom combo, 2 a cancel after contact, 3
// the hit row, 4 an open window, 5 a free state, and 0 none. The kind asked for is 0 for a special
// and 1 for a super. The test call also leaves cancel_kind at 2 for a super out of a connected
// special and at 1 for groove 0's chain out of a super.
TEST_F(Specials, TheCancelTestByStateWindowAndContact) {
    struct Case {
        const char* name;
        uint8_t r2, r3;
        int kind;
        uint8_t window_a, window_b, can_special, can_super, connected, combo_time, dizzied, row_cancel,
            strength;
        int8_t throw_role;
        int answer, cancel_kind;
    };
    const Case cases[] = {
        {"a heavy attack with no windows", 5, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0},
        {"the special cancel before contact", 5, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 2, 0, 0, 0},
        {"the special cancel after contact", 5, 0, 0, 0, 0, 1, 0, 1, 0, 0, 0, 2, 0, 2, 0},
        {"the special cancel while a throw holds", 5, 0, 0, 0, 0, 1, 0, 1, 0, 0, 0, 2, 1, 0, 0},
        {"an open special window", 5, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4, 0},
        {"the super's window is closed", 5, 0, 1, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
        {"an open window, dizzied", 5, 0, 0, 4, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0},
        {"a jump attack's window", 3, 3, 1, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 4, 0},
        {"a roll's window", 10, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4, 0},
        {"custom combo: a ground attack", 5, 0, 0, 0, 0, 0, 0, 0, 30, 0, 0, 2, 0, 1, 0},
        {"custom combo: a connected jump attack", 3, 3, 0, 0, 0, 0, 0, 1, 30, 0, 0, 0, 0, 1, 0},
        {"custom combo: a jump attack that missed", 3, 3, 0, 0, 0, 0, 0, 0, 30, 0, 0, 0, 0, 0, 0},
        {"custom combo's last frame counts no more", 5, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 2, 0, 0, 0},
        {"the hit row allows it", 5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 3, 0},
        {"standing free", 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 5, 0},
        {"standing, dizzied", 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0},
        {"a dash is free", 16, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 5, 0},
        {"a special is busy", 7, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0},
        {"a super after a connected special", 7, 0, 1, 0, 0, 0, 1, 1, 0, 0, 0, 0, 0, 2, 2},
        {"a special never cancels a special", 7, 0, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0, 0, 0, 0},
        {"groove 0's super chain at level 1", 8, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 1, 0, 2, 1},
        {"no chain from level 2", 8, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0},
    };
    // The hit row is shared data, so the const is cast away to set its byte 30. That byte is 1 in
    // every case; the row_cancel column works only through the animation the fighter is put on,
    // ANIM_ATTACKS or 0.
    uint8_t* row = const_cast<uint8_t*>(hit_data_row(record(0), 1));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        levels(0, c.r2, c.r3);
        anim_set_fighter(record(0), 0, c.row_cancel ? uint32_t(ANIM_ATTACKS) : 0u);
        row[30] = 1;
        FighterView* f = fighter(0);
        f->groove = 0;
        f->attack_window_a = c.window_a;
        f->attack_window_b = c.window_b;
        f->can_special_cancel = c.can_special;
        f->can_super_cancel = c.can_super;
        f->connected = c.connected;
        f->contact = 0;
        f->custom_combo_time = c.combo_time;
        f->dizzied = c.dizzied;
        f->attack_strength = c.strength;
        f->throw_role = c.throw_role;
        f->cancel_kind = 0;
        f->jump_kind = 0;
        fighter_rate_one(f);
        // No case expects 9, so it shows that the first call only asks. The second call gives the
        // same answer but may write the field, so it starts again from 0.
        f->cancel_kind = 9;
        EXPECT_EQ(fighter_cancel_possible(record(0), c.kind), c.answer) << "the answer without its write";
        EXPECT_EQ(f->cancel_kind, 9);
        f->cancel_kind = 0;
        EXPECT_EQ(fighter_cancel_test(record(0), c.kind), c.answer);
        EXPECT_EQ(f->cancel_kind, c.cancel_kind);
    }
    // Outside the normal situation, or after a small jump, nothing cancels.
    levels(0, 0, 0);
    // Standing is the state the table answers with 5, so the refusal here comes from the jump
    // kind. That is then put back to 0 before the first of the varied levels is raised, so the two
    // refusals do not hide each other.
    fighter(0)->jump_kind = 255;
    EXPECT_EQ(fighter_cancel_test(record(0), 0), 0);
    fighter(0)->jump_kind = 0;
    levels(1, 0, 0);
    EXPECT_EQ(fighter_cancel_test(record(0), 0), 0);
}

TEST_F(Specials, NoSuperInASmallJumpsAirTimeNorOnceTheRoundIsDecided) {
    struct Case {
        const char* name;
        uint8_t r2, r3, airborne, jump_kind, round_result;
        int air_super, ground_super;
    };
    const Case cases[] = {
        {"a normal jump rising", 3, 1, 1, 0, 0, 1, 0},
        {"a small jump rising", 3, 1, 1, 255, 0, 0, 0},
        {"the jump's landing step", 3, 2, 1, 0, 0, 0, 0},
        {"standing", 0, 0, 0, 0, 0, 0, 1},
        {"standing, the round decided", 0, 0, 0, 0, 1, 0, 0},
        {"a normal jump, the round decided", 3, 1, 1, 0, 1, 0, 0},
    };
    // Both checks run on every row because they must not overlap: a rising normal jump, levels 3
    // and 1, allows the air super and refuses the ground one, and standing does the reverse. At
    // the landing step, levels 3 and 2, neither is allowed although the fighter still counts as
    // airborne.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        levels(0, c.r2, c.r3);
        fighter(0)->airborne = c.airborne;
        fighter(0)->jump_kind = c.jump_kind;
        fighter(0)->round_result = c.round_result;
        // With the window closed, a reversal cannot let a start through, so the levels, the jump
        // kind and the round's result decide alone.
        fighter(0)->reversal_window = 0;
        EXPECT_EQ(cmd_air_super_allowed(record(0)), c.air_super);
        fighter(0)->jump_kind = c.jump_kind; // the refusals' clears leave it
        EXPECT_EQ(fighter_may_start_super(record(0)), c.ground_super);
    }
}

// Permission and level are separate questions. In groove 0, heavy asks for level 2 and the gauge
// limits it: 168 gives 2, 120 gives 1 and 100 gives 0. The level routine does not refuse anything:
// groove 2 at 191 allows no super, yet the level still comes out as 2, so a caller must ask for
// permission first.
TEST_F(Specials, TheMeterTestsAndTheSuperLevelByGroove) {
    struct Case {
        const char* name;
        int8_t groove;
        int meter, max_mode, health, button_level;
        int allows, top, level;
    };
    const Case cases[] = {
        {"0 at 120, heavy: level 1", 0, 120, 0, 1000, 2, 1, 0, 1},
        {"0 at 100, heavy: level 0", 0, 100, 0, 1000, 2, 1, 0, 0},
        {"0 full, heavy", 0, 168, 0, 1000, 2, 1, 1, 2},
        {"0 at 55", 0, 55, 0, 1000, 0, 0, 0, 0},
        {"1 at 72", 1, 72, 0, 1000, 2, 1, 0, 0},
        {"2 below full", 2, 191, 0, 1000, 2, 0, 0, 2},
        {"2 full", 2, 192, 0, 1000, 0, 1, 1, 2},
        {"3 in danger", 3, 0, 0, 100, 2, 1, 0, 0},
        {"3 in danger and max mode", 3, 50, 1, 100, 0, 1, 1, 2},
        {"3 healthy", 3, 100, 0, 1000, 2, 0, 0, 0},
        {"4 at 72", 4, 72, 0, 1000, 2, 1, 0, 0},
        {"4 in max mode", 4, 100, 300, 1000, 0, 1, 1, 2},
        {"5 without max mode", 5, 60, 0, 1000, 2, 0, 0, 2},
        {"5 in max mode", 5, 0, 900, 1000, 0, 1, 1, 2},
        {"a groove past the table", 6, 168, 1, 100, 1, 0, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FighterView* f = fighter(0);
        f->groove = c.groove;
        f->meter = int16_t(c.meter);
        f->max_mode = int16_t(c.max_mode);
        f->health = int16_t(c.health);
        // Puts the danger line between the two health values in the table: 100 is in danger and
        // 1000 is not. Only the groove 3 rows turn on this; the groove past the table is refused
        // even at 100.
        f->danger_health = 200;
        f->custom_combo_time = 0;
        EXPECT_EQ(fighter_meter_allows_super(record(0)), c.allows);
        EXPECT_EQ(fighter_meter_allows_top_super(record(0)), c.top);
        // The field starts at the level asked for, so a row such as groove 1 at 72, asked 2 and
        // expecting 0, shows that the routine lowers it. Groove 2 full, asked 0 and expecting 2,
        // shows that it can raise it too.
        f->attack_strength = uint8_t(c.button_level);
        fighter_take_super_level(record(0), c.button_level);
        EXPECT_EQ(f->attack_strength, c.level);
    }
    // The command's start routine: heavy kick asks for level 2.
    CommandInput input = {};
    input.matched = 0x40;
    fighter(0)->groove = 0;
    fighter(0)->meter = 120;
    cmd_take_kick_level(record(0), &input);
    EXPECT_EQ(fighter(0)->attack_strength, 1);
    // The field still holds 1 from the call before, so getting 0 shows that the level is worked
    // out again from the present gauge.
    fighter(0)->meter = 100;
    cmd_take_kick_level(record(0), &input);
    EXPECT_EQ(fighter(0)->attack_strength, 0);
    // Groove 1's custom combo allows a super whatever the gauge.
    fighter(0)->groove = 1;
    fighter(0)->meter = 10;
    // Two, not one: the cancel test above already treats a combo time of 1 as over.
    fighter(0)->custom_combo_time = 2;
    EXPECT_EQ(fighter_meter_allows_super(record(0)), 1);
}

TEST_F(Specials, TheGuardCancelNeedsTheMeterAndAGuardedHitAndPaysForIt) {
    struct Case {
        const char* name;
        int8_t groove;
        int meter, max_mode;
        uint8_t reaction_type, stun_frames, crushed;
        int allowed, meter_after, max_mode_after;
    };
    const Case cases[] = {
        {"0 with 56", 0, 56, 0, 1, 0, 0, 1, 0, 0},
        {"0 with 55", 0, 55, 0, 1, 0, 0, 0, 55, 0},
        {"2 must be full", 2, 191, 0, 1, 0, 0, 0, 191, 0},
        {"3 in max mode", 3, 40, 1, 1, 0, 0, 1, 0, 0},
        {"5 over 35", 5, 36, 0, 1, 0, 0, 1, 0, 0},
        {"5 in max mode", 5, 0, 500, 1, 0, 0, 1, 0, 0},
        {"not guarding", 0, 168, 0, 0, 0, 0, 0, 168, 0},
        {"late in the guard", 0, 168, 0, 1, 6, 0, 0, 168, 0},
        {"guard-crushed", 0, 168, 0, 1, 0, 1, 0, 168, 0},
    };
    // A guard cancel needs three things at once: a guarded hit, stun_frames still low (0 passes, 6
    // does not) and a gauge the groove accepts. Groove 0 needs 56 and groove 5 more than 35 unless
    // in max mode. When max mode pays, both max mode and the meter end at zero: groove 3 goes from
    // 40 and 1 to 0 and 0.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FighterView* f = fighter(0);
        fighter_set_levels(record(0), 1, 1, 0, 0);
        f->groove = c.groove;
        f->meter = int16_t(c.meter);
        f->max_mode = int16_t(c.max_mode);
        f->reaction_type = c.reaction_type;
        f->hit_reaction = 0xFF;
        f->stun_frames = c.stun_frames;
        f->guard_crushed = c.crushed;
        f->guard_meter = 30;
        EXPECT_EQ(fighter_guard_cancel_possible(record(0)), c.allowed);
        // This must agree with the call before it. A refusal has to leave the meter as it was,
        // which is why the refused rows repeat their starting meter in meter_after.
        if (!fighter_guard_cancel_allowed(record(0))) {
            EXPECT_EQ(c.allowed, 0);
            EXPECT_EQ(f->meter, c.meter_after);
            continue;
        }
        fighter_start_counter_attack(record(0));
        // A counter attack uses the special's state, 7. The bytes are compared with an explicit
        // length because the literal contains zeros, where a string comparison would stop early.
        EXPECT_EQ(memcmp(f->state, "\x01\x00\x07\x00", 4), 0);
        EXPECT_EQ(f->reversal, 1);
        EXPECT_EQ(f->invulnerable_time, 18);
        EXPECT_EQ(f->hold_freeze, 16);
        EXPECT_EQ(fighter(1)->hold_freeze, 8);
        EXPECT_EQ(f->guard_meter, 15) << "guard meter setting 0 pays 15";
        EXPECT_EQ(f->meter, c.meter_after);
        EXPECT_EQ(f->max_mode, c.max_mode_after);
    }
}

TEST_F(Specials, TheStartMarksAndTheHitStopTable) {
    FighterView* f = fighter(0);
    // Makes the start count as a cancel out of a special, which is what the opponent's juggle
    // clear below depends on.
    f->cancel_kind = 2;
    f->connected = f->contact = 1;
    f->crouching = 1;
    fighter(1)->juggle_count = 4;
    fighter_mark_super_start(record(0));
    EXPECT_EQ(memcmp(f->state, "\x01\x00\x08\x00", 4), 0);
    EXPECT_EQ(f->cancel_blocked, 1);
    EXPECT_EQ(f->connected + f->contact + f->crouching, 0);
    EXPECT_EQ(f->attacking, 1);
    EXPECT_EQ(fighter(1)->juggle_count, 0) << "a cancel clears the opponent's juggle";
    EXPECT_EQ(reinterpret_cast<uint8_t*>(&battle()->action_started)[0], 1);
    struct Case {
        uint8_t strength;
        int freeze, short_time, long_time;
    };
    const Case cases[] = {{0, 2, 3, 4}, {1, 4, 8, 10}, {2, 6, 15, 18}, {3, 0, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.strength));
        f->attack_strength = c.strength;
        // Cleared so that nothing carries over from the strength before. The long time then
        // replaces the short one instead of adding to it: strength 1 reads 8, then 10. Strengths
        // run from 0 to 2, and 3 gives no freeze and no time.
        f->invulnerable_time = 0;
        fighter(1)->hit_freeze = 0;
        hit_set_stop_short(record(0));
        EXPECT_EQ(fighter(1)->hit_freeze, c.freeze);
        EXPECT_EQ(f->invulnerable_time, c.short_time);
        hit_set_stop_long(record(0));
        EXPECT_EQ(f->invulnerable_time, c.long_time);
        EXPECT_EQ(hit_stop_for_strength(c.strength), c.freeze);
    }
}

// ---- Through the harness: a builder fighter whose command slot checks a super and a special.
const uint16_t QCF_K[] = {2, 6, 0x2004, 0x70};
// Differs from the kick version only in the last word, the buttons accepted: 0x700 covers the
// punches, with heavy punch at 0x400, and 0x70 the kicks, with heavy kick at 0x40.
const uint16_t QCF_P[] = {2, 6, 0x2004, 0x700};
// The start callbacks receive only the fighter and the input, so the count has to be a global.
// Each test that reads it must set it to 0 first.
int g_starts;
void count_start(Fighter*, CommandInput*) {
    ++g_starts;
}
// Takes the level inside the start callback, where the matched input tells which kick was pressed
// and so which level was asked for.
void super_start(Fighter* fighter, CommandInput* input) {
    ++g_starts;
    cmd_take_kick_level(fighter, input);
}
// The super is tried first, and a start ends the check, so one command cannot start two moves. The
// second argument becomes move_number: 1 for the super and 0 for the special.
void check_moves(Fighter* fighter) {
    if (cmd_check_super(fighter, 1, QCF_K, 0, super_start)) return;
    cmd_check_special(fighter, 0, QCF_P, 1, count_start);
}

TEST(SpecialsHarness, CommandsStartASpecialAndASuperAtTheGaugesLevel) {
    kit_reset();
    KitFight fight(kit_fighter_standard(3), kit_fighter_standard(12));
    ASSERT_EQ(fight.ready(), 1);
    // Changes a copy, so the kit's plain row stays as it was. Number 3 is the fighter on side 0,
    // the side that presses the commands.
    FighterDescriptor row = *kit_plain_row(3); // the plain row
    row.command_check = check_moves;
    use_descriptor_row(3, row);
    g_starts = 0;
    // A special from standing.
    fight.press(0, kit_motion("qcf+P", fight.faces_right(0)));
    fight.run(8);
    EXPECT_EQ(memcmp(fight.fighter(0)->state, "\x01\x00\x07\x00", 4), 0);
    EXPECT_EQ(fight.fighter(0)->move_number, 0);
    EXPECT_EQ(g_starts, 1);
    // A super at 120: heavy kick gives level 1.
    fighter_set_levels(fight.record(0), 1, 0, 0, 0);
    fight.fighter(0)->attacking = 0;
    fight.fighter(0)->meter = 120;
    fight.press(0, kit_motion("qcf+HK", fight.faces_right(0)));
    fight.run(8);
    EXPECT_EQ(memcmp(fight.fighter(0)->state, "\x01\x00\x08\x00", 4), 0);
    EXPECT_EQ(fight.fighter(0)->move_number, 1);
    EXPECT_EQ(fight.fighter(0)->attack_strength, 1);
    EXPECT_EQ(g_starts, 2);
    // Below the super's price the same command starts nothing.
    fighter_set_levels(fight.record(0), 1, 0, 0, 0);
    // 40 is under the 56 that groove 0's cheapest super takes. Only the super's state is ruled out
    // afterwards, since the heavy kick press may lead to something else; the unchanged start count
    // shows that the command itself started nothing.
    fight.fighter(0)->meter = 40;
    fight.press(0, kit_motion("qcf+HK", fight.faces_right(0)));
    fight.run(8);
    EXPECT_NE(fight.fighter(0)->state[2], 8);
    EXPECT_EQ(g_starts, 2);
    kit_reset();
}

} // namespace

namespace {

// These checks are looser than the cancel test above: a ground attack, second level 5, counts as
// free and gives 5 where the cancel test gives 0. A special still needs the super cancel and a
// connected hit. With the reversal window both the ground and the air check pass, while the cancel
// kind stays 0, so that kind alone does not tell whether a start is allowed.
TEST_F(Specials, TheCancelChecksOfTheModulesByState) {
    struct Case {
        const char* name;
        uint8_t r1, r2, airborne, jump_kind, window, can_super, connected, row_cancel;
        int ground, air, kind_now, reversal;
    };
    const Case cases[] = {
        {"standing free", 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 5, 0},
        {"the hit row's cancel", 0, 5, 0, 0, 0, 0, 0, 1, 1, 0, 3, 0},
        {"a ground attack counts as free", 0, 5, 0, 0, 0, 0, 0, 0, 1, 0, 5, 0},
        {"a special does not", 0, 7, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
        {"a super after a connected special", 0, 7, 0, 0, 0, 1, 1, 0, 1, 0, 2, 0},
        {"rising in a jump", 0, 3, 1, 0, 0, 0, 0, 0, 0, 1, 5, 0},
        {"after a small jump", 0, 3, 1, 255, 0, 0, 0, 0, 0, 0, 0, 0},
        {"a hit recovery with the reversal window", 1, 2, 0, 0, 1, 0, 0, 0, 1, 1, 0, 1},
        {"a hit recovery without it", 1, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    };
    uint8_t* row = const_cast<uint8_t*>(hit_data_row(record(0), 1));
    row[30] = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FighterView* f = fighter(0);
        // Run again before each of the three checks, because an allowed start uses up the window
        // and marks the reversal. Without it the second check would see what the first one left.
        auto set = [&] {
            levels(c.r1, c.r2, 1);
            anim_set_fighter(record(0), 0, c.row_cancel ? uint32_t(ANIM_ATTACKS) : 0u);
            f->airborne = c.airborne;
            f->jump_kind = c.jump_kind;
            f->reversal_window = c.window;
            f->reversal = 0;
            f->can_super_cancel = c.can_super;
            f->connected = c.connected;
            f->contact = 0;
            f->dizzied = 0;
        };
        set();
        EXPECT_EQ(cmd_ground_cancel_allowed(record(0)), c.ground);
        EXPECT_EQ(f->reversal, c.reversal);
        set();
        EXPECT_EQ(cmd_air_cancel_allowed(record(0)), c.air);
        set();
        EXPECT_EQ(cmd_cancel_kind_now(record(0)), c.kind_now);
    }
}

TEST_F(Specials, TheFlashBeginsAtTheFramesMarkAndEndsWhenItClears) {
    KitFighter k = boxer(3);
    for (KitFrame& frame : k.banks[0][20].frames)
        frame.mark = 1;
    // One unmarked frame after a marked one gives the flash a definite end: it begins on frame 0
    // and must stop on reaching frame 1.
    k.banks[0][20].frames[1].mark = 0;
    kit_load_fighter(0, k);
    fighter_set_levels(record(0), 1, 0, 8, 0);
    anim_set_fighter(record(0), 0, 20);
    FighterView* f = fighter(0);
    fighter_begin_flash_at_mark(record(0), 0, 0);
    EXPECT_EQ(f->state[3], 1);
    EXPECT_EQ(f->super_flash, 1);
    // Static so that the lambda can count without capturing anything. It is set to 0 separately
    // because a static is initialised only once, even if the test runs again.
    static int g_next;
    g_next = 0;
    int steps = 0;
    // The fourth level is the flash's step: 0 before it, 1 during it and 2 after it. The callback
    // runs once over the three steps, not once per step. The limit of 20 keeps a flash that never
    // ends from hanging the test.
    while (f->state[3] == 1 && steps < 20) {
        fighter_step_then_end_flash(record(0), [](Fighter*) { ++g_next; });
        ++steps;
    }
    EXPECT_EQ(f->state[3], 2);
    EXPECT_EQ(f->super_flash, 0);
    EXPECT_EQ(g_next, 1);
    EXPECT_EQ(steps, 3) << "the rest of the first frame's 4, then the unmarked frame";
    // Without the mark nothing begins.
    f->state[3] = 0;
    fighter_begin_flash_at_mark(record(0), 0, 0);
    EXPECT_EQ(f->state[3], 0);
}

TEST_F(Specials, TheSpecialStateRunsTheHumansOrTheComputersSteps) {
    static int g_human, g_computer;
    g_human = g_computer = 0;
    FighterDescriptor row = *kit_plain_row(3); // the plain row
    row.special_steps = [](Fighter*) { ++g_human; };
    row.cpu_special_steps = [](Fighter*) { ++g_computer; };
    use_descriptor_row(3, row);
    levels(0, 7, 0);
    FighterView* f = fighter(0);
    f->in_special = f->special_move_flag = 1;
    // One pass for each kind of player. Both counts ending at 1 shows that each pass ran its own
    // steps and not the other's as well.
    for (uint8_t computer : {0, 1}) {
        f->computer = computer;
        fighter_state_special(record(0));
        EXPECT_EQ(f->no_throw_escape, 1);
        EXPECT_EQ(f->in_special + f->special_move_flag, 0);
    }
    EXPECT_EQ(g_human, 1);
    EXPECT_EQ(g_computer, 1);
    fighter_set_descriptor_table(nullptr);
}

TEST_F(Specials, ATauntAndACounterAttackStartFromTheirInputs) {
    // The taunt: Start with light kick held, from a free state; not attacking.
    FighterView* f = fighter(0);
    const uint16_t taunt[6] = {0x8010, 0, 0x8000, 0, 0, 0x8000};
    // Both button arrays get the same words, so the result does not depend on which of them the
    // check reads. 0x8000 is Start and 0x10 light kick.
    memcpy(f->buttons, taunt, sizeof taunt);
    memcpy(f->buttons_by_position, taunt, sizeof taunt);
    // Turns off only this rule's bit, so that the Start with light kick input is what gets tested.
    port_rules &= ~uint32_t(RULE_TAUNT_BUTTON);
    EXPECT_EQ(cmd_check_taunt(record(0), 5), 1);
    EXPECT_EQ(memcmp(f->state, "\x01\x00\x07\x00", 4), 0);
    EXPECT_EQ(f->move_number, 5);
    EXPECT_EQ(f->attacking, 0);
    // The counter attack needs the ability and a guarded hit it can cancel.
    fighter_set_levels(record(0), 1, 1, 0, 0);
    f->reaction_type = 1;
    f->hit_reaction = 0xFF;
    f->groove = 0;
    f->meter = 100;
    // Everything else the counter attack needs is already in place, so the refusal can only come
    // from the missing ability. It must also cost nothing: the meter ends at 44, which is 100 less
    // a single payment of 56 over both calls.
    f->has_counter_attack = 0;
    game()->guard_mode[0] = 8; // the training's counter attack input
    EXPECT_EQ(cmd_check_counter_attack(record(0), 6), 0) << "without the ability";
    f->has_counter_attack = 1;
    EXPECT_EQ(cmd_check_counter_attack(record(0), 6), 1);
    EXPECT_EQ(memcmp(f->state, "\x01\x00\x07\x00", 4), 0);
    EXPECT_EQ(f->move_number, 6);
    EXPECT_EQ(f->attack_strength, 1);
    EXPECT_EQ(f->meter, 44) << "groove 0 pays 56";
    EXPECT_EQ(f->guard_counter_mark, 1);
}

} // namespace

namespace {

TEST(SpecialsHarness, AHeavyAttackWithoutWindowsCancelsOnlyByTheSpecialCancelAfterContact) {
    for (uint8_t can_cancel : {0, 1}) {
        SCOPED_TRACE(int(can_cancel));
        kit_reset();
        KitFighter k = boxer(3);
        // Keeps the top two bits of the flags and replaces the low six. With no window open,
        // answer 4 cannot stand in for the contact cancel this test is about; the loop confirms
        // that on each attacking frame.
        for (KitFrame& frame : k.banks[3][20].frames)
            frame.flags = uint8_t((frame.flags & 0xC0) | 15); // heavy punch: no cancel windows
        KitFightOptions options;
        options.common_attacks = 1;
        KitFight fight(k, boxer(12), options);
        ASSERT_EQ(fight.ready(), 1);
        // Positions are fixed point with 16 fraction bits, so the fighters stand 40 units apart,
        // near enough for the punch to connect.
        fight.fighter(0)->x_fixed = -20 * 0x10000;
        fight.fighter(1)->x_fixed = 20 * 0x10000;
        fight.fighter(0)->can_special_cancel = can_cancel;
        fight.hold(0, 0x400, 1);
        int frames_attacking = 0, connected_frames = 0, cancels_before = 0, cancels_after = 0;
        for (int frame = 0; frame < 40; ++frame) {
            fight.run(1);
            FighterView* f = fight.fighter(0);
            // Counts only frames inside the ground attack, since a free fighter would answer 5 and
            // spoil the count of cancels before contact.
            if (f->state[1] != 0 || f->state[2] != 5) continue;
            ++frames_attacking;
            EXPECT_EQ(f->attack_window_a, 0);
            const int answer = fighter_cancel_test(fight.record(0), 0);
            if (f->connected) {
                ++connected_frames;
                // After contact only answer 2 counts, while before contact any answer but 0 does.
                // The final comparison then asks that every connected frame can cancel, not just
                // one of them.
                cancels_after += answer == 2;
            } else {
                cancels_before += answer != 0;
            }
        }
        // These two minimums keep the test from passing on nothing: if the punch never came out or
        // never hit, both cancel counts would be zero anyway.
        EXPECT_GT(frames_attacking, 5);
        EXPECT_GT(connected_frames, 0) << "the heavy punch connected";
        EXPECT_EQ(cancels_before, 0);
        EXPECT_EQ(cancels_after, can_cancel ? connected_frames : 0);
    }
    kit_reset();
}

} // namespace

namespace {

// Frame 0 gives side 0 the gauge of a level-1 super; the command row is set before every frame.
void super_before_frame(int frame) {
    FighterDescriptor row = *kit_plain_row(3); // the plain row
    row.command_check = check_moves;
    use_descriptor_row(3, row);
    // The gauge is written on frame 0 only, so whatever the super spends is not filled up again.
    // 120 is the value that gives heavy kick level 1.
    if (frame == 0) view(reinterpret_cast<Fighter*>(gmem_fighter(0)))->meter = 120;
}

TEST(SpecialsHarness, ASuperStartedFromItsCommandIsDeterministicBothWays) {
    KitFightScript script;
    script.fighters[0] = boxer(3);
    script.fighters[1] = boxer(12);
    script.before_frame = super_before_frame;
    script.words[0] = kit_motion("n", 1, 4);
    const std::vector<uint16_t> motion = kit_motion("qcf+HK", 1);
    // The motion is joined on after the neutral words, so side 0 has one list of inputs that
    // starts at rest. Side 1 gets none.
    script.words[0].insert(script.words[0].end(), motion.begin(), motion.end());
    g_starts = 0;
    KitCheck check = kit_fight_check_twice(script, 60);
    EXPECT_EQ(check.equal, 1) << check.report;
    EXPECT_EQ(memcmp(view(reinterpret_cast<Fighter*>(gmem_fighter(0)))->state, "\x01\x00\x08\x00", 4), 0)
        << "the super runs to the end of the check";
    // The count is not cleared between the two runs, so a super in each gives at least 2.
    EXPECT_GE(g_starts, 2) << "once in each run";
    check = kit_fight_check_save_load(script, 20, 40);
    EXPECT_EQ(check.equal, 1) << check.report;
    kit_reset();
}

TEST(SpecialsChecks, TheCustomMatcherStartsWithoutTheShotTestAndAnEntryPastTheRecordsStartsNothing) {
    kit_reset();
    obj_fighter_reset(0);
    obj_fighter_reset(1);
    kit_load_fighter(0, boxer(3));
    kit_load_fighter(1, boxer(12));
    Fighter* f = reinterpret_cast<Fighter*>(gmem_fighter(0));
    fighter_set_levels(f, 1, 0, 0, 0);
    // Puts a shot out before any check, which the custom matcher must ignore.
    view(f)->projectiles = 1;
    g_starts = 0;
    const uint16_t steps[] = {0};
    // Accepts any input, so matching is ruled out as a reason for refusal and only the entry
    // number is left to decide.
    auto always = [](Fighter*, CommandInput*, const uint16_t*) { return 1; };
    EXPECT_EQ(cmd_check_special(f, 2, QCF_P, 1, count_start), 0) << "no command matched";
    EXPECT_EQ(cmd_check_special_custom(f, 24, always, steps, count_start), 0)
        << "entry 24 is past the records";
    EXPECT_EQ(g_starts, 0);
    // 23 is the last entry accepted and 24 the first refused, so a fighter has 24 records,
    // numbered from 0. The refusal must come before the start callback, which is why the count is
    // still 0 just above.
    EXPECT_EQ(cmd_check_special_custom(f, 23, always, steps, count_start), 1) << "a shot out does not matter";
    EXPECT_EQ(g_starts, 1);
    EXPECT_EQ(view(f)->move_number, 23);
    EXPECT_EQ(memcmp(view(f)->state, "\x01\x00\x07\x00", 4), 0);
    kit_reset();
}

} // namespace
