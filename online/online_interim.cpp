// Interim: the lobby pages' and the matchmaking's stand-ins until their own code lands.
#include "online/online_interim.h"
#include "online/online_words.h"

#include <stdio.h>
#include <string.h>

#include "online/lobby.h"
#include "online/lobby_page.h"
#include "online/online_menu.h"

NetsetInterim netset_interim = {};

static void set_told(const char* call) {
    if (netset_interim.trace) netset_interim.trace(call);
}

// ---- The online set's switch words (online/online_words.h): what the set code will write;
// tests set them.
int32_t online_arcade_select;
int32_t online_kept_side = -1;
int32_t online_match;
int32_t online_reselect;
int32_t online_set_over;

// ---- The menus' calls of the online pages and the lobby.
#include <stdio.h>

#include "online/online_menu.h"

OnlineMenuState online_menu;
OnlineMenuInterim online_menu_interim = {0, 0, -1, 0, ""};

uint32_t lobby_page_on_buttons(uint32_t buttons) {
    online_menu_interim.last_buttons = buttons;
    set_told("lobby_page_on_buttons");
    return online_menu_interim.buttons_answer;
}
void lobby_page_scroll_into_view(int) {}
void lobby_field_step(int direction) {
    online_menu_interim.field_steps += direction;
}

// ---- The lobby logic's calls of the menus' online glue: recorded.
#include "online/lobby_logic.h"

LobbyCallsInterim lobby_calls_interim;

void lobby_page_notice(const char* text) {
    lobby_calls_interim.notices++;
    snprintf(lobby_calls_interim.last_notice, sizeof lobby_calls_interim.last_notice, "%s", text ? text : "");
    set_told("lobby_page_notice");
}
void lobby_page_action(const OnlineCardItem* action) {
    lobby_calls_interim.actions++;
    lobby_calls_interim.last_action = action ? action->kind : -1;
    set_told("lobby_page_action");
}

