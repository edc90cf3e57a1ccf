// The online test mode's routines in the lobby pages' table (lobby_testmode_hooks).
#include "online/test_mode/testmode_connect.h"

#include "lobby_pages/lobby_testmode_hooks.h"
#include "online/test_mode/testmode.h"

void testmode_connect(void) {
    lobby_testmode_hooks.testmode_auto_player = testmode_auto_player;
    lobby_testmode_hooks.testmode_command_file = testmode_command_file;
    lobby_testmode_hooks.testmode_form = testmode_form;
    lobby_testmode_hooks.testmode_player_name = testmode_player_name;
    lobby_testmode_hooks.testmode_test_log = &testmode_switches.test_log;
}
