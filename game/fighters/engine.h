#pragma once
// The fighter engine's routines for the fighter modules, the engine's own files and the tests:
// descriptors and slot dispatch, the state tables and the common resets, spawn and binding.
// Everything runs on the game's fiber, one game frame at a time; every routine takes a Fighter
// of game memory (gmem_fighter(0) or (1)) and returns nothing the caller uses unless told.
#include <stdint.h>

struct Fighter;

// ---- Descriptors and slot dispatch.
typedef void (*FighterRoutine)(Fighter* fighter);
typedef int (*FighterAnswer)(Fighter* fighter); // 1 or 0

enum : uint32_t {
    FIGHTER_CHARACTERS = 48,
    FIGHTER_SLOTS = 12,
};

// The twelve decision points at which the common code hands a fighter to its module, in slot
// order. A slot is never null: a module not written yet holds fighter_slot_empty (or the shared
// routine that its row names); slots 8, 10 and 11 hold null only where the fall-backs of the
// dispatchers apply.
struct FighterDescriptor {
    FighterRoutine setup;             // 0: last step of the set-up at spawn
    FighterRoutine win_pose;          // 1: levels (1, 4, >= 2)
    FighterRoutine intro_pose;        // 2: the intro's choice, then levels (1, 7, 1)
    FighterRoutine ground_attack;     // 3: levels (1, 0, 5) without a chain or cancel
    FighterRoutine jump_attack_start; // 4: an air attack's start
    FighterRoutine command_check;     // 5: first thing of a human fighter's frame
    FighterAnswer cpu_move_ready;     // 6: non-zero when the planned move may start
    FighterRoutine special_steps;     // 7: levels (1, 0, 7) and (1, 0, 8), human
    FighterRoutine cpu_special_steps; // 8: the same, computer; null: slot 7
    FighterRoutine throw_steps;       // 9: the fighter's own throw
    FighterRoutine reset_inputs;      // 10: fighters 24 and 32 only
    FighterRoutine lose_pose;         // 11: levels (1, 5); null: the common lose steps
};

// The 48 descriptors by fighter number: each its fighter's module row (modules.def), from
// start-up on; the modules' registration (fighter_install_modules) puts rows in and takes them
// back.
extern const FighterDescriptor* const fighter_descriptors[FIGHTER_CHARACTERS];
// Puts a row (copied) in place of fighter character's; null puts the fighter's own module row
// back (an empty row, where nothing runs, for a number without a module). A character past 47
// changes nothing. Only the modules' registration calls it.
void fighter_descriptor_install(int character, const FighterDescriptor* row);

// The routine that does nothing (an empty slot of a row), and a slot 6 that is never ready.
void fighter_slot_empty(Fighter* fighter);
int fighter_slot_never(Fighter* fighter);

// The dispatchers. A Fighter.character above 47 (a state or a replay can carry any byte) runs
// nothing; it is logged once a run.
void fighter_call_setup(Fighter* fighter);
void fighter_call_win_pose(Fighter* fighter);
void fighter_call_intro_pose(Fighter* fighter);
void fighter_call_ground_attack(Fighter* fighter);
void fighter_call_jump_attack_start(Fighter* fighter);
void fighter_call_command_check(Fighter* fighter);
int fighter_call_cpu_move_ready(Fighter* fighter); // 0 for a fighter number past 47
void fighter_call_special_steps(Fighter* fighter);
void fighter_call_cpu_special_steps(Fighter* fighter);
void fighter_call_throw_steps(Fighter* fighter);
void fighter_call_reset_inputs(Fighter* fighter);
void fighter_call_lose_pose(Fighter* fighter);

// The shared routines of the descriptors and the modules' step tables.
void fighter_start_normal_attack(Fighter* fighter);
void fighter_start_normal_attack_grounding(Fighter* fighter);
void fighter_intro_step(Fighter* fighter);
void fighter_intro_step_free(Fighter* fighter);
void fighter_next_face_opponent(Fighter* fighter);
void fighter_next_unless_slowed(Fighter* fighter);
void fighter_mark_jump_start(Fighter* fighter);
void fighter_air_steer_step(Fighter* fighter);

// ---- Spawn, set-up and binding.
enum : uint32_t {
    FIGHTER_FILES = 4,
    FIGHTER_PLACE_SIZE = 0x180000, // a side's load place
    FIGHTER_GRAPHICS_ENTRIES = 16, // pointers of a side's FighterGraphics
    FIGHTER_PALETTE_BYTES = 192,   // six 16-colour palettes a colour
    FIGHTER_PATCH_RECORD = 512,    // the patch list's record
};
// Load distance offsets of the four files from the side's place.
extern const uint32_t fighter_file_offsets[FIGHTER_FILES];
// The load distance of a side's place.
int32_t fighter_place_distance(int side);
// The file number of part i (0-3) of fighter c (0-47), from fighter_file_numbers.
int fighter_file_number(int character, int part);

void fighter_spawn(Fighter* fighter);
void fighter_setup(Fighter* fighter);
void fighter_place_at_start(Fighter* fighter);
// A table of 32-bit offsets from its own start made GameRefs; the first entry is the table's
// length in bytes. room is the bytes from the table to the end of its file's spot: a length
// past it, not a multiple of 4 or 0 relocates nothing, and an entry past it becomes 0 (each
// logged once). A table already relocated (its first entry a GameRef) is left as it is.
void fighter_relocate_table(uint8_t* table, uint32_t room);

// ---- The state tables and the common resets.
typedef FighterRoutine StepTable;

void fighter_update_one(Fighter* fighter);
void fighter_frame_rules(Fighter* fighter);
void fighter_control_and_step(Fighter* fighter);
void fighter_tick_timers(Fighter* fighter);
void fighter_run_state_step(Fighter* fighter);
void fighter_compute_draw_order(Fighter* fighter);
void fighter_reset_action_state(Fighter* fighter);
void fighter_return_to_stand(Fighter* fighter);
void fighter_return_to_crouch(Fighter* fighter);
void fighter_step_then_stand(Fighter* fighter);
void fighter_enter_air_fall(Fighter* fighter);
void fighter_life_refill_wait(Fighter* fighter);
void fighter_guard_recovery_next(Fighter* fighter);
void fighter_guard_meter_reset(Fighter* fighter);
void fighter_hide_both(Fighter* fighter);
void fighter_show_both(Fighter* fighter);
void fighter_show_both_colour(Fighter* fighter);
void fighter_show_both_plane(Fighter* fighter);
int fighter_super_flash_active(void);
// The r1 situations and the r2 activities (in the order of their tables).
void fighter_state_normal(Fighter* fighter);
void fighter_state_throwing(Fighter* fighter);
void fighter_state_thrown(Fighter* fighter);
// Each fighter's draw rank (a permutation of 0-47).
extern const uint8_t draw_rank_by_character[FIGHTER_CHARACTERS];

// ---- Movement states and the action-pair lists.
// A test and its action: the first test of a list that answers 1 has its action run.
struct ActionPair {
    FighterAnswer test;
    FighterRoutine action;
};
// 1 when a pair's action ran.
int fighter_run_action_pairs(Fighter* fighter, const ActionPair* list, uint32_t count);
// The tests.
int throw_check_input(Fighter* fighter);
// The same with the direction and the buttons both taken from Fighter.pressed_saved (the
// buffer a parry keeps).
int throw_check_buffered(Fighter* fighter);
// The fighter's throw of Fighter.throw_kind tried now (in the air a success also starts the
// air throw's animation and its hold): 1 when it may start.
int throw_try(Fighter* fighter);
int fighter_chain_button_ready(Fighter* fighter);
int fighter_wants_jump(Fighter* fighter);
int fighter_wants_guard(Fighter* fighter); // keeps the side's back-held count running
int fighter_holds_down(Fighter* fighter);
int fighter_holds_horizontal(Fighter* fighter);
int fighter_dash_forward_ready(Fighter* fighter);
int fighter_dash_back_ready(Fighter* fighter);
int fighter_wall_jump_input(Fighter* fighter);
int fighter_wall_jump_ready(Fighter* fighter);
int fighter_threat_active(Fighter* fighter);
int fighter_roll_input(Fighter* fighter);
int fighter_charge_input(Fighter* fighter);
// The actions and the entries other states and modules use.
void fighter_enter_turn(Fighter* fighter);
void throw_start_attempt(Fighter* fighter);
void fighter_enter_crouch(Fighter* fighter);
void fighter_enter_walk(Fighter* fighter);
void fighter_enter_wall_jump(Fighter* fighter);
void fighter_start_stand_up(Fighter* fighter);
void fighter_start_jump(Fighter* fighter);
void fighter_set_jump_speeds(Fighter* fighter);
void fighter_enter_guard(Fighter* fighter);
void fighter_enter_auto_guard(Fighter* fighter);
int fighter_enter_pause_pose(Fighter* fighter);       // 1 when the pause pose began
int fighter_time_over_or_round_end(Fighter* fighter); // 1 when it changed the state
int fighter_landing_check(Fighter* fighter);          // 1 on landing

// ---- Normal attacks and chains.
void fighter_take_attack_button(Fighter* fighter);
void fighter_attack_step(Fighter* fighter);
int fighter_light_chain_pressed(Fighter* fighter);
int fighter_chain_allowed(Fighter* fighter);
void fighter_open_roll_cancel(Fighter* fighter);
void fighter_start_ground_attack(Fighter* fighter);
void fighter_start_jump_attack(Fighter* fighter);

// ---- Pads and the human control step.
void fighter_read_pad(Fighter* fighter);
void fighter_human_control(Fighter* fighter);
// The counter attack's input: the training's choice, its guard modes 8 and 9, else a human
// holding forward alone (by position) with medium punch and medium kick in.
int fighter_counter_attack_input(Fighter* fighter);

// Helpers of the engine's files: the Fighter of a side and the other side's.
Fighter* fighter_of_side(int side);
Fighter* fighter_other(const Fighter* fighter);
// 1 when the opponent counts as crouching: its crouch mark, or crouching on the ground.
int fighter_opponent_crouches(const Fighter* fighter);
// Levels (r0, r1, r2, r3) at once.
void fighter_set_levels(Fighter* fighter, uint8_t r0, uint8_t r1, uint8_t r2, uint8_t r3);

// ---- What this engine's files call of its other parts: poses (the r1 situations 1 and 4-7,
// the common lose steps), the gauge, attacks and landings.
void fighter_state_hit(Fighter* fighter);
void fighter_state_win(Fighter* fighter);
void fighter_state_lose(Fighter* fighter);
void fighter_state_knocked_out(Fighter* fighter);
void fighter_state_intro(Fighter* fighter);
void fighter_lose_common_step(Fighter* fighter);
void fighter_meter_add(Fighter* fighter, int32_t amount);
void fighter_meter_check_full(Fighter* fighter);
void fighter_meter_tick(Fighter* fighter);
// The activities of the r2 table (levels (1, 0, r2)).
void fighter_state_idle(Fighter* fighter);
void fighter_state_crouch_change(Fighter* fighter);
void fighter_state_walk(Fighter* fighter);
void fighter_state_jump(Fighter* fighter);
void fighter_state_turn(Fighter* fighter);
void fighter_state_ground_attack(Fighter* fighter);
void fighter_state_guard(Fighter* fighter);
void fighter_state_special(Fighter* fighter);
void fighter_state_dash(Fighter* fighter);
void fighter_state_roll(Fighter* fighter);
void fighter_state_charge(Fighter* fighter);
void fighter_state_air_recovery(Fighter* fighter);
void fighter_state_parry(Fighter* fighter);
void fighter_state_dodge(Fighter* fighter);
void fighter_state_custom_combo_start(Fighter* fighter);
void fighter_state_run(Fighter* fighter);
void fighter_state_max_mode_start(Fighter* fighter);
void fighter_state_just_defend(Fighter* fighter);
void fighter_state_counter_move(Fighter* fighter);
// The throws' step tables: holding (levels (1, 2, r2)) and held (levels (1, 3, any, r3)).
extern const FighterRoutine throw_steps_throwing[4];
extern const FighterRoutine throw_steps_thrown[3];
// The finishing slow motion of a kind (0 the knock-out's, 1 a quick one; others change
// nothing), as the victim guarded or not; the kind.
int32_t hit_finish_slow_motion(Fighter* victim, int32_t kind);
// The groove inputs of the human control step.
int fighter_custom_combo_start_allowed(Fighter* fighter);
int fighter_max_mode_start_allowed(Fighter* fighter);
int fighter_guard_cancel_allowed(Fighter* fighter);
void fighter_start_counter_move(Fighter* fighter);
void fighter_enter_max_mode_start(Fighter* fighter);
void parry_read_input(Fighter* fighter);
void just_defend_read_input(Fighter* fighter);
// Rolls, charges, dashes and the custom combo's chains (air 1: in the jump attack step).
void fighter_enter_roll(Fighter* fighter);
void fighter_enter_charge(Fighter* fighter);
void fighter_start_dash_forward(Fighter* fighter);
void fighter_start_dash_back(Fighter* fighter);
void fighter_custom_combo_chain(Fighter* fighter, int air);
// Throws: the range checks with a throw entry, and the hold's start (thrower, victim).
int throw_check_air(Fighter* fighter, uint8_t entry);
// As throw_check_air, refusing an opponent that guards, attacks, is invulnerable, is in a
// throw or in a hit reaction.
int throw_check_air_open(Fighter* fighter, uint8_t entry);
int throw_check_ground(Fighter* fighter, uint8_t entry);
void throw_hold_start(Fighter* thrower, Fighter* victim);
// One hit i of the thrower's hold on its victim: 1 when the victim is knocked out or the fight
// is frozen.
int throw_hit(Fighter* thrower, int32_t index);
// The meter gains of a touch: worked out after the outcome and applied at its end under the
// current meter rules, else worked out and applied at once at the touch's end.
struct FighterMeterGains {
    int32_t attacker, victim;
    int32_t empty; // 1: nothing to apply
};
void fighter_meter_hit_gains(Fighter* victim, FighterMeterGains* out);
void fighter_meter_apply_gains(Fighter* victim, const FighterMeterGains* gains);
void fighter_meter_on_hit(Fighter* victim);
// The gauge's gain-only add; the round's end poses.
void fighter_meter_gain(Fighter* fighter, int32_t amount);
void fighter_enter_time_over_pose(Fighter* fighter);
void fighter_enter_round_end_pose(Fighter* fighter);
// The poses' steps: the intro's choice (played now, or skipped back to the start place
// standing); the win pose's first step; the start place standing again; the end of the
// groove's custom combo or max mode at a pose; the fighter's side marked in
// GameState.poses_ended (never while GameState.clock_hold runs), and so once its animation
// has ended, then the animation's step.
void fighter_intro_decide(Fighter* fighter);
void fighter_win_start(Fighter* fighter);
void fighter_reset_to_start(Fighter* fighter);
void fighter_end_groove_mode(Fighter* fighter);
void fighter_mark_pose_end(Fighter* fighter);
void fighter_step_mark_pose_end(Fighter* fighter);
// The catching fighter's own shot made from a shot it caught (a defensive frame of kind 11),
// written in that fighter's module: a counted shot that becomes its Fighter.projectile, or
// none made (and nothing counted) when the pool is full.
void fighter35_spawn_shot(Fighter* fighter, Fighter* caught);
// A super move's level (0-2) from its command's button.
void fighter_take_super_level(Fighter* fighter, int32_t level);
// The start test of a move (flag 1: it reverses): 1 when the move may start; and the meter cost
// of a guard cancel by groove.
int fighter_move_start_allowed(Fighter* fighter, int32_t flag);
void fighter_pay_guard_cancel(Fighter* fighter);
// Starts attack animation n of bank 0 with the common attack set-up.
void fighter_start_attack(Fighter* fighter, uint32_t animation);
void fighter_enter_landing(Fighter* fighter);
int fighter_has_second_palette(int character);
// For tests: the dispatchers read this table instead of fighter_descriptors (null: the real).
void fighter_set_descriptor_table(const FighterDescriptor* const* table);
