#pragma once
// The online pages inside the port's menu: the online state the menu reads and writes, and
// the online pages' calls the menu makes (the lobby pages' card items, their per-frame step,
// presses, the text fields, the lobby's update check, leaving a set). Main thread.
#include <stdint.h>

#include "online/lobby_page_state.h"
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

// Builds the online card's item list from the lobby's state; the last item, or null.
OnlineCardItem* lobby_build_card_items(void);
// The online pages' answer to new MenuButtons while page 14 is shown and no field is focused (the
// menu's result: 1 when the room tab's keys took them, else 0).
uint32_t lobby_page_on_buttons(uint32_t buttons);
// Keeps the selected card item in view (the lists do so as they draw; the replays card's rows
// here). Each frame on page 14 and after a field step.
void lobby_page_scroll_into_view(int selection);
// Moves the focus to the previous (-1) or next (+1) text field of the card or form, selecting
// it; at the first or the last field the focus stays. Nothing without a focused field.
void lobby_field_step(int direction);
// Types one printable character into the focused field; 1 when taken.
int lobby_field_type_char(int character);
// Leaves the running set: 1 passes the turn on, 0 leaves.
void netset_leave(int pass_turn);
