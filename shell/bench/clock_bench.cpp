// How late the clock's sleep returns: 10,000 waits of 5 ms (arguments: waits, ms), with the high-resolution
// timer and with the fallback (a plain sleep to 2 ms before, then the spin), and the processor time the waits
// cost. Prints its figures; asserts nothing.
#include <windows.h>
#include <algorithm>
#include <stdio.h>
#include <stdlib.h>
#include <vector>

#include "shell/clock.h"
#include "base/bench/bench_smoke.h"

static int no_timer(double, uint32_t) {
    return -1;
}

static double thread_cpu_ms(void) {
    FILETIME created, ended, kernel, user;
    GetThreadTimes(GetCurrentThread(), &created, &ended, &kernel, &user);
    auto value = [](const FILETIME& t) { return ((uint64_t)t.dwHighDateTime << 32) | t.dwLowDateTime; };
    return (double)(value(kernel) + value(user)) / 10000.0;
}

static void run(const char* name, int waits, double wait_ms) {
    const int64_t f = app_counter_frequency();
    std::vector<double> late;
    late.reserve(waits);
    const double cpu_before = thread_cpu_ms();
    const int64_t began = app_counter();
    for (int i = 0; i < waits; i++) {
        const int64_t target = app_counter() + (int64_t)(wait_ms * (double)f / 1000.0);
        app_sleep_until(target, f);
        late.push_back((double)(app_counter() - target) * 1e6 / (double)f);
    }
    const double wall_ms = (double)(app_counter() - began) * 1000.0 / (double)f;
    const double cpu_ms = thread_cpu_ms() - cpu_before;
    std::sort(late.begin(), late.end());
    printf(
        "%s: %d waits of %.1f ms: late p50 %.1f us, p99 %.1f us, max %.1f us; processor %.0f ms of %.0f ms "
        "(%.1f %%)\n",
        name, waits, wait_ms, late[late.size() / 2], late[late.size() * 99 / 100], late.back(), cpu_ms,
        wall_ms, 100.0 * cpu_ms / wall_ms);
}

// The 1 ms timer resolution the game runs with (winmm, found by name).
typedef UINT(WINAPI* TimePeriod)(UINT);
static void timer_resolution(const char* call) {
    HMODULE winmm = LoadLibraryA("winmm.dll");
    auto set = winmm ? (TimePeriod)(void*)GetProcAddress(winmm, call) : nullptr;
    if (set) set(1);
}

int main(int argc, char** argv) {
    const int waits = argc > 1 ? atoi(argv[1]) : bench_count(10000, 20);
    const double wait_ms = argc > 2 ? atof(argv[2]) : 5.0;
    if (waits < 1 || !(wait_ms > 0)) return 1;
    timer_resolution("timeBeginPeriod");
    run("high-resolution timer", waits, wait_ms);
    ClockPlatform fallback = *app_clock_system_platform();
    fallback.timer_wait = no_timer;
    app_clock_set_platform(&fallback);
    run("fallback sleep", waits, wait_ms);
    timer_resolution("timeEndPeriod");
    return 0;
}
