// Interim: the least of the drawing side that the game's frame and the text printing call and
// that is still to come (the draw-layer queue, the sprites). Calls are told to draw_interim.trace.
#include "draw/draw.h"
#include "draw/draw_interim.h"
#include "runtime/gmem_places.h"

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
DrawLayerQueue* draw_layer_queue(void) {
    return reinterpret_cast<DrawLayerQueue*>(gmem_draw_layer_queue());
}
int draw_sprite(const SpriteRequest* request) {
    told("draw_sprite");
    if (draw_interim.sprite) draw_interim.sprite(request);
    return 0;
}
