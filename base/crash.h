#pragma once
// Crash, invalid-parameter and freeze reports. The handlers are installed first thing at
// start-up; reports go to "crash.log" in the logs folder (the two before it kept as crash.1.log
// and crash.2.log, rotated once a run); freeze reports go to the port log.
//
// Everything here may run on a thread that has just faulted, possibly while it held the log's
// or the heap's lock: the report paths wait for no lock for long, write through the file API
// (no C stream) and keep their large buffers in static storage.

#include <stdint.h>

struct _EXCEPTION_POINTERS;
struct _CONTEXT;

enum {
    CRASH_PATH_SIZE = 400,        // the report path's buffer
    CRASH_STACK_LINES = 12,       // stack lines of a crash report
    CRASH_INVALID_LINES = 16,     // stack lines of an invalid-parameter report
    CRASH_FREEZE_LINES = 24,      // stack lines of a freeze report
    CRASH_STACK_COPY = 0x40000,   // bytes of the stopped main thread's stack a freeze report keeps
    CRASH_LOG_WAIT_MS = 250,      // how long a report waits for the log's lock
    CRASH_DBGHELP_WAIT_MS = 5000, // how long a report waits for another one's symbols
    CRASH_FAST_FAIL_INVALID_ARG = 5,
};

// What the reports ask of the layers above, set by the start-up (app_connect_base) before the
// handlers are installed: the version text of the header (null: "a test build") and the game
// memory's base, which names a touched address by its offset there (null: no game memory).
extern const char* (*crash_version_text)(void);
extern uint8_t* (*crash_game_memory)(void);

// Installs the unhandled-exception filter, the vectored handler (first in the chain) and the
// runtime's invalid-parameter handler. Main thread, first thing in app_main.
void crash_install_handlers(void);

// The unhandled-exception filter: writes the report, the touched address and the log's last
// lines, then logs where the report went. Returns EXCEPTION_CONTINUE_SEARCH (0): the system's
// default handling ends the program.
long __stdcall crash_exception_filter(struct _EXCEPTION_POINTERS* pointers);

// First in the vectored chain. Silent (first-chance exceptions are routine under Wine and in
// the runtime) until crash_set_program_ended; then reports access violations and stack
// overflows, which the filter no longer sees. Always returns EXCEPTION_CONTINUE_SEARCH (0).
long __stdcall crash_vectored_handler(struct _EXCEPTION_POINTERS* pointers);

// The runtime's invalid-parameter handler (its arguments are not used): writes its report,
// then ends the program with a fast fail (CRASH_FAST_FAIL_INVALID_ARG). Never returns.
__attribute__((noreturn)) void __cdecl crash_invalid_parameter(const wchar_t* expression,
                                                               const wchar_t* function, const wchar_t* file,
                                                               unsigned int line, uintptr_t reserved);

// Writes a new report (replacing crash.log, after the once-a-run rotation): the header, the
// exception line and up to CRASH_STACK_LINES stack lines walked from context (which is
// copied, not changed). Returns 1 when the report was written; 0 when it could not be opened
// or another report (another thread's, or one that faulted on this thread) was in progress.
int crash_write_report(const struct _CONTEXT* context, const char* kind, uint32_t code, const void* address);

// Appends "the log's last lines" (the port log's ring) to the report, creating it when missing.
void crash_write_log_tail(void);

// The report's first line (ending "\r\n") with the local time and lobby_version_text, cut to
// size bytes (always NUL-terminated when size > 0).
void crash_header(char* buffer, int size);
// As crash_header with the given version text; an empty one is written as "a test build".
void crash_header_for(char* buffer, int size, const char* version);

// The once-a-run rotation: only the first call of the process acts, and only when the report's
// file name has a '.': crash.log -> crash.1.log -> crash.2.log (the old .2 deleted).
void crash_rotate(void);

// The report's path: "crash.txt" until crash_set_report_path gives the logs folder's one (at
// most CRASH_PATH_SIZE - 1 bytes). Set on the main thread at start-up, before any other thread
// runs. An empty path or one too long is refused (logged; the old path stays): returns 0.
const char* crash_report_path(void);
int crash_set_report_path(const char* path);

// Set when the program's main routine has finished; from then on the vectored handler reports
// access violations and stack overflows.
void crash_set_program_ended(void);
int crash_program_ended(void);

// ---- The freeze watchdog ----

// Makes the calling thread the watched main thread: duplicates its handle with the rights to
// suspend and resume it, read its context and query it. Once a process; later calls return 1
// at once. Returns 0 (and logs) when the handle could not be made.
int crash_take_main_thread(void);

// Started once by the frame loop's set-up on the main thread: takes the main thread (above),
// then starts the watch thread, whose handle is closed at once. Returns 1 when the watchdog
// runs (also on later calls), 0 when it could not start (logged).
int crash_start_freeze_watchdog(void);

// What the watch loop reads and does. The watchdog thread uses the real ones (GetTickCount64,
// Sleep, app_passes, crash_write_freeze, forever); base_tests drive the loop with their own (a
// clock and passes they move, the reports caught).
struct FreezeWatchHooks {
    void* user;
    uint64_t (*now_ms)(void* user);
    void (*sleep_ms)(void* user, uint32_t ms);
    uint32_t (*passes)(void* user);
    void (*write_freeze)(void* user, uint64_t ms_since_last_pass);
    int (*keep_watching)(void* user); // null: watch for ever
};

enum {
    FREEZE_POLL_MS = 500, // the loop's sleep between looks
    FREEZE_FIRST_REPORT_MS = 3000,
    FREEZE_REPORT_EVERY_MS = 5000,
    FREEZE_MAX_REPORTS = 4, // reports while one freeze lasts: at 3, 8, 13 and 18 s
};

// The watch loop: every FREEZE_POLL_MS compares the loop's pass count; reports a loop that
// made no pass for 3 s, again every 5 s at most 4 times, and logs when the loop goes on.
void crash_freeze_watch(const struct FreezeWatchHooks* hooks);

// The watchdog thread's routine: crash_freeze_watch with the hooks given (null: the real ones).
unsigned long __stdcall crash_freeze_watchdog(void* hooks);

// One freeze report into the port log: stops the main thread just long enough to read its
// context and copy its stack, then walks the copy (at most CRASH_FREEZE_LINES lines, module and
// offset, and the symbol when one is found). Never call it from the main thread itself.
void crash_write_freeze(uint64_t ms_since_last_pass);

// Copies the stack from stack_pointer up to the end of its memory region, at most
// CRASH_STACK_COPY bytes, into the freeze report's static buffer and returns the length (0
// when the region is not committed and readable). Runs while the main thread is stopped:
// takes no lock, allocates nothing, logs nothing.
uint32_t crash_copy_stack(uint64_t stack_pointer);

// The stack walk's memory reader for a freeze report: a range wholly inside the stack copy is
// served from the copy, anything else read from the process. Returns 1 with the byte count,
// 0 when reading failed.
int __stdcall crash_read_stack_copy(void* process, unsigned long long address, void* buffer,
                                    unsigned long size, unsigned long* out_size);

// ---- Shared by the crash and freeze reports ----

// A lock that never waits for ever: owner holds the holder's thread id, 0 when free. Returns 1
// when taken; 0 when this thread already holds it (a fault inside a report) or when another
// thread did not let go within wait_ms.
int crash_lock_take(volatile long* owner, unsigned wait_ms);
void crash_lock_give(volatile long* owner);

// DbgHelp is single-threaded: every symbol or stack-walk call runs under this lock.
extern volatile long crash_dbghelp_owner;

typedef int(__stdcall* CrashReadMemory)(void* process, unsigned long long address, void* buffer,
                                        unsigned long size, unsigned long* out_size);
typedef void (*CrashFrameVisit)(void* user, uint64_t address);

// Walks a thread's stack from context (changed by the walk), calling visit with each frame's
// instruction address, at most max_frames times; stops when the walk fails or reaches address
// 0. read null reads the process's own memory. Returns the frames visited. Caller holds
// crash_dbghelp_owner.
int crash_walk_stack(void* thread, struct _CONTEXT* context, int max_frames, CrashReadMemory read,
                     CrashFrameVisit visit, void* user);

// The name of the symbol that holds address into name (NUL-terminated); 0 when none is found.
// Caller holds crash_dbghelp_owner.
int crash_symbol_name(uint64_t address, char* name, int size);

// The part of a path after its last '\'.
const char* crash_file_part(const char* path);
