// Interim: the least of the drawing side that the game's frame, the start-up and the states
// call, until the drawing subsystem is built; its store of texture handles is empty. Calls are
// told to draw_interim.trace.
#include "draw/draw.h"
#include "draw/paint.h"
#include "draw/text.h"
#include "draw/texh.h"
#include "draw/draw_interim.h"
#include "runtime/state.h"

DrawInterim draw_interim;

static void told(const char* call) {
    if (draw_interim.trace) draw_interim.trace(call);
}

void draw_queue_clear_overlay(void) {
    told("draw_queue_clear_overlay");
}
void draw_queue_clear_scene(void) {
    told("draw_queue_clear_scene");
}
void draw_run_scene_pass(void) {
    told("draw_run_scene_pass");
}
void draw_run_overlay_pass(void) {
    told("draw_run_overlay_pass");
}
void draw_palette_write(int32_t first, const void* entries, int32_t n) {
    if (draw_interim.palette_write_count < DRAW_INTERIM_PALETTE_WRITES)
        draw_interim.palette_writes[draw_interim.palette_write_count] = {first, n, entries};
    ++draw_interim.palette_write_count;
    told("draw_palette_write");
}
void paint_sort_frame_lists(void) {
    told("paint_sort_frame_lists");
}
void paint_run(void) {
    told("paint_run");
}
void paint_swap_frame_lists(void) {
    told("paint_swap_frame_lists");
}
void text_glyph_refresh(void) {
    told("text_glyph_refresh");
}
void text_glyph_cache_init(void) {
    told("text_glyph_cache_init");
}

enum : uint32_t { TEXTURE_BYTES_MAX = 0x800000 }; // the console's video memory

// Reads (and drops: the store holds nothing) or checks one state's handles.
static void read_handles(StateStream* stream) {
    for (uint32_t handle = 1; handle <= TEXH_HANDLES && stream->ok; ++handle) {
        uint32_t present = 0;
        state_stream_bytes(stream, &present, 4);
        if (!present) continue;
        uint32_t record[3] = {}; // size, texture word, size bits
        state_stream_bytes(stream, record, sizeof record);
        if (stream->ok && record[0] > TEXTURE_BYTES_MAX) stream->ok = 0;
        state_stream_skip_pages(stream, record[0]);
    }
}

void texh_state_io(StateStream* stream) {
    told("texh_state_io");
    if (!state_stream_writing(stream)) {
        read_handles(stream);
        return;
    }
    for (uint32_t handle = 1; handle <= TEXH_HANDLES; ++handle) {
        uint32_t present = 0;
        state_stream_bytes(stream, &present, 4);
    }
}

void texh_state_check(StateStream* stream) {
    read_handles(stream);
}
