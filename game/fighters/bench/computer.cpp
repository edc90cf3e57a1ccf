// The computer player's cost: one computer fighter's frame of the computer player alone (its
// decision test, its script reading and its action step) and, beside it, the game code's cost
// of one battle frame with two computer fighters, in the form of the fight-frame benchmark.
// Two builder fighters with assembled scripts (walks, waits, blocks, tests, sub-scripts, jumps
// and attacks) fight through battle mode. The battle frame is timed as the game runs it (its
// fighter updates run each computer player's frame once). The computer player's frame alone is
// timed in a second run of the same fight: before each battle frame it runs on each fighter as
// the fighter update calls it, and what it wrote (the fighters, the battle record, the random
// numbers) is put back, so that the frames are the game's own; the second run's last state is
// compared with the first's. Prints mean, 99th percentile and longest in microseconds;
// asserts nothing.
#include "game/fighters/cpu.h"
#include "game/flow/flow.h"
#include "game/testkit/kit.h"
#include "game/testkit/kit_cpu.h"
#include "game/testkit/kit_fight.h"
#include "base/bench/bench_smoke.h"
#include "runtime/bench/bench_timing.h"
#include "runtime/game.h"
#include "runtime/gmem.h"
#include "runtime/records.h"
#include <algorithm>
#include <memory>
#include <numeric>
#include <stdio.h>
#include <string.h>
#include <vector>

namespace {

enum : int {
    FRAMES = 12000,
    SMOKE_FRAMES = 20,
    WARM_UP = 200,
};

const char* const SCRIPT = R"(
    base 0
      plan 1
      set 0 0 0x0F
      if 1 90
        walk 5 70 40
      elif 2
        test 9 60
          jump 0 0x4000 0x0100 60
        test_else
          action 17
        test_end
      else
        attack 0 0x2000
      end
      sub_call 0
      command 1
    sub 0
      action 11
      if 27
        walk 4 6
      end
      sub_return
    decision 0
      plan 1
      guard
    decision 1
      plan 1
      attack 0 0x4400
    decision 2
      plan 1
      action 0 4
    decision 3
      plan 1
      attack 0 0x6000
    answer 0
      picks 0
      option 0
        plan 1
        set 3
        guard
        command 1
    odds all 0x11111111
)";

KitFighter fighter_with_script(int character) {
    KitFighter f = kit_fighter_standard(character);
    const KitCpu cpu = kit_cpu_assemble(SCRIPT);
    if (!cpu.error.empty()) printf("the script did not assemble: %s\n", cpu.error.c_str());
    f.computer = cpu.tables;
    return f;
}

// The computer player's frame of a fighter as the fighter update runs it.
void computer_frame(Fighter* fighter) {
    FighterView* f = view(fighter);
    if (cpu_decision_due(fighter)) cpu_start_decision(fighter);
    if (f->state[1] == 0) cpu_step(fighter);
}

void report(const char* what, const std::vector<double>& us) {
    const double mean = std::accumulate(us.begin(), us.end(), 0.0) / double(us.size());
    const double longest = *std::max_element(us.begin(), us.end());
    printf("%-50s mean %8.2f us   99th percentile %8.2f us   longest %8.2f us   (%zu samples)\n", what, mean,
           bench_percentile(us, 0.99), longest, us.size());
}

// Two builder fighters with the script, in battle mode under the computer (a fresh program);
// null when the fight did not start.
std::unique_ptr<KitFight> start_fight(void) {
    kit_reset();
    KitFightOptions options;
    options.computer[0] = options.computer[1] = 1;
    options.common_attacks = 1; // attacks end and the fighters go on
    auto fight = std::make_unique<KitFight>(fighter_with_script(6), fighter_with_script(32), options);
    if (fight->ready()) return fight;
    printf("the fight did not start\n");
    return nullptr;
}

// What a computer player's frame writes, kept and put back.
struct Written {
    uint8_t fighters[2][sizeof(Fighter)];
    uint8_t battle[sizeof(Battle)];
    uint8_t random[sizeof(RandomState)];
    void keep() {
        for (int side = 0; side < 2; ++side)
            memcpy(fighters[side], gmem_fighter(side), sizeof(Fighter));
        memcpy(battle, gmem_battle(), sizeof battle);
        memcpy(random, gmem_random_state(), sizeof random);
    }
    void put_back() const {
        for (int side = 0; side < 2; ++side)
            memcpy(gmem_fighter(side), fighters[side], sizeof(Fighter));
        memcpy(gmem_battle(), battle, sizeof battle);
        memcpy(gmem_random_state(), random, sizeof random);
    }
};

} // namespace

int main() {
    const int frames = bench_count(FRAMES, SMOKE_FRAMES);
    std::unique_ptr<KitFight> fight = start_fight();
    if (!fight) return 1;
    for (int i = 0; i < WARM_UP; ++i)
        flow_fight();
    std::vector<double> computer, battle;
    computer.reserve(2 * size_t(frames));
    battle.reserve(size_t(frames));
    for (int i = 0; i < frames; ++i) {
        const double t0 = bench_now_us();
        flow_fight();
        battle.push_back(bench_now_us() - t0);
    }
    const GameState* game = game_state();
    const Battle* b = reinterpret_cast<const Battle*>(gmem_battle());
    printf("computer fight: phase %d at the end, fighters at %d and %d, restart kinds %d and %d\n",
           game->phase[0], fight->fighter(0)->x, fight->fighter(1)->x,
           reinterpret_cast<const uint8_t*>(&view(b)->script_restart_kind)[0],
           reinterpret_cast<const uint8_t*>(&view(b)->script_restart_kind)[1]);
    std::vector<uint8_t> first_end(gmem_base(), gmem_base() + GMEM_COMMITTED);
    fight.reset();

    fight = start_fight();
    if (!fight) return 1;
    for (int i = 0; i < WARM_UP; ++i)
        flow_fight();
    static Written written;
    for (int i = 0; i < frames; ++i) {
        written.keep();
        for (int side = 0; side < 2; ++side) {
            const double t0 = bench_now_us();
            computer_frame(fight->record(side));
            computer.push_back(bench_now_us() - t0);
        }
        written.put_back();
        flow_fight();
    }
    size_t differ = 0;
    while (differ < first_end.size() && first_end[differ] == gmem_base()[differ])
        ++differ;
    if (differ == first_end.size())
        printf("the timed computer frames left the fight as the game runs it\n");
    else
        printf("the timed computer frames changed the fight: first at %s\n",
               kit_name_offset(uint32_t(differ)).c_str());
    fight.reset();
    report("one computer player's frame (decision, reading, step)", computer);
    report("one battle frame with two computer fighters", battle);
    kit_reset();
    return 0;
}
