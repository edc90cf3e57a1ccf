// The camera records' resets, the shifted camera's widened scales, the scissor and tile clip of
// the viewport, and the places of the projection's scales as the model drawer's sphere test
// reads them.
#include "draw/tests/mesh_fixture.h"
#include "runtime/records.h"
#include <math.h>

namespace {

class CameraRecords : public GameMemoryTest {
  protected:
    void SetUp() override {
        GameMemoryTest::SetUp();
        draw_display_state()->width = 640;
        draw_display_state()->height = 480;
        draw_display_state()->doubling = 0;
    }
    static void set_stage(uint16_t stage) { memcpy(gmem_stage_number(), &stage, 2); }
    static const float* half_scale() { return reinterpret_cast<const float*>(gmem_sprite_depth_min()); }
    static const float* pixel_scale() { return reinterpret_cast<const float*>(gmem_projection_scales()); }
    static const float* shift() { return reinterpret_cast<const float*>(gmem_last_translate_xy()); }
};

TEST_F(CameraRecords, TheFightCameraOfStageTwoSeesSeventyDegreesFromItsDistance) {
    set_stage(2);
    Camera* first = matchobj_camera(0);
    first->turn_degrees = 12.5f; // kept by resets
    reinterpret_cast<uint8_t*>(first)[66] = 0x5A;
    stage_reset_cameras(CAMERAS_FIGHT);
    EXPECT_EQ(first->fov_degrees, 70.0f);
    EXPECT_EQ(first->half_fov_tan, gmath_tan(0x18E4));
    EXPECT_EQ(first->position[2], 320.0f / gmath_tan(0x18E4));
    EXPECT_EQ(first->position[1], 95.0f);
    EXPECT_EQ(first->target[1], 95.0f);
    EXPECT_EQ(first->target[2], -1.0f);
    EXPECT_EQ(first->vertical_shift, -0.41f);
    EXPECT_EQ(first->turn_degrees, 12.5f);
    EXPECT_EQ(reinterpret_cast<uint8_t*>(first)[66], 0x5A);
    EXPECT_EQ(reinterpret_cast<StageScreen*>(gmem_stage_screen())->shake_kind, 255);
    const Camera* other = matchobj_camera(3);
    EXPECT_EQ(other->fov_degrees, 90.0f);
    EXPECT_EQ(other->half_fov_tan, gmath_tan(0x2000)) << "tan of 45 degrees, nearly 1";
    EXPECT_EQ(other->position[2], 0.0f);

    // A stage number past the table takes its last row.
    set_stage(40);
    stage_reset_cameras(CAMERAS_FIGHT);
    EXPECT_EQ(first->fov_degrees, stage_fields_of_view[STAGE_FIELDS_OF_VIEW - 1]);
}

TEST_F(CameraRecords, TheOtherKindsOfScene) {
    stage_reset_cameras(CAMERAS_SELECT);
    EXPECT_EQ(matchobj_camera(0)->half_fov_tan, gmath_tan(0x18E4));
    EXPECT_EQ(matchobj_camera(0)->position[1], 267.94f);
    EXPECT_EQ(matchobj_camera(1)->fov_degrees, 55.0f);
    EXPECT_EQ(matchobj_camera(1)->half_fov_tan, gmath_tan(0x138E));
    EXPECT_EQ(matchobj_camera(1)->position[2], 81.2f);
    stage_reset_cameras(CAMERAS_LOW);
    EXPECT_EQ(matchobj_camera(0)->position[1], 60.0f);
    EXPECT_EQ(matchobj_camera(0)->target[1], 60.0f);
    EXPECT_EQ(matchobj_camera(1)->fov_degrees, 90.0f) << "the reset alone for the others";
    stage_reset_cameras(CAMERAS_FLOOR);
    EXPECT_EQ(matchobj_camera(0)->position[1], 4.0f);
    stage_reset_cameras(9);
    EXPECT_EQ(matchobj_camera(0)->position[1], 0.0f);
}

TEST_F(CameraRecords, TheShiftedCameraWidensTheVerticalHalfAngleAndClearsTheShift) {
    set_stage(2);
    matchobj_set_viewport(0.0f, 0.0f, 640.0f, 480.0f);
    stage_reset_cameras(CAMERAS_FIGHT);
    const BinaryAngle field = BinaryAngle(draw_float_to_int(70.0f * 65536.0f / 360.0f + 0.5f));
    const BinaryAngle e = BinaryAngle(field >> 1);
    const float k = 1.0f / gmath_tan(e);
    const BinaryAngle v = gmath_atan(1.0f / (k * 1.3333334f));
    const BinaryAngle widened = gmath_atan(gmath_tan(v) * 1.41f);

    matchobj_use_camera(0);
    EXPECT_EQ(half_scale()[1], k * 1.3333334f / gmath_cos(v) * 0.5f) << "unshifted";
    matchobj_use_camera_shifted(0);
    EXPECT_EQ(half_scale()[0], k / gmath_cos(e) * 0.5f) << "the horizontal one is not shifted";
    EXPECT_EQ(half_scale()[1], k * 1.3333334f / gmath_cos(widened) * 0.5f);
    EXPECT_EQ(pixel_scale()[1], half_scale()[1] * 480.0f);
    EXPECT_EQ(shift()[0], 0.0f);
    EXPECT_EQ(shift()[1], 0.0f) << "the shift record is cleared by the projection";
    matchobj_use_flat_camera();
    EXPECT_EQ(shift()[0], 0.0f);
    EXPECT_EQ(shift()[1], 0.0f) << "the flat camera translates by (0, 0)";
    EXPECT_EQ(half_scale()[0], 1.0f / gmath_tan(0x2000) / gmath_cos(0x2000) * 0.5f);
}

TEST_F(CameraRecords, TheViewportsScissorAndTileClip) {
    const float* scissor = reinterpret_cast<const float*>(gmem_scissor());
    const int32_t* clip = reinterpret_cast<const int32_t*>(gmem_tile_clip());
    int32_t set;
    struct Case {
        int32_t tile_mode;
        int32_t clip[4];
    };
    const Case cases[] = {{0, {0, 20, 0, 14}}, {1, {0, 20, 0, 15}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tile_mode);
        memcpy(gmem_display_list_head() + 704, &c.tile_mode, 4);
        memset(gmem_scissor_set(), 0, 4);
        matchobj_set_viewport(0.0f, 0.0f, 640.0f, 480.0f);
        const float whole[4] = {0, 0, 640, 480};
        EXPECT_TRUE(same_bits(scissor, whole, 4));
        memcpy(&set, gmem_scissor_set(), 4);
        EXPECT_EQ(set, 1);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(clip[i], c.clip[i]) << i;
    }
    // An offset viewport clamps to the display and keeps the given record as given.
    memset(gmem_display_list_head() + 704, 0, 4);
    matchobj_set_viewport(-8.0f, 4.0f, 660.0f, 480.0f);
    const float clamped[4] = {0, 4, 640, 480};
    EXPECT_TRUE(same_bits(scissor, clamped, 4));
    const float given[4] = {660, 480, -8, 4};
    EXPECT_TRUE(same_bits(reinterpret_cast<const float*>(gmem_viewport_rect()), given, 4));
}

// The sphere test skips a record whose sphere lies wholly off the viewport, in screen units: a
// sphere whose centre projects left of the screen by a little less than its radius on the screen
// (the pixel scale at projection_scales) is drawn; a little more, skipped.
class SphereTest : public MeshScene {
  protected:
    void SetUp() override {
        MeshScene::SetUp();
        draw_matrix_select_stack(MATRIX_STACK_VIEW);
        draw_matrix_identity();
        draw_matrix_select_stack(MATRIX_STACK_OBJECTS);
        draw_matrix_identity();
    }
    int drawn_at(float x) {
        Rec r;
        r.shape.centre[0] = x;
        r.shape.centre[2] = -10.0f;
        r.shape.radius = 1.0f;
        r.strips.push_back(
            {GOURAUD_STRIP, {mv(x - 0.1f, -0.1f, -10.0f), mv(x + 0.1f, -0.1f, -10.0f), mv(x, 0.1f, -10.0f)}});
        fresh_capture();
        draw_model(place_model(build({r})));
        return captured().empty() ? 0 : 1;
    }
};

TEST_F(SphereTest, ThePixelScaleAtProjectionScalesIsTheRadiusOnTheScreen) {
    const float* half = reinterpret_cast<const float*>(gmem_sprite_depth_min());
    const float* pixel = reinterpret_cast<const float*>(gmem_projection_scales());
    EXPECT_EQ(pixel[0], half[0] * 640.0f);
    EXPECT_EQ(pixel[1], half[1] * 480.0f);
    EXPECT_EQ(*reinterpret_cast<const float*>(gmem_sprite_depth_max()),
              pixel[0] > pixel[1] ? pixel[0] : pixel[1]);
    // The centre's screen x is 320 + 320 k x / 10 at depth 10: the sphere's edge meets the
    // screen's left edge where 10 x that screen x = -pixel[0].
    const float k = projection.at(0, 0);
    const float edge = (-pixel[0] / 10.0f - 320.0f) * 10.0f / (320.0f * k);
    EXPECT_EQ(drawn_at(edge + 0.05f), 1);
    EXPECT_EQ(drawn_at(edge - 0.05f), 0);
    // Were the half scale there, the edge would lie where the centre itself leaves the screen.
    EXPECT_LT(edge, -10.0f / k - 0.5f);
}

} // namespace
