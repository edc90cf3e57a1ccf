#pragma once
// The online set's calls of the layers above it (the shell's pad words, the game flow's
// character selection and screen fade), set by the start-up (shell/app_connect.cpp). Each
// field may be null in tests: the call is then skipped.
#include <stdint.h>

struct NetsetHooks {
    // Both players' pad words for the frame about to run (a frame run again included).
    void (*pads_put)(uint32_t word1, uint32_t word2);
    // The kept-team side handed to the character selection (-1 none).
    void (*flow_keep_side)(int side);
    // The game screen's fade hold reset at a session's start.
    void (*fade_hold_reset)(void);
    // The glue's new match set-up before a kept team is written (only in a set's first entry).
    void (*flow_new_match_setup)(void);
    // Panel i's (0-6) opening geometry: its layout centre x, its wait, its steps, its end.
    void (*panel_geometry)(int32_t i, float* x, int32_t* wait, int32_t* steps, float* target_x);
    // The lobby logic's: a whole game file through the game's file loader (the room's join
    // tone's bank); 1 and a buffer the caller frees with free(), else 0.
    int (*host_load_whole_file)(const char* name, uint8_t** out_bytes, uint32_t* out_size);
};
extern NetsetHooks netset_hooks;
