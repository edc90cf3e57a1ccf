// Fighter 43: a leaping attack (move 0, and the guard counter at medium strength), a projectile
// thrown while stepping (1), a hop that lands with a ground effect (2), a kick wholly in its
// animation (3), an advance into a long leap (super 4), a top-level rush of lunging steps
// (super 5), normals that move by their frames' marks, the taunt, two ground throws, a long and a
// short intro, the win poses, and two object kinds: 223 (effect pieces in three rows) and 224
// (the projectile).
#include "game/fighters/modules/fighter43.h"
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
    EFFECT_KIND = 223,
    SHOT_KIND = 224,
};
enum : uint8_t { EFFECT_ROWS = 3 };

ModuleTableLog strength_log{"fighter 43's strengths", 0};
uint32_t strength(Fighter* fighter) {
    return fighter_strength_index(fighter, &strength_log);
}

// ---------------------------------------------------------------- command data and tables

const uint16_t leap_command[] = {FORWARD, DOWN, STEP_THEN_BUTTON | DOWN_FORWARD, PUNCHES}; // move 0
const uint16_t shot_command[] = {DOWN, DOWN_FORWARD, STEP_THEN_BUTTON | FORWARD, PUNCHES}; // move 1
const uint16_t hop_command[] = {DOWN, DOWN_BACK, STEP_THEN_BUTTON | BACK, PUNCHES};        // move 2
const uint16_t kick_command[] = {DOWN, DOWN_FORWARD, STEP_THEN_BUTTON | FORWARD, KICKS};   // move 3
const uint16_t advance_command[] = {DOWN,   DOWN_FORWARD, FORWARD, DOWN, STEP_THEN_BUTTON | DOWN_FORWARD,
                                    PUNCHES}; // super 4
const uint16_t rush_command[] = {FORWARD, DOWN_FORWARD, DOWN, DOWN_BACK, BACK, STEP_THEN_BUTTON | FORWARD,
                                 PUNCHES}; // super 5

// The standing attacks' far distances by strength.
const uint16_t punch_distances[] = {32, 68, 72};
const uint16_t kick_distances[] = {48, 54, 52};

// The speeds of the marked frames by the frame's mark (whole pixels a frame).
const int32_t nudges_a[] = {0,         0x1A0000,  0x180000, 0xF0000,  0x160000,
                            -0x120000, -0x190000, -0xE0000, -0x1E0000};
const int32_t nudges_b[] = {0,       0x90000,  0x70000, 0xA0000,  0x70000,  0x100000, 0,
                            0x70000, 0x120000, 0x80000, -0xA0000, -0xD0000, -0x90000, -0x10000};
const int32_t nudges_c[] = {0,       0x130000, 0x30000,   0x110000, 0x100000,
                            0xA0000, -0xD0000, -0x1A0000, -0x1A0000};
ModuleTableLog nudges_a_log{"fighter 43's nudge table A", 0};
ModuleTableLog nudges_b_log{"fighter 43's nudge table B", 0};
ModuleTableLog nudges_c_log{"fighter 43's nudge table C", 0};

// By strength (super 4 by level).
const int32_t creep_speeds_x[] = {0x4000, 0x8000, 0x10000}; // move 0
const int32_t leap_speeds_x[] = {0x40000, 0x60000, 0x80000};
const int32_t leap_speeds_y[] = {0x70000, 0x90000, 0xB0000};
const int32_t hop_speeds_x[] = {0x30000, 0x48000, 0x60000}; // move 2
const int32_t hop_speeds_y[] = {0x40000, 0x50000, 0x60000};
const int32_t advance_speeds_x[] = {-0x10000, -0x18000, -0x20000}; // super 4, negated facing right
const uint16_t advance_cues[] = {1, 2, 3};
const int32_t super_leap_speeds_y[] = {0x90000, 0xB0000, 0xD0000};
const int32_t shot_speeds_x[] = {0x30000, 0x40000, 0x50000};

// ---------------------------------------------------------------- the marked steps

// The speed at the frame's mark from entry first of a nudge table (the last entry past its
// end), toward the facing; the mark is cleared and x moves once by it.
template <uint32_t N>
void nudge_by_mark(Fighter* fighter, const int32_t (&table)[N], uint32_t first, ModuleTableLog* log) {
    FighterView* f = fv(fighter);
    const int32_t speed = fighter_table_value(table, first + uint8_t(f->frame_mark), log);
    f->speed_x = fighter_toward_facing(f->faces_right, speed);
    f->frame_mark = 0;
    fighter_move_x(fighter);
}
// A normal's marked step: at the animation's end the fighter stands, else the nudge.
template <uint32_t N>
void marked_step(Fighter* fighter, const int32_t (&table)[N], uint32_t first, ModuleTableLog* log) {
    anim_step_fighter(fighter);
    if (fighter_animation_ended(fighter)) {
        fighter_return_to_stand(fighter);
        return;
    }
    nudge_by_mark(fighter, table, first, log);
}
void punch_marked_step(Fighter* fighter) {
    marked_step(fighter, nudges_a, 0, &nudges_a_log);
}
void heavy_kick_marked_step(Fighter* fighter) {
    marked_step(fighter, nudges_b, 0, &nudges_b_log);
}
void medium_kick_marked_step(Fighter* fighter) {
    marked_step(fighter, nudges_b, 6, &nudges_b_log);
}

// ---------------------------------------------------------------- normals

void stand_punch_choice(Fighter* fighter) {
    FighterView* f = fv(fighter);
    go(fighter, 1);
    const uint8_t s = f->attack_strength;
    if (s > 2) return;
    const int far = f->distance >= punch_distances[s];
    if (s < 2) {
        fighter_start_attack(fighter, 2u * s + (far ? 1 : 0));
        return;
    }
    const int custom = f->custom_combo_time != 0;
    if (!far) {
        fighter_start_attack(fighter, custom ? 31 : 4);
        return;
    }
    go(fighter, 2);
    f->accel_x = 0;
    fighter_start_attack(fighter, custom ? 30 : 5);
}
void stand_kick_choice(Fighter* fighter) {
    FighterView* f = fv(fighter);
    go(fighter, 1);
    const uint8_t s = f->attack_strength;
    if (s > 2) return;
    const int far = f->distance >= kick_distances[s];
    fighter_start_attack(fighter, 6u + 2u * s + (far ? 1 : 0));
    if (!far || s == 0) return;
    go(fighter, s == 1 ? 3 : 2);
    f->accel_x = 0;
}
void crouch_kick_choice(Fighter* fighter) {
    FighterView* f = fv(fighter);
    go(fighter, 1);
    const uint8_t s = f->attack_strength;
    if (s > 2) return;
    fighter_start_attack(fighter, 15u + s);
    if (s != 2) return;
    go(fighter, 2);
    f->speed_x = 0x80000;
    f->accel_x = -0x6000;
}
// The heavy crouching kick's slide: on frames with a cue, while the speed lasts.
void crouch_kick_slide(Fighter* fighter) {
    FighterView* f = fv(fighter);
    fighter_attack_step(fighter);
    if (f->frame_cue && f->speed_x > 0) fighter_move_x_facing(fighter);
}

const FighterRoutine stand_punch_steps[] = {stand_punch_choice, fighter_attack_step, punch_marked_step};
const FighterRoutine stand_kick_steps[] = {stand_kick_choice, fighter_attack_step, heavy_kick_marked_step,
                                           medium_kick_marked_step};
const FighterRoutine crouch_punch_steps[] = {fighter_crouch_punch_choice, fighter_attack_step};
const FighterRoutine crouch_kick_steps[] = {crouch_kick_choice, fighter_attack_step, crouch_kick_slide};
const FighterNormals normals = {fighter_move(stand_punch_steps), fighter_move(stand_kick_steps),
                                fighter_move(crouch_punch_steps), fighter_move(crouch_kick_steps), nullptr};
ModuleTableLog ground_log{"fighter 43's normals", 0};

// ---------------------------------------------------------------- moves

// Move 0, the leaping attack.
void leap_start(Fighter* fighter) {
    FighterView* f = fv(fighter);
    f->speed_x = creep_speeds_x[strength(fighter)];
    f->accel_x = 0;
    fighter_begin_special_6(fighter);
}
void leap_by_strength(Fighter* fighter) {
    fighter43_leap_step(fighter, strength(fighter));
}
void leap_fall(Fighter* fighter) {
    fighter43_fall_step(fighter, 9 + strength(fighter));
}
const FighterRoutine move0[] = {leap_start, leap_by_strength, fighter43_rise_step, leap_fall,
                                fighter_step_then_stand};

// Move 1, the projectile thrown while stepping by the marks.
void shot_throw(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    if (fighter_animation_ended(fighter)) {
        fighter_return_to_stand(fighter);
        return;
    }
    nudge_by_mark(fighter, nudges_c, 0, &nudges_c_log);
    if (!f->frame_cue) return;
    f->frame_cue = 0;
    fighter43_spawn_shot(fighter, 0);
}
const FighterRoutine move1[] = {fighter_begin_special_3, shot_throw};

// Move 2, the hop that lands with the ground effect.
void hop_start(Fighter* fighter) {
    FighterView* f = fv(fighter);
    const uint32_t s = strength(fighter);
    f->speed_x = fighter_toward_facing(f->faces_right, hop_speeds_x[s]);
    f->speed_y = hop_speeds_y[s];
    f->accel_x = 0;
    f->accel_y = -0x6000;
    fighter_meter_gain(fighter, 4);
    anim_set_fighter(fighter, 2, 12 + s);
    go(fighter, 1);
}
void hop_take_off(Fighter* fighter) {
    if (!fv(fighter)->frame_cue) {
        go(fighter, 2);
        fv(fighter)->airborne = 1;
        gsnd_common58_61(fighter);
    }
    anim_step_fighter(fighter);
}
void hop_flight(Fighter* fighter) {
    fighter_update_object_move(fighter);
    if (!fighter_landed(fighter)) {
        anim_step_fighter(fighter);
        return;
    }
    go(fighter, 3);
    fighter_snap_to_floor(fighter);
    fv(fighter)->airborne = 0;
    gsnd_common64_65(fighter);
    effect_impact_small(fighter, 0, 0);
    fighter43_spawn_effect(fighter, 0);
    anim_set_fighter(fighter, 2, 15 + strength(fighter));
}
const FighterRoutine move2[] = {hop_start, hop_take_off, hop_flight, fighter_step_then_stand};

// Move 3, the kick: its action lies wholly in its animation.
void kick_start(Fighter* fighter) {
    go(fighter, 1);
    anim_set_fighter(fighter, 2, 18 + strength(fighter));
}
const FighterRoutine move3[] = {kick_start, fighter_step_then_stand};

// Super 4, the advance of 1, 2 or 3 cue frames by level, then the long leap. Its flash begins
// on the frame mark (stepped, then tested) and ends once the mark is 0 again.
void advance_flash(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    if (!f->frame_mark) return;
    go(fighter, 2);
    f->super_flash = 1;
    effect_super_flash(fighter, 48, 68);
}
void advance_flash_end(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    if (f->frame_mark) return;
    const uint32_t l = strength(fighter);
    go(fighter, 3);
    f->super_flash = 0;
    hit_set_stop_long(fighter);
    f->speed_x = f->faces_right ? -advance_speeds_x[l] : advance_speeds_x[l];
    f->accel_x = 0;
    f->action_timer = int16_t(advance_cues[l]);
}
// The cue frames are counted down (a count a loaded state left at 0 or below ends at once).
void advance_step(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    fighter_move_x(fighter);
    if (!f->frame_cue) return;
    f->frame_cue = 0;
    if (--f->action_timer > 0) return;
    go(fighter, 4);
    anim_set_fighter(fighter, 2, 24 + strength(fighter));
}
void advance_leap(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    fighter_move_x(fighter);
    if (f->frame_cue) return;
    go(fighter, 5);
    f->airborne = 1;
    fighter43_spawn_effect(fighter, 2);
    f->speed_y = super_leap_speeds_y[strength(fighter)];
    f->accel_y = -0x6000;
    f->speed_x = fighter_toward_facing(f->faces_right, 0x80000);
    f->accel_x = fighter_toward_facing(f->faces_right, -0x8000);
    gsnd_common58_61(fighter);
}
// The leap's speed_x of 8 runs out (16 frames); then the fall.
void advance_flight(Fighter* fighter) {
    fighter_move_and_land_test(fighter);
    if (fv(fighter)->speed_x == 0) go(fighter, 6);
    anim_step_fighter(fighter);
}
void advance_fall(Fighter* fighter) {
    fighter43_fall_step(fighter, 27 + strength(fighter));
}
void advance_start(Fighter* fighter) {
    fighter_start_super(fighter, 21, &strength_log);
}
const FighterRoutine move4[] = {advance_start, advance_flash,  advance_flash_end, advance_step,
                                advance_leap,  advance_flight, advance_fall,      fighter_step_then_stand};

// Super 5, the top-level rush.
void rush_start(Fighter* fighter) {
    FighterView* f = fv(fighter);
    f->connected = 0;
    f->attack_strength = 2;
    fighter_meter_pay_super(fighter);
    anim_set_fighter(fighter, 2, 30);
    go(fighter, 1);
}
void rush_flash(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    if (!f->frame_cue) return;
    go(fighter, 2);
    f->super_flash = 1;
    effect_super_flash(fighter, -32, 60);
}
void rush_flash_hold(Fighter* fighter) {
    anim_step_fighter(fighter);
    go(fighter, 3);
}
void rush_flash_end(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    if (f->frame_cue) return;
    go(fighter, 4);
    f->super_flash = 0;
    hit_set_stop_long(fighter);
}
// The rush moves by nudge table A; each connection voices own 48.
void rush_steps(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    if (fighter_animation_ended(fighter)) {
        fighter_return_to_stand(fighter);
        return;
    }
    nudge_by_mark(fighter, nudges_a, 0, &nudges_a_log);
    if (f->connected != 1) return;
    f->connected = 0;
    gsnd_fighter_sound(fighter, 48);
}
const FighterRoutine move5[] = {rush_start, rush_flash, rush_flash_hold, rush_flash_end, rush_steps};

const FighterRoutine move6[] = {fighter_begin_taunt, fighter_step_then_stand};

// The guard counter: move 0's leap at row 1.
void counter_start(Fighter* fighter) {
    FighterView* f = fv(fighter);
    f->speed_x = 0x8000;
    f->accel_x = 0;
    anim_set_fighter(fighter, 2, 31);
    go(fighter, 1);
}
void counter_leap(Fighter* fighter) {
    fighter43_leap_step(fighter, 1);
}
void counter_fall(Fighter* fighter) {
    fighter43_fall_step(fighter, 32);
}
const FighterRoutine move7[] = {counter_start, counter_leap, fighter43_rise_step, counter_fall,
                                fighter_step_then_stand};

FighterMovesLog moves_log{"fighter 43", 0, 0};
const FighterMove moves[] = {fighter_move(move0), fighter_move(move1), fighter_move(move2),
                             fighter_move(move3), fighter_move(move4), fighter_move(move5),
                             fighter_move(move6), fighter_move(move7)};

const uint8_t cpu_ready[] = {READY_ANY_TIME, READY_NO_SHOT,   READY_ANY_TIME,     READY_STOPS_ATTACK,
                             READY_SUPER,    READY_TOP_SUPER, READY_STOPS_ATTACK, READY_NEVER};
ModuleTableLog cpu_ready_log{"fighter 43's computer answers", 0};

// ---------------------------------------------------------------- throws

// At the first frame with a cue (stepped, then tested) the grab: the punch throw's impact, the
// other throws' sparks and the victim's cry.
void throw_grab_on_cue(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    if (!f->frame_cue) return;
    go(fighter, 2);
    if (f->throw_kind == 0) {
        effect_impact_pair(fighter, 96, 0);
        throw_grab(fighter, 31);
        return;
    }
    throw_grab(fighter, 32);
    effect_hit_sparks_light(fighter, -32, 32);
    gsnd_own54_common04(fighter_other(fighter));
}
const FighterRoutine throw_steps[] = {fighter_throw_begin, throw_grab_on_cue, fighter_throw_end_stand};
ModuleTableLog throw_steps_log{"fighter 43's throw steps", 0};

// ---------------------------------------------------------------- intro and the win

// The long intro: none for the winner side; else by a draw the voiced opening (36) or the
// quiet one (81).
void long_intro_start(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (game_state_view()->winner_side == int8_t(f->side)) {
        fighter_return_to_stand(fighter);
        return;
    }
    if (matchobj_random() & 1) {
        go(fighter, 1);
        anim_set_fighter(fighter, 0, 36);
        return;
    }
    go(fighter, 4);
    f->wait_timer = 0;
    anim_set_fighter(fighter, 0, 81);
}
void long_intro_go(Fighter* fighter) {
    go(fighter, 2);
    anim_step_fighter(fighter);
}
void long_intro_voice(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    if (!f->frame_cue) return;
    go(fighter, 3);
    f->wait_timer = 120;
    gsnd_fighter_table_sound(fighter, 1);
}
void long_intro_wait(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    if (--f->wait_timer > 0) return;
    go(fighter, 4);
    f->wait_timer = 12;
    anim_set_fighter(fighter, 0, 82);
}
// The intro's end once its animation has ended and its wait has run out (a wait a loaded state
// left below 0 counts as run out, so that the intro cannot hold the round).
void intro_end_after_wait(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (!fighter_animation_ended(fighter)) {
        anim_step_fighter(fighter);
        return;
    }
    if (f->wait_timer > 0) return;
    fighter_set_levels(fighter, 1, 0, 0, 0);
    f->in_intro = 0;
    anim_set_fighter(fighter, 0, 0);
}
void long_intro_last(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (f->wait_timer > 0) --f->wait_timer;
    intro_end_after_wait(fighter);
}
const FighterRoutine long_intro[] = {long_intro_start, fighter_unless_intros_held<long_intro_go>,
                                     long_intro_voice, long_intro_wait, long_intro_last};

// The short intro against fighters 13, 30, 42 and 45: its voice at the first cue.
void short_intro_voice(Fighter* fighter) {
    anim_step_fighter(fighter);
    if (!fv(fighter)->frame_cue) return;
    go(fighter, 2);
    gsnd_fighter_table_sound(fighter,
                             fighter_opponent_is(fighter, 13) || fighter_opponent_is(fighter, 45) ? 3 : 2);
}
const FighterRoutine short_intro[] = {fighter_pose_anim_80, fighter_unless_intros_held<short_intro_voice>,
                                      intro_end_after_wait};
ModuleTableLog intro_log{"fighter 43's intro", 0};

int short_intro_against(Fighter* fighter) {
    const uint8_t other = fv(fighter_other(fighter))->character;
    return other == 13 || other == 30 || other == 42 || other == 45;
}

// Poses 0, 2 and 4 face away from the screen's centre, voice at their cue and hold 66 frames.
int voiced_win_pose(const FighterView* f) {
    return f->win_pose_draw == 0 || f->win_pose_draw == 2 || f->win_pose_draw == 4;
}
void win_choose(Fighter* fighter) {
    FighterView* f = fv(fighter);
    go(fighter, 3);
    anim_set_fighter(fighter, 0, 44u + f->win_pose_draw);
    if (!voiced_win_pose(f)) return;
    f->faces_right = f->x >= view(reinterpret_cast<StageScreen*>(gmem_stage_screen()))->scroll ? 1 : 0;
}
// The other poses go on at once (a pose byte past 5 too, so that the pose always ends).
void win_voice(Fighter* fighter) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    if (!voiced_win_pose(f)) {
        go(fighter, 4);
        f->action_timer = 0;
        return;
    }
    if (!f->frame_cue) return;
    go(fighter, 4);
    gsnd_fighter_table_sound(fighter, 5);
    f->action_timer = 66;
}
const FighterRoutine win_steps[] = {fighter_next_face_opponent, fighter_next_unless_slowed, win_choose,
                                    win_voice, fighter_hold_then_mark_pose_end};
ModuleTableLog win_steps_log{"fighter 43's win pose", 0};

// ---------------------------------------------------------------- kind 223: the effect pieces

// The owner's animation rate and tint as the piece's four colour values.
void take_colour(Object* object, const FighterView* owner) {
    memcpy(view(object)->colour, &owner->animation_rate, sizeof view(object)->colour);
}

void effect_start(Object* object, uint32_t animation, uint8_t group) {
    ObjectView* o = view(object);
    Fighter* owner = fighter_object_owner(object);
    const FighterView* p = fv(owner);
    ++o->substate;
    o->graphics = p->graphics;
    fighter_object_animation(object, owner, animation);
    fighter_object_take_place(object, owner);
    o->colour[0] = 1.0f;
    memcpy(o->scale, p->scale, sizeof o->scale);
    o->draw_mark = 1;
    o->palette_slot = uint16_t(p->palette_slot);
    o->draw_group = group;
    o->faces_right = p->faces_right;
    o->active = 1;
    fighter_set_view_reach(o->view_reach, 0x20202020);
    o->blend_source = 4;
    o->blend_destination = 1;
}
// 64 pixels (in the owner's horizontal scale) toward the owner's facing.
void move_ahead(Object* object) {
    ObjectView* o = view(object);
    const FighterView* p = fv(fighter_object_owner(object));
    const int32_t ahead = int32_t(64.0f * p->scale[0]);
    o->whole_x = int16_t(o->whole_x + (p->faces_right ? ahead : -ahead));
}
// Whether a ground piece is over: out of view, its owner out of its play levels, or below the
// owner's floor.
int ground_piece_over(Object* object, const FighterView* owner) {
    return !stage_object_in_view(object) || (owner->state[0] != 1 && owner->state[1] != 1) ||
           view(object)->whole_y < owner->floor_y;
}

void ground_effect_init(Object* object) {
    effect_start(object, 51, 2);
    move_ahead(object);
}
// Row 0 makes a row-1 piece at each of its own cues.
void ground_effect_main(Object* object) {
    ObjectView* o = view(object);
    Fighter* owner = fighter_object_owner(object);
    const FighterView* p = fv(owner);
    anim_step_object(object);
    if (ground_piece_over(object, p)) {
        obj_next_level(object);
        return;
    }
    if (fighter_object_animation_ended(object)) obj_next_level(object);
    if (o->frame_cue) {
        o->frame_cue = 0;
        fighter43_spawn_effect(owner, 1);
    }
    o->draw_flags = p->draw_mode;
    take_colour(object, p);
    memcpy(o->scale, p->scale, sizeof o->scale);
}
void ground_wave_init(Object* object) {
    effect_start(object, 52, 1);
    move_ahead(object);
}
void ground_wave_main(Object* object) {
    ObjectView* o = view(object);
    const FighterView* p = fv(fighter_object_owner(object));
    anim_step_object(object);
    if (ground_piece_over(object, p) || fighter_object_animation_ended(object)) {
        obj_next_level(object);
        return;
    }
    o->draw_flags = p->draw_mode;
    take_colour(object, p);
    memcpy(o->scale, p->scale, sizeof o->scale);
    o->scale[0] *= 1.1f;
    o->scale[1] *= 1.1f;
}
void leap_piece_init(Object* object) {
    effect_start(object, 87, 2);
}
void leap_piece_main(Object* object) {
    if (!fv(fighter_object_owner(object))->hold_freeze) anim_step_object(object);
    if (fighter_object_animation_ended(object)) obj_next_level(object);
}

const ObjectStepTable effect_steps[] = {
    {ground_effect_init, ground_effect_main, obj_next_level, obj_free_only},
    {ground_wave_init, ground_wave_main, obj_next_level, obj_free_only},
    {leap_piece_init, leap_piece_main, obj_next_level, obj_free_only},
};
ModuleTableLog effect_log{"fighter 43's effect pieces", 0};
ModuleTableLog effect_rows_log{"fighter 43's effect rows", 0};

void run_effect_row(Object* object) {
    const uint8_t row = view(object)->number;
    if (row >= EFFECT_ROWS) {
        fighter_table_index_refused(&effect_rows_log, row, EFFECT_ROWS, "nothing runs");
        return;
    }
    obj_run_step_table(&effect_steps[row], object, &effect_log);
}

void fighter43_effect(Object* object, uint32_t) {
    Fighter* owner = fighter_object_kept(object);
    if (!owner) return;
    take_colour(object, fv(owner));
    run_effect_row(object);
}

// ---------------------------------------------------------------- kind 224: the projectile

void shot_init(Fighter* shot, Fighter* owner) {
    FighterView* s = fv(shot);
    const FighterView* p = fv(owner);
    memset(s->projectile_marks, 1, sizeof s->projectile_marks);
    s->health = s->health_shown = 0;
    hit_select_box_set_row(shot, 0);
    fighter_shot_animation(shot, owner, fighter_strength_index(shot, &strength_log));
    fighter_shot_take_look(shot, owner);
    s->speed_x =
        fighter_toward_facing(p->faces_right, shot_speeds_x[fighter_strength_index(shot, &strength_log)]);
    fighter_shot_place(shot, owner, 72.0f, 0.0f);
    for (float& v : s->scale)
        v = 1.0f;
    s->draw_group = 2;
    s->direction = 0; // the left-the-view flag
    s->action_timer = 180;
    s->active = 1;
    fighter_shot_glow(shot, 0x10);
}
// Its end step: routine level 0 + 1, levels 1-3 cleared.
void shot_to_end(Fighter* shot) {
    FighterView* s = fv(shot);
    fighter_set_levels(shot, uint8_t(s->state[0] + 1), 0, 0, 0);
}
// After a hit it survives the shot pauses 2 frames and is armed again; out of view it is hidden
// and ends, and it ends on the frame its life was already below 0.
void shot_main(Fighter* shot, Fighter*) {
    FighterView* s = fv(shot);
    if (hit_hold_freeze_tick(shot)) return;
    if (fighter_shot_rearm(shot, 2, 0)) return;
    if (!stage_object_in_view(shot)) {
        s->active = 0;
        s->direction = 1;
        shot_to_end(shot);
    } else if (s->action_timer-- < 0) {
        shot_to_end(shot);
    }
    anim_step_boxed(reinterpret_cast<Shot*>(shot));
    s->x_fixed = fighter_fixed_add(s->x_fixed, s->speed_x);
}
// The end's first part: the count given back, then the burst where it hit (taller, voiced
// unless it had left the view) or the fizzle.
void shot_burst(Object* object) {
    Fighter* shot = fighter_as_shot(object);
    FighterView* s = fv(shot);
    Fighter* owner = fighter_shot_owner(shot);
    ++view(object)->stage;
    fighter_shot_release(shot);
    s->blend_source = 4;
    s->blend_destination = 1;
    if (!owner) return;
    if (s->connected != 1) {
        fighter_shot_animation(shot, owner, 4);
        return;
    }
    s->scale[1] = 1.2f;
    s->x_fixed = fv(s->projectile_taken ? owner : fighter_other(owner))->x_fixed;
    fighter_shot_animation(shot, owner, 3);
    if (!s->direction) gsnd_side_bank_sound(object, 42);
}
const ObjectStep shot_end_stages[] = {shot_burst, obj_step_boxed_until_end};
ModuleTableLog shot_end_log{"fighter 43's shot ends", 0};
void shot_end(Object* object) {
    obj_run_stage(shot_end_stages, object, &shot_end_log);
}
const ObjectStepTable shot_steps = {fighter_shot_init_step<shot_init>, fighter_shot_step<shot_main>, shot_end,
                                    obj_step_free_shot};
ModuleTableLog shot_log{"fighter 43's shot", 0};

void fighter43_shot(Object* object, uint32_t) {
    if (fighter_shot_owner_gone(fighter_as_shot(object))) return;
    obj_run_step_table(&shot_steps, object, &shot_log);
}

const FighterModuleKind kinds[] = {{EFFECT_KIND, fighter43_effect}, {SHOT_KIND, fighter43_shot}};

} // namespace

// ---------------------------------------------------------------- the shared leap steps

void fighter43_leap_step(Fighter* fighter, uint32_t row) {
    FighterView* f = fv(fighter);
    anim_step_fighter(fighter);
    if (f->frame_cue == 2) {
        f->frame_cue = 1;
        fighter43_spawn_effect(fighter, 2);
    }
    if (f->frame_cue) {
        fighter_move_x_facing(fighter);
        return;
    }
    next(fighter);
    f->airborne = 1;
    gsnd_common58_61(fighter);
    const uint32_t r = row < 3 ? row : 2;
    fighter_set_motion(fighter, {leap_speeds_x[r], -0x8000, leap_speeds_y[r], -0x6000});
}

void fighter43_rise_step(Fighter* fighter) {
    fighter_move_x_facing(fighter);
    fighter_move_y(fighter);
    if (fv(fighter)->speed_x < 0) next(fighter);
    anim_step_fighter(fighter);
}

// ---------------------------------------------------------------- the spawners and the slots

Object* fighter43_spawn_effect(Fighter* fighter, uint8_t row) {
    if (row >= EFFECT_ROWS) return nullptr;
    Object* object = fighter_object_spawn(fighter, EFFECT_KIND, row);
    if (!object) return nullptr;
    const FighterView* f = fv(fighter);
    view(object)->side = f->object_side;
    view(object)->count = 0;
    take_colour(object, f);
    run_effect_row(object);
    return object;
}

Fighter* fighter43_spawn_shot(Fighter* fighter, uint8_t variant) {
    FighterShotOptions options;
    options.draw_group = fv(fighter)->draw_group;
    Fighter* shot = fighter_shot_spawn_with(fighter, SHOT_KIND, variant, options);
    if (shot) fv(shot)->look_mark = 0;
    return shot;
}

void fighter43_setup(Fighter* fighter) {
    fv(fighter)->armed = 1;
    fighter_attach_parts_kind269(fighter);
}

void fighter43_command_check(Fighter* fighter) {
    if (fighter_check_top_super_keeping_inputs(fighter, 5, rush_command)) return;
    if (cmd_check_super(fighter, 4, advance_command, 0, cmd_take_punch_level)) return;
    if (cmd_check_special(fighter, 0, leap_command, 0, cmd_take_punch_strength)) return;
    if (cmd_check_special(fighter, 1, shot_command, 1, cmd_take_punch_strength)) return;
    if (cmd_check_special(fighter, 2, hop_command, 0, cmd_take_punch_strength)) return;
    if (cmd_check_special(fighter, 3, kick_command, 1, cmd_take_kick_strength)) return;
    if (cmd_check_taunt(fighter, 6)) return;
    cmd_check_counter_attack(fighter, 7);
}

void fighter43_ground_attack(Fighter* fighter) {
    fighter_run_normals(normals, &ground_log, fighter);
}

int fighter43_cpu_move_ready(Fighter* fighter) {
    return fighter_cpu_ready(cpu_ready, &cpu_ready_log, fighter);
}

FIGHTER_MOVE_AND_THROW_SLOTS(43)

void fighter43_intro_pose(Fighter* fighter) {
    const uint32_t step = fv(fighter)->state[3];
    if (short_intro_against(fighter))
        fighter_run_table(short_intro, step, &intro_log, fighter);
    else
        fighter_run_table(long_intro, step, &intro_log, fighter);
}

void fighter43_win_pose(Fighter* fighter) {
    fighter_run_table(win_steps, fv(fighter)->state[3], &win_steps_log, fighter);
}

const FighterDescriptor fighter43_descriptor =
    FIGHTER_DESCRIPTOR(43, fighter43_setup, fighter_start_normal_attack, nullptr, nullptr, nullptr);

const FighterModule fighter43_module = fighter_module(43, &fighter43_descriptor, kinds);
