#pragma once
// The textures' call of the layers above them: the translated language assets read a file of
// the game disc through the host's disc service. The textures link the base library, the
// runtime, the UI toolkit (whose fonts the language assets letter with and whose lists and
// pictures the wallpapers draw with) and the drawing; this is the routine they reach upward,
// named as the routine it stands for.
//
// app_connect_base (shell/app_connect.cpp) sets every field; the tests that load the language
// assets or show wallpapers do so through it. Null until then. Main thread; set once before the
// language assets load.
#include <stdint.h>

struct TexHooks {
    // The disc service (shell/disc.h).
    int (*host_load_whole_file)(const char* name, uint8_t** out_bytes, uint32_t* out_size);
};
extern TexHooks tex_hooks;
