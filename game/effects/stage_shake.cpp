// The stage screen's small services: the horizontal view test and the starts of the screen
// shakes, with the shakes' pace and step tables.
#include "game/effects/effects_hooks.h"
#include "game/effects/stage.h"
#include "runtime/gmem.h"
#include "runtime/records.h"
#include "base/log.h"
#include "base/run_words.h"
#include <string.h>

const int8_t stage_shake_paces[STAGE_SHAKE_KINDS] = {2, 2, 2, 2, 4, 4, 0, 0};

namespace {

// The step sizes that follow the pace table in the game's data: even kinds, then odd kinds.
const int8_t EVEN_STEPS[] = {4, 0, 3, 0, 2, 0, 1, 0, 1, 0, -1};
const int8_t ODD_STEPS[] = {8, 0, 6, 0, 4, 0, 4, 0, 4, 0, 3, 0, 3, 0, -1};

// The places a Fighter, a shot record and an Object share.
enum : uint32_t {
    WORK_WHOLE_X = 86,
    WORK_VIEW_REACH = 192,
    REACH_RIGHT = 2,
    REACH_LEFT = 3,
};

StageScreenView* screen(void) {
    return view(reinterpret_cast<StageScreen*>(gmem_stage_screen()));
}

// The four writes of a shake's start; 0 (logged once) for a kind past the pace table.
int start_shake(uint8_t kind) {
    if (kind >= STAGE_SHAKE_KINDS) {
        static int logged;
        if (!logged++) log_line("stage: no shake kind %u; no shake started", kind);
        return 0;
    }
    StageScreenView* s = screen();
    s->shake_kind = kind;
    s->shake_wait = s->shake_pace = int16_t(stage_shake_paces[kind]);
    s->shake_step = 0;
    return 1;
}

} // namespace

int32_t stage_shake_step_size(uint8_t kind, uint8_t step) {
    const int8_t* steps = (kind & 1) ? ODD_STEPS : EVEN_STEPS;
    const size_t count = (kind & 1) ? sizeof ODD_STEPS : sizeof EVEN_STEPS;
    if (step < count) return steps[step];
    static int logged;
    if (!logged++) log_line("stage: shake step %u past its list (kind %u); the shake ends", step, kind);
    return -1;
}

int stage_object_in_view(const void* work) {
    const uint8_t* w = static_cast<const uint8_t*>(work);
    int16_t x;
    memcpy(&x, w + WORK_WHOLE_X, 2);
    const uint8_t* reach = w + WORK_VIEW_REACH;
    const StageScreenView* s = screen();
    const int32_t scroll = s->scroll;
    if (int32_t(x) + reach[REACH_RIGHT] < scroll + s->scroll_left) return 0;
    if (int32_t(x) - reach[REACH_LEFT] > scroll + s->scroll_right) return 0;
    return 1;
}

void stage_shake(uint8_t kind) {
    if (start_shake(kind)) *effects_hooks.ShakeCamera = 0;
}

void stage_shake_scenery(uint8_t kind) {
    if (port_rules & RULE_SIDE_POOL) return;
    if (!start_shake(kind)) return;
    *effects_hooks.ShakeCamera = uint8_t(port_switches & SWITCH_SCENERY_SHAKE_STILL);
}
