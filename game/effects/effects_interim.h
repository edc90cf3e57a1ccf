#pragma once
// Interim: the match objects' stand-in until the real ones land; tests drive it here.
#include <stdint.h>

struct EffectsInterim {
    void (*trace)(const char* call); // told every call's name, when set
    const uint8_t* random_answers;   // matchobj_random's answers in turn (0 once they run out)
    int random_answer_count;
    int random_draws; // calls of matchobj_random so far
};
extern EffectsInterim effects_interim;
