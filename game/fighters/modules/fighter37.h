#pragma once
// Fighter 37's module, and the object kinds it keeps for two fighters: its own trail objects
// and shots (kinds 250-258), and the part objects and shots fighter 16 makes through the
// spawners below (kinds 145-156). Game fiber only; every routine takes a record of game memory.

#include "game/fighters/engine.h"
#include "game/fighters/modules/module_list.h"
#include <stdint.h>

struct Fighter;
struct Object;

// The descriptor row (slot 0 is fighter15_setup) and the module (its row and kinds 145-156 and
// 250-258) that modules.def registers.
extern const FighterDescriptor fighter37_descriptor;
extern const FighterModule fighter37_module;

enum : uint32_t {
    FIGHTER37_FIRST_PART_KIND = 145, // kinds 145-154: the parts of fighter 16's body
    FIGHTER37_PIECE_KIND = 154,
    FIGHTER37_RIDING_SHOT_KIND = 155, // fighter 16's shots: 155 rides with it, 156 travels
    FIGHTER37_TRAVELLING_SHOT_KIND = 156,
    FIGHTER37_TRAIL_KIND = 250,
    FIGHTER37_PAIR_SHOT_KIND = 251, // kinds 251-258: fighter 37's shots 0-7
};

// ---- The slots.

// Slot 1: face the opponent, wait out the slow frames, one draw for the voice and the pose's
// length, win animation 44 + Fighter.win_pose_draw, the pose, then the end mark.
void fighter37_win_pose(Fighter* fighter);
// Slot 2: the intro (none for the winner side, unless the opponent is fighter 27).
void fighter37_intro_pose(Fighter* fighter);
// Slot 3: the normals by posture and button, the forward heavy kick with its jump cancel.
void fighter37_ground_attack(Fighter* fighter);
// Slot 5: the top super (7), supers 9, 6/11 and 5, specials 1, 0/2 and 3, the leaping kick (4)
// with its follow-up forms, the taunt (8) and the guard counter (10), in that order.
void fighter37_command_check(Fighter* fighter);
// Slot 6: whether the computer's planned move may start now.
int fighter37_cpu_move_ready(Fighter* fighter);
// Slot 7 (and the computer's): the moves' steps by Fighter.move_number (0-11) and r3.
void fighter37_special_steps(Fighter* fighter);
// Slot 9: the throw; after each step the thrower is placed on a frame with a mark, else the
// victim.
void fighter37_throw_steps(Fighter* fighter);

// ---- The spawners (fighter 16 makes its objects through them).

// Shot index 0-7 of fighter 37 (kind 251 + index; index 0 makes the pair, items 0 and 1, and
// sets Fighter.twinfang_out once the first is made), each counted in Fighter.projectiles; item
// is the piece of the fan (index 7). Fighter.projectile is the last shot made, or none with the
// shot pool full. An index past 7 makes nothing (logged once).
void fighter37_spawn_shot(Fighter* fighter, uint32_t index, uint8_t item);
// A trail object (kind 250) of sub-kind 1 (the leap trail, object animation `animation`) or 2
// (the marker under the opponent) at the fighter's place; null with the object pool empty.
Object* fighter37_spawn_trail(Fighter* fighter, uint8_t sub_kind, uint8_t animation);
// Part objects n 0-9 that follow the fighter's body (n 0 makes two); a larger n, or the pool
// empty, makes nothing.
void fighter37_spawn_part(Fighter* fighter, uint32_t n);
// A piece (kind 154) at the fighter's place moved dx toward its back and dy up (pixels times its
// scale), drawn just behind it (layer 0) or just in front (1); a layer above 1 makes nothing.
Object* fighter37_spawn_piece(Fighter* fighter, uint8_t layer, int16_t dx, int16_t dy);
// Fighter 16's shot of kind 155 + index (0 the riding shot, 1 the travelling one), not counted
// here (fighter 16's steps count it once made): Fighter.newest_shot and Fighter.projectile name
// it, or with the pool full projectile none and newest_shot cleared. An index past 1 makes
// nothing.
Fighter* fighter37_spawn_shot_kind155(Fighter* fighter, uint8_t index);
