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

// The frame loop runs while this is set (1 at load); WM_DESTROY clears it.
extern int32_t app_running;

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

// Where a windowed window of the given outer size goes on monitor m: centred, but never
// above the monitor's top.
void app_windowed_place(const MenuMonitorRect& m, int width, int height, int* x, int* y);
