/*
 * Gives tests control over what they would otherwise share with the machine: the log, temporary
 * folders, time, held keys and the desktop. The clock and the keyboard are replaced by handing the
 * program a table of function pointers, so code under test calls the fakes here through its usual
 * route. Their state is static, one set for the process, and FakeClock::install() or
 * test_use_key_table() resets it. TestFolder underlies both the log file and the child run, which
 * copies this very program into a folder and starts it with a filter for one test.
 */
#include "base/tests/test_files.h"
#include "shell/tests/window_test_support.h"

#include <gtest/gtest.h>
#include <windows.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "shell/keyboard.h"
#include "base/log.h"

// ---- the log ----

static std::string log_path;

static void log_ready(void) {
    // A non-empty path also means the log is open, so whichever of mark and since comes first
    // opens it.
    if (!log_path.empty()) return;
    static TestFolder* folder = new TestFolder(); // kept for the whole process
    log_path = folder->file("port.log");
    log_open(log_path.c_str());
}

// The mark is the file's length in bytes after a flush; later text starts at that offset.
size_t test_log_mark(void) {
    log_ready();
    log_flush();
    return test_files::read(log_path).size();
}

std::string test_log_since(size_t mark) {
    log_ready();
    log_flush();
    std::string text = test_files::read(log_path);
    // With a mark of 120 in a file of 150 bytes this gives the last 30; a mark at the end gives an
    // empty string.
    return mark < text.size() ? text.substr(mark) : std::string();
}

int test_count(const std::string& text, const std::string& needle) {
    int n = 0;
    // The search resumes behind the whole match, so "aa" counts once in "aaa". The needle must not
    // be empty, or the position would never advance.
    for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + needle.size()))
        n++;
    return n;
}

// ---- folders ----

static void remove_tree(const std::string& path) {
    WIN32_FIND_DATAA found;
    HANDLE h = FindFirstFileA((path + "\\*").c_str(), &found);
    if (h != INVALID_HANDLE_VALUE) {
        do {
            std::string name = found.cFileName;
            if (name == "." || name == "..") continue;
            std::string full = path + "\\" + name;
            if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                remove_tree(full);
            else
                DeleteFileA(full.c_str());
        } while (FindNextFileA(h, &found));
        // Closed before the removal below, because an open search can keep the folder in use. The
        // folder must be empty by then, hence the depth-first order.
        FindClose(h);
    }
    RemoveDirectoryA(path.c_str());
}

TestFolder::TestFolder() {
    char base[MAX_PATH];
    GetTempPathA(sizeof base, base);
    static LONG serial;
    char name[MAX_PATH];
    for (;;) {
        // The process id keeps programs apart and the serial keeps folders within one apart. The
        // temporary path already ends in a backslash.
        snprintf(name, sizeof name, "%svexa_window_%lu_%ld", base, GetCurrentProcessId(),
                 InterlockedIncrement(&serial));
        // Creation fails on a name that exists, such as one left by an earlier process with the
        // same id; the next serial is tried then.
        if (CreateDirectoryA(name, nullptr)) break;
    }
    path = name;
}

TestFolder::~TestFolder() {
    remove_tree(path);
}

void test_write_file(const std::string& path, const std::string& text) {
    FILE* f = fopen(path.c_str(), "wb");
    if (!f) return;
    fwrite(text.data(), 1, text.size(), f);
    fclose(f);
}

// ---- the fake clock ----

int64_t FakeClock::now;
int64_t FakeClock::step;
int FakeClock::sleeps;
uint32_t FakeClock::last_sleep_ms;
int FakeClock::timer_waits;
double FakeClock::last_timer_ms;
uint32_t FakeClock::last_timer_limit;
int FakeClock::timer_answer;
static int64_t fake_frequency;

// With now at 1000 and step at 10, successive readings give 1010 and 1020; with step 0 they all
// give 1000.
static int64_t fake_counter(void) {
    int64_t step = __atomic_load_n(&FakeClock::step, __ATOMIC_RELAXED);
    if (step) return __atomic_add_fetch(&FakeClock::now, step, __ATOMIC_RELAXED);
    return __atomic_load_n(&FakeClock::now, __ATOMIC_RELAXED);
}

// Returns at once but moves the clock, so a loop sleeping towards a deadline still reaches it.
static void fake_sleep(uint32_t ms) {
    FakeClock::sleeps++;
    FakeClock::last_sleep_ms = ms;
    FakeClock::advance_ms(ms);
}

// A timer that fires ends its wait where it was set to; one that never fires holds the
// waiter for the whole limit.
static int fake_timer(double ms, uint32_t limit) {
    FakeClock::timer_waits++;
    FakeClock::last_timer_ms = ms;
    FakeClock::last_timer_limit = limit;
    // For ms 2.5 and limit 100, answer 1 moves the clock 2.5 ms and answer 0 moves it 100 ms; -1
    // leaves it alone.
    if (FakeClock::timer_answer == 1) FakeClock::advance_ms(ms);
    if (FakeClock::timer_answer == 0) FakeClock::advance_ms(limit);
    return FakeClock::timer_answer;
}

// Pausing moves no time: a loop that only pauses and reads the counter needs a step, or another
// thread, to get on.
static void fake_pause(void) {}

void FakeClock::install(int64_t frequency) {
    fake_frequency = frequency;
    now = 1000 * frequency; // well away from 0, which means "no moment"
    step = 0;
    sleeps = 0;
    last_sleep_ms = 0;
    timer_waits = 0;
    last_timer_ms = 0;
    last_timer_limit = 0;
    timer_answer = 1;
    ClockPlatform p = {fake_counter, frequency, fake_sleep, fake_timer, fake_pause};
    app_clock_set_platform(&p);
}

void FakeClock::uninstall() {
    app_clock_set_platform(nullptr);
}

void FakeClock::advance_ms(double ms) {
    // At 10 MHz, 2.5 ms is 25000 counts. The cast drops fractions, so less than one count adds
    // nothing.
    __atomic_add_fetch(&now, (int64_t)(ms * (double)fake_frequency / 1000.0), __ATOMIC_RELAXED);
}

// ---- keys by name ----

bool test_keys[256];

// Windows reports a held key in the top bit of the state.
static SHORT WINAPI table_key_state(int vk) {
    return vk > 0 && vk < 256 && test_keys[vk] ? (SHORT)0x8000 : 0;
}

static BOOL WINAPI refuse_raw_input(PCRAWINPUTDEVICE, UINT, UINT) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
}

void test_use_key_table(bool raw_input) {
    memset(test_keys, 0, sizeof test_keys);
    // Starts from the system's functions, so whatever is not replaced below keeps working as
    // usual.
    KeyboardPlatform p = *input_keyboard_system_platform();
    p.key_state = table_key_state;
    if (!raw_input) p.register_raw = refuse_raw_input;
    input_keyboard_set_platform(&p);
}

// ---- the desktop lock ----

DesktopTestLock::DesktopTestLock() {
    // Stays null under CTest, which tells the destructor there is nothing to release.
    mutex = nullptr;
    const char* locks = getenv("VEXA_TEST_LOCKS");
    if (locks) {
        // Under CTest, which runs no two holders of the desktop lock at once.
        if (!strstr(locks, "desktop"))
            ADD_FAILURE() << "this test uses the desktop, but CTest runs it without the desktop lock: "
                             "add it to shell_desktop_cases in shell/tests/CMakeLists.txt";
        return;
    }
    // Run by hand: programs started at the same time take turns.
    mutex = CreateMutexA(nullptr, FALSE, "vexa_window_desktop_tests");
    if (mutex) WaitForSingleObject(mutex, INFINITE);
}

DesktopTestLock::~DesktopTestLock() {
    if (!mutex) return;
    // A mutex can be released only by the thread that took it, so the lock must be destroyed on
    // the thread that made it.
    ReleaseMutex(mutex);
    CloseHandle(mutex);
}

// ---- a child with the SDL3 stand-in ----

HWND test_process_window(DWORD pid, const char* window_class, const char* title, DWORD timeout_ms) {
    // The callback captures nothing, as EnumWindows takes a plain function pointer; the criteria
    // and the result travel through this struct.
    struct Search {
        DWORD pid;
        const char* window_class;
        const char* title;
        HWND found;
    } search = {pid, window_class, title, nullptr};
    const ULONGLONG end = GetTickCount64() + timeout_ms;
    // A timeout of 0 makes no search at all.
    while (!search.found && GetTickCount64() < end) {
        EnumWindows(
            [](HWND window, LPARAM data) -> BOOL {
                Search* s = reinterpret_cast<Search*>(data);
                DWORD owner = 0;
                GetWindowThreadProcessId(window, &owner);
                char text[128] = "";
                if (owner != s->pid) return TRUE;
                if (s->window_class &&
                    (!GetClassNameA(window, text, sizeof text) || strcmp(text, s->window_class)))
                    return TRUE;
                // A length of 0 counts as a mismatch, so an empty title matches no window; null is
                // the way to accept any.
                if (s->title && (!GetWindowTextA(window, text, sizeof text) || strcmp(text, s->title)))
                    return TRUE;
                s->found = window;
                return FALSE;
            },
            reinterpret_cast<LPARAM>(&search));
        if (!search.found) Sleep(50);
    }
    return search.found;
}

bool test_in_sdl_child(void) {
    return getenv("VEXA_SDL_CHILD") != nullptr;
}

static std::string folder_of(const std::string& path) {
    return path.substr(0, path.find_last_of('\\'));
}

int test_run_with_sdl_standin(const char* suite_and_name) {
    char self[MAX_PATH];
    GetModuleFileNameA(nullptr, self, sizeof self);
    const std::string standin = folder_of(self) + "\\sdl3_standin\\SDL3.dll";
    TestFolder folder;
    const std::string program = folder.file("vexa_child.exe");
    const std::string assets = folder.path + "\\data\\ASSETS";
    CreateDirectoryA(folder.file("data").c_str(), nullptr);
    CreateDirectoryA(assets.c_str(), nullptr);
    if (!CopyFileA(self, program.c_str(), FALSE) ||
        !CopyFileA(standin.c_str(), (assets + "\\SDL3.dll").c_str(), FALSE)) {
        fprintf(stderr, "could not place the child program and %s\n", standin.c_str());
        return -1;
    }
    // The library is looked for beside the program first; until the program's folder is
    // known to the setup services, the search path finds the same file.
    const char* old_path = getenv("PATH");
    std::string child_path = assets + ";" + (old_path ? old_path : "");
    SetEnvironmentVariableA("PATH", child_path.c_str());
    SetEnvironmentVariableA("VEXA_SDL_CHILD", "1");
    const std::string output = folder.file("child.txt");
    // Makes the output file's handle inheritable; the child also needs the TRUE passed to
    // CreateProcessA.
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    HANDLE out =
        CreateFileA(output.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS, 0, nullptr);
    STARTUPINFOA si;
    ZeroMemory(&si, sizeof si);
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdOutput = si.hStdError = out;
    si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    PROCESS_INFORMATION pi;
    std::string command = "\"" + program + "\" --gtest_filter=" + suite_and_name;
    std::string mutable_command = command;
    BOOL ok = CreateProcessA(program.c_str(), &mutable_command[0], nullptr, nullptr, TRUE, 0, nullptr,
                             folder.path.c_str(), &si, &pi);
    // The child took its copy of the environment when it was created. Clearing the variable now
    // keeps later processes from passing for such a child.
    SetEnvironmentVariableA("VEXA_SDL_CHILD", nullptr);
    // SetEnvironmentVariableA leaves the C runtime's own copy alone, so the getenv pointer still
    // holds the old text.
    SetEnvironmentVariableA("PATH", old_path);
    CloseHandle(out);
    if (!ok) {
        fprintf(stderr, "could not start the child (error %lu)\n", GetLastError());
        return -1;
    }
    WaitForSingleObject(pi.hProcess, 240000);
    // Stays 1, a failure, if the exit code cannot be read.
    DWORD code = 1;
    GetExitCodeProcess(pi.hProcess, &code);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    std::string text = test_files::read(output);
    fprintf(stdout, "---- the child's output ----\n%s---- end ----\n", text.c_str());
    // A child that ran no test (a wrong name) must not pass.
    if (code == 0 && text.find("[  PASSED  ] 1 test") == std::string::npos) return -2;
    // A filter that matches nothing also exits with 0, and a skipped test is not counted as
    // passed; both end in -2 above.
    return (int)code;
}
