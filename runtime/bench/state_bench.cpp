// How long states take: the save-state file written and read back (and its size) for an
// all-zero game memory, 30 % of its pages random and every load spot full; the rollback
// keeping's host part (state_save_host, state_load_host) after 0, 50 and 500 pages were
// written; and an empty pass of game_run_frame, which is mostly the switch to the game's fiber
// and back. Prints its figures; asserts nothing. Run in a folder of its own (it writes there).
#include "runtime/game.h"
#include "runtime/gmem.h"
#include "runtime/gmem_ref.h"
#include "runtime/state.h"
#include "runtime/state_pointers.h"
#include "base/bench/bench_smoke.h"
#include "runtime/bench/bench_timing.h"
#include "shell/app_connect.h"
#include <windows.h>
#include <algorithm>
#include <stdio.h>
#include <string.h>
#include <vector>

static uint64_t g_random = 0x9E3779B97F4A7C15ull;
static uint64_t next_random(void) {
    g_random ^= g_random << 13;
    g_random ^= g_random >> 7;
    g_random ^= g_random << 17;
    return g_random;
}
static void fill_random(uint8_t* at, size_t n) {
    for (size_t i = 0; i + 8 <= n; i += 8) {
        uint64_t v = next_random();
        memcpy(at + i, &v, 8);
    }
}

// Random bytes would be pointers to nowhere: the pointer words are emptied, as a game that
// never set them would have them.
static void clear_pointer(uint64_t* word, void*) {
    *word = 0;
}

static long file_size(const char* path) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExA(path, GetFileExInfoStandard, &data)) return -1;
    return long(data.nFileSizeLow);
}

static void file_round(const char* name, void (*prepare)(void)) {
    const char* path = "bench.state";
    std::vector<double> writes, reads;
    long size = 0;
    const int rounds = bench_count(5, 1);
    for (int round = 0; round < rounds; ++round) {
        prepare();
        gmem_walk_host_pointers(clear_pointer, nullptr);
        double t0 = bench_now_us();
        int saved = state_save_file(path);
        double t1 = bench_now_us();
        int loaded = state_load_file(path);
        double t2 = bench_now_us();
        if (!saved || !loaded) {
            printf("%-22s the state could not be %s\n", name, saved ? "loaded" : "saved");
            return;
        }
        writes.push_back(t1 - t0);
        reads.push_back(t2 - t1);
        size = file_size(path);
    }
    printf("%-22s %12.1f %12.1f %14ld\n", name, bench_median(writes) / 1000.0, bench_median(reads) / 1000.0,
           size);
    DeleteFileA(path);
}

static void zero_memory(void) {
    memset(gmem_base(), 0, GMEM_COMMITTED);
}
static void random_pages(void) {
    zero_memory();
    for (uint32_t page = 0; page < GMEM_PAGES; ++page)
        if (next_random() % 10 < 3) fill_random(gmem_base() + size_t(page) * GMEM_PAGE, GMEM_PAGE);
}
static void full_spots(void) {
    zero_memory();
    fill_random(gmem_base() + GREF_FIRST_SPOT_PLACE, GREF_SPOTS_END - GREF_FIRST_SPOT_PLACE);
}

int main(void) {
    app_connect_layers(); // the states' parts of the layers above the runtime
    if (!gmem_reserve()) {
        fprintf(stderr, "state_bench: the game memory block could not be reserved\n");
        return 1;
    }
    printf("%-22s %12s %12s %14s\n", "save-state file", "write (ms)", "read (ms)", "bytes");
    file_round("zero memory", zero_memory);
    file_round("30 % random pages", random_pages);
    file_round("full load spots", full_spots);

    printf("\n%-8s %16s %16s %10s\n", "pages", "save host (us)", "load host (us)", "bytes");
    StateBuffer buffer = {};
    zero_memory();
    game_set_main_loop_place(MAIN_LOOP_FRAME_END);
    for (uint32_t pages : {0u, 50u, 500u}) {
        std::vector<double> saves, loads;
        const int rounds = bench_count(50, 2);
        for (int round = 0; round < rounds; ++round) {
            gmem_collect_dirty_pages();
            for (uint32_t i = 0; i < pages; ++i)
                gmem_base()[size_t(i * (GMEM_PAGES / 500)) * GMEM_PAGE + round % 7] ^= 1;
            gmem_collect_dirty_pages();
            double t0 = bench_now_us();
            state_save_host(&buffer);
            double t1 = bench_now_us();
            state_load_host(&buffer);
            double t2 = bench_now_us();
            saves.push_back(t1 - t0);
            loads.push_back(t2 - t1);
        }
        printf("%-8u %16.1f %16.1f %10zu\n", pages, bench_median(saves), bench_median(loads), buffer.length);
    }
    state_buffer_free(&buffer);

    // An empty pass: the start-up frame, the power-on frame, then the boot task's slot with
    // nothing in it.
    game_delete_fiber();
    game_set_main_loop_place(MAIN_LOOP_NOT_STARTED);
    zero_memory();
    game_run_frame();
    game_run_frame();
    const int frames = bench_count(20000, 20);
    double t0 = bench_now_us();
    for (int i = 0; i < frames; ++i)
        game_run_frame();
    double t1 = bench_now_us();
    printf("\nempty game_run_frame pass: %.3f us (%d frames)\n", (t1 - t0) / frames, frames);
    return 0;
}
