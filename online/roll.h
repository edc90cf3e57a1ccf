#pragma once
// The rollback state keeping's flags read by the game's frame. Main thread only.
#include <stdint.h>

// 1 around each frame that the rollback keeping runs again, else 0: such a frame ends
// without paint.
extern uint32_t roll_resimulating;
