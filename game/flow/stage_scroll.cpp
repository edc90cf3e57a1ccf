// The stage scroll that keeps both fighters in view, the battle camera that follows it with the
// screen shake added, and the 2D view test of an object's box.
#include "game/effects/matchobj.h"
#include "game/effects/stage.h"
#include "game/flow/flow.h"
#include "runtime/gmem.h"
#include "runtime/records.h"
#include "runtime/state.h"
#include "base/log.h"
#include "base/run_words.h"
#include <stdlib.h>

uint8_t ShakeCamera;

namespace {

enum : int32_t {
    LIMIT_LEFT = -192,
    LIMIT_RIGHT = 192,
    VIEW_TOP = 32,
    VIEW_BOTTOM = 0,
    WINDOW = 96,       // the fighters may stand this far either side of the scroll
    FAR_APART = 192,   // farther apart than this, the scroll takes their midpoint
    SCREEN_HALF = 192, // the screen's edges from the scroll
    RISE_FROM = 88,    // the vertical scroll follows a fighter higher than this
    SPEED_CAP = 8 << 16,
    CAMERA_HEIGHT = 95,
    VIEW_HEIGHT = 224, // the box test's visible height above the vertical scroll's top
    LEFT_B = 1,
    RIGHT_B = 2,
    LEFT_C = 4,
    RIGHT_C = 8,
    SHAKE_ACROSS_FIRST = 2, // kinds 2 and 3 move the camera sideways, the others up and down
    SHAKE_ACROSS_LAST = 3,
    SHAKE_FLIP_HEIGHT = 16,
};
const float UNIT_WIDTH = 1.625f;

StageScreenView* screen(void) {
    return view(reinterpret_cast<StageScreen*>(gmem_stage_screen()));
}
const FighterView* fighter(int side) {
    return view(reinterpret_cast<const Fighter*>(gmem_fighter(side)));
}

// The target scroll when one fighter (or the nearer of two on one side) stands left of the
// window: it at the window's left edge, unless the left limit would pass it.
int32_t follow_left(const StageScreenView* s, int32_t x) {
    return s->scroll_left < x + WINDOW ? x + WINDOW : LIMIT_LEFT;
}
int32_t follow_right(const StageScreenView* s, int32_t x) {
    return s->scroll_right > x - WINDOW ? x - WINDOW : LIMIT_RIGHT;
}
int32_t midpoint(int32_t b, int32_t c) {
    const int32_t m = (b + c) / 2;
    if (m < LIMIT_LEFT) return LIMIT_LEFT;
    return m < LIMIT_RIGHT ? m : LIMIT_RIGHT;
}

// The target of the horizontal scroll for the fighters' places b and c (step 4 of the scroll).
int32_t target_scroll(StageScreenView* s, int32_t b, int32_t c) {
    const int32_t f = s->scroll;
    int32_t sides = 0;
    if (b < f - WINDOW) sides |= LEFT_B;
    if (b > f + WINDOW) sides |= RIGHT_B;
    if (c < f - WINDOW) sides |= LEFT_C;
    if (c > f + WINDOW) sides |= RIGHT_C;
    const int32_t apart = abs(int32_t(int16_t(b - c)));
    if (apart > FAR_APART) {
        switch (sides) {
        case LEFT_B:
        case RIGHT_B:
        case LEFT_C:
        case LEFT_C | RIGHT_B:
        case RIGHT_C:
        case RIGHT_C | LEFT_B:
            return midpoint(b, c);
        default:
            return f;
        }
    }
    switch (sides) {
    case LEFT_B:
        return follow_left(s, b);
    case RIGHT_B:
        if (!(port_rules & RULE_SCROLL_KEEPS_FRACTION)) s->scroll_fraction = 0;
        return follow_right(s, b);
    case LEFT_C:
        return follow_left(s, c);
    case RIGHT_C:
        return follow_right(s, c);
    case LEFT_B | LEFT_C:
        return follow_left(s, b < c ? b : c);
    case RIGHT_B | RIGHT_C:
        return follow_right(s, b > c ? b : c);
    case LEFT_C | RIGHT_B:
    case RIGHT_C | LEFT_B:
        return midpoint(b, c);
    default: // inside the window, or cases the fighters' bounds rule out: the scroll stays
        return f;
    }
}

void follow(StageScreenView* s) {
    const FighterView* f0 = fighter(0);
    const FighterView* f1 = fighter(1);
    if (f0->effect_mark || f1->effect_mark) return;
    int32_t b = f0->x, c = f1->x;
    if (f0->throw_role && f1->throw_role) b = c = (f0->throw_role == 1 ? f0 : f1)->x;
    const int airborne = f0->airborne || f1->airborne;
    const int32_t high0 = airborne ? f0->y : f0->floor_y, high1 = airborne ? f1->y : f1->floor_y;

    // Horizontal: a whole-pixel change, a quarter of it to the right, at most 8 either way.
    const int32_t target = target_scroll(s, b, c);
    s->speed_fraction = 0;
    s->speed = int16_t(target - s->scroll);
    if (s->speed > 1) s->speed_fixed /= 4;
    if (s->speed_fixed > SPEED_CAP) s->speed_fixed = SPEED_CAP;
    if (s->speed_fixed < -SPEED_CAP) s->speed_fixed = -SPEED_CAP;

    // Vertical: after the higher fighter above 88, within the view's limits.
    int32_t o = (high0 > high1 ? high0 : high1) - RISE_FROM;
    if (o <= 0) o = 0;
    if (o < s->view_bottom) o = s->view_bottom;
    const int32_t up = o < s->view_top ? o : s->view_top;
    s->speed_up = int16_t(up - s->scroll_up);
    if (s->speed_up < 1) s->speed_up_fraction = 0;
    if (s->speed_up_fixed > SPEED_CAP) s->speed_up_fixed = SPEED_CAP;

    s->scroll_fixed = int32_t(uint32_t(s->scroll_fixed) + uint32_t(s->speed_fixed));
    s->scroll_up_fixed = int32_t(uint32_t(s->scroll_up_fixed) + uint32_t(s->speed_up_fixed));
    s->screen_left = int16_t(s->scroll - SCREEN_HALF);
    s->screen_right = int16_t(s->scroll + SCREEN_HALF);
}

// One frame of the running shake: its wait, its next step, the step's offset; the end of its
// list ends it.
void shake_step(StageScreenView* s) {
    const uint8_t kind = s->shake_kind;
    if (--s->shake_wait <= 0) {
        s->shake_wait = s->shake_pace;
        ++s->shake_step;
    }
    int32_t size = -1;
    if (kind < STAGE_SHAKE_KINDS) {
        size = stage_shake_step_size(kind, s->shake_step);
    } else {
        static int logged;
        if (!logged++) log_line("stage: the running shake's kind %u has no steps; it ends", kind);
    }
    if (size == -1) {
        s->shake_kind = STAGE_SHAKE_NONE;
        s->shake_step = 0;
        s->shake_x = s->shake_y = 0;
        ShakeCamera = 0;
        return;
    }
    if (kind > STAGE_SHAKE_MOVING) return;
    if (kind >= SHAKE_ACROSS_FIRST && kind <= SHAKE_ACROSS_LAST)
        s->shake_x = int16_t(s->scroll < 0 ? size : -size);
    else
        s->shake_y = int16_t(s->scroll_up < SHAKE_FLIP_HEIGHT ? 2 * size : -2 * size);
}

} // namespace

void stage_scroll_update(void) {
    StageScreenView* s = screen();
    if (s->camera_substate == 0) {
        s->scroll_left = LIMIT_LEFT;
        s->scroll_right = LIMIT_RIGHT;
        s->camera_substate = 1;
        s->scroll_fixed = 0;
        s->scroll_up_fixed = 0;
        s->camera_unread = 0;
        s->view_top = VIEW_TOP;
        s->view_bottom = VIEW_BOTTOM;
        return;
    }
    if (s->camera_substate == 1) follow(s);
}

void stage_camera_update(int32_t n) {
    if (n != 1) return;
    StageScreenView* s = screen();
    if (s->shake_kind == STAGE_SHAKE_NONE)
        ShakeCamera = 0;
    else
        shake_step(s);
    const int32_t dx = ShakeCamera ? 0 : s->shake_x, dy = ShakeCamera ? 0 : s->shake_y;
    Camera* camera = matchobj_camera(0);
    camera->position[0] = camera->target[0] = float(dx + s->scroll) * UNIT_WIDTH;
    camera->position[1] = camera->target[1] = float(dy + s->scroll_up + CAMERA_HEIGHT);
}

int stage_box_in_view(const Object* object) {
    const ObjectView* o = view(object);
    const uint8_t* reach = o->view_reach;
    const StageScreenView* s = screen();
    const int32_t x = o->whole_x, y = o->whole_y, scroll = s->scroll, up = s->scroll_up;
    if (x + reach[2] < scroll + s->scroll_left || scroll + s->scroll_right < x - reach[3]) return 0;
    return up + s->view_top + VIEW_HEIGHT >= y + reach[0] && y - reach[1] >= up + s->view_bottom;
}

void stage_state_shake_camera(StateStream* stream) {
    state_stream_bytes(stream, &ShakeCamera, sizeof ShakeCamera);
}
