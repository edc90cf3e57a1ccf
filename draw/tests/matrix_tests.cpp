// The matrix library against the float32 reference, bit for bit; the stacks' pushes, pops and
// selections, with the push at the limit that must never write past a stack's slots.
#include "draw/tests/mesh_fixture.h"

namespace {

// Helpers for tests that work on one current matrix. Operations change that matrix in place, push
// and pop move it to and from the slots of the selected stack, and selecting another stack
// exchanges it for that stack's own. A test therefore loads a known matrix, keeps a copy, runs the
// operation and compares the current matrix with a reference computed from the copy. Most
// comparisons are bitwise, so the references follow the library's order of multiplication.
class Matrices : public GameMemoryTest {
  protected:
    // A matrix without zeros or simple values, so that no term is exact by accident.
    static Mat sample(float seed) {
        Mat a;
        // The seed shifts the phase of the sine, so different seeds give matrices that can be told
        // apart after pushes and pops.
        for (int i = 0; i < 16; ++i)
            a.m[i] = sinf(seed + float(i) * 0.7f) * (1.5f + float(i % 5)) + 0.01f * float(i + 1);
        return a;
    }
    static void load(const Mat& a) { draw_matrix_load(a.m); }
    static Mat current() { return mat_of(draw_matrix_current()); }
};

// run acts on the current matrix, while expect computes the result from a copy taken before it.
// Both are plain function pointers, so the lambdas may not capture anything.
struct OperationCase {
    const char* name;
    void (*run)(void);
    Mat (*expect)(const Mat& m);
};

// Defined before the table that uses it, and filled by a fixed formula so that each run multiplies
// by the same values.
const Mat OTHER = [] {
    Mat a;
    for (int i = 0; i < 16; ++i)
        a.m[i] = cosf(float(i) * 1.3f) * 2.5f - 0.3f;
    return a;
}();

// Apart from "multiply after", an added factor stands on the left of the product, with the current
// matrix on the right. Swapping the operands of mat_mul gives a different matrix.
const OperationCase OPERATIONS[] = {
    {"identity", [] { draw_matrix_identity(); }, [](const Mat&) { return mat_identity(); }},
    {"multiply", [] { draw_matrix_multiply(OTHER.m); }, [](const Mat& m) { return mat_mul(OTHER, m); }},
    {"multiply after", [] { draw_matrix_multiply_after(OTHER.m); },
     [](const Mat& m) { return mat_mul(m, OTHER); }},
    {"translate", [] { draw_matrix_translate(1.5f, -2.25f, 7.0f); },
     [](const Mat& m) { return mat_translated(m, 1.5f, -2.25f, 7.0f); }},
    {"translate x-y", [] { draw_matrix_translate_xy(-3.5f, 0.75f); },
     [](const Mat& m) { return mat_translated(m, -3.5f, 0.75f, 0.0f); }},
    {"scale", [] { draw_matrix_scale(2.0f, -0.5f, 3.25f); },
     [](const Mat& m) {
         Mat s = mat_identity();
         s.at(0, 0) = 2.0f, s.at(1, 1) = -0.5f, s.at(2, 2) = 3.25f;
         return mat_mul(s, m);
     }},
    {"rotate x", [] { draw_matrix_rotate_x(0x1234); },
     [](const Mat& m) {
         // The reference converts the angle with the shared helper and must take sine and cosine
         // of exactly this float to match in each bit.
         const float r = angle_radians(0x1234);
         return mat_mul(mat_rx(sinf(r), cosf(r)), m);
     }},
    {"rotate y by a negative angle", [] { draw_matrix_rotate_y(-0x2345); },
     [](const Mat& m) {
         const float r = angle_radians(-0x2345);
         return mat_mul(mat_ry(sinf(r), cosf(r)), m);
     }},
    {"rotate z", [] { draw_matrix_rotate_z(0xC000); },
     [](const Mat& m) {
         // 0xC000 is above 0x7FFF, so this covers an angle that does not fit a signed 16-bit
         // value.
         const float r = angle_radians(0xC000);
         return mat_mul(mat_rz(sinf(r), cosf(r)), m);
     }},
    {"rotate x by sine and cosine", [] { draw_matrix_rotate_x_sincos(0.6f, 0.8f); },
     [](const Mat& m) { return mat_mul(mat_rx(0.6f, 0.8f), m); }},
    {"rotate y by sine and cosine", [] { draw_matrix_rotate_y_sincos(-0.28f, 0.96f); },
     [](const Mat& m) { return mat_mul(mat_ry(-0.28f, 0.96f), m); }},
    {"transpose", [] { draw_matrix_transpose(); },
     [](const Mat& m) {
         // Written to a separate matrix, since transposing in place would overwrite elements
         // before they are read.
         Mat t;
         for (int r = 0; r < 4; ++r)
             for (int c = 0; c < 4; ++c)
                 t.at(r, c) = m.at(c, r);
         return t;
     }},
    {"look at with a roll",
     [] {
         const float eye[3] = {1.0f, 2.0f, 3.0f}, target[3] = {-4.0f, 0.5f, -6.0f};
         draw_matrix_look_at(eye, target, 0x0800);
     },
     [](const Mat& m) {
         // Target minus eye: -4 - 1, 0.5 - 2 and -6 - 3.
         const float dx = -5.0f, dy = -1.5f, dz = -9.0f;
         const float ground = dx * dx + dz * dz;
         // The reciprocals are formed first and multiplied in later; dividing directly would round
         // differently and break the bitwise match.
         const float ig = 1.0f / sqrtf(ground), il = 1.0f / sqrtf(dx * dx + dy * dy + dz * dz);
         const float r = angle_radians(0x0800);
         // Roll, pitch, turn and the move by minus the eye are each put on the left in this order,
         // so the move ends up as the leftmost factor.
         Mat a = mat_mul(mat_rz(sinf(r), cosf(r)), m);
         // The sine is 1.5 / 10.404, about 0.144. ground * ig is the length on the ground, about
         // 10.296, so the cosine is about 0.990.
         a = mat_mul(mat_rx(-dy * il, ground * ig * il), a);
         a = mat_mul(mat_ry(dx * ig, -dz * ig), a);
         return mat_translated(a, -1.0f, -2.0f, -3.0f);
     }},
};

TEST_F(Matrices, EachOperationMatchesTheReferenceBitForBit) {
    for (const OperationCase& c : OPERATIONS) {
        // The length of the name serves as the seed: "scale" gives 5. The copy is needed because
        // run overwrites the current matrix.
        const Mat before = sample(float(strlen(c.name)));
        load(before);
        c.run();
        EXPECT_TRUE(same_matrix(draw_matrix_current(), c.expect(before))) << c.name;
    }
}

TEST_F(Matrices, TheXYTranslationKeepsItsMagnitudes) {
    draw_matrix_identity();
    draw_matrix_translate_xy(-3.5f, 0.75f);
    // The kept pair holds absolute values: -3.5 is stored as 3.5.
    const float* kept = reinterpret_cast<const float*>(gmem_last_translate_xy());
    EXPECT_EQ(kept[0], 3.5f);
    EXPECT_EQ(kept[1], 0.75f);
}

TEST_F(Matrices, InvertingARigidScaledMatrixRemovesTheScale) {
    // A turn, a place and a scale of 2: the inverse of the turn and place, scale not inverted.
    draw_matrix_identity();
    draw_matrix_translate(3.0f, -1.0f, 4.0f);
    draw_matrix_rotate_y(0x1500);
    draw_matrix_rotate_x(0x0700);
    // Copied before the inversion, which replaces the current matrix.
    const Mat m = current();
    draw_matrix_invert();
    EXPECT_TRUE(same_matrix(draw_matrix_current(), mat_rigid_inverse(m)));
    // Multiplying back gathers rounding errors, so this check allows a tolerance where the one
    // above is exact.
    const Mat product = mat_mul(m, current());
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(product.at(r, c), r == c ? 1.0f : 0.0f, 1e-5f) << r << "," << c;

    // The current matrix is now the inverse from above, not m, so the scale is applied to that.
    draw_matrix_scale(2.0f, 2.0f, 2.0f);
    const Mat scaled = current();
    draw_matrix_invert();
    // With a scale this is not a true inverse: the result undoes the turn and the place but not
    // the factor 2.
    EXPECT_TRUE(same_matrix(draw_matrix_current(), mat_rigid_inverse(scaled)));
    const Mat inverse = current();
    // A true inverse would have rows of length 0.5 and a bare transpose rows of length 2; length 1
    // shows that the scale was divided out.
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(sqrtf(inverse.at(i, 0) * inverse.at(i, 0) + inverse.at(i, 1) * inverse.at(i, 1) +
                          inverse.at(i, 2) * inverse.at(i, 2)),
                    1.0f, 1e-5f)
            << "row " << i << " keeps no scale";
}

TEST_F(Matrices, VectorTransformsMatchTheReference) {
    const Mat m = sample(2.0f);
    load(m);
    const float v[3] = {1.25f, -0.5f, 3.0f};
    // expect is reused for all three kinds of transform; the direction fills only three of its
    // four floats before the point overwrites them.
    float direction[3], point[3], point4[4], vector4[4], expect[4];
    draw_matrix_transform_direction(v, direction);
    dir_mul(v, m, expect);
    EXPECT_TRUE(same_bits(direction, expect, 3));
    draw_matrix_transform_point(v, point);
    draw_matrix_transform_point4(v, point4);
    point_mul(v, m, expect);
    EXPECT_TRUE(same_bits(point, expect, 3));
    EXPECT_TRUE(same_bits(point4, expect, 4));
    // A w of 0.5 is neither 0 nor 1, so a transform that ignores the given w cannot pass.
    const float w[4] = {1.25f, -0.5f, 3.0f, 0.5f};
    draw_vector_transform4(w[0], w[1], w[2], w[3], vector4);
    vec_mul(w, m, expect);
    EXPECT_TRUE(same_bits(vector4, expect, 4));
}

// ---------------------------------------------------------------- stacks

TEST_F(Matrices, PushThenPopRestoresTheMatrixExactly) {
    const Mat m = sample(1.0f);
    load(m);
    // The push saves m in the slot first and only then makes OTHER current, so the rotation below
    // does not touch the saved copy.
    EXPECT_EQ(draw_matrix_push(OTHER.m), 1);
    EXPECT_TRUE(same_matrix(draw_matrix_current(), OTHER)) << "a given matrix becomes current";
    draw_matrix_rotate_z(0x777);
    EXPECT_EQ(draw_matrix_pop(1), 1);
    EXPECT_TRUE(same_matrix(draw_matrix_current(), m));
    // Number 0 asks for the record of the stack that is selected at the moment.
    EXPECT_EQ(draw_matrix_stack_record(0)->count, 0);
}

TEST_F(Matrices, PopOfZeroPopsOneAndOverPoppingEmptiesTheStack) {
    const Mat a = sample(1.0f), b = sample(2.0f);
    load(a);
    // A null argument saves the current matrix and leaves it current. After both pushes slot 0
    // holds a and slot 1 holds b.
    draw_matrix_push(nullptr);
    load(b);
    draw_matrix_push(nullptr);
    // A count of 0 is treated as 1, so the last saved matrix, b, comes back.
    EXPECT_EQ(draw_matrix_pop(0), 1);
    EXPECT_TRUE(same_matrix(draw_matrix_current(), b));
    EXPECT_EQ(draw_matrix_stack_record(0)->count, 1);
    // One entry is left, so 5 is too many. The call answers 0 but still changes state: the stack
    // is emptied and slot 0 becomes current.
    EXPECT_EQ(draw_matrix_pop(5), 0) << "more entries than the stack holds";
    EXPECT_EQ(draw_matrix_stack_record(0)->count, 0);
    EXPECT_TRUE(same_matrix(draw_matrix_current(), a)) << "slot 0 is loaded";
}

TEST_F(Matrices, AStackKeepsItsCurrentMatrixWhileAnotherIsSelected) {
    const Mat objects = sample(3.0f), view = sample(4.0f);
    load(objects);
    // Selecting puts the objects matrix away before the load below replaces the current one;
    // loading first would lose it.
    draw_matrix_select_stack(MATRIX_STACK_VIEW);
    load(view);
    draw_matrix_select_stack(MATRIX_STACK_OBJECTS);
    EXPECT_TRUE(same_matrix(draw_matrix_current(), objects));
    // A stack's matrix can be read without selecting it, so the objects matrix stays current.
    EXPECT_TRUE(same_matrix(draw_matrix_stack_top(MATRIX_STACK_VIEW), view));
    draw_matrix_select_stack(MATRIX_STACK_VIEW);
    EXPECT_TRUE(same_matrix(draw_matrix_current(), view));
    EXPECT_EQ(*gmem_matrix_stack_number(), MATRIX_STACK_VIEW);
    draw_matrix_select_stack(9); // no such stack: nothing changes
    EXPECT_EQ(*gmem_matrix_stack_number(), MATRIX_STACK_VIEW);
}

TEST_F(Matrices, StacksAreLaidOutOnTheirSlotsAlignedTo32Bytes) {
    const MatrixStack* view = draw_matrix_stack_record(MATRIX_STACK_VIEW);
    const MatrixStack* projection = draw_matrix_stack_record(MATRIX_STACK_PROJECTION);
    const MatrixStack* objects = draw_matrix_stack_record(MATRIX_STACK_OBJECTS);
    // The view and projection slots are 0xC0 = 192 bytes apart, room for three matrices of 64
    // bytes: the limit of 2 plus one more slot.
    EXPECT_EQ(reinterpret_cast<uint8_t*>(view->slots), gmem_base() + 0x13C260);
    EXPECT_EQ(reinterpret_cast<uint8_t*>(projection->slots), gmem_base() + 0x13C320);
    EXPECT_EQ(reinterpret_cast<uint8_t*>(objects->slots), gmem_base() + 0x87000);
    EXPECT_EQ(view->limit, 2);
    EXPECT_EQ(objects->limit, 64);
    EXPECT_EQ(*gmem_matrix_stack_number(), MATRIX_STACK_OBJECTS);
    EXPECT_TRUE(same_matrix(draw_matrix_current(), mat_identity()));

    MatrixStack odd = {};
    // The address 0x90004 is rounded up to the next multiple of 32, 0x90020, and the limit of
    // 40000 is held at 32767, the largest signed 16-bit value.
    ASSERT_EQ(draw_matrix_stack_init(&odd, gmem_base() + 0x90004, 40000), 1);
    EXPECT_EQ(reinterpret_cast<uint8_t*>(odd.slots), gmem_base() + 0x90020);
    EXPECT_EQ(odd.limit, 32767);
    // Only 100 bytes remain before the end, while a limit of 2 takes three slots, 192 bytes, so
    // the call must refuse.
    EXPECT_EQ(draw_matrix_stack_init(&odd, gmem_base() + GMEM_COMMITTED - 100, 2), 0)
        << "slots past the game's memory";
    EXPECT_EQ(draw_matrix_stacks_init(gmem_base() + GMEM_COMMITTED - 64, 64), 0);
}

TEST_F(Matrices, PushesPastTheLimitShareTheLastSlotAndNeverWritePastIt) {
    draw_matrix_select_stack(MATRIX_STACK_VIEW);
    // Stack 3's slots begin where stack 2's end; they must come through untouched.
    const MatrixStack* projection = draw_matrix_stack_record(MATRIX_STACK_PROJECTION);
    // Three slots' worth, which is the whole projection stack; the pattern makes a stray write
    // visible.
    uint8_t after[3 * 64];
    memset(projection->slots, 0x5A, sizeof after);
    memcpy(after, projection->slots, sizeof after);
    Mat pushed[6];
    int answers[6];
    // With a limit of 2, pushes 0 and 1 fill slots 0 and 1. Pushes 2 to 5 all go to slot 2, each
    // replacing the one before, so only the last survives there.
    for (int i = 0; i < 6; ++i) {
        pushed[i] = sample(float(i));
        load(pushed[i]);
        answers[i] = draw_matrix_push(nullptr);
    }
    EXPECT_EQ(answers[0], 1);
    EXPECT_EQ(answers[1], 1);
    // An answer of 0 says that the push shares the last slot, not that it was dropped.
    for (int i = 2; i < 6; ++i)
        EXPECT_EQ(answers[i], 0) << "push " << i;
    EXPECT_EQ(memcmp(after, projection->slots, sizeof after), 0) << "nothing written past the stack's slots";
    const MatrixStack* w = draw_matrix_stack_record(0);
    EXPECT_EQ(w->count, 6) << "pushes are still counted";
    // top stops at slot 2 although count goes on to 6; a matrix is 16 floats, hence the factor.
    EXPECT_EQ(w->top, w->slots + 2 * 16);

    // Pops balance: those beyond the limit load the last slot, then the slots below.
    for (int i = 0; i < 3; ++i) {
        // The count falls from 6 to 3 here, still beyond the limit, so slot 2 is loaded each time.
        EXPECT_EQ(draw_matrix_pop(1), 1);
        EXPECT_TRUE(same_matrix(draw_matrix_current(), pushed[5])) << "pop " << i;
    }
    // The count reaches 2, whose own slot is also slot 2, so pushed[5] comes back a fourth time;
    // pushed[2] to pushed[4] are gone.
    EXPECT_EQ(draw_matrix_pop(1), 1);
    EXPECT_TRUE(same_matrix(draw_matrix_current(), pushed[5]));
    EXPECT_EQ(draw_matrix_pop(1), 1);
    EXPECT_TRUE(same_matrix(draw_matrix_current(), pushed[1]));
    EXPECT_EQ(draw_matrix_pop(1), 1);
    EXPECT_TRUE(same_matrix(draw_matrix_current(), pushed[0]));
    // Six pushes have been matched by six pops, so a seventh finds the stack empty and answers 0.
    EXPECT_EQ(draw_matrix_pop(1), 0);
}

TEST_F(Matrices, MultiplyingBelowTheTopTakesTheMatrixLastPushed) {
    const Mat a = sample(5.0f), b = sample(6.0f);
    load(a);
    draw_matrix_multiply_below_top();
    EXPECT_TRUE(same_matrix(draw_matrix_current(), a)) << "nothing pushed: nothing to multiply";
    // Saves a and makes b current, which sets up the two factors.
    draw_matrix_push(b.m);
    draw_matrix_multiply_below_top();
    // The saved matrix is the left factor and the current one the right.
    EXPECT_TRUE(same_matrix(draw_matrix_current(), mat_mul(a, b)));
}

TEST_F(Matrices, SettingTheProjectionMakesThePassMatricesFromTheReorderedScreenMapping) {
    const Mat map = sample(7.0f), p = sample(8.0f);
    // The mapping must be in game memory before the call, which combines it with the current
    // matrix.
    memcpy(gmem_screen_map_matrix(), map.m, sizeof map.m);
    load(p);
    draw_matrix_set_projection();
    const Mat expect = mat_pass_of(p, map);
    // Both pass matrices are filled from the same product, so passes 0 and 1 start out equal.
    EXPECT_TRUE(same_matrix(reinterpret_cast<const float*>(gmem_model_pass_matrix(0)), expect));
    EXPECT_TRUE(same_matrix(reinterpret_cast<const float*>(gmem_model_pass_matrix(1)), expect));
    EXPECT_TRUE(same_matrix(reinterpret_cast<const float*>(gmem_matrix_scratch()), p));
    // The product is built without leaving its traces in the current matrix, so callers can go on
    // working with the projection.
    EXPECT_TRUE(same_matrix(draw_matrix_current(), p)) << "the projection is current again";
}

} // namespace
