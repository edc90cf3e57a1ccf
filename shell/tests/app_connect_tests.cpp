// The start-up's connection of the lower libraries' calls upward: every field of every hooks
// table is set, so that no routine of a lower layer finds a null where the program has one.
#include <gtest/gtest.h>

#include "draw/draw_hooks.h"
#include "game/effects/effects_hooks.h"
#include "game/fighters/fighters_hooks.h"
#include "game/flow/flow_hooks.h"
#include "online/roll.h"
#include "replays/replays_hooks.h"
#include "runtime/runtime_hooks.h"
#include "shell/app_connect.h"
#include "sound/sound_hooks.h"
#include "textures/tex_hooks.h"
#include <string.h>

namespace {

// The tables hold only pointers (to routines or words), all of one size.
template <typename Table> void expect_every_field_set(Table* table, const char* name) {
    static_assert(sizeof(Table) % sizeof(void*) == 0, "a table of pointers");
    *table = Table{};
    app_connect_layers();
    void* fields[sizeof(Table) / sizeof(void*)];
    memcpy(fields, table, sizeof fields);
    for (size_t i = 0; i < sizeof fields / sizeof fields[0]; ++i)
        EXPECT_NE(fields[i], nullptr) << name << ": field " << i << " is not connected";
}

TEST(AppConnect, EveryHooksFieldOfTheLowerLibrariesIsSet) {
    expect_every_field_set(&runtime_hooks, "runtime_hooks");
    expect_every_field_set(&draw_hooks, "draw_hooks");
    expect_every_field_set(&sound_hooks, "sound_hooks");
    expect_every_field_set(&tex_hooks, "tex_hooks");
    expect_every_field_set(&flow_hooks, "flow_hooks");
    expect_every_field_set(&effects_hooks, "effects_hooks");
    expect_every_field_set(&fighters_hooks, "fighters_hooks");
    expect_every_field_set(&roll_hooks, "roll_hooks");
    expect_every_field_set(&replays_hooks, "replays_hooks");
}

} // namespace
