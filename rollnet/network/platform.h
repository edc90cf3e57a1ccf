#pragma once
// The few system services the rollback library needs, kept behind plain functions so that
// the rest of the library stays free of Windows headers. All of them may be called from any
// thread; none of them keeps state between calls except where noted.

#include <stdint.h>

// The system's 32-bit millisecond clock (the multimedia timer's). Wraps after about 49 days:
// compare times only through unsigned differences.
uint32_t rollnet_clock_ms(void);

// A cheaper millisecond count (the system's tick count), for bookkeeping that needs no
// precision.
uint32_t rollnet_tick_ms(void);

// Four bytes from the system's cryptographic random source. Should the source fail, a
// weaker value mixed from the performance counter is returned (and one line is logged).
uint32_t rollnet_random32(void);

int rollnet_process_id(void);

// Copies the value of an environment variable into buffer (NUL-terminated, cut to
// capacity - 1 bytes). Returns 1 when the variable exists, else 0 with buffer empty.
int rollnet_env_read(const char* name, char* buffer, int capacity);

// True when a person can answer a message box: the process runs on a visible window station
// and its standard error is not redirected into a file or a pipe (test runners, scripts).
int rollnet_run_is_interactive(void);

// Writes one line to the process's standard error when it has one.
void rollnet_write_stderr(const char* text);

// A modal warning box without owner window; returns when it is closed.
void rollnet_show_warning_box(const char* title, const char* text);

// Ends the process at once with the exit code; never returns.
[[noreturn]] void rollnet_end_process(int exit_code);

// A manual-reset event that nothing signals (the poll's first wait handle).
void* rollnet_event_create(void);
void rollnet_event_close(void* event);

// Waits at most timeout_ms for one of count handles; returns the index of the signalled one,
// or -1 on timeout or failure.
int rollnet_wait_any(void* const* handles, int count, int timeout_ms);

void rollnet_sleep_ms(int ms);
