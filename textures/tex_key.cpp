// Texture keys and the CRC-32 they are made with.
#include "textures/tex.h"
#include <cpuid.h>
#include <immintrin.h>
#include <string.h>

namespace {

struct CrcTables {
    // t[0] is the usual byte table; t[k][i] is the effect of byte i followed by k zero bytes,
    // which lets eight bytes be handled in one step.
    uint32_t t[8][256];
    int made;
};
CrcTables g_crc;

void build_crc_tables(void) {
    if (g_crc.made) return;
    // Eight shift steps per byte value, lowest bit first. For 128, seven shifts bring the bit down
    // to 1, and the eighth gives 0xEDB88320.
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t c = i;
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        g_crc.t[0][i] = c;
    }
    // Each table is the one before it moved on by one more zero byte, so t[0] has to be complete
    // first.
    for (uint32_t i = 0; i < 256; ++i)
        for (int k = 1; k < 8; ++k)
            g_crc.t[k][i] = (g_crc.t[k - 1][i] >> 8) ^ g_crc.t[0][g_crc.t[k - 1][i] & 0xFF];
    g_crc.made = 1;
}

// -1 until the processor has been asked; then 0 or 1.
int g_has_fold = -1;

// One 128-bit lane folded over the next 16 bytes.
__attribute__((target("pclmul,sse4.1"))) inline __m128i fold_lane(__m128i lane, __m128i next, __m128i k) {
    // 0x00 multiplies the two low halves and 0x11 the two high halves; k holds one constant for
    // each distance.
    const __m128i lo = _mm_clmulepi64_si128(lane, k, 0x00);
    const __m128i hi = _mm_clmulepi64_si128(lane, k, 0x11);
    return _mm_xor_si128(_mm_xor_si128(hi, lo), next);
}

} // namespace

int tex_crc32_has_fold(void) {
    if (g_has_fold < 0) {
        unsigned a, b, c, d;
        // In CPUID leaf 1, ECX bit 1 is PCLMULQDQ and bit 19 is SSE4.1; tex_crc32_fold needs both.
        g_has_fold = __get_cpuid(1, &a, &b, &c, &d) && (c & (1u << 1)) && (c & (1u << 19));
    }
    return g_has_fold;
}

// Works on the raw state; tex_crc32 does the inversions before and after. With n at 0 the state
// comes back unchanged.
uint32_t tex_crc32_tables(uint32_t state, const uint8_t* p, size_t n) {
    build_crc_tables();
    while (n >= 8) {
        uint32_t lo, hi;
        memcpy(&lo, p, 4);
        memcpy(&hi, p + 4, 4);
        lo ^= state;
        // The first byte has seven more after it and so uses t[7]; the last uses t[0]. The shifts
        // rely on little-endian loads.
        state = g_crc.t[7][lo & 0xFF] ^ g_crc.t[6][(lo >> 8) & 0xFF] ^ g_crc.t[5][(lo >> 16) & 0xFF] ^
                g_crc.t[4][lo >> 24] ^ g_crc.t[3][hi & 0xFF] ^ g_crc.t[2][(hi >> 8) & 0xFF] ^
                g_crc.t[1][(hi >> 16) & 0xFF] ^ g_crc.t[0][hi >> 24];
        p += 8;
        n -= 8;
    }
    while (n--)
        state = g_crc.t[0][(state ^ *p++) & 0xFF] ^ (state >> 8);
    return state;
}

// Folding four 128-bit lanes per 64 bytes by carry-less multiplication, then one lane per 16
// bytes, then Barrett reduction, with the constants of the reflected polynomial 0xEDB88320.
__attribute__((target("pclmul,sse4.1"))) uint32_t tex_crc32_fold(uint32_t state, const uint8_t* p, size_t n) {
    const __m128i k1k2 = _mm_set_epi64x(0x01c6e41596, 0x0154442bd4);
    const __m128i k3k4 = _mm_set_epi64x(0x00ccaa009e, 0x01751997d0);
    const __m128i k5 = _mm_set_epi64x(0, 0x0163cd6124);
    const __m128i poly = _mm_set_epi64x(0x01f7011641, 0x01db710641);
    const __m128i low32 = _mm_set_epi32(0, -1, 0, -1);

    __m128i x1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    __m128i x2 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16));
    __m128i x3 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 32));
    __m128i x4 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 48));
    // The incoming state goes into the first four bytes, just as the table version mixes it into
    // its first word.
    x1 = _mm_xor_si128(x1, _mm_cvtsi32_si128(int(state)));
    p += 64;
    n -= 64;
    while (n >= 64) {
        x1 = fold_lane(x1, _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), k1k2);
        x2 = fold_lane(x2, _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16)), k1k2);
        x3 = fold_lane(x3, _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 32)), k1k2);
        x4 = fold_lane(x4, _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 48)), k1k2);
        p += 64;
        n -= 64;
    }
    // Four lanes into one.
    x1 = fold_lane(x1, x2, k3k4);
    x1 = fold_lane(x1, x3, k3k4);
    x1 = fold_lane(x1, x4, k3k4);
    // At most three 16-byte blocks are left here.
    while (n >= 16) {
        x1 = fold_lane(x1, _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), k3k4);
        p += 16;
        n -= 16;
    }
    // 128 bits to 64.
    __m128i x2r = _mm_clmulepi64_si128(x1, k3k4, 0x10);
    x1 = _mm_xor_si128(_mm_srli_si128(x1, 8), x2r);
    x2r = _mm_srli_si128(x1, 4);
    x1 = _mm_and_si128(x1, low32);
    x1 = _mm_clmulepi64_si128(x1, k5, 0x00);
    x1 = _mm_xor_si128(x1, x2r);
    // Barrett reduction to 32.
    x2r = _mm_and_si128(x1, low32);
    x2r = _mm_clmulepi64_si128(x2r, poly, 0x10);
    x2r = _mm_and_si128(x2r, low32);
    x2r = _mm_clmulepi64_si128(x2r, poly, 0x00);
    x1 = _mm_xor_si128(x1, x2r);
    return uint32_t(_mm_extract_epi32(x1, 1));
}

uint32_t tex_crc32(uint32_t crc, const void* bytes, size_t n) {
    const uint8_t* p = static_cast<const uint8_t*>(bytes);
    // Inverted on the way in and out, so passing an earlier result as crc continues it over the
    // next bytes; 0 starts afresh.
    uint32_t state = ~crc;
    if (n >= 64 && tex_crc32_has_fold()) {
        // Rounded down to whole 16-byte blocks: of 100 bytes, 96 are folded and the tables take
        // the last 4.
        const size_t folded = n & ~size_t(15);
        state = tex_crc32_fold(state, p, folded);
        p += folded;
        n -= folded;
    }
    return ~tex_crc32_tables(state, p, n);
}

// No pixels give key 0, since both halves are then 0.
TextureKey tex_key(const uint32_t* pixels, uint32_t width, uint32_t height) {
    const size_t n = size_t(width) * height;
    // Eight separate sums, joined below. Addition wraps at 32 bits and ignores order, so the total
    // equals a plain sum: of 20 pixels, 16 go through the lanes and 4 through the last loop.
    uint32_t lanes[8] = {};
    size_t i = 0;
    for (; i + 8 <= n; i += 8)
        for (int k = 0; k < 8; ++k)
            lanes[k] += pixels[i + k];
    uint32_t sum = 0;
    for (uint32_t lane : lanes)
        sum += lane;
    for (; i < n; ++i)
        sum += pixels[i];
    const uint32_t crc = tex_crc32(0, pixels, 4 * n);
    // The CRC fills the high 32 bits and the sum the low ones: CRC 0xAABBCCDD with sum 5 gives
    // 0xAABBCCDD00000005.
    return uint64_t(crc) << 32 | sum;
}
