#pragma once
// The drawing library's records in GameMemory, as the display front end, paint and the
// texture decoder read them and the drawing library's services write them. They live at the
// places of runtime/gmem_places.h (never gmem_base() plus a literal) and travel with states,
// so their layouts must never change. Host pointers inside them are native 64-bit pointers.
// Main thread (the game's fiber) only.

#include <stddef.h>
#include <stdint.h>

// A texture record of the texture-slot manager (60 bytes): the texture words the polygon
// compile takes for a textured context come from format_bits, size_flags and address.
struct TextureRecord {
    int16_t kind; // 2 for records made by the slot manager
    uint16_t unused;
    uint32_t format_bits; // pixel format << 27
    int32_t width, height;
    uint32_t byte_size;
    uint32_t size_flags; // width code << 3 | height code, 0x4000000 row by row, 0x40000000 VQ,
                         // 0x80000000 mipmapped, 0x8000 4-bit palette
    uint32_t address;    // texture handle number x 8
    int32_t failed;      // 1 when no handle could be made, -1 when free
    int32_t use_count;
    uint32_t tsp_size_code;
    uint32_t texture_word;
    int32_t own_number; // -1 free
    uint8_t reserved[12];
};
static_assert(sizeof(TextureRecord) == 60, "TextureRecord");

// The fog registers (gmem_fog_state); the fog table (gmem_fog_table) is 128 words beside it,
// word i holding entry i in bits 15-8 and entry i + 1 in bits 7-0.
struct DrawFogRegisters {
    uint32_t changes;
    uint32_t colour;  // 24-bit RGB, red in bits 23-16
    uint32_t density; // 16 bits: mantissa byte 15-8 (a fraction of 128), signed exponent 7-0
    uint32_t reserved;
};
static_assert(sizeof(DrawFogRegisters) == 16, "DrawFogRegisters");

enum : uint32_t {
    DRAW_FOG_TABLE_WORDS = 128,
    DRAW_PALETTE_WORDS = 1024, // gmem_palette_ram
};

// The palette control (gmem_palette_control): the mode's low two bits pick the palette
// words' format: 0 1555, 1 565, 2 4444, 3 8888.
struct DrawPaletteControl {
    uint32_t changes;
    uint32_t mode;
    uint32_t reserved[2];
};
static_assert(sizeof(DrawPaletteControl) == 16, "DrawPaletteControl");

// The chip-state record (gmem_render_state): the background plane's depth, the cull
// tolerance and the chip threshold, with their change flags.
struct DrawChipState {
    uint32_t changes;
    float plane_depth;    // the plane's first vertex's 1/z
    float cull_tolerance; // 0.02 after the display set-up
    uint32_t threshold_on;
    uint32_t threshold;
    uint32_t reserved;
};
static_assert(sizeof(DrawChipState) == 24, "DrawChipState");

// The background plane (gmem_plane_colour): the byte length of what follows it, the header
// words, then three vertices. The untextured form holds x, y, z and a colour word a vertex
// (60 bytes); the textured forms add UV and offset colours (up to 96 bytes).
struct DrawBackgroundPlane {
    uint32_t length;
    uint32_t isp; // bit 25 textured, 24 offset, 23 gouraud, 22 16-bit UV
    uint32_t tsp;
    uint32_t texture_word;
    uint32_t vertex_words[21];
};
static_assert(sizeof(DrawBackgroundPlane) == 100, "DrawBackgroundPlane");
enum : uint32_t {
    DRAW_PLANE_UNTEXTURED_LENGTH = 60,
    DRAW_PLANE_ISP_TEXTURED = 1u << 25,
};

// The header slot of the polygon batch: the current polygon header (four words, then the
// colours by header type) and, beside it, the list type and the header's size (32 or 64).
struct DrawHeaderSlot {
    uint32_t words[4]; // parameter control, ISP/TSP, TSP, texture control
    uint8_t colours[48];
    uint32_t list_type;
    uint32_t size;
};
static_assert(sizeof(DrawHeaderSlot) == 72, "DrawHeaderSlot");

// The polygon batch record (gmem_polygon_batch): three host pointers re-armed at every frame's
// end (the vertex words, the header slot, the list information). Null before the first
// frame's end.
struct DrawPolygonBatch {
    uint8_t* vertex_words;
    DrawHeaderSlot* header;
    uint8_t* list_info;
};
static_assert(sizeof(DrawPolygonBatch) == 24, "DrawPolygonBatch");

// The argument of the game's sprite drawing: one picture of the sprite picture table as a
// quad. Flags bits 0-1 and 2-3 are the horizontal and vertical anchors (all four clear:
// anchors 1 and 1); the other bits are the sprite drawer's.
struct SpriteRequest {
    int32_t picture;
    float x, y, depth;
    float scale_x, scale_y;
    float u0, v0, u1, v1;
    int32_t turn; // 16-bit binary angle
    float alpha;
    int32_t list_type; // -1 automatic, 0 opaque, 2 translucent, 4 punch-through
    uint32_t flags;
    uint32_t colour; // RGB in the low 24 bits
};
static_assert(sizeof(SpriteRequest) == 60, "SpriteRequest");
