#pragma once
// The draw-table items: every frame the object system fills the DrawTable (runtime/objects.h)
// with the fighters, shots and objects to draw in 8 draw groups, and the battle layer
// (draw/layers.h) walks it, calling one drawer per entry. Items are placed from the game's 2D
// coordinates through the camera; each drawn item moves its group's depth 1/16 nearer, so
// later items lie in front. Other layers draw composite screen pictures.
//
// Items are records of the Object layout or of the Fighter layout (fighters and shots): the
// drawers read the fields the two share by offset. Main thread (the game's fiber) only.

#include <stdint.h>

struct Fighter;
struct Object;

// The group depths after the DrawTable (gmem_sprite3d_state + 0x2008), 8 floats.
float* draw_group_depths(void);

// The item's screen place: the camera's combined matrix made, the point (x * 1.625 + shift x,
// y * 2 + shift y, -1) projected; out = (whole screen x, whole screen y, the group's depth).
void draw_item_place(const uint8_t* item, int32_t x, int32_t y, float out[3]);

// The model size factor of a picture number: 0.5 for 0-15 and 112-114; 0.25 for 123-138,
// 140-143, 147-177, 194-202 and 213; else 1.
float draw_item_size_factor(uint32_t picture);

// A model at the item's place (items of layer 3 and 4); nothing for an inactive item.
void draw_item_model(Object* item);
// A fighter's ground shadow, then its sprite under the side's training tint.
void draw_item_fighter(Fighter* fighter);
// An object (or shot) drawn as a sprite of its side's sprite slot with its blend factors.
void draw_item_sprite(Object* object);
// The sprite proper: slot draws the item's frame model at place with scale (x, y, z).
void draw_item_sprite_at(const uint8_t* item, int32_t slot, const float place[3], const float scale[3]);

// The parts of screen_pictures entry Object.picture, each a draw_sprite on texture slot 0.
void draw_screen_picture(Object* object);

enum : uint32_t {
    SCREEN_PICTURES = 5,
    SCREEN_PICTURE_ENTRY_BYTES = 16,
    SCREEN_PICTURE_PART_BYTES = 20,
};

// An entry of screen_pictures: its parts are at a GameRef.
struct ScreenPicture {
    uint16_t part_count;
    uint16_t reserved;
    int16_t x, y;
    uint32_t parts; // GameRef of part_count ScreenPicturePart records
    uint32_t reserved_c;
};
static_assert(sizeof(ScreenPicture) == SCREEN_PICTURE_ENTRY_BYTES, "ScreenPicture");

struct ScreenPicturePart {
    uint16_t picture;
    int16_t depth_word; // bits 0-14 the depth; bits 14-15 of the first part's = 2: 128-unit textures
    uint16_t u, v, width, height; // texels
    uint16_t drawn_width, drawn_height;
    int16_t dx, dy;
};
static_assert(sizeof(ScreenPicturePart) == SCREEN_PICTURE_PART_BYTES, "ScreenPicturePart");
