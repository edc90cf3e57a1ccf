// Decoding the chip's texture formats into 32-bit RGBA pixels.
#include "draw/tex_slots.h"
#include "draw/front_end.h"
#include "draw/texh.h"
#include <stdlib.h>

namespace {

// Turns a texture, given by its texture word and size bits, into an array of 32-bit pixels with
// red in the lowest byte. tex_decode_texture looks up the bytes by handle and picks one of three
// decoders from the word: palette, VQ or 16-bit. They share the tables in g_tables, which must be
// built before the first lookup, so both entry points that use them call build_tables. Texture
// data that is absent or too short reads as zeros; only a failed allocation gives null.
struct Tables {
    uint32_t colour[3][65536]; // 1555, 565, 4444
    uint32_t twiddle[1024];    // bit k of i at bit 2k
    int made;
};
Tables g_tables;

uint32_t rgba(uint32_t r, uint32_t g, uint32_t b, uint32_t a) {
    return r | g << 8 | b << 16 | a << 24;
}

// Scales 0..31 to 0..255, rounding down: 16 gives 131, and 31 gives exactly 255.
uint32_t five(uint32_t v) {
    return v * 255 / 31;
}
uint32_t six(uint32_t v) {
    return v * 255 / 63;
}

// Takes the channels out of a colour word by its mode. In 1555 the word 0xFC00 has the alpha bit
// and all five red bits set, so it becomes 0xFF0000FF.
uint32_t convert(uint32_t w, uint32_t mode) {
    switch (mode) {
    case COLOUR_1555:
        return rgba(five((w >> 10) & 31), five((w >> 5) & 31), five(w & 31), (w & 0x8000) ? 255 : 0);
    case COLOUR_565:
        return rgba(five((w >> 11) & 31), six((w >> 5) & 63), five(w & 31), 255);
    case COLOUR_4444:
        // 17 is 255 / 15, so four bits spread over the full range without rounding.
        return rgba(((w >> 8) & 15) * 17, ((w >> 4) & 15) * 17, (w & 15) * 17, ((w >> 12) & 15) * 17);
    default: // 8888: an ARGB word
        return rgba((w >> 16) & 0xFF, (w >> 8) & 0xFF, w & 0xFF, w >> 24);
    }
}

void build_tables(void) {
    if (g_tables.made) return;
    // The loop relies on the three 16-bit modes having the values 0, 1 and 2, as they are also the
    // table's row numbers.
    for (uint32_t mode = 0; mode < 3; ++mode)
        for (uint32_t w = 0; w < 65536; ++w)
            g_tables.colour[mode][w] = convert(w, mode);
    for (uint32_t i = 0; i < 1024; ++i) {
        uint32_t spread = 0;
        // Leaves a zero between neighbouring bits: 5, binary 101, becomes 10001, which is 17. Ten
        // bits limit a square block's side to 1024.
        for (uint32_t k = 0; k < 10; ++k)
            spread |= ((i >> k) & 1) << (2 * k);
        g_tables.twiddle[i] = spread;
    }
    g_tables.made = 1;
}

// The texture's bytes; reads past the end (or with no bytes) give 0.
struct Source {
    const uint8_t* bytes;
    uint32_t size;
    uint32_t byte(uint64_t at) const { return at < size ? bytes[at] : 0; }
    uint32_t half(uint64_t at) const { return byte(at) | byte(at + 1) << 8; }
};

// The twiddled position of texel (x, y): square blocks of d x d follow one another along the
// longer side.
uint64_t twiddled(uint32_t x, uint32_t y, uint32_t d) {
    // d is the shorter side, so at least one of x - xm and y - ym is 0. With d = 8, texel (3, 1)
    // is at 2 x 5 + 1 = 11, and (9, 0) is at 2 + 8 x 8 = 66, in the second block.
    const uint32_t xm = x % d, ym = y % d;
    return 2ull * g_tables.twiddle[xm] + g_tables.twiddle[ym] + uint64_t(d) * (x - xm) +
           uint64_t(d) * (y - ym);
}

const uint32_t* colour_table(uint32_t format) {
    if (format == TEXTURE_1555) return g_tables.colour[COLOUR_1555];
    if (format == TEXTURE_4444) return g_tables.colour[COLOUR_4444];
    return g_tables.colour[COLOUR_565]; // 565, and YUV422 and bump as 565
}

void decode_palette(uint32_t* out, const Source& src, uint32_t word, uint32_t w, uint32_t h) {
    const int four_bit = tex_word_format(word) == TEXTURE_PALETTE_4;
    const uint32_t entries = four_bit ? 16 : 256;
    // The word picks one of 64 banks of 16 colours or one of 4 banks of 256.
    const uint32_t first = four_bit ? ((word >> 21) & 0x3F) * 16 : ((word >> 25) & 3) * 256;
    const uint32_t* words = tex_palette_words();
    const uint32_t mode = draw_palette_mode();
    uint32_t palette[256];
    // The colours are converted once, before the pixels, so a later palette change needs a new
    // decoding.
    for (uint32_t i = 0; i < entries; ++i)
        palette[i] = tex_convert_colour(words[(first + i) % DRAW_PALETTE_WORDS], mode);
    // The smaller mipmap levels come first and are skipped. For w = 8 they hold 1 + 4 + 16 = 21
    // texels, and 3 more bytes make 24; at four bits a texel that is halved to 12.
    uint64_t start = (word & TEXTURE_WORD_MIPMAPPED) ? (uint64_t(w) * w - 1) / 3 + 3 : 0;
    if (four_bit) start /= 2;
    const uint32_t d = w < h ? w : h;
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) {
            const uint64_t pos = twiddled(x, y, d);
            uint32_t index;
            if (four_bit) {
                // Two texels share a byte, the even position in the low half.
                const uint32_t b = src.byte(start + pos / 2);
                index = (pos & 1) ? b >> 4 : b & 15;
            } else {
                index = src.byte(start + pos);
            }
            out[y * w + x] = palette[index];
        }
}

void decode_vq(uint32_t* out, const Source& src, uint32_t word, uint32_t w, uint32_t h) {
    const uint32_t* table = colour_table(tex_word_format(word));
    // The code book comes first: 256 entries of four 16-bit colours take 2048 bytes.
    uint64_t start = 2048;
    // Skips the smaller levels' indices, one byte each: for w = 16 that is 21 + 1 = 22.
    if (word & TEXTURE_WORD_MIPMAPPED) start += (uint64_t(w / 2) * (w / 2) - 1) / 3 + 1;
    // The indices of the 2 x 2 blocks fill one square of the shorter side's blocks: a longer
    // texture takes the square's indices again along its longer side.
    const uint32_t d = (w < h ? w : h) / 2;
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) {
            const uint32_t bx = (x / 2) % d, by = (y / 2) % d;
            const uint32_t index = src.byte(start + 2ull * g_tables.twiddle[bx] + g_tables.twiddle[by]);
            // An entry's four colours run down the columns. Index 3 with x odd and y even is
            // colour 3 x 4 + 2 = 14, at byte 28.
            out[y * w + x] = table[src.half(2ull * (index * 4 + (x % 2) * 2 + (y % 2)))];
        }
}

void decode_16bit(uint32_t* out, const Source& src, uint32_t word, uint32_t w, uint32_t h) {
    const uint32_t* table = colour_table(tex_word_format(word));
    // The same skip at two bytes a texel: for w = 8, 21 x 2 + 6 = 48 bytes.
    const uint64_t start = (word & TEXTURE_WORD_MIPMAPPED) ? (uint64_t(w) * w - 1) / 3 * 2 + 6 : 0;
    const int rows = (word & TEXTURE_WORD_ROW_BY_ROW) != 0;
    const uint32_t d = w < h ? w : h;
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) {
            const uint64_t pos = rows ? uint64_t(y) * w + x : twiddled(x, y, d);
            out[y * w + x] = table[src.half(start + 2 * pos)];
        }
}

} // namespace

// Modes below 3 use the low 16 bits only; any other mode is taken as 8888. It builds the tables
// itself, so it may be called before any texture is decoded.
uint32_t tex_convert_colour(uint32_t word, uint32_t mode) {
    if (mode < 3) {
        build_tables();
        return g_tables.colour[mode][word & 0xFFFF];
    }
    return convert(word, COLOUR_8888);
}

// The caller frees the pixels. Width and height are written even when null is returned.
uint32_t* tex_decode_texture(uint32_t word, uint32_t size_bits, uint32_t* width, uint32_t* height) {
    build_tables();
    const uint32_t w = tex_width_of(size_bits), h = tex_height_of(size_bits);
    *width = w;
    *height = h;
    uint32_t* out = static_cast<uint32_t*>(malloc(sizeof(uint32_t) * w * h));
    if (!out) return nullptr;
    Source src = {nullptr, 0};
    const uint32_t handle = word & TEXTURE_WORD_HANDLE_MASK;
    if (handle >= 1 && handle < TEXTURE_WORD_NO_DATA) src.bytes = texh_read(handle, &src.size, nullptr);
    // Source reads by size alone, so a null pointer must go with size 0. The texels then read as
    // 0, which is transparent black in 1555 and 4444 and opaque black in 565.
    if (!src.bytes) src.size = 0;
    // The palette test comes first, so the VQ flag is not looked at for those formats.
    if (tex_is_palette_format(word))
        decode_palette(out, src, word, w, h);
    else if (word & TEXTURE_WORD_VQ)
        decode_vq(out, src, word, w, h);
    else
        decode_16bit(out, src, word, w, h);
    return out;
}

// On failure out still holds the word and the sizes, with null pixels. On success the pixels are
// heap memory that the holder of out must free.
int tex_decode(TexDecoded* out, uint32_t word, uint32_t size_bits) {
    out->texture_word = word;
    out->size_bits = size_bits;
    out->pixels = tex_decode_texture(word, size_bits, &out->width, &out->height);
    return out->pixels != nullptr;
}
