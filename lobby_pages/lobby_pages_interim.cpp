// Interim: the online test mode's switches (lobby_pages_interim.h), all off.
#include "lobby_pages/lobby_pages_interim.h"

DemoTestSwitches demo_test_switches;
