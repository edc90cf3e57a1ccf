#pragma once
// Interim: the match objects' stand-in until the real ones land; tests drive it here.

struct EffectsInterim {
    void (*trace)(const char* call); // told every call's name, when set
};
extern EffectsInterim effects_interim;
