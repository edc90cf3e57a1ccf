#pragma once
// The replay viewer's and the playback bar's calls upward, into the frame loop's clock and
// language, the game flow's transitions and the drawing's overlay layers: a table the start-up
// fills (app_connect_layers, shell/app_connect.cpp), each field named as the routine it stands
// for. Main thread.
#include <stdint.h>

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
    // The menus' viewer buttons (the REPLAY_VIEW_* bits).
    uint32_t (*menu_viewer_buttons)(void);
    // The game's transitions: a fade or the panels (kind 6), the game's menu task back at its
    // main menu (with its panels opening, 1, or out of white, 0).
    void (*scene_start_fade)(uint32_t colour, int32_t frames, int32_t kind);
    void (*flow_return_to_main_menu)(int32_t panels);
    // Paint's panel mode, the game picture's rectangle in the window and placed overlay layers.
    void (*paint_set_panel_mode)(int32_t mode);
    void (*paint_game_picture_rect)(int32_t* x, int32_t* y, int32_t* w, int32_t* h);
    void (*paint_set_placed_layer)(int32_t n, UiDrawList* picture, int shown, int32_t anchor,
                                   int32_t position, int32_t alignment);
    // The window's picture as last presented (0xAARRGGBB, the caller frees), or null.
    uint32_t* (*paint_read_window)(int32_t* width, int32_t* height);
    // The game's card saves into a folder, or back to the normal one with null.
    void (*host_use_save_folder)(const char* path);
};
extern ReplaysHooks replays_hooks;
