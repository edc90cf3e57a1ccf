#pragma once
// The game flow's scene resets used by the game runtime. Main thread (the game's fiber) only.

// Drops a file request still pending while the file queue is idle.
void scene_cancel_file_load(void);

// Resets the 16 palette request blocks.
void scene_reset_palette_requests(void);

// At a scene change: the scene's texture slots freed and its textures and picture sets loaded
// again.
void scene_reset_graphics(void);

// ---- What the frame loop and its online glue ask of the scenes (main thread).

// 0 when the game is not at its options screen, 1 when it is, 2 when a sub-screen was asked
// for.
int scene_options_state(void);
// Keeps the screen covered for n more frames after a fade.
void scene_set_fade_hold(int n);
// Reloads the match-start screen's pictures when they were made for the other language.
void scene_match_start_language(void);
// Closes the game's panels with a fade and fades the music out (before a replay is watched).
void scene_panels_close(void);
// Restores the fade-hold state from a record (null: an empty one).
void scene_fade_hold_restore(const void* record);
// Starts a screen fade: kinds 0 and 2 fade in, 1 and 3 out, 4 and above are panel
// transitions.
void scene_start_fade(uint32_t colour, int frames, int kind);
