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
void flow_clear_match_state(void) {
    told("flow_clear_match_state");
}
void flow_start_game(uint8_t side_mask) {
    flow_interim.last_start_mask = side_mask;
    told("flow_start_game");
}
void flow_setup_match(void) {
    told("flow_setup_match");
}
int flow_groove_has_tavrik_meter(int side, uint8_t team_groove) {
    (void)side;
    return team_groove >= 3 && team_groove <= 5;
}
void flow_begin_match(void) {
    told("flow_begin_match");
}
void flow_pick_team_members(void) {
    told("flow_pick_team_members");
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
