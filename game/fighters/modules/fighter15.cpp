// Fighter 15: a close relative of fighter 13, many of whose steps it runs as its own (the
// rising attack's take-off and climb, the hop's landing, the dashing leap's flash, rise and top,
// the top super's flash, hold and stand, the teleport and the throw's grab and end). A rising
// attack, two projectiles, a hop and its air form, an air dash attack, a teleport forward or
// back (two punches or two kicks), two supers (a multi-hit projectile, a dashing leap), two top
// supers (a large projectile; a dash that grabs, from a five-press sequence, into a finish with
// its own win-pose ending), the taunt and the guard counter; command normals (a forward slide
// punch, a close medium punch that chains into a heavy follow-up, a forward kick hop, a dive
// kick), one throw, and two object kinds: 72 (its shots) and 73 (the knock-out screen).
// fighter15_setup is also slot 0 of fighters 1, 34 and 37.
#include "game/fighters/modules/fighter15.h"
#include "game/effects/effects.h"
#include "game/effects/matchobj.h"
#include "game/effects/stage.h"
#include "game/fighters/command.h"
#include "game/fighters/fighter.h"
#include "game/fighters/fighter_meter.h"
#include "game/fighters/fighter_parts.h"
#include "game/fighters/fighter_specials.h"
#include "game/fighters/fighter_throws.h"
#include "game/fighters/fighter_views.h"
#include "game/fighters/hit.h"
#include "game/fighters/modules/fighter13.h"
#include "game/fighters/modules/module_steps.h"
#include "runtime/anim.h"
#include "runtime/objects.h"
#include "sound/gsnd.h"
#include "sound/gsnd_fighter.h"
#include <string.h>

namespace {

// Runs a fighter as tables of small step routines: r3 (state[3]) picks the routine, and a routine
// moves the fighter on with next or go. The command check settles move_number, and the move
// directory leads from it to that move's steps. The steps talk through the fighter record: the
// animation raises frame_cue, a step acts on it and often clears it, and action_timer counts down
// cues or passes. Since r3 is an index, the order of a step table is part of the logic wherever a
// step number is written out. Firing steps go through fighter15_spawn_projectile, and the shot
// then runs its own init, main, end and free steps.
enum : uint32_t {
    SHOT_KIND = 72,
    KNOCKOUT_SCREEN_KIND = 73,
    WIN_ANIMATIONS = 44,
    SHOT_VARIANTS = 6,
};

ModuleTableLog strength_log{"fighter 15's strengths", 0};

// The result indexes three-entry tables such as hop_speeds and leap_launch directly, so it has to
// stay within 0 to 2. It reads the record it is given, which in shot_init is the shot and not its
// fighter.
uint32_t strength(Fighter* fighter) {
    return fighter_strength_index(fighter, &strength_log);
}

// ---------------------------------------------------------------- command data

const uint16_t list_a[] = {DOWN, DOWN_FORWARD, STEP_THEN_BUTTON | FORWARD, PUNCHES};
// Asked once for two moves: it gives the hop (move 2) on the ground and move 3 in the air.
const uint16_t list_b[] = {DOWN, DOWN_BACK, STEP_THEN_BUTTON | BACK, KICKS};
// Shared by the forward punch teleport and the rising attack, so the order of the checks in
// fighter15_command_check decides between them.
const uint16_t list_c[] = {FORWARD, DOWN, STEP_THEN_BUTTON | DOWN_FORWARD, PUNCHES};
const uint16_t list_d[] = {FORWARD, DOWN, STEP_THEN_BUTTON | DOWN_FORWARD, KICKS};
const uint16_t list_e[] = {BACK, DOWN, STEP_THEN_BUTTON | DOWN_BACK, PUNCHES};
const uint16_t list_f[] = {BACK, DOWN, STEP_THEN_BUTTON | DOWN_BACK, KICKS};
const uint16_t list_g[] = {BACK, DOWN_BACK, DOWN, STEP_THEN_BUTTON | DOWN_FORWARD, PUNCHES};
// The air dash. Its last three directions are the whole of list_b, so an input that completes it
// can complete list_b as well.
const uint16_t list_h[] = {FORWARD, DOWN_FORWARD, DOWN, DOWN_BACK, STEP_THEN_BUTTON | BACK, KICKS};
const uint16_t list_i[] = {DOWN, DOWN_FORWARD, FORWARD, DOWN, STEP_THEN_BUTTON | DOWN_FORWARD, PUNCHES};
// The same motion as list_k, with punches here for move 4 and kicks there for move 14.
const uint16_t list_j[] = {
    FORWARD, DOWN_FORWARD, DOWN, DOWN_BACK, BACK, DOWN_FORWARD, DOWN, DOWN_BACK, STEP_THEN_BUTTON | BACK,
    PUNCHES};
const uint16_t list_k[] = {
    FORWARD, DOWN_FORWARD, DOWN, DOWN_BACK, BACK, DOWN_FORWARD, DOWN, DOWN_BACK, STEP_THEN_BUTTON | BACK,
    KICKS};
// Light punch, light punch, forward, light kick, heavy punch, pressed in that order.
const uint16_t list_l[] = {LIGHT_PUNCH, LIGHT_PUNCH, FORWARD, LIGHT_KICK, STEP_THEN_BUTTON | HEAVY_PUNCH};

// ---------------------------------------------------------------- constant tables

const uint16_t stand_kick_reach[] = {48, 50, 52};
const int32_t rise_launch[][2] = {{0x40000, 0x50000}, {0x60000, 0x70000}, {0x80000, 0x90000}};
// Speeds are 16.16 fixed point, so these are 2.5, 3.125 and 3.75 by strength.
const int32_t hop_speeds[] = {0x28000, 0x32000, 0x3C000};
// Cues hop_glide lets pass before it ends. It stops when the count drops below 0, so 0, 3 and 4
// end the glide on the first, fourth and fifth cue.
const int16_t hop_cues[] = {0, 3, 4};
// speed_x, then speed_y, by strength: 8.0 and 8.0 for the lowest, 12.0 and 10.0 for the other two.
const int32_t leap_launch[][2] = {{0x80000, 0x80000}, {0xC0000, 0xA0000}, {0xC0000, 0xA0000}};
// Cues of the dash's run. air_dash_run ends at 0 or less after counting down, so 0, 2 and 3 end it
// on the first, second and third cue, one fewer than the same number would take in hop_glide.
const int16_t air_dash_cues[] = {0, 2, 3};
// Shot speeds by variant and strength (variant 5 flies at 8.0 whatever its strength).
const int32_t shot_speeds[SHOT_VARIANTS][3] = {{0x30000, 0x40000, 0x50000}, {0x30000, 0x40000, 0x50000},
                                               {0x50000, 0x50000, 0x50000}, {0x50000, 0x50000, 0x50000},
                                               {0x50000, 0x50000, 0x50000}, {0x80000, 0x80000, 0x80000}};
// The vanishing animation by shot variant; the three variants of move 4 share one.
const uint8_t shot_vanish[SHOT_VARIANTS] = {7, 8, 9, 9, 9, 11};
// Spreads sixteen draws over six animations: 0 to 3 have three draws each, 4 and 5 two each. Draw
// 13 holds 1, which win_choose turns into animation 44 + 1 = 45.
const uint8_t win_pose_animations[] = {0, 1, 2, 3, 4, 5, 0, 1, 2, 3, 4, 5, 0, 1, 2, 3};
ModuleTableLog reach_log{"fighter 15's normals' reach", 0};
ModuleTableLog win_animations_log{"fighter 15's win animations", 0};
ModuleTableLog shot_variants_log{"fighter 15's shot variants", 0};

// ---------------------------------------------------------------- ground and air normals

void stand_punch_choice(Fighter* fighter) {
    FighterView* f = fv(fighter);
    // Sets step 1, the plain attack step, as the default. It has to come before the cases, because
    // two of them overwrite it with go.
    next(fighter);
    switch (f->attack_strength) {
    case 0:
        fighter_start_attack(fighter, f->distance >= 32 ? 1 : 0);
        return;
    case 1:
        // Forward held is tested before the distance, so the slide punch comes out at close range
        // too. It goes to step 2 with a speed of 2.0 toward the facing.
        if (f->held_for_moves & FORWARD) {
            go(fighter, 2);
            f->speed_x = 0x20000;
            f->accel_x = 0;
            fighter_mirror_speed_x(fighter);
            fighter_start_attack(fighter, 30);
        } else if (f->distance < 48) {
            // Step 3 is the one that can chain into the follow-up. The far medium punch stays on
            // step 1 and so has no chain: distance 47 chains, 48 does not.
            go(fighter, 3);
            fighter_start_attack(fighter, 2);
        } else {
            fighter_start_attack(fighter, 3);
        }
        return;
    case 2:
        // The limit itself counts as far: 57 gives attack 4, 58 gives attack 5.
        fighter_start_attack(fighter, f->distance >= 58 ? 5 : 4);
        return;
    default:
        return; // nothing above strength 2
    }
}

void stand_kick_choice(Fighter* fighter) {
    FighterView* f = fv(fighter);
    next(fighter);
    if (f->attack_strength > 2) return;
    // The forward kick hop ignores the distance. It is launched at 3.375 forward and 4.0 up with a
    // pull of 0.375, but kick_hop_step holds that motion back until the animation allows it.
    if (f->attack_strength == 1 && (f->held_for_moves & FORWARD)) {
        go(fighter, 2);
        f->speed_x = 0x36000;
        f->speed_y = 0x40000;
        f->accel_x = 0;
        f->accel_y = -0x6000;
        effect_jump_dust(fighter);
        fighter_mirror_speed_x(fighter);
        fighter_start_attack(fighter, 31);
        return;
    }
    const int far = f->distance >= fighter_table_value(stand_kick_reach, f->attack_strength, &reach_log);
    // Attacks 6 to 11 come in near and far pairs by strength. A medium kick at distance 50 meets
    // its reach of 50 and counts as far: 6 + 2 + 1 = 9.
    fighter_start_attack(fighter, 6 + 2 * f->attack_strength + (far ? 1 : 0));
}

void kick_hop_step(Fighter* fighter) { // attack 31
    FighterView* f = fv(fighter);
    // While the cue is 1 the fighter stays on the floor and just animates; the speeds set in
    // stand_kick_choice are used once the cue changes.
    if (f->frame_cue != 1) {
        f->airborne = 1;
        if (fighter_move_and_land_test(fighter)) {
            next(fighter);
            fighter_snap_to_floor(fighter);
            f->airborne = 0;
            f->attacking = 0;
            // Returns without stepping, so the landing animation begins on its first frame in the
            // next step.
            anim_set_fighter(fighter, 3, 32);
            return;
        }
    }
    anim_step_fighter(fighter);
}

// The dive kick (posture 2) every frame: its start at r3 0 (speed_y -4.75, speed_x 4.0 toward
// the facing, no accelerations), then the dive.
void dive_kick(Fighter* fighter) {
    FighterView* f = fv(fighter);
    // There is no return after the start, so the dive already moves on the pass that sets its
    // speeds. The start depends on r3 being 0 when the dive is chosen, which
    // fighter15_jump_attack_start sees to.
    if (f->state[3] == 0) {
        next(fighter);
        f->speed_y = -0x4C000;
        f->speed_x = 0x40000;
        f->accel_x = f->accel_y = 0;
        fighter_mirror_speed_x(fighter);
    }
    fighter13_dive_kick_step(fighter);
}

// r3 indexes this table, and stand_punch_choice names steps 2 and 3 by number, so entries cannot
// be reordered without changing it.
const FighterRoutine stand_punch_steps[] = {stand_punch_choice, fighter_attack_step, fighter_slide_punch_step,
                                            fighter_chain_punch_step_to<35>};
const FighterRoutine stand_kick_steps[] = {stand_kick_choice, fighter_attack_step, kick_hop_step,
                                           fighter_step_then_stand};
const FighterRoutine crouch_punch_steps[] = {fighter_crouch_punch_choice, fighter_attack_step};
const FighterRoutine crouch_kick_steps[] = {fighter_crouch_kick_choice, fighter_attack_step};
const FighterNormals normals = {fighter_move(stand_punch_steps), fighter_move(stand_kick_steps),
                                fighter_move(crouch_punch_steps), fighter_move(crouch_kick_steps), dive_kick};
ModuleTableLog ground_log{"fighter 15's ground attacks", 0};

// ---------------------------------------------------------------- move 0: the rising attack

void rise_start(Fighter* fighter) {
    fighter13_rise_launch(fighter, rise_launch, &strength_log);
}

// Falls until the floor is reached, then clears the air and attack state and picks landing
// animation 3, 4 or 5 by strength. Unlike leap_land it does not return there, so the new animation
// is stepped once on the landing pass.
void rise_fall(Fighter* fighter) {
    FighterView* f = fv(fighter);
    fighter_move_y(fighter);
    if (fighter_landed(fighter)) {
        next(fighter);
        f->airborne = 0;
        fighter_snap_to_floor(fighter);
        f->attacking = 0;
        effect_impact_small(fighter, 0, 0);
        anim_set_fighter(fighter, 2, 3 + strength(fighter));
    }
    anim_step_fighter(fighter);
}

// ---------------------------------------------------------------- moves 1 and 9: the shots

void shot_start(Fighter* fighter) {
    // Moves 1 and 9 share one step table; move_number alone tells them apart, here for the
    // animation and in shot_release for the shot variant.
    fighter_start_special(fighter, fv(fighter)->move_number == 9 ? 9 : 6, &strength_log);
}

void shot_release(Fighter* fighter) {
    // Waits on this step until the animation cues the throw. The next call then leaves the step,
    // so one use of the move gives one shot.
    if (!fighter_step_to_cue(fighter)) return;
    next(fighter);
    fighter15_spawn_projectile(fighter, fv(fighter)->move_number == 9 ? 1 : 0);
}

// ---------------------------------------------------------------- move 2: the hop

void hop_start(Fighter* fighter) {
    FighterView* f = fv(fighter);
    const uint32_t s = strength(fighter);
    next(fighter);
    f->counts_as_crouching = 1;
    f->airborne = 1;
    f->speed_y = 0x40000;
    f->accel_x = 0;
    f->accel_y = -0x6000;
    f->speed_x = hop_speeds[s];
    // Counts animation cues, not passes: hop_rise leaves it alone and hop_glide takes one off at
    // each cue.
    f->action_timer = hop_cues[s];
    fighter_mirror_speed_x(fighter);
    fighter_meter_gain(fighter, 4);
    anim_set_fighter(fighter, 2, 12);
}

void hop_rise(Fighter* fighter) {
    fighter_update_object_move(fighter);
    // The rise lasts while the vertical speed is above 0; at the top the glide animation, 13 to 15
    // by strength, takes over.
    if (fv(fighter)->speed_y > 0) {
        anim_step_fighter(fighter);
        return;
    }
    next(fighter);
    anim_set_fighter(fighter, 2, 13 + strength(fighter));
}

// Travels level: only the horizontal motion is run, so the height reached at the top of the rise
// is kept. A cued pass neither moves nor animates; it clears the cue and counts it. With the heavy
// count of 4, four cues are passed over and the fifth ends the glide.
void hop_glide(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (!f->frame_cue) {
        fighter_move_x(fighter);
        anim_step_fighter(fighter);
        return;
    }
    f->frame_cue = 0;
    if (--f->action_timer >= 0) return;
    next(fighter);
    anim_set_fighter(fighter, 2, 16);
}

// ---------------------------------------------------------------- moves 3 and 15: in the air

// The air landing check of moves 3 and 15: a step of the animation and of the motion; on
// landing r3 = 4 and animation (2, 20). 1 when it landed (the step ends).
int air_landed(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    fighter_update_object_move(fighter);
    if (!fighter_landed(fighter)) return 0;
    // Step 4 is the landing step in both move3 and move15. Putting a step in front of it in either
    // table means changing this number.
    go(fighter, 4);
    fighter_land_on_floor(fighter);
    f->attacking = 0;
    anim_set_fighter(fighter, 2, 20);
    return 1;
}

// A speed added in the direction of travel (toward the facing while speed_x is 0).
int32_t along_travel(Fighter* fighter, int32_t speed) {
    const FighterView* f = fv(fighter);
    // Existing motion outweighs the facing: a fighter facing right but drifting left gets the
    // negative speed. The facing matters just for a standstill.
    const int forward = f->speed_x > 0 || (f->speed_x == 0 && f->faces_right);
    return forward ? speed : -speed;
}

void air_hop_start(Fighter* fighter) {
    fighter_air_hop_start(fighter, 17, strength(fighter));
}

void air_hop_strike(Fighter* fighter) {
    FighterView* f = fv(fighter);
    // Landing is tested first, and air_landed has already changed the step and animation by then,
    // so nothing more may be done on that pass.
    if (air_landed(fighter) || !f->frame_cue) return;
    f->frame_cue = 0;
    if (--f->action_timer > 0) return;
    next(fighter);
    anim_set_fighter(fighter, 2, 16);
}

void air_hop_after(Fighter* fighter) {
    if (air_landed(fighter) || !fighter_animation_ended(fighter)) return;
    next(fighter);
    // Sets a pull of 0.3125 for the rest of the fall, which air_fall follows to the floor.
    fv(fighter)->accel_y = -0x5000;
    anim_set_fighter(fighter, 0, 51);
}

void air_fall(Fighter* fighter) {
    // The result can be dropped, because air_landed moves to the landing step by itself.
    air_landed(fighter);
}

void air_dash_start(Fighter* fighter) {
    FighterView* f = fv(fighter);
    next(fighter);
    f->counts_as_crouching = 1;
    f->action_timer = fighter_table_value(air_dash_cues, f->attack_strength, &strength_log);
    // along_travel reads the speed_x from before this assignment, so the dash of 5.0 carries on
    // the way the jump was going.
    f->speed_x = along_travel(fighter, 0x50000);
    // With no vertical speed or pull the dash stays level until air_dash_strike ends.
    f->speed_y = f->accel_x = f->accel_y = 0;
    fighter_meter_gain(fighter, 4);
    anim_set_fighter(fighter, 2, 17 + strength(fighter));
}

// Moves on every pass, cued or not, and uses the cues just to count down to the strike.
void air_dash_run(Fighter* fighter) {
    FighterView* f = fv(fighter);
    fighter_move_x(fighter);
    anim_step_fighter(fighter);
    if (!f->frame_cue) return;
    f->frame_cue = 0;
    if (--f->action_timer <= 0) next(fighter);
}

void air_dash_strike(Fighter* fighter) {
    anim_step_fighter(fighter);
    fighter_move_x(fighter);
    if (!fighter_animation_ended(fighter)) return;
    next(fighter);
    // Gives back the pull that air_dash_start took away. Without it both vertical values would
    // still be 0 and air_fall would never reach the floor.
    fv(fighter)->accel_y = -0x6000;
}

void air_dash_end(Fighter* fighter) {
    // Unlike move 3, whose landing step ends standing, this one ends in a crouch.
    if (fighter_step_to_end(fighter)) fighter_return_to_crouch(fighter);
}

// ---------------------------------------------------------------- moves 4 and 14: the supers' shots

void many_hits_start(Fighter* fighter) { // move 4
    next(fighter);
    // The meter is paid in the move's first step, not when the command is recognised.
    fighter_meter_pay_super(fighter);
    anim_set_fighter(fighter, 2, 29);
}

void flash_begin(Fighter* fighter) {
    fighter_begin_flash_at_mark(fighter, 10, 71);
}

void flash_end_short(Fighter* fighter) {
    fighter_step_then_end_flash(fighter, hit_set_stop_short);
}

// The supers' firing step: at each cue of a frame whose animation flags are 0, a shot.
void super_fire(Fighter* fighter, uint8_t variant) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    // The end is tested before the cue, so a cue on the pass that ends the animation fires
    // nothing.
    if (fighter_animation_ended(fighter)) {
        fighter_return_to_stand(fighter);
        return;
    }
    // A cue on a frame with animation flags is left uncleared and fires no shot.
    if (f->animation_flags != 0 || !f->frame_cue) return;
    // Cleared so that one cue gives one shot.
    f->frame_cue = 0;
    fighter15_spawn_projectile(fighter, variant);
}

void many_hits_fire(Fighter* fighter) {
    // Strengths 0 to 2 become variants 2 to 4, which also decides the shot's health in shot_init.
    super_fire(fighter, uint8_t(2 + strength(fighter)));
}

void large_shot_start(Fighter* fighter) { // move 14
    next(fighter);
    // The command check starts move 14 without taking a strength from the buttons, so it is fixed
    // here before anything reads it.
    fv(fighter)->attack_strength = 2;
    fighter_meter_pay_super(fighter);
    anim_set_fighter(fighter, 2, 49);
}

void large_shot_flash_end(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    // The flash lasts as long as the animation keeps its frame mark; only then are the flash ended
    // and the firing step entered.
    if (f->frame_mark) return;
    next(fighter);
    f->super_flash = 0;
    hit_set_stop_short(fighter);
    f->in_special = 1;
}

void large_shot_fire(Fighter* fighter) {
    super_fire(fighter, 5);
}

// ---------------------------------------------------------------- moves 6 and 8

void taunt_step(Fighter* fighter) {
    fighter13_taunt_step(fighter, 0);
}

void counter_start(Fighter* fighter) {
    next(fighter);
    anim_set_fighter(fighter, 2, 48);
}

// ---------------------------------------------------------------- move 7: the top super's grab

void grab_dash_start(Fighter* fighter) {
    fighter13_grab_dash_begin(fighter, 43);
}

void grab_dash_run(Fighter* fighter) {
    fighter13_grab_dash_run(fighter, 44, 16);
}

void grab_finish(Fighter* fighter) {
    if (!fighter13_grab_finish_hits(fighter, 86)) return;
    // A victim at exactly 0 health is not knocked out; it takes a value below 0. In that case the
    // levels are set anew, the ending animation is started and stepped at once, and the kind 73
    // screen is made. Otherwise the fighter just speaks and the move goes on.
    if (fv(fighter_other(fighter))->health < 0) {
        fighter_set_levels(fighter, 1, 4, 2, 3);
        anim_set_fighter(fighter, 2, 45);
        anim_step_fighter(fighter);
        fighter_object_spawn_in(fighter, 2, KNOCKOUT_SCREEN_KIND, 0);
        return;
    }
    gsnd_fighter_sound(fighter, 17);
}

// ---------------------------------------------------------------- move 11: the dashing leap

void leap_start(Fighter* fighter) {
    FighterView* f = fv(fighter);
    next(fighter);
    f->direction = 1;
    // Starts at 8.0 with a braking of 0.5; leap_dash runs this motion once the flash step is over.
    f->speed_x = 0x80000;
    f->accel_x = -0x8000;
    fighter_mirror_speed_x(fighter);
    fighter_meter_pay_super(fighter);
    anim_set_fighter(fighter, 2, 36 + strength(fighter));
}

void leap_dash(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    // Bit 7 of the cue is the take-off. It is tested ahead of the other cues and returns, so the
    // ground dash below is not run on that pass.
    if (f->frame_cue & 0x80) {
        const uint32_t s = strength(fighter);
        next(fighter);
        f->accel_x = -0x8000;
        f->accel_y = -0x6000;
        f->speed_x = leap_launch[s][0];
        f->speed_y = leap_launch[s][1];
        fighter_mirror_speed_x(fighter);
        f->jump_kind = 1; // the take-off sound of a jump of kind 1
        gsnd_common58_61(fighter);
        f->jump_kind = 0;
        effect_jump_dust(fighter);
        return;
    }
    // A cue of 2 renews the dash at full speed with new dust and sound. It is cleared here so that
    // the test below lets the fighter move on the same pass.
    if (f->frame_cue == 2) {
        f->frame_cue = 0;
        f->speed_x = 0x80000;
        f->accel_x = -0x8000;
        fighter_mirror_speed_x(fighter);
        gsnd_common58_61(fighter);
        effect_jump_dust(fighter);
    }
    // Other cues hold the fighter in place while the animation goes on.
    if (f->frame_cue) return;
    // Ends the super flash on the first pass that really moves; later passes find it cleared.
    if (f->super_flash) {
        f->super_flash = 0;
        hit_set_stop_long(fighter);
    }
    fighter_move_x(fighter);
    // Stops the braking at a standstill, or it would push the fighter backward. The test needs an
    // exact 0: 8.0 less 0.5 a time gets there in sixteen, while a speed that is no multiple of the
    // braking would step past it.
    if (f->speed_x == 0) f->accel_x = 0;
}

void leap_land(Fighter* fighter) {
    FighterView* f = fv(fighter);
    fighter_move_y(fighter);
    if (fighter_landed(fighter)) {
        next(fighter);
        f->airborne = 0;
        fighter_snap_to_floor(fighter);
        f->attacking = 0;
        anim_set_fighter(fighter, 2, 39 + strength(fighter));
        return;
    }
    // A cued frame is held until the landing, so the animation cannot run out in the air.
    if (!fighter_frame_cued(fighter)) anim_step_fighter(fighter);
}

// ---------------------------------------------------------------- move 12: the teleport

void teleport_begin(Fighter* fighter) {
    fighter13_teleport_begin(fighter, 42);
}

// ---------------------------------------------------------------- the move directory

const FighterRoutine move0[] = {rise_start, fighter13_rise_take_off, fighter13_rise_climb, rise_fall,
                                fighter_step_then_stand};
// Used for both move 1 and move 9 in the directory below.
const FighterRoutine shot_moves[] = {shot_start, shot_release, fighter_step_then_stand};
const FighterRoutine move2[] = {hop_start, hop_rise, hop_glide, fighter13_hop_land, fighter_step_then_stand};
const FighterRoutine move3[] = {air_hop_start, air_hop_strike, air_hop_after, air_fall,
                                fighter_step_then_stand};
const FighterRoutine move4[] = {many_hits_start, flash_begin, flash_end_short, many_hits_fire};
const FighterRoutine move6[] = {fighter_start_taunt_step<30>, taunt_step};
// Each step, the closing ones included, is wrapped so that the victim is placed along with it; a
// step added to this move needs the same wrapper.
const FighterRoutine move7[] = {fighter_placing_victim<grab_dash_start>,
                                fighter_placing_victim<fighter13_grab_dash_flash>,
                                fighter_placing_victim<fighter13_grab_dash_flash_end>,
                                fighter_placing_victim<grab_dash_run>,
                                fighter_placing_victim<fighter13_grab_hold>,
                                fighter_placing_victim<grab_finish>,
                                fighter_placing_victim<fighter_step_then_stand>,
                                fighter_placing_victim<fighter13_grab_dash_stand>};
const FighterRoutine move8[] = {counter_start, fighter_step_then_stand};
const FighterRoutine move11[] = {
    leap_start, fighter13_leap_flash,   leap_dash, fighter13_leap_rise, fighter13_leap_top,
    leap_land,  fighter_step_then_stand};
const FighterRoutine move12[] = {teleport_begin, fighter13_teleport_start, fighter13_teleport_travel,
                                 fighter13_teleport_stand};
const FighterRoutine move14[] = {large_shot_start, flash_begin, large_shot_flash_end, large_shot_fire};
// Keep the landing step, air_dash_end, at index 4, where air_landed sends the fighter.
const FighterRoutine move15[] = {air_dash_start, air_dash_run, air_dash_strike, air_fall, air_dash_end};

FighterMovesLog moves_log{"fighter 15", 0, 0};
// Moves 16, 17 and 18 are the computer's teleports: move 12's steps.
const FighterMove moves[] = {
    fighter_move(move0),  fighter_move(shot_moves), fighter_move(move2),  fighter_move(move3),
    fighter_move(move4),  FIGHTER_NO_MOVE,          fighter_move(move6),  fighter_move(move7),
    fighter_move(move8),  fighter_move(shot_moves), FIGHTER_NO_MOVE,      fighter_move(move11),
    fighter_move(move12), FIGHTER_NO_MOVE,          fighter_move(move14), fighter_move(move15),
    fighter_move(move12), fighter_move(move12),     fighter_move(move12)};

// ---------------------------------------------------------------- the throw

void throw_begin(Fighter* fighter) {
    FighterView* f = fv(fighter);
    next(fighter);
    // Flips the lowest bit, which turns the fighter about as long as faces_right is 0 or 1. It
    // comes before the animation is set.
    f->faces_right ^= 1;
    anim_set_fighter(fighter, 2, f->throw_kind == 1 ? 47 : 46);
}

const FighterRoutine throw_steps[] = {throw_begin, fighter13_throw_grab, fighter_end_turn_then_stand};
ModuleTableLog throw_steps_log{"fighter 15's throw steps", 0};

// ---------------------------------------------------------------- the computer's moves

// What the computer needs before each move (3 and the teleports are answered apart).
const uint8_t cpu_ready[] = {
    READY_ANY_TIME,                       // 0
    READY_NO_SHOT,                        // 1
    READY_ANY_TIME,                       // 2
    READY_ANY_TIME,                       // 3
    READY_NO_SHOT | READY_SUPER,          // 4
    READY_NEVER,                          // 5
    READY_STOPS_ATTACK | READY_ANY_TIME,  // 6
    READY_STOPS_ATTACK | READY_TOP_SUPER, // 7
    READY_NEVER,                          // 8
    READY_NO_SHOT,                        // 9
    READY_NEVER,                          // 10
    READY_SUPER,                          // 11
    READY_ANY_TIME,                       // 12
    READY_NEVER,                          // 13
    READY_NO_SHOT | READY_TOP_SUPER,      // 14
    READY_NEVER,                          // 15
    READY_ANY_TIME,                       // 16
    READY_ANY_TIME,                       // 17
    READY_ANY_TIME,                       // 18
};
ModuleTableLog cpu_ready_log{"fighter 15's computer moves", 0};

// ---------------------------------------------------------------- intro and win

void intro_voice(Fighter* fighter) {
    if (fighter_intros_held()) return;
    next(fighter);
    // One of three lines is picked at random, and the value the sound call returns becomes the
    // wait that intro_wait counts down.
    fv(fighter)->action_timer = int16_t(gsnd_fighter_table_sound(fighter, matchobj_random() % 3));
    anim_step_fighter(fighter);
}

void intro_wait(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (--f->action_timer <= 0) next(fighter);
    // The animation stops on a cued frame while the timer goes on, so the pose is held until the
    // wait is over.
    if (!f->frame_cue) anim_step_fighter(fighter);
}

const FighterRoutine intro_steps[] = {fighter_plain_intro_start, intro_voice, intro_wait,
                                      fighter_end_intro_at_end};
ModuleTableLog intro_steps_log{"fighter 15's intro steps", 0};

void win_choose(Fighter* fighter) {
    next(fighter);
    // The voice is heard on about half of the wins; the animation is chosen apart from it.
    if ((matchobj_random() & 1) == 0) gsnd_fighter_sound(fighter, 19);
    anim_set_fighter(fighter, 0,
                     WIN_ANIMATIONS + fighter_table_value(win_pose_animations, fv(fighter)->win_pose_draw,
                                                          &win_animations_log));
}

ModuleTableLog win_steps_log{"fighter 15's win pose", 0};

// ---------------------------------------------------------------- kind 72: the shots

ModuleTableLog shot_steps_log{"fighter 15's shots", 0};
ModuleTableLog shot_end_log{"fighter 15's shot end", 0};

void shot_init(Object* object) {
    Fighter* shot = fighter_as_shot(object);
    FighterView* s = fv(shot);
    Fighter* parent = fighter_shot_start(shot);
    // The variant given at the spawn arrives as the shot's number and indexes the tables below, so
    // it must stay under SHOT_VARIANTS.
    const uint8_t variant = s->number;
    const uint32_t st = strength(shot);
    // The two ordinary shots start with their marks filled with 1 and get no health here. The
    // super shots start with the marks cleared and a health: variants 2, 3 and 4 normally carry
    // strengths 0, 1 and 2 and so get 2, 3 and 4, and variant 5 gets 4.
    if (variant <= 1) {
        memset(s->projectile_marks, 1, sizeof s->projectile_marks);
    } else {
        s->health = variant == 5 ? 4 : int16_t(st + 2);
        s->health_shown = s->health;
        memset(s->projectile_marks, 0, sizeof s->projectile_marks);
    }
    hit_select_box_set_row(shot, variant);
    static const uint8_t animations[SHOT_VARIANTS] = {0, 3, 6, 6, 6, 10};
    // Only the ordinary shots have an animation for each strength: variant 1 at strength 2 uses 3
    // + 2 = 5, while variants 2 to 4 use 6 at whatever strength.
    fighter_shot_animation(shot, parent, animations[variant] + (variant <= 1 ? st : 0));
    // The direction is the parent's facing at this moment; turning round later does not touch the
    // speed already set.
    s->speed_x = fighter_toward_facing(fv(parent)->faces_right, shot_speeds[variant][st]);
    s->speed_y = 0;
    fighter_shot_place(shot, parent, 87.0f, 64.0f);
    fighter_shot_take_look(shot, parent);
    s->action_timer = 180;
    s->active = 1;
    fighter_shot_glow(shot, 16);
}

void shot_end(Object* object) {
    fighter_shot_end_vanishing(object, shot_vanish[fv(fighter_as_shot(object))->number], &shot_end_log);
}

// The order is the shot's life: init, flight, vanishing, free.
const ObjectStepTable shot_steps = {shot_init, fighter15_shot_main, shot_end, obj_step_free_shot};

void fighter15_projectile(Object* object, uint32_t) {
    // The limit passed here matters because shot_init and shot_end index six-entry tables by
    // variant without a test of their own.
    fighter_shot_run_below(object, &shot_steps, SHOT_VARIANTS, &shot_variants_log, &shot_steps_log);
}

// ---------------------------------------------------------------- kind 73: the knock-out screen

ModuleTableLog screen_log{"fighter 15's knock-out screen", 0};

void screen_init(Object* object) {
    fighter13_knockout_screen_start(object, 10);
}

void screen_end(Object* object) {
    // Nothing needs winding up, so this only moves on to obj_free.
    ++view(object)->substate;
}

const ObjectStepTable screen_steps = {screen_init, fighter13_knockout_screen_main, screen_end, obj_free};

void fighter15_knockout_screen(Object* object, uint32_t) {
    // When the placing answers 0 no step is run, so the screen's state stays as it was for that
    // pass.
    if (!fighter13_knockout_screen_place(object, 81)) return;
    obj_run_step_table(&screen_steps, object, &screen_log);
}

const FighterModuleKind kinds[] = {{SHOT_KIND, fighter15_projectile},
                                   {KNOCKOUT_SCREEN_KIND, fighter15_knockout_screen}};

} // namespace

// ---------------------------------------------------------------- the slots

void fighter15_setup(Fighter* fighter) {
    fighter_attach_parts_kind269(fighter);
}

// Variants 0 and 1 come from shot_release, 2 to 4 from many_hits_fire and 5 from large_shot_fire.
// The callers here do not use the returned record.
Fighter* fighter15_spawn_projectile(Fighter* fighter, uint8_t variant) {
    return fighter_shot_spawn(fighter, SHOT_KIND, variant);
}

void fighter15_shot_main(Object* object) {
    Fighter* shot = fighter_as_shot(object);
    // A frozen shot neither rearms nor flies on that pass, and a pass handled by the rearming does
    // not fly either.
    if (hit_hold_freeze_tick(shot)) return;
    if (fighter_shot_rearm(shot, 2, fv(shot)->number)) return;
    fighter_shot_fly(shot);
}

void fighter15_win_pose(Fighter* fighter) {
    fighter_run_win_pose(fighter, win_choose, &win_steps_log);
}

void fighter15_intro_pose(Fighter* fighter) {
    fighter_run_table(intro_steps, fv(fighter)->state[3], &intro_steps_log, fighter);
}

void fighter15_ground_attack(Fighter* fighter) {
    fighter_run_normals(normals, &ground_log, fighter);
}

void fighter15_jump_attack_start(Fighter* fighter) {
    FighterView* f = fv(fighter);
    go(fighter, 3);
    // The dive needs a medium kick in a forward jump with down held, more than 80 above the floor:
    // at 80 the normal attack comes out, at 81 the dive.
    if (f->attack_is_kick && f->attack_strength == 1 && f->direction == 1 && (f->held_for_moves & DOWN) &&
        int(f->y) - int(f->floor_y) > 80) {
        // Posture 2 selects dive_kick from the normals, and the last level of 0 makes it set its
        // speeds on its first pass.
        f->attack_posture = 2;
        fighter_set_levels(fighter, 1, 0, 5, 0);
        anim_set_fighter(fighter, 3, 33);
        return;
    }
    fighter_start_normal_attack(fighter);
}

void fighter15_command_check(Fighter* fighter) {
    FighterView* f = fv(fighter);
    // The checks run by priority and the first that succeeds returns. In these conditions the
    // matcher stands first, so it is called whenever the check gets this far, whatever the meter
    // says; placed behind the other tests it would miss passes.
    if (cmd_match_sequence(fighter, fighter_move_record(fighter, 7), list_l) &&
        fighter_meter_allows_top_super(fighter) && cmd_ground_cancel_allowed(fighter)) {
        fighter_mark_super_start(fighter);
        f->faces_right = f->opponent_on_right;
        f->move_number = 7;
        f->attacking = 1;
        f->attack_strength = 2;
        cmd_reset_inputs(fighter);
        return;
    }
    // Besides the meter, this one needs none of the fighter's own shots to be out. No strength is
    // stored, as large_shot_start sets it.
    if (cmd_match(fighter, fighter_move_record(fighter, 14), list_k) &&
        fighter_meter_allows_top_super(fighter) && f->projectiles == 0 && fighter_may_start_super(fighter)) {
        fighter_mark_super_start(fighter);
        f->faces_right = f->opponent_on_right;
        f->move_number = 14;
        f->attacking = 1;
        cmd_reset_inputs(fighter);
        return;
    }
    // In this call and the ones like it below, the fourth argument is 1 for the moves that fire
    // shots (4, 9 and 1) and 0 for the others.
    if (cmd_check_super(fighter, 11, list_i, 0, cmd_take_punch_level)) return;
    if (cmd_check_super(fighter, 4, list_j, 1, cmd_take_punch_level)) return;
    // The four teleport forms have to come before the rising attack: the first shares list_c with
    // it, and asked later it would lose to the single-punch move. The last two arguments tell
    // kicks from punches and forward from back.
    if (fighter13_teleport_form(fighter, 12, 12, list_c, 0, 1)) return;
    if (fighter13_teleport_form(fighter, 12, 16, list_d, 1, 1)) return;
    if (fighter13_teleport_form(fighter, 12, 17, list_e, 0, 0)) return;
    if (fighter13_teleport_form(fighter, 12, 18, list_f, 1, 0)) return;
    if (cmd_check_special(fighter, 0, list_c, 0, cmd_take_punch_strength)) return;
    // Asked before move 1, because list_g ends in the down and down-forward with which list_a
    // begins.
    if (cmd_check_special(fighter, 9, list_g, 1, cmd_take_punch_strength)) return;
    if (cmd_check_special(fighter, 1, list_a, 1, cmd_take_punch_strength)) return;
    CommandInput* air_dash = fighter_move_record(fighter, 15);
    // Has to come before the list_b check below. Its motion ends in list_b's, so in the air the
    // other order would give move 3 instead.
    if (cmd_match(fighter, air_dash, list_h) && f->airborne == 1 && cmd_air_special_allowed(fighter)) {
        fighter_mark_special_start(fighter);
        f->move_number = 15;
        f->attacking = 1;
        cmd_take_kick_strength(fighter, air_dash);
        return;
    }
    if (fighter_check_ground_or_air_special(fighter, 2, list_b, 3, 0, cmd_take_kick_strength)) return;
    if (cmd_check_taunt(fighter, 6)) return;
    cmd_check_counter_attack(fighter, 8);
}

int fighter15_cpu_move_ready(Fighter* fighter) {
    FighterView* f = fv(fighter);
    switch (f->move_number) {
    case 3: // half the time the air dash attack instead
        // Swapping the number here is how the computer reaches the air dash; its own entry in
        // cpu_ready is READY_NEVER.
        if (matchobj_random() & 1) f->move_number = 15;
        return 1;
    case 12:
    case 16:
    case 17:
    case 18: // the teleports
        // Gives 1 when the walk direction and the facing differ and 0 when they agree: walking 1
        // while facing 1 gives 0.
        f->direction = uint8_t(f->computer_walk_direction ^ f->faces_right);
        f->attacking = 0;
        // The computer presses no buttons, so the strength stands in for the choice: strength 0
        // gives the kick form, the others the punch form.
        f->attack_is_kick = f->attack_strength == 0 ? 1 : 0;
        return 1;
    default:
        return fighter_cpu_ready(cpu_ready, &cpu_ready_log, fighter);
    }
}

// The move directory and throw_steps are not used by name elsewhere in this file, so renaming them
// has to be checked against this macro.
FIGHTER_MOVE_AND_THROW_SLOTS(15)

const FighterDescriptor fighter15_descriptor =
    FIGHTER_DESCRIPTOR(15, fighter15_setup, fighter15_jump_attack_start, nullptr, nullptr, nullptr);

// The kinds table goes in here, which ties object kinds 72 and 73 to their routines.
const FighterModule fighter15_module = fighter_module(15, &fighter15_descriptor, kinds);
