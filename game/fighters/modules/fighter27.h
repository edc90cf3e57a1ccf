#pragma once
// Fighter 27's module: two specials whose hit areas are shots held in front of the fighter, a
// kick with a follow-up jump kick, a kick flurry, a jumping kick, a command grab, a held
// discharge, a rush that carries the opponent and a long grab; its effect objects (kinds
// 198-203), the background figure and its shadow that watch the match against fighter 16 on
// stages 1 and 2 (204, 205), and the three held shots (206-208). Game fiber only; every routine
// takes records of game memory.

#include "game/fighters/engine.h"
#include "game/fighters/modules/module_list.h"
#include <stdint.h>

struct Fighter;
struct Object;

// The descriptor row and the module (its kinds 198-208) that modules.def registers.
extern const FighterDescriptor fighter27_descriptor;
extern const FighterModule fighter27_module;

// Slot 0: the part objects of kinds 196 and 197; against fighter 16 on stages 1 and 2 the
// background figure pair as well.
void fighter27_setup(Fighter* fighter);
// Slot 1: face the opponent, wait out the slow frames, the win animation by the draw (always 3
// against an opponent with a character mark, 1 with its own voice against fighter 37), the end
// mark.
void fighter27_win_pose(Fighter* fighter);
// Slot 2: the intros (against fighters 16 and 37, against a marked opponent, the plain one
// skipped for the winner side).
void fighter27_intro_pose(Fighter* fighter);
// Slot 3: the normals by posture and button, with the forward medium kick, the heavy far kick
// that moves by the held direction, and the dive kick (posture 2).
void fighter27_ground_attack(Fighter* fighter);
// Slot 4: a heavy kick with down held more than 80 pixels above the floor becomes the dive kick;
// anything else the jump's normals.
void fighter27_jump_attack_start(Fighter* fighter);
// Slot 5: supers 10, 7 and 3, specials 9, 1, 8, 6, 0 and 2, move 2's follow-up (which never
// ends the check), the taunt (5) and the guard counter (11).
void fighter27_command_check(Fighter* fighter);
// Slot 6: whether the computer's planned move may start now (move 4 runs move 3).
int fighter27_cpu_move_ready(Fighter* fighter);
// Slot 7: the moves' steps by Fighter.move_number (0-11, none for 4) and r3; move 7 passes
// through the opponent on every frame.
void fighter27_special_steps(Fighter* fighter);
// Slot 9: the ground throws (punch and kick) and the air punch throw, the victim placed after
// every step.
void fighter27_throw_steps(Fighter* fighter);
// The move 2, 8 and 11 landing: one step of the animation, y by its speed; on the floor r3 + 1,
// out of the air with its y speed and acceleration 0, small impact stars, animation (2, n).
void fighter27_land_step(Fighter* fighter, uint32_t animation);

// The effects the moves make, by case (1-4, 6-8, 10, 11, 13; another case makes nothing):
// kinds 198-203 on list 0, the figure pair (case 7: the shadow, then the figure) on list 1.
void fighter27_spawn_effect(Fighter* fighter, uint32_t effect_case);
// Shot index 0, 1 or 2 (kinds 206, 207, 208): counted, linked at the front, Fighter.newest_shot
// the shot when one was made; Fighter.projectile the shot or none.
Fighter* fighter27_spawn_shot(Fighter* fighter, uint8_t index);
