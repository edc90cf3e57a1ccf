// A one-player arcade run through the real screens, from its start to attract: the first match
// lost by a knock-out the script makes, the win screen, the match flow's countdown left alone,
// the record placed 9th and named "CAB", game over with its board, rankings.bin and attract.
// From a state saved at the loss: a continue, then a second player breaking in during the fight.
// And a won match: the winner's quote typed out and the next match set up. Each run also through
// the determinism check.
#include "game/flow/tests/flow_fixture.h"
#include "game/flow/tests/run_kit.h"
#include "game/flow/flow_views.h"
#include "game/flow/screens.h"
#include "runtime/state.h"
#include "shell/host.h"
#include "base/run_words.h"
#include "base/tests/test_files.h"
#include <fstream>
#include <iterator>

namespace {

constexpr auto game = run_game;
constexpr auto fighter = run_fighter;

enum : uint32_t {
    KO_FRAME = 60,       // the fight frame of the first match on which side 0 falls
    RUN_POINTS = 320000, // between the defaults' 9th (300000) and 8th (350000)
    NAME_CODES = 50,     // up lowers a letter's code, down raises it
};

// The attract stand-in: Start on pad 0 begins an arcade game for side 0, as the menu does.
void attract_until_start(void) {
    if (!(host_pad_words.current[0] & HOST_START)) return;
    game()->play_mode = PLAY_ARCADE;
    flow_start_game(1);
}

// In place of the selection screen, as the game reaches it and before its first frame runs,
// both teams (one member each) are handed over and the joining sides taken in; the joining and
// entered sides it found are noted.
int g_joining_at_selection = -1, g_entered_at_selection = -1;
void selection_hands_teams(void) {
    GameStateView* g = game();
    if (g->mode[0] != 2 || g->mode[2] != 1) return;
    g_joining_at_selection = g->players_joining;
    g_entered_at_selection = g->players_entered;
    g->players_in = uint8_t(1 | g->players_in | g->players_joining);
    g->players_joining = 0;
    g->mode[2] = 2;
    g->mode[3] = 0;
    for (int side = 0; side < 2; ++side) {
        FighterView* f = fighter(side);
        f->team_size = 1;
        f->character = f->next_character = f->team[0] = uint8_t(10 + side);
        f->next_ratio_extra = 1;
    }
}

KitDisc& fighters_disc(void) {
    static KitDisc disc;
    return disc;
}
test_files::TempFolder& save_folder(void) {
    static test_files::TempFolder folder("arcade-run");
    return folder;
}

void run_setup(void) {
    run_builder_fighters(fighters_disc(), {10, 11});
    // Every run starts from the defaults: the last run's rankings.bin goes.
    DeleteFileA((save_folder() / "rankings.bin").c_str());
    DeleteFileA((save_folder() / "rankings.bin.old").c_str());
    host_set_save_folder(save_folder().path.c_str());
    runtime_hooks.flow_attract = attract_until_start;
}

// The name "CAB", one press every fourth frame: down or up towards the slot's letter, then
// confirm; at the end/back choice, confirm.
uint32_t naming_press(uint64_t frame) {
    const FighterView* f = fighter(0);
    if (!(game()->players_naming & 1) || frame % 4) return 0;
    if (f->name_cursor < 0 || f->name_cursor > 3) return 0;
    if (f->name_cursor == 3) return HOST_CONFIRM;
    static const uint8_t want[3] = {2, 0, 1};
    const int code = f->name_letters[f->name_cursor], target = want[f->name_cursor];
    if (code == target) return HOST_CONFIRM;
    const int up = (code - target + NAME_CODES) % NAME_CODES;
    return up <= int(NAME_CODES / 2) ? HOST_UP : HOST_DOWN;
}

// The selection's hand-over; Start at loop frames 40 and 41 (the game begins), 50 and 120 (the
// versus screen moves on).
KitPads start_pads(uint64_t frame) {
    selection_hands_teams();
    KitPads pads = {{0, 0}};
    if (frame == 40 || frame == 41 || frame == 50 || frame == 120) pads.player[0] = HOST_START;
    return pads;
}
// 1 on the fight frame of the knock-outs.
int knock_out_frame(void) {
    const GameStateView* g = game();
    return g->mode[0] == 2 && g->mode[2] == 2 && g->phase[0] == 4 && g->match_frames == KO_FRAME;
}

// The start; the knock-out on the first match's fight frame 60, the run's points RUN_POINTS from
// the round's end on (the round clock's penalty may take its due in the knock-out's frame).
KitPads run_pads(uint64_t frame) {
    KitPads pads = start_pads(frame);
    FighterView* f = fighter(0);
    if (knock_out_frame() && f->continues == 0 && f->health > 0) {
        f->health = -1;
        f->groove_points = RUN_POINTS;
    }
    const GameStateView* g = game();
    if (f->continues == 0 && f->health < 0 && g->mode[0] == 2 && g->mode[2] == 2 && g->phase[0] == 5)
        f->groove_points = RUN_POINTS;
    pads.player[0] |= naming_press(frame);
    return pads;
}

// From the loss: Start on pad 0 at a chosen loop frame of the countdown, then pad 1's Start
// held through the fight of the match that follows.
uint64_t g_continue_frame, g_join_frame;
KitPads continue_pads(uint64_t frame) {
    KitPads pads = run_pads(frame);
    if (frame == g_continue_frame || frame == g_continue_frame + 1) pads.player[0] = HOST_START;
    if (g_join_frame && frame >= g_join_frame && frame < g_join_frame + 4) pads.player[1] = HOST_START;
    return pads;
}

// ---- An arcade win: side 1's fighter falls instead; the win screen loads the winner's quote
// from a fixture quote file on the disc.

void win_setup(void) {
    run_setup();
    std::vector<KitQuote> quotes;
    for (int n = 0; n < 8; ++n)
        quotes.push_back({10, n, {"Q10-" + std::to_string(n), "second line"}});
    fighters_disc().put_win_quotes(kit_win_quote_file(quotes));
    language_english = 0; // the game's own quote file
}
KitPads win_pads(uint64_t frame) {
    KitPads pads = start_pads(frame);
    FighterView* f = fighter(1);
    if (knock_out_frame() && f->health > 0) f->health = -1;
    return pads;
}
const KitScenario WIN = {"an arcade match won, its quote and the next match", win_setup, win_pads};

const KitScenario RUN = {"an arcade run lost, named and ended", run_setup, run_pads};
const KitScenario CONTINUED = {"an arcade run lost, continued and broken into", run_setup, continue_pads};

class ArcadeRun : public FlowTest {
  protected:
    void TearDown() override {
        host_set_save_folder("");
        language_english = 1; // the program's own start value
        FlowTest::TearDown();
    }
    static int lost() { return game()->mode[0] == 2 && fighter(0)->health < 0; }
};

TEST_F(ArcadeRun, ALostRunIsNamedWrittenAndEndsInAttract) {
    kit_reset();
    run_setup();
    KitTrace trace;
    ASSERT_GE(run_until(lost, 3000, run_pads, &trace), 0) << "the knock-out";
    EXPECT_EQ(game()->play_mode, PLAY_ARCADE);
    EXPECT_EQ(game()->match_frames, KO_FRAME + 1) << "the knock-out's frame ran";
    // The countdown begins with the loss and holds while the match ends and the win screen
    // runs; the match flow lets it run: 80 + 9 x 120 frames untouched, then the record.
    ASSERT_GE(run_until([] { return fighter(0)->entry_state == 2; }, 600, run_pads, &trace), 0);
    ASSERT_GE(run_until([] { return game()->mode[2] == 3; }, 4000, run_pads, &trace), 0);
    EXPECT_EQ(game()->winner_side, 1);
    const std::string shown = trace.text();
    EXPECT_NE(shown.find("\n2.1.2.3/"), std::string::npos) << "the win screen before the match flow";
    EXPECT_EQ(fighter(0)->entry_count, 10);
    const int counted = run_until([] { return fighter(0)->entry_state == 3; }, 3000, run_pads);
    EXPECT_EQ(counted, 1 + 1160) << "the match flow's set-up frame, then the count";
    // No continue: game over, where the record takes its place and the name is entered.
    ASSERT_GE(run_until([] { return game()->players_naming == 1; }, 400, run_pads), 0);
    EXPECT_EQ(game()->mode[2], 5);
    EXPECT_EQ(fighter(0)->ranking_place, 8) << "9th";
    const int named = run_until([] { return game()->mode[0] == 1; }, 6000, run_pads);
    ASSERT_GE(named, 0) << "attract";
    EXPECT_EQ(game()->ranking_kind, 0);
    EXPECT_EQ(game()->attract_next, 1);
    const uint8_t* row = rankings_table(0) + 32 * 8;
    EXPECT_EQ(row[8], 2);
    EXPECT_EQ(row[9], 0);
    EXPECT_EQ(row[10], 1);
    EXPECT_EQ(row[4], 1) << "the newest entry";
    int32_t points;
    memcpy(&points, row + 12, 4);
    EXPECT_EQ(points, int32_t(RUN_POINTS));
    std::ifstream in(save_folder() / "rankings.bin", std::ios::binary);
    const std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_EQ(file.size(), 1068u);
    EXPECT_EQ(file.substr(0, 8), "VEXARANK");
    uint32_t version;
    memcpy(&version, file.data() + 8, 4);
    EXPECT_EQ(version, 1u);
    EXPECT_EQ(0, memcmp(file.data() + 12 + 32 * 8, row, 32));
}

TEST_F(ArcadeRun, ARunLostAndEndedIsDeterministic) {
    // To attract (5,536 frames), and from saves at the knock-out, in the win screen, in the
    // countdown and while the name is typed.
    const KitCheck twice = kit_check_twice(RUN, 5600);
    EXPECT_EQ(twice.equal, 1) << twice.report;
    for (int save : {250, 2800, 4000, 5010}) {
        const KitCheck check = kit_check_save_load(RUN, save, 5600 - save);
        EXPECT_EQ(check.equal, 1) << save << ": " << check.report;
    }
}

TEST_F(ArcadeRun, FromAStateSavedAtTheLossAContinueThenAChallenger) {
    test_files::TempFolder states("arcade-state");
    const std::string path = states / "loss.state";
    g_continue_frame = g_join_frame = 0;
    kit_reset();
    run_setup();
    ASSERT_GE(run_until(lost, 3000, run_pads), 0);
    ASSERT_GE(run_until([&] { return state_save_file(path.c_str()) == 1; }, 8, run_pads), 0);
    const uint64_t saved_at = kit_loop_frames();
    kit_reset();
    run_setup();
    ASSERT_EQ(state_load_file(path.c_str()), 1);
    app_counters.loop_frames = saved_at; // the loop's count is not part of a state
    // 500 frames into the countdown (it runs from the match flow's first step).
    ASSERT_GE(run_until([] { return game()->mode[2] == 3 && game()->mode[3] == 1; }, 4000, continue_pads), 0);
    EXPECT_EQ(fighter(0)->entry_state, 2);
    g_continue_frame = kit_loop_frames() + 500;
    ASSERT_GE(run_until([] { return kit_loop_frames() > g_continue_frame + 1; }, 600, continue_pads), 0);
    EXPECT_EQ(fighter(0)->continues, 1);
    EXPECT_EQ(fighter(0)->groove_points, fighter(0)->groove_points_on_continue);
    EXPECT_EQ(fighter(0)->entry_state, 1) << "in play again";
    ASSERT_GE(run_until([] { return game()->mode[2] == 0; }, 400, continue_pads), 0) << "game start";
    // The next fight: pad 1's Start breaks in.
    ASSERT_GE(run_until([] { return game()->mode[2] == 2 && game()->mode[3] == 2 && game()->phase[0] == 4; },
                        3000, continue_pads),
              0);
    g_join_frame = kit_loop_frames() + 10;
    g_joining_at_selection = -1;
    int frozen = 0;
    ASSERT_GE(run_until(
                  [&] {
                      frozen += game()->frozen;
                      return g_joining_at_selection >= 0;
                  },
                  1000, continue_pads),
              0)
        << "the selection after the challenger";
    EXPECT_EQ(frozen, 60 + 62 + 10 + 180) << "the challenger froze the game";
    // The game task restarted at game start with the joining side's bit still set (side 0 was
    // taken into play by the selections before) and both sides entered; the selection takes
    // the newcomer in.
    EXPECT_EQ(g_joining_at_selection, 2);
    EXPECT_EQ(g_entered_at_selection, 3);
    EXPECT_EQ(game()->players_in, 3);

    // The same run from the start, twice, and from states saved at the loss, in the countdown,
    // at the continue and in the challenger.
    const int frames = int(g_join_frame) + 500;
    const KitCheck twice = kit_check_twice(CONTINUED, frames);
    EXPECT_EQ(twice.equal, 1) << twice.report;
    for (uint64_t save : {saved_at, g_continue_frame - 200, g_continue_frame, g_join_frame + 60}) {
        const KitCheck check = kit_check_save_load(CONTINUED, int(save), frames - int(save));
        EXPECT_EQ(check.equal, 1) << save << ": " << check.report;
    }
    g_continue_frame = g_join_frame = 0;
}

TEST_F(ArcadeRun, AWonMatchTypesTheQuoteAndSetsUpTheNextMatch) {
    kit_reset();
    win_setup();
    const auto in_win_screen = [] { return game()->mode[2] == 2 && game()->mode[3] == 3; };
    ASSERT_GE(run_until(in_win_screen, 4000, win_pads), 0) << "the win screen";
    EXPECT_EQ(game()->winner_side, 0);
    const QuoteState* q = scene_quote_state();
    ASSERT_GE(run_until([&] { return q->typing != 0; }, 2000, win_pads), 0) << "the typing begun";
    const int typing_from = int(kit_loop_frames());
    ASSERT_GE(run_until([&] { return q->done == 1; }, 2000, win_pads), 0) << "the quote typed out";
    const std::string own = "Q10-" + std::to_string(quote_text.quote_number);
    EXPECT_STREQ(q->typed_text, own.c_str());
    EXPECT_STREQ(q->typed_text + 80, "second line");
    ASSERT_GE(run_until([&] { return !in_win_screen(); }, 2000, win_pads), 0);
    EXPECT_EQ(game()->mode[2], 2);
    EXPECT_EQ(game()->mode[3], 0) << "the next match's set-up";
    const int frames = int(kit_loop_frames()) + 20;
    const KitCheck twice = kit_check_twice(WIN, frames);
    EXPECT_EQ(twice.equal, 1) << twice.report;
    // Also from saves between the quote's choice and its typing, and halfway through the typing:
    // the program that loads them has no quote of its own chosen.
    for (int save : {typing_from - 20, typing_from + 10, frames - 1000, frames - 400}) {
        const KitCheck check = kit_check_save_load(WIN, save, frames - save);
        EXPECT_EQ(check.equal, 1) << save << ": " << check.report;
    }
}

} // namespace
