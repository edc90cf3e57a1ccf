#pragma once
// The capture: the hand-over point between the game's drawing and paint. The front end hands
// it finished strips (a decoded state's first 28 bytes and a run of vertices); the capture
// keeps opaque strips in submission order in the current frame list at once and holds the
// other lists' strips until the frame's end, when paint_sort_frame_lists puts them after the
// opaque ones by list type. Paint reads the frame list; paint_swap_frame_lists then keeps it
// as the previous list (for a repaint) and empties the capture.
//
// Limits are fixed arrays allocated once and never freed: 0x40000 strips and 0x100000
// vertices in the capture (made by the first strip of the run), 0x8000 records and 0x40000
// vertices in each frame list (made by the first swap, at start-up). What does not fit is left
// out, and each of the four overflows is logged once in the run.
//
// Main thread only (inside the game's fiber while the game draws, and at the frame's end).

#include <stdint.h>

// The system's shared vertex: the batcher builds it, the capture and paint copy it whole.
struct CaptureVertex {
    float x, y;          // screen position in console pixels (640 x 480)
    float inverse_depth; // 1/z as the chip takes it (larger is nearer)
    float u, v;
    uint32_t base_colour;   // ARGB, alpha in the top byte, blue in the low byte
    uint32_t offset_colour; // ARGB, 0 when the strip has none
};
static_assert(sizeof(CaptureVertex) == 28, "CaptureVertex");

// The chip's five polygon lists (the list field of the polygon header).
enum : uint32_t {
    LIST_OPAQUE = 0,
    LIST_OPAQUE_MODIFIER = 1,
    LIST_TRANSLUCENT = 2,
    LIST_TRANSLUCENT_MODIFIER = 3,
    LIST_PUNCH_THROUGH = 4,
    LIST_TYPES = 5,
};

enum : uint32_t {
    CAPTURE_MAX_STRIPS = 0x40000,
    CAPTURE_MAX_VERTICES = 0x100000,
    FRAME_LIST_MAX_RECORDS = 0x8000,
    FRAME_LIST_MAX_VERTICES = 0x40000,
    STRIP_STATE_BYTES = 28, // the part of a RenderState that strips keep
};

// The first 28 bytes of a RenderState (see draw/front_end.h): the flag bytes, three zero
// bytes, the texture control word and the size bits.
struct StripState {
    uint8_t textured;
    uint8_t offset;
    uint8_t gouraud;
    uint8_t depth_compare;
    uint8_t cull_mode;
    uint8_t z_write_disable;
    uint8_t source_blend;
    uint8_t destination_blend;
    uint8_t fog_mode;
    uint8_t use_alpha;
    uint8_t ignore_texture_alpha;
    uint8_t flip_u;
    uint8_t flip_v;
    uint8_t clamp_u;
    uint8_t clamp_v;
    uint8_t filter;
    uint8_t shading_instruction;
    uint8_t zero[3];
    uint32_t texture_word;
    uint32_t size_bits; // U size in bits 5-3, V size in 2-0
};
static_assert(sizeof(StripState) == STRIP_STATE_BYTES, "StripState");

// One captured strip (a triangle strip, or a marker).
struct CaptureStrip {
    uint32_t list_type;
    uint32_t hook_word; // always 0
    uint32_t marker;    // 1 for a scene-mark marker strip
    StripState state;
    uint32_t first_vertex; // into the capture's vertex array
    uint32_t vertex_count;
    uint32_t sprite_quad; // 1 for a four-vertex sprite quad
    uint32_t panel_word;  // 0 none, n + 1 for panel n
    uint32_t scene_mark;  // 0 or 1
};
static_assert(sizeof(CaptureStrip) == 60, "CaptureStrip");

// One record of a frame list.
struct FrameStrip {
    StripState state;
    uint32_t list_type;    // 0, 2 or 4
    uint32_t first_vertex; // into the frame list's own vertex array
    uint32_t vertex_count;
    uint32_t sprite_quad;
    uint32_t panel_word;
    uint32_t scene_mark;
};
static_assert(sizeof(FrameStrip) == 52, "FrameStrip");

// Stores one finished strip. Modifier-volume strips (lists 1 and 3) and empty strips are not
// stored; a strip that does not fit is dropped whole. state is the strip's StripState (the
// first 28 bytes of its RenderState); vertices count entries are copied.
void paint_capture_strip(uint32_t list_type, const StripState* state, const CaptureVertex* vertices,
                         uint32_t count, uint32_t sprite_quad);

// Reserves the next strip record with its list type, marker flag, panel word and scene mark;
// null when the strip array is full (logged once in the run) or cannot be made.
CaptureStrip* paint_new_strip(uint32_t list_type, uint32_t marker);

// Emits the opaque strips from index start on into the current frame list and moves the
// others down to close the gaps.
void paint_commit_strips(uint32_t start);

// Appends one strip to the current frame list (markers emit nothing).
void paint_emit_strip(const CaptureStrip* strip);

// The capture's mark: while set, new strips are held instead of committed; rewind drops what
// was stored since the mark, commit commits it. Rewind or commit without a mark do nothing.
void paint_capture_mark(void);
void paint_capture_rewind(void);
void paint_capture_commit(void);

// The words copied into every new strip. Setting the scene mark also stores five marker
// strips (lists 0 to 4), committed unless a mark is set.
void paint_set_panel_word(uint32_t word);
void paint_set_scene_mark(uint32_t mark);

// The frame list paint reads: the current set, or the previous one while paint_repainting is
// set. The pointers stay valid until the next swap.
void paint_frame_lists(const CaptureVertex** vertices, uint32_t* vertex_count, const FrameStrip** records,
                       uint32_t* record_count);

// Set by paint_repaint around its call of paint, so that it paints the last frame again.
extern int32_t paint_repainting;

// The capture's counts, for tests and the benchmark.
struct CaptureCounts {
    uint32_t strips;           // strips held in the strip array
    uint32_t vertices;         // vertices in the capture's vertex array
    int64_t mark;              // the marked strip index, -1 when no mark is set
    uint32_t frame_records;    // records in the current frame list
    uint32_t frame_vertices;   // vertices in the current frame list
    uint32_t previous_records; // records in the previous frame list
};
CaptureCounts paint_capture_counts(void);

// Empties the capture and both frame lists, clears the mark, the words and the overflow
// counts (for tests).
void paint_capture_reset_for_tests(void);
