// The frame loop's requests to the game: the soft reset, the save-state slots and the online
// glue's turn.
#include "shell/loop.h"
#include "shell/loop_internal.h"

#include <stdio.h>
#include <string.h>

#include "game/flow/flow.h"
#include "game/flow/scene.h"
#include "menus/menu.h"
#include "online/netset.h"
#include "replays/replay.h"
#include "runtime/game.h"
#include "runtime/gmem.h"
#include "runtime/state.h"
#include "base/cfg.h"
#include "base/file.h"
#include "base/log.h"
#include "shell/online_glue.h"
#include "shell/port_buttons.h"
#include "shell/window.h"
#include "sound/snd.h"
#include "hud/hud.h"

// Carries out requests that other code leaves as flags in app_loop and app_window. A step clears
// its flag before it acts, so one request runs once, and a refused one is not kept for later.
// While a set exists or its fade runs, the drop step clears the same flags, which has an effect
// only when it runs ahead of the steps that read them.
enum { FRAME_WORDS_SIZE = 16, SLOT_PATH_SIZE = 600 };

void app_step_soft_reset(LoopPass& p) {
    // Stamped ahead of the early return, so a pass without a reset gets its time too.
    p.t_menu_end = app_counter();
    if (!app_loop.soft_reset_request) return;
    app_loop.soft_reset_request = 0;
    if (game_started()) flow_reset_game();
    memset(gmem_frame_words(), 0, FRAME_WORDS_SIZE);
    scene_set_fade_hold(2);
    replay_drop_recording("the game reset");
    hud_show_banner("game reset");
    log_line("reset: the game's soft reset");
    snd_stop_game_sounds();
}

void app_step_drop_online_requests(LoopPass&) {
    if (netset_state() == 0 && !netset_fade_active()) return;
    app_loop.soft_reset_request = 0;
    app_window.save_slot_request = 0;
    app_window.load_slot_request = 0;
}

int app_keep_dated_copy(const char* path, const SYSTEMTIME& t) {
    char folder[SLOT_PATH_SIZE];
    snprintf(folder, sizeof folder, "%s", path);
    char* cut = strrchr(folder, '\\');
    // A path without a backslash has no folder to put the copy in: nothing is copied and 0 is
    // returned.
    if (!cut) return 0;
    *cut = 0;
    char copy[SLOT_PATH_SIZE + 32];
    // The name is made from the time down to the second, so two copies within one second get the
    // same name.
    snprintf(copy, sizeof copy, "%s\\%04d-%02d-%02d %02d.%02d.%02d.state", folder, t.wYear, t.wMonth, t.wDay,
             t.wHour, t.wMinute, t.wSecond);
    return file_copy(path, copy);
}

static void save_slot(int slot) {
    char folder[SLOT_PATH_SIZE];
    snprintf(folder, sizeof folder, "%s\\states", port_settings.saves_folder);
    // The call fails when the folder is there already, which is fine, so its result is not looked
    // at.
    CreateDirectoryA(folder, nullptr);
    char path[SLOT_PATH_SIZE];
    // The save is tried only once the path has been made; either failure ends here, before the
    // note is written.
    if (!menu_state_path(slot, ".state", path, sizeof path) || !state_save_file(path)) {
        hud_show_banner("state not saved");
        return;
    }
    menu_state_write_note(slot);
    if (slot == 0) {
        hud_show_banner("state saved");
        SYSTEMTIME now;
        GetLocalTime(&now);
        app_keep_dated_copy(path, now);
    } else {
        char banner[32];
        snprintf(banner, sizeof banner, "slot %d saved", slot);
        hud_show_banner(banner);
    }
}

static void load_slot(int slot) {
    char path[SLOT_PATH_SIZE];
    if (!menu_state_path(slot, ".state", path, sizeof path) || !state_load_file(path)) {
        hud_show_banner("no state to load");
        return;
    }
    // Reached only after a successful load: a failed one leaves the recording going.
    replay_drop_recording("a state loaded");
    if (slot == 0) {
        hud_show_banner("state loaded");
    } else {
        char banner[32];
        snprintf(banner, sizeof banner, "slot %d loaded", slot);
        hud_show_banner(banner);
    }
    snd_stop_game_sounds();
}

void app_step_save_states(LoopPass&) {
    // Requests hold the slot number plus 1, so that 0 can mean none: a request of 1 is slot 0,
    // which has the plain banners and the dated copy.
    const int save = app_window.save_slot_request, load = app_window.load_slot_request;
    if (!save && !load) return;
    app_window.save_slot_request = 0;
    app_window.load_slot_request = 0;
    if (!app_states_allowed() || replay_watch.watching) {
        // While a replay is watched, a save or load request also cancels a soft reset waiting in
        // the same pass.
        if (replay_watch.watching) app_loop.soft_reset_request = 0;
        return;
    }
    if (save) save_slot(save - 1);
    if (load) load_slot(load - 1);
}

void app_step_online(LoopPass&) {
    app_online_step();
}
