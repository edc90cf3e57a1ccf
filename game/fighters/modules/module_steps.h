#pragma once
// The standard steps the fighter modules' step tables share (each written once and pointed at
// from many tables), the modules' bounded table reads and the one shot spawn and release that
// every module's named spawner and end steps use. Game fiber only.
#include "game/fighters/engine.h"
#include <stdint.h>

struct Object;

// ---- Standard steps of the fighter's own tables.

// r3 + 1, then fighter_start_attack (12 + Fighter.attack_strength): the crouching punch choice.
void fighter_crouch_punch_choice(Fighter* fighter);
// r3 + 1, then fighter_start_attack (15 + Fighter.attack_strength): the crouching kick choice.
void fighter_crouch_kick_choice(Fighter* fighter);
// At the animation's end (bit 0x80 of Fighter.animation_flags, tested before stepping)
// fighter_return_to_crouch, else one step of the animation.
void fighter_step_then_crouch(Fighter* fighter);

// ---- Standard steps of the object kinds.

// The usual end slot: the object's routine level 0 (Object.substate) + 1, then obj_free.
void obj_step_free(Object* object);
// The hiding end slot: routine level 0 + 1 and Object.active 0, so that the object is hidden
// and runs its free slot on the next frame.
void obj_step_hide_end(Object* object);
// A boxed object's main step (a shot record): one step of its boxed animation; at its end
// routine level 0 + 1 and routine level 1 (Object.stage) 0.
void obj_step_boxed_until_end(Object* object);
// The usual free slot of shots: the shot inactive, then obj_free_shot.
void obj_step_free_shot(Object* object);

// ---- Bounded table reads (a state or a replay can carry any byte in the record).

// The log-once mark of one module table: a file-level record of the module (zero-initialised,
// no constructor), named as the table in the log line.
struct ModuleTableLog {
    const char* name;
    uint8_t logged;
};
// Logs the table's one line the first time an index past its end is met.
void fighter_table_index_refused(ModuleTableLog* log, uint32_t index, uint32_t count, const char* what);

// Runs entry index of a routine table of count entries; an index past the end or a null entry
// runs nothing (logged once for the table).
void fighter_run_table(const FighterRoutine* table, uint32_t count, uint32_t index, ModuleTableLog* log,
                       Fighter* fighter);

// Entry index of a value table, the index clamped to the last entry (logged once).
template <typename T, uint32_t N>
T fighter_table_value(const T (&table)[N], uint32_t index, ModuleTableLog* log) {
    if (index < N) return table[index];
    fighter_table_index_refused(log, index, N, "the last entry is used");
    return table[N - 1];
}

// The four slots an object kind dispatches by its routine level 0 (Object.substate).
typedef void (*ObjectStep)(Object* object);
struct ObjectStepTable {
    ObjectStep init, main, end, free;
};
// Runs the slot of the object's routine level 0; a level past 3 or an empty slot runs nothing
// (logged once for the table).
void obj_run_step_table(const ObjectStepTable* table, Object* object, ModuleTableLog* log);
// Runs entry Object.stage (routine level 1) of a table of count object steps, bounded as above.
void obj_run_stage(const ObjectStep* table, uint32_t count, Object* object, ModuleTableLog* log);

// ---- Small helpers of the modules' steps.

// A speed given for a fighter facing right, turned toward the facing (faces_right 0 or 1).
inline int32_t fighter_toward_facing(int faces_right, int32_t speed) {
    return faces_right ? speed : -speed;
}
// Float pixels times a scale as a Fixed16 distance.
inline int32_t fighter_scaled_pixels(float amount, float scale) {
    return int32_t(amount * scale * 65536.0f);
}
// A Fixed16 place moved by a distance; the add wraps as the game's 32-bit one does.
inline int32_t fighter_fixed_add(int32_t place, int32_t distance) {
    return int32_t(uint32_t(place) + uint32_t(distance));
}
// x moved by whole pixels toward the fighter's facing.
void fighter_nudge_forward(Fighter* fighter, int32_t pixels);
// The attack strength as a table index 0-2 (a state can carry any byte): another byte reads as
// the heavy one, logged once on log.
uint32_t fighter_strength_index(Fighter* fighter, ModuleTableLog* log);
// The fighter an object's (or shot's) owner link names, null when it is not one of the two.
Fighter* fighter_object_owner(Object* object);

// A module's move directory: one step table a move number, run by r3.
struct FighterMoveTable {
    const FighterRoutine* steps;
    uint32_t count;
    ModuleTableLog* log; // the move's own log-once mark
};
// Runs the step of the fighter's move (Fighter.move_number, r3); a move number past the
// directory (logged once on directory_log) or a step past the move's table runs nothing.
void fighter_run_move(const FighterMoveTable* moves, uint32_t count, ModuleTableLog* directory_log,
                      Fighter* fighter);

// ---- Shots.

// The shot of a module's spawner: a shot record from obj_alloc_shot with Object.routine =
// kind, the owner link (parent) = the fighter, the fighter's character and side, number =
// variant, collides 1, draw group 2, and the fighter's owner_side, custom_combo_time,
// attack_strength and current_ratio_extra. The fighter's projectiles + 1 and projectile = the
// shot; with the pool full nothing is made, the count stays and projectile is none. Returns
// the shot (a record of the shot pool in the Fighter layout) or null.
Fighter* fighter_shot_spawn(Fighter* fighter, uint32_t kind, uint8_t variant);
// The count given back at a shot's end: the owner's projectiles - 1 and its projectile none;
// when the opponent took the shot over (projectile_taken) the opponent's count instead, its
// projectile cleared only when it is this shot. A count is never taken below 0; a shot whose
// owner link is not one of the two fighters gives nothing back (logged once).
void fighter_shot_release(Fighter* shot);
// The owner check of a shot kind's routine: when the shot's character is no longer its
// owner's (a team change brought the next member), the shot is freed at once and 1 returned;
// else 0.
int fighter_shot_owner_gone(Fighter* shot);
// The fighter of a shot's owner link, or null when it is not one of the two fighters.
Fighter* fighter_shot_owner(Fighter* shot);
