// The frame data panel: its cells, gap and dimming, run lengths, figures and labels, from a
// frame ring the tests fill.
#include "ui/tests/ui_fixture.h"
#include "base/cfg.h"
#include "hud/hud.h"
#include "hud/hud_game.h"
#include "replays/replay_watch.h"

#include <math.h>
#include <string>
#include <vector>

namespace {

// Feeds the frame data panel from a ring the tests write and checks what it draws. The hooks hand
// out g_ring and the mode flags, the text watch collects each text with its colour, place and
// font, and the rectangles are read back from the panel's own draw list. Because the panel redraws
// on the ring's version and not on its fields, a test that changes the ring between two draws has
// to raise the version too. The expected places are worked out again here with the panel's
// rounding, so scale_of, px and the sizes in cell_fill must stay in step with it.
TrainingFrameRing g_ring;
int g_training, g_replay_playing;
int32_t& g_overlays_allowed = replay_watch.overlays; // the viewer's overlays toggle
std::vector<int> g_placed;                           // shown flags of slot 1's layer calls

struct Text {
    std::string text;
    uint32_t bgr;
    UiRect rect;
    UiFont font;
};
std::vector<Text> g_texts;

// The panel's sizes at a window height of 2123 / 0.9 (x = 1): whole pixels as the panel rounds.
constexpr int HEIGHT = 2359; // x = 2359 / 2123 x 0.9, about 1.0000
// A height of 2359 gives 1.00005, close enough to 1 that the cell sizes used here round to their
// design values.
double scale_of(int height) {
    return height / 2123.0 * 0.9;
}
// Rounds to the nearest whole pixel, halves upwards.
int px(double v) {
    return int(floor(v + 0.5));
}

class HudFrameData : public UiTest {
  protected:
    void SetUp() override {
        UiTest::SetUp();
        ui_fonts_reset_for_tests();
        ui_font_files::place_test_faces();
        hud_reset_for_tests();
        g_ring = TrainingFrameRing{};
        // Zero is a real figure and is drawn as "0", so an empty ring needs the no-figure value in
        // each place.
        for (int32_t& f : g_ring.figures)
            f = TRAINING_NO_FIGURE;
        g_ring.version = 1;
        g_training = 1, g_replay_playing = 0, g_overlays_allowed = 0;
        g_placed.clear();
        g_texts.clear();
        hud_game_hooks = HudGameHooks{};
        hud_game_hooks.set_placed_layer = [](int32_t slot, UiDrawList*, int shown, int32_t, int32_t,
                                             int32_t) {
            // Other slots are left out, so the size of g_placed counts the layer calls of this
            // panel alone.
            if (slot == 1) g_placed.push_back(shown);
        };
        hud_game_hooks.training_mode_active = [] { return g_training; };
        hud_game_hooks.training_replay_fight_playing = [] { return g_replay_playing; };
        hud_game_hooks.training_frame_ring = []() -> const TrainingFrameRing* { return &g_ring; };
        hud_text_watch = [](const char* text, uint32_t bgr, const UiRect* rect, UiFont font) {
            g_texts.push_back({text, bgr, *rect, font});
        };
        port_settings.training_overlays[0] = 1;
        port_settings.replay_overlays[0] = 0;
        port_settings.japanese = 0;
        ui_letters_frame_begin(0);
    }
    void TearDown() override {
        ui_letters_frame_begin(1);
        hud_text_watch = nullptr;
        hud_game_hooks = HudGameHooks{};
        g_overlays_allowed = 0;
        port_settings.training_overlays[0] = 0;
        port_settings.replay_overlays[0] = 0;
        port_settings.japanese = 0;
        UiTest::TearDown();
    }
    // Fills cells from to to, both ends included, and sets their run lengths to 0. A test
    // therefore fills first and then sets single codes and runs by hand.
    static void fill(int side, int from, int to, int code, int flags = 0) {
        for (int i = from; i <= to; i++)
            g_ring.rows[side][i] = {uint8_t(code), 0, uint16_t(flags), 0};
    }
    // The fill of player 1's cell i (the rectangle that covers the whole cell), 0 when none.
    static uint32_t cell_fill(const std::vector<UiPlainRect>& rects, int height, int side, int i) {
        const double x = scale_of(height);
        // At scale 1 a cell is 27 x 46 and the next begins 31 further on, so cell i starts at 5 +
        // 31 * i. Player 1's row is at 62 and player 2's at 62 + 46 + 8 = 116.
        const int W = px(27 * x), H = px(46 * x), P = px(31 * x), E = px(5 * x), G = px(8 * x),
                  T = px(62 * x);
        const float cx = float(E + i * P), cy = float(side == 0 ? T : T + H + G);
        // The edges are whole pixels, so they can be compared exactly. The alpha of 255 keeps the
        // translucent dimming rectangle over a cell from being taken for its fill.
        for (const UiPlainRect& r : rects)
            if (r.x0 == cx && r.y0 == cy && r.x1 == cx + W && r.y1 == cy + H && (r.colour >> 24) == 255)
                return r.colour;
        return 0;
    }
    // Dimming is a black rectangle of alpha 140 laid over the cell, so the cell's own fill can
    // still be found beneath it.
    static int dimmed(const std::vector<UiPlainRect>& rects) {
        int n = 0;
        for (const UiPlainRect& r : rects)
            n += r.colour == ui_rgba(0, 140);
        return n;
    }
    static std::vector<Text> texts_in(uint32_t bgr) {
        std::vector<Text> out;
        for (const Text& t : g_texts)
            if (t.bgr == bgr) out.push_back(t);
        return out;
    }
};

} // namespace

TEST_F(HudFrameData, ShownInTrainingOrOverAReplayThatAllowsOverlaysAndItsAreaFollows) {
    // In training only the training switch counts, as the second row shows with the replay switch
    // on. Outside it a playing replay, the viewer's toggle and the replay switch are all needed,
    // and the last three rows each lack one of them.
    struct Case {
        int training, training_switch, playing, allowed, replay_switch, shown;
    } cases[] = {
        {1, 1, 0, 0, 0, 1}, {1, 0, 0, 0, 1, 0}, {0, 1, 1, 1, 1, 1},
        {0, 0, 1, 1, 0, 0}, {0, 0, 1, 0, 1, 0}, {0, 0, 0, 1, 1, 0},
    };
    for (const Case& c : cases) {
        g_training = c.training, g_replay_playing = c.playing, g_overlays_allowed = c.allowed;
        port_settings.training_overlays[0] = c.training_switch;
        port_settings.replay_overlays[0] = c.replay_switch;
        // A hidden panel must leave both values untouched, which the -1 shows.
        double top = -1, bottom = -1;
        EXPECT_EQ(hud_frame_data_area(&top, &bottom), c.shown);
        EXPECT_EQ(top, c.shown ? 0.796 : -1);
        EXPECT_EQ(bottom, c.shown ? 0.8901121055110692 : -1);
        g_placed.clear();
        hud_frame_data_panel(720);
        EXPECT_EQ(hud_panels[1].shown, c.shown) << c.training << c.playing << c.allowed;
    }
    // No hooks connected: hidden, never read.
    g_training = 1, port_settings.training_overlays[0] = 1;
    hud_frame_data_panel(720);
    // The panel must be up first, otherwise the hidden state checked below would prove nothing.
    ASSERT_EQ(hud_panels[1].shown, 1);
    hud_game_hooks = HudGameHooks{};
    // Null pointers are accepted for the area while the panel is hidden.
    EXPECT_EQ(hud_frame_data_area(nullptr, nullptr), 0);
    hud_frame_data_panel(720);
    EXPECT_EQ(hud_panels[1].shown, 0);
}

TEST_F(HudFrameData, RedrawnOnlyWhenTheRingsVersionTheLanguageOrTheHeightChanges) {
    hud_frame_data_panel(720);
    hud_frame_data_panel(720);
    EXPECT_EQ(g_placed.size(), 1u);
    g_ring.count = 5; // the version tells the change, not the fields
    hud_frame_data_panel(720);
    EXPECT_EQ(g_placed.size(), 1u);
    g_ring.version = 2;
    hud_frame_data_panel(720);
    hud_frame_data_panel(1080);
    port_settings.japanese = 1; // the labels change with the language
    hud_frame_data_panel(1080);
    // Four layer calls for six draws: the first, the new version, the new height and the new
    // language. The repeat and the changed count add none.
    EXPECT_EQ(g_placed, (std::vector<int>{1, 1, 1, 1}));
}

TEST_F(HudFrameData, TheGapFollowsTheNewestFrameOnceEightyAreWrittenAndOlderFramesDim) {
    // The ring holds 80 frames and the gap is at count % 80 once count reaches 80. At 81 the
    // newest frame is in cell 0, the gap is cell 1, and cells 2 to 79 are left from the round
    // before, so 78 are dimmed. At 80 and 160 the round has just been completed and none is
    // dimmed; at 159 no cell follows the gap. A negative count has no gap.
    struct Case {
        int32_t count;
        int gap; // -1 none
        int dimmed_cells;
    } cases[] = {
        {0, -1, 0}, {79, -1, 0}, {80, 0, 0}, {81, 1, 78}, {159, 79, 0}, {160, 0, 0}, {-7, -1, 0},
    };
    fill(0, 0, 79, 3);
    fill(1, 0, 79, 5);
    g_ring.rows[0][40].code = 0;   // never dimmed: kind 0 shows as written
    g_ring.rows[0][41].code = 200; // out of the table: drawn as an empty cell
    for (const Case& c : cases) {
        g_ring.count = c.count;
        // Without a new version the panel would keep the drawing of the case before.
        g_ring.version++;
        hud_frame_data_panel(HEIGHT);
        const std::vector<UiPlainRect> rects = ui_plain_rects(&hud_panels[1].list);
        for (int i = 0; i < 80; i++) {
            // The gap, kind 0 and a code outside the table share the empty cell's colour.
            const uint32_t want =
                i == c.gap || i == 40 || i == 41 ? ui_rgba(0x181B24, 255) : ui_rgba(0xE43048, 255);
            ASSERT_EQ(cell_fill(rects, HEIGHT, 0, i), want) << "count " << c.count << " cell " << i;
            ASSERT_EQ(cell_fill(rects, HEIGHT, 1, i),
                      i == c.gap ? ui_rgba(0x181B24, 255) : ui_rgba(0x2369D2, 255));
        }
        // Cells 2-79 of both rows, less the kind-0 cell of player 1's row.
        const int expected = c.dimmed_cells ? 2 * c.dimmed_cells - 1 : 0;
        // For count 81 this is 2 * 78 - 1 = 155. Cell 41 is among the dimmed ones although it is
        // drawn empty, because its code is not 0.
        EXPECT_EQ(dimmed(rects), expected) << "count " << c.count;
    }
}

TEST_F(HudFrameData, RunLengthsAreWrittenBackwardsOverTheRunSkippingFrozenFrames) {
    g_ring.count = 30;
    fill(0, 9, 20, 2);
    g_ring.rows[0][19].code = 11; // a hit stop inside the run takes no digit
    // The length belongs to the last cell of the run, and its digits go leftwards from there: the
    // "2" in cell 20, the "1" in cell 18, as 19 is frozen.
    g_ring.rows[0][20].run = 12;
    fill(1, 3, 4, 4);
    // Only cells 3 and 4 belong to this run, so "3" and "2" are written and the "1" is dropped.
    g_ring.rows[1][4].run = 123; // the run's cells end before its digits do
    fill(1, 10, 12, 1);
    g_ring.rows[1][12].run = 3; // neutral frames write nothing
    hud_frame_data_panel(HEIGHT);
    const double x = scale_of(HEIGHT);
    const int P = px(31 * x), E = px(5 * x);
    std::vector<std::pair<std::string, int>> digits; // text, cell
    // A digit's rectangle begins up to one step left of its cell, so the sum adds a step before
    // dividing: cell 20 starts at 625, and a left edge of 620 gives (620 + 26) / 31 = 20.
    for (const Text& t : texts_in(0xFFFFFF))
        digits.push_back({t.text, (t.rect.left + P - E) / P});
    EXPECT_EQ(digits, (std::vector<std::pair<std::string, int>>{{"2", 20}, {"1", 18}, {"3", 4}, {"2", 3}}));
}

TEST_F(HudFrameData, FiguresShowDashesForNoneAndAdvantagesInTheirColours) {
    hud_frame_data_panel(HEIGHT);
    EXPECT_EQ(texts_in(0xF0EBEB).size(), 14u); // six "-" and the side's name per player
    for (const Text& t : texts_in(0xF0EBEB))
        EXPECT_TRUE(t.text == "-" || t.text == "1P" || t.text == "2P") << t.text;

    struct Case {
        int32_t value;
        const char* text;
        uint32_t bgr;
    } cases[] = {
        {0, "0", 0xF0EBEB},
        {-3, "-3", 0x4650FF},
        {2, "+2", 0x6EE65A},
        {TRAINING_NO_FIGURE, "-", 0xF0EBEB},
    };
    for (const Case& c : cases) {
        // Cleared for each case so that only one draw is searched. It also leaves a single draw
        // for the label count after the loop.
        g_texts.clear();
        g_ring.figures[6] = c.value;  // player 1's advantage
        g_ring.figures[11] = c.value; // player 2's movement advantage
        g_ring.figures[0] = -3;       // a startup is never coloured
        g_ring.version++;
        hud_frame_data_panel(HEIGHT);
        int seen = 0;
        for (const Text& t : g_texts) {
            if (t.text == c.text && t.bgr == c.bgr) seen++;
            // The startup of -3 must keep the plain colour. The case of -3 itself is left out,
            // since there the two advantages are rightly coloured.
            if (t.text == "-3" && c.value != -3) {
                EXPECT_EQ(t.bgr, 0xF0EBEBu);
            }
        }
        // At least two, because other figures may read the same: with no figure set, the dashes of
        // the empty ones match as well.
        EXPECT_GE(seen, 2) << c.text;
    }
    // The labels, gold, and the side's name right-aligned to the rows' end.
    std::vector<std::string> labels;
    for (const Text& t : texts_in(0x0CC8FF))
        labels.push_back(t.text);
    // Six labels for each player.
    ASSERT_EQ(labels.size(), 12u);
    EXPECT_EQ(labels[0], "Startup");
    EXPECT_EQ(labels[5], "M. Advantage");
    const double x = scale_of(HEIGHT);
    for (const Text& t : g_texts)
        if (t.text == "2P") {
            // The row ends where cell 79 does: 5 + 27 + 79 * 31 = 2481 at scale 1.
            EXPECT_EQ(t.rect.right, px(5 * x) + px(27 * x) + 79 * px(31 * x));
        }
}

TEST_F(HudFrameData, JapaneseLabelsComeFromTheTableInTheJapaneseFaceAtNineTenths) {
    // A label comes back as it was passed when the language is not Japanese or the table has no
    // entry for it.
    EXPECT_STREQ(hud_translate_label("Recovery"), "Recovery");
    port_settings.japanese = 1;
    EXPECT_STREQ(hud_translate_label("Recovery"), "硬直");
    EXPECT_STREQ(hud_translate_label("M. Advantage"), "移動硬直差");
    EXPECT_STREQ(hud_translate_label("Playing"), "再生中");
    EXPECT_STREQ(hud_translate_label("Nothing such"), "Nothing such");
    hud_frame_data_panel(HEIGHT);
    const int size = px(40 * scale_of(HEIGHT));
    const std::vector<Text> labels = texts_in(0x0CC8FF);
    ASSERT_EQ(labels.size(), 12u);
    EXPECT_EQ(labels[0].text, "発生");
    // The label size of 40 becomes 36 in the Japanese face. Fonts can be compared by handle,
    // because asking again with the same values gives the same one.
    for (const Text& t : labels)
        EXPECT_EQ(t.font, ui_font(3, -int(lround(size * 0.9)), 0));
}

TEST_F(HudFrameData, MarksDrawStripesFramesAndBarsAsTheirBitsSay) {
    const double x = 1;
    HudFrameIcons icons{};
    hud_frame_icons_prepare(&icons, 27, 46, x);
    // Some marks replace others instead of adding to them: 0x8 turns the six stripes of 0x4
    // yellow, and 0x2 turns the four sides drawn for 0x1 yellow. 0x100 adds two stripes to the two
    // of 0x80, while 0x200 draws two alone but adds none to 0x4.
    struct Case {
        int marks;
        int black_stripes, yellow_stripes, white_pieces, yellow_pieces;
    } cases[] = {
        {0x4, 6, 0, 0, 0},          {0x8 | 0x4, 0, 6, 0, 0},   {0x80, 2, 0, 0, 0},
        {0x80 | 0x100, 4, 0, 0, 0}, {0x4 | 0x200, 6, 0, 0, 0}, {0x10, 0, 0, 1, 0},
        {0x1, 0, 0, 4, 0},          {0x2 | 0x1, 0, 0, 0, 4},   {0x200, 2, 0, 0, 0},
    };
    for (const Case& c : cases) {
        // A fresh list for each case keeps the counts apart, and it is freed at the end of the
        // loop.
        UiDrawList cell{};
        ui_list_begin(&cell, 100, 100);
        hud_frame_cell_draw(&cell, &icons, 10, 10, 27, 46, x, 1, c.marks);
        int black = 0, yellow = 0, white = 0, yellow_pieces = 0;
        for (const UiPlainRect& r : ui_plain_rects(&cell)) {
            // A stripe spans the full cell, from 10 to 10 + 27 = 37, and is 2 high. This tells
            // yellow stripes from the yellow sides of a frame.
            const bool stripe = r.x0 == 10 && r.x1 == 37 && r.y1 - r.y0 == 2;
            if (r.colour == ui_rgba(0, 255)) black += stripe;
            if (r.colour == ui_rgba(0xFFFF0A, 255)) (stripe ? yellow : yellow_pieces)++;
            if (r.colour == ui_rgba(0xFFFFFF, 255)) white++;
        }
        EXPECT_EQ(black, c.black_stripes) << c.marks;
        EXPECT_EQ(yellow, c.yellow_stripes) << c.marks;
        EXPECT_EQ(white, c.white_pieces) << c.marks;
        EXPECT_EQ(yellow_pieces, c.yellow_pieces) << c.marks;
        ui_free_list(&cell);
    }
    // Prepared again for the same size: the same pictures.
    const UiPicture hatch = icons.hatch;
    hud_frame_icons_prepare(&icons, 27, 46, x);
    EXPECT_EQ(icons.hatch, hatch);
    // A new width makes the pictures again, here with a hatch of 30 x 46.
    hud_frame_icons_prepare(&icons, 30, 46, x);
    int32_t w = 0, h = 0;
    ui_picture_size(icons.hatch, &w, &h);
    EXPECT_EQ(w, 30);
    EXPECT_EQ(h, 46);
    ui_picture_size(icons.dot, &w, &h);
    // An odd width gives the dot a middle pixel.
    EXPECT_EQ(w % 2, 1);
}

TEST_F(HudFrameData, PixelFunctionsDrawAnOpaqueHatchADownwardTriangleAndARedDot) {
    // Set by hand, since this test calls the pixel functions directly without preparing any icons.
    hud_pixel_scale = 1;
    for (int y = 0; y < 46; y++)
        for (int x = 0; x < 27; x++)
            ASSERT_EQ(hud_pixel_frozen_hatch(x, y, 27, 46) >> 24, 255u);
    // Near its bottom the triangle has narrowed to the middle column, so x = 0 is clear while x =
    // 13 of 27 is still partly covered.
    EXPECT_EQ(hud_pixel_cancel_triangle(0, 18, 27, 19), 0u);          // beside the tip
    EXPECT_GT(hud_pixel_cancel_triangle(13, 18, 27, 19) >> 24, 0u);   // the tip, partly covered
    EXPECT_EQ(hud_pixel_cancel_triangle(13, 0, 27, 19), 0xFFFFC80Cu); // the top's middle, orange
    EXPECT_EQ(hud_pixel_red_dot(9, 9, 19, 19), 0xFFFF2828u);
    EXPECT_EQ(hud_pixel_red_dot(0, 0, 19, 19), 0u);
}

TEST_F(HudFrameData, TheHelpPagesSampleHasTheSizeItDraws) {
    int w = 0, h = 0;
    hud_frame_strip_sample_size(46, 4, 2, &w, &h);
    // The last cell adds its width and not a full step: 10 + 93 + 27 = 130. The height is two
    // rows, both edges and the gap between the rows: 92 + 10 + 8 = 110.
    EXPECT_EQ(w, 2 * 5 + 3 * 31 + 27);
    EXPECT_EQ(h, 46 * 2 + 2 * 5 + 8);
    // Three bytes for each cell, four cells to a row, the upper row first. The first byte is the
    // code and the last a character to write, 0 for none, so the '5' is the only text drawn.
    const uint8_t cells[8 * 3] = {2, 0, '5', 3, 0x20, 0, 4, 0x40, 0, 11, 0, 0,
                                  1, 0, 0,   5, 0x1,  0, 6, 0,    0, 7,  0, 0};
    ui_list_begin(&list, w, h);
    hud_frame_strip_sample(&list, 0, 0, 46, cells, 4, 2);
    const std::vector<UiPlainRect> rects = ui_plain_rects(&list);
    ASSERT_FALSE(rects.empty());
    // The first rectangle is the background, and it must reach exactly the size announced before
    // the drawing.
    EXPECT_EQ(rects[0].x1, float(w));
    EXPECT_EQ(rects[0].y1, float(h));
    ASSERT_EQ(g_texts.size(), 1u);
    EXPECT_EQ(g_texts[0].text, "5");
}
