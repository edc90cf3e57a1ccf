// The attack data panel and the dummy recorder panel, from records the tests fill.
#include "ui/tests/ui_fixture.h"
#include "base/cfg.h"
#include "base/run_words.h"
#include "hud/hud.h"
#include "hud/hud_game.h"

#include <math.h>
#include <string.h>
#include <string>
#include <vector>

namespace {

// Runs the attack data and recorder panels against memory the tests own: the hooks hand out the
// arrays and records below, so a test sets up a game state by writing to them and then calls a
// panel. What the panel does comes back through two logs, g_placed for its layer calls and g_texts
// for the texts it draws. Both grow until cleared, so a test that counts one later draw clears the
// log first or compares with the earlier count. SetUp resets all of it before each test.
TrainingAttackData g_attack[2];
// g_display is read as 16-bit words, low byte first, so its 1280 bytes hold 640 of them. g_state
// serves both the memory and the game_state hook.
uint8_t g_state[512], g_training[32], g_display[1280];
int g_in_training;
struct Placed {
    int slot, shown, anchor, position;
};
std::vector<Placed> g_placed;
struct Text {
    std::string text;
    UiRect rect;
};
std::vector<Text> g_texts;

constexpr int HEIGHT = 2123; // f = 1

class HudAttackData : public UiTest {
  protected:
    // The hooks are emptied before the needed ones are set, so none from an earlier test can be
    // called. The rules are saved here because one test switches a rule bit off, and TearDown puts
    // them back.
    void SetUp() override {
        UiTest::SetUp();
        ui_fonts_reset_for_tests();
        ui_font_files::place_test_faces();
        hud_reset_for_tests();
        g_attack[0] = g_attack[1] = TrainingAttackData{};
        memset(g_state, 0, sizeof g_state);
        memset(g_training, 0, sizeof g_training);
        memset(g_display, 0, sizeof g_display);
        g_in_training = 1;
        g_placed.clear();
        g_texts.clear();
        hud_game_hooks = HudGameHooks{};
        hud_game_hooks.set_placed_layer = [](int32_t slot, UiDrawList*, int shown, int32_t anchor,
                                             int32_t position, int32_t) {
            g_placed.push_back({slot, shown, anchor, position});
        };
        hud_game_hooks.training_mode_active = [] { return g_in_training; };
        hud_game_hooks.training_attack_data = [](int side) -> const TrainingAttackData* {
            return &g_attack[side & 1];
        };
        hud_game_hooks.memory = [] { return g_state; };
        hud_game_hooks.game_state = [] { return g_state; };
        hud_game_hooks.training = [] { return g_training; };
        hud_game_hooks.training_display = [] { return g_display; };
        // The picture's height of 960 is the divisor in the position the recorder test expects.
        hud_game_hooks.picture_rect = [](int32_t* x, int32_t* y, int32_t* w, int32_t* h) {
            *x = *y = 0, *w = 1280, *h = 960;
        };
        // Copies the text and its rectangle, so the entries stay valid after the draw has ended.
        hud_text_watch = [](const char* text, uint32_t, const UiRect* rect, UiFont) {
            g_texts.push_back({text, *rect});
        };
        rules = port_rules;
        port_rules = RULES_ORDINARY;
        port_settings.training_overlays[1] = 1;
        port_settings.japanese = 0;
        ui_letters_frame_begin(0);
    }
    void TearDown() override {
        ui_letters_frame_begin(1);
        hud_text_watch = nullptr;
        hud_game_hooks = HudGameHooks{};
        port_rules = rules;
        port_settings.training_overlays[1] = 0;
        port_settings.japanese = 0;
        UiTest::TearDown();
    }
    // Writes the four fields of the training record that the recorder tests vary: two single bytes
    // and two signed 16-bit counts, copied bytewise into the byte array.
    static void recorder(int action, int phase, int16_t position, int16_t recorded) {
        g_training[2] = uint8_t(action);
        g_training[24] = uint8_t(phase);
        memcpy(g_training + 28, &position, 2);
        memcpy(g_training + 30, &recorded, 2);
    }
    static int placed_of(int slot) {
        int n = 0;
        for (const Placed& p : g_placed)
            n += p.slot == slot;
        return n;
    }
    uint32_t rules;
};

} // namespace

TEST_F(HudAttackData, TheValueTextsShowDashesForNothingAndTheTypeWithItsGuardSuffix) {
    // The last two numbers of a record choose the type text: the first of them the name, the
    // second the bracket. A second number of 3 gives no bracket, 1 gives (L), 2 gives (H) and 0
    // gives (H/L). 0x7C reads like 0, as its two low bits are clear. The 60 alone does not bring
    // out the third text: the second record holds it and still shows "-".
    struct Case {
        TrainingAttackData r;
        const char* texts[4];
    } cases[] = {
        {{}, {"-", "-", "-", "-"}},
        {{1, 12, 80, 0, 0, 0, 0, 60, 0, 0, 0}, {"12 (80%)", "-", "-", "-"}},
        {{1, 0, 0, 30, 3, 45, 15, 60, 0, 0, 0}, {"-", "30 (45)", "15 / 60", "-"}},
        {{1, 0, 0, 0, 0, 0, 0, 60, 1, 1, 3}, {"-", "-", "0 / 60", "Low"}},
        {{1, 0, 0, 0, 0, 0, 0, 60, 1, 0, 0}, {"-", "-", "0 / 60", "High (H/L)"}},
        {{1, 0, 0, 0, 0, 0, 0, 60, 1, 2, 1}, {"-", "-", "0 / 60", "Overhead (L)"}},
        {{1, 0, 0, 0, 0, 0, 0, 60, 1, 3, 2}, {"-", "-", "0 / 60", "Low (H)"}},
        {{1, 0, 0, 0, 0, 0, 0, 60, 1, 0, 0x7C}, {"-", "-", "0 / 60", "High (H/L)"}},
    };
    for (const Case& c : cases) {
        char texts[4][40];
        hud_attack_data_texts(&c.r, texts);
        for (int k = 0; k < 4; k++)
            EXPECT_STREQ(texts[k], c.texts[k]) << k;
    }
    port_settings.japanese = 1;
    char texts[4][40];
    // Only the name is translated, the bracket keeps its Latin letter.
    const TrainingAttackData low{1, 0, 0, 0, 0, 0, 0, 60, 1, 1, 1};
    hud_attack_data_texts(&low, texts);
    EXPECT_STREQ(texts[3], "下段 (L)");
}

TEST_F(HudAttackData, ThePanelPlacesBothSidesAroundTheLabelsAndRedrawsOnItsSerials) {
    hud_attack_data_panel(HEIGHT);
    ASSERT_EQ(g_placed.size(), 1u);
    EXPECT_EQ(g_placed[0].slot, 2);
    EXPECT_EQ(g_placed[0].anchor, 1);
    EXPECT_EQ(g_placed[0].position, 194);
    ASSERT_EQ(g_texts.size(), 12u); // per row: the label, then player 1's and player 2's values
    int dashes = 0;
    for (const Text& t : g_texts)
        dashes += t.text == "-";
    // Four rows with two empty values each. With three texts to a row, index 9 is the label of the
    // fourth row.
    EXPECT_EQ(dashes, 8);
    EXPECT_EQ(g_texts[0].text, "Damage");
    EXPECT_EQ(g_texts[9].text, "Attack type");
    const int P = 560, inset = 10;
    // Player 1's values end 10 pixels inside a 560 wide column at the left, and player 2's begin
    // 10 pixels inside the same column at the right, so the two mirror each other around the
    // labels.
    EXPECT_EQ(g_texts[1].rect.right, P - inset);
    const int width = hud_panels[2].list.canvas_width;
    EXPECT_EQ(g_texts[2].rect.left, width - P + inset);
    EXPECT_EQ(hud_panels[2].list.canvas_height, 4 * 50 + 2 * 8);
    EXPECT_EQ(hud_attack_data_height, 216);
    // Only the serials redraw it.
    g_attack[0].damage = 5;
    // The changed damage alone must not redraw the panel, so the count stays at 1 until a version
    // changes.
    hud_attack_data_panel(HEIGHT);
    EXPECT_EQ(g_placed.size(), 1u);
    g_attack[1].version = 1;
    hud_attack_data_panel(HEIGHT);
    EXPECT_EQ(g_placed.size(), 2u);
    g_in_training = 0;
    // Leaving training makes one more layer call, with shown 0, which takes the panel off the
    // screen.
    hud_attack_data_panel(HEIGHT);
    ASSERT_EQ(g_placed.size(), 3u);
    EXPECT_EQ(g_placed[2].shown, 0);
}

TEST_F(HudAttackData, AJapaneseTypeNameAndItsBracketAreTwoPiecesPlacedAsOneText) {
    port_settings.japanese = 1;
    g_attack[0] = {1, 0, 0, 0, 0, 0, 0, 60, 1, 1, 1};
    // Both sides get the same record, so each piece turns up twice: entries 0 and 1 are player
    // 1's, 2 and 3 player 2's.
    g_attack[1] = g_attack[0];
    hud_attack_data_panel(HEIGHT);
    std::vector<Text> pieces;
    for (const Text& t : g_texts)
        if (t.text == "下段" || t.text == " (L)") pieces.push_back(t);
    ASSERT_EQ(pieces.size(), 4u);
    EXPECT_EQ(pieces[0].rect.right, pieces[1].rect.left);
    EXPECT_EQ(pieces[1].rect.right, 560 - 10) << "player 1's pieces end at the value column's edge";
    EXPECT_EQ(pieces[2].rect.right, pieces[3].rect.left);
    bool label = false;
    for (const Text& t : g_texts)
        label |= t.text == "攻撃属性";
    EXPECT_TRUE(label);
}

TEST_F(HudAttackData, TheRecordersStateAndTimeFollowTheTrainingRecord) {
    // The first four rows each break one condition and expect state 0: training, the rule bit, the
    // fight and the action. Action 5 gives state 1 in phases 0 and 1 and state 2 in phases 2 and
    // 3, action 6 gives state 3. With no end mark in the display words the length is 600, and the
    // negative counts in the last two rows read as 0 frames.
    struct Case {
        int training, rules_bit, not_fighting, action, phase;
        int16_t position, recorded;
        int end; // index of the first display word with bit 15, -1 none
        int state;
        int32_t frames;
    } cases[] = {
        {0, 1, 0, 5, 1, 0, 90, -1, 0, 0},    {1, 0, 0, 5, 1, 0, 90, -1, 0, 0},
        {1, 1, 1, 5, 1, 0, 90, -1, 0, 0},    {1, 1, 0, 4, 1, 0, 90, -1, 0, 0},
        {1, 1, 0, 5, 1, 0, 90, -1, 1, 90},   {1, 1, 0, 5, 0, 0, 90, -1, 1, 0},
        {1, 1, 0, 5, 2, 0, 90, 300, 2, 300}, {1, 1, 0, 5, 3, 0, 90, -1, 2, 600},
        {1, 1, 0, 6, 2, 59, 0, 300, 3, 65},  {1, 1, 0, 6, 0, 0, 100, 300, 3, 236},
        {1, 1, 0, 5, 1, 0, -500, -1, 1, 0},  {1, 1, 0, 6, 2, -9, 0, -1, 3, 0},
    };
    for (const Case& c : cases) {
        g_in_training = c.training;
        port_rules = c.rules_bit ? RULES_ORDINARY : RULES_ORDINARY & ~uint32_t(RULE_TAUNT_BUTTON);
        g_state[0x13E] = uint8_t(c.not_fighting);
        recorder(c.action, c.phase, c.position, c.recorded);
        memset(g_display, 0, sizeof g_display);
        // Bit 15 sits in the high byte of the word: end 300 sets byte 601.
        if (c.end >= 0) g_display[2 * c.end + 1] = 0x80;
        // Starting at -1 shows that frames is written in every case, state 0 included.
        int32_t frames = -1;
        EXPECT_EQ(hud_recorder_state(&frames), c.state) << c.action << " " << c.phase;
        EXPECT_EQ(frames, c.frames) << c.action << " " << c.phase;
    }
}

TEST_F(HudAttackData, RecordingNinetyFramesReadsOnePointFiveRedrawnTenTimesASecond) {
    recorder(5, 1, 0, 0);
    for (int16_t f = 0; f < 60; f++) {
        memcpy(g_training + 30, &f, 2);
        hud_recorder_panel(HEIGHT);
    }
    // Sixty frames are one second, so the shown tenths run from 0.0 to 0.9 and each new one draws
    // once, every sixth frame.
    EXPECT_EQ(placed_of(4), 10);
    const int16_t ninety = 90;
    memcpy(g_training + 30, &ninety, 2);
    g_texts.clear();
    hud_recorder_panel(HEIGHT);
    ASSERT_EQ(g_texts.size(), 2u);
    EXPECT_EQ(g_texts[0].text, "1.5");
    EXPECT_EQ(g_texts[1].text, "Recording");
    EXPECT_EQ(g_placed.back().position, 194) << "no attack data panel above it";

    // With the attack data panel shown, directly below it; moved when it comes.
    hud_attack_data_panel(HEIGHT);
    hud_recorder_panel(HEIGHT);
    const int h = HEIGHT / 26, u = h / 3;
    EXPECT_EQ(g_placed.back().slot, 4);
    // The height of 2123 gives h = 81 and u = 27. With the other panel 216 high that is 194 + 243
    // * 1000 / 960 = 194 + 253 = 447, in thousandths of the picture's height.
    EXPECT_EQ(g_placed.back().position, 194 + (u + hud_attack_data_height) * 1000 / 960);
    recorder(7, 1, 0, 90);
    hud_recorder_panel(HEIGHT);
    EXPECT_EQ(g_placed.back().shown, 0) << "neither record nor play back";
}

TEST_F(HudAttackData, TheRecorderIconsAreMadeOnlyForANewSizeOrPen) {
    ui_recorder.calls.clear();
    // The same kind, size and pen must return the same picture, while another kind gets its own.
    // The even sizes 40 and 20 give pictures 41 and 21 wide.
    const UiPicture dot = hud_recorder_icon(0, 40, 2);
    ASSERT_NE(dot, 0);
    int32_t w = 0, h = 0;
    ui_picture_size(dot, &w, &h);
    EXPECT_EQ(w, 41);
    EXPECT_EQ(hud_recorder_icon(0, 40, 2), dot);
    const UiPicture play = hud_recorder_icon(1, 40, 2);
    ASSERT_NE(play, 0);
    EXPECT_NE(play, dot);
    EXPECT_EQ(hud_recorder_icon(1, 40, 2), play);
    const UiPicture thicker = hud_recorder_icon(1, 40, 3);
    EXPECT_NE(thicker, 0);
    ui_picture_size(hud_recorder_icon(1, 20, 3), &w, &h);
    EXPECT_EQ(w, 21);
}
