// The menus' routines and words in the lower libraries' tables (replays_hooks,
// training_game_hooks, ui_hooks).
#include "menus/menus_connect.h"

#include "game/training/training_game.h"
#include "replays/replays_hooks.h"
#include "ui/ui_hooks.h"
#include "menus/menu.h"
#include "menus/menu_draw.h"
#include "menus/menu_game.h"
#include "menus/menu_lobby.h"
#include "menus/menu_pages.h"
#include "menus/menu_replays.h"
#include "menus/menu_shell.h"
#include "menus/menu_state.h"
#include "menus/menu_text.h"
#include "menus/menu_translate.h"
#include "menus/report.h"

void menus_connect(void) {
    replays_hooks.menu_viewer_buttons = menu_viewer_buttons;
    replays_hooks.menu_translate = menu_translate;
    replays_hooks.menu_now_ms = menu_now_ms;
    replays_hooks.menu_is_open = menu_is_open;
    replays_hooks.menu_open = menu_open;
    replays_hooks.menu_set_page = menu_set_page;
    replays_hooks.menu_play_sound = menu_play_sound;
    replays_hooks.menu_open_pause = menu_open_pause;
    replays_hooks.menu_open_replay_pause = menu_open_replay_pause;
    replays_hooks.menu_draw_action_key = menu_draw_action_key;
    replays_hooks.menu_draw_hints = menu_draw_hints;
    replays_hooks.menu_hints_width = menu_hints_width;
    replays_hooks.menu_state_open = &menu_state.open;
    replays_hooks.menu_state_ctx_replays = &menu_state.ctx_replays;
    replays_hooks.menu_state_pad_prompts = &menu_state.pad_prompts;
    replays_hooks.menu_draw_state_list = &menu_draw_state.list;
    replays_hooks.menu_pixel_text_font = &menu_pixel_text.font;
    replays_hooks.menu_pixel_text_colour = &menu_pixel_text.colour;
    replays_hooks.menu_pixel_text_effect = &menu_pixel_text.effect;

    training_game_hooks.menu_cmdlist_build = menu_cmdlist_build;

    ui_hooks.menu_draw_text_at = menu_draw_text_at;
    ui_hooks.menu_text_width = menu_text_width;
    ui_hooks.menu_draw_key_cap = menu_draw_key_cap;
    ui_hooks.menu_key_cap_width = menu_key_cap_width;
    ui_hooks.menu_draw_state_list = &menu_draw_state.list;
    ui_hooks.menu_icon_shadow = &menu_icon_shadow;
    ui_hooks.menu_pixel_text_font = &menu_pixel_text.font;
    ui_hooks.menu_pixel_text_colour = &menu_pixel_text.colour;
    ui_hooks.menu_pixel_text_no_capitals = &menu_pixel_text.no_capitals;
    ui_hooks.menu_state_pad_prompts = &menu_state.pad_prompts;
}
