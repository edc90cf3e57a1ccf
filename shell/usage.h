#pragma once
// The usage monitor: once a second, this program's share of all processors and the graphics
// card's 3D load caused by it (Windows' GPU engine counters), or the card's whole load where
// those are missing (under Wine: the Linux kernel's figure through the Z: drive; else the
// NVIDIA management library). Figures are percentages 0-100, -1 for no measurement.
#include <stdint.h>

// Starts the monitor's thread on the first call and gives the latest figures. Any thread.
void usage_start(int32_t* processor, int32_t* graphics);

// Where the cards' "card%d\device\gpu_busy_percent" files are looked for ("Z:\sys\class\drm"
// by default) and the number of processors the figure divides by (0: the system's). Set them
// before the first usage_start.
void usage_set_drm_root(const char* root);
void usage_set_processors(int32_t count);

// The clocks the processor figure is taken from, both in 100-ns units: the process's
// processor time and the wall time (the system's when null, as by default). For tests; set
// before the first usage_start.
struct UsageClocks {
    uint64_t (*process_time)(void);
    uint64_t (*wall_time)(void);
};
void usage_set_clocks(const UsageClocks* clocks);

// The processor figure from the process's time and the wall time that passed (100-ns
// units): share of all processors, rounded, at most 100; -1 when no wall time passed.
int32_t usage_processor_figure(uint64_t process_time, uint64_t wall_time, int32_t processors);

// The first whole number of a text file (at most 100), or -1 when it has none or cannot be read.
int32_t usage_read_number_file(const char* path);
