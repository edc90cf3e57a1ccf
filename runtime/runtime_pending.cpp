// Interim: the least of file loading by index and match entry, the part of the runtime still
// to be built, so that the game's frame links and runs. Calls are told to
// runtime_pending.trace.
#include "runtime/files.h"
#include "runtime/match.h"
#include "runtime/runtime_pending.h"
#include "runtime/game_data.h"
#include <windows.h>
#include <stdio.h>
#include <string.h>

RuntimePending runtime_pending;

static void told(const char* call) {
    if (runtime_pending.trace) runtime_pending.trace(call);
}

void game_load_startup_files(void) {
    told("game_load_startup_files");
}
void game_file_queue_step(void) {
    told("game_file_queue_step");
}
void game_apply_pending(void) {
    told("game_apply_pending");
}

uint32_t game_load_file(int file, void* place) {
    told("game_load_file");
    if (file < 0 || file >= int(GAME_FILE_TABLE_ROWS)) return 0;
    if (runtime_pending.load_file) runtime_pending.load_file(file, static_cast<uint8_t*>(place));
    uint32_t size;
    memcpy(&size, game_data_image.bytes + file * GAME_FILE_TABLE_ROW_SIZE, 4);
    return size;
}

int host_count_game_files(const char* folder) {
    char pattern[MAX_PATH];
    int n = snprintf(pattern, sizeof pattern, "%s\\*", folder);
    if (n < 0 || n >= (int)sizeof pattern) return 0;
    WIN32_FIND_DATAA found;
    HANDLE find = FindFirstFileA(pattern, &found);
    if (find == INVALID_HANDLE_VALUE) return 0;
    int count = 0;
    do {
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
        if (strlen(found.cFileName) <= 60) ++count;
    } while (count < 2048 && FindNextFileA(find, &found));
    FindClose(find);
    return count;
}
