#pragma once
// Interim: the drawing side's stand-ins for what is still to come (the draw-layer queue, the
// palette writer and the text printer, the Vulkan renderer's counters); tests drive them here.
#include <stdint.h>

enum { DRAW_INTERIM_PALETTE_WRITES = 32 };

struct DrawInterimPaletteWrite {
    int32_t first;
    int32_t n;
    const void* entries;
};

struct DrawInterim {
    void (*trace)(const char* call); // told every call's name, when set
    DrawInterimPaletteWrite palette_writes[DRAW_INTERIM_PALETTE_WRITES];
    int palette_write_count; // all calls; the first DRAW_INTERIM_PALETTE_WRITES are kept
    int renderer_statistics; // calls of vkr_log_statistics
};
extern DrawInterim draw_interim;
