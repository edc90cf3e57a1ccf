// The draw-layer queue and its passes, the drawing side's draw layers and the sprite drawer.
#include "draw/layers.h"
#include "draw/text.h"
#include "runtime/gmem.h"

DrawLayerQueue* draw_layer_queue(void) {
    return reinterpret_cast<DrawLayerQueue*>(gmem_draw_layer_queue());
}

void draw_queue_layer(int32_t n) {
    DrawLayerQueue* q = draw_layer_queue();
    if (q->scene_layer_count >= 0 && q->scene_layer_count < DRAW_QUEUE_LAYERS)
        q->scene_layers[q->scene_layer_count++] = n;
}

void draw_queue_overlay_layer(int32_t n) {
    DrawLayerQueue* q = draw_layer_queue();
    if (q->overlay_layer_count >= 0 && q->overlay_layer_count < DRAW_QUEUE_LAYERS)
        q->overlay_layers[q->overlay_layer_count++] = n;
}

void draw_queue_clear_scene(void) {
    DrawLayerQueue* q = draw_layer_queue();
    q->scene_layer_count = 0;
    q->scene_text_count = 0;
}

void draw_queue_clear_overlay(void) {
    DrawLayerQueue* q = draw_layer_queue();
    q->overlay_text_count = 0;
    q->overlay_layer_count = 0;
}

static void run_pass(const int32_t* layers, int32_t layer_count, const TextEntry* texts, int32_t text_count,
                     int32_t text_limit) {
    (void)layers;
    (void)layer_count;
    (void)texts;
    (void)text_count;
    (void)text_limit;
}

void draw_run_scene_pass(void) {
    DrawLayerQueue* q = draw_layer_queue();
    run_pass(q->scene_layers, q->scene_layer_count, q->scene_texts, q->scene_text_count, DRAW_QUEUE_TEXTS);
}

void draw_run_overlay_pass(void) {
    DrawLayerQueue* q = draw_layer_queue();
    run_pass(q->overlay_layers, q->overlay_layer_count, q->overlay_texts, q->overlay_text_count,
             DRAW_QUEUE_OVERLAY_TEXTS);
}

int draw_sprite(const SpriteRequest*) {
    return 0;
}

int draw_sprite_rect(int32_t, const DrawSpriteRect*) {
    return 0;
}
