// The view test and the starts of the shakes: the edges of the visible stage, the paces, the
// fight's shake during the scenery's, and the scenery's shake under the side-pool rule.
#include "game/effects/matchobj.h"
#include "game/effects/stage.h"
#include "game/effects/tests/effects_fixture.h"
#include "game/flow/flow.h"
#include "shell/tests/host_fixtures.h"
#include <vector>

namespace {

class Shake : public EffectsTest {
  protected:
    // The scroll limits are widened to 192 on either side and the cameras reset, so each test
    // starts from a known view. RULE_SIDE_POOL is cleared because with it set a scenery shake does
    // nothing.
    void SetUp() override {
        EffectsTest::SetUp();
        screen()->scroll_left = -192;
        screen()->scroll_right = 192;
        stage_reset_cameras(CAMERAS_FIGHT);
        port_rules = RULES_ORDINARY & ~RULE_SIDE_POOL;
    }
    // A copy of the whole record lets a test claim that nothing in it changed, fields it does not
    // name included.
    static std::vector<uint8_t> screen_bytes() {
        return std::vector<uint8_t>(gmem_stage_screen(), gmem_stage_screen() + sizeof(StageScreen));
    }
};

TEST_F(Shake, TheViewTestMeetsTheVisibleStageEdgesIncluded) {
    const struct {
        int16_t scroll, x;
        uint8_t right, left;
        int in_view;
    } cases[] = {
        {100, 300, 0, 16, 1},     // 300 - 16 = 284 <= 292
        {100, 309, 0, 16, 0},     // 293 > 292
        {100, 308, 0, 16, 1},     // 292: the right edge itself
        {0, -192 - 20, 20, 0, 1}, // exactly at the left edge: x + reach right = s - 192
        {0, -192 - 21, 20, 0, 0},  {32700, 32767, 0, 0, 1}, // sums in 32 bits: 16 bits would wrap the edges
        {-32700, -32768, 0, 0, 1},
    };
    FighterView* f = fighter(0);
    ObjectView* o = view(reinterpret_cast<Object*>(gmem_object(3)));
    // Fighters and objects keep x in different fields but must get the same answer, so each case
    // goes through both. At scroll 32700 the right edge is 32892, which 16 bits would turn into
    // -32644 and so lose an object in plain view.
    for (const auto& c : cases) {
        screen()->scroll = c.scroll;
        f->x = c.x;
        f->view_reach[2] = c.right;
        f->view_reach[3] = c.left;
        EXPECT_EQ(stage_object_in_view(fighter_record(0)), c.in_view) << c.scroll << " " << c.x;
        o->whole_x = c.x;
        o->view_reach[2] = c.right;
        o->view_reach[3] = c.left;
        EXPECT_EQ(stage_object_in_view(o), c.in_view) << "an object at " << c.x;
    }
}

TEST_F(Shake, AShakeTakesItsPaceFromTheTable) {
    const int16_t paces[8] = {2, 2, 2, 2, 4, 4, 0, 0};
    for (uint8_t kind = 0; kind < 8; ++kind) {
        // Values that a new shake would not write are put in first, so the cleared step and the
        // kept offset can be told apart from fields that were zero anyway.
        screen()->shake_step = 5;
        screen()->shake_x = 3;
        stage_shake(kind);
        EXPECT_EQ(screen()->shake_kind, kind);
        EXPECT_EQ(screen()->shake_wait, paces[kind]) << int(kind);
        EXPECT_EQ(screen()->shake_pace, paces[kind]) << int(kind);
        EXPECT_EQ(screen()->shake_step, 0);
        EXPECT_EQ(screen()->shake_x, 3) << "kept until the camera step writes the first step's";
    }
    // A kind past the table starts nothing.
    LogReader log;
    // Both starts get a kind outside the eight paces, and neither may touch the screen record or
    // the camera switch. Two refused calls log at most one message between them.
    const std::vector<uint8_t> before = screen_bytes();
    ShakeCamera = 1;
    stage_shake(8);
    stage_shake_scenery(200);
    EXPECT_EQ(screen_bytes(), before);
    EXPECT_EQ(ShakeCamera, 1);
    EXPECT_LE(log.count("stage: no shake kind"), 1);
}

TEST_F(Shake, AFightShakeDuringASceneryShakeMovesTheCameraAgain) {
    screen()->scroll = 40;
    screen()->scroll_up = 0;
    // ShakeCamera at 1 keeps the camera still: shake_y is 8 but the height stays at 95. The
    // fight's shake later sets it back to 0, and the same 8 then raises both position and target
    // to 103.
    stage_shake_scenery(4);
    EXPECT_EQ(ShakeCamera, 1) << "bit 0 of port_switches";
    stage_camera_update(1);
    EXPECT_EQ(screen()->shake_y, 8) << "the step's size is played";
    EXPECT_EQ(matchobj_camera(0)->position[1], 95.0f) << "the camera stands still";
    EXPECT_EQ(matchobj_camera(0)->position[0], 40.0f * 1.625f);

    stage_shake(0);
    EXPECT_EQ(ShakeCamera, 0);
    stage_camera_update(1);
    EXPECT_EQ(screen()->shake_y, 8);
    EXPECT_EQ(matchobj_camera(0)->position[1], 95.0f + 8.0f) << "the fight's shake moves it";
    EXPECT_EQ(matchobj_camera(0)->target[1], 95.0f + 8.0f);
}

TEST_F(Shake, ASceneryShakeUnderTheSidePoolRuleChangesNothing) {
    port_rules = RULES_ORDINARY; // RULE_SIDE_POOL set
    screen()->shake_kind = 255;
    screen()->shake_x = 7;
    const std::vector<uint8_t> before = screen_bytes();
    // The switch is tried at 0 and at 1, as a start that only set it or only cleared it would pass
    // unnoticed with a single value.
    for (uint8_t kind : {4, 5, 0}) {
        ShakeCamera = 0;
        stage_shake_scenery(kind);
        EXPECT_EQ(screen_bytes(), before);
        EXPECT_EQ(ShakeCamera, 0);
        ShakeCamera = 1;
        stage_shake_scenery(kind);
        EXPECT_EQ(ShakeCamera, 1) << "not even the camera switch";
    }
}

} // namespace
