// Interim: what is left of the replays' stand-ins (the record the tests still set), and the
// page request word the game's menu sets.
#include "replays/replay.h"
#include "replays/replays_interim.h"

ReplaysInterim replays_interim = {};
int32_t replays_page_requested;
