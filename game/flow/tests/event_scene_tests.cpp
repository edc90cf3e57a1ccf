// The event scene on the tables the program ships: the whole scene (camera, lines, actors, its
// end), the skips, a pause, the shared skip test and interpolations, key lists that run to their
// table's end, battle mode's step 7 and the determinism check.
#include "game/flow/tests/story_fixture.h"
#include "draw/layers.h"
#include "game/effects/matchobj.h"
#include "game/flow/flow_views.h"
#include "game/flow/story.h"
#include "runtime/files.h"
#include "runtime/game_tables.h"
#include <math.h>

namespace {

// A whole play lasts 620 frames of step 2. The speakers' values also pick their lines: the message
// number is the value plus 192, so 11 asks for 203 and 5 for 197.
enum : int32_t { PLAY_FRAMES = 620, SPEAKER_A = 11, SPEAKER_B = 5 };

// All three fields are -1 when a frame made no message request, so a frame without a line can be
// told from a real one.
struct Request {
    int message, box, colour;
};

// Drives event_scene() directly, one frame() per scene frame, and reads the scene's progress from
// step(): 2 plays, 3 waits for the closing panels, 4 cleans up, and 0 follows the clean-up.
class FlowEvent : public FlowTest {
  protected:
    // Also called by hand at the top of each case of the first test, so it must bring a finished
    // scene back to its start.
    void SetUp() override {
        FlowTest::SetUp();
        kit_run_frames(7);
        ASSERT_EQ(game()->mode[0], 1);
        scene_test_mode(2, 7);
        // All four team slots become 255 before slot 0 gets its speaker, so nothing from the
        // start-up frames stays in the other three.
        for (int side = 0; side < 2; ++side)
            memset(fighter(side)->team, 255, 4);
        fighter(0)->team[0] = SPEAKER_A;
        fighter(1)->team[0] = SPEAKER_B;
        // A running fade makes the skip test refuse Start, so any transition left by the start-up
        // frames is cleared here.
        scene_clear_transition();
    }
    static uint8_t step() { return game()->phase[3]; }
    static void press(bool start) { scene_press_start(start); }
    // One frame as the main loop makes it: the scene, then the fades. The message request is
    // read (and cleared, as layer 23 does) into *request when one is made.
    static int frame(Request* request = nullptr) {
        // The count goes back to zero before the scene draws, so layers() afterwards holds this
        // frame's layers alone.
        reinterpret_cast<DrawLayerQueue*>(gmem_draw_layer_queue())->scene_layer_count = 0;
        const int done = event_scene();
        uint8_t* m = gmem_message_state();
        // m[3] says whether a request was made. Box and colour are read as signed bytes.
        if (request) *request = m[3] ? Request{m[0], int8_t(m[1]), int8_t(m[2])} : Request{-1, -1, -1};
        m[3] = 0;
        scene_run_transition();
        // A press lasts for one frame() only; a test that wants a second press must call
        // press(true) again.
        press(false);
        return done;
    }
    static std::vector<int> layers() {
        const DrawLayerQueue* q = reinterpret_cast<DrawLayerQueue*>(gmem_draw_layer_queue());
        return std::vector<int>(q->scene_layers, q->scene_layers + q->scene_layer_count);
    }
    static Camera* camera() { return matchobj_camera(0); }
    // Picks the event's actors out of the list by their routine, since the list may hold other
    // objects.
    static std::vector<ObjectView*> actors(int n) {
        std::vector<ObjectView*> out;
        for (ObjectView* o : list(n))
            if (o->routine == EVENT_ACTOR_KIND) out.push_back(o);
        return out;
    }
    // Searches lists 5 and 6 and gives null once no actor of that kind is left, which is how the
    // first test finds the frame an actor disappears on.
    static ObjectView* actor(int kind) {
        for (int n : {5, 6})
            for (ObjectView* o : actors(n))
                if (o->kind == kind) return o;
        return nullptr;
    }
    static void expect_point(const float* got, float x, float y, float z, const char* what) {
        EXPECT_NEAR(got[0], x, 1e-3) << what;
        EXPECT_NEAR(got[1], y, 1e-3) << what;
        EXPECT_NEAR(got[2], z, 1e-3) << what;
    }
};

// Runs the scene three times. With players_in 1 side 0 speaks first; with 2 or 3 side 1 does. Only
// the second case marks its first speaker, which changes that line's colour from 6 to 8.
TEST_F(FlowEvent, TheSceneGlidesTheCameraSpeaksBothLinesAndEnds) {
    struct Case {
        int players_in;
        bool marked; // character_marks 1 for the first speaker
        int first_side;
    };
    for (const Case& c : {Case{1, false, 0}, Case{2, true, 1}, Case{3, false, 1}}) {
        SetUp();
        game()->players_in = uint8_t(c.players_in);
        std::vector<uint8_t> marks(48, 0);
        marks[c.first_side == 0 ? SPEAKER_A : SPEAKER_B] = c.marked ? 1 : 0;
        ASSERT_EQ(kit_fill_table("character_marks", marks.data(), marks.size()), 1);
        SCOPED_TRACE(c.players_in);
        kit_name_sound_requests();
        flow_settings()->music = 1;
        flow_settings()->sound_effects = 1;

        // This one frame does the set-up and the spawn, so the loop below starts counting at play
        // frame 1, the frame after the spawn.
        ASSERT_EQ(frame(), 0);
        ASSERT_EQ(step(), 2) << "set-up and spawn in one frame";
        expect_point(camera()->position, 0, 180, -1200, "the first eye");
        expect_point(camera()->target, 0, 370, -2000, "the first target");
        EXPECT_FLOAT_EQ(camera()->fov_degrees, 43.0f);
        EXPECT_EQ(actors(5).size(), 5u);
        EXPECT_EQ(actors(6).size(), 4u);
        for (ObjectView* o : actors(5))
            EXPECT_LT(o->kind, 5);
        EXPECT_EQ(scene_fade()->kind, FADE_PANELS_OPEN);

        // Indexed by play frame from 1, hence the extra entry. Should the play run past 620, the
        // std::min below keeps writing to the last entry instead of past the end.
        std::vector<Request> lines(PLAY_FRAMES + 1);
        int play = 0, actor0_gone = -1, slides_gone = -1;
        while (step() == 2 && play < 2000) {
            ++play;
            frame(&lines[std::min<int>(play, PLAY_FRAMES)]);
            if (play == 180) expect_point(camera()->position, 0, 180, -1200, "the glide starts");
            // The glide takes 400 frames, from play frame 180 to 580. At 380, 200 of them are
            // done: y is 180 - 82.7 = 97.3 and z is -1200 + 640.6 = -559.4.
            if (play == 380)
                expect_point(camera()->position, 0, 180 + (14.6f - 180) / 400 * 200,
                             -1200 + 1281.2f / 400 * 200, "half way");
            if (play == 580) expect_point(camera()->position, 0, 14.6f, 81.2f, "the last key snaps");
            // The check for a negative value keeps the first frame without the actor. The spawn
            // frame is the actor's frame 1, so its 600th is play frame 599 and it is missing from
            // 600.
            if (actor0_gone < 0 && !actor(0)) actor0_gone = play;
            if (slides_gone < 0 && !actor(1) && !actor(2)) slides_gone = play;
        }
        EXPECT_EQ(play, PLAY_FRAMES);
        EXPECT_EQ(step(), 3);
        EXPECT_EQ(actor0_gone, 600) << "list 0's actor lasts 600 frames, its spawn frame the first";
        EXPECT_LE(slides_gone, 181);
        const int first = c.first_side == 0 ? SPEAKER_A : SPEAKER_B;
        const int second = c.first_side == 0 ? SPEAKER_B : SPEAKER_A;
        // Each line is requested anew on each of its 105 frames, 235 to 339 and 395 to 499, with
        // 55 silent frames between them. The second speaker has no mark, so that colour is 6 in
        // all three cases.
        for (int f = 1; f <= PLAY_FRAMES; ++f) {
            const Request& r = lines[f];
            if (f >= 235 && f <= 339) {
                EXPECT_EQ(r.message, first + 192) << f;
                EXPECT_EQ(r.box, 2) << f;
                EXPECT_EQ(r.colour, c.marked ? 8 : 6) << f;
            } else if (f >= 395 && f <= 499) {
                EXPECT_EQ(r.message, second + 192) << f;
                EXPECT_EQ(r.box, 5) << f;
                EXPECT_EQ(r.colour, 6) << f;
            } else {
                EXPECT_EQ(r.message, -1) << "no line at play frame " << f;
            }
        }
        // The frame that leaves step 3 still returns 0. Only the next one, run in step 4, returns
        // 1.
        int waited = 0;
        while (step() == 3 && waited < 100) {
            ++waited;
            ASSERT_EQ(frame(), 0);
        }
        EXPECT_EQ(step(), 4);
        EXPECT_EQ(frame(), 1) << "the clean-up frame reports the end";
        EXPECT_EQ(step(), 0);
        EXPECT_EQ(game()->event_skipped, 0);
        // The spawn's music 30 after the music stopped, the closing panels' sound, and the
        // clean-up's stop.
        EXPECT_EQ(kit_sound_requests(),
                  (std::vector<std::string>{"music stop", "music 30", "common 158", "music stop"}));
    }
}

TEST_F(FlowEvent, StartSkipsOnceNoFadeRunsAndASecondPressChangesNothing) {
    ASSERT_EQ(frame(), 0);
    press(true);
    frame();
    EXPECT_EQ(step(), 2) << "no skip while the opening panels run";
    // Start counts only once the opening panels have finished, so the test runs them out before it
    // presses again.
    EXPECT_EQ(game()->event_skipped, 0);
    while (scene_fade_frames_left() != 0)
        frame();
    // Taken before the skip's frame: finding the same value two frames later shows that the skip's
    // own frame did not run the actors either.
    const int16_t timer = actor(0)->timer;
    press(true);
    frame();
    EXPECT_EQ(game()->event_skipped, 1);
    EXPECT_EQ(step(), 3);
    EXPECT_EQ(scene_fade()->kind, FADE_PANELS_CLOSE);
    EXPECT_EQ(scene_fade()->colour, FADE_WHITE);
    frame();
    EXPECT_EQ(actor(0)->timer, timer) << "from the skip's frame on the lists stand still";
    // The fade must drop by exactly the one frame that passed; a restarted fade would show a
    // larger count.
    const uint32_t left = scene_fade_frames_left();
    press(true);
    frame();
    EXPECT_EQ(actor(0)->timer, timer);
    EXPECT_EQ(scene_fade_frames_left(), left - 1) << "a second Start starts no fade";
    EXPECT_EQ(game()->event_skipped, 1);
    int n = 0;
    // The loop stops on the frame that returns 1. The limit of 100 makes a scene that does not end
    // fail the test instead of hanging it.
    while (!frame() && n < 100)
        ++n;
    EXPECT_LT(n, 100);
    EXPECT_EQ(game()->event_skipped, 0) << "the clean-up clears the skip";
}

TEST_F(FlowEvent, ASkipWhileTheFilesLoadEndsWithoutPlaying) {
    // Set before the first frame, so the scene is still waiting for its files when Start arrives.
    // It then goes straight to step 3 with no actors spawned.
    reinterpret_cast<FileQueue*>(gmem_file_queue())->busy = 1;
    press(true);
    frame();
    EXPECT_EQ(step(), 3);
    EXPECT_EQ(actors(5).size() + actors(6).size(), 0u);
    reinterpret_cast<FileQueue*>(gmem_file_queue())->busy = 0;
    int n = 0;
    while (!frame() && n < 100)
        ++n;
    EXPECT_LT(n, 100);
    // The set-up would have changed this to 43, as the first test checks.
    EXPECT_EQ(camera()->fov_degrees, 90.0f) << "the set-up never ran";
}

TEST_F(FlowEvent, PausedAfterTheSetUpNothingMovesAndOnlyTheSceneIsDrawn) {
    frame();
    for (int i = 0; i < 50; ++i)
        frame();
    game()->logic_paused = 1;
    const std::vector<uint8_t> screen(game()->screen, game()->screen + 16);
    const float eye = camera()->position[2];
    const int16_t timer = actor(3)->timer;
    for (int i = 0; i < 30; ++i) {
        // One Start falls in the middle of the pause; event_skipped must still be 0 at the end.
        press(i == 10);
        frame();
        EXPECT_EQ(layers(), std::vector<int>{EVENT_LAYER});
    }
    EXPECT_EQ(std::vector<uint8_t>(game()->screen, game()->screen + 16), screen);
    EXPECT_EQ(camera()->position[2], eye);
    EXPECT_EQ(actor(3)->timer, timer);
    EXPECT_EQ(game()->event_skipped, 0);
}

// Calls scene_skip_pressed() without the scene. Modes 0 and 1 keep the boss music mark, and 2 and
// 3 clear it. The fade colour in mode 1 differs between its two rows of run_won and final_boss.
TEST_F(FlowEvent, TheSkipTestMarksFadesAndClearsTheBossMusicByMode) {
    struct Case {
        int32_t mode;
        uint8_t run_won, final_boss;
        int answer;
        uint32_t colour; // 0: no fade
        uint8_t boss_music_mark;
    };
    const Case cases[] = {
        {0, 0, 0, 1, 0, 1},          {1, 1, 3, 1, FADE_WHITE, 1},
        {1, 0, 1, 1, FADE_RED, 1},   {2, 0, 2, 1, FADE_DARK_GREY, 0},
        {3, 1, 0, 1, FADE_WHITE, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        // Both resets are needed for each case, because a fade or a skip left from the case before
        // would make the call answer 0.
        scene_clear_transition();
        game()->event_skipped = 0;
        game()->run_won = c.run_won;
        game()->final_boss = c.final_boss;
        game()->boss_music_mark = 1;
        press(true);
        EXPECT_EQ(scene_skip_pressed(c.mode), c.answer);
        EXPECT_EQ(game()->event_skipped, 1);
        EXPECT_EQ(game()->boss_music_mark, c.boss_music_mark);
        if (c.colour) {
            EXPECT_EQ(scene_fade()->colour, c.colour);
            EXPECT_EQ(scene_fade()->frames_left, 20);
            EXPECT_EQ(scene_fade()->kind, FADE_OUT);
        } else {
            EXPECT_EQ(scene_fade()->active, 0);
        }
        // No frame() has run, so Start is still pressed. In mode 0 no fade was started either, so
        // there it is event_skipped alone that refuses the second call.
        EXPECT_EQ(scene_skip_pressed(c.mode), 0) << "already skipped";
    }
    game()->event_skipped = 0;
    press(false);
    EXPECT_EQ(scene_skip_pressed(1), 0) << "no press";
    scene_start_fade(FADE_WHITE, 10, FADE_IN);
    press(true);
    EXPECT_EQ(scene_skip_pressed(1), 0) << "a fade runs";
    EXPECT_EQ(game()->event_skipped, 0);
}

TEST_F(FlowEvent, TheInterpolationsDivideFirstAndEndOnTheirTargets) {
    const float from[4] = {0.1f, -3.0f, 100.0f, 1.0f}, to[4] = {0.7f, 9.5f, -2.25f, 0.0f};
    for (int32_t frames : {1, 3, 7, 400}) {
        float out[4];
        EXPECT_EQ(scene_lerp_point(from, to, frames, 0, out), from[0]);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(out[i], from[i]);
        scene_lerp_four(from, to, frames, frames, out);
        for (int i = 0; i < 4; ++i) {
            // The comparison is exact, so the order of operations matters: multiplying before
            // dividing can round to a different float.
            const float expected = (to[i] - from[i]) / float(frames) * float(frames) + from[i];
            EXPECT_EQ(out[i], expected) << frames; // divide, then multiply, in single precision
            EXPECT_NEAR(out[i], to[i], 1e-4);
        }
        // frames / 2 is a whole-number division: for 7 frames the step is 3, giving 3 / 7 * 3 + 2,
        // about 3.286.
        EXPECT_EQ(scene_lerp(2.0f, 5.0f, frames, frames / 2),
                  (5.0f - 2.0f) / float(frames) * float(frames / 2) + 2.0f);
    }
    float out[3];
    // With no frames there is nothing to divide by, so the target is taken at once, even at step
    // 0.
    scene_lerp_point(from, to, 0, 0, out);
    EXPECT_EQ(out[1], to[1]) << "a key of no frames takes its values";
    EXPECT_EQ(scene_lerp(1.0f, 4.0f, 0, 5), 4.0f);
}

TEST_F(FlowEvent, ActorKeysSnapHoldAndReachTheirValuesOnTheNextKeysFirstFrame) {
    frame();
    ObjectView* a = actor(4); // 70 hidden at size 7, then 20 frames to size 8, 20 to 9, 20 to 1
    ASSERT_NE(a, nullptr);
    // Each size is three floats, so row 7's middle one is at 7 * 3 + 1.
    const float* sizes = reinterpret_cast<const float*>(game_table_actor_sizes());
    EXPECT_EQ(a->active, 0);
    EXPECT_EQ(a->scale[1], sizes[7 * 3 + 1]);
    // With the spawn frame these 68 make 69 runs of the actor, all still in the first key. The
    // 70th run is the second key's first frame.
    for (int f = 1; f < 69; ++f) // the spawn frame ran the actor once
        frame();
    EXPECT_EQ(a->scale[1], sizes[7 * 3 + 1]) << "the snap key holds";
    EXPECT_EQ(a->active, 0);
    frame(); // the first frame of the second key
    EXPECT_EQ(a->active, 1);
    EXPECT_EQ(a->scale[1], sizes[7 * 3 + 1]);
    // After these 19 frames the size is 19/20 of the way from size 7 to size 8, hence the loose
    // tolerance. The frame after them reaches size 8.
    for (int f = 1; f < 20; ++f)
        frame();
    EXPECT_NEAR(a->scale[1], sizes[8 * 3 + 1], 0.02f);
    frame(); // the first frame of the third key: the second key's values
    EXPECT_FLOAT_EQ(a->scale[1], sizes[8 * 3 + 1]);
}

// The tables are replaced before the first frame(), so the set-up and the play both run on the
// changed rows.
TEST_F(FlowEvent, KeyListsWithoutTheirEndRowsEndAtTheirTablesEnd) {
    // Every camera key of 2 frames, none an end row; every actor key list's row 1 frames.
    std::vector<uint8_t> keys = kit_table_bytes("event_keys");
    // The condition at + 8 <= size changes whole 8-byte rows only and keeps the loop inside the
    // table.
    for (size_t at = 0; at + 8 <= keys.size(); at += 8) {
        keys[at] = 2;
        keys[at + 1] = 0;
        keys[at + 5] = 1;
    }
    ASSERT_EQ(kit_fill_table("event_keys", keys.data(), keys.size()), 1);
    std::vector<uint8_t> actor_keys = kit_table_bytes("actor_keys");
    // The rows changed here start at byte 36; the bytes before them keep their shipped values.
    for (size_t at = 36; at + 8 <= actor_keys.size(); at += 8) {
        actor_keys[at] = 3;
        actor_keys[at + 1] = 0;
    }
    ASSERT_EQ(kit_fill_table("actor_keys", actor_keys.data(), actor_keys.size()), 1);
    std::vector<uint8_t> lines = kit_table_bytes("event_lines");
    for (size_t at = 8; at + 4 <= lines.size(); at += 4)
        lines[at] = 1, lines[at + 1] = 0;
    ASSERT_EQ(kit_fill_table("event_lines", lines.data(), lines.size()), 1);
    int n = 0;
    while (!frame() && n < 500)
        ++n;
    EXPECT_LT(n, 500) << "the scene ends at its keys' table end";
    EXPECT_EQ(step(), 0);
}

// Battle mode 7 through the kit's frames: on to the versus screen when the scene ends, the same
// bytes twice, and a state saved in the middle loads to the same bytes.
void into_event(void) {
    // Does what the fixture's SetUp does, but as a free function, so that the pads callback can
    // call it too.
    scene_test_mode(2, 7);
    for (int side = 0; side < 2; ++side)
        view(reinterpret_cast<Fighter*>(gmem_fighter(side)))->team[0] = uint8_t(3 + side);
}

// Enters the scene at frame 7, the number of frames SetUp runs first. Entering from here puts it
// on the same frame of each run, and the empty pads mean no Start skips the scene.
KitPads event_pads(uint64_t frame) {
    if (frame == 7) into_event();
    return KitPads{};
}

TEST_F(FlowEvent, BattleModeStepSevenGoesOnToTheVersusScreen) {
    into_event();
    KitTrace trace;
    kit_run_frames(700, nullptr, &trace);
    int ended = -1;
    // Compares each frame with the one before it, so it starts at 1. A change from 7 to 1 marks
    // the scene's end.
    for (size_t i = 1; i < trace.frames.size(); ++i)
        if (trace.frames[i - 1][3] == 7 && trace.frames[i][3] == 1) ended = int(i);
    EXPECT_GT(ended, PLAY_FRAMES) << "the scene plays whole before the versus screen";
    const KitScenario scenario = {"event scene", [] {}, event_pads};
    // The scene starts at frame 7 and plays for 620, so 300 frames end while it is still playing,
    // as do the 200 and 60 used below.
    const KitCheck twice = kit_check_twice(scenario, 300);
    EXPECT_TRUE(twice.equal) << twice.report;
    const KitCheck loaded = kit_check_save_load(scenario, 200, 60);
    EXPECT_TRUE(loaded.equal) << loaded.report;
}

} // namespace
