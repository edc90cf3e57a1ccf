#pragma once
// The port log: the program's one diagnostic channel.
//
// Every line is formatted on the caller's stack (no heap), scrubbed of paths outside the
// program's folder, addresses and the user's and computer's names, kept in a 32 KB ring in
// memory (the last lines of crash and issue reports) and written to "port.log" through a
// 64 KB buffer. Lines written before log_open wait in an 8 KB early buffer and follow the
// file's first line; they never enter the ring. Thread safe: one lock covers storing a line,
// the flushes and the ring reads.
//
// A line is one lower-case sentence that begins with its area and a colon
// ("textures: ...", "online: ..."), without a trailing newline (the log adds it).

#include <stddef.h>

enum {
    LOG_LINE_MAX = 4094,        // text bytes of one line; the newline follows
    LOG_RING_SIZE = 0x8000,     // the in-memory ring
    LOG_EARLY_SIZE = 8192,      // lines before the file opens
    LOG_FILE_LINE_CAP = 20000,  // lines a run writes to the file
    LOG_RING_READ_SIZE = 0x8400 // what the reports ask log_ring_read for
};

// The masking of addresses in each line (IPv4 and IPv6: the issue reports' rule), set by the
// start-up before the first line (app_connect_base); null keeps the addresses. Set it before any
// other thread logs.
extern void (*log_mask_addresses)(char* text);

// printf-style; the log adds the newline. Text past LOG_LINE_MAX bytes (or past an embedded
// NUL) is cut. Returns the stored line's length with its newline, -1 on a formatting error
// (nothing logged). Any thread.
int log_line(const char* format, ...) __attribute__((format(gnu_printf, 1, 2)));

// Rotates the two previous logs (".1" and ".2" before the extension: port.log keeps
// port.1.log and port.2.log), opens the log emptied, writes the session line and the early
// lines. Called once, at start-up; later calls do nothing. When the file cannot be opened
// log_file_path stays empty and lines are kept in the ring only.
void log_open(const char* path);

// Flushes when a line went to the file and a second has passed since the last flush. Called
// by the frame loop once a pass.
void log_flush_if_due(void);

// Flushes at once.
void log_flush(void);

// As log_flush, but gives up after timeout_ms when another thread (or this one, when a fault
// was raised inside log_line) holds the log. Returns 1 when it flushed, 0 when it gave up.
// For crash reports.
int log_flush_within(unsigned timeout_ms);

// Copies the ring's text, oldest whole line first, into buffer (at most size - 1 bytes and a
// NUL). Returns the bytes copied; 0 when size is 0.
size_t log_ring_read(char* buffer, size_t size);

// As log_ring_read, giving up (returning 0 with an empty text) after timeout_ms when the log
// is held. For crash reports.
size_t log_ring_read_within(char* buffer, size_t size, unsigned timeout_ms);

// The open log's path, empty when none; the .1 file's full path when it exists, else empty.
// Both are set by log_open and do not change afterwards.
const char* log_file_path(void);
const char* log_previous_path(void);

// The scrubbing step of log_line: rewrites line (NUL-terminated, *length bytes, in a buffer of
// at least LOG_LINE_MAX + 2 bytes) in place and updates *length. The result is never longer
// than LOG_LINE_MAX + 1 bytes. Any thread.
void log_mask_line(char* line, size_t* length);

// For tests and benchmarks only: closes the file and forgets everything, as at process start (the program's
// folder is looked up again). No other thread may use the log meanwhile.
void log_reset_for_tests(void);

// For tests only: takes (hold = 1) or releases (hold = 0) the log's lock on the calling thread,
// as a thread stopped inside log_line would hold it.
void log_hold_for_tests(int hold);
