// The first-start window: its creation, its input and the zoom animation of its two items. The
// flow that drives it (setup_first_start.cpp) takes the pending action after each message.
#include "setup/setup_window.h"

#include <math.h>
#include <wchar.h>

// Turns window messages into a selection and a pending action, and animates the two items to
// match. setup_window_proc passes keys to key and finds mouse targets with setup_hit_item; both
// routes end in setup_select_item, press or a write to pending. A new selection starts a timer
// whose ticks ease the zooms and recompose the canvas until both items rest. setup_open_window
// needs the DPI before the canvas and the canvas before the window; setup_close_window releases
// them again.
SetupWindow setup_window = {};

enum : UINT_PTR { ZOOM_TIMER = 1 };

static void repaint(void) {
    setup_compose();
    if (setup_window.window) InvalidateRect(setup_window.window, nullptr, FALSE);
}

void setup_set_texts(const wchar_t* english_status, const wchar_t* english_main,
                     const wchar_t* japanese_status, const wchar_t* japanese_main) {
    const wchar_t* texts[4] = {english_status, english_main, japanese_status, japanese_main};
    for (int i = 0; i < 4; i++) {
        // wcsncpy leaves no terminator when a text fills the slot, so the last character is set to
        // 0 afterwards. A null text becomes an empty one.
        wcsncpy(setup_window.texts[i], texts[i] ? texts[i] : L"", SETUP_TEXT_MAX - 1);
        setup_window.texts[i][SETUP_TEXT_MAX - 1] = 0;
    }
    setup_canvas.haze_dirty = 1;
    repaint();
}

void setup_set_state(int state) {
    setup_window.state = state;
    setup_resize_canvas(setup_state_height(state));
}

HWND setup_open_window(void) {
    setup_read_dpi();
    if (!setup_make_canvas()) return nullptr;
    if (setup_window.offer_mode) setup_resize_canvas(144);
    HWND window = setup_make_window(L"VexaFirstStart", setup_window_proc);
    if (!window) {
        setup_free_canvas();
        return nullptr;
    }
    setup_window.window = window;
    setup_dark_title_bar(window);
    setup_window.selected = 0;
    // The offer has its own state, in which both items can be chosen; the ask state admits item 0
    // alone.
    setup_window.state = setup_window.offer_mode ? 3 : 0;
    setup_window.pending = -1;
    setup_canvas.haze_dirty = 1;
    repaint();
    ShowWindow(window, SW_SHOW);
    SetForegroundWindow(window);
    SetFocus(window);
    return window;
}

void setup_close_window(void) {
    if (setup_window.window) {
        if (setup_window.timer_on) KillTimer(setup_window.window, ZOOM_TIMER);
        DestroyWindow(setup_window.window);
    }
    setup_window.window = nullptr;
    setup_window.timer_on = 0;
    setup_window.progress = -1;
    setup_free_canvas();
}

int setup_hit_item(POINT point) {
    for (int i = 0; i < 2; i++)
        if (PtInRect(&setup_canvas.hit[i], point)) return i;
    return -1;
}

void setup_select_item(int item) {
    if (item == setup_window.selected || item < 0 || item > 1) return;
    if (setup_window.state == 0 && item != 0) return;
    setup_window.selected = item;
    // The clock restarts here, or the first tick would count the idle time since the last
    // animation and jump straight to the target.
    setup_window.last_tick = setup_clock_ms();
    if (setup_window.window && SetTimer(setup_window.window, ZOOM_TIMER, 15, nullptr))
        setup_window.timer_on = 1;
}

int setup_zoom_tick(uint64_t now) {
    SetupWindow& sw = setup_window;
    // The step follows elapsed time, so a late tick stays on the same curve. After 15 ms k is
    // about 0.717, so 28% of the gap closes: 1.0 moves to about 1.023 on its way to 1.08.
    const double k = exp(-(double)(now - sw.last_tick) / 45.0);
    sw.last_tick = now;
    int moving = 0;
    for (int i = 0; i < 2; i++) {
        const double target = sw.selected == i ? 1.08 : 1.0;
        sw.zoom[i] += (target - sw.zoom[i]) * (1.0 - k);
        // The easing by itself only approaches its target; snapping within 0.002 lets the
        // animation end and the timer stop.
        if (fabs(target - sw.zoom[i]) <= 0.002)
            sw.zoom[i] = target;
        else
            moving = 1;
    }
    repaint();
    if (!moving && sw.timer_on) {
        if (sw.window) KillTimer(sw.window, ZOOM_TIMER);
        sw.timer_on = 0;
    }
    return moving;
}

void setup_toggle_shortcut(void) {
    setup_window.ticked = !setup_window.ticked;
    repaint();
}

// Empties the queue without waiting, so that work on this thread can call it between steps and the
// window still paints.
void setup_pump_messages(void) {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) {
            // The quit is for the flow's own wait: put it back.
            PostQuitMessage((int)message.wParam);
            // Leaving at once matters: the next peek would fetch the reposted quit again and the
            // loop would not end.
            return;
        }
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

// Enter, Space or a click on an item in the done and offer states.
static void press(int item) {
    if (item == 1)
        setup_toggle_shortcut();
    else
        setup_window.pending = 3;
}

static void key(WPARAM vk) {
    SetupWindow& sw = setup_window;
    const bool ask = sw.state == 0;
    switch (vk) {
    case VK_UP:
        setup_select_item(0);
        break;
    case VK_DOWN:
        if (!ask) setup_select_item(1);
        break;
    case VK_TAB:
        if (!ask) setup_select_item(1 - sw.selected);
        break;
    case VK_RETURN:
    case VK_SPACE:
        if (ask)
            sw.pending = sw.selected;
        else
            press(sw.selected);
        break;
    case VK_ESCAPE:
        sw.pending = ask ? 2 : 3;
        break;
    default:
        break;
    }
}

LRESULT CALLBACK setup_window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    SetupWindow& sw = setup_window;
    // Closing obeys this too: while busy or in state 1, WM_CLOSE is swallowed.
    const bool input_allowed = !sw.busy && sw.state != 1;
    switch (message) {
    case WM_PAINT:
        setup_paint_window(window);
        return 0;
    // Claims the background as erased, which avoids a flicker before the canvas is copied over it.
    case WM_ERASEBKGND:
        return 1;
    case WM_TIMER:
        if (wparam == ZOOM_TIMER) setup_zoom_tick(setup_clock_ms());
        return 0;
    case WM_KEYDOWN:
        if (input_allowed) key(wparam);
        return 0;
    case WM_MOUSEMOVE:
        if (input_allowed) {
            // The casts to short keep negative coordinates negative; LOWORD alone would turn -1
            // into 65535.
            const int item = setup_hit_item(POINT{(short)LOWORD(lparam), (short)HIWORD(lparam)});
            if (item >= 0) setup_select_item(sw.state == 0 ? 0 : item);
        }
        return 0;
    case WM_LBUTTONUP:
        if (input_allowed) {
            const int item = setup_hit_item(POINT{(short)LOWORD(lparam), (short)HIWORD(lparam)});
            if (item >= 0) {
                if (sw.state == 0)
                    sw.pending = 0;
                else
                    press(item);
            }
        }
        return 0;
    case WM_CLOSE:
        // The window is not destroyed here, as DefWindowProcW would do; closing only leaves an
        // action.
        if (input_allowed) sw.pending = sw.state == 0 ? 2 : 3;
        return 0;
    default:
        return DefWindowProcW(window, message, wparam, lparam);
    }
}
