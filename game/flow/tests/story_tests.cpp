// The story scenes and their actors: the scripts' words, battle mode 4's path by the final boss
// (each script falling through into the next), the scene script's line list, the skip and boss
// music rules by script and variant, the sound ramp, and the actors' special cases on fixture
// lists.
#include "game/flow/tests/story_fixture.h"
#include "draw/text.h"
#include "game/effects/matchobj.h"
#include "game/flow/flow_views.h"
#include "game/flow/story.h"
#include "runtime/files.h"
#include "runtime/game_tables.h"
#include "runtime/gmath.h"

namespace {

// Drives the story scripts and their actors and checks the game state, ramp, fade, camera target
// and object fields they leave. Script tests set a battle mode step or call a script directly,
// then run frames in which the scenes step first, the file queue and the transition follow, and
// Start is let go. phase[0] holds the step of battle mode 4 and phase[3] the step inside a script,
// where 2 means it plays. Actor tests skip the scripts: they allocate an object, fill in what the
// spawn would have set and call its routine once a frame. Tables must be filled before the script
// or actor that reads them runs.
class FlowStory : public FlowTest {
  protected:
    // Also called again inside tests that loop over cases, to put the mode, phase, winner and
    // transition back between them. It sets side 0's team size to 3, so a case's own values have
    // to be written after it.
    void SetUp() override {
        FlowTest::SetUp();
        kit_run_frames(7);
        ASSERT_EQ(game()->mode[0], 1);
        scene_test_mode(2, 4);
        game()->winner_side = 0;
        fighter(0)->team_size = 3;
        scene_clear_transition();
    }
    static void press(bool start) { scene_press_start(start); }
    // Start is released at the end, so one press is seen by exactly one frame.
    static void frame() {
        flow_story_scenes();
        game_file_queue_step();
        scene_run_transition();
        press(false);
    }
    static uint8_t step() { return game()->phase[3]; }
    // Frames until the script plays (its files loaded): false when it does not within 100.
    static bool until_play(void (*run)(void) = frame) {
        // A script needs several frames to get its files, as one queue step is run per frame. The
        // limit turns a script that never plays into a failed test and not an endless loop.
        for (int n = 0; n < 100 && step() != 2; ++n)
            run();
        return step() == 2;
    }
};

// The words share one small area, so a script's five offsets must all differ. -1 marks a script
// without a variant word. The countdown at offset 12 in the third row is the one the shake test
// reads from screen[4] and screen[5], which puts offset 8 at screen[0].
TEST_F(FlowStory, EachScriptKeepsItsWordsAtItsOwnOffsets) {
    // variant, key index, key countdown, line index, line countdown
    const int32_t expected[STORY_SCRIPTS][5] = {
        {14, 18, 16, 12, 10}, {18, 16, 20, 14, 12}, {10, 16, 12, 18, 20},
        {-1, 14, 20, 18, 16}, {-1, 14, 20, 18, 16}, {16, 18, 20, 14, 12},
    };
    for (int32_t s = 0; s < STORY_SCRIPTS; ++s)
        for (int32_t w = 0; w < 5; ++w)
            EXPECT_EQ(story_script_word(s, w), expected[s][w]) << s << " " << w;
}

TEST_F(FlowStory, TheFinalBossChoosesTheScriptsAndTheLastOnesFallThrough) {
    struct Case {
        uint8_t final_boss;
        std::vector<int> steps; // battle mode 4's steps in turn
        int boss_list_6;        // the boss script that ran: 0 A, 1 B, -1 none
    };
    const Case cases[] = {{0, {0, 1, 2, 99}, -1},
                          {1, {0, 1, 2, 99}, -1},
                          {2, {0, 1, 2, 3, 4, 99}, 0},
                          {3, {0, 1, 2, 3, 4, 99}, 1}};
    for (const Case& c : cases) {
        SetUp();
        SCOPED_TRACE(int(c.final_boss));
        game()->final_boss = c.final_boss;
        // Step 0 is entered before the first frame, so it is put in by hand; later steps are added
        // when a frame changes phase[0].
        std::vector<int> seen = {0};
        bool hidden_fell_through = false, boss_fell_through = false;
        for (int n = 0; n < 400 && game()->mode[3] == 4; ++n) {
            const uint8_t before = game()->phase[0];
            frame();
            const uint8_t after = game()->phase[0];
            // Leaving battle mode 4 changes mode[3], and phase[0] then no longer tells the step.
            // The exit is therefore noted as 99 here, and the loop ends without reading the phase
            // again.
            if (game()->mode[3] != 4) {
                if (seen.back() != 99) seen.push_back(99);
                boss_fell_through = before == 4;
                break;
            }
            if (after != before) seen.push_back(after);
            // Step 4 with phase[3] already at 1 means that the boss script did its own first step
            // in the frame that ended the hidden script. A frame lost between them would show 0.
            if (before == 3 && after == 4) hidden_fell_through = step() == 1;
        }
        EXPECT_EQ(seen, c.steps);
        EXPECT_EQ(game()->mode[3], 0) << "on to the next battle set-up";
        EXPECT_EQ(game()->draw_flag, 1);
        if (c.boss_list_6 >= 0) {
            EXPECT_TRUE(hidden_fell_through) << "the boss script set up in the hidden script's last frame";
            EXPECT_TRUE(boss_fell_through) << "step 99 in the boss script's last frame";
        }
    }
}

TEST_F(FlowStory, TheSceneScriptsLinesFollowTheWinnersTeamAndVariantOne) {
    std::vector<std::vector<uint8_t>> lists;
    // List n carries message 10 + n, so the message found tells which list was chosen.
    for (uint8_t n = 0; n < 4; ++n)
        lists.push_back(scene_rows_of({scene_line_row(50, uint8_t(10 + n), 1), scene_line_row(-1, 0, 0)}));
    struct Case {
        uint8_t run_won, team_size;
        uint8_t message;
    };
    // With the run won the list is the team size less one: size 3 gives message 12 and size 1
    // gives 10. With the run not won the last list is used, 13, though the team has two members.
    for (const Case& c : {Case{1, 3, 12}, Case{1, 1, 10}, Case{0, 2, 13}}) {
        SetUp();
        scene_put_lists("scene_lines", lists);
        scene_put_lists("scene_keys", {scene_rows_of({scene_key_row(100, 0, 0, 0, 1), scene_key_row(-1)})});
        game()->run_won = c.run_won;
        fighter(0)->team_size = c.team_size;
        ASSERT_TRUE(until_play());
        const uint8_t* row = story_line_row(STORY_SCENE);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row[2], c.message) << int(c.team_size);
    }
}

TEST_F(FlowStory, SkipsAndTheBossMusicMarkFollowEachScriptsRules) {
    struct Case {
        const char* what;
        int (*script)(void);
        uint8_t final_boss;
        bool skips;
        uint8_t mark, skipped_after; // boss_music_mark and event_skipped after the leave
    };
    // The final boss value picks the variant. For the hidden script 2 gives variant 0 and 0 gives
    // variant 1.
    const Case cases[] = {
        {"second, variant 0: the skip is cleared, the mark set", scene_story_second, 0, true, 1, 0},
        {"second, variant 2: skipped and shown, the mark set, the skip kept", scene_story_second, 2, true, 1,
         1},
        {"hidden, variant 0 before key 3: the mark set", scene_story_hidden, 2, true, 1, 1},
        {"hidden, variant 1: no skip, the mark cleared", scene_story_hidden, 0, false, 0, 0},
    };
    for (const Case& c : cases) {
        SetUp();
        SCOPED_TRACE(c.what);
        // Every variant gets the same keys, so the differences between the cases come from the
        // scripts' rules and not from their lists.
        scene_put_lists("second_keys",
                        {scene_rows_of({scene_key_row(300, 0, 0, 255, 1), scene_key_row(-1)}),
                         scene_rows_of({scene_key_row(300, 0, 0, 255, 1), scene_key_row(-1)}),
                         scene_rows_of({scene_key_row(300, 0, 0, 255, 1), scene_key_row(-1)}),
                         scene_rows_of({scene_key_row(300, 0, 0, 255, 1), scene_key_row(-1)})});
        scene_put_lists("hidden_keys",
                        {scene_rows_of({scene_key_row(300, 0, 0, 0, 1, 0, 255), scene_key_row(-1)}),
                         scene_rows_of({scene_key_row(300, 0, 0, 0, 1, 0, 255), scene_key_row(-1)}),
                         scene_rows_of({scene_key_row(300, 0, 0, 0, 1, 0, 255), scene_key_row(-1)})});
        game()->final_boss = c.final_boss;
        // The mark starts at the opposite of what is expected, so a script that leaves it alone
        // fails.
        game()->boss_music_mark = c.mark ? 0 : 1;
        // This repeats the fixture's frame but calls one script directly and keeps its result. It
        // captures the case, so it can't be passed to until_play as a plain function pointer, and
        // the wait below is written out.
        auto run = [&c] {
            const int done = c.script();
            game_file_queue_step();
            scene_run_transition();
            press(false);
            return done;
        };
        for (int n = 0; n < 100 && step() != 2; ++n)
            run();
        ASSERT_EQ(step(), 2);
        // The opening fade is run out first, so that Start comes in the part of the script where
        // the skip rule alone decides.
        while (scene_fade_frames_left() != 0)
            run();
        press(true);
        run();
        EXPECT_EQ(game()->event_skipped, c.skips ? 1 : 0);
        EXPECT_EQ(step(), c.skips ? 3 : 2);
        int done = 0;
        // The limit of 500 leaves room for the case without a skip, which has to play its
        // 300-frame key to the end.
        for (int n = 0; n < 500 && !done; ++n)
            done = run();
        EXPECT_EQ(done, 1);
        // A script that is done has put its step back to 0, ready for the one that follows.
        EXPECT_EQ(step(), 0);
        EXPECT_EQ(game()->boss_music_mark, c.mark);
        EXPECT_EQ(game()->event_skipped, c.skipped_after);
    }
}

TEST_F(FlowStory, TheRampSetsALevelEachFrameUntilItsCountEnds) {
    SceneRamp* r = reinterpret_cast<SceneRamp*>(gmem_screen_sequence());
    // Direction 0 goes down from 127 and direction 1 up from 0, by 127 over the frames. Four
    // frames give steps of -31.75: the first reaches 95.25, kept as 95. The fifth call comes after
    // the count has ended and changes nothing.
    scene_ramp_start(0, 2, 4);
    EXPECT_EQ(r->ramp_level, 127);
    EXPECT_FLOAT_EQ(r->ramp_step, -127.0f / 4);
    std::vector<int> levels;
    for (int i = 0; i < 5; ++i) {
        scene_ramp_step();
        levels.push_back(r->ramp_level);
    }
    EXPECT_EQ(levels, (std::vector<int>{95, 63, 31, 0, 0}));
    EXPECT_EQ(r->ramp_frames, 0);
    EXPECT_EQ(r->ramp_entry, 0) << "cleared on the frame the count ends";
    scene_ramp_start(1, 5, 127);
    EXPECT_EQ(r->ramp_level, 0);
    EXPECT_FLOAT_EQ(r->ramp_step, 1.0f);
    scene_ramp_start(0, 0, 480);
    EXPECT_NEAR(r->ramp_step, -0.2645833f, 1e-6);
    scene_ramp_start(0, 0, 0);
    EXPECT_EQ(r->ramp_step, 0.0f) << "no frames: no division by zero";
}

// ---- Actors.

TEST_F(FlowStory, ActorsSpecialCases) {
    // Scene actors: a member for slot 2 (type 3, index 2), a keyed actor whose list starts with
    // its end row, and name letters 0-2 (type 4).
    scene_put_lists("scene_actor_keys",
                    {scene_rows_of({scene_key_row(200, 0, 0, 0, 0, 0, 1), scene_key_row(-1)}),
                     scene_rows_of({scene_key_row(-1)})});
    // Four bytes an actor: the second is its key list, the third its type and the fourth its
    // index, with 0x80 ending the list. The actor 6, 1, 0, 0 takes key list 1, which holds nothing
    // but its end row.
    std::vector<uint8_t> actors = {5, 0, 3, 2, 6, 1, 0, 0, 7, 0, 4, 0, 7, 0, 4, 1, 7, 0, 4, 5, 0x80, 0, 0, 0};
    scene_put_lists("scene_actors", {actors, actors});
    scene_put_lists("scene_keys", {scene_rows_of({scene_key_row(300, 0, 0, 0, 1), scene_key_row(-1)})});
    // A line of 0x101 frames: its speaker byte (byte 1 of the row) names member slot 0.
    scene_put_lists("scene_lines", {scene_rows_of({scene_line_row(0x101, 1, 1), scene_line_row(-1, 0, 0)}),
                                    scene_rows_of({scene_line_row(0x101, 1, 1), scene_line_row(-1, 0, 0)})});
    game()->run_won = 1;
    // Two members and a won run choose list 1 of the lines, which is why the tables above hold a
    // second copy.
    fighter(0)->team_size = 2;
    fighter(0)->team[0] = 7;
    // Name codes: c is the character c + 32 ("A^Z" as codes 33, 62 then 'Z' - 32).
    const uint8_t name[8] = {33, 62, 'Z' - 32, 0, 0, 0, 0, 0};
    memcpy(gmem_name_table() + 8 * 7, name, 8);
    ASSERT_TRUE(until_play());
    // Looks the actor up afresh on each call, because an actor may be freed between frames and a
    // kept pointer would then be stale. A null result means that it is gone.
    auto of = [](int type, int index) -> ObjectView* {
        for (int n : {3, 6})
            for (ObjectView* o : list(n))
                if (o->routine == STORY_ACTOR_KIND && o->number == type && o->kind == index) return o;
        return nullptr;
    };
    ASSERT_NE(of(3, 2), nullptr);
    ASSERT_NE(of(0, 0), nullptr);
    for (int i = 0; i < 5; ++i) {
        frame();
        ASSERT_NE(of(3, 2), nullptr);
        // Slots count from 0, so a team of two fills slots 0 and 1. The actor in slot 2 stays in
        // its list and is just not active.
        EXPECT_EQ(of(3, 2)->active, 0) << "slot 2 of a two-member team never shows";
    }
    EXPECT_EQ(of(0, 0), nullptr) << "a first key of -1 frames vanishes on its first keyed frame";
    char decoded[17] = {};
    text_decode_name(name, decoded);
    ASSERT_NE(of(4, 0), nullptr);
    // The letters lie in a grid of cells 1/16 wide, starting at character 0x20. 'A' is 0x41:
    // column 1 gives 0.0625, and row 4 - 2 = 2 gives 0.125.
    EXPECT_FLOAT_EQ(of(4, 0)->scroll_u, float('A' & 15) * 0.0625f);
    EXPECT_FLOAT_EQ(of(4, 0)->scroll_v, float(('A' >> 4) - 2) * 0.0625f);
    if (std::string(decoded).find("^Y") != std::string::npos) {
        EXPECT_FLOAT_EQ(of(4, 1)->scroll_u, float('^' & 15) * 0.0625f) << "^Y a caret";
    }
    EXPECT_EQ(of(4, 5)->active, 0) << "past the name's end";
}

TEST_F(FlowStory, FallingPiecesComeBackAtTheTopInTheFrameTheyLeave) {
    Object* object = obj_alloc(nullptr, 4, LINK_END);
    ASSERT_NE(object, nullptr);
    ObjectView* o = view(object);
    o->routine = STORY_ACTOR_KIND + 2;
    o->kind = 9;
    // x starts at 7 and must come out near the home of 1.5, which shows that the new place is
    // worked from the home and not from where the piece was.
    o->story_home[0] = 1.5f;
    o->x = 7;
    o->y = -40;
    scene_actor_piece(object, o->routine);
    // From -40 to 38 in one call and to 36 in the next: a piece falls 2 a call, and going back to
    // the top costs it no frame.
    EXPECT_FLOAT_EQ(o->y, 38.0f);
    EXPECT_FLOAT_EQ(o->x, 1.6f);
    scene_actor_piece(object, o->routine);
    EXPECT_FLOAT_EQ(o->y, 36.0f);
}

TEST_F(FlowStory, BossGlowBHalvesItsCyclesAndThePendulumTurnsEvery180Frames) {
    std::vector<uint8_t> sizes(kit_table_bytes("fighter45_sizes").size(), 0);
    const float s[5][3] = {{0, 0, 0}, {1, 1, 1}, {1, 1, 1}, {2, 2, 2}, {3, 3, 3}};
    memcpy(sizes.data(), s, sizeof s);
    ASSERT_EQ(kit_fill_table("fighter45_sizes", sizes.data(), sizes.size()), 1);
    scene_put_lists("fighter45_actor_keys",
                    {scene_rows_of({scene_key_row(1), scene_key_row(1), scene_key_row(2000, 0, 0, 0, 0, 0, 1),
                                    scene_key_row(-1)})});
    // The actors read the script's step, and no script runs here to set it, so the playing step is
    // put in by hand.
    game()->phase[3] = 2;
    Object* glow = obj_alloc(nullptr, 5, LINK_END);
    ObjectView* g = view(glow);
    g->routine = STORY_ACTOR_KIND + 4;
    g->number = 4;
    // The glow is started as if it had just reached the third key, with that key's full 2000
    // frames, so the keys don't change during the cycles measured.
    g->value = 2; // from key 2 on
    g->timer = 2000;
    std::vector<int> cycle_starts;
    for (int f = 0; f < 30 + 120 + 60 + 60 + 5; ++f) {
        scene_actor_boss_a(glow, g->routine);
        // The counter can also be 0 during the 30-frame delay, so those frames are left out. The
        // starts then fall at 149, 209 and 269, all within the 275 frames run.
        if (g->story_frame_a == 0 && f >= 30) cycle_starts.push_back(f);
    }
    ASSERT_GE(cycle_starts.size(), 3u);
    EXPECT_EQ(cycle_starts[1] - cycle_starts[0], 60) << "after the first 120-frame cycle the cycles last 60";
    EXPECT_EQ(cycle_starts[0], 30 + 120 - 1) << "after a 30-frame delay";

    scene_put_lists("fighter25_actor_keys",
                    {scene_rows_of({scene_key_row(2000, 0, 0, 0, 0, 0, 1), scene_key_row(-1)})});
    Object* pendulum = obj_alloc(nullptr, 5, LINK_END);
    ObjectView* p = view(pendulum);
    p->routine = STORY_ACTOR_KIND + 5;
    p->number = 3;
    p->timer = 2000;
    std::vector<float> at;
    for (int f = 0; f < 400; ++f) {
        scene_actor_boss_b(pendulum, p->routine);
        at.push_back(p->rotation[0]);
    }
    // One degree a frame: 90 degrees is 16384 in binary angle units, where the sine is 1. Entry
    // 270 must be its negative, and entry 390 equals entry 30 again after a full 360 frames.
    EXPECT_FLOAT_EQ(at[90], gmath_sin(BinaryAngle(int32_t(90.0f * 65536.0f / 360.0f))));
    EXPECT_FLOAT_EQ(at[180 + 90], -at[90]) << "the sign turns after 180 frames";
    EXPECT_FLOAT_EQ(at[360 + 30], at[30]);
    EXPECT_EQ(p->rotation[2], p->rotation[0]);
}

// A spinner's colour is its key's colour times its colour row, worked afresh each frame: a key
// that keeps the colour index of the one before holds the same colour, frame after frame.
TEST_F(FlowStory, ASpinnersColourIsItsKeysColourTimesItsRowEveryFrame) {
    std::vector<uint8_t> colours(kit_table_bytes("scene_colours").size(), 0);
    // Key colour 1 times row 2 gives 0.8 * 0.5 = 0.4, 0.6 * 0.5 = 0.3 and 0.4 * 0.5 = 0.2. Were
    // the product taken from the last frame's colour, the 0.4 would be 0.2 a frame later.
    const float c[3][4] = {{0, 0, 0, 0}, {1, 0.8f, 0.6f, 0.4f}, {1, 0.5f, 0.5f, 0.5f}};
    memcpy(colours.data(), c, sizeof c);
    ASSERT_EQ(kit_fill_table("scene_colours", colours.data(), colours.size()), 1);
    std::vector<uint8_t> rows(kit_table_bytes("spinner_rows").size(), 0);
    rows[0] = 2;
    ASSERT_EQ(kit_fill_table("spinner_rows", rows.data(), rows.size()), 1);
    // Key 0 snaps to colour 1; key 1 keeps colour 1 without snapping.
    scene_put_lists("scene_actor_keys",
                    {scene_rows_of({scene_key_row(3, 0, 0, 0, 1, 1, 1), scene_key_row(50, 0, 0, 0, 1, 0, 1),
                                    scene_key_row(-1)})});
    game()->phase[3] = 2;
    Object* object = obj_alloc(nullptr, 3, LINK_FRONT);
    ObjectView* o = view(object);
    o->routine = STORY_ACTOR_KIND;
    o->number = 1;
    o->timer = 3; // key 0's frames, as the spawn sets them
    // Thirty frames run past key 0's three and well into key 1, so the held colour is checked
    // under both keys.
    for (int n = 0; n < 30; ++n) {
        scene_actor_scene(object, o->routine);
        if (n == 0) continue; // the first frame sets the spinner up
        EXPECT_FLOAT_EQ(o->colour[1], 0.4f) << n;
        EXPECT_FLOAT_EQ(o->colour[2], 0.3f) << n;
        EXPECT_FLOAT_EQ(o->colour[3], 0.2f) << n;
    }
}

// Boss A's wobble and glows step their keys through key 2 and after it, key 2 keyed (its place
// snapped), and free themselves where their key list ends.
TEST_F(FlowStory, BossWobbleAndGlowsFollowKeyTwoAndEndWithTheirKeys) {
    std::vector<uint8_t> places(kit_table_bytes("fighter45_places").size(), 0);
    const float place[2][3] = {{0.5f, 1, 0}, {3, 1, 0}};
    memcpy(places.data(), place, sizeof place);
    ASSERT_EQ(kit_fill_table("fighter45_places", places.data(), places.size()), 1);
    scene_put_lists("fighter45_actor_keys",
                    {scene_rows_of({scene_key_row(10, 0, 0, 0, 0, 1, 1), scene_key_row(10, 0, 0, 0, 0, 1, 1),
                                    scene_key_row(40, 1, 0, 0, 0, 1, 1), scene_key_row(-1)})});
    game()->phase[3] = 2;
    for (uint8_t type : {2, 3, 4}) {
        SCOPED_TRACE(int(type));
        // The end of the actor is seen by list 5 being empty, so nothing from the round before may
        // be left in it.
        obj_free_list(5);
        Object* object = obj_alloc(nullptr, 5, LINK_FRONT);
        ObjectView* o = view(object);
        o->routine = STORY_ACTOR_KIND + 4;
        o->number = type;
        o->kind = 1;
        o->timer = 10; // key 0's frames, as the spawn sets them
        o->x = o->story_home[0] = 0.5f;
        int frames = 0;
        for (; frames < 200 && !list(5).empty(); ++frames) {
            scene_actor_boss_a(object, o->routine);
            // This comes before the fields are read, because the call may just have freed the
            // object. The wobble is left out of the check on x below, since its own movement is
            // added to the key's place.
            if (list(5).empty()) break;
            if (o->value == 2 && type != 2) {
                EXPECT_FLOAT_EQ(o->x, 3.0f) << "key 2 keyed, at " << frames;
            }
        }
        EXPECT_TRUE(list(5).empty()) << "freed at its list's end";
        // The call that frees the object leaves the loop before the count goes up, so 60 frames of
        // keys are counted as 59.
        EXPECT_EQ(frames, 10 + 10 + 40 - 1);
    }
}

TEST_F(FlowStory, BossFlickerAndShiverFollowTheirKeysAndCountdowns) {
    // Colours 1-7 of boss A: 5, 6 and 7 the flicker's own; sizes: 6 the flicker's.
    std::vector<uint8_t> colours(kit_table_bytes("fighter45_colours").size(), 0);
    const float c[8][4] = {{0, 0, 0, 0},    {0.1f, 0, 0, 0}, {0.2f, 0, 0, 0},  {0.3f, 0, 0, 0},
                           {0.4f, 0, 0, 0}, {0.5f, 0, 0, 0}, {1, 0.25f, 0, 0}, {0, 0.75f, 1, 1}};
    memcpy(colours.data(), c, sizeof c);
    ASSERT_EQ(kit_fill_table("fighter45_colours", colours.data(), colours.size()), 1);
    std::vector<uint8_t> sizes(kit_table_bytes("fighter45_sizes").size(), 0);
    const float six[3] = {2, 2, 2};
    memcpy(sizes.data() + 12 * 6, six, 12);
    // Sizes are three floats, 12 bytes a row, so size 6 starts at byte 72.
    ASSERT_EQ(kit_fill_table("fighter45_sizes", sizes.data(), sizes.size()), 1);
    std::vector<uint8_t> places(kit_table_bytes("fighter45_places").size(), 0);
    const float place[3][3] = {{0.5f, 1, 0}, {3, 1, 0}, {4, 1, 0}};
    memcpy(places.data(), place, sizeof place);
    ASSERT_EQ(kit_fill_table("fighter45_places", places.data(), places.size()), 1);
    // Keys of 10 frames (colours 1, 2, 3; keys 1 and 2 snap to places 1 and 2), one of 200.
    scene_put_lists("fighter45_actor_keys",
                    {scene_rows_of({scene_key_row(10, 0, 6, 0, 1, 0, 1), scene_key_row(10, 1, 6, 0, 2, 1, 1),
                                    scene_key_row(10, 2, 6, 0, 3, 1, 1), scene_key_row(200, 2, 6, 0, 4, 0, 1),
                                    scene_key_row(-1)})});
    game()->phase[3] = 2;
    auto boss = [](uint8_t type) {
        Object* object = obj_alloc(nullptr, 5, LINK_END);
        ObjectView* o = view(object);
        o->routine = STORY_ACTOR_KIND + 4;
        o->number = type;
        o->timer = 10; // key 0's frames, as the spawn sets them
        o->x = o->story_home[0] = 0.5f;
        o->y = o->story_home[1] = 1.0f;
        return object;
    };
    Object* flicker = boss(5);
    ObjectView* f = view(flicker);
    auto colour = [&] { return std::vector<float>(f->colour, f->colour + 4); };
    auto row = [&](int i) { return std::vector<float>(c[i], c[i] + 4); };
    std::vector<std::vector<float>> seen;
    std::vector<float> xs;
    for (int n = 1; n <= 90; ++n) {
        scene_actor_boss_a(flicker, f->routine);
        seen.push_back(colour());
        xs.push_back(f->x);
    }
    EXPECT_EQ(f->scale[0], 2.0f) << "size 6";
    // Key 0 itself names colour 1, but the flicker shows its own colour 5 until key 1 begins.
    // Entry n of seen is frame n + 1, so frame 10, the change of key, is entry 9.
    EXPECT_EQ(seen[0], row(5)) << "key 0 holds colour 5";
    EXPECT_EQ(seen[8], row(5));
    EXPECT_EQ(seen[9], row(2)) << "key 1 keyed (frame 10)";
    EXPECT_EQ(xs[9], 3.0f) << "key 1's place";
    EXPECT_EQ(seen[19], row(3)) << "key 2 keyed";
    // The shake is about the home x of 0.5 and not about place 2's x of 4. Countdown 10 gives 10 /
    // 2 = 5, odd, so x is 0.7; 9 gives 4, even, so 0.5; 7 gives 3, so 0.7 again.
    EXPECT_FLOAT_EQ(xs[19], 0.2f * float((10 / 2) & 1) + 0.5f) << "from key 2 the countdown's shake";
    EXPECT_FLOAT_EQ(xs[20], 0.2f * float((9 / 2) & 1) + 0.5f);
    EXPECT_FLOAT_EQ(xs[22], 0.2f * float((7 / 2) & 1) + 0.5f);
    EXPECT_EQ(seen[29], row(6)) << "after key 2: colour 6 to 7 over 30 frames";
    // Halfway through the 30 frames the second value is midway between 0.25 and 0.75.
    EXPECT_FLOAT_EQ(seen[44][1], 0.5f);
    EXPECT_EQ(seen[59], row(7));
    EXPECT_FLOAT_EQ(seen[74][1], 0.5f);
    EXPECT_EQ(seen[89], row(6)) << "and back over 30";

    // The shiver: not keyed; y by its 30-frame countdown, then still.
    Object* shiver = boss(6);
    ObjectView* s = view(shiver);
    std::vector<float> ys;
    for (int n = 1; n <= 40; ++n) {
        scene_actor_boss_a(shiver, s->routine);
        ys.push_back(s->y);
    }
    for (int n = 1; n <= 30; ++n)
        EXPECT_FLOAT_EQ(ys[size_t(n - 1)], 0.2f * float(((30 - n) / 2) & 1) + 1.0f) << n;
    EXPECT_EQ(ys[39], 1.0f);
    // Forty calls are four times key 0's length, so a shiver that stepped its keys would have left
    // key 0.
    EXPECT_EQ(s->value, 0) << "no key stepped";
}

} // namespace

namespace {

class FlowStoryKeys : public FlowStory {};

TEST_F(FlowStoryKeys, TheSecondScriptsFadeKeyRampsEntryEight) {
    // Both keys are alike but for their length and the seventh byte, which is set on key 1 and
    // starts the fade with its sound ramp.
    scene_put_lists("second_keys", {scene_rows_of({scene_key_row(10, 0, 0, 255, 1),
                                                   scene_key_row(30, 0, 0, 255, 1, 1), scene_key_row(-1)})});
    // Step 1 of battle mode 4 is the second script, entered directly without playing the one
    // before it.
    game()->phase[0] = 1;
    ASSERT_TRUE(until_play());
    SceneRamp* r = reinterpret_cast<SceneRamp*>(gmem_screen_sequence());
    // Stops in the very frame key 1 begins, since the ramp moves each frame and the count of 19
    // holds only there.
    for (int n = 0; n < 40 && story_key_index(STORY_SECOND) < 1; ++n)
        frame();
    ASSERT_EQ(story_key_index(STORY_SECOND), 1);
    EXPECT_EQ(r->ramp_entry, 8);
    EXPECT_EQ(r->ramp_frames, 19) << "started at 20 and stepped once in the key's frame";
    // Only the colour's low 24 bits are compared; the top byte is left out.
    EXPECT_EQ(scene_fade()->colour & 0xFFFFFF, FADE_RED & 0xFFFFFF);
    EXPECT_EQ(scene_fade()->frames_total, 20);
}

TEST_F(FlowStoryKeys, TheHiddenScriptShakesTheTargetByItsTables) {
    const int8_t across[8] = {0, 10, -20, 30, -40, 50, -60, 70}, up[8] = {5, -5, 15, -15, 25, -25, 35, -35};
    for (uint8_t shake : {1, 2}) {
        SetUp();
        // The tables are filled at their full size, with zeros after the eight values. The pair
        // holds a pointer and not an array, so the copy's length has to be written out.
        for (auto [name, values] : {std::pair{"shake_across", across}, std::pair{"shake_up", up}}) {
            std::vector<uint8_t> t(kit_table_bytes(name).size(), 0);
            memcpy(t.data(), values, 8);
            ASSERT_EQ(kit_fill_table(name, t.data(), t.size()), 1);
        }
        const std::vector<uint8_t> keys =
            scene_rows_of({scene_key_row(200, 0, 0, 0, 1, shake, 255), scene_key_row(-1)});
        scene_put_lists("hidden_keys", {keys, keys, keys});
        game()->phase[0] = 3;
        game()->final_boss = 2;
        ASSERT_TRUE(until_play());
        for (int n = 0; n < 37; ++n) {
            frame();
            const int t = int16_t(game()->screen[4] | game()->screen[5] << 8); // the key countdown, offset 12
            // k runs from 1 to 7, so k - 1 never falls below the table. As t falls through four
            // frames, h goes 3, 2, 1, 0 and the target slides from entry k - 1 to entry k. At t =
            // 199, k is 7 and h is 3, the first quarter of the way from -60 to 70. A round takes
            // 28 frames, and the 37 run cover it whole.
            const int h = t % 4, k = 7 - (t / 4) % 7;
            float dx = scene_lerp(across[k - 1] * 0.01f, across[k] * 0.01f, 4, 4 - h);
            float dy = scene_lerp(up[k - 1] * 0.01f, up[k] * 0.01f, 4, 4 - h);
            // Shake 2 scales the same path by a sine of the countdown. At t = 175 the angle is 90
            // degrees and the shake is full; to either side of that it is weaker. The 0.5 rounds
            // the angle to the nearest unit.
            if (shake > 1) {
                const float s =
                    gmath_sin(BinaryAngle(int32_t(float(t) / 1.9444444f * 65536.0f / 360.0f + 0.5f)));
                dx *= s;
                dy *= s;
            }
            ASSERT_FLOAT_EQ(matchobj_camera(0)->target[0], dx) << t;
            ASSERT_FLOAT_EQ(matchobj_camera(0)->target[1], dy) << t;
        }
    }
}

} // namespace
