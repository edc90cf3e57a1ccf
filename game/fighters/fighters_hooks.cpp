/*
 * Holds the single hook table, zero-initialised so each pointer starts null.
 */
#include "game/fighters/fighters_hooks.h"

FightersHooks fighters_hooks;
