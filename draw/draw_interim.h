#pragma once
// Interim: the drawing side's stand-ins for what is still to come (the text printer); tests
// drive them here.
#include <stdint.h>

struct TextEntry;

struct DrawInterim {
    void (*trace)(const char* call);                             // told every call's name, when set
    void (*entry)(const TextEntry* entry, float depth);          // told every text_draw_entry
    int (*lettering)(const char* text, float x, int align_right, // answers text_draw_lettering
                     float y, float size, float depth);          // (0 when not set)
};
extern DrawInterim draw_interim;
