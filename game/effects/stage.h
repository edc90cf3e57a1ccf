#pragma once
// The stage's services used by the game runtime. Main thread (the game's fiber) only.

// Creates the current stage's effect objects on object list 7 from the stage's effect tables.
void stage_spawn_effects(void);
