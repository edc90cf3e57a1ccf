#pragma once
// The textures' calls of the layers above them: the translated language assets read a file of
// the game disc through the host's disc service. The textures link the base library, the
// runtime and the drawing (and the UI toolkit, which links base alone); this is what they reach
// upward, named as the routine it stands for.
//
// app_connect_base (shell/app_connect.cpp) sets it; the tests that load the language assets do
// so through it. Null until then. Main thread; set once before the language assets load.
#include <stdint.h>

struct TexHooks {
    int (*host_load_whole_file)(const char* name, uint8_t** out_bytes, uint32_t* out_size); // shell/disc.h
};
extern TexHooks tex_hooks;
