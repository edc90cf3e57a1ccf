// The online test mode's concept pictures: a made-up lobby of its own (152 people, 20 rooms,
// friends, a room of six) and the 35 page states drawn from it, each into a draw list of the
// asked size and handed to the caller's capture. Nothing here speaks to a lobby.
#include <stdio.h>
#include <string.h>

#include "lobby_pages/lobby_pages.h"
#include "menus/menu_pages.h"
#include "menus/menu_state.h"
#include "online/lobby_test.h"
#include "online/lobby_udp.h"
#include "lobby_pages/lobby_ui.h"
#include "online/test_mode/testmode.h"
#include "online/online_menu.h"
#include "base/log.h"
#include "ui/ui_draw_list.h"
#include "ui/ui_letters.h"
#include "ui/ui_list.h"
#include "ui/ui_shapes.h"

namespace {

// Fills one made-up lobby, then draws each entry of PICTURES from a fresh copy of it.
// testmode_concept_pictures sets the clocks first, because show works out its times from the lobby
// clock; show then writes the picture's state into the shared lobby and menu records, and the page
// code draws from those. Each picture is drawn for four frames and only the last reaches capture.
// The contents come from index arithmetic and fixed tables, with no random source, so a changed
// constant moves the same names and numbers in every run.
constexpr const char OWN_NAME[] = "Tollivane";
constexpr const char OWN_LOGIN[] = "tollivane";
constexpr const char MADE_UP_PASSWORD[] = "lanterns42";
constexpr const char MADE_UP_RECOVERY_CODE[] = "H3TW-9PLC-6ZRN";
// Ids count from 1 and rows from 0, so this room is s.rooms[2].
constexpr int ROOM_OF_SIX = 3; // the id of the room the room pages show

// Made-up names: a first part and an ending, 16 x 10 of them.
constexpr const char* NAME_STARTS[16] = {"Amber", "Birch",  "Cinder", "Dusk", "Ember",   "Fern",
                                         "Gale",  "Hollow", "Ivy",    "Juni", "Kestrel", "Loam",
                                         "Mossy", "Nettle", "Oriel",  "Pike"};
constexpr const char* NAME_ENDS[10] = {"wick", "ford", "vale",  "mere",  "by",
                                       "ton",  "holt", "stead", "croft", "ley"};

// The people's statuses, repeating.
constexpr const char* STATUSES[10] = {"free", "free", "room", "free", "room",
                                      "room", "dnd",  "free", "room", "room"};

// The room settings' values the rooms take in turn.
constexpr int32_t FIRST_TOS[6] = {1, 2, 3, 5, 7, 10};
constexpr int32_t LATENCY_LIMITS[3] = {100, 50, 0};

// The friends: a person's index (or -1 for one who is not listed) and a status each.
struct ConceptFriend {
    // Counts the made-up people from 0. The own row comes first in s.people, so person 4 is
    // s.people[5].
    int32_t person;
    int32_t status;
};
// The free, room and dnd entries agree with what STATUSES gives the same person (person 6 is
// "dnd", person 2 "room"), so a change to one table needs a look at the other.
constexpr ConceptFriend FRIENDS[12] = {
    {4, LOBBY_FRIEND_ASKS},    {0, LOBBY_FRIEND_FREE},  {2, LOBBY_FRIEND_ROOM},  {5, LOBBY_FRIEND_ROOM},
    {9, LOBBY_FRIEND_PLAYING}, {6, LOBBY_FRIEND_DND},   {-1, LOBBY_FRIEND_SENT}, {-1, LOBBY_FRIEND_OFFLINE},
    {11, LOBBY_FRIEND_RANKED}, {13, LOBBY_FRIEND_SEEK}, {17, LOBBY_FRIEND_FREE}, {-1, LOBBY_FRIEND_OFFLINE},
};

// Filled once per run and only copied from afterwards, so what a card writes into the snapshot
// does not reach the next picture.
LobbyState g_lobby; // the made-up state each picture starts from

// The concept pictures' own clock: each picture's frames are drawn at moments it sets, so that
// every animation has come to rest, the same in every run.
uint64_t g_now;
uint64_t concept_now(void) {
    return g_now;
}
// Moves the clock instead of waiting, so a sleep through this clock takes no real time.
void concept_sleep(unsigned ms) {
    g_now += ms;
}
const LobbyClock CONCEPT_CLOCK = {concept_now, concept_sleep};

// Cuts text that is too long and still ends it with a zero. The "%s" keeps a percent sign in the
// text from being read as a format.
void put(char* out, size_t size, const char* text) {
    snprintf(out, size, "%s", text);
}

// The start changes with every index and the ending with every 16th: 20 gives start 4 and ending
// 1, "Emberford". Names are unique from 0 to 159, and 160 begins again at "Amberwick".
void concept_name(int i, char* out, size_t size) {
    snprintf(out, size, "%s%s", NAME_STARTS[i % 16], NAME_ENDS[(i / 16) % 10]);
}

// The state of one picture: the made-up lobby, where the player is and what is open.
struct ConceptState {
    int32_t page;      // LobbyPageState
    int32_t card;      // LobbyCard
    int32_t tab;       // 0 rooms, 1 players, 2 friends, 3 ranking
    int32_t in_room;   // 0 none, 1 a guest of the room of six, 2 its host
    int32_t settings;  // the room page shows its settings
    int32_t searching; // matchmaking searches
    // Not used by show: the drawing loop puts it into the page view after the view is filled.
    int32_t restart;   // seconds until the lobby restarts, 0 none
};

// The 35 pictures, in their numbers' order.
constexpr ConceptState PICTURES[TESTMODE_CONCEPT_PICTURES] = {
    {LOBBY_PAGE_HOME, LOBBY_CARD_NONE, 0, 0, 0, 0, 0},
    {LOBBY_PAGE_HOME, LOBBY_CARD_NONE, 1, 0, 0, 0, 0},
    {LOBBY_PAGE_HOME, LOBBY_CARD_NONE, 2, 0, 0, 0, 0},
    {LOBBY_PAGE_HOME, LOBBY_CARD_NONE, 3, 0, 0, 0, 0},
    {LOBBY_PAGE_HOME, LOBBY_CARD_NONE, 0, 0, 0, 1, 0},
    {LOBBY_PAGE_HOME, LOBBY_CARD_NONE, 0, 0, 0, 0, 45},
    {LOBBY_PAGE_ROOM, LOBBY_CARD_NONE, 0, 1, 0, 0, 0},
    {LOBBY_PAGE_ROOM, LOBBY_CARD_NONE, 0, 2, 1, 0, 0},
    {LOBBY_PAGE_ROOM, LOBBY_CARD_NONE, 0, 2, 0, 0, 0},
    {LOBBY_PAGE_ROOM, LOBBY_CARD_NONE, 1, 1, 0, 0, 0},
    {LOBBY_PAGE_HOME, LOBBY_CARD_INVITATION, 0, 0, 0, 0, 0},
    {LOBBY_PAGE_HOME, LOBBY_CARD_JOIN_PASSWORD, 0, 0, 0, 0, 0},
    {LOBBY_PAGE_ROOM, LOBBY_CARD_KICK, 0, 2, 0, 0, 0},
    {LOBBY_PAGE_ROOM, LOBBY_CARD_LEAVE_ROOM, 0, 2, 0, 0, 0},
    {LOBBY_PAGE_ROOM, LOBBY_CARD_MEMBER, 0, 1, 0, 0, 0},
    {LOBBY_PAGE_ROOM, LOBBY_CARD_INPUT_DELAY, 0, 1, 0, 0, 0},
    {LOBBY_PAGE_HOME, LOBBY_CARD_ACCOUNT, 0, 0, 0, 0, 0},
    {LOBBY_PAGE_HOME, LOBBY_CARD_RENAME, 0, 0, 0, 0, 0},
    {LOBBY_PAGE_HOME, LOBBY_CARD_RECOVERY_CODE, 0, 0, 0, 0, 0},
    {LOBBY_PAGE_HOME, LOBBY_CARD_DELETE_ACCOUNT, 0, 0, 0, 0, 0},
    {LOBBY_PAGE_HOME, LOBBY_CARD_ROOM_CODE, 0, 0, 0, 0, 0},
    {LOBBY_PAGE_HOME, LOBBY_CARD_FRIEND_REQUEST, 2, 0, 0, 0, 0},
    {LOBBY_PAGE_HOME, LOBBY_CARD_OFFER, 0, 0, 0, 1, 0},
    {LOBBY_PAGE_HOME, LOBBY_CARD_RANKED, 0, 0, 0, 0, 0},
    {LOBBY_PAGE_HOME, LOBBY_CARD_PLAYER, 1, 0, 0, 0, 0},
    {LOBBY_PAGE_HOME, LOBBY_CARD_MESSAGE, 0, 0, 0, 0, 0},
    {LOBBY_PAGE_HOME, LOBBY_CARD_CREATE_ROOM, 0, 0, 0, 0, 0},
    {LOBBY_PAGE_HOME, LOBBY_CARD_SERVER_RESTART, 0, 0, 0, 0, 30},
    {LOBBY_PAGE_HOME, LOBBY_CARD_RANKED_RESULTS, 0, 0, 0, 0, 0},
    {LOBBY_PAGE_HOME, LOBBY_CARD_FIND_PLAYER, 0, 0, 0, 0, 0},
    {LOBBY_PAGE_ROOM, LOBBY_CARD_SET_STARTING, 0, 1, 0, 0, 0},
    {LOBBY_PAGE_SIGN_IN, LOBBY_CARD_NONE, 0, 0, 0, 0, 0},
    {LOBBY_PAGE_CREATE_ACCOUNT, LOBBY_CARD_NONE, 0, 0, 0, 0, 0},
    {LOBBY_PAGE_FORGOT_PASSWORD, LOBBY_CARD_NONE, 0, 0, 0, 0, 0},
    {LOBBY_PAGE_CONNECTING, LOBBY_CARD_NONE, 0, 0, 0, 0, 0},
};

// The room of six: a guest's view (hosted by the first room person) or the player's own.
void fill_room(LobbyState& s, int host) {
    // The player and the person listed as the room's host take the first two places, in an order
    // set by host. The other four members are people 30, 35, 40 and 45.
    LobbyRoom& room = s.room;
    room = LobbyRoom{};
    room.id = ROOM_OF_SIX;
    const LobbyRoomRow& row = s.rooms[ROOM_OF_SIX - 1];
    put(room.name, sizeof room.name, host ? OWN_NAME : row.name);
    room.settings = {row.game_type, row.first_to, 8, 0, 0, row.latency_allowed, 0};
    put(room.code, sizeof room.code, row.code);
    room.member_count = 6;
    put(room.members[0], sizeof room.members[0], room.name);
    put(room.members[1], sizeof room.members[1], host ? row.name : OWN_NAME);
    for (int i = 2; i < 6; i++)
        concept_name(20 + 5 * i, room.members[i], sizeof room.members[i]);
    room.watcher_count = 2;
    concept_name(61, room.watchers[0], sizeof room.watchers[0]);
    concept_name(75, room.watchers[1], sizeof room.watchers[1]);
    room.ready_count = 1;
    put(room.ready[0], sizeof room.ready[0], room.members[0]);
    // This is the same row that the reference row reads, so its name may be replaced only now,
    // after the member list has taken the old one.
    LobbyRoomRow& listed = s.rooms[ROOM_OF_SIX - 1];
    put(listed.name, sizeof listed.name, room.name);
    listed.members_in = 6;
    // The lobby gave this row a size of 2 + 2 % 7 = 4, too small for six members; 8 also agrees
    // with the room's settings above.
    listed.room_size = 8;
}

// One picture's state put into the lobby logic's records, as the pages read them.
void show(const ConceptState& p, int number) {
    const uint64_t now = lobby_clock_ms();
    LobbyState& s = lobby_ui_snapshot;
    s = g_lobby;
    // Relies on the order of the page states: those from LOBBY_PAGE_HOME on count as signed in,
    // the forms before it as off. Connecting is tested first, so its own place in the order does
    // not matter.
    s.connection = p.page == LOBBY_PAGE_CONNECTING ? LOBBY_CONNECTING
                   : p.page >= LOBBY_PAGE_HOME     ? LOBBY_IN
                                                   : LOBBY_OFF;
    if (p.in_room) fill_room(s, p.in_room == 2);
    if (p.searching) {
        s.seeking = 1;
        // The captured frame is drawn 2000 ms after this moment, so the search is 14 seconds old
        // in the picture.
        s.seeking_since = now - 12000;
    }
    lobby_ui.search_started = s.seeking_since;
    LobbyUiState& u = lobby_ui;
    u.message[0] = 0;
    u.message_page_state = -1;
    u.room_settings_shown = 0;
    put(u.login, sizeof u.login, OWN_LOGIN);
    put(u.display_name, sizeof u.display_name, OWN_NAME);
    put(u.password, sizeof u.password, MADE_UP_PASSWORD);
    put(u.password_again, sizeof u.password_again, MADE_UP_PASSWORD);
    lobby_drop_focus();
    lobby_page_state_set(p.page, 0);
    // The tab and the settings panel are set after the page state, so the picture's values stand
    // whatever that call leaves behind.
    online_menu.tab = p.tab;
    u.friends_tab = p.tab == 2;
    u.room_settings_shown = p.settings;
    // The sorts and the card items take no arguments and work on the shared records, so the
    // snapshot, the room and the tab must be in place first.
    lobby_sort_people();
    lobby_sort_rooms();
    lobby_sort_players();
    lobby_build_card_items();
    switch (p.card) {
    case LOBBY_CARD_INVITATION:
        s.invitation.room_id = ROOM_OF_SIX;
        put(s.invitation.inviter, sizeof s.invitation.inviter, s.rooms[ROOM_OF_SIX - 1].name);
        break;
    case LOBBY_CARD_JOIN_PASSWORD:
        put(u.subject, sizeof u.subject, s.rooms[1].name);
        put(u.join_password, sizeof u.join_password, "5183");
        break;
    case LOBBY_CARD_KICK:
    case LOBBY_CARD_MEMBER:
        // Places 0 and 1 hold the player and the listed host in either order, so place 2 is
        // somebody else in both views.
        put(u.subject, sizeof u.subject, s.room.members[2]);
        u.relation = lobby_friend_relation(u.subject);
        break;
    case LOBBY_CARD_INPUT_DELAY:
        u.input_delay = 2;
        break;
    case LOBBY_CARD_ROOM_CODE:
        put(u.room_code, sizeof u.room_code, "KQ7");
        break;
    case LOBBY_CARD_FRIEND_REQUEST:
        put(s.friend_asker, sizeof s.friend_asker, s.friends[0].name);
        put(u.friend_request_name, sizeof u.friend_request_name, s.friends[0].name);
        break;
    case LOBBY_CARD_OFFER: {
        LobbyOffer& o = s.offer;
        o.id = 900 + number;
        put(o.opponent, sizeof o.opponent, s.people[8].name);
        o.latency = s.people[8].latency;
        // By the captured frame, 2000 ms on, 6500 ms of the offer are left and it was first seen
        // 3500 ms ago.
        o.deadline = now + 8500;
        o.state = LOBBY_OFFER_OFFERED;
        o.opponent_rank = 17;
        u.offer_first_seen = now - 1500;
        break;
    }
    case LOBBY_CARD_PLAYER:
        put(s.stats.name, sizeof s.stats.name, s.people[12].name);
        s.stats.matches = 212, s.stats.counted = 190, s.stats.disconnects = 4, s.stats.rank = 21;
        put(u.subject, sizeof u.subject, s.stats.name);
        break;
    case LOBBY_CARD_MESSAGE:
        put(u.card_message, sizeof u.card_message, "The room is full.");
        break;
    case LOBBY_CARD_RANKED_RESULTS: {
        LobbySetResult& r = s.set_result;
        r.known = 1;
        r.number = 2;
        r.score[0] = 2, r.score[1] = 1;
        r.winner_rank = 14;
        put(r.winner, sizeof r.winner, OWN_NAME);
        s.rank_change = {1, 13, 80, 20, 14, 10, 90, 31, 1};
        break;
    }
    case LOBBY_CARD_FIND_PLAYER:
        put(u.find_name, sizeof u.find_name, "Fern");
        put(s.found.query, sizeof s.found.query, "Fern");
        s.found.count = 3;
        for (int i = 0; i < 3; i++) {
            // Steps of 16 keep the start and change the ending, so all three names match the
            // query: Fernwick, Fernford and Fernvale, with ranks 6, 15 and 24.
            concept_name(5 + 16 * i, s.found.entries[i].name, sizeof s.found.entries[i].name);
            s.found.entries[i].rank = 6 + 9 * i;
        }
        s.found.serial = 1;
        u.results_shown = 1;
        break;
    case LOBBY_CARD_CREATE_ROOM:
        u.new_room = LobbyRoomSettings{0, 2, 4, 0, 0, 100, 0};
        break;
    case LOBBY_CARD_SET_STARTING:
        put(u.set_names[0], sizeof u.set_names[0], OWN_NAME);
        // Holds for a guest's view, which this card's picture uses: member 0 is then the host. In
        // the host's view both names would be the player's own.
        put(u.set_names[1], sizeof u.set_names[1], s.room.members[0]);
        u.set_first_to = s.room.settings.first_to;
        break;
    default:
        break;
    }
    // The card opens after its contents are in place. The test counts on LOBBY_CARD_NONE being
    // zero.
    if (p.card) lobby_card_open(p.card, 0);
    if (p.page == LOBBY_PAGE_SIGN_IN) {
        // The message has to come after the clearing of u.message above, which would wipe it.
        char text[LOBBY_MESSAGE_SIZE];
        lobby_error_text("wrong", "", text, sizeof text);
        lobby_show_message(text, 1);
        *lobby_selection() = 1; // at the password
    }
    if (p.page == LOBBY_PAGE_FORGOT_PASSWORD)
        put(u.recovery_code, sizeof u.recovery_code, MADE_UP_RECOVERY_CODE);
}

} // namespace

void testmode_concept_lobby(LobbyState* out) {
    LobbyState& s = *out;
    s = LobbyState{};
    s.connection = LOBBY_IN;
    s.error_number = -1;
    put(s.own_name, sizeof s.own_name, OWN_NAME);
    put(s.login, sizeof s.login, OWN_LOGIN);
    put(s.recovery_code, sizeof s.recovery_code, MADE_UP_RECOVERY_CODE);
    // The own row first, then the made-up people; those in a room share the 20 rooms in turn.
    LobbyPerson& own = s.people[0];
    put(own.name, sizeof own.name, OWN_NAME);
    put(own.status, sizeof own.status, "free");
    own.matches = 64, own.counted = 58, own.disconnects = 2, own.rank = 13;
    int in_rooms = 0;
    for (int i = 0; i < TESTMODE_CONCEPT_PEOPLE; i++) {
        LobbyPerson& p = s.people[1 + i];
        concept_name(i, p.name, sizeof p.name);
        put(p.status, sizeof p.status, STATUSES[i % 10]);
        // Gives 12 to 191 ms; person 4 gets 12 + 212 % 180 = 44. As 53 and 180 share no factor, no
        // two of the 152 people have the same latency.
        p.latency = 12 + (53 * i) % 180;
        p.wifi = i % 7 == 3;
        p.cgnat = i % 11 == 5;
        // The counter moves only for people in a room: persons 2, 4 and 5 take rooms 1, 2 and 3.
        // There are 75 of them, so each of the 20 rooms gets at least three and the search for a
        // host below finds one.
        p.room = strcmp(p.status, "room") == 0 ? 1 + in_rooms++ % TESTMODE_CONCEPT_ROOMS : 0;
        // Every ninth person, from person 4 on, has just 9 matches, of which 9 * 9 / 10 = 8 are
        // counted; the others have 30 to 429.
        p.matches = i % 9 == 4 ? 9 : 30 + (17 * i) % 400;
        p.counted = p.matches * 9 / 10;
        p.disconnects = i % 5;
        p.rank = 1 + (7 * i) % 48;
    }
    s.people_count = 1 + TESTMODE_CONCEPT_PEOPLE;
    // Each room is hosted by the first person in it.
    s.room_count = TESTMODE_CONCEPT_ROOMS;
    for (int i = 0; i < TESTMODE_CONCEPT_ROOMS; i++) {
        LobbyRoomRow& row = s.rooms[i];
        row.id = i + 1;
        // Starts after the own row and stops at the first match: room 3 is named after person 5,
        // "Fernwick".
        for (int k = 1; k < s.people_count; k++)
            if (s.people[k].room == row.id) {
                put(row.name, sizeof row.name, s.people[k].name);
                break;
            }
        row.game_type = i % 3;
        row.first_to = FIRST_TOS[i % 6];
        row.room_size = 2 + i % 7;
        // Stays between 1 and the room's size, with some rooms full: row 7 has size 2 and 1 + 7 %
        // 2 = 2 members.
        row.members_in = 1 + i % row.room_size;
        row.access = i % 4 == 1;
        row.latency_allowed = LATENCY_LIMITS[i % 3];
        static const char LETTERS[] = "ABCDEFGHJKLMNPQRSTUVWXYZ";
        for (int k = 0; k < 4; k++)
            row.code[k] = LETTERS[(i * 7 + k * 5) % 24];
        row.code[4] = 0;
    }
    s.friend_count = 12;
    int unlisted = 0; // their names follow the people's
    for (int i = 0; i < 12; i++) {
        const ConceptFriend& f = FRIENDS[i];
        LobbyFriend& row = s.friends[i];
        if (f.person >= 0) {
            const LobbyPerson& p = s.people[1 + f.person];
            put(row.name, sizeof row.name, p.name);
            row.latency = p.latency;
            row.room = p.room;
        } else {
            // Goes on from index 152, so friends who are not listed share no name with the people.
            // The three of them end at 154, below 160, where names start to repeat.
            concept_name(TESTMODE_CONCEPT_PEOPLE + unlisted++, row.name, sizeof row.name);
            row.latency = -1;
        }
        row.status = f.status;
        row.matches = 20 + 3 * i, row.counted = 15 + 2 * i, row.disconnects = i % 3, row.rank = 3 + 4 * i;
    }
    s.own_stats_known = 1;
    // The same matches, counted and disconnects as the own row above; change them together.
    s.own_stats[0] = 64, s.own_stats[1] = 58, s.own_stats[2] = 2;
    s.rank = LobbyRank{1, 13, 40, 60, 0, 0, 0};
    s.ranking.known = 1;
    s.ranking.total = s.people_count;
    s.ranking.count = 40;
    // Places count from 1, so place 17 is entry 16 of the loop below, where the own name is put.
    s.ranking.own_place = 17;
    for (int i = 0; i < 40; i++) {
        LobbyRankingEntry& e = s.ranking.entries[i];
        // As 11 and 152 share no factor, the 40 entries name 40 different people. Ranks fall from
        // 48 to 9 and points from 4000 to 2557, so the list is already in order.
        put(e.name, sizeof e.name,
            i == 16 ? OWN_NAME : s.people[1 + (11 * i) % TESTMODE_CONCEPT_PEOPLE].name);
        e.rank = 48 - i;
        e.points = 4000 - 37 * i;
    }
}

int testmode_concept_pictures(const char* folder, int width, int height,
                              const char* (*translate)(const char* english),
                              int (*capture)(UiDrawList* list, const char* path)) {
    if (!folder || !folder[0] || !capture || width <= 0 || height <= 0) return 0;
    log_line("online test: the concept pictures (%dx%d)", width, height);
    testmode_concept_lobby(&g_lobby);
    // Far enough from zero that the times show subtracts, such as 12000 ms, cannot wrap below it.
    g_now = 5000000;
    lobby_set_clock(&CONCEPT_CLOCK);
    menu_set_clock_for_tests(concept_now);
    ui_letters_frame_begin(0); // every letter made as it is asked for
    menu_open(MENU_PAGE_ONLINE);
    menu_state.ctx_online_pages = 1;
    menu_state.leave_fade = 0;
    online_menu.page_open = 1;
    lobby_white_fade = LobbyWhiteFade{0, 0, 0, 13, 0};
    // One list serves all pictures and is begun again for each frame, so capture must be done with
    // it when it returns.
    static UiDrawList list;
    int written = 0;
    for (int n = 0; n < TESTMODE_CONCEPT_PICTURES; n++) {
        const ConceptState& p = PICTURES[n];
        show(p, n + 1);
        LobbyPageView view;
        // Four frames half a second apart: every opening, slide and fade has come to rest.
        for (int frame = 0; frame < 4; frame++) {
            // The clock moves before the view is filled, so the frames fall 500, 1000, 1500 and
            // 2000 ms after show.
            g_now += 500;
            lobby_page_fill_view(&view);
            // These follow lobby_page_fill_view because they override what it filled in. Without a
            // translation the Japanese flag is cleared as well.
            view.translate = translate;
            view.japanese = translate ? view.japanese : 0;
            view.restart_seconds = p.restart;
            ui_list_begin(&list, width, height);
            // Black in place of the game's picture the pages are drawn over: the picture is opaque.
            ui_fill_rect(&list, 0, 0, width, height, ui_rgba(0, 255));
            lobbypage_draw(&list, 0, 0, width, height, &view, nullptr);
        }
        // Has room for a folder of the 255 characters the switch allows and the 21 characters of
        // the longest file name.
        char path[400];
        snprintf(path, sizeof path, "%s\\lobby_concept_%d.raw", folder, n + 1);
        // A picture that fails is logged and left out of the count, and the rest are still drawn.
        // With no return inside the loop, the clocks set above are always taken out again below.
        if (capture(&list, path))
            written++;
        else
            log_line("online test: the concept picture %d could not be written", n + 1);
    }
    lobby_set_clock(nullptr);
    menu_set_clock_for_tests(nullptr);
    ui_letters_frame_begin(1);
    log_line("online test: %d of %d concept pictures written", written, int(TESTMODE_CONCEPT_PICTURES));
    return written;
}
