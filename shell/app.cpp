// The program's main routine: start-up in its fixed order, the run, shutdown.
#include "shell/app.h"

#include <windows.h>
#include <stdio.h>
#include <string.h>

#include "draw/texh.h"
#include "game/flow/flow.h"
#include "shell/cfg.h"
#include "shell/crash.h"
#include "shell/log.h"
#include "version.h"

FrameCounters app_counters;
uint32_t port_rules = RULES_ORDINARY;
int32_t language_english = 1;

void app_reapply_language(void) {
    flow_set_fighter_names_language(language_english);
    texh_exchange_language(language_english);
}

// The folder of the game's disc files for this run (main thread).
static char g_game_folder[600];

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

// The first argument unless it begins with "--", else the settings' game folder beside the
// program.
static void app_choose_game_folder(int argc, char** argv) {
    const char* folder = argc > 1 && argv && argv[1] && strncmp(argv[1], "--", 2) != 0
                             ? argv[1]
                             : cfg_exe_path(port_settings.game_folder);
    snprintf(g_game_folder, sizeof g_game_folder, "%s", folder);
}

int app_main(int argc, char** argv) {
    crash_install_handlers();
    app_set_dpi_awareness();
    cfg_load();
    crash_set_report_path(cfg_logs_path("crash.log"));
    app_choose_game_folder(argc, argv);
    port_settings.english = port_settings.japanese ? 0 : 1;
    language_english = port_settings.english;
    log_open(cfg_logs_path("port.log"));
    log_line("Vexalon for PC, built " VEXA_VERSION_TEXT "; game files in %s; %s", g_game_folder,
             port_settings.japanese ? "Japanese" : "English");
    crash_set_program_ended();
    return 0;
}
