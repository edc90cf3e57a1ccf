#pragma once
// Numbers stored byte by byte in files, packets and game memory: little-endian (the console's
// and the files' order) and big-endian reads, and little-endian writes. p needs no alignment;
// the caller has checked that the bytes lie inside its buffer.

#include <stdint.h>

inline uint16_t bytes_le16(const uint8_t* p) {
    return uint16_t(p[0] | p[1] << 8);
}

inline uint32_t bytes_le32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

inline uint64_t bytes_le64(const uint8_t* p) {
    return uint64_t(bytes_le32(p)) | uint64_t(bytes_le32(p + 4)) << 32;
}

inline uint16_t bytes_be16(const uint8_t* p) {
    return uint16_t(p[0] << 8 | p[1]);
}

inline uint32_t bytes_be32(const uint8_t* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

inline void bytes_put_le16(uint8_t* p, uint16_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}

inline void bytes_put_le32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        p[i] = uint8_t(v >> (8 * i));
}
