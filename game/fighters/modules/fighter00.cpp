// Fighter 0: a rising attack, a projectile and a second one that changes its look in flight, a
// hop and its air form, three supers (a multi-hit projectile; a rising attack that hangs in the
// air while hitting and summons an effect; a top leaping kick that falls away when it misses),
// the taunt and a rising guard counter; command normals (two forward punches, a forward kick
// hop), one throw, intros by opponent, and three object kinds: 67 and 68 (its shots) and 69 (the
// hanging super's effect). Its identical steps are fighter 13's (the rise's take-off and climb,
// the hop's landing, the throw's grab and end).
#include "game/fighters/modules/fighter00.h"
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
#include "game/fighters/modules/module_steps.h"
#include "runtime/anim.h"
#include "runtime/objects.h"
#include "sound/gsnd.h"
#include "sound/gsnd_fighter.h"
#include <string.h>

namespace {

// Runs one fighter as tables of small step routines: a command or normal attack picks a move, the
// fighter's step number picks the routine in that move's table, and routines move on with next()
// or jump with go(). Steps talk through the fighter's own fields: a start step stores speeds and
// timers that later steps use, and the animation raises frame_cue and frame_mark to time releases,
// take-offs and hits. Shots and the super's effect are separate objects with their own step
// tables, reached through the kinds list, and they read their owner's state. Step numbers passed
// to go() are positions in these tables, so inserting a routine means renumbering them.
enum : uint32_t {
    SHOT_KIND = 67,
    CHANGING_SHOT_KIND = 68, // variant 1
    SUPER_EFFECT_KIND = 69,
    // First of the win animations; the fighter's win_pose_draw is added to it.
    WIN_ANIMATIONS = 44,
    // Variant 0 is the plain shot, 1 the changing one, and 2 to 4 the super's shot at strength
    // index 0 to 2. shot_speeds and shot_vanish are indexed by variant, so both need a row for
    // each.
    SHOT_VARIANTS = 5,
};

ModuleTableLog strength_log{"fighter 0's strengths", 0};

uint32_t strength(Fighter* fighter) {
    return fighter_strength_index(fighter, &strength_log);
}

// ---------------------------------------------------------------- command data

const uint16_t hanging_command[] = {DOWN, DOWN_BACK, BACK, DOWN, STEP_THEN_BUTTON | DOWN_BACK, KICKS};
// Same motion as many_hits_command; just the button group tells the two supers apart.
const uint16_t leaping_command[] = {DOWN, DOWN_FORWARD, FORWARD, DOWN, STEP_THEN_BUTTON | DOWN_FORWARD,
                                    KICKS};
const uint16_t many_hits_command[] = {DOWN,   DOWN_FORWARD, FORWARD, DOWN, STEP_THEN_BUTTON | DOWN_FORWARD,
                                      PUNCHES};
// These are also the last steps of many_hits_command, so that super has to be tested before this
// move.
const uint16_t rise_command[] = {FORWARD, DOWN, STEP_THEN_BUTTON | DOWN_FORWARD, PUNCHES};
const uint16_t changing_shot_command[] = {BACK, DOWN_BACK, DOWN, STEP_THEN_BUTTON | DOWN_FORWARD, PUNCHES};
const uint16_t shot_command[] = {DOWN, DOWN_FORWARD, STEP_THEN_BUTTON | FORWARD, PUNCHES};
const uint16_t hop_command[] = {DOWN, DOWN_BACK, STEP_THEN_BUTTON | BACK, KICKS};

// ---------------------------------------------------------------- constant tables

const uint16_t stand_punch_reach[] = {32, 46, 58};
const uint16_t stand_kick_reach[] = {48, 48, 52};
const int32_t rise_launch[][2] = {{0x40000, 0x50000}, {0x60000, 0x70000}, {0x80000, 0x90000}};
// Forward speeds by strength: 2.5, 3.125 and 3.75 units a frame.
const int32_t hop_speeds[] = {0x28000, 0x32000, 0x3C000};
const int16_t hop_cues[] = {0, 2, 3};
// The place after the intro against fighter 19, by side: x, y and depth.
const int32_t intro_landing[][3] = {{-100 * 0x10000, 0, 0}, {100 * 0x10000, 0, 0}};
const int32_t shot_speeds[SHOT_VARIANTS][3] = {{0x30000, 0x40000, 0x50000},
                                               {0x30000, 0x40000, 0x50000},
                                               {0x50000, 0x50000, 0x50000},
                                               {0x50000, 0x50000, 0x50000},
                                               {0x50000, 0x50000, 0x50000}};
// Variant 1's second look comes after these frames, by strength.
const int16_t changing_shot_frames[] = {19, 20, 21};
const uint8_t shot_vanish[SHOT_VARIANTS] = {7, 8, 9, 9, 9};
ModuleTableLog reach_log{"fighter 0's normals' reach", 0};
ModuleTableLog shot_variants_log{"fighter 0's shot variants", 0};

// ---------------------------------------------------------------- normals

void stand_punch_choice(Fighter* fighter) {
    FighterView* f = fv(fighter);
    // Sets step 1, the ordinary attack step, as the default; the forward punches below override it
    // with go().
    next(fighter);
    if (f->held_for_moves & FORWARD) {
        if (f->attack_strength == 1) {
            go(fighter, 2);
            fighter_start_attack(fighter, 30);
            return;
        }
        if (f->attack_strength == 2) {
            go(fighter, 3);
            // Starts at 10.0 units a frame and loses 0.75 each frame, so the slide is spent in
            // about 13 frames.
            f->speed_x = 0xA0000;
            f->accel_x = -0xC000;
            fighter_mirror_speed_x(fighter);
            fighter_start_attack(fighter, 33);
            return;
        }
    }
    // A distance equal to the table value already counts as far.
    const int far = f->distance >= fighter_table_value(stand_punch_reach, f->attack_strength, &reach_log);
    fighter_start_attack(fighter, 2 * strength(fighter) + (far ? 1 : 0));
}

// Moves forward just on frames the animation marks, at 2.0 units each, so the step's length is set
// by how many frames carry the mark.
void step_punch_step(Fighter* fighter) { // attack 30
    FighterView* f = fv(fighter);
    if (fighter_animation_ended(fighter)) {
        fighter_return_to_stand(fighter);
        return;
    }
    if (f->frame_mark) {
        // Written again on each marked frame, so the mirroring below works on a forward-positive
        // speed and not on one it has already mirrored.
        f->speed_x = 0x20000;
        f->accel_x = 0;
        fighter_mirror_speed_x(fighter);
        fighter_move_x(fighter);
    }
    anim_step_fighter(fighter);
}

// Works like the punch choice, with kick animations starting at 6: strength index 2 gives 10 near
// and 11 far. The middle kick with forward held becomes a hop attack instead.
void stand_kick_choice(Fighter* fighter) {
    FighterView* f = fv(fighter);
    next(fighter);
    if (f->attack_strength == 1 && (f->held_for_moves & FORWARD)) {
        go(fighter, 2);
        f->speed_x = 0x36000;
        f->speed_y = 0x40000;
        f->accel_x = 0;
        // Gravity of 0.375 against a take-off speed of 4.0 puts the top about 11 frames after the
        // hop starts moving.
        f->accel_y = -0x6000;
        effect_jump_dust(fighter);
        fighter_mirror_speed_x(fighter);
        fighter_start_attack(fighter, 31);
        return;
    }
    const int far = f->distance >= fighter_table_value(stand_kick_reach, f->attack_strength, &reach_log);
    fighter_start_attack(fighter, 6 + 2 * strength(fighter) + (far ? 1 : 0));
}

// While frame_cue is 1 the fighter stays put and just animates; on other frames the arc set by
// stand_kick_choice runs. The speeds are untouched during the hold, so the arc is delayed and not
// shortened.
void kick_hop_step(Fighter* fighter) { // attack 31
    FighterView* f = fv(fighter);
    if (f->frame_cue != 1) {
        f->airborne = 1;
        if (fighter_move_and_land_test(fighter)) {
            // Leads to step 3, which plays the landing animation out and returns to standing.
            // Clearing attacking here ends the attack before that recovery.
            next(fighter);
            fighter_snap_to_floor(fighter);
            f->airborne = 0;
            effect_impact_small(fighter, 0, 0);
            f->attacking = 0;
            anim_set_fighter(fighter, 3, 32);
            return;
        }
    }
    anim_step_fighter(fighter);
}

const FighterRoutine stand_punch_steps[] = {stand_punch_choice, fighter_attack_step, step_punch_step,
                                            fighter_slide_punch_step};
const FighterRoutine stand_kick_steps[] = {stand_kick_choice, fighter_attack_step, kick_hop_step,
                                           fighter_step_then_stand};
const FighterRoutine crouch_punch_steps[] = {fighter_crouch_punch_choice, fighter_attack_step};
const FighterRoutine crouch_kick_steps[] = {fighter_crouch_kick_choice, fighter_attack_step};
const FighterNormals normals = {fighter_move(stand_punch_steps), fighter_move(stand_kick_steps),
                                fighter_move(crouch_punch_steps), fighter_move(crouch_kick_steps), nullptr};
ModuleTableLog ground_log{"fighter 0's ground attacks", 0};

// ---------------------------------------------------------------- moves 0 and 7: rising attacks

void rise_start(Fighter* fighter) { // move 0
    const uint32_t s = strength(fighter);
    fighter_rise_launch(fighter, rise_launch[s][0], rise_launch[s][1], s);
    fighter_meter_gain(fighter, 4);
}

// The landing animations 3 to 5 follow the three rise animations, hence 3 plus the strength index.
void rise_fall(Fighter* fighter) {
    fighter43_fall_step(fighter, 3 + strength(fighter));
}

// Uses the middle rise's launch pair whatever the strength, with its own animations 38 and 39.
// Unlike rise_start it adds no meter.
void counter_start(Fighter* fighter) { // move 7
    fighter_rise_launch(fighter, 0x60000, 0x70000, 38);
}

void counter_fall(Fighter* fighter) {
    fighter43_fall_step(fighter, 39);
}

// ---------------------------------------------------------------- moves 1 and 9: the shots

void shot_start(Fighter* fighter) {
    fighter_start_special(fighter, fv(fighter)->move_number == 9 ? 9 : 6, &strength_log);
}

// Waits for the animation's cue, then leaves the step before spawning, so one move releases one
// shot.
void shot_release(Fighter* fighter) {
    if (!fighter_step_to_cue(fighter)) return;
    next(fighter);
    fighter00_spawn_projectile(fighter, fv(fighter)->move_number == 9 ? 1 : 0);
}

// ---------------------------------------------------------------- move 2: the hop

void hop_start(Fighter* fighter) {
    FighterView* f = fv(fighter);
    const uint32_t s = strength(fighter);
    next(fighter);
    f->airborne = 1;
    // The hop is airborne yet also flagged as crouching, so both flags hold at the same time.
    f->counts_as_crouching = 1;
    effect_jump_dust(fighter);
    f->speed_y = 0x40000;
    f->accel_x = 0;
    f->accel_y = -0x6000;
    f->speed_x = hop_speeds[s];
    f->action_timer = hop_cues[s];
    fighter_mirror_speed_x(fighter);
    fighter_meter_gain(fighter, 4);
    anim_set_fighter(fighter, 2, 12);
}

// Runs until upward speed is used up, then changes to the strength's animation, 13 to 15. From
// 0x40000, losing 0x6000 a frame, the speed first drops below 1 after 11 steps, at -0x2000.
void hop_rise(Fighter* fighter) {
    fighter_update_object_move(fighter);
    if (fv(fighter)->speed_y < 1) { // below 1/65536
        next(fighter);
        anim_set_fighter(fighter, 2, 13 + strength(fighter));
        return;
    }
    anim_step_fighter(fighter);
}

void hop_glide(Fighter* fighter) {
    fighter_hop_glide(fighter, 16);
}

// ---------------------------------------------------------------- move 3: the air hop attack

// The landing check of steps 1 to 3; 1 when it landed (the step ends).
int air_hop_landed(Fighter* fighter) {
    FighterView* f = fv(fighter);
    fighter_update_object_move(fighter);
    if (!fighter_landed(fighter)) return 0;
    // Step 4 is the recovery. The jump is absolute because steps 1, 2 and 3 can all land.
    go(fighter, 4);
    fighter_land_on_floor(fighter);
    f->attacking = 0;
    anim_set_fighter(fighter, 2, 20);
    return 1;
}

void air_hop_start(Fighter* fighter) {
    fighter_air_hop_start(fighter, 17, strength(fighter));
}

// Counts animation cues down in action_timer and leaves the strike when none remain. A timer of 2
// drops to 1 on the first cue and ends on the second; a timer of 0 or 1 ends on the first.
void air_hop_strike(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (air_hop_landed(fighter)) return;
    if (f->frame_cue) {
        // Cleared by hand so that one cue is counted once.
        f->frame_cue = 0;
        if (--f->action_timer <= 0) {
            next(fighter);
            anim_set_fighter(fighter, 2, 16);
        }
    }
    anim_step_fighter(fighter);
}

// Lets the strike's closing animation finish, then switches to a falling one. Landing can cut this
// short at any frame, which is why it is tested first.
void air_hop_after(Fighter* fighter) {
    if (air_hop_landed(fighter)) return;
    if (fighter_animation_ended(fighter)) {
        next(fighter);
        fv(fighter)->accel_y = -0x5000;
        anim_set_fighter(fighter, 0, 51);
    }
    anim_step_fighter(fighter);
}

void air_hop_fall(Fighter* fighter) {
    if (!air_hop_landed(fighter)) anim_step_fighter(fighter);
}

// ---------------------------------------------------------------- move 4: the multi-hit shot

void many_hits_start(Fighter* fighter) {
    next(fighter);
    fighter_meter_pay_super(fighter);
    anim_set_fighter(fighter, 2, 29);
}

void many_hits_flash(Fighter* fighter) {
    fighter_begin_flash_at_mark(fighter, 13, 70);
}

void many_hits_flash_end(Fighter* fighter) {
    fighter_step_then_end_flash(fighter, hit_set_stop_short);
}

// Steps the animation before looking at its cue, so a cue reached this frame fires this frame. The
// end of the animation is tested first and returns to standing without firing.
void many_hits_fire(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    if (fighter_animation_ended(fighter)) {
        fighter_return_to_stand(fighter);
        return;
    }
    if (f->animation_flags != 0 || !f->frame_cue) return;
    // Consumes the cue; left set, it would spawn another shot on the next frame.
    f->frame_cue = 0;
    // Strength index 0 to 2 becomes shot variant 2 to 4.
    fighter00_spawn_projectile(fighter, uint8_t(2 + strength(fighter)));
}

// ---------------------------------------------------------------- move 5: the hanging super

void hang_start(Fighter* fighter) {
    FighterView* f = fv(fighter);
    next(fighter);
    f->speed_x = 0;
    f->speed_y = 0x40000;
    f->accel_x = 0;
    f->accel_y = -0x6000;
    fighter_meter_pay_super(fighter);
    anim_set_fighter(fighter, 2, 21);
}

void hang_flash(Fighter* fighter) {
    if (fighter_frame_cued(fighter)) {
        next(fighter);
        fv(fighter)->super_flash = 1;
        effect_super_flash(fighter, 40, 29);
    }
    anim_step_fighter(fighter);
}

// Stays on the ground while frame_cue is set and climbs once it clears. The airborne flag doubles
// as a first-frame test, so the effect object and the dust appear once.
void hang_rise(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (!f->frame_cue) {
        if (!f->airborne) { // the first frame off the ground
            // The spawn can return null; the move then goes on without its effect.
            if (Object* effect = fighter_object_spawn(fighter, SUPER_EFFECT_KIND, 0))
                view(effect)->draw_group = 2;
            effect_jump_dust(fighter);
        }
        f->airborne = 1;
        fighter_move_y(fighter);
        // Past the top of the arc. wait_timer becomes the number of cues to hang for: 1, 3 or 5 by
        // strength.
        if (f->speed_y < 0) {
            next(fighter);
            f->wait_timer = int16_t(2 * strength(fighter) + 1);
            anim_set_fighter(fighter, 2, 22 + strength(fighter));
        }
    }
    anim_step_fighter(fighter);
}

// Holds the fighter in the air while the hits play, counting cues: a timer of 3 goes to 2, 1, then
// 0 and leaves on the third. A cue frame neither drifts nor steps the animation.
void hang_hits(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (!f->frame_cue) {
        // Drifts up by an eighth of a unit a frame by writing the height directly. The stored
        // vertical speed and gravity stay as they were, so hang_fall resumes the arc from just
        // past its top.
        f->y_fixed = fighter_fixed_add(f->y_fixed, 0x2000);
        anim_step_fighter(fighter);
        return;
    }
    f->frame_cue = 0;
    if (--f->wait_timer > 0) return;
    next(fighter);
    anim_set_fighter(fighter, 2, 25 + strength(fighter));
}

void hang_fall(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (!fighter_move_and_land_test(fighter)) {
        anim_step_fighter(fighter);
        return;
    }
    f->airborne = 0;
    fighter_snap_to_floor(fighter);
    next(fighter);
    anim_set_fighter(fighter, 2, 28);
}

// ---------------------------------------------------------------- move 6: the taunt

void taunt_start(Fighter* fighter) {
    FighterView* f = fv(fighter);
    next(fighter);
    f->attacking = 0;
    f->crouching = 0;
    fighter_taunt_meter_gift(fighter);
    fighter_voice_own16_or_17(fighter);
    anim_set_fighter(fighter, 2, 30);
}

// ---------------------------------------------------------------- move 10: the leaping kick

void leap_kick_take_off(Fighter* fighter) {
    if (!fighter_flash_end(fighter)) return;
    FighterView* f = fv(fighter);
    f->speed_x = fighter_toward_facing(f->faces_right, 0x80000);
    // Slows 8.0 by 0.5 a frame. The speed is an exact multiple, so it reaches exactly zero after
    // 16 frames, which the test in leap_kick_flight relies on.
    f->accel_x = fighter_toward_facing(f->faces_right, -0x8000);
    f->speed_y = 0xA0000;
    f->accel_y = -0x6000;
}

// Decides between hit and miss. At a cue without contact the move jumps to the miss branch; mark 1
// starts the real leap; mark 2 clears connected, so the next cue asks for a new contact.
void leap_kick_strike(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    if (f->frame_cue) {
        f->frame_cue = 0;
        if (f->connected != 1) { // missed: it falls away
            // Step 6 starts the separate miss branch, steps 6 to 8 of move10.
            go(fighter, 6);
            f->airborne = 1;
            anim_set_fighter(fighter, 2, 34);
            return;
        }
    }
    if (f->frame_mark == 1) {
        next(fighter);
        f->frame_mark = 0;
        f->airborne = 1;
    } else if (f->frame_mark == 2) {
        f->frame_mark = 0;
        f->connected = 0;
    }
}

void leap_kick_flight(Fighter* fighter) {
    FighterView* f = fv(fighter);
    fighter_update_object_move(fighter);
    // Stops the braking once forward speed is gone; otherwise the fighter would start to travel
    // backwards.
    if (f->speed_x == 0) f->accel_x = 0;
    if (fighter_landed(fighter)) {
        next(fighter);
        f->airborne = 0;
        fighter_snap_to_floor(fighter);
        anim_set_fighter(fighter, 2, 33);
    }
    anim_step_fighter(fighter);
}

// Moves vertically only, so the forward speed stored at take-off is not applied here.
void missed_kick_fall(Fighter* fighter) { // step 7
    FighterView* f = fv(fighter);
    fighter_move_y(fighter);
    if (fighter_landed(fighter)) {
        next(fighter);
        f->airborne = 0;
        fighter_snap_to_floor(fighter);
        f->attacking = 0;
        anim_set_fighter(fighter, 2, 35);
    }
    anim_step_fighter(fighter);
}

// ---------------------------------------------------------------- the move directory

const FighterRoutine move0[] = {rise_start, fighter13_rise_take_off, fighter13_rise_climb, rise_fall,
                                fighter_step_then_stand};
// Serves both move 1 and move 9 in the directory.
const FighterRoutine shot_moves[] = {shot_start, shot_release, fighter_step_then_stand};
const FighterRoutine move2[] = {hop_start, hop_rise, hop_glide, fighter13_hop_land, fighter_step_then_stand};
const FighterRoutine move3[] = {air_hop_start, air_hop_strike, air_hop_after, air_hop_fall,
                                fighter_step_then_stand};
const FighterRoutine move4[] = {many_hits_start, many_hits_flash, many_hits_flash_end, many_hits_fire};
const FighterRoutine move5[] = {hang_start, hang_flash, fighter_flash_end_step, hang_rise,
                                hang_hits,  hang_fall,  fighter_step_then_stand};
const FighterRoutine move6[] = {taunt_start, fighter_step_then_stand};
const FighterRoutine move7[] = {counter_start, fighter13_rise_take_off, fighter13_rise_climb, counter_fall,
                                fighter_step_then_stand};
// Steps 0 to 5 are the kick that connects, ending in a return to standing; steps 6 to 8 are
// entered just by the jump in leap_kick_strike.
const FighterRoutine move10[] = {fighter_pay_top_super, fighter_flash_step<28, 56>, leap_kick_take_off,
                                 leap_kick_strike,      leap_kick_flight,           fighter_step_then_stand,
                                 fighter13_rise_climb,  missed_kick_fall,           fighter_step_then_stand};

FighterMovesLog moves_log{"fighter 0", 0, 0};
// Indexed by move number, the same numbers that the command checks pass and that cpu_ready is
// ordered by. Number 8 has no move, but its place must stay filled or moves 9 and 10 would shift.
const FighterMove moves[] = {fighter_move(move0),      fighter_move(shot_moves), fighter_move(move2),
                             fighter_move(move3),      fighter_move(move4),      fighter_move(move5),
                             fighter_move(move6),      fighter_move(move7),      FIGHTER_NO_MOVE,
                             fighter_move(shot_moves), fighter_move(move10)};

// ---------------------------------------------------------------- the throw

void throw_begin(Fighter* fighter) {
    FighterView* f = fv(fighter);
    next(fighter);
    // Turns the fighter round by flipping the lowest bit, so the throw plays facing the other way.
    f->faces_right ^= 1;
    anim_set_fighter(fighter, 2, f->throw_kind == 1 ? 37 : 36);
}

const FighterRoutine throw_steps[] = {throw_begin, fighter13_throw_grab, fighter_end_turn_then_stand};
ModuleTableLog throw_steps_log{"fighter 0's throw steps", 0};

// ---------------------------------------------------------------- intros and win

template <uint32_t ANIMATION> void single_intro_start(Fighter* fighter) {
    next(fighter);
    anim_set_fighter(fighter, 0, ANIMATION);
}
const FighterRoutine intro_against_1[] = {single_intro_start<81>, fighter_intro_step};
const FighterRoutine intro_against_9[] = {single_intro_start<82>, fighter_intro_step};
const FighterRoutine intro_against_16[] = {single_intro_start<80>, fighter_intro_step};

// Starts the fighter 18 units from the centre, on its own side: negative for side 0, positive for
// side 1.
void walk_out_start(Fighter* fighter) { // against fighter 19
    FighterView* f = fv(fighter);
    next(fighter);
    f->wait_timer = 10;
    f->effect_mark = 1;
    f->x_fixed = (fighter_side_of(fighter) ? 18 : -18) * 0x10000;
}

// Animates in place while the intros are held, then counts down through zero: from 10 it takes 11
// frames to reach -1, and the twelfth leaves the step.
void walk_out_wait(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    if (fighter_intros_held()) return;
    if (f->wait_timer >= 0) {
        --f->wait_timer;
        return;
    }
    next(fighter);
    anim_set_fighter(fighter, 0, 16);
}

void walk_out_leap(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (!fighter_animation_ended(fighter)) {
        anim_step_fighter(fighter);
        return;
    }
    next(fighter);
    f->airborne = 1;
    // Negative before mirroring, so this is a leap backwards, from near the centre towards the
    // fighter's starting side.
    f->speed_x = -0x20000;
    f->accel_x = 0x500;
    fighter_mirror_speed_x(fighter);
    f->speed_y = 0x74000;
    f->accel_y = -0x5000;
    anim_set_fighter(fighter, 0, 20);
    gsnd_common58_61(fighter);
}

// On landing it writes the final place outright, 100 units out on its own side, so the round
// position does not depend on where the arc ended.
void walk_out_land(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (!fighter_move_and_land_test(fighter)) {
        anim_step_fighter(fighter);
        return;
    }
    next(fighter);
    f->airborne = 0;
    f->effect_mark = 0;
    const int32_t* place = intro_landing[fighter_side_of(fighter)];
    f->x_fixed = place[0];
    f->y_fixed = place[1];
    f->depth_fixed = place[2];
    anim_set_fighter(fighter, 0, 17);
    gsnd_common64_65(fighter);
    effect_impact_small(fighter, 0, 0);
}

const FighterRoutine intro_against_19[] = {walk_out_start, walk_out_wait, walk_out_leap, walk_out_land,
                                           fighter_end_intro_at_end};

// Neither animates nor speaks while the intros are held. The low random bit then picks sound 1 or
// 2.
void intro_plain_voice(Fighter* fighter) {
    if (fighter_intros_held()) return;
    next(fighter);
    gsnd_fighter_table_sound(fighter, (matchobj_random() & 1) ? 2 : 1);
    anim_step_fighter(fighter);
}

const FighterRoutine intro_plain[] = {fighter_plain_intro_start, intro_plain_voice, fighter_end_intro_at_end};
ModuleTableLog intro_steps_log{"fighter 0's intro steps", 0};

void win_choose(Fighter* fighter) {
    next(fighter);
    anim_set_fighter(fighter, 0, WIN_ANIMATIONS + fv(fighter)->win_pose_draw);
}

ModuleTableLog win_steps_log{"fighter 0's win pose", 0};

// ---------------------------------------------------------------- kinds 67 and 68: the shots

ModuleTableLog shot_steps_log{"fighter 0's shots", 0};
ModuleTableLog shot_end_log{"fighter 0's shot end", 0};

// Sets up a shot from its variant and its owner. Variants 0 and 1 fill the projectile marks with
// ones and use animations by strength, 0 to 2 or 3 to 5. The super's variants clear the marks,
// share animation 6 and get health of 2, 3 or 4.
void shot_init(Object* object) {
    Fighter* shot = fighter_as_shot(object);
    FighterView* s = fv(shot);
    Fighter* parent = fighter_shot_start(shot);
    const uint8_t variant = s->number;
    const uint32_t st = strength(shot);
    if (variant <= 1) {
        memset(s->projectile_marks, 1, sizeof s->projectile_marks);
        hit_select_box_set_row(shot, variant);
        fighter_shot_animation(shot, parent, variant == 1 ? 3 + st : st);
        // Frame count until the second look. Just variant 1 sets it here, and shot_main reads it
        // just for the changing kind.
        if (variant == 1) s->action_timer_2 = changing_shot_frames[st];
    } else {
        s->health = int16_t(st + 2);
        s->health_shown = s->health;
        memset(s->projectile_marks, 0, sizeof s->projectile_marks);
        hit_select_box_set_row(shot, variant);
        fighter_shot_animation(shot, parent, 6);
    }
    // Direction comes from the owner's facing at this moment; a later turn by the owner does not
    // change the speed set here.
    s->speed_x = fighter_toward_facing(fv(parent)->faces_right, shot_speeds[variant][st]);
    s->speed_y = 0;
    fighter_shot_place(shot, parent, 87.0f, 64.0f);
    fighter_shot_take_look(shot, parent);
    s->action_timer = 180;
    s->active = 1;
    fighter_shot_glow(shot, 16);
}

// A frame spent in the freeze or in rearming returns early, so flight and the look countdown both
// pause. At strength index 0 the count starts at 19, and the nineteenth frame that gets through
// swaps to animation 10. It then stays at 0, so the swap happens once.
void shot_main(Object* object) {
    Fighter* shot = fighter_as_shot(object);
    FighterView* s = fv(shot);
    if (hit_hold_freeze_tick(shot)) return;
    if (fighter_shot_rearm(shot, 2, s->number)) return;
    // The changing shot takes its second look once its frames have run.
    if (s->routine == CHANGING_SHOT_KIND && s->action_timer_2 > 0 && --s->action_timer_2 == 0)
        fighter_shot_animation(shot, fighter_shot_owner(shot), 10 + strength(shot));
    fighter_shot_fly(shot);
}

void shot_end(Object* object) {
    fighter_shot_end_vanishing(object, shot_vanish[fv(fighter_as_shot(object))->number], &shot_end_log);
}

const ObjectStepTable shot_steps = {shot_init, shot_main, shot_end, obj_step_free_shot};

void fighter00_projectile(Object* object, uint32_t) {
    fighter_shot_run_below(object, &shot_steps, SHOT_VARIANTS, &shot_variants_log, &shot_steps_log);
}

// ---------------------------------------------------------------- kind 69: the hanging super's effect

ModuleTableLog effect_log{"fighter 0's super effect", 0};

// Sits on the owner's floor height and not at its current height, so the effect stays on the
// ground while the owner rises.
void effect_init(Object* object) {
    ObjectView* o = view(object);
    Fighter* parent = fighter_object_owner(object);
    fighter_object_start(object, parent, 0, 1);
    o->place_y = uint32_t(fv(parent)->floor_y) << 16;
    o->active = 1;
    const uint8_t reach[] = {16, 16, 32, 32};
    memcpy(o->view_reach, reach, sizeof reach);
}

// Follows the owner sideways each frame and ends in one of two ways: dropped to inactive when the
// owner's special_move_flag is set, or moved to its closing animation once the owner leaves the
// rising and hanging part of the super.
void effect_main(Object* object) {
    ObjectView* o = view(object);
    Fighter* parent = fighter_object_owner(object);
    const FighterView* p = fv(parent);
    anim_step_object(object);
    o->place_x = uint32_t(p->x_fixed);
    if (p->special_move_flag) {
        ++o->substate;
        o->active = 0;
        return;
    }
    // True while the owner is in move 5 at steps 0 to 4, up to and including hang_hits. The fall
    // is step 5, so the effect starts to close as the fighter comes down, or when another move
    // takes over.
    const int early = fighter_levels_are(parent, 0, 8) && p->state[3] <= 4 && p->move_number == 5;
    if (early) return;
    ++o->substate;
    fighter_object_animation(object, parent, 1);
}

// Lets the current animation finish before freeing the object. Nothing may touch the object after
// obj_free.
void effect_end(Object* object) {
    anim_step_object(object);
    if (!fighter_object_animation_ended(object)) return;
    ++view(object)->substate;
    obj_free(object);
}

const ObjectStepTable effect_steps = {effect_init, effect_main, effect_end, obj_free};

// Drawn behind its owner with draw flag 0x40, held during its opponent's flash.
void fighter00_super_effect(Object* object, uint32_t) {
    fighter_object_run_kind(object, FighterObjectLook{-1, 0x40, 0}, &effect_steps, &effect_log);
}

// Both shot kinds use one routine; shot_main tells them apart by kind and shot_init by variant.
const FighterModuleKind kinds[] = {{SHOT_KIND, fighter00_projectile},
                                   {CHANGING_SHOT_KIND, fighter00_projectile},
                                   {SUPER_EFFECT_KIND, fighter00_super_effect}};

// ---------------------------------------------------------------- the computer's moves

// What the computer needs before each move.
const uint8_t cpu_ready[] = {
    READY_ON_GROUND,                               // 0
    READY_ON_GROUND | READY_NO_SHOT,               // 1
    READY_ON_GROUND,                               // 2
    READY_IN_AIR,                                  // 3
    READY_ON_GROUND | READY_NO_SHOT | READY_SUPER, // 4
    READY_ON_GROUND | READY_SUPER,                 // 5
    READY_STOPS_ATTACK | READY_ON_GROUND,          // 6
    READY_NEVER,                                   // 7
    READY_NEVER,                                   // 8
    READY_ON_GROUND | READY_NO_SHOT,               // 9
    READY_ON_GROUND | READY_TOP_SUPER,             // 10
};
ModuleTableLog cpu_ready_log{"fighter 0's computer moves", 0};

} // namespace

// ---------------------------------------------------------------- the slots

Fighter* fighter00_spawn_projectile(Fighter* fighter, uint8_t variant) {
    return fighter_shot_spawn(fighter, variant == 1 ? CHANGING_SHOT_KIND : SHOT_KIND, variant);
}

void fighter00_win_pose(Fighter* fighter) {
    fighter_run_win_pose(fighter, win_choose, &win_steps_log);
}

// Chooses the intro by the opponent's character number. The step index is state[3], so the choice
// must come out the same on each frame of the intro.
void fighter00_intro_pose(Fighter* fighter) {
    const uint32_t r3 = fv(fighter)->state[3];
    switch (fv(fighter_other(fighter))->character) {
    case 1:
        fighter_run_table(intro_against_1, r3, &intro_steps_log, fighter);
        return;
    case 9:
        fighter_run_table(intro_against_9, r3, &intro_steps_log, fighter);
        return;
    case 16:
        fighter_run_table(intro_against_16, r3, &intro_steps_log, fighter);
        return;
    case 19:
        fighter_run_table(intro_against_19, r3, &intro_steps_log, fighter);
        return;
    default:
        fighter_run_table(intro_plain, r3, &intro_steps_log, fighter);
        return;
    }
}

void fighter00_ground_attack(Fighter* fighter) {
    fighter_run_normals(normals, &ground_log, fighter);
}

// The first check that succeeds ends the search, so order is priority. Longer motions come first:
// the many-hits motion ends in forward, down, down-forward with punch, which is the whole rise
// command, and testing the rise earlier would take the input from the super.
void fighter00_command_check(Fighter* fighter) {
    if (cmd_check_super(fighter, 5, hanging_command, 0, cmd_take_kick_level)) return;
    if (fighter_check_top_super(fighter, 10, leaping_command)) return;
    // The fourth argument is 1 for moves 4, 9 and 1, the same three that carry READY_NO_SHOT in
    // cpu_ready. Keep both places in step when a move gains or loses a shot.
    if (cmd_check_super(fighter, 4, many_hits_command, 1, cmd_take_punch_level)) return;
    if (cmd_check_special(fighter, 0, rise_command, 0, cmd_take_punch_strength)) return;
    if (cmd_check_special(fighter, 9, changing_shot_command, 1, cmd_take_punch_strength)) return;
    if (cmd_check_special(fighter, 1, shot_command, 1, cmd_take_punch_strength)) return;
    // One command for two moves: the hop, 2, from the ground and its air form, 3.
    if (fighter_check_ground_or_air_special(fighter, 2, hop_command, 3, 0, cmd_take_kick_strength)) return;
    if (cmd_check_taunt(fighter, 6)) return;
    cmd_check_counter_attack(fighter, 7);
}

int fighter00_cpu_move_ready(Fighter* fighter) {
    return fighter_cpu_ready(cpu_ready, &cpu_ready_log, fighter);
}

FIGHTER_MOVE_AND_THROW_SLOTS(00)

const FighterDescriptor fighter00_descriptor =
    FIGHTER_DESCRIPTOR(00, fighter_slot_empty, fighter_start_normal_attack, nullptr, nullptr, nullptr);

const FighterModule fighter00_module = fighter_module(0, &fighter00_descriptor, kinds);
