#pragma once
// The drawing tests' common ground: each test starts with the drawing library's registers in
// GameMemory cleared, an empty capture and frame lists, no texture handles, no converted slots
// and no renderer (recorder_open opens the recording one), and small builders of vertices and
// decoded states.
#include "draw/capture.h"
#include "draw/front_end.h"
#include "draw/paint.h"
#include "draw/paint_frame.h"
#include "draw/renderer.h"
#include "draw/tex_slots.h"
#include "draw/texh.h"
#include "draw/tests/null_renderer.h"
#include "draw/tests/recording_renderer.h"
#include "runtime/gmem.h"
#include "base/cfg.h"
#include "shell/tests/host_fixtures.h"
#include "textures/tex.h"
#include "textures/wall.h"
#include <gtest/gtest.h>
#include <string.h>
#include <vector>

inline void draw_reset_all(void) {
    memset(gmem_fog_table(), 0, DRAW_FOG_TABLE_WORDS * 4);
    memset(gmem_fog_state(), 0, sizeof(DrawFogRegisters));
    memset(gmem_plane_colour(), 0, sizeof(DrawBackgroundPlane));
    memset(gmem_palette_ram(), 0, DRAW_PALETTE_WORDS * 4);
    memset(gmem_palette_control(), 0, sizeof(DrawPaletteControl));
    memset(gmem_render_state(), 0, sizeof(DrawChipState));
    memset(gmem_cheap_shadows(), 0, 4);
    null_renderer_choose();
    paint_capture_reset_for_tests();
    draw_front_end_reset_for_tests();
    texh_reset_for_tests();
    tex_reset_for_tests();
    recorder_reset();
    wall_reset_for_tests();
    port_settings.wallpaper[0] = 0;
    port_settings.crt_filter = 0;
    paint_skip = 0;
    paint_null_renderer_fails = 0;
}

class DrawTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(gmem_reserve(), 1);
        draw_reset_all();
        paint_swap_frame_lists(); // the first call makes the frame lists
    }
    void TearDown() override { draw_reset_all(); }
};

// DrawTest with the recording renderer open.
class RendererTest : public DrawTest {
  protected:
    void SetUp() override {
        DrawTest::SetUp();
        ASSERT_EQ(recorder_open(), 1);
    }
};

inline CaptureVertex vertex(float x, float y, float inverse_depth, uint32_t colour = 0xFF808080u,
                            float u = 0.0f, float v = 0.0f) {
    return CaptureVertex{x, y, inverse_depth, u, v, colour, 0};
}

// A strip state with only the list's worth of difference: a texture word to tell strips apart.
inline StripState strip_state(uint32_t texture_word = 0) {
    StripState s = {};
    s.texture_word = texture_word;
    return s;
}

// Captures a strip of count vertices at x = first, first + 1, ...
inline void capture(uint32_t list_type, uint32_t count, float first = 0.0f, uint32_t texture_word = 0) {
    std::vector<CaptureVertex> v(count);
    for (uint32_t i = 0; i < count; ++i)
        v[i] = vertex(first + float(i), 0.0f, 1.0f);
    StripState s = strip_state(texture_word);
    paint_capture_strip(list_type, &s, v.data(), count, 0);
}

// The current frame list's records.
inline std::vector<FrameStrip> frame_records(void) {
    const CaptureVertex* vertices;
    const FrameStrip* records;
    uint32_t vertex_count, record_count;
    paint_frame_lists(&vertices, &vertex_count, &records, &record_count);
    return std::vector<FrameStrip>(records, records + record_count);
}

// The list types of the current frame list's records, in order.
inline std::vector<uint32_t> frame_lists(void) {
    std::vector<uint32_t> lists;
    for (const FrameStrip& r : frame_records())
        lists.push_back(r.list_type);
    return lists;
}
