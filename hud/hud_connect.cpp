// The HUD's routines in the lower libraries' tables (draw_hooks, menus_hooks, netset_hooks,
// replay_page_hooks).
#include "hud/hud_connect.h"

#include "draw/draw_hooks.h"
#include "menus/menus_hooks.h"
#include "online/netset_hooks.h"
#include "replays/page/replay_page_hooks.h"
#include "hud/hud.h"
#include "hud/hud_game.h"

// Assigns HUD functions to the hook records of the drawing, menu, online set and replay page
// layers, which can then call up into the HUD through pointers. Plain assignments, so running it
// twice changes nothing.
void hud_connect(void) {
    draw_hooks.hud_fps_note_frame = hud_fps_note_frame;

    menus_hooks.hud_frame_icons_prepare = hud_frame_icons_prepare;
    menus_hooks.hud_frame_strip_sample = hud_frame_strip_sample;
    menus_hooks.hud_frame_strip_sample_size = hud_frame_strip_sample_size;

    netset_hooks.hud_show_banner = hud_show_banner;

    replay_page_hooks.hud_frame_data_area = hud_frame_data_area;
}
