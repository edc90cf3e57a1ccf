#pragma once
// Match entry, as the game's main loop uses it. Main thread (the game's fiber) only.

// Applies the kept match set-up record once and forgets it; called by the main loop after
// the top-level task.
void game_apply_pending(void);
