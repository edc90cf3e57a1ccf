// Decoding the chip's texture formats, checked against textures made by a small generator of
// the tests' own: it lays texels out in the chip's order (Morton order in square blocks, rows,
// mipmap chains, VQ codebooks and palettes) and says what each pixel must decode to.
#include "draw/tests/draw_fixture.h"

namespace {

using TexDecode = DrawTest;

// The RGBA pixel (bytes R, G, B, A) of a 16-bit texel by the chip's colour formats.
uint32_t expected_colour(uint32_t t, uint32_t mode) {
    auto pixel = [](uint32_t r, uint32_t g, uint32_t b, uint32_t a) {
        return r | g << 8 | b << 16 | a << 24;
    };
    auto widen = [](uint32_t v, uint32_t bits) { return v * 255 / ((1u << bits) - 1); };
    switch (mode) {
    case COLOUR_1555:
        return pixel(widen(t >> 10 & 31, 5), widen(t >> 5 & 31, 5), widen(t & 31, 5), t & 0x8000 ? 255 : 0);
    case COLOUR_4444:
        return pixel(widen(t >> 8 & 15, 4), widen(t >> 4 & 15, 4), widen(t & 15, 4), widen(t >> 12, 4));
    case COLOUR_8888:
        return pixel(t >> 16 & 255, t >> 8 & 255, t & 255, t >> 24);
    default:
        return pixel(widen(t >> 11 & 31, 5), widen(t >> 5 & 63, 6), widen(t & 31, 5), 255);
    }
}

uint32_t colour_mode_of(uint32_t format) {
    return format == TEXTURE_1555 ? COLOUR_1555 : format == TEXTURE_4444 ? COLOUR_4444 : COLOUR_565;
}

// Morton order within a square of side d, blocks of d x d one after another.
uint64_t chip_order(uint32_t x, uint32_t y, uint32_t d) {
    uint64_t morton = 0;
    for (uint32_t bit = 0; (1u << bit) < d; ++bit)
        morton |= uint64_t((y >> bit) & 1) << (2 * bit) | uint64_t((x >> bit) & 1) << (2 * bit + 1);
    return uint64_t(x / d + y / d) * d * d + morton;
}

uint32_t size_bits_for(uint32_t w, uint32_t h) {
    uint32_t u = 0, v = 0;
    while ((8u << u) < w)
        ++u;
    while ((8u << v) < h)
        ++v;
    return u << 3 | v;
}

uint16_t texel_at(uint32_t x, uint32_t y, uint32_t salt) {
    return uint16_t((x * 0x9E37u + y * 0x85EBu + salt * 0x2545u) ^ (x * y));
}

struct Texture {
    std::vector<uint8_t> bytes;
    std::vector<uint32_t> pixels; // what it must decode to
    uint32_t word, size_bits, w, h;
};

void put16(std::vector<uint8_t>& bytes, uint64_t at, uint32_t value) {
    if (bytes.size() < at + 2) bytes.resize(at + 2, 0xCD); // the smaller levels' bytes: noise
    bytes[at] = uint8_t(value);
    bytes[at + 1] = uint8_t(value >> 8);
}

// A 16-bit texture: twiddled or row by row, with or without its smaller levels before it.
Texture make_16bit(uint32_t format, uint32_t w, uint32_t h, int rows, int mipmapped) {
    Texture t = {{}, std::vector<uint32_t>(size_t(w) * h), 0, size_bits_for(w, h), w, h};
    uint64_t start = 0;
    if (mipmapped) { // 1 x 1 at byte 6, then 2 x 2, ... up to (w / 2) x (w / 2)
        start = 6;
        for (uint32_t side = 1; side < w; side *= 2)
            start += 2ull * side * side;
    }
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) {
            const uint16_t texel = texel_at(x, y, format);
            const uint64_t at = rows ? uint64_t(y) * w + x : chip_order(x, y, w < h ? w : h);
            put16(t.bytes, start + 2 * at, texel);
            t.pixels[size_t(y) * w + x] = expected_colour(texel, colour_mode_of(format));
        }
    t.bytes.resize(start + 2ull * w * h);
    t.word = format << 27 | (rows ? uint32_t(TEXTURE_WORD_ROW_BY_ROW) : 0u) |
             (mipmapped ? uint32_t(TEXTURE_WORD_MIPMAPPED) : 0u);
    return t;
}

// A palette texture; the palette words are written into the drawing library's palette.
Texture make_palette(int four_bit, uint32_t w, uint32_t h, uint32_t bank, uint32_t mode, int mipmapped) {
    Texture t = {{}, std::vector<uint32_t>(size_t(w) * h), 0, size_bits_for(w, h), w, h};
    uint32_t* palette = reinterpret_cast<uint32_t*>(gmem_palette_ram());
    reinterpret_cast<DrawPaletteControl*>(gmem_palette_control())->mode = mode;
    const uint32_t first = four_bit ? bank * 16 : bank * 256, entries = four_bit ? 16 : 256;
    for (uint32_t i = 0; i < entries; ++i)
        palette[first + i] =
            mode == COLOUR_8888 ? 0x01000000u * (i ^ 0x5A) | i * 0x10203u : texel_at(i, i, 3);
    uint64_t start = 0; // in texels
    if (mipmapped) {
        start = 3;
        for (uint32_t side = 1; side < w; side *= 2)
            start += uint64_t(side) * side;
    }
    const uint64_t first_byte = four_bit ? start / 2 : start;
    const uint64_t size = first_byte + (four_bit ? uint64_t(w) * h / 2 : uint64_t(w) * h);
    t.bytes.assign(size, 0xCD);
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) {
            const uint32_t index = texel_at(x, y, 7) % entries;
            const uint64_t at = chip_order(x, y, w < h ? w : h);
            if (four_bit) {
                uint8_t& b = t.bytes[first_byte + at / 2];
                b = uint8_t((at & 1) ? (b & 0x0F) | index << 4 : (b & 0xF0) | index);
            } else {
                t.bytes[first_byte + at] = uint8_t(index);
            }
            t.pixels[size_t(y) * w + x] = expected_colour(palette[first + index], mode);
        }
    t.word = (four_bit ? TEXTURE_PALETTE_4 << 27 | bank << 21 : TEXTURE_PALETTE_8 << 27 | bank << 25) |
             (mipmapped ? uint32_t(TEXTURE_WORD_MIPMAPPED) : 0u);
    return t;
}

// A vector-quantised texture: 256 codebook entries of 2 x 2 texels, then one index a block of
// 2 x 2 texels. The indices fill one square of the shorter side's blocks in Morton order; the
// blocks of a longer texture take the square's indices again (block (bx, by) the index of
// (bx mod d, by mod d)), while its index bytes still run on for the whole texture's blocks.
Texture make_vq(uint32_t format, uint32_t w, uint32_t h, int mipmapped) {
    Texture t = {{}, std::vector<uint32_t>(size_t(w) * h), 0, size_bits_for(w, h), w, h};
    t.bytes.assign(2048, 0);
    for (uint32_t entry = 0; entry < 256; ++entry)
        for (uint32_t k = 0; k < 4; ++k)
            put16(t.bytes, 8ull * entry + 2 * k, texel_at(entry, k, format));
    uint64_t start = 2048;
    if (mipmapped) {
        start += 1;
        for (uint32_t side = 1; side < w / 2; side *= 2)
            start += uint64_t(side) * side;
    }
    t.bytes.resize(start + uint64_t(w / 2) * (h / 2), 0xCD);
    const uint32_t bw = w / 2, bh = h / 2, d = bw < bh ? bw : bh;
    for (uint32_t by = 0; by < bh; ++by)
        for (uint32_t bx = 0; bx < bw; ++bx) {
            const uint8_t index = uint8_t(texel_at(bx % d, by % d, 11));
            t.bytes[start + chip_order(bx % d, by % d, d)] = index;
            for (uint32_t k = 0; k < 4; ++k) {
                const uint32_t x = 2 * bx + k / 2, y = 2 * by + k % 2;
                t.pixels[size_t(y) * w + x] =
                    expected_colour(texel_at(index, k, format), colour_mode_of(format));
            }
        }
    t.word = format << 27 | TEXTURE_WORD_VQ | (mipmapped ? uint32_t(TEXTURE_WORD_MIPMAPPED) : 0u);
    return t;
}

// Puts the texture's bytes in a handle and decodes it.
std::vector<uint32_t> decoded(const Texture& t, uint32_t* handle_out = nullptr) {
    const TextureHandle h = texh_new(uint32_t(t.bytes.size()));
    EXPECT_NE(h, 0u);
    texh_write(h, 0, t.bytes.data(), uint32_t(t.bytes.size()));
    if (handle_out) *handle_out = h;
    TexDecoded out;
    EXPECT_EQ(tex_decode(&out, t.word | h, t.size_bits), 1);
    EXPECT_EQ(out.width, t.w);
    EXPECT_EQ(out.height, t.h);
    std::vector<uint32_t> pixels(out.pixels, out.pixels + size_t(out.width) * out.height);
    free(out.pixels);
    texh_free(h);
    return pixels;
}

TEST_F(TexDecode, EverySizeOfATwiddledTexture) {
    for (uint32_t u = 0; u < 8; ++u)
        for (uint32_t v = 0; v < 8; ++v) {
            const uint32_t w = 8u << u, h = 8u << v;
            SCOPED_TRACE(testing::Message() << w << " x " << h);
            const Texture t = make_16bit(TEXTURE_565, w, h, 0, 0);
            ASSERT_TRUE(decoded(t) == t.pixels);
        }
}

TEST_F(TexDecode, SixteenBitFormatsRowsAndMipmaps) {
    const struct {
        uint32_t format, w, h;
        int rows, mipmapped;
    } cases[] = {
        {TEXTURE_1555, 8, 8, 0, 0},   {TEXTURE_1555, 64, 16, 1, 0},  {TEXTURE_565, 16, 128, 1, 0},
        {TEXTURE_4444, 32, 32, 0, 1}, {TEXTURE_4444, 8, 32, 0, 0},   {TEXTURE_YUV422, 16, 16, 0, 0},
        {TEXTURE_BUMP, 8, 16, 1, 0},  {TEXTURE_565, 256, 256, 0, 1}, {TEXTURE_1555, 8, 8, 0, 1},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << "format " << k.format << " " << k.w << " x " << k.h << " rows "
                                        << k.rows << " mipmapped " << k.mipmapped);
        const Texture t = make_16bit(k.format, k.w, k.h, k.rows, k.mipmapped);
        EXPECT_TRUE(decoded(t) == t.pixels);
    }
}

TEST_F(TexDecode, PaletteTexturesInEveryPaletteMode) {
    const struct {
        int four_bit;
        uint32_t w, h, bank, mode;
        int mipmapped;
    } cases[] = {
        {1, 8, 8, 0, COLOUR_1555, 0},     {1, 32, 8, 63, COLOUR_565, 0}, {1, 64, 64, 5, COLOUR_4444, 1},
        {0, 8, 8, 0, COLOUR_8888, 0},     {0, 16, 64, 3, COLOUR_565, 0}, {0, 64, 64, 1, COLOUR_8888, 1},
        {0, 128, 128, 2, COLOUR_1555, 1},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message()
                     << (k.four_bit ? "4-bit " : "8-bit ") << k.w << " x " << k.h << " bank " << k.bank
                     << " mode " << k.mode << " mipmapped " << k.mipmapped);
        const Texture t = make_palette(k.four_bit, k.w, k.h, k.bank, k.mode, k.mipmapped);
        EXPECT_TRUE(decoded(t) == t.pixels);
    }
}

TEST_F(TexDecode, VectorQuantisedTextures) {
    const struct {
        uint32_t format, w, h;
        int mipmapped;
    } cases[] = {
        {TEXTURE_565, 8, 8, 0},     {TEXTURE_1555, 64, 64, 0}, {TEXTURE_4444, 32, 32, 1},
        {TEXTURE_565, 256, 256, 1}, {TEXTURE_565, 16, 64, 0},  {TEXTURE_4444, 128, 8, 0},
        {TEXTURE_565, 32, 16, 0},   {TEXTURE_1555, 8, 16, 0},  {TEXTURE_4444, 64, 32, 1},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message()
                     << "format " << k.format << " " << k.w << " x " << k.h << " mipmapped " << k.mipmapped);
        Texture t = make_vq(k.format, k.w, k.h, k.mipmapped);
        // The index bytes past the first square hold indices of their own: a decoder that read
        // them would show them.
        const uint32_t d = (k.w < k.h ? k.w : k.h) / 2;
        const size_t square_end = t.bytes.size() - size_t(k.w / 2) * (k.h / 2) + size_t(d) * d;
        for (size_t i = square_end; i < t.bytes.size(); ++i)
            t.bytes[i] = uint8_t(i * 37 + 1);
        const std::vector<uint32_t> pixels = decoded(t);
        EXPECT_TRUE(pixels == t.pixels);
        // Along the longer side the texture repeats its first square.
        const uint32_t side = 2 * d;
        size_t differing = 0;
        for (uint32_t y = 0; y < k.h; ++y)
            for (uint32_t x = 0; x < k.w; ++x)
                differing += pixels[size_t(y) * k.w + x] != pixels[size_t(y % side) * k.w + x % side];
        EXPECT_EQ(differing, 0u);
    }
}

TEST_F(TexDecode, TheFullLevelOfAMipmappedTextureStartsPastTheSmallerOnes) {
    // 64 x 64 8-bit palette: (4095 / 3 + 3) = 1368 bytes in; its first texel is byte 1368.
    Texture t = make_palette(0, 64, 64, 0, COLOUR_8888, 1);
    EXPECT_EQ(t.bytes.size(), 1368u + 4096u);
    const uint32_t* palette = reinterpret_cast<const uint32_t*>(gmem_palette_ram());
    EXPECT_EQ(decoded(t)[0], expected_colour(palette[t.bytes[1368]], COLOUR_8888));
    // 8 x 16 twiddled: texel (x, 8 + y) is the second 8 x 8 block's.
    Texture tall = make_16bit(TEXTURE_565, 8, 16, 0, 0);
    std::vector<uint8_t> bytes = tall.bytes;
    std::vector<uint32_t> pixels = decoded(tall);
    const uint16_t second_block_first = uint16_t(bytes[128] | bytes[129] << 8);
    EXPECT_EQ(pixels[8 * 8], expected_colour(second_block_first, COLOUR_565));
}

TEST_F(TexDecode, ColourConversions) {
    const struct {
        uint32_t texel, mode, pixel;
    } cases[] = {
        {0x8000, COLOUR_1555, 0xFF000000},     {0x7FFF, COLOUR_1555, 0x00FFFFFF},
        {0x07E0, COLOUR_565, 0xFF00FF00},      {0xF0F0, COLOUR_4444, 0xFF00FF00},
        {0x12345678, COLOUR_8888, 0x12785634}, {0x001F, COLOUR_565, 0xFFFF0000},
    };
    for (const auto& k : cases)
        EXPECT_EQ(tex_convert_colour(k.texel, k.mode), k.pixel) << std::hex << k.texel << " mode " << k.mode;
}

TEST_F(TexDecode, MissingBytesReadAsZero) {
    // No handle: every texel 0 (palette entry 0 for palettes).
    TexDecoded out;
    ASSERT_EQ(tex_decode(&out, TEXTURE_1555 << 27, 0), 1);
    for (uint32_t i = 0; i < 64; ++i)
        ASSERT_EQ(out.pixels[i], 0u);
    free(out.pixels);
    uint32_t* palette = reinterpret_cast<uint32_t*>(gmem_palette_ram());
    reinterpret_cast<DrawPaletteControl*>(gmem_palette_control())->mode = COLOUR_8888;
    palette[0] = 0xFF102030;
    ASSERT_EQ(tex_decode(&out, TEXTURE_PALETTE_8 << 27 | 0x80000, 0), 1) << "an address past the handles";
    EXPECT_EQ(out.pixels[63], 0xFF302010u);
    free(out.pixels);

    // A short handle: texels past its end are 0, the rest decode.
    Texture t = make_16bit(TEXTURE_4444, 8, 8, 1, 0);
    t.bytes.resize(64);
    std::vector<uint32_t> pixels = decoded(t);
    EXPECT_TRUE(std::equal(pixels.begin(), pixels.begin() + 32, t.pixels.begin()));
    for (size_t i = 32; i < 64; ++i)
        ASSERT_EQ(pixels[i], 0u) << i;
}

TEST_F(TexDecode, PaletteRangesByFormat) {
    const struct {
        uint32_t word, size_bits, address, size, first, count;
    } cases[] = {
        {TEXTURE_PALETTE_4 << 27 | 7u << 21 | 3, 0x09, 24, 16 * 16 / 2, 112, 16},
        {TEXTURE_PALETTE_8 << 27 | 3u << 25 | 1u << 21 | 2, 0x12, 16, 32 * 32, 768, 256},
        {TEXTURE_WORD_VQ | TEXTURE_565 << 27 | 5, 0x1B, 40, 64 * 64 / 4 + 2048, 0, 0},
        {TEXTURE_WORD_MIPMAPPED | TEXTURE_1555 << 27 | 1, 0x1B, 8, 8192 + 8192 / 3 + 16, 0, 0},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << k.word);
        uint32_t address, size, first, count;
        tex_palette_range(k.word, k.size_bits, &address, &size, &first, &count);
        EXPECT_EQ(address, k.address);
        EXPECT_EQ(size, k.size);
        EXPECT_EQ(first, k.first);
        EXPECT_EQ(count, k.count);
    }
}

} // namespace
