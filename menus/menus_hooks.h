#pragma once
// The menus' calls of the layers above them: the lobby pages that the menu drives (page 14, the
// online card's items, the fields, the report card drawn with the report form), the set-up's
// updater and the HUD's frame cells of the HELP page. A table the upper libraries fill in their
// <library>_connect() (lobby_pages_connect, setup_connect, hud_connect), each field named as the
// routine (or word) it stands for. Null until then. Main thread.
#include <stdint.h>

#include "ui/ui_picture.h"

struct OnlineCardItem;
struct UiDrawList;

// The pictures one drawing of the HUD's frame cells uses, made for one cell size: the frozen
// hatch (cell size), the cancel triangle (cell width x round(19x)) and the frame-skip dot (an odd
// D x D, D about 18x). Zero-initialised it holds none; hud_frame_icons_prepare (hud/hud.h) makes
// them. The HELP page keeps one for its samples.
struct HudFrameIcons {
    int32_t cell_width, cell_height;
    UiPicture hatch, cancel, dot;
};

struct MenusHooks {
    // The lobby pages (lobby_pages/lobby_ui.h, lobby_page.h, lobby_pages.h, lobby_report.h): the
    // online card's items built, the way back to the global lobby, the search stopped, the
    // page's frame drawn and its update, its answer to the menu's buttons, its selection kept in
    // view, a typed character, the fields' focus step and typing, an item's action, the seat of
    // the player in the room (-1 none), and the report card drawn.
    OnlineCardItem* (*lobby_build_card_items)(void);
    void (*lobby_return_to_global_lobby)(void);
    void (*lobby_stop_searching)(void);
    void (*lobby_page_frame)(void);
    void (*lobby_page_update)(void);
    uint32_t (*lobby_page_on_buttons)(uint32_t buttons);
    void (*lobby_page_scroll_into_view)(int selection);
    int (*lobby_page_type_char)(int character);
    void (*lobby_field_step)(int direction);
    int (*lobby_field_type_char)(int character);
    void (*lobby_item_activate)(const OnlineCardItem* item);
    int (*lobby_own_seat_index)(void);
    // A player's replays card: the selected row's result shown (1), hidden (0), or no row (-1);
    // and the message line set (an empty text clears it).
    int (*lobby_replays_card_selected_shown)(void);
    void (*lobby_show_message)(const char* text, int error);
    void (*report_card_draw)(void);
    // The answers about the player's place in the room that the online card's key hints read
    // (LobbyUiState, lobby_pages/lobby_ui.h): the room's host, ready, watch offered, not a member.
    const int32_t* lobby_ui_host;
    const int32_t* lobby_ui_own_ready;
    const int32_t* lobby_ui_watch_offered;
    const int32_t* lobby_ui_not_a_member;
    // The online pages' white fade state (LobbyWhiteFade.state, lobby_pages/lobby_pages.h): 0
    // none, 1 fading to white before the pages, 2 the pages out of white, 3 fading to white when
    // leaving, 4 the white clearing after leaving.
    const int32_t* lobby_white_fade_state;
    // The set-up (setup/setup.h): the updater started beside the program (1 when it started).
    int (*setup_start_updater)(int finish);
    // The HUD's frame cells (hud/hud.h): the pictures made for a cell size, and the HELP page's
    // sample cells drawn and measured.
    void (*hud_frame_icons_prepare)(HudFrameIcons* icons, int cell_width, int cell_height, double scale);
    void (*hud_frame_strip_sample)(UiDrawList* list, int x, int y, int cell_height, const uint8_t* cells,
                                   int per_row, int rows);
    void (*hud_frame_strip_sample_size)(int cell_height, int per_row, int rows, int* width, int* height);
};
extern MenusHooks menus_hooks;
