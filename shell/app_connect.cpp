#include "shell/app_connect.h"

#include <windows.h>

#include "base/cfg.h"
#include "base/crash.h"
#include "base/log.h"
#include "draw/draw_hooks.h"
#include "game/effects/stage.h"
#include "game/fighters/fighter_throws.h"
#include "game/flow/scene.h"
#include "game/training/training.h"
#include "hud/hud_connect.h"
#include "lobby_pages/lobby_pages_connect.h"
#include "menus/menu.h"
#include "menus/menus_connect.h"
#include "menus/report.h"
#include "online/lobby.h"
#include "online/netset_hooks.h"
#include "online/roll.h"
#include "online/test_mode/testmode_connect.h"
#include "replays/page/replay_page_connect.h"
#include "replays/replays_connect.h"
#include "replays/replays_hooks.h"
#include "runtime/game_tables.h"
#include "runtime/gmem.h"
#include "setup/import.h"
#include "setup/setup_connect.h"
#include "shell/app_language.h"
#include "shell/clock.h"
#include "shell/disc.h"
#include "shell/host.h"
#include "shell/loop_internal.h"
#include "shell/online_glue.h"
#include "shell/pacing.h"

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
    netset_hooks.first_frame = app_online_first_frame;
    netset_hooks.host_load_whole_file = host_load_whole_file;
}

// The rollback's calls of the training and the fighters (online/roll.h).
static void connect_roll(void) {
    roll_hooks.training_fight_running = training_fight_running;
    roll_hooks.throw_hold_in_logged_step = throw_hold_in_logged_step;
    roll_hooks.stage_objects_running = &stage_objects_running;
}

// The replay viewer's calls of the frame loop and the host (replays/replays_hooks.h).
static void connect_replays(void) {
    replays_hooks.app_clock_set_rate = app_clock_set_rate;
    replays_hooks.app_counter = app_counter;
    replays_hooks.app_counter_frequency = app_counter_frequency;
    replays_hooks.app_end_unseen = app_end_unseen;
    replays_hooks.app_set_game_language = app_set_game_language;
    replays_hooks.app_reapply_language = app_reapply_language;
    replays_hooks.host_use_save_folder = host_use_save_folder;
}

// The game's layers first (app_connect_game_layers, shell/app_connect_game.cpp); then each
// library above them connects its own routines (its <library>_connect()), and what is set here
// are the host's routines for the online set and the replays, the frame loop's monitor rate for
// the drawing, and the rollback's calls of the training and the fighters (roll_hooks: the online
// set lies beside the game code, not above it).
void app_connect_layers(void) {
    app_connect_game_layers();
    replays_connect();
    menus_connect();
    replay_page_connect();
    lobby_pages_connect();
    setup_connect();
    hud_connect();
    testmode_connect();
    connect_netset();
    connect_roll();
    connect_replays();
    draw_hooks.app_monitor_rate_hz = app_monitor_rate_hz;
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
