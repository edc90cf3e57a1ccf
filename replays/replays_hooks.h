#pragma once
// The replay viewer's, the playback bar's and the REPLAYS page's calls upward, into the frame
// loop's clock and language, the game flow's transitions, the drawing's overlay layers, the
// menus' pages, drawing and state and the HUD's frame data: a table the start-up fills
// (app_connect_layers, shell/app_connect.cpp, and the upper libraries' <library>_connect()),
// each field named as the routine (or word) it stands for. Main thread.
#include <stdint.h>

#include "ui/ui_letters.h"

struct KeyHint;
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
    // The menus (menus/menu.h, menu_state.h, menu_text.h, menu_translate.h): a text translated,
    // the menu's clock, whether it is open, a page opened or set, a menu sound, the pause
    // menus opened, the pages' fixed action keys and the key-hint bar drawn and measured.
    const char* (*menu_translate)(const char* text);
    uint64_t (*menu_now_ms)(void);
    int (*menu_is_open)(void);
    void (*menu_open)(int page);
    void (*menu_set_page)(int page, int selection);
    void (*menu_play_sound)(int id);
    void (*menu_open_pause)(void);
    void (*menu_open_replay_pause)(void);
    double (*menu_draw_action_key)(UiDrawList* list, int action, double x, double y, double height);
    void (*menu_draw_hints)(const KeyHint* hints, int count, int x, int y, int size);
    int (*menu_hints_width)(const KeyHint* hints, int count, int size);
    // The words of the menus' state the page and the bar read and set: the menu open, its
    // REPLAYS context and prompt mode (MenuState), its draw list (MenuDrawState.list), and the
    // pixel text's lettering, colour and effect (MenuPixelText, menus/menu_text.h).
    int32_t* menu_state_open;
    int32_t* menu_state_ctx_replays;
    int32_t* menu_state_pad_prompts;
    UiDrawList* menu_draw_state_list;
    UiFont* menu_pixel_text_font;
    uint32_t* menu_pixel_text_colour;
    double* menu_pixel_text_effect;
    // The HUD's frame data panel's area (hud/hud.h): 1 and its rows' tops while it is shown.
    int (*hud_frame_data_area)(double* top, double* bottom);
};
extern ReplaysHooks replays_hooks;
