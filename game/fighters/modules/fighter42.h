#pragma once
// Fighter 42's module. Game fiber only; every routine takes a Fighter of game memory.

#include "game/fighters/engine.h"
#include "game/fighters/modules/module_list.h"
#include <stdint.h>

struct Fighter;
struct Object;

// The descriptor row and the module (its row and its object kinds: 220 and 221 the part objects
// behind and in front of the fighter, 222 the effect pieces) that modules.def registers.
extern const FighterDescriptor fighter42_descriptor;
extern const FighterModule fighter42_module;

// Slot 0: armed, then the two part objects (fighter42_attach_parts).
void fighter42_setup(Fighter* fighter);
// Slot 1: face the opponent, wait out the slow frames, the win animation by
// Fighter.win_pose_draw with its voices and waits, the pose's end mark.
void fighter42_win_pose(Fighter* fighter);
// Slot 2: the long intro against fighter 47, the short one against any other (none for the
// winner side).
void fighter42_intro_pose(Fighter* fighter);
// Slot 3: the normals by posture and button, with the heavy punch's follow-up and the far
// medium kick's nudges.
void fighter42_ground_attack(Fighter* fighter);
// Slot 5: super 7's chain presses and finishers, supers 5, 6 and 7, the moves 2, 0, 1 and 3 with
// their cancels, the stance (4), the taunt (8), the guard counter (9).
void fighter42_command_check(Fighter* fighter);
// Slot 6: whether the computer's planned move may start now.
int fighter42_cpu_move_ready(Fighter* fighter);
// Slot 7: the moves' steps by Fighter.move_number (0-9) and r3; moves 1, 4 and 5 pass through
// the opponent in every frame.
void fighter42_special_steps(Fighter* fighter);
// Slot 9: the punch and the kick throw, with the victim placed after every step.
void fighter42_throw_steps(Fighter* fighter);

// Move 0's start from the command check (its plain form after move 2's hit, its cross-up form
// after move 1's pass, super 7's route-0 finisher, or a fresh start): 1 when it started one.
int fighter42_check_move0(Fighter* fighter);
// The two part objects of kinds 220 and 221 (list 0, the fighter their owner); a part the pool
// cannot give is skipped.
void fighter42_attach_parts(Fighter* fighter);
// A kind-222 effect piece of the number (0 super 6's grab, 1 a piece by index, 3 a final blow's,
// on the opponent) with its piece index; null, and nothing made, with the object pool empty.
Object* fighter42_spawn_effect(Fighter* fighter, uint8_t number, uint8_t piece_index);
