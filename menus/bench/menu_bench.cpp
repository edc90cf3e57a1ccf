// The pause menu's costs: building and drawing its list (items, layout and every quad) over
// 1,000 forced redraws with its letters in the sheet, in English and in Japanese, and the cost
// of a frame in which nothing changed; the list's vertices and commands; the 1 ms budget a
// frame gives the menu. The renderer's texture operations are stand-ins that copy every upload
// (as its staging copy would), so letters and caps have their boxes and the figures are the
// menu's and the toolkit's own.
#include <windows.h>
#include <stdio.h>
#include <string.h>
#include <algorithm>
#include <string>
#include <vector>

#include "menus/menu.h"
#include "menus/menu_draw.h"
#include "menus/menu_state.h"
#include "replays/replays_interim.h"
#include "shell/app_connect.h"
#include "shell/cfg.h"
#include "ui/bench/bench_hooks.h"
#include "ui/ui_fonts.h"
#include "ui/ui_letters.h"
#include "ui/ui_list.h"

namespace {

const int W = 1920, H = 1080, REDRAWS = 1000;
const double BUDGET_MS = 1.0;

double ms_since(int64_t start) {
    return ui_letters_ms(ui_letters_clock() - start);
}

// The pause menu over a training fight, on page 0 with the highlight on its first row, and its
// letters drawn into the sheet first.
void open_pause_menu(int japanese) {
    port_settings.japanese = japanese;
    replays_interim.mode_active = 1;
    menu_state = MenuState{};
    menu_open_pause();
    for (int i = 0; i < 50; i++) {
        UiDrawList* list = menu_draw_frame(W, H);
        while (ui_letters_waiting() > 0)
            ui_letters_work();
        if (list && list->missing_letters == 0 && i > 20) break;
        menu_state.redraw = 1;
    }
    // Past the opening fade, so that an unchanged frame is one.
    Sleep(250);
    menu_draw_frame(W, H);
}

void measure(const char* language, int japanese) {
    open_pause_menu(japanese);
    std::vector<double> times;
    times.reserve(REDRAWS);
    for (int i = 0; i < REDRAWS; i++) {
        menu_state.redraw = 1;
        const int64_t start = ui_letters_clock();
        menu_build_items();
        menu_draw_frame(W, H);
        times.push_back(ms_since(start));
    }
    const UiDrawList& list = menu_draw_state.list;
    Sleep(250);
    menu_draw_frame(W, H); // the last redraw's own animations (the highlight) have ended
    std::vector<double> unchanged;
    for (int i = 0; i < REDRAWS; i++) {
        const int64_t start = ui_letters_clock();
        menu_draw_frame(W, H);
        unchanged.push_back(ms_since(start));
    }
    std::sort(times.begin(), times.end());
    std::sort(unchanged.begin(), unchanged.end());
    printf("pause menu (%s, %d x %d): build and draw median %.3f ms, slowest %.3f ms over %d forced redraws "
           "(budget %.1f ms a frame); letters missing %d\n",
           language, W, H, times[times.size() / 2], times.back(), REDRAWS, BUDGET_MS, list.missing_letters);
    printf("pause menu (%s): unchanged frame median %.4f ms, slowest %.4f ms; %d vertices (%d quads) in %d "
           "commands\n",
           language, unchanged[unchanged.size() / 2], unchanged.back(), list.vertex_count,
           list.vertex_count / 6, list.command_count);
}

} // namespace

int main() {
    app_connect_menu_game();
    const int fonts = bench_hooks::start();
    printf("faces: %ls, Japanese %ls (%d fonts from the built pack)\n", ui_menu_face_name(),
           ui_japanese_face_name(), fonts);
    measure("English", 0);
    measure("Japanese", 1);
    return 0;
}
