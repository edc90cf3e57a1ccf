// The online panels and the chat drawn on the device with the set's answers scripted through
// its test double: the score panel along the top with its ping box, a side's status line, the
// line-quality line, the waiting notice and the open chat over a black game picture, through
// paint's placed layers and the Vulkan renderer, read back and checked at probe points. The
// picture is kept as hud_online.png.
#include "draw/tests/vkr_gpu/vkr_gpu_fixture.h"
#include "online/netset.h"
#include "online/online_interim.h"
#include "shell/app_connect.h"
#include "shell/cfg.h"
#include "shell/input.h"
#include "textures/tex_replace.h"
#include "ui/hud.h"
#include "ui/hud_game.h"
#include "ui/tests/ui_font_fixture.h"
#include "ui/ui_letters.h"
#include "ui/ui_list.h"
#include "ui/ui_picture.h"
#include "ui/ui_prompts.h"
#include <stdio.h>
#include <string.h>

namespace {

constexpr int W = 640, H = 480;

uint32_t* decode_picture(const uint8_t* bytes, size_t size, uint32_t* width, uint32_t* height) {
    IWICImagingFactory* factory = tex_main_imaging_factory();
    return factory ? tex_decode_picture(factory, bytes, size, width, height) : nullptr;
}

class HudOnlineGpu : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(vkr_test_open(W, H, H), 1);
        ui_font_files::place_test_faces();
        ui_letters_frame_begin(0);
        snprintf(saved_folder, sizeof saved_folder, "%s", port_settings.program_folder);
        std::string relative = VEXA_BIN_FROM_TESTS;
        for (char& c : relative)
            if (c == '/') c = '\\';
        snprintf(port_settings.program_folder, sizeof port_settings.program_folder, "%s\\%s",
                 test_files::program_folder().c_str(), relative.c_str());
        ui_prompts_reset_for_tests();
        ui_prompt_parts = UiPromptParts{decode_picture, [] { return 0; }};
        app_connect_pages();
        hud_reset_for_tests();
        hud_game.picture_rect = paint_game_picture_rect;
        port_settings.chat_key = 13;
        port_settings.japanese = 0;
        netset_interim = NetsetInterim{};
        netset_interim.winner_side = -1;
    }
    void TearDown() override {
        for (int n = 0; n < 22; n++)
            paint_set_placed_layer(n, nullptr, 0, 0, 0, 0);
        netset_interim = NetsetInterim{};
        input_set_keyboard_hold_back(0);
        ui_prompts_reset_for_tests();
        ui_prompt_parts = UiPromptParts{};
        snprintf(port_settings.program_folder, sizeof port_settings.program_folder, "%s", saved_folder);
        hud_reset_for_tests();
        app_connect_pages();
        ui_list_reset_for_tests();
        ui_pictures_reset_for_tests();
        ui_letters_reset_for_tests();
        ui_fonts_reset_for_tests();
    }
    char saved_folder[sizeof port_settings.program_folder];
};

TEST_F(HudOnlineGpu, TheScoreStatusAndChatPanelsShowInTheirSlots) {
    NetsetInterim& n = netset_interim;
    n.state = NETSET_RUNNING;
    n.score_side = 1;
    snprintf(n.names[0], 16, "Orvo");
    snprintf(n.names[1], 16, "Pelk");
    n.wins[0] = 1, n.wins[1] = 2;
    n.delays[0] = n.delays[1] = 2;
    n.shown_first_to = 3;
    n.ping = 85, n.rollback_depth = 2;
    n.line_rate[0] = 300; // "30fps avg" in red
    n.link_flags = 1, n.link_loss = 12;
    n.waiting_countdown_plus_1 = 4;
    snprintf(n.chat_inbox[0], 101, "good luck");
    n.chat_inbox_count = 1;
    hud_run_frame(H); // the set's beginning and the received line
    ASSERT_EQ(hud_chat_toggle_key(13), 1);
    for (const char* c = "have fun"; *c; c++)
        hud_chat_char(*c);
    hud_run_frame(H);
    for (int slot : {5, 8, 10, 11, 15}) {
        ASSERT_EQ(hud_panels[slot].shown, 1) << slot;
        ASSERT_EQ(ui_list_to_draw(&hud_panels[slot].list), &hud_panels[slot].list) << slot;
    }
    EXPECT_EQ(hud_panels[9].shown, 0) << "side 2 has nothing to show";

    FrameBuilder frame(W, H);
    const std::vector<uint32_t> window = vkr_test_draw_and_read(frame.done(0xFF000000u), W, H);
    std::vector<uint32_t> opaque = window;
    for (uint32_t& p : opaque)
        p |= 0xFF000000u;
    EXPECT_TRUE(write_png("hud_online.png", opaque.data(), W, H));
    RecordProperty("picture", "hud_online.png");
    auto at = [&](int x, int y) { return rgb_of_word(window[size_t(y) * W + size_t(x)]); };
    auto count_in = [&](int x0, int y0, int x1, int y1, auto test) {
        int count = 0;
        for (int y = y0 < 0 ? 0 : y0; y < y1 && y < H; y++)
            for (int x = x0 < 0 ? 0 : x0; x < x1 && x < W; x++)
                count += test(at(x, y));
        return count;
    };
    auto slot_count = [&](int slot, auto test) {
        int32_t x, y, w, h;
        paint_place_layer(slot, &x, &y, &w, &h);
        return count_in(x, y, x + w, y + h, test);
    };
    const Rgb navy{9, 19, 63}; // 0x0A1648 at alpha 225 over black
    auto is_gold = [](Rgb c) { return c.r > 160 && c.g > 120 && c.b < 90 && c.r > c.b + 100; };
    auto is_red = [](Rgb c) { return c.r > 180 && c.g < 100 && c.b < 100; };
    // The small letters are mostly edges: light is anything well above the dark backings.
    auto is_light = [](Rgb c) { return c.r > 150 && c.g > 150 && c.b > 130; };

    // The score panel: the band's navy left of the names, the gold strip and badge, the names in
    // gold, the ping box at the bottom.
    const double band = 21.0 / 19, offset = -640.0 / 19;
    auto band_x = [&](double x) { return int(x * band + offset); };
    EXPECT_TRUE(close_to(at(band_x(118), 3), navy, 4));
    EXPECT_TRUE(is_gold(at(band_x(320), 18)));
    EXPECT_TRUE(is_gold(at(band_x(300), 2)));
    EXPECT_GT(count_in(band_x(126), 0, band_x(236), 17, is_gold), 20) << "side 1's name";
    EXPECT_GT(count_in(band_x(404), 0, band_x(514), 17, is_gold), 20) << "side 2's name";
    EXPECT_EQ(count_in(band_x(180), 0, band_x(230), 17, is_gold), 0) << "side 1's short name ends early";
    EXPECT_GT(count_in(280, 467, 360, 480, [&](Rgb c) { return bool(close_to(c, navy, 4)); }), 100);
    EXPECT_GT(count_in(280, 467, 360, 480, is_light), 10) << "the ping's text";
    // The status lines: side 1's rate in red under its part, the line quality's red loss.
    EXPECT_GT(slot_count(8, is_red), 10);
    EXPECT_GT(slot_count(10, is_red), 10);
    // The notice: the navy box with its gold bands and the count.
    EXPECT_TRUE(is_gold(at(320, 217)));
    EXPECT_TRUE(close_to(at(320, 240), navy, 4) || is_light(at(320, 240)) || is_gold(at(320, 240)));
    EXPECT_GT(count_in(300, 240, 340, 260, is_light), 10) << "the number 3";
    // The chat: the input box's gold outline and the light texts.
    EXPECT_GT(slot_count(15, is_gold), 40);
    EXPECT_GT(slot_count(15, is_light), 30);
}

} // namespace
