#pragma once
// The game flow's calls of the layers above it: a cancelled file load closes its file through
// the host's disc service. The game code links the layers below it (base, runtime, drawing,
// sound, textures) and the interim stand-ins of the pages (libraries that link base alone);
// this is what it reaches upward, named as the routine it stands for.
//
// app_connect_base (shell/app_connect.cpp) sets it; the game-code test kit does so through it.
// Null until then. Main thread; set once before the first game frame.
#include <stdint.h>

struct FlowHooks {
    void (*host_file_close)(uint32_t handle); // shell/disc.h
};
extern FlowHooks flow_hooks;
