// The programs' icon, drawn at build time: a lattice of yellow diamonds with black edges and a
// black band with yellow edges across the middle, as the first-start window shows them, at
// 16, 32, 48 and 256 pixels, written as an icon file of 32-bit pictures with their masks.
// Built for the build machine only: make_program_icon <out.ico>.
#include <math.h>
#include <stdint.h>
#include <stdio.h>
#include <string>
#include <vector>

namespace {

const uint32_t ACCENT = 0xFECA08;

void put16(std::string& out, unsigned v) {
    out += char(v & 255);
    out += char(v >> 8 & 255);
}
void put32(std::string& out, uint32_t v) {
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

// One picture of size × size as 0xAARRGGBB, top row first.
std::vector<uint32_t> draw(int size) {
    std::vector<uint32_t> pixels((size_t)size * size);
    const double a = size / 4.0; // diamond half-diagonal
    const double edge = size >= 32 ? size / 32.0 : 0.6;
    for (int y = 0; y < size; y++)
        for (int x = 0; x < size; x++) {
            const double px = x + 0.5, py = y + 0.5;
            // Distance to the nearest lattice line |u| + |v| = a (taxicab), in pixels.
            const double u = fmod(px + a, 2 * a) - a, v = fmod(py + a, 2 * a) - a;
            const double d = fabs(fabs(u) + fabs(v) - a) / sqrt(2.0);
            uint32_t colour = d < edge ? 0x000000 : ACCENT;
            const double band = size * 0.18, middle = size / 2.0, rim = size >= 32 ? size / 24.0 : 1.0;
            if (fabs(py - middle) < band) colour = 0x000000;
            if (fabs(py - middle) >= band && fabs(py - middle) < band + rim) colour = ACCENT;
            pixels[(size_t)y * size + x] = 0xFF000000u | colour;
        }
    return pixels;
}

// The picture as an icon entry: a BITMAPINFOHEADER of twice the height, the colours bottom
// row first, and an all-clear mask.
std::string entry(int size) {
    const std::vector<uint32_t> pixels = draw(size);
    std::string out;
    put32(out, 40);
    put32(out, (uint32_t)size);
    put32(out, (uint32_t)size * 2);
    put16(out, 1);
    put16(out, 32);
    put32(out, 0);
    put32(out, 0);
    put32(out, 0);
    put32(out, 0);
    put32(out, 0);
    put32(out, 0);
    for (int y = size - 1; y >= 0; y--)
        for (int x = 0; x < size; x++)
            put32(out, pixels[(size_t)y * size + x]);
    const int mask_row = ((size + 31) / 32) * 4;
    out.append((size_t)mask_row * size, '\0');
    return out;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: make_program_icon <out.ico>\n");
        return 2;
    }
    const int sizes[] = {16, 32, 48, 256};
    std::vector<std::string> entries;
    for (int size : sizes)
        entries.push_back(entry(size));
    std::string file;
    put16(file, 0);
    put16(file, 1);
    put16(file, 4);
    uint32_t offset = 6 + 16 * 4;
    for (size_t i = 0; i < 4; i++) {
        const int size = sizes[i];
        file += char(size >= 256 ? 0 : size);
        file += char(size >= 256 ? 0 : size);
        file += char(0);
        file += char(0);
        put16(file, 1);
        put16(file, 32);
        put32(file, (uint32_t)entries[i].size());
        put32(file, offset);
        offset += (uint32_t)entries[i].size();
    }
    for (const std::string& e : entries)
        file += e;
    FILE* out = fopen(argv[1], "wb");
    if (!out || fwrite(file.data(), 1, file.size(), out) != file.size() || fclose(out) != 0) {
        fprintf(stderr, "make_program_icon: %s could not be written\n", argv[1]);
        return 1;
    }
    return 0;
}
