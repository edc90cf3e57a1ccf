// The set-end panels on the device: the game's panel strips painted late through paint and the
// Vulkan renderer, the panel picture read back and the panels' triangles taken from paint, then
// slid open as the over layer, drawn and read back from the window at each step.
#include "draw/tests/vkr_gpu/vkr_gpu_fixture.h"

#include <string.h>

#include <vector>

#include "draw/capture.h"
#include "draw/paint.h"
#include "online/netset.h"
#include "online/netset_hooks.h"

int netset_panels_counter(void);
double netset_panels_scale(void);

namespace {

constexpr int W = 640, H = 480;
constexpr int ROW = 200; // a row every panel covers

// Panel n's layout: its centre in layout units, its opening wait, steps and end.
struct Layout {
    float centre, target;
    int32_t wait, steps;
};
Layout g_layout[7];

void layout_of(int32_t i, float* x, int32_t* wait, int32_t* steps, float* target) {
    const Layout& l = g_layout[i >= 0 && i < 7 ? i : 0];
    *x = l.centre;
    *wait = l.wait;
    *steps = l.steps;
    *target = l.target;
}

class PanelsGpu : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(vkr_test_open(W, H, H), 1);
        memset(gmem_base(), 0, GMEM_COMMITTED);
        paint_swap_frame_lists(); // the first call makes the frame lists
        kept_geometry = netset_hooks.panel_geometry;
        netset_hooks.panel_geometry = layout_of;
        for (Layout& l : g_layout)
            l = Layout{0, 0, 0, 1};
    }
    void TearDown() override {
        while (netset_panels_counter() >= 0)
            netset_panels_step();
        netset_hooks.panel_geometry = kept_geometry;
        paint_set_panel_mode(0);
        paint_set_over_layer(nullptr, 0);
    }
    // Paints one frame of the game: a grey backdrop and, with panel words, a rectangle per panel
    // (x from, x to in picture pixels, rows 100 to 300) in its colour.
    struct PanelRect {
        uint32_t word;
        float x0, x1;
        uint32_t colour;
    };
    static int paint_game(const std::vector<PanelRect>& rects) {
        paint_set_panel_mode(1);
        StripState s = {};
        s.depth_compare = 7; // always
        s.fog_mode = 2;      // none
        s.gouraud = 1;
        s.source_blend = 1; // one, zero: the colour as it is
        quad(s, 0, 0, float(W), float(H), 0xFF202020u, 0);
        for (const PanelRect& r : rects)
            quad(s, r.x0, 100, r.x1, 300, r.colour, r.word);
        paint_sort_frame_lists();
        const int painted = paint_frame();
        paint_swap_frame_lists();
        return painted;
    }
    static void quad(const StripState& s, float x0, float y0, float x1, float y1, uint32_t colour,
                     uint32_t panel_word) {
        const CaptureVertex v[4] = {{x0, y0, 1, 0, 0, colour, 0},
                                    {x1, y0, 1, 0, 0, colour, 0},
                                    {x0, y1, 1, 0, 0, colour, 0},
                                    {x1, y1, 1, 0, 0, colour, 0}};
        paint_set_panel_word(panel_word);
        paint_capture_strip(LIST_OPAQUE, &s, v, 4, 0);
        paint_set_panel_word(0);
    }
    // The window with the over layer drawn over a black picture.
    static std::vector<uint32_t> shown() {
        FrameBuilder frame(W, H);
        return vkr_test_draw_and_read(frame.done(0xFF000000u), W, H);
    }
    // The first and last columns of a colour in the probe row (-1 when absent).
    static std::pair<int, int> span(const std::vector<uint32_t>& window, Rgb colour) {
        int first = -1, last = -1;
        for (int x = 0; x < W; ++x)
            if (close_to(rgb_of_word(window[size_t(ROW) * W + x]), colour, 8)) {
                if (first < 0) first = x;
                last = x;
            }
        return {first, last};
    }

    void (*kept_geometry)(int32_t, float*, int32_t*, int32_t*, float*) = nullptr;
    LogReader log;
};

const Rgb RED{255, 0, 0}, GREEN{0, 255, 0}, BLUE{0, 0, 255};

TEST_F(PanelsGpu, OnePanelIsTakenAtScale0AndStaysWhereItWas) {
    g_layout[0] = Layout{100, 300, 0, 10};
    ASSERT_EQ(paint_game({{1, 200, 280, 0xFFFF0000u}}), 1);
    ASSERT_EQ(netset_panels_capture(), 1);
    EXPECT_EQ(netset_panels_scale(), 0.0) << "one panel: no scale to measure";
    EXPECT_EQ(log.count("the game's panels taken (640x480; 1 panels, 0.0 pixels a unit)"), 1) << log.since();
    ASSERT_EQ(netset_panels_open(), 1);
    for (int step = 1; step <= 12; ++step) {
        netset_panels_step();
        const auto red = span(shown(), RED);
        EXPECT_EQ(red.first, 200) << "step " << step;
        EXPECT_EQ(red.second, 279) << "step " << step;
    }
}

// Three panels at 2 pixels a layout unit: the left one slides left at once, the middle one
// stays, the right one waits five steps and slides right; 32 steps, then the over layer and
// the picture are gone. A later frame without panels reads nothing back and changes nothing.
TEST_F(PanelsGpu, PanelsSlideOpenOverThirtyTwoStepsThenTheOverlayIsGone) {
    g_layout[0] = Layout{80, 30, 0, 10};   // 50 units left in 10 steps: 10 pixels a step
    g_layout[1] = Layout{160, 160, 0, 10}; // stays
    g_layout[2] = Layout{240, 290, 5, 5};  // 50 units right in 5 steps after waiting 5
    ASSERT_EQ(
        paint_game({{1, 120, 200, 0xFFFF0000u}, {2, 280, 360, 0xFF00FF00u}, {3, 440, 520, 0xFF0000FFu}}), 1);
    ASSERT_EQ(netset_panels_capture(), 1);
    EXPECT_NEAR(netset_panels_scale(), 2.0, 1e-9);
    // A frame without late strips reads no panel picture: the taken one stays.
    ASSERT_EQ(paint_game({}), 1);
    EXPECT_EQ(netset_panels_capture(), 0);
    EXPECT_NEAR(netset_panels_scale(), 2.0, 1e-9);

    ASSERT_EQ(netset_panels_open(), 1);
    for (int call = 1; call <= 32; ++call) {
        netset_panels_step();
        const std::vector<uint32_t> window = shown();
        const int moved = call - 1; // the first step shows them where they were
        const int left = moved < 10 ? moved : 10;
        const int right = moved <= 5 ? 0 : moved - 5 < 5 ? moved - 5 : 5;
        SCOPED_TRACE(call);
        EXPECT_EQ(span(window, RED).first, 120 - 10 * left);
        EXPECT_EQ(span(window, RED).second, 199 - 10 * left);
        EXPECT_EQ(span(window, GREEN).first, 280);
        EXPECT_EQ(span(window, GREEN).second, 359);
        EXPECT_EQ(span(window, BLUE).first, 440 + 20 * right);
        int32_t x, y, w, h;
        EXPECT_NE(paint_overlay_layer(OVERLAY_OVER, &x, &y, &w, &h), nullptr);
    }
    netset_panels_step();
    EXPECT_EQ(netset_panels_counter(), -1);
    int32_t x, y, w, h;
    EXPECT_EQ(paint_overlay_layer(OVERLAY_OVER, &x, &y, &w, &h), nullptr) << "the overlay is gone";
    const std::vector<uint32_t> window = shown();
    EXPECT_EQ(span(window, RED).first, -1);
    EXPECT_EQ(span(window, GREEN).first, -1);
    EXPECT_EQ(netset_panels_open(), 0) << "the picture is gone with it";
}

} // namespace
