// Drawing the menu ahead with a page drawer of the tests: the walk over pages, ways, rows and
// both languages, its rounds and stop rules, its waits, a new window size, and its lines.
#include "base/cfg.h"
#include "ui/tests/ui_fixture.h"
#include <string>
#include <vector>

namespace {

struct Step {
    int page, way, row, japanese;
    bool operator==(const Step& o) const {
        return page == o.page && way == o.way && row == o.row && japanese == o.japanese;
    }
};

struct Drawer {
    std::vector<Step> steps;
    int menu_open = 0;
    int new_letters = 0; // 1: every step asks for a letter never asked before; 2: the same ones each round
    uint16_t next_code = 0x4E00;
    UiDrawList list = {};
};
Drawer* g_drawer;

const UiMenuAheadHooks TEST_HOOKS = {
    [] { return g_drawer->menu_open; },
    [](int page, int) { return page == 3 ? 2 : 1; },
    [](int page, int way, int row, int japanese, int, int) {
        Drawer& d = *g_drawer;
        d.steps.push_back(Step{page, way, row, japanese});
        if (!d.new_letters) return;
        ui_list_begin(&d.list, 64, 64);
        const wchar_t letter = d.new_letters == 1
                                   ? wchar_t(d.next_code++)
                                   : wchar_t(0x4E00 + page * 16 + way * 2 + row + japanese * 512);
        ui_draw_text_wide(&d.list, ui_font(3, -12, 0), &letter, 1, 0, 0, 0xFFFFFFFF, 0, 0);
    },
};

class UiMenuAhead : public UiTest {
  protected:
    void SetUp() override {
        UiTest::SetUp();
        g_drawer = &drawer;
        ui_set_menu_ahead_hooks(&TEST_HOOKS);
        ui_menu_ahead_reset_for_tests();
        port_settings.japanese = 0;
    }
    void TearDown() override {
        ui_set_menu_ahead_hooks(nullptr);
        ui_menu_ahead_reset_for_tests();
        ui_free_list(&drawer.list);
        UiTest::TearDown();
    }
    // Steps until the walk answers 0 (at most limit calls): the calls that answered 1.
    int run(int width, int height, int limit = 1000) {
        int ones = 0;
        while (ones < limit && ui_menu_letters_ahead(width, height) == 1)
            ++ones;
        return ones;
    }
    Drawer drawer;
    LogReader log;
};

// One language's steps: the pages in their order, page 0 in 5 ways, page 7 in 9, page 3 of
// the test's drawer in 2 rows.
std::vector<Step> one_language(int japanese) {
    std::vector<Step> out;
    for (int page : {0, 1, 2, 3, 4, 5, 6, 9, 10, 11, 12, 16, 7, 20, 21, 22}) {
        const int ways = page == 0 ? 5 : page == 7 ? 9 : 1;
        for (int way = 0; way < ways; ++way)
            for (int row = 0; row < (page == 3 ? 2 : 1); ++row)
                out.push_back(Step{page, way, row, japanese});
    }
    return out;
}

TEST_F(UiMenuAhead, EveryPageWayAndRowIsDrawnInBothLanguages) {
    EXPECT_EQ(run(800, 600), 57) << "58 steps, the last of which ends the walk";
    std::vector<Step> want = one_language(0);
    const std::vector<Step> japanese = one_language(1);
    want.insert(want.end(), japanese.begin(), japanese.end());
    EXPECT_TRUE(drawer.steps == want);
    EXPECT_EQ(log.count("menu: its letters made ahead for 800 x 600, both languages ("), 1);
    EXPECT_EQ(log.count(" s, 1 rounds)"), 1) << "no letters asked for: one round";
    // Stopped: nothing more for this size.
    EXPECT_EQ(ui_menu_letters_ahead(800, 600), 0);
    EXPECT_EQ(drawer.steps.size(), 58u);
    // A Japanese program draws Japanese first.
    port_settings.japanese = 1;
    drawer.steps.clear();
    run(1024, 768);
    ASSERT_EQ(drawer.steps.size(), 58u);
    EXPECT_EQ(drawer.steps.front().japanese, 1);
    EXPECT_EQ(drawer.steps.back().japanese, 0);
}

TEST_F(UiMenuAhead, RoundsGoOnWhileTheyAskForNewLettersAtMostThree) {
    drawer.new_letters = 2; // the same letters each round: the second round asks none
    run(800, 600);
    EXPECT_EQ(drawer.steps.size(), 2 * 58u);
    EXPECT_EQ(log.count(" s, 2 rounds)"), 1);
    drawer.steps.clear();
    drawer.new_letters = 1; // always new letters
    run(640, 480);
    EXPECT_EQ(drawer.steps.size(), 3 * 58u);
    EXPECT_EQ(log.count("menu: its letters made ahead for 640 x 480, both languages ("), 1);
    EXPECT_EQ(log.count(" s, 3 rounds)"), 1);
}

TEST_F(UiMenuAhead, NothingIsDrawnWhileLettersWaitAMenuIsOpenOrTheWindowIsSmall) {
    EXPECT_EQ(ui_menu_letters_ahead(800, 600), 1);
    ui_glyph_sheet.ring_count = 1; // a letter waits: it is made first
    EXPECT_EQ(ui_menu_letters_ahead(800, 600), 1);
    EXPECT_EQ(drawer.steps.size(), 1u);
    ui_glyph_sheet.ring_count = 0;
    drawer.menu_open = 1;
    EXPECT_EQ(ui_menu_letters_ahead(800, 600), 0);
    drawer.menu_open = 0;
    EXPECT_EQ(ui_menu_letters_ahead(63, 600), 0);
    EXPECT_EQ(ui_menu_letters_ahead(800, 10), 0);
    EXPECT_EQ(drawer.steps.size(), 1u);
    EXPECT_EQ(ui_menu_letters_ahead(800, 600), 1);
    EXPECT_TRUE(drawer.steps[1] == (Step{0, 1, 0, 0})) << "the walk went on where it was";
    // A new window size starts it again.
    EXPECT_EQ(ui_menu_letters_ahead(1024, 600), 1);
    EXPECT_TRUE(drawer.steps[2] == (Step{0, 0, 0, 0}));
    // Without the menus' drawer nothing is drawn ahead.
    ui_set_menu_ahead_hooks(nullptr);
    EXPECT_EQ(ui_menu_letters_ahead(1024, 600), 0);
    EXPECT_EQ(drawer.steps.size(), 3u);
}

TEST_F(UiMenuAhead, ARestartedSheetStopsTheWalkWithOneLine) {
    EXPECT_EQ(ui_menu_letters_ahead(800, 600), 1);
    ui_sheet_restart();
    EXPECT_EQ(ui_menu_letters_ahead(800, 600), 0);
    EXPECT_EQ(ui_menu_letters_ahead(800, 600), 0);
    EXPECT_EQ(log.count("menu: its letters made ahead stopped, the letters' sheet was full"), 1);
    EXPECT_EQ(drawer.steps.size(), 1u);
}

TEST_F(UiMenuAhead, ASlowStepIsLogged) {
    UiTestClock::install(25.0); // each reading 25 ms on: a step takes 25 ms
    EXPECT_EQ(ui_menu_letters_ahead(800, 600), 1);
    EXPECT_EQ(log.count("menu: drawing ahead page 0 (way 0, row 0, English) took 25 ms"), 1);
    UiTestClock::install(5.0);
    EXPECT_EQ(ui_menu_letters_ahead(800, 600), 1);
    EXPECT_EQ(log.count("menu: drawing ahead page"), 1) << "5 ms is not slow";
}

} // namespace
