#pragma once
// Fighter 33's module. Game fiber only; every routine takes a Fighter of game memory.

#include "game/fighters/engine.h"
#include "game/fighters/modules/module_list.h"
#include <stdint.h>

struct Fighter;

// The descriptor row and the module (its row and its object kind: 99, its shots) that
// modules.def registers.
extern const FighterDescriptor fighter33_descriptor;
extern const FighterModule fighter33_module;

// Slot 1: face the opponent, wait out the slow frames, the win animation by Fighter.win_pose_draw
// (always offset 3 against fighter 9, never from a draw of 3 against any other) and its wait.
void fighter33_win_pose(Fighter* fighter);
// Slot 2: the intros by opponent (9, 28 and 34 their own); against any other the winner side
// stands at once.
void fighter33_intro_pose(Fighter* fighter);
// Slot 3: the standing and crouching normals; a strength above medium is the heavy one.
void fighter33_ground_attack(Fighter* fighter);
// Slot 4: the jump's normals, a strength above medium the heavy one.
void fighter33_jump_attack_start(Fighter* fighter);
// Slot 5: the taunt super (11) and the taunt dashes (8, 9), ended by the taunt input; the supers
// (4, 5, 7), the specials (0, 1), the hopping kick (2, or 10 in the air), the taunt (6, or 3 in
// the air) and the guard counter (12), in that order.
void fighter33_command_check(Fighter* fighter);
// Slot 6: whether the computer's planned move may start now.
int fighter33_cpu_move_ready(Fighter* fighter);
// Slot 7 (the computer's too): the moves' steps by Fighter.move_number (0-12) and r3.
void fighter33_special_steps(Fighter* fighter);
// Slot 9: the throw (punch and kick entries), with the victim placed after every step.
void fighter33_throw_steps(Fighter* fighter);
// A shot (kind 99) of number 0 (move 1's) or 1-3 (the volley's, by level), counted in
// Fighter.projectiles; Fighter.projectile names it, or none with the shot pool full (then
// nothing is made or counted).
Fighter* fighter33_spawn_shot(Fighter* fighter, uint8_t number);
