/*
 * Defines the single shared table; as a global it starts with null fields.
 */
#include "game/effects/effects_hooks.h"

EffectsHooks effects_hooks;
