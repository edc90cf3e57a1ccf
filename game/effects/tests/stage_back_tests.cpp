// The stage backgrounds on the kit's stage fixture: each stage's parts frame by frame, run as the
// battle step runs them (the stage clock, then list 7).
#include "game/effects/stage.h"
#include "game/effects/stage_parts.h"
#include "game/effects/tests/effects_fixture.h"
#include "game/fighters/tests/sound_cues.h"
#include "runtime/game_tables.h"
#include "game/testkit/kit_stage.h"
#include "runtime/gmem_places.h"
#include "runtime/objects.h"
#include "sound/gsnd.h"
#include <math.h>
#include <set>
#include <string.h>
#include <vector>

namespace {

class StageBack : public EffectsTest {
  protected:
    // The object lists are emptied before the stage's kind is installed, and the tests that start
    // over inside a loop keep that order. Round 0 matters because several stages show or free
    // parts by the round.
    void SetUp() override {
        EffectsTest::SetUp();
        port_rules = RULES_ORDINARY;
        obj_reset_all();
        stage_install_kind();
        game()->round = 0;
    }
    // Some tests change port_rules, so they go back to ordinary for whatever runs next.
    void TearDown() override {
        port_rules = RULES_ORDINARY;
        EffectsTest::TearDown();
    }
    // The stage put and its parts made.
    static void start(const KitStage& stage) {
        // If the stage cannot be put, this returns before any part is made. The calling test goes
        // on, so its own checks on the parts are what fail next.
        ASSERT_EQ(kit_put_stage(stage), 1);
        stage_spawn_effects();
    }
    // The clock moves before the parts run, so each part reads this frame's clock and not the last
    // one's. Swapping the two calls would shift the frame counts in these tests by one.
    static void frames(int n) {
        for (int i = 0; i < n; ++i) {
            stage_clock_step();
            obj_run_list(7);
        }
    }
    // The order is that of the list, so p[0] is normally the first part added. A vector kept by a
    // test does not follow later frees or new children; call this again after frames that may
    // change the list.
    static std::vector<ObjectView*> parts() {
        std::vector<ObjectView*> out;
        for (Object* o : kit_stage_parts())
            out.push_back(view(o));
        return out;
    }
    static std::vector<ObjectView*> of_type(int type) {
        std::vector<ObjectView*> out;
        // The number field holds the part's type. The result is a fresh search, so an empty vector
        // means that none of that type is left.
        for (ObjectView* o : parts())
            if (o->number == type) out.push_back(o);
        return out;
    }
    static ObjectView* first_of(int type) {
        const std::vector<ObjectView*> all = of_type(type);
        return all.empty() ? nullptr : all[0];
    }
    static StageClock* clock() { return stage_clock(); }
};

// ---------------------------------------------------------------- stage 0

TEST_F(StageBack, StageZerosDriftJumpsOnTheFrameItPassesItsEnd) {
    KitStage stage = kit_stage_empty(0);
    // A drift of 0.4 a frame takes this one to -2600.1 on the first frame, past the end at -2600.
    // The next one needs three frames, because after two the float sum is still just short of the
    // end.
    kit_stage_add(stage, 2, 10, {-2599.7f, 5.0f, 0.0f});
    kit_stage_add(stage, 2, 11, {-2599.2f, 5.0f, 0.0f});
    kit_stage_add(stage, 13, 12, {-3831.7f, 0.0f, 0.0f});
    start(stage);
    std::vector<ObjectView*> p = parts();
    // Type 13 takes its home x from speed[0], so a value of 90 tells a return home from a jump to
    // a fixed number such as type 2's 154.
    p[2]->speed[0] = 90.0f; // type 13 wraps back to its home x
    ASSERT_EQ(p[0]->x, -2599.7f);
    frames(1);
    EXPECT_EQ(p[0]->x, 154.0f) << "-2600.1 and the jump on the same frame";
    EXPECT_NEAR(p[1]->x, -2599.6f, 1e-3);
    EXPECT_EQ(p[2]->x, 90.0f);
    EXPECT_EQ(p[0]->draw_flags, 1u);
    frames(1);
    EXPECT_NEAR(p[0]->x, 153.6f, 1e-3);
    EXPECT_GT(p[1]->x, -2600.0f) << "-2599.99976 in floats: not yet at its end";
    frames(1);
    EXPECT_EQ(p[1]->x, 154.0f);
}

TEST_F(StageBack, StageZerosKeyedPartsFlipbooksAndBlinkers) {
    KitStage stage = kit_stage_empty(0);
    // The reset comes first so that the table bytes read next are the shipped ones and not those
    // an earlier stage put there.
    kit_image_reset();
    stage.data = kit_table_bytes("stage_data"); // the shipped keys at 78, 272 and 368
    kit_stage_add(stage, 1, 10, {0.0f, 20.0f, 0.0f});
    kit_stage_add(stage, 4, 30, {0.0f, 0.0f, 0.0f});
    kit_stage_add(stage, 6, 40, {0.0f, 0.0f, 0.0f});
    kit_stage_add(stage, 14, 50, {0.0f, 0.0f, 0.0f}, 1);
    // Each track's value tells its key: height i and turn 2i at key i. At frame 12, with keys six
    // frames apart, the part must show 2 and 4.
    std::vector<float> y3(25), turn3(25);
    for (int i = 0; i < 25; ++i) {
        y3[size_t(i)] = float(i);
        turn3[size_t(i)] = float(2 * i);
    }
    for (int i = 0; i < 25; ++i) {
        kit_stage_floats(stage, 111 + i, {y3[size_t(i)]});
        kit_stage_floats(stage, 86 + i, {turn3[size_t(i)]});
    }
    kit_stage_add(stage, 3, 60, {0.0f, 0.0f, 0.0f});
    start(stage);
    const std::vector<ObjectView*> p = parts();
    // The values are gathered frame by frame and checked after the loop. Entry 0 is the first
    // frame, so an index is the same as the part's time.
    std::vector<float> bob;
    std::vector<int> book4, book6, shown;
    for (int f = 0; f < 130; ++f) {
        frames(1);
        bob.push_back(p[0]->y);
        book4.push_back(p[1]->picture - 30);
        book6.push_back(p[2]->picture - 40);
        shown.push_back(p[3]->active);
        if (f == 12) {
            EXPECT_EQ(p[4]->draw_flags, 7u);
            EXPECT_EQ(p[4]->rotation[1], -90.0f);
            EXPECT_FLOAT_EQ(p[4]->y, 2.0f) << "key 2 of 25, 6 frames apart";
            EXPECT_FLOAT_EQ(p[4]->rotation[0], 4.0f);
        }
    }
    EXPECT_FLOAT_EQ(bob[0], 20.0f);
    EXPECT_FLOAT_EQ(bob[8], 21.0f) << "key 1 at frame 8";
    // Keys are eight frames apart, so frame 12 is half way from key 1 at 21 to key 2 at 20.
    EXPECT_FLOAT_EQ(bob[12], 20.5f);
    EXPECT_FLOAT_EQ(bob[24], 19.0f);
    EXPECT_FLOAT_EQ(bob[64], 20.0f) << "loop 64";
    // Eight steps of 12 frames make a loop of 96. Frame 50 is step 4, picture 4; frame 100 is back
    // in step 0.
    const std::vector<int> steps4 = {0, 1, 2, 3, 4, 3, 2, 1};
    for (int f = 0; f < 130; ++f)
        EXPECT_EQ(book4[size_t(f)], steps4[size_t(f % 96 / 12)]) << f;
    // Fourteen steps of four frames make a loop of 56, and repeated entries hold the end pictures
    // longer. Frame 100 is 44 into the loop, step 11, picture 3.
    const std::vector<int> steps6 = {0, 0, 0, 1, 2, 3, 4, 5, 5, 5, 4, 3, 2, 1};
    for (int f = 0; f < 130; ++f)
        EXPECT_EQ(book6[size_t(f)], steps6[size_t(f % 56 / 4)]) << f;
    EXPECT_EQ(shown[0], 1);
    EXPECT_EQ(shown[60], 1);
    EXPECT_EQ(shown[61], 0) << "61 frames shown, then 61 hidden";
    EXPECT_EQ(shown[121], 0);
    EXPECT_EQ(shown[122], 1);
}

TEST_F(StageBack, StageZerosLooseFloorBouncesOrBreaksUnderALandingFighter) {
    // The same landing runs twice; the picture number decides what happens, 30 for a piece that
    // bounces and 31 for one that breaks. All state is reset each time, because SetUp runs only
    // once for the test.
    for (int breaks : {0, 1}) {
        SCOPED_TRACE(breaks);
        kit_reset();
        obj_reset_all();
        stage_install_kind();
        KitStage stage = kit_stage_empty(0);
        // The bounce keys are 1 to 14, so the height above 100 tells which key was played.
        for (int i = 0; i < 14; ++i)
            kit_stage_floats(stage, 191 + i, {float(i + 1)});
        kit_stage_add(stage, 7, breaks ? 31 : 30, {0.0f, 100.0f, 0.0f});
        start(stage);
        ObjectView* piece = parts()[0];
        FighterView* f = fighter(1);
        frames(3);
        EXPECT_EQ(piece->y, 100.0f);
        // Both fighters are made to jump with the flag set, so that the piece has to choose
        // between them. Side 1 is in the air at 50 over a floor at 0.
        fighter(0)->special_move_flag = 1;
        f->special_move_flag = 1;
        f->airborne = 1;
        fighter(0)->airborne = 1;
        f->floor_y = 0;
        f->y = 50;
        frames(2);
        EXPECT_EQ(piece->parent, reinterpret_cast<uint8_t*>(fighter_record(1))) << "side 1 when both jump";
        // The scroll is moved far to the left before the landing, as a broken piece stays away
        // until the view returns; later -99 is near enough.
        screen()->scroll = -200;
        f->at_wall = 1;
        f->y = 0; // lands
        frames(1);
        if (!breaks) {
            EXPECT_EQ(piece->y, 101.0f) << "the first bounce key";
            // Thirteen more frames reach the fourteenth and last key, 100 + 14, and the next frame
            // is back at the exact start height.
            frames(13);
            EXPECT_EQ(piece->y, 114.0f);
            frames(1);
            EXPECT_EQ(piece->y, 100.0f);
            EXPECT_EQ(of_type(8).size(), 0u);
            continue;
        }
        const std::vector<ObjectView*> pieces = of_type(8);
        ASSERT_EQ(pieces.size(), 3u);
        for (uint8_t k = 0; k < 3; ++k) {
            // The three fragments follow the picture of the piece, 36 to 38, and carry their own
            // index as the key.
            EXPECT_EQ(pieces[k]->picture, 36 + k);
            EXPECT_EQ(pieces[k]->key, k);
        }
        // The shake runs from picture 32 to 35 in 32 frames, the time the fragments need to fall.
        // The piece itself hides on the frame after that.
        frames(1);
        EXPECT_EQ(piece->picture, 32) << "the shake's first picture";
        frames(31);
        EXPECT_EQ(piece->picture, 35);
        EXPECT_EQ(of_type(8).size(), 0u) << "the falling pieces freed after 32 frames";
        frames(1);
        EXPECT_EQ(piece->active, 0);
        frames(5);
        EXPECT_EQ(piece->active, 0) << "hidden until the scroll comes back";
        // When the piece is shown again it is whole: picture 31, the one it had before it broke.
        screen()->scroll = -99;
        frames(1);
        EXPECT_EQ(piece->active, 1);
        EXPECT_EQ(piece->picture, 31);
    }
}

TEST_F(StageBack, StageZerosSignMakesItsTreeAndSlidesOutAndBackToItsHome) {
    KitStage stage = kit_stage_empty(0);
    // Each row names a picture and a type, with bit 0x40 on row 3 to show that it ends up in the
    // child's key and not in its type. Nine rows are filled though variant 0 takes five, so a
    // wrong count would be noticed.
    for (int a = 0; a < 9; ++a) {
        const int type = a == 2 ? 11 : a == 4 ? 12 : 10;
        kit_stage_bytes(stage, 1068 + 2 * a, {70 + a, type | (a == 3 ? 0x40 : 0)});
        kit_stage_row(stage, 1088 + 12 * a, float(a), 1.0f, 2.0f);
    }
    kit_stage_add(stage, 9, 60, {50.0f, 0.0f, 0.0f}, 0);
    start(stage);
    frames(1);
    const std::vector<ObjectView*> p = parts();
    ASSERT_EQ(p.size(), 6u) << "variant 0: rows 0-4";
    const ObjectView* sign = p[0];
    const uint8_t* parents[5] = {reinterpret_cast<const uint8_t*>(kit_stage_parts()[0])};
    for (int a = 0; a < 5; ++a) {
        const ObjectView* child = p[size_t(1 + a)];
        EXPECT_EQ(child->picture, 70 + a);
        EXPECT_EQ(child->item, a);
        EXPECT_EQ(child->x, float(a));
        EXPECT_EQ(child->key, a == 3 ? 1 : 0);
        EXPECT_EQ(child->draw_flags & 0x1001u, 0x1001u);
        // A child points at the drawn matrix of its parent and does not copy it, so it follows the
        // parent's movement.
        EXPECT_EQ(child->parent_matrix, view(reinterpret_cast<Object*>(child->parent))->drawn_matrix);
        (void)parents;
    }
    // Row a is at p[1 + a]. Rows 0, 1 and 2 form a chain from the sign, row 3 hangs on row 0
    // (p[1]) and row 4 on row 3 (p[4]).
    const int tree[5] = {0, 1, 2, 1, 4}; // index in p of each row's parent
    for (int a = 0; a < 5; ++a)
        EXPECT_EQ(p[size_t(1 + a)]->parent, reinterpret_cast<uint8_t*>(kit_stage_parts()[size_t(tree[a])]))
            << a;
    // Waits 300 frames, slides left 0.1 a frame for 340, rests 300, slides back to its home.
    frames(299);
    EXPECT_EQ(sign->x, 50.0f);
    // 340 frames of 0.1 are 34 units, from 50 to 16. The way there is compared loosely because the
    // steps add rounding errors.
    frames(340);
    EXPECT_NEAR(sign->x, 16.0f, 1e-2);
    frames(300);
    EXPECT_NEAR(sign->x, 16.0f, 1e-2);
    EXPECT_EQ(sign->rotation[0], 0.0f) << "at rest";
    // The return ends on the stored home and not on the sum of the steps, so here the comparison
    // is exact and no error builds up from one loop to the next.
    frames(340);
    EXPECT_EQ(sign->x, 50.0f) << "exactly home";
}

// ---------------------------------------------------------------- stage 4

TEST_F(StageBack, StageFoursDoorsAreFreedAtRoundOneAndTheVehicleKeepsItsPicture) {
    KitStage stage = kit_stage_standard(4);
    start(stage);
    // Two frames are needed because the doors are made once their vehicle is there.
    frames(2);
    ASSERT_EQ(of_type(2).size(), 4u) << "the four doors, once the vehicle exists";
    for (uint8_t i = 0; i < 4; ++i) {
        EXPECT_EQ(of_type(2)[i]->picture, 5 + i);
        EXPECT_EQ(of_type(2)[i]->draw_flags, 0x2021u);
    }
    EXPECT_EQ(of_type(5).size(), 2u) << "the vehicle's wheels";
    EXPECT_EQ(first_of(3)->active, 0) << "hidden in round 0";
    EXPECT_EQ(first_of(9)->active, 0) << "until the vehicle has passed 0.77";
    ObjectView* vehicle = first_of(1);
    EXPECT_EQ(vehicle->draw_flags, 0x2005u);
    EXPECT_EQ(first_of(0)->draw_flags & 0x2000u, 0x2000u) << "type 0: the model drawer's second variant";
    EXPECT_EQ(first_of(4)->draw_flags & 0x2000u, 0x2000u);
    EXPECT_EQ(vehicle->x, 144.0f);
    // The round changes under running parts, and they have to notice it on the next frame.
    game()->round = 1;
    frames(1);
    EXPECT_TRUE(of_type(2).empty()) << "freed at the first frame of round 1";
    EXPECT_TRUE(of_type(7).empty());
    EXPECT_EQ(vehicle->picture, 12);
    EXPECT_EQ(first_of(3)->active, 1);
    EXPECT_EQ(first_of(9)->active, 1);
    // A hundred more frames show that the doors do not come back and that the vehicle keeps
    // picture 12.
    frames(100);
    EXPECT_EQ(vehicle->picture, 12);
    EXPECT_TRUE(of_type(2).empty());
}

TEST_F(StageBack, StageFoursDoorsChangeOnTheVehiclesSecondPass) {
    KitStage stage = kit_stage_empty(4);
    // The x track: from 100 down to -100 over the travel (16 keys 100 frames apart).
    for (int i = 0; i < 16; ++i)
        kit_stage_floats(stage, 787 + i, {100.0f - 200.0f * float(i) / 15.0f});
    // Over the 1500 frames of a pass x falls by 200, so it goes below 0.77 at about travel frame
    // 745 and reaches -5 at about 788.
    kit_stage_add(stage, 1, 10, {0, 0, 0});
    kit_stage_add(stage, 8, 11, {0, 0, 0});
    kit_stage_add(stage, 9, 12, {0, 0, 0});
    start(stage);
    // The set-up and the wait of 240 frames come first, and the part of type 9 has to stay hidden
    // all that time.
    frames(2 + 240);
    ObjectView* nine = first_of(9);
    EXPECT_EQ(nine->active, 0);
    int frame = 0;
    // The frame limit ends the loop even if the vehicle never gets there; the check after it then
    // fails instead of the test hanging. One more frame gives the part its turn after the
    // crossing.
    while (first_of(1)->x > 0.77f && frame++ < 1500)
        frames(1);
    frames(1);
    EXPECT_EQ(nine->active, 1) << "shown once the vehicle passed 0.77";
    frames(1500 + 240 + 600); // the end of the first pass, the wait, the second pass to x <= -5
    std::vector<ObjectView*> doors = of_type(2);
    ASSERT_EQ(doors.size(), 4u);
    // Three doors take the pictures 13 to 15. The checks run long after -5 is passed, when the
    // fade out and the fade in are both over and the tint is back at full.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(doors[size_t(i)]->picture, 13 + i) << "faded out, changed and faded in";
    EXPECT_EQ(doors[0]->colour[0], 1.0f);
    EXPECT_EQ(doors[3]->active, 0) << "the fourth hides";
}

// ---------------------------------------------------------------- stage 7

TEST_F(StageBack, StageSevensRoundBoardShowsItsPicturesAndLoopsOverItsRows) {
    KitStage stage = kit_stage_empty(7);
    // Picture 100 + r names the row on show. Row 1 has a shake of 4 and row 2 the picture 78, the
    // two special cases checked below.
    for (int r = 0; r < 16; ++r)
        kit_stage_bytes(stage, 7692 + 4 * r, {r == 2 ? 78 : 100 + r, 2, r == 1 ? 4 : 0, 3});
    kit_stage_add(stage, 4, 10, {0.0f, 40.0f, 0.0f});
    start(stage);
    ObjectView* board = parts()[0];
    struct Seen {
        int picture;
        float y;
    };
    std::vector<Seen> seen;
    // The board's opening takes 264 frames: 120 on the round's picture, 6 on 83, 6 on 84, 120 on
    // 85 and 12 on 32. The 60 that follow show ten rows for six frames each, rows 1 to 10.
    for (int f = 0; f < 300 + 6 * 4; ++f) {
        frames(1);
        seen.push_back({board->picture, board->y});
    }
    EXPECT_EQ(seen[0].picture, 78);
    EXPECT_EQ(seen[119].picture, 78);
    EXPECT_EQ(seen[120].picture, 83);
    EXPECT_EQ(seen[126].picture, 84);
    EXPECT_EQ(seen[132].picture, 85);
    EXPECT_EQ(seen[252].picture, 32);
    EXPECT_EQ(seen[264].picture, 101) << "the rows from row 1 (the index advances first)";
    EXPECT_EQ(seen[270].picture, 78) << "row 2's 78 stands for the round's picture";
    EXPECT_EQ(seen[276].picture, 103);
    // Shakes of 8 with the first picture and with 85, and row 1's of 4.
    EXPECT_EQ(seen[0].y, 40.0f - 10.0f);
    // A shake swings ten units to either side of the home height on alternate frames, then ends
    // exactly at home, here on the frame with index 8.
    EXPECT_EQ(seen[1].y, 40.0f + 10.0f);
    EXPECT_EQ(seen[8].y, 40.0f);
    EXPECT_EQ(seen[132].y, 30.0f);
    EXPECT_EQ(seen[264].y, 30.0f);
    EXPECT_EQ(seen[268].y, 40.0f);

    // A new round starts it again, the rows going on where they were; picture 82 while
    // final_round is set, whatever the round.
    game()->round = 1;
    // The flag wins over the round: round 1 alone would give 79 by the run of 78 for round 0 and
    // 80 for round 2.
    game()->final_round = 1;
    frames(1);
    EXPECT_EQ(board->picture, 82);
    // The opening plays again in full, 264 frames. The row index was left at 10 and moves on
    // before it is used, hence row 11.
    frames(120 + 6 + 6 + 120 + 12);
    EXPECT_EQ(board->picture, 111) << "the rows go on from row 11";
    game()->final_round = 0;
    game()->round = 2;
    frames(1);
    EXPECT_EQ(board->picture, 80);
}

TEST_F(StageBack, StageSevensLightsAndShow) {
    KitStage stage = kit_stage_empty(7);
    kit_stage_add(stage, 1, 20, {0, 0, 0}, 2);
    kit_stage_add(stage, 1, 21, {0, 0, 0}, 0);
    kit_stage_add(stage, 2, 22, {0, 0, 0});
    kit_stage_add(stage, 3, 23, {0, 0, 0}, 1);
    kit_stage_add(stage, 3, 24, {0, 0, 0}, 0);
    kit_stage_add(stage, 6, 35, {0, 0, 0});
    kit_stage_add(stage, 9, 26, {0, 0, 0});
    start(stage);
    std::vector<ObjectView*> p = parts();
    // 0.2 is the level the two lights fall to. They start at 1.0, so the drop is 0.8, spread over
    // 1000 frames.
    for (int i = 0; i < 2; ++i)
        p[size_t(i)]->base_tint[0] = p[size_t(i)]->base_tint[1] = p[size_t(i)]->base_tint[2] = 0.2f;
    frames(2 + 600);
    EXPECT_EQ(clock()->event_a, 1);
    EXPECT_EQ(p[0]->colour[1], 1.0f);
    // A hundred frames of the fall bring the first light to 1 - 0.08 = 0.92, while the second is
    // still waiting for its own event.
    frames(100);
    EXPECT_NEAR(p[0]->colour[1], 1.0f - 0.8f * 100.0f / 1000.0f, 1e-4) << "byte 54 = 2 falls from event A 1";
    EXPECT_EQ(p[1]->colour[1], 1.0f) << "the others from event A 2";
    EXPECT_EQ(p[2]->colour[0], 1.0f);
    EXPECT_EQ(p[5]->picture, 25);
    // The first hundred frames reach event A 2 and the 500 after it are half of the fall: the
    // second light is at 0.6, midway from 1 to 0.2, and type 2 at 0.65, midway from 1 to 0.3.
    frames(100 + 500);
    EXPECT_EQ(clock()->event_a, 2);
    EXPECT_NEAR(p[1]->colour[1], 0.6f, 1e-3);
    EXPECT_NEAR(p[2]->colour[0], 0.65f, 1e-3);
    EXPECT_NEAR(p[5]->colour[1], 0.75f, 1e-3);
    EXPECT_EQ(p[3]->active, 1);
    EXPECT_EQ(p[4]->active, 0);
    EXPECT_EQ(p[6]->active, 0) << "the screens hidden in rounds 0-1";
    frames(500);
    EXPECT_EQ(clock()->event_a, 3);
    EXPECT_FLOAT_EQ(p[1]->colour[1], 0.2f);
    EXPECT_EQ(p[2]->colour[0], 0.3f);
    EXPECT_EQ(p[5]->picture, 35);
    // The list is read again here, because p still points at the part that has been freed. The one
    // left is the other type 3 part, hidden until now.
    EXPECT_EQ(of_type(3).size(), 1u) << "the part with byte 54 freed from event A 3";
    EXPECT_EQ(first_of(3)->active, 1);

    // The final round: type 2 freed, the screens slide in.
    game()->round = 2;
    // The clock is cleared so that the final round's show starts from its set-up and not from the
    // events already reached.
    memset(clock(), 0, sizeof(StageClock));
    frames(3);
    EXPECT_TRUE(of_type(2).empty());
    ObjectView* screen_part = first_of(9);
    EXPECT_EQ(screen_part->x, -2.0f * 49.0f) << "(50 - 1) x -2 for an even byte 54";
}

TEST_F(StageBack, StageSevensShowSlidesInAndTakesItsPlaces) {
    KitStage stage = kit_stage_empty(7);
    // Each pair is a picture and a type: two children of type 14, made by the crane.
    kit_stage_bytes(stage, 8100, {90, 14, 91, 14});
    kit_stage_i16(stage, 4054, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15});
    // The part of type 10 has byte 54 = 2, so its entry is the third in each table, hence the 4 x
    // 2 and 12 x 2. The byte after the threshold picks the turn, row 1 with 45 degrees.
    kit_stage_bytes(stage, 7980 + 4 * 2, {0x80, 1, 0}); // -128, below any scroll here: row 7788 + 24
    kit_stage_row(stage, 7788 + 12 * 2, 300.0f, 1.0f, 2.0f);
    kit_stage_row(stage, 7932 + 12 * 1, 0.0f, 45.0f, 0.0f);
    kit_stage_add(stage, 5, 10, {0, 0, 0}, 0, 0, 5);
    kit_stage_add(stage, 7, 11, {100.0f, 0, 0}, 1);
    kit_stage_add(stage, 8, 12, {100.0f, 0, 0}, 0);
    kit_stage_add(stage, 10, 13, {0, 0, 0}, 2);
    kit_stage_add(stage, 11, 14, {100.0f, 0, 0}, 3);
    kit_stage_add(stage, 12, 15, {100.0f, 0, 0}, 0);
    kit_stage_add(stage, 15, 16, {0, 0, 0});
    start(stage);
    const std::vector<ObjectView*> p = parts();
    frames(3);
    EXPECT_EQ(p[6]->colour[1], 0.5f) << "type 15 at 0.5 in the first rounds";
    EXPECT_EQ(p[3]->active, 0) << "the crowd hidden in the first rounds";
    // The show belongs to the later rounds, so the round is set and the clock cleared together.
    // Three frames then bring the counter to 1, the first step of the slide.
    game()->round = 2;
    memset(clock(), 0, sizeof(StageClock));
    frames(3); // the show's first step: the clock's counter at 1
    // A slide starts 50 steps from home. With one done, 49 steps of 2 are left, which puts the
    // part at 198, or at 2 on the other side.
    EXPECT_EQ(p[1]->x, 100.0f + 49.0f * 2.0f) << "an odd byte 54 slides from the right";
    EXPECT_EQ(p[1]->draw_flags, 1u);
    EXPECT_EQ(p[2]->x, 100.0f - 49.0f * 2.0f);
    EXPECT_EQ(p[2]->draw_flags, 0x401u);
    EXPECT_EQ(p[2]->colour[1], 0.5f);
    EXPECT_EQ(p[4]->x, 100.0f + 49.0f * 2.0f) << "4 x (3 / 3) - 2";
    EXPECT_EQ(p[3]->draw_group, 1) << "the crowd's side byte below the scroll";
    EXPECT_EQ(of_type(14).size(), 2u) << "the crane's two children";
    EXPECT_EQ(p[5]->draw_flags, 7u);
    EXPECT_EQ(p[0]->active, 0);
    screen()->scroll = 0;
    // These are the 49 steps left over. The parts must stand exactly on their home x, and their
    // draw flags lose the moving bit on the same frame.
    frames(49);
    EXPECT_EQ(clock()->event_b, 2);
    EXPECT_EQ(p[1]->x, 100.0f);
    EXPECT_EQ(p[1]->draw_flags, 0u) << "at home when event B reaches 2";
    EXPECT_EQ(p[2]->draw_flags, 0x400u);
    EXPECT_EQ(p[3]->x, 300.0f) << "its side's row";
    EXPECT_EQ(p[3]->rotation[1], 45.0f);
    EXPECT_EQ(p[3]->draw_flags, 15u | 0x10u);
    EXPECT_EQ(p[3]->picture, 13 + 3) << "its step from byte 53 mod 8";
    frames(40);
    EXPECT_EQ(clock()->event_b, 3);
    // Event B 3 starts the part's own timer and does not show it directly; it is still hidden here
    // and appears within the next five frames.
    EXPECT_EQ(p[0]->active, 0) << "its timer runs out after event B 3";
    frames(5);
    EXPECT_EQ(p[0]->active, 1);
    EXPECT_EQ(p[0]->rotation[0], 160.0f);
    EXPECT_EQ(p[0]->draw_flags, 3u);
    frames(20);
    // The tint climbs from 0.5 to 1 as the clock's second value goes from 0 to 12, so the expected
    // number is worked out from the clock instead of being fixed.
    EXPECT_NEAR(p[2]->colour[1], 0.5f + float(clock()->second) * 0.5f / 12.0f, 1e-5);
    // Side 0's team moves on: the marker of byte 54 3 switches once.
    fighter(0)->team_current = 1;
    frames(1);
    EXPECT_EQ(p[4]->picture, 15);
    frames(5);
    EXPECT_EQ(p[4]->picture, 15);
    frames(48);
    EXPECT_EQ(clock()->event_b, 4);
    EXPECT_EQ(p[2]->draw_flags, 0u);
    EXPECT_EQ(p[2]->colour[1], 1.0f);
}

// ---------------------------------------------------------------- stage 8

TEST_F(StageBack, StageEightsRainRestartsAndKeepsToPicturesOneToFive) {
    KitStage stage = kit_stage_empty(8);
    // Falling 2 a frame, this drop is at -41 after one frame, below the limit, so the restart is
    // seen on the second.
    kit_stage_add(stage, 1, 0, {7.0f, -39.0f, 0.0f});
    // The 39 others start with pictures such as 7, 14 and 21. The set collected below holds 1 to 5
    // alone, so the starting byte does not get through to the screen.
    for (int p = 1; p < 40; ++p)
        kit_stage_add(stage, 1, uint8_t(p * 7), {0.0f, 30.0f, 0.0f});
    start(stage);
    ObjectView* drop = parts()[0];
    frames(1);
    EXPECT_EQ(drop->y, -41.0f);
    EXPECT_NEAR(drop->x, 7.1f, 1e-4);
    frames(1);
    EXPECT_EQ(drop->y, 38.0f) << "from 40, with that frame's fall";
    // Two frames of drift from 7.0 would give 7.2. The restart goes back to the home x and then
    // adds one frame's 0.1.
    EXPECT_NEAR(drop->x, 7.1f, 1e-4) << "its home x, and the drift";
    std::set<int> pictures;
    // From y 30 a drop needs about 35 frames to fall out of view, so in 60 each of them restarts
    // at least once and the restart's choice of picture is covered as well.
    for (int f = 0; f < 60; ++f) {
        frames(1);
        for (const ObjectView* o : parts()) {
            pictures.insert(o->picture);
            EXPECT_EQ(o->colour[0], 0.2f);
            EXPECT_TRUE(o->draw_flags & 0x20u);
        }
    }
    EXPECT_EQ(pictures, (std::set<int>{1, 2, 3, 4, 5}));
}

TEST_F(StageBack, StageEightsFlashAndLightning) {
    KitStage stage = kit_stage_empty(8);
    // Each entry holds its own index, so the place chosen for a flash can be told from the x of
    // the lightning.
    for (int n = 0; n < 16; ++n)
        kit_stage_bytes(stage, 8200 + n, {n});
    // One row of pictures serves byte 54 = 0 and the next serves 1. The 0 in the third position is
    // deliberate: it stands for a frame without lightning.
    kit_stage_bytes(stage, 8176, {60, 61, 0, 62, 63, 64, 65, 66});
    kit_stage_bytes(stage, 8184, {70, 71, 72, 73, 74, 75, 76, 77});
    kit_stage_add(stage, 2, 10, {0, 0, 0});
    kit_stage_add(stage, 4, 20, {0, 0, 0});
    kit_stage_add(stage, 5, 0, {0, 0, 0}, 0);
    kit_stage_add(stage, 5, 0, {0, 0, 0}, 1);
    kit_stage_add(stage, 7, 30, {0, 0, 0}, 3);
    start(stage);
    const std::vector<ObjectView*> p = parts();
    // This stops one frame before the flash, with every part still in its idle state.
    frames(2 + 359);
    EXPECT_EQ(p[2]->active, 0) << "idle";
    EXPECT_EQ(p[1]->picture, 20);
    EXPECT_EQ(p[4]->colour[1], 0.4f);
    // The scenery has a pair of random bytes of its own. The pair is copied here and the fight's
    // draws are marked, so that the test can tell which of the two the flash uses: the pair must
    // change and the fight's count must stay at 0.
    uint8_t pair[2];
    memcpy(pair, gmem_match_entry_word(), 2);
    const uint16_t mark = random_mark();
    frames(1); // the flash begins
    EXPECT_EQ(p[0]->colour[1], 0.1f);
    EXPECT_EQ(p[1]->picture, 21);
    EXPECT_EQ(p[2]->x, float((1 - 5) * 15)) << "place 1";
    EXPECT_EQ(p[2]->active, 1) << "byte 54 = 0 shows at an odd place";
    EXPECT_EQ(p[2]->picture, 60);
    EXPECT_EQ(p[3]->active, 0);
    // One picture is shown a frame: 60, then 61, then the 0 that hides the part.
    frames(2);
    EXPECT_EQ(p[2]->active, 0) << "a picture byte of 0 hides";
    EXPECT_EQ(draws_since(mark), 0) << "the scenery's own pair only";
    EXPECT_NE(memcmp(pair, gmem_match_entry_word(), 2), 0);
    frames(16);
    EXPECT_EQ(p[0]->colour[1], 1.0f) << "the flash over";
    EXPECT_EQ(p[2]->active, 0);
}

} // namespace

namespace {

// A place of game memory the stage tests leave to themselves, for key tracks a table points at.
uint8_t* scratch(uint32_t offset) {
    // Tracks and lists are placed by offset from one spot. Callers have to keep their ranges
    // apart, as nothing here checks for overlap.
    return gmem_base() + gmem_load_spots[GREF_UNPACK_SCRATCH_SPOT].place + offset;
}

// Host pointers to key tracks {i16 value, i16 frame} put into a table of pointers.
void put_tracks(const char* table, const std::vector<std::vector<int16_t>>& tracks, uint32_t at) {
    std::vector<uint8_t> bytes = kit_table_bytes(table);
    // The loop ends with the tracks or with the table, whichever is shorter, at eight bytes a
    // pointer. Later entries of the table keep their old pointers.
    for (size_t i = 0; i < tracks.size() && 8 * (i + 1) <= bytes.size(); ++i) {
        // A track has 0x100 bytes to itself, room for 64 keys of four bytes. A longer one would
        // run into the next.
        uint8_t* keys = scratch(at + 0x100 * uint32_t(i));
        memcpy(keys, tracks[i].data(), 2 * tracks[i].size());
        // What goes into the table is the address itself, so the pointer variable is copied and
        // not the keys it points at.
        memcpy(bytes.data() + 8 * i, &keys, 8);
    }
    kit_fill_table(table, bytes.data(), bytes.size());
}

// ---------------------------------------------------------------- stages 1, 3, 6 and 9

TEST_F(StageBack, StageOnesPartsTurnWithTheClocksAngleOrbitAndFollowTheScroll) {
    KitStage stage = kit_stage_empty(1);
    // The float is at offset 2 because the part that uses it, type 5, has byte 54 = 2.
    kit_stage_floats(stage, 369 + 2, {8.0f});
    kit_stage_add(stage, 1, 10, {0, 0, 0});
    kit_stage_add(stage, 2, 11, {0, 0, 0}, 3);
    kit_stage_add(stage, 3, 20, {0.0f, 5.0f, -100.0f});
    kit_stage_add(stage, 4, 30, {0, 0, 0});
    kit_stage_add(stage, 5, 12, {10.0f, 0, 0}, 2);
    start(stage);
    screen()->scroll = 50;
    screen()->scroll_right = 200;
    const std::vector<ObjectView*> p = parts();
    // The clock needs two frames before it runs, so it has 100 steps behind it, while the parts'
    // own timers, starting at 0, stand at 101. The angle is 100 x 0.1318 = 13.18 degrees.
    frames(2 + 100);
    const float a = clock()->distance;
    EXPECT_NEAR(a, 100 * 0.1318359375f, 1e-3);
    EXPECT_EQ(p[0]->rotation[1], a);
    EXPECT_EQ(p[0]->draw_flags, 4u);
    EXPECT_FLOAT_EQ(p[1]->rotation[1], 3.0f * 101.0f * 0.1f) << "byte 54 x t x 0.1";
    EXPECT_EQ(p[2]->draw_flags, 0x101u);
    EXPECT_NEAR(p[2]->x * p[2]->x + p[2]->z * p[2]->z, 100.0f * 100.0f, 1.0f) << "on its circle";
    // The radius is the distance of the home place from the centre, 100. At -13.18 degrees x is
    // about -22.8.
    EXPECT_NEAR(p[2]->x, 100.0f * sinf(-a * 3.14159265f / 180.0f), 0.05f);
    EXPECT_EQ(p[2]->picture, 20 + 101 % 48 / 8);
    EXPECT_EQ(p[3]->picture, 30 + 101 % 48 / 8);
    // The scroll is a quarter of its limit of 200, so the part moves a quarter of 8: x = 12.
    EXPECT_EQ(p[4]->x, 10.0f + 50.0f / 200.0f * 8.0f);
}

TEST_F(StageBack, StageThreesPartsFollowTheSpeedAndTheDisplayTheFight) {
    KitStage stage = kit_stage_empty(3);
    kit_stage_bytes(stage, 3032, {0, 5, 9, 2, 7, 3});
    kit_stage_i16(stage, 1482, {10, 20, 30, 40});
    kit_stage_row(stage, 2996, 0.0f, 0.5f, 1.0f);
    kit_stage_add(stage, 4, 40, {0, 0, 0}, 3);
    kit_stage_add(stage, 5, 50, {0, 0, 0});
    kit_stage_add(stage, 6, 60, {5.0f, 0, 0}, 2);
    kit_stage_add(stage, 2, 70, {0, 0, 0});
    kit_stage_add(stage, 3, 71, {0, 0, 0});
    start(stage);
    // The step times below depend on the shipped speeds, which the empty stage does not have. The
    // reset brings them back, 32 bytes at 176 are copied into the fixture's data, and the stage is
    // put again with its parts made anew.
    kit_image_reset(); // the shipped speeds
    std::vector<uint8_t> data = stage.data;
    memcpy(data.data() + 176, kit_table_bytes("stage_data").data() + 176, 32);
    kit_fill_table("stage_data", data.data(), data.size());
    kit_put_stage([&] {
        KitStage s = stage;
        s.data = data;
        return s;
    }());
    stage_spawn_effects();
    const std::vector<ObjectView*> p = parts();
    screen()->scroll = 100;
    screen()->scroll_left = -300;
    // At speed 2 a step lasts 12 frames, so 48 running frames are four steps. The first book has
    // three pictures, 4 mod 3 = 1, while the second reads position 4 of its six, which is 7.
    frames(2 + 12 * 4);
    EXPECT_EQ(clock()->second, 2);
    EXPECT_EQ(p[0]->picture, 40 + 4 % 3) << "a step every 12 frames at speed 2, wrapping at 3";
    EXPECT_EQ(p[1]->picture, 50 + 7) << "step 4 of the six";
    // The scroll is 400 past its left limit, and 400 / 20 + 5 = 25.
    EXPECT_EQ(p[2]->whole_x, int16_t((100 + 300) / 20 + 5));
    EXPECT_EQ(p[2]->draw_flags, 1u);
    EXPECT_EQ(p[4]->draw_flags, 13u);
    EXPECT_FLOAT_EQ(p[4]->rotation[1], -clock()->distance / 60.0f);
    // The light: white outside its arc, the row's colour on its hold (h 10-20 past s).
    clock()->distance = 250.0f; // h = 25 - 10 = 15
    frames(1);
    // The row's first two numbers, 0 and 0.5, appear in colour[1] and colour[2]; colour[0] is not
    // one of the three the row sets.
    EXPECT_NEAR(p[3]->colour[1], 0.0f, 1e-3);
    EXPECT_NEAR(p[3]->colour[2], 0.5f, 1e-3);
    clock()->distance = 900.0f; // h = 80: past e
    frames(1);
    EXPECT_FLOAT_EQ(p[3]->colour[1], 1.0f);
    // The display: hidden while the clock is held; in a finish with a super flash, tinted, or
    // hidden for a fighter with the meter style.
    game()->clock_hold = 1;
    frames(1);
    EXPECT_EQ(p[2]->active, 0);
    game()->clock_hold = 0;
    game()->finish_effect = 1;
    fighter(1)->super_flash = 1;
    frames(1);
    EXPECT_EQ(p[2]->active, 1);
    EXPECT_EQ(p[2]->draw_flags, 0x401u);
    EXPECT_EQ(p[2]->colour[2], 0.0f);
    fighter(1)->tavrik_style_meter = 1;
    frames(1);
    EXPECT_EQ(p[2]->active, 0);
}

TEST_F(StageBack, StageSixsCraftFliesItsTracksAndItsTurningPartsMakeTheirChildren) {
    KitStage stage = kit_stage_empty(6);
    // Each pair is a picture and a type. The turning part makes its children from the first three
    // rows, so the type 6 of the fourth row must not appear.
    kit_stage_bytes(stage, 5832, {31, 4, 32, 5, 33, 4, 34, 6});
    kit_stage_bytes(stage, 6216, {2, 2, 2, 2, 2, 2, 2});
    kit_stage_row(stage, 6224, 1.0f, 2.0f, 3.0f);
    kit_stage_add(stage, 1, 10, {0, 0, 0});
    kit_stage_add(stage, 2, 20, {0, 0, 0});
    kit_stage_add(stage, 3, 40, {0, 0, 0});
    kit_stage_add(stage, 7, 50, {0, 0, 0});
    start(stage);
    // The craft's seven tracks: value 0 at frame 0 to 1600 at frame 1600 (x: 0 to 160 over
    // 1600 frames in sixteenths), scale 16 (1.0).
    std::vector<std::vector<int16_t>> tracks(7, std::vector<int16_t>{0, 0, 1600, 1600});
    // Scale is stored in sixteenths, so 16 at both ends holds the craft at its full size for the
    // whole track.
    tracks[6] = {16, 0, 16, 1600};
    // The pointers go in before the first frame, the first time that the craft reads its tracks.
    put_tracks("ny_tracks", tracks, 0);
    frames(1);
    EXPECT_EQ(of_type(4).size(), 3u) << "the turning part's rows 0 and 2, the craft's first child";
    EXPECT_EQ(of_type(5).size(), 2u) << "row 1's, and the craft's second child";
    EXPECT_EQ(of_type(6).size(), 0u);
    const ObjectView* craft = first_of(3);
    // 800 frames in all put the craft at time 799. Value and frame are equal on these tracks, and
    // a sixteenth of 799 is 49.9375.
    frames(799);
    EXPECT_EQ(craft->x, 799.0f / 16.0f);
    EXPECT_FLOAT_EQ(craft->rotation[0], 799.0f * 1440.0f / 65536.0f);
    EXPECT_EQ(craft->scale[1], 1.0f);
    // The sign's flicker: 8 frames each of its two pictures for 32 frames every 300.
    const ObjectView* sign = first_of(2);
    std::vector<int> seen;
    for (int f = 0; f < 300; ++f) {
        frames(1);
        seen.push_back(sign->picture - 20);
    }
    // The loop above begins at frame 800, which is 200 into a cycle of 300, so the next flicker
    // starts at index 100.
    const int start_at = (800 % 300 == 0) ? 0 : 300 - 800 % 300;
    for (int f = 0; f < 300; ++f) {
        // Adding 300 before the remainder keeps t from going negative for indices before the
        // flicker. Index 108 gives t = 8, the second picture; index 132 gives 32, the rest.
        const int t = (f + 300 - start_at) % 300;
        EXPECT_EQ(seen[size_t(f)], t < 32 ? (t / 8) % 2 : 0) << f;
    }
    const ObjectView* seven = first_of(7);
    EXPECT_EQ(seven->x, 21.0f);
    float model_floats[2];
    // The part writes into the model's own bytes, so the result is read there and not from the
    // object. A copy avoids relying on the alignment of byte 12.
    memcpy(model_floats, kit_stage_model(50) + 12, 8);
    EXPECT_EQ(model_floats[0], 2.0f) << "the model's two floats at byte 12 set";
    EXPECT_EQ(model_floats[1], 0.0f);
}

TEST_F(StageBack, StageNinesBobsFlipbooksAndPulse) {
    KitStage stage = kit_stage_empty(9);
    kit_stage_floats(stage, 2111, {0.0f, 1.0f, 2.0f, 1.0f});
    kit_stage_add(stage, 5, 10, {0.0f, 20.0f, 0.0f});
    const int flip = kit_stage_add(stage, 3, 30, {0, 0, 0}, 4);
    kit_stage_add(stage, 1, 40, {0, 0, 0});
    // The scale row goes by the part's place index and not by its type or order, so the index is
    // taken from the part that kit_stage_add has just made.
    kit_stage_row(stage, 8228 + 12 * stage.parts[size_t(flip)].place, 2.0f, 3.0f, 4.0f);
    start(stage);
    const std::vector<ObjectView*> p = parts();
    // Eleven frames put the timers at 10. Keys four frames apart make that half way from key 2 to
    // key 3, so between 2 and 1.
    frames(2 + 9);
    EXPECT_FLOAT_EQ(p[0]->y, 20.0f + 1.5f) << "frame 10: key 2 blended a half towards key 3";
    EXPECT_EQ(p[1]->draw_flags, 0x11u);
    EXPECT_EQ(p[1]->scale[1], 3.0f) << "the scale row of its place index";
    EXPECT_EQ(p[1]->picture, 30 + 10 / 4);
    EXPECT_TRUE(p[2]->draw_flags & 0x4000u);
    EXPECT_FLOAT_EQ(p[2]->scroll_u, 0.0005f * 10.0f);
    EXPECT_NEAR(p[2]->colour[1], sinf(4.0f * 10.0f * 3.14159265f / 180.0f) * 0.25f + 0.75f, 1e-3);
    frames(362 - 11); // the clock's 360th running frame: the flash
    ASSERT_GT(clock()->event_a, 0);
    // The timer has already moved on for the next frame, so one is taken off. Adding 15 does that
    // within the loop of 16 without passing below zero.
    const int32_t t = (p[0]->second_timer + 15) % 16;
    const float keys[4] = {0.0f, 1.0f, 2.0f, 1.0f};
    // The same blend as the part's, with the key after the last being the first: t = 14 lies half
    // way from 1 to 0 and gives 0.5.
    const float v = keys[t / 4] + (keys[(t / 4 + 1) % 4] - keys[t / 4]) / 4.0f * float(t % 4);
    EXPECT_FLOAT_EQ(p[0]->y, 20.0f + 4.0f * v) << "four times as far during a flash";
}

// ---------------------------------------------------------------- stage 2

TEST_F(StageBack, StageTwosVehicleSetsTheMaskThatItsPiecesAnswer) {
    KitStage stage = kit_stage_empty(2);
    kit_stage_bytes(stage, 1936, {2, 2, 2, 2, 2});
    kit_stage_i16(stage, 1368, {10});
    // Five frames of life for a puff, which bounds how many can be there at once when a new one
    // comes every frame.
    kit_stage_i16(stage, 1412 + 21, {5}); // the puffs' length by their picture
    kit_stage_i16(stage, 1460, {0, 1, 2, 3, 4, 5, 6, 7});
    kit_stage_add(stage, 4, 10, {0, 0, 0});
    kit_stage_add(stage, 3, 60, {0, 0, 0}, 2);
    kit_stage_add(stage, 11, 70, {0, 0, 0});
    kit_stage_add(stage, 2, 80, {0, 0, 0});
    start(stage);
    put_tracks("nairobi_tracks_0", std::vector<std::vector<int16_t>>(5, {0, 0, 2000, 2000}), 0);
    // The puff frames: 20, 21, ... 29; puffs 7 and 8 (frames 27 and 28) set the mask bit.
    std::vector<int16_t> frames_list;
    for (int i = 0; i < 10; ++i)
        frames_list.push_back(int16_t(20 + i));
    // The list lies at 0x2000, well above the five tracks, which end before 0x500.
    uint8_t* list = scratch(0x2000);
    memcpy(list, frames_list.data(), 20);
    std::vector<uint8_t> puffs = kit_table_bytes("nairobi_puffs");
    memcpy(puffs.data(), &list, 8);
    kit_fill_table("nairobi_puffs", puffs.data(), puffs.size());
    frames(1);
    EXPECT_EQ(of_type(7).size(), 1u);
    EXPECT_EQ(of_type(5).size(), 2u);
    EXPECT_EQ(first_of(3)->active, 0) << "waiting for the mask";
    // 27 frames are done, so the vehicle is at time 26, and puffs 0 to 6 have come at 20 to 26.
    // The bit belongs to puff 7 and must still be clear.
    frames(26);
    EXPECT_EQ(gmem_object_link()[0], 0);
    EXPECT_GE(of_type(8).size(), 1u) << "puffs from frame 20";
    EXPECT_LE(of_type(8).size(), 6u) << "each freed after its five frames";
    frames(1);
    EXPECT_EQ(gmem_object_link()[0], 1) << "puff 7 sets variant 0's bit";
    // One frame later the waiting parts are seen to have started, both on their first picture.
    frames(1);
    EXPECT_EQ(first_of(3)->active, 1);
    EXPECT_EQ(first_of(3)->picture, 60);
    EXPECT_EQ(first_of(11)->picture, 70);
    frames(1);
    EXPECT_EQ(gmem_object_link()[0], 0) << "puff 9 clears it";
    // The bit is clear again by now, yet the part plays on: the mask starts a run but does not
    // keep it going. At time 31, with 27 as its first frame, it has gone 4 / 2 = 2 pictures on.
    frames(2);
    EXPECT_EQ(first_of(3)->picture, 62) << "byte 54 frames a picture: its fifth frame";
    const ObjectView* vehicle = first_of(4);
    // Value equals frame on this track too. At time 31 the scale is 0.0155 above its base of 0.28,
    // and the height is 31 sixteenths.
    EXPECT_FLOAT_EQ(vehicle->scale[0], float(31) / 2000.0f + 0.28f);
    EXPECT_EQ(vehicle->y, 31.0f / 16.0f);
    frames(20);
    EXPECT_TRUE(of_type(8).empty()) << "every puff faded and freed";
    // The flash: hidden until frame 1132, then 80 frames of the texture's slide.
    frames(1132 - 52); // the flash's timer at 1131
    const ObjectView* flash = first_of(2);
    EXPECT_EQ(flash->active, 0);
    frames(1);
    EXPECT_EQ(flash->active, 1);
    EXPECT_FLOAT_EQ(flash->scroll_v, 0.0f);
    // Half of the 80 frames moves the texture by half of -0.75, which is -0.375.
    frames(40);
    EXPECT_FLOAT_EQ(flash->scroll_v, 40.0f * -0.75f / 80.0f);
    frames(40);
    EXPECT_EQ(flash->active, 0);
}

// ---------------------------------------------------------------- stage 5

TEST_F(StageBack, StageFivesStructureRisesAfterTheCountdownAndItsPartsFollowIt) {
    KitStage stage = kit_stage_empty(5);
    // The pictures run from 60 and the second byte alternates, so that some of the parts made from
    // these rows go away after the rise and others stay.
    for (int i = 0; i < 10; ++i)
        kit_stage_bytes(stage, 3848 + 2 * i, {60 + i, i % 2});
    // The slider's start and its home, in that order. It must end at x 10 and z 5.
    kit_stage_row(stage, 3868, 100.0f, 0.0f, 50.0f);
    kit_stage_row(stage, 3880, 10.0f, 0.0f, 5.0f);
    kit_stage_bytes(stage, 5484, {1, 1, 0});
    kit_stage_i32(stage, 943, {32, 32, 32});
    kit_stage_add(stage, 0, 1, {0, 0, 0});
    kit_stage_add(stage, 0, 2, {0, 0, 0});
    // The start at z -1020 sets the length of the rise: one unit a frame, 1020 frames to reach 0.
    kit_stage_add(stage, 1, 3, {0.0f, 0.0f, -1020.0f});
    start(stage);
    // With RULE_SIDE_POOL set the scenery's shakes would change nothing and both checks of
    // shake_kind below would fail. TearDown puts the rule back.
    for (uint32_t rules : {uint32_t(RULES_ORDINARY & ~RULE_SIDE_POOL)})
        port_rules = rules;
    screen()->shake_kind = STAGE_SHAKE_NONE;
    // One frame is enough for the structure to make all of its parts, so the counts below also
    // guard the number each kind has.
    frames(1);
    ObjectView* s = first_of(1);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->scale[0], 0.1f);
    EXPECT_EQ(of_type(2).size(), 9u);
    EXPECT_EQ(of_type(5).size(), 1u);
    EXPECT_EQ(of_type(3).size(), 1u);
    EXPECT_EQ(of_type(4).size(), 2u);
    EXPECT_EQ(of_type(6).size(), 10u);
    EXPECT_EQ(of_type(7).size(), 24u);
    EXPECT_EQ(of_type(8).size(), 3u);
    EXPECT_EQ(of_type(13).size(), 2u);
    // 1203 frames are done after this and the structure still waits. The next frame is both the
    // end of the countdown and the first of the rise.
    frames(1202); // the clock's set-up, wait, start of the countdown and 1200 of its frames
    EXPECT_EQ(s->substate, 1) << "the countdown's last frame";
    frames(1);
    EXPECT_EQ(clock()->event_a, 2);
    EXPECT_EQ(s->substate, 2);
    EXPECT_EQ(screen()->shake_kind, 4) << "the scenery shakes (the rule clear)";
    // One frame of the rise is done and these are 364 more. The one after them is number 366,
    // which leaves 1020 - 366 = 654 and starts the second shake.
    frames(1020 - 654 - 2); // the rise's first frame was the countdown's end
    EXPECT_EQ(s->substate, 2);
    frames(1);
    EXPECT_EQ(s->substate, 3) << "654 frames left: the second shake";
    EXPECT_EQ(screen()->shake_kind, 5);
    // The state holds through 653 of the last 654 frames. On the final one the structure is at
    // full scale and at z 0 exactly.
    frames(653);
    EXPECT_EQ(s->substate, 3);
    frames(1);
    EXPECT_EQ(s->substate, 4);
    EXPECT_EQ(s->scale[0], 1.0f);
    EXPECT_EQ(s->z, 0.0f);
    frames(2);
    // Of the nine, five have a second byte of 0 and stay; the four with 1 are gone.
    EXPECT_EQ(of_type(2).size(), 5u) << "those with byte 53 set hid and were freed";
    EXPECT_EQ(of_type(13).size(), 1u);
    EXPECT_EQ(of_type(9).size(), 4u) << "the turning piece's pieces";
    EXPECT_EQ(of_type(10).size(), 4u);
    EXPECT_EQ(first_of(5)->picture, 5);
    frames(240);
    // The part is looked up again after the parts around it have been freed and added, so the
    // pointer is a current one.
    ObjectView* slider = first_of(3);
    EXPECT_EQ(slider->x, 10.0f) << "slid home over 240 frames";
    EXPECT_EQ(slider->z, 5.0f);
    EXPECT_EQ(of_type(16).size(), 2u);
    frames(120);
    // Each group makes one part, and the two groups whose byte is 1 make a second: 3 + 2 = 5.
    EXPECT_EQ(of_type(11).size(), 5u) << "three groups, two with a second part";
    EXPECT_EQ(of_type(14).size(), 3u);
    EXPECT_EQ(of_type(12).size(), 2u) << "the carried pieces of groups 0 and 1";
    EXPECT_EQ(first_of(9)->picture, 52);
    std::vector<int> pictures;
    for (const ObjectView* o : of_type(9))
        pictures.push_back(o->picture);
    EXPECT_EQ(pictures, (std::vector<int>{52, 53, 54, 55})) << "56 and 57 became 54 and 55";
    // The pivots are on the list to carry other pieces and are not drawn themselves.
    for (const ObjectView* pivot : of_type(14))
        EXPECT_EQ(pivot->active, 0);
}

} // namespace

namespace {

// One behaviour a row: a stage with its parts, frames run, and what the parts then show.
struct BehaviourCase {
    const char* name;
    int stage;
    void (*build)(KitStage& stage);
    // It runs once the parts exist, which lets a case set the mask, the clock or the scroll
    // without the stage's start overwriting it.
    void (*before)(void); // after the parts are made, before the frames (null: nothing)
    int frames;
    // The parts are read from the list after the frames, so children made on the way are included.
    // Being plain function pointers, these can hold lambdas that capture nothing.
    void (*check)(const std::vector<ObjectView*>& parts);
};

// A free function of its own, since the helpers of StageBack are protected and the table of cases
// stands outside that class.
std::vector<ObjectView*> list_seven(void) {
    std::vector<ObjectView*> out;
    for (Object* o : kit_stage_parts())
        out.push_back(view(o));
    return out;
}

// Key i holds step x i, so a value seen in a part can be read back as a key and the fraction to
// the next.
void keys_rising(KitStage& s, int32_t first, int n, float step) {
    for (int i = 0; i < n; ++i)
        kit_stage_floats(s, first + i, {step * float(i)});
}

// In the plain cases the first frame is time 0, so a count of n leaves the parts at time n - 1: 17
// frames for time 16. Cases with a wait or a set-up add those frames in front.
const BehaviourCase BEHAVIOURS[] = {
    {"stage 0 type 5: the longer swing, 54 above home", 0,
     [](KitStage& s) {
         keys_rising(s, 162, 22, 1.0f);
         // The turn uses twice the step of the height, so the two tracks cannot be mistaken for
         // each other: key 2 is 2 in one and 4 in the other.
         keys_rising(s, 140, 22, 2.0f);
         kit_stage_add(s, 5, 10, {0.0f, 6.0f, 0.0f});
     },
     nullptr, 17,
     [](const std::vector<ObjectView*>& p) {
         EXPECT_EQ(p[0]->y, 6.0f + 54.0f + 2.0f) << "frame 16: key 2 of 22, 8 apart";
         EXPECT_EQ(p[0]->rotation[0], 4.0f);
         EXPECT_EQ(p[0]->draw_flags, 7u);
     }},
    {"stage 2 type 1: a slow drift over 15000 frames", 2,
     [](KitStage& s) {
         kit_stage_add(s, 1, 10, {0.0f, 100.0f, 50.0f});
     },
     nullptr, 1501,
     [](const std::vector<ObjectView*>& p) {
         // A tenth of the way down: 6.073 off the height and 173.89 off z, which takes z from 50
         // to -123.89.
         EXPECT_FLOAT_EQ(p[0]->y, 100.0f - 1500.0f * 60.73f / 15000.0f);
         EXPECT_FLOAT_EQ(p[0]->z, 50.0f - 1500.0f * 1738.9f / 15000.0f);
     }},
    {"stage 2 type 10: the z scale pulse, forwards and backwards", 2,
     [](KitStage& s) {
         keys_rising(s, 714, 16, 1.0f);
         // Byte 54 picks the direction. Both parts share one track, with 1 running it forwards and
         // 0 backwards.
         kit_stage_add(s, 10, 10, {0, 0, 0}, 1);
         kit_stage_add(s, 10, 11, {0, 0, 0}, 0);
     },
     nullptr, 33,
     [](const std::vector<ObjectView*>& p) {
         EXPECT_EQ(p[0]->scale[2], 2.0f) << "frame 32: key 2";
         EXPECT_EQ(p[1]->scale[2], 13.0f) << "run backwards: from key 15 down, frame 32 at key 13";
         EXPECT_TRUE(p[0]->draw_flags & 0x10u);
     }},
    {"stage 2 type 6: the lamp swings while the mask is set", 2,
     [](KitStage& s) {
         // The lamp's byte 54 of 2 answers to the value 2 in the mask, set before the frames; the
         // swing goes to two axes at once.
         kit_stage_floats(s, 697, {0.0f, 10.0f, 20.0f});
         kit_stage_add(s, 6, 10, {0, 0, 0}, 2);
     },
     [] { gmem_object_link()[0] = 2; }, 4,
     [](const std::vector<ObjectView*>& p) {
         EXPECT_EQ(p[0]->rotation[0], 15.0f) << "frame 3: key 1 halfway to key 2 (2 frames a key)";
         EXPECT_EQ(p[0]->rotation[2], 15.0f);
     }},
    {"stage 4 type 1: the vehicle's travel after its wait", 4,
     [](KitStage& s) {
         // x rises by 10 a key and z falls by 5. Keys are 100 frames apart, so travel frame 150
         // gives 15 and -7.5.
         keys_rising(s, 787, 16, 10.0f);
         keys_rising(s, 803, 16, -5.0f);
         kit_stage_add(s, 1, 10, {0, 0, 0});
     },
     nullptr, 240 + 151, // its set-up frame is the wait's first
     [](const std::vector<ObjectView*>& p) {
         EXPECT_EQ(p[0]->x, 15.0f) << "travel frame 150: halfway from key 1 to key 2";
         EXPECT_EQ(p[0]->z, -7.5f);
         EXPECT_EQ(p[0]->picture, 10);
     }},
    {"stage 5 type 8: slides home over 340 frames once the rise begins, then bobs", 5,
     [](KitStage& s) {
         kit_stage_row(s, 4804, 100.0f, 0.0f, 0.0f);
         kit_stage_row(s, 4804 + 12, 20.0f, 0.0f, 0.0f);
         kit_stage_floats(s, 882, {0, 3, 0, 0, 0, 0, 0, 0});
         kit_stage_add(s, 1, 3, {0.0f, 0.0f, -500.0f});
     },
     [] {
         // The clock is set as if the countdown had ended, which saves some 1200 frames and starts
         // the slide on the piece's second frame.
         stage_clock()->step = 2;
         stage_clock()->event_a = 2; // the countdown over
     },
     1 + 340 + 14, // the set-up, the slide from the next frame, the frame it ends
     [](const std::vector<ObjectView*>& p) {
         const ObjectView* piece = nullptr;
         // The structure makes three pieces of type 8, so the picture is needed as well to find
         // the one that uses the first pair of places.
         for (const ObjectView* o : p)
             if (o->number == 8 && o->picture == 49) piece = o;
         ASSERT_NE(piece, nullptr);
         EXPECT_EQ(piece->x, 20.0f) << "home";
         EXPECT_EQ(piece->y, 1.5f) << "bob frame 12: key 0 halfway to key 1 (24 apart)";
     }},
    {"stage 6 types 4 and 5: the parent's scale and a turn of 50 t", 6,
     [](KitStage& s) {
         // Three rows, three children: with the parent the list holds four parts, and p[1] and
         // p[2] are the types 4 and 5 in the order of the rows.
         kit_stage_bytes(s, 5832, {31, 4, 32, 5, 33, 0});
         kit_stage_add(s, 1, 10, {0, 0, 0});
     },
     nullptr, 4,
     [](const std::vector<ObjectView*>& p) {
         ASSERT_EQ(p.size(), 4u);
         EXPECT_EQ(p[1]->number, 4);
         EXPECT_EQ(p[1]->rotation[1], 50.0f * 3.0f) << "made and run on frame 1: t = 3 on frame 4";
         EXPECT_EQ(p[2]->rotation[0], 150.0f);
         EXPECT_EQ(p[1]->draw_flags & 0x1000u, 0x1000u);
     }},
    {"stage 6 type 9: its own place and the 2688-frame loop", 6,
     [](KitStage& s) {
         // 64 keys of 42 frames make the loop of 2688. The second track has the opposite sign, so
         // a mix-up of the two axes would show.
         keys_rising(s, 1770, 64, 1.0f);
         keys_rising(s, 1835, 64, -1.0f);
         kit_stage_add(s, 9, 10, {0, 0, 0});
     },
     nullptr, 85,
     [](const std::vector<ObjectView*>& p) {
         // The stage put the part at 0, 0, 0, so this place is the part's own.
         EXPECT_EQ(p[0]->x, -27.0f);
         EXPECT_EQ(p[0]->z, 28.4f);
         EXPECT_EQ(p[0]->draw_flags & 0xBu, 0xBu);
         EXPECT_EQ(p[0]->rotation[0], 2.0f) << "frame 84: key 2, 42 apart";
         EXPECT_EQ(p[0]->rotation[2], -2.0f) << "on the same timer";
     }},
    {"stage 7 type 1: a side light follows the scroll's side", 7,
     [](KitStage& s) {
         kit_stage_add(s, 1, 20, {40.0f, 0, 0}, 4);
     },
     [] { view(reinterpret_cast<StageScreen*>(gmem_stage_screen()))->scroll = -10; }, 1,
     [](const std::vector<ObjectView*>& p) {
         EXPECT_EQ(p[0]->x, -40.0f);
         EXPECT_EQ(p[0]->picture, 20);
         // The scroll changes sides and one more frame is run by hand, the clock first and then
         // the list, in the order that the fixture's frames keeps. Place and picture both have to
         // switch at once.
         view(reinterpret_cast<StageScreen*>(gmem_stage_screen()))->scroll = 10;
         stage_clock_step();
         obj_run_list(7);
         EXPECT_EQ(p[0]->x, 40.0f);
         EXPECT_EQ(p[0]->picture, 23);
     }},
    {"stage 8 types 3, 6 and 8: the flash's tint, tinted books and the picture steps", 8,
     [](KitStage& s) {
         kit_stage_i16(s, 4108, {0, 2, 4, 6, 8, 10});
         kit_stage_add(s, 3, 10, {0, 0, 0});
         kit_stage_add(s, 6, 20, {0, 0, 0}, 3);
         kit_stage_add(s, 8, 30, {0, 0, 0});
     },
     [] {
         stage_clock()->step = 2;
         // One count before the flash, so the very first frame of the run starts it.
         stage_clock()->counter = 359;
     },
     97,
     [](const std::vector<ObjectView*>& p) {
         EXPECT_EQ(p[0]->colour[1], 1.0f) << "the flash (from frame 1) over after 16 frames";
         // Time 96 is a whole number of loops of 12, so the book is back on its first picture, 20.
         EXPECT_EQ(p[1]->picture, 20 + (96 % 12) / 4);
         EXPECT_EQ(p[1]->colour[1], 0.4f);
         // The picture steps are 0, 2, 4 and so on, twice their index, so step 3 adds 6 and could
         // not be confused with the step itself.
         EXPECT_EQ(p[2]->picture, 30 + 6) << "frame 96: step 3";
         EXPECT_EQ(p[2]->draw_flags & 0x400u, 0u);
     }},
    {"stage 9 types 2 and 4: a pulse stepping by byte 54, a flipbook of 12", 9,
     [](KitStage& s) {
         kit_stage_add(s, 2, 10, {0.0f, 0.0f, 0.0f}, 3);
         kit_stage_add(s, 4, 20, {0, 0, 0}, 2);
     },
     nullptr, 31,
     [](const std::vector<ObjectView*>& p) {
         // t is 90, and 4 x 90 = 360 degrees brings the sine back to 0, which leaves the middle
         // value, 0.9.
         EXPECT_NEAR(p[0]->colour[1], sinf(4.0f * 90.0f * 3.14159265f / 180.0f) * 0.1f + 0.9f, 1e-4)
             << "t = 30 x 3";
         EXPECT_EQ(p[0]->draw_flags, 0x401u);
         EXPECT_EQ(p[1]->picture, 20 + (30 % 24) / 2);
     }},
};

TEST_F(StageBack, EachStagesOtherBehaviours) {
    for (const BehaviourCase& c : BEHAVIOURS) {
        SCOPED_TRACE(c.name);
        // The cases share one test, so everything SetUp would do is done again for each. Objects
        // or rules left by the case before would otherwise change the lists.
        kit_reset();
        port_rules = RULES_ORDINARY;
        obj_reset_all();
        stage_install_kind();
        KitStage stage = kit_stage_empty(c.stage);
        c.build(stage);
        ASSERT_EQ(kit_put_stage(stage), 1);
        stage_spawn_effects();
        // The order counts: the parts must exist before a case touches the clock or the scroll,
        // and both must be set before the first frame.
        if (c.before) c.before();
        frames(c.frames);
        c.check(list_seven());
    }
}

} // namespace

namespace {

// The stage's sounds, heard through a stage bank whose request table is the cue table (entry n
// one word naming n).
TEST_F(StageBack, TheStagesSoundsAtTheirMoments) {
    SoundCues cues;
    cues.install();
    // Request record 2 is the one the stage's sounds go through. Pointing it at the cue table lets
    // cues count them by entry number.
    reinterpret_cast<SoundPortRecord*>(gmem_sound_requests())[2].table = game_table_system_sound_table();
    // Stage 7's show: entry 10 three times as its count reaches 4, 8 and 12; the type-7 part's
    // entries 8 and 9 once each.
    KitStage stage = kit_stage_empty(7);
    kit_stage_add(stage, 7, 10, {0, 0, 0}, 1);
    start(stage);
    game()->round = 2;
    // The steps of the show's clock, set-up and slide included, with ten frames to spare. event_b
    // at 4 confirms that the whole show has been played before the sounds are counted.
    frames(3 + 49 + 39 + 48 + 10);
    EXPECT_EQ(clock()->event_b, 4);
    EXPECT_EQ(cues.count(10), 3);
    EXPECT_EQ(cues.count(8), 1);
    EXPECT_EQ(cues.count(9), 1);

    // Stage 9's thunder: entry 10 or 11 at each flash, by the scenery's own draw.
    obj_free_list(7);
    cues.mark();
    KitStage nine = kit_stage_empty(9);
    kit_stage_add(nine, 0, 10, {0, 0, 0});
    start(nine);
    frames(2 + 360 * 3);
    // Which of the two entries sounds is random, so their sum is checked: one for each of the
    // three flashes.
    EXPECT_EQ(cues.count(10) + cues.count(11), 3);

    // Stage 4's vehicle: entry 8 at each new round.
    obj_free_list(7);
    cues.mark();
    // The round is still 2 from the first stage. It goes back to 0 so that the vehicle meets two
    // new rounds, 0 at its start and then 1, and sounds once for each.
    game()->round = 0;
    KitStage four = kit_stage_empty(4);
    kit_stage_add(four, 1, 10, {0, 0, 0});
    start(four);
    frames(5);
    game()->round = 1;
    frames(5);
    EXPECT_EQ(cues.count(8), 2);
}

} // namespace
