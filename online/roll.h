#pragma once
// The rollback state keeping's flags read by the game's frame. Main thread only.
#include <stdint.h>

// 1 around each frame that the rollback keeping runs again, else 0: such a frame ends
// without paint.
extern uint32_t roll_resimulating;

// Raised whenever object list 7 is emptied or the object pools are set up; the rollback
// keeping compares it between states.
extern uint32_t roll_list7_generation;
