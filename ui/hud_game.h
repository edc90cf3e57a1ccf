#pragma once
// What the HUD asks of the layers beside and below it (paint's overlay layers, the usage
// monitor): a record of entry points that the start-up fills (app_connect_pages) and the HUD
// calls through, so that the toolkit links the base library alone. A part left unset does
// nothing (the usage figures stay -1). Main thread.
#include <stdint.h>

#include "replays/training_hooks.h"

struct UiDrawList;

struct HudGameParts {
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
    const int32_t* replay_overlays_allowed;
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
};
extern HudGameParts hud_game;
