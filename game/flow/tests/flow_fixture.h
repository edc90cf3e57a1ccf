#pragma once
// The flow tests' fixture: every test starts from a fresh program (the kit's reset) with the
// stand-ins of the later subsystems telling their calls to one log.
#include "game/fighters/fighters_hooks.h"
#include "game/flow/flow.h"
#include "game/flow/scene.h"
#include "game/testkit/kit.h"
#include "game/training/training.h"
#include "runtime/game.h"
#include "runtime/gmem.h"
#include "runtime/objects.h"
#include "runtime/records.h"
#include "runtime/runtime_hooks.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <string.h>
#include <string>
#include <vector>

inline std::vector<std::string>& flow_calls(void) {
    static std::vector<std::string> calls;
    return calls;
}
inline void flow_note(const char* call) {
    flow_calls().push_back(call);
}

class FlowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        kit_reset();
        trace_calls();
    }
    void TearDown() override { kit_reset(); }
    // The stand-ins' calls go to flow_calls() (kit_reset empties the traces).
    static void trace_calls() {
        flow_calls().clear();
        // The training's life question, told like a stand-in's call (the fight's order shows it).
        fighters_hooks.training_life_managed = [](int side) {
            flow_note("training_life_managed");
            return training_life_managed(side);
        };
    }
    // The attract task left idle (a test of what runs beside it: the fades, the frame's end),
    // before the frames that boot into it.
    static void idle_attract() {
        runtime_hooks.flow_attract = [] {};
    }
    // One frame by the kit's driver, with its calls.
    std::vector<std::string> frame() {
        flow_calls().clear();
        kit_run_frames(1);
        return flow_calls();
    }
    static int count(const std::vector<std::string>& calls, const char* call) {
        return int(std::count(calls.begin(), calls.end(), call));
    }
    static GameStateView* game() { return view(game_state()); }
    static FighterView* fighter(int side) { return view(reinterpret_cast<Fighter*>(gmem_fighter(side))); }
    static BattleView* battle() { return view(reinterpret_cast<Battle*>(gmem_battle())); }
    // The objects of list n, first to last.
    static std::vector<ObjectView*> list(int n) {
        std::vector<ObjectView*> out;
        const LayerObjects* lists = reinterpret_cast<LayerObjects*>(gmem_layer_objects());
        for (Object* o = lists->first[n]; o; o = o->next)
            out.push_back(view(o));
        return out;
    }
    static RandomState* random_state() { return reinterpret_cast<RandomState*>(gmem_random_state()); }
    static uint32_t logic_hold() {
        uint32_t hold;
        memcpy(&hold, gmem_frame_words(), 4);
        return hold;
    }
    static void release_hold() { memset(gmem_frame_words(), 0, 4); }
};
