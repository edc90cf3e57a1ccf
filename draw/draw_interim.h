#pragma once
// Interim: the drawing side's stand-ins for what is still to come (the draw-layer queue, the
// text printer); tests drive them here.
#include <stdint.h>

enum { DRAW_INTERIM_PALETTE_WRITES = 32 };

struct DrawInterimPaletteWrite {
    int32_t first;
    int32_t n;
    const void* entries;
};

struct DrawInterim {
    void (*trace)(const char* call); // told every call's name, when set
    // No longer filled: draw_palette_write is the real one now (draw/draw2d.h), which writes the
    // staging palette. Kept until the tests that read them look at the staging palette instead.
    DrawInterimPaletteWrite palette_writes[DRAW_INTERIM_PALETTE_WRITES];
    int palette_write_count;
};
extern DrawInterim draw_interim;
