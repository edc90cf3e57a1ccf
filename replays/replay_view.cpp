// The replay viewer: speeds, pause, frame steps and their repeat, seeks through the snapshots it
// takes while the replay runs, round jumps, the held end, the takeover's return, leaving back to
// the main menu, and the playback bar's facts. The frame loop calls it at fixed places of each
// pass; its state is ReplayWatch's viewer part. Main thread only.
#include "replays/replay.h"
#include "replays/replays_hooks.h"
#include "draw/renderer.h"
#include "game/training/training.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "runtime/screen_fade.h"
#include "online/roll.h"
#include "runtime/game.h"
#include "runtime/gmem.h"
#include "runtime/records.h"
#include "base/log.h"
#include "replays/replay_watch.h"
#include "base/run_words.h"
#include "sound/gsnd.h"
#include "sound/snd.h"

// Turns viewer buttons into changes of the shared replay_watch state, and turns a seek into a
// restored snapshot plus frames run forward to a target. The controls set speed, pause, a single
// step, a seek target or a wait for a further round. After a frame has run,
// replay_view_after_frame raises the highest frame, adds snapshots and ends the seeks that have
// arrived. Since a frame is reached by running from an earlier one, going backwards depends on the
// snapshots already taken. Leaving first closes the panels, and the return to the menu then frees
// what was kept and clears the state.
const ReplaySpeed REPLAY_SPEEDS[REPLAY_SPEED_COUNT] = {
    {"0.5x", 30}, {"0.75x", 45}, {"1.0x", 60}, {"1.1x", 66}, {"1.2x", 72}, {"1.5x", 90}, {"2.0x", 120}};

namespace {

enum : uint32_t {
    PREVIOUS_ROUND_NEAR = 60, // a round start this close behind counts as the one being watched
    SEEK_LINE_FRAMES = 600,
    SNAPSHOT_LINE_EVERY = 25,
    REPEAT_STEPS_MAX = 600, // steps one frame's repeat gives at most
    PANELS_KIND = 6,        // the game's panel transition (the port's request of kind 6)
    PENDING_LEAVE_KIND = 5,
    MUSIC_FADE_FRAMES = 32,
};

// A held repeat waits 25 ms for its first step, then climbs from 20 to 120 steps a second over the
// next 1500 ms.
const double REPEAT_FIRST_MS = 25, REPEAT_RAMP_MS = 1500;

// The first snapshot_count entries are in use, in rising frame order, which the scan in
// replay_seek relies on. Each owns its snapshot and its readouts until replay_view_free_snapshots.
ReplaySeekSnapshot g_snapshots[REPLAY_SNAPSHOTS];

uint32_t current_frame(void) {
    return replay_playback_frame();
}

uint32_t start_frame(void) {
    return replay_playback_head()->start_frame;
}

// The seek target, or the current frame when no seek runs: what a jump counts from.
uint32_t seek_base(void) {
    // Counting from the target lets presses add up: two back steps during a seek to 500 aim at
    // 499, then 498. Zero can mean no seek because replay_seek sets only targets above a
    // snapshot's frame.
    return replay_watch.seek_target ? replay_watch.seek_target : current_frame();
}

void set_speed(int index) {
    if (index < 0) index = 0;
    if (index >= REPLAY_SPEED_COUNT) index = REPLAY_SPEED_COUNT - 1;
    replay_watch.speed_step = index;
    // The rate is handed over as fps times 1000, so 1.1x gives 66000.
    if (replays_hooks.app_clock_set_rate) replays_hooks.app_clock_set_rate(REPLAY_SPEEDS[index].fps * 1000);
}

// The game's own panel transition running (the port's request of that kind), with its step
// and its frames left.
int game_panels(int kind, int* step, int* frames_left) {
    const ScreenFade* fade = reinterpret_cast<const ScreenFade*>(gmem_port_request());
    if (!fade || !fade->active || fade->kind != kind) return 0;
    if (step) *step = fade->step;
    if (frames_left) *frames_left = fade->frames_left;
    return 1;
}

void free_readouts_and_snapshot(ReplaySnapshot** snapshot, uint8_t** readouts) {
    roll_free_snapshot(*snapshot);
    *snapshot = nullptr;
    free(*readouts);
    *readouts = nullptr;
}

// A copy of the training readouts, or null when it cannot be kept.
uint8_t* save_readouts(void) {
    uint8_t* readouts = static_cast<uint8_t*>(malloc(size_t(training_snapshot_size())));
    if (readouts) training_snapshot_save(readouts);
    return readouts;
}

// Readouts that could not be saved are reset, since those in place belong to the frame being left.
void restore_readouts(const uint8_t* readouts) {
    if (readouts)
        training_snapshot_restore(readouts);
    else
        training_data_reset();
}

void take_snapshot(uint32_t c) {
    ReplayWatch& w = replay_watch;
    ReplaySnapshot* snapshot = roll_take_snapshot();
    if (!snapshot) return; // skipped: a later seek restores an older one
    // The caller has checked that a slot is free. The count rises only once the entry is filled,
    // so a failed snapshot uses no slot.
    ReplaySeekSnapshot& s = g_snapshots[w.snapshot_count];
    s.frame = c;
    s.snapshot = snapshot;
    s.readouts = save_readouts();
    replay_save_position(s.position);
    s.language = language_english;
    w.snapshots = g_snapshots;
    const int n = ++w.snapshot_count;
    if (!w.snapshots_first_logged) {
        w.snapshots_first_logged = 1;
        const int64_t f = replays_hooks.app_counter_frequency ? replays_hooks.app_counter_frequency() : 0;
        const int64_t now = replays_hooks.app_counter ? replays_hooks.app_counter() : 0;
        const double seconds = f > 0 ? (double)(now - w.watch_start) / (double)f : 0.0;
        log_line("replays: its fight reached after %u frames run unseen, in %.1f s", c, seconds);
    }
    // Logs snapshots 1, 26, 51 and so on.
    if ((n - 1) % SNAPSHOT_LINE_EVERY == 0)
        log_line("replays: snapshot %d at frame %u (%zu MB of pages kept)", n, c,
                 size_t(roll_snapshot_bytes() >> 20));
}

// The match's end screens: mode (2, any, 2, 2), both phases 6, the screen byte at GameState
// offset 16 at most 0, and the last round's side set.
int match_end_shown(void) {
    const GameState* state = game_state();
    const uint8_t* mode = state->mode;
    const uint8_t* phase = state->phase;
    // Read as signed, so a byte of 0xFF is -1 and passes the test below.
    const int8_t screen = int8_t(reinterpret_cast<const uint8_t*>(state)[16]);
    return mode[0] == 2 && mode[2] == 2 && mode[3] == 2 && phase[0] == 6 && phase[1] == 6 && screen <= 0 &&
           view(state)->last_round_side != 0;
}

// The step repeat of a held step button with the jump modifier: the steps it gives this frame
// (at most REPEAT_STEPS_MAX).
int repeat_steps(uint32_t held, uint32_t pressed) {
    ReplayWatch& w = replay_watch;
    const uint32_t steps = held & (REPLAY_VIEW_STEP_BACK | REPLAY_VIEW_STEP_FORWARD);
    // Holding both step buttons, or neither, ends the repeat.
    const int one = steps == REPLAY_VIEW_STEP_BACK || steps == REPLAY_VIEW_STEP_FORWARD;
    if (!(held & REPLAY_VIEW_JUMP) || !one) {
        w.repeat_start_ms = 0;
        return 0;
    }
    const double t = replay_view_clock_ms();
    // A fresh press only starts the timing and gives no step, because replay_view_controls has
    // already counted the press itself.
    if ((pressed & steps) || w.repeat_start_ms <= 0) {
        // Zero means that no repeat runs, so a clock reading of 0 is stored as a tiny positive
        // time. With no clock at all, t never reaches the first due time and nothing repeats.
        w.repeat_start_ms = t > 0 ? t : 1e-9;
        w.repeat_next_ms = w.repeat_start_ms + REPEAT_FIRST_MS;
        return 0;
    }
    int n = 0;
    // Each pass pays out one step that has come due, so a slow frame gives several. The interval
    // after a step is 50 ms at ramp 0 (1000 / 20), about 14.3 ms halfway and about 8.3 ms at full
    // ramp.
    while (t >= w.repeat_next_ms && n < int(REPEAT_STEPS_MAX)) {
        ++n;
        double ramp = (w.repeat_next_ms - w.repeat_start_ms - REPEAT_FIRST_MS) / REPEAT_RAMP_MS;
        ramp = ramp < 0 ? 0 : ramp > 1 ? 1 : ramp;
        w.repeat_next_ms += 1000.0 / (20.0 + 100.0 * ramp);
    }
    if (n == int(REPEAT_STEPS_MAX) && t >= w.repeat_next_ms) {
        // No backlog kept: the next step one interval from now.
        double ramp = (t - w.repeat_start_ms - REPEAT_FIRST_MS) / REPEAT_RAMP_MS;
        ramp = ramp < 0 ? 0 : ramp > 1 ? 1 : ramp;
        w.repeat_next_ms = t + 1000.0 / (20.0 + 100.0 * ramp);
    }
    return steps == REPLAY_VIEW_STEP_BACK ? -n : n;
}

void seek_by(int64_t steps) {
    int64_t target = int64_t(seek_base()) + steps;
    // Only the lower end is held here, in 64 bits so that a step below 0 cannot wrap; replay_seek
    // holds the upper end.
    if (target < 0) target = 0;
    replay_seek(uint32_t(target));
}

void jump(int back) {
    int64_t target =
        int64_t(seek_base()) + (back ? -int64_t(REPLAY_JUMP_FRAMES) : int64_t(REPLAY_JUMP_FRAMES));
    const uint32_t highest = replay_watch.highest_frame;
    if (target < 0) target = 0;
    // A jump past the highest frame reached lands one short of it: with 1000 the highest, the
    // target is 999.
    if (target > int64_t(highest)) target = highest ? int64_t(highest) - 1 : 0;
    replay_seek(uint32_t(target));
}

void previous_round(void) {
    uint32_t starts[REPLAY_ROUNDS];
    const int n = replay_round_starts(starts);
    const uint32_t base = seek_base();
    int i = -1;
    // Leaves i at the last round begun by base, or at -1 before the first; this needs the starts
    // in rising order.
    for (int k = 0; k < n; ++k)
        if (starts[k] <= base) i = k;
    // With starts at 100 and 900, going back from 930 gives 100, but from 1000 it gives 900. The
    // first round has none before it, so it restarts.
    if (i > 0 && base - starts[i] < PREVIOUS_ROUND_NEAR) --i;
    replay_seek(i >= 0 ? starts[i] : start_frame());
}

void next_round(void) {
    ReplayWatch& w = replay_watch;
    uint32_t starts[REPLAY_ROUNDS];
    const int n = replay_round_starts(starts);
    const uint32_t base = seek_base();
    // Begins at 1 because the first round's start is not a next round.
    for (int k = 1; k < n; ++k)
        if (starts[k] > base) {
            replay_seek(starts[k]);
            return;
        }
    // At the held end no further round can come, so no search begins.
    if (w.end_frame && w.end_frame <= current_frame()) return;
    w.seek_target = 0;
    // No known start lies ahead, so the replay must run to find one. round_seek is the number of
    // starts to wait for: with 2 known it is 3, and replay_view_after_frame finishes the search.
    w.round_seek = n + 1;
    w.seek_start_frame = current_frame();
    w.seek_start_ms = replay_view_clock_ms();
}

} // namespace

// Answers 0.0 when there is no counter or no frequency, which leaves logged durations at 0 and
// keeps the step repeat from firing.
double replay_view_clock_ms(void) {
    const int64_t f = replays_hooks.app_counter_frequency ? replays_hooks.app_counter_frequency() : 0;
    if (f <= 0 || !replays_hooks.app_counter) return 0.0;
    return (double)replays_hooks.app_counter() * 1000.0 / (double)f;
}

void replay_view_controls(int read_buttons) {
    ReplayWatch& w = replay_watch;
    if (w.playback == 2) {
        if (!w.leaving) replay_view_back_to_menu(1);
        return;
    }
    if (w.playback != 1 || w.panels != 0) return;
    uint32_t held =
        replays_hooks.replay_page_viewer_buttons ? replays_hooks.replay_page_viewer_buttons(read_buttons) : 0;
    // This bit is a notice rather than a button, so it must not count as a press.
    held &= ~uint32_t(REPLAY_VIEW_CONTROLS_CHANGED);
    // Only buttons that were up at the last reading count as pressed, so holding one toggles or
    // steps once.
    const uint32_t pressed = held & ~w.previous_buttons;
    w.previous_buttons = held;
    if (pressed & REPLAY_VIEW_LEAVE) {
        // While a request of this kind is active, the leave is only noted, so the viewer's own
        // panels do not start over it.
        if (game_panels(PENDING_LEAVE_KIND, nullptr, nullptr))
            w.leave_pending = 1;
        else
            replay_view_leave();
        return;
    }
    if (pressed & REPLAY_VIEW_OVERLAYS) w.overlays = !w.overlays;
    if (pressed & REPLAY_VIEW_PAUSE) w.paused = !w.paused;
    const uint32_t speed_keys = pressed & (REPLAY_VIEW_SLOWER | REPLAY_VIEW_FASTER);
    if (held & REPLAY_VIEW_JUMP) {
        // With the jump modifier held, the speed buttons jump instead. Jumps are ignored during a
        // round search, whose goal is not yet a known frame.
        if (speed_keys && !w.round_seek) jump((speed_keys & REPLAY_VIEW_SLOWER) != 0);
    } else {
        if (speed_keys & REPLAY_VIEW_SLOWER) set_speed(w.speed_step - 1);
        if (speed_keys & REPLAY_VIEW_FASTER) set_speed(w.speed_step + 1);
    }
    int steps = 0;
    if (pressed & REPLAY_VIEW_STEP_BACK) --steps;
    if (pressed & REPLAY_VIEW_STEP_FORWARD) ++steps;
    steps += repeat_steps(held, pressed);
    // Presses of both step buttons cancel out. Any net step pauses the replay, even when a round
    // search keeps the step itself from being taken.
    if (steps) {
        w.paused = 1;
        if (!w.round_seek) {
            // One step forward just lets the next frame run. A step back, several steps, or a step
            // during a seek must go through a new target.
            if (steps == 1 && !w.seek_target)
                w.step = 1;
            else
                seek_by(steps);
        }
    }
    if (pressed & REPLAY_VIEW_PREVIOUS_ROUND) previous_round();
    if (pressed & REPLAY_VIEW_NEXT_ROUND) next_round();
}

void replay_view_after_frame(void) {
    ReplayWatch& w = replay_watch;
    const uint32_t c = current_frame();
    // Raised before the seek work below, because replay_seek clamps its target to this value.
    if (c > w.highest_frame) w.highest_frame = c;
    const ReplaySeekSnapshot* last = w.snapshot_count ? &g_snapshots[w.snapshot_count - 1] : nullptr;
    // Snapshots may begin one frame before the start frame, so that the start itself can be
    // sought: for a start of 200, one taken at 199 lies before it. The sum is made in 64 bits so
    // that it cannot wrap.
    if (uint64_t(c) + 1 >= start_frame() && w.snapshot_count < REPLAY_SNAPSHOTS &&
        (!last || c >= last->frame + REPLAY_SNAPSHOT_GAP))
        take_snapshot(c);
    if (w.seek_target) {
        if (c >= w.seek_target) {
            log_line("replays: at frame %u (from %u: %u frames run, %.0f ms)", c, w.seek_start_frame,
                     c - w.seek_start_frame, replay_view_clock_ms() - w.seek_start_ms);
            w.seek_target = 0;
        } else if (c > w.seek_start_frame && (c - w.seek_start_frame) % SEEK_LINE_FRAMES == 0) {
            log_line("replays: seeking, at frame %u, %.0f ms since it began", c,
                     replay_view_clock_ms() - w.seek_start_ms);
        }
    }
    if (w.round_seek) {
        uint32_t starts[REPLAY_ROUNDS];
        const int n = replay_round_starts(starts);
        if (n >= w.round_seek) {
            // Cleared here as well because replay_seek can return early without clearing it, and
            // the search would then fire again after the next frame.
            w.round_seek = 0;
            replay_seek(starts[n - 1]);
        }
    }
    // The end of the match also ends a round search, since no further start will come.
    if (match_end_shown()) {
        replay_view_hold_end(c);
        w.round_seek = 0;
        // The target equals the current frame, so replay_seek restores an earlier snapshot and the
        // end frame is run again.
        if (w.running_unseen) replay_seek(c);
    }
    // A single step lasts for one frame.
    w.step = 0;
}

void replay_seek(uint32_t frame) {
    ReplayWatch& w = replay_watch;
    if (!w.snapshot_count) return;
    uint64_t e = frame;
    // The lowest target is one past the first snapshot, as nothing earlier can be run from. The
    // clamps to the highest frame and the held end come after it, so they win when the bounds
    // cross.
    if (e < uint64_t(g_snapshots[0].frame) + 1) e = uint64_t(g_snapshots[0].frame) + 1;
    const uint32_t highest = w.highest_frame;
    if (e > highest) e = highest;
    if (w.end_frame && e > w.end_frame) e = w.end_frame;
    int chosen = -1;
    // Picks the latest snapshot strictly before the target: with snapshots at 100, 400 and 700, a
    // target of 650 picks 400.
    for (int i = 0; i < w.snapshot_count; ++i)
        if (g_snapshots[i].frame < e) chosen = i;
    if (chosen < 0) return; // nothing before it to run from
    const ReplaySeekSnapshot& s = g_snapshots[chosen];
    const uint32_t c = current_frame();
    w.seek_start_frame = c;
    // Restores only when running on would not do or would take longer. For target 650 and snapshot
    // 400, a replay at 500 simply runs on, while one at 800 or 300 goes back to 400.
    if (c >= e || c < s.frame) {
        roll_restore_snapshot(s.snapshot);
        restore_readouts(s.readouts);
        replay_restore_position(s.position);
        if (s.language != language_english && replays_hooks.app_reapply_language)
            replays_hooks.app_reapply_language();
        // Sounds still playing belong to the frame that was left.
        snd_stop_game_sounds();
        // Progress is counted from the snapshot, so the log gives the frames really run: 250 from
        // 400 to 650.
        w.seek_start_frame = s.frame;
    }
    w.seek_start_ms = replay_view_clock_ms();
    w.seek_target = uint32_t(e);
    w.round_seek = 0;
}

void replay_view_hold_end(uint32_t frame) {
    ReplayWatch& w = replay_watch;
    // The end can be reached again after seeking back, but its summary is logged once.
    if (!w.end_logged) {
        w.end_logged = 1;
        log_line("replays: the replay watched reached its end at frame %u: held there", frame);
        const int summary = replay_checks_summary();
        log_line("replays: the replay is over (%s)", summary > 0    ? "every check the same"
                                                     : summary == 0 ? "a check differed"
                                                                    : "no checks in it: recorded in play");
    }
    // From now on this caps replay_seek and stops next_round from searching past the end.
    w.end_frame = frame;
    w.paused = 1;
    w.step = 0;
}

void replay_view_leave(void) {
    ReplayWatch& w = replay_watch;
    w.leaving = 1;
    w.seek_target = 0;
    w.round_seek = 0;
    w.step = 0;
    w.paused = 0;
    w.leave_pending = 0;
    set_speed(REPLAY_SPEED_PLAIN);
    paint_set_panel_mode(1);
    int step = 0, frames_left = 0;
    if (game_panels(PANELS_KIND, &step, &frames_left)) {
        // Works out how far the game's own closing has come: past step 1 it counts as complete,
        // otherwise the frames left are taken from the full length.
        int in = step > 1 ? REPLAY_LEAVE_FRAMES : REPLAY_LEAVE_FRAMES - frames_left;
        if (in < 0) in = 0;
        const uint64_t now = app_loop_frames();
        // Dates the leave back to when those panels began, so the closing is not timed afresh. The
        // test keeps the unsigned subtraction from wrapping early in the run.
        w.leave_frame = now > uint64_t(in) ? now - uint64_t(in) : 0;
        if (!view(game_state())->last_round_side) gsnd_music_fade_out(MUSIC_FADE_FRAMES);
        log_line("replays: leaving the replay (the game's own panels closing already: %d frames in)", in);
    } else {
        if (replays_hooks.scene_start_fade)
            replays_hooks.scene_start_fade(0, REPLAY_LEAVE_FRAMES, PANELS_KIND);
        gsnd_music_fade_out(MUSIC_FADE_FRAMES);
        snd_stop_game_sounds();
        w.leave_frame = app_loop_frames();
        log_line("replays: leaving the replay (its panels closing)");
    }
    // Any value but 0 makes replay_view_controls ignore the buttons, so a leave cannot be started
    // twice.
    w.panels = 2;
}

void replay_view_free_snapshots(void) {
    ReplayWatch& w = replay_watch;
    for (int i = w.snapshot_count - 1; i >= 0; --i)
        free_readouts_and_snapshot(&g_snapshots[i].snapshot, &g_snapshots[i].readouts);
    // With a count of 0, replay_seek returns at once and cannot reach a freed entry.
    w.snapshot_count = 0;
}

void replay_view_back_to_menu(int panels) {
    ReplayWatch& w = replay_watch;
    if (replays_hooks.replay_bar_draw) replays_hooks.replay_bar_draw(nullptr, 0);
    // Must come before replay_watch is cleared below, which would lose the only pointers held
    // there. The unseen run and the earlier language are read before that for the same reason.
    free_readouts_and_snapshot(&w.snapshot, &w.training_saved);
    replay_view_free_snapshots();
    if (replays_hooks.host_use_save_folder) replays_hooks.host_use_save_folder(nullptr);
    if (w.running_unseen && replays_hooks.app_end_unseen) replays_hooks.app_end_unseen();
    if (w.language_before >= 0 && w.language_before != language_english &&
        replays_hooks.app_set_game_language)
        replays_hooks.app_set_game_language(w.language_before);
    replay_clear_edition();
    w = ReplayWatch{};
    // Zero would pass for a saved language in the test above, so -1 marks that none is held.
    w.language_before = -1;
    // Clearing left speed_step at 0, which is 0.5x in the table, so the plain speed has to be set
    // again.
    set_speed(REPLAY_SPEED_PLAIN);
    snd_set_keep_new_sounds(0);
    if (replays_hooks.flow_return_to_main_menu) replays_hooks.flow_return_to_main_menu(panels ? 1 : 0);
    // Opens the page only when returning to the menu has not already made it active.
    if (replays_hooks.replay_page_active && !replays_hooks.replay_page_active() &&
        replays_hooks.replay_page_open_faded)
        replays_hooks.replay_page_open_faded();
    paint_set_panel_mode(1);
    w.panels = 3;
    log_line("replays: back to the main menu, the REPLAYS page over it (%s)",
             panels ? "the panels opening over it" : "its fade in from white");
}

void replay_takeover_back(void) {
    ReplayWatch& w = replay_watch;
    free_readouts_and_snapshot(&w.snapshot, &w.training_saved);
    set_speed(w.speed_step_saved);
    w.takeover = 0;
    w.takeover_countdown = 0;
    w.takeover_started = 0;
    w.paused = 1;
    // The way back is an ordinary seek to the frame where the takeover began, so it needs a viewer
    // snapshot from before that frame.
    replay_seek(w.takeover_frame);
    log_line("replays: back to the replay from the takeover, paused at its frame %u", w.takeover_frame);
}

void replay_view_bar(void) {
    const ReplayWatch& w = replay_watch;
    if (!w.watching || w.playback != 1 || w.takeover || w.running_unseen) {
        if (replays_hooks.replay_bar_draw) replays_hooks.replay_bar_draw(nullptr, 0);
        return;
    }
    // Static, so the pointer given to the drawing hook stays valid after this returns; the facts
    // are cleared and refilled on each call.
    static PlaybackBarFacts facts;
    facts = PlaybackBarFacts{};
    const ReplayHead* head = replay_playback_head();
    const uint32_t start = head->start_frame, c = current_frame();
    // The bar counts from the start frame and stops at the recorded length: with start 200, 5200
    // frames and the replay at 1700, it shows 1500 of 5000.
    const uint32_t shown = c < head->frames ? c : head->frames;
    facts.paused = w.paused ? 1 : 0;
    facts.english = language_english ? 1 : 0;
    facts.hidden = w.overlays ? 0 : 1;
    facts.current = shown > start ? shown - start : 0;
    facts.total = head->frames > start ? head->frames - start : 0;
    uint32_t starts[REPLAY_ROUNDS];
    const int n = replay_round_starts(starts);
    facts.round_count = n;
    int round = 0;
    for (int i = 0; i < n; ++i) {
        facts.round_starts[i] = starts[i] > start ? starts[i] - start : 0;
        if (starts[i] <= c) ++round;
    }
    // Before the first round start the count is 0, and the bar still shows round 1.
    facts.current_round = round > 0 ? round : 1;
    snprintf(facts.speed, sizeof facts.speed, "%s", REPLAY_SPEEDS[w.speed_step % REPLAY_SPEED_COUNT].label);
    facts.differing_round = replay_first_differing_round();
    if (replays_hooks.replay_bar_draw) replays_hooks.replay_bar_draw(&facts, 1);
}
