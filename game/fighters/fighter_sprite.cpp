// The sprite drawer's record of a side: the tables a bound fighter hands over.
#include "game/fighters/fighter_sprite.h"
#include "runtime/gmem.h"
#include <string.h>

void fighter_sprite_bind(uint8_t* record, uint8_t* tiles, uint8_t* models) {
    FighterSprites* sprites = reinterpret_cast<FighterSprites*>(record);
    sprites->tiles = tiles;
    sprites->models = models;
    if (sprites->cache && gmem_holds(sprites->cache, SPRITE_CACHE_BYTES))
        memset(sprites->cache, 0, SPRITE_CACHE_BYTES);
    memset(gmem_throw_slots(), 0, 4 * SPRITE_DEPTH_SLOTS);
}
