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
int32_t replays_page_requested;

static void told(const char* call) {
    if (replays_interim.trace) replays_interim.trace(call);
}

uint32_t training_cancel_tint(int side) {
    return side == 0 || side == 1 ? replays_interim.cancel_tint[side] : 0;
}
int training_snapshot_size(void) {
    return TRAINING_SNAPSHOT_BYTES;
}
void training_snapshot_save(uint8_t* record) {
    memset(record, 0, TRAINING_SNAPSHOT_BYTES);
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

// ---- The panels' notes of the fighter code.
void training_count_attack(Fighter*, int32_t) {
    told("training_count_attack");
}

// ---- The records the HUD's training panels read: as the tests fill them.
const TrainingFrameRing* training_frame_ring(void) {
    return &replays_interim.frame_ring;
}
const TrainingThrowBoxes* training_throw_boxes(int side) {
    return &replays_interim.throw_boxes[side & 1];
}

// ---- The throw notes: nothing noted.
void training_note_attack_box(Fighter*, int32_t, int32_t) {
    told("training_note_attack_box");
}
void training_note_hit_taken(Fighter*, Fighter*) {
    told("training_note_hit_taken");
}
void training_note_throw_hold(Fighter*) {
    told("training_note_throw_hold");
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

// ---- The dummy's control, the requests' poll, the placements, the reversals and the
// panels' gathering, until they are built: nothing done.
void training_gather_frame(void) {
    told("training_gather_frame");
}
