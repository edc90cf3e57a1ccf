// The renderer on the device: a known frame drawn, composed, presented and read back, the
// window's images made and made again, and the panel target's read-back.
#include "draw/tests/vkr_gpu/vkr_gpu_fixture.h"
#include <math.h>
#include <stdio.h>
#include <stdlib.h>

namespace {

// Draws small frames whose colours can be worked out by hand and checks them at every stage they
// pass through: the game picture, the window's read-back and the X screen. The renderer is opened
// by the fixture, then a test draws a frame and presents it; the window's images are first made by
// a present, not by the opening. The log is the evidence for when and why those images are made
// again. Buffers read back belong to the test, which frees them.
constexpr int W = 320, H = 240;
constexpr uint32_t CLEAR = 0xFF202020u;
constexpr uint32_t TEXTURED = DRAW_VERTEX_TEXTURED | PLAIN;
// Byte order R, G, B, A in memory makes red 0xFF0000FF as a little-endian word. The quads' colours
// are ARGB words instead, where red is 0xFFFF0000, so the two kinds must not be mixed.
constexpr uint32_t RED = 0xFF0000FFu, GREEN = 0xFF00FF00u, BLUE = 0xFFFF0000u,
                   WHITE = 0xFFFFFFFFu; // R,G,B,A bytes

struct Probe {
    const char* what;
    int x, y;
    Rgb want;
    int tolerance;
};

// The bilinear mix of the 2 x 2 texture at a pixel of the quad (40, 40)-(80, 80).
Rgb linear_texel(int x, int y) {
    // Turns a pixel into a weight between the two texels. The 0.5 added is the pixel's centre and
    // the 0.5 taken off the first texel's centre; outside the two centres the edge texel holds.
    // Pixel 60 gives 20.5 / 40 x 2 - 0.5 = 0.525, and pixel 45 gives -0.225, held to 0.
    auto axis = [](int p) {
        double t = (double(p) + 0.5 - 40.0) / 40.0 * 2.0 - 0.5;
        return t < 0 ? 0.0 : t > 1 ? 1.0 : t;
    };
    const double fx = axis(x), fy = axis(y);
    const Rgb texels[4] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};
    // Takes a pointer to the channel so that one formula serves red, green and blue. At (60, 60)
    // both weights are 0.525 and the result is (128, 134, 134); at (45, 45) it is pure red.
    auto mix = [&](int Rgb::*channel) {
        double top = texels[0].*channel * (1 - fx) + texels[1].*channel * fx;
        double bottom = texels[2].*channel * (1 - fx) + texels[3].*channel * fx;
        return int(lround(top * (1 - fy) + bottom * fy));
    };
    return Rgb{mix(&Rgb::r), mix(&Rgb::g), mix(&Rgb::b)};
}

const DrawFrame* known_frame(FrameBuilder& f, int32_t slot) {
    // Quads are 40 x 40 cells side by side, so a probe inside one cell tests one feature. Where
    // two quads share a cell the first is the background of the second, so their order matters.
    f.quad(0, 0, 40, 40, 0xFFFF0000u, PLAIN);                                     // opaque red
    f.quad(40, 0, 80, 40, 0xFF0000FFu, PLAIN);                                    // opaque blue
    // The blend is source factor x 8 + destination factor. Factors 4 and 5 weigh by alpha and its
    // complement: 128 / 255 of red over blue gives (128, 0, 127).
    f.quad(40, 0, 80, 40, 0x80FF0000u, PLAIN | DRAW_VERTEX_USE_ALPHA, 4 * 8 + 5); // red at half alpha
    f.quad(80, 0, 120, 40, 0xFF000064u, PLAIN);                                   // dark blue
    // Factors 1 and 1 add the two colours in full: 0x64 is 100, so blue 100 and red 100 make (100,
    // 0, 100).
    f.quad(80, 0, 120, 40, 0xFF640000u, PLAIN, 1 * 8 + 1);                        // dark red added
    // The two punch-through quads differ in alpha, 64 here and 192 in the next. The first is
    // dropped, leaving the clear colour; the second is drawn as full green, not blended by its
    // alpha.
    f.quad(120, 0, 160, 40, 0x4000FF00u, PLAIN | DRAW_VERTEX_USE_ALPHA | DRAW_VERTEX_PUNCH_THROUGH);
    f.quad(160, 0, 200, 40, 0xC000FF00u, PLAIN | DRAW_VERTEX_USE_ALPHA | DRAW_VERTEX_PUNCH_THROUGH);
    f.quad(0, 40, 40, 80, 0xFFFFFFFFu, TEXTURED, -1, slot, 0);  // nearest
    f.quad(40, 40, 80, 80, 0xFFFFFFFFu, TEXTURED, -1, slot, 1); // linear
    // Without PLAIN the quad takes fog. Both values of the table's first entry are 0.5, so mixing
    // between them still gives one half: grey 128 and green 255 make about (64, 191, 64).
    f.quad(80, 40, 120, 80, 0xFF808080u, 0);                    // table fog
    f.constants.fog_colour[1] = 1.0f;
    f.constants.fog_density = 1.0f;
    f.constants.fog_table[0][0] = 0.5f;
    f.constants.fog_table[0][1] = 0.5f;
    return f.done(CLEAR);
}

// Cells with no mixing have tolerance 0; blended, filtered and fogged ones allow for rounding. In
// the nearest-texel cell each texel covers 20 x 20 pixels, so the four probes sit at the middle of
// one texel each.
const Probe PROBES[] = {
    {"opaque", 20, 20, {255, 0, 0}, 0},
    {"translucent (4, 5)", 60, 20, {128, 0, 127}, 2},
    {"additive", 100, 20, {100, 0, 100}, 1},
    {"punch-through below the threshold", 140, 20, {32, 32, 32}, 0},
    {"punch-through above it", 180, 20, {0, 255, 0}, 0},
    {"nearest texel red", 10, 50, {255, 0, 0}, 0},
    {"nearest texel green", 30, 50, {0, 255, 0}, 0},
    {"nearest texel blue", 10, 70, {0, 0, 255}, 0},
    {"nearest texel white", 30, 70, {255, 255, 255}, 0},
    {"linear at the middle", 60, 60, linear_texel(60, 60), 3},
    {"linear near a corner", 45, 45, linear_texel(45, 45), 3},
    {"table fog", 100, 60, {64, 191, 64}, 2},
    {"clear colour", 300, 200, {32, 32, 32}, 0},
};

class VkrGpu : public ::testing::Test {
  protected:
    void SetUp() override {
        // Made before the renderer is opened, so that the lines logged by the opening can be
        // counted.
        log = new LogReader;
        ASSERT_EQ(vkr_test_open(W, H, H), 1);
    }
    void TearDown() override { delete log; }
    LogReader* log = nullptr;
    TempFolder folder;
};

TEST_F(VkrGpu, DrawsKnownFrameAndPresentsIt) {
    EXPECT_EQ(log->count("Vulkan 1.3 on "), 1) << log->since();
    EXPECT_TRUE(log->count("frames wait inside the hand-over") == 1);
    EXPECT_STREQ(paint_renderer_name(), "Vulkan");

    const uint32_t texture[4] = {RED, GREEN, BLUE, WHITE};
    // The slot's number must be the one passed to known_frame, and the upload must come before the
    // draw that uses it.
    ConvertedSlot* slot = tex_slot(5);
    ASSERT_EQ(vkr_renderer.texture_upload(slot, texture, 2, 2, 1), 1);
    FrameBuilder f(W, H);
    ASSERT_EQ(vkr_renderer.draw_frame(known_frame(f, 5)), 1);
    // Has to be checked before the first present, which makes the images.
    EXPECT_EQ(log->count("window images"), 0) << "the opening makes no window images";
    paint_present(1);
    EXPECT_EQ(log->count("Vulkan: 3 window images of 320x240, frames shown on the refresh"), 1)
        << log->since();

    int32_t pw = 0, ph = 0, ww = 0, wh = 0;
    uint32_t* picture = vkr_renderer.read_game_picture(&pw, &ph);
    uint32_t* window = paint_read_window(&ww, &wh);
    ASSERT_TRUE(picture && window);
    ASSERT_EQ(pw, W);
    ASSERT_EQ(ww, W);
    ASSERT_EQ(wh, H);
    std::vector<uint32_t> picture_words(picture, picture + size_t(pw) * ph);
    // Swaps red and blue, since the picture comes as R, G, B, A bytes while the PNG writer is
    // given ARGB words, as the window's are: 0xFF0000FF becomes 0xFFFF0000. The copy leaves the
    // original as read for the probes below.
    for (uint32_t& p : picture_words)
        p = (p & 0xFF00FF00u) | (p & 0xFF) << 16 | ((p >> 16) & 0xFF);
    EXPECT_TRUE(write_png(folder / "picture.png", picture_words.data(), pw, ph));
    EXPECT_TRUE(write_png(folder / "window.png", window, ww, wh));
    for (const Probe& p : PROBES) {
        EXPECT_TRUE(close_to(rgb_of_rgba(picture[p.y * pw + p.x]), p.want, p.tolerance))
            << p.what << " (picture)";
        EXPECT_TRUE(close_to(rgb_of_word(window[p.y * ww + p.x]), p.want, p.tolerance))
            << p.what << " (window)";
    }

    // What the X screen shows is the window's read-back: the picture really was presented.
    paint_present(1);
    vkr_test_pump();
    // Gives the presented image time to reach the X screen before the screenshot is taken.
    Sleep(300);
    std::vector<uint32_t> screen = x_screenshot(W, H, folder.c_str());
    ASSERT_EQ(screen.size(), size_t(W) * H) << "xwd and convert must be installed";
    EXPECT_TRUE(write_png(folder / "screen.png", screen.data(), W, H));
    // The screen is compared with the window's read-back, not with the wanted colours, so no
    // tolerance is needed.
    for (const Probe& p : PROBES)
        EXPECT_TRUE(close_to(rgb_of_word(screen[p.y * W + p.x]), rgb_of_word(window[p.y * ww + p.x]), 0))
            << p.what;
    free(picture);
    free(window);
    vkr_renderer.texture_destroy(slot);
    EXPECT_EQ(slot->texture, nullptr);
}

// The window of this fixture is managed, so that xdotool's resize from the X side reaches it.
class VkrGpuManagedWindow : public VkrGpu {
  protected:
    // Replaces the base SetUp instead of calling it, because the window is to be opened once, with
    // the last argument 1 for a managed one. The inherited TearDown still deletes the log.
    void SetUp() override {
        log = new LogReader;
        ASSERT_EQ(vkr_test_open(W, H, H, 1), 1);
    }
};

TEST_F(VkrGpuManagedWindow, WindowImagesAreMadeAgainForVsyncSizeAndAfterMinimising) {
    FrameBuilder f(W, H);
    f.quad(0, 0, 40, 40, 0xFFFF0000u, PLAIN);
    ASSERT_EQ(vkr_renderer.draw_frame(f.done(CLEAR)), 1);
    paint_present(-1); // keep the mode: FIFO while there are none
    EXPECT_EQ(log->count("Vulkan: 3 window images of 320x240, frames shown on the refresh"), 1)
        << log->since();
    // Counts start again from a mark, so the lines logged before it don't add to those expected
    // below.
    log->mark();
    paint_present(0);
    // The device here offers IMMEDIATE, the mode chosen first for vsync off.
    EXPECT_EQ(log->count("Vulkan: 3 window images of 320x240, frames shown at once (made again: vsync off)"),
              1)
        << log->since();
    // Of the four presents since the mark, the first (0) and the last (1) change the mode; the
    // repeated 0 and the -1 keep it. That makes the two remakes counted.
    paint_present(0);
    paint_present(-1);
    paint_present(1);
    EXPECT_EQ(log->count("made again"), 2) << "kept modes and presents without change remake nothing";
    EXPECT_EQ(log->count("(made again: vsync on)"), 1) << log->since();

    log->mark();
    // Being told of a size is not enough to remake the images: the window's real size is compared
    // first.
    paint_resize();
    EXPECT_EQ(log->count("Vulkan: told of a new size, the window's the same: its images kept"), 1);
    // The new size comes from the X side, as a user's drag would: xdotool resizes the window's
    // X window and Wine passes the new size on. Only where xdotool cannot be run or finds no
    // window does the window system's own resize stand in; the path taken is reported.
    RECT r = {0, 0, 0, 0};
    const int xdotool =
        test_files::run_unix("xdotool search --name '^vkr test$' windowsize 400 300", folder.c_str());
    // The resize arrives through window messages, so they are pumped until the client area is 400
    // wide, at most 50 times. If xdotool failed, the loop runs out and SetWindowPos takes over.
    for (int i = 0; i < 50 && r.right != 400; ++i) {
        vkr_test_pump();
        GetClientRect(vkr.window, &r);
    }
    const char* path = "xdotool";
    if (xdotool == 0) {
        EXPECT_EQ(r.right, 400) << "xdotool resized the X window but the window did not follow";
    } else {
        path = "SetWindowPos (xdotool could not reach the window)";
        SetWindowPos(vkr.window, nullptr, 0, 0, 400, 300, SWP_NOMOVE | SWP_NOZORDER);
        vkr_test_pump();
        GetClientRect(vkr.window, &r);
    }
    RecordProperty("resized_by", xdotool == 0 ? "xdotool" : "SetWindowPos");
    printf("resize: the window got its new size by %s (xdotool's status %d)\n", path, xdotool);
    // Stops the test here if neither way worked, since the sizes expected from here on are those
    // of the resized window.
    ASSERT_EQ(r.right, 400);
    paint_resize();
    paint_present(1);
    EXPECT_EQ(log->count("Vulkan: 3 window images of 400x300, frames shown on the refresh (made again: the "
                         "window's or the picture's size changed)"),
              1)
        << log->since();
    int32_t w = 0, h = 0;
    uint32_t* window = paint_read_window(&w, &h);
    ASSERT_TRUE(window);
    EXPECT_EQ(w, 400);
    EXPECT_EQ(h, 300);
    free(window);

    // The new mark also hides the earlier 400x300 line, so the count of 1 at the end can come only
    // from the restore.
    log->mark();
    ShowWindow(vkr.window, SW_MINIMIZE);
    vkr_test_pump();
    paint_resize();
    // Three presents but one log line: the notice is given once, not at each present while the
    // window stays minimised.
    for (int i = 0; i < 3; ++i)
        paint_present(1);
    EXPECT_EQ(log->count("Vulkan: the window has no size (minimised?): nothing shown until it has"), 1)
        << log->since();
    EXPECT_EQ(paint_read_window(&w, &h), nullptr) << "no read-back of a window without size";
    ShowWindow(vkr.window, SW_RESTORE);
    vkr_test_pump();
    // After the restore the images are made again at the old 400 x 300, once the size has been
    // told and a frame presented.
    paint_resize();
    paint_present(1);
    EXPECT_EQ(log->count("window images of 400x300"), 1) << log->since();
}

TEST_F(VkrGpu, PanelTargetReadsBackOnlyAfterLateBatches) {
    FrameBuilder f(W, H);
    // The last argument marks the quad as late, which sends it to the panel target and keeps it
    // out of the game picture; the values before it are the ones for no blend and no texture.
    f.quad(0, 0, 40, 40, 0xFFFF0000u, PLAIN, -1, -1, 0, 1); // opaque, late
    // Factors 1 and 0 write the source over whatever is there, so alpha 128 reaches the target
    // unchanged.
    f.quad(40, 0, 80, 40, 0x80FF0000u, PLAIN | DRAW_VERTEX_USE_ALPHA, 1 * 8 + 0, -1, 0,
           1); // alpha 128 as it is
    ASSERT_EQ(vkr_renderer.draw_frame(f.done(CLEAR)), 1);
    int32_t w = 0, h = 0;
    uint32_t* picture = vkr_renderer.read_game_picture(&w, &h);
    ASSERT_TRUE(picture);
    EXPECT_TRUE(close_to(rgb_of_rgba(picture[20 * w + 20]), Rgb{32, 32, 32}, 0))
        << "late batches stay out of it";
    free(picture);
    uint32_t* panel = paint_read_panels(&w, &h);
    ASSERT_TRUE(panel);
    ASSERT_EQ(w, W);
    EXPECT_EQ(panel[20 * w + 20], 0xFFFF0000u);
    EXPECT_EQ(panel[20 * w + 60], 0x80800000u) << "red 255 at alpha 128 reads red 128";
    EXPECT_EQ(panel[200 * w + 200], 0u) << "transparent reads 0";
    free(panel);
    // A new frame with the same quad but not late: the panels read back belong to the last frame
    // drawn, so the earlier ones must not be returned.
    FrameBuilder plain(W, H);
    plain.quad(0, 0, 40, 40, 0xFFFF0000u, PLAIN);
    ASSERT_EQ(vkr_renderer.draw_frame(plain.done(CLEAR)), 1);
    EXPECT_EQ(paint_read_panels(&w, &h), nullptr) << "the last frame had no late batches";
}

} // namespace
