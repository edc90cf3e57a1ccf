#pragma once
// The drawing's calls of the layers above it and of the textures beside it: the game code's
// cameras, stage models, sprites, fades, screen layers and drawing helpers, the replays' screens
// and the training's tint, the host's monitor rate, and the textures' conversion, replacement
// pictures, wallpapers and language assets, and the UI toolkit's lists and textures. The drawing
// links the base library and the runtime; the textures link the drawing. These are the
// routines (and the words) it reaches, named as the routines they stand for.
//
// app_connect_base (shell/app_connect.cpp) sets every field to the routine or word of the same
// name; the game-code test kit and the tests that draw the game's layers do so through it. A
// field stays null until then. Main thread; set once before the first game frame.
#include <stdint.h>

// A side's sprite record at gmem_sprite3d_slots (FIGHTER_SPRITE_SLOT_BYTES).
enum : uint32_t { DRAW_FIGHTER_SPRITE_SLOT_BYTES = 40 };

struct ConvertedSlot;
struct LangColourRun;
struct LangLetteringMetrics;
struct Object;
struct SpriteRequest;
struct TexCounters;
struct TexReconversionRow;
struct UiDrawList;
struct UiTextureHooks;

struct DrawHooks {
    // The match objects' cameras and the stages (game/effects).
    void (*matchobj_set_viewport)(float x, float y, float width, float height);
    void (*matchobj_use_flat_camera)(void);
    void (*matchobj_use_camera)(int32_t n);
    void (*matchobj_use_camera_shifted)(int32_t n);
    void (*matchobj_save_screen_matrix)(void);
    void (*matchobj_project_point)(float* out_x, float* out_y, float* out_inverse_w, float x, float y,
                                   float z);
    int (*stage_draw_model)(Object* object, int32_t list);
    void (*stage_set_model_tint)(const Object* object);

    // The fighters' sprites (game/fighters).
    uint32_t* fighter_sprite_flash;
    void (*fighter_sprite_draw)(uint8_t* record, int32_t model, int32_t palette_bank, uint32_t colour);
    void (*fighter_sprite_tick)(uint8_t* record);

    // The game flow's fade, screen layers and drawing helpers (game/flow).
    void (*scene_draw_fade)(void);
    void (*flow_screen_layers)(int32_t layer);
    void (*draw_set_text_blend)(int32_t n);
    uint32_t (*colour_pack)(float a, float b, float c, float d);
    void (*sprite_corners)(const SpriteRequest* request, float hw, float hh, float sine, float cosine,
                           float x[4], float y[4]);

    // The replays' and the training's screens (replays).
    void (*training_draw_input_history)(void); // draw layer 12: the training input history
    uint32_t (*training_cancel_tint)(int side);

    // The host's pacing (shell/pacing.h).
    double (*app_monitor_rate_hz)(void);

    // The textures beside the drawing: conversion and upload, the re-conversion counts, the
    // replacement pictures, the wallpapers and the language assets (textures/).
    int (*tex_convert_upload)(ConvertedSlot* slot, uint32_t texture_word, uint32_t size_bits);
    uint32_t (*tex_data_hash)(uint32_t texture_word, uint32_t size_bits);
    uint32_t (*tex_palette_hash)(uint32_t texture_word, uint32_t size_bits, uint32_t* hash);
    int32_t (*tex_count_reconversion)(uint64_t identity);
    TexReconversionRow* (*tex_reconversion_row)(int32_t i);
    TexCounters* tex_counters;
    uint32_t (*tex_make_port_texture)(const uint32_t* picture, int32_t width, int32_t height, int levels);
    int (*tex_replacements_on)(void);
    void (*tex_replacement_mark_used)(int32_t entry);
    void (*tex_trim_kept_chains)(void);
    int32_t (*tex_resolve_for_language)(uint32_t texture_word, uint32_t size_bits);
    void (*wall_update)(void);
    UiDrawList* (*wall_shown_list)(void);
    const uint8_t* (*lang_translate_texture)(const uint8_t* bytes, uint32_t length);
    int (*lang_texture_pair)(int32_t i, const uint8_t** japanese, const uint8_t** english, uint32_t* length);
    int (*lang_draw_lettering)(const char* text, const LangColourRun* runs, int32_t run_count, float size,
                               int32_t kind, LangLetteringMetrics* out);

    // The HUD's frame rate (hud/).
    void (*hud_fps_note_frame)(double ms);
};
extern DrawHooks draw_hooks;
