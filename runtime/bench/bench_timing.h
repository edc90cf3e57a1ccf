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

// The value below which a share p (0 to 1) of a set of timings lies (nearest rank).
inline double bench_percentile(std::vector<double> values, double p) {
    if (values.empty()) return 0.0;
    std::sort(values.begin(), values.end());
    size_t rank = size_t(p * double(values.size()) + 0.5);
    if (rank > 0) --rank;
    if (rank >= values.size()) rank = values.size() - 1;
    return values[rank];
}
