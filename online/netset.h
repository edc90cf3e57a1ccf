#pragma once
// The online set's words read by the game runtime. Main thread only.
#include <stdint.h>

// 1 from the start of an online set's rollback session until the set ends, else 0.
extern uint32_t netset_session_running;
