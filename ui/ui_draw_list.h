#pragma once
// The UI toolkit's draw lists: the program's own immediate-mode 2D drawing (menus, HUD,
// online pages, wallpaper), as the toolkit writes them and the renderer reads them. A list is
// an array of quads (six vertices each) whose vertices carry a shape kind, four shape
// parameters and two colours; the renderer's UI shader turns each quad into its shape.
//
// A list is owned by the module that draws it (usually a global record of that module); paint
// only holds pointers to lists set as overlay layers, which must stay valid while set. Main
// thread only.

#include <stdint.h>

// The shape numbers of UiVertex.flags bits 0-15, as the UI pixel shader draws them.
enum UiShapeKind : uint32_t {
    UI_SHAPE_RECTANGLE = 0, // also any filled triangle or quadrilateral
    UI_SHAPE_PICTURE = 1,
    UI_SHAPE_LETTER = 2,
    UI_SHAPE_LETTER_SHADOW = 3, // a letter's outline or glow
    UI_SHAPE_DIAMOND = 4,       // with border and glow
    UI_SHAPE_RING = 5,
    UI_SHAPE_ROUNDED_BOX = 6, // in two colours
    UI_SHAPE_ROUNDED_OUTLINE = 7,
    UI_SHAPE_OUTER_GLOW = 8,
    UI_SHAPE_INNER_GLOW = 9,
    UI_SHAPE_RADIAL_GRADIENT = 10,
    UI_SHAPE_LINE = 11,
    UI_SHAPE_STAR = 12,
    UI_SHAPE_DIAMOND_GRADIENT = 13,  // three colours
    UI_SHAPE_ROUNDED_OUTLINE_2 = 14, // two colours
    UI_SHAPE_DISC = 15,              // the diamond's circle: with border and glow
    UI_SHAPE_DISC_GRADIENT = 16,     // the three-colour diamond's circle
};

enum : uint32_t {
    UI_VERTEX_SHAPE_MASK = 0xFFFF,
    UI_VERTEX_BAND = 0x10000, // the list's edge fade (band) applies to this quad
    UI_TEXTURES = 128,        // picture slots 0-127 a command may name
};

// One vertex, in the layout the UI vertex shader reads (stride 48). Colours are packed
// premultiplied 0xAARRGGBB words (in memory: blue, green, red, alpha).
struct UiVertex {
    float x, y; // canvas pixels, after the list's transform
    float w;    // projective weight: 1 without a transform
    float u, v; // shape coordinates
    float p[4]; // shape parameters (p0 and p1 may hold words)
    uint32_t colour1;
    uint32_t colour2;
    uint32_t flags; // UiShapeKind in bits 0-15, UI_VERTEX_BAND
};
static_assert(sizeof(UiVertex) == 48, "UiVertex");
static_assert(__builtin_offsetof(UiVertex, u) == 12 && __builtin_offsetof(UiVertex, p) == 20 &&
                  __builtin_offsetof(UiVertex, colour1) == 36 && __builtin_offsetof(UiVertex, flags) == 44,
              "UiVertex offsets the shader reads");

// A run of vertices drawn with one picture: slot 0 is the shared letters' and pictures'
// sheet, 1-127 a picture's own texture. Commands cover the vertex array in order, no gaps.
struct UiDrawCommand {
    int32_t picture;
    int32_t first_vertex;
    int32_t vertex_count;
};
static_assert(sizeof(UiDrawCommand) == 12, "UiDrawCommand");

// One drawing surface. Zero-initialised it is an empty list; the toolkit's writers grow the
// arrays (capacities only grow). The renderer reads the canvas size, the vertices and
// commands, the tint, the band (edge fade) and the split, and finds what to draw through the
// toolkit's current-content query (which may answer the kept copy).
struct UiDrawList {
    int32_t canvas_width, canvas_height; // the pixel size the content was drawn for
    UiVertex* vertices;
    int32_t vertex_count, vertex_capacity;
    UiDrawCommand* commands;
    int32_t command_count, command_capacity;
    int32_t clip_left, clip_top, clip_right, clip_bottom;
    int32_t clip_on;
    double transform[9]; // row-major 3 x 3
    uint32_t transform_on;
    uint32_t tint;       // 0xAARRGGBB, not premultiplied: every pixel mixed towards it by alpha
    uint32_t fade;       // 0-255: colours written are scaled by (255 - fade) / 255
    float opacity_loss;  // 1 - the list's opacity
    uint32_t generation; // the letters' sheet generation the list was begun in
    int32_t missing_letters;
    uint32_t letters_stamp;
    UiDrawList* kept; // the last complete content, made on first need; its own kept is null
    uint32_t band_on; // the edge fade switch
    float band[4];    // top edge y, fade-in length, bottom edge y, fade-out length
    int32_t split;    // first vertex of the part drawn after the window layer's blurred pictures
};
