// Stage 9's background: flashes like stage 8's (the clock's thunder), pulsing tinted parts with
// a texture scroll, bobbing parts (four times as far during a flash) and scaled flipbooks.
#include "game/effects/effect_common.h"
#include "game/effects/stage.h"
#include "game/effects/stage_parts.h"
#include "runtime/records.h"
#include "sound/gsnd.h"

namespace {

// Runs one frame of a stage 9 part, chosen by its type number. The helpers write draw flags,
// brightness, scroll, height or picture into the object, and stage_draw_model reads them when it
// draws. Timers in the object carry each animation from call to call, while the flash that widens
// the bob comes from the shared stage clock.
constexpr float DEGREE = 65536.0f / 360.0f;

// The bob of types 2 and 5 on Object.second_timer (loop 16).
void bob(ObjectView* o) {
    int32_t t = o->second_timer % 16;
    if (t < 0) t += 16;
    o->second_timer = int16_t((t + 1) % 16);
    // Four keys of four frames each, so t = 6 lies halfway from key 1 to key 2. The offset is
    // added to the home height in speed[1], not to y, so the bob cannot drift.
    const float v = stage_data_keys(2111, 4, 4, t);
    o->y = o->speed[1] + (stage_flashing() ? 4.0f * v : v);
}

void pulse(Object* part) {
    ObjectView* o = view(part);
    if (stage_new_round(o)) gsnd_stage_object_sound(part, 8);
    const int32_t t = stage_timer_loop(o, 360);
    o->draw_flags |= uint32_t(DRAW_TINT) | STAGE_DRAW_SCROLL;
    // Gives 0.5 to 1.0, repeating every 90 frames of the 360-frame loop.
    const float b = stage_sin(4.0f * float(t) * DEGREE) * 0.25f + 0.75f;
    o->colour[1] = o->colour[2] = o->colour[3] = b;
    int32_t u = o->second_timer % 1000;
    if (u < 0) u += 1000;
    o->second_timer = int16_t((u + 1) % 1000);
    o->scroll_u = 0.0005f * float(u);
    o->scroll_v = 0.0f;
    if (t % 120 == 0) gsnd_stage_sound_level(8, 127);
}

void flipbook(Object* part, int32_t pictures) {
    ObjectView* o = view(part);
    o->draw_flags = 0x11;
    float scale[3];
    stage_data_row(8228 + 12 * stage_part_place_index(o), scale);
    for (int k = 0; k < 3; ++k)
        o->scale[k] = scale[k];
    const int32_t every = o->key;
    if (every == 0) {
        stage_set_picture(part, o->first_picture);
        return;
    }
    // Key 4 with 16 pictures makes a loop of 64 frames, and t = 63 shows the picture 15 after the
    // first.
    const int32_t t = stage_timer_loop(o, every * pictures);
    stage_set_picture(part, uint32_t(o->first_picture + t / every));
    if (pictures != 16 || every != 4) return;
    if (stage_new_round(o)) gsnd_stage_object_sound(part, 9);
    // The old value is tested, so the level is set on every 120th call.
    if (o->alternate++ >= 119) {
        o->alternate = 0;
        gsnd_stage_sound_level(9, stage_level_of(192 - stage_screen_view()->scroll));
    }
}

} // namespace

void stage_back_9(Object* part) {
    ObjectView* o = view(part);
    switch (o->number) {
    case 1:
        pulse(part);
        return;
    case 2: {
        o->draw_flags = 0x401;
        int32_t t = (o->timer % 360 + 360) % 360;
        o->timer = int16_t((t + o->key) % 360);
        const float b = stage_sin(4.0f * float(t) * DEGREE) * 0.1f + 0.9f;
        o->colour[1] = o->colour[2] = o->colour[3] = b;
        bob(o);
        return;
    }
    case 5:
        o->draw_flags = DRAW_PLACE;
        bob(o);
        return;
    case 3:
        flipbook(part, 16);
        return;
    case 4:
        flipbook(part, 12);
        return;
    default:
        stage_no_type(9, o->number);
        return;
    }
}
