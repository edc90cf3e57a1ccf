#pragma once
// Fighter 26's module. Game fiber only; every routine takes a Fighter of game memory.

#include "game/fighters/engine.h"
#include "game/fighters/modules/module_list.h"
#include <stdint.h>

struct Fighter;
struct Object;

// The descriptor row and the module (its row and its one object kind: 195 effect pieces) that
// modules.def registers.
extern const FighterDescriptor fighter26_descriptor;
extern const FighterModule fighter26_module;

// Slot 0: armed, then the one part object (kind 194) that follows the fighter.
void fighter26_setup(Fighter* fighter);
// Slot 1: face the opponent, wait out the slow frames, the win animation by Fighter.win_pose_draw
// (some walk up to the opponent first; pose 1 while controls are frozen), the pose's end mark.
void fighter26_win_pose(Fighter* fighter);
// Slot 2: the intros against fighters 12, 13 or 15 and 25, played even for the winner side; the
// ordinary one otherwise, none for the winner side.
void fighter26_intro_pose(Fighter* fighter);
// Slot 3: the normals by posture and button.
void fighter26_ground_attack(Fighter* fighter);
// Slot 5: the supers (10, 3), the specials (5, 6, 9, 0 or 1 in the air, 8, 4), move 5's
// follow-up press, the taunt (2), move 4's follow-up press, the guard counter (13), in that order.
void fighter26_command_check(Fighter* fighter);
// Slot 6: whether the computer's planned move may start now.
int fighter26_cpu_move_ready(Fighter* fighter);
// Slot 7: the moves' steps by Fighter.move_number (0-6 and 8-13) and r3, each followed by the
// placing of a held opponent where the move holds one.
void fighter26_special_steps(Fighter* fighter);
// Slot 9: the throw, with the victim placed after every step.
void fighter26_throw_steps(Fighter* fighter);
// The effect piece of a code: codes 0-3 make numbers 1-4, codes 5-8 and 43 and above the number
// of the code, codes 4 and 9-42 nothing.
void fighter26_effect_by_code(Fighter* fighter, uint8_t code);
// An effect piece (kind 195, list 0) of a number; number 5 runs its first step at once. Null,
// and nothing made, with the pool empty.
Object* fighter26_spawn_effect(Fighter* fighter, uint8_t number);
