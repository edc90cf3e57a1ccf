// The ADX encoder (see adx.h).
#include "setup/adx.h"

namespace {

// The coefficients have 12 fraction bits, so a k1 of 4096 counts as 1. The products are 64-bit so
// that their sum can't overflow, and the shift rounds down, also below zero (-1 gives -1). A
// decoder has to round the same way or its history drifts from the encoder's.
int64_t predict(int32_t k1, int32_t k2, int32_t h1, int32_t h2) {
    return (int64_t(k1) * h1 + int64_t(k2) * h2) >> 12;
}

int32_t clamp16(int64_t v) {
    return v < -32768 ? -32768 : v > 32767 ? 32767 : int32_t(v);
}

} // namespace

// Predicts from decoded values rather than from the input, as a decoder must, so one sample's
// rounding error is seen and corrected by the next. The scale divides, so it must be at least 1.
uint64_t adx_encode_block(const int32_t x[ADX_FRAME_SAMPLES], int32_t scale, int32_t k1, int32_t k2,
                          int32_t* h1, int32_t* h2, int8_t codes[ADX_FRAME_SAMPLES]) {
    const int64_t s = scale;
    uint64_t error = 0;
    for (uint32_t i = 0; i < ADX_FRAME_SAMPLES; i++) {
        const int64_t pred = predict(k1, k2, *h1, *h2);
        const int64_t d = int64_t(x[i]) - pred;
        // Rounds to the nearest code, halves away from zero. Division truncates, so negative
        // differences are turned positive first: with a scale of 10, 25 gives 3 and -25 gives -3.
        int64_t code = d >= 0 ? (d + s / 2) / s : -((s / 2 - d) / s);
        if (code < -8) code = -8;
        if (code > 7) code = 7;
        const int32_t decoded = clamp16(pred + s * code);
        const int64_t e = int64_t(x[i]) - decoded;
        error += uint64_t(e * e);
        codes[i] = int8_t(code);
        *h2 = *h1;
        *h1 = decoded;
    }
    return error;
}

// Each channel keeps its own history from frame to frame, so a channel's frames must be encoded in
// order.
void adx_encode(const int16_t* samples, uint32_t samples_per_channel, uint32_t channels, int32_t k1,
                int32_t k2, uint32_t frames, uint8_t* destination) {
    int32_t history[2][2] = {};
    for (uint32_t b = 0; b < frames; b++) {
        for (uint32_t c = 0; c < channels && c < 2; c++) {
            int32_t x[ADX_FRAME_SAMPLES];
            for (uint32_t i = 0; i < ADX_FRAME_SAMPLES; i++) {
                const uint64_t k = uint64_t(b) * ADX_FRAME_SAMPLES + i;
                x[i] = k < samples_per_channel ? samples[k * channels + c] : 0;
            }
            int32_t& h1 = history[c][0];
            int32_t& h2 = history[c][1];
            // The estimate: the largest prediction error, the first sample predicted from the
            // decoded history, the second from the first and h1, the rest from the input alone.
            int64_t largest = 0;
            for (uint32_t i = 0; i < ADX_FRAME_SAMPLES; i++) {
                const int32_t a = i == 0 ? h1 : x[i - 1];
                const int32_t p = i == 0 ? h2 : i == 1 ? h1 : x[i - 2];
                int64_t e = int64_t(x[i]) - predict(k1, k2, a, p);
                if (e < 0) e = -e;
                if (e > largest) largest = e;
            }
            // The largest positive code is 7, so this scale just covers the largest error: 700
            // gives 101, and 7 x 101 is 707.
            const int64_t u = largest / 7 + 1;
            int32_t best_scale = 1;
            uint64_t best_error = UINT64_MAX;
            // Tries from 3/4 to 7/4 of the estimate in sixteenths: for 101, from 76 to 176. A
            // smaller scale may clip a peak yet fit the other samples better.
            for (int64_t m = -4; m <= 12; m++) {
                int64_t scale = u + (m * u) / 16;
                if (scale < 1) scale = 1;
                if (scale > ADX_SCALE_MAX) scale = ADX_SCALE_MAX;
                // Trials work on copies, so that each one starts from the same history.
                int32_t t1 = h1, t2 = h2;
                int8_t codes[ADX_FRAME_SAMPLES];
                const uint64_t error = adx_encode_block(x, int32_t(scale), k1, k2, &t1, &t2, codes);
                if (error < best_error) {
                    best_error = error;
                    best_scale = int32_t(scale);
                }
            }
            int8_t codes[ADX_FRAME_SAMPLES];
            // Runs the winner again on the real history, which moves it on for the next frame and
            // yields the codes to pack.
            adx_encode_block(x, best_scale, k1, k2, &h1, &h2, codes);
            uint8_t* frame = destination + (uint64_t(b) * channels + c) * ADX_FRAME_SIZE;
            const uint32_t stored = uint32_t(best_scale - 1);
            frame[0] = uint8_t(stored >> 8);
            frame[1] = uint8_t(stored);
            // The mask keeps a negative code's low four bits: 3 and -2 pack as 0x3E.
            for (uint32_t i = 0; i < ADX_FRAME_SAMPLES; i += 2)
                frame[2 + i / 2] = uint8_t((codes[i] & 0xF) << 4 | (codes[i + 1] & 0xF));
        }
    }
}
