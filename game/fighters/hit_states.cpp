// The states a hit or a guard puts a fighter in (levels (1, 1, ...)): the hit-stop shake, the
// ten reaction types (recoil, guard, air guard, launch, knock-down, bounce, dizzy, crumple, a
// special pose, a hold) and the recovery back to the normal situation with its reversal window.
// The reaction number and its fields are filled by the hit's resolution; these states play them
// from the victim's next update on.
#include "game/effects/effects.h"
#include "game/effects/matchobj.h"
#include "game/effects/stage.h"
#include "game/fighters/cpu.h"
#include "game/fighters/command.h"
#include "game/fighters/engine.h"
#include "game/fighters/fighter.h"
#include "game/fighters/fighter_views.h"
#include "game/fighters/hit.h"
#include "game/fighters/hit_common.h"
#include "game/fighters/fighters_hooks.h"
#include "runtime/anim.h"
#include "runtime/game_tables.h"
#include "base/log.h"
#include "base/run_words.h"
#include "sound/gsnd_fighter.h"
#include <string.h>

namespace {

// Masks over the button words. PUNCHES lies inside ATTACK_BUTTONS, and DOWN and BACK are single
// bits inside DIRECTIONS.
enum : uint16_t {
    DOWN = 2,
    BACK = 8,
    DIRECTIONS = 0xF,
    ATTACK_BUTTONS = 0x770,
    PUNCHES = 0x700,
};

// Three sets of values share this enum. GUARDING is a hit_reaction value that means the hit was
// guarded, the T_ values index the routine table in reaction_routine and must keep its order, and
// the A_ values are bank-1 animation numbers.
enum : uint8_t {
    GUARDING = 0xFF,
    T_RECOIL = 0,
    T_GUARD = 1,
    T_AIR_GUARD = 2,
    T_LAUNCH = 3,
    T_KNOCK_DOWN = 4,
    T_BOUNCE = 5,
    T_DIZZY = 6,
    T_CRUMPLE = 7,
    T_POSE = 8,
    T_HOLD = 9,
    A_STAND_GUARD = 12,
    A_CROUCH_GUARD = 15,
    A_AIR_GUARD = 18,
    A_KNOCKED_OUT = 27,
};

int human(Fighter* fighter) {
    return !fv(fighter)->computer;
}
uint16_t held(Fighter* fighter) {
    return fighter_button_word(fv(fighter)->buttons, 0);
}
uint16_t changed(Fighter* fighter) {
    return fighter_button_word(fv(fighter)->buttons, 5);
}
uint16_t held_by_position(Fighter* fighter) {
    return fighter_button_word(fv(fighter)->buttons_by_position, 0);
}
int ended(Fighter* fighter) {
    return (fv(fighter)->animation_flags & 0x80) != 0;
}
void step(Fighter* fighter) {
    anim_step_fighter(fighter);
}
void anim1(Fighter* fighter, uint32_t n) {
    anim_set_fighter(fighter, 1, n);
}
// Either counter alone keeps the fighter frozen, so both must reach zero before a reaction moves
// on.
int in_hit_stop(const FighterView* f) {
    return f->hit_freeze != 0 || f->hold_freeze != 0;
}
// The move of a frame, and whether it landed while falling.
int move_lands(Fighter* fighter) {
    // The move must come first: it runs on every call, and the speed is read after it. A fighter
    // still rising from the floor has a positive speed_y, so its take-off does not count as a
    // landing.
    return fighter_move_and_land_test(fighter) && fv(fighter)->speed_y < 0;
}
void landing_snap(Fighter* fighter) {
    if (fighter_landed(fighter)) fighter_snap_to_floor(fighter);
}
void landing_effects(Fighter* fighter) {
    gsnd_common64_65(fighter);
    effect_impact_small(fighter, 0, 0);
}
// The masked draw lies between 0 and 63. Level 0 never passes, level 16 passes for 16 of the 64
// values, and level 64 or more passes for all of them.
int random_below_level(Fighter* fighter) {
    return (matchobj_random() & 0x3F) < fv(fighter)->level;
}

// ---- The engine's tables, read within their size: a row outside is none (logged once).
int table_byte(const uint8_t* table, uint32_t index, int* logged, const char* name, uint8_t* out) {
    // On a null table or an index past its end, out is left untouched, so callers must either test
    // the result or set a default beforehand.
    if (table && index < game_table_size(table)) {
        *out = table[index];
        return 1;
    }
    once(logged, name, int(index));
    return 0;
}
int table_s16(const uint8_t* table, uint32_t index, int* logged, const char* name, int16_t* out) {
    // The 2ull widens the sum to 64 bits, so a huge index cannot wrap back into range. Index 3
    // needs a table of at least 8 bytes.
    if (table && 2ull * index + 2 <= game_table_size(table)) {
        memcpy(out, table + 2 * index, 2);
        return 1;
    }
    once(logged, name, int(index));
    return 0;
}

// The bank-1 animation of the fighter's hit reaction (none outside the table).
void reaction_animation(Fighter* fighter) {
    static int bad;
    uint8_t n;
    // On a missing row the animation already playing goes on.
    if (table_byte(game_table_hit_reaction_animations(), fv(fighter)->hit_reaction, &bad,
                   "a hit reaction past its animation table", &n))
        anim1(fighter, n);
}

// The push curve's value at the fighter's stun_frames; 1 when the curve has a value there (a
// curve that runs out of its data ends as at its negative end value).
int push_value(Fighter* fighter, int which, int16_t* out) {
    static int bad_number, bad_curve;
    FighterView* f = fv(fighter);
    uint8_t number;
    // The number table holds two bytes per stun class, one for each value of which: class 3 with
    // which 1 reads byte 7.
    if (!table_byte(game_table_push_curve_numbers(), uint32_t(which) + 2u * f->stun_class, &bad_number,
                    "a stun class past the push curve numbers", &number))
        return 0;
    const uint8_t* curves = game_table_push_curves();
    const uint8_t* curve = nullptr;
    // The curve table is an array of 8-byte pointers, so number 5 reads bytes 40 to 47. A number
    // past the end leaves curve null and is handled like an empty entry.
    if (curves && 8ull * number + 8 <= game_table_size(curves)) memcpy(&curve, curves + 8 * number, 8);
    if (!curve) {
        once(&bad_curve, "a push curve number past its table", number);
        return 0;
    }
    // A curve of the constant image ends with its table; one in the fighter's data with it.
    const uint32_t offset = 2 * uint32_t(f->stun_frames);
    const uint8_t* at = curve + offset;
    // When the curve lies in a known table, room is what remains from its start: at stun_frames 6
    // the offset is 12 and 14 bytes are needed. A room of zero sends the question to
    // gmem_holds_data instead.
    const uint64_t room = game_table_room(curve);
    if (room ? room < offset + 2ull : !gmem_holds_data(at, 2)) return 0;
    memcpy(out, at, 2);
    return 1;
}

// Leaves the hit states for levels (1, 6, 0, 0), so nothing in the reaction routines runs for this
// fighter after the current update.
void knocked_out(Fighter* fighter) {
    fighter_set_levels(fighter, 1, 6, 0, 0);
    fv(fighter)->fall_mark = 1;
    anim1(fighter, A_KNOCKED_OUT);
}
// Does not stand the fighter up itself. It moves the levels to the recovery step, and
// fighter_hit_recover picks the next action on the following update.
void recover(Fighter* fighter) {
    FighterView* f = fv(fighter);
    fighter_enter_recovery(fighter);
    f->reaction_extra = 0;
    f->special_move_flag = 0;
}
void knocked_out_or_recover(Fighter* fighter) {
    // Defeat is a negative health, not zero: a fighter at exactly 0 still recovers. The same test
    // is used throughout these states.
    if (fv(fighter)->health < 0)
        knocked_out(fighter);
    else
        recover(fighter);
}
// The extra clearing matters for exits that skip get_up's normal path: a leftover wait_timer,
// stun_effect or juggle_count would otherwise carry over into the next action.
void recover_clearing_dizzy(Fighter* fighter) {
    FighterView* f = fv(fighter);
    recover(fighter);
    f->wait_timer = 0;
    f->stun_effect = 0;
    f->juggle_count = 0;
}

void reaction_routine(Fighter* fighter);
void hit_reaction_start(Fighter* fighter, uint8_t reaction);

// ---- The hit-stop waits of r2 0.
void hit_stop_wait(Fighter* fighter) {
    // Both counters drop in the same update, so the wait lasts as long as the longer one. With
    // hit_freeze 5 and hold_freeze 3, four updates shake and the fifth starts the reaction. The
    // signed test treats values from 128 up as already run out.
    FighterView* f = fv(fighter);
    if (int8_t(f->hit_freeze) > 0) --f->hit_freeze;
    if (int8_t(f->hold_freeze) > 0) --f->hold_freeze;
    if (int8_t(f->hit_freeze) > 0 || int8_t(f->hold_freeze) > 0) {
        fighter_hit_shake(fighter);
        return;
    }
    // The step must be 0 before the routine runs, since the reaction types set themselves up
    // there. Calling it here makes the reaction begin in the update that ends the freeze, with no
    // idle frame.
    f->state[2] = 1;
    f->state[3] = 0;
    f->hit_freeze = f->hold_freeze = 0;
    reaction_routine(fighter);
}

// Unlike hit_stop_wait, the counters run one after the other. With hit_freeze 2 and hold_freeze 1,
// three updates shake and the fourth starts the guard reaction. With both at 0 the first call
// starts it, which hit_start relies on.
void guard_stop_wait(Fighter* fighter) {
    FighterView* f = fv(fighter);
    f->hit_freeze = uint8_t(f->hit_freeze - 1);
    if (int8_t(f->hit_freeze) < 0) {
        f->hit_freeze = 0;
        f->hold_freeze = uint8_t(f->hold_freeze - 1);
        if (int8_t(f->hold_freeze) < 0) {
            f->state[2] = 1;
            f->state[3] = 0;
            f->hold_freeze = 0;
            reaction_routine(fighter);
            return;
        }
    }
    fighter_hit_shake(fighter);
}

// A hit without freeze starts its reaction in this same update. Otherwise nothing is counted yet,
// and fighter_state_hit calls the wait from the next update on.
void then_the_wait(Fighter* fighter) {
    if (!in_hit_stop(fv(fighter))) hit_stop_wait(fighter);
}

// ---- The hit reactions' start routines.
void start_knocked(Fighter* fighter) {
    // Numbers below 16 choose from the air-hit table, while 16 and above use the animation of
    // hit_reaction. A caller that rewrites hit_reaction must therefore do so before calling this.
    static int bad;
    FighterView* f = fv(fighter);
    f->reaction_type = T_KNOCK_DOWN;
    f->airborne = 255;
    ++f->juggle_count;
    landing_snap(fighter);
    uint8_t n;
    if (f->air_hit_animation < 16 && table_byte(game_table_air_hit_animations(), f->air_hit_animation, &bad,
                                                "an air hit past its table", &n))
        anim1(fighter, n);
    else if (f->air_hit_animation >= 16)
        reaction_animation(fighter);
}
void start_juggle(Fighter* fighter) {
    FighterView* f = fv(fighter);
    // The launch type ends in recover without looking at health, so a defeated fighter has to take
    // the knock-down, which does check it.
    if (f->health < 0) {
        start_knocked(fighter);
        return;
    }
    f->reaction_type = T_LAUNCH;
    fighter_face_opponent(fighter);
    ++f->juggle_count;
    f->airborne = 255;
    landing_snap(fighter);
    reaction_animation(fighter);
}
// An animation of 0 is no animation number here: it asks for the one that hit_reaction has in its
// table.
void start_falling(Fighter* fighter, uint8_t type, uint32_t animation) {
    FighterView* f = fv(fighter);
    f->reaction_type = type;
    ++f->juggle_count;
    f->airborne = 255;
    landing_snap(fighter);
    if (animation)
        anim1(fighter, animation);
    else
        reaction_animation(fighter);
}
// Leaves airborne as it was. The recoil reads it when the push ends, to choose between recovering
// on the ground and falling. A stun of 0 shows no effect and keeps the current stun_effect.
void start_recoil(Fighter* fighter, uint8_t type, uint8_t stun) {
    FighterView* f = fv(fighter);
    f->reaction_type = type;
    fighter_face_opponent(fighter);
    reaction_animation(fighter);
    if (stun) {
        f->stun_effect = stun;
        effect_show_stun(fighter);
    }
    then_the_wait(fighter);
}
// The stun number stays set through the fall, until the landing in knock_down_fall clears it.
void start_stunned_fall(Fighter* fighter, uint8_t stun) {
    fv(fighter)->stun_effect = stun;
    effect_show_stun(fighter);
    start_falling(fighter, T_KNOCK_DOWN, 0);
}

// Turns the reaction number into a type, an animation and an optional stun effect. The recoil
// starts may run the reaction at once when there is no freeze. The falling starts do not, and
// reach it through hit_stop_wait on the next update. The recoil also calls this with 33 to chain
// into the pose.
void hit_reaction_start(Fighter* fighter, uint8_t r) {
    static int bad;
    FighterView* f = fv(fighter);
    switch (r) {
    case 0:
    case 1:
    case 2:
    case 3:
    case 4:
    case 5:
    case 6:
    case 7:
    case 8:
    case 9:
    case 10:
    case 11:
    case 16:
    case 17:
    case 34:
        start_recoil(fighter, T_RECOIL, 0);
        return;
    case 12:
        start_juggle(fighter);
        return;
    case 13:
    case 38:
        start_knocked(fighter);
        return;
    case 14:
    case 15:
    case 18:
    case 26:
    case 28:
    case 29:
    case 31:
        start_falling(fighter, T_KNOCK_DOWN, 0);
        return;
    case 19:
    case 20:
        start_recoil(fighter, T_RECOIL, 1);
        return;
    case 22:
    case 23:
        start_recoil(fighter, T_RECOIL, 2);
        return;
    case 35:
    case 36:
        start_recoil(fighter, T_RECOIL, 3);
        return;
    case 40:
    case 41:
        start_recoil(fighter, T_RECOIL, 4);
        return;
    case 21:
        start_stunned_fall(fighter, 1);
        return;
    case 24:
        start_stunned_fall(fighter, 2);
        return;
    case 27:
        start_stunned_fall(fighter, 3);
        return;
    case 42:
        start_stunned_fall(fighter, 4);
        return;
    case 25:
        start_falling(fighter, T_BOUNCE, 0);
        return;
    case 30:
    case 32:
        // A crumple starts on the ground, so airborne is cleared rather than set as in the falls.
        // fall_mark is touched only with health above 0.
        f->reaction_type = T_CRUMPLE;
        f->airborne = 0;
        if (f->health > 0) f->fall_mark = 1;
        reaction_animation(fighter);
        return;
    case 33:
        f->reaction_type = T_POSE;
        f->stun_effect = 0;
        fighter_face_opponent(fighter);
        // Clearing both freezes lets the pose play without a stop. The invulnerability set here
        // lasts until fighter_hit_recover clears it.
        f->hit_freeze = f->hold_freeze = 0;
        f->invulnerable = 1;
        anim1(fighter, 47);
        return;
    case 37:
        start_recoil(fighter, T_HOLD, 2);
        return;
    case 39: {
        f->reaction_type = T_RECOIL;
        f->stun_effect = 0;
        // When the opponent is itself in a hit state, the reaction becomes 13 and is played as a
        // juggle. hit_reaction is changed first because start_juggle picks the animation from it.
        if (fv(fighter_other(fighter))->state[1] == 1) {
            f->hit_reaction = 13;
            f->reaction_extra = 1;
            start_juggle(fighter);
            return;
        }
        f->airborne = 0;
        // contact_distance is read as two neighbouring 16-bit values. With 10 and 20 the animation
        // is 3; with 20 and 10, or two equal values, it is 6.
        int16_t first, second;
        memcpy(&first, f->contact_distance, 2);
        memcpy(&second, reinterpret_cast<const uint8_t*>(f->contact_distance) + 2, 2);
        anim1(fighter, first < second ? 3 : 6);
        return;
    }
    case 43:
        start_falling(fighter, T_KNOCK_DOWN, 36);
        return;
    case 44:
        start_falling(fighter, T_KNOCK_DOWN, 37);
        return;
    case 45:
        start_falling(fighter, T_KNOCK_DOWN, 39);
        return;
    case 46:
        start_falling(fighter, T_KNOCK_DOWN, 41);
        return;
    case 47:
        start_falling(fighter, T_KNOCK_DOWN, 42);
        return;
    case 48:
        f->reaction_type = T_RECOIL;
        // Forced to the ground before the wait, so that the recoil ends in a recovery instead of
        // turning into a knock-down.
        f->airborne = 0;
        fighter_snap_to_floor(fighter);
        fighter_face_opponent(fighter);
        reaction_animation(fighter);
        then_the_wait(fighter);
        return;
    case 49:
        // The recoil tests for 49 when the push ends and goes on to the pose, so hit_reaction has
        // to keep this number until then.
        f->reaction_type = T_RECOIL;
        fighter_face_opponent(fighter);
        anim1(fighter, 3);
        then_the_wait(fighter);
        return;
    default:
        // Only logged: the reaction type and animation stay as they were before the hit.
        once(&bad, "a hit reaction past the start routines", r);
    }
}

// ---- The reaction types.
void recoil(Fighter* fighter) {
    // Steps 0 and 1 slide the fighter along the push curve, step 2 ends the reaction one update
    // later, and step 3 plays a last animation before the knock-out.
    FighterView* f = fv(fighter);
    switch (f->state[3]) {
    case 0:
        f->state[3] = 1;
        [[fallthrough]];
    case 1:
        step(fighter);
        if (fighter_push_step(fighter, 0)) {
            // Reaction 49 has its own ending: the pose for a fighter with health left, or
            // animation 48 and then the knock-out for a defeated one.
            if (f->hit_reaction == 49) {
                if (f->health >= 0) {
                    hit_reaction_start(fighter, 33);
                } else {
                    f->state[3] = 3;
                    anim1(fighter, 48);
                }
                return;
            }
            f->stun_effect = 0;
            if (!f->airborne) {
                f->state[3] = 2;
            } else {
                // A recoil taken in the air ends as a knock-down. The final 1 enters that type at
                // its fall, past knock_down_start, so no launch speeds are loaded.
                fighter_set_levels(fighter, 1, 1, 1, 1);
                f->hit_reaction = 13;
                start_knocked(fighter);
            }
        } else if (f->health < 0 && f->hit_reaction == 34) {
            // With reaction 34 a defeated fighter does not finish the push: the slide is cut short
            // and the last animation starts.
            f->state[3] = 3;
            anim1(fighter, 48);
        }
        return;
    case 2:
        knocked_out_or_recover(fighter);
        return;
    case 3:
        step(fighter);
        if (ended(fighter)) knocked_out(fighter);
        return;
    }
}

// guard_crush_time serves as both flag and timer. fighter_guard_crush sets it, and the crushed
// guard stays in its step until it is back to 0.
int guard_crushed(const FighterView* f) {
    return f->guard_crush_time != 0;
}
// The guard posture a guard push keeps: a human's by its back and down, a computer's by the
// opponent's height. Changes the animation only when the posture changes.
void guard_posture(Fighter* fighter) {
    FighterView* f = fv(fighter);
    int crouch;
    if (human(fighter)) {
        // A human who lets go of back keeps the last posture, and the animation just runs on.
        if (!(held_by_position(fighter) & BACK)) {
            step(fighter);
            return;
        }
        crouch = (held(fighter) & DOWN) != 0;
    } else {
        crouch = fighter_opponent_crouches(fighter);
    }
    // Setting the animation on every update would restart it each time, so it is set on a change
    // and stepped otherwise.
    if (crouch != (f->crouching != 0)) {
        f->crouching = uint8_t(crouch);
        anim1(fighter, crouch ? A_CROUCH_GUARD : A_STAND_GUARD);
        return;
    }
    step(fighter);
}
// A normal guard slides along push curve 1 in step 1 and leaves when the curve ends. A crushed
// guard goes to step 3 instead, waits there for the crush time, then leaves through step 2.
void guard(Fighter* fighter) {
    FighterView* f = fv(fighter);
    switch (f->state[3]) {
    case 0:
        f->state[3] = 1;
        f->stun_effect = 0;
        if (guard_crushed(f)) {
            f->state[3] = 3;
            f->no_throw_escape = 1;
            anim1(fighter, f->crouching ? 44 : 43);
            step(fighter);
            return;
        }
        [[fallthrough]];
    case 1:
        if (!fighter_push_step(fighter, 1)) {
            // A defeated or crushed fighter no longer follows the inputs or the opponent's height:
            // its animation simply plays on.
            if (f->health < 0 || guard_crushed(f))
                step(fighter);
            else
                guard_posture(fighter);
            return;
        }
        // The facing is set against the hit's direction before the recovery, which then turns the
        // fighter towards the opponent.
        f->faces_right = !f->hit_facing;
        knocked_out_or_recover(fighter);
        return;
    case 2:
        knocked_out_or_recover(fighter);
        return;
    case 3:
        if (guard_crushed(f)) {
            step(fighter);
            return;
        }
        f->state[3] = 2;
        f->stun_frames = 10;
        return;
    }
}

// The air guard's move and landing into the jump's landing.
int air_guard_move(Fighter* fighter) {
    // The result tells the callers whether to step the animation. After a landing they must not,
    // because the landing animation has just been set.
    FighterView* f = fv(fighter);
    if (!move_lands(fighter)) return 0;
    fighter_set_levels(fighter, 1, 0, 3, 2);
    fighter_snap_to_floor(fighter);
    f->airborne = 0;
    f->attacking = 0;
    anim_set_fighter(fighter, 0, 17);
    landing_effects(fighter);
    return 1;
}
void air_guard_wall(Fighter* fighter) {
    // The push curve advances only while the fighter is against the wall. Once it has ended, the
    // move from step 1 to step 2 stops further calls.
    FighterView* f = fv(fighter);
    if (f->at_wall && fighter_push_step(fighter, 1)) ++f->state[3];
}
void air_guard_crushed_fall(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (!move_lands(fighter)) return;
    // Step 3 together with the guard type hands over to the ground guard's crushed wait. Both must
    // change together, as step 3 means something else in the air guard.
    f->state[3] = 3;
    f->reaction_type = T_GUARD;
    f->no_throw_escape = 1;
    fighter_snap_to_floor(fighter);
    landing_effects(fighter);
    f->airborne = 0;
    f->action_timer = 0;
    f->attacking = 0;
    f->crouching = 1;
    // The crush time starts afresh at the landing, so the length of the fall does not shorten the
    // time spent crushed on the ground.
    f->guard_crush_time = 60;
    anim1(fighter, 35);
}
void air_guard(Fighter* fighter) {
    static const int16_t TIMERS[3] = {11, 15, 19};
    static const int32_t SPEEDS[3] = {-0x40000, -0x50000, -0x60000};
    FighterView* f = fv(fighter);
    switch (f->state[3]) {
    case 0: {
        f->state[3] = 1;
        f->stun_effect = 0;
        f->direction = 255;
        f->airborne = 255;
        // The guard first rises a little and then falls: three subtractions of 0x6800 turn 0x10000
        // negative, and from there move_lands can report the floor.
        f->speed_y = 0x10000;
        f->accel_y = -0x6800;
        f->accel_x = 0;
        if (guard_crushed(f)) {
            f->action_timer = 19;
            f->speed_x = -0x60000;
            f->no_throw_escape = 1;
            fighter_mirror_speed_x(fighter);
            anim1(fighter, 45);
            f->state[3] = 4;
            f->stun_frames = 10;
            air_guard_crushed_fall(fighter);
            return;
        }
        // The attacker's strength picks the row: strength 1 gives timer 15 and speed -0x50000. A
        // last hit with a nonzero class byte counts as 2, and larger strengths are capped at 2 to
        // stay inside the three entries. The byte is read only after checking that the data
        // reaches that far.
        const uint8_t* last = static_cast<const uint8_t*>(battle_view()->last_hit[fighter_side_of(fighter)]);
        int strength = fv(fighter_other(fighter))->attack_strength;
        if (last && gmem_holds_data(last, HIT_CLASS + 1) && last[HIT_CLASS]) strength = 2;
        if (strength > 2) strength = 2;
        f->action_timer = TIMERS[strength];
        f->speed_x = SPEEDS[strength];
        fighter_mirror_speed_x(fighter);
        f->pushed = 0;
        air_guard_wall(fighter);
        if (!air_guard_move(fighter)) step(fighter);
        return;
    }
    case 1:
        f->pushed = 0;
        air_guard_wall(fighter);
        [[fallthrough]];
    case 2:
        if (!air_guard_move(fighter)) step(fighter);
        return;
    case 3:
        f->state[3] = 4;
        f->stun_frames = 10;
        [[fallthrough]];
    case 4:
        air_guard_crushed_fall(fighter);
        return;
    }
}

void launch(Fighter* fighter) {
    FighterView* f = fv(fighter);
    // The first update loads the launch speeds and moves in the same call. Health is not looked at
    // on landing, which is why start_juggle sends defeated fighters elsewhere.
    if (f->state[3] == 0) {
        f->state[3] = 1;
        f->attacking = f->crouching = f->pushed = f->stun_effect = 0;
        fighter_launch(fighter, 0);
        f->airborne = 255;
        f->frame_timer = 1;
    }
    if (move_lands(fighter)) {
        fighter_snap_to_floor(fighter);
        recover(fighter);
        f->airborne = 0;
        gsnd_common64_65(fighter);
        return;
    }
    // While rising the animation stands still. From the top of the arc it plays, and the fighter
    // can no longer be hit or thrown.
    if (f->speed_y < 0) {
        f->invulnerable = 1;
        f->throw_invulnerable_time = 2;
        step(fighter);
    }
}

// Any two of the three punches held.
int two_punches_held(Fighter* fighter) {
    const uint16_t punches = held(fighter) & PUNCHES;
    // Taking away the lowest set bit leaves something only if a second punch is held: 0x300 leaves
    // 0x200, while 0x100 leaves 0.
    return punches != 0 && (punches & (punches - 1)) != 0;
}
// The recovery choice's random forms: 2, 4 and 5 hold with a random bit.
int computer_passes(Fighter* fighter) {
    // The knock-down's timer runs from 6 down, so the test for 1 gives the computer a single try,
    // on the last update of the ground contact. The draws come last so that the random sequence
    // advances only on that try. At level 32 the chance is one half times one half, a quarter.
    return !human(fighter) && fv(fighter)->action_timer == 1 && random_below_level(fighter) &&
           (matchobj_random() & 1);
}
// Setting 0 means the normal rules, where a human must press two punches. The random settings draw
// a new bit on each call, and knock_down may ask on up to six updates of one fall. Settings 3 and
// 4 never give a safe fall.
int takes_safe_fall(Fighter* fighter) {
    FighterView* f = fv(fighter);
    switch (fighters_hooks.training_recovery(fighter)) {
    case 1:
        return 1;
    case 2:
        return matchobj_random() & 1;
    case 5:
        return f->has_tactical_recovery ? (matchobj_random() & 1) : 1;
    case 0:
        if (!human(fighter)) return computer_passes(fighter);
        return cmd_two_punches_pressed(fighter);
    default:
        return 0;
    }
}
// Asked once per fall, at the second landing. A human needs two punches held at that moment,
// whereas the safe fall looks for a press.
int takes_tactical_recovery(Fighter* fighter) {
    switch (fighters_hooks.training_recovery(fighter)) {
    case 3:
        return 1;
    case 4:
    case 5:
        return matchobj_random() & 1;
    case 0:
        if (!human(fighter)) return random_below_level(fighter) && (matchobj_random() & 1);
        return two_punches_held(fighter);
    default:
        return 0;
    }
}
// This exit goes straight to another action and never passes through fighter_hit_recover, so it
// clears the combo, freeze and dizzy fields itself. The invulnerability and the mark are set after
// the action reset, so that the reset cannot undo them.
void safe_fall(Fighter* fighter) {
    FighterView* f = fv(fighter);
    fighter_set_levels(fighter, 1, 0, 12, 0);
    fighter_reset_action_state(fighter);
    f->stun_effect = f->combo_hits = f->hit_freeze = f->hold_freeze = f->push_held = 0;
    f->unread_flag_2 = f->special_move_flag = f->dizzied = f->juggle_reset_mark = 0;
    f->invulnerable = 1;
    f->safe_fall_mark = 1;
    gsnd_own71(fighter);
    fighter_training_guard_hold(fighter);
}
// Steps 0-1 of the knock-down, shared by the bounce.
void knock_down_start(Fighter* fighter) {
    FighterView* f = fv(fighter);
    // Step 1 is set first because both callers run the fall right after this.
    f->state[3] = 1;
    f->attacking = f->crouching = f->pushed = 0;
    fighter_launch(fighter, 0);
    f->airborne = 255;
    // A fighter about to be dizzy is denied the safe fall and the throw escape for this fall. A
    // defeated one gets no birds, since it will not get up.
    if (f->dizzied && f->health >= 0) {
        f->no_throw_escape = 1;
        f->no_safe_fall = 1;
        effect_dizzy_birds(fighter);
    }
}
void knock_down_fall(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (move_lands(fighter)) {
        f->state[3] = 2;
        // The six updates of ground contact before the second bounce, during which knock_down
        // offers the safe fall.
        f->action_timer = 6;
        fighter_snap_to_floor(fighter);
        f->reaction_extra = f->pushed = f->special_move_flag = f->stun_effect = 0;
        f->airborne = 0;
        if (f->health > 0) f->fall_mark = 1;
        gsnd_own54_random_1_2(fighter);
        gsnd_common50(fighter);
        effect_impact_large(fighter, 0, 0);
        stage_shake(0);
        anim1(fighter, 20);
    }
    // Steps the flight animation, or the contact animation just set when this update landed.
    step(fighter);
}
void get_up(Fighter* fighter) {
    static int bad_time, bad_extra;
    FighterView* f = fv(fighter);
    if (!ended(fighter)) {
        step(fighter);
        return;
    }
    // The step goes back to 0 because the fighter either recovers or changes type to dizzy below,
    // and a new type starts from step 0.
    f->state[3] = 0;
    f->crouching = f->invulnerable = 0;
    if (!f->dizzied) {
        recover(fighter);
        step(fighter);
        return;
    }
    f->stun_timer = 0;
    f->stun_points = f->dizzied = f->juggle_count = 0;
    f->reaction_type = T_DIZZY;
    f->no_throw_escape = 1;
    // Zero defaults stand in for a row that is missing. With both missing, wait_timer is 0 and the
    // dizzy ends on its first update.
    int16_t base = 0, extra = 0;
    table_s16(game_table_dizzy_times(), uint32_t(matchobj_random() & 15), &bad_time,
              "a dizzy time past its table", &base);
    table_s16(game_table_dizzy_time_by_character(), f->character, &bad_extra,
              "a fighter past the dizzy times by fighter", &extra);
    // Adds the fighter's own amount to a random base, in 16 bits: a base of 180 and an amount of
    // -20 would give 160 updates before any input shortens it.
    f->wait_timer = int16_t(uint16_t(base) + extra);
    anim1(fighter, 26);
    const uint8_t c = f->character;
    // For these four characters under the computer the dizzy is dropped as soon as it is set up,
    // and they recover at once.
    if (!human(fighter) && (c == 15 || c == 31 || c == 45 || c == 46)) {
        recover_clearing_dizzy(fighter);
        f->crouching = f->invulnerable = 0;
        gsnd_common79(fighter);
        return;
    }
    step(fighter);
}
// Steps: 0 launch, 1 fall, 2 first ground contact, 3 second bounce, 4 lying, 5 getting up. The
// crumple and the bounce switch to this type and enter directly at 4 or 5, so these numbers cannot
// change without changing them too.
void knock_down(Fighter* fighter) {
    FighterView* f = fv(fighter);
    switch (f->state[3]) {
    case 0:
        knock_down_start(fighter);
        [[fallthrough]];
    case 1:
        knock_down_fall(fighter);
        return;
    case 2:
        // The choice is asked last, so a random draw is made only when the fall allows a safe fall
        // at all: health left, less than 16 above the floor, not dizzied and not barred.
        if (f->has_safe_fall && f->health >= 0 && int32_t(f->y) < int32_t(int16_t(f->floor_y)) + 16 &&
            !f->dizzied && !f->no_safe_fall && takes_safe_fall(fighter)) {
            safe_fall(fighter);
            return;
        }
        step(fighter);
        if (--f->action_timer <= 0) {
            f->state[3] = 3;
            f->airborne = 255;
            fighter_launch(fighter, 1);
            anim1(fighter, 21);
        }
        return;
    case 3:
        if (!move_lands(fighter)) return;
        f->state[3] = 4;
        // The tactical recovery keeps the fighter down longer. Starting from a down_time of 0 it
        // lies for 15 + 8 = 23 instead of 8.
        if (f->health >= 0 && !f->dizzied && f->has_tactical_recovery && takes_tactical_recovery(fighter)) {
            f->down_time = uint8_t(f->down_time + 15);
            effect_after_images(fighter, 4);
        }
        f->down_time = uint8_t(f->down_time + 8);
        fighter_snap_to_floor(fighter);
        f->airborne = 0;
        gsnd_common51(fighter);
        anim1(fighter, 22);
        return;
    case 4:
        // A down_time of 8 holds the fighter for seven updates, and the eighth goes on to the
        // knock-out or the rise. A value of 0 goes on at once instead of wrapping to 255.
        if (f->down_time) --f->down_time;
        if (f->down_time) return;
        if (f->health < 0) {
            knocked_out(fighter);
            return;
        }
        f->state[3] = 5;
        f->fall_mark = 0;
        anim1(fighter, 25);
        return;
    case 5:
        get_up(fighter);
        return;
    }
}

void crumple(Fighter* fighter, uint8_t base);

void bounce(Fighter* fighter) {
    // Begins like a knock-down, but the first landing turns into a slide along the floor. Steps
    // from 3 up belong to the crumple, counted from 3.
    FighterView* f = fv(fighter);
    switch (f->state[3]) {
    case 0:
        knock_down_start(fighter);
        knock_down_fall(fighter);
        return;
    case 1:
        if (move_lands(fighter)) {
            f->state[3] = 2;
            fighter_snap_to_floor(fighter);
            f->airborne = 0;
            f->action_timer = 4;
            f->invulnerable = 1;
            // The slide keeps the sign of the flight speed but has a fixed size, and the fighter
            // faces against it. A speed of exactly 0 slides with the positive value.
            f->faces_right = f->speed_x < 0;
            f->speed_x = f->speed_x < 0 ? -0x60000 : 0x60000;
            anim1(fighter, 31);
            return;
        }
        if (f->speed_y < 0) step(fighter);
        return;
    case 2:
        fighter_move_x(fighter);
        if (!ended(fighter)) {
            step(fighter);
            return;
        }
        // The timer starts counting once the animation has ended: from 4, the slide goes on for
        // three more updates and the fourth leaves.
        if (--f->action_timer > 0) return;
        if (f->health < 0) {
            knocked_out(fighter);
        } else if (f->dizzied) {
            // Borrows the knock-down's rise, where get_up sees the dizzied flag and starts the
            // dizzy.
            f->reaction_type = T_KNOCK_DOWN;
            f->state[3] = 5;
            anim1(fighter, 25);
        } else {
            recover(fighter);
            fighter_face_opponent(fighter);
            // Set after recover so that fighter_hit_recover finds the posture and can return a
            // computer fighter to its crouch.
            f->crouching = 1;
        }
        return;
    default:
        crumple(fighter, 3);
        return;
    }
}

void dizzy(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (!game_state_view()->controls_frozen) {
        const uint16_t c = changed(fighter);
        // A direction change is worth 2 and an attack button 1. The worth is taken off the wait
        // and also speeds up the animation. With both at a wait of 100, 3 come off here and 1
        // below, leaving 96.
        const int count = ((c & DIRECTIONS) ? 2 : 0) + ((c & ATTACK_BUTTONS) ? 1 : 0);
        if (count == 3) {
            f->frame_timer = 1;
            step(fighter);
        } else {
            for (int i = 0; i < count; ++i)
                step(fighter);
        }
        f->wait_timer = int16_t(f->wait_timer - count);
    }
    // Runs with frozen controls too, so the dizzy still ends by itself. The wait must go below 0:
    // a value of 1 lasts one more update.
    if (--f->wait_timer >= 0) {
        step(fighter);
        return;
    }
    recover_clearing_dizzy(fighter);
    gsnd_common79(fighter);
}

// The crumple's steps, numbered from base (0 for the crumple, 3 in the bounce's table).
void crumple(Fighter* fighter, uint8_t base) {
    FighterView* f = fv(fighter);
    // Steps are compared relative to base, and each change of step adds base again, so one body
    // serves both numberings. Steps 0 and 1 are the collapse, 2 and 3 the hold.
    switch (f->state[3] - base) {
    case 0:
        f->state[3] = uint8_t(base + 1);
        f->action_timer = 30;
        if (f->dizzied && f->health >= 0) effect_dizzy_birds(fighter);
        return;
    case 1:
        if (--f->action_timer > 0) return;
        if (f->health < 0) {
            knocked_out(fighter);
            return;
        }
        fighter_snap_to_floor(fighter);
        // From here the knock-down takes over: step 4 to lie for the added 8, or step 5 to rise
        // straight into the dizzy.
        f->reaction_type = T_KNOCK_DOWN;
        if (f->dizzied) {
            f->state[3] = 5;
            anim1(fighter, 25);
        } else {
            f->down_time = uint8_t(f->down_time + 8);
            f->state[3] = 4;
            anim1(fighter, 27);
        }
        return;
    case 2:
        // The end is asked without moving first, so the update that finds the curve finished sets
        // the 60 count for the hold instead of pushing.
        if (fighter_push_ended(fighter, 0)) {
            f->state[3] = uint8_t(base + 3);
            f->action_timer = 60;
        } else {
            fighter_push_step(fighter, 0);
        }
        step(fighter);
        return;
    case 3: {
        // action_timer counts down to the next throw_hit. The computer's two level rolls stand in
        // for a human's direction and button input, worth 3 and 1. With both, a count of 60
        // becomes 56 here and 55 after the normal tick.
        if (!human(fighter)) {
            f->shake_time = 2;
            if (random_below_level(fighter)) f->action_timer = int16_t(f->action_timer - 3);
            if (random_below_level(fighter)) f->action_timer = int16_t(f->action_timer - 1);
        } else if (const uint16_t c = changed(fighter)) {
            f->shake_time = 2;
            if (c & DIRECTIONS) f->action_timer = int16_t(f->action_timer - 3);
            if (c & ATTACK_BUTTONS) f->action_timer = int16_t(f->action_timer - 1);
        }
        int release = 0;
        if (--f->action_timer <= 0) {
            f->action_timer = 60;
            throw_hit(fighter_other(fighter), f->hold_release_hit);
            if (f->health < 0) {
                // With knock-outs off, health is put back to 0 and the hold goes on. Otherwise it
                // is fixed at -1 and the fighter is released in this same update.
                if (game_state_view()->no_knockouts) {
                    f->health = 0;
                } else {
                    f->health = -1;
                    release = 1;
                }
            }
        }
        if (!release) {
            // action_timer_2 is the length of the whole hold. It is tested last, so it does not
            // count down while the controls are frozen or the round-over check answers yes.
            if (game_state_view()->controls_frozen || fighter_round_over_check(fighter) ||
                --f->action_timer_2 > 0) {
                step(fighter);
                return;
            }
        }
        f->juggle_reset_mark = 0;
        f->stun_effect = 0;
        // The release drops the fighter into the knock-down at its fall, as the airborne recoil
        // does. The reaction number is set before start_knocked, which may take the animation from
        // it.
        fighter_set_levels(fighter, 1, 1, 1, 1);
        f->hit_reaction = 24;
        start_knocked(fighter);
        return;
    }
    }
}
// Gives the crumple the one-argument form that the routine table needs.
void crumple_type(Fighter* fighter) {
    crumple(fighter, 0);
}
void pose(Fighter* fighter) {
    if (ended(fighter))
        recover_clearing_dizzy(fighter);
    else
        step(fighter);
}
void hold(Fighter* fighter) {
    // Skips the collapse steps of the crumple: a held fighter starts at the push and then takes
    // the repeated hits.
    if (fv(fighter)->state[3] < 2) fv(fighter)->state[3] = 2;
    crumple(fighter, 0);
}

void reaction_routine(Fighter* fighter) {
    static int bad;
    // Indexed by reaction_type, so the order must match the T_ values. The bound check below must
    // grow along with the table.
    static const FighterRoutine TYPES[10] = {recoil, guard, air_guard,    launch, knock_down,
                                             bounce, dizzy, crumple_type, pose,   hold};
    const uint8_t type = fv(fighter)->reaction_type;
    if (type < 10) {
        TYPES[type](fighter);
        return;
    }
    once(&bad, "a reaction type past its table", type);
}

void hit_start(Fighter* fighter) {
    FighterView* f = fv(fighter);
    // The step chosen here decides which wait fighter_state_hit runs next: 1 for hits, 2 for
    // guards.
    f->state[3] = 1;
    if (f->character == 8) f->reaction_marks = 257;
    // Must come before the start routines, because it clears fields they set, such as the pose's
    // invulnerability and the guard crush time.
    fighter_reset_on_hit(fighter);
    if (f->hit_reaction != GUARDING) {
        hit_reaction_start(fighter, f->hit_reaction);
        return;
    }
    f->state[3] = 2;
    fighter_face_opponent(fighter);
    if (f->airborne) {
        f->reaction_type = T_AIR_GUARD;
        f->airborne = 255;
        f->throw_invulnerable_time = 10;
        // A guard meter below 0, read as signed, breaks the guard. fighter_guard_crush then sets
        // the posture animation itself.
        if (int8_t(f->guard_meter) < 0)
            fighter_guard_crush(fighter);
        else
            anim1(fighter, A_AIR_GUARD);
    } else {
        f->reaction_type = T_GUARD;
        f->action_timer = 0;
        if (int8_t(f->guard_meter) < 0) {
            fighter_guard_crush(fighter);
        } else if (human(fighter)) {
            anim1(fighter, f->crouching ? A_CROUCH_GUARD : A_STAND_GUARD);
        } else {
            // The computer takes the posture that fits the opponent's height now. A human keeps
            // the one already held.
            const int crouch = fighter_opponent_crouches(fighter);
            f->crouching = uint8_t(crouch);
            anim1(fighter, crouch ? A_CROUCH_GUARD : A_STAND_GUARD);
        }
    }
    // With no freeze the call runs both counters out at once and starts the guard reaction in this
    // update.
    if (!in_hit_stop(f)) guard_stop_wait(fighter);
}

// A new freeze can pause a reaction already under way. hold_freeze runs out first and then
// hit_freeze, so 2 and 3 pause it for five updates. In the second part, animations with flag bit 0
// keep playing.
void reaction_step(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (!in_hit_stop(f)) {
        reaction_routine(fighter);
        return;
    }
    if (f->hold_freeze) {
        --f->hold_freeze;
        return;
    }
    --f->hit_freeze;
    if (f->animation_flags & 1) step(fighter);
}

} // namespace

// Called once per update while the fighter is in the hit levels. state[2] selects the stage: 0 the
// start and the freeze, 1 the reaction, 2 the recovery, 3 the start again. The screen limit is
// applied last, after whatever movement the stage made.
void fighter_state_hit(Fighter* fighter) {
    static int bad_r2, bad_r3;
    FighterView* f = fv(fighter);
    switch (f->state[2]) {
    case 0:
        switch (f->state[3]) {
        case 0:
            hit_start(fighter);
            break;
        case 1:
            hit_stop_wait(fighter);
            break;
        case 2:
            guard_stop_wait(fighter);
            break;
        default:
            once(&bad_r3, "a hit-stop step past its table", f->state[3]);
        }
        break;
    case 1:
        reaction_step(fighter);
        break;
    case 2:
        fighter_hit_recover(fighter);
        break;
    case 3:
        hit_start(fighter);
        break;
    default:
        once(&bad_r2, "a hit state past its table", f->state[2]);
    }
    fighter_keep_on_screen(fighter);
}

// Drops what the interrupted action left behind. Clearing stun_frames also matters for the
// reaction to come, since the push curve is read from that position.
void fighter_reset_on_hit(Fighter* fighter) {
    FighterView* f = fv(fighter);
    // Being hit during a custom combo ends it and costs half of the remaining meter: 101 becomes
    // 50.
    if (f->custom_combo_time) {
        f->custom_combo_time = 0;
        f->meter = int16_t(f->meter / 2);
    }
    fighter_rate_one(f);
    fighter_life_refill_restart(fighter);
    f->attacking = f->pushed = f->stun_frames = f->push_held = f->counter_attack_mark = 0;
    f->counts_as_crouching = f->reversal = f->edge_free = f->effect_mark = f->edge_push_mark = 0;
    f->attack_spent = f->air_edge_push = 0;
    f->speed_x = f->accel_x = 0;
    f->in_chain = f->guard_crush_time = f->chained = f->cancel_kind = f->keeps_victim_facing = 0;
    f->pressed_saved = 0;
    f->plain_hit = f->action_unread_mark_2 = f->chain_air_extra = 0;
    // The keep flag works once. It is saved and cleared, and spares the three invulnerability
    // fields for this one reset.
    const uint8_t kept = f->keep_invulnerable;
    f->keep_invulnerable = 0;
    if (!kept) f->invulnerable = f->strike_invulnerable_time = f->activation_invulnerable_time = 0;
    if (f->character == 5) f->air_move_used = 0;
}

void fighter_life_refill_restart(Fighter* fighter) {
    const int side = fighter_side_of(fighter);
    const uint8_t setting = game_state_view()->life_setting[side];
    // Other settings have no refill to delay. For 1 and 2, each call sets the wait back to 60.
    if (setting != 1 && setting != 2) return;
    BattleView* b = battle_view();
    b->life_refill_wait[side] = 60;
    // The mark holds one byte per side, so it is addressed as bytes to leave the other side's
    // alone.
    reinterpret_cast<uint8_t*>(&b->life_refill_mark)[side] = 0;
}

void fighter_training_guard_hold(Fighter* fighter) {
    const int side = fighter_side_of(fighter);
    if (game_state_view()->guard_mode[side] != 1) return;
    *dummy_guard_time(side) = (port_rules & RULE_SHORT_TRAINING_GUARD) ? 25 : 60;
}

// Moves one frame along the push curve. Returns 1 when the curve has ended, with nothing changed,
// and 0 while it runs. The callers use the 1 as the end of the stun.
int fighter_push_step(Fighter* fighter, int which) {
    FighterView* f = fv(fighter);
    int16_t value;
    if (!push_value(fighter, which, &value) || value < 0) return 1;
    const FighterView* o = fv(fighter_other(fighter));
    // An opponent in a custom combo on the ground pushes half as far, 7 becoming 3, unless the
    // last hit has a nonzero class byte.
    if (o->custom_combo_time && !o->airborne) {
        const uint8_t* last = static_cast<const uint8_t*>(battle_view()->last_hit[fighter_side_of(fighter)]);
        if (!(last && gmem_holds_data(last, HIT_CLASS + 1) && last[HIT_CLASS])) value = int16_t(value / 2);
    }
    // Tested before the frame count goes up, so dust appears on frames 0, 4, 8 and so on while the
    // push is nonzero and the fighter is grounded.
    if (value && (f->stun_frames & 3) == 0 && !f->airborne) effect_stun_dust(fighter);
    ++f->stun_frames;
    f->pushed = 1;
    // A held push uses up its frame of the curve without moving the fighter, so the stun does not
    // get longer.
    if (f->push_held) {
        --f->push_held;
        return 0;
    }
    // A defeated fighter slides twice as far: a curve value of 6 with hit_facing 0 moves x by -12.
    int32_t by = f->health < 0 ? 2 * value : value;
    if (!f->hit_facing) by = -by;
    f->x = int16_t(int32_t(f->x) + by);
    return 0;
}

// The same end test as fighter_push_step, without moving the fighter or advancing the curve.
int fighter_push_ended(Fighter* fighter, int which) {
    int16_t value;
    return !push_value(fighter, which, &value) || value < 0;
}

void fighter_hit_shake(Fighter* fighter) {
    static int bad;
    FighterView* f = fv(fighter);
    // A ground guard does not shake, but an air guard does. The row is the hit_freeze still left,
    // so the shake follows the countdown. A missing row gives a shake of 0.
    if (f->reaction_type != T_GUARD) {
        int16_t shake = 0;
        table_s16(game_table_freeze_shake_table(), f->hit_freeze, &bad, "a hit freeze past the shake table",
                  &shake);
        f->shake = int16_t(f->hit_facing ? shake : -shake);
    }
    if (f->animation_flags & 1) step(fighter);
}

void fighter_launch(Fighter* fighter, int which) {
    static int bad_kind, bad_row;
    FighterView* f = fv(fighter);
    uint8_t row;
    // Two bytes per air hit: which 0 is the first flight, 1 the bounce off the floor. Air hit 5
    // with which 1 reads byte 11. A missing row leaves the speeds as they are.
    if (!table_byte(game_table_launch_kinds(), uint32_t(which) + 2u * f->air_hit_animation, &bad_kind,
                    "an air hit past the launch kinds", &row))
        return;
    const uint8_t* table = game_table_launch_speed_table();
    // A row is four 32-bit values, 16 bytes, so row 3 covers bytes 48 to 63.
    if (!table || 16ull * row + 16 > game_table_size(table)) {
        once(&bad_row, "a launch row past its table", row);
        return;
    }
    int32_t v[4];
    memcpy(v, table + 16 * row, 16);
    // Only the horizontal values are mirrored by the hit's direction. The negation is done
    // unsigned because negating the smallest signed value would overflow.
    f->speed_x = f->hit_facing ? v[0] : int32_t(0u - uint32_t(v[0]));
    f->accel_x = f->hit_facing ? v[1] : int32_t(0u - uint32_t(v[1]));
    f->speed_y = v[2];
    f->accel_y = v[3];
}

void fighter_enter_recovery(Fighter* fighter) {
    // The step 2 set here makes the next update run fighter_hit_recover, which accepts a reversal
    // only when the window reads 1.
    fighter_set_levels(fighter, 1, 1, 2, 0);
    fv(fighter)->reversal_window = 1;
}

void fighter_guard_crush(Fighter* fighter) {
    FighterView* f = fv(fighter);
    fighter_guard_meter_reset(fighter);
    f->stun_points = 0;
    f->stun_timer = 0;
    f->guard_crush_time = 60;
    f->action_timer = 0;
    // Shows the normal guard posture during the freeze. The crushed animation follows when guard
    // or air_guard reaches step 0 and finds the crush time set.
    anim1(fighter, f->airborne ? A_AIR_GUARD : f->crouching ? A_CROUCH_GUARD : A_STAND_GUARD);
}

void fighter_hit_recover(Fighter* fighter) {
    FighterView* f = fv(fighter);
    f->throw_invulnerable_time = 6;
    f->stun_effect = f->dizzied_in_combo = f->combo_hits = f->hit_freeze = f->hold_freeze = 0;
    f->push_held = f->invulnerable = f->special_move_flag = f->dizzied = f->juggle_reset_mark = 0;
    fighter_face_opponent(fighter);
    fighter_life_refill_restart(fighter);
    fighter_training_guard_hold(fighter);
    fighter_snap_to_floor(fighter);
    // The action reset clears the reversal window and the posture, which the choices below
    // read: they are taken first, or no recovery could ever reverse.
    const uint8_t window = f->reversal_window, crouched = f->crouching;
    fighter_reset_action_state(fighter);
    // The computer closes its reversal window unused, then guards against an active threat or goes
    // back to the posture saved above.
    if (!human(fighter)) {
        cpu_clear_choices(fighter);
        f->reversal_window = f->special_move_flag = f->invulnerable = 0;
        if (f->computer_plan) cpu_action_end(fighter);
        if (fighter_threat_active(fighter))
            fighter_enter_auto_guard(fighter);
        else if (crouched)
            fighter_return_to_crouch(fighter);
        else
            fighter_return_to_stand(fighter);
        return;
    }
    // The roll is tried before the charge, so it wins when both inputs are present. reversal is
    // set before entering the move.
    if (window == 1) {
        if (fighter_roll_input(fighter)) {
            f->reversal = 1;
            fighter_enter_roll(fighter);
            return;
        }
        if (fighter_charge_input(fighter)) {
            f->reversal = 1;
            fighter_enter_charge(fighter);
            return;
        }
    }
    f->reversal_window = 0;
    // The order is the priority: a throw beats an attack, an attack beats guarding, and the crouch
    // or stand is what remains when none applies.
    if (throw_check_input(fighter))
        throw_start_attempt(fighter);
    else if (fighter_chain_button_ready(fighter))
        fighter_start_ground_attack(fighter);
    else if (fighter_wants_guard(fighter))
        fighter_enter_guard(fighter);
    else if (held(fighter) & DOWN)
        fighter_return_to_crouch(fighter);
    else
        fighter_return_to_stand(fighter);
}
