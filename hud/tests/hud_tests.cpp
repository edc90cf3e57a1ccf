// The HUD's driver: the slots' redraw rule, the corner panel's banner and the FPS counter.
#include "ui/tests/ui_fixture.h"
#include "base/cfg.h"
#include "hud/hud.h"
#include "hud/hud_game.h"
#include "lobby_pages/lobby_ui.h"
#include "menus/menu_state.h"
#include "online/online_menu.h"

#include <math.h>
#include <stdio.h>
#include <string.h>
#include <string>
#include <vector>

namespace {

// A small stand-in of the game's records the rank panel reads.
struct FakeGame {
    // Raw records read by byte offset, with one fighter block per side. The highest offset the
    // tests write, 0x625 = 1573, still lies within a block's 1712 bytes.
    uint8_t state[512], battle[512], fighters[2][1712], damage[4096];
    // The level last passed to the cpu_wait_frames hook. -1 means the hook was not called since
    // the value was last set back.
    int wait_level = -1;
};
// Global because the hook lambdas capture nothing and can reach the records only this way.
FakeGame g_game;

// One call of a layer hook. A false list stands for a null draw list, which is how a layer is
// hidden.
struct LayerCall {
    int slot; // -1 the corner layer
    bool list;
    int shown;
};
// Both layer hooks append here in call order, so a test can tell what was drawn first and what was
// hidden after it.
std::vector<LayerCall> g_calls;

// Puts recording hooks in place of the real layers, so tests judge the HUD by which layers it sets
// or hides rather than by pixels. Tests clear g_calls before a step whose calls they want to count
// alone.
class Hud : public UiTest {
  protected:
    void SetUp() override {
        UiTest::SetUp();
        ui_fonts_reset_for_tests();
        ui_font_files::place_test_faces();
        hud_reset_for_tests();
        g_calls.clear();
        // Starts from an empty table, so a hook set by an earlier test cannot leak in. The rank
        // panel and speed tests add the further hooks they need.
        hud_game_hooks = HudGameHooks{};
        hud_game_hooks.set_placed_layer = [](int32_t slot, UiDrawList* list, int shown, int32_t, int32_t,
                                             int32_t) {
            g_calls.push_back({slot, list != nullptr, shown});
        };
        hud_game_hooks.set_corner_layer = [](UiDrawList* list, int shown) {
            g_calls.push_back({-1, list != nullptr, shown});
        };
        // Constant figures, so the usage readings never cause a redraw of the FPS panel by
        // themselves. The 12 is read back from hud_fps.cpu.
        hud_game_hooks.usage = [](int32_t* cpu, int32_t* gpu) { *cpu = 12, *gpu = -1; };
        port_settings.fps_counter = 0;
        ui_letters_frame_begin(0);
    }
    void TearDown() override {
        ui_letters_frame_begin(1);
        hud_game_hooks = HudGameHooks{};
        port_settings.fps_counter = 0;
        UiTest::TearDown();
    }
    // Counts draws and hides alike; a test that must tell them apart looks at the record's list
    // flag.
    static int calls_of(int slot) {
        int n = 0;
        for (const LayerCall& c : g_calls)
            n += c.slot == slot;
        return n;
    }
};

} // namespace

// The steps build on each other: each is compared with what the one before left in slot 3. The
// last step has the key and height of the hidden one and still redraws, because hiding forgets
// what was drawn.
TEST_F(Hud, ASlotRedrawsOnlyWhenItsKeyHeightOrStalenessChangesAndHidesOnce) {
    struct Step {
        int shown;
        int32_t key, height;
        int redraw, hides;
    } steps[] = {
        {1, 5, 720, 1, 0},  {1, 5, 720, 0, 0},  {1, 6, 720, 1, 0},  {1, 6, 1080, 1, 0},
        {0, 6, 1080, 0, 1}, {0, 6, 1080, 0, 0}, {1, 6, 1080, 1, 0},
    };
    // No panel draws in this test, so slot 3's list is begun by hand.
    ui_list_begin(&hud_panels[3].list, 10, 10);
    for (const Step& s : steps) {
        g_calls.clear();
        EXPECT_EQ(hud_panel_needs_redraw(3, s.shown, s.key, s.height), s.redraw) << s.key << " " << s.height;
        // The check itself makes the hiding call, but a "redraw" answer makes none: drawing and
        // placing the layer are left to the caller.
        EXPECT_EQ(calls_of(3), s.hides);
    }
    // Slot numbers out of range, just past the end or negative, get 0 even when the panel is meant
    // to show.
    EXPECT_EQ(hud_panel_needs_redraw(22, 1, 0, 720), 0);
    EXPECT_EQ(hud_panel_needs_redraw(-1, 1, 0, 720), 0);
}

TEST_F(Hud, BelowSixtyFourNothingIsDrawnOrHidden) {
    port_settings.fps_counter = 1;
    hud_show_banner("state saved");
    // The last height that is too small. The frame must not use up the banner's time either, so
    // the count is still full afterwards.
    hud_run_frame(63);
    EXPECT_TRUE(g_calls.empty());
    EXPECT_EQ(hud_corner.banner_frames, HUD_BANNER_FRAMES);
    hud_run_frame(64);
    EXPECT_EQ(calls_of(-1), 1);
    EXPECT_EQ(calls_of(HUD_SLOT_FPS), 1);
}

TEST_F(Hud, ABannerShowsSixtyThreeCharactersForItsFramesAndASecondRestartsTheCount) {
    const std::string long_text(80, 'x');
    // The result is the number of characters kept, 63 of the 80 here, and not the length passed
    // in.
    EXPECT_EQ(hud_show_banner(long_text.c_str()), 63);
    EXPECT_EQ(std::string(hud_corner.banner), long_text.substr(0, 63));
    // Uses up part of the first banner's time. Without a restart by the second banner, the count
    // checked below would be 50 frames lower.
    for (int i = 0; i < 50; i++)
        hud_run_frame(720);
    EXPECT_EQ(hud_show_banner("slot 3 saved"), 12);
    EXPECT_STREQ(hud_corner.banner, "slot 3 saved");
    g_calls.clear();
    for (int i = 0; i < HUD_BANNER_FRAMES - 1; i++)
        hud_run_frame(720);
    EXPECT_EQ(hud_corner.banner_frames, 1);
    // The corner is set on every frame a banner shows, unlike the slots, which keep an unchanged
    // list.
    EXPECT_EQ(calls_of(-1), HUD_BANNER_FRAMES - 1);
    g_calls.clear();
    hud_run_frame(720);
    ASSERT_EQ(g_calls.size(), 2u); // drawn once more, then hidden
    EXPECT_TRUE(g_calls[0].list);
    EXPECT_FALSE(g_calls[1].list);
    // Hiding the corner sets the remembered height to -1, which no real frame height equals, so
    // the rank panel cannot mistake the corner for its own drawing.
    EXPECT_EQ(hud_corner.rank_height, -1);
    g_calls.clear();
    hud_run_frame(720);
    EXPECT_TRUE(g_calls.empty());
}

// At 16.7 ms a frame, the 60th frame is 59 x 16.7 = 985.3 ms after the first and both count. One
// more interval makes 1002 ms, so the figure stays at 60 however long it runs.
TEST_F(Hud, TheFpsCounterCountsTheFramesOfTheLastSecond) {
    hud_fps_note_frame(16.7); // off: nothing counted
    EXPECT_EQ(hud_fps.noted, 0);
    port_settings.fps_counter = 1;
    hud_fps_note_frame(16.7);
    EXPECT_EQ(hud_fps.fps, 1);
    EXPECT_EQ(hud_fps.graph_count, 0); // no bar for the first
    for (int i = 1; i < 60; i++)
        hud_fps_note_frame(16.7);
    EXPECT_EQ(hud_fps.fps, 60);
    // A bar stands for the time between two frames, so there is one fewer than frames noted.
    EXPECT_EQ(hud_fps.graph_count, 59);
    for (int i = 0; i < 600; i++) // past the ring and the graph
        hud_fps_note_frame(16.7);
    EXPECT_EQ(hud_fps.fps, 60);
    // The count is a running total, 59 + 600, and does not stop at the graph's size.
    EXPECT_EQ(hud_fps.graph_count, 659);
    // The frame before is now 500 ms old, which leaves 500 ms of the second: 29 x 16.7 = 484.3
    // fits, 30 x 16.7 = 501 does not.
    hud_fps_note_frame(500);
    EXPECT_EQ(hud_fps.fps, 31); // the slow frame, the one before it and 29 within 500 ms of that
    // Switching off clears nothing at once; the next noted frame does, so a later switch-on starts
    // from zero.
    port_settings.fps_counter = 0;
    hud_fps_note_frame(16.7);
    EXPECT_EQ(hud_fps.noted, 0);
    EXPECT_EQ(hud_fps.graph_count, 0);
}

TEST_F(Hud, TheFpsPanelIsRedrawnOnlyWhenItsFiguresChangeAndHiddenWhenSwitchedOff) {
    port_settings.fps_counter = 1;
    hud_run_frame(720);
    EXPECT_EQ(calls_of(HUD_SLOT_FPS), 1);
    EXPECT_EQ(hud_fps.cpu, 12);
    // No frame is noted between these runs, so the figures stand still and the list is kept.
    hud_run_frame(720);
    hud_run_frame(720);
    EXPECT_EQ(calls_of(HUD_SLOT_FPS), 1);
    hud_fps_note_frame(16.7);
    hud_fps_note_frame(16.7);
    hud_run_frame(720);
    EXPECT_EQ(calls_of(HUD_SLOT_FPS), 2);
    EXPECT_GT(hud_panels[HUD_SLOT_FPS].list.vertex_count, 0);
    port_settings.fps_counter = 0;
    // Two frames with the counter off must give a single hide, and no draw.
    g_calls.clear();
    hud_run_frame(720);
    hud_run_frame(720);
    ASSERT_EQ(calls_of(HUD_SLOT_FPS), 1);
    EXPECT_FALSE(g_calls[0].list);
}

TEST_F(Hud, TheBandIsFlatOverItsPlateauAndEasesToNothingAtTheEnds) {
    // A band 101 pixels wide around pixel 50, at most 205 strong, flat over 45 percent of the
    // half-width: 0.45 x 50 = 22.5, so pixels 28 to 72, 22 away from the middle, keep the full
    // 205.
    const uint8_t* a = hud_band_profile(101, 50, 205, 45);
    struct Case {
        int x, alpha;
    } cases[] = {{50, 205}, {28, 205}, {72, 205}, {0, 0}, {100, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(a[c.x], c.alpha) << c.x;
    for (int x = 51; x < 100; x++)
        EXPECT_LE(a[x], a[x - 1]) << "falls away from the middle at " << x;
    // t = 30/50 past a plateau of 0.45: f = 0.2727, 205 x (1 - (3 - 2f) f^2) = 167.6 -> 167
    EXPECT_EQ(a[80], 167);
    // With one pixel the middle is also both ends and the half-width is 0; the pixel gets the full
    // alpha instead of fading out.
    EXPECT_EQ(hud_band_profile(1, 0, 100, 0)[0], 100);
}

TEST_F(Hud, TheBandsPictureIsMadeAgainOnlyWhenItsWidthOrAlphasChange) {
    HudPanel& p = hud_panels[2];
    ui_list_begin(&p.list, 64, 20);
    // Twice as many alphas as the list is wide: the band takes the first 64, as band_length shows.
    const std::vector<uint8_t> alphas(128, 90);
    hud_draw_band(&p, alphas.data(), 0x48160A, 0, 20);
    const UiPicture first = p.band;
    ASSERT_NE(first, 0);
    hud_draw_band(&p, alphas.data(), 0x48160A, 0, 20);
    EXPECT_EQ(p.band, first);
    EXPECT_EQ(p.band_length, 64);
    std::vector<uint8_t> other = alphas;
    // The last alpha the band uses, so a key that left out the end of the row would miss the
    // change.
    other[63] = 91;
    hud_draw_band(&p, other.data(), 0x48160A, 0, 20);
    EXPECT_NE(p.band_key, 0);
    int32_t w = 0, h = 0;
    ui_picture_size(p.band, &w, &h);
    EXPECT_EQ(w, 64);
    // The picture is a single row, although the list is 20 high, since the alphas vary only across
    // the width.
    EXPECT_EQ(h, 1);
    const int32_t key = p.band_key;
    hud_draw_band(&p, other.data(), 0x000000, 0, 20); // the colour seeds the key
    EXPECT_NE(p.band_key, key);
}

TEST_F(Hud, TextsAreInCapitalsUnlessKeptAndLabelsTakeTheJapaneseFaceAtNineTenths) {
    const UiFont font = ui_font(0, -20, 0);
    // Measuring needs no draw list. The fractional advance is rounded up, so a box of this width
    // never cuts the text.
    EXPECT_EQ(hud_text_width(nullptr, font, "fps"), int(ceil(ui_text_advance(font, L"FPS", -1))));
    // A global switch, so it must be put back to 0 or later texts would keep their case too.
    hud_keep_case = 1;
    EXPECT_EQ(hud_text_width(nullptr, font, "fps"), int(ceil(ui_text_advance(font, L"fps", -1))));
    hud_keep_case = 0;
    port_settings.japanese = 0;
    // The size's sign matters: a negative size gives third argument 0, a positive one gives 1. In
    // Japanese the face becomes 3 and the size nine tenths, so -40 becomes -36.
    EXPECT_EQ(hud_label_font(-40), ui_font(0, -40, 0));
    EXPECT_EQ(hud_label_font(20), ui_font(0, 20, 1));
    port_settings.japanese = 1;
    EXPECT_EQ(hud_label_font(-40), ui_font(3, -36, 0));
    port_settings.japanese = 0;

    // Drawn: the text's own font when the faces agree; with a different face, moved onto the
    // other font's ink middle.
    UiDrawList list{};
    ui_list_begin(&list, 400, 100);
    // hud_draw_text takes no font argument; it draws with this global one.
    hud_font = ui_font(0, -30, 0);
    const UiRect box{10, 10, 390, 60};
    hud_draw_text(&list, &box, "1P", 0xF0EBEB, 2, 0);
    EXPECT_GT(list.vertex_count, 0);
    hud_draw_text_baseline(&list, &box, ui_font(3, -27, 0), "1P", 0xF0EBEB, 0, 1);
    ui_free_list(&list);
}

TEST_F(Hud, TheRankPanelUsesSixteenForALevelOutOfRangeAndRedrawsOnlyOnChange) {
    g_game = FakeGame{};
    hud_game_hooks.memory = [] { return g_game.state; };
    hud_game_hooks.game_state = [] { return g_game.state; };
    hud_game_hooks.battle = [] { return g_game.battle; };
    hud_game_hooks.fighter = [](int side) { return g_game.fighters[side]; };
    hud_game_hooks.damage_table = [] { return g_game.damage; };
    // Records which level the panel settled on. The fixed answer keeps the wait figure from
    // changing between frames.
    hud_game_hooks.cpu_wait_frames = [](int level) -> int16_t {
        g_game.wait_level = level;
        return 16;
    };
    struct Case {
        // The level comes from the computer side's fighter when there is one, otherwise from the
        // game's state. A fighter's 99 is out of range and falls back to the state's 7; the
        // state's own 200 falls back to 16.
        int level, computer_side, l1, l2, used;
    } cases[] = {{200, -1, 3, 4, 16}, {7, -1, 3, 4, 7}, {7, 1, 3, 4, 4}, {7, 0, 30, 4, 30}, {7, 1, 3, 99, 7}};
    for (const Case& c : cases) {
        g_game.state[0x102] = uint8_t(c.level);
        g_game.fighters[0][0x249] = uint8_t(c.l1);
        g_game.fighters[1][0x249] = uint8_t(c.l2);
        g_game.fighters[0][0x625] = c.computer_side == 0;
        g_game.fighters[1][0x625] = c.computer_side == 1;
        g_game.wait_level = -1;
        // Each case starts from a panel that has drawn nothing, so no earlier case's figures carry
        // over.
        hud_reset_for_tests();
        hud_rank_panel(720);
        EXPECT_EQ(g_game.wait_level, c.used) << c.level << " " << c.computer_side;
    }
    LogReader log;
    hud_reset_for_tests();
    hud_rank_panel_on = 1;
    g_game.battle[256] = 40; // rank 40, timer 61 frames: 2 s
    g_game.battle[258] = 61;
    g_calls.clear();
    hud_run_frame(720);
    hud_run_frame(720);
    EXPECT_EQ(calls_of(-1), 1) << "unchanged figures keep the list";
    g_game.battle[256] = 48;
    hud_run_frame(720);
    EXPECT_EQ(calls_of(-1), 2);
    // The change is 48 - 40 = +8. Level 7 and the fighters' 3 and 99 are what the last case above
    // left in the records.
    EXPECT_EQ(log.count("rank 48, level 7 (change +8); fighters' levels 3 and 99"), 1);
    hud_show_banner("state saved"); // a banner takes the corner, then the rank panel again
    for (int i = 0; i < HUD_BANNER_FRAMES + 1; i++)
        hud_run_frame(720);
    // Two rank draws so far, one draw for each banner frame, and one for the rank panel's return.
    // No hide comes between them.
    EXPECT_EQ(calls_of(-1), 2 + HUD_BANNER_FRAMES + 1);
    hud_rank_panel_on = 0;
    g_calls.clear();
    hud_run_frame(720);
    ASSERT_EQ(calls_of(-1), 1);
    EXPECT_FALSE(g_calls[0].list);
}

TEST_F(Hud, WithTheTimingSwitchOnEveryPanelSlowerThanHalfAMillisecondIsLogged) {
    LogReader log;
    // A panel is timed by two clock readings, so the step between readings is the time it appears
    // to take.
    UiTestClock::install(0.4); // every reading 0.4 ms later: each panel takes 0.4 ms
    hud_run_frame(720);
    hud_timing_log = 1;
    hud_run_frame(720);
    // Covers both frames: the first with the switch off, the second with it on but each panel
    // under the limit.
    EXPECT_EQ(log.count("hud: the "), 0);
    UiTestClock::install(0.6);
    hud_run_frame(720);
    EXPECT_EQ(log.count("hud: the hitboxes panel took 0.60 ms"), 1);
    EXPECT_EQ(log.count("hud: the tape panel took 0.60 ms"), 1);
    // Seven panels are timed in a frame. The count must still be 7 after the switch is off.
    EXPECT_EQ(log.count("hud: the "), 7);
    hud_timing_log = 0;
    hud_run_frame(720);
    EXPECT_EQ(log.count("hud: the "), 7);
}

namespace {

// What the blind_test hook reports. State 1 hides the speed behind a prompt, 2 shows it, and 0 and
// 3 give no text.
struct BlindTestAnswer {
    int state;
    // The rate is in thousandths of a frame per second, so 59940 reads 59.940. A nonzero no_vrr
    // adds the note about the screen.
    int32_t rate, no_vrr;
};
BlindTestAnswer g_blind;
int32_t& g_pad_prompts = menu_state.pad_prompts; // the menus' prompt mode

// Adds a scripted blind test, pad captions and picture size to the HUD's fixture. The tests change
// global settings and menu state, so these are put back in TearDown.
class HudSpeed : public Hud {
  protected:
    void SetUp() override {
        Hud::SetUp();
        g_blind = {0, 60000, 0};
        g_pad_prompts = 0;
        g_game = FakeGame{};
        hud_game_hooks.blind_test = [](int32_t* rate, int32_t* no_vrr) {
            *rate = g_blind.rate;
            *no_vrr = g_blind.no_vrr;
            return g_blind.state;
        };
        // Writes the button mask in hex, 0x10 as PAD10, so a pad binding cannot be confused with a
        // key's name.
        hud_game_hooks.pad_button_caption = [](int32_t buttons, char* out, int size) {
            snprintf(out, size_t(size), "PAD%X", unsigned(buttons));
        };
        hud_game_hooks.picture_rect = [](int32_t* x, int32_t* y, int32_t* w, int32_t* h) {
            *x = 0, *y = 0, *w = 1280, *h = 960;
        };
        memcpy(keys, port_settings.keys, sizeof keys);
        memcpy(pads, port_settings.pads, sizeof pads);
        percent = port_settings.logic_speed_percent;
    }
    void TearDown() override {
        memcpy(port_settings.keys, keys, sizeof keys);
        memcpy(port_settings.pads, pads, sizeof pads);
        port_settings.logic_speed_percent = percent;
        port_settings.japanese = 0;
        g_pad_prompts = 0;
        training_match_state = {};
        lobby_ui_snapshot.seeking = 0;
        training_cancel_tint_on = 0;
        Hud::TearDown();
    }
    // Letters drawn in the top and the bottom half of the speed text's list.
    static void letters(int* top, int* bottom) {
        *top = *bottom = 0;
        const UiDrawList& list = hud_panels[HUD_SLOT_SPEED].list;
        // A letter is six vertices, two triangles, so its first vertex decides its kind and its
        // half. Other shapes in the list are skipped.
        for (int i = 0; i + 5 < list.vertex_count; i += 6) {
            if ((list.vertices[i].flags & UI_VERTEX_SHAPE_MASK) != UI_SHAPE_LETTER) continue;
            (list.vertices[i].y < list.canvas_height / 2 ? *top : *bottom) += 1;
        }
    }
    int32_t keys[CFG_PLAYERS][CFG_ACTIONS], pads[CFG_PLAYERS][CFG_ACTIONS];
    int32_t percent;
};

} // namespace

TEST_F(HudSpeed, TheTextsFollowTheBlindTestsStateAndTheNoteOnlyWhileItRunsOrShows) {
    // With percent set, the rate is given against 60 FPS: 50000 / 60000 is 83.333%. The three
    // decimals are dropped when they are all zero, as in 60 FPS and 100%.
    struct Case {
        int state, percent;
        int32_t rate, no_vrr;
        int result;
        const char *first, *second;
    } cases[] = {
        {0, 0, 60000, 1, 0, "", ""},
        {3, 0, 60000, 1, 0, "", ""},
        {2, 0, 60000, 0, 1, "60 FPS", ""},
        {2, 0, 59940, 0, 1, "59.940 FPS", ""},
        {2, 1, 60000, 0, 1, "100%", ""},
        {2, 1, 50000, 0, 1, "83.333%", ""},
        {2, 0, 48000, 1, 1, "48 FPS", "No G-SYNC/FreeSync detected: the screen may give the speed away."},
        {1, 0, 48000, 1, 1, "BlindTest Mode. Press f5 to reveal.",
         "No G-SYNC/FreeSync detected: the screen may give the speed away."},
    };
    port_settings.keys[0][13] = 0x74; // F5
    for (const Case& c : cases) {
        g_blind = {c.state, c.rate, c.no_vrr};
        port_settings.logic_speed_percent = c.percent;
        // Filled beforehand, so an expected empty text proves that the call wrote the buffer.
        char first[96] = "x", second[192] = "x";
        EXPECT_EQ(hud_speed_texts(first, sizeof first, second, sizeof second), c.result) << c.state;
        EXPECT_STREQ(first, c.first);
        EXPECT_STREQ(second, c.second);
    }
}

TEST_F(HudSpeed, TheShortcutIsNamedForThePlayerSideAndThePromptMode) {
    hud_game_hooks.memory = [] { return g_game.state; };
    hud_game_hooks.game_state = [] { return g_game.state; };
    // The shortcut belongs to the player opposite the dummy. The prompt mode picks key or pad
    // first, the other is used when that one is unbound, and "-" stands for neither.
    struct Case {
        int chosen_by, pad_prompts;
        int32_t key1, pad1, key2, pad2;
        const char* name;
    } cases[] = {
        {1, 0, 0x74, 0x10, 0, 0, "f5"},    // the dummy on side 1: player 1's key
        {1, 1, 0x74, 0x10, 0, 0, "PAD10"}, // pad prompts: the pad binding
        {1, 1, 0x74, 0, 0, 0, "f5"},       // no pad binding but a key
        {1, 0, 0, 0x20, 0, 0, "PAD20"},    // no key but a pad binding
        {0, 0, 0x74, 0, 0x41, 0, "A"},     // the dummy on side 0: player 2's
        {1, 0, 0, 0, 0, 0, "-"},           // nothing bound
    };
    g_blind.state = 1;
    for (const Case& c : cases) {
        g_game.state[0x2D] = uint8_t(c.chosen_by);
        g_pad_prompts = c.pad_prompts;
        port_settings.keys[0][13] = c.key1, port_settings.pads[0][13] = c.pad1;
        port_settings.keys[1][13] = c.key2, port_settings.pads[1][13] = c.pad2;
        char first[96], second[192];
        hud_speed_texts(first, sizeof first, second, sizeof second);
        EXPECT_EQ(std::string(first), std::string("BlindTest Mode. Press ") + c.name + " to reveal.");
    }
    // The last case left nothing bound, hence the "-" in the Japanese sentence.
    port_settings.japanese = 1;
    char first[96], second[192];
    hud_speed_texts(first, sizeof first, second, sizeof second);
    EXPECT_STREQ(first, "ブラインドテストモード。-で表示");
}

TEST_F(HudSpeed, TheDriverShowsTheSpeedTextInBlindTestAndTheNoticeHidesItsNote) {
    hud_run_frame(720);
    EXPECT_EQ(calls_of(HUD_SLOT_SPEED), 0) << "nothing shown, nothing hidden";
    g_blind = {1, 60000, 1};
    hud_run_frame(720);
    hud_run_frame(720);
    EXPECT_EQ(calls_of(HUD_SLOT_SPEED), 1) << "drawn once while its texts stay";
    int top = 0, bottom = 0;
    letters(&top, &bottom);
    EXPECT_GT(top, 10);
    EXPECT_GT(bottom, 10);
    EXPECT_EQ(hud_panels[HUD_SLOT_SPEED].list.canvas_width, 1280);
    TrainingMatchState& match = training_match_state; // the lobby logic's matchmaking flags
    // Together with seeking this brings up the matchmaking notice. The text is drawn again without
    // its note, although the blind test's answer is unchanged.
    match = {1, 0, 0, 0};
    lobby_ui_snapshot.seeking = 1;
    hud_run_frame(720);
    EXPECT_EQ(calls_of(HUD_SLOT_SPEED), 2);
    letters(&top, &bottom);
    EXPECT_GT(top, 10);
    EXPECT_EQ(bottom, 0) << "the matchmaking notice takes the note's place";
    // With the card over the game the notice no longer takes that place, so the note comes back.
    match.card_over_game = 1;
    hud_run_frame(720);
    EXPECT_EQ(calls_of(HUD_SLOT_SPEED), 3);
    letters(&top, &bottom);
    EXPECT_GT(bottom, 10);
    g_blind.state = 3;
    g_calls.clear();
    hud_run_frame(720);
    ASSERT_EQ(calls_of(HUD_SLOT_SPEED), 1);
    EXPECT_FALSE(g_calls.back().list);
}

TEST_F(HudSpeed, TheCancelTintSwitchIsOnInATrainingFightWithItsSetting) {
    int32_t& tint = training_cancel_tint_on; // the switch the HUD publishes
    // Neither 0 nor 1, so the first case proves that the frame writes the switch even when the
    // answer is off.
    tint = 7;
    // Static, so the hook's lambda can read it without a capture.
    static int training;
    hud_game_hooks.training_mode_active = [] { return training; };
    struct Case {
        int training, setting, on;
    } cases[] = {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {1, 1, 1}};
    for (const Case& c : cases) {
        training = c.training;
        port_settings.training_overlays[4] = c.setting;
        hud_run_frame(720);
        EXPECT_EQ(tint, c.on) << c.training << c.setting;
    }
    port_settings.training_overlays[4] = 0;
    // Again a value the HUD never writes itself, so finding it unchanged shows the small frame
    // left the switch alone.
    tint = 5;
    hud_run_frame(63);
    EXPECT_EQ(tint, 5) << "below 64 nothing at all";
}
