// Interim: replaced by the full port log.
#include "shell/log.h"
#include <stdarg.h>
#include <stdio.h>
#include <string.h>

static FILE* g_file;
static char g_path[600];

int log_line(const char* format, ...) {
    char line[LOG_LINE_MAX + 2];
    va_list args;
    va_start(args, format);
    int n = vsnprintf(line, LOG_LINE_MAX + 1, format, args);
    va_end(args);
    if (n < 0) return -1;
    // vsnprintf returns the length the whole text needed, not what it stored: a 5000-byte text
    // gives 5000 with 4094 bytes in line. The clamp puts the newline at index 4094 and the NUL at
    // 4095, the array's last byte.
    if (n > LOG_LINE_MAX) n = LOG_LINE_MAX;
    line[n] = '\n';
    line[n + 1] = 0;
    if (g_file) fputs(line, g_file);
    return n + 1;
}
void log_open(const char* path) {
    g_file = fopen(path, "w");
    // A failed open leaves the kept path empty, so log_file_path names no file.
    snprintf(g_path, sizeof g_path, "%s", g_file ? path : "");
}
void log_flush_if_due(void) { log_flush(); }
void log_flush(void) {
    if (g_file) fflush(g_file);
}
int log_flush_within(unsigned) {
    log_flush();
    return 1;
}
size_t log_ring_read(char* buffer, size_t size) {
    if (size) buffer[0] = 0;
    return 0;
}
size_t log_ring_read_within(char* buffer, size_t size, unsigned) { return log_ring_read(buffer, size); }
const char* log_file_path(void) { return g_path; }
const char* log_previous_path(void) { return ""; }
void log_mask_line(char*, size_t*) {}
