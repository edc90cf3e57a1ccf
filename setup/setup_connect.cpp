// The set-up's routines in the pages' tables (lobby_pages_hooks, menus_hooks).
#include "setup/setup_connect.h"

#include "lobby_pages/lobby_pages_hooks.h"
#include "menus/menus_hooks.h"
#include "setup/setup.h"

void setup_connect(void) {
    lobby_pages_hooks.setup_start_updater = setup_start_updater;
    lobby_pages_hooks.setup_load_beside_program = setup_load_beside_program;

    menus_hooks.setup_start_updater = setup_start_updater;
}
