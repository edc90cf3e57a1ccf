// The reaction to a hit with builder fighters: reaction numbers by the tables, the counter hit,
// stun points and the dizzy, the knock-out's crumple, the finish slow motion; random draws
// counted.
#include "game/fighters/fighters_hooks.h"
#include "game/fighters/tests/hit_fixture.h"

namespace {

// Checks what a touch does to the fighter it lands on, by calling hit_react, hit_add_stun and
// hit_knockout directly with player 0 as attacker and player 1 as victim. A test calls touch() to
// link the attacker's row to the victim, adjusts the row and the fighters' fields, makes the call
// and reads player 1's fields. Where chance could matter it also counts the random draws. The row,
// the fighters and this mode variable keep their values between calls, so the loops write their
// inputs anew for each case.
int g_stun_mode;
// Stands in for the training setting through fighters_hooks. It ignores its argument and reads the
// global, so a test can change the mode after the hook is installed.
int stun_mode(int) {
    return g_stun_mode;
}

class HitReact : public HitBoxes {
  protected:
    void SetUp() override {
        HitBoxes::SetUp();
        // The global outlives a test, so a mode set by one would otherwise carry over into the
        // next.
        g_stun_mode = 0;
        fighters_hooks.training_stun_setting = stun_mode;
        for (int side = 0; side < 2; ++side) {
            fighter(side)->max_health = 10000;
            fighter(side)->health = 10000;
            fighter(side)->computer = 0;
        }
        game()->match_frames_capped = 300; // no crowd sound of the first frames
        game()->crowd_timer = 1;
        set_random(0x1234);
    }
    // Edits go straight into the attacker's loaded data and last until they are written again.
    static uint8_t* row() { return const_cast<uint8_t*>(hit_data_row(record(0), 1)); }
    // Player 1 touched by row 1 of player 0 with a reaction byte.
    static void touch(uint8_t reaction) {
        row()[HIT_REACTION] = reaction;
        // 255 gives no stun, which keeps a dizzy out of the tests about other things. A stun test
        // has to write its own points after touch(), or this value stands.
        row()[HIT_STUN_POINTS] = 255;
        // hit_add_stun and hit_knockout are passed only the victim's record, so the row has to be
        // linked here before either is called.
        fighter(1)->hit = row();
        fighter(1)->hit_by = record(0);
    }
};

TEST_F(HitReact, ALightStandingHitPicksItsReactionByTheNearestBoxOrTheCrouch) {
    struct Case {
        uint8_t reaction, crouching;
        uint16_t head, body; // contact distances of hurt boxes 0 and 1
        uint8_t want;
        int draws;
    };
    // Bytes 0, 1 and 2 are added to a base: 3 when the head box is nearer, 6 when the body box is
    // as near or nearer, 9 when crouching, whatever the distances. So byte 1 at 20 and 20 gives 7,
    // as a tie goes to the body, and byte 1 crouching gives 10. Byte 38 standing acts like 2, and
    // bytes 7 and 10 crouching act like 1.
    const Case cases[] = {
        {0, 0, 10, 20, 3, 0},  {1, 0, 10, 20, 4, 0},  {2, 0, 10, 20, 5, 0},  {0, 0, 20, 10, 6, 0},
        {1, 0, 20, 20, 7, 0},  {2, 0, 30, 10, 8, 0},  {0, 1, 10, 20, 9, 0},  {1, 1, 20, 10, 10, 0},
        {2, 1, 10, 20, 11, 0}, {38, 0, 10, 20, 5, 0}, {7, 1, 10, 20, 10, 0}, {10, 1, 10, 20, 10, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "byte " << int(c.reaction) << " crouching " << int(c.crouching)
                                        << " head " << c.head << " body " << c.body);
        touch(c.reaction);
        fighter(1)->crouching = c.crouching;
        fighter(1)->contact_distance[0] = c.head;
        fighter(1)->contact_distance[1] = c.body;
        fighter(1)->reaction_extra = 0;
        const uint16_t kept = random_pair();
        hit_react(record(0), record(1));
        EXPECT_EQ(fighter(1)->hit_reaction, c.want);
        EXPECT_EQ(draws_since(kept), c.draws)
            << "no counter roll; the builder fighter's voice follow-up draws none";
    }
}

TEST_F(HitReact, AnAirHitJugglesUnlessDizziedASpecialOrAlreadyKnocked) {
    struct Case {
        const char* name;
        uint8_t reaction, dizzied, attack_class, knocked;
        uint8_t want, extra;
        int draws;
    };
    // 12 is the juggle and 13 the knock-down, which also sets reaction_extra. The four rows with
    // byte 5 each have a single cause: a special, a super, a dizzy or an earlier knock. Byte 21
    // knocks down as well but keeps its own number.
    const Case cases[] = {
        {"a light air hit juggles", 0, 0, 0, 0, 12, 0, 1},
        {"byte 12 juggles", 12, 0, 0, 0, 12, 0, 1},
        {"a special knocks down", 5, 0, 1, 0, 13, 1, 1},
        {"a super knocks down", 5, 0, 2, 0, 13, 1, 1},
        {"dizzied knocks down", 5, 1, 0, 0, 13, 1, 1},
        {"already knocked knocks down", 5, 0, 0, 1, 13, 1, 1},
        {"byte 21 knocks down as 21", 21, 0, 0, 0, 21, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        touch(c.reaction);
        row()[HIT_CLASS] = c.attack_class;
        fighter(1)->airborne = 255;
        fighter(1)->dizzied = c.dizzied;
        // This field is both input and result. A knock-down leaves it at 1, so without this write
        // the next case would start already knocked and could pass for the wrong reason.
        fighter(1)->reaction_extra = c.knocked;
        fighter(0)->custom_combo_time = c.knocked; // a custom combo keeps the knock
        const uint16_t kept = random_pair();
        hit_react(record(0), record(1));
        EXPECT_EQ(fighter(1)->hit_reaction, c.want);
        EXPECT_EQ(fighter(1)->reaction_extra, c.extra);
        EXPECT_EQ(draws_since(kept), c.draws);
    }
}

TEST_F(HitReact, StunPointsDizzyAtTheLimitAndTheLimitGrowsToOneHundredAndFifty) {
    struct Case {
        const char* name;
        uint8_t points, limit, mode;
        uint8_t stun_before, dizzied, limit_after, stun_after;
    };
    // A dizzy comes when the total reaches the limit, not only when it passes it: 30 + 10 meets
    // 40. It empties the points and raises the limit by 3, to at most 150, so 149 gives 150 and
    // 252 drops to 150. Mode 2 holds 20 + 30 at the limit of 40, and mode 1 dizzies on a single
    // point. The largest points used are 254, since 255 means none.
    const Case cases[] = {
        {"below the limit", 10, 40, 0, 0, 0, 40, 10},
        {"reaching the limit dizzies", 10, 40, 0, 30, 1, 43, 0},
        {"a limit of 146 grows to 149", 200, 146, 0, 0, 1, 149, 0},
        {"a limit of 149 becomes 150, not 152", 200, 149, 0, 0, 1, 150, 0},
        {"a limit of 252 becomes 150", 255 - 1, 252, 0, 0, 1, 150, 0},
        {"mode 2 fills to the limit without a dizzy", 30, 40, 2, 20, 0, 40, 40},
        {"mode 1: one hit dizzies", 1, 40, 1, 0, 1, 43, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        touch(3);
        row()[HIT_STUN_POINTS] = c.points;
        g_stun_mode = c.mode;
        FighterView* v = fighter(1);
        v->stun_limit = c.limit;
        v->stun_points = c.stun_before;
        v->dizzied = 0;
        v->dizzied_in_combo = 0;
        v->counter_hit = 0;
        hit_add_stun(record(1));
        EXPECT_EQ(v->dizzied, c.dizzied);
        EXPECT_EQ(v->stun_limit, c.limit_after);
        EXPECT_EQ(v->stun_points, c.stun_after);
    }
    // The fourth dizzy of a limit that started at 140.
    FighterView* v = fighter(1);
    // The limit goes 140, 143, 146, 149 and then 150 instead of 152, so the last value is right
    // only if all four calls dizzy.
    v->stun_limit = 140;
    row()[HIT_STUN_POINTS] = 200;
    g_stun_mode = 0;
    for (int i = 0; i < 4; ++i) {
        v->dizzied_in_combo = 0;
        v->stun_points = 0;
        hit_add_stun(record(1));
    }
    EXPECT_EQ(v->stun_limit, 150);
}

TEST_F(HitReact, StunPointsComeFromTheDamageAndAreRefusedInCombosAndChains) {
    FighterView* v = fighter(1);
    touch(3);
    row()[HIT_STUN_POINTS] = 0;
    row()[HIT_DAMAGE] = 12;
    // High enough that the points add up through the whole test without a dizzy emptying them. The
    // checks read a running total, so the order of the calls matters.
    v->stun_limit = 200;
    hit_add_stun(record(1));
    EXPECT_EQ(v->stun_points, 12) << "derived from the damage row";
    v->counter_hit = 1;
    hit_add_stun(record(1));
    EXPECT_EQ(v->stun_points, 12 + 14) << "a counter hit: 12 x 12 / 10";
    v->counter_hit = 0;
    // 0x8C is the same 12 with bit 7 set, so only that bit can be the reason for the refusal.
    row()[HIT_DAMAGE] = 0x8C;
    hit_add_stun(record(1));
    EXPECT_EQ(v->stun_points, 26) << "a damage byte with bit 7 gives none";
    // Each cause is undone before the next is tried, so that one refusal cannot hide another.
    row()[HIT_DAMAGE] = 12;
    fighter(0)->chained = 1;
    hit_add_stun(record(1));
    EXPECT_EQ(v->stun_points, 26) << "a chained attacker adds none";
    fighter(0)->chained = 0;
    fighter(0)->no_stun = 1;
    hit_add_stun(record(1));
    EXPECT_EQ(v->stun_points, 26);
}

TEST_F(HitReact, AKnockOutOnAGuardingFighterOnTheGroundCrumples) {
    struct Case {
        const char* name;
        uint8_t reaction, guarded, airborne;
        uint8_t want;
    };
    // 34 is the crumple. Guarding leads to it only on the ground; in the air the same byte 3 gives
    // 13 from the table, while byte 33 crumples without a guard.
    const Case cases[] = {
        {"a plain knock-out plays the knock-out table", 3, 0, 0, 13},
        {"guarding on the ground: the crumple", 3, 1, 0, 34},
        {"reaction 33 crumples", 33, 0, 0, 34},
        {"guarding in the air: the table", 3, 1, 255, 13},
        {"byte 21 in the knock-out table", 21, 0, 0, 21},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        touch(c.reaction);
        FighterView* v = fighter(1);
        v->guarded = c.guarded;
        // 0xFF is what a guard leaves in hit_reaction, so the guarding cases start as a guarded
        // touch would.
        v->hit_reaction = c.guarded ? 0xFF : 0;
        v->airborne = c.airborne;
        v->health = -1;
        // hit_knockout raises the stage to 1, so it goes back to 0 for each case to show the step
        // again.
        v->knockout_stage = 0;
        const uint16_t kept = random_pair();
        hit_knockout(record(1));
        EXPECT_EQ(v->hit_reaction, c.want);
        EXPECT_EQ(v->reaction_extra, 1);
        EXPECT_EQ(v->knockout_stage, 1) << "the knock-out voice once";
        EXPECT_EQ(draws_since(kept), 0);
    }
}

TEST_F(HitReact, CounterHitsFirstHitAndTheFinishSlowMotion) {
    touch(3);
    game()->first_hit = 0;
    fighter(1)->state_when_hit[0] = 0;
    fighter(1)->state_when_hit[1] = 16;
    row()[HIT_FINISH] = 1;
    hit_react(record(0), record(1));
    // The side is stored plus one, which leaves 0, as set above, for no hit yet.
    EXPECT_EQ(game()->first_hit, fighter(1)->owner_side + 1);
    EXPECT_EQ(fighter(1)->counter_hit, 1) << "hit during levels (1, 0, 16)";
    EXPECT_EQ(fighter(1)->counter_hit_display, 1);
    EXPECT_EQ(fighter(1)->combo_hits, 1);
    EXPECT_EQ(game()->slow_frames, 20);
    EXPECT_EQ(game()->slow_countdown, 3);
    // The training's random counter hit draws once; a hit in a reaction never counts and
    // draws nothing.
    struct Case {
        uint8_t r1, setting;
        int counter, draws;
    };
    // Setting 1 makes the hit a counter, and 2 lets the next draw decide, an even value counting;
    // -1 stands for that. With r1 at 1 the victim was already in a reaction, so even setting 2
    // neither counts nor draws.
    const Case cases[] = {{0, 0, 0, 0}, {0, 1, 1, 0}, {0, 2, -1, 1}, {1, 1, 0, 0}, {1, 2, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "r1 " << int(c.r1) << " setting " << int(c.setting));
        fighter(1)->counter_hit = 0;
        fighter(1)->state_when_hit[0] = c.r1;
        // The 16 used above makes a counter hit by itself, so it is cleared to leave the setting
        // as the only cause.
        fighter(1)->state_when_hit[1] = 0;
        game()->counter_hit_setting[1] = c.setting;
        const uint16_t kept = random_pair();
        const int even = (matchobj_random_peek() & 1) == 0;
        hit_react(record(0), record(1));
        EXPECT_EQ(fighter(1)->counter_hit, c.counter < 0 ? even : c.counter);
        EXPECT_EQ(draws_since(kept), c.draws);
    }
}

} // namespace
