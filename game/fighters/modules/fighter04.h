#pragma once
// Fighter 4's module. Game fiber only; every routine takes records of game memory.

#include "game/fighters/engine.h"
#include "game/fighters/modules/module_list.h"
#include <stdint.h>

struct Fighter;
struct Object;

// The descriptor row and the module (its row and its object kinds: 119 the spin effect, 120 the
// punch's hit shot) that modules.def registers.
extern const FighterDescriptor fighter04_descriptor;
extern const FighterModule fighter04_module;

// Slot 0: the part object of kind 118 that follows the fighter.
void fighter04_setup(Fighter* fighter);
// Slot 1: face the opponent, wait out the slow frames, the win animation by its row.
void fighter04_win_pose(Fighter* fighter);
// Slot 2: the intro, or its own against fighters 24 and 35 (those play for the winner side too).
void fighter04_intro_pose(Fighter* fighter);
// Slot 3: the normals by posture and button.
void fighter04_ground_attack(Fighter* fighter);
// Slot 4: the jump's normals by strength, jump way and held direction.
void fighter04_jump_attack_start(Fighter* fighter);
// Slot 5: the two-circle super (5), the air grab super (8), the rotation grabs (7, 1), the rush
// (2), the spins on pairs (3, 4), the taunt (0), the guard counter (9).
void fighter04_command_check(Fighter* fighter);
// Slot 6: whether the computer's planned move may start now.
int fighter04_cpu_move_ready(Fighter* fighter);
// Slot 7: the moves' steps by Fighter.move_number (0-9) and r3.
void fighter04_special_steps(Fighter* fighter);
// Slot 9: the two punch throws and the kick hold, with the victim placed after every step.
void fighter04_throw_steps(Fighter* fighter);
// A spin effect (kind 119, list 0); null with the pool empty.
Object* fighter04_spawn_spin(Fighter* fighter);
// The punch's hit shot (kind 120): never counted in Fighter.projectiles; Fighter.projectile = it
// (or none with the pool full), left naming it after it ends.
Fighter* fighter04_spawn_punch_shot(Fighter* fighter);
