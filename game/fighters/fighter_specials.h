#pragma once
// Special and super move starts: the command checks the fighter modules call from their command
// slot, the start marks, the permission and cancel tests, the meter tests by groove and the
// helpers of moves (hit-stop, the super flash's start and end). Game fiber only; every routine
// takes a Fighter of game memory. Answers are 1 (yes, or started) or 0.
#include <stdint.h>

struct Fighter;
struct CommandInput;

// A module's start routine of a move: the fighter and the command record that matched.
typedef void (*FighterMoveStart)(Fighter* fighter, CommandInput* record);
typedef int (*FighterMatcher)(Fighter* fighter, CommandInput* record, const uint16_t* steps);

// ---- Command checks (n: the move's entry of Fighter.move_inputs, 0-23; another runs nothing).
// no_projectile 1: nothing while the fighter has a shot out.
int cmd_check_special(Fighter* fighter, uint32_t n, const uint16_t* steps, int no_projectile,
                      FighterMoveStart start);
int cmd_check_special_custom(Fighter* fighter, uint32_t n, FighterMatcher matcher, const uint16_t* steps,
                             FighterMoveStart start);
int cmd_check_super(Fighter* fighter, uint32_t n, const uint16_t* steps, int no_projectile,
                    FighterMoveStart start);
int cmd_check_taunt(Fighter* fighter, uint32_t n);
int cmd_check_counter_attack(Fighter* fighter, uint32_t n);

// ---- Start marks: levels (1, 0, r2, 0) with the move's clears; a special (7) or a super (8)
// with the computer rank's count; the guard cancel attack.
void fighter_start_move_state(Fighter* fighter, uint8_t r2);
void fighter_mark_special_start(Fighter* fighter);
void fighter_mark_super_start(Fighter* fighter);
void fighter_start_counter_attack(Fighter* fighter);

// ---- Permission and cancel tests.
int fighter_may_start_special(Fighter* fighter);
int fighter_may_start_super(Fighter* fighter);
int fighter_move_permission(Fighter* fighter, int kind); // kind 0 special, 1 super
int fighter_move_start_allowed(Fighter* fighter, int reversal);
int cmd_air_special_allowed(Fighter* fighter);
int cmd_air_super_allowed(Fighter* fighter);
int cmd_ground_cancel_allowed(Fighter* fighter);
int cmd_air_cancel_allowed(Fighter* fighter);
// 0 none, 2 a move's cancel, 3 the hit row's, 5 a free state.
int cmd_cancel_kind_now(Fighter* fighter);
int fighter_in_free_state(Fighter* fighter);
// 0 none, 1 custom combo, 2 a move's cancel, 3 the hit row's, 4 an attack's window, 5 free.
int fighter_cancel_test(Fighter* fighter, int kind);
// The same answer without its write of cancel_kind: for the
// training's readouts, which must not change the game's state.
int fighter_cancel_possible(Fighter* fighter, int kind);
int fighter_guard_cancel_possible(Fighter* fighter);

// ---- Meter tests by groove; the super's level from its button (0-2) into attack_strength.
int fighter_meter_allows_super(Fighter* fighter);
int fighter_meter_allows_top_super(Fighter* fighter);
int fighter_meter_super_at_strength(Fighter* fighter);
void fighter_pay_guard_cancel(Fighter* fighter);

// ---- Move helpers.
void hit_set_stop_short(Fighter* fighter);
void hit_set_stop_long(Fighter* fighter);
int32_t hit_stop_for_strength(int32_t strength);
void fighter_begin_flash_at_mark(Fighter* fighter, int32_t dx, int32_t dy);
void fighter_step_then_end_flash(Fighter* fighter, void (*next)(Fighter* fighter));
