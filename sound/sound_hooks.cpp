/*
 * Defines the single shared hook table, zero-initialised, so its pointers start null.
 */
#include "sound/sound_hooks.h"

SoundHooks sound_hooks;
