#pragma once
// The fighters' calls of the layers above them: the game flow's palette queue and background
// colour, and the training's steps for a fighter. The fighters link the layers below them (base,
// runtime, drawing, sound, effects); this is what they reach upward, each field named as the
// routine it stands for.
//
// The flow's flow_connect() and the training's training_connect() set the fields of their
// routines; the start-up calls them from app_connect_game_layers (shell/app_connect_game.cpp,
// which app_connect_layers calls), as the game-code test kit and the connected test programs do.
// Null until then. Main thread; set once before the first game frame.
#include <stdint.h>

struct Fighter;

struct FightersHooks {
    // game/flow/scene.h
    void (*scene_queue_palettes)(const uint16_t* data, int32_t first, int32_t n);
    void (*scene_set_background_colour)(int32_t n);
    // game/flow/flow.h
    void (*flow_add_groove_points)(Fighter* fighter, int32_t points, int32_t kind);
    // game/training/training.h
    void (*training_spawn_hook)(Fighter* fighter);
    void (*training_cap_life)(Fighter* fighter);
    int (*training_life_managed)(int side);
    void (*training_refill_life)(Fighter* fighter);
    int (*training_counter_allowed)(Fighter* fighter, int kind);
    int (*training_counter_direction)(Fighter* fighter);
    void (*training_count_attack)(Fighter* fighter, int32_t n);
    int (*training_stun_setting)(int side);
    int (*training_block_times_reached)(Fighter* fighter);
    void (*training_note_attack_box)(Fighter* fighter, int32_t entry, int32_t air);
    void (*training_note_hit_taken)(Fighter* attacker, Fighter* victim);
    void (*training_note_throw_hold)(Fighter* fighter);
    int (*training_tech)(Fighter* fighter);
    void (*training_draw_tech_bit)(Fighter* fighter);
    int (*training_recovery)(Fighter* fighter);
};
extern FightersHooks fighters_hooks;
