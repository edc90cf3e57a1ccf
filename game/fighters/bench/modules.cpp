// The written fighter modules' cost: for each registered module, a 3,600-frame fight through
// battle mode of a builder fighter of that number (with special animations whose frames carry
// cues and marks, so that its moves run their steps) playing its own commands in a loop against
// a computer, beside the same fight of an engine-only pair (fighters without a written module,
// on the common attacks). Prints mean, 99th percentile and worst of one fight frame and of nine
// frames back to back, in microseconds; asserts nothing.
#include "game/fighters/engine.h"
#include "game/fighters/modules/module_list.h"
#include "game/flow/flow.h"
#include "game/testkit/kit.h"
#include "game/testkit/kit_fight.h"
#include "runtime/bench/bench_timing.h"
#include "runtime/game.h"
#include "runtime/gmem.h"
#include "runtime/records.h"
#include <algorithm>
#include <numeric>
#include <stdio.h>
#include <vector>

namespace {

enum : int {
    FRAMES = 3600,
    RUNS_OF_NINE = 400,
    WARM_UP = 120,
};

// A fighter of number c whose special animations (60 of them, five frames of 3) carry cue bits
// 1, 2 and 4 and a mark of 2 on their middle frames, with object and boxed animations.
KitFighter module_fighter(int c) {
    KitFighter k = kit_fighter_standard(c);
    k.banks[2].clear();
    for (int n = 0; n < 60; ++n) {
        KitAnimation a;
        a.frames.resize(5);
        for (KitFrame& f : a.frames)
            f.duration = 3;
        a.frames[1].cue = 1;
        a.frames[2].cue = 2;
        a.frames[2].mark = 2;
        a.frames[3].cue = 4;
        k.banks[2].push_back(a);
    }
    KitAnimation piece;
    piece.frames.resize(3);
    k.object_animations.assign(16, piece);
    k.boxed_animations.assign(16, piece);
    return k;
}

// The commands the written modules know, with normals and movement between them.
std::vector<uint16_t> script(int faces_right) {
    std::vector<uint16_t> words;
    for (const char* m : {"n",    "qcf+P",           "n",        "b db d df+P",
                          "n",    "d d f d df+K",    "f",        "charge b f+P",
                          "n",    "charge d u+K",    "n",        "hcf+HP",
                          "u+HP", "f df d db b+P",   "d+MK",     "360+P",
                          "n",    "f df d db b f+K", "d db b+K", "b"}) {
        const std::vector<uint16_t> w = kit_motion(m, faces_right, 3);
        words.insert(words.end(), w.begin(), w.end());
    }
    return words;
}

void report(const char* who, const char* what, std::vector<double> us) {
    const double mean = std::accumulate(us.begin(), us.end(), 0.0) / double(us.size());
    const double worst = *std::max_element(us.begin(), us.end());
    printf("%-14s %-26s mean %8.2f us   99th percentile %8.2f us   worst %8.2f us\n", who, what, mean,
           bench_percentile(us, 0.99), worst);
}

// One fight of first against a computer second; its frames timed.
int fight_and_report(const char* who, const KitFighter& first, const KitFighter& second, int common_attacks) {
    kit_reset();
    KitFightOptions options;
    options.computer[1] = 1;
    options.common_attacks = common_attacks;
    options.fight_frames_cap = FRAMES * 2;
    KitFight fight(first, second, options);
    if (!fight.ready()) {
        printf("%s: the fight did not start\n", who);
        return 1;
    }
    const std::vector<uint16_t> words = script(fight.faces_right(0));
    size_t step = 0;
    auto frame = [&] {
        reinterpret_cast<Pad*>(gmem_pad(4))->held = words[step++ % words.size()];
        view(game_state())->time_limit = 3;                      // no clock: the round goes on
        fight.fighter(1)->health = fight.fighter(1)->max_health; // nor does a knock-out end it
        fight.fighter(0)->health = fight.fighter(0)->max_health;
        flow_fight();
    };
    for (int i = 0; i < WARM_UP; ++i)
        frame();
    std::vector<double> one;
    one.reserve(FRAMES);
    int moves = 0;
    for (int i = 0; i < FRAMES; ++i) {
        const double t0 = bench_now_us();
        frame();
        one.push_back(bench_now_us() - t0);
        moves += fight.fighter(0)->state[2] >= 7 && fight.fighter(0)->state[2] <= 8;
    }
    std::vector<double> nine;
    nine.reserve(RUNS_OF_NINE);
    for (int i = 0; i < RUNS_OF_NINE; ++i) {
        const double t0 = bench_now_us();
        for (int k = 0; k < 9; ++k)
            frame();
        nine.push_back(bench_now_us() - t0);
    }
    report(who, "one fight frame", one);
    report(who, "nine frames back to back", nine);
    printf("%-14s %d of %d frames in a special or super\n", who, moves, FRAMES);
    return 0;
}

} // namespace

int main() {
    int failed = 0;
    failed += fight_and_report("engine only", kit_fighter_standard(12), kit_fighter_standard(32), 1);
    uint32_t count = 0;
    const FighterModuleLine* modules = fighter_module_list(&count);
    for (uint32_t i = 0; i < count; ++i) {
        char who[32];
        snprintf(who, sizeof who, "fighter %u", unsigned(modules[i].character));
        failed += fight_and_report(who, module_fighter(modules[i].character), kit_fighter_standard(32), 0);
    }
    kit_reset();
    return failed ? 1 : 0;
}
