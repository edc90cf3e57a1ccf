// Stage 2's background: drifting parts, a flash shown by a texture scroll, two vehicles flying
// their key tracks (nairobi_tracks_0 and its twin) with their puffs, and the pieces that answer
// the shared mask byte (the first byte of the object-link record): bit b is set while vehicle
// variant b shows its puffs 7 and 8.
#include "game/effects/effect_common.h"
#include "game/effects/stage.h"
#include "game/effects/stage_parts.h"
#include "runtime/game_tables.h"
#include "runtime/gmem.h"
#include "runtime/gmem_places.h"
#include "runtime/objects.h"
#include "runtime/records.h"
#include "sound/gsnd.h"
#include <string.h>

namespace {

// Steps one stage 2 part, chosen by its number. The two vehicles take rotation, y and z from key
// tracks read at a looping timer, and their child parts copy the scale worked out here. When that
// timer meets a frame in a vehicle's puff list, the vehicle makes a puff and sets or clears its
// own bit in the mask byte. The pieces that answer the mask look at it while idle: once it is
// non-zero they play a sequence of fixed length to its end, then look again.
constexpr float TRACK_TURN = 1440.0f / 65536.0f;
// Tracks per vehicle: three rotations, then y and z. Variant 1's tracks therefore begin at index
// 5.
constexpr int32_t VEHICLE_TRACKS = 5;

// Returns a reference, so a vehicle's change to its bit lands in the shared record itself.
uint8_t& mask(void) {
    return gmem_object_link()[0];
}

void copy_parent_scale(ObjectView* o) {
    const ObjectView* p = stage_parent(o);
    if (!p) return;
    for (int k = 0; k < 3; ++k)
        o->scale[k] = p->scale[k];
}

// Type 2: hidden but for a flash, its texture sliding over the flash's length.
void flash(ObjectView* o) {
    const int second = o->key != 0;
    const int32_t t = stage_timer_loop(o, second ? 1800 : 2000);
    const int32_t start = second ? 1110 : 1132, length = second ? 100 : 80;
    // Key 0 shows the flash for t 1132 to 1211 of 2000; any other key for t 1110 to 1209 of 1800.
    if (t < start || t >= start + length) {
        o->active = 0;
        return;
    }
    o->draw_flags |= STAGE_DRAW_SCROLL;
    o->scroll_u = 0.0f;
    // Runs from 0 towards -0.75: with key 0 at t = 1172, 40 frames in, it is -0.375.
    o->scroll_v = float(t - start) * (-0.75f / float(length));
}

// Types 3 and 9: while the mask is set, six rounds of three pictures, byte 54 frames each.
void waiting_book(Object* part, uint32_t first, int waiting_shown) {
    ObjectView* o = view(part);
    // A key of 0 counts as 1, which keeps the divisions below and the loop length off zero.
    const int32_t every = o->key > 0 ? o->key : 1;
    if (o->substate == 0) {
        if (!mask()) {
            const int32_t t = stage_timer_loop(o, 3 * every);
            if (waiting_shown)
                stage_set_picture(part, 24u + uint32_t(t / every));
            else
                o->active = 0;
            return;
        }
        // From here the mask is not read until the run ends, so a bit cleared midway does not cut
        // it short.
        o->substate = 1;
        o->timer = 0;
    }
    const int32_t t = o->timer++;
    stage_set_picture(part, first + uint32_t((t / every) % 3));
    // Three pictures of every frames, six times over: with every = 4 the run lasts 72 calls.
    if (o->timer >= 6 * 3 * every) o->substate = 0;
}

// Type 11: while the mask is set, 80 frames of its picture steps.
void mask_steps(Object* part) {
    ObjectView* o = view(part);
    if (o->substate == 0) {
        if (!mask()) return;
        o->substate = 1;
        o->timer = 0;
    }
    const int32_t t = o->timer++;
    // The table offset changes every 10 frames, so the 80 frames use its eight entries once.
    stage_set_picture(part, uint32_t(o->first_picture + stage_data_i16(1460 + (t / 10) % 8)));
    if (o->timer >= 80) o->substate = 0;
}

// Type 6: a hanging lamp, swinging while the mask is set.
void lamp(ObjectView* o) {
    const int32_t every = o->key > 0 ? o->key : 1;
    switch (o->substate) {
    case 0:
        if (!mask()) return;
        o->substate = 1;
        o->timer = 0;
        [[fallthrough]];
    case 1: {
        const int32_t t = o->timer++;
        const float* keys = stage_data_floats(697, 3);
        // One key value drives both rotations. The loop is 3 * every frames long, so this step
        // plays it six times.
        if (keys) o->rotation[0] = o->rotation[2] = stage_keys_loop(keys, 3 * every, t, 3);
        if (o->timer >= 6 * 3 * every) {
            o->substate = 2;
            o->timer = 0;
        }
        return;
    }
    // A second swing from five other keys, four loops of 48 frames, runs out before the mask is
    // looked at again.
    case 2: {
        const int32_t t = o->timer++;
        const float* keys = stage_data_floats(700, 5);
        if (keys) o->rotation[0] = o->rotation[2] = stage_keys_loop(keys, 48, t, 5);
        if (o->timer >= 4 * 48) o->substate = 0;
        return;
    }
    default:
        o->substate = 0;
        return;
    }
}

void vehicle(Object* part) {
    ObjectView* o = view(part);
    const int variant = o->key ? 1 : 0;
    const int32_t loop = variant ? 1800 : 2000;
    if (o->substate == 0) {
        o->substate = 1;
        float place[3];
        // stage_data_row takes a byte offset, so float index 685 is passed as 4 * 685.
        stage_data_row(4 * 685, place);
        stage_new_child(part, 7, 22u + o->key, place);
        for (int32_t k = 0; k < 2; ++k) {
            stage_data_row(2648 + 12 * k, place);
            ObjectView* fan = stage_new_child(part, 5, 7, place);
            if (fan) fan->item = uint8_t(k);
        }
    }
    const int32_t t = stage_timer_loop(o, loop);
    // Hidden for the rest of the loop, though the tracks, puffs and sound below still run.
    o->active = t < 1600;
    float v[VEHICLE_TRACKS];
    for (int32_t i = 0; i < VEHICLE_TRACKS; ++i)
        v[i] = float(stage_track_value(game_table_nairobi_tracks_0(), VEHICLE_TRACKS * variant + i,
                                       stage_data_u8((variant ? 2640 : 1936) + i), t));
    // A raw track value of 16384 becomes 360 here.
    for (int k = 0; k < 3; ++k)
        o->rotation[k] = v[k] * TRACK_TURN;
    o->y = v[3] / 16.0f;
    o->z = v[4] / 16.0f;
    // Grows from 0.28 to just under 1.28 over a loop; t = 1000 of 2000 gives 0.78.
    o->scale[0] = o->scale[1] = o->scale[2] = float(t) / float(loop) + 0.28f;
    // The puffs at the frames of its list.
    const uint8_t* puffs_table = game_table_nairobi_puffs();
    // Stays null unless the table is long enough for this variant's 8-byte entry, itself a pointer
    // to a list of 16-bit frame numbers.
    const int16_t* puffs = nullptr;
    if (game_table_size(puffs_table) >= uint64_t(8 * (variant + 1)))
        memcpy(&puffs, puffs_table + 8 * variant, 8);
    const int32_t count = stage_data_i16(1368 + variant);
    if (puffs && count > 0 && gmem_holds_data(puffs, 2 * uint64_t(count))) {
        for (int32_t i = 0; i < count; ++i) {
            int16_t at;
            memcpy(&at, puffs + i, 2);
            if (at != t) continue;
            ObjectView* puff = stage_new_part(part, 8, 21);
            if (puff) {
                puff->draw_flags = o->draw_flags;
                puff->x = puff->speed[0] = o->x;
                puff->y = puff->speed[1] = o->y;
                puff->z = puff->speed[2] = o->z;
                puff->colour[0] = 1.0f;
            }
            // The bit is set by entries 7 and 8 and stays set until an entry with another index
            // comes up, perhaps in the next loop. Variant 1 uses the value 2.
            if (i == 7 || i == 8)
                mask() = uint8_t(mask() | 1u << variant);
            else
                mask() = uint8_t(mask() & ~(1u << variant));
        }
    }
    // Its sound.
    const int entry = 8 + variant;
    // The sound starts silent; from t = 808 count gains 4 every 8 frames and reaches its cap of
    // 127 at t = 1056.
    if (t == 800) {
        gsnd_stage_object_sound(part, entry);
        gsnd_stage_sound_level(entry, 0);
        o->count = 0;
    }
    if (t == 1100) gsnd_stage_object_sound(part, 10 + variant);
    if (t > 800 && t % 8 == 0) {
        const int cell = stage_sound_pan_cell(part);
        if (t % 16 == 0) gsnd_stage_sound_pan(entry, cell & 15);
        o->count = uint8_t(o->count + 4 > 127 ? 127 : o->count + 4);
        // Bit 0x80 of the cell cuts the level sent to three quarters, 100 to 75, while count
        // itself keeps rising.
        gsnd_stage_sound_level(entry, (cell & 0x80) ? o->count * 3 / 4 : o->count);
    }
}

// Type 8: a puff that grows and fades over its length, then is freed.
void puff(Object* part) {
    ObjectView* o = view(part);
    const ObjectView* p = stage_parent(o);
    // The parent's scale is copied afresh before the growth is added, so on the 10th call the puff
    // is 0.24 larger than its parent in x and y.
    if (p)
        for (int k = 0; k < 3; ++k) {
            o->scale[k] = p->scale[k];
            o->rotation[k] = p->rotation[k];
        }
    o->draw_flags |= uint32_t(DRAW_ALPHA) | STAGE_DRAW_SCROLL;
    o->scroll_v = 0.01f * float(stage_timer_loop(o, 100));
    const int32_t lived = ++o->second_timer;
    o->scale[0] += 0.024f * float(lived);
    o->scale[1] += 0.024f * float(lived);
    const int32_t length = stage_data_i16(1412 + o->first_picture);
    // With a length of 50, the 25th call gives 0.5. A length of 0 or less ends the puff at once.
    o->colour[0] = length > 0 ? 1.0f - float(lived) / float(length) : 0.0f;
    if (o->colour[0] <= 0.0f || o->substate == STAGE_FREE_NEXT) {
        o->colour[0] = 0.0f;
        stage_hide_then_free(part);
    }
}

} // namespace

void stage_back_2(Object* part) {
    ObjectView* o = view(part);
    switch (o->number) {
    case 1: {
        const float t = float(stage_timer_loop(o, 15000));
        // Drifts away from home in a straight line: at t = 7500 y is 30.365 lower and z 869.45
        // lower. It is back home when the timer wraps.
        o->y = o->speed[1] - t * 60.73f / 15000.0f;
        o->z = o->speed[2] - t * 1738.9f / 15000.0f;
        return;
    }
    case 2:
        flash(o);
        return;
    case 3:
        o->draw_flags |= 0xA;
        waiting_book(part, o->first_picture, 0);
        return;
    case 9:
        o->draw_flags |= 0xA;
        waiting_book(part, 10, 1);
        return;
    case 11:
        mask_steps(part);
        return;
    case 4:
        vehicle(part);
        return;
    case 5: {
        copy_parent_scale(o);
        // speed holds the unscaled offset; scaling it with the parent keeps the part at the same
        // spot on the vehicle as that grows.
        o->x = o->speed[0] * o->scale[0];
        o->y = o->speed[1] * o->scale[1];
        o->z = o->speed[2] * o->scale[2];
        // A turn takes 18 frames, so the 360-frame loop holds 20 whole turns and wraps without a
        // jump.
        o->rotation[0] = 20.0f * float(stage_timer_loop(o, 360));
        return;
    }
    case 7:
        copy_parent_scale(o);
        o->draw_flags |= STAGE_DRAW_SCROLL;
        o->scroll_v = 0.02f * float(stage_timer_loop(o, 50));
        return;
    case 8:
        puff(part);
        return;
    case 6:
        lamp(o);
        return;
    case 10: {
        o->draw_flags |= DRAW_SCALE;
        const float* keys = stage_data_floats(714, 16);
        const int32_t t = stage_timer_loop(o, 256);
        if (keys)
            o->scale[2] = o->key ? stage_keys_loop(keys, 256, t, 16) : stage_keys_back(keys, 256, t, 16);
        return;
    }
    default:
        stage_no_type(2, o->number);
        return;
    }
}
