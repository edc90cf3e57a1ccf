// Drawing the menu ahead: the walk over the menu's pages, ways, rows and both languages, one
// step a loop pass while no menu is open, through the drawer the menus install.
#include "ui/ui_letters.h"
#include "ui/ui_list.h"
#include "base/cfg.h"
#include "base/log.h"

namespace {

// The pages in the order they are drawn ahead.
const int PAGES[16] = {0, 1, 2, 3, 4, 5, 6, 9, 10, 11, 12, 16, 7, 20, 21, 22};
const int LAST_ROUND = 3;

struct AheadWalk {
    UiMenuAheadHooks hooks;
    int hooked;
    int width, height; // the window the walk is for; 0 before any
    int stopped;
    uint32_t generation;     // at the walk's start
    uint32_t asked_at_round; // letters asked for when the round began
    int64_t started;         // the counter at the walk's start
    int page, way, row, language, round;
};

AheadWalk g_walk;

int ways_of(int page) {
    return page == 0 ? 5 : page == 7 ? 9 : 1;
}

double seconds_since(int64_t start) {
    return ui_letters_ms(ui_letters_clock() - start) / 1000.0;
}

// Moves to the next row, way, page and language: 0 when a round has just ended.
int advance(void) {
    AheadWalk& w = g_walk;
    int rows = w.hooks.rows ? w.hooks.rows(PAGES[w.page], w.way) : 1;
    if (rows < 1) rows = 1;
    if (++w.row < rows) return 1;
    w.row = 0;
    if (++w.way < ways_of(PAGES[w.page])) return 1;
    w.way = 0;
    if (++w.page < 16) return 1;
    w.page = 0;
    if (++w.language < 2) return 1;
    w.language = 0;
    return 0;
}

} // namespace

void ui_set_menu_ahead_hooks(const UiMenuAheadHooks* hooks) {
    g_walk.hooked = hooks != nullptr;
    g_walk.hooks = hooks ? *hooks : UiMenuAheadHooks{};
}

int ui_menu_letters_ahead(int width, int height) {
    AheadWalk& w = g_walk;
    if (!w.hooked || !w.hooks.draw) return 0;
    if (w.hooks.menu_open && w.hooks.menu_open()) return 0;
    if (width < 64 || height < 64) return 0;
    if (width != w.width || height != w.height) {
        w.width = width;
        w.height = height;
        w.stopped = 0;
        w.page = w.way = w.row = w.language = 0;
        w.round = 1;
        w.asked_at_round = ui_letters_requested();
        w.generation = ui_generation();
        w.started = ui_letters_clock();
    }
    if (w.stopped) return 0;
    if (ui_generation() != w.generation) {
        log_line("menu: its letters made ahead stopped, the letters' sheet was full");
        w.stopped = 1;
        return 0;
    }
    if (ui_letters_waiting() > 0) return 1;
    const int japanese =
        w.language == 0 ? (port_settings.japanese ? 1 : 0) : (port_settings.japanese ? 0 : 1);
    const int64_t before = ui_letters_clock();
    w.hooks.draw(PAGES[w.page], w.way, w.row, japanese, width, height);
    const double ms = seconds_since(before) * 1000.0;
    if (ms > 20.0)
        log_line("menu: drawing ahead page %d (way %d, row %d, %s) took %llu ms", PAGES[w.page], w.way, w.row,
                 japanese ? "Japanese" : "English", static_cast<unsigned long long>(ms));
    if (advance()) return 1;
    // A round is over.
    if (ui_letters_requested() == w.asked_at_round || w.round >= LAST_ROUND) {
        w.stopped = 1;
        log_line("menu: its letters made ahead for %d x %d, both languages (%.1f s, %d rounds)", width,
                 height, seconds_since(w.started), w.round);
        return 0;
    }
    w.round++;
    w.asked_at_round = ui_letters_requested();
    return 1;
}

void ui_menu_ahead_reset_for_tests(void) {
    const UiMenuAheadHooks hooks = g_walk.hooks;
    const int hooked = g_walk.hooked;
    g_walk = AheadWalk{};
    g_walk.hooks = hooks;
    g_walk.hooked = hooked;
}
