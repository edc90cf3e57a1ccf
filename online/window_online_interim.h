#pragma once
// Interim online answers, set by tests, with the calls received. Goes with
// window_online_interim.cpp when the online set and the lobby page land.
#include <stdint.h>

struct WindowOnlineInterim {
    int64_t frame_moment; // the last moment handed over
    int frame_moment_calls;
};
extern WindowOnlineInterim window_online_interim;
