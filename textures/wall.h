#pragma once
// The wallpaper behind the game picture, as paint uses it. Main thread only.

struct UiDrawList;

// Brings the wallpaper's draw list up to date (reloads and redraws when needed); called
// before every present.
void wall_update(void);

// The wallpaper's draw list when its last drawing drew a bar, else null (overlay layer 26).
UiDrawList* wall_shown_list(void);

// Finds the wallpapers folder (start-up, right after the settings).
void wall_init(void);
