// The chat of an online set: the input box at the bottom of the game picture, the history of
// sent and received lines, the newest shown for four seconds and faded over the fifth, and the
// keys and characters the window procedure hands over. While the box is open (and until the
// keys are up after it) the controls leave the keyboard out of the players' buttons.
#include <math.h>
#include <stdio.h>
#include <string.h>
#include <windows.h>

#include "base/log.h"
#include "hud/hud.h"
#include "hud/hud_game.h"
#include "menus/menu.h"
#include "menus/report.h"
#include "online/netset.h"
#include "ui/ui_field.h"
#include "ui/ui_letters.h"
#include "ui/ui_list.h"
#include "ui/ui_shapes.h"

// Keeps the received and sent lines, the text being typed and the scroll position in one shared
// record, and draws them as a panel. hud_chat_panel first calls hud_chat_receive, which empties
// the incoming queue and clears the record when the set changes. The key and character functions
// edit the same record, and the next panel call notices through its redraw key. For drawing,
// stored lines are wrapped into pieces that refer to them by index and byte offsets, so the pieces
// are rebuilt at each redraw.
HudChatHistory hud_chat;

namespace {

enum {
    GOLD = 0xFFD200, // 0xRRGGBB, as the colours below
    TEXT = 0xF4ECDD,
    BOX = 0x0A0702,
    EDGE = 0xF2B11C,
    KEYPAD_ENTER = 269,
    // Both the size of the starts array in hud_chat_panel and the limit given to hud_wrap_text, so
    // that the wrap cannot write past the array.
    MOST_PIECES = 6,
};

// Arrival times and ages must come from this one clock. Ages are unsigned differences, so they
// stay right when the 32-bit count wraps.
uint32_t now_ms(void) {
    return hud_game_hooks.now_ms ? hud_game_hooks.now_ms() : GetTickCount();
}

int key_state(void) {
    return hud_game_hooks.keyboard_hold_back ? hud_game_hooks.keyboard_hold_back() : 0;
}
void set_key_state(int state) {
    if (hud_game_hooks.set_keyboard_hold_back) hud_game_hooks.set_keyboard_hold_back(state);
}

int playing(void) {
    return netset_is_playing();
}

// The typed text and its cursor stay, so a draft is there again when the box reopens. State 2
// follows the state 1 set on opening.
void close_box(void) {
    hud_chat.typing = 0;
    set_key_state(2);
}

// The name of side 1 or 2 from the set's score record (empty without one).
void side_name(int other, char out[16]) {
    // Set first, so that the early returns below leave a valid empty string.
    out[0] = 0;
    NetScoreInfo r{};
    if (!netset_score_info(&r)) return;
    int side = r.own_side;
    if (side != 1 && side != 2) return;
    // Swaps the sides: 3 - 1 is 2 and 3 - 2 is 1.
    if (other) side = 3 - side;
    memcpy(out, r.names[side - 1], 15);
    out[15] = 0;
}

// Copies at most most bytes of text, never ending inside a UTF-8 sequence.
void copy_cut(char* out, const char* text, int most) {
    int n = 0;
    while (text && text[n] && n < most)
        n++;
    // If the first byte left out is a continuation byte, the cut fell inside a character, so it
    // moves back to that character's lead byte. With 99 letters, a two-byte character and a limit
    // of 100, n goes from 100 to 99 and the whole character is dropped. out needs room for most +
    // 1 bytes.
    if (text && text[n])
        while (n > 0 && (uint8_t(text[n]) & 0xC0) == 0x80)
            n--;
    if (n > 0) memcpy(out, text, size_t(n));
    out[n] = 0;
}

// The width of bytes [start, end) of text in font (capitals unless hud_keep_case).
double piece_width(UiFont font, const char* text, int start, int end) {
    char piece[HUD_CHAT_TEXT];
    int n = end - start;
    // Clamped at both ends to fit the buffer; a reversed range measures as empty text.
    if (n > HUD_CHAT_TEXT - 1) n = HUD_CHAT_TEXT - 1;
    if (n < 0) n = 0;
    memcpy(piece, text + start, size_t(n));
    piece[n] = 0;
    wchar_t wide[HUD_CHAT_TEXT + 1];
    const int count = hud_text_wide(piece, wide, HUD_CHAT_TEXT);
    return ui_text_advance(font, wide, count);
}

int next_code_point(const char* text, int at) {
    // Steps unconditionally, so at must not be the terminator already. After the last character
    // the result is the terminator's index.
    at++;
    while (text[at] && (uint8_t(text[at]) & 0xC0) == 0x80)
        at++;
    return at;
}

double text_width(UiFont font, const char* text) {
    wchar_t wide[128];
    const int n = hud_text_wide(text, wide, 127);
    return ui_text_advance(font, wide, n);
}

// Draws text in hud_font with its top centred in the row, in rgb at hud_alpha with a shadow.
void draw_text(UiDrawList* list, double x, double top, double bottom, const char* text, uint32_t rgb,
               int shadow) {
    // The 2 extra pixels keep the rounded box at least as wide as the text.
    const UiRect r{int32_t(lround(x)), int32_t(lround(top)),
                   int32_t(lround(x + text_width(hud_font, text) + 2)), int32_t(lround(bottom))};
    hud_draw_text(list, &r, text, hud_swap_rb(rgb), 0, shadow);
}

} // namespace

// The fade is linear and meets both ends: 255 at 4000 ms, 127 at 4500, 0 at 5000. Integer division
// already gives 0 from 4997 ms, which is when the panel stops counting the line as visible.
int hud_chat_line_alpha(uint32_t age) {
    if (age <= 4000) return 255;
    if (age >= 5000) return 0;
    return int((1275000 - 255 * int64_t(age)) / 1000);
}

void hud_chat_add_line(const char* sender, const char* text) {
    HudChatHistory& h = hud_chat;
    if (h.count >= HUD_CHAT_LINES) {
        // A full history drops its oldest line. The ranges overlap, hence memmove; the new line
        // then takes the last place.
        memmove(&h.lines[0], &h.lines[1], sizeof h.lines[0] * size_t(HUD_CHAT_LINES - 1));
        h.count = HUD_CHAT_LINES - 1;
    }
    HudChatLine& line = h.lines[h.count++];
    // Null becomes an empty string, and both copies are cut on a character boundary.
    copy_cut(line.sender, sender ? sender : "", 15);
    copy_cut(line.text, text ? text : "", 100);
    line.arrival = now_ms();
    log_line("online: chat: %s: %s", line.sender, line.text);
}

void hud_chat_receive(void) {
    HudChatHistory& h = hud_chat;
    const int identity = playing();
    // The value from netset_is_playing also serves as the identity of the set, so any change of
    // it, to 0 included, discards lines, draft and scroll position.
    if (identity != h.identity) {
        h.typing = 0;
        h.count = 0;
        h.scroll = 0;
        h.typed[0] = 0;
        h.cursor = UiTextCursor{0, 0};
        h.piece_count = 0;
        h.identity = identity;
        // Only a keyboard held by an open box is released; the other states are left as they are.
        if (key_state() == 1) set_key_state(2);
    }
    char text[HUD_CHAT_TEXT];
    while (netset_chat_take(text)) {
        // Ends the text before the scan below looks for its terminator.
        text[HUD_CHAT_TEXT - 1] = 0;
        // The other side types ASCII only: anything else it sends is shown as '?', so that no
        // control character reaches the log or the letters.
        for (char* c = text; *c; c++)
            if (uint8_t(*c) < 32 || uint8_t(*c) > 126) *c = '?';
        char sender[16];
        side_name(1, sender);
        hud_chat_add_line(sender, text);
    }
}

int hud_chat_is_typing(void) {
    return hud_chat.typing;
}

// Returns 1 for every character while the box is open, even one it ignores such as a tab, and 0
// while it is closed.
int hud_chat_char(int c) {
    HudChatHistory& h = hud_chat;
    if (!h.typing) return 0;
    if (c == 27) {
        close_box();
    } else if (c == 13) {
        // The draft is cleared only after a successful send. If netset_chat_send returns 0 the box
        // still closes, but the text is kept for the next opening.
        if (h.typed[0] && netset_chat_send(h.typed)) {
            char own[16];
            side_name(0, own);
            hud_chat_add_line(own, h.typed);
            h.typed[0] = 0;
            h.cursor = UiTextCursor{0, 0};
        }
        close_box();
    } else if (c == 8) {
        // The cursor is brought within the text before each edit, because the edit works at its
        // position.
        ui_field_clamp(&h.cursor, h.typed);
        ui_field_backspace(&h.cursor, h.typed);
    } else if (c >= 32 && c <= 126) {
        const char one[2] = {char(c), 0};
        ui_field_clamp(&h.cursor, h.typed);
        ui_field_insert(&h.cursor, h.typed, HUD_CHAT_TEXT, one, 100);
    }
    return 1;
}

int hud_chat_toggle_key(int k) {
    const int chat_key = hud_game_hooks.chat_key ? hud_game_hooks.chat_key() : 0;
    // A key of 0 means that no chat key is set.
    if (chat_key == 0 || k != chat_key) return 0;
    HudChatHistory& h = hud_chat;
    if (h.typing) {
        // True for space, digits and letters (32, 48 to 57, 65 to 90). If the chat key is T,
        // pressing it in the open box must type a letter, so it does not close the box; Enter is
        // left alone too, as hud_chat_char sends on it.
        const bool types = !(k < 32 || k > 90 || (k >= 33 && k <= 47) || (k >= 58 && k <= 64));
        if (types || k == 13 || k == KEYPAD_ENTER) return 0;
        close_box();
        return 1;
    }
    if (!playing()) return 0;
    if (menu_is_open()) return 0;
    if (report_card_is_open()) return 0;
    h.typing = 1;
    // Opens at the newest lines, with the cursor placed behind any kept draft.
    h.scroll = 0;
    set_key_state(1);
    ui_field_end(&h.cursor, h.typed);
    return 1;
}

int hud_chat_key(int k) {
    HudChatHistory& h = hud_chat;
    if (!h.typing) return 0;
    switch (k) {
    case VK_UP:
        // Counts pieces back from the newest. There is no upper limit here, because the number of
        // pieces is known only after wrapping; hud_chat_panel cuts the value down then.
        h.scroll++;
        return 1;
    case VK_DOWN:
        h.scroll = h.scroll > 1 ? h.scroll - 1 : 0;
        return 1;
    case VK_PRIOR:
        h.scroll += 4;
        return 1;
    case VK_NEXT:
        h.scroll = h.scroll > 4 ? h.scroll - 4 : 0;
        return 1;
    default:
        break;
    }
    ui_field_clamp(&h.cursor, h.typed);
    return ui_field_key(&h.cursor, h.typed, k, UI_FIELD_COPY) != 0;
}

// Writes the byte offset where each piece starts and returns their number, 0 for null or empty
// text. The first piece has its own width because the sender's name stands before it.
int hud_wrap_text(UiFont font, const char* text, double first, double other, int32_t* starts, int most) {
    if (!text || !text[0] || most <= 0) return 0;
    const int length = int(strlen(text));
    int count = 0, start = 0;
    while (start < length && count < most) {
        starts[count] = start;
        const double width = count == 0 ? first : other;
        count++;
        int end = start;
        int next = length;
        while (end < length) {
            const int after = next_code_point(text, end);
            // The piece grows by whole characters until the next one would pass 100 bytes or the
            // width.
            if (after - start > 100 || piece_width(font, text, start, after) > width) {
                // Overflow at the byte after end: after the piece's last space, else here.
                int space = -1;
                for (int i = end - 1; i > start; i--)
                    if (text[i] == ' ') {
                        space = i;
                        break;
                    }
                // Breaks after the last space, else before the character that did not fit. If even
                // the first one is too wide it is taken alone, so start always advances. When
                // "hello big world" has room up to the "w", the space at 9 gives the pieces "hello
                // big " and "world".
                next = space > start ? space + 1 : (end > start ? end : after);
                break;
            }
            end = after;
        }
        if (end >= length) break;
        start = next;
    }
    return count;
}

// Lays down only the dark backing: the first colour has alpha 0 and the glow colour is black at
// alpha. The letters are drawn over it later with draw_text. The result is the x behind the text,
// from which the caller places the next part.
double hud_draw_backed_text(UiDrawList* list, double x, double top, double bottom, const char* text,
                            double glow, int alpha) {
    wchar_t wide[128];
    const int n = hud_text_wide(text, wide, 127);
    const double y = top + (bottom - top - ui_font_line_height(hud_font)) / 2;
    const uint32_t a = uint32_t(alpha < 0 ? 0 : alpha > 255 ? 255 : alpha);
    const double width =
        ui_draw_text_wide(list, hud_font, wide, n, x, y, ui_rgba(0, 0), -glow, ui_rgba(0, a));
    return x + width;
}

void hud_chat_panel(int height) {
    // Runs on every call, before any early return, so the queue is emptied even while nothing is
    // shown.
    hud_chat_receive();
    HudChatHistory& h = hud_chat;
    if (h.typing) ui_field_clamp(&h.cursor, h.typed);
    const uint32_t now = now_ms();
    int first_visible = h.count;
    if (h.typing) {
        first_visible = 0;
    } else {
        // Lines are stored in order of arrival, so once one is still visible those after it are
        // too. If none is, first_visible stays at count and the panel is not shown.
        for (int i = 0; i < h.count; i++)
            if (hud_chat_line_alpha(now - h.lines[i].arrival) >= 1) {
                first_visible = i;
                break;
            }
    }
    const int shown = h.typing || first_visible < h.count;

    const int line_present = hud_panels[10].shown != 0; // the line-quality line, drawn just before
    int32_t pw = 0, ph = 0, px = 0, py = 0;
    if (hud_game_hooks.picture_rect) hud_game_hooks.picture_rect(&px, &py, &pw, &ph);
    // Without a usable picture size a 4:3 picture is assumed, 1440 by 1080 for a height of 1080.
    if (pw <= 0 || ph <= 0) pw = height * 4 / 3, ph = height;
    const int e = ph * 11 / 480 > 1 ? ph * 11 / 480 : 1;
    // Margin that leaves room for the glow around the text, by the same formula as glow below plus
    // one pixel. For e = 24 it is 23; the open box has no glow and needs none.
    const double E = h.typing ? 0 : ceil(0.9 * e > 2 ? 0.9 * e : 2) + 1;

    // Whatever changes the picture must enter this key, or the panel keeps showing its old list.
    int32_t key = h.count * 177 + h.typing * 1239 + line_present * 59 + h.scroll;
    for (int i = first_visible; i < h.count; i++) {
        // Dividing by 8 leaves at most 32 steps, so a fading line does not force a redraw for
        // every small change of alpha.
        if (!h.typing)
            key = int32_t(uint32_t(key) * 61u + uint32_t(hud_chat_line_alpha(now - h.lines[i].arrival) / 8));
        for (const char* c = h.lines[i].text; *c; c++)
            key = int32_t(uint32_t(key) * 31u + uint8_t(*c));
    }
    for (const char* c = h.typed; *c; c++)
        key = int32_t(uint32_t(key) * 37u + uint8_t(*c));
    const int anchor = 1;
    key = int32_t(uint32_t(key) * 1763u + uint32_t(h.cursor.cursor * 43 + h.cursor.anchor));
    if (!hud_panel_needs_redraw(HUD_SLOT_CHAT, shown, key, height)) return;

    // Row height, gap and text column width. A picture of 1440 by 1080 has e = 24, which gives 30,
    // 8.25 and 495.
    const double f = 5.0 * e / 4, g = ph * 11.0 / 1440, m = pw * 220.0 / 640;
    const UiFont font = ui_font(0, e, 0);
    const UiFont before = hud_font;
    const int keep = hud_keep_case;
    hud_font = font;
    hud_keep_case = 1;

    // The visible lines' pieces.
    h.piece_count = 0;
    int newest_first_piece = 0;
    for (int i = first_visible; i < h.count; i++) {
        char name[24];
        snprintf(name, sizeof name, "%s: ", h.lines[i].sender);
        int32_t starts[MOST_PIECES];
        int n = hud_wrap_text(font, h.lines[i].text, m - 4 * g - text_width(font, name), m - 4 * g, starts,
                              MOST_PIECES);
        if (n == 0) starts[0] = 0, n = 1; // an empty text still shows its sender
        if (i == h.count - 1) newest_first_piece = h.piece_count;
        for (int k = 0; k < n && h.piece_count < HUD_CHAT_PIECES; k++) {
            HudChatPiece& p = h.pieces[h.piece_count++];
            p.line = k == 0 ? i : ~i;
            p.start = starts[k];
            p.end = k + 1 < n ? starts[k + 1] : -1;
        }
    }
    const int j = h.piece_count;
    int from = 0, to = j;
    if (h.typing) {
        const int most_scroll = j > 4 ? j - 4 : 0;
        if (h.scroll > most_scroll) h.scroll = most_scroll;
        // Four rows ending at v are shown: with 10 pieces and a scroll of 3 these are pieces 3 to
        // 6. With fewer than four, from stays at 0.
        const int v = j - h.scroll;
        from = v - 4 > 0 ? v - 4 : 0;
        to = v;
    } else {
        // With the box closed, the pieces of the newest line and at most one piece before them are
        // shown.
        from = newest_first_piece <= 1 ? 0 : newest_first_piece - 1;
    }
    const int pieces_shown = to - from;

    UiDrawList* list = &hud_panels[HUD_SLOT_CHAT].list;
    if (h.typing) {
        // Room for four history rows and the input row, with three gaps.
        ui_list_begin(list, int32_t(ceil(m)), int32_t(ceil(5 * f + 3 * g)));
    } else {
        ui_list_begin(list, int32_t(ceil(m + 2 * E)), int32_t(ceil(2 * g + f * pieces_shown + 2 * E)));
        const int before_newest = newest_first_piece - from;
        ui_list_set_edge_fade(list, E + f * (before_newest - 1), f, 0, 0);
        ui_list_edge_fade_on(list, 1);
    }
    const double glow = 0.9 * e > 2 ? 0.9 * e : 2;
    const int shadow = h.typing ? 0 : (e / 11 > 1 ? e / 11 : 1);
    double y = g + E;
    for (int i = from; i < to; i++, y += f) {
        const HudChatPiece& p = h.pieces[i];
        const bool first = p.line >= 0;
        const HudChatLine& line = h.lines[first ? p.line : ~p.line];
        const int alpha = h.typing ? 255 : hud_chat_line_alpha(now - line.arrival);
        char name[24], piece[HUD_CHAT_TEXT];
        snprintf(name, sizeof name, "%s:", line.sender);
        const int end = p.end < 0 ? int(strlen(line.text)) : p.end;
        copy_cut(piece, line.text + p.start, end - p.start);
        const double name_width = text_width(font, name);
        double x;
        if (h.typing) {
            x = first ? 2 * g : 2 * g + name_width + g;
        } else {
            x = (m - (first ? name_width + g : 0) - text_width(font, piece)) / 2 + E;
            // The backing fades along with its text: 160 at full alpha, 79 at alpha 127.
            const int backing = 160 * alpha / 255;
            double bx = x;
            if (first) bx = hud_draw_backed_text(list, bx, y, y + f, name, glow, backing) + g;
            hud_draw_backed_text(list, bx, y, y + f, piece, glow, backing);
        }
        // hud_alpha is shared by the text drawing, so it goes back to 255 after each row.
        hud_alpha = alpha;
        if (first) {
            draw_text(list, x, y, y + f, name, GOLD, shadow);
            x += name_width + g;
        }
        draw_text(list, x, y, y + f, piece, TEXT, shadow);
        hud_alpha = 255;
    }
    if (!h.typing) ui_list_edge_fade_on(list, 0);

    if (h.typing) {
        // The input box with the typed text scrolled to keep the cursor in view.
        const double top = 4 * f + 2 * g, bottom = 5 * f + 2 * g;
        ui_rounded_box(list, g, top, m - g, bottom, e / 6.0, ui_rgba(BOX, 235), ui_rgba(BOX, 235), 0);
        ui_rounded_outline(list, g, top, m - g, bottom, e / 6.0, e / 10 > 1 ? e / 10 : 1, ui_rgba(GOLD, 255));
        const double caret = e < 36 ? 2 : e / 12.0;
        const double room = m - 4 * g;
        const int cursor = h.cursor.cursor;
        int first_byte = 0;
        // The left end moves right until the text up to the cursor and the caret fit. The range is
        // worked out afresh at each redraw, so no scroll offset is stored for the field.
        while (first_byte < cursor && piece_width(font, h.typed, first_byte, cursor) + caret > room)
            first_byte = next_code_point(h.typed, first_byte);
        const int length = int(strlen(h.typed));
        int last_byte = length;
        // The right end then moves back by whole characters. Space for the caret is reserved only
        // while the end of the text is in view.
        while (last_byte > first_byte &&
               piece_width(font, h.typed, first_byte, last_byte) + (last_byte == length ? caret : 0) > room) {
            int back = last_byte - 1;
            while (back > first_byte && (uint8_t(h.typed[back]) & 0xC0) == 0x80)
                back--;
            last_byte = back;
        }
        char visible[HUD_CHAT_TEXT];
        copy_cut(visible, h.typed + first_byte, last_byte - first_byte);
        const double x0 = 2 * g;
        draw_text(list, x0, top, bottom, visible, TEXT, 0);
        int32_t s0 = 0, s1 = 0;
        const double inset = 5.0 * e / 32;
        if (ui_field_selection(&h.cursor, &s0, &s1) && s1 > first_byte && s0 < last_byte) {
            // The selection is clipped to the visible bytes, otherwise the fill would reach
            // outside the field.
            if (s0 < first_byte) s0 = first_byte;
            if (s1 > last_byte) s1 = last_byte;
            const double a = x0 + piece_width(font, h.typed, first_byte, s0);
            const double b = x0 + piece_width(font, h.typed, first_byte, s1);
            // The order matters: the fill covers the letters already drawn, and the selected ones
            // are drawn again on it in the dark colour.
            ui_fill_rect(list, a, top + inset, b, bottom - inset, ui_rgba(GOLD, 255));
            char selected[HUD_CHAT_TEXT];
            copy_cut(selected, h.typed + s0, s1 - s0);
            draw_text(list, a, top, bottom, selected, BOX, 0);
        } else if (cursor >= first_byte && cursor <= last_byte) {
            const double cx = x0 + piece_width(font, h.typed, first_byte, cursor);
            ui_fill_rect(list, cx, top + inset, cx + caret, bottom - inset, ui_rgba(GOLD, 255));
        }
        // The backing box over the whole list, put underneath.
        const int32_t drawn = list->vertex_count;
        ui_rounded_box(list, 0, 0, m, 5 * f + 3 * g, e / 5.0, ui_rgba(BOX, 217), ui_rgba(BOX, 217), 0);
        ui_rounded_outline(list, 0, 0, m, 5 * f + 3 * g, e / 5.0, e / 16 > 1 ? e / 16 : 1, ui_rgba(EDGE, 87));
        ui_list_send_to_back(list, drawn);
    }
    // Both settings are shared with the other panels, so the values found on entry are put back.
    hud_font = before;
    hud_keep_case = keep;
    // The offset is 895 plus the margin E in thousandths of the picture height, rounded: 895 with
    // the box open, 916 for E = 23 and a height of 1080.
    if (hud_game_hooks.set_placed_layer)
        hud_game_hooks.set_placed_layer(HUD_SLOT_CHAT, list, 1, anchor,
                                        int32_t((E * 1000 + ph / 2) / ph + 895), 2);
}
