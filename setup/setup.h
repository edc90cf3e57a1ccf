#pragma once
#include <stddef.h>

// Files beside the program. The program's folder is the settings' program_folder once the
// settings are loaded, else the running program's own folder.

// Writes the program's folder, a backslash and the relative path into out (cut to capacity);
// returns 1 when a file or folder of that path exists, else 0 (also when the path had to be
// cut, as the cut path is not the one asked for).
int setup_path_beside_program(const char* relative, char* out, size_t capacity);

// A file beside the program read whole into a new buffer (the caller frees it with free());
// null and size 0 when it is missing, empty, larger than 2 GB or cannot be read whole.
unsigned char* setup_load_beside_program(const char* relative, size_t* out_size);

// ---- The first start and its housekeeping, as start-up calls them (main thread).

// Given the program's command line: 1 when it started the updater to finish an interrupted
// update (the program then ends at once), else 0. "--no-finish" among the arguments skips it.
int setup_check_files_or_update(int argc, char** argv);

// Starts "VEXA+ Updater.exe" beside the program (finish: to finish an interrupted update) and
// does not wait for it: 1 when it started.
int setup_start_updater(int finish);

// Deletes files that older versions left beside the program.
void setup_remove_leftovers(void);

// The language question of the very first start: 0 Japanese, 1 English, negative when its
// window was closed.
int setup_ask_language(void);

// Moves an older install's game files into game_folder and removes old files beside the
// program.
void setup_move_old_install(const char* game_folder);

// 1 when game_folder holds the game's files ("1ST_READ.BIN"), else 0.
int setup_game_files_present(const char* game_folder);

// The first-start window that imports the game's files into game_folder: 0 when the import
// did not finish.
int setup_first_start(const char* game_folder, int japanese);

// Offers once to make a desktop shortcut.
void setup_offer_shortcut(int japanese);
