#pragma once
// Fighter 36's module. Game fiber only; every routine takes a Fighter of game memory.

#include "game/fighters/engine.h"
#include "game/fighters/modules/module_list.h"
#include <stdint.h>

struct Fighter;

// The descriptor row and the module (its row and its object kind 249: the crash effect and the
// aura, by number) that modules.def registers.
extern const FighterDescriptor fighter36_descriptor;
extern const FighterModule fighter36_module;

// Slot 0: the two part objects of kinds 247 and 248 that follow the fighter.
void fighter36_setup(Fighter* fighter);
// Slot 1: face the opponent, wait out the slow frames, the win animation by
// Fighter.win_pose_draw with its voice (one random bit), a wait, the pose's end mark.
void fighter36_win_pose(Fighter* fighter);
// Slot 2: the intros against fighters 40 and 23 and the plain one (none for the winner side).
void fighter36_intro_pose(Fighter* fighter);
// Slot 3: the normals by posture and button, with the standing punch chain and its grab.
void fighter36_ground_attack(Fighter* fighter);
// Slot 4: the jump's normal; a medium punch with down held is the jump's drop attack.
void fighter36_jump_attack_start(Fighter* fighter);
// Slot 5: supers 6, 5 and 7, the runs (1 and 10), the stepping punch (0), the wall moves (3),
// the air grab (2), the sacrifice burst (4), the taunt (8), the guard counter (9).
void fighter36_command_check(Fighter* fighter);
// Slot 6: whether the computer's planned move may start now.
int fighter36_cpu_move_ready(Fighter* fighter);
// Slot 7: the moves' steps by Fighter.move_number (0-11) and r3.
void fighter36_special_steps(Fighter* fighter);
// Slot 9: the punch throw and the kick hold throw, with the victim placed after every step.
void fighter36_throw_steps(Fighter* fighter);

// The shared steps of the moves (the landing, the carry's hop, the hop back with its grab, the
// aimed flight) and the effect spawner (kind 249 by number; nothing with the pool empty).
void fighter36_land_step(Fighter* fighter, uint8_t next_level, uint32_t animation);
void fighter36_carry_hop(Fighter* fighter, int32_t speed_y);
void fighter36_hop_back(Fighter* fighter, uint32_t entry);
// speed_x 12/256 of the distance from the fighter to target (a screen place, Fixed16), no limit.
void fighter36_aim_speed(Fighter* fighter, int32_t target);
void fighter36_spawn_effect(Fighter* fighter, uint8_t number);
