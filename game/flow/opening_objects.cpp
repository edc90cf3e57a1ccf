// The opening's objects (kinds 26 to 31, one kind a scene): each is one picture or model that the
// 3D drawer shows with its place, scale, turns, tint, alpha, blend and texture scroll; these
// routines only move those values along key tracks of the game's static tables. Clock tracks
// run on the opening clock and end at 999999999; frame tracks on a frame count and end at 9999
// (kinds 27-30) or -1 (kind 31, whose count is the title scene's frames, screen word 2). A
// table "by item" (or by kind, by value) is a table of host pointers to key lists, one an
// index; every list is read only inside the static table that holds it, and a list without its
// end mark ends at its table's end. Main thread (the game's fiber), once a frame.
#include "game/flow/flow.h"
#include "game/flow/flow_views.h"
#include "game/flow/opening.h"
#include "game/flow/scene.h"
#include "game/flow/screens.h"
#include "runtime/game_tables.h"
#include "runtime/gmem.h"
#include "runtime/objects.h"
#include "runtime/records.h"
#include <string.h>

namespace {

enum : uint32_t {
    F_PLACE = 0x1,
    F_TURN_X = 0x2,
    F_TURN_Y = 0x4,
    F_TURN_Z = 0x8,
    F_SCALE = 0x10,
    F_ALPHA = 0x20,
    F_BLEND = 0x40,
    F_FACE = 0x100,
    F_TINT = 0x400,
    F_SCROLL = 0x4000,
    MAX_KEYS = 255, // key indices live in a byte
};

// PASSED: a stepped track took a passed key's own values this frame.
enum Track { WAITING, STARTED, RUNNING, PASSED, ENDED };

// A key list: rows of width 32-bit words (a time, then values), end the list's end mark.
struct Keys {
    const uint8_t* p;
    uint32_t rows; // rows inside the table that holds the list
    uint32_t width;
    uint32_t end;
};

int g_logged_end, g_logged_type;

GameStateView* game(void) {
    return flow_game();
}

Keys keys_at(const uint8_t* p, uint32_t width, uint32_t end) {
    Keys k = {p, 0, width, end};
    if (p) k.rows = uint32_t(game_table_room(p) / (4 * uint64_t(width)));
    return k;
}

// The list of a pointer table's entry i (none for an entry past the table or a null entry).
Keys keys_by(const uint8_t* table, uint32_t i, uint32_t width, uint32_t end) {
    if (!table || game_table_size(table) < 8 * uint64_t(i + 1)) return keys_at(nullptr, width, end);
    const uint8_t* p;
    memcpy(&p, table + 8 * uint64_t(i), sizeof p);
    return keys_at(p, width, end);
}

uint32_t key_time(const Keys& k, uint32_t i) {
    if (i >= k.rows) {
        if (k.p) scene_log_once(&g_logged_end, "opening: a key list runs to its table's end; ended there");
        return k.end;
    }
    uint32_t v;
    memcpy(&v, k.p + 4 * uint64_t(i) * k.width, 4);
    return v;
}

float key_float(const Keys& k, uint32_t i, uint32_t column) {
    if (i >= k.rows || column >= k.width) return 0.0f;
    float v;
    memcpy(&v, k.p + 4 * (uint64_t(i) * k.width + column), 4);
    return v;
}

// The fraction of the way from row k - 1 to row k at t, the differences as unsigned 32-bit
// numbers; 1 when the rows' times are equal.
float fraction(const Keys& k, uint32_t i, uint32_t t) {
    const uint32_t from = key_time(k, i - 1), span = key_time(k, i) - from;
    return span ? float(uint32_t(t - from)) / float(span) : 1.0f;
}

float clamp01(float f) {
    return f < 0 ? 0 : (f > 1 ? 1 : f);
}

// The first row past t (1 at least): a list's row for the secondary tracks, which keep no key.
uint32_t row_after(const Keys& k, uint32_t t) {
    uint32_t i = 1;
    while (i < MAX_KEYS && key_time(k, i) != k.end && t >= key_time(k, i))
        ++i;
    return i;
}

void free_object(ObjectView* o) {
    o->active = 0;
    obj_free(reinterpret_cast<Object*>(o));
}

// Row i's own columns 1 .. n.
void row_values(const Keys& k, uint32_t i, float* out, uint32_t n) {
    for (uint32_t c = 0; c < n; ++c)
        out[c] = key_float(k, i, c + 1);
}

// Columns 1 .. n kept between their values in rows i - 1 and i (a track clamped between its
// keys).
void clamp_between(const Keys& k, uint32_t i, float* out, uint32_t n) {
    if (i == 0) return;
    for (uint32_t c = 0; c < n; ++c) {
        const float a = key_float(k, i - 1, c + 1), b = key_float(k, i, c + 1);
        const float low = a < b ? a : b, high = a < b ? b : a;
        out[c] = out[c] < low ? low : (out[c] > high ? high : out[c]);
    }
}

// How a track treats its keys: interpolated between them (plain), kept between them (clamped),
// or stepped: on the frame the time passes a key, that key's own values.
enum : int { PLAIN = 0, CLAMPED = 1, STEPPED = 2 };

// The common track rule on the object's own key (Object.opening_key), through the key helpers:
// before the first key's time it waits, invisible; then the first row's values, active, key 1
// and substate 1. Each later frame a plain or clamped track moves its key past every row whose
// time has come (so equal times take the later row) and interpolates columns 1 .. n; a stepped
// track takes the passed row's own values (PASSED) and interpolates only between rows. The object
// is freed once its key reaches the end mark.
Track run_track(ObjectView* o, const Keys& k, uint32_t t, float* out, uint32_t n, int mode) {
    Object* object = reinterpret_cast<Object*>(o);
    if (o->substate == 0) {
        if (!k.rows || key_time(k, 0) == k.end || t < key_time(k, 0)) return WAITING;
        row_values(k, 0, out, n);
        o->opening_key = 1;
        o->substate = 1;
        o->active = 1;
        return STARTED;
    }
    if (o->opening_key == 0) o->opening_key = 1;
    if (mode & STEPPED) {
        // Three columns a call, each from the same key.
        const uint8_t from = o->opening_key;
        int r = 0;
        for (uint32_t c = 0; c < (n ? n : 1); c += 3) {
            o->opening_key = from;
            float v[3];
            r = opening_key_step(object, k.p, k.width, 1 + c, v, t, k.end);
            for (uint32_t j = 0; j < 3 && c + j < n; ++j)
                out[c + j] = v[j];
        }
        if (r == 2 || key_time(k, o->opening_key) == k.end) {
            free_object(o);
            return ENDED;
        }
        if (r == 0 && (mode & CLAMPED)) clamp_between(k, o->opening_key, out, n);
        return r ? PASSED : RUNNING;
    }
    for (;;) {
        const uint8_t before = o->opening_key;
        if (opening_frame_key_advance(object, k.p, k.width, t, k.end)) return ENDED;
        if (o->opening_key == before) break;
    }
    for (uint32_t c = 0; c < n; ++c)
        out[c] = opening_key_value(object, k.p, k.width, c + 1, t);
    if (mode & CLAMPED) clamp_between(k, o->opening_key, out, n);
    return RUNNING;
}

// A secondary track (no key of its own): columns 1 .. n at t from the row the time has reached,
// the last row's held at the end.
void secondary(const Keys& k, uint32_t t, float* out, uint32_t n, int mode) {
    if (!k.rows) return;
    const uint32_t i = row_after(k, t);
    if (key_time(k, i) == k.end) {
        row_values(k, i - 1, out, n);
        return;
    }
    for (uint32_t c = 0; c < n; c += 3) {
        float v[3];
        opening_key_triple(k.p, k.width, i, 1 + c, v, t);
        for (uint32_t j = 0; j < 3 && c + j < n; ++j)
            out[c + j] = v[j];
    }
    if (mode & CLAMPED) clamp_between(k, i, out, n);
}

// Point k - 1 to point k of a list of (x, y, z) points by the times of a key list.
void path_point(const uint8_t* points, const Keys& k, uint32_t i, uint32_t t, float out[3]) {
    const Keys p = keys_at(points, 3, 0);
    if (!p.rows) return;
    if (i == 0 || key_time(k, i) == k.end) {
        const uint32_t at = i == 0 ? 0 : i - 1;
        for (int c = 0; c < 3; ++c)
            out[c] = key_float(p, at, uint32_t(c));
        return;
    }
    const float f = fraction(k, i, t);
    for (int c = 0; c < 3; ++c) {
        const float a = key_float(p, i - 1, uint32_t(c)), b = key_float(p, i, uint32_t(c));
        out[c] = a + (b - a) * f;
    }
}

// The place along a list of points by the object's key (opening_key_point); on the frame a stepped
// track passed a key, that key's own point.
void key_point(ObjectView* o, const uint8_t* points, const Keys& k, Track r, uint32_t t, float out[3]) {
    const uint32_t at = r == PASSED ? key_time(k, uint32_t(o->opening_key) - 1) : t;
    opening_key_point(reinterpret_cast<Object*>(o), points, k.p, k.width, at, out);
}

const uint8_t* pointer_of(const uint8_t* table, uint32_t i) {
    if (!table || game_table_size(table) < 8 * uint64_t(i + 1)) return nullptr;
    const uint8_t* p;
    memcpy(&p, table + 8 * uint64_t(i), sizeof p);
    return p;
}

// Row i of a table of (x, y, z) rows; 0 when the table has no such row.
int row3(const uint8_t* table, uint32_t i, float out[3]) {
    if (!table || game_table_size(table) < 12 * uint64_t(i + 1)) return 0;
    memcpy(out, table + 12 * uint64_t(i), 12);
    return 1;
}

void place(ObjectView* o, float x, float y, float z) {
    o->x = x;
    o->y = y;
    o->z = z;
    o->draw_flags |= F_PLACE;
}
void place3(ObjectView* o, const float p[3], float k = 1.0f) {
    place(o, p[0] * k, p[1] * k, p[2] * k);
}
void scale3(ObjectView* o, float x, float y, float z) {
    o->scale[0] = x;
    o->scale[1] = y;
    o->scale[2] = z;
    o->draw_flags |= F_SCALE;
}
void scale(ObjectView* o, float s) {
    scale3(o, s, s, s);
}
void tint(ObjectView* o, float r, float g, float b) {
    o->colour[1] = r;
    o->colour[2] = g;
    o->colour[3] = b;
    o->draw_flags |= F_TINT;
}
void grey(ObjectView* o, float v) {
    tint(o, v, v, v);
}
void alpha(ObjectView* o, float a) {
    o->colour[0] = a;
    o->draw_flags |= F_ALPHA;
}
void set_picture(ObjectView* o, int32_t picture) {
    o->opening_model = uint8_t(picture);
    o->picture = uint16_t(picture);
    o->model = scene_picture_model(gmem_system_picture_refs(), picture);
}

// A base place: the picture's own model place (three floats at its model's start) overwritten,
// where the model lies in the game memory.
void base_place(ObjectView* o, const uint8_t* table, uint32_t i) {
    float p[3];
    if (!row3(table, i, p)) return;
    uint8_t* model = const_cast<uint8_t*>(o->model);
    if (model && gmem_holds(model, 12)) memcpy(model, p, 12);
}

void model_place(const ObjectView* o, float out[3]) {
    out[0] = out[1] = out[2] = 0;
    if (o->model && gmem_holds_data(o->model, 12)) memcpy(out, o->model, 12);
}

// An object shown at once (the backdrops and still pieces): substate 0 starts it.
int start_now(ObjectView* o) {
    if (o->substate != 0) return 0;
    o->substate = 1;
    o->active = 1;
    return 1;
}

// The turn of the title scene's turning pieces: 36 degrees at the start, then 0.6 less a
// frame, kept above 360.
void title_turn(ObjectView* o, int starting) {
    o->draw_flags |= F_TURN_Y;
    if (starting) {
        o->rotation[1] = 36;
        return;
    }
    o->rotation[1] -= 0.6f;
    for (int i = 0; i < 4 && !(o->rotation[1] > 360); ++i)
        o->rotation[1] += 360;
}

// The table scroll of kind 27 type 7 (kind 2's) and the pieces that scroll as it: from the 7th
// frame u, v from row ((frame - 6) / 3) mod 8 of a table of (u, v) rows.
void table_scroll(ObjectView* o, const uint8_t* table, int32_t frame) {
    if (frame < 7) return;
    const uint32_t row = uint32_t((frame - 6) / 3) % 8;
    if (!table || game_table_size(table) < 8 * uint64_t(row + 1)) return;
    memcpy(&o->scroll_u, table + 8 * row, 4);
    memcpy(&o->scroll_v, table + 8 * row + 4, 4);
    o->draw_flags |= F_SCROLL;
}

int overseas(void) {
    return game()->overseas_version == 1;
}

// The start place, kept in Object.change, to which later offsets add.
void keep_start(ObjectView* o) {
    o->change[0] = o->x;
    o->change[1] = o->y;
    o->change[2] = o->z;
}

uint32_t frame_count(ObjectView* o) {
    return uint32_t(uint16_t(o->timer));
}
void tick(ObjectView* o) {
    ++o->timer;
}

// ---------------------------------------------------------------- kind 26 (scene 1)

void k26_brightness(ObjectView* o) {
    float v[1];
    const Track r = run_track(o, keys_by(game_table_opening_values_1(), o->item, 2, OPENING_CLOCK_END),
                              opening_clock(), v, 1, 0);
    if (r == WAITING || r == ENDED) return;
    if (r == STARTED) {
        scale(o, 10);
        o->draw_flags |= F_TINT | F_SCALE;
        if (o->item == 2) place(o, 0, 24, 3800);
    }
    grey(o, v[0]);
    if (o->item == 1) {
        float turn = float(opening_clock()) * 0.000003f - 30;
        o->rotation[1] = turn < 0 ? turn : 0;
        o->draw_flags |= F_TURN_Y;
    }
}

void k26_scaled(ObjectView* o) {
    const uint32_t width = o->number == 1 ? 2 : 3, t = opening_clock();
    const Keys keys = keys_by(game_table_opening_keys_1(), o->item, width, OPENING_CLOCK_END);
    float v[2] = {1, 1};
    const Track r = run_track(o, keys, t, v, width - 1, 0);
    if (r == WAITING || r == ENDED) return;
    if (r == STARTED) {
        base_place(o, game_table_opening_places_1(), o->item);
        int16_t timer;
        memcpy(&timer, keys.p + 4, 2);
        o->timer = timer;
        float turn[3];
        if (o->kind != 0 && row3(game_table_opening_turns_1(), o->kind, turn)) {
            memcpy(o->rotation, turn, 12);
            o->draw_flags |= F_TURN_X | F_TURN_Y | F_TURN_Z;
        }
    }
    if (o->number == 1)
        scale3(o, 10, v[0] * 10, 10);
    else
        scale3(o, v[0] * 10, v[1] * 10, 10);
    if (o->number == 2 && o->opening_values[0]) {
        float p[3] = {0, 0, 0};
        key_point(o, pointer_of(game_table_opening_paths_1(), uint32_t(o->opening_values[0])), keys, r, t, p);
        place3(o, p, 10);
    }
}

// Alpha 0 until the key list's third word, then full: each frame 1 / (timer - clock at the
// start) more, the difference as an unsigned number (a zero difference gives full alpha at
// once).
void k26_reveal(ObjectView* o) {
    const Keys keys = keys_by(game_table_opening_keys_1(), o->item, 3, OPENING_CLOCK_END);
    const uint32_t t = opening_clock();
    if (!keys.rows) return;
    uint32_t third;
    memcpy(&third, keys.p + 8, 4);
    if (o->substate == 0) {
        if (key_time(keys, 0) == keys.end || t < key_time(keys, 0)) return;
        float p[3];
        if (row3(game_table_opening_places_1(), o->item, p)) place3(o, p);
        o->timer = int16_t(third & 0xFFFF);
        const uint32_t span = uint32_t(int32_t(o->timer)) - t;
        o->speed[0] = span ? 1.0f / float(span) : 1.0f;
        alpha(o, 0);
        o->substate = 1;
        o->active = 1;
    }
    if (t < third) {
        o->colour[0] += o->speed[0];
        if (o->colour[0] > 1) o->colour[0] = 1;
    } else {
        o->colour[0] = 1;
        o->draw_flags &= ~F_ALPHA;
    }
}

void k26_path(ObjectView* o) {
    const uint32_t t = opening_clock();
    const Keys keys = keys_by(game_table_opening_keys_1(), o->item, 2, OPENING_CLOCK_END);
    float v[1];
    const Track r = run_track(o, keys, t, v, 1, 0);
    if (r == WAITING || r == ENDED) return;
    float p[3] = {0, 0, 0};
    key_point(o, pointer_of(game_table_opening_paths_1(), uint32_t(o->opening_values[0])), keys, r, t, p);
    place3(o, p);
    scale3(o, 1, v[0], o->number == 5 ? v[0] : 1);
    const Keys fades =
        keys_by(game_table_opening_fades_1(), uint32_t(o->opening_values[1]), 1, OPENING_CLOCK_END);
    const uint32_t from = key_time(fades, 0), span = key_time(fades, 2) - from;
    alpha(o, t < from ? 0 : (span ? clamp01(float(t - from) / float(span)) : 1));
}

void k26_fade(ObjectView* o) {
    float v[1];
    const Track r = run_track(o, keys_by(game_table_opening_values_1(), o->item, 2, OPENING_CLOCK_END),
                              opening_clock(), v, 1, 0);
    if (r == WAITING || r == ENDED) return;
    if (r == STARTED) {
        if (o->item == 1) o->rotation[1] = -30;
        if (o->item == 2) {
            if (o->layer == 0) {
                place(o, 0, 24, 3800);
                scale(o, 10);
            } else {
                place(o, 0, 2.4f, 380);
            }
        }
    }
    alpha(o, v[0]);
    if (o->item == 1) {
        o->draw_flags |= F_TURN_Y;
        if (r != STARTED) o->rotation[1] += 0.045941807f;
        if (o->rotation[1] > 0) o->rotation[1] = 0;
    }
}

// ---------------------------------------------------------------- kind 27 (scene 2)

void backdrop(ObjectView* o, float x, float y, float z) {
    if (!start_now(o)) return;
    place(o, x, y, z);
    scale(o, 10);
}

void k27_backdrop(ObjectView* o) {
    backdrop(o, 0, 0, -60000);
}

// Item 0's rise by key index: opening_heights_2 holds one value, which every key holds (0 keeps
// the piece at its base height).
float k27_rise(void) {
    const uint8_t* table = game_table_opening_heights_2();
    if (game_table_size(table) < 4) return 0;
    float v;
    memcpy(&v, table, 4);
    return v;
}

void k27_bright(ObjectView* o) {
    float v[1];
    const Track r = run_track(o, keys_by(game_table_opening_values_2(), o->item, 2, OPENING_CLOCK_END),
                              opening_clock(), v, 1, 0);
    if (r == WAITING || r == ENDED) return;
    if (r == STARTED) base_place(o, game_table_opening_places_2(), o->item >= 56 ? o->item - 56u : o->item);
    grey(o, v[0]);
    if (o->item == 0) place(o, 0, k27_rise(), 0);
    float s[4] = {1, 1, 1, 0};
    secondary(keys_by(game_table_opening_sizes_2(), o->kind, 5, OPENING_FRAME_END), frame_count(o), s, 4, 0);
    scale3(o, s[0], s[1], s[2]);
    o->rotation[1] = s[3];
    o->draw_flags |= F_TURN_Y;
    tick(o);
}

void k27_along(ObjectView* o) {
    const uint32_t t = opening_clock();
    const Keys keys = keys_by(game_table_opening_values_2(), o->item, 2, OPENING_CLOCK_END);
    float v[1];
    // Type 6 steps through its keys, its scale kept between them.
    const Track r = run_track(o, keys, t, v, 1, o->number == 6 ? STEPPED | CLAMPED : PLAIN);
    if (r == WAITING || r == ENDED) return;
    if (r == STARTED && o->number == 2) base_place(o, game_table_opening_places_2(), o->item);
    float p[3] = {0, 0, 0};
    key_point(o, pointer_of(game_table_opening_paths_2(), o->kind), keys, r, t, p);
    place3(o, p);
    if (o->number == 2) {
        scale(o, 10);
        return;
    }
    if (o->number == 6) {
        scale3(o, 1, v[0], 1);
        return;
    }
    // Type 3: turned about y by the keys, 90 about x; full alpha for 120 frames, then fading.
    o->rotation[0] = 90;
    o->rotation[1] = v[0];
    o->draw_flags |= F_TURN_X | F_TURN_Y;
    tick(o);
    if (r == STARTED) alpha(o, 1);
    if (frame_count(o) > 120) {
        o->colour[0] -= 0.025f;
        if (o->colour[0] <= 0) free_object(o);
    }
}

void k27_sized(ObjectView* o) {
    const uint32_t t = opening_clock();
    const Keys keys = keys_by(game_table_opening_sizes_2(), o->item, 5, OPENING_CLOCK_END);
    float v[4];
    // Type 4 steps through its keys; type 5's scale is kept between them.
    const Track r = run_track(o, keys, t, v, 4, o->number == 5 ? CLAMPED : STEPPED);
    if (r == WAITING || r == ENDED) return;
    scale3(o, v[0], v[1], v[2]);
    if (o->number == 5) {
        if (r == STARTED) {
            float p[3];
            if (row3(game_table_opening_places_2(), o->kind, p)) place3(o, p);
            o->rotation[1] = v[3];
            o->draw_flags |= F_TURN_Y;
        }
        return;
    }
    float p[3] = {0, 0, 0};
    key_point(o, pointer_of(game_table_opening_paths_2(), o->kind), keys, r, t, p);
    place3(o, p);
    const uint16_t pic = o->picture;
    if (pic == 39 || pic == 40 || pic == 45 || pic == 46) {
        o->draw_flags |= F_FACE;
    } else {
        o->rotation[1] = v[3];
        o->draw_flags |= F_TURN_Y;
    }
}

void k27_lift(ObjectView* o) {
    float v[4];
    const Track r = run_track(o, keys_by(game_table_opening_lifts_2(), o->kind, 5, OPENING_FRAME_END),
                              frame_count(o), v, 4, 0);
    tick(o);
    if (r == WAITING || r == ENDED) return;
    scale3(o, v[0], v[1], v[2]);
    place(o, 0, v[3], 0);
    const int32_t frame = int32_t(frame_count(o));
    if (o->kind == 1 && frame > 4) {
        o->scroll_u = 0.375f;
        o->draw_flags |= F_SCROLL;
    }
    if (o->kind == 2) table_scroll(o, game_table_opening_scrolls_2(), frame);
}

// ---------------------------------------------------------------- kind 28 (scene 3)

void k28_backdrop(ObjectView* o) {
    backdrop(o, 0, 0, -35000);
}

void k28_along(ObjectView* o) {
    const uint32_t t = opening_clock();
    const Keys keys = keys_by(game_table_opening_values_3(), o->item, 1, OPENING_CLOCK_END);
    const Track r = run_track(o, keys, t, nullptr, 0, 0);
    if (r == WAITING || r == ENDED) return;
    const uint8_t* points = pointer_of(game_table_opening_paths_3(), o->kind);
    float p[3] = {0, 0, 0};
    if (o->number == 1)
        key_point(o, points, keys, r, t, p);
    else
        path_point(points, keys, 0, t, p); // type 2 stays at the list's first point
    place3(o, p);
    scale(o, 10);
    if (o->number == 1 && (o->opening_values[0] == 1 || o->opening_values[0] == 2)) {
        o->rotation[0] = o->opening_values[0] == 1 ? 90.0f : -90.0f;
        o->draw_flags |= F_TURN_X;
    }
}

void k28_scroll(ObjectView* o) {
    const uint32_t t = opening_clock();
    const Keys keys = keys_by(game_table_opening_scrolls_3(), o->item, 3, OPENING_CLOCK_END);
    float v[2];
    const Track r = run_track(o, keys, t, v, 2, 0);
    if (r == WAITING || r == ENDED) return;
    o->scroll_u = v[0];
    if (!o->opening_values[2]) {
        float c[2] = {v[0], v[1]};
        secondary(keys, t, c, 2, 1); // v is clamped between its keys
        o->scroll_v = c[1];
    }
    o->draw_flags |= F_SCROLL;
    float p[3] = {0, 0, 0};
    if (o->number == 3) {
        if (r == STARTED && row3(game_table_opening_places_3(), o->item, p)) place3(o, p);
    } else {
        secondary(keys_by(game_table_opening_moves_3(), o->kind, 4, OPENING_CLOCK_END), t, p, 3, 0);
        place3(o, p);
    }
}

// ---------------------------------------------------------------- kind 29 (scene 4)

void k29_backdrop(ObjectView* o) {
    backdrop(o, 0, -10, -17000);
}

void k29_tilt(ObjectView* o) {
    float v[4];
    const Track r = run_track(o, keys_at(game_table_opening_tilts_4(), 5, OPENING_CLOCK_END), opening_clock(),
                              v, 4, STEPPED);
    if (r == WAITING || r == ENDED) return;
    o->rotation[0] = v[0];
    o->draw_flags |= F_TURN_X;
    place(o, v[1], v[2], v[3]);
}

void k29_sized(ObjectView* o) {
    float v[3];
    const Track r = run_track(o, keys_by(game_table_opening_sizes_4(), o->item, 4, OPENING_CLOCK_END),
                              opening_clock(), v, 3, STEPPED);
    if (r == WAITING || r == ENDED) return;
    scale3(o, v[0], v[1], v[2]);
    float p[3];
    if (r == STARTED && row3(game_table_opening_place_4(), 0, p)) {
        if (o->kind == 1) p[2] = -30;
        place3(o, p);
    }
}

void k29_moved(ObjectView* o) {
    const uint32_t t = opening_clock();
    float v[3];
    const Track r =
        run_track(o, keys_by(game_table_opening_sizes_4(), o->item, 4, OPENING_CLOCK_END), t, v, 3, STEPPED);
    if (r == WAITING || r == ENDED) return;
    place3(o, v);
    if (o->number == 4 && o->picture != 27) {
        float c[3] = {1, 1, 1};
        secondary(keys_by(game_table_opening_sizes_4(), o->kind, 4, OPENING_CLOCK_END), t, c, 3, 0);
        tint(o, c[0], c[1], c[2]);
    }
}

void k29_path(ObjectView* o) {
    float v[6];
    const Track r = run_track(o, keys_by(game_table_opening_paths_4(), o->item, 7, OPENING_CLOCK_END),
                              opening_clock(), v, 6, STEPPED);
    if (r == WAITING || r == ENDED) return;
    scale3(o, v[0], v[1], v[2]);
    place(o, v[3], v[4], v[5]);
    if (o->number == 5) {
        o->rotation[0] = 15;
        o->draw_flags |= F_TURN_X;
    }
}

// The spawner walks its rows by the clock; the pieces a row makes are a fixed list of the
// game's code that no table here holds, so it makes none, and frees itself at the end mark.
void k29_spawner(ObjectView* o) {
    const Keys keys = keys_at(game_table_opening_spawns_4(), 5, OPENING_FRAME_END);
    Object* object = reinterpret_cast<Object*>(o);
    for (;;) {
        const uint8_t before = o->opening_key;
        if (opening_frame_key_advance(object, keys.p, keys.width, opening_clock(), keys.end)) return;
        if (o->opening_key == before) break;
    }
    if (key_time(keys, o->opening_key) == keys.end || o->opening_key >= MAX_KEYS) free_object(o);
}

// Type 7: frame keys of opening_sizes_4 {frame, sx, sy, sz}; type 8: those of opening_paths_4
// {frame, sx, sy, sz, dx, dy, dz}.
void k29_frames(ObjectView* o) {
    float v[6];
    const int sized = o->number == 7;
    const uint32_t width = sized ? 4 : 7;
    const uint8_t* table = sized ? game_table_opening_sizes_4() : game_table_opening_paths_4();
    const Track r =
        run_track(o, keys_by(table, o->item, width, OPENING_FRAME_END), frame_count(o), v, width - 1, PLAIN);
    tick(o);
    if (r == WAITING || r == ENDED) return;
    scale3(o, v[0], v[1], v[2]);
    if (o->number == 8) {
        float m[3];
        model_place(o, m);
        place(o, (m[0] + v[3]) * 10, (m[1] + v[4]) * 10, (m[2] + v[5]) * 10);
        return;
    }
    o->draw_flags |= F_FACE;
    if (o->picture == 33 || o->picture == 34)
        table_scroll(o, game_table_opening_scrolls_4(), int32_t(frame_count(o)));
}

void k29_depth(ObjectView* o) {
    float v[2];
    const Track r = run_track(o, keys_by(game_table_opening_depths_4(), o->item, 3, OPENING_CLOCK_END),
                              opening_clock(), v, 2, 1);
    if (r == WAITING || r == ENDED) return;
    if (r == STARTED) base_place(o, game_table_opening_places_4(), o->kind);
    scale3(o, 1, 1, v[0]);
    place(o, 0, 0, v[1]);
}

// A flash at its time: item 0 in front, 0.8 growing 0.04 a frame for 5 frames; item 1 behind,
// full tint, 5 frames, then 10 of scale + 0.1 and tint - 0.1; then freed.
void k29_flash(ObjectView* o) {
    if (o->substate == 0) {
        const uint8_t* times = game_table_opening_flashes_4();
        if (game_table_size(times) < 4 * uint64_t(o->kind + 1)) return;
        uint32_t at;
        memcpy(&at, times + 4 * o->kind, 4);
        if (opening_clock() < at) return;
        base_place(o, game_table_opening_places_4(), o->kind);
        if (o->item == 0) {
            place(o, 0, 0, 0.1f);
            scale(o, 0.8f);
        } else {
            place(o, 0, 0, -0.1f);
            scale(o, 1);
            grey(o, 1);
        }
        o->timer = 0;
        o->substate = 1;
        o->active = 1;
        return;
    }
    tick(o);
    const int32_t f = o->timer;
    if (o->item == 0) {
        if (f <= 5) {
            scale(o, o->scale[0] + 0.04f);
            return;
        }
    } else if (f <= 5) {
        return;
    } else if (f <= 15) {
        scale(o, o->scale[0] + 0.1f);
        grey(o, o->colour[1] - 0.1f);
        return;
    }
    free_object(o);
}

// ---------------------------------------------------------------- kind 30 (scene 5)

void k30_still(ObjectView* o) {
    if (start_now(o)) scale(o, 10);
}

Object* make_piece(ObjectView* parent, int32_t list, uint8_t type, uint8_t item, int32_t picture,
                   const float p[3]) {
    Object* object = obj_alloc(nullptr, list, LINK_END);
    if (!object) return nullptr;
    ObjectView* o = view(object);
    o->routine = parent->routine;
    o->number = type;
    o->item = item;
    set_picture(o, picture);
    place3(o, p);
    return object;
}

void k30_spawner(ObjectView* o) {
    const Keys keys = keys_at(game_table_opening_spawns_5(), 4, OPENING_FRAME_END);
    const uint32_t t = opening_clock();
    uint32_t special = 0;
    const uint8_t* moments = game_table_opening_special_moments_5();
    if (game_table_size(moments) >= 4) memcpy(&special, moments, 4);
    // Each row the clock passes makes its two pieces; the key then moves on.
    for (;;) {
        const uint32_t i = o->opening_key;
        if (i >= MAX_KEYS || key_time(keys, i) == keys.end || t < key_time(keys, i)) break;
        const float p[3] = {key_float(keys, i, 1), key_float(keys, i, 2), key_float(keys, i, 3)};
        const int rare = key_time(keys, i) == special;
        make_piece(o, o->layer, 2, 0, rare ? 11 : 48, p);
        make_piece(o, o->layer, 2, 1, rare ? 12 : 49, p);
        if (opening_frame_key_advance(reinterpret_cast<Object*>(o), keys.p, keys.width, t, keys.end)) return;
    }
    if (key_time(keys, o->opening_key) == keys.end || o->opening_key >= MAX_KEYS) free_object(o);
}

void k30_frames(ObjectView* o) {
    const int glow = o->number == 3;
    const Keys keys = glow ? keys_at(game_table_opening_glow_5(), 7, OPENING_FRAME_END)
                           : keys_by(game_table_opening_sizes_5(), o->item, 4, OPENING_FRAME_END);
    float v[6];
    if (o->substate == 0) keep_start(o); // the start place the offsets add to
    const Track r = run_track(o, keys, frame_count(o), v, glow ? 6 : 3, 0);
    tick(o);
    if (r == WAITING || r == ENDED) return;
    scale3(o, v[0], v[1], v[2]);
    o->draw_flags |= F_FACE;
    if (glow) {
        place(o, o->change[0] + v[3], o->change[1] + v[4], o->change[2] + v[5]);
        return;
    }
    if (o->picture == 11 || o->picture == 12)
        table_scroll(o, game_table_opening_scrolls_5(), int32_t(frame_count(o)));
}

void k30_burst(ObjectView* o) {
    if (o->substate == 0) {
        const Keys keys = keys_by(game_table_opening_moments_5(), o->item, 4, OPENING_CLOCK_END);
        if (!keys.rows || opening_clock() < key_time(keys, 0)) return;
        const float p[3] = {key_float(keys, 0, 1), key_float(keys, 0, 2), key_float(keys, 0, 3)};
        for (uint8_t n = 0; n < 5; ++n)
            if (!make_piece(o, 1, 7, n, 6 + n, p)) break;
        place3(o, p);
        scale3(o, 10, 0, 10);
        alpha(o, 1);
        o->timer = 0;
        o->substate = 1;
        o->active = 1;
        return;
    }
    tick(o);
    if (o->timer <= 10) {
        o->scale[1] += 0.7f;
    } else if (o->timer <= 30) {
        o->scale[1] += 0.15f;
        o->colour[0] -= 0.05f;
    } else {
        free_object(o);
    }
}

void k30_tinted(ObjectView* o) {
    const int item0 = o->item == 0;
    float v[3];
    const Track r =
        run_track(o, keys_by(game_table_opening_tints_5(), o->item, item0 ? 4 : 2, OPENING_FRAME_END),
                  frame_count(o), v, item0 ? 3 : 1, 0);
    tick(o);
    if (r == WAITING || r == ENDED) return;
    if (item0) {
        tint(o, v[0], v[1], v[2]);
        o->scroll_u += 1.0f / 512.0f;
        if (!(o->scroll_u < 1)) o->scroll_u -= 1;
        o->draw_flags |= F_SCROLL;
    } else {
        alpha(o, v[0]);
        place(o, 0, -549.5f, 0);
    }
}

void k30_spin(ObjectView* o) {
    float v[3];
    const Track r = run_track(o, keys_by(game_table_opening_spins_5(), o->item, 4, OPENING_CLOCK_END),
                              opening_clock(), v, 3, 0);
    if (r == WAITING || r == ENDED) return;
    place3(o, v);
    o->draw_flags |= F_FACE | F_TURN_Z;
    if (r == STARTED) alpha(o, 1);
    o->rotation[2] += 1.4f;
    tick(o);
    if (o->timer > 40) o->colour[0] -= 0.1f;
    if (o->timer >= 50) free_object(o);
}

void k30_lift(ObjectView* o) {
    float v[2];
    if (o->substate == 0) keep_start(o);
    const Track r = run_track(o, keys_by(game_table_opening_lifts_5(), o->item, 3, OPENING_CLOCK_END),
                              frame_count(o), v, 2, 0);
    tick(o);
    if (r == WAITING || r == ENDED) return;
    alpha(o, v[0]);
    place(o, o->change[0], o->change[1] + v[1], o->change[2]);
}

// ---------------------------------------------------------------- kind 31 (the title scene)

uint32_t title_frame(void) {
    return uint32_t(int32_t(flow_screen_word(2)));
}

// Visible from the frame of its opening_places_6 row (frame, x, y, z); 1 on the frame it shows.
int k31_appear(ObjectView* o, float k) {
    if (o->substate != 0) return 0;
    const Keys keys = keys_by(game_table_opening_places_6(), o->item, 4, OPENING_LOOP_END);
    if (!keys.rows || key_time(keys, 0) == keys.end || title_frame() < key_time(keys, 0)) return 0;
    place(o, key_float(keys, 0, 1) * k, key_float(keys, 0, 2) * k, key_float(keys, 0, 3) * k);
    o->substate = 1;
    o->active = 1;
    return 1;
}

void k31_piece(ObjectView* o) {
    if (o->substate == 0 && o->item == 2 && overseas()) {
        free_object(o);
        return;
    }
    const int first = k31_appear(o, 1);
    if (o->substate == 0) return;
    if (o->picture == 0) title_turn(o, first);
}

// The logo: item 0's tint loops through its frame keys on its own frame count (-1 back to key 1
// and frame 1) with a texture scroll, item 1 its alpha keys; both turn.
void k31_logo(ObjectView* o) {
    const int item0 = o->item == 0;
    const uint32_t width = item0 ? 4 : 2, n = width - 1;
    const Keys keys = keys_by(game_table_opening_backs_6(), o->item, width, OPENING_LOOP_END);
    tick(o);
    float v[3];
    const int starting = o->substate == 0;
    if (starting) {
        if (run_track(o, keys, frame_count(o), v, n, 0) != STARTED) return;
    } else {
        uint32_t k = o->opening_key ? o->opening_key : 1;
        if (key_time(keys, k) != keys.end && frame_count(o) >= key_time(keys, k)) {
            ++k;
            if (k >= MAX_KEYS || key_time(keys, k) == keys.end) {
                k = 1;
                o->timer = 1;
            }
        }
        o->opening_key = uint8_t(k);
        if (key_time(keys, k) == keys.end) {
            for (uint32_t c = 0; c < n; ++c)
                v[c] = key_float(keys, k - 1, c + 1);
        } else {
            for (uint32_t c = 0; c < n; ++c)
                v[c] = opening_key_value(reinterpret_cast<Object*>(o), keys.p, width, c + 1, frame_count(o));
            clamp_between(keys, k, v, n);
        }
    }
    if (item0) {
        tint(o, v[0], v[1], v[2]);
        o->scroll_u += 1.0f / 512.0f;
        if (!(o->scroll_u < 1)) o->scroll_u -= 1;
        o->draw_flags |= F_SCROLL;
        place(o, 0, -550, 0);
    } else {
        alpha(o, v[0]);
        place(o, 0, 10, 0);
    }
    title_turn(o, starting);
}

void k31_path(ObjectView* o) {
    float v[4];
    const Track r = run_track(o, keys_by(game_table_opening_paths_6(), o->item, 5, OPENING_LOOP_END),
                              title_frame(), v, 4, 0);
    if (r == WAITING || r == ENDED) return;
    if (o->number == 2) alpha(o, v[0]);
    place(o, v[1], v[2], v[3]);
}

void k31_grey(ObjectView* o) {
    float v[5];
    const Track r = run_track(o, keys_by(game_table_opening_greys_6(), o->item, 6, OPENING_LOOP_END),
                              title_frame(), v, 5, 0);
    if (r == WAITING || r == ENDED) return;
    alpha(o, v[0]);
    grey(o, v[1]);
    place(o, v[2], v[3], v[4]);
}

void k31_sized(ObjectView* o) {
    float v[7];
    const Track r = run_track(o, keys_by(game_table_opening_sizes_6(), o->item, 8, OPENING_LOOP_END),
                              title_frame(), v, 7, 0);
    if (r == WAITING || r == ENDED) return;
    if (r == STARTED && o->opening_values[2] && overseas()) set_picture(o, 7);
    alpha(o, v[0]);
    scale3(o, v[1], v[2], v[3]);
    place(o, v[4], v[5], v[6]);
}

void k31_fade(ObjectView* o) {
    float v[1];
    const Track r =
        run_track(o, keys_at(game_table_opening_fades_6(), 2, OPENING_LOOP_END), title_frame(), v, 1, 0);
    if (r == WAITING || r == ENDED) return;
    alpha(o, v[0]);
    place(o, 0, 0, -2792.5f);
    scale(o, 10);
}

void k31_ring(ObjectView* o) {
    float v[3];
    const Track r =
        run_track(o, keys_at(game_table_opening_rings_6(), 4, OPENING_LOOP_END), title_frame(), v, 3, 0);
    if (r == WAITING || r == ENDED) return;
    scale3(o, v[0], v[1], v[2]);
    place(o, 0, 0, -1700);
    o->rotation[0] = -90;
    o->draw_flags |= F_TURN_X;
}

void blend_4_1(ObjectView* o) {
    o->blend_source = 4;
    o->blend_destination = 1;
    o->draw_flags |= F_BLEND;
}

// The grey pulse: down by 1/60 a frame to 0 on the 60th frame, then up to 0.99 on the 60th,
// over and over (stage 0 falling, 1 rising; the first fall from 0.9).
void k31_pulse(ObjectView* o) {
    if (k31_appear(o, 10)) {
        scale(o, 10);
        grey(o, 0.9f);
        blend_4_1(o);
        if (overseas() && o->picture == 4) set_picture(o, 3);
        o->timer = 0;
        o->stage = 0;
        return;
    }
    if (o->substate == 0) return;
    tick(o);
    float g = o->colour[1] + (o->stage == 0 ? -1.0f : 1.0f) / 60.0f;
    if (o->timer >= 60) {
        g = o->stage == 0 ? 0.0f : 0.99f;
        o->stage = o->stage == 0 ? 1 : 0;
        o->timer = 0;
    }
    grey(o, g);
}

void k31_grow(ObjectView* o) {
    if (k31_appear(o, 1)) {
        grey(o, 0.9f);
        blend_4_1(o);
        scale(o, 30);
        o->timer = 0;
        return;
    }
    if (o->substate == 0) return;
    tick(o);
    if (o->timer < 8) return;
    const float s = o->timer == 8 ? 8.25f : o->scale[0] + 0.25f;
    scale(o, s < 10 ? s : 10);
}

// ---------------------------------------------------------------- the kinds' type tables

typedef void (*TypeRoutine)(ObjectView* o);

const TypeRoutine K26[] = {k26_brightness, k26_scaled, k26_scaled, k26_reveal, k26_path, k26_path, k26_fade};
const TypeRoutine K27[] = {k27_backdrop, k27_bright, k27_along, k27_along,
                           k27_sized,    k27_sized,  k27_along, k27_lift};
const TypeRoutine K28[] = {k28_backdrop, k28_along, k28_along, k28_scroll, k28_scroll};
const TypeRoutine K29[] = {k29_backdrop, k29_tilt,   k29_sized,  k29_moved, k29_moved, k29_path,
                           k29_spawner,  k29_frames, k29_frames, k29_depth, k29_flash, k29_path};
const TypeRoutine K30[] = {k30_still, k30_spawner, k30_frames, k30_frames,
                           k30_burst, k30_tinted,  k30_spin,   k30_lift};
const TypeRoutine K31[] = {k31_piece, k31_logo, k31_path,  k31_grey, k31_sized,
                           k31_fade,  k31_ring, k31_pulse, k31_grow, k31_path};

template <size_t N> void run_type(const TypeRoutine (&table)[N], Object* object) {
    ObjectView* o = view(object);
    if (o->number >= N) {
        scene_log_once(&g_logged_type, "opening: an object of no such type; nothing run");
        return;
    }
    table[o->number](o);
}

} // namespace

void opening_kind26(Object* object, uint32_t) {
    run_type(K26, object);
}
void opening_kind27(Object* object, uint32_t) {
    run_type(K27, object);
}
void opening_kind28(Object* object, uint32_t) {
    run_type(K28, object);
}
void opening_kind29(Object* object, uint32_t) {
    run_type(K29, object);
}
void opening_kind30(Object* object, uint32_t) {
    run_type(K30, object);
}
void opening_kind31(Object* object, uint32_t) {
    run_type(K31, object);
}

void opening_install_kinds(void) {
    const ObjectRoutine kinds[OPENING_LAST_KIND - OPENING_FIRST_KIND + 1] = {
        opening_kind26, opening_kind27, opening_kind28, opening_kind29, opening_kind30, opening_kind31};
    for (int32_t k = OPENING_FIRST_KIND; k <= OPENING_LAST_KIND; ++k)
        ObjectKindTable[k] = kinds[k - OPENING_FIRST_KIND];
}

// ---------------------------------------------------------------- the key helpers

float opening_key_value(const Object* object, const uint8_t* keys, uint32_t width, uint32_t column,
                        uint32_t t) {
    const Keys k = keys_at(keys, width, OPENING_CLOCK_END);
    const uint32_t i = view(const_cast<Object*>(object))->opening_key;
    if (i == 0 || t >= key_time(k, i) || key_time(k, i) == k.end) return key_float(k, i, column);
    const float a = key_float(k, i - 1, column), b = key_float(k, i, column);
    return a + (b - a) * fraction(k, i, t);
}

void opening_key_point(const Object* object, const uint8_t* points, const uint8_t* keys, uint32_t width,
                       uint32_t t, float out[3]) {
    path_point(points, keys_at(keys, width, OPENING_CLOCK_END),
               view(const_cast<Object*>(object))->opening_key, t, out);
}

void opening_key_triple(const uint8_t* keys, uint32_t width, uint32_t k, uint32_t first, float out[3],
                        uint32_t t) {
    const Keys list = keys_at(keys, width, OPENING_CLOCK_END);
    if (k == 0 || key_time(list, k) == list.end) {
        for (uint32_t c = 0; c < 3; ++c)
            out[c] = key_float(list, k, first + c);
        return;
    }
    const float f = fraction(list, k, t);
    for (uint32_t c = 0; c < 3; ++c) {
        const float a = key_float(list, k - 1, first + c), b = key_float(list, k, first + c);
        out[c] = a + (b - a) * f;
    }
}

int opening_key_step(Object* object, const uint8_t* keys, uint32_t width, uint32_t first, float out[3],
                     uint32_t t, uint32_t end) {
    ObjectView* o = view(object);
    const Keys list = keys_at(keys, width, end);
    const uint32_t k = o->opening_key;
    if (key_time(list, k) != end && t >= key_time(list, k)) {
        for (uint32_t c = 0; c < 3; ++c)
            out[c] = key_float(list, k, first + c);
        if (k < MAX_KEYS) o->opening_key = uint8_t(k + 1);
        return key_time(list, o->opening_key) == end ? 2 : 1;
    }
    opening_key_triple(keys, width, k, first, out, t);
    return 0;
}

int opening_frame_key_advance(Object* object, const uint8_t* keys, uint32_t width, uint32_t frame,
                              uint32_t end) {
    ObjectView* o = view(object);
    const Keys list = keys_at(keys, width, end);
    if (key_time(list, o->opening_key) == end || frame < key_time(list, o->opening_key)) return 0;
    if (o->opening_key < MAX_KEYS) ++o->opening_key;
    if (key_time(list, o->opening_key) != end) return 0;
    free_object(o);
    return 1;
}
