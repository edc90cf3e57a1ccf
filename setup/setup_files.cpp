// Housekeeping: older layouts brought into the present one, and the test for the game's files
// (see setup.h). Every step is best-effort and logged; nothing is ever copied.
#include "setup/setup.h"

#include <windows.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <wchar.h>

#include <initializer_list>

#include "setup/import.h"
#include "base/log.h"

namespace {

// Brings the folders of an earlier install into the present layout by renames and deletions, and
// tells whether a game folder holds the game's files. Paths are built by join, which refuses one
// that is too long, and the step that needed it is then skipped. The routines keep no state
// between calls: each looks at the disk afresh and acts only on what it finds there.
// setup_move_old_install relies on setup_game_files_present to recognise an old install and on
// setup_move_tree to carry its entries over. The moving and tidying routines return how many
// things they changed.
const int PATH = MAX_PATH; // characters of every path here
// The size in bytes that 1ST_READ.BIN must have in setup_game_files_present; the comparison is
// exact.
const LONGLONG CONSOLE_FIRST_FILE_SIZE = 2387249;

// The length -1 makes the conversion include the terminator, so the result is false for a null
// text and for one that does not fit into capacity together with its terminator.
bool widen(const char* text, wchar_t* out, int capacity) {
    return text && MultiByteToWideChar(CP_ACP, 0, text, -1, out, capacity) > 0;
}

// _snwprintf returns a negative number when the text is cut, and exactly PATH when no room is left
// for the terminator. Both are refused, so the longest accepted path has 259 characters (MAX_PATH
// is 260). After false, out may lack a terminator and must not be used. name may also be a search
// pattern.
bool join(wchar_t* out, const wchar_t* folder, const wchar_t* name) {
    const int n = _snwprintf(out, PATH, L"%ls\\%ls", folder, name);
    return n > 0 && n < PATH;
}

// True for folders as well as files; a path whose attributes cannot be read, for whatever reason,
// counts as absent.
bool exists(const wchar_t* path) {
    return GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES;
}

// INVALID_FILE_ATTRIBUTES has every bit set, so testing the folder bit alone would report a
// missing path as a folder.
bool is_folder(const wchar_t* path) {
    const DWORD attributes = GetFileAttributesW(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// Deletes the files (not folders) of folder that match pattern; the number deleted.
int delete_matching(const wchar_t* folder, const wchar_t* pattern) {
    wchar_t search_path[PATH];
    if (!join(search_path, folder, pattern)) return 0;
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW(search_path, &found);
    if (search == INVALID_HANDLE_VALUE) return 0;
    int deleted = 0;
    do {
        // In a do-while loop, continue jumps to the condition, so the search still advances to the
        // next entry.
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
        wchar_t path[PATH];
        if (join(path, folder, found.cFileName) && DeleteFileW(path)) deleted++;
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return deleted;
}

// The old loose-file folder of a pack, once the pack stands in its place.
int take_old_folder(const wchar_t* assets, const wchar_t* pack, const wchar_t* folder_name,
                    const wchar_t* const* patterns, const char* what) {
    wchar_t pack_path[PATH], folder[PATH];
    // The pack is tested before anything is deleted: without it, the loose files stay untouched.
    if (!join(pack_path, assets, pack) || !exists(pack_path) || !join(folder, assets, folder_name)) return 0;
    int count = 0;
    for (; *patterns; patterns++)
        count += delete_matching(folder, *patterns);
    // RemoveDirectoryW takes only an empty folder, so one that holds a file outside the patterns
    // stays with that file. Three fonts deleted and the folder removed make a count of 4.
    if (RemoveDirectoryW(folder)) count++;
    if (count > 0)
        log_line("files: the old %s folder taken away (%d things; %s.pak in its place)", what, count, what);
    return count;
}

bool same_prefix(const wchar_t* name, const wchar_t* prefix) {
    return _wcsnicmp(name, prefix, wcslen(prefix)) == 0;
}

// Entries of an old install's folder that are the port's own and stay where they are.
bool stays_in_old_folder(const wchar_t* name) {
    // These are compared as prefixes and without regard to case, so ASSETS also keeps
    // ASSETS.renaming, the passing name of setup_tidy_assets.
    static const wchar_t* const kept[] = {
        L"ORIG_GAME", L"PORT_SAVES", L"vexa_updater.exe",     L"textures.pak",          L"fonts.pak",
        L"ASSETS",    L"icons.zip",  L"gamecontrollerdb.txt", L"fighter14_PL0EPAK.BIN", L"kstr_sounds.bin"};
    for (const wchar_t* prefix : kept)
        if (same_prefix(name, prefix)) return true;
    const size_t n = wcslen(name);
    // The ending has 9 characters; asking for more than 9 keeps the pointer inside the name.
    if (n > 9 && _wcsicmp(name + n - 9, L".download") == 0) return true;
    // Held back from the general move because setup_move_old_install moves this file itself, after
    // the others.
    return _wcsicmp(name, L"1ST_READ.BIN") == 0;
}

// The folder part of path (up to its last backslash) into out; false when it has none.
bool folder_of(const wchar_t* path, wchar_t* out) {
    // There is no length check on out, which must have room for all of path. C:\Games\data\X gives
    // C:\Games\data, without the last backslash.
    const wchar_t* cut = wcsrchr(path, L'\\');
    if (!cut) return false;
    const size_t n = size_t(cut - path);
    memcpy(out, path, n * sizeof(wchar_t));
    out[n] = 0;
    return true;
}

} // namespace

// Either of two signs is enough: 1ST_READ.BIN with the expected size, or the note that
// import_source_note_exists looks for. A folder name that cannot be converted counts as no files.
int setup_game_files_present(const char* game_folder) {
    wchar_t folder[PATH], path[PATH];
    if (!widen(game_folder, folder, PATH)) return 0;
    if (join(path, folder, L"1ST_READ.BIN")) {
        WIN32_FILE_ATTRIBUTE_DATA data;
        if (GetFileAttributesExW(path, GetFileExInfoStandard, &data) &&
            !(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
            (LONGLONG(data.nFileSizeHigh) << 32 | data.nFileSizeLow) == CONSOLE_FIRST_FILE_SIZE)
            return 1;
    }
    return import_source_note_exists(folder) ? 1 : 0;
}

// Both paths of a pair are relative to folder. The folders are created parent first, since
// CreateDirectoryA makes only the last part of a path; its failure when they already exist is
// ignored.
int setup_move_port_files(const char* folder) {
    static const char* const pairs[][2] = {{"SDL3.dll", "data\\ASSETS\\SDL3.dll"},
                                           {"data\\textures.pak", "data\\ASSETS\\textures.pak"}};
    char path[PATH], target[PATH];
    snprintf(path, sizeof path, "%s\\data", folder);
    CreateDirectoryA(path, nullptr);
    snprintf(path, sizeof path, "%s\\data\\ASSETS", folder);
    CreateDirectoryA(path, nullptr);
    int moved = 0;
    for (const auto& pair : pairs) {
        const int a = snprintf(path, sizeof path, "%s\\%s", folder, pair[0]);
        const int b = snprintf(target, sizeof target, "%s\\%s", folder, pair[1]);
        if (a <= 0 || a >= PATH || b <= 0 || b >= PATH) continue;
        // A file already at the target is left alone, and so is the one at the old place.
        if (GetFileAttributesA(path) == INVALID_FILE_ATTRIBUTES ||
            GetFileAttributesA(target) != INVALID_FILE_ATTRIBUTES)
            continue;
        // With no flags the move neither replaces a file nor falls back to copying across volumes.
        if (MoveFileExA(path, target, 0)) {
            log_line("files: %s moved into %s", pair[0], pair[1]);
            moved++;
        } else {
            log_line("files: %s could not be moved into %s (error %lu)", pair[0], pair[1], GetLastError());
        }
    }
    return moved;
}

int setup_tidy_assets(const char* program_folder) {
    wchar_t folder[PATH], data[PATH], assets[PATH];
    if (!widen(program_folder, folder, PATH) || !join(data, folder, L"data") ||
        !join(assets, data, L"ASSETS"))
        return 0;
    // Searching for the exact name finds the folder in any case and returns its name as stored on
    // disk, which is what the case-sensitive comparison below needs.
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW(assets, &found);
    if (search == INVALID_HANDLE_VALUE) return 0;
    FindClose(search);
    int count = 0;
    if (wcscmp(found.cFileName, L"ASSETS") != 0) {
        wchar_t old_path[PATH], passing[PATH];
        bool renamed = false;
        if (join(old_path, data, found.cFileName)) {
            // A rename that changes only the case is not carried out by every file system (it
            // succeeds without effect under Wine): then the name goes through a passing one.
            renamed = MoveFileW(old_path, assets) != 0;
            // The name is read back from disk, because the return value of MoveFileW alone does
            // not prove that the case changed.
            search = FindFirstFileW(assets, &found);
            if (search != INVALID_HANDLE_VALUE) FindClose(search);
            renamed = renamed && search != INVALID_HANDLE_VALUE && wcscmp(found.cFileName, L"ASSETS") == 0;
            if (!renamed && join(passing, data, L"ASSETS.renaming") && MoveFileW(old_path, passing)) {
                renamed = MoveFileW(passing, assets) != 0;
                // If the second half fails, the folder gets its old name back rather than staying
                // under the passing one.
                if (!renamed) MoveFileW(passing, old_path);
            }
        }
        if (renamed) {
            log_line("files: data\\%ls named data\\ASSETS", found.cFileName);
            count++;
        } else {
            log_line("files: data\\%ls could not be named data\\ASSETS (error %lu)", found.cFileName,
                     GetLastError());
        }
    }
    static const wchar_t* const fonts[] = {L"*.otf", L"*.ttf", nullptr};
    static const wchar_t* const sounds[] = {L"*.wav", nullptr};
    count += take_old_folder(assets, L"fonts.pak", L"fonts", fonts, "fonts");
    count += take_old_folder(assets, L"sounds.pak", L"sounds", sounds, "sounds");
    wchar_t icons_pack[PATH], icons_zip[PATH];
    if (join(icons_pack, assets, L"icons.pak") && exists(icons_pack) &&
        join(icons_zip, assets, L"icons.zip") && DeleteFileW(icons_zip)) {
        log_line("files: the old icons.zip taken away (icons.pak in its place)");
        count++;
    }
    return count;
}

// Returns 1 only when source has gone completely. A file replaces one of the same name in target.
// A folder moves in one rename when target does not exist yet; otherwise the two are merged entry
// by entry.
int setup_move_tree(const wchar_t* source, const wchar_t* target) {
    if (MoveFileExW(source, target, MOVEFILE_REPLACE_EXISTING)) return 1;
    if (!is_folder(source)) return 0;
    CreateDirectoryW(target, nullptr);
    wchar_t pattern[PATH];
    if (!join(pattern, source, L"*")) return 0;
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW(pattern, &found);
    if (search == INVALID_HANDLE_VALUE) return 0;
    bool all = true;
    do {
        if (wcscmp(found.cFileName, L".") == 0 || wcscmp(found.cFileName, L"..") == 0) continue;
        wchar_t from[PATH], to[PATH];
        // A failed entry does not stop the loop, so as much as possible is moved and a later call
        // has only the rest to do.
        if (!join(from, source, found.cFileName) || !join(to, target, found.cFileName) ||
            !setup_move_tree(from, to))
            all = false;
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return all && RemoveDirectoryW(source);
}

// With game_folder C:\Vexa\data\ORIG_GAME, g is that folder, p is C:\Vexa\data and r is C:\Vexa.
// The clean-up in r runs whether or not game files had to be moved.
int setup_move_old_install(const char* game_folder) {
    wchar_t g[PATH], p[PATH], r[PATH];
    if (!widen(game_folder, g, PATH) || !folder_of(g, p)) return 0;
    // When p has no folder part, r becomes the current folder.
    if (!folder_of(p, r)) wcscpy(r, L".");
    int count = 0;
    // Twice PATH, since one character can take two bytes in a double-byte code page.
    char parent[PATH * 2];
    WideCharToMultiByte(CP_ACP, 0, p, -1, parent, sizeof parent, nullptr, nullptr);
    // Files already present in the game folder rule the move out, so a completed move is not
    // repeated.
    if (!setup_game_files_present(game_folder) && setup_game_files_present(parent)) {
        CreateDirectoryW(g, nullptr);
        // The listing is taken whole first: entries move out of the folder being listed.
        wchar_t pattern[PATH];
        wchar_t(*names)[MAX_PATH] = nullptr;
        size_t listed = 0, room = 0;
        WIN32_FIND_DATAW found;
        HANDLE search = join(pattern, p, L"*") ? FindFirstFileW(pattern, &found) : INVALID_HANDLE_VALUE;
        if (search != INVALID_HANDLE_VALUE) {
            do {
                if (wcscmp(found.cFileName, L".") == 0 || wcscmp(found.cFileName, L"..") == 0 ||
                    stays_in_old_folder(found.cFileName))
                    continue;
                // The list starts with room for 64 names and doubles when full: 64, 128, 256.
                if (listed == room) {
                    const size_t grown = room ? room * 2 : 64;
                    void* more = realloc(names, grown * sizeof *names);
                    if (!more) break;
                    names = static_cast<wchar_t(*)[MAX_PATH]>(more);
                    room = grown;
                }
                wcscpy(names[listed++], found.cFileName);
            } while (FindNextFileW(search, &found));
            FindClose(search);
        }
        int moved = 0, failed = 0;
        for (size_t i = 0; i < listed; i++) {
            wchar_t from[PATH], to[PATH];
            if (join(from, p, names[i]) && join(to, g, names[i]) && setup_move_tree(from, to))
                moved++;
            else
                failed++;
        }
        free(names);
        // Last, and only when everything else moved: this file tells an old install, so an
        // interrupted move is taken up again at the next start.
        wchar_t from[PATH], to[PATH];
        if (failed == 0 && join(from, p, L"1ST_READ.BIN") && join(to, g, L"1ST_READ.BIN") &&
            MoveFileExW(from, to, MOVEFILE_REPLACE_EXISTING))
            moved++;
        count += moved;
        log_line("files: an old install's game files moved into %s (%d moved, %d could not be)", game_folder,
                 moved, failed);
    }
    for (const wchar_t* old_file : {L"README.txt", L"benchmark.bat", L"port.log", L"online_inputs.txt"}) {
        wchar_t path[PATH];
        if (join(path, r, old_file) && DeleteFileW(path)) {
            log_line("files: the old %ls beside the program taken away", old_file);
            count++;
        }
    }
    wchar_t old_pack[PATH], assets[PATH], new_pack[PATH];
    if (join(old_pack, r, L"textures.pak") && exists(old_pack) && join(assets, p, L"ASSETS") &&
        join(new_pack, assets, L"textures.pak")) {
        CreateDirectoryW(p, nullptr);
        CreateDirectoryW(assets, nullptr);
        // When the new place already has a pack, the old one is surplus and is deleted; otherwise
        // it is moved there.
        const bool done =
            exists(new_pack) ? DeleteFileW(old_pack) != 0 : MoveFileExW(old_pack, new_pack, 0) != 0;
        if (done) count++;
        log_line("files: the old textures.pak beside the program %s",
                 exists(old_pack) ? "left (it could not be taken away)"
                                  : "taken away (data\\ASSETS\\textures.pak in its place)");
    }
    return count;
}
