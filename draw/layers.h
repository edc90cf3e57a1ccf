#pragma once
// The draw-layer queue, the draw layers of the drawing side and the sprite drawer.
//
// The game does not draw while it runs its logic: each frame its screens queue draw-layer
// numbers (and scene texts, text_queue in draw/text.h) into the DrawLayerQueue, and the game's
// main loop runs the scene pass and then the overlay pass. A pass calls each queued layer's
// routine of DrawLayerTable in queue order, then draws the pass's texts at depth 0.9 and resets
// the print context. The main loop empties the overlay every frame but the scene only on frames
// whose logic runs, so a paused game draws its last scene (and texts) again.
//
// The queue lives in GameMemory (it travels with states). Main thread (the game's fiber) only.

#include <stddef.h>
#include <stdint.h>
#include "draw/draw_records.h"
#include "draw/text.h"

struct Object;
struct SpritePicture;

enum : int32_t {
    DRAW_QUEUE_LAYERS = 16,        // layers a pass holds; more are ignored
    DRAW_QUEUE_TEXTS = 128,        // scene texts a frame holds; more are dropped
    DRAW_QUEUE_OVERLAY_TEXTS = 48, // never filled
    DRAW_LAYERS = 25,              // draw-layer numbers 0 to 24; others are skipped
    DRAW_LAYER_BATTLE = 0,
    DRAW_LAYER_PENDING_MESSAGE = 23,
};

// The draw-layer queue (gmem_draw_layer_queue, 11408 bytes).
struct DrawLayerQueue {
    int32_t scene_layer_count;  // 0..16
    int32_t scene_text_count;   // 0..128
    int32_t overlay_text_count; // always 0: nothing adds overlay texts
    int32_t overlay_layer_count;
    TextEntry scene_texts[DRAW_QUEUE_TEXTS];
    TextEntry overlay_texts[DRAW_QUEUE_OVERLAY_TEXTS];
    int32_t scene_layers[DRAW_QUEUE_LAYERS]; // draw-layer numbers
    int32_t overlay_layers[DRAW_QUEUE_LAYERS];
};
static_assert(sizeof(DrawLayerQueue) == 11408, "DrawLayerQueue");
static_assert(offsetof(DrawLayerQueue, scene_texts) == 16 &&
                  offsetof(DrawLayerQueue, overlay_texts) == 8208 &&
                  offsetof(DrawLayerQueue, scene_layers) == 11280 &&
                  offsetof(DrawLayerQueue, overlay_layers) == 11344,
              "DrawLayerQueue offsets");

DrawLayerQueue* draw_layer_queue(void);

// Adds draw layer n to the scene (overlay) pass while it holds fewer than 16. The number is
// kept as given; a pass skips numbers of 25 or more.
void draw_queue_layer(int32_t n);
void draw_queue_overlay_layer(int32_t n);

// Scene layers and scene texts to 0; overlay texts and overlay layers to 0.
void draw_queue_clear_scene(void);
void draw_queue_clear_overlay(void);

// Run by the game's main loop each pass, the scene pass first.
void draw_run_scene_pass(void);
void draw_run_overlay_pass(void);

// A draw layer's routine, given its layer number.
typedef void (*DrawLayerRoutine)(int32_t layer);
// The routines by draw-layer number: 0 the battle scene, 1-6, 9, 11, 21, 22 and 24 the drawing
// side's layers below, 7 empty, 8 the fade (scene_draw_fade), 10 and 13-20 the game screens'
// (flow_screen_layers), 12 the
// replays' and training's screens (training_draw_input_history, the training input history), 23 the pending
// message.
extern const DrawLayerRoutine DrawLayerTable[DRAW_LAYERS];

// The drawing side's layers. Each begins with draw_begin_layer, then walks object lists under
// its cameras (see layers.cpp for the table of lists).
void draw_layer_battle(void);
void draw_layer_1(void);
void draw_layer_2(void);
void draw_layer_3(void); // layers 3 and 6
void draw_layer_4(void);
void draw_layer_5(void);
void draw_layer_9(void);
void draw_layer_list8(void);
void draw_layer_panels(void);      // list 9, each object under the panel word Object.number + 1
void draw_layer_game_panels(void); // the shifted camera's list 7, then lists 5 and 6 flat
void draw_layer_24(void);

// Draws every active object of a LayerObjects list (0..9) under the camera set before: by its
// draw flags a screen picture (0x8000), the second flat quad (0x10000), the first flat quad
// (0x40000), else its model (when it has one) through stage_draw_model.
void draw_list_objects(int32_t list);

// The battle layer's player names: the side's lettering, else its fighter's name as a text.
void draw_player_names(void);
// The side's name as a lettering at height y; 1 when drawn. Only with the renderer open and the
// replacement pictures switched on.
int draw_name_lettering(int32_t side, float y);

// ---------------------------------------------------------------- sprites

// SpriteRequest.flags (draw/draw_records.h holds the record).
enum : uint32_t {
    SPRITE_ANCHOR_X = 0x3,
    SPRITE_ANCHOR_Y = 0xC,
    SPRITE_FLIP_U = 0x10,
    SPRITE_KEEP_V = 0x20,
    SPRITE_DEPTH_COMPARE = 0x700, // 0 means 4
    SPRITE_FOG = 0x800,
    SPRITE_BILINEAR = 0x1000,
    SPRITE_MODEL_TINT = 0x2000, // alpha with the model drawer's tint
    SPRITE_CLIP = 0xC000,       // 0x8000 inside, 0xC000 outside
    SPRITE_SUPER_SAMPLE = 0x10000,
    SPRITE_OWN_COLOUR = 0x20000, // the request's RGB; also an offset colour
};

// Draws picture request->picture of the sprite picture table as a quad captured as a sprite.
// -1 when the picture number is not below the picture count; 0 otherwise, also when the
// picture has no record or the list type is not 0, 2 or 4. The picture's four header words and
// colour are rewritten in place even when the quad is not drawn (its header not a sprite's).
int draw_sprite(const SpriteRequest* request);

// The record of picture n of the sprite picture table; null when n is not below the picture
// count, its index entry is -1 or past the records, or the entry or the record would lie
// outside the game memory block (the table's pointers and counts come with states).
SpritePicture* draw_sprite_picture(int32_t n);

// A rectangle of the replays' and training's screens.
struct DrawSpriteRect {
    float x, y, depth;
    float u0, v0, u1, v1; // texture corners
    uint32_t colour;      // RGB in the low 24 bits
};

// The rectangle's picture on texture slot 0: at its place plus the screen shift, sized by its
// texture corners, anchored at its top-left corner. The result of draw_sprite.
int draw_sprite_rect(int32_t picture, const DrawSpriteRect* rect);
