// Game over (game mode 5): its steps, the groove-point board, the name display, the closing sign,
// and the determinism check through the kit's frames.
#include "flow_fixture.h"
#include "game/effects/matchobj.h"
#include "game/flow/flow_views.h"
#include "runtime/game_tables.h"
#include "shell/host.h"
#include "base/tests/test_files.h"
#include <fstream>
#include <iterator>
#include <math.h>

namespace {

enum : uint32_t { SIGN = 277, PIECE = 278, NAME = 279 };

// Puts the game straight into game over: mode[2] is 5 and mode[3] the step, with the phase bytes
// at zero so that the step starts from its first phase. The entered mask 1 is side 0's bit.
void to_game_over(uint8_t step) {
    GameStateView* g = view(game_state());
    g->mode_flags = MODE_FLAGS_GAME;
    const uint8_t over[4] = {2, 1, 5, step};
    memcpy(g->mode, over, 4);
    memset(g->phase, 0, 4);
    g->play_mode = PLAY_ARCADE;
    g->players_entered = 1;
}

class FlowGameOver : public FlowTest {
  protected:
    // The boot frames must leave mode[0] at 1 before the jump. continues_allowed is set because
    // step 1 would otherwise put the continue backdrop on list 5, the list the tests inspect.
    void SetUp() override {
        FlowTest::SetUp();
        kit_run_frames(7);
        ASSERT_EQ(game()->mode[0], 1);
        to_game_over(1);
        game()->continues_allowed = 1;
    }
    static std::vector<ObjectView*> of(uint32_t kind) {
        std::vector<ObjectView*> out;
        for (ObjectView* o : list(5))
            if (o->routine == kind) out.push_back(o);
        return out;
    }
    static std::vector<int> pictures(uint32_t kind, uint8_t style) {
        std::vector<int> out;
        for (ObjectView* o : of(kind))
            if (o->kind == style) out.push_back(o->picture);
        return out;
    }
    static void set_points(int32_t points) { fighter(0)->record_gp = points; }
    // Runs game over until phase[0] reaches `phase` (at most `limit` frames); the frames run.
    static int run_until_phase(int phase, int limit) {
        // The phase is tested before each call, so the result is the number of calls it took, 0 if
        // the phase already stands there. A phase reached by the last permitted call is not seen
        // and gives -1, so the limit has to exceed the expected count.
        for (int n = 0; n < limit; ++n) {
            if (game()->phase[0] == phase) return n;
            flow_game_over();
        }
        return -1;
    }
};

// Style 1 pieces carry the board: eight heading pictures, 157 if the total is negative, seven
// digits as 110 plus the digit, then 158. So 12345 is padded to 0012345 and gives 110, 110, 111 up
// to 115. INT32_MIN without its sign is 2147483648 and keeps 7483648, which starts 117, 114, 118.
TEST_F(FlowGameOver, TheBoardShowsTheTotalWithTheHeadingAndTheTitle) {
    struct Case {
        int32_t points;
        std::vector<int> shown;
    };
    const Case cases[] = {
        {12345, {126, 135, 137, 124, 138, 140, 131, 139, 110, 110, 111, 112, 113, 114, 115, 158}},
        {-500, {126, 135, 137, 124, 138, 140, 131, 139, 157, 110, 110, 110, 110, 115, 110, 110, 158}},
        // The lowest i32 negated in 64 bits: its last seven digits.
        {INT32_MIN, {126, 135, 137, 124, 138, 140, 131, 139, 157, 117, 114, 118, 113, 116, 114, 118, 158}},
    };
    for (const Case& c : cases) {
        obj_reset_all();
        to_game_over(1);
        game()->continues_allowed = 1;
        set_points(c.points);
        flow_game_over();
        EXPECT_EQ(game()->mode[3], 2);
        EXPECT_TRUE(of(PIECE).empty());
        // Phase 0, 30 frames, then 60 of the 120: the board comes in one frame.
        for (int n = 0; n < 1 + 30 + 60; ++n)
            flow_game_over();
        EXPECT_EQ(game()->phase[0], 2) << "nobody names: the sign, then the board";
        EXPECT_EQ(pictures(PIECE, 1), c.shown) << c.points;
        EXPECT_EQ(pictures(PIECE, 0), (std::vector<int>{248, 249}));
        EXPECT_EQ(of(SIGN).size(), 1u);
        // The range 124 to 140 takes in the eight heading pictures and leaves out the digits (110
        // to 119) and the marks 157 and 158.
        for (ObjectView* o : of(PIECE))
            if (o->kind == 1 && o->picture >= 124 && o->picture <= 140) {
                EXPECT_EQ(o->colour[3], 0.0f);
            }
    }
    // The digits' sizes: four of 0.63, three of 0.441.
    const std::vector<ObjectView*> pieces = of(PIECE);
    ASSERT_FALSE(pieces.empty());
    EXPECT_FLOAT_EQ(pieces.back()->scale[0], 0.63f);
}

// The 92 calls stop at the same frame as the board test above, where a full board would stand.
// Each variant sets one flag and clears the other, so each is shown to suppress the points by
// itself.
TEST_F(FlowGameOver, AVersusGameOrTheRankSwitchShowsOnlyTheTitleHalves) {
    for (int variant = 0; variant < 2; ++variant) {
        obj_reset_all();
        to_game_over(1);
        game()->continues_allowed = 1;
        game()->versus_game = uint8_t(variant == 0);
        game()->rank_switch = uint8_t(variant == 1);
        set_points(777);
        for (int n = 0; n < 2 + 30 + 60; ++n)
            flow_game_over();
        EXPECT_TRUE(pictures(PIECE, 1).empty()) << variant;
        EXPECT_EQ(pictures(PIECE, 0).size(), 2u);
    }
}

// Once the first call has gone from step 1 to step 2, phase 0 lasts one call and phase 1 thirty,
// hence 31. Phase 2 lasts 120 calls and leads directly to 6 because no naming bit is set. Phase 6
// lasts 240, and its end zeroes the phase and moves to step 3.
TEST_F(FlowGameOver, TheStepsRunToAttractWritingTheRankings) {
    // Without continues the backdrop comes; with nobody naming the path is 0, 1, 2, 6.
    kit_name_sound_requests();
    flow_settings()->music = 1;
    game()->continues_allowed = 0;
    game()->ranking_table = 1;
    flow_game_over();
    ASSERT_EQ(list(5).size(), 1u);
    EXPECT_EQ(list(5)[0]->routine, uint32_t(CONTINUE_BACKDROP_KIND));
    EXPECT_EQ(run_until_phase(2, 40), 31);
    EXPECT_EQ(flow_screen_word(3), -1);
    EXPECT_EQ(run_until_phase(6, 200), 120);
    EXPECT_EQ(run_until_phase(0, 300), 240);
    EXPECT_EQ(game()->mode[3], 3);
    EXPECT_TRUE(list(5).empty()) << "step 6 frees everything";
    flow_game_over();
    EXPECT_EQ(game()->mode[3], 4);
    // A non-zero word, so that the 0 found later proves that step 4 resets it.
    flow_set_screen_word(2, 9);
    flow_game_over();
    EXPECT_EQ(game()->mode[2], 6);
    EXPECT_EQ(game()->mode[3], 0);
    EXPECT_EQ(flow_screen_word(2), 0);
    EXPECT_EQ(flow_screen_word(3), 0);
    EXPECT_EQ(game()->attract_next, 3);
    // The closing sign's music 24, stopped on the way back to attract.
    EXPECT_EQ(kit_sound_requests(), (std::vector<std::string>{"music 24", "music stop"}));
    // Step 4 again with ranking_table at 0: attract_next becomes 1 instead of the 3 that a
    // ranking_table of 1 gave.
    to_game_over(4);
    game()->ranking_table = 0;
    flow_game_over();
    EXPECT_EQ(game()->attract_next, 1);
}

TEST_F(FlowGameOver, TheShownSideIsTheWinnerOrTheEnteredSide) {
    fighter(0)->record_gp = 100;
    fighter(1)->record_gp = 200;
    struct Case {
        uint8_t run_won, last_winner, entered;
        int side;
    };
    // A won run shows last_winner's side whatever players_entered says; otherwise the entered bit
    // decides, 1 for side 0 and 2 for side 1. In the last case last_winner is 7, which is no side,
    // so the choice falls back on the entered bit 2, side 1.
    const Case cases[] = {{1, 1, 1, 1}, {1, 0, 2, 0}, {0, 1, 1, 0}, {0, 0, 2, 1}, {1, 7, 2, 1}};
    for (const Case& c : cases) {
        to_game_over(1);
        game()->run_won = c.run_won;
        game()->last_winner = c.last_winner;
        game()->players_entered = c.entered;
        flow_game_over();
        uint8_t side;
        int32_t points;
        memcpy(&side, gmem_mode_screen_state(), 1);
        memcpy(&points, gmem_mode_screen_state() + 4, 4);
        EXPECT_EQ(side, c.side);
        EXPECT_EQ(points, c.side ? 200 : 100);
    }
}

TEST_F(FlowGameOver, AfterTheEndingTheSceneIsRebuilt) {
    view(obj_alloc(nullptr, 5, LINK_END))->routine = STILL_OBJECT_KIND;
    to_game_over(0);
    flow_game_over();
    EXPECT_EQ(game()->mode[3], 2) << "step 1 is skipped";
    EXPECT_EQ(game()->draw_flag, 1);
    EXPECT_EQ(game()->name_entry_held, 1);
    EXPECT_TRUE(list(5).empty()) << "the objects freed";
    // From the countdown the scene is kept.
    view(obj_alloc(nullptr, 5, LINK_END))->routine = STILL_OBJECT_KIND;
    const size_t kept = list(5).size();
    to_game_over(1);
    // With continues allowed, step 1 adds no backdrop, so an unchanged count means that the
    // existing object was kept.
    game()->continues_allowed = 1;
    flow_game_over();
    EXPECT_EQ(list(5).size(), kept);
}

// The naming side's pieces: side 0 placed `place`, its name slots `codes`, the cursor `cursor`.
class FlowGameOverName : public FlowGameOver {
  protected:
    // Creates side 0's display and runs the list once, so the pieces have set themselves up before
    // a test looks at them; frame counts in the tests start after that run. The blink is 0 because
    // the cursor mark is visible in that state.
    void name(int place, const uint8_t codes[4], int cursor) {
        FighterView* f = fighter(0);
        f->ranking_place = uint8_t(place);
        memcpy(f->name_letters, codes, 4);
        f->name_cursor = int8_t(cursor);
        f->name_blink = 0;
        f->record_groove = 2;
        game()->players_naming = 1;
        obj_reset_all();
        flow_make_name_pieces();
        obj_run_list(5);
    }
    static std::vector<int> style(uint8_t s) { return pictures(NAME, s); }
    static ObjectView* piece(uint8_t s, uint8_t number, uint8_t item) {
        for (ObjectView* o : of(NAME))
            if (o->kind == s && o->number == number && o->item == item) return o;
        return nullptr;
    }
};

// The place counts from 0 and the display shows one more: place 0 gives tens 90 + 0, ones 100 + 1
// and ending 250, and place 9 gives 91, 100 and 253 for 10th. With a single digit the tens piece
// stays on the list but is inactive.
TEST_F(FlowGameOverName, ThePlaceShowsItsDigitsAndEnding) {
    const uint8_t codes[4] = {2, 0, 1, 42};
    name(0, codes, 5);
    EXPECT_EQ(of(NAME).size(), 33u);
    EXPECT_EQ(style(1), (std::vector<int>{90, 101, 250}));
    EXPECT_EQ(piece(1, 0, 0)->active, 0) << "no tens below place 10";
    EXPECT_EQ(piece(1, 1, 0)->active, 1);
    EXPECT_EQ(style(0), (std::vector<int>{81, 84}));
    name(9, codes, 5);
    EXPECT_EQ(style(1), (std::vector<int>{91, 100, 253}));
    EXPECT_EQ(piece(1, 0, 0)->active, 1);
    name(2, codes, 5);
    EXPECT_EQ(style(1)[2], 252);
}

TEST_F(FlowGameOverName, TheWheelsShowTheCodesAroundEachSlot) {
    // C, A, B and the blank: item i shows code + wheel_steps[i] mod 50.
    const uint8_t codes[4] = {2, 0, 1, 42};
    name(3, codes, 1);
    EXPECT_EQ(piece(2, 0, 0)->picture, 110 + 12) << "C is glyph 12";
    EXPECT_EQ(piece(2, 0, 1)->picture, 110 + 14) << "E";
    // Slot 1 holds code 0, so three steps back is 50 - 3 = 47. Its glyph is 56, not 57: a glyph is
    // not code + 10 throughout, though code 2 gives 12.
    EXPECT_EQ(piece(2, 1, 5)->picture, 110 + 56) << "0 - 3 wraps to code 47";
    EXPECT_EQ(piece(2, 1, 0)->picture, 110 + 60) << "the cursor mark on slot 1";
    EXPECT_EQ(piece(2, 1, 0)->active, 1) << "shown while the blink is 0";
    EXPECT_EQ(piece(2, 3, 0)->active, 0) << "the blank slot shows nothing";
    EXPECT_EQ(piece(2, 2, 1)->active, 1) << "its neighbours still show";
    fighter(0)->name_blink = 1;
    obj_run_list(5);
    EXPECT_EQ(piece(2, 1, 0)->active, 0);
    // A code outside the 50 hides the slot and its wheel.
    fighter(0)->name_letters[2] = 200;
    obj_run_list(5);
    EXPECT_EQ(piece(2, 2, 0)->active, 0);
    EXPECT_EQ(piece(2, 2, 3)->active, 0);
}

TEST_F(FlowGameOverName, TheDisplayLeavesAfterTheEntryEndsAndTheFlashesFollowTheNamingBit) {
    const uint8_t codes[4] = {2, 0, 1, 42};
    name(4, codes, 0);
    game()->name_entry_held = 1;
    for (int n = 0; n < 120; ++n)
        obj_run_list(5);
    EXPECT_EQ(game()->name_entry_held, 0) << "the marks arrive in 120 frames and free the entry";
    EXPECT_NEAR(piece(0, 0, 0)->x, -10.0f, 1e-3);
    for (int n = 0; n < 50; ++n)
        obj_run_list(5);
    EXPECT_EQ(of(NAME).size(), 33u) << "waiting for the entry's end";
    // The entry's end is played by hand: cursor 5 and a cleared naming bit. The next run shows the
    // flash in the first of its ten rising frames, at 0.1; 18 more runs make 19, and it is gone.
    fighter(0)->name_cursor = 5;
    game()->players_naming = 0;
    obj_run_list(5);
    const ObjectView* flash = piece(3, 0, 0);
    ASSERT_NE(flash, nullptr);
    EXPECT_EQ(flash->picture, 179 + 12);
    EXPECT_NEAR(flash->colour[1], 0.1f, 1e-6);
    for (int n = 0; n < 18; ++n)
        obj_run_list(5);
    EXPECT_EQ(piece(3, 0, 0), nullptr) << "the flash: 10 frames up, 9 held";
    for (int n = 0; n < 120 - 18; ++n)
        obj_run_list(5);
    EXPECT_EQ(of(NAME).size(), 0u) << "20 frames, then 100 of leaving";
}

// Phase 3 comes after 32 calls: one for step 1, one for phase 0 and thirty for phase 1. With a
// naming bit set phase 2 is passed over, so the sign must not exist yet.
TEST_F(FlowGameOver, APlayerNamingWaitsForTheEntryBeforeTheSign) {
    game()->players_naming = 1;
    fighter(0)->ranking_place = 9;
    EXPECT_EQ(run_until_phase(3, 40), 32);
    EXPECT_EQ(of(NAME).size(), 33u);
    EXPECT_TRUE(of(SIGN).empty());
    run_until_phase(4, 200);
    EXPECT_EQ(game()->name_entry_held, 0);
    // With the naming bit still set, these calls must not move phase 4; the first call after it
    // clears goes to phase 5 and creates the sign.
    for (int n = 0; n < 30; ++n)
        flow_game_over();
    EXPECT_EQ(game()->phase[0], 4);
    game()->players_naming = 0;
    flow_game_over();
    EXPECT_EQ(game()->phase[0], 5);
    EXPECT_EQ(of(SIGN).size(), 1u);
}

TEST_F(FlowGameOver, AFullPoolStopsTheCreationsNotTheFlow) {
    // The pool is used up on list 3, so list 5 stays empty and a piece created by the flow would
    // show there. The 152 calls are one for step 1, one for phase 0, then 30 and 120, the same
    // timing as with a free pool.
    while (obj_alloc(nullptr, 3, LINK_END)) {
    }
    set_points(5);
    for (int n = 0; n < 2 + 30 + 120; ++n)
        flow_game_over();
    EXPECT_EQ(game()->phase[0], 6);
    EXPECT_TRUE(list(5).empty());
}

TEST_F(FlowGameOver, TheSignCirclesItsTexture) {
    // The first run sets the sign up. The second uses angle 0, where the sine is 0 and the cosine
    // 1, giving offsets 0 and 1/16. The third has moved on by 512 degrees, which gives sin(152) /
    // 16, about 0.029.
    flow_game_over_sign();
    ASSERT_EQ(of(SIGN).size(), 1u);
    ObjectView* sign = of(SIGN)[0];
    obj_run_list(5);
    EXPECT_EQ(sign->active, 1);
    EXPECT_EQ(sign->picture, 65);
    obj_run_list(5);
    EXPECT_NEAR(sign->scroll_u, 0.0f, 1e-6);
    EXPECT_NEAR(sign->scroll_v, 1.0f / 16.0f, 1e-6);
    obj_run_list(5);
    // 512 degrees: 152 past a turn.
    EXPECT_NEAR(sign->scroll_u, sinf(152.0f * 3.14159265f / 180.0f) / 16.0f, 1e-4);
}

TEST_F(FlowGameOver, OutOfRangeStepsAndPhasesDoNothing) {
    game()->mode[3] = 9;
    flow_game_over();
    EXPECT_EQ(game()->mode[3], 9);
    game()->mode[3] = 2;
    game()->phase[0] = 40;
    flow_game_over();
    EXPECT_EQ(game()->phase[0], 40);
    // A name piece with a style past the known ones and a namer pointer 3 bytes into side 0's
    // fighter, so it matches neither fighter's start. Running it must leave substate at 0.
    Object* o = obj_alloc(nullptr, 5, LINK_END);
    view(o)->routine = NAME;
    view(o)->kind = 9;
    view(o)->namer = gmem_fighter(0) + 3;
    obj_run_list(5);
    EXPECT_EQ(view(o)->substate, 0);
}

// The pads of the scenario: game over from the countdown at frame 7, side 0 naming place 9.
KitPads game_over_pads(uint64_t frame) {
    // The scenario's state changes are made inside the pad callback and keyed by frame number, so
    // a replay makes them again at the same point. Frame 250 stands for the player finishing the
    // name.
    if (frame == 7) {
        to_game_over(1);
        FighterView* f = view(reinterpret_cast<Fighter*>(gmem_fighter(0)));
        f->record_gp = 456789;
        f->ranking_place = 9;
        f->name_cursor = 0;
        view(game_state())->players_naming = 1;
    }
    if (frame == 250) {
        view(reinterpret_cast<Fighter*>(gmem_fighter(0)))->name_cursor = 5;
        view(game_state())->players_naming = 0;
    }
    return KitPads{{0, 0}};
}

TEST_F(FlowGameOver, NoRandomNumbersAndTheDeterminismCheckHolds) {
    const KitScenario scenario = {"game over", [] {}, game_over_pads};
    kit_reset();
    trace_calls();
    // Eight frames take the run past the switch at frame 7, so the random state copied next
    // already belongs to game over. The 400 that follow include frame 250, so the naming and the
    // closing sign are both checked for draws.
    kit_run_frames(8, game_over_pads);
    const RandomState before = *random_state();
    kit_run_frames(400, game_over_pads);
    EXPECT_EQ(random_state()->high, before.high);
    EXPECT_EQ(random_state()->low, before.low);
    const KitCheck twice = kit_check_twice(scenario, 500);
    EXPECT_EQ(twice.equal, 1) << twice.report;
    for (int save : {20, 150, 260, 330}) {
        const KitCheck check = kit_check_save_load(scenario, save, 60);
        EXPECT_EQ(check.equal, 1) << save << ": " << check.report;
    }
}

// ---- Through the kit's frames: a record placed 9th, "CAB" typed, the board, rankings.bin.

KitPads naming_pads(uint64_t frame) {
    // Entry state 3, step 0 sends side 0's 320000 points through the real placing and name entry,
    // where game_over_pads writes the place directly.
    if (frame == 7) {
        to_game_over(1);
        GameStateView* g = view(game_state());
        g->difficulty_setting = 2;
        g->time_limit = 2;
        g->damage_level_setting = 1;
        FighterView* f = view(reinterpret_cast<Fighter*>(gmem_fighter(0)));
        f->pad = reinterpret_cast<Pad*>(gmem_pad(0));
        f->player_bit = 1;
        f->groove_points = 320000;
        f->ranking_place_a = 10;
        f->entry_state = 3;
        f->entry_step = 0;
        view(reinterpret_cast<Settings*>(gmem_settings()))->music = 1;
        view(reinterpret_cast<Settings*>(gmem_settings()))->sound_effects = 1;
    }
    // Down twice and confirm (C), up twice and confirm (A), down and confirm (B), confirm (end).
    static const struct {
        // Each new slot starts from the letter just confirmed: two up from C is A, and one down
        // from A is B. The presses lie 4 frames apart, so the pad is released between them and
        // each one counts as new.
        uint64_t frame;
        uint32_t word;
    } presses[] = {{300, 0x20}, {304, 0x20}, {308, 0x4}, {312, 0x10}, {316, 0x10},
                   {320, 0x4},  {324, 0x20}, {328, 0x4}, {332, 0x4}};
    KitPads pads = {{0, 0}};
    for (const auto& p : presses)
        if (p.frame == frame) pads.player[0] = p.word;
    return pads;
}

TEST_F(FlowGameOver, ANamedRecordIsWrittenAndTheRunReturnsToAttract) {
    test_files::TempFolder saves{"game-over"};
    ASSERT_EQ(host_set_save_folder(saves.path.c_str()), 1);
    kit_reset();
    trace_calls();
    rankings_set_defaults();
    kit_name_sound_requests();
    int frames = 0;
    for (; frames < 1500 && game()->mode[2] != 6; ++frames)
        kit_run_frames(1, naming_pads, nullptr);
    host_set_save_folder("");
    ASSERT_EQ(game()->mode[2], 6) << "attract after " << frames << " frames";
    // The name display's music 23; the entry's moves (154), letters (155) and end (146); the
    // closing sign's music 24, stopped on the way back to attract.
    EXPECT_EQ(kit_sound_requests(),
              (std::vector<std::string>{"music 23", "common 154", "common 154", "common 155", "common 154",
                                        "common 154", "common 155", "common 154", "common 155", "common 146",
                                        "music 24", "music stop"}));
    EXPECT_EQ(game()->attract_next, 1) << "the name entry cleared ranking_table";
    // Place 9 is row 8, at 32 bytes a row. Bytes 8 to 10 hold the typed codes, C as 2, A as 0 and
    // B as 1. In the file the same row starts at 12 + 256 = 268.
    const uint8_t* row = rankings_table(0) + 32 * 8;
    EXPECT_EQ(row[8], 2);
    EXPECT_EQ(row[9], 0);
    EXPECT_EQ(row[10], 1);
    EXPECT_EQ(row[4], 1);
    std::ifstream in(saves / "rankings.bin", std::ios::binary);
    const std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_EQ(file.size(), 1068u);
    EXPECT_EQ(file.substr(0, 8), "VEXARANK");
    EXPECT_EQ(0, memcmp(file.data() + 12 + 32 * 8, row, 32));
    // The same run twice, and from states saved before, during and after the typing.
    const KitScenario scenario = {"a named record at game over", [] { rankings_set_defaults(); },
                                  naming_pads};
    const KitCheck twice = kit_check_twice(scenario, 700);
    EXPECT_EQ(twice.equal, 1) << twice.report;
    // Frame 250 is before the first press at 300, 310 lies after C is confirmed at 308, and 330
    // falls between confirming B at 328 and the final press at 332.
    for (int save : {250, 310, 330}) {
        const KitCheck check = kit_check_save_load(scenario, save, 60);
        EXPECT_EQ(check.equal, 1) << save << ": " << check.report;
    }
}

} // namespace
