// The lobby pages' dispatch: the page body drawn for each page state and the cards drawn over
// it, each handed to its drawer.
#include "lobby_pages/lobby_cards.h"
#include "lobby_pages/lobby_draw.h"
#include "lobby_pages/lobby_pages.h"
#include "lobby_pages/lobby_widgets.h"

void lobbypage_draw_page_body(void) {
    const LobbyPageView* v = lobbypage_frame.view;
    switch (v->page_state) {
    default:
        break;
    }
    lobbypage_focus();
}

void lobbypage_draw_cards(void) {
    lobbypage_cards();
}
