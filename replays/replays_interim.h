#pragma once
// Interim: the stand-ins of the training hooks until they land. Tests set the answers and see the calls.
#include <stdint.h>

#include "replays/training_hooks.h"

struct ReplaysInterim {
    void (*trace)(const char* call); // told every call's name, when set
    // Training.
    int state_restores;
    int state_resets;
    uint32_t cancel_tint[2];           // training_cancel_tint's answers by side
    TrainingFrameRing frame_ring;      // what training_frame_ring gives
    TrainingThrowBoxes throw_boxes[2]; // what training_throw_boxes gives by side
};
extern ReplaysInterim replays_interim;

// The HUD's further training records, as the tests fill them.
struct ReplaysHudInterim {
    TrainingAttackData attack_data[2]; // what training_attack_data gives by side
    TrainingInputLog input_log[2];     // what training_input_log gives by side
};
extern ReplaysHudInterim replays_hud_interim;
