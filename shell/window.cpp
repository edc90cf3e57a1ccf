// The main window, its messages and the loading splash.
#include "shell/window.h"

#include <stdio.h>

#include "menus/menu.h"
#include "lobby_pages/lobby_page.h"
#include "base/cfg.h"
#include "base/log.h"
#include "textures/tex_hd.h"
#include "hud/hud.h"

// Creates the game's window, fits it to the chosen monitor, handles its messages and shows
// progress while textures load. The window procedure mostly does no work itself: it offers keys to
// the report card, menus, lobby page and chat in a fixed order, and sets request flags in
// app_window for other code to act on. The ways the window can end meet in app_end_run, which
// clears app_running, and the splash loop stops on that. Settings are read afresh each time the
// window is fitted, so app_fit_client_size can be called again after a change.
AppWindow app_window;
int32_t app_running = 1;
void (*app_session_end_hook)(void);

// Only the first reason is logged. Closing the window leads here twice, from WM_CLOSE and then
// WM_DESTROY, and the second call finds app_running already 0.
void app_end_run(const char* why) {
    if (app_running) log_line("%s", why);
    app_running = 0;
}

void app_end_run_on_quit(void) {
    app_end_run("window: the quit message came: the run ends");
}

static const char WINDOW_CLASS[] = "vexaport";
static const char WINDOW_TITLE[] = "Vexalon";

// ---- the monitor ----

MenuMonitorRect app_pick_monitor(const MenuMonitorRect* rects, int count, int monitor_setting) {
    // The setting counts from 1: with three monitors, 2 gives rects[1], while 0 or 4 falls back to
    // the first. An empty list gives an all-zero rectangle.
    if (count <= 0) return MenuMonitorRect{0, 0, 0, 0};
    if (monitor_setting < 1 || monitor_setting > count) return rects[0];
    return rects[monitor_setting - 1];
}

MenuMonitorRect app_chosen_monitor(void) {
    MenuMonitorRect rects[APP_MONITORS_MAX] = {};
    int count = menu_list_monitors(rects, APP_MONITORS_MAX);
    // The list may count more monitors than it filled.
    if (count > APP_MONITORS_MAX) count = APP_MONITORS_MAX;
    if (count <= 0) {
        // No list: the primary monitor as the system gives it.
        MONITORINFO info;
        // GetMonitorInfoA fails unless cbSize is filled in first.
        info.cbSize = sizeof info;
        HMONITOR primary = MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY);
        if (primary && GetMonitorInfoA(primary, &info))
            return MenuMonitorRect{info.rcMonitor.left, info.rcMonitor.top, info.rcMonitor.right,
                                   info.rcMonitor.bottom};
        return MenuMonitorRect{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    }
    return app_pick_monitor(rects, count, cfg_read_int(&port_settings.monitor));
}

// A limit of 0 or less means no limit, which also covers GetSystemMetrics returning 0 on failure.
void app_windowed_fit_system_limit(int* width, int* height, int most_width, int most_height) {
    if (most_width > 0 && *width > most_width) *width = most_width;
    if (most_height > 0 && *height > most_height) *height = most_height;
}

void app_windowed_place(const MenuMonitorRect& m, int width, int height, int* x, int* y) {
    *x = m.left + (m.right - m.left - width) / 2;
    // A window taller than the monitor would start above it and hide its title bar, so the top is
    // held at the monitor's edge: height 1200 on a monitor from 0 to 1080 gives -60, which becomes
    // 0. The left side is not held this way.
    int centred = m.top + (m.bottom - m.top - height) / 2;
    *y = centred > m.top ? centred : m.top;
}

// ---- making and fitting the window ----

static int register_class(void) {
    static int registered;
    if (registered) return 1;
    HINSTANCE instance = GetModuleHandleA(nullptr);
    WNDCLASSEXA wc;
    ZeroMemory(&wc, sizeof wc);
    wc.cbSize = sizeof wc;
    wc.style = 0;
    wc.lpfnWndProc = app_window_proc;
    wc.hInstance = instance;
    wc.hIcon = LoadIconA(instance, MAKEINTRESOURCEA(1));
    wc.hCursor = LoadCursorA(nullptr, (LPCSTR)IDC_ARROW);
    wc.hbrBackground = (HBRUSH)GetStockObject(BLACK_BRUSH);
    wc.lpszClassName = WINDOW_CLASS;
    // A class that already exists counts as success, since a window can be made from it all the
    // same.
    if (!RegisterClassExA(&wc) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
        log_line("window: its class could not be registered (error %lu)", GetLastError());
        return 0;
    }
    registered = 1;
    return 1;
}

// The width and height are those of the inside; for a framed window AdjustWindowRect adds the
// border and title bar before centring. Messages already reach app_window_proc during
// CreateWindowExA, while app_window.window is not yet set.
HWND app_create_window(int width, int height, int windowed) {
    if (!register_class()) return nullptr;
    RECT r = {0, 0, width, height};
    AdjustWindowRect(&r, WS_OVERLAPPEDWINDOW, FALSE);
    const int outer_w = r.right - r.left, outer_h = r.bottom - r.top;
    const MenuMonitorRect m = app_chosen_monitor();
    const int x = m.left + (m.right - m.left - outer_w) / 2;
    const int y = m.top + (m.bottom - m.top - outer_h) / 2;
    HWND window;
    if (windowed)
        window = CreateWindowExA(0, WINDOW_CLASS, WINDOW_TITLE, WS_OVERLAPPEDWINDOW | WS_VISIBLE, x, y,
                                 outer_w, outer_h, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    else
        window = CreateWindowExA(0, WINDOW_CLASS, WINDOW_TITLE, WS_POPUP | WS_VISIBLE, m.left, m.top, width,
                                 height, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    if (!window) {
        log_line("window: it could not be made (error %lu)", GetLastError());
        return nullptr;
    }
    if (windowed) SetForegroundWindow(window);
    app_window.window = window;
    return window;
}

// Applies the borderless or windowed setting to an existing window. Borderless covers the whole
// monitor and ignores the configured size; windowed aims for an inside of exactly that size, in
// two passes.
void app_fit_client_size(HWND window) {
    const MenuMonitorRect m = app_chosen_monitor();
    const int borderless = cfg_read_int(&port_settings.borderless) ? 1 : 0;
    app_window.mode_applied = borderless;
    if (borderless) {
        // Changing the style does not redraw the frame by itself; SWP_FRAMECHANGED in the
        // SetWindowPos that follows makes Windows work it out again.
        SetWindowLongPtrA(window, GWL_STYLE, WS_POPUP | WS_VISIBLE);
        SetWindowPos(window, HWND_TOP, m.left, m.top, m.right - m.left, m.bottom - m.top,
                     SWP_FRAMECHANGED | SWP_SHOWWINDOW);
    } else {
        const int want_w = cfg_read_int(&port_settings.window_width);
        const int want_h = cfg_read_int(&port_settings.window_height);
        SetWindowLongPtrA(window, GWL_STYLE, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
        RECT r = {0, 0, want_w, want_h};
        AdjustWindowRect(&r, WS_OVERLAPPEDWINDOW, FALSE);
        int outer_w = r.right - r.left, outer_h = r.bottom - r.top;
        // The limits apply to the outer size, frame included, so this comes after AdjustWindowRect
        // and before the placing.
        app_windowed_fit_system_limit(&outer_w, &outer_h, GetSystemMetrics(SM_CXMAXTRACK),
                                      GetSystemMetrics(SM_CYMAXTRACK));
        int x, y;
        app_windowed_place(m, outer_w, outer_h, &x, &y);
        SetWindowPos(window, HWND_NOTOPMOST, x, y, outer_w, outer_h, SWP_FRAMECHANGED | SWP_SHOWWINDOW);
        RECT client, outer;
        if (GetClientRect(window, &client) && GetWindowRect(window, &outer)) {
            const long cw = client.right - client.left, ch = client.bottom - client.top;
            // AdjustWindowRect only predicts the frame. If the inside came out wrong, the outer
            // size is changed by the difference: 1264 wide where 1280 was wanted makes the window
            // 16 wider. The position stays, so the window may then be slightly off centre.
            if (cw != want_w || ch != want_h) {
                SetWindowPos(window, nullptr, 0, 0, (outer.right - outer.left) + (want_w - cw),
                             (outer.bottom - outer.top) + (want_h - ch),
                             SWP_NOMOVE | SWP_NOACTIVATE | SWP_NOZORDER);
                if (GetClientRect(window, &client))
                    log_line(
                        "window: its inside made %ld x %ld for %d x %d (the frame of another size on this "
                        "monitor)",
                        client.right - client.left, client.bottom - client.top, want_w, want_h);
            }
        }
    }
    // Set in both modes, even if the size did not change.
    app_window.resize_request = 1;
}

// ---- the window procedure ----

static bool is_repeat(LPARAM lparam) {
    // Bit 30 of a key message is set when the key was already down before it, which marks
    // auto-repeat.
    return (lparam & (1 << 30)) != 0;
}

// The chat's toggle key goes first and only on a fresh press, so holding it does not flip the chat
// back and forth. Then the report card, the menu field and the chat are asked in turn, and the
// first to take the key ends the handling.
static LRESULT on_key_down(HWND window, WPARAM wparam, LPARAM lparam) {
    const int vk = (int)wparam;
    if (!is_repeat(lparam)) {
        // Both Enter keys arrive as VK_RETURN; bit 24, the extended-key flag, is set for the one
        // on the keypad. Only the toggle check sees the difference, the later handlers get the
        // plain code.
        int key = (vk == VK_RETURN && (lparam & (1 << 24))) ? APP_KEYPAD_ENTER : vk;
        if (hud_chat_toggle_key(key)) {
            // The key's character is already queued behind it: the chat has what it wants.
            MSG queued;
            // This works because the message loop calls TranslateMessage before DispatchMessageA,
            // which queues the WM_CHAR before this WM_KEYDOWN is handled. Without the removal the
            // opening key would be typed into the chat.
            PeekMessageA(&queued, window, WM_CHAR, WM_CHAR, PM_REMOVE);
            return 0;
        }
    }
    if (report_card_key(vk) || menu_field_key(vk) || hud_chat_key(vk)) return 0;
    // F1 acts once per press. F5 and F9 also pass on repeats, which merely set the same flag to 1
    // again.
    if (vk == VK_F1 && !is_repeat(lparam)) app_window.report_card_request = 1;
    if (vk == VK_F5) app_window.save_slot_request = 1;
    if (vk == VK_F9) app_window.load_slot_request = 1;
    return DefWindowProcA(window, WM_KEYDOWN, wparam, lparam);
}

// A held Enter is dropped at two points: before the lobby page if a menu field or the report card
// is in use, and before the chat if it is being typed in. One long press therefore does not count
// as several confirmations. The order of the checks decides who gets a character, so moving one
// changes that.
static LRESULT on_char(HWND window, WPARAM wparam, LPARAM lparam) {
    const int ch = (int)wparam;
    const bool repeated_return = ch == '\r' && is_repeat(lparam);
    if (report_card_char(ch)) return 0;
    if (repeated_return && (menu_field_active() || report_card_is_open())) return 0;
    if (lobby_page_type_char(ch)) return 0;
    if (repeated_return && hud_chat_is_typing()) return 0;
    if (hud_chat_char(ch)) return 0;
    return DefWindowProcA(window, WM_CHAR, wparam, lparam);
}

LRESULT CALLBACK app_window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
    case WM_CLOSE:
        // Alt+F4, the close button, the taskbar or another program; the default handling
        // destroys the window.
        app_end_run("window: asked to close: the run ends");
        // Leaving the switch with break passes the message on to DefWindowProcA; a case that
        // returns keeps it from the default handling.
        break;
    case WM_DESTROY:
        app_end_run("window: destroyed: the run ends");
        PostQuitMessage(0);
        return 0;
    case WM_ENDSESSION:
        // Windows ends the process as soon as this is answered: the run ends inside.
        if (wparam) {
            app_end_run("window: Windows ends the session (signing out or shutting down): the run ends");
            // The hook runs after app_running is cleared and before the answer, as there may be no
            // time afterwards.
            if (app_session_end_hook) app_session_end_hook();
        }
        return 0;
    case WM_SIZE:
        app_window.resize_request = 1;
        break;
    case WM_KEYDOWN:
        return on_key_down(window, wparam, lparam);
    case WM_CHAR:
        return on_char(window, wparam, lparam);
    case WM_SYSKEYDOWN:
        // Alt+Enter: no beep and no system menu.
        if (wparam == VK_RETURN) {
            app_window.alt_enter_request = 1;
            return 0;
        }
        // Other Alt combinations must reach the default handling, which turns Alt+F4 into
        // WM_CLOSE.
        break;
    case WM_ENTERSIZEMOVE: {
        // Keeps the size of the inside as it was before the drag, since WM_SIZE messages during
        // the drag may change it.
        RECT client;
        if (GetClientRect(window, &client)) {
            app_window.size_move_width = client.right - client.left;
            app_window.size_move_height = client.bottom - client.top;
        }
        break;
    }
    case WM_EXITSIZEMOVE:
        app_window.size_move_end_request = 1;
        break;
    default:
        break;
    }
    return DefWindowProcA(window, message, wparam, lparam);
}

// ---- the splash ----

struct Splash {
    HDC window_dc;
    HDC memory;
    HBITMAP bitmap;
    HGDIOBJ old_bitmap;
    HFONT font;
    HGDIOBJ old_font;
    int width, height;
};

static void splash_begin(HWND window, Splash& s) {
    // The window is fitted first because the bitmap, font and layout are all sized from its inside
    // and are not adjusted later.
    app_fit_client_size(window);
    RECT client = {0, 0, 0, 0};
    GetClientRect(window, &client);
    s.width = client.right - client.left;
    s.height = client.bottom - client.top;
    s.window_dc = GetDC(window);
    s.memory = CreateCompatibleDC(s.window_dc);
    s.bitmap = CreateCompatibleBitmap(s.window_dc, s.width, s.height);
    s.old_bitmap = s.bitmap ? SelectObject(s.memory, s.bitmap) : nullptr;
    // The text grows with the window but stays at 16 or more: a height of 1080 gives 49, a height
    // of 300 would give 13 and gets 16.
    const int font_height = s.height / 22 > 16 ? s.height / 22 : 16;
    s.font = CreateFontA(font_height, 0, 0, 0, 600, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                         CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, DEFAULT_PITCH, "Segoe UI");
    s.old_font = s.font ? SelectObject(s.memory, s.font) : nullptr;
    SetBkMode(s.memory, TRANSPARENT);
    SetTextColor(s.memory, RGB(235, 235, 235));
}

// Each picture is built whole in the memory bitmap and copied in one step, so the cleared
// background does not flicker on screen.
static void splash_draw(const Splash& s, int done, int total) {
    const int w = s.width, h = s.height;
    RECT all = {0, 0, w, h};
    FillRect(s.memory, &all, (HBRUSH)GetStockObject(BLACK_BRUSH));
    char text[80];
    snprintf(text, sizeof text, "Loading textures   %d / %d", done, total);
    // The text is centred in an area that stops a twelfth short of the bottom, which lifts it
    // above the bar: at height 1200 its middle is at 550 and the bar starts at 640.
    RECT text_area = {0, 0, w, h - h / 12};
    DrawTextA(s.memory, text, -1, &text_area, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    // Keeps the division for the bar from failing when the total is 0.
    const int shown_total = total ? total : 1;
    const int bar_top = h / 30 + h / 2;
    const int bar_height = h / 120 < 4 ? 3 : h / 120;
    // The full bar is half the window wide and starts a quarter in. At width 1200 with 25 of 100
    // done it runs from 300 to 450. Multiplying before dividing keeps the integer result from
    // dropping to 0.
    RECT bar = {w / 4, bar_top, w / 4 + (w / 2) * done / shown_total, bar_top + bar_height};
    FillRect(s.memory, &bar, (HBRUSH)GetStockObject(WHITE_BRUSH));
    BitBlt(s.window_dc, 0, 0, w, h, s.memory, 0, 0, SRCCOPY);
}

// Blackens the window so the last progress picture does not stay, then frees everything. A bitmap
// or font cannot be properly deleted while selected into a DC, so the old ones go back first. The
// window's DC came from GetDC and is released, not deleted.
static void splash_end(HWND window, Splash& s) {
    RECT all = {0, 0, s.width, s.height};
    FillRect(s.window_dc, &all, (HBRUSH)GetStockObject(BLACK_BRUSH));
    if (s.old_font) SelectObject(s.memory, s.old_font);
    if (s.old_bitmap) SelectObject(s.memory, s.old_bitmap);
    if (s.font) DeleteObject(s.font);
    if (s.bitmap) DeleteObject(s.bitmap);
    if (s.memory) DeleteDC(s.memory);
    if (s.window_dc) ReleaseDC(window, s.window_dc);
}

// Alternates one preload step with emptying the message queue, so the window keeps responding
// while textures load. If the first step reports nothing to do, no splash is made and the window
// is not touched.
void app_splash(HWND window) {
    if (!app_running) return;
    Splash s = {};
    bool begun = false;
    // -1 differs from any real count, so the first picture is drawn even at 0 done. After that
    // only a changed count causes drawing.
    int last_done = -1;
    int done = 0, total = 0;
    while (app_running && tex_preload_step(&done, &total)) {
        MSG m;
        // The null window takes in messages for all of this thread's windows, and WM_QUIT too,
        // which belongs to no window.
        while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
            if (m.message == WM_QUIT) app_end_run_on_quit();
            TranslateMessage(&m);
            DispatchMessageA(&m);
        }
        // A message may just have ended the run, and the window may be gone with it, so nothing
        // more is drawn.
        if (!app_running) break;
        if (!begun) {
            begun = true;
            splash_begin(window, s);
        }
        if (done != last_done) {
            last_done = done;
            splash_draw(s, done, total);
        }
    }
    if (begun) splash_end(window, s);
}

// ---- describing a window ----

void app_describe_window(HWND window, char* text, size_t size) {
    if (!size) return;
    if (!window) {
        snprintf(text, size, "no window");
        return;
    }
    // Stays 0 if the owner cannot be found, and the window is then described as another program's.
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    if (process == GetCurrentProcessId()) {
        char kind[64] = "";
        GetClassNameA(window, kind, sizeof kind);
        snprintf(text, size, "this game's own (its kind %s)", kind);
    } else {
        snprintf(text, size, "another program's");
    }
}
