#pragma once
// The report card's state, read by its drawing and by tests. The card's entry points are in
// menus/menu.h; what it sends is menus/report.h. Main thread.
#include <stdint.h>

#include "ui/ui_field.h"

enum {
    REPORT_TEXT_BYTES = 3098,
    REPORT_TEXT_CODE_POINTS = 1000,
    REPORT_STATUS_SIZE = 200,
    REPORT_WHERE_SIZE = 48,
};

// ReportCard.row.
enum {
    REPORT_ROW_TEXT,
    REPORT_ROW_SCREENSHOT,
    REPORT_ROW_REPLAY,
    REPORT_ROW_LOG,
    REPORT_ROW_SEND,
    REPORT_ROW_CLOSE
};

struct ReportCard {
    int32_t open;
    int32_t row;
    int32_t attach[3]; // screenshot, replay, log: 1 included, 0 left out, -1 not available
    char text[REPORT_TEXT_BYTES + 1];
    UiTextCursor cursor;
    int32_t focused, sending;
    uint64_t close_time; // 0, or when the card closes after a successful send
    char status[REPORT_STATUS_SIZE];
    int32_t status_is_error;
    char where[REPORT_WHERE_SIZE];
    uint32_t prev_buttons;
    int32_t pad_prompts; // the last new presses came only from a controller
    int32_t thumbnail;   // UiPicture, 0 none
    int32_t lead_byte;   // a held lead byte of a two-byte ANSI character, 0 none
};
extern ReportCard report_card;

// Sets the text (cut to the card's limits, on a code point) and the row; the frame loop's test
// presets.
void report_card_set_text(const char* text, int row);
// Places the cursor and the selection's other end (clamped) and focuses the text field.
void report_card_set_cursor(int cursor, int anchor);
// Sends as the Send button does.
void report_card_send_now(void);
// Checks the text and starts the send; an empty or all-space text is refused.
void report_card_send(void);
// Moves among the rows: up (-1) or down (+1), skipping unavailable attachments.
void report_card_move(int direction);
// Closes the card: the thumbnail freed, the screenshot work dropped; a send goes on.
void report_card_close(void);
// Forgets the card (tests).
void report_card_reset_for_tests(void);
