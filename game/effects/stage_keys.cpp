// The key helpers every keyframe curve of the stage parts and the effects reads: key tracks of
// (value, frame) pairs, and float key tables looped, run backwards or picked by a period.
#include "game/effects/stage.h"
#include "runtime/records.h"
#include <string.h>

namespace {

int16_t key_word(const int16_t* keys, int32_t i) {
    int16_t v;
    memcpy(&v, keys + i, 2);
    return v;
}

int32_t period_of(int32_t total, int32_t n) {
    return n > 0 ? total / n : 0;
}

// Key i of n taken round the table (a negative or too large index wraps).
int32_t wrap(int32_t i, int32_t n) {
    const int32_t r = i % n;
    return r < 0 ? r + n : r;
}

} // namespace

int32_t stage_key_track(const int16_t* keys, int32_t t, int32_t n) {
    if (!keys || n <= 0) return 0;
    int32_t i = 0;
    while (i < n && key_word(keys, 2 * i + 1) <= t)
        ++i;
    if (i == 0) return key_word(keys, 0);
    if (i == n) return key_word(keys, 2 * (n - 1));
    const int32_t v0 = key_word(keys, 2 * (i - 1)), f0 = key_word(keys, 2 * (i - 1) + 1);
    const int32_t v1 = key_word(keys, 2 * i), f1 = key_word(keys, 2 * i + 1);
    return v0 + (v1 - v0) * (t - f0) / (f1 - f0);
}

float stage_keys_loop(const float* values, int32_t total, int32_t t, int32_t n) {
    if (!values || n <= 0) return 0.0f;
    const int32_t p = period_of(total, n);
    if (p <= 0) return values[0];
    const int32_t i = wrap(t / p, n);
    const float a = values[i], b = values[wrap(i + 1, n)];
    return a + (b - a) / float(p) * float(wrap(t, p));
}

float stage_keys_back(const float* values, int32_t total, int32_t t, int32_t n) {
    if (!values || n <= 0) return 0.0f;
    const int32_t p = period_of(total, n);
    if (p <= 0) return values[0];
    int32_t j = n - t / p;
    if (j < 1 || j > n) j = wrap(j - 1, n) + 1;
    const float a = values[j - 1];
    const float b = j == 1 ? values[0] : values[wrap(j - 2, n)];
    return a + (b - a) / float(p) * float(wrap(t, p));
}

int16_t stage_keys_pick(const int16_t* values, int32_t total, int32_t t, int32_t n) {
    if (!values || n <= 0) return 0;
    const int32_t p = period_of(total, n);
    if (p <= 0) return key_word(values, 0);
    return key_word(values, wrap(t / p, n));
}

float stage_loop_2688(const float* values, Object* part) {
    ObjectView* o = view(part);
    if (o->timer < 0 || o->timer >= STAGE_LOOP_FRAMES) o->timer = 0;
    const float v = stage_keys_loop(values, STAGE_LOOP_FRAMES, o->timer, STAGE_LOOP_KEYS);
    o->timer = int16_t((o->timer + 1) % STAGE_LOOP_FRAMES);
    return v;
}
