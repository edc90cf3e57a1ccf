#pragma once
// The frame loop: it owns the main thread for the whole run. Each pass waits for its frame's
// moment on the clock, pumps the window's messages, lets the menus and the online set take
// their turn, reads both players' controls, runs one game frame, lets the replay, training,
// online and HUD hooks follow it and presents the drawn picture. Main thread only.
#include <stdint.h>

#include "replays/replay_watch.h"

// Runs the whole loop: set-up, passes until the running flag drops, the end of the run.
// Called once, by app_main. Answers 0 when the window or the renderer could not start (the
// fatal message was shown), else 1.
int app_frame_loop(void);

// Its three parts, for tests that drive passes one at a time. app_loop_setup answers 1 when
// passes may run, 0 when the window was closed during the splash (the end of the run still
// follows) and -1 when the renderer could not start (the fatal message was shown; nothing
// follows). app_loop_end writes the end of the run once a set-up; later calls do nothing
// (Windows ending the session runs it from inside a pass).
int app_loop_setup(void);
void app_loop_pass(void);
void app_loop_end(void);

// The held-button mask of a player: the new mask is mask AND word, and the word loses the old
// mask's bits, so a button held when the mask was raised reaches the game only after it was
// released. Returns the word.
uint32_t app_apply_held_mask(uint32_t* mask, uint32_t word);

// The training input delay's ring: the pass's words go in at the write count; with a delay
// of 1-15 during a training fight, the human's word comes from delay passes ago.
struct InputDelayRing {
    uint32_t words[16][2];
    uint32_t writes;
};
// Puts the words into the ring and, with delay 1-15, replaces the player's word with the one
// written delay passes before (zero before that many were written).
void app_input_delay_step(InputDelayRing* ring, uint32_t words[2], int player, int delay);

// The loop's state that other modules of the shell and the tests look at.
struct LoopState {
    int32_t fight_frozen;       // the training shortcut's freeze
    int32_t soft_reset_request; // taken at the next pass's reset step
    uint32_t held_mask[2];
    uint32_t words[2]; // the pass's input words, as the game was given them
    InputDelayRing delay_ring;
    int32_t patch_notes_waiting; // set at start-up; the title screen shows them
    char notes_version[32];      // the version text copied at start-up
};
extern LoopState app_loop;
