// Interim: the least of the match objects and the stage that the game runtime calls, until
// they are built. Calls are told to effects_interim.trace.
#include "game/effects/matchobj.h"
#include "game/effects/stage.h"
#include "game/effects/effects_interim.h"

EffectsInterim effects_interim;

int matchobj_frame_counters(void) {
    if (effects_interim.trace) effects_interim.trace("matchobj_frame_counters");
    return 0;
}

int matchobj_random(void) {
    if (effects_interim.trace) effects_interim.trace("matchobj_random");
    int draw = effects_interim.random_draws++;
    return draw < effects_interim.random_answer_count ? effects_interim.random_answers[draw] : 0;
}

void stage_spawn_effects(void) {
    if (effects_interim.trace) effects_interim.trace("stage_spawn_effects");
}
