#pragma once
// A side's sprite record (gmem_sprite3d_slots + FIGHTER_SPRITE_SLOT_BYTES x side) and the
// sprite drawer's calls. Main thread (the game's fiber and the drawing layers).
#include "game/fighters/fighter.h"
#include <stddef.h>
#include <stdint.h>

struct FighterSprites {
    void* place;           // the side's load place (set by the binding; not read here)
    uint8_t* tiles;        // u32 GameRefs by tile number (a relocated table)
    uint8_t* models;       // u32 GameRefs by model number
    uint8_t* cache;        // 768 entries {u16 tile + 1 (0 free), u16 life}: 3072 bytes
    int32_t first_texture; // the texture slot of the first of the side's 48 textures
    int32_t pad;
};
static_assert(sizeof(FighterSprites) == FIGHTER_SPRITE_SLOT_BYTES, "FighterSprites");
static_assert(offsetof(FighterSprites, first_texture) == 32, "FighterSprites.first_texture");

enum : uint32_t {
    SPRITE_CACHE_ENTRIES = 768,
    SPRITE_CACHE_BYTES = 4 * SPRITE_CACHE_ENTRIES,
    SPRITE_TEXTURES = 48,
    SPRITE_DEPTH_SLOTS = 256,
};

// Registers the side's 48 textures from gmem_text_slot_base (which advances by 48) over the
// staging buffer; the cache and the depth table cleared.
void fighter_sprite_setup(uint8_t* record);
// The tile and model tables of a bound fighter; the cache and the depth table cleared.
void fighter_sprite_bind(uint8_t* record, uint8_t* tiles, uint8_t* models);
// The tile unpacker: flag bytes before every eight items, highest bit first; 0 a literal, 1 a
// code byte c: 2 + (c & 15) bytes copied from (c >> 4) + 1 back. It stops at end, at the end
// of the packed data, or at a copy from before out; the bytes written.
uint32_t fighter_sprite_unpack_bounded(const uint8_t* packed, const uint8_t* packed_end, uint8_t* out,
                                       uint8_t* end);
void fighter_sprite_unpack(const uint8_t* packed, uint8_t* out, uint8_t* end);

// The horizontal extent of model `model` as drawn without facing or scale: the leftmost and
// rightmost painted (non-zero) pixel's x over its pieces, each tile (at most 2048 bytes) decoded
// from its packed data, its 4-bit pixels in twiddled order over squares of its smaller side.
// 0 (and nothing written) when the model, a table or a tile lies outside the game's data or
// nothing is painted. Reads only; the cache and the textures are left as they are.
int fighter_sprite_extent(const uint8_t* record, int32_t model, int32_t* left, int32_t* right);

// For tests: told every draw and tick before it runs (null: nothing told).
struct FighterSpriteWatch {
    void (*draw)(uint8_t* record, int32_t model, int32_t palette_bank, uint32_t colour);
    void (*tick)(uint8_t* record);
};
void fighter_sprite_set_watch(const FighterSpriteWatch* watch);
