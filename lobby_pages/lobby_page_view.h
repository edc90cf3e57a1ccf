#pragma once
// What one frame of the online pages draws from: the page state, the open card, the item list
// and every text and flag the pages show, gathered anew each frame by lobby_page_frame (or by
// a card of the menus drawn through the same drawer). Every pointer is borrowed for the frame;
// nothing is owned, and a null text counts as empty. Main thread.
#include <stdint.h>

#include "online/lobby_page_state.h"

struct LobbyState;
struct LobbyRoomSettings;
struct OnlineCardItem;
struct UiDrawList;

struct LobbyPageView {
    int32_t page_state; // LobbyPageState
    int32_t card;       // LobbyCard, 0 none
    const LobbyState* lobby;
    const OnlineCardItem* items;
    int32_t item_count;
    int32_t selected; // already clamped to the list
    const int32_t* people_order;
    int32_t people_order_count;
    const int32_t* room_order;
    int32_t room_order_count;
    const char* account_shown; // the login or display name shown while connecting
    const char* join_password;
    const char* subject; // the player a card is about
    const char* room_password;
    int32_t typing; // a typed field has the focus
    int32_t cursor, selection_start, selection_end;
    const char* message; // the message line, when it belongs to this page state
    const char* card_message;
    int32_t message_is_error;
    const char* (*translate)(const char* english);
    int32_t japanese;
    const char* first_player;
    const char* second_player;
    int32_t set_first_to;  // 0 endless
    int32_t white_overlay; // 0-255
    int32_t input_delay;   // 0-3, -1 dynamic
    int32_t reserved;
    const char* login; // on the account card the lobby's login, else the typed one
    const char* password;
    const char* password_again;
    const char* display_name;
    const char* recovery_code;
    const char* recovery_code_shown;
    int32_t automatic_sign_in;
    int32_t renaming_allowed;
    int32_t restart_seconds;
    const char* room_code;
    const char* find_name;
    int32_t results_shown;
    int32_t friends_only;
    int32_t friends_tab;
    const int32_t* friend_order;
    int32_t friend_order_count;
    int32_t host;
    int32_t relation; // 0 none, 1 request sent, 2 friend, 3 the subject asks
    const char* friend_request_name;
    int32_t hints_width;
    int32_t offer_seconds;
    // The report card's fields (filled by the menus' report card only).
    const char* report_text;
    const char* report_message;
    int32_t report_picture;
    const int32_t* report_options;
    int32_t report_sending;
    double panel_fade; // 1 minus the menu's panel cross-fade progress
    double zoom;       // 0 or less means 1
    int32_t tab;       // 0 rooms, 1 players, 2 friends, 3 ranking
    int32_t room_settings_shown;
    int32_t not_friends_tab;
    int32_t ready_offered;
    int32_t own_ready;
    int32_t spectate_offered;
    int32_t not_a_member;
    int32_t skip_offered;
    int32_t watch_offered;
    double hold_progress; // 0-1
    int32_t pulse;
    double offer_fraction;
    double searching_phase;
    const LobbyRoomSettings* new_room_settings;
    double (*key_cap)(UiDrawList* list, int action, double x, double y, double height);
    // The set-starting screen (LOBBY_CARD_SET_STARTING) draws no dimming of its own: the page under it is
    // already dimmed.
    int32_t set_start_undimmed;
};
