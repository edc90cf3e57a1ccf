// Interim: the least of the lobby logic's entries that other areas build, until they land.
#include "online/lobby_ui.h"

// The online test mode's test-log switch: off, as in every normal run.
int32_t demo_test_log;
