// Interim: the lobby logic's entries of other areas that are not built yet, with least
// behaviour.
#include <stdio.h>

#include "online/lobby_ui.h"
#include "shell/log.h"

// ---- Matchmaking and the page update's stand-ins.

// The replays card's per-frame step: nothing while the card is not built.
void lobby_replays_card_update(void) {}

// Signing in with the kept session: only told.
void lobby_session_resume(void) {
    log_line("online: signing in with the kept session");
}

// The player card for a name: opened at once.
void lobby_open_player_card(const char* name) {
    snprintf(lobby_ui.subject, sizeof lobby_ui.subject, "%s", name ? name : "");
    lobby_ui.relation = lobby_friend_relation(lobby_ui.subject);
    lobby_card_open(21, 0);
}
