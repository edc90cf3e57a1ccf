#pragma once
// Fighter 12's module. Game fiber only; every routine takes a Fighter of game memory.

#include "game/fighters/engine.h"
#include "game/fighters/modules/module_list.h"
#include <stdint.h>

struct Fighter;
struct Object;

// The descriptor row and the module (its row and its object kind 115, the tossed intro object)
// that modules.def registers.
extern const FighterDescriptor fighter12_descriptor;
extern const FighterModule fighter12_module;

// Slot 1: face the opponent, wait out the slow frames, the win animation by
// Fighter.win_pose_draw, the pose's end mark.
void fighter12_win_pose(Fighter* fighter);
// Slot 2: the intro with its tossed object; the winner side stands at once. Against fighter 26
// the other intro, without the object, which always runs and holds 180 frames after its
// animation (Fighter.intro_wait).
void fighter12_intro_pose(Fighter* fighter);
// Slot 3: the standing and crouching normals, close or far by distance.
void fighter12_ground_attack(Fighter* fighter);
// Slot 5: the supers (7, 6), the specials (3, 0, 1, the air dive 5), the dive kick's request in
// move 3's jump, the skim (2), the taunt (4) and the guard counter (10), in that order.
void fighter12_command_check(Fighter* fighter);
// Slot 6: whether the computer's planned move may start now.
int fighter12_cpu_move_ready(Fighter* fighter);
// Slot 7: the moves' steps by Fighter.move_number (0-10; 8 and 9 run move 5's) and r3.
void fighter12_special_steps(Fighter* fighter);
// Slot 9: the ground and air throws, punch and kick.
void fighter12_throw_steps(Fighter* fighter);

// The steps several moves share: the grab that begins move 3's air throws (step 5 for an
// airborne or close opponent, else step 4), and the rebound of a lunging kick that connected
// (backwards and up, animation (2, 9); step 4 in move 0, else step 8).
void fighter12_air_grab_start(Fighter* fighter);
void fighter12_hit_rebound(Fighter* fighter);

// The tossed intro object (kind 115, list 0) of the fighter; null when the pool is empty.
Object* fighter12_spawn_intro_object(Fighter* fighter);
