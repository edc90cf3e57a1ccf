// The REPLAYS page's routines in the lower libraries' tables (menus_hooks, replays_hooks).
#include "replays/page/replay_page_connect.h"

#include "menus/menus_hooks.h"
#include "replays/page/replay_bar.h"
#include "replays/page/replay_page.h"
#include "replays/replays_hooks.h"

// Fills two tables of function pointers so that the lower libraries can call the page and the
// playback bar without depending on them. It must run before anything calls through these fields.
// Each is a plain assignment of a fixed routine, so order does not matter.
void replay_page_connect(void) {
    menus_hooks.replay_page_input = replay_page_input;
    menus_hooks.replay_page_draw = replay_page_draw;
    menus_hooks.replay_list_read_heads = replay_list_read_heads;
    menus_hooks.replay_page_settle_view = replay_page_settle_view;
    menus_hooks.replay_page_free_list = replay_page_free_list;

    replays_hooks.replay_page_active = replay_page_active;
    replays_hooks.replay_page_open_faded = replay_page_open_faded;
    replays_hooks.replay_bar_draw = replay_bar_draw;
    replays_hooks.replay_page_viewer_buttons = replay_page_viewer_buttons;
}
