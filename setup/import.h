#pragma once
// The collection importer: finds the Steam install of the PC collection that carries the game,
// and takes the console disc's 623 files out of it into the game folder, checked by SHA-256
// against the recipe "data\ASSETS\kstr_sounds.bin" shipped with the program; the sound banks
// and the music are made from the collection's own sounds on 1 to 6 workers. Main thread (the
// first-start window's); one import at a time.
#include <stddef.h>
#include <stdint.h>

// The game's file table (623 rows: a u32 size rounded up to 32, a 16-byte zero-padded name, in
// the disc's order), the data module's game_table_file_table, given by the start-up
// (app_connect_base); null, or a table without names, means this build has none.
extern uint8_t* (*import_file_table)(void);

// Progress: bytes done and the total, called on the importing thread only.
typedef void (*ImportProgress)(uint64_t done, uint64_t total);

enum ImportResult : int {
    IMPORT_DONE = 1,
    IMPORT_NOT_USABLE = 0,    // the folder is not the collection's, or its data is not the game's
    IMPORT_WRITE_FAILED = -1, // writing or converting failed
    IMPORT_NO_ROOM = -2,      // not enough free space on the destination's drive
    IMPORT_MODIFIED = -3,     // the collection's files are not the expected ones
};

// Imports from the collection's folder into destination (both at most 259 characters). message
// always receives one English sentence (cut to capacity wide characters). Every output is
// written under a ".part" name and renamed into place only when everything was made (the source
// note KSTR\SOURCE.TXT last, 1ST_READ.BIN just before it); on any failure the parts are deleted
// and the destination keeps the files it had.
int import_collection(const wchar_t* source, const wchar_t* destination, ImportProgress progress,
                      wchar_t* message, size_t capacity);

// The bytes the last import needs on the destination's drive (the 623 table sizes and the
// recipe's output sizes).
uint64_t import_bytes_needed(void);

// Whether game_folder holds the source note "KSTR\SOURCE.TXT" of a finished import.
int import_source_note_exists(const wchar_t* game_folder);

// Closes the sound archive and frees the item table (the recipe file stays loaded).
void import_reset(void);

// Loads the recipe (once a process) and builds its item table anew: 1 when usable, with
// *total the sum of the items' output sizes.
int import_load_recipe(uint64_t* total);

// ---- Finding the collection (wide paths of at most 260 characters).

// Searches Steam's registry places, its default folders and libraries, and under Wine the
// Linux places where Steam lives: 1 with the collection's folder in out.
int import_find_collection(wchar_t* out);

// Accepts picked or one of up to five folders above it that holds the collection's game
// archive: 1 with that folder in out.
int import_check_picked_folder(const wchar_t* picked, wchar_t* out);

int import_try_steam_folder(const wchar_t* steam_folder, wchar_t* out);
int import_try_library(const wchar_t* library_folder, wchar_t* out);
int import_find_under_wine(wchar_t* out);
int import_try_unix_folder(const char* utf8_path, wchar_t* out);
// Under Wine only, for a path beginning with '/': "Z:" and the path with '\' separators.
int import_unix_to_wine_path(const char* utf8_path, wchar_t* out);
