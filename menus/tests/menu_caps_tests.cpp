// The pixel text helpers and the key caps.
#include "menus/tests/menu_fixture.h"

#include <math.h>

namespace {

// Checks that the menu's text and key caps take exactly the room their measuring functions
// promise, since layouts are built from those widths. Tests set the shared font and the
// pad-or-keys flag, call a measuring or drawing function, then compare its return value with the
// vertices in the draw list or the recorded texture calls. The font and flag are read at the time
// of the call, so they have to be set first. The cache test also checks which picture is freed
// when the slots run out.
class MenuCaps : public MenuCanvasTest {
  protected:
    // The picture quads of the list from a vertex on: their left and right edges.
    std::vector<std::pair<float, float>> pictures(int32_t from = 0) const {
        std::vector<std::pair<float, float>> out;
        const UiDrawList& list = menu_draw_state.list;
        // A quad is six vertices, and its first two hold the left and right edges; the + 5 keeps a
        // partial quad from being read.
        for (int32_t i = from; i + 5 < list.vertex_count; i += 6)
            if ((list.vertices[i].flags & UI_VERTEX_SHAPE_MASK) == UI_SHAPE_PICTURE)
                out.push_back({list.vertices[i].x, list.vertices[i + 1].x});
        return out;
    }
    double advance_of(const wchar_t* text) const {
        // Rounded up to whole pixels, as the menu's own width is; a length of -1 measures up to
        // the terminator.
        return ceil(ui_text_advance(menu_pixel_text.font, text, -1));
    }
};

TEST_F(MenuCaps, LatinTextInTheMenuFaceIsInCapitalsUnlessKept) {
    menu_pixel_text.font = ui_font(0, -20, 0);
    EXPECT_EQ(menu_text_width("Lock"), advance_of(L"LOCK"));
    menu_pixel_text.no_capitals = 1;
    EXPECT_EQ(menu_text_width("Lock"), advance_of(L"Lock"));
    menu_pixel_text.no_capitals = 0;
    // The capitals rule depends on the face, not on the letters: the same Latin word keeps its
    // case in face 3.
    menu_pixel_text.font = ui_font(3, -20, 0);
    EXPECT_EQ(menu_text_width("Lock"), advance_of(L"Lock")) << "the Japanese face keeps the case";
    // Drawn, the capitals' letters are what the list holds.
    menu_pixel_text.font = ui_font(0, -20, 0);
    const int drawn = menu_draw_text_at("ab", 10, 100);
    EXPECT_EQ(drawn, (int)advance_of(L"AB"));
}

TEST_F(MenuCaps, TextWithoutLettersInTheSheetCentresOnTheLineHeight) {
    menu_pixel_text.font = ui_font(0, -22, 0);
    // With every clock reading 5 ms later, the one letter asked for below uses up the pass's time,
    // so the letters of "Wq" have no ink yet and the line height must serve.
    UiTestClock::install(5.0); // every reading of the letters' clock is 5 ms later
    ui_letters_frame_begin(1);
    UiRect used;
    ui_text_ink_rect(menu_pixel_text.font, L"Z", 1, 0, &used); // the pass's budget goes on this one
    const int line = ui_font_line_height(menu_pixel_text.font);
    EXPECT_DOUBLE_EQ(menu_text_top("Wq", 200), 200 - line / 2.0);
    UiTestClock::uninstall();
    // Draws the letters left waiting, so the second measurement can use their real ink.
    while (ui_letters_waiting() > 0)
        ui_letters_work();
    // Capitals, because the menu face turns "Wq" into "WQ" before measuring it.
    wchar_t caps[] = L"WQ";
    UiRect ink;
    ui_text_ink_rect(menu_pixel_text.font, caps, 2, 0, &ink);
    ASSERT_LT(ink.top, ink.bottom);
    EXPECT_DOUBLE_EQ(menu_text_top("Wq", 200), 200 - (ink.top + ink.bottom) / 2.0) << "on its ink once drawn";
}

TEST_F(MenuCaps, TwoKeyNamesJoinedByATabAreTwoCapsAnEighthApart) {
    menu_state.pad_prompts = 0;
    const int h = 32;
    const int q = menu_key_cap_width(h, 0, "Q"), e = menu_key_cap_width(h, 0, "E");
    // At height 32 the gap is 32 / 8 = 4 pixels.
    EXPECT_EQ(menu_key_cap_width(h, 0, "Q\tE"), q + h / 8 + e);
    const int drawn = menu_draw_key_cap(50, 20, h, 0, "Q\tE");
    EXPECT_EQ(drawn, q + h / 8 + e);
    const auto caps = pictures();
    ASSERT_EQ(caps.size(), 2u);
    EXPECT_EQ(caps[0].first, 50.0f);
    EXPECT_EQ(caps[1].first, float(50 + q + h / 8));
    // In pad mode a pair is one pad cap.
    menu_state.pad_prompts = 1;
    // The pad button decides the cap here and the key names are ignored, so the width is just the
    // height.
    EXPECT_EQ(menu_key_cap_width(h, PAD_A, "Q\tE"), h);
}

TEST_F(MenuCaps, TheAButtonWithoutAPictureIsAGreenDiscAsWideAsHigh) {
    menu_state.pad_prompts = 1;
    const int h = 30;
    EXPECT_EQ(menu_key_cap_width(h, PAD_A, ""), h);
    // Emptied after the measuring call, so the search below sees only what drawing sends.
    ui_recorder.calls.clear();
    EXPECT_EQ(menu_draw_key_cap(0, 0, h, PAD_A, ""), h);
    const UiTextureCall* shape = nullptr;
    for (const UiTextureCall& c : ui_recorder.calls)
        if (c.what == 'u' && c.w == h && c.h == h) shape = &c;
    ASSERT_NE(shape, nullptr) << "the disc's picture went to the sheet";
    // Row 15, column 15 of the 30 by 30 picture: its middle. Pixel 0 is the corner, which a disc
    // does not reach.
    EXPECT_EQ(shape->pixels[size_t(h / 2) * h + h / 2], 0xFF60B23Eu) << "green inside";
    EXPECT_EQ(shape->pixels[0], 0u) << "clear outside the disc";
    const auto caps = pictures();
    ASSERT_EQ(caps.size(), 1u);
    EXPECT_EQ(caps[0].second - caps[0].first, float(h));
}

TEST_F(MenuCaps, ALongNameWidensItsCapByTwoThirdsOfTheHeight) {
    menu_state.pad_prompts = 0;
    const int h = 30;
    menu_pixel_text.font = ui_font(0, -(int)lround(h * 0.55), 0);
    const int caption = menu_text_width("Backspace");
    // Back to the default font, so the match below shows that the cap picks its own text size from
    // its height.
    menu_pixel_text.font = UI_FONT_DEFAULT;
    // The caption must exceed 10 pixels here: adding 2 * 30 / 3 = 20 then passes the minimum width
    // of 30, so the widening is what gets tested.
    ASSERT_GT(caption, h / 3);
    EXPECT_EQ(menu_key_cap_width(h, 0, "backspace"), caption + 2 * h / 3);
    menu_pixel_text.font = ui_font(0, -(int)lround(h * 0.55), 0);
    const int letter = menu_text_width("Q");
    menu_pixel_text.font = UI_FONT_DEFAULT;
    EXPECT_EQ(menu_key_cap_width(h, 0, "q"), letter + 2 * h / 3 > h ? letter + 2 * h / 3 : h);
    char text[16];
    menu_pad_button_caption(PAD_LS_UP, text, sizeof text);
    EXPECT_STREQ(text, "LS↑");
    menu_pad_button_caption(PAD_START, text, sizeof text);
    EXPECT_STREQ(text, "START");
    menu_pad_button_caption(0x40000000, text, sizeof text);
    EXPECT_STREQ(text, "?");
}

// A 65th shape frees the oldest cached picture and takes its slot: handles never run out.
TEST_F(MenuCaps, MoreShapesThanTheCacheHoldsReuseTheOldestSlot) {
    std::vector<int32_t> first;
    for (int i = 0; i < MENU_CAP_SHAPES; i++)
        first.push_back(menu_cap_shape_picture(20 + i, 20, 0x2E2E38, 0xC8C8D2, 1, 0));
    for (int32_t p : first)
        ASSERT_NE(p, 0);
    // A hit returns the same handle but does not renew the picture's age: the next new shape still
    // frees this one.
    EXPECT_EQ(menu_cap_shape_picture(20, 20, 0x2E2E38, 0xC8C8D2, 1, 0), first[0]) << "cached";
    const int32_t more = menu_cap_shape_picture(200, 20, 0x2E2E38, 0xC8C8D2, 1, 0);
    ASSERT_NE(more, 0);
    // Starting at -1 shows that the 0 was written by the call, not left over.
    int32_t w = -1, h = -1;
    ui_picture_size(first[0], &w, &h);
    EXPECT_EQ(w, 0) << "the oldest picture was freed";
    ui_picture_size(first[1], &w, &h);
    EXPECT_EQ(w, 21) << "the others stay";
    // 200 widths by 10 heights give 2000 different shapes, so the slots are reused many times
    // over.
    for (int i = 0; i < 2000; i++)
        ASSERT_NE(menu_cap_shape_picture(300 + i % 200, 21 + i / 200, 0x2E2E38, 0xC8C8D2, 1, 0), 0) << i;
}

TEST_F(MenuCaps, ActionKeysAndCanvasWrappersMeasureAsTheyDraw) {
    menu_state.pad_prompts = 0;
    // A null list means measure only; the same code path must give the same width as drawing.
    const double measured = menu_draw_action_key(nullptr, 1, 0, 0, 28);
    EXPECT_EQ(menu_draw_state.list.vertex_count, 0) << "measuring draws nothing";
    const double drawn = menu_draw_action_key(&menu_draw_state.list, 1, 40, 100, 28);
    EXPECT_EQ(measured, drawn);
    EXPECT_GT(menu_draw_state.list.vertex_count, 0);
    UiCanvas c;
    ui_canvas_begin(&c, &menu_draw_state.list, 0, 0, W, H, 1, 0);
    const KeyHint hint = {PAD_A, "enter", "Select", PAD_B, 0};
    const double width = menu_key_and_label_width(&c, &hint, 28, 18, 8);
    // Drawing returns the width used, not the right edge, so starting at 100 makes no difference.
    EXPECT_NEAR(menu_draw_key_and_label(&c, &hint, 100, 500, 28, 18, 8, 0xFFFFFF, UI_SHADOW_NONE), width,
                1e-9);
    menu_state.pad_prompts = 1;
    EXPECT_GT(menu_key_hint_width(&c, &hint, 28), menu_canvas_key_width(&c, PAD_A, "", 28))
        << "the second button";
}

TEST_F(MenuCaps, TheHintBarSkipsWhatThePromptsCannotShow) {
    menu_pixel_text.font = ui_font(0, -16, 0);
    const KeyHint hints[3] = {
        {PAD_A, "enter", "Select", 0, 0}, {0, "Esc", "Cancel", 0, 0}, {PAD_B, "", "Back", 0, 0}};
    menu_state.pad_prompts = 0;
    const int keys = menu_hints_width(hints, 3, 24);
    // A hint is its cap, a gap of 24 / 3 = 8 and its label; hints stand 24 apart.
    const int first = menu_key_cap_width(24, PAD_A, "enter") + 24 / 3 + menu_text_width("Select");
    const int second = menu_key_cap_width(24, 0, "Esc") + 24 / 3 + menu_text_width("Cancel");
    EXPECT_EQ(keys, first + 24 + second) << "the pad-only hint is skipped with keys";
    menu_state.pad_prompts = 1;
    const int pads = menu_hints_width(hints, 3, 24);
    // With pads the middle hint is skipped instead, as its button is 0; each pad cap is 24 wide.
    EXPECT_EQ(pads, 24 + 24 / 3 + menu_text_width("Select") + 24 + 24 + 24 / 3 + menu_text_width("Back"));
    // Each hint adds a gap of 24 and one gap is taken off at the end, so no hints give -24, not 0.
    EXPECT_EQ(menu_hints_width(hints, 0, 24), -24) << "an empty bar";
}

} // namespace
