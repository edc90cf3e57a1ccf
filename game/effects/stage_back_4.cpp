// Stage 4's background: a vehicle that passes in the first round and stays afterwards, its
// doors, and the pieces that change once it has passed. Type-0 parts and, while shown, types 3,
// 4, 6 and 7 are drawn with the model drawer's second variant.
#include "game/effects/effect_common.h"
#include "game/effects/stage.h"
#include "game/effects/stage_parts.h"
#include "runtime/objects.h"
#include "runtime/records.h"
#include "sound/gsnd.h"

namespace {

// Steps the stage 4 parts by number around one vehicle. On its first call the vehicle links
// itself, and the doors and waiting pieces find it through that link and compare its step and x
// with their own marks. In round 0 it alternates between a wait and a travel along key tracks;
// from round 1 on it stands still with a fixed picture, the doors are freed and other pieces
// appear or go.
enum : int32_t {
    WAIT_FRAMES = 240,
    TRAVEL_FRAMES = 1500,
    TRACK_KEYS = 16,
    TRACK_EVERY = 100,
    PASSED_PICTURE = 12,
};

// The vehicle's steps (Object.substate).
enum : uint8_t { VEHICLE_START, VEHICLE_WAITING, VEHICLE_TRAVELLING, VEHICLE_DONE };

ObjectView* vehicle(void) {
    return stage_linked_part(1);
}

// 1 while the vehicle travels at or left of x.
int travelling_past(const ObjectView* v, float x) {
    // A null vehicle counts as not travelling, so the link's result can be passed straight in.
    return v && v->substate == VEHICLE_TRAVELLING && v->x <= x;
}

float track(int32_t first, int32_t t) {
    // Sixteen keys 100 frames apart make a 1600-frame loop. The last t of a travel is 1499, so it
    // never wraps.
    const float* keys = stage_data_floats(first, TRACK_KEYS);
    return keys ? stage_keys_loop(keys, TRACK_KEYS * TRACK_EVERY, t, TRACK_KEYS) : 0.0f;
}

void vehicle_part(Object* part) {
    ObjectView* o = view(part);
    // Tested ahead of the set-up and the round check, so the sound restarts, silent, in later
    // rounds too.
    if (stage_new_round(o)) {
        gsnd_stage_object_sound(part, 8);
        gsnd_stage_sound_level(8, 0);
        o->count = 0; // the level
    }
    if (o->substate == VEHICLE_START) {
        stage_link_part(part);
        o->draw_flags = 0x2005;
        o->x = 144.0f;
        o->y = 2.5f;
        o->z = -19.0f;
        o->rotation[1] = 180.0f;
        for (int32_t k = 0; k < 2; ++k) {
            float place[3];
            stage_data_row(3276 + 12 * k, place);
            ObjectView* wheel = stage_new_child(part, 5, 26u + uint32_t(k), place);
            if (!wheel) break;
            wheel->item = uint8_t(k);
        }
        o->substate = VEHICLE_WAITING;
        o->timer = 0;
    }
    // Comes after the set-up, so a vehicle first run in a later round is still linked and has its
    // wheels. The timer no longer counts, which also stops the wheels.
    if (stage_round() >= 1) {
        stage_set_picture(part, PASSED_PICTURE);
        return;
    }
    const int32_t t = o->timer++;
    if (o->substate == VEHICLE_WAITING) {
        // Gains 2 every 4 frames, so the first 240-frame wait ends at 120. count is kept through
        // the travel and the next wait goes on from there.
        if (t % 4 == 3 && o->count < 127) {
            o->count = uint8_t(o->count + 2 > 127 ? 127 : o->count + 2);
            gsnd_stage_sound_level(8, o->count);
        }
        // The pan moves from 16 towards 9 as the level rises; a count of 64 gives 12.
        if (t % 32 == 31) gsnd_stage_sound_pan(8, 16 - o->count / 16);
        if (t + 1 >= WAIT_FRAMES) {
            o->substate = VEHICLE_TRAVELLING;
            o->timer = 0;
            o->alternate = 1;
        }
        return;
    }
    if (o->substate != VEHICLE_TRAVELLING) return;
    o->x = track(787, t);
    o->z = track(803, t);
    o->rotation[1] = track(771, t);
    // Louder as z rises: -512 gives 0 and -256 gives 64.
    if (t % 8 == 7) gsnd_stage_sound_level(8, o->z < -512.0f ? 0 : int((o->z + 512.0f) * 0.25f));
    if (t % 16 == 15) {
        // Holds 512 up to t = 350, then loses 1 a frame to reach 0 at t = 862. At t = 607 it is
        // 255, a pan of 7.
        const int32_t counter = t < 350 ? 512 : t < 862 ? 512 - (t - 350) : 0;
        gsnd_stage_sound_pan(8, counter / 32);
    }
    if (t + 1 >= TRAVEL_FRAMES) {
        // Leaving the travelling step is the sign that a door in step 1 waits for.
        o->substate = VEHICLE_WAITING;
        o->timer = 0;
        ++o->alternate;
    }
}

// Type 8: makes the four doors once the vehicle exists.
void door_maker(Object* part) {
    ObjectView* o = view(part);
    if (o->substate != 0 || !vehicle()) return;
    // Set before the loop, so the doors are tried once even if one cannot be made.
    o->substate = 1;
    for (uint8_t i = 0; i < 4; ++i) {
        ObjectView* door = stage_new_part(part, 2, 5u + i);
        if (!door) break;
        door->item = i;
        door->draw_flags = 0x2021;
        door->x = door->speed[0] = o->x;
        door->y = door->speed[1] = o->y;
        door->z = door->speed[2] = o->z;
        door->colour[0] = 1.0f;
    }
}

// Type 2: a door. Steps: 0 waits for the first pass's travel at x <= 0.77, 1 for its end, 2
// for the next pass at x <= -5, 3 fades out, 4 fades in, 5 done.
void door(Object* part) {
    ObjectView* o = view(part);
    if (stage_round() >= 1) {
        obj_free(part);
        return;
    }
    const ObjectView* v = vehicle();
    switch (o->substate) {
    case 0:
        if (travelling_past(v, 0.77f)) o->substate = 1;
        return;
    case 1:
        // Waiting for the travel to end keeps the first pass, still moving left, from also meeting
        // the x <= -5 test of step 2.
        if (v && v->substate != VEHICLE_TRAVELLING) o->substate = 2;
        return;
    case 2:
        // Door 3 has no fade: at x <= 25 of the next pass it goes to step 6, which hides it.
        if (o->item == 3) {
            if (travelling_past(v, 25.0f)) o->substate = 6;
            return;
        }
        if (travelling_past(v, -5.0f)) o->substate = 3;
        return;
    case 3:
        o->colour[0] -= 0.1f;
        if (o->colour[0] <= 0.0f) {
            o->colour[0] = 0.0f;
            // The picture is swapped while colour[0] is 0, between the fades; doors 0 to 2 get
            // pictures 13 to 15.
            stage_set_picture(part, 13u + o->item);
            o->substate = 4;
        }
        return;
    case 4:
        o->colour[0] += 0.1f;
        if (o->colour[0] >= 1.0f) {
            o->colour[0] = 1.0f;
            o->substate = 5;
        }
        return;
    case 6:
        o->active = 0;
        return;
    default:
        return;
    }
}

} // namespace

void stage_back_4(Object* part) {
    ObjectView* o = view(part);
    const int32_t round = stage_round();
    switch (o->number) {
    case 0:
        o->draw_flags |= STAGE_DRAW_SECOND_VARIANT;
        return;
    case 1:
        vehicle_part(part);
        return;
    case 2:
        door(part);
        return;
    case 3:
    case 6:
        if (round == 0) {
            o->active = 0;
            return;
        }
        o->draw_flags |= STAGE_DRAW_SECOND_VARIANT;
        return;
    case 4:
        // With key 0 the part goes once the first round is over; with another key it stays.
        if (round >= 1 && !o->key) {
            obj_free(part);
            return;
        }
        o->draw_flags |= STAGE_DRAW_SECOND_VARIANT;
        stage_set_picture(part, uint32_t(o->first_picture + stage_timer_loop(o, 32) / 16));
        return;
    case 5:
        o->draw_flags |= DRAW_TURN_X;
        // The vehicle's timer counts in its waits as well as its travels, so the wheels turn in
        // both.
        if (const ObjectView* p = stage_parent(o)) o->rotation[0] = 4.0f * float(p->timer);
        return;
    case 7:
        if (round >= 1) {
            obj_free(part);
            return;
        }
        o->draw_flags |= STAGE_DRAW_SECOND_VARIANT;
        return;
    case 8:
        door_maker(part);
        return;
    case 9:
        if (round == 0 && !o->alternate) {
            // The result is kept in the part's own alternate, so it stays shown after the vehicle
            // has stopped travelling.
            o->alternate = travelling_past(vehicle(), 0.77f);
            if (!o->alternate) o->active = 0;
        }
        return;
    default:
        stage_no_type(4, o->number);
        return;
    }
}
