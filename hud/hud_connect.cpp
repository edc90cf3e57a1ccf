// The HUD's routines in the lower libraries' tables (draw_hooks, netset_hooks, replays_hooks).
#include "hud/hud_connect.h"

#include "draw/draw_hooks.h"
#include "online/netset_hooks.h"
#include "replays/replays_hooks.h"
#include "hud/hud.h"
#include "hud/hud_game.h"

void hud_connect(void) {
    draw_hooks.hud_fps_note_frame = hud_fps_note_frame;

    netset_hooks.hud_show_banner = hud_show_banner;

    replays_hooks.hud_frame_data_area = hud_frame_data_area;
}
