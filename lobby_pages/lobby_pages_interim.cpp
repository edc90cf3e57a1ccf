// Interim: the online test mode's switches, all off, and its steps at rest.
#include "lobby_pages/lobby_pages_interim.h"

DemoTestSwitches demo_test_switches;

void demo_auto_player(void) {}
void demo_command_file(void) {}
