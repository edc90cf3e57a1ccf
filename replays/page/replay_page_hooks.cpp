/*
 * Defines the table through which the playback bar asks for the HUD panel's area.
 */
#include "replays/page/replay_page_hooks.h"

ReplayPageHooks replay_page_hooks;
