#pragma once
#include <stddef.h>
#include <stdint.h>
#include <wchar.h>

// Files beside the program. The program's folder is the settings' program_folder once the
// settings are loaded, else the running program's own folder.

// Writes the program's folder, a backslash and the relative path into out (cut to capacity);
// returns 1 when a file or folder of that path exists, else 0 (also when the path had to be
// cut, as the cut path is not the one asked for).
int setup_path_beside_program(const char* relative, char* out, size_t capacity);

// A file beside the program read whole into a new buffer (the caller frees it with free());
// null and size 0 when it is missing, empty, larger than 2 GB or cannot be read whole.
unsigned char* setup_load_beside_program(const char* relative, size_t* out_size);

// The program's folder (the settings' program_folder once loaded, else the running program's)
// into out; 0 with out empty when it does not fit.
int setup_program_folder(char* out, size_t capacity);

// ---- The start check and the updater hand-off (main thread).

// Given the program's command line: unless "--no-finish" is among the arguments, moves the
// port's files of older layouts into place and looks for its seven own files in data\ASSETS;
// when one is missing (an update left unfinished) starts the updater to finish it and returns
// 1 (the program then ends at once with exit code 0). Else 0; a missing or unstartable updater
// is only logged.
int setup_check_files_or_update(int argc, char** argv);

// Starts "VEXA+ Updater.exe" beside the program (with " --finish" when finish), not waiting
// for it: 1 when it started (the caller then closes the program).
int setup_start_updater(int finish);

// The updater's command line for this program (process_id the one it waits for), as
// setup_start_updater starts it: 1 when it fits in SETUP_UPDATER_LINE_MAX characters.
enum : unsigned { SETUP_UPDATER_LINE_MAX = 559 };
int setup_updater_command_line(int finish, unsigned long process_id, char* out, size_t capacity);

// Deletes what earlier updates left beside the program, old places of moved files whose new
// place exists, and tidies data\ASSETS (setup_tidy_assets).
void setup_remove_leftovers(void);

// ---- Housekeeping of older layouts (best-effort; each move and deletion is logged).

// Moves SDL3.dll and data\textures.pak of program_folder into data\ASSETS when they are not
// there yet (never replacing, never copying): the number moved.
int setup_move_port_files(const char* program_folder);

// Gives data\ASSETS its name in capitals, and takes away the old fonts and sounds folders and
// icons.zip once their packs are there: the number of things changed.
int setup_tidy_assets(const char* program_folder);

// An older install kept the disc's files in the folder above game_folder: they move into
// game_folder (1ST_READ.BIN last, and only when everything else moved), old files beside the
// program are deleted and an old textures.pak moves into data\ASSETS. The number of things
// changed.
int setup_move_old_install(const char* game_folder);

// Moves source to target, replacing a file there; a folder that cannot be moved whole is moved
// entry by entry and then removed. 1 when everything moved (what moved stays moved).
int setup_move_tree(const wchar_t* source, const wchar_t* target);

// 1 when game_folder holds the game's files: a 1ST_READ.BIN of the console's size (2,387,249
// bytes), or the source note of a finished import.
int setup_game_files_present(const char* game_folder);

// ---- The first start's windows (main thread, before the game window exists).

// The language question of the very first start: 0 Japanese, 1 English, -1 when its window
// was closed without an answer. 0 without asking when the window cannot be made.
int setup_ask_language(void);

// The first-start window that finds the collection and imports the game's files into
// game_folder (ANSI code page, at most 260 UTF-16 characters): 1 when the files were imported
// and the user chose to play (the desktop shortcut made when its box stayed ticked); 0 when the
// user quit, the folder is too long or the window cannot be made.
int setup_first_start(const char* game_folder, int japanese);

// Offers once to make a desktop shortcut: 1 when the offer was shown, 0 when its window
// cannot be made.
int setup_offer_shortcut(int japanese);

// Makes "VEXA+.lnk" for this program in folder, or on the desktop when folder is null: true
// when the link was saved. Logs the outcome.
bool setup_make_shortcut(const wchar_t* folder);

// The import's progress callback while the first-start window is open: repaints at most every
// 100 ms (always at done == total) and dispatches the window's messages.
void setup_import_progress(uint64_t done, uint64_t total);

// Turns an import result (1 done, 0 not the game's source, -1 failed for the reason already
// recorded in the first-start window) into the window's next state and texts.
void setup_show_result(int result);
