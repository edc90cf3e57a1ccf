#pragma once
// Every benchmark program's smoke mode: with VEXA_BENCH_SMOKE set (to anything but empty or
// "0") a benchmark runs a few frames, rounds or files of each of its measures, so that a test
// can run every one of them in seconds and see each start, run its code and end with 0. The
// figures printed then mean nothing. Header only: any benchmark program includes it.
#include <stdlib.h>

inline bool bench_smoke(void) {
    const char* smoke = getenv("VEXA_BENCH_SMOKE");
    return smoke && smoke[0] && !(smoke[0] == '0' && !smoke[1]);
}

// The count of a measure's rounds: full, or smoke in the smoke mode.
inline int bench_count(int full, int smoke) {
    return bench_smoke() ? smoke : full;
}
