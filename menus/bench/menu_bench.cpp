// The pause menu's costs: building and drawing its list (items, layout and every quad) over
// 1,000 forced redraws with its letters in the sheet, in English and in Japanese, on its first
// page and on the settings pages, the save-state slots and the card with their widest values,
// and the cost of a frame in which nothing changed; the list's vertices and commands; the 1 ms budget a
// frame gives the menu. The renderer's texture operations are stand-ins that copy every upload
// (as its staging copy would), so letters and caps have their boxes and the figures are the
// menu's and the toolkit's own; what the slowest redraw did (letters drawn, advances and
// kernings measured, caches emptied, letterings made, layouts, drawings made again). Then the
// main menu over the game's mode select, drawn every frame while its kind choice opens and
// closes (the tiles turning through their perspective).
#include <windows.h>
#include <stdio.h>
#include <string.h>
#include <algorithm>
#include <string>
#include <vector>

#include "draw/renderer.h"
#include "menus/menu.h"
#include "menus/menu_draw.h"
#include "menus/menu_game.h"
#include "menus/menu_main.h"
#include "menus/menu_state.h"
#include "records_views.h"
#include "base/bench/bench_smoke.h"
#include "runtime/gmem.h"
#include "runtime/gmem_places.h"
#include "shell/app_connect.h"
#include "base/cfg.h"
#include "ui/bench/bench_hooks.h"
#include "ui/ui_fonts.h"
#include "ui/ui_letters.h"
#include "ui/ui_list.h"
#include "game/training/tests/training_scene.h"

namespace {

const int W = 1920, H = 1080;
const double BUDGET_MS = 1.0;

// The forced redraws and unchanged frames a measure takes, and the wait past a page's opening
// fade (none in the smoke mode: its unchanged frames may then still move).
int redraws(void) {
    return bench_count(1000, 3);
}
DWORD fade_wait_ms(void) {
    return DWORD(bench_count(250, 0));
}

double ms_since(int64_t start) {
    return ui_letters_ms(ui_letters_clock() - start);
}

// The pages measured after the first: each opened on its first row with the settings that
// give its widest texts.
struct Page {
    const char* name;
    int page;
    void (*widest)(void);
};
const Page PAGES[] = {
    {"first page", MENU_PAGE_SETTINGS, [] {}},
    {"DISPLAY", MENU_PAGE_DISPLAY,
     [] {
         PortSettings& s = port_settings;
         s.borderless = 0;
         s.window_width = 2560, s.window_height = 1920;
         s.vsync = 1, s.fps_counter = 1, s.rank_panel = 1;
         snprintf(s.wallpaper, sizeof s.wallpaper, "%s", "A long wallpaper name of many words.png");
     }},
    {"SOUND", MENU_PAGE_SOUND,
     [] {
         PortSettings& s = port_settings;
         s.music = 10, s.sound_effects = 10, s.menu_sounds = 1, s.mono = 1;
     }},
    {"INPUT", MENU_PAGE_INPUT, [] {}},
    {"OPTIONS", MENU_PAGE_OPTIONS, [] {}},
    {"HELP", MENU_PAGE_HELP, [] {}},
    {"SAVE STATE slots", MENU_PAGE_STATE_SLOTS, [] { menu_state.save_mode = 1; }},
    {"update card", MENU_PAGE_CONFIRM, [] { menu_state.confirm_state = MENU_CONFIRM_UPDATE_FOUND; }},
};

// The pause menu over a training fight, on the page with the highlight on its first row, and its
// letters drawn into the sheet first.
void open_pause_menu(int japanese, const Page& page) {
    port_settings.japanese = japanese;
    training_scene(TRAINING_SCENE_FIGHT);
    menu_state = MenuState{};
    menu_open_pause();
    page.widest();
    if (page.page != MENU_PAGE_SETTINGS) menu_set_page(page.page, 0);
    for (int i = 0; i < 50; i++) {
        UiDrawList* list = menu_draw_frame(W, H);
        while (ui_letters_waiting() > 0)
            ui_letters_work();
        if (list && list->missing_letters == 0 && i > 20) break;
        menu_state.redraw = 1;
    }
    // Past the opening fade, so that an unchanged frame is one.
    Sleep(fade_wait_ms());
    menu_draw_frame(W, H);
}

// What a redraw did: the letters' work and the menu's layouts and second drawings.
struct Work {
    UiLetterCounts letters;
    uint64_t layouts, passes_again;
};

Work work_now(void) {
    return {ui_letter_counts(), menu_draw_state.layouts, menu_draw_state.passes_again};
}

Work work_since(const Work& a) {
    const Work b = work_now();
    return {{b.letters.letters_drawn - a.letters.letters_drawn,
             b.letters.advances_measured - a.letters.advances_measured,
             b.letters.kernings_measured - a.letters.kernings_measured,
             b.letters.caches_emptied - a.letters.caches_emptied,
             b.letters.letterings_made - a.letters.letterings_made},
            b.layouts - a.layouts,
            b.passes_again - a.passes_again};
}

void measure(const char* language, int japanese, const Page& page) {
    open_pause_menu(japanese, page);
    const int n = redraws();
    std::vector<double> times;
    times.reserve(n);
    double slowest = -1;
    Work slowest_work = {};
    for (int i = 0; i < n; i++) {
        menu_state.redraw = 1;
        const Work before = work_now();
        const int64_t start = ui_letters_clock();
        menu_build_items();
        menu_draw_frame(W, H);
        times.push_back(ms_since(start));
        if (times.back() > slowest) {
            slowest = times.back();
            slowest_work = work_since(before);
        }
    }
    const UiDrawList& list = menu_draw_state.list;
    Sleep(fade_wait_ms());
    menu_draw_frame(W, H); // the last redraw's own animations (the highlight) have ended
    std::vector<double> unchanged;
    for (int i = 0; i < n; i++) {
        const int64_t start = ui_letters_clock();
        menu_draw_frame(W, H);
        unchanged.push_back(ms_since(start));
    }
    // A lone slow redraw that did no more work than the median is the scheduler's, not the page's:
    // the count over budget tells the two apart.
    const long over = std::count_if(times.begin(), times.end(), [](double t) { return t > BUDGET_MS; });
    std::sort(times.begin(), times.end());
    std::sort(unchanged.begin(), unchanged.end());
    printf("pause menu, %s (%s, %d x %d): build and draw median %.3f ms, slowest %.3f ms over %d forced "
           "redraws (budget %.1f ms a frame, %ld over it); letters missing %d\n",
           page.name, language, W, H, times[times.size() / 2], times.back(), n, BUDGET_MS, over,
           list.missing_letters);
    const UiLetterCounts& l = slowest_work.letters;
    printf("pause menu, %s (%s): the slowest redraw drew %llu letters, measured %llu advances and %llu "
           "kernings, emptied %llu caches, made %llu letterings, laid the page out %llu times and drew it "
           "again %llu times\n",
           page.name, language, (unsigned long long)l.letters_drawn, (unsigned long long)l.advances_measured,
           (unsigned long long)l.kernings_measured, (unsigned long long)l.caches_emptied,
           (unsigned long long)l.letterings_made, (unsigned long long)slowest_work.layouts,
           (unsigned long long)slowest_work.passes_again);
    printf(
        "pause menu, %s (%s): unchanged frame median %.4f ms, slowest %.4f ms; %d vertices (%d quads) in %d "
        "commands\n",
        page.name, language, unchanged[unchanged.size() / 2], unchanged.back(), list.vertex_count,
        list.vertex_count / 6, list.command_count);
}

// The main menu over VERSUS at the window's size, its letters in the sheet first; each measured
// frame moves the kind choice (open for 60 frames, closed for 30), so that frames with turning,
// glowing and dimmed tiles are all among them.
void measure_main_menu(int japanese) {
    port_settings.japanese = japanese;
    menu_main_state = MenuMainState{};
    menu_game_hooks.mode_select_shown = [] { return 1; };
    paint_metrics.window_width = W, paint_metrics.window_height = H; // its 4:3 game picture
    paint_metrics.integer_scaling = 0;
    GameStateView* game = reinterpret_cast<GameStateView*>(menu_game_state());
    if (!game) return;
    game->play_mode = 2;
    game->team_mode = 1;
    menu_main_prepare();
    const int n = redraws();
    std::vector<double> times;
    int most = 0;
    for (int i = -50; i < n; i++) {
        const int16_t open = (i + 50) % 90 < 60;
        memcpy(game->screen + 2, &open, 2);
        const int64_t start = ui_letters_clock();
        menu_main_frame();
        const double ms = ms_since(start);
        while (ui_letters_waiting() > 0)
            ui_letters_work();
        if (i < 0) continue;
        times.push_back(ms);
        most = std::max(most, int(menu_main_state.list.vertex_count));
    }
    std::sort(times.begin(), times.end());
    printf(
        "main menu (%s, %d x %d): frame median %.3f ms, slowest %.3f ms over %d frames with the kind choice "
        "moving; at most %d vertices\n",
        japanese ? "Japanese" : "English", W, H, times[times.size() / 2], times.back(), n, most);
}

} // namespace

int main() {
    app_connect_layers(); // the lower libraries' calls upward (the HELP page's frame cells)
    app_connect_menu_game();
    const int fonts = bench_hooks::start();
    printf("faces: %ls, Japanese %ls (%d fonts from the built pack)\n", ui_menu_face_name(),
           ui_japanese_face_name(), fonts);
    for (const Page& page : PAGES) {
        measure("English", 0, page);
        measure("Japanese", 1, page);
    }
    if (gmem_reserve() == 1) {
        memset(gmem_base(), 0, GMEM_COMMITTED);
        gmem_set_game_state_ref();
        measure_main_menu(0);
        measure_main_menu(1);
    }
    return 0;
}
