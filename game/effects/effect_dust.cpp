// The dust of a fight: clouds (kind 50), plain flipbooks (51: dash, jump and stun dust), the
// jump's trail emitter (55) and its puffs (56), and the dust that follows a slide (57).
#include "game/effects/effect_common.h"
#include "game/effects/effects.h"
#include "game/effects/matchobj.h"
#include "runtime/game.h"
#include "runtime/game_tables.h"
#include "runtime/gmem.h"
#include "runtime/objects.h"
#include <string.h>

namespace {

// Makes and runs the short-lived dust objects around a fighter. The makers allocate an object on
// EFFECT_LIST, fill in its place, picture and timers, and make nothing when allocation fails; the
// routines in ObjectKindTable then move it on one step per call. substate carries each object's
// life: flipbooks, puffs and slide dust are hidden in one run and freed in the next. The jump's
// emitter makes further objects itself, while slide dust keeps reading its parent and so checks it
// on each run. effect_install_dust_kinds has to fill the table before these kinds can run.
enum : uint32_t {
    CLOUD_KIND = 50,
    FLIPBOOK_KIND = 51,
    EMITTER_KIND = 55,
    PUFF_KIND = 56,
    SLIDE_KIND = 57,
};

// Fighter.floor_y of a fighter record; a shot or an Object has no floor of its own (its record
// ends before that place), so its own y stands for it.
int16_t floor_y(const void* work) {
    if (work_is_fighter(work)) return view(static_cast<const Fighter*>(work))->floor_y;
    return work_word(work, WORK_WHOLE_Y);
}

const void* parent_of(const ObjectView* o) {
    return o->parent;
}

// Still the fighter that made the object (the record may hold the next team member now).
int parent_matches(const ObjectView* o) {
    // A null parent counts as no match, and the test order keeps the character byte from being
    // read through it.
    return o->parent && work_byte(o->parent, WORK_CHARACTER) == o->character;
}

// The common head of the flipbooks and the puffs: freed in their last step, shown from the
// first (0 when freed).
int shown_or_freed(Object* object, ObjectView* o) {
    // After a return of 0 the object is gone, so the callers leave at once without touching it.
    if (o->substate == 2) {
        obj_free(object);
        return 0;
    }
    if (o->substate == 0) {
        o->substate = 1;
        o->active = 1;
    }
    return 1;
}

void cloud_routine(Object* object, uint32_t) {
    ObjectView* o = view(object);
    const int32_t n = o->number;
    // The number indexes the dust tables below, so anything above 1 is dropped before the first
    // lookup.
    if (n > 1) {
        obj_free(object);
        return;
    }
    if (o->substate == 0) {
        o->substate = 1;
        o->timer = 0;
        o->active = 1;
        effect_flipbook_start(o, effect_table_pointer(game_table_dust_frames(), n));
    }
    const uint8_t* curves = game_table_dust_curves();
    const uint8_t* counts = game_table_dust_curve_lengths();
    // Each cloud number owns two neighbouring curves, scale at 2n and brightness at 2n + 1; number
    // 1 reads curves 2 and 3.
    o->scale[0] = o->scale[1] = effect_curve_value(curves, counts, 2 * n, o->timer, "dust_curves");
    effect_set_brightness(o, effect_curve_value(curves, counts, 2 * n + 1, o->timer, "dust_curves"));
    // The timer stops at the hold time, so both curves then keep giving the value for that step.
    if (o->timer < game_table_dust_hold_times()[n]) ++o->timer;
    // Replaces the 1 from the set-up: visibility is decided anew on each run, and a negative
    // clock_hold hides the cloud without stopping its timer.
    o->active = view(game_state())->clock_hold < 0 ? 0 : 1;
    effect_flipbook_step(o);
}

void flipbook_routine(Object* object, uint32_t) {
    ObjectView* o = view(object);
    if (!shown_or_freed(object, o)) return;
    // The maker has already set the first picture, so counting comes before showing. With
    // piece_index 80, second_timer 8 and a timer from 0, seven runs show 81 to 87, the eighth
    // hides the object and the ninth frees it.
    ++o->timer;
    if (o->timer < o->second_timer) {
        effect_set_picture(o, uint32_t(o->piece_index + o->timer));
    } else {
        o->active = 0;
        o->substate = 2;
    }
}

// Starts a puff where the fighter is now, not where the jump began: the place comes from the
// emitter's namer, or its parent if that is null. A failed allocation just skips this puff.
void make_puff(ObjectView* emitter) {
    Object* made = obj_alloc(reinterpret_cast<Object*>(emitter), EFFECT_LIST, LINK_AFTER);
    if (!made) return;
    ObjectView* o = view(made);
    const void* f = emitter->namer ? emitter->namer : emitter->parent;
    o->routine = PUFF_KIND;
    o->parent = reinterpret_cast<uint8_t*>(emitter);
    o->namer = const_cast<void*>(f);
    o->character = emitter->character;
    o->side = emitter->side;
    o->draw_flags = DRAW_SCALE | DRAW_BLEND;
    o->second_timer = 16;
    o->number = 0;
    o->piece_index = 32;
    o->draw_group = 3;
    o->draw_order = -1; // 255: behind
    effect_set_picture(o, 32);
    if (f) {
        effect_place(o, work_word(f, WORK_WHOLE_X), work_word(f, WORK_WHOLE_Y));
        o->faces_right = work_byte(f, WORK_FACES_RIGHT);
    }
    // The float position is what puff_routine adds to; a step of 0.0625 would be lost if it were
    // added to the whole coordinate.
    o->x = float(o->whole_x);
    o->y = float(o->whole_y);
    o->speed[0] = o->faces_right ? -0.0625f : 0.0625f;
    o->speed[1] = 1.0f;
    o->scale[0] = o->scale[1] = 2.0f;
    o->scale[2] = 1.0f;
    o->colour[0] = 1.0f;
    o->blend_source = BLEND_SOURCE_ALPHA;
    o->blend_destination = BLEND_ONE;
    o->effect_turn = 0;
}

void emitter_routine(Object* object, uint32_t) {
    ObjectView* o = view(object);
    switch (o->substate) {
    case 0: {
        const int32_t t = o->timer;
        --o->second_timer;
        o->timer = int16_t(t - 1);
        // From a timer of 10, puffs come at t = 10, 7 and 4. The t >= 2 test stops a fourth at t =
        // 1, where (t - 1) % 3 is also 0.
        if (t >= 2 && (t - 1) % 3 == 0) make_puff(o);
        if (t < 2) o->substate = 1;
        break;
    }
    case 1:
        // Both states count second_timer down: from 26, ten runs leave 16 for this wait. The puffs
        // hold the emitter as parent, and the wait lets it outlast them.
        if (--o->second_timer <= 0) o->substate = 2;
        break;
    default:
        obj_free(object);
        break;
    }
}

void puff_routine(Object* object, uint32_t) {
    ObjectView* o = view(object);
    if (!shown_or_freed(object, o)) return;
    ++o->timer;
    if (o->timer < 16) {
        o->x += o->speed[0];
        // The conversion drops the fraction, so whole_x changes only when x crosses a whole
        // number; the fifteen moves add up to less than one unit sideways.
        o->whole_x = int16_t(int32_t(o->x));
        o->y += o->speed[1];
        o->whole_y = int16_t(int32_t(o->y));
        effect_set_picture(o, uint32_t(32 + o->timer));
    } else {
        o->active = 0;
        o->substate = 2;
    }
}

void slide_follow(ObjectView* o) {
    const void* p = parent_of(o);
    o->faces_right = work_byte(p, WORK_FACES_RIGHT);
    // Uses the floor height, so the dust stays on the ground even when the fighter's own y
    // differs. The caller has already ruled out a null parent.
    effect_place(o, work_word(p, WORK_WHOLE_X), floor_y(p));
}

void slide_routine(Object* object, uint32_t) {
    ObjectView* o = view(object);
    if (o->substate == 0) {
        o->substate = 1;
        o->active = 1;
    }
    if (o->substate == 3) {
        obj_free(object);
        return;
    }
    // Must come before slide_follow, which reads the parent. On a mismatch the dust is hidden now
    // and freed by the next run.
    if (!parent_matches(o)) {
        o->active = 0;
        o->substate = 3;
        return;
    }
    slide_follow(o);
    if (o->substate == 1) {
        // The old value is tested, so second_timer = n gives n looping runs, and 1 or less still
        // gives one.
        if (o->second_timer-- <= 1) o->substate = 2;
        o->timer = int16_t((o->timer + 1) % 8);
        effect_set_picture(o, uint32_t(80 + o->timer));
        return;
    }
    // The loop is not cut off but played out from its current picture. After 10 looping runs the
    // timer is 2, so 83 to 87 follow before the dust is hidden.
    ++o->timer;
    if (o->timer > 7) {
        o->active = 0;
        o->substate = 3;
        return;
    }
    effect_set_picture(o, uint32_t(80 + o->timer));
}

// A plain flipbook's common set-up.
ObjectView* flipbook(Fighter* parent, int object_side, uint32_t first, int16_t pictures, float scale) {
    ObjectView* o = effect_new(parent, FLIPBOOK_KIND, EFFECT_LIST, object_side);
    if (!o) return nullptr;
    o->piece_index = uint8_t(first);
    effect_set_picture(o, first);
    o->second_timer = pictures;
    o->scale[0] = o->scale[1] = o->scale[2] = scale;
    o->draw_order = -1;
    o->effect_turn = 0;
    return o;
}

} // namespace

void effect_dust_cloud(Fighter* parent, int32_t x, int32_t y, int32_t number, int32_t turn_index) {
    // Guards the dust_pictures lookup below, which uses number as its index.
    if (number < 0 || number > 1) return;
    ObjectView* o = effect_new(parent, CLOUD_KIND, EFFECT_LIST);
    if (!o) return;
    o->number = uint8_t(number);
    o->piece_index = uint8_t(turn_index);
    effect_set_picture(o, game_table_dust_pictures()[number]);
    effect_place(o, x, y);
    o->draw_group = number == 0 ? 5 : 2;
    o->scale[0] = o->scale[1] = o->scale[2] = 1.0f;
    o->faces_right = work_byte(parent, WORK_FACES_RIGHT);
    // Each index gets the middle of its 4096-wide step: 0 gives 2048, 3 gives 14336 and 15 gives
    // 63488.
    o->effect_turn = uint32_t(turn_index * 4096 + 2048);
    if (number == 0) {
        o->draw_flags |= DRAW_TINT;
        effect_set_white(o);
    }
    o->draw_flags |= DRAW_BLEND;
    o->blend_source = BLEND_SOURCE_ALPHA;
    o->blend_destination = BLEND_ONE;
}

void effect_dust_clouds(Fighter* parent, int32_t dx, int32_t dy) {
    // Drawn once and passed to both clouds, so the pair shares one turn.
    const int32_t r = matchobj_random() & 15;
    // dx is mirrored by facing: at x 100 with dx 20, a fighter facing right gets 80, otherwise
    // 120.
    const int32_t x = work_word(parent, WORK_WHOLE_X) + (work_byte(parent, WORK_FACES_RIGHT) ? -dx : dx);
    const int32_t y = work_word(parent, WORK_WHOLE_Y) + dy;
    effect_dust_cloud(parent, x, y, 0, r);
    effect_dust_cloud(parent, x, y, 1, r);
}

void effect_dash_dust(Fighter* parent, int32_t flag) {
    ObjectView* o = flipbook(parent, 1, 80, 8, 4.0f);
    if (!o) return;
    effect_place(o, work_word(parent, WORK_WHOLE_X), floor_y(parent));
    o->draw_group = work_byte(parent, WORK_DRAW_GROUP);
    o->draw_flags = DRAW_PLACE | DRAW_SCALE;
    if (flag == 0) {
        o->draw_flags |= DRAW_TURN_Y;
        o->rotation[1] = 180.0f;
    }
}

void effect_jump_dust(Fighter* parent) {
    ObjectView* o = flipbook(parent, 0, 205, 8, 4.0f);
    if (!o) return;
    effect_place(o, work_word(parent, WORK_WHOLE_X), floor_y(parent) - 2);
    o->draw_group = 3;
    o->draw_flags = DRAW_SCALE;
    // Reached only if the flipbook was made. The emitter gets the fighter as namer, which is where
    // make_puff takes each puff's place from.
    ObjectView* e = effect_new(parent, EMITTER_KIND, EFFECT_LIST);
    if (!e) return;
    e->number = 0;
    e->timer = 10;
    e->second_timer = 26;
    e->draw_flags = DRAW_SCALE;
    e->namer = parent;
}

void effect_stun_dust(Fighter* parent) {
    // The random number is drawn before the allocation, so it is used up even when no dust can be
    // made.
    const uint8_t* row =
        effect_row(game_table_stun_dust_places(), uint32_t(matchobj_random() & 7), 8, "stun_dust_places");
    ObjectView* o = flipbook(parent, 1, 32, 16, 3.0f);
    if (!o) return;
    // A row begins with two 16-bit offsets, x then y; without a row the dust sits at the fighter's
    // x on the floor.
    const int32_t dx = row ? effect_i16(row) : 0, dy = row ? effect_i16(row + 2) : 0;
    effect_place(o, work_word(parent, WORK_WHOLE_X) + dx, floor_y(parent) + dy);
    o->draw_group = work_byte(parent, WORK_DRAW_GROUP);
    o->draw_flags = DRAW_PLACE | DRAW_SCALE;
    o->faces_right = work_byte(parent, WORK_FACES_RIGHT);
}

void effect_slide_dust(Fighter* parent, int32_t frames) {
    ObjectView* o = effect_new(parent, SLIDE_KIND, EFFECT_LIST, 1);
    if (!o) return;
    o->draw_flags = DRAW_PLACE | DRAW_SCALE;
    o->faces_right = work_byte(parent, WORK_FACES_RIGHT);
    o->draw_group = work_byte(parent, WORK_DRAW_GROUP);
    o->draw_order = -1;
    // Length of the looping part only; the rest of the last loop plays after it.
    o->second_timer = int16_t(frames);
    o->scale[0] = o->scale[1] = o->scale[2] = 4.0f;
    o->timer = 0;
    effect_place(o, work_word(parent, WORK_WHOLE_X), floor_y(parent));
    o->piece_index = 80;
    effect_set_picture(o, 80);
    o->effect_turn = 0;
}

void effect_install_dust_kinds(void) {
    ObjectKindTable[CLOUD_KIND] = cloud_routine;
    ObjectKindTable[FLIPBOOK_KIND] = flipbook_routine;
    ObjectKindTable[EMITTER_KIND] = emitter_routine;
    ObjectKindTable[PUFF_KIND] = puff_routine;
    ObjectKindTable[SLIDE_KIND] = slide_routine;
}
