/*
 * Defines the one hook table, zeroed at start like any global.
 */
#include "ui/ui_hooks.h"

UiHooks ui_hooks;
