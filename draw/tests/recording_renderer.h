#pragma once
// A RendererOps for tests: every operation is recorded, and each slot's answer can be set, so
// that a failing upload or opening shows. Installed through paint_open_renderer by
// recorder_open. Header-only, so the textures' and the pacing's tests share it.
#include "draw/paint_frame.h"
#include "draw/renderer.h"
#include "draw/tex_slots.h"
#include <stdlib.h>
#include <string.h>
#include <vector>

// The slots of RendererOps by their numbers (1 init ... 14 compressed supported).
enum RecorderSlot {
    SLOT_INIT = 1,
    SLOT_RESIZE,
    SLOT_UPLOAD,
    SLOT_DESTROY,
    SLOT_DRAW_FRAME,
    SLOT_PRESENT,
    SLOT_REFRESH_TIMING,
    SLOT_FRAME_DONE,
    SLOT_SHOWN_YET,
    SLOT_READ_GAME_PICTURE,
    SLOT_READ_WINDOW,
    SLOT_READ_PANEL_TARGET,
    SLOT_COMPRESSED_UPLOAD,
    SLOT_COMPRESSED_SUPPORTED,
    SLOT_READ_LAYER,
    RECORDER_SLOTS,
};

// One DrawFrame as the renderer was handed it, with copies of its arrays.
struct RecordedFrame {
    DrawFrame head;
    std::vector<DrawVertex> vertices;
    std::vector<uint32_t> indices;
    std::vector<DrawBatch> batches;
    FrameConstants constants;
    bool has_constants;
};

struct RecordedUpload {
    ConvertedSlot* slot;
    uint32_t width, height, levels;
    std::vector<uint32_t> pixels; // all levels
};

struct Recorder {
    int answers[RECORDER_SLOTS];
    int calls[RECORDER_SLOTS];
    std::vector<RecordedFrame> frames;
    std::vector<RecordedUpload> uploads;
    std::vector<ConvertedSlot*> destroyed;
    uint32_t last_vsync;
    int last_keep_mode;
    int64_t refresh_moment;
    double refresh_period;
    uint8_t textures[4096]; // the texture objects uploads hand out, one byte each
    uint32_t next_texture;
};

inline Recorder recorder;

inline void recorder_reset(void) {
    recorder.frames.clear();
    recorder.uploads.clear();
    recorder.destroyed.clear();
    for (int& a : recorder.answers)
        a = 1;
    memset(recorder.calls, 0, sizeof recorder.calls);
    recorder.last_vsync = 0;
    recorder.last_keep_mode = 0;
    recorder.next_texture = 0;
}

inline int recorder_answer(int slot) {
    ++recorder.calls[slot];
    return recorder.answers[slot];
}

inline size_t recorder_chain_pixels(uint32_t w, uint32_t h, uint32_t levels) {
    size_t n = 0;
    for (uint32_t i = 0; i < levels; ++i) {
        n += size_t(w) * h;
        w = w > 1 ? w / 2 : 1;
        h = h > 1 ? h / 2 : 1;
    }
    return n;
}

inline const RendererOps recorder_ops = {
    "recorder",
    [](void*) { return recorder_answer(SLOT_INIT); },
    [] { recorder_answer(SLOT_RESIZE); },
    [](ConvertedSlot* slot, const uint32_t* pixels, uint32_t w, uint32_t h, uint32_t levels) {
        if (!recorder_answer(SLOT_UPLOAD)) {
            slot->texture = nullptr;
            return 0;
        }
        recorder.uploads.push_back(
            {slot, w, h, levels,
             std::vector<uint32_t>(pixels, pixels + recorder_chain_pixels(w, h, levels))});
        slot->texture = &recorder.textures[recorder.next_texture++ % sizeof recorder.textures];
        return 1;
    },
    [](ConvertedSlot* slot) {
        recorder_answer(SLOT_DESTROY);
        recorder.destroyed.push_back(slot);
        slot->texture = nullptr;
    },
    [](const DrawFrame* frame) {
        RecordedFrame r = {*frame, {}, {}, {}, {}, frame->constants != nullptr};
        if (frame->vertices) r.vertices.assign(frame->vertices, frame->vertices + frame->vertex_count);
        if (frame->indices) r.indices.assign(frame->indices, frame->indices + frame->index_count);
        if (frame->batches) r.batches.assign(frame->batches, frame->batches + frame->batch_count);
        if (frame->constants) r.constants = *frame->constants;
        recorder.frames.push_back(r);
        return recorder_answer(SLOT_DRAW_FRAME);
    },
    [](uint32_t vsync, int keep_mode) {
        recorder.last_vsync = vsync;
        recorder.last_keep_mode = keep_mode;
        return recorder_answer(SLOT_PRESENT);
    },
    [](int64_t* moment, double* period) {
        if (!recorder_answer(SLOT_REFRESH_TIMING)) return 0;
        *moment = recorder.refresh_moment;
        *period = recorder.refresh_period;
        return 1;
    },
    [] { return recorder_answer(SLOT_FRAME_DONE); },
    [] { return recorder_answer(SLOT_SHOWN_YET); },
    [](int32_t* w, int32_t* h) -> uint32_t* {
        recorder_answer(SLOT_READ_GAME_PICTURE);
        *w = *h = 0;
        return nullptr;
    },
    [](int32_t* w, int32_t* h) -> uint32_t* {
        recorder_answer(SLOT_READ_WINDOW);
        *w = *h = 0;
        return nullptr;
    },
    [](int32_t* w, int32_t* h) -> uint32_t* {
        recorder_answer(SLOT_READ_PANEL_TARGET);
        *w = *h = 0;
        return nullptr;
    },
    [](ConvertedSlot*, const void*, uint32_t, uint32_t, uint32_t) {
        return recorder_answer(SLOT_COMPRESSED_UPLOAD);
    },
    [] { return recorder_answer(SLOT_COMPRESSED_SUPPORTED); },
    // A layer reads as 3 x 2 pixels 0x80000000 + its number and the pixel's index, while the
    // slot answers 1.
    [](int32_t layer, int32_t* w, int32_t* h) -> uint32_t* {
        *w = *h = 0;
        if (!recorder_answer(SLOT_READ_LAYER)) return nullptr;
        uint32_t* pixels = static_cast<uint32_t*>(malloc(6 * 4));
        for (uint32_t i = 0; i < 6; i++)
            pixels[i] = 0x80000000u + uint32_t(layer) * 16 + i;
        *w = 3, *h = 2;
        return pixels;
    },
};

// Opens the recorder as the renderer (no window); 1 when it opened.
inline int recorder_open(void) {
    paint_backend = &recorder_ops;
    return paint_open_renderer(nullptr, 0);
}
