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

void lobby_events_over_training(void) {
    set_told("lobby_events_over_training");
}
void lobby_page_open(void) {
    online_menu.page_open = 1;
    set_told("lobby_page_open");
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
OnlineMenuInterim online_menu_interim = {0, -1, 0, "", 0, 0, nullptr};

void lobby_page_update(void) {
    online_menu_interim.updates++;
    if (online_menu_interim.fade_step) online_menu_interim.fade_step();
}
void lobby_page_scroll_into_view(int) {}
void lobby_field_step(int direction) {
    online_menu_interim.field_steps += direction;
}
void lobby_training_stop_search(void) {
    online_menu.searching = 0;
    online_menu_interim.stop_searches++;
    set_told("lobby_training_stop_search");
}
void lobby_training_back_to_lobby(void) {
    online_menu_interim.back_to_lobby++;
    set_told("lobby_training_back_to_lobby");
}

// ---- The matchmaking state the HUD's notices read: none.
TrainingMatchState training_match_state;
