#pragma once
// Fighter 1's module; its slot 0 is fighter15_setup (fighter15.h). Game fiber only; every
// routine takes a record of game memory.

#include "game/fighters/engine.h"
#include "game/fighters/modules/module_list.h"
#include <stdint.h>

struct Fighter;

// The descriptor row and the module (its row and its object kinds: 70 the shot, 71 the heavy
// rising attack's effect) that modules.def registers.
extern const FighterDescriptor fighter01_descriptor;
extern const FighterModule fighter01_module;

// Slot 1: face the opponent, wait out the slow frames, a voice row by Fighter.win_pose_draw and
// win animation 44 + win_pose_draw, the end mark.
void fighter01_win_pose(Fighter* fighter);
// Slot 2: the intro by the opponent's fighter number (0 and 18 their own; the others none for
// the winner side, else one drawn voice row).
void fighter01_intro_pose(Fighter* fighter);
// Slot 3: the normals by posture and button.
void fighter01_ground_attack(Fighter* fighter);
// Slot 5: the top super (9), supers 4 and 5, specials 0, 10, 11, 6, 1 and 2/3, the taunt (7),
// then the guard counter (14).
void fighter01_command_check(Fighter* fighter);
// Slot 6: whether the computer's planned move may start now.
int fighter01_cpu_move_ready(Fighter* fighter);
// Slot 7: the moves' steps by Fighter.move_number (0-14) and r3.
void fighter01_special_steps(Fighter* fighter);
// Slot 9: the punch, kick and air throws, with the victim placed after every step.
void fighter01_throw_steps(Fighter* fighter);
