// A versus game from the game's menu through the real screens: the port's menu entry, versus
// and three on three chosen with both pads, the versus start record made and applied, the
// teams handed over in place of the selection screen, and the versus screen's order choice (side 0 picks slot
// 2 and closes with Start, side 1 lets the time run out) up to the match. Also through the determinism check.
#include "game/flow/tests/flow_fixture.h"
#include "game/flow/tests/run_kit.h"
#include "game/effects/matchobj.h"
#include "game/flow/flow_views.h"
#include "game/flow/screens.h"
#include "draw/layers.h"

namespace {

constexpr auto game = run_game;
constexpr auto fighter = run_fighter;

// In place of the selection screen, both teams of three are handed over as the screen leaves
// for the battle, before the selection's first frame runs.
void selection_hands_teams(void) {
    GameStateView* g = game();
    if (g->mode[0] != 2 || g->mode[2] != 1) return;
    g->players_in = uint8_t(g->players_in | g->players_joining);
    g->players_joining = 0;
    g->mode[2] = 2;
    g->mode[3] = 0;
    g->versus_life[0] = g->versus_life[1] = 8; // whole life bars (the shipped settings hold 0)
    static const uint8_t teams[2][3] = {{10, 11, 12}, {12, 11, 10}};
    for (int side = 0; side < 2; ++side) {
        FighterView* f = fighter(side);
        f->team_size = 3;
        memcpy(f->team, teams[side], 3);
        f->team[3] = 255;
        f->character = f->next_character = teams[side][0];
        f->next_ratio_extra = 1;
        memset(f->ratio_extra, 1, 3);
    }
}

void versus_setup(void) {
    for (int i = 0; i < 2; ++i)
        reinterpret_cast<PadPort*>(gmem_pad_ports() + sizeof(PadPort) * i)->connected = 1;
}

int at_versus_screen(void) {
    const GameStateView* g = game();
    return g->mode[0] == 2 && g->mode[2] == 2 && g->mode[3] == 1;
}

// The port's menu entry at loop frame 7; right, left, up to versus, pad 1's confirm, the team
// cursor right to three on three, confirm. At the versus screen: Start ends the intro; in the
// order step side 0 holds both heavy buttons, then presses Start.
KitPads versus_pads(uint64_t frame) {
    if (frame == 7) flow_enter_menu();
    selection_hands_teams();
    KitPads pads = {{0, 0}};
    if (frame == 60) pads.player[0] = HOST_RIGHT;
    if (frame == 80) pads.player[1] = HOST_LEFT;
    if (frame == 90) pads.player[0] = HOST_UP;
    if (frame == 120) pads.player[1] = HOST_CONFIRM;
    if (frame == 170) pads.player[0] = HOST_RIGHT;
    if (frame == 200) pads.player[0] = HOST_CONFIRM;
    if (!at_versus_screen()) return pads;
    const GameStateView* g = game();
    if (g->phase[0] == 1 && frame % 8 == 0) pads.player[0] = HOST_START;
    if (g->phase[0] == 2) {
        if (fighter(0)->order_count == 0 && frame % 8 < 4) pads.player[0] = HOST_HEAVY_BOTH;
        if (fighter(0)->order_count == 1 && frame % 8 == 0) pads.player[0] = HOST_START;
    }
    return pads;
}

const KitScenario VERSUS = {"the menu to a versus match of three on three", versus_setup, versus_pads};

// ---- The matches, the result screen, CONTINUE and EXIT.

KitDisc& fighters_disc(void) {
    static KitDisc disc;
    return disc;
}
void matches_setup(void) {
    versus_setup();
    run_builder_fighters(fighters_disc(), {10, 11, 12});
}

int at_result_choice(void) {
    const GameStateView* g = game();
    return g->mode[0] == 2 && g->mode[2] == 2 && g->mode[3] == 5 && g->phase[0] == 2;
}

// As versus_pads; then the stand-in fights: on fight frame 60 of every round the fighter of side
// 1 falls in the first match (none counted yet), of side 0 in the second. The first result confirms CONTINUE,
// the second moves down to EXIT and confirms.
KitPads matches_pads(uint64_t frame) {
    KitPads pads = versus_pads(frame);
    GameStateView* g = game();
    if (g->mode[0] == 2 && g->mode[2] == 2 && g->mode[3] == 2 && g->phase[0] == 4 && g->match_frames == 60) {
        FighterView* loser = fighter(g->versus_matches == 0 ? 1 : 0);
        if (loser->health > 0) loser->health = -1;
    }
    if (at_result_choice()) {
        const int exit = g->versus_matches >= 2, choice = scene_result_panel()->choice;
        if (!exit || choice == 1) {
            if (frame % 8 == 4) pads.player[0] = HOST_CONFIRM;
        } else if (frame % 8 == 0) {
            pads.player[1] = HOST_DOWN;
        }
    }
    return pads;
}

const KitScenario MATCHES = {"a versus game from the menu: two matches, CONTINUE, EXIT", matches_setup,
                             matches_pads};

class VersusRun : public FlowTest {};

TEST_F(VersusRun, TheMenuStartsAVersusGameAndTheOrdersAreChosen) {
    kit_reset();
    versus_setup();
    ASSERT_GE(run_until([] { return game()->mode[0] == 2; }, 400, versus_pads), 0)
        << "the game started from the menu";
    EXPECT_EQ(game()->play_mode, 2);
    EXPECT_EQ(game()->versus_game, 1) << "from the versus start record";
    EXPECT_EQ(game()->team_mode, 2);
    ASSERT_GE(run_until(at_versus_screen, 600, versus_pads), 0) << "the versus screen";
    ASSERT_GE(run_until([] { return game()->phase[0] == 3; }, 800, versus_pads), 0) << "both orders final";
    EXPECT_EQ(fighter(0)->team_order[0], 2);
    EXPECT_EQ(fighter(0)->team_order[1], 0);
    EXPECT_EQ(fighter(0)->team_order[2], 1);
    EXPECT_EQ(fighter(1)->team_order[0], 0) << "side 1's time ran out";
    EXPECT_EQ(fighter(1)->team_order[1], 1);
    EXPECT_EQ(fighter(1)->team_order[2], 2);
    ASSERT_GE(run_until([] { return game()->mode[3] == 2; }, 900, versus_pads), 0) << "the match";
    const uint8_t fight[4] = {2, 1, 2, 2};
    EXPECT_EQ(memcmp(game()->mode, fight, 4), 0);
    EXPECT_EQ(fighter(0)->next_character, 12) << "slot 2 of side 0's team first";
}

TEST_F(VersusRun, TheVersusGameFromTheMenuIsDeterministic) {
    const KitCheck twice = kit_check_twice(VERSUS, 1500);
    EXPECT_EQ(twice.equal, 1) << twice.report;
    for (int save : {150, 400, 700}) {
        const KitCheck check = kit_check_save_load(VERSUS, save, 1500 - save);
        EXPECT_EQ(check.equal, 1) << save << ": " << check.report;
    }
}

// The result screen's texts of the last frame, text by place.
std::string result_text(int x, int y) {
    const DrawLayerQueue* queue = draw_layer_queue();
    for (int32_t i = 0; i < queue->scene_text_count; ++i)
        if (queue->scene_texts[i].x == x && queue->scene_texts[i].y == y) return queue->scene_texts[i].text;
    return "(none)";
}

TEST_F(VersusRun, TwoMatchesTheirResultsThenContinueAndExit) {
    kit_reset();
    matches_setup();
    // The result's texts: each side's wins of the matches and its rate.
    auto shows = [](const char* wins0, const char* wins1, const char* rate0, const char* rate1) {
        const std::vector<std::string> want = {wins0, wins1, rate0, rate1};
        const std::vector<std::string> shown = {result_text(126, 216), result_text(380, 216),
                                                result_text(230, 256), result_text(484, 256)};
        EXPECT_EQ(shown, want);
    };
    ASSERT_GE(run_until(at_result_choice, 20000, matches_pads), 0) << "the first result";
    kit_run_frames(1, matches_pads);
    EXPECT_EQ(game()->winner_side, 0);
    shows(" 1 /   1", " 0 /   1", "100%", "  0%");
    ASSERT_GE(run_until([] { return game()->mode[2] == 0; }, 200, matches_pads), 0) << "CONTINUE: game start";
    ASSERT_GE(run_until(at_result_choice, 20000, matches_pads), 0) << "the second result";
    kit_run_frames(1, matches_pads);
    EXPECT_EQ(game()->winner_side, 1);
    shows(" 1 /   2", " 1 /   2", " 50%", " 50%");
    ASSERT_GE(run_until([] { return game()->mode[0] == 3; }, 200, matches_pads), 0) << "EXIT: the menu";
    EXPECT_EQ(game()->mode[1], 1);
    EXPECT_EQ(game()->play_mode, 2);
    float fade_step;
    memcpy(&fade_step, gmem_sound_state() + 28 + 4 * 2, 4);
    EXPECT_EQ(fade_step, 0.0f) << "EXIT keeps the music playing";
    const uint64_t at_menu = kit_loop_frames();
    EXPECT_LT(at_menu, 17000u);

    // The same twice, and from states saved in the first match, at the first result, in the
    // second versus screen and at the second result.
    const KitCheck twice = kit_check_twice(MATCHES, 17000);
    EXPECT_EQ(twice.equal, 1) << twice.report;
    for (int save : {3000, 8300, 9000, 16700}) {
        const KitCheck check = kit_check_save_load(MATCHES, save, 17000 - save);
        EXPECT_EQ(check.equal, 1) << save << ": " << check.report;
    }
}

} // namespace
