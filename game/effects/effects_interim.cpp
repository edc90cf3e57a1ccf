// Interim: the least of the match objects and the stage that the game runtime and the drawing
// layers call, until they are built. Calls are told to effects_interim.trace.
#include "game/effects/matchobj.h"
#include "game/effects/stage.h"
#include "game/effects/effects_interim.h"
#include "draw/model.h"
#include "runtime/records.h"
#include <string.h>

EffectsInterim effects_interim;

int matchobj_frame_counters(void) {
    if (effects_interim.trace) effects_interim.trace("matchobj_frame_counters");
    return 0;
}

void stage_spawn_effects(void) {
    if (effects_interim.trace) effects_interim.trace("stage_spawn_effects");
}

// Only the model drawer on the object's model: no matrix, tint or mode words of its own.
void stage_draw_model(Object* object, int32_t list) {
    if (effects_interim.trace) effects_interim.trace("stage_draw_model");
    effects_interim.last_drawn = object;
    effects_interim.last_list = list;
    if (!object) return;
    const uint8_t* model;
    memcpy(&model, reinterpret_cast<const uint8_t*>(object) + offsetof(Object, gap_after_draw_flags),
           sizeof model);
    if (model) draw_model(model);
}
