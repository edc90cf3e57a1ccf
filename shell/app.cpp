// The program's main routine: start-up in its fixed order, the run, shutdown.
#include "shell/app.h"

#include <windows.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "draw/texh.h"
#include "lobby_pages/lobby_pages.h"
#include "menus/menu.h"
#include "online/lobby.h"
#include "online/netset.h"
#include "replays/replay.h"
#include "replays/page/replay_page.h"
#include "game/training/training.h"
#include "runtime/match.h"
#include "setup/setup.h"
#include "shell/app_connect.h"
#include "base/cfg.h"
#include "base/crash.h"
#include "shell/disc.h"
#include "shell/host.h"
#include "base/log.h"
#include "shell/loop.h"
#include "base/run_words.h"
#include "shell/window.h"
#include "sound/snd.h"
#include "textures/lang.h"
#include "textures/tex_hd.h"
#include "textures/tex_named.h"
#include "textures/wall.h"
#include "version.h"

static void show_fatal_box(void* owner, const char* text) {
    MessageBoxA(static_cast<HWND>(owner), text, "Vexalon", MB_OK | MB_ICONERROR);
}
void (*app_fatal_message)(void* owner, const char* text) = show_fatal_box;

enum {
    GAME_FOLDER_SIZE = 600,
    PATCH_NOTES_FILE_MAX = 16 << 20, // a notes file larger than this is not read
};

// The folder of the game's disc files for this run (main thread).
static char g_game_folder[GAME_FOLDER_SIZE];

const char* app_game_folder(void) {
    return g_game_folder;
}

int app_exe_has_name(const char* name) {
    char path[MAX_PATH + 1];
    DWORD n = GetModuleFileNameA(nullptr, path, sizeof path);
    if (n == 0 || n >= sizeof path) return 0;
    path[n] = 0;
    const char* cut = strrchr(path, '\\');
    return _stricmp(cut ? cut + 1 : path, name) == 0 ? 1 : 0;
}

void app_on_match_entry(const MatchEntryRecord*) {
    log_line("textures: %d in the store as a match begins", (int)texh_live_count());
    const int versus = netset_state() == 0 && !replay_watch.watching && replay_watch.playback != 1 &&
                       replay_versus_mode_active();
    replay_on_match_entry(versus ? 1 : 0);
}

// Per-monitor awareness version 2 where Windows has it, else the system-wide awareness.
static void app_set_dpi_awareness(void) {
    HMODULE user32 = LoadLibraryA("user32.dll");
    if (!user32) return;
    typedef BOOL(WINAPI * SetContext)(HANDLE);
    typedef BOOL(WINAPI * SetAware)(void);
    SetContext set_context = reinterpret_cast<SetContext>(
        reinterpret_cast<void*>(GetProcAddress(user32, "SetProcessDpiAwarenessContext")));
    // DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2
    if (set_context && set_context(reinterpret_cast<HANDLE>(static_cast<intptr_t>(-4)))) return;
    SetAware set_aware =
        reinterpret_cast<SetAware>(reinterpret_cast<void*>(GetProcAddress(user32, "SetProcessDPIAware")));
    if (set_aware) set_aware();
}

static void wait_for_replay_writers(void) {
    replay_wait_writers();
}

// The first argument names the game folder unless it is an option ("--no-finish" and the
// like).
static int folder_given(int argc, char** argv) {
    return argc > 1 && argv && argv[1] && strncmp(argv[1], "--", 2) != 0;
}

static void app_choose_game_folder(int argc, char** argv) {
    const char* folder = folder_given(argc, argv) ? argv[1] : cfg_exe_path(port_settings.game_folder);
    snprintf(g_game_folder, sizeof g_game_folder, "%s", folder);
}

// The options the updater gives when it starts the program again: "--notes-shown" (it showed
// this version's patch notes: they count as seen, now and at later starts) and
// "--online-server <address>" (the lobby address of this run; never written to vexa.ini).
static void app_take_updater_options(int argc, char** argv) {
    for (int i = 1; i < argc && argv && argv[i]; i++) {
        if (strcmp(argv[i], "--notes-shown") == 0) {
            snprintf(port_settings.notes_seen, sizeof port_settings.notes_seen, "%s", lobby_version_text());
            cfg_save();
        } else if (strcmp(argv[i], "--online-server") == 0 && i + 1 < argc && argv[i + 1]) {
            const char* address = argv[++i];
            if (strlen(address) < sizeof port_settings.lobby_address)
                snprintf(port_settings.lobby_address, sizeof port_settings.lobby_address, "%s", address);
            else
                log_line("online: the lobby address given with --online-server is longer than %u characters: "
                         "the built-in one is used",
                         unsigned(sizeof port_settings.lobby_address - 1));
        }
    }
}

// The language question on the very first start; 0 when its window was closed.
static int app_ask_language(void) {
    if (port_settings.language_chosen) return 1;
    port_settings.japanese = 1;
    int answer = setup_ask_language();
    if (answer < 0) return 0;
    port_settings.language_chosen = 1;
    port_settings.japanese = answer == 0 ? 1 : 0;
    cfg_save();
    return 1;
}

// A text file beside the program read whole, with a terminating zero; null when it is
// missing, empty, too large or cannot be read whole. The caller frees it.
static char* read_text_beside_program(const char* relative) {
    char path[MAX_PATH + 1];
    if (!setup_path_beside_program(relative, path, sizeof path)) return nullptr;
    FILE* file = fopen(path, "rb");
    if (!file) return nullptr;
    char* text = nullptr;
    long size = -1;
    if (fseek(file, 0, SEEK_END) == 0) size = ftell(file);
    if (size > 0 && size <= PATCH_NOTES_FILE_MAX && fseek(file, 0, SEEK_SET) == 0) {
        text = static_cast<char*>(malloc((size_t)size + 1));
        if (text && fread(text, 1, (size_t)size, file) != (size_t)size) {
            free(text);
            text = nullptr;
        }
        if (text) text[size] = 0;
    }
    fclose(file);
    return text;
}

// The patch notes, once per version: they wait to be shown at the title screen.
static void app_take_patch_notes(void) {
    const char* version = lobby_version_text();
    if (!version[0] || !app_exe_has_name("VEXA+.exe") || strcmp(port_settings.notes_seen, version) == 0)
        return;
    snprintf(app_loop.notes_version, sizeof app_loop.notes_version, "%s", version);
    char* text = read_text_beside_program(port_settings.japanese ? "data\\ASSETS\\patch_notes_ja.txt"
                                                                 : "data\\ASSETS\\patch_notes.txt");
    app_loop.patch_notes_waiting = text ? menu_notes_select(text, port_settings.notes_seen) : 0;
    free(text);
    if (app_loop.patch_notes_waiting)
        log_line("menu: the patch notes of %s wait for the title screen", version);
    if (!app_loop.patch_notes_waiting) {
        snprintf(port_settings.notes_seen, sizeof port_settings.notes_seen, "%s", version);
        cfg_save();
    }
}

// The first-start window when the game's files are missing, else once the shortcut offer;
// then the patch notes. 0 when the import did not finish.
static int app_first_start_steps(void) {
    setup_move_old_install(g_game_folder);
    if (!setup_game_files_present(g_game_folder)) {
        if (!setup_first_start(g_game_folder, port_settings.japanese)) return 0;
        port_settings.shortcut_asked = 1;
        cfg_save();
    } else if (!port_settings.shortcut_asked && app_exe_has_name("VEXA+.exe")) {
        setup_offer_shortcut(port_settings.japanese);
        port_settings.shortcut_asked = 1;
        cfg_save();
    }
    app_take_patch_notes();
    return 1;
}

static void app_files_missing(void) {
    char text[700];
    snprintf(text, sizeof text,
             "The game's files were not found in\n%s\n\n(1ST_READ.BIN and the other files of the disc are "
             "expected there.)",
             g_game_folder);
    app_fatal_message(nullptr, text);
}

static void app_list_page_pictures(void) {
    tex_load_replacements(cfg_exe_path(port_settings.textures_folder), cfg_exe_path("texture_names.tsv"));
    replay_page_prefetch_pictures(tex_want_named_picture);
    lobbypage_want_faces(tex_want_named_picture);
    tex_named_pictures_start();
}

// What follows the frame loop, once however the run ended.
static void app_end_steps(void) {
    static int done;
    if (done) return;
    done = 1;
    host_stop_read_ahead();
    // Left running into the process's exit, the output thread can be inside Wine's sound
    // server driver as the process goes, and the exit then faults.
    snd_output_stop();
    crash_set_program_ended();
}

// Windows ending the session: the end of the run happens inside its message (see window.h).
static void app_end_session(void) {
    app_loop_end();
    app_end_steps();
    wait_for_replay_writers();
    log_flush();
}

// A run that ends before the game starts (the updater handed the work, the language question or
// the first start closed, the game's files missing): the port log is opened as the game's start
// opens it, so that the lines logged so far (why it ended) reach the file.
static int app_end_before_the_game(int code) {
    log_open(cfg_logs_path("port.log"));
    log_flush();
    return code;
}

int app_main(int argc, char** argv) {
    app_connect_base();
    app_connect_pages();
    crash_install_handlers();
    atexit(wait_for_replay_writers);
    app_set_dpi_awareness();
    cfg_load();
    wall_init();
    crash_set_report_path(cfg_logs_path("crash.log"));
    app_take_updater_options(argc, argv);
    if (setup_check_files_or_update(argc, argv)) return app_end_before_the_game(0);
    setup_remove_leftovers();
    app_choose_game_folder(argc, argv);
    if (!app_ask_language()) return app_end_before_the_game(0);
    if (!folder_given(argc, argv) && !app_first_start_steps()) return app_end_before_the_game(1);
    port_settings.english = port_settings.japanese ? 0 : 1;
    language_english = port_settings.english;
    lang_load_textures(g_game_folder);
    if (!host_prepare_game(g_game_folder)) {
        app_files_missing();
        return app_end_before_the_game(1);
    }
    log_line("Vexalon for PC, built " VEXA_VERSION_TEXT "; game files in %s; %s", g_game_folder,
             port_settings.japanese ? "Japanese" : "English");
    host_start(g_game_folder);
    app_list_page_pictures();
    static_assert(sizeof port_settings.training_table == sizeof training_kept.slots,
                  "the slots are kept whole");
    memcpy(training_kept.slots, port_settings.training_table, sizeof training_kept.slots);
    training_kept.present = port_settings.training_table_set;
    game_set_match_entry_hook(app_on_match_entry);

    app_session_end_hook = app_end_session;
    const int ran = app_frame_loop();

    app_end_steps();
    return ran ? 0 : 1;
}
