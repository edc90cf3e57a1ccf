// The lobby pages' text and drawing helpers.
#include "lobby_pages/lobby_text.h"

#include <math.h>
#include <stdio.h>
#include <string.h>

#include "lobby_pages/lobby_draw.h"
#include "ui/ui_canvas.h"
#include "ui/ui_draw_list.h"
#include "ui/ui_letters.h"
#include "ui/ui_list.h"
#include "ui/ui_shapes.h"

namespace {

constexpr int NOTICE_UNITS = 256;
constexpr int LINE_BYTES = 511;

// Indexed by face number; an entry stays at 0.5, the plain half height, until
// lobbypage_measure_faces finds ink for that face.
double g_ink_middle[4] = {0.5, 0.5, 0.5, 0.5};
int g_measured;

int is_ascii(const char* text) {
    for (const unsigned char* p = (const unsigned char*)text; *p; ++p)
        if (*p >= 0x80) return 0;
    return 1;
}

// The length of the UTF-8 sequence starting with byte b (1 for a stray continuation byte).
int sequence_length(unsigned char b) {
    return b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
}

// The closing marks no line may start with: the ASCII ones and eleven Japanese ones.
const char* const CLOSING[] = {"、", "。", "）", "」", "』", "！", "？", "ー", "・", "，", "．"};

// Returns the byte length of the closing mark at p, 0 for none. The end of the text matches no
// mark, so a caller can keep stepping without reading past it.
int closing_length(const char* p) {
    if (*p == '!' || *p == ')' || *p == ',' || *p == '.' || *p == '?') return 1;
    for (const char* mark : CLOSING) {
        const size_t n = strlen(mark);
        if (strncmp(p, mark, n) == 0) return (int)n;
    }
    return 0;
}

} // namespace

// When the cut falls inside a sequence, n steps back to its lead byte and the whole character
// goes: "aあ" (1 + 3 bytes) with max 3 steps from 3 to 1 and leaves "a".
void lobbypage_copy_cut(char* out, int max, const char* text) {
    text = lobbypage_str(text);
    int n = (int)strlen(text);
    if (n > max) {
        n = max;
        while (n > 0 && ((unsigned char)text[n] & 0xC0) == 0x80)
            --n;
    }
    memcpy(out, text, (size_t)n);
    out[n] = 0;
}

// Measures at a height of 100, so ink from 20 to 90 gives (20 + 90) / 2 / 100 = 0.55. A face whose
// ink rectangle comes back empty keeps its earlier value, and g_measured then stays 0, so the next
// call tries all four again.
void lobbypage_measure_faces(void) {
    if (g_measured) return;
    static const int FACES[3] = {1, 2, 0};
    int measured = 1;
    for (int face : FACES) {
        UiRect r = {};
        ui_text_ink_rect(ui_font(face, -100, 0), L"H", 1, 0, &r);
        if (r.bottom > r.top)
            g_ink_middle[face] = (r.top + r.bottom) / 2.0 / 100;
        else
            measured = 0;
    }
    UiRect r = {};
    ui_text_ink_rect(ui_font(3, -100, 0), L"\x30AB\x30CA", 2, 0, &r);
    if (r.bottom > r.top)
        g_ink_middle[3] = (r.top + r.bottom) / 2.0 / 100;
    else
        measured = 0;
    g_measured = measured; // letters not in the sheet yet are measured again next frame
}

double lobbypage_ink_middle(int face) {
    return face >= 0 && face < 4 ? g_ink_middle[face] : 0.5;
}

void (*lobbypage_text_watch)(const LobbyTextSeen* seen);

// The caller's canvas is left as it is; the flag is cleared only in the copy, so the choice of
// faces is made anew for each text.
UiCanvas lobbypage_ascii_canvas(const UiCanvas* canvas, const char* text) {
    UiCanvas copy = *canvas;
    if (is_ascii(lobbypage_str(text))) copy.japanese = 0;
    return copy;
}

// The text pointer holds only for the call: lobbypage_wrap_text passes a line from its own stack
// buffer, so a watcher that keeps the text must copy it.
void lobbypage_text_told(const UiCanvas* canvas, const char* text, double size, int style, double x, double y,
                         uint32_t colour, uint32_t alpha, int align, int shadow, double width) {
    if (!lobbypage_text_watch) return;
    const UiDrawList* list = canvas->list;
    const LobbyTextSeen seen = {lobbypage_str(text),
                                size,
                                style,
                                x,
                                y,
                                colour,
                                alpha,
                                align,
                                shadow,
                                canvas->origin_x,
                                canvas->origin_y,
                                canvas->scale,
                                list ? 1.0 - list->opacity_loss : 1.0,
                                width};
    lobbypage_text_watch(&seen);
}

// Draws first, because the watch is told the width that ui_text returns.
double lobbypage_text_on(const UiCanvas* canvas, double size, int style, const char* text, double x, double y,
                         uint32_t colour, uint32_t alpha, int align, int shadow, double spacing) {
    const UiCanvas c = lobbypage_ascii_canvas(canvas, text);
    const double width =
        ui_text(&c, size, style, lobbypage_str(text), x, y, colour, alpha, align, shadow, spacing);
    lobbypage_text_told(canvas, text, size, style, x, y, colour, alpha, align, shadow, width);
    return width;
}

double lobbypage_text(double size, int style, const char* text, double x, double y, uint32_t colour,
                      uint32_t alpha, int align, int shadow, double spacing) {
    return lobbypage_text_on(&lobbypage_frame.canvas, size, style, text, x, y, colour, alpha, align, shadow,
                             spacing);
}

// Goes through the same ASCII rule as lobbypage_text, so a text is measured in the faces it will
// be drawn in.
double lobbypage_text_width(const char* text, double size, int style, double spacing) {
    const UiCanvas c = lobbypage_ascii_canvas(&lobbypage_frame.canvas, text);
    return ui_text_width(&c, size, style, lobbypage_str(text), spacing);
}

// Returns at itself on a newline or at the end of the text, which lobbypage_wrap_layout takes as
// the end of the line. A space is a piece of its own.
int lobbypage_next_break(const char* text, int at) {
    const unsigned char* t = (const unsigned char*)text;
    int end = at;
    if (!t[end] || t[end] == '\n') return end;
    if (t[end] >= 0x80) {
        end += sequence_length(t[end]);
        for (int i = at + 1; i < end; ++i)
            if (!t[i]) return i; // a cut sequence ends the text
    } else if (t[end] == ' ') {
        end++;
    } else {
        while (t[end] && t[end] < 0x80 && t[end] != ' ' && t[end] != '\n')
            end++;
    }
    // Marks after the piece join it, however many there are, so none can begin the next line:
    // "あ!?" is one piece of 3 + 1 + 1 = 5 bytes.
    for (int n; (n = closing_length(text + end)) > 0;)
        end += n;
    return end;
}

// Fills each line greedily, piece by piece, until the next one would pass max_width. The count
// goes on past max_lines, and lines may be null when only the count is wanted.
int lobbypage_wrap_layout(const UiCanvas* canvas, const char* text, double size, double max_width,
                          LobbyTextLine* lines, int max_lines) {
    text = lobbypage_str(text);
    const int length = (int)strlen(text);
    char line[LINE_BYTES + 1];
    int count = 0, pos = 0;
    while (pos < length) {
        while (text[pos] == ' ')
            pos++;
        // Nothing but spaces was left, which makes no line.
        if (pos >= length) break;
        const int start = pos;
        int line_end = pos, p = pos, first = 1;
        for (;;) {
            const int piece_end = lobbypage_next_break(text, p);
            if (piece_end == p) break; // a newline: the line ends here
            // The first piece is taken without measuring, even when it is wider than max_width;
            // otherwise the line would stay empty and pos would never move on.
            if (!first) {
                lobbypage_copy_cut(line, piece_end - start < LINE_BYTES ? piece_end - start : LINE_BYTES,
                                   text + start);
                // The whole line so far is measured again, not just the new piece: one Japanese
                // character turns a line that was pure ASCII over to the other faces, which
                // changes the width of what came before.
                const UiCanvas c = lobbypage_ascii_canvas(canvas, line);
                if (ui_text_width(&c, size, UI_STYLE_REGULAR, line, 0) > max_width) break;
            }
            first = 0;
            line_end = piece_end;
            if (piece_end >= length || text[piece_end] == '\n') break;
            // The space after a piece belongs to this line but was not part of the width just
            // tested, so it cannot push its own word to the next line.
            if (text[piece_end] == ' ') line_end = piece_end + 1;
            p = line_end;
        }
        if (count < max_lines && lines) lines[count] = LobbyTextLine{start, line_end};
        count++;
        pos = line_end;
        // Steps over the newline that ended the line. "a\n\nb" gives three lines, the middle one
        // empty, while a newline at the very end adds none.
        if (text[pos] == '\n') pos++;
    }
    return count;
}

// Each line is placed by its middle: with top 100 and size 20 the first is at 114, the second at
// 142, and three lines return 84. The height counts every line, but only the first
// LOBBY_WRAP_LINES are drawn.
double lobbypage_wrap_text(const UiCanvas* canvas, const char* text, double size, uint32_t colour, double top,
                           double max_width, int draw) {
    static LobbyTextLine lines[LOBBY_WRAP_LINES];
    text = lobbypage_str(text);
    const int count = lobbypage_wrap_layout(canvas, text, size, max_width, lines, LOBBY_WRAP_LINES);
    for (int i = 0; draw && i < count && i < LOBBY_WRAP_LINES; i++) {
        char line[LINE_BYTES + 1];
        const int n = lines[i].end - lines[i].start;
        lobbypage_copy_cut(line, n < LINE_BYTES ? n : LINE_BYTES, text + lines[i].start);
        lobbypage_text_on(canvas, size, UI_STYLE_REGULAR, line, 720, top + i * 1.4 * size + 0.7 * size,
                          colour, 255, UI_ALIGN_CENTRE, UI_SHADOW_DARK, 0);
    }
    return count * 1.4 * size;
}

LobbyNoticeLayout lobbypage_notice_layout(const char* text, int style, double size, double y,
                                          double outline_width) {
    LobbyNoticeLayout l = {};
    l.face = style == 1 ? 2 : style == 2 ? 0 : 1;
    l.size = size;
    l.y = y;
    l.outline_width = outline_width;
    if (!is_ascii(lobbypage_str(text))) {
        // Solves for the y at which both faces have their ink middle at the same height. With size
        // 40, y 100 and both middles at 0.5 it is 100 + 20 - 14.6 = 105.4. It must come before
        // l.face becomes 3, since it needs the middle of the Latin face.
        l.y = y + size * lobbypage_ink_middle(l.face) - 0.73 * size * lobbypage_ink_middle(3);
        l.face = 3;
        l.size = size * 0.73;
        l.outline_width = outline_width * 0.73;
    }
    l.pixels = (int)floor(l.size * lobbypage_frame.scale + 0.5);
    return l;
}

double lobbypage_notice_text(const char* text, int style, double size, double x, double y, uint32_t colour,
                             double outline_width, uint32_t outline_colour, int align) {
    const LobbyDraw& d = lobbypage_frame;
    wchar_t wide[NOTICE_UNITS + 1];
    const int n = ui_utf8_to_wide(lobbypage_str(text), wide, NOTICE_UNITS);
    if (n <= 0) return 0;
    const LobbyNoticeLayout l = lobbypage_notice_layout(text, style, size, y, outline_width);
    const UiFont font = ui_font(l.face, -l.pixels, 1);
    const int w = (int)ceil(ui_text_advance(font, wide, n));
    int px = (int)floor(x * d.scale + 0.5);
    if (align == 1) px -= w / 2;
    if (align == 2) px -= w;
    ui_draw_text_wide(d.list, font, wide, n, px + d.left, floor(l.y * d.scale + 0.5) + d.top,
                      ui_rgba(colour, 255), l.outline_width * d.scale, ui_rgba(outline_colour, 255));
    return w / d.scale;
}

// The extra 12 or 14 units are the padding, half on each side: a regular text 40 wide makes a chip
// of 54 with its text centred at x + 27. Measuring and drawing must use the same size, style and
// spacing, or the text sits off the outline.
double lobbypage_tag(const char* text, double x, double y, uint32_t colour, uint32_t alpha, int bold) {
    const UiCanvas& c = lobbypage_frame.canvas;
    const double size = bold ? 13 : 14, spacing = bold ? 0.06 : 0.1;
    const int style = bold ? UI_STYLE_BOLD : UI_STYLE_REGULAR;
    const double w = lobbypage_text_width(text, size, style, spacing) + (bold ? 12 : 14);
    ui_rounded_outline(c.list, c.origin_x + x * c.scale, c.origin_y + (y - 10) * c.scale,
                       c.origin_x + (x + w) * c.scale, c.origin_y + (y + 10) * c.scale, 2 * c.scale, c.scale,
                       ui_rgba(colour, alpha));
    lobbypage_text(size, style, text, x + w / 2, y + 0.5, colour, alpha, UI_ALIGN_CENTRE, UI_SHADOW_NONE,
                   spacing);
    return w;
}

// Rounds the two edges, not the width, so rectangles that touch in page units share a pixel edge:
// at scale 1.5, x 1 to 2 becomes 2 to 3 and x 2 to 3 begins at 3.
void lobbypage_fill_rect(double x, double y, double w, double h, uint32_t colour, uint32_t alpha) {
    const LobbyDraw& d = lobbypage_frame;
    const double s = d.scale;
    ui_fill_rect(d.list, floor(x * s + 0.5) + d.left, floor(y * s + 0.5) + d.top,
                 floor((x + w) * s + 0.5) + d.left, floor((y + h) * s + 0.5) + d.top, ui_rgba(colour, alpha));
}

void lobbypage_ring(double cx, double cy, double radius, double width, int mode, uint32_t colour) {
    const LobbyDraw& d = lobbypage_frame;
    ui_ring(d.list, d.left + cx * d.scale, d.top + cy * d.scale, radius * d.scale, width * d.scale, mode,
            ui_rgba(colour, 255));
}

// Works from the page's opacity, not the list's current one, so calls do not add up: with a page
// at 0.8, t 0.5 gives 0.4 and a later t 1 gives 0.8 again.
void lobbypage_set_alpha(double t) {
    t = t < 0 ? 0 : t > 1 ? 1 : t;
    ui_list_set_opacity(lobbypage_frame.list, lobbypage_frame.opacity * t);
}

void lobbypage_set_turn(double cx, double cy, double angle, double scale) {
    const double c = scale * cos(angle), s = scale * sin(angle);
    // Row by row; the third column moves the centre back onto itself. With no turn, scale 2 and cx
    // 100, x becomes 2x - 100: 100 stays and 110 goes to 120.
    const double m[9] = {c, -s, cx - c * cx + s * cy, s, c, cy - s * cx - c * cy, 0, 0, 1};
    ui_list_set_transform(lobbypage_frame.list, m);
}

void lobbypage_clear_turn(void) {
    ui_list_set_transform(lobbypage_frame.list, nullptr);
}

// Counts from the frame's own origin, so a new shift replaces the last one and (0, 0) puts the
// page back.
void lobbypage_shift(double dx, double dy) {
    LobbyDraw& d = lobbypage_frame;
    d.shift_x = dx;
    d.shift_y = dy;
    ui_set_canvas_shift(dx, dy);
    const int japanese = d.view ? d.view->japanese : 0;
    ui_canvas_begin(&d.canvas, d.list, d.box_left, d.frame_top, d.box_width, d.height, 1.0, japanese);
    // The kit's shift is cleared at once, so that it applies to this canvas alone and not to those
    // begun later.
    ui_set_canvas_shift(0, 0);
    d.left = d.frame_left + dx * d.canvas.scale;
    d.top = d.frame_top + dy * d.canvas.scale;
}

// The parts around the "%d" go in as arguments, so any other % in a translation is copied as it
// stands: "Wait %d s" with 5 gives "Wait 5 s". Text too long for size is cut, and a size of 0 or
// less leaves out untouched.
void lobbypage_put_number(const char* pattern, int n, char* out, int size) {
    if (size <= 0) return;
    pattern = lobbypage_str(pattern);
    const char* at = strstr(pattern, "%d");
    if (!at)
        snprintf(out, (size_t)size, "%s", pattern);
    else
        snprintf(out, (size_t)size, "%.*s%d%s", (int)(at - pattern), pattern, n, at + 2);
}
