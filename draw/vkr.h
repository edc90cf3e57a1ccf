#pragma once
// The Vulkan renderer: its operations table (the program's one backend, opened through
// paint_open_renderer) and the values it publishes for the frame loop. The published words
// are written by the renderer's vertical-blank waiter and its refresh timing and read by the
// main thread without a lock (use __atomic loads); the rest is main thread only.
#include <stdint.h>

struct RendererOps;

// The Vulkan backend's table, named "Vulkan".
extern const RendererOps vkr_renderer;

// 1 when the last full evaluation of the refresh timing found the intervals between vertical
// blanks uneven (the monitor follows the pictures); cleared at a monitor change.
extern int32_t vkr_refresh_uneven;

// Counts each move of the window to another monitor.
extern uint32_t vkr_monitor_changes;

// The graphics card's drawing time of the last presented frame in ms; negative until measured.
extern double vkr_frame_gpu_ms;

// Every draw the renderer recorded since it opened.
extern uint32_t vkr_draw_calls;

// The bytes the renderer's pictures take on the card now.
uint64_t vkr_picture_memory_bytes(void);

// The last present's hand-over times in ms (zeroed at the start of each present): waiting for
// the turn, acquiring the window image, composing and submitting, the present call.
struct VkrHandOverTimes {
    double turn_wait_ms, acquire_ms, compose_ms, present_ms;
};
extern VkrHandOverTimes vkr_hand_over_times;

// The refresh period in ms of the window's monitor (16.666... until the window's images were
// first made).
double vkr_refresh_period_ms(void);
