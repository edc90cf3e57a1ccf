#pragma once
// The importer's sound arithmetic: the windowed-sinc resampler, the gain curve applied through
// an FFT, the reading of the collection's wave sounds (16-bit PCM and Microsoft ADPCM), and the
// storing of samples in the console's three sample formats (16-bit PCM, 8-bit PCM, 4-bit
// ADPCM). Samples are floats in 16-bit units; the arithmetic inside is double precision. Pure
// functions over the caller's buffers, safe on any thread.
#include <stddef.h>
#include <stdint.h>

enum : uint32_t {
    IMPORT_GAIN_POINTS = 13,       // values of a gain curve
    IMPORT_MS_PAIRS_MAX = 32,      // coefficient pairs of a Microsoft ADPCM wave that are used
    IMPORT_WAVE_MS_ADPCM = 2,      // the format tag of Microsoft ADPCM
    IMPORT_SAMPLES_MAX = 1u << 27, // longest sound the converters make or take (samples)
};

// Resamples source_count samples to destination_count samples (a = source / destination:
// cutoff 1/a when a > 1, else 1; a Blackman-windowed sinc 16 zero crossings wide at the cutoff,
// tabulated at 512 steps a source sample). Nothing happens for a destination of 0 samples; the
// destination is all zeros for a source of 0 samples, or when the kernel's table cannot be had
// (memory, or a ratio above IMPORT_RESAMPLE_RATIO_MAX).
enum : uint32_t { IMPORT_RESAMPLE_RATIO_MAX = 256 };
void import_resample(const float* source, uint32_t source_count, float* destination,
                     uint32_t destination_count);

// The resampler's kernel for a ratio, as import_resample tabulates it: the cutoff, the
// half-width in source samples and the number of table entries (e x 512 + 1). For tests and the
// benchmark.
struct ImportKernelShape {
    double cutoff;
    double half_width;
    uint32_t reach; // e = ceil(half width) + 1
    uint32_t entries;
};
ImportKernelShape import_resample_kernel_shape(uint32_t source_count, uint32_t destination_count);

// In-place FFT of size (a power of two, at least 1) complex values, forward (e^-2pi i k/n)
// unless inverse (e^+2pi i k/n); no scaling either way.
void import_fft(double* real, double* imaginary, uint32_t size, int inverse);

// Applies the 13-point gain curve (dB at 150 Hz x ((rate / 2) / 150)^(i / 12), i = 0 to 12,
// interpolated in log frequency; flat gains[0] below, gains[12] above) to count samples, with
// at least 2048 zeros of room after the sound. 0 when memory runs out or count is above
// IMPORT_SAMPLES_MAX (the samples are then unchanged), else 1.
int import_equalise(float* samples, uint32_t count, double rate, const float gains[IMPORT_GAIN_POINTS]);

// The gain in dB that import_equalise gives at frequency (Hz) for a curve at rate. For tests.
double import_gain_at(double frequency, double rate, const float gains[IMPORT_GAIN_POINTS]);

// Reads a RIFF WAVE held in bytes: a mono sound in 16-bit PCM or Microsoft ADPCM. Returns the
// sample count with *out_samples a new buffer of that many floats (the caller frees it with
// free()) and *out_rate its rate; 0 (and a null buffer) when refused or empty, or when memory
// runs out.
uint32_t import_read_wave(const uint8_t* bytes, size_t length, float** out_samples, uint32_t* out_rate);

// Decodes one channel of Microsoft ADPCM: blocks of block_size bytes, each a 7-byte head
// (predictor, delta, first and second sample; the second is output first) and nibbles high
// before low, at most samples_per_block samples a block. pairs holds pair_count coefficient
// pairs (coefficient 1, coefficient 2); a predictor beyond them uses pair 0. Returns the samples
// written to out (at most capacity).
size_t import_decode_ms_adpcm(const uint8_t* data, size_t length, uint32_t block_size,
                              uint32_t samples_per_block, const int16_t (*pairs)[2], uint32_t pair_count,
                              float* out, size_t capacity);

// The room a Microsoft ADPCM wave's samples need: samples_per_block, capped at what one block
// can hold ((block_size - 7) x 2 + 2), times (data_length / block_size + 1). 0 for a block of 7
// bytes or fewer.
uint64_t import_ms_adpcm_room(uint64_t data_length, uint32_t block_size, uint32_t samples_per_block);

// Stores count samples (none: silence) into a slot of length bytes in format 0 (16-bit PCM
// little-endian, as many as fit), 1 (8-bit signed PCM, the first min(length, count)) or 2 and
// above (the console's 4-bit ADPCM of length x 2 samples, zeros past count). Samples are
// rounded to the nearest integer (halves up) and clamped to 16 bits first. 0, leaving the slot
// as it was, when the ADPCM encoder's input cannot be had (memory), else 1.
int import_store_samples(const float* samples, size_t count, uint32_t format, uint8_t* destination,
                         size_t length);

// Encodes count 16-bit samples as the console's 4-bit ADPCM into count / 2 bytes (the earlier
// sample in the low nibble; an odd last sample is left out), choosing for each sample the code
// of least squared error with the best next code looked ahead, the lower code on a tie.
void import_encode_adpcm(const int16_t* samples, size_t count, uint8_t* destination);
