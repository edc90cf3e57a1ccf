// The pattern every effect object shares: making one, its place, the model tables, keyframe
// curves, flipbooks and turns.
#include "game/effects/effect_common.h"
#include "game/effects/effects.h"
#include "game/effects/hud_objects.h"
#include "game/effects/matchobj.h"
#include "game/effects/select_objects.h"
#include "game/effects/stage.h"
#include "runtime/game_tables.h"
#include "runtime/gmem.h"
#include "runtime/gmem_ref.h"
#include "runtime/objects.h"
#include "base/bytes.h"
#include "base/log.h"
#include <string.h>

namespace {

// Supplies the steps that effect code builds on: allocating an object for a parent, placing it,
// giving it a picture and colour, and reading tables, curves and flipbooks. Table readers check
// the size first and fall back to null or a neutral value, logging through log_once_for in some
// cases, so callers must be ready for a null row or model. Effect_set_picture keeps an object's
// picture number and model together, and the flipbook functions go through it.
// Effect_install_kinds calls the installers of the object kinds, which has to happen before such
// objects are run.
int readable(const void* p, uint64_t n) {
    return p && (gmem_holds(p, n) || game_table_room(p) >= n);
}

void log_once_for(const char* name, const char* what) {
    // One line per table per run: the names are the tables' own, so a small list is enough.
    static const char* seen[64];
    static int count;
    // Names are compared by address, not by text, and a name is logged for its first message only,
    // even if a later one differs.
    for (int i = 0; i < count; ++i)
        if (seen[i] == name) return;
    if (count < 64) seen[count++] = name;
    log_line("effects: %s %s", name, what);
}

} // namespace

uint8_t work_byte(const void* work, uint32_t at) {
    return static_cast<const uint8_t*>(work)[at];
}

// The copy lets a word be read at an offset of any alignment.
int16_t work_word(const void* work, uint32_t at) {
    int16_t v;
    memcpy(&v, static_cast<const uint8_t*>(work) + at, 2);
    return v;
}

int work_is_fighter(const void* work) {
    return work == gmem_fighter(0) || work == gmem_fighter(1);
}

// A fighter's side is read from its own field, other works' from the byte at WORK_SIDE.
uint8_t work_side(const void* work) {
    if (work_is_fighter(work)) return view(static_cast<const Fighter*>(work))->side;
    return work_byte(work, WORK_SIDE);
}

ObjectView* effect_new(const void* parent, uint32_t kind, int list, int object_side) {
    Object* made = obj_alloc(nullptr, list, LINK_FRONT);
    // A null result is an ordinary outcome that callers must test.
    if (!made) return nullptr;
    ObjectView* o = view(made);
    o->routine = kind;
    o->parent = static_cast<uint8_t*>(const_cast<void*>(parent));
    // Without a parent, character and side are left as the allocation gave them.
    if (parent) {
        o->character = work_byte(parent, WORK_CHARACTER);
        o->side = object_side ? work_byte(parent, WORK_SIDE) : work_side(parent);
    }
    return o;
}

void effect_place(ObjectView* o, int32_t x, int32_t y) {
    o->whole_x = int16_t(x);
    o->whole_y = int16_t(y);
}

void effect_place_mirrored(ObjectView* o, const void* parent, int32_t dx, int32_t dy) {
    // Offsets are written for a work that faces left: with x 100 and dx 20 the object lands at
    // 120, or at 80 when the parent faces right.
    if (work_byte(parent, WORK_FACES_RIGHT)) dx = -dx;
    effect_place(o, work_word(parent, WORK_WHOLE_X) + dx, work_word(parent, WORK_WHOLE_Y) + dy);
}

uint8_t* effect_picture_table(void) {
    return gmem_common_effect_refs();
}

const uint8_t* effect_model_of(const uint8_t* table, uint32_t n) {
    // Entries are 4-byte references, not pointers. One outside the data and an empty one both give
    // null.
    if (!table || !gmem_holds_data(table + 4 * uint64_t(n), 4)) return nullptr;
    GameRef ref;
    memcpy(&ref, table + 4 * uint64_t(n), 4);
    return ref ? deref(ref) : nullptr;
}

void effect_set_picture(ObjectView* o, uint32_t n) {
    o->picture = uint16_t(n);
    // Picture and model must change together, so set pictures through here and not by writing the
    // field.
    o->model = effect_model_of(effect_picture_table(), n);
}

void effect_set_white(ObjectView* o) {
    o->colour[1] = o->colour[2] = o->colour[3] = 1.0f;
}

void effect_set_brightness(ObjectView* o, float v) {
    o->colour[1] = o->colour[2] = o->colour[3] = v;
}

const uint8_t* effect_row(const uint8_t* table, uint32_t row, uint32_t row_size, const char* name) {
    // The whole row has to fit: row 4 of 16-byte rows needs a table of at least 80 bytes.
    if (!table || game_table_size(table) < uint64_t(row + 1) * row_size) {
        log_once_for(name, "has no such row; nothing read");
        return nullptr;
    }
    return table + uint64_t(row) * row_size;
}

float effect_f32(const uint8_t* p) {
    float v;
    memcpy(&v, p, 4);
    return v;
}
int16_t effect_i16(const uint8_t* p) {
    return int16_t(bytes_le16(p));
}
int32_t effect_i32(const uint8_t* p) {
    return int32_t(bytes_le32(p));
}

const uint8_t* effect_table_pointer(const uint8_t* table, int32_t i) {
    // These entries are full 8-byte pointers, unlike the 4-byte references of the picture table.
    if (!table || i < 0 || game_table_size(table) < 8 * uint64_t(i + 1)) return nullptr;
    const uint8_t* p;
    memcpy(&p, table + 8 * size_t(i), sizeof p);
    return p;
}

int32_t effect_curve(const uint8_t* curves, const uint8_t* counts, int32_t i, int32_t t, const char* name) {
    if (i < 0 || !curves || !counts || game_table_size(curves) < 8 * uint64_t(i + 1) ||
        game_table_size(counts) < uint64_t(i + 1)) {
        log_once_for(name, "has no such curve; the neutral value taken");
        return 16;
    }
    const int32_t n = counts[i];
    const uint8_t* keys = effect_table_pointer(curves, i);
    // An empty curve is a normal case and isn't logged, and neither is a null key pointer below.
    if (n <= 0) return 16; // a curve without keys: 1.0
    if (!readable(keys, 4 * uint64_t(n))) {
        if (keys) log_once_for(name, "has a curve outside the data; the neutral value taken");
        return 16;
    }
    return stage_key_track(reinterpret_cast<const int16_t*>(keys), t, n);
}

float effect_curve_value(const uint8_t* curves, const uint8_t* counts, int32_t i, int32_t t,
                         const char* name) {
    return float(effect_curve(curves, counts, i, t, name)) * 0.0625f;
}

float effect_keys_value(const EffectKey* keys, int32_t n, int32_t t) {
    // Values are in sixteenths, so 24 becomes 1.5 and 16 leaves a size unchanged.
    return float(stage_key_track(reinterpret_cast<const int16_t*>(keys), t, n)) * 0.0625f;
}

void effect_flipbook_start(ObjectView* o, const uint8_t* frame) {
    o->frame = frame;
    if (!readable(frame, 4)) {
        o->frame = nullptr;
        // An unreadable frame is made to look like a last frame with one run left, so the next
        // effect_flipbook_step frees the object.
        o->frame_wait = 1;
        o->frame_flags = FLIPBOOK_LAST;
        return;
    }
    // A frame is four bytes: runs to hold, flags, then a 16-bit picture.
    o->frame_wait = frame[0];
    o->frame_flags = frame[1];
    memcpy(&o->frame_picture, frame + 2, 2);
    effect_set_picture(o, o->frame_picture);
}

// Returns 1 when the object has been freed; the caller must not touch it after that. A frame with
// a wait of 3 is held for two steps and left on the third.
int effect_flipbook_step(ObjectView* o) {
    if (o->frame_wait) --o->frame_wait;
    if (o->frame_wait) return 0;
    // The next frame only inside the book's own table (or game memory).
    if ((o->frame_flags & FLIPBOOK_LAST) || !readable(o->frame, 8)) {
        obj_free(reinterpret_cast<Object*>(o));
        return 1;
    }
    effect_flipbook_start(o, o->frame + 4);
    return 0;
}

uint32_t effect_random_turn(void) {
    // Gives one of 16 turns, 2048, 6144 and so on up to 63488, each in the middle of its sixteenth
    // of the circle.
    return uint32_t((matchobj_random() & 15) * 4096 + 2048);
}

uint32_t effect_turn_16(int32_t v) {
    // Sixteen units stand for 100 degrees: v = 4 is 25 degrees and gives 4551 of 65536.
    return uint32_t(int32_t(float(v) * 0.0625f * 6553600.0f / 360.0f + 0.5f)) & 0xFFFFu;
}

uint32_t effect_turn_28(int32_t v) {
    // Sixteen units are one degree here, on a scale of 2^28 to the turn. The mask keeps just the
    // low 16 bits: v = 16 gives 745654, of which 24758 remains.
    return uint32_t(int64_t(double(float(v) * 0.0625f * 268435456.0f / 360.0f + 0.5f))) & 0xFFFFu;
}

// A kind whose installer isn't called from here has no routine set by this start-up step, so add
// new installers to the list.
void effect_install_kinds(void) {
    effect_install_contact_kinds();
    effect_install_dust_kinds();
    effect_install_mark_kinds();
    effect_install_finish_kinds();
    effect_install_call_kind();
    effect_install_flash_kind();
    effect_install_after_image_kinds();
    stage_install_kind();
    hud_install_kinds();
    matchobj_install_point_kinds();
    select_install_kinds();
}
