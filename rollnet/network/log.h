#pragma once
// The rollback library's own log, its environment switches and its checks.
//
// The log is off unless the environment variable "rollnet.log" is on and
// "rollnet.log.ignore" is not; the switches can change while the program runs and are read
// again at most every ROLLNET_LOG_SWITCH_REFRESH_MS. The first line opens "log-<process id>.log" in the
// current folder (emptied first); the file stays open for the life of the process and is shared by every
// session. "rollnet.log.timestamps" puts the seconds since the first time-stamped line in
// front of each line. Every line is flushed at once. Single-threaded: call it from the
// sessions' thread only.

#include <stdarg.h>

enum {
    ROLLNET_LOG_LINE_MAX = 1023,        // characters of one component line, its prefix included
    ROLLNET_ENV_BUFFER = 1024,          // bytes read of one environment variable
    ROLLNET_CHECK_EXIT_CODE = 70,       // the exit code of a process that failed a check
    ROLLNET_LOG_SWITCH_REFRESH_MS = 16, // about a frame
};

// True when lines would be written now. Callers that build a line at some cost ask first.
bool rollnet_log_enabled(void);

// Writes the formatted text as it is: formats carry their own line ends.
void rollnet_log(const char* format, ...) __attribute__((format(gnu_printf, 1, 2)));
void rollnet_log_v(const char* format, va_list args);

// One line of a component: the prefix ("input q0 | ", "udpproto1 | ") and the formatted text,
// the whole cut at ROLLNET_LOG_LINE_MAX characters.
void rollnet_log_prefixed_v(const char* prefix, const char* format, va_list args);

// The same for a numbered component: the prefix is "<name><id> | " ("input q0 | ").
void rollnet_log_component_v(const char* name, int id, const char* format, va_list args);

// On when the variable exists and its value is a non-zero integer (as atoi reads it) or
// "true" in any case.
bool rollnet_env_bool(const char* name);

// The value as atoi reads it; 0 when the variable does not exist.
int rollnet_env_int(const char* name);

// A broken invariant of the library: logs "Assertion: <condition> @ <source>:<line>
// (pid:<id>)" through the component's prefix and to standard error, shows the warning box
// only when someone can answer it, and ends the process with ROLLNET_CHECK_EXIT_CODE.
[[noreturn]] void rollnet_check_failed(const char* prefix, const char* condition, const char* source,
                                       int line);

// rollnet_check_failed for a numbered component, with its prefix as in rollnet_log_component_v.
[[noreturn]] void rollnet_component_check_failed(const char* name, int id, const char* condition,
                                                 const char* source, int line);

// The check of a component: prefix is its log prefix text, source its path for the line.
#define ROLLNET_CHECK_IN(prefix, source, condition)                                                          \
    do {                                                                                                     \
        if (!(condition)) rollnet_check_failed((prefix), #condition, (source), __LINE__);                    \
    } while (0)
