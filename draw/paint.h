#pragma once
// The capture's frame end and paint's run, as the game's frame end, the start-up and the frame
// loop use them, with the renderer's calls of the frame loop (draw/renderer.h). Main thread
// only.
#include <stdint.h>
#include "draw/renderer.h"

// At a frame's end, before paint: the waiting strips are sorted into the frame list after the
// opaque ones (translucent, then punch-through).
void paint_sort_frame_lists(void);

// Paints the frame's lists through the paint routine the renderer's opening installed; nothing
// is painted while paint_skip is set or before a renderer is open. Each call is counted and
// the time paint took is added up in paint_run_totals.
void paint_run(void);

// Swaps the current and previous frame lists (only when the current one holds a record, so a
// frame that drew nothing keeps the last one for a repaint) and empties the capture. The
// first call, at start-up (host_prepare_game), makes the frame lists.
void paint_swap_frame_lists(void);

// While set during the game's frame, paint_run paints nothing (the frame's lists are
// captured but not drawn). The frame loop sets it around a frame that is not drawn.
extern int32_t paint_skip;

// What paint_run counted, read by the frame loop's statistics.
struct PaintRunTotals {
    uint64_t runs;   // calls of paint_run, skipped ones included
    double paint_ms; // time spent in the paint routine
};
extern PaintRunTotals paint_run_totals;
