// The importer's sound arithmetic (see import_sound.h).
#include "setup/import_sound.h"

#include <math.h>
#include <stdlib.h>
#include <string.h>

#include "base/bytes.h"

namespace {

// Converts sounds for the disc: it reads a RIFF wave into float samples, changes their number with
// a windowed sinc, shapes their spectrum with a gain curve, and stores them as 16-bit, 8-bit or
// 4-bit samples. Samples pass between these steps as floats on the 16-bit scale, and the final
// rounding and clamping wait until the store. The equaliser takes the sound to a spectrum with the
// FFT, scales it and brings it back; the 4-bit store goes through the ADPCM encoder. No state
// outlives a call, and the one buffer handed to a caller is the wave reader's.
const double PI = 3.14159265358979323846;
const uint32_t KERNEL_STEPS = 512;            // table entries a source sample
const uint32_t KERNEL_ENTRIES_MAX = 1u << 23; // the largest table (64 MB of doubles)
// A gain curve spreads each sample's effect to both sides in time, and an FFT wraps around at its
// ends. The zeros give that spread somewhere to fall other than the opposite end of the sound.
const uint32_t FFT_ROOM = 2048;               // zeros after the sound
const double GAIN_FLOOR_HZ = 50.0;            // bins below take the curve's first value

double sinc(double x) {
    return x == 0.0 ? 1.0 : sin(x) / x;
}

int32_t clamp16(int64_t v) {
    return v < -32768 ? -32768 : v > 32767 ? 32767 : int32_t(v);
}

int32_t round_to_16(float x) {
    double r = floor(double(x) + 0.5);
    // The test is negated because a comparison with NaN is false; NaN so takes the lower limit and
    // never reaches the cast, which is undefined for it.
    if (!(r >= -32768.0)) return -32768; // NaN too
    if (r > 32767.0) return 32767;
    return int32_t(r);
}

} // namespace

// Shrinking 48000 samples to 24000 gives a = 2, cutoff 0.5, half-width 32, reach 33 and 33 x 512 +
// 1 = 16897 entries. With no shrinking the cutoff stays 1 and the table has 17 x 512 + 1 = 8705. A
// destination of 0 returns a shape of zeros.
ImportKernelShape import_resample_kernel_shape(uint32_t source_count, uint32_t destination_count) {
    ImportKernelShape shape = {};
    if (destination_count == 0) return shape;
    double a = double(source_count) / double(destination_count);
    shape.cutoff = a > 1.0 ? 1.0 / a : 1.0;
    shape.half_width = 16.0 / shape.cutoff;
    double reach = ceil(shape.half_width) + 1.0;
    shape.reach = uint32_t(reach);
    double entries = reach * KERNEL_STEPS + 1.0;
    // The comparison is made in double, before the cast, so a huge ratio cannot overflow the
    // count. The 0 tells import_resample that there is no table.
    shape.entries = entries > double(KERNEL_ENTRIES_MAX) ? 0 : uint32_t(entries);
    return shape;
}

void import_resample(const float* source, uint32_t source_count, float* destination,
                     uint32_t destination_count) {
    if (destination_count == 0) return;
    const ImportKernelShape k = import_resample_kernel_shape(source_count, destination_count);
    const double a = double(source_count) / double(destination_count);
    double* table = nullptr;
    if (source_count > 0 && a <= double(IMPORT_RESAMPLE_RATIO_MAX) && k.entries > 0)
        table = static_cast<double*>(malloc(sizeof(double) * k.entries));
    if (!table) {
        memset(destination, 0, sizeof(float) * destination_count);
        return;
    }
    const double b = k.cutoff, d = k.half_width;
    for (uint32_t i = 0; i < k.entries; i++) {
        double g = double(i) / KERNEL_STEPS;
        // The Blackman window falls to nothing at the half-width d; the entries beyond it, which
        // exist because the reach is rounded up, are zero.
        double w = g < d ? 0.42 + 0.5 * cos(PI * g / d) + 0.08 * cos(2.0 * PI * g / d) : 0.0;
        // Lowering the cutoff widens the sinc by 1 / b, so its sum grows by as much; the factor b
        // brings the level back to that of the source.
        table[i] = sinc(PI * g * b) * b * w;
    }
    const int64_t e = k.reach;
    const int64_t last = int64_t(source_count) - 1;
    for (uint32_t i = 0; i < destination_count; i++) {
        const double c = double(i) * a;
        const int64_t l = int64_t(floor(c));
        // The e samples up to and including l and the e after it can lie under the kernel. At c =
        // 10.5 with e = 17 that is -6 to 27, and the clamps then cut it to samples that exist, so
        // the source counts as silence outside its ends.
        int64_t from = l + 1 - e, to = l + e;
        if (from < 0) from = 0;
        if (to > last) to = last;
        double sum = 0.0;
        for (int64_t j = from; j <= to; j++) {
            // Takes the nearest table entry: a distance of 0.5 samples reads entry 256. The kernel
            // is symmetric, so one side is tabulated. The farthest distance is e, which is the
            // last entry, e x 512.
            const uint64_t index = uint64_t(fabs(double(j) - c) * KERNEL_STEPS + 0.5);
            if (index < k.entries) sum += table[index] * double(source[j]);
        }
        destination[i] = float(sum);
    }
    free(table);
}

void import_fft(double* re, double* im, uint32_t n, int inverse) {
    if (n < 2) return;
    // Bit-reversal permutation.
    for (uint32_t i = 1, j = 0; i < n; i++) {
        // j counts upwards with its bits reversed, so the carry runs from the top bit down: for n
        // = 8 it goes 4, 2, 6, 1 and so on.
        uint32_t bit = n >> 1;
        for (; j & bit; bit >>= 1)
            j ^= bit;
        j |= bit;
        // Each pair is met twice, once from either side; swapping only when i is the smaller keeps
        // the second meeting from undoing the first.
        if (i < j) {
            double t = re[i];
            re[i] = re[j];
            re[j] = t;
            t = im[i];
            im[i] = im[j];
            im[j] = t;
        }
    }
    const double sign = inverse ? 1.0 : -1.0;
    for (uint32_t size = 2; size <= n; size <<= 1) {
        const uint32_t half = size >> 1;
        const double theta = sign * 2.0 * PI / double(size);
        // The twiddle advances by a rotation: w <- w + w x (cos theta - 1, sin theta), with
        // cos theta - 1 kept as -2 sin^2(theta / 2) for accuracy at large sizes.
        const double s = sin(0.5 * theta);
        const double step_re = -2.0 * s * s, step_im = sin(theta);
        double w_re = 1.0, w_im = 0.0;
        for (uint32_t k = 0; k < half; k++) {
            for (uint32_t i = k; i < n; i += size) {
                const uint32_t j = i + half;
                const double t_re = w_re * re[j] - w_im * im[j];
                const double t_im = w_re * im[j] + w_im * re[j];
                // Element j is written first because it needs the old value of element i, which
                // the two additions below then replace.
                re[j] = re[i] - t_re;
                im[j] = im[i] - t_im;
                re[i] += t_re;
                im[i] += t_im;
            }
            // The new real part is held aside because the imaginary part still needs the old one.
            const double next_re = w_re + (w_re * step_re - w_im * step_im);
            w_im = w_im + (w_im * step_re + w_re * step_im);
            w_re = next_re;
        }
    }
}

namespace {

// The curve's places: P(k) = ln(sqrt(max(F(k - 1), 50) x F(k))), F(-1) = 0.
void gain_places(double rate, double places[IMPORT_GAIN_POINTS]) {
    double previous = 0.0;
    for (uint32_t k = 0; k < IMPORT_GAIN_POINTS; k++) {
        const double f = 150.0 * pow((rate / 2.0) / 150.0, double(k) / 12.0);
        const double low = previous > GAIN_FLOOR_HZ ? previous : GAIN_FLOOR_HZ;
        // Each place is the geometric middle of a band, not its upper edge F(k). F(0) is 150 Hz at
        // any positive rate, so the first place is sqrt(50 x 150), about 86.6 Hz; at 48000 Hz the
        // last is near 19.4 kHz, not 24 kHz.
        places[k] = log(sqrt(low * f));
        previous = f;
    }
}

double gain_db(double s, const double places[IMPORT_GAIN_POINTS], const float gains[IMPORT_GAIN_POINTS]) {
    if (s <= places[0]) return gains[0];
    if (s >= places[12]) return gains[12];
    uint32_t k = 11;
    for (uint32_t i = 0; i < 12; i++) {
        if (s <= places[i + 1]) {
            k = i;
            break;
        }
    }
    const double span = places[k + 1] - places[k];
    // Neighbouring places coincide or fall when half the rate is 150 Hz or less; this keeps such a
    // span out of the division.
    if (!(span > 0.0)) return gains[k + 1];
    const double t = (s - places[k]) / span;
    return double(gains[k]) + (double(gains[k + 1]) - double(gains[k])) * t;
}

} // namespace

double import_gain_at(double frequency, double rate, const float gains[IMPORT_GAIN_POINTS]) {
    double places[IMPORT_GAIN_POINTS];
    gain_places(rate, places);
    // The floor keeps the logarithm away from zero and negative input. As 50 Hz lies below the
    // first place, such input gets gains[0].
    return gain_db(log(frequency > GAIN_FLOOR_HZ ? frequency : GAIN_FLOOR_HZ), places, gains);
}

int import_equalise(float* x, uint32_t n, double rate, const float gains[IMPORT_GAIN_POINTS]) {
    // The limit also keeps n + FFT_ROOM and the doubling of size inside 32 bits. For n = 1000 the
    // size becomes 4096, the first power of two that holds 3048.
    if (n > IMPORT_SAMPLES_MAX) return 0;
    uint32_t size = 2;
    while (size < n + FFT_ROOM)
        size <<= 1;
    double* re = static_cast<double*>(calloc(size, sizeof(double)));
    double* im = static_cast<double*>(calloc(size, sizeof(double)));
    if (!re || !im) {
        free(re);
        free(im);
        return 0;
    }
    for (uint32_t i = 0; i < n; i++)
        re[i] = x[i];
    import_fft(re, im, size, 0);
    double places[IMPORT_GAIN_POINTS];
    gain_places(rate, places);
    for (uint32_t j = 0; j <= size / 2; j++) {
        const double f = double(j) * rate / double(size);
        const double db = gain_db(log(f > GAIN_FLOOR_HZ ? f : GAIN_FLOOR_HZ), places, gains);
        const double factor = pow(10.0, db / 20.0);
        re[j] *= factor;
        im[j] *= factor;
        // The spectrum of real samples mirrors itself, bin size - j against bin j. Both need the
        // same factor or the result would not be real, and the imaginary part is dropped below.
        // Bins 0 and size / 2 are their own mirrors and must be scaled once only.
        if (j > 0 && j < size / 2) {
            re[size - j] *= factor;
            im[size - j] *= factor;
        }
    }
    import_fft(re, im, size, 1);
    // The FFT does not scale, so a forward and an inverse pass multiply by size. x is first
    // written here, after all that can fail.
    for (uint32_t i = 0; i < n; i++)
        x[i] = float(re[i] / double(size));
    free(re);
    free(im);
    return 1;
}

uint64_t import_ms_adpcm_room(uint64_t data_length, uint32_t block_size, uint32_t samples_per_block) {
    if (block_size <= 7) return 0;
    const uint64_t most = (uint64_t(block_size) - 7) * 2 + 2;
    const uint64_t per_block = samples_per_block < most ? samples_per_block : most;
    // The extra block covers a short last one. With 70-byte blocks the cap is 63 x 2 + 2 = 128
    // samples, so 700 bytes ask for 11 x 128 = 1408.
    return per_block * (data_length / block_size + 1);
}

size_t import_decode_ms_adpcm(const uint8_t* data, size_t length, uint32_t block_size,
                              uint32_t samples_per_block, const int16_t (*pairs)[2], uint32_t pair_count,
                              float* out, size_t capacity) {
    static const int32_t adaptation[16] = {230, 230, 230, 230, 307, 409, 512, 614,
                                           768, 614, 512, 409, 307, 230, 230, 230};
    const int64_t DELTA_MAX = INT32_MAX / 768; // keeps delta x adaptation inside 32 bits
    size_t written = 0, at = 0;
    if (!data || !out || block_size <= 7 || pair_count == 0 || samples_per_block == 0) return 0;
    // at never passes length, because block_end is capped to it, so the unsigned subtraction
    // cannot wrap. Fewer than 7 bytes left cannot hold a head and are dropped.
    while (written < capacity && length - at >= 7) {
        const size_t block_end = length - at < block_size ? length : at + block_size;
        const uint8_t* head = data + at;
        const uint32_t predictor = head[0] < pair_count ? head[0] : 0;
        const int64_t c1 = pairs[predictor][0], c2 = pairs[predictor][1];
        int64_t delta = int16_t(bytes_le16(head + 1));
        int64_t s1 = int16_t(bytes_le16(head + 3));
        int64_t s2 = int16_t(bytes_le16(head + 5));
        uint32_t in_block = 0;
        out[written++] = float(s2);
        in_block++;
        if (written < capacity && in_block < samples_per_block) {
            out[written++] = float(s1);
            in_block++;
        }
        size_t p = at + 7;
        for (; p < block_end && written < capacity && in_block < samples_per_block; p++) {
            for (int half = 0; half < 2 && written < capacity && in_block < samples_per_block; half++) {
                const int32_t nibble = half == 0 ? data[p] >> 4 : data[p] & 0xF;
                const int32_t signed_nibble = nibble >= 8 ? nibble - 16 : nibble;
                // Coefficients are in 1/256ths: the pair (256, 0) predicts a repeat of the last
                // sample.
                const int64_t predicted = (s1 * c1 + s2 * c2) >> 8;
                const int32_t value = clamp16(predicted + delta * signed_nibble);
                s2 = s1;
                s1 = value;
                out[written++] = float(value);
                in_block++;
                // The step changes only after it has been used. With a prediction of 100, delta 16
                // and nibble 3 the sample is 148, then delta becomes 16 x 230 / 256 = 14 and is
                // raised to 16.
                delta = (delta * adaptation[nibble]) >> 8;
                if (delta < 16) delta = 16;
                if (delta > DELTA_MAX) delta = DELTA_MAX;
            }
        }
        at = block_end;
    }
    return written;
}

uint32_t import_read_wave(const uint8_t* bytes, size_t length, float** out_samples, uint32_t* out_rate) {
    *out_samples = nullptr;
    *out_rate = 0;
    if (!bytes || length < 20 || memcmp(bytes, "RIFF", 4) != 0 || memcmp(bytes + 8, "WAVE", 4) != 0) return 0;
    const uint8_t *fmt = nullptr, *data = nullptr;
    uint64_t fmt_length = 0, data_length = 0;
    for (uint64_t at = 12; at + 8 <= length;) {
        uint64_t size = bytes_le32(bytes + at + 4);
        // A chunk that claims more than the file holds is cut to what is there, so fmt and data
        // never reach past the end. If a chunk name repeats, the last one counts.
        if (size > length - at - 8) size = length - at - 8;
        if (memcmp(bytes + at, "fmt ", 4) == 0) {
            fmt = bytes + at + 8;
            fmt_length = size;
        } else if (memcmp(bytes + at, "data", 4) == 0) {
            data = bytes + at + 8;
            data_length = size;
        }
        // Chunks are padded to an even length: one of 5 bytes moves on by 8 + 5 + 1 = 14.
        at += 8 + size + (size & 1);
    }
    if (!fmt || !data || fmt_length < 16 || bytes_le16(fmt + 2) != 1) return 0;
    const uint32_t tag = bytes_le16(fmt), rate = bytes_le32(fmt + 4);
    const uint32_t block = bytes_le16(fmt + 12), bits = bytes_le16(fmt + 14);
    float* samples = nullptr;
    uint64_t count = 0;
    if (tag == 1 && bits == 16) {
        count = data_length / 2;
        if (count > IMPORT_SAMPLES_MAX) return 0;
        // Room for at least one sample, so that a null pointer means only that memory ran out; an
        // empty sound is freed and refused at the end.
        samples = static_cast<float*>(malloc(sizeof(float) * (count ? count : 1)));
        if (!samples) return 0;
        for (uint64_t i = 0; i < count; i++)
            samples[i] = float(int16_t(bytes_le16(data + 2 * i)));
    } else if (tag == IMPORT_WAVE_MS_ADPCM && fmt_length > 21 && block > 7) {
        const uint32_t per_block = bytes_le16(fmt + 18);
        uint32_t pair_count = bytes_le16(fmt + 20);
        if (pair_count > IMPORT_MS_PAIRS_MAX) pair_count = IMPORT_MS_PAIRS_MAX;
        // Pairs start at byte 22, and the length test above keeps the subtraction from wrapping. A
        // 50-byte chunk holds (50 - 22) / 4 = 7 pairs, whatever its own count claims.
        const uint64_t held = (fmt_length - 22) / 4;
        if (pair_count > held) pair_count = uint32_t(held);
        int16_t pairs[IMPORT_MS_PAIRS_MAX][2];
        for (uint32_t i = 0; i < pair_count; i++) {
            pairs[i][0] = int16_t(bytes_le16(fmt + 22 + 4 * i));
            pairs[i][1] = int16_t(bytes_le16(fmt + 24 + 4 * i));
        }
        const uint64_t room = import_ms_adpcm_room(data_length, block, per_block);
        if (room == 0 || room > IMPORT_SAMPLES_MAX) return 0;
        samples = static_cast<float*>(malloc(sizeof(float) * room));
        if (!samples) return 0;
        count = import_decode_ms_adpcm(data, size_t(data_length), block, per_block, pairs, pair_count,
                                       samples, size_t(room));
    } else {
        return 0;
    }
    if (count == 0) {
        free(samples);
        return 0;
    }
    *out_samples = samples;
    *out_rate = rate;
    return uint32_t(count);
}

void import_encode_adpcm(const int16_t* samples, size_t count, uint8_t* destination) {
    static const int32_t factors[8] = {230, 230, 230, 230, 307, 409, 512, 614};
    // The codes are put in with OR, two to a byte, so the bytes must start at zero.
    memset(destination, 0, count / 2);
    int32_t step = 127, prediction = 0;
    // Each code's value and the step it leaves, from a prediction and a step.
    auto value_of = [](int32_t pred, int32_t st, int32_t code) {
        // The low three bits give the size and bit 3 the sign: at step 127, code 5 adds 127 x 11 /
        // 8 = 174 and code 13 takes it away. Code 5 then leaves a step of 127 x 409 / 256 = 202.
        const int32_t magnitude = (st * (2 * (code & 7) + 1)) >> 3;
        return clamp16(code & 8 ? int64_t(pred) - magnitude : int64_t(pred) + magnitude);
    };
    auto next_step = [](int32_t st, int32_t code) {
        int32_t s = (st * factors[code & 7]) >> 8;
        return s < 127 ? 127 : s > 0x6000 ? 0x6000 : s;
    };
    const size_t pairs_end = count & ~size_t(1);
    for (size_t i = 0; i < pairs_end; i++) {
        const int64_t x = samples[i];
        // This tests count, not pairs_end, so with 5 samples the fourth is still chosen with an
        // eye to the fifth, which is not stored.
        const bool has_next = i + 1 < count;
        int64_t best_cost = INT64_MAX;
        int32_t best = 0;
        for (int32_t c = 0; c < 16; c++) {
            const int32_t value = value_of(prediction, step, c);
            // Squared in 64 bits, since a difference can reach 65535, whose square does not fit a
            // signed 32-bit integer.
            int64_t cost = (x - value) * (x - value);
            if (has_next) {
                const int32_t st = next_step(step, c);
                const int64_t next = samples[i + 1];
                int64_t least = INT64_MAX;
                for (int32_t c2 = 0; c2 < 16; c2++) {
                    const int64_t e = next - value_of(value, st, c2);
                    if (e * e < least) least = e * e;
                }
                cost += least;
            }
            if (cost < best_cost) {
                best_cost = cost;
                best = c;
            }
        }
        destination[i >> 1] |= uint8_t(i & 1 ? best << 4 : best);
        // The prediction follows the decoded value, not the input, so rounding errors are
        // corrected by later codes and do not add up.
        prediction = value_of(prediction, step, best);
        step = next_step(step, best);
    }
}

int import_store_samples(const float* samples, size_t count, uint32_t format, uint8_t* destination,
                         size_t length) {
    if (!samples) count = 0;
    if (format == 0) {
        const size_t n = length / 2;
        for (size_t i = 0; i < n; i++)
            bytes_put_le16(destination + 2 * i, uint16_t(i < count ? round_to_16(samples[i]) : 0));
        return 1;
    }
    if (format == 1) {
        const size_t n = length < count ? length : count;
        for (size_t i = 0; i < n; i++) {
            // The upper clamp is needed because 32767 / 256 rounds up to 128, one more than a
            // signed byte holds.
            double v = floor(double(round_to_16(samples[i])) / 256.0 + 0.5);
            destination[i] = uint8_t(int8_t(v < -128.0 ? -128 : v > 127.0 ? 127 : int(v)));
        }
        for (size_t i = n; i < length; i++)
            destination[i] = 0;
        return 1;
    }
    // An even count, so the encoder fills all length bytes. The zeros from calloc stand as silence
    // after the last sample.
    const size_t n = length * 2;
    int16_t* values = static_cast<int16_t*>(calloc(n ? n : 1, sizeof(int16_t)));
    if (!values) return 0; // the slot keeps what it held
    for (size_t i = 0; i < n && i < count; i++)
        values[i] = int16_t(round_to_16(samples[i]));
    import_encode_adpcm(values, n, destination);
    free(values);
    return 1;
}
