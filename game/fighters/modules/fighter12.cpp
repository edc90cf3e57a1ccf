// Fighter 12: lunging rising kicks that rebound when they connect (moves 0, 10 and super 6's
// second half), a forward arc (1), a floor skim that also flies from the air (2), a jump with
// three follow-ups chosen in the fall (3: a grab of two kinds by height, a dive kick asked for
// earlier, or a slide), an air dive (5, also run for move numbers 8 and 9), a rising multi-hit
// super advanced by presses (7), the taunt, four throws, an intro with a tossed object (kind 115)
// and the win pose.
#include "game/fighters/modules/fighter12.h"
#include "game/effects/effects.h"
#include "game/effects/matchobj.h"
#include "game/effects/stage.h"
#include "game/fighters/command.h"
#include "game/fighters/fighter.h"
#include "game/fighters/fighter_meter.h"
#include "game/fighters/fighter_specials.h"
#include "game/fighters/fighter_throws.h"
#include "game/fighters/fighter_views.h"
#include "game/fighters/modules/module_steps.h"
#include "runtime/anim.h"
#include "runtime/gmem.h"
#include "runtime/objects.h"
#include "sound/gsnd.h"
#include "sound/gsnd_fighter.h"
#include <string.h>

namespace {

enum : uint32_t { INTRO_KIND = 115 };

ModuleTableLog strength_log{"fighter 12's strengths", 0};
uint32_t strength(Fighter* fighter) {
    return fighter_strength_index(fighter, &strength_log);
}

// ---------------------------------------------------------------- command data and tables

const uint16_t rising_kick_command[] = {FORWARD, DOWN, STEP_THEN_BUTTON | DOWN_FORWARD, KICKS}; // move 0
const uint16_t arc_command[] = {FORWARD, DOWN_FORWARD, DOWN, DOWN_BACK, STEP_THEN_BUTTON | BACK,
                                PUNCHES};                                                // move 1
const uint16_t skim_command[] = {DOWN, DOWN_FORWARD, STEP_THEN_BUTTON | FORWARD, KICKS}; // move 2
const uint16_t jump_command[] = {DOWN_BACK, DOWN, DOWN_FORWARD, STEP_THEN_BUTTON | UP_FORWARD,
                                 PUNCHES};                                         // move 3
const uint16_t dive_command[] = {DOWN, DOWN_BACK, STEP_THEN_BUTTON | BACK, KICKS}; // move 5
const uint16_t glide_super_command[] = {DOWN, DOWN_FORWARD, FORWARD, DOWN, STEP_THEN_BUTTON | DOWN_FORWARD,
                                        KICKS}; // super 6
const uint16_t rise_super_command[] = {DOWN, DOWN_BACK, BACK, DOWN, STEP_THEN_BUTTON | DOWN_BACK,
                                       KICKS}; // super 7

// The standing attacks' far distances by strength.
const uint16_t punch_distances[] = {32, 44, 58};
const uint16_t kick_distances[] = {40, 48, 48};
ModuleTableLog distance_log{"fighter 12's far distances", 0};

// By strength (the supers by level).
const int32_t rise_speeds_y[] = {0x60000, 0x80000, 0xA0000}; // moves 0 and 6
const FighterMotion arc_take_offs[] = {{0x40000, -0x1200, 0x40000, -0x7000},
                                       {0x50000, -0x1900, 0x4E000, -0x8000},
                                       {0x60000, -0x2000, 0x5C000, -0x9000}}; // move 1
const int32_t glide_speeds_x[] = {0x68000, 0x78000, 0x88000};                 // move 2, super 6
const int32_t skim_slide_accels_x[] = {-0x4000, -0x3800, -0x3000};            // move 2's landing
const uint8_t glide_frames[] = {12, 16, 20};                                  // air move 2, super 6
const int32_t jump_speeds_x[] = {0x20000, 0x3C000, 0x58000};                  // move 3's take-off
const int32_t jump_speeds_y[] = {0x70000, 0x64000, 0x58000};
const int32_t dive_kick_speeds_x[] = {0x40000, 0x60000, 0x80000}; // move 3's dive kick
const int32_t dive_kick_accels_x[] = {-0x1000, -0x1800, -0x2000};
const int32_t air_dive_speeds_x[] = {0x34000, 0x42000, 0x50000};   // move 5
const int32_t lunge_speeds_x[] = {0x50000, 0x60000, 0x70000};      // super 6's second lunge
const int32_t super_rise_speeds_y[] = {0x70000, 0x80000, 0x90000}; // super 7

// The win animation's offset by Fighter.win_pose_draw.
const uint8_t win_pose_offsets[] = {0, 1, 2, 3, 4, 5, 0, 1, 2, 3, 4, 5, 0, 1, 2, 3};
ModuleTableLog win_pose_log{"fighter 12's win poses", 0};

// Move 3's grab height by the opponent's fighter number.
const uint16_t grab_heights[] = {48, 48, 48, 48, 48, 48, 48, 48, 48, 48, 48, 48, 48, 48, 48, 48,
                                 48, 48, 48, 48, 48, 48, 48, 48, 48, 48, 48, 48, 48, 48, 48, 48,
                                 48, 48, 48, 48, 48, 48, 48, 48, 48, 48, 48, 48, 48, 48, 48, 48};
ModuleTableLog grab_height_log{"fighter 12's grab heights", 0};

// ---------------------------------------------------------------- the small rules of its steps

// The next frame shown at once: its timer 1, then one step.
void advance_frame(Fighter* fighter) {
    fv(fighter)->frame_timer = 1;
    anim_step_fighter(fighter);
}
// Off the ground with the take-off sound and dust.
void take_off(Fighter* fighter) {
    fv(fighter)->airborne = 1;
    gsnd_common58_61(fighter);
    effect_jump_dust(fighter);
}
int falling(const FighterView* f) {
    return f->speed_y < 0;
}
int cue_negative(const FighterView* f) {
    return (f->frame_cue & 0x80) != 0;
}
// A backward speed_x (forward speeds are positive) stopped.
void stop_backward_x(FighterView* f) {
    if (f->speed_x < 0) f->speed_x = f->accel_x = 0;
}
// A frame count of a counted phase: 1 when it has run out, at 1 or below (a loaded state can
// carry 0), else the count less one.
int counted_out(uint8_t* count) {
    if (*count > 1) {
        --*count;
        return 0;
    }
    *count = 0;
    return 1;
}
// The part counter of move 3's follow-ups (steps 4 to 8).
void next_part(Fighter* fighter) {
    ++fv(fighter)->rowdy_part;
}
void turn_round(FighterView* f) {
    f->faces_right ^= 1;
}

// ---------------------------------------------------------------- normals

void stand_punch_choice(Fighter* fighter) {
    FighterView* f = fv(fighter);
    go(fighter, 1);
    const uint8_t s = f->attack_strength;
    if (s > 2) return;
    const int far = f->distance >= fighter_table_value(punch_distances, s, &distance_log);
    fighter_start_attack(fighter, 2u * s + (far ? 1 : 0));
}
void stand_kick_choice(Fighter* fighter) {
    FighterView* f = fv(fighter);
    go(fighter, 1);
    const uint8_t s = f->attack_strength;
    if (s > 2) return;
    const int far = f->distance >= fighter_table_value(kick_distances, s, &distance_log);
    fighter_start_attack(fighter, 6u + 2u * s + (far ? 1 : 0));
}

const FighterRoutine stand_punch_steps[] = {stand_punch_choice, fighter_attack_step};
const FighterRoutine stand_kick_steps[] = {stand_kick_choice, fighter_attack_step};
const FighterRoutine crouch_punch_steps[] = {fighter_crouch_punch_choice, fighter_attack_step};
const FighterRoutine crouch_kick_steps[] = {fighter_crouch_kick_choice, fighter_attack_step};
const FighterNormals normals = {fighter_move(stand_punch_steps), fighter_move(stand_kick_steps),
                                fighter_move(crouch_punch_steps), fighter_move(crouch_kick_steps), nullptr};
ModuleTableLog ground_log{"fighter 12's normals", 0};

// ---------------------------------------------------------------- the lunging kicks (moves 0 and 10)

// The rebound of a lunge that connected: backwards and up with animation (2, animation).
void rebound(Fighter* fighter, uint32_t animation, uint8_t step) {
    FighterView* f = fv(fighter);
    f->air_edge_push = 1;
    fighter_set_motion(fighter, {-0x18000, 0, 0xA0000, -0x8000});
    anim_set_fighter(fighter, 2, animation);
    go(fighter, step);
}

// What the lunging kick of move 0 (strength s) and the counter's (medium) differ in.
struct Lunge {
    int32_t speed_x;
    uint32_t rebound_animation; // the counter's own; move 0 rebounds through fighter12_hit_rebound
    uint32_t fall_animation, landing_animation;
};
const Lunge counter_lunge = {0x50000, 104, 103, 105};

// Step 1: in the first frame without a cue (move 0) or with one (the counter) the lunge leaves
// the ground; then one step.
void lunge_take_off(Fighter* fighter, int32_t speed_x) {
    FighterView* f = fv(fighter);
    take_off(fighter);
    f->spike_frames = 7;
    f->speed_x = speed_x;
    f->accel_x = -0x3000;
    go(fighter, 2);
}
void rising_kick_take_off(Fighter* fighter) {
    if (!fv(fighter)->frame_cue) lunge_take_off(fighter, 0x70000);
    anim_step_fighter(fighter);
}
void counter_take_off(Fighter* fighter) {
    if (fv(fighter)->frame_cue) lunge_take_off(fighter, counter_lunge.speed_x);
    anim_step_fighter(fighter);
}

// Step 2: the level flight for spike_frames frames, then the rise; a connected hit rebounds.
void lunge_fly(Fighter* fighter, int32_t rise_y, void (*on_hit)(Fighter*)) {
    FighterView* f = fv(fighter);
    if (f->connected) {
        on_hit(fighter);
    } else {
        fighter_move_x_facing(fighter);
        if (counted_out(&f->spike_frames)) {
            f->speed_y = rise_y;
            f->accel_y = -0x6000;
            go(fighter, 3);
        }
    }
    anim_step_fighter(fighter);
}
// Step 3: the rise until the fall begins; a connected hit rebounds.
void lunge_rise(Fighter* fighter, uint32_t fall_animation, void (*on_hit)(Fighter*)) {
    FighterView* f = fv(fighter);
    if (f->connected) {
        on_hit(fighter);
    } else {
        fighter_move_facing(fighter);
        stop_backward_x(f);
        if (falling(f)) {
            f->speed_x = 0x8000;
            f->accel_x = 0;
            anim_set_fighter(fighter, 2, fall_animation);
            go(fighter, 4);
        }
    }
    anim_step_fighter(fighter);
}
// Step 4: the fall to the landing animation, whose first frame lasts first_frame frames (move 0)
// or lasts longer by extra frames (the counter).
void lunge_fall(Fighter* fighter, uint32_t landing_animation, int first_frame, int extra) {
    FighterView* f = fv(fighter);
    fighter_move_facing(fighter);
    if (!fighter_landed(fighter)) {
        anim_step_fighter(fighter);
        return;
    }
    fighter_land_on_floor(fighter);
    f->attacking = 0;
    anim_set_fighter(fighter, 2, landing_animation);
    f->frame_timer = uint8_t(first_frame > 0 ? first_frame : f->frame_timer + extra);
    go(fighter, 5);
}

void counter_rebound(Fighter* fighter) {
    rebound(fighter, counter_lunge.rebound_animation, 4);
}
void rising_kick_fly(Fighter* fighter) {
    lunge_fly(fighter, rise_speeds_y[strength(fighter)], fighter12_hit_rebound);
}
void rising_kick_rise(Fighter* fighter) {
    lunge_rise(fighter, 6 + strength(fighter), fighter12_hit_rebound);
}
void rising_kick_fall(Fighter* fighter) {
    lunge_fall(fighter, 12, int(strength(fighter)) + 3, 0);
}
void counter_fly(Fighter* fighter) {
    lunge_fly(fighter, 0x60000, counter_rebound);
}
void counter_rise(Fighter* fighter) {
    lunge_rise(fighter, counter_lunge.fall_animation, counter_rebound);
}
void counter_fall(Fighter* fighter) {
    lunge_fall(fighter, counter_lunge.landing_animation, 0, 3);
}
void counter_start(Fighter* fighter) {
    go(fighter, 1);
    anim_set_fighter(fighter, 2, 102);
}

const FighterRoutine move0[] = {fighter_begin_special_3, rising_kick_take_off, rising_kick_fly,
                                rising_kick_rise,        rising_kick_fall,     fighter_step_then_stand};
const FighterRoutine move10[] = {counter_start, counter_take_off, counter_fly,
                                 counter_rise,  counter_fall,     fighter_step_then_stand};

// ---------------------------------------------------------------- move 1, the forward arc

void arc_start(Fighter* fighter) {
    fv(fighter)->crouching = 0;
    fighter_start_special(fighter, 20, &strength_log);
}
void arc_take_off(Fighter* fighter) {
    if (!fv(fighter)->frame_cue) {
        take_off(fighter);
        fighter_set_motion(fighter, arc_take_offs[strength(fighter)]);
        go(fighter, 2);
    }
    anim_step_fighter(fighter);
}
// A frame with a cue is held through the flight; the landing moves the fighter 24 forward.
void arc_flight(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (!f->frame_cue) anim_step_fighter(fighter);
    fighter_move_facing(fighter);
    if (!falling(f) || !fighter_landed(fighter)) return;
    f->airborne = 0;
    gsnd_common64_65(fighter);
    effect_impact_small(fighter, 0, 0);
    fighter_snap_to_floor(fighter);
    fighter_stop(fighter);
    fighter_nudge_forward(fighter, 24);
    advance_frame(fighter);
    go(fighter, 3);
}
const FighterRoutine move1[] = {arc_start, arc_take_off, arc_flight, fighter_step_then_stand};

// ---------------------------------------------------------------- move 2, the floor skim

void skim_start(Fighter* fighter) {
    FighterView* f = fv(fighter);
    f->counts_as_crouching = 1;
    f->crouching = 0;
    fighter_meter_gain(fighter, 4);
    anim_set_fighter(fighter, 2, (f->airborne ? 49 : 13) + strength(fighter));
    f->arrow_from_air = f->airborne;
    go(fighter, 1);
}
void skim_take_off(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    if (f->frame_cue) return;
    const uint32_t s = strength(fighter);
    f->airborne = 1;
    gsnd_common58_61(fighter);
    effect_slide_dust(fighter, 16);
    fighter_set_motion(fighter, {glide_speeds_x[s], -0x1000, 0, -0x1800});
    f->arrow_frames = uint8_t((s + 3) * 4);
    go(fighter, 2);
}
// The glide: from the air it lasts arrow_frames frames (the count paused while a guarded hit
// holds connected negative), then drops; from the ground it lasts until the landing's slide.
void skim_glide(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (f->arrow_from_air && int8_t(f->connected) >= 0 && counted_out(&f->arrow_frames)) {
        fighter_set_motion(fighter, {0x20000, 0, 0, -0x6000});
        anim_set_fighter(fighter, 2, 52);
        go(fighter, 6);
        return;
    }
    fighter_move_facing(fighter);
    if (!fighter_landed(fighter)) {
        anim_step_fighter(fighter);
        return;
    }
    fighter_land_on_floor(fighter);
    fighter_set_motion(fighter, {0x30000, skim_slide_accels_x[strength(fighter)], 0, 0});
    anim_set_fighter(fighter, 2, 16);
    go(fighter, 3);
}
// The slide until it stops (x only).
void skim_slide(Fighter* fighter) {
    FighterView* f = fv(fighter);
    fighter_move_x_facing(fighter);
    if (f->speed_x >= 0) return;
    fighter_stop_x(fighter);
    go(fighter, 4);
}
void skim_drop(Fighter* fighter) {
    FighterView* f = fv(fighter);
    fighter_move_facing(fighter);
    if (!falling(f) || !fighter_landed(fighter)) {
        anim_step_fighter(fighter);
        return;
    }
    fighter_land_on_floor(fighter);
    f->accel_x = -0x4000;
    anim_set_fighter(fighter, 2, 53);
    go(fighter, 3);
}
// No step leads to step 5.
const FighterRoutine move2[] = {skim_start, skim_take_off, skim_glide, skim_slide, fighter_step_then_crouch,
                                nullptr,    skim_drop};

// ---------------------------------------------------------------- move 3, the jump and its follow-ups

void jump_start(Fighter* fighter) {
    FighterView* f = fv(fighter);
    f->crouching = 0;
    f->counter_attack_mark = 1;
    f->in_special = 1;
    fighter_meter_gain(fighter, 4);
    f->rowdy_part = 0;
    f->strike_asked = f->strike_strength = 0;
    f->grab_height =
        fighter_table_value(grab_heights, fv(fighter_other(fighter))->character, &grab_height_log);
    anim_set_fighter(fighter, 2, 23);
    go(fighter, 1);
}
void jump_take_off(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    if (f->frame_cue) return;
    const uint32_t s = strength(fighter);
    f->airborne = 1;
    effect_jump_dust(fighter);
    fighter_set_motion(fighter, {jump_speeds_x[s], 0, jump_speeds_y[s], -0x5800});
    go(fighter, 2);
}
// In the first frame with a cue the fighter is lifted 40 pixels.
void jump_lift(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    if (!f->frame_cue) return;
    f->y_fixed = fighter_fixed_add(f->y_fixed, fighter_whole_pixels(40));
    gsnd_fighter_common_sound(fighter, 61);
    go(fighter, 3);
}
// The fall: a landing slides; more than 16 above the floor a punch grabs (the computer grabs
// whenever the throw is in range), a punch without a direction or a throw in range misses, and a
// dive kick asked for earlier dives.
void jump_fall(Fighter* fighter) {
    FighterView* f = fv(fighter);
    fighter_move_facing(fighter);
    if (falling(f)) {
        if (fighter_landed(fighter)) {
            fighter_land_on_floor(fighter);
            anim_set_fighter(fighter, 2, 109 + strength(fighter));
            go(fighter, 6);
            return;
        }
        if (int32_t(f->y) - int32_t(f->floor_y) > 16) {
            if (f->computer) {
                if (throw_check_any(fighter, 89) == 1) {
                    fighter12_air_grab_start(fighter);
                    return;
                }
            } else if (fighter_changed_word(fighter) & PUNCHES) {
                if ((fighter_held_by_position(fighter) & (FORWARD | BACK)) &&
                    throw_check_any(fighter, 89) == 1) {
                    fighter12_air_grab_start(fighter);
                } else {
                    f->attacking = 0;
                    anim_set_fighter(fighter, 2, 27);
                    go(fighter, 7);
                }
                return;
            } else if (f->strike_asked) {
                go(fighter, 8);
                return;
            }
        }
    }
    anim_step_fighter(fighter);
}

// Step 4, the grab from above, by part; after each part the thrower is placed from the victim
// on a frame with a negative cue, else the victim from the thrower.
void grab_above_open(Fighter* fighter) {
    anim_step_fighter(fighter);
    if (!cue_negative(fv(fighter))) next_part(fighter);
}
void grab_above_lift(Fighter* fighter) {
    anim_step_fighter(fighter);
    if (!fv(fighter)->frame_cue) return;
    fighter_set_motion(fighter, {0x10000, 0, 0x40000, -0x7000});
    next_part(fighter);
}
void grab_above_slam(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (f->frame_cue != 2) anim_step_fighter(fighter);
    fighter_move_facing(fighter);
    if (!falling(f) || !fighter_landed(fighter)) return;
    f->airborne = 0;
    effect_impact_small(fighter, 88, 0);
    effect_impact_pair(fighter, 88, 0);
    fighter_snap_to_floor(fighter);
    throw_hit(fighter, 91);
    advance_frame(fighter);
    gsnd_fighter_common_sound(fighter, 52);
    gsnd_fighter_common_sound(fighter_other(fighter), 5);
    next_part(fighter);
}
void grab_above_bounce(Fighter* fighter) {
    FighterView* f = fv(fighter);
    f->airborne = 1;
    fv(fighter_other(fighter))->reaction_extra = 1;
    throw_grab(fighter, 96);
    fighter_set_motion(fighter, {0x13000, 0, 0x80000, -0xB000});
    next_part(fighter);
}
// Landing after the bounce: no snap to the floor.
void grab_above_land(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (!f->frame_cue) advance_frame(fighter);
    fighter_move_facing(fighter);
    if (!falling(f) || !fighter_landed(fighter)) return;
    advance_frame(fighter);
    next_part(fighter);
}
const FighterRoutine grab_above_parts[] = {grab_above_open,   grab_above_lift, grab_above_slam,
                                           grab_above_bounce, grab_above_land, fighter_step_then_stand};
ModuleTableLog grab_above_log{"fighter 12's grab from above", 0};
void grab_above(Fighter* fighter) {
    fighter_run_table(grab_above_parts, fv(fighter)->rowdy_part, &grab_above_log, fighter);
    if (cue_negative(fv(fighter)))
        throw_place_thrower(fighter);
    else
        throw_place_victim(fighter);
}

// Step 5, the grab of an airborne or close opponent, by part.
void grab_close_open(Fighter* fighter) {
    anim_step_fighter(fighter);
    if (fv(fighter)->frame_cue) {
        anim_step_fighter(fighter);
        throw_place_thrower(fighter);
        return;
    }
    fv(fighter)->airborne = 1;
    fighter_set_motion(fighter, {0x40000, -0x800, 0x48000, -0x3800});
    throw_place_victim(fighter);
    next_part(fighter);
}
void grab_close_carry(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (falling(f) && fighter_landed(fighter)) {
        fighter_snap_to_floor(fighter);
        f->airborne = 0;
        gsnd_common64_65(fighter);
        advance_frame(fighter);
        throw_place_victim(fighter);
        effect_impact_pair(fighter, -48, 0);
        next_part(fighter);
        return;
    }
    fighter_move_facing(fighter);
    if (!f->frame_cue) anim_step_fighter(fighter);
    throw_place_victim(fighter);
}
void grab_close_slam(Fighter* fighter) {
    FighterView* f = fv(fighter);
    f->effect_mark = 0;
    stage_shake(0);
    effect_impact_small(fighter, -64, -8);
    f->reaction_extra = 1;
    f->spike_frames = 16;
    throw_hit(fighter, 90);
    gsnd_fighter_common_sound(fighter, 5);
    throw_place_victim(fighter);
    gsnd_fighter_common_sound(fighter, 52);
    next_part(fighter);
}
// The hold of 16 frames, without a step or a placement, then the throw away.
void grab_close_hold(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (!counted_out(&f->spike_frames)) return;
    fv(fighter_other(fighter))->reaction_extra = 1;
    throw_grab(fighter, 97);
    fighter_set_motion(fighter, {-0x20000, 0, 0x50000, -0x3C00});
    next_part(fighter);
}
void grab_close_land(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (f->frame_cue) advance_frame(fighter);
    fighter_move_facing(fighter);
    if (falling(f) && fighter_landed(fighter))
        fighter_return_to_crouch(fighter);
    else
        anim_step_fighter(fighter);
}
const FighterRoutine grab_close_parts[] = {grab_close_open, grab_close_carry, grab_close_slam,
                                           grab_close_hold, grab_close_land};
ModuleTableLog grab_close_log{"fighter 12's close grab", 0};
void grab_close(Fighter* fighter) {
    fighter_run_table(grab_close_parts, fv(fighter)->rowdy_part, &grab_close_log, fighter);
}

// Step 6, the landing slide, by part.
void slide_begin(Fighter* fighter) {
    FighterView* f = fv(fighter);
    f->speed_y = f->accel_y = 0;
    f->crouching = 1;
    f->attacking = 1;
    f->accel_x = -0x3800;
    next_part(fighter);
}
void slide_run(Fighter* fighter) {
    FighterView* f = fv(fighter);
    fighter_move_x_facing(fighter);
    if (f->speed_x <= 0) {
        if (f->speed_x < 0) fighter_stop_x(fighter);
        advance_frame(fighter);
        next_part(fighter);
        return;
    }
    if (!f->frame_cue) anim_step_fighter(fighter);
}
const FighterRoutine slide_parts[] = {slide_begin, slide_run, fighter_step_then_stand};
ModuleTableLog slide_log{"fighter 12's landing slide", 0};
void slide(Fighter* fighter) {
    fighter_run_table(slide_parts, fv(fighter)->rowdy_part, &slide_log, fighter);
}

// Step 7, the missed grab, by part.
void missed_fall(Fighter* fighter) {
    fighter_move_facing(fighter);
    if (!fighter_landed(fighter)) {
        anim_step_fighter(fighter);
        return;
    }
    fighter_land_on_floor(fighter);
    anim_set_fighter(fighter, 2, 28);
    next_part(fighter);
}
const FighterRoutine missed_parts[] = {missed_fall, fighter_step_then_stand};
ModuleTableLog missed_log{"fighter 12's missed grab", 0};
void missed(Fighter* fighter) {
    fighter_run_table(missed_parts, fv(fighter)->rowdy_part, &missed_log, fighter);
}

// The dives (move 5 and move 3's dive kick): the speeds, given for facing right, are turned to
// the facing once the cue first reads 0, and the dive lands into animation (2, 44).
void dive_turn(Fighter* fighter, void (*on)(Fighter*)) {
    anim_step_fighter(fighter);
    if (fv(fighter)->frame_cue) return;
    fighter_mirror_speed_x(fighter);
    on(fighter);
}
// Returns 1 on the landing (the caller goes on to its last step, 4).
int dive_fall(Fighter* fighter) {
    if (!fighter_move_and_land_test(fighter)) {
        anim_step_fighter(fighter);
        return 0;
    }
    fighter_land_on_floor(fighter);
    anim_set_fighter(fighter, 2, 44);
    return 1;
}

// Step 8, the dive kick, by part (no part 3).
void dive_kick_begin(Fighter* fighter) {
    FighterView* f = fv(fighter);
    f->airborne = 1;
    f->connected = 0;
    f->attacking = 1;
    fighter_meter_gain(fighter, 4);
    f->attack_strength = f->strike_strength;
    const uint32_t k = strength(fighter);
    fighter_set_motion(fighter, {dive_kick_speeds_x[k], dive_kick_accels_x[k], -0x40000, -0x8000});
    anim_set_fighter(fighter, 2, 106 + k);
    next_part(fighter);
}
void dive_kick_turn(Fighter* fighter) {
    dive_turn(fighter, next_part);
}
void dive_kick_fall(Fighter* fighter) {
    if (dive_fall(fighter)) fv(fighter)->rowdy_part = 4;
}
const FighterRoutine dive_kick_parts[] = {dive_kick_begin, dive_kick_turn, dive_kick_fall, nullptr,
                                          fighter_step_then_stand};
ModuleTableLog dive_kick_log{"fighter 12's dive kick", 0};
void dive_kick(Fighter* fighter) {
    fighter_run_table(dive_kick_parts, fv(fighter)->rowdy_part, &dive_kick_log, fighter);
}

const FighterRoutine move3[] = {jump_start, jump_take_off, jump_lift, jump_fall, grab_above,
                                grab_close, slide,         missed,    dive_kick};

// ---------------------------------------------------------------- move 4, the taunt; move 5, the air dive

const FighterRoutine move4[] = {fighter_begin_taunt, fighter_step_then_stand};

void air_dive_start(Fighter* fighter) {
    FighterView* f = fv(fighter);
    f->airborne = 1;
    fighter_meter_gain(fighter, 4);
    f->speed_x = air_dive_speeds_x[strength(fighter)];
    f->speed_y = -0x30000;
    f->accel_y = -0x6000;
    anim_set_fighter(fighter, 2, 41 + strength(fighter));
    go(fighter, 1);
}
void air_dive_turn(Fighter* fighter) {
    dive_turn(fighter, next);
}
void air_dive_fall(Fighter* fighter) {
    if (dive_fall(fighter)) go(fighter, 4);
}
// No step leads to step 3.
const FighterRoutine move5[] = {air_dive_start, air_dive_turn, air_dive_fall, nullptr,
                                fighter_step_then_stand};

// ---------------------------------------------------------------- super 6, the glide and the rising kick

void glide_super_start(Fighter* fighter) {
    fv(fighter)->crouching = 0;
    fighter_start_super(fighter, 33, &strength_log);
}
void glide_super_flash(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (cue_negative(f)) {
        f->super_flash = 1;
        effect_super_flash(fighter, 24, 32);
        go(fighter, 2);
    }
    anim_step_fighter(fighter);
}
void glide_super_flash_end(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    if (cue_negative(f)) return;
    const uint32_t l = strength(fighter);
    f->super_flash = 0;
    hit_set_stop_long(fighter);
    take_off(fighter);
    fighter_set_motion(fighter, {glide_speeds_x[l], -0x1000, 0, -0x1800});
    f->arrow_frames = glide_frames[l];
    gsnd_fighter_common_sound(fighter, 36);
    go(fighter, 3);
}
void glide_super_glide(Fighter* fighter) {
    FighterView* f = fv(fighter);
    fighter_move_x_facing(fighter);
    if (!counted_out(&f->arrow_frames)) {
        anim_step_fighter(fighter);
        return;
    }
    fighter_snap_to_floor(fighter);
    gsnd_common64_65(fighter);
    effect_impact_small(fighter, 0, 0);
    f->airborne = 0;
    fighter_set_motion(fighter, {0x30000, -0x4000, 0, 0});
    anim_set_fighter(fighter, 2, 36);
    go(fighter, 4);
}
void glide_super_slide(Fighter* fighter) {
    FighterView* f = fv(fighter);
    fighter_move_x_facing(fighter);
    if (f->speed_x >= 0) {
        anim_step_fighter(fighter);
        return;
    }
    anim_set_fighter(fighter, 2, 37 + strength(fighter));
    go(fighter, 5);
}
void glide_super_lunge(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (!f->frame_cue) {
        f->airborne = 1;
        effect_jump_dust(fighter);
        f->spike_frames = 5;
        f->connected = 0;
        fighter_set_motion(fighter, {lunge_speeds_x[strength(fighter)], -0x3000, 0, 0});
        go(fighter, 6);
    }
    anim_step_fighter(fighter);
}
// The second lunge rebounds only on a frame with a cue; on the others a hit is forgotten.
void glide_super_fly(Fighter* fighter) {
    FighterView* f = fv(fighter);
    fighter_move_x_facing(fighter);
    if (f->frame_cue && f->connected) {
        fighter12_hit_rebound(fighter);
    } else {
        f->connected = 0;
        if (counted_out(&f->spike_frames)) {
            f->speed_y = rise_speeds_y[strength(fighter)];
            f->accel_y = -0x6000;
            go(fighter, 7);
        }
    }
    anim_step_fighter(fighter);
}
void glide_super_rise(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (f->frame_cue && f->connected) {
        fighter12_hit_rebound(fighter);
    } else {
        f->connected = 0;
        stop_backward_x(f);
        if (falling(f)) {
            f->speed_x = 0x8000;
            f->accel_x = 0;
            anim_set_fighter(fighter, 2, 6 + strength(fighter));
            go(fighter, 8);
        }
    }
    fighter_move_facing(fighter);
    anim_step_fighter(fighter);
}
void glide_super_fall(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (!f->frame_cue) anim_step_fighter(fighter);
    fighter_move_facing(fighter);
    if (!fighter_landed(fighter)) return;
    fighter_land_on_floor(fighter);
    anim_set_fighter(fighter, 2, 74 + strength(fighter));
    go(fighter, 9);
}
const FighterRoutine move6[] = {
    glide_super_start, glide_super_flash, glide_super_flash_end, glide_super_glide, glide_super_slide,
    glide_super_lunge, glide_super_fly,   glide_super_rise,      glide_super_fall,  fighter_step_then_stand};

// ---------------------------------------------------------------- super 7, the rise through many hits

void rise_super_start(Fighter* fighter) {
    fv(fighter)->crouching = 1;
    fighter_meter_pay_super(fighter);
    anim_set_fighter(fighter, 2, 54 + 2 * strength(fighter));
    go(fighter, 1);
}
void rise_super_flash(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    if (!cue_negative(f)) return;
    f->action_timer = 9;
    f->super_flash = 1;
    effect_super_flash(fighter, 9, 76);
    go(fighter, 2);
}
void rise_super_flash_end(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    if (cue_negative(f)) return;
    f->super_flash = 0;
    hit_set_stop_long(fighter);
    go(fighter, 3);
}
// The level-0 form in a custom combo hits on 9 connecting frames, then no more.
void rise_super_hit_limit(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (!f->custom_combo_time || f->attack_strength != 0 || !f->connected) return;
    f->connected = 0;
    if (--f->action_timer <= 0) f->attack_spent = 1; // at 1 or below: a loaded state can carry 0
}
void rise_super_lift(Fighter* fighter) {
    FighterView* f = fv(fighter);
    rise_super_hit_limit(fighter);
    anim_step_fighter(fighter);
    if (!f->frame_cue) return;
    f->airborne = 1;
    f->speed_y = super_rise_speeds_y[strength(fighter)];
    f->accel_y = -0x5800;
    go(fighter, 4);
}
// The rise: a human's new press (a computer's odd draw, one a frame) shows the next frame at once.
void rise_super_rise(Fighter* fighter) {
    FighterView* f = fv(fighter);
    rise_super_hit_limit(fighter);
    fighter_move_y(fighter);
    if (falling(f)) {
        f->action_timer = 0;
        f->accel_y = -0x800;
        f->attack_spent = 1;
        anim_step_fighter(fighter);
        go(fighter, 5);
        return;
    }
    const int hurried =
        f->computer ? (matchobj_random() & 1) : (fighter_pressed_by_position(fighter) & 0x077F) != 0;
    if (hurried) f->frame_timer = 1;
    anim_step_fighter(fighter);
}
void rise_super_top(Fighter* fighter) {
    fighter_move_y(fighter);
    fv(fighter)->accel_y = -0x5800;
    anim_set_fighter(fighter, 2, 55 + 2 * strength(fighter));
    go(fighter, 6);
}
void rise_super_fall(Fighter* fighter) {
    fighter_move_y(fighter);
    if (!fighter_landed(fighter)) {
        anim_step_fighter(fighter);
        return;
    }
    fighter_land_on_floor(fighter);
    fv(fighter)->attacking = 0;
    anim_set_fighter(fighter, 2, 99 + strength(fighter));
    go(fighter, 7);
}
const FighterRoutine move7[] = {rise_super_start, rise_super_flash,       rise_super_flash_end,
                                rise_super_lift,  rise_super_rise,        rise_super_top,
                                rise_super_fall,  fighter_step_then_stand};

FighterMovesLog moves_log{"fighter 12", 0, 0};
const FighterMove moves[] = {fighter_move(move0), fighter_move(move1), fighter_move(move2),
                             fighter_move(move3), fighter_move(move4), fighter_move(move5),
                             fighter_move(move6), fighter_move(move7), fighter_move(move5),
                             fighter_move(move5), fighter_move(move10)};

// The computer's answers (move 5's height and jump are tested before its row).
const uint8_t cpu_ready[] = {READY_ANY_TIME,     READY_NEVER,  READY_ON_GROUND, READY_ANY_TIME,
                             READY_STOPS_ATTACK, READY_IN_AIR, READY_SUPER,     READY_SUPER};
ModuleTableLog cpu_ready_log{"fighter 12's computer answers", 0};

// Whether the fighter is higher than 64 above the floor (88 while falling), measured as given.
int high_enough(const FighterView* f, int32_t height) {
    return height > (falling(f) ? 88 : 64);
}

// ---------------------------------------------------------------- throws

// The ground punch throw.
void punch_throw_begin(Fighter* fighter) {
    anim_set_fighter(fighter, 2, 30);
    go(fighter, 1);
}
void punch_throw_lift(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    if (cue_negative(f)) {
        throw_place_thrower(fighter);
    } else if (f->frame_cue) {
        f->frame_cue = 0;
        go(fighter, 2);
    }
}
void punch_throw_slam(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (f->frame_cue) {
        effect_impact_pair(fighter, -64, 0);
        f->effect_mark = 0;
        stage_shake(0);
        throw_hit(fighter, 92);
        gsnd_fighter_common_sound(fighter, 52);
        gsnd_fighter_common_sound(fighter, 5);
        go(fighter, 3);
    }
    anim_step_fighter(fighter);
    throw_place_victim(fighter);
}
void punch_throw_release(Fighter* fighter) {
    const int release = cue_negative(fv(fighter));
    anim_step_fighter(fighter);
    throw_place_victim(fighter);
    if (!release) return;
    go(fighter, 4);
    throw_grab(fighter, 85);
}
const FighterRoutine punch_throw[] = {punch_throw_begin, punch_throw_lift, punch_throw_slam,
                                      punch_throw_release, fighter_step_then_stand};

// The ground kick throw: the fighter turns round, leaps with the victim and throws it away.
void kick_throw_begin(Fighter* fighter) {
    FighterView* f = fv(fighter);
    turn_round(f);
    f->opponent_on_right ^= 1;
    anim_set_fighter(fighter, 2, 29);
    throw_place_thrower(fighter);
    go(fighter, 1);
}
void kick_throw_leap(Fighter* fighter) {
    anim_step_fighter(fighter);
    if (!fv(fighter)->frame_cue) {
        throw_place_thrower(fighter);
        return;
    }
    fighter_set_motion(fighter, {-0x10000, 0, 0x40000, -0x7000});
    throw_place_victim(fighter);
    go(fighter, 2);
}
void kick_throw_fall(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (f->frame_cue != 2) anim_step_fighter(fighter);
    fighter_move_facing(fighter);
    if (falling(f) && fighter_landed(fighter)) {
        fighter_snap_to_floor(fighter);
        advance_frame(fighter);
        go(fighter, 3);
    }
    throw_place_victim(fighter);
}
void kick_throw_slam(Fighter* fighter) {
    FighterView* f = fv(fighter);
    effect_impact_pair(fighter, 88, 0);
    f->effect_mark = 0;
    stage_shake(0);
    throw_hit(fighter, 93);
    throw_place_victim(fighter);
    gsnd_fighter_common_sound(fighter, 5);
    gsnd_fighter_common_sound(fighter, 52);
    go(fighter, 4);
}
void kick_throw_away(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    if (!cue_negative(f)) {
        throw_place_victim(fighter);
        return;
    }
    f->frame_cue = 0;
    fighter_set_motion(fighter, {0x13000, 0, 0x80000, -0xB000});
    throw_place_victim(fighter);
    throw_grab(fighter, 199);
    go(fighter, 5);
}
void kick_throw_land(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (!f->frame_cue) advance_frame(fighter);
    fighter_move_facing(fighter);
    if (!falling(f) || !fighter_landed(fighter)) return;
    fighter_snap_to_floor(fighter);
    f->airborne = 0;
    gsnd_common64_65(fighter);
    advance_frame(fighter);
    go(fighter, 6);
}
const FighterRoutine kick_throw[] = {kick_throw_begin,       kick_throw_leap, kick_throw_fall,
                                     kick_throw_slam,        kick_throw_away, kick_throw_land,
                                     fighter_step_then_stand};

// The air punch throw: a human holding back turns round; the computer turns toward the
// screen's centre.
void air_punch_throw_begin(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (f->computer) {
        const int16_t centre = view(reinterpret_cast<StageScreen*>(gmem_stage_screen()))->scroll;
        if (f->faces_right && f->x > centre)
            f->faces_right = 0;
        else if (!f->faces_right && f->x < centre)
            f->faces_right = 1;
    } else if (fighter_held_by_position(fighter) & BACK) {
        turn_round(f);
    }
    anim_set_fighter(fighter, 2, 32);
    f->action_timer = 12;
    f->speed_y = 0;
    throw_place_victim(fighter);
    go(fighter, 1);
}
// The 12 frames' hold, placing the victim (or the thrower) each frame.
void air_throw_hold(Fighter* fighter, void (*place)(Fighter*)) {
    FighterView* f = fv(fighter);
    if (--f->action_timer <= 0) go(fighter, 2);
    place(fighter);
}
void air_punch_throw_hold(Fighter* fighter) {
    air_throw_hold(fighter, throw_place_victim);
}
void air_punch_throw_grab(Fighter* fighter) {
    if (fv(fighter)->frame_cue) {
        throw_grab(fighter, 87);
        go(fighter, 3);
    }
    anim_step_fighter(fighter);
    throw_place_victim(fighter);
}
void air_punch_throw_land(Fighter* fighter) {
    FighterView* f = fv(fighter);
    fighter_move_y(fighter);
    if (falling(f) && fighter_landed(fighter)) {
        fighter_land_on_floor(fighter);
        fighter_return_to_stand(fighter);
        return;
    }
    anim_step_fighter(fighter);
}
const FighterRoutine air_punch_throw[] = {air_punch_throw_begin, air_punch_throw_hold, air_punch_throw_grab,
                                          air_punch_throw_land};

// The air kick throw: the fighter turns round and falls with the victim.
void air_kick_throw_begin(Fighter* fighter) {
    FighterView* f = fv(fighter);
    turn_round(f);
    fighter_set_motion(fighter, {0, 0, 0, -0x4000});
    f->action_timer = 12;
    anim_set_fighter(fighter, 2, 31);
    throw_place_thrower(fighter);
    go(fighter, 1);
}
void air_kick_throw_hold(Fighter* fighter) {
    air_throw_hold(fighter, throw_place_thrower);
}
void air_kick_throw_fall(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (!f->frame_cue) anim_step_fighter(fighter);
    fighter_move_facing(fighter);
    if (fighter_landed(fighter)) {
        fighter_snap_to_floor(fighter);
        f->airborne = 0;
        if (f->frame_cue) {
            fighter_set_motion(fighter, {0x20000, 0, 0x80000, -0x6000});
            f->effect_mark = 0;
            stage_shake(0);
            effect_impact_pair(fighter, 48, -4);
            throw_hit(fighter, 94);
            gsnd_fighter_common_sound(fighter, 52);
            go(fighter, 3);
        }
    }
    throw_place_victim(fighter);
}
void air_kick_throw_away(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    if (!cue_negative(f)) {
        throw_place_victim(fighter);
        return;
    }
    f->frame_cue = 0;
    f->airborne = 1;
    throw_grab(fighter, 88);
    go(fighter, 4);
}
void air_kick_throw_land(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (!f->frame_cue) anim_step_fighter(fighter);
    fighter_move_facing(fighter);
    if (!falling(f) || !fighter_landed(fighter)) return;
    fighter_land_on_floor(fighter);
    go(fighter, 5);
}
const FighterRoutine air_kick_throw[] = {air_kick_throw_begin, air_kick_throw_hold, air_kick_throw_fall,
                                         air_kick_throw_away,  air_kick_throw_land, fighter_step_then_stand};

// By Fighter.attack_posture (0 ground, else air) and throw_kind (0 punch, else kick).
const FighterMove throws[] = {fighter_move(punch_throw), fighter_move(kick_throw),
                              fighter_move(air_punch_throw), fighter_move(air_kick_throw)};
ModuleTableLog throw_log{"fighter 12's throws", 0};

// ---------------------------------------------------------------- intro and the win

// The intro against any fighter but 26: none for the winner side; else the tossed object, and
// the voice on the frame marked 2.
void intro_start(Fighter* fighter) {
    if (game_state_view()->winner_side == int8_t(fv(fighter)->side)) {
        fighter_return_to_stand(fighter);
        return;
    }
    fighter12_spawn_intro_object(fighter);
    anim_set_fighter(fighter, 0, 36);
    go(fighter, 1);
}
void intro_play(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (fighter_animation_ended(fighter)) {
        fighter_set_levels(fighter, 1, 0, 0, 0);
        f->in_intro = 0;
        anim_set_fighter(fighter, 0, 0);
        return;
    }
    anim_step_fighter(fighter);
    if (f->frame_mark != 2) return;
    f->frame_mark = 0;
    gsnd_fighter_table_sound(fighter, 1 - (matchobj_random() & 1));
}
const FighterRoutine intro_steps[] = {intro_start, fighter_unless_intros_held<intro_play>};

// The intro against fighter 26: it always runs, and holds 180 frames after its animation.
void answer_intro_play(Fighter* fighter) {
    if (fighter_animation_ended(fighter)) {
        fv(fighter)->intro_wait = 180;
        go(fighter, 2);
    }
    anim_step_fighter(fighter);
}
void answer_intro_wait(Fighter* fighter) {
    FighterView* f = fv(fighter);
    f->intro_wait = uint16_t(f->intro_wait - 1);
    if (int16_t(f->intro_wait) <= 0) go(fighter, 3);
    anim_step_fighter(fighter);
}
void answer_intro_end(Fighter* fighter) {
    fighter_set_levels(fighter, 1, 0, 0, 0);
    fv(fighter)->in_intro = 0;
    anim_set_fighter(fighter, 0, 0);
}
const FighterRoutine answer_intro_steps[] = {
    fighter_pose_anim_80, fighter_unless_intros_held<answer_intro_play>, answer_intro_wait, answer_intro_end};
ModuleTableLog intro_log{"fighter 12's intro", 0};

void win_choose(Fighter* fighter) {
    anim_set_fighter(fighter, 0,
                     44u + fighter_table_value(win_pose_offsets, fv(fighter)->win_pose_draw, &win_pose_log));
    go(fighter, 3);
}
ModuleTableLog win_steps_log{"fighter 12's win pose", 0};

// ---------------------------------------------------------------- kind 115: the tossed intro object

// Init: the owner's graphics and palette, hidden, blend 4 and 5; the main step runs at once.
void intro_object_main(Object* object);
void intro_object_init(Object* object) {
    ObjectView* o = view(object);
    const FighterView* p = fv(fighter_object_owner(object));
    ++o->substate;
    o->graphics = p->graphics;
    o->draw_mark = 1;
    o->palette_slot = uint16_t(p->palette_slot);
    o->active = 0;
    o->blend_source = 4;
    o->blend_destination = 5;
    intro_object_main(object);
}
// Stage 0: animation 1 at the owner's feet, hidden.
void intro_object_place(Object* object) {
    ObjectView* o = view(object);
    Fighter* owner = fighter_object_owner(object);
    const FighterView* p = fv(owner);
    o->draw_flags = 0;
    fighter_object_animation(object, owner, 1);
    o->faces_right = p->faces_right;
    o->whole_x = p->x;
    o->whole_y = p->floor_y;
    o->active = 0;
    o->stage = 1;
}
// Stage 1: at the owner's first cue (once intros are no longer held) it is tossed backwards.
void intro_object_wait(Object* object) {
    ObjectView* o = view(object);
    const FighterView* p = fv(fighter_object_owner(object));
    if (fighter_intros_held() || !p->frame_cue) return;
    o->active = 1;
    o->timer = 19;
    fighter_set_motion(fighter_as_shot(object), {o->faces_right ? -0x20000 : 0x20000, 0, 0x60000, -0x4000});
    o->stage = 2;
}
void intro_object_fly(Object* object) {
    ObjectView* o = view(object);
    if (--o->timer < 1) {
        o->timer = 32;
        o->colour[0] = 1.0f;
        o->stage = 3;
    }
    fighter_update_object_move(object);
    anim_step_object(object);
}
// Stage 3: it fades out over 32 frames.
void intro_object_fade(Object* object) {
    ObjectView* o = view(object);
    o->colour[0] -= 0.03125f;
    o->draw_flags = 0x20;
    if (--o->timer < 1) {
        ++o->substate;
        return;
    }
    fighter_update_object_move(object);
    anim_step_object(object);
}
const ObjectStep intro_object_stages[] = {intro_object_place, intro_object_wait, intro_object_fly,
                                          intro_object_fade};
ModuleTableLog intro_object_stage_log{"fighter 12's intro object stages", 0};
void intro_object_stage(Object* object) {
    obj_run_stage(intro_object_stages, object, &intro_object_stage_log);
}
// The main step by Object.number: both entries are the same routine.
const ObjectStep intro_object_mains[] = {intro_object_stage, intro_object_stage};
ModuleTableLog intro_object_number_log{"fighter 12's intro object numbers", 0};
void intro_object_main(Object* object) {
    ObjectView* o = view(object);
    if (o->number >= 2) {
        fighter_table_index_refused(&intro_object_number_log, o->number, 2, "nothing runs");
        return;
    }
    intro_object_mains[o->number](object);
}

const ObjectStepTable intro_object_steps = {intro_object_init, intro_object_main, obj_step_hide_end,
                                            obj_free_only};
ModuleTableLog intro_object_log{"fighter 12's intro object", 0};

// The owner check; the owner's draw group, draw order less one and scale; nothing more while a
// super flash shows on either side.
void fighter12_intro_object(Object* object, uint32_t) {
    ObjectView* o = view(object);
    Fighter* owner = fighter_object_kept(object);
    if (!owner) return;
    const FighterView* p = fv(owner);
    o->draw_group = p->draw_group;
    o->draw_order = int8_t(p->draw_order - 1);
    memcpy(o->scale, p->scale, sizeof o->scale);
    if (fighter_super_flash_active()) return;
    obj_run_step_table(&intro_object_steps, object, &intro_object_log);
}

const FighterModuleKind kinds[] = {{INTRO_KIND, fighter12_intro_object}};

} // namespace

// ---------------------------------------------------------------- the shared steps

void fighter12_hit_rebound(Fighter* fighter) {
    rebound(fighter, 9, fv(fighter)->move_number == 0 ? 4 : 8);
}

// The grab kind by height: step 5 for an airborne opponent or a standing one less than
// grab_height below, else step 4 (a crouching one, or one grab_height or more below).
void fighter12_air_grab_start(Fighter* fighter) {
    FighterView* f = fv(fighter);
    const FighterView* o = fv(fighter_other(fighter));
    gsnd_own54_common79_43(fighter);
    const int close =
        o->airborne || (!o->crouching && int32_t(f->y) - int32_t(o->y) < int32_t(f->grab_height));
    anim_set_fighter(fighter, 2, close ? 25 : 24);
    throw_hold_start(fighter, fighter_other(fighter));
    if (close)
        throw_place_victim(fighter);
    else
        throw_place_thrower(fighter);
    go(fighter, close ? 5 : 4);
}

Object* fighter12_spawn_intro_object(Fighter* fighter) {
    Object* object = fighter_object_spawn(fighter, INTRO_KIND, 0);
    if (object) view(object)->count = 1;
    return object;
}

// ---------------------------------------------------------------- the slots

void fighter12_command_check(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (cmd_check_super(fighter, 7, rise_super_command, 0, cmd_take_kick_level)) return;
    if (cmd_check_super(fighter, 6, glide_super_command, 0, cmd_take_kick_level)) return;
    if (cmd_check_special(fighter, 3, jump_command, 0, cmd_take_punch_strength)) return;
    if (cmd_check_special(fighter, 0, rising_kick_command, 0, cmd_take_kick_strength)) return;
    if (cmd_check_special(fighter, 1, arc_command, 0, cmd_take_punch_strength)) return;
    // The air dive keeps the fighter's facing; its height is y + floor_y.
    CommandInput* dive_record = fighter_move_record(fighter, 5);
    if (cmd_match(fighter, dive_record, dive_command) && f->airborne &&
        high_enough(f, int32_t(f->y) + int32_t(f->floor_y)) && cmd_air_special_allowed(fighter)) {
        fighter_mark_special_start(fighter);
        f->move_number = 5;
        f->attacking = 1;
        cmd_take_kick_strength(fighter, dive_record);
        return;
    }
    // The dive kick asked for in move 3's jump (the check goes on).
    if (fighter_levels_are(fighter, 0, 7) && f->move_number == 3 && f->airborne &&
        (fighter_changed_word(fighter) & KICKS) &&
        int32_t(f->y) + int32_t(f->floor_y) > (falling(f) ? 56 : 64)) {
        const uint16_t changed = fighter_changed_word(fighter);
        f->strike_asked = 1;
        f->strike_strength = (changed & HEAVY_KICK) ? 2 : (changed & MEDIUM_KICK) ? 1 : 0;
    }
    if (cmd_check_special(fighter, 2, skim_command, 0, cmd_take_kick_strength)) return;
    if (fighter_check_taunt_as_marked(fighter, 4)) return;
    cmd_check_counter_attack(fighter, 10);
}

void fighter12_ground_attack(Fighter* fighter) {
    fighter_run_ground_normals(normals, &ground_log, fighter);
}

int fighter12_cpu_move_ready(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (f->move_number == 5 &&
        (int8_t(f->direction) >= 0 || !high_enough(f, int32_t(f->y) - int32_t(f->floor_y))))
        return 0;
    return fighter_cpu_ready(cpu_ready, &cpu_ready_log, fighter);
}

void fighter12_special_steps(Fighter* fighter) {
    fighter_run_move(moves, &moves_log, fighter);
}

void fighter12_throw_steps(Fighter* fighter) {
    const FighterView* f = fv(fighter);
    const FighterMove& steps = throws[(f->attack_posture ? 2 : 0) + (f->throw_kind ? 1 : 0)];
    fighter_run_table(steps.steps, steps.count, f->state[3], &throw_log, fighter);
}

void fighter12_intro_pose(Fighter* fighter) {
    if (fighter_opponent_is(fighter, 26))
        fighter_run_table(answer_intro_steps, fv(fighter)->state[3], &intro_log, fighter);
    else
        fighter_run_table(intro_steps, fv(fighter)->state[3], &intro_log, fighter);
}

void fighter12_win_pose(Fighter* fighter) {
    fighter_run_win_pose(fighter, win_choose, &win_steps_log);
}

const FighterDescriptor fighter12_descriptor =
    FIGHTER_DESCRIPTOR(12, fighter_slot_empty, fighter_start_normal_attack, nullptr, nullptr, nullptr);

const FighterModule fighter12_module = fighter_module(12, &fighter12_descriptor, kinds);
