// The menu's frame drawing: when it draws, its opening and closing fades, the letters' wait,
// the ghosts of pages just left and the card leaving over a page.
#include "menus/tests/menu_fixture.h"

#include <math.h>

#include <algorithm>

#include "draw/renderer.h"
#include "lobby_pages/lobby_pages.h"

namespace {

const int W = 640, H = 480;

class MenuDraw : public MenuTest {
  protected:
    void SetUp() override {
        MenuTest::SetUp();
        ui_letters_frame_begin(0); // letters are made at once unless a test defers them
        paint_set_window_layer(&menu_draw_state.list, 1);
    }
    void TearDown() override {
        paint_set_layer_pictures(-1, nullptr, nullptr, nullptr, nullptr);
        paint_set_window_layer(nullptr, 0);
        ui_letters_frame_begin(1);
        MenuTest::TearDown();
    }
    // One refresh: the clock moves 16 ms and the menu's list is asked for.
    UiDrawList* refresh(int width = W, int height = H) {
        advance_ms(16);
        return menu_draw_frame(width, height);
    }
    int active_ghosts() const {
        int n = 0;
        for (const MenuGhostSlot& g : menu_draw_state.ghosts)
            n += g.active;
        return n;
    }
    // Letters asked for from now on wait for later passes.
    void defer_letters() {
        UiTestClock::install(5.0); // every reading of the letters' clock is 5 ms later: the budget is gone
        ui_letters_frame_begin(1);
    }
};

TEST_F(MenuDraw, AnUnchangedMenuIsNotDrawnAgain) {
    menu_open_pause();
    UiDrawList* first = refresh();
    ASSERT_NE(first, nullptr);
    advance_ms(500); // past the opening fade
    refresh();
    const int32_t vertices = menu_draw_state.list.vertex_count;
    const uint32_t generation = menu_draw_state.list.generation;
    menu_draw_state.list.vertex_count = vertices; // as drawn
    EXPECT_EQ(menu_draw_state.animating, 0);
    menu_draw_state.list.split = -7; // a mark a new drawing would put back
    refresh();
    EXPECT_EQ(menu_draw_state.list.split, -7) << "the list was handed over untouched";
    menu_state.redraw = 1;
    refresh();
    EXPECT_NE(menu_draw_state.list.split, -7);
    EXPECT_EQ(menu_draw_state.list.generation, generation);
    EXPECT_EQ(menu_state.redraw, 0);
}

TEST_F(MenuDraw, AWindowBelowSixtyFourPixelsShowsNoMenuAndClearsTheGhosts) {
    open_on(MENU_PAGE_SETTINGS);
    refresh();
    advance_ms(300);
    refresh();
    menu_set_page(MENU_PAGE_OPTIONS, 0);
    menu_state.redraw = 1; // as a handled press sets it
    EXPECT_EQ(active_ghosts(), 1);
    refresh();
    float blur, offset, opacity;
    EXPECT_NE(paint_layer_picture(0, &blur, &offset, &opacity), nullptr) << "the ghost is handed to paint";
    EXPECT_EQ(refresh(63, H), nullptr);
    EXPECT_EQ(active_ghosts(), 0);
    EXPECT_EQ(paint_layer_picture(0, &blur, &offset, &opacity), nullptr);
    EXPECT_EQ(menu_state.crossfade_time, 0u);
    EXPECT_EQ(refresh(W, 63), nullptr);
}

TEST_F(MenuDraw, ReopeningDuringTheCloseFadesOnFromThereAndLaterStartsAfresh) {
    open_on(MENU_PAGE_SETTINGS);
    refresh();
    advance_ms(300);
    refresh();
    EXPECT_DOUBLE_EQ(menu_draw_state.opacity, 1.0);
    menu_back_or_close(0);
    advance_ms(84); // refresh adds 16: 100 ms after the close
    refresh();
    const double reached = menu_draw_state.opacity;
    EXPECT_NEAR(reached, 1 - 100.0 / 180, 1e-9);
    menu_open_pause();
    refresh();
    EXPECT_DOUBLE_EQ(menu_draw_state.start_opacity, reached);
    ASSERT_NE(menu_draw_state.list.kept, nullptr);
    EXPECT_GT(menu_draw_state.list.kept->vertex_count, 0) << "the kept copy stays";

    // Closed for more than 180 ms: the fade starts at 0 and nothing older stands in.
    menu_back_or_close(0);
    advance_ms(200);
    EXPECT_EQ(refresh(), nullptr);
    menu_open_pause();
    defer_letters();
    menu_state.page = MENU_PAGE_SOUND; // a page whose letters are not in the sheet yet
    port_settings.japanese = 1;
    refresh();
    EXPECT_DOUBLE_EQ(menu_draw_state.start_opacity, 0.0);
    EXPECT_GT(menu_draw_state.list.missing_letters, 0);
    EXPECT_EQ(ui_list_to_draw(&menu_draw_state.list), nullptr)
        << "no older content while letters are missing";
}

TEST_F(MenuDraw, MissingLettersHoldTheFadeIn) {
    defer_letters();
    menu_open_pause();
    double most = 0;
    for (int f = 0; f < 20; f++) {
        refresh();
        ASSERT_GT(menu_draw_state.list.missing_letters, 0);
        most = menu_draw_state.opacity > most ? menu_draw_state.opacity : most;
    }
    EXPECT_LT(most, 16.0 / 180 + 1e-9) << "the fade-in waits for the letters";
    UiTestClock::uninstall();
    while (ui_letters_waiting() > 0)
        ui_letters_work();
    refresh();
    EXPECT_EQ(menu_draw_state.list.missing_letters, 0);
    advance_ms(200);
    refresh();
    EXPECT_DOUBLE_EQ(menu_draw_state.opacity, 1.0);
}

TEST_F(MenuDraw, TheOnlineAndReplaysPagesSwitchWithoutTheFades) {
    const uint32_t online_frames = lobbypage_frame_record.frames;
    for (int page : {MENU_PAGE_ONLINE, MENU_PAGE_REPLAYS}) {
        SCOPED_TRACE(page);
        menu_open(page);
        refresh();
        if (page == MENU_PAGE_REPLAYS) {
            EXPECT_GT(menu_draw_state.list.command_count, 0) << "the page drew itself";
        }
        EXPECT_DOUBLE_EQ(menu_draw_state.opacity, 1.0) << "no opening fade";
        menu_back_or_close(0);
        EXPECT_EQ(menu_needs_drawing(), 0) << "no closing fade";
        EXPECT_EQ(refresh(), nullptr);
    }
    EXPECT_EQ(lobbypage_frame_record.frames, online_frames + 1) << "the online page drew itself once";
    // Switching to and from them keeps no ghost.
    open_on(MENU_PAGE_SETTINGS);
    refresh();
    menu_state.ctx_online_pages = 1;
    menu_set_page(MENU_PAGE_ONLINE, 0);
    menu_set_page(MENU_PAGE_SETTINGS, 0);
    EXPECT_EQ(active_ghosts(), 0);
    EXPECT_EQ(menu_state.crossfade_time, 0u);
}

TEST_F(MenuDraw, AFifthSwitchWithinTheGhostsLifeReusesTheOldest) {
    open_on(MENU_PAGE_SETTINGS);
    refresh();
    const int pages[5] = {MENU_PAGE_OPTIONS, MENU_PAGE_SOUND, MENU_PAGE_DISPLAY, MENU_PAGE_GAME_OPTIONS,
                          MENU_PAGE_REPLAY_OVERLAYS};
    for (int page : pages) {
        menu_set_page(page, 0);
        menu_state.redraw = 1; // as a handled press sets it
        refresh();
    }
    EXPECT_EQ(active_ghosts(), 4);
    std::vector<int> shown;
    for (const MenuGhostSlot& g : menu_draw_state.ghosts)
        shown.push_back(g.page);
    std::sort(shown.begin(), shown.end());
    EXPECT_EQ(shown, (std::vector<int>{MENU_PAGE_DISPLAY, MENU_PAGE_OPTIONS, MENU_PAGE_SOUND,
                                       MENU_PAGE_GAME_OPTIONS}))
        << "the oldest (SETTINGS) was reused for the fifth";
    // Ghosts slide down up to 10 design units and fade out over 260 ms, the newest on top.
    float blur = 1, offset = 0, opacity = 0;
    ASSERT_NE(paint_layer_picture(0, &blur, &offset, &opacity), nullptr);
    EXPECT_EQ(blur, 0.0f) << "a ghost never blurs";
    EXPECT_GT(offset, 0.0f);
    EXPECT_LE(offset, float(H * 10.0 / 1080));
    float newest_offset = 0;
    ASSERT_NE(paint_layer_picture(3, &blur, &newest_offset, &opacity), nullptr);
    EXPECT_LT(newest_offset, offset) << "the oldest first, the newest (least moved) last";
    advance_ms(300);
    refresh();
    EXPECT_EQ(active_ghosts(), 0);
    EXPECT_EQ(paint_layer_picture(0, &blur, &offset, &opacity), nullptr);
}

TEST_F(MenuDraw, ALeavingCardSlidesDownAndFadesAndCounterSkillHasNoCrossFade) {
    // The card alone, its entrance over (the card's own drawing is the list's last part).
    open_on(MENU_PAGE_CONFIRM);
    menu_state.confirm_state = MENU_CONFIRM_QUIT;
    menu_state.card_open_time = 0;
    refresh();
    advance_ms(300);
    menu_state.redraw = 1;
    refresh();
    const UiDrawList& list = menu_draw_state.list;
    std::vector<UiVertex> alone(list.vertices, list.vertices + list.vertex_count);
    // Leaving it for page 0: 85 ms later the card is drawn over the new page, lower and fading.
    menu_set_page(MENU_PAGE_SETTINGS, 0);
    menu_state.redraw = 1;
    EXPECT_EQ(menu_state.card_prev_page, MENU_PAGE_CONFIRM);
    advance_ms(69);
    refresh();
    const int32_t with_card = list.vertex_count;
    const double e = ui_ease_out(85.0 / 170);
    MenuListLayout card;
    menu_state.page = MENU_PAGE_CONFIRM;
    menu_build_items();
    menu_list_layout(&card, 0, 0, W, H);
    menu_state.page = MENU_PAGE_SETTINGS;
    const double shift = floor(10 * e * card.canvas.scale + 0.5);
    // The card's quads are the last ones: the same shapes, lower by the shift.
    const int32_t n = 12;
    ASSERT_GE(list.vertex_count, n);
    for (int32_t i = 1; i <= n; i++) {
        const UiVertex& now = list.vertices[list.vertex_count - i];
        const UiVertex& then = alone[alone.size() - size_t(i)];
        EXPECT_NEAR(now.y - then.y, shift, 0.51) << i;
        EXPECT_EQ(now.x, then.x);
    }
    advance_ms(200);
    menu_state.redraw = 1;
    refresh();
    EXPECT_LT(list.vertex_count, with_card) << "gone after 170 ms";

    // From the card to COUNTER SKILL: a card enters, none leaves.
    open_on(MENU_PAGE_CONFIRM);
    menu_set_page(MENU_PAGE_COUNTER_SKILL, 0);
    EXPECT_EQ(menu_state.card_close_time, 0u);
    EXPECT_NE(menu_state.card_open_time, 0u);
}

TEST_F(MenuDraw, TheVeilIsToldApartFromThePageAbove) {
    open_on(MENU_PAGE_SOUND);
    refresh();
    EXPECT_EQ(menu_draw_state.list.split, 6) << "the veil's one quad";
    EXPECT_GT(menu_draw_state.list.vertex_count, 6);
}

TEST_F(MenuDraw, TheWindowOffHintFadesInAndAnyPressShowsTheMenuAgain) {
    open_on(MENU_PAGE_SETTINGS);
    menu_state.ctx_training_fight = 1;
    frame(0);
    press(RAW_SPACE);
    ASSERT_EQ(menu_state.window_off, 1);
    refresh();
    EXPECT_GT(menu_draw_state.list.vertex_count, 6) << "the dimming and the hint";
    EXPECT_EQ(menu_draw_state.list.split, 0) << "no veil: the page is not drawn";
    EXPECT_EQ(menu_is_closing(), 0);
}

TEST_F(MenuDraw, TheChosenReplayIsTakenOnce) {
    snprintf(replay_page.chosen, sizeof replay_page.chosen, "%s", "replays\\one.rpl");
    const char* chosen = menu_take_chosen_replay();
    ASSERT_NE(chosen, nullptr);
    EXPECT_STREQ(chosen, "replays\\one.rpl");
    EXPECT_EQ(menu_take_chosen_replay(), nullptr);
}

// Drawing the menu ahead draws every page and puts the menu's state and language back.
TEST_F(MenuDraw, DrawingAheadLeavesTheMenuAsItWas) {
    menu_connect();
    ui_menu_ahead_reset_for_tests();
    port_settings.japanese = 0;
    open_on(MENU_PAGE_SOUND);
    menu_state.open = 0; // closed on SOUND, its fourth row selected
    menu_state.selection = 3;
    int steps = 0;
    while (ui_menu_letters_ahead(W, H) && steps < 2000) {
        while (ui_letters_waiting() > 0)
            ui_letters_work();
        steps++;
    }
    EXPECT_GT(steps, 40);
    EXPECT_LT(steps, 2000);
    EXPECT_EQ(menu_state.open, 0);
    EXPECT_EQ(menu_state.page, MENU_PAGE_SOUND);
    EXPECT_EQ(menu_state.selection, 3);
    EXPECT_STREQ(menu_state.items[0].label, "Music volume");
    EXPECT_EQ(port_settings.japanese, 0);
    EXPECT_EQ(menu_draw_state.list.vertex_count, 0) << "the menu's own list untouched";
    ui_set_menu_ahead_hooks(nullptr);
}

} // namespace
