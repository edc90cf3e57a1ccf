#pragma once
// The updater program "VEXA+ Updater": brings the game program's folder to the newest version
// the server publishes (or finishes an update that left files missing), shows the patch notes
// and starts the game program again. It links only pure helpers of the game's libraries (the
// lobby address's reading); it keeps its own log, update.log in the game folder.
//
// Threads: without a window everything runs on the main thread; with one, the window thread
// and one worker running upd_run_update. The status text is the only field under the lock;
// the rest of the run state is the worker's until its result is posted.
#include <windows.h>
#include <stdint.h>
#include <stdio.h>

enum : unsigned {
    UPD_ADDRESS_MAX = 127,
    UPD_PATH_MAX = 259,
    UPD_VERSION_MAX = 31,
    UPD_NAME_MAX = 79,
    UPD_FILES_MAX = 64,
    UPD_FAILURE_MAX = 159,
    UPD_NOTES_MAX = 65535,
    UPD_MANIFEST_MAX = 65535,
    UPD_STATUS_MAX = 255,
    UPD_BLOCK = 262144,
};

struct UpdFile {
    char name[UPD_NAME_MAX + 1];
    uint64_t size;
    char sha256[65];
    int to_download;
    int installed;
    int old_kept;
};

struct UpdRun {
    // The command line.
    char server[UPD_ADDRESS_MAX + 1];
    char folder[UPD_PATH_MAX + 1];
    unsigned long wait_id;
    int japanese;
    int language_given;
    char from[UPD_VERSION_MAX + 1];
    char game_server[UPD_ADDRESS_MAX + 1];
    int finish, no_window, no_start;
    char notes_version[UPD_VERSION_MAX + 1];
    char notes_from[UPD_PATH_MAX + 1];
    char picture[UPD_PATH_MAX + 1];
    char picture_notes[UPD_PATH_MAX + 1];
    char picture_up_to_date[UPD_PATH_MAX + 1];
    int notes_mode;
    int bad_option; // a value did not fit its option: the run cannot go on

    // The run.
    int folder_is_game;
    int notes_run; // the requests' shorter time-outs
    char newest[UPD_VERSION_MAX + 1];
    UpdFile files[UPD_FILES_MAX];
    int file_count;
    uint64_t bytes_to_download, bytes_downloaded;
    char failure[UPD_FAILURE_MAX + 1]; // English; empty while all goes well
    int undo_incomplete;               // an undo left files it could not put back
    char* notes;                       // the kept notes (UTF-8), null when none
    int up_to_date;
    wchar_t status[UPD_STATUS_MAX + 1];
    CRITICAL_SECTION status_lock;
    int lock_made;
    HANDLE game_process;
    int game_started;
    FILE* log;
    HWND window;                   // the window, when there is one
    void (*status_posted)(void);   // told after each status (the window's repaint)
    uint64_t (*now_ms)(void);      // the clock of the waits (GetTickCount64 unless a test's)
    void (*sleep_ms)(unsigned ms); // the waits' sleep (Sleep unless a test's)
};
extern UpdRun upd_run;

// Resets the run state to that of a fresh process (the lock stays made).
void upd_reset(void);

// ---- The program and its command line (upd_main.cpp).

// Reads the options from UTF-16 arguments (argv[0] the program): a value-taking option that
// stands last is ignored, unknown ones are skipped. 1 when read; 0 when a value did not fit its
// option (bad_option set).
int upd_read_options(int argc, wchar_t** argv);
// The whole program: 0 when the run succeeded (or the picture was written, or the notes were
// shown), 1 otherwise.
int upd_main(void);
int upd_main_with(int argc, wchar_t** argv);
// The update on this thread, its outcome printed: 0 on success, 1 on failure.
int upd_run_without_window(void);
// A status line (up to 511 bytes): printed with a line feed without a window, kept under the
// lock and posted to the window.
void upd_status(const char* format, ...) __attribute__((format(gnu_printf, 1, 2)));
// One line of update.log, stamped with the local time; nothing when no log is open.
void upd_log(const char* format, ...) __attribute__((format(gnu_printf, 1, 2)));
// The text to show for an English text of the table (Japanese when the run is Japanese).
const char* upd_text(const char* english);
// Stores the failure text (the first one wins) and logs "stopped: %s".
void upd_fail(const char* text);
// Starts the game program once (not with --no-start): its command line as upd_game_command_line.
void upd_start_game(void);
// The game program's command line for the restart; 0 when it cannot be made (a game-server
// address that the address reading refuses, or a line too long).
int upd_game_command_line(wchar_t* out, size_t capacity);
// True when the game program's file in the folder cannot be opened for writing because another
// process holds it.
bool upd_game_is_running(void);
// The game program's product version (its "040904b0" block) when it begins with a digit.
int upd_game_version(const char* folder, char* out, size_t capacity);

// ---- The manifest and the download (upd_manifest.cpp).

int upd_run_update(void);
// Where key's value begins in text (after the quoted key, spaces, tabs, CR, LF and ':'), or null.
const char* upd_json_find(const char* text, const char* key);
// Reads the manifest into the run's file table: true when usable, else fails with "the
// server's list of files is damaged". Two names that would share a file on disk (equal but for
// case, or one the other's ".old" or ".download" name, as a file or a folder) damage it.
bool upd_parse_manifest(const char* text);
// Whether a file name obeys the rules the game folder can keep apart.
bool upd_name_is_valid(const char* name);
bool upd_file_is_current(const UpdFile* file);
bool upd_download_file(UpdFile* file);
// The request path of a file: "/update/file/" and the name with '+' and ' ' escaped; out holds
// at least UPD_REQUEST_MAX characters.
enum : unsigned { UPD_REQUEST_MAX = 13 + 3 * UPD_NAME_MAX + 1 };
void upd_file_request_path(const char* name, char* out);
void upd_move_old_files(void);
// The server's address as the requests read it: 1 with host, port and secure flag; 0 when it
// is refused (a plain address to a host other than this computer's).
int upd_server_address(const char* address, char* host, size_t host_capacity, int* port, int* secure);
bool upd_http_connect(void);
void upd_http_close(void);
// A GET of path: an open request with its status, or null. A redirect is never followed: its
// status is the answer (logged). The caller closes it with upd_http_done.
void* upd_http_get(const char* path, unsigned long* status);
// Reads the body whole up to limit bytes (more is dropped): a new NUL-terminated buffer.
char* upd_http_read_all(void* request, size_t limit, size_t* length);
void upd_http_done(void* request);
// The names the updater gives a file of the folder while it works, its own: the download being
// written beside it, and the replaced file kept for the undo.
inline constexpr char UPD_DOWNLOAD_SUFFIX[] = ".download";
inline constexpr char UPD_KEPT_SUFFIX[] = ".old";
// A file of the folder by its manifest name ('/' becomes '\'), with a suffix.
void upd_local_path(const char* name, const char* suffix, wchar_t* out, size_t capacity);

// ---- The window (upd_window.cpp).

// The update with its window: 0 on success, 1 on failure.
int upd_run_with_window(void);
// Notes mode with a window: the kept notes shown; 0.
int upd_show_notes_window(void);
// The picture modes: 0 when the picture was written.
int upd_render_pictures(void);

// ---- The install (upd_install.cpp).

bool upd_install(void);
void upd_undo_install(void);

// ---- The patch notes (upd_notes.cpp).

bool upd_fetch_notes_for(const char* version);
void upd_pick_notes(const char* text);
// The kept notes as RTF (a new buffer, freed by the caller), or null.
char* upd_notes_to_rtf(void);
// Fetches the notes of the run's language and keeps the sections to show.
void upd_fetch_notes(void);
// Appends a formatted piece (at most 299 characters) or UTF-16 text with RTF escapes to the RTF
// being made (what would pass its 397,312 bytes is dropped).
void upd_rtf_printf(const char* format, ...) __attribute__((format(gnu_printf, 1, 2)));
void upd_rtf_text(const wchar_t* text, size_t length);
// The faces the notes name: first (titles), second (text), Japanese.
extern wchar_t upd_faces[3][32];
