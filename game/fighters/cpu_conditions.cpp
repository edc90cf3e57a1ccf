// The computer script conditions: the 31 block conditions (group 10) and the 44 test conditions
// (group 6). A condition with an operand reads exactly one word at the reading place whatever its
// outcome, and a condition that draws a random number draws exactly one.
#include "game/effects/matchobj.h"
#include "game/fighters/cpu.h"
#include "game/fighters/engine.h"
#include "game/fighters/fighter_specials.h"
#include "game/fighters/fighter_views.h"
#include "runtime/records.h"

namespace {

// Views of the acting fighter and of the opponent, taken together so that the cases below can
// compare the two.
struct Pair {
    FighterView* own;
    FighterView* opp;
};
Pair pair_of(Fighter* fighter) {
    return {fv(fighter), fv(fighter_other(fighter))};
}

// Covers the full range from 0 to mask only for masks such as 1, 3 or 31. Each call makes one
// draw.
uint32_t random_bits(uint32_t mask) {
    return uint32_t(matchobj_random()) & mask;
}

// Conditions 8 and 9 on the opponent's projectile out, v kept in computer_air_plan.
int projectile_test(Fighter* fighter, int c, int test) {
    FighterView* own = fv(fighter);
    // The operand is read before the projectile is looked for. Returning early without it would
    // leave this word in place for the next read to take as something else.
    const uint16_t v = cpu_read_word(fighter);
    own->computer_air_plan = v;
    Fighter* shot = cpu_opponent_projectile(fighter, 0);
    // With no projectile out, 8 fails and 9 holds, in both tables.
    if (!shot) return c == 9;
    const int d = cpu_projectile_distance(fighter, shot);
    // The tables differ at the boundary: with v = 40 and d = 40, block 8 holds and block 9 fails,
    // while test 8 fails and test 9 holds.
    if (c == 8) return test ? d > v : d <= v;
    return test ? d <= v : d < v;
}

// Conditions 15 and 16 on the level; a block keeps v & 31, a test the whole v.
int level_test(Fighter* fighter, int c, int test) {
    FighterView* own = fv(fighter);
    const uint16_t v = cpu_read_word(fighter);
    // Only the stored value differs between the tables. For v = 0x25 a block stores 5 and a test
    // 0x25, yet both compare the level with 5.
    own->computer_air_plan = test ? v : uint16_t(v & 31);
    return c == 15 ? int(v & 31) >= own->level : int(v & 31) <= own->level;
}

// The conditions both tables share (same routine); -1 for a number they do not share.
int shared(Fighter* fighter, int c, int test) {
    // A number outside the switch returns -1 before a word is read or a random number drawn, so
    // the caller's own switch still finds the operand in place.
    const Pair p = pair_of(fighter);
    switch (c) {
    case 0:
    case 1: {
        const uint16_t v = cpu_read_word(fighter);
        p.own->computer_air_plan = v;
        const int distance = int16_t(p.own->distance);
        // Both values are signed 16-bit, so an operand of 0xFFFF means -1. Equal values satisfy 0
        // and 1 alike.
        return c == 0 ? int16_t(v) >= distance : int16_t(v) <= distance;
    }
    case 3: {
        const uint16_t v = cpu_read_word(fighter);
        if (v == 0x30 || v == 0x60) return fighter_meter_allows_super(fighter) != 0;
        if (v == 0x90) return fighter_meter_allows_top_super(fighter) != 0;
        return 0;
    }
    case 4:
        return p.opp->airborne != 0;
    case 5:
        return p.opp->crouching != 0;
    case 7:
        return cpu_opponent_projectile(fighter, 1) != nullptr;
    case 8:
    case 9:
        return projectile_test(fighter, c, test);
    case 10:
        return fighter_threat_active(fighter) != 0;
    case 14:
        return cpu_opponent_open(fighter);
    case 15:
    case 16:
        return level_test(fighter, c, test);
    case 17:
        return p.own->projectiles == 0 && !p.own->projectile;
    case 18:
        return p.opp->health < int16_t(cpu_read_word(fighter));
    case 19:
        return p.opp->health < p.own->health;
    case 24:
    case 25:
        // False rather than -1, so the caller returns at once and does not try its own switch.
        return 0;
    case 27:
        return random_bits(3) == 0;
    case 30:
        return p.own->connected != 0;
    default:
        return -1;
    }
}

} // namespace

int cpu_block_condition_holds(Fighter* fighter, int c) {
    const Pair p = pair_of(fighter);
    const int same = shared(fighter, c, 0);
    if (same >= 0) return same;
    switch (c) {
    case 2:
        return random_bits(1) == 0;
    case 6:
        return p.opp->reaction_extra != 0;
    case 11:
        return p.opp->airborne == 1 && p.own->direction == 1;
    case 12:
        return p.opp->airborne == 1 && p.own->direction == 0;
    case 13:
        return p.opp->airborne == 1 && p.own->direction == 0xFF;
    case 20:
        return p.opp->airborne != 0 && p.own->speed_y >= 0;
    case 21:
        return p.opp->airborne != 0 && p.own->speed_y < 0;
    case 22:
        // The operand is an offset from the floor, and the sum wraps to signed 16-bit. With
        // floor_y 200, 0xFFB0 gives 65456 + 200 = 65656, which wraps to 120, or 80 below 200.
        return p.opp->y <= int16_t(cpu_read_word(fighter) + p.own->floor_y);
    case 23:
        return p.opp->y >= int16_t(cpu_read_word(fighter) + p.own->floor_y);
    case 26:
        // The operand is signed here but unsigned in the test table: 0xFFFF is -1 for a block, so
        // a health of 100 fails, and 65535 for a test, so it passes.
        return p.own->health < int16_t(cpu_read_word(fighter));
    case 28:
        return p.opp->character == cpu_read_word(fighter);
    case 29:
        return p.own->character == cpu_read_word(fighter);
    default:
        return 0;
    }
}

int cpu_test_condition_holds(Fighter* fighter, int c) {
    const Pair p = pair_of(fighter);
    const int same = shared(fighter, c, 1);
    if (same >= 0) return same;
    switch (c) {
    case 2:
        return random_bits(1) == 1;
    case 6:
        // The last alternative reads state[3] as signed, so a byte of 0xFF counts as -1 and passes
        // the check against 3.
        return p.opp->reaction_extra != 0 || p.opp->airborne == 0xFF ||
               (p.opp->state[0] == 1 && p.opp->state[1] == 1 && p.opp->state[2] == 1 &&
                p.opp->reaction_type == 4 && int8_t(p.opp->state[3]) < 3);
    case 11:
        return p.opp->airborne == 1 && p.opp->direction == 1;
    case 12:
        return p.opp->airborne == 1 && p.opp->direction == 0;
    case 13:
        return p.opp->airborne == 1 && p.opp->direction == 0xFF;
    case 20:
        return p.opp->airborne == 1 && p.opp->speed_y >= 0;
    case 21:
        return p.opp->airborne == 1 && p.opp->speed_y < 0;
    case 22:
        return p.opp->y <= int16_t(cpu_read_word(fighter) + p.opp->floor_y);
    case 23:
        return p.opp->y >= int16_t(cpu_read_word(fighter) + p.opp->floor_y);
    case 26:
        return int32_t(p.own->health) < int32_t(cpu_read_word(fighter));
    case 28:
        // Only the low byte counts here, whereas the block condition compares the whole word:
        // 0x0105 matches character 5 in this table and not in the other.
        return p.opp->character == (cpu_read_word(fighter) & 0xFF);
    case 29:
        return p.own->character == (cpu_read_word(fighter) & 0xFF);
    case 37:
        return p.own->connected != 0;
    case 38:
        return p.own->custom_combo_time != 0;
    case 40:
        return p.own->groove_picked == (cpu_read_word(fighter) & 0xFF);
    case 41: {
        const uint16_t v = cpu_read_word(fighter);
        // The word is read before the draw. A low byte of 7 holds for draws 0 to 7, 8 of 32, and
        // 31 or more holds for every draw.
        return (v & 0xFF) >= random_bits(31);
    }
    case 42:
        return p.own->max_mode != 0;
    case 43:
        return random_bits(31) < cpu_call_odds[cpu_level_index(fighter)];
    default: // 31 to 36 and 39
        return 0;
    }
}
