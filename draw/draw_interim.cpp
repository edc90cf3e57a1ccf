// Interim: the least of the drawing side that the game's frame, the start-up, the states and
// the frame loop's pacing call, until the drawing subsystem is built; its store of texture
// handles is empty. Calls are told to draw_interim.trace.
#include "draw/draw.h"
#include "draw/paint.h"
#include "draw/text.h"
#include "draw/texh.h"
#include "draw/vkr.h"
#include "draw/draw_interim.h"
#include "runtime/state.h"

DrawInterim draw_interim = {.trace = nullptr,
                            .palette_writes = {},
                            .palette_write_count = 0,
                            .texture_language = 0,
                            .timing_known = 0,
                            .vblank = 0,
                            .period = 0.0,
                            .picture_shown = 1,
                            .period_ms = 1000.0 / 60.0,
                            .present_calls = 0,
                            .present_last_vsync = 0,
                            .refreshes_calls = 0,
                            .refreshes_last = 0,
                            .refreshes_expected_last = 0,
                            .latency_calls = 0,
                            .latency_last_ms = 0.0};
int32_t vkr_refresh_uneven;
uint32_t vkr_monitor_changes;
double vkr_frame_gpu_ms = -1.0;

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
int paint_refresh_timing(int64_t* moment, double* period) {
    if (!draw_interim.timing_known) return 0;
    *moment = draw_interim.vblank;
    *period = draw_interim.period;
    return 1;
}
int paint_picture_shown(void) {
    return draw_interim.picture_shown;
}
void paint_present(int vsync) {
    draw_interim.present_calls++;
    draw_interim.present_last_vsync = vsync;
}
double paint_refresh_period_ms(void) {
    return draw_interim.period_ms;
}
void paint_note_refreshes_shown(uint32_t refreshes, uint32_t expected) {
    draw_interim.refreshes_calls++;
    draw_interim.refreshes_last = refreshes;
    draw_interim.refreshes_expected_last = expected;
}
void paint_note_input_latency(double ms) {
    draw_interim.latency_calls++;
    draw_interim.latency_last_ms = ms;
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

void texh_exchange_language(int english) {
    draw_interim.texture_language = english;
    told("texh_exchange_language");
}
