#pragma once
// The drawing's calls of the layers above it: the game code's cameras, stage models, sprites,
// fades, screen layers and drawing helpers, the replays' screens and the training's tint, and the
// host's monitor rate. The drawing links the base library, the runtime and the textures (and the
// UI toolkit, which links base alone); these are the routines (and the one word) it reaches
// upward, named as the routines they stand for.
//
// app_connect_base (shell/app_connect.cpp) sets every field to the routine or word of the same
// name; the game-code test kit and the tests that draw the game's layers do so through it. A
// field stays null until then. Main thread; set once before the first game frame.
#include <stdint.h>

struct Object;
struct SpriteRequest;

struct DrawHooks {
    // The match objects' cameras and the stages (game/effects).
    void (*matchobj_set_viewport)(float x, float y, float width, float height);
    void (*matchobj_use_flat_camera)(void);
    void (*matchobj_use_camera)(int32_t n);
    void (*matchobj_use_camera_shifted)(int32_t n);
    void (*matchobj_save_screen_matrix)(void);
    void (*matchobj_project_point)(float* out_x, float* out_y, float* out_inverse_w, float x, float y,
                                   float z);
    void (*stage_draw_model)(Object* object, int32_t list);

    // The fighters' sprites (game/fighters).
    uint32_t* fighter_sprite_flash;
    void (*fighter_sprite_draw)(int32_t slot, int32_t frame_model, int32_t palette_slot, uint32_t colour);
    void (*fighter_sprite_end_frame)(int32_t slot);

    // The game flow's fade, screen layers and drawing helpers (game/flow).
    void (*scene_draw_fade)(void);
    void (*flow_screen_layers)(int32_t layer);
    void (*draw_set_text_blend)(int32_t n);
    uint32_t (*colour_pack)(float a, float b, float c, float d);
    void (*sprite_corners)(const SpriteRequest* request, float hw, float hh, float sine, float cosine,
                           float x[4], float y[4]);

    // The replays' and the training's screens (replays).
    void (*replays_screen_layer)(int32_t layer);
    uint32_t (*training_cancel_tint)(int side);

    // The host's pacing (shell/pacing.h).
    double (*app_monitor_rate_hz)(void);
};
extern DrawHooks draw_hooks;
