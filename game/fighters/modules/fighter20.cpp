// Fighter 20: a thrown fan, a close strike and the guard counter with hit objects that ride with
// the fighter, a hop and glide, an air dive, a timed spin, a wall dive that leaps toward a point
// fixed on the screen, three supers (a fan volley, a rising glide and an air dive that count
// their hits), the taunt, two ground throws and an air throw, intros by opponent, and one kind
// (177) of six numbers, all in the shot pool and all counted as the fighter's shots.
#include "game/fighters/modules/fighter20.h"
#include "game/effects/effects.h"
#include "game/effects/stage.h"
#include "game/effects/stage_parts.h"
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
#include <initializer_list>
#include <string.h>

namespace {

// SHOT_KIND ties together fighter20_shoot, which spawns with it, and the kinds table, which routes
// objects of that kind to fighter20_shot; the two must agree or the shots would spawn without
// their steps. WIN_ANIMATIONS is a base to which win_choose adds an entry of win_animations (0 to
// 5), giving animations 44 to 49.
enum : uint32_t {
    SHOT_KIND = 177,
    WIN_ANIMATIONS = 44,
};

// Both logs serve the same lookup, fighter_strength_index: specials go through strength and supers
// through level, so a report tells which use of the index met the bad value.
ModuleTableLog strength_log{"fighter 20's strengths", 0};
ModuleTableLog level_log{"fighter 20's super levels", 0};

// ---------------------------------------------------------------- command data

// Down, down-back, back, down, down-back + any punch (in the air).
const uint16_t air_super_command[] = {DOWN, DOWN_BACK, BACK, DOWN, STEP_THEN_BUTTON | DOWN_BACK, PUNCHES};
// Down, down-back, back, down-back, down, down-forward + any kick.
const uint16_t glide_super_command[] = {
    DOWN, DOWN_BACK, BACK, DOWN_BACK, DOWN, STEP_THEN_BUTTON | DOWN_FORWARD, KICKS};
// Down, down-forward, forward, down, down-forward + any punch.
const uint16_t volley_command[] = {DOWN,   DOWN_FORWARD, FORWARD, DOWN, STEP_THEN_BUTTON | DOWN_FORWARD,
                                   PUNCHES};
// Down, down-forward, forward + any punch. The volley's motion begins with the same three
// directions, and the command check tries the volley first.
const uint16_t fan_command[] = {DOWN, DOWN_FORWARD, STEP_THEN_BUTTON | FORWARD, PUNCHES};
// Down, down-back, back + any punch: the close strike, or the air dive in the air.
const uint16_t strike_command[] = {DOWN, DOWN_BACK, STEP_THEN_BUTTON | BACK, PUNCHES};
// Down (any) held 60 frames, then any up + any punch (the wall dive) or kick (the spin).
const uint16_t wall_dive_command[] = {60, STEP_ANY | DOWN, STEP_ANY | STEP_THEN_BUTTON | UP, PUNCHES};
const uint16_t spin_command[] = {60, STEP_ANY | DOWN, STEP_ANY | STEP_THEN_BUTTON | UP, KICKS};
// Back, down-back, down, down-forward, forward + any kick.
const uint16_t glide_command[] = {BACK, DOWN_BACK, DOWN, DOWN_FORWARD, STEP_THEN_BUTTON | FORWARD, KICKS};

// ---------------------------------------------------------------- constant tables

const uint16_t punch_distances[] = {32, 44, 58};
// Indexed by attack_strength: at this distance or beyond the standing kick takes its far form,
// nearer its close form.
const uint16_t kick_distances[] = {48, 40, 52};
// Speeds here are 16.16 fixed point in pixels per frame, so 0x64000 is 6.25; these three are 6.0,
// 6.25 and 6.5 by kick strength.
const int32_t glide_speeds[] = {0x60000, 0x64000, 0x68000};
// Speeds of 5.0, 6.5 and 0 by super level. With 0 the level 2 super stays in place through its
// opening slide, then takes its speed from super_glide_speeds.
const int32_t super_rise_speeds[] = {0x50000, 0x68000, 0};
const int32_t super_glide_speeds[] = {0x60000, 0x68000, 0xA0000};
// The number of connections, by super level, after which count_hit marks the rising glide as
// spent.
const uint8_t super_hit_limits[] = {4, 6, 9};
const int32_t dive_speeds[] = {0x58000, 0x7C000, 0xA0000};
const int16_t spin_times[] = {70, 85, 100};
const int32_t wall_dive_speeds[] = {0x70000, 0x8C000, 0xA8000};
const int32_t fan_speeds[] = {0x30000, 0x40000, 0x50000};
// Indexed by a fan's place in the volley, not by the super's level: the fans leave at 6.0, 8.0 and
// 10.0 pixels per frame. super_fan_heights shares the index, so later fans are both faster and
// lower.
const int32_t super_fan_speeds[] = {0x60000, 0x80000, 0xA0000};
const float super_fan_heights[] = {62.0f, 52.0f, 24.0f};
// Sixteen entries for the draw in Fighter.win_pose_draw. Values 0 to 3 appear three times and 4
// and 5 twice, so the first four poses are a little likelier. A draw of 14 gives 2, hence
// animation 46.
const uint8_t win_animations[] = {0, 1, 2, 3, 4, 5, 0, 1, 2, 3, 4, 5, 0, 1, 2, 3};
ModuleTableLog win_animations_log{"fighter 20's win animations", 0};

uint32_t strength(Fighter* fighter) {
    return fighter_strength_index(fighter, &strength_log);
}
uint32_t level(Fighter* fighter) {
    return fighter_strength_index(fighter, &level_log);
}
// The feet at least h pixels above the floor.
int at_least_up(Fighter* fighter, int32_t h) {
    // The negated height turns the below-the-floor test into one above it: with h 64, feet 63
    // pixels up count as below the line and give 0, while feet exactly 64 up give 1.
    return !fighter_below_floor_by(fighter, -h);
}
// On the floor after a move in the air: airborne 0 and snapped to it.
void land_with(Fighter* fighter, uint32_t bank, uint32_t number) {
    // The routines that land this way go on to step the animation in the same frame, so the
    // landing animation set here gets its first step at once and the new step routine takes over
    // on the next run.
    next(fighter);
    fighter_touch_down(fighter);
    anim_set_fighter(fighter, bank, number);
}

// ---------------------------------------------------------------- normals

void stand_punch_choice(Fighter* fighter) {
    fighter_close_far_choice(fighter, 0, punch_distances);
}

// Picks one of six attacks, 6 to 11, as a close and far pair for each strength. The medium kick
// with forward held at 40 pixels or more also switches to step 2, stepping_kick, at 1.25 pixels
// per frame. Distance 50 with a medium kick gives attack 9 (6 + 2 + 1) whether or not forward is
// held; only the step routine differs.
void stand_kick_choice(Fighter* fighter) {
    FighterView* f = fv(fighter);
    next(fighter);
    if (f->attack_strength > 2) return;
    const uint32_t s = f->attack_strength;
    if (s == 1 && f->distance >= 40 && (f->held_for_moves & FORWARD)) {
        // This replaces the step set by next above; without it fighter_attack_step would run the
        // same animation and the speed would go unused by stepping_kick.
        go(fighter, 2);
        f->speed_x = 0x14000;
        f->accel_x = 0;
    }
    fighter_start_attack(fighter, 6 + 2 * s + (f->distance >= kick_distances[s] ? 1 : 0));
}

// The stepping medium kick: the fighter steps in on the cued frames.
void stepping_kick(Fighter* fighter) {
    anim_step_fighter(fighter);
    if (fighter_animation_ended(fighter)) {
        fighter_return_to_stand(fighter);
        return;
    }
    // The frame's cue acts here as a movement switch and is left set, so the fighter advances on
    // all frames that carry it, not once per cue.
    if (fighter_frame_cued(fighter)) fighter_move_x_facing(fighter);
}

// Light and heavy start attacks 15 and 17 with the ordinary attack step. The medium kick is the
// slide: step 2 with attack 16, starting at 9.5 pixels per frame and slowing by 1.0, with dust
// raised behind the start.
void crouch_kick_choice(Fighter* fighter) {
    FighterView* f = fv(fighter);
    next(fighter);
    if (f->attack_strength > 2) return;
    if (f->attack_strength != 1) {
        fighter_start_attack(fighter, 15 + f->attack_strength);
        return;
    }
    go(fighter, 2);
    f->speed_x = 0x98000;
    f->accel_x = -0x10000;
    fighter_start_attack(fighter, 16);
    effect_dash_dust(fighter, f->faces_right);
}

// The slide moves on its cued frames, slowing, and once stopped goes on as attack 30.
void slide_step(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    if (fighter_frame_cued(fighter)) fighter_move_x_facing(fighter);
    // The sign change is the stop signal. From 9.5, nine reductions leave 0.5 and the tenth gives
    // -0.5, which ends the slide. The speed is kept relative to the facing, so the test holds for
    // both directions.
    if (f->speed_x >= 0) return;
    // Step 1 is fighter_attack_step, which plays out attack 30 and finishes the move like an
    // ordinary normal. The motion is cleared first so that the small backward speed left over is
    // not carried along.
    go(fighter, 1);
    fighter_stop(fighter);
    anim_set_fighter(fighter, 3, 30);
}

const FighterRoutine stand_punch_steps[] = {stand_punch_choice, fighter_attack_step};
const FighterRoutine stand_kick_steps[] = {stand_kick_choice, fighter_attack_step, stepping_kick};
const FighterRoutine crouch_punch_steps[] = {fighter_crouch_punch_choice, fighter_attack_step};
const FighterRoutine crouch_kick_steps[] = {crouch_kick_choice, fighter_attack_step, slide_step};
ModuleTableLog ground_log{"fighter 20's ground attacks", 0};
const FighterNormals normals = {fighter_move(stand_punch_steps), fighter_move(stand_kick_steps),
                                fighter_move(crouch_punch_steps), fighter_move(crouch_kick_steps), nullptr};

// ---------------------------------------------------------------- moves 0, 1, 2 and 10

void fan_throw(Fighter* fighter) {
    anim_step_fighter(fighter);
    if (!fighter_frame_cued(fighter)) return;
    // Moving to the next step before the shot is made gives one fan per throw, even if the cued
    // frame lasts; the following step only plays the animation out and stands.
    next(fighter);
    fighter20_shoot(fighter, 0);
}

void strike_start(Fighter* fighter) {
    next(fighter);
    fighter_meter_gain(fighter, 4);
    anim_set_fighter(fighter, 2, 4 + strength(fighter));
}

// The close strike and the counter: a cue makes the riding hit object; the mark nudges.
template <uint8_t RIDER> void strike_ride(Fighter* fighter) {
    // Taking the cue uses it up, so a frame that stays on display does not make a second rider.
    // RIDER is the shot number: 1 for the close strike, 5 for the counter.
    if (fighter_take_cue(fighter)) fighter20_shoot(fighter, RIDER);
    if (fighter_animation_ended(fighter)) {
        fighter_return_to_stand(fighter);
        return;
    }
    anim_step_fighter(fighter);
    fighter_mark_nudge_forward(fighter);
}

// The counter does not come from a punch or kick of some strength, so attack_strength is set to 0
// here rather than left at the value of an earlier attack.
void counter_start(Fighter* fighter) {
    next(fighter);
    fv(fighter)->attack_strength = 0;
    anim_set_fighter(fighter, 2, 56);
}

// ---------------------------------------------------------------- move 4: the hop and glide

void glide_start(Fighter* fighter) {
    next(fighter);
    fighter_launch(fighter, FighterMotion{0x50000, 0, 0x40000, -0x4000});
    fighter_meter_gain(fighter, 4);
    anim_set_fighter(fighter, 2, 10 + strength(fighter));
}

// Slides along the floor until the cue 2, then flies at speed (mirrored by the facing).
void slide_to_cue_2(Fighter* fighter, int32_t speed) {
    FighterView* f = fv(fighter);
    // Cue 0 moves the fighter and cue 2 launches the flight; a frame with another cue, such as 1,
    // holds it in place while the animation goes on. Only x is moved here, although airborne is
    // already set.
    if (f->frame_cue == 0) {
        f->airborne = 1;
        fighter_move_x(fighter);
    } else if (f->frame_cue == 2) {
        next(fighter);
        // Overwrites the speed chosen at the start of the move. The table speeds are positive, so
        // the mirroring must follow the store for a fighter facing left to fly left.
        f->speed_x = speed;
        fighter_mirror_speed_x(fighter);
    }
    anim_step_fighter(fighter);
}

void glide_hop(Fighter* fighter) {
    slide_to_cue_2(fighter, glide_speeds[strength(fighter)]);
}

void glide_flight(Fighter* fighter) {
    fighter_update_object_move(fighter);
    if (fighter_landed(fighter)) {
        land_with(fighter, 2, 13 + strength(fighter));
        effect_impact_small(fighter, 0, 0);
    }
    anim_step_fighter(fighter);
}

// ---------------------------------------------------------------- move 6: the air dive

void dive_start(Fighter* fighter) {
    next(fighter);
    // The dive's motion is set now, forward by strength and down at 5.0, but hang_then does not
    // move the fighter. It stays where it was until dive_fall begins to apply the speeds.
    fighter_launch(fighter, FighterMotion{dive_speeds[strength(fighter)], 0, -0x50000, 0});
    fighter_meter_gain(fighter, 4);
    anim_set_fighter(fighter, 2, 22 + strength(fighter));
}

// Hangs until the animation's end, then animation (2, base + strength).
template <uint32_t BASE, ModuleTableLog* LOG> void hang_then(Fighter* fighter) {
    if (!fighter_animation_ended(fighter)) {
        anim_step_fighter(fighter);
        return;
    }
    // The motion set by the move's start is left alone here, since the falling step that follows
    // relies on it. The LOG parameter decides whether a bad index is reported as a strength or as
    // a super level.
    next(fighter);
    anim_set_fighter(fighter, 2, BASE + fighter_strength_index(fighter, LOG));
}

void dive_fall(Fighter* fighter) {
    fighter_update_object_move(fighter);
    if (fighter_landed(fighter)) land_with(fighter, 2, 28 + strength(fighter));
    anim_step_fighter(fighter);
}

void dive_end(Fighter* fighter) {
    if (fighter_animation_ended(fighter)) {
        fighter_return_to_stand(fighter);
        return;
    }
    anim_step_fighter(fighter);
    if (fighter_take_cue(fighter)) effect_impact_small(fighter, 0, 0);
}

// ---------------------------------------------------------------- move 7: the timed spin

void spin_start(Fighter* fighter) {
    FighterView* f = fv(fighter);
    next(fighter);
    f->fighter20_hits = 0;
    f->fighter20_timer = spin_times[strength(fighter)];
    fighter_meter_gain(fighter, 4);
    anim_set_fighter(fighter, 2, 31 + strength(fighter));
}

// The timer is counted down before it is tested, so 70 gives 69 frames of spinning and the 70th
// starts the ending animation. A connection zeroes the timer and falls through to the same ending
// in that frame, cutting the spin short.
void spin(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (--f->fighter20_timer > 0) {
        anim_step_fighter(fighter);
        if (!f->connected) return;
        f->fighter20_timer = 0;
    }
    next(fighter);
    anim_set_fighter(fighter, 2, 34 + strength(fighter));
}

// ---------------------------------------------------------------- move 8: the wall dive

enum : int32_t {
    AIM_LEFT = 0x1C00000,  // 448.0: 192 pixels left of the screen's centre
    AIM_RIGHT = 0x3400000, // 832.0: 192 pixels right of it
    EDGE_HOLD = 0xA00000,  // 160.0: the screen edge the dive clings to, from the scroll
};

// In the plain leap the fighter jumps backward, toward the point behind it: facing right it aims
// at AIM_LEFT, facing left at AIM_RIGHT. The speeds are stored relative to the facing, which is
// why the left-facing side negates the aim before fighter_mirror_speed_x turns it back. Facing
// right 100 pixels left of the centre, the point is 92 pixels away and the speed is -4.3125.
void wall_dive_start(Fighter* fighter) {
    FighterView* f = fv(fighter);
    const uint32_t s = strength(fighter);
    next(fighter);
    f->airborne = 1;
    f->pushing = 1;
    // Frames of movement allowed before the leap gives up. Cued frames are not counted, because
    // wall_dive_flight returns before the countdown. The rise of 9.0 slowing by 0.375 is used up
    // after 24 of them.
    f->fighter20_timer = 50;
    // The command's way bits (bit 4 turns a fighter facing left, bit 8 one facing right); the
    // command leaves the field 0, so the plain leap runs.
    if (!f->faces_right) {
        if (f->fighter20_comet_way & 4) {
            f->faces_right = 1;
            anim_set_fighter(fighter, 2, 40 + s);
            f->speed_x = -fighter20_aim_speed(fighter, AIM_LEFT);
        } else {
            anim_set_fighter(fighter, 2, 37 + s);
            f->speed_x = -fighter20_aim_speed(fighter, AIM_RIGHT);
        }
    } else if (f->fighter20_comet_way & 8) {
        f->faces_right = 0;
        anim_set_fighter(fighter, 2, 40 + s);
        f->speed_x = fighter20_aim_speed(fighter, AIM_RIGHT);
    } else {
        anim_set_fighter(fighter, 2, 37 + s);
        f->speed_x = fighter20_aim_speed(fighter, AIM_LEFT);
    }
    f->speed_y = 0x90000;
    f->accel_x = 0;
    f->accel_y = -0x6000;
    fighter_mirror_speed_x(fighter);
    fighter_meter_gain(fighter, 4);
}

// The flight: frames with a cue hold it; the others move (never above 176 over the floor) and
// count the flight's time; out of time the fighter drops, at a wall 64 or more up it dives.
void wall_dive_flight(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    if (f->frame_cue) return;
    fighter_update_object_move(fighter);
    // The cap rewrites the position only, so the upward speed continues to fall by itself and the
    // fighter hangs at 176 until it turns downward.
    if (at_least_up(fighter, 176)) f->y_fixed = fighter_whole_pixels(f->floor_y + 176);
    // Checked before the wall, so when both happen in one frame the drop wins. Step 4 is
    // wall_dive_drop, past the dive and its ending; its own next leads to step 5, a second stand
    // step.
    if (--f->fighter20_timer <= 0) {
        go(fighter, 4);
        fighter_launch(fighter, FighterMotion{0x10000, 0, 0, -0x8000});
        anim_set_fighter(fighter, 2, 43);
        return;
    }
    // A wall touched lower than 64 pixels up is passed over, but the test is made again on later
    // moving frames, so a fighter still rising along the wall can dive once it is high enough.
    if (!at_least_up(fighter, 64) || !f->at_wall) return;
    next(fighter);
    f->pushing = 0;
    // The dive leaves the wall in the direction of the facing, which is away from the side the
    // plain leap went to, at 7.0, 8.75 or 10.5 forward and 5.0 down.
    fighter_launch(fighter, FighterMotion{wall_dive_speeds[strength(fighter)], 0, -0x50000, 0});
    anim_set_fighter(fighter, 2, 44 + strength(fighter));
}

void wall_dive_dive(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (f->frame_cue) {
        // The dive starts from the edge behind the fighter: the left one when it faces right. The
        // position is worked out anew from the scroll on cued frames, so the fighter stays on the
        // edge of the picture while the view moves.
        const int32_t edge = f->faces_right ? -EDGE_HOLD : EDGE_HOLD;
        f->x_fixed = fighter_fixed_add(stage_screen_view()->scroll_fixed, edge);
    } else {
        fighter_update_object_move(fighter);
    }
    if (fighter_landed(fighter)) {
        land_with(fighter, 2, 47);
        effect_impact_small(fighter, 0, 0);
    }
    anim_step_fighter(fighter);
}

void wall_dive_drop(Fighter* fighter) {
    FighterView* f = fv(fighter);
    // Cued frames hold the fighter in the air; the fall runs on frames without a cue.
    if (f->frame_cue == 0) fighter_update_object_move(fighter);
    if (fighter_landed(fighter)) {
        land_with(fighter, 0, 17);
        effect_impact_small(fighter, 0, 0);
    }
    anim_step_fighter(fighter);
}

// ---------------------------------------------------------------- move 3: the fan volley

void flash_end_short(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    // The cue that began the flash must first pass from the animation; the flash is ended on the
    // first frame without one.
    if (f->frame_cue) return;
    next(fighter);
    f->super_flash = 0;
    hit_set_stop_short(fighter);
}

// Cue 4 ends the volley; each other cue throws a fan (the third the big one at level 2).
void volley_fans(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    // The cue is copied because frame_cue is cleared below so that a lasting frame throws one fan.
    // The copy kept in fighter20_fan_cue is what super_fan_init reads from the owner to choose the
    // fan's height and speed, so it must be stored before the shot is made.
    const uint8_t c = f->frame_cue;
    if (c == 0) return;
    if (c == 4) {
        next(fighter);
        return;
    }
    f->fighter20_fan_cue = c;
    // Cues 1 and 2 make number 2, and cue 3 makes number 3, or number 6 at level 2.
    // attack_strength holds the super's level here.
    fighter20_shoot(fighter, c != 3 ? 2 : f->attack_strength == 2 ? 6 : 3);
    f->frame_cue = 0;
}

// ---------------------------------------------------------------- move 5: the rising glide

void rise_start(Fighter* fighter) {
    FighterView* f = fv(fighter);
    const uint32_t l = level(fighter);
    next(fighter);
    f->fighter20_hits = 0;
    fighter_meter_pay_super(fighter);
    fighter_launch(fighter, FighterMotion{super_rise_speeds[l], 0, 0x40000, -0x4000});
    anim_set_fighter(fighter, 2, 16 + l);
}

void rise_flash(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    if (f->frame_cue != 2) return;
    next(fighter);
    f->super_flash = 1;
    if (level(fighter) == 2)
        effect_super_flash(fighter, 0, 58);
    else
        effect_super_flash(fighter, -14, 44);
}

void rise_slide(Fighter* fighter) {
    FighterView* f = fv(fighter);
    // A connection made before the launch is dropped, so that count_hit does not take it for a hit
    // of the glide.
    if (f->frame_cue == 2) f->connected = 0;
    slide_to_cue_2(fighter, super_glide_speeds[level(fighter)]);
}

// A connection counted into the super's hits; at limit the super hits no more.
void count_hit(Fighter* fighter, uint32_t limit) {
    FighterView* f = fv(fighter);
    // The connection is cleared so that the next one can be told apart and counted. With a limit
    // of 4 the first three leave the attack live and the fourth sets attack_spent.
    f->connected = 0;
    ++f->fighter20_hits;
    if (f->fighter20_hits >= limit) f->attack_spent = 1;
}

// Landing is tested before the connection, so a hit in the landing frame is not added to the
// count. The spent mark is lifted at the landing and does not outlast the flight.
void rise_glide(Fighter* fighter) {
    FighterView* f = fv(fighter);
    fighter_update_object_move(fighter);
    if (fighter_landed(fighter)) {
        f->attack_spent = 0;
        land_with(fighter, 2, 19 + level(fighter));
        effect_impact_pair(fighter, 0, 0);
    } else if (f->connected) {
        count_hit(fighter, super_hit_limits[level(fighter)]);
    }
    anim_step_fighter(fighter);
}

// ---------------------------------------------------------------- move 9: the air super dive

void air_super_start(Fighter* fighter) {
    FighterView* f = fv(fighter);
    next(fighter);
    f->fighter20_hits = 0;
    fighter_launch(fighter, FighterMotion{0x80000, 0, -0x38000, 0});
    fighter_meter_pay_super(fighter);
    anim_set_fighter(fighter, 2, 48);
}

void air_super_dive(Fighter* fighter) {
    FighterView* f = fv(fighter);
    fighter_update_object_move(fighter);
    // The limit is 3, 4 or 5 connections by level. The count comes before the landing test here,
    // so a hit in the landing frame is still counted.
    if (f->connected) count_hit(fighter, level(fighter) + 3);
    if (fighter_landed(fighter)) land_with(fighter, 2, 52);
    anim_step_fighter(fighter);
}

// ---------------------------------------------------------------- the move directory

const FighterRoutine move0[] = {fighter_start_special_step<0, &strength_log>, fan_throw,
                                fighter_step_then_stand};
const FighterRoutine move1[] = {fighter_start_taunt_step<3>, fighter_step_then_stand};
const FighterRoutine move2[] = {strike_start, strike_ride<1>};
const FighterRoutine move3[] = {fighter_start_super_step<7, &level_log>, fighter_flash_at_cue_2_step<36, 54>,
                                flash_end_short, volley_fans, fighter_step_then_stand};
const FighterRoutine move4[] = {glide_start, glide_hop, glide_flight, fighter_step_then_stand};
const FighterRoutine move5[] = {rise_start, rise_flash, fighter_flash_end_step,
                                rise_slide, rise_glide, fighter_step_then_stand};
const FighterRoutine move6[] = {dive_start, hang_then<25, &strength_log>, dive_fall, dive_end};
const FighterRoutine move7[] = {spin_start, spin, fighter_step_then_stand};
// The order matters to the numbers used with go: steps 0 to 3 are the leap, flight, dive and
// stand, and steps 4 and 5 are the drop and its own stand, reached only through go(fighter, 4).
const FighterRoutine move8[] = {wall_dive_start,         wall_dive_flight, wall_dive_dive,
                                fighter_step_then_stand, wall_dive_drop,   fighter_step_then_stand};
const FighterRoutine move9[] = {air_super_start,        fighter_flash_at_cue_2_step<16, 26>,
                                fighter_flash_end_step, hang_then<49, &level_log>,
                                air_super_dive,         fighter_step_then_stand};
const FighterRoutine move10[] = {counter_start, strike_ride<5>};

FighterMovesLog moves_log{"fighter 20", 0, 0};
// Indexed by Fighter.move_number, so the order must match the numbers that fighter20_command_check
// sets: 9 and 6 for the air moves, 8 and 7 for the charged ones, 10 for the counter.
const FighterMove moves[] = {fighter_move(move0), fighter_move(move1), fighter_move(move2),
                             fighter_move(move3), fighter_move(move4), fighter_move(move5),
                             fighter_move(move6), fighter_move(move7), fighter_move(move8),
                             fighter_move(move9), fighter_move(move10)};

// One answer per move number, in the order of the moves table. The air dive (6) and air super (9)
// ask for the air, the fan and the volley for no shot out, and the counter (10) is never started
// this way.
const uint8_t cpu_ready[] = {READY_NO_SHOT,  READY_STOPS_ATTACK | READY_ANY_TIME,
                             READY_ANY_TIME, READY_NO_SHOT | READY_SUPER,
                             READY_ANY_TIME, READY_SUPER,
                             READY_IN_AIR,   READY_ANY_TIME,
                             READY_ANY_TIME, READY_IN_AIR | READY_SUPER,
                             READY_NEVER};
ModuleTableLog cpu_ready_log{"fighter 20's answers to the computer", 0};

// ---------------------------------------------------------------- throws

void ground_throw_start(Fighter* fighter) {
    FighterView* f = fv(fighter);
    next(fighter);
    if (f->throw_kind == 0) {
        anim_set_fighter(fighter, 2, 53);
    } else {
        f->faces_right ^= 1;
        f->opponent_on_right ^= 1;
        anim_set_fighter(fighter, 2, 54);
    }
    fighter_apply_frame_nudge(fighter);
}

void ground_throw_grab(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (f->frame_cue == 1) {
        next(fighter);
        // This path returns without stepping the animation, so the cue would stay set.
        // fighter20_throw_steps reads it straight after the step to decide who is placed on whom.
        f->frame_cue = 0;
        throw_grab(fighter, f->throw_kind == 0 ? 21 : 22);
        return;
    }
    if (f->frame_cue == 2) {
        if (f->throw_kind != 0) effect_impact_pair(fighter, 48, 0);
        f->frame_cue = 0;
    }
    anim_step_fighter(fighter);
    fighter_apply_frame_nudge(fighter);
}

void ground_throw_end(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (fighter_animation_ended(fighter)) {
        if (f->throw_kind != 0) f->faces_right ^= 1;
        fighter_return_to_stand(fighter);
        return;
    }
    anim_step_fighter(fighter);
    fighter_apply_frame_nudge(fighter);
}

void air_throw_start(Fighter* fighter) {
    next(fighter);
    // The throw starts from rest and falls under gravity of 0.5 alone, dropping any speed kept
    // from the jump.
    fighter_set_motion(fighter, FighterMotion{0, 0, 0, -0x8000});
}

// The fall with the victim; within 16 of the floor the slam bounces the thrower back and up.
void air_throw_fall(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (f->frame_cue == 0) {
        fighter_move_y(fighter);
        // The slam comes a little early: with the floor at 0, feet 15 pixels up already count
        // while 16 do not. This catches a fast fall before it passes through the floor.
        if (fighter_below_floor_by(fighter, -16)) {
            next(fighter);
            fighter_touch_down(fighter);
            // The touch down has just set the fighter on the floor; lifting it one pixel lets the
            // bounce of 3.0 back and 9.5 up begin off the floor.
            f->y_fixed = fighter_fixed_add(f->y_fixed, fighter_whole_pixels(1));
            fighter_launch(fighter, FighterMotion{-0x30000, 0, 0x98000, -0x8000});
            stage_shake(1);
            effect_impact_pair(fighter, 0, 0);
            anim_set_fighter(fighter, 2, 55);
        }
    }
    anim_step_fighter(fighter);
}

// The bounce waits until the cue: this step does not move the fighter, and the speeds set by the
// slam are applied after the throw is made.
void air_throw_grab(Fighter* fighter) {
    if (fighter_frame_cued(fighter)) {
        next(fighter);
        throw_grab(fighter, 47);
        return;
    }
    anim_step_fighter(fighter);
}

const FighterRoutine ground_throw_steps[] = {ground_throw_start, ground_throw_grab, ground_throw_end};
// The bounce after the slam lands and stands.
const FighterRoutine air_throw_steps[] = {air_throw_start, air_throw_fall, air_throw_grab,
                                          fighter_land_then_stand};
ModuleTableLog throw_steps_log{"fighter 20's throw steps", 0};

// ---------------------------------------------------------------- poses

void intro_start(Fighter* fighter) {
    const uint8_t opponent = fv(fighter_other(fighter))->character;
    next(fighter);
    // Animations 80 and 81 are kept for opponents 2 and 34; against others 36 plays.
    // fighter20_intro_pose tests the same two numbers, so a new special opponent must be added in
    // both places.
    anim_set_fighter(fighter, 0, opponent == 2 ? 80 : opponent == 34 ? 81 : 36);
}

const FighterRoutine intro_steps[] = {intro_start, fighter_intro_step};
ModuleTableLog intro_steps_log{"fighter 20's intro steps", 0};

void win_choose(Fighter* fighter) {
    next(fighter);
    anim_set_fighter(fighter, 0,
                     WIN_ANIMATIONS + fighter_table_value(win_animations, fv(fighter)->win_pose_draw,
                                                          &win_animations_log));
}

ModuleTableLog win_steps_log{"fighter 20's win pose", 0};

// ---------------------------------------------------------------- kind 177

// The owner's whole x plus ahead pixels toward its facing, whole y plus up pixels, each times the
// owner's scale and truncated; no fraction.
void shot_place_whole(Fighter* shot, Fighter* owner, float ahead, float up) {
    FighterView* s = fv(shot);
    const FighterView* p = fv(owner);
    // Truncated before the sign is applied, so both facings get the same reach: 98 pixels at scale
    // 0.75 is 73.5, cut to 73 on either side.
    const int32_t dx = int32_t(ahead * p->scale[0]);
    s->x_fixed = fighter_whole_pixels((p->x_fixed >> 16) + (p->faces_right ? dx : -dx));
    s->y_fixed = fighter_whole_pixels((p->y_fixed >> 16) + int32_t(up * p->scale[1]));
}

// A fan's look and draw: the owner's scale, palette and facing, view reach 16, blend 4 and 5.
void fan_look(Fighter* shot, Fighter* owner) {
    FighterView* s = fv(shot);
    fighter_shot_take_look(shot, owner);
    s->active = 1;
    memset(s->view_reach, 0x10, sizeof s->view_reach);
    s->blend_source = 4;
    s->blend_destination = 5;
    s->connected = 0;
}

// A plain fan flies level at 3.0, 4.0 or 5.0 pixels per frame by the shot's own strength. fan_look
// comes last and clears connected, so fan_end will not mistake old state for a hit.
void fan_init(Fighter* shot, Fighter* owner) {
    FighterView* s = fv(shot);
    memset(s->projectile_marks, 1, sizeof s->projectile_marks);
    hit_select_box_set_row(shot, 0);
    const uint32_t st = fighter_strength_index(shot, &strength_log);
    fighter_shot_animation(shot, owner, st);
    fighter_set_motion(shot,
                       FighterMotion{fighter_toward_facing(fv(owner)->faces_right, fan_speeds[st]), 0, 0, 0});
    shot_place_whole(shot, owner, 98.0f, 62.0f);
    fan_look(shot, owner);
}

// The flight: x by speed_x, then speed_y by accel_y and y by speed_y; below the owner's floor or
// out of view the fan ends.
void shot_fly(Fighter* shot, Fighter* owner) {
    FighterView* s = fv(shot);
    s->x_fixed = fighter_fixed_add(s->x_fixed, s->speed_x);
    s->speed_y = fighter_fixed_add(s->speed_y, s->accel_y);
    s->y_fixed = fighter_fixed_add(s->y_fixed, s->speed_y);
    // state[0] picks the entry of the shot's step table, so adding one moves from the flight (1)
    // to the end step (2), which runs on a later pass.
    if ((s->y_fixed >> 16) < fv(owner)->floor_y || !stage_object_in_view(shot)) ++s->state[0];
    anim_step_boxed(reinterpret_cast<Shot*>(shot));
}

void fan_main(Fighter* shot, Fighter* owner) {
    if (hit_hold_freeze_tick(shot)) return;
    shot_fly(shot, owner);
}

// A fan that hit falls away (back to its flight); one that fell or left gives its count back.
void fan_end(Object* object) {
    Fighter* shot = fighter_as_shot(object);
    FighterView* s = fv(shot);
    // A fan can come through here twice. After a hit it returns to step 1 with animation 3,
    // drifting back at 2.0 and falling; connected is cleared so that leaving the view or passing
    // the floor then reaches the release below. Without the clearing it would begin falling again
    // and its count would not be given back.
    if (s->connected) {
        s->state[0] = 1;
        s->connected = 0;
        fighter_shot_animation(shot, fighter_shot_owner(shot), 3);
        fighter_set_motion(shot, FighterMotion{s->faces_right ? -0x20000 : 0x20000, 0, 0x20000, -0x8000});
        return;
    }
    fighter_shot_release(shot);
    ++s->state[0];
}

template <uint32_t ANIMATION> void rider_init(Fighter* shot, Fighter* owner) {
    FighterView* s = fv(shot);
    const FighterView* p = fv(owner);
    hit_select_box_set_row(shot, 0);
    // 4 is a base to which the strength is added, giving animations 4, 5 or 6. Another value is
    // used as it stands, so the counter's 5 is the animation of a middle-strength strike.
    fighter_shot_animation(shot, owner,
                           ANIMATION == 4 ? 4 + fighter_strength_index(shot, &strength_log) : ANIMATION);
    s->x_fixed = p->x_fixed;
    s->y_fixed = p->y_fixed;
    s->depth_fixed = p->depth_fixed;
    fighter_shot_take_look(shot, owner);
    // Doubled after fighter_shot_take_look, since that gives the shot its owner's scale and would
    // undo an earlier change.
    s->scale[0] *= 2.0f;
    s->scale[1] *= 2.0f;
    s->active = 1;
    fighter_shot_glow(shot, 0x10);
}

// The rider lives only as long as its owner is still in the move that made it: state[2] 7 with the
// given move number, 2 for the strike and 10 for the counter. When that fails it stops being
// active and goes to its end step, yet it is still placed on the owner in that last frame.
void rider_follow(Fighter* shot, Fighter* owner, uint16_t move) {
    FighterView* s = fv(shot);
    const FighterView* p = fv(owner);
    if (!stage_object_in_view(shot)) {
        ++s->state[0];
    } else if (p->state[2] != 7 || p->move_number != move || p->special_move_flag ||
               fighter_animation_ended(shot)) {
        s->active = 0;
        ++s->state[0];
    }
    anim_step_boxed(reinterpret_cast<Shot*>(shot));
    s->x_fixed = p->x_fixed;
    s->y_fixed = p->y_fixed;
    s->depth_fixed = p->depth_fixed;
}

void rider_strike(Fighter* shot, Fighter* owner) {
    // While the owner is frozen the rider's own freeze is not ticked, because the first test
    // already decides the result. The counter's rider looks at its own freeze alone.
    if (fv(owner)->hold_freeze || hit_hold_freeze_tick(shot)) return;
    rider_follow(shot, owner, 2);
}

void rider_counter(Fighter* shot, Fighter* owner) {
    if (hit_hold_freeze_tick(shot)) return;
    rider_follow(shot, owner, 10);
}

// A rider's end gives its count back, and the owner's Fighter.projectile when it names the rider
// (it would else name a freed record, and the computer's "no shot out" would see one).
void rider_end(Object* object) {
    Fighter* shot = fighter_as_shot(object);
    FighterView* s = fv(shot);
    if (Fighter* owner = fighter_shot_owner(shot)) {
        FighterView* p = fv(owner);
        // The test keeps an already empty count from wrapping below 0.
        if (p->projectiles) --p->projectiles;
        if (p->projectile == static_cast<void*>(shot)) p->projectile = nullptr;
    }
    ++s->state[0];
}

void super_fan_launch(Fighter* shot, Fighter* owner, uint32_t index) {
    shot_place_whole(shot, owner, 98.0f, super_fan_heights[index]);
    fighter_set_motion(
        shot, FighterMotion{fighter_toward_facing(fv(owner)->faces_right, super_fan_speeds[index]), 0, 0, 0});
    fan_look(shot, owner);
    fv(shot)->action_timer = 180;
    fighter_attach_part_kind176(shot);
}

void super_fan_init(Fighter* shot, Fighter* owner) {
    FighterView* s = fv(shot);
    const uint8_t cue = fv(owner)->fighter20_fan_cue;
    // Turns the volley's cue into the table index: cue 1 gives 0, cue 2 gives 1, others 2. Cue 2
    // thus places a fan 52 pixels up, flying at 8.0.
    const uint32_t index = cue == 1 ? 0 : cue == 2 ? 1 : 2;
    const uint32_t l = fighter_strength_index(shot, &level_log);
    if (l == 2) {
        s->health = 1;
        s->health_shown = 1;
    }
    memset(s->projectile_marks, 0, sizeof s->projectile_marks);
    hit_select_box_set_row(shot, 0);
    // The first two fans use animations 7 to 9 by level and the third 10 or 11. At level 2 the
    // third is number 6 instead, whose big_fan_init sets animation 12 itself.
    fighter_shot_animation(shot, owner, (s->number == 2 ? 7 : 10) + l);
    super_fan_launch(shot, owner, index);
}

void big_fan_init(Fighter* shot, Fighter* owner) {
    FighterView* s = fv(shot);
    s->health = 1;
    s->health_shown = 1;
    memset(s->projectile_marks, 0, sizeof s->projectile_marks);
    hit_select_box_set_row(shot, 1);
    fighter_shot_animation(shot, owner, 12);
    // The index is fixed at 2 because this fan is thrown on the third cue: 24 pixels up at 10.0
    // per frame.
    super_fan_launch(shot, owner, 2);
}

// A super fan flies, and re-arms 2 frames after a hit that left it hits.
template <int32_t GROUP> void super_fan_main(Fighter* shot, Fighter* owner) {
    if (hit_hold_freeze_tick(shot)) return;
    // While the re-arm reports that it is at work the fan neither moves nor animates. GROUP is 0
    // for the ordinary super fans and 1 for the big one, the same numbers as their hit box rows.
    if (fighter_shot_rearm(shot, 2, GROUP)) return;
    shot_fly(shot, owner);
}

// These tables are run by Object.state[0]: set up, fly, end, free. fan_end depends on the order,
// since it writes 1 to go back to the flight.
const ObjectStepTable fan_steps = {fighter_shot_init_step<fan_init>, fighter_shot_step<fan_main>, fan_end,
                                   obj_step_free_shot};
const ObjectStepTable strike_rider_steps = {fighter_shot_init_step<rider_init<4>>,
                                            fighter_shot_step<rider_strike>, rider_end, obj_step_free_shot};
const ObjectStepTable super_fan_steps = {fighter_shot_init_step<super_fan_init>,
                                         fighter_shot_step<super_fan_main<0>>, fan_end, obj_step_free_shot};
const ObjectStepTable counter_rider_steps = {fighter_shot_init_step<rider_init<5>>,
                                             fighter_shot_step<rider_counter>, rider_end, obj_step_free_shot};
const ObjectStepTable big_fan_steps = {fighter_shot_init_step<big_fan_init>,
                                       fighter_shot_step<super_fan_main<1>>, fan_end, obj_step_free_shot};
// By Object.number: 4 has no steps.
const ObjectStepTable* const shot_steps[] = {
    &fan_steps, &strike_rider_steps,  &super_fan_steps, &super_fan_steps,
    nullptr,    &counter_rider_steps, &big_fan_steps};
ModuleTableLog shot_numbers_log{"fighter 20's shot numbers", 0};
ModuleTableLog shot_steps_log{"fighter 20's shot steps", 0};

const FighterModuleKind kinds[] = {{SHOT_KIND, fighter20_shot}};

} // namespace

// ---------------------------------------------------------------- the slots

Fighter* fighter20_shoot(Fighter* fighter, uint8_t number) {
    return fighter_shot_spawn(fighter, SHOT_KIND, number);
}

int32_t fighter20_aim_speed(Fighter* fighter, int32_t target) {
    // 0x2800000 is 640.0, so AIM_LEFT (448.0) becomes 192 pixels left of the scroll position, less
    // the fighter's own x. The sum is done in 64 bits so that it cannot overflow before it is
    // clamped.
    const int64_t d = int64_t(target) - 0x2800000 + stage_screen_view()->scroll_fixed - fv(fighter)->x_fixed;
    // The speed is 12/256 of the distance: 64 pixels away gives 3.0 per frame. From about 149
    // pixels on, the limit of 7.0 applies, so 192 pixels would give 9.0 and is cut to 7.0.
    const int64_t speed = 12 * (d / 256);
    return int32_t(speed > 0x70000 ? 0x70000 : speed < -0x70000 ? -0x70000 : speed);
}

void fighter20_shot(Object* object, uint32_t) {
    Fighter* shot = fighter_as_shot(object);
    // Tested first because the init and flight routines read the owner without checking it.
    if (fighter_shot_owner_gone(shot)) return;
    const uint8_t number = fv(shot)->number;
    const ObjectStepTable* steps =
        number < sizeof shot_steps / sizeof shot_steps[0] ? shot_steps[number] : nullptr;
    if (!steps) {
        fighter_table_index_refused(&shot_numbers_log, number, 7, "nothing runs");
        return;
    }
    obj_run_step_table(steps, object, &shot_steps_log);
}

void fighter20_setup(Fighter* fighter) {
    fighter_attach_parts_kind175(fighter);
}

void fighter20_win_pose(Fighter* fighter) {
    fighter_run_win_pose(fighter, win_choose, &win_steps_log);
}

void fighter20_intro_pose(Fighter* fighter) {
    FighterView* f = fv(fighter);
    const uint8_t opponent = fv(fighter_other(fighter))->character;
    // The winner of the previous count on this side goes straight to standing, except against
    // opponents 2 and 34, whose special intros play regardless.
    if (opponent != 2 && opponent != 34 && game_state_view()->winner_side == int8_t(f->side)) {
        fighter_return_to_stand(fighter);
        return;
    }
    fighter_run_table(intro_steps, f->state[3], &intro_steps_log, fighter);
}

void fighter20_ground_attack(Fighter* fighter) {
    fighter_run_ground_normals(normals, &ground_log, fighter);
}

void fighter20_command_check(Fighter* fighter) {
    FighterView* f = fv(fighter);
    // The first command that passes wins and returns, so the order is the priority: supers before
    // specials, then the taunt and the counter. The match is called ahead of the air and height
    // tests, so it is also made while the fighter stands; moving those tests in front would skip
    // it there.
    if (cmd_match(fighter, fighter_move_record(fighter, 9), air_super_command) && f->airborne &&
        at_least_up(fighter, 16) && fighter_meter_allows_super(fighter) && cmd_air_super_allowed(fighter)) {
        fighter_mark_super_start(fighter);
        f->move_number = 9;
        f->attacking = 1;
        cmd_take_punch_level(fighter, fighter_move_record(fighter, 9));
        return;
    }
    if (cmd_check_super(fighter, 5, glide_super_command, 0, cmd_take_kick_level)) return;
    if (cmd_check_super(fighter, 3, volley_command, 1, cmd_take_punch_level)) return;
    if (cmd_check_special(fighter, 0, fan_command, 1, cmd_take_punch_strength)) return;
    if (cmd_check_special(fighter, 2, strike_command, 0, cmd_take_punch_strength)) return;
    // The motion of the close strike again, but matched in the record of move 6, so the ground and
    // air versions keep their progress apart. The dive needs at least 22 pixels of height, the air
    // super 16.
    if (cmd_match(fighter, fighter_move_record(fighter, 6), strike_command) && f->airborne &&
        at_least_up(fighter, 22) && cmd_air_special_allowed(fighter)) {
        fighter_mark_special_start(fighter);
        f->move_number = 6;
        f->attacking = 1;
        cmd_take_punch_strength(fighter, fighter_move_record(fighter, 6));
        return;
    }
    struct Charge {
        uint16_t move;
        const uint16_t* steps;
        FighterMoveStart start;
    };
    for (const Charge& c : {Charge{8, wall_dive_command, cmd_take_punch_strength},
                            Charge{7, spin_command, cmd_take_kick_strength}}) {
        CommandInput* record = fighter_move_record(fighter, c.move);
        // A failed charge goes on to the next entry, so the wall dive's refusal does not keep the
        // spin from being tried.
        if (!cmd_match_charge(fighter, record, c.steps) || !fighter_may_start_special(fighter)) continue;
        fighter_mark_special_start(fighter);
        // The fighter turns to the opponent before the move begins. The wall dive depends on this,
        // as wall_dive_start chooses the side of its leap from the facing.
        f->faces_right = f->opponent_on_right;
        f->move_number = c.move;
        f->attacking = 1;
        c.start(fighter, record);
        // Read after the start routine cleared the record, as the move's way: always 0.
        if (c.move == 8) f->fighter20_comet_way = uint8_t(record->matched & 0xF);
        return;
    }
    if (cmd_check_special(fighter, 4, glide_command, 0, cmd_take_kick_strength)) return;
    if (cmd_check_taunt(fighter, 1)) return;
    cmd_check_counter_attack(fighter, 10);
}

int fighter20_cpu_move_ready(Fighter* fighter) {
    return fighter_cpu_ready(cpu_ready, &cpu_ready_log, fighter);
}

void fighter20_special_steps(Fighter* fighter) {
    fighter_run_move(moves, &moves_log, fighter);
}

void fighter20_throw_steps(Fighter* fighter) {
    FighterView* f = fv(fighter);
    // An attack_posture other than 0 means the air throw. Both tables run by state[3], and the
    // placing follows the step so that the pair is joined at the position the step has just
    // produced.
    if (f->attack_posture != 0) {
        fighter_run_table(air_throw_steps, f->state[3], &throw_steps_log, fighter);
        throw_place_victim(fighter);
        return;
    }
    fighter_run_table(ground_throw_steps, f->state[3], &throw_steps_log, fighter);
    // For throw_kind 0 the cue after the step decides who follows whom: without a cue the thrower
    // is placed, with one the thrower is set on the floor and the victim placed on it. The other
    // ground throw places the victim in both cases.
    if (f->throw_kind == 0 && f->frame_cue == 0) {
        throw_place_thrower(fighter);
        return;
    }
    if (f->throw_kind == 0) fighter_snap_to_floor(fighter);
    throw_place_victim(fighter);
}

const FighterDescriptor fighter20_descriptor =
    FIGHTER_DESCRIPTOR(20, fighter20_setup, fighter_start_normal_attack, nullptr, nullptr, nullptr);

const FighterModule fighter20_module = fighter_module(20, &fighter20_descriptor, kinds);
