#pragma once
// Command input records: the 8-byte records a matcher advances one step a frame from the
// fighter's button words, and the two-button tests. Game fiber only.
#include <stdint.h>

struct Fighter;

struct CommandInput {
    uint8_t step;       // 0: waiting for the start
    uint8_t word_index; // the step word waited for (rotation: the quarter 0-3)
    int8_t sense;       // rotation: +1 or -1
    uint8_t frames_left;
    uint8_t by_facing; // set by a module for follow-ups: directions by facing
    uint8_t hold;      // 2 when a match is reported, counted down on the next call
    uint16_t matched;  // the buttons that completed the command
};
static_assert(sizeof(CommandInput) == 8, "CommandInput");

enum : uint32_t {
    CMD_RECORDS_RESET = 12, // dash_forward_input to pair_hp_hk
    CMD_MOVE_INPUTS = 24,
};

void cmd_clear_input(CommandInput* record);
// The twelve records from dash_forward_input to pair_hp_hk (never taunt_input), then the 24
// move inputs, or the module's slot 10 for fighters 24 and 32.
void cmd_reset_inputs(Fighter* fighter);

// The matchers: each takes the fighter, its record and the command's step words (bits 0-3 a
// direction by the opponent's side, 0x1000 any of them, 0x2000 the last direction (the next word
// holds the buttons), 0x4000 never completes, 0x8000 all three punches or kicks), and answers 1
// on the frame the command completes and on the next one. The button-hold matcher answers its
// level, 1 to 10. Their word lists:
//   cmd_match             directions in order, then a button (a press or a release)
//   cmd_match_taunt_ending the same, ended by the taunt button
//   cmd_match_sequence    exact pressed words in order
//   cmd_match_charge      word 0 the charge time, word 1 the charge direction, then directions
//                         and the button word
//   cmd_match_rotation    word 0 the quarters (2 or more: one never completes), word 1 buttons;
//                         the raw pad's directions
//   cmd_match_button_hold word 0 the buttons held together
//   cmd_match_mash        word 0 the mask, words 1-2 the light group's window and count, 3-4
//                         the heavy group's
//   cmd_match_directions  directions and buttons pressed in order
int cmd_match(Fighter* fighter, CommandInput* record, const uint16_t* steps);
int cmd_match_taunt_ending(Fighter* fighter, CommandInput* record, const uint16_t* steps);
int cmd_match_sequence(Fighter* fighter, CommandInput* record, const uint16_t* steps);
int cmd_match_charge(Fighter* fighter, CommandInput* record, const uint16_t* steps);
int cmd_match_rotation(Fighter* fighter, CommandInput* record, const uint16_t* steps);
int cmd_match_button_hold(Fighter* fighter, CommandInput* record, const uint16_t* steps);
int cmd_match_mash(Fighter* fighter, CommandInput* record, const uint16_t* steps);
int cmd_match_directions(Fighter* fighter, CommandInput* record, const uint16_t* steps);

// The two-button tests: 1 on the frame the pair is in (and once more on the next when both
// came on one frame).
int cmd_pair_lp_lk(Fighter* fighter);
int cmd_pair_mp_mk(Fighter* fighter);
int cmd_pair_hp_hk(Fighter* fighter);

// Any two of the three kicks (punches) among the buttons changed this frame.
int cmd_two_kicks_pressed(Fighter* fighter);
int cmd_two_kicks_again_pressed(Fighter* fighter);
int cmd_two_punches_pressed(Fighter* fighter);
int cmd_two_punches_again_pressed(Fighter* fighter);
// The taunt: under run flag 0x10 the taunt bit pressed, else Start pressed with light kick held.
int cmd_taunt_pressed(Fighter* fighter);
int cmd_taunt_button(uint16_t word, uint16_t held);

// Two taps of a direction and the super jump's down then up.
int cmd_dash_forward_matched(Fighter* fighter);
int cmd_dash_back_matched(Fighter* fighter);
int cmd_super_jump_matched(Fighter* fighter);

// The recognizer primed from outside the pad (the training dummy's reversals): kind 1 the move
// record `value` of move_inputs (0-23), 2 the super jump, 3 the forward dash, 4 the back dash.
// The record answers "matched" with `buttons` on its matcher's next `timer` calls (1-15), as a
// match it had found itself. A kind or record out of range, or a timer outside 1-15, primes
// nothing.
void fighter_prime_command(Fighter* fighter, int kind, int value, uint16_t buttons, int timer);

// Command start routines: the strength (or a super's level) from the matched buttons, heavy 2,
// medium 1, else 0; then every record reset.
void cmd_take_kick_strength(Fighter* fighter, CommandInput* record);
void cmd_take_punch_strength(Fighter* fighter, CommandInput* record);
void cmd_take_kick_level(Fighter* fighter, CommandInput* record);
void cmd_take_punch_level(Fighter* fighter, CommandInput* record);
