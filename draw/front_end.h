#pragma once
// The display front end: the console drawing library's polygon contexts compiled into the
// graphics chip's four polygon header words, the current header decoded into a RenderState,
// and the vertex batcher that turns each of the game's strips into one captured strip (at
// most 4096 vertices under one state). It also keeps the per-list face colours of
// intensity-mode vertices and answers paint's and the texture decoder's questions about the
// drawing library's registers in GameMemory.
//
// The chip's vocabulary is kept bit for bit (header words, list types, texture words, size
// bits), so the game's code and data work unchanged. Main thread only (the game's fiber).

#include <stdint.h>
#include "draw/capture.h"
#include "draw/draw_records.h"

// The drawing library's polygon context (a record in GameMemory): the apply flags select
// which of the fields the compile takes; the compiled header words are written back into it.
struct PolygonContext {
    uint32_t apply;
    int32_t strip_kind;  // 0 polygon, 1 modifier volume, 2 sprite; 3 refuses the compile
    int32_t list;        // 0..4
    int32_t colour_type; // 0 packed, 1 float, 2 intensity, 3 intensity with the previous face colour
    int32_t uv16;
    int32_t depth_compare;
    int32_t cull_mode;
    int32_t reserved_1c;
    int32_t shading; // bit 0 gouraud, bit 1 textured
    uint8_t volume;  // bit 0: two volumes
    uint8_t reserved_25[3];
    int32_t z_write_disable;
    int32_t source_blend;      // 0..11
    int32_t destination_blend; // 0..11
    int32_t source_select;
    int32_t destination_select;
    int32_t fog_mode;
    int32_t offset;
    int32_t use_alpha;
    int32_t ignore_texture_alpha;
    int32_t clamp_uv;
    int32_t flip_uv;
    int32_t filter;
    int32_t super_sample;
    int32_t mipmap_d_adjust; // 0 means 4
    int32_t shading_instruction;
    int32_t colour_clamp;
    int32_t palette_bank;
    uint32_t reserved_6c;
    TextureRecord* texture;
    float base_colour[4];          // alpha, red, green, blue
    float offset_colour[4];        // alpha, red, green, blue
    uint32_t words[4];             // out: parameter control, ISP/TSP, TSP, texture control
    uint32_t modifier_instruction; // strip kind 1: ISP/TSP bits 31-29
    uint8_t reserved_ac[16];
    int32_t d_calc;
    int32_t reserved_c0;
    int32_t user_clip;
};
static_assert(sizeof(PolygonContext) == 200, "PolygonContext");
static_assert(offsetof(PolygonContext, texture) == 112 && offsetof(PolygonContext, words) == 152 &&
                  offsetof(PolygonContext, d_calc) == 188 && offsetof(PolygonContext, user_clip) == 196,
              "PolygonContext offsets");

// The apply flags of PolygonContext.apply.
enum : uint32_t {
    CONTEXT_DEPTH_COMPARE = 0x1,
    CONTEXT_CULL_MODE = 0x2,
    CONTEXT_SHADING = 0x8,
    CONTEXT_VOLUME = 0x10,
    CONTEXT_Z_WRITE_DISABLE = 0x20,
    CONTEXT_SOURCE_BLEND = 0x40,
    CONTEXT_DESTINATION_BLEND = 0x80,
    CONTEXT_FOG_MODE = 0x100,
    CONTEXT_OFFSET = 0x200,
    CONTEXT_USE_ALPHA = 0x400,
    CONTEXT_IGNORE_TEXTURE_ALPHA = 0x800,
    CONTEXT_CLAMP_UV = 0x1000,
    CONTEXT_FLIP_UV = 0x2000,
    CONTEXT_FILTER = 0x4000,
    CONTEXT_SUPER_SAMPLE = 0x8000,
    CONTEXT_MIPMAP_D_ADJUST = 0x10000,
    CONTEXT_SHADING_INSTRUCTION = 0x20000,
    CONTEXT_COLOUR_CLAMP = 0x40000,
    CONTEXT_STRIP_KIND = 0x100000,
    CONTEXT_LIST = 0x200000,
    CONTEXT_COLOUR_TYPE = 0x400000,
    CONTEXT_UV16 = 0x800000,
    CONTEXT_SOURCE_SELECT = 0x1000000,
    CONTEXT_DESTINATION_SELECT = 0x2000000,
    CONTEXT_D_CALC = 0x4000000,
    CONTEXT_USER_CLIP = 0x10000000,
};

// The header types of parameter control bits 14-8 (bit 8 + type); an invalid combination
// sets bit 7 instead.
enum : int32_t {
    HEADER_TYPE_INVALID = -1,
    HEADER_TYPE_PACKED = 0,            // no colours
    HEADER_TYPE_FLOAT = 1,             // base colour floats at byte 16
    HEADER_TYPE_FLOAT_OFFSET = 2,      // base colour at 32, offset colour at 48 (64 bytes)
    HEADER_TYPE_TWO_VOLUMES = 3,       // no colours
    HEADER_TYPE_TWO_VOLUMES_FLOAT = 4, // base colour at 32 (64 bytes)
    HEADER_TYPE_SPRITE = 5,            // packed base and offset colours at 16 and 20
    HEADER_TYPE_MODIFIER = 6,          // no colours
};

// A decoded polygon header. Compared byte for byte, so every byte is defined (padding
// included): always fill one through draw_decode_header.
struct RenderState {
    StripState strip; // the part strips keep
    int32_t list_type;
    int32_t sprite; // parameter type 5
    int32_t textured;
    int32_t offset;
    int32_t float_colour;         // colour type 1
    int32_t intensity;            // colour type 2 or 3
    int32_t previous_face_colour; // colour type 3
    int32_t volume;
    int32_t uv16;
};
static_assert(sizeof(RenderState) == 64, "RenderState");

enum : uint32_t { BATCH_MAX_VERTICES = 4096 };

// Fills the context's four header words from its applied fields. Refused (the words left as
// they were) for strip kind 3 or a blend mode above 11.
void draw_compile_polygon_context(PolygonContext* context);

// The header type that parameter control bits 14-8 name (HEADER_TYPE_INVALID for none).
int32_t draw_header_type(uint32_t parameter_control);

// Writes the context's header words and colours into the batch's header slot, with the list
// type and size beside it. Nothing when the batch or its slot is not set.
void draw_write_polygon_header(DrawPolygonBatch* batch, const PolygonContext* context);

// Fills every byte of state from the four header words and the list type.
void draw_decode_header(RenderState* state, int32_t list_type, const uint32_t words[4]);

// Adds one vertex under state; a state that differs from the pending one in any byte flushes
// the pending vertices first, and end flushes after the vertex. A strip keeps its first 4096
// vertices.
void draw_batch_vertex(const RenderState* state, const CaptureVertex* vertex, int end);

// Flushes the pending vertices, then stores the four vertices as a sprite quad of their own.
void draw_capture_sprite(const RenderState* state, const CaptureVertex vertices[4]);

// The capture's mark with the face colours: mark saves them, rewind restores them and drops
// the pending vertices unflushed, commit flushes them.
void draw_capture_mark(void);
void draw_capture_rewind(void);
void draw_capture_commit(void);

// Drops the pending vertices and clears the face colours (for tests).
void draw_front_end_reset_for_tests(void);

// The face colours of intensity-mode vertices, per list type: four floats (alpha, red,
// green, blue). Setting ignores a list type above 4 and keeps the offset colour when none is
// given; reading a list type of 5 or more reads list 0.
void draw_set_face_colours(uint32_t list_type, const float face[4], const float face_offset[4]);
const float* draw_face_colour(uint32_t list_type);
const float* draw_face_offset_colour(uint32_t list_type);

// Each channel times 255, truncated toward zero, clamped to 0..255, packed as ARGB.
uint32_t draw_pack_colour(float a, float r, float g, float b);

// float to int32 with saturation: NaN and values at or below -2^31 give -2^31, values at or
// above 2147483647 give 2147483647; others truncate toward zero.
int32_t draw_float_to_int(float f);

// A vertex's UV from its source words: with 16-bit UV both halves of the first word (u the
// high half, v the low half, each as a float's high 16 bits); otherwise the two words.
void draw_vertex_uv(const RenderState* state, const uint32_t* source, float* u, float* v);

// The drawing library's registers, read for paint and the texture decoder.
uint32_t draw_plane_clear_colour(void); // the untextured background plane's colour, else 0
float draw_plane_depth(void);
float draw_cull_tolerance(void);
uint32_t draw_fog_colour(void);           // 24-bit RGB
uint32_t draw_fog_density(void);          // 16 bits
const uint32_t* draw_fog_table(void);     // DRAW_FOG_TABLE_WORDS words
const uint32_t* draw_palette_words(void); // DRAW_PALETTE_WORDS words
uint32_t draw_palette_mode(void);         // 0 1555, 1 565, 2 4444, 3 8888
