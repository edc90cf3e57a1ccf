#pragma once
// The fighter modules' kit: everything two modules share, written once. A module is its own
// two files and one line of modules.def (module_list.h): fighterNN.cpp includes this header and
// the engine's headers it calls, keeps its routines and tables in an anonymous namespace and
// ends with its slot routines (fighterNN_ and the slot's name), its descriptor row and its one
// exported FighterModule:
//
//   #include "game/fighters/modules/fighterNN.h"
//   #include "game/fighters/modules/module_steps.h"
//   namespace {
//   ModuleTableLog strength_log{"fighter NN's strengths", 0};
//   // Move 0: down, down-forward, forward + any punch; not while a shot of its is out.
//   const uint16_t shot_command[] = {DOWN, DOWN_FORWARD, STEP_THEN_BUTTON | FORWARD, PUNCHES};
//   void shot_release(Fighter* fighter) {            // step 1: at a cue, the shot
//       if (!fighter_step_to_cue(fighter)) return;
//       next(fighter);
//       fighter_shot_spawn(fighter, SHOT_KIND, 0);
//   }
//   const FighterRoutine move0[] = {fighter_start_special_step<13, &strength_log>, shot_release,
//                                   fighter_step_then_stand};
//   FighterMovesLog moves_log{"fighter NN", 0, 0};
//   const FighterMove moves[] = {fighter_move(move0)};
//   void shot_kind(Object* object, uint32_t) {...}    // fighter_shot_owner_gone, obj_run_step_table
//   const FighterModuleKind kinds[] = {{SHOT_KIND, shot_kind}};
//   } // namespace
//   void fighterNN_command_check(Fighter* fighter) {
//       cmd_check_special(fighter, 0, shot_command, 1, cmd_take_punch_strength);
//   }
//   FIGHTER_MOVE_AND_THROW_SLOTS(NN)                 // slots 7 and 9 from `moves`, `throw_steps`
//   ...                                               // the other slots the row names
//   const FighterDescriptor fighterNN_descriptor =
//       FIGHTER_DESCRIPTOR(NN, fighter_slot_empty, fighter_start_normal_attack, nullptr, nullptr, nullptr);
//   const FighterModule fighterNN_module = fighter_module(NN, &fighterNN_descriptor, kinds);
//
// game/fighters/modules/tests/dummy_module.cpp is a whole small module written so. Its tests
// derive from KitModuleTest (game/testkit/kit_module_test.h); its round runs in the determinism
// test of every registered module by its line alone.
//
// Every table a byte of game memory indexes is run through the bounded runners below (an index
// past the end runs nothing, or reads the last entry, and is logged once a table); a shot or an
// object links only to its owner's Fighter record; a random draw is matchobj_random's, made the
// same on every run. Game fiber only; every routine takes records of game memory.
#include "game/fighters/engine.h"
#include "game/fighters/fighter_specials.h"
#include "game/fighters/fighter_throws.h"
#include "game/fighters/fighter_views.h"
#include "runtime/objects.h"
#include "runtime/records.h"
#include <stdint.h>
#include <string.h>

struct CommandInput;
struct Object;
struct CommandInput;

// ---- The short names every module's steps use (with fv, a record's view, from
// game/fighters/fighter_views.h).

// r3 (routine level 3, the move's step) set to step, or one up.
inline void go(Fighter* fighter, uint8_t step) {
    fv(fighter)->state[3] = step;
}
inline void next(Fighter* fighter) {
    ++fv(fighter)->state[3];
}

// ---- Button and direction words (Fighter.buttons, buttons_by_position, held_for_moves).

enum : uint16_t {
    UP = 0x1,
    DOWN = 0x2,
    FORWARD = 0x4, // the way the fighter faces (buttons) or toward the opponent (by position)
    BACK = 0x8,
    UP_FORWARD = UP | FORWARD,
    DOWN_FORWARD = DOWN | FORWARD,
    UP_BACK = UP | BACK,
    DOWN_BACK = DOWN | BACK,
    DIRECTIONS = 0xF,
    LIGHT_KICK = 0x10,
    MEDIUM_KICK = 0x20,
    HEAVY_KICK = 0x40,
    KICKS = 0x70,
    LIGHT_PUNCH = 0x100,
    MEDIUM_PUNCH = 0x200,
    HEAVY_PUNCH = 0x400,
    PUNCHES = 0x700,

    // The parts of a command step word besides its direction or buttons (the matchers' bits,
    // game/fighters/command.h). A list is its direction words, the last one with
    // STEP_THEN_BUTTON, then the button word: {DOWN, DOWN_FORWARD, STEP_THEN_BUTTON | FORWARD,
    // PUNCHES}. Charge data begins with its frames (60) and the charge direction
    // (STEP_ANY | BACK); mash data is the buttons counted, then two windows and counts, all
    // plain numbers.
    STEP_ANY = 0x1000,         // a direction word: any of the directions of its nibble
    STEP_THEN_BUTTON = 0x2000, // the last direction word: the next word holds the buttons
    STEP_NEVER = 0x4000,       // a button word that never completes (the held-button steps)
    STEP_ALL_THREE = 0x8000,   // a button word: all three punches or all three kicks of it
};

// ---- The descriptor row.

// The row of module NN (two digits): slots 1-3, 5-7 and 9 are its own fighterNN_win_pose,
// _intro_pose, _ground_attack, _command_check, _cpu_move_ready, _special_steps and
// _throw_steps; slot 0 (setup), slot 4 (jump_attack_start) and the slots that may be empty
// (8 cpu_special_steps, 10 reset_inputs, 11 lose_pose: nullptr for none) are given:
//   const FighterDescriptor fighter06_descriptor = FIGHTER_DESCRIPTOR(
//       06, fighter02_setup, fighter_start_normal_attack_grounding, nullptr, nullptr, nullptr);
#define FIGHTER_DESCRIPTOR(nn, setup, jump_attack_start, cpu_special_steps, reset_inputs, lose_pose)         \
    FighterDescriptor {                                                                                      \
        setup, fighter##nn##_win_pose, fighter##nn##_intro_pose, fighter##nn##_ground_attack,                \
            jump_attack_start, fighter##nn##_command_check, fighter##nn##_cpu_move_ready,                    \
            fighter##nn##_special_steps, cpu_special_steps, fighter##nn##_throw_steps, reset_inputs,         \
            lose_pose                                                                                        \
    }

// ---- Bounded tables (a state or a replay can carry any byte in the record).

// The log-once mark of one module table: a file-level record of the module (zero-initialised,
// no constructor), named as the table in the log line ("fighter 2's throws").
struct ModuleTableLog {
    const char* name;
    uint8_t logged;
};
// Logs the table's one line the first time an index past its end is met.
void fighter_table_index_refused(ModuleTableLog* log, uint32_t index, uint32_t count, const char* what);

// Runs entry index of a routine table of count entries; an index past the end or a null entry
// runs nothing (logged once for the table). The array form counts the table itself:
//   fighter_run_table(throw_steps, fv(fighter)->state[3], &throw_steps_log, fighter);
void fighter_run_table(const FighterRoutine* table, uint32_t count, uint32_t index, ModuleTableLog* log,
                       Fighter* fighter);
template <uint32_t N>
void fighter_run_table(const FighterRoutine (&table)[N], uint32_t index, ModuleTableLog* log,
                       Fighter* fighter) {
    fighter_run_table(table, N, index, log, fighter);
}

// Entry index of a value table, the index clamped to the last entry (logged once).
template <typename T, uint32_t N>
T fighter_table_value(const T (&table)[N], uint32_t index, ModuleTableLog* log) {
    if (index < N) return table[index];
    fighter_table_index_refused(log, index, N, "the last entry is used");
    return table[N - 1];
}

// The attack strength (Fighter.attack_strength, or a shot's) as a table index 0-2: another
// byte reads as the heavy one, logged once on log.
uint32_t fighter_strength_index(Fighter* fighter, ModuleTableLog* log);

// A module's move directory: one step table a move number (Fighter.move_number), run by r3.
// Build its entries with fighter_move, FIGHTER_NO_MOVE for a number without steps:
//   const FighterMove moves[] = {fighter_move(move0), FIGHTER_NO_MOVE, fighter_move(move2)};
struct FighterMove {
    const FighterRoutine* steps;
    uint32_t count;
};
template <uint32_t N> constexpr FighterMove fighter_move(const FighterRoutine (&steps)[N]) {
    return FighterMove{steps, N};
}
constexpr FighterMove FIGHTER_NO_MOVE = {nullptr, 0};
// The log-once marks of a directory, named by its fighter ("fighter 2"): one for a move number
// past the directory ("fighter 2's moves has no entry 9 ..."), one a move for a step past its
// table ("fighter 2's move 3 has no entry 12 ..."; moves from 63 up share the last mark).
struct FighterMovesLog {
    const char* fighter;
    uint8_t logged;
    uint64_t moves_logged;
};
// Runs the step of the fighter's move (Fighter.move_number, r3); a move number past the
// directory, a move without steps or a step past the move's table runs nothing (logged once).
void fighter_run_move(const FighterMove* moves, uint32_t count, FighterMovesLog* log, Fighter* fighter);
template <uint32_t N>
void fighter_run_move(const FighterMove (&moves)[N], FighterMovesLog* log, Fighter* fighter) {
    fighter_run_move(moves, N, log, fighter);
}

// A module's normals (slot 3, _ground_attack) by the attack posture (Fighter.attack_posture):
// 0 standing and 1 crouching set Fighter.crouching to the posture and run r3 of the posture's
// punch or kick table (Fighter.attack_is_kick); 2 runs air every frame (the jump's normals);
// a posture past 2 runs nothing (logged once on log, as an index past a table is):
//   const FighterNormals normals = {fighter_move(stand_punch_steps), fighter_move(stand_kick_steps),
//                                   fighter_move(crouch_punch_steps), fighter_move(crouch_kick_steps),
//                                   fighter_air_steer_step};
//   void fighterNN_ground_attack(Fighter* fighter) { fighter_run_normals(normals, &ground_log, fighter); }
struct FighterNormals {
    FighterMove stand_punch, stand_kick, crouch_punch, crouch_kick;
    FighterRoutine air;
};
void fighter_run_normals(const FighterNormals& normals, ModuleTableLog* log, Fighter* fighter);
// The same for a module whose every non-zero posture crouches (its slot 4 starts the jump's
// normals): posture 0 sets Fighter.crouching 0 and runs the standing tables, any other posture
// crouching 1 and the crouching tables (normals.air is not used).
void fighter_run_ground_normals(const FighterNormals& normals, ModuleTableLog* log, Fighter* fighter);
// Command input record n (0-23) of the fighter's move inputs.
CommandInput* fighter_move_input(Fighter* fighter, uint32_t n);

// A module's answers to the computer (slot 6, _cpu_move_ready): one byte a move number of what
// the computer needs before it starts the move. The checks run in the order below and the first
// that fails answers 0; the super checks come last, since fighter_meter_super_at_strength takes
// the meter's level when it answers 1:
//   const uint8_t cpu_ready[] = {READY_ON_GROUND, READY_STOPS_ATTACK | READY_ON_GROUND,
//                                READY_ON_GROUND | READY_NO_SHOT, READY_ON_GROUND | READY_SUPER,
//                                READY_NEVER};
//   int fighterNN_cpu_move_ready(Fighter* fighter) {
//       return fighter_cpu_ready(cpu_ready, &cpu_ready_log, fighter);
//   }
enum : uint8_t {
    READY_NEVER = 0,           // the computer never starts it (a row of no checks)
    READY_ANY_TIME = 0x01,     // no check
    READY_STOPS_ATTACK = 0x02, // Fighter.attacking cleared first, whatever the answer
    READY_ON_GROUND = 0x04,    // Fighter.airborne 0
    READY_IN_AIR = 0x08,       // Fighter.airborne not 0
    READY_NO_SHOT = 0x10,      // Fighter.projectiles 0 (no shot of the fighter's out)
    READY_SUPER = 0x20,        // fighter_meter_super_at_strength
    READY_TOP_SUPER = 0x40,    // fighter_meter_allows_top_super
};
// The answer for the fighter's move (Fighter.move_number) by its row; a move number past the
// rows answers 0 (logged once on log).
int fighter_cpu_ready(const uint8_t* rows, uint32_t count, ModuleTableLog* log, Fighter* fighter);
template <uint32_t N> int fighter_cpu_ready(const uint8_t (&rows)[N], ModuleTableLog* log, Fighter* fighter) {
    return fighter_cpu_ready(rows, N, log, fighter);
}

// The four slots an object kind dispatches by its routine level 0 (Object.substate).
typedef void (*ObjectStep)(Object* object);
struct ObjectStepTable {
    ObjectStep init, main, end, free;
};
// Runs the slot of the object's routine level 0; a level past 3 or an empty slot runs nothing
// (logged once for the table).
void obj_run_step_table(const ObjectStepTable* table, Object* object, ModuleTableLog* log);
// Runs entry Object.stage (routine level 1) of a table of count object steps, bounded as above;
// the array form counts the table itself.
void obj_run_stage(const ObjectStep* table, uint32_t count, Object* object, ModuleTableLog* log);
template <uint32_t N> void obj_run_stage(const ObjectStep (&table)[N], Object* object, ModuleTableLog* log) {
    obj_run_stage(table, N, object, log);
}

// ---- Standard steps of the fighter's own tables.

// r3 + 1, then fighter_start_attack (12 + strength) for strengths 0-2: the crouching punch
// choice. Another strength byte (a state can carry any) starts nothing.
void fighter_crouch_punch_choice(Fighter* fighter);
// r3 + 1, then fighter_start_attack (15 + strength): the crouching kick choice, as above.
void fighter_crouch_kick_choice(Fighter* fighter);
// At the animation's end (bit 0x80 of Fighter.animation_flags, tested before stepping)
// fighter_return_to_crouch, else one step of the animation.
void fighter_step_then_crouch(Fighter* fighter);
// The same test before the step, standing at the end: fighter_return_to_stand.
void fighter_stand_at_end(Fighter* fighter);
// An intro's last step, tested before the step: at the animation's end the intro is over
// (levels (1, 0, 0, 0), Fighter.in_intro 0, animation (0, 0)), else one step of it.
void fighter_end_intro_at_end(Fighter* fighter);
// The plain intro's start: the fighter whose side won the last round stands at once
// (fighter_return_to_stand, no intro), any other fighter_pose_anim_36.
void fighter_plain_intro_start(Fighter* fighter);
// A win pose's hold: while Fighter.action_timer is above 0 it counts down with a step of the
// animation; then fighter_step_mark_pose_end (a count a loaded state left at 0 or below has
// run out).
void fighter_hold_then_mark_pose_end(Fighter* fighter);
// An intro's step that does nothing while GameState.intros_held is set:
//   const FighterRoutine intro[] = {intro_start, fighter_unless_intros_held<intro_wait>, ...};
int fighter_intros_held(void); // whether GameState.intros_held is set
template <FighterRoutine STEP> void fighter_unless_intros_held(Fighter* fighter) {
    if (!fighter_intros_held()) STEP(fighter);
}

// The usual start (step 0) of a special: r3 + 1, fighter_meter_gain (4), animation (2, base +
// strength), the strength read through fighter_strength_index (logged once on log).
void fighter_start_special(Fighter* fighter, uint32_t base, ModuleTableLog* log);
// The usual start of a super: r3 + 1, animation (2, base + level) (the level in
// Fighter.attack_strength, read as above), fighter_meter_pay_super.
void fighter_start_super(Fighter* fighter, uint32_t base, ModuleTableLog* log);
// The two as step 0 of a move table: fighter_start_special_step<13, &strength_log>.
template <uint32_t BASE, ModuleTableLog* LOG> void fighter_start_special_step(Fighter* fighter) {
    fighter_start_special(fighter, BASE, LOG);
}
template <uint32_t BASE, ModuleTableLog* LOG> void fighter_start_super_step(Fighter* fighter) {
    fighter_start_super(fighter, BASE, LOG);
}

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

// ---- The fighter's poses and set-up.

// Slot 1 of a module whose win pose is the usual one, by r3: 0 fighter_next_face_opponent,
// 1 fighter_next_unless_slowed, 2 choose (the module's: r3 + 1 and its win animation),
// 3 fighter_step_mark_pose_end; a later step runs nothing (logged once on log).
void fighter_run_win_pose(Fighter* fighter, FighterRoutine choose, ModuleTableLog* log);

// The taunt test a module writes out: cmd_taunt_pressed and fighter_may_start_special, then
// fighter_mark_special_start, move_number = move and the fighter faces the opponent (attacking
// stays as the mark set it); 1 when it started.
int fighter_check_taunt_as_marked(Fighter* fighter, uint16_t move);

// Slot 2 of a module whose intro has variants, by r3: at 0 choose runs (it sets r3 + 1 and
// the variant in Fighter.number and answers 1, or ends the intro, standing at once, and answers
// 0); then at once, and on every later frame at r3 1, the variant's routine
// variants[Fighter.number] (a number past the table runs nothing, logged once on variants_log).
// A later r3 runs nothing (logged once on steps_log).
void fighter_run_intro(Fighter* fighter, FighterAnswer choose, const FighterRoutine* variants, uint32_t count,
                       ModuleTableLog* steps_log, ModuleTableLog* variants_log);
template <uint32_t N>
void fighter_run_intro(Fighter* fighter, FighterAnswer choose, const FighterRoutine (&variants)[N],
                       ModuleTableLog* steps_log, ModuleTableLog* variants_log) {
    fighter_run_intro(fighter, choose, variants, N, steps_log, variants_log);
}

// Slot 9 of a module: its throw's step table by r3 (fighter_run_table), then throw_place_victim
// after every step.
void fighter_run_throw_steps(const FighterRoutine* steps, uint32_t count, ModuleTableLog* log,
                             Fighter* fighter);
template <uint32_t N>
void fighter_run_throw_steps(const FighterRoutine (&steps)[N], ModuleTableLog* log, Fighter* fighter) {
    fighter_run_throw_steps(steps, N, log, fighter);
}
// Slot 9 of a module with a ground throw table and an air punch throw table (the air throw by
// Fighter.attack_posture not 0): the table by r3, then throw_place_victim. An air kick throw has
// no steps (no row of the game's throw table should give one); it would hold the victim for ever,
// so the fighter stands (fighter_return_to_stand releases the victim), logged once on kick_log.
void fighter_run_ground_or_air_throw(const FighterRoutine* ground, uint32_t ground_count,
                                     const FighterRoutine* air, uint32_t air_count, ModuleTableLog* log,
                                     ModuleTableLog* kick_log, Fighter* fighter);
template <uint32_t G, uint32_t A>
void fighter_run_ground_or_air_throw(const FighterRoutine (&ground)[G], const FighterRoutine (&air)[A],
                                     ModuleTableLog* log, ModuleTableLog* kick_log, Fighter* fighter) {
    fighter_run_ground_or_air_throw(ground, G, air, A, log, kick_log, fighter);
}
// Slot 9 of a module with a punch throw table and a kick throw table (Fighter.throw_kind 0 and
// 1): the kind's table by r3; another kind runs nothing (logged once on kinds_log); then
// throw_place_victim in either case.
void fighter_run_punch_or_kick_throw(const FighterRoutine* punch, uint32_t punch_count,
                                     const FighterRoutine* kick, uint32_t kick_count,
                                     ModuleTableLog* steps_log, ModuleTableLog* kinds_log, Fighter* fighter);
template <uint32_t P, uint32_t K>
void fighter_run_punch_or_kick_throw(const FighterRoutine (&punch)[P], const FighterRoutine (&kick)[K],
                                     ModuleTableLog* steps_log, ModuleTableLog* kinds_log, Fighter* fighter) {
    fighter_run_punch_or_kick_throw(punch, P, kick, K, steps_log, kinds_log, fighter);
}

// Slots 7 and 9 of module NN as most modules write them, after its tables (in the same
// namespace as they): fighterNN_special_steps runs the move directory `moves` (fighter_run_move,
// `moves_log`), fighterNN_throw_steps the throw table `throw_steps` (fighter_run_throw_steps,
// `throw_steps_log`). A module whose slots do more writes them itself.
//   FIGHTER_MOVE_AND_THROW_SLOTS(06)
#define FIGHTER_MOVE_AND_THROW_SLOTS(nn)                                                                     \
    void fighter##nn##_special_steps(Fighter* fighter) {                                                     \
        fighter_run_move(moves, &moves_log, fighter);                                                        \
    }                                                                                                        \
    void fighter##nn##_throw_steps(Fighter* fighter) {                                                       \
        fighter_run_throw_steps(throw_steps, &throw_steps_log, fighter);                                     \
    }

// Slot 0 of fighters 2, 6 and 22: makes the one part object of kind 112 that follows the
// fighter (fighter_attach_part_kind112: list 0, the fighter its parent, its character and
// side); nothing when the object pool is empty.
void fighter02_setup(Fighter* fighter);

// ---- The animation, step by step.

// One step of the animation (anim_step_fighter); then 1 when the frame carries a cue
// (Fighter.frame_cue not 0) or the animation has ended (bit 0x80 of Fighter.animation_flags).
// The usual "step; at a cue ..." and "step; at the end ..." of a move's step:
//   if (!fighter_step_to_cue(fighter)) return;
int fighter_step_to_cue(Fighter* fighter);
int fighter_step_to_end(Fighter* fighter);
// Cue bit b (0-7) of the current frame: 1 when it is set, and it is cleared (acted on once).
int fighter_take_cue_bit(Fighter* fighter, int bit);
// The super flash on the cue byte, as two steps of a super: step the animation; at a cue r3 + 1,
// Fighter.super_flash 1 and effect_super_flash (back, up); returns 1 when the flash began.
int fighter_flash_at_cue(Fighter* fighter, int32_t back, int32_t up);
// Its end: step the animation; once frame_cue is 0 again r3 + 1, super_flash 0 and
// hit_set_stop_long; returns 1 when the flash ended (the caller's own end follows).
int fighter_flash_end(Fighter* fighter);
// The flash on the cue byte tested before the step: at a cue r3 + 1, Fighter.super_flash 1,
// effect_super_flash (back, up) and own sound `sound` (none below 0); then one step of the
// animation in either case.
void fighter_flash_before_step(Fighter* fighter, int32_t back, int32_t up, int sound);
// The two as steps of a move table: fighter_flash_step<-41, 14>, fighter_flash_end_step.
template <int32_t BACK, int32_t UP> void fighter_flash_step(Fighter* fighter) {
    fighter_flash_at_cue(fighter, BACK, UP);
}
inline void fighter_flash_end_step(Fighter* fighter) {
    fighter_flash_end(fighter);
}

// ---- Small helpers of the modules' steps.

// A speed given for a fighter facing right, turned toward the facing (faces_right 0 or 1).
inline int32_t fighter_toward_facing(int faces_right, int32_t speed) {
    return faces_right ? speed : -speed;
}
// Float pixels times a scale as a Fixed16 distance.
inline int32_t fighter_scaled_pixels(float amount, float scale) {
    return int32_t(amount * scale * 65536.0f);
}
// Whole pixels as a Fixed16 distance (the shift wraps as the game's does).
inline int32_t fighter_whole_pixels(int32_t pixels) {
    return int32_t(uint32_t(pixels) << 16);
}
// An object's or shot's view reach (how far past its place it still counts as in view) from
// its 32-bit word, in the record's byte order: 0x20201010 reaches 16, 16, 32, 32.
inline void fighter_set_view_reach(uint8_t* reach, uint32_t word) {
    memcpy(reach, &word, 4);
}
// A Fixed16 place moved by a distance; the add wraps as the game's 32-bit one does.
inline int32_t fighter_fixed_add(int32_t place, int32_t distance) {
    return int32_t(uint32_t(place) + uint32_t(distance));
}
// x moved by whole pixels toward the fighter's facing.
void fighter_nudge_forward(Fighter* fighter, int32_t pixels);
// The mark nudges of the fighters' steps: a non-zero Fighter.frame_mark (a signed byte) moves x
// by that many whole pixels toward the facing (forward) or against it (backward) and is
// cleared; the forward one answers 1 when the frame carried a mark.
int fighter_mark_nudge_forward(Fighter* fighter);
void fighter_mark_nudge_backward(Fighter* fighter);
// Speeds and accelerations (Fixed16), in the order the fighter tables give them.
struct FighterMotion {
    int32_t speed_x, accel_x, speed_y, accel_y;
};
void fighter_set_motion(Fighter* fighter, const FighterMotion& motion);
// The motion for a fighter facing right, then turned to its facing (fighter_mirror_speed_x).
void fighter_launch(Fighter* fighter, const FighterMotion& motion);
// On the floor, out of the air: airborne 0 and fighter_snap_to_floor.
void fighter_touch_down(Fighter* fighter);
// The opponent held by a grab: out of the air, not reacting (reaction_extra 0), not crouching.
void fighter_hold_opponent(Fighter* fighter);
// Whether the fighter's opponent is fighter number character.
int fighter_opponent_is(Fighter* fighter, uint8_t character);
// At a frame with a cue the cue is taken (cleared) and 1 returned; else 0.
int fighter_take_cue(Fighter* fighter);
// A jump's landing: on the floor (fighter_snap_to_floor, airborne 0), the landing sound (common
// 64, 65 after a super jump) and small impact stars at the fighter.
void fighter_land_on_floor(Fighter* fighter);
// Whether the fighter's levels are (1, r1, r2): (1, 0, 7) a special, (1, 0, 8) a super.
int fighter_levels_are(const Fighter* fighter, uint8_t r1, uint8_t r2);
// At the screen edge the fighter moves toward: Fighter.at_wall minus faces_right is 1.
int fighter_at_edge_ahead(Fighter* fighter);
// fighter_attack_step, then whether the attack still runs (it may have returned to stand).
int fighter_attack_step_runs(Fighter* fighter);
// The jump cancel of a connected hit: when Fighter.connected is 1 and jump_kind is 1 (a super
// jump was entered during the step) the opponent's juggle_count 0, airborne 1 and
// fighter_start_jump.
void fighter_jump_cancel(Fighter* fighter);
// The buttons pressed this frame by position (the pressed word of buttons_by_position).
uint16_t fighter_pressed_by_position(Fighter* fighter);
// Whether a move kept up by presses takes none this frame: the opponent's health is below 0, or
// GameState.not_fighting, controls_frozen or logic_paused is set.
int fighter_presses_held_off(Fighter* fighter);
// gsnd_own16 when the low bit of matchobj_random is 1, else gsnd_own17 (one draw).
void fighter_voice_own16_or_17(Fighter* fighter);
// The fighter an object's (or shot's) owner link names, null when it is not one of the two.
Fighter* fighter_object_owner(Object* object);

// ---- Effect objects of a fighter (list 0 of the object pool).

// An effect object of the fighter: obj_alloc (list 0, at the front) with Object.routine = kind,
// the owner link (parent) = the fighter, the fighter's character and side, number = variant and
// collides 1 (all else zero); null, and nothing made, when the pool is empty.
Object* fighter_object_spawn(Fighter* fighter, uint32_t kind, uint8_t variant);
// The owner check that begins every kind routine of a fighter's objects: frees the object
// (obj_free) and returns null when its owner link is not one of the two fighters or the owner's
// character is no longer the object's (another team member came in); else the owner.
Fighter* fighter_object_kept(Object* object);
// What an object takes from its owner every frame: the draw group, the draw order (the owner's
// plus order: -1 behind it, +1 in front), the draw flags (the owner's draw mode with flags_set)
// and the scale, with the colour: all four values (the animation rate and the tint) or, with
// rate_only, the animation rate as the first value alone.
struct FighterObjectLook {
    int8_t order;
    uint32_t flags_set;
    uint8_t rate_only;
};
void fighter_object_follow(Object* object, Fighter* owner, const FighterObjectLook& look);
// Whether an owner's objects hold still this frame: its opponent shows a super flash.
int fighter_flash_holds(Fighter* owner);
// The usual kind routine of a fighter's effect object: the owner check (fighter_object_kept),
// the look (fighter_object_follow), nothing more while the owner's opponent flashes, then the
// step of the object's routine level 0 from steps (obj_run_step_table).
void fighter_object_run_kind(Object* object, const FighterObjectLook& look, const ObjectStepTable* steps,
                             ModuleTableLog* log);
// The usual init of an effect object: routine level 0 + 1; the owner's graphics record; object
// animation n of the owner's table; draw mark 1; the owner's palette, facing, x, y (whole and
// fraction) and depth; blend source 4 and destination blend. Object.active is the caller's.
void fighter_object_start(Object* object, Fighter* owner, uint32_t n, uint8_t blend);
// The object at its owner's place: x, y (whole and fraction) and depth.
void fighter_object_take_place(Object* object, Fighter* owner);
// Object animation n (8-byte frames) of the owner's table; nothing when the table is missing.
void fighter_object_animation(Object* object, Fighter* owner, uint32_t n);
// Whether an object's animation has ended (bit 0x80 of its animation flags).
int fighter_object_animation_ended(Object* object);

// ---- Shots (records of the 32-entry shot pool, in the Fighter layout).

// How a module's spawner makes its shot. counted: the fighter's Fighter.projectiles + 1 when a
// record was free (an uncounted shot is a hit object that never bars the one-shot rule); link:
// LINK_FRONT (the shot runs, hits and draws before the older ones) or LINK_END of the shot list;
// draw_group: Object.draw_group; newest: Fighter.newest_shot = the shot when made.
struct FighterShotOptions {
    uint8_t counted = 1;
    uint8_t link = LINK_FRONT;
    uint8_t draw_group = 2;
    uint8_t newest = 0;
};
// A shot record from obj_alloc_shot with Object.routine = kind, the owner link (parent) = the
// fighter, the fighter's character and side, number = variant, collides 1, the options' draw
// group and the fighter's owner_side, custom_combo_time, attack_strength and
// current_ratio_extra; then, as the options say, the count and Fighter.newest_shot.
// Fighter.projectile = the shot, or none with the pool full (then nothing is made or counted and
// newest_shot keeps its value). Returns the shot or null.
Fighter* fighter_shot_spawn_with(Fighter* fighter, uint32_t kind, uint8_t variant,
                                 const FighterShotOptions& options);
// The common form: counted, at the front, draw group 2.
Fighter* fighter_shot_spawn(Fighter* fighter, uint32_t kind, uint8_t variant);
// The uncounted form (a hit object riding on a move, never barring the one-shot rule): at the
// front, draw group 2, Fighter.projectile = the shot or none.
Fighter* fighter_shot_spawn_uncounted(Fighter* fighter, uint32_t kind, uint8_t variant);
// The count given back at a shot's end: the owner's projectiles - 1 and its projectile none;
// when the opponent took the shot over (projectile_taken) the opponent's count instead, its
// projectile cleared only when it is this shot. A count is never taken below 0; a shot whose
// owner link is not one of the two fighters gives nothing back (logged once).
void fighter_shot_release(Fighter* shot);
// The end slot of an uncounted hit box that rides on a move: the owner's Fighter.projectile
// cleared when it still names the box, then obj_step_hide_end.
void fighter_hit_box_end(Object* object);
// The owner's Fighter.newest_shot cleared when it still names this shot (a shot's end).
void fighter_shot_forget_newest(Fighter* shot);
// The owner check of a shot kind's routine: when the shot's character is no longer its
// owner's (a team change brought the next member), the shot is freed at once and 1 returned;
// else 0.
int fighter_shot_owner_gone(Fighter* shot);
// A shot kind's routine that runs the step table of the shot's number (Object.number): nothing
// once fighter_shot_owner_gone has freed it; a number past the tables runs nothing (logged once
// on numbers_log); the table's levels bounded on steps_log:
//   void fighterNN_shot(Object* object, uint32_t) {
//       fighter_shot_run_by_number(object, shot_tables, &shot_numbers_log, &shot_log);
//   }
void fighter_shot_run_by_number(Object* object, const ObjectStepTable* tables, uint32_t count,
                                ModuleTableLog* numbers_log, ModuleTableLog* steps_log);
template <uint32_t N>
void fighter_shot_run_by_number(Object* object, const ObjectStepTable (&tables)[N],
                                ModuleTableLog* numbers_log, ModuleTableLog* steps_log) {
    fighter_shot_run_by_number(object, tables, N, numbers_log, steps_log);
}
// The same for a kind whose numbers below count all run one step table.
void fighter_shot_run_below(Object* object, const ObjectStepTable* steps, uint32_t count,
                            ModuleTableLog* numbers_log, ModuleTableLog* steps_log);
// The fighter of a shot's owner link, or null when it is not one of the two fighters.
Fighter* fighter_shot_owner(Fighter* shot);
// An object of the shot pool (the kind routines' argument) as the shot record it is.
inline Fighter* fighter_as_shot(Object* object) {
    return reinterpret_cast<Fighter*>(object);
}
// The usual first part of a shot's init: routine level 0 + 1 and the owner's graphics record;
// returns the owner (the kind routine has checked it).
Fighter* fighter_shot_start(Fighter* shot);
// A shot's init or main step (an ObjectStepTable slot) from a routine of the shot and its
// owner: the init's owner from fighter_shot_start, the main's from fighter_shot_owner.
//   void shot_main(Fighter* shot, Fighter* owner) {...}
//   const ObjectStepTable shot_steps = {fighter_shot_init_step<shot_init>, fighter_shot_step<shot_main>,
//                                       shot_end, obj_step_free_shot};
typedef void (*FighterShotStep)(Fighter* shot, Fighter* owner);
template <FighterShotStep STEP> void fighter_shot_init_step(Object* object) {
    Fighter* shot = fighter_as_shot(object);
    STEP(shot, fighter_shot_start(shot));
}
template <FighterShotStep STEP> void fighter_shot_step(Object* object) {
    Fighter* shot = fighter_as_shot(object);
    STEP(shot, fighter_shot_owner(shot));
}
// Boxed animation n (20-byte frames with hurt boxes) of the owner's table; nothing when the
// table is missing.
void fighter_shot_animation(Fighter* shot, Fighter* owner, uint32_t n);
// What a shot takes from its owner at its init: tint and animation rate 1.0, draw mode 0, the
// owner's scale, palette and facing, draw mark 1.
void fighter_shot_take_look(Fighter* shot, Fighter* owner);
// The draw of a glowing shot: view reach (Object.view_reach, how far past its place it still
// counts as in view) reach on all four sides, blend source 4 and destination 1.
void fighter_shot_glow(Fighter* shot, uint8_t reach);
// The shot placed ahead (toward the owner's facing) and up of its owner, in the owner's scale.
void fighter_shot_place(Fighter* shot, Fighter* owner, float ahead, float up);
// The same with each scaled product cut to whole pixels (fighters 3 and 5).
void fighter_shot_place_whole(Fighter* shot, Fighter* owner, float ahead, float up);
// A shot's way out: on to its end step (routine level 0 + 1), out of play (active 0) and out
// of the hit checks (collides 2).
void fighter_shot_finish(Fighter* shot);
// The re-arm of a shot that takes several hits, for its main step: after a hit that left hits
// (routine level 1 not 0, set by the hit resolution) the first frame sets routine level 2 = 1
// and Fighter.projectile_wait = pause and steps the boxed animation; later frames count the
// wait down, and once it has run out the shot is armed again: collides 1, routine levels
// (1, 0, 0, 0) and hit_select_box_set_row (box_set). Returns 1 while the re-arm runs (the main
// step does nothing else that frame), 0 for an armed shot (routine level 1 is 0).
int fighter_shot_rearm(Fighter* shot, uint8_t pause, int32_t box_set);
// The same for a main step that has already stepped the boxed animation this frame: the first
// frame of the pause does not step it again.
int fighter_shot_rearm_unstepped(Fighter* shot, uint8_t pause, int32_t box_set);
// The same as fighter_shot_rearm with the shot's first box row again (hit_select_box_set, not
// the row its health names) at the re-arm.
int fighter_shot_rearm_first_row(Fighter* shot, uint8_t pause, int32_t box_set);
// The re-arm of a hit box that rides with its owner, at once: after a hit (routine level 1 not
// 0) collides 1, health 255 and routine level 1 = 0, and 1 is returned; else 0.
int fighter_shot_rearm_at_once(Fighter* shot);

// ---- Command checks, effect objects and shot steps that several modules write alike.

// The command record of move n (Fighter.move_inputs, 24 records; the caller's n is a constant).
CommandInput* fighter_move_record(Fighter* fighter, uint32_t n);
// The top super a module writes out: its list on the move's own record, the top meter
// (fighter_meter_allows_top_super) and fighter_may_start_super; then the super's mark, the
// fighter faces the opponent, move_number = move, attacking 1, attack_strength 2 and all
// command records cleared. 1 when it started.
int fighter_check_top_super(Fighter* fighter, uint16_t move, const uint16_t* steps);
// A super on a charge (cmd_match_charge on the move's own record): the meter test given
// (fighter_meter_allows_super, or _top_super) and fighter_may_start_super; then the super's mark,
// the fighter faces the opponent, move_number = move and attacking 1 (the caller takes the
// level). 1 when it started.
int fighter_check_charge_super(Fighter* fighter, uint16_t move, const uint16_t* steps, FighterAnswer meter);
// A special with a ground and an air form on one record (ground_move's): the list's match, with
// no_projectile no shot of the fighter's out; on the ground fighter_may_start_special, the
// special's mark, facing the opponent and move ground_move; in the air cmd_air_special_allowed,
// the mark and move air_move (the facing kept); then attacking 1 and start on the record. 1 when
// it started.
int fighter_check_ground_or_air_special(Fighter* fighter, uint16_t ground_move, const uint16_t* steps,
                                        uint16_t air_move, int no_projectile, FighterMoveStart start);
// An effect object of the fighter as fighter_object_spawn makes it, on list `list` (0-9).
Object* fighter_object_spawn_in(Fighter* fighter, uint8_t list, uint32_t kind, uint8_t variant);
// A flying shot's main step after its hit freeze and re-arm: off screen it becomes inactive and
// ends; else its life (Fighter.action_timer) counts down and it ends on the frame the life was
// already 0 or below (ending: routine level 0 + 1 and levels 1-3 0); then, in every case, one
// step of its boxed animation and x by speed_x.
void fighter_shot_fly(Fighter* shot);
// Its first part alone, for a shot that does more between its step and its move: the view and
// the life tested and counted, the shot ending as above.
void fighter_shot_count_life(Fighter* shot);
// A shot's end by Object.stage: 0 gives the count back (fighter_shot_release), goes to stage 1
// and starts the boxed vanish animation; 1 steps it until it ends (obj_step_boxed_until_end);
// a later stage runs nothing (logged once on log).
void fighter_shot_end_vanishing(Object* object, uint32_t vanish, ModuleTableLog* log);

// ---- Move steps that several modules write alike.

// The air hop attack's start: r3 + 1, counts_as_crouching 1; while still rising (speed_y 0 or
// more) accel_y -0.125 when more than 40 pixels above floor_y, and speed_x gains 1.0, 1.5 or 2.0
// (by strength, an index 0-2) in the direction of travel (toward the facing while speed_x is 0);
// then accel_x 0, a meter gain of 4, action_timer 2 and animation (2, animation + strength).
void fighter_air_hop_start(Fighter* fighter, uint32_t animation, uint32_t strength);
// The hop's glide: at a frame cue the cue is cleared and action_timer - 1, and once it goes below
// 0, r3 + 1, speed_y -0.125, accel_y -0.375 and animation (2, animation); on other frames x moves
// by speed_x and the animation steps.
void fighter_hop_glide(Fighter* fighter, uint32_t animation);
// The glide's start: r3 + 1, attacking 0, speed_x 4.0 toward the facing with accel_x 0,
// cancel_blocked 1 and animation (2, animation + strength); its step (a move table's): at the
// animation's end the fighter stands, else x moves unless the frame carries a cue, and the
// animation steps.
void fighter_glide_start(Fighter* fighter, uint32_t animation, uint32_t strength);
void fighter_glide_step(Fighter* fighter);

// ---- Button words and the taunt's start, as fighters 24, 30 and 41 write them.

// The pressed and the changed word of Fighter.buttons (by facing).
uint16_t fighter_pressed_word(Fighter* fighter);
uint16_t fighter_changed_word(Fighter* fighter);
// The taunt's start: r3 + 1, attacking 0, crouching 0, fighter_taunt_meter_gift, animation
// (2, n); as step 0 of a move table fighter_start_taunt_step<6>.
void fighter_start_taunt(Fighter* fighter, uint32_t n);
template <uint32_t N> void fighter_start_taunt_step(Fighter* fighter) {
    fighter_start_taunt(fighter, N);
}

// ---- Steps more fighters' tables name: their routines as the fighters' own descriptions call
// them (each a step of a table, one frame's work).

// r3 + 1 and animation (0, n): the pose that opens an intro or a win.
void fighter_pose_anim_36(Fighter* fighter);
void fighter_pose_anim_80(Fighter* fighter);
void fighter_pose_anim_81(Fighter* fighter);
void fighter_pose_anim_82(Fighter* fighter);
void fighter_next_pose_anim_0(Fighter* fighter);
// Fighter.wait_timer counts down; when it was 1 or below (a loaded state can carry 0, which
// must not wait 65535 frames) r3 + 1; then one step of the animation.
void fighter_wait_timer_step(Fighter* fighter);
// At a frame with a cue r3 + 1 and throw_grab (4) (the air throw's grab); then one step.
void fighter_grab_on_cue_4(Fighter* fighter);
// fighter_move_and_land_test; not landed: one step of the animation; landed: on the floor,
// airborne 0, effect_impact_small (0, 0) and fighter_return_to_stand.
void fighter_land_then_stand(Fighter* fighter);
// One step; at the animation's end the fighter turns round and fighter_return_to_stand.
void fighter_step_turn_stand(Fighter* fighter);
// The last steps of moves, each testing the animation's end at its own time (merging two would
// move every move that ends in them by a frame): fighter_step_until_stand steps, then at the
// end fighter_return_to_stand (the frames of the engine's fighter_step_then_stand, which it
// runs); fighter_end_then_stand stands at the end, else steps; fighter_end_check_then_step
// stands at the end and steps in either case; fighter_step_until_crouch steps, then at the end
// fighter_return_to_crouch (fighter_step_then_crouch tests the end before it steps).
void fighter_step_until_stand(Fighter* fighter);
void fighter_end_then_stand(Fighter* fighter);
// As fighter_end_then_stand, turning round (faces_right flipped) before it stands.
void fighter_end_turn_then_stand(Fighter* fighter);
void fighter_end_check_then_step(Fighter* fighter);
void fighter_step_until_crouch(Fighter* fighter);
// fighter_attack_step; then, while the attack runs, the jump cancel of a hit that connected
// (fighter_jump_cancel: Fighter.connected 1, so a guarded attack, 255, does not cancel).
void fighter_medium_kick_jump_cancel(Fighter* fighter);
// The top super's start: r3 + 1, strength 2, fighter_meter_pay_super, animation (2, 32).
void fighter_pay_top_super(Fighter* fighter);
// A super's start: r3 + 1, fighter_meter_pay_super, animation (2, 46 + level), the level in
// Fighter.attack_strength read through fighter_strength_index.
void fighter_pay_super_anim46(Fighter* fighter);
// A special's start (fighter_start_special with base n, the number in the name): r3 + 1,
// fighter_meter_gain (4), animation (2, n + strength).
void fighter_begin_special_0(Fighter* fighter);
void fighter_begin_special_2(Fighter* fighter);
void fighter_begin_special_3(Fighter* fighter);
void fighter_begin_special_6(Fighter* fighter);
void fighter_begin_special_9(Fighter* fighter);
// The taunt's start: r3 + 1, attacking 0, crouching 0, fighter_taunt_meter_gift, animation
// (2, 0).
void fighter_begin_taunt(Fighter* fighter);
// A throw's first step: r3 + 1; a kick throw (Fighter.throw_kind not 0) animation (2, 2), a punch
// throw turns round and animation (2, 1). Its last: until the animation's end a step; at the end
// a punch throw turns back and fighter_return_to_stand.
void fighter_throw_begin(Fighter* fighter);
void fighter_throw_end_stand(Fighter* fighter);
// fighter_update_object_move; one step; on landing fighter_enter_landing, gsnd_common64_65 and
// effect_impact_small (0, 0).
void fighter_air_move_until_landing(Fighter* fighter);
// One step; once the frame's cue is 0: r3 + 1 and airborne 1 (fighter_lift_off_on_cue), or r3 + 1
// alone (fighter_step_until_cue_clear).
void fighter_lift_off_on_cue(Fighter* fighter);
void fighter_step_until_cue_clear(Fighter* fighter);
// The super flash at a frame of cue 2, tested before the step: at cue 2 r3 + 1,
// Fighter.super_flash 1 and effect_super_flash (back, up); then one step in either case.
void fighter_flash_at_cue_2(Fighter* fighter, int32_t back, int32_t up);
template <int32_t BACK, int32_t UP> void fighter_flash_at_cue_2_step(Fighter* fighter) {
    fighter_flash_at_cue_2(fighter, BACK, UP);
}

// Object and shot steps.
// Routine level 0 + 1: on to the object's next slot.
void obj_next_level(Object* object);
// One step of the object animation; at its end routine level 0 + 1.
void obj_step_until_end(Object* object);
// Until the object animation's end one step; at the end routine level 0 + 1 and obj_free.
void obj_play_out_and_free(Object* object);
// obj_free alone (a free slot that does nothing else).
void obj_free_only(Object* object);
// A shot's last animation, the end tested before the step: at the end routine level 0 + 1 and
// level 1 = 0; then one step of the boxed animation in either case (obj_step_boxed_until_end
// steps first). shot_play_out_hidden hides the shot (active 0) at the end as well.
void shot_play_out(Object* shot);
void shot_play_out_hidden(Object* shot);

// ---- Intros that wait for the opponent.

// Whether the opponent has given its intro's signal (its Fighter.action_timer_2 not 0) or has
// left its intro (Fighter.in_intro 0): an intro that waits for a signal the opponent's intro
// never gives (another intro, data without it) would otherwise hold the round for ever.
int fighter_opponent_signalled(Fighter* fighter);

// ---- The dash of fighters 46 and 45 and the teleport of fighter 13, and the chained punch of
// fighters 15 and 45.

// One frame of a dash's travel: x_fixed by speed_x toward larger x for Fighter.direction 1,
// toward smaller x for 0; the fighter faces the opponent; speed_x += accel_x. 1 when the dash
// ends: it is at the screen edge it runs to (at_wall 2 for direction 1, 1 for 0), which sets
// Fighter.pass_through 1, or speed_x is no longer above 2.25 (the kick form, attack_is_kick)
// or 3.0 (the punch form).
int fighter_dash_travel(Fighter* fighter);
// The dash's step (fighter 46's, the teleport's of fighter 45): fighter_dash_travel; at its end
// gsnd_common64_65 and fighter_return_to_stand, else one step of the animation.
void fighter46_dash_motion(Fighter* fighter);
// The close medium punch's step: one step of the animation; at its end fighter_return_to_stand.
// A human whose attack has connected chains into the heavy follow-up on a heavy punch (the one
// saved during the attack, Fighter.pressed_saved, taken once, else the one pressed now) with no
// direction held: r3 = 1, connected 0 and animation (3, animation).
void fighter_chain_punch_step(Fighter* fighter, uint32_t animation);
template <uint32_t ANIMATION> void fighter_chain_punch_step_to(Fighter* fighter) {
    fighter_chain_punch_step(fighter, ANIMATION);
}

// ---- The landing of an air attack a module writes out (the dive kicks of fighters 27 and 44).

// On the floor out of the crouch (crouching 0, fighter_touch_down); the saved press, the chain
// mark and attacking cleared, the super-jump record cleared and fighter_reset_action_state; then
// Fighter.wait_timer 7 when the jump was a small one (jump_kind 255, read before the reset,
// which clears it), else 0, and jump_kind 0: the engine's landing without its levels and
// animation.
void fighter_air_attack_touch_down(Fighter* fighter);
// The landing's wait after it (fighters 14 and 27): while Fighter.wait_timer is above 0 it counts
// down and nothing else happens; then a step of the animation, and at its end
// fighter_return_to_crouch while down is held, else fighter_return_to_stand.
void fighter_air_attack_landing_wait(Fighter* fighter);

// ---- The standing normals' choice by distance.

// Step 0 of a standing punch or kick table: r3 1; for strengths 0-2 attack base + 2 x strength,
// one more (the far attack) when Fighter.distance is at or beyond the strength's entry of the
// three distances; another strength byte (a state can carry any) starts nothing.
void fighter_close_far_choice(Fighter* fighter, uint32_t base, const uint16_t* distances);
// The same choice with a forward form: a medium press with forward held (Fighter.held_for_moves)
// starts forward_attack at any distance.
void fighter_close_far_choice_forward(Fighter* fighter, uint32_t base, const uint16_t* distances,
                                      uint32_t forward_attack);

// ---- The fall of fighters 43 and 0 and the top super that keeps the command records.

// The fall of a leap (fighter 43's leaps, fighter 0's rising attacks): fighter_move_y; on
// landing (fighter_landed) r3 + 1, airborne 0, on the floor, attacking 0, effect_impact_small
// (0, 0) and animation (2, animation); then one step of the animation in either case.
void fighter43_fall_step(Fighter* fighter, uint32_t animation);
// The launch of the rising attacks and guard counters of fighters 0 and 1: r3 + 1, speed_x and
// speed_y (given for facing right), accel_x -0.5 and accel_y -0.375, mirrored, animation
// (2, animation).
void fighter_rise_launch(Fighter* fighter, int32_t speed_x, int32_t speed_y, uint32_t animation);
// The top super as fighters 43 and 46 write it: the list's match on the move's own record, the
// top meter (fighter_meter_allows_top_super) and fighter_may_start_super; then the super's mark,
// the fighter faces the opponent, move_number = move, attacking 1 and attack_strength 2, the
// command records kept as they are (fighter_check_top_super clears them). 1 when it started.
int fighter_check_top_super_keeping_inputs(Fighter* fighter, uint16_t move, const uint16_t* steps);

// ---- The follow-up of a connected attack (fighters 15, 45 and 38).

// The press a follow-up reads while a human's attack has connected (Fighter.connected): the press
// saved during the attack (Fighter.pressed_saved, taken once: it is cleared), else the one
// pressed now (the pressed word of Fighter.buttons); 0 for a computer or an attack that has not
// connected.
uint16_t fighter_connected_press(Fighter* fighter);

// ---- A fighter's fade (fighter 5's teleport).

// Fighter.animation_rate (a float: the draw's fade value under draw mode 32) set to rate.
inline void fighter_set_rate(FighterView* f, float rate) {
    memcpy(&f->animation_rate, &rate, sizeof rate);
}

// ---- Countdowns, speeds and steps several fighters' moves write alike.

// A countdown that acts when it runs out: 1 once it was 1 or below (it is then 0; a loaded
// state can carry 0 or less, which must not wait for the count's wrap), else one down and 0.
// The 16-bit form and the byte form.
int fighter_count_down(int16_t* timer);
int fighter_count_out(uint8_t* count);
// speed_x and accel_x given for a fighter facing right, then turned to its facing
// (fighter_mirror_speed_x).
void fighter_set_speed_x_mirrored(Fighter* fighter, int32_t speed_x, int32_t accel_x);
// A step of a held throw's move that places the victim after it (throw_place_victim):
//   const FighterRoutine move11[] = {fighter_placing_victim<grab_start>, ...};
template <FighterRoutine STEP> void fighter_placing_victim(Fighter* fighter) {
    STEP(fighter);
    throw_place_victim(fighter);
}
// The sliding punch's step (the forward medium punch of fighters 0, 13 and 15): at the
// animation's end fighter_return_to_stand; else x moves by speed_x on a frame with a mark, and
// one step of the animation.
void fighter_slide_punch_step(Fighter* fighter);
