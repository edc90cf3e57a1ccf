#pragma once
// Fighter 2's module. Its slot 0 is fighter02_setup (module_steps.h), which fighters 6 and 22
// share. Game fiber only; every routine takes a Fighter of game memory.

#include "game/fighters/engine.h"
#include "game/fighters/modules/module_list.h"
#include <stdint.h>

struct Fighter;

// The descriptor row and the module (its row and its object kinds: 110 the intro object, 111
// the shots) that modules.def registers.
extern const FighterDescriptor fighter02_descriptor;
extern const FighterModule fighter02_module;

// A shot of kind 111 (Object.number = variant: 0 the projectile, 1 the super's hit object)
// through the modules' shot spawn; null with the shot pool full (nothing counted,
// Fighter.projectile none).
Fighter* fighter02_spawn_projectile(Fighter* fighter, uint8_t variant);
// Slot 1: face the opponent, wait out the slow frames, the win animation by
// Fighter.win_pose_draw (or the finishing one), then the pose's end mark.
void fighter02_win_pose(Fighter* fighter);
// Slot 2: the intro by the opponent's fighter number.
void fighter02_intro_pose(Fighter* fighter);
// The intros' three-animation script from animation base of bank 0, each next one after the
// wait of the sound-table row its frame cue names; stands at the end.
void fighter02_intro_sequence(Fighter* fighter, uint32_t base);
// Slot 3: the ground normals by posture and button, and the air normals of posture 2.
void fighter02_ground_attack(Fighter* fighter);
// Slot 4: the stomp (medium kick, down held) and the punch with a follow-up (heavy punch from
// a jump with a direction), else the engine's default air attacks.
void fighter02_jump_attack_start(Fighter* fighter);
// Slot 5: supers 3 and 5, specials 2, 0 and 4, the taunt, then the guard counter.
void fighter02_command_check(Fighter* fighter);
// Slot 6: whether the computer's planned move may start now.
int fighter02_cpu_move_ready(Fighter* fighter);
// Slot 7: the moves' steps by Fighter.move_number and r3.
void fighter02_special_steps(Fighter* fighter);
// Slot 9: the punch, kick and air throws, with the victim placed after every step.
void fighter02_throw_steps(Fighter* fighter);
