// The guard with builder fighters: the frame's defence kinds, low and overhead hits, the air
// guard, the training dummy's modes, the guard meter's damage and the guard crush.
#include "game/fighters/tests/hit_fixture.h"

namespace {

// Tests how the defending side answers a touch by calling the guard functions directly, with no
// fight running: side 0 attacks with its hit row 1 and side 1 defends. The inputs are bytes poked
// into that row and into side 1's current frame, along with fields of the fighters and the game's
// modes. These stay written from one case to the next, so the loops set their inputs again before
// each call. The decision and the meter damage are checked alone first, then hit_decide_outcome
// with both at work.
class HitGuard : public HitBoxes {
  protected:
    void SetUp() override {
        HitBoxes::SetUp();
        // The base set-up has to load both fighters before this. Side 0 stands at 0 facing right,
        // side 1 stands 40 away with faces_right 0.
        place(0, 0, 0, 1);
        place(1, 40);
        fighter_set_levels(record(1), 1, 0, 0, 0);
        fighter(0)->groove = 0;
        fighter(0)->meter = 0;
        set_random(0x1234);
    }
    // The const is cast away because the tests edit the row in place, in the loaded fighter's
    // data.
    static uint8_t* row() { return const_cast<uint8_t*>(hit_data_row(record(0), 1)); }
    // Writes to the frame side 1 shows at the moment of the call, so a change of animation calls
    // for another write.
    static void defence(uint8_t kind) { static_cast<uint8_t*>(fighter(1)->frame)[HIT_FRAME_DEFENCE] = kind; }
};

TEST_F(HitGuard, TheFramesDefenceKindGuardsByHeightAndTheAir) {
    struct Case {
        const char* name;
        uint8_t kind, flags, attack_class, airborne, air_guard, attacker_airborne, mode;
        int guards;
    };
    // Guard flag 1 marks a low hit and 2 an overhead; airborne is 255 in the air. The sixth row
    // holds all that an air guard needs; the three rows after it each change one thing (attacker
    // on the ground, a super, no air guard) and lose the guard.
    const Case cases[] = {
        {"standing guard, a mid hit", 1, 0, 0, 0, 0, 0, 0, 1},
        {"standing guard, a low hit", 1, 1, 0, 0, 0, 0, 0, 0},
        {"crouching guard, an overhead", 2, 2, 0, 0, 0, 0, 0, 0},
        {"crouching guard, a low hit", 2, 1, 0, 0, 0, 0, 0, 1},
        {"air guard on the ground", 3, 0, 0, 0, 1, 1, 0, 0},
        {"air guard against an airborne attacker", 3, 0, 0, 255, 1, 1, 0, 1},
        {"air guard against one on the ground", 3, 0, 0, 255, 1, 0, 0, 0},
        {"a super is never air-guarded", 3, 0, 2, 255, 1, 1, 0, 0},
        {"no air guard in the groove", 3, 0, 0, 255, 0, 1, 0, 0},
        {"guard mode 13 never guards", 1, 0, 0, 0, 0, 0, 13, 0},
        {"a plain frame does not guard", 0, 0, 0, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        defence(c.kind);
        row()[HIT_GUARD_FLAGS] = c.flags;
        row()[HIT_CLASS] = c.attack_class;
        fighter(1)->airborne = c.airborne;
        fighter(1)->has_air_guard = c.air_guard;
        fighter(0)->airborne = c.attacker_airborne;
        game()->guard_mode[1] = c.mode;
        const uint16_t kept = random_pair();
        EXPECT_EQ(hit_guard_decision(record(1), record(0), row()), c.guards);
        EXPECT_EQ(draws_since(kept), 0);
    }
}

TEST_F(HitGuard, TheDummyGuardsByItsModeAndHeight) {
    struct Case {
        const char* name;
        uint8_t mode, flags;
        int guards, crouching, draws;
    };
    // A guards value of -1 leaves the answer to the roll. The frame's defence kind is 0 in every
    // case, so a guard can come only from the mode.
    const Case cases[] = {
        {"mode 8, a mid hit: standing", 8, 0, 1, 0, 0},
        {"mode 8, a low hit: crouching", 8, 1, 1, 1, 0},
        {"mode 8, low and overhead: never on the ground", 8, 3, 0, 0, 0},
        {"mode 3 rolls once", 3, 0, -1, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        defence(0);
        row()[HIT_GUARD_FLAGS] = c.flags;
        game()->guard_mode[1] = c.mode;
        reinterpret_cast<uint8_t*>(&battle()->dummy_guard_time)[1] = 0;
        fighter(1)->crouching = 0;
        const uint16_t kept = random_pair();
        // Looks at the next draw without using it up, so mode 8 still counts 0 draws. Mode 3
        // guards when that value is even.
        const int even = (matchobj_random_peek() & 1) == 0;
        const int guards = hit_guard_decision(record(1), record(0), row());
        EXPECT_EQ(guards, c.guards < 0 ? even : c.guards);
        if (guards) {
            EXPECT_EQ(fighter(1)->crouching, c.crouching);
            EXPECT_EQ(fighter(1)->animation_bank, 1);
            // boxer() fills bank 1 up to at least 50 animations, so 12 and 15 exist.
            EXPECT_EQ(fighter(1)->animation_number, c.crouching ? 15u : 12u);
        }
        EXPECT_EQ(draws_since(kept), c.draws);
    }
}

TEST_F(HitGuard, GuardMeterDamage) {
    struct Case {
        const char* name;
        uint8_t guard_damage, damage, attack_class, airborne, chained;
        uint16_t custom_combo;
        int result;
        int32_t out;
    };
    // Divisions round down: 10 less 5 is 5, and 9 less 4 is 5 too. In the air 10 first becomes 15,
    // and 15 less 7 is 8; raising the 5 instead would give 7. The other cuts fit the remainder: a
    // quarter of 5 is 1, half of 5 is 2. In the last row 2 less 1 is 1, which a quarter brings to
    // 0, so the minimum of 1 applies.
    const Case cases[] = {
        {"the guard damage byte, less its half", 10, 1, 0, 0, 0, 0, 1, 5},
        {"0 takes the damage byte", 0, 9, 0, 0, 0, 0, 1, 5},
        {"bit 7: none", 0x8A, 9, 0, 0, 0, 0, 0, 0},
        {"airborne: 150 %", 10, 1, 0, 255, 0, 0, 1, 8},
        {"custom combo: a quarter", 10, 1, 0, 0, 0, 30, 1, 1},
        {"a super: a quarter", 10, 1, 2, 0, 0, 0, 1, 1},
        {"chained: a half", 10, 1, 0, 0, 1, 0, 1, 2},
        {"working out to 0 takes 1", 2, 1, 2, 0, 0, 30, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        row()[HIT_GUARD_DAMAGE] = c.guard_damage;
        row()[HIT_DAMAGE] = c.damage;
        row()[HIT_CLASS] = c.attack_class;
        fighter(1)->airborne = c.airborne;
        fighter(0)->chained = c.chained;
        fighter(0)->custom_combo_time = c.custom_combo;
        int32_t out = 0;
        EXPECT_EQ(hit_guard_meter_damage(record(0), record(1), row(), &out), c.result);
        EXPECT_EQ(out, c.out);
    }
}

TEST_F(HitGuard, AGuardWearsTheMeterDownToACrush) {
    struct Case {
        const char* name;
        uint8_t meter, meter_mode;
        uint8_t meter_after, crushed, guarded;
    };
    // Guard damage 20 less its half takes 10 off: 20 leaves 10, and 3 leaves -7, held in the
    // unsigned byte as 249. Mode 2 keeps the 3, yet battle()->guard_damage still records the 10.
    const Case cases[] = {
        {"the meter drops", 20, 0, 10, 0, 1},
        {"below 0: the guard is crushed", 3, 0, uint8_t(-7), 1, 0},
        {"meter mode 2: it never drops", 3, 2, 3, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        defence(1);
        row()[HIT_GUARD_DAMAGE] = 20;
        fighter(1)->guard_meter = c.meter;
        // The second case ends crushed, and a crushed side is hit instead of guarding, so the mark
        // must not reach the third.
        fighter(1)->guard_crushed = 0;
        fighter(1)->guard_crush_time = 0;
        fighter(1)->invulnerable_time = 0;
        game()->guard_meter_mode[1] = c.meter_mode;
        // Takes state[1] back to 0, so the check for 1 below cannot pass on what the case before
        // left.
        fighter_set_levels(record(1), 1, 0, 0, 0);
        fighter(1)->hit = row();
        hit_decide_outcome(record(0), record(1));
        EXPECT_EQ(fighter(1)->hit_reaction, 0xFF);
        EXPECT_EQ(fighter(1)->guard_meter, c.meter_after);
        EXPECT_EQ(fighter(1)->guard_crushed, c.crushed);
        EXPECT_EQ(fighter(1)->guarded, c.guarded);
        EXPECT_EQ(fighter(1)->invulnerable_time, c.crushed ? 2 : 0);
        EXPECT_EQ(battle()->guard_damage, 10);
        EXPECT_EQ(fighter(1)->state[1], 1) << "the reaction state's levels";
    }
    // A crushed guard takes the next touch as a hit.
    fighter(1)->hit = row();
    fighter(1)->guard_crushed = 1;
    hit_decide_outcome(record(0), record(1));
    // Every guarded touch above leaves 0xFF, even the one that crushes, so another value shows
    // that the touch was taken as a hit.
    EXPECT_NE(fighter(1)->hit_reaction, 0xFF);
}

} // namespace
