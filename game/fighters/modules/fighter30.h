#pragma once
// Fighter 30's module: a fighter with a hawk. Game fiber only; every routine takes records of
// game memory.

#include "game/fighters/engine.h"
#include "game/fighters/modules/module_list.h"
#include <stdint.h>

struct Fighter;
struct Object;

// The descriptor row and the module (its row and its object kinds: 244 the hawk, 245 the
// effects, 246 the shots) that modules.def registers.
extern const FighterDescriptor fighter30_descriptor;
extern const FighterModule fighter30_module;

// Slot 0: armed, the hawk, the part objects of kind 269, the opponent's member noted.
void fighter30_setup(Fighter* fighter);
// Slot 1: six win poses (pose 3, the returning hawk, only at the last win after an intro that
// sent the hawk away).
void fighter30_win_pose(Fighter* fighter);
// Slot 2: two intros (the hawk perched, or sent away).
void fighter30_intro_pose(Fighter* fighter);
// Slot 3: the normals by posture and button.
void fighter30_ground_attack(Fighter* fighter);
// Slot 5: supers 9, 11 and 2, specials 3, 10, 1, 4 and 6, the riding moves 7 and 8, the guard
// counter (12), the taunt (0).
void fighter30_command_check(Fighter* fighter);
// Slot 6: whether the computer's planned move may start now.
int fighter30_cpu_move_ready(Fighter* fighter);
// Slot 7: the moves' steps by Fighter.move_number (0-12) and r3.
void fighter30_special_steps(Fighter* fighter);
// Slot 9: the ground and the air throw.
void fighter30_throw_steps(Fighter* fighter);

// The hawk (kind 244, list 0) in Fighter.hawk_object; none with the object pool empty.
Object* fighter30_attach_hawk(Fighter* fighter);
// An effect (kind 245) of a variant; null with the pool empty.
Object* fighter30_spawn_effect_245(Fighter* fighter, uint8_t variant);
// A shot (kind 246) bound to binder (the hawk, or the fighter itself), counted when made;
// Fighter.projectile names it (none with the pool full).
Fighter* fighter30_spawn_shot(Fighter* fighter, void* binder, uint8_t variant, uint8_t item);
Fighter* fighter30_spawn_bound_shot(Fighter* fighter, uint8_t variant, uint8_t item);
// The heading (32nds of a turn: 0 up, 8 toward +x) from (x1, y1) toward (x2, y2), 16.16 places,
// by the small direction table.
uint8_t fighter30_direction_index(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
// An object moved p/100 pixels along its heading (Object.heading).
void fighter30_move_along_heading(Object* object, int32_t p);
// 1 while controls are frozen, the fight is not on or paused, or the fighter's round is decided.
int fighter30_fight_suspended(Fighter* fighter);
