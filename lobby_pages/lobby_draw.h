#pragma once
// The frame being drawn: what lobbypage_draw sets up once a frame for every drawer and helper
// of the lobby pages (the list, the page canvas over the 1440 x 1080 design space, the view,
// the page units' scale and origin, the page's width in page units, the page's opacity and
// the frame's one clock reading). Valid only inside lobbypage_draw. Main thread.
#include <stdint.h>

#include "lobby_pages/lobby_page_view.h"
#include "ui/ui_canvas.h"

struct LobbyDraw {
    UiDrawList* list;
    UiCanvas canvas;
    const LobbyPageView* view;
    double frame_left, frame_top; // the page's pixel origin, unshifted
    double left, top;             // the page-unit origin (moved by lobbypage_shift)
    double width, height;         // the page's pixel rectangle
    double box_left, box_width;   // the 4:3 box the page canvas is fitted to
    double scale;                 // pixels a page unit
    int32_t page_width;           // in page units, at least 1280
    double opacity;               // the page's opacity 0..1
    double shift_x, shift_y;      // the canvas shift (design units)
    uint64_t now;                 // milliseconds, read once a frame
    uint64_t lobby_now;           // the lobby client's clock (its deadlines' ticks), read once a frame
    int32_t clip[4];              // the page's clip (left, top, right, bottom pixels)
};
extern LobbyDraw lobbypage_frame;

// Sets up lobbypage_frame for drawing view on the pixel rectangle (lobbypage_draw's first step;
// tests draw single pieces after it).
void lobbypage_frame_begin(UiDrawList* list, double left, double top, double width, double height,
                           const LobbyPageView* view);
// The view's text through its translate function (the text itself without one; "" for null).
const char* lobbypage_tr(const char* english);
// A null text as "".
inline const char* lobbypage_str(const char* text) {
    return text ? text : "";
}
// Milliseconds of the frame's clock since start (0 before it).
inline double lobbypage_since(uint64_t start) {
    return lobbypage_frame.now > start ? (double)(lobbypage_frame.now - start) : 0;
}
// A place in design units as pixels on the canvas.
inline double lobbypage_px(const UiCanvas& c, double x) {
    return c.origin_x + x * c.scale;
}
inline double lobbypage_py(const UiCanvas& c, double y) {
    return c.origin_y + y * c.scale;
}
inline double lobbypage_clamp01(double v) {
    return v < 0 ? 0 : v > 1 ? 1 : v;
}
inline int lobbypage_clamp(int v, int lo, int hi) {
    return v < lo ? lo : v > hi ? hi : v;
}
// An alpha 0-255 scaled by the page's opacity, rounded.
uint32_t lobbypage_alpha(double alpha);

// Puts the page's clip back (the page kit's boxes clear the list's clip when they end).
void lobbypage_restore_clip(void);
// Sets a clip of a part of the page (a list's) again after a drawer.
struct UiRect;
void lobbypage_restore_list_clip(const UiRect& clip);
// The page's body by page state and the cards over it.
void lobbypage_draw_page_body(void);
void lobbypage_draw_cards(void);
