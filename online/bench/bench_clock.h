#pragma once
// What the online benchmarks share: a millisecond clock and the write watch's cost of a page's
// first write after the watch was read, against a second write. The game memory must be
// reserved; its first 2,000 pages are written.
#include <windows.h>

#include <stdint.h>

#include "runtime/gmem.h"

inline double ms_now() {
    LARGE_INTEGER t, f;
    QueryPerformanceCounter(&t);
    QueryPerformanceFrequency(&f);
    return double(t.QuadPart) * 1000.0 / double(f.QuadPart);
}

// Microseconds for a page's first write and for a second one.
inline void write_watch_cost(double* first_us, double* again_us) {
    gmem_collect_dirty_pages();
    double t0 = ms_now();
    for (uint32_t p = 0; p < 2000; ++p)
        gmem_base()[size_t(p) * GMEM_PAGE + 8] ^= 1;
    *first_us = (ms_now() - t0) * 1000.0 / 2000;
    t0 = ms_now();
    for (uint32_t p = 0; p < 2000; ++p)
        gmem_base()[size_t(p) * GMEM_PAGE + 8] ^= 1;
    *again_us = (ms_now() - t0) * 1000.0 / 2000;
}
