#pragma once
// The port's menus: what the rest of the program asks of them.

struct MenuMonitorRect {
    int left, top, right, bottom;
};

// Fills up to n monitor rectangles, the primary (top-left at 0, 0) first, at most 8 in all;
// returns the number of monitors listed.
int menu_list_monitors(MenuMonitorRect* rects, int n);
