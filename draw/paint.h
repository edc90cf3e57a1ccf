#pragma once
#include <stdint.h>

// The capture's frame lists and paint, as the game's frame end and the start-up use them.
// Main thread only.

// At a frame's end, before paint: the waiting strips are sorted into the frame list.
void paint_sort_frame_lists(void);

// Paints the frame's lists (nothing while the frame is not to be drawn).
void paint_run(void);

// Swaps the current and previous frame lists; the first call (at start-up) makes them.
void paint_swap_frame_lists(void);

// Paint's calls for the frame loop's pacing: the renderer's refresh timing, present and the
// present statistics. Each answers 0 (or does nothing) while no renderer is open. Main thread.

// The moment of the last vertical blank and the refresh period, both in performance-counter
// counts; 1 when the monitor's refreshes are known and even, else 0 (outputs untouched).
int paint_refresh_timing(int64_t* moment, double* period);

// Nonzero when the last presented picture has been shown (or that cannot be known).
int paint_picture_shown(void);

// Presents the last drawn picture; vsync 1 or 0, negative to keep the present mode.
void paint_present(int vsync);

// The refresh period in ms: the renderer's own measure, else 1000 / the monitor's rate.
double paint_refresh_period_ms(void);

// The refreshes a picture stayed on screen against those expected; nothing when either is 0.
void paint_note_refreshes_shown(uint32_t refreshes, uint32_t expected);

// One sample of the time from a frame's start to its expected display (kept when 0 < ms < 250).
void paint_note_input_latency(double ms);
