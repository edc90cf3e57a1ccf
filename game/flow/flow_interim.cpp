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

static void told(const char* call) {
    if (flow_interim.trace) flow_interim.trace(call);
}

void flow_screen_layers(int32_t layer) {
    flow_interim.last_layer = layer;
    told("flow_screen_layers");
}
void flow_ending(void) {
    told("flow_ending");
}
void flow_enter_ending(void) {
    told("flow_enter_ending");
}
void flow_story_scenes(void) {
    told("flow_story_scenes");
}
void flow_reset_match_hold(void) {
    told("flow_reset_match_hold");
}
void pause_frame(void) {
    told("pause_frame");
}
int event_scene(void) {
    told("event_scene");
    return flow_interim.event_scene_ends;
}

// ---- The attract task's later screens.
// The opening: hands over to attract step 3 at once.
void flow_opening(void) {
    told("flow_opening");
    GameStateView* game = view(game_state());
    game->mode[1] = 3;
    game->mode[2] = 0;
}

// ---- i34: the training rows' refusal test, until the pause files bring it: nothing refused.
int training_value_blocked(uint8_t*, int, int, int) {
    told("training_value_blocked");
    return 0;
}
