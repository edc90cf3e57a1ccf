#pragma once
// Fighter 10's module. Game fiber only; every routine takes a Fighter of game memory.

#include "game/fighters/engine.h"
#include "game/fighters/modules/module_list.h"
#include <stdint.h>

struct Fighter;
struct Object;

// The descriptor row and the module (its row and its object kinds: 128 effect objects, 129 the
// ride-on hit box) that modules.def registers.
extern const FighterDescriptor fighter10_descriptor;
extern const FighterModule fighter10_module;

// Slot 0: the one part object (kind 127) that follows the fighter.
void fighter10_setup(Fighter* fighter);
// Slot 1: face the opponent, wait out the slow frames, the win animation by Fighter.win_pose_draw,
// the pose's end mark, each step with the frame nudge.
void fighter10_win_pose(Fighter* fighter);
// Slot 2: the intros: answers to fighters 22 (sparks on its signal), 17 (a run-in that gives the
// signal) and 25 (the default pose, waiting for its signal); the default otherwise, none for the
// winner side.
void fighter10_intro_pose(Fighter* fighter);
// Slot 3: the normals by posture (0 standing, 1 crouching, 2 the jump attack turned ground state).
void fighter10_ground_attack(Fighter* fighter);
// Slot 4: the jump attacks, by Fighter.direction and button.
void fighter10_jump_attack_start(Fighter* fighter);
// Slot 5: the supers (14, 6), the cross-screen moves (1, 3, 4, 13), the ride-on punch (9), the
// charges (7, 8, 5, 0), the taunt (2) and the guard counter (12), in that order.
void fighter10_command_check(Fighter* fighter);
// Slot 6: whether the computer's planned move may start now (never in the air).
int fighter10_cpu_move_ready(Fighter* fighter);
// Slot 7: the moves' steps by Fighter.move_number (0-9 and 12-14) and r3.
void fighter10_special_steps(Fighter* fighter);
// Slot 9: the two throws, with the victim placed after every step.
void fighter10_throw_steps(Fighter* fighter);
// The last step of a pose: fighter_step_mark_pose_end, then the frame nudge.
void fighter_pose_end_nudge(Fighter* fighter);
