// The game's arithmetic. Every expression is written in the order the game evaluates it, in
// single precision; the build neither contracts nor reorders floating-point arithmetic, so the
// results are the same bits on every machine.
#include "runtime/gmath.h"
#include "runtime/game_tables.h"
#include "runtime/gmem.h"
#include <math.h>
#include <string.h>

static const float TWO_PI = 6.2831855f;
static const float HALF_PI = 1.5707964f;
static const float LARGEST = 3.4028235e38f; // stands for infinity
static const int32_t DIVISION_BY_ZERO = 1102;

// Truncation toward zero as the processor does it: a value out of range (or not a number)
// gives 0x80000000, without the undefined behaviour of a plain conversion.
static int32_t truncate(float value) {
    if (!(value > -2147483904.0f && value < 2147483648.0f)) return INT32_MIN;
    return int32_t(value);
}

static void record_division_by_zero(void) {
    if (uint8_t* base = gmem_base()) memcpy(base + GMEM_ERROR_WORD, &DIVISION_BY_ZERO, 4);
}

BinaryAngle gmath_atan(float x) {
    float a = fabsf(x) > 1.0f ? 1.0f / x : x;
    float a2 = a * a;
    float c = 169.0f * a2 / 27.0f;
    for (int k = 12; k >= 1; k--)
        c = float(k * k) * a2 / (float(2 * k + 1) + c);
    float t = a / (1.0f + c);
    int32_t d = truncate((t + TWO_PI) * 65536.0f / TWO_PI + 0.5f);
    if (x > 1.0f) return BinaryAngle(0x4000 - d);
    if (x < -1.0f) return BinaryAngle(0xC000 - d);
    return BinaryAngle(d);
}

BinaryAngle gmath_atan2(float a, float b) {
    if (a > b) {
        if (b < -a) return b == 0.0f ? 0x8000 : BinaryAngle(gmath_atan(a / b) - 0x8000);
        return a == 0.0f ? 0x4000 : BinaryAngle(0x4000 - gmath_atan(b / a));
    }
    if (b < -a) return a == 0.0f ? 0xC000 : BinaryAngle(0xC000 - gmath_atan(b / a));
    return b == 0.0f ? 0 : gmath_atan(a / b);
}

// x less its nearest multiple k of a quarter turn (x in radians); k is returned too.
static float reduce_to_quarter_turns(float x, int32_t* k) {
    *k = truncate(x / HALF_PI + 0.5f);
    return x - float(*k) * HALF_PI;
}

// tan r by the continued fraction r / (1 - r²/(3 - r²/(5 - ... - r²/deepest))), evaluated from
// the deepest term outwards.
static float tan_by_fraction(float r, int deepest) {
    float r2 = r * r;
    float d = 0.0f;
    for (int n = deepest; n >= 3; n -= 2)
        d = r2 / (float(n) - d);
    return r / (1.0f - d);
}

float gmath_sin(BinaryAngle angle) {
    float h = float(angle) * TWO_PI / 65536.0f * 0.5f; // the half angle, 0 <= h < pi
    int32_t k;
    float t = tan_by_fraction(reduce_to_quarter_turns(h, &k), 11);
    float s = 2.0f * t / (1.0f + t * t);
    return k & 1 ? -s : s;
}

float gmath_cos(BinaryAngle angle) {
    BinaryAngle magnitude = angle <= 0x8000 ? angle : BinaryAngle(0x10000 - angle);
    return gmath_sin(BinaryAngle(0x4000 - magnitude));
}

float gmath_tan(BinaryAngle angle) {
    if ((angle & 0x7FFF) == 0x4000) return LARGEST;
    int32_t k;
    float t = tan_by_fraction(reduce_to_quarter_turns(float(angle) * TWO_PI / 65536.0f, &k), 13);
    if (!(k & 1)) return t;
    return t == 0.0f ? LARGEST : -1.0f / t;
}

static int32_t quick_sine_entry(unsigned index) {
    int32_t value;
    memcpy(&value, game_table_quick_sines() + 4 * index, 4);
    return value;
}

Fixed16 gmath_quick_sine(BinaryAngle angle) {
    return quick_sine_entry(angle >> 8);
}
Fixed16 gmath_quick_cosine(BinaryAngle angle) {
    return quick_sine_entry(((angle >> 8) + 64) & 255);
}

float gmath_rsqrt(float x) {
    return x == 0.0f ? LARGEST : 1.0f / sqrtf(x);
}

static float length_of(const float v[3]) {
    return sqrtf(v[1] * v[1] + v[0] * v[0] + v[2] * v[2]);
}

float gmath_normalize(float v[3]) {
    float length = length_of(v);
    float inverse = 1.0f / length;
    for (int i = 0; i < 3; i++)
        v[i] = v[i] * inverse;
    return length;
}

float gmath_set_length(float out[3], const float in[3], float length) {
    float old = length_of(in);
    float scale = length / old;
    for (int i = 0; i < 3; i++)
        out[i] = in[i] * scale;
    return old;
}

int32_t gmath_div(int32_t a, int32_t b) {
    if (b == 0) {
        record_division_by_zero();
        return 0;
    }
    if (a == INT32_MIN && b == -1) return INT32_MIN;
    return a / b;
}

int32_t gmath_mod(int32_t a, int32_t b) {
    if (b == 0) {
        record_division_by_zero();
        return 0;
    }
    if (a == INT32_MIN && b == -1) return 0;
    return a % b;
}

uint32_t gmath_umod(uint32_t a, uint32_t b) {
    if (b == 0) {
        record_division_by_zero();
        return 0;
    }
    return a % b;
}

void gmath_sin_cos_radians(float radians, float* sine, float* cosine) {
    const double x = radians;
    // x = k * pi/2 + r with |r| <= pi/4; pi/2 in three parts, so k * part is exact for the
    // angles the game turns by.
    const double k = floor(x * 0.63661977236758134308 + 0.5);
    const double r =
        ((x - k * 1.5707963267341256e+00) - k * 6.0771005065061922e-11) - k * 2.0222662487959506e-21;
    const double r2 = r * r;
    const double s =
        r * (1.0 + r2 * (-1.0 / 6.0 +
                         r2 * (1.0 / 120.0 +
                               r2 * (-1.0 / 5040.0 +
                                     r2 * (1.0 / 362880.0 + r2 * (-1.0 / 39916800.0 +
                                                                  r2 * (1.0 / 6227020800.0 +
                                                                        r2 * (-1.0 / 1307674368000.0))))))));
    const double c =
        1.0 + r2 * (-0.5 + r2 * (1.0 / 24.0 +
                                 r2 * (-1.0 / 720.0 +
                                       r2 * (1.0 / 40320.0 +
                                             r2 * (-1.0 / 3628800.0 + r2 * (1.0 / 479001600.0 +
                                                                            r2 * (-1.0 / 87178291200.0)))))));
    switch (int64_t(k) & 3) {
    case 0:
        *sine = float(s), *cosine = float(c);
        break;
    case 1:
        *sine = float(c), *cosine = float(-s);
        break;
    case 2:
        *sine = float(-s), *cosine = float(-c);
        break;
    default:
        *sine = float(-c), *cosine = float(s);
        break;
    }
}
