// The fighters' motion helpers, the landing test, the screen's bounds with the thrower's drag
// and the push-back rule, and the pads' key repeat.
#include "game/fighters/fighter.h"
#include "game/testkit/kit.h"
#include "runtime/gmem.h"
#include "runtime/objects.h"
#include "runtime/records.h"
#include <gtest/gtest.h>
#include <string.h>

namespace {

// Checks how fighters move, land, turn and stay on the screen by writing positions and speeds into
// game memory, calling one helper and reading the result back. Positions are 32-bit fixed values
// with the whole pixels in the high 16 bits, so 1 << 16 is one pixel and x and y read the whole
// part. Each test starts from a reset memory in which the two fighters are linked as opponents;
// facing, the throw's drag and the push-back work through that link. The memory is reset again
// afterwards, so nothing carries over to the next test.
class Motion : public ::testing::Test {
  protected:
    void SetUp() override {
        kit_reset();
        for (int side = 0; side < 2; ++side)
            fighter(side)->opponent = record(1 - side);
    }
    void TearDown() override { kit_reset(); }
    static Fighter* record(int side) { return reinterpret_cast<Fighter*>(gmem_fighter(side)); }
    static FighterView* fighter(int side) { return view(record(side)); }
    static void set_scroll(int16_t scroll) {
        view(reinterpret_cast<StageScreen*>(gmem_stage_screen()))->scroll_fixed = int32_t(scroll) * 65536;
    }
    static void levels(FighterView* f, uint8_t r0, uint8_t r1, uint8_t r2) {
        f->state[0] = r0;
        f->state[1] = r1;
        f->state[2] = r2;
    }
    // An animation frame in game memory with foot offset foot.
    static void frame_with_foot(FighterView* f, int8_t foot) {
        // Object 200's memory is borrowed to hold the frame. Byte 11 is the signed foot offset,
        // and a second call rewrites the same bytes, so only one test frame exists at a time.
        uint8_t* frame = gmem_object(200);
        memset(frame, 0, 20);
        frame[11] = uint8_t(foot);
        f->frame = frame;
    }
};

// The position takes the old speed before the acceleration changes it: x goes from 10 to 11.5 and
// speed_x drops from 0x18000 to 0x14000 afterwards. On y, 0x8000 + 0x7FFFFFFF wraps to a negative
// value, so the fighter counts as below the floor. The adds must wrap and not saturate.
TEST_F(Motion, MovesAddSpeedsAndAccelerationsOnTheFixedValues) {
    FighterView* f = fighter(0);
    f->x_fixed = 10 << 16;
    f->y_fixed = 0x8000;
    f->speed_x = 0x18000;
    f->accel_x = -0x4000;
    f->speed_y = 0x7FFFFFFF;
    f->accel_y = 1;
    f->floor_y = 0;
    EXPECT_EQ(fighter_move_and_land_test(record(0)), 1) << "the y add wraps below the floor";
    EXPECT_EQ(f->x_fixed, (10 << 16) + 0x18000);
    EXPECT_EQ(f->speed_x, 0x14000);
    EXPECT_EQ(f->y_fixed, int32_t(0x80007FFFu));
    EXPECT_EQ(f->speed_y, int32_t(0x80000000u));

    // The same four steps on an Object's places.
    ObjectView* o = view(reinterpret_cast<Object*>(gmem_object(5)));
    int32_t speed = 3 << 16, accel = 1 << 16;
    // Speed and acceleration are written by byte offset, 168 and 176. The first move adds 3 and
    // raises the speed to 4, so the second ends at 3 + 4 = 7.
    memcpy(reinterpret_cast<uint8_t*>(o) + 168, &speed, 4);
    memcpy(reinterpret_cast<uint8_t*>(o) + 176, &accel, 4);
    fighter_update_object_move(o);
    EXPECT_EQ(o->whole_x, 3);
    fighter_update_object_move(o);
    EXPECT_EQ(o->whole_x, 7);
}

// Forward is turned by the facing only on x: facing left, 50 - 2 = 48, while y still rises by 1.
// fighter_move_x ignores the facing, so mirroring the speed is the other way to make a left-facing
// fighter go left.
TEST_F(Motion, ASpeedForwardMovesALeftFacingFighterLeft) {
    FighterView* f = fighter(0);
    f->faces_right = 0;
    f->x_fixed = 50 << 16;
    f->speed_x = 2 << 16;
    f->speed_y = 1 << 16;
    fighter_move_facing(record(0));
    EXPECT_EQ(f->x, 48);
    EXPECT_EQ(f->y, 1);
    f->faces_right = 1;
    EXPECT_EQ(fighter_move_x_facing(record(0)), 50 << 16);
    fighter_move_x(record(0));
    EXPECT_EQ(f->x, 52);
    fighter_mirror_speed_x(record(0));
    EXPECT_EQ(f->speed_x, 2 << 16) << "facing right: kept";
    f->faces_right = 0;
    f->accel_x = 5;
    fighter_mirror_speed_x(record(0));
    EXPECT_EQ(f->speed_x, -(2 << 16));
    EXPECT_EQ(f->accel_x, -5);
    fighter_stop_x(record(0));
    // The OR is 0 only when both the speed and the acceleration are 0.
    EXPECT_EQ(f->speed_x | f->accel_x, 0);
    EXPECT_EQ(f->speed_y, 1 << 16);
    fighter_stop(record(0));
    EXPECT_EQ(f->speed_y, 0);
}

TEST_F(Motion, TheGroundAttackLandsByItsHeightAlone) {
    FighterView* f = fighter(0);
    f->floor_y = 0;
    f->y_fixed = 5 << 16;
    frame_with_foot(f, -20);
    EXPECT_EQ(fighter_landed(record(0)), 1) << "5 - 20 is below the floor";
    levels(f, 1, 0, 5);
    EXPECT_EQ(fighter_landed(record(0)), 0) << "in the ground attack the foot offset is left out";
    // The second argument is added to the height before the test: 5 - 6 = -1 is below the floor,
    // still without the foot offset.
    EXPECT_EQ(fighter_below_floor_by(record(0), -6), 1);
    levels(f, 1, 0, 4);
    frame_with_foot(f, 20);
    f->y_fixed = -(10 << 16);
    EXPECT_EQ(fighter_landed(record(0)), 0) << "-10 + 20 is above the floor";
    // Out of the ground attack the foot counts again: -10 + 20 - 11 = -1.
    EXPECT_EQ(fighter_below_floor_by(record(0), -11), 1);
    f->frame = nullptr;
    EXPECT_EQ(fighter_landed(record(0)), 1) << "no frame: no offset";
    f->y_fixed = 7 << 16;
    fighter_snap_to_floor(record(0));
    EXPECT_EQ(f->y_fixed, 0);
}

// The nudge is in whole pixels, turned by the facing, and used up by the call: frame_mark goes to
// 0, so a second call returns 0 and a frame cannot push twice. -3 facing right and then +2 facing
// left both move left, 5 pixels in all.
TEST_F(Motion, TheFramesNudgeAndTheFacing) {
    FighterView* f = fighter(0);
    f->x_fixed = 0x1000;
    f->frame_mark = -3;
    f->faces_right = 1;
    EXPECT_EQ(fighter_apply_frame_nudge(record(0)), -3);
    EXPECT_EQ(f->x_fixed, 0x1000 - (3 << 16));
    EXPECT_EQ(f->frame_mark, 0);
    EXPECT_EQ(fighter_apply_frame_nudge(record(0)), 0);
    f->frame_mark = 2;
    f->faces_right = 0;
    fighter_apply_frame_nudge(record(0));
    EXPECT_EQ(f->x_fixed, 0x1000 - (5 << 16));

    f->opponent_on_right = 1;
    EXPECT_EQ(fighter_facing_away(record(0)), 1);
    fighter(1)->keeps_victim_facing = 1;
    fighter_face_opponent(record(0));
    EXPECT_EQ(f->faces_right, 0) << "the opponent keeps its victim's facing";
    fighter(1)->keeps_victim_facing = 0;
    fighter_face_opponent(record(0));
    EXPECT_EQ(f->faces_right, 1);
    EXPECT_EQ(fighter_facing_away(record(0)), 0);
}

TEST_F(Motion, TheScreensBoundsAndTheWalls) {
    set_scroll(40);
    FighterView* f = fighter(0);
    // The walls are 160 pixels to each side of the scroll, so at scroll 40 they are at -120 and
    // 200. Standing exactly on one already counts as touching it, 1 for left and 2 for right.
    const struct {
        int16_t x;
        uint8_t wall;
        int16_t after;
    } cases[] = {
        {40 - 160, 1, 40 - 160}, // exactly at the left wall: d = 0
        {40 - 170, 1, 40 - 160}, {40 + 160, 2, 40 + 160}, {40 + 175, 2, 40 + 160}, {40 + 159, 0, 40 + 159},
    };
    for (const auto& c : cases) {
        f->x_fixed = int32_t(c.x) * 65536 + 0x4000;
        // 9 is no real wall, so a 0 read back shows that the call cleared the field and did not
        // just leave it.
        f->at_wall = 9;
        fighter_keep_on_screen(record(0));
        EXPECT_EQ(f->at_wall, c.wall) << c.x;
        EXPECT_EQ(f->x, c.after) << c.x;
        EXPECT_EQ(f->x_fixed & 0xFFFF, 0x4000) << "the fraction kept";
    }
    f->edge_free = 1;
    f->x_fixed = 500 << 16;
    f->at_wall = 9;
    fighter_keep_on_screen(record(0));
    EXPECT_EQ(f->x, 500);
    EXPECT_EQ(f->at_wall, 9) << "nothing at all while edge_free";
}

// The thrower is moved from 170 back to 160, and the held fighter gets the same 10 pixels although
// 150 is within the bounds, so the distance between them stays 20. The drag goes one way only:
// correcting the held fighter leaves the thrower where it is.
TEST_F(Motion, AThrowerPushedAtTheWallDragsTheHeldFighter) {
    set_scroll(0);
    FighterView* thrower = fighter(0);
    FighterView* held = fighter(1);
    thrower->x_fixed = 170 << 16;
    held->x_fixed = 150 << 16;
    thrower->throw_role = 1;
    held->throw_role = -1;
    fighter_keep_on_screen(record(0));
    EXPECT_EQ(thrower->x, 160);
    EXPECT_EQ(held->x, 140) << "dragged by the same 10";
    // The held one at the wall moves alone.
    held->x_fixed = -165 << 16;
    thrower->x_fixed = -140 << 16;
    fighter_keep_on_screen(record(1));
    EXPECT_EQ(held->x, -160);
    EXPECT_EQ(thrower->x, -140);
}

TEST_F(Motion, ThePushBackRule) {
    struct Case {
        uint8_t r0, r1, r2;
        int8_t contact;
        uint8_t airborne, air_edge_push, marks, opponent_wall;
        int pushes;
    };
    const Case cases[] = {
        {1, 1, 0, 0, 0, 0, 0, 0, 1},                               // a hit reaction
        {1, 1, 7, 0, 0, 0, 0, 2, 1},                               // the opponent at the same wall
        {1, 0, 18, 0, 0, 0, 0, 0, 1},                              // just defend
        {1, 0, 17, 0, 0, 0, 0, 0, 0},                              // another state
        {0, 1, 0, 0, 0, 0, 0, 0, 0},  {1, 1, 0, 1, 0, 0, 0, 0, 0}, // not while contact is set
        {1, 1, 0, 0, 1, 0, 0, 0, 0},                               // not in the air
        {1, 1, 0, 0, 1, 1, 0, 0, 1},                               // unless air_edge_push
        {1, 1, 0, 0, 0, 0, 1, 0, 1},                               // one edge_push_mark
        {1, 1, 0, 0, 0, 0, 2, 0, 0},                               // both
        {1, 1, 0, 0, 0, 0, 0, 1, 0},                               // the opponent at the other wall
    };
    set_scroll(0);
    for (const Case& c : cases) {
        // The casts to int make the 8-bit fields print as numbers and not as characters.
        SCOPED_TRACE(testing::Message() << int(c.r0) << "." << int(c.r1) << "." << int(c.r2) << " contact "
                                        << int(c.contact) << " air " << int(c.airborne) << " marks "
                                        << int(c.marks) << " wall " << int(c.opponent_wall));
        FighterView* victim = fighter(0);
        FighterView* attacker = fighter(1);
        levels(victim, c.r0, c.r1, c.r2);
        victim->contact = c.contact;
        victim->airborne = c.airborne;
        victim->air_edge_push = c.air_edge_push;
        // marks counts the sides that carry the mark: 1 sets only the victim's, 2 sets both, and
        // only both together stop the push.
        victim->edge_push_mark = c.marks >= 1;
        attacker->edge_push_mark = c.marks >= 2;
        attacker->at_wall = c.opponent_wall;
        // 166 is 6 pixels past the right wall. The victim is put back to 160 in either case, and
        // when the rule holds the attacker takes the same 6 pixels, 120 to 114. Since this is wall
        // 2, an opponent_wall of 2 means the same wall and 1 the other.
        victim->x_fixed = 166 << 16;
        attacker->x_fixed = 120 << 16;
        fighter_keep_on_screen(record(0));
        EXPECT_EQ(victim->x, 160);
        EXPECT_EQ(fighter_pushes_back(record(0)), c.pushes);
        EXPECT_EQ(attacker->x, c.pushes ? 114 : 120);
    }
}

// Frame 0 sees a new word and only starts the timer. The 36 unchanged frames after it bring the
// first repeat at frame 36, and then one comes every 6 frames. The repeat lasts a single frame,
// which is why the list holds separate frames.
TEST_F(Motion, AnUnchangedPadRepeatsAtThirtySixFramesThenEverySix) {
    Pad* pad = reinterpret_cast<Pad*>(gmem_pad(0));
    pad->held_before = 0;
    pad->held = 0x100;
    std::vector<int> repeats;
    for (int frame = 0; frame < 60; ++frame) {
        pad_key_repeat(pad);
        if (pad->repeat) {
            EXPECT_EQ(pad->repeat, 0x100);
            repeats.push_back(frame);
        }
        pad->held_before = pad->held; // as the pads' frame does
    }
    EXPECT_EQ(repeats, (std::vector<int>{36, 42, 48, 54}));
    // held_before is still 0x100 from the loop, so 0x200 counts as a new word and clears the
    // timer.
    pad->held = 0x200;
    pad_key_repeat(pad);
    EXPECT_EQ(pad->repeat, 0);
    EXPECT_EQ(pad->repeat_timer, 0) << "a new word starts again";
}

} // namespace
