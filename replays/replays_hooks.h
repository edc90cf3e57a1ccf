#pragma once
// The replay viewer's calls upward, into the frame loop's clock and language, the game flow's
// transitions, and the REPLAYS page's library above the menus (replays/page/: the page, the
// playback bar, the viewer's buttons and the scripted viewer test): a table the start-up
// fills (app_connect_layers, shell/app_connect.cpp, and the upper libraries'
// <library>_connect()), each field named as the routine (or word) it stands for. Main thread.
#include <stdint.h>

struct PlaybackBarFacts;
struct UiDrawList;

struct ReplaysHooks {
    // The frame loop's clock: its rate in millihertz, its counter and the counter's frequency.
    void (*app_clock_set_rate)(int32_t rate_mhz);
    int64_t (*app_counter)(void);
    int64_t (*app_counter_frequency)(void);
    // The end of frames run unseen: the loop's draw flag put back.
    void (*app_end_unseen)(void);
    // The language flag set (names and language textures with it), and put back in force
    // after a state of another language was restored.
    void (*app_set_game_language)(int english);
    void (*app_reapply_language)(void);
    // The game's transitions: a fade or the panels (kind 6), the game's menu task back at its
    // main menu (with its panels opening, 1, or out of white, 0).
    void (*scene_start_fade)(uint32_t colour, int32_t frames, int32_t kind);
    void (*flow_return_to_main_menu)(int32_t panels);
    // The game's card saves into a folder, or back to the normal one with null.
    void (*host_use_save_folder)(const char* path);
    // The REPLAYS page (replays/page/replay_page.h): whether it is up, and opened out of white
    // when the viewer goes back to the menu; the playback bar drawn from its facts, or cleared
    // (replays/page/replay_bar.h); the viewer's buttons (the REPLAY_VIEW_* bits), read once a
    // pass while a replay plays: the menus' when the frame reads buttons, with the scripted
    // viewer test's.
    int (*replay_page_active)(void);
    void (*replay_page_open_faded)(void);
    UiDrawList* (*replay_bar_draw)(const PlaybackBarFacts* facts, int on);
    uint32_t (*replay_page_viewer_buttons)(int read_buttons);
};
extern ReplaysHooks replays_hooks;
