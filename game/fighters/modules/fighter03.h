#pragma once
// Fighter 3's module. Game fiber only; every routine takes a Fighter of game memory.

#include "game/fighters/engine.h"
#include "game/fighters/modules/module_list.h"
#include <stdint.h>

struct Fighter;

// The descriptor row and the module (its row and its object kinds: 103 the projectiles and the
// intro's shots, 104 the top super's hit object) that modules.def registers.
extern const FighterDescriptor fighter03_descriptor;
extern const FighterModule fighter03_module;

// Slot 0: the engine's part object of kind 105 that follows the fighter.
void fighter03_setup(Fighter* fighter);
// Slot 1: face the opponent, wait out the slow frames, win animation (0, 44 + the win draw).
void fighter03_win_pose(Fighter* fighter);
// Slot 2: against fighter 25 (but on stage 8) an intro that fires shots at its cues; else the
// plain intro with a voice from the sound table (one draw), the winner side standing at once.
void fighter03_intro_pose(Fighter* fighter);
// Slot 3: the standing normals (the punch by distance or the heavy one forward; the kicks by a
// held direction: hops, a step, a lunge) and the crouching ones.
void fighter03_ground_attack(Fighter* fighter);
// Slot 5: the charge supers 2, 3 and 5, the charge specials 0 and 1, the taunt (4) and the
// guard counter (6), in that order.
void fighter03_command_check(Fighter* fighter);
// Slot 6: whether the computer's planned move may start now.
int fighter03_cpu_move_ready(Fighter* fighter);
// Slot 7: the moves' steps by Fighter.move_number (0-6) and r3.
void fighter03_special_steps(Fighter* fighter);
// Slot 9: the ground throws and the air throws, the victim placed after every step.
void fighter03_throw_steps(Fighter* fighter);
// A shot of kind 104 for number 1 (the top super's hit object), else of kind 103 (0 the
// projectile, 2 the intro's shot, which runs its init at once), counted in Fighter.projectiles;
// Fighter.projectile names it, or none with the shot pool full.
Fighter* fighter03_spawn_shot(Fighter* fighter, uint8_t number);
