#pragma once
// One frame's input of one player (or of all players, for the session's output): the bytes
// and the frame they belong to. Bit i of the input is bit i % 8 of byte i / 8.

#include <stddef.h>
#include <stdint.h>

enum {
    GAMEINPUT_MAX_BYTES = 9,
    GAMEINPUT_MAX_PLAYERS = 2,
};

struct GameInput {
    static constexpr int32_t NullFrame = -1;

    int32_t frame;
    int32_t size; // bytes in use, 1 to GAMEINPUT_MAX_BYTES * GAMEINPUT_MAX_PLAYERS
    uint8_t bits[GAMEINPUT_MAX_BYTES * GAMEINPUT_MAX_PLAYERS];

    // size must be 1 to 18; all bytes are cleared, then size bytes copied when bytes is given.
    void init(int32_t frame, const uint8_t* bytes, int32_t size);

    bool is_null() const { return frame == NullFrame; }
    bool value(int i) const { return (bits[i / 8] & (1u << (i % 8))) != 0; }
    void set(int i) { bits[i / 8] |= static_cast<uint8_t>(1u << (i % 8)); }
    void clear(int i) { bits[i / 8] &= static_cast<uint8_t>(~(1u << (i % 8))); }
    void erase();

    // Same size and the same first size bytes, and (unless bits_only) the same frame; each
    // difference is logged. Both sizes must be non-zero.
    bool equal(const GameInput& other, bool bits_only) const;

    // For log lines: "(frame:5 size:4  0  9 )" with show_frame, "(size:4 ...)" without.
    void desc(char* text, size_t capacity, bool show_frame) const;
};
