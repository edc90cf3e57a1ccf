#pragma once
// The ADX encoder the importer makes the game's music with. A frame is 18 bytes for 32 samples
// of one channel: the scale minus 1 (big-endian 16 bits; scales 1 to 8192), then 32 signed
// 4-bit codes, the earlier sample in the high nibble. A sample decodes as
// ((k1 x h1 + k2 x h2) >> 12) + scale x code, clamped to 16 bits, h1 the channel's newest
// decoded sample and h2 the one before (both 0 at the start). Frames go block by block, and
// within a block channel by channel. Pure functions; any thread.
#include <stdint.h>

enum : uint32_t {
    ADX_FRAME_SAMPLES = 32,
    ADX_FRAME_SIZE = 18,
    ADX_SCALE_MAX = 8192,
};

// Encodes 32 samples with one scale from the history (*h1 newest, *h2), which it advances with
// the decoded values; codes receives the 32 codes (-8 to 7). Returns the sum of the squared
// differences between the samples and their decoded values.
uint64_t adx_encode_block(const int32_t samples[ADX_FRAME_SAMPLES], int32_t scale, int32_t k1, int32_t k2,
                          int32_t* h1, int32_t* h2, int8_t codes[ADX_FRAME_SAMPLES]);

// Encodes samples_per_channel interleaved samples of channels (1 or 2) channels as frames
// frames a channel into destination (frames x channels x 18 bytes); samples past the given
// count are taken as 0. Each frame's scale is the best of 17 tried around an estimate from the
// largest prediction error, the earlier tried on a tie.
void adx_encode(const int16_t* samples, uint32_t samples_per_channel, uint32_t channels, int32_t k1,
                int32_t k2, uint32_t frames, uint8_t* destination);
