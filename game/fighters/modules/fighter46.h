#pragma once
// Fighter 46's module, and the steps and shot routines fighter 25 runs as fighter 46's own (its
// tables point at the shared steps below, on its own record and with its own shot kind; the
// steps name neither kind). Game fiber only; every routine takes a record of game memory.

#include "game/fighters/engine.h"
#include "game/fighters/modules/module_list.h"
#include <stdint.h>

struct Fighter;
struct Object;

// The descriptor row and the module (its row and its object kinds: 228 the knock-out picture,
// 229 the slide's pieces, 230 the shots) that modules.def registers.
extern const FighterDescriptor fighter46_descriptor;
extern const FighterModule fighter46_module;

// ---- The slots.

// Slot 0: armed, the opponent's team member of now kept, and the part object of kind 227.
void fighter46_setup(Fighter* fighter);
// Slot 1: face the opponent, wait out the slow frames, the last-win pose or the timed one.
void fighter46_win_pose(Fighter* fighter);
// Slot 2: the intro (none for the winner side), a human's and a computer's.
void fighter46_intro_pose(Fighter* fighter);
// Slot 3: the standing normals by distance and the crouching ones.
void fighter46_ground_attack(Fighter* fighter);
// Slot 5: supers 12 and 13, move 1, supers 7 and 9, the four dash forms, moves 3, 2, 4, the air
// dive, move 0, the taunt, move 8 and the guard counter, in that order.
void fighter46_command_check(Fighter* fighter);
// Slot 6: whether the computer's planned move may start now (a dash also takes its form).
int fighter46_cpu_move_ready(Fighter* fighter);
// Slot 7: the moves' steps by Fighter.move_number (0-17) and r3.
void fighter46_special_steps(Fighter* fighter);
// Slot 9: the ground throws and the air throw, with the victim placed after every step.
void fighter46_throw_steps(Fighter* fighter);

// ---- Spawners and the shots' helpers.

// A shot of kind 230 (variants 0-2 and 4-6), counted in Fighter.projectiles and named by
// Fighter.newest_shot; Fighter.projectile names it, or none with the shot pool full (then
// nothing is made or counted and newest_shot keeps its value).
Fighter* fighter46_spawn_shot(Fighter* fighter, uint8_t variant);
// Type 0: the knock-out picture (kind 228, object list 2); types 1-6: a piece of kind 229
// (list 0) whose init runs at once. A type past 6, or the pool empty, makes nothing (null).
Object* fighter46_spawn_effect(Fighter* fighter, uint8_t type);
// A shot's vanish (the first part of variants 0 and 1's end): routine level 1 + 1, the count
// given back (fighter_shot_release), boxed animation n, the newest-shot link let go, and the
// owner's scale doubled.
void fighter46_shot_vanish(Fighter* shot, uint32_t n);
// The shot 72 ahead (toward the shot's facing) and 52 up of the owner, in the owner's scale.
void fighter46_place_at_owner(Fighter* shot, Fighter* owner);

// ---- Steps fighter 25's tables name (by fighter 46's move and step).

// The shot spawner of the module whose step runs (fighter46_spawn_shot, fighter25_spawn_shot):
// the steps that make a shot take it, so that they name no shot kind.
typedef Fighter* (*Fighter46ShotSpawn)(Fighter* fighter, uint8_t variant);
// Move 0 step 1: standing at the animation's end, else a step and the shot (variant 0) at cue 2.
void fighter46_shot_release(Fighter* fighter, Fighter46ShotSpawn spawn);
// Move 1 step 3: step 4 at the animation's end, else a step and the shot (variant 1) at cue 1.
void fighter46_charged_release(Fighter* fighter, Fighter46ShotSpawn spawn);
// Move 2 step 1: a step, and at cue 2 step 2 and the reflector (variant 2).
void fighter46_reflector_release(Fighter* fighter, Fighter46ShotSpawn spawn);
// Move 4 step 0 and super 7 step 0: the rush's speed and frames by strength (level).
void fighter46_rush_start(Fighter* fighter);
void fighter46_wall_rush_start(Fighter* fighter);
// Super 7 steps 8 and 11: the hit (a blast, variant 5, at level 2) and the last throw with its
// blast.
void fighter46_wall_rush_hit(Fighter* fighter, Fighter46ShotSpawn spawn);
void fighter46_wall_rush_throw(Fighter* fighter, Fighter46ShotSpawn spawn);

// Super 7's carry and drag: off cue frames the flight, on the floor with the floor-shake toggle
// (Fighter.fighter25_bounce), and the landing into the slide (animation (2, 40)).
void fighter46_drag_motion(Fighter* fighter);
// fighter46_dash_motion, the dash's step, is in module_steps (fighter 45's teleport runs it too).
// The climb of the rising kicks (moves 3 and 11, super 9): one step of the animation, and on
// frames without a cue airborne and the move (toward the facing, or with object_move by the
// speeds as they are); 1 once speed_y is 0 or less (the top).
int fighter46_climb(Fighter* fighter, int object_move);
// Move 1 step 0's part both fighters share: r3 + 1, the count and the level cleared, the meter
// gain of 4 and animation (2, 3).
void fighter46_charge_start(Fighter* fighter);
// Move 1 step 1: at the animation's end step 2 and the charge animation (2, 4).
void fighter46_charge_begin(Fighter* fighter);
// Move 1 step 2's count: one frame of holding, the level up every period frames (animation
// (2, 4 + level)), the third level refused as a forced release. 1 when the charge is released
// (the punch of the move's strength let go, or forced); a computer releases at once at level 0.
int fighter46_charge_count(Fighter* fighter, uint8_t period);
// Move 1's release: r3 3, attack_strength the level, attacking 1 and animation (2, 7).
void fighter46_charge_release(Fighter* fighter);
// Move 2 step 2: steps while Fighter.newest_shot names a shot, then step 3 and the closing
// animation (2, 11 + strength).
void fighter46_reflector_wait(Fighter* fighter);
// Move 3 step 2: the fall toward the facing and the landing into (2, 20 + strength).
void fighter46_rising_kick_fall(Fighter* fighter);
// Move 4 steps 1 to 6: the rush, the grab into the carry at 10.0 to the screen edge or for 120
// frames, and the throw.
void fighter46_rush_run_in(Fighter* fighter);
void fighter46_rush(Fighter* fighter);
void fighter46_rush_carry(Fighter* fighter);
void fighter46_rush_throw(Fighter* fighter);
// Move 6 step 1: the dive's take-off at cue 2.
void fighter46_dive_take_off(Fighter* fighter);
// Super 7 steps 1-7, 9 and 10: the flash, its end, the run-in, the rush, the carry and the turn
// and drag back.
void fighter46_wall_rush_flash(Fighter* fighter);
void fighter46_wall_rush_run_in(Fighter* fighter);
void fighter46_wall_rush(Fighter* fighter);
void fighter46_wall_rush_carry(Fighter* fighter);
void fighter46_wall_rush_turn(Fighter* fighter);
void fighter46_wall_rush_drag(Fighter* fighter);

// Whole moves fighter 25 runs step for step: super 9 (the rising super kick), the taunt (move
// 10), the guard counter's jumping kick (move 11), and the throws (the ground throws and the air
// throw, by r3).
extern const FighterRoutine fighter46_super_kick_steps[8];
extern const FighterRoutine fighter46_taunt_steps[2];
extern const FighterRoutine fighter46_counter_steps[4];
extern const FighterRoutine fighter46_ground_throw_steps[3];
extern const FighterRoutine fighter46_air_throw_steps[2];

// ---- Shot steps fighter 25's kind runs (routine level 0: 0 init, 1 main, 2 end).

// Variant 0's main: the flight by speed_x, ended off screen (hidden) or once the owner no
// longer plays.
void fighter46_projectile_main(Object* object);
// The inits of variants 0, 2 and 4 at a scale of the owner's: the projectile (scale x the
// owner's), the reflector (growing from share x the owner's) and the dive's aura (boxed
// animation n, scale x the owner's).
void fighter46_projectile_start(Fighter* shot, Fighter* owner, float scale);
void fighter46_reflector_start(Fighter* shot, Fighter* owner, float share);
void fighter46_aura_start(Fighter* shot, Fighter* owner, uint32_t animation, float scale);
// The aura's way out while its dive has ended or its owner is hit: hidden, the newest-shot link
// let go, the count and Fighter.projectile given back, and straight on to its free slot.
void fighter46_aura_let_go(Fighter* shot);
// Variant 1: its init (the owner's own scale) and main (strength + 1 hits, a 2-frame pause
// after each).
void fighter46_charged_init(Object* object);
void fighter46_charged_main(Object* object);
// Variant 2's parts (fighter46_reflector_step and _end run them): its growth by share x the
// owner's scale a frame for 10 frames (then exactly 10 x share x it), ended early when the owner
// is hit or connects; its hold; its shrink after the end's first part.
void fighter46_reflector_grow(Fighter* shot, Fighter* owner, float share);
void fighter46_reflector_hold(Fighter* shot, Fighter* owner);
void fighter46_reflector_shrink(Object* object);
// The reflector's end, first part: the shrink's 20 frames from scale x the owner's, animation 9,
// the owner's sound 43 when it connected, the newest-shot link let go.
void fighter46_reflector_end_start(Fighter* shot, float scale);
// The kind routines' steps at a module's own scale: variant 0's init at SCALE x the owner's;
// variant 0 and 1's end (the vanish of the module, then played out); variant 2's init, main
// (the hit freeze, then the growth by SHARE or the hold) and end (the shrink from SCALE x the
// owner's); variant 4's init with boxed animation N at SCALE x the owner's.
typedef void (*Fighter46Vanish)(Fighter* shot, uint32_t n);
void fighter46_projectile_end(Object* object, Fighter46Vanish vanish, uint32_t n);
void fighter46_reflector_step(Fighter* shot, Fighter* owner, float share);
void fighter46_reflector_end(Object* object, float scale);
template <float SCALE> void fighter46_projectile_init(Fighter* shot, Fighter* owner) {
    fighter46_projectile_start(shot, owner, SCALE);
}
template <Fighter46Vanish VANISH, uint32_t N> void fighter46_projectile_end_with(Object* object) {
    fighter46_projectile_end(object, VANISH, N);
}
template <float SHARE> void fighter46_reflector_init(Fighter* shot, Fighter* owner) {
    fighter46_reflector_start(shot, owner, SHARE);
}
template <float SHARE> void fighter46_reflector_main(Fighter* shot, Fighter* owner) {
    fighter46_reflector_step(shot, owner, SHARE);
}
template <float SCALE> void fighter46_reflector_end_at(Object* object) {
    fighter46_reflector_end(object, SCALE);
}
template <uint32_t N, float SCALE> void fighter46_aura_init(Fighter* shot, Fighter* owner) {
    fighter46_aura_start(shot, owner, N, SCALE);
}
// Variant 4's end (the count and the link given back).
void fighter46_aura_end(Object* object);
// The variant-4 re-arm after a hit: the pause, then armed as one that never hits again.
int fighter46_aura_rearm(Fighter* shot);
// Variant 5: init, main and end of the blast.
void fighter46_blast_init(Object* object);
void fighter46_blast_main(Object* object);
void fighter46_blast_end(Object* object);
