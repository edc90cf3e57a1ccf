/*
 * Answers the console game's requests for date, timer, saves and controller input with Windows
 * calls and frame counts. Date and timer advance with counted frames instead of the PC's running
 * clock, so their bases and counts go through the same StateStream functions for both saving and
 * loading a state. Save requests build their paths from one shared folder, which has to be set
 * before the first of them. Pad words pass from frame_input through host_pads_to_game into
 * current, where host_pad_read picks them up. At start-up host_prepare_game has to succeed before
 * host_start is of use.
 */
#include "shell/host.h"
#include "draw/paint.h"
#include "game/flow/flow.h"
#include "runtime/files.h"
#include "runtime/game.h"
#include "runtime/gmem.h"
#include "runtime/state.h"
#include "base/cfg.h"
#include "shell/disc.h"
#include "base/file.h"
#include "base/log.h"
#include "base/run_words.h"
#include "sound/snd.h"
#include <windows.h>
#include <stdio.h>
#include <string.h>

HostPadWords host_pad_words;

static uint64_t g_clock_base; // 100-ns units of local time; 0 until the first date request
// Reads served so far; part of the timer's value, so it travels with a state.
static uint64_t g_timer_reads;
static char g_save_folder[HOST_SAVE_PATH];
// Copy of g_save_folder taken at the first switch; valid only once g_save_folder_switched is 1.
static char g_default_save_folder[HOST_SAVE_PATH];
static int g_save_folder_switched;

// ---------------------------------------------------------------- clock

int host_console_date_time(uint8_t* record) {
    // The PC's clock is read only here. No time zone conversion is made in either direction, so
    // the record comes out in local time.
    if (!g_clock_base) {
        SYSTEMTIME local;
        FILETIME time;
        GetLocalTime(&local);
        SystemTimeToFileTime(&local, &time);
        g_clock_base = (uint64_t(time.dwHighDateTime) << 32) | time.dwLowDateTime;
    }
    // Sixty frames add 60 x 166,667 = 10,000,020 units, just over one second.
    uint64_t now = g_clock_base + game_frame_count() * HOST_FRAME_100NS;
    FILETIME time = {DWORD(now), DWORD(now >> 32)};
    SYSTEMTIME date = {};
    FileTimeToSystemTime(&time, &date);
    record[0] = uint8_t(date.wYear);
    record[1] = uint8_t(date.wYear >> 8);
    record[2] = uint8_t(date.wMonth);
    record[3] = uint8_t(date.wDay);
    record[4] = uint8_t(date.wHour);
    record[5] = uint8_t(date.wMinute);
    record[6] = uint8_t(date.wSecond);
    record[7] = uint8_t(date.wDayOfWeek);
    record[8] = 0;
    return 0;
}

uint32_t host_timer_read(void) {
    // Adding the read count makes two reads within one frame differ by 1 instead of being equal.
    // The sum is kept in 64 bits and only its low 32 are returned, so the game sees a counter that
    // wraps.
    uint64_t count = app_loop_frames() * HOST_TIMER_PER_FRAME + g_timer_reads;
    ++g_timer_reads;
    return uint32_t(count);
}

uint32_t host_timer_diff(uint32_t a, uint32_t b) {
    // Time from a to b; unsigned subtraction stays right across a wrap: a = 0xFFFFFFFE and b = 3
    // give 5.
    return b - a;
}
uint32_t host_timer_to_units(uint32_t count) {
    return count;
}

void host_state_timer_count(StateStream* stream) {
    state_stream_bytes(stream, &g_timer_reads, sizeof g_timer_reads);
}

void host_state_clock_base(StateStream* stream) {
    // Goes through a copy, so a failed read or a stored 0 (a state made before any date request)
    // cannot replace the base in force.
    uint64_t base = g_clock_base;
    state_stream_bytes(stream, &base, sizeof base);
    if (!state_stream_writing(stream) && stream->ok && base) g_clock_base = base;
}

// ---------------------------------------------------------------- saves

// Makes a folder and the folders above it that are missing. Returns 1 when it exists.
static int make_folder(const char* path) {
    char partial[HOST_SAVE_PATH];
    size_t length = strlen(path);
    if (length == 0 || length >= sizeof partial) return 0;
    // Runs to length inclusive so that the last part is made too: "C:\a\b" skips "C:" at 2, then
    // makes "C:\a" at 4 and "C:\a\b" at 6. Starting at 1 avoids an empty part for a leading
    // separator.
    for (size_t i = 1; i <= length; ++i) {
        if (i < length && path[i] != '\\' && path[i] != '/') continue;
        memcpy(partial, path, i);
        partial[i] = 0;
        if (i == 2 && partial[1] == ':') continue; // a drive
        CreateDirectoryA(partial, nullptr);
    }
    // CreateDirectoryA also fails for a folder that exists, so its results are ignored and this
    // check alone decides; a plain file of that name gives 0.
    DWORD attributes = GetFileAttributesA(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// folder\name[suffix] into out; 0 (logged) when name is not a plain file name, so that no save
// reaches a file outside the save folder, or when the path does not fit.
static int save_path(char* out, const char* name, const char* suffix) {
    if (!file_name_is_plain(name)) {
        log_line("save: \"%.*s\" is not a plain file name: no save of that name", int(FILE_NAME_MAX), name);
        return 0;
    }
    int n = snprintf(out, HOST_SAVE_PATH, "%s\\%s%s", g_save_folder, name, suffix);
    // snprintf returns the length it needed, so a value of HOST_SAVE_PATH or more means out holds
    // a cut-off path that must not be used.
    if (n >= 0 && n < (int)HOST_SAVE_PATH) return 1;
    log_line("save: %s\\%s%s: the path is longer than %u characters", g_save_folder, name, suffix,
             HOST_SAVE_PATH - 1);
    return 0;
}

int host_set_save_folder(const char* path) {
    if (strlen(path) >= HOST_SAVE_PATH) {
        log_line("save: the folder's path is longer than %u characters", HOST_SAVE_PATH - 1);
        return 0;
    }
    snprintf(g_save_folder, sizeof g_save_folder, "%s", path);
    return 1;
}

const char* host_save_folder(void) {
    return g_save_folder;
}

void host_use_save_folder(const char* path) {
    // Copied once, before the folder is overwritten; later switches leave the copy alone, so null
    // still leads back to the first folder after several replays.
    if (!g_save_folder_switched) {
        g_save_folder_switched = 1;
        memcpy(g_default_save_folder, g_save_folder, sizeof g_save_folder);
    }
    if (!host_set_save_folder(path ? path : g_default_save_folder)) return;
    make_folder(g_save_folder);
}

uint32_t host_save_read(const char* name, void* buffer, uint32_t capacity) {
    char path[HOST_SAVE_PATH];
    if (!save_path(path, name, "")) return 0;
    HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return 0;
    uint32_t done = 0;
    // ReadFile may deliver less than asked, so it is repeated until the buffer is full or the file
    // ends. An error midway keeps the bytes read so far, and an empty file gives 0 just like one
    // that cannot be opened.
    while (done < capacity) {
        DWORD got = 0;
        if (!ReadFile(file, static_cast<uint8_t*>(buffer) + done, capacity - done, &got, nullptr) || got == 0)
            break;
        done += got;
    }
    CloseHandle(file);
    log_line("save: read %s (%u bytes)", path, done);
    return done;
}

int host_save_keep_old(const char* name) {
    char path[HOST_SAVE_PATH], old[HOST_SAVE_PATH];
    if (!save_path(path, name, "") || !save_path(old, name, ".old")) return 0;
    // Leaves before the delete below, so a missing save does not cost the older copy.
    if (GetFileAttributesA(path) == INVALID_FILE_ATTRIBUTES) return 0;
    // MoveFileA does not replace an existing file, so the older copy has to go first.
    DeleteFileA(old);
    if (MoveFileA(path, old)) return 1;
    log_line("save: cannot keep %s as %s (error %lu)", path, old, GetLastError());
    return 0;
}

int host_save_write(const char* name, const void* bytes, uint32_t size) {
    char path[HOST_SAVE_PATH], fresh[HOST_SAVE_PATH];
    if (!save_path(path, name, "") || !save_path(fresh, name, ".new")) return 0; // its .new must fit too
    make_folder(g_save_folder);
    if (!file_write_whole(path, bytes, size)) return 0;
    log_line("save: wrote %s (%u bytes)", path, size);
    return 1;
}

// ---------------------------------------------------------------- pads

void host_pads_to_game(void) {
    for (int i = 0; i < 2; ++i) {
        uint32_t word = host_pad_words.frame_input[i];
        // The heavy attacks are the console pad's triggers.
        if (word & 0x100) word |= 0x20000;
        // The bits move: 0x101 becomes 0x30000, and the low pair is cleared so the game does not
        // see them as other buttons.
        if (word & 0x1) word |= 0x10000;
        word &= ~0x101u;
        // Has to come before current is overwritten, or both would hold the same frame.
        host_pad_words.previous[i] = host_pad_words.current[i];
        host_pad_words.current[i] = word & HOST_CONSOLE_PAD_BITS;
    }
    // The boot screens wait for Start: it is held for two frames of every eight.
    int waiting = flow_demo_setup_state();
    // State 1 presses Start for player 1 on frames 0 and 1 of each eight and leaves it to the
    // player's own input on the other six.
    if (waiting == 2)
        flow_demo_clamp_timer();
    else if (waiting == 1 && game_frame_count() % 8 < 2)
        host_pad_words.current[0] |= 0x8;
}

int host_pad_read(int32_t port, uint32_t* buttons, int32_t* analog_a, int32_t* analog_b, int32_t* flag) {
    if (port < 0 || port > 1) return 0;
    *buttons = host_pad_words.current[port];
    *analog_a = 0;
    *analog_b = 0;
    *flag = 0;
    return 1;
}

void input_pads_state_io(StateStream* stream) {
    // The order of these three calls is the layout in a state, 24 bytes in all.
    state_stream_bytes(stream, host_pad_words.frame_input, sizeof host_pad_words.frame_input);
    state_stream_bytes(stream, host_pad_words.current, sizeof host_pad_words.current);
    state_stream_bytes(stream, host_pad_words.previous, sizeof host_pad_words.previous);
}

// ---------------------------------------------------------------- pending callbacks

void host_run_pending_callback(void) {}

void host_state_pending_callbacks(StateStream* stream) {
    // Two flags, sixteen queue entries of four words, the entry count, a 2,176-byte block:
    // all zero, since nothing is ever queued.
    uint8_t block[HOST_PENDING_STATE_SIZE] = {};
    // 8 + 16 x 16 + 4 + 2,176 = 2,444 bytes. When reading, the stored bytes land in this local
    // block and are dropped, which keeps the stream in step for whatever follows.
    state_stream_bytes(stream, block, sizeof block);
}

// ---------------------------------------------------------------- start-up

int host_prepare_game(const char* game_folder) {
    // The steps that can fail come first, so a failed start returns before the port log is opened
    // or the frame lists are swapped.
    if (!gmem_reserve()) {
        log_line("the game's memory cannot be reserved");
        return 0;
    }
    if (!host_set_game_folder(game_folder)) return 0;
    if (host_count_game_files(game_folder) == 0) {
        log_line("files: no game files in %s", game_folder);
        return 0;
    }
    log_open(cfg_logs_path("port.log"));
    paint_swap_frame_lists();
    return 1;
}

// Has to run before the first host_use_save_folder, which takes the folder set here as the one to
// return to. The folder is only named here; host_save_write makes it when needed.
void host_start(const char* game_folder) {
    snd_init(game_folder, 0);
    host_start_read_ahead(game_folder);
    char folder[HOST_SAVE_PATH];
    int n = snprintf(folder, sizeof folder, "%s\\%s", port_settings.saves_folder, "save");
    if (n >= 0 && n < (int)sizeof folder)
        host_set_save_folder(folder);
    else
        log_line("save: the folder's path is longer than %u characters", HOST_SAVE_PATH - 1);
}
