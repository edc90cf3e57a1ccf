#pragma once
// The online pages inside the port's menu: the online state the menu and the lobby pages
// (lobby_pages/) read and write, the lobby snapshot the pages and the menu read, the
// matchmaking's flags, and leaving a set. Main thread.
#include <stdint.h>

#include "online/lobby_page_state.h"
#include "online/lobby_state.h"
#include "ui/ui_field.h"

enum {
    ONLINE_CARD_ITEMS = 560, // items of the online card's list
    ONLINE_FIELD_SIZE = 128, // a text field's buffer
    ONLINE_MEMBERS = 16,     // names of the room's member list
    ONLINE_NAME_SIZE = 16,
    ONLINE_UPDATE_TEXT_SIZE = 32,
};

// One item of the online card's list: what it is and which entry it shows.
struct OnlineCardItem {
    int32_t kind;
    int32_t index;
};

// The update check's states (OnlineMenuState.update_check).
enum {
    UPDATE_CHECK_IDLE,
    UPDATE_CHECK_RUNNING,
    UPDATE_CHECK_UP_TO_DATE,
    UPDATE_CHECK_FOUND,
    UPDATE_CHECK_FAILED
};

// What the menu reads and writes of the online pages' state.
struct OnlineMenuState {
    int32_t lobby_state; // LobbyPageState: LOBBY_PAGE_CONNECTING and up once signed in
    int32_t card;        // LobbyCard: the card shown, LOBBY_CARD_NONE the page itself
    int32_t tab;         // the lobby tab of the page itself (0-3)
    OnlineCardItem items[ONLINE_CARD_ITEMS];
    int32_t item_count;
    int32_t selection; // the online page's own row, kept while the menu shows another page
    int32_t room_edit;
    int32_t set_from_lobby; // the running set came from the global lobby
    char chat_field[ONLINE_FIELD_SIZE];
    UiTextCursor field_cursor; // the cursor of the field the menu's field_text points at
    int32_t field_password;    // the field is a password: no copying
    int32_t leave_field_request;
    int32_t quit_request; // the updater was started: the program ends
    int32_t update_check;
    char update_text[ONLINE_UPDATE_TEXT_SIZE];
    char members[ONLINE_MEMBERS][ONLINE_NAME_SIZE];
    int32_t member_count;
    int32_t room_set_running;
    int32_t ready_held_back;
    uint64_t ready_hold_until;
    double hold_progress;
    int32_t page_open; // the online page flag: set while the pages exist, under other pages too
    // The row selected when the account card was opened by the hold, and whether it was a
    // player row (kinds 105 or 139), for the way back.
    int32_t card_return_selection;
    int32_t card_from_player_row;
};
extern OnlineMenuState online_menu;

// The lobby logic's snapshot of this frame (lobby_snapshot's copy); the pages read only this.
extern LobbyState lobby_ui_snapshot;

// Matchmaking while waiting in training: the lobby logic's flags, which the menus and the HUD
// read as they stand (the searching flag is lobby_ui_snapshot.seeking). Ticks are the lobby
// clock's low 32 bits, compared by unsigned differences so that the wrap does no harm.
struct TrainingMatchState {
    int32_t waiting;          // training runs while the search goes on, the lobby kept
    int32_t card_over_game;   // the online page shows one card over the running game (LOBBY_PAGE_OVER_GAME)
    uint32_t stop_time;       // the tick (bit 0 set) the search was stopped in training, 0 none
    uint32_t search_again_at; // the tick the search resumes after a set's results, 0 none
};
extern TrainingMatchState training_match_state;

// Leaves the running set: 1 passes the turn on, 0 leaves.
void netset_leave(int pass_turn);
