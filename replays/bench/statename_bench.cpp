// State by name's costs on a game memory in a match: the flat state copy a recorder keeps at a
// check, the hash of such a copy (worked out after the match), the live hash (a playback's check)
// and the whole text (a menu visit, a dump), each the median of many runs.
#include <stdio.h>
#include <stdlib.h>
#include <vector>

#include "replays/bench/bench_game.h"
#include "base/bench/bench_smoke.h"
#include "replays/statename.h"

int main() {
    const int objects = bench_game_memory();
    if (objects < 0) {
        printf("the game memory could not be made\n");
        return 1;
    }
    statename_build_tables();
    std::vector<uint8_t> copy(statename_copy_size());
    std::vector<double> copies, hashes, lives, texts;
    size_t text_length = 0;
    uint64_t sink = 0;
    const int runs = bench_count(200, 4);
    for (int run = 0; run < runs; ++run) {
        double t = bench_now_us();
        statename_copy(copy.data());
        copies.push_back(bench_now_us() - t);
        t = bench_now_us();
        sink += statename_hash_state(copy.data());
        hashes.push_back(bench_now_us() - t);
        t = bench_now_us();
        sink += statename_hash_live();
        lives.push_back(bench_now_us() - t);
        if (run % 4 == 0) {
            t = bench_now_us();
            char* text = statename_text(&text_length);
            texts.push_back(bench_now_us() - t);
            free(text);
        }
    }
    printf("state by name on a game memory in a match, %d objects in use (medians)\n", objects);
    printf("  the state copy (%u bytes): %.1f us\n", statename_copy_size(), bench_median(copies));
    printf("  a copy's hash: %.1f us\n", bench_median(hashes));
    printf("  the live hash: %.1f us\n", bench_median(lives));
    printf("  the text (%zu bytes): %.1f us\n", text_length, bench_median(texts));
    printf("  (the hashes added: %016llX)\n", (unsigned long long)sink);
    return 0;
}
