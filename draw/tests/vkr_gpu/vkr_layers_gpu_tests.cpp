// The window's composition on the device: the game picture's rectangle and its bars, the
// overlay layers' order, the UI shapes against a reference computed here, the CRT variants
// and the window layer's blurred pictures.
#include "draw/tests/vkr_gpu/vkr_gpu_fixture.h"
#include "shell/cfg.h"
#include "textures/wall.h"
#include "ui/ui_draw_list.h"
#include <math.h>
#include <stdlib.h>
#include <string.h>

namespace {

constexpr int W = 400, H = 240;
constexpr uint32_t CLEAR = 0xFF202020u;

// A draw list of quads in window pixels, for a layer whose rectangle starts at (ox, oy).
struct ListBuilder {
    std::vector<UiVertex> vertices;
    std::vector<UiDrawCommand> commands;
    UiDrawList list = {};
    float ox = 0, oy = 0;
    void quad(float x0, float y0, float x1, float y1, uint32_t kind, const float p[4], uint32_t c1,
              uint32_t c2 = 0, float u0 = 0, float v0 = 0, float u1 = 1, float v1 = 1, int32_t picture = 0) {
        const int32_t first = int32_t(vertices.size());
        auto v = [&](float x, float y, float u, float vv) {
            UiVertex out = {x - ox, y - oy, 1.0f, u, vv, {p[0], p[1], p[2], p[3]}, c1, c2, kind};
            vertices.push_back(out);
        };
        v(x0, y0, u0, v0), v(x1, y0, u1, v0), v(x0, y1, u0, v1);
        v(x0, y1, u0, v1), v(x1, y0, u1, v0), v(x1, y1, u1, v1);
        commands.push_back(UiDrawCommand{picture, first, 6});
    }
    // An opaque box over window pixels [x0, x1) x [y0, y1).
    void box(float x0, float y0, float x1, float y1, uint32_t colour) {
        const float p[4] = {x0, y0, x1, y1};
        quad(x0, y0, x1, y1, UI_SHAPE_RECTANGLE, p, colour, 0, x0, y0, x1, y1);
    }
    UiDrawList* done(int32_t canvas_width, int32_t canvas_height) {
        list.canvas_width = canvas_width;
        list.canvas_height = canvas_height;
        list.vertices = vertices.data();
        list.vertex_count = int32_t(vertices.size());
        list.commands = commands.data();
        list.command_count = int32_t(commands.size());
        list.split = list.vertex_count;
        return &list;
    }
};

class VkrLayers : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_EQ(vkr_test_open(W, H, H), 1); }
    void TearDown() override {
        for (int n = 0; n < int(PLACED_LAYERS); ++n)
            paint_set_placed_layer(n, nullptr, 0, 0, 0, 0);
        paint_set_window_layer(nullptr, 0);
        paint_set_layer_pictures(-1, nullptr, nullptr, nullptr, nullptr);
        wall_reset_for_tests();
        port_settings.wallpaper[0] = 0;
        port_settings.program_folder[0] = 0;
    }
    // A wallpaper of width x height pixels (0xAARRGGBB) chosen from the test's own program
    // folder and brought up to date, as before a present.
    void choose_wallpaper(const std::vector<uint32_t>& words, int width, int height, int shadow) {
        snprintf(port_settings.program_folder, sizeof port_settings.program_folder, "%s", folder.c_str());
        CreateDirectoryA((folder / "Wallpapers").c_str(), nullptr);
        ASSERT_EQ(write_png(folder / "Wallpapers\\chosen.png", words.data(), width, height), 1);
        snprintf(port_settings.wallpaper, sizeof port_settings.wallpaper, "chosen.png");
        port_settings.wallpaper_shadow = shadow;
        wall_update();
        ASSERT_NE(wall_state.picture, 0);
    }
    // Draws a frame of one colour (or the clear colour) and reads the window back.
    std::vector<uint32_t> compose(uint32_t picture_colour = 0, uint32_t scanlines = 0, uint32_t mask = 0,
                                  FrameBuilder* frame = nullptr) {
        FrameBuilder own(320, 240);
        FrameBuilder& f = frame ? *frame : own;
        if (picture_colour) f.quad(0, 0, 320, 240, picture_colour, PLAIN);
        const uint32_t panels_over_layers = f.frame.panels_over_layers;
        const DrawFrame* d = f.done(CLEAR);
        f.frame.panels_over_layers = panels_over_layers;
        f.frame.scanline_kind = scanlines;
        f.frame.mask = mask;
        return vkr_test_draw_and_read(d, W, H);
    }
    TempFolder folder;
};

TEST_F(VkrLayers, GamePictureFitsFourByThreeOrWholeMultiplesWithBlackBars) {
    struct Case {
        int integer;
        int x, y, w, h;
    };
    // 400 x 240 holds the 320 x 240 picture once: 4:3 gives the full height, integer scaling
    // the same here; a 400 x 300 window would differ, so the switch is also checked by rect.
    for (const Case& c : {Case{0, 40, 0, 320, 240}, Case{1, 40, 0, 320, 240}}) {
        paint_set_integer_scaling(c.integer);
        int32_t x, y, w, h;
        paint_game_picture_rect(&x, &y, &w, &h);
        EXPECT_EQ(x, c.x);
        EXPECT_EQ(w, c.w);
        std::vector<uint32_t> window = compose(0xFF00C000u);
        EXPECT_EQ(window[120 * W + 20] & 0xFFFFFFu, 0u) << "left bar black";
        EXPECT_EQ(window[120 * W + 380] & 0xFFFFFFu, 0u) << "right bar black";
        EXPECT_EQ(window[120 * W + c.x] & 0xFFFFFFu, 0x00C000u) << "the picture starts at the rectangle";
        EXPECT_EQ(window[120 * W + c.x + c.w - 1] & 0xFFFFFFu, 0x00C000u);
        EXPECT_EQ(window[120 * W + c.x - 1] & 0xFFFFFFu, 0u);
        write_png(folder / "bars.png", window.data(), W, H);
    }
    paint_set_integer_scaling(0);
}

TEST_F(VkrLayers, LayersStackInTheirOrder) {
    // Bottom to top inside the picture's rectangle: the picture, 1, 2..23, the panel target
    // (panels over layers), 0, 25, 24. Item i covers columns from 40 + 4i rightwards, so each
    // 4-column band shows item i only when every later item lies above it.
    std::vector<int> order = {1};
    for (int n = 2; n <= 23; ++n)
        order.push_back(n);
    order.push_back(-1); // the panel target
    for (int n : {0, 25, 24})
        order.push_back(n);
    std::vector<ListBuilder> lists(order.size());
    auto colour_of = [](size_t i) {
        return 0xFF000000u | uint32_t(i * 9) << 16 | uint32_t(255 - i * 9) << 8 | 0x40u;
    };
    FrameBuilder frame(320, 240);
    choose_wallpaper(std::vector<uint32_t>(size_t(W) * H, 0xFF0000FFu), W, H, 0);
    for (size_t k = 0; k < order.size(); ++k) {
        const size_t i = k + 1;
        const float left = float(40 + 4 * i);
        const int n = order[k];
        if (n < 0) {
            frame.quad(left - 40, 100, 320, 140, colour_of(i), PLAIN, -1, -1, 0, 1);
            frame.frame.panels_over_layers = 1;
            continue;
        }
        ListBuilder& b = lists[k];
        UiDrawList* list = nullptr;
        if (n == 0) {
            b.box(left, 100, float(W), 140, colour_of(i));
            paint_set_window_layer(list = b.done(W, H), 1);
        } else if (n == 1) {
            b.ox = b.oy = 4; // height / 60
            b.box(left, 100, float(W - 4), 140, colour_of(i));
            paint_set_corner_layer(list = b.done(W - 8, H - 8), 1);
        } else if (n <= 23) {
            b.ox = 40;
            b.box(left, 100, 360, 140, colour_of(i));
            paint_set_placed_layer(n - 2, list = b.done(320, 240), 1, 3, 0, 0);
        } else {
            b.ox = 40;
            b.box(left, 100, 360, 140, colour_of(i));
            list = b.done(320, 240);
            if (n == 24) paint_set_online_layer(list, 1);
            if (n == 25) paint_set_over_layer(list, 1);
        }
    }
    frame.done(CLEAR);
    frame.frame.panels_over_layers = 1;
    std::vector<uint32_t> window = compose(0, 0, 0, &frame);
    write_png(folder / "layers.png", window.data(), W, H);
    // The window's alpha is not shown (its images are opaque): colours only.
    EXPECT_EQ(window[120 * W + 41] & 0xFFFFFFu, 0x202020u) << "the picture's own colour in band 0";
    EXPECT_EQ(window[10 * W + 10] & 0xFFFFFFu, 0x0000FFu) << "the wallpaper shows in the bars";
    EXPECT_EQ(window[10 * W + 50] & 0xFFFFFFu, 0x202020u) << "the wallpaper lies under the picture";
    for (size_t k = 0; k < order.size(); ++k) {
        const size_t i = k + 1;
        EXPECT_EQ(window[120 * W + 40 + 4 * i + 1] & 0xFFFFFFu, colour_of(i) & 0xFFFFFFu)
            << "item " << order[k];
    }
    paint_set_online_layer(nullptr, 0);
    paint_set_over_layer(nullptr, 0);
    paint_set_corner_layer(nullptr, 0);
}

TEST_F(VkrLayers, TheWallpaperShowsInTheBarsOnlyWithItsShadowAlongThePicture) {
    // Left half one colour, right half another: covering the 400 x 240 window at scale 1, each
    // bar shows its own half; the 320 x 240 game picture in the middle hides the rest.
    const uint32_t left_colour = 0xFFC08040u, right_colour = 0xFF3060F0u, picture_colour = 0xFF00C000u;
    std::vector<uint32_t> halves(size_t(W) * H);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            halves[size_t(y) * W + x] = x < W / 2 ? left_colour : right_colour;
    for (int shadow : {0, 1}) {
        choose_wallpaper(halves, W, H, shadow);
        ASSERT_EQ(wall_shown_list(), &wall_state.list);
        EXPECT_EQ(wall_state.list.vertex_count, shadow ? 108 : 12);
        const std::vector<uint32_t> window = compose(picture_colour);
        write_png(folder / (shadow ? "wallpaper_shadow.png" : "wallpaper.png"), window.data(), W, H);
        const std::vector<uint32_t> screen = x_screenshot(W, H, folder.c_str());
        for (const std::vector<uint32_t>* seen : {&window, &screen}) {
            if (seen->empty()) continue; // no screenshot tool: the read-back alone
            const std::vector<uint32_t>& p = *seen;
            EXPECT_TRUE(close_to(rgb_of_word(p[120 * W + 10]), rgb_of_word(left_colour), 2));
            EXPECT_TRUE(close_to(rgb_of_word(p[5 * W + 390]), rgb_of_word(right_colour), 2));
            for (int x : {40, 120, 199, 200, 280, 359})
                EXPECT_TRUE(close_to(rgb_of_word(p[120 * W + x]), rgb_of_word(picture_colour), 1)) << x;
            // 240 rows: the shadow reaches 8 pixels in 8 bands; the nearest has alpha 140,
            // the next 107, and nothing lies past its reach.
            auto darkened = [](uint32_t colour, int alpha) {
                Rgb c = rgb_of_word(colour);
                return Rgb{c.r * (255 - alpha) / 255, c.g * (255 - alpha) / 255, c.b * (255 - alpha) / 255};
            };
            EXPECT_TRUE(close_to(rgb_of_word(p[120 * W + 39]), darkened(left_colour, shadow ? 140 : 0), 2));
            EXPECT_TRUE(close_to(rgb_of_word(p[120 * W + 38]), darkened(left_colour, shadow ? 107 : 0), 2));
            EXPECT_TRUE(close_to(rgb_of_word(p[120 * W + 360]), darkened(right_colour, shadow ? 140 : 0), 2));
            EXPECT_TRUE(close_to(rgb_of_word(p[120 * W + 31]), rgb_of_word(left_colour), 2));
        }
    }
}

// ---------------------------------------------------------------- shapes

struct V4 {
    double r, g, b, a;
};
V4 scale(V4 c, double k) {
    return V4{c.r * k, c.g * k, c.b * k, c.a * k};
}
V4 over(V4 top, V4 bottom) {
    return V4{top.r + bottom.r * (1 - top.a), top.g + bottom.g * (1 - top.a), top.b + bottom.b * (1 - top.a),
              top.a + bottom.a * (1 - top.a)};
}
V4 mix(V4 x, V4 y, double t) {
    return V4{x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t, x.a + (y.a - x.a) * t};
}
V4 unpack(uint32_t w) {
    return V4{((w >> 16) & 0xFF) / 255.0, ((w >> 8) & 0xFF) / 255.0, (w & 0xFF) / 255.0, (w >> 24) / 255.0};
}
double sat(double x) {
    return x < 0 ? 0 : x > 1 ? 1 : x;
}
double rounded_box(double u, double v, const float* P) {
    const double qx = fabs(u) - P[0] + P[2], qy = fabs(v) - P[1] + P[2];
    return hypot(fmax(qx, 0), fmax(qy, 0)) + fmin(fmax(qx, qy), 0) - P[2];
}

// The bilinear sample of a 2 x 2 picture (0xAARRGGBB words, row by row) at (u, v), clamped at
// its edges.
V4 bilinear(const uint32_t* texels, double u, double v) {
    auto axis = [](double t, int* i0, int* i1) {
        const double x = t * 2 - 0.5;
        const double fl = floor(x);
        *i0 = fl < 0 ? 0 : fl > 1 ? 1 : int(fl);
        *i1 = fl + 1 < 0 ? 0 : fl + 1 > 1 ? 1 : int(fl) + 1;
        return x - fl;
    };
    int x0, x1, y0, y1;
    const double fx = axis(u, &x0, &x1), fy = axis(v, &y0, &y1);
    return mix(mix(unpack(texels[y0 * 2 + x0]), unpack(texels[y0 * 2 + x1]), fx),
               mix(unpack(texels[y1 * 2 + x0]), unpack(texels[y1 * 2 + x1]), fx), fy);
}

// What a shape gives at (u, v), one pixel being f in uv units on both axes; the letters' sheet
// is one texel colour, the picture a 2 x 2 one.
V4 reference_shape(uint32_t kind, double u, double v, double f, const float* P, uint32_t w1, uint32_t w2,
                   double texel_red, double texel_green, const uint32_t* picture) {
    const V4 c1 = unpack(w1), c2 = unpack(w2);
    const double a = fmax(hypot(f, f) * 0.70710677, 1e-6);
    switch (kind) {
    case 0:
        return scale(c1, sat((u - P[0]) / f + 0.5) * sat((P[2] - u) / f + 0.5) * sat((v - P[1]) / f + 0.5) *
                             sat((P[3] - v) / f + 0.5));
    case 1: {
        const V4 t = bilinear(picture, u, v);
        return V4{t.r * c1.r, t.g * c1.g, t.b * c1.b, t.a * c1.a};
    }
    case 2: {
        const double s = texel_red;
        const double br = c1.a > 0 ? c1.r / c1.a : 0, bg = c1.a > 0 ? c1.g / c1.a : 0,
                     bb = c1.a > 0 ? c1.b / c1.a : 0;
        const double k = sat(4 * (0.75 - (br * 0.30 + bg * 0.59 + bb * 0.11)));
        const double g = s * (k + 1) / (s * k + 1);
        const double l = br * 0.25 + bg * 0.5 + bb * 0.25;
        return scale(c1,
                     sat(g + g * (1 - g) * ((0.0367250 * l - 0.2227750) * g + 0.3661000 * l - 0.0808500)));
    }
    case 3:
        return scale(c1, texel_green);
    case 4:
    case 15: {
        const double edge = kind == 4 ? (fabs(u) + fabs(v) - P[0]) * 0.70710677 : hypot(u, v) - P[0];
        const double d = edge / a, hb = P[1] / a / 2, gl = P[2] / a;
        V4 c = {0, 0, 0, 0};
        if (P[2] > 0 && 1 - hb < d && d < hb + gl) {
            const double t = d <= hb ? 1 : 1 - (d - hb) / gl;
            c = scale(V4{1, 1, 1, 1}, P[3] * t * t);
        }
        if (d < 0.5 - hb) c = over(scale(c1, sat(0.5 - hb - d)), c);
        if (fabs(d) < hb + 0.5) c = over(scale(c2, sat(hb - fabs(d) + 0.5)), c);
        return c;
    }
    case 5: {
        const double e = fabs(hypot(u / a, v / a) - P[0] / a);
        V4 c = scale(c1, sat(P[1] / a / 2 - e + 0.5));
        if (P[2] == 1) c = scale(c, sat(0.5 - v / a));
        if (P[2] == 2) c = scale(c, sat(-v / a - fabs(u / a) + 0.5));
        return c;
    }
    case 6: {
        const double d = rounded_box(u, v, P);
        const double t = P[3] < 0.5 ? (u + P[0]) / (2 * P[0]) : (v + P[1]) / (2 * P[1]);
        return scale(mix(c1, c2, sat(t)), sat(0.5 - d / a));
    }
    case 7: {
        const double d = rounded_box(u, v, P);
        return scale(c1, sat(0.5 - d / a) * sat(0.5 + (d + P[3]) / a));
    }
    case 8: {
        const double d = rounded_box(u, v, P), g = sat(1 - d / P[3]);
        return scale(c1, g * g * sat(0.5 + d / a));
    }
    case 9: {
        const double d = rounded_box(u, v, P), g = sat(1 + d / P[3]);
        return scale(c1, g * g * sat(0.5 - d / a));
    }
    case 10:
        return scale(c1, sat(1 - hypot(u, v) / P[0]));
    case 11:
        return scale(c1, sat(0.5 - (hypot(fmax(fabs(u) - P[0], 0), v) - P[1]) / a));
    case 13:
    case 16: {
        const double edge = kind == 13 ? (fabs(u) + fabs(v) - P[0]) * 0.70710677 : hypot(u, v) - P[0];
        const double d = edge / a, t = sat((v + P[0]) / (2 * P[0]));
        uint32_t w3;
        memcpy(&w3, &P[1], 4);
        const V4 c3 = unpack(w3);
        const V4 colour = t < P[2] ? mix(c1, c3, t / P[2]) : mix(c3, c2, (t - P[2]) / (1 - P[2]));
        return scale(colour, sat(0.5 - d));
    }
    case 14: {
        const double d = rounded_box(u, v, P);
        return scale(mix(c1, c2, sat((u + P[0]) / (2 * P[0]))), sat(0.5 - d / a) * sat(0.5 + (d + P[3]) / a));
    }
    default: { // 12 and above: the five-pointed star
        const double k1x = 0.809017, k1y = -0.587785, k2x = -0.809017, k2y = -0.587785;
        double px = fabs(u), py = -v;
        double k = 2 * fmax(k1x * px + k1y * py, 0);
        px -= k * k1x, py -= k * k1y;
        k = 2 * fmax(k2x * px + k2y * py, 0);
        px -= k * k2x, py -= k * k2y;
        px = fabs(px);
        py -= P[0];
        const double ex = P[1] * 0.587785, ey = P[1] * 0.809017 - 1;
        const double h = fmin(fmax((px * ex + py * ey) / (ex * ex + ey * ey), 0), P[0]);
        const double side = py * ex - px * ey;
        const double d = hypot(px - ex * h, py - ey * h) * (side > 0 ? 1 : side < 0 ? -1 : 0);
        V4 c = scale(c1, sat(0.5 - d / a));
        if (P[2] > 0) c = over(scale(c2, sat(0.5 - (fabs(d) - P[2] / 2) / a)), c);
        return c;
    }
    }
}

// A list's tint (0xAARRGGBB, not premultiplied) and band (edge fade) on a shape's colour at
// window row y (the list's canvas is the window).
V4 tinted_and_banded(V4 c, uint32_t tint, const float* band, int banded, double y) {
    const V4 t = unpack(tint);
    c.r += (t.r * c.a - c.r) * t.a;
    c.g += (t.g * c.a - c.g) * t.a;
    c.b += (t.b * c.a - c.b) * t.a;
    if (banded) {
        if (band[1] > 0) c = scale(c, sat((y - band[0]) / band[1]));
        if (band[3] > 0) c = scale(c, sat((band[2] - y) / band[3]));
    }
    return c;
}

// The bits of an 0xAARRGGBB word in a float shape parameter, as the toolkit stores the diamond
// gradient's middle colour.
float word_bits(uint32_t word) {
    float f;
    memcpy(&f, &word, 4);
    return f;
}

TEST_F(VkrLayers, ShapeKindsMatchTheReferenceAtSamplePixels) {
    // A 4 x 4 sheet in picture id 0: red 0.6 (letter coverage), green 0.3 (shadow), blue 0.
    ASSERT_EQ(vkr_ui_texture_create(0, 4, 4), 1);
    std::vector<uint32_t> sheet(16, 0xFF994C00u); // BGRA bytes in memory: B 0, G 0x4C, R 0x99
    vkr_ui_texture_update(0, 0, 0, 4, 4, sheet.data());
    const double red = 0x99 / 255.0, green = 0x4C / 255.0;
    // A 2 x 2 picture in id 1 (premultiplied; one texel half transparent), sampled linearly.
    const uint32_t picture[4] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0x80404040u};
    ASSERT_EQ(vkr_ui_texture_create(1, 2, 2), 1);
    vkr_ui_texture_update(1, 0, 0, 2, 2, picture);
    struct Shape {
        const char* what;
        uint32_t kind;
        float p[4];
        uint32_t c1, c2;
        int32_t picture = 0;
        float uv[4] = {-1, -1, 1, 1};
    };
    const Shape shapes[] = {
        {"rectangle", 0, {-0.5f, -0.5f, 0.5f, 0.25f}, 0xFFE04020u, 0},
        {"picture", 1, {0, 0, 0, 0}, 0xC0C0C0C0u, 0, 1, {0, 0, 1, 1}},
        {"letter", 2, {0, 0, 0, 0}, 0xFFFFFFFFu, 0},
        {"letter shadow", 3, {0, 0, 0, 0}, 0xC0800000u, 0},
        {"diamond", 4, {0.6f, 0.1f, 0.2f, 0.5f}, 0xFF2040E0u, 0xFFFFFF00u},
        {"ring", 5, {0.6f, 0.2f, 0, 0}, 0xFF20E020u, 0},
        {"half ring", 5, {0.6f, 0.2f, 1, 0}, 0xFF20E020u, 0},
        {"quarter ring", 5, {0.6f, 0.2f, 2, 0}, 0xFFE0E020u, 0},
        {"rounded box", 6, {0.7f, 0.5f, 0.2f, 0}, 0xFFFF0000u, 0xFF0000FFu},
        {"rounded outline", 7, {0.7f, 0.5f, 0.2f, 0.15f}, 0xFFFFFFFFu, 0},
        {"outer glow", 8, {0.5f, 0.4f, 0.1f, 0.4f}, 0xFF00FFFFu, 0},
        {"inner glow", 9, {0.7f, 0.6f, 0.1f, 0.3f}, 0xFFFF00FFu, 0},
        {"radial gradient", 10, {0.9f, 0, 0, 0}, 0xFFFFFFFFu, 0},
        {"line", 11, {0.5f, 0.2f, 0, 0}, 0x80808080u, 0},
        {"star", 12, {0.9f, 0.45f, 0, 0}, 0xFFFFC000u, 0},
        {"star with outline", 12, {0.8f, 0.5f, 0.12f, 0}, 0xFF2060FFu, 0xFFFFFFFFu},
        {"unknown kind as star", 40, {0.9f, 0.45f, 0, 0}, 0xFF40FF40u, 0},
        {"diamond gradient", 13, {0.9f, word_bits(0xFF20C040u), 0.4f, 0}, 0xFFFF0000u, 0xFF0000FFu},
        // An opaque middle colour with red of 0x80 or more is a NaN pattern as a float: its
        // bits must reach the shader unchanged.
        {"diamond gradient, NaN bits", 13, {0.8f, word_bits(0xFFE0A020u), 0.6f, 0}, 0xFF2020FFu, 0xFF20FF20u},
        {"rounded outline in two colours", 14, {0.7f, 0.5f, 0.2f, 0.2f}, 0xFFFF0000u, 0xFF0000FFu},
        {"disc", 15, {0.6f, 0.1f, 0.2f, 0.5f}, 0xFF2040E0u, 0xFFFFFF00u},
        {"disc gradient", 16, {0.9f, word_bits(0xFF20C040u), 0.4f, 0}, 0xFFFF0000u, 0xFF0000FFu},
    };
    constexpr int COUNT = int(sizeof shapes / sizeof shapes[0]);
    const float size = 32.0f;
    auto place = [](int i, int* x, int* y) { *x = 44 + (i % 8) * 36, *y = 40 + (i / 8) * 40; };
    // The list's tint and band apply to every kind alike; the band only to quads that ask for it
    // (here every other one), and across the rows: rows 0 and 2 are cut, row 1 is whole.
    struct Look {
        const char* what;
        uint32_t tint;
        float band[4];
    };
    const Look looks[] = {
        {"plain", 0, {0, 0, 0, 0}},
        {"tinted", 0x99FF8000u, {0, 0, 0, 0}},
        {"banded", 0, {54, 14, 134, 12}},
    };
    const V4 background = {32 / 255.0, 32 / 255.0, 32 / 255.0, 1};
    for (const Look& look : looks) {
        ListBuilder b;
        for (int i = 0; i < COUNT; ++i) {
            int x, y;
            place(i, &x, &y);
            const Shape& s = shapes[i];
            const uint32_t flags = s.kind | (i % 2 ? uint32_t(UI_VERTEX_BAND) : 0u);
            b.quad(float(x), float(y), float(x) + size, float(y) + size, flags, s.p, s.c1, s.c2, s.uv[0],
                   s.uv[1], s.uv[2], s.uv[3], s.picture);
        }
        UiDrawList* list = b.done(W, H);
        list->tint = look.tint;
        memcpy(list->band, look.band, sizeof list->band);
        paint_set_window_layer(list, 1);
        std::vector<uint32_t> window = compose();
        write_png(folder / (std::string("shapes ") + look.what + ".png"), window.data(), W, H);
        for (int i = 0; i < COUNT; ++i) {
            const Shape& s = shapes[i];
            int x, y;
            place(i, &x, &y);
            const double fu = (s.uv[2] - s.uv[0]) / size, fv = (s.uv[3] - s.uv[1]) / size;
            int wrong = 0, checked = 0;
            std::string first;
            for (int py = 1; py < 32; py += 3)
                for (int px = 1; px < 32; px += 3) {
                    const double u = s.uv[0] + (px + 0.5) * fu, v = s.uv[1] + (py + 0.5) * fv;
                    V4 c = reference_shape(s.kind, u, v, fu, s.p, s.c1, s.c2, red, green, picture);
                    c = over(tinted_and_banded(c, look.tint, look.band, i % 2, y + py + 0.5), background);
                    const Rgb want = {int(lround(sat(c.r) * 255)), int(lround(sat(c.g) * 255)),
                                      int(lround(sat(c.b) * 255))};
                    const Rgb got = rgb_of_word(window[size_t(y + py) * W + x + px]);
                    ++checked;
                    const ::testing::AssertionResult same = close_to(got, want, 6);
                    if (!same && wrong++ == 0)
                        first = std::string(same.message()) + " at " + std::to_string(px) + ", " +
                                std::to_string(py);
                }
            EXPECT_EQ(wrong, 0) << s.what << " (" << look.what << "): " << wrong << " of " << checked
                                << " pixels differ, first " << first;
        }
    }
}

// ---------------------------------------------------------------- CRT and blur

double mask_reference(int channel, double px, double py) {
    const double x = (px + 0.5) / 320.0 * 640.0, uvy = (py + 0.5) / 240.0, dx = 2.0, dy = 2.0;
    const double cx = (x - 1.1111112) / 2, left = cx - dx / 4, right = cx + dx / 4;
    const double ry = uvy * 633.75, rh = dy * 0.66015625;
    auto G = [](double t) { return floor(t) * 0.8125 + fmin(fmax(t - floor(t) - 0.09375, 0.0), 0.8125); };
    double sum = 0;
    const int first = int(floor(left));
    for (int j = first; j < first + 3; ++j) {
        const double shift = (j & 1) ? 0.5 : 0.0, a = ry - rh + shift, b = ry + rh + shift;
        const double rows = (G(b) - G(a)) / fmax(b - a, 1e-5);
        const double centre = j + (channel + 0.5) / 3.0;
        sum += fmax(fmin(right, centre + 0.10714286) - fmax(left, centre - 0.10714286), 0.0) * rows;
    }
    return (0.5 + sum * 0.5 / (dx / 2)) * 1.4263774;
}

TEST_F(VkrLayers, CrtVariantsDarkenScanlinesAndDrawTheSlotMask) {
    struct Case {
        uint32_t scanlines, mask;
        double scan;
    };
    // With the picture at its own size every pixel covers one line pair: half of it odd lines.
    for (const Case& c :
         {Case{1, 0, 1 - 0.15 * 0.5}, Case{2, 0, 1 - 0.25 * 0.5}, Case{0, 1, 1.0}, Case{2, 1, 0.875}}) {
        std::vector<uint32_t> window = compose(0xFF646464u, c.scanlines, c.mask);
        for (int py : {10, 101, 202})
            for (int px : {3, 50, 171}) {
                double want[3];
                for (int k = 0; k < 3; ++k)
                    want[k] = sat(100 / 255.0 * (c.mask ? mask_reference(k, px, py) : 1.0) * c.scan) * 255;
                const Rgb got = rgb_of_word(window[size_t(py) * W + 40 + px]);
                EXPECT_TRUE(
                    close_to(got, Rgb{int(lround(want[0])), int(lround(want[1])), int(lround(want[2]))}, 2))
                    << "scanlines " << c.scanlines << " mask " << c.mask << " at " << px << ", " << py;
            }
    }
    EXPECT_EQ(vkr_crt_variant(0, 1), 0) << "the slot mask alone is the variant (0.0, on)";
}

TEST_F(VkrLayers, BlurredPicturesFollowTheirRadiusThresholds) {
    ListBuilder window_layer;
    window_layer.box(0, 0, 1, 1, 0x00000000u); // nothing of its own
    paint_set_window_layer(window_layer.done(W, H), 1);
    ListBuilder picture;
    picture.box(0, 0, 200, float(H), 0xFFFFFFFFu); // white on the left half
    UiDrawList* list = picture.done(W, H);
    struct Case {
        float radius, opacity;
        int blurred; // light past the edge
    };
    const uint32_t plain = compose(0xFF000000u)[120 * W + 204];
    for (const Case& c : {Case{0.05f, 0.5f, 0}, Case{3.0f, 0.5f, 1}, Case{3.5f, 0.5f, 1}, Case{1e9f, 1.0f, 1},
                          Case{3.0f, 0.0f, 0}}) {
        UiDrawList* lists[1] = {list};
        const float no_offset = 0;
        paint_set_layer_pictures(1, lists, &c.radius, &no_offset, &c.opacity);
        std::vector<uint32_t> window = compose(0xFF000000u);
        const Rgb inside = rgb_of_word(window[120 * W + 100]);
        const Rgb past = rgb_of_word(window[120 * W + 202]);
        if (c.radius <= 3.5f) {
            EXPECT_TRUE(close_to(
                inside,
                Rgb{int(lround(c.opacity * 255)), int(lround(c.opacity * 255)), int(lround(c.opacity * 255))},
                2))
                << "radius " << c.radius;
        }
        if (c.blurred)
            EXPECT_GT(past.r, 8) << "radius " << c.radius;
        else
            EXPECT_EQ(window[120 * W + 202] & 0xFFFFFFu, plain & 0xFFFFFFu) << "radius " << c.radius;
    }
    // The widest radius is held to 64 window pixels: far past that nothing arrives.
    float huge = 1e9f, opaque = 1.0f, no_offset = 0;
    UiDrawList* lists[1] = {list};
    paint_set_layer_pictures(1, lists, &huge, &no_offset, &opaque);
    std::vector<uint32_t> window = compose(0xFF000000u);
    EXPECT_GT(rgb_of_word(window[120 * W + 230]).r, 8) << "a wide blur reaches 30 pixels";
    EXPECT_LT(rgb_of_word(window[120 * W + 399]).r, 4) << "but not 200";
}

// A page's ghost slides down by its offset without a blur: its edge moves by the offset and
// stays sharp.
TEST_F(VkrLayers, PicturesSlideDownByTheirOffsetUnblurred) {
    ListBuilder window_layer;
    window_layer.box(0, 0, 1, 1, 0x00000000u);
    paint_set_window_layer(window_layer.done(W, H), 1);
    ListBuilder picture;
    picture.box(0, 0, float(W), 40, 0xFFFFFFFFu); // white on the top 40 rows
    UiDrawList* lists[1] = {picture.done(W, H)};
    const float radius = 0, offset = 10, opaque = 1;
    paint_set_layer_pictures(1, lists, &radius, &offset, &opaque);
    std::vector<uint32_t> window = compose(0xFF000000u);
    EXPECT_LT(rgb_of_word(window[5 * W + 100]).r, 4) << "above the moved picture";
    EXPECT_GT(rgb_of_word(window[12 * W + 100]).r, 250) << "its top row moved to row 10";
    EXPECT_GT(rgb_of_word(window[48 * W + 100]).r, 250) << "its bottom row moved to row 49";
    EXPECT_LT(rgb_of_word(window[51 * W + 100]).r, 4) << "sharp below it";
}

} // namespace
