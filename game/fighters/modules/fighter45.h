#pragma once
// Fighter 45's module, a boss built on fighter 13's: many entries of its tables are fighter 13's
// steps, its shots run fighter 13's rows and main step, and its own steps add a drop onto the
// opponent, two special starts, a 32-hit finish, landings straight to crouching and its own
// intro, win pose and effect objects. Game fiber only; every routine takes a record of game
// memory.

#include "game/fighters/engine.h"
#include "game/fighters/modules/module_list.h"
#include <stdint.h>

struct Fighter;
struct Object;

// The descriptor row and the module (its row and its object kinds 86-91 and 93-98) that
// modules.def registers.
extern const FighterDescriptor fighter45_descriptor;
extern const FighterModule fighter45_module;

enum : uint32_t {
    FIGHTER45_FIRST_SHOT_KIND = 86, // kinds 86-90: fighter 13's five shot groups
    FIGHTER45_FINISH_HITS = 32,
};

// ---- The slots.

// Slot 0: a computer's fighter gets level 31; character_flag 0; the part behind the fighter
// (kind 91) and the one in front of it (kind 98) for the round.
void fighter45_setup(Fighter* fighter);
// Slot 1: face the opponent, wait out the slow frames, win animation 44 + facing, at the cue
// a voice (18 or 19, one draw) and a wait of 60, then the end mark.
void fighter45_win_pose(Fighter* fighter);
// Slot 2: the intro (none for the winner side); a computer's has the glow (kind 93).
void fighter45_intro_pose(Fighter* fighter);
// Slot 3: the normals by posture and button; posture 2 is fighter 13's dive kick.
void fighter45_ground_attack(Fighter* fighter);
// Slot 4: the dive kick (medium kick, forward jump, down held, more than 64 up), else the
// engine's jump attacks.
void fighter45_jump_attack_start(Fighter* fighter);
// Slot 5: the top supers (11, 12), supers 9, 5 and 7, the teleports, specials 0, 10, 1/4 and
// 2/3, the two-button starts 13 and 14, the taunt (18), then the guard counter (6).
void fighter45_command_check(Fighter* fighter);
// Slot 6: whether the computer's planned move may start now.
int fighter45_cpu_move_ready(Fighter* fighter);
// Slot 7: the moves' steps by Fighter.move_number (0-18) and r3.
void fighter45_special_steps(Fighter* fighter);
// Slot 9: the throw (punch and kick), with the victim placed after every step.
void fighter45_throw_steps(Fighter* fighter);

// A shot of kind 86 + the variant's group (variants 0-10, fighter 13's groups) through the
// modules' counted spawn; a variant past 10 makes nothing (logged once). Null with the shot
// pool full (nothing counted, Fighter.projectile none).
Fighter* fighter45_spawn_projectile(Fighter* fighter, uint8_t variant);
// The effect objects by type: 0 the front part (kind 98), 3 the intro's glow (93), 4 and 5 the
// drop's landing (94, items 0 and 1), 6 the drop's two images (95), 7 the knock-out screen (97,
// list 2), 8 the finish without a knock-out (96). Types 1, 2 and past 8 make nothing (logged
// once); nothing is made with the pool full.
void fighter45_spawn_effect(Fighter* fighter, uint32_t type);
