// A player's replays card (LOBBY_CARD_REPLAYS) drawn through the REPLAYS page's list drawer: the
// lobby's rows as the drawer's entries, the player's name as its title, the card's note as its
// message line. The rows and the keys are the lobby logic's (lobby_ui_replays.cpp).
#include <stdio.h>

#include "lobby_pages/lobby_cards.h"
#include "lobby_pages/lobby_page_view.h"
#include "lobby_pages/lobby_ui.h"
#include "replays/replay_page.h"

namespace {

// The rows as the drawer reads them, made again every frame from the card's rows.
ReplayListEntry g_entries[LOBBY_REPLAY_ROWS_MAX];

} // namespace

void lobbypage_replays_card(UiDrawList* list, double x, double y, double width, double height,
                            const LobbyPageView* v) {
    const LobbyReplaysCard& c = lobby_replays_card;
    const int n = c.row_count < 0                       ? 0
                  : c.row_count > LOBBY_REPLAY_ROWS_MAX ? LOBBY_REPLAY_ROWS_MAX
                                                        : c.row_count;
    for (int i = 0; i < n; i++) {
        const LobbyReplayRow& r = c.rows[i];
        ReplayListEntry& e = g_entries[i];
        snprintf(e.path, sizeof e.path, "%s", r.file_name);
        e.head = r.head;
        e.shown = r.result_shown;
        e.saved = r.saved;
        e.head_read = r.valid;
    }
    ReplayListView view = {};
    view.entries = g_entries;
    view.count = n;
    view.selection = c.selected;
    view.first_visible = c.first_shown;
    view.english = !v->japanese;
    view.title = c.subject;
    view.message = c.note;
    view.key_cap = v->key_cap;
    view.list_coming = !c.complete && n == 0;
    replay_page_frame(list, x, y, width, height, &view, nullptr, nullptr, nullptr);
}
