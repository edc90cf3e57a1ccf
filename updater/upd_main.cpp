// The updater's command line, its log and texts, the hand-back to the game program, and the
// run without a window.
#include "updater/upd.h"
#include "online/lobby_address.h"

#include <shellapi.h>
#include <stdarg.h>
#include <stdlib.h>
#include <string.h>
#include <wchar.h>

// Until the first upd_reset the clock and sleep pointers are null and the lock is not made, so
// upd_reset comes before any other use.
UpdRun upd_run = {};

// The clock and the sleep are plain function pointers in the run state. These two wrappers give
// the Windows calls the signature those pointers need.
static uint64_t tick_ms(void) {
    return GetTickCount64();
}
static void sleep_for(unsigned ms) {
    Sleep(ms);
}

// The lock and its flag are carried over the clearing, so a later call does not initialise the
// lock a second time. The kept notes are freed here, but an open log or game process handle is
// only forgotten and has to be closed before. No other thread may be using the run state
// meanwhile.
void upd_reset(void) {
    CRITICAL_SECTION lock = upd_run.status_lock;
    const int made = upd_run.lock_made;
    free(upd_run.notes);
    upd_run = UpdRun{};
    upd_run.status_lock = lock;
    upd_run.lock_made = made;
    if (!upd_run.lock_made) {
        InitializeCriticalSection(&upd_run.status_lock);
        upd_run.lock_made = 1;
    }
    upd_run.now_ms = tick_ms;
    upd_run.sleep_ms = sleep_for;
}

// ---- Texts.

static const char* const TEXTS[][2] = {
    {"Waiting for the game to close...", "ゲームの終了を待っています..."},
    {"Looking for the newest version...", "最新バージョンを確認しています..."},
    {"Downloading version %s: %s (%llu of %llu MB)", "バージョン%sをダウンロード中：%s（%llu／%llu MB）"},
    {"Installing version %s...", "バージョン%sをインストール中..."},
    {"Update Complete!", "アップデート完了！"},
    {"Changelist for version %s:", "バージョン%sの変更点："},
    {"Starting the game...", "ゲームを起動しています..."},
    {"Start Game", "ゲームを起動"},
    {"The update could not finish (%s).", "アップデートを完了できませんでした（%s）。"},
    {"The game was left as it was.", "ゲームは元のままです。"},
    {"no connection to the server", "サーバーに接続できません"},
    {"nothing is published yet", "まだ公開されていません"},
    {"a file came damaged", "ファイルが破損していました"},
    {"the game did not close", "ゲームが終了しませんでした"},
    {"a file could not be written", "ファイルを書き込めませんでした"},
    {"a file is in use", "ファイルが使用中です"},
    {"the server's list of files is damaged", "サーバーのファイル一覧が破損しています"},
    {"the game is not in this folder", "このフォルダにゲームがありません"},
    {"Your game is up to date.", "ゲームは最新の状態です。"},
    {"Version %s", "バージョン%s"},
    {"Close", "閉じる"},
    {"Some files could not be put back; the next update will repair them.",
     "一部のファイルを元に戻せませんでした。次のアップデートで修復されます。"},
};

// The English text itself is the key and is compared whole, so a text changed at its caller must
// be changed in the table too, or it is shown in English even in a Japanese run. Callers pass some
// results on as formats, so both columns of a row need the same conversions in the same order.
const char* upd_text(const char* english) {
    if (!english) return "";
    for (const auto& row : TEXTS)
        if (strcmp(row[0], english) == 0) return upd_run.japanese ? row[1] : row[0];
    return english;
}

// ---- The log and the status.

void upd_log(const char* format, ...) {
    if (!upd_run.log) return;
    SYSTEMTIME t;
    GetLocalTime(&t);
    fprintf(upd_run.log, "%04d-%02d-%02d %02d:%02d:%02d  ", t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute,
            t.wSecond);
    va_list args;
    va_start(args, format);
    vfprintf(upd_run.log, format, args);
    va_end(args);
    fputc('\n', upd_run.log);
    // Flushing after each line keeps what was logged even if the process ends without closing the
    // file.
    fflush(upd_run.log);
}

void upd_status(const char* format, ...) {
    char line[512];
    va_list args;
    va_start(args, format);
    vsnprintf(line, sizeof line, format, args);
    va_end(args);
    if (!upd_run.window) {
        printf("%s\n", line);
        fflush(stdout);
    }
    wchar_t wide[UPD_STATUS_MAX + 1];
    // The call returns 0 when the text needs more than 256 units with its terminator. The second
    // call then fills at most 255, and the terminator is put by hand because a conversion that
    // runs out of room does not add one.
    if (!MultiByteToWideChar(CP_UTF8, 0, line, -1, wide, UPD_STATUS_MAX + 1)) {
        wide[0] = 0;
        MultiByteToWideChar(CP_UTF8, 0, line, -1, wide, UPD_STATUS_MAX);
        wide[UPD_STATUS_MAX] = 0;
    }
    // Only the copy is done under the lock; formatting, printing and converting come before it.
    // status_posted is called after the release, so a window thread it wakes does not have to wait
    // for this one.
    if (upd_run.lock_made) EnterCriticalSection(&upd_run.status_lock);
    wcscpy(upd_run.status, wide);
    if (upd_run.lock_made) LeaveCriticalSection(&upd_run.status_lock);
    if (upd_run.status_posted) upd_run.status_posted();
}

void upd_fail(const char* text) {
    // A filled failure text is also the sign that the run failed: the exit code and the game's
    // command line both go by its first character.
    if (!upd_run.failure[0]) snprintf(upd_run.failure, sizeof upd_run.failure, "%s", text);
    upd_log("stopped: %s", text);
}

// ---- The command line.

// A value in UTF-8 into out (capacity bytes with the terminator): 0 when it does not fit.
static int take_value(const wchar_t* value, char* out, size_t capacity) {
    out[0] = 0;
    // The first call only measures, in UTF-8 bytes with the terminator. For --from with its 32
    // bytes, 31 bytes of text fit and 32 are refused whole instead of being cut. An empty value
    // measures 1 and is accepted.
    const int n = WideCharToMultiByte(CP_UTF8, 0, value, -1, nullptr, 0, nullptr, nullptr);
    if (n <= 0 || (size_t)n > capacity) return 0;
    WideCharToMultiByte(CP_UTF8, 0, value, -1, out, (int)capacity, nullptr, nullptr);
    return 1;
}

// The word after a value option is taken as its value whatever it looks like, so "--from --finish"
// sets from and not finish. A repeated option overwrites the earlier value, but bad_option once
// set stays set.
int upd_read_options(int argc, wchar_t** argv) {
    struct ValueOption {
        const wchar_t* name;
        char* out;
        size_t capacity;
        int must_fit; // the run cannot go on with another value
    };
    // These two are only read as text here and turned into wait_id and japanese below. Their
    // addresses also tell the loop which option it has just stored.
    char wait[32] = "", language[32] = "";
    const ValueOption values[] = {
        {L"--server", upd_run.server, sizeof upd_run.server, 1},
        {L"--folder", upd_run.folder, sizeof upd_run.folder, 1},
        {L"--wait", wait, sizeof wait, 0},
        {L"--language", language, sizeof language, 0},
        {L"--from", upd_run.from, sizeof upd_run.from, 0},
        {L"--game-server", upd_run.game_server, sizeof upd_run.game_server, 1},
        {L"--notes", upd_run.notes_version, sizeof upd_run.notes_version, 1},
        {L"--notes-from", upd_run.notes_from, sizeof upd_run.notes_from, 1},
        {L"--picture", upd_run.picture, sizeof upd_run.picture, 1},
        {L"--picture-notes", upd_run.picture_notes, sizeof upd_run.picture_notes, 1},
        {L"--picture-up-to-date", upd_run.picture_up_to_date, sizeof upd_run.picture_up_to_date, 1},
    };
    for (int i = 1; i < argc; i++) {
        const wchar_t* a = argv[i];
        if (wcscmp(a, L"--finish") == 0) {
            upd_run.finish = 1;
            continue;
        }
        if (wcscmp(a, L"--no-window") == 0) {
            upd_run.no_window = 1;
            continue;
        }
        if (wcscmp(a, L"--no-start") == 0) {
            upd_run.no_start = 1;
            continue;
        }
        for (const ValueOption& v : values) {
            if (wcscmp(a, v.name) != 0) continue;
            if (i + 1 >= argc) break; // given last: ignored
            // The index moves on before the value is tried, so a value that does not fit is still
            // skipped and not read as an option of its own.
            if (!take_value(argv[++i], v.out, v.capacity)) {
                v.out[0] = 0;
                if (v.must_fit) upd_run.bad_option = 1;
            }
            // Text that is not a number, or was too long and so left empty, gives 0.
            if (v.out == wait) upd_run.wait_id = strtoul(wait, nullptr, 10);
            // Any --language counts as given, even an empty or too long one: the run is then
            // English and vexa.ini is not asked.
            if (v.out == language) {
                upd_run.language_given = 1;
                upd_run.japanese = _stricmp(language, "japanese") == 0;
            }
            // An empty version does not switch to notes mode.
            if (v.out == upd_run.notes_version && upd_run.notes_version[0]) upd_run.notes_mode = 1;
            break;
        }
    }
    return upd_run.bad_option ? 0 : 1;
}

// A path of the folder: folder, a backslash and relative, in UTF-16.
static void folder_path(const char* relative, wchar_t* out, size_t capacity) {
    wchar_t folder[UPD_PATH_MAX + 1] = L"", rest[UPD_PATH_MAX + 1] = L"";
    MultiByteToWideChar(CP_UTF8, 0, upd_run.folder, -1, folder, UPD_PATH_MAX + 1);
    MultiByteToWideChar(CP_UTF8, 0, relative, -1, rest, UPD_PATH_MAX + 1);
    _snwprintf(out, capacity, L"%ls\\%ls", folder, rest);
    // _snwprintf leaves out the terminator when the text fills the buffer, so a path that is too
    // long is cut here.
    out[capacity - 1] = 0;
}

static bool exists_in_folder(const char* relative) {
    wchar_t path[2 * UPD_PATH_MAX + 2];
    folder_path(relative, path, sizeof path / sizeof path[0]);
    // The attributes exist for files and folders alike, so this also finds data\ASSETS.
    return GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES;
}

// Reads the version resource into a temporary block and takes the product version from it. On
// every way out with 0, out is the empty string.
int upd_game_version(const char* folder, char* out, size_t capacity) {
    out[0] = 0;
    wchar_t wfolder[UPD_PATH_MAX + 1] = L"", path[UPD_PATH_MAX + 16];
    MultiByteToWideChar(CP_UTF8, 0, folder, -1, wfolder, UPD_PATH_MAX + 1);
    _snwprintf(path, UPD_PATH_MAX + 16, L"%ls\\VEXA+.exe", wfolder);
    path[UPD_PATH_MAX + 15] = 0;
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(path, &ignored);
    // 0 means the program is absent or carries no version resource; anything above 1 MB is refused
    // before memory is taken for it.
    if (size == 0 || size > (1u << 20)) return 0;
    void* block = malloc(size);
    if (!block) return 0;
    int found = 0;
    void* value = nullptr;
    UINT length = 0;
    if (GetFileVersionInfoW(path, 0, size, block) &&
        VerQueryValueW(block, L"\\StringFileInfo\\040904b0\\ProductVersion", &value, &length) && value &&
        length > 0) {
        // The value points into block, so it has to be copied out before the block is freed.
        const wchar_t* text = static_cast<const wchar_t*>(value);
        char version[64] = "";
        WideCharToMultiByte(CP_UTF8, 0, text, -1, version, sizeof version, nullptr, nullptr);
        version[sizeof version - 1] = 0;
        // A version that does not fit is refused, not cut, since a shortened one would name
        // another version. "2026.12.01" is taken, "dev" is not.
        if (version[0] >= '0' && version[0] <= '9' && strlen(version) < capacity) {
            snprintf(out, capacity, "%s", version);
            found = 1;
        }
    }
    free(block);
    return found;
}

bool upd_game_is_running(void) {
    wchar_t path[UPD_PATH_MAX + 16];
    folder_path("VEXA+.exe", path, sizeof path / sizeof path[0]);
    // Windows does not let the file of a running program be opened for writing, so the attempt is
    // the test. OPEN_EXISTING keeps it from creating the file.
    HANDLE file = CreateFileW(path, GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
        CloseHandle(file);
        return false;
    }
    // Only a sharing violation counts as running. A missing file or a denied access gives another
    // error and false.
    return GetLastError() == ERROR_SHARING_VIOLATION;
}

int upd_game_command_line(wchar_t* out, size_t capacity) {
    wchar_t program[UPD_PATH_MAX + 16];
    folder_path("VEXA+.exe", program, sizeof program / sizeof program[0]);
    // The option's 17 characters, an address of up to 127 and the terminator need 145 of these 159
    // places.
    wchar_t server[UPD_ADDRESS_MAX + 32] = L"";
    if (upd_run.game_server[0]) {
        // The address goes onto a command line: only one the address reading takes (letters,
        // digits, '.', '-', a port, a path) may, so it cannot add arguments of its own.
        LobbyAddress address;
        // A nonzero result of the address reading is a refusal. It drops only the --online-server
        // option: the line is still made and the function still returns 1.
        if (lobby_read_address(upd_run.game_server, 0, &address) || strpbrk(upd_run.game_server, " \t\"")) {
            upd_log("the game server's address is refused: the game is started without it");
        } else {
            wchar_t wide[UPD_ADDRESS_MAX + 1];
            MultiByteToWideChar(CP_UTF8, 0, upd_run.game_server, -1, wide, UPD_ADDRESS_MAX + 1);
            _snwprintf(server, UPD_ADDRESS_MAX + 32, L" --online-server %ls", wide);
        }
    }
    // The program's path is quoted because the folder may contain spaces. The last two options
    // exclude each other: --no-finish needs a failure, --notes-shown needs notes and no failure.
    const int n = _snwprintf(out, capacity, L"\"%ls\"%ls%ls%ls", program, server,
                             upd_run.finish && upd_run.failure[0] ? L" --no-finish" : L"",
                             upd_run.notes && !upd_run.failure[0] ? L" --notes-shown" : L"");
    // A result equal to capacity has no room for its terminator, so it is refused like a longer
    // one and no cut line is run.
    if (n < 0 || (size_t)n >= capacity) {
        out[0] = 0;
        return 0;
    }
    return 1;
}

void upd_start_game(void) {
    if (upd_run.no_start || upd_run.game_started) return;
    // Set before the attempt, so a start that fails is not tried again by a later call.
    upd_run.game_started = 1;
    wchar_t line[1024];
    if (!upd_game_command_line(line, 1024)) {
        upd_log("the game did not start (error %lu)", (unsigned long)ERROR_BAD_ARGUMENTS);
        return;
    }
    wchar_t folder[UPD_PATH_MAX + 1] = L"";
    MultiByteToWideChar(CP_UTF8, 0, upd_run.folder, -1, folder, UPD_PATH_MAX + 1);
    // Done before the start, so that the new process may bring its window to the front.
    AllowSetForegroundWindow(ASFW_ANY);
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    // With no program name given, Windows takes the quoted first part of the line. The line is a
    // local array because CreateProcessW may write to it.
    if (!CreateProcessW(nullptr, line, nullptr, nullptr, FALSE, 0, nullptr, folder, &startup, &process)) {
        upd_log("the game did not start (error %lu)", GetLastError());
        return;
    }
    CloseHandle(process.hThread);
    // The process handle is kept so that the window can wait for the game; upd_main_with closes it
    // at the end.
    upd_run.game_process = process.hProcess;
}

// ---- The program.

static void own_folder(char* out, size_t capacity) {
    wchar_t self[MAX_PATH + 1] = L"";
    const DWORD n = GetModuleFileNameW(nullptr, self, MAX_PATH + 1);
    // When the path does not fit, the call returns the full buffer size, MAX_PATH + 1. The folder
    // is then left empty and not taken from a cut path.
    if (n == 0 || n > MAX_PATH) {
        out[0] = 0;
        return;
    }
    wchar_t* slash = wcsrchr(self, L'\\');
    // Cutting at the last backslash drops it as well, as folder_path puts in its own.
    if (slash) *slash = 0;
    if (!WideCharToMultiByte(CP_UTF8, 0, self, -1, out, (int)capacity, nullptr, nullptr)) out[0] = 0;
}

static void read_language(void) {
    wchar_t path[UPD_PATH_MAX + 16];
    folder_path("vexa.ini", path, sizeof path / sizeof path[0]);
    wchar_t value[32] = L"";
    // A missing file, section or key gives "english".
    GetPrivateProfileStringW(L"game", L"version", L"english", value, 32, path);
    upd_run.japanese = _wcsicmp(value, L"japanese") == 0;
}

int upd_run_without_window(void) {
    const int ok = upd_run_update();
    if (ok && upd_run.notes) {
        printf("patch notes:\n%s\n", upd_run.notes);
        // When nothing was updated the notes are printed but the game is not started.
        if (!upd_run.up_to_date) upd_start_game();
        return 0;
    }
    if (upd_run.failure[0])
        printf("stopped: %s\n", upd_run.failure);
    else if (upd_run.up_to_date)
        printf("up to date: version %s\n", upd_run.newest);
    // This is reached after a failure too, so the player gets the game back even when the update
    // did not go through. upd_start_game itself holds back under --no-start.
    if (!upd_run.up_to_date) upd_start_game();
    // The exit code follows the failure text, not the result of upd_run_update.
    return upd_run.failure[0] ? 1 : 0;
}

int upd_main_with(int argc, wchar_t** argv) {
    // The reset wipes every option, so it comes before they are read. The folder is settled next,
    // because the folder check, the language, the version and the log all build their paths from
    // it.
    upd_reset();
    upd_read_options(argc, argv);
    if (!upd_run.folder[0]) own_folder(upd_run.folder, sizeof upd_run.folder);
    const bool picture = upd_run.picture[0] || upd_run.picture_notes[0] || upd_run.picture_up_to_date[0];
    upd_run.folder_is_game = 1;
    // The folder is checked only when no server was named, and any one of the three signs is
    // enough. Notes and picture runs skip the check as they install nothing.
    if (!upd_run.server[0]) {
        if (!upd_run.notes_mode && !picture)
            upd_run.folder_is_game = exists_in_folder("VEXA+.exe") || exists_in_folder("vexa.ini") ||
                                     exists_in_folder("data\\ASSETS");
        snprintf(upd_run.server, sizeof upd_run.server, "%s", LOBBY_DEFAULT_ADDRESS);
    }
    // This overrides the check above, also when a server was named, so such a run opens no log and
    // starts no game.
    if (upd_run.bad_option) upd_run.folder_is_game = 0; // a folder or address that did not fit
    if (!upd_run.folder_is_game) upd_run.no_start = 1;  // nothing of ours to start there
    if (!upd_run.language_given) read_language();
    // A version given with --from wins. Otherwise the installed program is asked, and from stays
    // empty when it has none.
    if (!upd_run.from[0]) upd_game_version(upd_run.folder, upd_run.from, sizeof upd_run.from);
    // Picture and notes runs return before the log is opened, so update.log is left as it was.
    if (picture) return upd_render_pictures();
    if (upd_run.notes_mode) {
        upd_run.notes_run = 1;
        if (!upd_fetch_notes_for(upd_run.notes_version)) {
            if (upd_run.no_window) printf("no notes for version %s\n", upd_run.notes_version);
            return 1;
        }
        if (upd_run.no_window) {
            printf("patch notes:\n%s\n", upd_run.notes);
            return 0;
        }
        return upd_show_notes_window();
    }
    if (upd_run.folder_is_game) {
        wchar_t path[UPD_PATH_MAX + 16];
        folder_path("update.log", path, sizeof path / sizeof path[0]);
        // Opening with "w" empties the file, so it holds the last run only. If it cannot be opened
        // the log stays null and upd_log does nothing.
        upd_run.log = _wfopen(path, L"w");
        upd_log("the update from %s into %s", upd_run.server, upd_run.folder);
    }
    const int code = upd_run.no_window ? upd_run_without_window() : upd_run_with_window();
    if (upd_run.log) fclose(upd_run.log);
    // upd_log tests this pointer, so it must not keep the closed file.
    upd_run.log = nullptr;
    // Closing the handle does not end the game; it only gives up the hold on it.
    if (upd_run.game_process) CloseHandle(upd_run.game_process);
    upd_run.game_process = nullptr;
    return code;
}

int upd_main(void) {
    // Set before any window is made, so that Windows does not scale the window's pixels.
    SetProcessDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    // When the command line cannot be split argv is null, and a count of 0 keeps upd_read_options
    // from touching it.
    const int code = upd_main_with(argv ? argc : 0, argv);
    if (argv) LocalFree(argv);
    return code;
}
