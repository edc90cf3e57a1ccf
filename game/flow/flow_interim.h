#pragma once
// Interim: the later parts of the game flow (attract, the option screen, the screens around a
// match, the selection screens, the pause menu, the rankings, the arcade route, the title's
// splash hooks) until they are built: final names, the least behaviour, answers tests set, and every
// call told to the trace.
#include <stdint.h>

struct FlowInterim {
    void (*trace)(const char* call); // told every call's name, when set
    int event_scene_ends; // event_scene's answer
    int32_t last_layer;   // the layer flow_screen_layers was last given
};
extern FlowInterim flow_interim;

// The stand-ins back to their start (tests call it between cases).
void flow_interim_reset(void);

// ---- i34: the training rows' refusal test, until the pause files bring it.
// Non-zero when value may not be chosen on training row kind for the fighter of side.
int training_value_blocked(uint8_t* training, int kind, int value, int side);
