#pragma once
// The training's calls of the layers above it (the game flow, the menus' command lists) and the
// few words of the host and the replays it reads, and seams of training_tests: the fighters'
// answers the training asks (free to act, the meter, the cancels, a sprite's extent) and the
// drawing of its dummy's display, which the tests give and catch to pin each case; the training
// links both and calls the rest of the game's code directly. A table the start-up fills
// (app_connect_layers, shell/app_connect.cpp), each field named as the routine (or word) it
// stands for. A field left unset does nothing (or answers 0). Main thread.
#include <stdint.h>

struct CommandList;
struct DrawSpriteRect;
struct Fighter;

struct TrainingGameHooks {
    // The game flow: the match half of GameState cleared, a game started for the sides, the
    // option screen left (a sub-screen, or -1 back) and its state, the round restarted at once.
    void (*flow_clear_match_state)(void);
    void (*flow_start_game)(uint8_t sides);
    void (*scene_leave_options)(int32_t choice);
    int (*scene_options_state)(void);
    void (*flow_training_restart)(void);
    // The fighters: the game's own counter condition (a guard cancel possible, without its
    // marks), free to act (5), the groove's super meter test, the cancel test without its
    // writes (kind 0 special, 1 super), and the painted extent of a side's sprite model (the
    // side's record at gmem_sprite3d_slots).
    int (*fighter_guard_cancel_possible)(Fighter* fighter);
    int (*fighter_in_free_state)(Fighter* fighter);
    int (*fighter_meter_allows_super)(Fighter* fighter);
    int (*fighter_cancel_possible)(Fighter* fighter, int kind);
    int (*fighter_sprite_extent)(const uint8_t* record, int32_t model, int32_t* left, int32_t* right);
    // The menus' command list of a fighter (ui/ui_command.h), for the specials and supers.
    const CommandList* (*menu_cmdlist_build)(int fighter);
    // The drawing of the dummy's display: a text in the game's scene text queue and a rectangle
    // of a picture's cells (draw/layers.h).
    void (*text_queue)(int32_t x, int32_t y, int32_t style, const char* format, ...);
    int (*draw_sprite_rect)(int32_t picture, const DrawSpriteRect* rect);
    // The words of the host and the replays read as they stand: the two pad words the game
    // reads this frame (host_pad_words.current, shell/host.h) and the playback state of a
    // watched replay (replay_watch.playback, replays/replay_watch.h: 1 while its buttons drive
    // the frames).
    const uint32_t* host_pad_words_current;
    const int32_t* replay_watch_playback;
};
extern TrainingGameHooks training_game_hooks;
