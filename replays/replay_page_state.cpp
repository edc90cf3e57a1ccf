/*
 * Holds the one replay_page record, zeroed at start: no entries, page closed.
 */
#include "replays/replay_page_state.h"

ReplayPageState replay_page;
