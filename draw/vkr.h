#pragma once
// Values the renderer publishes for the frame clock's refresh observer. Plain words, written
// by the renderer's vertical-blank waiter and its refresh timing, read by the main thread
// without a lock (use __atomic loads).
#include <stdint.h>

// 1 when the last full evaluation of the refresh timing found the intervals between vertical
// blanks uneven (the monitor follows the pictures); cleared at a monitor change.
extern int32_t vkr_refresh_uneven;

// Counts each move of the window to another monitor.
extern uint32_t vkr_monitor_changes;

// The graphics card's drawing time of the last presented frame in ms; negative until measured.
extern double vkr_frame_gpu_ms;
