// The start-up's connection of the pages: the parts of the game, the replays, the lobby and
// the host that the menus, the HUD and the lobby pages read (see shell/app_connect.h).
#include "shell/app_connect.h"

#include <windows.h>

#include "draw/renderer.h"
#include "game/fighters/cpu.h"
#include "game/flow/flow.h"
#include "game/flow/pause.h"
#include "game/flow/scene.h"
#include "game/flow/screens.h"
#include "game/training/training.h"
#include "hud/hud.h"
#include "hud/hud_game.h"
#include "lobby_pages/lobby_faces.h"
#include "menus/menu.h"
#include "menus/menu_game.h"
#include "menus/menu_lobby.h"
#include "menus/menu_shell.h"
#include "menus/menu_text.h"
#include "online/lobby.h"
#include "online/netset.h"
#include "runtime/game_tables.h"
#include "runtime/gmem.h"
#include "shell/app.h"
#include "shell/clock.h"
#include "shell/input.h"
#include "shell/port_buttons.h"
#include "shell/usage.h"
#include "sound/gsnd.h"
#include "textures/tex_named.h"
#include "textures/tex_replace.h"
#include "ui/ui_prompts.h"

// Leaves a request in app_blind_test and returns, so nothing of the test runs inside the menu's
// call. The word is a flag, not a count: a second call while it is still 1 adds nothing.
static void start_blind_test(void) {
    app_blind_test.request = 1;
}

// Only stores routines and calls none of them, so the order of the lines is free. The compiler
// checks each signature against its field, but it cannot notice two routines of the same type
// being swapped.
void app_connect_menu_game(void) {
    menu_game_hooks.sound = gsnd_menu_sound;
    menu_game_hooks.game_picture_rect = paint_game_picture_rect;
    menu_game_hooks.rankings_set_defaults = rankings_set_defaults;
    menu_game_hooks.set_fade_hold = scene_set_fade_hold;
    menu_game_hooks.value_blocked = training_value_blocked;
    menu_game_hooks.mode_select_shown = flow_menu_is_choosing;
    menu_game_hooks.music_play = gsnd_music_play;
    menu_game_hooks.enter_training = flow_enter_training;
    menu_game_hooks.training_extra_action = training_extra_action;
}

// The button prompts' icons decode with the main thread's imaging factory.
static uint32_t* decode_with_main_factory(const uint8_t* bytes, size_t size, uint32_t* width,
                                          uint32_t* height) {
    // Asked for at each decode, not kept from the time of connecting. Without a factory the result
    // is null and width and height stay as the caller left them, so the caller must check the
    // result before reading them.
    IWICImagingFactory* factory = tex_main_imaging_factory();
    return factory ? tex_decode_picture(factory, bytes, size, width, height) : nullptr;
}

// The HUD's reach to the frame loop's blind test.
static int hud_blind_test(int32_t* rate_mhz, int32_t* no_vrr) {
    *rate_mhz = app_blind_test.rate_mhz;
    *no_vrr = !refresh_observer.follows_pictures;
    // Both outputs are written whatever the state is, so the pointers must be valid even when no
    // test runs. The second one is inverted: follows_pictures 0 gives 1, any other value gives 0.
    return app_blind_test.state;
}

// The chat's clock: the system's milliseconds, as the chat reads them when no clock is set.
static uint32_t system_now_ms(void) {
    // The count wraps to 0 after 2^32 ms, about 49.7 days. Times must be compared by unsigned
    // 32-bit subtraction: from 0xFFFFFFF0 to 0x00000010 gives 0x20, or 32 ms, while a plain "later
    // than" test fails there.
    return GetTickCount();
}

// Each call writes every field again, so a test that puts its own routine into one of these
// records must do so after this call.
void app_connect_pages(void) {
    app_connect_menu_game();
    menu_lobby_hooks.disconnect = lobby_disconnect;
    menu_lobby_hooks.update_check_start = lobby_update_check_start;
    menu_lobby_hooks.update_check_result = lobby_update_check_result;
    lobby_faces_hooks.read_named_picture = tex_read_named_picture;
    menu_shell_hooks.keys_held = input_menu_keys_held;
    menu_shell_hooks.pads_held = input_menu_pad_buttons_held;
    menu_shell_hooks.last_press_was_pad = input_last_press_was_pad;
    menu_shell_hooks.set_last_press_was_pad = input_set_last_press_was_pad;
    menu_shell_hooks.capture_start = input_capture_start;
    menu_shell_hooks.capture_binding = input_capture_binding;
    menu_shell_hooks.bind_key = input_bind_key;
    menu_shell_hooks.bind_pad = input_bind_pad;
    menu_shell_hooks.bind_device = input_bind_device;
    menu_shell_hooks.set_chat_key = input_set_chat_key;
    menu_shell_hooks.reset_chat_key = input_reset_chat_key;
    menu_shell_hooks.chat_key = input_chat_key;
    menu_shell_hooks.prompt_style = input_prompt_style;
    menu_shell_hooks.states_allowed = app_states_allowed;
    menu_shell_hooks.takeover_state = app_takeover_state;
    menu_shell_hooks.blind_test_start = start_blind_test;
    // The routine is stored, not the folder's text: app_main connects the pages before it chooses
    // the folder, and until then the routine returns an empty string.
    menu_shell_hooks.game_folder = app_game_folder;
    ui_prompt_hooks.decode_picture = decode_with_main_factory;
    // The same routine as in menu_shell_hooks, so prompts drawn through either record follow one
    // style. A test that replaces one should replace both.
    ui_prompt_hooks.prompt_style = input_prompt_style;
    hud_game_hooks.set_placed_layer = paint_set_placed_layer;
    hud_game_hooks.set_corner_layer = paint_set_corner_layer;
    hud_game_hooks.usage = usage_start;
    hud_game_hooks.memory = gmem_base;
    hud_game_hooks.game_state = gmem_game_state;
    hud_game_hooks.battle = gmem_battle;
    hud_game_hooks.fighter = gmem_fighter;
    hud_game_hooks.damage_table = game_table_damage_table;
    hud_game_hooks.cpu_wait_frames = cpu_level_wait;
    hud_game_hooks.training_mode_active = training_mode_active;
    hud_game_hooks.training_replay_fight_playing = training_replay_fight_playing;
    hud_game_hooks.training_frame_ring = training_frame_ring;
    hud_game_hooks.training_throw_boxes = training_throw_boxes;
    hud_game_hooks.shot_buckets = gmem_shot_buckets;
    hud_game_hooks.score_matrix = gmem_score_matrix;
    hud_game_hooks.screen_scale = gmem_screen_scale;
    hud_game_hooks.hud_matrix = gmem_hud_matrix;
    hud_game_hooks.holds = gmem_holds_data;
    hud_game_hooks.picture_rect = paint_game_picture_rect;
    hud_game_hooks.set_over_layer = paint_set_over_layer;
    // The HUD only reads app_blind_test here; the menus' blind_test_start writes the request. The
    // two meet in that shared record and never call each other.
    hud_game_hooks.blind_test = hud_blind_test;
    hud_game_hooks.netset_state = netset_state;
    hud_game_hooks.now_ms = system_now_ms;
    hud_game_hooks.pad_button_caption = menu_pad_button_caption;
    hud_game_hooks.reset_hint = hud_reset_hint;
    hud_game_hooks.training_attack_data = training_attack_data;
    hud_game_hooks.training_input_log = training_input_log;
    hud_game_hooks.training = gmem_training;
    hud_game_hooks.training_display = gmem_training_display;
    hud_game_hooks.save_raw_layer = paint_save_raw_layer;
    hud_game_hooks.replay_score_info = app_replay_panel_info;
    hud_game_hooks.chat_key = input_chat_key;
    hud_game_hooks.set_keyboard_hold_back = input_set_keyboard_hold_back;
    hud_game_hooks.keyboard_hold_back = input_keyboard_hold_back;
    // Comes last, when the records above are filled, so a new field belongs above this line. It is
    // not menus_connect, which app_connect_layers calls.
    menu_connect();
}
