// The lobby pages' dispatch: the page body drawn for each page state and the cards drawn over
// it, each handed to its drawer.
#include "lobby_pages/lobby_account.h"
#include "lobby_pages/lobby_cards.h"
#include "lobby_pages/lobby_draw.h"
#include "lobby_pages/lobby_header.h"
#include "lobby_pages/lobby_home.h"
#include "lobby_pages/lobby_pages.h"
#include "lobby_pages/lobby_widgets.h"
#include "ui/ui_list.h"

void lobbypage_draw_page_body(void) {
    const LobbyPageView* v = lobbypage_frame.view;
    switch (v->page_state) {
    case LOBBY_PAGE_SIGN_IN:
    case LOBBY_PAGE_CREATE_ACCOUNT:
    case LOBBY_PAGE_FORGOT_PASSWORD:
        lobbypage_account_form();
        break;
    case LOBBY_PAGE_CONNECTING: {
        // The connecting card fades in over 150 ms from 300 ms after the page state changed.
        if (v->card == LOBBY_CARD_UPDATE) break;
        const uint64_t changed = lobbypage_frame_record.state_changed_ms;
        const double t = changed ? lobbypage_fade(changed + 300, 150) : 1;
        if (changed && lobbypage_frame.now < changed + 300) lobbypage_animate();
        if (t <= 0 || (changed && lobbypage_frame.now < changed + 300)) break;
        ui_list_set_opacity(lobbypage_frame.list, lobbypage_frame.opacity * t);
        lobbypage_connecting();
        ui_list_set_opacity(lobbypage_frame.list, lobbypage_frame.opacity);
        break;
    }
    case LOBBY_PAGE_HOME:
        lobbypage_home_page();
        break;
    case LOBBY_PAGE_ROOM:
        lobbypage_room_page();
        break;
    default:
        break;
    }
    lobbypage_focus();
    // A card over the game has no page behind it, so no header.
    if (v->page_state != LOBBY_PAGE_OVER_GAME) lobbypage_header("ONLINE", v->page_state == LOBBY_PAGE_ROOM);
}

void lobbypage_draw_cards(void) {
    lobbypage_cards();
}
