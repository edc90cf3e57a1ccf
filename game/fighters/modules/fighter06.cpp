// Fighter 6: two charged rushes (one flying, one rising), a slapping flurry kept up by pressing
// punches, a half-circle grab, the taunt, two supers (a charged rush that rides a hit box and
// repeats by level, a full-circle grab with two slams), the guard counter, a forward heavy kick
// that counts as crouching, a punch throw and a held kick throw, an intro and a win pose, and
// two object kinds: 108 (the taunt's and the intro's picture) and 109 (the hit box that rides
// super 4). Slot 0 is fighter 2's setup (fighter02_setup) and slot 4 the engine's grounding air
// attack.
#include "game/fighters/modules/fighter06.h"
#include "game/effects/effects.h"
#include "game/effects/matchobj.h"
#include "game/fighters/command.h"
#include "game/fighters/fighter.h"
#include "game/fighters/fighter_meter.h"
#include "game/fighters/fighter_parts.h"
#include "game/fighters/fighter_specials.h"
#include "game/fighters/fighter_throws.h"
#include "game/fighters/fighter_views.h"
#include "game/fighters/hit.h"
#include "game/fighters/modules/module_steps.h"
#include "runtime/anim.h"
#include "runtime/objects.h"
#include "sound/gsnd.h"
#include "sound/gsnd_fighter.h"
#include <string.h>

namespace {

// The same two numbers are given to the spawn helpers and to the kinds table near the end, which
// ties each to its handler, so a change here reaches both places.
enum : uint32_t {
    EFFECT_KIND = 108,
    HITBOX_KIND = 109,
};
ModuleTableLog strength_log{"fighter 6's strengths", 0};

// ---------------------------------------------------------------- command data and tables

// Back (any of back, down-back, up-back) held 60 frames, then forward, back, forward + any punch.
const uint16_t super_rush_command[] = {
    60, STEP_ANY | BACK, STEP_ANY | FORWARD, STEP_ANY | BACK, STEP_THEN_BUTTON | FORWARD, PUNCHES};
// Circles of six and of two direction steps (the quarters), then any punch.
const uint16_t super_grab_command[] = {6, PUNCHES};
const uint16_t grab_command[] = {2, PUNCHES};
// A shorter form of super_rush_command: one charge, then forward with the punch. The super's last
// inputs can satisfy it too, so the order of checks in fighter06_command_check matters.
const uint16_t rush_command[] = {60, STEP_ANY | BACK, STEP_THEN_BUTTON | FORWARD, PUNCHES};
const uint16_t rise_command[] = {60, STEP_ANY | DOWN, STEP_ANY | STEP_THEN_BUTTON | UP, KICKS};
// Punches pressed more than four times, each within 16 frames (second counter: 14) of the last.
const uint16_t slap_command[] = {PUNCHES, 16, 4, 14, 4};

// Indexed by strength. The distance at which the far form takes over, itself included: a light
// punch at 31 is close, at 32 far.
const uint16_t stand_punch_reach[] = {32, 44, 58};
const uint16_t stand_kick_reach[] = {48, 48, 52};
// Speeds are 16.16 fixed point, so 0x60000 is 6.0 per step. Rows go light, medium, heavy.
const int32_t rush_speeds[] = {0x60000, 0x80000, 0xA0000};
// Counted down by rush_fly, which tests before it decrements, so a value of 9 gives ten moves.
const int16_t rush_frames[] = {9, 12, 40};
// Each row is speed x, its change per step, speed y, its change per step. The light row loses
// 0xA000 of 0xA0000 a step, so the forward speed is gone after 16 steps, while the upward speed
// has only dropped from 4.0 to 3.0. rise_fly takes that loss of forward speed as the end of the
// climb.
const FighterMotion rise_speeds[] = {{0xA0000, -0xA000, 0x40000, -0x1000},
                                     {0xC0000, -0xC000, 0x50000, -0x1000},
                                     {0x128000, -0x11000, 0x5C000, -0x1000}};
// Light stays in place. Heavy starts at 11.0 and loses 0xB000 a step, reaching zero after 16. The
// speeds are kept positive for both facings because slap_flurry moves by facing and stops at zero
// or below.
const FighterMotion slap_slides[] = {{0, 0, 0, 0}, {0x84000, -0x8000, 0, 0}, {0xB0000, -0xB000, 0, 0}};
// Frames allowed without a punch before the flurry closes. Row i goes with slap_buttons[i], so the
// two tables must keep the same order.
const int16_t slap_timers[] = {16, 14, 12};
const uint16_t slap_buttons[] = {LIGHT_PUNCH, MEDIUM_PUNCH, HEAVY_PUNCH};
const int32_t second_dash_speeds[] = {0x80000, 0x90000, 0xA0000};
ModuleTableLog level_log{"fighter 6's super levels", 0};

// ---------------------------------------------------------------- normals

void stand_punch_choice(Fighter* fighter) {
    FighterView* f = fv(fighter);
    // The step moves on before the strength is checked, so a strength above 2 starts no attack
    // here but still reaches fighter_attack_step.
    go(fighter, 1);
    if (f->attack_strength > 2) return;
    // Attack numbers come in close and far pairs. A medium punch (strength 1) at distance 44 is
    // far: 2 * 1 + 1 = 3; at 43 it is attack 2.
    const int far = f->distance >= stand_punch_reach[f->attack_strength];
    fighter_start_attack(fighter, 2u * f->attack_strength + (far ? 1 : 0));
}

// Kicks take attacks 6 to 11 in close and far pairs, plus 30 for heavy with forward held. Each
// path writes counts_as_crouching, because the mark set by attack 30 would otherwise carry over
// into the next standing kick.
void stand_kick_choice(Fighter* fighter) {
    FighterView* f = fv(fighter);
    go(fighter, 1);
    if (f->attack_strength > 2) {
        f->counts_as_crouching = 0;
        return;
    }
    // Tested before the reach, so forward with heavy kick gives attack 30 at any distance.
    if (f->attack_strength == 2 && (f->held_for_moves & FORWARD)) {
        fighter_start_attack(fighter, 30);
        f->counts_as_crouching = 1;
        return;
    }
    const int far = f->distance >= stand_kick_reach[f->attack_strength];
    // A heavy kick at 51 gives 6 + 4 + 0 = 10, at 52 it gives 11.
    fighter_start_attack(fighter, 6u + 2u * f->attack_strength + (far ? 1 : 0));
    f->counts_as_crouching = 0;
}

// Each normal is a pair: the first routine picks the attack once and moves the step on, the second
// then runs it to its end.
const FighterRoutine stand_punch_steps[] = {stand_punch_choice, fighter_attack_step};
const FighterRoutine stand_kick_steps[] = {stand_kick_choice, fighter_attack_step};
const FighterRoutine crouch_punch_steps[] = {fighter_crouch_punch_choice, fighter_attack_step};
const FighterRoutine crouch_kick_steps[] = {fighter_crouch_kick_choice, fighter_attack_step};
ModuleTableLog ground_log{"fighter 6's ground attacks", 0};
const FighterNormals normals = {fighter_move(stand_punch_steps), fighter_move(stand_kick_steps),
                                fighter_move(crouch_punch_steps), fighter_move(crouch_kick_steps),
                                fighter_air_steer_step};

// ---------------------------------------------------------------- move 0: the flying rush

void rush_start(Fighter* fighter) {
    FighterView* f = fv(fighter);
    f->speed_x = fighter_table_value(rush_speeds, f->attack_strength, &strength_log);
    f->accel_x = 0;
    // Must follow the speed's assignment, since the table holds forward speeds without regard to
    // facing. The later steps move with fighter_move_x, which takes the sign as it stands.
    fighter_mirror_speed_x(fighter);
    fighter_start_special(fighter, 8, &strength_log);
}

// Step 1. A hit that lands before the cue goes straight to the rebound (step 4) without any
// flight; otherwise the cue starts the flight and raises the airborne flag.
void rush_take_off(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    if (f->connected) {
        go(fighter, 4);
        return;
    }
    if (!fighter_frame_cued(fighter)) return;
    go(fighter, 2);
    // rush_begin only asks that this is not zero and then replaces it with the flight's count, so
    // the 10 is not counted down.
    f->action_timer = 10;
    f->airborne = 1;
    gsnd_fighter_common_sound(fighter, 58);
}

void rush_begin(Fighter* fighter) {
    FighterView* f = fv(fighter);
    fighter_move_x(fighter);
    // Here the edge is tested before the connection, so a hit at the edge ends without a rebound.
    // rush_fly tests them the other way round.
    if (fighter_at_edge_ahead(fighter)) {
        go(fighter, 5);
        // The landing step still calls fighter_move_x, so the speed has to be cleared for the
        // fighter to come down in place.
        f->speed_x = 0;
        return;
    }
    if (f->connected) {
        go(fighter, 4);
        return;
    }
    if (f->action_timer == 0) return;
    go(fighter, 3);
    f->connected = 0;
    f->action_timer = fighter_table_value(rush_frames, f->attack_strength, &strength_log);
}

// Step 3: move, then look for a reason to stop. The connection comes first, so a hit on the same
// frame as the edge or the last count still rebounds.
void rush_fly(Fighter* fighter) {
    FighterView* f = fv(fighter);
    fighter_move_x(fighter);
    if (f->connected) {
        go(fighter, 4);
        return;
    }
    if (fighter_at_edge_ahead(fighter)) {
        go(fighter, 5);
        f->speed_x = 0;
        return;
    }
    if (f->pushing) {
        go(fighter, 6);
        return;
    }
    // The old value is tested: from 9, nine calls return and the tenth goes on to the landing. At
    // the light speed of 6.0 that is about 60 of travel in this step.
    if (f->action_timer-- != 0) return;
    go(fighter, 5);
    f->speed_x = 0;
}

// Takes one call: it sets a backward speed of 4.0 that fades by 0x2000 a step, which would take 32
// steps to reach zero, and hands over to rush_land, which does the moving.
void rush_rebound(Fighter* fighter) {
    FighterView* f = fv(fighter);
    go(fighter, 5);
    f->speed_x = -0x40000;
    f->accel_x = 0x2000;
    fighter_mirror_speed_x(fighter);
}

// Shared by the rebound, which arrives with a speed, and the plain ends, which arrive with none.
// The animation decides when it is over: cue 2 clears the airborne flag, and no floor test is made
// because move 0 sets no vertical speed.
void rush_land(Fighter* fighter) {
    FighterView* f = fv(fighter);
    fighter_move_x(fighter);
    anim_step_fighter(fighter);
    if (f->frame_cue != 2) return;
    go(fighter, 6);
    f->frame_cue = 0;
    f->airborne = 0;
    effect_impact_small(fighter, 0, 0);
}

// ---------------------------------------------------------------- move 1: the rising flight

void rise_start(Fighter* fighter) {
    FighterView* f = fv(fighter);
    // Not mirrored, unlike the rush. rise_fly moves by facing, so speed_x stays positive while
    // going forward on either side, and its test against zero relies on that.
    fighter_set_motion(fighter, fighter_table_value(rise_speeds, f->attack_strength, &strength_log));
    fighter_start_special(fighter, 41, &strength_log);
}

void rise_take_off(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    // The reverse of rush_take_off's test: this one waits while the frame is cued and leaves the
    // ground once it is not.
    if (fighter_frame_cued(fighter)) return;
    go(fighter, 2);
    f->airborne = 1;
    gsnd_fighter_common_sound(fighter, 58);
}

void rise_fly(Fighter* fighter) {
    FighterView* f = fv(fighter);
    fighter_move_facing(fighter);
    // The climb ends when the forward speed is used up, not at the top of an arc.
    if (f->speed_x <= 0) {
        go(fighter, 3);
        // Replaces the whole motion: no forward speed, and a fall that begins at 4.0 and gains
        // 0x4C00 a step. rise_turn moves nothing, so the fall itself waits for rise_fall.
        fighter_set_motion(fighter, {0, 0, -0x40000, -0x4C00});
        anim_step_fighter(fighter);
        return;
    }
    // A cued frame is held until the step changes; other frames keep playing.
    if (!fighter_frame_cued(fighter)) anim_step_fighter(fighter);
}

void rise_turn(Fighter* fighter) {
    // Read as signed, a cue with its top bit set is negative and keeps this step waiting. The test
    // looks at the cue before this call's animation step, so a change is seen one call later.
    if (int8_t(fv(fighter)->frame_cue) >= 0) go(fighter, 4);
    anim_step_fighter(fighter);
}

void rise_fall(Fighter* fighter) {
    // Move first, then test the floor, so the landing is caught on the frame that reaches it and
    // the fighter is put on the floor before the landing animation starts.
    fighter_move_y(fighter);
    if (fighter_landed(fighter)) {
        go(fighter, 5);
        fighter_land_on_floor(fighter);
        anim_set_fighter(fighter, 2, 46);
        return;
    }
    if (!fighter_frame_cued(fighter)) anim_step_fighter(fighter);
}

// ---------------------------------------------------------------- move 2: the taunt

void taunt_start(Fighter* fighter) {
    FighterView* f = fv(fighter);
    go(fighter, 1);
    f->crouching = 0;
    f->attacking = 0;
    anim_set_fighter(fighter, 2, 14);
    fighter_taunt_meter_gift(fighter);
    fighter_voice_own16_or_17(fighter);
}

void taunt_picture(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (!fighter_step_to_cue(fighter)) return;
    go(fighter, 2);
    // The cue is used up here, together with the step change, so one taunt brings one picture.
    f->frame_cue = 0;
    fighter06_spawn_effect(fighter);
}

// ---------------------------------------------------------------- move 3: the flurry

void slap_first(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (!fighter_step_to_cue(fighter)) return;
    go(fighter, 2);
    const uint32_t s = fighter_strength_index(fighter, &strength_log);
    f->speed_x = slap_slides[s].speed_x;
    f->accel_x = slap_slides[s].accel_x;
    f->slap_pressed = 0;
    f->slap_again = 0;
    f->action_timer = slap_timers[s];
    // Seeded from the strength so that a close without any further press still has a button to
    // choose by; fighter06_slap_animation does nothing for a value outside the three.
    f->slap_button = slap_buttons[s];
}

// Plays the closing animation, 22 to 24 by the last button taken, and leaves step 3 to return to
// the crouch when it ends.
void slap_close(Fighter* fighter) {
    go(fighter, 3);
    fighter06_slap_animation(fighter, 22);
}

// Step 2, run once a frame: slide, animate, then read the punches. A press refreshes the timer and
// asks for another round, which starts only when the present animation has ended. Frames without a
// press run the timer down to the close.
void slap_flurry(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (f->speed_x > 0)
        fighter_move_x_facing(fighter);
    else
        fighter_stop_x(fighter);
    anim_step_fighter(fighter);
    // The computer presses nothing here: it gets one round of the animation and then closes.
    if (!fighter_is_human(fighter)) {
        if (fighter_animation_ended(fighter)) slap_close(fighter);
        return;
    }
    f->slap_pressed = fighter_pressed_by_position(fighter) & PUNCHES;
    if (fighter_presses_held_off(fighter)) f->slap_pressed = 0;
    if (!f->slap_pressed) {
        // Decremented before the test, so the light timer of 16 closes on the 16th frame in a row
        // without a punch.
        if (--f->action_timer <= 0) {
            slap_close(fighter);
            return;
        }
    } else {
        f->in_special = 1;
        f->slap_again = 1;
        // Goes from light to heavy without stopping, so the strongest punch of a frame wins: light
        // and heavy together leave a timer of 12 and the heavy button.
        for (uint32_t s = 0; s < 3; ++s)
            if (f->slap_pressed & slap_buttons[s]) {
                f->action_timer = slap_timers[s];
                f->slap_button = slap_buttons[s];
            }
    }
    // With no press since the round began, the ended animation simply waits for the timer. The new
    // button shows only from here on, as animation 19, 20 or 21.
    if (fighter_animation_ended(fighter) && f->slap_again) {
        f->slap_again = 0;
        fighter06_slap_animation(fighter, 19);
    }
}

void step_then_crouch_at_end(Fighter* fighter) {
    if (fighter_step_to_end(fighter)) fighter_return_to_crouch(fighter);
}

// ---------------------------------------------------------------- move 5: the half-circle grab

void grab_start(Fighter* fighter) {
    go(fighter, 1);
    fv(fighter)->attacking = 0;
    anim_set_fighter(fighter, 2, 3);
}

// The grab of move 5 and super 6: at the animation's end, when throw_check_ground (entry)
// answers 1 (move 5 gains its meter first): the hold, its sound, step held and animation
// (2, held_animation), the victim placed; else step held - 1 and the miss, animation (2, 4).
void grab_at_end(Fighter* fighter, uint8_t entry, uint8_t held, uint32_t held_animation, int gain) {
    // The caller's step table must hold the miss routine just before the held step: move 5 passes
    // 3 and misses into step 2, super 6 passes 5 and misses into step 4, both
    // fighter_step_then_stand.
    if (!fighter_step_to_end(fighter)) return;
    if (throw_check_ground(fighter, entry)) {
        if (gain) fighter_meter_gain(fighter, 4);
        throw_hold_start(fighter, fighter_other(fighter));
        gsnd_own54_common79_43(fighter);
        go(fighter, held);
        anim_set_fighter(fighter, 2, held_animation);
        throw_place_victim(fighter);
        return;
    }
    go(fighter, uint8_t(held - 1));
    anim_set_fighter(fighter, 2, 4);
}

void grab_try(Fighter* fighter) {
    // Entries 85, 86 and 87 by strength. grab_release uses the same numbers for the final throw,
    // so the two must change together.
    grab_at_end(fighter, uint8_t(85 + fighter_strength_index(fighter, &strength_log)), 3, 7, 1);
}

// Step 3: the victim is carried by the animation. A cue with bit 0x80 deals the first hit and is
// cleared so that it strikes once; cue 1 then starts the leap.
void grab_hit(Fighter* fighter) {
    FighterView* f = fv(fighter);
    Fighter* other = fighter_other(fighter);
    anim_step_fighter(fighter);
    throw_place_victim(fighter);
    if (f->frame_cue & 0x80) {
        f->frame_cue = 0;
        throw_hit(fighter, 97 + int32_t(fighter_strength_index(fighter, &strength_log)));
        gsnd_fighter_common_sound(fighter, 50);
        gsnd_common52(fighter);
        effect_impact_pair(fighter, -80, 0);
        fighter_set_motion(other, {0x40000, -0x6000, 0x20000, -0xC000});
        fighter_mirror_speed_x(other);
    }
    if (f->frame_cue != 1) return;
    go(fighter, 4);
    f->frame_cue = 0;
    // Forward at 2.0 and up at 8.0, losing 0.5 a step, so the top comes after 16 steps.
    fighter_set_motion(fighter, {0x20000, 0, 0x80000, -0x8000});
    fighter_mirror_speed_x(fighter);
}

// From here the victim is no longer placed by the animation: both fighters move by their own
// speeds, and the victim is stopped once it is falling and on its floor.
void grab_leap(Fighter* fighter) {
    FighterView* f = fv(fighter);
    Fighter* other = fighter_other(fighter);
    anim_step_fighter(fighter);
    fighter_update_object_move(fighter);
    fighter_update_object_move(other);
    if (fv(other)->speed_y < 0 && fighter_landed(other)) fighter_stop(other);
    // Waits until the fighter is falling and at most 8 above the floor. With the floor at 0, a
    // whole height of 8 ends the leap and 9 does not.
    if (f->speed_y >= 0 || int32_t(f->y_fixed >> 16) > int32_t(f->floor_y) + 8) return;
    go(fighter, 5);
    fighter_snap_to_floor(fighter);
    // Snapped first and then raised, so the height is exactly 8 above the floor whatever fraction
    // the fall ended on.
    f->y_fixed = fighter_fixed_add(f->y_fixed, 8 << 16);
    anim_set_fighter(fighter, 2, 45);
    throw_hit(fighter, 137 + int32_t(fighter_strength_index(fighter, &strength_log)));
    gsnd_common53(fighter);
    effect_impact_pair(fighter, -80, 0);
}

void grab_release(Fighter* fighter) {
    if (!fighter_step_to_cue(fighter)) return;
    go(fighter, 6);
    FighterView* f = fv(fighter);
    fv(fighter_other(fighter))->fall_mark = 1;
    f->frame_cue = 0;
    fighter_set_motion(fighter, {0x20000, 0, 0x80000, -0x8000});
    // Moves the fighter 80 ahead as it starts the hop back to its feet; land_and_stand then
    // carries that motion down to the floor.
    fighter_nudge_forward(fighter, 80);
    fighter_mirror_speed_x(fighter);
    throw_grab(fighter, 85 + fighter_strength_index(fighter, &strength_log));
}

// The landing that ends a grab: on the floor, the landing sound, standing.
void land_and_stand(Fighter* fighter) {
    FighterView* f = fv(fighter);
    fighter_update_object_move(fighter);
    if (!fighter_landed(fighter)) {
        anim_step_fighter(fighter);
        return;
    }
    f->airborne = 0;
    fighter_snap_to_floor(fighter);
    gsnd_common64_65(fighter);
    fighter_return_to_stand(fighter);
}

// ---------------------------------------------------------------- move 7

void counter_start(Fighter* fighter) {
    go(fighter, 1);
    anim_set_fighter(fighter, 2, 31);
}

// ---------------------------------------------------------------- super 4: the charged rush

uint32_t level_of(Fighter* fighter) {
    static const uint8_t levels[] = {0, 1, 2};
    return fighter_table_value(levels, fv(fighter)->attack_strength, &level_log);
}

void ride_start(Fighter* fighter) {
    FighterView* f = fv(fighter);
    go(fighter, 1);
    // Clears the old motion, so it has to come before the new speed is set.
    fighter_stop(fighter);
    f->speed_x = level_of(fighter) == 0 ? 0x80000 : 0xA0000;
    f->accel_x = 0;
    fighter_mirror_speed_x(fighter);
    // super_start only checks that the meter allows the super; the price is taken here, on the
    // move's first step.
    fighter_meter_pay_super(fighter);
    anim_set_fighter(fighter, 2, 33 + level_of(fighter));
    gsnd_fighter_sound(fighter, 28);
}

void ride_flash(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (fighter_frame_cued(fighter)) {
        go(fighter, 2);
        f->super_flash = 1;
        effect_super_flash(fighter, 13, 90);
    }
    anim_step_fighter(fighter);
}

// No step change is made here; the move reaches ride_arm through fighter_flash_end.
void ride_flash_end(Fighter* fighter) {
    if (fighter_flash_end(fighter)) gsnd_fighter_sound(fighter, 29);
}

void ride_arm(Fighter* fighter) {
    // The cue that ends this wait is left set. The ride steps do not advance the animation, so it
    // stays up for the whole ride, and hitbox_main needs it to keep the box on the fighter.
    if (!fighter_step_to_cue(fighter)) return;
    go(fighter, 4);
    fighter06_spawn_hitbox(fighter);
    fv(fighter)->character_count = level_of(fighter) == 0 ? 20 : 40;
}

// 1 when the ride counter has run out: it ends at 1 or below (a loaded state can carry 0).
int ride_counted_out(FighterView* f) {
    // A count of 20 answers 0 nineteen times and 1 on the twentieth call. The ride moves before it
    // asks, so level 0 travels at most 20 * 8.0 = 160.
    if (f->character_count > 1) {
        --f->character_count;
        return 0;
    }
    f->character_count = 0;
    return 1;
}

// A ride: the move, then on to next when it connected, at the edge, pushing or when the ride
// counter ran out. first_ride clears the connection it ends on.
void ride_run(Fighter* fighter, uint8_t next, int first_ride) {
    // The parameter next hides the next(fighter) helper inside this function, so the step has to
    // be changed with go.
    FighterView* f = fv(fighter);
    fighter_move_x(fighter);
    if (f->connected) {
        go(fighter, next);
        if (first_ride) f->connected = 0;
        return;
    }
    if (fighter_at_edge_ahead(fighter) || f->pushing) {
        go(fighter, next);
        return;
    }
    if (ride_counted_out(f)) go(fighter, next);
}

void ride_first(Fighter* fighter) {
    ride_run(fighter, 5, 1);
}

// The cues of a ride's end: cue 1 moves on, cue 2 (cleared) steps 16 ahead.
void ride_end_cues(Fighter* fighter) {
    FighterView* f = fv(fighter);
    // Cue 1 is not cleared, so the fighter moves on each frame that shows it. Cue 2 is cleared, or
    // the jump of 16 would repeat for as long as the frame lasts.
    if (f->frame_cue == 1) fighter_move_x(fighter);
    if (f->frame_cue == 2) {
        f->frame_cue = 0;
        fighter_nudge_forward(fighter, 16);
    }
}

// Step 5: plays out the end of the first ride, then prepares the second with a cleared connection,
// since ride_second would otherwise stop on its first call.
void ride_second_dash(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    ride_end_cues(fighter);
    if (!fighter_animation_ended(fighter)) return;
    go(fighter, 6);
    f->connected = 0;
    // Given its sign here because ride_run moves with fighter_move_x.
    f->speed_x = fighter_toward_facing(f->faces_right, second_dash_speeds[level_of(fighter)]);
    anim_set_fighter(fighter, 2, 36 + level_of(fighter));
}

void ride_rearm(Fighter* fighter) {
    if (!fighter_step_to_cue(fighter)) return;
    // This routine stands at steps 6 and 10 of move4, so it goes on by one instead of naming a
    // step: to ride_second from 6, to ride_third from 10.
    next(fighter);
    fv(fighter)->character_count = 8;
    fighter06_spawn_hitbox(fighter);
}

void ride_second(Fighter* fighter) {
    ride_run(fighter, 8, 0);
}

// Where the levels part: level 0 ends here, level 1 arms a third ride (steps 10 to 12), and level
// 2 finishes with the slide of step 9.
void ride_after_second(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    ride_end_cues(fighter);
    if (!fighter_animation_ended(fighter)) return;
    switch (level_of(fighter)) {
    case 0:
        fighter_return_to_crouch(fighter);
        return;
    case 1:
        go(fighter, 10);
        f->connected = 0;
        // Left positive, unlike the second dash's speed, because the steps that follow move by
        // facing.
        f->speed_x = 0x90000;
        f->accel_x = 0;
        anim_set_fighter(fighter, 2, 39);
        return;
    default:
        go(fighter, 9);
        f->connected = 0;
        f->speed_x = 0xA0000;
        // 10.0 losing 0.5 a step stops after 20 steps. ride_slide then holds the fighter still
        // until the animation ends.
        f->accel_x = -0x8000;
        anim_set_fighter(fighter, 2, 40);
        return;
    }
}

void ride_slide(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    if (f->speed_x > 0)
        fighter_move_x_facing(fighter);
    else
        fighter_stop_x(fighter);
    if (fighter_animation_ended(fighter)) fighter_return_to_crouch(fighter);
}

// The third ride stops for the same four reasons as ride_run, all leading to step 12, but it moves
// by facing.
void ride_third(Fighter* fighter) {
    fighter_move_x_facing(fighter);
    FighterView* f = fv(fighter);
    if (f->connected || fighter_at_edge_ahead(fighter) || f->pushing) {
        go(fighter, 12);
        return;
    }
    if (ride_counted_out(f)) go(fighter, 12);
}

void ride_last(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    if (f->frame_cue == 2) {
        f->frame_cue = 0;
        fighter_nudge_forward(fighter, 16);
    }
    if (fighter_animation_ended(fighter)) fighter_return_to_crouch(fighter);
}

// ---------------------------------------------------------------- super 6: the full-circle grab

void slam_start(Fighter* fighter) {
    FighterView* f = fv(fighter);
    go(fighter, 1);
    f->attacking = 0;
    f->attack_strength = 2;
    // A draw from 0 to 3 that picks the voices of all three slams, so action_timer_2 must stay
    // untouched until slam_fall has read it.
    f->action_timer_2 = int16_t(matchobj_random() & 3);
    fighter_meter_pay_super(fighter);
    anim_set_fighter(fighter, 2, 29);
    gsnd_fighter_sound(fighter, 27);
}

void slam_flash_end(Fighter* fighter) {
    if (fighter_flash_end(fighter)) anim_set_fighter(fighter, 2, 3);
}

void slam_try(Fighter* fighter) {
    // No meter gain, unlike move 5, and entry 70 at every strength; slam_release ends the throw
    // with the same entry.
    grab_at_end(fighter, 70, 5, 30, 0);
}

// The voice of a variant (0-3) from a row of four; -1 plays nothing.
void variant_voice(Fighter* fighter, const int8_t (&voices)[4]) {
    const int8_t n = voices[fv(fighter)->action_timer_2 & 3];
    if (n >= 0) gsnd_fighter_sound(fighter, n);
}

void slam_first_hit(Fighter* fighter) {
    static const int8_t voices[4] = {30, 31, 33, 33};
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    throw_place_victim(fighter);
    // Cue 1 is the first slam, cleared so that it hits once; cue 2 starts the hop, up at 4.0 and
    // losing 0.25 a step.
    if (f->frame_cue == 1) {
        f->frame_cue = 0;
        throw_hit(fighter, 71);
        variant_voice(fighter, voices);
        gsnd_common52(fighter);
        effect_impact_pair(fighter, -80, 0);
    }
    if (f->frame_cue != 2) return;
    go(fighter, 6);
    f->frame_cue = 0;
    f->airborne = 1;
    fighter_set_motion(fighter, {0x10000, 0, 0x40000, -0x4000});
    fighter_mirror_speed_x(fighter);
}

void slam_hop(Fighter* fighter) {
    static const int8_t voices[4] = {25, -1, 34, 34};
    FighterView* f = fv(fighter);
    fighter_update_object_move(fighter);
    throw_place_victim(fighter);
    // A marked frame stops the animation. If it also carries a cue, the mark is dropped and the
    // animation goes on from the next call; if not, the frame is held until the landing.
    if (f->frame_mark) {
        if (f->frame_cue) f->frame_mark = 0;
    } else {
        anim_step_fighter(fighter);
    }
    if (!fighter_landed(fighter)) return;
    go(fighter, 7);
    f->airborne = 0;
    fighter_snap_to_floor(fighter);
    throw_hit(fighter, 125);
    gsnd_common52(fighter);
    effect_impact_pair(fighter, -80, 0);
    variant_voice(fighter, voices);
}

// Carries the victim until cue 4, then lets go: the fighter leaps forward and up at 12.0 while the
// victim gets a motion of its own, which slam_fall runs.
void slam_throw_up(Fighter* fighter) {
    FighterView* f = fv(fighter);
    Fighter* other = fighter_other(fighter);
    anim_step_fighter(fighter);
    throw_place_victim(fighter);
    if (f->frame_cue != 4) return;
    go(fighter, 8);
    f->frame_cue = 0;
    f->airborne = 1;
    fighter_set_motion(fighter, {0x20000, 0, 0xC0000, -0xC000});
    fighter_mirror_speed_x(fighter);
    // The victim is sent against the thrower's facing, so the signs are written out from the
    // thrower: facing right gives -4.0 with 0.375 of braking a step.
    fighter_set_motion(
        other, {f->faces_right ? -0x40000 : 0x40000, f->faces_right ? 0x6000 : -0x6000, 0x20000, -0xC000});
}

void slam_fall(Fighter* fighter) {
    static const int8_t voices[4] = {26, 32, -1, -1};
    FighterView* f = fv(fighter);
    Fighter* other = fighter_other(fighter);
    fighter_update_object_move(fighter);
    fighter_update_object_move(other);
    anim_step_fighter(fighter);
    const FighterView* o = fv(other);
    // The victim stops once its whole height is less than 40 above its floor: with the floor at 0,
    // 39 stops it and 40 does not.
    if (int32_t(o->y_fixed >> 16) < int32_t(o->floor_y) + 40) fighter_stop(other);
    if (!fighter_landed(fighter)) return;
    go(fighter, 9);
    fighter_snap_to_floor(fighter);
    f->y_fixed = fighter_fixed_add(f->y_fixed, 8 << 16);
    anim_set_fighter(fighter, 2, 45);
    throw_hit(fighter, 72);
    variant_voice(fighter, voices);
    gsnd_own54_common05(other);
    gsnd_common53(fighter);
    effect_impact_pair(fighter, -64, 0);
}

void slam_release(Fighter* fighter) {
    if (!fighter_step_to_cue(fighter)) return;
    go(fighter, 10);
    FighterView* f = fv(fighter);
    f->frame_cue = 0;
    fv(fighter_other(fighter))->fall_mark = 1;
    throw_grab(fighter, 70);
    fighter_set_motion(fighter, {fighter_toward_facing(f->faces_right, 0x20000), 0, 0x80000, -0x8000});
    fighter_nudge_forward(fighter, 80);
}

void slam_land(Fighter* fighter) {
    fighter_update_object_move(fighter);
    anim_step_fighter(fighter);
    // The counterpart of land_and_stand, except that the animation also steps on the frame that
    // lands.
    if (!fighter_landed(fighter)) return;
    FighterView* f = fv(fighter);
    f->airborne = 0;
    fighter_snap_to_floor(fighter);
    gsnd_common64_65(fighter);
    fighter_return_to_stand(fighter);
}

// ---------------------------------------------------------------- the move directory

const FighterRoutine move0[] = {rush_start, rush_take_off,          rush_begin, rush_fly, rush_rebound,
                                rush_land,  fighter_step_then_stand};
// A routine's position is its step number, the one given to go, so putting a routine in the middle
// shifts the steps that other routines name.
const FighterRoutine move1[] = {rise_start, rise_take_off, rise_fly,
                                rise_turn,  rise_fall,     fighter_step_then_stand};
const FighterRoutine move2[] = {taunt_start, taunt_picture, fighter_step_then_stand};
const FighterRoutine move3[] = {fighter_start_special_step<16, &strength_log>, slap_first, slap_flurry,
                                step_then_crouch_at_end};
// Level 0 uses steps 0 to 8, level 1 goes from 8 to 10 and ends at 12, and level 2 goes from 8 to
// 9 and ends there.
const FighterRoutine move4[] = {ride_start,       ride_flash, ride_flash_end, ride_arm,          ride_first,
                                ride_second_dash, ride_rearm, ride_second,    ride_after_second, ride_slide,
                                ride_rearm,       ride_third, ride_last};
const FighterRoutine move5[] = {grab_start, grab_try,     fighter_step_then_stand, grab_hit,
                                grab_leap,  grab_release, land_and_stand};
const FighterRoutine move6[] = {slam_start,
                                fighter_flash_step<-71, 66>,
                                slam_flash_end,
                                slam_try,
                                fighter_step_then_stand,
                                slam_first_hit,
                                slam_hop,
                                slam_throw_up,
                                slam_fall,
                                slam_release,
                                slam_land};
const FighterRoutine move7[] = {counter_start, fighter_step_then_stand};

FighterMovesLog moves_log{"fighter 6", 0, 0};
// Indexed by Fighter.move_number; the numbers in fighter06_command_check and the rows of cpu_ready
// follow this order.
const FighterMove moves[] = {fighter_move(move0), fighter_move(move1), fighter_move(move2),
                             fighter_move(move3), fighter_move(move4), fighter_move(move5),
                             fighter_move(move6), fighter_move(move7)};

// The computer's answers by move (move 7, the counter, answers no).
const uint8_t cpu_ready[] = {READY_ON_GROUND,
                             READY_ON_GROUND,
                             READY_STOPS_ATTACK | READY_ON_GROUND,
                             READY_ON_GROUND,
                             READY_ON_GROUND | READY_SUPER,
                             READY_STOPS_ATTACK | READY_ON_GROUND,
                             READY_STOPS_ATTACK | READY_ON_GROUND | READY_TOP_SUPER,
                             READY_NEVER};
ModuleTableLog cpu_ready_log{"fighter 6's answers to the computer", 0};

// ---------------------------------------------------------------- throws

void throw_choose(Fighter* fighter) {
    FighterView* f = fv(fighter);
    go(fighter, 1);
    f->character_flag = 0;
    if (f->throw_kind == 0) {
        // The punch throw starts turned round, and cue 2 in punch_throw turns it back. The facing
        // and the opponent's side flip together so that they keep agreeing.
        f->faces_right ^= 1;
        f->opponent_on_right ^= 1;
        f->number = 0;
        anim_set_fighter(fighter, 2, 0);
        return;
    }
    f->number = 1;
    anim_set_fighter(fighter, 2, 1);
    f->wait_timer = 180;
    // For the kick throw, action_timer tells whether the first hit has been dealt and
    // action_timer_2 whether the hold is over; both must start at zero.
    f->action_timer = 0;
    f->action_timer_2 = 0;
}

void punch_throw(Fighter* fighter) {
    FighterView* f = fv(fighter);
    // Cues are read before the animation steps, so a cue reached on one call takes effect on the
    // next.
    if (f->frame_cue == 1) {
        f->frame_cue = 0;
        ++f->character_flag;
        throw_grab(fighter, 76);
    }
    if (f->frame_cue == 2) {
        f->faces_right ^= 1;
        f->opponent_on_right ^= 1;
        f->frame_cue = 0;
    }
    if (fighter_step_to_end(fighter)) fighter_return_to_stand(fighter);
}

// Two phases by character_flag. At 0 the hold hits on each cue, until the victim has no health or
// the hold has run out; then the closing animation starts and its cue throws the victim.
void kick_throw(Fighter* fighter) {
    FighterView* f = fv(fighter);
    Fighter* other = fighter_other(fighter);
    anim_step_fighter(fighter);
    if (f->character_flag == 0) {
        if (fighter_frame_cued(fighter)) {
            f->frame_cue = 0;
            gsnd_own54_common19(other);
            // Entry 89 for the first hit of the hold, 94 for the later ones.
            throw_hit_no_meter(fighter, f->action_timer ? 94 : 89);
            f->action_timer = 1;
            effect_hit_sparks_light(fighter, -40, 88);
        }
        if (fv(other)->health <= 0 || f->action_timer_2) {
            ++f->character_flag;
            anim_set_fighter(fighter, 2, 2);
            return;
        }
        throw_hold_mash_animate(fighter);
        // Only marks the end. The phase changes on the next call, after that call's cue has had
        // its chance to hit.
        if (throw_hold_tick(fighter, other)) f->action_timer_2 = 1;
        return;
    }
    if (fighter_frame_cued(fighter)) {
        f->frame_cue = 0;
        gsnd_own54_common19(other);
        throw_grab(fighter, 133);
        effect_hit_sparks_light(fighter, -40, 88);
    }
    if (fighter_animation_ended(fighter)) fighter_return_to_stand(fighter);
}

const FighterRoutine throws_by_number[] = {punch_throw, kick_throw};
ModuleTableLog throws_log{"fighter 6's throws", 0};

void throw_hold(Fighter* fighter) {
    fighter_run_table(throws_by_number, fv(fighter)->number, &throws_log, fighter);
}

const FighterRoutine throw_steps[] = {throw_choose, throw_hold};
ModuleTableLog throw_steps_log{"fighter 6's throw steps", 0};

// ---------------------------------------------------------------- poses

void intro_start(Fighter* fighter) {
    go(fighter, 1);
    // The winner's side skips the intro and stands. The step has already moved to 1, so this
    // choice is made once.
    if (game_state_view()->winner_side == int8_t(fv(fighter)->side)) {
        fighter_return_to_stand(fighter);
        return;
    }
    anim_set_fighter(fighter, 0, 36);
}

void intro_play(Fighter* fighter) {
    FighterView* f = fv(fighter);
    // While intros are held the animation does not step, so its voice and picture wait with it.
    if (fighter_intros_held()) return;
    anim_step_fighter(fighter);
    if (f->frame_mark) {
        f->frame_mark = 0;
        fighter_voice_own16_or_17(fighter);
    }
    if (f->frame_cue) {
        f->frame_cue = 0;
        fighter06_spawn_effect(fighter);
    }
    if (fighter_animation_ended(fighter)) fighter_return_to_stand(fighter);
}

const FighterRoutine intro_steps[] = {intro_start, intro_play};
ModuleTableLog intro_steps_log{"fighter 6's intro", 0};

void win_choose(Fighter* fighter) {
    go(fighter, 3);
    // One animation per draw, counted from 44: a win_pose_draw of 3 plays 47.
    anim_set_fighter(fighter, 0, 44u + fv(fighter)->win_pose_draw);
}

ModuleTableLog win_steps_log{"fighter 6's win pose", 0};

// ---------------------------------------------------------------- kind 108: the picture

ModuleTableLog effect_log{"fighter 6's picture", 0};

// Picture 0 at the owner, 4.0 behind its depth.
void effect_init(Object* object) {
    ObjectView* o = view(object);
    fighter_object_start(object, fighter_object_owner(object), 0, 1);
    o->active = 1;
    // Subtracted as unsigned, so a depth near the end of the range wraps instead of overflowing a
    // signed value.
    o->depth_fixed = Fixed16(uint32_t(o->depth_fixed) - 0x40000u);
}

// Plays once, then hides and moves on.
void effect_main(Object* object) {
    anim_step_object(object);
    if (fighter_object_animation_ended(object)) obj_step_hide_end(object);
}

const ObjectStepTable effect_steps = {effect_init, effect_main, obj_step_free, obj_free};

// Drawn behind its owner, with its whole look.
void fighter06_effect(Object* object, uint32_t) {
    fighter_object_run_kind(object, FighterObjectLook{-1, 0, 0}, &effect_steps, &effect_log);
}

// ---------------------------------------------------------------- kind 109: the riding hit box

ModuleTableLog hitbox_log{"fighter 6's hit box", 0};
ModuleTableLog hitbox_stages_log{"fighter 6's hit box stages", 0};

// Keeps the box on its owner while the owner's step check holds and its cue is up, copying all
// three coordinates each frame; otherwise the box is finished. A ride therefore ends its box by
// letting the animation leave the cued frame.
void hitbox_main(Fighter* box, Fighter* owner) {
    FighterView* b = fv(box);
    if (b->state[1] > 3) {
        fighter_table_index_refused(&hitbox_stages_log, b->state[1], 4, "nothing runs");
        return;
    }
    if (fighter_shot_rearm_at_once(box)) return;
    const FighterView* p = fv(owner);
    if (fighter_levels_are(owner, 0, 8) && p->frame_cue != 0) {
        b->x_fixed = p->x_fixed;
        b->y_fixed = p->y_fixed;
        b->depth_fixed = p->depth_fixed;
        return;
    }
    fighter_shot_finish(box);
}

void hitbox_init(Fighter* box, Fighter* owner) {
    FighterView* b = fv(box);
    b->health = 0;
    b->health_shown = 0;
    hit_select_box_set_row(box, 0);
    // Set after the box row has been chosen with health at 0, so the order of these lines is part
    // of the setup.
    b->health = 255;
    memset(b->projectile_marks, 0, sizeof b->projectile_marks);
    fighter_shot_animation(box, owner, 0);
    fighter_shot_take_look(box, owner);
    b->active = 1;
    fighter_shot_glow(box, 0);
    // Runs the main step in the same call, so a new box is put on its owner at once instead of a
    // frame later.
    hitbox_main(box, owner);
}

// Hidden; the owner's Fighter.projectile given back when it still names this box.
void hitbox_free(Object* object) {
    obj_free_shot(reinterpret_cast<Shot*>(object));
}

const ObjectStepTable hitbox_steps = {fighter_shot_init_step<hitbox_init>, fighter_shot_step<hitbox_main>,
                                      fighter_hit_box_end, hitbox_free};

void fighter06_hitbox(Object* object, uint32_t) {
    Fighter* box = fighter_as_shot(object);
    if (fighter_shot_owner_gone(box)) return;
    obj_run_step_table(&hitbox_steps, object, &hitbox_log);
}

const FighterModuleKind kinds[] = {{EFFECT_KIND, fighter06_effect}, {HITBOX_KIND, fighter06_hitbox}};

// The supers' commands, written out: the matcher, the meter and the permission, then the mark.
int super_start(Fighter* fighter, uint32_t n, FighterMatcher matcher, const uint16_t* steps, int top) {
    FighterView* f = fv(fighter);
    // Each command has its own record, numbered like its move, so two commands in progress do not
    // disturb each other.
    CommandInput* record = reinterpret_cast<CommandInput*>(f->move_inputs) + n;
    // The matcher runs before the meter and permission checks, so the input is followed even while
    // the super cannot be started.
    if (!matcher(fighter, record, steps)) return 0;
    if (!(top ? fighter_meter_allows_top_super(fighter) : fighter_meter_allows_super(fighter))) return 0;
    if (!fighter_may_start_super(fighter)) return 0;
    fighter_mark_super_start(fighter);
    // Turns to the opponent before the move begins, because its first steps take the direction of
    // their speeds from the facing.
    f->faces_right = f->opponent_on_right;
    f->move_number = uint16_t(n);
    f->attacking = 1;
    // The top super has one strength, so it is fixed at 2 and the inputs are cleared; the other
    // super takes its level from the punch that completed the command.
    if (top) {
        f->attack_strength = 2;
        cmd_reset_inputs(fighter);
    } else {
        cmd_take_punch_level(fighter, record);
    }
    return 1;
}

} // namespace

// ---------------------------------------------------------------- the slots and helpers

void fighter06_slap_animation(Fighter* fighter, uint32_t base) {
    // base is the light animation, with medium and heavy right after it: 19 gives 19 to 21 and 22
    // gives 22 to 24. Any other button leaves the animation as it was.
    switch (fv(fighter)->slap_button) {
    case LIGHT_PUNCH:
        anim_set_fighter(fighter, 2, base);
        return;
    case MEDIUM_PUNCH:
        anim_set_fighter(fighter, 2, base + 1);
        return;
    case HEAVY_PUNCH:
        anim_set_fighter(fighter, 2, base + 2);
        return;
    default:
        return;
    }
}

Object* fighter06_spawn_effect(Fighter* fighter) {
    return fighter_object_spawn(fighter, EFFECT_KIND, 0);
}

Fighter* fighter06_spawn_hitbox(Fighter* fighter) {
    // ride_arm and ride_rearm do not look at the result, so the ride's own movement and count run
    // the same with or without a box.
    return fighter_shot_spawn_uncounted(fighter, HITBOX_KIND, 0);
}

void fighter06_command_check(Fighter* fighter) {
    // The first match wins. The supers come first because their inputs contain the shorter ones:
    // six direction steps of a circle include the two of the grab, and the super rush ends like
    // the plain rush.
    if (super_start(fighter, 4, cmd_match_charge, super_rush_command, 0)) return;
    if (super_start(fighter, 6, cmd_match_rotation, super_grab_command, 1)) return;
    if (cmd_check_special_custom(fighter, 5, cmd_match_rotation, grab_command, cmd_take_punch_strength))
        return;
    if (cmd_check_special_custom(fighter, 0, cmd_match_charge, rush_command, cmd_take_punch_strength)) return;
    if (cmd_check_special_custom(fighter, 1, cmd_match_charge, rise_command, cmd_take_kick_strength)) return;
    if (cmd_check_special_custom(fighter, 3, cmd_match_mash, slap_command, cmd_take_punch_strength)) return;
    if (fighter_check_taunt_as_marked(fighter, 2)) return;
    // The last choice, so its answer is not needed.
    cmd_check_counter_attack(fighter, 7);
}

void fighter06_ground_attack(Fighter* fighter) {
    fighter_run_normals(normals, &ground_log, fighter);
}

int fighter06_cpu_move_ready(Fighter* fighter) {
    return fighter_cpu_ready(cpu_ready, &cpu_ready_log, fighter);
}

FIGHTER_MOVE_AND_THROW_SLOTS(06)

void fighter06_intro_pose(Fighter* fighter) {
    fighter_run_table(intro_steps, fv(fighter)->state[3], &intro_steps_log, fighter);
}

void fighter06_win_pose(Fighter* fighter) {
    fighter_run_win_pose(fighter, win_choose, &win_steps_log);
}

// Setup and the jump attack come from shared routines; the remaining slots are named after this
// fighter by the macro, so the functions above must keep their names.
const FighterDescriptor fighter06_descriptor =
    FIGHTER_DESCRIPTOR(06, fighter02_setup, fighter_start_normal_attack_grounding, nullptr, nullptr, nullptr);

const FighterModule fighter06_module = fighter_module(6, &fighter06_descriptor, kinds);
