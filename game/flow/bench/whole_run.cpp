// The game code's cost of a frame over the whole headless run (the kit's whole run: power-on,
// the menu, the quick selection, the route's matches and the mini boss, the event scene, the
// ending, the staff roll, game over and back to the attract), timed a frame through the kit's
// driver. Prints, for each of three passes, the median and 99th percentile time a frame, the
// slowest frame with its mode and phase bytes, and the frames a second of the whole pass;
// asserts nothing.
#include "game/flow/flow_views.h"
#include "game/testkit/kit.h"
#include "game/testkit/kit_whole_run.h"
#include "runtime/bench/bench_timing.h"
#include "runtime/game.h"
#include "runtime/records.h"
#include "shell/run_words.h"
#include <stdio.h>
#include <string.h>
#include <vector>

namespace {

enum : int { RUN_LIMIT = 80000 };

void pass(int number) {
    kit_reset();
    KIT_WHOLE_RUN.setup();
    std::vector<double> us;
    us.reserve(RUN_LIMIT);
    double slowest = 0;
    uint8_t slowest_mode[8] = {};
    bool game_over_seen = false;
    const double start = bench_now_us();
    for (int n = 0; n < RUN_LIMIT; ++n) {
        const double t0 = bench_now_us();
        kit_run_frames(1, KIT_WHOLE_RUN.pads);
        const double t = bench_now_us() - t0;
        us.push_back(t);
        if (t > slowest) {
            slowest = t;
            memcpy(slowest_mode, game_state()->mode, 4);
            memcpy(slowest_mode + 4, game_state()->phase, 4);
        }
        const KitScreen screen = kit_screen_now();
        if (screen == KIT_SCREEN_GAME_OVER) game_over_seen = true;
        if (game_over_seen && screen == KIT_SCREEN_ATTRACT) break;
    }
    const double total = bench_now_us() - start;
    printf("whole run, pass %d: %6zu frames  median %7.2f us  99th %8.2f us  slowest %9.2f us at "
           "%u.%u.%u.%u/%u.%u.%u.%u  %8.0f frames/s%s\n",
           number, us.size(), bench_median(us), bench_percentile(us, 0.99), slowest, slowest_mode[0],
           slowest_mode[1], slowest_mode[2], slowest_mode[3], slowest_mode[4], slowest_mode[5],
           slowest_mode[6], slowest_mode[7], double(us.size()) * 1e6 / total,
           game_over_seen ? "" : "  (did not reach game over)");
}

} // namespace

int main() {
    for (int n = 1; n <= 3; ++n)
        pass(n);
    kit_whole_run_end();
    language_english = 1;
    return 0;
}
