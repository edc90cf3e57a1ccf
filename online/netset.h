#pragma once
// Online sets: what the frame clock tells the running set.
#include <stdint.h>

// Keeps the frame's moment on the clock (a performance-counter value). Main thread.
void netset_set_frame_moment(int64_t moment);
