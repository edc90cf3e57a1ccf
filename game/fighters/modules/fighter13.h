#pragma once
// Fighter 13's module, and the steps and shot routines other modules run as fighter 13's own:
// fighter 15 points its tables at the shared steps below, and the boss built on this fighter
// reuses the shot rows and the shots' main step. Game fiber only; every routine takes a record
// of game memory.

#include "game/fighters/engine.h"
#include "game/fighters/modules/module_list.h"
#include <stdint.h>

struct Fighter;
struct ModuleTableLog;
struct Object;

// The descriptor row and the module (its row and its object kinds 74-85) that modules.def
// registers.
extern const FighterDescriptor fighter13_descriptor;
extern const FighterModule fighter13_module;

enum : uint32_t {
    FIGHTER13_FIRST_SHOT_KIND = 74, // kinds 74-78: the five shot groups
    FIGHTER13_SHOT_GROUPS = 5,
};

// ---- The slots.

// Slot 0: the two objects that follow the fighter for the round (kind 85, then kind 84).
void fighter13_setup(Fighter* fighter);
// Slot 1: face the opponent, wait out the slow frames, win animation 44 + its table's entry
// for Fighter.win_pose_draw, then the end mark with the glow (kind 80) at the cue.
void fighter13_win_pose(Fighter* fighter);
// Slot 2: the intro (none for the winner side), by r3.
void fighter13_intro_pose(Fighter* fighter);
// Slot 3: the normals by posture and button; posture 2 is the dive kick.
void fighter13_ground_attack(Fighter* fighter);
// Slot 4: the dive kick (medium kick, forward jump, down held, more than 80 up), else the
// engine's jump attacks.
void fighter13_jump_attack_start(Fighter* fighter);
// Slot 5: the top super (move 11), supers 9, 5 and 7, the four teleports, specials 0, 14, 10,
// 1/4, 2/3 and 13, the taunt (12), then the guard counter (6).
void fighter13_command_check(Fighter* fighter);
// Slot 6: whether the computer's planned move may start now.
int fighter13_cpu_move_ready(Fighter* fighter);
// Slot 7: the moves' steps by Fighter.move_number (0-15) and r3.
void fighter13_special_steps(Fighter* fighter);
// Slot 9: the throw (punch and kick), with the victim placed after every step.
void fighter13_throw_steps(Fighter* fighter);

// A shot of kind 74 + the variant's group (variants 0-10: groups 0, 1, 2, 2, 2, 3, 3, 3, 4,
// 4, 4) through the modules' counted spawn; a variant past 10 makes nothing (logged once).
// Null with the shot pool full (nothing counted, Fighter.projectile none).
Fighter* fighter13_spawn_projectile(Fighter* fighter, uint8_t variant);
// The grab of the leap's follow-up in the air: forward or back held (by position), the opponent
// away from the walls and throw entry base + strength standing in reach; then the hold, its
// sound, speed_y and accel_y as given, r3 = step, speed_x 2.0 toward the facing, animation
// (2, animation) and the thrower placed. 1 when it took hold.
int fighter13_air_grab(Fighter* fighter, uint8_t base, uint8_t step, int32_t speed_y, int32_t accel_y,
                       uint32_t animation);

// ---- Steps other modules run as fighter 13's (named by the move and step of fighter 13's
// tables they are).

// The standing kick's choice (step 0) by the module's three distances (reach, logged on
// reach_log past its end) and the module's strength_log: r3 + 1 and attack 6 + 2 x strength,
// one more at or beyond the strength's distance.
void fighter13_kick_choice(Fighter* fighter, const uint16_t (&reach)[3], ModuleTableLog* reach_log,
                           ModuleTableLog* strength_log);
// The dive kick's step (posture 2 step 1): a step of the animation; the motion unless the frame
// carries a cue; on landing fighter_enter_landing with its sound and small impact stars.
void fighter13_dive_kick_step(Fighter* fighter);
// The rising attack's start (move 0 step 0) from the module's launch table by strength
// (speed_x, speed_y for facing right; the strength read through fighter_strength_index on the
// module's strength_log): r3 + 1, accel_x -0.5, accel_y -0.375, mirrored, the meter gain of 4
// and animation (2, strength).
void fighter13_rise_launch(Fighter* fighter, const int32_t (&launch)[3][2], ModuleTableLog* strength_log);
// The taunt's step (move 12 step 1): at the animation's end fighter_return_to_stand; at a frame
// cue the cue is cleared and the stage shakes (stage_shake kind shake); a step.
void fighter13_taunt_step(Fighter* fighter, uint8_t shake);
// The command check's first tests as fighter 13 makes them, on fighter 13's lists: the
// five-press top super (move 11, its first test), the air super, supers 5 and 7, the four
// teleport forms and the rising attack (its tests 2 to 6), and the projectile, the shot and the
// hop specials (moves 10, 1/4 and 2/3, its tests 8 to 10). 1 when one started.
int fighter13_check_sequence_super(Fighter* fighter);
int fighter13_check_supers_and_teleports(Fighter* fighter);
int fighter13_check_shots_and_hops(Fighter* fighter);
// The rising attack (move 0): step 1, once the cue is 0 the take-off (r3 + 1 and the jump's
// start), then a step of the animation; step 2, the flight until speed_x has come to 0.
void fighter13_rise_take_off(Fighter* fighter);
void fighter13_rise_climb(Fighter* fighter);
// The hop (move 2) step 3: the fall and its landing into animation (0, 17).
void fighter13_hop_land(Fighter* fighter);
// The dashing leap (move 7): step 1, the flash at the cue (-15, 54); step 3, the rise while
// speed_x runs; step 4, until speed_y turns negative.
void fighter13_leap_flash(Fighter* fighter);
void fighter13_leap_rise(Fighter* fighter);
void fighter13_leap_top(Fighter* fighter);
// The teleport (move 8): step 1, its start frames (x by the cue as signed pixels) into step 2
// at the animation's end; step 2, the travel by Fighter.direction until the wall it goes to
// (Fighter.pass_through set) or speed_x down to 2.25 (kicks) or 3.0 (punches); step 3, the
// stand after 10 frames.
void fighter13_teleport_start(Fighter* fighter);
void fighter13_teleport_travel(Fighter* fighter);
void fighter13_teleport_stand(Fighter* fighter);
// The top super's start (step 0): r3 + 1, Fighter.direction the facing, attacking 0, strength 2,
// the super paid and animation (2, animation).
void fighter13_grab_dash_begin(Fighter* fighter, uint32_t animation);
// The top super (move 11): step 1, the flash at the cue (-13, 101) and the dash's speed; step
// 2, its end with the dash's 48 frames and 4-frame delay; step 4, the grab's hold before the
// finish; step 7, the failed dash's stand.
void fighter13_grab_dash_flash(Fighter* fighter);
void fighter13_grab_dash_flash_end(Fighter* fighter);
void fighter13_grab_hold(Fighter* fighter);
void fighter13_grab_dash_stand(Fighter* fighter);
// The throw's step 1, the grab at the cue (entry 62 for a punch throw, 63 for a kick throw);
// its step 2 is the kit's fighter_end_turn_then_stand.
void fighter13_throw_grab(Fighter* fighter);

// ---- Routines fighter 15 runs with its own values.

// One teleport form of the command check: list on command record `record`, the two-button test
// (two kicks or two punches) and the special's permission; then the special's mark, facing the
// opponent, Fighter.direction toward the opponent (forward) or away from it, move_number = move,
// attacking 0, the strength taken from the record, attack_is_kick as the form and strength 0.
// 1 when it started.
int fighter13_teleport_form(Fighter* fighter, uint16_t move, uint32_t record, const uint16_t* list, int kicks,
                            int forward);
// The teleport's step 0: r3 + 1, cancel_blocked 1, attacking 0, speed_x 8.0 (kicks) or 11.5
// with accel_x -0.1875, the after-images and animation (2, animation).
void fighter13_teleport_begin(Fighter* fighter, uint32_t animation);
// The top super's dash (step 3): its 48 frames, the 4-frame delay, the move, the failed dash at
// the wall or at the end (r3 = 7, a wait of 8), and the grab of throw entry grab_entry (83 for
// fighters 13 and 15) into animation (2, grab_animation) held for hold frames.
void fighter13_grab_dash_run(Fighter* fighter, uint32_t grab_animation, int16_t hold,
                             uint8_t grab_entry = 83);
// The top super's finish (step 5): while Fighter.action_timer_2 runs, every fourth frame a spark
// (two draws) and a hit of entry first_entry + a drawn 0 or 1; at its end r3 + 1, a step, the
// opponent's reaction_extra 1 (and, with snap_opponent, the opponent on its floor), a last
// spark, the held grab of entry hold_entry (83 for fighters 13 and 15) and both fighters shown:
// then 1 (the caller ends the move by the knock-out), else 0.
int fighter13_grab_finish_hits(Fighter* fighter, int32_t first_entry, uint32_t hold_entry = 83,
                               int snap_opponent = 0);
// The knock-out screen (an object on list 2): its init with Object.timer = timer, and its place
// each frame (the owner check, draw group 7 one below the owner with its look, x at the screen's
// scroll and y above the owner's floor by above_floor and half the shake): the owner, or null
// when the object was freed.
void fighter13_knockout_screen_start(Object* object, int16_t timer);
Fighter* fighter13_knockout_screen_place(Object* object, int16_t above_floor);

// ---- What the boss built on this fighter runs as fighter 13's own.

// Step `step` of fighter 13's move `move` as its own move directory runs it (the victim placing
// of the top super's steps included); a move or a step past the directory runs nothing (logged
// once). As a step of another module's table: fighter13_step<7, 2>.
void fighter13_run_step(Fighter* fighter, uint32_t move, uint32_t step);
template <uint32_t MOVE, uint32_t STEP> void fighter13_step(Fighter* fighter) {
    fighter13_run_step(fighter, MOVE, STEP);
}
// Fighter 13's steps that make a shot, with the spawner of the module that runs them (fighter
// 13's own: fighter13_spawn_projectile): move 1 step 1, at a cue variant 0; move 10 step 2, at
// a cue variant 2 + strength; move 5 step 3, at each cue variant 5 + strength, standing at the
// animation's end; move 9 step 2, at cue 1 variant 8 + strength and a wait of 8.
typedef Fighter* (*Fighter13Spawn)(Fighter* fighter, uint8_t variant);
void fighter13_shot_at_cue(Fighter* fighter, Fighter13Spawn spawn);
void fighter13_many_hits_release(Fighter* fighter, Fighter13Spawn spawn);
void fighter13_burst_fire(Fighter* fighter, Fighter13Spawn spawn);
void fighter13_air_super_release(Fighter* fighter, Fighter13Spawn spawn);
// Move 9 step 3: after the wait the recoil (speed_y 7.25, speed_x 1.0 backward); then the
// module's landing check (1 when it landed and ended the step), else at the animation's end
// r3 + 1, attacking 0 and animation (0, 51).
void fighter13_air_super_recoil(Fighter* fighter, FighterAnswer landed);
// The shots' init from the group's row: marks, hits, box set, animation, speeds by facing, the
// place ahead and up of the parent (float_offset: the offset added to x in float pixels and
// truncated once, in place of the truncated offset added), the parent's look, a life of 180.
void fighter13_shot_init(Fighter* shot, Fighter* parent, uint32_t group, int float_offset);
// Kind 85's routine (the part drawn behind the fighter for the round, named by its frames'
// byte 18), and kind 84's main step (the front part shown while the frame's byte 12 is set).
void fighter13_back_part(Object* object, uint32_t kind);
void fighter13_front_part_main(Object* object);

// ---- The shots' rows and main step, and the knock-out screen's main step.

// A shot group's constant row: the projectile marks, projectile_live_a, the hit-count rule (1:
// health = strength; 2: health = 2 x strength + 3; else 0), the boxed animation base (+
// strength), the speeds by strength (facing right) and the offset ahead and up (pixels x the
// fighter's scale).
struct Fighter13ShotRow {
    uint8_t marks, live, hit_rule, animation_base;
    int32_t speeds[3][2];
    float ahead, up;
};
static_assert(sizeof(Fighter13ShotRow) == 36, "Fighter13ShotRow");
// The row of group = the shot's kind minus the running module's first shot kind; a group past
// the five reads the last (logged once).
const Fighter13ShotRow* fighter13_shot_row(uint32_t group);
// The shots' main step (routine level 0 = 1): the hit freeze, the 2-frame pause and re-arm
// after a hit that left hits, the end off screen, after its life or below the owner's floor
// (with its sound), then the boxed animation's step and the move by its speeds.
void fighter13_shot_main(Object* object);
// The knock-out screen's main step (an object at level 0 = 1): Object.timer counts down to 0,
// then the object ends (hidden) once GameState.clock_hold is 0.
void fighter13_knockout_screen_main(Object* object);
