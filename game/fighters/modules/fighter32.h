#pragma once
// Fighter 32's module. Game fiber only; every routine takes a Fighter of game memory.

#include "game/fighters/engine.h"
#include "game/fighters/modules/module_list.h"
#include <stdint.h>

struct CommandInput;
struct Fighter;
struct Object;

// The descriptor row and the module (its row and its two object kinds, 106 the effect pieces
// and 107 the super's hit object) that modules.def registers.
extern const FighterDescriptor fighter32_descriptor;
extern const FighterModule fighter32_module;

// Slot 1: face the opponent, wait out the slow frames, the win animation by Fighter.win_pose_draw
// with its scenery at cue 9, the pose's end 30 frames after the animation's.
void fighter32_win_pose(Fighter* fighter);
// Slot 2: the intro.
void fighter32_intro_pose(Fighter* fighter);
// Slot 3: the normals by posture and button; posture 2 the neutral jump's drifting heavy punch.
void fighter32_ground_attack(Fighter* fighter);
// Slot 5: supers 7 and 8, the charge specials 0-4, the held pairs of buttons (5, 9, 10, 11, 14),
// the taunt (6), the guard counter (12).
void fighter32_command_check(Fighter* fighter);
// Slot 6: whether the computer's planned move may start now.
int fighter32_cpu_move_ready(Fighter* fighter);
// Slot 7: the moves' steps by Fighter.move_number (0-14) and r3.
void fighter32_special_steps(Fighter* fighter);
// Slot 9: the punch throw and the kick throw (which turns him round), the victim placed after
// every step.
void fighter32_throw_steps(Fighter* fighter);
// Slot 10: the command records a move's start clears (0-4 and 6-8): the held pairs of buttons
// (records 5, 9, 10, 11, 13, 14) go on counting through other moves.
void fighter32_reset_inputs(Fighter* fighter);
// A held pair of buttons on move record `record` (word: the pair) let go after its hold: when
// the fighter may start a special, move `move` starts at the hold's strength (0-9) and only that
// record is cleared; 1 when it started.
int fighter32_check_hold(Fighter* fighter, uint32_t record, uint16_t move, uint16_t word);
// An effect piece of kind 106 (numbers 0 and 1 the win pose's, 5 and 6 the super's), drawn in
// the fighter's group; null, and nothing made, with the object pool empty.
Object* fighter32_spawn_effect(Fighter* fighter, uint8_t number);
