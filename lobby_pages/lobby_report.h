#pragma once
// The report-an-issue form: the popup the menus' report card is drawn with (LOBBY_CARD_REPORT over the
// game), its multi-line text box and the box's line layout. Design units of the popup's
// canvas. Main thread, inside lobbypage_draw.
#include <stdint.h>

struct UiCanvas;

enum { LOBBY_REPORT_LINES = 64 };

// The report form's items (each with index 0).
enum {
    LOBBY_REPORT_TEXT = 145,
    LOBBY_REPORT_SCREENSHOT = 146,
    LOBBY_REPORT_REPLAY = 147,
    LOBBY_REPORT_LOG = 148,
    LOBBY_REPORT_SEND = 149,
    LOBBY_REPORT_CANCEL = 150,
};

// Draws the popup from the frame's view.
void lobbypage_report_form(void);
// Draws the open report card (menus/report_card.h) into the menu's draw list.
void report_card_draw(void);
// Draws the text box at (x, y), width wide and 130 high, on canvas.
void lobbypage_report_text_box(const UiCanvas* canvas, double x, double y, double width);
// Lays text out in lines at most width wide at size 20: each line's start and length in bytes
// (the length holds the space or newline that ends it). Words wider than a line are split at
// code points. At most max_lines are laid out; the count.
int lobbypage_report_lines(const char* text, double width, int32_t* starts, int32_t* lengths, int max_lines);
