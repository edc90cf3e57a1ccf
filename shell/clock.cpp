// The frame clock: frame moments, the rate, the clock step, sleeping and the clock's statistics.
#include "shell/clock.h"

#include <windows.h>
#include <math.h>

#include "online/netset.h"
#include "base/cfg.h"
#include "base/log.h"
#include "base/run_words.h"

FrameClock frame_clock = {CLOCK_RATE_DEFAULT, 0, 0, 0.0, 0, 0, 0, 0};
WakeLeadRing wake_lead_ring;
RefreshObserver refresh_observer = {0, -1, 0, 0, 0, 0.0};
PacingStats pacing_stats;

// ---- the system's platform ----

static int64_t system_counter(void) {
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return now.QuadPart;
}

static int64_t system_frequency(void) {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return f.QuadPart;
}

static void system_sleep_ms(uint32_t ms) {
    Sleep(ms);
}

#ifndef CREATE_WAITABLE_TIMER_HIGH_RESOLUTION
#define CREATE_WAITABLE_TIMER_HIGH_RESOLUTION 0x00000002
#endif

// The timer is made once, on first use; creation may be refused (older systems, some
// emulation layers), and then every wait answers -1.
static int system_timer_wait(double ms, uint32_t limit_ms) {
    // tried is kept apart from the handle so that a refused creation is not attempted again on
    // every wait.
    static HANDLE timer;
    static int tried;
    if (!tried) {
        tried = 1;
        timer =
            CreateWaitableTimerExW(nullptr, nullptr, CREATE_WAITABLE_TIMER_HIGH_RESOLUTION, TIMER_ALL_ACCESS);
    }
    if (!timer) return -1;
    LARGE_INTEGER due;
    // A negative due time counts from now: 3.5 ms becomes -35000 units.
    due.QuadPart = -(LONGLONG)(ms * 10000.0); // relative, 100 ns units
    if (!SetWaitableTimer(timer, &due, 0, nullptr, nullptr, FALSE)) return -1;
    DWORD r = WaitForSingleObject(timer, limit_ms);
    if (r == WAIT_OBJECT_0) return 1;
    if (r == WAIT_TIMEOUT) return 0;
    return -1;
}

static void system_pause(void) {
    __builtin_ia32_pause();
}

// system_platform keeps the system's calls for app_clock_set_platform(nullptr) to restore;
// platform is the copy that the clock calls through. Both are filled once, together.
static ClockPlatform system_platform;
static ClockPlatform platform;
static INIT_ONCE platform_once = INIT_ONCE_STATIC_INIT;

static BOOL CALLBACK platform_fill(PINIT_ONCE, PVOID, PVOID*) {
    system_platform = {system_counter, system_frequency(), system_sleep_ms, system_timer_wait, system_pause};
    platform = system_platform;
    return TRUE;
}

// Any thread may be first to ask for the counter (the controls' poll thread among them).
static void platform_init(void) {
    InitOnceExecuteOnce(&platform_once, platform_fill, nullptr, nullptr);
}

void app_clock_set_platform(const ClockPlatform* replacement) {
    // The one-time fill must come first: were it still open, the next call's platform_init would
    // write the system's calls over the replacement.
    platform_init();
    platform = replacement ? *replacement : system_platform;
}

const ClockPlatform* app_clock_system_platform(void) {
    platform_init();
    return &system_platform;
}

int64_t app_counter(void) {
    platform_init();
    return platform.counter();
}

int64_t app_counter_frequency(void) {
    platform_init();
    return platform.frequency;
}

void app_clock_sleep(uint32_t ms) {
    platform_init();
    platform.sleep_ms(ms);
}

static double counts_ms(int64_t counts, int64_t f) {
    return (double)counts * 1000.0 / (double)f;
}

// ---- moments and the rate ----

int64_t app_clock_moment(int64_t n, int64_t f) {
    int64_t rate = frame_clock.rate_mhz;
    int64_t thousand_n = 1000 * n;
    // Splitting whole seconds from the remainder keeps the products small and the result exact to
    // a count. With f = 10,000,000, rate 60000 and n = 90, thousand_n is 90000: one whole second,
    // and a remainder of 30000 that gives 5,000,000 counts, so the frame is due 15,000,000 counts
    // after start.
    return frame_clock.start + f * (thousand_n / rate) + f * (thousand_n % rate) / rate;
}

void app_clock_set_rate(int32_t rate_mhz) {
    frame_clock.rate_mhz = rate_mhz > 0 ? rate_mhz : CLOCK_RATE_DEFAULT;
    // next_index was counted at the old rate, so the old start cannot stay: frame 6000 lies 100 s
    // after start at 60000 but 200 s after it at 30000.
    frame_clock.start = 0;
}

void app_clock_restart(void) {
    frame_clock.start = 0;
}

static uint32_t training_sessions_seen;

void app_clock_choose_rate(int replay_watched, uint32_t training_sessions, int offline_training_fight,
                           int32_t blind_test_rate_mhz) {
    uint32_t& sessions_seen = training_sessions_seen;
    if (training_sessions != sessions_seen) {
        sessions_seen = training_sessions;
        cfg_write_int(&port_settings.clock_rate_mhz, CLOCK_RATE_DEFAULT);
    }
    if (replay_watched) return;
    int32_t rate = CLOCK_RATE_DEFAULT;
    if (offline_training_fight) {
        rate = blind_test_rate_mhz ? blind_test_rate_mhz : cfg_read_int(&port_settings.clock_rate_mhz);
        if (rate <= 0) rate = CLOCK_RATE_DEFAULT;
    }
    // Setting the rate restarts the clock, so it is done on a change and not on every pass.
    if (rate != frame_clock.rate_mhz) {
        log_line("frame %llu: the clock at %d.%03d frames a second", (unsigned long long)app_loop_frames(),
                 rate / 1000, rate % 1000);
        app_clock_set_rate(rate);
    }
}

// ---- the clock step ----

static void wake_lead_note(int64_t lead) {
    wake_lead_ring.lead[wake_lead_ring.next] = lead;
    // Once the ring is full, next points at the oldest entry, which the following note overwrites.
    wake_lead_ring.next = (wake_lead_ring.next + 1) % CLOCK_WAKE_RING;
    if (wake_lead_ring.fill < CLOCK_WAKE_RING) wake_lead_ring.fill++;
}

static int64_t wake_lead_largest(void) {
    // With no entries the reading moment is the frame's own moment.
    if (wake_lead_ring.fill == 0) return 0;
    int64_t largest = wake_lead_ring.lead[0];
    for (int i = 1; i < wake_lead_ring.fill; i++)
        if (wake_lead_ring.lead[i] > largest) largest = wake_lead_ring.lead[i];
    return largest;
}

// Settles the index of the frame to run (0 after a restart, else next_index), then either sleeps
// until its wake moment or marks it unseen. The index moves on by one in both cases, so a clock
// that is several frames behind catches up one frame a step.
void app_clock_step(const ClockPass* pass, ClockStepResult* out) {
    platform_init();
    const int64_t f = platform.frequency;
    *out = ClockStepResult{};
    if (frame_clock.sleep_first) {
        // The sleep comes before the counter is read, so its time counts towards the frame's
        // lateness.
        frame_clock.sleep_first = 0;
        platform.sleep_ms(1);
    }
    int64_t now = platform.counter();
    int64_t n;
    if (frame_clock.start == 0) {
        frame_clock.start = now;
        // The refresh chosen last belongs to the run that ended; the observer must not continue
        // from it.
        refresh_observer.last_refresh = 0;
        n = 0;
        out->restarted = 1;
    } else {
        n = frame_clock.next_index;
        int64_t late = now - app_clock_moment(n, f);
        // With f = 10,000,000 the limit is 50,000,000 counts. Lateness up to that is worked off by
        // unseen frames; beyond it the clock starts again from now with frame 0.
        if (late > (f / 1000) * CLOCK_STOP_MS) {
            frame_clock.stops++;
            log_line("clock: a stop of %.0f ms at frame %llu, not caught up: the clock goes on from here",
                     counts_ms(late, f), (unsigned long long)app_loop_frames());
            frame_clock.start = now;
            refresh_observer.last_refresh = 0;
            n = 0;
            out->restarted = 1;
        }
    }
    // app_clock_count_pass picks this up and begins its measure anew, so the stop does not lower
    // the measured rate.
    if (out->restarted) pacing_stats.measure_restart = 1;
    out->repeated = frame_clock.repeat;
    // Moved on before the wait; app_clock_step_back takes this back when the frame has to run
    // again.
    frame_clock.next_index = n + 1;
    const int64_t due = app_clock_moment(n, f);
    out->due = due;
    netset_frame_started(due);

    // A frame is still drawn while the next one is not yet due: at 60000 it may start up to about
    // 16.7 ms after its moment.
    if (now < app_clock_moment(n + 1, f)) {
        int64_t chosen = 0;
        int64_t wake = app_refresh_observer(due, f, pass->vsync_on, pass->windowed_or_composed, &chosen);
        if (now < wake) app_sleep_until(wake, f);
        frame_clock.repeat = 0;
        // The planned wake is noted even when it had already passed and no sleep took place.
        wake_lead_note(due - wake);
        out->chosen_refresh = chosen;
        out->wake = wake;
    } else {
        frame_clock.caught_up++;
        out->unseen = 1;
        refresh_observer.last_refresh = 0;
        out->wake = now;
        uint64_t frame = app_loop_frames();
        // The frame number is stored plus one, so 0 means no line yet and frame 0 can still be
        // logged. A loop frame gets at most one line.
        if (pacing_stats.caught_up_logged != frame + 1 &&
            pacing_stats.caught_up_lines < CLOCK_CAUGHT_UP_LINES) {
            pacing_stats.caught_up_logged = frame + 1;
            pacing_stats.caught_up_lines++;
            log_line(
                "frame %llu: caught up, unseen (its moment %.1f ms ago; the menu %s, an online set %s, game "
                "mode %d.%d.%d.%d)",
                (unsigned long long)frame, counts_ms(now - due, f), pass->menu_open ? "open" : "closed",
                pass->online_playing ? "playing" : "not playing", pass->game_mode[0], pass->game_mode[1],
                pass->game_mode[2], pass->game_mode[3]);
        }
    }
    // Uses the largest lead among the noted frames and not this frame's own, so the reading moment
    // stays steady while single leads vary.
    out->read_moment = due - wake_lead_largest();
    out->pass_start = platform.counter();
}

// ---- the online set's adjustments ----

void app_clock_step_back(void) {
    // If the step ran frame 12, next_index is 13 and goes back to 12, and the next step reports it
    // as repeated. At 0 there is no frame to go back to, but the short sleep is still asked for.
    if (frame_clock.next_index > 0) {
        frame_clock.next_index--;
        frame_clock.repeat = 1;
    }
    frame_clock.sleep_first = 1;
}

void app_clock_slow_down(double frames) {
    // Written as a negated comparison so that a NaN is turned away too. A stopped clock has no
    // start to move.
    if (frame_clock.start == 0 || !(frames > 0)) return;
    platform_init();
    double d =
        (double)platform.frequency * frames * 1000.0 / (double)frame_clock.rate_mhz + frame_clock.slow_carry;
    double whole = trunc(d);
    // Moving start delays all later moments alike. With f = 10,000,000 and rate 60000, half a
    // frame is 83333.33 counts: 83333 are added now and the 0.33 is carried into the next call, so
    // small slow-downs do not get lost in rounding.
    frame_clock.start += (int64_t)whole;
    frame_clock.slow_carry = d - whole;
}

// ---- sleeping ----

// How much longer than the time left a timer wait may take before the sleep gives up on
// the timer and spins: a timer that never fires must not hold the main thread.
enum { TIMER_GRACE_MS = 4 };

// With 5 ms left the timer is set to 3.5 ms with a limit of 9 ms; without a timer it sleeps 3 ms.
// The spin covers the rest, because sleeps may return late. With 2 ms or less left it only spins,
// and a target already past returns at once.
void app_sleep_until(int64_t target, int64_t f) {
    platform_init();
    int64_t now = platform.counter();
    double ms = counts_ms(target - now, f);
    if (ms > 2) {
        uint32_t limit = (uint32_t)ceil(ms) + TIMER_GRACE_MS;
        int fired = platform.timer_wait(ms - 1.5, limit);
        if (fired < 0) {
            platform.sleep_ms((uint32_t)floor(ms - 2));
        } else if (fired == 0) {
            static int logged;
            if (!logged) {
                logged = 1;
                log_line("clock: the waitable timer did not fire within %u ms: the rest of the wait spun",
                         limit);
            }
        }
    }
    while (platform.counter() < target)
        platform.pause();
}

// ---- the game's clock measure and the end-of-run lines ----

void app_clock_count_pass(int game_started, int running_unseen, int presented) {
    platform_init();
    int64_t now = platform.counter();
    // Handled before the return below, so a restart seen on an uncounted pass still moves the
    // beginning of the measure.
    if (pacing_stats.measure_restart) {
        pacing_stats.measure_restart = 0;
        pacing_stats.measure_begin = now;
        pacing_stats.measure_last = now;
        pacing_stats.measure_frames = 0;
        pacing_stats.measure_pictures = 0;
    }
    if (!game_started || running_unseen) return;
    pacing_stats.measure_frames++;
    if (presented) pacing_stats.measure_pictures++;
    // Moves on counted passes alone, so time spent after the last counted frame stays out of the
    // rate.
    pacing_stats.measure_last = now;
}

void app_clock_log_measure(void) {
    platform_init();
    double seconds =
        (double)(pacing_stats.measure_last - pacing_stats.measure_begin) / (double)platform.frequency;
    // A measure without elapsed time would divide by zero below.
    if (pacing_stats.measure_frames <= 0 || !(seconds > 0)) return;
    log_line(
        "the game's clock: %lld frames in %.3f s (%.4f a second); %u pictures handed over (%.2f a second)",
        (long long)pacing_stats.measure_frames, seconds, (double)pacing_stats.measure_frames / seconds,
        pacing_stats.measure_pictures, (double)pacing_stats.measure_pictures / seconds);
}

void app_clock_log_totals(void) {
    log_line("the game's clock: %u frames caught up unseen after a stop, %u stops of more than %d s not "
             "caught up; "
             "pictures not handed over because the display had not yet shown the one before (it missed its "
             "refresh): %u",
             frame_clock.caught_up, frame_clock.stops, CLOCK_STOP_MS / 1000, pacing_stats.not_handed_over);
    if (pacing_stats.hand_overs)
        log_line("hand-over at a fixed moment: on average %.2f ms after a frame's start; %u frames' work ran "
                 "past it "
                 "(loading left out)",
                 pacing_stats.hand_over_targets / pacing_stats.hand_overs, pacing_stats.ran_past);
}

// Leaves the platform alone: a replacement set by app_clock_set_platform stays in force.
void app_clock_reset(void) {
    frame_clock = FrameClock{CLOCK_RATE_DEFAULT, 0, 0, 0.0, 0, 0, 0, 0};
    wake_lead_ring = WakeLeadRing{};
    refresh_observer = RefreshObserver{0, -1, 0, 0, 0, 0.0};
    pacing_stats = PacingStats{};
    training_sessions_seen = 0;
}
