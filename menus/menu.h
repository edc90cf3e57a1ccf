#pragma once
// The port's menus: what the rest of the program asks of them.

struct MenuMonitorRect {
    int left, top, right, bottom;
};

// Fills up to n monitor rectangles, the primary (top-left at 0, 0) first, at most 8 in all;
// returns the number of monitors listed.
int menu_list_monitors(MenuMonitorRect* rects, int n);

// The menu's and the report card's answers to the window's keys and characters, and their
// open states (main thread). Each *_key / *_char answers 1 when it took the key.
int menu_is_open(void);
int menu_field_active(void);
int menu_field_key(int key);
int report_card_is_open(void);
int report_card_key(int key);
int report_card_char(int character);
