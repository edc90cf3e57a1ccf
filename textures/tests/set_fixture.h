#pragma once
// Replacement sets for tests, made by writers of the tests' own: PNG files (stored deflate
// blocks, their own CRC-32 and zlib checksum), "texture_names.tsv" lines and "ZEZ3" picture packs,
// in a temporary folder. Header-only, so the shell's tests use it too.
#include "base/tests/test_files.h"
#include "textures/tex.h"
#include "tools/pak_writer.h"
#include <stdint.h>
#include <stdio.h>
#include <string>
#include <vector>

namespace set_fixture {

inline uint32_t crc32_of(const uint8_t* p, size_t n, uint32_t crc = 0) {
    crc = ~crc;
    for (size_t i = 0; i < n; ++i) {
        crc ^= p[i];
        for (int k = 0; k < 8; ++k)
            crc = crc & 1 ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
    }
    return ~crc;
}

inline void put_be32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 3; i >= 0; --i)
        out.push_back(uint8_t(v >> (8 * i)));
}

inline void chunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data) {
    put_be32(out, uint32_t(data.size()));
    std::vector<uint8_t> body(type, type + 4);
    body.insert(body.end(), data.begin(), data.end());
    out.insert(out.end(), body.begin(), body.end());
    put_be32(out, crc32_of(body.data(), body.size()));
}

// A PNG file of width x height pixels given top row first, each a word with bytes R, G, B, A.
inline std::vector<uint8_t> png(const std::vector<uint32_t>& pixels, uint32_t width, uint32_t height) {
    std::vector<uint8_t> raw;
    for (uint32_t y = 0; y < height; ++y) {
        raw.push_back(0); // no filter
        for (uint32_t x = 0; x < width; ++x) {
            const uint32_t p = pixels[size_t(y) * width + x];
            for (int c = 0; c < 4; ++c)
                raw.push_back(uint8_t(p >> (8 * c)));
        }
    }
    std::vector<uint8_t> z = {0x78, 0x01};
    size_t at = 0;
    do {
        const size_t n = raw.size() - at > 65535 ? 65535 : raw.size() - at;
        z.push_back(at + n == raw.size() ? 1 : 0);
        z.push_back(uint8_t(n));
        z.push_back(uint8_t(n >> 8));
        z.push_back(uint8_t(~n));
        z.push_back(uint8_t(~n >> 8));
        z.insert(z.end(), raw.begin() + long(at), raw.begin() + long(at + n));
        at += n;
    } while (at < raw.size());
    uint32_t a = 1, b = 0;
    for (uint8_t c : raw) {
        a = (a + c) % 65521;
        b = (b + a) % 65521;
    }
    put_be32(z, b << 16 | a);
    std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> header;
    put_be32(header, width);
    put_be32(header, height);
    header.insert(header.end(), {8, 6, 0, 0, 0});
    chunk(out, "IHDR", header);
    chunk(out, "IDAT", z);
    chunk(out, "IEND", {});
    return out;
}

// A picture of width x height whose pixel (x, y) of the top-first rows is seed-dependent and
// different in every row, opaque unless alpha says otherwise.
inline std::vector<uint32_t> picture(uint32_t width, uint32_t height, uint32_t seed, uint32_t alpha = 0xFF) {
    std::vector<uint32_t> p(size_t(width) * height);
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x)
            p[size_t(y) * width + x] = alpha << 24 | ((seed * 37 + y * 16) & 0xFF) << 16 |
                                       ((seed * 11 + x * 8) & 0xFF) << 8 | ((seed + x + y) & 0xFF);
    return p;
}

// The rows of a picture the other way up.
inline std::vector<uint32_t> flipped(const std::vector<uint32_t>& p, uint32_t width, uint32_t height) {
    std::vector<uint32_t> out(p.size());
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x)
            out[size_t(height - 1 - y) * width + x] = p[size_t(y) * width + x];
    return out;
}

inline std::string key_text(TextureKey key) {
    char text[17];
    snprintf(text, sizeof text, "%016llx", (unsigned long long)key);
    return text;
}

inline bool write_bytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    return test_files::write(path, std::string(bytes.begin(), bytes.end()));
}

// A set in a temporary folder: "textures" (the PNG folder, base of "textures.pak") and
// "texture_names.tsv" beside it.
struct Set {
    test_files::TempFolder folder{"hdset"};
    std::string base = folder / "textures";
    std::string names = folder / "texture_names.tsv";
    Set() { CreateDirectoryA(base.c_str(), nullptr); }
    bool png_file(const std::string& file, const std::vector<uint32_t>& pixels, uint32_t w, uint32_t h) {
        return write_bytes(base + "\\" + file, png(pixels, w, h));
    }
    bool raw_file(const std::string& file, const std::string& bytes) {
        return test_files::write(base + "\\" + file, bytes);
    }
    bool names_file(const std::string& text) { return test_files::write(names, text); }
    bool pack(const std::vector<pak_writer::Entry>& entries) {
        return write_bytes(base + ".pak", pak_writer::pack(entries));
    }
};

} // namespace set_fixture
