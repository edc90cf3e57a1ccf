#pragma once
// What the HUD asks of the layers around it: a record of entry points that the start-up fills
// (app_connect_pages) and the HUD calls through. Some go up a layer: the usage monitor, the
// frame loop's blind test, the watched replay's score record, the chat key and the keyboard's
// hold-back (the shell's), the millisecond clock the chat reads (the shell's, which a test
// drives), and the computer's wait at a level (the fighters', beside the layers the HUD links).
// The rest are seams of hud_tests, which links the HUD alone and runs it over small stand-ins of
// its own: the game's records the panels read, the training's switches and readouts, the online
// set's state, paint's layers and picture rectangle (each call caught), the menus' pad captions
// and the reset hint drawn through the menus' key-hint bar. The HUD calls every other routine
// (the online set's panels and chat, the lobby's, the menus') and reads every other word
// directly. A part left unset does nothing (the usage figures stay -1). Main thread.
#include <stdint.h>

#include "game/training/training.h"

struct UiDrawList;
struct NetScoreInfo;

struct HudGameHooks {
    void (*set_placed_layer)(int32_t slot, UiDrawList* list, int shown, int32_t anchor, int32_t position,
                             int32_t alignment);
    void (*set_corner_layer)(UiDrawList* list, int shown);
    void (*usage)(int32_t* cpu, int32_t* gpu); // usage_start
    // The game's records for the rank panel: null while the game's memory is not there.
    uint8_t* (*memory)(void);              // gmem_base
    uint8_t* (*game_state)(void);          // GameState
    uint8_t* (*battle)(void);              // Battle
    uint8_t* (*fighter)(int side);         // Fighter of side 0 or 1
    uint8_t* (*damage_table)(void);        // the 4096 bytes of damage_table
    int16_t (*cpu_wait_frames)(int level); // the computer's wait at a level 0-31
    // The training panels' switches and records.
    int (*training_mode_active)(void);
    int (*training_replay_fight_playing)(void);
    const TrainingFrameRing* (*training_frame_ring)(void);
    const TrainingThrowBoxes* (*training_throw_boxes)(int side);
    // The hitbox panel's: the shot pool's record (its first shot at +0x10, each shot's next at
    // +0x10), the projection's records (two floats; 16 floats each), and the check that n bytes
    // at p lie in game memory or the constant image (gmem_holds_data).
    uint8_t* (*shot_buckets)(void);
    uint8_t* (*screen_scale)(void);
    uint8_t* (*score_matrix)(void);
    uint8_t* (*hud_matrix)(void);
    int (*holds)(const void* p, uint64_t n);
    // The driver's and the notices': the game picture's rectangle in the window
    // (paint_game_picture_rect), the over-picture layer (paint_set_over_layer), the frame loop's
    // BlindTest state (0 none, 1 running, 2 its speed shown, 3 done) with the rate it chose
    // (millihertz) and whether no variable refresh rate was found, and the online set's state
    // (netset_state).
    void (*picture_rect)(int32_t* x, int32_t* y, int32_t* w, int32_t* h);
    void (*set_over_layer)(UiDrawList* list, int shown);
    int (*blind_test)(int32_t* rate_mhz, int32_t* no_vrr);
    int (*netset_state)(void);
    // A pad button's caption (menu_pad_button_caption).
    void (*pad_button_caption)(int32_t buttons, char* out, int size);
    // One key hint drawn (with a list) or measured (none) by the menus' key-hint bar at (x, y)
    // with the unit size, its lettering face 3 when japanese else 2 at 2 unit / 3: the width
    // (hud_reset_hint).
    int (*reset_hint)(UiDrawList* list, int32_t pad, const char* key, const char* label, int x, int y,
                      int unit, int japanese);
    // The training panels' further records: attack data and input logs by side, the training
    // record (gmem_training) and the dummy recording's display words (gmem_training_display).
    const TrainingAttackData* (*training_attack_data)(int side);
    const TrainingInputLog* (*training_input_log)(int side);
    uint8_t* (*training)(void);
    uint8_t* (*training_display)(void);
    // The read-back of overlay layer 0 (paint_save_raw_layer): 1 when the file was written.
    int (*save_raw_layer)(int32_t layer, const char* path);

    // ---- The online panels' and the chat's: the watched replay's score record
    // (app_replay_panel_info), the chat key (input_chat_key), the keyboard's hold-back the
    // controls read (input_set_keyboard_hold_back, input_keyboard_hold_back), and the tick count
    // in ms (null: the system's).
    int (*replay_score_info)(NetScoreInfo* record);
    int32_t (*chat_key)(void);
    void (*set_keyboard_hold_back)(int state);
    int (*keyboard_hold_back)(void);
    uint32_t (*now_ms)(void);
};
extern HudGameHooks hud_game_hooks;
