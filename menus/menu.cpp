// The monitor list of the menus' display settings.
#include "menus/menu.h"

#include <windows.h>
#include <stdint.h>
#include <string.h>

namespace {

struct MonitorList {
    MenuMonitorRect rects[MENU_MONITORS_MAX];
    int count;
};

BOOL CALLBACK add_monitor(HMONITOR, HDC, LPRECT rect, LPARAM data) {
    MonitorList* list = reinterpret_cast<MonitorList*>(data);
    if (list->count >= MENU_MONITORS_MAX) return FALSE;
    list->rects[list->count++] = {static_cast<int>(rect->left), static_cast<int>(rect->top),
                                  static_cast<int>(rect->right), static_cast<int>(rect->bottom)};
    return list->count < MENU_MONITORS_MAX;
}

} // namespace

void menu_put_primary_first(MenuMonitorRect* rects, int count) {
    for (int i = 1; i < count; i++) {
        if (rects[i].left != 0 || rects[i].top != 0) continue;
        const MenuMonitorRect first = rects[0];
        rects[0] = rects[i];
        rects[i] = first;
    }
}

int menu_list_monitors(MenuMonitorRect* rects, int n) {
    if (!rects || n <= 0) return 0;
    // Asked for several times a drawing of the display page; the system's answer (slow under
    // some systems) is taken again at most once a second.
    static MonitorList list;
    static uint64_t listed_at;
    const uint64_t now = GetTickCount64();
    if (!listed_at || now - listed_at >= 1000) {
        list = MonitorList{};
        EnumDisplayMonitors(nullptr, nullptr, add_monitor, reinterpret_cast<LPARAM>(&list));
        menu_put_primary_first(list.rects, list.count);
        listed_at = now;
    }
    int filled = list.count < n ? list.count : n;
    memcpy(rects, list.rects, static_cast<size_t>(filled) * sizeof rects[0]);
    return filled;
}
