// Interim: the lobby pages' and the matchmaking's stand-ins until their own code lands.
#include "online/online_interim.h"
#include "online/online_words.h"

#include <stdio.h>
#include <string.h>

#include "online/lobby.h"
#include "online/lobby_page.h"
#include "online/online_menu.h"

NetsetInterim netset_interim = {};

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
OnlineMenuInterim online_menu_interim = {-1, 0, ""};

void lobby_page_scroll_into_view(int) {}
void lobby_field_step(int direction) {
    online_menu_interim.field_steps += direction;
}
