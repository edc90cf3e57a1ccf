#pragma once
// Interim: the game flow's stand-in until the real flow lands; tests drive it here.
#include <stdint.h>

struct FlowInterim {
    int names_language;                   // the last language flow_set_fighter_names_language was given
    void (*trace)(const char* call);      // told every call's name, when set
    void (*task)(int slot, uint8_t mode); // what a top-level task does, when set
    void (*apply_options)(void);          // what flow_apply_options does, when set
    int boot_wait_state;                  // flow_boot_wait_state's answer
    uint8_t last_start_mask;              // the side mask flow_start_game was last given
    int32_t last_layer;                   // the layer flow_screen_layers was last given
};
extern FlowInterim flow_interim;

// The frame loop's and the online glue's calls: answers and what they were told.
struct FlowLoopInterim {
    int options_state;   // scene_options_state's answer
    int transition_kind; // flow_panel_transition: 0 none running
    int transition_steps_left;
    int fade_hold;       // the last scene_set_fade_hold count, -1 none
    int fade_kind;       // the last scene_start_fade kind, -1 none
    int entry_team_code; // the last flow_prepare_match_entry team code, -1 none
};
extern FlowLoopInterim flow_loop_interim;

// The menus' calls of the rankings: what they were told.
struct RankingsInterim {
    int defaults_set; // rankings_set_defaults calls
};
extern RankingsInterim rankings_interim;
