// The CPU time to record a typical frame (vkr_draw_frame) and to hand it over (the present:
// acquire, compose, submit, present) on the machine's Vulkan device. Needs a display (Xvfb
// under Wine). On a software device all card time is CPU time: these figures set no budget.
#include "draw/paint_frame.h"
#include "draw/renderer.h"
#include "draw/vkr.h"
#include "base/bench/bench_smoke.h"
#include "runtime/gmem.h"
#include "shell/app_connect.h"
#include <windows.h>
#include <stdio.h>
#include <vector>

namespace {

LRESULT CALLBACK window_procedure(HWND window, UINT message, WPARAM w, LPARAM l) {
    return DefWindowProcA(window, message, w, l);
}

double now_ms(void) {
    LARGE_INTEGER counter, frequency;
    QueryPerformanceCounter(&counter);
    QueryPerformanceFrequency(&frequency);
    return double(counter.QuadPart) * 1000.0 / double(frequency.QuadPart);
}

} // namespace

int main() {
    app_connect_layers(); // the drawing's and the textures' calls of each other and upward
    WNDCLASSA c = {};
    c.lpfnWndProc = window_procedure;
    c.hInstance = GetModuleHandleA(nullptr);
    c.lpszClassName = "vkr_bench";
    RegisterClassA(&c);
    HWND window = CreateWindowExA(0, "vkr_bench", "vkr bench", WS_POPUP | WS_VISIBLE, 0, 0, 640, 480, nullptr,
                                  nullptr, c.hInstance, nullptr);
    if (!window || !gmem_reserve() || !paint_open_renderer(window, 480)) {
        printf("vkr bench: no renderer (a display and Vulkan are needed)\n");
        return 1;
    }
    // A typical battle frame: 6000 quads in 400 batches of the blend modes, fogged.
    const uint32_t quads = 6000, batches = 400;
    std::vector<DrawVertex> vertices;
    std::vector<uint32_t> indices;
    std::vector<DrawBatch> batch_list;
    for (uint32_t q = 0; q < quads; ++q) {
        const float x = float(q % 80) * 8.0f, y = float(q / 80 % 60) * 8.0f;
        const uint32_t first = uint32_t(vertices.size()), colour = 0x80000000u | (q * 2654435761u >> 8);
        for (int k = 0; k < 4; ++k)
            vertices.push_back(DrawVertex{x + (k & 1) * 12.0f, y + (k >> 1) * 12.0f, 0.5f, 0, 0, colour, 0,
                                          DRAW_VERTEX_USE_ALPHA});
        for (uint32_t i : {0u, 1u, 2u, 2u, 1u, 3u})
            indices.push_back(first + i);
    }
    const uint32_t per_batch = quads * 6 / batches;
    for (uint32_t b = 0; b < batches; ++b)
        batch_list.push_back(DrawBatch{b * per_batch, per_batch, -1, 1, 2, 2,
                                       b % 3 == 0 ? -1 : int32_t(4 * 8 + 5), 6, b % 3 == 0, 0});
    FrameConstants constants = {};
    constants.screen_map[0] = 2.0f / 640.0f;
    constants.screen_map[1] = -2.0f / 480.0f;
    constants.screen_map[2] = -1.0f;
    constants.screen_map[3] = 1.0f;
    constants.depth_scale = 1.0f;
    constants.fog_density = 1.0f;
    DrawFrame frame = {vertices.data(),
                       uint32_t(vertices.size()),
                       indices.data(),
                       uint32_t(indices.size()),
                       &constants,
                       batch_list.data(),
                       uint32_t(batch_list.size()),
                       0xFF000000u,
                       0.0f,
                       0,
                       0,
                       0,
                       0};
    const RendererOps* ops = paint_renderer();
    const int frames = bench_count(200, 2);
    double record = 0, hand_over = 0;
    for (int i = 0; i < frames + 10; ++i) {
        const double t0 = now_ms();
        ops->draw_frame(&frame);
        const double t1 = now_ms();
        paint_present(0);
        const double t2 = now_ms();
        if (i >= 10) { // the first frames make the window's images and the turns' buffers
            record += t1 - t0;
            hand_over += t2 - t1;
        }
    }
    printf("vkr bench: %u vertices, %u batches a frame, %d frames\n", frame.vertex_count, frame.batch_count,
           frames);
    printf("vkr bench: vkr_draw_frame %.3f ms a frame (CPU)\n", record / frames);
    printf("vkr bench: hand-over %.3f ms a frame (CPU, waits for the device's earlier turns)\n",
           hand_over / frames);
    printf(
        "vkr bench: last hand-over: turn wait %.3f, acquire %.3f, compose and submit %.3f, present %.3f ms\n",
        vkr_hand_over_times.turn_wait_ms, vkr_hand_over_times.acquire_ms, vkr_hand_over_times.compose_ms,
        vkr_hand_over_times.present_ms);
    return 0;
}
