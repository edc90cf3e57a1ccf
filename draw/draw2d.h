#pragma once
// The drawing library's flat (2D) services: strips of flat and textured points under a style's
// polygon context, the blend mode, the flash quad and the layer objects drawn as quads, the fog
// registers and the per-scene fog, the palette with its staging copy, the background plane and
// the display set-up done once at boot. They write the drawing library's records in GameMemory
// (the front end, draw/front_end.h, reads them back for paint and the texture decoder).
//
// Main thread (the game's fiber) only.

#include <stddef.h>
#include <stdint.h>
#include "draw/draw_records.h"
#include "draw/front_end.h"

// A style slot (gmem_sprite_slot i, 20 bytes): the fields a strip's polygon context takes.
struct DrawStyleSlot {
    int32_t list;
    int32_t colour_type;
    int32_t shading; // bit 0 Gouraud, bit 1 textured
    int32_t use_alpha;
    int32_t offset;
};
static_assert(sizeof(DrawStyleSlot) == 20, "DrawStyleSlot");

// The words OR-ed into headers (at gmem_poly_override): the mesh drawer's override pair, then
// the texture binding of every flat strip and sprite.
struct DrawHeaderBits {
    int32_t override_pcw; // negative: also flips the mesh drawer's culling
    int32_t override_tsp;
    uint32_t binding_pcw;
    uint32_t binding_tsp;
};
static_assert(sizeof(DrawHeaderBits) == 16, "DrawHeaderBits");

// The display state (gmem_display_state, 48 bytes).
struct DrawDisplayState {
    int32_t width, height;
    int32_t first_flag;
    int32_t doubling; // doubles the plane's width and, in the viewport, heights up to 240
    int32_t kind;
    int32_t mode;
    uint32_t flags;
    int32_t value;
    float model_opacity;
    uint32_t reserved[3];
};
static_assert(sizeof(DrawDisplayState) == 48, "DrawDisplayState");

// The display list record (gmem_display_list_head, 768 bytes): the texture items and the
// record bitmap (pointers tagged in states), the camera flags of the viewport code, the set-up
// values that take no further part in drawing, and the plain texture's record.
struct DrawDisplayList {
    uint8_t* items; // TextureItem array
    uint32_t* record_bitmap;
    int32_t camera_flags[2];
    int32_t list_sizes[4];
    int32_t share_type; // 0, 2 or 4
    int32_t punch_share;
    int32_t vertex_buffer_size;
    uint32_t display_word;
    int32_t display_bit;
    int32_t render_limit;
    uint32_t reserved_40[2];
    TextureRecord plain;
    uint8_t reserved_84[636];
};
static_assert(sizeof(DrawDisplayList) == 768, "DrawDisplayList");
static_assert(offsetof(DrawDisplayList, record_bitmap) == 8 && offsetof(DrawDisplayList, plain) == 72,
              "DrawDisplayList offsets");

// The background words (gmem_background_plane): the header and colours the plane is stored with.
struct DrawBackgroundWords {
    uint32_t words[4]; // parameter control, ISP/TSP, TSP, texture control
    float base_colour[4];
    float offset_colour[4];
};
static_assert(sizeof(DrawBackgroundWords) == 48, "DrawBackgroundWords");

// One corner of the background plane.
struct DrawPlaneVertex {
    float x, y, z; // z is the inverse depth
    uint32_t colour;
    uint32_t u, v, offset_colour;
};

// A filled box of the game's screens (screen units).
struct DrawFillBox {
    float x0, y0, depth;
    uint32_t colour;
    float x1, y1;
};

// The chip-state record's change flags (DrawChipState.changes).
enum : uint32_t {
    DRAW_CHIP_PLANE_CHANGED = 1,
    DRAW_CHIP_CULL_CHANGED = 2,
    DRAW_CHIP_THRESHOLD_CHANGED = 4,
    DRAW_FOG_COLOUR_CHANGED = 1,
    DRAW_FOG_DENSITY_CHANGED = 2,
    DRAW_FOG_TABLE_CHANGED = 4,
    DRAW_PALETTE_WORDS_CHANGED = 1,
    DRAW_PALETTE_MODE_CHANGED = 2,
    DRAW_STYLE_SLOTS = 8,
    DRAW_BLEND_ORDINARY = 104, // source alpha over inverse source alpha
    DRAW_BLEND_FLASH = 156,    // source colour, nothing of the destination
};

DrawDisplayState* draw_display_state(void);
DrawDisplayList* draw_display_list(void);
DrawHeaderBits* draw_header_bits(void);
DrawBackgroundWords* draw_background_words(void);

// Flat and textured strips. Each refuses (draws nothing) under a state it cannot draw.
// points: count points of 4 words (x, y, z f32, colour word; layout 0 only).
void draw_flat_strip(int32_t style, int32_t count, int32_t layout, const float* points);
void draw_quad(int32_t count, const float* points);
// points: count points of 7 words (x, y, z, u, v, colour, offset colour) with the texture of
// item (plus the base). 1 when the item is not in use, else 0.
int draw_sprite_strip(int32_t style, int32_t count, const float* points, int32_t item);
void draw_strip_points(int32_t count, const float* points, int allow_offset);
// Decodes the polygon batch's current header into state and sets the face colours from it;
// 0 (state cleared) when the batch is not armed.
int draw_decode_current(RenderState* state);

void draw_flash_quad(void);
void draw_begin_layer(void);
// A layer object drawn as a flat quad of its colour and depth; the two routines use two
// different quad records in GameMemory. object: an Object record.
void draw_object_quad(const uint8_t* object);
void draw_object_quad_b(const uint8_t* object);
uint32_t draw_object_colour(const uint8_t* object);
void draw_fill_box(const DrawFillBox* box);

// The blend mode word (gmem_poly_header_mode) from source and destination factors, and the TSP
// blend bits it gives.
void draw_set_blend_mode(int32_t s, int32_t d);
uint32_t draw_poly_header_word(void);
void draw_set_transform_points(int32_t on);
void draw_set_strip_palette(int32_t n);

// Fog.
void draw_set_fog_colour(uint32_t rgb);
void draw_set_fog_density(uint32_t word);
// The scene's fog from the game's fog tables; -1 in fog_numbers turns fog off.
void draw_set_scene_fog(int32_t scene);
void draw_write_fog_colour(uint32_t rgb);
void draw_write_fog_density(uint32_t word);
void draw_write_fog_table(const float floats[128]);
// The density register's form of d: mantissa byte (0x80 or the top seven mantissa bits) and
// exponent byte, shifted down for d below 1.
uint32_t draw_fog_density_word(float d);

// Palette. draw_palette_write fills the staging copy (32-bit entries in mode 3, else the low
// halves of the entries); draw_palette_flush copies it to the palette words at the frame's end.
// entries must lie in GameMemory or the constant image; entries past the 1024th are dropped.
void draw_palette_write(int32_t first, const void* entries, int32_t n);
void draw_palette_flush(void);
void draw_select_palette_mode(int32_t n);
void draw_write_palette(const uint8_t bytes[4096]);
void draw_write_palette_mode(uint32_t n);

// The background plane at inverse depth 1/x (or 1.0e-5) with corner colours a, b, c.
void draw_set_background_plane_depth(uint32_t a, uint32_t b, uint32_t c, float x);
void draw_set_background_plane(uint32_t a, uint32_t b, uint32_t c);
// The chip's plane: its depth in the chip-state record and the plane record.
void draw_write_background_plane(const DrawPlaneVertex vertices[3], float depth);
void draw_store_plane(const DrawPlaneVertex vertices[3]);
void draw_set_background_words(const PolygonContext* context);

// Display set-up.
void draw_set_display_mode(int32_t mode, uint32_t flags, int32_t value);
void draw_display_init(const int32_t sizes[4]);
// The lists' shares: the polygon batch reset, the header slot's first word, and (once a run)
// the plain texture. Setting the share type applies them.
void draw_set_list_shares(void);
void draw_set_list_share_type(int32_t t);
void draw_set_punch_share(int32_t n);
void draw_set_vertex_buffer_size(int32_t n);
void draw_set_display_word(uint32_t w);
void draw_display_defaults(void);
void draw_set_display_bit(int32_t on);
void draw_set_display_flag(int32_t on);
void draw_clear_text_base(void);
void draw_set_cull_tolerance(float x);
void draw_set_render_limit(int32_t n);
void draw_reset_polygon_batch(void);
// Each channel times 255 through the saturating conversion: alpha << 24, red, green and blue
// each masked to its byte.
uint32_t draw_colour_to_argb(float a, float r, float g, float b);
// 1 -> 0, 2 -> 1, 4 -> 2, 16 -> 4, 32 -> 5 ... 1024 -> 10; anything else 3.
uint32_t draw_size_code(int32_t n);
