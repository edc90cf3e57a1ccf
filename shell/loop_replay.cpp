// The frame loop's replay steps: choosing and starting a replay to watch, its end, the
// takeover's and the replay's buttons.
#include "shell/loop.h"
#include "shell/loop_internal.h"

#include <stdio.h>
#include <string.h>

#include "draw/paint.h"
#include "game/flow/flow.h"
#include "game/flow/scene.h"
#include "online/netset.h"
#include "replays/replay.h"
#include "replays/page/replay_page.h"
#include "runtime/game.h"
#include "base/cfg.h"
#include "shell/host.h"
#include "base/log.h"
#include "base/run_words.h"
#include "sound/snd.h"

enum { LEAVE_PANEL_FRAMES = 42 };

static int seeking(void) {
    return replay_watch.seek_target != 0 || replay_watch.round_seek != 0;
}

// Chooses a replay from the REPLAYS page: the panels close over the page first.
static void take_chosen_replay(void) {
    const char* chosen = replays_page_take_chosen();
    if (!chosen || !chosen[0]) return;
    snprintf(replay_watch.path, sizeof replay_watch.path, "%s", chosen);
    snd_set_keep_new_sounds(1);
    loop_memory.sounds_kept = 1;
    flow_menu_close_panels();
    paint_set_panel_mode(1);
    replay_watch.panels = 1;
    log_line("replays: %s chosen: the panels closing over the page", replay_watch.path);
}

// The panels closed: watching begins with every viewer flag cleared, at 1.0x.
static void start_watching(void) {
    replay_page_close();
    paint_set_panel_mode(2);
    ReplayWatch& w = replay_watch;
    replay_view_free_snapshots();
    w.watching = 1;
    w.panels = 0;
    w.playback = 0;
    w.leaving = 0;
    w.leave_pending = 0;
    w.seek_target = 0;
    w.paused = 0;
    w.overlays = 0;
    w.step = 0;
    w.end_frame = 0;
    w.end_logged = 0;
    w.highest_frame = 0;
    w.round_seek = 0;
    w.snapshots_first_logged = 0;
    w.previous_buttons = 0;
    w.repeat_start_ms = 0;
    w.speed_step = REPLAY_SPEED_PLAIN;
    app_clock_set_rate(CLOCK_RATE_DEFAULT);
    w.watch_start = app_counter();
    log_line("replays: watching %s", w.path);
}

static void advance_panels(void) {
    int kind = 0, steps = 0;
    switch (replay_watch.panels) {
    case 1:
        if (!app_panels_closing()) start_watching();
        break;
    case 2:
        if (!app_panels_closing() && app_loop_frames() > replay_watch.leave_frame + LEAVE_PANEL_FRAMES)
            replay_view_back_to_menu(1);
        break;
    case 3:
        if (!flow_panel_transition(&kind, &steps)) {
            paint_set_panel_mode(0);
            replay_watch.panels = 0;
        }
        break;
    default:
        break;
    }
}

void app_step_replays(LoopPass& p) {
    replay_window_test_step();
    if (replay_watch.watching && !replay_watch.takeover) replay_view_controls(p.in_front);
    if (!replay_watch.watching && replay_watch.panels == 0) take_chosen_replay();
    advance_panels();
    // Back at the menu: the buttons held then stay out of the game until released.
    if (replay_watch.panels == 3 && !loop_memory.back_at_menu) loop_memory.masks_raise = 1;
    loop_memory.back_at_menu = replay_watch.panels == 3;
    if (replay_watch.panels != 0) return;
    if (loop_memory.sounds_kept && replay_watch.watching && replay_watch.playback == 1 &&
        !replay_watch.running_unseen) {
        snd_set_keep_new_sounds(0);
        loop_memory.sounds_kept = 0;
    }
    int kind = 0, steps = 0;
    if (replay_watch.leave_pending && !(flow_panel_transition(&kind, &steps) && kind == 5))
        replay_view_leave();
}

// The replay's own memory card: fresh rankings for its match.
static void use_replay_card(void) {
    char folder[600];
    snprintf(folder, sizeof folder, "%s\\replay_card", port_settings.saves_folder);
    CreateDirectoryA(folder, nullptr);
    char rankings[620];
    snprintf(rankings, sizeof rankings, "%s\\rankings.bin", folder);
    DeleteFileA(rankings);
    host_use_save_folder(folder);
}

void app_step_playback_start(LoopPass&) {
    if (!game_started() || netset_state() != 0 || netset_fade_active()) return;
    if (replay_watch.watching && replay_watch.playback == 0 && app_game_mode()[0] == 3) {
        replay_watch.playback = 2;
        ReplayHead& head = replay_watch.head;
        head = ReplayHead{};
        if (!replay_read_body(replay_watch.path, &head)) {
            log_line("replays: %s is not a replay this build reads", replay_watch.path);
            return;
        }
        use_replay_card();
        if (replay_apply_edition(&head)) scene_fade_hold_restore(nullptr);
        replay_watch.rules = head.rules;
        replay_watch.language_before = language_english;
        if ((head.edition ? 1 : 0) != language_english) app_set_game_language(head.edition ? 1 : 0);
        replay_playback_begin_entry();
        replay_watch.playback = 1;
    }
    if (!replay_watch.watching && !replay_versus_mode_active()) replay_recording_clear();
}

// The current frame at a held end pauses; a pause (not stepping, not seeking, not leaving)
// runs no game frame.
void app_step_replay_end(LoopPass& p) {
    ReplayWatch& w = replay_watch;
    if (!w.watching || w.playback != 1 || w.leaving || w.takeover) return;
    if (w.end_frame && !seeking() && replay_playback_frame() >= w.end_frame) w.paused = 1;
    if (w.paused && !w.step && !seeking()) p.held = 1;
}

void app_step_takeover_input(LoopPass& p) {
    ReplayWatch& w = replay_watch;
    if (!w.takeover) return;
    if (w.takeover_countdown > 0) {
        p.held = 1;
        return;
    }
    uint32_t recorded[2] = {0, 0};
    replay_next_inputs(recorded);
    if (!w.takeover_started) {
        const int taker = w.takeover == 2 ? 1 : 0;
        recorded[taker] = p.words[0] | p.words[1];
    }
    p.words[0] = recorded[0];
    p.words[1] = recorded[1];
    p.replay_drives = 1;
}

// The replay's buttons ran out: a leave runs on with zero words; frames run unseen seek to the
// highest frame reached instead, so that it is drawn; else the watched replay holds at its end.
static void replay_ran_out(LoopPass& p) {
    ReplayWatch& w = replay_watch;
    if (w.watching && w.leaving) {
        p.words[0] = p.words[1] = 0;
        p.replay_drives = 1;
        return;
    }
    const uint32_t frame = replay_playback_frame();
    p.held = 1; // no recorded buttons: no frame runs on invented ones
    if (w.watching && w.running_unseen) {
        replay_seek(w.highest_frame);
        if (w.seek_target) return;
        w.round_seek = 0; // no snapshot to run from: held where it is
    }
    if (w.watching) replay_view_hold_end(frame);
}

void app_step_replay_input(LoopPass& p) {
    ReplayWatch& w = replay_watch;
    if (w.playback != 1) {
        w.reached_first_shown = 0;
        return;
    }
    if (!w.takeover && !p.held) {
        uint32_t recorded[2];
        if (replay_next_inputs(recorded)) {
            p.words[0] = recorded[0];
            p.words[1] = recorded[1];
            p.replay_drives = 1;
        } else {
            replay_ran_out(p);
        }
    }
    const uint32_t frame = replay_playback_frame();
    const int before_first = replay_before_first_frame() ? 1 : 0;
    // Unseen: the frame before the start frame, a seek target ahead, a round seek waiting.
    const int before_seek = w.watching && (frame < w.seek_target || w.round_seek != 0);
    w.reached_first_shown = !before_first;
    if (p.replay_drives && !w.takeover) {
        const int unseen = before_first || before_seek;
        if (unseen && !w.running_unseen)
            app_begin_unseen();
        else if (!unseen && w.running_unseen)
            app_end_unseen();
    }
}
