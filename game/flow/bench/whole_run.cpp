// The game code's cost of a frame over the whole headless run (the kit's whole run: power-on,
// the menu, the quick selection, the route's matches and the mini boss, the event scene, the
// ending, the staff roll, game over and back to the attract), timed a frame through the kit's
// driver. Prints, for each of three passes, the median and 99th percentile time a frame, the
// slowest frame with its mode and phase bytes, and the frames a second of the whole pass;
// asserts nothing.
#include "game/flow/bench/bench_frames.h"
#include "game/flow/flow_views.h"
#include "game/testkit/kit.h"
#include "game/testkit/kit_whole_run.h"
#include "base/bench/bench_smoke.h"
#include "runtime/bench/bench_timing.h"
#include "runtime/game.h"
#include "runtime/records.h"
#include <stdio.h>
#include <string.h>
#include <vector>

namespace {

enum : int { RUN_LIMIT = 80000 };

void pass(int number) {
    kit_reset();
    KIT_WHOLE_RUN.setup();
    BenchFrames frames;
    bool game_over_seen = false;
    const int limit = bench_count(RUN_LIMIT, 300);
    for (int n = 0; n < limit; ++n) {
        frames.frame(KIT_WHOLE_RUN.pads);
        const KitScreen screen = kit_screen_now();
        if (screen == KIT_SCREEN_GAME_OVER) game_over_seen = true;
        if (game_over_seen && screen == KIT_SCREEN_ATTRACT) break;
    }
    char what[40];
    snprintf(what, sizeof what, "whole run, pass %d", number);
    frames.print(what, game_over_seen ? "" : "  (did not reach game over)");
}

} // namespace

int main() {
    const int passes = bench_count(3, 1);
    for (int n = 1; n <= passes; ++n)
        pass(n);
    kit_whole_run_end();
    return 0;
}
