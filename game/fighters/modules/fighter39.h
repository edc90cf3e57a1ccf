#pragma once
// Fighter 39's module: a fighter beside a companion creature. Game fiber only; every routine
// takes a Fighter of game memory.

#include "game/fighters/engine.h"
#include "game/fighters/modules/module_list.h"
#include <stdint.h>

struct Fighter;
struct Object;

// The descriptor row and the module (its row and its object kinds: 261 the effects, 262 the
// companion and its circling double) that modules.def registers.
extern const FighterDescriptor fighter39_descriptor;
extern const FighterModule fighter39_module;

// Slot 0: Fighter.armed 1 and the companion (kept in Fighter.projectile; none with the shot
// pool full).
void fighter39_setup(Fighter* fighter);
// Slot 1: face the opponent, wait out the slow frames, the win animation by
// Fighter.win_pose_draw, the pose's end mark.
void fighter39_win_pose(Fighter* fighter);
// Slot 2: the intros against fighters 21 and 35 and the plain one (none for the winner side).
void fighter39_intro_pose(Fighter* fighter);
// Slot 3: the normals by posture and button, the medium ones and the forward heavy crouching
// punch moving.
void fighter39_ground_attack(Fighter* fighter);
// Slot 5: super 7, super 6, specials 2, 1 (a charge), the companion's orders 3, 4 and 5 (while
// it is free), 0 (a mash), the taunt (8), the guard counter (9).
void fighter39_command_check(Fighter* fighter);
// Slot 6: whether the computer's planned move may start now.
int fighter39_cpu_move_ready(Fighter* fighter);
// Slot 7: the moves' steps by Fighter.move_number (0-9) and r3.
void fighter39_special_steps(Fighter* fighter);
// Slot 9: the punch and the kick throw, with the victim placed after every step.
void fighter39_throw_steps(Fighter* fighter);

// The repeated hits of a held opponent (move 2 and super 6) with a throw entry: on a cued
// frame one hit, or at the hold's end the next step; 1 when the hold has ended.
int fighter39_hold_hits(Fighter* fighter, int32_t entry);
// The companion (number 0, stored in Fighter.projectile) or the circling double (number 1):
// an uncounted shot of kind 262; null with the shot pool full (the companion link then kept).
Fighter* fighter39_spawn_companion(Fighter* fighter, uint8_t number);
// An effect object of kind 261 of a number (1-5) and item; null with the object pool empty.
Object* fighter39_spawn_effect(Fighter* fighter, uint8_t number, uint8_t item);
// Whether the fighter's companion takes an order: it exists and its action is 0 (idle) or 1
// (walking to its post).
int fighter39_companion_free(Fighter* fighter);
