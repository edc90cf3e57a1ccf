// The pause menu's frame: the menu window and its cursor, CONTINUE, EXIT, CHARACTER SELECT,
// RESTART and WINDOW OFF, the controller page, the command list, the training pages' value
// rules, the idle dim, and the boxes and bars the layers draw.
#include "flow_fixture.h"
#include "draw/layers.h"
#include "game/flow/flow_views.h"
#include "game/flow/pause.h"
#include "runtime/game_tables.h"
#include "runtime/gmath.h"
#include "base/run_words.h"

namespace {

enum : uint16_t {
    UP = 0x1,
    DOWN = 0x2,
    LEFT = 0x4,
    RIGHT = 0x8,
    CONFIRM = 0x10,
    BACK = 0x20,
    START = 0x8000
};

class FlowPausePages : public FlowTest {
  protected:
    void SetUp() override {
        FlowTest::SetUp();
        kit_run_frames(7); // booted: the frame's passes run
        game()->mode_flags = MODE_FLAGS_GAME;
        game()->play_mode = PLAY_ARCADE;
        game()->players_in = 3;
        plug(0, 1);
        plug(1, 1);
        pause_reset();
        p()->state = 1; // side 0 paused
        p()->requests[0] = 2;
        p()->pads_present[0] = p()->pads_present[1] = 1;
    }
    static PauseMenu* p() { return pause_menu(); }
    static Pad* pad(int i) { return reinterpret_cast<Pad*>(gmem_pad(i)); }
    static void plug(int side, uint8_t connected) {
        reinterpret_cast<PadPort*>(gmem_pad_ports() + sizeof(PadPort) * side)->connected = connected;
    }
    static void six_buttons(int side) {
        reinterpret_cast<PadPort*>(gmem_pad_ports() + sizeof(PadPort) * side)->six_buttons = 1;
    }
    // One pause frame with these new presses on pads 0 and 1.
    static void step(uint16_t pressed_0 = 0, uint16_t pressed_1 = 0) {
        pad(0)->pressed = pressed_0;
        pad(1)->pressed = pressed_1;
        draw_queue_clear_overlay();
        pause_frame();
        pad(0)->pressed = pad(1)->pressed = 0;
    }
    static void steps(int n) {
        for (int i = 0; i < n; ++i)
            step();
    }
    static std::vector<int32_t> overlay(void) {
        const DrawLayerQueue* q = draw_layer_queue();
        return std::vector<int32_t>(q->overlay_layers, q->overlay_layers + q->overlay_layer_count);
    }
    // The strips one frame's overlay pass draws for the layer queued.
    // (six_side: the side whose port reports a six-button pad in that frame, -1 none; the
    // frame's port read sets the ports again.)
    static std::vector<KitStrip> drawn(int32_t layer, int six_side = -1) {
        static int32_t g_layer, g_six;
        g_layer = layer;
        g_six = six_side;
        runtime_hooks.flow_attract = [] {
            if (g_six >= 0) six_buttons(g_six);
            draw_queue_overlay_layer(g_layer);
        };
        game()->mode[0] = 1;
        kit_run_frames(1);
        return kit_last_strips();
    }
    // The glyphs of a text line (white cells at its y), left to right as drawn.
    static std::vector<KitStrip> glyphs_at(const std::vector<KitStrip>& strips, float y) {
        std::vector<KitStrip> out;
        for (const KitStrip& s : strips)
            if (s.first_y == y && s.first_colour == 0xFFFFFFFFu) out.push_back(s);
        return out;
    }
    static std::vector<KitStrip> of_colour(const std::vector<KitStrip>& strips, uint32_t colour) {
        std::vector<KitStrip> out;
        for (const KitStrip& s : strips)
            if (s.first_colour == colour) out.push_back(s);
        return out;
    }
};

TEST_F(FlowPausePages, TheWindowStandsByItsListAndTheCursorWrapsAndChooses) {
    struct Case {
        uint8_t play_mode;
        int items;
        float top;
    };
    const Case cases[] = {{PLAY_ARCADE, 5, 168}, {PLAY_TRAINING, 10, 118}};
    kit_name_sound_requests();
    flow_settings()->sound_effects = 1;
    for (const Case& c : cases) {
        game()->play_mode = c.play_mode;
        p()->item = 0;
        p()->item_step = 0;
        p()->cursor = 0;
        step(START); // the set-up frame reads no input
        EXPECT_EQ(p()->item, 0);
        step(UP);
        EXPECT_EQ(p()->cursor, c.items - 1) << "up from the top wraps";
        step(DOWN);
        EXPECT_EQ(p()->cursor, 0) << "down from the bottom wraps";
        EXPECT_EQ(overlay(), (std::vector<int32_t>{13, 20}));
        const std::vector<KitStrip> all = drawn(13);
        const std::vector<KitStrip> boxes = of_colour(all, 0xFF000000u);
        ASSERT_EQ(boxes.size(), 2u) << "the title box and the list box";
        EXPECT_FLOAT_EQ(boxes[0].first_x, 160);
        EXPECT_FLOAT_EQ(boxes[0].first_y, c.top) << "(436 - 20n) / 2";
        EXPECT_FLOAT_EQ(boxes[1].first_y, c.top + 48);
        // "1P PAUSE MENU": 13 cells of 14 pixels centred, at the title box's top + 8.
        const std::vector<KitStrip> title = glyphs_at(all, c.top + 8);
        ASSERT_EQ(title.size(), 13u) << "one cell a character";
        EXPECT_FLOAT_EQ(title[0].first_x, (640 - 14 * 13) / 2);
    }
    // Confirm takes the item under the cursor (arcade: 0, 2, 3, 11, 1); Start continues.
    game()->play_mode = PLAY_ARCADE;
    const uint8_t expected[5] = {1, 3, 4, 12, 2};
    for (uint8_t c = 0; c < 5; ++c) {
        p()->item = 0;
        p()->item_step = 1;
        p()->cursor = c;
        p()->choice = 7;
        step(CONFIRM);
        EXPECT_EQ(p()->item, expected[c]);
        EXPECT_EQ(p()->item_step, 0);
        EXPECT_EQ(p()->choice, 0);
    }
    p()->item = 0;
    p()->item_step = 1;
    step(START);
    EXPECT_EQ(p()->item, 1) << "Start in the menu continues";
    // Only the pausing side's pad drives the menu; a cursor past the list (a loaded state) takes
    // nothing and shows no bar.
    p()->item = 0;
    p()->item_step = 1;
    p()->cursor = 0;
    step(0, DOWN);
    EXPECT_EQ(p()->cursor, 0);
    p()->cursor = 200;
    step(CONFIRM);
    EXPECT_EQ(p()->item, 0);
    EXPECT_TRUE(of_colour(drawn(13), cursor_bar_colour(p()->blink[0])).empty());
    // The moves' 144 (up and down, in both menus), each confirm's 146, Start's 147; the other
    // side's pad and the cursor past the list ask for nothing.
    EXPECT_EQ(
        kit_sound_requests(),
        (std::vector<std::string>{"common 144", "common 144", "common 144", "common 144", "common 146",
                                  "common 146", "common 146", "common 146", "common 146", "common 147"}));
}

TEST_F(FlowPausePages, ContinueResumesAfterTenFramesOrRestartsATrainingRoundAfterASpeedChange) {
    p()->item = 1;
    p()->item_step = 0;
    int frames = 0;
    while (p()->requests[0] == 2 && frames < 50) {
        step();
        ++frames;
    }
    EXPECT_EQ(frames, 12) << "the set-up frame, ten frames of wait, then the release";
    p()->delay = 0;
    pause_check();
    EXPECT_EQ(p()->state, 0) << "the next check resumes the fight";

    struct Case {
        uint8_t speed_choice, speed_level, record_action, other_action, item_after;
    };
    const Case cases[] = {
        {0, 0, 0, 0, 1}, {2, 5, 0, 0, 1}, {2, 3, 0, 0, 6}, {9, 0, 0, 0, 6}, {0, 0, 3, 0, 6}, {0, 0, 3, 3, 1},
    };
    for (const Case& c : cases) {
        game()->play_mode = PLAY_TRAINING;
        gmem_training()[20] = c.speed_choice;
        gmem_training()[2] = c.record_action;
        game()->speed_level = c.speed_level;
        reinterpret_cast<uint8_t*>(&game()->training_action)[1] = c.other_action;
        p()->state = 1;
        p()->item = 1;
        p()->item_step = 0;
        step();
        EXPECT_EQ(p()->item, c.item_after)
            << int(c.speed_choice) << " " << int(c.speed_level) << " " << int(c.record_action);
    }
}

TEST_F(FlowPausePages, ExitStartsOnNoFlipsAndYesFadesToBlackAndResetsNinetyFramesLater) {
    p()->item = 2;
    p()->item_step = 0;
    step();
    EXPECT_EQ(p()->choice, 1) << "NO";
    EXPECT_EQ(overlay(), (std::vector<int32_t>{14, 20}));
    step(LEFT);
    EXPECT_EQ(p()->choice, 0);
    step(RIGHT);
    EXPECT_EQ(p()->choice, 1);
    step(CONFIRM);
    EXPECT_EQ(p()->item, 0) << "NO goes back to the menu";
    p()->item = 2;
    p()->item_step = 0;
    step();
    step(BACK);
    EXPECT_EQ(p()->item, 0) << "back too";
    p()->item = 2;
    p()->item_step = 0;
    step();
    step(RIGHT);
    step(CONFIRM);
    EXPECT_EQ(p()->item_step, 2);
    EXPECT_EQ(scene_fade()->active, 1);
    EXPECT_EQ(scene_fade()->kind, FADE_OUT);
    EXPECT_EQ(scene_fade()->frames_total, 60);
    EXPECT_EQ(scene_fade()->colour & 0xFFFFFFu, 0u) << "to black";
    EXPECT_EQ(game()->start_marker, 1);
    steps(89);
    EXPECT_EQ(game()->mode_flags, MODE_FLAGS_GAME);
    step();
    EXPECT_EQ(game()->mode_flags, MODE_FLAGS_ATTRACT) << "the soft reset on the 90th frame";
    EXPECT_EQ(game()->mode[0], 1);
    EXPECT_EQ(game()->mode[1], 0);
}

TEST_F(FlowPausePages, CharacterSelectRestartAndWindowOffRunTheirWaits) {
    // CHARACTER SELECT: a 60-frame fade to white, 90 frames, then versus again.
    game()->mode[2] = 4;
    gmem_training()[48] = 1;
    p()->item = 5;
    p()->item_step = 0;
    step();
    EXPECT_EQ(scene_fade()->colour, 0xFFFFFFFFu);
    EXPECT_EQ(scene_fade()->frames_total, 60);
    EXPECT_EQ(game()->start_marker, 1);
    steps(90);
    EXPECT_EQ(game()->mode[2], 4);
    step();
    EXPECT_EQ(game()->mode[2], 0) << "the game task's restart";
    EXPECT_EQ(game()->players_joining, 3);
    EXPECT_EQ(gmem_training()[48], 0);
    EXPECT_EQ(p()->item, 0);

    // RESTART: the panels close, 120 frames later the round set-up with the panels opening.
    game()->phase[0] = 5;
    p()->item = 6;
    p()->item_step = 0;
    step();
    EXPECT_EQ(scene_fade()->kind, FADE_PANELS_CLOSE);
    EXPECT_EQ(scene_fade()->frames_total, 60);
    steps(120);
    EXPECT_EQ(game()->phase[0], 5);
    step();
    EXPECT_EQ(game()->phase[0], 1);
    EXPECT_EQ(scene_fade()->kind, FADE_PANELS_OPEN);
    EXPECT_EQ(scene_fade()->colour, 0xFFFFFFFFu);
    EXPECT_EQ(scene_fade()->frames_total, 16);
    EXPECT_EQ(game()->start_marker, 0);

    // WINDOW OFF: hidden after 30 frames; an attack press shows the window again.
    p()->item = 12;
    p()->item_step = 0;
    steps(30);
    EXPECT_EQ(p()->window_hidden, 0);
    EXPECT_EQ(overlay(), (std::vector<int32_t>{13, 20})) << "the window stays up meanwhile";
    step();
    EXPECT_EQ(p()->window_hidden, 1);
    EXPECT_EQ(p()->item, 0);
    EXPECT_TRUE(of_colour(drawn(13), 0xFF000000u).empty()) << "a hidden window draws nothing";
    step(DOWN);
    EXPECT_EQ(p()->window_hidden, 1) << "a move does not show it";
    step(0x0100);
    EXPECT_EQ(p()->window_hidden, 0);
}

TEST_F(FlowPausePages, TheControllerPageEditsEachSidesSlotsAndWritesThemBack) {
    uint8_t* settings = gmem_settings();
    memset(settings + 32, 0, 32);
    settings[32 + 2 * 3] = 12; // side 0, slot 3
    settings[48 + 2 * 6] = 5;  // side 1, slot 6 (Z on a six-button pad)
    settings[7] = 2;           // side 1 vibrates
    six_buttons(1);
    p()->item = 3;
    p()->item_step = 0;
    step();
    EXPECT_EQ(gmem_pause_menu_text()[3], 12);
    EXPECT_EQ(gmem_pause_menu_text()[9 + 8], 1);
    struct Case {
        int side;
        uint16_t press;
        int row;
        uint32_t settings_byte;
        uint8_t after;
    };
    const Case cases[] = {
        {0, RIGHT, 3, 32 + 2 * 3, 0}, // 12 wraps to 0
        {0, LEFT, 3, 32 + 2 * 3, 12}, // and back
        {0, LEFT, 0, 32, 12},         // 0 wraps to 12
        {1, RIGHT, 2, 48 + 2 * 6, 6}, // row 2 of a six-button pad is slot 6 (Z)
        {1, RIGHT, 5, 48 + 2 * 7, 1}, // row 5 is slot 7 (C)
        {0, RIGHT, 2, 32 + 2 * 2, 1}, // a standard pad's row 2 is slot 2 (L)
    };
    for (const Case& c : cases) {
        gmem_pause_side_choice()[c.side] = uint8_t(c.row);
        if (c.side == 0)
            step(c.press);
        else
            step(0, c.press);
        EXPECT_EQ(settings[c.settings_byte], c.after) << c.side << " row " << c.row;
        EXPECT_EQ(settings[c.settings_byte + 1], 0);
    }
    // The vibration row takes two values; both sides' flags go back into Settings.vibration.
    gmem_pause_side_choice()[1] = 6;
    step(0, RIGHT);
    EXPECT_EQ(settings[7], 0);
    gmem_pause_side_choice()[0] = 6;
    step(LEFT);
    EXPECT_EQ(settings[7], 1);
    // Rows wrap in 0-8.
    gmem_pause_side_choice()[0] = 8;
    step(DOWN);
    EXPECT_EQ(gmem_pause_side_choice()[0], 0);
    // DEFAULT SETTINGS from the defaults (a fixture: slots 0-7, no vibration).
    std::vector<uint8_t> defaults(game_table_size(game_table_default_settings()), 0);
    for (int k = 0; k < 8; ++k)
        defaults[32 + 2 * k] = defaults[48 + 2 * k] = uint8_t(k);
    ASSERT_EQ(kit_fill_table("default_settings", defaults.data(), defaults.size()), 1);
    gmem_pause_side_choice()[0] = 7;
    step(CONFIRM);
    for (int k = 0; k < 8; ++k)
        EXPECT_EQ(settings[32 + 2 * k], k);
    EXPECT_EQ(settings[7] & 1, 0);
    EXPECT_EQ(settings[48 + 2 * 6], 6) << "side 1 keeps its own";
    // RETURN leaves to the menu.
    gmem_pause_side_choice()[0] = 8;
    step(CONFIRM);
    step();
    EXPECT_EQ(p()->item, 0);
    // The page draws both panels (a title box and two panels); rows by pad kind: side 1's
    // six-button pad shows Z and C where side 0's shows L and R, the same X.
    p()->item = 3;
    const std::vector<KitStrip> page = drawn(15, 1);
    EXPECT_EQ(of_colour(page, 0xFF000000u).size(), 3u);
    auto label = [&](int side, int row) {
        for (const KitStrip& g : glyphs_at(page, float(158 + 20 * row + 8)))
            if (g.first_x >= (side ? 328.0f : 32.0f) && g.first_x < (side ? 468.0f : 172.0f)) return g;
        return KitStrip{};
    };
    for (int row : {2, 5}) {
        EXPECT_TRUE(label(0, row).first_u != label(1, row).first_u ||
                    label(0, row).first_v != label(1, row).first_v)
            << row;
        EXPECT_FLOAT_EQ(label(0, row).first_x, 32 + (140 - 14) / 2) << "centred in the left half";
    }
    EXPECT_EQ(label(0, 0).first_u, label(1, 0).first_u);
    EXPECT_EQ(label(0, 0).first_v, label(1, 0).first_v);
    // Side 0's cursor bar on its row (RETURN, slot 9): 6 below the row's text, 4 in from the box.
    const std::vector<KitStrip> bars = of_colour(page, cursor_bar_colour(p()->blink[0]));
    ASSERT_FALSE(bars.empty());
    EXPECT_FLOAT_EQ(bars[0].first_x, 36);
    EXPECT_FLOAT_EQ(bars[0].first_y, 158 + 20 * 9 + 8 + 6);
}

TEST_F(FlowPausePages, TrainingValuesAreBlockedByTheFightersAbilities) {
    struct Case {
        int row, value;
        uint8_t groove, parry, just_defend, counter_attack, counter_movement, safe_fall, tactical;
        uint8_t action, recorded, port;
        int blocked;
    };
    const Case cases[] = {
        {0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1},  {0, 1, 3, 0, 0, 0, 0, 0, 0, 0, 1, 1, 0},
        {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 0},  {1, 2, 0xFF, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1},
        {1, 2, 2, 0, 0, 0, 0, 0, 0, 0, 1, 1, 0},  {2, 4, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1},
        {2, 4, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 0},  {2, 6, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1},
        {2, 6, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 0},  {3, 4, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1},
        {3, 5, 0, 1, 0, 0, 0, 0, 0, 0, 1, 1, 0},  {3, 7, 0, 1, 0, 0, 0, 0, 0, 0, 1, 1, 1},
        {3, 6, 0, 0, 1, 0, 0, 0, 0, 0, 1, 1, 0},  {3, 9, 0, 0, 0, 1, 0, 0, 0, 0, 1, 1, 0},
        {3, 9, 0, 0, 0, 1, 0, 0, 0, 3, 1, 1, 1},  {3, 12, 0, 0, 0, 0, 1, 0, 0, 0, 1, 1, 0},
        {3, 12, 0, 0, 0, 0, 1, 0, 0, 3, 1, 1, 1}, {3, 10, 0, 0, 0, 0, 2, 0, 0, 0, 1, 1, 1},
        {3, 3, 0, 0, 0, 0, 0, 0, 0, 3, 1, 1, 0},  {6, 1, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1},
        {6, 2, 0, 0, 0, 0, 0, 1, 0, 0, 1, 1, 0},  {6, 3, 0, 0, 0, 0, 0, 1, 0, 0, 1, 1, 1},
        {6, 4, 0, 0, 0, 0, 0, 0, 1, 0, 1, 1, 0},  {6, 5, 0, 0, 0, 0, 0, 1, 0, 0, 1, 1, 0},
        {6, 5, 0, 0, 0, 0, 0, 0, 1, 0, 1, 1, 0},  {6, 5, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1},
        {6, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 0},  {4, 2, 0xFF, 0, 0, 0, 0, 0, 0, 3, 0, 0, 0},
    };
    for (const Case& c : cases) {
        FighterView* f = fighter(1);
        f->groove = c.groove;
        f->has_parry = c.parry;
        f->has_just_defend = c.just_defend;
        f->has_counter_attack = c.counter_attack;
        f->has_counter_movement = c.counter_movement;
        f->has_safe_fall = c.safe_fall;
        f->has_tactical_recovery = c.tactical;
        uint8_t* record = gmem_training();
        record[2] = c.action;
        record[48] = c.recorded;
        plug(1, c.port);
        EXPECT_EQ(training_value_blocked(record, c.row, c.value, 1), c.blocked)
            << "row " << c.row << " value " << c.value << " groove " << int(c.groove);
    }
}

TEST_F(FlowPausePages, ATrainingPageTakesTheStoredValuesOfWhatItsFighterCannotDo) {
    game()->play_mode = PLAY_TRAINING;
    // Page 0 judges the dummy (side 1): no groove 3, no parry.
    fighter(1)->groove = 0;
    fighter(1)->has_parry = 0;
    uint8_t* record = gmem_training();
    record[0] = 1; // life value 1 needs groove 3
    record[3] = 4; // guard 4 needs a parry
    record[4] = 2; // a row without rules
    gmem_training_extra()[0] = 0;
    gmem_training_extra()[3] = 1;
    p()->item = 7;
    p()->item_step = 0;
    step();
    EXPECT_EQ(record[0], 0);
    EXPECT_EQ(record[3], 1);
    EXPECT_EQ(record[4], 2);
    EXPECT_EQ(overlay(), (std::vector<int32_t>{16, 20}));
    // Editing: right on the guard row wraps within its 13 values; the groove row cannot change
    // while the fighter has no groove.
    p()->choice = 3;
    record[3] = 12;
    fighter(1)->has_counter_movement = 1;
    step(RIGHT);
    EXPECT_EQ(record[3], 0);
    fighter(1)->groove = 0xFF;
    record[1] = 1;
    gmem_training_extra()[1] = 1;
    p()->choice = 1;
    step(RIGHT);
    EXPECT_EQ(record[1], 1);
    // Rows wrap; RETURN (the last row) leaves.
    p()->choice = 0;
    step(UP);
    EXPECT_EQ(p()->choice, 8);
    step(CONFIRM);
    step();
    EXPECT_EQ(p()->item, 0);
}

TEST_F(FlowPausePages, FiveMinutesWithoutInputDimTheScreenOverTenFramesAndAHeldButtonEndsIt) {
    p()->item = 0;
    p()->idle_timer = 3;
    p()->delay = 4;
    std::vector<int> levels;
    for (int i = 0; i < 14; ++i) {
        step();
        levels.push_back(p()->delay);
    }
    EXPECT_EQ(levels, (std::vector<int>{4, 4, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 10}));
    const std::vector<KitStrip> dim = of_colour(drawn(20), 10u * 16u << 24);
    ASSERT_EQ(dim.size(), 1u) << "a black quad of alpha 160";
    EXPECT_FLOAT_EQ(dim[0].first_x, 0);
    pad(1)->held = 0x40;
    step();
    pad(1)->held = 0;
    EXPECT_EQ(p()->idle_timer, 18000 - 1);
    EXPECT_TRUE(of_colour(drawn(20), 10u * 16u << 24).empty());
}

TEST_F(FlowPausePages, TheCommandListShowsThreeEntriesWithTheirBarsAndScrolls) {
    // Fighter 2's list: five entries (flags: bit 31, bit 5, none, bit 5 and positive, none), then
    // an empty name. The names live in the same table.
    std::vector<uint8_t> bytes = kit_table_bytes("command_lists");
    uint8_t* table = game_table_command_lists();
    const size_t entries_at = 64, text_at = entries_at + 6 * 32;
    const char* names = "A\0B\0C\0D\0E\0";
    memcpy(bytes.data() + text_at, names, 10);
    const uint8_t* list = table + entries_at;
    memcpy(bytes.data() + 8 * 2, &list, 8);
    const uint32_t flags[5] = {0x80000000u, 0x20, 0, 0x21, 0};
    for (int i = 0; i < 5; ++i) {
        const uint8_t* name = table + text_at + 2 * i;
        memcpy(bytes.data() + entries_at + 32 * i, &name, 8);
        memcpy(bytes.data() + entries_at + 32 * i + 24, &flags[i], 4);
    }
    ASSERT_EQ(kit_fill_table("command_lists", bytes.data(), bytes.size()), 1);
    std::vector<uint8_t> order = kit_table_bytes("character_order");
    order[7] = 2;
    ASSERT_EQ(kit_fill_table("character_order", order.data(), order.size()), 1);
    gmem_pause_fighter_choice()[0] = 7;
    gmem_pause_row_values()[0] = 0;
    // The fighter's name (codes c are the character c + 32) cut at its first space.
    const uint8_t name[8] = {'A' - 32, 'B' - 32, 0, 'C' - 32, 'D' - 32};
    memcpy(gmem_name_table() + 8 * 2, name, 8);
    const int32_t english = language_english;
    language_english = 0; // the game's own lists
    p()->item = 4;
    p()->item_step = 0;
    step();
    EXPECT_EQ(p()->page_side, 0);
    std::vector<KitStrip> strips = drawn(10);
    const std::vector<KitStrip> title = glyphs_at(strips, 80);
    ASSERT_EQ(title.size(), 17u) << "COMMAND LIST (AB)";
    EXPECT_FLOAT_EQ(title[0].first_x, (640 - 14 * 17) / 2);
    const uint32_t bar_colours[3] = {0xFF0000FFu, 0xFFCF006Fu, 0xFFFF0000u};
    for (int i = 0; i < 3; ++i) {
        const std::vector<KitStrip> bars = of_colour(strips, bar_colours[i]);
        ASSERT_GE(bars.size(), 1u) << i;
        EXPECT_FLOAT_EQ(bars[0].first_y, float(120 + 96 * i));
    }
    // Down scrolls while three more entries follow; up back to 0 and no further.
    step(DOWN);
    step(DOWN);
    step(DOWN);
    EXPECT_EQ(gmem_pause_row_values()[0], 2);
    step(UP);
    step(UP);
    step(UP);
    EXPECT_EQ(gmem_pause_row_values()[0], 0);
    // English on (no English lists here), or a choice past the order: nothing shown.
    language_english = 1;
    EXPECT_TRUE(of_colour(drawn(10), 0xFF0000FFu).empty());
    language_english = 0;
    EXPECT_FALSE(of_colour(drawn(10), 0xFF0000FFu).empty());
    gmem_pause_fighter_choice()[0] = 60;
    EXPECT_TRUE(of_colour(drawn(10), 0xFF0000FFu).empty());
    language_english = english;
    step(BACK);
    step();
    EXPECT_EQ(p()->item, 0);
}

TEST_F(FlowPausePages, BytesOutOfRangeShowAndRunNothing) {
    // Items past the twelve (and 10, 11, in no list): nothing runs, the dim's layer alone.
    for (uint8_t item : {10, 11, 13, 200, 255}) {
        p()->item = item;
        p()->item_step = 1;
        step(CONFIRM);
        EXPECT_EQ(p()->item, item);
        EXPECT_EQ(overlay(), std::vector<int32_t>{20}) << int(item);
    }
    // A slot value from 13 shows no value text; the label stays.
    p()->item = 3;
    p()->item_step = 1;
    gmem_pause_menu_text()[0] = 13;
    gmem_pause_menu_text()[1] = 200;
    gmem_pause_menu_text()[2] = 12;
    const std::vector<KitStrip> page = drawn(15);
    auto value_cells = [&](int row) {
        int n = 0;
        for (const KitStrip& g : glyphs_at(page, float(158 + 20 * row + 8)))
            if (g.first_x >= 32 + 140 - 8 && g.first_x < 32 + 280) ++n;
        return n;
    };
    EXPECT_EQ(value_cells(0), 0);
    EXPECT_EQ(value_cells(1), 0);
    EXPECT_EQ(value_cells(2), 9) << "---------";
    // A training value past its row's count shows nothing; a row byte past the page is row 0.
    game()->play_mode = PLAY_TRAINING;
    gmem_training()[0] = 2; // row 0 has two values
    gmem_training()[1] = 3;
    p()->item = 7;
    p()->choice = 40;
    const std::vector<KitStrip> training = drawn(16);
    auto right_cells = [&](int slot) {
        int n = 0;
        for (const KitStrip& g : glyphs_at(training, float(158 + 8 + 20 * slot)))
            if (g.first_x >= 500) ++n;
        return n;
    };
    EXPECT_EQ(right_cells(0), 0);
    EXPECT_EQ(right_cells(1), 1) << "the value 3 of four";
    // The same value, blocked for the dummy's fighter (no groove), in the pale colour 19.
    fighter(1)->groove = 0xFF;
    const std::vector<KitStrip> pale = drawn(16);
    int white = 0, other = 0;
    for (const KitStrip& g : pale)
        if (g.first_y == 158 + 8 + 20 && g.first_x >= 500) ++(g.first_colour == 0xFFFFFFFFu ? white : other);
    EXPECT_EQ(white, 0);
    EXPECT_EQ(other, 1);
    p()->item_step = 1;
    step(DOWN);
    EXPECT_EQ(p()->choice, 1) << "a row past the page is taken as row 0";
}

TEST_F(FlowPausePages, FramedBoxesAndCursorBars) {
    runtime_hooks.flow_attract = [] {
        draw_framed_box(100, 50, 200, 40);
        draw_cursor_bar(pause_menu(), 10, 100, 20, 1);
    };
    game()->mode[0] = 1;
    const int16_t blinks[] = {0, 2, 4, 12, 15};
    for (int16_t b : blinks) {
        p()->blink[1] = b;
        kit_run_frames(1);
        const std::vector<KitStrip> strips = kit_last_strips();
        ASSERT_EQ(strips.size(), 6u);
        EXPECT_EQ(strips[0].first_colour, 0xFF000000u);
        const float borders[4][2] = {{98, 50}, {300, 50}, {99, 48}, {99, 90}};
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(strips[1 + i].first_colour, 0xFFFFFFFFu);
            EXPECT_FLOAT_EQ(strips[1 + i].first_x, borders[i][0]) << i;
            EXPECT_FLOAT_EQ(strips[1 + i].first_y, borders[i][1]) << i;
        }
        const uint32_t blue = uint32_t(int32_t(gmath_sin(BinaryAngle(b * 4096)) * 127.0f + 128.0f)) & 0xFF;
        EXPECT_EQ(strips[5].first_colour, 0xFFFF0000u + blue) << b;
        EXPECT_FLOAT_EQ(strips[5].first_x, 14);
        EXPECT_FLOAT_EQ(strips[5].first_y, 26);
    }
    EXPECT_EQ(cursor_bar_colour(0), 0xFFFF0080u);
    EXPECT_EQ(cursor_bar_colour(4), 0xFFFF00FFu);
    EXPECT_EQ(cursor_bar_colour(12), 0xFFFF0001u);
}

} // namespace
