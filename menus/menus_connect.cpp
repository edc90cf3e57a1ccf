// The menus' routines and words in the lower libraries' tables (training_game_hooks, ui_hooks).
#include "menus/menus_connect.h"

#include "game/training/training_game.h"
#include "ui/ui_hooks.h"
#include "menus/menu.h"
#include "menus/menu_draw.h"
#include "menus/menu_pages.h"
#include "menus/menu_state.h"
#include "menus/menu_text.h"

// Stores menu routines and the addresses of menu words in two hook tables, so that the lower
// libraries reach the menus through pointers alone.
void menus_connect(void) {
    training_game_hooks.menu_cmdlist_build = menu_cmdlist_build;

    ui_hooks.menu_draw_text_at = menu_draw_text_at;
    ui_hooks.menu_text_width = menu_text_width;
    ui_hooks.menu_draw_key_cap = menu_draw_key_cap;
    ui_hooks.menu_key_cap_width = menu_key_cap_width;
    // From here on the fields hold addresses, not values: a reader sees later changes of the
    // menu's words without a second connect.
    ui_hooks.menu_draw_state_list = &menu_draw_state.list;
    ui_hooks.menu_icon_shadow = &menu_icon_shadow;
    ui_hooks.menu_pixel_text_font = &menu_pixel_text.font;
    ui_hooks.menu_pixel_text_colour = &menu_pixel_text.colour;
    ui_hooks.menu_pixel_text_no_capitals = &menu_pixel_text.no_capitals;
    ui_hooks.menu_state_pad_prompts = &menu_state.pad_prompts;
}
