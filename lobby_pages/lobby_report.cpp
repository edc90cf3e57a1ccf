// The report-an-issue form over the game.
#include "lobby_pages/lobby_report.h"

#include <string.h>

#include "lobby_pages/lobby_cards.h"
#include "lobby_pages/lobby_draw.h"
#include "lobby_pages/lobby_text.h"
#include "lobby_pages/lobby_widgets.h"
#include "ui/ui_canvas.h"
#include "ui/ui_list.h"
#include "ui/ui_picture.h"
#include "ui/ui_shapes.h"

namespace {

// Lays out and draws the report form from the view in lobbypage_frame. lobbypage_report_form
// measures the message, opens a card tall enough for it, then places the text box, the three
// option rows, the picture and the two buttons downwards from there. The text box gets its lines
// from lobbypage_report_lines, and both measure with piece_width at the size the text is drawn, so
// wrapping, caret and selection agree with the glyphs. Positions in the text are byte offsets, not
// characters. The static scratch buffers tie the code to one thread.
const int TEXT_BYTES = 3100; // the longest report text and its NUL

// The width at size 20 of text's bytes [start, end).
double piece_width(const char* text, int start, int end) {
    // The measuring call takes a NUL-terminated string, so the range is copied out first. The
    // buffer is overwritten by the next call.
    static char piece[TEXT_BYTES];
    int n = end - start;
    if (n > TEXT_BYTES - 1) n = TEXT_BYTES - 1;
    memcpy(piece, text + start, (size_t)n);
    piece[n] = 0;
    return lobbypage_text_width(piece, 20, UI_STYLE_REGULAR, 0);
}

// Steps back one byte, then on over UTF-8 continuation bytes (10xxxxxx) to the byte that begins
// the code point. In "a\xC3\xA9", 3 goes to 2, a continuation byte, and then to 1. The caller must
// pass an offset above 0, since the first step is taken unchecked.
int previous_code_point(const char* text, int at) {
    do
        at--;
    while (at > 0 && ((unsigned char)text[at] & 0xC0) == 0x80);
    return at;
}

void text_at(const UiCanvas* c, double size, const char* text, double x, double y, uint32_t colour,
             uint32_t alpha, int align) {
    lobbypage_text_on(c, size, UI_STYLE_REGULAR, text, x, y, colour, alpha, align, UI_SHADOW_DARK, 0);
}

void option_row(const UiCanvas* c, double x, double y, const char* label, int value, int kind) {
    // A negative value means there is nothing to attach: the row reads "None", is dimmed, has no
    // arrows and shows no highlight even when the selection stands on it. 0 reads "No", and above
    // 0 "Yes".
    const int available = value >= 0;
    const int selected = available && lobbypage_is_selected(kind, 0);
    if (selected) {
        lobbypage_selected_row(c, kind, x, y, 418, 36, 0); // the highlight, with its gem
    } else {
        ui_row_box(c, x, y, 418, 36, 0);
    }
    lobbypage_restore_clip();
    const uint32_t colour = selected ? LOBBY_WHITE : available ? LOBBY_WARM_WHITE : LOBBY_DIM;
    const uint32_t alpha = available ? 255 : 166;
    text_at(c, 19, lobbypage_tr(label), x + 18, y + 18, colour, alpha, UI_ALIGN_LEFT);
    const char* shown = value > 0 ? "Yes" : value == 0 ? "No" : "None";
    text_at(c, 19, lobbypage_tr(shown), x + 351, y + 18, colour, alpha, UI_ALIGN_CENTRE);
    if (!available) return;
    const uint32_t arrows = selected ? LOBBY_WHITE : LOBBY_AMBER;
    ui_chevron(c, x + 304, y + 18, 12, 2, 1, arrows, 255);
    ui_chevron(c, x + 398, y + 18, 12, 2, 0, arrows, 255);
    lobbypage_restore_clip();
}

} // namespace

// Fills each line greedily, piece by piece. The lines cover the text without gaps: each start is
// the previous start plus its length. If only "ab" of "ab cd" fits, the lines are (0, 3) and (3,
// 2), the first holding its space. The text box relies on this to map a byte offset to a line.
int lobbypage_report_lines(const char* text, double width, int32_t* starts, int32_t* lengths, int max_lines) {
    text = lobbypage_str(text);
    const int length = (int)strlen(text);
    int count = 0, pos = 0;
    while (pos < length && count < max_lines) {
        const int start = pos;
        int end = start, p = start, first = 1;
        while (p < length && text[p] != '\n') {
            int next = lobbypage_next_break(text, p);
            if (next <= p) next = p + 1; // a space of its own
            // The first piece is accepted unmeasured, so a line gets some text even when a word is
            // too wide; the cut-back loop below then shortens it.
            if (!first && piece_width(text, start, next) > width) break;
            first = 0;
            end = p = next;
            // end stays before the space while p moves past it. If the next piece doesn't fit, the
            // space is not measured as part of this line, but it counts in the width once a
            // further piece follows it.
            if (p < length && text[p] == ' ') p++;
        }
        // A single word wider than the line: cut back a code point at a time.
        while (end > start && previous_code_point(text, end) > start && piece_width(text, start, end) > width)
            end = previous_code_point(text, end);
        int n = end - start;
        // The separator belongs to the line it ends, so the next line starts on the following
        // text. An empty line has end equal to start and becomes a line of length 1 holding its
        // newline.
        if (end < length && (text[end] == ' ' || text[end] == '\n')) n++;
        if (n == 0) n = 1; // never stand still
        starts[count] = start;
        lengths[count] = n;
        count++;
        pos = start + n;
    }
    return count;
}

void lobbypage_report_text_box(const UiCanvas* c, double x, double y, double w) {
    const LobbyPageView* v = lobbypage_frame.view;
    const double s = c->scale;
    if (lobbypage_is_selected(LOBBY_REPORT_TEXT, 0)) {
        ui_button_box(c, x, y, w, 130, 0);
        // The dark field is inset by 2 units so that the button box drawn beneath shows as a frame
        // around it.
        ui_rounded_box(c->list, lobbypage_px(*c, x + 2), lobbypage_py(*c, y + 2), lobbypage_px(*c, x + w - 2),
                       lobbypage_py(*c, y + 128), 2 * s, ui_rgba(LOBBY_INK, 217), ui_rgba(LOBBY_INK, 217), 0);
    } else {
        ui_rounded_box(c->list, lobbypage_px(*c, x), lobbypage_py(*c, y), lobbypage_px(*c, x + w),
                       lobbypage_py(*c, y + 130), 3 * s, ui_rgba(LOBBY_INK, 217), ui_rgba(LOBBY_INK, 217), 0);
        ui_rounded_outline(c->list, lobbypage_px(*c, x), lobbypage_py(*c, y), lobbypage_px(*c, x + w),
                           lobbypage_py(*c, y + 130), 3 * s, s, ui_rgba(LOBBY_AMBER, 87));
    }
    lobbypage_restore_clip();
    const char* text = lobbypage_str(v->report_text);
    const int length = (int)strlen(text);
    static int32_t starts[LOBBY_REPORT_LINES], lengths[LOBBY_REPORT_LINES];
    // 16 units of padding on each side give the wrapping width: a box 608 wide wraps at 576.
    const int count = lobbypage_report_lines(text, w - 32, starts, lengths, LOBBY_REPORT_LINES);
    // The view's offsets are brought into the text, since they are used below to index and measure
    // it.
    auto clamp = [&](int at) { return at < 0 ? 0 : at > length ? length : at; };
    const int cursor = clamp(v->cursor);
    int sel_a = clamp(v->selection_start), sel_b = clamp(v->selection_end);
    // A selection may arrive with its start after its end; from here on sel_a is the lower offset.
    if (sel_a > sel_b) {
        const int t = sel_a;
        sel_a = sel_b;
        sel_b = t;
    }
    const int typing = v->typing;
    // Empty text has no lines, so the loop below would draw no caret. This one stands where the
    // first line's would: centred on y + 27 and reaching 11 units up and down.
    if (count == 0) {
        if (typing)
            ui_fill_rect(c->list, lobbypage_px(*c, x + 16), lobbypage_py(*c, y + 16),
                         lobbypage_px(*c, x + 18), lobbypage_py(*c, y + 38), ui_rgba(LOBBY_GOLD, 255));
        return;
    }
    // The starts ascend, so the last one not after the cursor wins. A cursor exactly on a line
    // boundary belongs to the later line.
    int cursor_line = 0;
    for (int i = 0; i < count; i++)
        if (starts[i] <= cursor) cursor_line = i;
    int first = count > 4 ? count - 4 : 0;
    if (typing && cursor_line < first) first = cursor_line;
    static char line[TEXT_BYTES];
    for (int i = first; i < count && i < first + 4; i++) {
        int n = lengths[i];
        const int start = starts[i];
        // The ending space or newline is left out of the drawn text, and through n also out of the
        // selection and caret positions below.
        if (n > 0 && (text[start + n - 1] == ' ' || text[start + n - 1] == '\n')) n--;
        memcpy(line, text + start, (size_t)n);
        line[n] = 0;
        const double ty = y + 27 + 26 * (i - first);
        const double tx = x + 16;
        text_at(c, 20, line, tx, ty, LOBBY_WHITE, 255, UI_ALIGN_LEFT);
        if (!typing) continue;
        if (sel_b > sel_a) {
            // The part of the selection on this line. Lines it doesn't touch come out with b <= a
            // and are skipped.
            const int a = sel_a > start ? sel_a : start, b = sel_b < start + n ? sel_b : start + n;
            if (b <= a) continue;
            const double x0 = tx + piece_width(text, start, a), x1 = tx + piece_width(text, start, b);
            ui_fill_rect(c->list, lobbypage_px(*c, x0), lobbypage_py(*c, ty - 12), lobbypage_px(*c, x1),
                         lobbypage_py(*c, ty + 12), ui_rgba(LOBBY_GOLD, 255));
            // The gold bar has just covered the white text, so the selected bytes are drawn again
            // on top of it in dark ink. x0 is measured from the line's start, which puts them over
            // the same glyphs.
            memcpy(line, text + a, (size_t)(b - a));
            line[b - a] = 0;
            lobbypage_text_on(c, 20, UI_STYLE_REGULAR, line, x0, ty, LOBBY_INK, 255, UI_ALIGN_LEFT,
                              UI_SHADOW_NONE, 0);
        } else if (i == cursor_line) {
            // A cursor past the dropped space or newline is shown at the end of the visible text.
            // This branch is reached only without a selection, so caret and selection bar are not
            // shown together.
            const int upto = cursor < start + n ? cursor : start + n;
            const double cx = tx + piece_width(text, start, upto);
            ui_fill_rect(c->list, lobbypage_px(*c, cx), lobbypage_py(*c, ty - 11), lobbypage_px(*c, cx + 2),
                         lobbypage_py(*c, ty + 11), ui_rgba(LOBBY_GOLD, 255));
        }
    }
}

void lobbypage_report_form(void) {
    const LobbyPageView* v = lobbypage_frame.view;
    const char* message = lobbypage_str(v->report_message); // translated by the card
    LobbyCardCanvas card;
    // The message's height is measured on the page canvas before the card is placed.
    const double message_h =
        message[0] ? lobbypage_wrap_text(&lobbypage_frame.canvas, message, 16, 0, 0, 580, 0) + 12 : 0;
    lobbypage_card_frame(&card, 640, message_h + 424, "Report an issue", 0);
    const UiCanvas* c = &card.canvas;
    if (message[0])
        lobbypage_wrap_text(c, message, 16, v->message_is_error ? LOBBY_RED : LOBBY_GOLD, card.y, 580, 1);
    const double box_top = card.y + message_h;
    lobbypage_report_text_box(c, card.left + 16, box_top, 608);
    static const int32_t all_on[3] = {1, 1, 1};
    // Without options from the view, all three rows read "Yes".
    const int32_t* options = v->report_options ? v->report_options : all_on;
    static const char* const labels[3] = {"Screenshot", "Last Match's Replay", "Game Log"};
    // The box is 130 high, which leaves 18 units before the rows.
    const double rows_top = box_top + 148;
    for (int i = 0; i < 3; i++)
        option_row(c, card.left + 16, rows_top + 44 * i, labels[i], options[i], LOBBY_REPORT_SCREENSHOT + i);
    const double tx = card.left + card.width - 16 - 176, ty = rows_top;
    const double s = c->scale;
    if (v->report_picture)
        ui_draw_picture(c->list, v->report_picture, lobbypage_px(*c, tx), lobbypage_py(*c, ty),
                        lobbypage_px(*c, tx + 176), lobbypage_py(*c, ty + 132), ui_rgba(0xCCCCCC, 255), 0);
    else
        ui_fill_rect(c->list, lobbypage_px(*c, tx), lobbypage_py(*c, ty), lobbypage_px(*c, tx + 176),
                     lobbypage_py(*c, ty + 132), ui_rgba(LOBBY_INK, 217));
    // The picture is darkened when the screenshot is switched off (0), but not when there is none
    // (negative).
    if (options[0] == 0)
        ui_fill_rect(c->list, lobbypage_px(*c, tx), lobbypage_py(*c, ty), lobbypage_px(*c, tx + 176),
                     lobbypage_py(*c, ty + 132), ui_rgba(0, 170));
    ui_rounded_outline(c->list, lobbypage_px(*c, tx), lobbypage_py(*c, ty), lobbypage_px(*c, tx + 176),
                       lobbypage_py(*c, ty + 132), 3 * s, s, ui_rgba(LOBBY_AMBER, 87));
    lobbypage_restore_clip();
    // The picture is 132 high, so the buttons start 16 units below it. Their x is fixed, whereas
    // the parts above are placed from card.left.
    const double by = rows_top + 148;
    lobbypage_button(c, 553, by, 150, 44, 21, "Send", lobbypage_is_selected(LOBBY_REPORT_SEND, 0), 0);
    lobbypage_button(c, 737, by, 150, 44, 21, "Cancel", lobbypage_is_selected(LOBBY_REPORT_CANCEL, 0), 0);
}
