// A test-only fighter module, written from the modules' kit alone and registered alone by its own
// tests (never shipped): fighter number 20 with its normals, one special move, a shot
// of its own kind that flies until it leaves the screen, the taunt, an intro that stands at once and the
// usual win pose; every other slot is the engine's. It shows what a module needs and nothing more.
#include "game/fighters/modules/tests/dummy_module.h"
#include "game/effects/stage.h"
#include "game/fighters/command.h"
#include "game/fighters/engine.h"
#include "game/fighters/fighter.h"
#include "game/fighters/fighter_meter.h"
#include "game/fighters/fighter_specials.h"
#include "game/fighters/hit.h"
#include "game/fighters/modules/module_steps.h"
#include "runtime/anim.h"
#include "runtime/objects.h"
#include <string.h>

namespace {

ModuleTableLog strength_log{"the dummy's strengths", 0};

// Move 0: down, down-forward, forward + any punch; not while its shot is out.
const uint16_t shot_command[] = {DOWN, DOWN_FORWARD, STEP_THEN_BUTTON | FORWARD, PUNCHES};

void shot_release(Fighter* fighter) {
    if (!fighter_step_to_cue(fighter)) return;
    next(fighter);
    fighter_shot_spawn(fighter, DUMMY_SHOT_KIND, 0);
}

const FighterRoutine move0[] = {fighter_start_special_step<0, &strength_log>, shot_release,
                                fighter_step_then_stand};
// Move 1, the taunt.
void taunt_start(Fighter* fighter) {
    next(fighter);
    fv(fighter)->attacking = 0;
    fighter_taunt_meter_gift(fighter);
    anim_set_fighter(fighter, 2, 3);
}
const FighterRoutine move1[] = {taunt_start, fighter_step_then_stand};
FighterMovesLog moves_log{"the dummy", 0, 0};
const FighterMove moves[] = {fighter_move(move0), fighter_move(move1)};

// The normals: standing punches 2 x strength, kicks 6 + 2 x strength, the crouching choices.
void stand_choice(Fighter* fighter) {
    next(fighter);
    const uint32_t first = fv(fighter)->attack_is_kick ? 6u : 0u;
    fighter_start_attack(fighter, first + 2u * fighter_strength_index(fighter, &strength_log));
}
const FighterRoutine stand_steps[] = {stand_choice, fighter_attack_step};
const FighterRoutine crouch_punch_steps[] = {fighter_crouch_punch_choice, fighter_attack_step};
const FighterRoutine crouch_kick_steps[] = {fighter_crouch_kick_choice, fighter_attack_step};
ModuleTableLog ground_log{"the dummy's normals", 0};
// Standing punches and kicks share their table; no air normals.
const FighterNormals normals = {fighter_move(stand_steps), fighter_move(stand_steps),
                                fighter_move(crouch_punch_steps), fighter_move(crouch_kick_steps), nullptr};

// The computer starts the shot move while no shot is out, never the taunt.
const uint8_t cpu_ready[] = {READY_ON_GROUND | READY_NO_SHOT, READY_NEVER};
ModuleTableLog cpu_ready_log{"the dummy's answers to the computer", 0};

void win_choose(Fighter* fighter) {
    next(fighter);
    anim_set_fighter(fighter, 0, 44);
}
ModuleTableLog win_log{"the dummy's win pose", 0};

// The shot: 64 pixels ahead, 2.0 a frame toward the facing until it leaves the screen.
void shot_init(Fighter* shot, Fighter* owner) {
    FighterView* s = fv(shot);
    hit_select_box_set_row(shot, 0);
    memset(s->projectile_marks, 1, sizeof s->projectile_marks);
    fighter_shot_animation(shot, owner, 0);
    fighter_shot_take_look(shot, owner);
    fighter_shot_place(shot, owner, 64.0f, 48.0f);
    s->speed_x = fighter_toward_facing(fv(owner)->faces_right, 0x20000);
    s->active = 1;
}

void shot_main(Object* object) {
    Fighter* shot = fighter_as_shot(object);
    anim_step_boxed(reinterpret_cast<Shot*>(shot));
    fighter_move_x(shot);
    if (!stage_object_in_view(shot)) fighter_shot_finish(shot);
}

void shot_end(Object* object) {
    fighter_shot_release(fighter_as_shot(object));
    obj_step_hide_end(object);
}

const ObjectStepTable shot_steps = {fighter_shot_init_step<shot_init>, shot_main, shot_end,
                                    obj_step_free_shot};
ModuleTableLog shot_log{"the dummy's shot", 0};

void dummy_shot(Object* object, uint32_t) {
    if (fighter_shot_owner_gone(fighter_as_shot(object))) return;
    obj_run_step_table(&shot_steps, object, &shot_log);
}

const FighterModuleKind kinds[] = {{DUMMY_SHOT_KIND, dummy_shot}};

void dummy_win_pose(Fighter* fighter) {
    fighter_run_win_pose(fighter, win_choose, &win_log);
}

void dummy_ground_attack(Fighter* fighter) {
    fighter_run_normals(normals, &ground_log, fighter);
}

void dummy_command_check(Fighter* fighter) {
    if (cmd_check_special(fighter, 0, shot_command, 1, cmd_take_punch_strength)) return;
    cmd_check_taunt(fighter, 1);
}

int dummy_cpu_move_ready(Fighter* fighter) {
    return fighter_cpu_ready(cpu_ready, &cpu_ready_log, fighter);
}

void dummy_special_steps(Fighter* fighter) {
    fighter_run_move(moves, &moves_log, fighter);
}

const FighterDescriptor dummy_descriptor = {fighter_slot_empty,
                                            dummy_win_pose,
                                            fighter_return_to_stand,
                                            dummy_ground_attack,
                                            fighter_start_normal_attack,
                                            dummy_command_check,
                                            dummy_cpu_move_ready,
                                            dummy_special_steps,
                                            nullptr,
                                            fighter_slot_empty,
                                            nullptr,
                                            nullptr};

} // namespace

const FighterModule dummy_module = fighter_module(DUMMY_CHARACTER, &dummy_descriptor, kinds);
