// The online pages' item lists by page state and card, and the lobby's error texts.
#include <stdio.h>
#include <string.h>

#include <initializer_list>

#include "menus/menu_pages.h"
#include "menus/menu_translate.h"
#include "lobby_pages/lobby_ui.h"
#include "online/lobby_udp.h"

namespace {

// Appends one item; beyond the list's size further items are dropped.
void add(int kind, int index = 0) {
    OnlineMenuState& m = online_menu;
    // A negative count would index before the array, so it is put back to 0 before the append.
    if (m.item_count < 0) m.item_count = 0;
    if (m.item_count >= LOBBY_ITEMS_MAX) return;
    m.items[m.item_count++] = {kind, index};
}

// Snapshot counts pass through here before they bound a loop over a fixed array: with a maximum of
// 8, a count of 12 gives 8 and -3 gives 0.
int clamp_count(int32_t count, int max) {
    return count < 0 ? 0 : count > max ? max : count;
}

void add_people(int leave_out_own) {
    for (int i = 0; i < lobby_ui.people_order_count; i++) {
        // The item stores the row in the snapshot, not the place on screen. The order array
        // supplies the sorting, and the people array itself stays as it is.
        const int row = lobby_ui.people_order[i];
        if (leave_out_own && strcmp(lobby_ui_snapshot.people[row].name, lobby_ui_snapshot.own_name) == 0)
            continue;
        add(LOBBY_ITEM_PERSON, row);
    }
}

// As with people, the index is the friend's row in the snapshot, which is what the R key in
// lobby_page_on_buttons uses to read the friend.
void add_friends(void) {
    for (int i = 0; i < lobby_ui.friend_order_count; i++)
        add(LOBBY_ITEM_FRIEND, lobby_ui.friend_order[i]);
}

// The list tabs of the lobby home and the room page (1 players, 2 friends, 3 ranking).
void add_tab(int tab, int leave_out_own) {
    // Tab 0 is reached from the lobby home alone, since add_room_page handles its own tab 0 before
    // it calls this.
    switch (tab) {
    case 0:
        for (int i = 0; i < lobby_ui.room_order_count; i++)
            add(LOBBY_ITEM_ROOM, lobby_ui.room_order[i]);
        break;
    case 1:
        add_people(leave_out_own);
        break;
    case 2:
        add_friends();
        break;
    case 3: {
        const int n = clamp_count(lobby_ui_snapshot.ranking.count, LOBBY_RANKING_MAX);
        for (int i = 0; i < n; i++)
            add(LOBBY_ITEM_RANKING, i);
        break;
    }
    default:
        break;
    }
}

// Builds one of three lists: another tab's rows without the player, the host's settings, or the
// members and watchers.
void add_room_page(void) {
    const LobbyRoom& room = lobby_ui_snapshot.room;
    if (online_menu.tab != 0) {
        add_tab(online_menu.tab, 1);
        return;
    }
    // Being host is tested again here, so a player who loses that role with the settings open
    // falls back to the member list. Of indexes 0 to 7, lobby_change_value steps 0 to 6.
    if (lobby_ui.room_settings_shown && lobby_is_room_host()) {
        for (int i = 0; i < 8; i++)
            add(LOBBY_ITEM_ROOM_SETTING, i);
        return;
    }
    const int seat = lobby_own_seat_index();
    const int members = clamp_count(room.member_count, LOBBY_ROOM_MEMBERS_MAX);
    // The own row is skipped but the others keep their member index: in seat 1 of 4 the items
    // carry 0, 2 and 3. Code that wants a given member must therefore search by index, as
    // lobby_find_member_row does.
    for (int i = 0; i < members; i++)
        if (i != seat) add(LOBBY_ITEM_MEMBER, i);
    const int watchers = clamp_count(room.watcher_count, LOBBY_ROOM_MEMBERS_MAX);
    // Watchers share the MEMBER kind and are told apart by an index from 8 up, so watcher 2
    // carries 10. Being 2 or more, they also count as rows beyond the two players when the
    // selection jumps.
    for (int i = 0; i < watchers; i++)
        if (strcmp(room.watchers[i], lobby_ui_snapshot.own_name) != 0) add(LOBBY_ITEM_MEMBER, 8 + i);
}

void add_page(void) {
    switch (online_menu.lobby_state) {
    case LOBBY_PAGE_SIGN_IN:
        // The order of these kinds is the order of the rows, and enter_in_field moves to the next
        // row while it is a field, so a change here also changes where Enter leads.
        for (int kind : {126, 127, 151, 131, 132, 133})
            add(kind);
        break;
    case LOBBY_PAGE_CREATE_ACCOUNT:
        for (int kind : {126, 127, 128, 129, 151})
            add(kind);
        break;
    case LOBBY_PAGE_FORGOT_PASSWORD:
        for (int kind : {126, 130, 127, 128, 151})
            add(kind);
        break;
    case LOBBY_PAGE_CONNECTING:
        // Until the connection has ended this page has no rows, and lobby_page_on_buttons then
        // lets nothing but Back through.
        if (lobby_ui_snapshot.connection == LOBBY_ENDED) add(LOBBY_ITEM_CONNECT_AGAIN);
        break;
    case LOBBY_PAGE_HOME:
        add_tab(online_menu.tab, 0);
        break;
    case LOBBY_PAGE_ROOM:
        add_room_page();
        break;
    default:
        if (lobby_ui.friends_tab)
            add_friends();
        else
            add_people(0);
        break;
    }
}

// The subject's room and whether the subject takes no invitations, from the people list or,
// for a player not listed there, the friend list; 0 when the subject is neither.
int subject_facts(int32_t* room, int* dnd) {
    // The people list is asked first and settles the answer when it holds the name; the friend
    // list is the fallback.
    if (const LobbyPerson* p = lobby_find_person(lobby_ui.subject)) {
        *room = p->room;
        *dnd = strcmp(p->status, "dnd") == 0;
        return 1;
    }
    const int n = clamp_count(lobby_ui_snapshot.friend_count, LOBBY_FRIENDS_MAX);
    for (int i = 0; i < n; i++) {
        const LobbyFriend& f = lobby_ui_snapshot.friends[i];
        if (strcmp(f.name, lobby_ui.subject) != 0) continue;
        // In these three states the friend entry gives no room to go by, so the result is 0 and
        // the player card leaves out both joining and inviting.
        if (f.status == LOBBY_FRIEND_OFFLINE || f.status == LOBBY_FRIEND_SENT ||
            f.status == LOBBY_FRIEND_ASKS)
            return 0;
        *room = f.room;
        *dnd = f.status == LOBBY_FRIEND_DND;
        return 1;
    }
    return 0;
}

void add_player_card(void) {
    const LobbyRoom& own = lobby_ui_snapshot.room;
    // On the player's own card, joining, inviting and the friend action make no sense, so replays
    // are all that remains.
    if (strcmp(lobby_ui.subject, lobby_ui_snapshot.own_name) == 0) {
        add(LOBBY_ITEM_REPLAYS);
        return;
    }
    int32_t room = 0;
    int dnd = 0;
    if (subject_facts(&room, &dnd)) {
        const int at = lobby_room_index(room);
        // Joining needs a room other than the own one that is still listed and has a place free: 3
        // in a room of 4 offers it, 4 of 4 does not. The index is tested before the room is read.
        if (room != 0 && room != own.id && at >= 0 &&
            lobby_ui_snapshot.rooms[at].members_in < lobby_ui_snapshot.rooms[at].room_size)
            add(LOBBY_ITEM_JOIN_THEIR_ROOM);
        const int in_own = own.id != 0 && room == own.id;
        // Without a room of one's own there is no limit to check. Watchers take up places too, so
        // 3 members and 1 watcher fill a room of 4. The sum is made in 64 bits so that two large
        // counts cannot overflow.
        const int own_has_space =
            own.id == 0 || (int64_t)own.member_count + own.watcher_count < own.settings.room_size;
        if (!in_own && !dnd && own_has_space) add(LOBBY_ITEM_INVITE);
    }
    add(LOBBY_ITEM_FRIEND_ACTION);
    add(LOBBY_ITEM_REPLAYS);
}

// The order of the calls fixes each row's place, and other code opens cards at a place by number,
// so reordering rows here changes what is selected there.
void add_card(int card) {
    switch (card) {
    case LOBBY_CARD_INVITATION:
    case LOBBY_CARD_FRIEND_REQUEST:
        add(LOBBY_ITEM_ACCEPT), add(LOBBY_ITEM_DECLINE);
        break;
    case LOBBY_CARD_JOIN_PASSWORD:
        add(LOBBY_ITEM_JOIN_PASSWORD);
        break;
    case LOBBY_CARD_KICK:
    case LOBBY_CARD_LEAVE_ROOM:
    case LOBBY_CARD_FIREWALL:
    case LOBBY_CARD_UPDATE:
    case LOBBY_CARD_REMOVE_FRIEND:
    case LOBBY_CARD_STOP_SEARCHING:
    case LOBBY_CARD_SERVER_RESTART:
        // Yes is place 0 and No is place 1; back_without_card opens the leave question at 1 for
        // that reason.
        add(LOBBY_ITEM_YES), add(LOBBY_ITEM_NO);
        break;
    case LOBBY_CARD_DELETE_ACCOUNT:
        // lobby_move_selection counts on this order: up goes to the field at 0 and down from it
        // goes to Yes at 1.
        add(LOBBY_ITEM_PASSWORD), add(LOBBY_ITEM_YES), add(LOBBY_ITEM_NO);
        break;
    case LOBBY_CARD_MEMBER:
        if (lobby_is_room_host()) {
            // This row comes and goes with the room's state, so Kick can be at place 0 or 1.
            if (lobby_card_offers_pass_turn()) add(LOBBY_ITEM_PASS_TURN);
            add(LOBBY_ITEM_KICK);
        }
        add(LOBBY_ITEM_FRIEND_ACTION), add(LOBBY_ITEM_REPLAYS);
        break;
    case LOBBY_CARD_INPUT_DELAY:
        add(LOBBY_ITEM_DELAY_OK);
        break;
    case LOBBY_CARD_ACCOUNT:
        add(LOBBY_ITEM_DND);
        // RENAME is absent until its time has come, which shifts the rows after it by one; find
        // them by kind.
        if (lobby_clock_ms() >= lobby_ui_snapshot.rename_allowed_at) add(LOBBY_ITEM_RENAME);
        add(LOBBY_ITEM_SEE_RECOVERY_CODE), add(LOBBY_ITEM_SIGN_OUT), add(LOBBY_ITEM_DELETE_ACCOUNT);
        break;
    case LOBBY_CARD_RENAME:
        add(LOBBY_ITEM_DISPLAY_NAME);
        break;
    case LOBBY_CARD_RECOVERY_PASSWORD:
        add(LOBBY_ITEM_PASSWORD);
        break;
    case LOBBY_CARD_RECOVERY_CODE:
        add(LOBBY_ITEM_RECOVERY_OK);
        break;
    case LOBBY_CARD_ROOM_CODE:
        add(LOBBY_ITEM_ROOM_CODE);
        break;
    case LOBBY_CARD_OFFER:
        // With the offer refused late there is nothing left to answer, and the empty list makes
        // Confirm do nothing.
        if (lobby_ui_snapshot.offer.state != LOBBY_OFFER_REFUSED_LATE)
            add(LOBBY_ITEM_ACCEPT), add(LOBBY_ITEM_DECLINE);
        break;
    case LOBBY_CARD_RANKED:
        add(LOBBY_ITEM_SEARCH_NOW), add(LOBBY_ITEM_WAIT_IN_TRAINING);
        break;
    case LOBBY_CARD_PLAYER:
        add_player_card();
        break;
    case LOBBY_CARD_MESSAGE:
        add(LOBBY_ITEM_MESSAGE_OK);
        break;
    case LOBBY_CARD_CREATE_ROOM:
        for (int i = 0; i < 8; i++)
            add(LOBBY_ITEM_ROOM_SETTING, i);
        break;
    case LOBBY_CARD_RANKS:
        add(LOBBY_ITEM_CLOSE);
        break;
    case LOBBY_CARD_RANKED_RESULTS:
        add(LOBBY_ITEM_SEARCH_AGAIN), add(LOBBY_ITEM_LEAVE_RANKED);
        break;
    case LOBBY_CARD_FIND_PLAYER: {
        // The name field holds place 0, so found player i sits at place i + 1.
        add(LOBBY_ITEM_FIND_NAME);
        const int n = clamp_count(lobby_ui_snapshot.found.count, LOBBY_FOUND_MAX);
        for (int i = 0; i < n; i++)
            add(LOBBY_ITEM_FOUND, i);
        break;
    }
    default: // 5 and 29: no items
        break;
    }
}

// The menu's view of the room, from the snapshot.
void fill_room_view(void) {
    const LobbyRoom& room = lobby_ui_snapshot.room;
    // Names past this count are not cleared from the menu's array, so a reader has to stop at
    // member_count.
    const int n = clamp_count(room.member_count, LOBBY_ROOM_MEMBERS_MAX);
    for (int i = 0; i < n; i++)
        snprintf(online_menu.members[i], ONLINE_NAME_SIZE, "%s", room.members[i]);
    online_menu.member_count = n;
    online_menu.room_set_running = room.set_running;
    // The host's room edit: the settings rows shown in place of the room's players.
    online_menu.room_edit =
        online_menu.lobby_state == LOBBY_PAGE_ROOM && lobby_ui.room_settings_shown && lobby_is_room_host();
}

// Stores the answers once per rebuild in lobby_ui. They are as old as the last
// lobby_build_card_items, so a change in the room needs a rebuild to show up here.
void refresh_answers(void) {
    const char* own = lobby_ui_snapshot.own_name;
    lobby_ui.host = lobby_is_room_host();
    lobby_ui.own_ready = lobby_is_ready_name(&lobby_ui_snapshot.room, own);
    lobby_ui.ready_offered = lobby_can_offer_ready();
    lobby_ui.watch_offered = lobby_can_offer_watch();
    lobby_ui.skip_offered = lobby_can_skip_turn();
    const int seat = lobby_own_seat_index();
    lobby_ui.not_a_member = seat < 0;
    // The same test guards the R key in lobby_room_keys; the two have to change together or the
    // offer and the key would disagree.
    lobby_ui.spectate_offered = !(lobby_ui_snapshot.room.set_running && (seat == 0 || seat == 1));
}

} // namespace

// Tells whether the card's subject can be moved back in the queue, which takes a member who has
// somebody behind.
int lobby_card_offers_pass_turn(void) {
    if (!lobby_is_room_host()) return 0;
    const LobbyRoom& room = lobby_ui_snapshot.room;
    const int n = clamp_count(room.member_count, LOBBY_ROOM_MEMBERS_MAX);
    int p = -1;
    for (int i = 0; i < n && p < 0; i++)
        if (strcmp(room.members[i], lobby_ui.subject) == 0) p = i;
    if (p < 0 || !lobby_ui.subject[0]) return 0; // a watcher has no turn to pass
    // Members 0 and 1 are playing, so the queue starts at 2. Of 4 members, member 2 can pass
    // because 3 is behind, while member 3 is last and cannot.
    if (room.set_running) return p >= 2 && p + 1 < n;
    // With no set running the first two count as one front pair, so either can pass once a third
    // member waits: p of 0 or 1 gives 2 < n. Further back, p of 2 needs at least 4 members.
    return (p > 1 ? p : 1) + 1 < n;
}

OnlineCardItem* lobby_build_card_items(void) {
    // The message line belongs to the page state it was shown on.
    if (lobby_ui.message_page_state != online_menu.lobby_state) {
        lobby_ui.message[0] = 0;
        lobby_ui.message_page_state = -1;
    }
    fill_room_view();
    // The adders append, so the count has to be zero first or the new rows would follow the old
    // ones.
    online_menu.item_count = 0;
    // The sorts come before the lists, because the adders walk the order arrays and their counts.
    lobby_sort_people();
    lobby_sort_rooms();
    lobby_sort_players();
    const int card = online_menu.card;
    // A card's rows replace the page's rows. Values outside the range, and the report card, get
    // the list of the page underneath.
    if (card >= LOBBY_CARD_INVITATION && card <= LOBBY_CARD_REPLAYS && card != LOBBY_CARD_REPORT)
        add_card(card);
    else
        add_page();
    refresh_answers();
    // Gives the last row built, or null when the card or page has none.
    return online_menu.item_count > 0 ? &online_menu.items[online_menu.item_count - 1] : nullptr;
}

namespace {

// error is what lobby_error_text returns for the code: 1 for a failure and 0 for plain news such
// as a new friend.
struct ErrorText {
    const char* code;
    const char* text;
    int error;
};

// Codes are compared whole. A text may hold one %s at most, since put_argument fills just the
// first, and the English wording is itself what menu_translate is given.
constexpr ErrorText ERROR_TEXTS[] = {
    {"name_taken", "That Username is taken.", 1},
    {"bad_name", "A Username is 1 to 15 letters, digits, - or _.", 1},
    {"build", "A different version of the game.", 1},
    {"room_full", "The room is full.", 1},
    {"password", "Wrong password.", 1},
    {"no_room", "That room is gone.", 1},
    {"busy", "Busy, or not taking invitations.", 1},
    {"not_host", "Only the host can do that.", 1},
    {"gone", "Not online any more.", 1},
    {"no_server", "Can't establish a connection to the Global Lobby", 1},
    {"restarting", "The server is restarting. Try again in a moment.", 1},
    {"lost", "The connection was lost.", 1},
    {"refused", "%s refused.", 0},
    {"kicked", "%s sent you out of the room.", 1},
    {"passed", "%s made you pass your turn.", 0},
    {"invite_gone", "The invitation is no longer open.", 1},
    {"slow_down", "Too many tries. Wait a minute and try again.", 1},
    {"no_account", "Account Name doesn't exist.", 1},
    {"wrong_code", "Recovery Code is incorrect.", 1},
    {"locked", "Your account is locked: use your Recovery Code in Forgot your password?", 1},
    {"bad_login", "An Account Name is 1 to 15 letters, digits, - or _.", 1},
    {"login_taken", "That Account Name is taken.", 1},
    {"too_soon", "You can change your username once a day.", 1},
    {"in_room", "Leave the room first.", 1},
    {"elsewhere", "Signed in from another PC.", 1},
    {"session", "Please sign in again.", 1},
    {"renamed", "Your username is now %s.", 0},
    {"friend_added", "%s is now your friend.", 0},
    {"friends_full", "Your friends list is full.", 1},
    {"their_full", "%s's friends list is full.", 1},
};

// Copies a text from the lobby as plain text: never a format, control characters as '?'.
void copy_plain(char* out, size_t size, const char* text) {
    // The size must be at least 1 for the closing zero. The test on n + 1 keeps that byte free: a
    // size of 4 turns "hello" into "hel". A null text gives an empty result.
    size_t n = 0;
    // The cast to unsigned keeps bytes from 0x80 up, as in UTF-8 text, from counting as negative
    // and turning into question marks.
    for (const char* c = text ? text : ""; *c && n + 1 < size; c++)
        out[n++] = (unsigned char)*c < 0x20 ? '?' : *c;
    out[n] = 0;
}

// The translated text with the lobby's argument put, as plain text, where its one %s stands.
void put_argument(char* out, size_t size, const char* format, const char* argument) {
    // The argument is cleaned and cut to this buffer first, so control characters in a name do not
    // reach the message line.
    char plain[LOBBY_MESSAGE_SIZE];
    copy_plain(plain, sizeof plain, argument);
    const char* at = strstr(format, "%s");
    if (!at) {
        // Printed through "%s", so a percent sign in the translation comes out as it stands.
        snprintf(out, size, "%s", format);
        return;
    }
    // The text is joined from three parts and neither it nor the argument is used as a format. For
    // "Your username is now %s." and Ann, 21 characters come first, then Ann, then the full stop
    // after the marker.
    snprintf(out, size, "%.*s%s%s", (int)(at - format), format, plain, at + 2);
}

} // namespace

// Writes the text for a code and returns 1 for an error or 0 for news. With no buffer it writes
// nothing and returns 1.
int lobby_error_text(const char* code, const char* argument, char* out, size_t size) {
    if (!out || size == 0) return 1;
    // A null code becomes an empty one, which matches no entry and ends as an empty text with 1.
    code = code ? code : "";
    if (strcmp(code, "wrong") == 0) {
        // The tries left come from the snapshot, not from the argument. 1 has its own singular
        // wording, 3 goes into the plural text, and 0 or less gives the short text with no count.
        const int tries = lobby_ui_snapshot.error_number;
        if (tries == 1)
            snprintf(out, size, "%s",
                     menu_translate("Password is incorrect, you have 1 more try until you're locked and will "
                                    "have to use your recovery code."));
        else if (tries <= 0)
            snprintf(out, size, "%s", menu_translate("Password is incorrect."));
        else
            snprintf(
                out, size,
                menu_translate("Password is incorrect, you have %d more tries until you're locked and will "
                               "have to use your recovery code."),
                tries);
        return 1;
    }
    if (strcmp(code, "bad_password") == 0) {
        // The translation is the format here, so it has to keep both %d markers, lowest length
        // first.
        snprintf(out, size, menu_translate("A Password is %d to %d characters."), 4, 22);
        return 1;
    }
    for (const ErrorText& e : ERROR_TEXTS) {
        if (strcmp(code, e.code) != 0) continue;
        put_argument(out, size, menu_translate(e.text), argument);
        return e.error;
    }
    // A code outside the table is shown as it came, as plain text, so the player still sees
    // something, and it counts as an error.
    copy_plain(out, size, code);
    return 1;
}
