// Three-float vector motion of the round call's pieces: differences, even splits, plans that
// slow down or speed up over n frames, and one frame's step.
#include "game/effects/effects.h"
#include <stdint.h>

namespace {

// The planners' divisor: n (n - 1) / 2 + n in 16-bit arithmetic, read as signed.
int16_t plan_divisor(int32_t n) {
    const uint16_t n16 = uint16_t(n);
    return int16_t(uint16_t(uint16_t(n16 * uint16_t(n16 - 1)) / 2 + n16));
}

} // namespace

void effect_vec3_sub(float out[3], const float a[3], const float b[3]) {
    for (int i = 0; i < 3; ++i)
        out[i] = a[i] - b[i];
}

void effect_vec3_split_steps(float out[3], const float displacement[3], int32_t n) {
    for (int i = 0; i < 3; ++i)
        out[i] = n > 0 ? displacement[i] / float(n) : displacement[i];
}

void effect_vec3_plan_slowing(float velocity[3], float acceleration[3], int32_t n,
                              const float displacement[3]) {
    const int16_t d = plan_divisor(n);
    for (int i = 0; i < 3; ++i) {
        if (n <= 0 || d <= 0) { // arrives at once
            velocity[i] = displacement[i];
            acceleration[i] = 0.0f;
            continue;
        }
        const float q = displacement[i] / float(d);
        acceleration[i] = -q;
        velocity[i] = float(n) * q;
    }
}

void effect_vec3_plan_speeding(float velocity[3], float acceleration[3], int32_t n,
                               const float displacement[3]) {
    const int16_t d = plan_divisor(n);
    for (int i = 0; i < 3; ++i) {
        if (n <= 0 || d <= 0) {
            velocity[i] = displacement[i];
            acceleration[i] = 0.0f;
            continue;
        }
        velocity[i] = acceleration[i] = displacement[i] / float(d);
    }
}

float effect_vec3_step(float position[3], float velocity[3], const float acceleration[3]) {
    for (int i = 0; i < 3; ++i) {
        position[i] += velocity[i];
        velocity[i] += acceleration[i];
    }
    return position[2];
}
