#pragma once
// Fighter 5's module. Game fiber only; every routine takes a Fighter of game memory.

#include "game/fighters/engine.h"
#include "game/fighters/modules/module_list.h"
#include <stdint.h>

struct Fighter;

// The descriptor row and the module (its row and its object kinds: 116 the intro object, 117
// the shots and hit objects) that modules.def registers.
extern const FighterDescriptor fighter05_descriptor;
extern const FighterModule fighter05_module;

// Slot 1: face the opponent, wait out the slow frames, the win pose by Fighter.win_pose_draw
// (0, 2, 4 and 5 bob about the floor line; a draw past 5 takes 5's pose), its end mark after
// 120 frames.
void fighter05_win_pose(Fighter* fighter);
// Slot 2: the intro (one of two animations at random) and its fading object; the winner side
// stands at once.
void fighter05_intro_pose(Fighter* fighter);
// Slot 3: the normals by back held (close, or far whatever the distance), the slide and the
// dives.
void fighter05_ground_attack(Fighter* fighter);
// Slot 4: a jump's attack; down with a kick (or the heavy punch) more than 48 above the floor
// dives.
void fighter05_jump_attack_start(Fighter* fighter);
// Slot 5: supers 9, 8, 10, the four teleport forms, moves 1, 2, 0, the taunts (4 on the
// ground, 5 in the air) and the guard counter (13), in that order.
void fighter05_command_check(Fighter* fighter);
// Slot 6: whether the computer's planned move may start now (the teleports always, taking the
// kick form for a strength above 0).
int fighter05_cpu_move_ready(Fighter* fighter);
// Slot 7: the moves' steps by Fighter.move_number (0-13; 11 and 12 are move 3's) and r3.
void fighter05_special_steps(Fighter* fighter);
// Slot 9: the punch throw's hold of hits and the kick throw, the victim placed after every step.
void fighter05_throw_steps(Fighter* fighter);
// A shot or hit object of kind 117 (number 0 the projectile, 1 and 2 the specials' riders, 3-5
// the supers'), counted in Fighter.projectiles and made the fighter's newest shot; null, with
// Fighter.projectile none, when the shot pool is full.
Fighter* fighter05_spawn_shot(Fighter* fighter, uint8_t number);
// The teleport's vanish (its step 1): one step of the animation and of the fade; at the
// animation's end r3 + 1, the travel's frame count and 1.
int fighter05_teleport_vanish(Fighter* fighter, uint8_t frames);
