#pragma once
// The frame clock and the pacing of the frame loop.
//
// The game's frames run on a clock of their own, kept in millihertz so that rates such as
// 48.5 frames a second are exact: frame n of a run is due at start + n / rate, computed in
// 64-bit integers so that nothing drifts. Before its moment the loop sleeps to a wake time
// chosen by the refresh observer (half a refresh before the refresh chosen for the frame's
// picture when the monitor's refreshes are known, else the moment itself); a frame found a
// whole frame late runs at once without being drawn; more than 5 s late restarts the clock.
//
// All moments are performance-counter counts; f is the counter's frequency. Everything here
// runs on the main thread, except app_counter, which any thread may call.
#include <stdint.h>

// What the clock needs of the system, replaceable so that tests drive time themselves.
// counter and frequency are read by every thread that asks app_counter; set the platform
// before other threads start and leave it alone afterwards.
struct ClockPlatform {
    int64_t (*counter)(void); // the performance counter
    int64_t frequency;        // its counts a second
    void (*sleep_ms)(uint32_t ms);
    // Waits on the high-resolution timer for about ms (> 0), at most limit_ms: 1 when the
    // timer fired, 0 when the limit ran out first, -1 without a timer or when setting or
    // waiting on it failed.
    int (*timer_wait)(double ms, uint32_t limit_ms);
    void (*pause)(void); // the processor's spin hint
};

// null puts the system's back. The record is copied.
void app_clock_set_platform(const ClockPlatform* platform);
// The system's own, for tests that replace only some calls.
const ClockPlatform* app_clock_system_platform(void);

int64_t app_counter(void);
int64_t app_counter_frequency(void);
// The platform's sleep; 0 gives the rest of the time slice away.
void app_clock_sleep(uint32_t ms);

enum {
    CLOCK_RATE_DEFAULT = 60000,    // millihertz
    CLOCK_WAKE_RING = 60,          // wake-lead entries kept
    CLOCK_STOP_MS = 5000,          // lateness that restarts the clock
    CLOCK_HAND_OVER_HISTORY = 180, // frames' work kept for the hand-over
    CLOCK_CAUGHT_UP_LINES = 300,
    CLOCK_OBSERVER_LINES = 400,
    CLOCK_FOREGROUND_LINES = 40,
};

struct FrameClock {
    int32_t rate_mhz;    // frames per 1000 s; write it through app_clock_set_rate
    int64_t start;       // the moment of frame 0; 0 = not running, the next step starts it
    int64_t next_index;  // the frame to run next, counted from start
    double slow_carry;   // the fraction of a count left by the online set's slow-down
    uint32_t stops;      // restarts after a lateness over 5 s
    uint32_t caught_up;  // frames run at once and not drawn
    int32_t repeat;      // the online set stepped next_index back; cleared once a frame waited
    int32_t sleep_first; // the next step begins with a 1 ms sleep
};
extern FrameClock frame_clock;

// Moments of the frames that woke early, to give the controls their reading moment.
struct WakeLeadRing {
    int64_t lead[CLOCK_WAKE_RING]; // a frame's moment minus the moment it was woken for
    int32_t fill;
    int32_t next;
};
extern WakeLeadRing wake_lead_ring;

struct RefreshObserver {
    int64_t last_refresh;     // the refresh chosen last (counts), 0 = none
    int32_t refreshes_known;  // -1 at start, then 0 or 1
    int32_t follows_pictures; // the monitor was found to follow the pictures
    uint32_t monitor_changes; // the renderer's monitor-change count seen last
    uint32_t lines;           // observer lines logged
    double period;            // the refresh period of the last timing answer (counts), 0 none
};
extern RefreshObserver refresh_observer;

// The moment of frame n of the running clock.
int64_t app_clock_moment(int64_t n, int64_t f);

// Sets the clock's rate (rates not above 0 count as 60000) and restarts the clock. For the
// replay viewer's speed steps, leaving a replay and the like.
void app_clock_set_rate(int32_t rate_mhz);
// Restarts the clock at its next step.
void app_clock_restart(void);

// The rate choice of a pass. While a replay is watched its own steps set the rate and only
// the training reset is looked at. training_sessions: the count of training sessions begun;
// when it changed since the last call the training's rate goes back to 60000.
// offline_training_fight: a training fight runs outside an online set; blind_test_rate_mhz:
// the blind test's rate while one runs, else 0.
void app_clock_choose_rate(int replay_watched, uint32_t training_sessions, int offline_training_fight,
                           int32_t blind_test_rate_mhz);

// What the loop tells the clock step.
struct ClockPass {
    int vsync_on;             // the swap interval last chosen is above 0
    int windowed_or_composed; // windowed, or the borderless window composed by the desktop
    int menu_open;            // for the caught-up line
    int online_playing;       // an online set plays (for the caught-up line)
    uint8_t game_mode[4];     // the game's mode bytes (for the caught-up line)
};

struct ClockStepResult {
    int unseen;             // caught up: the frame runs at once and is not drawn
    int repeated;           // the frame is one the online set asked to run again
    int restarted;          // the clock was started this step
    int64_t due;            // the frame's moment
    int64_t chosen_refresh; // the refresh chosen for its picture, 0 none
    int64_t read_moment;    // the controls' reading moment
    int64_t wake;           // the moment woken for (a late frame: the step's first reading)
    int64_t pass_start;     // the counter after the wait
};

// The clock step of a pass: waits for the next frame's moment (through the refresh
// observer) or finds it late. Not called while frames run unseen.
void app_clock_step(const ClockPass* pass, ClockStepResult* out);

// The online set holds the refresh and asks to wait: the same frame runs again next pass,
// after a 1 ms sleep.
void app_clock_step_back(void);
// After a set's frame: the clock falls behind by frames (the set's time-sync answer).
void app_clock_slow_down(double frames);

// The refresh observer: the moment to wake for a frame due at due, and (chosen_refresh) the
// refresh at which its picture is to be shown, 0 when frames start on the clock.
int64_t app_refresh_observer(int64_t due, int64_t f, int vsync_on, int windowed_or_composed,
                             int64_t* chosen_refresh);
// 1 unless the monitor was found to follow the pictures (the training menu's notice).
int app_refreshes_usable(void);

// Returns at or just after target: the timer (or a plain sleep) to 1.5-2 ms before it, then
// a spin.
void app_sleep_until(int64_t target, int64_t f);

// For a drawn frame whose pass chose no refresh: waits until its hand-over moment.
void app_hand_over_moment(int64_t frame_start, int64_t f);

// The present of a pass whose frame was drawn (not unseen, the renderer not busy, the set
// not against it). unseen marks a pass that was not presented because it was unseen.
struct PresentPass {
    int unseen;
    int64_t chosen_refresh; // R of the clock step, 0 none
    int64_t pass_start;     // 0 when the pass has none
    int32_t swap_interval;  // app_swap_interval
};
// 1 when the picture was presented.
int app_present_step(const PresentPass* pass, int64_t f);

// Counts a pass for the game's clock measure (after the present).
void app_clock_count_pass(int game_started, int running_unseen, int presented);

// End-of-run lines: the game's clock measure (written first), then the caught-up and
// hand-over totals (written last).
void app_clock_log_measure(void);
void app_clock_log_totals(void);

// Pacing statistics the end-of-run lines report.
struct PacingStats {
    uint32_t not_handed_over;                          // the display had not yet shown the one before
    double hand_over_history[CLOCK_HAND_OVER_HISTORY]; // ms of each frame's work
    int32_t hand_over_next;
    double hand_over_targets; // total
    uint32_t hand_overs;
    uint32_t ran_past;        // work past the target, not above 5 ms
    int64_t last_chosen;      // the refresh chosen for the last presented picture
    int64_t expected_display; // where the last presented picture is expected, 0 none
    int64_t last_shown;       // the counter at the last present, 0 none
    int64_t measure_begin;    // the game's clock measure
    int64_t measure_last;
    int64_t measure_frames;
    uint32_t measure_pictures;
    int32_t measure_restart; // the clock was started since the last counted pass
    uint32_t caught_up_lines;
    uint64_t caught_up_logged; // the loop frame of the last caught-up line, + 1
};
extern PacingStats pacing_stats;

// Puts the clock, the observer and the statistics back as at the program's start (tests).
void app_clock_reset(void);
