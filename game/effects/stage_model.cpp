// Drawing an object's model: the matrix from its draw flags, its tint, blend codes and texture
// scroll, the model drawer's variant, and the mode words the HUD's gauges and the title's splash
// set around their one draw.
#include "game/effects/effects_hooks.h"
#include "game/effects/matchobj.h"
#include "game/effects/stage.h"
#include "draw/clipper.h"
#include "draw/draw2d.h"
#include "draw/front_end.h"
#include "draw/gauge.h"
#include "draw/matrix.h"
#include "draw/model.h"
#include "draw/renderer.h"
#include "runtime/gmem.h"
#include "runtime/gmem_ref.h"
#include "runtime/records.h"
#include "base/log.h"
#include "base/run_words.h"
#include <string.h>

namespace {

// Object.draw_flags as read here.
enum : uint32_t {
    DRAW_PLACE = 0x0001,
    DRAW_TURN_X = 0x0002,
    DRAW_TURN_Y = 0x0004,
    DRAW_TURN_Z = 0x0008,
    DRAW_SCALE = 0x0010,
    DRAW_FADE = 0x0020,
    DRAW_BLEND = 0x0040,
    DRAW_FACE_X = 0x0080,
    DRAW_FACE_Y = 0x0100,
    DRAW_TINT = 0x0400,
    DRAW_CAMERA_SPACE = 0x0800,
    DRAW_OWN_MATRIX = 0x1000,
    DRAW_LIT = 0x2000,
    DRAW_TEXTURE_SCROLL = 0x4000,
};

enum : int32_t {
    FAR_LIST = 7, // objects of list 7 stand ten times as far
    FAR_FACTOR = 10,
    SPLASH_UNDER = 1,
    SPLASH_HIDDEN = 2,
    BLEND_SOURCE = 4, // the drawer's ordinary blend codes
    BLEND_DESTINATION = 5,
    GAUGE_FRAME = 14,        // the HUD's routines: the gauge frame,
    GAUGE_LAMPS = 297,       // groove 4's stock lamps (circles),
    GAUGE_SECOND_PART = 298, // and the fills: 290, 292, 294, 296, 300, and 298's first piece
    NO_GROOVE = 255,
};

enum : uint32_t {
    MODEL_DEPTH = 16,   // the model's depth offset (a float)
    MODEL_RECORDS = 24, // its first strip record
    RECORD_HEADER = 80,
    RECORD_TSP = 8,
    RECORD_LENGTH = 76,
    TSP_CLEARED = 0x8000 | 0x10000, // cleared in every record before a texture scroll
    STRIP_ALL_ENTRIES = 0x10,       // the strip's count is its entries (else 3 x count)
    FULL_VERTEX = 32,
    SHORT_ENTRY = 8,
    VERTEX_U = 24,
    VERTEX_V = 28,
};

// The floats the saved-coordinate list holds: its own room, up to the palette table that
// follows it.
int32_t model_list_floats(void) {
    return int32_t((gmem_palette_table() - gmem_model_list()) / 4);
}

// The model-vertex walk's state (gmem_model_transform).
struct ModelWalk {
    uint8_t* entry;
    uint8_t* next;
    int32_t inside;
    int32_t limit;
    int32_t counted;
};

ModelWalk* walk(void) {
    return reinterpret_cast<ModelWalk*>(gmem_model_transform());
}

int32_t word_at(const uint8_t* p) {
    int32_t w;
    memcpy(&w, p, 4);
    return w;
}
float float_at(const uint8_t* p) {
    float f;
    memcpy(&f, p, 4);
    return f;
}

BinaryAngle degrees(float d) {
    return BinaryAngle(draw_float_to_int(d * 65536.0f / 360.0f + 0.5f));
}

// The end of the place that holds the model: its load spot, the block or the constant image;
// null for a model in none of them.
const uint8_t* model_area_end(const uint8_t* model) {
    const int spot = gmem_spot_of(model);
    if (spot >= 0) return gmem_base() + gmem_load_spots[spot].place + gmem_load_spots[spot].size;
    if (gmem_holds(model, 1)) return gmem_base() + GMEM_COMMITTED;
    const uint8_t* image = gmem_const_image();
    if (model >= image && model < image + GREF_CONST_IMAGE_SIZE) return image + GREF_CONST_IMAGE_SIZE;
    return nullptr;
}

// The fighter an object names (Object.namer), when it is one of the two.
const FighterView* named_fighter(const ObjectView* o) {
    for (int side = 0; side < 2; ++side)
        if (o->namer == gmem_fighter(side)) return view(reinterpret_cast<const Fighter*>(gmem_fighter(side)));
    return nullptr;
}

// The HUD's side and groove hints of an object: -1 for the left side (side 0 or no fighter), +1
// for the right; the fighter's groove as the mesh drawer's byte, 255 without a fighter.
int32_t hint_side(const FighterView* f) {
    return f && f->side ? 1 : -1;
}
int32_t hint_groove(const FighterView* f) {
    return f ? int32_t(uint8_t(f->groove)) : int32_t(NO_GROOVE);
}

int gauge_fill(const ObjectView* o) {
    switch (o->routine) {
    case 290:
    case 292:
    case 294:
    case 296:
    case 300:
        return 1;
    case GAUGE_SECOND_PART:
        return o->number == 0;
    default:
        return 0;
    }
}

void log_once(int* logged, const char* text) {
    if (!(*logged)++) log_line("%s", text);
}

// The texture scroll's first half: the strip records' two TSP bits cleared, and every full
// vertex's (u, v) saved and moved by the object's scroll. The saved list holds
// model_list_floats() / 2 vertices: those beyond it are left as they are (logged once).
void scroll_texture(const ObjectView* o, const uint8_t* end) {
    uint8_t* model = const_cast<uint8_t*>(o->model);
    int32_t count = 0;
    memcpy(gmem_model_count(), &count, 4);
    for (uint8_t* record = model + MODEL_RECORDS;;) {
        if (record + RECORD_HEADER > end || word_at(record) == 0) break;
        uint32_t tsp;
        memcpy(&tsp, record + RECORD_TSP, 4);
        tsp &= ~TSP_CLEARED;
        memcpy(record + RECORD_TSP, &tsp, 4);
        const uint32_t length = uint32_t(word_at(record + RECORD_LENGTH));
        if (length > uint64_t(end - record) - RECORD_HEADER) break;
        record += RECORD_HEADER + length;
    }
    ModelWalk* w = walk();
    *w = ModelWalk{nullptr, model + MODEL_RECORDS, 0, 0, 0};
    float* saved = reinterpret_cast<float*>(gmem_model_list());
    while (stage_model_next_vertex(end) == 0) {
        if (count + 2 > model_list_floats()) {
            static int logged;
            log_once(&logged,
                     "models: a texture-scrolled model with more vertices than the saved list holds; "
                     "the rest not scrolled");
            break;
        }
        uint8_t* vertex = w->entry;
        const float u = float_at(vertex + VERTEX_U), v = float_at(vertex + VERTEX_V);
        saved[count] = u;
        saved[count + 1] = v;
        count += 2;
        const float new_u = u + o->scroll_u, new_v = v - o->scroll_v;
        uint32_t v_bits;
        memcpy(&v_bits, &new_v, 4);
        v_bits |= 1;
        memcpy(vertex + VERTEX_U, &new_u, 4);
        memcpy(vertex + VERTEX_V, &v_bits, 4);
    }
    memcpy(gmem_model_count(), &count, 4);
}

// The plain drawer with the HUD's and the splash's mode words for this one draw.
void draw_plain(const ObjectView* o, int splash) {
    const FighterView* f = named_fighter(o);
    DrawMeshModes& modes = draw_mesh_modes;
    if (splash == SPLASH_UNDER) modes.shadow_receiver = paint_plain_texture(0);
    const int hints = (port_switches & SWITCH_HUD_HINTS) != 0;
    const int frame = hints && o->routine == GAUGE_FRAME;
    if (frame) {
        modes.collect_mode = hint_side(f);
        modes.collect_groove = hint_groove(f);
    }
    if (hints && o->routine == GAUGE_LAMPS) modes.circle_mode = 1;
    if (hints && gauge_fill(o)) {
        modes.quad_mode = hint_side(f);
        modes.quad_groove = hint_groove(f);
    }
    draw_model(o->model);
    if (frame) draw_gauge_align();
    if (splash == SPLASH_UNDER) effects_hooks.title_draw_splash();
    modes = DrawMeshModes{};
}

} // namespace

void stage_set_model_tint(const Object* object) {
    const ObjectView* o = view(object);
    if (o->draw_flags & DRAW_TINT)
        draw_set_model_tint(o->colour[1], o->colour[2], o->colour[3]);
    else
        draw_set_model_tint(1.0f, 1.0f, 1.0f);
}

int stage_model_next_vertex(const uint8_t* end) {
    ModelWalk* w = walk();
    for (;;) {
        if (!w->inside) {
            if (!w->next || w->next + 4 > end) break;
            const int32_t first = word_at(w->next);
            if (first == 0) return -1;
            if (first < 0) w->next += RECORD_HEADER;
            if (w->next + 8 > end) break;
            const uint32_t flags = uint32_t(word_at(w->next)), count = uint32_t(word_at(w->next + 4));
            w->next += 8;
            const uint64_t limit = (flags & STRIP_ALL_ENTRIES) ? count : uint64_t(count) * 3;
            if (limit == 0) continue;
            w->limit = limit > 0x7FFFFFFF ? 0x7FFFFFFF : int32_t(limit);
            w->inside = 1;
            w->counted = 0;
        }
        if (w->next + 4 > end) break;
        ++w->counted;
        w->entry = w->next;
        const int vertex = word_at(w->next) & 1;
        const uint32_t size = vertex ? FULL_VERTEX : SHORT_ENTRY;
        if (w->next + size > end) break;
        w->next += size;
        if (w->counted >= w->limit) w->inside = 0;
        if (vertex) return 0;
    }
    static int logged;
    log_once(&logged, "models: a model's strips run to the end of its place without their zero record");
    w->inside = 0;
    return -1;
}

void stage_model_scroll_back(const Object* object) {
    const ObjectView* o = view(object);
    uint8_t* model = const_cast<uint8_t*>(o->model);
    const uint8_t* end = model ? model_area_end(model) : nullptr;
    if (!end) return;
    int32_t count;
    memcpy(&count, gmem_model_count(), 4);
    if (count < 0 || count > model_list_floats()) count = 0;
    const float* saved = reinterpret_cast<const float*>(gmem_model_list());
    ModelWalk* w = walk();
    *w = ModelWalk{nullptr, model + MODEL_RECORDS, 0, 0, 0};
    for (int32_t i = 0; i + 2 <= count && stage_model_next_vertex(end) == 0; i += 2) {
        memcpy(w->entry + VERTEX_U, &saved[i], 4);
        memcpy(w->entry + VERTEX_V, &saved[i + 1], 4);
    }
}

int stage_draw_model(Object* object, int32_t list) {
    ObjectView* o = view(object);
    const uint8_t* model = o->model;
    const uint8_t* end = model ? model_area_end(model) : nullptr;
    if (!end || model + MODEL_RECORDS > end) {
        static int logged;
        log_once(&logged, "models: an object's model outside the game's data; not drawn");
        return 0;
    }
    const int splash = effects_hooks.title_splash_kind(object);
    if (splash == SPLASH_HIDDEN) return 0;
    const uint32_t flags = o->draw_flags;

    const Camera* camera = nullptr;
    if (flags & (DRAW_CAMERA_SPACE | DRAW_FACE_X | DRAW_FACE_Y)) {
        camera = matchobj_camera(o->camera);
        if (!camera) {
            static int logged;
            log_once(&logged, "models: an object names no camera; drawn as if at the camera's place");
        }
    }
    const float eye[3] = {camera ? camera->position[0] : 0.0f, camera ? camera->position[1] : 0.0f,
                          camera ? camera->position[2] : 0.0f};

    draw_matrix_push(nullptr);
    const float* own = o->matrix;
    if ((flags & DRAW_OWN_MATRIX) && own && gmem_holds_data(own, 64)) {
        draw_matrix_load(own);
    } else {
        if (flags & DRAW_OWN_MATRIX) {
            static int logged;
            log_once(&logged, "models: an object's own matrix outside the game's data; the identity taken");
        }
        draw_matrix_identity();
    }

    if (flags & DRAW_CAMERA_SPACE) {
        float p[3] = {0.0f, 0.0f, 0.0f};
        if (flags & DRAW_PLACE) {
            p[0] = o->x;
            p[1] = o->y;
            p[2] = o->z;
        }
        const float d = o->z + float_at(model + MODEL_DEPTH);
        p[0] += d * eye[0];
        p[1] += d * eye[1];
        draw_matrix_translate(p[0], p[1], p[2]);
    } else if (flags & DRAW_PLACE) {
        const float k = list == FAR_LIST ? float(FAR_FACTOR) : 1.0f;
        draw_matrix_translate(o->x * k, o->y * k, o->z * k);
    }
    if (flags & DRAW_FACE_Y) draw_matrix_rotate_y(gmath_atan((eye[0] - o->x) / (eye[2] - o->z)));
    if (flags & DRAW_FACE_X) draw_matrix_rotate_x(gmath_atan(-(eye[1] - o->y) / (eye[2] - o->z)));
    if (flags & DRAW_TURN_Z) draw_matrix_rotate_z(degrees(o->rotation[2]));
    if (flags & DRAW_TURN_Y) draw_matrix_rotate_y(degrees(o->rotation[1]));
    if (flags & DRAW_TURN_X) draw_matrix_rotate_x(degrees(o->rotation[0]));
    draw_matrix_store(o->drawn_matrix);
    if (flags & DRAW_SCALE) {
        draw_matrix_scale(o->scale[0], o->scale[1], o->scale[2]);
        float largest = o->scale[2];
        if (o->scale[1] > largest) largest = o->scale[1];
        if (o->scale[0] > largest) largest = o->scale[0];
        draw_set_model_scale(largest);
    }
    stage_set_model_tint(object);
    if (flags & DRAW_TEXTURE_SCROLL) scroll_texture(o, end);
    if (flags & DRAW_BLEND) draw_set_blend_mode(o->blend_source, o->blend_destination);

    const float alpha = o->colour[0];
    if (flags & DRAW_CAMERA_SPACE) {
        if (flags & DRAW_FADE)
            draw_model_camera_faded(model, alpha);
        else
            draw_model_camera(model);
    } else if (flags & DRAW_LIT) {
        if (flags & DRAW_FADE)
            draw_model_lit_faded(model, alpha);
        else
            draw_model_lit(model);
    } else if (flags & DRAW_FADE) {
        draw_model_faded(model, alpha);
    } else {
        draw_plain(o, splash);
    }

    if (flags & DRAW_BLEND) draw_set_blend_mode(BLEND_SOURCE, BLEND_DESTINATION);
    if (flags & DRAW_TEXTURE_SCROLL) stage_model_scroll_back(object);
    draw_matrix_pop(1);
    return 1;
}
