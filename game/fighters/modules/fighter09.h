#pragma once
// Fighter 9's module. Game fiber only; every routine takes a record of game memory.

#include "game/fighters/engine.h"
#include "game/fighters/modules/module_list.h"
#include <stdint.h>

struct Fighter;
struct Object;

// The descriptor row and the module (its row and its object kinds: 65 the part that shows the
// frames' part animations, 66 the shots) that modules.def registers.
extern const FighterDescriptor fighter09_descriptor;
extern const FighterModule fighter09_module;

// Slot 0: the part object (kind 65) that follows the fighter for the round; nothing when the
// pool is empty.
void fighter09_setup(Fighter* fighter);
// Slot 1: face the opponent, wait out the slow frames, win animation 44 + its table's entry for
// Fighter.win_pose_draw, a voice at its cue and its wait, then the end mark every frame.
void fighter09_win_pose(Fighter* fighter);
// Slot 2: the intro by the opponent's fighter number (none for the winner side but against 0,
// 29 and 34).
void fighter09_intro_pose(Fighter* fighter);
// Slot 3: the normals by posture and button.
void fighter09_ground_attack(Fighter* fighter);
// Slot 5: supers 7, 5, 8 and 6, specials 0, 3, 1 and 2, the taunt (4), then the guard counter
// (9).
void fighter09_command_check(Fighter* fighter);
// Slot 6: whether the computer's planned move may start now.
int fighter09_cpu_move_ready(Fighter* fighter);
// Slot 7: the moves' steps by Fighter.move_number (0-9) and r3.
void fighter09_special_steps(Fighter* fighter);
// Slot 9: the punch throw and the held kick throw, with the victim placed after every step.
void fighter09_throw_steps(Fighter* fighter);
// A shot of kind 66 (numbers 0-7) through the modules' counted spawn; Fighter.projectile = the
// shot, or none with the pool full (then nothing is counted).
Fighter* fighter09_spawn_projectile(Fighter* fighter, uint8_t number);
// The part object's look for its owner's frame: byte 18 of the frame names the part animation
// (0 hides the part); a new one starts, the same one steps unless the owner is held by a hit
// freeze; animation 17 is drawn with blend destination 5.
void fighter09_part_show(Object* part);
