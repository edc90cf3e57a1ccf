#pragma once
// Timing helpers of the runtime's benchmark programs.
#include <windows.h>
#include <algorithm>
#include <vector>

// Microseconds on the performance counter.
inline double bench_now_us(void) {
    static LARGE_INTEGER frequency;
    if (!frequency.QuadPart) QueryPerformanceFrequency(&frequency);
    LARGE_INTEGER t;
    QueryPerformanceCounter(&t);
    return double(t.QuadPart) * 1e6 / double(frequency.QuadPart);
}

// The middle value of a set of timings.
inline double bench_median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}
