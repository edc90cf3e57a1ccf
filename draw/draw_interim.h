#pragma once
// Interim: the least of the drawing side that the game's frame, the start-up and the frame
// loop's pacing call, until the drawing subsystem is built. Tests set its answers here and read
// the calls it received.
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
    int texture_language;    // the last language texh_exchange_language was given
    // The renderer's answers for the pacing, and the calls received.
    int timing_known;  // answer of paint_refresh_timing
    int64_t vblank;    // its moment
    double period;     // its period (counts)
    int picture_shown; // answer of paint_picture_shown
    double period_ms;  // answer of paint_refresh_period_ms
    int present_calls;
    int present_last_vsync;
    int refreshes_calls;
    uint32_t refreshes_last;
    uint32_t refreshes_expected_last;
    int latency_calls;
    double latency_last_ms;
};
extern DrawInterim draw_interim;
