// Texture keys: zlib's CRC-32 of the rows as decoded and the sum of the pixel words; the
// carry-less multiplication path and the table path agree with zlib and with each other.
#include "textures/tex.h"
#include <gtest/gtest.h>
#include <zlib.h>
#include <stdint.h>
#include <vector>

namespace {

// The generator is a fixed recurrence, so a seed gives the same bytes on each run and a failure
// can be repeated. The top byte of the state is taken because the low bits of such a recurrence
// have short periods.
std::vector<uint8_t> noise(size_t n, uint32_t seed) {
    std::vector<uint8_t> bytes(n);
    for (size_t i = 0; i < n; ++i) {
        seed = seed * 1664525u + 1013904223u;
        bytes[i] = uint8_t(seed >> 24);
    }
    return bytes;
}

uint32_t zlib_crc(const void* bytes, size_t n) {
    return uint32_t(crc32(0, static_cast<const Bytef*>(bytes), uInt(n)));
}

TEST(TexKey, CrcAgreesWithZlibOverLengthsAndAlignments) {
    const std::vector<uint8_t> bytes = noise(70000, 1);
    for (size_t n : {0, 1, 7, 8, 15, 16, 63, 64, 65, 127, 128, 129, 1000, 4096, 65536, 69999}) {
        for (size_t offset : {0, 1, 3, 8}) {
            SCOPED_TRACE(testing::Message() << n << " bytes from " << offset);
            ASSERT_EQ(tex_crc32(0, bytes.data() + offset, n), zlib_crc(bytes.data() + offset, n));
        }
    }
}

TEST(TexKey, RangesChain) {
    const std::vector<uint8_t> bytes = noise(5000, 2);
    uint32_t crc = 0;
    // The pieces are 1, 4, 13, 40, 121, 364, 1093 and 3280 bytes long and end at 4916; std::min
    // cuts the next step of 9841 to the 84 bytes left. The old step is added to the position
    // before the step grows, so the pieces neither overlap nor leave gaps.
    for (size_t at = 0, step = 1; at < bytes.size(); at += step, step = step * 3 + 1)
        crc = tex_crc32(crc, bytes.data() + at, std::min(step, bytes.size() - at));
    EXPECT_EQ(crc, zlib_crc(bytes.data(), bytes.size()));
}

TEST(TexKey, TheFoldingAndTablePathsAgree) {
    if (!tex_crc32_has_fold()) GTEST_SKIP() << "the processor has no carry-less multiplication";
    const std::vector<uint8_t> bytes = noise(1 << 16, 3);
    // The lengths run 64, 144, 304 and so on up to 40944, multiples of 16 throughout, and the
    // ranges start five bytes into the buffer.
    for (size_t n = 64; n <= bytes.size(); n = n * 2 + 16) {
        for (uint32_t state : {0xFFFFFFFFu, 0u, 0x12345678u}) {
            SCOPED_TRACE(testing::Message() << n << " bytes, state " << std::hex << state);
            ASSERT_EQ(tex_crc32_fold(state, bytes.data() + 5, n),
                      tex_crc32_tables(state, bytes.data() + 5, n));
        }
    }
}

TEST(TexKey, HighHalfIsTheRowsCrcAndLowHalfTheirSum) {
    const uint32_t one = 0x80FF40C0;
    // With a single pixel the sum is the pixel's own word, so both halves of the key can be
    // checked without adding anything.
    EXPECT_EQ(tex_key(&one, 1, 1), uint64_t(zlib_crc(&one, 4)) << 32 | one);

    std::vector<uint32_t> pixels(37 * 3);
    uint32_t sum = 0;
    for (size_t i = 0; i < pixels.size(); ++i) {
        pixels[i] = uint32_t(i) * 0x9E3779B1u;
        sum += pixels[i];
    }
    const TextureKey key = tex_key(pixels.data(), 37, 3);
    EXPECT_EQ(uint32_t(key), sum) << "wraps modulo 2^32; 111 pixels, not a multiple of eight";
    EXPECT_EQ(uint32_t(key >> 32), zlib_crc(pixels.data(), 4 * pixels.size()));
    EXPECT_EQ(tex_key(pixels.data(), 3, 37), key) << "the size is not part of the key";
    // CRC and sum both run over the words in one flat sequence, so the same 111 words give one key
    // as 37 x 3, 3 x 37 or 111 x 1.
    EXPECT_EQ(tex_key(pixels.data(), 111, 1), key);
}

} // namespace
