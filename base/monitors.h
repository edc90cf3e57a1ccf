#pragma once
// The monitors' rectangles, as the menus list them and the settings and the window read them.
enum { MENU_MONITORS_MAX = 8 };

struct MenuMonitorRect {
    int left, top, right, bottom;
};
