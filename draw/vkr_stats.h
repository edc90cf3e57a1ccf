#pragma once
// What paint reads of the Vulkan renderer's own counters for its statistics and the texture
// conversion's log lines. Kept by the renderer; main thread only.
#include <stdint.h>

struct VkrCounters {
    uint32_t memory_allocations; // graphics memory allocations made for uploads
    double memory_ms;            // time spent allocating them
    double staging_grown_ms;     // time spent growing the per-turn staging buffer
    double copy_ms;              // time spent copying uploads
    uint32_t gpu_frames;         // presented frames whose drawing time the card reported
    double gpu_ms_sum;
    double gpu_ms_longest;
};
extern VkrCounters vkr_counters;

// The renderer's own end-of-run lines, after paint's first one.
void vkr_log_statistics(void);
