// The online pages' selection moves: up and down with the member rows' jumps, the sideways
// moves of the cards and the lobby home, the input-delay card's way back, and the focus that
// follows the selection.
#include <string.h>

#include "menus/menu_pages.h"
#include "menus/menu_state.h"
#include "online/lobby.h"
#include "lobby_pages/lobby_ui.h"

LobbyActionState lobby_actions;

namespace {

int count(void) {
    const int n = online_menu.item_count;
    return n < 0 ? 0 : n > LOBBY_ITEMS_MAX ? LOBBY_ITEMS_MAX : n;
}

const OnlineCardItem* item_at(int at) {
    return at >= 0 && at < count() ? &online_menu.items[at] : nullptr;
}

int kind_at(int at) {
    const OnlineCardItem* item = item_at(at);
    return item ? item->kind : 0;
}

int is_player_kind(int kind) {
    return kind == LOBBY_ITEM_PERSON || kind == LOBBY_ITEM_FRIEND;
}

// Selects an item; the move sound when the selection changed.
void select_moved(int at) {
    int32_t* selection = lobby_selection();
    if (at < 0 || at >= count() || at == *selection) return;
    *selection = at;
    menu_play_sound(MENU_SOUND_MOVE);
    menu_state.redraw = 1;
}

// The first member row beyond the two players' rows (member index 2 and up, or a watcher).
int first_row_beyond_players(void) {
    for (int i = 0; i < count(); i++)
        if (online_menu.items[i].kind == LOBBY_ITEM_MEMBER && online_menu.items[i].index >= 2) return i;
    return -1;
}

int is_field_kind(int kind) {
    return kind == LOBBY_ITEM_JOIN_PASSWORD || kind == LOBBY_ITEM_PASSWORD;
}

} // namespace

int32_t* lobby_selection(void) {
    return menu_state.page == MENU_PAGE_ONLINE ? &menu_state.selection : &online_menu.selection;
}

int lobby_find_member_row(int index) {
    for (int i = 0; i < count(); i++)
        if (online_menu.items[i].kind == LOBBY_ITEM_MEMBER && online_menu.items[i].index == index) return i;
    return -1;
}

int lobby_first_player_row(void) {
    for (int i = 0; i < count(); i++)
        if (is_player_kind(online_menu.items[i].kind)) return i;
    return -1;
}

int lobby_member_row_jump(int step) {
    const int at = *lobby_selection();
    const OnlineCardItem* item = item_at(at);
    if (!item || item->kind != LOBBY_ITEM_MEMBER) return 0;
    if (item->index == 0 || item->index == 1) {
        // The two players of the next set: up stays, down skips to the queue.
        if (step > 0) select_moved(first_row_beyond_players());
        return 1;
    }
    if (at != first_row_beyond_players() || step > 0) return 0;
    const int first = lobby_find_member_row(0);
    select_moved(first >= 0 ? first : lobby_find_member_row(1));
    return 1;
}

void lobby_move_selection(int step) {
    const int card = online_menu.card;
    if (lobby_card_steps_sideways(card) || count() == 0) return;
    int32_t* selection = lobby_selection();
    if (card == LOBBY_CARD_NONE && online_menu.lobby_state == LOBBY_PAGE_ROOM && lobby_member_row_jump(step))
        return;
    if (card == LOBBY_CARD_DELETE_ACCOUNT && (step < 0 || *selection == 0)) {
        // The password field and the two buttons: up always to the field, down from it.
        const int to = step < 0 ? 0 : 1;
        if (to != *selection) lobby_drop_focus();
        select_moved(to);
        return;
    }
    const int to = *selection + (step < 0 ? -1 : 1);
    if (to < 0 || to >= count()) return;
    // The player rows are a list of their own: a move never crosses into or out of it.
    if (is_player_kind(kind_at(to)) != is_player_kind(kind_at(*selection))) return;
    select_moved(to);
}

namespace {

// The move part of left and right (lobby_change_value's cases that change no value).
void move_sideways(int step) {
    const OnlineMenuState& o = online_menu;
    int32_t* selection = lobby_selection();
    const int at = *selection;
    if (o.card == LOBBY_CARD_NONE) {
        const OnlineCardItem* item = item_at(at);
        if (item && item->kind == LOBBY_ITEM_MEMBER && (item->index == 0 || item->index == 1)) {
            select_moved(lobby_find_member_row(step < 0 ? 0 : 1));
            return;
        }
        if (o.lobby_state == LOBBY_PAGE_HOME) {
            const int first = lobby_first_player_row();
            if (step > 0 && !is_player_kind(kind_at(at)) && first >= 0) {
                lobby_actions.player_row_return = at + 1;
                select_moved(first);
            } else if (step < 0 && is_player_kind(kind_at(at)) && first > 0) {
                const int back = lobby_actions.player_row_return - 1;
                select_moved(back >= 0 && back < count() && !is_player_kind(kind_at(back)) ? back : 0);
            }
            return;
        }
        if (o.lobby_state == LOBBY_PAGE_CONNECTING) select_moved(at + (step < 0 ? -1 : 1));
        return;
    }
    if (lobby_card_steps_sideways(o.card) || o.card == LOBBY_CARD_DELETE_ACCOUNT) {
        const int to = at + (step < 0 ? -1 : 1);
        if (is_field_kind(kind_at(to)) || is_field_kind(kind_at(at))) return;
        select_moved(to);
    }
}

} // namespace

void lobby_change_value(int step) {
    const OnlineMenuState& o = online_menu;
    LobbyUiState& u = lobby_ui;
    const int card = o.card;
    const OnlineCardItem* item = item_at(*lobby_selection());
    const int kind = item ? item->kind : 0;
    if (card == LOBBY_CARD_INPUT_DELAY) {
        // The fixed delay within 0-3; a dynamic one is left to R.
        if (u.input_delay < 0) return;
        const int to = u.input_delay + (step < 0 ? -1 : 1);
        if (to < 0 || to > 3) return;
        u.input_delay = to;
        menu_play_sound(MENU_SOUND_CHANGE);
        menu_state.redraw = 1;
        return;
    }
    const int form = card == LOBBY_CARD_NONE && o.lobby_state >= LOBBY_PAGE_SIGN_IN &&
                     o.lobby_state <= LOBBY_PAGE_FORGOT_PASSWORD;
    if ((form || (card >= LOBBY_CARD_ACCOUNT && card <= LOBBY_CARD_RECOVERY_PASSWORD)) &&
        (kind == LOBBY_ITEM_DND || kind == LOBBY_ITEM_AUTO_SIGN_IN)) {
        menu_play_sound(MENU_SOUND_CHANGE);
        if (kind == LOBBY_ITEM_DND)
            lobby_send("dnd\t%d", lobby_ui_snapshot.own_dnd ? 0 : 1);
        else
            u.automatic_sign_in = !u.automatic_sign_in;
        menu_state.redraw = 1;
        return;
    }
    if (kind == LOBBY_ITEM_ROOM_SETTING && item->index >= 0 && item->index <= 6) {
        if (card == LOBBY_CARD_CREATE_ROOM) {
            if (lobby_room_option_step(&u.new_room, item->index, step, 0)) menu_play_sound(MENU_SOUND_CHANGE);
            menu_state.redraw = 1;
            return;
        }
        if (card == LOBBY_CARD_NONE && o.lobby_state == LOBBY_PAGE_ROOM && lobby_is_room_host()) {
            lobby_send_room_options(item->index, step);
            return;
        }
    }
    move_sideways(step);
}

void lobby_card_back(void) {
    LobbyActionState& a = lobby_actions;
    const int offer = lobby_ui_snapshot.offer.state;
    const int over_offer = online_menu.card == LOBBY_CARD_INPUT_DELAY && a.delay_over_offer;
    a.delay_over_offer = 0;
    if (over_offer && (offer == LOBBY_OFFER_OFFERED || offer == LOBBY_OFFER_ANSWERED_YES ||
                       offer == LOBBY_OFFER_ACCEPTED)) {
        lobby_card_switch(LOBBY_CARD_OFFER, a.offer_selection);
        return;
    }
    lobby_card_close();
}

void lobby_focus_follow_selection(void) {
    LobbyUiState& u = lobby_ui;
    if (!u.focused) return;
    // The menu let the field go (its back key): the copy goes with it.
    if (menu_state.field_text != u.focused) {
        lobby_drop_focus();
        return;
    }
    if (u.focused == u.room_password) return;
    const OnlineCardItem* item = item_at(*lobby_selection());
    const OnlineCardItem& was = lobby_actions.focused_item;
    if (!item || item->kind != was.kind || item->index != was.index) lobby_drop_focus();
}
