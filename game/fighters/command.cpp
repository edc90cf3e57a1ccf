// Command input records: resets and the two-button tests.
#include "game/fighters/command.h"
#include "game/fighters/engine.h"
#include "game/fighters/fighter_views.h"
#include <string.h>

namespace {

enum : uint16_t {
    LIGHT_KICK = 0x10,
    MEDIUM_KICK = 0x20,
    HEAVY_KICK = 0x40,
    LIGHT_PUNCH = 0x100,
    MEDIUM_PUNCH = 0x200,
    HEAVY_PUNCH = 0x400,
    PARRY_STATE = 13,
};

// A pair's window (byte 5 of its record): set to 2 on a frame the pair is in, then counted
// down outside the parry state; 1 while it was not 1.
int pair_test(Fighter* fighter, uint8_t* record, uint16_t pair) {
    FighterView* f = view(fighter);
    const uint16_t* b = reinterpret_cast<const uint16_t*>(f->buttons);
    const uint16_t in = uint16_t(b[2] | b[3]);
    CommandInput* r = reinterpret_cast<CommandInput*>(record);
    if ((in & pair) == pair) r->hold = 2;
    if (r->hold && f->state[2] != PARRY_STATE) return r->hold-- != 1;
    return 0;
}

} // namespace

void cmd_clear_input(CommandInput* record) {
    memset(record, 0, sizeof *record);
}

void cmd_reset_inputs(Fighter* fighter) {
    FighterView* f = view(fighter);
    memset(f->dash_forward_input, 0, 8 * CMD_RECORDS_RESET);
    if (f->character == 24 || f->character == 32)
        fighter_call_reset_inputs(fighter);
    else
        memset(f->move_inputs, 0, 8 * CMD_MOVE_INPUTS);
}

int cmd_pair_lp_lk(Fighter* fighter) {
    return pair_test(fighter, reinterpret_cast<uint8_t*>(view(fighter)->pair_lp_lk),
                     LIGHT_PUNCH | LIGHT_KICK);
}
int cmd_pair_mp_mk(Fighter* fighter) {
    return pair_test(fighter, reinterpret_cast<uint8_t*>(view(fighter)->pair_mp_mk),
                     MEDIUM_PUNCH | MEDIUM_KICK);
}
int cmd_pair_hp_hk(Fighter* fighter) {
    return pair_test(fighter, reinterpret_cast<uint8_t*>(view(fighter)->pair_hp_hk),
                     HEAVY_PUNCH | HEAVY_KICK);
}
