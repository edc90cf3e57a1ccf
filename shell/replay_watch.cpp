/*
 * Defines the shared replay-watching record, all zero at the program's start.
 */
#include "shell/replay_watch.h"

ReplayWatch replay_watch = {};
