#pragma once
// Fighter 20's module. Game fiber only; every routine takes a Fighter or a shot record of game
// memory.

#include "game/fighters/engine.h"
#include "game/fighters/modules/module_list.h"
#include <stdint.h>

struct Fighter;
struct Object;

// The descriptor row and the module (its row and its one kind, 177: the fans and the hit objects
// that ride with the fighter, all shot records) that modules.def registers.
extern const FighterDescriptor fighter20_descriptor;
extern const FighterModule fighter20_module;

// Slot 0: the two part objects (kind 175, numbers 0 and 1) that follow the fighter.
void fighter20_setup(Fighter* fighter);
// Slot 1: face the opponent, wait out the slow frames, win animation 44 + the draw's entry of its
// table, the pose's end mark.
void fighter20_win_pose(Fighter* fighter);
// Slot 2: the intro by the opponent (its own against fighters 2 and 34), none for the winner
// side otherwise.
void fighter20_intro_pose(Fighter* fighter);
// Slot 3: the normals (posture 0 standing, any other crouching): the stepping medium kick and the
// crouching medium kick's slide.
void fighter20_ground_attack(Fighter* fighter);
// Slot 5: the air super (9), the supers (5, 3), the fan (0), the close strike (2), the air dive
// (6), the charges (8, 7), the hop and glide (4), the taunt (1) and the guard counter (10).
void fighter20_command_check(Fighter* fighter);
// Slot 6: whether the computer's planned move may start now.
int fighter20_cpu_move_ready(Fighter* fighter);
// Slot 7: the moves' steps by Fighter.move_number (0-10) and r3.
void fighter20_special_steps(Fighter* fighter);
// Slot 9: the two ground throws and the air throw.
void fighter20_throw_steps(Fighter* fighter);

// A shot of kind 177 of the given number: counted, at the front of the shot list;
// Fighter.projectile = the shot, or none with the pool full (nothing made or counted).
Fighter* fighter20_shoot(Fighter* fighter, uint8_t number);
// The leap's speed_x toward a point fixed on the screen (target, 16.16 screen x): 12 x (the
// distance / 256, truncated toward zero), at most 7.0 either way.
int32_t fighter20_aim_speed(Fighter* fighter, int32_t target);
// Kind 177's routine.
void fighter20_shot(Object* object, uint32_t);
