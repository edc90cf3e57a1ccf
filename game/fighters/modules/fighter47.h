#pragma once
// Fighter 47's module. Game fiber only; every routine takes records of game memory.

#include "game/fighters/engine.h"
#include "game/fighters/modules/module_list.h"
#include <stdint.h>

struct Fighter;
struct Object;

// The descriptor row and the module (its row and its object kinds: 265 the pieces, 266 the
// overlay, 267 the flares, 268 the shots) that modules.def registers.
extern const FighterDescriptor fighter47_descriptor;
extern const FighterModule fighter47_module;

// Slot 0: the overlay, and the rope's frame count and the pose mark cleared.
void fighter47_setup(Fighter* fighter);
// Slot 1: six win poses (pose 1 blows the opponent up with flares around it).
void fighter47_win_pose(Fighter* fighter);
// Slot 2: the intro, or the knife-throwing one against fighter 42.
void fighter47_intro_pose(Fighter* fighter);
// Slot 3: the normals by posture and button, with the forward medium kick's hop and the low
// slide.
void fighter47_ground_attack(Fighter* fighter);
// Slot 4: the jump's normals by strength and jump way.
void fighter47_jump_attack_start(Fighter* fighter);
// Slot 5: supers 0, 1 and 2, specials 4, 3, 5, 7 and 6, the kick pairs (11, 12), the taunt (9)
// and the guard counter (10).
void fighter47_command_check(Fighter* fighter);
// Slot 6: whether the computer's planned move may start now.
int fighter47_cpu_move_ready(Fighter* fighter);
// Slot 7: the moves' steps by Fighter.move_number (0-12) and r3.
void fighter47_special_steps(Fighter* fighter);
// Slot 9: the two throws.
void fighter47_throw_steps(Fighter* fighter);
// Slot 11: the lose pose's bomb and scripted fall.
void fighter47_lose_pose(Fighter* fighter);

// The rope tip (hit data row entry, the tip's x as Fixed16) against the opponent: 1 caught
// (the hold started), 0 a miss, -1 guarded, -2 parried or just defended.
int fighter47_rope_catch_test(Fighter* fighter, uint32_t entry, int32_t tip_x);
// The held opponent placed by the throw-position row (only while the fighter's throw role is
// set; a null row places nothing).
void fighter47_place_victim(Fighter* fighter);

// Kind 265 piece of a number (0-7) and item on list 0; null with the pool empty.
Object* fighter47_spawn_piece(Fighter* fighter, uint8_t number, uint8_t item);
// A rope piece: counts Fighter.fighter47_frames; a plain piece only at a multiple of 8, the end
// piece (end 1) always. Null when none was made.
Object* fighter47_spawn_rope_piece(Fighter* fighter, int end);
// The overlay (kind 266) that lives through the match.
Object* fighter47_spawn_overlay(Fighter* fighter);
// Four flares (kind 267, list 3) around a fighter sent flying; its stun_effect_shown 1.
void fighter47_spawn_flares(Fighter* fighter);
// A shot (kind 268) of a number (0 knife or bomb, 1 grenade, 2 the taunt's blast) and item,
// counted in Fighter.projectiles when made; Fighter.projectile = it, or none.
Fighter* fighter47_spawn_shot(Fighter* fighter, uint8_t number, uint8_t item);
