// The scripted viewer test: built-in scripts of steps that wait for the viewer's states, give it
// buttons and save the window's pictures, one step a pass. The frame loop runs its step every
// pass, so that a test drives the REPLAYS page and the viewer through the whole program's frames
// as a player would; it is a test switch: nothing runs until a test names a picture folder
// (replay_window_test_for_tests), which no setting does.
#include "replays/replay.h"
#include "replays/replay_page.h"
#include "replays/replays_hooks.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "runtime/screen_fade.h"
#include "runtime/game.h"
#include "runtime/gmem.h"
#include "runtime/records.h"
#include "base/file.h"
#include "base/log.h"
#include "replays/replay_watch.h"
#include "sound/snd_glue.h"

namespace {

// run_step dispatches on these kinds, except END, which replay_window_test_step takes before
// calling it. A kind without a case there falls to the default and counts as done at once.
enum {
    WAIT_PAGE = 0,
    WAIT_FIGHT_180 = 1,
    WAIT_FRAMES = 2,
    WAIT_SETTLED = 3,
    PRESS_EVERY_THIRD = 4,
    SAVE = 5,
    WAIT_MENU_CLOSED = 6,
    WAIT_PLAYING = 7,
    HOLD_MS = 8,
    OPEN_VIEWER_PAUSE = 9,
    WAIT_OWN_PANELS = 10,
    SAVE_FRAMES = 11,
    WAIT_INPUT_SCRIPT = 12,
    OPEN_PAUSE = 13,
    GIVE_FRAMES = 14,
    WAIT_MENU_MODE = 15,
    END = 22,
};

// What count means depends on the kind: passes for WAIT_FRAMES, GIVE_FRAMES and SAVE_FRAMES,
// presses for PRESS_EVERY_THIRD, milliseconds for HOLD_MS. The name is logged when the step
// finishes (an empty one is not) and also names the saved picture.
struct Step {
    int kind;
    uint32_t buttons;
    int count;
    const char* name;
};

// A script must close with an END row, because the step index is advanced with no length to check
// against.
const Step SEEK_SCRIPT[] = {
    {WAIT_PLAYING, 0, 0, "watching"},
    {WAIT_FIGHT_180, 0, 0, "180 frames in"},
    {WAIT_FRAMES, 0, 300, ""},
    {PRESS_EVERY_THIRD, REPLAY_VIEW_PAUSE, 1, "the pause pressed"},
    {PRESS_EVERY_THIRD, REPLAY_VIEW_JUMP | REPLAY_VIEW_SLOWER, 1, ""},
    {WAIT_SETTLED, 0, 0, "the seek back done"},
    {SAVE, 0, 0, "paused_after_seek"},
    {END, 0, 0, ""},
};
const Step STEPS_SCRIPT[] = {
    {WAIT_PLAYING, 0, 0, "watching"},
    {WAIT_FIGHT_180, 0, 0, "180 frames in"},
    {PRESS_EVERY_THIRD, REPLAY_VIEW_OVERLAYS, 1, "the bar shown"},
    {PRESS_EVERY_THIRD, REPLAY_VIEW_PAUSE, 1, "the pause pressed"},
    {PRESS_EVERY_THIRD, REPLAY_VIEW_STEP_FORWARD, 2, ""},
    {WAIT_SETTLED, 0, 0, "two steps forward"},
    {SAVE_FRAMES, 0, 3, "stepped"},
    {PRESS_EVERY_THIRD, REPLAY_VIEW_STEP_BACK, 1, ""},
    {WAIT_SETTLED, 0, 0, "a step back"},
    {SAVE, 0, 0, "stepped_back"},
    {END, 0, 0, ""},
};
const Step LEAVE_SCRIPT[] = {
    {WAIT_PLAYING, 0, 0, "watching"},
    {WAIT_FIGHT_180, 0, 0, "180 frames in"},
    {PRESS_EVERY_THIRD, REPLAY_VIEW_LEAVE, 1, "left"},
    {WAIT_OWN_PANELS, 0, 0, ""},
    {WAIT_PAGE, 0, 0, "the REPLAYS page open"},
    {WAIT_FRAMES, 0, 30, ""},
    {SAVE, 0, 0, "back_at_the_page"},
    {END, 0, 0, ""},
};
const Step* const SCRIPTS[3] = {SEEK_SCRIPT, STEPS_SCRIPT, LEAVE_SCRIPT};

// The state of one run. Assigning a fresh Run restarts it, and a null script means no test is
// running.
struct Run {
    char folder[260];
    const Step* script;
    int step;
    int done;
    int frames;      // frames in the current step
    double since_ms; // when the current step began
    double logged_ms;
    uint32_t buttons;
};
Run g_run;

// The file is a headerless dump but for two 32-bit words, width then height, followed by four
// bytes a pixel: 640 by 480 gives 8 + 1228800 = 1228808 bytes. The pixels read from the window
// belong to this routine, which frees them on both ways out.
void save_picture(const char* name) {
    int32_t w = 0, h = 0;
    uint32_t* pixels = replays_hooks.paint_read_window ? replays_hooks.paint_read_window(&w, &h) : nullptr;
    char path[600];
    snprintf(path, sizeof path, "%s\\%s.raw", g_run.folder, name);
    // The 16384 limit on each side keeps the size computed below at 1 GiB plus the 8 bytes at
    // most. Freeing a null picture does nothing.
    if (!pixels || w <= 0 || h <= 0 || w > 16384 || h > 16384) {
        free(pixels);
        log_line("window test: %s not saved: no picture read", name);
        return;
    }
    const size_t n = 8 + size_t(w) * size_t(h) * 4;
    uint8_t* bytes = static_cast<uint8_t*>(malloc(n));
    if (bytes) {
        const uint32_t size[2] = {uint32_t(w), uint32_t(h)};
        memcpy(bytes, size, 8);
        memcpy(bytes + 8, pixels, n - 8);
        if (!file_write_whole(path, bytes, n)) log_line("window test: %s could not be written", name);
        free(bytes);
    }
    free(pixels);
}

// A seek, a round seek and a pending single step must all have ended, so a picture taken next
// shows the frame asked for.
int settled(void) {
    const ReplayWatch& w = replay_watch;
    return !w.seek_target && !w.round_seek && !w.step;
}

// WAIT_OWN_PANELS waits while this is true, so it passes at once when no fade is active or another
// kind is running.
int own_panels_one_step(void) {
    const ScreenFade* fade = reinterpret_cast<const ScreenFade*>(gmem_port_request());
    return fade && fade->active && fade->kind == FADE_PANELS_CLOSE && fade->step <= 1;
}

// One pass of the current step: 1 when it is done.
int run_step(const Step& s) {
    const ReplayWatch& w = replay_watch;
    const uint8_t* mode = game_state()->mode;
    switch (s.kind) {
    case WAIT_PAGE:
        return replay_page_active();
    case WAIT_FIGHT_180:
        // With a playback starting at frame 100, this passes from frame 280 on.
        return w.watching && w.playback == 1 &&
               replay_playback_frame() >= replay_playback_head()->start_frame + 180;
    case WAIT_FRAMES:
        return g_run.frames >= s.count;
    case WAIT_SETTLED:
        return settled();
    // The buttons go down for one pass and stay up for two, so repeated presses stay apart. A
    // count of 2 presses on passes 0 and 3 and finishes on pass 6.
    case PRESS_EVERY_THIRD:
        if (g_run.frames >= 3 * s.count) return 1;
        if (g_run.frames % 3 == 0) g_run.buttons = s.buttons;
        return 0;
    case SAVE:
        save_picture(s.name);
        return 1;
    case WAIT_MENU_CLOSED:
        return !replays_hooks.menu_is_open();
    case WAIT_PLAYING:
        return w.watching && w.playback == 1;
    // Held for count milliseconds, then left released for 100 more before the next step: a count
    // of 500 finishes at 600.
    case HOLD_MS: {
        const double held = replay_view_clock_ms() - g_run.since_ms;
        if (held < s.count) g_run.buttons = s.buttons;
        return held >= s.count + 100;
    }
    case OPEN_VIEWER_PAUSE:
        replays_hooks.menu_open_replay_pause();
        return 1;
    case WAIT_OWN_PANELS:
        return !own_panels_one_step();
    // Saves one picture a pass, numbered from the pass: a count of 3 writes _000, _001 and _002,
    // and the fourth pass ends the step.
    case SAVE_FRAMES: {
        if (g_run.frames >= s.count) return 1;
        char name[96];
        snprintf(name, sizeof name, "%s_%03d", s.name, g_run.frames);
        save_picture(name);
        const ScreenFade* fade = reinterpret_cast<const ScreenFade*>(gmem_port_request());
        log_line(
            "window test: %s: replay frame %u, game frame %u, mode %d.%d.%d.%d, fade %d, panels %d, music %s",
            name, replay_playback_frame(), unsigned(game_frame_count()), mode[0], mode[1], mode[2], mode[3],
            fade ? fade->kind : -1, w.panels, snd_music_state()->music_playing ? "playing" : "off");
        return 0;
    }
    case WAIT_INPUT_SCRIPT:
        return 1; // no scripted input of its own in this build
    case OPEN_PAUSE:
        replays_hooks.menu_open_pause();
        return 1;
    // Unlike PRESS_EVERY_THIRD, the buttons stay down on consecutive passes, with no release
    // between.
    case GIVE_FRAMES:
        if (g_run.frames >= s.count) return 1;
        g_run.buttons = s.buttons;
        return 0;
    case WAIT_MENU_MODE:
        return mode[0] == 1 && mode[1] == 5 && mode[2] == 1;
    default:
        return 1;
    }
}

} // namespace

// The old run is cleared before the arguments are checked, so a null folder or a script outside 0
// to 2 stops a test under way.
void replay_window_test_for_tests(const char* folder, int script) {
    g_run = Run{};
    if (!folder || script < 0 || script > 2) return;
    snprintf(g_run.folder, sizeof g_run.folder, "%s", folder);
    g_run.script = SCRIPTS[script];
    g_run.since_ms = g_run.logged_ms = replay_view_clock_ms();
}

int replay_window_test_done(void) {
    return g_run.done;
}

uint32_t replay_window_test_buttons(void) {
    return g_run.script ? g_run.buttons : 0;
}

// Moves on by at most one step a pass. The buttons are cleared first, so a step must give them
// again on each pass it wants them down.
void replay_window_test_step(void) {
    if (!g_run.script || g_run.done) return;
    g_run.buttons = 0;
    const Step& s = g_run.script[g_run.step];
    if (s.kind == END) {
        g_run.done = 1;
        return;
    }
    // Read once before the step runs, so the time spent saving a picture counts towards the next
    // step.
    const double now = replay_view_clock_ms();
    if (run_step(s)) {
        if (s.name[0]) log_line("window test: %s", s.name);
        ++g_run.step;
        g_run.frames = 0;
        g_run.since_ms = g_run.logged_ms = now;
        return;
    }
    // Counted after the step has run, so its first pass sees 0.
    ++g_run.frames;
    // The minute is allowed to each step, not to the whole script; a run that ends this way also
    // reports itself done.
    if (now - g_run.since_ms > 60000) {
        log_line("window test: step %d (%s) waited a minute: over", g_run.step, s.name);
        g_run.done = 1;
        return;
    }
    if (now - g_run.logged_ms >= 5000) {
        g_run.logged_ms = now;
        const ReplayWatch& w = replay_watch;
        uint32_t starts[REPLAY_ROUNDS];
        log_line("window test: step %d waiting; replay frame %u, rounds seen %d, seek %u, seek rounds %d, "
                 "unseen %d, "
                 "held %d, paused %d, playing %d, dc frame %u",
                 g_run.step, replay_playback_frame(), replay_round_starts(starts), w.seek_target,
                 w.round_seek, w.running_unseen, w.end_frame != 0, w.paused, w.playback == 1,
                 unsigned(game_frame_count()));
    }
}
