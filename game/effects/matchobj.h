#pragma once
// The match objects' services used by the game's frame. Main thread only.

// Per game frame, before the fiber runs: the game's frame counters, the logic hold count
// and the read of pad ports 0 to 3. Returns 0.
int matchobj_frame_counters(void);

// The game's next random number (0-255); each call advances the game's random state once.
int matchobj_random(void);
