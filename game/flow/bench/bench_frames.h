#pragma once
// The flow benchmarks' frame timing: each loop frame timed through the kit's driver, the slowest
// kept with its mode and phase bytes, and one line of figures for a run.
#include "game/testkit/kit.h"
#include "runtime/bench/bench_timing.h"
#include "runtime/game.h"
#include "runtime/records.h"
#include <stdint.h>
#include <stdio.h>
#include <string.h>
#include <vector>

struct BenchFrames {
    std::vector<double> us;
    double slowest = 0;
    uint8_t slowest_mode[8] = {};
    double start = bench_now_us();

    void frame(KitPadScript pads) {
        const double t0 = bench_now_us();
        kit_run_frames(1, pads);
        const double t = bench_now_us() - t0;
        us.push_back(t);
        if (t > slowest) {
            slowest = t;
            memcpy(slowest_mode, game_state()->mode, 4);
            memcpy(slowest_mode + 4, game_state()->phase, 4);
        }
    }
    // "<what> <frames> median .. 99th .. slowest .. at m.m.m.m/p.p.p.p <rate> frames/s<note>"
    void print(const char* what, const char* note = "") const {
        const double total = bench_now_us() - start;
        printf(
            "%-34s %6zu frames  median %8.2f us  99th %8.2f us  slowest %9.2f us at %u.%u.%u.%u/%u.%u.%u.%u"
            "  %8.0f frames/s%s\n",
            what, us.size(), bench_median(us), bench_percentile(us, 0.99), slowest, slowest_mode[0],
            slowest_mode[1], slowest_mode[2], slowest_mode[3], slowest_mode[4], slowest_mode[5],
            slowest_mode[6], slowest_mode[7], double(us.size()) * 1e6 / total, note);
    }
};
