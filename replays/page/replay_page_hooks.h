#pragma once
// The REPLAYS page's library's one call upward: the HUD's frame data panel's area, which the
// playback bar keeps clear of (hud/hud.h). A table the HUD fills in its hud_connect(), the field
// named as the routine it stands for. Null until then. Main thread.

struct ReplayPageHooks {
    // 1 and the panel's rows' tops (fractions of the game picture's height) while it is shown.
    int (*hud_frame_data_area)(double* top, double* bottom);
};
extern ReplayPageHooks replay_page_hooks;
