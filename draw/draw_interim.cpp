// Interim: the least of the drawing side that the game's frame calls and that is still to
// come (the draw-layer queue, the palette writer, the text printer). Calls are told to
// draw_interim.trace.
#include "draw/draw.h"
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
void text_glyph_refresh(void) {
    told("text_glyph_refresh");
}
void text_glyph_cache_init(void) {
    told("text_glyph_cache_init");
}
