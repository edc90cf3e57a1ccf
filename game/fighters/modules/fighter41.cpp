// Fighter 41: a projectile with a close hit box, a charged rise, a flight that leaves a trail, a
// dash that ends three ways by strength, a command grab with a pressed and a held follow-up, a
// catching stance (the engine's counter puts her into its catch), the taunt and the guard
// counter; supers: a held-punch storm of rising columns, a flying super with a jump finish, a
// top super continued by pressing a fixed sequence of buttons and its finisher; one throw in a
// punch and a kick form; two intros and a win pose chosen by the super that ended the round.
// Object kinds 263 (ten effect variants) and 264 (three shots).
#include "game/fighters/modules/fighter41.h"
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
#include "game/fighters/modules/module_steps.h"
#include "runtime/anim.h"
#include "runtime/gmath.h"
#include "runtime/gmem.h"
#include "runtime/objects.h"
#include "sound/gsnd.h"
#include "sound/gsnd_fighter.h"
#include <string.h>

namespace {

enum : uint32_t {
    EFFECT_KIND = 263,
    SHOT_KIND = 264,
};
enum : uint8_t {
    COLUMN = 1,
    FLYER = 2,
    AURA = 3,
    BURST = 4,
    TAKE_OFF = 5,
    TRAIL = 6,
    IMPACT = 7,
    LEAP_BURST = 8,
    CLOCK_GUARD = 9,
    DIVE_AURA = 10,
    PROJECTILE = 0,
    CLOSE_BOX = 1,
    STORM_BOX = 3,
};
ModuleTableLog strength_log{"fighter 41's strengths", 0};

uint32_t strength(Fighter* fighter) {
    return fighter_strength_index(fighter, &strength_log);
}
float rate_of(const FighterView* f) {
    float r;
    memcpy(&r, &f->animation_rate, sizeof r);
    return r;
}
void set_rate(FighterView* f, float r) {
    memcpy(&f->animation_rate, &r, sizeof r);
}
void meter_gain(Fighter* fighter, int32_t n) {
    fighter_meter_gain(fighter, n);
}
// A speed or an acceleration toward her back.
int32_t toward_back(Fighter* fighter, int32_t amount) {
    return fighter_toward_facing(fv(fighter)->faces_right, -amount);
}
void turn_round(Fighter* fighter) {
    fv(fighter)->faces_right ^= 1;
    fv(fighter)->opponent_on_right ^= 1;
}
void face_opponent(Fighter* fighter) {
    fv(fighter)->faces_right = fv(fighter)->opponent_on_right;
}
// The cue of the frame, cleared (acted on once).
uint8_t take_cue(Fighter* fighter) {
    const uint8_t cue = fv(fighter)->frame_cue;
    fv(fighter)->frame_cue = 0;
    return cue;
}

// ---------------------------------------------------------------- command data and tables

const uint16_t shot_command[] = {DOWN, DOWN_FORWARD, STEP_THEN_BUTTON | FORWARD, PUNCHES};
const uint16_t catch_command[] = {DOWN, DOWN_FORWARD, STEP_THEN_BUTTON | FORWARD, KICKS};
const uint16_t fly_command[] = {DOWN, DOWN_BACK, STEP_THEN_BUTTON | BACK, PUNCHES};
const uint16_t dash_command[] = {DOWN, DOWN_BACK, STEP_THEN_BUTTON | BACK, KICKS};
const uint16_t rise_command[] = {60, STEP_ANY | DOWN, STEP_ANY | STEP_THEN_BUTTON | UP, PUNCHES};
// The rotation's data as the matcher reads it; its last three bytes are the storm's frames.
const uint16_t grab_command[] = {2, PUNCHES, 0x3024, 0x003C};
const uint16_t storm_command[] = {DOWN,   DOWN_FORWARD, FORWARD, DOWN, STEP_THEN_BUTTON | DOWN_FORWARD,
                                  PUNCHES};
const uint16_t dive_command[] = {DOWN, DOWN_FORWARD, FORWARD, DOWN, STEP_THEN_BUTTON | DOWN_FORWARD, KICKS};
const uint16_t rave_command[] = {FORWARD, DOWN_FORWARD, DOWN, DOWN_BACK, BACK, STEP_THEN_BUTTON | FORWARD,
                                 KICKS};

const uint16_t punch_distances[] = {32, 44, 58};
const uint16_t kick_distances[] = {48, 48, 52};
const FighterMotion rise_speeds[] = {
    {0x10000, 0, 0x50000, -0x6000}, {0x18000, 0, 0x70000, -0x6000}, {0x1C000, 0, 0x90000, -0x6000}};
const FighterMotion fly_speeds[] = {{0xA0000, -0x400, 0x5000, -0x1000},
                                    {0xB0000, -0x400, 0x7000, -0x1000},
                                    {0xC0000, -0x400, 0xA000, -0x1000}};
const int16_t dash_frames[] = {22, 22, 32};
const int16_t dash_min_frames[] = {12, 12, 0};
const int16_t dash_reach[] = {112, 112, 64};
const uint8_t column_counts[] = {3, 4, 5};
const uint8_t storm_frames[] = {36, 48, 60};
const int32_t dive_lift[] = {0x5000, 0x8000, 0xA000};
// The press each continuation of move 8 needs; 0 is the finisher's turn.
const uint16_t rave_buttons[] = {LIGHT_PUNCH, LIGHT_PUNCH, LIGHT_KICK, LIGHT_KICK, MEDIUM_PUNCH,
                                 MEDIUM_KICK, HEAVY_PUNCH, HEAVY_KICK, 0};
ModuleTableLog rave_log{"fighter 41's sequence buttons", 0};

// ---------------------------------------------------------------- normals

void stand_punch_choice(Fighter* fighter) {
    next(fighter);
    const uint32_t s = strength(fighter);
    fighter_start_attack(fighter, 2u * s + (fv(fighter)->distance >= punch_distances[s] ? 1u : 0u));
}

void stand_kick_choice(Fighter* fighter) {
    FighterView* f = fv(fighter);
    next(fighter);
    const uint32_t s = strength(fighter);
    if (s == 1 && (f->held_for_moves & FORWARD)) {
        go(fighter, 2);
        f->speed_x = 0x10000;
        f->accel_x = 0;
        fighter_move_x_facing(fighter);
        fighter_start_attack(fighter, 30);
        return;
    }
    fighter_start_attack(fighter, 6u + 2u * s + (f->distance >= kick_distances[s] ? 1u : 0u));
}

// The forward medium kick steps ahead on frames of cue 1.
void forward_kick_step(Fighter* fighter) {
    fighter_attack_step(fighter);
    if (fv(fighter)->frame_cue == 1) fighter_move_x_facing(fighter);
}

void crouch_punch_choice(Fighter* fighter) {
    FighterView* f = fv(fighter);
    next(fighter);
    const uint32_t s = strength(fighter);
    if (s == 2) {
        go(fighter, 2);
        f->speed_x = 0xC0000;
        f->accel_x = -0x3C000;
    }
    fighter_start_attack(fighter, 12 + s);
}

// The heavy crouching punch slides on frames of cue 1 until its speed has run out.
void slide_punch_step(Fighter* fighter) {
    FighterView* f = fv(fighter);
    fighter_attack_step(fighter);
    if (f->frame_cue != 1) return;
    if (f->speed_x < 0) {
        f->speed_x = 0;
        f->accel_x = 0;
    }
    fighter_move_x_facing(fighter);
}

const FighterRoutine stand_punch_steps[] = {stand_punch_choice, fighter_attack_step};
const FighterRoutine stand_kick_steps[] = {stand_kick_choice, fighter_attack_step, forward_kick_step};
const FighterRoutine crouch_punch_steps[] = {crouch_punch_choice, fighter_attack_step, slide_punch_step};
const FighterRoutine crouch_kick_steps[] = {fighter_crouch_kick_choice, fighter_attack_step};
ModuleTableLog ground_log{"fighter 41's ground attacks", 0};
const FighterNormals normals = {fighter_move(stand_punch_steps), fighter_move(stand_kick_steps),
                                fighter_move(crouch_punch_steps), fighter_move(crouch_kick_steps),
                                fighter_air_steer_step};

// ---------------------------------------------------------------- move 0: the projectile

void shot_start(Fighter* fighter) {
    fv(fighter)->wind_slice_out = 0;
    fighter_start_special(fighter, 3, &strength_log);
}

void shot_throw(Fighter* fighter) {
    anim_step_fighter(fighter);
    const uint8_t cue = take_cue(fighter);
    if (cue == 1) {
        fighter41_spawn_shot(fighter, PROJECTILE, 0);
        fv(fighter)->wind_slice_out = 1;
    }
    if (cue == 2) fighter41_spawn_shot(fighter, CLOSE_BOX, 0);
    if (cue == 4) next(fighter);
}

// ---------------------------------------------------------------- move 1: the charged rise

void rise_start(Fighter* fighter) {
    fighter_set_motion(fighter,
                       fighter_table_value(rise_speeds, fv(fighter)->attack_strength, &strength_log));
    fighter_mirror_speed_x(fighter);
    fighter_start_special(fighter, 6, &strength_log);
}

void rise_take_off(Fighter* fighter) {
    anim_step_fighter(fighter);
    fighter_apply_frame_nudge(fighter);
    if (fv(fighter)->frame_cue) return;
    next(fighter);
    fv(fighter)->airborne = 1;
}

void rise_up(Fighter* fighter) {
    anim_step_fighter(fighter);
    fighter_update_object_move(fighter);
    if (fv(fighter)->speed_y > 0) return;
    next(fighter);
    anim_set_fighter(fighter, 2, 9 + strength(fighter));
}

// Falls until the floor: then airborne 0, the attack over and animation (2, n).
void fall_to(Fighter* fighter, uint32_t n) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    fighter_move_y(fighter);
    if (!fighter_landed(fighter)) return;
    next(fighter);
    f->airborne = 0;
    fighter_snap_to_floor(fighter);
    f->attacking = 0;
    anim_set_fighter(fighter, 2, n);
}

void rise_fall(Fighter* fighter) {
    fall_to(fighter, 12 + strength(fighter));
}

// ---------------------------------------------------------------- moves 2 and 11: the flights

void fly_start(Fighter* fighter) {
    fighter_set_motion(fighter, fighter_table_value(fly_speeds, fv(fighter)->attack_strength, &strength_log));
    fighter_mirror_speed_x(fighter);
    fighter_start_special(fighter, 15, &strength_log);
}

void fly_take_off(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    if (f->frame_cue == 2) {
        f->frame_cue = 0;
        fighter41_spawn_effect(fighter, BURST, 0);
    }
    if (f->frame_cue != 1) return;
    next(fighter);
    f->frame_cue = 0;
    f->airborne = 1;
    gsnd_fighter_common_sound(fighter, 84);
    gsnd_fighter_common_sound(fighter, 48);
    fighter41_spawn_effect(fighter, TAKE_OFF, 0);
    f->trail_wait = 1;
    f->trail_left = 3;
}

// A trail piece a frame: items 2, 1, then 0 from then on (a wait of 1 or below has run out).
void lay_trail(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (f->trail_wait > 1) {
        --f->trail_wait;
        return;
    }
    f->trail_wait = 1;
    if (f->trail_left) --f->trail_left;
    fighter41_spawn_effect(fighter, TRAIL, f->trail_left);
}

void trail_ahead(Fighter* fighter) {
    for (uint8_t item = 3; item < 6; ++item)
        fighter41_spawn_effect(fighter, TRAIL, item);
}

void fly(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    fighter_move_and_land_test(fighter);
    if (f->connected && f->attack_strength == 2) {
        go(fighter, 5);
        f->accel_x = toward_back(fighter, 0x10000);
        anim_set_fighter(fighter, 2, 21);
        return;
    }
    if (fighter_landed(fighter)) {
        next(fighter);
        f->airborne = 0;
        fighter_snap_to_floor(fighter);
        f->attacking = 0;
        f->accel_x = toward_back(fighter, 0x18000);
        anim_set_fighter(fighter, 2, 18 + strength(fighter));
        return;
    }
    lay_trail(fighter);
}

void fly_landing(Fighter* fighter) {
    FighterView* f = fv(fighter);
    fighter_move_x(fighter);
    anim_step_fighter(fighter);
    switch (f->frame_cue) {
    case 1:
        next(fighter);
        f->speed_x = 0;
        f->accel_x = 0;
        return;
    case 2:
        f->frame_cue = 0;
        trail_ahead(fighter);
        return;
    case 3:
        f->frame_cue = 0;
        fighter41_spawn_effect(fighter, TAKE_OFF, 1);
        return;
    case 4:
        lay_trail(fighter);
        return;
    default:
        return;
    }
}

void fly_hit_landing(Fighter* fighter) {
    FighterView* f = fv(fighter);
    fighter_move_x(fighter);
    anim_step_fighter(fighter);
    if (f->frame_cue == 1) {
        f->frame_cue = 0;
        f->speed_x = 0;
        f->accel_x = 0;
        f->airborne = 0;
        fighter_snap_to_floor(fighter);
        fighter41_spawn_effect(fighter, TAKE_OFF, 1);
    } else if (f->frame_cue == 2) {
        go(fighter, 4);
        f->frame_cue = 0;
        trail_ahead(fighter);
    }
}

void counter_start(Fighter* fighter) {
    next(fighter);
    fighter_set_motion(fighter, {0xA0000, 0, 0x5000, -0x1000});
    fighter_mirror_speed_x(fighter);
    anim_set_fighter(fighter, 2, 77);
}

void counter_fly(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    if (!fighter_move_and_land_test(fighter)) {
        lay_trail(fighter);
        return;
    }
    next(fighter);
    f->airborne = 0;
    fighter_snap_to_floor(fighter);
    f->attacking = 0;
    f->accel_x = toward_back(fighter, 0xC000);
    anim_set_fighter(fighter, 2, 78);
}

// ---------------------------------------------------------------- move 3: the dash

void dash_start(Fighter* fighter) {
    FighterView* f = fv(fighter);
    f->accel_x = 0;
    f->speed_x = fighter_toward_facing(f->faces_right, 0x68000);
    f->action_timer = fighter_table_value(dash_frames, f->attack_strength, &strength_log);
    f->action_timer_2 = fighter_table_value(dash_min_frames, f->attack_strength, &strength_log);
    if (f->attack_strength == 2) f->cancel_blocked = 1;
    fighter_start_special(fighter, 22, &strength_log);
    gsnd_fighter_common_sound(fighter, 62);
}

int32_t distance_to_opponent(Fighter* fighter) {
    const int32_t d = int32_t(fv(fighter)->x) - int32_t(fv(fighter_other(fighter))->x);
    return d < 0 ? -d : d;
}

void dash_run(Fighter* fighter) {
    FighterView* f = fv(fighter);
    const uint32_t s = strength(fighter);
    if (distance_to_opponent(fighter) > dash_reach[s] || f->action_timer_2 != 0) {
        anim_step_fighter(fighter);
        fighter_move_x(fighter);
        if (f->action_timer_2 > 0) --f->action_timer_2;
        if (f->action_timer > 1) {
            --f->action_timer;
            return;
        }
        f->action_timer = 0;
        next(fighter);
        f->accel_x = toward_back(fighter, 0x8000);
        anim_set_fighter(fighter, 2, 28 + s);
        return;
    }
    switch (s) {
    case 0:
        go(fighter, 3);
        f->airborne = 1;
        fighter_set_motion(fighter, {0x60000, -0x4000, 0x60000, -0x8000});
        fighter_mirror_speed_x(fighter);
        anim_set_fighter(fighter, 2, 25);
        effect_jump_dust(fighter);
        gsnd_fighter_common_sound(fighter, 60);
        return;
    case 1:
        next(fighter);
        f->accel_x = toward_back(fighter, 0x8000);
        anim_set_fighter(fighter, 2, 29);
        return;
    default:
        go(fighter, 4);
        f->speed_x = fighter_toward_facing(f->faces_right, 0xA8000);
        anim_set_fighter(fighter, 2, 27);
        f->draw_mode = 0x20;
        set_rate(f, 0.9f);
        gsnd_fighter_sound(fighter, 6);
        gsnd_fighter_sound(fighter, 42);
        return;
    }
}

void dash_stop(Fighter* fighter) {
    FighterView* f = fv(fighter);
    fighter_move_x(fighter);
    anim_step_fighter(fighter);
    if (f->frame_cue != 1) return;
    go(fighter, 5);
    f->speed_x = 0;
    f->accel_x = 0;
}

void dash_over(Fighter* fighter) {
    FighterView* f = fv(fighter);
    fighter_move_and_land_test(fighter);
    anim_step_fighter(fighter);
    if (f->frame_cue == 1) {
        f->frame_cue = 0;
        fighter41_spawn_effect(fighter, LEAP_BURST, 0);
    }
    if (!fighter_landed(fighter)) return;
    go(fighter, 5);
    f->draw_mode = 0;
    set_rate(f, 1.0f);
    f->airborne = 0;
    fighter_snap_to_floor(fighter);
    gsnd_common64_65(fighter);
    effect_impact_small(fighter, 0, 0);
    anim_set_fighter(fighter, 2, 31 + strength(fighter));
}

void dash_through(Fighter* fighter) {
    FighterView* f = fv(fighter);
    fighter_move_x(fighter);
    anim_step_fighter(fighter);
    switch (f->frame_cue) {
    case 1: {
        const float r = rate_of(f) - 0.1f;
        set_rate(f, r < 0.1f ? 0.1f : r);
        f->draw_mode = 0x20;
        return;
    }
    case 2: {
        const float r = rate_of(f) + 0.2f;
        set_rate(f, r > 1.0f ? 1.0f : r);
        f->draw_mode = 0x20;
        return;
    }
    case 3:
        f->frame_cue = 0;
        f->speed_x = 0;
        f->accel_x = 0;
        f->draw_mode = 0;
        set_rate(f, 1.0f);
        gsnd_fighter_common_sound(fighter, 75);
        if (f->at_wall == (f->faces_right ? 2 : 1)) f->pass_through = 1;
        return;
    case 4:
        // The computer's grab from the dash: a mark up to its level, one time in four.
        if (fighter_is_human(fighter) || f->frame_mark == 0 || f->frame_mark > int8_t(f->level)) return;
        f->frame_mark = 0;
        if (matchobj_random() & 3) return;
        f->move_number = 4;
        go(fighter, 0);
        face_opponent(fighter);
        return;
    case 8:
        turn_round(fighter);
        fighter41_move_end(fighter);
        return;
    default:
        return;
    }
}

// ---------------------------------------------------------------- move 4: the command grab

void grab_start(Fighter* fighter) {
    FighterView* f = fv(fighter);
    next(fighter);
    f->action_timer_2 = -1;
    f->attacking = 0;
    anim_set_fighter(fighter, 2, 33);
}

void grab_try(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    if (f->frame_cue != 1) return;
    f->frame_cue = 0;
    if (!throw_check_ground(fighter, 48)) {
        next(fighter);
        anim_set_fighter(fighter, 2, 35);
        return;
    }
    go(fighter, 3);
    f->action_timer = 16;
    f->fighter41_grab_again = 0;
    f->fighter41_grab_held = 0;
    f->fighter41_grab_count = 0;
    meter_gain(fighter, 4);
    throw_hold_start(fighter, fighter_other(fighter));
    gsnd_own54_common79_43(fighter);
}

void grab_hold(Fighter* fighter) {
    FighterView* f = fv(fighter);
    const int held = fighter41_two_punches_held(fighter);
    if (f->action_timer > 0) {
        --f->action_timer;
        if (cmd_two_punches_again_pressed(fighter)) {
            f->fighter41_grab_again = 1;
            f->fighter41_grab_held = 0;
            f->fighter41_grab_count = 0;
            f->action_timer = 0;
        }
    } else if (f->fighter41_grab_again == 1 && f->fighter41_grab_held == 0) {
        if (!held) {
            f->fighter41_grab_held = 255;
        } else if (++f->fighter41_grab_count >= 7) {
            f->fighter41_grab_held = 1;
            f->fighter41_grab_count = 180;
        }
    }
    if (f->fighter41_grab_held == 1 && !held) f->fighter41_grab_count = 0;
    anim_step_fighter(fighter);
    throw_place_victim(fighter);
    switch (f->frame_cue) {
    case 4:
        f->frame_cue = 0;
        effect_after_images(fighter, 8);
        return;
    case 2:
        if (!fighter_is_human(fighter)) {
            f->fighter41_grab_again = (matchobj_random() & 3) == 0 ? 1 : 0;
            if (f->fighter41_grab_again) f->action_timer = 0;
        }
        if (f->fighter41_grab_again == 1) {
            f->frame_cue = 0;
            anim_set_fighter(fighter, 2, 34);
        }
        return;
    case 1:
        if (!fighter_is_human(fighter) && f->fighter41_grab_again == 1 && (matchobj_random() & 1)) {
            f->fighter41_grab_held = 1;
            f->fighter41_grab_count = 30;
        }
        f->frame_cue = 0;
        go(fighter, f->fighter41_grab_held == 1 ? 4 : 6);
        throw_grab(fighter, 48);
        return;
    default:
        return;
    }
}

// A human who lets go of two punches ends the held follow-up's count.
void grab_count_let_go(Fighter* fighter) {
    if (fighter_is_human(fighter) && !fighter41_two_punches_held(fighter))
        fv(fighter)->fighter41_grab_count = 0;
}

void grab_turn(Fighter* fighter) {
    FighterView* f = fv(fighter);
    grab_count_let_go(fighter);
    anim_step_fighter(fighter);
    if (f->frame_cue != 3) return;
    next(fighter);
    turn_round(fighter);
    f->frame_cue = 0;
    f->attacking = 1;
    anim_set_fighter(fighter, 2, 36);
    f->action_timer_2 = int16_t(f->frame_model);
    f->fighter41_effect_made = 0;
}

void grab_charge(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (f->fighter41_grab_count) --f->fighter41_grab_count;
    grab_count_let_go(fighter);
    anim_step_fighter(fighter);
    if (f->fighter41_grab_count == 0) {
        if (f->frame_cue != 1) return;
        f->frame_cue = 0;
        go(fighter, 7);
        f->action_timer_2 = 0;
        f->plain_hit = 1;
        anim_set_fighter(fighter, 2, 37);
        return;
    }
    if (f->fighter41_effect_made) return;
    f->fighter41_effect_made = 1;
    fighter41_spawn_effect(fighter, AURA, 1);
}

void grab_finish(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (f->frame_cue == 7) {
        f->action_timer_2 = int16_t(f->frame_model);
        f->frame_cue = 0;
    }
    if (fighter_animation_ended(fighter) || f->frame_cue == 8) {
        fighter41_move_end(fighter);
        fv(fighter_other(fighter))->juggle_count = 0;
        return;
    }
    anim_step_fighter(fighter);
    if (f->frame_cue == 1 && f->fighter41_grab_held != 1) {
        turn_round(fighter);
        f->frame_cue = 0;
    }
}

void grab_blow(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    if (f->frame_cue != 1) return;
    f->frame_cue = 0;
    go(fighter, 6);
    f->action_timer_2 = -1;
    effect_after_images(fighter, 8);
}

// ---------------------------------------------------------------- move 5: the catching stance

void catch_start(Fighter* fighter) {
    FighterView* f = fv(fighter);
    next(fighter);
    f->action_timer_2 = -1;
    meter_gain(fighter, 2);
    anim_set_fighter(fighter, 2, 38 + strength(fighter));
}

void step_next_on_cue_1(Fighter* fighter) {
    anim_step_fighter(fighter);
    if (fv(fighter)->frame_cue == 1) next(fighter);
}

void caught_leap(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    if (f->frame_cue == 2) {
        f->frame_cue = 0;
        effect_after_images(fighter, 8);
    }
    if (f->frame_cue != 1) return;
    next(fighter);
    f->airborne = 1;
    fighter_set_motion(fighter, {0x30000, 0, 0x50000, -0x8000});
    fighter_mirror_speed_x(fighter);
}

void caught_land(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    fighter_move_and_land_test(fighter);
    if (!fighter_landed(fighter)) return;
    next(fighter);
    f->airborne = 0;
    fighter_snap_to_floor(fighter);
    gsnd_common64_65(fighter);
    effect_impact_small(fighter, 0, 0);
    anim_set_fighter(fighter, 2, 44 + strength(fighter));
}

void caught_recover(Fighter* fighter) {
    anim_step_fighter(fighter);
    if (fv(fighter)->frame_cue != 1) return;
    next(fighter);
    fv(fighter)->action_timer_2 = int16_t(fv(fighter)->frame_model);
}

// ---------------------------------------------------------------- super 6: the storm

void punch_let_go(Fighter* fighter) {
    if (!(fv(fighter)->held_for_moves & PUNCHES)) fv(fighter)->action_timer = 0;
}

void storm_start(Fighter* fighter) {
    FighterView* f = fv(fighter);
    fighter_start_super(fighter, 47, &strength_log);
    f->action_timer = 60;
    f->storm_over = 0;
    f->fighter41_effect_made = 0;
    f->plain_hit = 1;
    punch_let_go(fighter);
}

void storm_flash(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    punch_let_go(fighter);
    if (f->frame_cue != 1) return;
    next(fighter);
    f->super_flash = 1;
    if (strength(fighter) == 2)
        effect_super_flash(fighter, -2, 70);
    else
        effect_super_flash(fighter, 3, 114);
}

void storm_flash_end(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    punch_let_go(fighter);
    if (f->frame_cue == 1) return;
    f->super_flash = 0;
    go(fighter, strength(fighter) == 2 ? 3 : 4);
    hit_set_stop_long(fighter);
}

void storm_charge(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    punch_let_go(fighter);
    if (f->action_timer > 0) --f->action_timer;
    if (f->frame_cue == 2 && f->action_timer != 0 && !f->fighter41_effect_made) {
        f->fighter41_effect_made = 1;
        fighter41_spawn_effect(fighter, AURA, 2);
        fighter41_spawn_effect(fighter, AURA, 3);
    }
    if (f->action_timer != 0) return;
    next(fighter);
    anim_set_fighter(fighter, 2, 50 + strength(fighter));
}

void storm_release(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    if (f->frame_cue != 1) return;
    const uint32_t level = strength(fighter);
    next(fighter);
    f->storm_hits = column_counts[level];
    f->action_timer = storm_frames[level];
    f->frame_cue = 0;
    f->action_timer_2 = 0;
    static const uint8_t low_items[] = {0, 3};
    static const uint8_t top_items[] = {1, 2, 4};
    if (level == 2)
        for (uint8_t item : top_items)
            fighter41_spawn_effect(fighter, COLUMN, item);
    else
        for (uint8_t item : low_items)
            fighter41_spawn_effect(fighter, COLUMN, item);
    fighter41_spawn_shot(fighter, STORM_BOX, 0);
}

void storm_hits(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    if (!f->frame_cue) return;
    f->frame_cue = 0;
    // The count ends at 1 or below (a loaded state can carry 0).
    if (f->storm_hits > 1) {
        --f->storm_hits;
        return;
    }
    f->storm_hits = 0;
    next(fighter);
    f->storm_over = 1;
    anim_set_fighter(fighter, 2, 53 + strength(fighter));
}

// ---------------------------------------------------------------- super 7: the dive

// The flash of a frame with a cue (tested before the step): r3 + 1, super_flash 1 and its effect.
void flash_on_any_cue(Fighter* fighter, int32_t back, int32_t up) {
    FighterView* f = fv(fighter);
    if (f->frame_cue) {
        next(fighter);
        f->super_flash = 1;
        effect_super_flash(fighter, back, up);
    }
    anim_step_fighter(fighter);
}

void dive_flash(Fighter* fighter) {
    flash_on_any_cue(fighter, 52, 72);
}

void dive_take_off(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    if (f->frame_cue != 1) return;
    const uint32_t level = strength(fighter);
    next(fighter);
    f->frame_cue = 0;
    f->airborne = 1;
    fighter_set_motion(fighter, {0xC0000, 0, dive_lift[level], -0x1000});
    fighter_mirror_speed_x(fighter);
    gsnd_fighter_sound(fighter, 32);
    fighter41_spawn_effect(fighter, DIVE_AURA, uint8_t(level));
}

void dive(Fighter* fighter) {
    FighterView* f = fv(fighter);
    fighter_move_and_land_test(fighter);
    anim_step_fighter(fighter);
    if (f->connected == 1 && strength(fighter) == 2 && f->frame_cue == 1) {
        f->frame_cue = 0;
        go(fighter, 7);
        f->accel_x = toward_back(fighter, 0x1000);
        f->airborne = 0;
        fighter_snap_to_floor(fighter);
        anim_set_fighter(fighter, 2, 62);
        return;
    }
    if (!fighter_landed(fighter)) return;
    next(fighter);
    f->airborne = 0;
    f->attacking = 0;
    f->accel_x = toward_back(fighter, 0x18000);
    fighter_snap_to_floor(fighter);
    anim_set_fighter(fighter, 2, 59 + strength(fighter));
}

void dive_slow(Fighter* fighter) {
    anim_step_fighter(fighter);
    fighter_move_x(fighter);
    if (fv(fighter)->frame_cue != 1) return;
    next(fighter);
    fighter_stop_x(fighter);
}

void dive_finish(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    if (f->frame_cue == 2) {
        f->frame_cue = 0;
        fighter_stop(fighter);
    } else {
        fighter_move_x(fighter);
    }
    if (f->frame_cue == 3) {
        f->frame_cue = 0;
        fv(fighter_other(fighter))->juggle_count = 0;
    }
    fighter_apply_frame_nudge(fighter);
    if (f->frame_cue != 1) return;
    next(fighter);
    f->airborne = 1;
    fighter_set_motion(fighter, {0x1C000, 0, 0x90000, -0x6000});
    fighter_mirror_speed_x(fighter);
}

void dive_jump(Fighter* fighter) {
    anim_step_fighter(fighter);
    fighter_update_object_move(fighter);
    if (fv(fighter)->speed_y > 0) return;
    next(fighter);
    anim_set_fighter(fighter, 2, 63);
}

void dive_jump_land(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    fighter_move_y(fighter);
    if (!fighter_landed(fighter)) return;
    go(fighter, 6);
    f->airborne = 0;
    f->attacking = 0;
    fighter_snap_to_floor(fighter);
    fighter_stop(fighter);
    anim_set_fighter(fighter, 2, 64);
}

// ---------------------------------------------------------------- supers 8 and 9: the sequence

void rave_start(Fighter* fighter) {
    FighterView* f = fv(fighter);
    next(fighter);
    f->rave_step = 0;
    f->rave_next = 0;
    f->attack_strength = 2;
    fighter_meter_pay_super(fighter);
    fighter_stop(fighter);
    anim_set_fighter(fighter, 2, 65);
}

// Its flash at the first cue; the animation steps meanwhile (else a first frame without a cue
// would wait for good).
void rave_flash(Fighter* fighter) {
    flash_on_any_cue(fighter, 0, 72);
}

void rave_charge(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    if (f->frame_cue != 1) return;
    next(fighter);
    f->frame_cue = 0;
    f->action_timer = 40;
    f->speed_x = 0x68000;
    f->accel_x = 0;
    fighter_mirror_speed_x(fighter);
}

void rave_run(Fighter* fighter) {
    FighterView* f = fv(fighter);
    fighter_move_x(fighter);
    anim_step_fighter(fighter);
    if (f->connected) {
        next(fighter);
        f->super_flash = 0;
        f->speed_x = gmath_div(f->speed_x, 4);
        hit_set_stop_long(fighter);
        anim_set_fighter(fighter, 2, 68);
        return;
    }
    if (f->action_timer > 1) {
        --f->action_timer;
        return;
    }
    f->action_timer = 0;
    go(fighter, 6);
    anim_set_fighter(fighter, 2, 67);
    gsnd_common64_65(fighter);
}

void rave_blows(Fighter* fighter) {
    FighterView* f = fv(fighter);
    fighter_move_x(fighter);
    anim_step_fighter(fighter);
    if (fighter_animation_ended(fighter)) {
        fighter_return_to_stand(fighter);
        return;
    }
    if (!fighter_is_human(fighter) && f->frame_mark == 2) {
        if (fighter_table_value(rave_buttons, f->rave_step, &rave_log) != 0) {
            f->rave_next = 1;
        } else {
            f->move_number = 9;
            go(fighter, 0);
            return;
        }
    }
    if (!f->rave_next) return;
    f->rave_next = 0;
    anim_set_fighter(fighter, 2, 69u + f->rave_step);
    ++f->rave_step;
}

void finisher_start(Fighter* fighter) {
    FighterView* f = fv(fighter);
    next(fighter);
    anim_set_fighter(fighter, 2, 66);
    f->plain_hit = 1;
    // The clock is held only with its guard, which gives it back should the finisher be cut off.
    if (fighter41_spawn_effect(fighter, CLOCK_GUARD, 0)) game_state_view()->clock_hold = -1;
    fighter_stop(fighter);
}

void finisher_blow(Fighter* fighter) {
    anim_step_fighter(fighter);
    if (fv(fighter)->frame_cue != 2) return;
    if (game_state_view()->clock_hold < 0) game_state_view()->clock_hold = 0;
    next(fighter);
}

// ---------------------------------------------------------------- the move directory

const FighterRoutine move0[] = {shot_start, shot_throw, fighter41_move_end};
const FighterRoutine move1[] = {rise_start, rise_take_off, rise_up, rise_fall, fighter41_move_end};
const FighterRoutine move2[] = {fly_start,   fly_take_off,       fly,
                                fly_landing, fighter41_move_end, fly_hit_landing};
const FighterRoutine move3[] = {dash_start, dash_run, dash_stop, dash_over, dash_through, fighter41_move_end};
const FighterRoutine move4[] = {grab_start, grab_try,    fighter41_move_end, grab_hold,
                                grab_turn,  grab_charge, grab_finish,        grab_blow};
const FighterRoutine move5[] = {catch_start, step_next_on_cue_1, fighter_step_then_stand, caught_leap,
                                caught_land, caught_recover,     fighter41_move_end};
const FighterRoutine move6[] = {storm_start,   storm_flash, storm_flash_end,   storm_charge,
                                storm_release, storm_hits,  fighter41_move_end};
const FighterRoutine move7[] = {fighter_start_super_step<56, &strength_log>,
                                dive_flash,
                                fighter_flash_end_step,
                                dive_take_off,
                                dive,
                                dive_slow,
                                fighter41_move_end,
                                dive_finish,
                                dive_jump,
                                dive_jump_land};
const FighterRoutine move8[] = {rave_start, rave_flash, fighter_flash_end_step, rave_charge,
                                rave_run,   rave_blows, fighter_step_then_stand};
const FighterRoutine move9[] = {finisher_start, finisher_blow, fighter41_move_end};
const FighterRoutine move10[] = {fighter_start_taunt_step<0>, fighter_step_then_stand};
const FighterRoutine move11[] = {counter_start, fly_take_off, counter_fly, fly_landing, fighter41_move_end};

FighterMovesLog moves_log{"fighter 41", 0, 0};
const FighterMove moves[] = {fighter_move(move0), fighter_move(move1),  fighter_move(move2),
                             fighter_move(move3), fighter_move(move4),  fighter_move(move5),
                             fighter_move(move6), fighter_move(move7),  fighter_move(move8),
                             fighter_move(move9), fighter_move(move10), fighter_move(move11)};

const uint8_t cpu_ready[] = {READY_NO_SHOT,
                             READY_ANY_TIME,
                             READY_ANY_TIME,
                             READY_ANY_TIME,
                             READY_STOPS_ATTACK | READY_ANY_TIME,
                             READY_STOPS_ATTACK | READY_ANY_TIME,
                             READY_NO_SHOT | READY_SUPER,
                             READY_SUPER,
                             READY_NO_SHOT | READY_TOP_SUPER,
                             READY_NEVER,
                             READY_STOPS_ATTACK | READY_ANY_TIME,
                             READY_NEVER};
ModuleTableLog cpu_ready_log{"fighter 41's answers to the computer", 0};

// ---------------------------------------------------------------- the throw

void throw_start(Fighter* fighter) {
    next(fighter);
    if (fv(fighter)->throw_kind) {
        anim_set_fighter(fighter, 2, 2);
        return;
    }
    turn_round(fighter);
    anim_set_fighter(fighter, 2, 1);
}

void throw_hold_step(Fighter* fighter) {
    FighterView* f = fv(fighter);
    const int kick = f->throw_kind != 0;
    if (f->frame_cue == 1) {
        next(fighter);
        f->frame_cue = 0;
        throw_grab(fighter, kick ? 74 : 73);
        return;
    }
    anim_step_fighter(fighter);
    if (f->frame_cue != 2) return;
    f->frame_cue = 0;
    if (kick) {
        throw_hit(fighter, 76);
        effect_hit_sparks_light(fighter, -36, 76);
        return;
    }
    throw_hit(fighter, 75);
    stage_shake(0);
    effect_impact_pair(fighter, 64, 0);
    gsnd_common52(fighter);
}

void throw_end(Fighter* fighter) {
    if (!fighter_animation_ended(fighter)) {
        anim_step_fighter(fighter);
        return;
    }
    if (fv(fighter)->throw_kind == 0) turn_round(fighter);
    fighter_return_to_stand(fighter);
}

const FighterRoutine throw_steps[] = {throw_start, throw_hold_step, throw_end};
ModuleTableLog throw_steps_log{"fighter 41's throw steps", 0};

// ---------------------------------------------------------------- poses

void intro_stand_up(Fighter* fighter) {
    FighterView* f = fv(fighter);
    fighter_set_levels(fighter, 1, 0, 0, 0);
    f->in_intro = 0;
    anim_set_fighter(fighter, 0, 0);
}

void intro_start(Fighter* fighter) {
    if (game_state_view()->winner_side == int8_t(fv(fighter)->side) && !fighter_opponent_is(fighter, 18)) {
        fighter_return_to_stand(fighter);
        return;
    }
    next(fighter);
    anim_set_fighter(fighter, 0, 36);
}

void intro_voice(Fighter* fighter) {
    if (fighter_intros_held()) return;
    next(fighter);
    gsnd_fighter_table_sound(fighter, fighter_opponent_is(fighter, 18) ? 1 : 0);
    anim_step_fighter(fighter);
}

void intro_play(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (fighter_animation_ended(fighter)) {
        intro_stand_up(fighter);
        return;
    }
    anim_step_fighter(fighter);
    if (f->frame_cue != 1) return;
    f->frame_cue = 0;
    if (fighter_opponent_is(fighter, 18))
        gsnd_fighter_table_sound(fighter, 2);
    else
        gsnd_fighter_sound(fighter, 48);
}

const FighterRoutine intro_steps[] = {intro_start, intro_voice, intro_play};

void intro22_start(Fighter* fighter) {
    next(fighter);
    anim_set_fighter(fighter, 0, 81);
}

void intro22_wait(Fighter* fighter) {
    if (fighter_intros_held()) return;
    next(fighter);
    fv(fighter)->action_timer = 194;
    gsnd_fighter_table_sound(fighter, 3);
}

void intro22_answer(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (f->action_timer > 0) --f->action_timer;
    if (f->action_timer == 0 && f->frame_cue == 1) {
        next(fighter);
        f->action_timer = 42;
        gsnd_fighter_sound(fighter, 9);
        anim_set_fighter(fighter, 0, 82);
        return;
    }
    anim_step_fighter(fighter);
}

void intro22_end(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (f->action_timer > 0) --f->action_timer;
    if (f->action_timer == 0 && fighter_animation_ended(fighter)) {
        intro_stand_up(fighter);
        return;
    }
    anim_step_fighter(fighter);
}

const FighterRoutine intro22_steps[] = {intro22_start, intro22_wait, intro22_answer, intro22_end};
ModuleTableLog intro_steps_log{"fighter 41's intro", 0};

void win_choose(Fighter* fighter) {
    FighterView* f = fv(fighter);
    const GameStateView* g = game_state_view();
    uint8_t variant = 0;
    if (g->round || g->final_round) {
        switch (f->fighter41_won_with) {
        case 6:
        case 8:
        case 9:
            variant = 3;
            anim_set_fighter(fighter, 0, 47);
            break;
        case 7:
            variant = 2;
            anim_set_fighter(fighter, 0, 46);
            break;
        default:
            variant = 1;
            f->action_timer_2 = 60;
            anim_set_fighter(fighter, 0, 45);
            break;
        }
    } else {
        f->action_timer = 3;
        f->action_timer_2 = 60;
        anim_set_fighter(fighter, 0, 44);
    }
    f->number = variant;
    next(fighter);
    f->win_step = 0;
    f->fighter41_won_with = 0;
}

void win_plain(Fighter* fighter) { // variant 0
    FighterView* f = fv(fighter);
    if (f->action_timer_2 > 0) --f->action_timer_2;
    if (f->win_step == 0) {
        anim_step_fighter(fighter);
        if (f->frame_cue != 1) return;
        f->frame_cue = 0;
        if (f->action_timer > 1) {
            --f->action_timer;
            return;
        }
        f->action_timer = 0;
        f->win_step = 1;
        anim_set_fighter(fighter, 0, 83);
        return;
    }
    if (f->action_timer_2 > 0) {
        anim_step_fighter(fighter);
        return;
    }
    fighter_step_mark_pose_end(fighter);
}

void win_second(Fighter* fighter) { // variant 1
    FighterView* f = fv(fighter);
    if (f->win_step == 0) {
        anim_step_fighter(fighter);
        if (f->frame_cue != 1) return;
        f->frame_cue = 0;
        f->win_step = 1;
        f->action_timer_2 = 42;
        return;
    }
    if (f->action_timer_2 > 0) {
        --f->action_timer_2;
        anim_step_fighter(fighter);
        return;
    }
    fighter_step_mark_pose_end(fighter);
}

void win_flyer(Fighter* fighter) { // variant 2
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    if (f->win_step == 0) {
        if (f->frame_cue != 1) return;
        f->action_timer = 180;
        f->win_step = 1;
        f->win_effect_over = 0;
        fighter41_spawn_effect(fighter, FLYER, 0);
        return;
    }
    if (!f->win_effect_over && f->action_timer > 0) {
        --f->action_timer;
        return;
    }
    fighter_mark_pose_end(fighter);
}

void win_aura(Fighter* fighter) { // variant 3
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    switch (f->win_step) {
    case 0:
        if (f->frame_cue != 1) return;
        f->action_timer = 48;
        f->win_step = 1;
        fighter41_spawn_effect(fighter, AURA, 0);
        return;
    case 1:
        if (f->action_timer > 0 && --f->action_timer > 0) return;
        anim_set_fighter(fighter, 0, 84);
        f->win_step = 2;
        return;
    case 2:
        if (f->frame_cue != 1) return;
        f->action_timer = 144;
        f->win_step = 3;
        return;
    default:
        if (f->action_timer > 0) --f->action_timer;
        if (f->action_timer == 0 && fighter_animation_ended(fighter)) fighter_mark_pose_end(fighter);
        return;
    }
}

const FighterRoutine win_variants[] = {win_plain, win_second, win_flyer, win_aura};
ModuleTableLog win_variants_log{"fighter 41's win poses", 0};

void win_by_variant(Fighter* fighter) {
    fighter_run_table(win_variants, fv(fighter)->number, &win_variants_log, fighter);
}

const FighterRoutine win_steps[] = {fighter_next_face_opponent, fighter_next_unless_slowed, win_choose,
                                    win_by_variant};
ModuleTableLog win_steps_log{"fighter 41's win pose", 0};

// ---------------------------------------------------------------- kind 263: the effects

ModuleTableLog effect_log{"fighter 41's effects", 0};
ModuleTableLog effect_variants_log{"fighter 41's effect variants", 0};
ModuleTableLog effect_items_log{"fighter 41's effect items", 0};
ModuleTableLog column_stages_log{"fighter 41's column stages", 0};
ModuleTableLog flyer_stages_log{"fighter 41's flying object stages", 0};
ModuleTableLog landing_log{"fighter 41's landing points", 0};

const uint8_t column_rising[] = {16, 25, 27, 29, 31};
const uint8_t column_closing[] = {24, 26, 28, 30, 32};
struct Offset {
    int8_t dx, dy;
};
const Offset aura_offsets[] = {{-30, 74}, {36, 62}, {8, 70}, {-23, 69}};
const int8_t trail_offsets[] = {48, 48, 48, -48, -64, -72};
const float trail_scales[] = {1.0f, 0.8f, 0.6f, 0.8f, 0.6f, 0.4f};
// Where the flying object comes down, by the opponent's character: the first table, then the one
// used when the first point lies out of view.
const Offset landing_points[2][48] = {
    {{42, 4}, {42, 4}, {42, 0},  {52, 0},  {74, 4}, {50, 0}, {55, 5}, {64, 4}, {54, 0}, {48, 4},
     {56, 0}, {44, 4}, {36, 0},  {44, 4},  {36, 0}, {42, 4}, {59, 0}, {42, 2}, {42, 3}, {50, 1},
     {39, 0}, {49, 2}, {48, 0},  {-21, 0}, {68, 2}, {58, 0}, {49, 2}, {49, 2}, {28, 0}, {50, 0},
     {38, 0}, {42, 2}, {48, 3},  {36, 1},  {42, 0}, {53, 0}, {48, 0}, {48, 0}, {40, 0}, {63, 4},
     {42, 0}, {46, 0}, {-22, 0}, {41, 2},  {34, 0}, {44, 4}, {55, 1}, {37, 0}},
    {{16, 6}, {16, 6}, {7, 3},  {18, 2}, {31, 21}, {10, 3}, {16, 17}, {21, 15}, {30, 3}, {26, 5},
     {3, 9},  {20, 0}, {7, 0},  {13, 9}, {13, 0},  {16, 7}, {32, 0},  {12, 0},  {12, 1}, {14, 2},
     {16, 2}, {6, 3},  {7, 2},  {8, 17}, {18, 21}, {18, 0}, {18, 4},  {12, 4},  {0, 0},  {17, 1},
     {8, 0},  {12, 0}, {18, 6}, {0, 7},  {5, 2},   {25, 1}, {12, 0},  {12, 3},  {8, 0},  {25, 25},
     {17, 4}, {30, 3}, {0, 0},  {17, 8}, {12, 0},  {13, 9}, {18, 0},  {6, 0}}};
const uint8_t shot_impacts[] = {IMPACT, IMPACT, 255, 255};
ModuleTableLog impacts_log{"fighter 41's shot impacts", 0};

Fighter* owner_of(Object* object) {
    return fighter_object_owner(object);
}
uint8_t item_of(Object* object, uint8_t count) {
    const uint8_t item = view(object)->item;
    if (item < count) return item;
    fighter_table_index_refused(&effect_items_log, item, count, "the last entry is used");
    return uint8_t(count - 1);
}
// Fixed16 pixels times a scale.
int32_t scaled(int32_t pixels, float scale) {
    return fighter_scaled_pixels(float(pixels), scale);
}
// x moved by dx pixels (times scale) toward her back when she faces right; ahead when left.
uint32_t behind(uint32_t x, int32_t dx, float scale, uint8_t faces_right) {
    const int32_t d = scaled(dx, scale);
    return uint32_t(fighter_fixed_add(int32_t(x), faces_right ? -d : d));
}
// Byte 12 of her current animation frame (0 without a frame in game memory).
uint8_t frame_byte_12(Fighter* owner) {
    const uint8_t* frame = static_cast<const uint8_t*>(fv(owner)->frame);
    return frame && gmem_holds_data(frame + 12, 1) ? frame[12] : 0;
}
void place_at_owner(Object* object, Fighter* owner) {
    fighter_object_take_place(object, owner);
}
// The common init: the object's next slot, shown, her look, animation n, blend (4, 1).
void effect_start(Object* object, uint32_t n) {
    fighter_object_start(object, owner_of(object), n, 1);
    view(object)->active = 1;
}
void effect_hide_end(Object* object) {
    view(object)->active = 0;
    ++view(object)->substate;
}
void effect_step_free_at_end(Object* object) {
    anim_step_object(object);
    if (fighter_object_animation_ended(object)) obj_free(object);
}

// Variants 4, 5 and 8: freed at the animation's end or once she has left the special state.
void effect_main(Object* object) {
    anim_step_object(object);
    if (fighter_object_animation_ended(object) || !fighter_levels_are(owner_of(object), 0, 7))
        obj_free(object);
}

// ---- variant 1, the column

int column_ends(Fighter* owner) {
    const FighterView* p = fv(owner);
    if (p->special_move_flag || p->state[0] != 1 || p->state[1] != 0) return 1;
    if (p->state[2] == 7) return 1;
    return p->state[2] == 8 && (p->move_number != 6 || p->state[3] <= 1);
}
void column_follow(Object* object, Fighter* owner) {
    if (fighter_levels_are(owner, 0, 8) && fv(owner)->move_number == 6) place_at_owner(object, owner);
}
void column_stage1(Object* object);
void column_rise(Object* object) {
    ObjectView* o = view(object);
    Fighter* owner = owner_of(object);
    place_at_owner(object, owner);
    if (o->timer <= 3) {
        ++o->timer;
        for (int i = 0; i < 2; ++i)
            o->scale[i] = fv(owner)->scale[i] * 0.25f * float(o->timer);
    }
    if (fv(owner)->storm_over == 1) {
        o->stage = 1;
        column_stage1(object);
        return;
    }
    anim_step_object(object);
}
void column_stage1(Object* object) {
    ObjectView* o = view(object);
    Fighter* owner = owner_of(object);
    column_follow(object, owner);
    anim_step_object(object);
    if (!fighter_object_animation_ended(object)) return;
    o->stage = 2;
    o->timer = 0;
    fighter_object_animation(object, owner, fighter_table_value(column_closing, o->item, &effect_items_log));
}
void column_close(Object* object) {
    column_follow(object, owner_of(object));
    effect_step_free_at_end(object);
}
const ObjectStep column_stages[] = {column_rise, column_stage1, column_close};
void column_main(Object* object) {
    Fighter* owner = owner_of(object);
    if (column_ends(owner)) {
        effect_hide_end(object);
        return;
    }
    if (fv(owner)->hold_freeze) return;
    obj_run_stage(column_stages, object, &column_stages_log);
}
void column_init(Object* object) {
    effect_start(object, fighter_table_value(column_rising, view(object)->item, &effect_items_log));
    view(object)->timer = 0;
    column_main(object);
}

// ---- variant 2, the flying object

// The landing target from table t at the opponent's character: (x, y) in whole pixels.
void landing_target(Object* object, Fighter* opponent, int t) {
    ObjectView* o = view(object);
    const FighterView* p = fv(opponent);
    const Offset at = fighter_table_value(landing_points[t], p->character, &landing_log);
    const int32_t dx = int32_t(float(at.dx) * p->scale[0]);
    o->timer = int16_t(p->faces_right ? p->x - dx : p->x + dx);
    o->second_timer = int16_t(p->y + int32_t(float(at.dy) * p->scale[1]));
}
void flyer_run(Object* object);
void flyer_init(Object* object) {
    ObjectView* o = view(object);
    Fighter* owner = owner_of(object);
    Fighter* opponent = fighter_other(owner);
    const FighterView* p = fv(owner);
    effect_start(object, 20);
    memset(o->view_reach, 0x10, sizeof o->view_reach);
    // The first point, tried in view; the second one when it is not.
    landing_target(object, opponent, 0);
    o->whole_x = o->timer;
    o->x_fraction = 0;
    o->whole_y = o->second_timer;
    o->y_fraction = 0;
    if (!stage_object_in_view(object)) landing_target(object, opponent, 1);
    // The start, ahead of her and up.
    const int32_t ahead = scaled(44, p->scale[0]);
    const int32_t start_x = fighter_fixed_add(p->x_fixed, p->faces_right ? ahead : -ahead);
    o->place_x = uint32_t(start_x);
    o->place_y = uint32_t(fighter_fixed_add(p->y_fixed, scaled(92, p->scale[1])));
    const int32_t target_x = int32_t(o->timer) * 65536;
    const int ahead_of_start = p->faces_right ? target_x > start_x : target_x < start_x;
    if (!ahead_of_start)
        landing_target(object, opponent,
                       fighter_opponent_is(owner, 23) || fighter_opponent_is(owner, 42) ? 1 : 0);
    o->flight_speed_y = 0x49000;
    o->flight_accel_y = -0x3000;
    o->flight_speed_x = int32_t(uint32_t(int32_t(o->timer) * 65536) - uint32_t(start_x)) >> 6;
    o->blend_destination = 5;
    flyer_run(object);
}
void flyer_flight(Object* object) {
    ObjectView* o = view(object);
    Fighter* owner = owner_of(object);
    anim_step_object(object);
    o->place_x = uint32_t(fighter_fixed_add(int32_t(o->place_x), o->flight_speed_x));
    o->place_y = uint32_t(fighter_fixed_add(int32_t(o->place_y), o->flight_speed_y));
    o->flight_speed_y = fighter_fixed_add(o->flight_speed_y, o->flight_accel_y);
    if (o->whole_y < o->second_timer) {
        o->stage = 1;
        o->whole_y = o->second_timer;
        o->y_fraction = 0;
        fighter_object_animation(object, owner, 21);
    } else if (o->whole_y < fv(owner)->y) {
        o->stage = 1;
        o->place_y = uint32_t(fv(owner)->y_fixed);
        fighter_object_animation(object, owner, 21);
    }
}
void flyer_landed(Object* object) {
    ObjectView* o = view(object);
    anim_step_object(object);
    if (!fighter_object_animation_ended(object)) return;
    o->stage = 2;
    o->timer = 180;
    fv(owner_of(object))->win_effect_over = 1;
}
void flyer_rest(Object* object) {
    ObjectView* o = view(object);
    if (o->timer > 0) --o->timer;
}
void flyer_run(Object* object) {
    static const ObjectStep stages[] = {flyer_flight, flyer_landed, flyer_rest};
    obj_run_stage(stages, object, &flyer_stages_log);
}

// ---- variant 3, the aura

void aura_place(Object* object, Fighter* owner) {
    ObjectView* o = view(object);
    const FighterView* p = fv(owner);
    const Offset at = fighter_table_value(aura_offsets, o->item, &effect_items_log);
    o->place_x = behind(uint32_t(p->x_fixed), at.dx, o->scale[0], p->faces_right);
    o->place_y = uint32_t(fighter_fixed_add(p->y_fixed, scaled(at.dy, o->scale[1])));
    o->depth_fixed = p->depth_fixed;
}
void aura_fade(Object* object) {
    ObjectView* o = view(object);
    Fighter* owner = owner_of(object);
    if (fv(owner)->special_move_flag) {
        obj_free(object);
        return;
    }
    aura_place(object, owner);
    --o->timer;
    if (o->timer <= 0) {
        obj_free(object);
        return;
    }
    anim_step_object(object);
    o->draw_flags |= 0x20;
    o->colour[0] = float(o->timer) / float(o->second_timer > 0 ? o->second_timer : 1);
}
void aura_main(Object* object) {
    ObjectView* o = view(object);
    Fighter* owner = owner_of(object);
    if (fv(owner)->special_move_flag) {
        obj_free(object);
        return;
    }
    aura_place(object, owner);
    anim_step_object(object);
    if (frame_byte_12(owner) == o->owner_frame_byte) return;
    ++o->substate;
    o->timer = 8;
    o->second_timer = 8;
    aura_fade(object);
}
void aura_init(Object* object) {
    ObjectView* o = view(object);
    Fighter* owner = owner_of(object);
    effect_start(object, o->item == 3 ? 2 : 23);
    aura_place(object, owner);
    o->owner_frame_byte = frame_byte_12(owner);
    aura_main(object);
}

// ---- variants 4, 5, 6, 7, 8 and 10

void nudge_x(Object* object, Fighter* owner, int32_t pixels) {
    ObjectView* o = view(object);
    o->place_x = uint32_t(
        fighter_fixed_add(fv(owner)->x_fixed, fighter_toward_facing(fv(owner)->faces_right, pixels << 16)));
}
void burst_init(Object* object) {
    effect_start(object, 9);
    nudge_x(object, owner_of(object), 32);
}
void take_off_init(Object* object) {
    ObjectView* o = view(object);
    Fighter* owner = owner_of(object);
    effect_start(object, 10);
    nudge_x(object, owner, o->item ? 32 : 16);
    if (o->item) o->faces_right = uint8_t(fv(owner)->faces_right ^ 1);
}
void trail_scale(Object* object, Fighter* owner) {
    ObjectView* o = view(object);
    const uint8_t item = item_of(object, 6);
    if (item == 0) return;
    for (int i = 0; i < 3; ++i)
        o->scale[i] = trail_scales[item] * fv(owner)->scale[i];
}
void trail_init(Object* object) {
    ObjectView* o = view(object);
    Fighter* owner = owner_of(object);
    const FighterView* p = fv(owner);
    const uint8_t item = item_of(object, 6);
    effect_start(object, 11);
    o->faces_right = item > 2 ? uint8_t(p->faces_right ^ 1) : p->faces_right;
    o->place_x = behind(uint32_t(p->x_fixed), trail_offsets[item], p->scale[0], p->faces_right);
    trail_scale(object, owner);
}
void trail_main(Object* object) {
    trail_scale(object, owner_of(object));
    effect_step_free_at_end(object);
}
void impact_scale(Object* object, Fighter* owner) {
    for (int i = 0; i < 3; ++i)
        view(object)->scale[i] = fv(owner)->scale[i] * 2.0f;
}
void impact_init(Object* object) {
    ObjectView* o = view(object);
    Fighter* owner = owner_of(object);
    ++o->substate;
    o->active = 1;
    o->graphics = fv(owner)->graphics;
    fighter_object_animation(object, owner, 33);
    o->draw_mark = 1;
    o->palette_slot = uint16_t(fv(owner)->palette_slot);
    impact_scale(object, owner);
    o->blend_source = 4;
    o->blend_destination = 1;
}
void impact_main(Object* object) {
    impact_scale(object, owner_of(object));
    effect_step_free_at_end(object);
}
void leap_burst_init(Object* object) {
    effect_start(object, 13);
}
void dive_aura_init(Object* object) {
    effect_start(object, 18);
}
void dive_aura_main(Object* object) {
    Fighter* owner = owner_of(object);
    const FighterView* p = fv(owner);
    if (fighter_object_animation_ended(object) || p->special_move_flag || !fighter_levels_are(owner, 0, 8)) {
        obj_free(object);
        return;
    }
    place_at_owner(object, owner);
    if (p->hold_freeze || (view(object)->item != 2 && p->hit_freeze)) return;
    anim_step_object(object);
}

// ---- variant 9, the clock guard: gives the round clock back once the finisher is left

void clock_guard(Object* object) {
    ObjectView* o = view(object);
    Fighter* owner = owner_of(object);
    const FighterView* p = fv(owner);
    if (p->hold_freeze) return;
    if (o->substate == 0) {
        o->substate = 1;
        o->timer = 90;
    }
    o->active = 0;
    if (fighter_levels_are(owner, 0, 8) && p->move_number == 9 && p->frame_cue != 2 &&
        !p->special_move_flag && o->timer > 0 && --o->timer > 0)
        return;
    if (game_state_view()->clock_hold < 0) game_state_view()->clock_hold = 0;
    obj_free(object);
}

const ObjectStepTable no_steps = {nullptr, nullptr, nullptr, nullptr};
const ObjectStepTable effect_tables[] = {
    no_steps,
    {column_init, column_main, effect_hide_end, obj_free},
    {flyer_init, flyer_run, effect_hide_end, obj_free},
    {aura_init, aura_main, aura_fade, obj_free},
    {burst_init, effect_main, effect_hide_end, obj_free},
    {take_off_init, effect_main, effect_hide_end, obj_free},
    {trail_init, trail_main, effect_hide_end, obj_free},
    {impact_init, impact_main, effect_hide_end, obj_free},
    {leap_burst_init, effect_main, effect_hide_end, obj_free},
    no_steps,
    {dive_aura_init, dive_aura_main, effect_hide_end, obj_free},
};

// What every variant but the clock guard takes from her each frame: the draw flags, colour and
// scale; then its draw group and order.
void effect_look(Object* object, Fighter* owner) {
    ObjectView* o = view(object);
    const FighterView* p = fv(owner);
    fighter_object_follow(object, owner, FighterObjectLook{-1, 0, 0});
    switch (o->number) {
    case COLUMN:
        o->draw_group = o->item > 2 ? 5 : 2;
        o->draw_order = int8_t(p->draw_order + (o->item > 2 ? 1 : -1));
        return;
    case FLYER:
        o->draw_order = 1;
        return;
    case AURA:
    case TAKE_OFF:
    case TRAIL:
        o->draw_order = int8_t(-1); // 255: in front of everything of its group
        return;
    case BURST:
    case IMPACT:
        o->draw_group = 2;
        return;
    default:
        return;
    }
}

void fighter41_effect(Object* object, uint32_t) {
    Fighter* owner = fighter_object_kept(object);
    if (!owner) return;
    if (fighter_flash_holds(owner)) return;
    const uint8_t variant = view(object)->number;
    if (variant >= sizeof effect_tables / sizeof effect_tables[0]) {
        fighter_table_index_refused(&effect_variants_log, variant,
                                    sizeof effect_tables / sizeof effect_tables[0], "nothing runs");
        return;
    }
    if (variant == CLOCK_GUARD) {
        clock_guard(object);
        return;
    }
    effect_look(object, owner);
    obj_run_step_table(&effect_tables[variant], object, &effect_log);
}

// ---------------------------------------------------------------- kind 264: the shots

ModuleTableLog shot_log{"fighter 41's shots", 0};
ModuleTableLog shot_variants_log{"fighter 41's shot variants", 0};
const int32_t shot_speeds[] = {-0x40000, -0x50000, -0x60000};

// The shots' common init; then the variant's box, animation, scale and place (ahead pixels).
void shot_common(Fighter* shot, Fighter* owner, uint32_t animation, float scale, float ahead) {
    FighterView* s = fv(shot);
    s->active = 1;
    s->health = 0;
    s->health_shown = 0;
    hit_select_box_set_row(shot, 0);
    fighter_shot_take_look(shot, owner);
    fighter_shot_glow(shot, 0x10);
    fighter_shot_animation(shot, owner, animation);
    if (scale > 0.0f)
        for (float& v : s->scale)
            v = scale;
    fighter_shot_place(shot, owner, ahead, 0.0f);
}

void projectile_init(Fighter* shot, Fighter* owner) {
    FighterView* s = fv(shot);
    const uint32_t st = fighter_strength_index(shot, &strength_log);
    shot_common(shot, owner, st, st == 2 ? 1.0f : 0.7f, 64.0f);
    memset(s->projectile_marks, 1, sizeof s->projectile_marks);
    s->speed_x = fighter_toward_facing(fv(owner)->faces_right, -shot_speeds[st]);
    s->accel_x = 0;
}
void projectile_main(Fighter* shot, Fighter*) {
    if (hit_hold_freeze_tick(shot)) return;
    fighter_move_x(shot);
    anim_step_boxed(reinterpret_cast<Shot*>(shot));
    if (stage_object_in_view(shot)) return;
    ++fv(shot)->state[0];
    fv(shot)->collides = 2;
}
void close_box_init(Fighter* shot, Fighter* owner) {
    FighterView* s = fv(shot);
    shot_common(shot, owner, 3, 1.0f, 56.0f);
    memset(s->projectile_marks, 0, sizeof s->projectile_marks);
    s->action_timer = 26;
}
void close_box_main(Fighter* shot, Fighter* owner) {
    FighterView* s = fv(shot);
    if (hit_hold_freeze_tick(shot)) return;
    anim_step_boxed(reinterpret_cast<Shot*>(shot));
    if (s->action_timer > 0) --s->action_timer;
    if (fv(owner)->wind_slice_out != 1 && s->action_timer > 0 && !fv(owner)->special_move_flag) return;
    ++s->state[0];
    s->collides = 2;
}
void storm_box_place(Fighter* shot, Fighter* owner) {
    fighter_shot_place(shot, owner, 12.0f, 0.0f);
}
void storm_box_init(Fighter* shot, Fighter* owner) {
    FighterView* s = fv(shot);
    shot_common(shot, owner, 10, 0.0f, 12.0f);
    s->health = 255;
    memset(s->projectile_marks, 0, sizeof s->projectile_marks);
    s->action_timer = 4;
}
void storm_box_main(Fighter* shot, Fighter* owner) {
    FighterView* s = fv(shot);
    if (hit_hold_freeze_tick(shot)) return;
    if (fv(owner)->storm_over) {
        s->active = 0;
        ++s->state[0];
        s->collides = 2;
    } else if (!fighter_levels_are(owner, 0, 8)) {
        ++s->state[0];
        s->collides = 2;
    } else {
        fighter_shot_rearm_at_once(shot);
    }
    storm_box_place(shot, owner);
}

// The end of every shot: an impact where a shot that connected (or went out) lay, then the
// count given back.
void shot_end(Object* object) {
    Fighter* shot = fighter_as_shot(object);
    FighterView* s = fv(shot);
    ++s->state[0];
    Fighter* owner = fighter_shot_owner(shot);
    if (owner && (s->connected || !s->active) &&
        fighter_table_value(shot_impacts, s->number, &impacts_log) != 255) {
        if (Object* impact = fighter_object_spawn(owner, EFFECT_KIND, IMPACT)) {
            ObjectView* o = view(impact);
            o->place_x = uint32_t(s->x_fixed);
            o->place_y = uint32_t(s->y_fixed);
            o->depth_fixed = s->depth_fixed;
            o->faces_right = s->faces_right;
            o->draw_group = 2;
            o->draw_order = int8_t(fv(owner)->draw_order - 1);
        }
    }
    fighter_shot_release(shot);
}

const ObjectStepTable shot_tables[] = {
    {fighter_shot_init_step<projectile_init>, fighter_shot_step<projectile_main>, shot_end,
     obj_step_free_shot},
    {fighter_shot_init_step<close_box_init>, fighter_shot_step<close_box_main>, shot_end, obj_step_free_shot},
    no_steps,
    {fighter_shot_init_step<storm_box_init>, fighter_shot_step<storm_box_main>, shot_end, obj_step_free_shot},
};

void fighter41_shot(Object* object, uint32_t) {
    fighter_shot_run_by_number(object, shot_tables, &shot_variants_log, &shot_log);
}

const FighterModuleKind kinds[] = {{EFFECT_KIND, fighter41_effect}, {SHOT_KIND, fighter41_shot}};

} // namespace

// ---------------------------------------------------------------- the slots and helpers

void fighter41_move_end(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (!fighter_animation_ended(fighter) && f->frame_cue != 8) {
        anim_step_fighter(fighter);
        return;
    }
    fighter_set_levels(fighter, 1, 0, 0, 1);
    fighter_snap_to_floor(fighter);
    fighter_reset_action_state(fighter);
    f->crouching = 0;
}

Object* fighter41_spawn_effect(Fighter* fighter, uint8_t variant, uint8_t item) {
    Object* object = fighter_object_spawn(fighter, EFFECT_KIND, variant);
    if (!object) return nullptr;
    ObjectView* o = view(object);
    const FighterView* f = fv(fighter);
    o->item = item;
    o->draw_mark = 1;
    o->palette_slot = uint16_t(f->palette_slot);
    o->draw_group = 2;
    o->draw_order = int8_t(f->draw_order - 1);
    return object;
}

Fighter* fighter41_spawn_shot(Fighter* fighter, uint8_t variant, uint8_t item) {
    Fighter* shot = fighter_shot_spawn(fighter, SHOT_KIND, variant);
    if (shot) {
        fv(shot)->look_mark = 0;
        fv(shot)->item = item;
    }
    return shot;
}

int fighter41_two_punches_held(Fighter* fighter) {
    if (!fighter_is_human(fighter)) return 1;
    const uint16_t held = fighter_button_word(fv(fighter)->buttons, 0) & PUNCHES;
    return held == (LIGHT_PUNCH | HEAVY_PUNCH) || held == (MEDIUM_PUNCH | HEAVY_PUNCH) ||
           held == (LIGHT_PUNCH | MEDIUM_PUNCH) || held == PUNCHES;
}

void fighter41_setup(Fighter* fighter) {
    fv(fighter)->fighter41_won_with = 0;
    fighter_attach_parts_kind269(fighter);
}

void fighter41_command_check(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (cmd_check_super(fighter, 6, storm_command, 1, cmd_take_punch_level)) return;
    if (cmd_check_super(fighter, 7, dive_command, 0, cmd_take_kick_level)) return;
    if (cmd_match(fighter, fighter_move_record(fighter, 8), rave_command) &&
        fighter_meter_allows_top_super(fighter) && (fighter_changed_word(fighter) & LIGHT_KICK) &&
        fighter_may_start_super(fighter)) {
        fighter_mark_super_start(fighter);
        face_opponent(fighter);
        f->move_number = 8;
        f->attacking = 1;
        f->attack_strength = 2;
        cmd_reset_inputs(fighter);
        return;
    }
    if (fighter_levels_are(fighter, 0, 8) && f->move_number == 8 && f->frame_mark != 0) {
        const uint16_t b = fighter_table_value(rave_buttons, f->rave_step, &rave_log);
        if (b != 0) {
            if (fighter_pressed_word(fighter) == b) {
                f->rave_next = 1;
                return;
            }
        } else if (cmd_match(fighter, fighter_move_record(fighter, 9), fly_command) &&
                   (fighter_changed_word(fighter) & HEAVY_PUNCH)) {
            fighter_mark_super_start(fighter);
            face_opponent(fighter);
            f->move_number = 9;
            f->attacking = 1;
            f->attack_strength = 2;
            return;
        }
    }
    // The grab: also from a heavy dash on frames of cue 4 or more, whatever the permission says.
    const int from_dash = f->state[1] == 0 && f->state[2] == 7 && f->move_number == 3 &&
                          f->attack_strength == 2 && f->frame_cue >= 4;
    if (cmd_match_rotation(fighter, fighter_move_record(fighter, 4), grab_command) &&
        (from_dash || fighter_may_start_special(fighter))) {
        fighter_mark_special_start(fighter);
        face_opponent(fighter);
        f->move_number = 4;
        f->attacking = 1;
        cmd_take_punch_strength(fighter, fighter_move_record(fighter, 4));
        return;
    }
    if (cmd_check_special_custom(fighter, 1, cmd_match_charge, rise_command, cmd_take_punch_strength)) return;
    if (cmd_check_special(fighter, 3, dash_command, 0, cmd_take_kick_strength)) return;
    if (cmd_check_special(fighter, 0, shot_command, 1, cmd_take_punch_strength)) return;
    if (cmd_check_special(fighter, 2, fly_command, 0, cmd_take_punch_strength)) return;
    if (cmd_match(fighter, fighter_move_record(fighter, 5), catch_command) &&
        fighter_may_start_special(fighter)) {
        fighter_mark_special_start(fighter);
        face_opponent(fighter);
        f->move_number = 5;
        f->attacking = 0;
        cmd_take_kick_strength(fighter, fighter_move_record(fighter, 5));
        return;
    }
    if (cmd_check_taunt(fighter, 10)) return;
    cmd_check_counter_attack(fighter, 11);
}

void fighter41_ground_attack(Fighter* fighter) {
    fighter_run_normals(normals, &ground_log, fighter);
}

int fighter41_cpu_move_ready(Fighter* fighter) {
    return fighter_cpu_ready(cpu_ready, &cpu_ready_log, fighter);
}

void fighter41_special_steps(Fighter* fighter) {
    fighter_run_move(moves, &moves_log, fighter);
    FighterView* f = fv(fighter);
    if (f->move_number >= 6 && f->move_number <= 9 && fv(fighter_other(fighter))->health < 0)
        f->fighter41_won_with = uint8_t(f->move_number);
}

void fighter41_throw_steps(Fighter* fighter) {
    fighter_run_throw_steps(throw_steps, &throw_steps_log, fighter);
}

void fighter41_intro_pose(Fighter* fighter) {
    if (fighter_opponent_is(fighter, 22))
        fighter_run_table(intro22_steps, fv(fighter)->state[3], &intro_steps_log, fighter);
    else
        fighter_run_table(intro_steps, fv(fighter)->state[3], &intro_steps_log, fighter);
}

void fighter41_win_pose(Fighter* fighter) {
    fighter_run_table(win_steps, fv(fighter)->state[3], &win_steps_log, fighter);
}

const FighterDescriptor fighter41_descriptor =
    FIGHTER_DESCRIPTOR(41, fighter41_setup, fighter_start_normal_attack, nullptr, nullptr, nullptr);

const FighterModule fighter41_module = fighter_module(41, &fighter41_descriptor, kinds);
