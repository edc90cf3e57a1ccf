// Interim: the least of the drawing side that the game's frame calls and that is still to
// come (the draw-layer queue, the text printer). Calls are told to draw_interim.trace.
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
void text_glyph_refresh(void) {
    told("text_glyph_refresh");
}
void text_glyph_cache_init(void) {
    told("text_glyph_cache_init");
}
