// The ending and staff-roll objects' motions frame by frame: the fading spin's colour return,
// the drifting picture's scroll and its shrink, the sinking picture's 600 frames, the eyes'
// blinking phases, the opening, the pulse's sine, and the walkers' key lists with their end rows.
#include "game/flow/tests/story_fixture.h"
#include "game/effects/matchobj.h"
#include "game/flow/story.h"
#include "runtime/gmath.h"

namespace {

// Steps single objects without running the ending's own flow: a test makes a part on list 3, runs
// that list frame by frame, and writes game()->phase[0] itself wherever the part should see the
// ending move to another step.
class EndingMotion : public FlowTest {
  protected:
    void SetUp() override {
        FlowTest::SetUp();
        kit_run_frames(7); // power-on: the object pool ready
        scene_test_mode(4, 1);
        // Step 3 is the starting point; tests raise it later to make a running part react, as the
        // pulse test does by going to 4.
        game()->phase[0] = 3;
    }
    // A part of kind 287 (or 288) on list 3 that its end step never reaches.
    static ObjectView* part(uint32_t routine, uint8_t number) {
        Object* object = obj_alloc(nullptr, 3, LINK_END);
        EXPECT_NE(object, nullptr);
        ObjectView* o = view(object);
        o->routine = routine;
        o->kind = number;
        // figure_picture holds the step at which a part ends, and 99 is above every step used
        // here. The pulse test sets 4 instead and sees the part end once the step gets there.
        o->figure_picture = 99;
        o->scale[0] = o->scale[1] = o->scale[2] = 1;
        for (float& c : o->colour)
            c = 1;
        return o;
    }
    // Only list 3 is stepped, so what a part spawns on another list, such as the slash's flash on
    // list 5, still has the values it was made with when a test reads it.
    static void run(int frames) {
        for (int n = 0; n < frames; ++n)
            obj_run_list(3);
    }
    // Compares addresses and never reads through o, so it can be asked about an object that may
    // have been freed. Ask it before reading o's fields again.
    static bool alive(const ObjectView* o) {
        for (ObjectView* v : list(3))
            if (v == o) return true;
        return false;
    }
};

// The colour loses 0.0025 a frame, so 200 frames bring it from 1 to 0.5. Step 9 then starts a
// 90-frame line from that value: 0.5 + 0.5 / 90 on its first frame, 0.75 on the 45th and 1 on the
// 90th.
TEST_F(EndingMotion, TheFadingSpinFallsThenReturnsToFullColourInAStraightLineOver90Frames) {
    ObjectView* o = part(ENDING_PART_KIND, 3);
    matchobj_point_picture(reinterpret_cast<Object*>(o), 7);
    game()->phase[0] = 5; // part 1's picture change at step 5 is not part 3's
    run(200);
    EXPECT_EQ(o->picture, 7);
    EXPECT_NEAR(o->colour[1], 1.0f - 200 * 0.0025f, 1e-4);
    game()->phase[0] = 9;
    run(1);
    EXPECT_EQ(o->picture, 1);
    const float from = 1.0f - 200 * 0.0025f;
    EXPECT_NEAR(o->colour[1], from + (1.0f - from) / 90.0f, 1e-4);
    run(44);
    EXPECT_NEAR(o->colour[2], from + (1.0f - from) / 90.0f * 45.0f, 1e-4) << "halfway after 45 frames";
    run(45);
    // An exact compare, unlike the ones above: the last frame must land on 1 itself and not on a
    // sum of rounded steps.
    EXPECT_EQ(o->colour[3], 1.0f) << "full colour on the 90th frame";
    run(300);
    EXPECT_EQ(o->colour[1], 1.0f) << "no further fall";
}

// Eight points of 40 frames make a round of 320. On frame f the scroll has gone (f - 1) / 40
// points: frame 21 is halfway from point 0 to 1, and frame 301 is at 7.5, halfway from point 7
// (0.875, -1.75) back to point 0, which gives (0.4375, -0.875).
TEST_F(EndingMotion, TheDriftingPicturesScrollGoesRoundItsEightPoints40FramesEach) {
    // The table's own bytes are taken first and only the first 64 replaced, so the buffer put back
    // keeps the table's length and whatever follows the eight points.
    std::vector<uint8_t> targets = kit_table_bytes("actor_scroll_targets");
    for (int i = 0; i < 8; ++i) {
        const float point[2] = {0.125f * float(i), -0.25f * float(i)};
        memcpy(targets.data() + 8 * i, point, 8);
    }
    ASSERT_EQ(kit_fill_table("actor_scroll_targets", targets.data(), targets.size()), 1);
    ObjectView* o = part(ENDING_PART_KIND, 4);
    struct Case {
        int frame; // 1 the part's first
        float u, v;
    } cases[] = {{1, 0, 0},
                 {21, 0.0625f, -0.125f},
                 {41, 0.125f, -0.25f},
                 {81, 0.25f, -0.5f},
                 {301, 0.4375f, -0.875f},
                 {321, 0, 0},
                 {341, 0.0625f, -0.125f}};
    int at = 0;
    for (const Case& c : cases) {
        // Only the difference from the last checked frame is run, so the cases must stay in rising
        // order of frame.
        run(c.frame - at);
        at = c.frame;
        EXPECT_FLOAT_EQ(o->scroll_u, c.u) << c.frame;
        EXPECT_FLOAT_EQ(o->scroll_v, c.v) << c.frame;
    }
    // From ending step 9: scale to 0 and rotation x to 540 over 60 frames, then held.
    const float scale = o->scale[0], turn = o->rotation[0];
    // The scale and rotation were read just before this line because the glide starts from what
    // the part has when step 9 comes. After 30 of its 60 frames both must be halfway to their
    // targets.
    game()->phase[0] = 9;
    run(30);
    EXPECT_NEAR(o->scale[1], scale / 2, 1e-5);
    EXPECT_NEAR(o->rotation[0], turn + (540.0f - turn) / 2, 1e-3);
    run(30);
    EXPECT_EQ(o->scale[2], 0.0f);
    EXPECT_EQ(o->rotation[0], 540.0f);
    run(20);
    EXPECT_EQ(o->scale[0], 0.0f);
    EXPECT_EQ(o->rotation[0], 540.0f);
}

// The part starts itself at y 75 and sinks 0.125 a frame, so 600 falling frames bring it to 0.
// Frames hidden at step 14 do not count: 100 before, then 1 + 499 after, make the 600. Multiples
// of 0.125 are exact in a float, hence the exact compares.
TEST_F(EndingMotion, TheSinkingPictureHidesAtStep14AndFallsTheRestOfIts600FramesAfter) {
    ObjectView* o = part(ENDING_PART_KIND, 6);
    run(100);
    EXPECT_EQ(o->y, 75.0f - 100 * 0.125f);
    EXPECT_EQ(o->active, 1);
    game()->phase[0] = 14;
    run(50);
    EXPECT_EQ(o->y, 75.0f - 100 * 0.125f) << "still while hidden";
    EXPECT_EQ(o->active, 0);
    game()->phase[0] = 15;
    run(1);
    EXPECT_EQ(o->active, 1);
    EXPECT_EQ(o->y, 75.0f - 101 * 0.125f) << "falling again";
    run(499);
    EXPECT_EQ(o->y, 0.0f) << "600 frames of falling";
    run(100);
    EXPECT_EQ(o->y, 0.0f);
}

// The picture is value (20) while still and swaps with 21 while blinking. The phases last 30, 29,
// 28 frames and so on, so the one of 17 frames starts at 30 + 29 + ... + 18 = 312, and the phases
// down to 4 frames end at 459.
TEST_F(EndingMotion, TheEyesBlinkInShorteningPhasesThenToggleEveryFewFrames) {
    ObjectView* o = part(ENDING_PART_KIND, 9);
    o->value = 20;
    std::vector<int> pictures;
    // Every frame's picture is kept, so an index counts frames from 0: pictures[30] is what the
    // 31st run left, the first frame of the first blinking phase.
    for (int n = 0; n < 480; ++n) {
        run(1);
        pictures.push_back(o->picture);
    }
    // Phases from frame 0: still 30, blinking 29 (every 8), still 28, blinking 27 (every 7), ...;
    // the blinking phase of 17 frames from frame 312 toggles every 3 (the least); from frame 459
    // (p below 4) the picture toggles every 3 frames.
    struct Case {
        int frame, picture;
    } cases[] = {{0, 20},   {29, 20},  {30, 20},  {37, 20},  {38, 21},  {45, 21},  {46, 20},  {54, 21},
                 {58, 21},  {59, 20},  {86, 20},  {87, 20},  {93, 20},  {94, 21},  {101, 20}, {312, 20},
                 {315, 21}, {318, 20}, {321, 21}, {329, 20}, {459, 20}, {461, 20}, {462, 21}, {465, 20}};
    for (const Case& c : cases)
        EXPECT_EQ(pictures[size_t(c.frame)], c.picture) << c.frame;
}

// Growth adds 0.5 a frame, so the scale is 16 after 30 frames. Frame 31 clears the event switch,
// sets the draw flags and takes the fade's first step; frame 59 takes its 29th, and the 30th would
// be zero, so the object is freed there instead of being left invisible.
TEST_F(EndingMotion, TheOpeningGrowsFor30FramesFadesOverThe30AfterAndIsFreedAsItReachesZero) {
    flow_set_screen_word(1, 1); // the event switch
    ObjectView* o = part(ENDING_PART_KIND, 12);
    run(30);
    EXPECT_EQ(o->scale[0], 1.0f + 30 * 0.5f);
    EXPECT_EQ(flow_screen_word(1), 1);
    EXPECT_EQ(o->colour[0], 1.0f);
    run(1);
    EXPECT_EQ(flow_screen_word(1), 0);
    EXPECT_EQ(o->draw_flags & 0x34, 0x34);
    EXPECT_FLOAT_EQ(o->colour[0], scene_lerp(1.0f, 0.0f, 30, 1));
    run(28);
    // The object's colour is read next, so the test has to stop here if the part was freed a frame
    // early.
    ASSERT_TRUE(alive(o));
    EXPECT_FLOAT_EQ(o->colour[0], scene_lerp(1.0f, 0.0f, 30, 29));
    run(1);
    EXPECT_FALSE(alive(o)) << "freed on the 60th frame";
}

// With timer 10 the part glides for 9 frames at full colour and pulses from the 10th. A period of
// 30 frames covers half a turn, 180 degrees, at 6 a frame: k = 15 is 90 degrees, binary angle
// 16384, and gives the peak of 0.5. Only the sine's positive half is used, so the colour does not
// go below 0.
TEST_F(EndingMotion, ThePulsesColourIsHalfTheSineOfItsDegreesRoundedToABinaryAngle) {
    ObjectView* o = part(ENDING_PART_KIND, 19);
    o->number = 30; // the period
    o->speed[0] = 1.0f;
    o->timer = 10;
    o->change[1] = 2.0f; // target y
    run(9);
    EXPECT_EQ(o->colour[1], 1.0f) << "gliding";
    EXPECT_EQ(o->rotation[0], 0.0f);
    for (int n = 0; n < 40; ++n) {
        run(1);
        const int k = n % 30;
        const float expected =
            0.5f * gmath_sin(BinaryAngle(int32_t(6.0f * float(k) * 65536.0f / 360.0f + 0.5f)));
        ASSERT_EQ(o->colour[2], expected) << "n " << k;
    }
    EXPECT_EQ(o->y, 2.0f);
    // With speed 1 the rotation turns only in the pulsing frames, 40 of them here, and stays 0
    // during the glide.
    EXPECT_EQ(o->rotation[0], 40.0f);
    // The done test runs while it glides too.
    ObjectView* gliding = part(ENDING_PART_KIND, 19);
    // A glide of 100 frames is on its second when the step reaches the part's end step 4. It must
    // hide and go to substate 99 at once, not finish the glide first.
    gliding->timer = 100;
    gliding->figure_picture = 4;
    run(1);
    game()->phase[0] = 4;
    run(1);
    EXPECT_EQ(gliding->substate, 99);
    EXPECT_EQ(gliding->active, 0);
}

// Part 2 makes a part 16 on list 5 and fills its rotation and scale from the first three floats of
// the two tables. Entry zero is given different numbers on each axis so that a swapped axis would
// show.
TEST_F(EndingMotion, TheSlashsFlashTakesTurnAndSizeOfEntryZeroAndAFlashHolderGoesWithTheFlash) {
    std::vector<uint8_t> turns = kit_table_bytes("run_won_actor_turns");
    std::vector<uint8_t> sizes = kit_table_bytes("run_won_actor_sizes");
    const float turn[3] = {10, 20, 30}, size[3] = {2, 3, 4};
    memcpy(turns.data(), turn, 12);
    memcpy(sizes.data(), size, 12);
    ASSERT_EQ(kit_fill_table("run_won_actor_turns", turns.data(), turns.size()), 1);
    ASSERT_EQ(kit_fill_table("run_won_actor_sizes", sizes.data(), sizes.size()), 1);
    part(ENDING_PART_KIND, 2);
    run(7); // six frames opening, then the shake's first
    ObjectView* flash = nullptr;
    for (ObjectView* o : list(5))
        if (o->routine == ENDING_PART_KIND && o->kind == 16) flash = o;
    ASSERT_NE(flash, nullptr);
    EXPECT_EQ(std::vector<float>(flash->rotation, flash->rotation + 3), (std::vector<float>{10, 20, 30}));
    EXPECT_EQ(std::vector<float>(flash->scale, flash->scale + 3), (std::vector<float>{2, 3, 4}));
    EXPECT_EQ(flash->draw_flags, 0x10420u);
    EXPECT_EQ(flash->figure_picture, 9);

    SceneRamp* r = reinterpret_cast<SceneRamp*>(gmem_screen_sequence());
    r->flash = 1;
    // The holder does nothing but stay alive while the ramp's flash is nonzero, and it is freed on
    // the first frame that finds 0.
    ObjectView* holder = part(ENDING_PART_KIND, 5);
    run(3);
    ASSERT_TRUE(alive(holder));
    EXPECT_EQ(holder->active, 1);
    r->flash = 0;
    run(1);
    EXPECT_FALSE(alive(holder)) << "freed as the flash goes";
}

// The picture is value plus the current key, so keys 0, 2, 5 on a base of 10 show 10, 12, 15 for 4
// frames each. After 3 pictures, 12 frames, it starts again at the first key.
TEST_F(EndingMotion, AFlipbookStepsItsPicturesByTheStepperKeys) {
    std::vector<uint8_t> steps = kit_table_bytes("stepper_frames");
    const int16_t keys[3] = {0, 2, 5};
    memcpy(steps.data(), keys, sizeof keys);
    ASSERT_EQ(kit_fill_table("stepper_frames", steps.data(), steps.size()), 1);
    ObjectView* o = part(ENDING_PART_KIND, 8);
    o->value = 10;
    o->number = 4; // frames a picture
    o->item = 3;   // pictures
    std::vector<int> pictures;
    for (int n = 0; n < 14; ++n) {
        run(1);
        pictures.push_back(o->picture);
    }
    EXPECT_EQ(pictures, (std::vector<int>{10, 10, 10, 10, 12, 12, 12, 12, 15, 15, 15, 15, 10, 10}));
}

// Visibility and picture are decided apart: at step 3 the part is hidden yet already takes picture
// 16, at step 4 message 33 keeps it hidden with picture 7, and at step 5 it shows without changing
// its picture.
TEST_F(EndingMotion, TheWatcherShowsAtSteps4And5UnlessMessage33Or35IsUp) {
    struct Case {
        uint8_t step;
        int32_t message;
        int active, picture; // picture 7 unless it takes 16
    } cases[] = {{3, -1, 0, 16}, {4, 33, 0, 7}, {4, 34, 1, 16}, {5, 35, 0, 7}, {5, 36, 1, 7}, {6, 34, 0, 7}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.step) * 100 + c.message);
        obj_free_all();
        // The part is made anew for each case, since a picture 16 taken in an earlier case would
        // otherwise remain and hide whether this one sets it.
        ObjectView* o = part(ENDING_PART_KIND, 20);
        matchobj_point_picture(reinterpret_cast<Object*>(o), 7);
        game()->phase[0] = c.step;
        memcpy(gmem_mode_value(), &c.message, 4);
        run(1);
        EXPECT_EQ(o->active, c.active);
        EXPECT_EQ(o->picture, c.picture);
    }
}

// ---- The walkers.

struct WalkerCase {
    const char* what;
    int8_t end;       // the end row's byte 5
    uint8_t odd_snap; // byte 5 of the second key (0 interpolates; 0x80 a snap, not an end)
};

class Walkers : public EndingMotion {
  protected:
    // Walker 0 on key list 0: key 0 of 10 frames snapping to place 1, key 1 of 20 frames to
    // place 2, then the end row; places i at (i, 2i, 3i).
    static ObjectView* walker(const WalkerCase& c) {
        std::vector<uint8_t> places = kit_table_bytes("walker_places");
        for (int i = 0; i < 4; ++i) {
            const float p[3] = {float(i), 2.0f * float(i), 3.0f * float(i)};
            memcpy(places.data() + 12 * i, p, 12);
        }
        EXPECT_EQ(kit_fill_table("walker_places", places.data(), places.size()), 1);
        // A key row is 6 bytes: the frame count as a 16-bit number, the place in byte 2 and the
        // snap or end rule in byte 5. A count of -1 marks the end row, whose byte 5 then says what
        // happens next.
        auto row = [](int16_t frames, uint8_t place, uint8_t b5) {
            std::vector<uint8_t> r(6, 0);
            memcpy(r.data(), &frames, 2);
            r[2] = place;
            r[5] = b5;
            return r;
        };
        std::vector<uint8_t> keys = row(10, 1, 1);
        for (const auto& r : {row(20, 2, c.odd_snap), row(-1, 0, uint8_t(c.end))})
            keys.insert(keys.end(), r.begin(), r.end());
        scene_put_lists("walker_keys", {keys});
        ObjectView* o = part(STAFF_PART_KIND, 4);
        o->number = 0; // picture and list from byte 0 and 1 of walkers (both 0 here)
        return o;
    }
};

// Frames 1 to 180 are hidden, 181 to 190 belong to key 0 and 191 to 210 to key 1. An interpolating
// key 1 is still at place 1 on frame 191 and halfway on 201, y = 3 between 2 and 4; a snapping one
// is at place 2 from 191 on.
TEST_F(Walkers, HiddenFor180FramesThenTheirKeysThenTheEndRowsRule) {
    const WalkerCase cases[] = {
        {"0: the wait again, from the first key", 0, 0},
        {"negative: freed", -1, 0},
        {"positive: stopped at the last key's place", 1, 0},
        {"a second key with byte 5 0x80 snaps and is not an end", 1, 0x80},
    };
    for (const WalkerCase& c : cases) {
        SCOPED_TRACE(c.what);
        obj_free_all();
        ObjectView* o = walker(c);
        run(180);
        EXPECT_EQ(o->active, 0);
        run(1);
        EXPECT_EQ(o->active, 1);
        EXPECT_EQ(o->x, 1.0f) << "key 0 snaps";
        run(10); // frame 191: key 1's first
        EXPECT_EQ(o->x, c.odd_snap ? 2.0f : 1.0f);
        run(10);
        EXPECT_FLOAT_EQ(o->y, c.odd_snap ? 4.0f : 3.0f) << "halfway from place 1 to 2";
        run(10); // frame 211: the end row
        if (c.end < 0) {
            EXPECT_FALSE(alive(o));
            continue;
        }
        ASSERT_TRUE(alive(o));
        if (c.end > 0) {
            EXPECT_EQ(o->active, 1);
            EXPECT_EQ(o->z, 6.0f) << "the last key's own place";
            run(200);
            EXPECT_EQ(o->active, 1);
            EXPECT_EQ(o->z, 6.0f);
            continue;
        }
        // Frame 211 itself hides the walker and the new wait of 180 frames counts from the one
        // after, so it shows again on frame 392.
        EXPECT_EQ(o->active, 0);
        run(180);
        EXPECT_EQ(o->active, 0) << "180 frames hidden again";
        run(1);
        EXPECT_EQ(o->active, 1);
        EXPECT_EQ(o->x, 1.0f) << "from key 0";
    }
}

TEST_F(Walkers, AListWithoutItsEndRowEndsAtItsTable) {
    // One-frame keys (snaps to place 1) filling the table after its one address.
    std::vector<uint8_t> keys(kit_table_bytes("walker_keys").size() - 8, 0);
    // The loop writes whole 6-byte rows only and none is an end row, so the walker must stop by
    // the table's size. With one-frame keys, the 400 frames after the wait are enough to pass it.
    for (size_t at = 0; at + 6 <= keys.size(); at += 6) {
        keys[at] = 1;
        keys[at + 2] = 1;
        keys[at + 5] = 1;
    }
    scene_put_lists("walker_keys", {keys});
    ObjectView* o = part(STAFF_PART_KIND, 4);
    run(180 + 400);
    EXPECT_FALSE(alive(o));
}

} // namespace
