#pragma once
// Fighter 44's module. Game fiber only; every routine takes a Fighter of game memory.

#include "game/fighters/engine.h"
#include "game/fighters/modules/module_list.h"
#include <stdint.h>

struct Fighter;
struct Object;

// The descriptor row and the module (its row and its object kinds: 225 effect objects, 226 the
// shots) that modules.def registers.
extern const FighterDescriptor fighter44_descriptor;
extern const FighterModule fighter44_module;

// Slot 0: the part objects (kind 269) and the after-image layer (effect type 4).
void fighter44_setup(Fighter* fighter);
// Slot 1: face the opponent, wait out the slow frames, the win pose by Fighter.win_pose_draw with
// its voices (pose 2 with a falling figure), the pose's end mark.
void fighter44_win_pose(Fighter* fighter);
// Slot 2: against fighter 2 an intro that waits for 2's signal; else the winner side stands at
// once, and the others play one of three intros by a draw.
void fighter44_intro_pose(Fighter* fighter);
// Slot 3: the standing, crouching and air normals with their chains and the dive kick.
void fighter44_ground_attack(Fighter* fighter);
// Slot 4: an air attack, or the dive kick from a forward jump high enough.
void fighter44_jump_attack_start(Fighter* fighter);
// Slot 5: the supers (5, 8, 6, 9), the specials (4, 0, 1, 2, 3), the taunt (7) and the guard
// counter (10), in that order.
void fighter44_command_check(Fighter* fighter);
// Slot 6: whether the computer's planned move may start now.
int fighter44_cpu_move_ready(Fighter* fighter);
// Slots 7 and 8: the moves' steps by Fighter.move_number (0-10) and r3.
void fighter44_special_steps(Fighter* fighter);
// Slot 9: the throws, with the victim placed after every step.
void fighter44_throw_steps(Fighter* fighter);

// An effect object (kind 225, list 0) of type 0-5 at the fighter, in its draw group and palette,
// drawn just behind it; a larger type, or the pool empty, makes nothing (null).
Object* fighter44_spawn_effect(Fighter* fighter, uint8_t type, uint8_t variant);
// A shot (kind 226) of type 0-2, counted in Fighter.projectiles and drawn in the fighter's draw
// group; Fighter.projectile names it, or none with the shot pool full (then nothing is made or
// counted). A larger type makes nothing.
Fighter* fighter44_spawn_shot(Fighter* fighter, uint8_t type);
