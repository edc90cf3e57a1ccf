#pragma once
// The game's arithmetic: binary-angle trigonometry by continued fractions in single
// precision, and divisions that record a division by zero in the game's error word instead
// of trapping. Replays and online sets compare the game's state bit for bit, so every
// operation here is evaluated exactly in the order written (the build never contracts or
// reorders floating-point arithmetic).

#include <stdint.h>

typedef uint16_t BinaryAngle; // 0x10000 a full turn
typedef int32_t Fixed16;      // signed 16.16

BinaryAngle gmath_atan(float x);
BinaryAngle gmath_atan2(float a, float b); // 0 along +b, 0x4000 along +a
float gmath_sin(BinaryAngle angle);
float gmath_cos(BinaryAngle angle);
float gmath_tan(BinaryAngle angle);
Fixed16 gmath_quick_sine(BinaryAngle angle);
Fixed16 gmath_quick_cosine(BinaryAngle angle);
float gmath_rsqrt(float x);
float gmath_normalize(float v[3]);                                     // returns the former length
float gmath_set_length(float out[3], const float in[3], float length); // returns in's length
int32_t gmath_div(int32_t a, int32_t b);
int32_t gmath_mod(int32_t a, int32_t b);
uint32_t gmath_umod(uint32_t a, uint32_t b);

// The sine and cosine of an angle in radians, the same bits on every machine: the platform's
// sinf and cosf differ between runtimes (Windows' and Wine's give different last bits), and
// matrices built from them live in the game's memory, which replays and online sets compare.
// Worked in double precision with a fixed reduction and fixed polynomials, then rounded.
void gmath_sin_cos_radians(float radians, float* sine, float* cosine);
