#pragma once
// The lobby pages' text and drawing helpers on top of the page kit: wrapped paragraphs, the
// outlined notice line with its Japanese fallback, the rule that pure-ASCII texts use the
// Latin faces, the tag chip, and shortcuts in page units (rectangles, rings, opacity, a turn
// and scale, the slide shift of the page canvas). They draw into the frame set up by
// lobbypage_draw (lobby_draw.h). Main thread.
#include <stdint.h>

struct UiCanvas;

// Once a run: the ink middles of "H" in faces 1, 2 and 0 and of a Japanese sample in face 3,
// as fractions of the size.
void lobbypage_measure_faces(void);
// The measured ink middle of face 0-3 (a fraction of the size).
double lobbypage_ink_middle(int face);

// A copy of canvas whose Japanese flag is cleared when no byte of text is 0x80 or above.
UiCanvas lobbypage_ascii_canvas(const UiCanvas* canvas, const char* text);
// ui_text on the page canvas (or on canvas) with the ASCII rule: the width drawn.
double lobbypage_text(double size, int style, const char* text, double x, double y, uint32_t colour,
                      uint32_t alpha, int align, int shadow, double spacing);
double lobbypage_text_on(const UiCanvas* canvas, double size, int style, const char* text, double x, double y,
                         uint32_t colour, uint32_t alpha, int align, int shadow, double spacing);
double lobbypage_text_width(const char* text, double size, int style, double spacing);
// The end of the piece starting at byte at: one non-ASCII code point, or a run of ASCII bytes
// up to a space, a newline, a non-ASCII byte or the end; then any closing punctuation.
int lobbypage_next_break(const char* text, int at);
// One wrapped line: the bytes [start, end) of the text.
struct LobbyTextLine {
    int32_t start, end;
};
enum { LOBBY_WRAP_LINES = 64 };
// The lines of the text at size within max_width (at most max_lines kept): their count.
int lobbypage_wrap_layout(const UiCanvas* canvas, const char* text, double size, double max_width,
                          LobbyTextLine* lines, int max_lines);
// Lays the text out centred on x 720 in lines 1.4 x size apart from top, at most max_width
// wide; draws when draw is set. The height used.
double lobbypage_wrap_text(const UiCanvas* canvas, const char* text, double size, uint32_t colour, double top,
                           double max_width, int draw);
// An outlined line at page units (x, y) in style 0-2 (faces 1, 2, 0; face 3 at 73% for
// non-ASCII texts, on the same ink middle): its width in page units; nothing for "".
// How a notice line is lettered: the face, its size and outline (page units), its y and pixel size.
struct LobbyNoticeLayout {
    int32_t face;
    double size, y, outline_width;
    int32_t pixels;
};
LobbyNoticeLayout lobbypage_notice_layout(const char* text, int style, double size, double y,
                                          double outline_width);
double lobbypage_notice_text(const char* text, int style, double size, double x, double y, uint32_t colour,
                             double outline_width, uint32_t outline_colour, int align);
// An outlined chip from x, centred on y: its width in design units.
double lobbypage_tag(const char* text, double x, double y, uint32_t colour, uint32_t alpha, int bold);
// Rectangles and rings in page units.
void lobbypage_fill_rect(double x, double y, double w, double h, uint32_t colour, uint32_t alpha);
void lobbypage_ring(double cx, double cy, double radius, double width, int mode, uint32_t colour);
// The list's opacity as the page's opacity x t (t clamped to 0..1).
void lobbypage_set_alpha(double t);
// A turn by angle and a scale about the pixel centre; lobbypage_clear_turn takes it off.
void lobbypage_set_turn(double cx, double cy, double angle, double scale);
void lobbypage_clear_turn(void);
// Moves the page canvas and the page-unit origin by (dx, dy) design units.
void lobbypage_shift(double dx, double dy);
// For tests: when set, told of every text drawn through lobbypage_text_on (and so
// lobbypage_text) and of the cards' titles, once drawn, with the canvas it was drawn on, the
// width drawn and the list's opacity at the time.
struct LobbyTextSeen {
    const char* text;
    double size;
    int32_t style;
    double x, y; // design units of the canvas: the aligned x and the line's middle
    uint32_t colour, alpha;
    int32_t align, shadow;
    double origin_x, origin_y, scale; // the canvas
    double opacity;                   // the list's
    double width;                     // drawn, design units
};
extern void (*lobbypage_text_watch)(const LobbyTextSeen* seen);
// Tells the watch (when set) of a text drawn on canvas that width wide.
void lobbypage_text_told(const UiCanvas* canvas, const char* text, double size, int style, double x, double y,
                         uint32_t colour, uint32_t alpha, int align, int shadow, double width);

// The pattern (a translated text) with its first "%d" replaced by n; the pattern is never
// used as a format.
void lobbypage_put_number(const char* pattern, int n, char* out, int size);
// Copies at most max bytes of text into out (size max + 1) without cutting a UTF-8 sequence.
void lobbypage_copy_cut(char* out, int max, const char* text);
