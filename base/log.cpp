#include "base/log.h"

#include <windows.h>

#include <stdarg.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>

void (*log_mask_addresses)(char* text);

enum {
    LOG_PATH_SIZE = 600,
    LOG_FILE_BUFFER_SIZE = 65536,
    LOG_FLUSH_INTERVAL_MS = 1000,
    LOG_NAME_MAX = 255 // longest user or computer name that is masked
};

namespace {

struct LogState {
    char ring[LOG_RING_SIZE];
    size_t ring_position; // 0 to LOG_RING_SIZE - 1
    bool ring_wrapped;
    char early[LOG_EARLY_SIZE];
    size_t early_length;
    bool open_done; // log_open has run, whether or not the file opened
    FILE* file;
    unsigned file_lines; // lines of this run in the file, past the session line and early lines
    bool dirty;
    uint64_t last_flush_ms;
    char path[LOG_PATH_SIZE];
    char previous_path[LOG_PATH_SIZE];
    char file_buffer[LOG_FILE_BUFFER_SIZE];
};

// The program's folder through its last backslash; length 0 when it has none.
struct ProgramFolder {
    char text[LOG_PATH_SIZE];
    size_t length;
};

} // namespace

// Guards g_log. Never taken while scrubbing: that works on the caller's stack.
static SRWLOCK g_lock = SRWLOCK_INIT;
static LogState g_log;
static INIT_ONCE g_folder_once = INIT_ONCE_STATIC_INIT;
static ProgramFolder g_folder;

static const char CAP_NOTE[] =
    "log: 20,000 lines; the rest kept in memory only (a report or a crash takes its last lines)\n";

static bool is_ascii_letter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
static bool is_separator(char c) {
    return c == '\\' || c == '/';
}
static char fold_case(char c) {
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

static bool same_ignoring_case(const char* a, const char* b, size_t length) {
    for (size_t i = 0; i < length; i++) {
        if (fold_case(a[i]) != fold_case(b[i])) return false;
    }
    return true;
}

static BOOL CALLBACK find_program_folder(PINIT_ONCE, PVOID, PVOID*) {
    char path[LOG_PATH_SIZE];
    DWORD n = GetModuleFileNameA(nullptr, path, sizeof path);
    if (n == 0 || n >= sizeof path) return TRUE; // unknown or cut: treated as none
    path[n] = 0;
    const char* slash = strrchr(path, '\\');
    if (!slash) return TRUE;
    g_folder.length = size_t(slash - path) + 1;
    memcpy(g_folder.text, path, g_folder.length);
    return TRUE;
}

// Paths inside the program's folder lose that folder; any other drive or network path keeps
// only what follows its last separator.
static size_t mask_paths(char* line, size_t length) {
    InitOnceExecuteOnce(&g_folder_once, find_program_folder, nullptr, nullptr);
    for (size_t i = 0; i < length; i++) {
        bool drive =
            is_ascii_letter(line[i]) && i + 2 < length && line[i + 1] == ':' && is_separator(line[i + 2]);
        bool network = line[i] == '\\' && i + 1 < length && line[i + 1] == '\\';
        if (!drive && !network) continue;
        if (i > 0 && is_ascii_letter(line[i - 1])) continue; // "abc:\x" is no path
        size_t cut;
        if (g_folder.length > 0 && length - i >= g_folder.length &&
            same_ignoring_case(line + i, g_folder.text, g_folder.length)) {
            cut = g_folder.length;
        } else {
            // A path start always holds a separator within its first three bytes. Blanks do not
            // end the path: the cut goes to the sentence's last separator before a quote,
            // a ';' or the line's end.
            size_t last = i;
            for (size_t j = i; j < length; j++) {
                char c = line[j];
                if (c == '\n' || c == '"' || c == '\'' || c == ';') break;
                if (is_separator(c)) last = j;
            }
            cut = last - i + 1;
        }
        memmove(line + i, line + i + cut, length - i - cut + 1);
        length -= cut;
    }
    return length;
}

// Replaces each match of value (any case) by marker. A line at its longest makes room for a
// longer marker by losing bytes at its end, so that a name is never left in the clear.
static size_t replace_all(char* line, size_t length, const char* value, size_t value_length,
                          const char* marker) {
    const size_t marker_length = strlen(marker);
    const size_t longest = LOG_LINE_MAX + 1;
    size_t i = 0;
    while (i + value_length <= length) {
        if (!same_ignoring_case(line + i, value, value_length)) {
            i++;
            continue;
        }
        if (length - value_length + marker_length > longest) {
            size_t newline = line[length - 1] == '\n' ? 1 : 0;
            size_t text_end = length - newline;
            size_t over = length - value_length + marker_length - longest;
            if (text_end < i + value_length + over) {
                // The name reaches into the bytes that must go: the line ends before it.
                if (newline) line[i++] = '\n';
                line[i] = 0;
                return i;
            }
            memmove(line + text_end - over, line + text_end, newline + 1);
            length -= over;
        }
        memmove(line + i + marker_length, line + i + value_length, length - i - value_length + 1);
        memcpy(line + i, marker, marker_length);
        length = length - value_length + marker_length;
        i += marker_length;
    }
    return length;
}

static size_t mask_name(char* line, size_t length, const char* variable, const char* marker) {
    char value[LOG_NAME_MAX + 1];
    DWORD n = GetEnvironmentVariableA(variable, value, sizeof value);
    if (n < 3 || n > LOG_NAME_MAX) return length; // missing, too short to be told from words, or too long
    return replace_all(line, length, value, n, marker);
}

void log_mask_line(char* line, size_t* length) {
    size_t n = mask_paths(line, *length);
    if (log_mask_addresses) log_mask_addresses(line);
    n = strlen(line);
    n = mask_name(line, n, "USERNAME", "<user>");
    n = mask_name(line, n, "COMPUTERNAME", "<pc>");
    *length = n;
}

static void ring_append(const char* line, size_t length) {
    while (length > 0) {
        size_t piece = LOG_RING_SIZE - g_log.ring_position;
        if (piece > length) piece = length;
        memcpy(g_log.ring + g_log.ring_position, line, piece);
        g_log.ring_position += piece;
        if (g_log.ring_position == LOG_RING_SIZE) {
            g_log.ring_position = 0;
            g_log.ring_wrapped = true;
        }
        line += piece;
        length -= piece;
    }
}

// Lock held.
static void store_line(const char* line, size_t length) {
    if (!g_log.open_done) {
        if (g_log.early_length + length < LOG_EARLY_SIZE) {
            memcpy(g_log.early + g_log.early_length, line, length);
            g_log.early_length += length;
        }
        return;
    }
    // Also when the file could not be opened: the reports still get their last lines.
    ring_append(line, length);
    if (!g_log.file || g_log.file_lines > LOG_FILE_LINE_CAP) return;
    g_log.file_lines++;
    if (g_log.file_lines <= LOG_FILE_LINE_CAP) {
        fwrite(line, 1, length, g_log.file);
    } else {
        fwrite(CAP_NOTE, 1, sizeof CAP_NOTE - 1, g_log.file);
    }
    g_log.dirty = true;
}

int log_line(const char* format, ...) {
    if (!format) return -1;
    char line[LOG_LINE_MAX + 2];
    va_list args;
    va_start(args, format);
    int result = vsnprintf(line, LOG_LINE_MAX + 1, format, args);
    va_end(args);
    if (result < 0) return -1;
    size_t length = strnlen(line, result < LOG_LINE_MAX ? size_t(result) : size_t(LOG_LINE_MAX));
    line[length++] = '\n';
    line[length] = 0;
    log_mask_line(line, &length);
    AcquireSRWLockExclusive(&g_lock);
    store_line(line, length);
    ReleaseSRWLockExclusive(&g_lock);
    return int(length);
}

static const char* file_name_of(const char* path) {
    const char* name = path;
    for (const char* p = path; *p; p++) {
        if (is_separator(*p)) name = p + 1;
    }
    return name;
}

// Builds the name of rotation number (1 or 2): the number goes before the extension, or at the
// end when the file name has none. 0 when it does not fit.
static int rotation_name(char* out, size_t size, const char* path, int number) {
    const char* name = file_name_of(path);
    const char* dot = strrchr(name, '.');
    int n = dot ? snprintf(out, size, "%.*s.%d%s", int(dot - path), path, number, dot)
                : snprintf(out, size, "%s.%d", path, number);
    return n >= 0 && size_t(n) < size;
}

void log_open(const char* path) {
    char first[LOG_PATH_SIZE], second[LOG_PATH_SIZE];
    // A path too long for the rotated names is never opened: a cut name could delete another file.
    bool usable = path && path[0] && strlen(path) < LOG_PATH_SIZE &&
                  rotation_name(first, sizeof first, path, 1) &&
                  rotation_name(second, sizeof second, path, 2);
    AcquireSRWLockExclusive(&g_lock);
    if (g_log.open_done) {
        ReleaseSRWLockExclusive(&g_lock);
        return;
    }
    g_log.open_done = true;
    if (usable) {
        DeleteFileA(second);
        MoveFileA(first, second);
        MoveFileA(path, first);
        g_log.file = fopen(path, "wt");
        if (g_log.file) snprintf(g_log.path, sizeof g_log.path, "%s", path);
        if (GetFileAttributesA(first) != INVALID_FILE_ATTRIBUTES) {
            DWORD n = GetFullPathNameA(first, sizeof g_log.previous_path, g_log.previous_path, nullptr);
            if (n == 0 || n >= sizeof g_log.previous_path) g_log.previous_path[0] = 0;
        }
    }
    if (g_log.file) {
        setvbuf(g_log.file, g_log.file_buffer, _IOFBF, sizeof g_log.file_buffer);
        SYSTEMTIME now;
        GetLocalTime(&now);
        // Formatted apart and written as bytes, so that it waits in the stream's buffer too.
        char session[2 * LOG_PATH_SIZE + 100];
        int n =
            snprintf(session, sizeof session,
                     "log: this session started %04d-%02d-%02d %02d:%02d:%02d (the two before it: %s, %s)\n",
                     now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond,
                     file_name_of(first), file_name_of(second));
        if (n > 0)
            fwrite(session, 1, size_t(n) < sizeof session ? size_t(n) : sizeof session - 1, g_log.file);
        fwrite(g_log.early, 1, g_log.early_length, g_log.file);
    }
    g_log.early_length = 0;
    g_log.last_flush_ms = GetTickCount64();
    ReleaseSRWLockExclusive(&g_lock);
}

// Lock held.
static void flush_locked(void) {
    if (g_log.file) fflush(g_log.file);
    g_log.dirty = false;
    g_log.last_flush_ms = GetTickCount64();
}

void log_flush_if_due(void) {
    AcquireSRWLockExclusive(&g_lock);
    if (g_log.dirty && GetTickCount64() - g_log.last_flush_ms >= LOG_FLUSH_INTERVAL_MS) flush_locked();
    ReleaseSRWLockExclusive(&g_lock);
}

void log_flush(void) {
    AcquireSRWLockExclusive(&g_lock);
    flush_locked();
    ReleaseSRWLockExclusive(&g_lock);
}

// Takes the lock unless it stays held for timeout_ms. Never blocks indefinitely, so a report
// raised while the lock is held (on this thread or another) still gets written.
static bool lock_within(unsigned timeout_ms) {
    if (TryAcquireSRWLockExclusive(&g_lock)) return true;
    const uint64_t start = GetTickCount64();
    for (;;) {
        if (GetTickCount64() - start >= timeout_ms) return false;
        Sleep(1);
        if (TryAcquireSRWLockExclusive(&g_lock)) return true;
    }
}

int log_flush_within(unsigned timeout_ms) {
    if (!lock_within(timeout_ms)) return 0;
    flush_locked();
    ReleaseSRWLockExclusive(&g_lock);
    return 1;
}

// Lock held.
static size_t ring_read_locked(char* buffer, size_t size) {
    if (size == 0) return 0;
    size_t copied = 0;
    if (!g_log.ring_wrapped) {
        copied = g_log.ring_position < size - 1 ? g_log.ring_position : size - 1;
        memcpy(buffer, g_log.ring, copied);
    } else {
        // The text runs from the write position round to it again; its oldest line is cut at
        // the front, so it starts after the first newline.
        size_t start = 0;
        while (start < LOG_RING_SIZE && g_log.ring[(g_log.ring_position + start) % LOG_RING_SIZE] != '\n')
            start++;
        for (size_t k = start + 1; k < LOG_RING_SIZE && copied < size - 1; k++) {
            buffer[copied++] = g_log.ring[(g_log.ring_position + k) % LOG_RING_SIZE];
        }
    }
    buffer[copied] = 0;
    return copied;
}

size_t log_ring_read(char* buffer, size_t size) {
    AcquireSRWLockExclusive(&g_lock);
    size_t n = ring_read_locked(buffer, size);
    ReleaseSRWLockExclusive(&g_lock);
    return n;
}

size_t log_ring_read_within(char* buffer, size_t size, unsigned timeout_ms) {
    if (!lock_within(timeout_ms)) {
        if (size > 0) buffer[0] = 0;
        return 0;
    }
    size_t n = ring_read_locked(buffer, size);
    ReleaseSRWLockExclusive(&g_lock);
    return n;
}

const char* log_file_path(void) {
    return g_log.path;
}
const char* log_previous_path(void) {
    return g_log.previous_path;
}

void log_reset_for_tests(void) {
    AcquireSRWLockExclusive(&g_lock);
    if (g_log.file) fclose(g_log.file);
    memset(&g_log, 0, sizeof g_log);
    memset(&g_folder, 0, sizeof g_folder);
    g_folder_once = INIT_ONCE_STATIC_INIT;
    ReleaseSRWLockExclusive(&g_lock);
}

void log_hold_for_tests(int hold) {
    if (hold) {
        AcquireSRWLockExclusive(&g_lock);
    } else {
        ReleaseSRWLockExclusive(&g_lock);
    }
}
