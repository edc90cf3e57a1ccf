#pragma once
// Fighter 16's module. It has no object kinds of its own: its body parts and its two shots are
// fighter 37's kinds, made through fighter 37's spawners. Game fiber only; every routine takes a
// Fighter of game memory.

#include "game/fighters/engine.h"
#include "game/fighters/modules/module_list.h"
#include <stdint.h>

struct Fighter;

// The descriptor row and the module (no kinds) that modules.def registers.
extern const FighterDescriptor fighter16_descriptor;
extern const FighterModule fighter16_module;

// Slot 0: the one part object of kind 144 that follows the fighter.
void fighter16_setup(Fighter* fighter);
// Slot 1: face the opponent, wait out the slow frames, win animation 44 + Fighter.win_pose_draw
// mod 6 (with a part for draws 1, 3 and 5), then the end mark.
void fighter16_win_pose(Fighter* fighter);
// Slot 2: the intros: against fighters 0 and 17 their own, always played; else the default one,
// skipped for the winner side.
void fighter16_intro_pose(Fighter* fighter);
// Slot 3: the normals by posture and button (three forward-held command normals), posture 2 the
// air dive.
void fighter16_ground_attack(Fighter* fighter);
// Slot 4: the air dive (a heavy punch with down held), else the jump's normals.
void fighter16_jump_attack_start(Fighter* fighter);
// Slot 5: supers 5 and 6, specials 4, 1, 8, 2 and 9, the slides' follow-up tests (which never
// end the check), the slide (3, heavy 11), the taunt (0) and the guard counter (10).
void fighter16_command_check(Fighter* fighter);
// Slot 6: whether the computer's planned move may start now (move 7 runs the slide).
int fighter16_cpu_move_ready(Fighter* fighter);
// Slot 7: the moves' steps by Fighter.move_number (0-11) and r3.
void fighter16_special_steps(Fighter* fighter);
// Slot 9: the air throw and the ground throws, with the victim placed after every step.
void fighter16_throw_steps(Fighter* fighter);
