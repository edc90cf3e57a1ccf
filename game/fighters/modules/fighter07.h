#pragma once
// Fighter 7's module. Game fiber only; every routine takes a Fighter or an Object of game memory.

#include "game/fighters/engine.h"
#include "game/fighters/modules/module_list.h"
#include <stdint.h>

struct Fighter;
struct Object;

// The descriptor row and the module (its row and its one object kind, 114: the dash's trailing
// effects) that modules.def registers.
extern const FighterDescriptor fighter07_descriptor;
extern const FighterModule fighter07_module;

// Slot 0: the one part object (kind 113) that follows the fighter.
void fighter07_setup(Fighter* fighter);
// Slot 1: face the opponent, wait out the slow frames, win animation 44 + Fighter.win_pose_draw,
// the pose's end mark.
void fighter07_win_pose(Fighter* fighter);
// Slot 2: the intro (animation (0, 36)) once the intros are no longer held; none for the winner
// side.
void fighter07_intro_pose(Fighter* fighter);
// Slot 3: the normals by posture (0 standing, 1 crouching): the close and far attacks, the
// forward or back medium punch (31) and the forward heavy crouching punch that slides (30).
void fighter07_ground_attack(Fighter* fighter);
// Slot 5: the charged supers (6, 4, 7), the hops on two kicks (8, 9), the charges (3, 0, 1), the
// punch mash (5), the taunt (2) and the guard counter (10), in that order.
void fighter07_command_check(Fighter* fighter);
// Slot 6: whether the computer's planned move may start now (never in the air; 10 and above
// never).
int fighter07_cpu_move_ready(Fighter* fighter);
// Slot 7: the moves' steps by Fighter.move_number (0-10) and r3.
void fighter07_special_steps(Fighter* fighter);
// Slot 9: the held punch throw (the thrower placed from the victim) and the turning kick throw.
void fighter07_throw_steps(Fighter* fighter);

// The flurry's closing animation (2, a), (2, a + 1) or (2, a + 2) for Fighter.thunder_button
// 0x100, 0x200 or 0x400; nothing for another word (logged once).
void fighter07_thunder_end(Fighter* fighter, uint32_t a);
// Steps other modules' tables may share: the intro's end (its animation to the end, then the
// fighter stands out of the intro), the end of a flash begun on a cue of bit 7 (once the cue's bit
// 7 is clear: r3 + 1, super_flash 0, hit_set_stop_long) and of one begun on a frame mark
// (fighter_step_then_end_flash with hit_set_stop_long).
void fighter07_intro_end(Fighter* fighter);
void fighter07_flash_end(Fighter* fighter);
void fighter07_flash_end_at_mark(Fighter* fighter);
// Kind 114's routine and its init (an effect object of the owner's object animation
// Object.number at the owner's place).
void fighter07_effect(Object* object, uint32_t);
void fighter07_effect_init(Object* object);
