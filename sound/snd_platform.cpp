// The few Windows services the sound module's logic needs: the sound lock, the performance
// counter, sleeps and threads. Kept here so the rest of the module stays free of <windows.h>.
#include "sound/snd_internal.h"

#include <windows.h>
#include <process.h>

static CRITICAL_SECTION g_lock;
static INIT_ONCE g_lock_once = INIT_ONCE_STATIC_INIT;

static BOOL CALLBACK snd_lock_init_once(INIT_ONCE*, void*, void**) {
    InitializeCriticalSection(&g_lock);
    return TRUE;
}

void snd_lock_create(void) {
    InitOnceExecuteOnce(&g_lock_once, snd_lock_init_once, nullptr, nullptr);
}
void snd_lock(void) {
    EnterCriticalSection(&g_lock);
}
void snd_unlock(void) {
    LeaveCriticalSection(&g_lock);
}

uint64_t snd_counter(void) {
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return (uint64_t)now.QuadPart;
}

uint64_t snd_counter_frequency(void) {
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    return (uint64_t)frequency.QuadPart;
}

void snd_sleep_ms(uint32_t ms) {
    Sleep(ms);
}

int snd_start_thread(unsigned (*body)(void*), void* argument, void** handle) {
    uintptr_t thread = _beginthreadex(nullptr, 0, (_beginthreadex_proc_type)body, argument, 0, nullptr);
    if (!thread) return 0;
    if (handle)
        *handle = (void*)thread;
    else
        CloseHandle((HANDLE)thread);
    return 1;
}
