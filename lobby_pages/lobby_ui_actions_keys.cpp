// The online pages' keys: the menu's new presses on page 14, the room tab's keys, each card's
// back key, and the characters typed into the focused field.
#include <string.h>

#include "lobby_pages/lobby_pages.h"
#include "menus/menu_pages.h"
#include "menus/menu_state.h"
#include "online/lobby.h"
#include "lobby_pages/lobby_page.h"
#include "lobby_pages/lobby_ui.h"
#include "base/cfg.h"
#include "ui/ui_field.h"

namespace {

// The menu's button bits as the online pages read them.
enum : uint32_t {
    // One press word can carry several of these bits at once, so the order of the tests in
    // lobby_page_on_buttons decides which key wins.
    KEY_UP = 0x1,
    KEY_DOWN = 0x2,
    KEY_LEFT = 0x4,
    KEY_RIGHT = 0x8,
    KEY_CONFIRM = 0x10,
    KEY_BACK = 0x20,
    KEY_R = 0x40,
    KEY_SPACE = 0x100,
    KEY_F = 0x200,
    KEY_E = 0x400,
    KEY_D = 0x800,
    KEY_ESC = 0x1000,
    KEY_Q = 0x2000,
};

void sound(int id) {
    menu_play_sound(id);
}

// Null when the selection falls outside the list or the list is empty, so callers test the pointer
// before they read a kind.
const OnlineCardItem* selected_item(void) {
    const int s = *lobby_selection();
    const int n = online_menu.item_count;
    return s >= 0 && s < n && s < LOBBY_ITEMS_MAX ? &online_menu.items[s] : nullptr;
}

// Runs an item's action without that item being in the list or selected, which lets a key share
// one path with confirming a row. The item lives on the stack for the length of the call.
void activate(int kind, int index = 0) {
    const OnlineCardItem item = {kind, index};
    lobby_item_activate(&item);
}

// The range test needs the item kinds from LOGIN to RECOVERY_CODE to stay contiguous and to hold
// nothing but text fields; enter_in_field relies on the same range.
int is_field_kind(int kind) {
    return kind == LOBBY_ITEM_JOIN_PASSWORD || kind == LOBBY_ITEM_ROOM_CODE ||
           (kind >= LOBBY_ITEM_LOGIN && kind <= LOBBY_ITEM_RECOVERY_CODE) || kind == LOBBY_ITEM_FIND_NAME;
}

// Card 8 with the saved delay, kept to be put back by back.
void open_delay_card(int over_offer) {
    LobbyActionState& a = lobby_actions;
    const int delay = cfg_read_int(&port_settings.online_delay);
    // A negative delay means dynamic and 0 to 3 are fixed, so a saved 7 opens as 3 and a saved -5
    // as -1.
    lobby_ui.input_delay = delay < -1 ? -1 : delay > 3 ? 3 : delay;
    a.delay_before_card = lobby_ui.input_delay;
    // R on the card goes back to this value when it leaves the dynamic delay. With a dynamic delay
    // saved there is no earlier fixed one, so it starts at 0.
    a.kept_fixed_delay = lobby_ui.input_delay >= 0 ? lobby_ui.input_delay : 0;
    sound(MENU_SOUND_CONFIRM);
    if (over_offer) {
        // The offer's selected row is stored before the switch, because lobby_card_back hands it
        // back when it reopens the offer.
        a.offer_selection = *lobby_selection();
        lobby_card_switch(LOBBY_CARD_INPUT_DELAY, 0);
        a.delay_over_offer = 1;
    } else {
        a.delay_over_offer = 0;
        lobby_card_open(LOBBY_CARD_INPUT_DELAY, 0);
    }
}

// Cards that put a question take back as their refusal and run the same action as that item. The
// others undo or return to where they came from, and what is left falls out of the switch to a
// plain close.
void back_on_card(int card) {
    LobbyActionState& a = lobby_actions;
    switch (card) {
    case LOBBY_CARD_INVITATION:
        activate(LOBBY_ITEM_DECLINE);
        return;
    case LOBBY_CARD_INPUT_DELAY:
        sound(MENU_SOUND_BACK);
        // Undoes what left, right and R changed on the card. lobby_card_back then chooses between
        // the offer, if the card was opened over one still open, and closing.
        lobby_ui.input_delay = a.delay_before_card;
        lobby_card_back();
        return;
    case LOBBY_CARD_RENAME:
    case LOBBY_CARD_RECOVERY_PASSWORD: {
        sound(MENU_SOUND_BACK);
        lobby_card_switch(LOBBY_CARD_ACCOUNT, 0);
        // The row is found by kind, not by a fixed place, because the account card lists RENAME
        // only once the rename time has come. When it is missing, the selection stays as the
        // switch left it.
        const int at = lobby_find_card_item(card == LOBBY_CARD_RENAME ? LOBBY_ITEM_RENAME
                                                                      : LOBBY_ITEM_SEE_RECOVERY_CODE);
        if (at >= 0) *lobby_selection() = at;
        return;
    }
    case LOBBY_CARD_UPDATE:
        activate(LOBBY_ITEM_NO);
        return;
    case LOBBY_CARD_OFFER:
        // An offer refused late has no Accept or Decline rows, so there is nothing to decline and
        // the card just closes.
        if (lobby_ui_snapshot.offer.state == LOBBY_OFFER_REFUSED_LATE) break;
        activate(LOBBY_ITEM_DECLINE);
        return;
    case LOBBY_CARD_STOP_SEARCHING:
        lobby_stop_search_answer(0);
        return;
    case LOBBY_CARD_PLAYER:
        // find_return holds the place in the find card plus one, with 0 for a player card not
        // opened from there: 3 returns to place 2. It is cleared so that a later back does not use
        // it again.
        if (a.find_return > 0) {
            sound(MENU_SOUND_BACK);
            const int place = a.find_return - 1;
            a.find_return = 0;
            lobby_card_switch(LOBBY_CARD_FIND_PLAYER, place);
            return;
        }
        break;
    case LOBBY_CARD_MESSAGE:
        sound(MENU_SOUND_BACK);
        lobby_card_return();
        return;
    case LOBBY_CARD_RANKS:
        activate(LOBBY_ITEM_CLOSE);
        return;
    case LOBBY_CARD_RANKED_RESULTS:
        activate(LOBBY_ITEM_LEAVE_RANKED);
        return;
    default:
        break;
    }
    sound(MENU_SOUND_BACK);
    lobby_card_close();
}

void back_without_card(void) {
    OnlineMenuState& o = online_menu;
    LobbyUiState& u = lobby_ui;
    switch (o.lobby_state) {
    case LOBBY_PAGE_CREATE_ACCOUNT:
    case LOBBY_PAGE_FORGOT_PASSWORD:
        sound(MENU_SOUND_BACK);
        // The text and its page state are cleared together; -1 marks that no page owns a message.
        u.message[0] = 0;
        u.message_page_state = -1;
        lobby_wipe_passwords();
        lobby_saved_account(u.login, u.display_name);
        lobby_page_state_set(LOBBY_PAGE_SIGN_IN, 0);
        return;
    case LOBBY_PAGE_ROOM:
        // Back peels one layer per press: first another tab returns to the room tab, then the
        // settings view closes, and then the leave question opens.
        if (o.tab != 0) {
            sound(MENU_SOUND_BACK);
            o.tab = 0;
        } else if (u.room_settings_shown) {
            sound(MENU_SOUND_BACK);
            u.room_settings_shown = 0;
        } else {
            sound(MENU_SOUND_CONFIRM);
            // Place 1 is the No row of the Yes and No pair, so a hasty Confirm keeps the player in
            // the room.
            lobby_card_open(LOBBY_CARD_LEAVE_ROOM, 1);
            return;
        }
        // The rows depend on the tab and on room_settings_shown, so the list is rebuilt after
        // either changes and the selection restarts at the top.
        lobby_build_card_items();
        *lobby_selection() = 0;
        menu_state.redraw = 1;
        return;
    case LOBBY_PAGE_HOME:
        // A nonzero answer means the press has been dealt with there, and the page is not left
        // now.
        if (lobby_stop_search_first(2, nullptr)) return;
        lobby_page_leave();
        return;
    default:
        lobby_page_leave();
        return;
    }
}

// Q and E: the list tabs, wrapping.
void step_tab(int step) {
    OnlineMenuState& o = online_menu;
    sound(MENU_SOUND_MOVE);
    // The added 4 keeps the sum from going negative: from tab 0 a step of -1 gives 3, and from tab
    // 3 a step of 1 gives 0.
    o.tab = (o.tab + step + 4) % 4;
    if (o.tab == 3) lobby_ask_ranking();
    // The settings view belongs to tab 0; clearing it here means that coming back to the room tab
    // shows the members again.
    lobby_ui.room_settings_shown = 0;
    lobby_build_card_items();
    *lobby_selection() = 0;
    menu_state.redraw = 1;
}

void open_find_card(void) {
    sound(MENU_SOUND_CONFIRM);
    // The name and the old results are both emptied before the card opens, since its rows are
    // built from found.count and would otherwise show the last search.
    memset(lobby_ui.find_name, 0, sizeof lobby_ui.find_name);
    lobby_ui_snapshot.found.count = 0;
    lobby_ui.friends_only = online_menu.tab == 2;
    lobby_ui.friends_tab = online_menu.tab == 2;
    lobby_card_open(LOBBY_CARD_FIND_PLAYER, 0);
}

// The lobby home's keys with no card: rooms tab F and R, players tab F and R; 1 when taken.
int home_keys(uint32_t b) {
    const int tab = online_menu.tab;
    if (tab == 0 && (b & KEY_F)) {
        activate(LOBBY_ITEM_CREATE_ROOM);
        return 1;
    }
    if (tab == 0 && (b & KEY_R)) {
        // When this returns nonzero the key counts as taken but the room code card stays closed.
        if (lobby_stop_search_first(1, nullptr)) return 1;
        sound(MENU_SOUND_CONFIRM);
        lobby_room_code_open();
        return 1;
    }
    if (tab == 1 && (b & KEY_R)) {
        sound(MENU_SOUND_CONFIRM);
        lobby_card_open(LOBBY_CARD_RANKS, 0);
        return 1;
    }
    if (tab == 1 && (b & KEY_F)) {
        // F works as a toggle: it ends a running search at once, or opens the ranked card when
        // none runs.
        if (lobby_ui_snapshot.seeking) {
            sound(MENU_SOUND_BACK);
            lobby_seek(0);
        } else {
            sound(MENU_SOUND_CONFIRM);
            lobby_card_open(LOBBY_CARD_RANKED, 0);
        }
        return 1;
    }
    return 0;
}

// Enter in a focused field.
void enter_in_field(void) {
    LobbyUiState& u = lobby_ui;
    const OnlineMenuState& o = online_menu;
    const int card = o.card;
    // A form is one of the account pages with no card over it, or one of three cards with account
    // fields. The page test needs the states from SIGN_IN to FORGOT_PASSWORD to be contiguous.
    const int form = (card == LOBBY_CARD_NONE && o.lobby_state >= LOBBY_PAGE_SIGN_IN &&
                      o.lobby_state <= LOBBY_PAGE_FORGOT_PASSWORD) ||
                     card == LOBBY_CARD_DELETE_ACCOUNT || card == LOBBY_CARD_RENAME ||
                     card == LOBBY_CARD_RECOVERY_PASSWORD;
    if (form) {
        // On to the next field, or the form's submit after the last.
        const int next = *lobby_selection() + 1;
        // Past the last row the kind becomes 0, which is no field. The rename card has a single
        // row, so next is 1, kind is 0 and Enter submits.
        const int kind = next < o.item_count && next < LOBBY_ITEMS_MAX ? o.items[next].kind : 0;
        if (kind >= LOBBY_ITEM_LOGIN && kind <= LOBBY_ITEM_RECOVERY_CODE) {
            sound(MENU_SOUND_MOVE);
            *lobby_selection() = next;
            lobby_focus_item_field(1);
            menu_state.redraw = 1;
            return;
        }
        activate(LOBBY_ITEM_SUBMIT_FORM);
        return;
    }
    // The pointer is taken before the focus is dropped, because the tests below compare it with
    // each buffer's address to learn which field was being typed in.
    char* field = u.focused;
    lobby_drop_focus();
    if (field == u.room_code) {
        lobby_room_code_submit();
    } else if (field == u.find_name) {
        lobby_find_player();
    } else if (field == u.join_password) {
        sound(MENU_SOUND_CONFIRM);
        lobby_send("join\t%d\t%s", lobby_actions.join_room_id, u.join_password);
    } else if (field == u.room_password && card == LOBBY_CARD_NONE && o.lobby_state == LOBBY_PAGE_ROOM) {
        // The options message carries the whole set of settings, so the seven others are repeated
        // from the snapshot beside the newly typed password.
        const LobbyRoomSettings& s = lobby_ui_snapshot.room.settings;
        sound(MENU_SOUND_CONFIRM);
        lobby_send("options\t%d\t%d\t%d\t%d\t%d\t%d\t%d\t%s", s.game_type, s.first_to, s.room_size,
                   s.select_type, s.turns, s.latency_allowed, s.team_change, u.room_password);
    }
    menu_state.redraw = 1;
}

} // namespace

// Returns 1 when lobby_room_keys took the press and 0 in the other cases, including presses
// handled here. The tests run in order of priority, and each handled key ends the call.
uint32_t lobby_page_on_buttons(uint32_t b) {
    lobby_focus_follow_selection();
    OnlineMenuState& o = online_menu;
    LobbyUiState& u = lobby_ui;
    const int state = o.lobby_state;
    // With no rows only Back has a meaning, except on the home and room pages, whose letter keys
    // work without a selected item.
    if (o.item_count <= 0 && !(b & KEY_BACK) && state != LOBBY_PAGE_HOME && state != LOBBY_PAGE_ROOM)
        return 0;
    int32_t* selection = lobby_selection();
    // The list may have shrunk since the last press, so the selection is pulled into range before
    // anything reads it: with 5 rows, 7 becomes 4.
    const int n = o.item_count < 0 ? 0 : o.item_count > LOBBY_ITEMS_MAX ? LOBBY_ITEMS_MAX : o.item_count;
    *selection = n == 0 ? 0 : *selection < 0 ? 0 : *selection >= n ? n - 1 : *selection;
    const int card = o.card;
    if (card == LOBBY_CARD_SET_STARTING || lobby_white_fade.state != 0) return 0;
    // This card has no rows in the item list, so its own handler gets the whole press, Back
    // included.
    if (card == LOBBY_CARD_REPLAYS) {
        lobby_replays_card_keys(b);
        return 0;
    }
    const int page =
        card == LOBBY_CARD_NONE && (state == LOBBY_PAGE_HOME || state == LOBBY_PAGE_ROOM) && !u.focused;
    // R swaps fixed and dynamic: from 2 it keeps 2 and sets -1, and the next R brings 2 back.
    if (card == LOBBY_CARD_INPUT_DELAY && (b & KEY_R)) {
        LobbyActionState& a = lobby_actions;
        if (u.input_delay >= 0) {
            a.kept_fixed_delay = u.input_delay;
            u.input_delay = -1;
        } else {
            u.input_delay = a.kept_fixed_delay >= 0 && a.kept_fixed_delay <= 3 ? a.kept_fixed_delay : 0;
        }
        sound(MENU_SOUND_CHANGE);
        menu_state.redraw = 1;
        return 0;
    }
    // While a field has the focus, space is text and must not create the room.
    if (card == LOBBY_CARD_CREATE_ROOM && (b & KEY_SPACE) && !u.focused) {
        lobby_create_room();
        return 0;
    }
    if (page && (b & KEY_ESC)) {
        sound(MENU_SOUND_CONFIRM);
        // On the online page the selection pointer can lead to menu_state.selection, which the
        // settings page will use as well, so the value is saved in online_menu before the page
        // changes.
        o.selection = *selection;
        menu_set_page(MENU_PAGE_SETTINGS, 0);
        return 0;
    }
    if (card == LOBBY_CARD_OFFER && (b & KEY_F) &&
        lobby_ui_snapshot.offer.state != LOBBY_OFFER_REFUSED_LATE) {
        open_delay_card(1);
        return 0;
    }
    if (b & KEY_BACK) {
        if (card != LOBBY_CARD_NONE)
            back_on_card(card);
        else
            back_without_card();
        return 0;
    }
    if (b & (KEY_UP | KEY_DOWN)) {
        lobby_move_selection((b & KEY_UP) ? -1 : 1);
        return 0;
    }
    if (page && (b & (KEY_Q | KEY_E))) {
        step_tab((b & KEY_Q) ? -1 : 1);
        return 0;
    }
    // Tab 0 is left out because D there belongs to lobby_room_keys, further down.
    if (page && (b & KEY_D) && o.tab >= 1 && o.tab <= 3) {
        open_find_card();
        return 0;
    }
    const OnlineCardItem* item = selected_item();
    // R on a friend row whose request is waiting answers it with 0, a refusal. The index is
    // checked against both the array size and the current count before the friend is read.
    if ((b & KEY_R) && item && item->kind == LOBBY_ITEM_FRIEND && item->index >= 0 &&
        item->index < LOBBY_FRIENDS_MAX && item->index < lobby_ui_snapshot.friend_count &&
        lobby_ui_snapshot.friends[item->index].status == LOBBY_FRIEND_ASKS) {
        sound(MENU_SOUND_BACK);
        lobby_send("friend_answer\t%s\t0", lobby_ui_snapshot.friends[item->index].name);
        return 0;
    }
    if (card == LOBBY_CARD_NONE && state == LOBBY_PAGE_ROOM && lobby_room_keys(b)) return 1;
    if (card == LOBBY_CARD_NONE && state == LOBBY_PAGE_HOME && home_keys(b)) return 0;
    if (b & (KEY_LEFT | KEY_RIGHT)) {
        lobby_change_value((b & KEY_LEFT) ? -1 : 1);
        return 0;
    }
    // Confirm on a field gives it the focus instead of running an action. CLOSE is passed over
    // here, so the ranks card closes by Back.
    if ((b & KEY_CONFIRM) && item) {
        if (is_field_kind(item->kind) && !u.focused) {
            lobby_focus_item_field(0);
        } else if (item->kind != LOBBY_ITEM_CLOSE) {
            // A copy is passed because the action may rebuild online_menu.items, the array that
            // item points into.
            const OnlineCardItem chosen = *item;
            lobby_item_activate(&chosen);
        }
    }
    return 0;
}

// Returns 1 when the key was taken. On the other tabs it takes nothing, so the list keys there
// keep their meaning.
int lobby_room_keys(uint32_t b) {
    if (online_menu.tab != 0) return 0;
    LobbyUiState& u = lobby_ui;
    if ((b & KEY_D) && lobby_is_room_host()) {
        sound(MENU_SOUND_MOVE);
        u.room_settings_shown = !u.room_settings_shown;
        lobby_build_card_items();
        *lobby_selection() = 0;
        menu_state.redraw = 1;
        return 1;
    }
    if (b & KEY_F) {
        open_delay_card(0);
        return 1;
    }
    // One key serves two offers, with ready tried before watching; when neither is open the press
    // is reported as not taken.
    if (b & KEY_SPACE) {
        if (lobby_can_offer_ready()) {
            activate(LOBBY_ITEM_READY);
            return 1;
        }
        if (lobby_can_offer_watch()) {
            lobby_ask_watch();
            return 1;
        }
        return 0;
    }
    if (b & KEY_R) {
        const int seat = lobby_own_seat_index();
        // Seats 0 and 1 are playing the running set and cannot step out to watch. This must agree
        // with spectate_offered in refresh_answers.
        if (lobby_ui_snapshot.room.set_running && (seat == 0 || seat == 1)) return 0;
        activate(LOBBY_ITEM_SPECTATE);
        return 1;
    }
    return 0;
}

int lobby_page_type_char(int character) {
    // A number being edited in the menu gets its digits first, before any online field is
    // considered.
    if (menu_state.open && menu_state.logic_edit && character >= '0' && character <= '9')
        return menu_number_type_digit(character);
    LobbyUiState& u = lobby_ui;
    // Focus that no longer matches the selection is dropped first, so a character cannot land in a
    // field the player has moved away from.
    lobby_focus_follow_selection();
    if (!online_menu.page_open || !u.focused) return 0;
    switch (character) {
    case 27:
        // The room password takes Escape as Enter; any other field asks the menu to let it go.
        if (u.focused == u.room_password)
            enter_in_field();
        else
            online_menu.leave_field_request = 1;
        return 1;
    case 8:
        // The cursor is brought within the text before the erase, which works from that position.
        ui_field_clamp(&online_menu.field_cursor, u.focused);
        ui_field_backspace(&online_menu.field_cursor, u.focused);
        menu_state.redraw = 1;
        return 1;
    case 13:
        enter_in_field();
        return 1;
    default:
        // A character the field refuses still returns 1, so it counts as consumed; the redraw is
        // asked for only when the text took it.
        if (lobby_field_type_char(character)) menu_state.redraw = 1;
        return 1;
    }
}
