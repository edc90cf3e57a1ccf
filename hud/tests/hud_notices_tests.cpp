// The notices over the game picture: "Freeze Frame", the matchmaking notice, the takeover's
// countdown and the reset key hint.
#include "ui/tests/ui_fixture.h"
#include "lobby_pages/lobby_ui.h"
#include "base/cfg.h"
#include "hud/hud.h"
#include "hud/hud_game.h"
#include "menus/menu_state.h"
#include "online/online_menu.h"

#include <string.h>
#include <string>
#include <vector>

namespace {

// Calls the notice panels with chosen states and checks what reaches the hooks: placed layers, the
// over-picture layer, texts and reset hints. The hooks append to global vectors, and the fixture
// points the game's state, netset and training flags at globals the tests set. Most steps call a
// panel again and look at how many records were added, since an unchanged notice must not be
// placed twice. Earlier steps therefore decide what later counts mean, and steps cannot be
// reordered freely.
struct Placed {
    int slot, shown, anchor, position, alignment;
};
std::vector<Placed> g_placed;
std::vector<int> g_over; // shown flags of the over-picture layer's calls
struct Text {
    std::string text;
    uint32_t bgr;
};
std::vector<Text> g_texts;
// One call of the reset hint hook. drawn tells whether a list was passed, and prompts is the
// prompt mode as it stood during the call, which may differ from the mode after the panel returns.
struct Hint {
    int32_t pad;
    std::string key, label;
    int x, y, unit, drawn, prompts;
};
std::vector<Hint> g_hints;
// A reference to the menus' own variable, not a copy: setting it here changes what the panel
// reads, so SetUp and TearDown both put it to 0. g_match and g_searching work the same way.
int32_t& g_prompts = menu_state.pad_prompts; // the menus' prompt mode
// Stands for both the memory and the game state hook; the tests set bytes 0 and 0x46, which decide
// whether the matchmaking notice may show.
uint8_t g_state[512];
int g_netset, g_training;
TrainingMatchState& g_match = training_match_state;
int32_t& g_searching = lobby_ui_snapshot.seeking; // the lobby snapshot's searching flag

class HudNotices : public UiTest {
  protected:
    void SetUp() override {
        UiTest::SetUp();
        ui_fonts_reset_for_tests();
        ui_font_files::place_test_faces();
        hud_reset_for_tests();
        g_placed.clear(), g_over.clear(), g_texts.clear(), g_hints.clear();
        g_prompts = 0, g_netset = 0, g_training = 0;
        g_match = {};
        g_searching = 0;
        memset(g_state, 0, sizeof g_state);
        hud_game_hooks = HudGameHooks{};
        hud_game_hooks.set_placed_layer = [](int32_t slot, UiDrawList*, int shown, int32_t anchor,
                                             int32_t position, int32_t alignment) {
            g_placed.push_back({slot, shown, anchor, position, alignment});
        };
        hud_game_hooks.set_over_layer = [](UiDrawList* list, int shown) { g_over.push_back(list && shown); };
        hud_game_hooks.picture_rect = [](int32_t* x, int32_t* y, int32_t* w, int32_t* h) {
            *x = *y = 0, *w = 1280, *h = 960;
        };
        hud_game_hooks.memory = [] { return g_state; };
        hud_game_hooks.game_state = [] { return g_state; };
        hud_game_hooks.netset_state = [] { return g_netset; };
        hud_game_hooks.training_mode_active = [] { return g_training; };
        // Returns a fixed width of three units, which makes the panel's width predictable: with a
        // unit of 27 the hint takes 81.
        hud_game_hooks.reset_hint = [](UiDrawList* list, int32_t pad, const char* key, const char* label,
                                       int x, int y, int unit, int) {
            g_hints.push_back({pad, key, label, x, y, unit, list != nullptr, g_prompts});
            return 3 * unit;
        };
        hud_text_watch = [](const char* text, uint32_t bgr, const UiRect*, UiFont) {
            g_texts.push_back({text, bgr});
        };
        // The bindings are saved, then zeroed, so a test starts with no key or pad bound; TearDown
        // copies them back.
        memcpy(keys, port_settings.keys, sizeof keys);
        memcpy(pads, port_settings.pads, sizeof pads);
        memset(port_settings.keys, 0, sizeof port_settings.keys);
        memset(port_settings.pads, 0, sizeof port_settings.pads);
        port_settings.japanese = 0;
        ui_letters_frame_begin(0);
    }
    void TearDown() override {
        ui_letters_frame_begin(1);
        hud_text_watch = nullptr;
        hud_game_hooks = HudGameHooks{};
        g_prompts = 0, g_match = {}, g_searching = 0;
        memcpy(port_settings.keys, keys, sizeof keys);
        memcpy(port_settings.pads, pads, sizeof pads);
        port_settings.training_overlays[0] = 0;
        port_settings.japanese = 0;
        UiTest::TearDown();
    }
    // Counts the groups of six vertices in slot 20 that have the gold colour, one group to a
    // sector of the countdown's ring. Only the first vertex of a group is looked at.
    static int gold_triangles(void) {
        const UiDrawList& list = hud_panels[20].list;
        int n = 0;
        for (int i = 0; i + 5 < list.vertex_count; i += 6)
            n += list.vertices[i].colour1 == ui_rgba(0xFFD200, 255);
        return n;
    }
    int32_t keys[CFG_PLAYERS][CFG_ACTIONS], pads[CFG_PLAYERS][CFG_ACTIONS];
};

} // namespace

TEST_F(HudNotices, FreezeFrameShowsWhileFrozenAtTheRightEdgeAndRedrawsOnTheLanguage) {
    // Nothing was shown yet, so there is nothing to hide and no layer call is made.
    hud_freeze_frame_panel(720, 0);
    EXPECT_TRUE(g_placed.empty());
    hud_freeze_frame_panel(720, 1);
    ASSERT_EQ(g_placed.size(), 1u);
    EXPECT_EQ(g_placed[0].slot, 19);
    EXPECT_EQ(g_placed[0].anchor, 2);
    EXPECT_EQ(g_placed[0].position, 985);
    EXPECT_EQ(g_placed[0].alignment, 1);
    ASSERT_EQ(g_texts.size(), 1u);
    EXPECT_EQ(g_texts[0].text, "Freeze Frame");
    EXPECT_EQ(g_texts[0].bgr, 0x323CFFu);
    // The unit is 720 / 26 = 27 in whole numbers, and 3 * 27 / 4 gives a height of 20.
    EXPECT_EQ(hud_panels[19].list.canvas_height, 3 * (720 / 26) / 4);
    // Same height, language and state as the last call, so the list is kept and no placement is
    // added.
    hud_freeze_frame_panel(720, 1);
    EXPECT_EQ(g_placed.size(), 1u);
    port_settings.japanese = 1;
    hud_freeze_frame_panel(720, 1);
    ASSERT_EQ(g_texts.size(), 2u);
    EXPECT_EQ(g_texts[1].text, "フレーム停止");
    hud_freeze_frame_panel(720, 0);
    EXPECT_EQ(g_placed.back().shown, 0);
}

// The time is rounded up to the next tenth, six frames at 60 a second: 119 frames still read 2.0,
// 114 are exactly 1.9, and a single frame reads 0.1. So 0.0 is never shown before the notice goes.
// The ring has 96 sectors for the full time: 60 of 120 frames leave 48, and 1 frame, 0.8 of a
// sector, leaves 1.
TEST_F(HudNotices, ATakeoverOfOneHundredTwentyFramesCountsDownInTenthsAndHidesAtZero) {
    struct Case {
        int left;
        const char* text; // null: hidden
        int gold;         // sectors of the time still to go
    } cases[] = {{120, "Taking over in... 2.0", 96}, {119, "Taking over in... 2.0", -1},
                 {114, "Taking over in... 1.9", -1}, {60, "Taking over in... 1.0", 48},
                 {1, "Taking over in... 0.1", 1},    {0, nullptr, 0}};
    for (const Case& c : cases) {
        g_texts.clear();
        g_placed.clear();
        hud_takeover_panel(720, c.left, 120);
        ASSERT_EQ(g_placed.size(), 1u) << c.left;
        EXPECT_EQ(g_placed[0].slot, 20);
        EXPECT_EQ(g_placed[0].shown, c.text != nullptr);
        if (!c.text) continue;
        EXPECT_EQ(g_placed[0].position, 450);
        ASSERT_EQ(g_texts.size(), 1u);
        EXPECT_EQ(g_texts[0].text, c.text);
        // A gold value of -1 marks a case whose sectors are not checked.
        if (c.gold >= 0) {
            EXPECT_EQ(gold_triangles(), c.gold) << c.left;
        }
    }
    g_placed.clear();
    // The last case above hid the notice, so a total of 0 adds no second hide.
    hud_takeover_panel(720, 5, 0); // no total: nothing to count
    EXPECT_TRUE(g_placed.empty()) << "already hidden";
    g_placed.clear();
    hud_takeover_panel(63, 60, 120);
    hud_freeze_frame_panel(63, 1);
    hud_reset_hint_panel(63, 1);
    EXPECT_TRUE(g_placed.empty()) << "below 64 none of the notices";
}

TEST_F(HudNotices, TheResetHintNeedsARestartBindingAndSitsAboveTheFrameDataPanel) {
    hud_reset_hint_panel(720, 1);
    EXPECT_TRUE(g_placed.empty()) << "no binding for either player";
    EXPECT_TRUE(g_hints.empty());
    port_settings.keys[1][12] = 0x52; // player 2's R, player 1 has neither
    hud_reset_hint_panel(720, 1);
    ASSERT_EQ(g_placed.size(), 1u);
    EXPECT_EQ(g_placed[0].slot, 21);
    EXPECT_EQ(g_placed[0].position, 891);
    // The hint is measured first because the list's width depends on it; the second record is the
    // drawing call.
    ASSERT_EQ(g_hints.size(), 2u); // measured, then drawn
    EXPECT_EQ(g_hints[1].key, "R");
    EXPECT_EQ(g_hints[1].label, "Reset");
    EXPECT_EQ(g_hints[1].drawn, 1);
    EXPECT_EQ(g_hints[1].unit, 720 / 26);
    EXPECT_EQ(g_hints[1].x, 720 / 26 / 2);
    EXPECT_EQ(g_hints[1].prompts, 0);
    // Half a unit of 13 starts the hint, and the list is one unit wider than it: 27 + 81 = 108.
    EXPECT_EQ(hud_panels[21].list.canvas_width, 27 + 3 * 27);
    hud_reset_hint_panel(720, 1);
    EXPECT_EQ(g_placed.size(), 1u) << "unchanged";
    // The frame data panel shown: the hint moves above it.
    g_training = 1;
    // The setting alone is not enough here; training mode is switched on with it. The position
    // then goes from 891 to 770.
    port_settings.training_overlays[0] = 1;
    hud_reset_hint_panel(720, 1);
    ASSERT_EQ(g_placed.size(), 2u);
    EXPECT_EQ(g_placed[1].position, 770);
    // Pad prompts with a key alone: the key is shown, and the mode is put back after.
    g_prompts = 1;
    hud_reset_hint_panel(720, 1);
    EXPECT_EQ(g_hints.back().prompts, 0);
    // The panel may switch the mode to keys while the hint is drawn, but the menus share this
    // variable, so it must hold its old value afterwards.
    EXPECT_EQ(g_prompts, 1);
    port_settings.pads[0][12] = 0x10; // player 1's pad binding now
    hud_reset_hint_panel(720, 1);
    EXPECT_EQ(g_hints.back().pad, 0x10);
    EXPECT_EQ(g_hints.back().key, "");
    EXPECT_EQ(g_hints.back().prompts, 1);
    // A pad code of 0x10 adds 2000 * 16 = 32000 to the key, so a changed binding gives another key
    // and the hint is drawn again.
    EXPECT_EQ(hud_reset_hint_key(), 1 + 2000 * 0x10);
    hud_reset_hint_panel(720, 0);
    EXPECT_EQ(g_placed.back().shown, 0) << "no takeover";
}

TEST_F(HudNotices, TheMatchmakingNoticeGoesWhenAnOfferOpensOrASetStartsAndComesBack) {
    g_state[0] = 2;
    g_state[0x46] = 3;
    hud_finding_opponent_panel();
    // The searching flag is still 0 although both state bytes already fit.
    EXPECT_TRUE(g_over.empty()) << "not searching: nothing to hide";
    g_match = {1, 0, 0, 0}, g_searching = 1;
    hud_finding_opponent_panel();
    // The second call finds the notice already up and must not touch the layer.
    hud_finding_opponent_panel();
    ASSERT_EQ(g_over.size(), 1u) << "drawn once";
    EXPECT_EQ(g_over[0], 1);
    // An open offer hides the notice while the search goes on; only the change is passed to the
    // layer, so two calls give one record.
    g_match.card_over_game = 1;
    hud_finding_opponent_panel();
    hud_finding_opponent_panel();
    ASSERT_EQ(g_over.size(), 2u);
    EXPECT_EQ(g_over[1], 0);
    g_match.card_over_game = 0; // declined, still searching
    hud_finding_opponent_panel();
    ASSERT_EQ(g_over.size(), 3u);
    EXPECT_EQ(g_over[2], 1);
    g_netset = 1; // a set begins
    hud_finding_opponent_panel();
    EXPECT_EQ(g_over.back(), 0);
    g_netset = 0;
    struct Case {
        int mode, play_mode, waiting, searching;
    } hidden[] = {{1, 3, 1, 1}, {2, 2, 1, 1}, {2, 3, 0, 1}, {2, 3, 1, 0}};
    for (const Case& c : hidden) {
        g_state[0] = uint8_t(c.mode), g_state[0x46] = uint8_t(c.play_mode);
        g_match = {c.waiting, 0, 0, 0}, g_searching = c.searching;
        hud_finding_opponent_panel();
        EXPECT_EQ(hud_waiting_for_match(), c.waiting && c.searching);
    }
    // The start of the set made the fourth record; the four rows after it find the notice hidden
    // and add nothing.
    EXPECT_EQ(g_over.size(), 4u) << "hidden once";
    g_state[0] = 2, g_state[0x46] = 3;
    g_match = {1, 0, 0, 0}, g_searching = 1;
    hud_finding_opponent_panel();
    port_settings.japanese = 1;
    hud_finding_opponent_panel();
    // Record five is the notice coming back, record six the redraw in Japanese.
    EXPECT_EQ(g_over.size(), 6u) << "the language redraws it";
}

TEST_F(HudNotices, ThePanelsPictureIsSavedFromLayerZero) {
    // Static, so the lambda below can write to both without a capture.
    static int layer;
    static std::string path;
    // SetUp leaves save_raw_layer unconnected, and the function then reports 0 instead of calling
    // it.
    EXPECT_EQ(hud_save_panels_picture(), 0) << "no read-back";
    hud_game_hooks.save_raw_layer = [](int32_t n, const char* p) {
        layer = n, path = p;
        return 1;
    };
    EXPECT_EQ(hud_save_panels_picture(), 1);
    EXPECT_EQ(layer, 0);
    EXPECT_EQ(path, "training_panels.raw");
}
