// The online test mode's made-up page contents: the account pages and the lobby screens.
#include <stdio.h>
#include <string.h>

#include "lobby_pages/lobby_pages.h"
#include "menus/menu_pages.h"
#include "menus/menu_state.h"
#include "online/lobby_udp.h"
#include "lobby_pages/lobby_ui.h"
#include "online/test_mode/testmode.h"
#include "base/log.h"

namespace {

constexpr const char MADE_UP_PASSWORD[] = "lanterns42";
constexpr const char MADE_UP_RECOVERY_CODE[] = "H3TW-9PLC-6ZRN";
constexpr const char OWN_NAME[] = "Quillfern";
constexpr const char OWN_LOGIN[] = "quillfern";

// The ten friends: their statuses and latencies (-1 unknown), and the room of those in one.
struct MadeUpFriend {
    const char* name;
    int32_t status, latency, room;
};
// Both later loops and the cases of testmode_lobby_screen use these rows by position: row 0 is the
// friend request's asker and row 1 the friend to remove. A room number is the position in ROOMS
// plus one, 0 for no room: Tessaly's 3 is ROOMS[2], which she hosts.
constexpr MadeUpFriend FRIENDS[10] = {
    {"Marrowby", LOBBY_FRIEND_ASKS, 70, 0},     {"Quillet", LOBBY_FRIEND_FREE, 93, 0},
    {"Tessaly", LOBBY_FRIEND_ROOM, 23, 3},      {"Brindlecap", LOBBY_FRIEND_ROOM, 101, 4},
    {"Oakhurst", LOBBY_FRIEND_PLAYING, 95, 0},  {"Fennimore", LOBBY_FRIEND_DND, 102, 0},
    {"Ruskin", LOBBY_FRIEND_SENT, -1, 0},       {"Penhallow", LOBBY_FRIEND_OFFLINE, -1, 0},
    {"Idrisander", LOBBY_FRIEND_RANKED, 88, 0}, {"Cobblewit", LOBBY_FRIEND_SEEK, 99, 0},
};
// The position decides a person's status in testmode_lobby_screen, so a reordering changes who is
// busy. Some are also used by name: Corvina and Dunmore as room members, Elsewick as watcher,
// Jessamine as opponent, Larkspur for a stats card.
constexpr const char* PEOPLE[15] = {"Ashgrove",   "Bellwether", "Corvina",   "Dunmore",   "Elsewick",
                                    "Farrowdale", "Gilcrest",   "Hobbleton", "Inkwell",   "Jessamine",
                                    "Kettering",  "Larkspur",   "Moorcroft", "Nettlebed", "Orrin"};
// The six rooms: host, game type, first-to, size, members in, password, latency limit, code.
struct MadeUpRoom {
    const char* host;
    int32_t game_type, first_to, size, members, locked, latency;
    const char* code;
};
constexpr MadeUpRoom ROOMS[6] = {
    {"Ashgrove", 0, 2, 2, 1, 0, 0, "PQ4M"},    {"Bellwether", 1, 3, 4, 2, 1, 50, "ZK7R"},
    {"Tessaly", 2, 5, 8, 4, 0, 100, "HW2N"},   {"Brindlecap", 0, 0, 3, 3, 1, 0, "TD9X"},
    {"Kettering", 1, 10, 6, 2, 0, 50, "MB3C"}, {"Nettlebed", 2, 1, 2, 2, 0, 100, "FV8L"},
};

// Cuts a text that is too long to size - 1 characters and still ends it with a null. The text must
// not lie inside out, as snprintf does not allow overlapping buffers.
void put(char* out, size_t size, const char* text) {
    snprintf(out, size, "%s", text);
}

// The menu on the online page with nothing fading and nothing focused.
void open_online_page(void) {
    lobby_drop_focus();
    menu_open(MENU_PAGE_ONLINE);
    menu_state.ctx_online_pages = 1;
    menu_state.leave_fade = 0;
    lobby_white_fade.state = 0;
    online_menu.page_open = 1;
    online_menu.card = LOBBY_CARD_NONE;
    online_menu.selection = 0;
}

// The page update takes a new snapshot only when the lobby's change counter moves: the made-up
// one stays while no lobby speaks.
void keep_made_up_snapshot(void) {
    // Call this after the snapshot is filled: the seen values are copied from the snapshot's own
    // counters, so a counter changed afterwards would no longer match and would look like news
    // from the lobby.
    LobbyUpdateState& u = lobby_update;
    u.started = 1;
    u.changes_seen = lobby_changes();
    const LobbyState& s = lobby_ui_snapshot;
    u.set_messages_seen = s.set_messages;
    u.offer_end_seen = s.offer_end_count;
    u.recovery_seen = s.recovery_count;
    u.notice_seen = s.notice_count;
    u.found_seen = s.found.serial;
}

// Searches the items as they stand, so the card has to be open first. The first item of that kind
// wins; with none, the selection stays as it was.
void select_kind(int kind) {
    for (int i = 0; i < online_menu.item_count; i++)
        if (online_menu.items[i].kind == kind) {
            online_menu.selection = i;
            return;
        }
}

// Appends one row to the people, with figures derived from n so that rows differ but repeat from
// run to run. For n = 11: 117 matches, 85 counted, 3 disconnects and rank 1 + 55 % 48 = 8. The
// rank stays within 1 to 48, and counted stays below matches.
void add_person(LobbyState& s, const char* name, const char* status, int32_t latency, int32_t room,
                int32_t n) {
    // A full list drops the person silently, so the array is never overrun.
    if (s.people_count >= LOBBY_PEOPLE_MAX) return;
    LobbyPerson& p = s.people[s.people_count++];
    put(p.name, sizeof p.name, name);
    put(p.status, sizeof p.status, status);
    p.latency = latency;
    p.room = room;
    p.matches = 40 + 7 * n;
    p.counted = 30 + 5 * n;
    p.disconnects = n % 4;
    p.rank = 1 + (5 * n) % 48;
}

// The room the player is in: their own (host) or a friend's, 4 members and one watcher.
void fill_room(LobbyState& s, int own) {
    // ROOMS[0] goes with id 1 and ROOMS[2] with id 3, following the rule that an id is the
    // position plus one. Keep the index here and the id below in step.
    const MadeUpRoom& r = ROOMS[own ? 0 : 2];
    LobbyRoom& room = s.room;
    room.id = own ? 1 : 3;
    // The name has to be written before the members array is built, because members[0] points at
    // this buffer and not at a copy.
    put(room.name, sizeof room.name, own ? OWN_NAME : r.host);
    room.settings = {r.game_type, r.first_to, 8, 0, 0, r.latency, 0};
    put(room.code, sizeof room.code, r.code);
    const char* members[4] = {room.name, own ? "Quillet" : OWN_NAME, "Corvina", "Dunmore"};
    room.member_count = 4;
    for (int i = 0; i < 4; i++)
        put(room.members[i], sizeof room.members[i], members[i]);
    room.watcher_count = 1;
    put(room.watchers[0], sizeof room.watchers[0], "Elsewick");
    // Finds the room's row by id, which holds only while the rows are in table order. So this runs
    // after the room loop has filled them and before the lists are sorted. In the player's own
    // room the row's host name changes from Ashgrove to the player's.
    LobbyRoomRow& row = s.rooms[room.id - 1];
    put(row.name, sizeof row.name, room.name);
    // These replace the table's figures so that the list agrees with the room shown: ROOMS[0] has
    // a size of 2, too small for four members.
    row.members_in = 4;
    row.room_size = 8;
    // The same four names may already stand in the people list with another status, such as
    // Corvina as "free". They are matched by exact name; the watcher is not among them and keeps
    // her status.
    for (int i = 0; i < s.people_count; i++)
        for (int m = 0; m < 4; m++)
            if (strcmp(s.people[i].name, members[m]) == 0) {
                put(s.people[i].status, sizeof s.people[i].status, "room");
                s.people[i].room = room.id;
            }
}

} // namespace

// Shows one of ten account pages: the variant picks a row of PAGES, the snapshot and the typed
// fields are filled, then the page state, the card and the selection are set in that order. Any
// other variant leaves everything as it was.
void testmode_account_page(int variant) {
    // Page state, card and selection by variant.
    static const int8_t PAGES[10][3] = {
        {LOBBY_PAGE_SIGN_IN, LOBBY_CARD_NONE, 0},         {LOBBY_PAGE_CREATE_ACCOUNT, LOBBY_CARD_NONE, 3},
        {LOBBY_PAGE_FORGOT_PASSWORD, LOBBY_CARD_NONE, 1}, {LOBBY_PAGE_HOME, LOBBY_CARD_ACCOUNT, 0},
        {LOBBY_PAGE_HOME, LOBBY_CARD_RENAME, 0},          {LOBBY_PAGE_HOME, LOBBY_CARD_RECOVERY_PASSWORD, 0},
        {LOBBY_PAGE_HOME, LOBBY_CARD_RECOVERY_CODE, 0},   {LOBBY_PAGE_HOME, LOBBY_CARD_DELETE_ACCOUNT, 0},
        {LOBBY_PAGE_SIGN_IN, LOBBY_CARD_NONE, 1},         {LOBBY_PAGE_SIGN_IN, LOBBY_CARD_NONE, 1}};
    if (variant < 0 || variant > 9) return;
    const int state = PAGES[variant][0], card = PAGES[variant][1], selection = PAGES[variant][2];
    open_online_page();
    LobbyState& s = lobby_ui_snapshot;
    // s refers to the shared snapshot, so this clears it in place and nothing of an earlier screen
    // remains.
    s = LobbyState{};
    s.connection = state == LOBBY_PAGE_HOME ? LOBBY_IN : LOBBY_OFF;
    s.error_number = variant == 8 ? 3 : -1;
    put(s.own_name, sizeof s.own_name, OWN_NAME);
    put(s.login, sizeof s.login, OWN_LOGIN);
    put(s.recovery_code, sizeof s.recovery_code, MADE_UP_RECOVERY_CODE);
    // UINT64_MAX is a time the clock never reaches, so on variant 3 the next rename stays out of
    // reach; 0 has already passed.
    s.rename_allowed_at = variant == 3 ? UINT64_MAX : 0;
    LobbyUiState& u = lobby_ui;
    put(u.login, sizeof u.login, OWN_LOGIN);
    put(u.display_name, sizeof u.display_name, OWN_NAME);
    put(u.password, sizeof u.password, variant == 9 ? "xxxxxxxxxxxxxxxxxxxxxx" : MADE_UP_PASSWORD);
    put(u.password_again, sizeof u.password_again, MADE_UP_PASSWORD);
    put(u.recovery_code, sizeof u.recovery_code, MADE_UP_RECOVERY_CODE);
    // Clears any older message first, since variant 8 puts its own in below.
    u.message[0] = 0;
    u.message_page_state = -1;
    if (variant == 8) {
        char text[LOBBY_MESSAGE_SIZE];
        lobby_error_text("wrong", "", text, sizeof text);
        lobby_page_state_set(state, 0);
        lobby_show_message(text, 1);
    } else {
        lobby_page_state_set(state, 0);
    }
    if (card) lobby_card_open(card, selection);
    // The item count is that of the page or card just opened, so this comes after both. A
    // selection beyond it falls back to the first row: 3 needs at least four items.
    online_menu.selection = selection < online_menu.item_count ? selection : 0;
    menu_state.selection = online_menu.selection; // the open menu's row is the one drawn
    if (variant == 7) lobby_focus_field(u.password, LOBBY_PASSWORD_SIZE, 1);
    if (variant == 9) lobby_focus_item_field(1);
    if (testmode_switches.long_names) lobby_fill_placeholder_names(nullptr);
    keep_made_up_snapshot();
    menu_state.redraw = 1;
}

// Shows one of the lobby screens 0 to 25 in stages: the lists of people, friends and rooms, then
// the room, search or offer that the screen needs, then sorting, the page state and tab, and last
// the card on top. The order matters, as each stage reads what earlier ones wrote.
void testmode_lobby_screen(int screen) {
    if (screen < 0 || screen > 25) return;
    // Read once, so that the search's start, the offer's deadline and its first sighting all count
    // from the same moment.
    const uint64_t now = lobby_clock_ms();
    open_online_page();
    LobbyState& s = lobby_ui_snapshot;
    s = LobbyState{};
    s.connection = screen == 14 ? LOBBY_CONNECTING : LOBBY_IN;
    s.error_number = -1;
    put(s.own_name, sizeof s.own_name, OWN_NAME);
    put(s.login, sizeof s.login, OWN_LOGIN);
    add_person(s, OWN_NAME, "free", 0, 0, 0);
    // The friends, and those not sent or offline as people too.
    static const char* const PERSON_STATUS[] = {"free", "free", "room", "playing", "ranked",
                                                "seek", "dnd",  "sent", "offline"};
    s.friend_count = 10;
    for (int i = 0; i < 10; i++) {
        const MadeUpFriend& f = FRIENDS[i];
        LobbyFriend& row = s.friends[i];
        put(row.name, sizeof row.name, f.name);
        row.status = f.status;
        row.latency = f.latency;
        row.room = f.room;
        row.matches = 20 + 3 * i;
        row.counted = 15 + 2 * i;
        row.disconnects = i % 3;
        row.rank = 3 + 4 * i;
        // The status is used as an index into PERSON_STATUS, whose order must therefore follow the
        // values of the LOBBY_FRIEND_ constants. A friend who is offline or has only been sent a
        // request gets no row among the people.
        if (f.status != LOBBY_FRIEND_SENT && f.status != LOBBY_FRIEND_OFFLINE)
            add_person(s, f.name, PERSON_STATUS[f.status], f.latency, f.room, i + 1);
    }
    static const char* const TURN[3] = {"room", "playing", "ranked"};
    for (int i = 0; i < 15; i++) {
        // The first test that fits wins. Position 7 is always "dnd"; 10 to 14 become room,
        // playing, ranked, room, playing. From screen 15 on, positions 1 and 4 are "seek", while 7
        // would fit too but is already taken.
        const char* status = i == 7                       ? "dnd"
                             : i >= 10                    ? TURN[(i - 10) % 3]
                             : screen >= 15 && i % 3 == 1 ? "seek"
                                                          : "free";
        // Those with status "room", Kettering and Nettlebed, are both put in room 5, which the
        // table gives two members. The numbers from 11 on follow the player's 0 and the friends' 1
        // to 10.
        add_person(s, PEOPLE[i], status, 104 + 3 * i, strcmp(status, "room") == 0 ? 5 : 0, 11 + i);
    }
    s.room_count = 6;
    for (int i = 0; i < 6; i++) {
        const MadeUpRoom& r = ROOMS[i];
        LobbyRoomRow& row = s.rooms[i];
        row.id = i + 1;
        put(row.name, sizeof row.name, r.host);
        row.game_type = r.game_type;
        row.first_to = r.first_to;
        row.room_size = r.size;
        row.members_in = r.members;
        row.access = r.locked;
        row.latency_allowed = r.latency;
        put(row.code, sizeof row.code, r.code);
    }
    s.own_stats_known = 1;
    s.own_stats[0] = 64, s.own_stats[1] = 58, s.own_stats[2] = 2;
    s.rank.known = 1;
    s.rank.rank = 13;
    s.rank.up_points = 40, s.rank.down_points = 60;
    const int own_room = screen == 2 || screen == 4 || screen == 8 || screen == 13;
    const int friend_room = screen == 5 || screen == 6;
    // Needs the people and the room rows in place, because it changes entries in both.
    if (own_room || friend_room) fill_room(s, own_room);
    // Matchmaking: the search, and the offer.
    const int searching =
        screen == 15 || screen == 16 || screen == 17 || screen == 19 || screen == 21 || screen == 25;
    if (searching) {
        s.seeking = 1;
        // The search seems to have run for 12 seconds. The times are unsigned, so a clock at 5000
        // ms gives 0 here instead of wrapping round to a huge value.
        s.seeking_since = now > 12000 ? now - 12000 : 0;
    }
    // Assigned on every call, so that showing another screen after 25 turns it off again.
    training_match_state.card_over_game = screen == 25;
    lobby_ui.search_started = s.seeking_since;
    // Screen 24 is the one offer without a running search: it is a rematch. Screens 19 and 21 are
    // the reverse, a search with no offer.
    const int offer = (screen >= 15 && screen <= 17) || screen == 24 || screen == 25;
    if (offer) {
        LobbyOffer& o = s.offer;
        o.id = 500 + screen;
        put(o.opponent, sizeof o.opponent, screen == 24 ? "Quillet" : "Jessamine");
        o.latency = screen == 16 || screen == 24 ? 23 : 74;
        // Milliseconds left from now: 5.5 seconds on the accepted offer of screen 16, 16.5 on the
        // rematch and 8.5 on the others.
        o.deadline = now + (screen == 16 ? 5500 : screen == 24 ? 16500 : 8500);
        o.state = screen == 16 ? LOBBY_OFFER_ACCEPTED : LOBBY_OFFER_OFFERED;
        o.rematch = screen == 24;
        o.opponent_rank = 12;
        lobby_ui.offer_first_seen = now;
    }
    if (screen == 22 || screen == 23) {
        LobbyStats& st = s.stats;
        put(st.name, sizeof st.name, screen == 22 ? "Oakhurst" : "Larkspur");
        st.matches = 212, st.counted = 190, st.disconnects = 4, st.rank = 21;
        put(lobby_ui.subject, sizeof lobby_ui.subject, st.name);
    }
    lobby_sort_people();
    lobby_sort_rooms();
    lobby_sort_players();
    lobby_ui.room_settings_shown = 0;
    const int state = screen == 14              ? LOBBY_PAGE_CONNECTING
                      : screen == 25            ? LOBBY_PAGE_OVER_GAME
                      : own_room || friend_room ? LOBBY_PAGE_ROOM
                                                : LOBBY_PAGE_HOME;
    lobby_page_state_set(state, 0);
    // Screens 0 to 2 and 11 get tab 2, the friends' tab, screen 19 gets tab 1 and the rest tab 0.
    // The items are built only after the page state and the tab are set.
    online_menu.tab = screen <= 2 || screen == 11 ? 2 : screen == 19 ? 1 : 0;
    lobby_ui.friends_tab = online_menu.tab == 2;
    lobby_build_card_items();
    online_menu.selection = 0;
    switch (screen) {
    case 3:
        put(s.friend_asker, sizeof s.friend_asker, FRIENDS[0].name);
        put(lobby_ui.friend_request_name, sizeof lobby_ui.friend_request_name, FRIENDS[0].name);
        lobby_card_open(LOBBY_CARD_FRIEND_REQUEST, 0);
        break;
    case 4:
    case 5:
    case 8:
        put(lobby_ui.subject, sizeof lobby_ui.subject, "Corvina");
        // Worked out from the subject, so the name must be written first. On screens 4 and 5 the
        // row is then looked up by kind, after the card is open.
        lobby_ui.relation = lobby_friend_relation(lobby_ui.subject);
        lobby_card_open(screen == 8 ? LOBBY_CARD_KICK : LOBBY_CARD_MEMBER, 0);
        if (screen != 8) select_kind(LOBBY_ITEM_FRIEND_ACTION);
        break;
    case 6:
        break;
    case 7:
        // Room 3 is the one Tessaly hosts, which matches the inviter's name.
        s.invitation.room_id = 3;
        put(s.invitation.inviter, sizeof s.invitation.inviter, "Tessaly");
        lobby_card_open(LOBBY_CARD_INVITATION, 0);
        break;
    case 9:
        lobby_card_open(LOBBY_CARD_LEAVE_ROOM, 0);
        break;
    case 10:
        put(lobby_ui.join_password, sizeof lobby_ui.join_password, "4817");
        put(lobby_ui.subject, sizeof lobby_ui.subject, ROOMS[1].host);
        lobby_card_open(LOBBY_CARD_JOIN_PASSWORD, 0);
        break;
    case 11:
        put(lobby_ui.subject, sizeof lobby_ui.subject, FRIENDS[1].name);
        lobby_card_open(LOBBY_CARD_REMOVE_FRIEND, 0);
        break;
    case 12:
        // Three characters, where the codes in ROOMS have four: a code still being typed.
        put(lobby_ui.room_code, sizeof lobby_ui.room_code, "K7Q");
        lobby_card_open(LOBBY_CARD_ROOM_CODE, 0);
        break;
    case 13:
        // The items were already built with the settings hidden, so they are built again before
        // the eighth row is selected, if there is one.
        lobby_ui.room_settings_shown = 1;
        lobby_build_card_items();
        online_menu.selection = 7 < online_menu.item_count ? 7 : 0;
        lobby_focus_field(lobby_ui.room_password, LOBBY_NAME_SIZE, 1);
        break;
    case 20:
        lobby_card_open(LOBBY_CARD_RANKED, 0);
        break;
    case 21:
        lobby_card_open(LOBBY_CARD_STOP_SEARCHING, 0);
        break;
    case 22:
    case 23:
        lobby_card_open(LOBBY_CARD_PLAYER, 0);
        break;
    default:
        // Reached by the screens without a case of their own: 15, 16, 17, 24 and 25 open the offer
        // card, the others stay a plain page.
        if (offer) lobby_card_open(LOBBY_CARD_OFFER, 0);
        break;
    }
    if (testmode_switches.long_names) lobby_fill_placeholder_names(nullptr);
    keep_made_up_snapshot();
    menu_state.selection = online_menu.selection; // the open menu's row is the one drawn
    menu_state.redraw = 1;
}

// Shows the asked page or screen once and returns 1; returns 0 when nothing was asked for (both
// numbers negative) or it was shown before. If both are given, the account page wins and the lobby
// screen is not shown.
int testmode_show_asked(void) {
    if (testmode_state.shown || (testmode_switches.screen < 0 && testmode_switches.account_variant < 0))
        return 0;
    testmode_state.shown = 1;
    if (testmode_switches.account_variant >= 0) {
        log_line("online test: the account page %d shown", int(testmode_switches.account_variant));
        testmode_account_page(testmode_switches.account_variant);
    } else {
        log_line("online test: the lobby screen %d shown", int(testmode_switches.screen));
        testmode_lobby_screen(testmode_switches.screen);
    }
    return 1;
}
