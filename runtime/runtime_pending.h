#pragma once
// Interim: the stand-in for the file loading and match entry still to be built; tests drive
// it here.
#include <stdint.h>

struct RuntimePending {
    void (*trace)(const char* call);             // told every call's name, when set
    void (*load_file)(int file, uint8_t* place); // fills the place of game_load_file, when set
};
extern RuntimePending runtime_pending;
