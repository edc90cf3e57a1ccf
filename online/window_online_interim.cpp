// Interim: the online set's frame moments, recorded for the tests of the clock.
#include "online/window_online_interim.h"

WindowOnlineInterim window_online_interim;
