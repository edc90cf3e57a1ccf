/*
 * Wraps the Windows calls for time, randomness, environment, process end and waiting in plain
 * types. Most functions pass straight through; the others turn system results into the simple
 * answers their callers test. Only rollnet_random32 keeps state, two statics changed by
 * interlocked calls so that threads can share them.
 */
#include "rollnet/network/platform.h"

#include <windows.h>
#include <bcrypt.h>
#include <mmsystem.h>
#include <stdio.h>
#include <string.h>

#include "rollnet/network/log.h"

uint32_t rollnet_clock_ms(void) {
    return timeGetTime();
}

uint32_t rollnet_tick_ms(void) {
    return GetTickCount();
}

uint32_t rollnet_random32(void) {
    uint32_t value = 0;
    // A null algorithm handle is valid only with the system-preferred flag; 0 is the success
    // status.
    if (BCryptGenRandom(nullptr, reinterpret_cast<PUCHAR>(&value), sizeof value,
                        BCRYPT_USE_SYSTEM_PREFERRED_RNG) == 0)
        return value;
    static volatile LONG warned = 0;
    // The exchange returns the old value, so only the first failing call logs.
    if (InterlockedExchange(&warned, 1) == 0)
        rollnet_log("the system's random source failed; using the clock.\n");
    LARGE_INTEGER counter;
    QueryPerformanceCounter(&counter);
    static volatile LONG64 mix = 0;
    // The incremented mix makes two calls differ even when they read the same counter value.
    uint64_t z = static_cast<uint64_t>(counter.QuadPart) +
                 static_cast<uint64_t>(InterlockedIncrement64(&mix)) * 0x9E3779B97F4A7C15ull;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return static_cast<uint32_t>(z ^ (z >> 31));
}

int rollnet_process_id(void) {
    return static_cast<int>(GetCurrentProcessId());
}

int rollnet_env_read(const char* name, char* buffer, int capacity) {
    if (capacity <= 0) return 0;
    buffer[0] = '\0';
    DWORD n = GetEnvironmentVariableA(name, buffer, static_cast<DWORD>(capacity));
    if (n == 0) {
        // An empty value exists too; only a missing variable gives ERROR_ENVVAR_NOT_FOUND.
        buffer[0] = '\0';
        return GetLastError() == ERROR_ENVVAR_NOT_FOUND ? 0 : 1;
    }
    // On success n excludes the NUL, otherwise it is the size needed with it: at capacity 1024,
    // 1023 characters give 1023 and fit, 1024 give 1025.
    if (n >= static_cast<DWORD>(capacity)) {
        // Too long for the buffer: the call copied nothing and gave the size it needs.
        buffer[0] = '\0';
        return 1;
    }
    return 1;
}

int rollnet_run_is_interactive(void) {
    USEROBJECTFLAGS flags = {};
    HWINSTA station = GetProcessWindowStation();
    // On an invisible window station, as services commonly use, nobody could see the box.
    if (!station || !GetUserObjectInformationA(station, UOI_FLAGS, &flags, sizeof flags, nullptr) ||
        !(flags.dwFlags & WSF_VISIBLE))
        return 0;
    HANDLE err = GetStdHandle(STD_ERROR_HANDLE);
    // Without a standard error, as in a windowed program, nothing is redirected, so the run counts
    // as interactive.
    if (err == nullptr || err == INVALID_HANDLE_VALUE) return 1;
    DWORD type = GetFileType(err);
    return type == FILE_TYPE_DISK || type == FILE_TYPE_PIPE ? 0 : 1;
}

void rollnet_write_stderr(const char* text) {
    HANDLE err = GetStdHandle(STD_ERROR_HANDLE);
    if (err == nullptr || err == INVALID_HANDLE_VALUE) return;
    DWORD written = 0;
    // Writes straight to the handle, so no stdio buffer is left to lose when the process is
    // terminated.
    WriteFile(err, text, static_cast<DWORD>(strlen(text)), &written, nullptr);
    WriteFile(err, "\n", 1, &written, nullptr);
}

void rollnet_show_warning_box(const char* title, const char* text) {
    MessageBoxA(nullptr, text, title, MB_OK | MB_ICONWARNING | MB_SETFOREGROUND);
}

void rollnet_end_process(int exit_code) {
    // Termination skips exit handlers and DLL detach code; ExitProcess covers the case that the
    // call returns.
    TerminateProcess(GetCurrentProcess(), static_cast<UINT>(exit_code));
    ExitProcess(static_cast<UINT>(exit_code));
}

void* rollnet_event_create(void) {
    return CreateEventA(nullptr, TRUE, FALSE, nullptr);
}

void rollnet_event_close(void* event) {
    if (event) CloseHandle(event);
}

int rollnet_wait_any(void* const* handles, int count, int timeout_ms) {
    // The system call accepts 1 to MAXIMUM_WAIT_OBJECTS handles.
    if (count <= 0 || count > MAXIMUM_WAIT_OBJECTS) return -1;
    // A negative timeout becomes 0, because -1 cast to DWORD would be INFINITE.
    DWORD r = WaitForMultipleObjects(static_cast<DWORD>(count), handles, FALSE,
                                     timeout_ms < 0 ? 0 : static_cast<DWORD>(timeout_ms));
    // Timeout and failure codes lie above this range; with several handles signalled the lowest
    // index is returned.
    if (r < WAIT_OBJECT_0 + static_cast<DWORD>(count)) return static_cast<int>(r - WAIT_OBJECT_0);
    return -1;
}

void rollnet_sleep_ms(int ms) {
    // Clamped for the same reason: Sleep would take a cast -1 as forever.
    Sleep(ms < 0 ? 0 : static_cast<DWORD>(ms));
}
