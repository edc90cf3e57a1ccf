// The between-frames upload step of the HD pictures: how long each step takes with its 2 ms
// budget, over a set of decoded pictures whose uploads copy their whole level chains (as a
// renderer's staging copy would). The frame loop gives the step 2 ms a frame; a step must end
// near that, not a whole upload later.
#include "draw/renderer.h"
#include "draw/tex_slots.h"
#include "base/bench/bench_smoke.h"
#include "shell/app_connect.h"
#include "textures/tests/set_fixture.h"
#include "textures/tex.h"
#include "textures/tex_hd.h"
#include <windows.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <algorithm>
#include <vector>

namespace {

std::vector<uint32_t> g_staging;

int copy_upload(ConvertedSlot* slot, const uint32_t* pixels, uint32_t w, uint32_t h, uint32_t levels) {
    static uint8_t texture;
    size_t n = 0;
    for (uint32_t i = 0, lw = w, lh = h; i<levels; ++i, lw = lw> 1 ? lw / 2 : 1, lh = lh > 1 ? lh / 2 : 1)
        n += size_t(lw) * lh;
    if (g_staging.size() < n) g_staging.resize(n);
    memcpy(g_staging.data(), pixels, 4 * n);
    slot->texture = &texture;
    return 1;
}
int yes(void*) {
    return 1;
}
const RendererOps COPYING = {"Vulkan", yes,     nullptr, copy_upload, nullptr, nullptr, nullptr, nullptr,
                             nullptr,  nullptr, nullptr, nullptr,     nullptr, nullptr, nullptr, nullptr};

} // namespace

int main() {
    app_connect_layers(); // the drawing's and the textures' calls of each other and upward
    struct Shape {
        int pictures;
        uint32_t side;
    };
    const int smoke = bench_smoke(); // two pictures of each size
    const Shape shapes[] = {{smoke ? 2 : 400, 256}, {smoke ? 2 : 60, 1024}, {smoke ? 2 : 12, 2048}};
    printf("HD picture uploads between frames (budget 2.0 ms a step)\n");
    for (const Shape& shape : shapes) {
        tex_reset_for_tests();
        set_fixture::Set set;
        for (int i = 0; i < shape.pictures; ++i)
            set.png_file("tex_" + set_fixture::key_text(0x1000 + uint64_t(i)) + ".png",
                         set_fixture::picture(shape.side, shape.side, uint32_t(i)), shape.side, shape.side);
        tex_load_replacements(set.base.c_str(), set.names.c_str());
        paint_backend = &COPYING;
        if (!paint_open_renderer(nullptr, 0)) return 1;
        tex_hd_pool_start();
        while (tex_hd_entries_done() < shape.pictures)
            Sleep(1);
        std::vector<double> steps;
        int32_t before = 0;
        for (int frame = 0; frame < 100000 && before < shape.pictures; ++frame) {
            const double start = paint_clock_ms();
            tex_hd_upload_between_frames(2.0);
            steps.push_back(paint_clock_ms() - start);
            before = tex_hd_upload_some(0);
        }
        std::sort(steps.begin(), steps.end());
        printf("  %4d pictures of %4ux%-4u: %3zu steps, median %.3f ms, slowest %.3f ms\n", shape.pictures,
               shape.side, shape.side, steps.size(), steps[steps.size() / 2], steps.back());
        paint_reset_renderer_for_tests();
    }
    tex_reset_for_tests();
    return 0;
}
