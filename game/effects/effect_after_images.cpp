// The after-images (kinds 301-311): a pair of copies of a fighter's sprite on list 0 that trail
// it through a move, each showing where the fighter stood some frames before. The places come
// from a ring of the side's recent places in game memory (effect_after_image_rings), read
// through two cursors a side (effect_after_image_slots, side * 2 + piece); piece 0 writes the
// fighter's place into the ring as it goes. The ring's links and the cursors are GameRefs of
// the block, so that a state carries them; every one read back is checked to name an entry of
// the side's ring.
#include "game/effects/effect_common.h"
#include "game/effects/effects.h"
#include "runtime/game_tables.h"
#include "runtime/gmem.h"
#include "runtime/gmem_ref.h"
#include "runtime/objects.h"
#include "base/log.h"
#include <string.h>

namespace {

enum : uint32_t {
    FIRST_KIND = 301,
    KINDS = 11,
    AFTER_IMAGE_LIST = 0,
    KIND_ROW = 12, // i32 half length, f32 alpha of piece 0, f32 alpha of piece 1
    RING_BYTES = 384,
    ENTRY_BYTES = 16, // i16 x, i16 y, u16 frame model, u8 faces_right, 1 unread, GameRef next
    ENTRY_X = 0,
    ENTRY_Y = 2,
    ENTRY_MODEL = 4,
    ENTRY_FACES_RIGHT = 6,
    ENTRY_NEXT = 8,
    MAX_HALF = RING_BYTES / ENTRY_BYTES / 2,
    FIGHTER_PLACE_X = 84, // the 16.16 x and y whose whole parts are at 86 and 90
    FIGHTER_PLACE_Y = 88,
};

uint8_t* ring_of(uint32_t side) {
    return gmem_effect_after_image_rings(int(side));
}
uint8_t* cursor_of(uint32_t side, uint32_t piece) {
    return gmem_effect_after_image_slots(int(side * 2 + piece));
}

GameRef ref_at(const uint8_t* p) {
    GameRef r;
    memcpy(&r, p, 4);
    return r;
}
void put_ref(uint8_t* p, const uint8_t* entry) {
    const GameRef r = gmem_ref_of_plain(entry);
    memcpy(p, &r, 4);
}

// The entry of the side's ring that a stored reference names; null for any other word.
uint8_t* entry_at(uint32_t side, GameRef ref) {
    const int64_t at = int64_t(ref) - int64_t(gmem_ref_of_plain(ring_of(side)));
    if (at < 0 || at >= int64_t(RING_BYTES) || at % ENTRY_BYTES) return nullptr;
    return ring_of(side) + at;
}

const uint8_t* kind_row(uint32_t n) {
    return effect_row(game_table_after_image_kinds(), n, KIND_ROW, "after_image_kinds");
}

// The ring half length of kind n, or 0 (logged once) when the row gives none that fits.
int32_t half_length(uint32_t n) {
    static int logged;
    const uint8_t* row = kind_row(n);
    const int32_t b = row ? effect_i32(row) : 0;
    if (b >= 1 && b <= int32_t(MAX_HALF)) return b;
    if (row && !logged++) log_line("effects: an after-image kind of ring half length %d; ended", b);
    return 0;
}

void tint_by_row(ObjectView* o, uint32_t row) {
    const uint8_t* colour = effect_row(game_table_after_image_colours(), row, 4, "after_image_colours");
    if (colour) effect_after_image_tint(reinterpret_cast<Object*>(o), uint32_t(effect_i32(colour)));
}

void end_image(ObjectView* o) {
    o->active = 0;
    o->substate = 2;
}

void first_run(ObjectView* o, const FighterView* p, uint32_t n) {
    const uint32_t k = o->kind;
    const int32_t b = half_length(n);
    if (!b) {
        end_image(o);
        return;
    }
    if (n == 6) o->timer = 30;
    if (n == 7) o->timer = 8;
    o->substate = 1;
    o->stage = 0;
    o->graphics = p->graphics;
    o->frame = static_cast<const uint8_t*>(p->frame);
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(p);
    memcpy(&o->place_x, bytes + FIGHTER_PLACE_X, 4);
    memcpy(&o->place_y, bytes + FIGHTER_PLACE_Y, 4);
    o->depth_fixed = p->depth_fixed;
    o->frame_model = p->frame_model;
    o->draw_flags = DRAW_ALPHA;
    o->colour[0] = effect_f32(kind_row(n) + 4 + 4 * k);
    memcpy(o->scale, p->scale, sizeof o->scale);
    o->draw_mark = 1;
    o->palette_slot = uint16_t(p->palette_slot);
    o->faces_right = p->faces_right;
    o->active = 0;
    o->frame_timer = uint8_t((2 - k) * uint32_t(b));
    effect_after_image_ring(o->side, n);
    if (n == 0) {
        tint_by_row(o, o->strength); // a strength past the colours' rows tints nothing
    } else if (n == 8) {
        tint_by_row(o, 1);
    } else if (n == 5) {
        o->draw_flags |= DRAW_TINT;
        o->colour[1] = 0.0f;
        o->colour[2] = 0.678f;
        o->colour[3] = 1.0f;
    }
}

// A cursor or a link that names no entry of the ring: nothing is drawn from it, the ring is
// made anew and the piece waits again until its entries hold real places.
void ring_lost(ObjectView* o, uint32_t n) {
    static int logged;
    if (!logged++) log_line("effects: an after-image's ring had a link outside it; made anew");
    o->active = 0;
    o->frame_timer = uint8_t((2 - o->kind) * uint32_t(half_length(n)));
    if (!effect_after_image_ring(o->side, n)) end_image(o);
}

void follow(ObjectView* o, const FighterView* p, uint32_t n) {
    const int32_t wait = int32_t(o->frame_timer) - 1;
    if (wait < 0) {
        o->active = p->active;
        o->frame_timer = 255;
    } else {
        o->frame_timer = uint8_t(wait);
    }
    o->draw_group = p->draw_group;
    o->draw_order = int8_t(p->draw_order + 1);
    memcpy(o->scale, p->scale, sizeof o->scale);

    uint8_t* cursor = cursor_of(o->side, o->kind);
    uint8_t* entry = entry_at(o->side, ref_at(cursor));
    uint8_t* next = entry ? entry_at(o->side, ref_at(entry + ENTRY_NEXT)) : nullptr;
    if (!next) {
        ring_lost(o, n);
        return;
    }
    if (o->kind == 0) {
        memcpy(entry + ENTRY_X, &p->x, 2);
        memcpy(entry + ENTRY_Y, &p->y, 2);
        memcpy(entry + ENTRY_MODEL, &p->frame_model, 2);
        entry[ENTRY_FACES_RIGHT] = p->faces_right;
    }
    put_ref(cursor, next);
    o->whole_x = effect_i16(next + ENTRY_X);
    o->whole_y = effect_i16(next + ENTRY_Y);
    memcpy(&o->frame_model, next + ENTRY_MODEL, 2);
    o->faces_right = next[ENTRY_FACES_RIGHT];
}

void after_image_routine(Object* object, uint32_t kind) {
    static int logged;
    ObjectView* o = view(object);
    const Fighter* parent = reinterpret_cast<const Fighter*>(o->parent);
    // Any byte may come back from a state: only a fighter parent, a piece of a pair and a side
    // with a ring run.
    if (!work_is_fighter(parent) || o->kind > 1 || o->side > 1) {
        if (!logged++) log_line("effects: an after-image with no fighter, piece or side of its own; freed");
        obj_free(object);
        return;
    }
    const FighterView* p = view(parent);
    if (p->character != o->character || o->substate >= 3) {
        obj_free(object);
        return;
    }
    const uint32_t n = kind - FIRST_KIND;
    if (o->substate == 0) {
        first_run(o, p, n);
    } else if (o->substate == 1) {
        if (effect_after_image_in_state(object, parent))
            follow(o, p, n);
        else
            end_image(o);
    } else {
        o->active = 0;
        o->substate = 3;
    }
}

} // namespace

int effect_after_image_ring(uint32_t side, uint32_t n) {
    static int logged;
    if (side > 1) {
        if (!logged++) log_line("effects: an after-image ring of side %u; nothing made", side);
        return 0;
    }
    const int32_t b = half_length(n);
    if (!b) return 0;
    uint8_t* ring = ring_of(side);
    memset(ring, 0, RING_BYTES);
    for (int32_t i = 0; i < 2 * b; ++i)
        put_ref(ring + ENTRY_BYTES * i + ENTRY_NEXT, ring + ENTRY_BYTES * ((i + 1) % (2 * b)));
    put_ref(cursor_of(side, 0), ring);
    put_ref(cursor_of(side, 1), ring + ENTRY_BYTES * b);
    return 1;
}

int effect_after_image_in_state(Object* image, const Fighter* parent) {
    ObjectView* o = view(image);
    const FighterView* p = view(parent);
    const uint8_t* r = p->state;
    auto levels = [r](uint8_t r2) { return r[0] == 1 && r[1] == 0 && r[2] == r2; };
    switch (o->routine - FIRST_KIND) {
    case 0:
        return levels(8);
    case 1:
        return levels(3) && r[3] == 1;
    case 2:
        return levels(10);
    case 3:
    case 6:
        return levels(7);
    case 4:
        return p->reaction_type == 4 && r[3] >= 3 && r[3] <= 5;
    case 5:
        return p->custom_combo_time != 0;
    case 7:
        return levels(14) && o->timer-- > 0;
    case 8:
        return levels(7) && p->action_timer_2 != 0 && uint16_t(p->action_timer_2) != o->frame_model &&
               p->custom_combo_time == 0;
    case 9:
        return levels(9);
    case 10:
        return levels(19);
    default:
        return 0;
    }
}

void effect_after_images(Fighter* fighter, int32_t n) {
    static int logged;
    const FighterView* f = view(fighter);
    if (f->custom_combo_time != 0 || f->cancel_kind == 1) return;
    if (n < 0 || n >= int32_t(KINDS)) {
        if (!logged++) log_line("effects: after-images of kind %d asked; none made", n);
        return;
    }
    for (uint32_t k = 0; k < 2; ++k) {
        ObjectView* o = effect_new(fighter, FIRST_KIND + uint32_t(n), AFTER_IMAGE_LIST);
        if (!o) return;
        o->number = uint8_t(n);
        o->kind = uint8_t(k);
        o->count = f->look_mark;
        o->active = 0;
        o->draw_flags = 0;
        o->strength = f->attack_strength;
        o->piece_index = f->groove >= 3 && f->groove <= 5 ? 1 : 0;
        o->blend_source = BLEND_SOURCE_ALPHA;
        o->blend_destination = BLEND_INVERSE_ALPHA;
        o->draw_group = f->draw_group;
        o->draw_order = 1;
    }
}

void effect_install_after_image_kinds(void) {
    for (uint32_t n = 0; n < KINDS; ++n)
        ObjectKindTable[FIRST_KIND + n] = after_image_routine;
}
