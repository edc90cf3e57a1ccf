#pragma once
// Helpers of the window, clock, controls and usage tests: the port log read back, fresh
// temporary folders, a clock the test drives, and a test run in a child process.
#include <windows.h>
#include <stdint.h>
#include <string>

#include "shell/clock.h"

// The port log goes to a file in a temporary folder of this process (opened once); a test
// takes a mark and reads what was logged since.
size_t test_log_mark(void);
std::string test_log_since(size_t mark);
int test_count(const std::string& text, const std::string& needle);

// A fresh folder under the system's temporary folder, removed with its files at the end.
struct TestFolder {
    std::string path; // Windows path, no trailing backslash
    TestFolder();
    ~TestFolder();
    std::string file(const std::string& name) const { return path + "\\" + name; }
};
void test_write_file(const std::string& path, const std::string& text);

// A counter that moves only when the test (or a sleep) moves it. Frequency 10 MHz unless set.
struct FakeClock {
    static int64_t now;  // read by every thread through the platform
    static int64_t step; // counts added at each reading (0: none)
    static int sleeps;   // sleep_ms calls
    static uint32_t last_sleep_ms;
    static int timer_waits;
    static double last_timer_ms;
    static uint32_t last_timer_limit;
    static int timer_answer; // what the timer says: 1 fired, 0 never fired, -1 no timer
    static void install(int64_t frequency = 10000000);
    static void uninstall();
    static void advance_ms(double ms);
};

// Keys held by name: the keyboard reads Windows' key state through this table. Without
// raw_input the keyboard thread is refused raw input, so the table is all it reads. Set before
// the first key query.
extern bool test_keys[256];
void test_use_key_table(bool raw_input);

// Held by the tests that make windows, send keys through the system's input or read the raw
// keyboard: tests running at the same time in other processes would otherwise take the
// foreground from each other or see each other's keys. Under CTest the test must hold CTest's
// "desktop" resource lock (shell_desktop_cases in shell/tests/CMakeLists.txt), else it fails;
// run by hand, programs take turns on a named mutex.
struct DesktopTestLock {
    void* mutex;
    DesktopTestLock();
    ~DesktopTestLock();
};

// A top-level window of the process with this class (null: any) and title (null: any), looked
// for during at most timeout_ms; null when none showed.
HWND test_process_window(DWORD pid, const char* window_class, const char* title, DWORD timeout_ms);

// Runs the test "suite.name" of this program in a copy of the program placed in a fresh
// folder, with the SDL3 stand-in as data\ASSETS\SDL3.dll beside it (the child sees
// VEXA_SDL_CHILD set). Returns the child's exit code; its output goes to the test's output.
int test_run_with_sdl_standin(const char* suite_and_name);
// True inside such a child.
bool test_in_sdl_child(void);
