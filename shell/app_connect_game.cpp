// The start-up's connection of the game's layers: the runtime, the drawing, the sound, the
// textures and the game code, with the host's routines they call (see shell/app_connect.h). It
// stands apart from the pages' connection, so that a program of the game's layers alone links
// none of the pages.
#include "shell/app_connect.h"

#include "draw/draw_connect.h"
#include "game/effects/effects_connect.h"
#include "game/effects/effects_hooks.h"
#include "game/fighters/fighters_connect.h"
#include "game/flow/flow_connect.h"
#include "game/flow/flow_hooks.h"
#include "online/online_connect.h"
#include "game/training/training_connect.h"
#include "game/training/training_game.h"
#include "runtime/runtime_hooks.h"
#include "shell/app_language.h"
#include "shell/disc.h"
#include "shell/host.h"
#include "sound/sound_connect.h"
#include "textures/tex_hooks.h"
#include "textures/textures_connect.h"

static_assert(uint32_t(RUNTIME_DISC_SECTOR) == uint32_t(HOST_SECTOR), "the disc's sector");

// The runtime's calls upward (runtime/runtime_hooks.h), each to the routine of its name.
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
}

// Each library of the game's layers connects its own routines (its <library>_connect()); what
// is set here are the host's routines and the fields that hold routines of lower libraries.
void app_connect_game_layers(void) {
    sound_connect();
    draw_connect();
    textures_connect();
    effects_connect();
    fighters_connect();
    training_connect();
    flow_connect();
    online_connect();
    connect_runtime();
    app_connect_training_game();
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
