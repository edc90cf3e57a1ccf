#pragma once
// Interim renderer answers for the pacing, set by tests, with the calls received. Goes with
// draw_interim.cpp when paint and the renderer land.
#include <stdint.h>

struct DrawInterim {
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
