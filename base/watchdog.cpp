// The freeze watchdog: a thread of its own that notices when the window's loop stops making
// passes and writes into the port log where the main thread stands.
//
// The main thread is stopped only for the context read and the stack copy. While it is
// stopped it may hold the heap's or the log's lock, so that stretch only calls
// GetThreadContext, VirtualQuery and memcpy into static storage; the walk, the symbols and the
// log lines come after it goes on.
#include "base/crash.h"

#include <windows.h>
#include <dbghelp.h>
#include <stdio.h>
#include <string.h>

#include "base/log.h"
#include "base/run_words.h"

static HANDLE g_main_thread;
static DWORD g_main_thread_id;
static int g_watchdog_running;
static int g_symbols_ready; // the watchdog thread's own, set up on its first report

// The stopped main thread's context and the copy of its stack: written while it is stopped,
// walked after. Only the watchdog thread (one report at a time) touches them.
static CONTEXT g_context;
static uint8_t g_stack_copy[CRASH_STACK_COPY];
static uint64_t g_copy_from;
static uint32_t g_copy_length;

int crash_take_main_thread(void) {
    if (g_main_thread) return 1;
    HANDLE thread = nullptr;
    if (!DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(), &thread,
                         THREAD_SUSPEND_RESUME | THREAD_GET_CONTEXT | THREAD_QUERY_INFORMATION, FALSE, 0)) {
        log_line("freeze: the watchdog cannot watch the main thread (error %lu)", GetLastError());
        return 0;
    }
    g_main_thread_id = GetCurrentThreadId();
    g_main_thread = thread;
    return 1;
}

int crash_start_freeze_watchdog(void) {
    if (g_watchdog_running) return 1;
    if (!crash_take_main_thread()) return 0;
    HANDLE thread = CreateThread(nullptr, 0, crash_freeze_watchdog, nullptr, 0, nullptr);
    if (!thread) {
        log_line("freeze: the watchdog could not start (error %lu)", GetLastError());
        return 0;
    }
    CloseHandle(thread);
    g_watchdog_running = 1;
    return 1;
}

static uint64_t real_now_ms(void*) {
    return GetTickCount64();
}
static void real_sleep_ms(void*, uint32_t ms) {
    Sleep(ms);
}
static uint32_t real_passes(void*) {
    return app_passes();
}
static void real_write_freeze(void*, uint64_t ms) {
    crash_write_freeze(ms);
}

static const FreezeWatchHooks g_real_hooks = {nullptr,     real_now_ms,       real_sleep_ms,
                                              real_passes, real_write_freeze, nullptr};

void crash_freeze_watch(const FreezeWatchHooks* hooks) {
    uint32_t last_passes = hooks->passes(hooks->user);
    uint64_t last_change = hooks->now_ms(hooks->user);
    uint64_t threshold = FREEZE_FIRST_REPORT_MS;
    int reports = 0;
    while (!hooks->keep_watching || hooks->keep_watching(hooks->user)) {
        hooks->sleep_ms(hooks->user, FREEZE_POLL_MS);
        uint32_t passes = hooks->passes(hooks->user);
        uint64_t now = hooks->now_ms(hooks->user);
        if (passes != last_passes) {
            if (reports > 0) {
                log_line("freeze: the window's loop went on after %.1f s",
                         (double)(now - last_change) / 1000.0);
                log_flush();
            }
            last_passes = passes;
            last_change = now;
            threshold = FREEZE_FIRST_REPORT_MS;
            reports = 0;
        } else if (now - last_change >= threshold && reports < FREEZE_MAX_REPORTS) {
            hooks->write_freeze(hooks->user, now - last_change);
            threshold += FREEZE_REPORT_EVERY_MS;
            reports++;
        }
    }
}

unsigned long __stdcall crash_freeze_watchdog(void* hooks) {
    crash_freeze_watch(hooks ? static_cast<const FreezeWatchHooks*>(hooks) : &g_real_hooks);
    return 0;
}

uint32_t crash_copy_stack(uint64_t stack_pointer) {
    g_copy_from = stack_pointer;
    g_copy_length = 0;
    MEMORY_BASIC_INFORMATION region;
    if (!VirtualQuery(reinterpret_cast<const void*>(stack_pointer), &region, sizeof region)) return 0;
    const DWORD readable = PAGE_READONLY | PAGE_READWRITE | PAGE_WRITECOPY | PAGE_EXECUTE_READ |
                           PAGE_EXECUTE_READWRITE | PAGE_EXECUTE_WRITECOPY;
    if (region.State != MEM_COMMIT || (region.Protect & PAGE_GUARD) || !(region.Protect & readable)) return 0;
    uint64_t end = reinterpret_cast<uint64_t>(region.BaseAddress) + region.RegionSize;
    uint64_t length = end - stack_pointer;
    if (length > CRASH_STACK_COPY) length = CRASH_STACK_COPY;
    memcpy(g_stack_copy, reinterpret_cast<const void*>(stack_pointer), length);
    g_copy_length = (uint32_t)length;
    return g_copy_length;
}

int __stdcall crash_read_stack_copy(void* process, unsigned long long address, void* buffer,
                                    unsigned long size, unsigned long* out_size) {
    if (g_copy_length && address >= g_copy_from && address - g_copy_from <= g_copy_length &&
        size <= g_copy_length - (address - g_copy_from)) {
        memcpy(buffer, g_stack_copy + (address - g_copy_from), size);
        if (out_size) *out_size = size;
        return 1;
    }
    SIZE_T read = 0;
    int ok = ReadProcessMemory(process, reinterpret_cast<const void*>(address), buffer, size, &read);
    if (out_size) *out_size = ok ? (unsigned long)read : 0;
    return ok ? 1 : 0;
}

static void log_freeze_frame(void*, uint64_t address) {
    DWORD64 base = SymGetModuleBase64(GetCurrentProcess(), address);
    char module[MAX_PATH] = "?";
    if (base) {
        char path[MAX_PATH];
        DWORD length = GetModuleFileNameA(reinterpret_cast<HMODULE>(base), path, sizeof path);
        if (length > 0 && length < sizeof path) snprintf(module, sizeof module, "%s", crash_file_part(path));
    }
    char name[256];
    int named = crash_symbol_name(address, name, sizeof name);
    log_line("  %s+0x%llX%s%s", module, (unsigned long long)(address - base), named ? " " : "",
             named ? name : "");
}

void crash_write_freeze(uint64_t ms_since_last_pass) {
    double seconds = (double)ms_since_last_pass / 1000.0;
    g_copy_length = 0;
    // A thread that stopped itself would never go on.
    int stopped = g_main_thread && GetCurrentThreadId() != g_main_thread_id &&
                  SuspendThread(g_main_thread) != (DWORD)-1;
    if (stopped) {
        // No lock, no allocation, no log line until the thread goes on. The stop takes effect
        // a little later than SuspendThread returns: reading the context waits for it, so it
        // comes before the copy.
        g_context.ContextFlags = CONTEXT_CONTROL | CONTEXT_INTEGER | CONTEXT_FLOATING_POINT;
        if (GetThreadContext(g_main_thread, &g_context)) crash_copy_stack(g_context.Rsp);
        ResumeThread(g_main_thread);
    }
    log_line("freeze: the window's loop stopped %.1f s ago (frame %llu)%s", seconds,
             (unsigned long long)app_loop_frames(),
             g_copy_length ? "; where it is:" : "; where it is not known");
    if (g_copy_length && crash_lock_take(&crash_dbghelp_owner, CRASH_DBGHELP_WAIT_MS)) {
        if (!g_symbols_ready) {
            SymSetOptions(SYMOPT_UNDNAME | SYMOPT_DEFERRED_LOADS);
            SymInitialize(GetCurrentProcess(), nullptr, TRUE);
            g_symbols_ready = 1;
        }
        crash_walk_stack(g_main_thread, &g_context, CRASH_FREEZE_LINES, crash_read_stack_copy,
                         log_freeze_frame, nullptr);
        crash_lock_give(&crash_dbghelp_owner);
    }
    log_flush();
}
