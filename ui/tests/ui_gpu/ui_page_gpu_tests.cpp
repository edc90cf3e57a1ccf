// A page of the toolkit drawn on the device: shapes from the writers, letters of the test
// faces on a Japanese canvas and a picture, as the window layer through paint and the Vulkan
// renderer, read back and checked at probe points. The picture of each run is kept as
// ui_page.png in the test's folder.
#include "draw/tests/vkr_gpu/vkr_gpu_fixture.h"
#include "ui/tests/ui_font_fixture.h"
#include "ui/ui_canvas.h"
#include "ui/ui_draw_list.h"
#include "ui/ui_letters.h"
#include "ui/ui_list.h"
#include "ui/ui_picture.h"
#include "ui/ui_shapes.h"
#include "ui/ui_sheet.h"
#include <stdlib.h>
#include <algorithm>

namespace {

constexpr int W = 640, H = 480;

const UiGlyph* drawn_glyph(uint16_t code) {
    for (const UiGlyph& g : ui_glyph_sheet.glyphs)
        if (g.state == UI_GLYPH_DRAWN && g.code == code) return &g;
    return nullptr;
}

class UiPageGpu : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(vkr_test_open(W, H, H), 1);
        ASSERT_NE(ui_texture_hooks(), nullptr) << "the renderer installs the toolkit's texture hooks";
        ui_font_files::place_test_faces();
        ui_letters_frame_begin(0); // every letter at once: the page is whole in its first drawing
    }
    void TearDown() override {
        paint_set_window_layer(nullptr, 0);
        ui_list_reset_for_tests();
        ui_pictures_reset_for_tests();
        ui_letters_reset_for_tests();
        ui_fonts_reset_for_tests();
    }
    // The frame (a black game picture) with the list as the window layer, read back.
    std::vector<uint32_t> compose(UiDrawList* list) {
        paint_set_window_layer(list, 1);
        FrameBuilder frame(W, H);
        return vkr_test_draw_and_read(frame.done(0xFF000000u), W, H);
    }
    UiDrawList list = {};
};

TEST_F(UiPageGpu, ShapesLettersAndAPictureShowWhereTheyAreDrawn) {
    ui_list_begin(&list, W, H);
    // A rectangle with fractional edges: columns 10 and 20 are covered by three quarters.
    ui_fill_rect(&list, 10.25, 10, 20.75, 20, ui_rgba(0xFFFFFF, 255));
    // Letters on a Japanese canvas: Latin and Japanese runs on one baseline.
    UiCanvas canvas;
    ui_canvas_begin(&canvas, &list, 0, 0, W, H, 1, 1);
    ui_text(&canvas, 108, UI_STYLE_REGULAR, "ABC\xE8\xA8\xAD\xE5\xAE\x9A", 60, 300, 0xFFFFFF, 255,
            UI_ALIGN_LEFT, UI_SHADOW_NONE, 0);
    const int text_first = 6;
    // A picture of 4 x 4 distinct colours shown 9 times its size: its texels' middles fall on
    // pixels' middles.
    uint32_t pixels[16];
    for (uint32_t i = 0; i < 16; ++i)
        pixels[i] = 0xFF000000u | (i * 16) << 16 | (255 - i * 16) << 8 | (i * 8 + 40);
    const UiPicture picture = ui_picture_add(4, 4, pixels);
    ASSERT_NE(picture, 0);
    ui_draw_picture(&list, picture, 400, 300, 436, 336, 0xFFFFFFFFu, 0);
    // More of the writers, for the page's picture.
    ui_rounded_box(&list, 300, 40, 380, 90, 8, ui_rgba(0xFF0000, 255), ui_rgba(0x0000FF, 255), 0);
    ui_rounded_box(&list, 300, 110, 380, 160, 8, ui_rgba(0xFF0000, 255), ui_rgba(0x0000FF, 255), 1);
    ui_line(&list, 40, 220, 200, 260, 4, ui_rgba(0x20E020, 255));
    ui_ring(&list, 300, 250, 30, 4, 0, ui_rgba(0xFFD200, 255));
    ui_star_shape(&list, 560, 200, 30, 0.385, 3, ui_rgba(0xFFD200, 255), ui_rgba(0x1C1306, 255));
    ui_panel(&canvas, 900, 50, 400, 180, 0);
    ASSERT_EQ(ui_list_to_draw(&list), &list) << "whole: no letter missing";

    const std::vector<uint32_t> window = compose(&list);
    // The window's alpha is what the layer left; the picture kept shows it opaque.
    std::vector<uint32_t> opaque = window;
    for (uint32_t& p : opaque)
        p |= 0xFF000000u;
    EXPECT_TRUE(write_png("ui_page.png", opaque.data(), W, H));
    RecordProperty("picture", "ui_page.png");
    auto at = [&](int x, int y) { return rgb_of_word(window[size_t(y) * W + x]); };
    auto grey = [](int v) { return Rgb{v, v, v}; };

    // The rectangle's columns.
    EXPECT_TRUE(close_to(at(10, 15), grey(191), 3)) << "column 10";
    EXPECT_TRUE(close_to(at(20, 15), grey(191), 3)) << "column 20";
    EXPECT_TRUE(close_to(at(15, 15), grey(255), 1));
    EXPECT_TRUE(close_to(at(9, 15), grey(0), 1));
    EXPECT_TRUE(close_to(at(21, 15), grey(0), 1));
    EXPECT_TRUE(close_to(at(15, 10), grey(255), 1)) << "row 10 is whole";
    EXPECT_TRUE(close_to(at(15, 20), grey(0), 1));

    // The letters' quads: A, B, C in the Latin face, then the two kanji in the Japanese face.
    const UiGlyph* a = drawn_glyph('A');
    const UiGlyph* first = drawn_glyph(0x8A2D);
    const UiGlyph* second = drawn_glyph(0x5B9A);
    ASSERT_TRUE(a && first && second);
    const UiFont latin = ui_canvas_latin_font(&canvas, 108, 0), japanese = ui_canvas_font(&canvas, 108, 0);
    const UiVertex* q = list.vertices + text_first;
    const double baseline = q[0].y - a->y_offset + ui_font_ascent(latin);
    EXPECT_DOUBLE_EQ(q[18].y - first->y_offset + ui_font_ascent(japanese), baseline);
    EXPECT_DOUBLE_EQ(q[24].y - second->y_offset + ui_font_ascent(japanese), baseline);
    // In the picture: the lowest inked row of "ABC" lies just above the baseline, and the
    // kanji end near it.
    auto lowest_ink = [&](const UiVertex* quad) {
        int lowest = -1;
        for (int y = int(quad[0].y); y < int(quad[2].y) && y < H; ++y)
            for (int x = int(quad[0].x); x < int(quad[2].x) && x < W; ++x)
                if (at(x, y).r > 128) lowest = y;
        return lowest;
    };
    for (int letter = 0; letter < 3; ++letter)
        EXPECT_NEAR(lowest_ink(q + 6 * letter), baseline - 1, 1.0) << "letter " << letter;
    EXPECT_NEAR(lowest_ink(q + 18), baseline, 6.0);
    EXPECT_NEAR(lowest_ink(q + 24), baseline, 6.0);
    // The two kanji are drawn from their own glyphs: a glyph the face lacks would draw both
    // as the same box.
    int inked = 0, different = 0;
    const int width = std::min(int(q[20].x - q[18].x), int(q[26].x - q[24].x));
    const int height = std::min(int(q[20].y - q[18].y), int(q[26].y - q[24].y));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const int one = at(int(q[18].x) + x, int(q[18].y) + y).r,
                      two = at(int(q[24].x) + x, int(q[24].y) + y).r;
            inked += one > 128;
            different += abs(one - two) > 128;
        }
    EXPECT_GT(inked, 100);
    EXPECT_GT(different, inked / 5);

    // The picture's pixels at the middles of its magnified texels.
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 4; ++i)
            EXPECT_TRUE(close_to(at(404 + 9 * i, 304 + 9 * j), rgb_of_word(pixels[j * 4 + i]), 1))
                << "texel " << i << ", " << j;
    // The rounded box blends its two colours from left to right.
    EXPECT_TRUE(close_to(at(340, 65), Rgb{127, 0, 127}, 4));
    EXPECT_TRUE(close_to(at(302, 65), Rgb{252, 0, 3}, 6));
    // With the vertical switch the first colour is at the top.
    EXPECT_TRUE(close_to(at(340, 111), Rgb{252, 0, 3}, 6));
    EXPECT_TRUE(close_to(at(340, 158), Rgb{5, 0, 250}, 8));
}

} // namespace
