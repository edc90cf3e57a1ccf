// The settings rows' values: DISPLAY steps, GAME OPTIONS over the game's record, the training
// rows against the game's refusals, skills, Logic Speed and the saving of every change.
#include "menus/tests/menu_fixture.h"

#include <functional>

#include "menus/menu_game.h"
#include "online/lobby_test.h"
#include "records_views.h"
#include "game/training/training.h"
#include "runtime/game.h"
#include "runtime/game_tables.h"
#include "shell/input.h"

namespace {

// Checks that stepping or editing a menu row changes the setting behind it by the right amount and
// that the change reaches vexa.ini at once. A test puts live settings or game memory into a known
// state, then presses keys through the menu or calls a step function directly. It compares the
// live value with the expected one and, where saving matters, with a fresh load of the file. Hooks
// that are plain function pointers stand between the menu and the game, so the tests swap them and
// put their state in statics. Live settings, game memory and hooks are shared by the whole
// process, which is why helpers and tests put back what they overwrite.
class MenuSettings : public MenuTest {
  protected:
    void SetUp() override {
        MenuTest::SetUp();
        // The hook is a global that outlives the test, so the pointer found here is kept for
        // TearDown to put back.
        saved_blocked = menu_game_hooks.value_blocked;
        blocked = nullptr;
        // The hook is a plain function pointer, so the lambda may not capture and forwards to the
        // static blocked instead. With blocked empty it answers 0 and nothing is refused. The
        // first argument is dropped, so refusals depend only on kind, value and side.
        menu_game_hooks.value_blocked = [](const uint8_t*, int32_t kind, int32_t value, int32_t side) {
            return blocked ? blocked(kind, value, side) : 0;
        };
    }
    void TearDown() override {
        menu_game_hooks.value_blocked = saved_blocked;
        // A static outlives the fixture object, so a refusal left in it would still be there for
        // the next test.
        blocked = nullptr;
        MenuTest::TearDown();
    }
    // The settings as vexa.ini holds them now (the live settings are kept).
    PortSettings reread() {
        // Loading writes straight into port_settings, so the live record is copied first and put
        // back afterwards. Only the settings record is protected this way: what the cfg_hooks
        // readers load elsewhere stays changed, which is why kept_in_file saves those parts
        // itself.
        const PortSettings live = port_settings;
        cfg_load_for((folder / "VEXA+.exe").c_str());
        const PortSettings read = port_settings;
        port_settings = live;
        return read;
    }
    // A key on the current page's row of that kind: the result bits.
    uint32_t key_on(int kind, int index, uint32_t key) {
        // A row is found by kind and index together because several rows can share a kind, as the
        // training rows do. Selecting it directly keeps the tests independent of where the row
        // stands on the page. The page must already be open with its items built.
        for (int i = 0; i < menu_state.item_count; i++)
            if (menu_state.items[i].kind == kind && menu_state.items[i].index == index) {
                menu_state.selection = i;
                frame(); // the menu takes keys once they were let go after its opening
                return press(key);
            }
        // The function returns a value, so a fatal ASSERT cannot be used here. The failure is
        // recorded and the test goes on with 0 as the result bits.
        ADD_FAILURE() << "no row of kind " << kind << " and index " << index;
        return 0;
    }
    // A left or right key on the current page's row of that kind: the result bits.
    uint32_t step(int kind, int delta, int index = 0) {
        // Only the sign of delta counts: one call is one key press, however large delta is.
        return key_on(kind, index, delta > 0 ? RAW_RIGHT : RAW_LEFT);
    }
    // What vexa.ini keeps of the rows beside the settings record: both training sides' skills
    // and row 0 of the reversal pages' second tab for their fighter.
    struct Kept {
        // A by-value snapshot, so two of them can be compared after the live data has moved on.
        PortSettings s;
        int8_t skills[2][8];
        ReversalRow reversal;
    };
    // Points into the live reversal data of the fighter that menu_reversal_fighter names at the
    // moment of the call, so it must be asked for again once the fighter changes. Tab 1 is the
    // second tab.
    static ReversalRow* reversal_row() { return training_reversal_entry(menu_reversal_fighter(), 1, 0); }
    static Kept live() {
        Kept k;
        k.s = port_settings;
        // The skills are eight bytes a side, copied raw. The side index here is the same one that
        // the SKILL getters use below.
        for (int side = 0; side < 2; side++)
            memcpy(k.skills[side], training_side_skills(side), 8);
        k.reversal = *reversal_row();
        return k;
    }
    // All of the above as vexa.ini holds it now (the live values are kept): the skills and the
    // row are overwritten first, so that only what the file holds comes back.
    Kept kept_in_file() {
        // The order matters: snapshot the live values, spoil them, load the file, copy out what
        // arrived, then put the snapshot back. Without the spoiling, a value that was never saved
        // would still read as correct from live memory.
        const Kept now = live();
        for (int side = 0; side < 2; side++)
            memset(training_side_skills(side), 0xFF, 8);
        *reversal_row() = ReversalRow{};
        // This call only gives a filled structure to start from. Its settings, skills and reversal
        // row are all replaced by the lines that follow.
        Kept read = live();
        // The load inside reread also fills the skills and the reversal row, but only while the
        // cfg_hooks readers for them are connected. Otherwise the 0xFF bytes and the empty row
        // would come back.
        read.s = reread();
        for (int side = 0; side < 2; side++)
            memcpy(read.skills[side], training_side_skills(side), 8);
        read.reversal = *reversal_row();
        for (int side = 0; side < 2; side++)
            memcpy(training_side_skills(side), now.skills[side], 8);
        *reversal_row() = now.reversal;
        return read;
    }
    // The record lives in game memory, so writes through this view change what the game and the
    // menu see at once.
    SettingsView* game_settings() { return view(reinterpret_cast<Settings*>(gmem_settings())); }
    uint8_t* training() { return gmem_training(); }

    // Static so that the captureless hook installed in SetUp can reach it. Tests assign a refusal
    // rule here and clear it with nullptr.
    static inline std::function<int(int kind, int value, int side)> blocked;
    int (*saved_blocked)(const uint8_t*, int32_t, int32_t, int32_t) = nullptr;
};

// Sizes off the preset list are placed by height, not width. From 1000 x 700, right gives 960 x
// 720, the next taller preset although it is narrower, and left gives 640 x 480. A height of 2000
// lies above the largest preset, so right wraps to the smallest and left gives 2560 x 1920.
TEST_F(MenuSettings, TheWindowSizeStepsThroughThePresetsOrFromASizeSetByHand) {
    struct Case {
        int width, height, delta, want_width, want_height;
    } cases[] = {
        {1000, 700, +1, 960, 720},    {1000, 700, -1, 640, 480},  {1000, 2000, +1, 640, 480},
        {1000, 2000, -1, 2560, 1920}, {2560, 1920, +1, 640, 480}, {640, 480, -1, 2560, 1920},
        {1280, 960, +1, 1440, 1080},  {1280, 960, -1, 960, 720},
    };
    // The size row steps only in windowed mode, so this has to be set before the loop.
    port_settings.borderless = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        port_settings.window_width = c.width;
        port_settings.window_height = c.height;
        EXPECT_EQ(menu_display_step(MENU_ITEM_WINDOW_SIZE, c.delta), 1);
        EXPECT_EQ(port_settings.window_width, c.want_width);
        EXPECT_EQ(port_settings.window_height, c.want_height);
    }
    // The two rows exclude each other: borderless refuses the window size and allows vsync,
    // windowed does the reverse. A refused step returns 0.
    port_settings.borderless = 1;
    EXPECT_EQ(menu_display_step(MENU_ITEM_WINDOW_SIZE, 1), 0) << "borderless: no window size";
    EXPECT_EQ(menu_display_step(MENU_ITEM_VSYNC, 1), 1);
    port_settings.borderless = 0;
    EXPECT_EQ(menu_display_step(MENU_ITEM_VSYNC, 1), 0) << "windowed: vsync does not change";
}

// The ring is off, a.jpg, b.PNG, d.bmp and back to off, in name order. The text file and the
// folder named like a picture are left out. Case does not matter in matching: B.png is found as
// b.PNG, so right moves on to d.bmp.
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
    // A name that is not in the folder counts as off, so gone.png steps right to the first picture
    // and left to the last, just as the empty name does.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.from) + (c.delta > 0 ? " right" : " left"));
        snprintf(port_settings.wallpaper, sizeof port_settings.wallpaper, "%s", c.from);
        EXPECT_EQ(menu_display_step(MENU_ITEM_WALLPAPER, c.delta), 1);
        EXPECT_STREQ(port_settings.wallpaper, c.to);
    }
    // Only the pictures go. The text file and the e.png folder are still there, so the next check
    // also shows that neither of them counts as a choice.
    for (const char* name : {"b.PNG", "a.jpg", "d.bmp"})
        DeleteFileA((walls + "\\" + name).c_str());
    port_settings.wallpaper[0] = 0;
    EXPECT_EQ(menu_display_step(MENU_ITEM_WALLPAPER, 1), 0) << "no pictures and none set: no change";
}

TEST_F(MenuSettings, TheMonitorStepsOverTheListAndOneMonitorStaysAtOne) {
    MenuMonitorRect rects[MENU_MONITORS_MAX];
    // The count comes from the machine running the test, so the expectations below are computed
    // from n and not written out.
    const int n = menu_list_monitors(rects, MENU_MONITORS_MAX);
    ASSERT_GE(n, 1);
    for (int delta : {+1, -1}) {
        port_settings.monitor = 1;
        const int changed = menu_display_step(MENU_ITEM_MONITOR, delta);
        // Monitors are numbered from 1 and wrap. Starting at 1 with n = 3, right gives (1 + 3) % 3
        // + 1 = 2 and left gives (-1 + 3) % 3 + 1 = 3. With n = 1 both give 1, and the step must
        // then report no change.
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
    // The test writes into the game's own table, so its bytes are copied here and put back on the
    // last line. The checks in between are EXPECT and not ASSERT, because an early return would
    // skip that restore.
    std::vector<uint8_t> kept(defaults, defaults + sizeof(SettingsView));
    SettingsView* d = reinterpret_cast<SettingsView*>(defaults);
    d->difficulty = 2, d->time_limit = 2, d->single_rounds_one_player = 1, d->damage_level = 1;
    d->game_speed = 2, d->quick_select = 0, d->quick_continue = 0, d->versus_computer = 0;
    SettingsView* s = game_settings();
    // These differ from the defaults set above, so the reset has something visible to undo. 0x0101
    // sets both bytes of versus_computer, which the menu shows as value 2.
    s->difficulty = 3, s->versus_computer = 0x0101, s->quick_select = 1;
    // One menu row stands for two separate flags, so the test looks at the field byte by byte.
    const uint8_t* vs = reinterpret_cast<const uint8_t*>(&s->versus_computer);

    // The reset takes the defaults table except for difficulty, where it uses its own 7. It writes
    // the game's record and the stored game_options together, and both are checked.
    menu_game_options_reset();
    EXPECT_EQ(s->difficulty, 7) << "the eighth star, not the table's 2";
    EXPECT_EQ(s->time_limit, 2);
    EXPECT_EQ(s->single_rounds_one_player, 1);
    // The test sets no default for the versus rounds. The expected 1 is the same value as the
    // one-player default.
    EXPECT_EQ(s->single_rounds_versus, 1);
    EXPECT_EQ(s->quick_select, 0);
    EXPECT_EQ(s->versus_computer, 0);
    // In row order: difficulty, time limit, rounds, damage, speed, quick select, quick continue,
    // versus computer.
    const uint8_t want[8] = {7, 2, 1, 1, 2, 0, 0, 0};
    for (int row = 0; row < 8; row++)
        EXPECT_EQ(port_settings.game_options[row], want[row]) << row;

    // The three row values map to flag pairs: 0 is neither flag, 1 sets only the second byte and 2
    // sets both. Reading the row back must turn the pair into the same number.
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
    // Time limit 3 is the one stored value in range. Speed has five values, 0 to 4, so the 5 is
    // rejected just as the 0xFF bytes are.
    port_settings.game_options[CFG_OPT_TIME_LIMIT] = 3;
    port_settings.game_options[CFG_OPT_GAME_SPEED] = 5;
    // These values must survive the apply, because their stored bytes are out of range.
    s->game_speed = 4, s->difficulty = 1;
    menu_game_options_apply();
    EXPECT_EQ(s->time_limit, 3);
    EXPECT_EQ(s->game_speed, 4);
    EXPECT_EQ(s->difficulty, 1);
    memcpy(defaults, kept.data(), kept.size());
}

// The blocks here build on one another: live settings carry over from row to row, and hooks
// installed for one block are taken out before the next needs others. The common pattern is open
// the page, set its context, rebuild the rows, press once, then compare the live value with the
// file.
TEST_F(MenuSettings, EveryRowStepsToBothEndsAndIsReadBackFromTheSettingsFile) {
    // The value function takes the record as an argument, so the same getter reads both the live
    // settings and a reread copy. Steps is the number of presses in each direction.
    struct Row {
        int page, kind, index, steps;
        std::function<int(const PortSettings&)> value;
    };
    port_settings.borderless = 0;
    // A known preset in windowed mode, since the window size row comes first and refuses to step
    // in borderless.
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
        // The Mode row before this one has just changed borderless, so the mode is set explicitly
        // and not taken as it was left.
        if (r.kind == MENU_ITEM_VSYNC) port_settings.borderless = 1; // steps in borderless mode only
        for (int delta : {+1, -1})
            for (int i = 0; i < r.steps; i++) {
                menu_open(r.page);
                // The flag has to be set after menu_open and before the rebuild, because the rows
                // are built from it.
                menu_state.ctx_options_screen = 1; // the Wallpaper row shows over the option screen
                menu_build_items();
                const int before = r.value(port_settings);
                // The whole result is compared, so the press must return the display bit and no
                // other.
                EXPECT_EQ(step(r.kind, delta, r.index), uint32_t(MENU_RESULT_DISPLAY));
                // Only the first press in each direction is checked for a change in the getter's
                // value. Later presses are checked for agreement between live value and file.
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
            // Set once for each direction, so press i lies exactly i steps away from 0.
            menu_game_option_set(row, 0);
            for (int i = 1; i <= counts[row]; i++) {
                open_on(MENU_PAGE_GAME_OPTIONS);
                step(MENU_ITEM_GAME_OPTION, delta, row);
                // The remainder of a negative number is negative in C++, hence the added count.
                // For row 0 going left, press 1 gives (-1 % 8 + 8) % 8 = 7 and press 8 gives 0.
                const int want = ((delta * i) % counts[row] + counts[row]) % counts[row];
                EXPECT_EQ(menu_game_option_get(row), want);
                EXPECT_EQ(reread().game_options[row], want);
            }
        }

    // The other pages' rows that keep a value: from two steps before each end, each press steps
    // the value (around, or held at the end) and vexa.ini holds it at once. A row's keys step
    // it down and up (a toggle's one key flips it either way); context sets what the page
    // needs after it opens.
    struct Range {
        const char* name;
        int page, kind, index;
        // A toggle puts the same key in both fields. The result is still right in either
        // direction, because with two values one step up and one step down land on the same place.
        uint32_t down, up;
        // Both bounds are inclusive. With wraps at 0 the value stays at the bound when pressed
        // further.
        int lo, hi, wraps;
        // Takes a Kept, so one getter serves both the live snapshot and the one read from the
        // file.
        int (*value)(const Kept&);
        // Writes the live value directly, without a key press and without saving. The press that
        // follows is what has to bring it into the file.
        void (*set)(int);
        // May be null when the page needs nothing beyond being opened.
        void (*context)(void);
    };
    // vexa.ini holds the training sides and the reversals as the program's start-up connects them.
    const CfgHooks parts = cfg_hooks;
    // kept_in_file depends on these four hooks: the writers put the skills and reversals into
    // vexa.ini and the readers bring them back over the spoiled bytes. The previous hooks return
    // after the loop.
    cfg_hooks.training_side_skills_read_key = training_side_skills_read_key;
    cfg_hooks.training_side_skills_write = training_side_skills_write;
    cfg_hooks.training_reversals_read = training_reversals_read;
    cfg_hooks.training_reversals_write = training_reversals_write;
    view(game_state())->chosen_by = 0; // the dummy is side 0, the player side 1
    for (int side = 0; side < 2; side++) {
        FighterView* f = view(reinterpret_cast<Fighter*>(gmem_fighter(side)));
        // Both sides get the abilities that the skill rows depend on. Without them a row would be
        // locked or would pass over values, and the plain arithmetic below would not match.
        f->character = 7;
        f->has_counter_attack = f->has_counter_movement = f->has_safe_fall = 1;
    }
    menu_reversal_pages = MenuReversalPages{-1, -1};
    *reversal_row() = ReversalRow{0, 4, 0, 0, 0, 0, 1}; // a basic action chosen: the row is kept
    training()[0] = training()[8] = 2;                  // both life rows at 100%, not locked
    // R here is the right arrow, not the letter key. The letter is RAW_R, and both appear in the
    // tables below.
    const uint32_t L = RAW_LEFT, R = RAW_RIGHT;
// Each macro expands to two initializers, the getter and the setter, separated by a comma. The
// getter reads the snapshot it is given, while the setter writes to the live data.
#define FIELD(expr) [](const Kept& k) { return int(k.s.expr); }, [](int v) { port_settings.expr = v; }
// The side and byte number are pasted into the lambda bodies, so nothing is captured and both
// still convert to plain function pointers.
#define SKILL(side, n)                                                                                       \
    [](const Kept& k) { return int(k.skills[side][n]); },                                                    \
        [](int v) { training_side_skills(side)[n] = int8_t(v); }
#define REVERSAL(field)                                                                                      \
    [](const Kept& k) { return int(k.reversal.field); }, [](int v) { reversal_row()->field = int8_t(v); }
    // Columns follow Range: name, page, kind, index, down key, up key, lowest, highest, wraps,
    // getter and setter, context. Ranges that start at 1, such as the counts, wrap from 30 to 1
    // and never show 0.
    const Range ranges[] = {
        {"music", MENU_PAGE_SOUND, MENU_ITEM_MUSIC_VOLUME, 0, L, R, 0, 10, 0, FIELD(music), nullptr},
        {"sound effects", MENU_PAGE_SOUND, MENU_ITEM_SFX_VOLUME, 0, L, R, 0, 10, 0, FIELD(sound_effects),
         nullptr},
        {"output", MENU_PAGE_SOUND, MENU_ITEM_OUTPUT, 0, L, R, 0, 1, 1, FIELD(mono), nullptr},
        {"pause menu sounds", MENU_PAGE_SOUND, MENU_ITEM_PAUSE_MENU_SFX, 0, L, R, 0, 1, 1, FIELD(menu_sounds),
         nullptr},
        {"language", MENU_PAGE_OPTIONS, MENU_ITEM_LANGUAGE, 0, L, R, 0, 1, 1, FIELD(japanese), nullptr},
        {"button prompts", MENU_PAGE_OPTIONS, MENU_ITEM_BUTTON_PROMPTS, 0, L, R, 0, 3, 1,
         FIELD(button_prompts), nullptr},
        {"preload", MENU_PAGE_OPTIONS, MENU_ITEM_PRELOAD, 0, L, R, 0, 2, 1, FIELD(preload), nullptr},
        {"show data", MENU_PAGE_TRAINING_OPTIONS, MENU_ITEM_SHOW_DATA, 0, L, R, 0, 1, 1,
         FIELD(training_overlays[1]), nullptr},
        {"show inputs", MENU_PAGE_TRAINING_OPTIONS, MENU_ITEM_SHOW_INPUTS, 0, L, R, 0, 1, 1,
         FIELD(training_overlays[2]), nullptr},
        {"show frame data", MENU_PAGE_TRAINING_OPTIONS, MENU_ITEM_SHOW_FRAME_DATA, 0, L, R, 0, 1, 1,
         FIELD(training_overlays[0]), nullptr},
        {"show hitboxes", MENU_PAGE_TRAINING_OPTIONS, MENU_ITEM_SHOW_HITBOXES, 0, L, R, 0, 1, 1,
         FIELD(training_overlays[3]), nullptr},
        {"cancel colours", MENU_PAGE_TRAINING_OPTIONS, MENU_ITEM_CANCEL_COLORS, 0, L, R, 0, 1, 1,
         FIELD(training_overlays[4]), nullptr},
        {"input delay", MENU_PAGE_TRAINING_OPTIONS, MENU_ITEM_INPUT_DELAY, 0, L, R, 0, 4, 1,
         FIELD(input_delay), nullptr},
        {"logic speed in percent", MENU_PAGE_TRAINING_OPTIONS, MENU_ITEM_LOGIC_SPEED, 0, RAW_R, RAW_R, 0, 1,
         1, FIELD(logic_speed_percent), nullptr},
        {"replay data", MENU_PAGE_REPLAY_OVERLAYS, MENU_ITEM_SHOW_DATA, 0, L, R, 0, 1, 1,
         FIELD(replay_overlays[1]), nullptr},
        {"replay inputs", MENU_PAGE_REPLAY_OVERLAYS, MENU_ITEM_SHOW_INPUTS, 0, L, R, 0, 1, 1,
         FIELD(replay_overlays[2]), nullptr},
        {"replay frame data", MENU_PAGE_REPLAY_OVERLAYS, MENU_ITEM_SHOW_FRAME_DATA, 0, L, R, 0, 1, 1,
         FIELD(replay_overlays[0]), nullptr},
        {"replay hitboxes", MENU_PAGE_REPLAY_OVERLAYS, MENU_ITEM_SHOW_HITBOXES, 0, L, R, 0, 1, 1,
         FIELD(replay_overlays[3]), nullptr},
        {"player 1 LT", MENU_PAGE_ANALOG_DEADZONES, MENU_ITEM_DEADZONE, 0, L, R, 0, 100, 0,
         FIELD(deadzones[0][0]), [] { menu_state.deadzone_player = 0; }},
        {"player 1 right stick", MENU_PAGE_ANALOG_DEADZONES, MENU_ITEM_DEADZONE, 3, L, R, 0, 100, 0,
         FIELD(deadzones[0][3]), [] { menu_state.deadzone_player = 0; }},
        {"player 2 RT", MENU_PAGE_ANALOG_DEADZONES, MENU_ITEM_DEADZONE, 1, L, R, 0, 100, 0,
         FIELD(deadzones[1][1]), [] { menu_state.deadzone_player = 1; }},
        {"player 2 left stick", MENU_PAGE_ANALOG_DEADZONES, MENU_ITEM_DEADZONE, 2, L, R, 0, 100, 0,
         FIELD(deadzones[1][2]), [] { menu_state.deadzone_player = 1; }},
        {"dummy's guard (Block # Times at 8)", MENU_PAGE_DUMMY_SETTINGS, MENU_ITEM_TRAINING_ROW, 3, L, R, 0,
         8, 1, [](const Kept& k) { return k.skills[0][0] ? 8 : int(gmem_training()[3]); },
         [](int v) {
             // The guard row joins two stores: positions 0 to 7 are the training byte, and
             // position 8 is skill byte 0 with the training byte held at 2. The getter takes
             // positions 0 to 7 from live game memory, so for this row only skill byte 0 comes out
             // of the snapshot.
             training_side_skills(0)[0] = int8_t(v == 8);
             gmem_training()[3] = uint8_t(v == 8 ? 2 : v);
         },
         nullptr},
        {"player's block count", MENU_PAGE_PLAYER_SETTINGS, MENU_ITEM_TRAINING_ROW, 2, RAW_Q, RAW_E, 1, 30, 1,
         SKILL(1, 1), [] { training_side_skills(1)[0] = 1; }},
        {"dummy's life lock", MENU_PAGE_DUMMY_SETTINGS, MENU_ITEM_TRAINING_ROW, 0, RAW_R, RAW_R, 0, 1, 1,
         SKILL(0, 7), nullptr},
        {"dummy's counter skill", MENU_PAGE_DUMMY_SETTINGS, MENU_ITEM_SKILL, 0, L, R, 0, 3, 1, SKILL(0, 2),
         nullptr},
        {"player's recovery", MENU_PAGE_PLAYER_SETTINGS, MENU_ITEM_SKILL, 17, L, R, 0, 2, 1, SKILL(1, 5),
         nullptr},
        {"dummy's throw tech", MENU_PAGE_DUMMY_SETTINGS, MENU_ITEM_SKILL, 2, L, R, 0, 2, 1, SKILL(0, 6),
         nullptr},
        {"dummy's counter count", MENU_PAGE_COUNTER_SKILL, MENU_ITEM_COUNTER_COUNT, 0, L, R, 1, 30, 1,
         SKILL(0, 3), [] { menu_state.counter_side = 0; }},
        {"player's counter delay", MENU_PAGE_COUNTER_SKILL, MENU_ITEM_COUNTER_DELAY, 0, L, R, 0, 5, 1,
         SKILL(1, 4), [] { menu_state.counter_side = 1; }},
        {"reversal on", MENU_PAGE_REVERSALS, MENU_ITEM_REVERSAL_SLOT, 0, RAW_R, RAW_R, 0, 1, 1, REVERSAL(on),
         [] { menu_state.reversal_tab = 1; }},
        {"reversal delay", MENU_PAGE_REVERSALS, MENU_ITEM_REVERSAL_SLOT, 0, L, R, 0, 30, 1, REVERSAL(delay),
         [] { menu_state.reversal_tab = 1; }},
        {"reversal count", MENU_PAGE_REVERSALS, MENU_ITEM_REVERSAL_SLOT, 0, RAW_A, RAW_D, 1, 30, 1,
         REVERSAL(count), [] { menu_state.reversal_tab = 1; }},
        {"delay settings' delay", MENU_PAGE_DELAY_SETTINGS, MENU_ITEM_REVERSAL_DELAY, 0, L, R, 0, 30, 1,
         REVERSAL(delay), [] { menu_state.reversal_tab = 1, menu_state.reversal_row = 0; }},
        {"delay settings' count", MENU_PAGE_DELAY_SETTINGS, MENU_ITEM_REVERSAL_COUNT, 0, L, R, 1, 30, 1,
         REVERSAL(count), [] { menu_state.reversal_tab = 1, menu_state.reversal_row = 0; }},
    };
#undef FIELD
#undef SKILL
#undef REVERSAL
    for (const Range& r : ranges) {
        SCOPED_TRACE(r.name);
        // The number of values, used as the modulus when the row wraps.
        const int n = r.hi - r.lo + 1;
        for (int delta : {+1, -1}) {
            // Starts two steps before the end, so three presses reach it and then try to pass it.
            // Music going up runs 8, 9, 10, 10, while input delay runs 2, 3, 4, 0. Ranges with
            // fewer than three values start at the opposite bound.
            r.set(delta > 0 ? std::max(r.lo, r.hi - 2) : std::min(r.hi, r.lo + 2));
            for (int i = 0; i < 3; i++) {
                const int before = r.value(live());
                // The value is shifted to start at 0, wrapped and shifted back. For 1 to 30,
                // stepping up from 30 gives 1 + 30 % 30 = 1, and stepping down from 1 gives 1 +
                // (-1 + 30) % 30 = 30. Without wrapping it is clamped, so 100 + 1 stays 100.
                const int want = r.wraps ? r.lo + ((before - r.lo + delta) % n + n) % n
                                         : std::min(r.hi, std::max(r.lo, before + delta));
                menu_open(r.page);
                // Selects the side, player or tab after the page has opened, so that the rebuild
                // on the next line makes the rows for it.
                if (r.context) r.context();
                menu_build_items();
                key_on(r.kind, r.index, delta > 0 ? r.up : r.down);
                EXPECT_EQ(r.value(live()), want) << "from " << before << (delta > 0 ? " up" : " down");
                EXPECT_EQ(r.value(kept_in_file()), want) << "saved at once";
            }
        }
    }
    // Cleaned up while game memory still holds what the loop changed. The connected hooks are put
    // back last.
    for (int side = 0; side < 2; side++)
        training_side_skills_reset(side);
    *reversal_row() = ReversalRow{};
    cfg_hooks = parts;

    // ONLINE: the input delay card (F in a room) steps the fixed delay within 0-3 and R makes it
    // dynamic or fixed again; its OK keeps the delay in [online] delay.
    lobby_test_hooks.sent = [](const char*, size_t) {};
    // Starts from an empty lobby state, then describes a two-member room by hand. The own name
    // equals the second member's name, which is how this player is found in the room.
    lobby_ui = LobbyUiState{};
    snprintf(lobby_ui_snapshot.own_name, sizeof lobby_ui_snapshot.own_name, "Selfname");
    lobby_ui_snapshot.room.member_count = 2;
    snprintf(lobby_ui_snapshot.room.members[0], LOBBY_NAME_SIZE, "Roomhost");
    snprintf(lobby_ui_snapshot.room.members[1], LOBBY_NAME_SIZE, "Selfname");
    port_settings.online_delay = 1;
    // The entries run as one chain, each starting from the delay the previous one left; the first
    // starts at 1. The fixed delay is held at 0 and 3 and does not wrap. -1 means dynamic: the
    // right arrow leaves it alone, and the letter R brings back a fixed 0.
    const struct {
        uint32_t key;
        int want;
    } delays[] = {{R, 2}, {R, 3}, {R, 3}, {L, 2}, {L, 1}, {L, 0}, {L, 0}, {RAW_R, -1}, {R, -1}, {RAW_R, 0}};
    for (const auto& d : delays) {
        SCOPED_TRACE("the input delay from " + std::to_string(port_settings.online_delay));
        // The page state is filled in after menu_open, then the card's items are built for it. The
        // frame lets keys go, so that F counts as a new press.
        menu_open(MENU_PAGE_ONLINE);
        menu_state.ctx_online_pages = 1;
        online_menu.page_open = 1;
        online_menu.lobby_state = LOBBY_PAGE_ROOM;
        online_menu.card = LOBBY_CARD_NONE;
        online_menu.tab = 0;
        lobby_build_card_items();
        frame();
        press(RAW_F);
        ASSERT_EQ(online_menu.card, LOBBY_CARD_INPUT_DELAY);
        press(d.key);
        // Enter confirms the card, which must both close it and save the delay. The checks
        // therefore come only after this press.
        press(RAW_ENTER);
        EXPECT_EQ(online_menu.card, LOBBY_CARD_NONE) << "the card closed";
        EXPECT_EQ(port_settings.online_delay, d.want);
        EXPECT_EQ(reread().online_delay, d.want) << "saved at once";
    }
    lobby_test_hooks.sent = nullptr;

    // INPUT: each action row of both players takes a captured key and a captured pad button and
    // R clears both; Online Chat takes a captured key and R clears it; F restores a player's
    // bindings and the chat key. vexa.ini holds each at once.
    static struct {
        int pending, is_pad;
        int32_t code;
    } captured;
    // Nothing needs to start, because the result is already waiting in captured. It is static
    // because the hooks are captureless function pointers.
    menu_shell_hooks.capture_start = [](int, int) {};
    menu_shell_hooks.capture_binding = [](int* is_pad, int32_t* code) {
        // A capture is handed out once. With nothing pending the hook answers 0, so a press that
        // should not capture cannot pick up an old code.
        if (!captured.pending) return 0;
        captured.pending = 0;
        *is_pad = captured.is_pad;
        *code = captured.code;
        return 1;
    };
    // The input module's own functions do the binding, so the test covers the path from the
    // captured code to the stored setting.
    menu_shell_hooks.bind_key = input_bind_key;
    menu_shell_hooks.bind_pad = input_bind_pad;
    menu_shell_hooks.set_chat_key = input_set_chat_key;
    menu_shell_hooks.reset_chat_key = input_reset_chat_key;
    // The bindings before any capture, which the F check at the end compares against. Code above
    // this point must therefore leave the bindings alone.
    const PortSettings fresh = port_settings;
    // The player is chosen after the page opens, and the rows are rebuilt so that they belong to
    // that player.
    const auto input_page = [&](int player) {
        menu_open(MENU_PAGE_INPUT);
        menu_state.input_player = player;
        menu_build_items();
    };
    // A different single bit for each action listed, so a button stored in the wrong row would
    // show up as a mismatch.
    static const int32_t PADS[CFG_ACTIONS] = {0x1000, 0x2000, 0x4000, 0x8000, 0x100, 0x200, 0x10,
                                              0x20,   0x40,   0x80,   0x1,    0x2,   0x4,   0x8};
    for (int player = 0; player < 2; player++)
        for (int action = 0; action < CFG_ACTIONS; action++) {
            SCOPED_TRACE("player " + std::to_string(player + 1) + "'s " + cfg_actions[action].key);
            // Keys differ by action as well: action 0 gets A, action 1 gets B and so on. The
            // fields are pending, is_pad and code.
            captured = {1, 0, 'A' + action};
            input_page(player);
            // The code is already pending, so Enter starts the capture and the binding is in place
            // by the time key_on returns.
            key_on(MENU_ITEM_BINDING, action, RAW_ENTER);
            EXPECT_EQ(port_settings.keys[player][action], 'A' + action);
            EXPECT_EQ(reread().keys[player][action], 'A' + action) << "saved at once";
            // The pad code goes into its own table and leaves the key from the first capture in
            // place, so both are present for R to clear.
            captured = {1, 1, PADS[action]};
            input_page(player);
            key_on(MENU_ITEM_BINDING, action, RAW_ENTER);
            EXPECT_EQ(port_settings.pads[player][action], PADS[action]);
            EXPECT_EQ(reread().pads[player][action], PADS[action]) << "saved at once";
            input_page(player);
            key_on(MENU_ITEM_BINDING, action, RAW_R);
            const PortSettings read = reread();
            EXPECT_EQ(port_settings.keys[player][action], 0);
            EXPECT_EQ(port_settings.pads[player][action], 0);
            EXPECT_EQ(read.keys[player][action], 0) << "saved at once";
            EXPECT_EQ(read.pads[player][action], 0) << "saved at once";
        }
    captured = {1, 0, 'Z'};
    input_page(0);
    key_on(MENU_ITEM_ONLINE_CHAT, 0, RAW_ENTER);
    EXPECT_EQ(port_settings.chat_key, 'Z');
    EXPECT_EQ(reread().chat_key, 'Z') << "saved at once";
    input_page(0);
    key_on(MENU_ITEM_ONLINE_CHAT, 0, RAW_R);
    EXPECT_EQ(port_settings.chat_key, 0);
    EXPECT_EQ(reread().chat_key, 0) << "saved at once";
    // The loops above left the bindings at 0, so equality with fresh means F has restored them.
    // The chat key was cleared too. The first player's turn brings it back, and the second must
    // leave it that way.
    for (int player = 0; player < 2; player++) {
        SCOPED_TRACE("player " + std::to_string(player + 1) + "'s defaults");
        input_page(player);
        frame();
        press(RAW_F);
        // F only opens the question. Nothing may be pressed for Yes until the confirm page is
        // really there, so this is an ASSERT.
        ASSERT_EQ(menu_state.page, MENU_PAGE_CONFIRM);
        menu_state.selection = 0; // Yes
        press(RAW_ENTER);
        const PortSettings read = reread();
        for (int action = 0; action < CFG_ACTIONS; action++) {
            EXPECT_EQ(port_settings.keys[player][action], fresh.keys[player][action])
                << cfg_actions[action].key;
            EXPECT_EQ(port_settings.pads[player][action], fresh.pads[player][action])
                << cfg_actions[action].key;
            EXPECT_EQ(read.keys[player][action], fresh.keys[player][action]) << cfg_actions[action].key;
            EXPECT_EQ(read.pads[player][action], fresh.pads[player][action]) << cfg_actions[action].key;
        }
        EXPECT_EQ(read.chat_key, 13) << "Enter again";
    }
    // Puts every shell hook back to its default, since the ones above refer to this test's static
    // capture.
    menu_shell_hooks = MenuShellHooks{};
}

// Rows step through game memory and pass over values that the hook refuses for the right side. In
// the refusing cases the kind is the byte's place within its side's eight bytes: byte 12 belongs
// to side 1 and is judged as kind 4.
TEST_F(MenuSettings, TrainingRowsSkipWhatTheGameRefusesForTheFighter) {
    GameStateView* game = view(game_state());
    game->chosen_by = 0; // the dummy is side 0, the player side 1
    int8_t* dummy = training_side_skills(0);
    struct Case {
        const char* name;
        // Here row is the position on the page and byte the place in training memory. They can
        // differ: the dummy's row 6 changes byte 5.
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
    // Stored numbers need not follow display order. Dummy state runs 4, 6, 5, so Playback comes
    // before Record. Life starts at 2 for 100% and ends at 11 for 10%, with 90% at 3. A stored 9
    // in the crush row matches no choice: right then gives 0 and left gives 2.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Assigned for every case, so a null entry also removes the rule of the case before it.
        blocked = c.refuse;
        training()[c.byte] = uint8_t(c.from);
        menu_training_row_step(c.row, c.side, c.delta);
        EXPECT_EQ(training()[c.byte], c.want);
        EXPECT_EQ(menu_state.training_changed, 1);
        // Cleared so that the next case has to set the flag itself.
        menu_state.training_changed = 0;
    }
    // Guard: every setting refused lands on "Block # Times", All Guard underneath, saved.
    blocked = [](int kind, int, int) { return kind == 3; };
    // Starts at an ordinary guard setting with block times off. The step walks past every refused
    // value until it reaches position 8.
    dummy[0] = 0;
    training()[3] = 1;
    menu_training_row_step(3, 0, +1);
    EXPECT_EQ(dummy[0], 1) << "block times on";
    EXPECT_EQ(training()[3], 2);
    // From position 8 the walk wraps through 0 to 7, finds all of them refused and comes back to
    // 8.
    menu_training_row_step(3, 0, +1);
    EXPECT_EQ(dummy[0], 1) << "position 8 is never tested: it stays";
    blocked = nullptr;
    menu_training_row_step(3, 0, +1);
    EXPECT_EQ(dummy[0], 0);
    EXPECT_EQ(training()[3], 0) << "from Block # Times right wraps to No Guard";
    // The groove row does nothing while the fighter has no groove.
    FighterView* fighter = view(reinterpret_cast<Fighter*>(gmem_fighter(0)));
    // -1 stands for no groove, and the step must then leave the byte as it is. With groove 0 the
    // same step moves it from 0 to 1.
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
    int8_t* dummy = training_side_skills(0);
    int guard = -1;
    // The page has several training rows of the same kind, so the guard row is picked by index 3
    // as well.
    for (int i = 0; i < menu_state.item_count; i++)
        if (menu_state.items[i].kind == MENU_ITEM_TRAINING_ROW && menu_state.items[i].index == 3) guard = i;
    // Fatal on purpose, because guard is used as an array index from here on and -1 would read
    // before the items.
    ASSERT_GE(guard, 0);
    ASSERT_TRUE(menu_row_is_guard(&menu_state.items[guard]));
    dummy[0] = 0;
    // A delta of 0 changes nothing and only asks whether the row takes a count. With skill byte 0
    // off the answer is 0.
    EXPECT_EQ(menu_guard_count_step(&menu_state.items[guard], 0), 0) << "only with block times on";
    dummy[0] = 1;
    struct Count {
        int from, delta, want;
    } counts[] = {{30, +1, 1}, {1, -1, 30}, {5, +1, 6}};
    // The count lives in skill byte 1 and wraps within 1 to 30 in both directions.
    for (const Count& c : counts) {
        dummy[1] = int8_t(c.from);
        EXPECT_EQ(menu_guard_count_step(&menu_state.items[guard], c.delta), 1);
        EXPECT_EQ(dummy[1], c.want);
    }
    FighterView* fighter = view(reinterpret_cast<Fighter*>(gmem_fighter(0)));
    view(game_state())->chosen_by = 0;
    // With all four abilities off, skills 0 and 1 have nothing to offer and are locked. Turning a
    // single one on later unlocks the counter skill again.
    fighter->has_counter_attack = 0, fighter->has_counter_movement = 0;
    fighter->has_safe_fall = 0, fighter->has_tactical_recovery = 0;
    EXPECT_EQ(menu_skill_locked(0, 0), 1);
    EXPECT_EQ(menu_skill_locked(0, 1), 1);
    EXPECT_EQ(menu_skill_locked(0, 2), 0) << "throw tech is never locked";
    dummy[2] = 0;
    menu_skill_step(0, 0, +1);
    EXPECT_EQ(dummy[2], 0) << "locked: nothing";
    // Value 1 needs the counter attack, which is still off. Right therefore goes from 0 straight
    // to 2, and left from 2 straight back to 0.
    fighter->has_counter_movement = 1;
    menu_skill_step(0, 0, +1);
    EXPECT_EQ(dummy[2], 2) << "counter attack passed over";
    menu_skill_step(0, 0, -1);
    EXPECT_EQ(dummy[2], 0);
    // Throw tech has the values 0 to 2, so right from 2 wraps to 0 even though the fighter has
    // none of the abilities.
    dummy[6] = 2;
    menu_skill_step(0, 2, +1);
    EXPECT_EQ(dummy[6], 0);
}

// The rate is held in thousandths of a frame per second, and 60000 counts as 100%. So 69000 reads
// 69000 / 600 = 115.000% and 48000 reads 80.000%.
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
    // Confirm opens the editor on a copy of the rate. The arrows change that copy, and
    // port_settings takes it only at the second confirm.
    EXPECT_EQ(menu_logic_speed_keys(MENU_CONFIRM, &result), 1);
    EXPECT_EQ(menu_state.logic_edit_value, 60000);
    menu_logic_speed_keys(MENU_LEFT, &result);
    EXPECT_EQ(menu_state.logic_edit_digit, 0);
    // Digit 0 is the tens of frames per second, so Up would make 60000 into 70000. The upper limit
    // of 69000 holds it back.
    menu_logic_speed_keys(MENU_UP, &result);
    EXPECT_EQ(menu_state.logic_edit_value, 69000) << "clamped";
    // While editing, the text shows the edited copy and not the stored rate.
    menu_logic_speed_text(text, sizeof text);
    EXPECT_STREQ(text, "69.000 FPS");
    menu_logic_speed_keys(MENU_CONFIRM, &result);
    EXPECT_EQ(menu_state.logic_edit, 0);
    EXPECT_EQ(port_settings.clock_rate_mhz, 69000);
    // F with a rate other than 60000 asks for the blind test and closes the menu.
    static int asks;
    // A static keeps its value if the test runs again in the same process, so it is zeroed here.
    // It is static because the hook cannot capture.
    asks = 0;
    menu_shell_hooks.blind_test_start = [] { asks++; };
    // The rate is still 69000 from the edit above, which meets the condition for the request.
    menu_logic_speed_keys(MENU_SECOND_EXTRA, &result);
    EXPECT_EQ(asks, 1);
    EXPECT_EQ(menu_state.open, 0);
}

// The width reserved for a row has to fit its longest possible value and not just the current one.
// Otherwise the layout would shift or overlap as the value steps.
TEST_F(MenuSettings, ValueWidthsCoverEveryValueARowCanShow) {
    ui_letters_frame_begin(0);
    open_on(MENU_PAGE_DUMMY_SETTINGS);
    const MenuItem& life = menu_state.items[index_of_kind(MENU_ITEM_TRAINING_ROW)];
    char joined[64];
    // The life row can show its value and the lock mark together, so the widest case is both
    // joined by a space.
    snprintf(joined, sizeof joined, "%s %s", "100%", "Locked");
    EXPECT_GE(menu_item_value_width(&life), menu_value_width(0, joined));
    const MenuItem* guard = nullptr;
    for (int i = 0; i < menu_state.item_count; i++)
        if (menu_state.items[i].kind == MENU_ITEM_TRAINING_ROW && menu_state.items[i].index == 3)
            guard = &menu_state.items[i];
    // Fatal, since the pointer is dereferenced on the next lines.
    ASSERT_NE(guard, nullptr);
    EXPECT_GE(menu_item_value_width(guard), menu_value_width(0, "Block 30 Times"));
    EXPECT_GE(menu_item_value_width(guard), menu_value_width(0, "Random Just Defense"));
    open_on(MENU_PAGE_TRAINING_OPTIONS);
    const MenuItem& speed = menu_state.items[index_of_kind(MENU_ITEM_LOGIC_SPEED)];
    // menu_value_width returns the larger of the given width and the text's width, so nesting two
    // calls gives the wider of the two formats. Switching between FPS and percent then leaves the
    // width unchanged.
    EXPECT_EQ(menu_item_value_width(&speed), menu_value_width(menu_value_width(0, "68.888 FPS"), "108.888%"));
    // Built by hand, since no page needs to be open to ask for a width. The wallpaper row reports
    // 0 even though it holds a value.
    MenuItem wallpaper = {};
    wallpaper.kind = MENU_ITEM_WALLPAPER;
    snprintf(wallpaper.value, sizeof wallpaper.value, "x");
    EXPECT_EQ(menu_item_value_width(&wallpaper), 0);
    EXPECT_EQ(menu_value_width(500, "x"), 500) << "never below the width given";
    ui_letters_frame_begin(1);
}

} // namespace
