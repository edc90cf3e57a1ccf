// Interim: the least of the match objects and the stage that the game runtime and the drawing
// layers call, until they are built. Calls are told to effects_interim.trace.
#include "game/effects/matchobj.h"
#include "game/effects/stage.h"
#include "game/effects/effects.h"
#include "game/effects/effects_interim.h"

EffectsInterim effects_interim;

static void told(const char* call) {
    if (effects_interim.trace) effects_interim.trace(call);
}

void stage_spawn_effects(void) {
    told("stage_spawn_effects");
}

// ---- Battle mode's calls.

int32_t stage_objects_running;

void stage_clock_step(void) {
    told("stage_clock_step");
}

void matchobj_make_point_panels(void) {
    told("matchobj_make_point_panels");
}
void matchobj_round_bonus(void) {
    told("matchobj_round_bonus");
}
void matchobj_queue_round_bonus(int32_t, int32_t) {
    told("matchobj_queue_round_bonus");
}
void matchobj_close_point_rows(void) {
    told("matchobj_close_point_rows");
}
void hud_make_fighter_bars(Fighter*) {
    told("hud_make_fighter_bars");
}
void hud_make_frame(void) {
    told("hud_make_frame");
}
void hud_make_round_objects(void) {
    told("hud_make_round_objects");
}
