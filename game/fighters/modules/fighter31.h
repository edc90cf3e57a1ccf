#pragma once
// Fighter 31's module: fighter 17's steps (game/fighters/modules/fighter17.h) run on its own
// record and numbers, with its own taunt, rising rush super, guard counter, intro, win pose and
// computer answers, and one object kind (233). Game fiber only; every routine takes a Fighter
// (or an Object) of game memory.

#include "game/fighters/engine.h"
#include "game/fighters/modules/fighter17.h"
#include "game/fighters/modules/module_list.h"
#include <stdint.h>

struct Fighter;

// The descriptor row (slot 4 fighter 17's jump attack start) and the module (its row and kind
// 233) that modules.def registers.
extern const FighterDescriptor fighter31_descriptor;
extern const FighterModule fighter31_module;

// The numbers fighter 17's shared steps read when fighter 31 runs them.
extern const Fighter17Data fighter31_data;

// Slot 0: Fighter.armed 1 and the two part objects (kinds 231 and 232).
void fighter31_setup(Fighter* fighter);
// Slot 1: face the opponent, wait out the slow frames, a voice and the win animation by
// Fighter.win_pose_draw, the pose's end mark.
void fighter31_win_pose(Fighter* fighter);
// Slot 2: one intro for every opponent; the winner side stands at once.
void fighter31_intro_pose(Fighter* fighter);
// Slot 3: fighter 17's normals on fighter 31's distances.
void fighter31_ground_attack(Fighter* fighter);
// Slot 5: the supers (6, 7: 7 whatever shot is out), the specials (5, 0, 1), the rush (4), the
// taunt (2) and the guard counter (8), in that order; no command grab.
void fighter31_command_check(Fighter* fighter);
// Slot 6: whether the computer's planned move may start now.
int fighter31_cpu_move_ready(Fighter* fighter);
// Slot 7 (a computer's too): the moves' steps by Fighter.move_number (0-2 and 4-8; 3 runs
// nothing) and r3; a held opponent placed after every step of moves 5 and 6.
void fighter31_special_steps(Fighter* fighter);
// Slot 9: fighter 17's throw.
void fighter31_throw_steps(Fighter* fighter);
// The rising rush's effects: type 4 makes two objects of kind 233 (numbers 1 and 2, drawn behind
// and in front), another type nothing; an empty pool skips an object.
void fighter31_rush_effects(Fighter* fighter, uint8_t type);
