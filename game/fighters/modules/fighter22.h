#pragma once
// Fighter 22's module. Game fiber only; every routine takes a Fighter of game memory.

#include "game/fighters/engine.h"
#include "game/fighters/modules/module_list.h"
#include <stdint.h>

struct Fighter;
struct Object;

// The descriptor row and the module (its row and its object kinds: 179 effect pieces, 180 the
// shots) that modules.def registers.
extern const FighterDescriptor fighter22_descriptor;
extern const FighterModule fighter22_module;

// Slot 1: face the opponent, wait out the slow frames, the win animation by Fighter.win_pose_draw,
// the pose's end mark.
void fighter22_win_pose(Fighter* fighter);
// Slot 2: five intros (three answer fighters 10, 18 and 41; none for the winner side otherwise).
void fighter22_intro_pose(Fighter* fighter);
// Slot 3: the normals by posture and button.
void fighter22_ground_attack(Fighter* fighter);
// Slot 5: supers 3 and 7, the rave's presses and finisher, specials 0, 2 (air), 1 and 4, the
// taunt (6), the guard counter (9).
void fighter22_command_check(Fighter* fighter);
// Slot 6: whether the computer's planned move may start now.
int fighter22_cpu_move_ready(Fighter* fighter);
// Slot 7: the moves' steps by Fighter.move_number (0-9) and r3.
void fighter22_special_steps(Fighter* fighter);
// Slot 9: the two throws, with the victim placed after every step.
void fighter22_throw_steps(Fighter* fighter);
// An effect piece (kind 179, list 0) of a variant and flag; null with the pool empty.
Object* fighter22_spawn_effect(Fighter* fighter, uint8_t variant, uint8_t flag);
// A shot (kind 180: variant 0 the air shot, 1 the projectile, 2 the hand glow, 3 the storm) with
// its flag, counted in Fighter.projectiles only when a record was free (null otherwise).
Fighter* fighter22_spawn_projectile(Fighter* fighter, uint8_t variant, uint8_t flag);
// An effect piece's start: object animation n of the owner's table, blend destination blend.
void fighter22_effect_start(Object* object, uint32_t n, uint8_t blend);
