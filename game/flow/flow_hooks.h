#pragma once
// The game flow's calls of the layers above it: a cancelled file load closes its file through
// the host's disc service, and the rankings read and write their file through the host's save
// calls. The game code links only the layers below it (base, runtime, drawing, sound,
// textures); this is what it reaches upward, named as the routine it stands for.
//
// app_connect_base (shell/app_connect.cpp) sets it; the game-code test kit does so through it.
// Null until then. Main thread; set once before the first game frame.
#include <stdint.h>

struct FlowHooks {
    void (*host_file_close)(uint32_t handle); // shell/disc.h
    // shell/host.h
    const char* (*host_save_folder)(void);
    uint32_t (*host_save_read)(const char* name, void* buffer, uint32_t capacity);
    int (*host_save_keep_old)(const char* name);
    int (*host_save_write)(const char* name, const void* bytes, uint32_t size);
    // The console timer (each read moves it by one): the opening's clock.
    uint32_t (*host_timer_read)(void);
};
extern FlowHooks flow_hooks;
