#pragma once
// The mesh drawer's clipper and vertex output: walks a strip's vertex entries, has the drawer
// shade them, cuts the triangles that reach behind the near plane (the only plane that cuts;
// the viewport's edges only cull whole records, and what lies off screen is the renderer's),
// turns each vertex into a CaptureVertex and gives it to the vertex batcher with its end flag.
// It also holds the special outputs the object code switches on around single models: the quad
// and circle modes of the power gauge's models, the collect mode whose polygons the gauge
// alignment straightens before they are emitted, and the splash quad that puts a picture in
// place of a title logo.
//
// Strip data: a strip word (positive: bits 0-1 culling, bit 3 triangles, bit 4 one strip,
// bit 6 Gouraud, bit 7 continuation of the strip before), a count, then vertex entries: a
// 32-byte vertex inline (bit 0 of its first byte set) or an 8-byte entry {tag with bit 0 clear,
// i32 offset} naming the shared vertex at (entry + 8 + offset).
//
// Works in place on fixed arrays; nothing is allocated. Main thread (the game's fiber) only.

#include <stdint.h>
#include "draw/capture.h"
#include "draw/front_end.h"

// One shaded vertex: the drawer's output for a vertex entry.
struct ShadedVertex {
    float c;         // view depth: column 3 of the transform (negative in front)
    float w;         // column 0
    float inverse_w; // 1 / w
    float x, y;      // screen x and y before the division (columns 1 and 2)
    uint32_t u, v;   // as stored (the bits of two floats, or the packed 16-bit pair in u)
    float colours[8];
};

// How the drawer shades one vertex (vertex: the 32 bytes of a MeshVertex).
typedef void (*DrawShadeVertex)(void* shader, const uint8_t* vertex, ShadedVertex* out);

// What the drawer hands the clipper for one strip. Every byte the clipper reads must lie in
// [low, high); an entry outside sets out_of_bounds and refuses the strip.
struct DrawStripContext {
    RenderState state;
    DrawShadeVertex shade;
    void* shader;
    const float* matrix; // the vertices' transform: view depth c is its column 3
    float near_value;    // behind: the bits of c, unsigned, below the bits of this (negative) value
    float inverse_near;  // the 1/w of near-plane vertices
    int32_t flat;        // the strip's Gouraud bit is clear
    int32_t colour_count;
    const uint8_t* low;
    const uint8_t* high;
    int32_t out_of_bounds;
};

// 1 when a vertex at view depth c lies behind the near plane: c's bits below near's, unsigned,
// so every c of 0 or more is behind and c equal to near is in front.
inline int draw_vertex_behind(float c, float near_value) {
    uint32_t a, b;
    __builtin_memcpy(&a, &c, 4);
    __builtin_memcpy(&b, &near_value, 4);
    return a < b;
}

// The strip functions take the place of the strip's count word and return the place after its
// data (and continuations), or null when the strip is refused: more than 4096 vertices (4096 / 3
// triangles) or, for the clipped strip, fewer than 3; or an entry outside [low, high).
const uint8_t* draw_strip_unclipped(DrawStripContext* context, uint32_t strip_word, const uint8_t* data);
const uint8_t* draw_strip_clipped(DrawStripContext* context, const uint8_t* data);
const uint8_t* draw_triangles_clipped(DrawStripContext* context, const uint8_t* data);

// One output vertex (collect mode aware), and the vertex where the edge a-b crosses the near
// plane.
void draw_emit_vertex(const DrawStripContext* context, const ShadedVertex* vertex, int end);
void draw_emit_near_vertex(const DrawStripContext* context, const ShadedVertex* a, const ShadedVertex* b,
                           int end);

// The mode words the object code sets around one model (0 off).
struct DrawMeshModes {
    int32_t quad_mode; // -1 the left gauge, +1 the right
    int32_t quad_groove;
    int32_t circle_mode;  // 1 before the model's first circle, 2 after it
    int32_t collect_mode; // -1 left, +1 right
    int32_t collect_groove;
    uint32_t shadow_receiver; // a texture word: textured records of the plain drawer take it
};
extern DrawMeshModes draw_mesh_modes;

// The gauge alignment's records for the quad mode: [0] the left side (mode -1), [1] the right.
struct DrawGaugeRange {
    int32_t set;
    int32_t groove;
    float from_low, from_high, to_low, to_high;
};
struct DrawGaugeEdge {
    int32_t set;
    float x1, y1, x2, y2;
};
struct DrawGaugeRecords {
    DrawGaugeRange range[2];
    DrawGaugeEdge edge[2];
};
extern DrawGaugeRecords draw_gauge_records;

// What collect mode gathered.
enum : uint32_t {
    DRAW_COLLECT_VERTICES = 2048,
    DRAW_COLLECT_HEADERS = 256,
    DRAW_COLLECT_POINTS = 256,
    DRAW_CLIP_ENTRIES = 4096,
};
struct CollectedVertex {
    CaptureVertex vertex;
    int32_t end;
    int32_t header; // index of its header copy
    int32_t skip;   // 1: not emitted by draw_flush_collected
};
static_assert(sizeof(CollectedVertex) == 40, "CollectedVertex");
struct DrawCollected {
    CollectedVertex vertices[DRAW_COLLECT_VERTICES];
    uint32_t vertex_count;
    RenderState headers[DRAW_COLLECT_HEADERS];
    uint32_t header_count;
    float points[DRAW_COLLECT_POINTS][2]; // screen x, y of the opaque list's vertices
    uint32_t point_count;
    int32_t full; // the arrays filled: what follows goes straight to the batcher until the next flush
};
extern DrawCollected draw_collected;

// Emits the collected vertices whose skip flag is 0, each under its header copy with its end
// flag, then empties the vertex and header lists (the point list stays).
void draw_flush_collected(void);

// The mesh drawer's transaction over the collect lists: mark keeps their counts, rewind puts
// them back (so a refused model leaves nothing collected).
void draw_collect_mark(void);
void draw_collect_rewind(void);

// The splash record: the RenderState of the last strip drawn while the shadow-receiver word is
// set, the textured records met so (culled ones included) and the largest record-centre z.
struct DrawSplashRecord {
    RenderState state;
    uint32_t records;
    float largest_z;
};
extern DrawSplashRecord draw_splash_record;

// The circle mode's centre, kept from the first circle of a model (screen units).
extern float draw_circle_centre[2];

// Puts the picture of texture_word on the plane of the last shadow-receiving model as the
// screen rectangle (x0, y0)-(x1, y1), moved by depth_offset toward the viewer. Nothing when no
// record met the shadow-receiver word since the last call, or texture_word is 0.
void draw_splash_quad(uint32_t texture_word, float x0, float y0, float x1, float y1, float depth_offset);

// Clears the modes, the collect lists, the gauge and splash records (for tests).
void draw_clipper_reset_for_tests(void);
