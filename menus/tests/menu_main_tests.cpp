// The main menu's tiles, kind choice, descriptions and hiding, and the random menu music.
#include "menus/tests/menu_fixture.h"

#include "menus/menu_game.h"
#include "menus/menu_main.h"
#include "records_views.h"
#include "runtime/game.h"
#include "runtime/gmem_places.h"

#include <string.h>

namespace {

class MenuMain : public MenuCanvasTest {
  protected:
    void SetUp() override {
        MenuCanvasTest::SetUp();
        menu_main_state = MenuMainState{};
        choosing = 1;
        saved_shown = menu_game.mode_select_shown;
        menu_game.mode_select_shown = [] { return choosing; };
        saved_layer = menu_game.set_placed_layer;
        layer_calls = 0;
        menu_game.set_placed_layer = [](int32_t n, UiDrawList*, int shown, int32_t, int32_t, int32_t) {
            layer_calls++;
            last_layer = n, last_shown = shown;
        };
    }
    void TearDown() override {
        menu_game.mode_select_shown = saved_shown;
        menu_game.set_placed_layer = saved_layer;
        MenuCanvasTest::TearDown();
    }
    GameStateView* game() { return view(game_state()); }
    void kind_choice(int open) {
        const int16_t word = int16_t(open);
        memcpy(game()->screen + 2, &word, 2);
    }
    static inline int choosing, layer_calls, last_layer, last_shown;
    int (*saved_shown)(void) = nullptr;
    void (*saved_layer)(int32_t, UiDrawList*, int, int32_t, int32_t, int32_t) = nullptr;
};

TEST_F(MenuMain, EachPlayModeHighlightsItsTileAndDescription) {
    struct Case {
        int play_mode, tile, row;
    } cases[] = {{0, 0, 0}, {2, 1, 2}, {3, 2, 3}, {8, 3, 8}, {7, 4, 7},
                 {5, 5, 5}, {1, 0, 0}, {4, 0, 0}, {6, 0, 0}}; // Survival, Groove Edit, Color Edit: ARCADE
    for (const Case& c : cases) {
        SCOPED_TRACE(c.play_mode);
        game()->play_mode = uint8_t(c.play_mode);
        kind_choice(0);
        ASSERT_EQ(menu_main_update(), 1);
        EXPECT_EQ(menu_main_state.last_tile, c.tile);
        EXPECT_EQ(menu_main_state.tiles[c.tile].style, 2);
        EXPECT_EQ(menu_main_state.tiles[c.tile].fill, 0xFEC70Au);
        EXPECT_EQ(menu_main_state.row, c.row);
        for (int t = 0; t < 6; t++)
            if (t != c.tile) {
                EXPECT_EQ(menu_main_state.tiles[t].style, 0) << t;
            }
    }
}

TEST_F(MenuMain, TheKindChoiceRunsBackTwiceAsFastAsItOpened) {
    game()->play_mode = 2; // VERSUS
    game()->team_mode = 1;
    kind_choice(1);
    for (int i = 0; i < 10; i++)
        menu_main_update();
    EXPECT_EQ(menu_main_state.counter, 10);
    EXPECT_EQ(menu_main_state.last_kind, 1);
    EXPECT_EQ(menu_main_state.row, 2) << "below 16 frames the mode's row";
    kind_choice(0);
    for (int i = 0; i < 5; i++)
        menu_main_update();
    EXPECT_EQ(menu_main_state.counter, 0) << "down by 2 a frame";
    // Held open: the counter stops at 50, the kinds' tiles turned and the kind's row shown.
    kind_choice(1);
    for (int i = 0; i < 60; i++)
        menu_main_update();
    EXPECT_EQ(menu_main_state.counter, 50);
    EXPECT_EQ(menu_main_state.row, 10);
    // VERSUS sits at screen position 2: positions 3-5 host the kinds (tiles 5, 3, 4).
    EXPECT_EQ(menu_main_state.tiles[5].label, 6);
    EXPECT_EQ(menu_main_state.tiles[3].label, 7);
    EXPECT_EQ(menu_main_state.tiles[4].label, 8);
    EXPECT_EQ(menu_main_state.tiles[3].style, 2) << "the chosen kind glows";
    EXPECT_EQ(menu_main_state.tiles[5].style, 0);
    // A choice on a tile other than ARCADE or VERSUS never opens.
    game()->play_mode = 3;
    menu_main_update();
    EXPECT_EQ(menu_main_state.counter, 48);
}

TEST_F(MenuMain, ItHidesOnceWhenTheGameLeavesItsModeSelect) {
    menu_main_frame();
    EXPECT_EQ(last_layer, 13);
    EXPECT_EQ(last_shown, 1);
    const int before = layer_calls;
    choosing = 0;
    menu_main_frame();
    menu_main_frame();
    EXPECT_EQ(layer_calls, before + 1) << "hidden once";
    EXPECT_EQ(last_shown, 0);
    EXPECT_EQ(log.count("main menu: 1 frames drawn"), 1);
    EXPECT_EQ(menu_main_state.counter, 0);
    EXPECT_EQ(menu_main_state.last_tile, -1);
}

TEST_F(MenuMain, TheGamesFadeRequestTintsTheWholeMenu) {
    struct Case {
        int32_t count, kind;
        uint32_t colour, tint;
    } cases[] = {
        {1, 0, 0x80FFFFFF, 0x80FFFFFF}, {5, 3, 0xFF102030, 0xFF102030}, // fades: the colour and its alpha
        {0, 0, 0xFF000000, 0},          {1, 4, 0xFF000000, 0},          // no request, not a fade kind
        {1, -1, 0xFF000000, 0},         {1, 2, 0x00FFFFFF, 0},          // no alpha: untinted
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.colour);
        uint8_t request[12];
        memcpy(request, &c.count, 4);
        memcpy(request + 4, &c.kind, 4);
        memcpy(request + 8, &c.colour, 4);
        memcpy(gmem_port_request(), request, sizeof request);
        menu_main_frame();
        EXPECT_EQ(menu_main_state.list.tint, c.tint);
    }
    memset(gmem_port_request(), 0, 12);
}

TEST_F(MenuMain, TheLabelOffsetsAreMeasuredAndLoggedOnceASize) {
    for (int i = 0; i < 50 && !menu_main_state.offsets_measured; i++) {
        menu_main_frame();
        while (ui_letters_waiting() > 0)
            ui_letters_work();
    }
    ASSERT_EQ(menu_main_state.offsets_measured, 1);
    menu_main_frame();
    EXPECT_EQ(log.count("main menu: drawn at "), 1) << "once a size";
    // The two letterings are one face at 54 and 66: their offsets scale with them.
    const double o54 = menu_main_state.label_offset[0], o66 = menu_main_state.label_offset[1];
    EXPECT_NEAR(o66, o54 * 66 / 54, 1.5);
    char line[96];
    snprintf(line, sizeof line, "(the words %.1f and %.1f lower)", o54, o66);
    EXPECT_EQ(log.count(line), 1) << line;
}

TEST_F(MenuMain, PrepareLogsItsTimeAndTheVersionLine) {
    menu_main_prepare();
    EXPECT_EQ(log.count("main menu: made ready in "), 1);
    char text[64];
    menu_main_version_text("", text, sizeof text);
    EXPECT_STREQ(text, "Test build");
    menu_main_version_text("2026.12.07.2", text, sizeof text);
    EXPECT_STREQ(text, "Ver. 2026.12.07.2");
    const char* lines[2];
    menu_main_description(2, 1, lines);
    EXPECT_STREQ(lines[0], "Play a head-to-head battle between") << "no game row here: the English";
    menu_main_description(5, 1, lines);
    EXPECT_STREQ(lines[0], "グローバルロビーに参加して、");
    EXPECT_EQ(ui_colour_lerp(0xBD9000, 0xFEC70A, 0.5), 0xDEAC05u);
}

TEST_F(MenuMain, TheRandomPickAdvancesWithTheMusicOff) {
    static int played;
    played = -1;
    void (*saved)(int) = menu_game.music_play;
    menu_game.music_play = [](int track) { played = track; };
    settings()->music = 0;
    menu_music_seed_for_tests(12345, -1);
    int last = -1;
    for (int i = 0; i < 50; i++) {
        const int track = menu_play_random_music();
        EXPECT_NE(track, last);
        EXPECT_NE(track, 8) << "track 8 is never picked";
        EXPECT_GE(track, 0);
        EXPECT_LE(track, 11);
        last = track;
    }
    EXPECT_EQ(played, -1) << "music off: nothing started";
    settings()->music = 1;
    const int track = menu_play_random_music();
    EXPECT_NE(track, last);
    EXPECT_EQ(played, track);
    menu_game.music_play = saved;
}

} // namespace
