/*
 * Fills, compares and prints input records; init sets the size that equal and desc rely on, and
 * both end the process through INPUT_CHECK when it is zero.
 */
#include "rollnet/game_input.h"

#include <stdio.h>
#include <string.h>

#include "rollnet/network/log.h"

#define INPUT_CHECK(condition) ROLLNET_CHECK_IN("", "rollnet\\game_input", condition)

void GameInput::init(int32_t frame_number, const uint8_t* bytes, int32_t isize) {
    INPUT_CHECK(isize);
    INPUT_CHECK(isize <= GAMEINPUT_MAX_BYTES * GAMEINPUT_MAX_PLAYERS);
    frame = frame_number;
    size = isize;
    // Clears the whole array, so a null bytes pointer gives an all-zero input.
    memset(bits, 0, sizeof bits);
    if (bytes && isize > 0) memcpy(bits, bytes, static_cast<size_t>(isize));
}

void GameInput::erase() {
    memset(bits, 0, sizeof bits);
}

bool GameInput::equal(const GameInput& other, bool bits_only) const {
    if (!bits_only && frame != other.frame) rollnet_log("frames don't match: %d, %d\n", frame, other.frame);
    // Logged before the check below, so a zero size still leaves a trace.
    if (size != other.size) rollnet_log("sizes don't match: %d, %d\n", size, other.size);
    INPUT_CHECK(size && other.size);
    bool same_bits = size == other.size && memcmp(bits, other.bits, static_cast<size_t>(size)) == 0;
    if (size == other.size && !same_bits) rollnet_log("bits don't match\n");
    return (bits_only || frame == other.frame) && size == other.size && same_bits;
}

void GameInput::desc(char* text, size_t capacity, bool show_frame) const {
    INPUT_CHECK(size);
    if (capacity == 0) return;
    size_t used = 0;
    auto append = [&](const char* format, int a, int b) {
        if (used + 1 >= capacity) return;
        int n = snprintf(text + used, capacity - used, format, a, b);
        // snprintf returns the length it wanted, so used is clamped: capacity 16, used 10 and n 8
        // give 15, and later appends return at once.
        if (n > 0)
            used += static_cast<size_t>(n) < capacity - used ? static_cast<size_t>(n) : capacity - used - 1;
    };
    text[0] = '\0';
    if (show_frame)
        append("(frame:%d size:%d ", frame, size);
    else
        append("(size:%d ", size, 0);
    for (int i = 0; i < size * 8; i++)
        if (value(i)) append("%2d ", i, 0);
    append(")", 0, 0);
}
