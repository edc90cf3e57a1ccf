#pragma once
// Fighter 28's module. Game fiber only; every routine takes a Fighter of game memory.

#include "game/fighters/engine.h"
#include "game/fighters/modules/module_list.h"
#include <stdint.h>

struct Fighter;

// The descriptor row (slot 0 fighter 29's setup) and the module (its row and its shot kinds
// 209-213) that modules.def registers.
extern const FighterDescriptor fighter28_descriptor;
extern const FighterModule fighter28_module;

// Slot 1: face the opponent, wait out the slow frames, the win animation (the finishing one
// after a finish effect), its voice and wait, the pose's end mark.
void fighter28_win_pose(Fighter* fighter);
// Slot 2: the intros; against fighters 11, 19 and 33 their own, played even for the winner side;
// against any other the winner side stands at once, else one of two poses by a draw.
void fighter28_intro_pose(Fighter* fighter);
// Slot 3: the standing and crouching normals, with the forward medium kick's hop.
void fighter28_ground_attack(Fighter* fighter);
// Slot 5: the supers (9, 8, 7), the dash (3), the second rising punch asked during a heavy
// rising punch, the specials (4, 2, 1, 0), the taunt (6) and the guard counter (10), in that
// order.
void fighter28_command_check(Fighter* fighter);
// Slot 6: whether the computer's planned move may start now.
int fighter28_cpu_move_ready(Fighter* fighter);
// Slot 7: the moves' steps by Fighter.move_number (0-10) and r3.
void fighter28_special_steps(Fighter* fighter);
// Slot 9: the ground throws and the air punch throw, with the victim placed after every step.
void fighter28_throw_steps(Fighter* fighter);

// A shot of number 0-14 (kind 209 for 0-2, 210 for 3-5, 211 for 6-8, 212 for 9-11, 213 for
// 12-14), counted in Fighter.projectiles; Fighter.projectile names it, or none with the shot pool
// full (then nothing is made or counted). A larger number makes nothing.
Fighter* fighter28_spawn_shot(Fighter* fighter, uint8_t number);
