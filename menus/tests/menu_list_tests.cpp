// The list pages' layout and rows, title-casing, and line breaking.
#include "menus/tests/menu_fixture.h"

#include <math.h>

#include "ui/ui_canvas.h"

namespace {

// Adds a canvas for the tests that measure or draw without laying out a whole page.
class MenuList : public MenuCanvasTest {
  protected:
    // Uses the full zoom of 1.25. What is drawn through it is added to the shared
    // menu_draw_state.list.
    UiCanvas canvas(int japanese = 0) {
        UiCanvas c;
        ui_canvas_begin(&c, &menu_draw_state.list, 0, 0, W, H, 1.25, japanese);
        return c;
    }
};

TEST_F(MenuList, ATitleWiderThanTheDefaultWidensThePage) {
    open_on(MENU_PAGE_CONFIRM);
    menu_state.confirm_state = MENU_CONFIRM_RESTORE_DEFAULTS;
    // Counted from 0, so the title names Player 2. It is set before the items and the layout,
    // which depend on it.
    menu_state.restore_player = 1;
    menu_build_items();
    MenuListLayout L;
    menu_list_layout(&L, 0, 0, W, H);
    const double title = ui_text_width(&L.canvas, 32, UI_STYLE_ITALIC, "Restore Player 2's Defaults?", 0.05);
    // Stops the test if the title would fit the default width, since the checks below would then
    // prove nothing about widening.
    ASSERT_GT(title + 140, 520) << "the test's title is wider than the default page";
    // 140 units beside the text, rounded up to a whole unit.
    EXPECT_EQ(L.width, ceil(title + 140));
    // The page is centred on x = 720, so extra width is shared between both sides.
    EXPECT_DOUBLE_EQ(L.panel_x, 720 - L.width / 2);
    // A short title keeps the default.
    open_on(MENU_PAGE_SAVE_STATES);
    menu_list_layout(&L, 0, 0, W, H);
    EXPECT_EQ(L.width, 440);
}

TEST_F(MenuList, APageTallerThan1040UnitsIsDrawnSmallerToFit) {
    open_on(MENU_PAGE_REPLAY_OVERLAYS);
    // The page's own rows are replaced by as many as the list can hold.
    menu_state.item_count = 0;
    for (int i = 0; i < MENU_ITEM_LIMIT; i++)
        menu_add_item(MENU_ITEM_SHOW_DATA, i, "Row", "On", nullptr);
    MenuListLayout L;
    menu_list_layout(&L, 0, 0, W, H);
    // 32 rows of 44 units plus 62 and 12 come to 1482, well over 1040.
    EXPECT_EQ(L.height, 32 * 44 + 62 + 12);
    // The fit is 1040 / 1482, about 0.70, and it replaces the 1.25 zoom instead of multiplying it.
    EXPECT_NEAR(L.canvas.scale, H / 1080.0 * (1040.0 / L.height), 1e-12);
    // Negative for a page this tall: (1080 - 1482) / 2 = -201, so it stays centred.
    EXPECT_EQ(L.panel_y, floor((1080 - L.height) / 2));
    // A short page is drawn at the full zoom.
    open_on(MENU_PAGE_SOUND);
    menu_list_layout(&L, 0, 0, W, H);
    EXPECT_NEAR(L.canvas.scale, H / 1080.0 * 1.25, 1e-12);
    // Four rows, a gap of 10 and the same 62 and 12 make 260 units.
    EXPECT_EQ(L.height, 4 * 44 + 10 + 62 + 12);
}

TEST_F(MenuList, TheHighlightGlidesWithAnEaseOutAndJumpsOnAPageSwitch) {
    const double row2 = 300, row5 = 432;
    // The key names the page. A different key makes the highlight jump instead of glide.
    const int key = MENU_PAGE_SOUND * 64;
    // The first call has no earlier place to glide from, so it gives the row itself.
    EXPECT_EQ(menu_highlight_y(key, row2), row2);
    EXPECT_EQ(menu_highlight_y(key, row5), row2) << "the glide starts where the highlight is";
    advance_ms(45);
    // 45 of the glide's 90 ms is half way in time, and the ease-out turns that into the share of
    // the 132 units covered.
    EXPECT_DOUBLE_EQ(menu_highlight_y(key, row5), row2 + (row5 - row2) * ui_ease_out(0.5));
    advance_ms(45);
    EXPECT_EQ(menu_highlight_y(key, row5), row5) << "90 ms";
    EXPECT_EQ(menu_highlight_y(MENU_PAGE_OPTIONS * 64, row2), row2) << "another page: a jump";
}

TEST_F(MenuList, ValueTextsAndTitleCase) {
    char out[128];
    // An x becomes a multiplication sign between two numbers, even when they share the middle one,
    // but not beside a letter or at the start. Small words inside a title go lower case, also when
    // written "Of", while words in capitals stay.
    struct Case {
        const char* text;
        const char* shown;
    } values[] = {{"960 x 720", "960 × 720"},
                  {"a x b", "a x b"},
                  {"2 x 3 x 4", "2 × 3 × 4"},
                  {"x 5", "x 5"},
                  {"return to the room", "Return to the Room"},
                  {"Restart (training)", "Restart (Training)"},
                  {"The Monitor Of Player 1", "The Monitor of Player 1"},
                  {"THE END", "THE END"},
                  {"on / off", "On / Off"},
                  {"Versus Human/CPU", "Versus Human/CPU"}};
    for (const Case& c : values) {
        menu_row_value_text(c.text, out, sizeof out);
        EXPECT_STREQ(out, c.shown);
    }
    // Set only after the English cases, since it turns title-casing off.
    port_settings.japanese = 1;
    menu_title_case("the game of life", out, sizeof out);
    EXPECT_STREQ(out, "the game of life") << "Japanese texts are left alone";
}

TEST_F(MenuList, StarsNeverSlide) {
    open_on(MENU_PAGE_DUMMY_SETTINGS);
    menu_state.item_count = 0;
    menu_add_item(MENU_ITEM_TRAINING_ROW, 0, "Stars", "★★☆☆☆☆☆☆", nullptr);
    menu_state.selection = 0;
    UiCanvas c = canvas();
    const double width =
        menu_draw_row_value(&c, &menu_state.items[0], 700, 500, 0xFFFFFF, 255, UI_SHADOW_DARK);
    // Eight stars of 17 units with seven gaps of 3 between them: 136 + 21 = 157.
    EXPECT_DOUBLE_EQ(width, 17 * 8 + 3 * 7);
    // Each quad is six vertices, so the x of the first vertex of every star quad gives its place.
    // Starting at a given vertex lets one drawing be told from an earlier one in the same list.
    auto stars = [&](int32_t from) {
        std::vector<float> xs;
        const UiDrawList& list = menu_draw_state.list;
        for (int32_t i = from; i < list.vertex_count; i += 6)
            if ((list.vertices[i].flags & UI_VERTEX_SHAPE_MASK) == UI_SHAPE_STAR)
                xs.push_back(list.vertices[i].x);
        return xs;
    };
    MenuListLayout L;
    menu_list_layout(&L, 0, 0, W, H);
    // The width check above has already drawn stars into this list, so it is started again before
    // they are counted.
    ui_list_begin(&menu_draw_state.list, W, H);
    menu_state.slide_row = 0;
    menu_state.slide_direction = 1;
    menu_state.slide_time = 0;
    menu_draw_list_row(&L, 0, 300);
    const std::vector<float> still = stars(0);
    ASSERT_EQ(still.size(), 8u);
    // The second drawing is appended, so its stars begin at this vertex.
    const int32_t after = menu_draw_state.list.vertex_count;
    // A change at this very moment is when a sliding value would still be on its way, so equal
    // places show that the stars ignore it.
    menu_state.slide_time = MenuTestInput::now; // a change just made
    menu_draw_list_row(&L, 0, 300);
    EXPECT_EQ(stars(after), still) << "stars are drawn where they stand, never sliding";
}

// Line breaking: Japanese closing marks never begin a line, English breaks at spaces.
TEST_F(MenuList, BreaksMoveBackBeforeClosingMarksAndNeverSplitAWord) {
    const wchar_t* japanese = L"あいうえ。かき";
    // The arguments are the text, its length, the line's start and the proposed break. Breaking at
    // 4 would begin the next line with the full stop, so the break moves to 3.
    EXPECT_EQ(menu_break_back(japanese, 7, 0, 4), 3) << "the kana before 。 goes down with it";
    EXPECT_EQ(menu_break_back(japanese, 7, 0, 5), 5);
    EXPECT_EQ(menu_break_back(japanese, 7, 0, 9), 9) << "at or past the end";
    const wchar_t* mixed = L"ab cdef";
    // Index 5 lies inside "cdef", so the break goes back to 3, just after the space.
    EXPECT_EQ(menu_break_back(mixed, 7, 0, 5), 3) << "not inside an ASCII word";
    const wchar_t* word = L"abcdefgh";
    // There is no space to go back to, so the break stays at 5 and the line still gets some text.
    EXPECT_EQ(menu_break_back(word, 8, 0, 5), 5) << "a word wider than the line is cut at the fill";
}

TEST_F(MenuList, WrappedLinesBreakAtTheSpaceBeforeTheWordThatOverflows) {
    UiCanvas c = canvas();
    // -1 measures up to the terminator. Taking widths from the font itself keeps the test
    // independent of its exact metrics.
    auto width_of = [&](const wchar_t* text) {
        return ui_text_width_wide(&c, 16, UI_STYLE_REGULAR, text, -1);
    };
    // The function returns the height used, at 1.4 times the text size for each line: 22.4 units
    // here.
    const double line = 1.4 * 16;
    const char* text = "alpha beta gamma";
    EXPECT_DOUBLE_EQ(menu_draw_wrapped_text(&c, 16, text, 700, 0, width_of(L"alpha beta gamma") + 1, 0, 0),
                     line);
    EXPECT_DOUBLE_EQ(menu_draw_wrapped_text(&c, 16, text, 700, 0, width_of(L"alpha beta ga"), 0, 0), 2 * line)
        << "the width ends inside gamma: two lines, broken at the space";
    // The three lines are "a", an empty one and "b".
    EXPECT_DOUBLE_EQ(menu_draw_wrapped_text(&c, 16, "  a\n\nb", 700, 0, 500, 0, 0), 3 * line)
        << "leading spaces skipped, two line feeds leave an empty line";
    EXPECT_DOUBLE_EQ(menu_draw_wrapped_text(&c, 16, "", 700, 0, 500, 0, 0), 0);
    std::string too_long(1023, 'a');
    // A text of 1023 letters is not laid out at all, so it takes no height.
    EXPECT_DOUBLE_EQ(menu_draw_wrapped_text(&c, 16, too_long.c_str(), 700, 0, 500, 0, 0), 0);
    // Drawing draws each line centred at its place.
    ui_list_begin(&menu_draw_state.list, W, H);
    UiCanvas d = canvas();
    // The last argument is 1 here to draw; the calls above pass 0 and use only the height.
    menu_draw_wrapped_text(&d, 16, text, 700, 100, width_of(L"alpha beta ga"), 0xFFFFFF, 1);
    EXPECT_GT(menu_draw_state.list.vertex_count, 0);
}

TEST_F(MenuList, AJapaneseSentenceKeepsItsFullStopWithItsLastKana) {
    port_settings.japanese = 1;
    UiCanvas c = canvas(1);
    // The fill ends just before 。: the line stops one kana earlier.
    const wchar_t* head = L"あいうえ";
    wchar_t folded[8];
    wcscpy(folded, head);
    // The width is measured on the folded text, so that it matches the form that is laid out.
    ui_fold_halfwidth(folded, 4);
    const double fits = ui_text_width_wide(&c, 16, UI_STYLE_REGULAR, folded, 4);
    const double line = 1.4 * 16;
    // The extra 0.01 lets the four kana fit but not the full stop. The break then moves back
    // before the last of them, and the second line takes that kana, the full stop and the rest.
    EXPECT_DOUBLE_EQ(menu_draw_wrapped_text(&c, 16, "あいうえ。か", 700, 0, fits + 0.01, 0, 0), 2 * line);
}

TEST_F(MenuList, RowsAndKeyHintsOfTheirPages) {
    open_on(MENU_PAGE_SETTINGS);
    EXPECT_EQ(menu_row_kind(&menu_state.items[index_of_kind(MENU_ITEM_OPTIONS)]), 1);
    open_on(MENU_PAGE_SOUND);
    EXPECT_EQ(menu_row_kind(&menu_state.items[0]), 2);
    open_on(MENU_PAGE_STATE_SLOTS);
    EXPECT_EQ(menu_row_kind(&menu_state.items[0]), 3);
    open_on(MENU_PAGE_OPTIONS);
    menu_state.ctx_options_screen = 1;
    // The option screen flag changes what the page offers, so the items are built again after it
    // is set.
    menu_build_items();
    KeyHint hint;
    ASSERT_EQ(menu_row_key_hint(&menu_state.items[index_of_kind(MENU_ITEM_ARCADE_RANKING)], &hint), 1);
    EXPECT_STREQ(hint.label, "Data Clear");
    EXPECT_STREQ(hint.key, "R");
    // The footers: page 0 over a fight offers Window off and Help.
    open_on(MENU_PAGE_SETTINGS);
    menu_state.ctx_training_fight = 1;
    KeyHint keys[MENU_FOOTER_KEYS];
    // The count must be exact, since only the entries it covers are filled in.
    ASSERT_EQ(menu_page_footer_keys(keys), 2);
    EXPECT_STREQ(keys[0].label, "Window off");
    EXPECT_STREQ(keys[0].key, "space");
    EXPECT_STREQ(keys[1].label, "Help");
}

TEST_F(MenuList, EveryListPageDrawsInBothLanguages) {
    for (int japanese : {0, 1}) {
        // Set before the page opens, so that its rows are built in the language they are drawn in.
        port_settings.japanese = japanese;
        for (int page : {MENU_PAGE_SETTINGS, MENU_PAGE_DISPLAY, MENU_PAGE_OPTIONS, MENU_PAGE_TRAINING_OPTIONS,
                         MENU_PAGE_SAVE_STATES, MENU_PAGE_STATE_SLOTS, MENU_PAGE_SOUND,
                         MENU_PAGE_GAME_OPTIONS, MENU_PAGE_REPLAY_OVERLAYS, MENU_PAGE_DELAY_SETTINGS,
                         MENU_PAGE_COUNTER_SKILL, MENU_PAGE_ANALOG_DEADZONES}) {
            SCOPED_TRACE(page);
            open_on(page);
            // The list starts empty for each page, so the count below belongs to that page alone.
            ui_list_begin(&menu_draw_state.list, W, H);
            menu_draw_list_page(0, 0, W, H);
            // At six vertices a quad, more than 60 means more than ten quads, so a page that draws
            // almost nothing fails.
            EXPECT_GT(menu_draw_state.list.vertex_count, 60);
        }
    }
}

} // namespace
