// Level chains of pictures: level 0 the picture, each next level half the last (never below
// 1) down to 1 x 1, one after another in one buffer. Any thread.
#include "textures/tex.h"
#include "textures/tex_hd.h"
#include <stdlib.h>
#include <string.h>

// Sizes, fills and flips pictures of 32-bit pixels with no shared state. The level count, the
// buffer size and the chain builder each halve with the same rounding down, so a change to that
// rule must be made in all of them or the chain outgrows its buffer. A single averaging step makes
// both the chain's levels and the lone half picture. For 5 x 2 the levels are 5 x 2, 2 x 1 and 1 x
// 1: three levels, 13 pixels.
uint32_t tex_level_count(uint32_t width, uint32_t height) {
    uint32_t longest = width > height ? width : height, levels = 1;
    while (longest > 1) {
        longest >>= 1;
        ++levels;
    }
    return levels;
}

size_t tex_chain_pixels(uint32_t width, uint32_t height) {
    size_t pixels = 0;
    for (;;) {
        pixels += size_t(width) * height;
        if (width <= 1 && height <= 1) return pixels;
        width = width > 1 ? width / 2 : 1;
        height = height > 1 ? height / 2 : 1;
    }
}

namespace {

// One halving step into out (max(1, w/2) x max(1, h/2) pixels).
void half_into(const uint32_t* picture, uint32_t width, uint32_t height, uint32_t* out) {
    const uint32_t w = width > 1 ? width / 2 : 1, h = height > 1 ? height / 2 : 1;
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) {
            // A side of 1 has no second sample, so its only one counts twice. An odd side above 1
            // loses its last column or row: width 5 reads columns 0 to 3.
            const uint32_t xs[2] = {2 * x, 2 * x + 1 < width ? 2 * x + 1 : width - 1};
            const uint32_t ys[2] = {2 * y, 2 * y + 1 < height ? 2 * y + 1 : height - 1};
            uint32_t sum[4] = {}, weighted[3] = {};
            for (uint32_t yy : ys)
                for (uint32_t xx : xs) {
                    const uint32_t p = picture[size_t(yy) * width + xx], a = p >> 24;
                    for (int c = 0; c < 4; ++c)
                        sum[c] += (p >> (8 * c)) & 0xFF;
                    for (int c = 0; c < 3; ++c)
                        weighted[c] += ((p >> (8 * c)) & 0xFF) * a;
                }
            uint32_t pixel = 0;
            // Colour is weighted by alpha so that clear pixels do not tint the edges: two opaque
            // pixels of 200 and two clear ones of 0 give 200 at alpha 127. With all four clear the
            // weights sum to 0, so the plain mean avoids dividing by zero.
            for (int c = 0; c < 3; ++c)
                pixel |= (sum[3] ? weighted[c] / sum[3] : sum[c] / 4) << (8 * c);
            out[size_t(y) * w + x] = pixel | (sum[3] / 4) << 24;
        }
}

} // namespace

// The caller frees the result. On nullptr the two out sizes are left unset.
uint32_t* tex_half_picture(const uint32_t* picture, uint32_t width, uint32_t height, uint32_t* out_width,
                           uint32_t* out_height) {
    if (!picture || width == 0 || height == 0) return nullptr;
    const uint32_t w = width > 1 ? width / 2 : 1, h = height > 1 ? height / 2 : 1;
    uint32_t* out = static_cast<uint32_t*>(malloc(4 * size_t(w) * h));
    if (!out) return nullptr;
    half_into(picture, width, height, out);
    *out_width = w;
    *out_height = h;
    return out;
}

void tex_flip_rows(uint32_t* picture, uint32_t width, uint32_t height) {
    const size_t row = 4 * size_t(width);
    // Swaps in place from both ends inwards; the middle row of an odd height stays.
    for (uint32_t i = 0; i < height / 2; ++i) {
        uint32_t* a = picture + size_t(i) * width;
        uint32_t* b = picture + size_t(height - 1 - i) * width;
        for (size_t k = 0; k < row / 4; ++k) {
            const uint32_t t = a[k];
            a[k] = b[k];
            b[k] = t;
        }
    }
}

uint32_t* tex_build_chain(const uint32_t* picture, uint32_t width, uint32_t height) {
    if (!picture || width == 0 || height == 0) return nullptr;
    uint32_t* chain = static_cast<uint32_t*>(malloc(4 * tex_chain_pixels(width, height)));
    if (!chain) return nullptr;
    memcpy(chain, picture, 4 * size_t(width) * height);
    uint32_t* level = chain;
    while (width > 1 || height > 1) {
        // The next level starts right behind this one, so reading and writing never overlap.
        uint32_t* next = level + size_t(width) * height;
        half_into(level, width, height, next);
        level = next;
        width = width > 1 ? width / 2 : 1;
        height = height > 1 ? height / 2 : 1;
    }
    return chain;
}
