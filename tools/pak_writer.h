#pragma once
// The one writer of "ZEZ3" packs (the layout is in ui/pak.h): entries with their bytes and
// keys, laid out as the program's packs are (header, directory, then the bytes). The build's
// pack maker (tools/make_packs.cpp, built for the build machine) writes the shipped packs with
// it, and the tests build their fixture packs with it, including damaged directories for the
// readers' refusals. Header-only and free of the platform, so both compilers take it.
#include <stdint.h>
#include <string>
#include <vector>

namespace pak_writer {

struct Entry {
    std::string name;
    std::vector<uint8_t> bytes;
    std::vector<uint64_t> keys;
    // When set, the directory gives these in place of the real offset and size.
    bool fake_place = false;
    uint64_t offset = 0;
    uint32_t size = 0;
};

inline void put(std::vector<uint8_t>& out, uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out.push_back(uint8_t(value >> (8 * i)));
}

// The directory of entries whose bytes start at first_byte.
inline std::vector<uint8_t> directory(const std::vector<Entry>& entries, uint64_t first_byte) {
    std::vector<uint8_t> d;
    uint64_t at = first_byte;
    for (const Entry& e : entries) {
        put(d, e.fake_place ? e.offset : at, 8);
        put(d, e.fake_place ? e.size : uint32_t(e.bytes.size()), 4);
        put(d, e.name.size(), 1);
        d.insert(d.end(), e.name.begin(), e.name.end());
        put(d, e.keys.size(), 2);
        for (uint64_t k : e.keys)
            put(d, k, 8);
        at += e.bytes.size();
    }
    return d;
}

// The whole pack. count and directory_size replace the true ones when not negative; a
// directory_cut leaves that many bytes off the end of the directory (its size says so).
inline std::vector<uint8_t> pack(const std::vector<Entry>& entries, int64_t count = -1,
                                 int64_t directory_size = -1, uint32_t spare = 0, size_t directory_cut = 0) {
    std::vector<uint8_t> d = directory(entries, 0);
    d.resize(d.size() - directory_cut);
    d = directory(entries, 16 + d.size());
    d.resize(d.size() - directory_cut);
    std::vector<uint8_t> out = {'Z', 'E', 'Z', '3'};
    put(out, count >= 0 ? uint64_t(count) : entries.size(), 4);
    put(out, directory_size >= 0 ? uint64_t(directory_size) : d.size(), 4);
    put(out, spare, 4);
    out.insert(out.end(), d.begin(), d.end());
    for (const Entry& e : entries)
        out.insert(out.end(), e.bytes.begin(), e.bytes.end());
    return out;
}

} // namespace pak_writer
