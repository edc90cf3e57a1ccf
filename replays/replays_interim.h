#pragma once
// Interim: the stand-ins of the replay viewer, the REPLAYS page, the online set's recording
// and the training hooks until they land. Tests set the answers and see the calls.
#include <stdint.h>

struct ReplaysInterim {
    void (*trace)(const char* call); // told every call's name, when set
    // The REPLAYS page.
    const char* chosen; // replays_page_take_chosen's answer, given once
    int page_open;
    // Training.
    int fight_running;
    int mode_active;
    int versus_fight_running;
    int dummy_side;
    int player_side;
    uint32_t requests;    // training_request bits posted since the last look
    int restart_position; // the last training_request_restart position, -1 none
    int state_restores;
    int state_resets;
    uint32_t cancel_tint[2]; // training_cancel_tint's answers by side
    int32_t last_layer;      // the layer replays_screen_layer was last given
    int life_claims;         // training_life_claims' answer
};
extern ReplaysInterim replays_interim;
