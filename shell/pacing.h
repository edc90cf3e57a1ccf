#pragma once
// The pacing's look at the window and the monitor: the swap interval from the monitor's rate
// and the test of whether another window is in front. Main thread.
#include <windows.h>
#include <stdint.h>

// Reads the rate of the monitor nearest to the window (60 when it cannot be read or is below
// 2 Hz) and chooses the swap interval: 0 (vsync off) unless the settings want vsync and the
// display mode is borderless; then 2 or 4 near 120 or 240 Hz, else 1. Kept for
// app_swap_interval. Called at set-up, after Alt+Enter and after the display settings change.
int32_t app_refresh_rate(HWND window);

// The swap interval for a monitor rate (Hz) and the settings' vsync and display mode.
int32_t app_swap_interval_for(int32_t hz, int vsync, int borderless);

// The swap interval chosen last (0 before any choice).
int32_t app_swap_interval(void);

// The monitor's rate last read, in Hz (60 before any read), for the renderer's fallback
// refresh period.
double app_monitor_rate_hz(void);

// The foreground test of a pass (only while vsync is on and the display mode is borderless):
// own is the game's window, foreground the window in front now.
void app_foreground_pass(HWND own, HWND foreground);

// Another window has been in front for 30 passes or more: the game's pictures are composed
// by the desktop, as a window's.
int app_composed_by_desktop(void);

struct ForegroundState {
    int32_t composed_by_desktop;
    int32_t passes_behind; // consecutive passes with another window in front
    char in_front[300];    // that window's description
    uint32_t lines;        // "the pacing left as it was" lines logged
};
extern ForegroundState foreground_state;
