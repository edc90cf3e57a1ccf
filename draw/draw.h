#pragma once
// The drawing library's services used by the game's main loop. Main thread (the game's
// fiber) only.
#include <stdint.h>
#include "draw/layers.h" // the draw-layer queue and its passes

// Writes n palette entries from entries into the staging palette from entry first.
void draw_palette_write(int32_t first, const void* entries, int32_t n);
