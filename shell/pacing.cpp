// The pacing: the refresh observer, the hand-over moment, the present decision, the swap
// interval and the foreground test.
#include "shell/clock.h"
#include "shell/pacing.h"

#include <math.h>
#include <stdio.h>

#include "draw/paint.h"
#include "draw/vkr.h"
#include "base/cfg.h"
#include "base/log.h"
#include "base/run_words.h"
#include "shell/window.h"
#include "hud/hud.h"

// Decides when a frame starts, when its picture is handed over and whether it is presented at all.
// The observer turns a due moment on the clock into a wake moment about half a refresh ahead of a
// chosen refresh. The present step works from that refresh, or, when it is 0, waits for the
// hand-over moment instead. Both use refresh_observer, whose last_refresh carries the choice from
// frame to frame until an unseen pass or unknown refreshes clear it. Moments are in counter
// counts, f of them to the second. The swap interval and the foreground test keep their own state.
ForegroundState foreground_state;

static int32_t swap_interval;
static double monitor_rate_hz = 60.0;

static double counts_ms(double counts, int64_t f) {
    return counts * 1000.0 / (double)f;
}

static unsigned long long loop_frame(void) {
    return (unsigned long long)app_loop_frames();
}

// ---- the refresh observer ----

int app_refreshes_usable(void) {
    return !refresh_observer.follows_pictures;
}

int64_t app_refresh_observer(int64_t due, int64_t f, int vsync_on, int windowed_or_composed,
                             int64_t* chosen_refresh) {
    RefreshObserver& o = refresh_observer;
    const double rate = (double)frame_clock.rate_mhz;
    // The rate is in thousandths of a hertz: at 60000 and 10,000,000 counts a second, a frame is
    // about 166,667 counts and half of one about 83,333.
    const double half = (double)f * 1000.0 / (2.0 * rate); // half a frame
    int64_t vblank = 0;
    double period = 0;
    int known = 0;
    if (vsync_on || windowed_or_composed) {
        known = paint_refresh_timing(&vblank, &period);
        // A period that is not a positive count would never move the choice along the grid.
        if (known && !(period > 0 && isfinite(period))) known = 0;
    }
    // A changed count drops the verdict that the monitor follows the pictures, so that the monitor
    // is judged afresh.
    uint32_t changes = __atomic_load_n(&vkr_monitor_changes, __ATOMIC_RELAXED);
    if (changes != o.monitor_changes) {
        o.monitor_changes = changes;
        o.follows_pictures = 0;
    }
    // Once taken, the verdict holds until the monitor count changes. It is taken only with vsync
    // on and the pictures going straight to the display.
    if (vsync_on && !windowed_or_composed && __atomic_load_n(&vkr_refresh_uneven, __ATOMIC_RELAXED) &&
        !o.follows_pictures) {
        o.follows_pictures = 1;
        o.lines++;
        log_line("frame %llu: the monitor follows the pictures (G-SYNC or FreeSync): in front, frames on the "
                 "clock",
                 loop_frame());
    }
    int use = known;
    // With the verdict in force, the refreshes still serve while the desktop composes the
    // pictures.
    if (o.follows_pictures) use = known && windowed_or_composed;
    if (vsync_on || windowed_or_composed) {
        if (use != o.refreshes_known && o.lines < CLOCK_OBSERVER_LINES) {
            o.lines++;
            log_line("frame %llu: the monitor's refreshes %s", loop_frame(),
                     use ? "known again: frames start by them"
                         : "not known (uneven): frames start on the clock");
        }
        o.refreshes_known = use;
    }
    if (!use) {
        // With the last refresh forgotten, the next known one is chosen afresh from the due
        // moment, not from an old grid.
        o.last_refresh = 0;
        *chosen_refresh = 0;
        return due;
    }
    o.period = period;

    // The wake moment has to lie in this window, one frame wide and centred on the due moment.
    const double low = (double)due - half, high = (double)due + half;
    // One frame after the last refresh keeps the choice steady. The first time, half a period past
    // the due moment is aimed at, because the wake moment lies half a period ahead of the refresh.
    const double aim =
        o.last_refresh ? (double)o.last_refresh + (double)f * 1000.0 / rate : (double)due + period / 2;
    // The refresh nearest the aim: with vblank 0, period 100 and aim 270, floor(2.7 + 0.5) is 3,
    // so 300.
    const double c = (double)vblank + period * floor((aim - (double)vblank) / period + 0.5);
    double w = c;
    while (w - period / 2 < low)
        w += period;
    // Moves earlier, but not to before the window: when the period is longer than a frame, no
    // refresh may fit. With a window of 0 to 100, period 150 and w 200, the wake moment is 125; a
    // step back would give -25, so w stays.
    while (w - period / 2 >= high) {
        if (w - period - period / 2 < low) break;
        w -= period;
    }
    if (o.lines < CLOCK_OBSERVER_LINES && (!o.last_refresh || w != c)) {
        o.lines++;
        log_line("frame %llu: its refresh %s (%.2f ms from its moment on the clock, the window %.2f to %.2f)",
                 loop_frame(),
                 !o.last_refresh ? "chosen afresh"
                                 : (w > c ? "moved a refresh later" : "moved a refresh earlier"),
                 counts_ms(w - period / 2 - (double)due, f), counts_ms(-half, f), counts_ms(half, f));
    }
    o.last_refresh = (int64_t)w;
    *chosen_refresh = o.last_refresh;
    double wake = w - period / 2;
    // Brings such a wake moment back to the window's edge (125 becomes 100); the chosen refresh
    // itself stays as it is.
    if (wake < low) wake = low;
    if (wake > high) wake = high;
    return (int64_t)wake;
}

// ---- the hand-over moment ----

// The target is held at 3.0 ms after the frame's start: the learned work (the longest
// recent frame up to 5 ms, plus 0.3 ms) only ever lies inside those bounds.
static const double HAND_OVER_LOW_MS = 3.0, HAND_OVER_HIGH_MS = 3.0, HAND_OVER_WORK_CAP_MS = 5.0;

void app_hand_over_moment(int64_t frame_start, int64_t f) {
    PacingStats& s = pacing_stats;
    double c = 0;
    for (int i = 0; i < CLOCK_HAND_OVER_HISTORY; i++) {
        double h = s.hand_over_history[i];
        // Frames over the cap are left out, so that one long stall does not set the target; empty
        // entries of 0 do not count either.
        if (h > 0 && h <= HAND_OVER_WORK_CAP_MS && h > c) c = h;
    }
    double target = c + 0.3;
    if (target < HAND_OVER_LOW_MS) target = HAND_OVER_LOW_MS;
    if (target > HAND_OVER_HIGH_MS) target = HAND_OVER_HIGH_MS;
    s.hand_over_targets += target;
    s.hand_overs++;
    int64_t now = app_counter();
    double work = counts_ms((double)(now - frame_start), f);
    // Stored before the wait below, so the history holds the work alone; it counts from the next
    // frame's target on.
    s.hand_over_history[s.hand_over_next] = work;
    s.hand_over_next = (s.hand_over_next + 1) % CLOCK_HAND_OVER_HISTORY;
    // Already past the target: no wait. Only frames within the cap are counted as having run past.
    if (work >= target) {
        if (work <= HAND_OVER_WORK_CAP_MS) s.ran_past++;
        return;
    }
    const int64_t end = frame_start + (int64_t)(target * (double)f / 1000.0);
    while (now < end) {
        // Sleeps only while more than 1.5 ms remain; the rest is spent reading the counter, as a
        // sleep could end too late.
        if (counts_ms((double)(end - now), f) > 1.5) app_clock_sleep(0);
        now = app_counter();
    }
}

// ---- the present decision ----

int app_present_step(const PresentPass* pass, int64_t f) {
    PacingStats& s = pacing_stats;
    if (pass->unseen) {
        refresh_observer.last_refresh = 0;
        return 0;
    }
    const int64_t r = pass->chosen_refresh;
    if (r == 0 && pass->pass_start) app_hand_over_moment(pass->pass_start, f);
    const double period_ms = paint_refresh_period_ms();
    // The refresh must lie more than half a period after the last one used, or a second picture
    // would go to the same refresh. For a 16 ms period at 10,000,000 counts a second, the margin
    // is 80,000 counts.
    if (r != 0 && r <= s.last_chosen + (int64_t)floor(period_ms * (double)f / 2000.0)) return 0;
    const double frame_ms = 1e6 / (double)frame_clock.rate_mhz;
    // Applies where a frame is shorter than one and a half periods: 60 frames a second on 60 Hz
    // (16.7 against 25 ms), but not on 120 Hz (16.7 against 12.5).
    if (r != 0 && pass->swap_interval > 0 && frame_ms < 1.5 * period_ms && !paint_picture_shown()) {
        s.not_handed_over++;
        s.expected_display = 0;
        return 0;
    }
    paint_present(pass->swap_interval > 0 ? 1 : 0);
    const int64_t now = app_counter();
    if (r != 0) {
        const double period = refresh_observer.period;
        double gpu_ms;
        // The generic form of the load is needed because __atomic_load_n does not take a double.
        __atomic_load(&vkr_frame_gpu_ms, &gpu_ms, __ATOMIC_RELAXED);
        if (gpu_ms < 0) gpu_ms = 0;
        // The picture counts as late when the GPU's time from now on would end less than a quarter
        // of a millisecond before the refresh; it is then expected one refresh later.
        const bool misses = (double)now + gpu_ms * (double)f / 1000.0 > (double)r - (double)f / 4000.0;
        const int64_t expected = misses ? r + (int64_t)period : r;
        // Compares the refreshes between the expected displays with those between the chosen
        // refreshes, both rounded to whole ones. It needs an expected display from the picture
        // before.
        if (s.expected_display && expected > s.expected_display && period > 0) {
            paint_note_refreshes_shown(
                (uint32_t)floor((double)(expected - s.expected_display) / period + 0.5),
                (uint32_t)floor((double)(r - s.last_chosen) / period + 0.5));
        }
        if (pass->pass_start) paint_note_input_latency(counts_ms((double)(expected - pass->pass_start), f));
        s.expected_display = expected;
        s.last_chosen = r;
    } else {
        // Without a refresh there is no expected display; 0 keeps the next picture from being
        // measured against an old one.
        s.expected_display = 0;
        if (s.last_shown) hud_fps_note_frame(counts_ms((double)(now - s.last_shown), f));
    }
    s.last_shown = now;
    return 1;
}

// ---- the swap interval ----

int32_t app_swap_interval_for(int32_t hz, int vsync, int borderless) {
    if (!vsync || !borderless) return 0;
    // The margin takes in rates reported a hertz off. With 2 at 120 Hz a picture stays for two
    // refreshes, which makes 60 a second; 144 Hz falls through to 1.
    if (hz >= 119 && hz <= 121) return 2;
    if (hz >= 239 && hz <= 241) return 4;
    return 1;
}

int32_t app_refresh_rate(HWND window) {
    int32_t hz = 0;
    HMONITOR monitor = MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST);
    MONITORINFOEXA info;
    // The size has to be set before the call, and the larger structure's size is what asks for the
    // device name used below.
    info.cbSize = sizeof info;
    DEVMODEA mode;
    ZeroMemory(&mode, sizeof mode);
    mode.dmSize = sizeof mode;
    if (monitor && GetMonitorInfoA(monitor, &info) &&
        EnumDisplaySettingsA(info.szDevice, ENUM_CURRENT_SETTINGS, &mode))
        hz = (int32_t)mode.dmDisplayFrequency;
    // Windows reports 0 or 1 for the hardware's default rate, which is no real rate; a failed
    // query leaves 0 as well.
    if (hz < 2) hz = 60;
    monitor_rate_hz = hz;
    swap_interval = app_swap_interval_for(hz, cfg_read_int(&port_settings.vsync),
                                          cfg_read_int(&port_settings.borderless));
    return swap_interval;
}

int32_t app_swap_interval(void) {
    return swap_interval;
}

double app_monitor_rate_hz(void) {
    return monitor_rate_hz;
}

// ---- the foreground test ----

int app_composed_by_desktop(void) {
    return foreground_state.composed_by_desktop;
}

void app_foreground_pass(HWND own, HWND foreground) {
    ForegroundState& s = foreground_state;
    if (foreground == own) {
        // Only a stretch too short to have switched the pacing is logged here.
        if (s.passes_behind >= 1 && s.passes_behind <= 29 && s.lines < CLOCK_FOREGROUND_LINES) {
            s.lines++;
            log_line("frame %llu: a window in front for %d frames, %s: the pacing left as it was",
                     loop_frame(), s.passes_behind, s.in_front);
        }
        s.passes_behind = 0;
    } else {
        s.passes_behind++;
        // Described on the first pass of a stretch only, so later lines name the window that came
        // in front first.
        if (s.passes_behind == 1) app_describe_window(foreground, s.in_front, sizeof s.in_front);
    }
    // It takes 30 passes behind to switch over, but a single pass in front sets the count to 0 and
    // switches back at once.
    int composed = s.passes_behind >= 30;
    if (composed != s.composed_by_desktop) {
        s.composed_by_desktop = composed;
        if (composed)
            log_line("frame %llu: the window behind another: its pictures composed by the desktop, as a "
                     "window's (the "
                     "window in front: %s)",
                     loop_frame(), s.in_front);
        else
            log_line("frame %llu: the window in front again: its pictures straight to the display",
                     loop_frame());
    }
}
