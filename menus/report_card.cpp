// The report card: F1's card for telling what went wrong, its text field, attachments and
// statuses; drawn through the lobby pages' report form over the game picture
// (report_card_draw, lobby_pages/lobby_report_card.cpp).
#include "menus/report_card.h"

#include <windows.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "menus/menu.h"
#include "menus/menu_draw.h"
#include "menus/menu_game.h"
#include "menus/menu_state.h"
#include "menus/menu_translate.h"
#include "menus/report.h"
#include "online/online_menu.h"
#include "base/cfg.h"
#include "base/log.h"
#include "ui/ui_picture.h"

// Holds one card's state, turns buttons, characters and keys into changes of it, and follows a
// report from the Send row to its result. report_card_open resets what belongs to one showing;
// report_card_frame then polls for the thumbnail, the upload's result and the buttons, while typed
// input comes in through report_card_char and report_card_key. They all work on this one global
// without a lock, so they belong on one thread. The text is left alone on opening and closing, so
// an unsent draft is there again the next time.
ReportCard report_card;

namespace {

// Stored as the previous buttons, this makes whatever is down at the next reading count as already
// held, so that reading yields no fresh press.
const uint32_t ALL_BUTTONS = 0xFFFFFFFFu;

void redraw(void) {
    menu_state.redraw = 1;
}

// Keeps a copy of the translated text, cut to 199 bytes and a terminator; error decides whether
// the next edit clears it.
void set_status(const char* english, int error) {
    snprintf(report_card.status, sizeof report_card.status, "%s", menu_translate(english));
    report_card.status_is_error = error;
    redraw();
}

// Runs after the text changed. An error goes away once the player reacts to it, while a plain
// status such as the sending one stays.
void edited(void) {
    if (report_card.status_is_error) {
        report_card.status[0] = 0;
        report_card.status_is_error = 0;
    }
    redraw();
}

// Hands back the field's own answer, which paste reads as its sign to stop at 0.
int insert_utf8(const char* utf8) {
    const int taken = ui_field_insert(&report_card.cursor, report_card.text, sizeof report_card.text, utf8,
                                      REPORT_TEXT_CODE_POINTS);
    edited();
    return taken;
}

// Bytes of the ANSI code page (one, or a lead and a trail byte) into the field.
void insert_ansi(const char* bytes, int n) {
    wchar_t wide[4];
    const int units = MultiByteToWideChar(CP_ACP, 0, bytes, n, wide, 4);
    if (units <= 0) return;
    // Four UTF-16 units need at most 12 bytes of UTF-8, so the 15 offered below plus the
    // terminator are enough.
    char utf8[16];
    const int m = WideCharToMultiByte(CP_UTF8, 0, wide, units, utf8, sizeof utf8 - 1, nullptr, nullptr);
    if (m <= 0) return;
    utf8[m] = 0;
    insert_utf8(utf8);
}

// The clipboard's text, one character at a time until the field refuses one: CR LF counts
// once, CR, LF and TAB become a space, other control codes are dropped, pairs stay whole.
void paste(void) {
    static wchar_t wide[1000];
    const int n = ui_clipboard_read_wide(wide, 1000);
    for (int i = 0; i < n; i++) {
        wchar_t c[2] = {wide[i], 0};
        int units = 1;
        // Steps over the LF but leaves CR in c[0], which the next line turns into the one space:
        // "a", CR, LF, "b" becomes "a b".
        if (c[0] == '\r' && i + 1 < n && wide[i + 1] == '\n') i++;
        if (c[0] == '\r' || c[0] == '\n' || c[0] == '\t') c[0] = ' ';
        if (c[0] < 32 || c[0] == 127) continue;
        // A high surrogate and the low one after it are converted in one call, since neither half
        // is a character by itself.
        if (c[0] >= 0xD800 && c[0] <= 0xDBFF && i + 1 < n && wide[i + 1] >= 0xDC00 && wide[i + 1] <= 0xDFFF) {
            c[1] = wide[++i];
            units = 2;
        }
        char utf8[8];
        const int m = WideCharToMultiByte(CP_UTF8, 0, c, units, utf8, sizeof utf8 - 1, nullptr, nullptr);
        if (m <= 0) continue;
        utf8[m] = 0;
        // Stopping at the first refusal keeps the pasted text a plain beginning of the clipboard;
        // going on could skip a character and still take later ones.
        if (!insert_utf8(utf8)) break;
    }
}

// Drops a waiting lead byte too, or it would join the first byte typed when the field is next
// entered.
void leave_field(void) {
    report_card.focused = 0;
    report_card.lead_byte = 0;
    redraw();
}

int has_text(const char* text) {
    for (; *text; text++)
        if (*text != ' ') return 1;
    return 0;
}

// Takes rows REPORT_ROW_SCREENSHOT to REPORT_ROW_LOG, 1 to 3, which map to attach[0] to attach[2].
// An unavailable one stays at -1, because negating it would turn it into 0 and make it look
// available.
void switch_attachment(int row) {
    int32_t& a = report_card.attach[row - 1];
    if (a < 0) return;
    a = !a;
    menu_play_sound(MENU_SOUND_CHANGE);
    redraw();
}

// Called each frame while sending is set; 0 means the upload is still running. Clearing sending is
// what ends the polling.
void send_result(void) {
    ReportCard& c = report_card;
    char reason[REPORT_REASON_SIZE] = "";
    const int result = report_send_result(reason, sizeof reason);
    if (result == 0) return;
    c.sending = 0;
    if (result > 0) {
        // The draft is dropped only on success; after a failure it stays, so the player can send
        // it again.
        c.text[0] = 0;
        c.cursor = UiTextCursor{0, 0};
        set_status("Sent. Thank you.", 0);
        c.close_time = menu_now_ms() + 1500;
        return;
    }
    menu_play_sound(MENU_SOUND_BACK);
    if (strcmp(reason, "too_many") == 0)
        set_status("Too many reports today. Please try again tomorrow.", 1);
    else if (strcmp(reason, "too_big") == 0)
        set_status("The report is too big to send.", 1);
    else
        set_status("The report could not be sent. Check your connection and try again.", 1);
}

void buttons(void) {
    ReportCard& c = report_card;
    uint32_t keys = 0, pads = 0;
    menu_raw_input(&keys, &pads);
    // With the field focused just the two lowest raw key bits pass, so the other four cannot act
    // on the card during typing. The controller's bits are not masked.
    keys &= c.focused ? 0x3u : 0x3Fu;
    const uint32_t key_buttons = menu_buttons_from_raw(keys), pad_buttons = menu_buttons_from_raw(pads);
    const uint32_t held = key_buttons | pad_buttons;
    const uint32_t fresh = held & ~c.prev_buttons;
    c.prev_buttons = held;
    if (!fresh) return;
    // True when no fresh button came from the keyboard; a button pressed on both at once counts as
    // the keyboard's.
    const int pad_only = !(key_buttons & fresh);
    if (pad_only != c.pad_prompts) {
        c.pad_prompts = pad_only;
        redraw();
    }
    // An action below may move the focus and with it the key mask. A key hidden until then would
    // look newly pressed at the next reading, so that reading is made to count as held.
    c.prev_buttons = ALL_BUTTONS;
    if (fresh & MENU_BACK) {
        menu_play_sound(MENU_SOUND_BACK);
        if (c.focused)
            leave_field();
        else
            report_card_close();
        return;
    }
    // Back was handled above, so the card can still be closed during a send while the other
    // buttons do nothing.
    if (c.sending) return;
    if (c.focused) {
        if (fresh & MENU_CONFIRM) {
            leave_field();
            report_card_send();
        } else if (fresh & (MENU_UP | MENU_DOWN)) {
            leave_field();
            report_card_move(fresh & MENU_UP ? -1 : 1);
        }
        return;
    }
    if (fresh & (MENU_UP | MENU_DOWN)) {
        report_card_move(fresh & MENU_UP ? -1 : 1);
    } else if (fresh & (MENU_LEFT | MENU_RIGHT)) {
        // Send and Close act as a pair side by side: left picks Send and right picks Close. On an
        // attachment row either direction flips the choice.
        if (c.row >= REPORT_ROW_SEND) {
            const int row = fresh & MENU_LEFT ? REPORT_ROW_SEND : REPORT_ROW_CLOSE;
            if (row != c.row) {
                c.row = row;
                menu_play_sound(MENU_SOUND_MOVE);
                redraw();
            }
        } else if (c.row >= REPORT_ROW_SCREENSHOT) {
            switch_attachment(c.row);
        }
    } else if (fresh & MENU_CONFIRM) {
        if (c.row == REPORT_ROW_TEXT) {
            c.focused = 1;
            menu_play_sound(MENU_SOUND_CONFIRM);
            redraw();
        } else if (c.row <= REPORT_ROW_LOG) {
            switch_attachment(c.row);
        } else if (c.row == REPORT_ROW_SEND) {
            report_card_send();
        } else {
            menu_play_sound(MENU_SOUND_BACK);
            report_card_close();
        }
    }
}

} // namespace

void report_card_open(uint32_t* picture, int width, int height, const char* place) {
    if (menu_loop_trace) menu_loop_trace("report_card_open");
    ReportCard& c = report_card;
    if (c.open) {
        // The caller gives the picture away in every case, so a second opening has to free it
        // here.
        free(picture);
        return;
    }
    c.open = 1;
    c.thumbnail = 0;
    // The picture passes to report_screenshot_prepare, which frees it even when it refuses, so it
    // must not be touched after this call.
    c.attach[0] = report_screenshot_prepare(picture, width, height) ? 1 : -1;
    c.attach[1] = report_has_replay() ? 1 : -1;
    c.attach[2] = log_file_path()[0] ? 1 : -1;
    c.row = REPORT_ROW_TEXT;
    c.focused = c.sending = 0;
    c.close_time = 0;
    c.status[0] = 0;
    c.status_is_error = 0;
    // The button that opened the card may still be down and must not act on its first row.
    c.prev_buttons = ALL_BUTTONS;
    c.lead_byte = 0;
    ui_field_end(&c.cursor, c.text);
    snprintf(c.where, sizeof c.where, "%s", place ? place : "");
    redraw();
    menu_play_sound(MENU_SOUND_CONFIRM);
    log_line("report: the card opened (%s)", c.where);
}

int report_card_is_open(void) {
    return report_card.open;
}

void report_card_frame(int read_input) {
    if (menu_loop_trace) menu_loop_trace("report_card_frame");
    ReportCard& c = report_card;
    if (!c.open) return;
    // Scaling runs in the background, so the picture is asked for each frame until it is there.
    // The handle from ui_picture_add belongs to the card until it closes.
    if (!c.thumbnail) {
        static uint32_t pixels[REPORT_THUMB_WIDTH * REPORT_THUMB_HEIGHT];
        if (report_thumbnail_take(pixels)) {
            c.thumbnail = ui_picture_add(REPORT_THUMB_WIDTH, REPORT_THUMB_HEIGHT, pixels);
            redraw();
        }
    }
    if (c.sending) send_result();
    if (c.close_time && menu_now_ms() >= c.close_time) {
        report_card_close();
        return;
    }
    // After a successful send the buttons are ignored until the card closes itself.
    if (read_input && !c.close_time) buttons();
}

int report_card_char(int code) {
    ReportCard& c = report_card;
    if (!c.open) return 0;
    // An open card swallows characters even when it does not use them, so they reach nothing
    // behind it.
    if (!c.focused || c.sending) return 1;
    // This comes before the other tests because a trail byte can look like something else: in
    // Shift-JIS 0x83 0x83 is one character, whose second byte would otherwise be held as a new
    // lead byte.
    if (c.lead_byte) {
        const char bytes[2] = {(char)c.lead_byte, (char)code};
        c.lead_byte = 0;
        insert_ansi(bytes, 2);
        return 1;
    }
    if (code == 27) {
        menu_play_sound(MENU_SOUND_BACK);
        leave_field();
        c.prev_buttons = ALL_BUTTONS; // the key's own press does not act on the card again
    } else if (code == 13) {
        leave_field();
        // The same key press also shows up in the raw buttons, where it could confirm a row a
        // second time.
        c.prev_buttons = ALL_BUTTONS;
        report_card_send();
    } else if (code > 127 && code < 256 && IsDBCSLeadByte((BYTE)code)) {
        c.lead_byte = code;
    } else if (code == 8) {
        ui_field_backspace(&c.cursor, c.text);
        edited();
    } else if (code < 32 || code == 127) {
        // Other control codes are not text.
    } else if (code < 256) {
        const char byte = (char)code;
        insert_ansi(&byte, 1);
    }
    return 1;
}

int report_card_key(int virtual_key) {
    ReportCard& c = report_card;
    if (!c.open || !c.focused || c.sending) return 0;
    static char before[sizeof c.text];
    // Comparing the whole text before and after tells an edit from a mere cursor move, so moving
    // the cursor does not clear an error.
    memcpy(before, c.text, sizeof before);
    const int used = ui_field_key(&c.cursor, c.text, virtual_key, UI_FIELD_COPY | UI_FIELD_PASTE);
    // 2 is the field's request to paste; the clipboard is read here so that its text goes through
    // the same filtering.
    if (used == 2) paste();
    if (used && memcmp(before, c.text, sizeof before) != 0) edited();
    if (used) redraw();
    return used != 0;
}

void report_card_set_text(const char* text, int row) {
    ReportCard& c = report_card;
    c.text[0] = 0;
    c.cursor = UiTextCursor{0, 0};
    // Cut on a code point within both limits.
    const char* s = text ? text : "";
    // at is the end of the last whole code point accepted. With 4-byte characters the byte limit
    // is met first: 774 take 3096 bytes, and the next would end at 3100, past 3098.
    size_t at = 0;
    int points = 0;
    while (s[at] && points < REPORT_TEXT_CODE_POINTS) {
        size_t next = at + 1;
        while (((unsigned char)s[next] & 0xC0) == 0x80)
            next++;
        if (next > REPORT_TEXT_BYTES) break;
        at = next;
        points++;
    }
    memcpy(c.text, s, at);
    c.text[at] = 0;
    ui_field_end(&c.cursor, c.text);
    c.row = row >= REPORT_ROW_TEXT && row <= REPORT_ROW_CLOSE ? row : REPORT_ROW_TEXT;
    redraw();
}

void report_card_set_cursor(int cursor, int anchor) {
    ReportCard& c = report_card;
    c.cursor = UiTextCursor{cursor, anchor};
    ui_field_clamp(&c.cursor, c.text);
    c.focused = 1;
    c.row = REPORT_ROW_TEXT;
    redraw();
}

void report_card_send_now(void) {
    report_card_send();
}

void report_card_send(void) {
    ReportCard& c = report_card;
    // The row goes back to the text, so confirming once more starts typing.
    if (!has_text(c.text)) {
        menu_play_sound(MENU_SOUND_BACK);
        c.row = REPORT_ROW_TEXT;
        set_status("Write what happened first.", 1);
        return;
    }
    menu_play_sound(MENU_SOUND_CONFIRM);
    // Compared with 1 because an unavailable attachment is -1, which would pass as true. If the
    // start fails, the failure arrives as a result at the next frame's poll.
    report_send_start(c.text, c.attach[0] == 1, c.attach[1] == 1, c.attach[2] == 1,
                      port_settings.japanese != 0, c.where);
    c.sending = 1;
    set_status("Sending...", 0);
}

void report_card_move(int direction) {
    ReportCard& c = report_card;
    const int step = direction < 0 ? -1 : 1;
    int row;
    // Send and Close count as one line: up from either leads to the log row, and down from either
    // stays put.
    if (step < 0)
        row = c.row >= REPORT_ROW_SEND ? REPORT_ROW_LOG : c.row - 1;
    else
        row = c.row >= REPORT_ROW_SEND ? c.row : c.row + 1;
    // With replay and log both at -1, up from Send tries 3, then 2, and lands on 1; with all three
    // unavailable it reaches the text row.
    while (row >= REPORT_ROW_SCREENSHOT && row <= REPORT_ROW_LOG && c.attach[row - 1] < 0)
        row += step;
    if (row < REPORT_ROW_TEXT) row = REPORT_ROW_TEXT;
    if (row == c.row) return;
    c.row = row;
    menu_play_sound(MENU_SOUND_MOVE);
    redraw();
}

// An upload in progress keeps its own copies and runs on. Its result is no longer asked for, since
// sending is cleared, and the next send discards it.
void report_card_close(void) {
    ReportCard& c = report_card;
    if (c.thumbnail) ui_picture_free(c.thumbnail);
    c.thumbnail = 0;
    report_screenshot_drop();
    c.open = 0;
    c.focused = 0;
    c.sending = 0;
    c.close_time = 0;
    c.lead_byte = 0;
    redraw();
}

void report_card_reset_for_tests(void) {
    // Waits for the upload first, so no send thread outlives the reset into the next test.
    report_send_wait();
    if (report_card.thumbnail) ui_picture_free(report_card.thumbnail);
    report_screenshot_drop();
    report_card = ReportCard{};
}
