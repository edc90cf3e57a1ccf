// The lobby's lists in the pages' order, and the answers about the player's place in the room.
#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include "lobby_pages/lobby_ui.h"
#include "online/lobby_udp.h"
#include "online/netset.h"

// Shared by all the online pages. Zeroed at the start, so no field has the focus and neither the
// ready hold nor the watch request is active.
LobbyUiState lobby_ui = {};

namespace {

constexpr int64_t UNMEASURED = 1 << 30; // an unknown latency sorts after every measured one
constexpr uint32_t READY_HOLD_MS = 1000;
constexpr uint32_t WATCH_ASK_MS = 5000;

// The counts come from the snapshot and bound loops over fixed arrays: -3 becomes 0, and a count
// above max becomes max.
int clamp_count(int32_t count, int max) {
    return count < 0 ? 0 : count > max ? max : count;
}

int64_t sort_latency(int64_t latency) {
    return latency < 0 ? UNMEASURED : latency;
}

// Only the low 32 bits, which wrap after about 49.7 days. The times handed to
// lobby_ready_hold_start and lobby_watch_asked must come from this same clock.
uint32_t now_tick(void) {
    return (uint32_t)lobby_clock_ms();
}

} // namespace

// The lower group is listed first: 0 the player, 1 seeking, 2 free, 3 in a room or a match, 4 any
// other status.
int lobby_person_group(const LobbyPerson* row) {
    if (strcmp(row->name, lobby_ui_snapshot.own_name) == 0) return 0;
    const char* s = row->status;
    if (strcmp(s, "seek") == 0) return 1;
    if (strcmp(s, "free") == 0) return 2;
    if (strcmp(s, "room") == 0 || strcmp(s, "playing") == 0 || strcmp(s, "ranked") == 0) return 3;
    return 4;
}

// The arguments point to indices into the snapshot's people, not to the people themselves. Group
// decides first, then latency, then the name without regard to case: someone seeking at 80 ms
// comes before someone free at 20 ms, because group 1 beats group 2.
int lobby_person_compare(const void* a, const void* b) {
    const LobbyPerson& x = lobby_ui_snapshot.people[*(const int32_t*)a];
    const LobbyPerson& y = lobby_ui_snapshot.people[*(const int32_t*)b];
    const int gx = lobby_person_group(&x), gy = lobby_person_group(&y);
    if (gx != gy) return gx < gy ? -1 : 1;
    const int64_t lx = sort_latency(x.latency), ly = sort_latency(y.latency);
    if (lx != ly) return lx < ly ? -1 : 1;
    return strcasecmp(x.name, y.name);
}

// Only the indices are sorted and the snapshot stays as it is, so the order has to be rebuilt
// whenever a new snapshot replaces the people.
void lobby_sort_people(void) {
    const int n = clamp_count(lobby_ui_snapshot.people_count, LOBBY_PEOPLE_MAX);
    for (int i = 0; i < n; i++)
        lobby_ui.people_order[i] = i;
    qsort(lobby_ui.people_order, (size_t)n, sizeof lobby_ui.people_order[0], lobby_person_compare);
    lobby_ui.people_order_count = n;
}

// The match is exact, case included. The result points into the snapshot and must not be kept
// across the next one.
const LobbyPerson* lobby_find_person(const char* name) {
    if (!name) return nullptr;
    const int n = clamp_count(lobby_ui_snapshot.people_count, LOBBY_PEOPLE_MAX);
    for (int i = 0; i < n; i++)
        if (strcmp(lobby_ui_snapshot.people[i].name, name) == 0) return &lobby_ui_snapshot.people[i];
    return nullptr;
}

// A room carries its host's name, which is how its latency is found. The player's own room gets
// -2, below any measured latency, so it leads the list.
int lobby_room_sort_key(const LobbyRoomRow* room) {
    if (strcmp(room->name, lobby_ui_snapshot.own_name) == 0) return -2;
    const LobbyPerson* host = lobby_find_person(room->name);
    return host ? host->latency : -1;
}

int lobby_room_compare(const void* a, const void* b) {
    const LobbyRoomRow& x = lobby_ui_snapshot.rooms[*(const int32_t*)a];
    const LobbyRoomRow& y = lobby_ui_snapshot.rooms[*(const int32_t*)b];
    // A key of -1 (the host not listed, or not measured) goes last.
    const int kx = lobby_room_sort_key(&x), ky = lobby_room_sort_key(&y);
    // Only -1 is replaced, so keys of -2, 35 and -1 sort as own room, measured room, unknown room.
    const int64_t sx = kx == -1 ? UNMEASURED : kx, sy = ky == -1 ? UNMEASURED : ky;
    if (sx != sy) return sx < sy ? -1 : 1;
    // qsort promises no order for equal elements; the id keeps rooms of equal latency from
    // changing places between sorts.
    if (x.id != y.id) return x.id < y.id ? -1 : 1;
    return 0;
}

void lobby_sort_rooms(void) {
    const int n = clamp_count(lobby_ui_snapshot.room_count, LOBBY_ROOMS_MAX);
    for (int i = 0; i < n; i++)
        lobby_ui.room_order[i] = i;
    qsort(lobby_ui.room_order, (size_t)n, sizeof lobby_ui.room_order[0], lobby_room_compare);
    lobby_ui.room_order_count = n;
}

// An id of 0 stands for no room and is never looked up. The result indexes the snapshot's rooms,
// not room_order.
int lobby_room_index(int32_t id) {
    if (id == 0) return -1;
    const int n = clamp_count(lobby_ui_snapshot.room_count, LOBBY_ROOMS_MAX);
    for (int i = 0; i < n; i++)
        if (lobby_ui_snapshot.rooms[i].id == id) return i;
    return -1;
}

// Reads the menu's view of the room's member list, which lobby_build_card_items fills from
// the snapshot.
int lobby_own_seat_index(void) {
    const int n = clamp_count(online_menu.member_count, ONLINE_MEMBERS);
    for (int i = 0; i < n; i++)
        if (strcmp(online_menu.members[i], lobby_ui_snapshot.own_name) == 0) return i;
    return -1;
}

// The id is tested first because the name means nothing without a room.
int lobby_is_room_host(void) {
    return lobby_ui_snapshot.room.id != 0 &&
           strcmp(lobby_ui_snapshot.room.name, lobby_ui_snapshot.own_name) == 0;
}

// Gives 0 for no entry, 1 for a request the player sent, 3 for one waiting for the player's
// answer, and 2 for any other status.
int lobby_friend_relation(const char* name) {
    if (!name) return 0;
    const int n = clamp_count(lobby_ui_snapshot.friend_count, LOBBY_FRIENDS_MAX);
    for (int i = 0; i < n; i++) {
        const LobbyFriend& f = lobby_ui_snapshot.friends[i];
        if (strcmp(f.name, name) != 0) continue;
        if (f.status == LOBBY_FRIEND_SENT) return 1;
        if (f.status == LOBBY_FRIEND_ASKS) return 3;
        return 2;
    }
    return 0;
}

int lobby_is_ready_name(const LobbyRoom* room, const char* name) {
    // An empty name is turned away before the loop, since it would compare equal to an empty slot
    // of the ready list.
    if (!room || !name || !name[0]) return 0;
    for (int i = 0; i < LOBBY_ROOM_READY_MAX; i++)
        if (strcmp(room->ready[i], name) == 0) return 1;
    return 0;
}

// Holds back the ready item for READY_HOLD_MS; lobby_can_offer_ready ends the hold itself when it
// is next asked after that time.
void lobby_ready_hold_start(uint32_t now) {
    lobby_ui.ready_hold = 1;
    lobby_ui.ready_hold_from = now;
}

void lobby_watch_asked(uint32_t now) {
    lobby_ui.watch_asked = 1;
    lobby_ui.watch_asked_at = now;
}

// Ready is for the first two seats only, with at least two members and no set running. The host
// does not get it while the room's settings are shown.
int lobby_can_offer_ready(void) {
    const LobbyRoom& room = lobby_ui_snapshot.room;
    // Unsigned differences hold across the tick's wrap.
    if (lobby_ui.ready_hold && (uint32_t)(now_tick() - lobby_ui.ready_hold_from) >= READY_HOLD_MS)
        lobby_ui.ready_hold = 0;
    const int seat = lobby_own_seat_index();
    if (seat != 0 && seat != 1) return 0;
    if (room.set_running || room.member_count < 2 || lobby_ui.ready_hold || room.no_ready) return 0;
    return !(lobby_is_room_host() && lobby_ui.room_settings_shown);
}

// The counterpart of lobby_can_offer_ready, for everyone outside seats 0 and 1, including a player
// not found in the member list (-1). A request hides the item for WATCH_ASK_MS, or until the set
// ends or watching begins.
int lobby_can_offer_watch(void) {
    const LobbyRoom& room = lobby_ui_snapshot.room;
    const int watching = netset_is_watching();
    if (lobby_ui.watch_asked &&
        ((uint32_t)(now_tick() - lobby_ui.watch_asked_at) >= WATCH_ASK_MS || !room.set_running || watching))
        lobby_ui.watch_asked = 0;
    const int seat = lobby_own_seat_index();
    // Exactly 1 is needed here, while lobby_can_offer_ready refuses any nonzero set_running;
    // another nonzero value therefore offers neither.
    return room.set_running == 1 && seat != 0 && seat != 1 && !watching && !lobby_ui.watch_asked;
}
