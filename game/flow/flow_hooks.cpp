/*
 * Gives the shared table its storage; static storage starts each pointer null.
 */
#include "game/flow/flow_hooks.h"

FlowHooks flow_hooks;
