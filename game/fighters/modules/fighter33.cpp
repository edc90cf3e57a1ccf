// Fighter 33: a rising leap that starts invulnerable on one start in eight, a short-lived shot, a
// hopping kick (its air form a kick that keeps part of the jump's speed), the taunt on the ground
// and in the air and two taunt dashes ended by the taunt input, the guard counter; four supers (a
// volley of shots, a slide into a leap, a long leap, and the taunt super: five dashes to poses
// that earn rising groove points, then a jump whose landing fills both gauges), one throw with a
// punch and a kick entry, intros by opponent and a win pose. One object kind: 99, its shots,
// which pause and re-arm after a hit that leaves them hits.
#include "game/fighters/modules/fighter33.h"
#include "game/effects/effects.h"
#include "game/effects/matchobj.h"
#include "game/effects/stage.h"
#include "game/fighters/command.h"
#include "game/fighters/fighter.h"
#include "game/fighters/fighter_meter.h"
#include "game/fighters/fighter_specials.h"
#include "game/fighters/fighter_throws.h"
#include "game/fighters/fighter_views.h"
#include "game/fighters/fighters_hooks.h"
#include "game/fighters/hit.h"
#include "game/fighters/modules/module_steps.h"
#include "runtime/anim.h"
#include "runtime/gmath.h"
#include "runtime/objects.h"
#include "sound/gsnd.h"
#include "sound/gsnd_fighter.h"
#include <initializer_list>
#include <string.h>

namespace {

enum : uint32_t { SHOT_KIND = 99 };

ModuleTableLog strength_log{"fighter 33's strengths", 0};
// The strength (or a super's level) as a table index: any byte above medium reads as heavy.
uint32_t strength(Fighter* fighter) {
    return fighter_strength_index(fighter, &strength_log);
}

// ---------------------------------------------------------------- command data and tables

// The lists the taunt-ending matcher reads end in the direction that wants the taunt and one
// word more, which it does not read.
const uint16_t taunt_super_command[] = {
    DOWN, DOWN_FORWARD, FORWARD, DOWN, DOWN_FORWARD, STEP_THEN_BUTTON | FORWARD, DOWN};
const uint16_t dash_forward_command[] = {DOWN, DOWN_FORWARD, STEP_THEN_BUTTON | FORWARD, DOWN};
const uint16_t dash_back_command[] = {DOWN, DOWN_BACK, STEP_THEN_BUTTON | BACK, BACK};
const uint16_t volley_command[] = {DOWN,   DOWN_FORWARD, FORWARD, DOWN, STEP_THEN_BUTTON | DOWN_FORWARD,
                                   PUNCHES};
const uint16_t slide_command[] = {DOWN, DOWN_FORWARD, FORWARD, DOWN, STEP_THEN_BUTTON | DOWN_FORWARD, KICKS};
const uint16_t long_leap_command[] = {DOWN, DOWN_BACK, BACK, DOWN, STEP_THEN_BUTTON | DOWN_BACK, KICKS};
const uint16_t rise_command[] = {FORWARD, DOWN, STEP_THEN_BUTTON | DOWN_FORWARD, PUNCHES};
const uint16_t shot_command[] = {DOWN, DOWN_FORWARD, STEP_THEN_BUTTON | FORWARD, PUNCHES};
const uint16_t hop_command[] = {DOWN, DOWN_BACK, STEP_THEN_BUTTON | BACK, KICKS};

const uint16_t punch_reach[] = {32, 44, 58};
const uint16_t kick_reach[] = {48, 48, 52};
struct Speeds {
    int32_t x, y;
};
const Speeds rise_speeds[] = {{0x30000, 0x50000}, {0x50000, 0x70000}, {0x70000, 0x90000}};
struct HopRow {
    int32_t speed_x, speed_y, accel_y;
};
const HopRow hop_rows[] = {
    {0x48000, 0x78000, -0x8800}, {0x50000, 0x56000, -0x5400}, {0x58000, 0x34000, -0x2000}};
struct AirHopRow {
    int32_t added_x, accel_x, speed_y, accel_y;
};
const AirHopRow air_hop_rows[] = {{0x10000, -0x600, 0x38000, -0x8800},
                                  {0x20000, -0x600, 0x38000, -0x5000},
                                  {0x30000, -0x600, 0x38000, -0x2000}};
const int32_t slide_speeds[] = {0, 0x60000, 0x90000};
const int32_t long_leap_speeds[] = {0x30000, 0x60000, 0x90000};
// The taunt super's five poses: the own sound, the wait before the next dash, the points.
const uint8_t pose_sounds[] = {17, 7, 18, 19, 22};
const int16_t pose_waits[] = {48, 48, 48, 66, 60};
const int32_t pose_points[] = {1, 10, 100, 1000, 10000};
ModuleTableLog pose_sounds_log{"fighter 33's pose sounds", 0};
ModuleTableLog pose_waits_log{"fighter 33's pose waits", 0};
ModuleTableLog pose_points_log{"fighter 33's pose points", 0};
// Its landing's gauge: the own by Fighter.groove (a full gauge), the opponent's by its groove.
const int16_t own_meter[] = {168, 144, 192, 100, 216, 72};
const int16_t opponent_meter[] = {64, 55, 73, 37, 82, 28};
enum : int32_t { LEAP_POINTS = 100000 };
const int32_t move1_shot_speeds[] = {0x30000, 0x40000, 0x50000};
enum : int32_t { VOLLEY_SHOT_SPEED = 0x50000 };
const uint8_t win_animations[] = {0, 1, 2, 3, 4, 5, 0, 1, 2, 3, 4, 5, 0, 1, 2, 3};
const int16_t win_waits[] = {42, 108, 72, 174, 60, 108};
ModuleTableLog win_log{"fighter 33's win poses", 0};
ModuleTableLog win_waits_log{"fighter 33's win pose waits", 0};

// ---------------------------------------------------------------- the module's short steps

// Takes off: airborne, the take-off sound and its dust. High: the sound of a super jump (jump
// kind 1 for the request only).
void take_off(Fighter* fighter) {
    fv(fighter)->airborne = 1;
    gsnd_common58_61(fighter);
    effect_jump_dust(fighter);
}
void take_off_high(Fighter* fighter) {
    FighterView* f = fv(fighter);
    f->airborne = 1;
    f->jump_kind = 1;
    gsnd_common58_61(fighter);
    f->jump_kind = 0;
    effect_jump_dust(fighter);
}
void face_opponent(Fighter* fighter) {
    fv(fighter)->faces_right = fv(fighter)->opponent_on_right;
}
// The fight is over (a knock-out or the time): the game has stopped fighting, frozen the
// controls or paused its logic. A knock-out sets the first alone.
int fight_over(void) {
    const GameStateView* g = game_state_view();
    return g->not_fighting || g->controls_frozen || g->logic_paused;
}
void add_groove_points(Fighter* fighter, int32_t points) {
    if (fighters_hooks.flow_add_groove_points) fighters_hooks.flow_add_groove_points(fighter, points, -1);
}
// The air's last step of moves 0, 5, 7 and 12: falling, on the floor standing still (not
// attacking); the animation steps only on frames without a cue while in the air.
void fall_to_floor(Fighter* fighter) {
    fighter_move_y(fighter);
    if (fighter_landed(fighter)) {
        fighter_land_on_floor(fighter);
        fv(fighter)->attacking = 0;
        next(fighter);
        return;
    }
    if (!fv(fighter)->frame_cue) anim_step_fighter(fighter);
}
// The super flash on the cue byte, tested before the step: at a cue r3 + 1, Fighter.super_flash
// 1 and effect_super_flash (back, up); one step in either case.
template <int32_t BACK, int32_t UP> void flash_on_cue(Fighter* fighter) {
    if (fv(fighter)->frame_cue) {
        next(fighter);
        fv(fighter)->super_flash = 1;
        effect_super_flash(fighter, BACK, UP);
    }
    anim_step_fighter(fighter);
}
// The pose wait of the taunt and the throw: the animation steps and Fighter.wait_timer counts
// down; below 0 the fighter crouches or stands as it is.
void pose_wait(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    if (--f->wait_timer >= 0) return;
    if (f->crouching)
        fighter_return_to_crouch(fighter);
    else
        fighter_return_to_stand(fighter);
}

// ---------------------------------------------------------------- normals

void stand_punch_choice(Fighter* fighter) {
    go(fighter, 1);
    const uint32_t s = strength(fighter);
    fighter_start_attack(fighter, 2u * s + (fv(fighter)->distance >= punch_reach[s] ? 1 : 0));
}
void stand_kick_choice(Fighter* fighter) {
    go(fighter, 1);
    const uint32_t s = strength(fighter);
    fighter_start_attack(fighter, 6u + 2u * s + (fv(fighter)->distance >= kick_reach[s] ? 1 : 0));
}
void crouch_punch_choice(Fighter* fighter) {
    go(fighter, 1);
    fighter_start_attack(fighter, 12u + strength(fighter));
}
void crouch_kick_choice(Fighter* fighter) {
    go(fighter, 1);
    fighter_start_attack(fighter, 15u + strength(fighter));
}
const FighterRoutine stand_punch_steps[] = {stand_punch_choice, fighter_attack_step};
const FighterRoutine stand_kick_steps[] = {stand_kick_choice, fighter_attack_step};
const FighterRoutine crouch_punch_steps[] = {crouch_punch_choice, fighter_attack_step};
const FighterRoutine crouch_kick_steps[] = {crouch_kick_choice, fighter_attack_step};
const FighterNormals normals = {fighter_move(stand_punch_steps), fighter_move(stand_kick_steps),
                                fighter_move(crouch_punch_steps), fighter_move(crouch_kick_steps), nullptr};
ModuleTableLog ground_log{"fighter 33's normals", 0};

// ---------------------------------------------------------------- move 0, the rising leap; move 12

// One start in eight is invulnerable (and shows it) until the take-off: one draw a start.
void rise_start(Fighter* fighter) {
    FighterView* f = fv(fighter);
    next(fighter);
    if (f->attack_strength <= 2) {
        f->speed_x = rise_speeds[f->attack_strength].x;
        f->speed_y = rise_speeds[f->attack_strength].y;
    }
    f->accel_x = -0x8000;
    f->accel_y = -0x6000;
    fighter_mirror_speed_x(fighter);
    f->direction = 1;
    f->action_timer = 0;
    fighter_meter_gain(fighter, 4);
    anim_set_fighter(fighter, 2, 4 + strength(fighter));
    f->throw_invulnerable_time = 16;
    if ((matchobj_random() & 7) == 3) {
        f->invulnerable = 1;
        f->stun_effect_shown = 6;
        f->action_timer = 3;
    }
}
void rise_take_off(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (f->action_timer > 0) --f->action_timer;
    f->stun_effect_shown = f->action_timer > 0 ? 6 : 0;
    if (!f->frame_cue) {
        take_off(fighter);
        f->invulnerable = 0;
        f->throw_invulnerable_time = 0;
        go(fighter, 2);
    }
    anim_step_fighter(fighter);
}
// Rising until speed_x has run down to 0 (or past it, against the way accel_x pulls).
void rise_climb(Fighter* fighter) {
    FighterView* f = fv(fighter);
    fighter_update_object_move(fighter);
    if (f->accel_x > 0 ? f->speed_x >= 0 : f->speed_x <= 0) {
        f->speed_x = 0;
        f->accel_x = 0;
        go(fighter, 3);
    }
    anim_step_fighter(fighter);
}
const FighterRoutine move0[] = {rise_start, rise_take_off, rise_climb, fall_to_floor,
                                fighter_step_then_stand};

void counter_start(Fighter* fighter) {
    next(fighter);
    anim_set_fighter(fighter, 2, 50);
    fighter_set_motion(fighter, {0x50000, -0x8000, 0x70000, -0x6000});
}
void counter_take_off(Fighter* fighter) {
    if (!fv(fighter)->frame_cue) {
        next(fighter);
        fighter_mark_jump_start(fighter);
    }
    anim_step_fighter(fighter);
}
void counter_climb(Fighter* fighter) {
    fighter_move_facing(fighter);
    if (fv(fighter)->speed_x < 0) next(fighter);
    anim_step_fighter(fighter);
}
const FighterRoutine move12[] = {counter_start, counter_take_off, counter_climb, fall_to_floor,
                                 fighter_step_then_stand};

// ---------------------------------------------------------------- move 1, the shot

void shot_start(Fighter* fighter) {
    next(fighter);
    fighter_meter_gain(fighter, 4);
    anim_set_fighter(fighter, 2, 7 + strength(fighter));
}
void shot_release(Fighter* fighter) {
    if (!fighter_step_to_cue(fighter) || !fv(fighter)->frame_cue) return;
    next(fighter);
    fighter33_spawn_shot(fighter, 0);
}
const FighterRoutine move1[] = {shot_start, shot_release, fighter_step_then_stand};

// ---------------------------------------------------------------- move 2, the hopping kick; move 10

void hop_start(Fighter* fighter) {
    FighterView* f = fv(fighter);
    next(fighter);
    f->airborne = 1;
    f->counts_as_crouching = 1;
    f->direction = 1;
    gsnd_common58_61(fighter);
    effect_jump_dust(fighter);
    fighter_meter_gain(fighter, 4);
    anim_set_fighter(fighter, 2, 10 + strength(fighter));
}
void hop_lift(Fighter* fighter) {
    if (!fv(fighter)->frame_cue) {
        next(fighter);
        const HopRow& r = hop_rows[strength(fighter)];
        fighter_launch(fighter, {r.speed_x, -0x600, r.speed_y, r.accel_y});
    }
    anim_step_fighter(fighter);
}
// The flight of the hopping kick and of its air form: on the floor r3 + 1, landed (the air form
// crouching) and the landing animation (2, 16).
template <int CROUCHES> void hop_flight(Fighter* fighter) {
    fighter_update_object_move(fighter);
    if (!fighter_landed(fighter)) {
        anim_step_fighter(fighter);
        return;
    }
    next(fighter);
    fighter_land_on_floor(fighter);
    if (CROUCHES) fv(fighter)->crouching = 1;
    anim_set_fighter(fighter, 2, 16);
}
const FighterRoutine move2[] = {hop_start, hop_lift, hop_flight<0>, fighter_step_then_stand};

// The air form keeps the jump's speed and adds its row's toward the facing; from a backward jump
// half the jump's speed, the row's toward the back. Its accel_x is the row's in either facing.
void air_hop_start(Fighter* fighter) {
    FighterView* f = fv(fighter);
    next(fighter);
    fighter_meter_gain(fighter, 4);
    const AirHopRow& r = air_hop_rows[strength(fighter)];
    f->speed_y = r.speed_y;
    f->accel_y = r.accel_y;
    f->accel_x = r.accel_x;
    const int back = int8_t(f->direction) < 0;
    const int32_t kept = back ? (f->speed_x >> 1) : f->speed_x;
    const int32_t added = fighter_toward_facing(f->faces_right, back ? -r.added_x : r.added_x);
    f->speed_x = fighter_fixed_add(kept, added);
    anim_set_fighter(fighter, 2, 39 + strength(fighter));
}
const FighterRoutine move10[] = {air_hop_start, hop_flight<1>, fighter_step_then_stand};

// ---------------------------------------------------------------- the taunts: 6, 3 in the air, the dashes 8
// and 9

// A human's taunt crouches while down is held; a computer's keeps its crouching.
void taunt_start(Fighter* fighter) {
    FighterView* f = fv(fighter);
    next(fighter);
    f->attacking = 0;
    fighter_taunt_meter_gift(fighter);
    if (!f->computer) f->crouching = (f->held_for_moves & DOWN) ? 1 : 0;
    f->wait_timer = f->crouching ? 80 : 64;
    anim_set_fighter(fighter, 2, f->crouching ? 28 : 27);
}
const FighterRoutine move6[] = {taunt_start, pose_wait};

void air_taunt_start(Fighter* fighter) {
    FighterView* f = fv(fighter);
    next(fighter);
    f->attacking = 0;
    fighter_taunt_meter_gift(fighter);
    f->accel_x = 0;
    anim_set_fighter(fighter, 2, 29);
}
void air_taunt_fall(Fighter* fighter) {
    anim_step_fighter(fighter);
    if (!fighter_move_and_land_test(fighter)) return;
    next(fighter);
    fighter_land_on_floor(fighter);
    anim_set_fighter(fighter, 2, 24);
}
const FighterRoutine move3[] = {air_taunt_start, air_taunt_fall, fighter_step_then_stand};

int dashes_forward(Fighter* fighter) {
    return fv(fighter)->move_number == 8;
}
void dash_start(Fighter* fighter) {
    FighterView* f = fv(fighter);
    next(fighter);
    f->airborne = 0;
    f->attacking = 0;
    f->crouching = 0;
    gsnd_common62(fighter);
    f->accel_x = 0;
    f->speed_x = dashes_forward(fighter) ? 0x40000 : -0x30000;
    anim_set_fighter(fighter, 2, dashes_forward(fighter) ? 18 : 19);
    fighter_mirror_speed_x(fighter);
}
void dash_run(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (fighter_animation_ended(fighter)) {
        next(fighter);
        face_opponent(fighter);
        f->airborne = 0;
        f->action_timer = 72;
        fighter_taunt_meter_gift(fighter);
        anim_set_fighter(fighter, 2, dashes_forward(fighter) ? 20 : 49);
        return;
    }
    anim_step_fighter(fighter);
    if (f->frame_cue) fighter_move_x(fighter);
}
void dash_pose(Fighter* fighter) {
    anim_step_fighter(fighter);
    if (--fv(fighter)->action_timer <= 0) fighter_return_to_stand(fighter);
}
const FighterRoutine move8[] = {dash_start, dash_run, dash_pose};

// ---------------------------------------------------------------- super 4, the volley

void volley_start(Fighter* fighter) {
    next(fighter);
    fighter_meter_pay_super(fighter);
    anim_set_fighter(fighter, 2, 17);
}
void volley_flash(Fighter* fighter) {
    fighter_begin_flash_at_mark(fighter, 31, 88);
}
void volley_flash_end(Fighter* fighter) {
    fighter_step_then_end_flash(fighter, hit_set_stop_short);
}
// Every cued frame of the animation fires one shot of the level's number.
void volley_fire(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (fighter_step_to_end(fighter)) {
        fighter_return_to_stand(fighter);
        return;
    }
    if (f->animation_flags != 0 || !f->frame_cue) return;
    f->frame_cue = 0;
    fighter33_spawn_shot(fighter, uint8_t(strength(fighter) + 1));
}
const FighterRoutine move4[] = {volley_start, volley_flash, volley_flash_end, volley_fire};

// ---------------------------------------------------------------- super 5, the slide into a leap

void slide_start(Fighter* fighter) {
    FighterView* f = fv(fighter);
    next(fighter);
    f->direction = 0;
    f->speed_x = slide_speeds[strength(fighter)];
    f->accel_x = -0x8000;
    fighter_meter_pay_super(fighter);
    anim_set_fighter(fighter, 2, 13 + strength(fighter));
}
void slide_run(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    if (f->frame_cue) return;
    if (f->super_flash) {
        f->super_flash = 0;
        gsnd_common62(fighter);
        hit_set_stop_long(fighter);
    }
    fighter_move_x_facing(fighter);
    if (f->speed_x >= 0) return;
    next(fighter);
    fighter_stop_x(fighter);
}
void slide_crouch(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    if (f->frame_cue & 0x80) {
        next(fighter);
        f->speed_y = 0x90000;
        f->accel_y = -0x6000;
    }
    fighter_move_x_facing(fighter);
    if (f->speed_x < 0) fighter_stop_x(fighter);
}
void slide_rise(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (!f->frame_cue) {
        if (!f->airborne) take_off_high(fighter);
        fighter_move_y(fighter);
        if (f->speed_y < 0) next(fighter);
    }
    anim_step_fighter(fighter);
}
// The fall: the landing steps the animation too.
void slide_fall(Fighter* fighter) {
    FighterView* f = fv(fighter);
    fighter_move_y(fighter);
    if (fighter_landed(fighter)) {
        next(fighter);
        f->attacking = 0;
        fighter_land_on_floor(fighter);
        anim_step_fighter(fighter);
        return;
    }
    if (!f->frame_cue) anim_step_fighter(fighter);
}
const FighterRoutine move5[] = {slide_start, flash_on_cue<-17, 48>,  slide_run, slide_crouch, slide_rise,
                                slide_fall,  fighter_step_then_stand};

// ---------------------------------------------------------------- super 7, the long leap

void long_leap_start(Fighter* fighter) {
    next(fighter);
    fv(fighter)->direction = 1;
    fighter_meter_pay_super(fighter);
    anim_set_fighter(fighter, 2, 21 + strength(fighter));
}
void long_leap_crouch(Fighter* fighter) {
    if (fighter_step_to_cue(fighter) && fv(fighter)->frame_cue) next(fighter);
}
void long_leap_take_off(Fighter* fighter) {
    anim_step_fighter(fighter);
    if (fv(fighter)->frame_cue) return;
    next(fighter);
    take_off(fighter);
    fighter_launch(fighter, {long_leap_speeds[strength(fighter)], -0x8000, 0x90000, -0x6000});
}
// Until speed_x has passed 0 against the way accel_x pulls; the speeds stay.
void long_leap_flight(Fighter* fighter) {
    FighterView* f = fv(fighter);
    fighter_update_object_move(fighter);
    if (f->accel_x >= 0 ? f->speed_x > 0 : f->speed_x < 0) next(fighter);
    anim_step_fighter(fighter);
}
const FighterRoutine move7[] = {long_leap_start,  flash_on_cue<6, 85>,    fighter_flash_end_step,
                                long_leap_crouch, long_leap_take_off,     long_leap_flight,
                                fall_to_floor,    fighter_step_then_stand};

// ---------------------------------------------------------------- super 11, the taunt super

// Fighter.wait_timer counts the poses done (p, 0-5).
void taunt_super_start(Fighter* fighter) {
    FighterView* f = fv(fighter);
    next(fighter);
    f->attacking = 0;
    f->crouching = 0;
    f->attack_strength = 2;
    f->cancel_blocked = 1;
    f->direction = 1;
    fighter_meter_pay_super(fighter);
    f->meter = 0;
    anim_set_fighter(fighter, 2, 3);
}
void taunt_super_flash(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (f->frame_cue) {
        next(fighter);
        f->super_flash = 1;
        f->wait_timer = 50;
        effect_super_flash(fighter, -38, 62);
    }
    anim_step_fighter(fighter);
}
void taunt_super_flash_end(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    if (--f->wait_timer > 0) return;
    next(fighter);
    f->wait_timer = 0;
    f->super_flash = 0;
    f->action_timer_2 = 1;
    hit_set_stop_long(fighter);
}
void taunt_super_dash(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (--f->action_timer_2 <= 0) {
        next(fighter);
        fighter_launch(fighter, {0x48000, 0, f->speed_y, f->accel_y});
        anim_set_fighter(fighter, 2, 33);
        gsnd_common62(fighter);
    }
    anim_step_fighter(fighter);
}
// The dash runs on its cued frames to its end; 1 at the end.
int taunt_super_dash_ended(Fighter* fighter) {
    if (fighter_animation_ended(fighter)) return 1;
    if (fv(fighter)->frame_cue) fighter_move_x(fighter);
    anim_step_fighter(fighter);
    return 0;
}
// A pose: its sound, its wait and its points, p counted; a fight over meanwhile ends the super
// crouching instead.
void taunt_super_pose(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (!taunt_super_dash_ended(fighter)) return;
    if (fight_over()) {
        fighter_return_to_crouch(fighter);
        return;
    }
    next(fighter);
    const uint32_t p = uint32_t(uint16_t(f->wait_timer));
    gsnd_fighter_sound(fighter, fighter_table_value(pose_sounds, p, &pose_sounds_log));
    f->action_timer_2 = fighter_table_value(pose_waits, p, &pose_waits_log);
    add_groove_points(fighter, fighter_table_value(pose_points, p, &pose_points_log));
    ++f->wait_timer;
    face_opponent(fighter);
    fighter_taunt_meter_gift(fighter);
    anim_set_fighter(fighter, 2, 30);
}
void taunt_super_last_dash(Fighter* fighter) {
    if (!taunt_super_dash_ended(fighter)) return;
    next(fighter);
    anim_set_fighter(fighter, 2, 31);
}
void taunt_super_jump(Fighter* fighter) {
    if (!fighter_step_to_cue(fighter) || !fv(fighter)->frame_cue) return;
    next(fighter);
    take_off_high(fighter);
    fighter_launch(fighter, {0x1C000, 0, 0x80000, -0x5000});
    add_groove_points(fighter, LEAP_POINTS);
}
// The landing fills the own gauge by its groove (grooves 0-5; the amounts are each groove's full
// gauge) and gives the opponent its groove's amount; a fight over meanwhile stands without them.
void taunt_super_landing(Fighter* fighter) {
    FighterView* f = fv(fighter);
    fighter_update_object_move(fighter);
    if (!fighter_landed(fighter)) return;
    next(fighter);
    fighter_land_on_floor(fighter);
    if (fight_over()) {
        fighter_return_to_stand(fighter);
        return;
    }
    face_opponent(fighter);
    f->action_timer = 112;
    add_groove_points(fighter, LEAP_POINTS);
    if (f->groove >= 0 && f->groove < 6) {
        fighter_meter_add(fighter, own_meter[f->groove]);
        fighter_meter_check_full(fighter);
    }
    Fighter* opponent = fighter_other(fighter);
    const int8_t groove = fv(opponent)->groove;
    if (groove >= 0 && groove < 6) {
        fighter_meter_add(opponent, opponent_meter[groove]);
        fighter_meter_check_full(opponent);
    }
    anim_set_fighter(fighter, 2, 32);
}
void taunt_super_end(Fighter* fighter) {
    if (--fv(fighter)->action_timer <= 0) {
        gsnd_fighter_sound(fighter, 21);
        fighter_return_to_stand(fighter);
        return;
    }
    anim_step_fighter(fighter);
}
const FighterRoutine move11[] = {
    taunt_super_start, taunt_super_flash,   taunt_super_flash_end, taunt_super_dash, taunt_super_pose,
    taunt_super_dash,  taunt_super_pose,    taunt_super_dash,      taunt_super_pose, taunt_super_dash,
    taunt_super_pose,  taunt_super_dash,    taunt_super_pose,      taunt_super_dash, taunt_super_last_dash,
    taunt_super_jump,  taunt_super_landing, taunt_super_end};

// ---------------------------------------------------------------- the directory

FighterMovesLog moves_log{"fighter 33", 0, 0};
const FighterMove moves[] = {
    fighter_move(move0),  fighter_move(move1),  fighter_move(move2), fighter_move(move3), fighter_move(move4),
    fighter_move(move5),  fighter_move(move6),  fighter_move(move7), fighter_move(move8), fighter_move(move8),
    fighter_move(move10), fighter_move(move11), fighter_move(move12)};

// The computer's answers: the shot and the volley wait for no shot out, the air taunt for the
// air, the taunt stops the attack, the supers need the gauge; 8, 9, 10 and 12 never.
const uint8_t cpu_ready[] = {READY_ANY_TIME,
                             READY_NO_SHOT,
                             READY_ANY_TIME,
                             READY_IN_AIR,
                             READY_NO_SHOT | READY_SUPER,
                             READY_SUPER,
                             READY_STOPS_ATTACK | READY_ANY_TIME,
                             READY_SUPER,
                             READY_NEVER,
                             READY_NEVER,
                             READY_NEVER,
                             READY_SUPER,
                             READY_NEVER};
ModuleTableLog cpu_ready_log{"fighter 33's computer answers", 0};

// ---------------------------------------------------------------- the throw

void throw_start(Fighter* fighter) {
    next(fighter);
    fv(fighter)->faces_right ^= 1;
    anim_set_fighter(fighter, 2, 0);
}
void throw_take(Fighter* fighter) {
    if (!fv(fighter)->frame_cue) {
        anim_step_fighter(fighter);
        return;
    }
    next(fighter);
    throw_grab(fighter, fv(fighter)->throw_kind == 0 ? 87 : 88);
}
void throw_finish(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (!fighter_animation_ended(fighter)) {
        anim_step_fighter(fighter);
        return;
    }
    next(fighter);
    f->faces_right ^= 1;
    f->wait_timer = 32;
    f->crouching = f->throw_kind != 0 ? 1 : 0;
    anim_set_fighter(fighter, 2, 27 + f->crouching);
}
const FighterRoutine throw_steps[] = {throw_start, throw_take, throw_finish, pose_wait};
ModuleTableLog throw_steps_log{"fighter 33's throw", 0};

// ---------------------------------------------------------------- intros

// The intro's end: action_timer counts down with the animation; at 0 (or below) it is over.
void intro_end(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (--f->action_timer > 0) {
        anim_step_fighter(fighter);
        return;
    }
    fighter_set_levels(fighter, 1, 0, 0, 0);
    f->in_intro = 0;
    anim_set_fighter(fighter, 0, 0);
}
// The voice of an intro by one draw: own odd_sound and odd_wait on an odd draw, else the even
// pair; r3 + 1 and one step.
void intro_voice(Fighter* fighter, uint8_t odd_sound, int16_t odd_wait, uint8_t even_sound,
                 int16_t even_wait) {
    next(fighter);
    const int odd = matchobj_random() & 1;
    gsnd_fighter_sound(fighter, odd ? odd_sound : even_sound);
    fv(fighter)->action_timer = odd ? odd_wait : even_wait;
    anim_step_fighter(fighter);
}
void intro_plain_voice(Fighter* fighter) {
    intro_voice(fighter, 58, 102, 16, 72);
}
void intro9_voice(Fighter* fighter) {
    intro_voice(fighter, 56, 96, 57, 90);
}
// A wait of action_timer frames in pose (0, 0), then (0, n) with own sound sound (none: -1) and
// the next wait.
void intro_wait_then(Fighter* fighter, int sound, int16_t wait, uint32_t n) {
    FighterView* f = fv(fighter);
    if (--f->action_timer > 0) {
        anim_step_fighter(fighter);
        return;
    }
    next(fighter);
    if (sound >= 0) gsnd_fighter_sound(fighter, sound);
    f->action_timer = wait;
    anim_set_fighter(fighter, 0, n);
}
// The intro's first step: r3 + 1, action_timer wait and pose (0, 0).
void intro_stand_for(Fighter* fighter, int16_t wait) {
    next(fighter);
    fv(fighter)->action_timer = wait;
    anim_set_fighter(fighter, 0, 0);
}
void intro28_start(Fighter* fighter) {
    intro_stand_for(fighter, 140);
}
void intro28_first(Fighter* fighter) {
    intro_wait_then(fighter, 19, 96, 36);
}
void intro28_second(Fighter* fighter) {
    intro_wait_then(fighter, -1, 90, 46);
}
void intro34_start(Fighter* fighter) {
    intro_stand_for(fighter, 224);
}
void intro34_first(Fighter* fighter) {
    intro_wait_then(fighter, 16, 72, 36);
}

const FighterRoutine intro_plain[] = {fighter_pose_anim_36, fighter_unless_intros_held<intro_plain_voice>,
                                      intro_end};
const FighterRoutine intro_against_9[] = {fighter_pose_anim_80, fighter_unless_intros_held<intro9_voice>,
                                          intro_end};
const FighterRoutine intro_against_28[] = {intro28_start, fighter_unless_intros_held<intro28_first>,
                                           intro28_second, intro_end};
const FighterRoutine intro_against_34[] = {intro34_start, fighter_unless_intros_held<intro34_first>,
                                           intro_end};
ModuleTableLog intro_log{"fighter 33's intro", 0};

// ---------------------------------------------------------------- the win pose

void win_choose(Fighter* fighter) {
    FighterView* f = fv(fighter);
    next(fighter);
    if (fighter_opponent_is(fighter, 9))
        f->win_pose_draw = 3;
    else if (f->win_pose_draw == 3)
        f->win_pose_draw = 0;
    const uint8_t o = fighter_table_value(win_animations, f->win_pose_draw, &win_log);
    anim_set_fighter(fighter, 0, 44u + o);
    f->wait_timer = fighter_table_value(win_waits, o, &win_waits_log);
}
// The pose's wait counts down with the animation; from the frame it reaches 0 the pose's end.
void win_hold(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (f->wait_timer > 0 && --f->wait_timer > 0) {
        anim_step_fighter(fighter);
        return;
    }
    fighter_step_mark_pose_end(fighter);
}
const FighterRoutine win_steps[] = {fighter_next_face_opponent, fighter_next_unless_slowed, win_choose,
                                    win_hold};
ModuleTableLog win_steps_log{"fighter 33's win pose", 0};

// ---------------------------------------------------------------- kind 99: the shots

ModuleTableLog shot_log{"fighter 33's shots", 0};
ModuleTableLog shot_end_log{"fighter 33's shot ends", 0};

// A shot's move: x by speed_x, speed_x by accel_x; once the slowing has turned the speed round
// (accel_x and the new speed_x of one sign) both are 0.
void shot_move(Fighter* shot) {
    FighterView* s = fv(shot);
    s->x_fixed = fighter_fixed_add(s->x_fixed, s->speed_x);
    s->speed_x = fighter_fixed_add(s->speed_x, s->accel_x);
    if (int64_t(s->accel_x) * int64_t(s->speed_x) > 0) s->speed_x = s->accel_x = 0;
}
void shot_step_and_move(Fighter* shot) {
    anim_step_boxed(reinterpret_cast<Shot*>(shot));
    shot_move(shot);
}

// Move 1's shot (number 0) and the volley's (1-3, by level): health, box set, look, speed toward
// the owner's facing, place 90 ahead and 68 up in the owner's scale, life.
void shot_init(Fighter* shot, Fighter* owner) {
    FighterView* s = fv(shot);
    const FighterView* p = fv(owner);
    const uint32_t st = strength(shot);
    const int volley = s->number != 0;
    s->health = s->health_shown = int16_t(volley ? st + 2 : 0);
    memset(s->projectile_marks, 1, sizeof s->projectile_marks);
    hit_select_box_set_row(shot, s->number);
    fighter_shot_animation(shot, owner, volley ? st + 3 : st);
    s->speed_x =
        fighter_toward_facing(p->faces_right, volley ? int32_t(VOLLEY_SHOT_SPEED) : move1_shot_speeds[st]);
    s->speed_y = s->accel_x = s->accel_y = 0;
    const int32_t ahead = int32_t(90.0f * p->scale[0]), up = int32_t(68.0f * p->scale[1]);
    s->x_fixed = fighter_whole_pixels(p->x + (p->faces_right ? ahead : -ahead));
    s->y_fixed = fighter_whole_pixels(p->y + up);
    fighter_shot_take_look(shot, owner);
    s->action_timer = int16_t(volley ? 2 * st + 14 : (st + 2) * 3);
    s->active = 1;
    fighter_shot_glow(shot, 16);
    s->action_timer_2 = 0;
}

// Its way to the end step: on to it with action_timer_2 1 (ran out or left the view) and a step
// and a move.
void shot_ending(Fighter* shot) {
    FighterView* s = fv(shot);
    ++s->state[0];
    s->action_timer_2 = 1;
    s->state[1] = s->state[2] = s->state[3] = 0;
    shot_step_and_move(shot);
}
void shot_main(Fighter* shot, Fighter*) {
    FighterView* s = fv(shot);
    if (hit_hold_freeze_tick(shot)) return;
    if (fighter_shot_rearm(shot, 2, s->number)) return;
    if (!stage_object_in_view(shot)) {
        s->active = 0;
        shot_ending(shot);
    } else if (s->action_timer > 0) {
        --s->action_timer;
        shot_step_and_move(shot);
    } else {
        s->collides = 2;
        shot_ending(shot);
    }
}

// The end: the count given back; a shot that ran out or left the view fades at half its speed,
// slowing to a stop; one the hit resolution ended stops dead. Then its vanish plays out.
void shot_end_first(Object* object) {
    Fighter* shot = fighter_as_shot(object);
    FighterView* s = fv(shot);
    const int volley = s->number != 0;
    fighter_shot_release(shot);
    s->accel_x = -gmath_div(s->speed_x, 24);
    if (s->action_timer_2) {
        fighter_shot_animation(shot, fighter_shot_owner(shot), volley ? 7 : 6);
        s->speed_x >>= 1;
        s->state[1] = 2;
    } else {
        s->speed_x = s->accel_x = 0;
        fighter_shot_animation(shot, fighter_shot_owner(shot), volley ? 9 : 8);
        s->state[1] = 3;
    }
    shot_step_and_move(shot);
}
template <int MOVES> void shot_vanish(Object* object) {
    Fighter* shot = fighter_as_shot(object);
    FighterView* s = fv(shot);
    anim_step_boxed(reinterpret_cast<Shot*>(shot));
    if (fighter_animation_ended(shot)) {
        ++s->state[0];
        s->state[1] = 0;
        return;
    }
    if (MOVES) shot_move(shot);
}
const ObjectStep shot_ends[] = {shot_end_first, nullptr, shot_vanish<1>, shot_vanish<0>};
void shot_end(Object* object) {
    obj_run_stage(shot_ends, object, &shot_end_log);
}

const ObjectStepTable shot_steps = {fighter_shot_init_step<shot_init>, fighter_shot_step<shot_main>, shot_end,
                                    obj_step_free_shot};

void fighter33_shot(Object* object, uint32_t) {
    Fighter* shot = fighter_as_shot(object);
    if (fighter_shot_owner_gone(shot)) return;
    obj_run_step_table(&shot_steps, object, &shot_log);
}

const FighterModuleKind kinds[] = {{SHOT_KIND, fighter33_shot}};

} // namespace

// ---------------------------------------------------------------- the slots

Fighter* fighter33_spawn_shot(Fighter* fighter, uint8_t number) {
    return fighter_shot_spawn(fighter, SHOT_KIND, number);
}

// The three taunt-ended commands run no start routine: their records are not cleared.
void fighter33_command_check(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (cmd_match_taunt_ending(fighter, fighter_move_record(fighter, 11), taunt_super_command) &&
        fighter_meter_allows_super(fighter) && fighter_may_start_super(fighter)) {
        fighter_mark_super_start(fighter);
        face_opponent(fighter);
        f->move_number = 11;
        f->attacking = 1;
        f->attack_strength = 0;
        return;
    }
    struct Dash {
        uint16_t move;
        const uint16_t* steps;
    };
    for (const Dash& d : {Dash{8, dash_forward_command}, Dash{9, dash_back_command}}) {
        if (!cmd_match_taunt_ending(fighter, fighter_move_record(fighter, d.move), d.steps) ||
            !fighter_may_start_special(fighter))
            continue;
        fighter_mark_special_start(fighter);
        f->move_number = d.move;
        face_opponent(fighter);
        f->attacking = 1;
        return;
    }
    if (cmd_check_super(fighter, 4, volley_command, 1, cmd_take_punch_level)) return;
    if (cmd_check_super(fighter, 5, slide_command, 0, cmd_take_kick_level)) return;
    if (cmd_check_super(fighter, 7, long_leap_command, 0, cmd_take_kick_level)) return;
    if (cmd_check_special(fighter, 0, rise_command, 0, cmd_take_punch_strength)) return;
    if (cmd_check_special(fighter, 1, shot_command, 1, cmd_take_punch_strength)) return;
    if (fighter_check_ground_or_air_special(fighter, 2, hop_command, 10, 0, cmd_take_kick_strength)) return;
    if (cmd_taunt_pressed(fighter)) {
        if (!f->airborne && fighter_may_start_special(fighter)) {
            fighter_mark_special_start(fighter);
            face_opponent(fighter);
            f->move_number = 6;
            f->attacking = 0;
            return;
        }
        if (f->airborne && cmd_air_special_allowed(fighter)) {
            fighter_mark_special_start(fighter);
            f->move_number = 3;
            f->attacking = 0;
            return;
        }
    }
    cmd_check_counter_attack(fighter, 12);
}

void fighter33_ground_attack(Fighter* fighter) {
    fighter_run_ground_normals(normals, &ground_log, fighter);
}

void fighter33_jump_attack_start(Fighter* fighter) {
    FighterView* f = fv(fighter);
    go(fighter, 3);
    const uint32_t s = strength(fighter);
    const uint32_t base = f->direction == 0 ? 18 : 24;
    fighter_start_attack(fighter, base + (f->attack_is_kick ? 3 : 0) + s);
}

int fighter33_cpu_move_ready(Fighter* fighter) {
    return fighter_cpu_ready(cpu_ready, &cpu_ready_log, fighter);
}

void fighter33_intro_pose(Fighter* fighter) {
    const uint8_t r3 = fv(fighter)->state[3];
    switch (fv(fighter_other(fighter))->character) {
    case 9:
        fighter_run_table(intro_against_9, r3, &intro_log, fighter);
        return;
    case 28:
        fighter_run_table(intro_against_28, r3, &intro_log, fighter);
        return;
    case 34:
        fighter_run_table(intro_against_34, r3, &intro_log, fighter);
        return;
    default:
        if (r3 == 0 && game_state_view()->winner_side == int8_t(fv(fighter)->side)) {
            fighter_return_to_stand(fighter);
            return;
        }
        fighter_run_table(intro_plain, r3, &intro_log, fighter);
        return;
    }
}

void fighter33_win_pose(Fighter* fighter) {
    fighter_run_table(win_steps, fv(fighter)->state[3], &win_steps_log, fighter);
}

FIGHTER_MOVE_AND_THROW_SLOTS(33)

const FighterDescriptor fighter33_descriptor =
    FIGHTER_DESCRIPTOR(33, fighter_slot_empty, fighter33_jump_attack_start, nullptr, nullptr, nullptr);

const FighterModule fighter33_module = fighter_module(33, &fighter33_descriptor, kinds);
