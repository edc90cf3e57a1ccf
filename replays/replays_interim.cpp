// Interim: the least of the training hooks that start-up and the frame loop call, until they
// are built. Calls are told to replays_interim.trace.
#include "replays/replay.h"
#include "replays/replays_interim.h"
#include "replays/training_hooks.h"
#include "runtime/game.h"
#include "runtime/gmem.h"
#include "runtime/records.h"

#include <stdio.h>
#include <string.h>

#include "shell/replay_watch.h"
#include "shell/run_words.h"

ReplaysInterim replays_interim = {};
TrainingHooks training_hooks;
int32_t replays_page_requested;

static void told(const char* call) {
    if (replays_interim.trace) replays_interim.trace(call);
}

void training_reset(void) {
    told("training_reset");
}
void training_after_frame(void) {
    told("training_after_frame");
}
uint32_t training_cancel_tint(int side) {
    return side == 0 || side == 1 ? replays_interim.cancel_tint[side] : 0;
}
void replays_screen_layer(int32_t layer) {
    replays_interim.last_layer = layer;
    told("replays_screen_layer");
}
int training_dummy_side(void) {
    return replays_interim.dummy_side;
}
int training_fight_running(void) {
    return replays_interim.fight_running;
}
int training_mode_active(void) {
    return replays_interim.mode_active;
}
int training_player_side(void) {
    return replays_interim.player_side;
}
void training_request(uint32_t bits) {
    replays_interim.requests |= bits;
    told("training_request");
}
void training_request_restart(int position) {
    replays_interim.restart_position = position;
    told("training_request_restart");
}
void training_settings_init(void) {
    told("training_settings_init");
}
void training_apply_settings(void) {
    told("training_apply_settings");
}
void training_frame_counters(void) {
    told("training_frame_counters");
}
void training_combo_log(void) {
    told("training_combo_log");
}
void training_pads_hook(void) {
    told("training_pads_hook");
}
void training_extra_frame(void) {
    told("training_extra_frame");
}
int training_snapshot_size(void) {
    return TRAINING_STATE_SIZE;
}
void training_snapshot_save(uint8_t* record) {
    memset(record, 0, TRAINING_STATE_SIZE);
    told("training_snapshot_save");
}
void training_snapshot_restore(const uint8_t*) {
    replays_interim.state_restores++;
    told("training_snapshot_restore");
}
void training_data_reset(void) {
    replays_interim.state_resets++;
    told("training_data_reset");
}
uint32_t training_take_request(void) {
    told("training_take_request");
    return 0;
}
int training_versus_fight_running(void) {
    return replays_interim.versus_fight_running;
}

// ---- The menus' calls of training.
#include "replays/replay_page.h"

ReplaysMenuInterim replays_menu_interim = {0, 0, 0, 0, 0, -1, 0};

int training_select_active(void) {
    return replays_menu_interim.select_active;
}
int training_arcade_game(void) {
    return replays_menu_interim.arcade_game;
}
int training_arcade_fight_running(void) {
    return replays_menu_interim.arcade_fight;
}
int training_versus_game(void) {
    return replays_menu_interim.versus_game;
}
void training_request_value(uint32_t bits, int value) {
    replays_menu_interim.value_requests |= bits;
    replays_menu_interim.last_value = value;
    told("training_request_value");
}
void training_settings_take_group(int) {
    replays_menu_interim.groups_taken++;
    told("training_settings_take_group");
}
void training_spawn_hook(Fighter*) {
    told("training_spawn_hook");
}
int training_life_claims(int) {
    told("training_life_claims");
    return replays_interim.life_claims;
}
void training_life_step(Fighter*) {
    told("training_life_step");
}
int training_forced_counter(Fighter*, int) {
    return -1;
}
// The counter movement's direction: as the tests set it (0 outside training).
int training_counter_direction(Fighter*) {
    told("training_counter_direction");
    return replays_interim.counter_direction;
}
void training_count_attack(Fighter*, int32_t) {
    told("training_count_attack");
}

// ---- The training's stun mode and guard hold (the fighter engine's stun points and guard):
// ordinary.
int training_stun_mode(int) {
    return 0;
}
int training_guard_suspended(Fighter*) {
    return 0;
}
// The recovery choice outside a training battle: the side's GameState.recovery_setting.
int training_recovery_choice(Fighter* fighter) {
    const int side = fighter == reinterpret_cast<Fighter*>(gmem_fighter(1));
    return reinterpret_cast<const uint8_t*>(&view(game_state())->recovery_setting)[side];
}

// ---- The records the HUD's training panels read: as the tests fill them.
const TrainingFrameRing* training_frame_ring(void) {
    return &replays_interim.frame_ring;
}
const TrainingThrowBoxes* training_throw_boxes(int side) {
    return &replays_interim.throw_boxes[side & 1];
}
int training_replay_fight_playing(void) {
    return replays_interim.replay_fight_playing;
}

// ---- i21a: the training's throw notes and throw escape: nothing noted, no choice given.
void training_note_attack_box(Fighter*, int32_t, int32_t) {
    told("training_note_attack_box");
}
void training_note_hit_taken(Fighter*, Fighter*) {
    told("training_note_hit_taken");
}
void training_note_throw(Fighter*) {
    told("training_note_throw");
}
int training_throw_escape(Fighter*) {
    return replays_interim.throw_escape_given ? replays_interim.throw_escape : -1;
}
void training_throw_escape_roll(Fighter*) {
    told("training_throw_escape_roll");
}

// ---- The HUD's attack data, input logs and cancel-tint switch: as the tests fill them.
ReplaysHudInterim replays_hud_interim;
int32_t training_cancel_tint_on;
const TrainingAttackData* training_attack_data(int side) {
    return &replays_hud_interim.attack_data[side & 1];
}
const TrainingInputLog* training_input_log(int side) {
    return &replays_hud_interim.input_log[side & 1];
}
