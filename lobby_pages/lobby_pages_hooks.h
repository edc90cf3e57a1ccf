#pragma once
// The lobby pages' calls of the set-up (setup/setup.h), which lies beside them: the updater
// started and the notice sounds' pack read from beside the program. A table the set-up fills in
// its setup_connect(), each field named as the routine it stands for. Null until then. Main
// thread.
#include <stddef.h>

struct LobbyPagesHooks {
    // Starts the updater beside the program: 1 when it started (the caller then closes the
    // program).
    int (*setup_start_updater)(int finish);
    // A file beside the program read whole into a new buffer (freed with free()); null and size
    // 0 when it cannot be read.
    unsigned char* (*setup_load_beside_program)(const char* relative, size_t* out_size);
};
extern LobbyPagesHooks lobby_pages_hooks;
