// Interim: the least of the game flow that the game runtime and the host services call,
// until the game flow is built. Calls are told to flow_interim.trace.
#include "game/flow/flow.h"
#include "game/flow/flow_interim.h"
#include "runtime/gmem_ref.h"
#include <string.h>
#include "game/flow/scene.h"

FlowInterim flow_interim;

static void told(const char* call) {
    if (flow_interim.trace) flow_interim.trace(call);
}

static void run_task(const char* call, int slot, uint8_t mode) {
    told(call);
    if (flow_interim.task) flow_interim.task(slot, mode);
}

void flow_display_setup(void) {
    told("flow_display_setup");
}
void flow_power_on(void) {
    told("flow_power_on");
}
void flow_frame_end(void) {
    told("flow_frame_end");
}
void flow_screen_layers(int32_t layer) {
    flow_interim.last_layer = layer;
    told("flow_screen_layers");
}
void flow_screen_transition(void) {
    told("flow_screen_transition");
}
void flow_boot_task(uint8_t mode) {
    run_task("flow_boot_task", 0, mode);
}
void flow_attract_task(uint8_t mode) {
    run_task("flow_attract_task", 1, mode);
}
void flow_game_task(uint8_t mode) {
    run_task("flow_game_task", 2, mode);
}
void flow_menu_task(uint8_t mode) {
    run_task("flow_menu_task", 3, mode);
}
int flow_boot_wait_state(void) {
    told("flow_boot_wait_state");
    return flow_interim.boot_wait_state;
}
void flow_cap_boot_screen(void) {
    told("flow_cap_boot_screen");
}

void flow_apply_options(void) {
    told("flow_apply_options");
    if (flow_interim.apply_options) flow_interim.apply_options();
}
void flow_start_game(uint8_t side_mask) {
    flow_interim.last_start_mask = side_mask;
    told("flow_start_game");
}
void flow_setup_match(void) {
    told("flow_setup_match");
}
void flow_begin_match(void) {
    told("flow_begin_match");
}
void flow_start_transition(void) {
    told("flow_start_transition");
}
void scene_cancel_file_load(void) {
    told("scene_cancel_file_load");
}
void scene_reset_palette_requests(void) {
    told("scene_reset_palette_requests");
}
void scene_reset_graphics(void) {
    told("scene_reset_graphics");
}

void flow_set_fighter_names_language(int english) {
    flow_interim.names_language = english;
    told("flow_set_fighter_names_language");
}

// ---- The frame loop's and the online glue's calls.
FlowLoopInterim flow_loop_interim = {0, 0, 0, -1, -1, -1};

void flow_reset_game(void) {
    told("flow_reset_game");
}
void flow_enter_menu(void) {
    told("flow_enter_menu");
}
void flow_default_settings(void) {
    told("flow_default_settings");
}
void flow_prepare_match_entry(MatchEntryRecord*, int team_code, int, uint32_t) {
    flow_loop_interim.entry_team_code = team_code;
    told("flow_prepare_match_entry");
}
void flow_apply_match_entry(const MatchEntryRecord*) {
    told("flow_apply_match_entry");
}
int flow_panel_transition(int* kind, int* steps_left) {
    if (kind) *kind = flow_loop_interim.transition_kind;
    if (steps_left) *steps_left = flow_loop_interim.transition_steps_left;
    return flow_loop_interim.transition_kind != 0;
}
int scene_options_state(void) {
    return flow_loop_interim.options_state;
}
void scene_set_fade_hold(int n) {
    flow_loop_interim.fade_hold = n;
    told("scene_set_fade_hold");
}
void scene_match_start_language(void) {
    told("scene_match_start_language");
}
void scene_panels_close(void) {
    told("scene_panels_close");
}
void scene_fade_hold_restore(const void*) {
    told("scene_fade_hold_restore");
}
void scene_start_fade(uint32_t, int, int kind) {
    flow_loop_interim.fade_kind = kind;
    told("scene_start_fade");
}

// ---- The menus' calls of the rankings.
#include "game/flow/rankings.h"

RankingsInterim rankings_interim;

void rankings_set_defaults(void) {
    rankings_interim.defaults_set++;
}
