// The start-up cost of a replacement picture pack: how long tex_load_replacements takes to
// open a pack of 99,999 entries (the most a pack holds) and build the replacement table from
// its keys, and what the table takes in memory. Packs of one and of five keys an entry.
#include "base/bench/bench_smoke.h"
#include "shell/app_connect.h"
#include "textures/tests/set_fixture.h"
#include "textures/tex.h"
#include "textures/tex_replace.h"
#include "tools/pak_writer.h"
#include <windows.h>
#include <stdio.h>
#include <string>
#include <vector>

namespace {

double now_ms(void) {
    static LARGE_INTEGER frequency;
    if (!frequency.QuadPart) QueryPerformanceFrequency(&frequency);
    LARGE_INTEGER t;
    QueryPerformanceCounter(&t);
    return double(t.QuadPart) * 1e3 / double(frequency.QuadPart);
}

} // namespace

int main() {
    app_connect_layers(); // the drawing's and the textures' calls of each other and upward
    const int entries = bench_count(99999, 20);
    printf("replacement pack start-up (tex_load_replacements)\n");
    for (int keys : {1, 5}) {
        tex_reset_for_tests();
        set_fixture::Set set;
        std::vector<pak_writer::Entry> pack(static_cast<size_t>(entries));
        char name[32];
        for (int i = 0; i < entries; ++i) {
            snprintf(name, sizeof name, "p%05d.png", i);
            pack[size_t(i)].name = name;
            pack[size_t(i)].bytes = {uint8_t(i)};
            for (int k = 0; k < keys; ++k)
                pack[size_t(i)].keys.push_back(0x9E3779B97F4A7C15ull * uint64_t(i * keys + k + 1));
        }
        if (!set.pack(pack)) return 1;
        const double start = now_ms();
        tex_load_replacements(set.base.c_str(), set.names.c_str());
        const double took = now_ms() - start;
        const int32_t count = tex_replacement_count();
        printf("  %d entries, %d key%s each: %d table entries in %.1f ms (%.1f MB of table)\n", entries, keys,
               keys == 1 ? "" : "s", count, took, double(count) * sizeof(ReplacementPicture) / (1 << 20));
    }
    tex_reset_for_tests();
    return 0;
}
