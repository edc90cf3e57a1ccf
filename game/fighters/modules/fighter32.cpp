// Fighter 32: every special and super starts from a charge or a held pair of buttons. Four
// dashing attacks from a back charge (moves 0-3), a rising attack from a down charge (4) and its
// guard-counter twin (12), a dash punch from two buttons held together and let go whose strength
// (0-9) grows with the hold (5, 9, 10, 11, 14), the taunt (6), and two supers from a back charge
// then forward, back, forward: a top-level dash with a hit object and two effect pieces (7) and
// a series of rushes, more with the level (8). A punch throw and a kick throw, an intro, six win
// poses. His slot 10 clears only the charge records when a move starts, so a hold under way
// outlasts other moves. Two object kinds: 106 (effect pieces) and 107 (the super's hit object).
#include "game/fighters/modules/fighter32.h"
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
#include "game/fighters/modules/module_steps.h"
#include "runtime/anim.h"
#include "runtime/gmem.h"
#include "runtime/objects.h"
#include "sound/gsnd.h"
#include "sound/gsnd_fighter.h"
#include <string.h>

namespace {

enum : uint32_t { EFFECT_KIND = 106, HITTER_KIND = 107 };
ModuleTableLog strength_log{"fighter 32's strengths", 0};
ModuleTableLog hold_strength_log{"fighter 32's hold strengths", 0};

// ---------------------------------------------------------------- command data and tables

// Back (any back direction) held 60 frames, then forward, back, forward and any kick or punch.
const uint16_t dash_super_command[] = {
    60, STEP_ANY | BACK, STEP_ANY | FORWARD, STEP_ANY | BACK, STEP_THEN_BUTTON | FORWARD, KICKS};
const uint16_t rush_command[] = {
    60, STEP_ANY | BACK, STEP_ANY | FORWARD, STEP_ANY | BACK, STEP_THEN_BUTTON | FORWARD, PUNCHES};
// The charge specials 0-4 by move: back 60 frames then forward or down-forward and a punch or a
// kick; down 60 frames then up and a punch.
const uint16_t charge_commands[5][4] = {{60, STEP_ANY | BACK, STEP_THEN_BUTTON | FORWARD, PUNCHES},
                                        {60, STEP_ANY | BACK, STEP_THEN_BUTTON | FORWARD, KICKS},
                                        {60, STEP_ANY | BACK, STEP_THEN_BUTTON | DOWN_FORWARD, PUNCHES},
                                        {60, STEP_ANY | BACK, STEP_THEN_BUTTON | DOWN_FORWARD, KICKS},
                                        {60, STEP_ANY | DOWN, STEP_THEN_BUTTON | STEP_ANY | UP, PUNCHES}};
const FighterMoveStart charge_starts[5] = {cmd_take_punch_strength, cmd_take_kick_strength,
                                           cmd_take_punch_strength, cmd_take_kick_strength,
                                           cmd_take_punch_strength};
// The held pairs: the record, the move it starts and the pair.
struct Hold {
    uint8_t record;
    uint16_t move, word;
};
const Hold holds[] = {{5, 5, LIGHT_PUNCH | MEDIUM_PUNCH},   {9, 9, LIGHT_PUNCH | HEAVY_PUNCH},
                      {10, 10, MEDIUM_PUNCH | HEAVY_PUNCH}, {11, 11, LIGHT_KICK | MEDIUM_KICK},
                      {13, 14, LIGHT_KICK | HEAVY_KICK},    {14, 14, MEDIUM_KICK | HEAVY_KICK}};
// The records a move's start clears.
const uint8_t cleared_inputs[] = {0, 1, 2, 3, 4, 6, 7, 8};

const uint16_t punch_distances[] = {32, 48, 58};
const uint16_t kick_distances[] = {48, 48, 52};
const int32_t dash_travel[] = {0x400000, 0x800000, 0xC00000};
const uint8_t dash_animations[] = {11, 14, 17, 20};
struct Run {
    int32_t speed_x, accel_x;
};
const Run rise_runs[] = {{0x68000, -0x5800}, {0x88000, -0x2800}, {0xA8000, 0}};
const int32_t dash_super_speeds[] = {0xD0000, 0xE0000, 0xF0000};
const uint8_t win_animations[] = {0, 1, 2, 3, 4, 5, 0, 1, 2, 3, 4, 5, 0, 1, 2, 3};
ModuleTableLog win_log{"fighter 32's win row", 0};

uint32_t strength(Fighter* fighter) {
    return fighter_strength_index(fighter, &strength_log);
}
// A hold's strength 0-9 (another byte reads as 9, logged once).
uint32_t hold_strength(Fighter* fighter) {
    const uint8_t s = fv(fighter)->attack_strength;
    if (s <= 9) return s;
    fighter_table_index_refused(&hold_strength_log, s, 10, "the last entry is used");
    return 9;
}

void meter4(Fighter* fighter) {
    fighter_meter_gain(fighter, 4);
}

// The animation steps only on frames without a cue (the cued frames hold the pose).
void step_uncued(Fighter* fighter) {
    if (!fv(fighter)->frame_cue) anim_step_fighter(fighter);
}

// Slides on; once the speed has turned below zero, r3 + 1. Returns 1 on that frame.
int slide_until_stopped(Fighter* fighter) {
    fighter_move_x_facing(fighter);
    if (fv(fighter)->speed_x >= 0) return 0;
    next(fighter);
    return 1;
}

// ---------------------------------------------------------------- normals

void stand_punch_choice(Fighter* fighter) {
    fighter_close_far_choice(fighter, 0, punch_distances);
}
void stand_kick_choice(Fighter* fighter) {
    fighter_close_far_choice(fighter, 6, kick_distances);
}

const FighterRoutine stand_punch_steps[] = {stand_punch_choice, fighter_attack_step};
const FighterRoutine stand_kick_steps[] = {stand_kick_choice, fighter_attack_step};
const FighterRoutine crouch_punch_steps[] = {fighter_crouch_punch_choice, fighter_attack_step};
const FighterRoutine crouch_kick_steps[] = {fighter_crouch_kick_choice, fighter_attack_step};
const FighterNormals normals = {fighter_move(stand_punch_steps), fighter_move(stand_kick_steps),
                                fighter_move(crouch_punch_steps), fighter_move(crouch_kick_steps),
                                fighter_air_steer_step};
ModuleTableLog ground_log{"fighter 32's normals", 0};

// ---------------------------------------------------------------- moves 0-3: the charge dashes

// The travel left rides in speed_y and the stop distance (plain pixels) in accel_y: the dash
// never moves him up or down.
void dash_start(Fighter* fighter) {
    FighterView* f = fv(fighter);
    const uint32_t s = strength(fighter);
    const uint16_t move = f->move_number;
    next(fighter);
    f->counts_as_crouching = 1;
    f->speed_y = dash_travel[s];
    meter4(fighter);
    f->accel_y = 64;
    f->speed_x = 0x80000;
    f->accel_x = 0;
    f->crouching = move == 2 || move == 3;
    f->action_timer = 255;
    anim_set_fighter(fighter, 2, fighter_table_value(dash_animations, move, &strength_log) + s);
    gsnd_fighter_common_sound(fighter, 61);
    effect_slide_dust(fighter, 16);
}

// Whether the dash may go on: travel left, not pushing, the opponent at least the stop distance
// away and no wall in front.
int dash_goes_on(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (f->speed_y < 0 || f->pushing) return 0;
    const int32_t apart = (f->x_fixed >> 16) - (fv(fighter_other(fighter))->x_fixed >> 16);
    if ((apart < 0 ? -apart : apart) < f->accel_y) return 0;
    return (f->at_wall & (f->faces_right ? 2 : 1)) == 0;
}

void dash_run(Fighter* fighter) {
    FighterView* f = fv(fighter);
    f->speed_y = fighter_fixed_add(f->speed_y, -f->speed_x);
    if (dash_goes_on(fighter)) {
        fighter_move_x_facing(fighter);
        step_uncued(fighter);
        return;
    }
    next(fighter);
    f->frame_timer = 1;
    f->accel_x = -0xA000;
    anim_step_fighter(fighter);
}

void dash_slide(Fighter* fighter) {
    if (slide_until_stopped(fighter)) gsnd_fighter_common_sound(fighter, 54);
    anim_step_fighter(fighter);
}

void dash_end(Fighter* fighter) {
    if (!fighter_animation_ended(fighter)) {
        anim_step_fighter(fighter);
        return;
    }
    const uint16_t move = fv(fighter)->move_number;
    if (move == 2 || move == 3)
        fighter_return_to_crouch(fighter);
    else
        fighter_return_to_stand(fighter);
}

const FighterRoutine dash_steps[] = {dash_start, dash_run, dash_slide, dash_end};

// ---------------------------------------------------------------- moves 4 and 12: the rise

void rise_start(Fighter* fighter) {
    FighterView* f = fv(fighter);
    const Run run = fighter_table_value(rise_runs, f->attack_strength, &strength_log);
    next(fighter);
    f->counts_as_crouching = 1;
    fighter_set_motion(fighter, {run.speed_x, run.accel_x, 0xC0000, -0x12000});
    meter4(fighter);
    anim_set_fighter(fighter, 2, 34 + strength(fighter));
}

void counter_start(Fighter* fighter) {
    next(fighter);
    fv(fighter)->counts_as_crouching = 1;
    fighter_set_motion(fighter, {0x68000, -0x5800, 0xC0000, -0x12000});
    anim_set_fighter(fighter, 2, 7);
}

void rise_take_off(Fighter* fighter) {
    anim_step_fighter(fighter);
    if (fv(fighter)->frame_cue) return;
    next(fighter);
    fv(fighter)->airborne = 1;
    gsnd_fighter_common_sound(fighter, 61);
    gsnd_fighter_sound(fighter, 38);
    effect_jump_dust(fighter);
}

void rise_up(Fighter* fighter) {
    FighterView* f = fv(fighter);
    fighter_move_facing(fighter);
    if (f->speed_y < 0) {
        next(fighter);
        // He drops straight down.
        fighter_set_motion(fighter, {0, 0, 0, -0x7000});
    }
    step_uncued(fighter);
}

void rise_fall(Fighter* fighter) {
    FighterView* f = fv(fighter);
    fighter_move_facing(fighter);
    if (fighter_landed(fighter)) {
        next(fighter);
        fighter_snap_to_floor(fighter);
        f->airborne = 0;
        gsnd_common64_65(fighter);
        effect_impact_small(fighter, 0, 0);
    }
    step_uncued(fighter);
}

const FighterRoutine move4[] = {rise_start, rise_take_off, rise_up, rise_fall, fighter_step_then_stand};
const FighterRoutine move12[] = {counter_start, rise_take_off, rise_up, rise_fall, fighter_step_then_stand};

// ---------------------------------------------------------------- moves 5, 9, 10, 11, 14: the held pairs

void held_start(Fighter* fighter) {
    next(fighter);
    fv(fighter)->action_timer = 24;
    meter4(fighter);
    anim_set_fighter(fighter, 2, 23 + hold_strength(fighter));
}

void held_go(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (!f->frame_cue) {
        next(fighter);
        f->accel_x = -0x6000;
        f->speed_x = int32_t(0x70000 + hold_strength(fighter) * 0x10000);
        gsnd_fighter_common_sound(fighter, 61);
        effect_slide_dust(fighter, 16);
    }
    anim_step_fighter(fighter);
}

void held_slide(Fighter* fighter) {
    slide_until_stopped(fighter);
    step_uncued(fighter);
}

const FighterRoutine held_steps[] = {held_start, held_go, held_slide, fighter_step_then_stand};

// ---------------------------------------------------------------- move 6: the taunt

void taunt_start(Fighter* fighter) {
    FighterView* f = fv(fighter);
    next(fighter);
    f->crouching = 0;
    f->attacking = 0;
    anim_set_fighter(fighter, 2, 50);
    fighter_taunt_meter_gift(fighter);
    gsnd_fighter_sound(fighter, (matchobj_random() & 1) ? 16 : 17);
}

// At the animation's end the next of the taunt's animations; the animation steps every frame.
template <uint32_t ANIMATION> void taunt_next(Fighter* fighter) {
    if (fighter_animation_ended(fighter)) {
        next(fighter);
        anim_set_fighter(fighter, 2, ANIMATION);
    }
    anim_step_fighter(fighter);
}

const FighterRoutine move6[] = {taunt_start, taunt_next<51>, taunt_next<52>, taunt_next<55>,
                                fighter_step_then_stand};

// ---------------------------------------------------------------- supers

// The flash at a cue with bit 7 set (tested before the step), then its end once bit 7 is clear.
void flash_on_high_cue(Fighter* fighter, int32_t back, int32_t up) {
    FighterView* f = fv(fighter);
    if (f->frame_cue & 0x80) {
        next(fighter);
        f->super_flash = 1;
        effect_super_flash(fighter, back, up);
    }
    anim_step_fighter(fighter);
}
int flash_over(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    if (f->frame_cue & 0x80) return 0;
    next(fighter);
    f->super_flash = 0;
    hit_set_stop_long(fighter);
    return 1;
}

void dash_super_start(Fighter* fighter) {
    FighterView* f = fv(fighter);
    next(fighter);
    f->crouching = 0;
    f->super_flash = 0;
    f->action_timer = 255;
    f->attack_strength = 2;
    fighter_meter_pay_super(fighter);
    fighter32_spawn_effect(fighter, 5);
    fighter32_spawn_effect(fighter, 6);
    anim_set_fighter(fighter, 2, 49);
}
void dash_super_flash(Fighter* fighter) {
    flash_on_high_cue(fighter, 50, 68);
}
void dash_super_flash_over(Fighter* fighter) {
    flash_over(fighter);
}

// At the first frame without a cue: the hit object that rides with him (not counted as a shot),
// then the dash.
void dash_super_go(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (!f->frame_cue) {
        next(fighter);
        Fighter* hitter = fighter_shot_spawn_with(fighter, HITTER_KIND, 0,
                                                  FighterShotOptions{.counted = 0, .draw_group = 5});
        if (hitter) fv(hitter)->look_mark = 0;
        f->accel_x = -0x6000;
        f->speed_x = fighter_table_value(dash_super_speeds, 2u, &strength_log);
        gsnd_fighter_common_sound(fighter, 61);
        gsnd_fighter_sound(fighter, 22);
        gsnd_fighter_sound(fighter, 41);
        effect_slide_dust(fighter, 16);
    }
    anim_step_fighter(fighter);
}

void slide_then_step(Fighter* fighter) {
    slide_until_stopped(fighter);
    anim_step_fighter(fighter);
}

const FighterRoutine move7[] = {dash_super_start, dash_super_flash, dash_super_flash_over,
                                dash_super_go,    slide_then_step,  fighter_step_then_stand};

// A rush's animation: the kick's (43 + offset) with a kick held (by position), else the punch's.
uint32_t rush_animation(Fighter* fighter, uint32_t offset) {
    return (fighter_held_by_position(fighter) & KICKS) ? 43 + offset : 40 + offset;
}

void rushes_start(Fighter* fighter) {
    FighterView* f = fv(fighter);
    next(fighter);
    f->crouching = 0;
    f->super_flash = 0;
    f->action_timer = 12;
    fighter_meter_pay_super(fighter);
    f->fighter32_rushes_left = int32_t(strength(fighter)) + 1;
    anim_set_fighter(fighter, 2, 37);
}
void rushes_flash(Fighter* fighter) {
    flash_on_high_cue(fighter, -21, 84);
}
void rushes_flash_over(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (!flash_over(fighter)) return;
    f->speed_x = 0x80000;
    f->accel_x = -0xA000;
    f->action_timer = 12;
    anim_set_fighter(fighter, 2, rush_animation(fighter, strength(fighter)));
    gsnd_fighter_sound(fighter, 39);
    effect_slide_dust(fighter, 20);
}

// The rushes: each runs to its animation's end; then the next (level + 2 in all), or the finish.
void rushes_run(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (f->frame_cue) {
        anim_step_fighter(fighter);
        return;
    }
    if (f->speed_x != 0) {
        fighter_move_x_facing(fighter);
        if (f->speed_x < 0) f->speed_x = 0;
    }
    if (!fighter_animation_ended(fighter)) {
        anim_step_fighter(fighter);
        return;
    }
    f->speed_x = 0x80000;
    f->accel_x = -0xA000;
    f->action_timer = 12;
    f->fighter32_rushes_left = f->fighter32_rushes_left - 1;
    if (f->fighter32_rushes_left < 0) {
        next(fighter);
        anim_set_fighter(fighter, 2, 46 + strength(fighter));
        return;
    }
    // A computer's later rushes are the kick's while it stands.
    const int kick = f->computer ? !f->airborne : (fighter_held_by_position(fighter) & KICKS) != 0;
    anim_set_fighter(fighter, 2, kick ? 43 : 40);
    gsnd_fighter_common_sound(fighter, 61);
}

void rushes_finish(Fighter* fighter) {
    anim_step_fighter(fighter);
    if (!fv(fighter)->frame_cue) next(fighter);
}

void rushes_slide(Fighter* fighter) {
    if (slide_until_stopped(fighter))
        anim_step_fighter(fighter);
    else
        step_uncued(fighter);
}

const FighterRoutine move8[] = {rushes_start,  rushes_flash, rushes_flash_over,      rushes_run,
                                rushes_finish, rushes_slide, fighter_step_then_stand};

FighterMovesLog moves_log{"fighter 32", 0, 0};
const FighterMove moves[] = {fighter_move(dash_steps), fighter_move(dash_steps), fighter_move(dash_steps),
                             fighter_move(dash_steps), fighter_move(move4),      fighter_move(held_steps),
                             fighter_move(move6),      fighter_move(move7),      fighter_move(move8),
                             fighter_move(held_steps), fighter_move(held_steps), fighter_move(held_steps),
                             fighter_move(move12),     fighter_move(held_steps), fighter_move(held_steps)};

// The computer's answers by move (12 and above answer no).
const uint8_t cpu_ready[] = {READY_ANY_TIME,
                             READY_ANY_TIME,
                             READY_ANY_TIME,
                             READY_ANY_TIME,
                             READY_ANY_TIME,
                             READY_ANY_TIME,
                             READY_STOPS_ATTACK | READY_ANY_TIME,
                             READY_TOP_SUPER,
                             READY_SUPER,
                             READY_ANY_TIME,
                             READY_ANY_TIME,
                             READY_ANY_TIME};
ModuleTableLog cpu_ready_log{"fighter 32's answers to the computer", 0};

// ---------------------------------------------------------------- throws

void punch_throw_start(Fighter* fighter) {
    next(fighter);
    anim_set_fighter(fighter, 2, 1);
}

void punch_throw_hit(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (f->frame_cue) {
        f->frame_cue = 0;
        effect_hit_sparks_light(fighter, -72, 56);
        throw_grab(fighter, 92);
        gsnd_fighter_common_sound(fighter_other(fighter), 2);
    }
    fighter_step_then_stand(fighter);
}

void kick_throw_start(Fighter* fighter) {
    FighterView* f = fv(fighter);
    next(fighter);
    f->faces_right ^= 1;
    f->opponent_on_right ^= 1;
    anim_set_fighter(fighter, 2, 5);
}

void kick_throw_hit(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (f->frame_cue) {
        f->frame_cue = 0;
        Fighter* other = fighter_other(fighter);
        throw_grab(fighter, 98);
        gsnd_fighter_common_sound(other, 5);
        effect_impact_pair(other, 0, 0);
        f->effect_mark = 0;
        stage_shake(0);
    }
    if (fighter_animation_ended(fighter)) {
        f->faces_right = f->opponent_on_right;
        fighter_return_to_stand(fighter);
        return;
    }
    anim_step_fighter(fighter);
}

const FighterRoutine punch_throw_steps[] = {punch_throw_start, punch_throw_hit};
const FighterRoutine kick_throw_steps[] = {kick_throw_start, kick_throw_hit};
ModuleTableLog throw_steps_log{"fighter 32's throw steps", 0};

// ---------------------------------------------------------------- poses

void intro_start(Fighter* fighter) {
    if (fighter_intros_held()) return;
    fighter_plain_intro_start(fighter);
}
const FighterRoutine intro_steps[] = {intro_start, fighter_end_intro_at_end};
ModuleTableLog intro_steps_log{"fighter 32's intro", 0};

void win_choose(Fighter* fighter) {
    FighterView* f = fv(fighter);
    next(fighter);
    f->action_timer = 30;
    anim_set_fighter(fighter, 0, 44u + fighter_table_value(win_animations, f->win_pose_draw, &win_log));
}

// The pose: its scenery at cue 9; 30 frames after the animation's end, the pose's end (once; a
// loaded state's count below 0 ends it at once).
void win_hold(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (!fighter_animation_ended(fighter)) {
        if (f->frame_cue == 9) {
            f->frame_cue = 0;
            fighter32_spawn_effect(fighter, 0);
            fighter32_spawn_effect(fighter, 1);
        }
    } else if (f->action_timer != 0) {
        f->action_timer = f->action_timer > 1 ? int16_t(f->action_timer - 1) : int16_t(0);
        if (f->action_timer == 0) fighter_mark_pose_end(fighter);
    }
    anim_step_fighter(fighter);
}

const FighterRoutine win_steps[] = {fighter_next_face_opponent, fighter_next_unless_slowed, win_choose,
                                    win_hold};
ModuleTableLog win_steps_log{"fighter 32's win pose", 0};

// ---------------------------------------------------------------- kind 106: the effect pieces

ModuleTableLog effect_log{"fighter 32's effect pieces", 0};
ModuleTableLog scenery_log{"fighter 32's win scenery", 0};
ModuleTableLog super_effect_log{"fighter 32's super effects", 0};

FighterView* as_fighter(Object* object) {
    return fv(reinterpret_cast<Fighter*>(object));
}

void effect_take_place(Object* object, Fighter* owner) {
    ObjectView* o = view(object);
    o->faces_right = fv(owner)->faces_right;
    fighter_object_take_place(object, owner);
}

// The win pose's scenery: set out in front of (0) or behind (1) him, up high, it falls to the
// floor and plays on there.
void scenery_begin(Object* object, Fighter* owner) {
    ObjectView* o = view(object);
    FighterView* w = as_fighter(object);
    const FighterView* p = fv(owner);
    const int behind = o->number == 1;
    ++o->stage;
    effect_take_place(object, owner);
    const int32_t ahead = fighter_scaled_pixels(70.0f, p->scale[0]);
    w->x_fixed =
        fighter_fixed_add(w->x_fixed, fighter_toward_facing(p->faces_right, behind ? -ahead : ahead));
    w->y_fixed = fighter_fixed_add(w->y_fixed, fighter_scaled_pixels(87.0f, p->scale[1]));
    fighter_set_motion(reinterpret_cast<Fighter*>(object),
                       {behind ? -0x10000 : 0x10000, 0, 0x10000, -0x4000});
    fighter_object_animation(object, owner, behind ? 1 : 0);
}

void scenery_fall(Object* object, Fighter* owner) {
    ObjectView* o = view(object);
    FighterView* w = as_fighter(object);
    if (o->alternate == 0) {
        fighter_move_facing(reinterpret_cast<Fighter*>(object));
        if (w->y <= fv(owner)->floor_y) {
            o->alternate = 1;
            w->y_fixed = fighter_whole_pixels(fv(owner)->floor_y);
        }
        if (!w->frame_cue) anim_step_object(object);
        return;
    }
    anim_step_object(object);
}

// The super's effects: hidden until the owner's frame marks them, then shown with him until a
// mark with bit 7, the end of his super or their 120 frames.
void super_effect_begin(Object* object, Fighter* owner) {
    ObjectView* o = view(object);
    ++o->stage;
    effect_take_place(object, owner);
    fighter_object_animation(object, owner, 4);
    o->kept_cue = 0;
    o->active = 0;
}

void super_effect_show(Object* object, Fighter* owner) {
    ObjectView* o = view(object);
    const FighterView* p = fv(owner);
    if (o->alternate == 0) {
        if (!p->frame_mark) return;
        o->alternate = 1;
        o->timer = 120;
        o->active = 1;
    }
    anim_step_object(object);
    const int timed_out = o->timer <= 1;
    o->timer = timed_out ? int16_t(0) : int16_t(o->timer - 1);
    if ((p->frame_mark & 0x80) || p->state[2] != 8 || timed_out) {
        ++o->substate;
        return;
    }
    anim_step_object(object);
    fighter_object_take_place(object, owner);
    o->kept_cue = as_fighter(object)->frame_cue;
}

void effect_main(Object* object) {
    ObjectView* o = view(object);
    Fighter* owner = fighter_object_owner(object);
    if (!owner) return;
    switch (o->number) {
    case 0:
    case 1:
        if (o->stage == 0)
            scenery_begin(object, owner);
        else if (o->stage == 1)
            scenery_fall(object, owner);
        else
            fighter_table_index_refused(&scenery_log, o->stage, 2, "nothing runs");
        return;
    case 5:
    case 6:
        if (o->stage == 0)
            super_effect_begin(object, owner);
        else if (o->stage == 1)
            super_effect_show(object, owner);
        else
            fighter_table_index_refused(&super_effect_log, o->stage, 2, "nothing runs");
        o->draw_group = fv(owner)->draw_group;
        o->draw_order = o->kept_cue == 4 ? 1 : int8_t(-1);
        return;
    default:
        return;
    }
}

void effect_init(Object* object) {
    ObjectView* o = view(object);
    Fighter* owner = fighter_object_owner(object);
    if (!owner) return;
    ++o->substate;
    o->graphics = fv(owner)->graphics;
    o->palette_slot = uint16_t(fv(owner)->palette_slot);
    o->faces_right = 0;
    o->active = 1;
    o->blend_source = 4;
    o->blend_destination = 5;
    effect_main(object);
}

const ObjectStepTable effect_steps = {effect_init, effect_main, obj_step_hide_end, obj_free_only};

void fighter32_effect(Object* object, uint32_t) {
    Fighter* owner = fighter_object_kept(object);
    if (!owner) return;
    // The owner's scale, colour and draw flags, every frame.
    ObjectView* o = view(object);
    const FighterView* p = fv(owner);
    memcpy(o->scale, p->scale, sizeof o->scale);
    memcpy(o->colour, view(reinterpret_cast<const Object*>(owner))->colour, sizeof o->colour);
    o->draw_flags = p->draw_mode;
    if (fighter_flash_holds(owner)) return;
    obj_run_step_table(&effect_steps, object, &effect_log);
}

// ---------------------------------------------------------------- kind 107: the super's hit object

ModuleTableLog hitter_log{"fighter 32's super hit object", 0};
ModuleTableLog hitter_stage_log{"fighter 32's super hit object's stages", 0};

// Byte 18 of the owner's current frame: whether it hits.
int owner_frame_hits(Fighter* owner) {
    const uint8_t* frame = static_cast<const uint8_t*>(fv(owner)->frame);
    return frame && gmem_holds_data(frame + 18, 1) && frame[18] != 0;
}

void hitter_init(Fighter* shot, Fighter* owner) {
    FighterView* s = fv(shot);
    const FighterView* p = fv(owner);
    memset(s->projectile_marks, 0, sizeof s->projectile_marks);
    s->x_fixed = p->x_fixed;
    s->y_fixed = p->y_fixed;
    s->depth_fixed = p->depth_fixed;
    s->health = 255;
    s->health_shown = 255;
    hit_select_box_set(shot, 0);
    fighter_shot_animation(shot, owner, 0);
    fighter_shot_take_look(shot, owner);
    s->active = 1;
    fighter_shot_glow(shot, 0x10);
}

// While he is in his super it rides with him, hitting on his frames that say so.
void hitter_ride(Object* object) {
    Fighter* shot = fighter_as_shot(object);
    Fighter* owner = fighter_shot_owner(shot);
    FighterView* s = fv(shot);
    if (!owner || fv(owner)->state[2] != 8) {
        ++s->state[0];
        return;
    }
    s->x = fv(owner)->x;
    s->y = fv(owner)->y;
    s->collides = owner_frame_hits(owner) ? 1 : 2;
    fighter_shot_animation(shot, owner, 0);
}

// After a hit the engine registered: armed again at once.
void hitter_rearm(Object* object) {
    Fighter* shot = fighter_as_shot(object);
    FighterView* s = fv(shot);
    s->collides = 1;
    s->health = 255;
    s->state[1] = 0;
    hit_select_box_set(shot, 0);
}

const ObjectStep hitter_stages[] = {hitter_ride, hitter_rearm, hitter_rearm, hitter_rearm};

void hitter_main(Object* object) {
    obj_run_stage(hitter_stages, object, &hitter_stage_log);
}

// Its end: out of play; the projectile link of whoever holds it cleared (it was never counted).
void hitter_end(Object* object) {
    Fighter* shot = fighter_as_shot(object);
    FighterView* s = fv(shot);
    ++s->state[0];
    s->active = 0;
    Fighter* owner = fighter_shot_owner(shot);
    if (!owner) return;
    if (!s->projectile_taken) {
        fv(owner)->projectile = nullptr;
        return;
    }
    FighterView* other = fv(fighter_other(owner));
    if (other->projectile == shot) other->projectile = nullptr;
}

const ObjectStepTable hitter_steps = {fighter_shot_init_step<hitter_init>, hitter_main, hitter_end,
                                      obj_step_free_shot};

void fighter32_super_hitter(Object* object, uint32_t) {
    if (fighter_shot_owner_gone(fighter_as_shot(object))) return;
    obj_run_step_table(&hitter_steps, object, &hitter_log);
}

const FighterModuleKind kinds[] = {{EFFECT_KIND, fighter32_effect}, {HITTER_KIND, fighter32_super_hitter}};

} // namespace

// ---------------------------------------------------------------- the slots and helpers

Object* fighter32_spawn_effect(Fighter* fighter, uint8_t number) {
    Object* object = fighter_object_spawn(fighter, EFFECT_KIND, number);
    if (!object) return nullptr;
    ObjectView* o = view(object);
    o->count = 0;
    o->item = 0;
    o->draw_group = fv(fighter)->draw_group;
    o->draw_order = -1;
    return object;
}

int fighter32_check_hold(Fighter* fighter, uint32_t record, uint16_t move, uint16_t word) {
    FighterView* f = fv(fighter);
    CommandInput* input = fighter_move_record(fighter, record);
    const uint16_t steps[] = {word, 0};
    const int level = cmd_match_button_hold(fighter, input, steps);
    if (!level || !fighter_may_start_special(fighter)) return 0;
    fighter_mark_special_start(fighter);
    f->faces_right = f->opponent_on_right;
    f->move_number = move;
    f->attacking = 1;
    f->attack_strength = uint8_t(level - 1);
    cmd_clear_input(input);
    return 1;
}

void fighter32_command_check(Fighter* fighter) {
    if (fighter_check_charge_super(fighter, 7, dash_super_command, fighter_meter_allows_top_super)) {
        fv(fighter)->attack_strength = 2;
        cmd_reset_inputs(fighter);
        return;
    }
    if (fighter_check_charge_super(fighter, 8, rush_command, fighter_meter_allows_super)) {
        cmd_take_punch_level(fighter, fighter_move_record(fighter, 8));
        return;
    }
    for (uint32_t move = 0; move < 5; ++move)
        if (cmd_check_special_custom(fighter, move, cmd_match_charge, charge_commands[move],
                                     charge_starts[move]))
            return;
    for (const Hold& h : holds)
        if (fighter32_check_hold(fighter, h.record, h.move, h.word)) return;
    if (cmd_check_taunt(fighter, 6)) return;
    cmd_check_counter_attack(fighter, 12);
}

void fighter32_reset_inputs(Fighter* fighter) {
    for (uint8_t n : cleared_inputs)
        cmd_clear_input(fighter_move_record(fighter, n));
}

void fighter32_ground_attack(Fighter* fighter) {
    fighter_run_normals(normals, &ground_log, fighter);
}

int fighter32_cpu_move_ready(Fighter* fighter) {
    return fighter_cpu_ready(cpu_ready, &cpu_ready_log, fighter);
}

void fighter32_special_steps(Fighter* fighter) {
    fighter_run_move(moves, &moves_log, fighter);
}

void fighter32_throw_steps(Fighter* fighter) {
    if (fv(fighter)->throw_kind == 0)
        fighter_run_throw_steps(punch_throw_steps, &throw_steps_log, fighter);
    else
        fighter_run_throw_steps(kick_throw_steps, &throw_steps_log, fighter);
}

void fighter32_intro_pose(Fighter* fighter) {
    fighter_run_table(intro_steps, fv(fighter)->state[3], &intro_steps_log, fighter);
}

void fighter32_win_pose(Fighter* fighter) {
    fighter_run_table(win_steps, fv(fighter)->state[3], &win_steps_log, fighter);
}

const FighterDescriptor fighter32_descriptor = FIGHTER_DESCRIPTOR(
    32, fighter_slot_empty, fighter_start_normal_attack_grounding, nullptr, fighter32_reset_inputs, nullptr);

const FighterModule fighter32_module = fighter_module(32, &fighter32_descriptor, kinds);
