// A composed scene on the device: a queued text entry whose Shift-JIS run the glyph drawer draws
// from a small synthetic 2-bit font, a sprite of a synthetic picture, and a name's lettering
// drawn by GDI under a font file loaded by path, all through the draw passes, paint and the
// Vulkan renderer; the game picture read back and checked at probe points.
#include "draw/tests/text_fixture.h"
#include "draw/tests/vkr_gpu/vkr_gpu_fixture.h"
#include "base/run_words.h"
#include "textures/lang_lettering.h"
#include "ui/ui_fonts.h"
#include <windows.h>
#include <stdlib.h>

namespace {

constexpr int W = 640, H = 480; // the picture is the console's screen, pixel for pixel
const char* const MENU_FONT = "Z:\\usr\\share\\fonts\\truetype\\dejavu\\DejaVuSans.ttf";

constexpr int32_t SPRITE_PICTURE = 100;
constexpr uint16_t SPRITE_GREEN = 0x83E0; // ARGB1555: opaque, green 31

// A 16-bit colour's channels as the renderer widens them (5 bits to 8).
Rgb rgb_of_1555(uint16_t c) {
    auto wide = [](int v) { return (v << 3) | (v >> 2); };
    return Rgb{wide((c >> 10) & 31), wide((c >> 5) & 31), wide(c & 31)};
}

class TextSceneGpu : public TextTest {
  protected:
    void SetUp() override {
        ASSERT_GT(AddFontResourceExA(MENU_FONT, FR_PRIVATE, nullptr), 0)
            << MENU_FONT << " (fonts-dejavu-core)";
        ui_fonts_place_faces(L"DejaVu Sans", L"", L"IPAGothic");
        TextTest::SetUp();
        paint_backend = &vkr_renderer; // the text fixture chose the null renderer
        ASSERT_EQ(vkr_test_open(W, H, H), 1);
        lang_letterings_reset_for_tests();
        app_counters.loop_frames = 1000;
    }
    void TearDown() override {
        lang_letterings_reset_for_tests();
        app_counters.loop_frames = 0;
        TextTest::TearDown();
    }
    TempFolder folder;
    LogReader log;
};

TEST_F(TextSceneGpu, GlyphsASpriteAndALetteringShowWhereTheyAreDrawn) {
    // The font: the full-width "A" a 20 x 20 block of pixel value 1.
    FontBuilder font;
    font.glyph(text_jis_index(0x8260), [](uint32_t, uint32_t) { return uint8_t(0x55); });
    const GlyphCache* cache = make_cache(font);
    const uint16_t glyph_colour = text_style_palette(cache->style)[1];
    ASSERT_TRUE(glyph_colour & 0x8000) << "the style's colour 1 is opaque";

    // The sprite's picture: 32 x 32 of opaque green, drawn twice its size.
    uint16_t* pixels = reinterpret_cast<uint16_t*>(gmem_base() + 0x910000);
    for (int i = 0; i < 32 * 32; ++i)
        pixels[i] = SPRITE_GREEN;
    const TextureDescriptor sprite_picture = {32, 32, 0x0900, gmem_ref_of_plain(gmem_base() + 0x910000), 0};
    ASSERT_EQ(draw_picture_set_one(&sprite_picture, sprite_picture.data, SPRITE_PICTURE), 0);

    // Three passes as the main loop runs them: a glyph asked for first shows from the third
    // (its bank's slot is rendered by the next refresh, the other bank's by the one after).
    LangLetteringMetrics name = {};
    for (int pass = 0; pass < 3; ++pass) {
        paint_swap_frame_lists();
        draw_queue_clear_overlay();
        draw_queue_clear_scene();
        text_glyph_refresh();
        text_queue(300, 100, 1, "\xFF\x82\x60"); // a 255 run: the glyph at (304, 97)
        SpriteRequest sprite = {};
        sprite.picture = SPRITE_PICTURE;
        sprite.x = 100.0f;
        sprite.y = 100.0f;
        sprite.depth = 1.0f;
        sprite.scale_x = sprite.scale_y = 2.0f;
        sprite.u1 = sprite.v1 = 1.0f;
        sprite.alpha = 1.0f;
        sprite.list_type = -1;
        sprite.flags = 0x25; // top-left anchor, V kept
        ASSERT_EQ(draw_sprite(&sprite), 0);
        ASSERT_EQ(text_draw_lettering("I", 450.0f, 0, 300.0f, 40.0f, 1.0f), 1);
        draw_run_scene_pass();
        draw_run_overlay_pass();
    }
    // The lettering's own measures (the cached lettering, the same texture).
    LangLetteringMetrics h = {};
    ASSERT_EQ(lang_draw_lettering("H", nullptr, 0, 20.0f, LANG_LETTERING_NAME, &h), 1);
    ASSERT_EQ(
        lang_draw_lettering("I", nullptr, 0, 40.0f * 20.0f / h.letter_height, LANG_LETTERING_NAME, &name), 1);

    // Where the drawers put the three: the glyph's and the lettering's quads as captured.
    const std::vector<TextSprite> drawn = text_sprites();
    const TextSprite *glyph = nullptr, *lettering = nullptr;
    for (const TextSprite& s : drawn) {
        if (s.texture_word == name.texture) lettering = &s;
        if (s.picture >= int32_t(GLYPH_PICTURE_FIRST)) glyph = &s;
    }
    ASSERT_EQ(drawn.size(), 3u);
    ASSERT_TRUE(glyph && lettering);
    EXPECT_EQ(glyph->x, 304.0f);
    EXPECT_EQ(glyph->y, 97.0f);
    EXPECT_EQ(glyph->width, 20.0f);
    ASSERT_EQ(paint_frame(), 1);

    int32_t w = 0, hh = 0;
    uint32_t* picture = vkr_renderer.read_game_picture(&w, &hh);
    ASSERT_NE(picture, nullptr) << log.since();
    ASSERT_EQ(w, W);
    ASSERT_EQ(hh, H);
    std::vector<uint32_t> words(picture, picture + size_t(w) * hh);
    for (uint32_t& p : words)
        p = (p & 0xFF00FF00u) | (p & 0xFF) << 16 | ((p >> 16) & 0xFF);
    EXPECT_TRUE(write_png(folder / "scene.png", words.data(), w, hh));
    auto at = [&](int x, int y) { return rgb_of_rgba(picture[y * w + x]); };

    // The lettering "I" in the name's italic with its black outline: at its middle line the
    // middle of its ink is white; its picture's corners (the margin) show the background.
    const float lx = lettering->x + (name.ink_left + name.ink_right) * 0.5f * lettering->width / name.width;
    const float ly = lettering->y + name.middle * lettering->height / name.height;
    struct Probe {
        const char* what;
        int x, y;
        Rgb want;
        int tolerance;
    };
    const Rgb background = {0, 0, 0};
    const Probe probes[] = {
        {"sprite, middle", 132, 132, rgb_of_1555(SPRITE_GREEN), 0},
        {"sprite, near its top-left corner", 101, 101, rgb_of_1555(SPRITE_GREEN), 0},
        {"sprite, near its bottom-right corner", 162, 162, rgb_of_1555(SPRITE_GREEN), 0},
        {"left of the sprite", 97, 132, background, 0},
        {"below the sprite", 132, 167, background, 0},
        {"glyph, middle", 314, 107, rgb_of_1555(glyph_colour), 2},
        {"glyph, near its corner", 305, 98, rgb_of_1555(glyph_colour), 2},
        {"right of the glyph (its picture's empty part)", 330, 107, background, 0},
        {"lettering's ink", int(lx), int(ly), {255, 255, 255}, 24},
        {"lettering's margin", int(lettering->x) + 1, int(lettering->y) + 1, background, 0},
        {"empty screen", 600, 20, background, 0},
        {"empty screen", 20, 460, background, 0},
    };
    for (const Probe& p : probes)
        EXPECT_TRUE(close_to(at(p.x, p.y), p.want, p.tolerance)) << p.what << " at " << p.x << "," << p.y;
    free(picture);
}

} // namespace
