#pragma once
// The port's menus: what the rest of the program asks of them.

enum { MENU_MONITORS_MAX = 8 };

struct MenuMonitorRect {
    int left, top, right, bottom;
};

// Fills up to n monitor rectangles (desktop coordinates), the primary (top-left at 0, 0)
// first, the others in the system's order; at most MENU_MONITORS_MAX are looked at. Returns
// the number of rectangles filled.
int menu_list_monitors(MenuMonitorRect* rects, int n);

// Moves the first rectangle whose top-left is (0, 0) to the front, keeping the others' order.
void menu_put_primary_first(MenuMonitorRect* rects, int count);
