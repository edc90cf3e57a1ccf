#pragma once
// The capture's frame lists and paint, as the game's frame end and the start-up use them.
// Main thread only.

// At a frame's end, before paint: the waiting strips are sorted into the frame list.
void paint_sort_frame_lists(void);

// Paints the frame's lists (nothing while the frame is not to be drawn).
void paint_run(void);

// Swaps the current and previous frame lists; the first call (at start-up) makes them.
void paint_swap_frame_lists(void);
