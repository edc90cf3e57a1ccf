#pragma once
// Interim: the later parts of the game flow (attract, the option screen, the screens around a
// match, the selection screens, the pause menu, the rankings, the arcade route, the title's
// splash hooks) until they are built: final names, the least behaviour, answers tests set, and every
// call told to the trace.
#include <stdint.h>

struct FlowInterim {
    void (*trace)(const char* call); // told every call's name, when set
    int32_t last_layer; // the screen layer last given to the tests' recorder of flow_screen_layers
};
extern FlowInterim flow_interim;

// The stand-ins back to their start (tests call it between cases).
void flow_interim_reset(void);

