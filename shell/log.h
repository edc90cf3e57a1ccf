#pragma once
// The port log: the program's one diagnostic channel.
//
// Every line is formatted on the caller's stack (no heap), scrubbed of paths outside the
// program's folder, addresses and the user's and computer's names, kept in a 32 KB ring in
// memory (the last lines of crash and issue reports) and written to "port.log" through a
// 64 KB buffer. Lines written before log_open wait in an 8 KB early buffer. Thread safe.

#include <stddef.h>

enum {
    LOG_LINE_MAX = 4094,        // text bytes of one line; the newline follows
    LOG_RING_SIZE = 0x8000,     // the in-memory ring
    LOG_EARLY_SIZE = 8192,      // lines before the file opens
    LOG_FILE_LINE_CAP = 20000,  // lines a run writes to the file
    LOG_RING_READ_SIZE = 0x8400 // what the reports ask log_ring_read for
};

// printf-style; the log adds the newline. Returns the stored line's length, -1 on a
// formatting error (nothing logged).
int log_line(const char* format, ...) __attribute__((format(gnu_printf, 1, 2)));

// Rotates the two previous logs (".1" and ".2" before the extension), opens the log, writes
// the session line and the early lines. Called once, at start-up.
void log_open(const char* path);

// Flushes when a line went to the file and a second has passed since the last flush.
void log_flush_if_due(void);

// Flushes at once.
void log_flush(void);

// As log_flush, but gives up after timeout_ms when another thread holds the log (a crash
// report may have been raised inside log_line). Returns 1 when it flushed.
int log_flush_within(unsigned timeout_ms);

// Copies the ring's text, oldest whole line first, into buffer (at most size - 1 bytes and a
// NUL). Returns the bytes copied; 0 when size is 0.
size_t log_ring_read(char* buffer, size_t size);

// As log_ring_read, giving up (returning 0 with an empty text) after timeout_ms when another
// thread holds the log.
size_t log_ring_read_within(char* buffer, size_t size, unsigned timeout_ms);

// The open log's path, empty when none; the .1 file's path when it exists, else empty.
const char* log_file_path(void);
const char* log_previous_path(void);

// The scrubbing step of log_line: rewrites line (NUL-terminated, length bytes, in a buffer of
// at least LOG_LINE_MAX + 2 bytes) in place and updates length.
void log_mask_line(char* line, size_t* length);
