#pragma once
// The screen-transition record that the game flow's fades and panel transitions run through and
// the replays' viewer reads: 32 bytes at gmem_port_request (runtime/gmem_places.h).
#include <stdint.h>

struct ScreenFade {
    int32_t active;       // 1 while a fade or transition runs
    int32_t kind;         // FADE_* below; 4 and above 6 draw nothing but the panel layer
    uint32_t colour;      // ARGB; a fade replaces its alpha every frame
    int32_t frames_left;  // counts down
    int32_t frames_total; // the fade's length
    int32_t step;         // panel transitions: 0 make the panels, 1 run, 2 finish
    uint8_t reserved[8];
};
static_assert(sizeof(ScreenFade) == 32, "ScreenFade");

// Its kinds (ScreenFade.kind).
enum : int32_t {
    FADE_IN = 0,
    FADE_OUT = 1,
    FADE_IN_DRAWN_BY_SCREEN = 2,
    FADE_OUT_DRAWN_BY_SCREEN = 3,
    FADE_PANELS_OPEN = 5,
    FADE_PANELS_CLOSE = 6,
};
