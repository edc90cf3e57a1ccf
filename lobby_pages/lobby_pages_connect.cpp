// The lobby pages' routines and words in the menus' table (menus_hooks).
#include "lobby_pages/lobby_pages_connect.h"

#include "lobby_pages/lobby_page.h"
#include "lobby_pages/lobby_pages.h"
#include "lobby_pages/lobby_report.h"
#include "lobby_pages/lobby_ui.h"
#include "menus/menus_hooks.h"

// Fills the menus' hook table with this library's routines and state words, so that the menus can
// call and read the lobby pages through pointers alone. It only stores addresses and runs none of
// the routines, so it needs nothing from the lobby to be set up beforehand.
void lobby_pages_connect(void) {
    menus_hooks.lobby_build_card_items = lobby_build_card_items;
    menus_hooks.lobby_return_to_global_lobby = lobby_return_to_global_lobby;
    menus_hooks.lobby_stop_searching = lobby_stop_searching;
    menus_hooks.lobby_page_frame = lobby_page_frame;
    menus_hooks.lobby_page_update = lobby_page_update;
    menus_hooks.lobby_page_on_buttons = lobby_page_on_buttons;
    menus_hooks.lobby_page_scroll_into_view = lobby_page_scroll_into_view;
    menus_hooks.lobby_page_type_char = lobby_page_type_char;
    menus_hooks.lobby_field_step = lobby_field_step;
    menus_hooks.lobby_field_type_char = lobby_field_type_char;
    menus_hooks.lobby_item_activate = lobby_item_activate;
    menus_hooks.lobby_own_seat_index = lobby_own_seat_index;
    menus_hooks.lobby_replays_card_selected_shown = lobby_replays_card_selected_shown;
    menus_hooks.lobby_show_message = lobby_show_message;
    menus_hooks.report_card_draw = report_card_draw;
    // These five entries are addresses, not copies: a reader gets the value of the moment, such as
    // a fade state changed since start-up. The fields must therefore stay in place while the table
    // is in use.
    menus_hooks.lobby_ui_host = &lobby_ui.host;
    menus_hooks.lobby_ui_own_ready = &lobby_ui.own_ready;
    menus_hooks.lobby_ui_watch_offered = &lobby_ui.watch_offered;
    menus_hooks.lobby_ui_not_a_member = &lobby_ui.not_a_member;
    menus_hooks.lobby_white_fade_state = &lobby_white_fade.state;
}
