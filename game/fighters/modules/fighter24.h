#pragma once
// Fighter 24's module. Game fiber only; every routine takes a Fighter of game memory.

#include "game/fighters/engine.h"
#include "game/fighters/modules/module_list.h"
#include <stdint.h>

struct Fighter;

// The descriptor row and the module (its row and its one object kind, 190 the riding shot) that
// modules.def registers.
extern const FighterDescriptor fighter24_descriptor;
extern const FighterModule fighter24_module;

// Slot 0: the part object of kind 189 that follows her.
void fighter24_setup(Fighter* fighter);
// Slot 1: face the opponent, wait out the slow frames, the win animation by Fighter.win_pose_draw,
// the pose's end mark.
void fighter24_win_pose(Fighter* fighter);
// Slot 2: the intro (a leap onto the stage against fighter 4).
void fighter24_intro_pose(Fighter* fighter);
// Slot 3: the normals by posture and button.
void fighter24_ground_attack(Fighter* fighter);
// Slot 4: an air normal's start.
void fighter24_jump_attack_start(Fighter* fighter);
// Slot 5: supers 10, 1 and 12, specials 6, 0, 5 and 7, the dash's follow-ups, move 3, the
// held-kick leaps (13, 11, 4), the taunt (2), the guard counter (14).
void fighter24_command_check(Fighter* fighter);
// Slot 6: whether the computer's planned move may start now.
int fighter24_cpu_move_ready(Fighter* fighter);
// Slots 7 and 8: the moves' steps by Fighter.move_number (0-17) and r3, a human's and the
// computer's (its leap level from its script, its follow-up dashes after a dash of their own).
void fighter24_special_steps(Fighter* fighter);
void fighter24_cpu_special_steps(Fighter* fighter);
// Slot 9: the punch throw and the held kick throw, the victim placed after every step.
void fighter24_throw_steps(Fighter* fighter);
// Slot 10: the command records a move's start clears; the held-kick records 4, 11 and 13 keep
// charging.
void fighter24_reset_inputs(Fighter* fighter);
// The leap's start at a level (0-3 from the leap table; a higher level keeps the speeds and the
// count as they were).
void fighter24_leap_start(Fighter* fighter, uint32_t level);
// A grab's leap up: r3 + 1, airborne, the jump's sound and speeds by strength (0-2; another
// keeps them), animation (2, 29).
void fighter24_jump_up(Fighter* fighter);
// The riding shot (variant 0 for move 0, 1 for super 1), counted; Fighter.newest_shot names it
// when a record was free. Null with the pool full (Fighter.projectile is then none).
Fighter* fighter24_spawn_shot(Fighter* fighter, uint8_t variant);
