// The game's arithmetic: the edge cases, bit-for-bit agreement with the formulas written out
// independently, and closeness to double-precision trigonometry over every angle.
#include "runtime/gmath.h"
#include "runtime/game_tables.h"
#include "runtime/gmem.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <math.h>
#include <string.h>
#include <vector>

namespace {

// Double precision serves only the closeness tests below; the written-out formulas keep their own
// single-precision constants, because bit-for-bit agreement depends on how those are rounded.
const double PI = 3.14159265358979323846;

// Comparing the representation tells a negative zero from a positive one, which == on floats
// treats as equal.
uint32_t bits(float f) {
    uint32_t u;
    memcpy(&u, &f, 4);
    return u;
}

// The angle between two binary angles, in units, either way round.
int angle_distance(unsigned a, unsigned b) {
    // The mask wraps the difference into one turn, and more than half a turn is measured the other
    // way: 0x0001 and 0xFFFF are 2 units apart in either order.
    int d = int((a - b) & 0xFFFF);
    return d > 0x8000 ? 0x10000 - d : d;
}

TEST(GameMath, EdgeCasesOfTheAngles) {
    // The first argument is y and the second x, and a full turn is 0x10000 units, so (1, 0) points
    // a quarter turn round.
    EXPECT_EQ(gmath_atan2(1, 0), 0x4000);
    EXPECT_EQ(gmath_atan2(0, -1), 0x8000);
    EXPECT_EQ(gmath_atan2(-1, 0), 0xC000);
    EXPECT_EQ(gmath_atan2(0, 1), 0);
    EXPECT_EQ(gmath_atan2(0, 0), 0);
    EXPECT_EQ(gmath_atan2(1, 1), 0x2000);
    EXPECT_EQ(gmath_atan2(-1, -1), 0xA000);
    EXPECT_EQ(gmath_atan(1), 0x2000);
    EXPECT_EQ(gmath_atan(-1), 0xE000);
    EXPECT_EQ(gmath_atan(0), 0);
    EXPECT_EQ(gmath_atan(INFINITY), 0x4000);
    EXPECT_EQ(gmath_atan(-INFINITY), 0xC000);

    EXPECT_EQ(gmath_sin(0x4000), 1.0f);
    EXPECT_EQ(gmath_cos(0), 1.0f);
    EXPECT_EQ(gmath_sin(0xC000), -1.0f);
    EXPECT_EQ(gmath_cos(0x8000), -1.0f);
    EXPECT_EQ(bits(gmath_sin(0)), 0u);
    EXPECT_EQ(bits(gmath_sin(0x8000)), 0x80000000u) << "the sine of a half turn is a negative zero";

    // Both quarter turns give the largest finite float with a positive sign, not an infinity or a
    // sign that depends on the side.
    EXPECT_EQ(gmath_tan(0x4000), 3.4028235e38f);
    EXPECT_EQ(gmath_tan(0xC000), 3.4028235e38f);
    EXPECT_EQ(gmath_tan(0), 0.0f);
}

TEST(GameMath, SquareRootsAndLengths) {
    EXPECT_EQ(gmath_rsqrt(0), 3.4028235e38f);
    EXPECT_EQ(gmath_rsqrt(4), 0.5f);
    EXPECT_TRUE(isnan(gmath_rsqrt(-1)));

    float v[3] = {3, 0, 4};
    EXPECT_EQ(gmath_normalize(v), 5.0f);
    EXPECT_EQ(v[0], 0.6f);
    EXPECT_EQ(v[1], 0.0f);
    EXPECT_EQ(v[2], 0.8f);

    const float in[3] = {0, 3, 4};
    float out[3];
    // The return value is the length before scaling, 5, not the one asked for; the vector itself
    // is multiplied by 10 / 5.
    EXPECT_EQ(gmath_set_length(out, in, 10), 5.0f);
    EXPECT_EQ(out[0], 0.0f);
    EXPECT_EQ(out[1], 6.0f);
    EXPECT_EQ(out[2], 8.0f);
}

TEST(GameMath, LengthsAddTheSquaresYThenXThenZ) {
    // 1 + 2^-24 + 2^-24 is 1 in single precision when added left to right, but y first keeps
    // the two small squares together: (y² + x²) + z² with y² = x² = 2^-24 and z² = 1.
    const float small = 0x1p-12f;
    float v[3] = {small, small, 1.0f};
    float expected = sqrtf(small * small + small * small + 1.0f);
    EXPECT_EQ(bits(gmath_normalize(v)), bits(expected));
    float w[3] = {1.0f, small, small};
    float x_first = sqrtf(small * small + 1.0f * 1.0f + small * small);
    EXPECT_EQ(bits(gmath_normalize(w)), bits(x_first));
}

struct GameMathDivision : testing::Test {
    // The error word lives in the game memory, so that must be reserved before a test reads or
    // clears it.
    void SetUp() override { ASSERT_EQ(gmem_reserve(), 1); }
    static int32_t error_word() {
        int32_t word;
        memcpy(&word, gmem_base() + GMEM_ERROR_WORD, 4);
        return word;
    }
    static void clear_error_word() { memset(gmem_base() + GMEM_ERROR_WORD, 0, 4); }
};

// Quotients truncate toward zero and remainders take the dividend's sign. INT32_MIN / -1 has no
// 32-bit result and would be undefined in plain C++, yet must give INT32_MIN and leave the error
// word at 0. The operands are 64-bit so that one table holds both INT32_MIN and 0xFFFFFFFF.
TEST_F(GameMathDivision, SignedAndUnsignedWithTheErrorWord) {
    enum Op { DIV, MOD, UMOD };
    const struct {
        Op op;
        int64_t a, b, result;
    } cases[] = {
        {DIV, 7, 0, 0},
        {DIV, -7, 2, -3},
        {DIV, 7, -2, -3},
        {DIV, INT32_MIN, -1, INT32_MIN},
        {DIV, INT32_MIN, 1, INT32_MIN},
        {MOD, -7, 2, -1},
        {MOD, 7, -2, 1},
        {MOD, INT32_MIN, -1, 0},
        {MOD, 5, 0, 0},
        {UMOD, 0xFFFFFFFF, 10, 5},
        {UMOD, 7, 0, 0},
    };
    for (const auto& c : cases) {
        // Cleared for each case, or the 1102 left by a zero divisor would show in the next one.
        clear_error_word();
        int64_t result = c.op == DIV   ? gmath_div(int32_t(c.a), int32_t(c.b))
                         : c.op == MOD ? gmath_mod(int32_t(c.a), int32_t(c.b))
                                       : int64_t(gmath_umod(uint32_t(c.a), uint32_t(c.b)));
        EXPECT_EQ(result, c.result) << c.op << " " << c.a << " " << c.b;
        EXPECT_EQ(error_word(), c.b == 0 ? 1102 : 0) << c.op << " " << c.a << " " << c.b;
    }
}

TEST(GameMath, QuickSinesReadTheGamesTable) {
    int32_t sines[256];
    for (int i = 0; i < 256; i++)
        sines[i] = i * 1000 - 7;
    ASSERT_EQ(game_data_test_fill_table(game_table_quick_sines(), sines, sizeof sines), 1);
    // The high byte alone picks the entry, without rounding: 0x12FF reads entry 0x12. The cosine
    // reads 64 entries (a quarter turn) further on and wraps at 256, so 0xC0FF reads 192 + 64 =
    // entry 0 and 0xFF00 reads 255 + 64 = entry 63.
    EXPECT_EQ(gmath_quick_sine(0x0000), sines[0]);
    EXPECT_EQ(gmath_quick_sine(0x12FF), sines[0x12]);
    EXPECT_EQ(gmath_quick_sine(0xFFFF), sines[255]);
    EXPECT_EQ(gmath_quick_cosine(0x0000), sines[64]);
    EXPECT_EQ(gmath_quick_cosine(0xC0FF), sines[0]);
    EXPECT_EQ(gmath_quick_cosine(0xFF00), sines[63]);
    // The table outlives this test, so the made-up values are wiped from it.
    memset(sines, 0, sizeof sines);
    ASSERT_EQ(game_data_test_fill_table(game_table_quick_sines(), sines, sizeof sines), 1);
}

// The formulas written out a second way: every continued fraction as one nested expression.
float reference_reduce(float x, int* k) {
    *k = int(x / 1.5707964f + 0.5f);
    return x - float(*k) * 1.5707964f;
}

// Works from t, the tangent of the half angle, as 2t / (1 + t²). An odd k means the half angle's
// real tangent is -1/t, which only flips the sign of that expression. At 0x8000 the half angle is
// exactly one reduction step, so r is 0, k is 1 and the result is -0.
float reference_sin(unsigned angle) {
    int k;
    float r = reference_reduce(float(angle) * 6.2831855f / 65536.0f * 0.5f, &k);
    float q = r * r;
    float t = r / (1.0f - q / (3.0f - q / (5.0f - q / (7.0f - q / (9.0f - q / 11.0f)))));
    float s = 2.0f * t / (1.0f + t * t);
    return k % 2 ? -s : s;
}

float reference_tan(unsigned angle) {
    if ((angle & 0x7FFF) == 0x4000) return 3.4028235e38f;
    int k;
    float e = reference_reduce(float(angle) * 6.2831855f / 65536.0f, &k);
    float q = e * e;
    float t = e / (1.0f - q / (3.0f - q / (5.0f - q / (7.0f - q / (9.0f - q / (11.0f - q / 13.0f))))));
    // An odd number of quarter turns taken off turns the tangent into -1/t; an even number leaves
    // it unchanged.
    if (k % 2 == 0) return t;
    return t == 0.0f ? 3.4028235e38f : -1.0f / t;
}

unsigned reference_atan(float x) {
    // Beyond 1 the fraction is fed the reciprocal, keeping its argument within -1 to 1; the last
    // line undoes this. An infinity becomes 0 here and ends at 0x4000 or 0xC000.
    float a = fabsf(x) > 1.0f ? 1.0f / x : x;
    float q = a * a;
    float c = 169.0f * q / 27.0f;
    c = 144.0f * q / (25.0f + c);
    c = 121.0f * q / (23.0f + c);
    c = 100.0f * q / (21.0f + c);
    c = 81.0f * q / (19.0f + c);
    c = 64.0f * q / (17.0f + c);
    c = 49.0f * q / (15.0f + c);
    c = 36.0f * q / (13.0f + c);
    c = 25.0f * q / (11.0f + c);
    c = 16.0f * q / (9.0f + c);
    c = 9.0f * q / (7.0f + c);
    c = 4.0f * q / (5.0f + c);
    c = 1.0f * q / (3.0f + c);
    float t = a / (1.0f + c);
    // A whole turn is added first so that the truncating cast rounds negative angles to nearest
    // too; the final mask removes it. For x = 2, d is 65536 + 4836, and 0x4000 - d masks to 11548.
    unsigned d = unsigned(int((t + 6.2831855f) * 65536.0f / 6.2831855f + 0.5f));
    return (x > 1.0f ? 0x4000 - d : x < -1.0f ? 0xC000 - d : d) & 0xFFFF;
}

std::vector<float> atan_inputs() {
    std::vector<float> inputs;
    // Even steps from -5 to 5 meet 0 and ±1 exactly and crowd both sides of the switch to the
    // reciprocal; the geometric steps below reach very small and very large values.
    for (int i = -20000; i <= 20000; i++)
        inputs.push_back(float(i) / 4000.0f);
    for (float x = 1e-6f; x < 1e7f; x *= 1.01f) {
        inputs.push_back(x);
        inputs.push_back(-x);
    }
    return inputs;
}

TEST(GameMath, AgreesBitForBitWithTheFormulasWrittenOut) {
    for (unsigned angle = 0; angle < 0x10000; angle++) {
        ASSERT_EQ(bits(gmath_sin(BinaryAngle(angle))), bits(reference_sin(angle))) << angle;
        ASSERT_EQ(bits(gmath_tan(BinaryAngle(angle))), bits(reference_tan(angle))) << angle;
    }
    for (float x : atan_inputs())
        ASSERT_EQ(gmath_atan(x), reference_atan(x)) << x;
}

TEST(GameMath, TrigonometryIsCloseToDoublePrecisionAtEveryAngle) {
    double worst_sin = 0, worst_cos = 0, worst_tan = 0;
    for (unsigned angle = 0; angle < 0x10000; angle++) {
        double radians = angle * 2 * PI / 65536;
        worst_sin = fmax(worst_sin, fabs(gmath_sin(BinaryAngle(angle)) - sin(radians)));
        worst_cos = fmax(worst_cos, fabs(gmath_cos(BinaryAngle(angle)) - cos(radians)));
        double exact = tan(radians);
        // Near the poles a tiny error in the angle swings the tangent wildly, so those angles are
        // left out. The error is absolute up to 1 and relative above it.
        if (fabs(exact) < 10)
            worst_tan = fmax(worst_tan, fabs(gmath_tan(BinaryAngle(angle)) - exact) / fmax(1, fabs(exact)));
    }
    // Single precision's own rounding of the angle stays below these; a continued fraction cut
    // short or a wrong constant does not.
    EXPECT_LT(worst_sin, 5e-7);
    EXPECT_LT(worst_cos, 5e-7);
    EXPECT_LT(worst_tan, 1e-5);
}

TEST(GameMath, ArcTangentsAreCloseToDoublePrecision) {
    int worst = 0;
    for (float x : atan_inputs()) {
        // A negative arc tangent wraps to the upper half of the turn: -8192 becomes 0xE000.
        unsigned exact = unsigned(lround(atan(double(x)) * 65536 / (2 * PI))) & 0xFFFF;
        worst = std::max(worst, angle_distance(gmath_atan(x), exact));
    }
    EXPECT_LE(worst, 1);

    worst = 0;
    for (unsigned angle = 0; angle < 0x10000; angle++) {
        double radians = angle * 2 * PI / 65536;
        // Sine goes in as y and cosine as x, so every quadrant must come back to the angle it
        // started from.
        float a = float(300 * sin(radians)), b = float(300 * cos(radians));
        worst = std::max(worst, angle_distance(gmath_atan2(a, b), angle));
    }
    EXPECT_LE(worst, 1);
}

} // namespace

// Units in the last place between two floats of the same sign.
static int64_t ulps_apart(float a, float b) {
    int32_t ia, ib;
    memcpy(&ia, &a, 4);
    memcpy(&ib, &b, 4);
    // Bit patterns count steps only within one sign; the two zeros differ in sign but are equal,
    // so they are 0 apart.
    if ((ia < 0) != (ib < 0)) return a == b ? 0 : INT32_MAX;
    return ia > ib ? int64_t(ia) - ib : int64_t(ib) - ia;
}

TEST(GameMath, SinesAndCosinesOfRadiansAreTheRoundedTrueValues) {
    // Every binary angle as the matrices turn it, and angles of several turns either way: the
    // result is the true value rounded to a float, to within one unit in the last place (the
    // polynomials are good to about 1e-16, so a tie is the only way to miss the rounding).
    int64_t worst = 0, off = 0;
    // 65536 leaves 2 when divided by 7, so each turn lands on different angles and the eight turns
    // together meet every binary angle. Plain 0 is stepped over, hence its own check at the end.
    for (int32_t angle = -4 * 65536; angle <= 4 * 65536; angle += 7) {
        const float radians = float(angle) * 9.58738e-5f;
        float s, c;
        gmath_sin_cos_radians(radians, &s, &c);
        // The expected values start from the same rounded radians, so the conversion's error is
        // not charged to the function.
        const float want_s = float(sin(double(radians))), want_c = float(cos(double(radians)));
        // Units in the last place mean little beside a vanishing value, so there an absolute bound
        // applies, and 99 forces the test to fail.
        const int64_t ds = fabsf(want_s) < 1e-30f ? (fabsf(s) < 1e-15f ? 0 : 99) : ulps_apart(s, want_s);
        const int64_t dc = fabsf(want_c) < 1e-30f ? (fabsf(c) < 1e-15f ? 0 : 99) : ulps_apart(c, want_c);
        worst = std::max(worst, std::max(ds, dc));
        // Sine and cosine count separately, so fewer than 8 of about 150,000 results may miss the
        // rounded value.
        off += (ds != 0) + (dc != 0);
    }
    EXPECT_LE(worst, 1);
    EXPECT_LT(off, 8) << "rounded as the true value nearly everywhere";
    float s, c;
    gmath_sin_cos_radians(0.0f, &s, &c);
    EXPECT_EQ(s, 0.0f);
    EXPECT_EQ(c, 1.0f);
}
