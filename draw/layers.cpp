// The draw-layer queue and its passes, the drawing side's draw layers and the sprite drawer.
#include "draw/layers.h"
#include "draw/capture.h"
#include "draw/draw2d.h"
#include "draw/front_end.h"
#include "draw/items.h"
#include "draw/model.h"
#include "draw/renderer.h"
#include "draw/tex_slot_manager.h"
#include "draw/text.h"
#include "draw/draw_hooks.h"
#include "base/log.h"
#include "runtime/game.h"
#include "runtime/gmath.h"
#include "runtime/gmem.h"
#include "runtime/objects.h"
#include "runtime/records.h"
#include <bit>
#include <string.h>

namespace {

enum : uint32_t {
    // Draw flags of a layer object.
    LIST_DRAW_SCREEN_PICTURE = 0x8000,
    LIST_DRAW_QUAD_B = 0x10000,
    LIST_DRAW_QUAD = 0x40000,
    // The chip's header fields the sprite drawer rewrites.
    PCW_LIST = 0x07000000,
    PCW_CLIP = 0x00030000,
    PCW_OFFSET = 0x4,
    // Clears the top three bits, where draw_sprite puts the depth comparison.
    ISP_KEPT = 0x1FFFFFFF,
    TSP_KEPT = 0x03278FFF, // bits 25-24, 21, 18-15 and 11-0
    TSP_NO_FOG = 0x00800000,
    TSP_FILTER = 0x2000,
    TSP_SUPER_SAMPLE = 0x1000,
    TSP_USE_ALPHA = 0x100000,
    TSP_OPAQUE = 0x20080000,        // source blend 1, ignore texture alpha
    TSP_PUNCH_THROUGH = 0x94100000, // source alpha, inverse source alpha, use alpha
    // The upper half of a 32-bit float: sign, exponent and the top 7 mantissa bits.
    UV_KEPT = 0xFFFF0000,
    NAME_TABLE_NAMES = 48,
    NAME_CODES = 8,
    NAME_TEXT_STYLE = 16,
};

constexpr float PASS_TEXT_DEPTH = 0.9f;
constexpr float NAME_DEPTH = 100.0f;
// Both values are exact in binary. Group 0 starts at 33.9375 and group 7 at 89.9375, so a higher
// group lies farther away.
constexpr float GROUP_DEPTH_FIRST = 33.9375f, GROUP_DEPTH_STEP = 8.0f;

// ---------------------------------------------------------------- passes

void run_pass(const int32_t* layers, int32_t layer_count, const TextEntry* texts, int32_t text_count,
              int32_t text_limit) {
    // The counts live in game memory: never walk past the arrays, whatever they hold.
    if (layer_count > DRAW_QUEUE_LAYERS) layer_count = DRAW_QUEUE_LAYERS;
    // A negative count runs no turn of the loop. Numbers outside the table and null entries are
    // skipped, so one bad entry does not stop the rest.
    for (int32_t i = 0; i < layer_count; ++i) {
        const int32_t n = layers[i];
        if (n >= 0 && n < DRAW_LAYERS && DrawLayerTable[n]) DrawLayerTable[n](n);
    }
    // The limit is a parameter because the scene and overlay text arrays differ in size. Texts
    // come after all layers of the pass.
    if (text_count > text_limit) text_count = text_limit;
    for (int32_t i = 0; i < text_count; ++i)
        text_draw_entry(&texts[i], PASS_TEXT_DEPTH);
    text_reset_print();
}

// ---------------------------------------------------------------- the table's entries

void layer_battle(int32_t) {
    draw_layer_battle();
}
// These small wrappers take and ignore the layer number so that drawers without arguments fit the
// table's routine type.
void layer_1(int32_t) {
    draw_layer_1();
}
void layer_2(int32_t) {
    draw_layer_2();
}
void layer_3(int32_t) {
    draw_layer_3();
}
void layer_4(int32_t) {
    draw_layer_4();
}
void layer_5(int32_t) {
    draw_layer_5();
}
// Fills a table slot that draws nothing, so the numbers after it keep their places.
void layer_empty(int32_t) {}
// Layer 8: the fade quad or the white cover.
void layer_fade(int32_t) {
    draw_hooks.scene_draw_fade();
}
void layer_9(int32_t) {
    draw_layer_9();
}
void layer_list8(int32_t) {
    draw_layer_list8();
}
void layer_panels(int32_t) {
    draw_layer_panels();
}
void layer_game_panels(int32_t) {
    draw_layer_game_panels();
}
void layer_pending_message(int32_t) {
    text_show_pending_message();
}
void layer_24(int32_t) {
    draw_layer_24();
}

// ---------------------------------------------------------------- object lists

LayerObjects* layer_objects(void) {
    return reinterpret_cast<LayerObjects*>(gmem_layer_objects());
}

// A list number out of range yields null, so a walk over it ends at once and within_pool never
// indexes its log marks with a bad number.
Object* first_object(int32_t list) {
    if (list < 0 || list >= int32_t(OBJECT_LISTS)) return nullptr;
    return layer_objects()->first[list];
}

// Whether a walk of a list may visit its n-th object (counted from 0). A list never holds more
// than the pool: a longer walk is a list spoilt into a ring (a state can hold any words), and
// it ends there, said once a run for each list.
bool within_pool(int32_t list, uint32_t n) {
    // Counting from 0, the last object let through is number OBJECT_COUNT - 1, so a full list is
    // still walked to its end.
    if (n < OBJECT_COUNT) return true;
    static bool logged[OBJECT_LISTS];
    if (!logged[list]) {
        logged[list] = true;
        log_line("drawing: object list %d holds more than the pool's %d objects: its walk stopped there",
                 int(list), int(OBJECT_COUNT));
    }
    return false;
}

// One object by its draw flags (see draw_list_objects).
void draw_one_object(Object* o, int32_t list) {
    // The flags are tested in order and the first match wins: an object with both the screen
    // picture and a quad flag draws only the picture. Without any of them it needs a model to
    // show.
    if (o->draw_flags & LIST_DRAW_SCREEN_PICTURE)
        draw_screen_picture(o);
    else if (o->draw_flags & LIST_DRAW_QUAD_B)
        draw_object_quad_b(reinterpret_cast<const uint8_t*>(o));
    else if (o->draw_flags & LIST_DRAW_QUAD)
        draw_object_quad(reinterpret_cast<const uint8_t*>(o));
    else {
        if (view(o)->model) draw_hooks.stage_draw_model(o, list);
    }
}

// The camera is shared state that stays set until the next choice, so it is chosen right before
// the walk. Code that draws after this must pick its own camera again.
void flat(int32_t list) {
    draw_hooks.matchobj_use_flat_camera();
    draw_list_objects(list);
}
void camera(int32_t n, int32_t list) {
    draw_hooks.matchobj_use_camera(n);
    draw_list_objects(list);
}

// ---------------------------------------------------------------- the battle scene

int some_fighter_flashing(void) {
    for (int i = 0; i < int(FIGHTER_COUNT); ++i)
        if (reinterpret_cast<Fighter*>(gmem_fighter(i))->super_flash) return 1;
    return 0;
}

// Stricter than some_fighter_flashing: the same fighter must have both the flash and a nonzero
// meter field. One such fighter is enough.
int flash_hides_stage(void) {
    for (int i = 0; i < int(FIGHTER_COUNT); ++i) {
        const Fighter* f = reinterpret_cast<Fighter*>(gmem_fighter(i));
        if (f->super_flash && f->tavrik_style_meter) return 1;
    }
    return 0;
}

// The flat lists 5 and 6 of the battle scene are hidden by the screen-display setting and by
// the fourth finish effect while the clock is held.
int flat_lists_hidden(const GameState* state) {
    return state->screen_display_setting || (state->finish_effect == 4 && state->clock_hold != 0);
}

void draw_table_items(void) {
    const DrawTable* table = reinterpret_cast<const DrawTable*>(gmem_sprite3d_state());
    // Groups run from 7 down to 0, and thus from the farthest starting depth to the nearest, so
    // blended items are laid over what is behind them.
    for (int32_t g = DRAW_GROUPS - 1; g >= 0; --g) {
        uint32_t count = table->counts[g];
        // The counts live in game memory, so each is held to the size of its entry array.
        if (count > DRAW_GROUP_SIZE) count = DRAW_GROUP_SIZE;
        for (uint32_t i = 0; i < count; ++i) {
            uint8_t* item = static_cast<uint8_t*>(table->entries[g][i]);
            if (!item) continue;
            // The layer byte picks the drawer before the record's type is known, so it must lie at
            // the same offset in Fighter and Object. The value 255 marks a fighter.
            const uint8_t layer = item[offsetof(Object, layer)];
            if (layer == 3 || layer == 4)
                draw_item_model(reinterpret_cast<Object*>(item));
            else if (layer == 255)
                draw_item_fighter(reinterpret_cast<Fighter*>(item));
            else
                draw_item_sprite(reinterpret_cast<Object*>(item));
        }
    }
}

// The fighter's name as the game codes it (8 codes), or null for a character past the table.
const uint8_t* side_name(int32_t side) {
    const Fighter* f = reinterpret_cast<const Fighter*>(gmem_fighter(side));
    if (f->character >= NAME_TABLE_NAMES) return nullptr;
    // Names are packed 8 bytes apart with no room for a terminator beyond the 8 codes: character 3
    // starts at byte 24. Readers must count codes themselves.
    return gmem_name_table() + NAME_CODES * f->character;
}

// ---------------------------------------------------------------- sprites

uint32_t alpha_byte(float alpha) {
    // The cap matters because only the low byte is kept: an alpha of 1.01 gives 257, which would
    // be cut to 1 and nearly vanish.
    float v = alpha * 255.0f;
    if (v > 255.0f) v = 255.0f;
    return uint32_t(draw_float_to_int(v)) & 0xFF;
}

// Drops the low 16 bits, leaving the precision of 16-bit texture coordinates. 0.7 becomes
// 0.69921875, while 0.25 is unchanged.
float cut_uv(float f) {
    return std::bit_cast<float>(std::bit_cast<uint32_t>(f) & UV_KEPT);
}

// The game screens' and the replays' layers, reached through the drawing's hooks.
void layer_flow_screens(int32_t layer) {
    // Many table entries share this routine; the number passed on is what tells them apart.
    draw_hooks.flow_screen_layers(layer);
}
void layer_replays(int32_t) {
    draw_hooks.training_draw_input_history();
}

} // namespace

// The position is the layer number that callers queue, so entries must not be moved or removed.
// Number 6 draws the same as 3, and 7 draws nothing.
const DrawLayerRoutine DrawLayerTable[DRAW_LAYERS] = {
    layer_battle,
    layer_1,
    layer_2,
    layer_3,
    layer_4,
    layer_5,
    layer_3,
    layer_empty,
    layer_fade,
    layer_9,
    layer_flow_screens,
    layer_list8,
    layer_replays,
    layer_flow_screens,
    layer_flow_screens,
    layer_flow_screens,
    layer_flow_screens,
    layer_flow_screens,
    layer_flow_screens,
    layer_flow_screens,
    layer_flow_screens,
    layer_panels,
    layer_game_panels,
    layer_pending_message,
    layer_24,
};

DrawLayerQueue* draw_layer_queue(void) {
    return reinterpret_cast<DrawLayerQueue*>(gmem_draw_layer_queue());
}

// Layers run in the order they are queued, and one queued twice is drawn twice. When the queue is
// full, or its count is negative, the request is dropped without a sign.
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

// Only the counts are reset. Old entries stay in the arrays but are out of reach until
// overwritten.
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

// The counts are passed by value, so a layer or text queued while the pass runs is not drawn in
// that run.
void draw_run_scene_pass(void) {
    DrawLayerQueue* q = draw_layer_queue();
    run_pass(q->scene_layers, q->scene_layer_count, q->scene_texts, q->scene_text_count, DRAW_QUEUE_TEXTS);
}

void draw_run_overlay_pass(void) {
    DrawLayerQueue* q = draw_layer_queue();
    run_pass(q->overlay_layers, q->overlay_layer_count, q->overlay_texts, q->overlay_text_count,
             DRAW_QUEUE_OVERLAY_TEXTS);
}

void draw_list_objects(int32_t list) {
    // Each object's next pointer is read after it is drawn; the list is not changed by drawing.
    uint32_t n = 0;
    for (Object* o = first_object(list); o && within_pool(list, n); o = o->next, ++n) {
        // Inactive objects are passed over but still count towards the pool limit, since the limit
        // guards the walk and not the drawing.
        if (o->active) draw_one_object(o, list);
    }
}

void draw_layer_1(void) {
    draw_begin_layer();
    flat(5);
}

// Each camera number is paired with one object list: 0 with 0, 1 with 1, 2 with 3 and 3 with 4.
// Flat list 5 comes last, after the camera has been switched.
void draw_layer_2(void) {
    draw_begin_layer();
    camera(0, 0);
    camera(1, 1);
    camera(2, 3);
    camera(3, 4);
    flat(5);
}

void draw_layer_3(void) {
    draw_begin_layer();
    camera(0, 0);
    camera(1, 1);
    flat(5);
}

// Lists 3 and 4 go through cameras 0 and 1 here, but through 2 and 3 in draw_layer_2: the pairing
// belongs to the layer, not to the list.
void draw_layer_4(void) {
    draw_begin_layer();
    camera(0, 3);
    camera(1, 4);
    flat(5);
}

void draw_layer_5(void) {
    draw_begin_layer();
    camera(0, 0);
    camera(1, 1);
    camera(2, 3);
    flat(5);
}

// Unlike in the layers above, flat list 5 is drawn before the camera lists, and list 6 closes the
// layer.
void draw_layer_9(void) {
    draw_begin_layer();
    flat(5);
    camera(0, 3);
    camera(1, 4);
    flat(6);
}

void draw_layer_list8(void) {
    draw_begin_layer();
    flat(8);
}

void draw_layer_panels(void) {
    draw_begin_layer();
    draw_hooks.matchobj_use_flat_camera();
    uint32_t n = 0;
    // The walk is written out instead of calling draw_list_objects because the panel word has to
    // change before each object.
    for (Object* o = first_object(9); o && within_pool(9, n); o = o->next, ++n) {
        if (!o->active) continue;
        // One is added so that object number 0 still gets a word other than 0, the value set when
        // the walk is over.
        paint_set_panel_word(uint32_t(o->number) + 1);
        draw_one_object(o, 9);
    }
    // Without this reset, whatever is drawn next would carry the last object's panel word.
    paint_set_panel_word(0);
}

void draw_layer_game_panels(void) {
    draw_begin_layer();
    // The shifted camera serves list 7 only, since flat() replaces it for lists 5 and 6.
    draw_hooks.matchobj_use_camera_shifted(0);
    draw_list_objects(7);
    flat(5);
    flat(6);
}

void draw_layer_24(void) {
    draw_begin_layer();
    // Camera 0 draws two lists here, and list 5 goes through it instead of the flat camera used
    // for it elsewhere.
    camera(0, 4);
    camera(0, 5);
    camera(1, 3);
}

// Draws from back to front: list 7 and the flash quad, flat list 5, the names, the draw table's
// items, then flat list 6. The scene mark is 1 around list 7 and the table items and 0 around the
// flat lists and names.
void draw_layer_battle(void) {
    GameState* state = game_state();
    draw_set_ambient(1.0f);
    paint_set_scene_mark(1);
    // List 7 is left out while the clock is held, and also when a flash hides the stage, but the
    // latter only counts with no finish effect running.
    if (state->clock_hold == 0 && !(state->finish_effect == 0 && flash_hides_stage())) {
        draw_hooks.matchobj_use_camera_shifted(0);
        draw_list_objects(7);
        // This sits inside the block above, so the flash quad appears only when list 7 was drawn
        // too. It covers the stage but not the items that follow.
        if (state->finish_effect == 0 && some_fighter_flashing() && state->logic_paused == 0)
            draw_flash_quad();
    }
    paint_set_scene_mark(0);
    if (!flat_lists_hidden(state)) flat(5);
    draw_player_names();
    paint_set_scene_mark(1);
    // The count and the depths must be reset before the table walk, because each drawn item raises
    // the one and lowers the other. Without it the depths would creep nearer every frame.
    state->objects_drawn = 0;
    float* depths = draw_group_depths();
    for (int32_t g = 0; g < int32_t(DRAW_GROUPS); ++g)
        depths[g] = GROUP_DEPTH_FIRST + GROUP_DEPTH_STEP * float(g);
    // Chosen a second time because flat() and draw_player_names leave the flat camera set, and the
    // items are projected through the current camera.
    draw_hooks.matchobj_use_camera_shifted(0);
    draw_table_items();
    paint_set_scene_mark(0);
    if (!flat_lists_hidden(state)) flat(6);
    // Both sides' sprite slots are ticked after the drawing that uses them, once per run of this
    // layer, even when no fighter was drawn.
    draw_hooks.fighter_sprite_tick(gmem_sprite3d_slots());
    draw_hooks.fighter_sprite_tick(gmem_sprite3d_slots() + DRAW_FIGHTER_SPRITE_SLOT_BYTES);
}

void draw_player_names(void) {
    const GameState* state = game_state();
    if (state->screen_display_setting || state->logic_paused) return;
    // The same finish effect test as in flat_lists_hidden, but a pause of the logic hides the
    // names as well while the flat lists stay.
    if (state->finish_effect == 4 && state->clock_hold != 0) return;
    draw_set_blend_mode(4, 5);
    draw_hooks.matchobj_use_flat_camera();
    for (int32_t side = 0; side < 2; ++side) {
        const int32_t y = int32_t(state->text_row) + 60;
        // Replacement lettering is tried first; a return of 0 means it drew nothing and the game's
        // own text is used for that side.
        if (draw_name_lettering(side, float(y) + 8.33f)) continue;
        const uint8_t* name = side_name(side);
        if (!name) continue;
        // Room for two characters for each of the 8 codes plus the terminator, 17 bytes in all.
        char text[2 * NAME_CODES + 1];
        const int32_t length = text_decode_name(name, text);
        TextEntry entry = {};
        // The right side's name is set to end at 608, at 14 units a character: 5 characters start
        // at 608 - 70 = 538.
        entry.x = int16_t(side == 0 ? 32 : 608 - 14 * length);
        entry.y = int16_t(y);
        entry.style = NAME_TEXT_STYLE;
        memcpy(entry.text, text, sizeof text);
        text_draw_entry(&entry, NAME_DEPTH);
    }
}

int draw_name_lettering(int32_t side, float y) {
    if (!paint_renderer() || !draw_hooks.tex_replacements_on()) return 0;
    const uint8_t* name = side_name(side);
    if (!name) return 0;
    char text[NAME_CODES + 1] = {};
    int32_t length = 0;
    for (int32_t i = 0; i < int32_t(NAME_CODES); ++i) {
        // Codes are offset by 32 from ASCII, so code 33 becomes 'A' and code 0 a space.
        text[i] = char(name[i] + 32);
        // The length ends after the last nonzero code, which drops trailing blanks but keeps inner
        // ones: codes 33, 0, 34 and then zeros give "A B" with length 3.
        if (name[i]) length = i + 1;
    }
    if (length == 0) return 0;
    text[length] = 0;
    // The first side is given its left edge and the other its right edge, with the flag telling
    // which.
    return text_draw_lettering(text, side == 0 ? 33.56f : 609.33f, side != 0, y, 13.58f, 100.0f);
}

// Lookup takes two steps: the picture number gives a signed 16-bit index entry, which gives the
// record. A negative entry means no picture. Both addresses are checked against game memory before
// use, as the table's pointers come from there.
SpritePicture* draw_sprite_picture(int32_t n) {
    SpritePictureTable* table = draw_picture_table();
    if (n < 0 || n >= table->picture_count || !table->index || !table->records) return nullptr;
    const int16_t* entry = table->index + n;
    if (!gmem_holds(entry, sizeof *entry)) return nullptr;
    const int32_t record = *entry;
    if (record < 0 || record >= table->record_count) return nullptr;
    SpritePicture* picture = table->records + record;
    return gmem_holds(picture, sizeof *picture) ? picture : nullptr;
}

// Returns -1 only for a picture number out of range. The other paths give 0, including those that
// draw nothing, so 0 does not prove that something was drawn.
int draw_sprite(const SpriteRequest* request) {
    const SpritePictureTable* table = draw_picture_table();
    if (request->picture < 0 || request->picture >= table->picture_count) return -1;
    SpritePicture* picture = draw_sprite_picture(request->picture);
    if (!picture) return 0;

    // Blending and the list.
    int32_t list_type = request->list_type;
    int blending;
    float alpha = request->alpha;
    // List 0 is opaque and forces alpha to 1; lists 2 and 4 always blend. Any other value blends
    // only if alpha or the picture asks for it, and of these only -1 is turned into a real list;
    // the rest are turned away below.
    if (list_type == 0) {
        blending = 0;
        alpha = 1.0f;
    } else if (list_type == 2 || list_type == 4) {
        blending = 1;
    } else {
        blending = alpha < 1.0f || picture->has_alpha;
        if (!blending) alpha = 1.0f;
        if (list_type == -1) list_type = blending ? 2 : 0;
    }
    if (list_type != 0 && list_type != 2 && list_type != 4) return 0;

    // The corners, turned, then scaled to the viewport.
    const float hw = request->scale_x * picture->width / 2.0f;
    const float hh = request->scale_y * picture->height / 2.0f;
    // One value serves all four corners, so the sprite stays parallel to the screen. It grows as
    // the sprite comes nearer.
    const float inverse_depth = 1.0f / request->depth;
    const BinaryAngle turn = BinaryAngle(request->turn);
    float x[4], y[4];
    draw_hooks.sprite_corners(request, hw, hh, gmath_sin(turn), gmath_cos(turn), x, y);
    const float* viewport = reinterpret_cast<const float*>(gmem_viewport_rect()); // width, height, ...
    const float* screen = reinterpret_cast<const float*>(gmem_screen_size());     // 1/w, 1/h, w, h
    // Sizes are console units up to here. A viewport 1280 wide over a screen 640 wide doubles each
    // x.
    const float sx = viewport[0] / screen[2], sy = viewport[1] / screen[3];
    for (int i = 0; i < 4; ++i) {
        x[i] *= sx;
        y[i] *= sy;
    }

    // The picture's words, rewritten in place.
    const uint32_t flags = request->flags;
    // The words are written back to the record below, so the bits set by the previous draw of this
    // picture must be cleared before new ones are added.
    uint32_t pcw = picture->words[0] & ~(PCW_LIST | PCW_CLIP);
    uint32_t isp = picture->words[1] & ISP_KEPT;
    uint32_t tsp = picture->words[2] & TSP_KEPT;
    if (!(flags & SPRITE_FOG)) tsp |= TSP_NO_FOG;
    if (flags & SPRITE_BILINEAR) tsp |= TSP_FILTER;
    if (flags & SPRITE_SUPER_SAMPLE) tsp |= TSP_SUPER_SAMPLE;
    uint32_t depth_compare = (flags & SPRITE_DEPTH_COMPARE) >> 8;
    // A request that names no comparison gets 4, which lands in the top bits as 0x80000000.
    if (depth_compare == 0) depth_compare = 4;
    isp |= depth_compare << 29;
    // An opaque sprite adds no list bits: the clearing above already left list 0.
    if (!blending)
        tsp |= TSP_OPAQUE;
    else if (list_type == 4) {
        pcw |= uint32_t(LIST_PUNCH_THROUGH) << 24;
        tsp |= TSP_PUNCH_THROUGH;
    } else if (list_type == 2) {
        pcw |= uint32_t(LIST_TRANSLUCENT) << 24;
        tsp |= draw_poly_header_word() | TSP_USE_ALPHA;
    }
    // The clip bits are taken over only when bit 15 of the flags is set; otherwise they stay
    // cleared.
    if (flags & 0x8000) pcw |= ((flags & SPRITE_CLIP) >> 14) << 16;

    uint32_t colour;
    // The model tint wins over the request's own colour, and without either the sprite is white.
    // Alpha goes into the top byte in the two plain cases.
    if (flags & SPRITE_MODEL_TINT) {
        const float* tint = draw_model_light()->base_tint;
        colour = draw_pack_colour(alpha, tint[0], tint[1], tint[2]);
    } else if (flags & SPRITE_OWN_COLOUR)
        colour = (request->colour & 0xFFFFFF) | alpha_byte(alpha) << 24;
    else
        colour = 0xFFFFFF | alpha_byte(alpha) << 24;
    // The record keeps the words without the texture binding and the offset bit. Those are added
    // only to the local copy below, so they do not pile up in game memory.
    picture->words[0] = pcw;
    picture->words[1] = isp;
    picture->words[2] = tsp;
    picture->colour = colour;

    // The header as the chip takes it, with the texture binding.
    const DrawHeaderBits* bits = draw_header_bits();
    const uint32_t words[4] = {pcw | ((flags & SPRITE_OWN_COLOUR) ? PCW_OFFSET : 0u) | bits->binding_pcw, isp,
                               tsp | bits->binding_tsp, picture->words[3]};
    RenderState state;
    draw_decode_header(&state, list_type, words);
    // Split into alpha, red, green, blue order, each from 0 to 1: 0x80FFFFFF gives an alpha of 128
    // / 255, about 0.502.
    const float face[4] = {float(colour >> 24) / 255.0f, float((colour >> 16) & 0xFF) / 255.0f,
                           float((colour >> 8) & 0xFF) / 255.0f, float(colour & 0xFF) / 255.0f};
    draw_set_face_colours(uint32_t(list_type), face, nullptr);

    float u0 = request->u0, v0 = request->v0, u1 = request->u1, v1 = request->v1;
    if (flags & SPRITE_FLIP_U) {
        u0 = 1.0f - u0;
        u1 = 1.0f - u1;
    }
    // v is turned over unless the flag asks to keep it: 0 to 0.25 becomes 1 to 0.75. This has to
    // precede the cut, so that the final values are the ones shortened.
    if (!(flags & SPRITE_KEEP_V)) {
        v0 = 1.0f - v0;
        v1 = 1.0f - v1;
    }
    u0 = cut_uv(u0);
    v0 = cut_uv(v0);
    u1 = cut_uv(u1);
    v1 = cut_uv(v1);
    // The corners run round the rectangle, but the quad is wanted in zigzag order, so corners 3
    // and 2 change places. The texture coordinates follow the same order.
    const CaptureVertex quad[4] = {
        {x[0], y[0], inverse_depth, u0, v0, colour, 0},
        {x[1], y[1], inverse_depth, u1, v0, colour, 0},
        {x[3], y[3], inverse_depth, u0, v1, colour, 0},
        {x[2], y[2], inverse_depth, u1, v1, colour, 0},
    };
    // A header that decodes to no sprite state draws nothing, although the picture's record has
    // already been rewritten.
    if (state.sprite) draw_capture_sprite(&state, quad);
    return 0;
}

// Draws a piece of a picture at its natural size, with the screen shift added to its place as for
// the other items.
int draw_sprite_rect(int32_t picture, const DrawSpriteRect* rect) {
    draw_select_texture_slot(0);
    const float* shift = reinterpret_cast<const float*>(gmem_screen_shift());
    SpriteRequest request = {};
    request.picture = picture;
    request.x = rect->x + shift[0];
    request.y = rect->y + shift[1];
    request.depth = rect->depth;
    // The size is the share of the texture covered: u from 0.25 to 0.75 gives 0.5. Taking the
    // difference as positive lets swapped u or v ends mirror the image without a negative size.
    request.scale_x = rect->u1 > rect->u0 ? rect->u1 - rect->u0 : rect->u0 - rect->u1;
    request.scale_y = rect->v1 > rect->v0 ? rect->v1 - rect->v0 : rect->v0 - rect->v1;
    request.u0 = rect->u0;
    request.v0 = rect->v0;
    request.u1 = rect->u1;
    request.v1 = rect->v1;
    request.turn = 0;
    request.alpha = 1.0f;
    request.list_type = -1;
    request.flags = 5;
    request.colour = rect->colour;
    return draw_sprite(&request);
}
