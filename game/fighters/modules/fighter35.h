#pragma once
// Fighter 35's module. Game fiber only; every routine takes a Fighter of game memory.

#include "game/fighters/engine.h"
#include "game/fighters/modules/module_list.h"
#include <stdint.h>

struct Fighter;
struct Object;

// The descriptor row and the module (its row and its object kinds: 100 the part picture, 101
// super 5's object, 102 the thrown-back shot) that modules.def registers.
extern const FighterDescriptor fighter35_descriptor;
extern const FighterModule fighter35_module;

// Slot 0: the part object of kind 100 that shows the picture of the fighter's frames; nothing
// with the object pool empty.
void fighter35_setup(Fighter* fighter);
// Slot 1: face the opponent, wait out the slow frames, the win animation by
// Fighter.win_pose_draw, a wait of the first cue's frames, the pose's end mark.
void fighter35_win_pose(Fighter* fighter);
// Slot 2: the intros against fighters 4 and 39 and the plain one (none for the winner side).
void fighter35_intro_pose(Fighter* fighter);
// Slot 3: the normals by posture and button, then the frame voice.
void fighter35_ground_attack(Fighter* fighter);
// Slot 4: the jump's normal, the frame voice's mark cleared first.
void fighter35_jump_attack_start(Fighter* fighter);
// Slot 5: supers 6 and 5, specials 3, 4, 0, 1 (not while a shot is out) and 2, the taunt (7),
// the guard counter (8).
void fighter35_command_check(Fighter* fighter);
// Slot 6: whether the computer's planned move may start now.
int fighter35_cpu_move_ready(Fighter* fighter);
// Slot 7: the moves' steps by Fighter.move_number (0-8) and r3.
void fighter35_special_steps(Fighter* fighter);
// Slot 9: the punch and the kick throw, with the victim placed after every step.
void fighter35_throw_steps(Fighter* fighter);

// The frame voice: the sound of byte 12 of the current frame, played once as the frame comes up
// (Fighter.voiced_frame holds the frame's reference; 0 while the byte is 0).
void fighter35_frame_voice(Fighter* fighter);
// The picture update of the part object (kind 100): byte 18 of the owner's frame chooses the
// object animation shown (0 hides it).
void fighter35_part_picture(Object* part);
