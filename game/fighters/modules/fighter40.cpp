// Fighter 40: groups of shots that stand where they are made and play their animation (three on
// the ground, three high, three from the air, six along the floor for a super), a command grab,
// a super that catches an attack and throws, the taunt, the guard counter, the throws, an intro
// with its voice, the win poses, and two object kinds: 236 (effect objects) and 237 (the shots,
// counted while they live).
#include "game/fighters/modules/fighter40.h"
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
#include "runtime/gmem.h"
#include "runtime/objects.h"
#include "sound/gsnd.h"
#include "sound/gsnd_fighter.h"
#include <string.h>

namespace {

enum : uint32_t {
    EFFECT_KIND = 236,
    SHOT_KIND = 237,
};
enum : uint8_t {
    EFFECT_COUNT = 2, // 0 the intro's, 1 the second win pose's
    SHOT_COUNT = 4,   // 0 the ground group, 1 the high one, 2 the air one, 3 the super's
};

ModuleTableLog strength_log{"fighter 40's strengths", 0};
uint32_t strength(Fighter* fighter) {
    return fighter_strength_index(fighter, &strength_log);
}

// ---------------------------------------------------------------- command data and tables

const uint16_t catch_command[] = {
    DOWN, DOWN_FORWARD, FORWARD, DOWN_FORWARD, DOWN, STEP_THEN_BUTTON | DOWN_BACK, PUNCHES};
const uint16_t floor_command[] = {DOWN,   DOWN_FORWARD, FORWARD, DOWN, STEP_THEN_BUTTON | DOWN_FORWARD,
                                  PUNCHES};
const uint16_t high_command[] = {FORWARD, DOWN, STEP_THEN_BUTTON | DOWN_FORWARD, PUNCHES};
const uint16_t group_command[] = {DOWN, DOWN_FORWARD, STEP_THEN_BUTTON | FORWARD, PUNCHES};
const uint16_t grab_command[] = {FORWARD, DOWN_FORWARD, DOWN, DOWN_BACK, STEP_THEN_BUTTON | BACK, PUNCHES};

// The standing attacks' far distances by strength; a strength past heavy reads entry 0.
const uint16_t punch_distances[] = {32, 44, 58};
const uint16_t kick_distances[] = {48, 50, 54};
// The marked frames' step speeds by the frame's mark.
const int32_t punch_step_speeds[] = {0, 0x200000, 0x100000, -0x100000, -0x200000, 0, 0, 0};
const int32_t kick_step_speeds[] = {0, 0x100000, 0x80000, 0, 0, 0, 0, 0};
ModuleTableLog step_speed_log{"fighter 40's step speeds", 0};
// The catching super's window by level.
const uint8_t catch_windows[] = {20, 30, 40};

// The shots' places: the ground group's base offsets by strength, the high group's (x, y) by
// place, the air group's x and y by strength, the super's x by place.
const int16_t ground_bases[] = {8, -16, -40};
const int16_t high_x[] = {13, 29, 45};
const int16_t high_y[] = {110, 106, 102};
const int16_t air_x[] = {32, 56, 80};
const int16_t air_y[] = {40, 48, 56};
const int16_t floor_x[] = {96, 128, 160, 192, 224, 256};

// ---------------------------------------------------------------- normals

uint16_t far_distance(const uint16_t (&row)[3], uint8_t s) {
    return row[s <= 2 ? s : 0];
}

void stand_punch_choice(Fighter* fighter) {
    FighterView* f = fv(fighter);
    go(fighter, 1);
    const uint8_t s = f->attack_strength;
    const int far = f->distance >= far_distance(punch_distances, s);
    if (s > 2) return;
    if (s == 2 && far) {
        go(fighter, 2);
        f->accel_x = 0;
    }
    fighter_start_attack(fighter, 2u * s + (far ? 1 : 0));
}

void stand_kick_choice(Fighter* fighter) {
    FighterView* f = fv(fighter);
    go(fighter, 1);
    const uint8_t s = f->attack_strength;
    if (s == 1 && f->held_for_moves == FORWARD) {
        go(fighter, 2);
        fighter_start_attack(fighter, 30);
        f->counts_as_crouching = 1;
        return;
    }
    const int far = f->distance >= far_distance(kick_distances, s);
    if (s > 2) return;
    if (s == 2 && far) {
        go(fighter, 2);
        f->accel_x = 0;
    }
    fighter_start_attack(fighter, 6u + 2u * s + (far ? 1 : 0));
}

// The marked step of a standing attack: at a marked frame the fighter moves by the row's speed
// at the mark, toward its facing.
void marked_step(Fighter* fighter, const int32_t (&speeds)[8]) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    if (fighter_animation_ended(fighter)) {
        fighter_return_to_stand(fighter);
        return;
    }
    const int32_t speed = fighter_table_value(speeds, uint8_t(f->frame_mark), &step_speed_log);
    f->frame_mark = 0;
    f->speed_x = fighter_toward_facing(f->faces_right, speed);
    fighter_move_x(fighter);
}
void punch_marked_step(Fighter* fighter) {
    marked_step(fighter, punch_step_speeds);
}
void kick_marked_step(Fighter* fighter) {
    marked_step(fighter, kick_step_speeds);
}

void crouch_punch_choice(Fighter* fighter) {
    const uint8_t s = fv(fighter)->attack_strength;
    go(fighter, s == 2 ? 2 : 1);
    if (s > 2) return;
    fighter_start_attack(fighter, 12u + s);
}
void crouch_punch_marked_step(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    if (fighter_animation_ended(fighter)) {
        fighter_return_to_crouch(fighter);
        return;
    }
    if (!f->frame_mark) return;
    f->speed_x = fighter_toward_facing(f->faces_right, 0x100000);
    f->frame_mark = 0;
    fighter_move_x(fighter);
}

const FighterRoutine stand_punch_steps[] = {stand_punch_choice, fighter_attack_step, punch_marked_step};
const FighterRoutine stand_kick_steps[] = {stand_kick_choice, fighter_attack_step, kick_marked_step};
const FighterRoutine crouch_punch_steps[] = {crouch_punch_choice, fighter_attack_step,
                                             crouch_punch_marked_step};
const FighterRoutine crouch_kick_steps[] = {fighter_crouch_kick_choice, fighter_attack_step};
const FighterNormals normals = {fighter_move(stand_punch_steps), fighter_move(stand_kick_steps),
                                fighter_move(crouch_punch_steps), fighter_move(crouch_kick_steps), nullptr};
ModuleTableLog ground_log{"fighter 40's normals", 0};

// ---------------------------------------------------------------- moves

void spawn_group(Fighter* fighter, uint8_t number, uint8_t count) {
    for (uint8_t i = 0; i < count; ++i)
        fighter40_spawn_shot(fighter, number, i);
}

// Step; at a cue step 2, the cue taken and the group of shots.
template <uint8_t NUMBER> void group_on_cue(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    if (!f->frame_cue) return;
    go(fighter, 2);
    f->frame_cue = 0;
    spawn_group(fighter, NUMBER, 3);
}

// Moves 0 and 1, the ground and the high group.
const FighterRoutine move0[] = {fighter_begin_special_3, group_on_cue<0>, fighter_step_then_stand};
const FighterRoutine move1[] = {fighter_begin_special_6, group_on_cue<1>, fighter_step_then_stand};

// Move 2, the group from the air, then a short rise and the fall.
void air_group(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    if (fighter_animation_ended(fighter)) next(fighter);
    if (!f->frame_cue) return;
    next(fighter);
    f->frame_cue = 0;
    spawn_group(fighter, 2, 3);
}
void air_hold(Fighter* fighter) {
    anim_step_fighter(fighter);
    if (fv(fighter)->frame_mark) return;
    go(fighter, 3);
    fighter_set_motion(fighter, {0, 0, 0x20000, -0x6000});
}
void air_fall(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    fighter_move_and_land_test(fighter);
    if (!fighter_landed(fighter)) return;
    go(fighter, 4);
    f->airborne = 0;
    fighter_snap_to_floor(fighter);
    f->attacking = 0;
    effect_impact_small(fighter, 0, 0);
    anim_set_fighter(fighter, 2, 12);
}
const FighterRoutine move2[] = {fighter_begin_special_9, air_group, air_hold, air_fall,
                                fighter_step_then_stand};

// Move 3, the command grab.
void grab_start(Fighter* fighter) {
    go(fighter, 1);
    anim_set_fighter(fighter, 2, 13 + strength(fighter));
}
void grab_reach(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    if (fighter_animation_ended(fighter)) {
        fighter_return_to_stand(fighter);
        return;
    }
    if (!f->frame_cue) return;
    f->frame_cue = 0;
    const uint32_t s = strength(fighter);
    if (throw_check_ground(fighter, uint8_t(34 + s)) != 1) return;
    go(fighter, 2);
    fighter_meter_gain(fighter, 4);
    throw_hold_start(fighter, fighter_other(fighter));
    anim_set_fighter(fighter, 2, 16 + s);
    gsnd_own54_common79_43(fighter);
    throw_place_victim(fighter);
}
void grab_hold(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    if (f->frame_cue) {
        go(fighter, 3);
        f->frame_cue = 0;
        const uint32_t s = strength(fighter);
        throw_grab(fighter, 34 + s);
        anim_set_fighter(fighter, 2, 19 + s);
    }
    throw_place_victim(fighter);
}
const FighterRoutine move3[] = {grab_start, grab_reach, grab_hold, fighter_step_then_stand};

// The flash of the two supers, tested before the step: at any cue step 2, the flash and its
// effect; then one step.
template <int32_t BACK, int32_t UP> void flash_on_cue(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (f->frame_cue) {
        go(fighter, 2);
        f->super_flash = 1;
        effect_super_flash(fighter, BACK, UP);
    }
    anim_step_fighter(fighter);
}

// Move 4, the super's six shots along the floor.
void floor_start(Fighter* fighter) {
    go(fighter, 1);
    fighter_meter_pay_super(fighter);
    anim_set_fighter(fighter, 2, 22);
}
void floor_group(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    if (!f->frame_cue) return;
    go(fighter, 4);
    f->frame_cue = 0;
    spawn_group(fighter, 3, 6);
}
const FighterRoutine move4[] = {floor_start, flash_on_cue<24, 126>, fighter_flash_end_step, floor_group,
                                fighter_step_then_stand};

// Move 5, the super that catches an attack: the engine's contact with the catch frames of its
// animation moves it from step 3 to step 4.
void catch_open(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    if (f->frame_cue) return;
    go(fighter, 3);
    f->super_flash = 0;
    hit_set_stop_long(fighter);
    f->invulnerable_time = 0;
    if (f->attack_strength <= 2) f->frame_timer = catch_windows[f->attack_strength];
}
void catch_taken(Fighter* fighter) {
    go(fighter, 5);
    fv(fighter_other(fighter))->hit_freeze = 10;
    throw_hold_start(fighter, fighter_other(fighter));
    gsnd_own54_common79_43(fighter);
    anim_set_fighter(fighter, 2, 25 + strength(fighter));
    effect_deflect_at(fighter, -42, 68);
}
void catch_lift(Fighter* fighter) {
    anim_step_fighter(fighter);
    if (!fv(fighter)->frame_cue) return;
    go(fighter, 6);
    throw_place_victim(fighter);
}
void catch_throw(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    if (f->frame_mark) {
        f->frame_mark = 0;
        effect_impact_pair(fighter, -96, 0);
        throw_hit(fighter, 46);
    }
    if (!fighter_animation_ended(fighter)) {
        throw_place_victim(fighter);
        return;
    }
    go(fighter, 7);
    throw_grab(fighter, 40);
    anim_set_fighter(fighter, 2, 28 + strength(fighter));
    f->hits_any_frame = 1;
}
const FighterRoutine move5[] = {fighter_pay_super_anim31,
                                flash_on_cue<-32, 80>,
                                catch_open,
                                fighter_step_until_stand,
                                catch_taken,
                                catch_lift,
                                catch_throw,
                                fighter_step_then_stand};

// Move 6, the taunt; move 7, the guard counter.
const FighterRoutine move6[] = {fighter_begin_taunt, fighter_step_then_stand};
void counter_start(Fighter* fighter) {
    go(fighter, 1);
    anim_set_fighter(fighter, 2, 32);
}
const FighterRoutine move7[] = {counter_start, fighter_step_then_stand};

FighterMovesLog moves_log{"fighter 40", 0, 0};
const FighterMove moves[] = {fighter_move(move0), fighter_move(move1), fighter_move(move2),
                             fighter_move(move3), fighter_move(move4), fighter_move(move5),
                             fighter_move(move6), fighter_move(move7)};

// The computer's answers: the ground and high groups wait for no shot out, the air group is
// for the air, the catching super waits for no shot out and neither super checks more.
const uint8_t cpu_ready[] = {READY_NO_SHOT,      READY_NO_SHOT, READY_IN_AIR | READY_NO_SHOT,
                             READY_ANY_TIME,     READY_SUPER,   READY_NO_SHOT | READY_SUPER,
                             READY_STOPS_ATTACK, READY_NEVER};
ModuleTableLog cpu_ready_log{"fighter 40's computer answers", 0};

// ---------------------------------------------------------------- throws

// At the cue (the animation not stepped that frame) the grab: the punch throw's impact at the
// opponent, the other throws' sparks.
void throw_grab_on_cue(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (!f->frame_cue) {
        anim_step_fighter(fighter);
        return;
    }
    go(fighter, 2);
    if (f->throw_kind == 0) {
        throw_grab(fighter, 32);
        effect_impact_pair(fighter_other(fighter), 0, 0);
    } else {
        effect_hit_sparks_light(fighter, -56, 96);
        throw_grab(fighter, 33);
    }
}
const FighterRoutine throw_steps[] = {fighter_throw_begin, throw_grab_on_cue, fighter_throw_end_stand};
ModuleTableLog throw_steps_log{"fighter 40's throw steps", 0};

// ---------------------------------------------------------------- intro and the win

void intro_start(Fighter* fighter) {
    if (game_state_view()->winner_side == int8_t(fv(fighter)->side) && !fighter_opponent_is(fighter, 36)) {
        fighter_return_to_stand(fighter);
        return;
    }
    go(fighter, 1);
    anim_set_fighter(fighter, 0, 36);
    fighter40_spawn_effect(fighter, 0);
}
// At the cue the voice: row 3 against fighter 36, else row 0 or 1 by a draw; its length is
// the wait of the next step.
void intro_voice(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (f->frame_cue) {
        go(fighter, 2);
        f->frame_cue = 0;
        const int row = fighter_opponent_is(fighter, 36) ? 3 : (matchobj_random() & 1);
        f->action_timer = int16_t(gsnd_fighter_table_sound(fighter, row));
    }
    anim_step_fighter(fighter);
}
// While the voice lasts the animation plays on; once it has ended (the frame it reaches 0
// included) the intro waits for the animation's end and goes on to its last pose.
void intro_after_voice(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (f->action_timer != 0) {
        const int16_t was = f->action_timer--;
        if (was != 1) {
            anim_step_fighter(fighter);
            return;
        }
    }
    if (fighter_animation_ended(fighter)) {
        go(fighter, 3);
        anim_set_fighter(fighter, 0, 80);
        return;
    }
    anim_step_fighter(fighter);
}
const FighterRoutine intro_steps[] = {intro_start, fighter_unless_intros_held<intro_voice>, intro_after_voice,
                                      fighter_intro_step_free};
ModuleTableLog intro_log{"fighter 40's intro steps", 0};

ModuleTableLog win_draw_log{"fighter 40's win poses", 0};

// The win pose drawn, 0-5: a draw past the six reads as the last (else the pose would never
// end).
uint8_t win_pose(const FighterView* f) {
    if (f->win_pose_draw <= 5) return f->win_pose_draw;
    fighter_table_index_refused(&win_draw_log, f->win_pose_draw, 6, "the last pose is used");
    return 5;
}
void win_choose(Fighter* fighter) {
    FighterView* f = fv(fighter);
    go(fighter, 3);
    const uint8_t pose = win_pose(f);
    anim_set_fighter(fighter, 0, 44u + pose);
    if (pose == 2) fighter40_spawn_effect(fighter, 1);
}
// Pose 2 waits for its cue and voices row 7 or 8 by a draw; the others go on at once.
void win_voice(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    if (win_pose(f) != 2) {
        go(fighter, 4);
        f->action_timer = 0;
        return;
    }
    if (!f->frame_cue) return;
    go(fighter, 4);
    f->action_timer = int16_t(gsnd_fighter_table_sound(fighter, 7 + (matchobj_random() & 1)));
}
void win_hold(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (--f->action_timer > 0) {
        anim_step_fighter(fighter);
        return;
    }
    fighter_step_mark_pose_end(fighter);
}
const FighterRoutine win_steps[] = {fighter_next_face_opponent, fighter_next_unless_slowed, win_choose,
                                    win_voice, win_hold};
ModuleTableLog win_steps_log{"fighter 40's win pose", 0};

// ---------------------------------------------------------------- kind 236: effect objects

// What both effects' inits share: the next slot, stage 0, shown, the owner's graphics and
// palette, drawn with blend 4 and 5.
void effect_begin(Object* object, Fighter* owner, uint32_t animation) {
    ObjectView* o = view(object);
    const FighterView* p = fv(owner);
    ++o->substate;
    o->stage = 0;
    o->active = 1;
    o->graphics = p->graphics;
    fighter_object_animation(object, owner, animation);
    o->palette_slot = uint16_t(p->palette_slot);
    o->draw_mark = 1;
    fighter_set_view_reach(o->view_reach, 0x20201010);
    o->blend_source = 4;
    o->blend_destination = 5;
}

// Number 0, the intro's figure: it takes the owner's marks as its animation, then slides away.
void intro_effect_init(Object* object) {
    ObjectView* o = view(object);
    Fighter* owner = fighter_object_owner(object);
    const FighterView* p = fv(owner);
    effect_begin(object, owner, uint8_t(p->frame_mark));
    o->faces_right = p->faces_right;
    fighter_object_take_place(object, owner);
    const int32_t back = fighter_whole_pixels(int32_t(p->scale[0] * 64.0f));
    o->place_x = uint32_t(fighter_fixed_add(int32_t(o->place_x), p->faces_right ? -back : back));
}
void intro_effect_main(Object* object) {
    ObjectView* o = view(object);
    Fighter* owner = fighter_object_owner(object);
    Fighter* as_fighter = reinterpret_cast<Fighter*>(object);
    const FighterView* p = fv(owner);
    if (o->stage == 0) {
        if (p->frame_mark) {
            fighter_object_animation(object, owner, uint8_t(p->frame_mark));
            return;
        }
        o->stage = 1;
        o->timer = 32;
        fighter_set_motion(as_fighter, {-0x40000, 0, 0x10000, -0x2000});
        fighter_object_animation(object, owner, 13);
        fighter_move_facing(as_fighter);
        gsnd_side_sound(object, 63);
        return;
    }
    if (stage_object_in_view(object) && --o->timer > 0) { // at 1 or below: a loaded state can carry 0
        fighter_move_facing(as_fighter);
        return;
    }
    ++o->substate;
}

// Number 1, the second win pose's figure: it comes in from the side the screen has room on.
void win_effect_init(Object* object) {
    ObjectView* o = view(object);
    Fighter* owner = fighter_object_owner(object);
    Fighter* as_fighter = reinterpret_cast<Fighter*>(object);
    const FighterView* p = fv(owner);
    const StageScreenView* screen = view(reinterpret_cast<StageScreen*>(gmem_stage_screen()));
    effect_begin(object, owner, 14);
    fighter_object_take_place(object, owner);
    o->place_x &= 0xFFFF0000u;
    if (p->x_fixed > screen->scroll_fixed) {
        o->place_x = uint32_t(fighter_fixed_add(int32_t(o->place_x), -fighter_whole_pixels(472)));
        o->faces_right = 1;
        fv(as_fighter)->speed_x = 0x40000;
    } else {
        o->place_x = uint32_t(fighter_fixed_add(int32_t(o->place_x), fighter_whole_pixels(472)));
        o->faces_right = 0;
        fv(as_fighter)->speed_x = -0x40000;
    }
    o->timer = 96;
}
void win_effect_main(Object* object) {
    ObjectView* o = view(object);
    anim_step_object(object);
    if (o->stage != 0) return;
    o->place_x =
        uint32_t(fighter_fixed_add(int32_t(o->place_x), fv(reinterpret_cast<Fighter*>(object))->speed_x));
    if (--o->timer > 0) return; // at 1 or below: a loaded state can carry 0
    o->stage = 1;
    fighter_object_animation(object, fighter_object_owner(object), 15);
}

const ObjectStepTable effect_steps[] = {
    {intro_effect_init, intro_effect_main, obj_step_hide_end, obj_free_only},
    {win_effect_init, win_effect_main, obj_step_hide_end, obj_free_only},
};
ModuleTableLog effect_log{"fighter 40's effect objects", 0};
ModuleTableLog effect_numbers_log{"fighter 40's effect numbers", 0};

void fighter40_effect(Object* object, uint32_t) {
    ObjectView* o = view(object);
    Fighter* owner = fighter_object_kept(object);
    if (!owner) return;
    fighter_object_follow(object, owner, FighterObjectLook{-1, 0, 0});
    o->draw_group = 2;
    if (o->number >= EFFECT_COUNT) {
        fighter_table_index_refused(&effect_numbers_log, o->number, EFFECT_COUNT, "nothing runs");
        return;
    }
    obj_run_step_table(&effect_steps[o->number], object, &effect_log);
}

// ---------------------------------------------------------------- kind 237: the shots

ModuleTableLog shot_log{"fighter 40's shots", 0};
ModuleTableLog shot_numbers_log{"fighter 40's shot numbers", 0};
ModuleTableLog shot_place_log{"fighter 40's shot places", 0};

// The whole pixels d toward the owner's facing.
int32_t ahead(const FighterView* p, int32_t d) {
    return fighter_whole_pixels(p->faces_right ? d : -d);
}
void set_scale(FighterView* s, float x, float y) {
    s->scale[0] = x;
    s->scale[1] = y;
}
void copy_place(FighterView* s, const FighterView* p) {
    s->x_fixed = p->x_fixed;
    s->y_fixed = p->y_fixed;
    s->depth_fixed = p->depth_fixed;
}
int32_t whole_of(int32_t fixed) {
    return int32_t(uint32_t(fixed) & 0xFFFF0000u);
}

// What every shot's init does, its box group, its boxed animation, then its own place.
void shot_init(Fighter* shot, Fighter* owner) {
    FighterView* s = fv(shot);
    const FighterView* p = fv(owner);
    memset(s->projectile_marks, 0, sizeof s->projectile_marks);
    s->health = s->health_shown = 0;
    const uint32_t st = fighter_strength_index(shot, &strength_log);
    const uint8_t i = s->item;
    hit_select_box_set_row(shot, s->number == 3 ? (i & 1) + 1 : 0);
    fighter_shot_take_look(shot, owner);
    s->scale[2] = 1.0f;
    s->active = 1;
    s->blend_source = 4;
    s->blend_destination = 1;
    const float sx = p->scale[0], sy = p->scale[1];
    switch (s->number) {
    case 0:
        fighter_shot_animation(shot, owner, i + 3 * st);
        copy_place(s, p);
        s->x_fixed = fighter_fixed_add(
            s->x_fixed, ahead(p, int32_t(16.0f * float(i) * sx - float(ground_bases[st]) * sx)));
        s->y_fixed = fighter_fixed_add(s->y_fixed, -fighter_whole_pixels(int32_t(8.0f * float(i) * sy)));
        set_scale(s, 1.0f, 1.0f);
        s->draw_order = int8_t(253 + (i <= 2 ? i : 2));
        fighter_set_view_reach(s->view_reach, 0x10101010);
        return;
    case 1:
        fighter_shot_animation(shot, owner, 9 + st);
        if (i <= 2) {
            s->x_fixed = fighter_fixed_add(whole_of(p->x_fixed), ahead(p, int32_t(float(high_x[i]) * sx)));
            s->y_fixed =
                fighter_fixed_add(whole_of(p->y_fixed), fighter_whole_pixels(int32_t(float(high_y[i]) * sy)));
        } else {
            fighter_table_index_refused(&shot_place_log, i, 3, "the shot keeps its place");
        }
        set_scale(s, 0.75f, 0.75f);
        s->draw_order = int8_t(255);
        s->frame_timer = uint8_t(s->frame_timer + i + st);
        fighter_set_view_reach(s->view_reach, 0x10101010);
        return;
    case 2:
        fighter_shot_animation(shot, owner, 12 + st);
        copy_place(s, p);
        s->x_fixed = fighter_fixed_add(s->x_fixed, ahead(p, int32_t(float(air_x[st] + 16 * i) * sx)));
        s->y_fixed =
            fighter_fixed_add(s->y_fixed, fighter_whole_pixels(int32_t(float(air_y[st] - 8 * i) * sy)));
        set_scale(s, 1.0f, 1.0f);
        s->draw_order = int8_t(255);
        s->frame_timer = uint8_t(s->frame_timer + i);
        fighter_set_view_reach(s->view_reach, 0x10101010);
        return;
    default: // 3
        fighter_shot_animation(shot, owner, 15 + st);
        if (i <= 5) {
            s->x_fixed = fighter_fixed_add(whole_of(p->x_fixed), ahead(p, int32_t(float(floor_x[i]) * sx)));
            s->y_fixed = whole_of(p->y_fixed);
        } else {
            fighter_table_index_refused(&shot_place_log, i, 6, "the shot keeps its place");
        }
        s->goes_on = 1;
        s->draw_group = 2;
        set_scale(s, 1.0f, 1.0f);
        view(reinterpret_cast<Object*>(shot))->timer = int16_t(st + 1);
        s->frame_timer = uint8_t(s->frame_timer + 6 * i + 1);
        fighter_set_view_reach(s->view_reach, 0x40401010);
        return;
    }
}

// The end: routine level 0 to 2 (the end step), levels 1-3 cleared.
void shot_to_end(Fighter* shot) {
    fighter_set_levels(shot, 2, 0, 0, 0);
}

// The groups of numbers 0-2 stand and play their animation once; out of view they end at once.
void shot_stand(Fighter* shot, Fighter*) {
    FighterView* s = fv(shot);
    if (hit_hold_freeze_tick(shot)) return;
    if (!stage_object_in_view(shot)) {
        s->active = 0;
        shot_to_end(shot);
    } else if (fighter_animation_ended(shot)) {
        shot_to_end(shot);
    }
    anim_step_boxed(reinterpret_cast<Shot*>(shot));
}
// The super's shots play their animation a number of times by the level, each time further out
// and able to hit again, always on the owner's floor.
void shot_along_floor(Fighter* shot, Fighter* owner) {
    FighterView* s = fv(shot);
    const FighterView* p = fv(owner);
    if (hit_hold_freeze_tick(shot)) return;
    if (!stage_object_in_view(shot)) {
        s->active = 0;
        shot_to_end(shot);
    } else if (fighter_animation_ended(shot)) {
        ObjectView* o = view(reinterpret_cast<Object*>(shot));
        if (--o->timer <= 0) {
            shot_to_end(shot);
        } else {
            fighter_shot_animation(shot, owner, 15 + fighter_strength_index(shot, &strength_log));
            s->collides = 1;
            s->attack_spent = 0;
            s->x_fixed = fighter_fixed_add(s->x_fixed, ahead(p, 192));
        }
    }
    anim_step_boxed(reinterpret_cast<Shot*>(shot));
    s->y_fixed = fighter_whole_pixels(p->floor_y);
}

// The end: its first stage gives the count back, its second plays the animation out.
const ObjectStep shot_end_stages[] = {shot_end_count, shot_play_out};
ModuleTableLog shot_end_log{"fighter 40's shot ends", 0};
void shot_end(Object* object) {
    obj_run_stage(shot_end_stages, object, &shot_end_log);
}

const ObjectStepTable shot_steps[] = {
    {fighter_shot_init_step<shot_init>, fighter_shot_step<shot_stand>, shot_end, obj_step_free_shot},
    {fighter_shot_init_step<shot_init>, fighter_shot_step<shot_stand>, shot_end, obj_step_free_shot},
    {fighter_shot_init_step<shot_init>, fighter_shot_step<shot_stand>, shot_end, obj_step_free_shot},
    {fighter_shot_init_step<shot_init>, fighter_shot_step<shot_along_floor>, shot_end, obj_step_free_shot},
};

void fighter40_shot(Object* object, uint32_t) {
    Fighter* shot = fighter_as_shot(object);
    if (fighter_shot_owner_gone(shot)) return;
    const uint8_t number = fv(shot)->number;
    if (number >= SHOT_COUNT) {
        fighter_table_index_refused(&shot_numbers_log, number, SHOT_COUNT, "nothing runs");
        return;
    }
    obj_run_step_table(&shot_steps[number], object, &shot_log);
}

const FighterModuleKind kinds[] = {{EFFECT_KIND, fighter40_effect}, {SHOT_KIND, fighter40_shot}};

} // namespace

// ---------------------------------------------------------------- the shared steps

void fighter_pay_super_anim31(Fighter* fighter) {
    go(fighter, 1);
    fighter_meter_pay_super(fighter);
    anim_set_fighter(fighter, 2, 31);
}

void shot_end_count(Object* shot) {
    view(shot)->stage = 1;
    fighter_shot_release(fighter_as_shot(shot));
}

// ---------------------------------------------------------------- the slots and spawners

Object* fighter40_spawn_effect(Fighter* fighter, uint8_t number) {
    if (number >= EFFECT_COUNT) return nullptr;
    Object* object = fighter_object_spawn(fighter, EFFECT_KIND, number);
    if (object) view(object)->draw_group = 2;
    return object;
}

Fighter* fighter40_spawn_shot(Fighter* fighter, uint8_t number, uint8_t index) {
    Fighter* shot = fighter_shot_spawn(fighter, SHOT_KIND, number);
    if (!shot) return nullptr;
    FighterView* s = fv(shot);
    s->look_mark = 0;
    s->item = index;
    s->draw_group = fv(fighter)->draw_group;
    return shot;
}

void fighter40_setup(Fighter* fighter) {
    fighter_attach_parts_kind234(fighter);
}

void fighter40_command_check(Fighter* fighter) {
    FighterView* f = fv(fighter);
    CommandInput* catch_record = fighter_move_record(fighter, 5);
    if (cmd_match(fighter, catch_record, catch_command) && fighter_meter_allows_super(fighter) &&
        fighter_may_start_super(fighter)) {
        fighter_mark_super_start(fighter);
        f->faces_right = f->opponent_on_right;
        f->move_number = 5;
        f->attacking = 0;
        cmd_take_punch_level(fighter, catch_record);
        return;
    }
    if (cmd_check_super(fighter, 4, floor_command, 1, cmd_take_punch_level)) return;
    if (cmd_check_special(fighter, 1, high_command, 1, cmd_take_punch_strength)) return;
    if (fighter_check_ground_or_air_special(fighter, 0, group_command, 2, 1, cmd_take_punch_strength)) return;
    if (cmd_check_special(fighter, 3, grab_command, 0, cmd_take_punch_strength)) return;
    if (cmd_check_taunt(fighter, 6)) return;
    cmd_check_counter_attack(fighter, 7);
}

void fighter40_ground_attack(Fighter* fighter) {
    fighter_run_ground_normals(normals, &ground_log, fighter);
}

int fighter40_cpu_move_ready(Fighter* fighter) {
    return fighter_cpu_ready(cpu_ready, &cpu_ready_log, fighter);
}

FIGHTER_MOVE_AND_THROW_SLOTS(40)

void fighter40_intro_pose(Fighter* fighter) {
    fighter_run_table(intro_steps, fv(fighter)->state[3], &intro_log, fighter);
}

void fighter40_win_pose(Fighter* fighter) {
    fighter_run_table(win_steps, fv(fighter)->state[3], &win_steps_log, fighter);
}

const FighterDescriptor fighter40_descriptor =
    FIGHTER_DESCRIPTOR(40, fighter40_setup, fighter_start_normal_attack, nullptr, nullptr, nullptr);

const FighterModule fighter40_module = fighter_module(40, &fighter40_descriptor, kinds);
