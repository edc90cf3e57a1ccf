// Interim: the least of the first start that start-up calls, until installation and import
// are built. Calls are told to setup_interim.trace.
#include "setup/setup.h"
#include "setup/setup_interim.h"

#include <windows.h>
#include <stdio.h>
#include <string.h>

SetupInterim setup_interim = {nullptr, 0, 1, 0, -1, 0};

static void told(const char* call) {
    if (setup_interim.trace) setup_interim.trace(call);
}

int setup_check_files_or_update(int argc, char** argv) {
    told("setup_check_files_or_update");
    for (int i = 1; i < argc && argv; i++)
        if (argv[i] && strcmp(argv[i], "--no-finish") == 0) return 0;
    return setup_interim.update_started;
}

int setup_start_updater(int) {
    told("setup_start_updater");
    return setup_interim.updater_starts;
}

void setup_remove_leftovers(void) {
    told("setup_remove_leftovers");
}

int setup_ask_language(void) {
    told("setup_ask_language");
    return setup_interim.language_answer;
}

void setup_move_old_install(const char*) {
    told("setup_move_old_install");
}

int setup_game_files_present(const char* game_folder) {
    told("setup_game_files_present");
    if (setup_interim.files_present >= 0) return setup_interim.files_present;
    char path[MAX_PATH + 16];
    int n = snprintf(path, sizeof path, "%s\\1ST_READ.BIN", game_folder);
    if (n < 0 || n >= (int)sizeof path) return 0;
    DWORD attributes = GetFileAttributesA(path);
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

int setup_first_start(const char*, int) {
    told("setup_first_start");
    return setup_interim.first_start_answer;
}

void setup_offer_shortcut(int) {
    told("setup_offer_shortcut");
}
