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
void cmd_reset_inputs(Fighter* fighter);

// The two-button tests: 1 on the frame the pair is in (and once more on the next when both
// came on one frame).
int cmd_pair_lp_lk(Fighter* fighter);
int cmd_pair_mp_mk(Fighter* fighter);
int cmd_pair_hp_hk(Fighter* fighter);

// Two taps of a direction and the super jump's down then up.
int cmd_dash_forward_matched(Fighter* fighter);
int cmd_dash_back_matched(Fighter* fighter);
int cmd_super_jump_matched(Fighter* fighter);
