#pragma once
// Fighter 29's module. Game fiber only; every routine takes a Fighter of game memory.

#include "game/fighters/engine.h"
#include "game/fighters/modules/module_list.h"
#include <stdint.h>

struct Fighter;
struct Object;

// The descriptor row and the module (its row and its object kinds: 214-216 effect objects,
// 217-219 the shots) that modules.def registers.
extern const FighterDescriptor fighter29_descriptor;
extern const FighterModule fighter29_module;

// Slot 0 of fighters 29 and 28: the two part objects (kinds 196 and 197) that follow the
// fighter, nothing else.
void fighter29_setup(Fighter* fighter);
// Slot 1: face the opponent, wait out the slow frames, the win animation by
// Fighter.win_pose_draw (a falling effect with three of them), its wait and the pose's end mark.
void fighter29_win_pose(Fighter* fighter);
// Slot 2: the intro, with its flying effect; against fighters 9 and 34 a plain pose, played even
// for the winner side.
void fighter29_intro_pose(Fighter* fighter);
// Slot 3: the standing and crouching normals and the crouching slide.
void fighter29_ground_attack(Fighter* fighter);
// Slot 5: the supers (7, 8), the specials (5, 1, 6, 4, 3, 0), the taunt (10) and the guard
// counter (11), in that order.
void fighter29_command_check(Fighter* fighter);
// Slot 6: whether the computer's planned move may start now.
int fighter29_cpu_move_ready(Fighter* fighter);
// Slot 7: the moves' steps by Fighter.move_number (0, 1, 3-8, 10, 11) and r3.
void fighter29_special_steps(Fighter* fighter);
// Slot 9: the ground throws and the air punch throw, with the victim placed after every step.
void fighter29_throw_steps(Fighter* fighter);

// An effect object (list 0) of index 0-2: kind 214 + index, number index + 5, Object.item =
// index; a larger index, or the pool empty, makes nothing (null).
Object* fighter29_spawn_effect(Fighter* fighter, uint8_t index);
// A shot of index 0-2 (kind 217 + index, number index), counted in Fighter.projectiles;
// Fighter.projectile names it, or none with the shot pool full (then nothing is made or
// counted). A larger index makes nothing.
Fighter* fighter29_shoot(Fighter* fighter, uint8_t index);
// The shared init of the effect objects: placed at the owner by the offset of its item,
// shown, drawn with blend 4 and 5.
void fighter29_effect_place(Object* object);
