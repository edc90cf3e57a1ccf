// The draw-table items: fighters, objects and screen pictures.
#include "draw/items.h"
#include "draw/draw2d.h"
#include "draw/front_end.h"
#include "draw/layers.h"
#include "draw/matrix.h"
#include "draw/model.h"
#include "draw/tex_slot_manager.h"
#include "draw/draw_hooks.h"
#include "runtime/game.h"
#include "runtime/game_tables.h"
#include "runtime/gmath.h"
#include "runtime/gmem.h"
#include "runtime/objects.h"
#include "runtime/records.h"
#include <string.h>

namespace {

// The fields of an item, by offset: the Object and the Fighter layouts share them.
enum : uint32_t {
    // Offsets count bytes from the start of the record. Single-byte fields are indexed directly,
    // wider ones go through field() with the type noted beside them.
    ITEM_ACTIVE = 2,
    ITEM_DRAW_GROUP = 56,
    ITEM_BLEND_SOURCE = 0x3A,
    ITEM_BLEND_DESTINATION = 0x3B,
    ITEM_DRAW_FLAGS = 60,
    ITEM_MODEL = 64,
    // Only draw_screen_picture places by these floats; the model, sprite and fighter drawers use
    // the whole 16-bit place below.
    ITEM_X = 0x48, // f32
    ITEM_Y = 0x4C,
    ITEM_DEPTH = 0x50,
    ITEM_WHOLE_X = offsetof(ObjectView, whole_x), // i16: the whole part of the 16.16 place
    ITEM_WHOLE_Y = offsetof(ObjectView, whole_y),
    ITEM_SCALE = 96,    // 3 f32
    ITEM_COLOUR = 120,  // 4 f32: fade alpha, red, green, blue
    ITEM_TURN_X = 0x94, // f32 degrees
    ITEM_TURN_Y = 0x98,
    ITEM_TURN_Z = 0x9C,
    ITEM_PICTURE = 160,    // u16
    ITEM_SIDE = 164,       // the sprite slot
    ITEM_LOOK_MARK = 0xA6, // 0 doubles the x scale (Fighter.look_mark, Object.count)
    ITEM_FACES_RIGHT = 188,
    ITEM_PALETTE_SLOT = 190, // u16
    ITEM_EFFECT_TURN = 196,  // BinaryAngle in the low 16 bits
    ITEM_FRAME_MODEL = 206,  // i16, -1 nothing drawn
    // Draw flags.
    ITEM_TURN_ABOUT_X = 1u << 1,
    ITEM_TURN_ABOUT_Y = 1u << 2,
    ITEM_TURNED = 1u << 3,
    ITEM_SCALE_PARTS = 1u << 4,
    ITEM_FADE = 1u << 5,
    ITEM_TINT = 1u << 10,
    SHADOW_COLOUR = 0x40000000, // black, alpha 64
    HALF_TURN = 0x8000,
};

// draw_item_fighter reads the place through offsets taken from ObjectView, so a change to either
// layout has to stop the build here.
static_assert(offsetof(FighterView, x) == ITEM_WHOLE_X && offsetof(FighterView, y) == ITEM_WHOLE_Y,
              "a fighter's whole place lies where an object's does");

// A sixteenth is exact in binary, so repeated steps never drift. Groups start 8 apart, so 128
// steps bring a group to the starting depth of the next nearer one.
constexpr float GROUP_STEP = 1.0f / 16.0f;

// Copying the bytes avoids alignment and aliasing trouble on raw game memory. T must be trivially
// copyable, and the offset is not checked.
template <typename T> T field(const uint8_t* item, uint32_t offset) {
    T value;
    memcpy(&value, item + offset, sizeof value);
    return value;
}

// Returns a pointer so that callers can both read the depth and step it. The mask works because
// the group count is a power of two: a byte of 9 gives group 1.
float* group_depth(const uint8_t* item) {
    // The draw group byte lives in game memory: keep it inside the eight groups.
    return &draw_group_depths()[item[ITEM_DRAW_GROUP] & (DRAW_GROUPS - 1)];
}

// A full turn is 65536 units, so 90 degrees is 16384, with 0.5 added ahead of the conversion for
// rounding. The result is not wrapped to 16 bits here.
int32_t degrees_to_angle(float degrees) {
    return draw_float_to_int(degrees * 65536.0f / 360.0f + 0.5f);
}

int drawable_sprite(const uint8_t* item) {
    return item[ITEM_ACTIVE] && field<int16_t>(item, ITEM_FRAME_MODEL) != -1;
}

// Call this after drawing: the item has already taken its depth, so the step affects only what the
// group draws next.
void count_drawn(const uint8_t* item) {
    game_state()->objects_drawn += 1;
    *group_depth(item) -= GROUP_STEP;
}

} // namespace

// The address follows sizeof(DrawTable), so growing that struct moves the depths too.
// draw_layer_battle refills them before each walk of the table.
float* draw_group_depths(void) {
    return reinterpret_cast<float*>(gmem_sprite3d_state() + sizeof(DrawTable));
}

// The screen matrix must be saved before the projection that uses it. The projection supplies only
// x and y; its inverse w is dropped, and the depth comes from the item's group, which is read but
// not stepped here.
void draw_item_place(const uint8_t* item, int32_t x, int32_t y, float out[3]) {
    const float* shift = reinterpret_cast<const float*>(gmem_screen_shift());
    draw_hooks.matchobj_save_screen_matrix();
    float sx, sy, inverse_w;
    draw_hooks.matchobj_project_point(&sx, &sy, &inverse_w, float(x) * 1.625f + shift[0],
                                      float(y) * 2.0f + shift[1], -1.0f);
    out[0] = float(draw_float_to_int(sx));
    out[1] = float(draw_float_to_int(sy));
    out[2] = *group_depth(item);
}

float draw_item_size_factor(uint32_t picture) {
    if (picture <= 15 || (picture >= 112 && picture <= 114)) return 0.5f;
    if ((picture >= 123 && picture <= 138) || (picture >= 140 && picture <= 143) ||
        (picture >= 147 && picture <= 177) || (picture >= 194 && picture <= 202) || picture == 213)
        return 0.25f;
    return 1.0f;
}

void draw_item_model(Object* object) {
    uint8_t* item = reinterpret_cast<uint8_t*>(object);
    if (!item[ITEM_ACTIVE]) return;
    float p[3];
    draw_item_place(item, field<int16_t>(item, ITEM_WHOLE_X), field<int16_t>(item, ITEM_WHOLE_Y), p);
    const uint8_t* camera = gmem_camera();
    const float camera_y = field<float>(camera, 4), fov = field<float>(camera, 48);
    // Tangent of half the field of view. A view of 60 degrees gives 30 * 65536 / 360 + 0.5 =
    // 5461.83 before conversion.
    const float t = gmath_tan(BinaryAngle(draw_float_to_int(fov / 2.0f * 65536.0f / 360.0f + 0.5f)));
    // t * depth is half the view's width at that depth, so k is the view-space length of one
    // screen unit. A screen x of 640 lies 320 units off centre and lands at exactly t * depth.
    const float k = t * p[2] / 320.0f;
    const float position[3] = {(p[0] - 320.0f) * k, -(p[1] + camera_y - 433.39996f) * k, -p[2]};

    const float e = draw_item_size_factor(field<uint16_t>(item, ITEM_PICTURE));

    const uint32_t flags = field<uint32_t>(item, ITEM_DRAW_FLAGS);
    const int faces_right = item[ITEM_FACES_RIGHT] != 0, turned = (flags & ITEM_TURNED) != 0;
    const int32_t turn = degrees_to_angle(field<float>(item, ITEM_TURN_Z));
    // The position is already relative to the camera, so the matrix starts from identity instead
    // of the current one. The push must be matched by the pop below.
    draw_matrix_push(nullptr);
    draw_matrix_identity();
    draw_matrix_translate(position[0], position[1], position[2]);
    // Facing right adds half a turn about z, and the item's own turn is subtracted. With 30
    // degrees (5461), a right-facing item turns by 32768 - 5461 = 27307 and a left-facing one by
    // -5461.
    if (faces_right && !turned)
        draw_matrix_rotate_z(HALF_TURN);
    else if (faces_right)
        draw_matrix_rotate_z(HALF_TURN - turn);
    else if (turned)
        draw_matrix_rotate_z(-turn);
    // Rotations do not commute: the order z, then y, then x, then scale is part of the result.
    if (flags & ITEM_TURN_ABOUT_Y) draw_matrix_rotate_y(degrees_to_angle(field<float>(item, ITEM_TURN_Y)));
    if (flags & ITEM_TURN_ABOUT_X) draw_matrix_rotate_x(degrees_to_angle(field<float>(item, ITEM_TURN_X)));
    // The size carries t just as the position does, so a change of the field of view affects both
    // alike.
    draw_matrix_scale(t * field<float>(item, ITEM_SCALE) * e, t * field<float>(item, ITEM_SCALE + 4) * e,
                      1.0f);
    draw_hooks.stage_set_model_tint(object);
    const uint8_t* model = field<const uint8_t*>(item, ITEM_MODEL);
    // An item without a model draws nothing, yet it still counts as drawn and steps its group's
    // depth.
    if (model) draw_model_camera(model);
    draw_matrix_pop(1);
    count_drawn(item);
}

// Makes no check of its own and does not step the depth: callers test drawable_sprite first and
// call count_drawn afterwards.
void draw_item_sprite_at(const uint8_t* item, int32_t slot, const float place[3], const float scale[3]) {
    const uint32_t flags = field<uint32_t>(item, ITEM_DRAW_FLAGS);
    draw_matrix_push(nullptr);
    draw_matrix_identity();
    draw_matrix_translate(place[0], place[1], place[2]);
    // Half a turn about the vertical axis mirrors the flat sprite left to right.
    if (item[ITEM_FACES_RIGHT]) draw_matrix_rotate_y(HALF_TURN);
    if (flags & ITEM_TURNED) draw_matrix_rotate_z(-int32_t(field<uint32_t>(item, ITEM_EFFECT_TURN) & 0xFFFF));
    draw_matrix_scale(scale[0], scale[1], scale[2]);
    const float fade = field<float>(item, ITEM_COLOUR);
    const float red = field<float>(item, ITEM_COLOUR + 4), green = field<float>(item, ITEM_COLOUR + 8),
                blue = field<float>(item, ITEM_COLOUR + 12);
    const int tint = (flags & ITEM_TINT) != 0;
    // Fade and tint are independent. A component whose flag is clear is passed as 1, so a faded
    // item without tint changes only in alpha.
    const uint32_t colour = draw_hooks.colour_pack((flags & ITEM_FADE) ? fade : 1.0f, tint ? red : 1.0f,
                                                   tint ? green : 1.0f, tint ? blue : 1.0f);
    draw_hooks.fighter_sprite_draw(gmem_sprite3d_slots() + DRAW_FIGHTER_SPRITE_SLOT_BYTES * slot,
                                   field<int16_t>(item, ITEM_FRAME_MODEL),
                                   field<uint16_t>(item, ITEM_PALETTE_SLOT), colour);
    draw_matrix_pop(1);
}

void draw_item_fighter(Fighter* fighter) {
    uint8_t* item = reinterpret_cast<uint8_t*>(fighter);
    if (!drawable_sprite(item)) return;
    const int32_t whole_x = field<int16_t>(item, ITEM_WHOLE_X), whole_y = field<int16_t>(item, ITEM_WHOLE_Y);
    const int32_t floor_y = int16_t(fighter->floor_y), shake = int16_t(fighter->shake);
    const int32_t side = fighter->side;
    float body[3];
    // The shake moves only the x place. The shadow is placed without it and then takes over the
    // body's x, so both shake together.
    draw_item_place(item, whole_x + shake, whole_y, body);
    const float scale_x = field<float>(item, ITEM_SCALE) * (item[ITEM_LOOK_MARK] == 0 ? 2.0f : 1.0f);
    const float body_scale[3] = {scale_x, 2.0f * field<float>(item, ITEM_SCALE + 4), 1.0f};

    float shadow[3];
    // The shadow moves from the floor line by a third of the fighter's distance, to the opposite
    // side. With y 130 and floor 100 it goes to 90; on the floor it stays at 100.
    draw_item_place(item, whole_x, floor_y - (whole_y - floor_y) / 3, shadow);
    shadow[0] = body[0];
    const uint32_t flags = field<uint32_t>(item, ITEM_DRAW_FLAGS);
    draw_matrix_push(nullptr);
    draw_matrix_identity();
    draw_matrix_translate(shadow[0], shadow[1], shadow[2]);
    // The facing test is the reverse of the body's because half a turn about z follows. Together
    // they flip the sprite top to bottom while it keeps facing the body's way.
    if (!item[ITEM_FACES_RIGHT]) draw_matrix_rotate_y(HALF_TURN);
    draw_matrix_rotate_z(HALF_TURN);
    if (flags & ITEM_TURNED) draw_matrix_rotate_z(int32_t(field<uint32_t>(item, ITEM_EFFECT_TURN) & 0xFFFF));
    // The height is a fixed 0.7 whatever the item's y scale, which flattens the shadow; the width
    // follows the body.
    draw_matrix_scale(scale_x, 0.7f, 1.0f);
    draw_hooks.fighter_sprite_draw(gmem_sprite3d_slots() + DRAW_FIGHTER_SPRITE_SLOT_BYTES * side,
                                   field<int16_t>(item, ITEM_FRAME_MODEL),
                                   field<uint16_t>(item, ITEM_PALETTE_SLOT), SHADOW_COLOUR);
    draw_matrix_pop(1);
    *group_depth(item) -= GROUP_STEP;

    // Read again after the shadow's step so that the body lies in front. From 41.9375 the shadow
    // takes 41.9375, the body 41.875 and the next item 41.8125.
    body[2] = *group_depth(item);
    *draw_hooks.fighter_sprite_flash = draw_hooks.training_cancel_tint(side);
    // The flash value is shared by all sprite draws. It is set for the body alone and zeroed
    // straight after, so neither the shadow nor later sprites pick it up.
    draw_item_sprite_at(item, side, body, body_scale);
    *draw_hooks.fighter_sprite_flash = 0;
    count_drawn(item);
}

void draw_item_sprite(Object* object) {
    uint8_t* item = reinterpret_cast<uint8_t*>(object);
    if (!drawable_sprite(item)) return;
    float place[3];
    draw_item_place(item, field<int16_t>(item, ITEM_WHOLE_X), field<int16_t>(item, ITEM_WHOLE_Y), place);
    const float scale[3] = {field<float>(item, ITEM_SCALE) * (item[ITEM_LOOK_MARK] == 0 ? 2.0f : 1.0f),
                            2.0f * field<float>(item, ITEM_SCALE + 4), 1.0f};
    // The blend mode is shared state. It goes back to 4, 5 after the sprite because
    // draw_item_fighter sets none itself and would inherit this item's factors.
    draw_set_blend_mode(item[ITEM_BLEND_SOURCE], item[ITEM_BLEND_DESTINATION]);
    draw_item_sprite_at(item, item[ITEM_SIDE], place, scale);
    draw_set_blend_mode(4, 5);
    count_drawn(item);
}

void draw_screen_picture(Object* object) {
    const uint8_t* item = reinterpret_cast<const uint8_t*>(object);
    draw_select_texture_slot(0);
    const uint32_t n = field<uint16_t>(item, ITEM_PICTURE);
    if (n >= SCREEN_PICTURES) return;
    // The bound check has to come first, since the number indexes the table directly.
    const ScreenPicture entry =
        field<ScreenPicture>(game_table_screen_pictures(), n * SCREEN_PICTURE_ENTRY_BYTES);
    if (entry.part_count == 0) return;
    const uint8_t* parts = deref(entry.parts);
    // The parts are reached through a reference held in game data, so the whole array is checked
    // before any is read: 3 parts need 60 bytes.
    if (!parts || !gmem_holds_data(parts, size_t(entry.part_count) * SCREEN_PICTURE_PART_BYTES)) return;

    const uint32_t flags = field<uint32_t>(item, ITEM_DRAW_FLAGS);
    const float* shift = reinterpret_cast<const float*>(gmem_screen_shift());
    const float scale_x = field<float>(item, ITEM_SCALE), scale_y = field<float>(item, ITEM_SCALE + 4);
    const int scaled = (flags & ITEM_SCALE_PARTS) != 0;
    const ScreenPicturePart first = field<ScreenPicturePart>(parts, 0);
    // The first part decides the texture size for the whole picture. The cast to unsigned keeps
    // the sign bit from spreading: 0x8000 >> 14 is 2, giving 128.
    const float s = ((uint16_t(first.depth_word) >> 14) & 3) == 2 ? 128.0f : 256.0f;
    for (uint32_t i = 0; i < entry.part_count; ++i) {
        const ScreenPicturePart part = field<ScreenPicturePart>(parts, i * SCREEN_PICTURE_PART_BYTES);
        SpriteRequest request = {};
        request.picture = part.picture;
        // Only the part's offset is scaled, not the entry's or the item's place, so the picture
        // grows about its own origin: a dx of 40 at scale 2 becomes 80.
        request.x = float(part.dx) * (scaled ? scale_x : 1.0f) + float(entry.x) + field<float>(item, ITEM_X) +
                    shift[0];
        request.y = float(part.dy) * (scaled ? scale_y : 1.0f) + float(entry.y) + field<float>(item, ITEM_Y) +
                    shift[1];
        request.depth = float(part.depth_word & 0x7FFF) + field<float>(item, ITEM_DEPTH);
        // Sizes are passed as fractions of the texture size: a drawn width of 64 on a 256-unit
        // texture gives 0.25.
        request.scale_x = float(part.drawn_width) / s * (scaled ? scale_x : 1.0f);
        request.scale_y = float(part.drawn_height) / s * (scaled ? scale_y : 1.0f);
        request.u0 = float(part.u) / s;
        request.v0 = float(part.v) / s;
        request.u1 = float(part.u + part.width) / s;
        request.v1 = float(part.v + part.height) / s;
        request.turn =
            (flags & ITEM_TURNED) ? (degrees_to_angle(field<float>(item, ITEM_TURN_Z)) & 0xFFFF) : 0;
        request.alpha = (flags & ITEM_FADE) ? field<float>(item, ITEM_COLOUR) : 1.0f;
        // With -1 draw_sprite picks the list itself: translucent when alpha is below 1 or the
        // picture has alpha, else opaque.
        request.list_type = -1;
        request.flags = 5;
        request.colour = 0xFFFFFF;
        draw_sprite(&request);
    }
}
