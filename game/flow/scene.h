#pragma once
// The game flow's scene resets used by the game runtime. Main thread (the game's fiber) only.

// Drops a file request still pending while the file queue is idle.
void scene_cancel_file_load(void);

// Resets the 16 palette request blocks.
void scene_reset_palette_requests(void);

// At a scene change: the scene's texture slots freed and its textures and picture sets loaded
// again.
void scene_reset_graphics(void);
