#pragma once
// Fighter 34's module; its slot 0 is fighter15_setup (fighter15.h). Game fiber only; every
// routine takes a record of game memory.

#include "game/fighters/engine.h"
#include "game/fighters/modules/module_list.h"
#include <stdint.h>

struct Fighter;
struct Object;

// The descriptor row and the module (its row and its object kinds: 238 the trails and flashes,
// 239 the barrage's flash, 240-243 the shots) that modules.def registers.
extern const FighterDescriptor fighter34_descriptor;
extern const FighterModule fighter34_module;

// Slot 1: face the opponent, wait out the slow frames, win animation 44 + its table's entry for
// Fighter.win_pose_draw, the end mark.
void fighter34_win_pose(Fighter* fighter);
// Slot 2: the intro by the opponent's fighter number (fighter 20's own; the others a variant by
// opponent or by one draw, none for the winner side).
void fighter34_intro_pose(Fighter* fighter);
// Slot 3: the normals by posture and button.
void fighter34_ground_attack(Fighter* fighter);
// Slot 5: supers 3 and 4, the top super (8), specials 0, 1, 2 and 7, the punch series (6, by
// presses), the taunt (5), then the guard counter (9).
void fighter34_command_check(Fighter* fighter);
// Slot 6: whether the computer's planned move may start now.
int fighter34_cpu_move_ready(Fighter* fighter);
// Slot 7: the moves' steps by Fighter.move_number (0-9) and r3.
void fighter34_special_steps(Fighter* fighter);
// Slot 9: the punch throw and the held kick throw, with the victim placed after every step.
void fighter34_throw_steps(Fighter* fighter);

// A shot of the variant's kind (variants 0-11: kinds 240, 241, 241, 241, 242, 242, 242, 240,
// 240, 240, 240, 243) through the modules' counted spawn, drawn one below the fighter; a variant
// past 11 makes nothing (logged once). Null with the shot pool full (nothing counted,
// Fighter.projectile none).
Fighter* fighter34_spawn_projectile(Fighter* fighter, uint8_t variant);
// A trail or flash of kind 238 (list 0) of the variant (0-6) with its item, drawn with the
// fighter one below it; null with the pool empty.
Object* fighter34_spawn_effect(Fighter* fighter, uint8_t variant, uint8_t item);
// The barrage's flash of kind 239 (list 0), as fighter34_spawn_effect; null with the pool empty.
Object* fighter34_spawn_flash(Fighter* fighter, uint8_t variant);
