#pragma once
// PNG files written by the tests with zlib (an encoder independent of the program's decoders):
// 8-bit RGB or RGBA, one filter-free row after another. Link zlib ("z") where it is used.
#include <stdint.h>
#include <stdio.h>
#include <string.h>
#include <string>
#include <vector>
#include <zlib.h>

namespace test_png {

// Writes width x height pixels of bytes R, G, B, A (channels 4) or R, G, B (channels 3) in
// rows from the top. 1 when the whole file was written.
inline int write(const std::string& path, const uint8_t* pixels, uint32_t width, uint32_t height,
                 int channels, int level = 6) {
    std::vector<uint8_t> raw;
    raw.reserve(size_t(height) * (size_t(width) * channels + 1));
    for (uint32_t y = 0; y < height; ++y) {
        raw.push_back(0);
        const uint8_t* row = pixels + size_t(y) * width * channels;
        raw.insert(raw.end(), row, row + size_t(width) * channels);
    }
    uLongf packed_size = compressBound(uLong(raw.size()));
    std::vector<uint8_t> packed(packed_size);
    if (compress2(packed.data(), &packed_size, raw.data(), uLong(raw.size()), level) != Z_OK) return 0;
    FILE* file = fopen(path.c_str(), "wb");
    if (!file) return 0;
    auto big_endian = [](uint8_t* at, uint32_t v) {
        at[0] = uint8_t(v >> 24);
        at[1] = uint8_t(v >> 16);
        at[2] = uint8_t(v >> 8);
        at[3] = uint8_t(v);
    };
    auto chunk = [&](const char* type, const uint8_t* data, uint32_t size) {
        uint8_t word[4];
        big_endian(word, size);
        fwrite(word, 1, 4, file);
        fwrite(type, 1, 4, file);
        if (size) fwrite(data, 1, size, file);
        uLong crc = crc32(0, reinterpret_cast<const Bytef*>(type), 4);
        if (size) crc = crc32(crc, data, size);
        big_endian(word, uint32_t(crc));
        fwrite(word, 1, 4, file);
    };
    static const uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    fwrite(signature, 1, 8, file);
    uint8_t header[13] = {};
    big_endian(header, width);
    big_endian(header + 4, height);
    header[8] = 8;                     // bits a channel
    header[9] = channels == 3 ? 2 : 6; // truecolour, with alpha for 4 channels
    chunk("IHDR", header, 13);
    chunk("IDAT", packed.data(), uint32_t(packed_size));
    chunk("IEND", nullptr, 0);
    return fclose(file) == 0 ? 1 : 0;
}

// Reads a PNG that write() made (one IDAT, rows without filters) into pixels of channels bytes:
// 1 with the size, 0 for any other file.
inline int read(const std::string& path, std::vector<uint8_t>* pixels, uint32_t* width, uint32_t* height,
                int* channels) {
    FILE* file = fopen(path.c_str(), "rb");
    if (!file) return 0;
    std::vector<uint8_t> bytes;
    uint8_t buffer[65536];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, file)) > 0)
        bytes.insert(bytes.end(), buffer, buffer + n);
    fclose(file);
    auto big_endian = [&](size_t at) {
        return uint32_t(bytes[at]) << 24 | uint32_t(bytes[at + 1]) << 16 | uint32_t(bytes[at + 2]) << 8 |
               bytes[at + 3];
    };
    if (bytes.size() < 8 + 25) return 0;
    size_t at = 8;
    std::vector<uint8_t> packed;
    while (at + 8 <= bytes.size()) {
        const uint32_t size = big_endian(at);
        if (at + 12 + size > bytes.size()) return 0;
        const std::string type(reinterpret_cast<const char*>(&bytes[at + 4]), 4);
        if (type == "IHDR") {
            *width = big_endian(at + 8);
            *height = big_endian(at + 12);
            *channels = bytes[at + 17] == 2 ? 3 : 4;
        } else if (type == "IDAT") {
            packed.insert(packed.end(), bytes.begin() + long(at + 8), bytes.begin() + long(at + 8 + size));
        }
        at += 12 + size;
    }
    const size_t row = size_t(*width) * size_t(*channels);
    std::vector<uint8_t> raw(size_t(*height) * (row + 1));
    uLongf raw_size = uLongf(raw.size());
    if (uncompress(raw.data(), &raw_size, packed.data(), uLong(packed.size())) != Z_OK ||
        raw_size != raw.size())
        return 0;
    pixels->resize(size_t(*height) * row);
    for (uint32_t y = 0; y < *height; ++y) {
        if (raw[y * (row + 1)] != 0) return 0;
        memcpy(pixels->data() + y * row, raw.data() + y * (row + 1) + 1, row);
    }
    return 1;
}

} // namespace test_png
