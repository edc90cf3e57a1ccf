#pragma once
// Fighter 15's module; its slot 0, fighter15_setup, is also slot 0 of fighters 1, 34 and 37, and
// its shots' main step serves fighter 9's shots. Game fiber only; every routine takes a record
// of game memory.

#include "game/fighters/engine.h"
#include "game/fighters/modules/module_list.h"
#include <stdint.h>

struct Fighter;
struct Object;

// The descriptor row and the module (its row and its object kinds: 72 the shots, 73 the
// knock-out screen) that modules.def registers.
extern const FighterDescriptor fighter15_descriptor;
extern const FighterModule fighter15_module;

// Slot 0 of fighters 1, 15, 34 and 37: the two part objects of kinds 269 and 270 that follow
// the fighter for the round (fighter_attach_parts_kind269); nothing when the pool is empty.
void fighter15_setup(Fighter* fighter);
// Slot 1: face the opponent, wait out the slow frames, one draw for voice 19 (an even draw
// plays it) and win animation 44 + its table's entry for Fighter.win_pose_draw, the end mark.
void fighter15_win_pose(Fighter* fighter);
// Slot 2: the intro (none for the winner side), its voice row drawn 0-2.
void fighter15_intro_pose(Fighter* fighter);
// Slot 3: the normals by posture and button; posture 2 is the dive kick.
void fighter15_ground_attack(Fighter* fighter);
// Slot 4: the dive kick (medium kick, forward jump, down held, more than 80 up), else the
// engine's jump attacks.
void fighter15_jump_attack_start(Fighter* fighter);
// Slot 5: the top supers 7 and 14, supers 11 and 4, the four teleports, specials 0, 9, 1, 15
// and 2/3, the taunt (6), then the guard counter (8).
void fighter15_command_check(Fighter* fighter);
// Slot 6: whether the computer's planned move may start now (move 3 becomes 15 on an odd draw).
int fighter15_cpu_move_ready(Fighter* fighter);
// Slot 7: the moves' steps by Fighter.move_number (0-18) and r3.
void fighter15_special_steps(Fighter* fighter);
// Slot 9: the throw (punch and kick), with the victim placed after every step.
void fighter15_throw_steps(Fighter* fighter);

// A shot of kind 72 (variants 0-5) through the modules' counted spawn; null with the shot pool
// full (nothing counted, Fighter.projectile none).
Fighter* fighter15_spawn_projectile(Fighter* fighter, uint8_t variant);
// The shots' main step (routine level 0 = 1): the hit freeze, the 2-frame pause and re-arm
// after a hit that left hits (box set Object.number), the end off screen or after its life
// (Fighter.action_timer), then the boxed animation's step and x by speed_x.
void fighter15_shot_main(Object* object);
