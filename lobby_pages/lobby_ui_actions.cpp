// The online pages' items: what confirming each does, the stop-searching card's held action,
// the room settings' steps and messages, joining by code, finding a player and the player card.
#include <windows.h>
#include <stdio.h>
#include <string.h>
#include <strings.h>

#include "lobby_pages/lobby_pages.h"
#include "menus/menu_pages.h"
#include "menus/menu_state.h"
#include "menus/menu_translate.h"
#include "online/lobby.h"
#include "online/lobby_internal.h"
#include "lobby_pages/lobby_ui.h"
#include "online/lobby_udp.h"
#include "online/nat.h"
#include "base/cfg.h"
#include "base/log.h"

namespace {

// Counts in the snapshot bound array reads and loops here, so they are forced into 0 to max first:
// -1 gives 0, and 12 with a max of 8 gives 8.
int clamp_count(int32_t count, int max) {
    return count < 0 ? 0 : count > max ? max : count;
}

void sound(int id) {
    menu_play_sound(id);
}

// The card message sounds the refusal on the lobby and room pages; elsewhere it is the message
// line, which plays nothing, so the refusal sounds here.
void refuse_with_card_message(const char* text) {
    lobby_show_card_message(text);
    if (online_menu.lobby_state != LOBBY_PAGE_HOME && online_menu.lobby_state != LOBBY_PAGE_ROOM)
        sound(MENU_SOUND_BACK);
}

// Returns 1 when the room's limit lets the action go on. On 0 the caller just stops, with no
// message or sound of its own; away from the home and room pages the refusal sound is played here,
// as in refuse_with_card_message.
int latency_allows(int limit, const char* name, int own) {
    if (lobby_room_latency_ok(limit, name, own)) return 1;
    if (online_menu.lobby_state != LOBBY_PAGE_HOME && online_menu.lobby_state != LOBBY_PAGE_ROOM)
        sound(MENU_SOUND_BACK);
    return 0;
}

// A translated text with a name from the lobby for its one %s.
void card_message_with_name(const char* text, const char* name) {
    char out[LOBBY_CARD_MESSAGE_SIZE];
    // The translated text is itself the format string, so each translation must keep exactly one
    // %s. A null name prints as nothing, and a long result is cut to the buffer.
    snprintf(out, sizeof out, menu_translate(text), name ? name : "");
    refuse_with_card_message(out);
}

void clear_message(void) {
    lobby_ui.message[0] = 0;
    lobby_ui.message_page_state = -1;
}

// Gives null for a row outside the list, so a row that has gone since the page was drawn does
// nothing. The pointer is into the snapshot and its text changes when the snapshot is refilled.
const char* person_name(int index) {
    return index >= 0 && index < clamp_count(lobby_ui_snapshot.people_count, LOBBY_PEOPLE_MAX)
               ? lobby_ui_snapshot.people[index].name
               : nullptr;
}

const LobbyFriend* friend_row(int index) {
    return index >= 0 && index < clamp_count(lobby_ui_snapshot.friend_count, LOBBY_FRIENDS_MAX)
               ? &lobby_ui_snapshot.friends[index]
               : nullptr;
}

// A member (0-7) or watcher (8-15) of the current room.
const char* member_name(int index) {
    const LobbyRoom& room = lobby_ui_snapshot.room;
    if (index >= 0 && index < clamp_count(room.member_count, LOBBY_ROOM_MEMBERS_MAX))
        return room.members[index];
    // Watcher rows start at 8 however many members there are. With three members, index 5 gives
    // null, while index 10 becomes watcher 2.
    index -= 8;
    if (index >= 0 && index < clamp_count(room.watcher_count, LOBBY_ROOM_MEMBERS_MAX))
        return room.watchers[index];
    return nullptr;
}

int is_own_name(const char* name) {
    return name && strcmp(name, lobby_ui_snapshot.own_name) == 0;
}

// The player cards act on this copy of the name, not on a list row, so it outlasts changes to the
// lists. The relation is looked up from the stored copy and must be set together with it.
void set_subject(const char* name) {
    snprintf(lobby_ui.subject, sizeof lobby_ui.subject, "%s", name ? name : "");
    lobby_ui.relation = lobby_friend_relation(lobby_ui.subject);
}

// The subject's room: from the people list, else from the friend list; 0 none.
int32_t subject_room(void) {
    // A person found here settles the answer even when their room is 0; the friend list is tried
    // just for names missing from the people list.
    if (const LobbyPerson* p = lobby_find_person(lobby_ui.subject)) return p->room;
    const int n = clamp_count(lobby_ui_snapshot.friend_count, LOBBY_FRIENDS_MAX);
    for (int i = 0; i < n; i++)
        if (strcmp(lobby_ui_snapshot.friends[i].name, lobby_ui.subject) == 0)
            return lobby_ui_snapshot.friends[i].room;
    return 0;
}

// The order of the fields is the message format, shared by "create" and "options": team_change
// comes seventh, after latency_allowed, and the password is last. The password comes from the
// typed field, not from the settings passed in.
void send_settings(const char* what, const LobbyRoomSettings& s) {
    lobby_send("%s\t%d\t%d\t%d\t%d\t%d\t%d\t%d\t%s", what, s.game_type, s.first_to, s.room_size,
               s.select_type, s.turns, s.latency_allowed, s.team_change, lobby_ui.room_password);
}

// Joins the listed room at that row (item 106, or an item acting as it, held as that item).
void join_listed_room(int at, const OnlineCardItem* held_as) {
    if (at < 0 || at >= clamp_count(lobby_ui_snapshot.room_count, LOBBY_ROOMS_MAX)) return;
    const LobbyRoomRow& room = lobby_ui_snapshot.rooms[at];
    // The latency check comes before the search question, so a room that would be refused does not
    // cost the player a running search. Both come before the confirm sound, as each refusal or
    // question has its own.
    if (!latency_allows(room.latency_allowed, room.name, 1)) return;
    if (lobby_stop_search_first(0, held_as)) return;
    sound(MENU_SOUND_CONFIRM);
    // A room with access set needs a password first. Its id is kept rather than its row, since the
    // list can change while the player types; the join password item then sends the join with that
    // id.
    if (room.access) {
        lobby_actions.join_room_id = room.id;
        lobby_wipe(lobby_ui.join_password, sizeof lobby_ui.join_password, "the join password field");
        lobby_card_open(LOBBY_CARD_JOIN_PASSWORD, 0);
        return;
    }
    lobby_send("join\t%d", room.id);
}

void open_new_room_card(const OnlineCardItem* item) {
    if (lobby_stop_search_first(0, item)) return;
    sound(MENU_SOUND_CONFIRM);
    // The password is emptied at every opening, while the other settings keep what was last chosen
    // during this run.
    lobby_wipe(lobby_ui.room_password, sizeof lobby_ui.room_password, "the room password field");
    if (!lobby_actions.new_room_ready) {
        // Once a run: all zero with first-to 2 and room size 8.
        lobby_ui.new_room = LobbyRoomSettings{};
        lobby_ui.new_room.first_to = 2;
        lobby_ui.new_room.room_size = 8;
        lobby_actions.new_room_ready = 1;
    }
    lobby_card_open(LOBBY_CARD_CREATE_ROOM, 0);
}

void answer_offer(int accept) {
    // A copy is needed because lobby_snapshot below refills the snapshot, and the later tests ask
    // about the offer as it was before the answer.
    const LobbyOffer offer = lobby_ui_snapshot.offer;
    if (accept && offer.state != LOBBY_OFFER_OFFERED) {
        sound(MENU_SOUND_BACK);
        return;
    }
    sound(accept ? MENU_SOUND_CONFIRM : MENU_SOUND_BACK);
    lobby_answer_offer(accept);
    lobby_snapshot(&lobby_ui_snapshot);
    // Declining an open offer ends the card, and declining a rematch also resumes the search. In
    // the other cases the card stays, with its items rebuilt from the fresh snapshot and the
    // selection back on the first.
    if (!accept && offer.state == LOBBY_OFFER_OFFERED) {
        lobby_card_close();
        if (offer.rematch) lobby_search_resume();
        return;
    }
    lobby_build_card_items();
    *lobby_selection() = 0;
}

void answer_friend_request(int accept) {
    sound(accept ? MENU_SOUND_CONFIRM : MENU_SOUND_BACK);
    lobby_send("friend_answer\t%s\t%d", lobby_ui.friend_request_name, accept ? 1 : 0);
    const char* next = lobby_ui_snapshot.friend_asker;
    // The waiting name must be set, differ from the one just answered and still have relation 3, a
    // request to this player. Otherwise the card would ask again about someone already dealt with.
    if (next[0] && strcmp(next, lobby_ui.friend_request_name) != 0 && lobby_friend_relation(next) == 3) {
        // Another request came meanwhile: the same card shows it.
        snprintf(lobby_ui.friend_request_name, sizeof lobby_ui.friend_request_name, "%s", next);
        lobby_clear_friend_asker();
        lobby_ui_snapshot.friend_asker[0] = 0;
        if (!lobby_ui_snapshot.own_dnd) lobby_play_notice_sound("FriendRequest");
        lobby_build_card_items();
        *lobby_selection() = 0;
        return;
    }
    lobby_card_close();
}

void answer_invitation(const OnlineCardItem* item, int accept) {
    const int32_t id = lobby_ui_snapshot.invitation.room_id;
    const int at = lobby_room_index(id);
    int answer = accept;
    // The limit can be checked just for a room that is in the list; an invitation to an unlisted
    // room is accepted without this check.
    if (accept && at >= 0) {
        const LobbyRoomRow& room = lobby_ui_snapshot.rooms[at];
        if (!latency_allows(room.latency_allowed, room.name, 1)) {
            // The message card (its refusal sound) replaces the invitation.
            answer = 0;
            lobby_ui.message_under_card = LOBBY_CARD_NONE;
        }
    }
    // Asked before anything is sent or cleared, so the invitation is still there when the held
    // item runs again after a yes. An acceptance already turned into a refusal by the latency
    // check skips the question.
    if (answer && lobby_stop_search_first(0, item)) return;
    // An acceptance refused for latency has accept 1 and answer 0: it plays nothing here, because
    // the message card has already sounded, and the lobby is still sent a 0.
    if (answer || !accept) sound(accept ? MENU_SOUND_CONFIRM : MENU_SOUND_BACK);
    lobby_send("answer\t%d\t%d", id, answer);
    lobby_clear_invitation();
    lobby_ui_snapshot.invitation = LobbyInvitation{};
    // After a latency refusal the message card may be the one on screen, and closing without this
    // test would take the message away.
    if (online_menu.card == LOBBY_CARD_INVITATION) lobby_card_close();
}

// Confirms the question of the card that was open when the item was activated. The subject, the
// friend name or the password the question is about must have been stored before the card opened.
void yes_on_card(int card) {
    LobbyUiState& u = lobby_ui;
    switch (card) {
    case LOBBY_CARD_STOP_SEARCHING:
        lobby_stop_search_answer(1);
        return;
    case LOBBY_CARD_DELETE_ACCOUNT: {
        const size_t n = strlen(u.password);
        // The length is checked before the lobby is asked: 4 to 22 characters pass. A password of
        // 3 gets the bad_password text and the selection returns to the first item, with the card
        // still open.
        if (n < 4 || n > 22) {
            sound(MENU_SOUND_BACK);
            char text[LOBBY_MESSAGE_SIZE];
            lobby_error_text("bad_password", "", text, sizeof text);
            lobby_show_message(text, 1);
            *lobby_selection() = 0;
            return;
        }
        sound(MENU_SOUND_CONFIRM);
        lobby_delete_account(u.password);
        lobby_wipe_passwords();
        return;
    }
    // On this card Yes just dismisses it, with the back sound, while No leads on to the update
    // card; no_on_card has the other half.
    case LOBBY_CARD_SERVER_RESTART:
        sound(MENU_SOUND_BACK);
        lobby_card_close();
        return;
    case LOBBY_CARD_KICK:
        sound(MENU_SOUND_CONFIRM);
        lobby_send("kick\t%s", u.subject);
        lobby_card_close();
        return;
    case LOBBY_CARD_LEAVE_ROOM:
        sound(MENU_SOUND_CONFIRM);
        lobby_send("leave");
        lobby_actions.leaving_room = 1;
        lobby_card_close();
        return;
    case LOBBY_CARD_FIREWALL:
        // The system's permission prompt belongs to the window in front.
        sound(MENU_SOUND_CONFIRM);
        nat_firewall_add_start(GetForegroundWindow());
        lobby_card_close();
        lobby_show_message(menu_translate("Waiting for Windows's permission..."), 0);
        return;
    case LOBBY_CARD_UPDATE:
        sound(MENU_SOUND_CONFIRM);
        if (lobby_start_update())
            lobby_disconnect();
        else
            lobby_show_message(menu_translate("The update could not start."), 1);
        return;
    case LOBBY_CARD_REMOVE_FRIEND:
        // The name comes from friend_request_name, which friend_action filled before switching to
        // this card. The card is closed before the message is shown, so that the close does not
        // take the message with it.
        lobby_send("friend_remove\t%s", u.friend_request_name);
        lobby_card_close();
        card_message_with_name("%s was removed from your friends.", u.friend_request_name);
        return;
    default:
        sound(MENU_SOUND_CONFIRM);
        lobby_card_close();
        return;
    }
}

void no_on_card(int card) {
    switch (card) {
    case LOBBY_CARD_STOP_SEARCHING:
        lobby_stop_search_answer(0);
        return;
    case LOBBY_CARD_SERVER_RESTART:
        sound(MENU_SOUND_CONFIRM);
        lobby_card_switch(LOBBY_CARD_UPDATE, 0);
        return;
    case LOBBY_CARD_UPDATE:
        // Later: the pages go unless the card is over training.
        lobby_card_close();
        if (training_match_state.card_over_game)
            sound(MENU_SOUND_BACK);
        else
            lobby_page_leave();
        return;
    default:
        sound(MENU_SOUND_BACK);
        lobby_card_close();
        return;
    }
}

// One item serves four cases, chosen by the relation asked for afresh at the confirm, as it may
// have changed since the card opened. The name is copied first, so the messages after the close do
// not depend on the shared subject.
void friend_action(void) {
    LobbyUiState& u = lobby_ui;
    char name[LOBBY_NAME_SIZE];
    snprintf(name, sizeof name, "%s", u.subject);
    switch (lobby_friend_relation(name)) {
    case 1: // a request sent: taken back
        lobby_send("friend_remove\t%s", name);
        lobby_card_close();
        refuse_with_card_message(menu_translate("Request canceled."));
        return;
    // Already friends: the removal is asked about first. The name moves to friend_request_name,
    // where yes_on_card reads it, and the card opens with selection 1 instead of 0.
    case 2:
        sound(MENU_SOUND_CONFIRM);
        snprintf(u.friend_request_name, sizeof u.friend_request_name, "%s", name);
        lobby_card_switch(LOBBY_CARD_REMOVE_FRIEND, 1);
        return;
    case 3:
        sound(MENU_SOUND_CONFIRM);
        lobby_send("friend_answer\t%s\t1", name);
        lobby_card_close();
        return;
    default:
        lobby_send("friend_ask\t%s", name);
        lobby_card_close();
        card_message_with_name("Friend request sent to %s.", name);
        return;
    }
}

void invite_subject(const OnlineCardItem* item) {
    if (lobby_stop_search_first(0, item)) return;
    char name[LOBBY_NAME_SIZE];
    snprintf(name, sizeof name, "%s", lobby_ui.subject);
    lobby_card_close();
    const LobbyRoom& own = lobby_ui_snapshot.room;
    // Inside a room its limit is applied to the invited player, hence the last argument 0, where
    // joins pass 1. Without a room there is no limit to check and the invitation goes out
    // directly.
    if (own.id != 0 && !latency_allows(own.settings.latency_allowed, name, 0)) return;
    lobby_send("invite\t%s", name);
    card_message_with_name("Invitation sent to %s.", name);
}

void ready(void) {
    const LobbyRoom& room = lobby_ui_snapshot.room;
    // The same item gives and takes back ready, depending on whether the own name is already among
    // the room's ready names. Nothing is changed locally; only the request is sent.
    const int ready_now = lobby_is_ready_name(&room, lobby_ui_snapshot.own_name);
    sound(MENU_SOUND_CONFIRM);
    log_line("online: ready %s (the room's: %s, %d in the queue, place %d)",
             ready_now ? "taken back" : "given", room.name, room.member_count, lobby_own_seat_index());
    lobby_send("ready\t%d", ready_now ? 0 : 1);
}

// Items 132 and 133: the create-account or forgot-password form, empty.
void to_form(int state) {
    LobbyUiState& u = lobby_ui;
    sound(MENU_SOUND_CONFIRM);
    // Going to the forgot-password form keeps the login already typed; the account form starts
    // without login and display name. The passwords are wiped for both.
    if (state == LOBBY_PAGE_CREATE_ACCOUNT) {
        memset(u.login, 0, sizeof u.login);
        memset(u.display_name, 0, sizeof u.display_name);
    }
    lobby_drop_focus();
    lobby_wipe_passwords();
    clear_message();
    lobby_page_state_set(state, 0);
}

void confirm_delay(void) {
    // The value is held to -1 to 3 before it is saved and sent, so both get the same number: 5
    // becomes 3 and -4 becomes -1.
    const int delay = lobby_ui.input_delay < -1 ? -1 : lobby_ui.input_delay > 3 ? 3 : lobby_ui.input_delay;
    sound(MENU_SOUND_CONFIRM);
    cfg_write_int(&port_settings.online_delay, delay);
    cfg_save();
    lobby_send("delay\t%d", delay);
    lobby_card_back();
}

} // namespace

// Runs the confirmed item; what index means depends on the kind. An item can come through here
// twice: first it opens the stop-searching card, and after a yes its held copy is activated again.
// A branch that asks lobby_stop_search_first must therefore do so before it sends or changes
// anything.
void lobby_item_activate(const OnlineCardItem* item) {
    if (!item) return;
    LobbyUiState& u = lobby_ui;
    LobbyActionState& a = lobby_actions;
    const int card = online_menu.card;
    const int index = item->index;
    switch (item->kind) {
    case LOBBY_ITEM_CONNECT_AGAIN:
        if (lobby_saved_account(nullptr, nullptr)) {
            lobby_session_resume();
        } else {
            sound(MENU_SOUND_CONFIRM);
            lobby_page_state_set(lobby_ui.hello_form, 0);
        }
        return;
    case LOBBY_ITEM_LEAVE_PAGES:
        // Over these two cards leaving means closing the card, not the pages. The search question
        // is asked just when no card is open; from other cards the pages are left directly.
        if (card == LOBBY_CARD_JOIN_PASSWORD || card == LOBBY_CARD_ROOM_CODE) {
            sound(MENU_SOUND_BACK);
            lobby_card_close();
            return;
        }
        if (card == LOBBY_CARD_NONE && lobby_stop_search_first(0, item)) return;
        lobby_page_leave();
        return;
    case LOBBY_ITEM_CREATE_ROOM:
        open_new_room_card(item);
        return;
    case LOBBY_ITEM_PERSON: {
        const char* name = person_name(index);
        if (name && !is_own_name(name)) lobby_open_player_card(name);
        return;
    }
    case LOBBY_ITEM_ROOM:
        join_listed_room(index, item);
        return;
    case LOBBY_ITEM_ROOM_SETTING:
        // Of the setting rows only the password, row 7, reacts to confirm, by taking the typing
        // focus. In an existing room that is for the host alone; the other rows change through
        // steps.
        if (index == 7 &&
            (card == LOBBY_CARD_CREATE_ROOM ||
             (card == LOBBY_CARD_NONE && online_menu.lobby_state == LOBBY_PAGE_ROOM && lobby_is_room_host())))
            lobby_focus_field(u.room_password, (int)sizeof u.room_password, 0);
        return;
    case LOBBY_ITEM_MEMBER: {
        const char* name = member_name(index);
        if (!name || !name[0] || is_own_name(name)) return;
        sound(MENU_SOUND_CONFIRM);
        set_subject(name);
        lobby_card_open(LOBBY_CARD_MEMBER, 0);
        return;
    }
    case LOBBY_ITEM_READY:
        ready();
        return;
    case LOBBY_ITEM_SKIP:
        sound(MENU_SOUND_CONFIRM);
        lobby_send("skip");
        return;
    case LOBBY_ITEM_SPECTATE:
        sound(MENU_SOUND_CONFIRM);
        // Sends 1 when the player has a seat and 0 when they have none, so one item switches both
        // ways.
        lobby_send("spectate\t%d", lobby_own_seat_index() >= 0 ? 1 : 0);
        return;
    case LOBBY_ITEM_LEAVE_ROOM:
        sound(MENU_SOUND_BACK);
        lobby_send("leave");
        a.leaving_room = 1;
        return;
    case LOBBY_ITEM_ACCEPT:
    case LOBBY_ITEM_DECLINE: {
        const int accept = item->kind == LOBBY_ITEM_ACCEPT;
        if (card == LOBBY_CARD_OFFER)
            answer_offer(accept);
        else if (card == LOBBY_CARD_FRIEND_REQUEST)
            answer_friend_request(accept);
        else if (card == LOBBY_CARD_INVITATION)
            answer_invitation(item, accept);
        return;
    }
    case LOBBY_ITEM_JOIN_PASSWORD:
    case LOBBY_ITEM_JOIN_WITH_PASSWORD:
        sound(MENU_SOUND_CONFIRM);
        lobby_send("join\t%d\t%s", a.join_room_id, u.join_password);
        lobby_card_close();
        return;
    case LOBBY_ITEM_YES:
        yes_on_card(card);
        return;
    case LOBBY_ITEM_NO:
        no_on_card(card);
        return;
    case LOBBY_ITEM_FIRST_PLAYER: {
        sound(MENU_SOUND_MOVE);
        const int first = lobby_first_player_row();
        // The row to return to is stored plus one, before the selection moves, so that row 0 is
        // stored as 1 and differs from an unset 0.
        a.player_row_return = *lobby_selection() + 1;
        if (first >= 0) *lobby_selection() = first;
        menu_state.redraw = 1;
        return;
    }
    case LOBBY_ITEM_PASS_TURN:
        sound(MENU_SOUND_CONFIRM);
        lobby_send("pass\t%s", u.subject);
        lobby_card_close();
        return;
    case LOBBY_ITEM_KICK:
        sound(MENU_SOUND_CONFIRM);
        lobby_card_switch(LOBBY_CARD_KICK, 1);
        return;
    case LOBBY_ITEM_DELAY_OK:
        confirm_delay();
        return;
    case LOBBY_ITEM_ROOM_CODE:
    case LOBBY_ITEM_SUBMIT_CODE:
        lobby_room_code_submit();
        return;
    case LOBBY_ITEM_LOGIN:
    case LOBBY_ITEM_PASSWORD:
    case LOBBY_ITEM_PASSWORD_AGAIN:
    case LOBBY_ITEM_DISPLAY_NAME:
    case LOBBY_ITEM_RECOVERY_CODE:
    case LOBBY_ITEM_FIND_NAME:
        lobby_focus_item_field(0);
        return;
    case LOBBY_ITEM_TO_CREATE_ACCOUNT:
        to_form(LOBBY_PAGE_CREATE_ACCOUNT);
        return;
    case LOBBY_ITEM_TO_FORGOT_PASSWORD:
        to_form(LOBBY_PAGE_FORGOT_PASSWORD);
        return;
    case LOBBY_ITEM_RENAME:
        sound(MENU_SOUND_CONFIRM);
        clear_message();
        snprintf(u.display_name, sizeof u.display_name, "%s", lobby_ui_snapshot.own_name);
        lobby_card_switch(LOBBY_CARD_RENAME, 0);
        return;
    case LOBBY_ITEM_SEE_RECOVERY_CODE:
        sound(MENU_SOUND_CONFIRM);
        clear_message();
        lobby_wipe_passwords();
        lobby_card_switch(LOBBY_CARD_RECOVERY_PASSWORD, 0);
        return;
    case LOBBY_ITEM_SIGN_OUT:
        sound(MENU_SOUND_CONFIRM);
        lobby_card_close();
        lobby_sign_out();
        return;
    case LOBBY_ITEM_DELETE_ACCOUNT:
        sound(MENU_SOUND_CONFIRM);
        lobby_wipe_passwords();
        lobby_card_switch(LOBBY_CARD_DELETE_ACCOUNT, 1);
        return;
    case LOBBY_ITEM_RECOVERY_OK:
        sound(MENU_SOUND_CONFIRM);
        lobby_card_close();
        return;
    case LOBBY_ITEM_FRIEND: {
        const LobbyFriend* f = friend_row(index);
        if (!f) return;
        // For a friend row that is a request to this player, confirming accepts it at once instead
        // of opening the player card.
        if (f->status == LOBBY_FRIEND_ASKS) {
            sound(MENU_SOUND_CONFIRM);
            lobby_send("friend_answer\t%s\t1", f->name);
            return;
        }
        lobby_open_player_card(f->name);
        return;
    }
    case LOBBY_ITEM_FRIEND_ACTION:
        friend_action();
        return;
    case LOBBY_ITEM_SEARCH_NOW:
        sound(MENU_SOUND_CONFIRM);
        lobby_card_close();
        lobby_seek(1);
        return;
    case LOBBY_ITEM_WAIT_IN_TRAINING:
        sound(MENU_SOUND_CONFIRM);
        lobby_card_close();
        lobby_wait_in_training();
        return;
    case LOBBY_ITEM_JOIN_THEIR_ROOM: {
        // The room is looked up at the confirm, from the subject. As this item itself is held
        // during the search question, the lookup is repeated after a yes and follows the subject
        // even if the list's rows have moved.
        const int at = lobby_room_index(subject_room());
        if (at < 0) {
            // The subject is gone from the rooms.
            sound(MENU_SOUND_BACK);
            lobby_card_close();
            return;
        }
        join_listed_room(at, item);
        return;
    }
    case LOBBY_ITEM_INVITE:
        invite_subject(item);
        return;
    case LOBBY_ITEM_SUBMIT_FORM:
        lobby_card_submit();
        return;
    case LOBBY_ITEM_MESSAGE_OK:
        sound(MENU_SOUND_CONFIRM);
        lobby_card_return();
        return;
    case LOBBY_ITEM_CLOSE:
        sound(MENU_SOUND_BACK);
        lobby_card_close();
        return;
    case LOBBY_ITEM_SEARCH_AGAIN:
        lobby_results_search_again();
        return;
    case LOBBY_ITEM_LEAVE_RANKED:
        lobby_results_leave_ranked();
        return;
    case LOBBY_ITEM_RANKING:
        if (index >= 0 && index < clamp_count(lobby_ui_snapshot.ranking.count, LOBBY_RANKING_MAX)) {
            lobby_open_player_card(lobby_ui_snapshot.ranking.entries[index].name);
            // Set after the card is opened, because lobby_open_player_card clears this mark.
            a.player_card_from_ranking = 1;
        }
        return;
    case LOBBY_ITEM_REPLAYS:
        lobby_replays_card_open();
        return;
    case LOBBY_ITEM_FOUND:
        if (index >= 0 && index < clamp_count(lobby_ui_snapshot.found.count, LOBBY_FOUND_MAX)) {
            char name[LOBBY_NAME_SIZE];
            snprintf(name, sizeof name, "%s", lobby_ui_snapshot.found.entries[index].name);
            // The place belongs to the find card, so it is read before that card closes. It is
            // stored plus one, and after the player card opens, since opening resets find_return
            // to 0.
            const int place = *lobby_selection();
            lobby_card_close();
            lobby_open_player_card(name);
            a.find_return = place + 1;
        }
        return;
    default: // 103, 131 and kinds of no item: nothing on confirm
        return;
    }
}

void lobby_wipe_passwords(void) {
    lobby_wipe(lobby_ui.password, sizeof lobby_ui.password, "the password field");
    lobby_wipe(lobby_ui.password_again, sizeof lobby_ui.password_again, "the password-again field");
}

// ---- The stop-searching card.

int lobby_stop_search_first(int kind, const OnlineCardItem* item) {
    // Returns 1 when the question was put, and the caller must then stop; 0 means go on. Kind 0
    // holds an item, 1 opening the room code card and 2 leaving the pages. The item is copied, so
    // the caller's need not last until the answer.
    LobbyActionState& a = lobby_actions;
    if (!lobby_ui_snapshot.seeking || a.carrying_held) return 0;
    a.held_kind = kind;
    a.held_item = item ? *item : OnlineCardItem{0, 0};
    a.held_card = online_menu.card;
    a.held_card_selection = *lobby_selection();
    sound(MENU_SOUND_CONFIRM);
    if (online_menu.card == LOBBY_CARD_NONE)
        lobby_card_open(LOBBY_CARD_STOP_SEARCHING, 1);
    else
        lobby_card_switch(LOBBY_CARD_STOP_SEARCHING, 1);
    return 1;
}

void lobby_stop_search_answer(int yes) {
    LobbyActionState& a = lobby_actions;
    const int under = a.held_card;
    a.held_card = LOBBY_CARD_NONE;
    if (!yes) sound(MENU_SOUND_BACK);
    // The card that was open comes back before the held action runs, because items such as Accept
    // choose their action by the open card.
    if (under > LOBBY_CARD_NONE)
        lobby_card_switch(under, a.held_card_selection);
    else
        lobby_card_close();
    if (!yes) return;
    lobby_seek(0);
    // The snapshot is corrected at once instead of waiting for its next refill. carrying_held does
    // the same job during the held action: should a refill still say seeking, the question is not
    // asked again.
    lobby_ui_snapshot.seeking = 0;
    // The held action sounds for the answer: each plays its own one sound.
    a.carrying_held = 1;
    if (a.held_kind == 1) {
        sound(MENU_SOUND_CONFIRM);
        lobby_room_code_open();
    } else if (a.held_kind == 2) {
        lobby_page_leave();
    } else if (a.held_item.kind == 0) {
        sound(MENU_SOUND_CONFIRM); // nothing held: the answer's own sound
    } else {
        const OnlineCardItem held = a.held_item;
        lobby_item_activate(&held);
    }
    a.carrying_held = 0;
}

// ---- Room settings.

int lobby_room_option_step(LobbyRoomSettings* s, int row, int step, int members) {
    if (!s) return 0;
    // Any step counts as one place, and 0 counts as forward. The rows with two values flip
    // whichever way the step goes.
    step = step < 0 ? -1 : 1;
    static const int32_t FIRST_TO[] = {1, 2, 3, 5, 7, 10, 0};
    static const int32_t LATENCIES[] = {0, 50, 100, 150, 200};
    const LobbyRoomSettings before = *s;
    switch (row) {
    case 0:
        // Adding 3 before the second remainder keeps a backward step in range: from 0, -1 % 3 is
        // -1, which becomes 2.
        s->game_type = ((s->game_type + step) % 3 + 3) % 3;
        break;
    case 1: {
        int at = 1; // a value not in the list counts as the second place
        for (int i = 0; i < 7; i++)
            if (FIRST_TO[i] == s->first_to) at = i;
        // The list is a ring that ends in 0: forward from 10 gives 0 and then 1, and back from 1
        // gives 0. An unlisted 4 counts as place 1, so forward gives 3.
        s->first_to = FIRST_TO[(at + step + 7) % 7];
        break;
    }
    case 2: {
        // The size cannot go below the people already in the room. With 5 of them, up from 8 gives
        // 5 and down from 5 gives 8. The sum is 64-bit so that an extreme size cannot overflow.
        const int least = members > 2 ? members : 2;
        const int64_t size = (int64_t)s->room_size + step;
        s->room_size = size > 8 ? least : size < least ? 8 : (int32_t)size;
        break;
    }
    case 3:
        s->select_type = !s->select_type;
        break;
    case 4: // the pages' fifth row is the messages' seventh field
        s->team_change = !s->team_change;
        break;
    case 5:
        s->turns = !s->turns;
        break;
    case 6: {
        int at = 0;
        for (int i = 0; i < 5; i++)
            if (LATENCIES[i] == s->latency_allowed) at = i;
        s->latency_allowed = LATENCIES[(at + step + 5) % 5];
        break;
    }
    default: // 7, the password, is typed
        return 0;
    }
    // Reports a real change, not just a known row: with 8 people in a room of size 8, either step
    // on row 2 lands on 8 again and gives 0.
    return memcmp(&before, s, sizeof before) != 0;
}

void lobby_send_room_options(int row, int step) {
    const LobbyRoom& room = lobby_ui_snapshot.room;
    LobbyRoomSettings copy = room.settings;
    sound(MENU_SOUND_CHANGE);
    // Members and watchers both count towards the smallest size, so 3 members and 2 watchers keep
    // it at 5 or more. The step is made on a copy, leaving the shown room as it was.
    lobby_room_option_step(&copy, row, step,
                           clamp_count(room.member_count, LOBBY_ROOM_MEMBERS_MAX) +
                               clamp_count(room.watcher_count, LOBBY_ROOM_MEMBERS_MAX));
    // The room itself changes when the lobby answers with "room".
    send_settings("options", copy);
}

// Space on LOBBY_CARD_CREATE_ROOM: the new room.
void lobby_create_room(void) {
    sound(MENU_SOUND_CONFIRM);
    send_settings("create", lobby_ui.new_room);
    lobby_card_close();
}

// ---- Room code, find, the player card, watching.

void lobby_room_code_open(void) {
    lobby_wipe(lobby_ui.room_code, sizeof lobby_ui.room_code, "the room code field");
    lobby_actions.no_room_mark = 0;
    clear_message();
    lobby_card_open(LOBBY_CARD_ROOM_CODE, 0);
}

// A code of any length but 4 is refused here. A listed room is then joined by its row, ignoring
// upper and lower case, which brings in the latency and password checks; an unlisted code is left
// to the lobby.
void lobby_room_code_submit(void) {
    char code[LOBBY_ROOM_CODE_SIZE];
    snprintf(code, sizeof code, "%s", lobby_ui.room_code);
    if (strlen(code) != 4) {
        sound(MENU_SOUND_BACK);
        lobby_show_message(menu_translate("No room has that code."), 1);
        return;
    }
    const int n = clamp_count(lobby_ui_snapshot.room_count, LOBBY_ROOMS_MAX);
    for (int i = 0; i < n; i++) {
        if (strcasecmp(lobby_ui_snapshot.rooms[i].code, code) != 0) continue;
        lobby_card_close();
        // The code card is already closed, so the join is held as a room row. If the search
        // question comes first, a yes then activates that row instead of submitting the code
        // again.
        const OnlineCardItem as_room = {LOBBY_ITEM_ROOM, i};
        join_listed_room(i, &as_room);
        return;
    }
    sound(MENU_SOUND_CONFIRM);
    lobby_actions.no_room_mark = 1;
    lobby_send("join_code\t%s", code);
}

void lobby_find_player(void) {
    if (!lobby_ui.find_name[0]) {
        sound(MENU_SOUND_BACK);
        return;
    }
    sound(MENU_SOUND_CONFIRM);
    // The serial of the results already held is noted before the request goes out, so that a new
    // answer can be told from the old one.
    lobby_actions.find_serial = lobby_ui_snapshot.found.serial;
    lobby_actions.find_awaited = 1;
    lobby_find(lobby_ui.find_name, lobby_ui.friends_only);
}

void lobby_open_player_card(const char* name) {
    if (!name || !name[0]) return;
    LobbyActionState& a = lobby_actions;
    sound(MENU_SOUND_CONFIRM);
    // The marks of an earlier opening are cleared first, including a card still waiting for its
    // figures. Callers that want a mark must set it after this call.
    a.find_return = 0;
    a.player_card_from_ranking = 0;
    a.player_card_pending = 0;
    set_subject(name);
    int32_t matches = 0, counted = 0, disconnects = 0;
    // The three numbers are not used here; what counts is whether figures for this player are
    // held. The own name is not asked about. If the snapshot's latest stats are already this
    // player's, new ones are requested but the card opens without waiting.
    if (!is_own_name(lobby_ui.subject) &&
        !lobby_find_stats(&lobby_ui_snapshot, lobby_ui.subject, &matches, &counted, &disconnects)) {
        lobby_send("stats\t%s", lobby_ui.subject);
        if (strcmp(lobby_ui.subject, lobby_ui_snapshot.stats.name) != 0) {
            // The card waits for the answer (at most 700 ms, the page update's to open).
            a.player_card_pending = 1;
            snprintf(a.player_card_name, sizeof a.player_card_name, "%s", lobby_ui.subject);
            a.player_card_asked_at = (uint32_t)lobby_clock_ms();
            return;
        }
    }
    lobby_card_open(LOBBY_CARD_PLAYER, 0);
}

void lobby_ask_watch(void) {
    // Checked again at the moment of asking, and when watching is not on offer nothing is sent or
    // sounded. The time of asking is recorded before the request goes out.
    if (!lobby_can_offer_watch()) return;
    sound(MENU_SOUND_CONFIRM);
    lobby_watch_asked((uint32_t)lobby_clock_ms());
    lobby_send("watch");
}
