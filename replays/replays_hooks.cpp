// The replays' calls upward (replays/replays_hooks.h), in a file of its own: the game flow
// connects its fields without linking the replay viewer.
#include "replays/replays_hooks.h"

ReplaysHooks replays_hooks;
