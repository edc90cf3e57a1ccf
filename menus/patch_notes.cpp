// The patch notes: the sections of the notes file newer than the version the player last saw,
// kept at start-up, laid out in styled and wrapped lines, and the PATCH NOTES page that shows
// them with scrolling. Main thread.
#include <windows.h>
#include <math.h>
#include <stdio.h>
#include <string.h>

#include "menus/menu.h"
#include "menus/menu_draw.h"
#include "menus/menu_list.h"
#include "menus/menu_pages.h"
#include "menus/menu_state.h"
#include "menus/menu_text.h"
#include "menus/menu_translate.h"
#include "base/cfg.h"
#include "ui/ui_canvas.h"
#include "ui/ui_letters.h"
#include "ui/ui_list.h"
#include "ui/ui_shapes.h"

// Picks the unseen sections out of the notes text into a private buffer, breaks them into
// positioned lines whose UTF-8 text lies in one pool, and draws the lines that fit the panel. A
// successful menu_notes_select clears laid_out, so the next draw lays the text out again. The draw
// also does so when the canvas scale or language differs from the last layout, since line widths
// depend on both. The layout copies line positions into menu_notes_view, whose first_line the draw
// reads as the scroll position.
static char g_notes[MENU_PATCH_NOTES_MAX + 1];
// The laid-out lines' texts end to end, each closed by a NUL; a line refers to its text by offset.
static char g_pool[MENU_NOTES_POOL];
MenuNotesLayout menu_notes;
MenuNotesView menu_notes_view;

namespace {

// The first line at or after from that begins with "## ", or null.
const char* next_heading(const char* text, const char* from) {
    // The p == text test comes first so that p[-1] is not read before the buffer. To move past a
    // heading, callers pass its address plus 3.
    for (const char* p = from; *p; p++)
        if ((p == text || p[-1] == '\n') && strncmp(p, "## ", 3) == 0) return p;
    return nullptr;
}

// Whether the heading line names version: "## " and the version, then the end, CR, LF or a
// space ("## 1.2 beta" is version 1.2).
bool heading_names(const char* line, const char* version) {
    // The line must start with "## ", as the version is compared from byte 3. Checking the
    // character after it keeps "1.2" from matching "1.20" or "1.2.1"; an empty version matches
    // nothing.
    const size_t n = strlen(version);
    if (n == 0 || strncmp(line + 3, version, n) != 0) return false;
    const char after = line[3 + n];
    return after == 0 || after == '\r' || after == '\n' || after == ' ';
}

// n bytes of text, shortened so that no UTF-8 sequence is cut.
size_t whole_characters(const char* text, size_t n) {
    // Steps back while text[n] is a continuation byte, so text[n] must be readable. With a
    // three-byte character at bytes 62 to 64, n = 63 becomes 62.
    while (n > 0 && ((unsigned char)text[n] & 0xC0) == 0x80)
        n--;
    return n;
}

// Measures are in page units, before the canvas scale. The before gap goes above a source line,
// not above its wrapped continuations; indent moves the text right and narrows its wrap width
// equally.
struct Style {
    double size, before, indent;
    int style;
    uint32_t colour;
};
// Indexed by line kind, so the row order must match the MENU_NOTES_ values.
const Style STYLES[5] = {
    {26, 30, 0, UI_STYLE_BOLD, 0xFFD200},    {21, 18, 0, UI_STYLE_BOLD, 0xFFFFFF},
    {18, 8, 30, UI_STYLE_REGULAR, 0xF4ECDD}, {17, 5, 60, UI_STYLE_REGULAR, 0xB9AE98},
    {18, 8, 0, UI_STYLE_REGULAR, 0xF4ECDD},
};

// Also drops the CR of a CRLF ending. The unsigned cast matters: as signed chars, UTF-8 bytes
// above 0x7F would be negative and get trimmed.
int trimmed_length(const char* text, int length) {
    while (length > 0 && (unsigned char)text[length - 1] <= 0x20)
        length--;
    return length;
}

// A null output buffer makes WideCharToMultiByte return the size needed. A count of 0 is an error
// to that call, hence the test.
int utf8_length(const wchar_t* text, int count) {
    return count > 0 ? WideCharToMultiByte(CP_UTF8, 0, text, count, nullptr, 0, nullptr, nullptr) : 0;
}

// Half-width closing marks, which the set behind menu_break_back does not list; menu_notes_wrap
// checks them itself.
bool closing_half_width(wchar_t c) {
    return c == 0xFF61 || c == 0xFF63 || c == 0xFF64 || c == 0xFF65;
}

} // namespace

// Expects the newest section first. With sections 1.3, 1.2 and 1.1, seen 1.1 keeps 1.3 and 1.2,
// seen 1.3 keeps nothing and returns 0, and an empty or unlisted version keeps 1.3 alone.
int menu_notes_select(const char* text, const char* seen_version) {
    g_notes[0] = 0;
    if (!text) return 0;
    const char* seen = seen_version ? seen_version : "";
    const char* first = next_heading(text, text);
    if (!first) return 0;
    if (seen[0] && heading_names(first, seen)) return 0;
    const char* end = nullptr;
    if (seen[0])
        for (const char* h = next_heading(text, first + 3); h && !end; h = next_heading(text, h + 3))
            if (heading_names(h, seen)) end = h;
    if (!end) end = next_heading(text, first + 3); // the newest section alone
    size_t n = end ? (size_t)(end - first) : strlen(first);
    if (n > MENU_PATCH_NOTES_MAX) n = whole_characters(first, MENU_PATCH_NOTES_MAX);
    memcpy(g_notes, first, n);
    g_notes[n] = 0;
    menu_notes.laid_out = 0;
    return 1;
}

// Never null: the text is empty when nothing was selected. The next menu_notes_select overwrites
// the same buffer.
const char* menu_new_patch_notes(void) {
    return g_notes;
}

// Trimming comes first, so a lone "- " shrinks to "-" and counts as a paragraph, not as an empty
// bullet.
int menu_notes_line_kind(const char* text, int length) {
    length = trimmed_length(text, length);
    if (length >= 3 && !strncmp(text, "## ", 3)) return MENU_NOTES_HEADING;
    if (length >= 2 && !strncmp(text, "- ", 2)) return MENU_NOTES_BULLET;
    if (length >= 4 && !strncmp(text, "  - ", 4)) return MENU_NOTES_SUB_BULLET;
    int start = 0;
    while (start < length && text[start] == ' ')
        start++;
    // A subheading is a short line ending in a colon. Characters are counted by skipping UTF-8
    // continuation bytes and include the colon, so "Fixes:" counts 6.
    if (start < length && text[start] != '-') {
        int characters = 0;
        for (int i = start; i < length; i++)
            if (((unsigned char)text[i] & 0xC0) != 0x80) characters++;
        const bool colon = text[length - 1] == ':' ||
                           (length - start >= 3 && !strncmp(text + length - 3, "\xEF\xBC\x9A", 3)); // "："
        if (colon && characters >= 2 && characters <= 40) return MENU_NOTES_SUBHEADING;
    }
    return MENU_NOTES_PARAGRAPH;
}

// bold_units counts from the position from, not from the start of the text: from 10, to 30 and 5
// bold units measure 10 to 15 in bold and 15 to 30 in the kind's own style.
double menu_notes_width(const UiCanvas* c, int kind, const wchar_t* text, int from, int to, int bold_units) {
    const Style& s = STYLES[kind < 0 || kind > 4 ? 4 : kind];
    if (to <= from) return 0;
    const int bold_end = from + bold_units < to ? from + bold_units : to;
    double w = 0;
    if (bold_units > 0) w += ui_text_width_wide(c, s.size, UI_STYLE_BOLD, text + from, bold_end - from);
    if (to > bold_end) w += ui_text_width_wide(c, s.size, s.style, text + bold_end, to - bold_end);
    return w;
}

// Appends the lines of one source line to menu_notes at the current total. Here bold_units counts
// from the start of text, and kind must be a valid row of STYLES, as it is not checked.
void menu_notes_wrap(const UiCanvas* c, int kind, const wchar_t* text, int length, int bold_units,
                     double width) {
    MenuNotesLayout& L = menu_notes;
    const Style& st = STYLES[kind];
    const int japanese = c->japanese;
    int s = 0;
    bool first = true;
    while (s < length && text[s] == L' ')
        s++;
    while (s < length) {
        // The part of the bold lead still to come: with 12 bold units, a line starting at unit 8
        // has 4, and one starting at 12 or later has none.
        const int bold_here = bold_units - s > 0 ? bold_units - s : 0;
        auto fits = [&](int to) { return menu_notes_width(c, kind, text, s, to, bold_here) <= width; };
        int e = -1;
        // The last space, or the end of the text, up to which the line fits wins. When even the
        // first word is too wide, e stays -1 and the cut below splits it.
        if (!japanese) {
            for (int p = s + 1; p <= length; p++)
                if ((p == length || text[p] == L' ') && fits(p)) e = p;
        }
        if (e < 0) {
            // The longest prefix that fits, by halving; then back to a place a line may break.
            int lo = s + 1, hi = length;
            // The answer stays within lo and hi. Rounding mid up is needed: with lo 5 and hi 6,
            // rounding down would give 5 again and the loop would not end.
            while (lo < hi) {
                const int mid = (lo + hi + 1) / 2;
                if (fits(mid))
                    lo = mid;
                else
                    hi = mid - 1;
            }
            e = lo < length ? menu_break_back(text, length, s, lo) : length;
            // Moves the break back so that the next line does not begin with such a mark, but
            // leaves this line at least one unit.
            while (e > s + 1 && e < length && closing_half_width(text[e]))
                e--;
            if (e <= s) e = s + 1; // a line holds at least one character
        }
        if (L.count < MENU_NOTES_LINES) {
            const int bytes = utf8_length(text + s, e - s);
            if (L.pool_used + bytes + 1 <= MENU_NOTES_POOL) {
                MenuNotesLine& line = L.lines[L.count++];
                line.kind = kind;
                line.first = first;
                line.offset = L.pool_used;
                line.length = WideCharToMultiByte(CP_UTF8, 0, text + s, e - s, g_pool + L.pool_used,
                                                  MENU_NOTES_POOL - L.pool_used - 1, nullptr, nullptr);
                // With an explicit count the conversion writes no NUL, so it is added here; the
                // room test above reserves its byte.
                g_pool[L.pool_used + line.length] = 0;
                // Kept in bytes, not units, because the draw splits the stored UTF-8 text at this
                // point.
                line.bold = utf8_length(text + s, bold_here < e - s ? bold_here : e - s);
                line.y = L.total;
                line.height = st.size * 1.4;
                L.pool_used += line.length + 1;
            }
        }
        L.total += st.size * 1.4;
        first = false;
        s = e;
        // Spaces at the break are swallowed, so a continuation starts flush with its indent.
        while (s < length && text[s] == L' ')
            s++;
    }
}

// Rebuilds everything from g_notes, and records the scale and language it used for
// menu_notes_page_draw to compare.
void menu_notes_layout(const UiCanvas* c) {
    MenuNotesLayout& L = menu_notes;
    L.count = 0;
    L.pool_used = 0;
    L.total = 0;
    L.scale = c->scale;
    L.japanese = c->japanese;
    const char* p = g_notes;
    bool first_source = true;
    // Large enough for shown: its at most 2047 bytes never give more UTF-16 units than bytes.
    wchar_t wide[4096];
    char shown[2048];
    while (*p) {
        const char* end = strchr(p, '\n');
        const int raw = end ? (int)(end - p) : (int)strlen(p);
        const int length = trimmed_length(p, raw);
        const char* next = end ? end + 1 : p + raw;
        // Blank lines add no height; spacing comes from the styles' before values alone.
        if (length == 0) {
            p = next;
            continue;
        }
        const int kind = menu_notes_line_kind(p, length);
        int from = 0, bold_bytes = 0;
        if (kind == MENU_NOTES_SUBHEADING) {
            // Dropped when the next non-empty line is a heading or subheading, or none follows.
            const char* q = next;
            int following = -1;
            while (*q && following < 0) {
                const char* qe = strchr(q, '\n');
                const int ql = trimmed_length(q, qe ? (int)(qe - q) : (int)strlen(q));
                if (ql > 0) following = menu_notes_line_kind(q, ql);
                q = qe ? qe + 1 : q + strlen(q);
            }
            if (following < 0 || following == MENU_NOTES_HEADING || following == MENU_NOTES_SUBHEADING) {
                p = next;
                continue;
            }
        }
        if (kind == MENU_NOTES_HEADING) {
            // The version cut at 63 bytes (never inside a character) and at 40 UTF-16 units.
            char version[64];
            int n = length - 3 < 63 ? length - 3 : (int)whole_characters(p + 3, 63);
            memcpy(version, p + 3, (size_t)n);
            version[n] = 0;
            wchar_t units[64];
            while (n > 0 && ui_utf8_to_wide(version, units, 63) > 40) {
                n = (int)whole_characters(version, (size_t)n - 1);
                version[n] = 0;
            }
            // The translated text serves as the format, so its table row must keep exactly one %s.
            snprintf(shown, sizeof shown, menu_translate("Changelist for version %s"), version);
        } else {
            int start = 0, stop = length;
            if (kind == MENU_NOTES_BULLET) start = 2;
            if (kind == MENU_NOTES_SUB_BULLET) start = 4;
            if (kind == MENU_NOTES_SUBHEADING) stop -= p[length - 1] == ':' ? 1 : 3;
            // A bullet's lead up to an early colon is bold. In "- Lobby: faster" the colon is at
            // byte 7, so bold_bytes is 7 + 1 - 2 = 6, the length of "Lobby:". An ASCII colon needs
            // a space after it, so "10:30" does not count, and a full stop ends the search.
            if (kind == MENU_NOTES_BULLET) {
                for (int i = 3; i <= 30 && i < length - 1; i++) {
                    if (p[i] == '.' || !strncmp(p + i, "\xE3\x80\x82", 3)) break; // "." or "。"
                    if (p[i] == ':' && p[i + 1] == ' ') {
                        bold_bytes = i + 1 - 2;
                        break;
                    }
                    if (!strncmp(p + i, "\xEF\xBC\x9A", 3)) { // "："
                        bold_bytes = i + 3 - 2;
                        break;
                    }
                }
            }
            const int n = stop - start < (int)sizeof shown - 1 ? stop - start : (int)sizeof shown - 1;
            memcpy(shown, p + start, (size_t)n);
            shown[n] = 0;
            from = 0;
        }
        (void)from;
        // No gap above the first line shown, so the notes start at the very top.
        if (!first_source) L.total += STYLES[kind].before;
        first_source = false;
        const int units = ui_utf8_to_wide(shown, wide, 4095);
        int bold_units = 0;
        // The wrapping counts UTF-16 units, so the lead is converted alone to learn its length: a
        // full-width colon is 3 bytes but one unit.
        if (bold_bytes > 0) {
            char lead[256];
            const int n = bold_bytes < (int)sizeof lead - 1 ? bold_bytes : (int)sizeof lead - 1;
            memcpy(lead, shown, (size_t)n);
            lead[n] = 0;
            wchar_t lead_wide[256];
            bold_units = ui_utf8_to_wide(lead, lead_wide, 255);
        }
        if (c->japanese) ui_fold_halfwidth(wide, units);
        menu_notes_wrap(c, kind, wide, units, bold_units, 888 - STYLES[kind].indent);
        p = next;
    }
    L.visible = L.total < 680 ? L.total : 680;
    L.max_first = 0;
    // Finds the first line from which the rest fits the view, the furthest scroll position. With a
    // total of 1000 and 680 visible, that is the first line at y 320 or below. The 0.01 absorbs
    // rounding in the summed heights.
    for (int i = 0; i < L.count; i++)
        if (L.total - L.lines[i].y <= L.visible + 0.01) {
            L.max_first = i;
            break;
        }
    L.laid_out = 1;
    MenuNotesView& v = menu_notes_view;
    v.line_count = L.count;
    v.last_first_line = L.max_first;
    v.view_height = L.visible;
    for (int i = 0; i < L.count; i++)
        v.line_y[i] = L.lines[i].y;
}

// An index out of range gives an empty text, not null. The pointer's content holds until the next
// layout rewrites the pool.
const char* menu_notes_line_text(int line) {
    return line >= 0 && line < menu_notes.count ? g_pool + menu_notes.lines[line].offset : "";
}

// Returns the panel's bottom edge in page units.
double menu_notes_page_draw(double x, double y, double w, double h) {
    MenuNotesLayout& L = menu_notes;
    UiCanvas canvas;
    UiCanvas* c = &canvas;
    ui_canvas_begin(c, &menu_draw_state.list, x, y, w, h, 1.2336892052194544, menu_japanese());
    if (!L.laid_out || L.scale != c->scale || L.japanese != c->japanese) menu_notes_layout(c);
    // The 163 is 86 above the text and 77 below it. A full view gives 680 + 163 = 843, and a top
    // of 118.
    const double height = L.visible + 163;
    const double top = floor((1080 - height) / 2);
    ui_panel(c, 220, top, 1000, height, 1);
    ui_page_title(c, 220, top, 1000, menu_translate("PATCH NOTES"), 1);
    const double text_top = top + 86;
    MenuNotesView& v = menu_notes_view;
    int first = v.first_line;
    if (first > L.max_first) first = L.max_first;
    if (first < 0) first = 0;
    // The clamped value is stored back, so a position left from a longer layout does not linger in
    // the view.
    v.first_line = first;
    const double base = L.count > 0 ? L.lines[first].y : 0;
    wchar_t wide[4096];
    for (int i = first; i < L.count; i++) {
        const MenuNotesLine& line = L.lines[i];
        const double ly = line.y - base;
        // Only whole lines are drawn; one that would cross the bottom edge ends the loop.
        if (ly + line.height > L.visible + 0.01) break;
        const Style& st = STYLES[line.kind];
        const double mid = text_top + ly + line.height / 2;
        const uint32_t gold = ui_rgba(MENU_ACCENT, 255);
        // Wrapped continuations get no marker. ui_diamond takes the list and no canvas, so the
        // page units are scaled and offset by hand here.
        if (line.first && line.kind == MENU_NOTES_BULLET)
            ui_diamond(c->list, c->origin_x + c->scale * 288, c->origin_y + c->scale * mid, 5 * c->scale,
                       gold, 0, gold, 0, 0);
        if (line.first && line.kind == MENU_NOTES_SUB_BULLET)
            ui_diamond(c->list, c->origin_x + c->scale * 318, c->origin_y + c->scale * mid, 4.5 * c->scale,
                       ui_rgba(0, 0), 1.6 * c->scale, gold, 0, 0);
        const char* text = g_pool + line.offset;
        double tx = 276 + st.indent;
        // The bold part is copied out to give it its own NUL; the value ui_text returns then moves
        // tx to where the rest begins.
        if (line.bold > 0) {
            char lead[4096];
            memcpy(lead, text, (size_t)line.bold);
            lead[line.bold] = 0;
            tx += ui_text(c, st.size, UI_STYLE_BOLD, lead, tx, mid, MENU_ROW_WHITE, 255, UI_ALIGN_LEFT,
                          UI_SHADOW_NONE, 0);
        }
        ui_text(c, st.size, st.style, text + line.bold, tx, mid, st.colour, 255, UI_ALIGN_LEFT,
                UI_SHADOW_NONE, 0);
        (void)wide;
    }
    // Requiring max_first above 0 also guards the division for thumb_y.
    if (L.total > L.visible + 0.01 && L.max_first > 0) {
        const uint32_t track = ui_rgba(MENU_ACCENT, 41), thumb = ui_rgba(MENU_ACCENT, 255);
        // The thumb takes the visible share of the track, at least 40: 680 visible of 1360 gives
        // 340. At first == max_first its lower end meets the track's.
        const double thumb_h = L.visible * L.visible / L.total > 40 ? L.visible * L.visible / L.total : 40;
        const double thumb_y = text_top + (L.visible - thumb_h) * first / L.max_first;
        auto px = [c](double u, double o) { return o + c->scale * u; };
        ui_rounded_box(c->list, px(1206, c->origin_x), px(text_top, c->origin_y), px(1209, c->origin_x),
                       px(text_top + L.visible, c->origin_y), 0, track, track, 0);
        ui_rounded_box(c->list, px(1206, c->origin_x), px(thumb_y, c->origin_y), px(1209, c->origin_x),
                       px(thumb_y + thumb_h, c->origin_y), 0, thumb, thumb, 0);
        if (first > 0) ui_chevron(c, 720, text_top - 12, 12, 2.4, 2, MENU_ROW_WHITE, 255);
        if (first < L.max_first)
            ui_chevron(c, 720, text_top + L.visible + 12, 12, 2.4, 3, MENU_ROW_WHITE, 255);
    }
    return top + height;
}
