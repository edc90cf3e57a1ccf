// A converted texture whose key has a replacement is drawn on the device with the HD picture:
// the slot borrows the picture's texture with its levels, and the picture shows the right way
// up (the file's rows reversed), in the read-back and on the X screen.
#include "draw/tests/vkr_gpu/vkr_gpu_fixture.h"
#include "draw/texh.h"
#include "textures/tests/set_fixture.h"
#include "textures/tex.h"
#include "textures/tex_hd.h"
#include <stdlib.h>
#include <zlib.h>

namespace {

constexpr int W = 320, H = 240;
constexpr uint32_t TEXTURED = DRAW_VERTEX_TEXTURED | PLAIN;
constexpr uint32_t GREEN = 0xFF00FF00u, MAGENTA = 0xFFFF00FFu; // bytes R, G, B, A

TEST(HdPictureGpu, AReplacedTextureIsDrawnWithItsHdPictureTheRightWayUp) {
    ASSERT_EQ(vkr_test_open(W, H, H), 1);
    ASSERT_EQ(gmem_reserve(), 1);
    tex_reset_for_tests();
    // The game's texture: 8 x 8 texels of 565, red above and blue below.
    std::vector<uint8_t> texels(128);
    for (int i = 0; i < 64; ++i) {
        const uint16_t texel = i < 32 ? 0xF800 : 0x001F;
        texels[size_t(2 * i)] = uint8_t(texel);
        texels[size_t(2 * i + 1)] = uint8_t(texel >> 8);
    }
    const TextureHandle handle = texh_new(128);
    texh_write(handle, 0, texels.data(), 128);
    const uint32_t word = TEXTURE_565 << 27 | TEXTURE_WORD_ROW_BY_ROW | handle;
    uint32_t cw = 0, ch = 0;
    uint32_t* converted = tex_decode_texture(word, 0, &cw, &ch);
    ASSERT_NE(converted, nullptr);
    uint32_t sum = 0;
    for (uint32_t i = 0; i < cw * ch; ++i)
        sum += converted[i];
    const TextureKey key =
        uint64_t(crc32(0, reinterpret_cast<const Bytef*>(converted), 4 * cw * ch)) << 32 | sum;
    free(converted);

    // Its HD picture, 32 x 32: green above, magenta below as the game sees it; the file holds
    // its rows the other way up.
    std::vector<uint32_t> hd(32 * 32);
    for (size_t i = 0; i < hd.size(); ++i)
        hd[i] = i < hd.size() / 2 ? GREEN : MAGENTA;
    set_fixture::Set set;
    set.names_file(set_fixture::key_text(key) + "\thd\n");
    set.png_file("hd.png", set_fixture::flipped(hd, 32, 32), 32, 32);
    tex_load_replacements(set.base.c_str(), set.names.c_str());
    ASSERT_EQ(tex_replacement_count(), 1);
    tex_hd_pool_start();
    for (int i = 0; i < 10000 && tex_hd_entries_done() < 1; ++i)
        Sleep(1);
    tex_hd_upload_between_frames(1000.0);

    const int32_t n = tex_resolve(word, 0);
    ASSERT_GE(n, 0);
    const ConvertedSlot* slot = tex_slot(n);
    EXPECT_EQ(slot->borrowed, 1u) << "the HD picture's own texture, borrowed";
    EXPECT_EQ(slot->levels, 1u);
    EXPECT_EQ(slot->width, 32u);
    EXPECT_EQ(slot->replacement, 1);

    FrameBuilder f(W, H);
    f.quad(0, 0, W, H, 0xFFFFFFFFu, TEXTURED, -1, n, 0);
    ASSERT_EQ(vkr_renderer.draw_frame(f.done(0xFF000000u)), 1);
    int32_t pw = 0, ph = 0;
    uint32_t* picture = vkr_renderer.read_game_picture(&pw, &ph);
    ASSERT_NE(picture, nullptr);
    ASSERT_EQ(pw, W);
    EXPECT_TRUE(close_to(rgb_of_rgba(picture[(H / 4) * W + W / 2]), rgb_of_rgba(GREEN), 2)) << "top";
    EXPECT_TRUE(close_to(rgb_of_rgba(picture[(3 * H / 4) * W + W / 2]), rgb_of_rgba(MAGENTA), 2)) << "bottom";
    free(picture);

    paint_present(1);
    vkr_test_pump();
    Sleep(300);
    TempFolder folder;
    std::vector<uint32_t> screen = x_screenshot(W, H, folder.c_str());
    ASSERT_EQ(screen.size(), size_t(W) * H) << "xwd and convert must be installed";
    EXPECT_TRUE(close_to(rgb_of_word(screen[(H / 4) * W + W / 2]), Rgb{0, 255, 0}, 2)) << "top on the screen";
    EXPECT_TRUE(close_to(rgb_of_word(screen[(3 * H / 4) * W + W / 2]), Rgb{255, 0, 255}, 2))
        << "bottom on the screen";
}

} // namespace
