#pragma once
// Fighter 14's module: its slots, the followers that accompany it through a bout, its shots with
// their companions, the pieces and echoes of its dashes and throws, and the illusion of its top
// super. Game fiber only; every routine takes a record of game memory.

#include "game/fighters/engine.h"
#include "game/fighters/modules/module_list.h"
#include <stdint.h>

struct Fighter;
struct Object;

// The descriptor row and the module (its row and its object kinds 135 to 143) that modules.def
// registers.
extern const FighterDescriptor fighter14_descriptor;
extern const FighterModule fighter14_module;

// ---- The slots.

// Slot 0: armed, and followers 0 to 3 for the round.
void fighter14_setup(Fighter* fighter);
// Slot 1: face the opponent, wait out the slow frames, the win animation by Fighter.win_pose_draw
// (followers 4 to 7 join it; draw 3 floats up and hangs).
void fighter14_win_pose(Fighter* fighter);
// Slot 2: the intro (none for the winner side), with followers 4 to 7.
void fighter14_intro_pose(Fighter* fighter);
// Slot 3: the standing normals by distance, the crouching ones and the air dive (posture 2).
void fighter14_ground_attack(Fighter* fighter);
// Slot 4: the computer's air attack (move 2) when its script asks, the dive (heavy kick with down
// held more than 32 above the floor), or the jump's normals.
void fighter14_jump_attack_start(Fighter* fighter);
// Slot 5: moves 6, 0/9, 13, 7, 4, 3, 1/2, the taunt (10) and the guard counter (14), in that order.
void fighter14_command_check(Fighter* fighter);
// Slot 6: whether the computer's planned move may start now (move 7 becomes the computer's
// dash, 12).
int fighter14_cpu_move_ready(Fighter* fighter);
// Slot 7: the moves' steps by Fighter.move_number (0-14) and r3; the grab (move 4) places its
// victim after every step.
void fighter14_special_steps(Fighter* fighter);
// Slot 9: the air throw, the kick throw and the punch throw.
void fighter14_throw_steps(Fighter* fighter);

// ---- Followers, shots and pieces.

// Follower number (0-7) of kind 135 on object list 0; null with the pool empty.
Object* fighter14_attach_follower(Fighter* fighter, uint8_t number);
// A shot of kind 139-142 with its companion (kind 138), counted in Fighter.projectiles;
// Fighter.projectile names it, or none with the shot pool full (then nothing is made).
Fighter* fighter14_spawn_shot(Fighter* fighter, uint32_t kind);
// A piece of kind 137: sub-kind 0-3 (the dash's images), 6 (the dive's) or 8 (the kick throw's).
Object* fighter14_spawn_piece(Fighter* fighter, uint8_t sub_kind, uint8_t item);
// The illusion (kind 143) of the top super: a shot record that takes the fighter's hits,
// mirrored about the opponent; never counted as a projectile.
Fighter* fighter14_spawn_bind_shot(Fighter* fighter);
// An echo (kind 136) of source (the fighter or its illusion); variant 1 turned half about.
Object* fighter14_spawn_echo(Fighter* source, Fighter* fighter, uint8_t variant);
