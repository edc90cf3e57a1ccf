// The settings rows' values: DISPLAY steps, GAME OPTIONS over the game's record, the training
// rows against the game's refusals, skills, Logic Speed and the saving of every change.
#include "menus/tests/menu_fixture.h"

#include <functional>

#include "menus/menu_game.h"
#include "menus/menu_replays.h"
#include "records_views.h"
#include "runtime/game.h"
#include "runtime/game_tables.h"

namespace {

class MenuSettings : public MenuTest {
  protected:
    void SetUp() override {
        MenuTest::SetUp();
        saved_blocked = menu_game.value_blocked;
        blocked = nullptr;
        menu_game.value_blocked = [](const uint8_t*, int32_t kind, int32_t value, int32_t side) {
            return blocked ? blocked(kind, value, side) : 0;
        };
    }
    void TearDown() override {
        menu_game.value_blocked = saved_blocked;
        blocked = nullptr;
        MenuTest::TearDown();
    }
    // The settings as vexa.ini holds them now (the live settings are kept).
    PortSettings reread() {
        const PortSettings live = port_settings;
        cfg_load_for((folder / "VEXA+.exe").c_str());
        const PortSettings read = port_settings;
        port_settings = live;
        return read;
    }
    // A left or right key on the current page's row of that kind: the result bits.
    uint32_t step(int kind, int delta, int index = 0) {
        for (int i = 0; i < menu_state.item_count; i++)
            if (menu_state.items[i].kind == kind && menu_state.items[i].index == index) {
                menu_state.selection = i;
                frame(); // the menu takes keys once they were let go after its opening
                return press(delta > 0 ? RAW_RIGHT : RAW_LEFT);
            }
        ADD_FAILURE() << "no row of kind " << kind;
        return 0;
    }
    SettingsView* game_settings() { return view(reinterpret_cast<Settings*>(gmem_settings())); }
    uint8_t* training() { return gmem_training(); }

    static inline std::function<int(int kind, int value, int side)> blocked;
    int (*saved_blocked)(const uint8_t*, int32_t, int32_t, int32_t) = nullptr;
};

TEST_F(MenuSettings, TheWindowSizeStepsThroughThePresetsOrFromASizeSetByHand) {
    struct Case {
        int width, height, delta, want_width, want_height;
    } cases[] = {
        {1000, 700, +1, 960, 720},    {1000, 700, -1, 640, 480},  {1000, 2000, +1, 640, 480},
        {1000, 2000, -1, 2560, 1920}, {2560, 1920, +1, 640, 480}, {640, 480, -1, 2560, 1920},
        {1280, 960, +1, 1440, 1080},  {1280, 960, -1, 960, 720},
    };
    port_settings.borderless = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        port_settings.window_width = c.width;
        port_settings.window_height = c.height;
        EXPECT_EQ(menu_display_step(MENU_ITEM_WINDOW_SIZE, c.delta), 1);
        EXPECT_EQ(port_settings.window_width, c.want_width);
        EXPECT_EQ(port_settings.window_height, c.want_height);
    }
    port_settings.borderless = 1;
    EXPECT_EQ(menu_display_step(MENU_ITEM_WINDOW_SIZE, 1), 0) << "borderless: no window size";
    EXPECT_EQ(menu_display_step(MENU_ITEM_VSYNC, 1), 1);
    port_settings.borderless = 0;
    EXPECT_EQ(menu_display_step(MENU_ITEM_VSYNC, 1), 0) << "windowed: vsync does not change";
}

TEST_F(MenuSettings, TheWallpaperWrapsBetweenOffAndTheFolderspictures) {
    const std::string walls = folder / "Wallpapers";
    CreateDirectoryA(walls.c_str(), nullptr);
    for (const char* name : {"b.PNG", "a.jpg", "c.txt", "d.bmp"})
        ASSERT_TRUE(test_files::write(walls + "\\" + name, "x"));
    CreateDirectoryA((walls + "\\e.png").c_str(), nullptr); // a folder is never chosen
    struct Case {
        const char* from;
        int delta;
        const char* to;
    } cases[] =
        {
            {"", -1, "d.bmp"},         {"d.bmp", +1, ""},      {"", +1, "a.jpg"},
            {"a.jpg", +1, "b.PNG"},    {"B.png", +1, "d.bmp"}, {"gone.png", +1, "a.jpg"},
            {"gone.png", -1, "d.bmp"}, // a name not found is none
        };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.from) + (c.delta > 0 ? " right" : " left"));
        snprintf(port_settings.wallpaper, sizeof port_settings.wallpaper, "%s", c.from);
        EXPECT_EQ(menu_display_step(MENU_ITEM_WALLPAPER, c.delta), 1);
        EXPECT_STREQ(port_settings.wallpaper, c.to);
    }
    for (const char* name : {"b.PNG", "a.jpg", "d.bmp"})
        DeleteFileA((walls + "\\" + name).c_str());
    port_settings.wallpaper[0] = 0;
    EXPECT_EQ(menu_display_step(MENU_ITEM_WALLPAPER, 1), 0) << "no pictures and none set: no change";
}

TEST_F(MenuSettings, TheMonitorStepsOverTheListAndOneMonitorStaysAtOne) {
    MenuMonitorRect rects[MENU_MONITORS_MAX];
    const int n = menu_list_monitors(rects, MENU_MONITORS_MAX);
    ASSERT_GE(n, 1);
    for (int delta : {+1, -1}) {
        port_settings.monitor = 1;
        const int changed = menu_display_step(MENU_ITEM_MONITOR, delta);
        EXPECT_EQ(port_settings.monitor, (delta + n) % n + 1);
        EXPECT_EQ(changed, n > 1);
    }
    if (n == 1) {
        EXPECT_EQ(port_settings.monitor, 1);
    }
}

TEST_F(MenuSettings, GameOptionsAreTheGamesRecordWithTheirOwnDefaults) {
    // The game's defaults table in a form the test knows (the shipped image leaves it zero).
    uint8_t* defaults = game_table_default_settings();
    std::vector<uint8_t> kept(defaults, defaults + sizeof(SettingsView));
    SettingsView* d = reinterpret_cast<SettingsView*>(defaults);
    d->difficulty = 2, d->time_limit = 2, d->single_rounds_one_player = 1, d->damage_level = 1;
    d->game_speed = 2, d->quick_select = 0, d->quick_continue = 0, d->versus_computer = 0;
    SettingsView* s = game_settings();
    s->difficulty = 3, s->versus_computer = 0x0101, s->quick_select = 1;
    const uint8_t* vs = reinterpret_cast<const uint8_t*>(&s->versus_computer);

    menu_game_options_reset();
    EXPECT_EQ(s->difficulty, 7) << "the eighth star, not the table's 2";
    EXPECT_EQ(s->time_limit, 2);
    EXPECT_EQ(s->single_rounds_one_player, 1);
    EXPECT_EQ(s->single_rounds_versus, 1);
    EXPECT_EQ(s->quick_select, 0);
    EXPECT_EQ(s->versus_computer, 0);
    const uint8_t want[8] = {7, 2, 1, 1, 2, 0, 0, 0};
    for (int row = 0; row < 8; row++)
        EXPECT_EQ(port_settings.game_options[row], want[row]) << row;

    struct Versus {
        int value, first, second;
    } versus[] = {{0, 0, 0}, {1, 0, 1}, {2, 1, 1}};
    for (const Versus& v : versus) {
        menu_game_option_set(7, v.value);
        EXPECT_EQ(vs[0], v.first);
        EXPECT_EQ(vs[1], v.second);
        EXPECT_EQ(menu_game_option_get(7), v.value);
    }
    // Stored bytes outside their range leave the game's own value.
    memset(port_settings.game_options, 0xFF, sizeof port_settings.game_options);
    port_settings.game_options[CFG_OPT_TIME_LIMIT] = 3;
    port_settings.game_options[CFG_OPT_GAME_SPEED] = 5;
    s->game_speed = 4, s->difficulty = 1;
    menu_game_options_apply();
    EXPECT_EQ(s->time_limit, 3);
    EXPECT_EQ(s->game_speed, 4);
    EXPECT_EQ(s->difficulty, 1);
    memcpy(defaults, kept.data(), kept.size());
}

TEST_F(MenuSettings, EveryRowStepsToBothEndsAndIsReadBackFromTheSettingsFile) {
    struct Row {
        int page, kind, index, steps;
        std::function<int(const PortSettings&)> value;
    };
    port_settings.borderless = 0;
    port_settings.window_width = 640, port_settings.window_height = 480;
    const std::string walls = folder / "Wallpapers";
    CreateDirectoryA(walls.c_str(), nullptr);
    ASSERT_TRUE(test_files::write(walls + "\\one.png", "x"));
    const Row rows[] = {
        {MENU_PAGE_DISPLAY, MENU_ITEM_WINDOW_SIZE, 0, 6,
         [](const PortSettings& s) { return int(s.window_height); }},
        {MENU_PAGE_DISPLAY, MENU_ITEM_RANK_PANEL, 0, 2,
         [](const PortSettings& s) { return int(s.rank_panel); }},
        {MENU_PAGE_DISPLAY, MENU_ITEM_FPS_COUNTER, 0, 2,
         [](const PortSettings& s) { return int(s.fps_counter); }},
        {MENU_PAGE_DISPLAY, MENU_ITEM_CRT_FILTERS, 0, 4,
         [](const PortSettings& s) { return int(s.crt_filter); }},
        {MENU_PAGE_DISPLAY, MENU_ITEM_WALLPAPER, 0, 2,
         [](const PortSettings& s) { return int(s.wallpaper[0]); }},
        {MENU_PAGE_DISPLAY, MENU_ITEM_MODE, 0, 2, [](const PortSettings& s) { return int(s.borderless); }},
        {MENU_PAGE_DISPLAY, MENU_ITEM_VSYNC, 0, 2, [](const PortSettings& s) { return int(s.vsync); }},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE("kind " + std::to_string(r.kind));
        if (r.kind == MENU_ITEM_VSYNC) port_settings.borderless = 1; // steps in borderless mode only
        for (int delta : {+1, -1})
            for (int i = 0; i < r.steps; i++) {
                menu_open(r.page);
                menu_state.ctx_options_screen = 1; // the Wallpaper row shows over the option screen
                menu_build_items();
                const int before = r.value(port_settings);
                EXPECT_EQ(step(r.kind, delta, r.index), uint32_t(MENU_RESULT_DISPLAY));
                if (i == 0) {
                    EXPECT_NE(r.value(port_settings), before);
                }
                EXPECT_EQ(r.value(reread()), r.value(port_settings)) << "saved at once";
            }
    }
    // GAME OPTIONS: every row around both ways, the record and [game_options] agreeing.
    const int counts[8] = {8, 4, 3, 4, 5, 2, 2, 3};
    for (int row = 0; row < 8; row++)
        for (int delta : {+1, -1}) {
            SCOPED_TRACE("game option " + std::to_string(row));
            menu_game_option_set(row, 0);
            for (int i = 1; i <= counts[row]; i++) {
                open_on(MENU_PAGE_GAME_OPTIONS);
                step(MENU_ITEM_GAME_OPTION, delta, row);
                const int want = ((delta * i) % counts[row] + counts[row]) % counts[row];
                EXPECT_EQ(menu_game_option_get(row), want);
                EXPECT_EQ(reread().game_options[row], want);
            }
        }
}

TEST_F(MenuSettings, TrainingRowsSkipWhatTheGameRefusesForTheFighter) {
    GameStateView* game = view(game_state());
    game->chosen_by = 0; // the dummy is side 0, the player side 1
    int8_t* dummy = menu_training_side_skills(0);
    struct Case {
        const char* name;
        int row, side, byte, from, delta, want;
        std::function<int(int, int, int)> refuse;
    } cases[] = {
        {"life at 10% right wraps to 100%", 0, 0, 0, 11, +1, 2, nullptr},
        {"life at 100% left to 10%", 0, 0, 0, 2, -1, 11, nullptr},
        {"life passes a refused 90%", 0, 1, 8, 2, +1, 4, [](int k, int v, int) { return k == 0 && v == 3; }},
        {"dummy state: Player 2 then Playback", 2, 0, 2, 4, +1, 6, nullptr},
        {"dummy state: Playback then Record", 2, 0, 2, 6, +1, 5, nullptr},
        {"dummy state skips a refused Player 2", 2, 0, 2, 3, +1, 6,
         [](int k, int v, int) { return k == 2 && v == 4; }},
        {"crush out of range steps up from -1", 4, 0, 4, 9, +1, 0, nullptr},
        {"crush out of range steps down from 0", 4, 0, 4, 9, -1, 2, nullptr},
        {"the refusal judges the dummy's side", 6, 0, 5, 0, +1, 2,
         [](int k, int v, int s) { return k == 5 && v == 1 && s == 0; }},
        {"the player's rows judge the other side", 3, 1, 12, 0, +1, 2,
         [](int k, int v, int s) { return k == 4 && v == 1 && s == 1; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        blocked = c.refuse;
        training()[c.byte] = uint8_t(c.from);
        menu_training_row_step(c.row, c.side, c.delta);
        EXPECT_EQ(training()[c.byte], c.want);
        EXPECT_EQ(menu_state.training_changed, 1);
        menu_state.training_changed = 0;
    }
    // Guard: every setting refused lands on "Block # Times", All Guard underneath, saved.
    blocked = [](int kind, int, int) { return kind == 3; };
    dummy[0] = 0;
    training()[3] = 1;
    menu_training_row_step(3, 0, +1);
    EXPECT_EQ(dummy[0], 1) << "block times on";
    EXPECT_EQ(training()[3], 2);
    menu_training_row_step(3, 0, +1);
    EXPECT_EQ(dummy[0], 1) << "position 8 is never tested: it stays";
    blocked = nullptr;
    menu_training_row_step(3, 0, +1);
    EXPECT_EQ(dummy[0], 0);
    EXPECT_EQ(training()[3], 0) << "from Block # Times right wraps to No Guard";
    // The groove row does nothing while the fighter has no groove.
    FighterView* fighter = view(reinterpret_cast<Fighter*>(gmem_fighter(0)));
    fighter->groove = -1;
    training()[1] = 0;
    menu_training_row_step(1, 0, +1);
    EXPECT_EQ(training()[1], 0);
    fighter->groove = 0;
    menu_training_row_step(1, 0, +1);
    EXPECT_EQ(training()[1], 1);
}

TEST_F(MenuSettings, GuardCountsAndCounterSkillsFollowTheGroove) {
    open_on(MENU_PAGE_DUMMY_SETTINGS);
    int8_t* dummy = menu_training_side_skills(0);
    int guard = -1;
    for (int i = 0; i < menu_state.item_count; i++)
        if (menu_state.items[i].kind == MENU_ITEM_TRAINING_ROW && menu_state.items[i].index == 3) guard = i;
    ASSERT_GE(guard, 0);
    ASSERT_TRUE(menu_row_is_guard(&menu_state.items[guard]));
    dummy[0] = 0;
    EXPECT_EQ(menu_guard_count_step(&menu_state.items[guard], 0), 0) << "only with block times on";
    dummy[0] = 1;
    struct Count {
        int from, delta, want;
    } counts[] = {{30, +1, 1}, {1, -1, 30}, {5, +1, 6}};
    for (const Count& c : counts) {
        dummy[1] = int8_t(c.from);
        EXPECT_EQ(menu_guard_count_step(&menu_state.items[guard], c.delta), 1);
        EXPECT_EQ(dummy[1], c.want);
    }
    FighterView* fighter = view(reinterpret_cast<Fighter*>(gmem_fighter(0)));
    view(game_state())->chosen_by = 0;
    fighter->has_counter_attack = 0, fighter->has_counter_movement = 0;
    fighter->has_safe_fall = 0, fighter->has_tactical_recovery = 0;
    EXPECT_EQ(menu_skill_locked(0, 0), 1);
    EXPECT_EQ(menu_skill_locked(0, 1), 1);
    EXPECT_EQ(menu_skill_locked(0, 2), 0) << "throw tech is never locked";
    dummy[2] = 0;
    menu_skill_step(0, 0, +1);
    EXPECT_EQ(dummy[2], 0) << "locked: nothing";
    fighter->has_counter_movement = 1;
    menu_skill_step(0, 0, +1);
    EXPECT_EQ(dummy[2], 2) << "counter attack passed over";
    menu_skill_step(0, 0, -1);
    EXPECT_EQ(dummy[2], 0);
    dummy[6] = 2;
    menu_skill_step(0, 2, +1);
    EXPECT_EQ(dummy[6], 0);
}

TEST_F(MenuSettings, LogicSpeedReadsInPercentAndClampsWhileEdited) {
    struct Case {
        int rate, percent;
        const char* text;
    } cases[] = {
        {60000, 1, "100.000%"}, {69000, 1, "115.000%"}, {60000, 0, "60.000 FPS"}, {48000, 1, "80.000%"}};
    char text[32];
    for (const Case& c : cases) {
        port_settings.clock_rate_mhz = c.rate;
        port_settings.logic_speed_percent = c.percent;
        menu_logic_speed_text(text, sizeof text);
        EXPECT_STREQ(text, c.text);
    }
    port_settings.clock_rate_mhz = 60000;
    port_settings.logic_speed_percent = 0;
    open_on(MENU_PAGE_TRAINING_OPTIONS);
    menu_state.selection = index_of_kind(MENU_ITEM_LOGIC_SPEED);
    uint32_t result = 0;
    EXPECT_EQ(menu_logic_speed_keys(MENU_CONFIRM, &result), 1);
    EXPECT_EQ(menu_state.logic_edit_value, 60000);
    menu_logic_speed_keys(MENU_LEFT, &result);
    EXPECT_EQ(menu_state.logic_edit_digit, 0);
    menu_logic_speed_keys(MENU_UP, &result);
    EXPECT_EQ(menu_state.logic_edit_value, 69000) << "clamped";
    menu_logic_speed_text(text, sizeof text);
    EXPECT_STREQ(text, "69.000 FPS");
    menu_logic_speed_keys(MENU_CONFIRM, &result);
    EXPECT_EQ(menu_state.logic_edit, 0);
    EXPECT_EQ(port_settings.clock_rate_mhz, 69000);
    // F with a rate other than 60000 asks for the blind test and closes the menu.
    static int asks;
    asks = 0;
    menu_shell.blind_test_start = [] { asks++; };
    menu_logic_speed_keys(MENU_SECOND_EXTRA, &result);
    EXPECT_EQ(asks, 1);
    EXPECT_EQ(menu_state.open, 0);
}

TEST_F(MenuSettings, ValueWidthsCoverEveryValueARowCanShow) {
    ui_letters_frame_begin(0);
    open_on(MENU_PAGE_DUMMY_SETTINGS);
    const MenuItem& life = menu_state.items[index_of_kind(MENU_ITEM_TRAINING_ROW)];
    char joined[64];
    snprintf(joined, sizeof joined, "%s %s", "100%", "Locked");
    EXPECT_GE(menu_item_value_width(&life), menu_value_width(0, joined));
    const MenuItem* guard = nullptr;
    for (int i = 0; i < menu_state.item_count; i++)
        if (menu_state.items[i].kind == MENU_ITEM_TRAINING_ROW && menu_state.items[i].index == 3)
            guard = &menu_state.items[i];
    ASSERT_NE(guard, nullptr);
    EXPECT_GE(menu_item_value_width(guard), menu_value_width(0, "Block 30 Times"));
    EXPECT_GE(menu_item_value_width(guard), menu_value_width(0, "Random Just Defense"));
    open_on(MENU_PAGE_TRAINING_OPTIONS);
    const MenuItem& speed = menu_state.items[index_of_kind(MENU_ITEM_LOGIC_SPEED)];
    EXPECT_EQ(menu_item_value_width(&speed), menu_value_width(menu_value_width(0, "68.888 FPS"), "108.888%"));
    MenuItem wallpaper = {};
    wallpaper.kind = MENU_ITEM_WALLPAPER;
    snprintf(wallpaper.value, sizeof wallpaper.value, "x");
    EXPECT_EQ(menu_item_value_width(&wallpaper), 0);
    EXPECT_EQ(menu_value_width(500, "x"), 500) << "never below the width given";
    ui_letters_frame_begin(1);
}

} // namespace
