#include "shell/app_connect.h"

#include "draw/renderer.h"
#include "game/flow/flow.h"
#include "game/flow/scene.h"
#include "menus/menu.h"
#include "menus/menu_game.h"
#include "menus/menu_lobby.h"
#include "menus/menu_replays.h"
#include "menus/menu_shell.h"
#include "menus/report.h"
#include "online/lobby.h"
#include "replays/replay_page.h"
#include "replays/training.h"
#include "replays/training_hooks.h"
#include "runtime/game_tables.h"
#include "runtime/gmem.h"
#include "runtime/gmem_places.h"
#include "setup/import.h"
#include "shell/cfg.h"
#include "shell/crash.h"
#include "shell/input.h"
#include "shell/log.h"
#include "shell/port_buttons.h"
#include "sound/gsnd.h"
#include "textures/tex_hd.h"

void app_connect_base(void) {
    log_mask_addresses = report_mask_addresses;
    cfg_parts.training_side_read = training_side_read;
    cfg_parts.training_side_write = training_side_write;
    cfg_parts.training_reversals_read = training_reversals_read;
    cfg_parts.training_reversals_write = training_reversals_write;
    cfg_parts.list_monitors = menu_list_monitors;
    crash_version_text = lobby_version_text;
    crash_game_memory = gmem_base;
    import_file_table = game_table_file_table;
}

static void start_blind_test(void) {
    app_blind_test.request = 1;
}

void app_connect_menu_game(void) {
    menu_game.memory = gmem_base;
    menu_game.port_request = gmem_port_request;
    menu_game.training = gmem_training;
    menu_game.training_extra = gmem_training_extra;
    menu_game.records_loaded = gmem_records_loaded;
    menu_game.sound = gsnd_menu_sound;
    menu_game.window_size = paint_window_size;
    menu_game.game_picture_rect = paint_game_picture_rect;
    menu_game.set_layer_pictures = paint_set_layer_pictures;
    menu_game.rankings_set_defaults = rankings_set_defaults;
    menu_game.set_fade_hold = scene_set_fade_hold;
    menu_game.replacement_drive = &tex_replacement_drive;
    MenuReplaysParts& r = menu_replays;
    r.training_mode_active = training_mode_active;
    r.training_select_active = training_select_active;
    r.training_arcade_game = training_arcade_game;
    r.training_arcade_fight_running = training_arcade_fight_running;
    r.training_versus_game = training_versus_game;
    r.training_versus_fight_running = training_versus_fight_running;
    r.training_request = training_request;
    r.training_request_value = training_request_value;
    r.training_settings_take_group = training_settings_take_group;
    r.training_side_skills = training_side_skills;
    r.training_side_skills_reset = training_side_skills_reset;
    r.training_reversal_entry = training_reversal_entry;
    r.page = &replay_page;
    r.page_on_buttons = replay_page_on_buttons;
    r.page_draw = replay_page_draw;
    r.list_read_entry = replay_list_read_entry;
    r.page_refresh = replay_page_refresh;
    r.page_free_list = replay_page_free_list;
}

void app_connect_pages(void) {
    app_connect_menu_game();
    menu_lobby.disconnect = lobby_disconnect;
    menu_lobby.update_check_start = lobby_update_check_start;
    menu_lobby.update_check_result = lobby_update_check_result;
    menu_shell.keys_held = input_menu_keys_held;
    menu_shell.pads_held = input_menu_pad_buttons_held;
    menu_shell.last_press_was_pad = input_last_press_was_pad;
    menu_shell.set_last_press_was_pad = input_set_last_press_was_pad;
    menu_shell.capture_start = input_capture_start;
    menu_shell.capture_binding = input_capture_binding;
    menu_shell.bind_key = input_bind_key;
    menu_shell.bind_pad = input_bind_pad;
    menu_shell.bind_device = input_bind_device;
    menu_shell.set_chat_key = input_set_chat_key;
    menu_shell.reset_chat_key = input_reset_chat_key;
    menu_shell.chat_key = input_chat_key;
    menu_shell.prompt_style = input_prompt_style;
    menu_shell.states_allowed = app_states_allowed;
    menu_shell.takeover_state = app_takeover_state;
    menu_shell.blind_test_start = start_blind_test;
    menu_connect();
}
