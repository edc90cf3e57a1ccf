#pragma once
// The lobby logic's entries the menus' online glue calls. Main thread.
#include "online/online_menu.h"

// Shows a notice (the message card on the lobby and room cards, a banner elsewhere) with the
// back sound.
void lobby_page_notice(const char* text);
// Carries out an online action by its item (111 skips the turn).
void lobby_page_action(const OnlineCardItem* action);
// The own name's place in the room's member list, -1 when absent.
int lobby_own_seat_index(void);
