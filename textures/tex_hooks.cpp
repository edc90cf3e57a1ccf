/*
 * Defines the one shared hook table; static storage starts it null.
 */
#include "textures/tex_hooks.h"

TexHooks tex_hooks;
