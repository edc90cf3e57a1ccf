// How long the rollback keeping's two steps take on the game memory block: harvesting the
// write watch (gmem_collect_dirty_pages) and copying the dirty pages out, for 0, 50 and 500
// pages written since the last harvest. Prints its figures; asserts nothing.
#include "runtime/gmem.h"
#include "base/bench/bench_smoke.h"
#include "runtime/bench/bench_timing.h"
#include <windows.h>
#include <algorithm>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <vector>

int main(void) {
    if (!gmem_reserve()) {
        fprintf(stderr, "gmem_bench: the game memory block could not be reserved\n");
        return 1;
    }
    uint8_t* base = gmem_base();
    uint8_t* dirty = gmem_dirty_pages();
    std::vector<uint8_t> copy(GMEM_COMMITTED);
    const int rounds = bench_count(30, 2);

    printf("%-8s %14s %14s %14s\n", "pages", "collect (us)", "copy (us)", "found");
    for (uint32_t pages : {0u, 50u, 500u}) {
        std::vector<double> collect_times, copy_times;
        uint32_t found = 0;
        for (int round = 0; round < rounds; round++) {
            gmem_collect_dirty_pages();
            memset(dirty, 0, GMEM_PAGES);
            // Spread the written pages over the block, as a frame's writes are.
            for (uint32_t i = 0; i < pages; i++)
                base[(i * (GMEM_PAGES / 500) + round % 7) * GMEM_PAGE] ^= 1;

            double t0 = bench_now_us();
            gmem_collect_dirty_pages();
            double t1 = bench_now_us();
            found = 0;
            for (uint32_t page = 0; page < GMEM_PAGES; page++) {
                if (!dirty[page]) continue;
                memcpy(copy.data() + size_t(page) * GMEM_PAGE, base + size_t(page) * GMEM_PAGE, GMEM_PAGE);
                dirty[page] = 0;
                found++;
            }
            double t2 = bench_now_us();
            collect_times.push_back(t1 - t0);
            copy_times.push_back(t2 - t1);
        }
        printf("%-8u %14.1f %14.1f %14u\n", pages, bench_median(collect_times), bench_median(copy_times),
               found);
    }
    printf("(medians of %d rounds; under Wine the first write to a watched page and the query itself\n"
           " cost far more than on Windows)\n",
           rounds);
    return 0;
}
