#pragma once
// The online set's calls of the layers above it (the shell's pad words, the game flow's
// character selection and screen fade, the replays' recording of the set, the HUD's banner), set
// by the start-up (shell/app_connect.cpp) and the upper libraries' connect functions. Each field
// may be null in tests: the call is then skipped.
#include <stddef.h>
#include <stdint.h>

struct MatchSetupRecord;

struct NetsetHooks {
    // Both players' pad words for the frame about to run (a frame run again included).
    void (*pads_put)(uint32_t word1, uint32_t word2);
    // The kept-team side handed to the character selection (-1 none).
    void (*flow_keep_side)(int side);
    // Just before the set's first frame is kept: the entry's shared state put back.
    void (*first_frame)(void);
    // The game screen's fade hold reset at a session's start.
    void (*fade_hold_reset)(void);
    // The glue's new match set-up before a kept team is written (only in a set's first entry).
    void (*flow_new_match_setup)(void);
    // Panel i's (0-6) opening geometry: its layout centre x, its wait, its steps, its end.
    void (*panel_geometry)(int32_t i, float* x, int32_t* wait, int32_t* steps, float* target_x);
    // The lobby logic's: a whole game file through the game's file loader (the room's join
    // tone's bank); 1 and a buffer the caller frees with free(), else 0.
    int (*host_load_whole_file)(const char* name, uint8_t** out_bytes, uint32_t* out_size);
    // The set's recording (replays/replay.h): a frame's inputs, a frame run, a frame confirmed,
    // a rollback to a frame, and the entry of the match that runs at a set frame (for the
    // watchers; its text freed by the caller).
    void (*replay_set_put_inputs)(uint32_t set_frame, uint32_t word1, uint32_t word2);
    void (*replay_set_note_frame)(uint32_t set_frame);
    void (*replay_set_confirmed)(uint32_t set_frame);
    void (*replay_set_rolled_back)(uint32_t set_frame);
    int (*replay_set_entry_for_frame)(uint32_t set_frame, uint32_t* entry_frame, int32_t* wins1,
                                      int32_t* wins2, int32_t* before, char** text);
    // A watched match's set-up read from the entry's text and checked (replays/replay_setup.h).
    int (*replay_setup_from_text)(const char* text, MatchSetupRecord* record);
    int (*replay_setup_validate)(const MatchSetupRecord* record, char* message, size_t size);
    // The HUD's banner over the game (hud/hud.h).
    int (*hud_show_banner)(const char* text);
};
extern NetsetHooks netset_hooks;
