// The general reader of the program's data packs (see pak.h for the layout).
#include "ui/pak.h"
#include <string.h>

namespace {

uint32_t read_u32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

uint64_t read_u64(const uint8_t* p) {
    return uint64_t(read_u32(p)) | uint64_t(read_u32(p + 4)) << 32;
}

} // namespace

int pak_read_directory(const uint8_t* data, size_t length, PakEntry* entries, int maximum) {
    if (!data || length < PAK_HEADER_SIZE || memcmp(data, "ZEZ3", 4) != 0) return 0;
    const uint32_t count = read_u32(data + 4);
    const uint64_t directory_size = read_u32(data + 8);
    if (directory_size > length - PAK_HEADER_SIZE) return 0;
    const uint64_t end = PAK_HEADER_SIZE + directory_size;
    uint64_t at = PAK_HEADER_SIZE;
    int filled = 0;
    while (uint32_t(filled) < count && filled < maximum) {
        if (at + 13 > end) break;
        const uint32_t n = data[at + 12];
        if (n == 0 || n > PAK_NAME_MAX || at + n + PAK_ENTRY_FIXED > end) break;
        const uint64_t offset = read_u64(data + at);
        if (offset > length) break;
        const uint32_t size = read_u32(data + at + 8);
        if (size > length - offset) break;
        const uint32_t keys = uint32_t(data[at + 13 + n]) | uint32_t(data[at + 14 + n]) << 8;
        PakEntry& e = entries[filled++];
        memcpy(e.name, data + at + 13, n);
        e.name[n] = 0;
        e.bytes = data + offset;
        e.size = size;
        at += n + PAK_ENTRY_FIXED + 8ull * keys;
    }
    return filled;
}
