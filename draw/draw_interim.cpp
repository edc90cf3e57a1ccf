// Interim: the least of the drawing side that the game's frame and the start-up call, until
// the drawing subsystem is built. Calls are told to draw_interim.trace.
#include "draw/draw.h"
#include "draw/paint.h"
#include "draw/text.h"
#include "draw/draw_interim.h"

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
