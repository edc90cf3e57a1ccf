// The game program's start-up and loop for the start-up tests. The start check and the
// housekeeping are the program's own; the stand-ins of the later subsystems answer as
// "app_host.txt" in the working folder says (one "key = value" a line):
//   language = N        the language question's answer (negative: its window closed)
//   first_start = 1     the first-start import finished
//   mode = A.B.C        the game's first three mode bytes, set on every game frame
//   quit_after = N      the window is closed after N game frames
//   no_renderer = 1     the renderer cannot start on the window
// Every stand-in's call and every fatal message (its line ends shown as '|') go to
// "trace.txt" there, one a line.
#include <windows.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "draw/renderer.h"
#include "game/flow/flow_interim.h"
#include "lobby_pages/lobby_pages_interim.h"
#include "menus/menu_interim.h"
#include "runtime/game.h"
#include "runtime/records.h"
#include "setup/setup_interim.h"
#include "shell/app.h"
#include "shell/window.h"

static FILE* g_trace;
static int g_mode_set;
static uint8_t g_mode[3];
static int g_quit_after;
static int g_frames;

static void trace(const char* call) {
    if (!g_trace) return;
    fprintf(g_trace, "%s\n", call);
    fflush(g_trace);
}

static void fatal(void*, const char* text) {
    if (!g_trace) return;
    fputs("fatal: ", g_trace);
    for (const char* p = text; *p; p++)
        fputc(*p == '\n' ? '|' : *p, g_trace);
    fputc('\n', g_trace);
    fflush(g_trace);
}

static void game_task(void) {
    g_frames++;
    if (g_mode_set) memcpy(game_state()->mode, g_mode, sizeof g_mode);
    if (g_quit_after && g_frames == g_quit_after) PostMessageA(app_window.window, WM_CLOSE, 0, 0);
}

static int cannot_start(void*) {
    return 0;
}
static const RendererOps NO_RENDERER = {"Vulkan", cannot_start, nullptr, nullptr, nullptr,
                                        nullptr,  nullptr,      nullptr, nullptr, nullptr,
                                        nullptr,  nullptr,      nullptr, nullptr, nullptr};

static void read_scenario(void) {
    FILE* file = fopen("app_host.txt", "r");
    if (!file) return;
    char line[200];
    while (fgets(line, sizeof line, file)) {
        char key[64];
        int a = 0, b = 0, c = 0;
        if (sscanf(line, " %63[a-z_] = %d.%d.%d", key, &a, &b, &c) < 2) continue;
        if (!strcmp(key, "language")) setup_interim.language_answer = a;
        if (!strcmp(key, "first_start")) setup_interim.first_start_answer = a;
        if (!strcmp(key, "quit_after")) g_quit_after = a;
        if (!strcmp(key, "no_renderer") && a) paint_backend = &NO_RENDERER;
        if (!strcmp(key, "mode")) {
            g_mode_set = 1;
            g_mode[0] = (uint8_t)a;
            g_mode[1] = (uint8_t)b;
            g_mode[2] = (uint8_t)c;
        }
    }
    fclose(file);
}

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    g_trace = fopen("trace.txt", "w");
    read_scenario();
    setup_interim.trace = trace;
    lobby_pages_interim.trace = trace;
    // The attract task's stand-in runs the scenario's frames (the boot runs its own two steps
    // first); the game's own calls are not traced.
    flow_interim.attract = game_task;

    menu_loop_interim.trace = trace;
    app_fatal_message = fatal;
    return app_main(__argc, __argv);
}
