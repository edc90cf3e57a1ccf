#pragma once
// Fighter 18's module. Game fiber only; every routine takes a Fighter of game memory.

#include "game/fighters/engine.h"
#include "game/fighters/modules/module_list.h"
#include <stdint.h>

struct Fighter;
struct Object;

// The descriptor row and the module (its row and its object kinds: 170 effect objects, 171 the
// shots) that modules.def registers.
extern const FighterDescriptor fighter18_descriptor;
extern const FighterModule fighter18_module;

// Slot 0: the one part object (kind 169) that follows the fighter.
void fighter18_setup(Fighter* fighter);
// Slot 1: face the opponent, wait out the slow frames, the win animation by Fighter.win_pose_draw
// (its own against fighter 41), a leaping effect at the pose's cue 5, the pose's end mark.
void fighter18_win_pose(Fighter* fighter);
// Slot 2: the intros; against fighters 1, 22, 23 and 41 their own, played even for the winner
// side; against any other the winner side stands at once.
void fighter18_intro_pose(Fighter* fighter);
// Slot 3: the standing and crouching normals, with the heavy punch's follow-up.
void fighter18_ground_attack(Fighter* fighter);
// Slot 5: the charge rise (2), the supers (5, 6), the specials (0, 7, 1, 3), the taunt (4) and
// the guard counter (9), in that order.
void fighter18_command_check(Fighter* fighter);
// Slot 6: whether the computer's planned move may start now.
int fighter18_cpu_move_ready(Fighter* fighter);
// Slot 7: the moves' steps by Fighter.move_number (0-7 and 9) and r3.
void fighter18_special_steps(Fighter* fighter);
// Slot 9: the ground throws and the air throw, with the victim placed after every step.
void fighter18_throw_steps(Fighter* fighter);
// An effect object (kind 170, list 0, draw group 3) of number 0-5; a larger number, or the pool
// empty, makes nothing (null).
Object* fighter18_spawn_effect(Fighter* fighter, uint8_t number);
// A shot (kind 171: numbers 0-2 the geysers, 6-8 the thrown projectile), counted in
// Fighter.projectiles; Fighter.projectile names it, or none with the shot pool full (then
// nothing is made or counted).
Fighter* fighter18_spawn_shot(Fighter* fighter, uint8_t number);
