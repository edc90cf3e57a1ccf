#pragma once
// Interim: the match objects' stand-in until the real ones land; tests drive it here.
#include <stdint.h>

struct Object;

struct EffectsInterim {
    void (*trace)(const char* call); // told every call's name, when set
    // No longer read: matchobj_random is the real one now (it draws from the game's
    // RandomState). Kept until the tests that still set them draw from that state instead.
    const uint8_t* random_answers;
    int random_answer_count;
    int random_draws;
    Object* last_drawn; // the object stage_draw_model was last given
    int32_t last_list;
};
extern EffectsInterim effects_interim;
