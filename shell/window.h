#pragma once
// The game's one top-level window: its class and placement on the chosen monitor, the
// window procedure that turns keys and size changes into requests for the frame loop, the
// texture-loading splash, and descriptions of windows for the log. Main thread only.
#include <windows.h>
#include <stddef.h>
#include <stdint.h>

#include "menus/menu.h"

enum {
    APP_KEYPAD_ENTER = 269, // Return on the numeric pad, as the chat and the bindings name it
    APP_MONITORS_MAX = 8,
};

// Requests set by the window procedure; the frame loop takes each (and clears it) in its
// next pass.
struct AppWindow {
    HWND window;
    int32_t resize_request; // WM_SIZE and every fit
    int32_t alt_enter_request;
    int32_t size_move_end_request;
    int32_t report_card_request; // F1
    int32_t save_slot_request;   // slot + 1, 0 none (F5: slot 0)
    int32_t load_slot_request;   // slot + 1, 0 none (F9: slot 0)
    int32_t size_move_width;     // the client size when a size-move began
    int32_t size_move_height;
    int32_t mode_applied; // the display mode last fitted: 1 borderless, 0 windowed
};
extern AppWindow app_window;

// The frame loop runs while this is set (1 at load); app_end_run clears it.
extern int32_t app_running;

// Ends the run: clears the running flag and, when it was set, logs why (a line of the log's
// form, such as "window: asked to close: the run ends"). The window procedure calls it for
// WM_CLOSE, WM_DESTROY and WM_ENDSESSION, the message pumps for WM_QUIT, the loop for the
// menu's Quit and a renderer that cannot start.
void app_end_run(const char* why);

// A WM_QUIT taken from the thread's queue (by the loop's or the splash's pump) is a close
// request of its own: it ends the run, logged.
void app_end_run_on_quit(void);

// Run by the window procedure when Windows ends the session, after the running flag dropped:
// Windows ends the process once the message is answered, so the end of the run (its lines
// flushed to the log) must happen inside. Set by the start-up; null: only the flag drops.
extern void (*app_session_end_hook)(void);

// Makes the window (class "vexaport", title "Vexalon") centred on the chosen monitor: with
// windowed set an overlapped window whose inside is width x height, brought to the front;
// else a popup of that size at the monitor's origin. Null on failure.
HWND app_create_window(int width, int height, int windowed);

// Applies the display mode and size of the settings (borderless over the whole monitor, or a
// window whose inside has the settings' size) and sets the resize request.
void app_fit_client_size(HWND window);

LRESULT CALLBACK app_window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

// Shows the loading splash while the texture preload has steps left; ends at once when the
// window is closed.
void app_splash(HWND window);

// "no window", "this game's own (its kind <class>)" or "another program's", cut to size.
void app_describe_window(HWND window, char* text, size_t size);

// The rectangle of the settings' monitor (1-based; out of range: the first) among count
// listed monitors, the primary first.
MenuMonitorRect app_pick_monitor(const MenuMonitorRect* rects, int count, int monitor_setting);

// The rectangle of the settings' monitor on this system.
MenuMonitorRect app_chosen_monitor(void);

// The outer size a window of width x height gets from the system, which never makes one
// larger than its largest tracking size (most_width x most_height; 0: no limit). The window
// is placed by that size: placed by a larger one, a setting far larger than the monitor would
// centre it off the screen, unseen and out of reach of the keyboard.
void app_windowed_fit_system_limit(int* width, int* height, int most_width, int most_height);

// Where a windowed window of the given outer size goes on monitor m: centred, but never
// above the monitor's top.
void app_windowed_place(const MenuMonitorRect& m, int width, int height, int* x, int* y);
