// The renderer's operations and what paint keeps around them: opening, the picture's sizes
// and rectangle, overlay layers and their places, the frame loop's calls, the statistics and
// the plain textures.
#include "draw/tests/draw_fixture.h"
#include "base/tests/test_files.h"
#include "draw/vkr_stats.h"
#include "shell/pacing.h"
#include "ui/ui_draw_list.h"
#include "hud/hud.h"

namespace {

using Renderer = DrawTest;

// Position and size in window pixels. The defaulted comparison lets a single EXPECT_EQ check all
// four numbers.
struct Rect {
    int32_t x, y, w, h;
    bool operator==(const Rect&) const = default;
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the same namespace as
// Rect. Without it a failed comparison would print the raw bytes of the struct instead of its
// numbers.
std::ostream& operator<<(std::ostream& out, const Rect& r) {
    return out << "(" << r.x << ", " << r.y << ", " << r.w << ", " << r.h << ")";
}

// Gathers the four out parameters into one value that can be compared. The answer belongs to the
// last paint_measure_client, so measure first.
Rect game_rect(void) {
    Rect r;
    paint_game_picture_rect(&r.x, &r.y, &r.w, &r.h);
    return r;
}

// The rest of the list is zeroed: the layer tests need just a canvas size and an address, since a
// lookup hands back the same pointer the setter got. The caller owns the list and must keep it
// alive while a layer points to it.
UiDrawList list_of(int32_t w, int32_t h) {
    UiDrawList list = {};
    list.canvas_width = w;
    list.canvas_height = h;
    return list;
}

// The picture is 4:3. A setting above 0 is its height, so 1440 gives 1920 x 1440 in any of these
// windows; with 0 it takes the size of the largest 4:3 area in the window, but not less than 320 x
// 240. The rectangle is a separate answer: that area centred, so a 1920 x 1080 window gives a
// width of 1440 and (1920 - 1440) / 2 = 240 on the left.
TEST_F(Renderer, PictureSizeAndItsRectangleInTheWindow) {
    struct SizeCase {
        int32_t setting, integer, window_w, window_h;
        int32_t picture_w, picture_h;
        Rect rect;
    };
    // With integer scaling the rectangle is the picture times the whole number of times it fits.
    // Height 480 in 1080 lines gives factor 2, so 1280 x 960 with 60 lines above it; height 960 in
    // 1440 lines gives factor 1, not 1.5. A window of no size still gets a rectangle of 1 x 1.
    const SizeCase cases[] = {
        {1440, 0, 1920, 1080, 1920, 1440, {240, 0, 1440, 1080}},
        {1440, 0, 1000, 1000, 1920, 1440, {0, 125, 1000, 750}},
        {1440, 0, 0, 0, 1920, 1440, {0, 0, 1, 1}}, // minimised
        {0, 0, 1000, 1000, 1000, 750, {0, 125, 1000, 750}},
        {0, 0, 1, 1, 320, 240, {0, 0, 1, 1}},
        {0, 0, 1920, 1080, 1440, 1080, {240, 0, 1440, 1080}},
        {960, 1, 2560, 1440, 1280, 960, {640, 240, 1280, 960}},
        {1440, 1, 1920, 1080, 1920, 1440, {240, 0, 1440, 1080}}, // factor 0: the 4:3 fit
        {480, 1, 1920, 1080, 640, 480, {320, 60, 1280, 960}},
    };
    for (const SizeCase& k : cases) {
        SCOPED_TRACE(testing::Message() << "setting " << k.setting << " integer " << k.integer << " window "
                                        << k.window_w << " x " << k.window_h);
        // The setting and the scaling mode are in place before the measure, which works out the
        // picture's size and the rectangle from them.
        paint_metrics.picture_height_setting = k.setting;
        paint_set_integer_scaling(k.integer);
        paint_measure_client(k.window_w, k.window_h);
        EXPECT_EQ(paint_metrics.picture_width, k.picture_w);
        EXPECT_EQ(paint_metrics.picture_height, k.picture_h);
        EXPECT_EQ(game_rect(), k.rect);
    }
}

// The scale is the picture's height over 480: 960 gives 2.0. A set height counts at once, even
// before a measure. With the setting at 0 the height comes from the window, so the measure is
// repeated, and 600 / 480 = 1.25.
TEST_F(Renderer, RenderScaleBeforeAndAfterTheFirstMeasure) {
    EXPECT_EQ(paint_render_scale(), 1.0);
    paint_set_picture_height(960); // no renderer: stored only
    EXPECT_EQ(paint_render_scale(), 2.0);
    paint_measure_client(800, 600);
    EXPECT_EQ(paint_render_scale(), 2.0);
    paint_set_picture_height(0);
    paint_measure_client(800, 600);
    EXPECT_EQ(paint_render_scale(), 1.25);
}

// The position is in thousandths of the game rectangle's height, and the alignment says which part
// of the layer lies there: 0 its top, 1 its middle, 2 its bottom. Anchor 1 at 500 with alignment 1
// gives 500 * 1200 / 1000 - 100 / 2 = 550.
TEST_F(Renderer, PlacedLayersByAnchorPositionAndAlignment) {
    paint_metrics.picture_height_setting = 960;
    paint_measure_client(1600, 1200); // game rectangle (0, 0, 1600, 1200)
    UiDrawList corner = list_of(100, 40), layer = list_of(200, 100);
    struct PlaceCase {
        int32_t anchor, position, alignment;
        int corner_shown;
        Rect rect;
    };
    // The anchor picks the place across. Anchor 0 leaves 1600 / 90 = 17 on the left, anchor 2 the
    // same on the right (1600 - 17 - 200 = 1383), and anchor 5 touches the right edge. Anchor 3
    // fills the game rectangle whatever the canvas size. With the corner layer shown, anchor 6
    // starts at 20 + 40 + 10 = 70.
    const PlaceCase cases[] = {
        {0, 500, 0, 0, {17, 600, 200, 100}},     {1, 500, 1, 0, {700, 550, 200, 100}},
        {2, 1000, 2, 0, {1383, 1100, 200, 100}}, // bottom-right, rw / 90 in from the right
        {3, 0, 0, 0, {0, 0, 1600, 1200}},        {4, 0, 0, 0, {0, 0, 200, 100}},
        {5, 250, 1, 0, {1400, 250, 200, 100}},   {6, 0, 0, 0, {20, 20, 200, 100}},
        {6, 0, 0, 1, {20, 70, 200, 100}},     // under the corner layer: 1200 / 120 + its height
        {9, 100, 0, 0, {700, 120, 200, 100}}, // another value: centred
    };
    for (const PlaceCase& k : cases) {
        SCOPED_TRACE(testing::Message() << "anchor " << k.anchor << " position " << k.position
                                        << " alignment " << k.alignment << " corner " << k.corner_shown);
        // Set again for each case, because anchor 6 makes way for the corner layer only while that
        // is shown.
        paint_set_corner_layer(&corner, k.corner_shown);
        paint_set_placed_layer(4, &layer, 1, k.anchor, k.position, k.alignment);
        Rect r;
        ASSERT_EQ(paint_overlay_layer(OVERLAY_PLACED_FIRST + 4, &r.x, &r.y, &r.w, &r.h), &layer);
        EXPECT_EQ(r, k.rect);
    }
}

// A lookup answers with the list itself and fills in the rectangle, or gives null. Null covers a
// layer that was not set, one that is set but not shown, one without a list, and a number outside
// the range on either side.
TEST_F(Renderer, OverlayLayersAreDrawnOnlyWhenShownAndSet) {
    paint_metrics.picture_height_setting = 960;
    paint_measure_client(1920, 1080);
    UiDrawList window = list_of(1920, 1080), corner = list_of(300, 80), over = list_of(1, 1);
    Rect r;
    for (int32_t n = 0; n < int32_t(OVERLAY_LAYERS); ++n)
        EXPECT_EQ(paint_overlay_layer(n, &r.x, &r.y, &r.w, &r.h), nullptr) << n;
    EXPECT_EQ(paint_overlay_layer(27, &r.x, &r.y, &r.w, &r.h), nullptr);
    EXPECT_EQ(paint_overlay_layer(-1, &r.x, &r.y, &r.w, &r.h), nullptr);

    paint_set_window_layer(&window, 1);
    EXPECT_EQ(paint_overlay_layer(OVERLAY_WINDOW, &r.x, &r.y, &r.w, &r.h), &window);
    EXPECT_EQ(r, (Rect{0, 0, 1920, 1080}));
    paint_set_corner_layer(&corner, 1);
    EXPECT_EQ(paint_overlay_layer(OVERLAY_CORNER, &r.x, &r.y, &r.w, &r.h), &corner);
    // The margin is a sixtieth of the window's height, 1080 / 60 = 18, and is the same across and
    // down.
    EXPECT_EQ(r, (Rect{18, 18, 300, 80}));
    paint_set_over_layer(&over, 1);
    EXPECT_EQ(paint_overlay_layer(OVERLAY_OVER, &r.x, &r.y, &r.w, &r.h), &over);
    // This layer takes the game rectangle as its place, so its canvas of 1 x 1 has no effect here.
    // The window layer above covers the side borders as well.
    EXPECT_EQ(r, (Rect{240, 0, 1440, 1080}));
    // The flag and the pointer are tried apart: first a list with the flag off, then the flag on
    // without a list.
    paint_set_online_layer(&over, 0);
    EXPECT_EQ(paint_overlay_layer(OVERLAY_ONLINE, &r.x, &r.y, &r.w, &r.h), nullptr);
    paint_set_online_layer(nullptr, 1);
    EXPECT_EQ(paint_overlay_layer(OVERLAY_ONLINE, &r.x, &r.y, &r.w, &r.h), nullptr);
    // The wallpaper's list, over the whole window, once its last drawing drew a bar.
    wall_state.drawn = 1;
    EXPECT_EQ(paint_overlay_layer(OVERLAY_WALLPAPER, &r.x, &r.y, &r.w, &r.h), &wall_state.list);
    EXPECT_EQ(r, (Rect{0, 0, 1920, 1080}));
    wall_state.drawn = 0;
    EXPECT_EQ(paint_overlay_layer(OVERLAY_WALLPAPER, &r.x, &r.y, &r.w, &r.h), nullptr);

    // One empty side is enough to hide a layer that is set and shown: the height here is 50.
    UiDrawList empty = list_of(0, 50);
    paint_set_placed_layer(0, &empty, 1, 1, 0, 0);
    EXPECT_EQ(paint_overlay_layer(OVERLAY_PLACED_FIRST, &r.x, &r.y, &r.w, &r.h), nullptr) << "width 0";
    empty.canvas_width = 10; // sizes are read at every lookup
    EXPECT_EQ(paint_overlay_layer(OVERLAY_PLACED_FIRST, &r.x, &r.y, &r.w, &r.h), &empty);
    paint_set_placed_layer(22, &empty, 1, 1, 0, 0); // no such layer: ignored
    EXPECT_EQ(paint_overlay_layer(24, &r.x, &r.y, &r.w, &r.h), nullptr);
}

// Unlike a placed layer, the corner layer copies its canvas size when it is set, so code that
// resizes the list must call the setter again. The width goes from 800 to 10 through the second
// call, while the later 999 goes unseen. The margin is 1200 / 60 = 20.
TEST_F(Renderer, TheWindowLayersSizeIsKeptByItsSetter) {
    UiDrawList menu = list_of(800, 600);
    paint_metrics.picture_height_setting = 480;
    paint_measure_client(1200, 1200);
    paint_set_corner_layer(&menu, 0); // not shown: the size is still kept
    menu.canvas_width = 10;
    paint_set_corner_layer(&menu, 1);
    menu.canvas_width = 999; // the corner keeps what it was set with
    Rect r;
    ASSERT_EQ(paint_overlay_layer(OVERLAY_CORNER, &r.x, &r.y, &r.w, &r.h), &menu);
    EXPECT_EQ(r, (Rect{20, 20, 10, 600}));
    UiDrawList* pictures[6] = {&menu, &menu, &menu, &menu, &menu, &menu};
    const float blur[6] = {1, 2, 3, 4, 5, 6}, offset[6] = {10, 20, 30, 40, 50, 60},
                opacity[6] = {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f};
    // Six pictures are offered and four are kept, so index 3 is the last that answers and index 4
    // gives null. They are stored even while the window layer is hidden, but the count stays 0
    // until that layer is shown.
    paint_set_layer_pictures(6, pictures, blur, offset, opacity);
    EXPECT_EQ(paint_layer_picture_count(), 0) << "the window layer is not shown";
    paint_set_window_layer(&menu, 1);
    EXPECT_EQ(paint_layer_picture_count(), 4);
    float b, d, o;
    EXPECT_EQ(paint_layer_picture(3, &b, &d, &o), &menu);
    EXPECT_EQ(b, 4.0f);
    EXPECT_EQ(d, 40.0f);
    EXPECT_EQ(o, 0.4f);
    EXPECT_EQ(paint_layer_picture(4, &b, &d, &o), nullptr);
    EXPECT_EQ(paint_layer_picture(-1, &b, &d, &o), nullptr);
    // A negative count means no pictures, and null arrays may come with it.
    paint_set_layer_pictures(-1, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(paint_layer_picture_count(), 0);
    paint_set_window_layer(nullptr, 1);
    EXPECT_EQ(paint_layer_picture_count(), 0);
}

// With no renderer open the wrappers answer for themselves, with null, 0 or a fallback value. The
// loop at the end checks the other half of the rule: none of these calls may have reached the
// recorder's slots.
TEST_F(Renderer, EveryWrapperIsSafeBeforeTheRendererOpens) {
    int64_t moment = 7;
    double period = 7;
    int32_t w = 5, h = 5;
    EXPECT_EQ(paint_renderer(), nullptr);
    EXPECT_STREQ(paint_renderer_name(), "none");
    snprintf(port_settings.wallpaper, sizeof port_settings.wallpaper, "chosen.png");
    paint_present(1);
    EXPECT_EQ(wall_state.current[0], '\x01') << "no wallpaper is loaded without a renderer";
    // A refused request leaves the caller's variable alone: moment still holds the 7 it came in
    // with. Callers must therefore look at the result before they use the values.
    EXPECT_EQ(paint_refresh_timing(&moment, &period), 0);
    EXPECT_EQ(moment, 7);
    EXPECT_EQ(paint_gpu_busy(), 0);
    EXPECT_EQ(paint_picture_shown(), 0);
    EXPECT_EQ(paint_read_window(&w, &h), nullptr);
    EXPECT_EQ(paint_read_panels(&w, &h), nullptr);
    EXPECT_EQ(paint_replacements_active(), 0);
    EXPECT_EQ(paint_plain_texture(1), 0u);
    paint_resize();
    paint_set_picture_height(960);
    paint_repaint();
    capture(LIST_OPAQUE, 3);
    paint_run();
    EXPECT_EQ(paint_frame(), 0) << "nothing to draw into";
    tex_switch_replacements(0);
    EXPECT_EQ(tex_replacements_on(), 1) << "needs the renderer";
    EXPECT_EQ(tex_resolve_for_language(TEXTURE_565 << 27 | 1, 0), 0);
    uint32_t pixels[4] = {};
    EXPECT_EQ(tex_make_port_texture(pixels, 2, 2, 0), 0u);
    // With no renderer to ask, the period is that of a 60 Hz display, about 16.67 ms.
    EXPECT_EQ(paint_refresh_period_ms(), 1000.0 / 60.0);
    paint_log_statistics();
    for (int slot = 1; slot < RECORDER_SLOTS; ++slot)
        EXPECT_EQ(recorder.calls[slot], 0) << slot;
}

// Two ways to fail: the null renderer refuses to open, then a renderer's init slot answers 0. Both
// return 0, leave paint_renderer() null and log the same line, hence the total of 2 at the end.
TEST_F(Renderer, ARendererThatCannotOpenIsNotPublished) {
    LogReader log;
    paint_null_renderer_fails = 1;
    EXPECT_EQ(paint_open_renderer(nullptr, 1440), 0);
    EXPECT_EQ(paint_renderer(), nullptr);
    EXPECT_EQ(log.count("renderer: Vulkan is not available"), 1);
    recorder.answers[SLOT_INIT] = 0;
    EXPECT_EQ(recorder_open(), 0);
    EXPECT_EQ(recorder.calls[SLOT_INIT], 1);
    EXPECT_EQ(paint_renderer(), nullptr);
    capture(LIST_OPAQUE, 3);
    paint_run();
    EXPECT_TRUE(recorder.frames.empty()) << "paint is not installed";
    EXPECT_EQ(log.count("renderer: Vulkan is not available"), 2);
}

TEST_F(Renderer, OpeningPublishesTheTableAndInstallsPaint) {
    LogReader log;
    // Setting 0 makes the picture follow the window. Without a window the measure is 1 x 1, so the
    // line in the log shows the least picture, 320x240.
    paint_metrics.picture_height_setting = 0;
    ASSERT_EQ(recorder_open(), 1);
    EXPECT_EQ(paint_renderer(), &recorder_ops);
    EXPECT_STREQ(paint_renderer_name(), "recorder");
    EXPECT_TRUE(log.has(
        "renderer: recorder, picture 320x240; HD pictures kept as they are (no BC7 unless --blocks)"));
    EXPECT_EQ(paint_metrics.window_width, 1) << "no window: measured as 1 x 1";
    capture(LIST_OPAQUE, 3);
    paint_run();
    EXPECT_EQ(recorder.frames.size(), 1u);
    // A resize and a change of the picture's height both go through the renderer's resize slot,
    // which makes 2 calls. The new height is in the metrics at once, without another measure by
    // the caller.
    paint_resize();
    paint_set_picture_height(1440);
    EXPECT_EQ(recorder.calls[SLOT_RESIZE], 2);
    EXPECT_EQ(paint_metrics.picture_height, 1440);
}

TEST_F(Renderer, TheNullRendererOpensAndTakesUploads) {
    ASSERT_EQ(paint_open_renderer(nullptr, 960), 1);
    EXPECT_STREQ(paint_renderer_name(), "null");
    // The texture word holds the handle in its low bits and the format from bit 27 up. The size
    // code 0 passed with it means 8 x 8, and at two bytes a pixel that is the 128 bytes asked for
    // here.
    const TextureHandle h = texh_new(128);
    paint_frame();
    EXPECT_EQ(tex_resolve(TEXTURE_565 << 27 | h, 0), 0);
    EXPECT_NE(tex_slot(0)->texture, nullptr);
    EXPECT_NE(paint_plain_texture(1), 0u);
    paint_present(1);
    EXPECT_EQ(paint_picture_shown(), 1);
}

// The file is a row of 32-bit words: width, height, then the pixels. The recorder's layer is 3 x
// 2, so a whole file has 2 + 6 = 8 words; asking fread for 9 shows that nothing follows them.
TEST_F(Renderer, ALayersPictureIsSavedAsItsSizeThenItsPixels) {
    LogReader log;
    const std::string folder = test_files::make_temp_folder("layer");
    const std::string path = folder + "\\panels.raw";
    EXPECT_EQ(paint_save_raw_layer(0, path.c_str()), 0) << "no renderer";
    ASSERT_EQ(recorder_open(), 1);
    ASSERT_EQ(paint_save_raw_layer(2, path.c_str()), 1);
    FILE* f = fopen(path.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    uint32_t words[9] = {};
    EXPECT_EQ(fread(words, 4, 9, f), 8u) << "two size words and six pixels";
    fclose(f);
    EXPECT_EQ(words[0], 3u);
    EXPECT_EQ(words[1], 2u);
    for (uint32_t i = 0; i < 6; i++)
        EXPECT_EQ(words[2 + i], 0x80000020u + i);
    recorder.answers[SLOT_READ_LAYER] = 0; // the layer is not shown
    // The file of the good save has to go first, or the last check could not tell that a failed
    // save writes none. The log line is there twice because the call before the renderer opened
    // was for layer 0 too.
    remove(path.c_str());
    EXPECT_EQ(paint_save_raw_layer(0, path.c_str()), 0);
    EXPECT_EQ(log.count("paint: layer 0 not read for "), 2);
    EXPECT_EQ(GetFileAttributesA(path.c_str()), INVALID_FILE_ATTRIBUTES) << "nothing written";
    test_files::remove_tree(folder);
}

TEST_F(Renderer, TheFrameLoopsCallsReachTheirSlots) {
    LogReader log;
    ASSERT_EQ(recorder_open(), 1);
    // Zero and positive values pass through unchanged. A negative one reaches the renderer as 0
    // with the keep mode on, so -1 and 0 differ only in that mode.
    const struct {
        int vsync;
        uint32_t passed;
        int keep;
    } presents[] = {{1, 1, 0}, {0, 0, 0}, {-1, 0, 1}, {4, 4, 0}};
    for (const auto& p : presents) {
        // The wallpaper is brought up to date before each present: a new choice is tried at once.
        snprintf(port_settings.wallpaper, sizeof port_settings.wallpaper, "missing %d.png", p.vsync);
        paint_present(p.vsync);
        EXPECT_EQ(recorder.last_vsync, p.passed) << p.vsync;
        EXPECT_EQ(recorder.last_keep_mode, p.keep) << p.vsync;
        EXPECT_EQ(log.count("wallpaper: " + std::string(port_settings.wallpaper) + " could not be read"), 1);
    }

    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    // The renderer gives its period in ticks of the performance counter. At 144 Hz that is
    // frequency / 144 ticks, which the wrapper turns into 1000 / 144, about 6.94 ms.
    recorder.refresh_period = double(frequency.QuadPart) / 144.0;
    EXPECT_NEAR(paint_refresh_period_ms(), 1000.0 / 144.0, 1e-9);
    // Without the renderer's timing: a refresh at the monitor's rate the pacing read last.
    recorder.answers[SLOT_REFRESH_TIMING] = 0;
    EXPECT_EQ(paint_refresh_period_ms(), 1000.0 / app_monitor_rate_hz());
    recorder.answers[SLOT_FRAME_DONE] = 0;
    EXPECT_EQ(paint_gpu_busy(), 0);
    recorder.answers[SLOT_SHOWN_YET] = 0;
    EXPECT_EQ(paint_picture_shown(), 0);
    int32_t w, h;
    paint_read_window(&w, &h);
    paint_read_panels(&w, &h);
    EXPECT_EQ(recorder.calls[SLOT_READ_WINDOW], 1);
    EXPECT_EQ(recorder.calls[SLOT_READ_PANEL_TARGET], 1);
}

TEST_F(Renderer, RefreshesShownAreBinnedCountedAndLoggedWhenNotAsExpected) {
    LogReader log;
    port_settings.fps_counter = 1;
    hud_reset_for_tests();
    struct ShownCase {
        uint32_t refreshes, expected;
        int bin, long_frame, logged;
    };
    // The bin is the number of refreshes, and 9 goes into bin 7. A frame is long when it stayed
    // for more refreshes than expected, but it is logged when the number differs either way: 1 of
    // 2 is logged and not long.
    const ShownCase cases[] = {{2, 2, 2, 0, 0}, {3, 2, 3, 1, 1}, {1, 2, 1, 0, 1}, {9, 1, 7, 1, 1}};
    for (const ShownCase& k : cases) {
        SCOPED_TRACE(testing::Message() << k.refreshes << " of " << k.expected);
        // The statistics are running totals, so each case compares with a copy taken just before
        // the call.
        const PresentStatistics before = paint_present_statistics;
        log.mark();
        paint_note_refreshes_shown(k.refreshes, k.expected);
        EXPECT_EQ(paint_present_statistics.refresh_bins[k.bin], before.refresh_bins[k.bin] + 1);
        EXPECT_EQ(paint_present_statistics.long_frames, before.long_frames + k.long_frame);
        EXPECT_EQ(log.count("was on screen for " + std::to_string(k.refreshes) + " refreshes"), k.logged);
    }
    // The FPS counter heard each shown picture's time (its first starts the count).
    ASSERT_EQ(hud_fps.graph_count, 3);
    // Four pictures give three graph values, so graph[0] belongs to the second case: 3 refreshes,
    // or 50 ms at 60 Hz.
    for (int i = 1; i < 4; i++)
        EXPECT_FLOAT_EQ(hud_fps.graph[i - 1], float(cases[i].refreshes * paint_refresh_period_ms()));
    const PresentStatistics before = paint_present_statistics;
    // A zero on either side drops the call before anything is counted. The totals stay the same
    // byte for byte, and the FPS counter stays at four pictures.
    paint_note_refreshes_shown(0, 2);
    paint_note_refreshes_shown(2, 0);
    EXPECT_EQ(memcmp(&before, &paint_present_statistics, sizeof before), 0);
    EXPECT_EQ(hud_fps.noted, 4);
    port_settings.fps_counter = 0;
}

// Both limits are outside the range: 0 and 250 are dropped along with the negative value. What
// remains is 12.5 + 4 + 249 = 265.5, and these numbers are exact in binary, so plain equality
// works. The least is the second accepted sample, so keeping the first one would not pass.
TEST_F(Renderer, LatencySamplesOutsideTheirRangeAreIgnored) {
    for (double ms : {0.0, 250.0, -3.0, 12.5, 4.0, 249.0})
        paint_note_input_latency(ms);
    const PresentStatistics& s = paint_present_statistics;
    EXPECT_EQ(s.latency_count, 3u);
    EXPECT_EQ(s.latency_sum_ms, 265.5);
    EXPECT_EQ(s.latency_least_ms, 4.0);
    EXPECT_EQ(s.latency_most_ms, 249.0);
}

TEST_F(Renderer, PlainTexturesAreMadeOncePerColourAndTriedAgainAfterAFailure) {
    ASSERT_EQ(recorder_open(), 1);
    // A failed upload must give its slot back and must not be remembered as the colour's handle.
    // Otherwise white could not get slot 0 at the next try.
    recorder.answers[SLOT_UPLOAD] = 0;
    EXPECT_EQ(paint_plain_texture(1), 0u);
    EXPECT_EQ(tex_slot(0)->texture, nullptr) << "the slot cleared";
    recorder.answers[SLOT_UPLOAD] = 1;
    const uint32_t white = paint_plain_texture(1), black = paint_plain_texture(0);
    // The low bits are the slot's number: white lands in slot 0 and black in slot 1. Asking for
    // white again returns the same handle without an upload, so the list of uploads stays at 2.
    EXPECT_EQ(white, TEX_PORT_PICTURE_KIND | 0);
    EXPECT_EQ(black, TEX_PORT_PICTURE_KIND | 1);
    EXPECT_EQ(paint_plain_texture(1), white);
    ASSERT_EQ(recorder.uploads.size(), 2u);
    EXPECT_EQ(recorder.uploads[0].width, 8u);
    EXPECT_EQ(recorder.uploads[0].levels, 1u);
    // A side of 8 makes 64 pixels. Both colours are opaque, with 0xFF in the top byte.
    EXPECT_EQ(recorder.uploads[0].pixels, std::vector<uint32_t>(64, 0xFFFFFFFFu));
    EXPECT_EQ(recorder.uploads[1].pixels, std::vector<uint32_t>(64, 0xFF000000u));
    const ConvertedSlot* slot = tex_slot(0);
    EXPECT_EQ(slot->pinned, 1u);
    EXPECT_EQ(slot->transparency, 1u);
    EXPECT_EQ(slot->width, 8u);
    EXPECT_EQ(tex_resolve(white, 0), 0);
    EXPECT_EQ(paint_replacements_active(), 1);
}

TEST_F(Renderer, EndOfRunStatistics) {
    LogReader log;
    ASSERT_EQ(recorder_open(), 1);
    tex_counters.converted = 12;
    tex_counters.hd_put_in = 3;
    tex_counters.never_seen = 7;
    // tex_count_reconversion makes the row, then its count is set by hand to 2 + i. That fixes the
    // order in the log: the identity ending in 7 comes first with 9, and the six printed end with
    // x4.
    for (uint32_t i = 0; i < 8; ++i) { // eight identities converted 2 to 9 times
        TexReconversionRow* row =
            tex_reconversion_row(tex_count_reconversion(tex_identity(0x08000000u + i, 0x09)));
        row->count = 2 + i;
    }
    // The frames of 6 and 8 refreshes both fall under "more", which starts above 5, hence "1 x1"
    // and "more x2".
    paint_note_refreshes_shown(1, 1);
    paint_note_refreshes_shown(6, 1);
    paint_note_refreshes_shown(8, 1);
    // These counters are global, so they are cleared before the test's own values and again after
    // the first log. The mean is 10.0 ms over 4 frames, 2.50 ms.
    vkr_counters = VkrCounters{};
    vkr_counters.gpu_frames = 4;
    vkr_counters.gpu_ms_sum = 10.0;
    vkr_counters.gpu_ms_longest = 4.5;
    paint_log_statistics();
    vkr_counters = VkrCounters{};
    EXPECT_TRUE(log.has("the graphics card's drawing per frame: mean 2.50 ms, longest 4.50 ms (4 frames)"));
    EXPECT_TRUE(log.has("textures: 12 converted, 3 replaced"));
    EXPECT_TRUE(
        log.has("textures converted, why: 7 never seen, 0 seen again after the table (1024) was full (let "
                "go of 0 times), 0 with new pixels, 0 with new colours; converted most: 08000007/9 x9, "
                "08000006/9 x8, 08000005/9 x7, 08000004/9 x6, 08000003/9 x5, 08000002/9 x4"));
    EXPECT_FALSE(log.has("HD pictures in the frames")) << "no workers ran";
    EXPECT_TRUE(log.has("replacement pictures: 0 from the cache"));
    EXPECT_FALSE(log.has("from reading the controls")) << "no latency samples";
    EXPECT_TRUE(
        log.has("refreshes each frame stayed on screen: 1 x1, 2 x0, 3 x0, 4 x0, 5 x0, more x2 (0 x0)"));
    EXPECT_TRUE(log.has("the window's images: made again 0 times")) << "the renderer's own lines follow";
    // Logging the most converted identities also uses them up: of eight rows the first log takes
    // six, the second the last two, and the third finds none. The mark keeps lines of the earlier
    // logs out of the next check.
    log.mark();
    paint_log_statistics();
    EXPECT_TRUE(log.has("converted most: 08000001/9 x3, 08000000/9 x2"));
    log.mark();
    paint_log_statistics();
    EXPECT_TRUE(log.has("converted most: none twice"));
}

} // namespace
