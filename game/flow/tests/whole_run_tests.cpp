// The whole headless run: power-on to the staff roll, game over and the attract, through every
// screen of a won one-player arcade game (the kit's whole run), with the mode bytes checked at
// each screen's entry; two passes from zeroed memory agreeing byte for byte; a state saved in
// the third match.
#include "game/flow/tests/flow_fixture.h"
#include "game/flow/tests/run_kit.h"
#include "game/testkit/kit_whole_run.h"
#include "game/flow/screens.h"
#include "shell/host.h"
#include <stdio.h>

namespace {

constexpr auto game = run_game;
constexpr auto fighter = run_fighter;

enum : int { RUN_LIMIT = 80000 };

// A screen's entry as "name m0.m1.m2.m3/p0".
std::string entry_text(KitScreen screen) {
    const GameStateView* g = game();
    char text[64];
    snprintf(text, sizeof text, "%s %d.%d.%d.%d/%d", kit_screen_name(screen), g->mode[0], g->mode[1],
             g->mode[2], g->mode[3], g->phase[0]);
    return text;
}

// One pass of the run from a fresh program: the screens' entries, what stood at the staff roll's
// end (the frame it left for game over) and at the attract after game over, and the marks the
// run's checks read along the way.
struct Pass {
    std::vector<std::string> entries;
    std::vector<uint8_t> at_roll_end, at_attract;
    uint32_t place_roll_end = 0, place_attract = 0;
    std::string globals_roll_end, globals_attract;
    std::vector<uint32_t> sounds;
    std::string trace;
    // Marks.
    std::vector<int> team_after_selection;
    int team_mode = -1, play_mode = -1;
    std::vector<int> fight_stages; // the stage number of each match's fight
    std::vector<int> opponents;    // side 1's first member of each match
    int mini_boss_size = -1;       // the mini boss's team size
    int run_won_at_ending = -1, boss_beaten = -1;
    std::vector<int> ending_steps;   // the ending's steps while its stage 1 ran
    int final_boss = -1;             // GameState.final_boss as the story scenes began
    int staff_roll_end_mark = 0;     // the staff roll reached its end step
    uint64_t third_fight_frame = 0;  // a loop frame inside the third match's first round
    std::vector<std::string> quotes; // each win screen's quote once typed out (its two lines)
    int wins_seen = 0;
};

Pass run_pass(const KitScenario& scenario = KIT_WHOLE_RUN) {
    Pass p;
    kit_reset();
    scenario.setup();
    KitTrace trace;
    KitScreen last = KitScreen(-1);
    bool game_over_seen = false;
    KitScreen last_frame_screen = KitScreen(-1);
    for (int n = 0; n < RUN_LIMIT; ++n) {
        kit_run_frames(1, scenario.pads, &trace);
        const KitScreen s = kit_screen_now();
        const GameStateView* g = game();
        if (s != last) {
            p.entries.push_back(entry_text(s));
            if (last == KIT_SCREEN_SELECTION) {
                p.team_after_selection.assign(fighter(0)->team, fighter(0)->team + 4);
                p.team_mode = g->team_mode;
                p.play_mode = g->play_mode;
            }
            if (s == KIT_SCREEN_FIGHT) {
                p.fight_stages.push_back(gmem_stage_number()[0]);
                p.opponents.push_back(fighter(1)->team[0]);
                if (g->mini_boss_match) p.mini_boss_size = fighter(1)->team_size;
            }
            if (s == KIT_SCREEN_STORY) p.final_boss = g->final_boss;
            if (s == KIT_SCREEN_ENDING && g->mode[3] == 0) {
                p.run_won_at_ending = g->run_won;
                p.boss_beaten = g->boss_beaten;
            }
            if (last == KIT_SCREEN_STAFF_ROLL) {
                p.at_roll_end = kit_memory_copy();
                p.place_roll_end = game_main_loop_place();
                p.globals_roll_end = kit_program_globals();
            }
            if (s == KIT_SCREEN_GAME_OVER) game_over_seen = true;
            if (s == KIT_SCREEN_ATTRACT && game_over_seen) {
                p.at_attract = kit_memory_copy();
                p.place_attract = game_main_loop_place();
                p.globals_attract = kit_program_globals();
                break;
            }
            last = s;
        }
        if (s == KIT_SCREEN_ENDING && g->mode[3] == 1 &&
            (p.ending_steps.empty() || p.ending_steps.back() != g->phase[0]))
            p.ending_steps.push_back(g->phase[0]);
        if (s == KIT_SCREEN_STAFF_ROLL && g->phase[0] == 2) p.staff_roll_end_mark = 1;
        if (s == KIT_SCREEN_WIN && s != last_frame_screen && g->phase[0] == 0) ++p.wins_seen;
        const QuoteState* q = scene_quote_state();
        if (s == KIT_SCREEN_WIN && q->done && int(p.quotes.size()) < p.wins_seen)
            p.quotes.push_back(std::string(q->typed_text) + "/" + (q->typed_text + 80));
        last_frame_screen = s;
        if (!p.third_fight_frame && s == KIT_SCREEN_FIGHT && fighter(0)->stages_cleared == 2 &&
            g->phase[0] == 4 && g->match_frames == 30)
            p.third_fight_frame = kit_loop_frames();
    }
    p.sounds = kit_sound_words();
    p.trace = trace.text();
    return p;
}

class WholeRun : public FlowTest {
  protected:
    void TearDown() override {
        kit_whole_run_end();
        FlowTest::TearDown();
    }
};

TEST_F(WholeRun, FromPowerOnThroughEveryScreenToTheStaffRollGameOverAndTheAttract) {
    const Pass p = run_pass();
    ASSERT_FALSE(p.at_attract.empty()) << "the run reached the attract after game over";
    // Each match: its set-up, the versus screen, the fight, the win screen (the last route match
    // won enters the ending from its round end).
    const std::vector<std::string> match = {"battle set-up 2.1.2.0/0", "versus 2.1.2.1/0", "fight 2.1.2.2/0",
                                            "win 2.1.2.3/0"};
    std::vector<std::string> expected = {"boot 0.0.0.0/0", "attract 1.0.0.0/0",    "title 1.5.0.0/0",
                                         "menu 3.0.0.0/0", "game start 2.0.0.0/0", "selection 2.1.1.0/0"};
    for (int m = 0; m < 4; ++m) // four route matches
        expected.insert(expected.end(), match.begin(), match.end());
    expected.insert(expected.end(), {"announcement 2.1.2.3/5", "win 2.1.2.3/4"});
    expected.insert(expected.end(), match.begin(), match.end()); // the mini boss
    expected.insert(expected.end(), {"battle set-up 2.1.2.0/0", "event 2.1.2.7/0", "versus 2.1.2.1/0",
                                     "fight 2.1.2.2/0", // the fifth route match
                                     "ending 2.1.4.0/0", "staff roll 2.1.4.2/0", "ending 2.1.4.3/3",
                                     "game over 2.1.5.0/0", "other 2.1.6.0/0", "attract 1.0.0.0/0"});
    EXPECT_EQ(p.entries, expected);
    // The menu's arcade and ratio team; the quick selection's two members.
    EXPECT_EQ(p.play_mode, PLAY_ARCADE);
    EXPECT_EQ(p.team_mode, 0);
    EXPECT_EQ(p.team_after_selection, (std::vector<int>{0, 11, 255, 255}));
    // The route: five stages of its row, the last one stage 7; the mini boss alone, fighter 10
    // or 22, on the fourth match's stage.
    ASSERT_EQ(p.fight_stages.size(), 6u);
    EXPECT_EQ(p.fight_stages[5], 7) << "the fifth route match";
    EXPECT_EQ(p.fight_stages[4], p.fight_stages[3]) << "the mini boss on the saved stage";
    for (int i = 0; i < 4; ++i)
        EXPECT_LT(p.fight_stages[i], 7) << i;
    EXPECT_TRUE(p.opponents[4] == 10 || p.opponents[4] == 22) << p.opponents[4];
    EXPECT_EQ(p.mini_boss_size, 1);
    // Won at the last route match, no final boss: the ordinary ending runs its two scripts.
    EXPECT_EQ(p.run_won_at_ending, 1);
    EXPECT_EQ(p.boss_beaten, 0);
    EXPECT_EQ(p.ending_steps, (std::vector<int>{0, 3, 4, 5})) << "the scene script, then the ending script";
    EXPECT_EQ(p.staff_roll_end_mark, 1);
    // Each win screen typed its winner's quote from the fixture quote file.
    ASSERT_EQ(p.quotes.size(), 5u);
    for (const std::string& quote : p.quotes) {
        EXPECT_TRUE(quote.rfind("W0-", 0) == 0 || quote.rfind("W11-", 0) == 0) << quote;
        EXPECT_NE(quote.find("/second line"), std::string::npos) << quote;
    }
}

TEST_F(WholeRun, TwoPassesFromZeroedMemoryAgreeAtTheStaffRollsEndAndAtTheAttract) {
    const Pass a = run_pass();
    const Pass b = run_pass();
    ASSERT_FALSE(a.at_roll_end.empty());
    ASSERT_FALSE(a.at_attract.empty());
    const KitCheck roll = kit_compare(a.at_roll_end, b.at_roll_end, a.place_roll_end, b.place_roll_end);
    EXPECT_EQ(roll.equal, 1) << "the staff roll's end: " << roll.report;
    const KitCheck attract = kit_compare(a.at_attract, b.at_attract, a.place_attract, b.place_attract);
    EXPECT_EQ(attract.equal, 1) << "the attract: " << attract.report;
    EXPECT_EQ(a.globals_roll_end, b.globals_roll_end);
    EXPECT_EQ(a.globals_attract, b.globals_attract);
    EXPECT_FALSE(a.sounds.empty());
    EXPECT_TRUE(a.sounds == b.sounds)
        << "the sound-command logs: " << a.sounds.size() << " against " << b.sounds.size() << " words";
    EXPECT_TRUE(a.trace == b.trace) << "the mode traces";
}

TEST_F(WholeRun, AStateSavedInTheThirdMatchReloadsToTheSameBytes600FramesOn) {
    const Pass p = run_pass();
    ASSERT_NE(p.third_fight_frame, 0u);
    kit_whole_run_end();
    const KitCheck loaded = kit_check_save_load(KIT_WHOLE_RUN, int(p.third_fight_frame), 600);
    EXPECT_EQ(loaded.equal, 1) << loaded.report;
}

TEST_F(WholeRun, APerfectRunMeetsTheFinalBossThroughTheStoryScenesAndEndsWithThatBossesEnding) {
    const Pass p = run_pass(KIT_PERFECT_RUN);
    ASSERT_FALSE(p.at_attract.empty());
    // After the fifth route match: the story scenes, the final boss's match, its ending.
    const std::vector<std::string> tail = {
        "fight 2.1.2.2/0",     "story 2.1.2.4/0",  "battle set-up 2.1.2.0/0", "versus 2.1.2.1/0",
        "fight 2.1.2.2/0",     "ending 2.1.4.0/0", "staff roll 2.1.4.2/0",    "ending 2.1.4.3/3",
        "game over 2.1.5.0/0", "other 2.1.6.0/0",  "attract 1.0.0.0/0"};
    ASSERT_GE(p.entries.size(), tail.size());
    EXPECT_EQ(std::vector<std::string>(p.entries.end() - long(tail.size()), p.entries.end()), tail);
    ASSERT_EQ(p.fight_stages.size(), 7u);
    EXPECT_EQ(p.fight_stages[5], 7);
    ASSERT_TRUE(p.final_boss == 0 || p.final_boss == 1) << "tier 1: the mini boss and the points";
    EXPECT_EQ(p.fight_stages[6], 8) << "the final boss on stage 8";
    EXPECT_EQ(p.opponents[6], p.final_boss ? 25 : 13);
    EXPECT_EQ(p.boss_beaten, p.final_boss + 1);
    EXPECT_EQ(p.run_won_at_ending, 1);
    EXPECT_EQ(p.ending_steps, (std::vector<int>{0, 3, 4})) << "the hidden script";
    const Pass again = run_pass(KIT_PERFECT_RUN);
    const KitCheck attract =
        kit_compare(p.at_attract, again.at_attract, p.place_attract, again.place_attract);
    EXPECT_EQ(attract.equal, 1) << attract.report;
    EXPECT_TRUE(p.trace == again.trace);
}

} // namespace
