#pragma once
// Fighter 6's module. Game fiber only; every routine takes a Fighter of game memory.

#include "game/fighters/engine.h"
#include "game/fighters/modules/module_list.h"
#include <stdint.h>

struct Fighter;
struct Object;

// The descriptor row and the module (its row and its object kinds: 108 the picture, 109 the
// riding hit box) that modules.def registers.
extern const FighterDescriptor fighter06_descriptor;
extern const FighterModule fighter06_module;

// Slot 1: face the opponent, wait out the slow frames, win animation 44 + win_pose_draw, the
// pose's end mark.
void fighter06_win_pose(Fighter* fighter);
// Slot 2: one intro animation with its voice marks and pictures (none for the winner side).
void fighter06_intro_pose(Fighter* fighter);
// Slot 3: the normals by posture and button; posture 2 is the engine's air step.
void fighter06_ground_attack(Fighter* fighter);
// Slot 5: supers 4 and 6, specials 5, 0, 1 and 3, the taunt, then the guard counter (7).
void fighter06_command_check(Fighter* fighter);
// Slot 6: whether the computer's planned move may start now.
int fighter06_cpu_move_ready(Fighter* fighter);
// Slot 7: the moves' steps by Fighter.move_number (0-7) and r3.
void fighter06_special_steps(Fighter* fighter);
// Slot 9: the punch throw and the held kick throw, with the victim placed after every step.
void fighter06_throw_steps(Fighter* fighter);
// The slap animation base, base + 1 or base + 2 of bank 2 for Fighter.slap_button 0x100,
// 0x200 or 0x400; nothing for another value.
void fighter06_slap_animation(Fighter* fighter, uint32_t base);
// The picture (kind 108, list 0) at the fighter; null with the pool empty.
Object* fighter06_spawn_effect(Fighter* fighter);
// The riding hit box (kind 109, a shot record) of super 4, Fighter.projectile = it (or none);
// never counted in Fighter.projectiles.
Fighter* fighter06_spawn_hitbox(Fighter* fighter);
