// Fighter 3: charge specials and supers only (a rising kick from a held down, a projectile from
// a held back, leaping kicks, a sliding strike, and a top super that stands a hit object which
// turns into a second hit), the taunt and the guard counter, standing kicks that change with a
// held direction, two ground and two air throws, an intro that fires shots against fighter 25
// and a win pose. Its object kinds: 103 (the projectiles and the intro's shots) and 104 (the top
// super's hit object); its setup attaches the engine's part object of kind 105.
#include "game/fighters/modules/fighter03.h"
#include "game/effects/effects.h"
#include "game/effects/matchobj.h"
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
#include "runtime/gmath.h"
#include "runtime/gmem.h"
#include "runtime/objects.h"
#include "sound/gsnd.h"
#include "sound/gsnd_fighter.h"
#include <string.h>

namespace {

enum : uint32_t {
    SHOT_KIND = 103,
    SUPER_SHOT_KIND = 104,
    INTRO_OPPONENT = 25, // the intro that fires shots
    DEFAULT_INTRO_STAGE = 8,
};

ModuleTableLog strength_log{"fighter 3's strengths", 0};
uint32_t strength(Fighter* fighter) {
    return fighter_strength_index(fighter, &strength_log);
}
int forward_held(Fighter* fighter) {
    return (fv(fighter)->held_for_moves & FORWARD) != 0;
}
int back_held(Fighter* fighter) {
    return (fv(fighter)->held_for_moves & BACK) != 0;
}
void face_opponent(Fighter* fighter) {
    fv(fighter)->faces_right = fv(fighter)->opponent_on_right;
}
// The frame's cue or mark with bit 7 set.
int negative(uint8_t byte) {
    return (byte & 0x80) != 0;
}

// ---------------------------------------------------------------- command data and tables

// Super 2: down-back held 60 frames, then down-forward, down-back, any up + a kick.
const uint16_t super2_charge[] = {60,   DOWN_BACK, DOWN_FORWARD, DOWN_BACK, STEP_ANY | STEP_THEN_BUTTON | UP,
                                  KICKS};
// Supers 3 and 5: any back held 60 frames, then any forward, any back, forward + a kick (a punch).
const uint16_t super3_charge[] = {
    60, STEP_ANY | BACK, STEP_ANY | FORWARD, STEP_ANY | BACK, STEP_THEN_BUTTON | FORWARD, KICKS};
const uint16_t super5_charge[] = {
    60, STEP_ANY | BACK, STEP_ANY | FORWARD, STEP_ANY | BACK, STEP_THEN_BUTTON | FORWARD, PUNCHES};
// Move 0: any down held 60 frames, then any up + a kick.
const uint16_t rise_charge[] = {60, STEP_ANY | DOWN, STEP_ANY | STEP_THEN_BUTTON | UP, KICKS};
// Move 1: any back held 60 frames, then forward + a punch.
const uint16_t shot_charge[] = {60, STEP_ANY | BACK, STEP_THEN_BUTTON | FORWARD, PUNCHES};

const uint16_t stand_punch_reach[] = {32, 46, 58};
const int32_t rise_speeds[] = {0x80000, 0x90000, 0xA0000};
const int32_t second_leap_speeds[] = {0x18000, 0x20000, 0x28000};
const int32_t shot_speeds[] = {0x30000, 0x40000, 0x50000};
ModuleTableLog shot_speeds_log{"fighter 3's shot speeds", 0};
enum : uint16_t {
    LIGHT_KICK_REACH = 48,
    MEDIUM_KICK_REACH = 46,
    HOP_REACH = 54,   // the heavy kick hops from here out
    LUNGE_REACH = 72, // the heavy kick with a direction lunges below this
};

// ---------------------------------------------------------------- normals

void stand_punch_choice(Fighter* fighter) {
    FighterView* f = fv(fighter);
    next(fighter);
    const uint8_t s = f->attack_strength;
    if (s > 2) return;
    if (s == 2 && forward_held(fighter)) {
        fighter_start_attack(fighter, 30);
        return;
    }
    fighter_start_attack(fighter, 2u * s + (f->distance >= stand_punch_reach[s] ? 1 : 0));
}

void stand_kick_choice(Fighter* fighter) {
    FighterView* f = fv(fighter);
    next(fighter);
    const uint8_t s = f->attack_strength;
    const int direction = forward_held(fighter) || back_held(fighter);
    switch (s) {
    case 0:
        if (direction && f->in_special == 0) {
            go(fighter, 5);
            fighter_start_attack(fighter, 33);
            return;
        }
        fighter_start_attack(fighter, 6u + (f->distance >= LIGHT_KICK_REACH ? 1 : 0));
        return;
    case 1:
        if (direction) {
            go(fighter, 2);
            effect_jump_dust(fighter);
            f->speed_x = forward_held(fighter) ? 0x30000 : -0x30000;
            f->accel_x = forward_held(fighter) ? -0x1800 : 0x1800;
            fighter_mirror_speed_x(fighter);
            fighter_move_x(fighter);
            fighter_start_attack(fighter, 31);
            return;
        }
        fighter_start_attack(fighter, 8u + (f->distance >= MEDIUM_KICK_REACH ? 1 : 0));
        return;
    case 2:
        if (direction && f->distance < LUNGE_REACH) {
            effect_jump_dust(fighter);
            fighter_start_attack(fighter, 32);
            return;
        }
        if (f->distance >= HOP_REACH) {
            go(fighter, 3);
            f->airborne = 1;
            effect_jump_dust(fighter);
            fighter_launch(fighter, {0x60000, -0x1000, 0x20000, -0x9C00});
            fighter_move_x(fighter);
            fighter_start_attack(fighter, 11);
            return;
        }
        fighter_start_attack(fighter, 10);
        return;
    default:
        return;
    }
}

// The medium kick's step: x moves on frames without a cue.
void step_kick_travel(Fighter* fighter) {
    if (fighter_animation_ended(fighter)) {
        fighter_return_to_stand(fighter);
        return;
    }
    if (!fv(fighter)->frame_cue) fighter_move_x(fighter);
    anim_step_fighter(fighter);
}
// Whether the fighter falls onto the floor this frame.
int falls_to_floor(Fighter* fighter) {
    return fv(fighter)->speed_y < 0 && fighter_landed(fighter);
}
// The heavy hop: in the air on its frame; at the landing the next frame at once.
void heavy_hop(Fighter* fighter) {
    FighterView* f = fv(fighter);
    fighter_update_object_move(fighter);
    if (!falls_to_floor(fighter)) return;
    next(fighter);
    fighter_touch_down(fighter);
    f->frame_timer = 1;
    anim_step_fighter(fighter);
    effect_impact_small(fighter, 0, 0);
}
void light_hop_take_off(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    if (!f->frame_cue) return;
    next(fighter);
    f->airborne = 1;
    fighter_launch(fighter, {0x40000, 0, 0x30000, -0x8000});
}
void light_hop_fall(Fighter* fighter) {
    anim_step_fighter(fighter);
    fighter_update_object_move(fighter);
    if (!falls_to_floor(fighter)) return;
    go(fighter, 4);
    fighter_land_on_floor(fighter);
    anim_set_fighter(fighter, 3, 34);
}

const FighterRoutine stand_punch_steps[] = {stand_punch_choice, fighter_attack_step};
const FighterRoutine stand_kick_steps[] = {stand_kick_choice, fighter_attack_step,     step_kick_travel,
                                           heavy_hop,         fighter_step_then_stand, light_hop_take_off,
                                           light_hop_fall};
const FighterRoutine crouch_punch_steps[] = {fighter_crouch_punch_choice, fighter_attack_step};
const FighterRoutine crouch_kick_steps[] = {fighter_crouch_kick_choice, fighter_attack_step};
const FighterNormals normals = {fighter_move(stand_punch_steps), fighter_move(stand_kick_steps),
                                fighter_move(crouch_punch_steps), fighter_move(crouch_kick_steps), nullptr};
ModuleTableLog ground_log{"fighter 3's normals", 0};

// ---------------------------------------------------------------- move 0, the rising kick

void rise_start(Fighter* fighter) {
    next(fighter);
    fighter_meter_gain(fighter, 4);
    anim_set_fighter(fighter, 2, 11 + 2 * strength(fighter));
}
void rise_take_off(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (!f->frame_cue) {
        next(fighter);
        f->airborne = 1;
        effect_jump_dust(fighter);
        fighter_launch(fighter, {0x18000, 0, rise_speeds[strength(fighter)], -0x6000});
    }
    anim_step_fighter(fighter);
}
void rise_flight(Fighter* fighter) {
    fighter_update_object_move(fighter);
    if (!fighter_landed(fighter)) {
        anim_step_fighter(fighter);
        return;
    }
    next(fighter);
    fighter_touch_down(fighter);
    anim_set_fighter(fighter, 2, 12 + 2 * strength(fighter));
    gsnd_common64_65(fighter);
    effect_impact_small(fighter, 0, 0);
}
// The crouch end: crouching at the animation's end, and a step in either case.
void crouch_end(Fighter* fighter) {
    if (fighter_animation_ended(fighter)) fighter_return_to_crouch(fighter);
    anim_step_fighter(fighter);
}
const FighterRoutine move0[] = {rise_start, rise_take_off, rise_flight, crouch_end};

// ---------------------------------------------------------------- move 1, the projectile

void shot_start(Fighter* fighter) {
    next(fighter);
    fv(fighter)->counter_attack_mark = 1;
    fighter_meter_gain(fighter, 4);
    anim_set_fighter(fighter, 2, 8 + strength(fighter));
}
// At a cue the move's own shot (number): made as the spawner makes it, without running it.
template <uint8_t NUMBER> void release_on_cue(Fighter* fighter) {
    anim_step_fighter(fighter);
    if (!fv(fighter)->frame_cue) return;
    next(fighter);
    fighter_shot_spawn(fighter, NUMBER == 1 ? SUPER_SHOT_KIND : SHOT_KIND, NUMBER);
}
const FighterRoutine move1[] = {shot_start, release_on_cue<0>, fighter_step_then_stand};

// ---------------------------------------------------------------- super 2, the leaping kicks

const FighterMotion leap = {0x30000, 0, 0x50000, -0x8000};
void leaps_start(Fighter* fighter) {
    next(fighter);
    fighter_meter_pay_super(fighter);
    anim_set_fighter(fighter, 2, 23 + strength(fighter));
}
void leaps_flash(Fighter* fighter) {
    fighter_begin_flash_at_mark(fighter, -10, 101);
}
void leaps_flash_end(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    if (negative(uint8_t(f->frame_mark))) return;
    next(fighter);
    f->super_flash = 0;
    hit_set_stop_long(fighter);
}
// Leaps at the first frame without a cue (r3 then set by the caller).
int leap_on_clear_cue(Fighter* fighter) {
    const int leaps = fv(fighter)->frame_cue == 0;
    if (leaps) {
        fv(fighter)->airborne = 1;
        fighter_launch(fighter, leap);
        fighter_move_x(fighter);
    }
    return leaps;
}
void leaps_first(Fighter* fighter) {
    if (leap_on_clear_cue(fighter)) go(fighter, fv(fighter)->attack_strength == 2 ? 4 : 6);
    anim_step_fighter(fighter);
}
void leaps_top_level(Fighter* fighter) {
    fighter_move_x(fighter);
    if (!fighter_animation_ended(fighter)) {
        anim_step_fighter(fighter);
        return;
    }
    next(fighter);
    anim_set_fighter(fighter, 2, 26);
}
void leaps_again(Fighter* fighter) {
    if (leap_on_clear_cue(fighter)) next(fighter);
    anim_step_fighter(fighter);
}
// A leap's landing into the animation (2, base + level).
template <uint32_t BASE> void leaps_land(Fighter* fighter) {
    next(fighter);
    fighter_touch_down(fighter);
    anim_set_fighter(fighter, 2, BASE + strength(fighter));
    gsnd_common64_65(fighter);
    effect_impact_small(fighter, 0, 0);
}
void leaps_fall(Fighter* fighter) {
    fighter_update_object_move(fighter);
    if (!falls_to_floor(fighter)) {
        anim_step_fighter(fighter);
        return;
    }
    leaps_land<27>(fighter);
}
void leaps_second_take_off(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (!f->frame_cue) {
        next(fighter);
        f->airborne = 1;
        fighter_launch(fighter, {second_leap_speeds[strength(fighter)], 0, 0x80000, -0x6000});
    }
    anim_step_fighter(fighter);
}
void leaps_second_flight(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (f->speed_y > 0) f->accel_y = -0x8000;
    fighter_move_x(fighter);
    fighter_move_y(fighter);
    if (!falls_to_floor(fighter)) {
        anim_step_fighter(fighter);
        return;
    }
    leaps_land<30>(fighter);
}
const FighterRoutine move2[] = {leaps_start,         leaps_flash, leaps_flash_end, leaps_first,
                                leaps_top_level,     leaps_again, leaps_fall,      leaps_second_take_off,
                                leaps_second_flight, crouch_end};

// ---------------------------------------------------------------- super 3, the sliding strike

// The flash on the frame's cue, tested before the step.
template <int32_t BACK, int32_t UP> void flash_on_cue(Fighter* fighter) {
    fighter_flash_before_step(fighter, BACK, UP, -1);
}
void slide_start(Fighter* fighter) {
    next(fighter);
    fighter_meter_pay_super(fighter);
    anim_set_fighter(fighter, 2, 37 + strength(fighter));
}
void slide_flash_end(Fighter* fighter) {
    if (!fighter_flash_end(fighter)) return;
    fighter_set_motion(fighter, {fighter_toward_facing(fv(fighter)->faces_right, 0x30000), 0, 0, 0});
    effect_slide_dust(fighter, 16);
}
void slide_travel(Fighter* fighter) {
    if (fighter_animation_ended(fighter)) {
        fighter_return_to_stand(fighter);
        return;
    }
    anim_step_fighter(fighter);
    fighter_move_and_land_test(fighter);
}
const FighterRoutine move3[] = {slide_start, flash_on_cue<-6, 91>, slide_flash_end, slide_travel};

// ---------------------------------------------------------------- super 5, the standing hit object

void stand_start(Fighter* fighter) {
    FighterView* f = fv(fighter);
    next(fighter);
    f->counter_attack_mark = 1;
    f->attack_strength = 2;
    fighter_meter_pay_super(fighter);
    anim_set_fighter(fighter, 2, 22);
}
void stand_flash_end(Fighter* fighter) {
    if (fighter_flash_end(fighter)) effect_slide_dust(fighter, 16);
}
// Waits until the fighter's latest shot is gone (the hit object and its second hit).
void stand_wait(Fighter* fighter) {
    anim_step_fighter(fighter);
    if (fv(fighter)->projectile) return;
    next(fighter);
    anim_set_fighter(fighter, 2, 40);
}
const FighterRoutine move5[] = {stand_start, flash_on_cue<-12, 61>,  stand_flash_end, release_on_cue<1>,
                                stand_wait,  fighter_step_then_stand};

// ---------------------------------------------------------------- the taunt (4) and the counter (6)

void taunt_start(Fighter* fighter) {
    FighterView* f = fv(fighter);
    next(fighter);
    f->attacking = 0;
    f->crouching = 0;
    fighter_taunt_meter_gift(fighter);
    gsnd_fighter_sound(fighter, int(16 + (matchobj_random() & 1)));
    anim_set_fighter(fighter, 2, 17);
}
const FighterRoutine move4[] = {taunt_start, fighter_step_then_stand};
void counter_start(Fighter* fighter) {
    next(fighter);
    anim_set_fighter(fighter, 2, 33);
}
const FighterRoutine move6[] = {counter_start, fighter_step_then_stand};

FighterMovesLog moves_log{"fighter 3", 0, 0};
const FighterMove moves[] = {fighter_move(move0), fighter_move(move1), fighter_move(move2),
                             fighter_move(move3), fighter_move(move4), fighter_move(move5),
                             fighter_move(move6)};

const uint8_t cpu_ready[] = {READY_ON_GROUND,
                             READY_ON_GROUND | READY_NO_SHOT,
                             READY_ON_GROUND | READY_SUPER,
                             READY_ON_GROUND | READY_SUPER,
                             READY_STOPS_ATTACK | READY_ON_GROUND,
                             READY_ON_GROUND | READY_NO_SHOT | READY_TOP_SUPER,
                             READY_NEVER};
ModuleTableLog cpu_ready_log{"fighter 3's computer answers", 0};

// ---------------------------------------------------------------- throws

void turn_round(Fighter* fighter) {
    fv(fighter)->faces_right ^= 1;
}
void ground_throw_choose(Fighter* fighter) {
    if (fv(fighter)->throw_kind == 0) {
        go(fighter, 2);
        anim_set_fighter(fighter, 2, 0);
        turn_round(fighter);
        return;
    }
    go(fighter, 4);
    anim_set_fighter(fighter, 2, 1);
}
// At a cue (tested before the step) r3 + 1 and the grab of entry ENTRY.
template <uint32_t ENTRY> void grab_on_cue(Fighter* fighter) {
    if (fv(fighter)->frame_cue) {
        next(fighter);
        throw_grab(fighter, ENTRY);
    }
    anim_step_fighter(fighter);
}
void kick_throw_slam(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (f->frame_cue) {
        next(fighter);
        throw_hit(fighter, 82);
        f->effect_mark = 0;
        stage_shake(0);
        effect_impact_pair(fighter, -112, 0);
    }
    anim_step_fighter(fighter);
}
void kick_throw_grab(Fighter* fighter) {
    if (negative(fv(fighter)->frame_cue)) {
        next(fighter);
        throw_grab(fighter, 81);
    }
    anim_step_fighter(fighter);
}
const FighterRoutine ground_throw[] = {ground_throw_choose,         nullptr,         grab_on_cue<80>,
                                       fighter_end_turn_then_stand, kick_throw_slam, kick_throw_grab,
                                       fighter_step_then_stand};

// The air throws' start: a computer turns toward the screen's scroll place, a human holding back
// turns round.
void air_throw_start(Fighter* fighter) {
    FighterView* f = fv(fighter);
    next(fighter);
    anim_set_fighter(fighter, 2, f->throw_kind ? 3 : 2);
    if (f->computer) {
        const int16_t scroll = stage_screen_view()->scroll;
        if (f->faces_right && f->x > scroll)
            f->faces_right = 0;
        else if (!f->faces_right && f->x < scroll)
            f->faces_right = 1;
    } else if (fighter_held_by_position(fighter) & BACK) {
        turn_round(fighter);
    }
    anim_step_fighter(fighter);
}
void air_punch_throw_land(Fighter* fighter) {
    if (!fighter_move_and_land_test(fighter)) {
        anim_step_fighter(fighter);
        return;
    }
    fighter_snap_to_floor(fighter);
    gsnd_common64_65(fighter);
    fighter_return_to_crouch(fighter);
}
void air_kick_throw_drop(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (!f->frame_cue) {
        next(fighter);
        f->speed_x = f->speed_y = f->accel_x = 0;
    }
    anim_step_fighter(fighter);
}
void air_kick_throw_fall(Fighter* fighter) {
    fighter_move_y(fighter);
    if (!falls_to_floor(fighter)) {
        anim_step_fighter(fighter);
        return;
    }
    next(fighter);
    fighter_touch_down(fighter);
    throw_hit(fighter, 86);
    throw_hit(fighter, 85);
    anim_set_fighter(fighter, 2, 4);
    effect_hit_sparks_light(fighter, -21, 72);
    effect_impact_pair(fighter, 0, 0);
}
const FighterRoutine air_punch_throw[] = {air_throw_start, grab_on_cue<83>, air_punch_throw_land};
const FighterRoutine air_kick_throw[] = {air_throw_start, air_kick_throw_drop, air_kick_throw_fall,
                                         grab_on_cue<84>, fighter_step_then_stand};
ModuleTableLog throw_steps_log{"fighter 3's throw steps", 0};
ModuleTableLog throw_kinds_log{"fighter 3's throws", 0};

// ---------------------------------------------------------------- intro and win

int fires_intro(Fighter* fighter) {
    return fighter_opponent_is(fighter, INTRO_OPPONENT) && gmem_stage_number()[0] != DEFAULT_INTRO_STAGE;
}
// Against fighter 25: shots (number 2) at the intro's cues.
void firing_intro_play(Fighter* fighter) {
    if (fighter_intros_held()) return;
    if (fighter_animation_ended(fighter)) {
        fighter_end_intro_at_end(fighter);
        return;
    }
    anim_step_fighter(fighter);
    if (!fighter_take_cue(fighter)) return;
    fighter03_spawn_shot(fighter, 2);
}
const FighterRoutine firing_intro[] = {fighter_pose_anim_80, firing_intro_play};
void plain_intro_voice(Fighter* fighter) {
    if (fighter_intros_held()) return;
    next(fighter);
    gsnd_fighter_table_sound(fighter, int(gmath_umod(matchobj_random(), 3)));
    anim_step_fighter(fighter);
}
const FighterRoutine plain_intro[] = {fighter_plain_intro_start, plain_intro_voice, fighter_end_intro_at_end};
ModuleTableLog intro_log{"fighter 3's intro steps", 0};

void win_choose(Fighter* fighter) {
    next(fighter);
    anim_set_fighter(fighter, 0, 44u + fv(fighter)->win_pose_draw);
}
ModuleTableLog win_log{"fighter 3's win pose", 0};

// ---------------------------------------------------------------- kinds 103 and 104

ModuleTableLog shot_steps_log{"fighter 3's shots", 0};
ModuleTableLog shot_end_log{"fighter 3's shot end", 0};

// The usual look and glow of both kinds, placed (ahead, up) with speed_x turned to the facing.
void shot_place(Fighter* shot, Fighter* owner, float ahead, float up) {
    FighterView* s = fv(shot);
    if (!fv(owner)->faces_right) s->speed_x = -s->speed_x;
    fighter_shot_place_whole(shot, owner, ahead, up);
    fighter_shot_take_look(shot, owner);
}
void shot_show(Fighter* shot) {
    fv(shot)->active = 1;
    fighter_shot_glow(shot, 16);
}

void shot_init(Fighter* shot, Fighter* owner) {
    FighterView* s = fv(shot);
    const int intro = s->number == 2;
    memset(s->projectile_marks, 1, sizeof s->projectile_marks);
    hit_select_box_set_row(shot, 0);
    fighter_shot_animation(shot, owner, intro ? 0 : strength(shot));
    s->speed_y = 0;
    s->speed_x = fighter_table_value(shot_speeds, s->attack_strength, &shot_speeds_log);
    shot_place(shot, owner, 64, 60);
    s->action_timer = intro ? 28 : 180;
    shot_show(shot);
}
// After a hit that left hits: a pause of 2, then armed again standing still; else it flies, off
// screen or at its life's end it ends.
void shot_main(Fighter* shot, Fighter*) {
    FighterView* s = fv(shot);
    if (hit_hold_freeze_tick(shot)) return;
    if (s->state[1] != 0) {
        fighter_shot_rearm_first_row(shot, 2, 0);
        if (s->state[1] == 0) s->speed_x = s->accel_x = 0;
        return;
    }
    if (!stage_object_in_view(shot) || s->action_timer-- <= 0) {
        ++s->state[0];
        s->active = 0;
    }
    anim_step_boxed(reinterpret_cast<Shot*>(shot));
    s->x_fixed = fighter_fixed_add(s->x_fixed, s->speed_x);
}

void super_shot_init(Fighter* shot, Fighter* owner) {
    FighterView* s = fv(shot);
    memset(s->projectile_marks, 0, sizeof s->projectile_marks);
    s->health = s->health_shown = 10;
    hit_select_box_set(shot, 0);
    fighter_shot_animation(shot, owner, strength(shot) + 3);
    s->speed_x = s->speed_y = 0;
    shot_place(shot, owner, 92, 60);
    s->action_timer = 60;
    shot_show(shot);
}
// After a hit that left hits: a pause of 8, then armed again with a step of its animation; else
// it lasts while the fighter stays in the super state, at most its life.
void super_shot_main(Fighter* shot, Fighter* owner) {
    FighterView* s = fv(shot);
    if (hit_hold_freeze_tick(shot)) return;
    if (s->state[1] != 0) {
        const int first = s->state[2] == 0;
        fighter_shot_rearm_first_row(shot, 8, 0);
        if (!first && s->state[1] == 0) anim_step_boxed(reinterpret_cast<Shot*>(shot));
        return;
    }
    if (!owner || !fighter_levels_are(owner, 0, 8) || s->action_timer-- <= 0) {
        ++s->state[0];
        s->active = 0;
    }
    anim_step_boxed(reinterpret_cast<Shot*>(shot));
}

// The end: the count given back; the top super's object turns into its second hit, counted
// again, which runs the main step from the next frame with the life and the draw the first left
// it; the projectile plays its burst.
void shot_end_start(Object* object) {
    Fighter* shot = fighter_as_shot(object);
    FighterView* s = fv(shot);
    Fighter* owner = fighter_shot_owner(shot);
    s->state[1] = 1;
    fighter_shot_release(shot);
    if (s->number == 1 && owner) {
        s->collides = 1;
        fighter_set_levels(shot, 1, 0, 0, 0);
        s->number = 2;
        s->health = s->health_shown = 0;
        hit_select_box_set(shot, 0);
        fighter_shot_animation(shot, owner, strength(shot) + 7);
        FighterView* p = fv(owner);
        if (p->projectiles < 0xFF) ++p->projectiles;
        p->projectile = shot;
        return;
    }
    if (s->number == 0 && owner) fighter_shot_animation(shot, owner, 6);
}
const ObjectStep shot_end_stages[] = {shot_end_start, obj_step_boxed_until_end};
void shot_end(Object* object) {
    obj_run_stage(shot_end_stages, object, &shot_end_log);
}
void shot_free(Object* object) {
    obj_free_shot(reinterpret_cast<Shot*>(object));
}

const ObjectStepTable shot_steps = {fighter_shot_init_step<shot_init>, fighter_shot_step<shot_main>, shot_end,
                                    shot_free};
const ObjectStepTable super_shot_steps = {fighter_shot_init_step<super_shot_init>,
                                          fighter_shot_step<super_shot_main>, shot_end, shot_free};

void fighter03_shot(Object* object, uint32_t) {
    if (fighter_shot_owner_gone(fighter_as_shot(object))) return;
    obj_run_step_table(&shot_steps, object, &shot_steps_log);
}
void fighter03_super_shot(Object* object, uint32_t) {
    if (fighter_shot_owner_gone(fighter_as_shot(object))) return;
    obj_run_step_table(&super_shot_steps, object, &shot_steps_log);
}

const FighterModuleKind kinds[] = {{SHOT_KIND, fighter03_shot}, {SUPER_SHOT_KIND, fighter03_super_shot}};

// A charge super: the charge on the move's record, the meter and the super's permission.
int charge_super(Fighter* fighter, uint16_t move, const uint16_t* data, int no_shot) {
    CommandInput* input = fighter_move_record(fighter, move);
    if (!cmd_match_charge(fighter, input, data)) return 0;
    if (no_shot && fv(fighter)->projectiles) return 0;
    if (!(move == 5 ? fighter_meter_allows_top_super(fighter) : fighter_meter_allows_super(fighter)))
        return 0;
    if (!fighter_may_start_super(fighter)) return 0;
    FighterView* f = fv(fighter);
    fighter_mark_super_start(fighter);
    face_opponent(fighter);
    f->move_number = move;
    f->attacking = 1;
    if (move == 5) {
        f->attack_strength = 2;
        cmd_reset_inputs(fighter);
    } else {
        cmd_take_kick_level(fighter, input);
    }
    return 1;
}
// A charge special: the charge on the move's record (no shot of the fighter's out when asked)
// and the special's permission.
int charge_special(Fighter* fighter, uint16_t move, const uint16_t* data, int no_shot,
                   FighterMoveStart start) {
    CommandInput* input = fighter_move_record(fighter, move);
    if (!cmd_match_charge(fighter, input, data)) return 0;
    if (no_shot && fv(fighter)->projectiles) return 0;
    if (!fighter_may_start_special(fighter)) return 0;
    FighterView* f = fv(fighter);
    fighter_mark_special_start(fighter);
    face_opponent(fighter);
    f->move_number = move;
    f->attacking = 1;
    start(fighter, input);
    return 1;
}

} // namespace

// ---------------------------------------------------------------- the slots and spawners

Fighter* fighter03_spawn_shot(Fighter* fighter, uint8_t number) {
    Fighter* shot = fighter_shot_spawn(fighter, number == 1 ? SUPER_SHOT_KIND : SHOT_KIND, number);
    if (shot && number == 2) fighter03_shot(reinterpret_cast<Object*>(shot), SHOT_KIND);
    return shot;
}

void fighter03_setup(Fighter* fighter) {
    fighter_attach_part_kind105(fighter);
}

void fighter03_command_check(Fighter* fighter) {
    if (charge_super(fighter, 2, super2_charge, 0)) return;
    if (charge_super(fighter, 3, super3_charge, 0)) return;
    if (charge_super(fighter, 5, super5_charge, 1)) return;
    if (charge_special(fighter, 0, rise_charge, 0, cmd_take_kick_strength)) return;
    if (charge_special(fighter, 1, shot_charge, 1, cmd_take_punch_strength)) return;
    if (cmd_check_taunt(fighter, 4)) return;
    cmd_check_counter_attack(fighter, 6);
}

void fighter03_ground_attack(Fighter* fighter) {
    fighter_run_ground_normals(normals, &ground_log, fighter);
}

int fighter03_cpu_move_ready(Fighter* fighter) {
    return fighter_cpu_ready(cpu_ready, &cpu_ready_log, fighter);
}

void fighter03_special_steps(Fighter* fighter) {
    fighter_run_move(moves, &moves_log, fighter);
}

void fighter03_throw_steps(Fighter* fighter) {
    const FighterView* f = fv(fighter);
    const uint8_t r3 = f->state[3];
    if (f->throw_kind > 1)
        fighter_table_index_refused(&throw_kinds_log, f->throw_kind, 2, "nothing runs");
    else if (f->attack_posture == 0)
        fighter_run_table(ground_throw, r3, &throw_steps_log, fighter);
    else if (f->throw_kind == 0)
        fighter_run_table(air_punch_throw, r3, &throw_steps_log, fighter);
    else
        fighter_run_table(air_kick_throw, r3, &throw_steps_log, fighter);
    throw_place_victim(fighter);
}

void fighter03_intro_pose(Fighter* fighter) {
    const uint8_t r3 = fv(fighter)->state[3];
    if (fires_intro(fighter))
        fighter_run_table(firing_intro, r3, &intro_log, fighter);
    else
        fighter_run_table(plain_intro, r3, &intro_log, fighter);
}

void fighter03_win_pose(Fighter* fighter) {
    fighter_run_win_pose(fighter, win_choose, &win_log);
}

const FighterDescriptor fighter03_descriptor =
    FIGHTER_DESCRIPTOR(03, fighter03_setup, fighter_start_normal_attack, nullptr, nullptr, nullptr);

const FighterModule fighter03_module = fighter_module(3, &fighter03_descriptor, kinds);
