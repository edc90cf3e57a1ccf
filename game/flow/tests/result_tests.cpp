// The versus result screen (its texts, rates, marks and the choice of CONTINUE or EXIT) and the
// versus start records (made, applied, made fresh for an online game) with the lobby's training
// start.
#include "game/flow/tests/flow_fixture.h"
#include "draw/layers.h"
#include "game/effects/matchobj.h"
#include "game/flow/flow_views.h"
#include "game/flow/menu_words.h"
#include "game/flow/screens.h"
#include "online/online_words.h"
#include "runtime/objects.h"

namespace {

// Battle mode 5 of a versus game of two humans: the sides' wins, the matches, the last winner.
void to_result(int a, int b, int matches, int winner) {
    GameStateView* g = view(game_state());
    g->mode_flags = MODE_FLAGS_GAME;
    const uint8_t result[4] = {2, 1, 2, 5};
    memcpy(g->mode, result, 4);
    // With all four phase bytes at 0, the next frame of the screen runs its set-up, which leaves
    // phase[0] at 1. A second call within a test therefore sets the screen up anew, whatever phase
    // it had reached.
    memset(g->phase, 0, 4);
    g->play_mode = PLAY_VERSUS;
    g->players_in = 3;
    g->versus_matches = uint8_t(matches);
    // Kept signed, so that -1 stays -1 and means no winner. The marks go by this value, not by the
    // win counts below.
    g->winner_side = int8_t(winner);
    view(reinterpret_cast<Fighter*>(gmem_fighter(0)))->ranking_stat_1 = uint8_t(a);
    view(reinterpret_cast<Fighter*>(gmem_fighter(1)))->ranking_stat_1 = uint8_t(b);
}

// Each test starts after the power-on frames and jumps to the result screen through to_result. The
// helpers read the screen's objects, texts, sound state and pads straight from the game's memory.
class FlowResult : public FlowTest {
  protected:
    void SetUp() override {
        FlowTest::SetUp();
        kit_run_frames(7);
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test jumps to the
        // result screen from a game that has not finished starting.
        ASSERT_EQ(game()->mode[0], 1);
    }
    // Follows the next links and keeps the list's order, so marks 0 and 1 are those of sides 0 and
    // 1. The pointers lead to live objects: ask again after a new set-up instead of keeping the
    // vector.
    static std::vector<ObjectView*> parts(int kind) {
        std::vector<ObjectView*> out;
        const LayerObjects* lists = reinterpret_cast<const LayerObjects*>(gmem_layer_objects());
        for (Object* o = lists->first[SCREEN_PART_LIST]; o; o = view(o)->next)
            if (view(o)->routine == RESULT_PART_KIND && view(o)->kind == kind) out.push_back(view(o));
        return out;
    }
    // The scene texts one frame of the screen queues (the step's own frame, off the loop).
    static std::vector<TextEntry> texts_of_a_frame() {
        DrawLayerQueue* queue = draw_layer_queue();
        // Dropping the count first leaves out texts that earlier frames queued. The entries are
        // returned as copies, so a later frame that refills the queue does not change them.
        queue->scene_text_count = 0;
        scene_versus_result();
        return std::vector<TextEntry>(queue->scene_texts, queue->scene_texts + queue->scene_text_count);
    }
    static float music_step() {
        float step;
        // The float lies at byte 36 (28 + 4 * 2) of the sound state; memcpy reads it without any
        // demand on alignment. The confirm test clears bytes 28 to 43, which cover it.
        memcpy(&step, gmem_sound_state() + 28 + 4 * 2, 4);
        return step;
    }
    static Pad* pad(int i) { return reinterpret_cast<Pad*>(gmem_pad(i)); }
};

TEST_F(FlowResult, RatesOfTheWinsOutOfTheMatchesPlayed) {
    // Rates round down: 3 wins of 7 give 300 / 7 = 42. Side 1 gets 100 minus side 0's rate only
    // when the wins add up to the matches: 2 + 1 = 3 gives 34 instead of 33, while 0 + 2 of 3
    // leaves it its own 66. The last row has wins but no matches and must still give 0.
    struct Case {
        int a, b, matches, rate0, rate1;
    } cases[] = {
        {2, 1, 3, 66, 34}, // every match had a winner: side 1 gets the rest of 100
        {1, 1, 3, 33, 33}, // a drawn match among three
        {1, 0, 1, 100, 0}, {1, 1, 2, 50, 50}, {0, 2, 3, 0, 66},
        {3, 3, 7, 42, 42}, {0, 0, 0, 0, 0}, // no matches (a state can hold it): no rate, no division
        {4, 1, 0, 0, 0},
    };
    for (const Case& c : cases) {
        to_result(c.a, c.b, c.matches, 0);
        EXPECT_EQ(scene_result_rate(0), c.rate0) << c.a << " " << c.b << " of " << c.matches;
        EXPECT_EQ(scene_result_rate(1), c.rate1) << c.a << " " << c.b << " of " << c.matches;
    }
}

TEST_F(FlowResult, SetUpMakesThePartsAndTheTextsStandAtTheirPlaces) {
    // Three rows of four components. Their first values 1, 2 and 3 differ, so colour[0] of a mark
    // is enough to tell whether it took the winner's, the loser's or the no-winner row.
    const float colours[12] = {1, 0.5f, 0.25f, 0.125f, 2, 2, 2, 2, 3, 3, 3, 3};
    ASSERT_EQ(kit_fill_table("end_mark_colours", colours, sizeof colours), 1);
    kit_name_sound_requests();
    flow_settings()->music = 1;
    to_result(2, 1, 3, 1);
    kit_run_frames(1);
    EXPECT_EQ(kit_sound_requests(), std::vector<std::string>{"music 29"}) << "the set-up's music";
    EXPECT_EQ(game()->phase[0], 1);
    EXPECT_EQ(scene_result_panel()->choice, 0);
    EXPECT_FLOAT_EQ(scene_result_panel()->cursor_step, -5.0f);
    // The three sizes are asserted, not just expected, because the checks below index into these
    // vectors.
    ASSERT_EQ(parts(RESULT_PANEL).size(), 3u);
    ASSERT_EQ(parts(RESULT_CURSOR).size(), 1u);
    ASSERT_EQ(parts(RESULT_MARK).size(), 2u);
    // The list's order: panels 0-2, the cursor, the marks of sides 0 and 1, then the back pictures.
    const LayerObjects* lists = reinterpret_cast<const LayerObjects*>(gmem_layer_objects());
    // parts() filters by kind and so cannot show how kinds follow each other; the head of the list
    // is read directly for that.
    EXPECT_EQ(view(lists->first[SCREEN_PART_LIST])->kind, RESULT_PANEL);
    EXPECT_EQ(view(lists->first[SCREEN_PART_LIST])->number, 0);
    const ObjectView* mark0 = parts(RESULT_MARK)[0];
    const ObjectView* mark1 = parts(RESULT_MARK)[1];
    EXPECT_EQ(mark0->number, 0);
    // Side 0 leads by 2 wins to 1 and still gets the loser's picture, because to_result named side
    // 1 as the last winner.
    EXPECT_EQ(mark0->picture, 5) << "side 0 lost";
    EXPECT_EQ(mark1->picture, 4) << "side 1 won";
    EXPECT_FLOAT_EQ(mark1->colour[0], 1.0f);
    EXPECT_FLOAT_EQ(mark0->colour[0], 2.0f);
    EXPECT_FLOAT_EQ(mark1->x, 40.0f);
    // Masked and compared with the mask itself, so bits 0, 5 and 10 must all be set while the
    // other flags may have any value.
    EXPECT_EQ(parts(RESULT_PANEL)[1]->draw_flags & 0x421, 0x421u);
    EXPECT_FLOAT_EQ(parts(RESULT_PANEL)[1]->z, -100.0f);
    EXPECT_EQ(parts(RESULT_CURSOR)[0]->picture, 3);

    const std::vector<TextEntry> texts = texts_of_a_frame();
    // Side 1's column is side 0's moved right by 254. The numbers are padded to a fixed width, two
    // places for wins and three for matches and rates, hence the spaces in the strings.
    struct Want {
        int x, y;
        const char* text;
    } wants[] = {
        {126, 192, "TOTAL WIN"}, {380, 192, "TOTAL WIN"}, {126, 216, " 2 /   3"}, {380, 216, " 1 /   3"},
        {102, 256, "WIN"},       {356, 256, "WIN"},       {158, 256, "RATE"},     {412, 256, "RATE"},
        {230, 256, " 66%"},      {484, 256, " 34%"},      {266, 327, "CONTINUE"}, {292, 359, "EXIT"},
    };
    // Equal counts, together with finding each of the distinct entries below, show that the frame
    // queued these texts and no others, in whatever order.
    ASSERT_EQ(texts.size(), sizeof wants / sizeof wants[0]);
    for (const Want& w : wants) {
        const auto it = std::find_if(texts.begin(), texts.end(), [&](const TextEntry& t) {
            return t.x == w.x && t.y == w.y && !strcmp(t.text, w.text);
        });
        ASSERT_NE(it, texts.end()) << w.text << " at " << w.x << ", " << w.y;
        EXPECT_EQ(it->style, 16);
    }

    // Without a winner both marks show picture 7 in the third colour.
    to_result(1, 1, 3, -1);
    kit_run_frames(2);
    // Still two marks after a second set-up: those of the first do not stay in the list beside the
    // new ones.
    ASSERT_EQ(parts(RESULT_MARK).size(), 2u);
    for (const ObjectView* m : parts(RESULT_MARK)) {
        EXPECT_EQ(m->picture, 7);
        EXPECT_FLOAT_EQ(m->colour[0], 3.0f);
    }
}

TEST_F(FlowResult, TheChoiceMovesWrapsCancelsAndConfirms) {
    to_result(1, 0, 1, 0);
    kit_run_frames(1);
    GameStateView* g = game();
    // Phase 2 is where the choice is taken. It is set by hand to skip the phase before it; a
    // confirm moves it on to 3, so a phase still at 2 means nothing was confirmed.
    g->phase[0] = 2;
    ResultPanel* panel = scene_result_panel();
    kit_name_sound_requests();
    flow_settings()->sound_effects = 1;
    // Each step's sound: 144 a move, 147 a cancel that moves to EXIT.
    struct Step {
        int pad;
        uint16_t pressed, repeat;
        int choice_before, choice_after;
        std::vector<std::string> sounds;
    } steps[] = {
        {0, 0x02, 0, 0, 1, {"common 144"}}, // down
        {1, 0x02, 0, 1, 0, {"common 144"}}, // down wraps (pad 1 too)
        {0, 0, 0x01, 0, 1, {"common 144"}}, // up wraps, by the key repeat
        {0, 0x20, 0, 1, 1, {}},             // back on EXIT: nothing
        {1, 0x20, 0, 0, 1, {"common 147"}}, // back on CONTINUE: to EXIT
        {0, 0x21, 0, 1, 1, {}},             // back before the directions
        {0, 0x00, 0, 1, 1, {}},             // nothing
        {0, 0x40, 0, 1, 1, {}},             // 0x40 confirms only on a six-button port
    };
    for (const Step& s : steps) {
        // The choice is written and both pads are cleared for each row, so no row depends on the
        // one before it.
        panel->choice = int8_t(s.choice_before);
        *pad(0) = Pad{};
        *pad(1) = Pad{};
        pad(s.pad)->pressed = s.pressed;
        pad(s.pad)->repeat = s.repeat;
        // Remembers how many requests there are, so that the later call returns only those this
        // step added.
        const size_t before = kit_sound_requests().size();
        scene_menu_choice(3, 1, 2);
        EXPECT_EQ(panel->choice, s.choice_after) << s.pressed << " " << s.repeat;
        EXPECT_EQ(g->phase[0], 2);
        EXPECT_EQ(kit_sound_requests(before), s.sounds) << s.pressed << " " << s.repeat;
    }
    // Only the pads of the mask count.
    *pad(0) = Pad{};
    // The same press moved the cursor under mask 3; under mask 1, which holds pad 0 alone, it must
    // do nothing.
    pad(1)->pressed = 0x02;
    panel->choice = 0;
    scene_menu_choice(1, 1, 2);
    EXPECT_EQ(panel->choice, 0);

    // A confirm on CONTINUE fades the music out over 30 frames; on EXIT (no-fade bit 1) it plays on.
    for (int choice : {0, 1}) {
        // The confirm of the pass before left phase 3, in which a further confirm would prove
        // nothing, so the phase goes back to 2.
        g->phase[0] = 2;
        panel->choice = int8_t(choice);
        *pad(1) = Pad{};
        pad(0)->pressed = 0x10;
        // Clears the fade step that the CONTINUE pass leaves behind; without this the EXIT pass
        // would read that old step and seem to fade the music.
        memset(gmem_sound_state() + 28, 0, 16);
        const size_t before = kit_sound_requests().size();
        scene_menu_choice(3, 1, 2);
        EXPECT_EQ(kit_sound_requests(before), std::vector<std::string>{"common 146"})
            << "the confirm's sound";
        EXPECT_EQ(g->phase[0], 3);
        EXPECT_EQ(scene_fade()->kind, FADE_OUT);
        EXPECT_EQ(scene_fade()->frames_total, 30);
        EXPECT_EQ(music_step() != 0.0f, choice == 0) << choice;
    }
    // The six-button port's 0x40.
    g->phase[0] = 2;
    *pad(0) = Pad{};
    // The bit that did nothing on pad 0 in the table above. The port written next is the second
    // one, that of pad 1, so the button count is taken from the pressing pad's own port.
    pad(1)->pressed = 0x40;
    reinterpret_cast<PadPort*>(gmem_pad_ports() + sizeof(PadPort))->six_buttons = 1;
    scene_menu_choice(3, 1, 2);
    EXPECT_EQ(g->phase[0], 3);
}

TEST_F(FlowResult, ContinuePicksAgainAndExitEntersTheMenu) {
    to_result(1, 0, 1, 0);
    kit_run_frames(1);
    // Phase 4 is where the choice is carried out. Setting it by hand spares the test the confirm
    // and the 30 frames of its fade.
    game()->phase[0] = 4;
    scene_result_panel()->choice = 0;
    flow_calls().clear();
    kit_run_frames(1);
    EXPECT_EQ(game()->mode[2], 0) << "the game task's start: both sides pick again";
    EXPECT_EQ(game()->players_joining, 3);
    EXPECT_EQ(menu_versus_return, 0);

    to_result(1, 0, 1, 0);
    kit_run_frames(1);
    game()->phase[0] = 4;
    scene_result_panel()->choice = 1;
    flow_calls().clear();
    DrawLayerQueue* queue = draw_layer_queue();
    queue->scene_text_count = 0;
    // Called directly, not through kit_run_frames, so that the text count below belongs to this
    // one call.
    scene_versus_result();
    EXPECT_EQ(menu_versus_return, 1) << "the menu entered from the result screen";
    EXPECT_EQ(game()->mode[0], 3);
    EXPECT_EQ(game()->mode[1], 1);
    EXPECT_EQ(queue->scene_text_count, 0) << "the EXIT frame ends at once";
}

// The pads of a scenario: both move the cursor, then pad 0 confirms CONTINUE.
KitPads result_pads(uint64_t frame) {
    // These are the kit's raw pad bits, not the Pad bits of the choice test: 0x20 is down here but
    // back there. The frames between 60 and 70 release the button, which makes two presses.
    KitPads pads = {{0, 0}};
    // The jump is made from the pad callback, so each replay of the scenario repeats it at the
    // same frame.
    if (frame == 7) to_result(0, 0, 3, 1);                 // the power-on done: the result screen
    if (frame == 60 || frame == 70) pads.player[1] = 0x20; // down
    if (frame == 80) pads.player[0] = 0x4;                 // light kick: confirm
    return pads;
}

TEST_F(FlowResult, TheScreenDrawsNoRandomNumbersAndTheDeterminismCheckHolds) {
    const KitScenario scenario = {"the versus result screen", [] {}, result_pads};
    // Goes back behind SetUp's seven frames, so that result_pads meets its frame 7 again.
    kit_reset();
    trace_calls();
    KitTrace trace;
    kit_run_frames(60, result_pads, &trace);
    // Taken as a copy once the screen stands; the 40 frames that follow hold both moves and the
    // confirm. The confirm at frame 80 starts a 30-frame fade, so at frame 100 the phase is still
    // 3.
    const RandomState before = *random_state();
    kit_run_frames(40, result_pads, &trace);
    EXPECT_EQ(random_state()->high, before.high);
    EXPECT_EQ(random_state()->low, before.low);
    EXPECT_EQ(game()->phase[0], 3) << "confirmed: its fade runs";
    EXPECT_EQ(scene_result_panel()->choice, 0) << "down twice: CONTINUE again";
    // 120 frames reach past the end of the fade, so carrying out CONTINUE is part of the
    // comparison.
    const KitCheck twice = kit_check_twice(scenario, 120);
    EXPECT_EQ(twice.equal, 1) << twice.report;
    // The saves fall just after the jump to the screen, between the two presses of down, and two
    // frames after the confirm, while the fade runs.
    for (int save : {9, 65, 82}) {
        const KitCheck check = kit_check_save_load(scenario, save, 40);
        EXPECT_EQ(check.equal, 1) << save << ": " << check.report;
    }
}

// ---- Versus start records.

TEST_F(FlowResult, AVersusStartMadeAppliedAndMadeAgainIsTheSame) {
    GameStateView* g = game();
    g->team_mode = 2;
    g->chosen_by = 3;
    g->refreshes = 0x12345;
    online_arcade_select = 1;
    random_state()->high = 7;
    random_state()->low = 9;
    uint16_t word = 0x0301;
    memcpy(gmem_match_entry_word(), &word, 2);
    // Each pad gets a value of its own, so a record that mixed up the pads would show: pad 3 must
    // come back as 0x103.
    for (int i = 0; i < 8; ++i)
        pad(i)->held = uint16_t(0x100 + i);
    gmem_settings()[5] = 0x5A;
    VersusStart first;
    flow_versus_start_make(&first);
    EXPECT_EQ(first.team_mode, 2);
    EXPECT_EQ(first.sides, 3);
    EXPECT_EQ(first.arcade_select, 1);
    EXPECT_EQ(first.random[0], 7);
    EXPECT_EQ(first.match_entry_word, 0x0301);
    EXPECT_EQ(first.refreshes, 0x12345u);
    EXPECT_EQ(first.settings[5], 0x5A);

    // The game changes, then the record is applied.
    memset(gmem_battle(), 0xAB, sizeof(Battle));
    memset(gmem_stage_screen(), 0xAB, sizeof(StageScreen));
    memset(gmem_side_routes(0), 0xAB, 80);
    memset(gmem_file_queue(), 0xAB, sizeof(FileQueue));
    // From here each field gets a value that differs from the one expected after the apply, so
    // none of the checks can pass on a leftover.
    gmem_stage_number()[0] = 4;
    random_state()->low = 1;
    pad(3)->held = 0;
    g->refreshes = 1;
    g->team_mode = 0;
    online_arcade_select = 0;
    g->continues_allowed = 1;
    flow_calls().clear();
    flow_versus_start_apply(&first);
    EXPECT_EQ(g->play_mode, PLAY_VERSUS);
    EXPECT_EQ(g->versus_game, 1);
    EXPECT_EQ(g->team_mode, 2);
    EXPECT_EQ(g->players_entered, 3);
    EXPECT_EQ(g->continues_allowed, 0);
    EXPECT_EQ(g->join_blocked, 1);
    // The recorded value exactly, so starting the game drew no random number after the state was
    // put back.
    EXPECT_EQ(random_state()->low, 9);
    EXPECT_EQ(pad(3)->held, 0x103);
    EXPECT_EQ(online_arcade_select, 1);
    EXPECT_EQ(g->mode[0], 2) << "the game started";
    EXPECT_EQ(g->mode[1], 0);
    EXPECT_EQ(g->players_joining, 3) << "a versus game: both sides";
    // This buffer also serves the comparisons of the other blocks, so none of them may be larger
    // than FileQueue.
    const std::vector<uint8_t> zero(sizeof(FileQueue), 0);
    EXPECT_EQ(memcmp(gmem_battle(), zero.data(), sizeof(Battle)), 0);
    EXPECT_EQ(memcmp(gmem_stage_screen(), zero.data(), sizeof(StageScreen)), 0);
    EXPECT_EQ(memcmp(gmem_side_routes(0), zero.data(), 80), 0);
    EXPECT_EQ(memcmp(gmem_file_queue(), zero.data(), sizeof(FileQueue)), 0);
    EXPECT_EQ(gmem_stage_number()[0], 0);
    const ScreenFade* fade = scene_fade();
    EXPECT_EQ(fade->active, 1) << "the next screen starts covered";
    EXPECT_EQ(fade->kind, FADE_OUT);
    EXPECT_EQ(fade->colour, FADE_WHITE);
    EXPECT_EQ(fade->frames_total, 30);
    // Active with no frames left: a fade-out that has already reached its end, so the screen is
    // fully white from the first frame.
    EXPECT_EQ(fade->frames_left, 0);

    VersusStart second;
    // memcmp looks at the whole record, so a byte that flow_versus_start_make left unwritten would
    // still be 0xCD here and count as a difference.
    memset(&second, 0xCD, sizeof second);
    flow_versus_start_make(&second);
    EXPECT_EQ(memcmp(&first, &second, sizeof first), 0);
}

TEST_F(FlowResult, AFreshRecordHoldsTheStateNDrawsAfterTheResetAndKeepsTheGames) {
    // Values unlike the reset state, to show that making a record works from the reset and then
    // puts the game's own pair back.
    random_state()->high = 3;
    random_state()->low = 4;
    for (int i = 0; i < 8; ++i)
        pad(i)->held = 0xFFFF;
    VersusStart r;
    memset(&r, 0xEE, sizeof r);
    flow_versus_start_new(&r, 1, 1, 0);
    EXPECT_EQ(r.team_mode, 1);
    EXPECT_EQ(r.sides, 1);
    EXPECT_EQ(r.arcade_select, 1);
    EXPECT_EQ(r.zero, 0);
    // With n = 0 no number is drawn, so the record holds the reset pair 1 and 195 itself.
    EXPECT_EQ(r.random[0], 1);
    EXPECT_EQ(r.random[1], 195);
    EXPECT_EQ(r.match_entry_word, 0);
    EXPECT_EQ(r.refreshes, 0u);
    const std::vector<uint8_t> zero(sizeof r.pads, 0);
    EXPECT_EQ(memcmp(r.pads, zero.data(), sizeof r.pads), 0) << "the peers' pads are not in it";
    EXPECT_EQ(random_state()->high, 3) << "the game's own state is kept";
    EXPECT_EQ(random_state()->low, 4);

    // n = 10: the state after the tenth number from the reset.
    matchobj_random_reset();
    int tenth = 0;
    for (int i = 0; i < 10; ++i)
        tenth = matchobj_random();
    // A copy, because random_state() points at the live pair, which later calls change.
    const RandomState after_ten = *random_state();
    EXPECT_EQ(tenth, 62);
    flow_versus_start_new(&r, 0, 0, 10);
    EXPECT_EQ(r.random[0], after_ten.high);
    EXPECT_EQ(r.random[1], after_ten.low);

    // The generator's period from the reset: n and n + the period give the same record, and a
    // count of billions is taken modulo it (at once).
    matchobj_random_reset();
    // Shows that RANDOM_PERIOD draws lead from the reset pair back to it, which is what allows n
    // to be reduced modulo the period.
    for (uint32_t i = 0; i < RANDOM_PERIOD; ++i)
        matchobj_random();
    EXPECT_EQ(random_state()->high, 1);
    EXPECT_EQ(random_state()->low, 195);
    VersusStart a, b;
    flow_versus_start_new(&a, 2, 0, 1234);
    flow_versus_start_new(&b, 2, 0, 1234 + RANDOM_PERIOD);
    EXPECT_EQ(memcmp(&a, &b, sizeof a), 0);
    flow_versus_start_new(&a, 2, 0, 4000000000u);
    flow_versus_start_new(&b, 2, 0, 4000000000u % RANDOM_PERIOD);
    EXPECT_EQ(memcmp(&a, &b, sizeof a), 0);
}

TEST_F(FlowResult, TrainingFromTheLobby) {
    GameStateView* g = game();
    // Leftovers of a versus game; entering training has to replace each of them.
    g->versus_game = 1;
    g->continues_allowed = 1;
    g->team_mode = 2;
    g->screen[3] = 9;
    online_arcade_select = 1;
    flow_calls().clear();
    // The argument is a mask of sides: 1 is side 0, so only fighter 0 gets an entry state and
    // players_joining is 1, not the 3 of a versus start.
    flow_enter_training(1);
    EXPECT_EQ(g->play_mode, PLAY_TRAINING);
    EXPECT_EQ(g->chosen_by, 1);
    EXPECT_EQ(g->players_entered, 1);
    EXPECT_EQ(g->versus_game, 0);
    EXPECT_EQ(g->continues_allowed, 0);
    EXPECT_EQ(g->join_blocked, 1);
    EXPECT_EQ(g->time_limit, 3);
    EXPECT_EQ(g->team_mode, 0);
    EXPECT_EQ(g->screen[3], 0);
    EXPECT_EQ(online_arcade_select, 0);
    EXPECT_EQ(training_kept.starts, 1u) << "one training start";
    EXPECT_EQ(g->mode[0], 2) << "the game started for side 0";
    EXPECT_EQ(g->mode_flags, MODE_FLAGS_GAME);
    EXPECT_EQ(g->players_joining, 1);
    EXPECT_EQ(fighter(0)->entry_state, 1);
    EXPECT_EQ(fighter(1)->entry_state, 0);
    EXPECT_EQ(scene_fade()->kind, FADE_OUT);
    EXPECT_EQ(scene_fade()->active, 1);
}

} // namespace
