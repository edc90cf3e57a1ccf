#pragma once
// Online sets: what the frame clock and the game runtime ask of the running set. Main thread.
#include <stdint.h>

// Keeps the frame's moment on the clock (a performance-counter value).
void netset_set_frame_moment(int64_t moment);

// 1 from the start of an online set's rollback session until the set ends, else 0.
extern uint32_t netset_session_running;
