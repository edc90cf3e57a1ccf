#pragma once
// The menu's drawing: one draw list that paint lays over the game picture, drawn again only
// when something shown changed; the opening and closing fades, the page dispatch, and up to
// four ghosts of pages just left that paint slides down and fades out. Main thread, inside
// the frame loop.
#include <stdint.h>

#include "menus/menu_state.h"
#include "ui/ui_draw_list.h"

// A page kept for its fade-out: its own list (buffers kept for the run), when it was taken,
// the page it shows and the page's panel opacity then.
struct MenuGhostSlot {
    UiDrawList list;
    uint64_t moment;
    int32_t page;
    int32_t active;
    double opacity;
};

struct MenuDrawState {
    UiDrawList list; // the menu's list; every page draws into it
    int32_t drawn_width, drawn_height;
    int32_t animating;   // an animation ran this drawing: draw again next frame
    int32_t white_level; // the white cover level of the last drawing
    int32_t shown;       // the opening set-up ran for this showing
    uint64_t opening_ms, closing_ms;
    double opacity, start_opacity, opacity_at_close;
    // The highlight's glide (menu_highlight_y).
    int32_t highlight_key;
    double highlight_from, highlight_to;
    uint64_t highlight_moment;
    MenuGhostSlot ghosts[MENU_GHOSTS];
    uint64_t online_panel_ms;
    int32_t online_last_page;
    int32_t online_pending_ghost;
    int32_t snapshotting;      // a snapshot is drawn: no veil, no panel fade
    int32_t online_underneath; // the online page is drawn under another page
    int32_t card_panel;        // a list page is drawn as a card's body: opaque panel
    int32_t redraw_guard;
    char chosen_replay[260];
    // For the benchmark, since the start: the list pages' layouts, and drawings made at once a
    // second time because the letters' sheet started again during the first.
    uint64_t layouts, passes_again;
};
extern MenuDrawState menu_draw_state;

// The page dispatch for a window of width x height with the white cover level.
void menu_draw_page(int width, int height, int white_level);
// 1 on the pages drawn through the 1440 x 1080 page kit.
int menu_page_uses_canvas(void);
// The closing fade runs.
int menu_is_closing(void);
// Elapsed over duration, clamped to 0..1 (a moment of 0 counts as long ago); sets animating
// while below 1. Milliseconds since a moment (1e9 for 0).
double menu_progress(uint64_t moment, double duration_ms);
double menu_ms_since(uint64_t moment);
// The page panel's fade-in after a page switch, and its application to the list's alpha.
double menu_panel_fade_in(void);
void menu_apply_panel_fade(void);
// The dark veil over the game picture (the list's split set after it) and the white cover.
void menu_draw_veil(double x, double y, double w, double h);
void menu_draw_white_cover(int level);
// Keeps the current page as a ghost; called before a page switch.
void menu_snapshot_page(void);
// Hands the live ghosts to paint.
void menu_show_ghosts(int height);
// The online pages' panel fade for a sub-page; the opacity factor.
double menu_online_page_fade(int sub_page, int hold);
void menu_draw_canvas_page(int width, int height);
void menu_draw_window_off(void);
// The game picture's rectangle in the list's pixels.
void menu_game_rect(double* x, double* y, double* w, double* h);
// Puts the drawing back as at the program's start (for tests).
void menu_draw_reset_for_tests(void);
