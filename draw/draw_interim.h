#pragma once
// Interim: the drawing side's stand-ins for what is still to come (the draw-layer queue and the
// sprites); tests drive them here.
#include <stdint.h>
#include "draw/draw_records.h"
#include "draw/text.h"

struct DrawInterim {
    void (*trace)(const char* call);              // told every call's name, when set
    void (*sprite)(const SpriteRequest* request); // told every draw_sprite request, when set
};
extern DrawInterim draw_interim;

// The draw-layer queue (gmem_draw_layer_queue).
struct DrawLayerQueue {
    int32_t scene_layer_count;
    int32_t scene_text_count;
    int32_t overlay_text_count;
    int32_t overlay_layer_count;
    TextEntry scene_texts[128];
    TextEntry overlay_texts[48];
    int32_t scene_layers[16];
    int32_t overlay_layers[16];
};
static_assert(sizeof(DrawLayerQueue) == 11408, "DrawLayerQueue");

DrawLayerQueue* draw_layer_queue(void);

// Draws one picture of the sprite picture table as a quad: the stand-in tells draw_interim.sprite
// and answers 0.
int draw_sprite(const SpriteRequest* request);
