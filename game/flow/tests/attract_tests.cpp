// The attract task: the Start rule and its one draw a frame, the blinking prompt, the ranking
// display's timeline, the demo's choice and set-up, and the determinism check of the loop.
#include "flow_fixture.h"
#include "draw/layers.h"
#include "game/effects/matchobj.h"
#include "game/flow/flow_views.h"
#include "runtime/files.h"

namespace {

class FlowAttract : public FlowTest {
  protected:
    void SetUp() override {
        FlowTest::SetUp();
        boot();
    }
    // A fresh program booted into the attract task (its object pool and random state made).
    static void boot(void) {
        kit_reset();
        trace_calls();
        kit_run_frames(7);
        game()->mode_flags = MODE_FLAGS_ATTRACT;
        game()->mode[0] = 1;
        obj_free_all();
        flow_calls().clear();
    }
    static void set_mode(uint8_t step, uint8_t sub) {
        game()->mode[1] = step;
        game()->mode[2] = sub;
    }
    static Pad* pad(int i) { return reinterpret_cast<Pad*>(gmem_pad(i)); }
    // The random state after n more draws from the state given.
    static RandomState after_draws(RandomState from, int n) {
        const RandomState now = *random_state();
        *random_state() = from;
        for (int i = 0; i < n; ++i)
            matchobj_random();
        const RandomState out = *random_state();
        *random_state() = now;
        return out;
    }
    static bool same(const RandomState& a, const RandomState& b) {
        return a.high == b.high && a.low == b.low;
    }
    static int draws_since(const RandomState& from) {
        for (int n = 0; n < 64; ++n)
            if (same(after_draws(from, n), *random_state())) return n;
        return -1;
    }
    static int texts(void) { return draw_layer_queue()->scene_text_count; }
};

TEST_F(FlowAttract, StartJumpsToTheTitleOnlyInAttractAndNotFromTheTitle) {
    struct Case {
        uint8_t flags, step;
        uint16_t pad0, pad1;
        uint8_t step_after, sub_after;
    };
    // Step 9 is no attract step (nothing runs): the Start rule alone shows.
    const Case cases[] = {
        {64, 9, 0x8000, 0, 5, 0},       {64, 9, 0, 0x8000, 5, 0}, {64, 9, 0x4000, 0x0010, 9, 7},
        {128, 9, 0x8000, 0x8000, 9, 7}, {96, 9, 0x8000, 0, 9, 7},
    };
    for (const Case& c : cases) {
        game()->mode_flags = c.flags;
        set_mode(c.step, 7);
        game()->mode[3] = 3;
        pad(0)->pressed = c.pad0;
        pad(1)->pressed = c.pad1;
        const RandomState before = *random_state();
        flow_attract();
        EXPECT_EQ(game()->mode[1], c.step_after) << int(c.flags) << " " << c.pad0 << " " << c.pad1;
        EXPECT_EQ(game()->mode[2], c.sub_after);
        EXPECT_EQ(game()->mode[3], 3) << "nothing else is cleared";
        EXPECT_EQ(draws_since(before), 1) << "one draw every attract frame";
    }
    // On the title (step 5) Start does not restart it.
    game()->mode_flags = 64;
    set_mode(5, 1);
    flow_set_screen_word(0, 100);
    pad(0)->pressed = 0x8000;
    flow_attract();
    EXPECT_EQ(game()->mode[1], 5);
    EXPECT_EQ(game()->mode[2], 2) << "the title's own wait took the press";
}

TEST_F(FlowAttract, ThePromptShowsTwentyFramesAndHidesFifteen) {
    gmem_title_flag()[0] = 1;
    gmem_title_flag()[1] = 20;
    std::string shown;
    for (int n = 0; n < 90; ++n) {
        draw_layer_queue()->scene_text_count = 0;
        flow_attract_prompt();
        shown += texts() ? '1' : '0';
        if (texts()) {
            const TextEntry& e = draw_layer_queue()->scene_texts[0];
            EXPECT_EQ(e.x, 194);
            EXPECT_EQ(e.y, 352);
            EXPECT_EQ(e.style, 9);
            EXPECT_STREQ(e.text, "PRESS START BUTTON");
        }
    }
    // The set-up frame counts as the first of the twenty.
    const std::string expected = std::string(19, '1') + std::string(15, '0') + std::string(20, '1') +
                                 std::string(15, '0') + std::string(20, '1') + std::string(1, '0');
    EXPECT_EQ(shown, expected);
}

TEST_F(FlowAttract, StepZeroResetsTheScreenAndLoadsTheAttractFilesOnce) {
    set_mode(0, 4);
    game()->attract_next = 0;
    game()->attract_files_loaded = 0;
    game()->play_mode = 3;
    game()->frozen = 1;
    memset(game()->phase, 9, 4);
    memset(gmem_title_reset(), 0xAA, 4);
    flow_attract_setup();
    EXPECT_EQ(game()->mode[1], 1);
    EXPECT_EQ(game()->mode[2], 0);
    EXPECT_EQ(game()->phase[0] | game()->phase[3], 0);
    EXPECT_EQ(game()->play_mode, 0);
    EXPECT_EQ(game()->frozen, 0);
    EXPECT_EQ(game()->attract_files_loaded, 1);
    EXPECT_EQ(gmem_title_flag()[0], 1);
    EXPECT_EQ(gmem_title_flag()[1], 20);
    uint32_t reset_word;
    memcpy(&reset_word, gmem_title_reset(), 4);
    EXPECT_EQ(reset_word, 0u);
    // Boot's and the menu's return ask for the title; the files stay loaded.
    set_mode(0, 0);
    game()->attract_next = 5;
    flow_attract_setup();
    EXPECT_EQ(game()->mode[1], 5);
    EXPECT_EQ(game()->attract_next, 0);
    EXPECT_EQ(game()->attract_files_loaded, 1);
}

// The ranking display, frame by frame: the frames (from the set-up) at which rows are made, the
// highlight comes, the hold begins and the display ends.
struct Timeline {
    std::vector<int> rows;       // frames at which screen word 5 fell
    std::vector<int> highlights; // frames of a page highlight
    int hold = -1, end = -1, next_step = -1;
};

// The page highlight's rank marks (style 8) on the board's list.
int rank_marks() {
    int n = 0;
    const LayerObjects* lists = reinterpret_cast<LayerObjects*>(gmem_layer_objects());
    for (Object* o = lists->first[5]; o; o = o->next)
        n += view(o)->routine == RANKING_KIND && view(o)->kind == 8;
    return n;
}

Timeline run_display(int limit) {
    Timeline t;
    for (int f = 0; f < limit; ++f) {
        const int16_t before = flow_screen_word(5);
        const uint8_t sub = view(game_state())->mode[2];
        const int marks = rank_marks();
        flow_attract_ranking();
        if (rank_marks() > marks) t.highlights.push_back(f);
        if (sub != 0 && flow_screen_word(5) != before) t.rows.push_back(f);
        if (sub == 1 && view(game_state())->mode[2] == 2) t.hold = f;
        if (sub == 2 && view(game_state())->mode[2] == 3) t.end = f;
        if (sub == 3) {
            t.next_step = f;
            break;
        }
    }
    return t;
}

TEST_F(FlowAttract, TheRankingDisplayShowsTenRowsAndHighlightsTheNewestPageOnce) {
    struct Case {
        int marked_row; // -1: none
        int highlight_after_rows;
        int pause_frames; // of the ending: 120 with its own highlight, else one frame
    };
    const Case cases[] = {{-1, 13, 121}, {7, 8, 1}, {3, 13, 121}};
    for (const Case& c : cases) {
        boot();
        kit_name_sound_requests();
        flow_settings()->music = 1;
        set_mode(1, 0);
        game()->ranking_table = 0;
        game()->ranking_kind = 2;
        uint8_t* table = rankings_table(2);
        for (int row = 0; row < 11; ++row)
            table[32 * row + 4] = 0;
        if (c.marked_row >= 0) table[32 * c.marked_row + 4] = 1;
        table[32 * 10 + 4] = 1;
        rankings_table(0)[32 * 10 + 4] = 1;
        const Timeline t = run_display(4000);
        EXPECT_EQ(rankings_table(0)[32 * 10 + 4], 0) << "row 10's mark is cleared in each kind";
        ASSERT_EQ(t.highlights.size(), 1u) << c.marked_row;
        // Rows 10 to 1 one every 32 frames from the first frame after the set-up, then three
        // more periods; the highlight pauses the rows for 120 frames.
        ASSERT_GE(t.rows.size(), 13u);
        EXPECT_EQ(t.rows[0], 1);
        const int highlight = 1 + 32 * (c.highlight_after_rows - 1);
        EXPECT_EQ(t.highlights[0], highlight) << c.marked_row;
        const int shift = c.highlight_after_rows < 13 ? 121 : 0;
        EXPECT_EQ(t.rows[12], 1 + 32 * 12 + shift);
        EXPECT_EQ(t.hold, t.rows[12] + c.pause_frames) << c.marked_row;
        EXPECT_EQ(t.end, t.hold + 780);
        EXPECT_EQ(t.next_step, t.end + 1);
        EXPECT_EQ(game()->mode[1], 2);
        EXPECT_EQ(game()->ranking_table, 1);
        EXPECT_EQ(game()->ranking_kind_index, 1);
        EXPECT_EQ(game()->ranking_kind, 2) << "ranking_kinds_shown[1]";
        const int page = c.marked_row < 0 ? 0 : c.marked_row / 5;
        for (int row = 5 * page; row < 5 * page + 5; ++row) {
            EXPECT_EQ(table[32 * row + 4], 0) << row;
        }
        EXPECT_EQ(kit_sound_requests(), (std::vector<std::string>{"music 25", "music stop"}))
            << "the display's music, faded out at its hold and stopped at its end";
    }
}

TEST_F(FlowAttract, AnOddRankingDisplayPreparesTheDemoWithThreeDraws) {
    struct Case {
        uint8_t choice;
        uint8_t side0, side1;
    };
    const Case cases[] = {{7, 7, 7}, {15, 0, 16}, {31, 0, 16}, {45, 0, 16}, {46, 0, 16}, {44, 44, 44}};
    for (const Case& c : cases) {
        std::vector<uint8_t> choices(64, c.choice);
        ASSERT_EQ(kit_fill_table("ranking_fighter_choices", choices.data(), choices.size()), 1);
        set_mode(1, 0);
        game()->ranking_table = 3;
        game()->attract_files_loaded = 1;
        const RandomState before = *random_state();
        flow_ranking_show_setup();
        EXPECT_EQ(draws_since(before), 3);
        RandomState s = before;
        *random_state() = s;
        const int stage = matchobj_random();
        *random_state() = after_draws(before, 3);
        EXPECT_EQ(gmem_stage_number()[0], uint32_t(stage) % 6);
        EXPECT_EQ(fighter(0)->next_character, c.side0) << int(c.choice);
        EXPECT_EQ(fighter(1)->next_character, c.side1);
        for (int side = 0; side < 2; ++side) {
            EXPECT_EQ(fighter(side)->team[0], fighter(side)->next_character);
            EXPECT_EQ(fighter(side)->team[1], 0xFF);
            EXPECT_EQ(fighter(side)->ratio_extra[0], 3);
            EXPECT_EQ(fighter(side)->team_size, 1);
        }
        EXPECT_EQ(game()->attract_files_loaded, 2) << "groups 2 and 35 for the first demo only";
        game()->attract_files_loaded = 2;
        flow_ranking_show_setup();
        EXPECT_EQ(game()->attract_files_loaded, 2);
    }
    // An even display chooses nothing.
    set_mode(1, 0);
    game()->ranking_table = 2;
    const RandomState before = *random_state();
    flow_ranking_show_setup();
    EXPECT_EQ(draws_since(before), 0);
}

TEST_F(FlowAttract, TheDemoWaitsForItsFilesThenRunsTwoComputersForItsFrames) {
    set_mode(4, 0);
    game_queue_file(3, gmem_base());
    flow_attract_demo();
    EXPECT_EQ(game()->mode[2], 0) << "files still pending";
    memset(gmem_file_queue(), 0, 16);
    const RandomState before = *random_state();
    flow_attract_demo();
    EXPECT_EQ(game()->mode[2], 1);
    EXPECT_EQ(flow_screen_word(0), 1800);
    EXPECT_EQ(game()->difficulty, 7);
    EXPECT_EQ(game()->screen_display_setting, 1);
    for (int side = 0; side < 2; ++side) {
        EXPECT_EQ(fighter(side)->computer, 1);
        EXPECT_EQ(fighter(side)->player_bit, 1 << side);
        EXPECT_EQ(fighter(side)->side, side);
        EXPECT_NE(fighter(side)->team_groove, 1) << "groove 1 never reaches a demo";
        EXPECT_LT(fighter(side)->team_groove, 6);
        EXPECT_EQ(fighter(side)->groove_picked, fighter(side)->team_groove);
        EXPECT_EQ(fighter(side)->tavrik_style_meter, fighter(side)->team_groove >= 3 ? 1 : 0);
    }
    EXPECT_EQ(reinterpret_cast<Fighter*>(fighter(0)->opponent), reinterpret_cast<Fighter*>(gmem_fighter(1)));
    // The grooves are the set-up's first two draws.
    RandomState s = before;
    *random_state() = s;
    for (int side = 0; side < 2; ++side) {
        const int g = int(uint32_t(matchobj_random()) % 6);
        EXPECT_EQ(fighter(side)->team_groove, g == 1 ? 3 : g);
    }
    for (int n = 0; n < 1799; ++n)
        flow_attract_demo();
    EXPECT_EQ(game()->mode[1], 4);
    flow_attract_demo();
    EXPECT_EQ(game()->mode[1], 0) << "back to attract step 0";
    EXPECT_EQ(game()->mode[2], 0);
}

bool g_start_held;
KitPads start_when_held(uint64_t) {
    KitPads pads = {{g_start_held ? 0x8u : 0u, g_start_held ? 0x8u : 0u}};
    return pads;
}

// Frames run until the test holds (at most limit); the frames run, or -1.
template <typename Test> int run_until(Test test, int limit) {
    for (int n = 0; n < limit; ++n) {
        if (test()) return n;
        kit_run_frames(1, start_when_held);
    }
    return -1;
}

TEST_F(FlowAttract, FromPowerOnTheTitleFallsBackToTheLoopAndStartLeadsToTheMenu) {
    kit_reset();
    g_start_held = false;
    const auto on_title = [] { return view(game_state())->mode[0] == 1 && view(game_state())->mode[1] == 5; };
    ASSERT_GE(run_until(on_title, 20), 0) << "boot asks for the title";
    // The title's set-up, then 1,800 frames of its wait, then the loop's set-up and the first
    // ranking display.
    const auto on_ranking = [] { return view(game_state())->mode[1] == 1; };
    const int to_loop = run_until(on_ranking, 2000);
    EXPECT_GE(to_loop, 1801);
    EXPECT_LE(to_loop, 1803);
    EXPECT_EQ(game()->ranking_table, 0);
    // Start on either pad goes to the title's set-up at once.
    kit_run_frames(30, start_when_held);
    g_start_held = true;
    kit_run_frames(1, start_when_held);
    g_start_held = false;
    EXPECT_EQ(game()->mode[1], 5);
    EXPECT_EQ(game()->mode[2], 0);
    kit_run_frames(3, start_when_held);
    EXPECT_EQ(game()->mode[2], 1);
    g_start_held = true;
    kit_run_frames(1, start_when_held);
    g_start_held = false;
    EXPECT_EQ(game()->mode[2], 2);
    const auto in_menu = [] { return view(game_state())->mode[0] == 3; };
    EXPECT_EQ(run_until(in_menu, 40), 11) << "the ten frames of the fade, then the menu task";
    EXPECT_EQ(game()->mode_flags, MODE_FLAGS_MENU);
}

// The loop from power-on: boot asks for the title (a stand-in here), so at loop frame 10 the
// loop is sent to its set-up as the title's timeout does; then ranking, opening, ranking with the
// demo's choice and the demo; Start on pad 1 at loop frame 3000.
KitPads loop_pads(uint64_t frame) {
    KitPads pads = {{0, 0}};
    GameStateView* g = view(game_state());
    if (frame == 10 && g->mode[0] == 1) {
        g->mode[1] = 0;
        g->mode[2] = 0;
        g->attract_next = 0;
    }
    if (frame == 3000) pads.player[1] = 0x8;
    return pads;
}

void loop_setup(void) {}

TEST_F(FlowAttract, TheLoopIsTheSameRunTwiceAndAcrossASaveState) {
    const KitScenario scenario = {"attract loop", loop_setup, loop_pads};
    const KitCheck twice = kit_check_twice(scenario, 3100);
    EXPECT_TRUE(twice.equal) << twice.report;
    const KitCheck saved = kit_check_save_load(scenario, 1500, 200);
    EXPECT_TRUE(saved.equal) << saved.report;
}

} // namespace
