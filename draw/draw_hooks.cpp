/*
 * Holds the single hook table; static storage zeroes its pointers before start-up.
 */
#include "draw/draw_hooks.h"

DrawHooks draw_hooks;
