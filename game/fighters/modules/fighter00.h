#pragma once
// Fighter 0's module. Game fiber only; every routine takes a record of game memory.

#include "game/fighters/engine.h"
#include "game/fighters/modules/module_list.h"
#include <stdint.h>

struct Fighter;

// The descriptor row and the module (its row and its object kinds: 67 and 68 the shots, 69 the
// hanging super's effect) that modules.def registers.
extern const FighterDescriptor fighter00_descriptor;
extern const FighterModule fighter00_module;

// Slot 1: face the opponent, wait out the slow frames, win animation 44 + Fighter.win_pose_draw,
// the end mark.
void fighter00_win_pose(Fighter* fighter);
// Slot 2: the intro by the opponent's fighter number (1, 9, 16 and 19 their own; the others
// none for the winner side, else one drawn voice row).
void fighter00_intro_pose(Fighter* fighter);
// Slot 3: the normals by posture and button.
void fighter00_ground_attack(Fighter* fighter);
// Slot 5: supers 5, 10 and 4, specials 0, 9, 1 and 2/3, the taunt (6), then the guard counter
// (7).
void fighter00_command_check(Fighter* fighter);
// Slot 6: whether the computer's planned move may start now.
int fighter00_cpu_move_ready(Fighter* fighter);
// Slot 7: the moves' steps by Fighter.move_number (0-10) and r3.
void fighter00_special_steps(Fighter* fighter);
// Slot 9: the throw (punch and kick), with the victim placed after every step.
void fighter00_throw_steps(Fighter* fighter);
// A shot (kind 68 for variant 1, 67 for variants 0 and 2-4) through the modules' counted
// spawn; null with the shot pool full (nothing counted, Fighter.projectile none).
Fighter* fighter00_spawn_projectile(Fighter* fighter, uint8_t variant);
