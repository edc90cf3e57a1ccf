/*
 * Lets a second thread find and watch the windows of a thread that is busy in its message loop.
 * wait_window repeats thread_window's search until a visible match turns up, wait_for does the
 * same with a caller's condition, and client_shot copies pixels off the screen instead of asking
 * the window to draw.
 */
#include "setup/tests/first_start_support.h"

#include <wchar.h>

namespace setup_test {

HWND thread_window(DWORD thread, const wchar_t* class_name, const wchar_t* title) {
    struct Find {
        const wchar_t *class_name, *title;
        HWND found;
    } find = {class_name, title, nullptr};
    // The lambda captures nothing, so it converts to a plain callback; find travels through the
    // LPARAM. TRUE goes on to the next window, FALSE stops at the first match.
    EnumThreadWindows(
        thread,
        [](HWND window, LPARAM param) -> BOOL {
            Find* f = reinterpret_cast<Find*>(param);
            wchar_t text[256] = {};
            if (f->class_name) {
                GetClassNameW(window, text, 256);
                if (wcscmp(text, f->class_name) != 0) return TRUE;
            }
            if (f->title) {
                GetWindowTextW(window, text, 256);
                if (wcscmp(text, f->title) != 0) return TRUE;
            }
            if (!IsWindowVisible(window)) return TRUE;
            f->found = window;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&find));
    return find.found;
}

HWND wait_window(DWORD thread, const wchar_t* class_name, const wchar_t* title, int ms) {
    // Only the sleeps are counted, so the real wait can be longer; with ms at 0 the search is not
    // made even once.
    for (int waited = 0; waited < ms; waited += 10) {
        HWND w = thread_window(thread, class_name, title);
        if (w) return w;
        Sleep(10);
    }
    return nullptr;
}

bool wait_for(const std::function<bool()>& ready, int ms) {
    for (int waited = 0; waited < ms; waited += 10) {
        if (ready()) return true;
        Sleep(10);
    }
    return false;
}

// A screen shot of the window's client area (what the X server shows).
std::vector<uint32_t> client_shot(HWND window, int w, int h) {
    POINT origin = {0, 0};
    ClientToScreen(window, &origin);
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = w;
    // A negative height makes the rows top-down.
    info.bmiHeader.biHeight = -h;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(dc, bitmap);
    BitBlt(dc, 0, 0, w, h, screen, origin.x, origin.y, SRCCOPY);
    // GDI may batch the copy, so it is flushed before bits is read directly.
    GdiFlush();
    std::vector<uint32_t> out(static_cast<uint32_t*>(bits), static_cast<uint32_t*>(bits) + (size_t)w * h);
    for (uint32_t& p : out)
        p &= 0xFFFFFF;
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
    return out;
}

} // namespace setup_test
