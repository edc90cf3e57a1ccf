/*
 * Writes the library's log and ends the process on a failed check. Component calls build a prefix,
 * rollnet_log_prefixed_v joins it with the text in one buffer, and the result passes through
 * rollnet_log to rollnet_log_v, which alone opens and writes the file. The outer calls ask for the
 * switch first only to save formatting. A failed check takes the same path, then goes to standard
 * error and perhaps a box.
 */
#include "rollnet/network/log.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "rollnet/network/platform.h"

namespace {

FILE* log_file = nullptr;
bool log_open_failed = false;
bool stamp_origin_set = false;
uint32_t stamp_origin = 0;

bool text_is_true(const char* text) {
    // "1", "12x" and "TRUE" are on; "0", "yes" and an empty text are off.
    return atoi(text) != 0 || _stricmp(text, "true") == 0;
}

} // namespace

bool rollnet_env_bool(const char* name) {
    char value[ROLLNET_ENV_BUFFER];
    // A value too long for the buffer comes back as empty text and so counts as off.
    return rollnet_env_read(name, value, sizeof value) && text_is_true(value);
}

int rollnet_env_int(const char* name) {
    char value[ROLLNET_ENV_BUFFER];
    return rollnet_env_read(name, value, sizeof value) ? atoi(value) : 0;
}

bool rollnet_log_enabled(void) {
    // Reading the environment costs microseconds (more under Wine) and the library asks
    // dozens of times a frame: the answer is kept for ROLLNET_LOG_SWITCH_REFRESH_MS.
    static bool known = false, enabled = false;
    static uint32_t read_at = 0;
    uint32_t now = rollnet_tick_ms();
    // The unsigned difference survives the counter's wrap: from 0xFFFFFFF8 to 8 is 16. known
    // forces the first read whatever the counter says.
    if (!known || now - read_at >= ROLLNET_LOG_SWITCH_REFRESH_MS) {
        enabled = rollnet_env_bool("rollnet.log") && !rollnet_env_bool("rollnet.log.ignore");
        read_at = now;
        known = true;
    }
    return enabled;
}

void rollnet_log_v(const char* format, va_list args) {
    if (!rollnet_log_enabled()) return;
    if (!log_file) {
        // One attempt a process: a folder we cannot write to loses the lines quietly.
        if (log_open_failed) return;
        char name[64];
        snprintf(name, sizeof name, "log-%d.log", rollnet_process_id());
        log_file = fopen(name, "w");
        if (!log_file) {
            log_open_failed = true;
            return;
        }
    }
    // Not cached like the main switch, so the environment is read for each line written.
    if (rollnet_env_bool("rollnet.log.timestamps")) {
        uint32_t now = rollnet_clock_ms();
        if (!stamp_origin_set) {
            stamp_origin = now;
            stamp_origin_set = true;
        }
        uint32_t elapsed = now - stamp_origin;
        // 12345 ms prints as "12.345 : "; the first stamped line shows 0.000.
        fprintf(log_file, "%u.%03u : ", elapsed / 1000, elapsed % 1000);
    }
    vfprintf(log_file, format, args);
    // rollnet_end_process terminates without flushing stdio buffers, so an unflushed assertion
    // line would be lost.
    fflush(log_file);
}

void rollnet_log(const char* format, ...) {
    va_list args;
    va_start(args, format);
    rollnet_log_v(format, args);
    va_end(args);
}

void rollnet_log_prefixed_v(const char* prefix, const char* format, va_list args) {
    if (!rollnet_log_enabled()) return;
    char line[ROLLNET_LOG_LINE_MAX + 1];
    int n = snprintf(line, sizeof line, "%s", prefix);
    if (n < 0) return;
    // snprintf returns the full prefix length even when it was cut; this test keeps the remaining
    // size from wrapping below zero.
    if (n < static_cast<int>(sizeof line) - 1)
        vsnprintf(line + n, sizeof line - static_cast<size_t>(n), format, args);
    // The line is finished text, so it goes through "%s"; a percent sign in it must not be read as
    // a format.
    rollnet_log("%s", line);
}

void rollnet_log_component_v(const char* name, int id, const char* format, va_list args) {
    if (!rollnet_log_enabled()) return;
    char prefix[64];
    snprintf(prefix, sizeof prefix, "%s%d | ", name, id);
    rollnet_log_prefixed_v(prefix, format, args);
}

void rollnet_component_check_failed(const char* name, int id, const char* condition, const char* source,
                                    int line) {
    char prefix[64];
    snprintf(prefix, sizeof prefix, "%s%d | ", name, id);
    rollnet_check_failed(prefix, condition, source, line);
}

// Turns variable arguments into the va_list that rollnet_log_prefixed_v takes.
static void log_prefixed(const char* prefix, const char* format, ...) {
    va_list args;
    va_start(args, format);
    rollnet_log_prefixed_v(prefix, format, args);
    va_end(args);
}

void rollnet_check_failed(const char* prefix, const char* condition, const char* source, int line) {
    char text[ROLLNET_LOG_LINE_MAX + 1];
    // Built even with the log off, since standard error and the box use it too.
    snprintf(text, sizeof text, "Assertion: %s @ %s:%d (pid:%d)", condition, source, line,
             rollnet_process_id());
    log_prefixed(prefix ? prefix : "", "%s\n", text);
    rollnet_log("\n");
    rollnet_log("\n");
    rollnet_log("\n");
    // Both written records come before the box, which blocks until someone closes it.
    rollnet_write_stderr(text);
    // Unattended runs (tests, scripts, a game started with redirected output) must not hang
    // on a box nobody can close.
    if (rollnet_run_is_interactive()) rollnet_show_warning_box("Rollnet Assertion Failed", text);
    rollnet_end_process(ROLLNET_CHECK_EXIT_CODE);
}
