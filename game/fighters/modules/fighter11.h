#pragma once
// Fighter 11's module. Game fiber only; every routine takes a Fighter of game memory.

#include "game/fighters/engine.h"
#include "game/fighters/modules/module_list.h"
#include <stdint.h>

struct Fighter;

// The descriptor row and the module (its row and its shot kinds: 133 the super's wave, 134 the
// standing wave of move 10) that modules.def registers.
extern const FighterDescriptor fighter11_descriptor;
extern const FighterModule fighter11_module;

// Slot 1: face the opponent, wait out the slow frames, then one of six poses by win_pose_draw.
void fighter11_win_pose(Fighter* fighter);
// Slot 2: three intros (against fighters 28 and 38 their own; the winner side of the plain one
// stands at once).
void fighter11_intro_pose(Fighter* fighter);
// Slot 3: the normals by posture and button.
void fighter11_ground_attack(Fighter* fighter);
// Slot 5: supers 5, 6 and 7, specials 1, 10, 14 and 2, the hop kick's repeat, the air moves 4
// and 12, the taunt (3), the guard counter (13).
void fighter11_command_check(Fighter* fighter);
// Slot 6: whether the computer's planned move may start now (move 0 becomes move 10).
int fighter11_cpu_move_ready(Fighter* fighter);
// Slot 7: the moves' steps by Fighter.move_number (1-14) and r3.
void fighter11_special_steps(Fighter* fighter);
// Slot 9: the held punch throw and the kick throw, with the thrower placed after every step.
void fighter11_throw_steps(Fighter* fighter);
// A shot of variant 1-3 (kind 133) or 4 (kind 134), counted in Fighter.projectiles only when a
// record was free; null otherwise (Fighter.projectile none).
Fighter* fighter11_spawn_projectile(Fighter* fighter, uint8_t variant);
// The air step of moves 1 and 13: falling faster, then on landing r3 + 1 and animation (2, n).
void fighter11_air_land(Fighter* fighter, uint32_t n);
// Move 14's landing: after a punch its recovery, else the back-off.
void fighter11_plunge_land(Fighter* fighter);
