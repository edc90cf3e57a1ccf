// The ending: its entry from the round end, each ending kind on the image the program ships to
// game over, the skip, the credits' pages, the staff roll's text on a fixture (letters, codes,
// its end mark and its end), a text without its end byte, and the letters' rise.
#include "game/flow/tests/story_fixture.h"
#include "game/testkit/kit_fight.h"
#include "game/testkit/kit_whole_run.h"
#include "game/effects/matchobj.h"
#include "game/flow/flow_views.h"
#include "game/flow/story.h"
#include "runtime/files.h"
#include "runtime/game_tables.h"
#include <algorithm>
#include <map>

namespace {

// Drives the ending through its own entry point. mode[2] is 4 in the ending, 5 in game over and 6
// after it; within the ending mode[3] is 0 for the set-up, 1 for the ending's steps and 2 for the
// staff roll, and phase[0] is the step inside the stage. Tests jump to a stage by writing these
// before the first frame().
class FlowEnding : public FlowTest {
  protected:
    // Several tests call this again for each of their cases, so whatever one case can leave behind
    // and the next depends on has to be reset here, including a transition still running.
    void SetUp() override {
        FlowTest::SetUp();
        kit_run_frames(7);
        ASSERT_EQ(game()->mode[0], 1);
        scene_test_mode(4, 0);
        GameStateView* g = game();
        memset(g->screen, 0, 16);
        g->last_winner = 0;
        g->winner_side = 0;
        for (int side = 0; side < 2; ++side)
            fighter(side)->team_size = 1;
        scene_clear_transition();
    }
    static void press(bool start) { scene_press_start(start); }
    // One frame: the flow, then pending file loads, then the fade, so a fade the flow starts is
    // stepped in the same frame. Start is released at the end, which makes a press() before
    // frame() last for exactly one frame.
    static void frame() {
        flow_ending();
        game_file_queue_step();
        scene_run_transition();
        press(false);
    }
    // Frames until game over (at most limit); the frames run, or -1.
    static int until_game_over(int limit) {
        // The mode is looked at before each frame, so the result is the number of frames run, 0 if
        // game over was already there, and limit must be larger than the frames expected.
        for (int n = 0; n < limit; ++n) {
            if (game()->mode[2] == 5) return n;
            frame();
        }
        return -1;
    }
    // The letters come in list order, and the tests that index them expect that to be the order in
    // which the text laid them out.
    static std::vector<ObjectView*> letters() {
        std::vector<ObjectView*> out;
        for (ObjectView* o : list(3))
            if (o->routine == STAFF_PART_KIND && o->kind == 6) out.push_back(o);
        return out;
    }
};

// The winner is the side other than last_round_side. A boss counts only if the winner's run_flags
// has bit 2, so 2 and 3 pass and 0 does not: opponents 13, 25, 45 and 46 then give 1 to 4, any
// other tried gives 0. Only 45 and 46 are also kept as team_character.
TEST_F(FlowEnding, TheEntryNamesTheWinnerAndTheBossBeaten) {
    struct Case {
        uint8_t last_round_side, run_flags, opponent;
        int winner, boss_beaten, team_character;
    };
    const Case cases[] = {{0, 2, 13, 1, 1, 0},  {1, 2, 25, 0, 2, 0}, {0, 2, 45, 1, 3, 45},
                          {0, 3, 46, 1, 4, 46}, {0, 0, 45, 1, 0, 0}, {0, 2, 20, 1, 0, 0}};
    for (const Case& c : cases) {
        SetUp();
        game()->last_round_side = c.last_round_side;
        game()->team_character = 0;
        // A value no case expects, so that an entry which leaves boss_beaten unwritten cannot pass
        // for one that sets it to 0.
        game()->boss_beaten = 9;
        FighterView* w = fighter(c.winner);
        w->run_flags = c.run_flags;
        w->opponent = reinterpret_cast<Fighter*>(gmem_fighter(1 - c.winner));
        fighter(1 - c.winner)->character = c.opponent;
        flow_enter_ending();
        EXPECT_EQ(game()->mode[2], 4);
        EXPECT_EQ(game()->winner_side, c.winner);
        EXPECT_EQ(game()->last_winner, c.winner);
        EXPECT_EQ(game()->boss_beaten, c.boss_beaten) << int(c.opponent);
        EXPECT_EQ(game()->team_character, c.team_character);
    }
}

TEST_F(FlowEnding, EveryEndingReachesGameOverOnTheShippedImage) {
    // No key is pressed: every ending, the staff roll and game over run to the attract by
    // themselves (kind 3's wait for a slash its empty rows never make goes on at once).
    for (uint8_t boss : {0, 1, 2, 3, 4, 7}) {
        SetUp();
        SCOPED_TRACE(int(boss));
        game()->boss_beaten = boss;
        const int n = until_game_over(20000);
        EXPECT_GE(n, 0);
        EXPECT_EQ(game()->mode[2], 5);
        EXPECT_EQ(game()->mode[3], 0);
        EXPECT_EQ(game()->players_in, 0);
        // Game over is stepped by its own function here, without frame(), until it moves mode[2]
        // on by itself.
        for (int k = 0; k < 2000 && game()->mode[2] == 5; ++k)
            flow_game_over();
        EXPECT_EQ(game()->mode[2], 6) << "the attract";
    }
}

TEST_F(FlowEnding, StartSkipsWithAWhiteFadeAnd31FramesToTheLastStep) {
    game()->boss_beaten = 4;
    frame(); // the set-up
    ASSERT_EQ(game()->mode[3], 1);
    frame(); // step 0: set A, a red fade in
    // The fade in is run out first, so the fade checked after the press can only be the one the
    // skip starts.
    while (scene_fade_frames_left() != 0)
        frame();
    press(true);
    frame();
    EXPECT_EQ(game()->phase[0], 2);
    // Only the low 24 bits, the colour itself, are compared; the top byte is left out.
    EXPECT_EQ(scene_fade()->colour & 0xFFFFFF, FADE_WHITE & 0xFFFFFF);
    EXPECT_EQ(scene_fade()->frames_total, 30);
    int n = 0;
    while (game()->phase[0] == 2 && n < 100) {
        // Start is pressed again on every frame of the skip. Were it taken again, the 30-frame
        // fade would begin anew each time and the count would run to 100 instead of 31.
        press(true); // no second skip while it runs
        frame();
        ++n;
    }
    EXPECT_EQ(n, 31) << "31 frames after the skip's frame";
    EXPECT_EQ(game()->phase[0], 14) << "the credits follow";
}

// Starts directly at kind 3's step 18, the credits, and measures how long each value of phase[2]
// lasts. The lengths add up to 2161 frames, well inside the 3000 allowed.
TEST_F(FlowEnding, TheCreditsPagesLastTheirLengthsThenFadeOut) {
    game()->boss_beaten = 3;
    game()->mode[3] = 1;
    game()->phase[0] = 18;
    flow_set_screen_word(7, 3);
    kit_name_sound_requests();
    flow_settings()->music = 1;
    std::vector<int> steps;
    int frames_in_step = 0, last = -1;
    for (int n = 0; n < 3000 && game()->mode[3] == 1; ++n) {
        frame();
        const int s = game()->phase[2];
        // A step's length is stored when the next value appears, so the value still current when
        // the loop ends is not in the list. The first value has nothing before it, hence the test
        // on last.
        if (s != last) {
            if (last >= 0) steps.push_back(frames_in_step);
            frames_in_step = 0;
            last = s;
        }
        ++frames_in_step;
    }
    EXPECT_EQ(game()->mode[3], 2) << "on to the staff roll";
    ASSERT_GE(steps.size(), 6u);
    // The 90-frame wait (from the set-up's own frame; its 90th count is page 0's first frame),
    // the four pages, the 31 frames after the fade out, and the frame that reports the end.
    EXPECT_EQ(steps, (std::vector<int>{89, 480, 480, 480, 600, 31, 1}));
    EXPECT_EQ(kit_sound_requests(), std::vector<std::string>{"music 33"})
        << "the credits' music (it fades out)";
}

// A staff-roll text: line 1 colour row 2, size row 1, centred on 3 letters, letters 0, 10, 20;
// line 2 empty; line 3 a letter, a space, a letter, the end mark; the end.
std::vector<uint8_t> text(void) {
    // Codes above the letters work by range: 128 + 2 picks colour row 2, 144 + 1 size row 1, and a
    // centring code is 161 plus the number of letters, so 164 centres three. 127 is a space, 254
    // ends a line, 241 is the end mark and 255 ends the text.
    return {128 + 2, 144 + 1, 164, 0, 10, 20, 254, 254, 5, 127, 6, 241, 254, 255};
}
// A staff-roll text (text() by default) with letter widths 0.5 (size row 0) and 0.25 (size row
// 1), in the staff roll's stage.
void put_text(const std::vector<uint8_t>& t = text()) {
    std::vector<uint8_t> bytes = kit_table_bytes("last_text");
    std::copy(t.begin(), t.end(), bytes.begin());
    ASSERT_EQ(kit_fill_table("last_text", bytes.data(), bytes.size()), 1);
    // All other size rows are zeroed, so a text that picked a wrong row would put its letters on
    // one spot and fail the x checks.
    std::vector<uint8_t> widths(kit_table_bytes("letter_widths").size(), 0);
    const float w[2] = {0.5f, 0.25f};
    memcpy(widths.data(), w, sizeof w);
    ASSERT_EQ(kit_fill_table("letter_widths", widths.data(), widths.size()), 1);
    view(game_state())->boss_beaten = 0;
    // With mode[3] already 2, the next frame() is the staff roll's set-up and the one after it
    // reads the first line.
    view(game_state())->mode[3] = 2;
}

TEST_F(FlowEnding, TheStaffRollLaysOutItsLinesAndEndsToGameOver) {
    put_text();
    frame(); // the set-up
    EXPECT_EQ(game()->phase[0], 1);
    frame(); // the first line on the first frame
    std::vector<ObjectView*> first = letters();
    ASSERT_EQ(first.size(), 3u);
    const float x0 = -3 * 0.25f * 0.5f;
    for (int i = 0; i < 3; ++i)
        EXPECT_FLOAT_EQ(first[i]->x, x0 + 0.25f * i);
    // Letters lie on a sheet of nine columns: 10 is column 1 of row 1 and 20 is column 2 of row 2,
    // with 0.109375 from one cell to the next.
    EXPECT_FLOAT_EQ(first[1]->scroll_u, (10 % 9) * 0.109375f);
    EXPECT_FLOAT_EQ(first[2]->scroll_v, (20 / 9) * 0.109375f);
    for (int n = 0; n < 35; ++n)
        frame();
    EXPECT_EQ(letters().size(), 3u) << "36 frames between lines";
    frame();
    EXPECT_EQ(letters().size(), 3u) << "the empty line";
    for (int n = 0; n < 36; ++n)
        frame();
    ASSERT_EQ(letters().size(), 5u);
    // The third line has no size code and starts at 0: its first letter and the space each move x
    // by 0.25, which puts the second letter at 0.5. With size row 0 it would stand at 1.
    EXPECT_FLOAT_EQ(letters()[4]->x, 0.5f) << "the size row carries over: the space moves x";
    EXPECT_EQ(flow_screen_word(7), 1) << "the end mark read";
    int n = 0;
    while (game()->phase[0] == 1 && n < 100)
        frame(), ++n;
    EXPECT_EQ(game()->phase[0], 2);
    EXPECT_GE(until_game_over(2000), 0);
    EXPECT_EQ(game()->mode[2], 5);
}

// A letter or space moves x by the current width, 0.5 unless a size code changes it, so {1, 127,
// 2} puts the second letter at 1. Code 239 centres 239 - 161 = 78 letters: -78 * 0.5 / 2 = -19.5.
// All values are exact in binary, so the vectors can be compared directly.
TEST_F(FlowEnding, EachTextCodeMovesTheLineAsItsRangeSays) {
    // One line each (widths 0.5 and 0.25 by size row), the letters' x.
    struct Case {
        const char* what;
        std::vector<uint8_t> line;
        std::vector<float> x;
    } cases[] = {
        {"letters and a space", {1, 127, 2}, {0, 1.0f}},
        {"160 sets x to 0", {1, 2, 160, 3}, {0, 0.5f, 0}},
        {"161 sets x to 0", {1, 161, 2}, {0, 0}},
        {"162 centres one letter", {162, 1}, {-0.25f}},
        {"239 centres 78 letters", {239, 1}, {-19.5f}},
        {"144-159 set the size row", {145, 1, 2}, {0, 0.25f}},
        {"240 is skipped", {240, 1}, {0}},
        {"242-253 are skipped", {1, 242, 253, 2}, {0, 0.5f}},
    };
    for (const Case& c : cases) {
        SetUp();
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> t = c.line;
        // Each case holds the line's content only; the line end and the text's end byte are added
        // here, or the reader would go on into the table's old bytes.
        t.insert(t.end(), {254, 255});
        put_text(t);
        frame(); // the set-up
        frame(); // the line
        std::vector<float> x;
        for (ObjectView* o : letters())
            x.push_back(o->x);
        EXPECT_EQ(x, c.x);
    }
}

TEST_F(FlowEnding, ALetterWithoutAnObjectStillMovesTheLinesX) {
    put_text();
    frame(); // the set-up
    // The pool is filled after the set-up so that only the letters go without objects. The line's
    // x is then read from game memory, as no letter is left to show it: -0.375 + 3 * 0.25 = 0.375.
    ASSERT_GT(kit_fill_object_pool(7), 0);
    frame(); // the first line: three letters, no object for any
    EXPECT_TRUE(letters().empty());
    float x;
    memcpy(&x, gmem_battle() + 4, 4);
    EXPECT_FLOAT_EQ(x, -3 * 0.25f * 0.5f + 3 * 0.25f) << "each letter moved the line's x by its width";
}

TEST_F(FlowEnding, ATextWithoutItsEndByteEndsAtItsTable) {
    // Code 0 is a letter, so a zero-filled text has neither a line end nor an end byte, and
    // nothing but the table's size can stop the reading.
    game()->boss_beaten = 7; // modulo 5: the tables' entry 2
    game()->mode[3] = 2;
    const int n = until_game_over(200000);
    EXPECT_GE(n, 0) << "the zero-filled text ends at its table's end";
}

// Start during the text goes to step 3 and passes over step 2, where the end picture is shown and
// held.
TEST_F(FlowEnding, StartDuringTheTextGoesStraightToTheBlackFade) {
    game()->boss_beaten = 1;
    game()->mode[3] = 2;
    frame();
    frame();
    press(true);
    frame();
    EXPECT_EQ(game()->phase[0], 3);
    EXPECT_EQ(scene_fade()->colour & 0xFFFFFF, 0u);
    EXPECT_EQ(scene_fade()->frames_total, 30);
    EXPECT_GE(until_game_over(100), 0);
}

// A letter rises from y -10 by about 0.0353 a frame and goes after 20 units, at y 10: 20 /
// 0.0352941 gives 566 whole frames and one more. Two frames either way are allowed for rounding in
// the repeated sum.
TEST_F(FlowEnding, LettersRiseFadeInAndOutAndGo) {
    game()->boss_beaten = 3;
    scene_staff_letter(12, 0, 0, 1.0f);
    std::vector<ObjectView*> made = letters();
    ASSERT_EQ(made.size(), 1u);
    ObjectView* o = made[0];
    EXPECT_FLOAT_EQ(o->y, -10.0f);
    const float rise = 0.0352941f;
    int frames = 0;
    float alpha_at_top = 0;
    while (!letters().empty() && frames < 1000) {
        obj_run_list(3);
        ++frames;
        // Keeps the last alpha seen at or below y 7, so the check after the loop shows that the
        // letter was fully faded in there and had not begun to fade out. The y is read only while
        // the letter is still on the list.
        if (!letters().empty() && o->y <= 7.0f) alpha_at_top = o->colour[0];
    }
    EXPECT_NEAR(frames, int(20.0f / rise) + 1, 2);
    EXPECT_FLOAT_EQ(alpha_at_top, 1.0f);
}

} // namespace

// ---- Through the kit's frames: a won run's last match on, with fixture scripts, spawn rows and
// a three-line text, to game over and the attract; the same bytes twice and after a load.

namespace {

// The kit takes the fixture and pad functions as plain functions without arguments of the test's
// own, so the boss reaches them through this global. It has to be set before the first frame is
// run.
uint8_t g_boss;

void ending_fixtures(void) {
    kit_ending_fixture_scripts();
    // Kind 3's spawn rows: list 2 a slash (part 2) that sets the event switch.
    std::vector<std::vector<uint8_t>> spawn(11, std::vector<uint8_t>{0, 99, 0, 0, 0, 1});
    spawn[2] = {2, 99, 0, 0, 0, 7};
    scene_put_lists("run_won_actor_rows", spawn);
}

// Builds the state of a won last match and then enters the ending. last_round_side 1 makes side 0
// the winner; with the flag set, its opponent 45 gives boss 3, and without the flag the same
// opponent gives boss 0, so g_boss chooses between these two endings only.
void into_ending(void) {
    GameStateView* g = view(game_state());
    g->mode_flags = MODE_FLAGS_GAME;
    const uint8_t mode[4] = {2, 1, 2, 2};
    memcpy(g->mode, mode, 4);
    memset(g->phase, 0, 4);
    g->players_in = 1;
    g->players_entered = 1;
    g->play_mode = PLAY_ARCADE;
    g->run_won = 1;
    g->last_round_side = 1;
    for (int side = 0; side < 2; ++side) {
        FighterView* f = view(reinterpret_cast<Fighter*>(gmem_fighter(side)));
        f->pad = reinterpret_cast<Pad*>(gmem_pad(side));
        f->console_pad = f->pad;
        f->team_size = 1;
        f->team[0] = uint8_t(3 + side);
        f->opponent = reinterpret_cast<Fighter*>(gmem_fighter(1 - side));
    }
    FighterView* w = view(reinterpret_cast<Fighter*>(gmem_fighter(0)));
    w->run_flags = g_boss ? 2 : 0;
    view(reinterpret_cast<Fighter*>(gmem_fighter(1)))->character = 45;
    flow_enter_ending();
    g->mode[3] = 0; // as the round end does
}

KitPads ending_pads(uint64_t frame) {
    // The jump is tied to frame number 7, after power-on, so every replay of the scenario enters
    // the ending on the same frame. No button is pressed on any frame.
    if (frame == 7) into_ending();
    return KitPads{};
}

} // namespace

TEST_F(FlowEnding, AWonRunEndsThroughItsEndingStaffRollAndGameOverToTheAttract) {
    for (uint8_t boss : {0, 3}) {
        SCOPED_TRACE(int(boss));
        g_boss = boss;
        kit_reset();
        trace_calls();
        ending_fixtures();
        KitTrace trace;
        kit_run_frames(8, ending_pads, &trace);
        ASSERT_EQ(game()->boss_beaten, boss);
        std::vector<std::string> stages;
        bool credits = false;
        for (int n = 0; n < 12000; ++n) {
            kit_run_frames(1, ending_pads);
            const GameStateView* g = game();
            if (g->mode[2] == 4 && g->phase[1] == 1 && g->mode[3] == 1) credits = true;
            // mode[3] is written out only inside the ending; elsewhere a 0 takes its place, so
            // that changes of mode[3] in later modes do not add stages to the list.
            std::string s =
                std::to_string(g->mode[2]) + "." + std::to_string(g->mode[2] == 4 ? g->mode[3] : 0);
            if (stages.empty() || stages.back() != s) stages.push_back(s);
            if (g->mode[0] == 1) break;
        }
        EXPECT_EQ(game()->mode[0], 1) << "back to the attract";
        const std::vector<std::string> expected = {"4.1", "4.2", "4.3", "5.0", "6.0", "0.0"};
        ASSERT_GE(stages.size(), 4u);
        // The stages from the ending's steps to game over are compared in order; the return to the
        // attract is what the check on mode[0] above covers.
        EXPECT_EQ(std::vector<std::string>(stages.begin(), stages.begin() + 4),
                  std::vector<std::string>(expected.begin(), expected.begin() + 4));
        EXPECT_EQ(credits, boss == 3) << "kind 3's step list ends in the credits";
        // The same fixture and pad function are used for the replays, which compare two runs from
        // the start and a run that goes on after a load.
        const KitScenario scenario = {"a won run's ending", ending_fixtures, ending_pads};
        const KitCheck twice = kit_check_twice(scenario, 900);
        EXPECT_EQ(twice.equal, 1) << twice.report;
        const KitCheck loaded = kit_check_save_load(scenario, 300, 120);
        EXPECT_EQ(loaded.equal, 1) << loaded.report;
    }
}

// ---- The ending objects.

TEST_F(FlowEnding, APartSpawnedPastItsEndStepHidesOnItsFirstFrameAndGoesOnTheNext) {
    // The step is 5 and each part's end step 4, so the part is over before its first frame. That
    // frame only hides it and sets substate 99; the object is freed on the following one.
    game()->phase[0] = 5;
    for (uint8_t part : {0, 4, 6, 7, 8, 11, 13, 15, 17, 19, 20}) {
        SCOPED_TRACE(int(part));
        obj_free_all();
        Object* object = obj_alloc(nullptr, 3, LINK_END);
        ASSERT_NE(object, nullptr);
        ObjectView* o = view(object);
        o->routine = ENDING_PART_KIND;
        o->kind = part;
        o->figure_picture = 4;
        // Shown to begin with, so that the 0 read after the first frame can only come from the
        // part hiding itself.
        o->active = 1;
        obj_run_list(3);
        ASSERT_EQ(list(3).size(), 1u);
        EXPECT_EQ(o->active, 0);
        EXPECT_EQ(o->substate, 99);
        obj_run_list(3);
        EXPECT_EQ(list(3).size(), 0u) << "freed on its next frame";
    }
    // A part number past the table runs nothing.
    Object* object = obj_alloc(nullptr, 3, LINK_END);
    view(object)->routine = ENDING_PART_KIND;
    // Part 20 is the last one tried above; with 21 no code runs for the object, so it is neither
    // hidden nor freed and stays on the list.
    view(object)->kind = 21;
    obj_run_list(3);
    EXPECT_EQ(list(3).size(), 1u);
}

// Picture i + 1 waits 480 * i + 90 frames, that is 90, 570, 1050 and 1530, in line with the
// 480-frame pages, and has end step 3, 4, 5 or 7.
TEST_F(FlowEnding, TheCreditsPicturesWaitTheirTurnAndRiseAfterTheirEndStep) {
    game()->boss_beaten = 3;
    game()->phase[1] = 1;
    game()->phase[2] = 1;
    scene_ending_spawn_credits();
    std::vector<ObjectView*> pictures;
    for (ObjectView* o : list(3))
        if (o->kind == 18) pictures.push_back(o);
    ASSERT_EQ(pictures.size(), 4u);
    for (ObjectView* o : pictures) {
        const int i = o->picture - 1;
        EXPECT_EQ(o->second_timer, 480 * i + 90);
        EXPECT_EQ(o->figure_picture, (std::vector<int>{3, 4, 5, 7})[i]);
    }
    // The list may hold the four pictures in either direction, so the first page's picture is
    // looked for at both ends.
    ObjectView* first = pictures[0]->picture == 1 ? pictures[0] : pictures[3];
    for (int n = 0; n < 90 + 90; ++n)
        obj_run_list(3);
    EXPECT_FLOAT_EQ(first->y, 24.0f) << "at its target after the delay and 90 frames";
    // Reaching the end step does not move the picture at once: this frame and 85 more leave it at
    // 24, and the next is the first to raise it, by 0.25.
    game()->phase[2] = 3; // its end step
    obj_run_list(3);
    for (int n = 0; n < 85; ++n)
        obj_run_list(3);
    EXPECT_FLOAT_EQ(first->y, 24.0f) << "85 frames still";
    obj_run_list(3);
    EXPECT_FLOAT_EQ(first->y, 24.25f);
}

// A flash set must take exactly one number from the random generator however many flashes it
// makes, or everything drawn later would differ.
TEST_F(FlowEnding, TheFlashSetsDrawTheirPlacesAndStopAtTheEndMark) {
    for (int set : {1, 2}) {
        const RandomState before = *random_state();
        scene_staff_flash_set(set);
        const RandomState after = *random_state();
        *random_state() = before;
        // With the earlier state put back, one draw made here must lead to the same state that
        // making the set left. The later state is then restored for the next set.
        matchobj_random();
        EXPECT_EQ(memcmp(random_state(), &after, sizeof after), 0) << "set " << set << ": one draw";
        *random_state() = after;
    }
    // In the staff roll: flash sets while the text runs, none once the end mark is read.
    kit_reset();
    SetUp();
    std::vector<uint8_t> bytes = kit_table_bytes("last_text");
    // 200 line ends with the end mark put at index 150: at 36 frames a line the mark is read near
    // frame 5401 and the text would end past 7200. The 7000 frames run therefore cover a long
    // stretch on both sides of the mark.
    std::vector<uint8_t> t(200, 254);
    t[150] = 241;
    t.push_back(255);
    std::copy(t.begin(), t.end(), bytes.begin());
    ASSERT_EQ(kit_fill_table("last_text", bytes.data(), bytes.size()), 1);
    // Boss 1, because the staff roll makes no flash sets for boss 0.
    game()->boss_beaten = 1;
    game()->mode[3] = 2;
    auto flashes = [] {
        int n = 0;
        for (ObjectView* o : list(5))
            if (o->routine == STAFF_PART_KIND && o->kind == 1) ++n;
        return n;
    };
    int made = 0, after_mark = 0;
    for (int n = 0; n < 7000 && game()->phase[0] <= 1; ++n) {
        const int before = flashes();
        frame();
        // A set is noticed by the number of flashes on list 5 going up in a frame. Word 7 is read
        // after that frame, so one made on the very frame that reads the mark would count as after
        // it.
        if (flashes() > before) {
            ++made;
            if (flow_screen_word(7)) ++after_mark;
        }
    }
    EXPECT_GT(made, 0);
    EXPECT_EQ(after_mark, 0);
}

TEST_F(FlowEnding, TheFlashSetsComeOnTheirCountdownsUntilTheEndMark) {
    // Empty lines, the end mark on the 30th (read on text frame 1 + 36 x 29 = 1045).
    for (uint8_t boss : {0, 1}) {
        SetUp();
        SCOPED_TRACE(int(boss));
        std::vector<uint8_t> bytes = kit_table_bytes("last_text");
        std::fill(bytes.begin(), bytes.begin() + 29, uint8_t(254));
        bytes[29] = 241;
        std::fill(bytes.begin() + 30, bytes.begin() + 80, uint8_t(254));
        bytes[80] = 255;
        ASSERT_EQ(kit_fill_table("last_text", bytes.data(), bytes.size()), 1);
        game()->boss_beaten = boss;
        game()->mode[3] = 2;
        frame(); // the set-up
        // Flashes numbered 0 and 6 tell the two sets apart, so each set's countdown can be
        // followed separately.
        auto made = [](int number) {
            int n = 0;
            for (ObjectView* o : list(5))
                if (o->routine == STAFF_PART_KIND && o->kind == 1 && o->number == number) ++n;
            return n;
        };
        std::vector<int> first, second;
        for (int t = 1; t <= 1500; ++t) {
            const int a = made(0), b = made(6);
            frame();
            if (made(0) > a) first.push_back(t);
            if (made(6) > b) second.push_back(t);
        }
        if (boss == 0) {
            EXPECT_TRUE(first.empty() && second.empty()) << "no flashes for boss 0";
            continue;
        }
        // Countdowns from 80 and 180, restarting at 160 and 360 once below 0.
        EXPECT_EQ(first, (std::vector<int>{81, 242, 403, 564, 725, 886}));
        EXPECT_EQ(second, (std::vector<int>{181, 542, 903}));
    }
}

// The burst table holds 16-bit frame numbers, here 10, 25 and 40 with zeros after them. The flash
// value must change on just those frames of step 3; the zero entries add no flip.
TEST_F(FlowEnding, KindThreesFlashFlipsAtItsBursts) {
    std::vector<uint8_t> bursts(kit_table_bytes("fighter45_bursts").size(), 0);
    const int16_t at[3] = {10, 25, 40};
    memcpy(bursts.data(), at, sizeof at);
    ASSERT_EQ(kit_fill_table("fighter45_bursts", bursts.data(), bursts.size()), 1);
    game()->boss_beaten = 3;
    frame(); // the set-up
    frame(); // step 0
    ASSERT_EQ(game()->phase[0], 3);
    SceneRamp* r = reinterpret_cast<SceneRamp*>(gmem_screen_sequence());
    std::vector<int> flips;
    uint8_t flash = r->flash;
    for (int n = 0; n < 60; ++n) {
        frame();
        // Screen word 0 holds the step's frame count, so what is stored is the frame of the flip
        // as the ending itself counts it.
        if (r->flash != flash) flips.push_back(flow_screen_word(0)), flash = r->flash;
    }
    EXPECT_EQ(flips, (std::vector<int>{10, 25, 40}));
}

// Boss 0 has the white fade of the long endings but the short wait of bosses 1 and 2, so neither
// value can be worked out from the other. Boss 8 behaves as boss 3 does.
TEST_F(FlowEnding, TheStaffRollsFadeAndEndFollowTheBossBeaten) {
    struct Case {
        uint8_t boss;
        uint32_t colour;
        int picture_after; // frames of step 2 before the end picture
    };
    const Case cases[] = {{0, FADE_WHITE, 13},  {1, FADE_RED, 13},    {2, FADE_RED, 13},
                          {3, FADE_WHITE, 601}, {4, FADE_WHITE, 601}, {8, FADE_WHITE, 601}};
    for (const Case& c : cases) {
        SetUp();
        SCOPED_TRACE(int(c.boss));
        std::vector<uint8_t> bytes = kit_table_bytes("last_text");
        // An end byte as the first byte makes the text empty, so the frame after the set-up
        // already reaches step 2 and the counts below start there.
        bytes[0] = 255;
        ASSERT_EQ(kit_fill_table("last_text", bytes.data(), bytes.size()), 1);
        game()->boss_beaten = c.boss;
        game()->mode[3] = 2;
        kit_name_sound_requests();
        flow_settings()->music = 1;
        frame();
        EXPECT_EQ(scene_fade()->colour & 0xFFFFFF, c.colour & 0xFFFFFF);
        EXPECT_EQ(scene_fade()->frames_total, 30);
        EXPECT_EQ(scene_fade()->kind, FADE_IN);
        frame(); // the end byte: step 2
        ASSERT_EQ(game()->phase[0], 2);
        auto end_picture = [] {
            for (ObjectView* o : list(3))
                if (o->routine == STAFF_PART_KIND && o->kind == 7) return true;
            return false;
        };
        int n = 0;
        while (!end_picture() && n < 2000)
            frame(), ++n;
        EXPECT_EQ(n, c.picture_after);
        int more = 0;
        // Counts on from the frame that made the end picture: 500 frames of holding it, and one
        // that starts the black fade and leaves step 2.
        while (game()->phase[0] == 2 && more < 2000)
            frame(), ++more;
        EXPECT_EQ(more, 501) << "500 frames more, then the fade's frame";
        EXPECT_EQ(scene_fade()->colour & 0xFFFFFF, 0u);
        EXPECT_EQ(scene_fade()->frames_total, 30);
        EXPECT_GE(until_game_over(100), 0);
        EXPECT_EQ(game()->players_in, 0);
        EXPECT_EQ(kit_sound_requests(), std::vector<std::string>{"music 36"}) << "the staff roll's music";
    }
}

// Each ending is run to its credits, step 14 for boss 4 and 18 for boss 3, recording the frames
// spent in every step and the sounds asked for. Steps missing from a list are passed over: boss 3
// goes from 6 straight to 8.
TEST_F(FlowEnding, TheLongEndingsStepsKeepTheirWaitsAndSpawns) {
    struct Case {
        uint8_t boss;
        std::vector<std::pair<int, int>> steps; // step, frames spent in it
        std::vector<std::string> sounds;        // to the credits
    };
    const Case cases[] = {
        {4,
         {{3, 480},
          {4, 600},
          {5, 60},
          {6, 60},
          {7, 160},
          {8, 1},
          {9, 30},
          {10, 360},
          {11, 360},
          {12, 90},
          {13, 60}},
         // step 0's sound 0 and music 35, step 3's 2 at 480, step 5's 4, step 8's 5
         {"scene 0", "music 35", "scene 2", "scene 4", "scene 5"}},
        {3,
         {{3, 600},
          {4, 130},
          {6, 1},
          {8, 30},
          {9, 60},
          {10, 90},
          {11, 90},
          {12, 90},
          {13, 300},
          {14, 300},
          {15, 360},
          {16, 90},
          {17, 60}},
         // step 0's music 35 and sound 0, step 3's 2 at 600 (no bursts in the empty table), the
         // slash's 4, step 11's 2 and step 12's 5
         {"music 35", "scene 0", "scene 2", "scene 4", "scene 2", "scene 5"}},
    };
    for (const Case& c : cases) {
        SetUp();
        SCOPED_TRACE(int(c.boss));
        // Kind 3's step 5 waits for a slash (part 2, spawn list 2) to set the event switch.
        std::vector<std::vector<uint8_t>> spawn(11, std::vector<uint8_t>{0, 99, 0, 0, 0, 1});
        spawn[2] = {2, 99, 0, 0, 0, 7};
        scene_put_lists("run_won_actor_rows", spawn);
        game()->boss_beaten = c.boss;
        kit_name_sound_requests();
        flow_settings()->music = 1;
        flow_settings()->sound_effects = 1;
        frame(); // the set-up
        frame(); // step 0, on to 3
        std::vector<std::pair<int, int>> seen;
        int parts_10 = 0, parts_11 = 0;
        for (int n = 0; n < 6000 && game()->phase[0] != (c.boss == 4 ? 14 : 18); ++n) {
            // The step is read before the frame runs, so the frame that moves on to the next step
            // still counts for the one it ran in.
            const int s = game()->phase[0];
            frame();
            if (seen.empty() || seen.back().first != s) seen.push_back({s, 0});
            ++seen.back().second;
            for (ObjectView* o : list(3)) {
                parts_10 += o->routine == ENDING_PART_KIND && o->kind == 10;
                parts_11 += o->routine == ENDING_PART_KIND && o->kind == 11;
            }
        }
        std::vector<std::pair<int, int>> without_5;
        // Kind 3's step 5 lasts as long as the slash takes to set the event switch, which is not a
        // length of the step list, so it is taken out before the compare. Boss 4's step 5 has a
        // length of its own and stays.
        for (const auto& p : seen)
            if (p.first != 5 || c.boss == 4) without_5.push_back(p);
        EXPECT_EQ(without_5, c.steps);
        EXPECT_EQ(kit_sound_requests(), c.sounds);
        if (c.boss == 4) {
            EXPECT_GT(parts_10, 0) << "the part 10 glide from step 5's end";
            EXPECT_GT(parts_11, 0) << "the part 11 glide from step 8's end";
        }
    }
}

// Each member's name letters go with their plate: none is alive once its plate is gone, and none
// ever follows a record that another object (a later member's plate) was given.
TEST_F(FlowEnding, TheMemberRollsNameLettersEndWithTheirPlates) {
    // The winner's team has the same character first and last, so a letter that moved to another
    // plate is told by the member number and not by the character. The letter counts 4 and 6
    // differ for the same reason.
    game()->last_winner = 0;
    fighter(0)->team_size = 3;
    fighter(0)->team[0] = 5;
    fighter(0)->team[1] = 9;
    fighter(0)->team[2] = 5;
    std::vector<uint8_t> counts = kit_table_bytes("name_letter_counts");
    ASSERT_GT(counts.size(), 9u);
    counts[5] = 4;
    counts[9] = 6;
    ASSERT_EQ(kit_fill_table("name_letter_counts", counts.data(), counts.size()), 1);
    scene_staff_spawn_member_roll();
    const auto staff = [](int part) {
        std::vector<ObjectView*> out;
        for (ObjectView* o : list(3))
            if (o->routine == STAFF_PART_KIND && o->kind == part) out.push_back(o);
        return out;
    };
    std::map<ObjectView*, int> member_of; // each letter's member, as its plate had it when made
    std::vector<int> letters_at_plate_end;
    int plate_ends = 0;
    for (int n = 0; n < 4000 && !list(3).empty(); ++n) {
        // Plates are noted before the frame and looked for again after it, which is how the frame
        // that ends a plate is found. The pointers are only compared after that, as the plate may
        // be gone.
        std::map<ObjectView*, int> plates; // the first plate (item 0) of each member shown now
        for (ObjectView* p : staff(8))
            if (p->item == 0) plates[p] = p->number;
        obj_run_list(3);
        const std::vector<ObjectView*> live_plates = staff(8), letters = staff(10);
        for (ObjectView* l : letters) {
            ObjectView* parent = reinterpret_cast<ObjectView*>(l->parent);
            if (!member_of.count(l)) member_of[l] = parent->number;
            // Two checks, as a record can be given out again: the parent must still be a plate,
            // and it must carry the member number it had when the letter was first seen. The
            // second catches a plate record reused for a later member.
            ASSERT_NE(std::find(live_plates.begin(), live_plates.end(), parent), live_plates.end())
                << "frame " << n << ": a letter follows a record that is no plate";
            ASSERT_EQ(parent->number, member_of[l])
                << "frame " << n << ": a letter follows another member's plate";
        }
        for (const auto& [plate, member] : plates) {
            if (std::find(live_plates.begin(), live_plates.end(), plate) != live_plates.end()) continue;
            ++plate_ends;
            // Counts letters whose parent is still the ended plate's address; the letters must be
            // gone by the end of the same frame.
            int left = 0;
            for (ObjectView* l : letters)
                left += reinterpret_cast<ObjectView*>(l->parent) == plate;
            letters_at_plate_end.push_back(left);
        }
        // Letters no longer on the list are forgotten, since a new letter may get the same record
        // and has to be noted with its own member.
        for (auto it = member_of.begin(); it != member_of.end();)
            it = std::find(letters.begin(), letters.end(), it->first) == letters.end() ? member_of.erase(it)
                                                                                       : std::next(it);
    }
    EXPECT_EQ(plate_ends, 3) << "each member's first plate ends";
    EXPECT_EQ(letters_at_plate_end, std::vector<int>(3, 0));
    EXPECT_TRUE(staff(10).empty()) << "no letter outlives the roll";
}

// A line shows for 300 frames and the next follows after 30, or after 60 when it begins a new
// member. The six lines thus start on frames 30, 360, 690, 1050, 1380 and 1710, and the second
// member's plates come with the fourth.
TEST_F(FlowEnding, TheMemberRollShowsThreeLinesAMember) {
    game()->last_winner = 1;
    fighter(1)->team_size = 2;
    fighter(1)->team[0] = 5;
    fighter(1)->team[1] = 9;
    scene_staff_spawn_member_roll();
    ObjectView* roll = nullptr;
    for (ObjectView* o : list(3))
        if (o->routine == STAFF_PART_KIND && o->kind == 5) roll = o;
    ASSERT_NE(roll, nullptr);
    auto plates = [](int member) {
        int n = 0;
        for (ObjectView* o : list(3))
            n += o->routine == STAFF_PART_KIND && o->kind == 8 && o->number == member;
        return n;
    };
    std::vector<int> line_starts;
    int plates_1_at = -1;
    bool showing = false;
    for (int n = 0; n < 3000 && !list(3).empty(); ++n) {
        obj_run_list(3);
        bool any = false;
        // The roll is looked for by address before its stage is read, and the loop ends once it is
        // off the list.
        for (ObjectView* o : list(3))
            any |= o == roll;
        if (!any) break;
        if (n == 0) continue; // the set-up frame
        // A line starts where stage becomes 1 after another value; showing remembers the last
        // frame's state so that the rest of the 300 frames are not counted as new starts.
        if (roll->stage == 1 && !showing) line_starts.push_back(n);
        showing = roll->stage == 1;
        if (plates_1_at < 0 && plates(1) > 0) plates_1_at = n;
    }
    ASSERT_EQ(line_starts.size(), 6u) << "three lines for each of two members";
    for (size_t i = 1; i < line_starts.size(); ++i)
        EXPECT_EQ(line_starts[i] - line_starts[i - 1], 300 + ((i % 3) == 0 ? 60 : 30)) << i;
    EXPECT_EQ(line_starts[0], 30);
    EXPECT_EQ(plates_1_at, line_starts[3]) << "the next member's plates with its first line";
}
