#pragma once
// Test helper (header only, for any test program with the game memory reserved): puts the
// game's state into the situations the training's questions tell apart, and reads and clears
// the training's request word.
#include <string.h>

#include "game/training/training.h"
#include "game/training/training_internal.h"
#include "runtime/game.h"
#include "runtime/records.h"

enum TrainingScene {
    TRAINING_SCENE_NONE,         // the title: no game
    TRAINING_SCENE_FIGHT,        // a training fight at phase 4
    TRAINING_SCENE_SELECT,       // training's character select
    TRAINING_SCENE_VERSUS_FIGHT, // a versus game's fight
    TRAINING_SCENE_ARCADE_FIGHT, // an arcade game's fight
    TRAINING_SCENE_ARCADE,       // an arcade game between fights
    TRAINING_SCENE_VERSUS,       // a versus game between fights
};

inline void training_scene(TrainingScene scene, int chosen_by = 1) {
    GameStateView* g = view(game_state());
    const uint8_t modes[7][4] = {{1, 0, 0, 0}, {2, 1, 2, 2}, {2, 1, 1, 0}, {2, 1, 2, 2},
                                 {2, 1, 2, 2}, {2, 1, 1, 0}, {2, 1, 1, 0}};
    const uint8_t play[7] = {0, 3, 3, 2, 0, 0, 2};
    memcpy(g->mode, modes[scene], 4);
    g->phase[0] = scene == TRAINING_SCENE_NONE ? 0 : 4;
    g->play_mode = play[scene];
    g->versus_game = scene == TRAINING_SCENE_VERSUS_FIGHT || scene == TRAINING_SCENE_VERSUS;
    g->chosen_by = uint8_t(chosen_by);
}

// The request bits posted and not yet carried out (and their value); taking them clears the word.
inline uint32_t training_requests_taken(int32_t* value = nullptr) {
    const uint32_t bits = training_requests_pending(value);
    training_requests_forget();
    return bits;
}
