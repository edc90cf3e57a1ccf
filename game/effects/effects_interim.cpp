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
