#pragma once
// Fighter 41's module. Game fiber only; every routine takes a Fighter of game memory.

#include "game/fighters/engine.h"
#include "game/fighters/modules/module_list.h"
#include <stdint.h>

struct Fighter;
struct Object;

// The descriptor row and the module (its row and its object kinds: 263 the effects, 264 the
// shots) that modules.def registers.
extern const FighterDescriptor fighter41_descriptor;
extern const FighterModule fighter41_module;

// Slot 0: the super that ended the round forgotten, the part objects of kind 269.
void fighter41_setup(Fighter* fighter);
// Slot 1: four win poses, chosen in a later or the final round by the super that knocked out.
void fighter41_win_pose(Fighter* fighter);
// Slot 2: the intro (its own against fighter 22; its answers to fighter 18).
void fighter41_intro_pose(Fighter* fighter);
// Slot 3: the normals by posture and button.
void fighter41_ground_attack(Fighter* fighter);
// Slot 5: supers 6, 7 and 8 (with its pressed continuations and the finisher 9), specials 4, 1,
// 3, 0, 2 and 5, the taunt (10), the guard counter (11).
void fighter41_command_check(Fighter* fighter);
// Slot 6: whether the computer's planned move may start now.
int fighter41_cpu_move_ready(Fighter* fighter);
// Slot 7: the moves' steps by Fighter.move_number (0-11) and r3; a super (6-9) on whose frame
// the opponent's health fell below 0 is kept in Fighter.fighter41_won_with.
void fighter41_special_steps(Fighter* fighter);
// Slot 9: the throw (punch or kick), the victim placed after every step.
void fighter41_throw_steps(Fighter* fighter);
// The last step of most moves: at the animation's end or a cue of 8 the fighter stands (levels
// (1, 0, 0, 1), on the floor, the animation kept); else one animation step.
void fighter41_move_end(Fighter* fighter);
// An effect (kind 263) of a variant (1-10) and item, drawn in group 2 just behind her; null
// with the object pool empty.
Object* fighter41_spawn_effect(Fighter* fighter, uint8_t variant, uint8_t item);
// A shot (kind 264: 0 the projectile, 1 the close hit box, 3 the storm hit box) with its item,
// counted in Fighter.projectiles when a record was free (null, and Fighter.projectile none,
// otherwise).
Fighter* fighter41_spawn_shot(Fighter* fighter, uint8_t variant, uint8_t item);
// Whether two punches count as held: two of the three in the held word of Fighter.buttons, or
// a computer player.
int fighter41_two_punches_held(Fighter* fighter);
