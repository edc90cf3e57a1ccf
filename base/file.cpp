// The durable write and the plain-name rule (see file.h).
#include "base/file.h"
#include "base/log.h"
#include <windows.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

// Every way of writing here ends in write_durably, which lends a FileWriter to a producer
// callback. The producer feeds file_put, which gathers bytes in the buffer, and drain empties that
// buffer into the .new file. A failed drain sets the writer's failed flag, which stops later
// file_put calls and makes write_durably log the error and delete the .new file once the producer
// has returned. Whole-buffer writes and copies are producers with a small context struct of their
// own. The name check shares nothing with this path.
struct FileWriter {
    HANDLE file;
    uint8_t* buffer; // WRITE_CHUNK bytes
    size_t used;
    unsigned long long written; // bytes that reached the file
    unsigned long error;        // the failed write's error
    int failed;
};

namespace {

enum : size_t { WRITE_CHUNK = 64 * 1024 };

// Writes on all threads share this pair, so both are touched only through Interlocked calls. The
// hook is armed while g_fail_step is not FILE_STEP_NONE.
LONG g_fail_step; // a FileStep
LONG g_fail_left; // calls of that step until the one that fails

// Whether this call of step is the one the tests' hook makes fail.
bool fails_now(FileStep step) {
    // Exchanging 0 for 0 changes nothing; it is an atomic read of the armed step.
    if (InterlockedCompareExchange(&g_fail_step, 0, 0) != step) return false;
    // With nth = 3, the first two calls leave 2 and 1 and go ahead; the third reaches 0, turns the
    // hook off and fails.
    if (InterlockedDecrement(&g_fail_left) != 0) return false;
    InterlockedExchange(&g_fail_step, FILE_STEP_NONE);
    SetLastError(ERROR_WRITE_FAULT);
    return true;
}

// Writes the buffered bytes to the file.
int drain(FileWriter* w) {
    size_t done = 0;
    // WriteFile may take fewer bytes than it was given, so the loop goes on from done until the
    // buffer is out.
    while (done < w->used) {
        DWORD wrote = 0;
        // A success that wrote nothing counts as a failure, or the loop would never end.
        const bool ok = !fails_now(FILE_STEP_WRITE) &&
                        WriteFile(w->file, w->buffer + done, DWORD(w->used - done), &wrote, nullptr) &&
                        wrote > 0;
        if (!ok) {
            w->error = GetLastError() ? GetLastError() : ERROR_WRITE_FAULT;
            w->failed = 1;
            return 0;
        }
        done += wrote;
        w->written += wrote;
    }
    w->used = 0;
    return 1;
}

// Refusals before CreateFileA leave a .new file already there untouched; once it has been made,
// every failure runs on to the deletion at the end.
int write_durably(const char* path, FileProducer produce, void* context, int replace) {
    const size_t length = path ? strnlen(path, FILE_PATH_MAX + 1) : 0;
    if (length == 0 || length > FILE_PATH_MAX) {
        log_line("file: %.*s not written: the path is empty or longer than %u characters", int(length),
                 path ? path : "", FILE_PATH_MAX);
        return 0;
    }
    // Room for the longest path plus the four characters of ".new" and the NUL, which the 5-byte
    // copy brings along.
    char fresh[FILE_PATH_MAX + 5];
    memcpy(fresh, path, length);
    memcpy(fresh + length, ".new", 5);
    // This early look only spares the work of a write bound to be refused. The move below decides
    // again, as a file can appear in between.
    if (!replace && GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES) {
        log_line("file: %s not written: a file of that name is there, and it is kept", path);
        return 0;
    }
    uint8_t* buffer = static_cast<uint8_t*>(malloc(WRITE_CHUNK));
    if (!buffer) {
        log_line("file: %s not written: no memory for its buffer; any file there is kept as it was", path);
        return 0;
    }
    HANDLE file = INVALID_HANDLE_VALUE;
    // CREATE_ALWAYS empties a .new file left by an interrupted run, and share mode 0 keeps others
    // from opening it during the write.
    if (!fails_now(FILE_STEP_CREATE))
        file = CreateFileA(fresh, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        // Nothing was made: whatever stands at the .new name (a folder, a file held open) is
        // not ours to delete.
        log_line(
            "file: %s not written: its .new file could not be made (error %lu); any file there is kept as "
            "it was",
            path, GetLastError());
        free(buffer);
        return 0;
    }
    FileWriter writer = {file, buffer, 0, 0, 0, 0};
    const int produced = produce(&writer, context);
    // file_put drains only full buffers, so the tail goes out here: of 100000 bytes, 65536 have
    // been written already and 34464 remain.
    if (produced && !writer.failed) drain(&writer);
    // Stays empty while nothing has failed, and keeps only the first failure. A producer that
    // gives up without a failed write leaves it empty, so no line is logged for it here.
    char failure[96] = "";
    if (writer.failed) {
        snprintf(failure, sizeof failure, "a write failed after %llu bytes (error %lu)", writer.written,
                 writer.error);
    } else if (produced && (fails_now(FILE_STEP_FLUSH) || !FlushFileBuffers(file))) {
        snprintf(failure, sizeof failure, "its bytes could not be flushed to the disc (error %lu)",
                 GetLastError());
    }
    // The handle is closed on failure too: it was opened without sharing, so neither the move nor
    // the deletion could work while it is open.
    if (!CloseHandle(file) && !failure[0] && produced)
        snprintf(failure, sizeof failure, "the new file could not be closed (error %lu)", GetLastError());
    if (produced && !failure[0]) {
        const DWORD flags = MOVEFILE_WRITE_THROUGH | (replace ? MOVEFILE_REPLACE_EXISTING : 0);
        if (fails_now(FILE_STEP_MOVE) || !MoveFileExA(fresh, path, flags)) {
            // Taken at once, before another call can change the thread's last error.
            const unsigned long error = GetLastError();
            if (!replace && (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS))
                snprintf(failure, sizeof failure, "a file of that name appeared meanwhile, and it is kept");
            else
                snprintf(failure, sizeof failure,
                         "the new file could not be moved into its place (error %lu)", error);
        }
    }
    free(buffer);
    if (!produced || failure[0]) {
        DeleteFileA(fresh);
        if (failure[0]) log_line("file: %s not written: %s; any file there is kept as it was", path, failure);
        return 0;
    }
    return 1;
}

struct Whole {
    const void* bytes;
    size_t n;
};

// With n of 0 file_put copies nothing and gives 1, so the result is an empty file.
int put_whole(FileWriter* writer, void* context) {
    const Whole* whole = static_cast<const Whole*>(context);
    return file_put(writer, whole->bytes, whole->n);
}

struct CopySource {
    HANDLE file;
    const char* from;
    int unreadable;
};

int put_copy(FileWriter* writer, void* context) {
    CopySource* source = static_cast<CopySource*>(context);
    uint8_t chunk[16384];
    for (;;) {
        DWORD got = 0;
        if (!ReadFile(source->file, chunk, sizeof chunk, &got, nullptr)) {
            log_line("file: %s not copied: it could not be read (error %lu)", source->from, GetLastError());
            source->unreadable = 1;
            return 0;
        }
        // A successful read of 0 bytes is the end of the source.
        if (got == 0) return 1;
        if (!file_put(writer, chunk, got)) return 0;
    }
}

} // namespace

int file_put(FileWriter* writer, const void* bytes, size_t n) {
    if (writer->failed) return 0;
    const uint8_t* from = static_cast<const uint8_t*>(bytes);
    while (n > 0) {
        // room is never 0 here, because a full buffer is drained before the next pass. With 60000
        // bytes used and 10000 to add, 5536 fill the buffer, it drains, and 4464 start the next
        // one.
        const size_t room = WRITE_CHUNK - writer->used;
        const size_t take = n < room ? n : room;
        memcpy(writer->buffer + writer->used, from, take);
        writer->used += take;
        from += take;
        n -= take;
        if (writer->used == WRITE_CHUNK && !drain(writer)) return 0;
    }
    return 1;
}

int file_write_stream(const char* path, FileProducer produce, void* context) {
    return write_durably(path, produce, context, 1);
}

int file_write_stream_new(const char* path, FileProducer produce, void* context) {
    return write_durably(path, produce, context, 0);
}

int file_write_whole(const char* path, const void* bytes, size_t n) {
    Whole whole = {bytes, n};
    return write_durably(path, put_whole, &whole, 1);
}

int file_write_whole_new(const char* path, const void* bytes, size_t n) {
    Whole whole = {bytes, n};
    return write_durably(path, put_whole, &whole, 0);
}

int file_copy(const char* from, const char* to) {
    CopySource source = {INVALID_HANDLE_VALUE, from, 0};
    // Sharing for reading only keeps other programs from opening the source for writing until the
    // copy is done.
    source.file = CreateFileA(from, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (source.file == INVALID_HANDLE_VALUE) {
        log_line("file: %s not copied: it could not be opened (error %lu)", from, GetLastError());
        return 0;
    }
    const int copied = write_durably(to, put_copy, &source, 1);
    CloseHandle(source.file);
    return copied;
}

int file_name_is_plain(const char* name) {
    if (!name) return 0;
    const size_t length = strnlen(name, FILE_NAME_MAX + 1);
    if (length == 0 || length > FILE_NAME_MAX) return 0;
    if (strcmp(name, ".") == 0 || strcmp(name, "..") == 0) return 0;
    for (size_t i = 0; i < length; ++i) {
        // Unsigned, so that bytes above 0x7F do not turn negative and pass for control characters.
        const unsigned char c = static_cast<unsigned char>(name[i]);
        if (c < 0x20 || c == 0x7F || c == '\\' || c == '/' || c == ':') return 0;
    }
    // The names Windows keeps for devices open the device in any folder, with any extension.
    size_t stem = strcspn(name, ".");
    // Blanks before the dot do not hide a device: "NUL .txt" has a stem of 4, cut to 3, and is
    // refused.
    while (stem > 0 && name[stem - 1] == ' ')
        --stem;
    static const char* const DEVICES[] = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"};
    // The lengths must match too, so "CONSOLE" and "CO" pass while "con.txt" does not.
    for (const char* device : DEVICES)
        if (stem == strlen(device) && strncasecmp(name, device, stem) == 0) return 0;
    if (stem == 4 && (strncasecmp(name, "COM", 3) == 0 || strncasecmp(name, "LPT", 3) == 0) &&
        name[3] >= '1' && name[3] <= '9')
        return 0;
    return 1;
}

// The step is cleared first and set last, so a write on another thread cannot count down a
// half-set hook.
void file_fail_for_tests(FileStep step, unsigned nth) {
    InterlockedExchange(&g_fail_step, FILE_STEP_NONE);
    if (step == FILE_STEP_NONE || nth == 0) return;
    InterlockedExchange(&g_fail_left, LONG(nth));
    InterlockedExchange(&g_fail_step, step);
}
