// The selection screens by the headless driver, each run also through the determinism check
// with the random draws of every selection frame counted. An arcade game for side 0 on the
// quick selection: the groove, two members with the colours of their buttons, the finish cell
// and the ratio, then battle mode with the computer's team. A versus game through the full
// selection (as an online set's arcade selection asks): both sides choose their grooves, move
// their pointers over a fixture board and pick their members, the ratio page follows, and
// battle mode takes both teams. On the shipped image the clocks alone end the full selection,
// and a second player joining it runs the challenger and the selection again for both.
#include "game/flow/tests/flow_fixture.h"
#include "game/flow/tests/run_kit.h"
#include "game/effects/matchobj.h"
#include "game/flow/flow_views.h"
#include "game/flow/select.h"
#include "online/online_words.h"
#include <functional>

namespace {

constexpr auto game = run_game;
constexpr auto fighter = run_fighter;

enum : uint32_t {
    HOST_MEDIUM_KICK = 0x2,
    HOST_HEAVY_KICK = 0x1,
    HOST_LIGHT_PUNCH = 0x400,
    START_FRAME = 7,
};

// ---- The fixture board: fighters 10, 11 and 12 on row 1, the end cells and nothing else.
// The maps: every cell rests (kind 13); blocks of cells stand for a fighter or an end cell.
struct Block {
    int value, first_column, last_column, first_row, last_row;
};
const Block BLOCKS[] = {
    {10, 1, 5, 6, 8},     // side 0's pointer starts here, at (96, 224)
    {11, 6, 9, 6, 8},     // to its right
    {49, 6, 9, 3, 5},     // below that, an end cell
    {12, 14, 18, 11, 13}, // side 1's pointer starts here, at (512, 384)
    {11, 14, 18, 14, 16}, // above it
    {10, 10, 13, 14, 16}, // to the left of that
};

void fixture_board(void) {
    std::vector<uint8_t> grid(128, SELECT_EMPTY), places(104, 255);
    const struct {
        int value, column, row;
    } cells[] = {{10, 2, 1}, {11, 3, 1}, {12, 4, 1}, {51, 13, 1}, {49, 2, 6}};
    for (const auto& c : cells) {
        grid[c.row * SELECT_BOARD_COLUMNS + c.column] = uint8_t(c.value);
        places[2 * c.value] = uint8_t(c.column);
        places[2 * c.value + 1] = uint8_t(c.row);
    }
    std::vector<uint8_t> values(360, SELECT_EMPTY), kinds(360, 13);
    for (const Block& b : BLOCKS)
        for (int row = b.first_row; row <= b.last_row; ++row)
            for (int column = b.first_column; column <= b.last_column; ++column)
                values[row * SELECT_MAP_COLUMNS + column] = uint8_t(b.value);
    ASSERT_EQ(kit_fill_table("select_full_grid", grid.data(), grid.size()), 1);
    ASSERT_EQ(kit_fill_table("select_full_places", places.data(), places.size()), 1);
    ASSERT_EQ(kit_fill_table("select_pointer_values", values.data(), values.size()), 1);
    ASSERT_EQ(kit_fill_table("select_pointer_kinds", kinds.data(), kinds.size()), 1);
}

KitDisc& fighters_disc(void) {
    static KitDisc disc;
    return disc;
}
// Versus takes the full selection only when the online set asks for it (the online arcade
// selection, which also draws the stage from eleven).
void full_setup(void) {
    run_builder_fighters(fighters_disc(), {10, 11, 12});
    fixture_board();
    online_arcade_select = 1;
}

int in_selection(void) {
    const GameStateView* g = game();
    return g->mode[0] == 2 && g->mode[2] == 1 && g->mode[3] == 1;
}

// A press every fourth frame, so that each one is a new press.
uint32_t press(uint64_t frame, uint32_t word) {
    return frame % 4 == 0 ? word : 0;
}

// The random draws that lead from pair `before` to the pair now (at most 16; -1 beyond).
int draws_since(const std::vector<uint8_t>& before) {
    uint8_t* p = gmem_random_state();
    const std::vector<uint8_t> after(p, p + 2);
    memcpy(p, before.data(), 2);
    int n = 0;
    while (memcmp(p, after.data(), 2) != 0 && n <= 16) {
        matchobj_random();
        ++n;
    }
    memcpy(p, after.data(), 2);
    return n <= 16 ? n : -1;
}

// The grooves: side 0 down twice to groove 2 and light punch; side 1 up once (to 5) and
// light kick.
void groove_pads(uint64_t frame, KitPads& pads) {
    const SelectFullWork* w = select_full_work();
    if (w->side_steps[2] == 1)
        pads.player[0] =
            press(frame, fighter(0)->team_groove < 2 ? uint32_t(HOST_DOWN) : uint32_t(HOST_LIGHT_PUNCH));
    if (w->side_steps[3] == 1)
        pads.player[1] = press(frame, fighter(1)->team_groove == 0 ? HOST_UP : HOST_CONFIRM);
}

// One side's pointer held toward (x, y) along one axis, or the button pressed once there.
uint32_t toward(int side, uint64_t frame, int axis, int target, uint32_t button) {
    const int at = select_pointers()->pointer[side][axis];
    if (at < target) return axis ? HOST_UP : HOST_RIGHT; // up raises y
    if (at > target) return axis ? HOST_DOWN : HOST_LEFT;
    return press(frame, button);
}

// The characters: side 0 takes 10 with light kick where its pointer starts, 11 to the right
// with medium kick, and ends its team of two on the end cell below; side 1, once side 0 has
// both members, 12 with light punch where its pointer starts, 11 above with medium kick and
// 10 to the left with heavy kick.
void character_pads(uint64_t frame, KitPads& pads) {
    const SelectFullWork* w = select_full_work();
    for (int side = 0; side < 2; ++side) {
        const int step = w->side_steps[2 + side];
        if ((step != 1 && step != 4 && step != 7) || w->status[side] != 0) continue;
        uint32_t word = 0;
        if (side == 0) {
            if (w->picks[0] == 0) word = press(frame, HOST_CONFIRM);
            if (w->picks[0] == 1) word = toward(0, frame, 0, 224, HOST_MEDIUM_KICK);
            if (w->picks[0] == 2) word = toward(0, frame, 1, 160, HOST_CONFIRM);
        } else if (w->picks[0] == 2) {
            if (w->picks[1] == 0) word = press(frame, HOST_LIGHT_PUNCH);
            if (w->picks[1] == 1) word = toward(1, frame, 1, 480, HOST_MEDIUM_KICK);
            if (w->picks[1] == 2) word = toward(1, frame, 0, 400, HOST_HEAVY_KICK);
        }
        pads.player[side] = word;
    }
}

// A versus game with the full selection begins at loop frame 7.
KitPads full_pads(uint64_t frame) {
    KitPads pads = {{0, 0}};
    if (frame == START_FRAME) {
        GameStateView* g = game();
        g->play_mode = PLAY_VERSUS;
        g->versus_game = 1;
        g->team_mode = 0;
        g->team_members = 0;
        flow_start_game(3);
    }
    if (!in_selection()) return pads;
    const uint8_t page = select_full_work()->page_step;
    if (page == 2) groove_pads(frame, pads);
    if (page == 7) character_pads(frame, pads);
    return pads;
}

const KitScenario FULL = {"a versus game through the full selection", full_setup, full_pads};

// From a fresh program with the scenario's set-up, the loop frame at which each mark first
// holds after a frame (at most `limit` frames, until the last one has held); a mark that never
// holds fails the test.
std::vector<uint64_t> first_frames(const KitScenario& scenario, int limit,
                                   const std::vector<std::function<bool()>>& marks) {
    kit_reset();
    scenario.setup();
    std::vector<uint64_t> at(marks.size(), 0);
    for (int n = 0; n < limit && !at.back(); ++n) {
        kit_run_frames(1, scenario.pads);
        for (size_t i = 0; i < marks.size(); ++i)
            if (!at[i] && marks[i]()) at[i] = kit_loop_frames();
    }
    for (size_t i = 0; i < marks.size(); ++i)
        EXPECT_NE(at[i], 0u) << "mark " << i << " never held";
    return at;
}

// The scenario run twice up to `more` frames past the last save, and from each save loaded in a
// fresh program up to the same frame.
void expect_deterministic(const KitScenario& scenario, const std::vector<uint64_t>& saves, int more) {
    const int frames = int(saves.back()) + more;
    const KitCheck twice = kit_check_twice(scenario, frames);
    EXPECT_EQ(twice.equal, 1) << twice.report;
    for (uint64_t save : saves) {
        if (!save) continue;
        const KitCheck check = kit_check_save_load(scenario, int(save), frames - int(save));
        EXPECT_EQ(check.equal, 1) << save << ": " << check.report;
    }
}

// ---- The quick selection in an arcade game for side 0, fighters 0 and 11 on the disc.

KitDisc& quick_disc(void) {
    static KitDisc disc;
    return disc;
}
void quick_setup(void) {
    run_builder_fighters(quick_disc(), {0, 11});
}

// An arcade game for side 0 (free team sizes) begun, on the quick selection or the full one.
void start_arcade(uint8_t quick) {
    GameStateView* g = game();
    g->quick_select_setting = quick;
    flow_settings()->quick_select = quick;
    g->play_mode = PLAY_ARCADE;
    g->team_members = 0;
    flow_start_game(1);
}

// Side 0's picks, each in the first stage of its row's pick: groove 2 (down twice, light
// punch); fighter 0 with medium kick, then 11 (where the cursor moves on to) with light punch;
// from fighter 7, where the cursor goes after that pick, down and left one cell, then down and
// right to the finish cell, pressed; ratio choice 1 (right, light punch).
KitPads quick_pads(uint64_t frame) {
    KitPads pads = {{0, 0}};
    if (frame == START_FRAME) start_arcade(1);
    const FighterView* f = fighter(0);
    if (!in_selection() || f->state[0] != 1) return pads;
    const SelectWork* w = select_work();
    uint32_t word = 0;
    switch (w->side_step[0]) {
    case 0:
        word = press(frame, f->team_groove < 2 ? uint32_t(HOST_DOWN) : uint32_t(HOST_LIGHT_PUNCH));
        break;
    case 1:
        if (f->team_size == 0 && w->choice[0] == 0) word = press(frame, HOST_MEDIUM_KICK);
        if (f->team_size == 1 && w->choice[0] == 11) word = press(frame, HOST_LIGHT_PUNCH);
        if (f->team_size == 2) {
            if (w->choice[0] == QUICK_FINISH)
                word = press(frame, HOST_LIGHT_PUNCH);
            else
                word = w->choice[0] == 7 ? HOST_DOWN | HOST_LEFT : HOST_DOWN | HOST_RIGHT;
        }
        break;
    case 2:
        word = press(frame, w->ratio_choice[0] == 0 ? uint32_t(HOST_RIGHT) : uint32_t(HOST_LIGHT_PUNCH));
        break;
    default:
        break;
    }
    pads.player[0] = word;
    return pads;
}

const KitScenario QUICK = {"an arcade game through the quick selection", quick_setup, quick_pads};

// The same with the music and sound effects on.
KitPads quick_sounding_pads(uint64_t frame) {
    if (frame == START_FRAME) {
        flow_settings()->music = 1;
        flow_settings()->sound_effects = 1;
    }
    return quick_pads(frame);
}

// The selection's frames from its first, one at a time, until the game leaves it (at most
// `limit`): the frames with draws as "frame:draws" (frame 0 the screen's first). `after` sees
// each frame's end.
std::vector<std::string> selection_draws(KitPadScript pads, int limit, void (*after)(int frame) = nullptr) {
    std::vector<std::string> drawn;
    for (int frame = 0; game()->mode[2] == 1 && frame < limit; ++frame) {
        const uint8_t* p = gmem_random_state();
        const std::vector<uint8_t> before(p, p + 2);
        kit_run_frames(1, pads);
        const int n = draws_since(before);
        if (n) drawn.push_back(std::to_string(frame) + ":" + std::to_string(n));
        if (after) after(frame);
    }
    return drawn;
}

class SelectQuickRun : public FlowTest {};

TEST_F(SelectQuickRun, TheArcadeSideTakesItsTeamColoursAndRatioIntoBattleMode) {
    kit_reset();
    quick_setup();
    kit_name_sound_requests();
    ASSERT_GE(
        run_until([] { return game()->mode[0] == 2 && game()->mode[2] == 1; }, 100, quick_sounding_pads), 0);
    const size_t sounds_before = kit_sound_requests().size();
    // The computer's team from the route, as the screen's set-up (its second frame) gave it.
    static std::vector<int> route_team;
    route_team.clear();
    const std::vector<std::string> drawn = selection_draws(quick_sounding_pads, 3000, [](int frame) {
        if (frame == 1) route_team.assign(fighter(1)->team, fighter(1)->team + 4);
    });
    // The set-up's stop and 123, music 15 (an even match_frames), side 0's moves (144) and
    // decides (146): the groove's two moves and pick, the two members, the diagonal to the finish
    // cell and its pick, the ratio's move and pick; the finish's closing panels (158) and the
    // leave's stop.
    EXPECT_EQ(kit_sound_requests(sounds_before),
              (std::vector<std::string>{"music stop", "common 123", "music 15", "common 144", "common 144",
                                        "common 146", "common 146", "common 146", "common 144", "common 144",
                                        "common 144", "common 144", "common 146", "common 144", "common 146",
                                        "common 158", "music stop"}));
    ASSERT_EQ(game()->mode[2], 2) << "battle mode; side 0 at step " << int(select_work()->side_step[0])
                                  << " stage " << int(fighter(0)->state[0]) << " choice "
                                  << int(select_work()->choice[0]);
    // One draw, the arcade stage's at the set-up: no pick, move or the finish draws.
    EXPECT_EQ(drawn, (std::vector<std::string>{"1:1"}));
    EXPECT_LT(gmem_stage_number()[0], 7);
    EXPECT_EQ(game()->mode[3], 0) << "battle mode from its set-up";
    EXPECT_EQ(game()->players_in, 1);
    ASSERT_EQ(route_team.size(), 4u);
    EXPECT_EQ(std::vector<int>(fighter(1)->team, fighter(1)->team + 4), route_team);
    EXPECT_LT(route_team[0], 48);
    for (int i = 0; i < fighter(1)->team_size && i < 3; ++i)
        EXPECT_LT(fighter(1)->colour[i], 8) << "the computer's colour " << i;
    const FighterView* f = fighter(0);
    EXPECT_EQ(f->team_groove, 2);
    EXPECT_EQ(std::vector<int>(f->team, f->team + 4), (std::vector<int>{0, 11, 255, 255}));
    EXPECT_EQ(std::vector<int>(f->colour, f->colour + 3), (std::vector<int>{4, 0, 255}));
    EXPECT_EQ(std::vector<int>(f->ratio_extra, f->ratio_extra + 3), (std::vector<int>{2, 0, 255}));
}

TEST_F(SelectQuickRun, TheRunIsDeterministicTwiceAndFromSavesOnEveryRow) {
    // Saves in the groove's moves, with the cursor held toward the finish cell, at the ratio's
    // choice and in battle mode.
    const std::vector<uint64_t> saves = first_frames(
        QUICK, 3000,
        {[] { return in_selection() && select_work()->side_step[0] == 0 && fighter(0)->team_groove == 1; },
         [] {
             return in_selection() && select_work()->side_step[0] == 1 && fighter(0)->team_size == 2 &&
                    select_work()->choice[0] != 7;
         },
         [] {
             return in_selection() && select_work()->side_step[0] == 2 && select_work()->ratio_choice[0] == 1;
         },
         [] { return game()->mode[2] == 2; }});
    expect_deterministic(QUICK, saves, 60);
}

class SelectFullRun : public FlowTest {};

TEST_F(SelectFullRun, BothSidesPickTheirTeamsAndBattleModeTakesThem) {
    kit_reset();
    full_setup();
    ASSERT_GE(run_until([] { return game()->mode[0] == 2 && game()->mode[2] == 1; }, 100, full_pads), 0);
    EXPECT_EQ(game()->quick_select_setting, 0);
    EXPECT_EQ(game()->versus_life[0], 8);
    // The screen's draws: one for the stage at the set-up, one for the character page's music
    // in the frame of the change (no objects run in it) and on the ratio page only its opening
    // sparks (four a flash every fourth frame: two flashes for 40 frames, the longer one 10
    // frames more); no random cell is visited. The other pages' pieces draw for their own
    // flashes and flickers in the frames their steps run objects: those frames are left out.
    std::vector<std::string> drawn;
    int frames = 0, pages_seen = 0;
    while (game()->mode[2] == 1 && frames < 12000) {
        const uint8_t* p = gmem_random_state();
        const std::vector<uint8_t> before(p, p + 2);
        const int mode3 = game()->mode[3], page = select_full_work()->page_step;
        kit_run_frames(1, full_pads);
        ++frames;
        pages_seen |= 1 << select_full_work()->page_step;
        const int n = draws_since(before);
        const int after = select_full_work()->page_step;
        const int counted =
            mode3 != 1 || page == 10 || (page == 4 && after == 5) || (page == 9 && after == 10);
        if (n && counted)
            drawn.push_back(std::to_string(mode3) + "/" + std::to_string(page) + ":" + std::to_string(n));
    }
    ASSERT_EQ(game()->mode[2], 2) << "battle mode after " << frames << " frames, page "
                                  << int(select_full_work()->page_step) << " mode " << int(game()->mode[0])
                                  << int(game()->mode[1]) << int(game()->mode[2]) << int(game()->mode[3])
                                  << " joining " << int(game()->players_joining) << "/"
                                  << int(select_full_work()->joining) << " frames "
                                  << select_full_work()->frames << " clock " << flow_screen_word(3)
                                  << " steps " << int(select_full_work()->side_steps[2])
                                  << int(select_full_work()->side_steps[3]) << " loop " << kit_loop_frames()
                                  << " game frames " << game_frame_count();
    std::vector<std::string> expected = {"0/0:1", "1/4:1"};
    expected.insert(expected.end(), 10, "1/10:8");
    expected.insert(expected.end(), 3, "1/10:4");
    EXPECT_EQ(drawn, expected);
    EXPECT_LT(gmem_stage_number()[0], 11);
    EXPECT_EQ(pages_seen & 0xFFE, 0xFFE) << "every page step ran";
    EXPECT_EQ(game()->mode[3], 0) << "from its set-up";
    EXPECT_EQ(game()->players_in, 3);
    EXPECT_EQ(game()->players_joining, 0);
    EXPECT_EQ(fighter(0)->team_groove, 2);
    EXPECT_EQ(fighter(1)->team_groove, 5);
    EXPECT_EQ(fighter(0)->team_size, 2);
    EXPECT_EQ(fighter(1)->team_size, 3);
    const std::vector<int> teams[2] = {{10, 11}, {12, 11, 10}};
    // Side 1's 11 takes the next colour upward: side 0's 11 wears 4.
    const std::vector<int> colours[2] = {{3, 4}, {0, 5, 5}};
    for (int side = 0; side < 2; ++side) {
        const FighterView* f = fighter(side);
        const size_t n = teams[side].size();
        EXPECT_EQ(std::vector<int>(f->team, f->team + n), teams[side]) << side;
        EXPECT_EQ(std::vector<int>(f->colour, f->colour + n), colours[side]) << side;
        EXPECT_EQ(std::vector<int>(f->team_order, f->team_order + 4), (std::vector<int>{0, 1, 2, 255}))
            << side;
    }
    // Nobody presses on the ratio page: its timer ends both choices at choice 0, whose extras
    // are (1, 1) for a team of two and (1, 0, 0) for a team of three.
    EXPECT_EQ(std::vector<int>(fighter(0)->ratio_extra, fighter(0)->ratio_extra + 3),
              (std::vector<int>{1, 1, 255}));
    EXPECT_EQ(std::vector<int>(fighter(1)->ratio_extra, fighter(1)->ratio_extra + 3),
              (std::vector<int>{1, 0, 0}));
    EXPECT_EQ(select_full_work()->groove_ended, 255);
    // Battle mode goes on to the versus screen with both teams.
    ASSERT_GE(run_until([] { return game()->mode[2] == 2 && game()->mode[3] == 1; }, 600, full_pads), 0);
}

TEST_F(SelectFullRun, TheRunIsDeterministicTwiceAndFromSavesOnEveryPage) {
    // Saves in the groove page's choices, while side 1's pointer moves, in the ratio page's
    // change and in the versus screen.
    std::vector<uint64_t> saves = first_frames(
        FULL, 12000,
        {[] { return in_selection() && select_full_work()->page_step == 2 && fighter(0)->team_groove == 1; },
         [] {
             return in_selection() && select_full_work()->page_step == 7 &&
                    select_full_work()->picks[1] == 1 && select_full_work()->status[1] == 0;
         },
         [] { return in_selection() && select_full_work()->page_step == 9; },
         [] { return game()->mode[2] == 2 && game()->mode[3] == 1; }});
    saves[1] += 8;
    saves[2] += 6;
    expect_deterministic(FULL, saves, 60);
}

// On the image the program ships (the board and its maps zero), an arcade game for side 0 with
// nobody pressing anything still leaves the full selection by its clocks: the groove page's,
// the character page's forced pick, the ratio page, battle mode.
KitPads idle_arcade_pads(uint64_t frame) {
    if (frame == START_FRAME) start_arcade(0);
    return KitPads{{0, 0}};
}

// The same with the music and sound effects on.
KitPads idle_sounding_pads(uint64_t frame) {
    if (frame == START_FRAME) {
        flow_settings()->music = 1;
        flow_settings()->sound_effects = 1;
    }
    return idle_arcade_pads(frame);
}

TEST_F(SelectFullRun, OnTheShippedImageTheClocksEndTheScreen) {
    kit_reset();
    quick_setup();
    kit_name_sound_requests();
    ASSERT_GE(run_until([] { return game()->mode[0] == 2 && game()->mode[2] == 1; }, 100, idle_sounding_pads),
              0);
    const size_t before = kit_sound_requests().size();
    const int frames = run_until([] { return game()->mode[2] != 1; }, 8000, idle_sounding_pads);
    // Page by page: the set-up's stop and 123; the groove page's music 13, its clock's confirm
    // (side 0's 1) and its end (124, 8, stop); the character page's music (14 + the inverse of a
    // random bit: 15 in this run), 123 and the clock's forced pick (3); the way to the ratio page
    // (124, 9, stop), its 123 and music 16, both sides' done marks (1 and 5) and the closing
    // panels (158); the screen's end (124, 125, stop).
    EXPECT_EQ(kit_sound_requests(before),
              (std::vector<std::string>{"music stop", "common 123", "music 13",   "scene 1",    "common 124",
                                        "scene 8",    "music stop", "music 15",   "common 123", "scene 3",
                                        "common 124", "scene 9",    "music stop", "common 123", "music 16",
                                        "scene 1",    "scene 5",    "common 158", "common 124", "common 125",
                                        "music stop"}));
    ASSERT_GE(frames, 0) << "page " << int(select_full_work()->page_step);
    EXPECT_GT(frames, 1200 + 3600) << "both clocks ran out";
    EXPECT_EQ(game()->mode[2], 2);
    EXPECT_EQ(game()->players_in, 1);
    EXPECT_EQ(fighter(0)->team_size, 1) << "the forced pick";
    EXPECT_EQ(fighter(0)->team[0], 0) << "the zero board's fighter";
    EXPECT_EQ(fighter(0)->colour[0], 0);
}

// A second player breaks into side 0's arcade selection on the character page: the challenger
// runs in place of the page and the game starts again, where the selection takes the newcomer
// in; side 0 keeps the groove of its groove page.
KitPads join_pads(uint64_t frame) {
    KitPads pads = idle_arcade_pads(frame);
    GameStateView* g = game();
    if (!in_selection()) return pads;
    const SelectFullWork* w = select_full_work();
    if (w->page_step == 2 && w->side_steps[2] == 1)
        pads.player[0] =
            press(frame, fighter(0)->team_groove < 2 ? uint32_t(HOST_DOWN) : uint32_t(HOST_LIGHT_PUNCH));
    if (w->page_step == 7 && !(g->players_entered & 2)) {
        // What the side's join does: the side entered and joining, the run continued, the logic paused.
        g->players_entered |= 2;
        g->players_joining |= 2;
        g->continued = 1;
        g->logic_paused = 1;
    }
    return pads;
}

TEST_F(SelectFullRun, ASecondPlayerJoiningRunsTheChallengerAndTheSelectionAgainForBoth) {
    kit_reset();
    quick_setup();
    ASSERT_GE(run_until([] { return game()->players_joining == 3; }, 3000, join_pads), 0);
    EXPECT_EQ(select_full_work()->joining, 1) << "the screen began with side 0 alone";
    int frozen = 0;
    ASSERT_GE(run_until(
                  [&] {
                      frozen += game()->frozen;
                      return game()->mode[2] == 0;
                  },
                  1000, join_pads),
              0)
        << "the game task again from the game's start";
    EXPECT_EQ(frozen, 60 + 62 + 10 + 180) << "the challenger froze the game";
    // The selection again, for both sides: side 0 keeps the groove its groove page gave it.
    ASSERT_GE(run_until(in_selection, 100, join_pads), 0);
    EXPECT_EQ(select_full_work()->joining, 3);
    EXPECT_EQ(fighter(0)->team_groove, 2);
    EXPECT_EQ(fighter(1)->team_groove, 0);
    ASSERT_GE(run_until([] { return game()->mode[2] != 1; }, 8000, join_pads), 0);
    EXPECT_EQ(game()->mode[2], 2);
    EXPECT_EQ(game()->players_in, 3);
    for (int side = 0; side < 2; ++side) {
        EXPECT_EQ(fighter(side)->team_size, 1) << "the clock's forced pick, side " << side;
        EXPECT_EQ(fighter(side)->team[0], 0) << side;
    }
}

TEST_F(SelectFullRun, TheChallengerRunIsDeterministicTwiceAndFromSavesInIt) {
    const KitScenario joined = {"a second player joining the full selection", quick_setup, join_pads};
    // Saves in the challenger's freeze and in its letters' flight, on the second groove page and
    // in battle mode.
    const std::vector<uint64_t> saves = first_frames(
        joined, 9000,
        {[] { return game()->frozen == 1 && game()->joining_substate == 1; },
         [] { return game()->frozen == 1 && game()->joining_substate == 3; },
         [] {
             return in_selection() && select_full_work()->joining == 3 && select_full_work()->page_step == 2;
         },
         [] { return game()->mode[2] == 2; }});
    expect_deterministic(joined, saves, 60);
}

} // namespace
