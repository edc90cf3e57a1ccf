#pragma once
// Interim: the match objects' stand-in until the real ones land; tests drive it here.
#include <stdint.h>

struct Object;

struct EffectsInterim {
    void (*trace)(const char* call); // told every call's name, when set
    Object* last_drawn; // the object stage_draw_model was last given
    int32_t last_list;
};
extern EffectsInterim effects_interim;
