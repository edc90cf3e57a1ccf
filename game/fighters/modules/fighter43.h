#pragma once
// Fighter 43's module. Game fiber only; every routine takes a Fighter of game memory.

#include "game/fighters/engine.h"
#include "game/fighters/modules/module_list.h"
#include <stdint.h>

struct Fighter;
struct Object;

// The descriptor row and the module (its row and its object kinds: 223 the effect pieces, 224
// the projectile) that modules.def registers.
extern const FighterDescriptor fighter43_descriptor;
extern const FighterModule fighter43_module;

// Slot 0: Fighter.armed 1, then the two part objects (kinds 269 and 270) that follow the fighter.
void fighter43_setup(Fighter* fighter);
// Slot 1: face the opponent, wait out the slow frames, the win animation by
// Fighter.win_pose_draw (poses 0, 2 and 4 facing away from the screen's centre, with a voice
// and a hold), the pose's end mark.
void fighter43_win_pose(Fighter* fighter);
// Slot 2: the long intro (two openings by a draw; none for the winner side) or, against
// fighters 13, 30, 42 and 45, the short one.
void fighter43_intro_pose(Fighter* fighter);
// Slot 3: the standing and crouching normals; the far heavy punch and the far medium and heavy
// kicks move by the frames' marks, the heavy crouching kick slides.
void fighter43_ground_attack(Fighter* fighter);
// Slot 5: the supers (5, 4), the specials (0, 1, 2, 3), the taunt (6) and the guard counter
// (7), in that order.
void fighter43_command_check(Fighter* fighter);
// Slot 6: whether the computer's planned move may start now.
int fighter43_cpu_move_ready(Fighter* fighter);
// Slot 7: the moves' steps by Fighter.move_number (0-7) and r3.
void fighter43_special_steps(Fighter* fighter);
// Slot 9: the two ground throws, with the victim placed after every step.
void fighter43_throw_steps(Fighter* fighter);

// The leap that move 0 and the guard counter share: the creep while the frames carry a cue (a
// cue of 2 leaves a row-2 piece), the take-off of the row's speeds in the first frame without;
// the rise until speed_x turns. The fall (fighter43_fall_step) is module_steps'.
void fighter43_leap_step(Fighter* fighter, uint32_t row);
void fighter43_rise_step(Fighter* fighter);

// An effect piece (kind 223, list 0) of row 0-2, its init run at once; a row of 3 or more, or
// the pool empty, makes nothing (null).
Object* fighter43_spawn_effect(Fighter* fighter, uint8_t row);
// The projectile (kind 224) of the variant: Fighter.projectile names it (none with the shot pool
// full) and Fighter.projectiles counts it when it was made.
Fighter* fighter43_spawn_shot(Fighter* fighter, uint8_t variant);
