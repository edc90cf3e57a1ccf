#pragma once
// Fighter 40's module. Game fiber only; every routine takes a Fighter of game memory.

#include "game/fighters/engine.h"
#include "game/fighters/modules/module_list.h"
#include <stdint.h>

struct Fighter;
struct Object;

// The descriptor row and the module (its row and its object kinds: 236 effect objects, 237 the
// shots) that modules.def registers.
extern const FighterDescriptor fighter40_descriptor;
extern const FighterModule fighter40_module;

// Slot 0: the two part objects (kinds 234 and 235) that follow the fighter.
void fighter40_setup(Fighter* fighter);
// Slot 1: face the opponent, wait out the slow frames, the win animation by
// Fighter.win_pose_draw (pose 2 with its effect and voice), the pose's end mark.
void fighter40_win_pose(Fighter* fighter);
// Slot 2: the intro with its voice; the winner side stands at once, except against fighter 36.
void fighter40_intro_pose(Fighter* fighter);
// Slot 3: the standing and crouching normals, the far heavy ones and the forward medium kick
// moving by the frames' marks.
void fighter40_ground_attack(Fighter* fighter);
// Slot 5: the supers (5, 4), the specials (1, 0 or its air form 2, 3), the taunt (6) and the
// guard counter (7), in that order.
void fighter40_command_check(Fighter* fighter);
// Slot 6: whether the computer's planned move may start now.
int fighter40_cpu_move_ready(Fighter* fighter);
// Slot 7: the moves' steps by Fighter.move_number (0-7) and r3.
void fighter40_special_steps(Fighter* fighter);
// Slot 9: the punch throw and the other throws, with the victim placed after every step.
void fighter40_throw_steps(Fighter* fighter);

// An effect object (kind 236, list 0, draw group 2): number 0 the intro's, 1 the second win
// pose's; a larger number, or the pool empty, makes nothing (null).
Object* fighter40_spawn_effect(Fighter* fighter, uint8_t number);
// A shot (kind 237) of number 0-3 and its place index in its group, counted in
// Fighter.projectiles and drawn in the fighter's draw group; Fighter.projectile names it, or
// none with the shot pool full (then nothing is made or counted).
Fighter* fighter40_spawn_shot(Fighter* fighter, uint8_t number, uint8_t index);

// Steps fighter 44 runs too.
// A super's start: r3 + 1, fighter_meter_pay_super and animation (2, 31).
void fighter_pay_super_anim31(Fighter* fighter);
// A shot's first end step (Object.stage 0): stage 1 and the count given back
// (fighter_shot_release).
void shot_end_count(Object* shot);
