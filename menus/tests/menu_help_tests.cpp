// The HELP page's panel and its own translations, and the confirmation card.
#include "menus/tests/menu_fixture.h"

#include <math.h>

namespace {

// Checks the HELP panel and the confirmation card by asking their layout functions for positions,
// then drawing them and seeing that vertices appear. Positions are in design units, centred on x
// 720 and in a height of 1080, whatever the window size. Each case opens its page first and only
// then sets the state it needs, because opening builds the page's items.
class MenuHelp : public MenuCanvasTest {};

TEST_F(MenuHelp, TheReplayHelpHasNoControlsColumn) {
    struct Case {
        int replay, sections;
        double width;
    } cases[] = {{0, 3, 1140}, {1, 2, 805.25}};
    for (const Case& c : cases) {
        open_on(MENU_PAGE_HELP);
        menu_state.ctx_replay = c.replay;
        MenuHelpLayout L;
        menu_help_layout(&L);
        EXPECT_EQ(L.sections, c.sections);
        EXPECT_DOUBLE_EQ(L.width, c.width);
        // A width of 1140 puts the left edge at 150, and 805.25 puts it at 317.375.
        EXPECT_DOUBLE_EQ(L.x, 720 - c.width / 2);
        // MARKS is the taller section: 4 plain rows, 3 with a second label, 2 of two rows.
        const double marks = (4 * 1250 + 3 * 1750 + 2 * 2000) * (220.0 / 7.0) / 1000;
        // The rows come to 14250 * (220 / 7) / 1000, about 447.86, so the panel is about 598.86
        // high in both cases and its top is floor(240.57) = 240.
        EXPECT_NEAR(L.height, marks + 151, 1e-9);
        EXPECT_EQ(L.y, floor((1080 - L.height) / 2));
        EXPECT_DOUBLE_EQ(L.section_x[1] - L.section_x[0], 394.5);
        menu_draw_help_page(0, 0, W, H);
        EXPECT_GT(menu_draw_state.list.vertex_count, 0);
    }
}

TEST_F(MenuHelp, TheLabelsComeFromThePagesOwnTableInJapanese) {
    struct Case {
        const char* english;
        const char* japanese;
    } cases[] = {{"COLORS", "カラー"},
                 {"Frozen", "停止"},
                 {"Startup affected by Frame Skip", "フレームスキップで発生が変わる"},
                 {"Dummy Movement", "ダミー移動"},
                 {"HELP", "HELP"}}; // the title is not the page's: it goes through the menu's table
    for (const Case& c : cases) {
        port_settings.japanese = 0;
        EXPECT_STREQ(menu_help_translate(c.english), c.english);
        port_settings.japanese = 1;
        EXPECT_STREQ(menu_help_translate(c.english), c.japanese);
    }
    // The last loop pass left the language on Japanese, so this draws the translated page; the
    // fixture's teardown sets it back.
    open_on(MENU_PAGE_HELP);
    menu_draw_help_page(0, 0, W, H);
    EXPECT_GT(menu_draw_state.list.vertex_count, 0);
}

TEST_F(MenuHelp, TheCardFitsItsQuestionAndButtons) {
    struct Case {
        int state, items, height;
        const char* heading;
        const char* second;
    } cases[] = {
        {MENU_CONFIRM_UPDATE_FOUND, 2, 184, "Update found.", "Want to update?"},
        {MENU_CONFIRM_QUIT, 2, 152, "Quit the game?", ""},
        {MENU_CONFIRM_NO_UPDATES, 0, 152, "No updates found.", ""},
        {MENU_CONFIRM_QUIT, 3, 152, "Quit the game?", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.heading);
        open_on(MENU_PAGE_CONFIRM);
        menu_state.confirm_state = c.state;
        // The built items are dropped so that the case alone sets the button count, which follows
        // the items and not the question: QUIT appears with two and with three.
        menu_state.item_count = 0;
        for (int i = 0; i < c.items; i++)
            menu_add_item(MENU_ITEM_YES, i, "Yes", nullptr, "");
        MenuCardLayout L;
        menu_confirmation_layout(&L);
        EXPECT_STREQ(L.heading, c.heading);
        EXPECT_STREQ(L.second, c.second);
        EXPECT_EQ(L.height, c.height);
        EXPECT_EQ(L.y, floor((1080 - c.height) / 2.0));
        EXPECT_EQ(L.buttons, c.items > 0 ? c.items : 1) << "no items: one OK button";
        EXPECT_GE(L.width, 400);
        // Two buttons need 300 + 34 + 66 = 400, just the least width, so only a third makes this
        // bound exceed it.
        EXPECT_GE(L.width, 150 * L.buttons + 34 * (L.buttons - 1) + 66);
        // A second line moves the buttons down by 32, as much as it adds to the height (184
        // against 152).
        EXPECT_DOUBLE_EQ(L.buttons_top, L.y + (c.second[0] ? 118 : 86));
        EXPECT_DOUBLE_EQ(L.zoom, 1.25);
        menu_draw_confirmation(0, 0, W, H);
        EXPECT_GT(menu_draw_state.list.vertex_count, 0);
    }
    // This relies on the state left by the last case, QUIT with three items, so that case must
    // stay last. The bound is 584.
    MenuCardLayout L;
    menu_confirmation_layout(&L);
    EXPECT_GE(L.width, 150 * 3 + 68 + 66) << "three buttons";
}

} // namespace
