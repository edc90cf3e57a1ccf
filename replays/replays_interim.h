#pragma once
// Interim: the stand-ins of the training hooks until they land. Tests set the answers and see the calls.
#include <stdint.h>

#include "replays/training_hooks.h"

struct ReplaysInterim {
    void (*trace)(const char* call); // told every call's name, when set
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
    uint32_t cancel_tint[2];           // training_cancel_tint's answers by side
    int32_t last_layer;                // the layer replays_screen_layer was last given
    int life_claims;                   // training_life_claims' answer
    int counter_direction;             // training_counter_direction's answer
    int replay_fight_playing;          // training_replay_fight_playing's answer
    TrainingFrameRing frame_ring;      // what training_frame_ring gives
    TrainingThrowBoxes throw_boxes[2]; // what training_throw_boxes gives by side
    int throw_escape_given;            // 1: training_throw_escape answers throw_escape, else -1
    int throw_escape;
};
extern ReplaysInterim replays_interim;

// The menus' calls of training: answers set by tests and the calls
// received.
struct ReplaysMenuInterim {
    int select_active;
    int arcade_game;
    int arcade_fight;
    int versus_game;
    uint32_t value_requests; // training_request_value bits posted since the last look
    int last_value;          // the value of the last training_request_value, -1 none
    int groups_taken;        // training_settings_take_group calls
};
extern ReplaysMenuInterim replays_menu_interim;

// The HUD's further training records, as the tests fill them.
struct ReplaysHudInterim {
    TrainingAttackData attack_data[2]; // what training_attack_data gives by side
    TrainingInputLog input_log[2];     // what training_input_log gives by side
};
extern ReplaysHudInterim replays_hud_interim;
