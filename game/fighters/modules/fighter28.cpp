// Fighter 28: a jumping shot, a low shot and a held shot (each waiting for the last to end), a
// dash that grabs, a rising punch with a second one asked during it, the taunt, three supers (a
// growing shot, a rushing launcher, a dash that grabs and throws in the air), the guard counter,
// two ground throws and an air throw, intros against three fighters and a drawn one, a win pose
// with its voice, and five shot kinds: 209 (growing), 210 (falling, bursting where it comes
// down), 211 (sliding), 212 (held by the owner's move) and 213 (the burst).
#include "game/fighters/modules/fighter28.h"
#include "game/effects/effects.h"
#include "game/effects/matchobj.h"
#include "game/effects/stage.h"
#include "game/fighters/command.h"
#include "game/fighters/fighter.h"
#include "game/fighters/fighter_meter.h"
#include "game/fighters/fighter_specials.h"
#include "game/fighters/fighter_throws.h"
#include "game/fighters/fighter_views.h"
#include "game/fighters/hit.h"
#include "game/fighters/modules/fighter29.h"
#include "game/fighters/modules/module_steps.h"
#include "runtime/anim.h"
#include "runtime/gmath.h"
#include "runtime/objects.h"
#include "sound/gsnd.h"
#include "sound/gsnd_fighter.h"
#include <string.h>

namespace {

// A shot number packs kind and strength: number / 3 picks the kind and number % 3 the strength, so
// 0 to 2 are kind 209, 3 to 5 kind 210, 6 to 8 kind 211, 9 to 11 kind 212 and 12 to 14 kind 213.
// shot_rows is indexed by the same number, so the order of its rows must follow this.
enum : uint8_t {
    SHOT_NUMBERS = 15, // three a kind, 209 to 213
    BURST_FIRST = 12,  // kind 213's numbers, by the falling shot's strength
};

ModuleTableLog strength_log{"fighter 28's strengths", 0};
uint32_t strength(Fighter* fighter) {
    return fighter_strength_index(fighter, &strength_log);
}

// ---------------------------------------------------------------- command data and tables

const uint16_t throw_dash_command[] = {
    DOWN, DOWN_FORWARD, FORWARD, DOWN_FORWARD, DOWN, STEP_THEN_BUTTON | DOWN_BACK, KICKS};
// The tail of this command, forward, down, down-forward and a punch, is rise_command whole. The
// tail of growing_command is low_command in the same way. fighter28_command_check therefore asks
// for the longer ones first.
const uint16_t launcher_command[] = {DOWN,   DOWN_FORWARD, FORWARD, DOWN, STEP_THEN_BUTTON | DOWN_FORWARD,
                                     PUNCHES};
const uint16_t growing_command[] = {FORWARD, BACK, DOWN_BACK, DOWN, DOWN_FORWARD, STEP_THEN_BUTTON | FORWARD,
                                    PUNCHES};
const uint16_t dash_command[] = {FORWARD, DOWN_FORWARD, DOWN, DOWN_BACK, STEP_THEN_BUTTON | BACK, KICKS};
const uint16_t rise_command[] = {FORWARD, DOWN, STEP_THEN_BUTTON | DOWN_FORWARD, PUNCHES};
const uint16_t held_command[] = {DOWN, DOWN_BACK, STEP_THEN_BUTTON | BACK, PUNCHES};
const uint16_t low_command[] = {DOWN, DOWN_FORWARD, STEP_THEN_BUTTON | FORWARD, PUNCHES};
// The same directions as low_command; the button alone tells the two apart, kicks here and punches
// there.
const uint16_t jump_command[] = {DOWN, DOWN_FORWARD, STEP_THEN_BUTTON | FORWARD, KICKS};

// The least distance, by strength, at which the far form of a standing attack is chosen; a
// distance equal to the entry already counts as far.
const uint16_t punch_distances[] = {32, 44, 58};
const uint16_t kick_distances[] = {44, 48, 52};
// Speeds and accelerations are fixed point with 16 fraction bits, so 0x48000 is 4.5 units a step.
// These tables are indexed by strength 0 to 2, and upward is positive.
const int32_t jump_speeds_y[] = {0x48000, 0x50000, 0x58000};
const int32_t jump_accels_y[] = {-0x3C00, -0x3E00, -0x4000};
const uint8_t dash_frames[] = {20, 32, 44};
const int32_t rise_speeds_x[] = {0x40000, 0x44000, 0x48000};
const int32_t rise_speeds_y[] = {0x50000, 0x6C000, 0x70000};
const int32_t launch_speeds_x[] = {0x80000, 0xC0000, 0xC0000};
const int32_t launch_speeds_y[] = {0x80000, 0xA0000, 0xA0000};
// Cues that throw_dash_hold must take before it lets the hold end, by the super's level: 3, 5 or
// 7.
const int16_t hold_hits[] = {3, 5, 7};
// Added to 44 to give the animation, so the draws lead to 44, 45, 47 or 48. The value 2 is left
// out because 46 is the pose win_choose keeps for a finish_effect of 1. Repeats weigh the draw: of
// 16 entries, six are 0, five are 1, three are 3 and two are 4.
const uint8_t win_poses[] = {0, 1, 0, 3, 4, 1, 0, 1, 0, 3, 4, 1, 0, 1, 0, 3};
ModuleTableLog win_log{"fighter 28's win poses", 0};

// The usual touch-down of a step: on the floor, the animation (2, n) and small impact stars.
void land_into(Fighter* fighter, uint32_t n) {
    fighter_touch_down(fighter);
    anim_set_fighter(fighter, 2, n);
    effect_impact_small(fighter, 0, 0);
}

// ---------------------------------------------------------------- normals

uint32_t far_bonus(Fighter* fighter, const uint16_t (&distances)[3], uint8_t s) {
    // There is no range check on s here; both callers return on a strength above 2 before they
    // ask.
    return fv(fighter)->distance >= distances[s] ? 1 : 0;
}
// Attacks 0 to 5 are pairs, near then far, by strength. A medium punch (1) at distance 44 gives 2
// * 1 + 1 = 3, at 43 it gives 2. The step moves on before the strength is checked, so with a
// strength above 2 the move still leaves step 0, but no attack is started.
void stand_punch_choice(Fighter* fighter) {
    go(fighter, 1);
    const uint8_t s = fv(fighter)->attack_strength;
    if (s > 2) return;
    fighter_start_attack(fighter, 2u * s + far_bonus(fighter, punch_distances, s));
}
// The standing kick; the medium one with forward held hops (attack 30, step 2).
void stand_kick_choice(Fighter* fighter) {
    FighterView* f = fv(fighter);
    go(fighter, 1);
    const uint8_t s = f->attack_strength;
    if (s > 2) return;
    if (s == 1 && (f->held_for_moves & FORWARD)) {
        // Replaces the step 1 set above, so the hop runs through steps 2 to 4 of stand_kick_steps
        // and the plain fighter_attack_step at step 1 is passed over.
        go(fighter, 2);
        fighter_start_attack(fighter, 30);
        return;
    }
    // The kicks follow the six punches: a medium kick at distance 50, past its limit of 48, gives
    // 6 + 2 + 1 = 9, and at 47 it gives 8.
    fighter_start_attack(fighter, 6u + 2u * s + far_bonus(fighter, kick_distances, s));
}
// The hop's take-off at the attack's cue 1 (the animation stepping on until then).
void fighter28_kick_hop(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    // The cue is read after the animation step, so the take-off falls in the same call that brings
    // the cued frame up.
    if (f->frame_cue != 1) return;
    next(fighter);
    f->airborne = 1;
    fighter_launch(fighter, {0x48000, -0x1800, 0x48000, -0x8000});
    effect_jump_dust(fighter);
}
// This step doesn't step the animation itself while the fighter is in the air. The landing sets
// animation (3, 31), which fighter_attack_step, next in the table, then plays.
void fighter28_kick_hop_land(Fighter* fighter) {
    fighter_update_object_move(fighter);
    if (!fighter_landed(fighter)) return;
    next(fighter);
    fighter_touch_down(fighter);
    gsnd_fighter_common_sound(fighter, 64);
    effect_impact_small(fighter, 0, 0);
    anim_set_fighter(fighter, 3, 31);
}

const FighterRoutine stand_punch_steps[] = {stand_punch_choice, fighter_attack_step};
// The order is fixed by the numbers given to go(): step 1 ends a plain kick, and step 2 must be
// the hop's take-off.
const FighterRoutine stand_kick_steps[] = {stand_kick_choice, fighter_attack_step, fighter28_kick_hop,
                                           fighter28_kick_hop_land, fighter_attack_step};
const FighterRoutine crouch_punch_steps[] = {fighter_crouch_punch_choice, fighter_attack_step};
const FighterRoutine crouch_kick_steps[] = {fighter_crouch_kick_choice, fighter_attack_step};
const FighterNormals normals = {fighter_move(stand_punch_steps), fighter_move(stand_kick_steps),
                                fighter_move(crouch_punch_steps), fighter_move(crouch_kick_steps), nullptr};
ModuleTableLog ground_log{"fighter 28's normals", 0};

// ---------------------------------------------------------------- shared move steps

// The rise step: a mark lifts off; on cued frames the fighter moves (along x alone at cue 2);
// once the rise tops out, the animation (2, a).
void fighter28_rise_step(Fighter* fighter, uint32_t a) {
    FighterView* f = fv(fighter);
    if (f->frame_mark) {
        f->frame_mark = 0;
        f->airborne = 1;
        effect_jump_dust(fighter);
        gsnd_fighter_common_sound(fighter, 33);
    }
    if (f->frame_cue == 2)
        fighter_move_x(fighter);
    else if (f->frame_cue)
        fighter_update_object_move(fighter);
    // The test is for exactly 0, so that the slowing doesn't turn into a drift backward. It relies
    // on the starting speed being a whole multiple of the acceleration: 0x40000, 0x44000 and
    // 0x48000 are 64, 68 and 72 times the 0x1000 set by rise_start.
    if (f->speed_x == 0) f->accel_x = 0;
    // The start step has set a positive speed_y, and frames without a cue don't move the fighter,
    // so the wind-up before the first cued frame can't be taken for the top of the rise.
    if (f->speed_y <= 0) {
        next(fighter);
        anim_set_fighter(fighter, 2, a);
    }
    anim_step_fighter(fighter);
}
// The fall step: down to the landing and its animation (2, a).
void fighter28_fall_step(Fighter* fighter, uint32_t a) {
    FighterView* f = fv(fighter);
    fighter_update_object_move(fighter);
    if (f->speed_x == 0) f->accel_x = 0;
    if (!fighter_landed(fighter)) {
        anim_step_fighter(fighter);
        return;
    }
    next(fighter);
    // The landing call returns without stepping the animation, so the new one is first stepped by
    // the next step of the move.
    land_into(fighter, a);
}
template <uint32_t A, int BY_STRENGTH> void rise_step(Fighter* fighter) {
    // With BY_STRENGTH the strength is added to A, so fall_step<39, 1> gives animations 39 to 41;
    // without it A is used as it is, as the guard counter does with 93 and 94.
    fighter28_rise_step(fighter, A + (BY_STRENGTH ? strength(fighter) : 0));
}
template <uint32_t A, int BY_STRENGTH> void fall_step(Fighter* fighter) {
    fighter28_fall_step(fighter, A + (BY_STRENGTH ? strength(fighter) : 0));
}

// ---------------------------------------------------------------- moves

// Move 0, the jumping shot.
void jump_start(Fighter* fighter) {
    FighterView* f = fv(fighter);
    gsnd_fighter_common_sound(fighter, 60);
    next(fighter);
    f->airborne = 1;
    const uint32_t s = strength(fighter);
    f->speed_y = jump_speeds_y[s];
    f->accel_y = jump_accels_y[s];
    effect_jump_dust(fighter);
    fighter_meter_gain(fighter, 4);
    // The move has three animations for each of its phases, one a strength: 0 to 2 for the rise, 3
    // to 5 for the shot and 6 to 8 for the fall. The landing goes on with the fall's animation.
    anim_set_fighter(fighter, 2, s);
}
void jump_rise(Fighter* fighter) {
    FighterView* f = fv(fighter);
    // A cued frame holds the fighter at its height, while the animation below still steps so that
    // the cue can pass.
    if (!f->frame_cue) fighter_move_y(fighter);
    if (f->speed_y <= 0) {
        next(fighter);
        anim_set_fighter(fighter, 2, strength(fighter) + 3);
    }
    anim_step_fighter(fighter);
}
// Nothing moves the fighter in this step: it hangs at the top until the animation ends, and
// jump_fall then takes up the vertical speed where jump_rise left it. Strength + 3 gives the
// falling shots, numbers 3 to 5.
void jump_shot(Fighter* fighter) {
    anim_step_fighter(fighter);
    if (fighter_take_cue(fighter)) fighter28_spawn_shot(fighter, uint8_t(strength(fighter) + 3));
    if (!fighter_animation_ended(fighter)) return;
    next(fighter);
    anim_set_fighter(fighter, 2, strength(fighter) + 6);
}
void jump_fall(Fighter* fighter) {
    FighterView* f = fv(fighter);
    fighter_move_y(fighter);
    if (fighter_landed(fighter)) {
        next(fighter);
        fighter_touch_down(fighter);
        gsnd_fighter_common_sound(fighter, 64);
        effect_impact_small(fighter, 0, 0);
        // While falling, a cued frame is held, since the animation is stepped only on frames
        // without a cue. Setting the timer to 1 before this step lets the held frame run out at
        // once on landing.
        f->frame_timer = 1;
        anim_step_fighter(fighter);
        return;
    }
    if (!f->frame_cue) anim_step_fighter(fighter);
}
const FighterRoutine move0[] = {jump_start, jump_rise, jump_shot, jump_fall, fighter_step_then_stand};

// Moves 1 and 2 hold their third step until their shot is gone.
template <uint32_t BASE> void shot_move_start(Fighter* fighter) {
    // BASE is the first of three animations, one a strength: 9 to 11 for move 1 and 12 to 14 for
    // move 2.
    next(fighter);
    fighter_meter_gain(fighter, 4);
    anim_set_fighter(fighter, 2, strength(fighter) + BASE);
}
void low_shot(Fighter* fighter) {
    // The cue is looked at before the animation step, so it is answered one call after the step
    // that raised it; held_shot steps first and answers in the same call.
    if (fighter_take_cue(fighter)) {
        next(fighter);
        fighter28_spawn_shot(fighter, uint8_t(strength(fighter) + 6));
    }
    anim_step_fighter(fighter);
}
void low_wait(Fighter* fighter) {
    // projectile stays set while the owner has a shot out, and the shot's end step gives it back
    // through fighter_shot_release. If no shot is out when this step is entered, it ends on its
    // first call.
    if (!fv(fighter)->projectile) next(fighter);
    anim_step_fighter(fighter);
}
const FighterRoutine move1[] = {shot_move_start<9>, low_shot, low_wait, fighter_step_then_stand};

void held_shot(Fighter* fighter) {
    anim_step_fighter(fighter);
    if (!fighter_take_cue(fighter)) return;
    next(fighter);
    fighter28_spawn_shot(fighter, uint8_t(strength(fighter) + 9));
}
void held_wait(Fighter* fighter) {
    // The wait runs both ways: this step lasts until the shot is gone, and the shot, in
    // fighter28_held_main, ends itself once the owner is no longer in move 2. If the shot ends
    // first, the owner closes with animations 15 to 17.
    if (!fv(fighter)->projectile) {
        next(fighter);
        anim_set_fighter(fighter, 2, strength(fighter) + 15);
    }
    anim_step_fighter(fighter);
}
const FighterRoutine move2[] = {shot_move_start<12>, held_shot, held_wait, fighter_step_then_stand};

// Move 3, the dash that grabs: the victim is placed by its own steps.
void dash_start(Fighter* fighter) {
    FighterView* f = fv(fighter);
    next(fighter);
    f->accel_x = 0;
    f->speed_x = fighter_toward_facing(f->faces_right, 0x60000);
    const uint32_t s = strength(fighter);
    // The length of the dash in calls of the next step. Cued frames use up the count as well,
    // although the fighter doesn't move on them.
    f->fighter28_dash_frames = dash_frames[s];
    fighter_meter_gain(fighter, 4);
    anim_set_fighter(fighter, 2, s + 18);
    effect_dash_dust(fighter, f->faces_right);
}
void dash(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (!f->frame_cue) fighter_move_x(fighter);
    const uint32_t s = strength(fighter);
    // A hit is looked at before the end of the dash, so one that lands on the last frame still
    // grabs. It jumps to dash_hold at step 3, past dash_stop.
    if (f->connected == 1) {
        throw_hold_start(fighter, fighter_other(fighter));
        gsnd_own54_common79_43(fighter);
        go(fighter, 3);
        anim_set_fighter(fighter, 2, s + 21);
        // The number of cues dash_hold has to take: 2 for a light dash, 3 for a medium and 4 for a
        // heavy.
        f->action_timer = int16_t(s + 2);
        effect_hit_sparks_medium(fighter, -50, 60);
        return;
    }
    // The frames count down (a loaded 0 ends at once, as 1 does).
    const int out = f->fighter28_dash_frames <= 1;
    // A count of 20 ends the dash on its 20th call: the first call sees 20 and leaves 19, and the
    // 20th sees 1 and is out.
    f->fighter28_dash_frames = out ? 0 : uint8_t(f->fighter28_dash_frames - 1);
    const int guarded = int8_t(f->connected) < 0;
    if (!out && !guarded && !fighter_at_edge_ahead(fighter)) {
        anim_step_fighter(fighter);
        return;
    }
    next(fighter);
    effect_dash_dust(fighter, f->faces_right);
    // A guarded dash hops back: 0x66666 over 0x6D3A is about 15, so the rise takes about 15 moves,
    // with the backward speed kept constant. A dash that ran out or met the edge slows down on the
    // ground instead.
    if (guarded) {
        anim_set_fighter(fighter, 2, s + 27);
        f->airborne = 1;
        f->speed_y = 0x66666;
        f->accel_x = 0;
        f->speed_x = fighter_toward_facing(f->faces_right, -0x22222);
        f->accel_y = -0x6D3A;
    } else {
        anim_set_fighter(fighter, 2, s + 30);
        // speed_x already carries its direction, so minus a twentieth of it brakes toward zero
        // over about 20 moves whichever way the fighter faces.
        f->accel_x = -gmath_div(f->speed_x, 20);
        f->speed_y = f->accel_y = 0;
    }
}
// This step serves both endings of the dash, the guarded hop and the slide on the ground. The
// edge, a landing and the end of the animation all lead to step 5, past the hold and the throw,
// with animation 96.
void dash_stop(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (fighter_at_edge_ahead(fighter)) {
        go(fighter, 5);
        anim_set_fighter(fighter, 2, 96);
        return;
    }
    if (!f->frame_cue) fighter_move_x(fighter);
    if (f->airborne) {
        fighter_move_y(fighter);
        if (fighter_landed(fighter)) {
            go(fighter, 5);
            land_into(fighter, 96);
        }
    }
    if (fighter_animation_ended(fighter)) {
        go(fighter, 5);
        // The animation can run out while the guarded hop is still in the air, so this way out
        // puts the fighter on the floor as well.
        fighter_touch_down(fighter);
        anim_set_fighter(fighter, 2, 96);
        return;
    }
    anim_step_fighter(fighter);
}
// The held victim's blows: a mark hits (except a mark of 2) with sparks.
void dash_blows(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    // The victim is placed after the animation step, so that its place goes with the frame now
    // shown.
    throw_place_victim(fighter);
    if (!f->frame_mark) return;
    // Damage numbers 85 to 87, by strength. The mark is cleared below, so a frame held over
    // several calls strikes once.
    if (f->frame_mark != 2) throw_hit(fighter, int32_t(strength(fighter) + 85));
    f->frame_mark = 0;
    effect_hit_sparks_medium(fighter, -31, 78);
}
void dash_hold(Fighter* fighter) {
    FighterView* f = fv(fighter);
    dash_blows(fighter);
    if (!fighter_take_cue(fighter)) return;
    // Counts cues, not frames: with action_timer at 2, the first taken cue leaves 1 and holds on,
    // and the second leaves 0 and starts the throw.
    if (--f->action_timer > 0) return;
    next(fighter);
    anim_set_fighter(fighter, 2, strength(fighter) + 24);
}
void dash_throw(Fighter* fighter) {
    dash_blows(fighter);
    if (!fighter_take_cue(fighter)) return;
    next(fighter);
    // The cue ends the hold: throw_grab gets number 88, and the closing step after this one no
    // longer places the victim.
    throw_grab(fighter, 88);
    effect_hit_sparks_medium(fighter, -31, 78);
}
const FighterRoutine move3[] = {dash_start, dash, dash_stop, dash_hold, dash_throw, fighter_step_then_stand};

// Move 4, the rising punch; a human's second one asked during it follows at its landing.
void rise_start(Fighter* fighter) {
    // airborne isn't set here: the fighter stays on the ground through the wind-up until the
    // animation's mark lifts it off in fighter28_rise_step.
    FighterView* f = fv(fighter);
    next(fighter);
    f->accel_y = -0x6000;
    const uint32_t s = strength(fighter);
    f->speed_x = fighter_toward_facing(f->faces_right, rise_speeds_x[s]);
    f->accel_x = fighter_toward_facing(f->faces_right, -0x1000);
    f->speed_y = rise_speeds_y[s];
    fighter_meter_gain(fighter, 4);
    anim_set_fighter(fighter, 2, s + 33);
}
void rise(Fighter* fighter) {
    FighterView* f = fv(fighter);
    fighter28_rise_step(fighter, strength(fighter) + 36);
    if (f->frame_cue != 3) return;
    // Cue 3 stands for one nudge of 16 followed by cue 2. Rewriting it keeps the nudge from
    // repeating on later calls, and fighter28_rise_step then moves the fighter along x alone while
    // the frame lasts.
    f->frame_cue = 2;
    fighter_nudge_forward(fighter, 16);
}
void rise_landing(Fighter* fighter) {
    FighterView* f = fv(fighter);
    fighter_end_check_then_step(fighter);
    // The flag is set by fighter28_command_check during the fall. It isn't cleared here but when a
    // new rising punch starts, so a request doesn't pass from one punch to the next.
    if (f->computer || !f->fighter28_double_uppers) return;
    fighter_mark_special_start(fighter);
    // Changing move_number makes fighter28_special_steps run move 5 in place of this one. The
    // strength is set to 2, the heavy punch that the request needed.
    f->move_number = 5;
    f->attacking = 1;
    f->attack_strength = 2;
}
const FighterRoutine move4[] = {rise_start, rise, fall_step<39, 1>, rise_landing};

// Move 5, the second rising punch.
void second_rise_start(Fighter* fighter) {
    next(fighter);
    fighter_launch(fighter, {0x20000, 0, 0x80000, -0x4000});
    fighter_meter_gain(fighter, 4);
    anim_set_fighter(fighter, 2, 42);
}
// Unlike fighter28_rise_step, this moves along both axes on any cued frame. The fall after it uses
// fighter_move_y alone, so the fighter comes straight down.
void second_rise(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (f->frame_mark) {
        f->frame_mark = 0;
        f->airborne = 1;
        effect_jump_dust(fighter);
        gsnd_fighter_common_sound(fighter, 33);
    }
    if (f->frame_cue) fighter_update_object_move(fighter);
    if (f->speed_y <= 0) {
        next(fighter);
        anim_set_fighter(fighter, 2, 43);
    }
    anim_step_fighter(fighter);
}
void second_fall(Fighter* fighter) {
    fighter_move_y(fighter);
    if (!fighter_landed(fighter)) {
        anim_step_fighter(fighter);
        return;
    }
    next(fighter);
    land_into(fighter, 44);
}
const FighterRoutine move5[] = {second_rise_start, second_rise, second_fall, fighter_step_then_stand};

// Move 6, the taunt.
const FighterRoutine move6[] = {fighter_start_taunt_step<45>, fighter_step_then_stand};

// Move 7, the super's growing shot.
void growing_flash(Fighter* fighter) {
    fighter_begin_flash_at_mark(fighter, -13, 53);
}
void growing_flash_end(Fighter* fighter) {
    FighterView* f = fv(fighter);
    // The flash raised in the step before lasts as long as the frame's mark; the first call that
    // finds no mark ends it and lets the shot step begin.
    if (!f->frame_mark) {
        next(fighter);
        f->super_flash = 0;
        hit_set_stop_short(fighter);
    }
    anim_step_fighter(fighter);
}
void growing_shot(Fighter* fighter) {
    if (fighter_take_cue(fighter)) {
        next(fighter);
        // growing_wait counts this down and goes on at its 35th call, whether or not the shot is
        // still out; moves 1 and 2 wait for their shot instead.
        fv(fighter)->action_timer = 35;
        fighter28_spawn_shot(fighter, uint8_t(strength(fighter)));
    }
    anim_step_fighter(fighter);
}
void growing_wait(Fighter* fighter) {
    anim_step_fighter(fighter);
    if (--fv(fighter)->action_timer > 0) return;
    next(fighter);
    anim_set_fighter(fighter, 2, 49);
}
const FighterRoutine move7[] = {
    fighter_pay_super_anim46, growing_flash, growing_flash_end, growing_shot, growing_wait,
    fighter_step_then_stand};

// Move 8, the super's rushing launcher.
void launcher_start(Fighter* fighter) {
    FighterView* f = fv(fighter);
    next(fighter);
    f->speed_x = 0x80000; // toward the facing by fighter_move_x_facing
    // Here speed_x is forward when positive, whichever way the fighter faces, so the tests for a
    // speed below 0 mean the same on both sides. A rush from 0x80000 reaches 0 after 16 moves at
    // this rate.
    f->accel_x = -0x8000;
    fighter_meter_pay_super(fighter);
    anim_set_fighter(fighter, 2, strength(fighter) + 50);
}
// The launcher's flash at a cue, which stays for the rush's step to end the flash on cue 0; then
// one step.
void launcher_flash(Fighter* fighter) {
    fighter_flash_before_step(fighter, 16, 61, -1);
}
// A super's flash at a cue (taken); then one step.
void flash_on_cue(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (fighter_take_cue(fighter)) {
        next(fighter);
        f->super_flash = 1;
        effect_super_flash(fighter, 16, 61);
    }
    anim_step_fighter(fighter);
}
// The cue steers the rush: one with the top bit set ends it and loads the speeds of the rise, 2
// starts a fresh burst of speed, 0 moves the fighter, and another value holds it in place while
// the animation runs.
void launcher_rush(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    uint8_t cue = f->frame_cue;
    if (cue & 0x80) { // the cue stays: the rise waits for a frame without one
        next(fighter);
        const uint32_t s = strength(fighter);
        f->accel_x = -0x8000;
        f->accel_y = -0x6000;
        f->speed_x = launch_speeds_x[s];
        f->speed_y = launch_speeds_y[s];
        return;
    }
    if (cue == 2) {
        f->frame_cue = 0;
        f->speed_x = 0x80000;
        f->accel_x = -0x8000;
        // The local copy is cleared too, so the new burst moves the fighter in this same call.
        cue = 0;
    }
    if (cue != 0) return;
    // super_flash also serves as a mark for the first moving call: the hit stop and the dust come
    // once, although this branch is reached on each uncued frame.
    if (f->super_flash) {
        f->super_flash = 0;
        hit_set_stop_long(fighter);
        effect_slide_dust(fighter, 16);
    }
    fighter_move_x_facing(fighter);
    // The acceleration goes as well, so the rush stays at rest until a cue 2 sets both again.
    if (f->speed_x < 0) f->speed_x = f->accel_x = 0;
}
void launcher_rise(Fighter* fighter) {
    FighterView* f = fv(fighter);
    // The forward speed runs out before the upward one. For strength 1, 0xC0000 / 0x8000 is 24
    // moves against about 27 for 0xA0000 / 0x6000, and for strength 0 it is 16 against about 21.
    // The rest of the climb is left to launcher_top, without movement along x.
    if (f->speed_x < 0) {
        next(fighter);
        anim_step_fighter(fighter);
        return;
    }
    if (!f->frame_cue) {
        // airborne tells the first moving call from the later ones, so the dust and the sounds of
        // the take-off come once.
        if (!f->airborne) {
            f->airborne = 1;
            effect_jump_dust(fighter);
            if (f->attack_strength == 1) gsnd_fighter_sound(fighter, 34);
            gsnd_fighter_common_sound(fighter, 33);
            gsnd_fighter_common_sound(fighter, 60);
        }
        fighter_move_y(fighter);
        fighter_move_x_facing(fighter);
    }
    anim_step_fighter(fighter);
}
void launcher_top(Fighter* fighter) {
    fighter_move_y(fighter);
    if (fv(fighter)->speed_y < 0) {
        next(fighter);
        anim_set_fighter(fighter, 2, strength(fighter) + 53);
    }
    anim_step_fighter(fighter);
}
void launcher_fall(Fighter* fighter) {
    FighterView* f = fv(fighter);
    fighter_move_y(fighter);
    if (fighter_landed(fighter)) {
        next(fighter);
        f->airborne = 0;
        effect_impact_small(fighter, 0, 0);
        fighter_snap_to_floor(fighter);
        // The attack is over at the touch-down, before the landing animation plays.
        f->attacking = 0;
        anim_set_fighter(fighter, 2, strength(fighter) + 56);
        return;
    }
    // A cued frame is held until the landing, which replaces the animation.
    if (!f->frame_cue) anim_step_fighter(fighter);
}
const FighterRoutine move8[] = {launcher_start, launcher_flash, launcher_rush,          launcher_rise,
                                launcher_top,   launcher_fall,  fighter_step_then_stand};

// Move 9, the super's dash that grabs and throws in the air.
void throw_dash_start(Fighter* fighter) {
    next(fighter);
    fighter_meter_pay_super(fighter);
    anim_set_fighter(fighter, 2, strength(fighter) + 59);
}
void throw_dash_go(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (fighter_take_cue(fighter)) {
        next(fighter);
        f->super_flash = 0;
        hit_set_stop_long(fighter);
        // The dash lasts 30 uncued calls at 8 units each, so it covers up to 240 units before it
        // gives up.
        f->action_timer = 30;
        f->speed_x = fighter_toward_facing(f->faces_right, 0x80000);
        f->accel_x = 0;
        anim_set_fighter(fighter, 2, strength(fighter) + 62);
        gsnd_fighter_sound(fighter, 41);
        effect_dash_dust(fighter, f->faces_right);
    }
    anim_step_fighter(fighter);
}
void throw_dash(Fighter* fighter) {
    FighterView* f = fv(fighter);
    // On a cued frame the dash stands still: it neither moves, looks at contact nor counts toward
    // its end.
    if (f->frame_cue) {
        anim_step_fighter(fighter);
        return;
    }
    fighter_move_x(fighter);
    const uint32_t s = strength(fighter);
    const int8_t contact = int8_t(f->connected);
    if (contact < 0) {
        // A guarded dash goes to step 6, a hop backward that rejoins the common ending at step 7.
        go(fighter, 6);
        f->airborne = 1;
        f->speed_y = 0x68000;
        f->speed_x = fighter_toward_facing(f->faces_right, -0x38000);
        f->accel_y = -0x5800;
        anim_set_fighter(fighter, 2, s + 65);
        effect_jump_dust(fighter);
        return;
    }
    if (contact > 0) {
        next(fighter);
        throw_hold_start(fighter, fighter_other(fighter));
        fighter_hold_opponent(fighter);
        f->invulnerable = 1;
        // From here action_timer counts the hold's cues; until now it counted the frames of the
        // dash.
        f->action_timer = hold_hits[s];
        f->airborne = 1;
        // A slow, steady lift: 0x1800 is about 0.09 units a move, with no acceleration, so fighter
        // and victim drift upward for the whole hold.
        f->speed_y = 0x1800;
        f->accel_y = 0;
        anim_set_fighter(fighter, 2, s + 68);
        effect_jump_dust(fighter);
        throw_place_victim(fighter);
        throw_grab(fighter, 81);
    } else if (--f->action_timer <= 0) {
        go(fighter, 7);
        // A missed dash slides to rest: 0x80000 / 0xAAAA is about 12 moves. throw_dash_slide does
        // the moving.
        f->accel_x = fighter_toward_facing(f->faces_right, -0xAAAA);
        anim_set_fighter(fighter, 2, s + 71);
    }
    anim_step_fighter(fighter);
}
// The hold: the level's cued frames, then the throw's leap (its own for level 2).
void throw_dash_hold(Fighter* fighter) {
    FighterView* f = fv(fighter);
    fighter_move_y(fighter);
    // The order in the condition matters: the count goes down only when a cue was taken, so uncued
    // frames don't shorten the hold.
    if (fighter_take_cue(fighter) && --f->action_timer <= 0) {
        if (strength(fighter) == 2) {
            go(fighter, 8);
            // Steps 8 and 9 move along y alone, so this backward speed has its effect only in the
            // fall of step 10.
            f->speed_x = fighter_toward_facing(f->faces_right, -0x18000);
            anim_set_fighter(fighter, 2, 74);
            f->speed_y = 0x6C000;
            f->accel_y = -0x6C00;
        } else {
            next(fighter);
            // Lifts the fighter by 32 units at once before the leap, as the fixed-point place has
            // 16 fraction bits.
            f->y_fixed = fighter_fixed_add(f->y_fixed, 0x200000);
            f->speed_y = 0x7B6DB;
            f->accel_y = -0x8D0F;
            f->speed_x = fighter_toward_facing(f->faces_right, -0x3C000);
            anim_set_fighter(fighter, 2, strength(fighter) + 75);
        }
    }
    anim_step_fighter(fighter);
}
void throw_dash_leap(Fighter* fighter) {
    FighterView* f = fv(fighter);
    fighter_update_object_move(fighter);
    if (fighter_landed(fighter)) {
        go(fighter, 7);
        fighter_touch_down(fighter);
        // Step 7 moves along x, so the speed must be cleared here or the fighter would go on
        // sliding after the landing.
        f->accel_x = f->speed_x = 0;
        effect_impact_small(fighter, 0, 0);
        anim_set_fighter(fighter, 2, strength(fighter) + 78);
    }
    anim_step_fighter(fighter);
}
void throw_dash_hop(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    fighter_update_object_move(fighter);
    if (!fighter_landed(fighter)) return;
    next(fighter);
    fighter_touch_down(fighter);
    effect_impact_small(fighter, 0, 0);
    f->speed_x = f->speed_y = f->accel_x = f->accel_y = 0;
    anim_set_fighter(fighter, 2, strength(fighter) + 81);
}
// The common ending of a missed dash, a guarded hop and the leap of the two lower levels. It moves
// only the missed dash, as the other two arrive with speed_x at 0.
void throw_dash_slide(Fighter* fighter) {
    fighter_move_x(fighter);
    fighter_end_then_stand(fighter);
}
void throw_dash_high(Fighter* fighter) {
    FighterView* f = fv(fighter);
    // The animation decides when the fighter climbs, by its cued frames, and the mark when the
    // next step takes over.
    if (f->frame_cue) fighter_move_y(fighter);
    if (f->frame_mark) next(fighter);
    anim_step_fighter(fighter);
}
void throw_dash_high_end(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (f->frame_cue) fighter_move_y(fighter);
    if (fighter_animation_ended(fighter)) {
        next(fighter);
        anim_set_fighter(fighter, 2, 84);
    }
    anim_step_fighter(fighter);
}
void throw_dash_high_fall(Fighter* fighter) {
    FighterView* f = fv(fighter);
    fighter_update_object_move(fighter);
    if (fighter_landed(fighter)) {
        fighter_touch_down(fighter);
        f->speed_x = f->accel_x = 0;
        gsnd_fighter_common_sound(fighter, 64);
        effect_impact_small(fighter, 0, 0);
        // The highest level stands up straight from the landing, without a landing animation of
        // its own.
        fighter_return_to_stand(fighter);
    }
    anim_step_fighter(fighter);
    f->frame_cue = 0;
}
// Steps 0 to 3 lead up to the contact and step 4 is the hold. After that the paths part: 5 is the
// leap of the lower levels, 6 the guarded hop, 7 their shared ending, and 8 to 10 belong to the
// highest level. The numbers given to go() depend on this order.
const FighterRoutine move9[] = {throw_dash_start, flash_on_cue,        throw_dash_go,       throw_dash,
                                throw_dash_hold,  throw_dash_leap,     throw_dash_hop,      throw_dash_slide,
                                throw_dash_high,  throw_dash_high_end, throw_dash_high_fall};

// Move 10, the guard counter: a rise and a fall.
void counter_start(Fighter* fighter) {
    FighterView* f = fv(fighter);
    next(fighter);
    // The speeds are set now but used only from the first cued frame of the rise step, which also
    // sets airborne at its mark.
    f->speed_y = 0x50000;
    f->accel_y = -0x6000;
    f->speed_x = fighter_toward_facing(f->faces_right, 0x40000);
    f->accel_x = fighter_toward_facing(f->faces_right, -0x1000);
    anim_set_fighter(fighter, 2, 92);
}
const FighterRoutine move10[] = {counter_start, rise_step<93, 0>, fall_step<94, 0>, fighter_step_then_stand};

FighterMovesLog moves_log{"fighter 28", 0, 0};
// The index is the move_number that fighter28_command_check asks for, and cpu_ready is laid out in
// the same order. A move put in between would shift both, as well as the tests for moves 2, 4 and
// 5 elsewhere in the code.
const FighterMove moves[] = {fighter_move(move0), fighter_move(move1), fighter_move(move2),
                             fighter_move(move3), fighter_move(move4), fighter_move(move5),
                             fighter_move(move6), fighter_move(move7), fighter_move(move8),
                             fighter_move(move9), fighter_move(move10)};

// The computer's answers: the shots wait for none out, the growing shot too before its gauge.
const uint8_t cpu_ready[] = {READY_NO_SHOT,  READY_NO_SHOT,  READY_NO_SHOT,      READY_ANY_TIME,
                             READY_ANY_TIME, READY_ANY_TIME, READY_STOPS_ATTACK, READY_NO_SHOT | READY_SUPER,
                             READY_SUPER,    READY_SUPER,    READY_NEVER};
ModuleTableLog cpu_ready_log{"fighter 28's computer answers", 0};

// ---------------------------------------------------------------- throws

void ground_throw_start(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (f->throw_kind == 1) {
        go(fighter, 3);
        // The kick throw is played facing the other way, so the facing and the opponent's side are
        // flipped together and stay in agreement.
        f->faces_right ^= 1;
        f->opponent_on_right ^= 1;
        anim_set_fighter(fighter, 2, 86);
        return;
    }
    next(fighter);
    anim_set_fighter(fighter, 2, 85);
}
void punch_throw(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    if (const int8_t mark = f->frame_mark) {
        // The mark is cleared as it is read, so a frame that lasts several calls gives its sparks
        // or its sound once.
        f->frame_mark = 0;
        if (mark == 2)
            effect_hit_sparks_light(fighter, -31, 78);
        else
            gsnd_fighter_common_sound(fighter, 33);
    }
    if (!fighter_take_cue(fighter)) return;
    next(fighter);
    throw_grab(fighter, 66);
}
void kick_throw(Fighter* fighter) {
    if (fighter_take_cue(fighter)) {
        // The first cue grabs; the next step waits for a second cue before the fighter leaps.
        next(fighter);
        throw_grab(fighter, 67);
        return;
    }
    anim_step_fighter(fighter);
    fighter_mark_nudge_backward(fighter);
}
void kick_throw_leap(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (fighter_take_cue(fighter)) {
        next(fighter);
        f->airborne = 1;
        // The leap goes straight up: 0x45D17 / 0x32C6 is about 22 moves to the top.
        f->speed_x = 0;
        f->speed_y = 0x45D17;
        f->accel_y = -0x32C6;
        anim_set_fighter(fighter, 2, 95);
        return;
    }
    anim_step_fighter(fighter);
    fighter_mark_nudge_backward(fighter);
}
void kick_throw_fall(Fighter* fighter) {
    anim_step_fighter(fighter);
    fighter_move_y(fighter);
    if (!fighter_landed(fighter)) return;
    next(fighter);
    fighter_touch_down(fighter);
    effect_impact_small(fighter, 0, 0);
    gsnd_fighter_common_sound(fighter, 64);
    anim_set_fighter(fighter, 2, 88);
}
// Steps 1 and 2 are the punch throw, steps 3 to 6 the kick throw. The latter ends with a turn,
// since its start flipped the fighter around.
const FighterRoutine ground_throw[] = {
    ground_throw_start, punch_throw,     fighter_step_then_stand, kick_throw,
    kick_throw_leap,    kick_throw_fall, fighter_step_turn_stand};

void air_throw_start(Fighter* fighter) {
    FighterView* f = fv(fighter);
    fighter_move_and_land_test(fighter);
    next(fighter);
    anim_set_fighter(fighter, 2, 87);
    // A rising fighter stops climbing at the grab, while one already falling keeps its speed.
    if (f->speed_y > 0) f->speed_y = 0;
}
void air_throw_down(Fighter* fighter) {
    // The pair comes down on cued frames alone; without a cue it hangs in the air while the
    // animation runs.
    if (fv(fighter)->frame_cue) {
        fighter_move_and_land_test(fighter);
        if (fighter_landed(fighter) == 1) {
            next(fighter);
            fighter_touch_down(fighter);
            effect_impact_small(fighter, 0, 0);
            effect_impact_pair(fighter, -32, 0);
            gsnd_common52(fighter);
            gsnd_own54_common05(fighter);
            anim_set_fighter(fighter, 2, 89);
        }
    }
    anim_step_fighter(fighter);
}
void air_throw_toss(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    if (!fighter_animation_ended(fighter)) return;
    next(fighter);
    throw_grab(fighter, 77);
    // Turns the victim around as it is let go; the fighter's own facing is left as it was.
    fv(fighter_other(fighter))->faces_right ^= 1;
    f->airborne = 1;
    // The hop away: 0x49249 / 0x29CB is about 28 moves up, and 0x24924 / 0xA72 about 56, so the
    // forward speed runs out near the time a fall back to the same height would end.
    f->speed_y = 0x49249;
    f->accel_y = -0x29CB;
    f->speed_x = fighter_toward_facing(f->faces_right, 0x24924);
    f->accel_x = fighter_toward_facing(f->faces_right, -0xA72);
    anim_set_fighter(fighter, 2, 90);
}
void air_throw_fall(Fighter* fighter) {
    fighter_update_object_move(fighter);
    if (fighter_landed(fighter)) {
        next(fighter);
        fighter_touch_down(fighter);
        gsnd_fighter_common_sound(fighter, 64);
        effect_impact_small(fighter, 0, 0);
        anim_set_fighter(fighter, 2, 91);
    }
    anim_step_fighter(fighter);
}
void air_throw_end(Fighter* fighter) {
    fighter_end_turn_then_stand(fighter);
}
const FighterRoutine air_throw[] = {air_throw_start, air_throw_down, air_throw_toss, air_throw_fall,
                                    air_throw_end};
ModuleTableLog throw_steps_log{"fighter 28's throw steps", 0};
ModuleTableLog no_air_kick_throw_log{"fighter 28's air kick throw", 0};

// ---------------------------------------------------------------- intros and the win

void intro_start(Fighter* fighter) {
    FighterView* f = fv(fighter);
    // Leads to the plain intro step. The branches below that need another step replace it with
    // go(), so this call has to come first.
    next(fighter);
    if (fighter_opponent_is(fighter, 11)) {
        anim_set_fighter(fighter, 0, 80);
    } else if (fighter_opponent_is(fighter, 19)) {
        go(fighter, 2);
        anim_set_fighter(fighter, 0, 81);
    } else if (fighter_opponent_is(fighter, 33)) {
        go(fighter, 5);
        f->wait_timer = 140;
        anim_set_fighter(fighter, 0, 47);
    } else if (game_state_view()->winner_side == int8_t(f->side)) {
        // The side named by winner_side skips its intro and stands at once. The special intros are
        // tested earlier and so come before this rule.
        fighter_return_to_stand(fighter);
    } else {
        // Without a special opponent, one random bit draws between animations 36 and 82.
        anim_set_fighter(fighter, 0, (matchobj_random() & 1) ? 36 : 82);
    }
}
// Against fighter 19: the marks lift off and land the pose, its cue voices it.
void intro19_play(Fighter* fighter) {
    FighterView* f = fv(fighter);
    // While the intros are held nothing runs here, neither movement, marks nor animation, so the
    // pose waits as it is.
    if (fighter_intros_held()) return;
    if (f->frame_mark) {
        fighter_move_y(fighter);
        if (f->frame_mark == 1) {
            // Marks 1 and 3 are rewritten to 2 after acting, so the take-off and the landing
            // happen once each. A mark of 2 just keeps the fighter moving along y on later calls.
            f->frame_mark = 2;
            f->airborne = 1;
            effect_jump_dust(fighter);
            f->speed_y = 0x66666;
            f->accel_y = -0xA3D7;
        } else if (f->frame_mark == 3) {
            f->frame_mark = 2;
            fighter_touch_down(fighter);
            effect_impact_small(fighter, 0, 0);
            gsnd_fighter_common_sound(fighter, 64);
        }
    }
    if (const uint8_t cue = f->frame_cue) {
        f->frame_cue = 0;
        next(fighter);
        // The call that starts the voice gives the time to wait, which fighter_wait_timer_step,
        // next in the table, uses.
        f->wait_timer = int16_t(gsnd_fighter_table_sound(fighter, cue));
    }
    anim_step_fighter(fighter);
}
// Against fighter 33: a wait before the intro's own pose.
void intro33_wait(Fighter* fighter) {
    FighterView* f = fv(fighter);
    // The timer is compared before it is lowered: a wait of 140 ends on the 140th call, which sees
    // 1.
    if (f->wait_timer-- <= 1) {
        go(fighter, 1);
        anim_set_fighter(fighter, 0, 83);
        return;
    }
    anim_step_fighter(fighter);
}
// Three paths share the table: the usual intro goes from 0 to 1, the one against fighter 19 runs
// 2, 3 and 4, and the one against fighter 33 waits in 5 and then goes back to 1.
const FighterRoutine intro_steps[] = {
    intro_start, fighter_intro_step, intro19_play, fighter_wait_timer_step, fighter_intro_step, intro33_wait};
ModuleTableLog intro_log{"fighter 28's intro steps", 0};

void win_choose(Fighter* fighter) {
    FighterView* f = fv(fighter);
    next(fighter);
    // Stands until win_voice replaces it with the length of the voice; win_voice itself doesn't
    // count it down.
    f->wait_timer = 1200;
    if (game_state_view()->finish_effect == 1)
        anim_set_fighter(fighter, 0, 46);
    else
        anim_set_fighter(fighter, 0, 44u + fighter_table_value(win_poses, f->win_pose_draw, &win_log));
}
void win_voice(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    // The cue's value picks the voice and is cleared, so the voice starts once. The step lasts
    // until a cue comes.
    if (const uint8_t cue = f->frame_cue) {
        f->frame_cue = 0;
        next(fighter);
        f->wait_timer = int16_t(gsnd_fighter_table_sound(fighter, cue));
    }
}
// The voice's length; a wait of 1 or below (a voice of no length) goes on at once.
void win_wait(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    if (f->wait_timer-- <= 1) next(fighter);
}
const FighterRoutine win_steps[] = {
    fighter_next_face_opponent, fighter_next_unless_slowed, win_choose, win_voice, win_wait,
    fighter_step_mark_pose_end};
ModuleTableLog win_steps_log{"fighter 28's win pose", 0};

// ---------------------------------------------------------------- the shots (kinds 209-213)

struct ShotRow {
    // Fixed point with 16 fraction bits. speed_x is forward when positive and is turned to the
    // owner's facing when the shot is placed; a negative speed_y goes down.
    int32_t speed_x, speed_y;
    // The start place in whole units, ahead of the owner and above it, before the owner's scale is
    // applied.
    int16_t dx, dy;
    // Read by fighter28_shot_init alone. The growing shot and the burst work theirs out from the
    // strength, with the same results as their rows: 0 to 2 and 6 to 8.
    uint8_t animation;
};
// The held shots have no speed. The burst's rows keep the table complete for each shot number, but
// fighter28_burst_init doesn't place by them, as the falling shot hands over its own position.
const ShotRow shot_rows[SHOT_NUMBERS] = {
    {0x48000, 0, 80, 56, 0},
    {0x58000, 0, 80, 56, 1},
    {0x68000, 0, 80, 56, 2},
    {0x22800, -0x24800, 48, 72, 3},
    {0x2D400, -0x2AC00, 48, 72, 4},
    {0x38000, -0x31000, 48, 72, 5},
    {0x29000, 0, 72, 64, 9},
    {0x39000, 0, 72, 64, 10},
    {0x49000, 0, 72, 64, 11},
    {0, 0, 48, 80, 12},
    {0, 0, 48, 80, 13},
    {0, 0, 48, 80, 14},
    {0, 0, 48, 72, 6},
    {0, 0, 48, 72, 7},
    {0, 0, 48, 72, 8},
};
ModuleTableLog shot_row_log{"fighter 28's shot rows", 0};
// A number out of range falls back on the last row without a word; fighter28_shot_place is where
// it gets logged.
const ShotRow& shot_row(const FighterView* s) {
    return shot_rows[s->number < SHOT_NUMBERS ? s->number : SHOT_NUMBERS - 1];
}

// What every shot's init does: the next slot, the owner's graphics, palette and facing, shown
// for at most 300 frames, a glow of reach 16.
void shot_begin(Fighter* shot, Fighter* owner) {
    FighterView* s = fv(shot);
    const FighterView* p = fv(owner);
    s->draw_mark = 1;
    s->palette_slot = p->palette_slot;
    s->faces_right = p->faces_right;
    s->action_timer = 300;
    s->active = 1;
    fighter_shot_glow(shot, 0x10);
}
// The shot's speeds and place by its row, in the owner's scale; the look of a new shot.
void fighter28_shot_place(Fighter* shot, Fighter* owner) {
    FighterView* s = fv(shot);
    const FighterView* p = fv(owner);
    if (s->number >= SHOT_NUMBERS)
        fighter_table_index_refused(&shot_row_log, s->number, SHOT_NUMBERS, "the last row is used");
    const ShotRow& row = shot_row(s);
    s->speed_x = fighter_toward_facing(p->faces_right, row.speed_x);
    s->speed_y = row.speed_y;
    // The scale is applied to whole units and the fraction cut off before the shift: dx 80 at
    // scale 1.0 gives 80, at 0.5 it gives 40, and << 16 turns that into fixed point.
    const int32_t ahead = int32_t(float(row.dx) * p->scale[0]);
    s->x_fixed = fighter_fixed_add(p->x_fixed, fighter_toward_facing(p->faces_right, ahead << 16));
    s->y_fixed = fighter_fixed_add(p->y_fixed, int32_t(float(row.dy) * p->scale[1]) << 16);
    for (float& t : s->tint)
        t = 1.0f;
    s->draw_mode = 0;
    fighter_rate_one(s);
    memcpy(s->scale, p->scale, sizeof s->scale);
}
void fighter28_shot_init(Fighter* shot, Fighter* owner) {
    FighterView* s = fv(shot);
    shot_begin(shot, owner);
    // fighter28_held_init calls this init and then sets the marks back to 0, so the 1 stays only
    // for the falling and the sliding shots.
    memset(s->projectile_marks, 1, sizeof s->projectile_marks);
    hit_select_box_set_row(shot, 3);
    fighter_shot_animation(shot, owner, shot_row(s).animation);
    fighter28_shot_place(shot, owner);
}
void hide_and_end(Fighter* shot) {
    FighterView* s = fv(shot);
    // state[0] picks the entry of the shot's step table, so adding one leaves the main step for
    // the end step. A main step that adds one without clearing active ends the shot while it is
    // still shown.
    ++s->state[0];
    s->active = 0;
}

// Kind 209, the growing shot: it takes hits as its health allows, pausing after each.
void fighter28_growing_init(Fighter* shot, Fighter* owner) {
    FighterView* s = fv(shot);
    const FighterView* p = fv(owner);
    shot_begin(shot, owner);
    memset(s->projectile_marks, 0, sizeof s->projectile_marks);
    s->attack_strength = p->attack_strength;
    const uint32_t st = fighter_strength_index(owner, &strength_log);
    // Health 1, 2 or 4 for strengths 0, 1 and 2.
    s->health = s->health_shown = int16_t(st ? 2 * st : 1);
    hit_select_box_set_row(shot, s->number);
    fighter_shot_animation(shot, owner, st);
    fighter28_shot_place(shot, owner);
    // Must follow fighter28_shot_place, which copies the owner's full scale. The shot starts at
    // three tenths of it.
    s->scale[0] *= 0.3f;
    s->scale[1] *= 0.3f;
}
void fighter28_growing_main(Fighter* shot, Fighter* owner) {
    FighterView* s = fv(shot);
    const FighterView* p = fv(owner);
    // While the hit freeze lasts the whole step is skipped, so growth, movement, life and
    // animation all stand still together.
    if (hit_hold_freeze_tick(shot)) return;
    s->scale[0] += 0.2f;
    s->scale[1] += 0.2f;
    // Growth stops at the owner's scale. With an owner at 1.0 the shot goes 0.3, 0.5, 0.7, 0.9,
    // and the fourth step would give 1.1 and is set to 1.0. The width alone is compared, but both
    // scales are copied.
    if (!(p->scale[0] > s->scale[0])) memcpy(s->scale, p->scale, sizeof s->scale);
    // When this reports that it handled the call, the shot neither moves nor loses life in it.
    if (fighter_shot_rearm(shot, 2, s->number)) return;
    s->x_fixed = fighter_fixed_add(s->x_fixed, s->speed_x);
    // Out of view the shot is hidden at once. When its time runs out it stays shown; the timer is
    // compared before it is lowered, so 300 ends it on the 301st call.
    if (!stage_object_in_view(shot)) {
        hide_and_end(shot);
    } else if (s->action_timer-- <= 0) {
        ++s->state[0];
    }
    anim_step_boxed(reinterpret_cast<Shot*>(shot));
}
void fighter28_growing_uncount(Object* object) {
    Fighter* shot = fighter_as_shot(object);
    FighterView* s = fv(shot);
    // Moves the end on to its second stage, so the count is given back once and not on every call.
    s->state[1] = 1;
    if (s->connected == 1 && s->health < 0) {
        s->connected = 0;
        if (Fighter* owner = fighter_shot_owner(shot)) gsnd_fighter_common_sound(fighter_other(owner), 2);
    }
    // The owner's count is given back before the end animation plays, so the owner doesn't have to
    // wait for the fading shot. The owner is looked up again and may be null, in which case no end
    // animation is set.
    fighter_shot_release(shot);
    if (Fighter* owner = fighter_shot_owner(shot)) fighter_shot_animation(shot, owner, 15);
}
const ObjectStep growing_end_stages[] = {fighter28_growing_uncount, shot_play_out_hidden};
ModuleTableLog growing_end_log{"fighter 28's growing shot's end", 0};
void fighter28_shot_end_209(Object* object) {
    obj_run_stage(growing_end_stages, object, &growing_end_log);
}

// Kind 210, the falling shot: where it comes down it bursts (kind 213).
void fighter28_falling_main(Fighter* shot, Fighter* owner) {
    FighterView* s = fv(shot);
    if (hit_hold_freeze_tick(shot)) return;
    if (!stage_object_in_view(shot)) {
        hide_and_end(shot);
        return;
    }
    // Height grows upward, so the shot flies while it is above its owner's floor. The first call
    // that finds it at or below that height turns to the burst.
    if (s->y > fv(owner)->floor_y) {
        anim_step_boxed(reinterpret_cast<Shot*>(shot));
        s->x_fixed = fighter_fixed_add(s->x_fixed, s->speed_x);
        s->y_fixed = fighter_fixed_add(s->y_fixed, s->speed_y);
        return;
    }
    hide_and_end(shot);
    const uint32_t st = fighter_strength_index(shot, &strength_log);
    // The spawn can give null, and then the shot ends without a burst. The strength is read from
    // the shot and picks number 12, 13 or 14: a medium shot gives 13.
    if (Fighter* burst = fighter28_spawn_shot(owner, uint8_t(BURST_FIRST + st))) {
        FighterView* b = fv(burst);
        // fighter28_burst_init sets no position and no attack_strength, so these copies are what
        // puts the burst where the shot came down, at the shot's strength.
        b->x_fixed = s->x_fixed;
        b->y_fixed = s->y_fixed;
        b->depth_fixed = s->depth_fixed;
        b->attack_strength = s->attack_strength;
    }
    gsnd_common42(reinterpret_cast<Object*>(shot));
}
void fighter28_shot_uncount(Object* object) {
    Fighter* shot = fighter_as_shot(object);
    // The first of two end stages, as in the growing shot: the count goes back here and
    // shot_play_out then runs with animation 16.
    fv(shot)->state[1] = 1;
    fighter_shot_release(shot);
    if (Fighter* owner = fighter_shot_owner(shot)) fighter_shot_animation(shot, owner, 16);
}
const ObjectStep falling_end_stages[] = {fighter28_shot_uncount, shot_play_out};
ModuleTableLog falling_end_log{"fighter 28's falling shot's end", 0};
void fighter28_shot_end_210(Object* object) {
    obj_run_stage(falling_end_stages, object, &falling_end_log);
}

// Kind 211, the sliding shot: it ends when its owner is hit.
void fighter28_sliding_main(Fighter* shot, Fighter* owner) {
    FighterView* s = fv(shot);
    if (hit_hold_freeze_tick(shot)) return;
    if (fv(owner)->state[1] != 0) {
        hide_and_end(shot);
    } else {
        s->x_fixed = fighter_fixed_add(s->x_fixed, s->speed_x);
        // The life goes down on each call in which the shot moves, even when the animation's end
        // is what finishes it. There is no test for leaving the view, so the owner, waiting in
        // low_wait, is held until one of the two ends comes.
        const int16_t life = s->action_timer--;
        if (fighter_animation_ended(shot) || life <= 0) hide_and_end(shot);
    }
    anim_step_boxed(reinterpret_cast<Shot*>(shot));
}
// The end of kinds 211 and 212: the animation plays out (or the hidden shot ends at once), then
// the count is given back.
void fighter28_shot_finish(Object* object) {
    Fighter* shot = fighter_as_shot(object);
    FighterView* s = fv(shot);
    anim_step_boxed(reinterpret_cast<Shot*>(shot));
    if (!fighter_animation_ended(shot) && s->active) return;
    // Goes on to obj_step_free_shot, so this part runs once and the count is given back a single
    // time.
    ++s->state[0];
    s->state[1] = 0;
    s->active = 0;
    fighter_shot_release(shot);
}

// Kind 212, held while the owner's move 2 lasts.
void fighter28_held_init(Fighter* shot, Fighter* owner) {
    FighterView* s = fv(shot);
    fighter28_shot_init(shot, owner);
    // These two lines change what fighter28_shot_init has just set, marks of 1 and a life of 300,
    // so they have to come after it.
    memset(s->projectile_marks, 0, sizeof s->projectile_marks);
    s->action_timer = int16_t(fighter_strength_index(shot, &strength_log) + 1);
}
void fighter28_held_main(Fighter* shot, Fighter* owner) {
    FighterView* s = fv(shot);
    const FighterView* p = fv(owner);
    if (hit_hold_freeze_tick(shot)) return;
    // action_timer counts animation ends here, not frames. Strength 0 loads 1: the first call that
    // sees the end leaves 0 and the second goes below 0, so strength + 2 such calls finish the
    // shot.
    if (fighter_animation_ended(shot) && --s->action_timer < 0) {
        hide_and_end(shot);
    } else if (p->state[2] != 7 || p->move_number != 2) {
        // Both tests must hold for the shot to go on; it vanishes as soon as the owner is taken
        // out of the move or starts another.
        hide_and_end(shot);
    }
    anim_step_boxed(reinterpret_cast<Shot*>(shot));
}

// Kind 213, the burst: its place is its maker's.
void fighter28_burst_init(Fighter* shot, Fighter* owner) {
    FighterView* s = fv(shot);
    const FighterView* p = fv(owner);
    shot_begin(shot, owner);
    memset(s->projectile_marks, 0, sizeof s->projectile_marks);
    s->health = s->health_shown = 0;
    hit_select_box_set_row(shot, 3);
    fighter_shot_animation(shot, owner, 6 + fighter_strength_index(owner, &strength_log));
    for (float& t : s->tint)
        t = 1.0f;
    // The same look that fighter28_shot_place gives, but without its position, which the falling
    // shot supplies. The speeds are 0 because the burst stays in place.
    s->speed_x = s->speed_y = 0;
    s->draw_mode = 0;
    fighter_rate_one(s);
    memcpy(s->scale, p->scale, sizeof s->scale);
}
void fighter28_burst_main(Fighter* shot, Fighter*) {
    if (hit_hold_freeze_tick(shot)) return;
    if (!stage_object_in_view(shot))
        hide_and_end(shot);
    else if (fighter_animation_ended(shot))
        ++fv(shot)->state[0];
    anim_step_boxed(reinterpret_cast<Shot*>(shot));
}
// The burst has no end animation: it has already played out or left the view, so the count goes
// back and the shot moves straight on to being freed.
void fighter28_burst_end(Object* object) {
    Fighter* shot = fighter_as_shot(object);
    FighterView* s = fv(shot);
    ++s->state[0];
    s->state[1] = 0;
    fighter_shot_release(shot);
}

// The entries run in the order of state[0]: init, main, end and free. A main step moves on by
// adding one, so the order must not change.
const ObjectStepTable growing_steps = {fighter_shot_init_step<fighter28_growing_init>,
                                       fighter_shot_step<fighter28_growing_main>, fighter28_shot_end_209,
                                       obj_step_free_shot};
const ObjectStepTable falling_steps = {fighter_shot_init_step<fighter28_shot_init>,
                                       fighter_shot_step<fighter28_falling_main>, fighter28_shot_end_210,
                                       obj_step_free_shot};
const ObjectStepTable sliding_steps = {fighter_shot_init_step<fighter28_shot_init>,
                                       fighter_shot_step<fighter28_sliding_main>, fighter28_shot_finish,
                                       obj_step_free_shot};
const ObjectStepTable held_steps = {fighter_shot_init_step<fighter28_held_init>,
                                    fighter_shot_step<fighter28_held_main>, fighter28_shot_finish,
                                    obj_step_free_shot};
const ObjectStepTable burst_steps = {fighter_shot_init_step<fighter28_burst_init>,
                                     fighter_shot_step<fighter28_burst_main>, fighter28_burst_end,
                                     obj_step_free_shot};
ModuleTableLog shot_log{"fighter 28's shots", 0};

template <const ObjectStepTable* STEPS> void shot_kind(Object* object, uint32_t) {
    // The steps read their owner without a null test in the main routines, so a shot whose owner
    // is gone must stop here first.
    if (fighter_shot_owner_gone(fighter_as_shot(object))) return;
    obj_run_step_table(STEPS, object, &shot_log);
}

// The kind numbers must match the 209 + number / 3 in fighter28_spawn_shot.
const FighterModuleKind kinds[] = {{209, shot_kind<&growing_steps>},
                                   {210, shot_kind<&falling_steps>},
                                   {211, shot_kind<&sliding_steps>},
                                   {212, shot_kind<&held_steps>},
                                   {213, shot_kind<&burst_steps>}};

} // namespace

// ---------------------------------------------------------------- the slots and spawners

Fighter* fighter28_spawn_shot(Fighter* fighter, uint8_t number) {
    if (number >= SHOT_NUMBERS) return nullptr;
    // Number 7, for example, gives 209 + 2 = 211, the sliding shot, of medium strength.
    Fighter* shot = fighter_shot_spawn(fighter, 209u + number / 3u, number);
    if (shot) fv(shot)->look_mark = 0;
    // Null when the number is 15 or more or when the spawn gave nothing, so a caller that uses the
    // result has to test it.
    return shot;
}

void fighter28_command_check(Fighter* fighter) {
    FighterView* f = fv(fighter);
    // The first match ends the check, so the order is the priority: supers come before specials.
    // If the rising punch were asked first, it could answer the launcher's input, which ends in
    // the same directions and button.
    if (cmd_check_super(fighter, 9, throw_dash_command, 0, cmd_take_kick_level)) return;
    if (cmd_check_super(fighter, 8, launcher_command, 0, cmd_take_punch_level)) return;
    if (cmd_check_super(fighter, 7, growing_command, 1, cmd_take_punch_level)) return;
    if (cmd_check_special(fighter, 3, dash_command, 0, cmd_take_kick_strength)) return;
    // The second rising punch, asked during a heavy one from its fall on, in the air.
    if (fighter_levels_are(fighter, 0, 7) && f->move_number == 4 && f->attack_strength == 2 &&
        f->state[3] >= 2 && cmd_match(fighter, fighter_move_record(fighter, 5), rise_command) &&
        (fighter_changed_word(fighter) & HEAVY_PUNCH) && fighter_landed(fighter) != 1) {
        // The request is only noted here, and rise_landing acts on it once the fighter is down.
        // State 2 of move 4 is its fall. The return keeps the same input from being offered to the
        // commands below.
        f->fighter28_double_uppers = 1;
        return;
    }
    if (cmd_check_special(fighter, 4, rise_command, 0, cmd_take_punch_strength)) {
        // A new rising punch starts without a request left over from an earlier one.
        f->fighter28_double_uppers = 0;
        return;
    }
    if (cmd_check_special(fighter, 2, held_command, 0, cmd_take_punch_strength)) return;
    if (cmd_check_special(fighter, 1, low_command, 1, cmd_take_punch_strength)) return;
    if (cmd_check_special(fighter, 0, jump_command, 1, cmd_take_kick_strength)) return;
    if (cmd_check_taunt(fighter, 6)) return;
    cmd_check_counter_attack(fighter, 10);
}

void fighter28_ground_attack(Fighter* fighter) {
    fighter_run_ground_normals(normals, &ground_log, fighter);
}

int fighter28_cpu_move_ready(Fighter* fighter) {
    return fighter_cpu_ready(cpu_ready, &cpu_ready_log, fighter);
}

void fighter28_special_steps(Fighter* fighter) {
    fighter_run_move(moves, &moves_log, fighter);
}

void fighter28_throw_steps(Fighter* fighter) {
    fighter_run_ground_or_air_throw(ground_throw, air_throw, &throw_steps_log, &no_air_kick_throw_log,
                                    fighter);
}

void fighter28_intro_pose(Fighter* fighter) {
    // state[3] is the step index that next() and go() change, here as in the moves.
    fighter_run_table(intro_steps, fv(fighter)->state[3], &intro_log, fighter);
}

void fighter28_win_pose(Fighter* fighter) {
    fighter_run_table(win_steps, fv(fighter)->state[3], &win_steps_log, fighter);
}

// The setup routine is the one of fighter 29, so a change to fighter29_setup reaches this fighter
// too.
const FighterDescriptor fighter28_descriptor =
    FIGHTER_DESCRIPTOR(28, fighter29_setup, fighter_start_normal_attack, nullptr, nullptr, nullptr);

const FighterModule fighter28_module = fighter_module(28, &fighter28_descriptor, kinds);
