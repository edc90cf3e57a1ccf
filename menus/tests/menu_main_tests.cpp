// The main menu's tiles, kind choice, descriptions and hiding, and the random menu music.
#include "menus/tests/menu_fixture.h"

#include "lobby_pages/lobby_pages.h"
#include "menus/menu_game.h"
#include "menus/menu_main.h"
#include "online/online_menu.h"
#include "records_views.h"
#include "runtime/game.h"
#include "runtime/gmem_places.h"

#include <math.h>
#include <string.h>
#include <vector>

namespace {

// The screen position p's tile centre at scale s.
double centre_x(int p, double s) {
    return ((p - 2.5) * 158 + 640) * s;
}
double centre_y(int p, double s) {
    return (p % 2 == 0 ? 343 : 501) * s;
}
int quad_kind(const UiDrawList& l, int q) {
    return int(l.vertices[6 * q].flags & UI_VERTEX_SHAPE_MASK);
}
int quad_turned(const UiDrawList& l, int q) {
    for (int i = 0; i < 6; i++)
        if (fabs(l.vertices[6 * q + i].w - 1) > 1e-6) return 1;
    return 0;
}

// A tile as the list holds it: its diamond's quad and the letters' quads drawn after it (up to
// the next diamond), quad numbers in drawing order.
struct SeenTile {
    int diamond;
    std::vector<int> letters;
};
std::vector<SeenTile> seen_tiles(const UiDrawList& l) {
    std::vector<SeenTile> out;
    for (int q = 0; q < l.vertex_count / 6; q++) {
        const int kind = quad_kind(l, q);
        if (kind == UI_SHAPE_DIAMOND)
            out.push_back({q, {}});
        else if (kind == UI_SHAPE_LETTER && !out.empty())
            out.back().letters.push_back(q);
    }
    return out;
}
// The unturned tile whose diamond is centred on screen position p.
const SeenTile* flat_tile_at(const UiDrawList& l, const std::vector<SeenTile>& tiles, int p, double s) {
    for (const SeenTile& t : tiles) {
        const UiVertex& v = l.vertices[6 * t.diamond];
        if (!quad_turned(l, t.diamond) && fabs(v.x - v.u - centre_x(p, s)) < 0.01 &&
            fabs(v.y - v.v - centre_y(p, s)) < 0.01)
            return &t;
    }
    return nullptr;
}

class MenuMain : public MenuCanvasTest {
  protected:
    void SetUp() override {
        MenuCanvasTest::SetUp();
        menu_main_state = MenuMainState{};
        choosing = 1;
        saved_shown = menu_game_hooks.mode_select_shown;
        menu_game_hooks.mode_select_shown = [] { return choosing; };
        saved_rect = menu_game_hooks.game_picture_rect;
        picture_w = 1280, picture_h = 960;
        menu_game_hooks.game_picture_rect = [](int32_t* x, int32_t* y, int32_t* w, int32_t* h) {
            *x = *y = 0;
            *w = picture_w, *h = picture_h;
        };
        saved_layer = menu_game_hooks.set_placed_layer;
        layer_calls = 0;
        menu_game_hooks.set_placed_layer = [](int32_t n, UiDrawList*, int shown, int32_t, int32_t, int32_t) {
            layer_calls++;
            last_layer = n, last_shown = shown;
        };
    }
    void TearDown() override {
        menu_game_hooks.mode_select_shown = saved_shown;
        menu_game_hooks.set_placed_layer = saved_layer;
        menu_game_hooks.game_picture_rect = saved_rect;
        ui_free_list(&menu_main_state.list);
        MenuCanvasTest::TearDown();
    }
    GameStateView* game() { return view(game_state()); }
    void kind_choice(int open) {
        const int16_t word = int16_t(open);
        memcpy(game()->screen + 2, &word, 2);
    }
    // Frames of the menu until the label offsets are measured (the letters drawn at once).
    void frames_until_measured() {
        for (int i = 0; i < 50 && !menu_main_state.offsets_measured; i++) {
            menu_main_frame();
            while (ui_letters_waiting() > 0)
                ui_letters_work();
        }
        ASSERT_EQ(menu_main_state.offsets_measured, 1);
    }
    static inline int choosing, layer_calls, last_layer, last_shown, picture_w, picture_h;
    int (*saved_shown)(void) = nullptr;
    void (*saved_rect)(int32_t*, int32_t*, int32_t*, int32_t*) = nullptr;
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

TEST_F(MenuMain, TheChosenKindsGlowRampsOverTwelveFramesUnlessTheKindMoved) {
    game()->play_mode = 2; // VERSUS: the kinds on tiles 5, 3 and 4
    game()->team_mode = 1;
    kind_choice(1);
    auto smooth = [](double x) { return x * x * (3 - 2 * x); };
    for (int frame = 1; frame <= 50; frame++) {
        menu_main_update();
        const MenuMainTile& t = menu_main_state.tiles[3];
        const double g = frame <= 38 ? 0 : smooth((frame - 38) / 12.0);
        if (g > 0) {
            SCOPED_TRACE(frame);
            EXPECT_DOUBLE_EQ(t.glow, g);
            EXPECT_EQ(t.fill, ui_colour_lerp(0xBD9000, 0xFEC70A, g));
        }
    }
    EXPECT_DOUBLE_EQ(menu_main_state.tiles[3].glow, 1);
    game()->team_mode = 2; // the kind moves: its tile glows whole at once
    menu_main_update();
    EXPECT_DOUBLE_EQ(menu_main_state.tiles[4].glow, 1);
    EXPECT_EQ(menu_main_state.tiles[3].style, 0);
}

TEST_F(MenuMain, TheOnlinePagesHideItWhileTheirWhiteCoversItAndWhileTheyShow) {
    lobby_pages_reset_for_tests();
    online_menu.lobby_state = LOBBY_PAGE_HOME;
    EXPECT_EQ(menu_main_hidden_by_online(), 0) << "no online pages";
    lobby_page_enter(); // the fade to white before the pages
    ASSERT_EQ(lobby_white_fade.state, 1);
    for (int state : {0, 3, 4, 5}) {
        online_menu.lobby_state = state;
        EXPECT_EQ(menu_main_hidden_by_online(), 0) << "under the white fade's start, page state " << state;
    }
    online_menu.lobby_state = LOBBY_PAGE_SIGN_IN; // a form: the white hold ends at once
    while (lobby_white_fade.state == 1)
        lobby_page_fade_step();
    EXPECT_EQ(menu_main_hidden_by_online(), 1) << "white";
    lobby_page_fade_step();
    ASSERT_EQ(lobby_white_fade.state, 0);
    for (int state : {0, 1, 4, 5}) {
        online_menu.lobby_state = state;
        EXPECT_EQ(menu_main_hidden_by_online(), 1) << "the pages shown, page state " << state;
    }
    lobby_page_leave();
    EXPECT_EQ(menu_main_hidden_by_online(), 1) << "fading to white";
    while (lobby_white_fade.state == 3)
        lobby_page_fade_step();
    ASSERT_EQ(lobby_white_fade.state, 4);
    EXPECT_EQ(menu_main_hidden_by_online(), 0) << "the white clearing over the menu";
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

TEST_F(MenuMain, ATurningTileIsThePlainTileSeenThroughAPerspectiveTurn) {
    // VERSUS sits at screen position 2: with the kind choice open, positions 3, 4 and 5 turn to
    // the kinds 0, 1 and 2, each 6 frames after the one before.
    struct Turning {
        int position;
        const char* shown; // the old label in the first half of the turn, the new one after
    };
    struct Case {
        int frames;
        std::vector<Turning> turning;
    } cases[] = {
        {10, {{3, "ONLINE"}}},
        {20, {{3, "RATIO"}, {4, "OPTIONS"}, {5, "REPLAYS"}}},
        {30, {{4, "3 ON 3"}, {5, "SINGLE"}}},
    };
    const double s = 1, distance = 632 * sqrt(2.0), pi = 3.14159265358979323846;
    const UiFont font = ui_font(1, 54, 1);
    game()->play_mode = 2;
    game()->team_mode = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frames);
        choosing = 0;
        menu_main_frame(); // hidden: the choice starts closed
        choosing = 1;
        kind_choice(1);
        for (int i = 0; i < c.frames; i++)
            menu_main_frame();
        ASSERT_EQ(menu_main_state.counter, c.frames);
        const UiDrawList& l = menu_main_state.list;
        const std::vector<SeenTile> tiles = seen_tiles(l);
        int turned = 0;
        for (const SeenTile& t : tiles)
            turned += quad_turned(l, t.diamond);
        EXPECT_EQ(turned, int(c.turning.size()));
        for (const Turning& turn : c.turning) {
            SCOPED_TRACE(turn.shown);
            const int kind = turn.position - 3;
            const double x = std::min(1.0, std::max(0.0, (c.frames - 6.0 * kind - 6) / 20));
            const double t = x * x * (3 - 2 * x);
            const double angle = t < 0.5 ? pi * t : pi * (t - 1); // the new face reads the right way
            const double cx = centre_x(turn.position, s), cy = centre_y(turn.position, s);
            // Every corner of the diamond's quad (u, v from the tile's centre) turned about the
            // vertical axis and seen from the distance.
            const SeenTile* found = nullptr;
            for (const SeenTile& seen : tiles) {
                int matches = 0;
                for (int i = 0; i < 6; i++) {
                    const UiVertex& v = l.vertices[6 * seen.diamond + i];
                    const double depth = v.u * sin(angle), k = distance / (distance + depth);
                    matches += fabs(v.x - (cx + v.u * cos(angle) * k)) < 0.05 &&
                               fabs(v.y - (cy + v.v * k)) < 0.05 && fabs(v.w - 1 / k) < 1e-4;
                }
                if (matches == 6 && quad_turned(l, seen.diamond)) found = &seen;
            }
            ASSERT_NE(found, nullptr);
            // Its label turns with it, left to right on screen, with the letters of the label
            // shown.
            wchar_t wide[16];
            const int n = ui_utf8_to_wide(turn.shown, wide, 16);
            ui_list_begin(&list, 1280, 960);
            ui_draw_text_wide(&list, font, wide, n, 0, 0, ui_rgba(0xFFFFFF, 255), 5, ui_rgba(0, 255));
            size_t letters = 0;
            for (int q = 0; q < list.vertex_count / 6; q++)
                letters += quad_kind(list, q) == UI_SHAPE_LETTER;
            EXPECT_EQ(found->letters.size(), letters);
            ASSERT_GE(found->letters.size(), 2u);
            for (int q : found->letters)
                EXPECT_TRUE(quad_turned(l, q)) << q;
            EXPECT_LT(l.vertices[6 * found->letters.front()].x, l.vertices[6 * found->letters.back()].x);
        }
    }
}

TEST_F(MenuMain, PlainLabelsAreCentredOnTheirInkMovedLeftByAShareOfItsHeight) {
    picture_w = 3840, picture_h = 2880; // at scale 3 the move left is several pixels
    const double s = 3;
    game()->play_mode = 0; // ARCADE highlighted, the other five plain
    frames_until_measured();
    menu_main_frame();
    const UiDrawList& l = menu_main_state.list;
    const std::vector<SeenTile> tiles = seen_tiles(l);
    const UiFont font = ui_font(1, 162, 1);
    const char* const labels[6] = {"ARCADE", "TRAINING", "VERSUS", "ONLINE", "OPTIONS", "REPLAYS"};
    for (int p = 1; p < 6; p++) {
        SCOPED_TRACE(labels[p]);
        const SeenTile* tile = flat_tile_at(l, tiles, p, s);
        ASSERT_NE(tile, nullptr);
        ASSERT_FALSE(tile->letters.empty());
        // Where the label's pen started: its first letter against the same text drawn from (0, 0).
        wchar_t wide[16];
        const int n = ui_utf8_to_wide(labels[p], wide, 16);
        ui_list_begin(&list, picture_w, picture_h);
        ui_draw_text_wide(&list, font, wide, n, 0, 0, ui_rgba(0xFFFFFF, 255), 5 * s, ui_rgba(0, 255));
        int first = -1;
        for (int q = 0; q < list.vertex_count / 6 && first < 0; q++)
            if (quad_kind(list, q) == UI_SHAPE_LETTER) first = q;
        ASSERT_GE(first, 0);
        const double pen_x = l.vertices[6 * tile->letters.front()].x - list.vertices[6 * first].x;
        const double pen_y = l.vertices[6 * tile->letters.front()].y - list.vertices[6 * first].y;
        UiRect ink = {};
        ui_text_ink_rect(font, wide, n, 0, &ink);
        ASSERT_GT(ink.bottom - ink.top, 40);
        const double ink_middle = pen_x + (ink.left + ink.right) / 2.0;
        EXPECT_NEAR(ink_middle, centre_x(p, s) - 0.03 * (ink.bottom - ink.top), 1.0);
        // Across it is the ink that is centred, not the advance.
        const double advance_centred = centre_x(p, s) - ui_text_advance(font, wide, n) / 2;
        EXPECT_GT(fabs(pen_x - advance_centred), 1.0);
        // Down, the capitals' middle on the tile's centre line, at a whole pixel.
        EXPECT_EQ(pen_y, floor(centre_y(p, s) + menu_main_state.label_offset[0] -
                               ui_font_line_height(font) / 2.0 + 0.5));
    }
}

TEST_F(MenuMain, TheCornerIsASlantedAntiAliasedBlackPicture) {
    for (double s : {0.5, 1.0, 1.125, 2.25}) {
        SCOPED_TRACE(s);
        int32_t rect[4];
        const int count = menu_main_corner_pixels(s, rect, nullptr, 0);
        EXPECT_EQ(rect[1], lround(914 * s));
        EXPECT_EQ(rect[2], lround(1174 * s));
        EXPECT_EQ(rect[3], lround(938 * s));
        const int w = rect[2] - rect[0], h = rect[3] - rect[1];
        ASSERT_EQ(count, w * h);
        std::vector<uint32_t> pixels(size_t(count), 0xDEADBEEFu);
        ASSERT_EQ(menu_main_corner_pixels(s, rect, pixels.data(), count), count);
        for (int j = 0; j < h; j++) {
            // The edge at the row's middle; it leans 0.75 of a pixel right a pixel down.
            const double edge = 988 * s + (rect[1] + j + 0.5 - 914 * s) * 0.75;
            double area = 0;
            for (int i = 0; i < w; i++) {
                const uint32_t a = pixels[size_t(j * w + i)] >> 24, x = uint32_t(rect[0] + i);
                EXPECT_EQ(pixels[size_t(j * w + i)] & 0xFFFFFF, 0u) << "black";
                if (x + 1 <= edge - 0.5) {
                    EXPECT_EQ(a, 0u) << i << "," << j;
                }
                if (x >= edge + 0.5) {
                    EXPECT_EQ(a, 255u) << i << "," << j;
                }
                area += a / 255.0;
            }
            // Anti-aliased: each row covers exactly its share right of the slant.
            EXPECT_NEAR(area, rect[2] - edge, 0.02) << j;
        }
        EXPECT_EQ(menu_main_corner_pixels(s, rect, pixels.data(), count - 1), 0) << "too small a buffer";
    }
    // The frame draws it at the box's lower right from its own uploaded pixels, and makes it
    // again for a new size.
    for (int height : {960, 480}) {
        SCOPED_TRACE(height);
        picture_w = height * 4 / 3, picture_h = height;
        ui_recorder.calls.clear();
        menu_main_frame();
        int32_t rect[4];
        const int count = menu_main_corner_pixels(height / 960.0, rect, nullptr, 0);
        std::vector<uint32_t> pixels((size_t)count);
        menu_main_corner_pixels(height / 960.0, rect, pixels.data(), count);
        auto uploads = [&] {
            int n = 0;
            for (const UiTextureCall& call : calls_of('u'))
                n += call.w == rect[2] - rect[0] && call.h == rect[3] - rect[1] && call.pixels == pixels;
            return n;
        };
        EXPECT_EQ(uploads(), 1);
        const UiDrawList& l = menu_main_state.list;
        int drawn = 0;
        for (int q = 0; q < l.vertex_count / 6; q++) {
            const UiVertex* v = l.vertices + 6 * q;
            drawn += quad_kind(l, q) == UI_SHAPE_PICTURE && v[0].x == rect[0] && v[0].y == rect[1] &&
                     v[2].x == rect[2] && v[2].y == rect[3];
        }
        EXPECT_EQ(drawn, 1);
        menu_main_frame();
        EXPECT_EQ(uploads(), 1) << "kept while the size stays";
    }
    // Too wide for the sheet it needs a texture of its own: one that cannot be had is logged
    // once and not asked for again at that size.
    picture_w = 3840, picture_h = 2880;
    ui_recorder.create_fails = 1;
    ui_recorder.calls.clear();
    for (int i = 0; i < 3; i++)
        menu_main_frame();
    int own = 0;
    for (const UiTextureCall& call : calls_of('c'))
        own += call.id != 0;
    EXPECT_EQ(own, 1);
    EXPECT_EQ(menu_main_state.corner, 0);
    EXPECT_EQ(log.count("main menu: the corner picture could not be made at 3840 x 2880"), 1);
}

TEST_F(MenuMain, TheLabelOffsetsAreMeasuredAndLoggedOnceASize) {
    frames_until_measured();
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
    void (*saved)(int) = menu_game_hooks.music_play;
    menu_game_hooks.music_play = [](int track) { played = track; };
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
    menu_game_hooks.music_play = saved;
}

} // namespace
