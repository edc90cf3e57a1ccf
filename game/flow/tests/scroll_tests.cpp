// The stage scroll after the fighters (the window's cases, a quarter to the right, the caps, the
// thrower, the vertical scroll), the battle camera with the shake's steps, and the 2D view test.
#include "game/effects/matchobj.h"
#include "game/effects/stage.h"
#include "game/flow/tests/flow_fixture.h"
#include "base/run_words.h"
#include "shell/tests/host_fixtures.h"

namespace {

// The tests write the fighters' records by hand, call stage_scroll_update or stage_camera_update
// directly and read the stage screen record back, with no loop frame in between. The scroll is
// 16.16 fixed point, so 0x10000 is one pixel. The scroll update turns the fighters' places into
// the sideways and upward scroll, and the camera update adds the shake's offsets to both and
// writes position and target of camera 0. A call with camera_substate 0 only sets the scroll up,
// so SetUp spends that call before a test places anyone.
class StageScroll : public FlowTest {
  protected:
    void SetUp() override {
        FlowTest::SetUp();
        stage_reset_cameras(CAMERAS_FIGHT);
        screen()->camera_substate = 0;
        stage_scroll_update(); // the set-up
        // The whole word is assigned, so a rule changed by one test is back to this choice when
        // the next one starts.
        port_rules = RULES_ORDINARY & ~RULE_SIDE_POOL;
    }
    static StageScreenView* screen() { return view(reinterpret_cast<StageScreen*>(gmem_stage_screen())); }
    // Only the sideways places change. Height, floor, throw role and effect mark keep what the
    // fixture or the test gave them.
    static void place(int16_t b, int16_t c) {
        fighter(0)->x = b;
        fighter(1)->x = c;
    }
    static const Camera* camera() { return matchobj_camera(0); }
};

TEST_F(StageScroll, TheFirstCallSetsTheScrollUp) {
    // The scroll fields start with wrong values and both fighters stand far right. If this call
    // also followed them, the scroll would end at 8 pixels instead of 0.
    screen()->camera_substate = 0;
    screen()->scroll_fixed = 0x123456;
    screen()->scroll_left = 5;
    place(300, 300);
    stage_scroll_update();
    EXPECT_EQ(screen()->camera_substate, 1);
    EXPECT_EQ(screen()->scroll_fixed, 0) << "no following on the set-up's call";
    EXPECT_EQ(screen()->scroll_left, -192);
    EXPECT_EQ(screen()->scroll_right, 192);
    EXPECT_EQ(screen()->view_top, 32);
    EXPECT_EQ(screen()->view_bottom, 0);
}

// The window reaches 96 pixels to each side of the scroll. A fighter at 100 is 4 past it, and to
// the right a call covers a quarter of that: 1 pixel. The next call is 3 short and adds 0.75,
// which gives 0x1C000. To the left the whole 4 pixels go in one call.
TEST_F(StageScroll, AQuarterToTheRightAndAllAtOnceToTheLeft) {
    place(100, 0);
    stage_scroll_update();
    EXPECT_EQ(screen()->scroll_fixed, 0x10000) << "a quarter of the 4-pixel change";
    // The edges are worked out after the move, 192 to each side of the new scroll, so they read
    // -191 and 193.
    EXPECT_EQ(screen()->screen_left, 1 - 192);
    EXPECT_EQ(screen()->screen_right, 1 + 192);
    stage_scroll_update();
    EXPECT_EQ(screen()->scroll_fixed, 0x1C000) << "then a quarter of 3";

    screen()->scroll_fixed = 0;
    place(-100, 0);
    stage_scroll_update();
    EXPECT_EQ(screen()->scroll_fixed, -0x40000) << "4 at once";
    place(0, -100);
    screen()->scroll_fixed = 0;
    stage_scroll_update();
    EXPECT_EQ(screen()->scroll_fixed, -0x40000) << "the second fighter alike";
    place(-100, 92); // the window's edges at the scroll -4
    stage_scroll_update();
    EXPECT_EQ(screen()->scroll_fixed, -0x40000) << "both inside the window: no change";
}

// 0x1C000 is 1.75 pixels, and the change of 3 is measured from the whole pixel 1. With the
// fraction kept, 1.75 + 0.75 gives 2.5, or 0x28000. With it dropped, 1 + 0.75 gives 1.75 again, so
// the scroll stands still short of its target of 4.
TEST_F(StageScroll, TheFirstFighterMovingRightDropsTheFractionUnlessTheRuleKeepsIt) {
    for (int keeps : {0, 1}) {
        port_rules = keeps ? RULES_ORDINARY : RULES_ORDINARY & ~RULE_SCROLL_KEEPS_FRACTION;
        screen()->scroll_fixed = 0x1C000;
        place(100, 0);
        stage_scroll_update(); // target 4, change 3: a quarter is 0xC000
        EXPECT_EQ(screen()->scroll_fixed, keeps ? 0x28000 : 0x1C000) << keeps;
        screen()->scroll_fixed = 0x1C000;
        place(0, 100);
        stage_scroll_update();
        EXPECT_EQ(screen()->scroll_fixed, 0x28000) << "the second fighter keeps it always";
    }
}

TEST_F(StageScroll, TheWindowsCasesAndTheLimits) {
    // The distance between the fighters picks the target. In the rows up to 192 apart the window
    // is pushed by whoever is outside it. Further apart, with one on each side, the midpoint
    // counts: (-100 + 150) / 2 = 25, and a quarter is 6.25, or 0x64000. The quarter to the right,
    // the whole change to the left and the cap of 8 then apply to either target.
    const struct {
        int16_t scroll, b, c;
        int32_t after; // the new scroll_fixed
    } cases[] = {
        {0, 300, 250, 8 << 16},      // both right: the limit 192, the change capped at 8
        {0, -300, -250, -(8 << 16)}, // both left: -192, capped at -8
        {0, -150, 0, -(8 << 16)},    // -150 + 96 = -54: capped
        {0, -100, 150, 0x64000},     // one each side, 250 apart: the midpoint 25, a quarter
        {0, -106, 96, -0x50000},     // 202 apart, b left only: the midpoint -5 at once
        {0, -96, 97, 0},             // 193 apart, c right only: the midpoint 0 (0.5 cut)
        {0, 100, 300, 0},            // 200 apart, both right: kept
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.scroll << ": " << c.b << ", " << c.c);
        // The result of the row before is still in the record, so each row sets its own start.
        screen()->scroll_fixed = c.scroll * 65536;
        place(c.b, c.c);
        stage_scroll_update();
        EXPECT_EQ(screen()->scroll_fixed, c.after);
    }
}

TEST_F(StageScroll, BothFightersInAThrowFollowTheThrower) {
    // The places are chosen so that the direction tells the rules apart: the midpoint of the two
    // is 25 and would move the scroll right, while the fighter at -100 alone moves it left.
    place(-100, 150);
    fighter(0)->throw_role = 1;
    fighter(1)->throw_role = -1;
    stage_scroll_update();
    EXPECT_EQ(screen()->scroll_fixed, -0x40000) << "after the thrower at -100 alone";
    screen()->scroll_fixed = 0;
    fighter(0)->throw_role = -1;
    fighter(1)->throw_role = 2; // no role 1: side 1's
    stage_scroll_update();
    EXPECT_EQ(screen()->scroll_fixed, 8 << 16) << "after 150: a quarter of 54 is 13.5, capped at 8";
    screen()->scroll_fixed = 0;
    // One role of 0 is enough to end the throw rule, although the other fighter still has a role
    // set.
    fighter(0)->throw_role = 0;
    stage_scroll_update();
    EXPECT_EQ(screen()->scroll_fixed, 0x64000) << "without a throw: the midpoint of the two";
}

TEST_F(StageScroll, TheVerticalScrollFollowsTheHigherFighterWhileOneIsInTheAir) {
    // Fighter 0 is high up but not marked airborne, so his 150 must not count yet. If it did, the
    // target would be 62 and not 32.
    fighter(0)->y = 150;
    fighter(1)->floor_y = 120; // the floors count only while nobody is in the air
    stage_scroll_update();
    EXPECT_EQ(screen()->scroll_up, 8) << "the floor 120 less 88 gives 32, capped at 8 a frame";
    for (int i = 0; i < 5; ++i)
        stage_scroll_update();
    EXPECT_EQ(screen()->scroll_up, 32) << "no higher than view_top";
    // With one fighter airborne the heights of both count, and the higher one wins: 150 - 88 = 62,
    // held to view_top's 32. Going by the airborne fighter's 100 alone, the scroll would drop to
    // 12.
    fighter(1)->airborne = 1;
    fighter(1)->y = 100;
    stage_scroll_update();
    EXPECT_EQ(screen()->scroll_up, 32);
    fighter(0)->y = 0;
    fighter(1)->y = 90;
    stage_scroll_update();
    EXPECT_EQ(screen()->scroll_up, 2) << "down at once: 90 - 88";
}

TEST_F(StageScroll, NothingWhileAnEffectMarkIsSet) {
    fighter(1)->effect_mark = 1;
    // Without the mark these places move the scroll 8 pixels left, as the table of cases shows, so
    // the 0 comes from the mark, and one fighter's mark is enough.
    place(-150, 0);
    stage_scroll_update();
    EXPECT_EQ(screen()->scroll_fixed, 0);
}

// Sideways a scroll pixel is 1.625 camera units; upward it is one unit, on top of a base of 95. So
// 40 gives 65 and 6 gives 101. These values are exact in a float, so they can be compared for
// equality.
TEST_F(StageScroll, TheCameraShowsTheScrollAndTheShake) {
    screen()->scroll_fixed = 40 << 16;
    screen()->scroll_up_fixed = 6 << 16;
    stage_camera_update(0);
    EXPECT_EQ(camera()->position[0], 0.0f) << "only with 1";
    stage_camera_update(1);
    EXPECT_EQ(camera()->position[0], 40 * 1.625f);
    EXPECT_EQ(camera()->target[0], 40 * 1.625f);
    EXPECT_EQ(camera()->position[1], 6.0f + 95.0f);
    EXPECT_EQ(camera()->target[1], 6.0f + 95.0f);
    // With no shake running the kept offsets still count.
    screen()->shake_x = -3;
    stage_camera_update(1);
    EXPECT_EQ(camera()->position[0], 37 * 1.625f);
}

// One call takes one entry of the kind's list, and the 19 entries die down from 8 to 2 with pairs
// of zeros between them. The call after the last entry ends the shake. shake_x starts at 5 to show
// that an up-and-down kind leaves it alone until that end clears both offsets.
TEST_F(StageScroll, AShakeEndsAtItsListsEndWithBothOffsetsZero) {
    screen()->shake_x = 5;
    stage_shake(0);
    const int16_t expected[19] = {8, 0, 0, 6, 6, 0, 0, 4, 4, 0, 0, 2, 2, 0, 0, 2, 2, 0, 0};
    for (int frame = 0; frame < 19; ++frame) {
        stage_camera_update(1);
        ASSERT_EQ(screen()->shake_kind, 0) << frame;
        EXPECT_EQ(screen()->shake_y, expected[frame]) << "frame " << frame;
        EXPECT_EQ(camera()->position[1], float(expected[frame] + 95)) << "frame " << frame;
        EXPECT_EQ(screen()->shake_x, 5) << "kind 0 moves up and down only";
    }
    stage_camera_update(1);
    EXPECT_EQ(screen()->shake_kind, 255);
    EXPECT_EQ(screen()->shake_step, 0);
    EXPECT_EQ(screen()->shake_x, 0);
    EXPECT_EQ(screen()->shake_y, 0);
    EXPECT_EQ(camera()->position[0], 0.0f);
    EXPECT_EQ(camera()->position[1], 95.0f);

    // Sideways, against the scroll's side; up and down against the vertical scroll's height.
    screen()->scroll_fixed = -(10 << 16);
    // The first offset goes against the scroll: at -10 it is +8, and at +10 kind 2 starts with -4.
    // Each stage_shake here replaces a shake that is still running.
    stage_shake(3); // odd: 8 first
    stage_camera_update(1);
    EXPECT_EQ(screen()->shake_x, 8);
    screen()->scroll_fixed = 10 << 16;
    stage_shake(2);
    stage_camera_update(1);
    EXPECT_EQ(screen()->shake_x, -4);
    screen()->scroll_up_fixed = 16 << 16;
    stage_shake(5);
    stage_camera_update(1);
    EXPECT_EQ(screen()->shake_y, -16);
}

TEST_F(StageScroll, ASceneryShakeLeavesTheCameraStillThroughout) {
    screen()->scroll_fixed = 20 << 16;
    stage_shake_scenery(5);
    int frames = 0;
    // The bound of 100 keeps the test from hanging if the shake fails to end. The expected count
    // is 3 + 13 * 4 = 55 calls for the steps and one more for the end.
    while (screen()->shake_kind != 255 && frames < 100) {
        stage_camera_update(1);
        ++frames;
        EXPECT_EQ(camera()->position[0], 20 * 1.625f);
        EXPECT_EQ(camera()->position[1], 95.0f);
    }
    EXPECT_EQ(frames, 56) << "odd kinds: 14 steps, the first 3 frames and the others 4, then the end";
    EXPECT_EQ(ShakeCamera, 0) << "cleared when the shake ends";
}

// A loaded state can hold a kind or a step that no list has. Both have to end the shake with kind
// 255 before they are used as an index. The log check accepts no line or one, so it guards against
// a line on every frame.
TEST_F(StageScroll, AShakeKindOrStepAStateMadeUpEndsTheShake) {
    LogReader log;
    screen()->shake_kind = 9;
    screen()->shake_y = 7;
    stage_camera_update(1);
    EXPECT_EQ(screen()->shake_kind, 255);
    EXPECT_EQ(screen()->shake_y, 0);
    screen()->shake_kind = 1;
    screen()->shake_step = 40;
    screen()->shake_wait = 3;
    stage_camera_update(1);
    EXPECT_EQ(screen()->shake_kind, 255);
    EXPECT_LE(log.count("stage: the running shake's kind 9 has no steps"), 1);
}

// Sideways the view runs from 50 - 192 = -142 to 50 + 192 = 242, and touching it is enough: at
// -147 a right reach of 5 just gets to the edge. Up and down the whole box must fit between 10 and
// 266, so there a reach can only take an object out: 260 + 7 is past the top and 12 - 3 below the
// bottom.
TEST_F(StageScroll, TheBoxTestOfAnObject) {
    screen()->scroll_fixed = 50 << 16;
    screen()->scroll_up_fixed = 10 << 16;
    ObjectView* o = view(reinterpret_cast<Object*>(gmem_object(4)));
    const struct {
        int16_t x, y;
        uint8_t up, down, right, left;
        int in_view;
    } cases[] = {
        {50, 100, 0, 0, 0, 0, 1},
        {-142 - 5, 100, 0, 0, 5, 0, 1}, // the right reach reaches the left edge
        {-142 - 6, 100, 0, 0, 5, 0, 0},
        {242 + 3, 100, 0, 0, 0, 3, 1},
        {50, 266, 0, 0, 0, 0, 1}, // the top: 10 + 32 + 224
        {50, 260, 7, 0, 0, 0, 0},
        {50, 10, 0, 0, 0, 0, 1}, // the bottom: 10 + 0
        {50, 12, 0, 3, 0, 0, 0},
    };
    for (const auto& c : cases) {
        o->whole_x = c.x;
        o->whole_y = c.y;
        // The record keeps the four reaches as bytes in the order up, down, right, left.
        const uint8_t reach[4] = {c.up, c.down, c.right, c.left};
        memcpy(o->view_reach, reach, 4);
        EXPECT_EQ(stage_box_in_view(reinterpret_cast<Object*>(o)), c.in_view) << c.x << ", " << c.y;
    }
}

} // namespace
