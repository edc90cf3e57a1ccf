/*
 * Defines the single runtime_hooks object; static storage starts every hook null.
 */
#include "runtime/runtime_hooks.h"

RuntimeHooks runtime_hooks;
