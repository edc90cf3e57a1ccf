#pragma once
// The drawing library's services used by the game's main loop. Main thread (the game's
// fiber) only.
#include <stdint.h>

// The draw-layer queue: the overlay pass is emptied every frame, the scene pass only on
// frames whose game logic runs (so a paused game redraws its last scene).
void draw_queue_clear_overlay(void);
void draw_queue_clear_scene(void);

// Run the queued draw layers and texts, the scene pass first.
void draw_run_scene_pass(void);
void draw_run_overlay_pass(void);

// Writes n palette entries from entries into the staging palette from entry first.
void draw_palette_write(int32_t first, const void* entries, int32_t n);
