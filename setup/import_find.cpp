// Finding the collection's Steam install (see import.h).
#include "setup/import_internal.h"

#include <stdlib.h>
#include <string.h>
#include <wchar.h>

#include <initializer_list>

namespace {

// Tries possible Steam folders in turn until one leads to a game folder that holds the archive.
// The automatic search runs from the registry through the default folders to Wine's environment
// and home folders, and passes each through import_try_steam_folder, which tries the folder itself
// and then the libraries its lists name. Unix paths are first turned into paths on drive Z:. A
// folder picked by hand skips all this and is only searched upward. Results go to out, which needs
// room for IMPORT_PATH_MAX characters.
const wchar_t GAME_ARCHIVE[] = L"nativeDX11x64\\arc\\pc\\game_10.arc";
const uint32_t ENV_MAX = 1040;      // longest environment value read
const uint32_t VDF_VALUE_MAX = 519; // longest library path copied from a list

// Steam's places under a Linux home folder, in the order they are tried.
const wchar_t* const HOME_PLACES[] = {
    L".steam\\steam",
    L".local\\share\\Steam",
    L".steam\\root",
    L".steam\\debian-installation",
    L".var\\app\\com.valvesoftware.Steam\\.local\\share\\Steam",
    L".var\\app\\com.valvesoftware.Steam\\data\\Steam",
    L"snap\\steam\\common\\.local\\share\\Steam",
    L"snap\\steam\\common\\.steam\\steam",
};

void slashes_to_backslashes(wchar_t* text) {
    for (; *text; text++)
        if (*text == L'/') *text = L'\\';
}

bool holds_game_archive(const wchar_t* folder) {
    wchar_t path[IMPORT_PATH_MAX + 40];
    const int n = _snwprintf(path, sizeof path / sizeof path[0], L"%ls\\%ls", folder, GAME_ARCHIVE);
    // A path that does not fit gives a negative result, and one that fills the buffer exactly has
    // no terminator; neither may reach the file call.
    if (n < 0 || size_t(n) >= sizeof path / sizeof path[0]) return false;
    const DWORD attributes = GetFileAttributesW(path);
    // A directory of the archive's name does not count.
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool copy_path(wchar_t* out, const wchar_t* from) {
    const size_t n = wcslen(from);
    // The terminator needs a place too, so the longest path taken has 259 characters.
    if (n >= IMPORT_PATH_MAX) return false;
    memcpy(out, from, (n + 1) * sizeof(wchar_t));
    return true;
}

bool under_wine(void) {
    // Wine maps drive Z: to the Unix root by default, so a Linux system file visible there tells
    // it from Windows.
    return GetFileAttributesW(L"Z:\\etc\\os-release") != INVALID_FILE_ATTRIBUTES;
}

// An environment variable in UTF-8, when set and shorter than ENV_MAX characters.
bool environment_utf8(const wchar_t* name, char* out, size_t capacity) {
    wchar_t value[ENV_MAX];
    const DWORD n = GetEnvironmentVariableW(name, value, ENV_MAX);
    // 0 means unset or empty. For a value that is too long the call returns the size needed, and
    // the buffer must not be used.
    if (n == 0 || n >= ENV_MAX) return false;
    return WideCharToMultiByte(CP_UTF8, 0, value, -1, out, int(capacity), nullptr, nullptr) > 0;
}

const char* find_text(const char* from, const char* end, const char* text, size_t length) {
    for (const char* p = from; p + length <= end; p++)
        if (memcmp(p, text, length) == 0) return p;
    return nullptr;
}

bool read_registry(HKEY root, const wchar_t* key, const wchar_t* value, wchar_t* out) {
    // RegGetValueW takes and returns this size in bytes, not characters.
    DWORD size = IMPORT_PATH_MAX * sizeof(wchar_t);
    if (RegGetValueW(root, key, value, RRF_RT_REG_SZ, nullptr, out, &size) != ERROR_SUCCESS) return false;
    out[IMPORT_PATH_MAX - 1] = 0;
    // The joins and the upward cuts in this code work on backslashes, while a stored path may use
    // forward slashes.
    slashes_to_backslashes(out);
    // An empty value is refused, since joining onto it would give a path from the current drive's
    // root.
    return out[0] != 0;
}

// Each library path value of one library list, tried in turn.
bool try_library_list(const wchar_t* list_path, wchar_t* out) {
    size_t size = 0;
    uint8_t* text = import_load_file(list_path, &size);
    if (!text) return false;
    bool found = false;
    // The quotes are part of the key, so longer words that merely contain it do not match.
    const char KEY[] = "\"path\"";
    const char* end = reinterpret_cast<const char*>(text) + size;
    const char* at = reinterpret_cast<const char*>(text);
    while (!found) {
        const char* key = find_text(at, end, KEY, sizeof KEY - 1);
        if (!key) break;
        at = key + sizeof KEY - 1;
        // The first quote after the key opens its value.
        const char* open = static_cast<const char*>(memchr(at, '"', size_t(end - at)));
        if (!open) break;
        const char* p = open + 1;
        char value[VDF_VALUE_MAX + 1];
        size_t n = 0;
        for (; p < end && *p != '"' && n < VDF_VALUE_MAX; p++) {
            // The list writes a backslash as two: D:\\Games in the file becomes D:\Games here.
            if (p[0] == '\\' && p + 1 < end && p[1] == '\\') p++;
            value[n++] = *p;
        }
        value[n] = 0;
        // When the value was cut at VDF_VALUE_MAX, this skips its remainder, so that the next
        // search starts behind the closing quote.
        while (p < end && *p != '"')
            p++;
        // Moves forward on every turn, also when the value is refused below, so the loop must end.
        at = p < end ? p + 1 : end;
        wchar_t library[IMPORT_PATH_MAX];
        // A leading slash marks a Unix path, which can only be converted under Wine; elsewhere the
        // entry is passed over.
        if (value[0] == '/') {
            if (!import_unix_to_wine_path(value, library)) continue;
        } else if (MultiByteToWideChar(CP_UTF8, 0, value, -1, library, IMPORT_PATH_MAX) <= 0) {
            continue;
        }
        found = import_try_library(library, out);
    }
    free(text);
    return found;
}

} // namespace

int import_try_library(const wchar_t* library, wchar_t* out) {
    wchar_t folder[IMPORT_PATH_MAX];
    const int n = _snwprintf(folder, IMPORT_PATH_MAX, L"%ls\\steamapps\\common\\KESTROVA", library);
    if (n < 0 || n >= int(IMPORT_PATH_MAX)) return 0;
    slashes_to_backslashes(folder);
    if (!holds_game_archive(folder)) return 0;
    // out is written only here, after the archive was found, so a failed try leaves the caller's
    // buffer alone.
    return copy_path(out, folder);
}

int import_try_steam_folder(const wchar_t* steam, wchar_t* out) {
    // Steam's own folder is a library too, so it is tried before any list is read.
    if (import_try_library(steam, out)) return 1;
    for (const wchar_t* list : {L"steamapps\\libraryfolders.vdf", L"config\\libraryfolders.vdf"}) {
        wchar_t path[IMPORT_PATH_MAX + 40];
        const int n = _snwprintf(path, sizeof path / sizeof path[0], L"%ls\\%ls", steam, list);
        if (n < 0 || size_t(n) >= sizeof path / sizeof path[0]) continue;
        if (try_library_list(path, out)) return 1;
    }
    return 0;
}

int import_unix_to_wine_path(const char* path, wchar_t* out) {
    if (!path || path[0] != '/' || !under_wine()) return 0;
    wchar_t converted[IMPORT_PATH_MAX];
    // MB_ERR_INVALID_CHARS makes malformed UTF-8 fail instead of being converted to some other
    // path.
    if (MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path, -1, converted, IMPORT_PATH_MAX) <= 0)
        return 0;
    // At most 257 characters pass: with "Z:" and the terminator they fill the 260 exactly. For
    // example, /home/a becomes Z:\home\a.
    if (wcslen(converted) + 2 > IMPORT_PATH_MAX - 1) return 0;
    out[0] = L'Z';
    out[1] = L':';
    wcscpy(out + 2, converted);
    slashes_to_backslashes(out);
    return 1;
}

int import_try_unix_folder(const char* path, wchar_t* out) {
    char folder[ENV_MAX * 4];
    const size_t given = strlen(path);
    if (given >= sizeof folder) return 0;
    memcpy(folder, path, given + 1);
    size_t n = given;
    // Trailing slashes would hide the ending looked for below. One character is always kept, so
    // "/" stays as it is.
    while (n > 1 && folder[n - 1] == '/')
        folder[--n] = 0;
    const char ENDING[] = "/steamapps";
    // import_try_library adds steamapps itself, so /data/lib/steamapps must become /data/lib. The
    // ending has 10 characters, and n > 10 makes sure something is left before it.
    if (n > 10 && strcmp(folder + n - (sizeof ENDING - 1), ENDING) == 0) folder[n - (sizeof ENDING - 1)] = 0;
    wchar_t steam[IMPORT_PATH_MAX];
    return import_unix_to_wine_path(folder, steam) && import_try_steam_folder(steam, out);
}

namespace {

bool try_home_places(const wchar_t* home, wchar_t* out) {
    for (const wchar_t* place : HOME_PLACES) {
        wchar_t steam[IMPORT_PATH_MAX];
        const int n = _snwprintf(steam, IMPORT_PATH_MAX, L"%ls\\%ls", home, place);
        if (n < 0 || n >= int(IMPORT_PATH_MAX)) continue;
        if (import_try_steam_folder(steam, out)) return true;
    }
    return false;
}

} // namespace

int import_find_under_wine(wchar_t* out) {
    if (!under_wine()) return 0;
    // One UTF-16 unit takes at most three bytes in UTF-8, so four per character hold any value
    // environment_utf8 accepts.
    char value[ENV_MAX * 4];
    if (environment_utf8(L"STEAM_COMPAT_CLIENT_INSTALL_PATH", value, sizeof value) &&
        import_try_unix_folder(value, out))
        return 1;
    if (environment_utf8(L"STEAM_COMPAT_LIBRARY_PATHS", value, sizeof value)) {
        // Splits the list in place at its colons; empty parts, as in a::b, are skipped.
        for (char* part = value; *part;) {
            char* next = strchr(part, ':');
            if (next) *next = 0;
            if (*part && import_try_unix_folder(part, out)) return 1;
            if (!next) break;
            part = next + 1;
        }
    }
    if (environment_utf8(L"STEAM_COMPAT_DATA_PATH", value, sizeof value)) {
        // The library is what stands before this text: /data/lib/steamapps/compatdata/7 gives
        // /data/lib.
        char* inside = strstr(value, "/steamapps/compatdata/");
        if (inside) {
            *inside = 0;
            if (import_try_unix_folder(value, out)) return 1;
        }
    }
    wchar_t home[IMPORT_PATH_MAX];
    if (environment_utf8(L"HOME", value, sizeof value) && import_unix_to_wine_path(value, home) &&
        try_home_places(home, out))
        return 1;
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW(L"Z:\\home\\*", &found);
    if (search == INVALID_HANDLE_VALUE) return 0;
    int result = 0;
    do {
        // Skips "." and ".." along with hidden folders. In a do loop, continue goes to the
        // condition, so the search still advances.
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || found.cFileName[0] == L'.') continue;
        wchar_t user[IMPORT_PATH_MAX];
        const int n = _snwprintf(user, IMPORT_PATH_MAX, L"Z:\\home\\%ls", found.cFileName);
        if (n < 0 || n >= int(IMPORT_PATH_MAX)) continue;
        result = try_home_places(user, out);
    } while (!result && FindNextFileW(search, &found));
    FindClose(search);
    return result;
}

int import_find_collection(wchar_t* out) {
    // Tried in the order listed. 64-bit Windows keeps the machine-wide keys of 32-bit programs
    // under WOW6432Node.
    struct Place {
        HKEY root;
        const wchar_t* key;
        const wchar_t* value;
    } places[] = {
        {HKEY_CURRENT_USER, L"Software\\Valve\\Steam", L"SteamPath"},
        {HKEY_LOCAL_MACHINE, L"SOFTWARE\\WOW6432Node\\Valve\\Steam", L"InstallPath"},
        {HKEY_LOCAL_MACHINE, L"SOFTWARE\\Valve\\Steam", L"InstallPath"},
    };
    for (const Place& place : places) {
        wchar_t steam[IMPORT_PATH_MAX];
        if (read_registry(place.root, place.key, place.value, steam) && import_try_steam_folder(steam, out))
            return 1;
    }
    for (const wchar_t* steam : {L"C:\\Program Files (x86)\\Steam", L"C:\\Program Files\\Steam"})
        if (import_try_steam_folder(steam, out)) return 1;
    return import_find_under_wine(out);
}

int import_check_picked_folder(const wchar_t* picked, wchar_t* out) {
    wchar_t folder[IMPORT_PATH_MAX];
    if (!picked || !copy_path(folder, picked)) return 0;
    // Covers the picked folder and up to five above it. With the archive's own folder,
    // ...\nativeDX11x64\arc\pc, picked, the fourth turn reaches the game folder. A trailing
    // backslash uses up one turn.
    for (int tries = 0; tries < 6; tries++) {
        if (holds_game_archive(folder)) return copy_path(out, folder);
        wchar_t* cut = wcsrchr(folder, L'\\');
        if (!cut) break;
        *cut = 0;
    }
    return 0;
}
