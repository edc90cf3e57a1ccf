// The room latency check, the order of the lobby's players and the online test's placeholder
// names (lobby_pages/lobby_ui.h).
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include "lobby_pages/lobby_ui.h"
#include "menus/menu_state.h"
#include "menus/menu_translate.h"
#include "online/lobby_state.h"

int lobby_room_latency_ok(int limit_ms, const char* player, int own) {
    if (limit_ms == 0) return 1;
    const int latency = lobby_person_latency(player ? player : "");
    if (latency >= 0 && latency <= limit_ms) return 1;
    char text[160];
    // A negative latency means not measured, and it refuses too, with a text of its own.
    if (latency < 0) {
        snprintf(text, sizeof text, "%s", menu_translate("Latency not measured yet. Try again in a moment."));
    } else {
        const char* format = menu_translate(own ? "Your latency to %s is over this room's limit."
                                                : "%s's latency is over this room's limit.");
        // The translated format holds exactly one %s; a name is only ever its argument.
        const char* at = strstr(format, "%s");
        // The part before %s, the name and the part after it are joined by hand: for "%s's
        // latency" the head is 0 characters long. Without a %s the whole text is taken and the
        // name left out.
        const int head = at ? (int)(at - format) : (int)strlen(format);
        snprintf(text, sizeof text, "%.*s%s%s", head, format, at ? (player ? player : "") : "",
                 at ? at + 2 : "");
    }
    char cut[160];
    menu_copy_text(cut, 159, text);
    lobby_show_card_message(cut);
    return 0;
}

// The qsort order: lower status first, then for statuses 1 to 6 lower latency, then the name
// without regard to case. An unmeasured latency counts as a huge one, so 90, -1 and 40 sort as 40,
// 90, -1.
int lobby_compare_players(const void* a, const void* b) {
    const LobbyFriend& x = lobby_ui_snapshot.friends[*(const int32_t*)a];
    const LobbyFriend& y = lobby_ui_snapshot.friends[*(const int32_t*)b];
    if (x.status != y.status) return x.status < y.status ? -1 : 1;
    if (x.status >= 1 && x.status <= 6) {
        const int64_t lx = x.latency < 0 ? 0x40000000 : x.latency,
                      ly = y.latency < 0 ? 0x40000000 : y.latency;
        if (lx != ly) return lx < ly ? -1 : 1;
    }
    return strcasecmp(x.name, y.name);
}

void lobby_sort_players(void) {
    int n = lobby_ui_snapshot.friend_count;
    n = n < 0 ? 0 : n > LOBBY_FRIENDS_MAX ? LOBBY_FRIENDS_MAX : n;
    // The order starts as 0, 1, 2 and so on, and the comparison looks each index up in the
    // snapshot. It has to be sorted again once the snapshot's friends change.
    for (int i = 0; i < n; i++)
        lobby_ui.friend_order[i] = i;
    qsort(lobby_ui.friend_order, (size_t)n, sizeof lobby_ui.friend_order[0], lobby_compare_players);
    lobby_ui.friend_order_count = n;
}

int lobby_test_sets_left(void) {
    return lobby_ui.sets_played < 1;
}

namespace {

constexpr int PLACEHOLDERS = 64;
struct Placeholder {
    char name[LOBBY_NAME_SIZE];
    char shown[LOBBY_NAME_SIZE];
};
Placeholder g_placeholders[PLACEHOLDERS];
int g_placeholder_count;

} // namespace

// Works in place: a name met before gets its earlier placeholder, a new one is entered in the
// table. An empty name stays empty, and once the table is full a new name is left as it is.
void lobby_placeholder_name(char* name, int size) {
    if (!name || size <= 0 || !name[0]) return;
    for (int i = 0; i < g_placeholder_count; i++) {
        if (strncmp(g_placeholders[i].name, name, LOBBY_NAME_SIZE - 1) == 0) {
            snprintf(name, (size_t)size, "%s", g_placeholders[i].shown);
            return;
        }
    }
    if (g_placeholder_count >= PLACEHOLDERS) return;
    Placeholder& p = g_placeholders[g_placeholder_count];
    snprintf(p.name, sizeof p.name, "%s", name);
    // The first name gets the full run of the widest letter; later ones end in their two-digit
    // number, which keeps them apart: the second name ends in 01.
    if (g_placeholder_count == 0)
        snprintf(p.shown, sizeof p.shown, "WWWWWWWWWWWWWWW");
    else
        snprintf(p.shown, sizeof p.shown, "WWWWWWWWWWWWW%02d", g_placeholder_count % 100);
    g_placeholder_count++;
    snprintf(name, (size_t)size, "%s", p.shown);
}

void lobby_fill_placeholder_names(char* name) {
    // The table restarts here, and the caller's name goes first so that it takes the placeholder
    // without a number. With no such name the first non-empty field after it does.
    g_placeholder_count = 0;
    LobbyState& s = lobby_ui_snapshot;
    auto mask = [](char* field) { lobby_placeholder_name(field, LOBBY_NAME_SIZE); };
    if (name) mask(name);
    mask(s.own_name);
    for (LobbyPerson& p : s.people)
        mask(p.name);
    for (LobbyRoomRow& r : s.rooms)
        mask(r.name);
    mask(s.room.name);
    for (auto& n : s.room.members)
        mask(n);
    for (auto& n : s.room.watchers)
        mask(n);
    for (auto& n : s.room.ready)
        mask(n);
    for (auto& n : s.room.delay_names)
        mask(n);
    mask(s.invitation.inviter);
    for (LobbyFriend& f : s.friends)
        mask(f.name);
    mask(s.friend_asker);
    // The cards' own subjects, so that a player card still finds its row in the lists.
    mask(lobby_ui.subject);
    mask(lobby_ui.friend_request_name);
    mask(lobby_replays_card.subject);
    mask(s.offer.opponent);
    mask(s.stats.name);
    for (LobbyStatsCacheEntry& e : s.stats_cache)
        mask(e.name);
    mask(s.set_result.winner);
    for (LobbyRankingEntry& e : s.ranking.entries)
        mask(e.name);
    for (LobbyFoundEntry& e : s.found.entries)
        mask(e.name);
    // The typed fields at their widest: the two passwords, the room code and the find name.
    snprintf(lobby_ui.join_password, sizeof lobby_ui.join_password, "8888");
    snprintf(lobby_ui.room_password, sizeof lobby_ui.room_password, "8888");
    snprintf(lobby_ui.room_code, sizeof lobby_ui.room_code, "WWWW");
    // An empty find field stays empty, so that the page can still be seen with nothing typed.
    if (lobby_ui.find_name[0]) snprintf(lobby_ui.find_name, sizeof lobby_ui.find_name, "WWWWWWWWWWWWWWW");
}
