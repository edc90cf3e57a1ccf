#pragma once
// Fighter 25's module, built on fighter 46's steps. Game fiber only; every routine takes a
// record of game memory.

#include "game/fighters/engine.h"
#include "game/fighters/modules/module_list.h"
#include <stdint.h>

struct Fighter;
struct Object;

// The descriptor row and the module (its row and its object kinds: 192 the intro's pieces, 193
// the shots) that modules.def registers.
extern const FighterDescriptor fighter25_descriptor;
extern const FighterModule fighter25_module;

// Slot 0: armed, and the part object of kind 191.
void fighter25_setup(Fighter* fighter);
// Slot 1: face the opponent, wait out the slow frames, win animation 44 + the offset of
// Fighter.win_pose_draw, the pose's end mark.
void fighter25_win_pose(Fighter* fighter);
// Slot 2: the intro, chosen every frame by the opponent: against fighter 3 (not on stage 8), 10
// (it marks Fighter.action_timer_2 at its first cue), 26, and any other (none for the winner
// side).
void fighter25_intro_pose(Fighter* fighter);
// Slot 3: the normals, as fighter 46's.
void fighter25_ground_attack(Fighter* fighter);
// Slot 5: move 1, supers 7 and 9, moves 3, 2, 4, the air dive, move 0, the taunt (10) and the
// guard counter (11), in that order.
void fighter25_command_check(Fighter* fighter);
// Slot 6: whether the computer's planned move may start now.
int fighter25_cpu_move_ready(Fighter* fighter);
// Slot 7: the moves' steps by Fighter.move_number (0-4, 6, 7, 9-11) and r3.
void fighter25_special_steps(Fighter* fighter);
// Slot 9: fighter 46's throws, with the victim placed after every step.
void fighter25_throw_steps(Fighter* fighter);

// A shot of kind 193 (variants 0-2, 4 and 5), counted and named by Fighter.newest_shot;
// Fighter.projectile names it, or none with the shot pool full (nothing made or counted).
Fighter* fighter25_spawn_shot(Fighter* fighter, uint8_t variant);
// An intro piece of kind 192 (numbers 0, 2 and 3 play; 1, 4-6 do nothing) whose init runs at
// once; a type of 7 or more, or the pool empty, makes nothing (null).
Object* fighter25_spawn_effect(Fighter* fighter, uint8_t type);
// The init of pieces 2 and 3 with object animation n (Object.timer 176, 32 behind the owner).
void fighter25_effect_start(Object* object, Fighter* owner, uint32_t n);
// A shot's vanish (the first part of variants 0 and 1's end): routine level 1 + 1, the count
// given back, boxed animation n and the newest-shot link let go; the scale is kept.
void fighter25_shot_vanish(Fighter* shot, uint32_t n);
