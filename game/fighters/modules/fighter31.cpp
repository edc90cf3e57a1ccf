// Fighter 31: fighter 17's rise, projectile, rush, running grab, grab super and throw, run on its
// own record and numbers (fighter31_data), with what differs written here: the command check
// (move 7 whatever shot is out, no command grab), the rush's second part (its connection marks)
// and the running grab's entry, the short taunt, a rising rush super with its effect objects
// (kind 233), its own guard counter, intro, win pose and computer answers.
#include "game/fighters/modules/fighter31.h"
#include "game/effects/effects.h"
#include "game/effects/matchobj.h"
#include "game/fighters/command.h"
#include "game/fighters/fighter.h"
#include "game/fighters/fighter_meter.h"
#include "game/fighters/fighter_parts.h"
#include "game/fighters/fighter_specials.h"
#include "game/fighters/fighter_throws.h"
#include "game/fighters/fighter_views.h"
#include "game/fighters/modules/fighter17.h"
#include "game/fighters/modules/module_steps.h"
#include "runtime/anim.h"
#include "runtime/objects.h"
#include "sound/gsnd.h"
#include "sound/gsnd_fighter.h"
#include <string.h>

// Runs one fighter from tables of step routines: the command check starts a move, the special
// steps run that move's current row once a frame, and each routine decides when to go on to the
// next row. Routines are paced by the animation, whose frames carry cues and marks (frame_cue,
// frame_mark) that are read back from the fighter's record. The rising rush also spawns two effect
// objects, which look up their owner on each run and end themselves when he leaves the move.
// Positions in moves, cpu_ready and the command check's move numbers must agree.
const Fighter17Data fighter31_data = {
    {32, 44, 62},
    {48, 48, 52},
    {{0x10000, 0x50000}, {0x18000, 0x70000}, {0x20000, 0x90000}},
    {{0x60000, -0x3000}, {0x78000, -0x3C00}, {0x90000, -0x4800}},
    {0x58000, 0x64000, 0x70000},
    {32, 48, 64},
    79,
};

namespace {

enum : uint32_t { RUSH_EFFECT_KIND = 233 };

ModuleTableLog strength_log{"fighter 31's strengths", 0};
// The strength as a table index. It is also added to a base animation number, so the animations
// for each level must lie side by side: 62 + level for the rush, 65 + level for its landing.
uint32_t level(Fighter* fighter) {
    return fighter_strength_index(fighter, &strength_log);
}

// Each list holds the directions in order, the last one flagged STEP_THEN_BUTTON, and then the
// buttons that complete it.
const uint16_t shot_command[] = {DOWN, DOWN_FORWARD, STEP_THEN_BUTTON | FORWARD, PUNCHES};
const uint16_t rise_command[] = {FORWARD, DOWN, STEP_THEN_BUTTON | DOWN_FORWARD, PUNCHES};
const uint16_t run_command[] = {FORWARD, DOWN_FORWARD, DOWN, DOWN_BACK, STEP_THEN_BUTTON | BACK, KICKS};
const uint16_t grab_super_command[] = {
    DOWN, DOWN_FORWARD, FORWARD, DOWN_FORWARD, DOWN, STEP_THEN_BUTTON | DOWN_BACK, PUNCHES};
const uint16_t rising_rush_command[] = {DOWN,   DOWN_FORWARD, FORWARD, DOWN, STEP_THEN_BUTTON | DOWN_FORWARD,
                                        PUNCHES};

// Move 7's rise (speed_x, speed_y) by level.
const FighterMotion rise_speeds[] = {{0x80000, -0x8000, 0x80000, -0x6000},
                                     {0xC0000, -0x8000, 0xA0000, -0x6000},
                                     {0xC0000, -0x8000, 0xA0000, -0x6000}};
const uint8_t win_poses[] = {0, 1, 2, 3, 4, 5};
ModuleTableLog win_log{"fighter 31's win poses", 0};

// ---------------------------------------------------------------- moves

const FighterRoutine move2[] = {fighter17_taunt_start, fighter_step_then_stand};

// The rush's second part: the slide's cue clears the connection, and the first frame after the
// slide with a clean connection lets the opponent be juggled afresh.
void rush_second(Fighter* fighter) {
    FighterView* f = fv(fighter);
    // Both tests use the stage and cue as they stand before fighter17_rush_second runs this frame,
    // so they have to stay ahead of it.
    if (f->fighter17_stage == 0 && f->frame_cue) f->connected = 0;
    if (f->fighter17_stage == 1 && f->frame_cue == 0 && f->connected == 1)
        fv(fighter_other(fighter))->juggle_count = 0;
    fighter17_rush_second(fighter);
}
const FighterRoutine move4[] = {fighter17_rush_start, fighter17_rush_first, rush_second, fighter17_rush_leap};
// fighter_step_then_stand ends the move, so rows 4 and 6, which follow it, are reached only by a
// jump to their number. Inserting a row would shift those targets.
const FighterRoutine move5[] = {fighter17_run_start,     fighter17_run_begin, fighter17_run_chase,
                                fighter_step_then_stand, fighter17_run_catch, fighter_step_then_stand,
                                fighter17_run_grab,      fighter17_run_finish};

// Move 7, the rising rush super.
void x_forward(Fighter* fighter) {
    FighterView* f = fv(fighter);
    // Moves by the current speed first and slows afterwards, so the first frame covers the full
    // starting speed.
    f->x_fixed = fighter_fixed_add(f->x_fixed, fighter_toward_facing(f->faces_right, f->speed_x));
    f->speed_x = fighter_fixed_add(f->speed_x, f->accel_x);
}
void effects_at_mark_2(Fighter* fighter) {
    FighterView* f = fv(fighter);
    if (f->frame_mark != 2) return;
    // Cleared so that a frame shown for several ticks spawns the effects once, not on each tick.
    f->frame_mark = 0;
    fighter31_rush_effects(fighter, 4);
}
void rising_start(Fighter* fighter) {
    FighterView* f = fv(fighter);
    go(fighter, 1);
    // The flash step does not move him; this speed waits in the record until the first moving
    // frame of rising_dash.
    f->speed_x = 0x80000;
    f->accel_x = -0x8000;
    fighter_meter_pay_super(fighter);
    anim_set_fighter(fighter, 2, 62 + level(fighter));
}
void rising_flash(Fighter* fighter) {
    FighterView* f = fv(fighter);
    // Tests the cue left by the previous step, before the animation advances.
    if (f->frame_cue) {
        next(fighter);
        f->super_flash = 1;
        effect_super_flash(fighter, -16, 41);
    }
    anim_step_fighter(fighter);
}
// The dash: cue bit 7 lifts off; cue 2 restarts the dash's speed; plain frames end the flash
// once and dash on, stopping where the speed would turn.
void rising_dash(Fighter* fighter) {
    FighterView* f = fv(fighter);
    // Stepped before the tests below, so a cue acts on the same tick its frame appears.
    anim_step_fighter(fighter);
    effects_at_mark_2(fighter);
    if (f->frame_cue & 0x80) {
        next(fighter);
        fighter_set_motion(fighter, fighter_table_value(rise_speeds, f->attack_strength, &strength_log));
        return;
    }
    if (f->frame_cue == 2) {
        // Clearing the cue keeps the restart from repeating while the frame is held. Control then
        // falls through, so he already moves on this tick.
        f->frame_cue = 0;
        f->speed_x = 0x80000;
        f->accel_x = -0x8000;
    } else if (f->frame_cue) {
        return;
    }
    if (f->super_flash) {
        f->super_flash = 0;
        hit_set_stop_long(fighter);
        effect_slide_dust(fighter, 16);
    }
    x_forward(fighter);
    // From 8 pixels a frame, losing half a pixel each time, he covers 8 + 7.5 + ... + 0.5 = 68
    // pixels before the speed drops below zero. Zeroing both values then holds him in place until
    // a cue; otherwise he would slide backward.
    if (f->speed_x < 0) f->speed_x = f->accel_x = 0;
}
// The rise lasts while speed_x stays at or above 0.
void rising_climb(Fighter* fighter) {
    FighterView* f = fv(fighter);
    // At level 0 the speed falls from 0x80000 by 0x8000 a frame and is negative after 17 moves, so
    // the 18th call leaves this step. If none of those frames had a cue, speed_y is then 0x80000 -
    // 17 * 0x6000 = 0x1A000, still upward, and rising_top finishes the climb.
    if (f->speed_x < 0) {
        next(fighter);
    } else {
        // Cued frames carry him forward without lifting him. The airborne flag is set on the first
        // frame without a cue, which also limits the dust to one puff.
        if (f->frame_cue == 0) {
            if (!f->airborne) {
                f->airborne = 1;
                effect_jump_dust(fighter);
            }
            fighter_move_y(fighter);
        }
        x_forward(fighter);
    }
    anim_step_fighter(fighter);
    effects_at_mark_2(fighter);
}
void rising_top(Fighter* fighter) {
    fighter_move_y(fighter);
    // Waits for the vertical speed to turn downward before the landing test in rising_fall comes
    // into play.
    if (fv(fighter)->speed_y < 0) next(fighter);
    anim_step_fighter(fighter);
}
void rising_fall(Fighter* fighter) {
    FighterView* f = fv(fighter);
    fighter_move_y(fighter);
    if (!fighter_landed(fighter)) {
        // A cued frame freezes the pose, so the fall can last as long as it needs to without
        // running out of animation.
        if (f->frame_cue == 0) anim_step_fighter(fighter);
        return;
    }
    next(fighter);
    f->airborne = 0;
    effect_impact_small(fighter, 0, 0);
    fighter_snap_to_floor(fighter);
    // The attack ends at touchdown, while the landing animation chosen below still has to play out
    // in the last row.
    f->attacking = 0;
    anim_set_fighter(fighter, 2, 65 + level(fighter));
}
const FighterRoutine move7[] = {rising_start, rising_flash,           rising_dash, rising_climb, rising_top,
                                rising_fall,  fighter_step_then_stand};

void counter_start(Fighter* fighter) {
    go(fighter, 1);
    anim_set_fighter(fighter, 2, 68);
}
const FighterRoutine move8[] = {counter_start, fighter_step_then_stand};

FighterMovesLog moves_log{"fighter 31", 0, 0};
// Indexed by move_number. The empty entry 3 keeps moves 4 to 8 at their own positions.
const FighterMove moves[] = {fighter_move(fighter17_rise_steps),
                             fighter_move(fighter17_shot_steps),
                             fighter_move(move2),
                             FIGHTER_NO_MOVE,
                             fighter_move(move4),
                             fighter_move(move5),
                             fighter_move(fighter17_grab_super_steps),
                             fighter_move(move7),
                             fighter_move(move8)};

// One answer for each of moves 0 to 7; the guard counter, move 8, has no entry. READY_NEVER at 3
// matches the empty row in moves.
const uint8_t cpu_ready[] = {READY_ANY_TIME, READY_NO_SHOT,  READY_STOPS_ATTACK, READY_NEVER,
                             READY_ANY_TIME, READY_ANY_TIME, READY_SUPER,        READY_SUPER};
ModuleTableLog cpu_ready_log{"fighter 31's computer answers", 0};

// ---------------------------------------------------------------- intro and win

void intro_voice(Fighter* fighter) {
    next(fighter);
    gsnd_fighter_table_sound(fighter, matchobj_random() & 1);
    anim_step_fighter(fighter);
}
const FighterRoutine intro_steps[] = {fighter_plain_intro_start, fighter_unless_intros_held<intro_voice>,
                                      fighter_end_intro_at_end};
ModuleTableLog intro_log{"fighter 31's intro steps", 0};

void win_start(Fighter* fighter) {
    fv(fighter)->fighter17_win_stage = 0;
    fighter_next_face_opponent(fighter);
}
void win_choose(Fighter* fighter) {
    FighterView* f = fv(fighter);
    next(fighter);
    // The random draw stands first in the test, so one number is used up whoever the opponent is.
    // Against character 16 the result is always voice 18.
    const int voice_19 = (matchobj_random() & 1) && fv(fighter_other(fighter))->character != 16;
    gsnd_fighter_sound(fighter, voice_19 ? 19 : 18);
    // A draw of 3 plays animation 47.
    anim_set_fighter(fighter, 0, 44u + fighter_table_value(win_poses, f->win_pose_draw, &win_log));
}
const FighterRoutine win_steps[] = {win_start, fighter_next_unless_slowed, win_choose,
                                    fighter_step_mark_pose_end};
ModuleTableLog win_steps_log{"fighter 31's win pose", 0};

// ---------------------------------------------------------------- kind 233: the rising rush's effects

void rush_effect_init(Object* object) {
    ObjectView* o = view(object);
    Fighter* owner = fighter_object_owner(object);
    fighter_object_start(object, owner, o->number, 1);
    o->picture_shown = 0;
    // It has no motion of its own; rush_effect_main carries it along with the owner.
    memset(o->speed, 0, sizeof o->speed);
    o->active = 1;
    const uint8_t reach[] = {0x10, 0x10, 0x20, 0x20};
    memcpy(o->view_reach, reach, sizeof reach);
}
void rush_effect_main(Object* object) {
    ObjectView* o = view(object);
    Fighter* owner = fighter_object_owner(object);
    // Ends with its own animation or as soon as the owner's state is no longer 0 and 8, so it
    // cannot outlive an interrupted rush. Raising substate hands it to the freeing step.
    if (fighter_object_animation_ended(object) || !fighter_levels_are(owner, 0, 8)) {
        o->active = 0;
        ++o->substate;
        return;
    }
    anim_step_object(object);
    o->place_x = uint32_t(fv(owner)->x_fixed);
}
const ObjectStepTable rush_effect_steps = {rush_effect_init, rush_effect_main, obj_step_free, obj_free};
ModuleTableLog rush_effect_log{"fighter 31's rush effects", 0};

void fighter31_rush_effect(Object* object, uint32_t) {
    ObjectView* o = view(object);
    Fighter* owner = fighter_object_kept(object);
    if (!owner) return;
    // Saved because fighter_object_follow overwrites the draw order, which would lose the behind
    // and in front set at spawning.
    const int8_t order = o->draw_order;
    fighter_object_follow(object, owner, FighterObjectLook{0, 0, 0});
    o->draw_order = order;
    // Doubled on each run, so this relies on the follow call having just rewritten the scale;
    // without that the size would compound.
    o->scale[0] *= 2.0f;
    o->scale[1] *= 2.0f;
    // A freeze stops only the animation and the step. The look was already refreshed above.
    if (fv(owner)->hold_freeze || fighter_flash_holds(owner)) return;
    obj_run_step_table(&rush_effect_steps, object, &rush_effect_log);
}

const FighterModuleKind kinds[] = {{RUSH_EFFECT_KIND, fighter31_rush_effect}};

} // namespace

void fighter31_rush_effects(Fighter* fighter, uint8_t type) {
    if (type != 4) return;
    // Number 1 drawn behind the fighter's group, number 2 in front.
    const struct {
        uint8_t number;
        // As int8_t, 255 is -1.
        int8_t draw_order;
    } pair[] = {{1, int8_t(255)}, {2, 1}};
    for (const auto& at : pair) {
        Object* object = fighter_object_spawn(fighter, RUSH_EFFECT_KIND, at.number);
        // A failed spawn skips that object only; the other is still tried.
        if (!object) continue;
        view(object)->count = 0;
        view(object)->draw_group = fv(fighter)->draw_group;
        view(object)->draw_order = at.draw_order;
    }
}

void fighter31_setup(Fighter* fighter) {
    fv(fighter)->armed = 1;
    fighter_attach_parts_kind231(fighter);
}

// The first match wins, so the order matters. The rising rush's input ends in forward, down,
// down-forward and a punch, which is the whole of rise_command; tested later, the super would come
// out as move 0.
void fighter31_command_check(Fighter* fighter) {
    if (cmd_check_super(fighter, 6, grab_super_command, 0, cmd_take_punch_level)) return;
    if (cmd_check_super(fighter, 7, rising_rush_command, 0, cmd_take_punch_level)) return;
    if (cmd_check_special(fighter, 5, run_command, 0, cmd_take_kick_strength)) return;
    if (cmd_check_special(fighter, 0, rise_command, 0, cmd_take_punch_strength)) return;
    if (cmd_check_special(fighter, 1, shot_command, 1, cmd_take_punch_strength)) return;
    if (fighter17_rush_command(fighter)) return;
    if (cmd_check_taunt(fighter, 2)) return;
    cmd_check_counter_attack(fighter, 8);
}

void fighter31_ground_attack(Fighter* fighter) {
    fighter17_ground_attack(fighter);
}

int fighter31_cpu_move_ready(Fighter* fighter) {
    return fighter_cpu_ready(cpu_ready, &cpu_ready_log, fighter);
}

void fighter31_special_steps(Fighter* fighter) {
    // The step runs first so that the held opponent is placed against the pose it has just set.
    fighter_run_move(moves, &moves_log, fighter);
    const uint16_t move = fv(fighter)->move_number;
    if (move == 5 || move == 6) throw_place_victim(fighter);
}

void fighter31_throw_steps(Fighter* fighter) {
    fighter17_throw_steps(fighter);
}

void fighter31_intro_pose(Fighter* fighter) {
    // state[3] is the row number that next() raises; a step that does not raise it runs again on
    // the following frame.
    fighter_run_table(intro_steps, fv(fighter)->state[3], &intro_log, fighter);
}

void fighter31_win_pose(Fighter* fighter) {
    fighter_run_table(win_steps, fv(fighter)->state[3], &win_steps_log, fighter);
}

const FighterDescriptor fighter31_descriptor =
    FIGHTER_DESCRIPTOR(31, fighter31_setup, fighter17_jump_attack_start, nullptr, nullptr, nullptr);

// Carries kinds along with the descriptor, which ties objects of kind 233 to
// fighter31_rush_effect.
const FighterModule fighter31_module = fighter_module(31, &fighter31_descriptor, kinds);
