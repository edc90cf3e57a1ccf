// Fighter 1: a rising attack whose heavy form leaves effect objects, a projectile, a hop and its
// air form, a glide, a jumping kick, a kick with a second kick while a kick is held, two supers
// (a sinking then rising attack whose frames a pressing player hurries; a dashing leap), a top
// super (a leaping kick sequence), the taunt and a rising guard counter; two forward kick
// normals, three throws (punch, kick, air), intros by opponent, and two object kinds: 70 (its
// shot) and 71 (the heavy rising attack's effect). Its slot 0 is fighter15_setup; its identical
// steps are fighter 13's (the rises' take-off and climb, the hop's landing, the dashing leap's
// rise and top).
#include "game/fighters/modules/fighter01.h"
#include "game/effects/effects.h"
#include "game/effects/matchobj.h"
#include "game/fighters/command.h"
#include "game/fighters/fighter.h"
#include "game/fighters/fighter_meter.h"
#include "game/fighters/fighter_specials.h"
#include "game/fighters/fighter_throws.h"
#include "game/fighters/fighter_views.h"
#include "game/fighters/hit.h"
#include "game/fighters/modules/fighter13.h"
#include "game/fighters/modules/fighter15.h"
#include "game/fighters/modules/module_steps.h"
#include "runtime/anim.h"
#include "runtime/objects.h"
#include "sound/gsnd.h"
#include "sound/gsnd_fighter.h"
#include <string.h>

namespace {

// The spawn calls pass these kind numbers and the kinds table binds the same ones to their
// handlers, so the two sides must stay equal. The last value is a base for win_choose, which adds
// the win draw to it: a draw of 3 plays 47.
enum : uint32_t {
    SHOT_KIND = 70,
    RISE_EFFECT_KIND = 71,
    WIN_ANIMATIONS = 44,
};

// It is shared by strength() and, as a template argument, by move 1's first step. That second use
// takes its address at compile time, so it has to remain an object with static storage.
ModuleTableLog strength_log{"fighter 1's strengths", 0};

// The result indexes the three-entry tables with no further check and is added to animation bases,
// so callers rely on it being 0 (light), 1 (medium) or 2 (heavy).
uint32_t strength(Fighter* fighter) {
    return fighter_strength_index(fighter, &strength_log);
}

// ---------------------------------------------------------------- command data

const uint16_t list_a[] = {DOWN, DOWN_FORWARD, STEP_THEN_BUTTON | FORWARD, PUNCHES};
// list_b and list_c are one motion that differs in the button group: with punches it is tried for
// move 6, with kicks for move 2 on the ground or 3 in the air.
const uint16_t list_b[] = {DOWN, DOWN_BACK, STEP_THEN_BUTTON | BACK, PUNCHES};
const uint16_t list_c[] = {DOWN, DOWN_BACK, STEP_THEN_BUTTON | BACK, KICKS};
const uint16_t list_d[] = {FORWARD, DOWN, STEP_THEN_BUTTON | DOWN_FORWARD, PUNCHES};
const uint16_t list_e[] = {BACK, DOWN, STEP_THEN_BUTTON | DOWN_BACK, KICKS};
const uint16_t list_f[] = {BACK, DOWN_BACK, DOWN, DOWN_FORWARD, STEP_THEN_BUTTON | FORWARD, KICKS};
// The last three directions with punches are exactly list_d, so an input that completes this list
// also completes that one. The same holds for list_i and list_e with kicks.
// fighter01_command_check therefore has to try the longer list of each pair first.
const uint16_t list_g[] = {DOWN, DOWN_FORWARD, FORWARD, DOWN, STEP_THEN_BUTTON | DOWN_FORWARD, PUNCHES};
const uint16_t list_h[] = {DOWN, DOWN_FORWARD, FORWARD, DOWN, STEP_THEN_BUTTON | DOWN_FORWARD, KICKS};
const uint16_t list_i[] = {DOWN, DOWN_BACK, BACK, DOWN, STEP_THEN_BUTTON | DOWN_BACK, KICKS};

// ---------------------------------------------------------------- constant tables

const uint16_t stand_punch_reach[] = {32, 46, 58};
// A distance equal to the reach already counts as far: a medium kick at 48 takes the far attack,
// at 47 the close one.
const uint16_t stand_kick_reach[] = {48, 48, 56};
// Rows go by strength, and the two values are passed to fighter_rise_launch in this order. The
// medium row equals the pair that counter_start passes.
const int32_t rise_launch[][2] = {{0x40000, 0x50000}, {0x78000, 0x78000}, {0xB0000, 0xA0000}};
// Speeds use 16 fraction bits, like x_fixed: 0x28000 is 2.5 a tick, 0x32000 is 3.125 and 0x3C000
// is 3.75.
const int32_t hop_speeds[] = {0x28000, 0x32000, 0x3C000};
// How many ended-animation ticks hop_glide lets pass before it moves on. With 0 it leaves at the
// first such tick, with 3 at the fourth, with 4 at the fifth.
const int16_t hop_counts[] = {0, 3, 4};
const int32_t sink_rise_speeds[] = {0x70000, 0x80000, 0x90000};
// How far below the floor the sinking super stands, by the frame's cue (0-3).
const int16_t sink_depths[] = {0, 0, 16, 36};
// Each row is speed_x, then speed_y. Medium and heavy launch alike; they differ here in the
// animations that leap_start and leap_land pick.
const int32_t leap_launch[][2] = {{0x80000, 0x80000}, {0xC0000, 0xA0000}, {0xC0000, 0xA0000}};
// Each row is speed_x, then speed_y. Against the pull of 0x8000 a tick set in jump_kick_take_off,
// the light kick's 0x80000 is used up in 16 ticks and the heavy kick's 0x90000 in 18.
const int32_t jump_kick_launch[][2] = {{0x28000, 0x80000}, {0x30000, 0x88000}, {0x38000, 0x90000}};
const uint8_t follow_kick_animations[] = {47, 50, 53};
const int32_t shot_speeds[] = {0x30000, 0x40000, 0x50000};
// The end of the intro against fighter 0, by side.
const int32_t intro_landing[] = {-100 * 0x10000, 100 * 0x10000};
ModuleTableLog sink_log{"fighter 1's sink depths", 0};

// ---------------------------------------------------------------- normals

void stand_punch_choice(Fighter* fighter) {
    fighter_close_far_choice(fighter, 0, stand_punch_reach);
}

// The step advances before the attack is chosen, so a strength above 2 leaves with the step moved
// on and no attack started, and the three-entry reach table is not read out of range. A medium or
// heavy kick with forward held becomes attack 30 or 31 whatever the distance; a light kick ignores
// forward.
void stand_kick_choice(Fighter* fighter) {
    FighterView* f = fv(fighter);
    next(fighter);
    if (f->attack_strength > 2) return;
    if (f->attack_strength != 0 && (f->held_for_moves & FORWARD)) {
        fighter_start_attack(fighter, f->attack_strength == 1 ? 30 : 31);
        return;
    }
    // Close and far attacks alternate from 6: light 6 and 7, medium 8 and 9, heavy 10 and 11. A
    // medium kick at distance 50 is past its reach of 48, so it starts 6 + 2 + 1 = 9.
    const int far = f->distance >= stand_kick_reach[f->attack_strength];
    fighter_start_attack(fighter, 6 + 2 * f->attack_strength + (far ? 1 : 0));
}

// In each of these pairs the first routine picks the attack and the second carries it on. The
// order matters, because the step number is the index into the list.
const FighterRoutine stand_punch_steps[] = {stand_punch_choice, fighter_attack_step};
const FighterRoutine stand_kick_steps[] = {stand_kick_choice, fighter_attack_step};
const FighterRoutine crouch_punch_steps[] = {fighter_crouch_punch_choice, fighter_attack_step};
const FighterRoutine crouch_kick_steps[] = {fighter_crouch_kick_choice, fighter_attack_step};
const FighterNormals normals = {fighter_move(stand_punch_steps), fighter_move(stand_kick_steps),
                                fighter_move(crouch_punch_steps), fighter_move(crouch_kick_steps), nullptr};
ModuleTableLog ground_log{"fighter 1's ground attacks", 0};

// ---------------------------------------------------------------- moves 0 and 14: rising attacks

void rise_effect(Fighter* fighter, uint8_t variant) {
    fighter_object_spawn(fighter, RISE_EFFECT_KIND, variant);
}

// The last launch argument is the strength itself, 0 to 2, where the guard counter passes 64. The
// landings follow the same split: rise_fall uses 3 to 5 and counter_fall 65.
void rise_start(Fighter* fighter) { // move 0
    const uint32_t s = strength(fighter);
    if (s == 2) rise_effect(fighter, 0);
    fighter_rise_launch(fighter, rise_launch[s][0], rise_launch[s][1], s);
    fighter_meter_gain(fighter, 4);
}

// The shared climb gives no sign of having finished, so the step number is saved before the call
// and compared after it. A change marks the one tick on which the climb ends, and a heavy attack
// spawns its second effect there. Reading the step after the call instead would lose the moment.
void rise_climb(Fighter* fighter) {
    const uint8_t step = fv(fighter)->state[3];
    fighter13_rise_climb(fighter);
    if (fv(fighter)->state[3] != step && strength(fighter) == 2) rise_effect(fighter, 2);
}

// The rising attacks' fall: on landing animation (2, animation).
void rise_fall_into(Fighter* fighter, uint32_t animation) {
    FighterView* f = fv(fighter);
    fighter_move_y(fighter);
    // The step advances inside this block, so the sound, dust and landing animation happen once.
    // The animation step below it runs on falling and landing ticks alike, which means the landing
    // animation is already stepped on the tick that sets it.
    if (fighter_landed(fighter)) {
        next(fighter);
        f->airborne = 0;
        // One tick of falling can carry the fighter past the floor, so its height is put back on
        // the floor before the recovery plays.
        fighter_snap_to_floor(fighter);
        f->attacking = 0;
        gsnd_common64_65(fighter);
        effect_impact_small(fighter, 0, 0);
        anim_set_fighter(fighter, 2, animation);
    }
    anim_step_fighter(fighter);
}

void rise_fall(Fighter* fighter) {
    rise_fall_into(fighter, 3 + strength(fighter));
}

// Unlike move 0 this rise takes no account of strength, leaves no effect object and gains no
// meter.
void counter_start(Fighter* fighter) { // move 14
    fighter_rise_launch(fighter, 0x78000, 0x78000, 64);
}

void counter_fall(Fighter* fighter) {
    rise_fall_into(fighter, 65);
}

// ---------------------------------------------------------------- move 1: the projectile

void shot_release(Fighter* fighter) {
    // Nothing happens until the animation reaches its cue. The step then advances before the spawn
    // and the spawn's result is not looked at, so the move goes on to its recovery even if no shot
    // comes out.
    if (!fighter_step_to_cue(fighter)) return;
    next(fighter);
    fighter_shot_spawn(fighter, SHOT_KIND, 0);
}

// ---------------------------------------------------------------- move 2: the hop

void hop_start(Fighter* fighter) {
    FighterView* f = fv(fighter);
    const uint32_t s = strength(fighter);
    next(fighter);
    f->counts_as_crouching = 1;
    f->airborne = 1;
    effect_jump_dust(fighter);
    // If the pull of 0x6000 is added once a tick, ten ticks leave 0x4000 of the 0x40000 rise and
    // the eleventh takes it below zero, which is where hop_rise hands over to hop_glide.
    f->speed_y = 0x40000;
    f->accel_x = 0;
    f->accel_y = -0x6000;
    f->speed_x = hop_speeds[s];
    f->action_timer = hop_counts[s];
    // The table speed is written for one facing, so the mirror has to come after speed_x is set;
    // called earlier it would turn the old speed.
    fighter_mirror_speed_x(fighter);
    fighter_meter_gain(fighter, 4);
    anim_set_fighter(fighter, 2, 9);
}

// The arc is cut at its top: as soon as the upward speed is spent, the travelling animation, 10 to
// 12 by strength, takes over.
void hop_rise(Fighter* fighter) {
    fighter_update_object_move(fighter);
    if (fv(fighter)->speed_y > 0) {
        anim_step_fighter(fighter);
        return;
    }
    next(fighter);
    anim_set_fighter(fighter, 2, 10 + strength(fighter));
}

// The order of the two tests matters. The counter drops on ticks that find the animation ended,
// not on each tick, so it measures animation and not time. For a heavy hop it runs 4, 3, 2, 1, 0,
// -1 and the fifth such tick leaves the step.
void hop_glide(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (fighter_animation_ended(fighter) && --f->action_timer < 0) {
        next(fighter);
        anim_set_fighter(fighter, 2, 13);
        return;
    }
    // Moving along x alone keeps the fighter at the height where the rise stopped; the vertical
    // speed is left unused here.
    fighter_move_x(fighter);
    anim_step_fighter(fighter);
}

// ---------------------------------------------------------------- move 3: the air hop attack

// The landing check of steps 1 to 3; 1 when it landed (the step ends).
int air_hop_landed(Fighter* fighter) {
    FighterView* f = fv(fighter);
    // This check also performs the tick's movement, so a step must call it exactly once; a second
    // call would move the fighter twice.
    fighter_update_object_move(fighter);
    if (!fighter_landed(fighter)) return 0;
    // 4 is the place of fighter_step_then_crouch in move3. The jump skips whatever air steps
    // remain, and it must be changed if a step is added to or taken from that list.
    go(fighter, 4);
    fighter_snap_to_floor(fighter);
    f->airborne = 0;
    f->attacking = 0;
    gsnd_common64_65(fighter);
    effect_impact_small(fighter, 0, 0);
    anim_set_fighter(fighter, 2, 17);
    return 1;
}

void air_hop_start(Fighter* fighter) {
    fighter_air_hop_start(fighter, 14, strength(fighter));
}

// action_timer counts cues here, not ticks. Each cue is cleared as it is counted so that a frame
// lasting several ticks counts once, and the animation stands still on the counting tick. With the
// timer at 3, the third cue ends the step.
void air_hop_strike(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (air_hop_landed(fighter)) return;
    if (!f->frame_cue) {
        anim_step_fighter(fighter);
        return;
    }
    f->frame_cue = 0;
    if (--f->action_timer > 0) return;
    next(fighter);
    anim_set_fighter(fighter, 2, 13);
}

// The attack is over but the fighter may still be high up, so this step gives it a fresh downward
// pull and the falling animation. A landing before the animation ends takes the shortcut in
// air_hop_landed instead.
void air_hop_after(Fighter* fighter) {
    if (air_hop_landed(fighter)) return;
    if (!fighter_animation_ended(fighter)) {
        anim_step_fighter(fighter);
        return;
    }
    next(fighter);
    fv(fighter)->accel_y = -0x5000;
    anim_set_fighter(fighter, 0, 51);
}

void air_hop_fall(Fighter* fighter) {
    if (!air_hop_landed(fighter)) anim_step_fighter(fighter);
}

// ---------------------------------------------------------------- move 4: sink and rise

// The sinking super's place below the floor by the frame's cue (entries 0-3; a later cue reads
// the last, logged once).
void sink(Fighter* fighter) {
    FighterView* f = fv(fighter);
    const int16_t depth = fighter_table_value(sink_depths, f->frame_cue, &sink_log);
    // The subtraction is signed and may go below zero, while the shift is done unsigned because
    // shifting a negative value left is not defined in older C++. With the floor at 0 and a depth
    // of 36, the result is -36 in fixed point, 0xFFDC0000.
    f->y_fixed = int32_t(uint32_t(int32_t(f->floor_y) - depth) << 16);
}

// The vertical speed set here waits through three steps: the flash and the hold place the fighter
// by sink(), and the take-off does not move it. sink_rise is the first to use it, so nothing
// between may overwrite speed_y or accel_y.
void sink_start(Fighter* fighter) {
    FighterView* f = fv(fighter);
    next(fighter);
    f->speed_y = sink_rise_speeds[strength(fighter)];
    f->accel_y = -0x6000;
    fighter_meter_pay_super(fighter);
    anim_set_fighter(fighter, 2, 18);
}

void sink_flash(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (!fighter_step_to_cue(fighter)) return;
    next(fighter);
    // This is the hit allowance that sink_count_hits uses up during the take-off and the rise, not
    // a time. Neither sink_hold nor sink_take_off may reuse the timer.
    f->action_timer = 9;
    f->super_flash = 1;
    effect_super_flash(fighter, -14, 26);
    sink(fighter);
}

// The animation is stepped first, so the depth always belongs to the frame now showing. On the
// closing tick the height is left where the last frame put it, and the rise starts from there. The
// flash set in sink_flash is ended here.
void sink_hold(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    if (!fighter_animation_ended(fighter)) {
        sink(fighter);
        return;
    }
    next(fighter);
    f->airborne = 1;
    f->super_flash = 0;
    hit_set_stop_long(fighter);
    anim_set_fighter(fighter, 2, 19 + strength(fighter));
}

// In a custom combo a light super stops hitting after its ninth connected frame.
void sink_count_hits(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (!f->custom_combo_time || f->attack_strength != 0 || !f->connected) return;
    // Clearing the mark lets the next connection be counted as a new one. The allowance starts at
    // 9, so the ninth count brings it to 0 and spends the attack.
    f->connected = 0;
    if (--f->action_timer <= 0) f->attack_spent = 1;
}

void sink_take_off(Fighter* fighter) {
    FighterView* f = fv(fighter);
    sink_count_hits(fighter);
    if (f->frame_cue) {
        next(fighter);
        f->airborne = 1;
        effect_jump_dust(fighter);
    }
    anim_step_fighter(fighter);
}

// The rise lasts until the vertical speed is below zero, not merely at it. Heavy starts at
// 0x90000, which 24 pulls of 0x6000 bring exactly to 0, so it turns on the 25th tick; light, from
// 0x70000, turns on the 19th. Hurrying shortens frames and leaves the speed alone, so it changes
// how fast the animation runs and not how high the fighter goes.
void sink_rise(Fighter* fighter) {
    FighterView* f = fv(fighter);
    sink_count_hits(fighter);
    fighter_move_y(fighter);
    if (f->speed_y < 0) {
        next(fighter);
        anim_set_fighter(fighter, 2, 22);
    } else {
        // A human's changed buttons, or a computer's draw below its level, end the frame now.
        const int hurried = fighter_is_human(fighter) ? fighter_button_word(f->buttons, 5) != 0
                                                      : (matchobj_random() & 31) < f->level;
        // The timer must be set before the animation step below, so that the frame ends on this
        // same tick. For the computer the draw is 0 to 31: at level 8 the values 0 to 7 pass, a
        // quarter of the ticks, and from level 32 up each draw passes.
        if (hurried) f->frame_timer = 1;
    }
    anim_step_fighter(fighter);
}

// The floor is tested in this step and not during the rise, because the rise can begin below the
// floor.
void sink_land(Fighter* fighter) {
    FighterView* f = fv(fighter);
    fighter_move_y(fighter);
    if (!fighter_landed(fighter)) {
        anim_step_fighter(fighter);
        return;
    }
    next(fighter);
    f->airborne = 0;
    fighter_snap_to_floor(fighter);
    f->attacking = 0;
    anim_set_fighter(fighter, 2, 23 + strength(fighter));
}

// ---------------------------------------------------------------- move 5: the dashing leap

void leap_start(Fighter* fighter) {
    FighterView* f = fv(fighter);
    next(fighter);
    f->direction = 1;
    f->speed_x = 0x80000;
    f->accel_x = -0x8000;
    fighter_mirror_speed_x(fighter);
    fighter_meter_pay_super(fighter);
    anim_set_fighter(fighter, 2, 26 + strength(fighter));
}

void leap_flash(Fighter* fighter) {
    if (fighter_frame_cued(fighter)) {
        next(fighter);
        fv(fighter)->super_flash = 1;
        effect_super_flash(fighter, -14, 26);
    }
    anim_step_fighter(fighter);
}

// The new frame's cue decides the tick, and the tests must keep this order. The high bit launches
// the leap and leaves. A cue of 2 starts a second burst of dash speed and, being cleared, goes on
// to move in the same tick. Another nonzero cue holds the fighter in place. Zero is the ordinary
// dash.
void leap_dash(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    if (f->frame_cue & 0x80) {
        const uint32_t s = strength(fighter);
        next(fighter);
        f->accel_x = -0x8000;
        f->accel_y = -0x6000;
        f->speed_x = leap_launch[s][0];
        f->speed_y = leap_launch[s][1];
        fighter_mirror_speed_x(fighter);
        return;
    }
    if (f->frame_cue == 2) {
        f->frame_cue = 0;
        f->speed_x = 0x80000;
        f->accel_x = -0x8000;
        fighter_mirror_speed_x(fighter);
    }
    if (f->frame_cue) return;
    // The flash mark doubles as a first-tick test: clearing it makes the long stop and the dust
    // happen once, on the first dashing tick after the flash.
    if (f->super_flash) {
        f->super_flash = 0;
        hit_set_stop_long(fighter);
        effect_slide_dust(fighter, 16);
    }
    fighter_move_x(fighter);
    // Without this the braking would go on and push the fighter backward. The test is for exactly
    // zero, so the speed must be a whole multiple of the braking: 0x80000 over 0x8000 gives 16
    // ticks. New values that do not divide evenly would step over zero.
    if (f->speed_x == 0) f->accel_x = 0;
}

void leap_land(Fighter* fighter) {
    FighterView* f = fv(fighter);
    fighter_move_y(fighter);
    if (fighter_landed(fighter)) {
        next(fighter);
        f->airborne = 0;
        effect_impact_small(fighter, 0, 0);
        fighter_snap_to_floor(fighter);
        f->attacking = 0;
        anim_set_fighter(fighter, 2, 29 + strength(fighter));
        return;
    }
    // A cued frame is held for as long as the fall lasts, so the pose does not run out before the
    // floor is reached.
    if (!fighter_frame_cued(fighter)) anim_step_fighter(fighter);
}

// ---------------------------------------------------------------- moves 6 and 7

void taunt_start(Fighter* fighter) {
    FighterView* f = fv(fighter);
    next(fighter);
    f->attacking = 0;
    f->crouching = 0;
    fighter_taunt_meter_gift(fighter);
    fighter_voice_own16_or_17(fighter);
    anim_set_fighter(fighter, 2, 35);
}

// ---------------------------------------------------------------- move 9: the leaping kicks

void kicks_start(Fighter* fighter) {
    next(fighter);
    fv(fighter)->attack_strength = 2;
    fighter_meter_pay_super(fighter);
    anim_set_fighter(fighter, 2, 37);
}

void kicks_flash(Fighter* fighter) {
    if (!fighter_step_to_cue(fighter)) return;
    next(fighter);
    fv(fighter)->super_flash = 1;
    effect_super_flash(fighter, 1, 25);
    effect_slide_dust(fighter, 16);
}

// The flash lasts as long as the frames carry a cue; the first frame without one ends it. This is
// the reverse of the step before, which waits for a cue to appear.
void kicks_flash_end(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    if (f->frame_cue) return;
    next(fighter);
    f->wait_timer = 0;
    f->super_flash = 0;
    hit_set_stop_long(fighter);
}

// Each cue moves the fighter forward by that frame's own mark, and clearing the cue keeps a frame
// of several ticks from pushing more than once. The cue with the high bit also ends the step, but
// its push is still made, since next() does not leave the routine.
void kicks_approach(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    if (!f->frame_cue) return;
    if (f->frame_cue & 0x80) next(fighter);
    fighter_nudge_forward(fighter, f->frame_mark);
    f->frame_cue = 0;
}

// These speeds are relative to the facing and are deliberately not mirrored: the next steps move
// with fighter_move_facing, and kicks_glide tests the sign of speed_x. Mirroring here would make
// that test wrong for one of the two facings.
void kicks_leap(Fighter* fighter) {
    FighterView* f = fv(fighter);
    next(fighter);
    f->airborne = 1;
    f->speed_x = 0x60000;
    f->accel_x = -0x5000;
    f->speed_y = 0x78000;
    f->accel_y = -0x3000;
    gsnd_common58_61(fighter);
    anim_set_fighter(fighter, 2, 38);
}

// Here the forward push is made on each tick by the frame's mark, without waiting for a cue. The
// launch speeds come into use on the tick the animation ends.
void kicks_rise(Fighter* fighter) {
    fighter_nudge_forward(fighter, fv(fighter)->frame_mark);
    if (!fighter_animation_ended(fighter)) {
        anim_step_fighter(fighter);
        return;
    }
    next(fighter);
    fighter_move_facing(fighter);
    anim_set_fighter(fighter, 2, 39);
}

// Forward speed falls by 0x5000 a tick, so from 0x60000 the twentieth pull takes it below zero and
// ends the glide.
void kicks_glide(Fighter* fighter) {
    FighterView* f = fv(fighter);
    fighter_move_facing(fighter);
    if (f->speed_x >= 0) {
        anim_step_fighter(fighter);
        return;
    }
    next(fighter);
    // kicks_land moves with the ordinary update, which knows nothing of the facing-relative speed,
    // so both horizontal values are cleared before it runs and the fighter drops straight down.
    f->speed_x = f->accel_x = 0;
    f->accel_y = -0x3800;
    anim_set_fighter(fighter, 2, 40);
}

void kicks_land(Fighter* fighter) {
    FighterView* f = fv(fighter);
    fighter_update_object_move(fighter);
    if (!fighter_landed(fighter)) {
        anim_step_fighter(fighter);
        return;
    }
    next(fighter);
    f->airborne = 0;
    fighter_snap_to_floor(fighter);
    f->attacking = 0;
    gsnd_common64_65(fighter);
    effect_impact_small(fighter, 0, 0);
    anim_set_fighter(fighter, 0, 17);
}

// ---------------------------------------------------------------- move 10: the jumping kick

void jump_kick_start(Fighter* fighter) {
    next(fighter);
    fv(fighter)->airborne = 1;
    fighter_meter_gain(fighter, 4);
    anim_set_fighter(fighter, 2, 41 + strength(fighter));
    effect_dash_dust(fighter, fv(fighter)->faces_right);
    gsnd_common58_61(fighter);
}

// The take-off waits while the frames carry a cue and launches on the first one without it. The
// animation is stepped before the test so that the cue read is the current frame's. The fighter
// has counted as airborne since the step before, although it has not yet moved.
void jump_kick_take_off(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    if (f->frame_cue) return;
    const uint32_t s = strength(fighter);
    next(fighter);
    f->frame_cue = 0;
    f->accel_x = 0;
    f->accel_y = -0x8000;
    f->speed_x = jump_kick_launch[s][0];
    f->speed_y = jump_kick_launch[s][1];
    fighter_mirror_speed_x(fighter);
}

// Height is moved and tested first; on the landing tick the horizontal move is skipped, so the
// fighter stays where it came down.
void jump_kick_land(Fighter* fighter) {
    fighter_move_y(fighter);
    if (!fighter_landed(fighter)) {
        fighter_move_x(fighter);
        anim_step_fighter(fighter);
        return;
    }
    next(fighter);
    fighter_land_on_floor(fighter);
    anim_set_fighter(fighter, 2, 44 + strength(fighter));
}

// ---------------------------------------------------------------- move 11: the kick and its follow-up

void follow_kick_start(Fighter* fighter) {
    next(fighter);
    fv(fighter)->crouching = 0;
    fighter_meter_gain(fighter, 4);
    anim_set_fighter(fighter, 2, follow_kick_animations[strength(fighter)]);
    fighter_nudge_forward(fighter, 8);
}

// Each cue is one chance for the second kick: a kick button held on that tick, not newly pressed,
// starts it. The cue is cleared either way, so releasing and pressing again later in the same
// frame has no effect. If the animation ends first, the move returns to standing and the later
// steps are not reached.
void follow_kick_first(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (fighter_animation_ended(fighter)) {
        fighter_return_to_stand(fighter);
        return;
    }
    anim_step_fighter(fighter);
    if (!f->frame_cue) return;
    f->frame_cue = 0;
    if (!(f->held_for_moves & KICKS)) return;
    next(fighter);
    anim_set_fighter(fighter, 2, 56);
}

void follow_kick_second(Fighter* fighter) {
    if (fighter_step_to_end(fighter)) next(fighter);
}

// The glide (move 6): the shared glide steps with animations 32-34.
void glide_start(Fighter* fighter) {
    fighter_glide_start(fighter, 32, strength(fighter));
}

// ---------------------------------------------------------------- the move directory

const FighterRoutine move0[] = {rise_start, fighter13_rise_take_off, rise_climb, rise_fall,
                                fighter_step_then_stand};
const FighterRoutine move1[] = {fighter_start_special_step<6, &strength_log>, shot_release,
                                fighter_step_then_stand};
const FighterRoutine move2[] = {hop_start, hop_rise, hop_glide, fighter13_hop_land, fighter_step_then_stand};
const FighterRoutine move3[] = {air_hop_start, air_hop_strike, air_hop_after, air_hop_fall,
                                fighter_step_then_crouch};
const FighterRoutine move4[] = {
    sink_start, sink_flash, sink_hold, sink_take_off, sink_rise, sink_land, fighter_step_then_stand};
const FighterRoutine move5[] = {leap_start,
                                leap_flash,
                                leap_dash,
                                fighter13_leap_rise,
                                fighter13_leap_top,
                                leap_land,
                                fighter_step_then_stand};
const FighterRoutine move6[] = {glide_start, fighter_glide_step};
const FighterRoutine move7[] = {taunt_start, fighter_step_then_stand};
const FighterRoutine move9[] = {kicks_start, kicks_flash, kicks_flash_end, kicks_approach,         kicks_leap,
                                kicks_rise,  kicks_glide, kicks_land,      fighter_step_then_stand};
const FighterRoutine move10[] = {jump_kick_start, jump_kick_take_off, jump_kick_land,
                                 fighter_step_then_stand};
const FighterRoutine move11[] = {follow_kick_start, follow_kick_first, follow_kick_second,
                                 fighter_step_then_stand};
// The climb is fighter 13's own here, where move 0 wraps it in rise_climb; that is why the counter
// leaves no effect behind.
const FighterRoutine move14[] = {counter_start, fighter13_rise_take_off, fighter13_rise_climb, counter_fall,
                                 fighter_step_then_stand};

// The directory below is indexed by move number, so the unused place 8 has to stay filled, and
// cpu_ready keeps a matching READY_NEVER entry for it.
FighterMovesLog moves_log{"fighter 1", 0, 0};
// Moves 12 and 13 are the computer's follow-up kicks at medium and light: move 11's steps.
const FighterMove moves[] = {fighter_move(move0),  fighter_move(move1),  fighter_move(move2),
                             fighter_move(move3),  fighter_move(move4),  fighter_move(move5),
                             fighter_move(move6),  fighter_move(move7),  FIGHTER_NO_MOVE,
                             fighter_move(move9),  fighter_move(move10), fighter_move(move11),
                             fighter_move(move11), fighter_move(move11), fighter_move(move14)};

// ---------------------------------------------------------------- throws

// The thrower turns round: its facing and its side toward the opponent both flip.
void turn_round(Fighter* fighter) {
    FighterView* f = fv(fighter);
    // Flipping with exclusive-or needs both fields to be 0 or 1. Changing them together keeps
    // their relation: a fighter that faced its opponent before still counts as facing it.
    f->faces_right ^= 1;
    f->opponent_on_right ^= 1;
}

void punch_throw_begin(Fighter* fighter) {
    next(fighter);
    turn_round(fighter);
    anim_set_fighter(fighter, 2, 57);
}

void punch_throw_grab(Fighter* fighter) {
    if (!fighter_frame_cued(fighter)) {
        anim_step_fighter(fighter);
        return;
    }
    next(fighter);
    throw_grab(fighter, 48);
}

// The facing is saved before the turn because the step goes the way the fighter faced at first,
// while its body already shows the other way. Reading faces_right after turn_round would send it
// backward.
void kick_throw_begin(Fighter* fighter) {
    FighterView* f = fv(fighter);
    const int faced_right = f->faces_right;
    next(fighter);
    turn_round(fighter);
    f->accel_x = 0;
    f->speed_x = fighter_toward_facing(faced_right, 0x30000);
    anim_set_fighter(fighter, 2, 58);
}

void kick_throw_grab(Fighter* fighter) {
    FighterView* f = fv(fighter);
    // The frame's mark decides whether the fighter travels on this tick, so the animation data
    // sets which part of the step covers ground.
    if (f->frame_mark) fighter_move_x(fighter);
    if (!f->frame_cue) {
        anim_step_fighter(fighter);
        return;
    }
    next(fighter);
    throw_grab(fighter, 49);
}

void air_throw_begin(Fighter* fighter) {
    FighterView* f = fv(fighter);
    next(fighter);
    anim_set_fighter(fighter, 2, 59);
    f->effect_mark = 1;
    f->action_timer = 10;
    // A speed of -0x20000, travel to the left, gives a facing to the right. With no horizontal
    // speed there is no travel to go by, and the old facing is kept.
    if (f->speed_x != 0) f->faces_right = f->speed_x < 0; // against its travel
}

// No movement call is made, so the fighter hangs in the air for ten ticks: the timer goes from 10
// to 0 and the tenth tick moves on. The speeds are kept for the fall, but the horizontal
// acceleration is cleared and stays so through the slide.
void air_throw_wait(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (--f->action_timer < 1) next(fighter);
    f->accel_x = 0;
    anim_step_fighter(fighter);
}

void air_throw_fall(Fighter* fighter) {
    FighterView* f = fv(fighter);
    fighter_update_object_move(fighter);
    if (fighter_landed(fighter)) {
        next(fighter);
        fighter_snap_to_floor(fighter);
        f->airborne = 0;
        f->effect_mark = 0;
        gsnd_common50(fighter);
        // Landing turns the fall into a slide of 6.0 a tick, away from the facing. The vertical
        // values are cleared because air_throw_slide uses the full update, which would otherwise
        // go on pulling the fighter down.
        f->speed_x = fighter_toward_facing(f->faces_right, -0x60000);
        f->speed_y = f->accel_y = 0;
    }
    anim_step_fighter(fighter);
}

void air_throw_slide(Fighter* fighter) {
    fighter_update_object_move(fighter);
    anim_step_fighter(fighter);
    if (!fighter_animation_ended(fighter)) return;
    next(fighter);
    anim_set_fighter(fighter, 2, 60);
}

void air_throw_grab(Fighter* fighter) {
    if (!fighter_step_to_cue(fighter)) return;
    next(fighter);
    throw_grab(fighter, 113);
}

const FighterRoutine punch_throw[] = {punch_throw_begin, punch_throw_grab, fighter_end_turn_then_stand};
const FighterRoutine kick_throw[] = {kick_throw_begin, kick_throw_grab, fighter_end_turn_then_stand};
const FighterRoutine air_throw[] = {air_throw_begin, air_throw_wait, air_throw_fall,
                                    air_throw_slide, air_throw_grab, fighter_step_then_stand};
ModuleTableLog throws_log{"fighter 1's throws", 0};
ModuleTableLog throw_steps_log{"fighter 1's throw steps", 0};

// ---------------------------------------------------------------- intros and win

void vault_start(Fighter* fighter) { // against fighter 0
    FighterView* f = fv(fighter);
    next(fighter);
    f->effect_mark = 1;
    // Both fighters' starts lie close to the middle, side 0 at -30 and side 1 at 30; the flight
    // then carries each outward to its place at -100 or 100.
    f->x_fixed = (fighter_side_of(fighter) ? 30 : -30) * 0x10000;
    anim_set_fighter(fighter, 0, 80);
}

void vault_wait(Fighter* fighter) {
    if (fighter_intros_held()) return;
    if (!fighter_animation_ended(fighter)) {
        anim_step_fighter(fighter);
        return;
    }
    next(fighter);
    gsnd_fighter_sound(fighter, 59);
    anim_set_fighter(fighter, 0, 33);
}

// It waits while the frames carry a cue and jumps on the first without one. The speed is 5.5 a
// tick away from the facing, braked by 0x1000, so it would take 88 ticks to stop. No vertical
// speed is set, and vault_fly moves along x alone.
void vault_jump(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (f->frame_cue) {
        anim_step_fighter(fighter);
        return;
    }
    next(fighter);
    f->airborne = 1;
    f->speed_x = fighter_toward_facing(f->faces_right, -0x58000);
    f->accel_x = fighter_toward_facing(f->faces_right, 0x1000);
    gsnd_common63(fighter);
}

void vault_fly(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    fighter_move_x(fighter);
    if (!fighter_animation_ended(fighter)) return;
    next(fighter);
    f->airborne = 0;
    f->effect_mark = 0;
    // The flight's length depends on the animation, so the end position is set outright instead of
    // being left to the speed. The side, 0 or 1, is the index.
    f->x_fixed = intro_landing[fighter_side_of(fighter)];
    fighter_snap_to_floor(fighter);
    gsnd_common55(fighter);
    anim_set_fighter(fighter, 0, 35);
}

const FighterRoutine intro_against_0[] = {vault_start, vault_wait, vault_jump, vault_fly,
                                          fighter_end_intro_at_end};

void intro_against_18_start(Fighter* fighter) {
    next(fighter);
    anim_set_fighter(fighter, 0, 81);
}
const FighterRoutine intro_against_18[] = {intro_against_18_start, fighter_intro_step};

// The voice waits until the intros are released, then one of two rows, 0 or 1, is drawn with equal
// chance. Advancing the step makes it sound once.
void intro_plain_voice(Fighter* fighter) {
    if (fighter_intros_held()) return;
    next(fighter);
    gsnd_fighter_table_sound(fighter, matchobj_random() & 1);
    anim_step_fighter(fighter);
}

const FighterRoutine intro_plain[] = {fighter_plain_intro_start, intro_plain_voice, fighter_end_intro_at_end};
ModuleTableLog intro_steps_log{"fighter 1's intro steps", 0};

// Draws 0 and 3 share voice row 4, draws 2 and 5 share row 5, and the rest are silent. The
// animation follows the draw itself, so draw 5 plays 49 with row 5.
void win_choose(Fighter* fighter) {
    const uint8_t draw = fv(fighter)->win_pose_draw;
    next(fighter);
    if (draw == 0 || draw == 3)
        gsnd_fighter_table_sound(fighter, 4);
    else if (draw == 2 || draw == 5)
        gsnd_fighter_table_sound(fighter, 5);
    anim_set_fighter(fighter, 0, WIN_ANIMATIONS + draw);
}

ModuleTableLog win_steps_log{"fighter 1's win pose", 0};

// ---------------------------------------------------------------- kind 70: the shot

ModuleTableLog shot_steps_log{"fighter 1's shot", 0};
ModuleTableLog shot_end_log{"fighter 1's shot end", 0};

// The shot's record is used as a fighter's, so the fighter helpers work on it. The direction is
// taken from the parent's facing at this moment and turned into a signed speed; a parent that
// turns round later does not turn the shot.
void shot_init(Object* object) {
    Fighter* shot = fighter_as_shot(object);
    FighterView* s = fv(shot);
    Fighter* parent = fighter_shot_start(shot);
    const uint32_t st = strength(shot);
    memset(s->projectile_marks, 1, sizeof s->projectile_marks);
    hit_select_box_set_row(shot, s->number);
    fighter_shot_animation(shot, parent, st);
    s->speed_x = fighter_toward_facing(fv(parent)->faces_right, shot_speeds[st]);
    s->speed_y = 0;
    fighter_shot_place(shot, parent, 87.0f, 64.0f);
    fighter_shot_take_look(shot, parent);
    s->action_timer = 180;
    s->active = 1;
    fighter_shot_glow(shot, 16);
}

// While the hit freeze holds the shot, the tick ends here and the shot does not fly on.
void shot_main(Object* object) {
    Fighter* shot = fighter_as_shot(object);
    if (hit_hold_freeze_tick(shot)) return;
    fighter_shot_fly(shot);
}

void shot_end(Object* object) {
    fighter_shot_end_vanishing(object, 3, &shot_end_log);
}

const ObjectStepTable shot_steps = {shot_init, shot_main, shot_end, obj_step_free_shot};

// The owner is tested before the step table runs because shot_init reads the owner's facing and
// look. Once the owner is gone, no step may run.
void fighter01_projectile(Object* object, uint32_t) {
    Fighter* shot = fighter_as_shot(object);
    if (fighter_shot_owner_gone(shot)) return;
    obj_run_step_table(&shot_steps, object, &shot_steps_log);
}

// ---------------------------------------------------------------- kind 71: the rise's effect

ModuleTableLog effect_log{"fighter 1's rise effect", 0};

void effect_init(Object* object) {
    ObjectView* o = view(object);
    fighter_object_start(object, fighter_object_owner(object), o->number, 1);
    o->active = 1;
    const uint8_t reach[] = {16, 16, 32, 32};
    // The copy takes the size of the local array, four bytes, so view_reach must hold at least
    // that many.
    memcpy(o->view_reach, reach, sizeof reach);
}

// It plays while its owner is in a special (levels (1, 0, 7)).
void effect_main(Object* object) {
    ObjectView* o = view(object);
    // Both conditions must hold to go on: the effect ends with its own animation or as soon as its
    // owner leaves the special, whichever comes first. An interrupted rise therefore does not
    // leave its effect playing.
    if (!fighter_object_animation_ended(object) && fighter_levels_are(fighter_object_owner(object), 0, 7)) {
        anim_step_object(object);
        return;
    }
    ++o->substate;
    o->active = 0;
}

const ObjectStepTable effect_steps = {effect_init, effect_main, obj_step_free, obj_free};

void fighter01_rise_effect(Object* object, uint32_t) {
    fighter_object_run_kind(object, FighterObjectLook{-1, 0, 0}, &effect_steps, &effect_log);
}

const FighterModuleKind kinds[] = {{SHOT_KIND, fighter01_projectile},
                                   {RISE_EFFECT_KIND, fighter01_rise_effect}};

// ---------------------------------------------------------------- the computer's moves

// What the computer needs before each move.
const uint8_t cpu_ready[] = {
    READY_ON_GROUND,                      // 0
    READY_ON_GROUND | READY_NO_SHOT,      // 1
    READY_ON_GROUND,                      // 2
    READY_IN_AIR,                         // 3
    READY_ON_GROUND | READY_SUPER,        // 4
    READY_ON_GROUND | READY_SUPER,        // 5
    READY_STOPS_ATTACK | READY_ON_GROUND, // 6
    READY_STOPS_ATTACK | READY_ON_GROUND, // 7
    READY_NEVER,                          // 8
    READY_ON_GROUND | READY_TOP_SUPER,    // 9
    READY_ON_GROUND,                      // 10
    READY_ON_GROUND,                      // 11
    READY_ON_GROUND,                      // 12
    READY_ON_GROUND,                      // 13
    READY_NEVER,                          // 14
};
ModuleTableLog cpu_ready_log{"fighter 1's computer moves", 0};

} // namespace

// ---------------------------------------------------------------- the slots

void fighter01_win_pose(Fighter* fighter) {
    fighter_run_win_pose(fighter, win_choose, &win_steps_log);
}

// The opponent's fighter number picks the step list on each call, and state[3] is the place in it.
// The lists differ in length, from two steps to five, so a step number has meaning only within its
// own list.
void fighter01_intro_pose(Fighter* fighter) {
    const uint32_t r3 = fv(fighter)->state[3];
    switch (fv(fighter_other(fighter))->character) {
    case 0:
        fighter_run_table(intro_against_0, r3, &intro_steps_log, fighter);
        return;
    case 18:
        fighter_run_table(intro_against_18, r3, &intro_steps_log, fighter);
        return;
    default:
        fighter_run_table(intro_plain, r3, &intro_steps_log, fighter);
        return;
    }
}

void fighter01_ground_attack(Fighter* fighter) {
    fighter_run_normals(normals, &ground_log, fighter);
}

// The first command that matches wins, so the order is the priority. The supers stand before the
// specials because list_i ends in list_e's motion and list_g in list_d's: tried later, move 9
// would come out as 10 and move 5 as 0. The guard counter comes last, so its result needs no test.
void fighter01_command_check(Fighter* fighter) {
    if (fighter_check_top_super(fighter, 9, list_i)) return;
    if (cmd_check_super(fighter, 4, list_h, 0, cmd_take_kick_level)) return;
    if (cmd_check_super(fighter, 5, list_g, 0, cmd_take_punch_level)) return;
    if (cmd_check_special(fighter, 0, list_d, 0, cmd_take_punch_strength)) return;
    if (cmd_check_special(fighter, 10, list_e, 0, cmd_take_kick_strength)) return;
    if (cmd_check_special(fighter, 11, list_f, 0, cmd_take_kick_strength)) return;
    if (cmd_check_special(fighter, 6, list_b, 0, cmd_take_punch_strength)) return;
    if (cmd_check_special(fighter, 1, list_a, 1, cmd_take_punch_strength)) return;
    if (fighter_check_ground_or_air_special(fighter, 2, list_c, 3, 0, cmd_take_kick_strength)) return;
    if (cmd_check_taunt(fighter, 7)) return;
    cmd_check_counter_attack(fighter, 14);
}

// Moves 11 to 13 run the same steps, and those pick the animation by strength, so the strength has
// to be written here: 13 - 11 = 2 for heavy, 12 gives 1 and 13 gives 0. It is written after the
// ready test, so a refused move leaves the fighter's strength as it was.
int fighter01_cpu_move_ready(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (!fighter_cpu_ready(cpu_ready, &cpu_ready_log, fighter)) return 0;
    // The kick with its follow-up at heavy (11), medium (12) or light (13) strength.
    if (f->move_number >= 11 && f->move_number <= 13) f->attack_strength = uint8_t(13 - f->move_number);
    return 1;
}

void fighter01_special_steps(Fighter* fighter) {
    fighter_run_move(moves, &moves_log, fighter);
}

void fighter01_throw_steps(Fighter* fighter) {
    FighterView* f = fv(fighter);
    // By posture and button: the punch and kick throws on the ground, the air throw for either.
    const FighterMove throws[] = {fighter_move(punch_throw), fighter_move(kick_throw),
                                  fighter_move(air_throw), fighter_move(air_throw)};
    const uint32_t which = f->attack_posture * 2u + f->throw_kind;
    // The kind is tested by itself because the sum can hide a bad one: posture 0 with kind 2 gives
    // 2, which is within the table but is the air throw.
    if (which >= 4 || f->throw_kind > 1) {
        fighter_table_index_refused(&throws_log, which, 4, "nothing runs");
    } else {
        fighter_run_table(throws[which].steps, throws[which].count, f->state[3], &throw_steps_log, fighter);
    }
    // Placing comes after the step so that the victim follows the thrower's position and frame of
    // this tick. It also runs when the table index was refused.
    throw_place_victim(fighter);
}

const FighterDescriptor fighter01_descriptor =
    FIGHTER_DESCRIPTOR(01, fighter15_setup, fighter_start_normal_attack, nullptr, nullptr, nullptr);

const FighterModule fighter01_module = fighter_module(1, &fighter01_descriptor, kinds);
