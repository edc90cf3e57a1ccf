// Stage 6's background: turning parts on the 2688-frame loop with their children, a flickering
// sign and a craft that flies its key tracks (ny_tracks) with its own children.
#include "game/effects/effect_common.h"
#include "game/effects/stage.h"
#include "game/effects/stage_parts.h"
#include "runtime/game_tables.h"
#include "runtime/gmem.h"
#include "runtime/objects.h"
#include "runtime/records.h"
#include "sound/gsnd.h"
#include <string.h>

namespace {

// Moves one part of the background per call, with the case picked by the part's number. Types 1, 3
// and 6 make their children once, on the first call, with substate as the guard; the children then
// come through the same switch as types of their own. The craft is type 3, and its two children,
// types 4 and 5, copy its scale on each call, so they shrink and grow with it.
constexpr int32_t CRAFT_LOOP = 1600;
constexpr int32_t CRAFT_TRACKS = 7;
// Track values count 16384 to a full turn: 16384 x 1440 / 65536 = 360, and 4096 gives 90.
constexpr float TRACK_TURN = 1440.0f / 65536.0f;

// A child from the byte pair (picture, type) at row i of the list at byte 5832.
void child_from_row(Object* parent, int32_t i) {
    const float none[3] = {0.0f, 0.0f, 0.0f};
    // The row holds the picture first, but stage_new_child takes the type first, hence 5833 before
    // 5832.
    ObjectView* child =
        stage_new_child(parent, stage_data_u8(5833 + 2 * i), stage_data_u8(5832 + 2 * i), none);
    if (child) child->item = uint8_t(i);
}

// Types 4 and 5: the parent's scale, home x that scale, a turn of 50 t (loop 360).
void scaled_child(ObjectView* o, int axis) {
    const ObjectView* p = stage_parent(o);
    // Without a parent the child keeps its last scale, and its place is still worked out from
    // that.
    if (p)
        for (int k = 0; k < 3; ++k)
            o->scale[k] = p->scale[k];
    o->x = o->speed[0] * o->scale[0];
    o->y = o->speed[1] * o->scale[1];
    o->z = o->speed[2] * o->scale[2];
    // 360 frames x 50 = 18000, exactly 50 full turns, so the wrap of the loop makes no jump.
    o->rotation[axis] = 50.0f * float(stage_timer_loop(o, 360));
}

// The 2688-frame loop on two tables, read at the same timer.
void loop_pair(ObjectView* o, int32_t first, int first_axis, int32_t second, int second_axis) {
    // Saved before stage_loop_2688 gets the object and may change its timer; both tables must be
    // read at the same frame.
    const int32_t t = o->timer;
    const float* a = stage_data_floats(first, STAGE_LOOP_KEYS);
    if (a) o->rotation[first_axis] = stage_loop_2688(a, reinterpret_cast<Object*>(o));
    const float* b = stage_data_floats(second, STAGE_LOOP_KEYS);
    if (b) o->rotation[second_axis] = stage_keys_loop(b, STAGE_LOOP_FRAMES, t, STAGE_LOOP_KEYS);
}

void craft(Object* part) {
    ObjectView* o = view(part);
    if (o->substate == 0) {
        o->substate = 1;
        const float none[3] = {0.0f, 0.0f, 0.0f};
        stage_new_child(part, 4, 6, none);
        float place[3];
        stage_data_row(6224, place);
        ObjectView* second = stage_new_child(part, 5, 7, place);
        if (second) {
            // scaled_child writes type 5's turn on axis 0 but sets no draw flag, so the flag is
            // set here, once.
            second->draw_flags |= DRAW_TURN_X;
            second->rotation[0] = -90.0f;
        }
    }
    // Each new round starts the sound at level 0; the frame test below then raises it.
    if (stage_new_round(o)) {
        gsnd_stage_object_sound(part, 8);
        gsnd_stage_sound_level(8, 0);
    }
    const int32_t t = stage_timer_loop(o, CRAFT_LOOP);
    float v[CRAFT_TRACKS];
    // Tracks 0 to 2 are the turn, 3 to 5 the place and 6 the scale, the last four in sixteenths:
    // 40 becomes 2.5.
    for (int32_t i = 0; i < CRAFT_TRACKS; ++i)
        v[i] = float(stage_track_value(game_table_ny_tracks(), i, stage_data_u8(6216 + i), t));
    for (int k = 0; k < 3; ++k)
        o->rotation[k] = v[k] * TRACK_TURN;
    o->x = v[3] / 16.0f;
    o->y = v[4] / 16.0f;
    o->z = v[5] / 16.0f;
    o->scale[0] = o->scale[1] = o->scale[2] = v[6] / 16.0f;
    // The sound is updated on one frame in eight; 1600 divides by 8, so the spacing stays even
    // across the wrap.
    if (t % 8 == 7) {
        // Louder as z grows: z = -158 gives 100, and at -258 or below the level is held at 0.
        const float level = o->z + 258.0f;
        gsnd_stage_sound_level(8, level < 0.0f ? 0 : int(level));
        gsnd_stage_sound_pan(8, gsnd_object_pan(part));
    }
}

} // namespace

void stage_back_6(Object* part) {
    ObjectView* o = view(part);
    switch (o->number) {
    case 1: {
        o->draw_flags = 5;
        if (o->substate == 0) {
            o->substate = 1;
            for (int32_t i = 0; i < 3; ++i)
                child_from_row(part, i);
        }
        const float* keys = stage_data_floats(1394, STAGE_LOOP_KEYS);
        if (keys) o->rotation[1] = stage_loop_2688(keys, part);
        return;
    }
    case 2: {
        const int32_t t = stage_timer_loop(o, 300);
        // Pictures change at frames 0, 8, 16 and 24 (first, second, first, second); from 32 to 299
        // the first one stays.
        stage_set_picture(part, uint32_t(o->first_picture + (t < 32 ? (t / 8) % 2 : 0)));
        return;
    }
    case 3:
        craft(part);
        return;
    case 4:
        scaled_child(o, 1);
        return;
    case 5:
        scaled_child(o, 0);
        return;
    case 6: {
        o->draw_flags |= DRAW_TURN_X;
        if (o->substate == 0) {
            o->substate = 1;
            // Rows 0 to 2 of the same list belong to type 1.
            child_from_row(part, 3);
        }
        const float* keys = stage_data_floats(1559, STAGE_LOOP_KEYS);
        if (keys) o->rotation[0] = stage_loop_2688(keys, part);
        return;
    }
    case 7:
        o->draw_flags |= 7;
        o->x = 21.0f;
        o->rotation[0] = 90.0f;
        if (o->substate == 0) {
            o->substate = 1;
            // The model's own two floats at byte 12, where the model lies in game memory.
            uint8_t* model = const_cast<uint8_t*>(o->model);
            // The write changes the model itself, not a copy held by the object, so it is done
            // once and only if all 8 bytes lie in game memory.
            if (model && gmem_holds(model + 12, 8)) {
                const float values[2] = {2.0f, 0.0f};
                memcpy(model + 12, values, sizeof values);
            }
        }
        // 16 keys of 16 frames fill the 256-frame loop.
        o->rotation[1] = stage_data_keys(1626, 16, 16, stage_timer_loop(o, 256));
        return;
    case 8:
        o->draw_flags |= 6;
        loop_pair(o, 1642, 1, 1706, 0);
        return;
    case 9:
        o->draw_flags |= 0xB;
        o->x = -27.0f;
        o->y = 0.86f;
        o->z = 28.4f;
        loop_pair(o, 1770, 0, 1835, 2);
        return;
    default:
        stage_no_type(6, o->number);
        return;
    }
}
