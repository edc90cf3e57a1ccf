#pragma once
// Texture handles, as the game runtime's states use them. Main thread only.
#include <stdint.h>

struct StateStream;

enum : uint32_t {
    TEXH_HANDLES = 8191, // handles 1 to 8191
};

// The texture handles' part of a state: for each handle 1 to 8191 in order a u32 present word
// (1 when the handle has a buffer), then for a present one u32 size, u32 texture word, u32
// size bits and its bytes in the stream's page form. Reading frees the live handles the state
// does not hold.
void texh_state_io(StateStream* stream);

// Exchanges the language textures of the live handles for those of a language (1 English,
// 0 Japanese): the translated pictures in place of the game's own, or back.
void texh_exchange_language(int english);

// Consumes the part as texh_state_io reads it, changing nothing; clears the stream's ok when
// the part is cut short or names a texture larger than a handle can hold.
void texh_state_check(StateStream* stream);
