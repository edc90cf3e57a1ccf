// The menus' routines in the lower libraries' tables (replays_hooks, training_game_hooks).
#include "menus/menus_connect.h"

#include "game/training/training_game.h"
#include "replays/replays_hooks.h"
#include "menus/menu.h"
#include "menus/menu_draw.h"
#include "menus/menu_game.h"
#include "menus/menu_lobby.h"
#include "menus/menu_pages.h"
#include "menus/menu_replays.h"
#include "menus/menu_shell.h"
#include "menus/menu_state.h"
#include "menus/menu_text.h"
#include "menus/report.h"

void menus_connect(void) {
    replays_hooks.menu_viewer_buttons = menu_viewer_buttons;

    training_game_hooks.menu_cmdlist_build = menu_cmdlist_build;
}
