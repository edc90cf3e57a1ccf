// The lobby client's one clock, and the wiping of secrets.
#include <windows.h>

#include "online/lobby_internal.h"
#include "online/lobby_test.h"
#include "online/lobby_udp.h"

// Null means the system's own clock. The pointer is kept, not the clock's contents, so a clock
// that is set must outlive its use.
static const LobbyClock* clock_in_use;

static uint64_t counter_ms(void) {
    static LARGE_INTEGER frequency;
    if (frequency.QuadPart == 0) QueryPerformanceFrequency(&frequency);
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    // Divides by whole ticks per millisecond: at 10,000,000 ticks a second, 25,000,000 ticks give
    // 2,500 ms.
    return uint64_t(now.QuadPart / (frequency.QuadPart / 1000));
}

uint64_t lobby_clock_ms(void) {
    const LobbyClock* clock = __atomic_load_n(&clock_in_use, __ATOMIC_ACQUIRE);
    return clock ? clock->now_ms() : counter_ms();
}

void lobby_sleep_ms(unsigned ms) {
    const LobbyClock* clock = __atomic_load_n(&clock_in_use, __ATOMIC_ACQUIRE);
    if (clock)
        clock->sleep_ms(ms);
    else
        Sleep(ms);
}

void lobby_set_clock(const LobbyClock* clock) {
    __atomic_store_n(&clock_in_use, clock, __ATOMIC_RELEASE);
}

int lobby_wait_on(void* handle, unsigned ms) {
    const LobbyClock* clock = __atomic_load_n(&clock_in_use, __ATOMIC_ACQUIRE);
    if (!clock) return WaitForSingleObject(handle, ms) == WAIT_OBJECT_0;
    // With a clock set, the handle is looked at before and after the sleep, so a signal given
    // during the sleep is noticed when it ends.
    if (WaitForSingleObject(handle, 0) == WAIT_OBJECT_0) return 1;
    clock->sleep_ms(ms);
    return WaitForSingleObject(handle, 0) == WAIT_OBJECT_0;
}

LobbyTestHooks lobby_test_hooks;

void lobby_wipe(void* bytes, size_t length, const char* what) {
    if (!bytes || length == 0) return;
    // SecureZeroMemory is not optimised away, as a plain memset before a free can be.
    SecureZeroMemory(bytes, length);
    if (lobby_test_hooks.wiped) lobby_test_hooks.wiped(bytes, length, what);
}
