// The player-side flow (joining, the continue countdown, the record's entry, the game-over
// notice), game mode 3 (the match flow) and the continue display's pieces.
#include "draw/layers.h"
#include "flow_fixture.h"
#include "game/effects/matchobj.h"
#include "game/flow/flow_views.h"
#include "runtime/game_tables.h"
#include "runtime/objects.h"

namespace {

enum : uint16_t { START = 0x8000, ATTACK = 0x10 };

struct Text {
    int x;
    std::string text;
};

class FlowSides : public FlowTest {
  protected:
    // No frames are booted here, so the fighter fields that the side flow reads are filled by
    // hand. The options set last have to equal option_defaults, or records would be marked as made
    // under changed options. Some tests call SetUp again inside a loop to give each case a fresh
    // state.
    void SetUp() override {
        FlowTest::SetUp();
        obj_reset_all();
        matchobj_random_reset();
        rankings_set_defaults();
        GameStateView* g = game();
        g->mode[0] = 2;
        g->mode[1] = 1;
        g->mode[2] = 3;
        g->text_row = 8;
        for (int side = 0; side < 2; ++side) {
            FighterView* f = fighter(side);
            f->pad = reinterpret_cast<Pad*>(gmem_pad(side));
            f->player_bit = uint8_t(1 << side);
            f->side = uint8_t(side);
        }
        // The per-side options at the defaults' (zero) values, the others at option_defaults.
        g->difficulty_setting = 2;
        g->time_limit = 2;
        g->damage_level_setting = 1;
    }
    // Overwrites both words, so a call without `pressed` also drops an earlier press. The values
    // stay until the next call: a press left set counts again on the next frame.
    static void hold(int side, uint16_t held, uint16_t pressed = 0) {
        Pad* p = reinterpret_cast<Pad*>(gmem_pad(side));
        p->held = held;
        p->pressed = pressed;
    }
    static std::vector<Text> sides_frame() {
        draw_queue_clear_scene();
        flow_player_sides();
        std::vector<Text> out;
        const DrawLayerQueue* q = draw_layer_queue();
        for (int i = 0; i < q->scene_text_count; ++i)
            out.push_back({q->scene_texts[i].x, q->scene_texts[i].text});
        return out;
    }
    // The state a lost match leaves behind: count 10, printed as 9, with 80 frames to the first
    // change.
    static void counting(int side) {
        FighterView* f = fighter(side);
        f->entry_state = 2;
        f->entry_step = 0;
        f->entry_count = 10;
        f->entry_timer = 80;
    }
    // Points are a 32-bit value at byte 12 of a 32-byte row; row 10 is the slot below the ten
    // placed records.
    static int32_t row_points(int table, int row) {
        int32_t p;
        memcpy(&p, rankings_table(table) + 32 * row + 12, 4);
        return p;
    }
    static uint16_t countdown() {
        uint16_t w;
        memcpy(&w, gmem_flow_countdown(), 2);
        return w;
    }
};

TEST_F(FlowSides, AnIdleSideShowsItsPromptAndJoinsWithStart) {
    game()->play_mode = PLAY_ARCADE;
    std::vector<Text> texts = sides_frame();
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0].x, 15);
    EXPECT_EQ(texts[0].text, "PRESS START BUTTON");
    // Side 1's texts stand 358 to the right of side 0's: 15 and 373 here, 50 and 408 below.
    EXPECT_EQ(texts[1].x, 373);
    game()->join_blocked = 1;
    texts = sides_frame();
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0].x, 50);
    EXPECT_EQ(texts[0].text, "NO CHALLENGER");
    EXPECT_EQ(texts[1].x, 408);
    for (uint8_t mode : {uint8_t(PLAY_VERSUS), uint8_t(PLAY_TRAINING)}) {
        game()->play_mode = mode;
        EXPECT_TRUE(sides_frame().empty()) << int(mode);
    }
    game()->play_mode = PLAY_ARCADE;
    game()->join_blocked = 0;
    // Holding Start is enough to join; pressed stays 0. The 5 points are a marker that joining
    // must replace with 100000, place 10 means outside the table's rows 0 to 9, and the 2 in the
    // player masks is side 1's bit.
    hold(1, START);
    fighter(1)->groove_points = 5;
    sides_frame();
    EXPECT_EQ(fighter(1)->entry_state, 1);
    EXPECT_EQ(fighter(1)->entry_step, 0);
    EXPECT_EQ(fighter(1)->groove_points, 100000);
    EXPECT_EQ(fighter(1)->ranking_place_a, 10);
    EXPECT_EQ(game()->players_joining, 2);
    EXPECT_EQ(game()->players_entered, 2);
    EXPECT_EQ(game()->logic_paused, 1);
    EXPECT_EQ(game()->continued, 1);
    EXPECT_TRUE(sides_frame().empty()) << "the logic paused: no prompt";
}

// Count 10 prints 9 on frames 1 to 79; the timer of 80 runs out on frame 80, which already prints
// 8. The nine numbers from 8 to 0 take 120 frames each, up to frame 79 + 1,080 = 1,159, and frame
// 1,160 ends the state without printing.
TEST_F(FlowSides, TheCountdownShowsNineForEightyFramesThenEachNumberForOneTwenty) {
    counting(0);
    std::vector<int> shown;
    int frames = 0;
    while (fighter(0)->entry_state == 2 && frames < 5000) {
        std::vector<Text> texts = sides_frame();
        ++frames;
        for (const Text& t : texts) {
            if (t.text.rfind("CONTINUE ", 0) != 0) continue; // side 1's prompt
            EXPECT_EQ(t.x, 71);
            shown.push_back(t.text.back() - '0');
        }
    }
    EXPECT_EQ(frames, 1160) << "the countdown ends on its 1,160th frame";
    EXPECT_EQ(std::count(shown.begin(), shown.end(), 9), 79) << "the 80th frame shows 8";
    EXPECT_EQ(std::count(shown.begin(), shown.end(), 4), 120);
    EXPECT_EQ(std::count(shown.begin(), shown.end(), 0), 120);
    EXPECT_EQ(fighter(0)->entry_state, 3);
    EXPECT_EQ(fighter(0)->ranking_place_a, 10);
    EXPECT_EQ(game()->players_counting_down, 0);
    // Side 1 shows its number at 429.
    counting(1);
    EXPECT_EQ(sides_frame().back().x, 429);
}

// The press stays set, so each call sees a new one. At counts 10 and 9 it does nothing; from 8
// each call takes one off: 8 to 7, six more to 1, and the next to 0. The ten calls stay well below
// the timer's 80 frames, so the changes come from the presses.
TEST_F(FlowSides, AttackPressesShortenTheCountOnlyFromEightDown) {
    counting(0);
    hold(0, 0, ATTACK);
    sides_frame();
    EXPECT_EQ(fighter(0)->entry_count, 10) << "9 is not shortened";
    fighter(0)->entry_count = 9;
    sides_frame();
    EXPECT_EQ(fighter(0)->entry_count, 9) << "nor 9 (shown as 8)";
    fighter(0)->entry_count = 8;
    sides_frame();
    EXPECT_EQ(fighter(0)->entry_count, 7);
    for (int i = 0; i < 6; ++i)
        sides_frame();
    EXPECT_EQ(fighter(0)->entry_count, 1);
    sides_frame();
    EXPECT_EQ(fighter(0)->entry_state, 3) << "down to 0: the countdown ends";
}

// The number of continues goes from 0 to 1 but stays at 9. The -40 must give way to the points
// stored for a continue. On this frame side 0's bit is in players_joining and also in
// players_counting_down, the same pair that the match flow is given in the quick-continue test.
TEST_F(FlowSides, StartContinuesWithThePointsOfTheContinueAndAtMostNine) {
    for (int continues : {0, 9}) {
        SetUp();
        counting(0);
        fighter(0)->continues = uint8_t(continues);
        fighter(0)->groove_points = -40;
        fighter(0)->groove_points_on_continue = 123456;
        hold(0, START);
        sides_frame();
        EXPECT_EQ(fighter(0)->continues, continues == 9 ? 9 : 1);
        EXPECT_EQ(fighter(0)->groove_points, 123456);
        EXPECT_EQ(fighter(0)->entry_state, 1);
        EXPECT_EQ(game()->players_joining, 1);
        EXPECT_EQ(game()->players_counting_down, 1);
    }
}

// With a team of two, the third record slot holds 48, the filler for a member past team_size. In
// the second pass continues are still allowed, so the move to state 3 comes from the rank switch.
TEST_F(FlowSides, ALostMatchMakesTheRecordThenCountsDownOrGoesToTheRecord) {
    FighterView* f = fighter(0);
    f->entry_state = 1;
    f->entry_step = 2;
    f->team_size = 2;
    f->team[0] = 7;
    f->team[1] = 9;
    f->groove_points = 4321;
    f->team_groove = 3;
    game()->play_frames = 999;
    game()->continues_allowed = 1;
    sides_frame();
    uint8_t team[4];
    memcpy(team, &f->record_team, 4);
    EXPECT_EQ(team[0], 7);
    EXPECT_EQ(team[1], 9);
    EXPECT_EQ(team[2], 48);
    EXPECT_EQ(f->record_gp, 4321);
    EXPECT_EQ(f->record_groove, 3);
    EXPECT_EQ(f->record_time, 999u);
    EXPECT_EQ(f->entry_state, 2);
    EXPECT_EQ(f->entry_count, 10);
    EXPECT_EQ(f->entry_timer, 80);
    f->entry_state = 1;
    f->entry_step = 2;
    game()->rank_switch = 1;
    sides_frame();
    EXPECT_EQ(f->entry_state, 3) << "no continue under the rank switch";
    EXPECT_EQ(f->ranking_place_a, 10);
}

// Equal points go above the older record: the new row takes index 4, the old fifth moves to 5, and
// the former tenth, 250000, ends in row 10. The record goes into table 1 here, with team_mode at
// 1.
TEST_F(FlowSides, TheRecordTakesItsPlaceAboveEqualPointsAndStartsTheNameEntry) {
    FighterView* f = fighter(0);
    f->entry_state = 3;
    f->entry_step = 0;
    f->ranking_place_a = 10;
    f->groove_points = 500000; // equal to the defaults' fifth
    f->team_size = 1;
    game()->team_mode = 1;
    game()->play_mode = PLAY_ARCADE;
    sides_frame();
    EXPECT_EQ(f->ranking_place_a, 4);
    EXPECT_EQ(f->ranking_place, 4);
    EXPECT_EQ(row_points(1, 4), 500000);
    EXPECT_EQ(row_points(1, 5), 500000) << "the older record below it";
    EXPECT_EQ(row_points(1, 10), 250000) << "the tenth moved to the slot below";
    EXPECT_EQ(f->record_options_changed, 0u);
    EXPECT_EQ(f->entry_step, 1) << "the name entry";
    const uint8_t letters[4] = {43, 43, 43, 42};
    EXPECT_EQ(0, memcmp(f->name_letters, letters, 4));
    EXPECT_EQ(f->entry_count, 3600);
    EXPECT_EQ(f->entry_timer, 2400);
    EXPECT_EQ(game()->players_naming, 1);
    EXPECT_EQ(game()->ranking_kind, 1);
    EXPECT_EQ(game()->ranking_kind_index, 2);
}

// 900000 beats the default top of 700000, so a record that may be placed gets place 0. A changed
// shared option marks the record but still lets it in. A per-side one marks it, leaves the table
// alone and goes directly to the game-over notice, state 4 with 200 frames.
TEST_F(FlowSides, ChangedOptionsAreMarkedAndPerSideOnesNeverPlaced) {
    struct Case {
        const char* what;
        void (*change)(GameStateView*);
        uint32_t changed;
        int placed;
    };
    const Case cases[] = {
        {"defaults", [](GameStateView*) {}, 0, 1},
        {"difficulty", [](GameStateView* g) { g->difficulty_setting = 3; }, 1, 1},
        {"damage", [](GameStateView* g) { g->damage_level_setting = 2; }, 1, 1},
        {"side 1's life", [](GameStateView* g) { g->life_setting[1] = 1; }, 1, 0},
        {"side 0's guard meter", [](GameStateView* g) { g->guard_meter_mode[0] = 1; }, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        FighterView* f = fighter(0);
        f->entry_state = 3;
        f->ranking_place_a = 10;
        f->groove_points = 900000;
        c.change(game());
        std::vector<Text> texts = sides_frame();
        EXPECT_EQ(f->record_options_changed, c.changed);
        EXPECT_EQ(f->ranking_place_a, c.placed ? 0 : 10);
        if (!c.placed) {
            EXPECT_EQ(f->entry_state, 4);
            EXPECT_EQ(f->entry_count, 200);
            EXPECT_EQ(row_points(0, 0), 700000) << "the table untouched";
        }
    }
}

// The notice prints on each of its 200 frames, and the last of them also returns the side to idle,
// clears its bit from players_entered (3 becomes 1) and puts the points at 100000.
TEST_F(FlowSides, TheGameOverNoticeShowsForTwoHundredFramesThenTheSideIsIdle) {
    FighterView* f = fighter(1);
    f->entry_state = 4;
    f->entry_count = 200;
    game()->players_entered = 3;
    game()->draw_flag = 1; // side 0 shows nothing
    int frames = 0;
    while (f->entry_state == 4 && frames < 1000) {
        const std::vector<Text> texts = sides_frame();
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_EQ(texts[0].x, 436);
        EXPECT_EQ(texts[0].text, "GAME OVER");
        ++frames;
    }
    EXPECT_EQ(frames, 200);
    EXPECT_EQ(f->entry_state, 0);
    EXPECT_EQ(game()->players_entered, 1);
    EXPECT_EQ(f->groove_points, 100000);
}

// Values past the step tables must be left as they are and print nothing. For the versus game side
// 0 is set idle, which in an arcade game would print a prompt, yet nothing appears; the counting
// mask is still cleared.
TEST_F(FlowSides, StatesAndStepsPastTheTablesRunNothing) {
    fighter(0)->entry_state = 9;
    fighter(1)->entry_state = 1;
    fighter(1)->entry_step = 7;
    EXPECT_TRUE(sides_frame().empty());
    EXPECT_EQ(fighter(0)->entry_state, 9);
    EXPECT_EQ(fighter(1)->entry_step, 7);
    game()->mode[3] = 9;
    flow_match_flow();
    EXPECT_EQ(game()->mode[3], 9);
    game()->versus_game = 1;
    fighter(0)->entry_state = 0;
    game()->players_counting_down = 3;
    EXPECT_TRUE(sides_frame().empty()) << "no side flow in a versus game";
    EXPECT_EQ(game()->players_counting_down, 0);
}

// The first call creates the display and moves to step 1; the second finds players_counting_down
// at 0 and starts the 80-call wait of step 2.
TEST_F(FlowSides, TheMatchFlowGoesToGameOverWhenNobodyContinues) {
    flow_match_flow();
    EXPECT_EQ(game()->mode[3], 1);
    int pieces = 0, backdrops = 0;
    for (ObjectView* o : list(5)) {
        pieces += o->routine == 272;
        backdrops += o->routine == 273;
    }
    EXPECT_EQ(pieces, 5) << "panel, number, three digits";
    EXPECT_EQ(backdrops, 1);
    flow_match_flow(); // nobody counts down
    EXPECT_EQ(game()->mode[3], 2);
    EXPECT_EQ(countdown(), 80);
    EXPECT_EQ(game()->name_entry_held, 1);
    int frames = 0;
    while (game()->mode[2] == 3 && frames < 200) {
        flow_match_flow();
        ++frames;
    }
    EXPECT_EQ(frames, 80);
    // Game over is entered at step 1, the step that keeps the scene, not at step 0. The first two
    // bytes are compared with mode[2] and mode[3], the last two with the first two phase bytes.
    const uint8_t over[4] = {5, 1, 0, 0};
    EXPECT_EQ(0, memcmp(&game()->mode[2], over, 2));
    EXPECT_EQ(0, memcmp(game()->phase, over + 2, 2));
}

TEST_F(FlowSides, AContinueGoesToSelectionOrWithQuickContinueToABattle) {
    struct Case {
        uint8_t quick, at_start;
        uint8_t mode2;
    };
    // Quick continue leads to a battle if the joining side was in the match at its start: at_start
    // 1 is side 0's bit and gives mode[2] = 2. With at_start 2 it was the other side, and the
    // result is the selection, 0, as without the setting.
    const Case cases[] = {{0, 1, 0}, {1, 1, 2}, {1, 2, 0}};
    for (const Case& c : cases) {
        SetUp();
        game()->mode[3] = 1;
        game()->quick_continue_setting = c.quick;
        game()->players_at_match_start = c.at_start;
        game()->players_joining = 1;
        game()->players_counting_down = 1;
        game()->play_mode = PLAY_ARCADE;
        game()->difficulty_setting = 6;
        fighter(1)->computer = 1;
        fighter(0)->team_order[1] = 7;
        flow_match_flow();
        EXPECT_EQ(game()->mode[3], 3);
        int frames = 0;
        while (game()->mode[3] == 3 && frames < 200) {
            flow_match_flow();
            ++frames;
        }
        EXPECT_EQ(frames, 80);
        EXPECT_EQ(game()->mode[2], c.mode2);
        EXPECT_EQ(game()->mode[3], 0);
        if (c.mode2 == 2) {
            EXPECT_EQ(game()->players_in, 1);
            EXPECT_EQ(game()->players_joining, 0);
            EXPECT_EQ(fighter(0)->team_order[1], 1);
            EXPECT_EQ(game()->difficulty, 6);
        } else {
            EXPECT_EQ(game()->players_joining, 1) << "the selection takes the side in";
        }
    }
}

TEST_F(FlowSides, TheContinueAsksForItsSoundsAndMusicInOrder) {
    // From the match flow's entry (step 4: the continue bank, the display) to game over or the
    // continue: Start held when the count (entry_count) reaches `start_at`, or never (-1). Each
    // new number's voice: 1 at count 6, 2 at 3, 3 at 2. (Count 0's voice, 4, never sounds: the
    // frame the count reaches 0 ends the countdown, and the match flow's step leaves the display
    // before its pieces run.)
    struct Case {
        int start_at;
        std::vector<std::string> requests; // "common 125+" is 125 + the draw mod 3
    };
    const Case cases[] = {
        {-1, {"scene 0", "music 22", "scene 1", "scene 2", "scene 3"}},
        {5,
         {"scene 0", "music 22", "scene 1", "common 124", "common 146", "common 125+", "scene 7",
          "music stop", "scene 7", "music stop"}},
    };
    for (const Case& c : cases) {
        SetUp();
        kit_name_sound_requests();
        flow_settings()->sound_effects = 1;
        flow_settings()->music = 1;
        game()->play_mode = PLAY_ARCADE;
        game()->continues_allowed = 1;
        game()->players_in = 1;
        game()->mode[3] = 4;
        counting(0);
        int voice = -1;
        for (int n = 0; n < 2000 && game()->mode[2] == 3 && game()->mode[3] != 3; ++n) {
            const bool start = fighter(0)->entry_count == c.start_at && fighter(0)->entry_state == 2;
            hold(0, start ? START : 0);
            const RandomState before = *random_state();
            // The sides go first because the match flow reads the counting and joining bits that
            // they set.
            flow_player_sides();
            flow_match_flow();
            if (start) {
                // The voice depends on a random draw. To learn which one to expect, the state from
                // before the frame is put back, the draw repeated, and the later state restored so
                // that the run goes on undisturbed. This works as long as the voice is the frame's
                // first draw.
                const RandomState after = *random_state();
                *random_state() = before;
                voice = 125 + int(uint32_t(matchobj_random()) % 3);
                *random_state() = after;
            }
        }
        std::vector<std::string> want = c.requests;
        for (std::string& r : want)
            if (r == "common 125+") r = "common " + std::to_string(voice);
        EXPECT_EQ(kit_sound_requests(), want) << c.start_at;
    }
}

TEST_F(FlowSides, ThePanelSlidesInFourHundredFramesAndTheNumberShowsTheCount) {
    counting(0);
    fighter(0)->entry_count = 7;
    game()->players_counting_down = 1;
    flow_match_flow();
    ObjectView* panel = nullptr;
    ObjectView* number = nullptr;
    for (ObjectView* o : list(5)) {
        if (o->routine == 272 && o->kind == 1) panel = o;
        if (o->routine == 272 && o->kind == 0) number = o;
    }
    ASSERT_TRUE(panel && number);
    // flow_player_sides does not run here, so the test keeps side 0's counting bit set itself and
    // entry_count stays at 7. The 405 runs cover the slide of 400 frames with a few to spare.
    for (int i = 0; i < 405; ++i) {
        game()->players_counting_down = 1;
        obj_run_list(5);
    }
    EXPECT_FLOAT_EQ(panel->x, 9.5f);
    EXPECT_FLOAT_EQ(panel->y, 3.0f);
    EXPECT_FLOAT_EQ(panel->z, -10.0f);
    EXPECT_NEAR(panel->rotation[1], 0.0f, 1e-5f);
    // The picture follows entry_count itself, 7, whereas the text line prints one less.
    EXPECT_EQ(number->picture, 7);
    EXPECT_EQ(flow_continue_side(reinterpret_cast<Object*>(number)), 0);
}

} // namespace
