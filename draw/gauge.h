#pragma once
// The power gauges' pixel alignment. The battle HUD draws a gauge's frame model in collect mode
// (draw/clipper.h) and calls draw_gauge_align at once afterwards: the frame's thin opaque
// divider bars are snapped to whole window pixels at an even spacing, the frame's ends move
// with them, the mapping is kept in the side's range record for the fill quads drawn later in
// quad mode, and the frame's slanted end edge goes into the side's edge record. Positions are
// console units (640 x 480); the window's pixels are J = picture height / 480 of them.
//
// Main thread (the game's fiber) only.

#include <stdint.h>

enum : uint32_t { DRAW_GAUGE_BARS = 64 };

// Snaps what the last model collected (draw_gauge_snap), emits it (draw_flush_collected), then
// sets the side's edge record from the point list and empties the point list.
void draw_gauge_align(void);

// The snapping proper, on the collected vertices in place: the divider bars, the frame's other
// opaque groups, the range record and the translucent fill quads.
void draw_gauge_snap(void);

// The bounding box {min x, max x, min y, max y} of collected vertices first to end - 1; an empty
// range gives {1e9, -1e9, 1e9, -1e9}.
void draw_group_box(uint32_t first, uint32_t end, float box[4]);

// 1 when collected vertices first to end - 1 are a divider bar: exactly 4 vertices under an
// opaque header, narrower than 1.5 and taller than 5.
int draw_group_is_bar(uint32_t first, uint32_t end);
