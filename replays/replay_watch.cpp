/*
 * Gives the shared watch record its one definition, empty at start-up.
 */
#include "replays/replay_watch.h"

ReplayWatch replay_watch = {};
