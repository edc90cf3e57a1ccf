// The outcome of a touch, in its fixed order (parry, just defend, defensive frame, guard, hit),
// and the guard: the training dummy's guard modes, the air guard, the guard meter's damage and
// the guard crush.
#include "game/effects/matchobj.h"
#include "game/fighters/engine.h"
#include "game/fighters/fighter.h"
#include "game/fighters/fighter_views.h"
#include "game/fighters/fighters_hooks.h"
#include "game/fighters/hit.h"
#include "game/fighters/hit_common.h"
#include "runtime/anim.h"
#include "runtime/records.h"
#include "runtime/shims.h"
#include "base/run_words.h"

namespace {

// Guard modes not named here matter too: 4 to 7 choose the dummy's parry and just defend in
// hit_defence.cpp, and 8 to 12 make it guard in hit_dummy_guards. GUARDED is kept in hit_reaction
// so that the next touch can tell a victim still in guard.
enum : int32_t {
    CLASS_SUPER = 2,
    GUARDED = 0xFF,
    GUARD_LOW = 1,
    GUARD_OVERHEAD = 2,
    GUARD_MODE_KEEP = 1,
    GUARD_MODE_RANDOM = 3,
    GUARD_MODE_NEVER = 13,
    METER_NEVER_DROPS = 2,
    BACK = 8,
};

uint8_t* record_guarded(int side) {
    // Each side has two bytes from entry 2 on and the flag is the second, so side 0 uses offset 1
    // and side 1 offset 3.
    return reinterpret_cast<uint8_t*>(&battle_view()->attack_record[2]) + 2 * (side & 1) + 1;
}

int crushed(const FighterView* v) {
    return v->guard_crush_time || v->guard_crushed;
}

int guard_suspended(Fighter* victim) {
    // With no hook installed the dummy's guard is never suspended.
    return fighters_hooks.training_block_times_reached ? fighters_hooks.training_block_times_reached(victim)
                                                       : 0;
}

// The groove's scaling of the guard meter's damage, as of the damage (kept to 7 bits).
int32_t groove_scaled(const FighterView* p, uint8_t attack_class, int32_t d) {
    int32_t percent = 100;
    switch (p->groove) {
    case 0:
        percent = p->meter >= 168 ? 105 : p->meter >= 112 ? 102 : p->meter >= 56 ? 101 : 100;
        break;
    case 3:
        if (p->max_mode) percent = 115;
        break;
    case 4:
        if (p->max_mode) percent = 120;
        break;
    case 5:
        // In groove 5 a super's 110 comes before the max mode figures, so the two never combine.
        // In max mode a class 0 hit of 40 becomes 54.
        if (attack_class == CLASS_SUPER)
            percent = 110;
        else if (p->max_mode)
            percent = attack_class == 0 ? 135 : attack_class == 1 ? 130 : 100;
        break;
    default:
        break;
    }
    return (d * percent / 100) & 0x7F;
}

} // namespace

int hit_air_guard_allowed(Fighter* victim, Fighter* attacker, const uint8_t* row) {
    // Even with an air guard, a super or a row that forbids it goes through. After that only shots
    // and airborne attackers can be guarded, so a grounded fighter's attack beats the air guard.
    if (!fv(victim)->has_air_guard || row[HIT_CLASS] == CLASS_SUPER || row[HIT_NO_AIR_GUARD]) return 0;
    return hit_is_shot(attacker) || fv(attacker)->airborne;
}

int hit_dummy_guards(Fighter* victim) {
    const int side = fighter_side_of(victim);
    const uint8_t mode = game_state_view()->guard_mode[side];
    if (mode == GUARD_MODE_RANDOM) {
        if ((matchobj_random() & 1) == 0) *dummy_guard_time(side) = 1;
    } else if (mode >= 8 && mode <= 12) {
        *dummy_guard_time(side) = 1;
    }
    // The time decides, not the mode: once set it guards even if a later random draw fails, and
    // mode 1 guards only while its time is still running.
    return *dummy_guard_time(side) != 0;
}

int hit_guard_decision(Fighter* victim, Fighter* attacker, const uint8_t* row) {
    FighterView* v = fv(victim);
    const int side = fighter_side_of(victim);
    const uint8_t mode = game_state_view()->guard_mode[side];
    // These rule out guarding altogether, before any dummy mode or held direction is looked at.
    if (crushed(v) || v->custom_combo_time || mode == GUARD_MODE_NEVER) return 0;
    const uint8_t g = guard_suspended(victim) ? 0 : mode;
    v->dummy_counter_asked = 0;
    const int low = (row[HIT_GUARD_FLAGS] & GUARD_LOW) != 0;
    const int overhead = (row[HIT_GUARD_FLAGS] & GUARD_OVERHEAD) != 0;
    // The saved state is needed because hit_decide_outcome has already moved the victim to its hit
    // state by now.
    const uint8_t r1 = v->state_when_hit[0], r2 = v->state_when_hit[1];
    const int after_guard = r1 == 1 && v->hit_reaction == GUARDED;
    if (g) {
        if (!v->airborne) {
            const int guarding_state =
                (r1 == 0 && (r2 == 0 || r2 == 1 || r2 == 2 || r2 == 4 || r2 == 6 || r2 == 13)) ||
                (r1 == 1 && (v->hit_reaction == GUARDED || r2 == 2));
            if (guarding_state && hit_dummy_guards(victim)) {
                // The dummy chooses the height that stops the hit, standing first. A hit both low
                // and overhead fits neither and falls through to the animation frame below.
                if (!low) {
                    v->crouching = 0;
                    anim_set_fighter(victim, 1, 12);
                    return 1;
                }
                if (!overhead) {
                    v->crouching = 1;
                    anim_set_fighter(victim, 1, 15);
                    return 1;
                }
            }
        } else if (hit_state_is_jump(victim) || r2 == 13 || after_guard) {
            if (!hit_air_guard_allowed(victim, attacker, row)) return 0;
            if (hit_dummy_guards(victim)) return 1;
        }
    }
    switch (hit_frame_byte(victim, HIT_FRAME_DEFENCE)) {
    case 0: {
        if (!v->airborne || !(hit_state_is_jump(victim) || after_guard)) return 0;
        // With no guard frame, only an airborne victim can still guard. The computer draws 0 to 63
        // against its level, so level 16 guards about one time in four; a human must be holding
        // back.
        const int wants = v->computer ? (matchobj_random() & 0x3F) < v->level
                                      : (fighter_button_word(v->buttons_by_position, 0) & BACK) != 0;
        return wants ? hit_air_guard_allowed(victim, attacker, row) : 0;
    }
    case 1:
        // Frames 1 and 2 are the standing and the crouching guard, beaten by low and by overhead
        // hits respectively.
        return !low;
    case 2:
        return !overhead;
    case 3:
        return v->airborne && hit_air_guard_allowed(victim, attacker, row);
    default:
        return 0;
    }
}

int hit_guard_meter_damage(Fighter* attacker, Fighter* victim, const uint8_t* row, int32_t* out) {
    const FighterView* p = fv(attacker);
    int32_t d = row[HIT_GUARD_DAMAGE];
    // A guard damage of 0 falls back on the row's normal damage. Bit 7 means no guard damage at
    // all: 0 is returned and *out is not written.
    if (d == 0)
        d = row[HIT_DAMAGE];
    else if (d & 0x80)
        return 0;
    d &= 0x7F;
    battle_view()->guard_damage_base = uint16_t(d);
    d = groove_scaled(p, row[HIT_CLASS], d);
    if (fv(victim)->airborne) d = (d * 150 / 100) & 0x7F;
    // Halves and rounds up, so 25 gives 13. A base of 20 in groove 4 with max mode goes to 24,
    // then 36 against an airborne victim, 18 here, and 9 if chained.
    d = (d - d / 2) & 0x7F;
    // The reductions stack: a super within a custom combo is cut to a sixteenth. The floor of 1
    // below means a guarded hit that gets this far always costs something.
    if (p->custom_combo_time) d >>= 2;
    if (row[HIT_CLASS] == CLASS_SUPER) d >>= 2;
    if (gmem_chained(attacker)) d >>= 1;
    *out = d ? d : 1;
    return 1;
}

void hit_decide_outcome(Fighter* attacker, Fighter* victim) {
    FighterView* v = fv(victim);
    const uint8_t* row = static_cast<const uint8_t*>(v->hit);
    if (!row) return;
    const int side = fighter_side_of(victim);
    BattleView* b = battle_view();
    // For a shot the contact marks go on the shot itself, while plain_hit and the meter scaling
    // are taken from its owner.
    Fighter* owner = hit_owner(attacker);
    // Cleared before any answer is tried, so the early returns below leave no guard result from
    // the previous touch.
    v->guarded = 0;
    *record_guarded(side) = 0;
    v->reversal_window = 0;
    b->guard_damage = 0;
    b->guard_damage_base = 0;
    b->last_hit[side] = const_cast<uint8_t*>(row);
    if (!hit_is_shot(attacker)) v->hit_id_taken = row[HIT_ID] & 0x7F;
    // Must run before the checks, which read this copy, and before fighter_set_levels overwrites
    // the state.
    for (int i = 0; i < 3; ++i)
        v->state_when_hit[i] = v->state[1 + i];
    // The parry goes first, so it wins when both techniques could answer.
    if (const int kind = parry_check(victim, row)) {
        parry_succeed(victim, attacker, kind);
        return;
    }
    if (const int kind = just_defend_check(victim, row)) {
        just_defend_succeed(victim, attacker, kind, row);
        return;
    }
    if (fv(owner)->plain_hit == 0 && hit_defensive_frame(attacker, victim, row)) return;
    fv(attacker)->connected = 1;
    v->contact = 0;
    v->stun_timer = 180;
    v->after_hit_time = 120;
    v->dizzied = 0;
    v->air_hit_animation = row[HIT_AIR_REACTION];
    v->down_time = row[HIT_DOWN_TIME];
    v->stun_class = row[HIT_STUN_CLASS];
    v->juggle_free_time = row[HIT_JUGGLE_FREE];
    fighter_set_levels(victim, 1, 1, 0, 0);
    const uint8_t defence = hit_frame_byte(victim, HIT_FRAME_DEFENCE);
    // A victim in a defensive frame whose conditions failed cannot fall back on a guard and is
    // hit. The order also spares the dummy's and the computer's guard draws in that case.
    if ((defence >= 4 && defence <= 18) || crushed(v) || hit_guard_decision(victim, attacker, row) != 1) {
        hit_react(attacker, victim);
        hit_mark_shot_contact(attacker, victim);
        hit_set_facing(attacker, victim);
        return;
    }
    GameStateView* g = game_state_view();
    // In mode 1 each guarded hit renews the time, so the dummy goes on guarding through the rest
    // of a string.
    if (g->guard_mode[side] == GUARD_MODE_KEEP)
        *dummy_guard_time(side) = (port_rules & RULE_SHORT_TRAINING_GUARD) ? 25 : 60;
    b->combo_damage[side] = 0;
    v->guarded = 1;
    *record_guarded(side) = 1;
    v->hit_reaction = GUARDED;
    int32_t damage = 0;
    // A row without guard damage is still a full guard, but the meter and its recovery are left
    // untouched.
    if (!hit_guard_meter_damage(owner, victim, row, &damage)) return;
    b->guard_damage = uint16_t(damage);
    // The byte is read as signed so that it can go below zero: 5 less 9 gives -4, which crushes
    // the guard, while exactly 0 still holds. The clamp at -128 keeps the result within the byte.
    int32_t meter = int8_t(v->guard_meter);
    if (g->guard_meter_mode[side] != METER_NEVER_DROPS) meter -= damage;
    v->guard_meter = uint8_t(int8_t(meter < -128 ? -128 : meter));
    if (meter < 0) {
        v->guard_crushed = 1;
        v->invulnerable_time = 2;
        // A crush takes back guarded only; the attack record's flag and the GUARDED reaction set
        // above stay.
        v->guarded = 0;
    } else {
        fighter_guard_recovery_next(victim);
    }
}
