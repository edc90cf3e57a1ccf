#pragma once
// Interim: the replays' and the training hooks' stand-in until they land. Tests set the
// answers and see the calls; nothing here records, plays or reads a replay.
#include <stdint.h>

struct ReplayHead;
struct ReplaysInterim {
    void (*trace)(const char* call); // told every call's name, when set
    // Replays.
    int before_first_shown;
    uint32_t playback_frame;
    const uint32_t (*buttons)[2]; // replay_next_buttons' words in turn
    int button_count;
    int buttons_given;
    int read_body_answer;   // replay_read_body's answer
    const ReplayHead* head; // the head it reads (null: an empty one)
    int edition_first;      // replay_apply_edition's answer
    int one_player_game;
    int versus_mode_active;
    const char* chosen; // replays_page_take_chosen's answer, given once
    int page_open;
    char last_drop[64];   // the reason of the last replay_drop_recording
    uint32_t recorded[2]; // the last words replay_record_pads took
    int recorded_count;
    int match_entry_versus; // the last replay_on_match_entry flag, -1 none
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
