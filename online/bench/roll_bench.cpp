// The kept states' cost: a keep and a restore after 0, 50 and 300 pages written, an 8-frame
// rollback's page work (a restore and 8 keeps with a few pages written between), and taking and
// restoring a replay snapshot; apart, the write watch's cost of a first write to a page.
#include <stdio.h>
#include <string.h>
#include <windows.h>

#include <initializer_list>

#include "online/bench/bench_clock.h"
#include "online/roll.h"
#include "base/bench/bench_smoke.h"
#include "runtime/gmem.h"
#include "shell/app_connect.h"

namespace {

void write_pages(int n, int salt) {
    for (int i = 0; i < n; ++i)
        gmem_base()[size_t(200 + i * 17 % 6000) * GMEM_PAGE + (salt & 1023)] ^= uint8_t(salt | 1);
}

} // namespace

int main(void) {
    app_connect_layers();
    if (!gmem_reserve()) {
        printf("the game memory cannot be reserved\n");
        return 1;
    }
    roll_free_state(roll_keep_state(-1, nullptr)); // every page copied once
    const int ROUNDS = bench_count(50, 2), SNAPSHOTS = bench_count(10, 1);

    for (int pages : {0, 50, 300}) {
        double keep = 0, restore = 0;
        for (int r = 0; r < ROUNDS; ++r) {
            void* base = roll_keep_state(r, nullptr);
            write_pages(pages, r);
            double t0 = ms_now();
            void* key = roll_keep_state(r + 1, nullptr);
            double t1 = ms_now();
            write_pages(pages, r + 7);
            double t2 = ms_now();
            roll_restore_state(base);
            double t3 = ms_now();
            keep += t1 - t0;
            restore += t3 - t2;
            roll_free_state(key);
            roll_free_state(base);
        }
        printf("keep after %3d pages written: %.3f ms; restore: %.3f ms\n", pages, keep / ROUNDS,
               restore / ROUNDS);
    }

    double rollback = 0;
    for (int r = 0; r < ROUNDS; ++r) {
        void* keys[9];
        for (int f = 0; f < 9; ++f) {
            write_pages(20, r + f);
            keys[f] = roll_keep_state(f, nullptr);
        }
        double t0 = ms_now();
        roll_restore_state(keys[0]);
        for (int f = 1; f < 9; ++f) {
            roll_free_state(keys[f]);
            write_pages(20, r + f + 3);
            keys[f] = roll_keep_state(f, nullptr);
        }
        rollback += ms_now() - t0;
        for (void* key : keys)
            roll_free_state(key);
    }
    printf("an 8-frame rollback's restore and keeps (20 pages written a frame): %.3f ms\n",
           rollback / ROUNDS);

    double take = 0, put = 0;
    for (int r = 0; r < SNAPSHOTS; ++r) {
        double t0 = ms_now();
        ReplaySnapshot* s = roll_take_snapshot();
        double t1 = ms_now();
        write_pages(300, r);
        double t2 = ms_now();
        roll_restore_snapshot(s);
        double t3 = ms_now();
        take += t1 - t0;
        put += t3 - t2;
        roll_free_snapshot(s);
    }
    printf("a replay snapshot: taken in %.3f ms, restored (300 pages changed) in %.3f ms\n", take / SNAPSHOTS,
           put / SNAPSHOTS);

    // Apart: the write watch's first write to a page after the watch was read.
    double first = 0, again = 0;
    write_watch_cost(&first, &again);
    printf("the write watch: a page's first write %.2f us, a second write %.3f us\n", first, again);
    return 0;
}
