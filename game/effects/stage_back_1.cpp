// Stage 1's background: parts turning with the stage clock's angle, parts orbiting the centre and
// facing the camera, flipbooks and a parallax layer.
#include "game/effects/effect_common.h"
#include "game/effects/stage.h"
#include "game/effects/stage_parts.h"
#include "runtime/gmath.h"
#include "runtime/records.h"
#include <math.h>

namespace {

void flipbook(Object* part) {
    ObjectView* o = view(part);
    stage_set_picture(part, uint32_t(o->first_picture + stage_timer_loop(o, 48) / 8));
}

// Type 3: at its first frame its radius and angle from its home (kept in Object.change); then
// round the centre by the clock's angle a.
void orbit(Object* part, float a) {
    ObjectView* o = view(part);
    o->draw_flags = 0x101;
    if (o->substate == 0) {
        o->substate = 1;
        const float hx = o->speed[0], hz = o->speed[2];
        o->change[0] = sqrtf(hx * hx + hz * hz);
        const BinaryAngle phi = hz != 0.0f ? gmath_atan(-hx / hz) : BinaryAngle(hx > 0.0f ? 0xC000 : 0x4000);
        o->change[1] = float(phi);
    }
    const float turn = o->change[1] - a * 65536.0f / 360.0f;
    o->x = o->change[0] * stage_sin(turn);
    o->z = -o->change[0] * stage_sin(turn + 16384.0f);
    flipbook(part);
}

} // namespace

void stage_back_1(Object* part) {
    ObjectView* o = view(part);
    const float a = stage_clock()->distance;
    switch (o->number) {
    case 1:
        o->draw_flags = 4;
        o->rotation[1] = a;
        return;
    case 2:
        o->draw_flags = 5;
        o->rotation[1] = float(o->key) * float(stage_timer_loop(o, 3600)) * 0.1f;
        return;
    case 3:
        orbit(part, a);
        return;
    case 4:
        o->draw_flags = 5;
        o->rotation[1] = a;
        flipbook(part);
        return;
    case 5: {
        const StageScreenView* screen = stage_screen_view();
        const float shift = screen->scroll_right ? float(screen->scroll) / float(screen->scroll_right) : 0.0f;
        o->x = o->speed[0] + shift * stage_data_f32(369 + o->key);
        return;
    }
    default:
        stage_no_type(1, o->number);
        return;
    }
}
