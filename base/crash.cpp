// Crash and invalid-parameter reports: "crash.log" in the logs folder.
//
// The handlers run on the failing thread, which may have faulted while it held the log's lock
// or the heap's: the report is written through the file API with buffers of its own, the log
// is only flushed and read with short waits, and nothing here waits for any lock for ever.
#include "base/crash.h"

#include <windows.h>
#include <dbghelp.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "base/gmem_reserved.h"
#include "base/log.h"
#include "base/run_words.h"
#include "version.h"

enum {
    // Each locking step waits on its own, so crash_exception_filter, which takes g_report_owner up
    // to three times for an access violation, can spend about 6 s here when another thread keeps
    // it.
    REPORT_WAIT_MS = 2000, // another thread's report in progress
    REPORT_LINE_MAX = 1024,
    STATUS_FAST_FAIL = 0xC0000409,
};

volatile long crash_dbghelp_owner;
const char* (*crash_version_text)(void);
uint8_t* (*crash_game_memory)(void);

static char g_report_path[CRASH_PATH_SIZE] = "crash.txt";
// Goes from 0 to 1 at the first crash_rotate and is never set back, so later reports of the same
// run replace the current file and leave the kept ones alone.
static volatile LONG g_rotated;
static volatile LONG g_program_ended;
static volatile long g_report_owner; // guards g_scratch

// The report file, written as a text-mode stream would write it: each lone '\n' goes out as
// "\r\n" (a "\r\n" in the text stays as it is).
struct ReportFile {
    HANDLE file;
    // The last character of the text given, not of the bytes sent out. It outlives a report_text
    // call, so a '\r' ending one piece and a '\n' starting the next still count as one line end.
    char last;
    size_t used;
    char buffer[2048];
};

// Static, so that a report needs little stack (a stack overflow leaves the handler only a few
// pages). Used by one report at a time, under g_report_owner.
static struct {
    CONTEXT context;
    ReportFile report;
    char tail[LOG_RING_READ_SIZE];
} g_scratch;

static int report_open(ReportFile* report, int append) {
    // Appending opens the existing report, or creates it, and puts every write at its end;
    // otherwise an existing file is emptied. Other processes may read the file meanwhile but not
    // write it.
    report->file = CreateFileA(g_report_path, append ? FILE_APPEND_DATA : GENERIC_WRITE, FILE_SHARE_READ,
                               nullptr, append ? OPEN_ALWAYS : CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    // The ReportFile is static and used again by each step of a report, so the state left by the
    // previous file must be cleared here.
    report->last = 0;
    report->used = 0;
    return report->file != INVALID_HANDLE_VALUE;
}

static void report_flush(ReportFile* report) {
    DWORD written = 0;
    if (report->used) WriteFile(report->file, report->buffer, (DWORD)report->used, &written, nullptr);
    // Emptied even when WriteFile fails: report_byte relies on having room after a flush, and the
    // report then goes on without those bytes.
    report->used = 0;
}

static void report_byte(ReportFile* report, char c) {
    // Flushing before the store keeps used within 0 to 2048. A part-filled buffer stays in memory
    // until report_close, so a report that is not closed lacks its end.
    if (report->used == sizeof report->buffer) report_flush(report);
    report->buffer[report->used++] = c;
}

static void report_text(ReportFile* report, const char* text, size_t length) {
    for (size_t i = 0; i < length; i++) {
        // "a\n\nb" goes out as "a\r\n\r\nb": after the first '\n' last holds '\n', not the added
        // '\r', so the second one gets its own '\r' too.
        if (text[i] == '\n' && report->last != '\r') report_byte(report, '\r');
        report_byte(report, text[i]);
        report->last = text[i];
    }
}

static void report_puts(ReportFile* report, const char* text) {
    report_text(report, text, strlen(text));
}

__attribute__((format(gnu_printf, 2, 3))) static void report_printf(ReportFile* report, const char* format,
                                                                    ...) {
    char line[REPORT_LINE_MAX];
    va_list args;
    va_start(args, format);
    int n = vsnprintf(line, sizeof line, format, args);
    va_end(args);
    if (n < 0) return;
    // vsnprintf returns the length the whole line would have had. For 1500 characters only the
    // 1023 that fit are written, and the cut loses the line's closing '\n' as well.
    report_text(report, line, (size_t)n < sizeof line ? (size_t)n : sizeof line - 1);
}

static void report_close(ReportFile* report) {
    report_flush(report);
    CloseHandle(report->file);
    report->file = INVALID_HANDLE_VALUE;
}

__attribute__((noreturn)) static void fast_fail(unsigned code) {
    // The interrupt takes the code in ecx and ends the process without calling exception handlers,
    // so the filter and the vectored handler do not run again over the report just written.
    __asm__ volatile("int $0x29" : : "c"(code) : "memory");
    // Only where the processor's fast-fail interrupt is not known.
    TerminateProcess(GetCurrentProcess(), STATUS_FAST_FAIL);
    __builtin_unreachable();
}

int crash_lock_take(volatile long* owner, unsigned wait_ms) {
    long self = (long)GetCurrentThreadId();
    ULONGLONG start = GetTickCount64();
    for (;;) {
        // The exchange stores this thread's id only if the word is 0, which is never a valid
        // thread id. The value seen tells the cases apart: 0 means taken, the own id means held
        // further up this stack, anything else means another thread has it.
        long seen = InterlockedCompareExchange(owner, self, 0);
        if (seen == 0) return 1;
        // Waiting would be pointless, as the holder is the code this call interrupted. This also
        // ends the recursion when writing a report faults.
        if (seen == self) return 0;
        // Checked after the first try, so a wait of 0 still makes one attempt. The unsigned
        // difference gives the elapsed time, and the loop tries about once per millisecond or
        // slower.
        if (GetTickCount64() - start >= wait_ms) return 0;
        Sleep(1);
    }
}

void crash_lock_give(volatile long* owner) {
    // The owner is not checked, so call this only after crash_lock_take returned 1; otherwise
    // another thread's hold would be dropped.
    InterlockedExchange(owner, 0);
}

const char* crash_file_part(const char* path) {
    const char* slash = strrchr(path, '\\');
    return slash ? slash + 1 : path;
}

int crash_symbol_name(uint64_t address, char* name, int size) {
    union {
        SYMBOL_INFO info;
        // SYMBOL_INFO ends in a one-character name array that DbgHelp fills past its end. The
        // extra 256 bytes give the 255 characters of MaxNameLen and a terminator their room.
        char bytes[sizeof(SYMBOL_INFO) + 256];
    } symbol;
    memset(&symbol, 0, sizeof symbol);
    symbol.info.SizeOfStruct = sizeof(SYMBOL_INFO);
    symbol.info.MaxNameLen = 255;
    DWORD64 displacement = 0;
    // On failure name is left untouched, so the caller must supply its own text, as
    // write_stack_line does with "?".
    if (size <= 0 || !SymFromAddr(GetCurrentProcess(), address, &displacement, &symbol.info)) return 0;
    snprintf(name, (size_t)size, "%.*s", (int)strnlen(symbol.info.Name, 255), symbol.info.Name);
    return 1;
}

int crash_walk_stack(void* thread, CONTEXT* context, int max_frames, CrashReadMemory read,
                     CrashFrameVisit visit, void* user) {
    STACKFRAME64 frame;
    memset(&frame, 0, sizeof frame);
    frame.AddrPC.Offset = context->Rip;
    frame.AddrPC.Mode = AddrModeFlat;
    frame.AddrStack.Offset = context->Rsp;
    frame.AddrStack.Mode = AddrModeFlat;
    frame.AddrFrame.Offset = context->Rbp;
    frame.AddrFrame.Mode = AddrModeFlat;
    int frames = 0;
    // The first step gives the context's own frame, each later one its caller.
    while (frames < max_frames) {
        // StackWalk64 updates both frame and context on each step, so the loop carries its
        // position in them and the caller must pass a context it can spare.
        if (!StackWalk64(IMAGE_FILE_MACHINE_AMD64, GetCurrentProcess(), thread, &frame, context, read,
                         SymFunctionTableAccess64, SymGetModuleBase64, nullptr))
            break;
        if (frame.AddrPC.Offset == 0) break;
        visit(user, frame.AddrPC.Offset);
        frames++;
    }
    return frames;
}

// Undecorated names with line numbers, for the process and its modules.
static void symbols_for_reports(void) {
    SymSetOptions(SYMOPT_UNDNAME | SYMOPT_LOAD_LINES);
    SymInitialize(GetCurrentProcess(), nullptr, TRUE);
}

struct StackLines {
    ReportFile* report;
    int full_path; // the source file as the symbols give it, else only its name
};

static void write_stack_line(void* user, uint64_t address) {
    StackLines* lines = static_cast<StackLines*>(user);
    char name[256];
    if (!crash_symbol_name(address, name, sizeof name)) snprintf(name, sizeof name, "?");
    IMAGEHLP_LINE64 line;
    memset(&line, 0, sizeof line);
    line.SizeOfStruct = sizeof line;
    DWORD displacement = 0;
    // Symbols can exist without line data, as for a system DLL; the frame then gets its name
    // alone.
    if (SymGetLineFromAddr64(GetCurrentProcess(), address, &displacement, &line) && line.FileName) {
        const char* file = lines->full_path ? line.FileName : crash_file_part(line.FileName);
        report_printf(lines->report, "  %s (%s:%lu)\n", name, file, line.LineNumber);
    } else {
        report_printf(lines->report, "  %s\n", name);
    }
}

// The stack lines from g_scratch.context; without DbgHelp (another thread holds it too long)
// there are none.
static void write_stack(ReportFile* report, int max_lines, int full_path) {
    // Taken while g_report_owner is already held. Keep that order, report first and DbgHelp
    // second, in new code that needs both.
    if (!crash_lock_take(&crash_dbghelp_owner, CRASH_DBGHELP_WAIT_MS)) return;
    symbols_for_reports();
    StackLines lines = {report, full_path};
    crash_walk_stack(GetCurrentThread(), &g_scratch.context, max_lines, nullptr, write_stack_line, &lines);
    crash_lock_give(&crash_dbghelp_owner);
}

void crash_header_for(char* buffer, int size, const char* version) {
    if (size <= 0) return;
    SYSTEMTIME now;
    GetLocalTime(&now);
    snprintf(buffer, (size_t)size,
             "The game stopped %04d-%02d-%02d %02d:%02d:%02d; version %s (built " VEXA_VERSION_TEXT ")\r\n",
             now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond,
             version && *version ? version : "a test build");
}

void crash_header(char* buffer, int size) {
    crash_header_for(buffer, size, crash_version_text ? crash_version_text() : nullptr);
}

void crash_rotate(void) {
    // The exchange lets one caller through even when threads race. The turn is used up before the
    // path is looked at, so a path without an extension spends it too.
    if (InterlockedExchange(&g_rotated, 1) != 0) return;
    const char* path = g_report_path;
    const char* dot = strrchr(path, '.');
    const char* folder_end = strrchr(path, '\\');
    const char* slash = strrchr(path, '/');
    if (slash && (!folder_end || slash > folder_end)) folder_end = slash;
    // A '.' in a folder's name is no extension: such a path is not rotated.
    if (!dot || (folder_end && dot < folder_end)) return;
    // For "logs\crash.log" base is 10, the length of "logs\crash", which gives "logs\crash.1.log"
    // and "logs\crash.2.log". The two added characters fit in the 4 spare bytes of the buffers.
    int base = (int)(dot - path);
    char first[CRASH_PATH_SIZE + 4];
    char second[CRASH_PATH_SIZE + 4];
    snprintf(first, sizeof first, "%.*s.1%s", base, path, dot);
    snprintf(second, sizeof second, "%.*s.2%s", base, path, dot);
    // The order matters: MoveFileA does not replace an existing file, so each target must be
    // vacated first. Moves of files that do not exist yet simply fail, which is normal in the
    // first runs.
    DeleteFileA(second);
    MoveFileA(first, second);
    MoveFileA(path, first);
}

const char* crash_report_path(void) {
    return g_report_path;
}

int crash_set_report_path(const char* path) {
    size_t length = strlen(path);
    // The terminator needs a place too, so 399 characters are the longest path accepted and 400
    // are refused.
    if (length == 0 || length >= sizeof g_report_path) {
        log_line("crash: the report path is %s; reports stay in %s", length ? "too long" : "empty",
                 g_report_path);
        return 0;
    }
    memcpy(g_report_path, path, length + 1);
    return 1;
}

void crash_set_program_ended(void) {
    InterlockedExchange(&g_program_ended, 1);
}

int crash_program_ended(void) {
    // Comparing with 0 and storing 0 changes nothing; it is an atomic read of the flag.
    return InterlockedCompareExchange(&g_program_ended, 0, 0) != 0;
}

// crash_write_report; *log_answered tells whether the log's lock could be had for its flush.
static int write_report(const CONTEXT* context, const char* kind, uint32_t code, const void* address,
                        int* log_answered) {
    *log_answered = 0;
    // Without the lock *log_answered stays 0, so the filter writes no log line about a report that
    // was never tried.
    if (!crash_lock_take(&g_report_owner, REPORT_WAIT_MS)) return 0;
    // Copied because the stack walk changes its context, while the caller's belongs to the
    // exception and is const here.
    g_scratch.context = *context;
    *log_answered = log_flush_within(CRASH_LOG_WAIT_MS);
    // Must come before report_open, which would otherwise empty the report an earlier run left
    // behind.
    crash_rotate();
    ReportFile* report = &g_scratch.report;
    int written = report_open(report, 0);
    if (written) {
        char header[200];
        crash_header(header, sizeof header);
        report_puts(report, header);
        report_printf(report, "%s %08lX at %p, frame %llu (console frames), thread %lu\n", kind,
                      (unsigned long)code, address, (unsigned long long)app_loop_frames(),
                      GetCurrentThreadId());
        write_stack(report, CRASH_STACK_LINES, 0);
        report_close(report);
    }
    crash_lock_give(&g_report_owner);
    return written;
}

int crash_write_report(const CONTEXT* context, const char* kind, uint32_t code, const void* address) {
    int log_answered;
    return write_report(context, kind, code, address, &log_answered);
}

static void write_touched(uintptr_t address) {
    // write_report has released the lock by now, so it is taken afresh and the line is appended to
    // the closed report.
    if (!crash_lock_take(&g_report_owner, REPORT_WAIT_MS)) return;
    ReportFile* report = &g_scratch.report;
    if (report_open(report, 1)) {
        uintptr_t base = (uintptr_t)(crash_game_memory ? crash_game_memory() : nullptr);
        // The test against base comes first because the unsigned subtraction would wrap for a
        // lower address. With a base of 0x10000, address 0x10020 is written as offset 32.
        if (base && address >= base && address - base < GMEM_RESERVED)
            report_printf(report, "touched: the game's memory at offset %u\n", (unsigned)(address - base));
        else
            report_printf(report, "touched: %p\n", (void*)address);
        report_close(report);
    }
    crash_lock_give(&g_report_owner);
}

void crash_write_log_tail(void) {
    if (!crash_lock_take(&g_report_owner, REPORT_WAIT_MS)) return;
    ReportFile* report = &g_scratch.report;
    if (report_open(report, 1)) {
        report_puts(report, "\nthe log's last lines:\n");
        size_t length = log_ring_read_within(g_scratch.tail, sizeof g_scratch.tail, CRASH_LOG_WAIT_MS);
        // Written by length, so the tail needs no terminator and a length of 0 leaves just the
        // heading.
        report_text(report, g_scratch.tail, length);
        report_close(report);
    }
    crash_lock_give(&g_report_owner);
}

long __stdcall crash_exception_filter(EXCEPTION_POINTERS* pointers) {
    if (!pointers || !pointers->ExceptionRecord || !pointers->ContextRecord) return EXCEPTION_CONTINUE_SEARCH;
    const EXCEPTION_RECORD* record = pointers->ExceptionRecord;
    int log_answered = 0;
    int written = write_report(pointers->ContextRecord, "exception", record->ExceptionCode,
                               record->ExceptionAddress, &log_answered);
    // For an access violation the second parameter is the address that was touched, while
    // ExceptionAddress is the instruction that touched it.
    if (record->ExceptionCode == EXCEPTION_ACCESS_VIOLATION && record->NumberParameters >= 2)
        write_touched((uintptr_t)record->ExceptionInformation[1]);
    crash_write_log_tail();
    // A fault inside log_line leaves the log's lock held: log only when it could be had.
    if (log_answered) {
        const char* name = crash_file_part(g_report_path);
        if (written)
            log_line("crash: written to %s", name);
        else
            log_line("crash: the report could not be written to %s", name);
        // The process is about to end, so the line just logged is pushed out now, again with a
        // limited wait.
        log_flush_within(CRASH_LOG_WAIT_MS);
    }
    return EXCEPTION_CONTINUE_SEARCH;
}

long __stdcall crash_vectored_handler(EXCEPTION_POINTERS* pointers) {
    if (!crash_program_ended() || !pointers || !pointers->ExceptionRecord || !pointers->ContextRecord)
        return EXCEPTION_CONTINUE_SEARCH;
    const EXCEPTION_RECORD* record = pointers->ExceptionRecord;
    if (record->ExceptionCode != EXCEPTION_ACCESS_VIOLATION &&
        record->ExceptionCode != EXCEPTION_STACK_OVERFLOW)
        return EXCEPTION_CONTINUE_SEARCH;
    // Nothing is logged on this path. A fault raised while this report is being written comes back
    // to this handler, finds the report lock held by its own thread and passes through.
    crash_write_report(pointers->ContextRecord, "exception as the program ended", record->ExceptionCode,
                       record->ExceptionAddress);
    crash_write_log_tail();
    return EXCEPTION_CONTINUE_SEARCH;
}

void __cdecl crash_invalid_parameter(const wchar_t*, const wchar_t*, const wchar_t*, unsigned int,
                                     uintptr_t) {
    crash_rotate();
    if (crash_lock_take(&g_report_owner, REPORT_WAIT_MS)) {
        ReportFile* report = &g_scratch.report;
        // Ends the process with the lock still held, which no longer matters as every thread goes
        // with it.
        if (!report_open(report, 0)) fast_fail(CRASH_FAST_FAIL_INVALID_ARG);
        // There is no exception record to take a context from, so the current one is captured. The
        // walk therefore starts in this handler, and the code that made the bad call appears
        // further down.
        RtlCaptureContext(&g_scratch.context);
        char header[600];
        crash_header(header, sizeof header);
        report_puts(report, header);
        report_printf(report, "invalid parameter, ending %d, thread %lu\r\n", crash_program_ended(),
                      GetCurrentThreadId());
        write_stack(report, CRASH_INVALID_LINES, 1);
        report_close(report);
        // Released before the tail is written, because crash_write_log_tail takes the same lock
        // and would be refused while this thread held it.
        crash_lock_give(&g_report_owner);
        crash_write_log_tail();
    }
    // Also reached when the lock could not be had: the program then ends without a report of its
    // own.
    fast_fail(CRASH_FAST_FAIL_INVALID_ARG);
}

void crash_install_handlers(void) {
    SetUnhandledExceptionFilter(crash_exception_filter);
    // A nonzero first argument puts the handler at the head of the chain, so it sees exceptions
    // before the frame handlers do.
    AddVectoredExceptionHandler(1, crash_vectored_handler);
    // The toolchain's setter keeps the handler in a slot of its own; msvcrt.dll's own checks
    // call the DLL's handler, set through its export where the DLL has one.
    _set_invalid_parameter_handler(crash_invalid_parameter);
    typedef _invalid_parameter_handler(__cdecl * SetHandler)(_invalid_parameter_handler);
    // Only finds a DLL that is already loaded and adds no reference, so there is nothing to free;
    // without it, or without the export, the step is skipped.
    HMODULE runtime = GetModuleHandleA("msvcrt.dll");
    SetHandler set_in_runtime = runtime ? reinterpret_cast<SetHandler>(reinterpret_cast<void*>(
                                              GetProcAddress(runtime, "_set_invalid_parameter_handler")))
                                        : nullptr;
    if (set_in_runtime) set_in_runtime(crash_invalid_parameter);
}
