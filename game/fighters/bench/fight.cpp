// The game code's cost of one battle frame: the fight stage's work (both fighters' frames, the
// hits, the camera, the objects; no drawing passes and no paint) with two builder fighters
// under scripted pads, frame by frame and nine frames back to back as a rollback re-runs them.
// Prints mean and 99th percentile in microseconds; asserts nothing.
#include "game/flow/flow.h"
#include "game/testkit/kit.h"
#include "game/testkit/kit_fight.h"
#include "base/bench/bench_smoke.h"
#include "runtime/bench/bench_timing.h"
#include "runtime/game.h"
#include "runtime/gmem.h"
#include "runtime/records.h"
#include <numeric>
#include <stdio.h>
#include <vector>

namespace {

enum : int {
    FRAMES = 12000,
    RUNS_OF_NINE = 1500,
    WARM_UP = 200,
};

// The scripted pads: walks, jumps, crouches and attacks by both sides, in a loop.
std::vector<uint16_t> script(int faces_right) {
    std::vector<uint16_t> words;
    for (const char* m : {"f", "f", "f", "uf", "n", "d+MK", "b", "u+HP", "n", "qcf+P", "dash f", "df+HK", "b",
                          "d", "n+LP", "n+LK", "db"}) {
        const std::vector<uint16_t> w = kit_motion(m, faces_right, 8);
        words.insert(words.end(), w.begin(), w.end());
    }
    return words;
}

// One fight frame with the words of step i on both pads (side 1 mirrored).
void fight_frame(const std::vector<uint16_t>& a, const std::vector<uint16_t>& b, size_t i) {
    Pad* p0 = reinterpret_cast<Pad*>(gmem_pad(4));
    Pad* p1 = reinterpret_cast<Pad*>(gmem_pad(5));
    p0->held = a[i % a.size()];
    p1->held = b[(i + 37) % b.size()];
    flow_fight();
}

void report(const char* what, const std::vector<double>& us) {
    const double mean = std::accumulate(us.begin(), us.end(), 0.0) / double(us.size());
    printf("%-44s mean %8.2f us   99th percentile %8.2f us   (%zu samples)\n", what, mean,
           bench_percentile(us, 0.99), us.size());
}

} // namespace

int main() {
    kit_reset();
    KitFightOptions options;
    options.common_attacks = 1; // attacks end and the fighters go on
    KitFight fight(kit_fighter_standard(6), kit_fighter_standard(32), options);
    if (!fight.ready()) {
        printf("the fight did not start\n");
        return 1;
    }
    const std::vector<uint16_t> a = script(1), b = script(0);
    size_t step = 0;
    for (int i = 0; i < WARM_UP; ++i)
        fight_frame(a, b, step++);
    const int frames = bench_count(FRAMES, 20), runs_of_nine = bench_count(RUNS_OF_NINE, 2);
    std::vector<double> one;
    one.reserve(size_t(frames));
    for (int i = 0; i < frames; ++i) {
        const double t0 = bench_now_us();
        fight_frame(a, b, step++);
        one.push_back(bench_now_us() - t0);
    }
    std::vector<double> nine;
    nine.reserve(size_t(runs_of_nine));
    for (int i = 0; i < runs_of_nine; ++i) {
        const double t0 = bench_now_us();
        for (int k = 0; k < 9; ++k)
            fight_frame(a, b, step++);
        nine.push_back(bench_now_us() - t0);
    }
    const GameState* game = game_state();
    printf("fight frames: phase %d at the end, fighters at %d and %d\n", game->phase[0], fight.fighter(0)->x,
           fight.fighter(1)->x);
    report("one battle frame (the fight stage's work)", one);
    report("nine frames back to back", nine);
    kit_reset();
    return 0;
}
