#pragma once
// Interim: the later parts of the game flow (attract, the menu task, the screens around a
// match, the selection screens, the pause menu, the rankings, the arcade route, the title's
// splash hooks) until they are built: final names, the least behaviour, answers tests set, and every
// call told to the trace.
#include <stdint.h>

struct FlowInterim {
    void (*trace)(const char* call); // told every call's name, when set
    // What the attract task (slot 1) and the menu task (slot 3) do each frame, when set.
    void (*attract)(void);
    void (*menu)(void);
    int event_scene_ends;    // event_scene's answer
    int menu_play_mode;      // flow_menu_play_mode's answer
    uint8_t last_start_mask; // the side mask flow_start_game was last given
    int32_t last_layer;      // the layer flow_screen_layers was last given
    int entry_team_code;     // the last flow_prepare_match_entry team code, -1 none
    int splash_kind;         // title_splash_kind's answer for every object
};
extern FlowInterim flow_interim;

// The stand-ins back to their start (tests call it between cases).
void flow_interim_reset(void);
