#include "shell/app_connect.h"

#include <windows.h>

#include "base/cfg.h"
#include "base/crash.h"
#include "base/log.h"
#include "draw/draw_connect.h"
#include "draw/draw_hooks.h"
#include "draw/renderer.h"
#include "game/effects/effects_connect.h"
#include "game/effects/effects_hooks.h"
#include "game/fighters/fighters_connect.h"
#include "game/fighters/fighter_throws.h"
#include "game/flow/flow_connect.h"
#include "game/flow/flow_hooks.h"
#include "game/flow/scene.h"
#include "game/training/training.h"
#include "game/training/training_connect.h"
#include "game/training/training_game.h"
#include "hud/hud_connect.h"
#include "lobby_pages/lobby_pages_connect.h"
#include "menus/menu.h"
#include "menus/menus_connect.h"
#include "menus/report.h"
#include "online/lobby.h"
#include "online/netset_hooks.h"
#include "online/online_connect.h"
#include "online/roll.h"
#include "online/test_mode/testmode_connect.h"
#include "replays/replays_connect.h"
#include "replays/replays_hooks.h"
#include "runtime/game_tables.h"
#include "runtime/gmem.h"
#include "runtime/runtime_hooks.h"
#include "setup/import.h"
#include "setup/setup_connect.h"
#include "shell/app_language.h"
#include "shell/clock.h"
#include "shell/disc.h"
#include "shell/host.h"
#include "shell/loop_internal.h"
#include "shell/pacing.h"
#include "sound/sound_connect.h"
#include "textures/tex_hooks.h"
#include "textures/textures_connect.h"

static_assert(uint32_t(RUNTIME_DISC_SECTOR) == uint32_t(HOST_SECTOR), "the disc's sector");

// The runtime's calls upward (runtime/runtime_hooks.h), each to the routine of its name.
static void connect_netset(void);

static void connect_runtime(void) {
    runtime_hooks.host_file_open = host_file_open;
    runtime_hooks.host_file_close = host_file_close;
    runtime_hooks.host_file_status = host_file_status;
    runtime_hooks.host_file_read_timed = host_file_read_timed;
    runtime_hooks.host_file_size_sectors = host_file_size_sectors;
    runtime_hooks.host_pads_to_game = host_pads_to_game;
    runtime_hooks.host_run_pending_callback = host_run_pending_callback;
    runtime_hooks.host_state_open_files = host_state_open_files;
    runtime_hooks.input_pads_state_io = input_pads_state_io;
    runtime_hooks.host_state_pending_callbacks = host_state_pending_callbacks;
    runtime_hooks.host_state_timer_count = host_state_timer_count;
    runtime_hooks.host_state_clock_base = host_state_clock_base;
    runtime_hooks.app_reapply_language = app_reapply_language;
    connect_netset();
}

// The online set's calls upward (online/netset_hooks.h).
static void netset_pads_put(uint32_t word1, uint32_t word2) {
    host_pad_words.frame_input[0] = word1;
    host_pad_words.frame_input[1] = word2;
}
static void netset_fade_hold_reset(void) {
    scene_fade_hold_restore(nullptr);
}
static void connect_netset(void) {
    netset_hooks.pads_put = netset_pads_put;
    netset_hooks.fade_hold_reset = netset_fade_hold_reset;
    netset_hooks.host_load_whole_file = host_load_whole_file;
}

// The rollback's calls of the training and the fighters (online/roll.h).
static void connect_roll(void) {
    roll_hooks.training_fight_running = training_fight_running;
    roll_hooks.throw_hold_in_logged_step = throw_hold_in_logged_step;
}

// The replay viewer's and playback bar's calls upward (replays/replays_hooks.h).
static void connect_replays(void) {
    replays_hooks.app_clock_set_rate = app_clock_set_rate;
    replays_hooks.app_counter = app_counter;
    replays_hooks.app_counter_frequency = app_counter_frequency;
    replays_hooks.app_end_unseen = app_end_unseen;
    replays_hooks.app_set_game_language = app_set_game_language;
    replays_hooks.app_reapply_language = app_reapply_language;
    replays_hooks.paint_set_panel_mode = paint_set_panel_mode;
    replays_hooks.paint_game_picture_rect = paint_game_picture_rect;
    replays_hooks.paint_set_placed_layer = paint_set_placed_layer;
    replays_hooks.host_use_save_folder = host_use_save_folder;
    replays_hooks.paint_read_window = paint_read_window;
    app_connect_training_game();
}

// The drawing's calls upward (draw/draw_hooks.h).
static void connect_draw(void) {
    draw_hooks.app_monitor_rate_hz = app_monitor_rate_hz;
}

// Each upper library connects its own routines (its <library>_connect()); what is set here are
// the host's routines, the rollback's calls of the training and the fighters (roll_hooks: the
// online set lies beside the game code, not above it) and the fields that hold routines of lower
// libraries.
void app_connect_layers(void) {
    sound_connect();
    draw_connect();
    textures_connect();
    effects_connect();
    fighters_connect();
    training_connect();
    flow_connect();
    online_connect();
    replays_connect();
    menus_connect();
    lobby_pages_connect();
    setup_connect();
    hud_connect();
    testmode_connect();
    connect_runtime();
    connect_roll();
    connect_draw();
    connect_replays();
    tex_hooks.host_load_whole_file = host_load_whole_file;
    flow_hooks.host_file_close = host_file_close;
    flow_hooks.host_save_folder = host_save_folder;
    flow_hooks.host_save_read = host_save_read;
    flow_hooks.host_save_keep_old = host_save_keep_old;
    flow_hooks.host_save_write = host_save_write;
    flow_hooks.host_timer_read = host_timer_read;
    effects_hooks.host_pad_read = host_pad_read;
    training_game_hooks.host_pad_words_current = host_pad_words.current;
}

void app_connect_base(void) {
    log_mask_addresses = report_mask_addresses;
    cfg_hooks.training_side_skills_read_key = training_side_skills_read_key;
    cfg_hooks.training_side_skills_write = training_side_skills_write;
    cfg_hooks.training_reversals_read = training_reversals_read;
    cfg_hooks.training_reversals_write = training_reversals_write;
    cfg_hooks.list_monitors = menu_list_monitors;
    crash_version_text = lobby_version_text;
    crash_game_memory = gmem_base;
    import_file_table = game_table_file_table;
    app_connect_layers();
}
