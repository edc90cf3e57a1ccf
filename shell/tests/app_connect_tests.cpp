// The start-up's connection of the lower libraries' calls upward: every field of every hooks
// table is set, so that no routine of a lower layer finds a null where the program has one.
#include <gtest/gtest.h>

#include "draw/draw_hooks.h"
#include "game/effects/effects_hooks.h"
#include "game/fighters/fighters_hooks.h"
#include "game/flow/flow_hooks.h"
#include "game/training/training_game.h"
#include "hud/hud_game.h"
#include "lobby_pages/lobby_faces.h"
#include "lobby_pages/lobby_pages_hooks.h"
#include "lobby_pages/lobby_testmode_hooks.h"
#include "menus/menu_game.h"
#include "menus/menu_lobby.h"
#include "menus/menu_shell.h"
#include "menus/menus_hooks.h"
#include "online/netset_hooks.h"
#include "online/roll.h"
#include "replays/page/replay_page_hooks.h"
#include "replays/replays_hooks.h"
#include "runtime/runtime_hooks.h"
#include "shell/app_connect.h"
#include "sound/sound_hooks.h"
#include "textures/tex_hooks.h"
#include "ui/ui_hooks.h"
#include "ui/ui_prompts.h"
#include "base/cfg.h"
#include <string.h>

namespace {

// The tables hold only pointers (to routines or words), all of one size.
// connect: the start-up's routine that fills the table.
template <typename Table>
void expect_every_field_set(Table* table, const char* name, void (*connect)(void) = app_connect_layers) {
    static_assert(sizeof(Table) % sizeof(void*) == 0, "a table of pointers");
    *table = Table{};
    connect();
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
    expect_every_field_set(&replay_page_hooks, "replay_page_hooks");
    expect_every_field_set(&netset_hooks, "netset_hooks");
    expect_every_field_set(&lobby_testmode_hooks, "lobby_testmode_hooks");
    expect_every_field_set(&ui_hooks, "ui_hooks");
    expect_every_field_set(&menus_hooks, "menus_hooks");
    expect_every_field_set(&lobby_pages_hooks, "lobby_pages_hooks");
}

// The game's layers' connection alone (what a test program of the game's code that links none
// of the pages makes): every field of the tables the game's layers call through is set, but the
// few that stand for the pages' and the frame loop's routines, which only the whole connection
// sets.
TEST(AppConnect, TheGameLayersConnectionSetsEveryFieldButThePages) {
    expect_every_field_set(&runtime_hooks, "runtime_hooks", app_connect_game_layers);
    expect_every_field_set(&sound_hooks, "sound_hooks", app_connect_game_layers);
    expect_every_field_set(&tex_hooks, "tex_hooks", app_connect_game_layers);
    expect_every_field_set(&flow_hooks, "flow_hooks", app_connect_game_layers);
    expect_every_field_set(&effects_hooks, "effects_hooks", app_connect_game_layers);
    expect_every_field_set(&fighters_hooks, "fighters_hooks", app_connect_game_layers);
    // The fields the pages' connections set, by address; every other field of the two tables
    // is the game's.
    struct PageField {
        const void* field;
        const char* name;
    };
    const PageField page_fields[] = {
        {&draw_hooks.app_monitor_rate_hz, "draw_hooks.app_monitor_rate_hz"},
        {&draw_hooks.hud_fps_note_frame, "draw_hooks.hud_fps_note_frame"},
        {&training_game_hooks.menu_cmdlist_build, "training_game_hooks.menu_cmdlist_build"},
        {&training_game_hooks.replay_watch_playback, "training_game_hooks.replay_watch_playback"},
    };
    auto page_field = [&](const void* field) -> const char* {
        for (const PageField& p : page_fields)
            if (p.field == field) return p.name;
        return nullptr;
    };
    auto expect_game_fields = [&](const void* table, size_t size, const char* name) {
        for (size_t at = 0; at < size; at += sizeof(void*)) {
            const void* field = static_cast<const uint8_t*>(table) + at;
            void* value;
            memcpy(&value, field, sizeof value);
            if (const char* page = page_field(field))
                EXPECT_EQ(value, nullptr) << page << " is set by the game's layers' connection";
            else
                EXPECT_NE(value, nullptr) << name << ": field " << at / sizeof(void*) << " is not connected";
        }
    };
    draw_hooks = DrawHooks{};
    training_game_hooks = TrainingGameHooks{};
    app_connect_game_layers();
    expect_game_fields(&draw_hooks, sizeof draw_hooks, "draw_hooks");
    expect_game_fields(&training_game_hooks, sizeof training_game_hooks, "training_game_hooks");
    app_connect_layers();
    for (const PageField& p : page_fields) {
        void* value;
        memcpy(&value, p.field, sizeof value);
        EXPECT_NE(value, nullptr) << p.name << " is not connected by the whole connection";
    }
}

// The start-up's whole connection, as app_main makes it.
void connect_all(void) {
    app_connect_base();
    app_connect_pages();
}

// Every hooks table of the program (the tables that only tests fill aside: lobby_test_hooks,
// netset_test_hooks, import_test_hooks), as the start-up's connect calls fill them.
TEST(AppConnect, EveryFieldOfEveryHooksTableIsSet) {
    expect_every_field_set(&cfg_hooks, "cfg_hooks", connect_all);
    expect_every_field_set(&runtime_hooks, "runtime_hooks", connect_all);
    expect_every_field_set(&ui_hooks, "ui_hooks", connect_all);
    expect_every_field_set(&ui_prompt_hooks, "ui_prompt_hooks", connect_all);
    expect_every_field_set(&draw_hooks, "draw_hooks", connect_all);
    expect_every_field_set(&tex_hooks, "tex_hooks", connect_all);
    expect_every_field_set(&sound_hooks, "sound_hooks", connect_all);
    expect_every_field_set(&effects_hooks, "effects_hooks", connect_all);
    expect_every_field_set(&fighters_hooks, "fighters_hooks", connect_all);
    expect_every_field_set(&flow_hooks, "flow_hooks", connect_all);
    expect_every_field_set(&training_game_hooks, "training_game_hooks", connect_all);
    expect_every_field_set(&roll_hooks, "roll_hooks", connect_all);
    expect_every_field_set(&netset_hooks, "netset_hooks", connect_all);
    expect_every_field_set(&replays_hooks, "replays_hooks", connect_all);
    expect_every_field_set(&replay_page_hooks, "replay_page_hooks", connect_all);
    expect_every_field_set(&menu_game_hooks, "menu_game_hooks", connect_all);
    expect_every_field_set(&menu_lobby_hooks, "menu_lobby_hooks", connect_all);
    expect_every_field_set(&menu_shell_hooks, "menu_shell_hooks", connect_all);
    expect_every_field_set(&menus_hooks, "menus_hooks", connect_all);
    expect_every_field_set(&lobby_faces_hooks, "lobby_faces_hooks", connect_all);
    expect_every_field_set(&lobby_pages_hooks, "lobby_pages_hooks", connect_all);
    expect_every_field_set(&lobby_testmode_hooks, "lobby_testmode_hooks", connect_all);
    expect_every_field_set(&hud_game_hooks, "hud_game_hooks", connect_all);
}

} // namespace
