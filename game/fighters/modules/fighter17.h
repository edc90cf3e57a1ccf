#pragma once
// Fighter 17's module, and the steps fighter 31's module runs on its own record: the shared
// steps read the numbers of the fighter that runs them (fighter17_data_of), never 17's alone.
// Game fiber only; every routine takes a Fighter (or an Object) of game memory.

#include "game/fighters/engine.h"
#include "game/fighters/modules/module_list.h"
#include <stdint.h>

struct Fighter;
struct Object;

// The descriptor row and the module (its row and its object kinds: 159-164 effect objects,
// 165-168 the shots) that modules.def registers.
extern const FighterDescriptor fighter17_descriptor;
extern const FighterModule fighter17_module;

// The numbers the shared steps read, by strength (light, medium, heavy).
struct Fighter17Speeds {
    int32_t first, second; // Fixed16
};
struct Fighter17Data {
    uint16_t punch_distances[3];    // standing punch: the far form at Fighter.distance or above
    uint16_t kick_distances[3];     // standing kick: the same
    Fighter17Speeds rise_speeds[3]; // move 0: speed_x, speed_y
    Fighter17Speeds rush_speeds[3]; // move 4's slides: speed_x, accel_x
    int32_t leap_speeds[3];         // move 4's third part: speed_x
    uint8_t run_times[3];           // move 5: the frames of the run
    uint8_t run_grab_entry;         // move 5's grab: this throw entry plus the strength
};
// The data of the fighter that runs a shared step: fighter 31's for character 31, else 17's.
const Fighter17Data& fighter17_data_of(Fighter* fighter);

// Slot 0: Fighter.armed 1 and the two part objects (kinds 157 and 158).
void fighter17_setup(Fighter* fighter);
// Slot 1: face the opponent, wait out the slow frames, the win animation by
// Fighter.win_pose_draw (its odd ones with three held poses after), the pose's end mark.
void fighter17_win_pose(Fighter* fighter);
// Slot 2: the intros, their own against fighters 16 and 10 (each waiting on the opponent's
// signal, or for the opponent to have left its intro); against any other the winner side stands
// at once.
void fighter17_intro_pose(Fighter* fighter);
// Slot 3 (also fighter 31's, on its own distances): the standing and crouching normals, with the
// standing medium punch's chain into attack 33.
void fighter17_ground_attack(Fighter* fighter);
// Slot 4 of fighters 17 and 31: the light jump kick with back alone is attack 30, any other the
// common air attack.
void fighter17_jump_attack_start(Fighter* fighter);
// Slot 5: the supers (6, 7), the command grab (3), the specials (5, 0, 1), the rush (4, and its
// follow-ups while it runs), the taunt (2) and the guard counter (8), in that order.
void fighter17_command_check(Fighter* fighter);
// Slot 6: whether the computer's planned move may start now.
int fighter17_cpu_move_ready(Fighter* fighter);
// Slot 7 (a computer's too): the moves' steps by Fighter.move_number (0-8) and r3; a held
// opponent placed after every step of moves 3, 5 and 6.
void fighter17_special_steps(Fighter* fighter);
// Slot 9 (also fighter 31's): the throw, the thrower placed at a cue 2 and the victim otherwise.
void fighter17_throw_steps(Fighter* fighter);

// The rush's command, both forms (fighter 31's check runs it too): while move 4 runs, a match
// (directions by facing, no permission test) asks for the next part and takes the new punch's
// strength; otherwise a match that may start begins move 4. 1 when move 4 began.
int fighter17_rush_command(Fighter* fighter);

// The shared move tables: move 0 (the rise), 1 (the projectile) and 6 (the grab super).
extern const FighterRoutine fighter17_rise_steps[5];
extern const FighterRoutine fighter17_shot_steps[3];
extern const FighterRoutine fighter17_grab_super_steps[9];
// Move 4's steps: the start, the first part, the second (its computer rule wait_timer 2) and the
// third, the leap.
void fighter17_rush_start(Fighter* fighter);
void fighter17_rush_first(Fighter* fighter);
void fighter17_rush_second(Fighter* fighter);
void fighter17_rush_leap(Fighter* fighter);
// Move 5's steps but its grab (step 6): the start, the run's start, the chase, the catch and
// the finish; fighter17_run_grab is step 6 with the running fighter's grab entry.
void fighter17_run_start(Fighter* fighter);
void fighter17_run_begin(Fighter* fighter);
void fighter17_run_chase(Fighter* fighter);
void fighter17_run_catch(Fighter* fighter);
void fighter17_run_grab(Fighter* fighter);
void fighter17_run_finish(Fighter* fighter);
// The taunt's start: r3 + 1, attacking 0, crouching 0, the taunt's gift, animation (2, 9).
void fighter17_taunt_start(Fighter* fighter);
// The landing of the rise: y only, one step, and on landing r3 + 1, on the floor, attacking 0,
// the landing sound and stars, animation (2, animation).
void fighter17_land_step(Fighter* fighter, uint32_t animation);

// The effect objects (list 0): type 0 the take-off pair (kind 159, numbers 1 behind and 2 in
// front), 1 kind 160 (number 5), 2 kind 161 (number 4), 3 kind 162 (number 6); another type
// makes nothing, and so does an empty pool.
void fighter17_effect_burst(Fighter* fighter, uint8_t type);
// One effect object of the fighter: kind, number (its object animation) and layer (drawn_with:
// 0 just behind the fighter, 1 just in front); null with the pool empty.
Object* fighter17_spawn_effect(Fighter* fighter, uint32_t kind, uint8_t number, uint8_t drawn_with);
// A spark (kind 164, number 3) at (dx, dy) from the fighter (dx toward its back), in layer
// drawn_with; a layer above 1, or the pool empty, makes nothing.
Object* fighter17_spark(Fighter* fighter, uint8_t drawn_with, int16_t dx, int16_t dy);
// The shot of index 0 (kind 165, the projectile) or 1 (kind 166, the super's), uncounted: the
// caller counts a shot made. Fighter.projectile names it, or none with the shot pool full.
Fighter* fighter17_shoot(Fighter* fighter, uint8_t index);
// A catching shot (kind 167) at a shot's place, with its owner, strength and facing; number
// picks its animation. Uncounted; the owner's Fighter.projectile names it (none with the pool
// full).
Fighter* fighter17_catch_shot(Fighter* shot, uint8_t number);
