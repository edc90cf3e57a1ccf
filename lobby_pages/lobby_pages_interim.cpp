// Interim: the online test mode's steps, at rest (no test switch is on).
#include "lobby_pages/lobby_pages_interim.h"

void demo_auto_player(void) {}
void demo_command_file(void) {}
