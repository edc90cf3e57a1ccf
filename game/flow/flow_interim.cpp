// Interim: the later parts of the game flow, until they are built. Each routine keeps its final
// name, does the least its callers rely on, and tells its call to flow_interim.trace.
#include "game/flow/flow.h"
#include "game/flow/flow_interim.h"
#include "game/flow/scene.h"
#include "runtime/game.h"
#include "runtime/gmem.h"
#include "runtime/records.h"

FlowInterim flow_interim;

void flow_interim_reset(void) {
    flow_interim = FlowInterim{};
}
