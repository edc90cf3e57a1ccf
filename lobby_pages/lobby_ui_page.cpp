// The online pages' cards, page states and message lines.
#include <stdio.h>
#include <string.h>

#include "menus/menu_state.h"
#include "online/lobby_internal.h"
#include "lobby_pages/lobby_testmode_hooks.h"
#include "lobby_pages/lobby_ui.h"
#include "base/log.h"

namespace {

// The online test mode's test log switch: every message and card text shown is logged.
int test_log(void) {
    // The hook is a pointer to the switch, not the switch itself, so both the pointer and the
    // value behind it have to be non-zero; with no hook set nothing is logged.
    return lobby_testmode_hooks.testmode_test_log && *lobby_testmode_hooks.testmode_test_log;
}

// The selection is checked against the item count and the array size before the row is read, so an
// empty list or an out-of-range selection counts as no player row.
int is_player_row(int selection) {
    if (selection < 0 || selection >= online_menu.item_count || selection >= LOBBY_ITEMS_MAX) return 0;
    const int kind = online_menu.items[selection].kind;
    return kind == LOBBY_ITEM_PERSON || kind == LOBBY_ITEM_FRIEND;
}

// With 5 items a wish of 12 selects 4 and a negative one selects 0. An empty list also gives 0,
// which is then no valid index.
void select_clamped(int selection) {
    const int n = online_menu.item_count;
    *lobby_selection() = n <= 0 ? 0 : selection < 0 ? 0 : selection >= n ? n - 1 : selection;
}

// The recovery code is shown once: leaving its card for anything but the message card
// wipes it from the lobby's record and from the snapshot.
void leaving_card(int next) {
    // The message card is let through because lobby_card_return can bring the code card back from
    // under it, and the code must still be there.
    if (online_menu.card != LOBBY_CARD_RECOVERY_CODE || next == LOBBY_CARD_RECOVERY_CODE ||
        next == LOBBY_CARD_MESSAGE)
        return;
    lobby_clear_recovery_code();
    lobby_wipe(lobby_ui_snapshot.recovery_code, sizeof lobby_ui_snapshot.recovery_code,
               "the snapshot's recovery code");
}

} // namespace

// The order matters: leaving_card looks at the card still open, and the selection to return to is
// read before the new items replace the list it points into.
void lobby_card_open(int card, int selection) {
    leaving_card(card);
    online_menu.card_return_selection = *lobby_selection();
    online_menu.card_from_player_row = is_player_row(*lobby_selection());
    if (card != LOBBY_CARD_INPUT_DELAY) lobby_actions.delay_over_offer = 0;
    online_menu.card = card;
    lobby_build_card_items();
    select_clamped(selection);
    menu_state.redraw = 1;
}

// Puts one card in place of another. lobby_card_open would record the old card's selection as the
// page's, so both return values are saved before it and put back after.
void lobby_card_switch(int card, int selection) {
    const int under = online_menu.card_return_selection, from_player_row = online_menu.card_from_player_row;
    lobby_card_open(card, selection);
    online_menu.card_return_selection = under;
    online_menu.card_from_player_row = from_player_row;
}

void lobby_card_close(void) {
    leaving_card(LOBBY_CARD_NONE);
    // This test needs the old card number, so it comes before the card is cleared. The items are
    // then rebuilt ahead of the selection, which is clamped to the page's own count.
    if (online_menu.card == LOBBY_CARD_DELETE_ACCOUNT) lobby_wipe_passwords();
    online_menu.card = LOBBY_CARD_NONE;
    lobby_ui.message_under_card = LOBBY_CARD_NONE;
    lobby_build_card_items();
    select_clamped(online_menu.card_return_selection);
    menu_state.redraw = 1;
}

// Goes one step back: from a message to the card it covered, at the selection that card had, and
// otherwise to the page itself.
void lobby_card_return(void) {
    const int under = lobby_ui.message_under_card;
    if (online_menu.card != LOBBY_CARD_MESSAGE || under == LOBBY_CARD_NONE) {
        lobby_card_close();
        return;
    }
    lobby_ui.message_under_card = LOBBY_CARD_NONE;
    lobby_card_switch(under, lobby_ui.message_under_selection);
}

void lobby_page_state_set(int state, int kind) {
    // Setting the room state again while already in it keeps the tab and the settings view; they
    // start over on the way in from another state.
    if (state == LOBBY_PAGE_ROOM && online_menu.lobby_state != LOBBY_PAGE_ROOM) {
        online_menu.tab = 0;
        lobby_ui.room_settings_shown = 0;
    }
    leaving_card(LOBBY_CARD_NONE);
    online_menu.lobby_state = state;
    online_menu.card = LOBBY_CARD_NONE;
    lobby_ui.message_under_card = LOBBY_CARD_NONE;
    lobby_build_card_items();
    // The first item of the wanted kind is selected. Kind 0, or a kind the new list lacks, selects
    // the first item.
    int at = 0;
    for (int i = 0; kind != 0 && i < online_menu.item_count; i++)
        if (online_menu.items[i].kind == kind) {
            at = i;
            break;
        }
    select_clamped(at);
    menu_state.redraw = 1;
}

// The message is stamped with the page state of this moment, so a caller that also changes the
// page sets the new state first.
void lobby_show_message(const char* text, int error) {
    snprintf(lobby_ui.message, sizeof lobby_ui.message, "%s", text ? text : "");
    if (test_log()) log_line("online test: the page says \"%s\"", lobby_ui.message);
    lobby_ui.message_page_state = online_menu.lobby_state;
    lobby_ui.message_is_error = error;
    menu_state.redraw = 1;
}

void lobby_show_card_message(const char* text) {
    const int state = online_menu.lobby_state;
    if (state != LOBBY_PAGE_HOME && state != LOBBY_PAGE_ROOM) {
        lobby_show_message(text, 1);
        return;
    }
    snprintf(lobby_ui.card_message, sizeof lobby_ui.card_message, "%s", text ? text : "");
    if (test_log()) log_line("online test: a card says \"%s\"", lobby_ui.card_message);
    lobby_ui.message[0] = 0;
    lobby_ui.message_page_state = -1;
    lobby_drop_focus();
    menu_play_sound(MENU_SOUND_BACK);
    const int card = online_menu.card;
    // A message over a message just replaces the text. Going on would record the message card as
    // the card under itself and lose the real one.
    if (card == LOBBY_CARD_MESSAGE) {
        menu_state.redraw = 1;
        return;
    }
    // These two cards stay up, and the text goes to the message line instead.
    if (card == LOBBY_CARD_SET_STARTING || card == LOBBY_CARD_OFFER) {
        lobby_show_message(text, 1);
        return;
    }
    // Read before the message card opens, since opening moves the selection to 0. A message over a
    // card with item 3 selected thus returns to item 3.
    const int under = card, under_selection = *lobby_selection();
    if (card == LOBBY_CARD_NONE)
        lobby_card_open(LOBBY_CARD_MESSAGE, 0);
    else
        lobby_card_switch(LOBBY_CARD_MESSAGE, 0);
    lobby_ui.message_under_card = under;
    lobby_ui.message_under_selection = under_selection;
    // Over the page itself the selection to return to is the one lobby_card_open kept.
}
