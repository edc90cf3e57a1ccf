// The game code's cost of a frame of the scripted scenes, headless through the kit's frames: the
// event scene (battle mode 7) on the program's own tables, and a won run's ending of each kind
// on the image the program ships, through the staff roll and game over to the attract. Prints
// each run's median and 99th percentile game time a frame, its slowest frame with the mode
// bytes, and the frames a second; asserts nothing.
#include "game/flow/bench/bench_frames.h"
#include "game/flow/flow.h"
#include "game/flow/flow_views.h"
#include "game/flow/story.h"
#include "game/testkit/kit.h"
#include "base/bench/bench_smoke.h"
#include "runtime/bench/bench_timing.h"
#include "runtime/game.h"
#include "runtime/gmem.h"
#include "runtime/records.h"
#include <stdio.h>
#include <string.h>
#include <vector>

namespace {

uint8_t g_mode_2, g_mode_3, g_boss;

void into(void) {
    GameStateView* g = flow_game();
    g->mode_flags = MODE_FLAGS_GAME;
    const uint8_t mode[4] = {2, 1, g_mode_2, g_mode_3};
    memcpy(g->mode, mode, 4);
    memset(g->phase, 0, 4);
    g->players_in = 1;
    g->play_mode = PLAY_ARCADE;
    g->boss_beaten = g_boss;
    for (int side = 0; side < 2; ++side) {
        FighterView* f = flow_fighter(side);
        f->pad = reinterpret_cast<Pad*>(gmem_pad(side));
        f->console_pad = f->pad;
        f->team_size = 1;
        f->team[0] = uint8_t(3 + side);
    }
}

KitPads pads(uint64_t frame) {
    if (frame == 7) into();
    return KitPads{};
}

void run(const char* what, uint8_t mode_2, uint8_t mode_3, uint8_t boss, int most) {
    g_mode_2 = mode_2, g_mode_3 = mode_3, g_boss = boss;
    kit_reset();
    kit_run_frames(8, pads);
    BenchFrames frames;
    const int frames_at_most = bench_count(most, 50);
    for (int n = 0; n < frames_at_most; ++n) {
        frames.frame(pads);
        const GameStateView* g = flow_game();
        if (mode_2 == 2 && g->mode[3] != 7) break;
        if (mode_2 == 4 && g->mode[0] == 1) break;
    }
    frames.print(what);
}

} // namespace

int main() {
    run("event scene", 2, 7, 0, 2000);
    for (uint8_t boss = 0; boss < 5; ++boss) {
        char what[40];
        snprintf(what, sizeof what, "ending of boss %u to the attract", unsigned(boss));
        run(what, 4, 0, boss, 40000);
    }
    return 0;
}
