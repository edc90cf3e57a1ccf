// Stage 8's background: rain, a flash of 16 frames every 360 (the stage clock's event A) that
// the pieces answer, lightning that strikes at 16 places in turn, and flipbooks. The port's
// switch word always selects the slower, dimmer variant (bit 7 set), the one built here.
#include "game/effects/effect_common.h"
#include "game/effects/matchobj.h"
#include "game/effects/stage.h"
#include "game/effects/stage_parts.h"
#include "runtime/records.h"
#include "sound/gsnd.h"

namespace {

// Type 1: falls 2 a frame and drifts 0.1; at or below -40 it starts again from y 40 and its
// home x (the same frame's fall then applies).
void rain(Object* part) {
    ObjectView* o = view(part);
    if (o->y <= -40.0f) {
        o->y = 40.0f;
        o->x = o->speed[0];
    }
    o->y -= 2.0f;
    o->x += 0.1f;
    const int32_t t = stage_timer_loop(o, 10);
    stage_set_picture(part, uint32_t((o->first_picture + t / 2) % 5 + 1));
    o->draw_flags |= DRAW_ALPHA;
    o->colour[0] = 0.2f;
}

void flash_tint(ObjectView* o) {
    if (stage_flashing())
        stage_tint(o, 0.1f);
    else
        stage_untint(o);
}

// Type 5: lightning. Byte 6 keeps the place n, Object.second_timer the show's step.
void lightning(Object* part) {
    ObjectView* o = view(part);
    const int second = o->key ? 1 : 0;
    if (o->substate == 0) {
        o->active = 0;
        if (!stage_flashing()) return;
        o->alternate = uint8_t((o->alternate + 1) % 16);
        const uint8_t place = stage_data_u8(8200 + o->alternate);
        o->x = float((int32_t(place) - 5) * 15);
        const int entry = 8 + 2 * second + (matchobj_random_side() & 1);
        gsnd_stage_sound(entry);
        gsnd_stage_sound_pan(entry, place);
        o->substate = 1;
        o->second_timer = 0;
    }
    const uint8_t picture = stage_data_u8(8176 + 8 * second + o->second_timer);
    const int odd = o->alternate & 1;
    o->active = picture != 0 && (second ? !odd : odd);
    if (picture) stage_set_picture(part, picture);
    if (++o->second_timer >= 8) o->substate = 0;
}

// Types 6 and 7: byte 54 pictures, 4 frames each (7 blinking every 4 frames), tinted 0.4.
void tinted_book(Object* part, int blink) {
    ObjectView* o = view(part);
    const int32_t count = o->key;
    const int32_t t = stage_timer_loop(o, 4 * count);
    stage_set_picture(part, uint32_t(o->first_picture + t / 4));
    stage_tint(o, 0.4f);
    if (blink) o->active = (t / 4) % 2 == 0;
}

} // namespace

void stage_back_8(Object* part) {
    ObjectView* o = view(part);
    switch (o->number) {
    case 1:
        rain(part);
        return;
    case 2:
        flash_tint(o);
        stage_set_picture(part, uint32_t(o->first_picture + stage_timer_loop(o, 24) / 4));
        return;
    case 3:
        flash_tint(o);
        return;
    case 4:
        stage_set_picture(part, uint32_t(o->first_picture + (stage_flashing() ? 1 : 0)));
        return;
    case 5:
        lightning(part);
        return;
    case 6:
        tinted_book(part, 0);
        return;
    case 7:
        tinted_book(part, 1);
        return;
    case 8: {
        const int32_t t = stage_timer_loop(o, 192);
        stage_set_picture(part, uint32_t(o->first_picture + stage_data_i16(4108 + (t / 32) % 6)));
        return;
    }
    default:
        stage_no_type(8, o->number);
        return;
    }
}
