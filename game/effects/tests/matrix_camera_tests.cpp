// The camera services over the matrix stacks: the perspective and its pass matrices, the
// viewport's records, the flat and record cameras, the screen matrix and projected points, each
// against the float32 reference.
#include "draw/tests/mesh_fixture.h"
#include "runtime/records.h"

namespace {

// Each test sets the same inputs on the service and on the helpers below, then compares the
// resulting matrices. The helpers use row vectors: translation sits in row 3, and in mat_mul(a, b)
// a point goes through a first and b second.
class Cameras : public GameMemoryTest {
  protected:
    void SetUp() override {
        GameMemoryTest::SetUp();
        // The viewport scaling reads the display record, so every test starts from a known size; a
        // height above 240 also keeps rows from doubling.
        draw_display_state()->width = 640;
        draw_display_state()->height = 480;
    }

    // The perspective matrix of a horizontal field of view, as the camera set-up defines it.
    static Mat perspective(BinaryAngle field, float aspect, float n, float f) {
        // A full turn is 65536 steps, so a field of 0x4000 is 90 degrees, its half is 45 degrees
        // and k comes out as 1. The shift promotes to int, hence the cast back.
        const float k = 1.0f / gmath_tan(BinaryAngle(field >> 1));
        Mat p = {};
        p.at(0, 0) = k;
        p.at(1, 1) = k * aspect;
        p.at(2, 2) = (n + f) / (n - f);
        // This puts -z into w, so points in front of the camera have negative z and positive w.
        // With row 2 and row 3 together, z = -n divides to -1 and z = -f divides to 1.
        p.at(2, 3) = -1.0f;
        p.at(3, 2) = 2.0f * n * f / (n - f);
        return p;
    }
    static Mat screen_mapping(float w, float h, float x, float y) {
        Mat s = {};
        s.at(0, 0) = w / 2.0f;
        // Clip y grows upward and screen y downward, hence the minus. For the rectangle 600 x 400
        // at (20, 40), clip y 1 lands on row 40 and clip y -1 on row 440.
        s.at(1, 1) = -h / 2.0f;
        // Depth is reversed here: the near plane's -1 becomes 1 and the far plane's 1 becomes 0.
        s.at(2, 2) = -0.5f;
        s.at(3, 0) = w / 2.0f + x;
        s.at(3, 1) = h / 2.0f + y;
        s.at(3, 2) = 0.5f;
        s.at(3, 3) = 1.0f;
        return s;
    }
    static Mat look_at(const float eye[3], const float target[3]) {
        const float dx = target[0] - eye[0], dy = target[1] - eye[1], dz = target[2] - eye[2];
        // Eye and target must differ in x or z, because a ground distance of 0 would make ig
        // infinite.
        const float ground = dx * dx + dz * dz;
        const float ig = 1.0f / sqrtf(ground), il = 1.0f / sqrtf(dx * dx + dy * dy + dz * dz);
        // The pitch takes its sine and cosine straight from the direction, with no angle in
        // between: ground * ig is the horizontal length. A point is first moved by -eye, then
        // turned about y, then about x.
        Mat a = mat_mul(mat_rx(-dy * il, ground * ig * il), mat_identity());
        a = mat_mul(mat_ry(dx * ig, -dz * ig), a);
        return mat_translated(a, -eye[0], -eye[1], -eye[2]);
    }
};

TEST_F(Cameras, ThePerspectiveMakesItsMatrixScalesClipValuesAndPassMatrices) {
    matchobj_set_viewport(0.0f, 0.0f, 640.0f, 480.0f);
    // The perspective goes onto the selected stack's current matrix, so the projection stack is
    // chosen and cleared first.
    draw_matrix_select_stack(MATRIX_STACK_PROJECTION);
    draw_matrix_identity();
    matchobj_set_perspective(7464, 1.3333334f, 0.3f, 12000.0f);
    const Mat p = perspective(7464, 1.3333334f, 0.3f, 12000.0f);
    EXPECT_TRUE(same_matrix(draw_matrix_current(), mat_mul(p, mat_identity())));
    const Mat pass = mat_pass_of(mat_mul(p, mat_identity()), screen_mapping(640, 480, 0, 0));
    EXPECT_TRUE(same_matrix(reinterpret_cast<const float*>(gmem_model_pass_matrix(0)), pass));
    const DrawModelVectors* v = draw_model_vectors();
    // The near value is kept negated because the view looks along negative z, while near_distance
    // keeps the positive distance.
    EXPECT_EQ(v->near_value, -0.3f);
    EXPECT_EQ(v->inverse_near, 1.0f / 0.3f);
    EXPECT_EQ(v->near_distance, 0.3f);
    EXPECT_EQ(v->far_distance, 12000.0f);
    // The sphere test's scales: a radius of 1 at w = 1 in screen units, at least the focal
    // factor's half screen.
    const float* scales = reinterpret_cast<const float*>(gmem_projection_scales());
    // 7464 is about 41 degrees, so k is about 2.675 and k * 320 about 856. The vertical product is
    // the same, as the 4:3 aspect makes up for 240 against 320.
    EXPECT_GE(scales[0], p.at(0, 0) * 320.0f);
    EXPECT_GE(scales[1], p.at(1, 1) * 240.0f);
    EXPECT_LT(scales[0], p.at(0, 0) * 320.0f * 1.5f);
}

TEST_F(Cameras, TheViewportWritesItsRecordMappingAndTileClipDoubledAsTheDisplayAsks) {
    struct Case {
        int32_t doubling, height;
        float expect[4]; // width, height, left, top
    };
    // Doubling scales position as well as size: in the second case width 600 becomes 1200 and left
    // 20 becomes 40. The given rectangle stays unscaled in its own record, and the screen matrix
    // follows the scaled one.
    const Case cases[] = {
        {0, 480, {600, 400, 20, 40}},
        {1, 480, {1200, 400, 40, 40}}, // rows double only for a display of 240 lines or fewer
        {1, 240, {1200, 800, 40, 80}},
    };
    for (const Case& c : cases) {
        draw_display_state()->doubling = c.doubling;
        draw_display_state()->height = c.height;
        matchobj_set_viewport(20.0f, 40.0f, 600.0f, 400.0f);
        const float given[4] = {600, 400, 20, 40};
        EXPECT_TRUE(same_bits(reinterpret_cast<const float*>(gmem_viewport_rect()), given, 4)) << c.doubling;
        EXPECT_TRUE(same_bits(reinterpret_cast<const float*>(gmem_viewport_scaled()), c.expect, 4))
            << c.doubling;
        EXPECT_TRUE(same_matrix(reinterpret_cast<const float*>(gmem_screen_map_matrix()),
                                screen_mapping(c.expect[0], c.expect[1], c.expect[2], c.expect[3])));
    }
    // The last case leaves doubling on with a height of 240, which would turn the next viewport
    // into 1280 x 960.
    draw_display_state()->doubling = 0;
    draw_display_state()->height = 480;
    matchobj_set_viewport(0.0f, 0.0f, 640.0f, 480.0f);
    const int32_t* clip = reinterpret_cast<const int32_t*>(gmem_tile_clip());
    EXPECT_EQ(clip[0], 0);
    EXPECT_EQ(clip[1], 20);
    EXPECT_EQ(clip[2], 0);
    EXPECT_EQ(clip[3], 14);
}

TEST_F(Cameras, TheFlatCameraIsANinetyDegreeProjectionAndAnIdentityView) {
    matchobj_set_viewport(0.0f, 0.0f, 640.0f, 480.0f);
    // A turn of 0x1000 is 22.5 degrees, so a camera that wrote over the object stack's matrix
    // would show.
    draw_matrix_rotate_x(0x1000); // the object stack's matrix survives
    const Mat objects = mat_of(draw_matrix_current());
    matchobj_use_flat_camera();
    // The camera writes to the projection and view stacks but must leave the object stack
    // selected, since later draws build on it.
    EXPECT_EQ(*gmem_matrix_stack_number(), MATRIX_STACK_OBJECTS);
    EXPECT_TRUE(same_matrix(draw_matrix_current(), objects));
    EXPECT_TRUE(same_matrix(draw_matrix_stack_top(MATRIX_STACK_PROJECTION),
                            mat_mul(perspective(0x4000, 1.3333334f, 0.1f, 12000.0f), mat_identity())));
    EXPECT_TRUE(same_matrix(draw_matrix_stack_top(MATRIX_STACK_VIEW), mat_identity()));
}

TEST_F(Cameras, ARecordCameraLooksFromItsEyeAtItsTargetAndTheShiftedOneMovesThePicture) {
    matchobj_set_viewport(0.0f, 0.0f, 640.0f, 480.0f);
    Camera* camera = matchobj_camera(2);
    ASSERT_NE(camera, nullptr);
    const float eye[3] = {0.0f, 95.0f, 600.0f}, target[3] = {10.0f, 95.0f, 0.0f};
    memcpy(camera->position, eye, sizeof eye);
    memcpy(camera->target, target, sizeof target);
    camera->fov_degrees = 43.0f;
    camera->vertical_shift = -0.41f;
    // 43 degrees is 7827.9 steps; adding 0.5 before the conversion gives 7828.
    const BinaryAngle field = BinaryAngle(draw_float_to_int(43.0f * 65536.0f / 360.0f + 0.5f));
    const Mat p = perspective(field, 1.3333334f, 0.1f, 12000.0f);

    matchobj_use_camera(2);
    EXPECT_TRUE(same_matrix(draw_matrix_stack_top(MATRIX_STACK_PROJECTION), mat_mul(p, mat_identity())));
    EXPECT_TRUE(same_matrix(draw_matrix_stack_top(MATRIX_STACK_VIEW), look_at(eye, target)));
    EXPECT_EQ(*gmem_matrix_stack_number(), MATRIX_STACK_OBJECTS);

    matchobj_use_camera_shifted(2);
    // The shift comes after the projection, so it adds -0.41 * w to clip y. After the divide that
    // is the same 98.4 pixels downward at any depth, 0.41 of the 240 pixel half height.
    EXPECT_TRUE(same_matrix(draw_matrix_stack_top(MATRIX_STACK_PROJECTION),
                            mat_mul(p, mat_translated(mat_identity(), 0.0f, -0.41f, 0.0f))));

    // A copy is taken, since the stack top is read through a pointer that would show later writes.
    const Mat before = mat_of(draw_matrix_stack_top(MATRIX_STACK_PROJECTION));
    matchobj_use_camera(4); // no such camera: nothing changes
    EXPECT_TRUE(same_matrix(draw_matrix_stack_top(MATRIX_STACK_PROJECTION), before));
}

TEST_F(Cameras, TheCameraMatrixAndProjectedPointsFollowTheStacks) {
    matchobj_set_viewport(0.0f, 0.0f, 640.0f, 480.0f);
    Camera* camera = matchobj_camera(0);
    // Eye and target share x and height, so the view has no turn and just moves points by (0, -60,
    // -500).
    const float eye[3] = {0.0f, 60.0f, 500.0f}, target[3] = {0.0f, 60.0f, 0.0f};
    memcpy(camera->position, eye, sizeof eye);
    memcpy(camera->target, target, sizeof target);
    camera->fov_degrees = 60.0f;
    matchobj_use_camera(0);
    draw_matrix_identity();
    draw_matrix_translate(12.0f, -3.0f, 40.0f);
    const Mat model = mat_of(draw_matrix_current());
    const Mat p = mat_of(draw_matrix_stack_top(MATRIX_STACK_PROJECTION));
    const Mat v = mat_of(draw_matrix_stack_top(MATRIX_STACK_VIEW));

    matchobj_save_screen_matrix();
    // The view and projection are multiplied first, then the model; grouping the float products
    // another way can round differently.
    const Mat camera_matrix = mat_mul(model, mat_mul(v, p));
    EXPECT_TRUE(same_matrix(reinterpret_cast<const float*>(gmem_score_matrix()), camera_matrix));
    EXPECT_TRUE(same_matrix(draw_matrix_current(), model)) << "the model matrix is current again";
    // A count of 0 shows that whatever the save pushed on the object stack was popped again.
    EXPECT_EQ(draw_matrix_stack_record(0)->count, 0);

    float x, y, inverse_w;
    // Worked through: the model moves the point to (22, 17, 10) and the view to (22, -43, -490),
    // so w is 490. The picture place is about (344.9, 288.6) and inverse_w is 1/490.
    matchobj_project_point(&x, &y, &inverse_w, 10.0f, 20.0f, -30.0f);
    const Mat through = mat_mul(camera_matrix, screen_mapping(640, 480, 0, 0));
    const float point[3] = {10.0f, 20.0f, -30.0f};
    float t[4];
    point_mul(point, through, t);
    EXPECT_EQ(bits(x), bits(t[0] / t[3]));
    EXPECT_EQ(bits(y), bits(t[1] / t[3]));
    EXPECT_EQ(bits(inverse_w), bits(1.0f / t[3]));
    EXPECT_TRUE(same_matrix(draw_matrix_current(), model));
}

} // namespace
