// The start check of the port's own files, the updater hand-off and the leftovers of earlier
// updates (see setup.h).
#include "setup/setup.h"

#include <windows.h>
#include <stdio.h>
#include <string.h>

#include "online/lobby_address.h"
#include "base/cfg.h"
#include "base/log.h"
#include "version.h"

namespace {

// Checks that the port's files stand beside the program and, when some are missing, starts the
// updater to finish the job. setup_check_files_or_update moves files first, counts what is missing
// and calls setup_start_updater, which builds its command line with setup_updater_command_line. A
// result of 1 means the updater runs and the game is to quit; 0 means start-up goes on.
// setup_remove_leftovers separately deletes files that earlier updates left behind.
const char UPDATER[] = "VEXA+ Updater.exe";

// The port's own files, in the order they are looked for (made from setup/port_files.txt).
const char* const PORT_FILES[] = {
#include "setup_port_files.inc"
};

const char* const LEFTOVERS[] = {"vexa.exe.old",           "vexa_updater.exe.old",
                                 "data\\vexa_updater.exe", "data\\vexa_updater.exe.old",
                                 "data\\fonts.pak",        "VEXA+ Updater.exe.old"};

// Pairs of old place and new place; setup_remove_leftovers deletes the old file only when the new
// one is found.
const char* const MOVED[][2] = {{"SDL3.dll", "data\\ASSETS\\SDL3.dll"},
                                {"data\\textures.pak", "data\\ASSETS\\textures.pak"}};

} // namespace

int setup_updater_command_line(int finish, unsigned long process_id, char* out, size_t capacity) {
    char updater[MAX_PATH + 2], folder[MAX_PATH + 2];
    setup_path_beside_program(UPDATER, updater, sizeof updater);
    setup_program_folder(folder, sizeof folder);
    // The folder stands between quotes: trailing backslashes are doubled, so that the last one
    // does not escape the closing quote ("C:\" is passed as "C:\\").
    char quoted_folder[2 * MAX_PATH + 4];
    size_t n = strlen(folder);
    memcpy(quoted_folder, folder, n + 1);
    // Only the run of backslashes at the end needs doubling; those before other characters are
    // taken literally. The test reads folder, not the growing copy, so the added ones are not
    // counted again.
    for (size_t i = n; i > 0 && folder[i - 1] == '\\'; i--)
        quoted_folder[n++] = '\\';
    quoted_folder[n] = 0;
    // The address goes into the command line unquoted: only one that the lobby address's one
    // reading accepts (no blanks, quotes or the like) is passed on.
    const char* address = port_settings.lobby_address;
    const char* server = LOBBY_DEFAULT_ADDRESS;
    int game_server = 0;
    // An empty setting uses the built-in address without a log line; a refused one does the same
    // but is logged. Only an accepted address is also passed as --game-server.
    if (address[0]) {
        LobbyAddress parsed;
        if (lobby_parse_address(address, &parsed)) {
            server = address;
            game_server = 1;
        } else {
            log_line("online: the updater is given the built-in lobby address instead");
        }
    }
    const int written =
        snprintf(out, capacity, "\"%s\" --server %s --folder \"%s\" --wait %lu --language %s%s%s%s%s%s",
                 updater, server, quoted_folder, process_id, port_settings.japanese ? "japanese" : "english",
                 " --from ", VEXA_VERSION_TEXT, game_server ? " --game-server " : "",
                 game_server ? address : "", finish ? " --finish" : "");
    // snprintf returns the length the whole line would need, so a result of capacity or more means
    // it was cut short; such a line is refused rather than run.
    return written > 0 && size_t(written) < capacity && size_t(written) <= SETUP_UPDATER_LINE_MAX;
}

int setup_start_updater(int finish) {
    char updater[MAX_PATH + 2];
    if (!setup_path_beside_program(UPDATER, updater, sizeof updater)) {
        log_line("online: the updater is not beside the game (%s)", UPDATER);
        return 0;
    }
    char line[SETUP_UPDATER_LINE_MAX + 1];
    if (!setup_updater_command_line(finish, GetCurrentProcessId(), line, sizeof line)) {
        log_line("online: the updater did not start (its command line is longer than %u characters)",
                 unsigned(SETUP_UPDATER_LINE_MAX));
        return 0;
    }
    char folder[MAX_PATH + 2];
    setup_program_folder(folder, sizeof folder);
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    // The program's path is given apart from the command line, so the blank in its name cannot be
    // read as the end of the name.
    if (!CreateProcessA(updater, line, nullptr, nullptr, FALSE, 0, nullptr, folder, &startup, &process)) {
        log_line("online: the updater did not start (error %lu)", GetLastError());
        return 0;
    }
    // Windows keeps other processes from taking the foreground; this lets the updater's window
    // come to the front.
    AllowSetForegroundWindow(process.dwProcessId);
    // Closing the handles does not end the updater; it only gives up this process's hold on it.
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    log_line("online: the updater started (the game quits)");
    return 1;
}

// Returns 0 when nothing is missing, and also when the updater cannot be started. With --no-finish
// among the arguments neither the move nor the check is done.
int setup_check_files_or_update(int argc, char** argv) {
    for (int i = 1; i < argc && argv; i++)
        if (argv[i] && strcmp(argv[i], "--no-finish") == 0) return 0;
    char folder[MAX_PATH + 2];
    setup_program_folder(folder, sizeof folder);
    // The move runs before the count, so the check sees the folder as the move leaves it.
    setup_move_port_files(folder);
    int missing = 0;
    for (const char* file : PORT_FILES) {
        char path[MAX_PATH + 2];
        if (!setup_path_beside_program(file, path, sizeof path)) {
            log_line("files: %s missing", file);
            missing++;
        }
    }
    if (missing == 0) return 0;
    log_line("files: the update finished by the updater (%d of the port's own files missing)", missing);
    return setup_start_updater(1);
}

void setup_remove_leftovers(void) {
    char path[MAX_PATH + 2], other[MAX_PATH + 2];
    for (const char* leftover : LEFTOVERS) {
        // A file that cannot be deleted, for example because it is still running, is passed over
        // without a log line and tried again at the next call.
        if (setup_path_beside_program(leftover, path, sizeof path) && DeleteFileA(path))
            log_line("files: the leftover %s taken away", leftover);
    }
    for (const auto& pair : MOVED) {
        if (setup_path_beside_program(pair[1], other, sizeof other) &&
            setup_path_beside_program(pair[0], path, sizeof path) && DeleteFileA(path))
            log_line("files: the old %s taken away (%s in its place)", pair[0], pair[1]);
    }
    char folder[MAX_PATH + 2];
    setup_program_folder(folder, sizeof folder);
    setup_tidy_assets(folder);
}
