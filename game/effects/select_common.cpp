// What the selection screens' pieces share: the work record, the sides, pictures of the system
// picture table and tables read by row, every row bounded by its table.
#include "game/effects/effects_hooks.h"
#include "game/effects/select_objects.h"
#include "runtime/game.h"
#include "runtime/game_tables.h"
#include "runtime/gmem.h"
#include "runtime/gmem_places.h"
#include "runtime/gmath.h"
#include "runtime/gmem_ref.h"
#include "runtime/objects.h"
#include "runtime/records.h"
#include "base/log.h"
#include <string.h>

// Gives the selection pieces their shared ground: per-side lookups, reads bounded by each table's
// size, and straight-line flights. A read outside its table reports through select_fault and
// yields a fallback, so a piece carries on with a zero or with its old place. A flight is set up
// by select_fly, with select_fly_turn beside it when the piece also turns, and then advanced by
// one select_fly_step a frame; the three share second_timer and the speeds and end values kept in
// the object. select_freed_at_start must run before a piece's own set-up, because it may free the
// object.
SelectPageWork* select_page_work(void) {
    return reinterpret_cast<SelectPageWork*>(gmem_select_state());
}

FighterView* select_side_fighter(int32_t side) {
    return view(reinterpret_cast<Fighter*>(gmem_fighter(side & 1)));
}

int select_side_joins(int32_t side) {
    return (view(game_state())->players_joining >> (side & 1)) & 1;
}

int select_side_in(int32_t side) {
    return (view(game_state())->players_in >> (side & 1)) & 1;
}

// Names are compared by address, not by text, and the pointer is kept, so pass string literals. A
// second fault under the same name stays silent even when its text differs.
void select_fault(const char* name, const char* what) {
    // One line a table a run: the names are the tables' own, so a small list is enough.
    static const char* seen[48];
    static int count;
    for (int i = 0; i < count; ++i)
        if (seen[i] == name) return;
    if (count < 48) seen[count++] = name;
    log_line("selection pieces: %s %s", name, what);
}

void select_set_picture(ObjectView* o, int32_t n) {
    o->picture = uint16_t(n);
    // Cleared first, so a number without a readable table entry leaves no model from the picture
    // before.
    o->model = nullptr;
    const uint8_t* refs = gmem_system_picture_refs();
    if (!refs || n < 0 || !gmem_holds_data(refs + 4 * size_t(n), 4)) return;
    GameRef ref;
    memcpy(&ref, refs + 4 * size_t(n), 4);
    o->model = deref(ref);
}

int select_point(const uint8_t* table, uint32_t row, float out[3], const char* name) {
    // The 64-bit sum keeps a huge row from wrapping into range; row 2 needs 36 bytes. On failure
    // out is untouched, so callers may preload a default.
    if (!table || game_table_size(table) < (uint64_t(row) + 1) * 12) {
        select_fault(name, "has no such row; the piece keeps its place");
        return 0;
    }
    memcpy(out, table + 12 * size_t(row), 12);
    return 1;
}

float select_float(const uint8_t* table, uint32_t i, const char* name) {
    float v = 0.0f;
    if (!table || game_table_size(table) < (uint64_t(i) + 1) * 4)
        select_fault(name, "has no such value; 0 taken");
    else
        memcpy(&v, table + 4 * size_t(i), 4);
    return v;
}

int32_t select_byte(const uint8_t* table, uint32_t i, const char* name) {
    if (!table || game_table_size(table) <= uint64_t(i)) {
        select_fault(name, "has no such byte; 0 taken");
        return 0;
    }
    return table[i];
}

ObjectView* select_object_at(const void* p) {
    const uint8_t* first = gmem_object(0);
    const uint8_t* at = static_cast<const uint8_t*>(p);
    // The remainder test turns away pointers into the middle of an object; only the start of one
    // of the OBJECT_COUNT objects passes.
    if (!at || at < first || at >= first + size_t(OBJECT_COUNT) * sizeof(Object) ||
        (at - first) % sizeof(Object))
        return nullptr;
    return view(reinterpret_cast<Object*>(const_cast<uint8_t*>(at)));
}

static BinaryAngle angle_of(float degrees) {
    float turns = degrees / 360.0f;
    // Brings the turn into one positive round: 450 degrees is 1.25 and becomes 0.25, or 16384; -90
    // is -0.25 and becomes 0.75, or 49152.
    turns -= float(int32_t(turns)) - (turns < 0.0f ? 1.0f : 0.0f);
    return BinaryAngle(int32_t(turns * 65536.0f + 0.5f));
}
float select_sin(float degrees) {
    return gmath_sin(angle_of(degrees));
}
float select_cos(float degrees) {
    return gmath_cos(angle_of(degrees));
}

void select_place(ObjectView* o, const float p[3]) {
    o->x = p[0];
    o->y = p[1];
    o->z = p[2];
}
void select_turn(ObjectView* o, const float t[3]) {
    memcpy(o->rotation, t, 12);
}

const Pad* select_side_pad(int32_t side) {
    enum : uint32_t { PAD_RECORDS = 8 };
    const uint8_t* first = gmem_pad(0);
    const uint8_t* p = reinterpret_cast<const uint8_t*>(select_side_fighter(side)->console_pad);
    // Only the exact start of one of the eight pad records is accepted, so callers must be ready
    // for null.
    if (p < first || p >= first + PAD_RECORDS * sizeof(Pad) || (p - first) % sizeof(Pad)) return nullptr;
    return reinterpret_cast<const Pad*>(p);
}

void select_install_kinds(void) {
    ObjectKindTable[RATIO_KIND] = ratio_object_step;
    ObjectKindTable[GROOVE_PIECE_KIND] = select_groove_piece_step;
    ObjectKindTable[GROOVE_LIST_KIND] = select_groove_list_step;
    ObjectKindTable[MARKER_KIND] = select_marker_step;
    ObjectKindTable[CLOCK_KIND] = select_clock_step;
    ObjectKindTable[OPENING_KIND] = select_opening_step;
    ObjectKindTable[CHARACTER_PIECE_KIND] = select_character_piece_step;
}

void select_fly(ObjectView* o, const float from[3], const float to[3], int32_t n) {
    // A count of 0 or less is taken as 1, which avoids dividing by zero and lands the piece on the
    // next step.
    const float frames = float(n > 0 ? n : 1);
    select_place(o, from);
    for (int k = 0; k < 3; ++k) {
        o->select_to[k] = to[k];
        o->speed[k] = (to[k] - from[k]) / frames;
    }
    o->second_timer = int16_t(n > 0 ? n : 1);
}

// Sets no countdown of its own: select_fly must be called with the same n, or the turn and the
// flight end apart.
void select_fly_turn(ObjectView* o, const float turn_from[3], const float turn_to[3], int32_t n) {
    const float frames = float(n > 0 ? n : 1);
    select_turn(o, turn_from);
    for (int k = 0; k < 3; ++k) {
        o->select_turn_to[k] = turn_to[k];
        o->change[k] = (turn_to[k] - turn_from[k]) / frames;
    }
}

int select_fly_step(ObjectView* o, int turns) {
    if (o->second_timer <= 0) return 0;
    if (--o->second_timer > 0) {
        o->x += o->speed[0];
        o->y += o->speed[1];
        o->z += o->speed[2];
        if (turns)
            for (int k = 0; k < 3; ++k)
                o->rotation[k] += o->change[k];
        return 1;
    }
    // The last frame copies the end instead of adding, so rounding leaves no offset. A 30-frame
    // flight adds 29 times, then lands; the landing frame already returns 0.
    select_place(o, o->select_to);
    if (turns) select_turn(o, o->select_turn_to);
    return 0;
}

int32_t select_side_groove(int32_t side) {
    const int32_t groove = select_side_fighter(side)->team_groove;
    // Negative values pass through as they are, so callers test for below 0 and not for -1 alone.
    if (groove <= 5) return groove;
    select_fault("the six-groove tables",
                 "have no row for the side's groove; the piece keeps its place and picture");
    return -1;
}

int select_freed_at_start(Object* object, ObjectView* o, int32_t start) {
    // Decided only while substate is 0 and the start frame has come. After a return of 1 the
    // caller must leave at once, as both pointers name a freed object.
    if (o->substate || int32_t(select_page_work()->frames) < start || select_side_joins(o->character & 1))
        return 0;
    obj_free(object);
    return 1;
}
