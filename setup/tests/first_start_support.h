#pragma once
// Driving the first start's windows from a second thread while the main thread runs their
// message loops: windows of a thread found by class and title, waits, and the driver thread.
#include <windows.h>
#include <functional>
#include <stdint.h>
#include <string>
#include <vector>
#include <thread>

namespace setup_test {

// A visible window of the thread whose class and title are these (null: any); null when none.
HWND thread_window(DWORD thread, const wchar_t* class_name, const wchar_t* title);
// The same, waited for up to ms.
HWND wait_window(DWORD thread, const wchar_t* class_name, const wchar_t* title, int ms = 30000);
// Polls ready every 10 ms for up to ms: whether it became true.
bool wait_for(const std::function<bool()>& ready, int ms = 60000);

// The window's client area as the screen shows it (w × h pixels 0x00RRGGBB, top-down).
std::vector<uint32_t> client_shot(HWND window, int w, int h);

// Runs steps on a second thread; failed holds what went wrong (empty when nothing). The pointer
// goes to the screen's corner first: a window opening under it would see its moves.
struct Driver {
    std::thread worker;
    std::string failed;
    explicit Driver(std::function<void(Driver&)> steps)
        : worker((SetCursorPos(0, 0), [this, steps] { steps(*this); })) {}
    ~Driver() {
        if (worker.joinable()) worker.join();
    }
};

} // namespace setup_test
