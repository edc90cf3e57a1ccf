// Stage 5's background, the event stage: when the stage clock's countdown of 1200 frames runs
// out the scenery shakes and the central structure rises; every other part is made at run time
// and keys its steps to the structure's step (Object.substate: 0 set-up, 1 waiting for the
// countdown, 2 rising, 3 rising after the second shake, 4 risen) and to its z. A part that
// slides to its home over n frames moves by a fixed step a frame worked out at the start
// (Object.slide_step), the frames left in Object.second_timer, and ends exactly at its home.
// The structure's record is kept in the object-link record (a host pointer at its start).
#include "game/effects/effect_common.h"
#include "game/effects/stage.h"
#include "game/effects/stage_parts.h"
#include "runtime/game_tables.h"
#include "runtime/objects.h"
#include "runtime/records.h"
#include "sound/gsnd.h"
#include <string.h>

namespace {

// Runs the stage 5 parts, mostly small state machines kept in substate and picked by number. The
// structure links itself, makes its children and rises; other parts read its step, z and scale
// through the link. Once it has risen, the turning piece releases sliding parts and, 360 frames
// later, builds the final arrangement, whose parts, pivots and carried pieces wait on one
// another's steps through their parents. Slides share two helpers: slide_start sets the step and
// frame count that slide_step then uses up.
enum : uint8_t { SET_UP, WAITING, RISING, RISING_AGAIN, RISEN };

constexpr int32_t RISE_FRAMES = 1020;
// Compared with the frames left, not the frames gone: 1020 - 654 puts the second shake 366 frames
// into the rise.
constexpr int32_t SECOND_SHAKE_AT = 654;
constexpr int32_t GROUPS = 3;

// ---------------------------------------------------------------- helpers

ObjectView* structure(void) {
    return stage_linked_part(1);
}

uint8_t structure_step(void) {
    const ObjectView* s = structure();
    // Without a structure the step reads as SET_UP, below the steps that the parts wait for.
    return s ? s->substate : uint8_t(SET_UP);
}

float structure_z(void) {
    const ObjectView* s = structure();
    // The fallback 0 is also the z of a risen structure, so parts need to have passed a test of
    // its step before they trust a comparison with z.
    return s ? s->z : 0.0f;
}

void set_row(float* out, int32_t byte) {
    stage_data_row(byte, out);
}

void set_colour(ObjectView* o, int32_t byte) {
    const uint8_t* p = stage_data_bytes(byte, 16);
    // Fills colour[0] to colour[3]; if the table has no such bytes the colour stays as it was.
    if (p) memcpy(o->colour, p, 16);
}

ObjectView* new_piece(Object* parent, uint8_t type, uint32_t picture, uint32_t flags) {
    ObjectView* o = stage_new_part(parent, type, picture);
    // The result is null when no part could be made, so callers test it before they fill in more
    // fields.
    if (o) o->draw_flags = flags;
    return o;
}

// Place and home from rows of stage_data.
void place_and_home(ObjectView* o, int32_t place, int32_t home) {
    float p[3];
    set_row(p, place);
    o->x = p[0];
    o->y = p[1];
    o->z = p[2];
    // The home goes into speed, which slide_start and slide_step read as the target.
    set_row(o->speed, home);
}

// A slide to the home over n frames (axes: bit 0 x, 1 y, 2 z).
void slide_start(ObjectView* o, int32_t n, uint32_t axes = 7) {
    const float at[3] = {o->x, o->y, o->z};
    // From x = 10 to a home of 70 over 20 frames the step is 3. An axis left out of the mask gets
    // 0, so its coordinate is free for the caller to move.
    for (int k = 0; k < 3; ++k)
        o->slide_step[k] = (axes >> k & 1) && n > 0 ? (o->speed[k] - at[k]) / float(n) : 0.0f;
    // With n of 0 or less there is no slide: slide_step returns 0 at once and the part stays where
    // it is.
    o->second_timer = int16_t(n > 0 ? n : 0);
    // The axes are kept here for slide_step, which needs them when it lands.
    o->alternate = uint8_t(axes);
}

// One frame of the slide: 1 while it lasts, 0 once home (the last frame lands exactly).
int slide_step(ObjectView* o) {
    if (o->second_timer <= 0) return 0;
    float* at[3] = {&o->x, &o->y, &o->z};
    for (int k = 0; k < 3; ++k)
        *at[k] += o->slide_step[k];
    // Copying the home removes the rounding built up by the repeated additions. Axes outside the
    // mask are left alone.
    if (--o->second_timer == 0)
        for (int k = 0; k < 3; ++k)
            if (o->alternate >> k & 1) *at[k] = o->speed[k];
    // The landing frame also returns 1, so a caller that waits for 0 moves on one call later.
    return 1;
}

void copy_structure(ObjectView* o) {
    const ObjectView* s = structure();
    if (!s) return;
    o->x = s->x;
    o->y = s->y;
    o->z = s->z;
    memcpy(o->scale, s->scale, sizeof o->scale);
}

void start_tint(ObjectView* o, float r, float g, float b) {
    o->change[0] = r;
    o->change[1] = g;
    o->change[2] = b;
}

void picture_steps(Object* part, uint32_t base, int32_t t, int32_t every, int32_t n) {
    ObjectView* o = view(part);
    // With every = 8 and n = 3, t = 0 to 7 uses entry 0, 8 to 15 entry 1 and 16 to 23 entry 2. The
    // offset is kept because a second arrangement part copies it from its parent.
    o->picture_step = uint8_t(stage_data_i16(1780 + (t / every) % n));
    stage_set_picture(part, base + o->picture_step);
}

// ---------------------------------------------------------------- the structure and its children

void make_children(Object* part) {
    // Byte pairs give picture and item. Entry 1 becomes the type-5 turning piece, the rest type 2.
    // The first part that cannot be made ends the whole routine, so the later children are then
    // missing too.
    for (int32_t i = 0; i < 10; ++i) {
        const uint8_t picture = stage_data_u8(3848 + 2 * i), index = stage_data_u8(3849 + 2 * i);
        ObjectView* c = new_piece(part, i == 1 ? 5 : 2, picture, i == 1 ? 0x1F : 0x11);
        if (!c) return;
        c->item = index;
        if (i == 1) set_row(c->rotation, 3312);
    }
    ObjectView* slider = new_piece(part, 3, 12, DRAW_PLACE);
    if (!slider) return;
    place_and_home(slider, 3868, 3880);
    for (int32_t k = 0; k < 2; ++k) {
        // These hang from the slider, not the structure, because slider_light reads its parent's
        // step and x.
        ObjectView* c = new_piece(reinterpret_cast<Object*>(slider), 4, 13u + uint32_t(k), 0x401);
        if (!c) return;
        place_and_home(c, 3916 + 24 * k, 3928 + 24 * k);
        set_colour(c, 3372);
    }
    for (int32_t i = 0; i < 10; ++i) {
        ObjectView* c = new_piece(part, 6, 15u + uint32_t(i), 0x401);
        if (!c) return;
        place_and_home(c, 3312, 3312);
        // shade does not slide: it reads speed[2], and speed[1] for item 1, as values of the
        // structure's z to wait for.
        c->speed[2] = stage_data_f32(3976 / 4 + i);
        c->item = i < 5 ? 1 : 0;
        set_colour(c, 3372);
    }
    for (int32_t i = 0; i < 24; ++i) {
        ObjectView* c = new_piece(part, 7, 25u + uint32_t(i), 0x401);
        if (!c) return;
        // A 32-byte row: item, place at +4, home at +16 and a z mark at +28. Row 2 begins at byte
        // 4100.
        const int32_t row = 4036 + 32 * i;
        c->item = stage_data_u8(row);
        place_and_home(c, row + 4, row + 16);
        // tower_piece reads scale[2] as the structure's z at which its tint starts, not as a size.
        c->scale[2] = stage_data_f32((row + 28) / 4);
        set_colour(c, 3372);
    }
    for (int32_t i = 0; i < 3; ++i) {
        ObjectView* c = new_piece(part, 8, 49u + uint32_t(i), 0x401);
        if (!c) return;
        const int32_t row = 4804 + 28 * i;
        place_and_home(c, row, row + 12);
        c->scale[2] = stage_data_f32((row + 24) / 4);
        set_colour(c, 3372);
    }
    for (int32_t i = 0; i < 2; ++i) {
        ObjectView* c = new_piece(part, 13, 104u + uint32_t(i), i ? 0x400 : 0);
        if (!c) return;
        // Item 1 makes the second of the pair go once the structure has risen; the first stays.
        c->item = uint8_t(i);
        if (i) set_colour(c, 3436);
    }
}

void the_structure(Object* part) {
    ObjectView* o = view(part);
    if (o->substate == SET_UP) {
        // Linked before the children are made, so that they can find the structure.
        stage_link_part(part);
        make_children(part);
        o->draw_flags |= DRAW_SCALE;
        o->scale[0] = o->scale[1] = o->scale[2] = 0.1f;
        o->second_timer = int16_t(RISE_FRAMES);
        o->substate = WAITING;
        stage_new_round(o);
        return;
    }
    if (o->substate == WAITING) {
        if (stage_clock()->event_a < 2) return;
        o->substate = RISING;
        // slide_step is used differently here: [0] is the scale gained per frame and [1] the z.
        // From z = -2040 the z step would be 2. There is no return, so the first step is taken in
        // this same call.
        o->slide_step[0] = (1.0f - 0.1f) / float(RISE_FRAMES);
        o->slide_step[1] = -o->z / float(RISE_FRAMES);
        o->timer = 0;
        gsnd_stage_object_sound(part, 8);
        gsnd_stage_sound_pan(8, 8);
    }
    if (o->substate == RISEN) return;
    if (stage_new_round(o)) {
        gsnd_stage_object_sound(part, 8);
        gsnd_stage_sound_pan(8, 8);
    }
    for (int k = 0; k < 3; ++k)
        o->scale[k] += o->slide_step[0];
    o->z += o->slide_step[1];
    const int32_t risen = ++o->timer;
    // Moves the pan on in stages: 1 at 128 frames, 2 at 274 and 7 at 1004, which makes the last
    // pan 15.
    const int32_t n = risen < 128 ? 0 : 1 + (risen - 128) / 146;
    if (risen >= 128 && (risen - 128) % 146 == 0) gsnd_stage_sound_pan(8, 8 + n);
    --o->second_timer;
    // The level follows z: -1024 or less gives 0, -512 gives 63 and 0 gives 127.
    if (o->second_timer % 8 == 0)
        gsnd_stage_sound_level(8, o->z <= -1024.0f ? 0 : int((o->z + 1023.0f) * 0.125f));
    if (o->second_timer == SECOND_SHAKE_AT) {
        o->substate = RISING_AGAIN;
        stage_shake_scenery(5);
        gsnd_stage_object_sound(part, 12);
    }
    if (o->second_timer <= 0) {
        // Sets the end values outright, because 1020 small additions need not add up to exactly 1
        // and 0.
        o->scale[0] = o->scale[1] = o->scale[2] = 1.0f;
        o->z = 0.0f;
        o->substate = RISEN;
    }
}

// ---------------------------------------------------------------- the final arrangement

void make_final_arrangement(Object* maker) {
    // A group is a small tree: a first sliding part, a second one under it in groups 0 and 1, and
    // a pivot under the first that carries up to four pieces. The parts find one another through
    // these parent links, so the order of making matters.
    for (int32_t g = 0; g < GROUPS; ++g) {
        const int32_t record = 5128 + 28 * g;
        // Offsets are in bytes while stage_data_i16 counts 16-bit values, hence the division by 2.
        ObjectView* first = new_piece(maker, 11, uint32_t(stage_data_i16(record / 2)), DRAW_PLACE);
        if (!first) return;
        first->value = stage_data_i16(record / 2);
        first->item = uint8_t(g);
        place_and_home(first, record + 4, record + 16);
        if (g < 2) {
            const int32_t second_record = 5212 + 28 * g;
            ObjectView* second = new_piece(reinterpret_cast<Object*>(first), 11,
                                           uint32_t(stage_data_i16(second_record / 2)), DRAW_PLACE);
            if (!second) return;
            second->key = 1;
            second->item = uint8_t(g);
            second->value = stage_data_i16(second_record / 2);
            place_and_home(second, second_record + 4, second_record + 16);
            set_colour(second, 3372);
        }
        ObjectView* pivot = new_piece(reinterpret_cast<Object*>(first), 14, 0, 0);
        if (!pivot) return;
        // Holds the group number for the pivot, which uses it to pick its swing keys; it is no
        // picture here.
        pivot->first_picture = uint8_t(g);
        set_row(pivot->rotation, 3324 + 12 * g);
        const uint8_t count = stage_data_u8(5484 + g);
        for (uint8_t j = 0; j < count && j < 4; ++j) {
            // Four slots of 16 bytes are set aside per group, whatever its count: group 1, piece 2
            // is at 5364.
            const int32_t at = 5268 + 16 * (4 * g + j);
            const int16_t picture = stage_data_i16(at / 2);
            ObjectView* piece = new_piece(reinterpret_cast<Object*>(pivot), 12, uint32_t(picture), 0x40F);
            if (!piece) return;
            piece->value = picture;
            piece->item = uint8_t(g);
            set_row(piece->speed, at + 4);
            // The pieces of a group start from one shared place and slide out to homes of their
            // own.
            float p[3];
            set_row(p, 5412 + 12 * g);
            piece->x = p[0];
            piece->y = p[1];
            piece->z = p[2];
            set_row(piece->change, 5448 + 12 * g);
            set_row(piece->rotation, 3324 + 12 * g);
            set_colour(piece, 3388 + 16 * g);
        }
    }
}

// Type 5: the piece that turns out of the structure once it has risen.
void turning_piece(Object* part) {
    ObjectView* o = view(part);
    switch (o->substate) {
    case 0:
        // Until the structure has risen the piece moves and grows with it; then it takes a fixed
        // place and starts on its own.
        if (structure_step() != RISEN) {
            copy_structure(o);
            return;
        }
        o->x = 61.884f;
        o->y = 11.804f;
        o->z = -107.959f;
        stage_set_picture(part, 5);
        for (int32_t i = 0; i < 2; ++i) {
            ObjectView* p = new_piece(part, 9, 52u + uint32_t(i), DRAW_PLACE);
            if (p) {
                place_and_home(p, 4888 + 24 * i, 4900 + 24 * i);
                // The slide is started by the maker, since sliding_home just steps it. Its 360
                // frames match the turn in step 1 below.
                slide_start(p, 360);
            }
        }
        for (int32_t i = 0; i < 2; ++i) {
            ObjectView* p = new_piece(part, 9, 56u + uint32_t(i), DRAW_PLACE);
            // A failure here skips this part and its two followers and still tries the other.
            if (!p) continue;
            place_and_home(p, 4936 + 24 * i, 4948 + 24 * i);
            slide_start(p, 360);
            for (int32_t k = 0; k < 2; ++k) {
                // Rows of 36 bytes hold the x mark, the place and the home: i = 1, k = 1 reads
                // from 5092.
                const int32_t row = 4984 + 36 * (2 * i + k);
                ObjectView* c =
                    new_piece(reinterpret_cast<Object*>(p), 10, 58u + uint32_t(i + 2 * k), DRAW_PLACE);
                if (!c) continue;
                set_row(c->change, row);
                place_and_home(c, row + 12, row + 24);
            }
        }
        gsnd_stage_object_sound(part, 9);
        o->substate = 1;
        o->timer = 0;
        return;
    case 1:
        // Over the 360 frames the turn adds up to about 9.4, -5 and 92.4.
        o->rotation[0] += 0.026f;
        o->rotation[1] += -0.0139f;
        o->rotation[2] += 0.2567f;
        if (++o->timer < 360) return;
        make_final_arrangement(part);
        gsnd_stage_object_sound(part, 10);
        o->substate = 2;
        return;
    default:
        return;
    }
}

// Type 11: the final arrangement's sliding parts.
void arrangement_part(Object* part) {
    ObjectView* o = view(part);
    switch (o->substate) {
    case 0:
        slide_start(o, 20);
        gsnd_stage_object_sound(part, 11);
        o->substate = 1;
        [[fallthrough]];
    case 1:
        if (slide_step(o)) return;
        o->substate = 2;
        return;
    case 2: {
        // The pivot's signal: the first part's byte 7, which the second part reads on its parent.
        const ObjectView* signal = o->key ? stage_parent(o) : o;
        // Holds the part until the pivot, 50 frames after it sees the first part home, sets
        // base_model on that first part.
        if (!signal || !signal->base_model) return;
        if (o->item == 1) gsnd_stage_object_sound(part, 13);
        o->substate = 3;
        o->timer = 0;
        return;
    }
    case 3:
        if (!o->key) {
            const int32_t t = o->timer++;
            picture_steps(part, uint32_t(o->value), t, 8, 3);
            if (o->timer >= 24) o->substate = 4;
            return;
        }
        // The second part shows the same step as the first while that one is stepping, and ends
        // when it has left step 3 or is gone.
        if (const ObjectView* p = stage_parent(o)) {
            if (p->substate == 3) {
                o->picture_step = p->picture_step;
                stage_set_picture(part, uint32_t(o->value) + o->picture_step);
                return;
            }
        }
        o->substate = 4;
        return;
    default:
        return;
    }
}

// Type 14: a group's hidden pivot.
void pivot(Object* part) {
    ObjectView* o = view(part);
    o->active = 0;
    ObjectView* first = stage_parent(o);
    switch (o->substate) {
    case 0:
        // Step 2 of the first part means that its slide is over. The carried pieces wait for the
        // same step.
        if (first && first->substate >= 2) {
            o->substate = 1;
            o->timer = 0;
        }
        return;
    case 1:
        // These 50 frames equal the carried pieces' slide, and the 24 of the next step equal their
        // run of pictures, so the swing waits for both.
        if (++o->timer < 50) return;
        if (first) first->base_model = 1;
        o->substate = 2;
        o->timer = 0;
        return;
    case 2:
        if (++o->timer < 24) return;
        o->substate = 3;
        o->timer = 0;
        return;
    case 3: {
        const int32_t g = o->first_picture;
        const int32_t frames = stage_data_i32(943 + g);
        const uint8_t* table = game_table_barentsburg_swing_tables();
        // A group has 16 floats, 64 bytes, so group 2 needs a table of 192 bytes. If a check fails
        // the pivot keeps its rotation.
        if (frames <= 0 || g >= GROUPS || game_table_size(table) < uint64_t(64 * (g + 1))) return;
        const float* keys = reinterpret_cast<const float*>(table + 64 * g);
        o->rotation[0] = stage_keys_loop(keys, frames, stage_timer_loop(o, frames), 16);
        return;
    }
    default:
        return;
    }
}

// Type 12: the pieces a pivot carries.
void carried_piece(Object* part) {
    ObjectView* o = view(part);
    // Two links up: the pivot, then the group's first part, whose step starts this piece.
    const ObjectView* pv = stage_parent(o);
    const ObjectView* first = pv ? stage_parent(pv) : nullptr;
    switch (o->substate) {
    case 0:
        o->active = 0;
        if (!first || first->substate < 2) return;
        slide_start(o, 50);
        o->count = 0;
        o->substate = 1;
        [[fallthrough]];
    case 1:
        slide_step(o);
        // The flag turns to 1 when the piece, on its way, has come down to the x in change[0].
        stage_tint_up(part, 10, o->x <= o->change[0] ? 1 : 0, 1);
        // Tests the frames left, not slide_step's result, so the piece moves on in the very call
        // in which it lands.
        if (o->second_timer > 0) return;
        o->substate = 2;
        o->timer = 0;
        return;
    case 2: {
        const int32_t t = o->timer++;
        picture_steps(part, uint32_t(o->value), t, 8, 3);
        if (o->timer >= 24) o->substate = 3;
        return;
    }
    default:
        // Once its pictures have run, the piece takes over the pivot's swing.
        if (pv) o->rotation[0] = pv->rotation[0];
        return;
    }
}

// ---------------------------------------------------------------- the sliding pieces

void slider(Object* part) {
    ObjectView* o = view(part);
    switch (o->substate) {
    case 0:
        if (structure_step() != RISEN) return;
        // Axes 5 are x and z; y is not touched.
        slide_start(o, 240, 5);
        o->substate = 1;
        [[fallthrough]];
    case 1:
        if (slide_step(o)) return;
        for (int32_t i = 0; i < 2; ++i) {
            ObjectView* p = new_piece(part, 16, 107u + uint32_t(i), DRAW_PLACE);
            if (!p) break;
            place_and_home(p, 5488 + 12 * i, 5500 + 12 * i);
            p->item = uint8_t(i);
            // two_sliders counts this delay down while hidden: the first slides from its 60th call
            // for 300 frames, the second from its 100th for 340.
            p->timer = int16_t(i ? 100 : 60); // the delay
            p->value = i ? 340 : 300;         // the slide's frames
        }
        o->substate = 2;
        return;
    default:
        return;
    }
}

void slider_light(Object* part) {
    ObjectView* o = view(part);
    const ObjectView* p = stage_parent(o);
    if (!p) return;
    if (o->substate == 0) {
        if (p->substate < 1) return;
        start_tint(o, 0.6f, 0.7f, 0.9f);
        o->count = 0;
        o->substate = 1;
    }
    // The flag turns to 1 once the slider's x has come down to this light's home x.
    stage_tint_down(part, 10, p->x <= o->speed[0] ? 1 : 0, 1);
}

void shade(Object* part) {
    ObjectView* o = view(part);
    const float z = structure_z();
    if (o->substate == 0) {
        start_tint(o, 0.4f, 0.55f, 0.75f);
        o->count = 0;
        o->substate = 1;
    }
    if (o->substate == 1) {
        // The step is tested as well as z, because z also reads 0 when there is no structure.
        if (structure_step() < RISING || z < o->speed[2]) return;
        if (stage_tint_down(part, 80, 1, 1)) {
            // Item 1 goes on to tint back up at a second z mark; the others are finished in step
            // 3.
            o->substate = o->item == 1 ? 2 : 3;
            o->count = 0;
        }
        return;
    }
    if (o->substate == 2 && z >= o->speed[1] && stage_tint_up(part, 80, 1, 1)) o->substate = 3;
}

void tower_piece(Object* part) {
    ObjectView* o = view(part);
    const float z = structure_z();
    switch (o->substate) {
    case 0:
        start_tint(o, 0.4f, 0.55f, 0.75f);
        o->count = 0;
        o->substate = 1;
        return;
    case 1:
        if (structure_step() < RISING_AGAIN) return;
        slide_start(o, 50);
        o->substate = 2;
        [[fallthrough]];
    case 2:
        // The slide and the tint run side by side; once the piece is home this call changes
        // nothing.
        slide_step(o);
        if (structure_step() >= RISING && z >= o->scale[2] && stage_tint_down(part, 80, 1, 1))
            o->substate = 3;
        return;
    case 3:
        // Pieces with item 0 stay for good in this step.
        if (o->item) stage_hide_then_free(part);
        return;
    default:
        if (o->substate == STAGE_FREE_NEXT) stage_hide_then_free(part);
        return;
    }
}

void bobbing_piece(Object* part) {
    ObjectView* o = view(part);
    switch (o->substate) {
    case 0:
        if (structure_step() < RISING) return;
        slide_start(o, 340);
        o->substate = 1;
        [[fallthrough]];
    case 1:
        if (slide_step(o)) return;
        o->substate = 2;
        o->timer = 0;
        return;
    case 2: {
        const int32_t t = o->timer++;
        // Eight keys of 24 frames make a 192-frame loop, but the step ends after 80 frames and y
        // then goes back to its home.
        o->y = o->speed[1] + stage_data_keys(882, 8, 24, t % 192);
        if (o->timer >= 80) o->substate = 3;
        return;
    }
    default:
        o->y = o->speed[1];
        if (structure_z() >= o->scale[2]) o->active = 0;
        return;
    }
}

void sliding_home(Object* part) {
    ObjectView* o = view(part);
    if (o->substate == 0) {
        if (slide_step(o)) return;
        // On landing, pictures 56 and 57 change to 54 and 55; the other pair keeps its pictures.
        if (o->picture == 56 || o->picture == 57) stage_set_picture(part, o->picture - 2u);
        o->substate = 1;
    }
}

void follower(Object* part) {
    ObjectView* o = view(part);
    const ObjectView* p = stage_parent(o);
    switch (o->substate) {
    case 0:
        if (!p || p->x > o->change[0]) return;
        // Takes the parent's remaining frames as its own length: with 200 left it slides for 200,
        // so both arrive together.
        slide_start(o, p->second_timer);
        o->substate = 1;
        [[fallthrough]];
    case 1:
        slide_step(o);
        // The follower is freed once the parent's slide is over, or if the parent is gone.
        if (p && p->second_timer > 0) return;
        stage_hide_then_free(part);
        return;
    default:
        stage_hide_then_free(part);
        return;
    }
}

void two_sliders(Object* part) {
    ObjectView* o = view(part);
    switch (o->substate) {
    case 0:
        o->active = 0;
        if (--o->timer > 0) return;
        // Axes 5 leave y out, since the next step bobs y around its home with four keys of 4
        // frames.
        slide_start(o, o->value, 5);
        o->substate = 1;
        o->timer = 0;
        [[fallthrough]];
    case 1: {
        o->y = o->speed[1] + stage_data_keys(949, 4, 4, o->timer++ % 16);
        if (slide_step(o)) return;
        o->substate = 2;
        // One of the two makes the top, so there is a single top and one pair of children.
        if (o->item != 0) return;
        ObjectView* top = new_piece(part, 17, 109, 3);
        if (!top) return;
        top->rotation[0] = 1.0f;
        place_and_home(top, 3360, 3360);
        // Starts 30 above its home; sinking_top brings y down by 0.25 a frame over 120 frames.
        top->y = top->speed[1] + 30.0f;
        const float none[3] = {0.0f, 0.0f, 0.0f};
        for (uint8_t k = 0; k < 2; ++k) {
            ObjectView* c = stage_new_child(reinterpret_cast<Object*>(top), 18, k ? 114 : 110, none);
            if (!c) break;
            c->key = k;
            c->draw_flags = 0x1003;
        }
        return;
    }
    default:
        return;
    }
}

void sinking_top(Object* part) {
    ObjectView* o = view(part);
    if (o->substate == 0) {
        slide_start(o, 120, 2);
        o->substate = 1;
    }
    if (o->substate == 1) {
        if (slide_step(o)) return;
        o->substate = 2;
        o->timer = 0;
    }
    // Seven keys of 24 frames fill the 168-frame loop exactly.
    o->rotation[0] = stage_data_keys(953, 7, 24, stage_timer_loop(o, 168)); // the sway, once down
}

void top_child(Object* part) {
    ObjectView* o = view(part);
    const ObjectView* p = stage_parent(o);
    if (p) o->rotation[0] = p->rotation[0];
    // The loop is the number of pictures times 10 frames: three for a non-zero key, four for key
    // 0.
    const int32_t loop = o->key ? 30 : 40;
    picture_steps(part, o->first_picture, stage_timer_loop(o, loop), 10, o->key ? 3 : 4);
}

} // namespace

void stage_back_5(Object* part) {
    ObjectView* o = view(part);
    switch (o->number) {
    case 1:
        the_structure(part);
        return;
    case 2:
    case 13:
        // Comes first so that a part already being freed goes straight back to
        // stage_hide_then_free and no longer follows the structure.
        if (o->substate == STAGE_FREE_NEXT) {
            stage_hide_then_free(part);
            return;
        }
        if (o->number == 2) copy_structure(o);
        // Parts with item 0 outlive the rise; the others go as soon as the structure has risen.
        if (structure_step() == RISEN && o->item) stage_hide_then_free(part);
        return;
    case 3:
        slider(part);
        return;
    case 4:
        slider_light(part);
        return;
    case 5:
        turning_piece(part);
        return;
    case 6:
        shade(part);
        return;
    case 7:
        tower_piece(part);
        return;
    case 8:
        bobbing_piece(part);
        return;
    case 9:
        sliding_home(part);
        return;
    case 10:
        follower(part);
        return;
    case 11:
        arrangement_part(part);
        return;
    case 12:
        carried_piece(part);
        return;
    case 14:
        pivot(part);
        return;
    case 16:
        two_sliders(part);
        return;
    case 17:
        sinking_top(part);
        return;
    case 18:
        top_child(part);
        return;
    default:
        stage_no_type(5, o->number);
        return;
    }
}
