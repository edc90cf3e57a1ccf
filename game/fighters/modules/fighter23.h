#pragma once
// Fighter 23's module. Game fiber only; every routine takes a Fighter of game memory.

#include "game/fighters/engine.h"
#include "game/fighters/modules/module_list.h"
#include <stdint.h>

struct Fighter;
struct Object;

// The descriptor row and the module (its row and its object kinds: 183-187 effect objects that
// follow the fighter, 188 the shot) that modules.def registers.
extern const FighterDescriptor fighter23_descriptor;
extern const FighterModule fighter23_module;

// Slot 0: the two part objects (kinds 181 and 182) that follow the fighter; armed.
void fighter23_setup(Fighter* fighter);
// Slot 1: face the opponent, wait out the slow frames, the win animation by Fighter.win_pose_draw
// (poses 2 and 5 grab the loser and hold it; against fighter 28 its own pose), each step with
// the frame nudge.
void fighter23_win_pose(Fighter* fighter);
// Slot 2: the intros; against fighters 2 (waiting for its signal, or for it to leave its intro),
// 18 and 36 their own, played even for the winner side; against any other the winner side stands
// at once.
void fighter23_intro_pose(Fighter* fighter);
// Slot 3: the standing and crouching normals.
void fighter23_ground_attack(Fighter* fighter);
// Slot 5: the supers (10, 9), the grab (5), the specials (7, 3, 2, 4, 6), the held punch (0, or
// its request during move 4), the taunt (1) and the guard counter (11), in that order.
void fighter23_command_check(Fighter* fighter);
// Slot 6: whether the computer's planned move may start now.
int fighter23_cpu_move_ready(Fighter* fighter);
// Slots 7 and 8: the moves' steps by Fighter.move_number (0-11) and r3, the victim placed after
// the grabs' steps; the computer's differ in move 10's press phases, whose result it draws.
void fighter23_special_steps(Fighter* fighter);
void fighter23_cpu_special_steps(Fighter* fighter);
// Slot 9: the ground throws and the air throw, with the victim placed after every step.
void fighter23_throw_steps(Fighter* fighter);
// The effect objects of type 0-5 (type 0 makes two, the second only when a second record is
// free); another type, or the pool empty, makes nothing.
void fighter23_spawn_effect(Fighter* fighter, uint32_t type);
// A shot (kind 188) of number 0-2, counted in Fighter.projectiles; Fighter.projectile names it,
// or none with the shot pool full (then nothing is made or counted).
Fighter* fighter23_spawn_shot(Fighter* fighter, uint8_t number);
