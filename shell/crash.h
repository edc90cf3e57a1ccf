#pragma once
// Crash, invalid-parameter and freeze reports. The handlers are installed first thing at
// start-up; reports go to "crash.log" in the logs folder (the two before it kept as crash.1.log
// and crash.2.log, rotated once a run); freeze reports go to the port log.

#include <stdint.h>

struct _EXCEPTION_POINTERS;
struct _CONTEXT;

// Installs the unhandled-exception filter, the vectored handler (first in the chain) and the
// runtime's invalid-parameter handler.
void crash_install_handlers(void);

long __stdcall crash_exception_filter(struct _EXCEPTION_POINTERS* pointers);
long __stdcall crash_vectored_handler(struct _EXCEPTION_POINTERS* pointers);
void crash_invalid_parameter(const wchar_t* expression, const wchar_t* function, const wchar_t* file,
                             unsigned int line, uintptr_t reserved);

void crash_write_report(const struct _CONTEXT* context, const char* kind, uint32_t code, const void* address);
void crash_write_log_tail(void);
void crash_header(char* buffer, int size);
void crash_rotate(void);

// The report's path: "crash.txt" until crash_set_report_path gives the logs folder's one.
const char* crash_report_path(void);
void crash_set_report_path(const char* path);

// Set when the program's main routine has finished; from then on the vectored handler reports
// access violations and stack overflows.
void crash_set_program_ended(void);

// The freeze watchdog: started once by the frame loop's set-up (duplicates the main thread's
// handle, then starts the watch thread). Returns 1 when the watchdog runs.
int crash_start_freeze_watchdog(void);
unsigned long __stdcall crash_freeze_watchdog(void* parameter);
void crash_write_freeze(uint64_t ms_since_last_pass);
int crash_read_stack_copy(void* process, uint64_t address, void* buffer, uint32_t size, uint32_t* out_size);
