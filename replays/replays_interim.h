#pragma once
// Interim: what is left of the replays' stand-ins. The training hooks are built; the record
// stays for the tests that still set its trace (nothing tells it now).
#include <stdint.h>

struct ReplaysInterim {
    void (*trace)(const char* call); // told every stand-in call's name, when set
};
extern ReplaysInterim replays_interim;
