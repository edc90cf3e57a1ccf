#pragma once
// The action pairs (a test and its action) that the states' lists share: the movement states'
// lists and the groove techniques' take their entries from here, in each list's own order.
#include "game/fighters/engine.h"
#include "game/fighters/fighter.h"

inline constexpr ActionPair PAIR_ROLL = {fighter_roll_input, fighter_enter_roll};
inline constexpr ActionPair PAIR_CHARGE = {fighter_charge_input, fighter_enter_charge};
inline constexpr ActionPair PAIR_THROW = {throw_check_input, throw_start_attempt};
inline constexpr ActionPair PAIR_CHAIN = {fighter_chain_button_ready, fighter_start_ground_attack};
inline constexpr ActionPair PAIR_AIR_CHAIN = {fighter_chain_button_ready, fighter_start_jump_attack};
inline constexpr ActionPair PAIR_JUMP = {fighter_wants_jump, fighter_start_jump};
inline constexpr ActionPair PAIR_GUARD = {fighter_wants_guard, fighter_enter_guard};
inline constexpr ActionPair PAIR_CROUCH = {fighter_holds_down, fighter_enter_crouch};
inline constexpr ActionPair PAIR_WALK = {fighter_holds_horizontal, fighter_enter_walk};
inline constexpr ActionPair PAIR_DASH_F = {fighter_dash_forward_ready, fighter_start_dash_forward};
inline constexpr ActionPair PAIR_DASH_B = {fighter_dash_back_ready, fighter_start_dash_back};
inline constexpr ActionPair PAIR_TURN = {fighter_facing_away, fighter_enter_turn};
inline constexpr ActionPair PAIR_WALL_JUMP = {fighter_wall_jump_input, fighter_enter_wall_jump};
