#pragma once
// Fighter 38's module: a fighter of crystal shots. Its move 6 swings two shots around it (kept in
// Fighter.crystal_bits), move 7 fires a charged shot out of that super, move 8 dives again and
// again from the air. Game fiber only; every routine takes a Fighter of game memory.

#include "game/fighters/engine.h"
#include "game/fighters/modules/module_list.h"
#include <stdint.h>

struct Fighter;
struct Object;

// The descriptor row and the module (its row and its object kinds: 259 the effects, 260 the
// shots) that modules.def registers.
extern const FighterDescriptor fighter38_descriptor;
extern const FighterModule fighter38_module;

// Slot 0: both Fighter.crystal_bits slots cleared, then the two part objects that follow it.
void fighter38_setup(Fighter* fighter);
// Slot 1: face the opponent, wait out the slow frames, the win animation by
// Fighter.win_pose_draw, the pose's end mark.
void fighter38_win_pose(Fighter* fighter);
// Slot 2: its intro (another against fighter 11; none for the winner side otherwise).
void fighter38_intro_pose(Fighter* fighter);
// Slot 3: the normals by posture and button: the lunging kick, the close medium punch's
// follow-up into it, and the dive kick (posture 2).
void fighter38_ground_attack(Fighter* fighter);
// Slot 4: the dive kick (medium kick, down held, a forward jump, more than 32 up), else the
// engine's jump attacks.
void fighter38_jump_attack_start(Fighter* fighter);
// Slot 5: supers 6 and 8, the follow-up 7 inside super 6, specials 1, 5, 2, 0, 4 and 3, the
// taunt (9), the guard counter (10).
void fighter38_command_check(Fighter* fighter);
// Slot 6: whether the computer's planned move may start now.
int fighter38_cpu_move_ready(Fighter* fighter);
// Slot 7: the moves' steps by Fighter.move_number (0-10) and r3; move 6 holds while either of
// its swinging shots is in hit-stop.
void fighter38_special_steps(Fighter* fighter);
// Slot 9: the ground throw (punch or kick) or the air throw, the victim placed after every step.
void fighter38_throw_steps(Fighter* fighter);

// Move 7's charge step (a: the flash's offset, 4 in the air, -4 on the ground): the charged
// shot at the cue, the flash, then the hold; 1 on the frame it lets go (r3 + 1).
int fighter38_flash_hold(Fighter* fighter, int32_t a);
// An effect object of kind 259 of a variant (0-13) and its argument, at the fighter's place;
// null with the object pool empty.
Object* fighter38_spawn_effect(Fighter* fighter, uint8_t variant, uint8_t argument);
// A shot of kind 260 of a variant (0-4), counted and kept in Fighter.newest_shot; null with
// the shot pool full (Fighter.projectile is then none, newest_shot kept).
Fighter* fighter38_spawn_shot(Fighter* fighter, uint8_t variant);
// The live swinging shot of slot i (0 or 1) of Fighter.crystal_bits: null when the slot is
// empty or names no shot of this fighter's still out.
Fighter* fighter38_crystal_shot(Fighter* fighter, int i);
