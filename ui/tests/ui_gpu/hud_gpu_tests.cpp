// The HUD's panels drawn on the device: the training panels from records the test fills, the
// recorder, the speed text, the notices, the corner banner and the FPS counter, through paint's
// placed layers and the Vulkan renderer, read back and checked at probe points in their slots;
// one layer read back alone; the X screen's copy of the window checked for the FPS counter at
// its top left. The pictures are kept as hud_panels.png and hud_screen.png. Then the online
// panels and the chat (hud_online.png).
#include "draw/tests/vkr_gpu/vkr_gpu_fixture.h"
#include "online/netset.h"
#include "online/tests/netset_double.h"
#include "shell/app_connect.h"
#include "shell/input.h"
#include "base/cfg.h"
#include "base/run_words.h"
#include "textures/tex_replace.h"
#include "hud/hud.h"
#include "hud/hud_game.h"
#include "ui/tests/ui_font_fixture.h"
#include "ui/tests/ui_pack_pictures.h"
#include "ui/ui_letters.h"
#include "ui/ui_list.h"
#include "ui/ui_picture.h"
#include "ui/ui_prompts.h"
#include <math.h>
#include <stdio.h>
#include <string.h>
#include <filesystem>

namespace {

constexpr int W = 640, H = 480;

TrainingFrameRing g_ring;
TrainingAttackData g_attack[2];
TrainingInputLog g_logs[2];
uint8_t g_state[512], g_training[32], g_display[1280];

class HudGpu : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(vkr_test_open(W, H, H), 1);
        ui_font_files::place_test_faces();
        ui_letters_frame_begin(0);
        snprintf(saved_folder, sizeof saved_folder, "%s", port_settings.program_folder);
        snprintf(port_settings.program_folder, sizeof port_settings.program_folder, "%s",
                 test_bin_folder().c_str());
        ui_prompts_reset_for_tests();
        ui_prompt_hooks = UiPromptHooks{test_decode_pack_picture, [] { return 0; }};
        hud_reset_for_tests();
        hud_game_hooks = HudGameHooks{};
        hud_game_hooks.set_placed_layer = paint_set_placed_layer;
        hud_game_hooks.set_corner_layer = paint_set_corner_layer;
        hud_game_hooks.set_over_layer = paint_set_over_layer;
        hud_game_hooks.picture_rect = paint_game_picture_rect;
        hud_game_hooks.save_raw_layer = paint_save_raw_layer;
        hud_game_hooks.usage = [](int32_t* cpu, int32_t* gpu) { *cpu = 37, *gpu = -1; };
        hud_game_hooks.training_mode_active = [] { return 1; };
        hud_game_hooks.training_frame_ring = []() -> const TrainingFrameRing* { return &g_ring; };
        hud_game_hooks.training_attack_data = [](int side) -> const TrainingAttackData* {
            return &g_attack[side & 1];
        };
        hud_game_hooks.training_input_log = [](int side) -> const TrainingInputLog* {
            return &g_logs[side & 1];
        };
        hud_game_hooks.memory = [] { return g_state; };
        hud_game_hooks.game_state = [] { return g_state; };
        hud_game_hooks.training = [] { return g_training; };
        hud_game_hooks.training_display = [] { return g_display; };
        hud_game_hooks.blind_test = [](int32_t* rate, int32_t* no_vrr) {
            *rate = 60000, *no_vrr = 1;
            return 1;
        };
        rules = port_rules;
        port_rules = RULES_ORDINARY;
        for (int k = 0; k < 3; k++)
            port_settings.training_overlays[k] = 1;
        port_settings.fps_counter = 1;
        fill_records();
    }
    void TearDown() override {
        for (int n = 0; n < 22; n++)
            paint_set_placed_layer(n, nullptr, 0, 0, 0, 0);
        paint_set_corner_layer(nullptr, 0);
        paint_set_over_layer(nullptr, 0);
        hud_game_hooks = HudGameHooks{};
        ui_prompts_reset_for_tests();
        ui_prompt_hooks = UiPromptHooks{};
        snprintf(port_settings.program_folder, sizeof port_settings.program_folder, "%s", saved_folder);
        for (int k = 0; k < 3; k++)
            port_settings.training_overlays[k] = 0;
        port_settings.fps_counter = 0;
        port_rules = rules;
        hud_reset_for_tests();
        ui_list_reset_for_tests();
        ui_pictures_reset_for_tests();
        ui_letters_reset_for_tests();
        ui_fonts_reset_for_tests();
    }
    static void fill_records(void) {
        g_ring = TrainingFrameRing{};
        g_ring.version = 1;
        g_ring.count = 30;
        for (int i = 0; i < 30; i++)
            g_ring.rows[0][i] = {uint8_t(i < 10 ? 2 : i < 20 ? 3 : 4), 0, 0, 0};
        for (int32_t& f : g_ring.figures)
            f = TRAINING_NO_FIGURE;
        g_attack[0] = {1, 12, 80, 30, 3, 45, 15, 60, 1, 1, 1};
        g_attack[1] = {1, 0, 0, 0, 0, 0, 0, 60, 0, 0, 0};
        for (TrainingInputLog& log : g_logs) {
            log = TrainingInputLog{};
            log.version = 1;
            log.count = 2;
            log.entries[0] = {0x100 | 0x8, 12, 12, 0, 0};
            log.entries[1] = {0, 40, 40, 0, 0};
        }
        memset(g_state, 0, sizeof g_state);
        memset(g_training, 0, sizeof g_training);
        memset(g_display, 0, sizeof g_display);
        g_training[2] = 5; // the dummy records, phase 1, 90 frames
        g_training[24] = 1;
        g_training[30] = 90;
    }
    // The window with the HUD's layers over a black game picture, read back.
    std::vector<uint32_t> compose(void) {
        FrameBuilder frame(W, H);
        return vkr_test_draw_and_read(frame.done(0xFF000000u), W, H);
    }
    static void slot_rect(int slot, int32_t* x, int32_t* y, int32_t* w, int32_t* h) {
        paint_place_layer(slot, x, y, w, h);
    }
    char saved_folder[sizeof port_settings.program_folder];
    uint32_t rules;
};

TEST_F(HudGpu, EveryPanelShowsInItsSlotAndALayerReadsBackAlone) {
    for (int i = 0; i < 60; i++)
        hud_fps_note_frame(16.7);
    hud_show_banner("state saved");
    hud_run_frame(H);
    hud_freeze_frame_panel(H, 1);
    hud_takeover_panel(H, 60, 120);
    // Every letter is drawn at once: each list is whole on its first drawing.
    for (int slot : {1, 2, 3, 4, 14, 17, 18, 19, 20})
        ASSERT_EQ(ui_list_to_draw(&hud_panels[slot].list), &hud_panels[slot].list) << slot;

    const std::vector<uint32_t> window = compose();
    std::vector<uint32_t> opaque = window;
    for (uint32_t& p : opaque)
        p |= 0xFF000000u;
    EXPECT_TRUE(write_png("hud_panels.png", opaque.data(), W, H));
    RecordProperty("picture", "hud_panels.png");
    auto at = [&](double x, double y) { return rgb_of_word(window[size_t(int(y)) * W + size_t(int(x))]); };
    // A point of a slot's list (list pixels) in the window.
    auto in_slot = [&](int slot, double lx, double ly) {
        int32_t x, y, w, h;
        slot_rect(slot, &x, &y, &w, &h);
        const UiDrawList& list = hud_panels[slot].list;
        return at(x + lx * w / list.canvas_width, y + ly * h / list.canvas_height);
    };
    // The count of pixels in a slot's rectangle that pass a test.
    auto count_in = [&](int slot, auto test) {
        int32_t x, y, w, h;
        slot_rect(slot, &x, &y, &w, &h);
        int n = 0;
        for (int j = y; j < y + h && j < H; j++)
            for (int i = x; i < x + w && i < W; i++)
                n += j >= 0 && i >= 0 && test(at(i, j));
        return n;
    };
    auto reddish = [](Rgb c) { return c.r > 150 && c.g < 100 && c.b < 100; };

    // The FPS counter at the window's top left, on its navy background at alpha 170.
    int32_t fx, fy, fw, fh;
    slot_rect(HUD_SLOT_FPS, &fx, &fy, &fw, &fh);
    EXPECT_LT(fx, 40);
    EXPECT_LT(fy, 60);
    EXPECT_TRUE(close_to(at(fx + 1, fy + 1), Rgb{7, 15, 48}, 3));
    // The frame data panel: an active (red) cell and a startup (green) cell of player 1's row.
    const double x = H / 2123.0 * 0.9;
    auto cell = [&](int i) {
        const double P = floor(31 * x + 0.5), E = floor(5 * x + 0.5), Wc = floor(27 * x + 0.5),
                     T = floor(62 * x + 0.5), Hc = floor(46 * x + 0.5);
        return in_slot(1, E + i * P + Wc / 2, T + Hc / 2);
    };
    EXPECT_TRUE(close_to(cell(15), Rgb{0xE4, 0x30, 0x48}, 8));
    EXPECT_TRUE(close_to(cell(5), Rgb{0x19, 0xBE, 0x73}, 8));
    // The attack data panel's band, opaque navy in its middle above the first row.
    EXPECT_TRUE(close_to(in_slot(2, hud_panels[2].list.canvas_width / 2.0, 1), Rgb{8, 17, 58}, 4));
    // The input panels: the band at the picture's edge and the pack's icons in the rows.
    // The band keeps its alpha from its top row to its bottom row.
    for (double row : {0.5, 100.5, double(hud_panels[3].list.canvas_height) - 0.5})
        EXPECT_TRUE(close_to(in_slot(3, 2.5, row), Rgb{8, 17, 56}, 4)) << row;
    EXPECT_TRUE(close_to(in_slot(3, 2.5, 2.5), Rgb{8, 17, 56}, 4));
    EXPECT_TRUE(close_to(in_slot(17, hud_panels[17].list.canvas_width - 2.5, 2.5), Rgb{8, 17, 56}, 4));
    auto bright = [](Rgb c) { return c.r + c.g + c.b > 450; };
    EXPECT_GT(count_in(3, bright), 30) << "the icons and the numbers of player 1";
    EXPECT_GT(count_in(17, bright), 30) << "and of player 2";
    // The recorder's red dot, the speed text's red letters, "Freeze Frame" in red, the
    // takeover's gold dial.
    const int rh = H > 415 ? H / 26 : 16, rv = (rh / 2) / 2;
    EXPECT_TRUE(reddish(in_slot(4, hud_panels[4].list.canvas_width / 2.0, rv + rh / 2.0)));
    EXPECT_GT(count_in(18, reddish), 20);
    EXPECT_GT(count_in(19, reddish), 10);
    EXPECT_GT(count_in(20, [](Rgb c) { return c.r > 200 && c.g > 160 && c.b < 80; }), 20);
    // The corner banner on its dark background at alpha 216.
    int32_t cx = 0, cy = 0, cw = 0, ch = 0;
    ASSERT_NE(paint_overlay_layer(OVERLAY_CORNER, &cx, &cy, &cw, &ch), nullptr);
    EXPECT_TRUE(close_to(at(cx + 1, cy + 1), Rgb{10, 10, 17}, 3));

    // One layer read alone: the frame data panel's (overlay layer 3) at its canvas size.
    const std::filesystem::path raw = "hud_layer.raw";
    ASSERT_EQ(paint_save_raw_layer(3, raw.string().c_str()), 1);
    FILE* f = fopen(raw.string().c_str(), "rb");
    ASSERT_NE(f, nullptr);
    uint32_t size[2] = {};
    ASSERT_EQ(fread(size, 4, 2, f), 2u);
    EXPECT_EQ(int32_t(size[0]), hud_panels[1].list.canvas_width);
    EXPECT_EQ(int32_t(size[1]), hud_panels[1].list.canvas_height);
    std::vector<uint32_t> layer(size_t(size[0]) * size[1]);
    ASSERT_EQ(fread(layer.data(), 4, layer.size(), f), layer.size());
    fclose(f);
    const double P = floor(31 * x + 0.5), E = floor(5 * x + 0.5), Wc = floor(27 * x + 0.5),
                 T = floor(62 * x + 0.5), Hc = floor(46 * x + 0.5);
    const uint32_t red = layer[size_t(T + Hc / 2) * size[0] + size_t(E + 15 * P + Wc / 2)];
    EXPECT_TRUE(close_to(rgb_of_word(red), Rgb{0xE4, 0x30, 0x48}, 8));
    EXPECT_EQ(red >> 24, 255u);
    EXPECT_EQ(layer[0] >> 24, 0u) << "outside the panel's drawing: transparent";
    EXPECT_EQ(hud_save_panels_picture(), 0) << "overlay layer 0 (the window layer) is not shown";

    // The X screen shows the same window: the counter at its top left.
    const std::vector<uint32_t> screen = x_screenshot(W, H, ".");
    if (!screen.empty()) {
        write_png("hud_screen.png", screen.data(), W, H);
        EXPECT_TRUE(close_to(rgb_of_word(screen[size_t(fy + 1) * W + size_t(fx + 1)]), Rgb{7, 15, 48}, 4));
    }
}

// ---- The online panels and the chat, with the online set's answers scripted through its test
// double: the score panel along the top with its ping box, a side's status line, the
// line-quality line, the waiting notice and the open chat over a black game picture. The
// picture is kept as hud_online.png.

// The HUD's device set-up with the start-up's parts in place of the training's records: the
// set's double, the chat key and the keyboard's hold-back, no training panel and no counter.
class HudOnlineGpu : public HudGpu {
  protected:
    void SetUp() override {
        HudGpu::SetUp();
        for (int k = 0; k < 3; k++)
            port_settings.training_overlays[k] = 0;
        port_settings.fps_counter = 0;
        app_connect_pages();
        hud_game_hooks.picture_rect = paint_game_picture_rect;
        port_settings.chat_key = 13;
        port_settings.japanese = 0;
        netset_double = NetsetDouble{};
        netset_double.winner_side = -1;
    }
    void TearDown() override {
        netset_double = NetsetDouble{};
        input_set_keyboard_hold_back(0);
        HudGpu::TearDown();
        app_connect_pages();
    }
};

TEST_F(HudOnlineGpu, TheScoreStatusAndChatPanelsShowInTheirSlots) {
    NetsetDouble& n = netset_double;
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
