// The CPU time of a frame's drawing hand-over: the batcher and capture, the sort and the swap,
// and paint into the null renderer, for a typical frame (about 40,000 vertices in 5,000 strips)
// and for frames at the capture's caps, with what paint hands on a frame: its passes' triangles,
// the batches (one state change each) and the texture uploads. A rollback runs up to eight
// frames again in one refresh, and those frames still capture, so the capture must cost well
// under a millisecond.
#include "draw/capture.h"
#include "draw/front_end.h"
#include "draw/paint.h"
#include "draw/paint_frame.h"
#include "draw/renderer.h"
#include "draw/tests/null_renderer.h"
#include "draw/texh.h"
#include "base/bench/bench_smoke.h"
#include "runtime/gmem.h"
#include "shell/app_connect.h"
#include <stdio.h>
#include <vector>

namespace {

// The null renderer, counting what paint hands it.
struct Handed {
    uint64_t frames, batches, triangles, uploads;
} g_handed;
RendererOps g_counting;

int counting_draw_frame(const DrawFrame* frame) {
    g_handed.frames++;
    g_handed.batches += frame->batch_count;
    g_handed.triangles += frame->index_count / 3;
    return paint_null_renderer.draw_frame(frame);
}

int counting_upload(ConvertedSlot* slot, const uint32_t* pixels, uint32_t width, uint32_t height,
                    uint32_t levels) {
    g_handed.uploads++;
    return paint_null_renderer.texture_upload(slot, pixels, width, height, levels);
}

struct FrameShape {
    const char* name;
    uint32_t strips;
    uint32_t vertices_a_strip;
    uint32_t textures; // textured strips use this many textures in turn (0: none textured)
};

RenderState state_for(uint32_t list, uint32_t texture_word) {
    const uint32_t pcw = 0x80840000u | list << 24 | (texture_word ? 0x8u : 0u) | 0x2u;
    const uint32_t words[4] = {pcw, 0xC0000000u, list == LIST_TRANSLUCENT ? 0x94100000u : 0x20080000u,
                               texture_word};
    RenderState s;
    draw_decode_header(&s, int32_t(list), words);
    return s;
}

// Builds one frame of the shape through the batcher; the states are made once.
struct Frame {
    std::vector<RenderState> states;
    std::vector<CaptureVertex> vertices;
};

Frame make_frame(const FrameShape& shape, const std::vector<uint32_t>& texture_words) {
    Frame f;
    for (uint32_t i = 0; i < shape.strips; ++i) {
        const uint32_t list = i % 10 < 6 ? LIST_OPAQUE : i % 10 < 9 ? LIST_TRANSLUCENT : LIST_PUNCH_THROUGH;
        const uint32_t word = shape.textures && i % 2 ? texture_words[i % texture_words.size()] : 0;
        f.states.push_back(state_for(list, word));
    }
    for (uint32_t k = 0; k < shape.vertices_a_strip; ++k)
        f.vertices.push_back({float(k * 13 % 640), float(k * 7 % 480), 0.001f + 0.01f * float(k % 50),
                              float(k & 1), float((k >> 1) & 1), 0xFF808080u, 0});
    return f;
}

void draw_frame(const Frame& f) {
    const uint32_t n = uint32_t(f.vertices.size());
    for (const RenderState& s : f.states)
        for (uint32_t k = 0; k < n; ++k)
            draw_batch_vertex(&s, &f.vertices[k], k + 1 == n);
}

void measure(const FrameShape& shape, int frames, const std::vector<uint32_t>& texture_words) {
    const Frame f = make_frame(shape, texture_words);
    double capture_ms = 0, paint_ms = 0;
    Handed before = {};
    for (int i = 0; i < frames + 1; ++i) {
        if (i == 1) before = g_handed;
        const double start = paint_clock_ms();
        draw_frame(f);
        paint_sort_frame_lists();
        const double drawn = paint_clock_ms();
        paint_frame();
        const double painted = paint_clock_ms();
        paint_swap_frame_lists();
        const double swapped = paint_clock_ms();
        if (i == 0) continue; // the first frame grows paint's arrays and converts the textures
        capture_ms += (drawn - start) + (swapped - painted);
        paint_ms += painted - drawn;
    }
    const CaptureCounts counts = paint_capture_counts();
    const double n = double(g_handed.frames - before.frames);
    printf("%-34s %7u strips x %2u vertices: capture, sort and swap %8.3f ms a frame; paint %8.3f ms a frame "
           "(frame list %u strips)\n",
           shape.name, shape.strips, shape.vertices_a_strip, capture_ms / frames, paint_ms / frames,
           counts.previous_records);
    printf("%-34s paint hands on a frame %.0f triangles in 6 passes, %.0f batches (state changes), %.1f "
           "texture uploads\n",
           "", double(g_handed.triangles - before.triangles) / n,
           double(g_handed.batches - before.batches) / n, double(g_handed.uploads - before.uploads) / n);
}

} // namespace

int main() {
    app_connect_layers(); // the drawing's and the textures' calls of each other and upward
    if (!gmem_reserve()) return 1;
    g_counting = paint_null_renderer;
    g_counting.draw_frame = counting_draw_frame;
    g_counting.texture_upload = counting_upload;
    paint_backend = &g_counting; // the capture and paint alone, no card
    if (!paint_open_renderer(nullptr, 960)) return 1;
    paint_swap_frame_lists();
    std::vector<uint32_t> texture_words;
    for (int i = 0; i < 64; ++i) {
        const TextureHandle h = texh_new(2048);
        texture_words.push_back(1u << 27 | h); // 32 x 32 565
    }
    const FrameShape shapes[] = {
        {"typical frame, untextured", 5000, 8, 0},
        {"typical frame, half textured", 5000, 8, 64},
        {"at the strip and vertex caps", 0x40000, 4, 0},
        {"at the vertex cap, long strips", 0x4000, 64, 0},
    };
    for (const FrameShape& shape : shapes)
        measure(shape, bench_count(shape.strips > 10000 ? 5 : 100, 1), texture_words);
    return 0;
}
