#pragma once
// Paint: one frame's captured lists turned into what the renderer draws. It resolves each
// textured strip's texture to a converted slot, cuts the strips into triangles, orders them in
// six passes (opaque, punch-through, translucent; then the same for the late strips that carry
// a panel word), sorts the translucent ones by depth, merges equal neighbours into batches,
// fills the frame's constants and hands a DrawFrame to the renderer's draw-frame operation.
// Its working arrays grow (never shrink) and are kept between paints, so a steady frame
// allocates nothing. Main thread only.

#include <stddef.h>
#include <stdint.h>
#include "draw/capture.h"

// A CaptureVertex with paint's flags word (stride 32, the game shaders' vertex input).
struct DrawVertex {
    float x, y, inverse_depth, u, v;
    uint32_t base_colour, offset_colour;
    uint32_t flags; // DRAW_VERTEX_*
};
static_assert(sizeof(DrawVertex) == 32, "DrawVertex");

enum : uint32_t {
    DRAW_VERTEX_TEXTURED = 1u << 0,
    DRAW_VERTEX_USE_ALPHA = 1u << 1,
    DRAW_VERTEX_IGNORE_TEXTURE_ALPHA = 1u << 2,
    DRAW_VERTEX_OFFSET = 1u << 3,
    DRAW_VERTEX_INSTRUCTION_SHIFT = 4, // bits 4-5
    DRAW_VERTEX_PUNCH_THROUGH = 1u << 6,
    DRAW_VERTEX_GOURAUD = 1u << 7, // and not a sprite quad
    DRAW_VERTEX_FOG_SHIFT = 8,     // bits 8-9
    DRAW_VERTEX_TRANSPARENT_PICTURE = 1u << 10,
    DRAW_VERTEX_U_ADDRESS_SHIFT = 12, // bits 12-13 for bit 10: 2 clamp, 1 flip, 0 repeat
    DRAW_VERTEX_V_ADDRESS_SHIFT = 14, // bits 14-15
};

// One run of triangles drawn under one state (40 bytes).
struct DrawBatch {
    uint32_t first_index;
    uint32_t index_count;
    int32_t slot;      // converted slot, -1 none
    int32_t filter;    // 2 with the slot's smaller levels, 1 bilinear, 0 point
    int32_t u_address; // 2 clamp, 1 flip, 0 repeat
    int32_t v_address;
    int32_t blend;         // translucent: source blend x 8 + destination blend; else -1
    int32_t depth_compare; // 6 for translucent and punch-through
    int32_t depth_write;
    int32_t late; // 1 for the late passes (into the panel target)
};
static_assert(sizeof(DrawBatch) == 40, "DrawBatch");

// The frame's uniform block, in the game shaders' std140 layout (1088 bytes).
struct FrameConstants {
    float screen_map[4]; // x scale, y scale, x offset, y offset to normalised device coordinates
    float depth_scale;
    float alpha_threshold; // the punch-through test
    float unused_24[2];
    float fog_colour[3];
    float fog_density;
    float vertex_fog[3];
    float unused_60;
    float fog_table[128][2]; // pair i: entries i and i + 1; the shader reads 64 float4
};
static_assert(sizeof(FrameConstants) == 1088, "FrameConstants");
static_assert(offsetof(FrameConstants, depth_scale) == 16 && offsetof(FrameConstants, fog_colour) == 32 &&
                  offsetof(FrameConstants, vertex_fog) == 48 && offsetof(FrameConstants, fog_table) == 64,
              "FrameConstants offsets the shaders read");

// What paint hands to the renderer's draw-frame operation; valid during that call only.
struct DrawFrame {
    const DrawVertex* vertices; // indexed like the frame list's vertices
    uint32_t vertex_count;
    const uint32_t* indices; // three a triangle, in draw order
    uint32_t index_count;
    const FrameConstants* constants;
    const DrawBatch* batches;
    uint32_t batch_count;
    uint32_t clear_colour; // ARGB
    float clear_depth;
    uint32_t scanline_kind;      // 1 light, 2 dark scanlines (CRT scene only)
    uint32_t mask;               // 1: slot mask (CRT scene only)
    uint32_t panels_over_layers; // panel mode 2
    uint32_t late_into_picture;  // CRT scene and panel mode 0
};

enum : uint32_t {
    PANEL_LISTS = 8,
    PANEL_MAX_TRIANGLES = 1024,
};

// The screen positions of the late triangles of each panel word 1..8 (list n for word n + 1).
struct PanelTriangles {
    uint32_t count;
    float x[3 * PANEL_MAX_TRIANGLES];
    float y[3 * PANEL_MAX_TRIANGLES];
};

// One paint of the frame list paint_frame_lists serves; the renderer's draw-frame answer
// (0 without a renderer).
int paint_frame(void);

// Whether triangle k of a strip (vertices from the strip's first) is culled: mode 0 never;
// otherwise a triangle whose area is below the cull tolerance, and for mode 2 one of negative
// and for mode 3 one of positive area (the winding does not alternate along the strip).
int paint_cull_triangle(uint32_t cull_mode, const CaptureVertex* vertices, uint32_t k);

// The paint picture number: one more at every paint; the converted slots stamp their tests
// and uses with it.
uint64_t paint_picture_number(void);

// The late triangles' positions of panel list n (0..7), or null.
const PanelTriangles* paint_panel_list(uint32_t n);

// Paint's panel mode (0, 1, 2): with a mode other than 0, strips with a panel word are late.
// Set through paint_set_panel_mode.
uint32_t paint_panel_mode(void);
