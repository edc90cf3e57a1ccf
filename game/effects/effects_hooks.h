#pragma once
// The game effects' calls of the layers above them: the pads read from the host, the training's
// pad step, the title's splash, the rankings' tables, the pictures' models and the text tables'
// string references of the game flow, the flow's shake camera switch and its groove points'
// award, and the fighters' palette load. The effects link the layers below them (base, runtime,
// drawing, sound); this is what they reach upward, each field named as the routine (or word) it
// stands for.
//
// app_connect_game_layers (shell/app_connect_game.cpp, which app_connect_layers calls) sets every
// field; the game-code test kit and the connected test programs do so through it. Null until
// then. Main thread; set once before the first game frame.
#include <stdint.h>

struct Fighter;
struct Object;

struct EffectsHooks {
    int (*host_pad_read)(int32_t port, uint32_t* buttons, int32_t* analog_a, int32_t* analog_b,
                         int32_t* flag);                 // shell/host.h
    void (*training_pad_step)(void);                     // game/training/training.h
    int (*title_splash_kind)(const Object* object);      // game/flow/flow.h
    void (*title_draw_splash)(void);                     // game/flow/flow.h
    uint8_t* (*rankings_table)(int32_t table);           // game/flow/flow.h
    int32_t (*rankings_played_table)(int32_t team_mode); // game/flow/flow.h
    const char* (*scene_text_reference)(const uint8_t* table, uint32_t entries,
                                        uint32_t n);                                // game/flow/scene.h
    void (*fighter_load_palette)(Fighter* fighter);                                 // game/fighters/fighter.h
    uint8_t* ShakeCamera;                                                           // game/flow/flow.h
    int (*stage_box_in_view)(const Object* object);                                 // game/flow/flow.h
    void (*flow_add_groove_points)(Fighter* fighter, int32_t points, int32_t kind); // game/flow/flow.h
    // The selection screens' pieces.
    void (*scene_spawn_back_pictures)(void);                                 // game/flow/scene.h
    const uint8_t* (*scene_picture_model)(const uint8_t* refs, int32_t n);   // game/flow/scene.h
    void (*scene_start_fade)(uint32_t colour, int32_t frames, int32_t kind); // game/flow/scene.h
    uint32_t (*scene_fade_frames_left)(void);                                // game/flow/scene.h
    int (*flow_character_selectable)(int32_t n);                             // game/flow/flow.h
};
extern EffectsHooks effects_hooks;
