// Fetching a replay the lobby keeps: its name in the Saved folder, the worker that downloads it
// into a ".part" file beside it, and the poll that checks the whole file and keeps it. The worker
// touches only its buffer, its ".part" file and the state word; the main thread owns the rest.
#include "replays/replay.h"

#include <windows.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include "online/lobby.h"
#include "base/cfg.h"
#include "base/file.h"
#include "base/log.h"

namespace {

enum { FETCH_DONE = 1, FETCH_FAILED = 2, FETCH_ALREADY = 3, FETCH_SMALLEST = 24, OTHER_NAMES = 999 };
const char EXTENSION[] = ".vexareplay";

volatile LONG g_state = REPLAY_FETCH_IDLE;
char g_id[REPLAY_FETCH_ID + 1];
int64_t g_time;
char g_target[MAX_PATH];
char g_part[MAX_PATH + 8];

int id_is_plain(const char* id) {
    if (!id || strlen(id) != REPLAY_FETCH_ID) return 0;
    for (const char* c = id; *c; ++c) {
        const int ok = (*c >= '0' && *c <= '9') || (*c >= 'A' && *c <= 'Z') || (*c >= 'a' && *c <= 'z') ||
                       *c == '_' || *c == '-';
        if (!ok) return 0;
    }
    return 1;
}

int exists(const char* path) {
    return GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES;
}

// A whole file's bytes (null when it cannot be read or is above the fetch's size).
char* read_whole(const char* path, size_t* n) {
    FILE* f = fopen(path, "rb");
    if (!f) return nullptr;
    char* bytes = static_cast<char*>(malloc(REPLAY_FETCH_BUFFER + 1));
    size_t got = bytes ? fread(bytes, 1, REPLAY_FETCH_BUFFER + 1, f) : 0;
    fclose(f);
    if (!bytes || got > REPLAY_FETCH_BUFFER) {
        free(bytes);
        return nullptr;
    }
    *n = got;
    return bytes;
}

int same_bytes(const char* a, const char* b) {
    size_t na = 0, nb = 0;
    char* x = read_whole(a, &na);
    char* y = read_whole(b, &nb);
    const int same = x && y && na == nb && memcmp(x, y, na) == 0;
    free(x);
    free(y);
    return same;
}

DWORD WINAPI fetch_thread(void*) {
    char path[64];
    snprintf(path, sizeof path, "/replay/%s", g_id);
    LONG result = FETCH_FAILED;
    char* buffer = static_cast<char*>(malloc(REPLAY_FETCH_BUFFER));
    if (buffer) {
        size_t length = 0;
        const int status = lobby_http_get(path, buffer, REPLAY_FETCH_BUFFER, &length);
        if (status == 200 && length >= FETCH_SMALLEST && file_write_whole(g_part, buffer, length))
            result = FETCH_DONE;
        free(buffer);
    }
    InterlockedExchange(&g_state, result);
    return 0;
}

// The kept name: the target, or the first "-2", "-3" ... name free or holding the same bytes.
// 1 with the name in out and *same set when that file is this replay already.
int kept_name(char* out, size_t room, int* same) {
    *same = 0;
    const size_t stem = strlen(g_target) - (sizeof EXTENSION - 1);
    for (int n = 1; n <= OTHER_NAMES; ++n) {
        if (n == 1)
            snprintf(out, room, "%s", g_target);
        else
            snprintf(out, room, "%.*s-%d%s", int(stem), g_target, n, EXTENSION);
        if (!exists(out)) return 1;
        if (same_bytes(out, g_part)) {
            *same = 1;
            return 1;
        }
    }
    return 0;
}

} // namespace

int replay_fetch_name(const char* id, int64_t time, char* out, size_t room) {
    uint32_t h = 0;
    for (const unsigned char* c = reinterpret_cast<const unsigned char*>(id ? id : ""); *c; ++c)
        h = h * 31u + *c;
    struct tm t = {};
    const __time64_t when = time > 0 ? __time64_t(time) : 0;
    if (_localtime64_s(&t, &when) != 0) {
        const __time64_t zero = 0;
        if (_localtime64_s(&t, &zero) != 0) memset(&t, 0, sizeof t);
    }
    const int n = snprintf(out, room, "%s\\replays\\saved\\%04d%02d%02d-%02d%02d%02d-%03u%s",
                           port_settings.saves_folder, t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour,
                           t.tm_min, t.tm_sec, h % 1000u, EXTENSION);
    return n > 0 && size_t(n) < room && size_t(n) < MAX_PATH;
}

int replay_fetch_start(const char* id, int64_t time) {
    if (InterlockedCompareExchange(&g_state, REPLAY_FETCH_IDLE, REPLAY_FETCH_IDLE) != REPLAY_FETCH_IDLE)
        return 0;
    if (!id_is_plain(id)) return 0;
    if (!replay_fetch_name(id, time, g_target, sizeof g_target)) return 0;
    snprintf(g_id, sizeof g_id, "%s", id);
    g_time = time;
    snprintf(g_part, sizeof g_part, "%s.part", g_target);
    char folder[MAX_PATH];
    snprintf(folder, sizeof folder, "%s\\replays", port_settings.saves_folder);
    CreateDirectoryA(folder, nullptr);
    snprintf(folder, sizeof folder, "%s\\replays\\saved", port_settings.saves_folder);
    CreateDirectoryA(folder, nullptr);
    // A file under the target name may be another replay whose time and hash remainder agree:
    // the fetch always runs, and the poll compares.
    InterlockedExchange(&g_state, REPLAY_FETCH_RUNNING);
    HANDLE thread = CreateThread(nullptr, 0, fetch_thread, nullptr, 0, nullptr);
    if (!thread)
        InterlockedExchange(&g_state, FETCH_FAILED);
    else
        CloseHandle(thread);
    return 1;
}

int replay_fetch_poll(void) {
    const LONG state = InterlockedCompareExchange(&g_state, 0, 0);
    if (state == REPLAY_FETCH_IDLE || state == REPLAY_FETCH_RUNNING) return int(state);
    int result = 2;
    const char* text = "not fetched";
    if (state == FETCH_ALREADY) {
        result = 1;
        text = "among the saved already";
    } else if (state == FETCH_DONE) {
        ReplayHead head;
        text = "fetched, but not a replay this build reads";
        char kept[MAX_PATH];
        int same = 0;
        if (replay_check_setup_of_file(g_part, &head) && kept_name(kept, sizeof kept, &same)) {
            if (same) {
                result = 1;
                text = "among the saved already";
            } else if (MoveFileExA(g_part, kept, MOVEFILE_WRITE_THROUGH)) {
                result = 0;
                text = "fetched, read and kept among the saved";
            }
        }
    }
    if (result != 0) DeleteFileA(g_part);
    log_line("replays: the lobby's replay %s: %s", g_id, text);
    InterlockedExchange(&g_state, REPLAY_FETCH_IDLE);
    return result;
}
