// The resampler, the FFT and the gain curve, each against numpy computing the same definitions.
#include <gtest/gtest.h>

#include <math.h>
#include <stdio.h>
#include <string>
#include <vector>

#include "setup/import_sound.h"
#include "setup/tests/setup_test_support.h"

namespace {

using setup_test::unix_command;

// A folder for one numpy check: doubles written and read as raw little-endian files.
struct NumpyCheck {
    // Every check has its own folder, so the scripts can use fixed file names without one case
    // reading the files of another.
    test_files::TempFolder folder{"numpy"};
    void put(const char* name, const std::vector<double>& values) {
        // numpy's fromfile and tofile use 8-byte doubles in the machine's own byte order by
        // default, so the bytes are copied without any conversion.
        std::vector<uint8_t> bytes(values.size() * 8);
        memcpy(bytes.data(), values.data(), bytes.size());
        test_write_file(folder / name, bytes);
    }
    std::vector<double> get(const char* name) {
        std::vector<uint8_t> bytes = test_read_file(folder / name);
        // A cut-off last value is dropped, so callers compare the size with what they expect
        // before they use the values.
        std::vector<double> values(bytes.size() / 8);
        memcpy(values.data(), bytes.data(), values.size() * 8);
        return values;
    }
    // Runs the script (numpy imported as np) in the folder; 0 when it ran.
    int run(const std::string& script) {
        test_files::write(folder / "check.py", "import numpy as np\nimport math\n" + script);
        // The script runs inside the folder, so it opens its files by bare name.
        return unix_command("cd '" + test_files::unix_path(folder.path) + "' && /usr/bin/python3 check.py");
    }
};

// Gives 20001 evenly spaced values from -amplitude to +amplitude: a remainder of 0 gives -1, 10000
// gives 0 and 20000 gives +1 before scaling. The same seed gives the same values, so a failing
// case can be repeated.
std::vector<double> noise(size_t n, uint32_t seed, double amplitude) {
    TestRandom random(seed);
    std::vector<double> out(n);
    for (double& v : out)
        v = amplitude * (double(random.next() % 20001) / 10000.0 - 1.0);
    return out;
}

// numpy gets the doubles and the code under test these rounded floats, so the tolerances below
// also cover this rounding.
std::vector<float> as_floats(const std::vector<double>& v) {
    return std::vector<float>(v.begin(), v.end());
}

// Compares only as far as the shorter of the two reaches, so a caller must make sure of equal
// lengths itself.
double largest_difference(const std::vector<double>& a, const std::vector<float>& b) {
    double worst = 0.0;
    for (size_t i = 0; i < a.size() && i < b.size(); i++)
        worst = fmax(worst, fabs(a[i] - double(b[i])));
    return worst;
}

TEST(ImportFft, MatchesNumpyForwardAndInverse) {
    // The sizes are powers of two, from the smallest transform that does anything up to a long
    // one.
    for (uint32_t size : {2u, 8u, 1024u, 65536u}) {
        SCOPED_TRACE(size);
        NumpyCheck check;
        std::vector<double> re = noise(size, size, 1000.0), im = noise(size, size + 1, 1000.0);
        check.put("re.bin", re);
        check.put("im.bin", im);
        // numpy divides its inverse by the length and import_fft does not, so the script
        // multiplies the length back in.
        ASSERT_EQ(check.run("x = np.fromfile('re.bin') + 1j * np.fromfile('im.bin')\n"
                            "f = np.fft.fft(x)\n"
                            "np.real(f).tofile('fre.bin'); np.imag(f).tofile('fim.bin')\n"
                            "g = np.fft.ifft(x) * len(x)\n"
                            "np.real(g).tofile('ire.bin'); np.imag(g).tofile('iim.bin')\n"),
                  0);
        // The transform works in place, so each direction starts from its own copy of the input.
        std::vector<double> fre = re, fim = im, ire = re, iim = im;
        import_fft(fre.data(), fim.data(), size, 0);
        import_fft(ire.data(), iim.data(), size, 1);
        const double scale = 1000.0 * size; // the largest value a bin can reach
        const std::vector<double> want[4] = {check.get("fre.bin"), check.get("fim.bin"), check.get("ire.bin"),
                                             check.get("iim.bin")};
        const std::vector<double>* ours[4] = {&fre, &fim, &ire, &iim};
        for (int k = 0; k < 4; k++) {
            ASSERT_EQ(want[k].size(), size);
            double worst = 0.0;
            for (uint32_t i = 0; i < size; i++)
                worst = fmax(worst, fabs(want[k][i] - (*ours[k])[i]));
            // The limit is relative to the size: for 1024 points the scale is 1024000, and the
            // error must stay below about a millionth.
            EXPECT_LT(worst / scale, 1e-12) << "part " << k;
        }
    }
}

// The resampler as the definitions give it, vectorised by numpy.
const char RESAMPLE_SCRIPT[] = R"(
src = np.fromfile('src.bin')
n_dst = int(open('n.txt').read())
a = len(src) / n_dst
b = 1.0 / a if a > 1 else 1.0
d = 16.0 / b
e = math.ceil(d) + 1
g = np.arange(e * 512 + 1) / 512.0
w = np.where(g < d, 0.42 + 0.5 * np.cos(np.pi * g / d) + 0.08 * np.cos(2 * np.pi * g / d), 0.0)
table = np.sinc(g * b) * b * w
out = np.zeros(n_dst)
for i in range(n_dst):
    c = i * a
    l = math.floor(c)
    j = np.arange(max(0, l + 1 - e), min(l + e, len(src) - 1) + 1)
    idx = np.floor(np.abs(j - c) * 512 + 0.5).astype(np.int64)
    keep = idx < len(table)
    out[i] = np.sum(table[idx[keep]] * src[j[keep]])
out.tofile('dst.bin')
)";

TEST(ImportResample, MatchesNumpyOnTheDefinitions) {
    // The pairs cover a slight and a strong reduction, an increase and equal counts. The last two
    // sources are shorter than the kernel, so most of its taps fall outside them and have to be
    // left out.
    struct Case {
        uint32_t from, to;
    } cases[] = {{4800, 4410}, {4800, 2205}, {2205, 4800}, {1000, 1000}, {3, 7}, {7, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + " to " + std::to_string(c.to));
        NumpyCheck check;
        // The seed comes from both counts, so each pair gets its own noise.
        const std::vector<double> source = noise(c.from, c.from + c.to, 12000.0);
        check.put("src.bin", source);
        test_files::write(check.folder / "n.txt", std::to_string(c.to));
        ASSERT_EQ(check.run(RESAMPLE_SCRIPT), 0);
        const std::vector<double> want = check.get("dst.bin");
        ASSERT_EQ(want.size(), c.to);
        const std::vector<float> in = as_floats(source);
        std::vector<float> out(c.to);
        import_resample(in.data(), c.from, out.data(), c.to);
        // Floats in 16-bit units: a few thousandths of a unit of rounding at most.
        EXPECT_LT(largest_difference(want, out), 0.02);
    }
}

TEST(ImportResample, EqualCountsGiveTheSourceBack) {
    const ImportKernelShape shape = import_resample_kernel_shape(5000, 5000);
    EXPECT_EQ(shape.cutoff, 1.0);
    EXPECT_EQ(shape.half_width, 16.0);
    const std::vector<float> source = as_floats(noise(5000, 4, 30000.0));
    std::vector<float> out(5000);
    import_resample(source.data(), 5000, out.data(), 5000);
    double worst = 0.0;
    for (size_t i = 0; i < out.size(); i++)
        worst = fmax(worst, fabs(double(out[i]) - source[i]));
    EXPECT_LT(worst, 0.01); // every tap but the centre falls on a zero crossing
}

TEST(ImportResample, HalvingTheRateHalvesTheCutoffAndDoublesTheKernel) {
    const ImportKernelShape same = import_resample_kernel_shape(4800, 4800);
    const ImportKernelShape half = import_resample_kernel_shape(4800, 2400);
    EXPECT_EQ(half.cutoff, same.cutoff / 2);
    EXPECT_EQ(half.half_width, same.half_width * 2);
    // The reach is the half width rounded up plus one: 16 gives 17 and 32 gives 33. The table has
    // 512 entries for each step of the reach and one more for its end.
    EXPECT_EQ(same.reach, 17u);
    EXPECT_EQ(half.reach, 33u);
    EXPECT_EQ(half.entries, 33u * 512 + 1);
    // What the halved cutoff does: a tone below the new half rate passes, one above is gone.
    auto rms_after = [](double cycles_per_sample) {
        // The tone is given in cycles per source sample. With half as many samples the new limit
        // is 0.25, so 0.05 should pass and 0.4 should vanish.
        std::vector<float> tone(4800), out(2400);
        for (size_t i = 0; i < tone.size(); i++)
            tone[i] = float(10000.0 * sin(2 * 3.14159265358979 * cycles_per_sample * i));
        import_resample(tone.data(), 4800, out.data(), 2400);
        double sum = 0.0;
        // 200 output samples are 400 source samples, far more than the kernel's reach of 33, so
        // the missing samples beyond the ends play no part.
        for (size_t i = 200; i < 2200; i++) // away from the edges
            sum += double(out[i]) * out[i];
        return sqrt(sum / 2000.0);
    };
    // A sine's root mean square is its peak over the square root of 2, here about 7071.
    EXPECT_NEAR(rms_after(0.05), 10000.0 / sqrt(2.0), 300.0);
    EXPECT_LT(rms_after(0.4), 50.0);
}

TEST(ImportResample, DegenerateCountsNeitherDivideByZeroNorReadOutside) {
    // The values are not zero, so silence has to be written to be seen.
    float out[4] = {1, 2, 3, 4};
    import_resample(nullptr, 0, out, 4); // nothing to take: silence
    for (float v : out)
        EXPECT_EQ(v, 0.0f);
    float source[3] = {5, 6, 7};
    out[0] = 9;
    import_resample(source, 3, out, 0); // nothing to make: nothing written
    EXPECT_EQ(out[0], 9.0f);
    // A ratio beyond what the kernel's table may hold gives silence rather than a huge table.
    std::vector<float> many(100000, 1000.0f);
    // The ratio of 100000 would stretch the half width to 1600000 and the table to over 800
    // million entries. The source is a constant 1000, so a 0 shows that no resampling took place.
    import_resample(many.data(), uint32_t(many.size()), out, 1);
    EXPECT_EQ(out[0], 0.0f);
}

// Applies a 13-point gain curve in the frequency domain. The band edges F run evenly on a log
// scale from 150 Hz to half the rate, and each gain sits midway between two edges on that scale.
// Frequencies below 50 Hz count as 50, which also keeps log(0) away. At least 2048 zeros follow
// the sound, so 3000 samples use a transform of 8192. Each bin and its mirror take the same gain,
// which keeps the result real.
const char EQUALISE_SCRIPT[] = R"(
x = np.fromfile('x.bin')
r = float(open('rate.txt').read())
gains = np.fromfile('gains.bin')
n = len(x)
N = 2
while N < n + 2048:
    N *= 2
F = [150.0 * ((r / 2) / 150.0) ** (i / 12.0) for i in range(13)]
P = [math.log(math.sqrt(max(F[k - 1] if k > 0 else 0.0, 50.0) * F[k])) for k in range(13)]
def db(s):
    if s <= P[0]: return gains[0]
    if s >= P[12]: return gains[12]
    k = 11
    for i in range(12):
        if s <= P[i + 1]:
            k = i
            break
    return gains[k] + (gains[k + 1] - gains[k]) * (s - P[k]) / (P[k + 1] - P[k])
X = np.fft.fft(np.concatenate([x, np.zeros(N - n)]))
for j in range(N // 2 + 1):
    f = j * r / N
    g = 10 ** (db(math.log(max(f, 50.0))) / 20.0)
    X[j] *= g
    if 0 < j < N // 2:
        X[N - j] *= g
y = np.real(np.fft.ifft(X))[:n]
y.tofile('y.bin')
)";

TEST(ImportEqualise, MatchesNumpyOnTheDefinitions) {
    struct Case {
        uint32_t count;
        double rate;
        std::vector<double> gains;
    } cases[] = {
        {3000, 22050.0, {6, 4, 2, 0, -2, -4, -6, -3, 0, 3, 6, 2, -8}},
        {777, 44100.0, {-12, 0, 0, 0, 0, 0, 12, 0, 0, 0, 0, 0, 0}},
        {100, 8000.0, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        NumpyCheck check;
        const std::vector<double> x = noise(c.count, c.count, 8000.0);
        check.put("x.bin", x);
        check.put("gains.bin", c.gains);
        char rate[32];
        // Seventeen significant digits bring a double back exactly, so the script works with the
        // very same rate.
        snprintf(rate, sizeof rate, "%.17g", c.rate);
        test_files::write(check.folder / "rate.txt", rate);
        ASSERT_EQ(check.run(EQUALISE_SCRIPT), 0);
        const std::vector<double> want = check.get("y.bin");
        ASSERT_EQ(want.size(), c.count);
        std::vector<float> ours = as_floats(x);
        float gains[IMPORT_GAIN_POINTS];
        // The gains are small whole numbers, which a float holds exactly, so both sides follow the
        // same curve.
        for (uint32_t i = 0; i < IMPORT_GAIN_POINTS; i++)
            gains[i] = float(c.gains[i]);
        // The samples are changed in place, and 1 reports success.
        ASSERT_EQ(import_equalise(ours.data(), c.count, c.rate, gains), 1);
        EXPECT_LT(largest_difference(want, ours), 0.05);
    }
}

TEST(ImportEqualise, AFlatCurveChangesNothingAndBinsBelowFiftyHertzTakeTheFirstGain) {
    const std::vector<double> x = noise(4000, 11, 20000.0);
    std::vector<float> y = as_floats(x);
    // Gains are in decibels, so all zeros means a factor of 1 and leaves only rounding to
    // tolerate.
    const float flat[IMPORT_GAIN_POINTS] = {};
    ASSERT_EQ(import_equalise(y.data(), uint32_t(y.size()), 22050.0, flat), 1);
    EXPECT_LT(largest_difference(x, y), 0.01);

    const float gains[IMPORT_GAIN_POINTS] = {7.5f, -3, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 4};
    for (double f : {0.0, 1.0, 20.0, 49.99, 50.0})
        EXPECT_EQ(import_gain_at(f, 22050.0, gains), 7.5) << f;
    // Up to the first place (the middle of 50 and 150 Hz on the log scale) it stays gains[0];
    // past the last (half the rate) it is gains[12].
    EXPECT_EQ(import_gain_at(sqrt(50.0 * 150.0), 22050.0, gains), 7.5);
    // The first gain's place is about 86.6 Hz and the second's about 179 Hz. 100 Hz lies between
    // them, already on the way from 7.5 down to -3.
    EXPECT_LT(import_gain_at(100.0, 22050.0, gains), 7.5);
    // By the script's definition the last gain's place is near 9.2 kHz, so both this frequency and
    // one beyond half the rate take gains[12] as it is.
    EXPECT_EQ(import_gain_at(11025.0, 22050.0, gains), 4.0);
    EXPECT_EQ(import_gain_at(20000.0, 22050.0, gains), 4.0);
}

} // namespace
