#pragma once
// Fighter 21's module. Game fiber only; every routine takes a Fighter of game memory.

#include "game/fighters/engine.h"
#include "game/fighters/modules/module_list.h"
#include <stdint.h>

struct Fighter;

// The descriptor row and the module (its row and its object kind: 178, the hit box that rides
// with the double-tap kick) that modules.def registers.
extern const FighterDescriptor fighter21_descriptor;
extern const FighterModule fighter21_module;

// Slot 1: face the opponent, wait out the slow frames, the win animation by Fighter.win_pose_draw,
// the pose's end mark.
void fighter21_win_pose(Fighter* fighter);
// Slot 2: the intros by opponent (their own against 21 and 39, one pose against a group of
// fighters); against any other the winner side stands at once.
void fighter21_intro_pose(Fighter* fighter);
// Slot 3: the standing and crouching normals; the heavy standing kick leads into the stance
// while heavy kick stays held.
void fighter21_ground_attack(Fighter* fighter);
// Slot 5: the air super (8), the running super (7, or its request during move 3), the super
// (10), the hop kick (1), the air dive (4), the charges (12, 2, 6), the double tap (3), the taunt
// (5) and the guard counter (11), in that order.
void fighter21_command_check(Fighter* fighter);
// Slot 6: whether the computer's planned move may start now.
int fighter21_cpu_move_ready(Fighter* fighter);
// Slots 7 and 8: the moves' steps by Fighter.move_number (0-12) and r3; the human's stance is
// kept by holding heavy kick, the computer's plays out by its script's value.
void fighter21_special_steps(Fighter* fighter);
void fighter21_cpu_special_steps(Fighter* fighter);
// Slot 9: the punch and kick throws, with the victim placed after every step.
void fighter21_throw_steps(Fighter* fighter);
// The stance's attack: a normal attack (2, 3) in the ground-attack state at step 1 with the two
// attack windows a and b, run at once.
void fighter21_stance_attack(Fighter* fighter, uint8_t a, uint8_t b);
// The stance's slide (2, 2): forward or back by the held direction, slowing, by facing.
void fighter21_stance_slide(Fighter* fighter);
// The hit box of the double-tap kick (kind 178): not counted in Fighter.projectiles;
// Fighter.projectile names it, or none with the shot pool full.
Fighter* fighter21_hit_box(Fighter* fighter);
