#pragma once
// Fighter 19's module. Game fiber only; every routine takes a Fighter of game memory.

#include "game/fighters/engine.h"
#include "game/fighters/modules/module_list.h"
#include <stdint.h>

struct Fighter;

// The descriptor row and the module (its row and its two shot kinds, 173 the small shots and
// 174 the growing one) that modules.def registers.
extern const FighterDescriptor fighter19_descriptor;
extern const FighterModule fighter19_module;

// Slot 0: the part object of kind 172 that follows her.
void fighter19_setup(Fighter* fighter);
// Slot 1: face the opponent, wait out the slow frames, the win animation by Fighter.win_pose_draw,
// the pose's end mark.
void fighter19_win_pose(Fighter* fighter);
// Slot 2: the intro (a joint leap in against fighter 0).
void fighter19_intro_pose(Fighter* fighter);
// Slot 3: the normals by posture and button.
void fighter19_ground_attack(Fighter* fighter);
// Slot 5: supers 7, 8 and 0, specials 3, 2, 9, the charged lunge 4, 5 and the shot 1 (on the
// ground or in the air), the taunt (6) or the guard counter (11).
void fighter19_command_check(Fighter* fighter);
// Slot 6: whether the computer's planned move may start now.
int fighter19_cpu_move_ready(Fighter* fighter);
// Slot 7: the moves' steps by Fighter.move_number (0-11) and r3; moves 2 and 7 place their
// victim after every step.
void fighter19_special_steps(Fighter* fighter);
// Slot 9: the punch throw and the kick throw (which turns her round and back), the victim placed
// after every step.
void fighter19_throw_steps(Fighter* fighter);
// A shot of variant 0 (on the ground), 1 (in the air) or 2 (the growing shot), counted;
// Fighter.projectile names it, or none with the shot pool full (then nothing is counted).
Fighter* fighter19_spawn_shot(Fighter* fighter, uint8_t variant);
// A shot placed at her by its variant's offset, in her scale, toward her facing (its speed_x
// turned when she faces left), with her look.
void fighter19_place_shot(Fighter* shot, Fighter* fighter);
