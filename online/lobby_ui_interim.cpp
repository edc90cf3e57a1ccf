// Interim: the lobby logic's parts that other work builds, with their final names and least
// behaviour, until they land.
#include <stdio.h>

#include "online/lobby_ui.h"

// The item actions: nothing performed.
void lobby_item_activate(const OnlineCardItem*) {}

// The player card for a name: opened at once.
void lobby_open_player_card(const char* name) {
    snprintf(lobby_ui.subject, sizeof lobby_ui.subject, "%s", name ? name : "");
    lobby_ui.relation = lobby_friend_relation(lobby_ui.subject);
    lobby_card_open(21, 0);
}
